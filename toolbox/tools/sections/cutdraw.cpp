/*
 * Turns the records of the section passes into elements of one graphic block and gathers the
 * points that later steps need. The draw steps hand their elements to appendElement, which passes
 * the block's arrays, position and capacity to ISOBLKWT. drawFrame sets the position back to 0, so
 * it has to run before the other steps. drawLayers and drawBottom share one SectionPoints: the
 * layers fill the ring and the edge lists, then the bottom tests its own points against that ring
 * and continues its outline with the left edge points. A status above 0 ends a step early, with
 * the elements already appended left in place.
 */
#include "cutdraw.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/store/memory.h"
#include "foundation/base/utilit90.h"

namespace SECTIONS {

void appendElement(SectionBlock& b, int32_t np, int32_t pen, float value, int32_t colour, int32_t style,
                   int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
                   int32_t& status) {
    TLV::BlockElement e;
    e.np = np;
    e.pen = pen;
    e.value = value;
    e.colour = colour;
    e.type = style;
    e.kind = kind;
    e.text = FIXEDTEXT::fit(text, 32);
    TLV::ISOBLKWT(b.xs, b.ys, b.position, e, x, y, b.capacity, status);
}

// Zero points and kind -1 make the element a pure tag; the name travels in the text field and is
// therefore fitted to 32 characters like any other text.
void appendGroup(SectionBlock& b, std::string_view name, int32_t& status) {
    appendElement(b, 0, 0, 0.0f, 0, 0, -1, name, {}, {}, status);
}

namespace {

// A threshold, not the marker itself: an elevation below it counts as missing, so a marker such as
// -1.0e38 is caught without an exact float comparison.
constexpr float kMissing = -5.0e37f;
// Two points closer than this in plot units are one point. It is also the width of the search
// cells, and isNew relies on the two being equal.
constexpr double kSame = 0.05;
// The points of one line element the drawing passes at most.
constexpr size_t kLinePoints = 32768;

void append(SectionBlock& b, int32_t np, int32_t pen, float value, int32_t colour, int32_t style,
            int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
            int32_t& status) {
    appendElement(b, np, pen, value, colour, style, kind, text, x, y, status);
}

void group(SectionBlock& b, std::string_view name, int32_t& status) {
    appendGroup(b, name, status);
}

// The outline is closed by repeating the first corner as the fifth point. Only the elevations are
// multiplied by the exaggeration; stations are just shifted by the offset.
void rectangle(const SectionDrawing& d, const CutRecord& r, double low, double high, std::array<double, 5>& x,
               std::array<double, 5>& y) {
    const double f = d.exaggeration;
    x = {d.offset + r.from, d.offset + r.to, d.offset + r.to, d.offset + r.from, d.offset + r.from};
    y = {f * low, f * low, f * high, f * high, f * low};
}

// A label on the baseline through the middle of the record.
void label(SectionDrawing& d, const CutRecord& r, std::string_view text, int32_t& status) {
    const double ym = d.exaggeration * (r.low + r.high) / 2.0;
    const std::array<double, 2> x = {d.offset + r.from, d.offset + r.to}, y = {ym, ym};
    append(d.block, 2, -1, 1.0e38f, 1, 1, 3, text, x, y, status);
}

// Element indices count from 0 here but from 1 in the named array, hence element + 1 as both the
// first and the last entry read.
std::string casciText(int32_t index, int32_t element, int32_t& status) {
    std::string text(32, ' ');
    MEMRC1(index, text, element + 1, element + 1, status);
    return FIXEDTEXT::fit(text, 32);
}

// The stepped line of sorted records at the height of their low, broken
// where the next record starts 2 map units or more after the run's end or
// has no value.
void stepLine(SectionDrawing& d, const PassResult& pass, int32_t pen, int32_t colour, int32_t& status) {
    std::vector<double> x, y;
    const double f = d.exaggeration;
    // A run of fewer than two points is dropped without an element. The clear happens in either
    // case, so the next run starts empty.
    const auto flush = [&] {
        if (x.size() >= 2)
            append(d.block, static_cast<int32_t>(x.size()), pen, -1.0e38f, colour, 1, 0, " ", x, y, status);
        x.clear();
        y.clear();
    };
    for (const CutRecord& r : pass.records) {
        // A missing low ends the run, so the line shows a gap instead of bridging the record.
        if (r.low < kMissing) {
            flush();
            if (status > 0) return;
            continue;
        }
        const double a = d.offset + r.from, b = d.offset + r.to;
        // The size test splits a long run before the two points of this record would exceed the
        // limit. A gap below 2 units does not break the line: the run's end is joined straight to
        // the next start.
        if (!x.empty() && (std::abs(a - x.back()) >= 2.0 || x.size() + 2 > kLinePoints)) {
            flush();
            if (status > 0) return;
        }
        // Each record adds its start and its end at the same height. Where the next record starts
        // at that same station, the join between them becomes the vertical step.
        x.insert(x.end(), {a, b});
        y.insert(y.end(), {f * r.low, f * r.low});
    }
    flush();
}

std::string fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The number is written into a 32 character field and stripped of blanks on both sides, so that
// the label parts can be joined without gaps.
std::string encoded(float v) {
    std::string t(32, ' ');
    ISOENCOD(v, t);
    return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(t));
}

}  // namespace

