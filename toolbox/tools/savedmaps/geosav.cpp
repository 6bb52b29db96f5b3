/*
 * Turns saved result arrays into interactive maps: GEOSAV reads the topology table, gets one value
 * per topology row through mapValuesOf, then draws and shows a map for each layer choice. The
 * drawing steps append to one shared graphic block in a fixed order, each continuing at the
 * position the step before it left. Answers to unit and colour questions are kept in gChoices,
 * which outlasts a single map and is emptied by resetSavedMapChoices. GEOWERTE also leaves the
 * labelled cells there and GEOASDAT saves exactly those, so drawing must precede saving. A
 * positive status means failure, whereas a cancelled unit or layer choice ends the work with
 * status not positive.
 */
#include "geosav.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "toolbox/tools/grid/comparison.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/launcher/dialog.h"
#include "geopara.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/contour/isoline.h"
#include "toolbox/tools/contour/isoname.h"
#include "toolbox/graphics/isoother.h"
#include "toolbox/tools/parameters/isoparrd.h"
#include "toolbox/display/isopshow.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/utilit90.h"
#include "toolbox/base/tlv_text.h"
#include "foundation/base/messagepath.h"

namespace SAVEDMAPS {

namespace {

// Remembered unit answers use 0 for not yet asked, -1 for cancelled and k >= 1 for entry k of the
// unit list. The background colour differs: negative means not yet asked and 0 means no shading.
SavedMapChoices gChoices;

bool english() {
    return INSTALL.language == 1;
}

// The table is stored row after row, so row 2, column 5 is element 2 * kTopologyColumns + 5.
// Nothing is range checked here; callers keep row below t.size() / kTopologyColumns.
float at(std::span<const float> t, size_t row, size_t column) {
    return t[row * kTopologyColumns + column];
}

// Grid, column, row and layer numbers are held as floats in the topology. Rounding instead of
// truncating keeps 2.9999998 at 3, where a plain cast would give 2.
int32_t nearest(float v) {
    return static_cast<int32_t>(std::lround(v));
}

// The values of a named array of the store (a saved array by its label,
// under its store name), one per topology row (missing rows and a missing
// array: no value).
bool arrayValues(std::string_view name, size_t rows, std::vector<float>& values, int32_t& status) {
    // Filled before the first exit, so every return leaves exactly one entry per row. That is why
    // mapValuesOf can ignore the returned bool and look at status alone.
    values.assign(rows, kNoValue);
    const int32_t index = MEMNR(GEOISOL::storeName(name));
    if (index == 0) return false;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status > 0) return false;
    // Each dimension counts as at least 1, so the buffer handed to MEMRDR has at least one element
    // even when a stored dimension is 0 or negative.
    std::vector<float> all(static_cast<size_t>(std::max(d1, 1)) * static_cast<size_t>(std::max(d2, 1)));
    MEMRDR(index, all, status);
    if (status > 0) return false;
    // Only the common length is copied. With 100 stored values and 120 rows the last 20 rows keep
    // kNoValue; with 150 stored values the last 50 are dropped.
    std::copy_n(all.begin(), std::min(all.size(), rows), values.begin());
    return true;
}

// A unit question with its remembered answer: the factor, or false after a
// cancel (remembered as such).
bool askUnit(int32_t& remembered, const UnitList& units, double& factor, std::string& label) {
    // Only 0 leads to the question. After a cancel the -1 skips it, and the check below refuses
    // straight away, so maps of this kind stay refused until the choices are reset.
    if (remembered == 0) {
        std::vector<std::string> items;
        for (const auto& u : units.items) items.push_back(FIXEDTEXT::fit(u, 10));
        const int32_t k = TLV::GETSELKT(english() ? "Output in" : "Ausgabe in", items,
                                        static_cast<int32_t>(items.size()),
                                        items[static_cast<size_t>(units.preselected - 1)]);
        if (k < 0) {
            remembered = -1;
        } else if (k >= 1) {
            remembered = k;
        } else {
            return false;  // asked again at the next map
        }
    }
    if (remembered < 0) return false;
    // The remembered answer counts from 1 while the lists count from 0: answer 3 reads factors[2]
    // and items[2].
    factor = units.factors[static_cast<size_t>(remembered - 1)];
    label = units.items[static_cast<size_t>(remembered - 1)];
    return true;
}

// Gives <output>/result/<name><extension>. The name is trimmed because padding blanks would
// otherwise end up before the extension; output must arrive without a trailing separator.
std::string resultFile(const std::string& output, const std::string& name, const char* extension) {
    return output + INSTALL.pathSeparator + "result" + INSTALL.pathSeparator + FIXEDTEXT::trimRight(name) + extension;
}

// Whether the file exists; a question that fails is GRAPHIK 20 with the
// file's name (status positive).
bool fileThere(const std::string& file, int32_t& status) {
    // The overload with an error code reports trouble through ec instead of throwing, so a folder
    // that cannot be examined becomes a message and not an exception.
    std::error_code ec;
    const bool there = std::filesystem::exists(file, ec);
    if (!ec) return there;
    CatValues v;
    v.a(shortenedPath(file), 64);
    CATMESS("GRAPHIK", 20, v, status);
    // The returned false also stands for a plain "not there", so callers can recognise a failed
    // question by status alone. It is therefore forced positive whatever the message call left in
    // it.
    if (status <= 0) status = 1;
    return false;
}

void commentFor(const std::string& output, const std::string& path, const std::string& name, const char* extension) {
    // The comment line has 72 characters, 7 of them taken by "*file: ". An output folder of 44
    // plus the result folder and its two separators makes 52, which leaves 13 for name and
    // extension. With a longer folder only the name and extension are written.
    std::string line = "*file: " + (output.size() <= 44 ? path : FIXEDTEXT::trimRight(name) + extension);
    TLV::pushCommentLine(FIXEDTEXT::fit(line, 72));
}

// The element writer of the map: one element of the block.
struct Block {
    // The spans belong to the caller; a Block only writes into them. Its position is its own copy,
    // so a function that builds a Block from a position passed in must copy position back before
    // it returns, or the next writer would overwrite its elements.
    std::span<double> xs, ys;
    int32_t capacity = 0;
    int32_t position = 0;
    bool put(int32_t np, int32_t pen, float value, int32_t first, int32_t second, int32_t kind, std::string_view text,
             std::span<const double> x, std::span<const double> y, int32_t& status) {
        TLV::ISOBLKWT(xs, ys, position, {np, pen, value, first, second, kind, std::string(text)}, x, y,
                      capacity, status);
        return status <= 0;
    }
    bool frame(double x0, double x1, double y0, double y1, int32_t& status) {
        // Five points for four corners: the first is repeated to close the outline.
        const double x[5] = {x0, x1, x1, x0, x0}, y[5] = {y0, y0, y1, y1, y0};
        return put(5, 1, -1.0e38f, 0, 0, 0, "i", x, y, status);
    }
};

// The cell box of a row: from the grid lines where the grid description
// holds its grid, else from its centre and widths.
void box(std::span<const float> t, size_t e, double& x0, double& x1, double& y0, double& y1) {
    // A negative column 0 marks a part of a divided cell, which has no grid, column and row
    // numbers to look up. Such rows, and rows whose lookup fails, fall through to the calculation
    // from centre and widths.
    if (at(t, e, 0) >= 0.0f &&
        cellRectangle(nearest(at(t, e, 0)), nearest(at(t, e, 1)), nearest(at(t, e, 2)), x0, x1, y0, y1))
        return;
    // Columns 4 and 5 hold the centre, 7 and 8 the widths. A centre of 10 with a width of 4 gives
    // the edges 8 and 12.
    const double cx = at(t, e, 4), cy = at(t, e, 5), w = at(t, e, 7), h = at(t, e, 8);
    x0 = cx - w / 2;
    x1 = cx + w / 2;
    y0 = cy - h / 2;
    y1 = cy + h / 2;
}

// The grid and layer of a row; false for parts of divided cells.
bool cellOf(std::span<const float> t, size_t e, int32_t& grid, int32_t& layer) {
    // On false neither grid nor layer is set, so callers must test the result before they use the
    // two numbers.
    if (at(t, e, 0) < 0.0f) return false;
    grid = nearest(at(t, e, 0));
    layer = nearest(at(t, e, 3));
    return true;
}

// Grid 0 is the global grid. Numbers outside the magnifier table give 0 layers instead of an
// access outside the array, so a caller simply finds nothing to show.
int32_t gridLayers(int32_t grid) {
    const GRID::GridDescription& g = GRID::gridDescription();
    if (grid == 0) return g.l;
    if (grid < 1 || grid > GRID::kMagnifiers) return 0;
    return g.magnifier[static_cast<size_t>(grid)].nl;
}

// The highest magnifier number of the topology.
int32_t highestGrid(std::span<const float> t) {
    // Starting at 0 makes the global grid the answer for an empty topology, and keeps the negative
    // marks of divided parts from counting.
    int32_t k = 0;
    for (size_t e = 0; e < t.size() / kTopologyColumns; ++e) k = std::max(k, nearest(at(t, e, 0)));
    return k;
}

// The background shading of the shown cells of the aquifer extent, in the
// colour asked once per program run.
void GEOBGSHA(Block& b, std::span<const float> t, const LayerFlags& flags, double xmin, double xmax, double ymin,
              double ymax, int32_t& status) {
    if (gChoices.background < 0) {
        static const char* const kGerman[9] = {"schwarz", "rot", "gr\xFCn", "blau", "gelb", "zyan", "magenta", "braun", "grau"};
        static const char* const kEnglish[9] = {"black", "red", "green", "blue", "yellow", "cyan", "magenta", "brown", "grey"};
        std::vector<std::string> items;
        for (int k = 0; k < 9; ++k) items.push_back(FIXEDTEXT::fit(english() ? kEnglish[k] : kGerman[k], 10));
        const int32_t k = TLV::GETSELKT(english() ? "Background color extension" : "Hintergrundfarbe Verbreitung GWL",
                                        items, 9, "");
        // A cancel is stored as 0, which is no longer negative, so it both switches the shading
        // off and stops the question from coming again.
        gChoices.background = k >= 1 && k <= 9 ? k : 0;
    }
    if (gChoices.background == 0) return;
    // An element with no points and kind -1 carries just a name. The grid and the value labels are
    // introduced in the same way, so it has to come before the elements it names.
    if (!b.put(0, 0, 0.0f, 0, 0, -1, english() ? "GWL distribution" : "GWL-Verbreitung", {}, {}, status)) return;
    const size_t n = t.size() / kTopologyColumns;
    for (size_t e = 0; e < n; ++e) {
        int32_t grid = 0, layer = 0;
        // cellOf stands first because flags.shown needs the grid and layer it sets. Parts of
        // divided cells fail there and get no shading.
        if (!cellOf(t, e, grid, layer) || at(t, e, 9) <= 0.011f || !flags.shown(grid, layer)) continue;
        double x0, x1, y0, y1;
        box(t, e, x0, x1, y0, y1);
        // Any real overlap with the window is enough, but a cell that merely touches its edge is
        // left out. The box is written whole, not cut to the window. Through the negated form a
        // NaN coordinate also skips the cell.
        if (!(x1 > xmin && x0 < xmax && y1 > ymin && y0 < ymax)) continue;
        const double x[5] = {x0, x1, x1, x0, x0}, y[5] = {y0, y0, y1, y1, y0};
        if (!b.put(5, 5, -1.0e38f, gChoices.background, 0, 1, "", x, y, status)) return;
    }
}

}  // namespace

