// The tables of the pumped and infiltration wells among the boundaries:
// their head points and paths ("#brunne", "#well": READBRUN), the
// infiltration links between them ("#infilt": READINFI) and the targets of
// the well-rate optimisation ("#optimi": READOPTI).
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "boundary_rows.h"
#include "field_ranges.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/no_value.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_boundary.h"
#include "subinp_grid.h"
#include "subinp_readers.h"
#include "well_geometry.h"
#include "well_targets.h"

namespace {

// The well number of a well name: its position among the well heads of
// "georbn" (ns + 1 to ns + nw) minus ns, 0 when no well has the name.
int32_t wellNumber(const BOUNDARY::NameIndex& names, std::string_view name) {
    const int32_t ns = BOUNDARY_COUNTS.ns;
    const int32_t j = names.find(name, ns + 1, ns + BOUNDARY_COUNTS.nw);
    return j == 0 ? 0 : j - ns;
}

// The name of a well of a row: the stem, the code character of the
// magnifier and, from a column on, column and row (2I3); blanks after them.
std::string rowWellName(std::string_view stem, char code, int32_t is, int32_t jz) {
    if (is >= 1) return BOUNDARY::wellName(stem, code, is, jz);
    std::string name = BOUNDARY::headName(stem);
    name[3] = code;
    return name;
}

// Field names numbered 1 to 15 ("x1", "prozent2", ...), kept for the
// request table.
const std::string& numbered(std::string_view stem, int32_t k, std::string_view tail = "") {
    static std::deque<std::string> names;
    const std::string name = std::string(stem) + std::to_string(k) + std::string(tail);
    for (const std::string& n : names)
        if (n == name) return n;
    names.push_back(name);
    return names.back();
}

}  // namespace