// A ring size below 1 is raised to 1, so store has a slot to write to. The sizes of height and
// value are taken from station, which must stay declared before them. The edge arrays get their
// full length here because drawLayers writes them by index, while the outline grows by appending.
SectionPoints::SectionPoints(int32_t ringSize)
    : station(static_cast<size_t>(std::max(ringSize, 1))),
      height(station.size()),
      value(station.size()),
      leftX(kEdgePoints),
      leftY(kEdgePoints),
      rightX(kEdgePoints),
      rightY(kEdgePoints) {}

namespace {

// The cells of the duplicate search: 0.05 wide, so that a point within
// 0.05 of another lies in one of the nine cells around it.
using Cell = std::pair<int64_t, int64_t>;
Cell cellOf(double s, double h) {
    return {static_cast<int64_t>(std::floor(s / kSame)), static_cast<int64_t>(std::floor(h / kSame))};
}

}  // namespace

// If the two distances add up to less than 0.05, each of them is below 0.05 too, so the
// neighbouring cells are enough to search. Against a stored (10.00, 5.00), the point (10.03, 5.01)
// has the sum 0.04 and is a duplicate; (10.03, 5.03) has 0.06 and is new.
bool SectionPoints::isNew(double s, double h) const {
    const auto& table = cells_;
    const Cell c = cellOf(s, h);
    for (int64_t i = -1; i <= 1; ++i)
        for (int64_t j = -1; j <= 1; ++j) {
            const auto found = table.find({c.first + i, c.second + j});
            if (found == table.end()) continue;
            for (const int32_t k : found->second) {
                const auto p = static_cast<size_t>(k);
                if (std::abs(station[p] - s) + std::abs(height[p] - h) < kSame) return false;
            }
        }
    return true;
}

// Stores without a duplicate test; a caller that wants one asks isNew first. In a ring of 3 the
// fourth point finds next = 4, wraps to 1 and sets overflow; it replaces slot 0, count becomes 1
// and stored stays 3.
void SectionPoints::store(double s, double h, double v) {
    auto& table = cells_;
    int32_t next = count + 1;
    if (next > static_cast<int32_t>(station.size())) {
        next = 1;
        overflow = true;
    }
    const auto p = static_cast<size_t>(next - 1);
    // The old point must leave its cell before its coordinates are overwritten, because the cell
    // is found from those coordinates. Otherwise the search would keep a slot number that now
    // belongs to another place.
    if (stored >= next) {
        // The ring overwrites its oldest point: it leaves the search.
        auto& old = table[cellOf(station[p], height[p])];
        std::erase(old, static_cast<int32_t>(p));
    } else {
        stored = next;
    }
    station[p] = s;
    height[p] = h;
    value[p] = v;
    table[cellOf(s, h)].push_back(static_cast<int32_t>(p));
    count = next;
}

// Sorts a list of indices first and then moves station, height and value by it, so the three
// values of a point stay together.
void SectionPoints::sortByStation() {
    const auto n = static_cast<size_t>(std::clamp(std::min(count, stored), 0, static_cast<int32_t>(station.size())));
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return station[a] < station[b]; });
    std::vector<double> s(n), h(n), v(n);
    for (size_t k = 0; k < n; ++k) {
        s[k] = station[order[k]];
        h[k] = height[order[k]];
        v[k] = value[order[k]];
    }
    std::copy(s.begin(), s.end(), station.begin());
    std::copy(h.begin(), h.end(), height.begin());
    std::copy(v.begin(), v.end(), value.begin());
    // The cells hold slot numbers, which the sort has changed, so the search table is built anew.
    cells_.clear();
    for (size_t k = 0; k < static_cast<size_t>(stored); ++k) cells_[cellOf(station[k], height[k])].push_back(static_cast<int32_t>(k));
}

