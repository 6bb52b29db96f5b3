/*
 * Works out how area and volume of a pit grow with the water level and delivers the result as
 * diagrams and tables. FLACAL runs the chain: levelAreas spreads levels over the range of the
 * values and sums the area below each, then FLAFIT integrates these to volumes, shows both curves
 * and writes the level table, the text table and the CSV file. Levels, areas and volumes are
 * parallel arrays in ascending order, and many steps take the last entry as the largest. The
 * diagrams go through the globals LINEFILES, BLOCK and PLOT, so they can only be built one after
 * the other.
 */
#include "flafit.h"

#include <cerrno>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "foundation/formats/hydrograph_table.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/display/isopshow.h"
#include "measured_tools.h"
#include "orvantie.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_hydrograph.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {

namespace {

// Guarantees a positive status on failure, even if the service that failed left 0 or less, and
// returns false for use in a return statement.
bool failed(int32_t& status) {
    if (status <= 0) status = 1;
    CATERR("flafit");
    return false;
}

// The result is cut at 63 characters, far more than the widths used here need for ordinary values.
std::string format(const char* pattern, double value) {
    char b[64];
    std::snprintf(b, sizeof b, pattern, value);
    return b;
}

// The path shown in the "*file:" line: the part after the last separator
// when the whole is longer than 64 characters.
std::string fileLine(const std::string& path) {
    // 64 characters of path and the 7 of "*file: " make 71, which fits the 72 that setComments
    // allows a line.
    const std::string p = FIXEDTEXT::trimRight(path);
    if (p.size() <= 64) return "*file: " + p;
    const size_t slash = p.find_last_of(INSTALL.pathSeparator);
    return "*file: " + (slash == std::string::npos ? p : p.substr(slash + 1));
}

// Replaces the comment lines as a set: at most five, each padded or cut to 72 characters. It has
// to run before the element that the lines belong to is put into the block.
void setComments(const std::vector<std::string>& lines) {
    LINEFILES.comments = static_cast<int32_t>(std::min<size_t>(lines.size(), 5));
    for (size_t k = 0; k < lines.size() && k < 5; ++k) LINEFILES.comment[k] = FIXEDTEXT::fit(lines[k], 72);
}

// One diagram: the curve (xv, h) with its axes widened to whole ticks,
// built in the graphic block and shown; the user may save it as file.
struct Diagram {
    // file is the path offered for saving. xdim holds a complete comment line with its "*xdim: "
    // in front, while title is the bare text and gets its prefix in showDiagram.
    std::string file, title, xdim, layer;
};

// Needs n of at least 1 and both curves ascending, because the axes are taken from the first and
// last entries without a search. The horizontal axis starts at 0, the vertical one at the lowest
// level.
bool showDiagram(const Diagram& d, std::span<const double> xv, std::span<const double> h, int32_t n,
                 std::span<double> labelX, std::span<double> labelY, int32_t labelCapacity, int32_t& status) {
    std::span<double> xs, ys;
    int32_t capacity = 0;
    if (!graphicBlock(xs, ys, capacity, status)) return failed(status);
    float x0 = 0.0f, x1 = static_cast<float>(xv[static_cast<size_t>(n - 1)]), step = 0.0f;
    // A floor of triangles without area (all of them on a line) still gets
    // an axis of some length.
    if (!(x1 > 0.0f)) x1 = 1.0f;
    // GEOSCA changes both ends of the axis it is given, so the frame below must be formed after
    // the two calls. step is not used further.
    GEOSCA(x0, x1, step);
    float y0 = static_cast<float>(h[0]), y1 = static_cast<float>(h[static_cast<size_t>(n - 1)]);
    GEOSCA(y0, y1, step);
    const double fx[5] = {x0, x1, x1, x0, x0}, fy[5] = {y0, y0, y1, y1, y0};
    const std::string esc = std::string(1, '\x1b') + "y";
    const std::string file = fileLine(d.file), ydim = "*ydim: h in m NHN";
    int32_t position = 0;
    auto put = [&](const BlockElement& e, std::span<const double> x, std::span<const double> y) {
        ISOBLKWT(xs, ys, position, e, x, y, capacity, status);
        return status <= 0;
    };
    // The frame goes in twice, with comment lines set anew before each pass; the title belongs to
    // the first set alone.
    setComments({file, "*title: " + d.title, d.xdim, ydim});
    if (!put({0, 0, 0.0f, 0, 0, -1, esc}, {}, {})) return failed(status);
    if (!put({5, 1, -1.0e38f, 0, 0, 0, "i"}, fx, fy)) return failed(status);
    setComments({file, d.xdim, ydim});
    if (!put({0, 0, 0.0f, 0, 0, -1, esc}, {}, {})) return failed(status);
    if (!put({5, 1, -1.0e38f, 0, 0, 0, "i"}, fx, fy)) return failed(status);
    if (!put({0, 0, 0.0f, 0, 0, -1, d.layer}, {}, {})) return failed(status);
    // The arrays may be longer than the curve, so just their first n entries are handed over.
    if (!put({n, 4, -1.0e38f, 1, 1, 0, " "}, xv.first(static_cast<size_t>(n)), h.first(static_cast<size_t>(n))))
        return failed(status);
    BLOCK.blockLength = position;
    // A diagram: saved as one, neither as a map nor a section nor the first
    // kind of time graph.
    PLOT.plotKind[0] = 0;
    PLOT.plotKind[1] = 0;
    PLOT.plotKind[2] = 0;
    PLOT.plotKind[4] = 1;
    DISPLAY::ISOPSHOW_CONT(FIXEDTEXT::fit(d.file, 256), " ", labelX, labelY, labelCapacity, false, status);
    if (status > 0) return failed(status);
    // A negative status from the viewer is not a failure and is cleared here.
    status = 0;
    return true;
}

}  // namespace

