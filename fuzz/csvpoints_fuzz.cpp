// The transformation of a CSV point list of the input's bytes: the first
// byte chooses the transformation (its value modulo 13; 0 leaves the points
// as they are, 1 to 12 are the entries of the tool's list with the BETA2007
// grid of proj-data), the rest is the list ("points.csv"), written to
// "points_out.csv".
//
// Properties: no sanitizer report and no hang; the transformation ends
// with status 0 or a positive status after its message; the list keeps its
// bytes and nothing is written outside the project; every line written is
// an easting and a northing of 13 columns and, where the line had one, a
// height of 9, each of which reads back as a finite number (no "inf", no
// asterisks, no column wider than its place).
#include <cmath>

#include "toolbox_fuzz_support.h"
#include "foundation/numerics/kootrans.h"
#include "toolbox/tools/gis/tlktrans.h"

namespace {

bool finiteColumn(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end != text.c_str() && std::isfinite(v) && FIXEDTEXT::isBlank(std::string_view(end));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginToolboxInput(16);
    static int32_t grid = [] {
        int32_t status = 0;
        KOOTRANS::INIT_VARS("/usr/share/proj/BETA2007.gsb", status);
        return status;
    }();
    const auto choice = static_cast<int32_t>(FUZZ::take(data, size, 1) % 13);
    const std::filesystem::path in = FUZZ::folder() / "points.csv", out = FUZZ::folder() / "points_out.csv";
    FUZZ::writeFile(in, data, size);
    const auto before = FUZZ::filesBelow(FUZZ::folder());
    int32_t status = 0;
    GIS::CSVWRTKT(in.string(), out.string(), grid == 0 ? choice : 0, status);
    FUZZ_CHECK(status >= 0);
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr) std::fprintf(stderr, "status %d\n", status);
    FUZZ_CHECK(FUZZ::unchanged(before));
    FUZZ_CHECK(FUZZ::nothingOutsideTheProject());
    if (status == 0 && std::filesystem::exists(out)) {
        std::ifstream written(out, std::ios::binary);
        std::string line;
        while (std::getline(written, line)) {
            FUZZ_CHECK(!line.empty() && line.back() == '\r');
            line.pop_back();
            FUZZ_CHECK(line.size() == 26 || line.size() == 35);
            FUZZ_CHECK(finiteColumn(line.substr(0, 13)) && finiteColumn(line.substr(13, 13)));
            if (line.size() == 35) FUZZ_CHECK(finiteColumn(line.substr(26, 9)));
        }
    }
    FUZZ::endToolboxInput();
    return 0;
}
