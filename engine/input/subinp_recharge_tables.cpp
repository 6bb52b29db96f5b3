// The small tables of the recharge input: the elementary areas of the
// ArcEGMO coupling ("#efl", READEFL), the recharge depth tables per
// recharge class ("#gwfi", READGWFK and READGWFI), the concentrations of the
// recharge water ("#gwfeig", READGWFE) and the head-extreme time spans
// ("#hextr", READTEXTR).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "build_input.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "elementary_areas.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "head_extreme_periods.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/stepresults.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_grid.h"
#include "subinp_reader.h"
#include "subinp_readers.h"
#include "foundation/base/messagepath.h"

namespace {

// The run time's text of a failed allocation: the reader ends with its code.
void outOfMemory(const char* routine, const std::bad_alloc& e, int32_t& status) {
    ERRORLOGMOD::OUTMESS(std::string("Allocation failed: ") + e.what());
    status = 41;
    CATERR(routine);
}

// The fields of a recharge depth table row: seven breakpoints f and their
// rates g (the first pair required; the others may be left out, as trailing
// zero breakpoints they are filled).
constexpr auto kDepthFields = std::to_array<FieldRequest>({{"f1", kFieldReal, true},
                                                           {"g1", kFieldReal, true},
                                                           {"f2", kFieldReal, false},
                                                           {"g2", kFieldReal, false},
                                                           {"f3", kFieldReal, false},
                                                           {"g3", kFieldReal, false},
                                                           {"f4", kFieldReal, false},
                                                           {"g4", kFieldReal, false},
                                                           {"f5", kFieldReal, false},
                                                           {"g5", kFieldReal, false},
                                                           {"f6", kFieldReal, false},
                                                           {"g6", kFieldReal, false},
                                                           {"f7", kFieldReal, false},
                                                           {"g7", kFieldReal, false}});
// The slots of the breakpoints and rates in a table's list.
using DepthSlots = std::array<std::array<int32_t, 2>, 7>;
template <size_t N>
consteval DepthSlots depthSlots(INPUTFIELDS::List<N> l) {
    return {{{l.slot("f1"), l.slot("g1")},
             {l.slot("f2"), l.slot("g2")},
             {l.slot("f3"), l.slot("g3")},
             {l.slot("f4"), l.slot("g4")},
             {l.slot("f5"), l.slot("g5")},
             {l.slot("f6"), l.slot("g6")},
             {l.slot("f7"), l.slot("g7")}}};
}
using INPUTFIELDS::field;

// Seven breakpoints f and their rates g of one recharge depth table row
// (in the slots `slots` of the request): the rates
// from 1e-9 m/s to m/s, trailing zero breakpoints filled (each one 0.1 m
// below the next, with the rate before it), and every pair of breakpoints
// that does not ascend reported with INPUT 554. Returns false when a
// warning ended the input phase (status positive).
bool depthTable(const DepthSlots& slots, std::array<float, 14>& table, bool& warned, int32_t& status) {
    std::array<float, 7> f{}, g{};
    std::array<float, 7> read{};
    for (size_t k = 0; k < 7; ++k) {
        f[k] = static_cast<float>(field(slots[k][0]).realValue);
        g[k] = static_cast<float>(field(slots[k][1]).realValue * 1e-9);
        read[k] = f[k];
    }
    for (size_t k = 1; k <= 5; ++k) {
        if (read[k] == 0.0f && read[k + 1] == 0.0f) {
            f[k] = f[k - 1] + 0.1f;
            g[k] = g[k - 1];
        }
    }
    if (f[6] == 0.0f) {
        f[6] = f[5] + 0.1f;
        g[6] = g[5];
    }
    for (size_t k = 0; k + 1 < 7; ++k) {
        if (f[k] < f[k + 1]) continue;
        INPWAR(554, CatValues{}, status);
        if (status > 0) return false;
        warned = true;
    }
    for (size_t k = 0; k < 7; ++k) {
        table[k] = f[k];
        table[7 + k] = g[k];
    }
    return true;
}

// The class table: igwf, the depth table, rdf, com.
constexpr INPUTFIELDS::List kClassFields{TABLEFIELDS::join(
    TABLEFIELDS::join(std::to_array<FieldRequest>({{"igwf", kFieldInteger, true}}), kDepthFields),
    std::to_array<FieldRequest>({{"rdf", kFieldReal, false}, {"com", kFieldText, false}}))};
constexpr int32_t kClassNumber = kClassFields.slot("igwf"), kClassReduction = kClassFields.slot("rdf");
constexpr DepthSlots kClassDepths = depthSlots(kClassFields);
// The class count's table: igwf, com.
constexpr INPUTFIELDS::List kCountFields{
    std::to_array<FieldRequest>({{"igwf", kFieldInteger, true}, {"com", kFieldText, false}})};
constexpr int32_t kCountNumber = kCountFields.slot("igwf");
// The elementary areas: lupe, is, jz, efl_id, com.
constexpr INPUTFIELDS::List kAreaFields{std::to_array<FieldRequest>({{"lupe", kFieldText, true},
                                                                    {"is", kFieldInteger, true},
                                                                    {"jz", kFieldInteger, true},
                                                                    {"efl_id", kFieldInteger, true},
                                                                    {"com", kFieldText, false}})};
constexpr int32_t kAreaLupe = kAreaFields.slot("lupe"), kAreaIs = kAreaFields.slot("is"),
                  kAreaJz = kAreaFields.slot("jz"), kAreaId = kAreaFields.slot("efl_id");
using INPUTFIELDS::kDateSpanFields;
using INPUTFIELDS::kSpanEndDate;
using INPUTFIELDS::kSpanEndTime;
using INPUTFIELDS::kSpanStartDate;
using INPUTFIELDS::kSpanStartTime;
using INPUTFIELDS::kTimeSpanFields;

// The concentration factor of the run's unit (kg/m3, g/l, mg/l, µg/l,
// mmol/l, mol/l).
float unitFactor() {
    switch (MODEL_TIME.densityUnit) {
        case 3:
            return 0.001f;
        case 4:
            return 0.000001f;
        default:
            return 1.0f;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Elementary areas.

void READEFL(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    InputTable table = tableOfEntry("readefl", entry);
    INPUTFIELDS::request(table, kAreaFields);
    // A list read before goes; the new one exists only after a read without
    // failure.
    ELEMENTARY_AREAS = ElementaryAreas{};
    bool warned = false;
    std::vector<std::array<int32_t, 4>> entries;
    std::vector<int32_t> recordOf;
    int32_t dataRecords = 0;
    try {
        READTABLE(
            table, [&](int32_t&) { entries.reserve(static_cast<size_t>(std::max(table.records, 0))); },
            [&](int32_t record, int32_t& s) {
                ++dataRecords;
                int32_t k = 0;
                char code = ' ';
                int32_t bad = 0;
                const std::string lupe = FIXEDTEXT::trimLeft(field(kAreaLupe).textValue);
                GEOLUPRD(lupe, k, code, bad);
                if (bad != 0) {
                    // Entered with the global grid all the same.
                    CONSOLE::writeLine("Datensatz: " + std::to_string(record) + " Lupe inkorrekt:" +
                                       FIXEDTEXT::trimRight(field(kAreaLupe).textValue));
                    warned = true;
                    k = 0;
                }
                const std::array<int32_t, 4> e{k, field(kAreaIs).intValue, field(kAreaJz).intValue,
                                               field(kAreaId).intValue};
                // A cell outside its grid (or of a local refinement that is
                // not defined) matches no finite volume: refused.
                const GridShape g = gridShape(k);
                if (e[1] < 1 || e[1] > g.m || e[2] < 1 || e[2] > g.n) {
                    INPWAR(3047, CatValues().i(e[3]).i(e[1]).i(e[2]).i(k), s);
                    warned = true;
                    return;
                }
                entries.push_back(e);
                recordOf.push_back(record);
            },
            status);
    } catch (const std::bad_alloc& e) {
        TABLEABANDON();
        return outOfMemory("readefl", e, status);
    }
    if (status > 0) return;
    // An id outside 1 to the number of data records has no place in the
    // coupling's table per area: refused.
    std::vector<std::array<int32_t, 4>> kept;
    kept.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const int32_t id = entries[i][3];
        if (id >= 1 && id <= dataRecords) {
            kept.push_back(entries[i]);
            continue;
        }
        INPWAR(3048, CatValues().i(id).i(recordOf[i]).i(dataRecords), status);
        if (status > 0) return CATERR("readefl");
        warned = true;
    }
    ELEMENTARY_AREAS.present = true;
    ELEMENTARY_AREAS.entries = std::move(kept);
    status = warned || table.rejected > 0 ? -1 : 0;
}

// ---------------------------------------------------------------------------
// Recharge depth tables per recharge class.

void READGWFK(Folder, Folder, int32_t& entry, int32_t& count, int32_t& status) {
    status = 0;
    count = 0;
    InputTable table = tableOfEntry("readgwfk", entry);
    table.stream = true;
    INPUTFIELDS::request(table, kCountFields);
    READTABLE(
        table, [&](int32_t, int32_t&) { count = std::max(count, field(kCountNumber).intValue); }, status);
    if (status > 0) return;
    bool warned = table.rejected > 0;
    if (count < 1 || count > 999999) {
        INPWARAT(880, CatValues{}, table.name, 0, "", "IGWF", allowedRange(1.0, 999999.0), status);
        count = 1;
        if (status > 0) return CATERR("readgwfk");
        warned = true;
    }
    status = warned ? -1 : 0;
}

void READGWFI(Folder, Folder, int32_t& entry, std::span<std::byte> a1, std::span<std::byte> a2, int32_t count,
              int32_t& status) {
    status = 0;
    const size_t C = static_cast<size_t>(std::max(count, 1));
    std::span<float> tables = areaAs<float>(a1);
    std::span<float> reductions = areaAs<float>(a2);
    if (tables.size() < 14 * C || reductions.size() < C) {
        // The handler sizes the areas by the class count.
        ERRORLOGMOD::OUTMESS("The scratch areas of the recharge class table are too small.");
        status = 4;
        return CATERR("readgwfi");
    }
    tables = tables.first(14 * C);
    reductions = reductions.first(C);
    std::fill(tables.begin(), tables.end(), 0.0f);
    std::fill(reductions.begin(), reductions.end(), 0.0f);
    InputTable table = tableOfEntry("readgwfi", entry);
    table.stream = true;
    INPUTFIELDS::request(table, kClassFields);
    bool warned = false;
    READTABLE(
        table,
        [&](int32_t, int32_t& s) {
            std::array<float, 14> row{};
            if (!depthTable(kClassDepths, row, warned, s)) return;
            const int32_t c = field(kClassNumber).intValue;
            if (c < 1 || c > count) {
                INPWAR(554, CatValues{}, s);
                warned = true;
                return;
            }
            std::copy(row.begin(), row.end(), tables.begin() + 14 * static_cast<std::ptrdiff_t>(c - 1));
            reductions[static_cast<size_t>(c - 1)] = static_cast<float>(field(kClassReduction).realValue);
        },
        status);
    if (status > 0) return;
    writeReals(ARR::geogwfi, 7, 2, static_cast<int32_t>(C), tables, status);
    if (status == 0) writeReals(ARR::geordf, static_cast<int32_t>(C), 0, 0, reductions, status);
    if (status > 0) return CATERR("readgwfi");
    status = warned || table.rejected > 0 ? -1 : 0;
}

// ---------------------------------------------------------------------------
// Concentrations of the recharge water.

void READGWFE(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    constexpr int32_t kMaxMigrants = 15;
    TransportSettings& transport = RUN.control.transport;
    const int32_t n = std::clamp(transport.nrho, 0, kMaxMigrants);
    const bool pH = transport.pHLast();
    const float factor = unitFactor();
    InputTable table = tableOfEntry("readgwfe", entry);
    table.stream = true;
    // The fields: per component its mantissa and its power of ten ("mig" +
    // number, "mig" + number + "e"), then com.
    INPUTFIELDS::Fields fields(table.name);
    auto mantissa = [](int32_t k) { return "mig" + std::to_string(k + 1); };
    for (int32_t k = 0; k < n; ++k) {
        fields.add(mantissa(k), kFieldReal, k == 0);
        fields.add(mantissa(k) + "e", kFieldInteger, false);
    }
    fields.add("com", kFieldText, false);
    std::array<std::array<int32_t, 2>, kMaxMigrants> slots{};
    for (int32_t k = 0; k < n; ++k)
        slots[static_cast<size_t>(k)] = {fields.slot(mantissa(k), status), fields.slot(mantissa(k) + "e", status)};
    if (status > 0) return CATERR("readgwfe");
    INPUTFIELDS::request(table, fields);
    std::array<float, kMaxMigrants> values{};
    READTABLE(
        table,
        [&](int32_t, int32_t&) {
            for (int32_t k = 0; k < n; ++k) {
                float c = static_cast<float>(field(slots[static_cast<size_t>(k)][0]).realValue);
                const int32_t e = field(slots[static_cast<size_t>(k)][1]).intValue;
                if (e != 0) c *= std::pow(10.0f, static_cast<float>(e));
                if (pH && k == n - 1) {
                    c = static_cast<float>(TransportSettings::hydrogenIon(c));
                } else {
                    c *= factor;
                }
                values[static_cast<size_t>(k)] = c;
            }
        },
        status);
    if (status > 0) return;
    for (int32_t k = 0; k < n && static_cast<size_t>(k) < transport.rechargeConcentrations.size(); ++k)
        transport.rechargeConcentrations[static_cast<size_t>(k)] = values[static_cast<size_t>(k)];
    status = 0;
}

// ---------------------------------------------------------------------------
// Head-extreme time spans.

void READTEXTR(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    const bool calendar = MODEL_TIME.timeUnit == 6;
    const double factor = calendar ? 1.0 : timeUnitFactor(MODEL_TIME.timeUnit);
    InputTable table = tableOfEntry("readtextr", entry);
    INPUTFIELDS::request(table, calendar ? kDateSpanFields : kTimeSpanFields);
    const double begin = MODEL_TIME.startTime, end = MODEL_TIME.runLength;
    const std::string file = FIXEDTEXT::fit(table.name, 12);
    std::vector<HeadExtremeWindow> spans;
    // The label of a time in seconds: the whole number of the model's time
    // unit nearest to it, as the result folders name their times (at least
    // 10 characters, blank-padded; a longer number stays whole).
    auto secondsLabel = [&](double seconds) {
        std::string label = unitTimeLabel(seconds, MODEL_TIME.timeUnit);
        if (label.size() < 10) label.resize(10, ' ');
        return label;
    };
    // The label of a date dd.mm.yyyy: yyyymmdd.
    auto dateLabel = [](const std::string& date) {
        std::string label = date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2);
        std::replace(label.begin(), label.end(), ' ', '0');
        return FIXEDTEXT::fit(label, 10);
    };
    try {
        READTABLE(
            table,
            [&](int32_t, int32_t& s) {
                HeadExtremeWindow w;
                double a = 0.0, b = 0.0;
                if (calendar) {
                    std::string first = FIXEDTEXT::fit(field(kSpanStartDate).textValue, 10),
                                last = FIXEDTEXT::fit(field(kSpanEndDate).textValue, 10);
                    GEODATD(first, a, 1);
                    GEODATD(last, b, 1);
                    w.startLabel = dateLabel(FIXEDTEXT::fit(field(kSpanStartDate).textValue, 10));
                    w.endLabel = dateLabel(FIXEDTEXT::fit(field(kSpanEndDate).textValue, 10));
                    if (a > b) {
                        INPWAR(607, CatValues().a(file, 12), s);
                        if (s > 0) return;
                    }
                } else {
                    if (field(kSpanEndTime).realValue < field(kSpanStartTime).realValue) {
                        INPWAR(607, CatValues().a(file, 12), s);
                        if (s > 0) return;
                    }
                    a = field(kSpanStartTime).realValue * factor;
                    b = field(kSpanEndTime).realValue * factor;
                    w.startLabel = secondsLabel(a);
                    w.endLabel = secondsLabel(b);
                }
                w.start = static_cast<float>(a);
                w.end = static_cast<float>(b);
                // A span wholly outside the run is not used.
                if (a > end || b < begin) return;
                spans.push_back(w);
            },
            status);
    } catch (const std::bad_alloc& e) {
        TABLEABANDON();
        return outOfMemory("readtextr", e, status);
    }
    if (status > 0) return;
    // The accumulators of the spans (the flow steps fold the lake levels
    // into them), and the spans of the head statistics of every volume.
    HEAD_EXTREMES = HeadExtremes{};
    HEAD_EXTREMES.allocate(spans);
    HEAD_EXTREME_PERIODS.clear();
    for (const HeadExtremeWindow& w : spans) {
        HeadExtremePeriod p;
        p.start = w.start;
        p.end = w.end;
        p.startLabel = w.startLabel;
        p.endLabel = w.endLabel;
        HEAD_EXTREME_PERIODS.push_back(p);
    }
    BUILD_INPUT.headExtremePeriods = !spans.empty();
    BUILD_INPUT.headExtremeRows = static_cast<int32_t>(spans.size());
    status = 0;
}

// ---------------------------------------------------------------------------
// Recharge depth tables per grid cell ("#gwf"): the global grid, then each
// local refinement, whose cells first take the tables of their parent cells.

namespace {

// The cell table: lupe, is, jz, mg, gel, the depth table, rdf, com.
constexpr INPUTFIELDS::List kCellFields{
    TABLEFIELDS::join(TABLEFIELDS::join(std::to_array<FieldRequest>({{"lupe", kFieldText, true},
                                                                     {"is", kFieldInteger, true},
                                                                     {"jz", kFieldInteger, true},
                                                                     {"mg", kFieldInteger, true},
                                                                     {"gel", kFieldReal, true}}),
                                        kDepthFields),
                      std::to_array<FieldRequest>({{"rdf", kFieldReal, false}, {"com", kFieldText, false}}))};
constexpr int32_t kGwfLupe = kCellFields.slot("lupe"), kGwfIs = kCellFields.slot("is"),
                  kGwfJz = kCellFields.slot("jz"), kGwfMg = kCellFields.slot("mg"),
                  kGwfGel = kCellFields.slot("gel"), kGwfRdf = kCellFields.slot("rdf");
constexpr DepthSlots kGwfDepths = depthSlots(kCellFields);

void requestCellTable(InputTable& t) {
    INPUTFIELDS::request(t, kCellFields);
}

// The values of one grid.
struct CellTables {
    std::span<float> ground, tables, reduction;
};

// The record rule: the depth table of the record read last checked, then
// stored at its cell when the cell lies in grid g (else INPUT 554).
bool storeCellRecord(const GridShape& g, CellTables& v, bool& warned, int32_t& status) {
    std::array<float, 14> row{};
    if (!depthTable(kGwfDepths, row, warned, status)) return false;
    const int32_t i = field(kGwfIs).intValue, j = field(kGwfJz).intValue, k = field(kGwfMg).intValue;
    if (!g.contains(i, j, k)) {
        INPWAR(554, CatValues{}, status);
        warned = true;
        return status <= 0;
    }
    const size_t c = g.at(i, j, k);
    v.ground[c] = static_cast<float>(field(kGwfGel).realValue);
    std::copy(row.begin(), row.end(), v.tables.begin() + 14 * static_cast<std::ptrdiff_t>(c));
    v.reduction[c] = static_cast<float>(field(kGwfRdf).realValue);
    return true;
}

// INPUT 570 for the record read last.
bool unknownMagnifier(bool& warned, int32_t& status) {
    INPWAR(570, CatValues{}, status);
    warned = true;
    return status <= 0;
}

void READGWLI(int32_t k, int32_t ml, int32_t nl, int32_t ll, std::span<const float> ground,
              std::span<const float> tables, std::span<const float> reduction, int32_t& status) {
    status = 0;
    const size_t cells = static_cast<size_t>(ml) * static_cast<size_t>(nl) * static_cast<size_t>(ll);
    try {
        std::vector<float> g(cells), t(14 * cells), r(cells);
        forEachParent(k, [&](size_t cell, size_t parent) {
            g[cell] = ground[parent];
            std::copy_n(tables.begin() + 14 * static_cast<std::ptrdiff_t>(parent), 14,
                        t.begin() + 14 * static_cast<std::ptrdiff_t>(cell));
            r[cell] = reduction[parent];
        });
        int32_t index = 0;
        writeReals(gridArrayName(ARR::geogel, k), ml, nl, ll, g, status);
        if (status == 0) MEMDEF(gridArrayName(ARR::geogwf, k), MEMORYMOD::kReal, 4, 14, ml, nl, ll, index, status);
        if (status == 0) MEMWTR(index, t, status);
        if (status == 0) writeReals(gridArrayName(ARR::geordf, k), ml, nl, ll, r, status);
    } catch (const std::bad_alloc& e) {
        return outOfMemory("readgwli", e, status);
    }
    if (status > 0) CATERR("readgwli");
}

// The records of refinement k that follow record `counter` of the open
// table; store false: refinement k has no grid of its own inside the global
// grid, and its records are passed over.
void READGWL(InputTable& t, int32_t& counter, int32_t k, int32_t ml, int32_t nl, int32_t ll, bool store,
             int32_t& status) {
    status = 0;
    const GridShape g{ml, nl, ll};
    const size_t cells = static_cast<size_t>(g.cells());
    bool warned = false;
    std::vector<float> ground, tables, reduction;
    try {
        if (store) {
            if (!readReals(gridArrayName(ARR::geogel, k), ground, status) ||
                !readReals(gridArrayName(ARR::geogwf, k), tables, status) ||
                !readReals(gridArrayName(ARR::geordf, k), reduction, status) || ground.size() < cells ||
                tables.size() < 14 * cells || reduction.size() < cells) {
                if (status == 0) status = 4;
                return CATERR("readgwl");
            }
        }
    } catch (const std::bad_alloc& e) {
        return outOfMemory("readgwl", e, status);
    }
    CellTables v{ground, tables, reduction};
    while (counter < t.records) {
        ++counter;
        const RowKind kind = TABLEROW(t, counter, status);
        if (status > 0) return;  // the table routines have named the reader
        if (kind == RowKind::Rejected) warned = true;
        if (kind != RowKind::Use) continue;
        int32_t row = 0;
        char code = ' ';
        const RowGrid where = rowGrid(field(kGwfLupe).textValue, row, code);
        if (where == RowGrid::LeftOut) continue;
        if (where == RowGrid::Unreadable || where == RowGrid::BeyondCount || where == RowGrid::Undefined) {
            if (!unknownMagnifier(warned, status)) return CATERR("readgwl");
            continue;
        }
        if (row != k) {
            --counter;  // left for the call of its own refinement
            break;
        }
        if (!store) continue;
        if (!storeCellRecord(g, v, warned, status)) return CATERR("readgwl");
    }
    if (store) {
        int32_t index = 0;
        writeReals(gridArrayName(ARR::geogel, k), ml, nl, ll, ground, status);
        if (status == 0) MEMDEF(gridArrayName(ARR::geogwf, k), MEMORYMOD::kReal, 4, 14, ml, nl, ll, index, status);
        if (status == 0) MEMWTR(index, tables, status);
        if (status == 0) writeReals(gridArrayName(ARR::geordf, k), ml, nl, ll, reduction, status);
        if (status > 0) return CATERR("readgwl");
    }
    status = warned ? -1 : 0;
}

}  // namespace

void READGWF(Folder, Folder, int32_t& entry, std::span<std::byte> a1, std::span<std::byte> a2,
             std::span<std::byte> a3, int32_t& status) {
    status = 0;
    const GridShape global = gridShape(0);
    const size_t cells = static_cast<size_t>(global.cells());
    CellTables v{areaAs<float>(a1), areaAs<float>(a2), areaAs<float>(a3)};
    if (v.ground.size() < cells || v.tables.size() < 14 * cells || v.reduction.size() < cells) {
        ERRORLOGMOD::OUTMESS("The scratch areas of the recharge table are too small.");
        status = 4;
        return CATERR("readgwf");
    }
    v.ground = v.ground.first(cells);
    v.tables = v.tables.first(14 * cells);
    v.reduction = v.reduction.first(cells);
    std::fill(v.ground.begin(), v.ground.end(), kMissing);
    std::fill(v.tables.begin(), v.tables.end(), 0.0f);
    std::fill(v.reduction.begin(), v.reduction.end(), 0.0f);
    InputTable t = tableOfEntry("readgwf", entry);
    t.stream = true;
    requestCellTable(t);
    TABLEOPEN(t, status);
    if (status > 0) return;
    bool warned = false;
    auto fail = [&](bool named) {
        TABLEABANDON();
        if (!named) CATERR("readgwf");
    };
    // 1. The order of the refinement numbers: every descent is reported.
    int32_t largest = 0;
    for (int32_t i = 1; i <= t.records; ++i) {
        const RowKind kind = TABLEROW(t, i, status);
        if (status > 0) return fail(true);
        if (kind == RowKind::Rejected) warned = true;
        if (kind != RowKind::Use) continue;
        int32_t k = 0;
        if (!rowMagnifier(kGwfLupe, k)) {
            if (!unknownMagnifier(warned, status)) return fail(false);
            continue;
        }
        if (k < largest) {
            INPWAR(180, CatValues().a(shortenedPath(t.path), 64), status);
            if (status > 0) return fail(false);
            warned = true;
        }
        largest = k;
    }
    // 2. The records of the global grid.
    t.shownPercent = -1;
    GEOWORK(t.caption, 0.0f);
    int32_t counter = t.records;
    for (int32_t i = 1; i <= t.records; ++i) {
        const RowKind kind = TABLEROW(t, i, status);
        if (status > 0) return fail(true);
        if (kind != RowKind::Use) continue;
        int32_t k = 0;
        if (!rowMagnifier(kGwfLupe, k)) {
            if (!unknownMagnifier(warned, status)) return fail(false);
            continue;
        }
        if (k != 0) {
            counter = i - 1;  // the refinement pass reads it again
            break;
        }
        if (!storeCellRecord(global, v, warned, status)) return fail(false);
    }
    // 3. The global arrays.
    int32_t index = 0;
    writeReals(ARR::geogel, global.m, global.n, global.l, v.ground, status);
    if (status == 0) MEMDEF(ARR::geogwf, MEMORYMOD::kReal, 4, 14, global.m, global.n, global.l, index, status);
    if (status == 0) MEMWTR(index, v.tables, status);
    if (status == 0) writeReals(ARR::geordf, global.m, global.n, global.l, v.reduction, status);
    if (status > 0) return fail(false);
    // 4. Every refinement takes the tables of its parent cells, then reads
    // its own records.
    const int32_t count = std::min(MAGNIFIERS.count, kMagnifierRecords);
    auto inBlock = [&](const char* name, auto call) {
        AREABOPN(name, status);
        if (status > 0) return false;
        int32_t result = 0;
        call(result);
        int32_t closed = 0;
        AREABCLS(name, closed);
        if (result > 0 || closed > 0) {
            status = result > 0 ? result : closed;
            return false;
        }
        if (result < 0) warned = true;
        return true;
    };
    for (int32_t k = 1; k <= count; ++k) {
        if (!magnifierInGrid(k)) continue;
        const GridShape g = gridShape(k);
        if (!inBlock("readgwli", [&](int32_t& s) { READGWLI(k, g.m, g.n, g.l, v.ground, v.tables, v.reduction, s); }))
            return fail(false);
    }
    for (int32_t k = 1; k <= count; ++k) {
        if (!magnifierInUse(k)) continue;
        const GridShape g = gridShape(k);
        const bool store = magnifierInGrid(k);
        if (!inBlock("readgwl", [&](int32_t& s) { READGWL(t, counter, k, g.m, g.n, g.l, store, s); }))
            return fail(false);
    }
    TABLECLOSE(t, status);
    if (status > 0) return;
    status = warned ? -1 : 0;
}