// Fills flags with the layers to show in each grid and sets first to the lowest global layer
// chosen, which GEOSAV uses to name the map. On false the user cancelled the global choice and
// first is unchanged.
bool chooseLayers(LayerFlags& flags, int32_t& first) {
    const GRID::GridDescription& g = GRID::gridDescription();
    bool ask = g.l >= 2;
    for (int32_t k = 1; k <= std::min(g.magnifierCount, GRID::kMagnifiers); ++k) {
        const GRID::Magnifier& m = g.magnifier[static_cast<size_t>(k)];
        if (m.exists() && (m.k1 != 1 || m.k2 != g.l)) ask = true;
    }
    // Lets the user pick one entry or a span. A second pick of 0 means a single entry, and a span
    // picked backwards is put in order: 5 and then 2 gives a = 2, b = 5. On a cancel a and b are
    // left alone.
    auto range = [](std::string_view title, const std::vector<std::string>& items, int32_t& a, int32_t& b) {
        int32_t second = 0;
        const int32_t k = TLV::GETSELK2(title, english() ? "to" : "bis", items, static_cast<int32_t>(items.size()),
                                        items[0], second);
        if (k <= 0) return false;
        a = second > 0 ? std::min(k, second) : k;
        b = second > 0 ? std::max(k, second) : k;
        return true;
    };
    auto item = [](int32_t layer) { return TLV::layerListEntry(layer); };
    for (;;) {
        int32_t a = 1, b = 1;
        if (ask) {
            std::vector<std::string> items;
            for (int32_t L = 1; L <= std::max(g.l, 1); ++L) items.push_back(item(L));
            if (!range(english() ? "Select MGWL" : "W\xE4hlen Sie die MGWL aus", items, a, b)) return false;
        }
        // Cleared at the start of every pass, because a cancelled refined choice comes back here
        // with flags already set for some layers.
        flags.clear();
        bool again = false;
        for (int32_t L = a; L <= b && !again; ++L) {
            flags.set(0, L);
            for (int32_t k = 1; k <= std::min(g.magnifierCount, GRID::kMagnifiers); ++k) {
                const GRID::Magnifier& m = g.magnifier[static_cast<size_t>(k)];
                if (!m.exists()) continue;
                // This magnifier has the same layers as the global grid, so the global number L
                // serves for it unchanged.
                if (m.k1 == 1 && m.k2 == g.l && m.kteil == 1) {
                    flags.set(k, L);
                } else if (m.k1 <= L && L <= m.k2) {
                    // Number of refined layers that lie before global layer L. With k1 = 2, kteil
                    // = 3 and L = 4 it is 6, so the layers offered for L are 7 to 9.
                    const int32_t offset = (L - m.k1) * m.kteil;
                    if (m.kteil < 2) {
                        flags.set(k, offset + 1);
                        continue;
                    }
                    // The refined layers of this global layer: which of
                    // them; a cancel starts the layer choice again.
                    std::vector<std::string> items;
                    for (int32_t p = offset + 1; p <= offset + m.kteil; ++p) items.push_back(item(p));
                    char number[16];
                    // The clamp bounds the printed length, so the text fits the small buffer for
                    // any L.
                    std::snprintf(number, sizeof number, "%2d", std::clamp(L, 0, 999));
                    std::string t = std::string("MGWL ") + number + ": Select MGWL " + (english() ? "for" : "f\xFCr");
                    t = FIXEDTEXT::fit(t, t.size() + 1) + FIXEDTEXT::trimRight(m.name);
                    int32_t from = 1, to = 1;
                    if (!range(t, items, from, to)) {
                        again = true;
                        break;
                    }
                    // The picks are positions within the offered list, not layer numbers. With
                    // offset 6, picks 2 to 3 set layers 8 and 9.
                    for (int32_t p = from; p <= to; ++p) flags.set(k, offset + p);
                }
            }
        }
        if (again) continue;
        first = a;
        return true;
    }
}

