// Record texts of the result tables.
#include "output_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/base/numberfit.h"
#include "foundation/dbase/dbwiden.h"

namespace OUTPUTRECORD {

// Fields lie back to back: each offset is the sum of the widths before it, so widths 10, 8 and 5
// give offsets 0, 10 and 18 and a blank text of 23 characters.
Record::Record(std::span<const DBASE::ImageField> fields) : fields_(fields.begin(), fields.end()) {
    size_t at = 0;
    for (const DBASE::ImageField& f : fields_) {
        offset_.push_back(at);
        at += static_cast<size_t>(f.width);
    }
    text_.assign(at, ' ');
}

// Blanks the text at its full length, because the offsets stay valid only while that length is
// kept.
void Record::clear() {
    text_.assign(text_.size(), ' ');
}

// Counts up from the field's decimals to the first count whose rounding error is within 5e-7 of
// the value's size, or to what the width leaves. For 0.0123456 with width 12 and 3 decimals the
// ceiling is 10 and the result 7. Zero and non-finite values keep the field's decimals; the
// logarithm below could not take them.
int32_t singleDecimals(double value, int32_t width, int32_t decimals) {
    if (!std::isfinite(value) || value == 0.0) return decimals;
    const double magnitude = std::fabs(value);
    // The field's decimals round by at most half their last place: enough
    // wherever that is within the single value's own resolution.
    if (0.5 * std::pow(10.0, -decimals) <= 5e-7 * magnitude) return decimals;
    const int32_t digits = magnitude < 1.0 ? 1 : static_cast<int32_t>(std::floor(std::log10(magnitude))) + 1;
    // The width less the digits before the point, a minus sign and the point itself.
    const int32_t most = width - digits - (value < 0.0 ? 1 : 0) - 1;
    int32_t needed = decimals;
    while (needed < most) {
        const double scale = std::pow(10.0, needed);
        if (std::fabs(std::round(value * scale) / scale - value) <= 5e-7 * magnitude) break;
        ++needed;
    }
    return std::max(needed, decimals);
}

// An empty result means that the fixed form stays. The fixed text is built first, with the
// decimals numberToSingle also uses, so that the comparison is made against what the field would
// really show.
std::string exponentText(double value, int32_t width, int32_t decimals) {
    if (!std::isfinite(value) || value == 0.0 || std::fabs(value) >= 1.0) return {};
    const int32_t places = singleDecimals(value, width, decimals);
    const std::string fixed = DBASE::fieldText(value, width, places);
    if (fixed.find('0') == std::string::npos) return {};
    // The fixed form keeps the value where it shows three digits of it, or
    // where it gives the single value at fewer.
    const size_t first = fixed.find_first_of("123456789");
    // Significant digits shown, trailing zeros included: "0.000012" shows 2, a text of zeros none.
    const size_t shown = first == std::string::npos ? 0 : fixed.size() - first;
    if (shown >= 3) return {};
    const double scale = std::pow(10.0, places);
    if (first != std::string::npos && std::fabs(std::round(value * scale) / scale - value) <= 5e-7 * std::fabs(value))
        return {};
    // The fewest digits of the mantissa that hold the single value.
    int32_t digits = 0;
    // Six places need no test, since seven significant digits are within 5e-7 of the value's size.
    for (; digits < 6; ++digits) {
        char text[40];
        std::snprintf(text, sizeof text, "%.*E", digits, value);
        if (std::fabs(std::strtod(text, nullptr) - value) <= 5e-7 * std::fabs(value)) break;
    }
    const NUMBERFIT::Fitted e = NUMBERFIT::scientific(value, width, digits);
    if (e.fit != NUMBERFIT::Fit::Exact && e.fit != NUMBERFIT::Fit::FewerDecimals) return {};
    // Only where the mantissa shows more of the value than the fixed form.
    const size_t mantissa = e.text.find_first_of("123456789"), power = e.text.find('E');
    // Digits between the first nonzero one and the E, without the point: "1.23E-05" keeps 3, which
    // beats the 2 of "0.000012".
    const size_t kept = power - mantissa - (e.text.find('.') < power ? 1 : 0);
    if (kept <= shown) return {};
    return e.text;
}

// Empty when the field's own decimals are enough, so the caller has to keep its ordinary text
// then. The exponent form is tried before further decimals are.
std::string flowText(double value, int32_t width, int32_t decimals) {
    if (width <= 4 || !std::isfinite(value)) return {};
    if (std::string exponent = exponentText(value, width, decimals); !exponent.empty()) return exponent;
    const int32_t needed = singleDecimals(value, width, decimals);
    if (needed <= decimals) return {};
    return numberText(value, width, needed);
}

// A minus before nothing but zeros becomes a blank, not a removed character, so the field keeps
// its width: "-0.00" turns into " 0.00", while "-0.05" is left alone.
void unsignedZero(std::span<char> field) {
    const std::string_view written(field.data(), field.size());
    if (const size_t minus = written.find('-');
        minus != std::string_view::npos && written.find_first_of("123456789") == std::string_view::npos)
        field[minus] = ' ';
}

std::string numberText(double value, int32_t width, int32_t decimals) {
    std::string text = DBASE::fieldText(value, width, decimals);
    unsignedZero(text);
    return text;
}

// Returns a text only if it reads back strictly closer to the value than the fixed form does;
// empty means the fixed form stands. The variable least carries the smallest error so far from one
// candidate to the next, so on a tie the earlier, plainer form wins.
std::string factorText(double value, int32_t width, int32_t decimals) {
    if (!std::isfinite(value) || value == 0.0) return {};
    const double magnitude = std::fabs(value), single = 5e-7 * magnitude;
    auto offBy = [&](const std::string& text) {
        const size_t digit = text.find_first_of("0123456789");
        // A text without a digit counts as infinitely far off, so that any readable candidate
        // beats it.
        return digit == std::string::npos ? HUGE_VAL : std::fabs(std::strtod(text.c_str(), nullptr) - value);
    };
    // Most factors of a table are held at the field's decimals: found so
    // without a text.
    const double scale = std::pow(10.0, decimals);
    if (std::fabs(std::round(value * scale) / scale - value) <= single) return {};
    const std::string fixed = numberText(value, width, decimals);
    double least = offBy(fixed);
    if (least <= single) return {};
    std::string best;
    if (const int32_t more = singleDecimals(value, width, decimals); more > decimals) {
        const std::string text = numberText(value, width, more);
        if (const double off = offBy(text); off < least) {
            best = text;
            least = off;
        }
    }
    // The exponent form with the fewest places of the exponent ("3.75E-6"):
    // the fewest digits of the mantissa that hold the single value, or as
    // many of them as the width holds.
    int32_t digits = 0;
    for (; digits < 6; ++digits) {
        char text[40];
        std::snprintf(text, sizeof text, "%.*E", digits, value);
        if (std::fabs(std::strtod(text, nullptr) - value) <= single) break;
    }
    // Drops mantissa digits until the text fits: 0.00000123 gives "1.23E-6" at width 7, but
    // "1.2E-6" at width 6. The first text that fits is the only one judged.
    for (; digits >= 0; --digits) {
        char text[40];
        std::snprintf(text, sizeof text, "%.*E", digits, value);
        std::string t(text);
        const size_t e = t.find('E');
        std::string power = t.substr(e + 1);
        const char sign = power[0];
        // Strips sign and leading zeros, "-06" to "6"; an exponent of "+00" would vanish entirely
        // and is put back as "0".
        power.erase(0, power.find_first_not_of("+-0"));
        if (power.empty()) power = "0";
        t = t.substr(0, e + 1) + (sign == '-' ? "-" : "") + power;
        if (t.size() > static_cast<size_t>(width)) continue;
        if (const double off = offBy(t); off < least) {
            // Padded on the left to fill the field, right-aligned.
            best = std::string(static_cast<size_t>(width) - t.size(), ' ') + t;
            least = off;
        }
        break;
    }
    return best;
}

bool Record::number(size_t k, double value) {
    return put(k, value, fields_[k].decimals);
}

// The fixed form goes in first, and its failure ends the call; the exponent form then overwrites
// it where exponentText finds that it shows more digits.
bool Record::numberToSingle(size_t k, double value) {
    if (!put(k, value, singleDecimals(value, fields_[k].width, fields_[k].decimals))) return false;
    const std::string exponent = exponentText(value, fields_[k].width, fields_[k].decimals);
    // Replaces exactly as many characters as it inserts, so the following fields do not shift.
    if (!exponent.empty()) text_.replace(offset_[k], exponent.size(), exponent);
    return true;
}

bool Record::put(size_t k, double value, int32_t decimals) {
    const DBASE::ImageField& f = fields_[k];
    // DBPUTAT counts positions from one, the offsets from zero.
    const int32_t position = static_cast<int32_t>(offset_[k]) + 1;
    const DBASE::FieldValue v = DBASE::FieldValue::of(value);
    int32_t flag = 0;
    if (record_ > 0) {
        DBASE::DBPUTAT(text_, record_, position, 'N', f.width, decimals, v, flag);
    } else {
        DBASE::DBPUTAT(text_, position, 'N', f.width, decimals, v, flag);
    }
    if (!DBASE::putDone(flag)) return false;
    // Limited to this field's characters, so a minus in a neighbouring field is not touched.
    unsignedZero(std::span<char>(text_.data() + offset_[k], static_cast<size_t>(f.width)));
    return true;
}

// Left-aligned; a longer value is cut at the width and a shorter one filled with blanks, so old
// contents never show through.
void Record::text(size_t k, std::string_view value) {
    const size_t width = static_cast<size_t>(fields_[k].width);
    std::string field(value.substr(0, std::min(value.size(), width)));
    field.resize(width, ' ');
    text_.replace(offset_[k], width, field);
}

// Cuts one long text across consecutive fields: "ABCDEFG" over three fields of width 3 gives
// "ABC", "DEF" and "G". Text beyond the last field is dropped.
void Record::spread(size_t first, size_t n, std::string_view value) {
    size_t at = 0;
    for (size_t k = first; k < first + n && k < fields_.size(); ++k) {
        const size_t width = static_cast<size_t>(fields_[k].width);
        // Fields after the end of the value are blanked; the test also keeps substr from throwing
        // on a start past the end.
        text(k, at < value.size() ? value.substr(at, width) : std::string_view{});
        at += width;
    }
}

}  // namespace OUTPUTRECORD
