// The initial state of a transport run: the initial pressure and the partial
// density of each transport component per cell. READANFA reads the rows of
// the global grid and gives every magnifier the values of its parent cells;
// READANFL reads the rows of one magnifier. One table holds the global rows
// and then the rows of each magnifier in ascending order: a reader that meets
// a row of a later magnifier leaves the table open for the next one.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "build_input.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_grid.h"
#include "subinp_readers.h"

namespace {

constexpr std::string_view kComponentCodes = "123456789abcdef";

// Number of transport components (at most 15); with one component the
// second one is read and defined too when the transport settings carry it.
int32_t components() {
    const int32_t n = std::clamp(RUN.control.transport.nrho, 0, static_cast<int32_t>(kComponentCodes.size()));
    return n == 1 && BUILD_INPUT.secondComponent > 0 ? 2 : n;
}

// The arrays of grid k: pressure and the density of component c (1-based).
std::string pressureName(int32_t k) {
    return gridArrayName(ARR::geop, k);
}
std::string densityName(int32_t k, int32_t c) {
    return gridArrayName(ARR::componentName(ARR::FAMILY::georh, c), k);
}

// The fields of the table: lupe, is, jz, mg, p, pe, then per component its
// mantissa and its power of ten ("mig" + number, "mig" + number + "e"), then
// com.
constexpr INPUTFIELDS::List kCellFields{std::to_array<FieldRequest>({{"lupe", kFieldText, true},
                                                                    {"is", kFieldInteger, true},
                                                                    {"jz", kFieldInteger, true},
                                                                    {"mg", kFieldInteger, true},
                                                                    {"p", kFieldReal, false},
                                                                    {"pe", kFieldInteger, false}})};
constexpr int32_t kLupe = kCellFields.slot("lupe"), kIs = kCellFields.slot("is"), kJz = kCellFields.slot("jz"),
                  kMg = kCellFields.slot("mg"), kPressure = kCellFields.slot("p"),
                  kPressurePower = kCellFields.slot("pe");

// The whole list of a run of n components and the slots of each
// component's mantissa and power of ten (index c - 1).
struct InitialFields {
    INPUTFIELDS::Fields list{""};
    std::vector<int32_t> mantissa, power;
};
std::string mantissaName(int32_t c) {
    return "mig" + std::to_string(c);
}

// Builds the list and requests it; false after a fault of the list
// (status positive, the routine on the traceback).
bool request(InputTable& t, int32_t n, InitialFields& f, int32_t& status) {
    f.list = INPUTFIELDS::Fields(t.name);
    f.list.add(kCellFields.fields());
    for (int32_t c = 1; c <= n; ++c) {
        f.list.add(mantissaName(c), kFieldReal, c == 1);
        f.list.add(mantissaName(c) + "e", kFieldInteger, false);
    }
    f.list.add("com", kFieldText, false);
    for (int32_t c = 1; c <= n; ++c) {
        f.mantissa.push_back(f.list.slot(mantissaName(c), status));
        f.power.push_back(f.list.slot(mantissaName(c) + "e", status));
    }
    if (status > 0) {
        CATERR(t.routine);
        return false;
    }
    INPUTFIELDS::request(t, f.list);
    return true;
}

// The partial density of component c of the row: the mantissa times its
// power of ten, converted to the density unit; with PHREEQC the last
// component is the pH, which becomes the concentration 10^-pH.
float density(const InitialFields& f, int32_t c, int32_t n, bool& bad) {
    float value = 0.0f;
    const size_t at = static_cast<size_t>(c - 1);
    if (!scaledSingle(INPUTFIELDS::field(f.mantissa[at]).realValue, INPUTFIELDS::field(f.power[at]).intValue,
                      value)) {
        bad = true;
        return 0.0f;
    }
    if (RUN.control.transport.pHLast() && c == n) return static_cast<float>(TransportSettings::hydrogenIon(value));
    // A concentration that no water carries (INPUT 3040): the row is not
    // used and the run ends after the input phase.
    int32_t shown = 0;
    if (!VALUEINRANGE(mantissaName(c), value, kConcentrationRange, shown)) {
        bad = true;
        return 0.0f;
    }
    static constexpr float kUnit[] = {1.0f, 1.0f, 0.001f, 0.000001f, 1.0f, 1.0f};
    return value * kUnit[static_cast<size_t>(std::clamp(MODEL_TIME.densityUnit, 1, 6) - 1)];
}

// The densities of the row's n components and the position of its cell in
// grid g; false for a cell outside the grid or a value that cannot be formed
// (bad on entry: the row's pressure could not be).
bool rowValues(const InitialFields& f, int32_t n, const GridShape& g, bool bad, std::vector<float>& values,
               size_t& cell) {
    values.resize(static_cast<size_t>(n));
    for (int32_t c = 1; c <= n; ++c) values[static_cast<size_t>(c - 1)] = density(f, c, n, bad);
    const int32_t is = INPUTFIELDS::field(kIs).intValue;
    const int32_t jz = INPUTFIELDS::field(kJz).intValue;
    const int32_t mg = INPUTFIELDS::field(kMg).intValue;
    if (bad || !g.contains(is, jz, mg)) return false;
    cell = g.at(is, jz, mg);
    return true;
}

void warn(int32_t number, bool& mark, int32_t& status) {
    INPWAR(number, std::span<const int32_t>(), 0, status);
    mark = true;
}

// The table of the entry: its folder by the entry's switch ("r" the data
// folder, "p" the shared database folder); anyOther: another switch means
// the shared database folder too.
bool entryTable(const char* routine, int32_t entry, bool anyOther, InputTable& t) {
    t = tableOfEntry(routine, entry);
    t.stream = true;
    const char folder = SPOOL_TABLE[static_cast<size_t>(std::clamp(entry, 1, kSpoolSlots))].sw[0];
    return folder == 'r' || folder == 'p' || anyOther;
}

}  // namespace

