// Helpers shared by the files of the result output.
#include "output_internal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/inpgang.h"
#include "foundation/base/caterror.h"
#include "foundation/base/filefailure.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace OUTPUTWORK {

void pathMessage(std::string_view section, int32_t number, std::string_view path, int32_t& status,
                 PathEnd end) {
    const std::string name = FIXEDTEXT::trimRight(path);
    const bool last = end == PathEnd::Last && name.size() > 64;
    CatValues v;
    v.a(last ? std::string_view(name).substr(name.size() - 64) : std::string_view(name), 64);
    CATMESS(section, number, v, status);
}

void cannotWrite(std::string_view path, std::string_view reason, int32_t& status) {
    const std::string name = FIXEDTEXT::trimRight(path);
    const std::string why = reason.empty() ? std::string(std::strerror(EIO)) : std::string(reason);
    CatValues v;
    v.a(shortenedPath(name), 64)
        .a(why.size() > 64 ? why.substr(0, 64) : why, 64);
    status = 0;
    CATMESS("OUTPUT", 35, v, status);
    if (status == 0) status = 4;
}

void valueDoesNotFit(std::string_view path, std::string_view field, int32_t row, std::string_view value,
                     int32_t width, int32_t decimals, int32_t& status) {
    const std::string name = FIXEDTEXT::trimRight(path);
    // A number in seven digits, a text as far as the message holds it.
    std::string shown = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(value));
    char* end = nullptr;
    const double number = std::strtod(shown.c_str(), &end);
    if (!shown.empty() && end != nullptr && *end == '\0') {
        char text[32];
        std::snprintf(text, sizeof text, "%.6E", number);
        shown = text;
    }
    // A value that is no number does not fail for its width: it is said
    // to be none (OUTPUT 38).
    const bool noNumber = !shown.empty() && end != nullptr && *end == '\0' && !std::isfinite(number);
    CatValues v;
    v.a(shortenedPath(name), 64)
        .a(FIXEDTEXT::trimRight(field), 10)
        .i(row)
        .a(shown.size() > 16 ? shown.substr(0, 16) : shown, 16);
    if (!noNumber) v.i(width).i(decimals);
    status = 0;
    CATMESS("OUTPUT", noNumber ? 38 : 37, v, status);
    if (status == 0) status = 4;
}

namespace {

// The output time's folder and the files put in it so far.
struct ResultFolder {
    std::string folder;
    std::vector<std::string> placed;
};
ResultFolder& resultsUnderWay() {
    static ResultFolder r;
    return r;
}

std::string normalPath(const std::string& path) {
    std::error_code ec;
    return std::filesystem::absolute(path, ec).lexically_normal().string();
}

}  // namespace

void beginResultFolder(const std::string& folder) {
    resultsUnderWay() = ResultFolder{folder, {}};
}

void notePlacedResult(const std::string& path) {
    ResultFolder& r = resultsUnderWay();
    if (!r.folder.empty()) r.placed.push_back(normalPath(path));
}

