#include "tlcompup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/tools/grid/comparison.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/savedmaps/geosav_rules.h"
#include "toolbox/tools/contour/isomax.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"

namespace COMPARE {

CompareState COMPARESTATE;

namespace {

CompareSummary gSummary;

constexpr float kNoValue = -1.0e38f;
constexpr int32_t kColumns = 12;
// The table of a grid holds layers 1 to 99 and the sum row; the grids are
// the main grid and magnifiers 1 to 99.
constexpr int32_t kLargestCount = 99;

bool english() {
    return INSTALL.language == 1;
}

float at(std::span<const float> t, size_t e, size_t c) {
    return t[e * kColumns + c];
}

int32_t nearest(float v) {
    return static_cast<int32_t>(std::lround(v));
}

char character(std::string_view text, size_t k) {
    return k >= 1 && k <= text.size() ? text[k - 1] : ' ';
}

// A name with its first two characters replaced (characters 3 to 12 kept).
std::string withPrefix(std::string_view prefix, std::string_view name) {
    const std::string n = FIXEDTEXT::fit(name, 12);
    return FIXEDTEXT::trimRight(std::string(prefix) + n.substr(2, 10));
}

void nameMessage(int32_t number, std::string_view name, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(name), 64), 64);
    CATMESS("GEOISOL", number, v, status);
    if (status <= 0) status = 1;
}

// Reads the named array of n reals into the buffer; a missing array or one
// of another length is GEOISOL 90 with its name.
bool readField(std::string_view name, std::span<float> buffer, int32_t& status) {
    const std::string trimmed = FIXEDTEXT::trimRight(name);
    const int32_t index = MEMNR(trimmed);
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
    for (size_t e = 0; e < values.size(); ++e)
        if (heads[e] < at(t, e, 6) + offset) values[e] = kNoValue;
}

// A unit asked once: the remembered choice, else the list; a cancel is not
// remembered. 0 when the user gave no unit.
int32_t unitChoice(int32_t& remembered, const SAVEDMAPS::UnitList& units) {
    if (remembered >= 1 && remembered <= static_cast<int32_t>(units.items.size())) return remembered;
    std::vector<std::string> items;
    for (const std::string& u : units.items) items.push_back(FIXEDTEXT::fit(u, 10));
    const int32_t k = TLV::GETSELKT(english() ? "Output in" : "Ausgabe in", items, static_cast<int32_t>(items.size()),
                                    items[static_cast<size_t>(units.preselected - 1)]);
    if (k < 1 || k > static_cast<int32_t>(items.size())) return 0;
    remembered = k;
    return k;
}

// Densities in the unit: factor on every value, a product below 1e-9 no
// value.
void densityUnits(double factor, std::span<float> values) {
    for (float& v : values) {
        if (!(std::fabs(v) < 5.0e37f)) continue;
        const double w = static_cast<double>(v) * factor;
        v = w < 1.0e-9 ? kNoValue : static_cast<float>(w);
    }
}

void negativeLogarithm(std::span<float> values) {
    for (float& v : values)
        if (v > 0.0f && v < 5.0e37f) v = -std::log10(v);
}

// Darcy (1) or distance (2) velocity of a stored velocity through the
// porosities of the cell's kf; any other kind leaves the values.
void velocityKind(std::span<const float> t, int32_t kind, std::span<float> values) {
    if (kind != 1 && kind != 2) return;
    for (size_t e = 0; e < values.size(); ++e) {
        float& v = values[e];
        if (!(std::fabs(v) < 5.0e37f)) continue;
        float ne = 0.0f, nr = 0.0f;
        SAVEDMAPS::GEOKFN(at(t, e, 10), ne, nr);
        v = kind == 1 ? v * (ne + nr) : v * (ne + nr) / ne;
    }
}

// The box's place of a cell: the magnifier (its character, or its number
// with the two-character layout) in 3, column and row in 4, layer in 3.
std::string boxCell(const GRID::ComparisonStatistics::Cell& c) {
    char t[64];
    if (TLVDATA.lupewidth == 2) {
        std::snprintf(t, sizeof t, " at%3d%4d%4d%3d", c.grid % 1000, c.column % 10000, c.row % 10000, c.layer % 1000);
    } else {
        const char code = c.grid >= 0 && c.grid <= 31 ? "0123456789abcdefghijklmnopqrstuv"[c.grid] : '*';
        std::snprintf(t, sizeof t, " at  %c%4d%4d%3d", code, c.column % 10000, c.row % 10000, c.layer % 1000);
    }
    return t;
}

}  // namespace

void resetCompareState() {
    COMPARESTATE = CompareState{};
    gSummary = CompareSummary{};
}

const CompareSummary& lastComparison() {
    return gSummary;
}

FieldKind firstKind(std::string_view name1) {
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
    return first;
}

bool componentDensity(std::string_view name1) {
    const char c = character(name1, 2);
    return character(name1, 1) == 'r' && (c == '_' || (c >= '1' && c <= '9') || (c >= 'a' && c <= 'f'));
}