void READANFA(Folder, Folder, int32_t& entry, int32_t, int32_t& nextMagnifier, int32_t& row,
              int32_t& status) {
    status = 0;
    const char* routine = "readanfa";
    const int32_t n = components();
    const GridShape g = gridShape(0);
    const size_t cells = static_cast<size_t>(g.cells());
    std::vector<float> pressures(cells, kMissing);
    std::vector<float> densities(cells * static_cast<size_t>(n), 0.0f);
    bool pressure = false;
    bool mark = false;
    nextMagnifier = 0;
    InputTable t;
    InitialFields fields;
    if (entryTable(routine, entry, false, t)) {
        if (!request(t, n, fields, status)) return;
        TABLEOPEN(t, status);
        if (status > 0) return;
        row = 0;
        bool open = true;
        std::vector<float> values;
        for (int32_t i = 1; i <= t.records; ++i) {
            row = i;
            const RowKind kind = TABLEROW(t, i, status);
            if (status > 0) return;
            if (kind == RowKind::Rejected) mark = true;
            if (kind != RowKind::Use) continue;
            int32_t k = 0;
            if (!rowMagnifier(kLupe, k)) {
                warn(570, mark, status);
                if (status > 0) return;
                continue;
            }
            if (k > 0) {
                // The rows of the magnifiers follow: the table stays open.
                nextMagnifier = k;
                open = false;
                break;
            }
            const double p = INPUTFIELDS::field(kPressure).realValue;
            float value = kMissing;
            const bool bad = p != 0.0 && !scaledDouble(p, INPUTFIELDS::field(kPressurePower).intValue, value);
            if (p != 0.0) pressure = true;
            size_t cell = 0;
            if (!rowValues(fields, n, g, bad, values, cell)) {
                warn(553, mark, status);
                if (status > 0) return;
                continue;
            }
            if (pressure) pressures[cell] = p != 0.0 ? value : kMissing;
            for (int32_t c = 0; c < n; ++c)
                densities[static_cast<size_t>(c) * cells + cell] = values[static_cast<size_t>(c)];
        }
        if (open) {
            TABLECLOSE(t, status);
            if (status > 0) return;
        }
    }
    const auto fail = [&]() {
        TABLEABANDON();
        CATERR(routine);
    };
    const auto component = [&](int32_t c) {
        return std::span<const float>(densities).subspan(static_cast<size_t>(c - 1) * cells, cells);
    };
    if (pressure) writeReals(pressureName(0), g.m, g.n, g.l, pressures, status);
    for (int32_t c = 1; c <= n && status == 0; ++c)
        writeReals(densityName(0, c), g.m, g.n, g.l, component(c), status);
    if (status > 0) return fail();
    for (int32_t k = 1; k <= std::min(MAGNIFIERS.count, kMagnifierRecords); ++k) {
        if (!magnifierInGrid(k)) continue;
        const GridShape mg = gridShape(k);
        std::vector<float> own(static_cast<size_t>(mg.cells()));
        if (pressure) {
            inheritValues(k, std::span<const float>(pressures), std::span<float>(own));
            writeReals(pressureName(k), mg.m, mg.n, mg.l, own, status);
        }
        for (int32_t c = 1; c <= n && status == 0; ++c) {
            inheritValues(k, component(c), std::span<float>(own));
            writeReals(densityName(k, c), mg.m, mg.n, mg.l, own, status);
        }
        if (status > 0) return fail();
    }
    status = mark || t.rejected > 0 ? -1 : 0;
}

