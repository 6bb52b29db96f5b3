// The solute mass balance of the transport section: the initial balance at
// the first interval and the balance of every interval compare the stored
// mass with what the sub-steps booked (sources, sinks, decay, the stagnant
// store, the mass leaving the section). Each interval's balance is shown as
// an information message and kept in a history; the last interval lists
// the mass per layer in the protocol and writes the history to
// "result/balance.txt" in the output folder. The run totals stay for the
// end-of-run report.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/output/output_internal.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/register/subdivided_cells.h"
#include "engine/flow/subrun_step.h"
#include "transport_kernels.h"
#include "foundation/base/utilit90.h"

namespace TRANSPORT {

namespace {

// Mass unit of the concentration unit: "kg" for the mass units, "mol" for
// the molar ones; mol/l times m3 is thousandths of a mol.
bool molarUnit() {
    return MODEL_TIME.densityUnit == 5 || MODEL_TIME.densityUnit == 6;
}
double massFactor() {
    return MODEL_TIME.densityUnit == 6 ? 1000.0 : 1.0;
}

std::string dateOf(float time) {
    std::string date(10, ' ');
    GEODAT(date, time, 2);
    return FIXEDTEXT::fit(date, 10);
}

// The file's header line by language, time unit and mass unit.
std::string_view headerLine(bool english, bool calendar, bool molar) {
    static constexpr std::string_view kLines[2][2][2] = {
        {{"      Zeit;     Masse in kg;    Quelle kg;  Senke in kg;     Abbau kg;   Verlust kg;  Verl.stg.Ph",
          "      Zeit;    Masse in mol;   Quelle mol; Senke in mol;    Abbau mol;  Verlust mol;  Verl.stg.Ph"},
         {"     Datum;     Masse in kg; Quelle in kg;  Senke in kg;  Abbau in kg;   Verlust kg;  Verl.stg.Ph",
          "     Datum;    Masse in mol; Quelle in mol; Senke in mol;    Abbau mol;  Verlust mol;  Verl.stg.Ph"}},
        {{"      Time;      mass in kg;    source kg;  sink in kg;  decay in kg;   loss in kg;  loss stg.ph",
          "       Time;    mass in mol;   source mol; sink in mol;     decay mol; loss in mol;  loss stg.ph"},
         {"       Date;     mass in kg;    source kg;  sink in kg;  decay in kg;   loss in kg;  loss stg.ph",
          "       Date;    mass in mol;   source mol; sink in mol; decay in mol;  loss in mol;  loss stg.ph"}}};
    return kLines[english ? 1 : 0][calendar ? 1 : 0][molar ? 1 : 0];
}

// The protocol and the console get the same line.
void tableLine(const std::string& line) {
    ERRORLOGMOD::OUTMESS(line);
}

// The mass of every balanced component per layer, listed at the end of the
// run (at most five components, at most 99 layers).
void layerTable(std::span<const double> traeig, std::span<const Logical> traaus,
                std::span<const double> volume, std::span<const float> traret, std::span<const int32_t> divizu,
                int32_t Cb) {
    State& state = TRANSPORT_STATE;
    const size_t n = traaus.size();
    const int32_t L = std::clamp(MODEL_SPOOL.l, 1, kLayerTable - 1);
    const double H = massFactor();
    for (int32_t k = 0; k < Cb; ++k) {
        auto& table = state.layerMass[static_cast<size_t>(k)];
        std::fill(table.begin(), table.begin() + L + 1, 0.0);
        for (size_t i = 0; i < n; ++i) {
            if (traaus[i] == 0 || !(volume[i] > 0.0)) continue;
            const double mass = H * traret[static_cast<size_t>(k) * n + i] * traeig[static_cast<size_t>(k) * n + i] *
                                volume[i];
            const int32_t l = i < divizu.size() ? volumeLayer(divizu[i]) : 0;
            if (l >= 1 && l <= L) table[static_cast<size_t>(l - 1)] += mass;
            table[static_cast<size_t>(L)] += mass;
        }
    }
    const int32_t listed = std::min(Cb, 5);
    const LayerMassWords words = layerMassWords("Massenbilanz", molarUnit());
    tableLine(" ");
    tableLine(words.title);
    tableLine(words.columns);
    tableLine(" ");
    auto values = [&](size_t entry, std::string& line) {
        for (int32_t k = 0; k < listed; ++k)
            line += exponentText(state.layerMass[static_cast<size_t>(k)][entry], k == 0 ? 12 : 13, 5);
    };
    for (int32_t l = 1; l <= L; ++l) {
        // A layer number of more digits than its three columns whole.
        std::string line = NUMBERFIT::integer(l, 3).text + "  ";
        values(static_cast<size_t>(l - 1), line);
        tableLine(line);
    }
    if (L > 1) {
        tableLine(" ");
        std::string line(5, ' ');
        values(static_cast<size_t>(L), line);
        tableLine(line);
    }
}

}  // namespace

LayerMassWords layerMassWords(std::string_view germanTitle, bool molar) {
    if (INSTALL.language == 1) return {"Mass balance", molar ? "MGWL  mass in mol" : "MGWL  mass in kg"};
    return {std::string(germanTitle), molar ? "MGWL  Masse in mol" : "MGWL  Masse in kg"};
}

int32_t volumeLayer(int32_t packed) {
    int32_t r = 0, column = 0, row = 0, m = 0;
    INDEXPK(2, packed, r, column, row, m);
    if (r > MAGNIFIERS.count) {
        int32_t top = 0, cell = 0, first = 0, second = 0;
        INDEXPX(2, packed, top, cell, first, second);
        const int32_t held = SUBDIVIDED_CELLS.empty() ? 0 : SUBDIVIDED_CELLS[0];
        int32_t parent = 0;
        if (cell >= 1 && cell <= held && cell < static_cast<int32_t>(SUBDIVIDED_CELLS.size()))
            parent = SUBDIVIDED_CELLS[static_cast<size_t>(cell)];
        INDEXPK(2, parent, r, column, row, m);
    }
    if (r <= 0 || r > kMagnifierRecords) return m;
    const MagnifierRecord& lu = MAGNIFIERS.record[static_cast<size_t>(r)];
    const int32_t fz = std::max(lu.kteil, 1);
    return lu.k1 + (m + fz - 1) / fz - 1;
}

std::string balanceFileLine(double time, const std::array<double, 7>& slot) {
    const int32_t unit = MODEL_TIME.timeUnit;
    std::string line;
    if (unit <= 5) {
        // The fields are split at their semicolons: a time too wide for its
        // ten places takes fewer decimals, and then is written whole.
        line = NUMBERFIT::listed(time / timeUnitFactor(unit), 10, 1);
    } else {
        line = dateOf(static_cast<float>(time));
    }
    line += ";";
    std::string values = exponentText(slot[1], 16, 8);
    // sources, sinks, decay, leaving the section, loss to the stagnant phase
    for (size_t v : {2u, 3u, 4u, 6u, 5u}) values += ";" + exponentText(slot[v], 13, 5);
    std::replace(values.begin(), values.end(), '.', ',');
    return FIXEDTEXT::trimRight(line + values);
}

void TRABILA(std::span<const double> concentration, std::span<const Logical> active,
             std::span<const double> volume, std::span<const float> retardation, double& mass, int32_t& status) {
    status = 0;
    mass = 0.0;
    for (size_t i = 0; i < active.size(); ++i)
        if (active[i] != 0 && volume[i] > 0.0) mass += retardation[i] * concentration[i] * volume[i];
}

void writeBalanceFile(int32_t& status) {
    status = 0;
    State& state = TRANSPORT_STATE;
    std::string folder;
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status != 0) return;
    folder = FIXEDTEXT::trimRight(folder);
    const char separator = INSTALL.pathSeparator;
    if (folder.empty() || folder.back() != separator) folder += separator;
    const std::string path = folder + "result" + separator + "balance.txt";
    const auto ioError = [&]() {
        OUTPUTWORK::pathMessage("OUTPUT", 30, path, status);
        if (status == 0) status = 4;
    };
    // Written beside the table of an earlier run and put in its place when
    // complete.
    // As the other tables of the run's end it does not wait for the disk.
    SAFEFILE::Unsynced unsynced;
    SAFEFILE::Replacement out;
    if (!SAFEFILE::begin(path, false, out)) return ioError();
    std::FILE* file = UNITS::handle(out.unit);
    const bool english = INSTALL.language == 1;
    const int32_t Cb = state.balancedComponents;
    const size_t T = state.historySlots;
    bool ok = true;
    auto put = [&](const std::string& line) { ok = ok && std::fprintf(file, "%s\n", line.c_str()) >= 0; };
    for (int32_t k = 1; k <= Cb; ++k) {
        if (Cb >= 2) {
            char title[32];
            std::snprintf(title, sizeof title, "%3d", k);
            put(std::string(english ? "Partial density" : "Partialdichte") + title);
        }
        put(std::string(headerLine(english, MODEL_TIME.timeUnit > 5, molarUnit())));
        for (size_t s = 0; s < T; ++s) {
            const auto& slot = state.history[static_cast<size_t>(k - 1) * (T + 1) + s];
            put(balanceFileLine(slot[0], slot));
        }
        put(" ");
    }
    if (!ok) SAFEFILE::discard(out);
    if (!ok || !SAFEFILE::commit(out)) return ioError();
    OUTPUTWORK::pathMessage("OUTPUT", 50, path, status);
}