void clearEarlierResults(const std::vector<std::string>& failed) {
    ResultFolder r;
    std::swap(r, resultsUnderWay());
    if (r.folder.empty()) return;
    for (const std::string& f : failed) {
        const auto at = std::find(r.placed.begin(), r.placed.end(), normalPath(f));
        if (at != r.placed.end()) r.placed.erase(at);
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> earlier;
    for (fs::directory_iterator it(r.folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const std::string name = it->path().filename().string();
        // What is on its way to its place (beside its target) is no file
        // of the earlier run.
        if (!name.empty() && name.front() == '.') continue;
        if (SAFEFILE::temporaryName(name, false)) continue;
        const std::string path = normalPath(it->path().string());
        if (std::find(r.placed.begin(), r.placed.end(), path) == r.placed.end()) earlier.push_back(it->path().string());
    }
    if (earlier.empty()) return;
    int32_t said = 0;
    for (const std::string& file : earlier)
        if (!SAFEFILE::removeFile(file)) {
            cannotWrite(file, std::strerror(errno), said);
            return;
        }
    pathNote(36, r.folder, true, said);
}

void pathNote(int32_t number, std::string_view path, bool last, int32_t& status) {
    pathMessage("OUTPUT", number, path, status, last ? PathEnd::Last : PathEnd::First);
}

void writeFailure(std::string_view path, int error, int32_t& status) {
    FILEFAILURE::show("OUTPUT", 30, path, error, status);
}

void hydrographsNotLoaded(int32_t& status) {
    CATMESS("OUTPUT", 120, CatValues{}, status);
    if (status > 0) return;
    int32_t shown = 0;
    const std::string heads = hydrographHeadsFile(shown);
    if (shown != 0 || heads.empty()) return;
    std::error_code ec;
    if (std::filesystem::exists(heads, ec) || ec) return;
    pathNote(BOUNDARY_COUNTS.sum() == 0 ? 3455 : 3456, heads, true, shown);
}

void Lines::operator()(const std::string& text) {
    if (stopped_) return;
    std::FILE* out = UNITS::handle(unit_);
    if (out != nullptr && std::fputs(text.c_str(), out) >= 0 && std::fputc('\n', out) != EOF) return;
    const int error = out == nullptr ? EBADF : errno;
    failed_ = true;
    writeFailure(path_, error, status_);
    stopped_ = status_ > 0;
}

bool resultFolder(std::string& folder, int32_t& status) {
    if (!SUBBLDWORK::listingFolder("result", folder, status)) return false;
    folder.pop_back();
    return true;
}

std::string projectPrefix() {
    std::string prefix = FIXEDTEXT::trimRight(std::string_view(INSTALL.projectCode).substr(0, 4));
    UNCAPSLK(prefix);
    return prefix;
}

int32_t contactCode(int32_t v, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
                    std::span<const float> divz, std::span<const float> divdz) {
    const size_t k = static_cast<size_t>(v - 1);
    if (v < 1 || 8 * k + 7 >= divindst.size() || k >= divz.size() || k >= divdz.size()) return 0;
    const int32_t* rec = &divindst[8 * k];
    auto neighbour = [&](int64_t position) -> int32_t {
        if (position < 1 || static_cast<size_t>(position) > divindex.size()) return 0;
        const int32_t u = divindex[static_cast<size_t>(position - 1)];
        return u >= 1 && static_cast<size_t>(u) <= divz.size() ? u : 0;
    };
    const float top = divz[k] + divdz[k];
    bool up = false, down = false;
    const int64_t above = int64_t{rec[0]} + rec[1] + rec[2];
    for (int32_t n = 0; n < rec[3]; ++n) {
        const int32_t u = neighbour(above + n);
        if (u != 0 && top > divz[static_cast<size_t>(u - 1)] - 0.01f) up = true;
    }
    const int64_t below = above + rec[3] + rec[4] + rec[5];
    for (int32_t n = 0; n < rec[6]; ++n) {
        const int32_t w = neighbour(below + n);
        if (w != 0) {
            const size_t j = static_cast<size_t>(w - 1);
            if (divz[j] + divdz[j] > divz[k] - 0.01f) down = true;
        }
    }
    return up && down ? 2 : up ? 1 : down ? -1 : 0;
}

namespace {

// The powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The mantissa and exponent through the exact decimal conversion.
void mantissaExponentExactly(double value, double& mantissa, int32_t& exponent, int32_t decimals) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, decimals);
    const char* e = std::find(text, written.ptr, 'e');
    mantissa = 0.0;
    std::from_chars(text, e, mantissa);
    if (e != written.ptr) {
        const char* at = e + 1;
        if (at != written.ptr && *at == '+') ++at;
        std::from_chars(at, written.ptr, exponent);
    }
}

// |value| times 10^power with one rounding, or a negative number when that
// takes a power beyond the exact ones.
double scaledByPower(double magnitude, int32_t power) {
    if (power > 22 || power < -22) return -1.0;
    return power >= 0 ? magnitude * kExactPowers[power] : magnitude / kExactPowers[-power];
}

}  // namespace