bool SectionPoints::outline(double s, double h) {
    if (static_cast<int32_t>(outlineX.size()) >= kOutlinePoints) {
        overflow = true;
        return false;
    }
    outlineX.push_back(s);
    outlineY.push_back(h);
    return true;
}

std::string kfLabel(int32_t choice, float kf, int32_t layer, float bottom, float thickness) {
    // Written as !(kf > 0) so that a NaN gives the blank label as well as zero and negative
    // values; the logarithm below needs a positive kf.
    if (choice < 1 || choice > 4 || !(kf > 0.0f)) return std::string(32, ' ');
    // First guess of the exponent, at most one off. For kf = 3e-4 the logarithm is -3.52, minus
    // 0.5 is -4.02, so e0 = 4 and v = 3. For kf = 5e-4 it is -3.30, then -3.80, so e0 = 3 and v =
    // 0.5.
    const int32_t e0 = -static_cast<int32_t>(std::trunc(std::log10(static_cast<double>(kf)) - 0.5));
    // The single-precision kf of a power of ten lies a little off it (1e-4
    // is 9.99999975e-5): v is taken to six digits, so that such a kf gives
    // the mantissa 1 and its own exponent, not 10 and the next.
    const double v = std::round(static_cast<double>(kf) * std::pow(10.0, e0) * 1.0e6) / 1.0e6;
    // Brings the mantissa into 1 to below 10 with one shift: v = 0.5 with e0 = 3 becomes 5 with
    // exponent 4. For kf = 20, v = 20 with e0 = 0 becomes 2 with exponent -1.
    double m = v;
    int32_t e = e0;
    if (v >= 10.0) {
        m = 0.1 * v;
        e = e0 - 1;
    } else if (v < 1.0) {
        m = 10.0 * v;
        e = e0 + 1;
    }
    const std::string mt = encoded(static_cast<float>(m)), et = encoded(static_cast<float>(e));
    // The layer number whole, right-aligned in two places at least.
    const std::string ll = layer < 10 ? " " + std::to_string(layer) : std::to_string(layer);
    const std::string kfText = mt + "-" + et;
    const std::string rest = " " + encoded(bottom) + " " + encoded(thickness);
    std::string text;
    switch (choice) {
        case 1:
            text = kfText;
            break;
        case 2:
            text = "\"" + ll + ":" + kfText + "\"";
            break;
        case 3:
            text = kfText + rest;
            break;
        default:
            text = "\"" + ll + ":" + kfText + rest + "\"";
            break;
    }
    return FIXEDTEXT::fit(text, 32);
}

std::array<std::string, 3> sectionComments(float exaggeration, double x1, double y1, double xn, double yn,
                                           int32_t language) {
    const std::string from = fixed(x1, 2) + ", " + fixed(y1, 2), to = fixed(xn, 2) + ", " + fixed(yn, 2);
    return {FIXEDTEXT::fit("*file: cut.lin", 72), FIXEDTEXT::fit("*cut: " + fixed(exaggeration, 1), 72),
            FIXEDTEXT::fit(language == 1 ? "*Cross section from " + from + " to " + to
                                         : "*Schnitt von " + from + " nach " + to,
                           72)};
}

void drawFrame(SectionDrawing& d, const std::array<std::string, 3>& comments, int32_t& status) {
    const double f = d.exaggeration;
    const std::array<double, 5> x = {d.offset, d.rightEnd, d.rightEnd, d.offset, d.offset};
    const std::array<double, 5> y = {f * d.bottom, f * d.bottom, f * d.top, f * d.top, f * d.bottom};
    // Restarts the block, so whatever was appended before is overwritten by the elements that
    // follow.
    d.block.position = 0;
    for (const char* text : {"i", " "}) {
        // The comment lines sit in the global LINEFILES, so they are set again before each of the
        // two frames; neither append depends on what the one before left there.
        TLV::LINEFILES.comments = 3;
        for (size_t k = 0; k < 3; ++k) TLV::LINEFILES.comment[k] = comments[k];
        append(d.block, 5, 1, -1.0e38f, 0, 0, 0, text, x, y, status);
        if (status > 0) return;
    }
}

void drawAquitards(SectionDrawing& d, const PassResult& pass, int32_t& status) {
    if (pass.records.empty()) return;
    group(d.block, "Stauer", status);
    for (const CutRecord& r : pass.records) {
        if (status > 0) return;
        // Both edges are needed for a rectangle; a record lacking either one is skipped and the
        // rest are still drawn.
        if (r.low < kMissing || r.high < kMissing) continue;
        std::array<double, 5> x{}, y{};
        rectangle(d, r, r.low, r.high, x, y);
        append(d.block, 5, 20, -1.0e38f, 1, 0, 1, " ", x, y, status);
    }
}

