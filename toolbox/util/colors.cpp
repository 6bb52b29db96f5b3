/*
 * Converts colours between RGB and integer HSV and matches colours to palette entries. Hue runs in
 * degrees, saturation and value in percent. Both matching functions treat near-black and
 * near-white apart from other colours, which go to the entry with the smallest HSV distance. They
 * share one index array convention: NEARCOL fills negative entries, while NEARCOL2 reworks those
 * that are not negative.
 */
#include "colors.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace COLORS {
namespace {

// Judged by value alone, as hue and saturation hardly show in a colour this dark.
bool dark(const Hsv& c) {
    return c[2] <= 12;
}

bool white(const Hsv& c) {
    return c[1] <= 3 && c[2] > 96;
}

// The palette's index of the entry that passes the filter with the smallest
// distance to the colour, searched in palette order: the first of equal
// distances wins and a distance of 0 ends the search; -1 when none passes.
template <class Filter, class Distance>
int32_t nearest(const Hsv& colour, const Palette& palette, Filter pass, Distance distance) {
    int32_t best = -1;
    int32_t bestDistance = 0;
    for (size_t j = 0; j < palette.colours.size(); ++j) {
        const Hsv& p = palette.colours[j];
        if (!pass(p)) continue;
        const int32_t d = distance(colour, p);
        if (best < 0 || d < bestDistance) {
            best = palette.first + static_cast<int32_t>(j);
            bestDistance = d;
            if (d == 0) break;
        }
    }
    return best;
}

// Degrees and percent points weigh the same: (120, 50, 80) and (118, 55, 80) are 7 apart.
int32_t hsvDistance(const Hsv& a, const Hsv& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

int32_t nearestColour(const Hsv& colour, const Palette& palette) {
    return nearest(
        colour, palette, [](const Hsv&) { return true; }, hsvDistance);
}

}  // namespace

// Saturation and value are clamped to 0 to 100 and hue to 0 to 360; the results are truncated, not
// rounded. (120, 100, 50) has V = 127.5 and sector 2, which gives (0, 127, 0).
void HSVTORGB(const Hsv& hsv, int32_t& r, int32_t& g, int32_t& b) {
    const float s = std::clamp(static_cast<float>(hsv[1]) / 100.0f, 0.0f, 1.0f);
    const float v = std::clamp(static_cast<float>(hsv[2]) / 100.0f, 0.0f, 1.0f);
    const float V = v * 255.0f;
    float red = V, green = V, blue = V;
    // Without saturation the hue has no effect, and the three channels keep the grey V.
    if (s != 0.0f) {
        const float h = std::clamp(static_cast<float>(hsv[0]), 0.0f, 360.0f) / 60.0f;
        const int32_t i = static_cast<int32_t>(h);
        const float f = h - static_cast<float>(i);
        const float p = (1.0f - s) * V;
        const float q = (1.0f - s * f) * V;
        const float t = (1.0f - s * (1.0f - f)) * V;
        // The six sectors of the hue; 6 (a hue of 360) is sector 0.
        const std::array<std::array<float, 3>, 6> sectors{
            {{V, t, p}, {q, V, p}, {p, V, t}, {p, q, V}, {t, p, V}, {V, p, q}}};
        const auto& c = sectors[static_cast<size_t>(i % 6)];
        red = c[0];
        green = c[1];
        blue = c[2];
    }
    r = static_cast<int32_t>(red);
    g = static_cast<int32_t>(green);
    b = static_cast<int32_t>(blue);
}

// Takes channels of 0 to 255 and truncates the results: (255, 128, 0) gives (30, 100, 100). The
// way back through HSVTORGB may therefore miss the original slightly.
void RGBTOHSV(int32_t r, int32_t g, int32_t b, Hsv& hsv) {
    const float rf = static_cast<float>(r) / 255.0f;
    const float gf = static_cast<float>(g) / 255.0f;
    const float bf = static_cast<float>(b) / 255.0f;
    const float max = std::max({rf, gf, bf});
    const float min = std::min({rf, gf, bf});
    const float d = max - min;
    // Black has no maximum to divide by and gets saturation 0.
    const float s = max == 0.0f ? 0.0f : d / max;
    hsv[1] = static_cast<int32_t>(s * 100.0f);
    hsv[2] = static_cast<int32_t>(max * 100.0f);
    float h = 0.0f;
    // A saturation other than 0 also means that d is not 0, so the divisions below are defined.
    // Greys keep hue 0.
    if (s != 0.0f) {
        if (max == rf) {
            h = (gf - bf) / d;
        } else if (max == gf) {
            h = (bf - rf) / d + 2.0f;
        } else {
            h = (rf - gf) / d + 4.0f;
        }
    }
    float degrees = h * 60.0f;
    // Red with more blue than green gives a negative angle: (255, 0, 128) yields about -30.1 and
    // ends as 329.
    if (degrees < 0.0f) degrees += 360.0f;
    hsv[0] = static_cast<int32_t>(degrees);
}

// Assigns an index only where none is set yet. Dark colours get the fixed index 1 and white ones
// 0, without a look at the palette; with an empty palette other colours stay negative.
void NEARCOL(std::span<const Hsv> colours, const Palette& palette, std::span<int32_t> index) {
    const size_t n = std::min(colours.size(), index.size());
    for (size_t k = 0; k < n; ++k) {
        if (index[k] >= 0) continue;
        const Hsv& c = colours[k];
        if (dark(c)) {
            index[k] = 1;
        } else if (white(c)) {
            index[k] = 0;
        } else {
            const int32_t j = nearestColour(c, palette);
            if (j >= 0) index[k] = j;
        }
    }
}

// Moves indices already assigned to entries of the given palette. Dark and white colours are
// matched only against dark and white entries, and their hue is ignored.
void NEARCOL2(std::span<const Hsv> colours, const Palette& palette, std::span<int32_t> index) {
    std::optional<int32_t> darkIndex, whiteIndex;
    const size_t n = std::min(colours.size(), index.size());
    for (size_t k = 0; k < n; ++k) {
        if (index[k] < 0) continue;
        const Hsv& c = colours[k];
        if (dark(c)) {
            // Searched once, for the first dark colour; later dark colours in the same call share
            // its entry, even if another would be nearer to them.
            if (!darkIndex) {
                darkIndex = nearest(c, palette, dark,
                                    [](const Hsv& a, const Hsv& b) { return std::abs(a[2] - b[2]); });
            }
            // Without a dark entry in the palette this stores -1, which NEARCOL reads as
            // unassigned. White works the same way, whereas other colours keep their old index
            // when nothing is found.
            index[k] = *darkIndex;
        } else if (white(c)) {
            if (!whiteIndex) {
                whiteIndex = nearest(c, palette, white, [](const Hsv& a, const Hsv& b) {
                    return std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
                });
            }
            index[k] = *whiteIndex;
        } else {
            const int32_t j = nearestColour(c, palette);
            if (j >= 0) index[k] = j;
        }
    }
}

}  // namespace COLORS