void boundaryFlowUnit(std::string_view name1, bool difference) {
    // Applies just to a plain map whose name begins with 'h' and whose unit is still open. The
    // test for an empty name must stay ahead of name1[0], which would otherwise read from an empty
    // view.
    if (difference || FIXEDTEXT::trimRight(name1).empty() || name1[0] != 'h' || gChoices.boundaryFlowUnit != 0) return;
    // Only flow units 1 to 4 can be taken over; the flow maps also know unit 7, which mapValuesOf
    // treats as a rate per area. boundaryFlowUnit stays 0 here, so a later change of the flow unit
    // is picked up again.
    if (gChoices.flowUnit >= 1 && gChoices.flowUnit <= 4) {
        // The flow maps' unit serves, also for the element line.
        PARAMETERS::elementDisplay().flowFactor =
            static_cast<float>(flowUnits().factors[static_cast<size_t>(gChoices.flowUnit - 1)]);
        return;
    }
    bool flows = false;
    // Without one of these arrays in the store there is no flow to show. The unit then stays 0, so
    // a later map can still ask once such an array exists.
    for (const char* name : {"qg", "qf", "qr", "qw"}) flows = flows || MEMNR(name) != 0;
    if (!flows) return;
    const UnitList units = flowUnits();
    std::vector<std::string> items;
    for (size_t k = 0; k < 4; ++k) items.push_back(FIXEDTEXT::fit(units.items[k], 10));
    const int32_t k = TLV::GETSELKT(english() ? "Output in" : "Ausgabe in", items, 4, items[1]);
    // A cancel counts as unit 2, the entry that was also preselected, so the question is settled
    // after one showing.
    gChoices.boundaryFlowUnit = k >= 1 && k <= 4 ? k : 2;
    gChoices.boundaryFlowFactor = units.factors[static_cast<size_t>(gChoices.boundaryFlowUnit - 1)];
    PARAMETERS::elementDisplay().flowFactor = static_cast<float>(gChoices.boundaryFlowFactor);
}

// Subtracts second from values in place, row by row, so both must have the same length and order.
// If both names are of kind Heads and statistics are wanted, it also writes a .cmp file in the
// result folder and shows a summary; otherwise nothing but the values changes.
bool differences(std::string_view name1, std::string_view name2, std::span<const float> t, std::vector<float>& values,
                 const std::vector<float>& second, int32_t& status, bool withStatistics) {
    const GRID::GridDescription& g = GRID::gridDescription();
    const bool heads = withStatistics && kindOf(name1) == Kind::Heads && kindOf(name2) == Kind::Heads;
    // Entry 0 is the global grid and entry k is magnifier k. A magnifier that does not exist still
    // contributes a 0, because leaving it out would shift the entries after it away from their
    // grid numbers.
    std::vector<int32_t> layers = {g.l};
    for (int32_t k = 1; k <= std::min(g.magnifierCount, GRID::kMagnifiers); ++k)
        layers.push_back(g.magnifier[static_cast<size_t>(k)].exists() ? g.magnifier[static_cast<size_t>(k)].nl : 0);
    GRID::ComparisonStatistics statistics(layers, g.l);
    for (size_t e = 0; e < values.size(); ++e) {
        // Written as a negated "greater than" so that NaN counts as missing along with everything
        // at or below -5.0e37. One missing side is enough to make the difference missing.
        if (!(values[e] > -5.0e37f) || !(second[e] > -5.0e37f)) {
            values[e] = kNoValue;
            continue;
        }
        const float d = values[e] - second[e];
        if (heads) {
            int32_t grid = 0, col = 0, row = 0, layer = 0;
            if (at(t, e, 0) >= 0.0f) {
                grid = nearest(at(t, e, 0));
                col = nearest(at(t, e, 1));
                row = nearest(at(t, e, 2));
                layer = nearest(at(t, e, 3));
            } else {
                int32_t key = 0;
                const float packed = at(t, e, 1);
                // For a part of a divided cell, column 1 holds the bits of a packed integer key in
                // a float's place. Copying the bytes recovers the key; a numeric conversion would
                // give a different number.
                std::memcpy(&key, &packed, sizeof key);
                TLV::INDEXPK(2, key, grid, col, row, layer);
            }
            int32_t global = layer;
            // Converts a magnifier's layer to the global layer that contains it. With k1 = 2 and
            // kteil = 3, layer 5 gives 2 + 4 / 3 = 3 in integer division. The lower bound of 1
            // prevents a division by zero.
            if (grid >= 1 && grid <= GRID::kMagnifiers) {
                const GRID::Magnifier& m = g.magnifier[static_cast<size_t>(grid)];
                global = m.k1 + (layer - 1) / std::max(m.kteil, 1);
            }
            // Must run before the difference is stored, since it passes the first array's value,
            // still held in values[e], next to the difference d.
            statistics.add(grid, layer, global, d, values[e], {grid, col, row, layer});
        }
        values[e] = d;
    }
    // By now the differences are complete; what follows only reports them. A failure there still
    // makes the whole call fail.
    if (!heads) return true;
    std::string output;
    if (!TLV::folderOf("geoout", output, status)) return false;
    // Blanks and then trailing separators are removed, because the paths below add their own
    // separator.
    output = FIXEDTEXT::trimRight(output);
    while (!output.empty() && output.back() == INSTALL.pathSeparator) output.pop_back();
    const std::string a = FIXEDTEXT::trimRight(name1), b = FIXEDTEXT::trimRight(name2);
    const std::string file = output + INSTALL.pathSeparator + "result" + INSTALL.pathSeparator + a + ".cmp";
    statistics.write(file, (english() ? "Comparison " : "Vergleich ") + a + (english() ? " and " : " und ") + b, false,
                     g.layoutKind, status);
    if (status > 0) return false;
    const GRID::ComparisonStatistics::Entry& all = statistics.overall();
    auto where = [&](const GRID::ComparisonStatistics::Cell& c) { return " at" + GRID::cellText(c, g.layoutKind); };
    // The window is told to show 8 lines, so a line added or removed here needs the same change in
    // that call. With no cell counted the average line prints the bare sum, which avoids dividing
    // by zero.
    const std::vector<std::string> box = {
        "Geosaver",
        " min(h1-h2) >=" + GRID::scientific(all.min) + " m",
        where(all.minCell),
        " max(h1-h2) <=" + GRID::scientific(all.max) + " m",
        where(all.maxCell),
        " avg(h1-h2)  =" + GRID::scientific(all.count > 0 ? all.sum / static_cast<double>(all.count) : all.sum) + " m",
        " ",
        "details: " + a + ".cmp"};
    TLV::GRWMESSG(box, 8, 0);
    return true;
}

SavedMapChoices& savedMapChoices() {
    return gChoices;
}

// The divided cell table is dropped together with the answers, so neither survives into the next
// run of the subsystem.
void resetSavedMapChoices() {
    gChoices = SavedMapChoices{};
    resetDividedCells();
}

