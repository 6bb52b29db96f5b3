/*
 * Collects the helpers with which the listings compare saved series with readings and name the
 * place of a well. Values come from the series held in GANGDATA, which have to be loaded first;
 * until then each lookup answers with the no-value mark. pairReading builds on these lookups to
 * set a computed head beside a reading. Names are fetched from the memory store and rearranged by
 * the code width of the model. Text gathers in a Listing that is written in one go, and two field
 * readers take fixed-width numbers apart.
 */
#include "obscompare.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/register/gangdata.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"

namespace OBSCOMPARE {

// An unknown unit counts as unit 1. Callers subtract 1 and index the tables directly, so the
// result must stay within 1 to 5.
int32_t flowUnit() {
    const int32_t u = MODEL_TIME.flowUnit;
    return u >= 1 && u <= 5 ? u : 1;
}

double flowFactor() {
    return kFlowFactor[static_cast<size_t>(flowUnit() - 1)];
}

double densityScale() {
    switch (MODEL_TIME.densityUnit) {
        case 3:
            return 1000.0;
        case 4:
            return 1000000.0;
        default:
            return 1.0;
    }
}

std::string densityUnitText() {
    const int32_t u = MODEL_TIME.densityUnit;
    return std::string(kDensityUnit[static_cast<size_t>(u >= 1 && u <= 6 ? u - 1 : 0)]);
}

// Components from 10 on continue with letters to keep the label at four characters: 9 gives rho9,
// 10 gives rhoa and 15 gives rhof. Other numbers end in a question mark.
std::string componentLabel(int32_t c) {
    static constexpr std::string_view digits = "123456789abcdef";
    const char ch = c >= 1 && c <= 15 ? digits[static_cast<size_t>(c - 1)] : '?';
    return std::string("rho") + ch;
}

// Inside a magnifier l counts sublayers, of which kteil make up one model layer starting at k1.
// With k1 = 3 and kteil = 2, sublayers 1 and 2 give layer 3 and sublayer 3 gives 3 + (3 + 1) / 2 -
// 1 = 4. A kteil below 1 counts as 1, which avoids a division by zero. Without a valid magnifier
// number l is already the layer.
int32_t layerIndex(int32_t code) {
    int32_t l = 0, mag = 0, further = 0;
    MESSSTELLEN::unpackPlace(code, l, mag, further);
    if (mag <= 0 || mag > kMagnifierRecords) return l;
    const MagnifierRecord& m = MAGNIFIERS.record[static_cast<size_t>(mag)];
    const int32_t f = std::max(m.kteil, 1);
    return m.k1 + (l + f - 1) / f - 1;
}

namespace {

// timeDim names the dimension that holds the output times and thereby also the form of the access:
// 2 for well, value, time and 3 with the component in between. Well and time are checked here, but
// value and c are not, so callers must pass valid ones.
float seriesValue(GANGDATA::SavedSeries& s, int32_t w, int32_t value, int32_t c, int32_t i, int32_t timeDim) {
    if (!s.allocated || w < 1 || i < 1 || w > s.extent[0]) return MESSSTELLEN::kNoValue;
    if (i > s.extent[static_cast<size_t>(timeDim)]) return MESSSTELLEN::kNoValue;
    return timeDim == 2 ? s.at(w, value, i) : s.at(w, value, c, i);
}

}  // namespace

float headValue(int32_t w, int32_t value, int32_t i) {
    return seriesValue(GANGDATA::PEGSAV, w, value, 1, i, 2);
}
float dischargeValue(int32_t w, int32_t value, int32_t i) {
    return seriesValue(GANGDATA::PEQSAV, w, value, 1, i, 2);
}
float densityValue(int32_t w, int32_t value, int32_t c, int32_t i) {
    // The component is checked here because seriesValue does not look at it.
    if (c < 1 || c > GANGDATA::PEMSAV.extent[2]) return MESSSTELLEN::kNoValue;
    return seriesValue(GANGDATA::PEMSAV, w, value, c, i, 3);
}
bool dischargesLoaded() {
    return GANGDATA::PEQSAV.allocated;
}
bool densitiesLoaded() {
    return GANGDATA::PEMSAV.allocated;
}

// Both ends belong to the span, so an output time on the border of two periods counts in both.
// Times before the start of the model never count.
bool countedTime(float at, float t0, float t1) {
    return at >= t0 && at <= t1 && at >= static_cast<float>(MODEL_TIME.startTime);
}

// Finds the output interval that holds t and returns the index of its end, or 0 with y unchanged.
// Intervals are open at the start and closed at the end, so a reading on an output time belongs to
// one interval only; the first interval also takes its own start. With times 0, 10, 20 and heads
// 5.0 at 10 and 6.0 at 20, a reading at 14 gives y = 5.4 and returns 3.
int32_t pairReading(int32_t w, float t, std::span<const float> times, int32_t n, float t0, float t1, float& y) {
    n = std::min(n, static_cast<int32_t>(times.size()));
    if (n < 2 || t < t0 || t > t1) return 0;
    for (int32_t i = 2; i <= n; ++i) {
        const float a = times[static_cast<size_t>(i - 2)];
        const float b = times[static_cast<size_t>(i - 1)];
        const bool atStart = i == 2 && t == a;
        if (!(atStart || (a < t && t <= b))) continue;
        const float pa = headValue(w, 1, i - 1);
        const float pb = headValue(w, 1, i);
        // A reading at an output time is paired with the head of that time
        // alone: the other end has no weight in it, and a well dry there
        // (no value) takes nothing from the reading, as in the deviations of
        // an identification's runs, which take the head of the reading's
        // step end.
        if (atStart || t == b) {
            const float p = atStart ? pa : pb;
            if (p < kMissing) continue;
            y = p;
            return i;
        }
        if (pa < kMissing || pb < kMissing) continue;
        // Here t lies strictly between a and b, so the divisor cannot be zero.
        y = pa + (pb - pa) / (b - a) * (t - a);
        return i;
    }
    return 0;
}

// The name is stored as four integers of four bytes each, which MOVITC turns into its 16
// characters.
bool volumeName(int32_t g, std::string& name, int32_t& status) {
    std::array<int32_t, 4> words{};
    GEONAME(g, words, status);
    if (status != 0) return false;
    name.clear();
    MOVITC(words, name, 16);
    name = FIXEDTEXT::fit(name, 16);
    return true;
}

// A missing name is no error: the result is true with 16 blanks, and false is kept for a failed
// access to the store.
bool boundaryName(int32_t b, std::string& name, int32_t& status) {
    name = std::string(16, ' ');
    const int32_t index = MEMNR(ARR::georbn);
    if (index == 0) return true;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return false;
    // A node outside the names has no name (a well on node 0).
    if (b < 1 || b > d1) return true;
    std::string text(static_cast<size_t>(length), ' ');
    MEMRC1(index, text, b, b, status);
    if (status != 0) return false;
    name = FIXEDTEXT::fit(text, 16);
    return true;
}

size_t trimmedLength(std::string_view text) {
    return FIXEDTEXT::trimmedView(text).size();
}

// The number is kept as a printable character 32 places up in the code, so '#' (35) means 3 and a
// blank means 0.
int32_t boundaryMagnifier(char c) {
    return c == ' ' ? 0 : static_cast<int32_t>(static_cast<unsigned char>(c)) - 32;
}

int32_t codeWidth() {
    return MODEL_SPOOL.codeForm;
}

namespace {

std::string magnifierCharacter(int32_t k) {
    return k >= 1 && k <= 31 ? std::string(1, kMagnifierCodes[static_cast<size_t>(k - 1)]) : std::string("?");
}

}  // namespace

// A positive first entry is a volume, any other the negative of a boundary node. name gets 16
// characters and texts 12, with the parts moved to the same columns for both kinds. At width 2 the
// boundary name ABC#01204507 gives the name " 3 012 04507" and the texts "  3012045 07". At other
// widths texts keeps what the caller passed.
bool wellCell(const MESSSTELLEN::T_PEGSTAMM& p, std::string& name, std::string& texts, int32_t& status) {
    const int32_t width = codeWidth();
    const int32_t g = p.volumes[0];
    texts = FIXEDTEXT::fit(texts, 12);
    if (g > 0) {
        if (!volumeName(g, name, status)) return false;
        const std::string& n = name;
        if (width == 1) {
            texts = "  " + n.substr(0, 1) + n.substr(2, 3) + n.substr(6, 3) + " " + n.substr(10, 2);
            if (n[0] == ' ') texts.replace(0, 3, "  0");
        } else if (width == 2) {
            texts = " " + n.substr(0, 2) + n.substr(3, 3) + n.substr(7, 3) + " " + n.substr(10, 2);
            if (FIXEDTEXT::isBlank(n.substr(0, 2))) texts.replace(0, 3, "  0");
        }
        return true;
    }
    name = std::string(16, ' ');
    std::string b;
    if (!boundaryName(-g, b, status)) return false;
    // Three characters or fewer hold no place behind the prefix, so name stays blank and texts
    // unchanged.
    if (trimmedLength(b) <= 3) return true;
    const bool blank = b[3] == ' ';
    const int32_t k = boundaryMagnifier(b[3]);
    if (width == 1) {
        const std::string m = blank ? " " : magnifierCharacter(k);
        name = FIXEDTEXT::fit(m + " " + b.substr(4, 3) + " " + b.substr(7, 3) + " " + b.substr(10, 2), 16);
        texts = (blank ? std::string("  0") : "  " + m) + b.substr(4, 3) + b.substr(7, 3) + " " + b.substr(10, 2);
    } else if (width == 2) {
        const std::string t = blank ? std::string("  ") : right(std::to_string(k), 2);
        name = FIXEDTEXT::fit(t + " " + b.substr(4, 3) + " " + b.substr(7, 3) + b.substr(10, 2), 16);
        texts = (blank ? std::string("  0") : " " + t) + b.substr(4, 3) + b.substr(7, 3) + " " + b.substr(10, 2);
    }
    return true;
}

// Unlike wellCell, this keeps the first three characters and only spells out the fourth: at width
// 2, ABC#01204507 becomes "ABC 301204507".
bool boundaryLabel(const MESSSTELLEN::T_PEGSTAMM& p, std::string& label, int32_t& status) {
    const int32_t g = p.volumes[0];
    if (g > 0) return volumeName(g, label, status);
    std::string b;
    if (!boundaryName(-g, b, status)) return false;
    label = b;
    const int32_t width = codeWidth();
    if (trimmedLength(b) <= 3 || (width != 1 && width != 2)) return true;
    const bool blank = b[3] == ' ';
    const int32_t k = boundaryMagnifier(b[3]);
    if (width == 1)
        label = FIXEDTEXT::fit(b.substr(0, 3) + (blank ? std::string("0") : magnifierCharacter(k)) + b.substr(4, 8), 16);
    else
        label = FIXEDTEXT::fit(b.substr(0, 3) + (blank ? std::string(" 0") : right(std::to_string(k), 2)) +
                                   b.substr(4, 8),
                               16);
    return true;
}

void Listing::line(std::string_view l) {
    text += FIXEDTEXT::trimRight(l);
    text += '\n';
}
void Listing::raw(std::string_view l) {
    text += l;
    text += '\n';
}

bool writeListing(const std::string& path, const Listing& listing) {
    if (SAFEFILE::writeFile(path, listing.text)) return true;
    // errno is taken before the message is put together, as later calls may overwrite it. If it is
    // 0, a general input/output error is reported.
    const int err = errno;
    ERRORLOGMOD::OUTMESS(path + ": " + std::strerror(err != 0 ? err : EIO));
    return false;
}

namespace {

std::string withoutBlanks(std::string_view field) {
    std::string s;
    for (char c : field)
        if (c != ' ') s += c;
    return s;
}

}  // namespace

// Blanks are dropped wherever they stand, so "1 2" reads as 12, and a blank field is 0. On a lone
// sign, a foreign character or a number beyond 32 bits the result is false and value keeps its old
// content.
bool readIntegerField(std::string_view field, int32_t& value) {
    const std::string s = withoutBlanks(field);
    if (s.empty()) {
        value = 0;
        return true;
    }
    size_t i = 0;
    if (s[0] == '+' || s[0] == '-') i = 1;
    if (i >= s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE || v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// A mantissa without a point gets one in front of its last digits: with two decimals 12345 reads
// as 123.45 and 12D3 as .12E3 = 120. The D of an exponent becomes E because strtod does not know
// it.
bool readRealField(std::string_view field, int32_t decimals, float& value) {
    std::string s = withoutBlanks(field);
    if (s.empty()) {
        value = 0.0f;
        return true;
    }
    for (char& c : s)
        if (c == 'd' || c == 'D') c = 'E';
    const size_t exponent = s.find_first_of("eE");
    std::string mantissa = s.substr(0, exponent);
    const std::string tail = exponent == std::string::npos ? "" : s.substr(exponent);
    if (mantissa.find('.') == std::string::npos) {
        // Without a point the last d digits are the decimals.
        std::string sign;
        // The sign comes off first so that the filling zeros land behind it: -5 with two decimals
        // becomes 05, then .05 and at last -.05.
        if (!mantissa.empty() && (mantissa[0] == '+' || mantissa[0] == '-')) {
            sign = mantissa.substr(0, 1);
            mantissa.erase(0, 1);
        }
        while (mantissa.size() < static_cast<size_t>(decimals)) mantissa.insert(0, "0");
        mantissa.insert(mantissa.size() - static_cast<size_t>(decimals), ".");
        mantissa = sign + mantissa;
    }
    const std::string number = mantissa + tail;
    char* stop = nullptr;
    errno = 0;
    const double v = std::strtod(number.c_str(), &stop);
    // strtod stops quietly at the first character it cannot use, so the whole text must have been
    // consumed for the field to count as a number.
    if (stop != number.c_str() + number.size() || errno == ERANGE || !std::isfinite(v)) return false;
    value = static_cast<float>(v);
    return true;
}

// Short text is filled with blanks on the left, so 7 at width 2 gives " 7"; longer text keeps its
// first w characters.
std::string right(std::string_view text, size_t w) {
    if (text.size() >= w) return std::string(text.substr(0, w));
    return std::string(w - text.size(), ' ') + std::string(text);
}

std::string placeColumns(const MESSSTELLEN::T_PEGSTAMM& p, int32_t w, int32_t d) {
    return NUMBERFIT::listed(MESSSTELLEN::pointX(p), w, d) + NUMBERFIT::listed(MESSSTELLEN::pointY(p), w, d);
}

}  // namespace OBSCOMPARE