void mantissaExponent(double value, double& mantissa, int32_t& exponent, int32_t decimals) {
    // The value rounded to its decimals as "%.*E" writes it, d.de-xx: the
    // mantissa before the e, the exponent after it. Tables of a million
    // cells take several of these per record, so no formatted-output call:
    // the value scaled to decimals + 1 digits before the point, rounded to
    // the nearest integer, gives the digits; where the scaled value lies so
    // close to a half that its one rounding could decide, the exact
    // conversion decides.
    exponent = 0;
    if (!std::isfinite(value)) {
        mantissa = value;
        return;
    }
    decimals = std::clamp(decimals, 0, 30);
    if (value == 0.0) {
        mantissa = value;
        return;
    }
    const double magnitude = std::fabs(value);
    if (decimals <= 15 && std::isnormal(value)) {
        const double low = kExactPowers[decimals], high = kExactPowers[decimals + 1];
        // The exponent from the binary one, at most one too low.
        // (78913 / 2^18 is log10(2) to within 2e-7: exact over the
        // exponents of doubles.)
        int32_t e = (std::ilogb(magnitude) * 78913) >> 18;
        double scaled = scaledByPower(magnitude, decimals - e);
        if (scaled >= high) scaled = scaledByPower(magnitude, decimals - ++e);
        if (scaled >= low && scaled < high) {
            const double whole = static_cast<double>(static_cast<uint64_t>(scaled));
            const double fraction = scaled - whole;
            if (std::fabs(fraction - 0.5) > scaled * 0x1p-50) {
                double digits = whole + (fraction > 0.5 ? 1.0 : 0.0);
                if (digits >= high) {
                    digits = low;
                    ++e;
                }
                mantissa = std::copysign(digits / low, value);
                exponent = e;
                return;
            }
        }
    }
    mantissaExponentExactly(value, mantissa, exponent, decimals);
}

void fieldMantissa(double value, int32_t width, int32_t decimals, int32_t exponentWidth, double& mantissa,
                   int32_t& exponent, int32_t& places) {
    places = decimals;
    mantissaExponent(value, mantissa, exponent, decimals);
    // The digits a whole mantissa of the field's width holds: a negative
    // one leaves a place to its sign.
    const int32_t digits = width - (value < 0.0 ? 1 : 0);
    if (!std::isfinite(value) || value == 0.0 || digits - 1 <= decimals || digits > 15) return;
    const double magnitude = std::fabs(value);
    const double shown = std::fabs(mantissa) * std::pow(10.0, exponent);
    if (std::fabs(shown - magnitude) <= 5e-7 * magnitude) return;
    double first = 0.0;
    int32_t power = 0;
    mantissaExponent(magnitude, first, power, digits - 1);
    const double whole = std::round(first * std::pow(10.0, digits - 1));
    const int32_t lowered = power - (digits - 1);
    // The lowered exponent's places, its sign among them.
    const int32_t needed = static_cast<int32_t>(std::to_string(lowered).size());
    if (needed > exponentWidth) return;
    // Closer by more than the rounding of the two products.
    const double off = std::fabs(shown - magnitude);
    if (!(std::fabs(whole * std::pow(10.0, lowered) - magnitude) < off * (1.0 - 1e-9))) return;
    mantissa = std::copysign(whole, value);
    exponent = lowered;
    places = 0;
}

double shownPH(double hydrogenIons) {
    return hydrogenIons > 0.0 ? -std::log10(hydrogenIons) : 0.0;
}

double concentrationFactor(int32_t unit) {
    switch (unit) {
        case 3:
            return 1000.0;
        case 4:
            return 1.0e6;
        default:
            return 1.0;
    }
}

}  // namespace OUTPUTWORK
