// Gap filling of the contour grid: straight lines along rows and columns,
// then a discrete Laplace equation for the nodes still empty (the filling
// shared with the contour map tool, with the engine's rules).
#include "engine/solver/amgclsolv.h"
#include "foundation/base/caterror.h"
#include "foundation/contours/contour_nodes.h"
#include "isolines.h"

namespace {

constexpr int64_t kMultigridNodes = 100000000;

}  // namespace

void ISOINT(std::span<float> nodeValues, int32_t nx, int32_t ny, std::span<const double> gx,
            std::span<const double> gy, std::span<const uint8_t> faultX, std::span<const uint8_t> faultY,
            std::span<const int32_t> nodeCodes, bool extrapolate, int32_t& status) {
    ISOINT(nodeValues, nx, ny, gx, gy, faultX, faultY, nodeCodes, extrapolate, kMultigridNodes, status);
}

void ISOINT(std::span<float> nodeValues, int32_t nx, int32_t ny, std::span<const double> gx,
            std::span<const double> gy, std::span<const uint8_t> faultX, std::span<const uint8_t> faultY,
            std::span<const int32_t> nodeCodes, bool extrapolate, int64_t multigridNodes, int32_t& status) {
    const CONTOUR_NODES::GapFillRules rules =
        CONTOUR_NODES::engineGapFillRules(multigridNodes, &AMGCLSOLV::AMGCL_SOLVER_ISOL);
    CONTOUR_NODES::fillGaps(nodeValues, nx, ny, gx, gy, faultX, faultY, nodeCodes, extrapolate, rules, status);
    if (status > 0) CATERR("isoint");
}