void TRABIL(int32_t marker, std::span<const double> parameterChange, int32_t& status) {
    status = 0;
    auto fail = [&]() {
        if (status <= 0) status = 4;
        CATERR("trabil");
    };
    State& state = TRANSPORT_STATE;
    TransportMassTotals& totals = TRANSPORT_MASS;
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const int32_t g = CURRENT_INTERVAL.row;
    const float t0 = CURRENT_INTERVAL.t1, t1 = CURRENT_INTERVAL.t2;
    const int32_t T = static_cast<int32_t>(std::max<int64_t>(SUBBLDWORK::elementCount(ARR::contim), 1));
    const double H = massFactor();
    if (marker == -1) {
        totals = TransportMassTotals{};
        // The last component of a PHREEQC coupling is the pH, no mass.
        state.balancedComponents = RUN.control.transport.pHLast() ? std::max(C - 1, 0) : C;
    }
    const int32_t Cb = state.balancedComponents;
    const bool last = marker != -1 && g == T - 1;
    // The stored mass of every balanced component: at the start of the flow
    // step for the initial balance, at its end otherwise.
    std::array<double, kComponentTable> masses{};
    const bool ok = [&]() {
        AREABOPN("trabil", status);
        if (status != 0) return false;
        MEMORYMOD::Binding bind(status);
        auto traeig = bind.view<const double>(ARR::traeig);
        auto traaus = bind.view<const MEMORYMOD::Logical>(ARR::traaus);
        auto sovvol = bind.view<const double>(ARR::sovvol);
        auto traret = bind.view<const float>(ARR::traret);
        auto divizu = bind.optional<const int32_t>(ARR::divizu);
        const size_t n = static_cast<size_t>(bind.extents(ARR::traaus)[0]);
        if (bind.ok() && (traeig.size() < n * static_cast<size_t>(Cb) || sovvol.size() < 2 * n ||
                          traret.size() < n * static_cast<size_t>(Cb))) {
            CATMESS("TRANS", 110, CatValues{}, status);
            if (status == 0) status = 4;
        }
        if (bind.ok()) {
            const size_t column = marker == -1 ? 0 : 1;
            for (size_t k = 0; k < static_cast<size_t>(Cb); ++k)
                TRABILA(traeig.subspan(k * n, n), traaus.first(n), sovvol.subspan(column * n, n),
                        traret.subspan(k * n, n), masses[k], status);
            if (last) layerTable(traeig, traaus.first(n), sovvol.subspan(n, n), traret, divizu, Cb);
        }
        int32_t closeStatus = 0;
        AREABCLS("trabil", closeStatus);
        if (status == 0) status = closeStatus;
        return status == 0;
    }();
    if (!ok) return fail();

    Accumulators& acc = state.balance;
    const size_t slots = static_cast<size_t>(T) + 1;
    if (marker == -1) {
        double stored = 0.0;
        for (size_t k = 0; k < static_cast<size_t>(Cb); ++k) stored += masses[k];
        state.previousMass = masses;
        totals.initialMass = totals.mass = stored;
        acc.clear();
        try {
            state.history.assign(static_cast<size_t>(Cb) * slots, std::array<double, 7>{});
        } catch (const std::exception& e) {
            ERRORLOGMOD::OUTMESS(std::string(e.what()).substr(0, 300));
            status = 4;
            return fail();
        }
        state.historySlots = static_cast<size_t>(T);
        for (size_t k = 0; k < static_cast<size_t>(Cb); ++k) state.history[k * slots] = {t0, H * masses[k], 0, 0, 0, 0, 0};
        return;
    }

    // The interval's bookings; the parameter-change term of a component
    // counts among its sources.
    for (size_t k = 0; k < static_cast<size_t>(Cb) && k < parameterChange.size(); ++k)
        acc.sources[k] += parameterChange[k];
    double Mnow = 0.0, Mprev = 0.0, S = 0.0, K = 0.0, D = 0.0, P = 0.0, X = 0.0;
    const bool recorded = state.history.size() == static_cast<size_t>(Cb) * slots && g >= 1 && g < static_cast<int32_t>(slots);
    for (size_t k = 0; k < static_cast<size_t>(Cb); ++k) {
        Mnow += masses[k];
        Mprev += state.previousMass[k];
        S += acc.sources[k];
        K += acc.sinks[k];
        D += acc.decay[k];
        P += acc.stagnant[k];
        X += acc.leaving[k];
        if (recorded) {
            auto& slot = state.history[k * slots + static_cast<size_t>(g - 1)];
            slot[2] = H * acc.sources[k];
            slot[3] = H * acc.sinks[k];
            slot[4] = H * acc.decay[k];
            slot[5] = H * acc.stagnant[k];
            slot[6] = H * acc.leaving[k];
            state.history[k * slots + static_cast<size_t>(g)] = {t1, H * masses[k], 0, 0, 0, 0, 0};
        }
    }
    totals.mass = Mnow;
    totals.sources += S;
    totals.sinks += K;
    totals.decay += D;
    totals.sorption += P;
    totals.leaving += X;
    state.previousMass = masses;
    acc.clear();

    const double change = Mnow - Mprev;
    const double error = std::fabs(change - (S + K - D - X - P));
    CatValues values;
    const int32_t unit = MODEL_TIME.timeUnit;
    int32_t number = molarUnit() ? 2 : 1;
    if (unit <= 5) {
        // The end as the time its held end stands for, as the water balance
        // of the step names it.
        values.a(modelTimeInField(intervalEnd(), 11), 11).a(timeUnitText(unit), 4);
    } else {
        values.a(dateOf(t1), 10);
        number += 2;
    }
    for (double v : {Mnow, change, S, std::fabs(K), D, P, X, error}) values.r(static_cast<float>(H * v));
    CATMESS("TRANS", number, values, status);
    if (status != 0) return fail();
    if (last) {
        writeBalanceFile(status);
        if (status != 0) return fail();
    }
}

}  // namespace TRANSPORT