namespace {

// A map drawn without a cell says why, naming the map (an information:
// the map is drawn, no error): its window beside every cell of the model
// (GEOISOL 674), or no cell of its layers in the window (675).
void emptyMapNote(const std::string& name, std::span<const float> topology, const MapRequest& request) {
    bool meets = false;
    // Looks at every row whatever its layer, since the note must separate "no cell here at all"
    // from "no cell of the chosen layers here". The loop bound ignores an incomplete last row.
    for (size_t e = 0; e + kTopologyColumns <= topology.size() && !meets; e += kTopologyColumns) {
        const float* r = &topology[e];
        meets = r[4] + r[7] / 2.0 > request.xmin && r[4] - r[7] / 2.0 < request.xmax &&
                r[5] + r[8] / 2.0 > request.ymin && r[5] - r[8] / 2.0 < request.ymax;
    }
    CatValues v;
    v.a(FIXEDTEXT::trimRight(name), 24);
    // The message gets a status of its own, so this information cannot make GEOSAV treat the map
    // as failed.
    int32_t shown = 0;
    CATMESS("GEOISOL", meets ? 675 : 674, v, shown);
}

// The border colour of grid k: 1, 2, 3, 4, 6, 7, 8 over (k mod 32) mod 7.
int32_t borderColour(int32_t k) {
    static constexpr int32_t kColours[7] = {1, 2, 3, 4, 6, 7, 8};
    // Colour 5 is left out of the list. Grid 9 gives 9 % 7 = 2 and thus colour 3; grid 33 gives 33
    // % 32 = 1 and thus colour 2. A negative k is treated as the global grid.
    return kColours[(std::max(k, 0) % 32) % 7];
}

// The global layers grid k covers: 1 to nz for the global grid; from its
// first layer over its refined layers for a magnifier.
void globalLayers(int32_t k, int32_t& first, int32_t& last) {
    const GRID::GridDescription& g = GRID::gridDescription();
    if (k == 0) {
        first = 1;
        last = g.nz;
        return;
    }
    const GRID::Magnifier& m = g.magnifier[static_cast<size_t>(k)];
    first = m.k1;
    // Integer division finds the global layer of the last refined one: k1 = 2, nl = 5 and kteil =
    // 3 give 2 + 4 / 3 = 3.
    last = m.k1 + (m.nl - 1) / std::max(m.kteil, 1);
}

// The lowest and highest shown layer of grid k among its layers 1..count;
// false when none is shown.
bool shownRange(const LayerFlags& flags, int32_t k, int32_t count, int32_t& low, int32_t& high) {
    // Layers count from 1, so 0 can stand for "none found yet" as well as for the empty result.
    low = high = 0;
    for (int32_t p = 1; p <= std::min(count, LayerFlags::kLayers); ++p) {
        if (!flags.shown(k, p)) continue;
        if (low == 0) low = p;
        high = p;
    }
    return low != 0;
}

int32_t magnifiersOf(const GRID::GridDescription& g) {
    // Bounds every loop over magnifiers by the size of the table, whatever count the description
    // holds.
    return std::clamp(g.magnifierCount, 0, GRID::kMagnifiers);
}

std::string gridNumber(int32_t i) {
    return std::to_string(i);
}

}  // namespace

// Tells whether a later magnifier lies over the point (x, y) of grid k. GEOGITTER uses it to leave
// out column and row numbers that would fall inside a finer grid. Only grids with a higher number
// can cover, so the last one is never covered.
bool GEOOTHER(int32_t k, double x, double y) {
    const GRID::GridDescription& g = GRID::gridDescription();
    const int32_t count = magnifiersOf(g);
    if (k < 0 || k >= count) return false;
    int32_t first = 0, last = 0;
    globalLayers(k, first, last);
    for (int32_t j = k + 1; j <= count; ++j) {
        const GRID::Magnifier& m = g.magnifier[static_cast<size_t>(j)];
        // The upper edge is read at index i2 + 1 and j2 + 1, so those must still lie inside the
        // line arrays.
        if (!m.exists() || m.i1 < 1 || m.j1 < 1 || m.i2 + 1 > GRID::kLines || m.j2 + 1 > GRID::kLines) continue;
        // The stored line positions are scaled by 0.01 to map coordinates: 12345 becomes 123.45.
        // The coordinates x and y must already be in the scaled unit.
        const double x0 = 0.01 * g.gx[static_cast<size_t>(m.i1)], x1 = 0.01 * g.gx[static_cast<size_t>(m.i2 + 1)];
        const double y0 = 0.01 * g.gy[static_cast<size_t>(m.j1)], y1 = 0.01 * g.gy[static_cast<size_t>(m.j2 + 1)];
        if (!(x0 <= x && x <= x1 && y0 <= y && y <= y1)) continue;
        int32_t f = 0, l = 0;
        globalLayers(j, f, l);
        // The covering magnifier's global layers must lie wholly within those of grid k. One that
        // reaches above or below them does not hide the number.
        if (f >= first && l <= last) return true;
    }
    return false;
}

// Decides for GEOWERTE whether the labels of magnifier w get a group name with its number. The
// global grid never does. A magnifier without the full layer range does at once; one with the full
// range only if a shown partial magnifier has an uncovered column inside it.
bool GEOVERTL(int32_t w, const LayerFlags& flags) {
    const GRID::GridDescription& g = GRID::gridDescription();
    const int32_t count = magnifiersOf(g);
    if (w <= 0 || w > GRID::kMagnifiers) return false;
    const GRID::Magnifier& mw = g.magnifier[static_cast<size_t>(w)];
    if (mw.k1 != 1 || mw.k2 != g.nz) return true;
    int32_t low = 0, high = 0;
    if (!shownRange(flags, w, mw.nl, low, high)) return false;
    // A global cell (a, b) is covered when a later magnifier shows its
    // centre over the global layers w shows (the parameter maps' cover
    // test).
    auto covered = [&](int32_t a, int32_t b) {
        // Adding both edges and dividing by 200 halves the sum and applies the 0.01 scale in one
        // step: 1000 and 2000 give a centre of 15.
        const double cx = (g.gx[static_cast<size_t>(a)] + g.gx[static_cast<size_t>(a + 1)]) / 200.0;
        const double cy = (g.gy[static_cast<size_t>(b)] + g.gy[static_cast<size_t>(b + 1)]) / 200.0;
        return GEOPOTHR(w, cx, cy, flags);
    };
    for (int32_t i = 1; i <= count; ++i) {
        const GRID::Magnifier& mi = g.magnifier[static_cast<size_t>(i)];
        int32_t lo = 0, hi = 0;
        // Leaves only magnifiers that have a shown layer and lack the full layer range. Grid w
        // itself drops out here, because it got this far by having the full range.
        if (!mi.exists() || (mi.k1 == 1 && mi.k2 == g.nz) || !shownRange(flags, i, mi.nl, lo, hi)) continue;
        for (int32_t b = std::max(mi.j1, 1); b <= std::min(mi.j2, GRID::kLines - 1); ++b) {
            for (int32_t a = std::max(mi.i1, 1); a <= std::min(mi.i2, GRID::kLines - 1); ++a) {
                // The strict comparisons exclude the edge columns and rows of w: with i1 = 3 and
                // i2 = 6 only columns 4 and 5 count.
                if (!(mw.i1 < a && a < mw.i2 && mw.j1 < b && b < mw.j2)) continue;
                if (!covered(a, b)) return true;
                break;  // the first such column of the row only
            }
        }
    }
    return false;
}