void READBRUN(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    constexpr std::string_view kRoutine = "readbrun";
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    allocateWellGeometry(bc.nw);
    InputTable table = tableOfEntry(kRoutine, entry);
    table.stream = true;
    // The fields: the well's name and cell, its place, its external name,
    // the ten further points of its path, com.
    INPUTFIELDS::Fields fields(table.name);
    fields.add(std::to_array<FieldRequest>({{"name", kFieldText, true},
                                            {"lupe", kFieldText, true},
                                            {"is", kFieldInteger, true},
                                            {"jz", kFieldInteger, true},
                                            {"mg", kFieldInteger, false},
                                            {"x", kFieldReal, false},
                                            {"y", kFieldReal, false},
                                            {"name_ext", kFieldText, false}}));
    std::array<std::array<int32_t, 2>, 11> point{};  // x, y of the place and the ten points
    point[0] = {fields.slot("x", status), fields.slot("y", status)};
    for (int32_t k = 1; k <= 10; ++k) {
        point[static_cast<size_t>(k)] = {fields.add(numbered("x", k), kFieldReal, false),
                                         fields.add(numbered("y", k), kFieldReal, false)};
    }
    fields.add("com", kFieldText, false);
    const int32_t nameSlot = fields.slot("name", status), lupeSlot = fields.slot("lupe", status),
                  isSlot = fields.slot("is", status), jzSlot = fields.slot("jz", status),
                  externalSlot = fields.slot("name_ext", status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    INPUTFIELDS::request(table, fields);
    BOUNDARY::NameIndex names;
    names.load(status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    TABLEOPEN(table, status);
    if (status > 0) return;
    // A table without name_ext may have the older pname in its place; a
    // table with neither names its wells by their boundary names. A table
    // without x or y gives no places (the well's place is not given).
    bool named = DBASE::DBFIELDL("name_ext") > 0;
    if (!named && DBASE::DBFIELDL("pname") > 0) {
        REQUESTFIELD(table, externalSlot, {"pname", kFieldText, false});
        named = true;
    }
    const bool placed = DBASE::DBFIELDL("x") > 0 && DBASE::DBFIELDL("y") > 0;
    const int32_t georbg = MEMNR(ARR::georbg);
    const FIELDRANGES::RangePlan ranges(FIELDRANGES::kWells, table.fields);
    bool warned = false;
    int32_t warnStatus = 0;
    for (int32_t r = 1; r <= table.records; ++r) {
        const RowKind kind = TABLEROW(table, r, status);
        if (status > 0) return;
        if (kind == RowKind::Rejected) warned = true;
        if (kind != RowKind::Use) continue;
        using INPUTFIELDS::field;
        int32_t k = 0;
        if (!rowMagnifier(lupeSlot, k)) {
            INPWAR(678, CatValues(), "lupe", warnStatus);
            INPWARLINE(INSTALL.language == 1
                           ? " LUPE names no grid of the model: blank the global grid, else a magnifier's code."
                           : " LUPE nennt kein Gitter des Modells: leer das globale, sonst den Code einer Lupe.");
            warned = true;
            continue;
        }
        const char code = BOUNDARY::codeOf(k);
        std::string name = rowWellName(BOUNDARY::stem(field(nameSlot).textValue), code, field(isSlot).intValue,
                                       field(jzSlot).intValue);
        const int32_t w = wellNumber(names, name);
        if (w == 0 && !MODEL_SECTION.subModel) {
            CatValues values;
            values.a(boundaryRowName(name, MODEL_SPOOL.codeForm), 16)
                .i(std::max(field(isSlot).intValue, 0))
                .i(std::max(field(isSlot).intValue, 0) > 0 ? field(jzSlot).intValue : 0)
                .i(k);
            INPWAR(671, values, "name|lupe|is|jz", warnStatus);
            INPWARLINE(INSTALL.language == 1 ? " The boundary table " + BOUNDARY_ROWS.table +
                                                   " has no well of this name whose head row lies in this cell."
                                             : " Die Randtabelle " + BOUNDARY_ROWS.table +
                                                   " hat keinen Brunnen dieses Namens mit seiner Kopfzeile in dieser Zelle.");
            warned = true;
            continue;
        }
        // The record of the row, every field from the row or its default.
        WellGeometry g;
        g.name = FIXEDTEXT::fit(field(externalSlot).textValue, 16);
        // What the boundary table gave of the well stays where this table
        // has no field for it.
        const WellGeometry* given = w >= 1 && WELL_GEOMETRY.records[static_cast<size_t>(w - 1)].well != 0
                                        ? &WELL_GEOMETRY.records[static_cast<size_t>(w - 1)]
                                        : nullptr;
        if (!named) {
            g.name =
                given != nullptr && !FIXEDTEXT::isBlank(given->name) ? given->name : FIXEDTEXT::fit(name, 16);
        } else if (FIXEDTEXT::isBlank(g.name)) {
            CatValues values;
            values.a("NAME_EXT", 12);
            INPWAR(608, values, warnStatus);
            warned = true;
            g.name = FIXEDTEXT::fit(name, 16);
        }
        if (w == 0) continue;  // outside the partial model
        // The place and the path of the well in the range of coordinates.
        if (!ranges.check(DBASE::REQUEST, warnStatus)) {
            warned = true;
            continue;
        }
        std::vector<int32_t> record;
        BOUNDARY::readRecord(georbg, bc.ns + w, record, status);
        if (status > 0) {
            TABLEABANDON();
            CATERR(kRoutine);
            return;
        }
        g.path = record[1] == 3 ? 1 : 0;
        if (placed) {
            g.x[0] = static_cast<float>(field(point[0][0]).realValue);
            g.y[0] = static_cast<float>(field(point[0][1]).realValue);
        } else if (given != nullptr) {
            g.x[0] = given->x[0];
            g.y[0] = given->y[0];
        }
        for (int32_t p = 1; p <= 10; ++p) {
            const float x = static_cast<float>(field(point[static_cast<size_t>(p)][0]).realValue);
            const float y = static_cast<float>(field(point[static_cast<size_t>(p)][1]).realValue);
            if (x > 0.0f && y > 0.0f) {
                g.x[static_cast<size_t>(p)] = x;
                g.y[static_cast<size_t>(p)] = y;
            }
        }
        g.well = w;
        WELL_GEOMETRY.records[static_cast<size_t>(w - 1)] = g;
    }
    TABLECLOSE(table, status);
    if (status > 0) return;
    status = warned ? -1 : 0;
}

void READINFI(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    constexpr std::string_view kRoutine = "readinfi";
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const int32_t nrho = std::clamp(RUN.control.transport.nrho, 0, 15);
    const int32_t width = 2 * nrho + 2;
    BOUNDARY::NameIndex names;
    names.load(status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    int32_t geoinfi = 0;
    if (bc.nw >= 1) {
        MEMDEF(ARR::geoinfi, 4, 4, bc.nw, width, 0, 0, geoinfi, status);
        if (status <= 0)
            MEMWTR(geoinfi, std::vector<float>(static_cast<size_t>(bc.nw) * static_cast<size_t>(width), 0.0f),
                   status);
        if (status > 0) {
            CATERR(kRoutine);
            return;
        }
    }
    InputTable table = tableOfEntry(kRoutine, entry);
    table.stream = true;
    // The fields: the two wells of the link by name and cell, per
    // component its percentage and its concentration with the power of ten,
    // com.
    INPUTFIELDS::Fields fields(table.name);
    fields.add(std::to_array<FieldRequest>({{"von", kFieldText, true},
                                            {"lupev", kFieldText, true},
                                            {"isv", kFieldInteger, true},
                                            {"jzv", kFieldInteger, true},
                                            {"nach", kFieldText, true},
                                            {"lupen", kFieldText, true},
                                            {"isn", kFieldInteger, true},
                                            {"jzn", kFieldInteger, true}}));
    // The slots of each well of the link: name, magnifier code, column, row.
    std::array<std::array<int32_t, 4>, 2> wellSlots{};
    wellSlots[0] = {fields.slot("von", status), fields.slot("lupev", status), fields.slot("isv", status),
                    fields.slot("jzv", status)};
    wellSlots[1] = {fields.slot("nach", status), fields.slot("lupen", status), fields.slot("isn", status),
                    fields.slot("jzn", status)};
    // The slots of each component: percentage, concentration, its power.
    std::vector<std::array<int32_t, 3>> componentSlots;
    for (int32_t k = 1; k <= nrho; ++k) {
        componentSlots.push_back({fields.add(numbered("prozent", k), kFieldReal, k == 1),
                                  fields.add(numbered("mig", k, "gr"), kFieldReal, k == 1),
                                  fields.add(numbered("mig", k, "gre"), kFieldInteger, k == 1)});
    }
    fields.add("com", kFieldText, false);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    INPUTFIELDS::request(table, fields);
    // The fields of the components that the run does not carry.
    for (int32_t k = nrho + 1; k <= 15; ++k)
        for (const std::string& name :
             {numbered("prozent", k), numbered("mig", k, "gr"), numbered("mig", k, "gre")})
            table.unused.push_back(name);
    const float unit = static_cast<float>(BOUNDARY::concentrationFactor());
    bool warned = false;
    int32_t warnStatus = 0;
    auto warn = [&](int32_t number) {
        INPWAR(number, CatValues(), warnStatus);
        warned = true;
    };
    READTABLE(
        table,
        [&](int32_t, int32_t& rs) {
            using INPUTFIELDS::field;
            // The two wells of the link.
            int32_t numbers[2] = {0, 0};
            for (size_t side = 0; side < 2; ++side) {
                const auto& [nameSlot, lupeSlot, isSlot, jzSlot] = wellSlots[side];
                int32_t k = 0;
                if (!rowMagnifier(lupeSlot, k)) return warn(815);
                const char code = BOUNDARY::codeOf(k);
                const int32_t is = field(isSlot).intValue;
                const int32_t jz = field(jzSlot).intValue;
                std::string name =
                    BOUNDARY::wellName(BOUNDARY::stem(field(nameSlot).textValue), code, is, jz);
                if (is == 0 && jz == 0) name = BOUNDARY::headName(name);
                numbers[side] = wellNumber(names, name);
            }
            const int32_t from = numbers[0];
            const int32_t to = numbers[1];
            if (from == 0) {
                if (MODEL_SECTION.subModel) return;
                warn(600);
            }
            if (to == 0) return warn(600);
            std::vector<float> row(static_cast<size_t>(width), 0.0f);
            row[0] = static_cast<float>(from) + 0.5f;
            row[1] = static_cast<float>(to) + 0.5f;
            for (int32_t k = 1; k <= nrho; ++k) {
                const auto& [percentSlot, valueSlot, powerSlot] = componentSlots[static_cast<size_t>(k - 1)];
                const float percent = static_cast<float>(field(percentSlot).realValue);
                // A percentage above 100 leaves the factor at 0.
                if (percent <= 100.0f) {
                    row[static_cast<size_t>(2 * k)] = 1.0f - percent / 100.0f;
                } else {
                    warn(945);
                }
                const int32_t e = field(powerSlot).intValue;
                const float v = static_cast<float>(field(valueSlot).realValue);
                row[static_cast<size_t>(2 * k + 1)] =
                    (e == 0 ? v : v * std::pow(10.0f, static_cast<float>(e))) * unit;
            }
            std::vector<float> old(1, 0.0f);
            MEMRR2(geoinfi, old, to, to, 1, 1, rs);
            if (rs > 0) return;
            if (old[0] != 0.0f) warn(945);
            MEMWR2(geoinfi, row, to, to, 1, width, rs);
        },
        status);
    if (status > 0) return;
    status = warned || table.rejected > 0 ? -1 : 0;
}

namespace {

// The sign of the rate well w (1 .. nw) is held at: -1 when it pumps (its
// rates below 0 and none above), 1 when it injects, 0 when it is held at a
// level, has rates of both signs or none but 0.
int32_t rateSign(int32_t w, int32_t& status) {
    const int32_t georbg = MEMNR(ARR::georbg);
    if (georbg == 0 || w < 1) return 0;
    std::vector<int32_t> record;
    BOUNDARY::readRecord(georbg, BOUNDARY_COUNTS.ns + w, record, status);
    if (status > 0 || record[0] != 5) return 0;
    std::vector<float> rates;
    if (record[2] == 1) {
        rates.push_back(BOUNDARY::realWord(record[5]));
    } else if (record[3] >= 1 && MEMNR(ARR::georfw) != 0 && MEMNR(ARR::geohq) != 0) {
        std::vector<float> values(static_cast<size_t>(record[3]));
        std::vector<int32_t> codes(values.size());
        MEMRR1(MEMNR(ARR::georfw), values, record[4], record[4] + record[3] - 1, status);
        if (status <= 0) MEMRI1(MEMNR(ARR::geohq), codes, record[4], record[4] + record[3] - 1, status);
        if (status > 0) return 0;
        for (size_t r = 0; r < values.size(); ++r)
            if (codes[r] == 5 && values[r] > kNoValueLimit) rates.push_back(values[r]);
    }
    const bool below = std::any_of(rates.begin(), rates.end(), [](float q) { return q < 0.0f; });
    const bool above = std::any_of(rates.begin(), rates.end(), [](float q) { return q > 0.0f; });
    return below && !above ? -1 : above && !below ? 1 : 0;
}

}  // namespace

void READOPTI(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    constexpr std::string_view kRoutine = "readopti";
    int32_t warnStatus = 0;
    if (!WELL_GEOMETRY.allocated) {
        INPWAR(1701, CatValues().a(FIXEDTEXT::trimRight(MODEL_SPOOL.tablePrefix) + "brun.dbf", 16),
               warnStatus);
        status = -1;
        return;
    }
    if (!MESSSTELLEN::MESSORT.allocated) {
        INPWAR(1702, CatValues().a(FIXEDTEXT::trimRight(MODEL_SPOOL.tablePrefix) + "pest.dbf", 16),
               warnStatus);
        status = -1;
        return;
    }
    InputTable table = tableOfEntry(kRoutine, entry);
    constexpr INPUTFIELDS::List kFields{std::to_array<FieldRequest>({{"name_ext", kFieldText, true},
                                                                     {"qbrun", kFieldReal, true},
                                                                     {"qbrumin", kFieldReal, true},
                                                                     {"com", kFieldText, false}})};
    static constexpr int32_t kName = kFields.slot("name_ext"), kHighest = kFields.slot("qbrun"),
                             kLowest = kFields.slot("qbrumin");
    INPUTFIELDS::request(table, kFields);
    WELL_TARGETS.clear();
    const double f = BOUNDARY::rateFactor();
    bool warned = false;
    bool full = false;
    READTABLE(
        table,
        [&](int32_t, int32_t&) {
            using INPUTFIELDS::field;
            WellTarget target;
            target.name = FIXEDTEXT::fit(field(kName).textValue, 16);
            for (const WellGeometry& g : WELL_GEOMETRY.records) {
                if (g.x[0] <= kNoValueLimit || g.name != target.name) continue;
                if (g.well != 0) {
                    target.well = g.well;
                    target.x = g.x[0];
                    target.y = g.y[0];
                }
                break;
            }
            if (target.well == 0) {
                CatValues values;
                values.a(target.name, 16);
                INPWAR(1703, values, warnStatus);
                warned = true;
            }
            // The list holds 1000 targets; later rows are left out.
            if (static_cast<int32_t>(WELL_TARGETS.size()) >= kWellTargets) {
                if (!full) INPWAR(1706, CatValues(), warnStatus);
                full = true;
                warned = true;
                return;
            }
            target.qmax = static_cast<float>(field(kHighest).realValue / f);
            target.qmin = static_cast<float>(field(kLowest).realValue / f);
            // The rates are signed as the well's own: a pumping well's
            // limits of injection (or the other way round) would turn it
            // into what it is not.
            const int32_t sign = rateSign(target.well, warnStatus);
            if (warnStatus > 0) return;
            if ((sign < 0 && (target.qmax > 0.0f || target.qmin > 0.0f)) ||
                (sign > 0 && (target.qmax < 0.0f || target.qmin < 0.0f))) {
                CatValues values;
                values.a(target.name, 16);
                INPWAR(sign < 0 ? 3485 : 3486, values, target.qmax * sign < 0.0f ? "qbrun" : "qbrumin", warnStatus);
                warned = true;
                return;
            }
            // The optimisation lowers a rate from qbrun down to qbrumin:
            // a lowest rate above the start would raise it instead (a
            // lowest rate of 0 leaves the well alone).
            if (target.qmin != 0.0f && target.qmin > target.qmax) {
                CatValues values;
                values.a(target.name, 16)
                    .r(static_cast<float>(field(kHighest).realValue))
                    .r(static_cast<float>(field(kLowest).realValue));
                INPWAR(3488, values, "qbrumin", warnStatus);
                warned = true;
                return;
            }
            WELL_TARGETS.push_back(target);
        },
        status);
    if (status > 0) return;
    status = warned || table.rejected > 0 ? -1 : 0;
}
