// Helpers shared by the files of the result output.
#include "output_internal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "caterror.h"
#include "fixedtext.h"
#include "memory.h"
#include "routine.h"
#include "utilit90.h"

namespace OUTPUTWORK {

void pathMessage(std::string_view section, int32_t number, std::string_view path, int32_t& status,
                 PathEnd end) {
    const std::string name = FIXEDTEXT::trimRight(path);
    const bool last = end == PathEnd::Last && name.size() > 64;
    CatValues v;
    v.a(last ? std::string_view(name).substr(name.size() - 64) : std::string_view(name), 64);
    CATMESS(section, number, v, status);
}

void pathNote(int32_t number, std::string_view path, bool last, int32_t& status) {
    pathMessage("OUTPUT", number, path, status, last ? PathEnd::Last : PathEnd::First);
}

void Lines::operator()(const std::string& text) {
    if (stopped_) return;
    std::FILE* out = UNITS::handle(unit_);
    if (out != nullptr && std::fputs(text.c_str(), out) >= 0 && std::fputc('\n', out) != EOF) return;
    failed_ = true;
    pathNote(30, path_, last_, status_);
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

void mantissaExponent(double value, double& mantissa, int32_t& exponent, int32_t decimals) {
    // The value rounded to its decimals as "%.*E" writes it, d.de-xx: the
    // mantissa before the e, the exponent after it. Tables of a million
    // cells take several of these per record, so no formatted-output call.
    exponent = 0;
    if (!std::isfinite(value)) {
        mantissa = value;
        return;
    }
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                       std::clamp(decimals, 0, 30));
    const char* e = std::find(text, written.ptr, 'e');
    mantissa = 0.0;
    std::from_chars(text, e, mantissa);
    if (e != written.ptr) {
        const char* at = e + 1;
        if (at != written.ptr && *at == '+') ++at;
        std::from_chars(at, written.ptr, exponent);
    }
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