// Spreads nlev evenly spaced levels from just below vmin to just above vmax, both cut to multiples
// of 0.02. For 10.03 and 20.00 the bottom is 10.02, the top 20.04 and the range 10.02; that gives
// 101 levels with a step of 0.1002.
void pitLevels(float vmin, float vmax, std::span<double> levels, int32_t& nlev) {
    const float e = std::trunc(50.0f * vmin) / 50.0f;
    const float r = std::trunc(50.0f * (vmax + 0.05f)) / 50.0f - e;
    // Up to a range of 100 the spacing is about 0.1. Above that it grows with the range so that
    // the count stays near 1000: a range of 200 gives 1000 levels, not 2001.
    const float g = r < 100.0f ? 0.1f : r / 999.0f;
    nlev = static_cast<int32_t>(std::trunc(r / std::max(0.1f, g) + 1.5f));
    // At least 2, so that the division by nlev - 1 has an interval to work with. The next line
    // then limits the count to the room in the caller's array.
    nlev = std::clamp(nlev, 2, kMostPitLevels);
    nlev = std::min<int32_t>(nlev, static_cast<int32_t>(levels.size()));
    // Worked out from the final count rather than the wished spacing, so the last level meets the
    // top of the range even after the limits have changed nlev.
    const float step = r / static_cast<float>(nlev - 1);
    if (levels.empty()) return;
    levels[0] = e;
    for (int32_t k = 1; k < nlev; ++k) levels[static_cast<size_t>(k)] = levels[static_cast<size_t>(k - 1)] + step;
}

