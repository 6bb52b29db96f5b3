// The control points of the rectification of a line graphics file on a
// control point file of the input's bytes: the first byte chooses four
// points ("tlventzr.dat", even) or three ("tlvshift.dat", odd), the rest is
// the file, beside the input "plan.lin"; the confirmation takes its
// default answer.
//
// Properties: no sanitizer report and no hang; the read ends with status 0
// or a positive status after its message; the file keeps its bytes and
// nothing is written outside the project; the points read are coordinates
// a map can hold (a NaN or a 1e308 is refused, naming the line, and never
// shown as asterisks), and a fit through three of them, where one exists,
// maps them onto finite points.
#include <cmath>

#include "toolbox_fuzz_support.h"
#include "toolbox/tools/gis/tlventzr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginToolboxInput(16);
    const int32_t wanted = FUZZ::take(data, size, 1) % 2 == 0 ? 4 : 3;
    const std::string input = (FUZZ::folder() / "plan.lin").string();
    FUZZ::writeFile(GIS::controlFileName(input, wanted), data, size);
    const auto before = FUZZ::filesBelow(FUZZ::folder());
    GIS::ControlPoints points;
    int32_t count = wanted, status = 0;
    GIS::TLVPLANP(input, points, count, status);
    FUZZ_CHECK(status >= 0);
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr) std::fprintf(stderr, "status %d, count %d\n", status, count);
    FUZZ_CHECK(FUZZ::unchanged(before));
    FUZZ_CHECK(FUZZ::nothingOutsideTheProject());
    if (status == 0 && count > 0) {
        for (int32_t k = 0; k < count; ++k) {
            const auto q = static_cast<size_t>(k);
            for (const double v : {points.oldX[q], points.oldY[q], points.newX[q], points.newY[q]})
                FUZZ_CHECK(TLV::coordinateUsable(v));
        }
        GIS::AffineFit fit{};
        if (GIS::fitThrough(points, 0, 1, 2, fit))
            for (size_t k = 0; k < 3; ++k) {
                double x = points.oldX[k], y = points.oldY[k];
                GIS::applyFit(fit, x, y);
                FUZZ_CHECK(std::isfinite(x) && std::isfinite(y));
            }
    }
    FUZZ::endToolboxInput();
    return 0;
}
