/*
 * Draws the head lines of a section and collects their points for later use. chooseHeadLayers
 * turns the user's selection into a layer mask; oneRowHeads then walks the section and hands the
 * records to drawSurface or drawPiezometric, while multiRowHeadLine reads its heads from a plan
 * grid at samples along the line. The lines all pass through writeLine, which also raises the
 * drawing's highestHead. noteHeadsAboveTop reads that height and so has to run after the lines are
 * drawn. Drawn positions are station plus offset and height times exaggeration.
 */
#include "cutheads.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "toolbox/display/isoshuc.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_text.h"

namespace SECTIONS {

// Holds the first and second list position of the last selection made in chooseHeadLayers. A
// cancelled dialog leaves it unchanged.
LayerChoices LAYER_CHOICES;
void resetLayerChoices() {
    LAYER_CHOICES = LayerChoices{};
}
VELDRA_SUBSYSTEM(section_layer_choices, resetLayerChoices)

namespace {

constexpr int32_t kPen = 4, kColour = 4, kStyle = 1;
// The points of one line element the block takes from a pass at most.
constexpr size_t kLinePoints = 32768;

// Language 1 takes the English texts; any other number takes the German ones.
bool english() {
    return INSTALL.language == 1;
}

std::string entry(int32_t layer) {
    return TLV::layerListEntry(layer, 15);
}

// Writes a line in pieces of at most kLinePoints points, each piece
// starting at the last point of the one before.
void writeLine(SectionDrawing& d, std::span<const double> x, std::span<const double> y, float value,
               int32_t& status) {
    // The heights arrive already exaggerated, so highestHead is in drawing units and is divided by
    // the exaggeration when it is shown. Markers such as 1e38 are kept out of the maximum.
    for (const double h : y)
        if (std::abs(h) < 1.0e30) d.highestHead = std::max(d.highestHead, h);
    size_t start = 0;
    while (start < x.size() && status == 0) {
        const size_t n = std::min(kLinePoints, x.size() - start);
        appendElement(d.block, static_cast<int32_t>(n), kPen, value, kColour, kStyle, 0, " ", x.subspan(start, n),
                      y.subspan(start, n), status);
        // Has to leave before the step back by one point, or the last point would be started again
        // without end. With 40000 points the first piece has 32768, and the second starts at index
        // 32767 and has 7233.
        if (start + n >= x.size()) break;
        start += n - 1;
    }
}

}  // namespace

bool HeadChoice::selected(int32_t g, int32_t L) const {
    if (g < 0 || L < 1 || L > kMaskLayers) return false;
    // The mask holds 127 bytes per grid, the main grid first: layer 5 of magnifier 2 is byte 2 *
    // 127 + 4 = 258. A position outside the mask counts as not selected.
    const size_t b = kMaskLayers * static_cast<size_t>(g) + static_cast<size_t>(L - 1);
    return b < mask.size() && mask[b] != 0;
}
void HeadChoice::set(int32_t g, int32_t L) {
    if (g < 0 || L < 1 || L > kMaskLayers) return;
    const size_t b = kMaskLayers * static_cast<size_t>(g) + static_cast<size_t>(L - 1);
    // Sets only bytes that exist and ignores the rest, so the mask must have its full size before
    // a choice is made.
    if (b < mask.size()) mask[b] = 255;
}
// Zeroes the bytes but keeps the size, on which set depends.
void HeadChoice::clear() {
    std::fill(mask.begin(), mask.end(), uint8_t{0});
}

bool magnifierLayers(const SectionMagnifier& mag, int32_t m, int32_t& k1, int32_t& k2) {
    k1 = k2 = 0;
    if (!mag.present || m < mag.firstLayer || m > mag.lastLayer) return false;
    // Each main layer is split into f magnifier layers, counted from the magnifier's first main
    // layer; a factor below 1 counts as 1. With firstLayer 2 and f = 3, main layer 3 gives 4 to 6.
    // If the magnifier has only 5 layers it gives 4 to 5, and with 3 layers the range is empty and
    // the result false.
    const int32_t f = std::max(mag.factorZ, 1);
    k1 = (m - mag.firstLayer) * f + 1;
    k2 = std::min(mag.layers, (m - mag.firstLayer + 1) * f);
    return k1 <= k2;
}

void chooseHeadLayers(int32_t layerCount, const SectionGrid& grid, bool unattended, HeadChoice& choice,
                      bool& ended) {
    ended = false;
    choice.clear();
    choice.rangeIndicator = 0;
    const int32_t NL = layerCount;
    const auto magnifierCount = grid.magnifierCount();
    // Takes its limits in either order and selects each main layer together with the magnifier
    // layers that lie within it. Magnifiers are numbered from 1 because 0 is the main grid.
    const auto setAll = [&](int32_t from, int32_t to) {
        for (int32_t m = std::min(from, to); m <= std::max(from, to); ++m) {
            choice.set(0, m);
            for (int32_t g = 1; g <= magnifierCount; ++g) {
                int32_t k1 = 0, k2 = 0;
                if (!magnifierLayers(grid.magnifiers[static_cast<size_t>(g)], m, k1, k2)) continue;
                for (int32_t k = k1; k <= k2; ++k) choice.set(g, k);
            }
        }
    };
    // With a single layer there is nothing to ask, so the surface is taken at once. A count of 0
    // still selects layer 1.
    if (NL < 2) {
        LAYER_CHOICES = {1, 1};
        choice.mode = HeadMode::surface;
        setAll(1, std::max(NL, 1));
        return;
    }
    std::vector<std::string> list;
    for (int32_t L = 1; L <= NL; ++L) list.push_back(entry(L));
    // The surface becomes list position NL + 1, which is tested for below. The German literal is
    // split after the escape because the c that follows would be read as another hexadecimal
    // digit.
    list.push_back(FIXEDTEXT::fit(english() ? "GW-surface" : "GW-Oberfl\xE4"
                                                             "che",
                                  15));
    int32_t second = 0;
    const int32_t first =
        TLV::GETSELK2(english() ? "Piezometric head for selected MGWL"
                                : "Druckwasserspiegel f\xFCr ausgew\xE4hlte MGWL",
                      english() ? "to" : "bis", list, NL + 1, list.back(), second);
    // Cancelled: the mask was already cleared above, so no layer is selected when ended is
    // returned.
    if (first < 1) {
        ended = true;
        return;
    }
    LAYER_CHOICES.first = first;
    LAYER_CHOICES.second = second;
    if (first == NL + 1) {
        choice.mode = HeadMode::surface;
        setAll(1, NL);
        return;
    }
    // No second position, or the surface entry as second, means a single layer. With 5 layers,
    // first 3 and second 6 become 3 to 3, and the corrected value is what is remembered.
    if (second == 0 || second > NL) second = first;
    LAYER_CHOICES.second = second;
    if (first != second) {
        choice.mode = HeadMode::layerRange;
        choice.rangeIndicator = 2;
        setAll(first, second);
        return;
    }
    choice.mode = HeadMode::oneLayer;
    // With indicator 1 oneRowHeads gives its lines the value -1e38; with 2 they carry their layer
    // number.
    choice.rangeIndicator = 1;
    const int32_t m = first;
    choice.set(0, m);
    for (int32_t g = 1; g <= magnifierCount; ++g) {
        const SectionMagnifier& mag = grid.magnifiers[static_cast<size_t>(g)];
        int32_t k1 = 0, k2 = 0;
        if (!magnifierLayers(mag, m, k1, k2)) continue;
        const int32_t f = std::max(mag.factorZ, 1);
        // No question is needed where the main layer holds one magnifier layer. In an unattended
        // run all layers from k1 to k2 are taken instead of asking.
        if (f <= 1 || unattended || k1 == k2) {
            for (int32_t k = k1; k <= (f <= 1 ? k1 : k2); ++k) choice.set(g, k);
            continue;
        }
        std::vector<std::string> sub;
        for (int32_t k = k1; k <= k2; ++k) sub.push_back(entry(k));
        // The texts are put at fixed columns of a blank line: the name at 47 in English and 23 in
        // German, each just behind its heading. The layer number goes in last, because a number of
        // three digits lengthens the text and moves everything after it.
        std::string title(72, ' ');
        const std::string name = FIXEDTEXT::fit(mag.name, 8);
        if (english()) {
            title.replace(0, 46, "MGWL   : Select MGWL for local grid refinement");
            title.replace(47, 8, name);
        } else {
            const std::string head = "MGWL   : MGWL f\xFCr Lupe ";
            title.replace(0, head.size(), head);
            title.replace(23, 8, name);
        }
        // The layer in 2 places, a layer from 100 on whole.
        title.replace(5, 2, NUMBERFIT::integer(m, 2).text);
        int32_t q = 0;
        const int32_t p = TLV::GETSELK2(FIXEDTEXT::trimRight(title), english() ? "to " : "bis", sub,
                                        static_cast<int32_t>(sub.size()), sub.front(), q);
        if (p < 1) {
            // No valid first position: none of this magnifier's layers.
            TLV::DAFFIRM(english() ? "No layer of the local grid refinement " + FIXEDTEXT::trimRight(name) +
                                         " selected"
                                   : "Keine MGWL der Lupe " + FIXEDTEXT::trimRight(name) + " ausgew\xE4hlt",
                         1);
            continue;
        }
        // Turns list positions, counted from 1, into magnifier layers. With f = 3 and m one above
        // firstLayer, base is 3, so position 2 is layer 5, the second of 4 to 6. Without a second
        // position the first stands alone, and the two may come in either order.
        const int32_t base = (m - mag.firstLayer) * f;
        const int32_t a = p + base, b = (q >= 1 ? q : p) + base;
        for (int32_t k = std::min(a, b); k <= std::max(a, b); ++k)
            if (k >= k1 && k <= k2) choice.set(g, k);
    }
}

void drawSurface(SectionDrawing& d, const PassResult& pass, SectionPoints& points, int32_t& status) {
    const std::vector<CutRecord>& r = pass.records;
    if (r.empty()) return;
    const double f = d.exaggeration, o = d.offset;
    // A twentieth of the section's height is the largest step the line still follows: for a
    // section 40 high, a jump of 2 or more starts a new line.
    const double E = (d.top - d.bottom) / 20.0;
    const auto ringSize = static_cast<int32_t>(points.station.size());
    std::vector<double> x, y, h;
    // Draws the collected line, then stores its first point, the midpoints between neighbouring
    // inner points, and its last point. For two joined records x holds start, centre, centre, end,
    // so the stored points are the start, the middle of the two centres and the end.
    const auto flush = [&] {
        writeLine(d, x, y, -1.0e38f, status);
        if (status > 0) return;
        const auto n = static_cast<int32_t>(x.size());
        // Both stores are checked before the first point goes in, so a line is stored whole or not
        // at all. It is already drawn by then; on overflow only the stored points are given up.
        if (n + points.count < ringSize && n + static_cast<int32_t>(points.outlineX.size()) < SectionPoints::kOutlinePoints) {
            const auto put = [&](double s, double height) {
                points.store(s, height, height / f);
                points.outline(s, height);
            };
            put(x[0], h[0]);
            for (int32_t i = 2; i <= n - 2; ++i) {
                const auto a = static_cast<size_t>(i - 1);
                put((x[a] + x[a + 1]) / 2.0, (h[a] + h[a + 1]) / 2.0);
            }
            put(x.back(), h.back());
        } else {
            points.count = 1;
            points.overflow = true;
        }
    };
    {
        const CutRecord& a = r[0];
        // Where the next record is lower, the line is carried on upwards to the section's start by
        // half the difference: lows of 10 and 8 give 15 - 4 = 11. A rising start stays level.
        const double y0 = r.size() > 1 && r[1].low < a.low ? 1.5 * a.low - 0.5 * r[1].low : a.low;
        x = {o + a.from, o + (a.from + a.to) / 2.0, o + a.to};
        y = {f * y0, f * a.low, f * a.low};
        h = y;
    }
    for (size_t j = 1; j < r.size(); ++j) {
        const CutRecord& c = r[j];
        // The last point is the end of the previous record. If this record starts less than 2.0
        // from it and the step is under E, that point is replaced by this record's centre, so the
        // line runs from centre to centre and not in stairs.
        if (std::abs(c.from - (x.back() - o)) < 2.0 && std::abs(c.low - y.back() / f) < E) {
            x.back() = o + (c.from + c.to) / 2.0;
            y.back() = f * c.low;
            h.back() = f * c.low;
            x.push_back(o + c.to);
            y.push_back(f * c.low);
            h.push_back(f * c.low);
            continue;
        }
        flush();
        if (status > 0) return;
        const bool last = j + 1 == r.size();
        // The mirror of the start, for a last record that begins a new line: lows of 10 and then 8
        // give 12 - 5 = 7 at the end.
        const double y3 = last && c.low < r[j - 1].low ? 1.5 * c.low - 0.5 * r[j - 1].low : c.low;
        x = {o + c.from, o + (c.from + c.to) / 2.0, o + c.to};
        y = {f * c.low, f * c.low, f * y3};
        // The middle height stored is the record's high value while the drawn one is its low,
        // which is why h is kept apart from y.
        h = {f * c.low, f * c.high, f * y3};
    }
    flush();
}

void drawPiezometric(SectionDrawing& d, const PassResult& pass, float value, int32_t& status) {
    const std::vector<CutRecord>& r = pass.records;
    if (r.empty()) return;
    const double f = d.exaggeration, o = d.offset;
    const auto mid = [&](const CutRecord& c) { return o + (c.from + c.to) / 2.0; };
    // The line begins at the first record's edge and then goes from centre to centre; the far edge
    // of the last record is added after the loop.
    std::vector<double> x = {o + r[0].from, mid(r[0])}, y = {f * r[0].low, f * r[0].low};
    for (size_t j = 1; j < r.size(); ++j) {
        const CutRecord& c = r[j];
        if (std::abs(c.from - r[j - 1].to) < 2.0) {
            x.push_back(mid(c));
            y.push_back(f * c.low);
            continue;
        }
        writeLine(d, x, y, value, status);
        if (status > 0) return;
        const std::array<double, 2> cx = {mid(r[j - 1]), mid(c)}, cy = {f * r[j - 1].low, f * c.low};
        writeLine(d, cx, cy, value, status);
        if (status > 0) return;
        x = {mid(c)};
        y = {f * c.low};
    }
    x.push_back(o + r.back().to);
    y.push_back(f * r.back().low);
    writeLine(d, x, y, value, status);
}

void oneRowHeads(SectionDrawing& d, const WalkInput& walk, const ElementIndex& index, const HeadChoice& choice,
                 int32_t largestLayer, SectionPoints& points, int32_t& status) {
    PassResult pass;
    if (choice.mode == HeadMode::surface) {
        walkPass(Pass::surface, walk, index, d.offset, pass, status);
        if (status > 0) return;
        drawSurface(d, pass, points, status);
        return;
    }
    // A copy, so the mask and the changing layer number do not reach the caller's input.
    WalkInput in = walk;
    in.mask = choice.mask;
    // One walk per layer, chosen or not; the choice reaches the walk through the mask alone. A
    // walk that returns no records draws nothing.
    for (int32_t L = 1; L <= std::min(largestLayer, kMaskLayers); ++L) {
        in.headLayer = L;
        walkPass(Pass::piezometric, in, index, d.offset, pass, status);
        if (status > 0) return;
        drawPiezometric(d, pass, choice.rangeIndicator == 1 ? -1.0e38f : static_cast<float>(L), status);
        if (status > 0) return;
    }
}

void sectionSamples(std::span<const double> x, std::span<const double> y, std::vector<double>& sx,
                    std::vector<double>& sy, std::vector<double>& station) {
    sx.clear();
    sy.clear();
    station.clear();
    const size_t n = std::min(x.size(), y.size());
    if (n < 2) return;
    double xmin = 1e38, xmax = -1e38, ymin = 1e38, ymax = -1e38;
    for (size_t k = 0; k < n; ++k) {
        xmin = std::min(xmin, x[k]);
        xmax = std::max(xmax, x[k]);
        ymin = std::min(ymin, y[k]);
        ymax = std::max(ymax, y[k]);
    }
    // The spacing is a 75th of the window's width plus height, but at most 0.5: a window 15 by 0
    // gives 0.2, one 60 by 40 gives 0.5. A line without extent would give 0, which is replaced to
    // keep the division below defined.
    double s = std::min(0.5, ((xmax - xmin) + (ymax - ymin)) / 75.0);
    if (!(s > 0.0)) s = 0.5;
    double along = 0.0;
    for (size_t k = 1; k < n; ++k) {
        const double ax = x[k - 1], ay = y[k - 1], bx = x[k], by = y[k];
        const double d = std::hypot(bx - ax, by - ay);
        if (d > s) {
            // One piece more than fits whole, so the pieces are shorter than s: d = 2.2 with s =
            // 0.5 gives 5 pieces of 0.44.
            const auto m = static_cast<int64_t>(1 + std::floor(d / s));
            // The segment's end is left to the next segment, which starts there, so no corner is
            // sampled twice. The end of the whole line is added after the loop.
            for (int64_t i = 0; i < m; ++i) {
                const double t = static_cast<double>(i) / static_cast<double>(m);
                sx.push_back(ax + t * (bx - ax));
                sy.push_back(ay + t * (by - ay));
                station.push_back(along + t * d);
            }
        } else {
            sx.push_back(ax);
            sy.push_back(ay);
            station.push_back(along);
        }
        along += d;
    }
    sx.push_back(x[n - 1]);
    sy.push_back(y[n - 1]);
    station.push_back(along);
}

void multiRowHeadLine(SectionDrawing& d, std::span<const double> x, std::span<const double> y,
                      std::vector<float> heads, std::span<const float> rows, std::span<const ElementBox> boxes,
                      const HeadChoice& choice, PlanGrid& grid, SectionPoints& points, HeadLineLists& lists,
                      int32_t& status) {
    // heads is this routine's own copy, because building the grid overwrites the values of dry and
    // outlying elements.
    buildPlanGrid(x, y, heads, rows, boxes, choice.baseLayers(), grid, status);
    if (status > 0) return;
    std::vector<double> sx, sy, station;
    sectionSamples(x, y, sx, sy, station);
    const auto N = static_cast<int32_t>(sx.size());
    if (N < 2) return;
    // A sample the grid cannot give a value (outside its lines, or in a
    // cell without usable corners) has none.
    std::vector<float> v(sx.size(), kNoValue);
    ISOIPOLC(grid.xLines, grid.yLines, grid.values, grid.nx, grid.ny, sx, sy, v, N);
    const double f = d.exaggeration, o = d.offset;
    const auto valued = [&](size_t i) { return std::abs(v[i]) <= 1.0e37f; };
    // The line, broken where the samples have no value.
    std::vector<double> lx, ly;
    int32_t count = 0;
    const auto flush = [&] {
        // A single sample between two gaps makes no line, but it is counted and its point is
        // stored below.
        if (lx.size() >= 2) writeLine(d, lx, ly, -1.0e38f, status);
        lx.clear();
        ly.clear();
    };
    for (size_t i = 0; i < sx.size(); ++i) {
        if (!valued(i)) {
            flush();
            if (status > 0) return;
            continue;
        }
        ++count;
        lx.push_back(o + station[i]);
        ly.push_back(f * v[i]);
    }
    flush();
    if (status > 0) return;
    const auto ringSize = static_cast<int32_t>(points.station.size());
    // count covers all samples with a value, so either every point fits into both stores or none
    // is added, and the three lists stay equally long.
    if (count + points.count < ringSize &&
        count + static_cast<int32_t>(points.outlineX.size()) < SectionPoints::kOutlinePoints) {
        for (size_t i = 0; i < sx.size(); ++i) {
            if (!valued(i)) continue;
            const double s = o + station[i], hgt = f * v[i];
            points.store(s, hgt, v[i]);
            points.outline(s, hgt);
            TYPEDLISTMODULE::APPEND_REAL8(lists.station, s);
            TYPEDLISTMODULE::APPEND_REAL8(lists.height, hgt);
            TYPEDLISTMODULE::APPEND_REAL(lists.value, v[i]);
        }
    } else {
        points.count = 1;
        points.overflow = true;
    }
}

void noteHeadsAboveTop(SectionDrawing& d, bool centimetres, int32_t& status) {
    status = 0;
    // Both heights compared here are exaggerated, so the tolerance is too. With f = 10 and a top
    // of 50 the note appears only above 500.05, a head of 50.005.
    const double f = d.exaggeration, top = f * d.top;
    // A head a few millimetres over the top (rounding) is no head above it.
    if (!(d.highestHead > top + 0.005 * f)) return;
    const double width = d.rightEnd - d.offset, height = f * (d.top - d.bottom);
    if (!(width > 0.0) || !(height > 0.0)) return;
    char head[32];
    std::snprintf(head, sizeof head, "%.2f", d.highestHead / f);
    const int language = english() ? 0 : 1;
    const std::string lines[2] = {std::string(DISPLAY::kHeadNoteFirst[language]),
                                  std::string(DISPLAY::kHeadNoteSecond[language]) + head + (centimetres ? " cm" : " m")};
    // Two lines at the window's upper left, the first over a third of its
    // width, the second as long for its letters, so that both fitted to
    // their length take one size. The drawing places them at the size it
    // draws them, inside the window clear of the layers' labels.
    for (int k = 0; k < 2 && status == 0; ++k) {
        // The lines lie 6 and 13 percent of the section's height below its top.
        const double y = top - height * (0.06 + 0.07 * k);
        // The first line has share 1 and runs from 0.02 to 0.35 of the width. A second line with
        // 1.2 times as many characters gets 0.33 * 1.2 = 0.396 of the width.
        const double share = static_cast<double>(lines[k].size()) / static_cast<double>(lines[0].size());
        const std::array<double, 2> x = {d.offset + 0.02 * width, d.offset + (0.02 + 0.33 * share) * width},
                                    yy = {y, y};
        appendElement(d.block, 2, -1, 1.0e38f, kColour, 1, 3, lines[k], x, yy, status);
    }
}

}  // namespace SECTIONS