// Gives for each level the plan area of the surface lying below it. A first pass finds the range
// of the values and sets the levels, a second adds up the triangles. areas must have room for as
// many entries as levels. Without a single usable value it returns false with nlev 0.
bool levelAreas(std::span<const int32_t> triangles, std::span<const double> x, std::span<const double> y,
                std::span<const float> values, int32_t ntri, std::span<double> levels, std::span<double> areas,
                int32_t& nlev, bool progress) {
    nlev = 0;
    const auto np = static_cast<int32_t>(std::min({x.size(), y.size(), values.size()}));
    // The count asked for is held between 0 and the number of complete index triples, so corner()
    // stays within the list.
    const int32_t count = std::clamp<int32_t>(ntri, 0, static_cast<int32_t>(triangles.size() / 3));
    auto corner = [&](int32_t t, int32_t c) { return triangles[static_cast<size_t>(3 * t + c)]; };
    // Corner indices start at 1; anything outside 1..np is no point, and its triangle adds no
    // area.
    auto known = [&](int32_t p) { return p >= 1 && p <= np; };
    float vmin = 1.0e38f, vmax = -1.0e38f;
    bool valued = false;
    for (int32_t t = 0; t < count; ++t)
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t p = corner(t, c);
            if (!known(p)) continue;
            const float v = values[static_cast<size_t>(p - 1)];
            // Written as a negated comparison so that NaN is passed over along with the marks for
            // no value of 5.0e37 and more in size.
            if (!(std::fabs(v) < 5.0e37f)) continue;
            valued = true;
            vmin = std::min(vmin, v);
            vmax = std::max(vmax, v);
        }
    if (!valued) return false;
    pitLevels(vmin, vmax, levels, nlev);
    std::fill(areas.begin(), areas.begin() + nlev, 0.0);
    // The areas of the triangles wholly below a level, by the lowest such
    // level.
    std::vector<double> whole(static_cast<size_t>(nlev), 0.0);
    const bool en = english();
    const char* caption = en ? "Area calculation" : "Fl\xE4" "chenberechnung";
    if (progress) GEOWORK(caption, 0.0f);
    for (int32_t t = 0; t < count; ++t) {
        if (progress) GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(t) / static_cast<float>(count));
        std::array<int32_t, 3> p{corner(t, 0), corner(t, 1), corner(t, 2)};
        // A triangle counts with three known corners and three values or not at all; part of one
        // cannot be cut at a level.
        if (!known(p[0]) || !known(p[1]) || !known(p[2])) continue;
        std::array<float, 3> z{};
        bool all = true;
        for (int32_t c = 0; c < 3; ++c) {
            z[static_cast<size_t>(c)] = values[static_cast<size_t>(p[static_cast<size_t>(c)] - 1)];
            all = all && std::fabs(z[static_cast<size_t>(c)]) <= 5.0e37f;
        }
        if (!all) continue;
        // Levels at or below the lowest corner leave the triangle above
        // them: the loop starts at the first level above it.
        const float low = std::min({z[0], z[1], z[2]});
        // Needs ascending levels. The comparison is made in float, as for L in the loop, so the
        // level found here really lies above the lowest corner. The search begins at the second
        // level, which leaves the area of the first at 0.
        const auto from = std::upper_bound(levels.begin() + 1, levels.begin() + nlev, low,
                                           [](float v, double level) { return v < static_cast<float>(level); });
        for (auto m = static_cast<int32_t>(from - levels.begin()); m < nlev; ++m) {
            const auto L = static_cast<float>(levels[static_cast<size_t>(m)]);
            std::array<int32_t, 3> below{}, above{};
            int32_t k = 0, j = 0;
            for (int32_t c = 0; c < 3; ++c) {
                // A corner exactly at the level counts as above it.
                if (z[static_cast<size_t>(c)] < L)
                    below[static_cast<size_t>(k++)] = c;
                else
                    above[static_cast<size_t>(j++)] = c;
            }
            if (k == 0) continue;
            // The corner alone on its side of the level first, then the
            // other two in corner order.
            std::array<int32_t, 3> order{};
            // With one corner below, that corner stands alone; with two below, the one above does.
            // Measuring from the lone corner lets one formula serve both cases.
            if (k == 1) order = {below[0], above[0], above[1]};
            if (k == 2) order = {above[0], below[0], below[1]};
            if (k == 3) order = {0, 1, 2};
            auto X = [&](int32_t i) { return x[static_cast<size_t>(p[static_cast<size_t>(order[static_cast<size_t>(i)])] - 1)]; };
            auto Y = [&](int32_t i) { return y[static_cast<size_t>(p[static_cast<size_t>(order[static_cast<size_t>(i)])] - 1)]; };
            auto Z = [&](int32_t i) { return z[static_cast<size_t>(order[static_cast<size_t>(i)])]; };
            // The two edges that leave the first corner in the order; the cross product is twice
            // the triangle's area, whichever way round its corners run.
            const double ax = X(1) - X(0), ay = Y(1) - Y(0), bx = X(2) - X(0), by = Y(2) - Y(0);
            const double full = std::fabs(ax * by - ay * bx);
            if (k == 3) {
                // Below this level and every higher one: added to them all
                // once the triangles are done.
                whole[static_cast<size_t>(m)] += 0.5 * full;
                // Levels ascend, so every later one has this triangle below it too; ending here
                // saves adding its area to each of them.
                break;
            }
            // The level lies strictly between the lone corner and each of
            // the others, so neither difference below is zero.
            const float a = (L - Z(0)) / (Z(1) - Z(0)), b = (L - Z(0)) / (Z(2) - Z(0));
            const double small = std::fabs(a * ax * (b * by) - a * ay * (b * bx));
            areas[static_cast<size_t>(m)] += k == 1 ? 0.5 * small : 0.5 * (full - small);
        }
    }
    // Running sum that carries the wholly covered triangles upwards. If 3 was noted at level 1 and
    // 5 at level 3, the levels 1 to 3 receive 3, 3 and 8 on top of their cut pieces.
    double below = 0.0;
    for (int32_t m = 1; m < nlev; ++m) {
        below += whole[static_cast<size_t>(m)];
        areas[static_cast<size_t>(m)] += below;
    }
    if (progress) GEOWORK(caption, 100.0f);
    return true;
}