// records[i] and elements[i] belong together: the record gives the extent on the section and the
// layer number as its value, the element gives the row of input data. For each record the fill
// comes first, then its points, then its label, so that the label follows its fill in the block.
void drawLayers(SectionDrawing& d, const PassResult& pass, const WalkInput& in, SectionPoints& points,
                int32_t& status) {
    if (pass.records.empty()) return;
    const int32_t cpara = MEMNR("cpara"), casci = MEMNR("casci");
    group(d.block, "MGWL", status);
    if (status > 0) return;
    const double f = d.exaggeration;
    for (size_t i = 0; i < pass.records.size(); ++i) {
        const CutRecord& r = pass.records[i];
        const auto e = static_cast<size_t>(pass.elements[i]);
        const ElementCell cell = elementCell(in.rows, e);
        // With usable classes the rounded class number from column 12 picks the code, clamped to
        // 1..100 so that the index stays inside the array. Otherwise the code comes from the
        // grid's layer table.
        const Encoding code =
            d.classesUsable
                ? d.classes[static_cast<size_t>(std::clamp(nearest(column(in.rows, e, 12)), 1, 100) - 1)]
                : layerEncoding(cell.magnifier, nearest(static_cast<float>(r.value)));
        std::string text(32, ' ');
        if (d.labelChoice >= 1 && d.labelChoice <= 4)
            text = kfLabel(d.labelChoice, column(in.rows, e, 11), nearest(static_cast<float>(r.value)),
                           column(in.rows, e, 7), column(in.rows, e, 10));
        else if (d.labelChoice == 5 || d.labelChoice == 6) {
            text = casciText(casci, static_cast<int32_t>(e), status);
            if (status > 0) return;
        }
        float value = -1.0e38f;
        std::string fillText = " ";
        // Choice 6 puts the text into the fill element itself instead of a separate label. When
        // the text has a colon and "cpara" exists, the value field carries the element number,
        // counted from 1, as raw integer bits; it must be read back by bit_cast and not as a
        // float.
        if (d.labelChoice == 6) {
            fillText = text;
            if (text.find(':') != std::string::npos && cpara != 0)
                value = std::bit_cast<float>(static_cast<int32_t>(e + 1));
        }
        std::array<double, 5> x{}, y{};
        rectangle(d, r, r.low, r.high, x, y);
        append(d.block, 5, -code.ishad, value, code.icol, code.ityp, code.iart, fillText, x, y, status);
        if (status > 0) return;

        // The points of the record.
        const float h = in.heads[e];
        const float thickness = column(in.rows, e, 10), bottom7 = column(in.rows, e, 7);
        // Without shading, a layer gives points only if its head lies above the middle of the
        // layer: with bottom 10 and thickness 4, the head must exceed 12.
        if (d.shading || bottom7 + thickness / 2.0f < h) {
            const double xl = d.offset + r.from, xr = d.offset + r.to, ym = f * (r.low + r.high) / 2.0;
            const double xc = (xl + xr) / 2.0;
            const double v = d.densitySection ? in.density[e] : h;
            // A point at an end of the section, kept as an edge point too.
            const auto edge = [&](double s, double end, std::vector<double>& ex, std::vector<double>& ey,
                                  int32_t& count) {
                // Only a station within 0.05 of the section's end counts as an edge point, and a
                // duplicate is neither stored nor counted.
                if (std::abs(s - end) >= kSame || !points.isNew(s, ym)) return;
                points.store(s, ym, v);
                if (count < SectionPoints::kEdgePoints) {
                    ex[static_cast<size_t>(count)] = s;
                    ey[static_cast<size_t>(count)] = ym;
                }
                // Counts on past the array length, so readers of the edge lists must limit the
                // count to kEdgePoints, as drawBottom does.
                ++count;
            };
            edge(xl, d.firstStation, points.leftX, points.leftY, points.leftCount);
            edge(xr, d.lastStation, points.rightX, points.rightY, points.rightCount);
            if (points.isNew(xc, ym)) {
                points.store(xc, ym, v);
                if (!d.densitySection) {
                    // Looks backwards from this record for the element directly below in the same
                    // grid, row and column. Only records up to this one in pass order are
                    // searched, and the first match ends the search.
                    for (size_t k = i + 1; k-- > 0;) {
                        const auto b = static_cast<size_t>(pass.elements[k]);
                        const ElementCell below = elementCell(in.rows, b);
                        if (below.magnifier != cell.magnifier || below.column != cell.column ||
                            below.row != cell.row || below.layer != cell.layer + 1 ||
                            below.divided != cell.divided)
                            continue;
                        const double kfe = column(in.rows, e, 11), kfb = column(in.rows, b, 11);
                        const double hb = in.heads[b];
                        // The head at the interface is the mean weighted by kf, and the test
                        // avoids dividing by zero. With heads 10 and 8 and kf 1 and 3 it is 34 / 4
                        // = 8.5 against a plain mean of 9, so a point is added halfway between the
                        // two record centres. A difference of 0.001 or less adds none.
                        if (kfe + kfb > 0.0) {
                            const double hi = (h * kfe + kfb * hb) / (kfb + kfe);
                            if (std::abs(hi - (h + hb) / 2.0) > 0.001) {
                                const CutRecord& rb = pass.records[k];
                                points.store(xc, (ym + f * (rb.low + rb.high) / 2.0) / 2.0, hi);
                            }
                        }
                        break;
                    }
                }
            }
        }
        // Leaves choices 1 to 5: choice 6 has its text in the fill and choice 7 is drawn by
        // drawDatabase. The test for a zero character keeps out a text that is not blank but has
        // no content.
        if (d.labelChoice != 6 && d.labelChoice != 0 && d.labelChoice != 7 && !FIXEDTEXT::isBlank(text) &&
            text[0] != '\0') {
            label(d, r, text, status);
            if (status > 0) return;
        }
    }
}