void READANFL(Folder, Folder, int32_t& entry, int32_t magnifier, int32_t nx, int32_t ny, int32_t nz,
              int32_t& nextMagnifier, int32_t& row, int32_t& status) {
    status = 0;
    const char* routine = "readanfl";
    const int32_t n = components();
    const GridShape g{nx, ny, nz};
    const size_t cells = static_cast<size_t>(g.cells());
    // The values that the magnifier has: those of its parent cells.
    std::vector<std::vector<float>> densities(static_cast<size_t>(n), std::vector<float>(cells, 0.0f));
    for (int32_t c = 1; c <= n; ++c) {
        std::vector<float>& own = densities[static_cast<size_t>(c - 1)];
        if (readReals(densityName(magnifier, c), own, status)) own.resize(cells, 0.0f);
        if (status > 0) return CATERR(routine);
    }
    InputTable t;
    entryTable(routine, entry, true, t);
    InitialFields fields;
    if (!request(t, n, fields, status)) return;
    if (nextMagnifier == 0) {
        TABLEOPEN(t, status);
        if (status > 0) return;
    } else {
        TABLECONTINUE(t);
    }
    nextMagnifier = 0;
    if (row != 0) --row;
    bool mark = false;
    std::vector<float> values;
    while (row < t.records) {
        ++row;
        const RowKind kind = TABLEROW(t, row, status);
        if (status > 0) return;
        if (kind == RowKind::Rejected) mark = true;
        if (kind != RowKind::Use) continue;
        int32_t k = 0;
        if (!rowMagnifier(kLupe, k) || k < magnifier) {
            // A global row, or one of an earlier magnifier, out of order.
            warn(553, mark, status);
            if (status > 0) return;
            continue;
        }
        if (k > magnifier) {
            nextMagnifier = k;
            break;
        }
        size_t cell = 0;
        if (!rowValues(fields, n, g, false, values, cell)) {
            warn(553, mark, status);
            if (status > 0) return;
            continue;
        }
        for (int32_t c = 0; c < n; ++c)
            densities[static_cast<size_t>(c)][cell] = values[static_cast<size_t>(c)];
    }
    if (nextMagnifier == 0) {
        TABLECLOSE(t, status);
        if (status > 0) return;
    }
    for (int32_t c = 1; c <= n; ++c) {
        MEMWTR(MEMNR(densityName(magnifier, c)), densities[static_cast<size_t>(c - 1)], status);
        if (status > 0) {
            TABLEABANDON();
            return CATERR(routine);
        }
    }
    status = mark || t.rejected > 0 ? -1 : 0;
}
