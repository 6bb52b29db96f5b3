#include "isoline.h"

#include "caterror.h"

namespace GEOISOL {

void ISOLINE(std::string_view, std::span<const CellRecord>, std::span<const CellGeometry>, std::span<float>, int32_t, int32_t,
             std::span<const int32_t>, std::span<const double>, std::span<const double>, int32_t,
             std::span<const uint8_t>, std::span<const uint8_t>, std::span<const float>, bool, int32_t,
             std::string_view, std::string_view, int32_t, const LayerTable&, float, std::span<double>,
             std::span<double>, int32_t, int32_t&, int32_t, const std::array<int32_t, 2>&, int32_t, bool, bool, float,
             float, bool, bool, float, float, bool, bool, bool, bool&, bool, int32_t, bool, int32_t, int32_t, bool,
             int32_t, bool, int32_t& status) {
    // Not built yet.
    status = 1;
    CATERR("isoline");
}

}  // namespace GEOISOL
