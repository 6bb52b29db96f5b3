#include "editfields.h"

#include "foundation/base/utilit90.h"

namespace EDIT {

std::string I(int64_t value, int32_t w) {
    const std::string digits = std::to_string(value);
    if (w <= 0) return digits;
    if (static_cast<int32_t>(digits.size()) > w) return std::string(static_cast<size_t>(w), '*');
    return std::string(static_cast<size_t>(w) - digits.size(), ' ') + digits;
}

std::string F(double value, int32_t w, int32_t d) {
    return ENCODE(realWord(static_cast<float>(value)), 3, w, d).substr(0, static_cast<size_t>(w));
}

std::string E(double value, int32_t w, int32_t d) {
    return exponentText(static_cast<float>(value), w, d);
}

}  // namespace EDIT