// Trapezoidal rule from the lowest level up, where the volume is 0. Levels 10, 11, 12 with areas
// 0, 100, 300 give 0, 50 and 250. Both inputs must hold n entries; n of 0 or less gives an empty
// result.
std::vector<double> pitVolumes(std::span<const double> levels, std::span<const double> areas, int32_t n) {
    std::vector<double> v(static_cast<size_t>(std::max(n, 0)), 0.0);
    for (size_t i = 1; i < v.size(); ++i)
        v[i] = v[i - 1] + (levels[i] - levels[i - 1]) * (areas[i - 1] + areas[i]) / 2.0;
    return v;
}

// Splits an area into a number text of 11 characters and a power of ten of 3, the widths of the
// table's columns FLAECHE and FEXP. Areas from 0.001 to below ten million are written plainly with
// a blank exponent.
void pitArea(double a, std::string& mantissa, std::string& exponent) {
    if (a >= 0.001 && a < 10000000.0) {
        mantissa = format("%11.3f", a);
        exponent = "   ";
        return;
    }
    // Seven places before the point: the mantissa m = a / 10^(e) with
    // 10^6 <= |m| < 10^7.
    int32_t e = 0;
    double m = 0.0;
    if (a != 0.0) {
        // Chosen so that seven digits stand before the point: 25000000 has e = 1 and m =
        // 2500000.000, and 0.0005 has e = -10 and m = 5000000.000. An area of 0 skips this, as it
        // has no logarithm, and is written as 0.000 with exponent 0.
        e = static_cast<int32_t>(std::floor(std::log10(std::fabs(a)))) - 6;
        m = a / std::pow(10.0, e);
        // Rounding to three decimals can add an eighth digit: 99999999.9999 gives m =
        // 9999999.99999, which would print as 10000000.000, so e goes to 2 and m to 1000000.000.
        // The other branch catches a logarithm that came out slightly too high.
        if (std::fabs(std::round(m * 1000.0) / 1000.0) >= 10000000.0) {
            ++e;
            m = a / std::pow(10.0, e);
        } else if (std::fabs(m) < 1000000.0) {
            --e;
            m = a / std::pow(10.0, e);
        }
    }
    mantissa = format("%11.3f", m).substr(0, 11);
    const char sign = e < 0 ? '-' : '+';
    const int32_t u = std::abs(e);
    char b[8];
    // Always three characters: 1 becomes "  1", 12 becomes " 12", and -3 becomes "-03" with its
    // leading zero.
    if (sign == '+' && u / 10 == 0)
        std::snprintf(b, sizeof b, "  %d", u % 10);
    else if (sign == '+')
        std::snprintf(b, sizeof b, " %d%d", (u / 10) % 10, u % 10);
    else
        std::snprintf(b, sizeof b, "-%d%d", (u / 10) % 10, u % 10);
    exponent = b;
}

