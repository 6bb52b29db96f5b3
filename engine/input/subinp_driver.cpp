// The input phase driver: the model spool, the defaults, the walk over the
// spool table and the steps after it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "grid_outline.h"
#include "result_fit.h"
#include "input_walk.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_grid.h"
#include "subinp_readers.h"
#include "subinp_reader.h"
#include "recharge_input.h"
#include "foundation/base/utilit90.h"

namespace {

// The cell boundaries in whole centimetres from the origin and the widths
// of a named array (truncated to whole metres before scaling; missing
// widths count as 0).
std::vector<int64_t> centimetreTable(double origin, std::string_view widthsName, int32_t count,
                                     int32_t& status) {
    // Whole centimetres of a length, held to +-1e15 cm (far beyond any grid
    // the readers accept), so that no conversion overflows.
    const auto centimetres = [](double metres) {
        const double cm = std::trunc(100.0 * metres);
        return std::isfinite(cm) ? static_cast<int64_t>(std::clamp(cm, -1.0e15, 1.0e15)) : int64_t{0};
    };
    std::vector<int64_t> table(static_cast<size_t>(std::max(count, 0)) + 1, 0);
    table[0] = centimetres(origin);
    const std::vector<float> widths = namedReals(widthsName, status);
    for (size_t i = 1; i < table.size(); ++i) {
        const float width = i - 1 < widths.size() ? widths[i - 1] : 0.0f;
        const int64_t step = 100 * (centimetres(std::trunc(static_cast<double>(width))) / 100);
        table[i] = std::clamp<int64_t>(table[i - 1] + step, -2'000'000'000'000'000, 2'000'000'000'000'000);
    }
    return table;
}

// Copies every nonzero cell of the source array into the target array of
// grid k, defining the target (zero-filled) when it does not exist.
void porosityOverride(std::string_view source, std::string_view target, int32_t k, int32_t& status) {
    const std::vector<float> values = namedReals(gridArrayName(source, k), status);
    if (values.empty() || status > 0) return;
    const std::string to = gridArrayName(target, k);
    int32_t t = MEMNR(to);
    std::vector<float> result = namedReals(to, status);
    if (status > 0) return;
    if (t == 0) {
        int32_t m = 0;
        int32_t n = 0;
        int32_t l = 0;
        gridSize(k, m, n, l);
        MEMDEF(to, 4, 4, m, n, l, 0, t, status);
        if (status > 0) return;
        result.assign(static_cast<size_t>(gridCells(k)), 0.0f);
    }
    const size_t cells = std::min(values.size(), result.size());
    for (size_t c = 0; c < cells; ++c) {
        if (values[c] != 0.0f) result[c] = values[c];
    }
    MEMWTR(t, result, status);
}

// The steps after the walk; warningsBefore is the run's count of warnings
// that end the input phase when the phase began.
void afterWalk(int32_t warningsBefore, int32_t& status) {
    // 0. A run in calendar time counts its times from its start date: one
    //    without it (the date 0 of an invalid date) is refused, naming the
    //    keyword that gives it.
    if (MODEL_TIME.timeUnit == 6 && !WALK.startGiven) {
        INPWAR(3081, std::span<const int32_t>(), 0, status);
        if (status > 0) return;
        WALK.warning = true;
    }
    // 1. Magnifiers named by characters cannot be combined with the
    //    automatic refinement once all 31 are in use.
    if (RUN.magnifierMode != MagnifierMode::Wide && RUN.control.magnifierKind != 0 &&
        MAGNIFIERS.count == 31) {
        INPWAR(65, std::span<const int32_t>(), 0, status);
        if (status > 0) return;
        WALK.warning = true;
    }
    // 2. The grid copies of the output.
    GRID_OUTLINE.m = MODEL_SPOOL.m;
    GRID_OUTLINE.n = MODEL_SPOOL.n;
    GRID_OUTLINE.l = MODEL_SPOOL.l;
    GRID_OUTLINE.xCentimetres = centimetreTable(MODEL_SPOOL.x0, ARR::geodx, MODEL_SPOOL.m, status);
    GRID_OUTLINE.yCentimetres = centimetreTable(MODEL_SPOOL.y0, ARR::geody, MODEL_SPOOL.n, status);
    if (status > 0) return;
    // 3. The magnifier structure, saved with the run.
    int32_t index = 0;
    MEMDEF(ARR::geolup, 3, 4, kMagnifierBlockWords, 0, 0, 0, index, status);
    if (status > 0) return;
    const auto block = magnifierBlock();
    MEMWTI(index, block, status);
    if (status > 0) return;
    // 4. Boundaries that take values without the table of their values.
    if (WALK.boundaryNodes && !WALK.boundaryValues) {
        BOUNDARYVALUESMISSING(status);
        if (readerFailed(status)) return;
    }
    // 4b. Waters without the level-area relation their level needs.
    if (WALK.boundaryNodes) {
        WATERSWITHOUTRELATION(status);
        if (readerFailed(status)) return;
    }
    // 4c. Recharge functions of the numbered layout take the climatic water
    //     balance of the climate table above their first depth: without a
    //     climate table the model cannot be built.
    if (const RechargeFunctions& f = RECHARGE_FUNCTIONS;
        f.allocated && f.withoutFactorFields && !f.lysimeter && !f.climateRead) {
        const int32_t k = SPOOLENTRY("#gwfunc");
        const std::string table =
            k > 0 ? FIXEDTEXT::trimRight(SPOOL_TABLE[static_cast<size_t>(k)].table) : std::string("(#gwfunc)");
        CatValues values;
        values.a(table, 16);
        INPWARAT(3690, values, table, 0, "", "GWN1", {}, status);
        if (status > 0) return;
        WALK.warning = true;
    }
    // 5. Transport preparation.
    TRANSPORTAFTERWALK(status);
    if (readerFailed(status)) return;
    // 6. Steady runs take one step.
    if (RUN.control.flowRegime == 1) MODEL_TIME.dtMax = 1e20f;
    // 7. Calculation kind from the identification keywords. A model call
    // of PEST computes the model at the factors PEST gave: no
    // identification of its own moves them.
    const auto& doFlags = RUN.control.identificationDo;
    const bool pestCall = RUN.pestMode && !RUN.pestControlFile;
    if (!pestCall && RUN.control.calculationKind == 1 &&
        std::any_of(doFlags.begin(), doFlags.begin() + 6, [](bool f) { return f; }))
        RUN.control.calculationKind = 2;
    if (!pestCall && RUN.control.calculationKind == 3 &&
        std::any_of(doFlags.begin(), doFlags.end(), [](bool f) { return f; }))
        RUN.control.calculationKind = 4;
    // 8. Porosity overrides, for the global grid and then every magnifier.
    const std::string_view pairs[3][2] = {
        {ARR::geope, ARR::geone}, {ARR::geops, ARR::geons}, {ARR::geop0, ARR::geos0}};
    for (const auto& pair : pairs) {
        for (int32_t k = 0; k <= MAGNIFIERS.count; ++k) {
            if (k > 0 && MAGNIFIERS.record[static_cast<size_t>(k)].lucode == 0) continue;
            porosityOverride(pair[0], pair[1], k, status);
            if (status > 0) return;
        }
    }
    // 9. The isotherm switch of a transport run.
    ISOTHERMSCAN(status);
    if (status > 0) return;
    // 10. Grid consistency check. Its warnings about missing arrays leave the
    //     input going on; the build stops where it needs them.
    if (endingWarningCount() != warningsBefore) WALK.warning = true;
    const int64_t cells = std::max<int64_t>(WALK.largestCells, 1);
    auto areas = OPENREADERBLOCK("input", {4 * cells, 4 * cells, 4 * cells}, status);
    if (status > 0) return;
    INPCON(areaAs<float>(areas[0]), areaAs<float>(areas[1]), areaAs<float>(areas[2]), status);
    int32_t closeStatus = 0;
    AREABCLS("input", closeStatus);
    if (readerFailed(status)) return;
    // 11. Fresh start or restart.
    RESTARTORFRESHSTART(status);
    if (readerFailed(status)) return;
    // 12. Grids and classes that the keys of the tables the run is asked
    //     for cannot hold.
    RESULTFITKEYS(status);
    if (status > 0) return;
    // 13. Fields of the tables that no reader read: a note each.
    UNREADFIELDS(status);
    if (status > 0) return;
}

}  // namespace

