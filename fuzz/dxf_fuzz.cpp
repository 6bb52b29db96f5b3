// The DXF import on a drawing of the input's bytes ("plan.dxf"), or, when
// the input begins with "Dataset" or "Massstab", on a list file of the
// input's bytes ("plan.inf") beside the drawing "a.dxf" of the seed corpus'
// smallest form. Every question takes its default answer.
//
// Properties: no sanitizer report and no hang; the import ends with status
// 0 or a positive status after its message; no input file changes and
// nothing is written outside the project (a list naming ../../x.dxf or
// /abs/x.dxf is refused before anything is converted); a line file written
// holds only coordinates a map can hold.
#include "toolbox_fuzz_support.h"
#include "toolbox/tools/gis/dxftolin.h"

namespace {

const char* const kDrawing =
    "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0.0\n20\n0.0\n9\n$EXTMAX\n10\n100.0\n20\n100.0\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nroads\n10\n10.0\n20\n10.0\n11\n90.0\n21\n90.0\n0\nENDSEC\n0\nEOF\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginToolboxInput(16);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool list = bytes.starts_with("Dataset") || bytes.starts_with("Massstab");
    const std::filesystem::path source = FUZZ::folder() / (list ? "plan.inf" : "plan.dxf");
    FUZZ::writeFile(source, data, size);
    if (list) FUZZ::writeFile(FUZZ::folder() / "a.dxf", kDrawing);
    const auto before = FUZZ::filesBelow(FUZZ::folder());

    std::string name = source.string();
    std::string output = (FUZZ::folder() / "plan.lin").string();
    int32_t status = 0;
    DXFIMPORT::DXFTOLIN(name, output, status);
    FUZZ_CHECK(status >= 0);
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr) std::fprintf(stderr, "status %d\n", status);
    FUZZ_CHECK(FUZZ::unchanged(before));
    FUZZ_CHECK(FUZZ::nothingOutsideTheProject());
    if (status == 0)
        for (const char* lin : {"plan.lin", "a.lin"}) FUZZ_CHECK(FUZZ::lineFileCoordinatesUsable(FUZZ::folder() / lin));
    FUZZ::endToolboxInput();
    return 0;
}