// Builds an empty dBASE table in memory: a header of 32 bytes, nine field descriptions of 32 each,
// the end mark 13 and the end-of-file mark 26, together 322 bytes. The record count stays zero
// here.
std::vector<unsigned char> pitLevelImage() {
    std::vector<unsigned char> t(322, 0);
    t[0] = 3;
    t[1] = 120;
    t[2] = 12;
    t[3] = 1;
    // The header length, low byte first: 32 + 9 * 32 + 1 = 321. The 68 two lines on is the record
    // length, one byte for the deletion mark and 67 for the fields; both must be changed along
    // with the field list.
    t[8] = 321 & 0xFF;
    t[9] = 321 >> 8;
    t[10] = 68;
    t[11] = 0;
    t[29] = 0x61;
    struct Field {
        const char* name;
        char type;
        int length, decimals;
    };
    const Field fields[9] = {{"NAME", 'C', 3, 0},    {"DUMMY", 'C', 9, 0}, {"HRES", 'N', 7, 2},
                             {"FLAECHE", 'N', 11, 3}, {"FEXP", 'N', 3, 0},  {"ZEHR", 'N', 4, 1},
                             {"RLA", 'N', 4, 1},      {"FEVAP", 'N', 6, 3}, {"COM", 'C', 20, 0}};
    for (size_t f = 0; f < 9; ++f) {
        // Within a description the name starts at 0, the type stands at 11, the length at 16 and
        // the decimals at 17. The zeros from the vector's start value end the name.
        unsigned char* d = t.data() + 32 + 32 * f;
        std::memcpy(d, fields[f].name, std::strlen(fields[f].name));
        d[11] = static_cast<unsigned char>(fields[f].type);
        d[16] = static_cast<unsigned char>(fields[f].length);
        d[17] = static_cast<unsigned char>(fields[f].decimals);
    }
    t[320] = 13;
    t[321] = 26;
    return t;
}

// The first record differs from the rest: it has no level, a zehr of 4.5 and the area of the
// highest level. The records after it run from the second level upwards, each with its own area
// and a zehr of -2.5.
std::vector<TLV::RecordValues> pitLevelRecords(std::string_view dataSet, std::span<const double> levels,
                                               std::span<const double> areas, int32_t n) {
    const std::string name = FIXEDTEXT::fit(dataSet, 3);
    auto record = [&](int32_t i, bool first) {
        TLV::RecordValues r;
        r.set("name", name);
        if (first) {
            r.set("zehr", 4.5);
        } else {
            r.set("hres", levels[static_cast<size_t>(i)]).set("zehr", -2.5);
        }
        std::string m, e;
        pitArea(areas[static_cast<size_t>(first ? n - 1 : i)], m, e);
        r.set("flaeche", m).set("fexp", e);
        return r;
    };
    // A level whose text of two decimals repeats the one before gives no
    // record of its own.
    auto levelText = [&](int32_t i) { return format("%7.2f", levels[static_cast<size_t>(i)]); };
    std::vector<TLV::RecordValues> out;
    if (n < 1) return out;
    // A record is held back until a level with a different text follows. Levels 10.002 and 10.004
    // both read 10.00, and the first of them is the one that stays. The seven blanks match no
    // number, so the opening record is never dropped by this test.
    TLV::RecordValues pending = record(0, true);
    std::string pendingLevel = std::string(7, ' ');
    for (int32_t i = 1; i < n; ++i) {
        if (levelText(i) == pendingLevel) continue;
        out.push_back(pending);
        pending = record(i, false);
        pendingLevel = levelText(i);
    }
    // The loop writes a record only when the next one replaces it, so the last is still waiting
    // here.
    out.push_back(pending);
    return out;
}