namespace {

// INPUT 3042 with the keywords that give the run's span; false.
bool refuseSpan(int32_t& status) {
    INPUTPLACE() = InputPlace{};
    CATMESS("INPUT", 3042, std::span<const int32_t>(), 0, status);
    if (status <= 0) status = 4;
    ERRORLOGMOD::OUTMESS(INSTALL.language == 1 ? "Keywords #beginn and #ende of the control data set."
                                               : "Schl\xFCsselw\xF6rter #beginn und #ende des Steuerdatensatzes.");
    return false;
}

// Whether the run's end, where given, does not lie before its start; false
// after INPUT 3042, with the keywords that give them. An end on its start,
// or none, is the run's to judge (a steady run takes either).
bool runSpanHolds(int32_t& status) {
    const bool endRefused = MODEL_TIME.timeUnit == 6 && MODEL_TIME.endDate == 0.0;  // said by 400
    if (endRefused || MODEL_TIME.runLength == 0.0 || !(MODEL_TIME.runLength < MODEL_TIME.startTime)) return true;
    return refuseSpan(status);
}

// A steady flow without its span is refused once the input is read: the
// build would first say of the times of its lists that they lie outside the
// run, a knock-on of the missing end.
bool steadySpanHolds(int32_t& status) {
    return !STEADYSPANMISSING() || refuseSpan(status);
}

}  // namespace