// Draws, grid by grid, the lines, the dividers of divided cells and the numbers along the edges.
// Line positions come from the grid description if it has them, otherwise they are rebuilt from
// the topology rows. Everything is cut to the window, and position returns the new end of the
// block.
void GEOGITTER(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position,
               std::span<const float> t, double xmin, double xmax, double ymin, double ymax, int32_t highest,
               const LayerFlags& flags, int32_t& status) {
    status = 0;
    Block b{xs, ys, capacity, position};
    const GRID::GridDescription& g = GRID::gridDescription();
    // Every way out after this point goes through here, failures included, since b works on a copy
    // of position that has to reach the caller.
    auto done = [&] {
        position = b.position;
        if (status > 0) CATERR("geogitte");
    };
    if (!b.put(0, 0, 0.0f, 0, 0, -1, english() ? "grid" : "gitter", {}, {}, status)) return done();
    const bool table = g.mx != 0;
    const size_t rows = t.size() / kTopologyColumns;
    const DividedCells& divided = dividedCells();
    constexpr double kNone = -1.0e38;
    // Lines are addressed from 1, hence the spare slots. A slot holding kNone is a line whose
    // position is unknown.
    std::vector<double> lx(GRID::kLines + 2, kNone), ly(GRID::kLines + 2, kNone);
    auto X = [&](int32_t i) -> double& { return lx[static_cast<size_t>(i)]; };
    auto Y = [&](int32_t j) -> double& { return ly[static_cast<size_t>(j)]; };
    auto gxAt = [&](int32_t i) { return 0.01 * g.gx[static_cast<size_t>(std::clamp(i, 1, GRID::kLines))]; };
    auto gyAt = [&](int32_t j) { return 0.01 * g.gy[static_cast<size_t>(std::clamp(j, 1, GRID::kLines))]; };
    // Outer lines take pen 4 and the grid's own colour; inner lines take pen 1 and colour 9
    // whatever colour is passed.
    auto segment = [&](double x0, double y0, double x1, double y1, bool border, int32_t colour) {
        const double x[2] = {x0, x1}, y[2] = {y0, y1};
        return border ? b.put(2, 4, -1.0e38f, colour, 1, 0, "", x, y, status)
                      : b.put(2, 1, -1.0e38f, 9, 1, 0, "", x, y, status);
    };
    auto label = [&](int32_t number, int32_t anchor, double x0, double y0, double x1, double y1) {
        const double x[2] = {x0, x1}, y[2] = {y0, y1};
        return b.put(2, anchor, 0.75f, 1, 0, 3, gridNumber(number), x, y, status);
    };
    // highest comes from the data, so it is limited by the number of magnifiers the description
    // really has.
    const int32_t last = std::min(highest, magnifiersOf(g));
    for (int32_t k = 0; k <= last; ++k) {
        int32_t ncol = 0, nrow = 0;
        double ox = 2.5, oy = 2.5;  // the labels' distance from their edge line
        double x0 = 0.0, dx = 0.0, y0 = 0.0, dy = 0.0;
        // Needed for each grid: the rebuilding branch sets lines only where it finds cells, so
        // positions left from the previous grid would otherwise be drawn as lines of this one.
        std::fill(lx.begin(), lx.end(), kNone);
        std::fill(ly.begin(), ly.end(), kNone);
        if (k > 0) {
            const GRID::Magnifier& m = g.magnifier[static_cast<size_t>(k)];
            if (!m.exists() || m.nc <= 0 || m.nr <= 0) continue;
            if (!table && flags.count(k, m.nl) == 0) continue;
            ncol = m.nc;
            nrow = m.nr;
        } else {
            ncol = g.m;
            nrow = g.n;
        }
        // Each grid has one line more than it has columns or rows. Stopping at kLines - 1 keeps
        // the index ncol + 1 within kLines.
        ncol = std::clamp(ncol, 0, GRID::kLines - 1);
        nrow = std::clamp(nrow, 0, GRID::kLines - 1);
        if (ncol < 1 || nrow < 1) continue;
        double lowX = kNone, highX = kNone, lowY = kNone, highY = kNone;
        if (table) {
            if (k == 0) {
                for (int32_t i = 1; i <= ncol + 1; ++i) X(i) = gxAt(i);
                for (int32_t j = 1; j <= nrow + 1; ++j) Y(j) = gyAt(j);
                // One column or row: the offset from its own width.
                dx = ncol > 1 ? (gxAt(ncol) - gxAt(1)) / (ncol - 1) : gxAt(2) - gxAt(1);
                dy = nrow > 1 ? (gyAt(nrow) - gyAt(1)) / (nrow - 1) : gyAt(2) - gyAt(1);
            } else {
                const GRID::Magnifier& m = g.magnifier[static_cast<size_t>(k)];
                x0 = gxAt(m.i1);
                dx = (gxAt(m.i2 + 1) - x0) / ncol;
                y0 = gyAt(m.j1);
                dy = (gyAt(m.j2 + 1) - y0) / nrow;
                for (int32_t i = 1; i <= ncol + 1; ++i) X(i) = x0 + (i - 1) * dx;
                for (int32_t j = 1; j <= nrow + 1; ++j) Y(j) = y0 + (j - 1) * dy;
            }
            // The numbers stand a tenth of a cell width inside the edge line. Without a grid
            // description the fixed 2.5 remains.
            ox = 0.1 * dx;
            oy = 0.1 * dy;
            lowX = X(1);
            highX = X(ncol + 1);
            lowY = Y(1);
            highY = Y(nrow + 1);
        } else {
            for (size_t e = 0; e < rows; ++e) {
                const float* r = &t[e * kTopologyColumns];
                if (r[0] < 0.0f || nearest(r[0]) != k) continue;
                const int32_t a = nearest(r[1]), c = nearest(r[2]);
                if (a < 1 || c < 1 || a > GRID::kLines - 1 || c > GRID::kLines - 1) continue;
                // Each cell sets both of its edges, so neighbours write their common line twice
                // and the later row decides. A column with no cell in the topology leaves its
                // lines at kNone.
                X(a) = static_cast<double>(r[4]) - r[7] / 2.0;
                X(a + 1) = static_cast<double>(r[4]) + r[7] / 2.0;
                Y(c) = static_cast<double>(r[5]) - r[8] / 2.0;
                Y(c + 1) = static_cast<double>(r[5]) + r[8] / 2.0;
            }
            auto range = [&](const std::vector<double>& v, int32_t count, double& low, double& high) {
                for (int32_t i = 1; i <= count + 1; ++i) {
                    const double c = v[static_cast<size_t>(i)];
                    // Skips the lines that no cell has set, which would otherwise become the
                    // lowest position.
                    if (!(c > -1.0e35)) continue;
                    if (low == kNone || c < low) low = c;
                    if (high == kNone || c > high) high = c;
                }
            };
            range(lx, ncol, lowX, highX);
            range(ly, nrow, lowY, highY);
            if (lowX == kNone || lowY == kNone) continue;
        }
        // With the lower limit at least as high as the lowest known line, slots still at kNone
        // fail the test X1 <= X(i) below and are not drawn.
        const double X1 = std::max(lowX, xmin), X2 = std::min(highX, xmax);
        const double Y1 = std::max(lowY, ymin), Y2 = std::min(highY, ymax);
        const int32_t colour = borderColour(k);
        // The lines.
        if (Y1 < Y2) {
            for (int32_t i = 1; i <= ncol + 1; ++i)
                if (X1 <= X(i) && X(i) <= X2 && !segment(X(i), Y1, X(i), Y2, i == 1 || i == ncol + 1, colour))
                    return done();
        }
        if (X1 < X2) {
            for (int32_t j = 1; j <= nrow + 1; ++j)
                if (Y1 <= Y(j) && Y(j) <= Y2 && !segment(X1, Y(j), X2, Y(j), j == 1 || j == nrow + 1, colour))
                    return done();
        }
        // The dividers of the divided cells of this grid.
        if (table && divided.parts >= 2) {
            const int32_t n = divided.parts;
            // Keys count from 1 and entry 0 is passed over; a key of 0 marks an entry without a
            // cell.
            for (size_t entry = 1; entry < divided.keys.size(); ++entry) {
                int32_t key = divided.keys[entry], m = 0, a = 0, c = 0, l = 0;
                if (key == 0) continue;
                TLV::INDEXPK(2, key, m, a, c, l);
                if (m != k || !flags.shown(m, l)) continue;
                double left = 0, width = 0, bottom = 0, height = 0;
                if (m == 0) {
                    // Global cells may differ in width and need their own two lines. A magnifier's
                    // cells are all alike, so x0 and dx are enough; both were set above, because
                    // this block runs only with a grid description.
                    left = gxAt(a);
                    width = gxAt(a + 1) - left;
                    bottom = gyAt(c);
                    height = gyAt(c + 1) - bottom;
                } else {
                    left = x0 + (a - 1) * dx;
                    width = dx;
                    bottom = y0 + (c - 1) * dy;
                    height = dy;
                }
                // Each divider inside the window, cut to it.
                const double lo = std::max(bottom, ymin), hi = std::min(bottom + height, ymax);
                // n parts need n - 1 dividers. A cell from 30 to 39 in three parts gets them at 33
                // and 36.
                for (int32_t p = 1; p < n; ++p) {
                    const double x = left + p * width / n;
                    if (x >= xmin && x <= xmax && hi > lo && !segment(x, lo, x, hi, false, 9)) return done();
                }
                const double le = std::max(left, xmin), ri = std::min(left + width, xmax);
                for (int32_t p = 1; p < n; ++p) {
                    const double y = bottom + p * height / n;
                    if (y >= ymin && y <= ymax && ri > le && !segment(le, y, ri, y, false, 9)) return done();
                }
            }
        }
        // The numbers along the edges.
        auto hidden = [&](double x, double y) { return table && GEOOTHER(k, x, y); };
        // Without a grid description the search for a place for the numbers covers fewer lines at
        // either end.
        const int32_t firstLine = table ? nrow + 1 : nrow - 1, firstColumn = table ? ncol + 1 : ncol - 1;
        const int32_t lowestDown = table ? 1 : 3;
        // Numbers only the columns that lie fully inside the window, and skips one whose middle is
        // covered by a later magnifier. It returns false only if the block could not take an
        // element.
        auto columns = [&](double y, int32_t anchor) {
            for (int32_t i = 1; i <= ncol; ++i) {
                if (!(X1 <= X(i) && X(i + 1) <= X2) || hidden((X(i) + X(i + 1)) / 2, y)) continue;
                if (!label(i, anchor, X(i), y, X(i + 1), y)) return false;
            }
            return true;
        };
        // The same for row numbers on a vertical edge. For the right edge the two end points are
        // swapped, which reverses the direction in which the number is laid.
        auto rowsAt = [&](double x, bool right) {
            for (int32_t j = 1; j <= nrow; ++j) {
                if (!(Y1 <= Y(j) && Y(j + 1) <= Y2) || hidden(x, (Y(j) + Y(j + 1)) / 2)) continue;
                if (!(right ? label(j, -3, x, Y(j + 1), x, Y(j)) : label(j, -3, x, Y(j), x, Y(j + 1)))) return false;
            }
            return true;
        };
        // Takes the first line, from below, whose offset position is inside the window, and stops
        // there, so a zoomed map still has numbers at its edge. With lines at 0, 10 and 20, an
        // offset of 1 and a window from 15, the positions 1 and 11 fail and 21 is used.
        for (int32_t j = 1; j <= firstLine; ++j) {
            const double y = Y(j) + oy;
            if (!(Y1 < y && y < Y2)) continue;
            if (!columns(y, -7)) return done();
            break;
        }
        // The same search from the top downwards, with the offset subtracted so that the numbers
        // stay on the inner side.
        for (int32_t j = nrow + 1; j >= lowestDown; --j) {
            const double y = Y(j) - oy;
            if (!(Y1 < y && y < Y2)) continue;
            if (!columns(y, -3)) return done();
            break;
        }
        for (int32_t i = 1; i <= firstColumn; ++i) {
            const double x = X(i) + ox;
            if (!(X1 < x && x < X2)) continue;
            if (!rowsAt(x, false)) return done();
            break;
        }
        for (int32_t i = ncol + 1; i >= lowestDown; --i) {
            const double x = X(i) - ox;
            if (!(X1 < x && x < X2)) continue;
            if (!rowsAt(x, true)) return done();
            break;
        }
    }
    done();
}

