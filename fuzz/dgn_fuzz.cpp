// The DGN import on a design file of the input's bytes ("plan.dgn"), its
// levels named by no level file, into the line graphics file "plan.lin".
//
// Properties: no sanitizer report and no hang; the import ends with status
// 0 or a positive status after its message; the drawing keeps its bytes and
// nothing is written outside the project; the line file written holds only
// coordinates a map can hold (a header origin of 1e308 or a point beyond
// the range is refused, naming the element).
#include "toolbox_fuzz_support.h"
#include "toolbox/plotdev/dgntolin.h"
#include "toolbox/plotdev/grnprim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginToolboxInput(16);
    const std::filesystem::path drawing = FUZZ::folder() / "plan.dgn";
    FUZZ::writeFile(drawing, data, size);
    const auto before = FUZZ::filesBelow(FUZZ::folder());
    PLOTDEV::DGNSET.importName = drawing.string();
    const std::filesystem::path out = FUZZ::folder() / "plan.lin";
    std::vector<double> x(20000), y(20000);
    int32_t status = 0;
    PLOTDEV::DGNTOLIN(out.string(), x, y, status);
    FUZZ::checkLineImport(before, status, out);
    FUZZ::endToolboxInput();
    return 0;
}