std::vector<std::string> volumeTableLines(std::string_view dataSet, std::span<const double> levels,
                                          std::span<const double> areas, std::span<const double> volumes,
                                          int32_t n) {
    const bool en = english();
    const std::string name = FIXEDTEXT::trimRight(dataSet);
    // The last volume is the largest and decides the unit for the whole column. FLAFIT uses the
    // same limit and factors for the volume diagram; change them together, or table and diagram
    // will differ in unit.
    const bool millions = n > 0 && volumes[static_cast<size_t>(n - 1)] > 10000000.0;
    const double f = millions ? static_cast<double>(0.000001f) : static_cast<double>(0.001f);
    std::vector<std::string> lines;
    lines.push_back(std::string(9, ' ') + FIXEDTEXT::fit((en ? "Remaining Pit " : "Restloch ") + name, 80));
    lines.push_back(" ");
    lines.push_back(en ? "      z     Area      Volume(z)"
                       : (INSTALL.umlautConsole ? "      z     Fl\xE4" "che    Volumen(z)"
                                                : "      z     Flaeche   Volumen(z)"));
    lines.push_back(millions ? "      m      km2       10^6  m3" : "      m      km2       10^3  m3");
    lines.push_back(" ");
    for (int32_t i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        // Columns of 9, 11 and 13 characters that stand under the heading lines above. An area of
        // 2500000 m2 is printed as 2.500000 km2.
        lines.push_back(format("%9.2f", levels[k]) + format("%11.6f", areas[k] * 1.0e-6) +
                        format("%13.5E", volumes[k] * f));
    }
    return lines;
}

std::vector<std::string> csvTableLines(std::span<const double> levels, std::span<const double> areas,
                                       std::span<const double> volumes, int32_t n) {
    std::vector<std::string> lines;
    lines.push_back(english() ? "z (m);Area (m2);Volume (m3)" : "z (m);Fl\xE4" "che (m2);Volumen (m3)");
    for (int32_t i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        // Plain m2 and m3, without the scaling of the volume table. Semicolons part the columns,
        // which leaves the comma free as a decimal sign. The line is then cut to the length that
        // POITOCOM returns.
        std::string line = format("%.2f", levels[k]) + ";" + format("%.3f", areas[k]) + ";" + format("%.6f", volumes[k]);
        int32_t length = 0;
        POITOCOM(line, 1, length);
        lines.push_back(line.substr(0, static_cast<size_t>(length)));
    }
    return lines;
}

