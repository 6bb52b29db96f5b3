/*
 * Compares two loaded fields cell by cell, writes the table of differences (run 1 minus run 2) and
 * shows the overall figures. TLCOMPUP fills a CompareRun and passes it through a fixed list of
 * steps: grids, run 1's field, run 2's field, statistics, table, box. The arrays are fetched from
 * the store by name, so the caller must have loaded them and set COMPARESTATE.elements. The order
 * of the steps is binding, because run 2's buffer first serves for run 1's heads and run 2 reuses
 * the unit chosen for run 1. COMPARESTATE keeps the choices between calls, gSummary the last
 * figures.
 */
#include "tlcompup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/tools/grid/comparison.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/savedmaps/geosav_rules.h"
#include "toolbox/tools/contour/isomax.h"
#include "toolbox/tools/contour/isoname.h"
#include "foundation/store/memory.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_steps.h"

namespace COMPARE {

// Shared with the caller, which sets elements before TLCOMPUP; the unit choices in it outlive a
// single comparison.
CompareState COMPARESTATE;

namespace {

// Emptied when TLCOMPUP starts and filled only by writeTable, so a comparison that stops earlier
// leaves it empty.
CompareSummary gSummary;

// Marks a cell without a value. The tests compare with 5e37, half its size, and not with the
// marker itself, so they do not depend on exact equality.
constexpr float kNoValue = -1.0e38f;
// Floats per topology row, with columns counted from 0. The code reads the magnifier, column, row
// and layer in 0 to 3, the bottom in 6 and the kf in 10; column 6 of element 2 is t[30].
constexpr int32_t kColumns = 12;
// The grids are the main grid and magnifiers 1 to 99; the table of a grid
// holds its layers, at most the 127 of the cell index, and the sum row.
constexpr int32_t kLargestCount = 99;
constexpr int32_t kLargestLayers = GRIDKEYS::kLargestLayer;

bool english() {
    return INSTALL.language == 1;
}

float at(std::span<const float> t, size_t e, size_t c) {
    return t[e * kColumns + c];
}

int32_t nearest(float v) {
    // The topology keeps whole numbers as floats. Rounding turns 2.9999 into 3, where a plain cast
    // would give 2.
    return static_cast<int32_t>(std::lround(v));
}

char character(std::string_view text, size_t k) {
    // Positions count from one, and one past the end gives a blank, so short names can be tested
    // without a length check.
    return k >= 1 && k <= text.size() ? text[k - 1] : ' ';
}

// A name with its first two characters replaced (characters 3 to 12 kept).
std::string withPrefix(std::string_view prefix, std::string_view name) {
    // Padding to 12 characters first keeps substr valid for short names. "h_" with r120200701
    // gives h_20200701, the name under which the caller loaded the heads of that time.
    const std::string n = FIXEDTEXT::fit(name, 12);
    return FIXEDTEXT::trimRight(std::string(prefix) + n.substr(2, 10));
}

void nameMessage(int32_t number, std::string_view name, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(name), 64), 64);
    CATMESS("GEOISOL", number, v, status);
    // Callers return false after this message, and a failed step needs a positive status.
    if (status <= 0) status = 1;
}

// Reads the named array of n reals (a saved array by its label, under its
// store name) into the buffer; a missing array or one of another length is
// GEOISOL 90 with its name.
bool readField(std::string_view name, std::span<float> buffer, int32_t& status) {
    const std::string trimmed = FIXEDTEXT::trimRight(name);
    const int32_t index = MEMNR(GEOISOL::storeName(trimmed));
    if (index == 0) {
        nameMessage(90, trimmed, status);
        return false;
    }
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status > 0) return false;
    int32_t type = 0;
    MEMTYP(index, type, status);
    if (status > 0) return false;
    // Dimensions below 1 do not count, so the shape is free as long as the product fits: for 500
    // elements the topology passes as 12 by 500 or as a flat 6000. The count must equal the
    // buffer's size exactly; a larger buffer is refused as well.
    int64_t count = std::max(d1, 1);
    for (const int32_t d : {d2, d3, d4})
        if (d >= 1) count *= d;
    if (type != MEMORYMOD::kReal || length != 4 || count != static_cast<int64_t>(buffer.size())) {
        nameMessage(90, trimmed, status);
        return false;
    }
    MEMRDR(index, buffer, status);
    return status <= 0;
}

