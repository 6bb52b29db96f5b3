// Colours of the tool box: conversions between red-green-blue and
// hue-saturation-value, and the nearest colour of a palette.
//
// An HSV triple holds the hue in degrees (0-360), the saturation and the
// value in percent (0-100); red, green and blue run from 0 to 255. A colour
// table is a list of HSV triples with an index range of its own (a palette
// of 256 colours indexed 0 to 255, say); an index list holds one index of
// the palette per colour. The tool box's pen palette has white at index 0
// and black at index 1, which NEARCOL takes for granted.
//
// Random numbers for the tool box come from the engine's RANGL and RANNOR
// (geoutil.h): the minimal-standard generator with multiplier 48271 and
// modulus 2^31 - 1, started at 1 and never seeded again, so every run draws
// the same sequence.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace COLORS {

using Hsv = std::array<int32_t, 3>;

// A palette: its colours and the index of the first.
struct Palette {
    std::span<const Hsv> colours;
    int32_t first = 0;
};

// HSV to RGB in single precision, each component truncated; saturation and
// value are held to 0..100, the hue to 0..360.
void HSVTORGB(const Hsv& hsv, int32_t& r, int32_t& g, int32_t& b);
// RGB to HSV in single precision, each part truncated (the hue of a grey is
// 0).
void RGBTOHSV(int32_t r, int32_t g, int32_t b, Hsv& hsv);
// For each colour whose index is negative: 1 (black) for a value of at most
// 12, 0 (white) for a saturation of at most 3 with a value above 96,
// otherwise the palette's index of the colour with the smallest sum of the
// differences of hue (not wrapped at 360), saturation and value; the first
// of equal distances wins (an empty palette leaves the index). Indices of 0
// or more are kept.
void NEARCOL(std::span<const Hsv> colours, const Palette& palette, std::span<int32_t> index);
// For each colour whose index is 0 or more: a dark colour (value at most 12)
// gets the palette's dark colour nearest in value, a white one (saturation
// at most 3, value above 96) the palette's white one nearest in saturation
// plus value, each found once per call for the first such colour and given
// to all of them (-1 when the palette has none); any other colour the
// nearest as NEARCOL finds it. Negative indices are kept.
void NEARCOL2(std::span<const Hsv> colours, const Palette& palette, std::span<int32_t> index);

}  // namespace COLORS