bool ISOCHRONESINRUN(int32_t& status) {
    const int32_t index = MEMNR(ARR::geoisoc);
    if (index == 0 || RUN.control.pathMode != 1 || !RUN.control.freshStart) return true;
    std::vector<float> held(
        static_cast<size_t>(std::max<int64_t>(MEMORYMOD::entry(index).elementCount(), 0)));
    if (held.empty()) return true;
    MEMRDR(index, held, status);
    if (status != 0) return false;
    const double t0 = MODEL_TIME.startTime, tolerance = MODEL_TIME.tolerance;
    for (const float h : held) {
        const double t = meantTime(h);
        if (!(t < t0 - tolerance)) continue;
        CatValues v;
        v.a(FIXEDTEXT::fit(MODELTIMEUNITTEXT(t), 14), 14).a(FIXEDTEXT::fit(MODELTIMEUNITTEXT(t0), 14), 14);
        CATMESS("WALK", 110, v, status);
        if (status == 0) status = 4;
        return false;
    }
    return true;
}

bool STEADYSPANMISSING() {
    const auto& control = RUN.control;
    return control.flowRegime == 1 && control.pathMode == 0 && !(MODEL_TIME.runLength > MODEL_TIME.startTime);
}

void SUBINP(int32_t& status) {
    status = 0;
    // The readers' fields are watched for the whole input phase.
    WATCHFIELDS(true);
    auto fail = [&]() {
        WATCHFIELDS(false);
        CATERR("subinp");
    };
    GEOTIME(1, "subinp");
    MODEL_SPOOL.x0 = 0.0;
    MODEL_SPOOL.y0 = 0.0;
    MODEL_SPOOL.dimensionTable = false;
    MODEL_SPOOL.originTable = false;
    resetInputWalk();
    resetGridInput();
    const int32_t warningsBefore = endingWarningCount();

    SPOOL(status);
    if (readerFailed(status)) return fail();
    setRunDefaults();
    WALK.largestCells = gridCells(0);
    for (int32_t k = 1; k <= MAGNIFIERS.count; ++k)
        WALK.largestCells = std::max(WALK.largestCells, gridCells(k));

    bool spanChecked = false;
    for (int32_t k = 1; k <= kSpoolSlots; ++k) {
        const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(k)];
        WALK.entry = k;
        WALK.keyword = e.key7();
        if (WALK.keyword == "#eof   ") break;
        // The run's start and end come before the lists and tables of
        // times: an end before the start is said before they are read, whose
        // times would all be said to lie outside the run.
        if (!spanChecked && e.orderClass > 20) {
            spanChecked = true;
            if (!runSpanHolds(status)) return fail();
        }
        DBASE::CURRENT_RECORD = FIXEDTEXT::fit(e.shown.empty() ? e.record : e.shown, DBASE::kMaxRecordLength);
        PLACEKEYWORD(e.keyword, e.row);
        WALK.skipEntry = false;
        HANDLEKEYWORD(status);
        if (status > 0) return fail();
    }

    // The checks after the walk concern no one entry's row.
    INPUTPLACE() = InputPlace{};
    afterWalk(warningsBefore, status);
    if (status > 0) return fail();
    if (!steadySpanHolds(status)) return fail();
    // Isochrones before the start: said here, before the model is built,
    // except in a steady run with transport, whose path lines the run
    // tracks only where its user asks for them in place of the transport.
    const bool steadyTransport = RUN.control.flowRegime == 1 && RUN.control.calculationKind == 3;
    if (!steadyTransport && !ISOCHRONESINRUN(status)) return fail();
    if (WALK.warning) {
        CATMESS("INPUT", 45, std::span<const int32_t>(), 0, status);
        if (status == 0) status = 4;
        return fail();
    }
    WATCHFIELDS(false);
    status = 0;
    GEOTIME(2, "subinp");
}