// The grid cell key of a topology row (magnifier, column, row, layer).
GRID::ComparisonStatistics::Cell cellKey(std::span<const float> t, size_t e) {
    GRID::ComparisonStatistics::Cell c;
    // A negative first column marks a packed row: column 1 then holds the bits of an integer key
    // and not a number. They are copied bit by bit, since converting the float's value would
    // destroy the key, and INDEXPK splits the key into the four indices.
    if (at(t, e, 0) >= 0.0f) {
        c.grid = nearest(at(t, e, 0));
        c.column = nearest(at(t, e, 1));
        c.row = nearest(at(t, e, 2));
        c.layer = nearest(at(t, e, 3));
    } else {
        int32_t key = 0;
        const float packed = at(t, e, 1);
        std::memcpy(&key, &packed, sizeof key);
        TLV::INDEXPK(2, key, c.grid, c.column, c.row, c.layer);
    }
    return c;
}

// Marks the cells whose head lies below bottom + offset.
void dryCells(std::span<const float> t, std::span<const float> heads, float offset, std::span<float> values) {
    // With bottom 10.0 and offset 0.01 a head of 10.005 makes the cell dry, while 10.02 keeps its
    // value. A head that is itself the no-value marker lies below any bottom and removes the value
    // too.
    for (size_t e = 0; e < values.size(); ++e)
        if (heads[e] < at(t, e, 6) + offset) values[e] = kNoValue;
}

// A unit asked once: the remembered choice, else the list; a cancel is not
// remembered. 0 when the user gave no unit.
int32_t unitChoice(int32_t& remembered, const SAVEDMAPS::UnitList& units) {
    // A remembered number outside the list, such as the initial state or one from a longer list,
    // leads to the question again.
    if (remembered >= 1 && remembered <= static_cast<int32_t>(units.items.size())) return remembered;
    std::vector<std::string> items;
    for (const std::string& u : units.items) items.push_back(FIXEDTEXT::fit(u, 10));
    const int32_t k = TLV::GETSELKT(english() ? "Output in" : "Ausgabe in", items, static_cast<int32_t>(items.size()),
                                    items[static_cast<size_t>(units.preselected - 1)]);
    // The 0 returned here makes the calling step stop the comparison, and the question appears
    // again next time.
    if (k < 1 || k > static_cast<int32_t>(items.size())) return 0;
    remembered = k;
    return k;
}

// Densities in the unit: factor on every value, a product below 1e-9 no
// value.
void densityUnits(double factor, std::span<float> values) {
    for (float& v : values) {
        // Written as a negated comparison so that a NaN is skipped together with the no-value
        // marker.
        if (!(std::fabs(v) < 5.0e37f)) continue;
        const double w = static_cast<double>(v) * factor;
        // With factor 1000 a density of 2e-6 becomes 2e-3, but 1e-13 becomes 1e-10 and is dropped.
        // Negative products fall under the same limit.
        v = w < 1.0e-9 ? kNoValue : static_cast<float>(w);
    }
}

void negativeLogarithm(std::span<float> values) {
    // A value of 1e-7 becomes 7. The no-value marker is negative and therefore passes unchanged,
    // as gatherStatistics needs it.
    for (float& v : values)
        if (v > 0.0f && v < 5.0e37f) v = -std::log10(v);
}