void drawDatabase(SectionDrawing& d, const PassResult& pass, int32_t& status) {
    if (d.labelChoice != 7 || pass.records.empty()) return;
    const int32_t casci = MEMNR("casci");
    group(d.block, "datenbasis", status);
    for (size_t i = 0; i < pass.records.size() && status == 0; ++i) {
        const std::string text = casciText(casci, pass.elements[i], status);
        if (status > 0) return;
        if (!FIXEDTEXT::isBlank(text)) label(d, pass.records[i], text, status);
    }
}

// Needs the left edge points of drawLayers, so it runs after it. The outline is rebuilt on each
// call, even when the pass has no records.
void drawBottom(SectionDrawing& d, const PassResult& pass, SectionPoints& points, int32_t& status) {
    points.outlineX.clear();
    points.outlineY.clear();
    if (!pass.records.empty()) {
        group(d.block, "Bottom", status);
        if (status > 0) return;
        stepLine(d, pass, 4, 1, status);
        if (status > 0) return;
    }
    const double f = d.exaggeration;
    const auto point = [&](double s, const CutRecord& r, bool first) {
        if (r.low < kMissing) return;
        const double h = f * r.low;
        // The ring already holds the layer points, so a bottom point too close to one of them is
        // left out of the lists and the outline as well.
        if (!points.isNew(s, h)) return;
        const double v = d.densitySection ? r.value : r.high;
        points.store(s, h, v);
        TYPEDLISTMODULE::APPEND_REAL8(points.listStation, s);
        TYPEDLISTMODULE::APPEND_REAL8(points.listHeight, h);
        TYPEDLISTMODULE::APPEND_REAL(points.listValue, static_cast<float>(v));
        // Once the outline is full, further bottom points skip the call, since outline would set
        // the overflow flag; they still go into the ring and the lists.
        if (first || static_cast<int32_t>(points.outlineX.size()) < SectionPoints::kOutlinePoints)
            points.outline(s, h);
    };
    if (!pass.records.empty()) {
        point(d.offset + pass.records.front().from, pass.records.front(), true);
        for (const CutRecord& r : pass.records) point(d.offset + (r.from + r.to) / 2.0, r, false);
        point(d.offset + pass.records.back().to, pass.records.back(), false);
    }
    // The bottom was collected from left to right. Reversed, it runs from right to left and ends
    // at the left side, where the left edge points continue it.
    std::reverse(points.outlineX.begin(), points.outlineX.end());
    std::reverse(points.outlineY.begin(), points.outlineY.end());
    const int32_t kept = std::min(points.leftCount, SectionPoints::kEdgePoints);
    for (int32_t k = 0; k < kept; ++k)
        if (!points.outline(points.leftX[static_cast<size_t>(k)], points.leftY[static_cast<size_t>(k)]))
            break;
}

// Draws with the same stepped line as the bottom, at the low of each record, but adds nothing to
// the section points.
void drawTerrain(SectionDrawing& d, const PassResult& pass, int32_t& status) {
    if (pass.records.empty()) return;
    group(d.block, "Terrain", status);
    if (status > 0) return;
    stepLine(d, pass, 4, 8, status);
}

}  // namespace SECTIONS