std::string valueLabel(float v) {
    // Limits the label to three decimals: 12.34567 becomes 12.346. Smaller values are left alone,
    // since 0.00012 would round to 0. The arithmetic runs in double to keep float errors out of
    // the rounding.
    if (v > 0.5f && v < 999.0f) v = static_cast<float>(std::round(static_cast<double>(v) * 1000.0) / 1000.0);
    std::string text;
    ISOENCOD(v, text);
    return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(text));
}

// Fetches the arrays a map kind needs, lets mapValues combine them per row and converts the result
// to the chosen unit. On false the caller must look at status: positive is an error, otherwise the
// user cancelled the unit question.
bool mapValuesOf(std::string_view name1, std::span<const float> topology, std::vector<float>& values,
                 int32_t& status) {
    const size_t rows = topology.size() / kTopologyColumns;
    const Kind kind = kindOf(name1);
    std::string stored(FIXEDTEXT::trimRight(name1));
    std::vector<float> first, second;
    // These two kinds share the stored array of the plain heads, so the second character of the
    // map's name is replaced by '_' to find it.
    if ((kind == Kind::HeadsCapped || kind == Kind::HeadsOrSurface) && stored.size() >= 2) stored[1] = '_';
    // The four excluded kinds have no array under their own name; they are built from the topology
    // and, for some, from the second array read below.
    if (kind != Kind::Bottom && kind != Kind::Top && kind != Kind::Ground && kind != Kind::BottomGiven)
        arrayValues(stored, rows, first, status);
    if (kind == Kind::HeadsOrSurface || kind == Kind::Ground) arrayValues(ARR::pavgel, rows, second, status);
    if (kind == Kind::BottomGiven) arrayValues(ARR::divzmn, rows, second, status);
    if (kind == Kind::Density || kind == Kind::PH) {
        // The heads that belong to a density or pH map carry the same ending: a stored name
        // "c_abc" leads to "h_abc".
        const std::string heads = "h_" + (stored.size() > 2 ? stored.substr(2) : std::string());
        arrayValues(heads, rows, second, status);
    }
    // One check is enough for all reads above. An array that is merely absent leaves status alone,
    // so its cells just end up without a value.
    if (status > 0) return false;
    values.assign(rows, kNoValue);
    mapValues(kind, topology, first, second, values);
    // Stands for every kind that asks no unit question; askUnit replaces it for the others.
    gChoices.unit = "m NHN";
    double factor = 1.0;
    bool perArea = false;
    int32_t velocityKind = 3;
    if (kind == Kind::Density && concentrationName(name1)) {
        if (!askUnit(gChoices.concentrationUnit, concentrationUnits(), factor, gChoices.unit)) return false;
    } else if (kind == Kind::Flow) {
        if (!askUnit(gChoices.flowUnit, flowUnits(), factor, gChoices.unit)) return false;
        perArea = gChoices.flowUnit == 7;
    } else if (kind == Kind::Velocity) {
        if (!askUnit(gChoices.velocityUnit, velocityUnits(), factor, gChoices.unit)) return false;
        // Unlike the units, this answer is not remembered, so the question comes for every
        // velocity array read, for a difference once per array. A cancel takes the preselected
        // third entry.
        const std::vector<std::string> kinds =
            english() ? std::vector<std::string>{"v_Darcy     ", "v_distance  ", "v_migration "}
                      : std::vector<std::string>{"v_Filter    ", "v_Abstand   ", "v_Migration "};
        const int32_t k = TLV::GETSELKT(english() ? "Output velocity as" : "Ausgabe der Geschwindigkeits als",
                                        kinds, 3, kinds[2]);
        velocityKind = k >= 1 && k <= 3 ? k : 3;
    }
    if (kind == Kind::Density || kind == Kind::Flow || kind == Kind::Velocity)
        convertUnits(kind, topology, factor, perArea, velocityKind, values);
    return true;
}