// Darcy (1) or distance (2) velocity of a stored velocity through the
// porosities of the cell's kf; any other kind leaves the values.
void velocityKind(std::span<const float> t, int32_t kind, std::span<float> values) {
    // Kind 3 and a cancelled question (no valid kind) both leave the stored velocity as it is.
    if (kind != 1 && kind != 2) return;
    for (size_t e = 0; e < values.size(); ++e) {
        float& v = values[e];
        if (!(std::fabs(v) < 5.0e37f)) continue;
        float ne = 0.0f, nr = 0.0f;
        SAVEDMAPS::GEOKFN(at(t, e, 10), ne, nr);
        // With v = 2, ne = 0.2 and nr = 0.05, kind 1 gives 2 * 0.25 = 0.5 and kind 2 gives 0.5 /
        // 0.2 = 2.5.
        v = kind == 1 ? v * (ne + nr) : v * (ne + nr) / ne;
    }
}

// The box's place of a cell: the magnifier (its character, or its number
// with the two-character layout) in 3, column and row in 4, layer in 3,
// each number after a blank and whole however wide.
std::string boxCell(const GRID::ComparisonStatistics::Cell& c) {
    char t[96];
    if (TLVDATA.lupewidth == 2) {
        std::snprintf(t, sizeof t, " at%3d %3d %3d %2d", c.grid, c.column, c.row, c.layer);
    } else {
        // The 32 characters cover grids 0 to 31: grid 10 shows as a and 31 as v. Any other number
        // shows as an asterisk, so the string is never read outside its range.
        const char code = c.grid >= 0 && c.grid <= 31 ? "0123456789abcdefghijklmnopqrstuv"[c.grid] : '*';
        std::snprintf(t, sizeof t, " at  %c %3d %3d %2d", code, c.column, c.row, c.layer);
    }
    return t;
}

}  // namespace

void resetCompareState() {
    // Forgets the remembered units as well as the last figures, so the next comparison asks for
    // its unit again.
    COMPARESTATE = CompareState{};
    gSummary = CompareSummary{};
}

const CompareSummary& lastComparison() {
    // The caller gets a reference to the shared summary, which the next TLCOMPUP call overwrites;
    // copy it to keep the figures.
    return gSummary;
}

FieldKind firstKind(std::string_view name1) {
    // Fitting to two characters makes n[0] readable even for an empty name. "rp" has to be tested
    // before the general 'r', or pH fields would be taken for densities.
    const std::string n = FIXEDTEXT::fit(name1, 2);
    if (n == "h_" || n == "hm" || n == "hq" || n == "hw") return FieldKind::Heads;
    if (n == "rp") return FieldKind::PH;
    if (n[0] == 'r') return FieldKind::Density;
    if (n[0] == 'q') return FieldKind::Flow;
    if (n[0] == 'v') return FieldKind::Velocity;
    return FieldKind::Unclassified;
}

FieldKind secondKind(std::string_view name2, FieldKind first) {
    const std::string n = FIXEDTEXT::fit(name2, 2);
    if (n == "hc" || n == "hm" || n == "hq" || n == "hw") return FieldKind::Heads;
    if (n == "rp") return FieldKind::PH;
    if (n[0] == 'q') return FieldKind::Flow;
    if (n[0] == 'v') return FieldKind::Velocity;
    // Run 2's name has lost its second character to "c", so rc20200701 no longer shows whether it
    // came from rp or from r1. The kind of run 1's field settles it, which is why a density is
    // never recognised here by its own letters.
    return first;
}

bool componentDensity(std::string_view name1) {
    // True for r_, r1 to r9 and ra to rf. Only these lead to the question for a concentration
    // unit; r0 and rp do not.
    const char c = character(name1, 2);
    return character(name1, 1) == 'r' && (c == '_' || (c >= '1' && c <= '9') || (c >= 'a' && c <= 'f'));
}