void TLCOMPUP(std::string_view code1, std::string_view code2, std::string_view name1, std::string_view name2,
              std::span<float> topology, std::span<float> field1, std::span<float> field2, bool commandLine,
              int32_t& status) {
    status = 0;
    gSummary = CompareSummary{};
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlcompup");
    };
    std::string unit = FIXEDTEXT::fit("m NHN", 10);
    const int32_t n = std::max(COMPARESTATE.elements, 0);
    const auto count = static_cast<size_t>(n);
    if (topology.size() < kColumns * count || field1.size() < count || field2.size() < count) {
        nameMessage(90, ARR::topology, status);
        return fail();
    }
    const std::span<float> t = topology.first(kColumns * count);
    const std::span<float> f = field1.first(count), fc = field2.first(count);
    if (!readField(ARR::topology, t, status)) return fail();

    // The grids: the main grid's layers F, each magnifier's own layers.
    const int32_t magnifiers = GEOISOL::refinementCount();
    if (magnifiers > kLargestCount) {
        CatValues v;
        v.i(magnifiers);
        CATMESS("GEOISOL", 310, v, status);
        return fail();
    }
    int32_t mainLayers = 0;
    for (size_t e = 0; e < count; ++e)
        if (at(t, e, 0) == 0.0f) mainLayers = std::max(mainLayers, nearest(at(t, e, 3)));
    std::vector<GEOISOL::Refinement> grids(static_cast<size_t>(magnifiers) + 1);
    std::vector<int32_t> layers = {mainLayers};
    for (int32_t v = 1; v <= magnifiers; ++v) {
        grids[static_cast<size_t>(v)] = GEOISOL::refinement(v);
        layers.push_back(std::max(grids[static_cast<size_t>(v)].layers, 0));
    }
    for (const int32_t l : layers) {
        if (l > kLargestCount) {
            CatValues v;
            v.i(l);
            CATMESS("GEOISOL", 310, v, status);
            return fail();
        }
    }

    // Run 1's field in the unit.
    const FieldKind kind1 = firstKind(name1);
    COMPARESTATE.lastKind = kind1;
    const bool en = english();
    double factor = 1.0;
    bool perArea = false;
    if (!readField(name1, f, status)) return fail();
    switch (kind1) {
        case FieldKind::Heads:
            for (size_t e = 0; e < count; ++e)
                if (f[e] < at(t, e, 6) + 0.1f || at(t, e, 10) <= 1.0e-7f || at(t, e, 9) < 0.011f) f[e] = kNoValue;
            break;
        case FieldKind::Density:
        case FieldKind::PH: {
            if (!readField(withPrefix("h_", name1), fc, status)) return fail();
            dryCells(t, fc, 0.01f, f);
            if (kind1 == FieldKind::PH) {
                negativeLogarithm(f);
                break;
            }
            if (componentDensity(name1)) {
                const SAVEDMAPS::UnitList units = SAVEDMAPS::concentrationUnits();
                const int32_t k = unitChoice(COMPARESTATE.concentrationUnit, units);
                if (k < 1) return;
                unit = FIXEDTEXT::fit(units.items[static_cast<size_t>(k - 1)], 10);
                factor = units.factors[static_cast<size_t>(k - 1)];
            }
            densityUnits(factor, f);
            break;
        }
        case FieldKind::Flow:
        case FieldKind::Velocity: {
            const bool flow = kind1 == FieldKind::Flow;
            const SAVEDMAPS::UnitList units = flow ? SAVEDMAPS::flowUnits() : SAVEDMAPS::velocityUnits();
            const int32_t k = unitChoice(flow ? COMPARESTATE.flowUnit : COMPARESTATE.velocityUnit, units);
            if (k < 1) return;
            unit = FIXEDTEXT::fit(units.items[static_cast<size_t>(k - 1)], 10);
            factor = units.factors[static_cast<size_t>(k - 1)];
            perArea = flow && k == 7;
            SAVEDMAPS::convertUnits(SAVEDMAPS::Kind::Flow, t, factor, perArea, 3, f);
            if (!flow) {
                const std::vector<std::string> items =
                    en ? std::vector<std::string>{"v_Darcy", "v_distance", "v_migration"}
                       : std::vector<std::string>{"v_Filter", "v_Abstand", "v_Migration"};
                std::vector<std::string> fitted;
                for (const std::string& i : items) fitted.push_back(FIXEDTEXT::fit(i, 12));
                COMPARESTATE.velocityKind =
                    TLV::GETSELKT(en ? "Output of the velocity as" : "Ausgabe der Geschwindigkeit als", fitted, 3,
                                  fitted[2]);
                velocityKind(t, COMPARESTATE.velocityKind, f);
            }
            break;
        }
        case FieldKind::Unclassified:
            break;
    }

    // Run 2's field the same way (its heads unmarked).
    const FieldKind kind2 = secondKind(name2, kind1);
    if (!readField(name2, fc, status)) return fail();
    switch (kind2) {
        case FieldKind::Density:
        case FieldKind::PH: {
            std::vector<float> heads(count);
            if (!readField(withPrefix("hc", name2), heads, status)) return fail();
            dryCells(t, heads, 0.01f, fc);
            if (kind2 == FieldKind::PH)
                negativeLogarithm(fc);
            else
                densityUnits(factor, fc);
            break;
        }
        case FieldKind::Flow:
        case FieldKind::Velocity:
            SAVEDMAPS::convertUnits(SAVEDMAPS::Kind::Flow, t, factor, perArea, 3, fc);
            if (kind2 == FieldKind::Velocity) velocityKind(t, COMPARESTATE.velocityKind, fc);
            break;
        case FieldKind::Heads:
        case FieldKind::Unclassified:
            break;
    }

    // The statistics, cell by cell in topology order.
    const bool magnitude = kind1 == FieldKind::Flow || kind1 == FieldKind::Velocity;
    GRID::ComparisonStatistics statistics(layers, mainLayers);
    for (size_t e = 0; e < count; ++e) {
        if (f[e] < -5.0e37f || fc[e] < -5.0e37f) {
            f[e] = kNoValue;
            continue;
        }
        const float d = f[e] - fc[e];
        const float value = f[e];
        f[e] = d;
        fc[e] = value;
        GRID::ComparisonStatistics::Cell c = cellKey(t, e);
        if (c.grid < 0 || c.grid > magnifiers) continue;
        int32_t K = c.layer;
        if (c.grid >= 1) {
            const GEOISOL::Refinement& r = grids[static_cast<size_t>(c.grid)];
            if (r.active) {
                const int32_t z = std::max(r.layerFactor, 1);
                K = (c.layer + z - 1) / z + r.mg1 - 1;
            }
        }
        statistics.add(c.grid, c.layer, K, d, magnitude ? std::fabs(value) : value, c);
    }

    // The table.
    std::string output;
    if (!TLV::folderOf("geoout", output, status)) return fail();
    output = FIXEDTEXT::trimRight(output);
    while (!output.empty() && output.back() == INSTALL.pathSeparator) output.pop_back();
    const std::string a = FIXEDTEXT::trimRight(name1);
    const std::string file = output + INSTALL.pathSeparator + "result" + INSTALL.pathSeparator + a + ".cmp";
    const std::string title = (en ? "Comparison " : "Vergleich ") + FIXEDTEXT::trimRight(code1) +
                              (en ? " and " : " und ") + FIXEDTEXT::trimRight(code2) +
                              (en ? ", file: " : ", Datei: ") + a + " in " + unit;
    // In the menu the table is named after the field without its day, so
    // that two fields of one month share it: an existing table is replaced
    // only when the user says so.
    bool save = true;
    if (!commandLine) {
        std::error_code ec;
        if (std::filesystem::exists(file, ec) || ec)
            save = TLV::DAFFIRM(en ? "File " + file + " exists, overwrite?"
                                   : "Datei " + file + " existiert, \xFC" "berschreiben?",
                                2);
    }
    if (save) {
        statistics.write(file, title, magnitude, TLVDATA.lupewidth == 2 ? 2 : 1, status);
        if (status > 0) return fail();
    }
    const GRID::ComparisonStatistics::Entry& all = statistics.overall();
    gSummary.written = save;
    gSummary.file = file;
    gSummary.unit = unit;
    gSummary.count = all.count;
    gSummary.minimum = all.min;
    gSummary.maximum = all.max;
    gSummary.meanDifference = all.count > 0 ? all.sum / static_cast<double>(all.count) : 0.0;
    gSummary.meanValue = all.count > 0 ? all.sumF / static_cast<double>(all.count) : 0.0;
    if (commandLine) return;

    // The information box of the overall figures.
    const std::string u = " " + unit;
    std::vector<std::string> box = {"Tlcompar"};
    if (all.count > 0) {
        box.push_back(" min(f-fc) >=" + GRID::scientific(gSummary.minimum).insert(0, 1, ' ') + u);
        box.push_back(boxCell(all.minCell));
        box.push_back(" max(f-fc) <=" + GRID::scientific(gSummary.maximum).insert(0, 1, ' ') + u);
        box.push_back(boxCell(all.maxCell));
        box.push_back(" avg(f-fc)  =" + GRID::scientific(gSummary.meanDifference).insert(0, 1, ' ') + u);
        box.push_back(std::string(magnitude ? " avg(|f|)   =" : " avg(f)     =") +
                      GRID::scientific(gSummary.meanValue).insert(0, 1, ' ') + u);
    } else {
        // No cell has a value in both runs: nothing to name.
        box.push_back(en ? " No cell has a value in both runs." : " Keine Zelle hat in beiden Varianten einen Wert.");
    }
    box.push_back(" ");
    box.push_back(save ? "details: " + a + ".cmp"
                       : a + (en ? ".cmp kept, details not saved" : ".cmp behalten, Details nicht gespeichert"));
    for (std::string& line : box) line = FIXEDTEXT::fit(line, 64);
    TLV::GRWMESSG(box, static_cast<int32_t>(box.size()), 2);
}

}  // namespace COMPARE

VELDRA_SUBSYSTEM(toolbox_compare_state, COMPARE::resetCompareState)