void GEOWERTE(std::span<double> xs, std::span<double> ys, int32_t& position, int32_t capacity,
              std::span<const float> values, std::span<const float> t, const LayerFlags& flags, double xmin,
              double xmax, double ymin, double ymax, int32_t& status) {
    status = 0;
    Block b{xs, ys, capacity, position};
    // The list must describe the present map alone, because GEOASDAT writes it out unchanged.
    gChoices.labelled.clear();
    const GRID::GridDescription& g = GRID::gridDescription();
    const size_t n = t.size() / kTopologyColumns;
    for (int32_t k = 0; k <= std::min(g.magnifierCount, GRID::kMagnifiers); ++k) {
        bool first = true;
        const int32_t layers = gridLayers(k), shownLayers = flags.count(k, layers);
        for (size_t e = 0; e < n; ++e) {
            int32_t grid = 0, layer = 0, col = 0, row = 0, key = 0;
            if (!cellOfRow(t, e, grid, col, row, layer, key) || grid != k || !flags.shown(grid, layer)) continue;
            // The group name is written when the first shown cell of the grid turns up, so a grid
            // without one adds nothing to the block.
            if (first) {
                std::string name = english() ? "values" : "werte";
                if (GEOVERTL(k, flags)) {
                    char code[16];
                    std::snprintf(code, sizeof code, "%02d", std::clamp(k, 0, 99));
                    // Layout kind 1 allows a single character per grid, so magnifier 12 becomes
                    // "c"; otherwise it is written as "12".
                    name += "_" + (g.layoutKind == 1 ? std::string(1, "0123456789abcdefghijklmnopqrstuv"[std::clamp(k, 0, 31)])
                                                     : std::string(code));
                }
                if (!b.put(0, 0, 0.0f, 0, 0, -1, name, {}, {}, status)) break;
                first = false;
            }
            double x0, x1, y0, y1;
            box(t, e, x0, x1, y0, y1);
            const float v = e < values.size() ? values[e] : kNoValue;
            // A cell must lie completely inside the window to be labelled, stricter than the
            // shading, which accepts any overlap. The test on the size of v rejects missing values
            // and NaN alike.
            if (!(x0 >= xmin && x1 <= xmax && y0 >= ymin && y1 <= ymax) || !(std::fabs(v) < 1.0e35f)) continue;
            gChoices.labelled.push_back({(x0 + x1) / 2, (y0 + y1) / 2, v, key});
            // Comes after the cell was remembered, so a zero is missing on the map but still
            // appears in the saved table.
            if (v == 0.0f) continue;
            const double h = y1 - y0;
            // Spreads the labels of several shown layers over the cell height so they do not
            // overprint. In a cell from 0 to 10 with three shown layers, ranks 1, 2 and 3 land at
            // 7.5, 5 and 2.5.
            const double y = (y0 + y1) / 2 + h / 2 - h / (shownLayers + 1) * flags.rank(k, layer);
            const double lx[2] = {x0, x1}, ly[2] = {y, y};
            if (!b.put(2, -1, 1.0e38f, 1, 0, 3, valueLabel(v), lx, ly, status)) break;
        }
        // The break on a failed write leaves only the row loop; this one ends the loop over the
        // grids as well.
        if (status > 0) break;
    }
    position = b.position;
    if (status > 0) CATERR("geowerte");
}

// Writes the labelled cells as a table with one record per cell: position, value and a cell name
// built from its packed key. It does nothing for an empty list, so an existing file of that name
// is not touched then.
void GEOASDAT(std::string_view file, std::span<const SavedMapChoices::Cell> cells, int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(file);
    const DBASE::ImageField fields[] = {{"X", 'N', 11, 3},   {"Y", 'N', 11, 3},    {"Z", 'N', 7, 3},
                                        {"ZEXP", 'N', 3, 0}, {"PNAME", 'C', 12, 0}, {"SYM", 'N', 2, 0},
                                        {"COL", 'N', 1, 0},  {"DEL", 'C', 1, 0},   {"RAND", 'N', 4, 0},
                                        {"HSCHUTZ", 'N', 8, 3}};
    // No cell, no table.
    if (cells.empty()) return;
    TLV::HeldRecords table;
    if (!table.open(DBASE::tableImage(fields), path, status)) return CATERR("geoasdat");
    const size_t slash = path.find_last_of(INSTALL.pathSeparator);
    TLV::GEOWORK("Write " + FIXEDTEXT::trimRight(FIXEDTEXT::fit(path.substr(slash == std::string::npos ? 0 : slash + 1), 32)), 0.0f);
    const GRID::GridDescription& g = GRID::gridDescription();
    for (size_t i = 0; i < cells.size(); ++i) {
        const SavedMapChoices::Cell& c = cells[i];
        int32_t key = c.key, lupe = 0, is = 0, jz = 0, mg = 0;
        TLV::INDEXPK(2, key, lupe, is, jz, mg);
        // A key whose magnifier lies above the model's is a part of a
        // divided cell: the divided cell's name, "x", the part's column and
        // row.
        std::string part;
        if (lupe > g.magnifierCount) {
            // The key is unpacked a second time in its other form, which gives an entry of the
            // divided cell table and the part's column and row. The entry leads to the key of the
            // whole cell, whose numbers replace the ones read first.
            int32_t position = c.key, top = 0, entry = 0, pc = 0, pr = 0;
            TLV::INDEXPX(2, position, top, entry, pc, pr);
            const DividedCells& d = dividedCells();
            // An entry outside the table falls back to key 0 instead of reading past the end.
            int32_t cell = entry >= 1 && static_cast<size_t>(entry) < d.keys.size() ? d.keys[static_cast<size_t>(entry)] : 0;
            TLV::INDEXPK(2, cell, lupe, is, jz, mg);
            char p[16];
            std::snprintf(p, sizeof p, "x%1d%1d", std::clamp(pc, 0, 9), std::clamp(pr, 0, 9));
            part = p;
        }
        // The cell's name, as the engine names a cell.
        std::string name;
        if (g.layoutKind == 1) {
            // The character at place 0 is a blank, so the global grid adds no visible mark; 10
            // becomes "a".
            name = std::string(1, " 123456789abcdefghijklmnopqrstuv"[std::clamp(lupe, 0, 31)]);
        } else {
            char number[16];
            std::snprintf(number, sizeof number, "%2d", lupe);
            name = number;
        }
        name += CELLKEY::cell(is, jz, mg);
        std::string z, zexp;
        TLV::valueFields(c.value, z, zexp);
        TLV::RecordValues r;
        // An exact zero is stored as 0.001, the smallest step that the three decimals of X and Y
        // can express.
        r.set("x", c.x == 0.0 ? 0.001 : c.x).set("y", c.y == 0.0 ? 0.001 : c.y).set("z", z).set("zexp", zexp);
        // Name and part together are cut to 12 characters, the width of the PNAME field.
        r.set("pname", (name + part).substr(0, 12)).set("sym", 10).set("col", 1);
        if (!table.add(r, status)) return CATERR("geoasdat");
        TLV::GEOWORK("", static_cast<float>(100.0 * static_cast<double>(i + 1) / static_cast<double>(cells.size()) + 0.1));
    }
    TLV::GEOWORK("", 100.0f);
    if (!table.finish(status)) return CATERR("geoasdat");
    TLV::DAFFIRM(TLV::shownName(path) + (english() ? " saved" : " gespeichert"), 1);
}

