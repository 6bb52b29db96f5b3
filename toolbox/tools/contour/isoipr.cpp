#include "isoipr.h"

#include "tlv_caterror.h"

namespace GEOISOL {

void ISOIPR(std::string_view, std::string_view, std::string_view, double, double, double, double, std::span<float>,
            std::span<float>, std::span<float>, std::span<double>, int32_t, std::span<double>, int32_t,
            std::span<float>, int32_t, int32_t, int32_t, int32_t, int32_t, std::span<double>, std::span<double>,
            int32_t, int32_t&, std::string_view, int32_t& status) {
    // Not built yet on this branch.
    status = 1;
}

}  // namespace GEOISOL