// tablePath has two roles: on entry it names the pit level table to write, and after success it
// holds the path of the volume table. On a failure it keeps its old content, while diagrams
// already shown and files already written remain.
void FLAFIT(std::span<const double> levels, std::span<const double> areas, int32_t n, std::string_view dataSet,
            std::string& tablePath, std::span<double> labelX, std::span<double> labelY, int32_t labelCapacity,
            int32_t& status) {
    status = 0;
    const bool en = english();
    // The count is limited by both arrays. Fewer than two levels enclose no volume and give no
    // curve, so they end in a message and a failure.
    n = std::min<int32_t>({n, static_cast<int32_t>(levels.size()), static_cast<int32_t>(areas.size())});
    if (n < 2) {
        CATMESS("ORVANTIE", 260, CatValues{}, status);
        failed(status);
        return;
    }
    const std::string name = FIXEDTEXT::trimRight(dataSet);
    // 1. The volumes.
    std::vector<double> volumes = pitVolumes(levels, areas, n);
    // 3. The title: the renaming table's legend of the name, else the pit's.
    std::string legend, shortName, annotation;
    int32_t ierr = 0;
    GEOTRANS(name, legend, shortName, annotation, ierr);
    if (ierr > 0) {
        status = ierr;
        failed(status);
        return;
    }
    std::string title = FIXEDTEXT::trimRight(legend);
    // A legend that is blank or merely repeats the name says nothing new, so a title is made from
    // the name.
    if (title.empty() || title == name) title = (en ? "Remaining pit " : "Restloch ") + name;
    title = FIXEDTEXT::fit(title, 64);
    // 4. to 7. The area diagram.
    std::string output;
    if (!folderOf("geoout", output, status)) return (void)failed(status);
    const std::string result = output + "result" + INSTALL.pathSeparator;
    std::vector<double> curve(static_cast<size_t>(n));
    // From m2 to km2, the unit in the axis text. The same buffer is filled again with the scaled
    // volumes for the second diagram.
    for (int32_t i = 0; i < n; ++i) curve[static_cast<size_t>(i)] = areas[static_cast<size_t>(i)] * 1.0e-6;
    if (!showDiagram({result + name + "f.lin", title, en ? "*xdim: Area in km{2}" : "*xdim: Fl\xE4" "che in km{2}",
                      en ? "remaining pit area" : "Restlochfl\xE4" "che"},
                     curve, levels, n, labelX, labelY, labelCapacity, status))
        return;
    // 8. The pit level table, whole or not at all.
    const std::string table = FIXEDTEXT::trimRight(tablePath);
    // A failed write gives the table up: the older one stays.
    if (!writeNewTable(pitLevelImage(), table, pitLevelRecords(name, levels, areas, n), status))
        return (void)failed(status);
    DAFFIRM(TLV::shownName(table) + (en ? " saved" : " gespeichert"), 1);
    // 9. and 10. The volume unit and the volume diagram.
    const bool millions = volumes[static_cast<size_t>(n - 1)] > 10000000.0;
    const double f = millions ? static_cast<double>(0.000001f) : static_cast<double>(0.001f);
    const std::string unit = FIXEDTEXT::fit(millions ? "10{6} m{3}" : "10{3} m{3}", 16);
    for (int32_t i = 0; i < n; ++i) curve[static_cast<size_t>(i)] = volumes[static_cast<size_t>(i)] * f;
    if (!showDiagram({result + name + "v.lin", title, (en ? "*xdim: Volume in " : "*xdim: Volumen in ") + unit,
                      en ? "remaining pit volume" : "Restlochvolumen"},
                     curve, levels, n, labelX, labelY, labelCapacity, status))
        return;
    // 11. The decimal separator, kept for the tools after this one.
    HYDROTABLE::decimalComma() =
        ALTERL(en ? "Print-out ASCII-tables with" : "Ausgabe ASCII-Tabellen mit", en ? "Decimal comma" : "Dezimalkomma",
               en ? "Decimal point" : "Dezimalpunkt") == 1;
    // 12. to 14. The text tables, each written whole and renamed over an
    // older one.
    const std::string vol = result + name + ".vol", csv = result + name + ".csv";
    auto text = [](const std::vector<std::string>& lines) {
        std::string t;
        for (const std::string& l : lines) t += l + "\n";
        return t;
    };
    // errno is passed on directly after the failed write, because another library call in between
    // could change it.
    if (!SAFEFILE::writeFile(vol, text(volumeTableLines(name, levels, areas, volumes, n)))) {
        FILEFAILURE::show("ORVANTIE", 30, vol, errno, status);
        return (void)failed(status);
    }
    if (!SAFEFILE::writeFile(csv, text(csvTableLines(levels, areas, volumes, n)))) {
        FILEFAILURE::show("ORVANTIE", 30, csv, errno, status);
        return (void)failed(status);
    }
    // Reached only when both text files are written, so a caller that finds the new path can count
    // on the pair.
    tablePath = FIXEDTEXT::fit(vol, 256);
    DAFFIRM(TLV::shownName(vol) + (en ? " saved" : " gespeichert"), 1);
    status = 0;
}

// levels and areas are the caller's arrays and stay filled after the call, with nlev telling how
// many entries count. Their size also limits how finely the pit is divided.
void FLACAL(std::string_view dataSet, std::string& tablePath, std::span<const int32_t> triangles,
            std::span<const double> x, std::span<const double> y, std::span<const float> values, int32_t ntri,
            std::span<double> levels, std::span<double> areas, int32_t& nlev, std::span<double> labelX,
            std::span<double> labelY, int32_t labelCapacity, int32_t& status) {
    status = 0;
    if (!levelAreas(triangles, x, y, values, ntri, levels, areas, nlev)) {
        // No levels can be formed without a value.
        CATMESS("ORVANTIE", 260, CatValues{}, status);
        if (status <= 0) status = 1;
        CATERR("flacal");
        return;
    }
    FLAFIT(levels, areas, nlev, dataSet, tablePath, labelX, labelY, labelCapacity, status);
    // FLAFIT has already put its own name on the traceback; this adds the calling level after it.
    if (status > 0) {
        CATERR("flacal");
        return;
    }
    status = 0;
}

}  // namespace TLV