namespace {

// What the steps of one comparison share.
struct CompareRun {
    // The names are views and the fields spans of the caller's memory, so a CompareRun must not
    // outlive the TLCOMPUP call that fills it.
    std::string_view code1, code2, name1, name2;
    bool commandLine = false;
    bool en = false;
    std::string unit = FIXEDTEXT::fit("m NHN", 10);
    size_t count = 0;
    std::span<float> t, f, fc;  // the topology and the two fields
    int32_t magnifiers = 0, mainLayers = 0;
    std::vector<GEOISOL::Refinement> grids;
    std::vector<int32_t> layers;
    FieldKind kind1 = FieldKind::Unclassified;
    // factor and perArea are set while run 1's field is converted and applied again to run 2's,
    // which keeps both sides of the difference in one unit.
    double factor = 1.0;
    bool perArea = false, magnitude = false;
    // Built only once the layers are known. The table and the box read it without a test, so they
    // must come after gatherStatistics.
    std::optional<GRID::ComparisonStatistics> statistics;
    std::string a, file;  // the field's name and the table
    bool save = true;
};

using TLV::Step;

// The topology; the grids: the main grid's layers F, each magnifier's own
// layers.
Step readGrids(CompareRun& s, int32_t& status) {
    if (!readField(ARR::topology, s.t, status)) return Step::fail;
    s.magnifiers = GEOISOL::refinementCount();
    if (s.magnifiers > kLargestCount) {
        CatValues v;
        v.i(s.magnifiers);
        CATMESS("GEOISOL", 310, v, status);
        return Step::fail;
    }
    // The main grid has no layer count of its own here, so the largest layer among the rows with
    // grid number 0 is taken. Layers 1, 2 and 3 give 3; packed rows, whose first column is
    // negative, do not count.
    for (size_t e = 0; e < s.count; ++e)
        if (at(s.t, e, 0) == 0.0f) s.mainLayers = std::max(s.mainLayers, nearest(at(s.t, e, 3)));
    // The index is the magnifier's number. Entry 0 stands for the main grid and stays empty, as
    // layers[0] holds its count.
    s.grids.assign(static_cast<size_t>(s.magnifiers) + 1, GEOISOL::Refinement{});
    s.layers = {s.mainLayers};
    for (int32_t v = 1; v <= s.magnifiers; ++v) {
        s.grids[static_cast<size_t>(v)] = GEOISOL::refinement(v);
        s.layers.push_back(std::max(s.grids[static_cast<size_t>(v)].layers, 0));
    }
    for (const int32_t l : s.layers) {
        if (l > kLargestLayers) {
            CatValues v;
            v.i(l);
            CATMESS("GEOISOL", 310, v, status);
            return Step::fail;
        }
    }
    return Step::next;
}

// Run 1's flows or velocities in the unit asked for.
Step flowUnits(CompareRun& s) {
    const bool en = s.en;
    const bool flow = s.kind1 == FieldKind::Flow;
    const SAVEDMAPS::UnitList units = flow ? SAVEDMAPS::flowUnits() : SAVEDMAPS::velocityUnits();
    const int32_t k = unitChoice(flow ? COMPARESTATE.flowUnit : COMPARESTATE.velocityUnit, units);
    // Cancelling the unit list ends the comparison without a table and without an error.
    if (k < 1) return Step::stop;
    s.unit = FIXEDTEXT::fit(units.items[static_cast<size_t>(k - 1)], 10);
    s.factor = units.factors[static_cast<size_t>(k - 1)];
    // Tied to the place in the list: only the seventh flow unit is taken per area, so a change to
    // the order of SAVEDMAPS::flowUnits must be followed here.
    s.perArea = flow && k == 7;
    SAVEDMAPS::convertUnits(SAVEDMAPS::Kind::Flow, s.t, s.factor, s.perArea, 3, s.f);
    if (!flow) {
        const std::vector<std::string> items = en ? std::vector<std::string>{"v_Darcy", "v_distance", "v_migration"}
                                                  : std::vector<std::string>{"v_Filter", "v_Abstand", "v_Migration"};
        std::vector<std::string> fitted;
        for (const std::string& i : items) fitted.push_back(FIXEDTEXT::fit(i, 12));
        // Asked for every comparison, unlike the units. The answer goes into COMPARESTATE because
        // convertSecond applies the same kind to run 2.
        COMPARESTATE.velocityKind = TLV::GETSELKT(en ? "Output of the velocity as" : "Ausgabe der Geschwindigkeit als",
                                                  fitted, 3, fitted[2]);
        velocityKind(s.t, COMPARESTATE.velocityKind, s.f);
    }
    return Step::next;
}

// Run 1's field in the unit.
Step convertFirst(CompareRun& s, int32_t& status) {
    s.kind1 = firstKind(s.name1);
    COMPARESTATE.lastKind = s.kind1;
    const std::span<float> t = s.t, f = s.f;
    if (!readField(s.name1, f, status)) return Step::fail;
    switch (s.kind1) {
        case FieldKind::Heads:
            // A head counts only if it stands at least 0.1 above the bottom and the cell passes
            // both limits on columns 10 and 9. Marking run 1 alone is enough, because
            // gatherStatistics drops a cell as soon as one of the two fields has no value.
            for (size_t e = 0; e < s.count; ++e)
                if (f[e] < at(t, e, 6) + 0.1f || at(t, e, 10) <= 1.0e-7f || at(t, e, 9) < 0.011f) f[e] = kNoValue;
            break;
        case FieldKind::Density:
        case FieldKind::PH: {
            // Run 2's buffer is borrowed for run 1's heads to save a further array. convertSecond
            // overwrites it later, so it must not run before this step.
            if (!readField(withPrefix("h_", s.name1), s.fc, status)) return Step::fail;
            dryCells(t, s.fc, 0.01f, f);
            if (s.kind1 == FieldKind::PH) {
                // A pH has no unit to choose, so the factor and its lower limit are not applied to
                // it.
                negativeLogarithm(f);
                break;
            }
            if (componentDensity(s.name1)) {
                const SAVEDMAPS::UnitList units = SAVEDMAPS::concentrationUnits();
                const int32_t k = unitChoice(COMPARESTATE.concentrationUnit, units);
                if (k < 1) return Step::stop;
                s.unit = FIXEDTEXT::fit(units.items[static_cast<size_t>(k - 1)], 10);
                s.factor = units.factors[static_cast<size_t>(k - 1)];
            }
            densityUnits(s.factor, f);
            break;
        }
        case FieldKind::Flow:
        case FieldKind::Velocity:
            return flowUnits(s);
        case FieldKind::Unclassified:
            break;
    }
    return Step::next;
}

// Run 2's field the same way (its heads unmarked).
Step convertSecond(CompareRun& s, int32_t& status) {
    const FieldKind kind2 = secondKind(s.name2, s.kind1);
    if (!readField(s.name2, s.fc, status)) return Step::fail;
    switch (kind2) {
        case FieldKind::Density:
        case FieldKind::PH: {
            // The heads need an array of their own here, since both shared buffers are taken: f
            // holds run 1's converted field and fc run 2's.
            std::vector<float> heads(s.count);
            if (!readField(withPrefix("hc", s.name2), heads, status)) return Step::fail;
            dryCells(s.t, heads, 0.01f, s.fc);
            if (kind2 == FieldKind::PH)
                negativeLogarithm(s.fc);
            else
                densityUnits(s.factor, s.fc);
            break;
        }
        case FieldKind::Flow:
        case FieldKind::Velocity:
            // No question is asked for run 2; it takes the factor found for run 1. Different units
            // would make the difference meaningless.
            SAVEDMAPS::convertUnits(SAVEDMAPS::Kind::Flow, s.t, s.factor, s.perArea, 3, s.fc);
            if (kind2 == FieldKind::Velocity) velocityKind(s.t, COMPARESTATE.velocityKind, s.fc);
            break;
        case FieldKind::Heads:
        case FieldKind::Unclassified:
            break;
    }
    return Step::next;
}

// The statistics, cell by cell in topology order.
Step gatherStatistics(CompareRun& s, int32_t&) {
    s.magnitude = s.kind1 == FieldKind::Flow || s.kind1 == FieldKind::Velocity;
    // Built here and not earlier, because it needs the layer counts that readGrids has collected.
    GRID::ComparisonStatistics& statistics = s.statistics.emplace(s.layers, s.mainLayers);
    const std::span<float> f = s.f, fc = s.fc;
    for (size_t e = 0; e < s.count; ++e) {
        // One missing side is enough to leave the cell out; otherwise the marker would enter the
        // difference as a number of about 1e38.
        if (f[e] < -5.0e37f || fc[e] < -5.0e37f) {
            f[e] = kNoValue;
            continue;
        }
        const float d = f[e] - fc[e];
        const float value = f[e];
        // The buffers change their meaning: f now holds the difference and fc run 1's value. With
        // 12.5 in run 1 and 12.0 in run 2 they end as 0.5 and 12.5. Nothing after this loop may
        // read them as the two fields.
        f[e] = d;
        fc[e] = value;
        GRID::ComparisonStatistics::Cell c = cellKey(s.t, e);
        if (c.grid < 0 || c.grid > s.magnifiers) continue;
        int32_t K = c.layer;
        if (c.grid >= 1) {
            const GEOISOL::Refinement& r = s.grids[static_cast<size_t>(c.grid)];
            if (r.active) {
                const int32_t z = std::max(r.layerFactor, 1);
                // Turns a magnifier's own layer into the main grid's layer, where z layers of the
                // magnifier share one main layer and layer 1 lies in mg1. With z = 3 and mg1 = 2,
                // layers 1 to 3 give 2 and layer 4 gives (4 + 2) / 3 + 2 - 1 = 3. Raising z to at
                // least 1 avoids a division by zero.
                K = (c.layer + z - 1) / z + r.mg1 - 1;
            }
        }
        // Flows and velocities enter the mean value by their size, so that opposite directions do
        // not cancel out. The difference d keeps its sign in each case.
        statistics.add(c.grid, c.layer, K, d, s.magnitude ? std::fabs(value) : value, c);
    }
    return Step::next;
}

// The table, and the summary of the overall figures.
Step writeTable(CompareRun& s, int32_t& status) {
    const bool en = s.en;
    std::string output;
    if (!TLV::folderOf("geoout", output, status)) return Step::fail;
    output = FIXEDTEXT::trimRight(output);
    while (!output.empty() && output.back() == INSTALL.pathSeparator) output.pop_back();
    s.a = FIXEDTEXT::trimRight(s.name1);
    s.file = output + INSTALL.pathSeparator + "result" + INSTALL.pathSeparator + s.a + ".cmp";
    const std::string title = (en ? "Comparison " : "Vergleich ") + FIXEDTEXT::trimRight(s.code1) +
                              (en ? " and " : " und ") + FIXEDTEXT::trimRight(s.code2) +
                              (en ? ", file: " : ", Datei: ") + s.a + " in " + s.unit;
    // In the menu the table is named after the field without its day, so
    // that two fields of one month share it: an existing table is replaced
    // only when the user says so.
    if (!s.commandLine) {
        std::error_code ec;
        // If the check itself fails, the file is treated as existing and the user is asked, rather
        // than a table being replaced unnoticed. The German text is split after \xFC because the
        // following b would be read as another hexadecimal digit.
        if (std::filesystem::exists(s.file, ec) || ec)
            s.save = TLV::DAFFIRM(en ? "File " + s.file + " exists, overwrite?"
                                     : "Datei " + s.file + " existiert, \xFC" "berschreiben?",
                                  2);
    }
    // On the command line save keeps its initial true, so an existing table is replaced without a
    // question.
    if (s.save) {
        s.statistics->write(s.file, title, s.magnitude, TLVDATA.lupewidth == 2 ? 2 : 1, status);
        if (status > 0) return Step::fail;
    }
    const GRID::ComparisonStatistics::Entry& all = s.statistics->overall();
    // The figures are kept even if the user declines the table; written tells the two cases apart.
    // With a count of 0 the means are set to 0, so count has to be looked at before they are used.
    gSummary.written = s.save;
    gSummary.file = s.file;
    gSummary.unit = s.unit;
    gSummary.count = all.count;
    gSummary.minimum = all.min;
    gSummary.maximum = all.max;
    gSummary.meanDifference = all.count > 0 ? all.sum / static_cast<double>(all.count) : 0.0;
    gSummary.meanValue = all.count > 0 ? all.sumF / static_cast<double>(all.count) : 0.0;
    return Step::next;
}

// The information box of the overall figures (not on the command line).
Step showSummary(CompareRun& s, int32_t&) {
    if (s.commandLine) return Step::next;
    const bool en = s.en;
    const GRID::ComparisonStatistics::Entry& all = s.statistics->overall();
    const std::string u = " " + s.unit;
    std::vector<std::string> box = {"Tlcompar"};
    // The extreme cells mean something only when at least one cell was counted, so they are named
    // in this branch alone.
    if (all.count > 0) {
        box.push_back(" min(f-fc) >=" + GRID::scientific(gSummary.minimum).insert(0, 1, ' ') + u);
        box.push_back(boxCell(all.minCell));
        box.push_back(" max(f-fc) <=" + GRID::scientific(gSummary.maximum).insert(0, 1, ' ') + u);
        box.push_back(boxCell(all.maxCell));
        box.push_back(" avg(f-fc)  =" + GRID::scientific(gSummary.meanDifference).insert(0, 1, ' ') + u);
        box.push_back(std::string(s.magnitude ? " avg(|f|)   =" : " avg(f)     =") +
                      GRID::scientific(gSummary.meanValue).insert(0, 1, ' ') + u);
    } else {
        // No cell has a value in both runs: nothing to name.
        box.push_back(en ? " No cell has a value in both runs." : " Keine Zelle hat in beiden Varianten einen Wert.");
    }
    box.push_back(" ");
    box.push_back(s.save ? "details: " + s.a + ".cmp"
                         : s.a + (en ? ".cmp kept, details not saved" : ".cmp behalten, Details nicht gespeichert"));
    // Each line is brought to the same 64 characters; a longer one, for instance with a long field
    // name, loses its end.
    for (std::string& line : box) line = FIXEDTEXT::fit(line, 64);
    TLV::GRWMESSG(box, static_cast<int32_t>(box.size()), 2);
    return Step::next;
}

}  // namespace

