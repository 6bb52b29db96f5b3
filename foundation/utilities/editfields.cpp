/*
 * Formats integers and reals as text fields, handing each value to a shared helper and keeping no
 * state.
 */
#include "editfields.h"

#include "foundation/base/numberfit.h"
#include "foundation/base/utilit90.h"

namespace EDIT {

std::string I(int64_t value, int32_t w) {
    return NUMBERFIT::integer(value, w).text;
}

std::string F(double value, int32_t w, int32_t d) {
    // Narrowing to float comes first, so 16777217.0 is encoded from 16777216.
    return encodedField(ENCODE(realWord(static_cast<float>(value)), 3, w, d), w);
}

std::string E(double value, int32_t w, int32_t d) {
    return exponentText(static_cast<float>(value), w, d);
}

}  // namespace EDIT
