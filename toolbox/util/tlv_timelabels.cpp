/*
 * Judges a name by its characters alone: after trimming, two characters of any kind, an optional
 * minus sign and at least one digit.
 */
#include "tlv_timelabels.h"

#include <algorithm>

#include "foundation/base/fixedtext.h"

namespace TLV {

bool unitTimeName(std::string_view name) {
    const std::string_view n = FIXEDTEXT::trimmedView(name);
    if (n.size() < 3) return false;
    std::string_view digits = n.substr(2);
    if (digits.front() == '-') digits.remove_prefix(1);
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace TLV