void TLCOMPUP(std::string_view code1, std::string_view code2, std::string_view name1, std::string_view name2,
              std::span<float> topology, std::span<float> field1, std::span<float> field2, bool commandLine,
              int32_t& status) {
    status = 0;
    gSummary = CompareSummary{};
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlcompup");
    };
    CompareRun s;
    s.code1 = code1;
    s.code2 = code2;
    s.name1 = name1;
    s.name2 = name2;
    s.commandLine = commandLine;
    s.en = english();
    const int32_t n = std::max(COMPARESTATE.elements, 0);
    s.count = static_cast<size_t>(n);
    // The buffers may be larger than needed, as the caller rounds them up to whole units of eight
    // bytes, but not smaller. The spans below are cut to the exact size because readField insists
    // on equality.
    if (topology.size() < kColumns * s.count || field1.size() < s.count || field2.size() < s.count) {
        nameMessage(90, ARR::topology, status);
        return fail();
    }
    s.t = topology.first(kColumns * s.count);
    s.f = field1.first(s.count);
    s.fc = field2.first(s.count);
    const Step ended = TLV::runSteps(
        s, status, {readGrids, convertFirst, convertSecond, gatherStatistics, writeTable, showSummary});
    // Only a failed step reaches the traceback. A step that stops after a cancel leaves status at
    // 0, and the caller goes on as after a finished comparison.
    if (ended == Step::fail) fail();
}

}  // namespace COMPARE

// Registers resetCompareState, so any further global state added to the comparison has to be
// cleared in that function too.
VELDRA_SUBSYSTEM(toolbox_compare_state, COMPARE::resetCompareState)