// Runs the whole map: topology, values, optional difference, then one pass of drawing, display and
// saving per layer choice. The graphic block and the two chunks are reused by every pass, so
// nothing in them may be expected to last into the next.
void GEOSAV(const MapRequest& request, int32_t& status) {
    status = 0;
    auto fail = [&] {
        // Some calls report failure only through their result, so status is made positive here;
        // otherwise the caller would take the failure for a cancel.
        if (status <= 0) status = 1;
        CATERR("geosav");
    };
    // 1. The topology; the element line of a picked cell names its
    // magnifier as the grid's tables do.
    PARAMETERS::elementDisplay().codeWidth = GRID::gridDescription().layoutKind;
    const int32_t ti = MEMNR(ARR::topology);
    if (ti == 0) {
        CATMESS("GEOISOL", 100, CatValues(), status);
        return fail();
    }
    int32_t length = 0, columns = 0, rows = 0, d3 = 0, d4 = 0;
    MEMDIM(ti, length, columns, rows, d3, d4, status);
    if (status > 0) return fail();
    // The size follows kTopologyColumns, the layout that all row access in this code assumes. A
    // negative row count gives an empty table.
    std::vector<float> topology(static_cast<size_t>(kTopologyColumns) * static_cast<size_t>(std::max(rows, 0)));
    MEMRDR(ti, topology, status);
    if (status > 0) return fail();

    // 2. to 5. The values in their unit.
    std::vector<float> values;
    if (!mapValuesOf(request.name1, topology, values, status)) {
        if (status > 0) return fail();
        return;  // a cancelled unit: no map
    }
    // 5. The unit of the boundary flows that the read-out of a picked cell
    // shows.
    const bool difference = !FIXEDTEXT::isBlank(request.name2);
    boundaryFlowUnit(request.name1, difference);
    // 6. A difference: the second array's values subtracted where both
    // cells have one.
    if (difference) {
        if (request.refused) {
            const bool en = english();
            const std::vector<std::string> box = {
                en ? "Output of differences is impossible because" : "Differenzbildung nicht m\xF6glich, weil",
                en ? "time dependent topology and local grid refinement exist"
                   : "zeitabh\xE4ngige Topologie und lokale Netzverfeinerung existieren"};
            TLV::GRWMESSG(box, 2, 1);
            return;
        }
        std::vector<float> second;
        // Reading the second array overwrites the unit text, so the first one is put back below.
        // Just the text is restored: unit answers given meanwhile are meant to stay remembered.
        const SavedMapChoices kept = gChoices;
        if (!mapValuesOf(request.name2, topology, second, status)) {
            if (status > 0) return fail();
            return;
        }
        gChoices.unit = kept.unit;
        // The comparison statistics are left out if the two arrays were matched by cell.
        if (!differences(request.name1, request.name2, topology, values, second, status, !request.matchedByCell))
            return fail();
    }

    std::string output;
    if (!TLV::folderOf("geoout", output, status)) return fail();
    output = FIXEDTEXT::trimRight(output);
    while (!output.empty() && output.back() == INSTALL.pathSeparator) output.pop_back();
    std::span<double> xs, ys;
    int32_t capacity = 0;
    if (!GEOISOL::graphicBlockThere(status) || !DISPLAY::graphicBlock(xs, ys, capacity, status)) return fail();

    // 7. to 12. One map per layer choice.
    for (;;) {
        // Fresh for every pass; the loop ends when the user cancels the choice, when a command is
        // pending, or when there is no other layer to offer.
        LayerFlags flags;
        int32_t layer = 1;
        if (!chooseLayers(flags, layer)) return;
        gChoices.lastLayer = layer;
        // 8. The map cell table.
        TLV::MOUSE.volumes = GEOSZUORD(topology, flags, request.xmin, request.xmax, request.ymin, request.ymax,
                                       difference);
        TLV::MOUSE.parameterTableFailed = false;  // a new map reads its table afresh
        TLV::MOUSE.cacheIndex = 0;
        TLV::MOUSE.cacheText.clear();
        TLV::MOUSE.refinementCodeStyle = GRID::gridDescription().layoutKind;
        // 9. and 10. The result name and the map.
        const std::string name = GEONAME(request.name1, request.name2, layer);
        if (TLV::MOUSE.volumes.empty()) emptyMapNote(name, topology, request);
        const std::string lin = resultFile(output, name, ".lin");
        Block b{xs, ys, capacity, 0};
        if (!b.frame(request.xmin, request.xmax, request.ymin, request.ymax, status)) return fail();
        // Each of these comment lines names the file for the elements that follow, so it must be
        // pushed before they are written: .bls for the shading, .lin for the topography and .bln
        // for values and grid.
        commentFor(output, resultFile(output, name, ".bls"), name, ".bls");
        GEOBGSHA(b, topology, flags, request.xmin, request.xmax, request.ymin, request.ymax, status);
        if (status > 0) return fail();
        // The topography layer: the map's own ".top" file, under its name
        // or under the shorter names of earlier versions, else the one the
        // user chooses (offered for every map while the map has none).
        bool topDone = false;
        std::string top = resultFile(output, name, ".top");
        if (!fileThere(top, status)) {
            if (status > 0) return fail();
            // The first existing file wins. If none exists, top keeps the map's own name, which is
            // then passed on to ISOTOPSK.
            for (const std::string& e : earlierNames(request.name1, request.name2, layer)) {
                const std::string earlier = resultFile(output, e, ".top");
                const bool there = fileThere(earlier, status);
                if (status > 0) return fail();
                if (there) {
                    top = earlier;
                    break;
                }
            }
        }
        // The two chunks are used as a pair, so the shorter one sets how many points fit.
        const int32_t points = static_cast<int32_t>(std::min(request.chunk1.size(), request.chunk2.size()));
        TLV::ISOTOPSK(TLV::TopographyLayer{top, request.xmin, request.xmax, request.ymin, request.ymax, xs, ys, capacity,
                                           request.chunk1, request.chunk2, points},
                      topDone, b.position, status);
        if (status > 0) return fail();
        commentFor(output, lin, name, ".lin");
        if (!b.frame(request.xmin, request.xmax, request.ymin, request.ymax, status)) return fail();
        GEOWERTE(xs, ys, b.position, capacity, values, topology, flags, request.xmin, request.xmax, request.ymin,
                 request.ymax, status);
        if (status > 0) return fail();
        commentFor(output, resultFile(output, name, ".bln"), name, ".bln");
        GEOGITTER(xs, ys, capacity, b.position, topology, request.xmin, request.xmax, request.ymin, request.ymax,
                  highestGrid(topology), flags, status);
        if (status > 0) return fail();
        // Published only after the last element is written, so the display sees the complete
        // block.
        TLV::BLOCK.blockLength = b.position;

        // 11. The display, then the saves the user asks for.
        TLV::MenuRequests& requests = TLV::REQUESTS;
        const int32_t scratch = static_cast<int32_t>(std::min(request.chunk1.size(), request.chunk2.size()));
        // The pointer names the cell under it and its parameters while the
        // map is shown.
        TLV::MOUSE.volumesShown = true;
        DISPLAY::ISOPSHOW_CONT(FIXEDTEXT::fit(lin, 256), FIXEDTEXT::fit("dummy", 32), request.chunk1, request.chunk2,
                               scratch, true, status);
        // Switched off before status is examined, so a failed display does not leave the pointer
        // read-out active.
        TLV::MOUSE.volumesShown = false;
        if (status > 0) return fail();
        // The table a picked cell's line had open is closed.
        std::string line(64, ' ');
        PARAMETERS::ISOPARRD(0, 0, line, status);
        if (status > 0) return fail();
        if (TLV::BLOCK.graphicChanged && !requests.save &&
            TLV::DAFFIRM(english() ? "Do you want to save the changed graphic?"
                                   : "Wollen Sie die redigierte Grafik nicht doch sichern?",
                         2))
            requests.save = true;
        // Copied before the save dialog runs, so the decision to leave the loop rests on what was
        // requested while the map was shown.
        const bool command = requests.tool || requests.project || requests.exit;
        if (requests.save) {
            requests.save = false;
            // Drops the four characters of ".lin" to get the same path with ".plt".
            std::string file = lin.substr(0, lin.size() - 4) + ".plt";
            const std::array<std::string, 2> extras = {"", "dat"};
            // The map was drawn here: its layer file result/<name>.lin is
            // where it is saved, no file it was read from.
            const TLV::ComposedBlock composed;
            int32_t choice = 0;
            // Choice 1 writes the table of values and then offers the dialog again, so a user can
            // save the table and the graphic in one go. Any other choice ends the loop.
            do {
                choice = 0;
                TLV::ISOOTHER(FIXEDTEXT::trimRight(name) + ".lin", lin, file, extras, 1, choice,
                              {request.chunk1, request.chunk2, scratch, xs, ys, capacity}, status);
                if (status > 0) return fail();
                if (choice == 1) {
                    GEOASDAT(file, gChoices.labelled, status);
                    if (status > 0) return fail();
                }
            } while (choice == 1);
        }
        if (command) return;
        // 12. The next layer choice, unless there is no other.
        const std::string a = FIXEDTEXT::trimRight(request.name1);
        // With a single layer the next question would have nothing new to offer. A plain map of
        // the pavgel array also ends after one pass, while a difference with it goes on.
        if (GRID::gridDescription().l <= 1 || (a.starts_with(ARR::pavgel) && !difference)) return;
    }
}

}  // namespace SAVEDMAPS

VELDRA_SUBSYSTEM(toolbox_saved_maps, SAVEDMAPS::resetSavedMapChoices)
