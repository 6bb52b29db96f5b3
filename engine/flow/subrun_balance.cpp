// The water balance of a flow step: stored volumes at the start and the end
// of the interval, the volume-balance correction of the end heads, the
// water volumes of the transport, the storage message with its table of
// climatic and coupling terms, the run totals and the leaky zone.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/input/ae_record.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "engine/input/migdata.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/parallel.h"
#include "engine/modelbuild/pavier_data.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subrun_balances.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

using namespace SUBRUNWORK;

BalanceState BALANCES;
CouplingExchange COUPLING_EXCHANGE;
FilledPores FILLED_PORES;

void FilledPores::size(size_t nv) {
    for (std::vector<double>* list : {&step, &atStart, &total})
        if (list->size() != nv) list->assign(nv, 0.0);
}

void FilledPores::newStep() {
    std::fill(step.begin(), step.end(), 0.0);
    std::fill(atStart.begin(), atStart.end(), 0.0);
}

void resetBalances() {
    BALANCES = BalanceState{};
    COUPLING_EXCHANGE = CouplingExchange{};
    FILLED_PORES = FilledPores{};
}

namespace {
// The head from which volume i counts the water of its elastic storage: the
// run's start head, or h itself in a steady run (no elastic water).
double elasticReferenceHead(size_t i, double h) {
    const std::vector<double>& reference = BALANCES.elasticReference;
    return RUN.control.flowRegime == 1 || i >= reference.size() ? h : reference[i];
}
}  // namespace

double elasticHeadChange(size_t i, double h, double top) {
    return std::max(h, top) - std::max(elasticReferenceHead(i, h), top);
}

double saturatedHeightChange(size_t i, double h, double zb, double T) {
    const auto saturated = [&](double head) { return std::clamp(head - zb, 0.0, T); };
    return saturated(h) - saturated(elasticReferenceHead(i, h));
}

double storedVolume(double h, float zb, float T, float A, float n, float s0) {
    if (T <= kThin || h <= zb) return 0.0;
    const double top = static_cast<double>(zb) + T;
    double v = static_cast<double>(A) * n * std::min(static_cast<double>(T), h - zb);
    if (h > top) v += static_cast<double>(A) * s0 * T * (h - top);
    return v;
}

double storedVolumeChange(double h0, double h1, float zb, float T, float A, float n, float s0) {
    if (T <= kThin) return 0.0;
    const double top = static_cast<double>(zb) + T;
    const auto saturated = [&](double h) { return std::clamp(h - zb, 0.0, static_cast<double>(T)); };
    const double elastic = std::max(h1, top) - std::max(h0, top);
    return static_cast<double>(A) * n * (saturated(h1) - saturated(h0)) + static_cast<double>(A) * s0 * T * elastic;
}

namespace {

constexpr int32_t kLeakySlices = 5;  // sub-layers of the leaky zone ("sovwsag")

bool english() {
    return INSTALL.language == 1;
}

// One line of the table of climatic and coupling terms: the label, the value
// (12 characters, scientific with five decimals, or fixed with one decimal)
// and the unit text in an 80-character buffer; the console gets it without
// its trailing blanks after one blank, the protocol the whole buffer after
// one blank.
// A value too wide for the fixed field takes fewer decimals, and the whole
// number where not even that fits (the line grows); a value that is no
// number is named.
void tableLine(std::string_view label, double value, bool fixed, std::string_view unit) {
    std::string number;
    if (fixed || !std::isfinite(value)) {
        number = NUMBERFIT::listed(value, 12, 1);
    } else {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%12.5E", value);
        number = buffer;
    }
    std::string line = std::string(label) + number + " " + std::string(unit);
    if (line.size() < 80) line.resize(80, ' ');
    CONSOLE::writeLine(" " + FIXEDTEXT::trimRight(line));
    CATLIN(" " + line);
}

// Effective porosity of the saturated part of a volume of three sub-layers
// (thicknesses d, porosities p, bottom first) at head h above bottom zb.
float layeredPorosity(double h, float zb, const float* d, const float* p) {
    const double s = h - zb;
    if (h <= zb + d[0]) return p[0];
    if (h <= static_cast<double>(zb) + d[0] + d[1])
        return static_cast<float>((d[0] * p[0] + (s - d[0]) * p[1]) / s);
    const double T = static_cast<double>(d[0]) + d[1] + d[2];
    if (h < zb + T) return static_cast<float>((d[0] * p[0] + d[1] * p[1] + (s - d[0] - d[1]) * p[2]) / s);
    return static_cast<float>((d[0] * p[0] + d[1] * p[1] + d[2] * p[2]) / T);
}

// The fewest volumes of a range of the balance's passes on the cores.
constexpr size_t kVolumeGrain = 16384;
// The relative rounding of a head kept in single precision (a little more
// than its last digit, 2^-23, either way).
constexpr double kSingleRounding = 1.5e-7;

}  // namespace

double volumeHeadChange(double M, double h, double zb, double top, double T, double F, double K, double f) {
    auto over = [f](double m, double s) { return s > 0.0 ? m / s / f : 0.0; };
    if (M > 0.0) {
        if (h < zb) return 0.0;
        if (h < top) {
            double dh = over(M, F);
            if (h + dh > top) dh = (top - h) + over(M - F * (top - h), K);
            return dh;
        }
        return over(M, K);
    }
    if (h > top) {
        double dh = over(M, K);
        if (h + dh < top) {
            const double d = top - h;
            const double r = over(M + K * std::fabs(d), F);
            dh = std::fabs(r) > T ? d - T : d + r;
        }
        return dh;
    }
    if (h > zb) {
        double dh = over(M, F);
        if (h + dh < zb) dh = zb - h;
        return dh;
    }
    return 0.0;
}

namespace {

// The end of a step as the messages about it name it (the time its held
// end stands for): its date, or the number of units (a whole number written
// whole, "3844886400 s") and the unit's letter, in a field of 14 that the
// message shows without its padding.
std::string stepEndText(double t2) {
    return FIXEDTEXT::fit(MODELTIMEUNITTEXT(t2), 14);
}

// The storage message of the step (SOVIER 1 to 4) at the step's end t2 (the
// time its held end stands for), named as the messages name a time: its
// date, or the number of units (a whole number written whole) right-aligned
// in 11 places before the unit. A balance that is not finite (heads that
// overflowed) ends the run with SOVIER 290 instead: the steps after it
// would compute on values that mean nothing.
void storageMessage(const StepBalance& b, double t2, int32_t& status) {
    const int32_t unit = MODEL_TIME.timeUnit, flowUnit = MODEL_TIME.flowUnit;
    const double flowFactor = timeUnitFactor(flowUnit);
    const std::string_view flowName = flowUnitText(flowUnit);
    const bool error = b.error != 0.0;
    CatValues v;
    const bool finite = std::isfinite(b.end) && std::isfinite(b.change) && std::isfinite(b.sources) &&
                        std::isfinite(b.inflow) && std::isfinite(b.outflow) &&
                        std::fabs(b.end) < 3.0e38 && std::fabs(b.sources) < 3.0e38;
    if (!finite) {
        CatValues at;
        at.a(stepEndText(t2), 14);
        CATMESS("SOVIER", 290, at, status);
        if (status == 0) status = 4;
        return;
    }
    if (unit >= 6) {
        v.a(MODELTIMETEXT(t2), 10);
    } else {
        v.a(modelTimeInField(t2, 11), 11).a(timeUnitText(unit), 4);
    }
    v.r(static_cast<float>(b.end)).r(static_cast<float>(b.change)).r(static_cast<float>(b.sources));
    v.r(static_cast<float>(b.inflow * flowFactor)).a(flowName, 4);
    v.r(static_cast<float>(0.0 - b.outflow * flowFactor)).a(flowName, 4);
    if (error) v.r(static_cast<float>(std::fabs(b.error)));
    const int32_t number = (unit >= 6 ? 3 : 1) + (error ? 0 : 1);
    CATMESS("SOVIER", number, v, status);
}

// The table of climatic and coupling terms, with the run totals they carry
// and the per-step totals cleared.
void termsTable(double dt) {
    WaterBalanceTotals& w = WATER_BALANCE;
    FlowState& f = FLOW_STATE;
    const bool en = english();
    const double flowFactor = timeUnitFactor(MODEL_TIME.flowUnit);
    const std::string_view flowName = flowUnitText(MODEL_TIME.flowUnit);
    // A rate over a step of no length is 0, never a quotient of nothing.
    auto rate = [&](double volume) { return dt > 0.0 ? volume * flowFactor / dt : 0.0; };
    if (w.importRms != 0.0) {
        tableLine(en ? "             Influence imported boundaries         :"
                     : "             Beeinflussung importierter Rand       :",
                  w.importRms * flowFactor, false, flowName);
        w.importRms = 0.0;
    }
    if (w.precipitationEvaporation != 0.0)
        tableLine(en ? "             Precipitation - real evaporation      :"
                     : "             Niederschlag - reale Verdunstung      :",
                  rate(w.precipitationEvaporation), false, flowName);
    if (f.rechargeVolume != 0.0) {
        tableLine(en ? "             Groundwater recharge                  :"
                     : "             Grundwasserneubildung                 :",
                  rate(f.rechargeVolume), false, flowName);
        if (RUN.control.flowRegime == 1)
            w.cumulativeRecharge = f.rechargeVolume;
        else
            w.cumulativeRecharge += f.rechargeVolume;
    }
    // What full volumes rejected of their recharge (their heads above the
    // ground), besides the recharge they took.
    if (f.rejectedRechargeVolume != 0.0)
        tableLine(en ? "             Recharge rejected by full cells       :"
                     : "             Abgewiesene Neubildung voller Zellen  :",
                  rate(f.rejectedRechargeVolume), false, flowName);
    if (w.groundwaterRunoffVolume != 0.0) {
        tableLine(en ? "             Groundwater surface runoff            :"
                     : "             Oberirdischer Neubildungsabfluss      :",
                  rate(w.groundwaterRunoffVolume), false, flowName);
        w.cumulativeGroundwaterRunoff += w.groundwaterRunoffVolume;
    }
    if (w.runoffInterflowVolume != 0.0) {
        tableLine(en ? "             Surface runoff+Interflow              :"
                     : "             Oberirdischer Abfluss+Interflow       :",
                  rate(w.runoffInterflowVolume), false, flowName);
        w.cumulativeRunoffInterflow += w.runoffInterflowVolume;
    }
    if (f.baseflow != 0.0) {
        tableLine(en ? "             Baseflow                              :"
                     : "             Basisabfluss                          :",
                  f.baseflow * flowFactor, false, flowName);
        w.cumulativeBaseflow += f.baseflow * dt;
    }
    if (AE_RECORD.programKind == 1 && f.baseflowArcegmo != 0.0) {
        tableLine(en ? "             Baseflow to ArcEGMO                   :"
                     : "             Basisabfluss -> ArcEGMO               :",
                  f.baseflowArcegmo * flowFactor, false, flowName);
        w.cumulativeBaseflowArcegmo += f.baseflowArcegmo * dt;
    }
    f.rechargeVolume = 0.0;
    f.rejectedRechargeVolume = 0.0;
    w.groundwaterRunoffVolume = 0.0;
    w.runoffInterflowVolume = 0.0;
    f.baseflow = 0.0;
    f.baseflowArcegmo = 0.0;
    w.precipitationEvaporation = 0.0;
}

// The leaky zone: the drainable water of the sub-layers of every volume
// that the water table has left (W, m3); the sub-layers the water table
// reaches lose theirs.
bool leakyZone(std::span<const double> solh, std::span<const float> divz, std::span<const float> thickness,
               std::span<const float> divdf, int32_t subLayers, int32_t& status) {
    if (!exists(ARR::sovwsag)) return true;
    return inBlock("sovwsag", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto store = bind.view<float>(ARR::sovwsag);
        if (!holdsFlowCounts(bind)) return false;
        const size_t nv = solh.size();
        const size_t rows = store.size() / kLeakySlices;
        if (rows < nv) return true;
        double W = 0.0;
        for (size_t i = 0; i < nv; ++i) {
            const double T = subLayers == 3 ? static_cast<double>(thickness[3 * i]) + thickness[3 * i + 1] +
                                                  thickness[3 * i + 2]
                                            : thickness[i];
            const double zb = divz[i], h = solh[i];
            auto entry = [&](int32_t k) -> float& { return store[i + rows * static_cast<size_t>(k - 1)]; };
            if (h >= zb + T) {
                for (int32_t k = 1; k <= kLeakySlices; ++k) entry(k) = 0.0f;
                continue;
            }
            for (int32_t k = 1; k <= kLeakySlices; ++k) {
                const double bottom = zb + (kLeakySlices - k) * T / kLeakySlices;
                if (h <= bottom && entry(k) > 0.0f) W += static_cast<double>(divdf[i]) * entry(k) / 1000.0;
                if (h > bottom) entry(k) = 0.0f;
            }
        }
        if (static_cast<float>(W) > 0.0f)
            tableLine(english() ? "             Storage leaky zone              :"
                                : "             Entw\xE4sserb. Vorrat Sickerstrecke:",
                      W, false, "m3");
        return true;
    });
}

// The stored volumes of one balance: the step's arrays, the settings the
// caller took from the run, the transport and the grid, and the sums the
// steps share. record is the volume balance store (the stored volume of
// each volume at the start, then at the end).
struct VolumeBalance {
    const WaterBalanceArrays& a;
    int32_t subLayers = 1;
    int32_t& status;
    size_t n = 0;
    double dt = 0.0;
    bool densities = false;       // the densities of "trarho8" apply
    bool transport = false;       // transport volumes are kept
    bool ntrans = false;          // with their own porosity
    bool wholeThickness = false;  // over the whole thickness
    bool walk = false;            // the random walk's volumes
    bool grimex = false;          // the coupling's sources and sinks count
    bool correct = false;         // the end heads are corrected so that each volume closes
    bool perVolume = false;       // each volume's balance is checked
    std::span<const float> tp{};  // transport porosity per volume
    std::span<double> record{};
    // The water filling heads put into the pores of each volume in the step,
    // and the part of its start water that the fall of porosity took from
    // the drainable storage (FilledPores); empty without filling heads.
    std::span<const double> filledStep{}, filledStart{};
    double startSum = 0.0, endSum = 0.0, inflow = 0.0, outflow = 0.0, Q = 0.0;
    // Each volume's change of stored water over the step (times its
    // density; 0 without a thickness), and their sum in the order of the
    // volumes: the step's change in storage.
    std::vector<double> cellChange{};
    double changeSum = 0.0;

    float T(size_t i) const {
        return subLayers == 3 ? a.thickness[3 * i] + a.thickness[3 * i + 1] + a.thickness[3 * i + 2]
                              : a.thickness[i];
    }
    double rho(size_t i) const { return densities ? a.trarho8[i] / 1000.0 : 1.0; }
    float transportNe(size_t i) const { return i < tp.size() ? tp[i] : a.porosity[i]; }
    // The water of the elastic storage of a confined volume that the
    // transport leaves out of the volume's water at head h: the whole storage
    // (s0 x thickness x the head above the top) less its change since the
    // reference head (elasticHeadChange), which is the storage at the
    // reference head.
    double elastic(size_t i, float Ti, double h) const {
        const double top = static_cast<double>(a.divz[i]) + Ti;
        const double K = static_cast<double>(a.divdf[i]) * a.pavs0[i] * Ti;
        return K * (std::max(elasticReferenceHead(i, h), top) - top);
    }
    // A transport volume V at head h that counts the whole elastic storage,
    // less what elastic leaves out (never below no water).
    double lessElastic(size_t i, float Ti, double h, double V) const { return std::max(0.0, V - elastic(i, Ti, h)); }
    // The water of the storage porosity that the random walk's volume at
    // head h leaves out (saturatedHeightChange): ns x area x the saturated
    // height gained since the reference head, negative where the table
    // fell. The walk's concentration so stays what the finite volumes'
    // store, which gives and takes that water at the volume's
    // concentration, leaves.
    double walkStagnant(size_t i, float Ti, double h) const {
        if (!walk) return 0.0;
        return static_cast<double>(a.divdf[i]) * a.pavns[i] * saturatedHeightChange(i, h, a.divz[i], Ti);
    }
    // The saturated height of volume i at head h.
    double saturatedHeight(size_t i, float Ti, double h) const {
        return std::max(0.0, std::min(static_cast<double>(Ti), h - a.divz[i]));
    }
    // The transport water of volume i at head h with the transport porosity
    // nt: nt x its saturated volume, the elastic water as in lessElastic,
    // in the finite volumes and the random walk alike. The water of a
    // moving table's height that the flow does not fill or drain, (nt - ne)
    // x area x the change, is the volume's own at its concentration: both
    // give and take its solute as the table moves.
    double ownPorosityWater(size_t i, float Ti, double h) const {
        return lessElastic(i, Ti, h, storedVolume(h, a.divz[i], Ti, a.divdf[i], transportNe(i), a.pavs0[i]));
    }
    // The transport water of volume i at head h whose saturated height
    // counts sat (the thin floor kept) and whose pores hold R.
    double transportWater(size_t i, float Ti, double h, double sat, double R) const {
        const double V = lessElastic(i, Ti, h, sat * a.pavns[i] * a.divdf[i] + R);
        return std::max(0.0, V - walkStagnant(i, Ti, h));
    }
    double filled(size_t i) const { return i < filledStep.size() ? filledStep[i] : 0.0; }
    // The water stored at the step's start: the record holds it at the
    // porosity the step ends with.
    double startWater(size_t i) const { return record[i] + (i < filledStart.size() ? filledStart[i] : 0.0); }
    double storedSum(std::span<const double> heads) const;
    double storedChange(size_t i, float Ti, double h) const;
    void startVolumes();
    void sourcesAndSinks();
    double endVolume(size_t i, float Ti, double& h, double& B) const;
    void keepThin(size_t i) const;
    void keepEnd(size_t i, float Ti, double h, double R) const;
    bool endVolumes();
    void endTransportVolumes() const;
};

// The sum of the stored volumes of the volumes with a thickness (their
// record times the density), in the order of the volumes; heads is the head
// each volume was taken at. A head without a value has no stored volume:
// the balance then has none either (and ends the run).
double VolumeBalance::storedSum(std::span<const double> heads) const {
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        if (T(i) > kThin) sum += std::isfinite(heads[i]) ? record[i] * rho(i) : std::numeric_limits<double>::quiet_NaN();
    return sum;
}

// The change of the water stored in volume i with a thickness from the
// step's start to its end head h, times its density: the change of its
// storage terms between its start head and h at the porosity the step ends
// with, and what the start's record differs by from the start head's water
// at that porosity (a porosity of the step's start, the water that filled
// its pores). So a change far below the water the volume holds (a specific
// storage of 1e-20 1/m) is the volume's own, not lost in the difference of
// two volumes.
double VolumeBalance::storedChange(size_t i, float Ti, double h) const {
    const double h0 = a.solha[i];
    const double change = storedVolumeChange(h0, h, a.divz[i], Ti, a.divdf[i], a.porosity[i], a.pavs0[i]);
    const double atStart = storedVolume(h0, a.divz[i], Ti, a.divdf[i], a.porosity[i], a.pavs0[i]);
    return (change + (atStart - startWater(i))) * rho(i);
}

// 4. Start volumes, formed on the cores, then summed; 5. transport volumes
// at the start.
void VolumeBalance::startVolumes() {
    PARALLEL::forRangesOrHere(n, kVolumeGrain, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const float Ti = T(i);
            if (Ti <= kThin) {
                record[i] = 0.0;
                if (ntrans) a.sovvol[i] = a.sovvols[i] = 0.0;
                continue;
            }
            record[i] = storedVolume(a.solha[i], a.divz[i], Ti, a.divdf[i], a.porosity[i], a.pavs0[i]);
            if (ntrans) {
                a.sovvol[i] = ownPorosityWater(i, Ti, a.solha[i]);
                a.sovvols[i] = 0.0;
                a.sovvols[n + i] = saturatedHeight(i, Ti, a.solha[i]);
            }
        }
    });
    startSum = storedSum(a.solha);
    for (size_t i = 0; i < filledStart.size() && i < n; ++i)
        if (T(i) > kThin && filledStart[i] != 0.0) startSum += filledStart[i] * rho(i);
    // 5. Transport volumes at the start.
    if (!transport || ntrans) return;
    for (size_t i = 0; i < n; ++i) {
        const float Ti = T(i);
        if (Ti <= kThin) {
            a.sovvol[i] = 0.0;
            a.sovvols[n + i] = 0.0;
        } else if (wholeThickness) {
            a.sovvols[i] = 0.0;
            a.sovvol[i] = lessElastic(i, Ti, a.solha[i], static_cast<double>(Ti) * a.pavns[i] * a.divdf[i] + record[i]);
        } else {
            double sat = std::min(static_cast<double>(Ti), a.solha[i] - a.divz[i]);
            a.sovvols[n + i] = std::max(0.0, sat);
            if (Ti > 0.1f) sat = std::max(sat, 0.1);
            a.sovvol[i] = transportWater(i, Ti, a.solha[i], sat, record[i]);
        }
    }
}

// 7. Source and sink rates, 8. the effective porosity of the saturated part
// at the end heads and 9. the sources and sinks of the step.
void VolumeBalance::sourcesAndSinks() {
    for (size_t i = 0; i < n; ++i) {
        if (a.thickness[subLayers == 3 ? 3 * i : i] <= kThin) continue;
        (a.sovqvol[i] > 0.0 ? inflow : outflow) += a.sovqvol[i];
        if (grimex) (a.sovqk[i] > 0.0f ? inflow : outflow) += a.sovqk[i];
    }
    if (subLayers == 3 && a.pavnes.size() >= 3 * n) {
        for (size_t i = 0; i < n; ++i)
            if (T(i) > kThin)
                a.porosity[i] = layeredPorosity(a.solh[i], a.divz[i], &a.thickness[3 * i], &a.pavnes[3 * i]);
    }
    for (size_t i = 0; i < n; ++i) Q += a.sovqvol[i];
}

// The end volume of volume i with a thickness at its head h, which it
// corrects when the run corrects (so that the volume's balance closes); B
// the volume of the step's sources and sinks.
double VolumeBalance::endVolume(size_t i, float Ti, double& h, double& B) const {
    const double Vs = startWater(i);
    const double Ve = storedVolume(h, a.divz[i], Ti, a.divdf[i], a.porosity[i], a.pavs0[i]);
    const double D = densities ? Ve * rho(i) - Vs : Ve - Vs;
    B = dt * (a.sovqvol[i] - a.sovqnach[i]);
    double dh = 0.0;
    if (correct) {
        const double zb = a.divz[i], top = zb + Ti;
        const double F = static_cast<double>(a.divdf[i]) * a.porosity[i];
        const double K = static_cast<double>(a.divdf[i]) * a.pavs0[i] * Ti;
        dh = volumeHeadChange(B - D - filled(i), h, zb, top, Ti, F, K, rho(i));
        a.solh[i] = h + dh;
    }
    h += dh;
    return storedVolume(h, a.divz[i], Ti, a.divdf[i], a.porosity[i], a.pavs0[i]);
}

// A volume without a thickness has no end volume.
void VolumeBalance::keepThin(size_t i) const {
    record[i] = 0.0;
    if (ntrans) a.sovvol[n + i] = a.sovvols[n + i] = 0.0;
}

// Keeps the end volume R of volume i at head h.
void VolumeBalance::keepEnd(size_t i, float Ti, double h, double R) const {
    record[i] = R;
    if (ntrans) {
        a.sovvol[n + i] = ownPorosityWater(i, Ti, h);
        a.sovvols[n + i] = saturatedHeight(i, Ti, h) - a.sovvols[n + i];
    }
}

// 10. End volumes, the correction and the per-volume check.
bool VolumeBalance::endVolumes() {
    cellChange.assign(n, 0.0);
    const auto keepChange = [&](size_t i, float Ti, double h) { cellChange[i] = storedChange(i, Ti, h); };
    if (!perVolume) {
        // Without the check of each volume the volumes are independent: on
        // the cores, then summed at their corrected heads.
        PARALLEL::forRangesOrHere(n, kVolumeGrain, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                const float Ti = T(i);
                if (Ti <= kThin) {
                    keepThin(i);
                    continue;
                }
                double h = a.solh[i], B = 0.0;
                const double R = endVolume(i, Ti, h, B);
                keepChange(i, Ti, h);
                keepEnd(i, Ti, h, R);
            }
        });
        endSum = storedSum(a.solh);
        for (size_t i = 0; i < n; ++i) changeSum += cellChange[i];
        return true;
    }
    for (size_t i = 0; i < n; ++i) {
        const float Ti = T(i);
        if (Ti <= kThin) {
            keepThin(i);
            continue;
        }
        const double Vs = startWater(i);
        double h = a.solh[i], B = 0.0;
        const double R = endVolume(i, Ti, h, B);
        endSum += std::isfinite(h) ? R * rho(i) : std::numeric_limits<double>::quiet_NaN();
        keepChange(i, Ti, h);
        changeSum += cellChange[i];
        const double E = std::fabs(B - (R - Vs) - filled(i));
        if (E > 1.0) {
            // The volume named by its cell in words, as every message of
            // the flow names one.
            CatValues v;
            SUBBLDWORK::volumePlace(v, static_cast<int32_t>(i) + 1)
                .r(static_cast<float>(R))
                .r(static_cast<float>(R - Vs));
            v.r(static_cast<float>(B)).r(static_cast<float>(E));
            CATMESS("SOVIER", 130, v, status);
            if (status != 0) return false;
        }
        keepEnd(i, Ti, h, R);
    }
    return true;
}

// 11. Transport volumes at the end.
void VolumeBalance::endTransportVolumes() const {
    if (!transport || ntrans) return;
    for (size_t i = 0; i < n; ++i) {
        const float Ti = T(i);
        if (Ti <= kThin) {
            a.sovvol[n + i] = 0.0;
        } else if (wholeThickness) {
            a.sovvols[n + i] = 0.0;
            a.sovvol[n + i] = lessElastic(i, Ti, a.solh[i], static_cast<double>(Ti) * a.pavns[i] * a.divdf[i] + record[i]);
        } else {
            double sat = std::min(static_cast<double>(Ti), a.solh[i] - a.divz[i]);
            a.sovvols[n + i] = std::max(0.0, sat) - a.sovvols[n + i];
            if (Ti > 0.1f) sat = std::max(sat, 0.1);
            a.sovvol[n + i] = transportWater(i, Ti, a.solh[i], sat, record[i]);
        }
    }
}

// The heads from which the transport counts the water of the elastic
// storage: a restart's heads at the saved run's start, else those of the
// run's first balance.
bool startHeads(std::vector<double>& reference, std::span<const double> solha, size_t n, int32_t& status) {
    reference.assign(n, 0.0);
    if (exists(ARR::pavh0)) {
        MEMORYMOD::Binding bind(status);
        auto saved = bind.view<const float>(ARR::pavh0);
        if (!bind.ok() || !bind.holds(ARR::pavh0, saved, static_cast<int64_t>(n))) return false;
        for (size_t i = 0; i < n; ++i) reference[i] = saved[i];
        return true;
    }
    for (size_t i = 0; i < n && i < solha.size(); ++i) reference[i] = solha[i];
    return true;
}

}  // namespace

void SOVBIL(const WaterBalanceArrays& arrays, int32_t subLayers, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("sovbil"); };
    BalanceState& s = BALANCES;
    WaterBalanceTotals& w = WATER_BALANCE;
    // 1. The per-volume question, once a run.
    if (s.ask) {
        s.ask = false;
        s.perVolume = AFFIRM(english() ? "Do you want to calculate the balance error for each finite volume?"
                                       : "Wollen Sie den Bilanzfehler fuer jedes finite Volumen bestimmen?",
                             false);
    }
    VolumeBalance x{arrays, subLayers, status};
    const size_t n = arrays.solh.size();
    x.n = n;
    // 2. Densities apply where the arrays give them.
    x.densities = !arrays.trarho8.empty() && arrays.trarho8.size() >= n;
    x.dt = intervalEnd() - intervalStart();
    x.transport = RUN.control.transport.nrho >= 1 && arrays.sovvol.size() >= 2 * n && arrays.sovvols.size() >= 2 * n;
    x.ntrans = MIGDATA::transportPorosity && x.transport;
    x.tp = PAVIERDATA.transportPorosity;
    x.wholeThickness = RUN.control.transport.migBo;
    x.walk = RUN.control.randomWalkCount != 0;
    // The first balance of a run keeps its start heads as the reference of
    // the elastic storage, a restart the saved run's ("pavh0").
    if (s.elasticReference.size() != n && !startHeads(s.elasticReference, arrays.solha, n, status)) return fail();
    x.grimex = RUN.control.grimexFirst && arrays.sovqk.size() >= n;
    x.correct = RUN.control.epsvZero && MODEL_SPOOL.m >= 2 && MODEL_SPOOL.n >= 2;
    x.perVolume = s.perVolume;
    auto& record = PAVIERDATA.volumeBalance;
    if (record.size() != n) record.assign(n, 0.0);
    x.record = record;
    FilledPores& filled = FILLED_PORES;
    if (filled.step.size() == n) {
        x.filledStep = filled.step;
        x.filledStart = filled.atStart;
    }
    if (n >= 1) x.startVolumes();
    // 6. The first balance of a run sets the start storage; the change
    // since then is summed step by step, with what the storage changed by
    // between the steps (time-dependent parameters).
    if (w.startStorage == 0.0) {
        w.sourcesSinks = 0.0;
        w.poresFilledRun = -w.porosityReduction;
        w.startStorage = x.startSum - w.porosityReduction;
        w.storageChange = w.porosityReduction;
    } else {
        w.storageChange += x.startSum - w.endStorage;
    }
    if (n >= 1) x.sourcesAndSinks();
    const double dt = x.dt;
    const double S = dt * x.Q;
    if (n >= 1) {
        if (!x.endVolumes()) return fail();
        x.endTransportVolumes();
    }
    // What each cell of a steady run stores or releases. A repetition
    // starts from the heads kept in single precision: what a head's last
    // two digits there store is rounding, not storage.
    const bool steady = RUN.control.flowRegime == 1 && !x.densities;
    double changeMagnitude = 0.0;
    for (size_t i = 0; steady && i < x.cellChange.size(); ++i) {
        const float Ti = x.T(i);
        const double change = std::fabs(x.cellChange[i]);
        if (!(Ti > kThin) || !std::isfinite(change)) continue;
        // The water between the head's roundings either way, formed as the
        // change itself is (not as the difference of two stored volumes,
        // in which the elastic water of a specific storage of 1e-15 1/m
        // is lost beside the pores' water).
        const double h = arrays.solh[i], u = kSingleRounding * std::max(std::fabs(h), 1.0);
        const double rounding = std::fabs(
            storedVolumeChange(h - u, h + u, arrays.divz[i], Ti, arrays.divdf[i], arrays.porosity[i], arrays.pavs0[i]));
        changeMagnitude += std::max(0.0, change - rounding);
    }
    // 12. Totals.
    StepBalance& b = s.last;
    b.start = x.startSum;
    b.end = x.endSum;
    b.change = x.changeSum;
    b.changeMagnitude = changeMagnitude;
    b.poresFilled = w.poresFilled;
    w.poresFilledRun += w.poresFilled;
    w.poresFilled = 0.0;
    b.sources = S;
    b.inflow = x.inflow;
    b.outflow = x.outflow;
    b.error = S - b.change - b.poresFilled;
    b.dt = dt;
    w.endStorage = x.endSum;
    w.storageChange += b.change;
    w.sourcesSinks += S;
    // 13. The storage message.
    storageMessage(b, intervalEnd(), status);
    if (status != 0) return fail();
    // The water that filled pores, which closes the step beside the change.
    if (b.poresFilled != 0.0)
        tableLine(english() ? "             Water that filled pores               :"
                            : "             Wasser in gef\xFCllten Poren             :",
                  b.poresFilled, false, "m3");
    // 14. The table of climatic and coupling terms.
    termsTable(dt);
    // 15. The leaky zone.
    if (!leakyZone(arrays.solh, arrays.divz, arrays.thickness, arrays.divdf, subLayers, status)) return fail();
    // 16. and 17.
    w.seepage = 0.0;
    if (w.wasimWait != 0.0)
        tableLine(english() ? "             WaSiM-Time                            :"
                            : "             WaSiM-Zeit                            :",
                  w.wasimWait, true, " s");
}

namespace {

// The error of the step in % of its flows, 0 within the floor (m3).
double stepError(const StepBalance& b, double floor) {
    const double turnover = b.dt * (std::fabs(b.inflow) + std::fabs(b.outflow)) + std::fabs(b.change) +
                            std::fabs(b.poresFilled) + 2.0 * std::fabs(b.moved);
    const double missed = std::fabs(b.sources - b.change - b.poresFilled);
    if (!(missed > floor) || !(turnover > 0.0)) return 0.0;
    return missed * 200.0 / turnover;
}

}  // namespace

double stepBalanceError(const StepBalance& b) {
    return stepError(b, std::max(kStepBalanceFloor * (1.0 + std::fabs(b.end)), std::fabs(b.floor)));
}

double stepBalanceMiss(const StepBalance& b) {
    return stepError(b, kStepBalanceFloor * (1.0 + std::fabs(b.end)));
}

void STEPEXCHANGE(int32_t subLayers, int32_t& status) {
    status = 0;
    StepBalance& b = BALANCES.last;
    b.moved = 0.0;
    b.floor = 0.0;
    const FlowCounts c = flowCounts(status);
    if (status != 0) return CATERR("stepexchange");
    MEMORYMOD::Binding bind(status);
    auto solh = bind.view<const double>(ARR::solh);
    auto solad = bind.optional<const double>(ARR::solad);
    auto solind = bind.optional<const int32_t>(ARR::solind);
    auto divz = bind.view<const float>(ARR::divz);
    auto thickness = bind.view<const float>(subLayers == 3 ? ARR::divdzm : exists(ARR::pavdzs) ? ARR::pavdzs : ARR::divdz);
    auto divdf = bind.view<const float>(ARR::divdf);
    auto porosity = bind.view<const float>(porosityArray());
    auto pavs0 = bind.view<const float>(ARR::pavs0);
    if (status != 0) return CATERR("stepexchange");
    const size_t n = std::min({static_cast<size_t>(std::max(c.ngrid, 0)), solh.size(), divz.size(), divdf.size(),
                               porosity.size(), pavs0.size()});
    const size_t layers = subLayers == 3 ? 3 : 1;
    // The storage coefficient of each cell at its end head: the drainable
    // porosity below its top, the specific storage over its thickness above.
    double storage = 0.0;
    for (size_t v = 0; v < n && layers * v + layers <= thickness.size(); ++v) {
        double T = 0.0;
        for (size_t k = 0; k < layers; ++k) T += thickness[layers * v + k];
        const double coefficient = solh[v] < divz[v] + T ? porosity[v] : static_cast<double>(pavs0[v]) * T;
        if (std::isfinite(coefficient)) storage += std::fabs(coefficient) * divdf[v];
    }
    // The grid's connections; a conductance marked beside a given head
    // (negative) counts with its value.
    double moved = 0.0, conductance = 0.0;
    const int32_t offset = c.offset();
    for (int32_t k = c.mW + c.mL + 1; k <= c.m; ++k) {
        const size_t kk = static_cast<size_t>(k - 1);
        if (kk >= solad.size() || 2 * kk + 1 >= solind.size()) break;
        const double C = solad[kk] < 0.0 ? -1e20 * solad[kk] : solad[kk];
        const int64_t i = static_cast<int64_t>(solind[2 * kk]) - offset - 1;
        const int64_t j = static_cast<int64_t>(solind[2 * kk + 1]) - offset - 1;
        if (!(C > 0.0) || !std::isfinite(C) || i < 0 || j < 0 || static_cast<size_t>(i) >= n ||
            static_cast<size_t>(j) >= n)
            continue;
        const double q = C * std::fabs(solh[static_cast<size_t>(i)] - solh[static_cast<size_t>(j)]);
        if (std::isfinite(q)) moved += q;
        conductance += C;
    }
    b.moved = moved * b.dt;
    b.floor = static_cast<double>(RUN.control.epsm) * (storage + 2.0 * b.dt * conductance);
}

void STEPBALANCE(const StepBalance& b, double t2, int32_t& status) {
    status = 0;
    const double error = stepBalanceError(b);
    if (error < kStepBalanceTolerance) {
        // Within what the solver's head tolerance leaves: said once a run,
        // never silently passed over.
        const double miss = stepBalanceMiss(b);
        if (miss < kStepBalanceTolerance || BALANCES.missNoted) return;
        BALANCES.missNoted = true;
        CatValues v;
        v.a(stepEndText(t2), 14)
            .r(static_cast<float>(std::fabs(b.sources - b.change - b.poresFilled)))
            .r(static_cast<float>(std::min(miss, 999.99)))
            .r(static_cast<float>(std::fabs(b.floor)))
            .r(RUN.control.epsm);
        CATMESS("SOVIER", 347, v, status);
        return;
    }
    CatValues v;
    v.a(stepEndText(t2), 14)
        .r(static_cast<float>(std::fabs(b.sources - b.change - b.poresFilled)))
        .r(static_cast<float>(std::min(error, 999.99)))
        .r(static_cast<float>(kStepBalanceTolerance));
    CATMESS("SOVIER", 345, v, status);
    if (status == 0) status = 4;
}

// The water balance of the interval with the arrays of the flow step.
void SOVBIL(int32_t subLayers, int32_t& status) {
    status = 0;
    const int32_t nt = RUN.control.transport.nrho;
    MEMORYMOD::Binding bind(status);
    auto solh = bind.view<double>(ARR::solh);
    auto solha = bind.view<const double>(ARR::solha);
    auto divz = bind.view<const float>(ARR::divz);
    auto thickness = bind.view<const float>(subLayers == 3 ? ARR::divdzm : exists(ARR::pavdzs) ? ARR::pavdzs : ARR::divdz);
    auto divdf = bind.view<const float>(ARR::divdf);
    auto porosity = bind.view<float>(porosityArray());
    auto pavnes = subLayers == 3 ? bind.optional<const float>(ARR::pavnes) : std::span<const float>{};
    auto pavns = bind.view<const float>(ARR::pavns);
    auto pavs0 = bind.view<const float>(ARR::pavs0);
    auto sovqk = RUN.control.grimexFirst ? bind.optional<const float>(ARR::sovqk) : std::span<const float>{};
    auto sovvol = nt >= 1 ? bind.optional<double>(ARR::sovvol) : std::span<double>{};
    auto sovvols = nt >= 1 ? bind.optional<double>(ARR::sovvols) : std::span<double>{};
    auto sovqnach = bind.view<const double>(ARR::sovqnach);
    auto sovqvol = bind.view<const double>(ARR::sovqvol);
    auto trarho8 = nt >= 1 ? bind.optional<const double>(ARR::trarho8) : std::span<const double>{};
    // Before the transport's first step gives the densities, the water
    // weighs with those of the input, as the flow takes them: the storage
    // of every step is so of one measure, the first as the later ones.
    const bool weighs = nt >= 1 && RUN.control.transport.tracer != 1;
    auto pavrho = weighs && trarho8.empty() ? bind.optional<const float>(ARR::pavrho) : std::span<const float>{};
    if (status != 0) return CATERR("sovbil");
    const size_t n = static_cast<size_t>(DIVIERDATA.nvol);
    std::vector<double> inputDensities;
    if (pavrho.size() >= n && n > 0) {
        inputDensities.assign(pavrho.begin(), pavrho.begin() + static_cast<std::ptrdiff_t>(n));
        trarho8 = inputDensities;
    }
    SOVBIL({.solh = solh.first(n),
            .solha = solha,
            .divz = divz,
            .thickness = thickness,
            .divdf = divdf,
            .porosity = porosity,
            .pavnes = pavnes,
            .pavns = pavns,
            .pavs0 = pavs0,
            .sovqk = sovqk,
            .sovvol = sovvol,
            .sovvols = sovvols,
            .sovqnach = sovqnach,
            .sovqvol = sovqvol,
            .trarho8 = trarho8},
           subLayers, status);
}

VELDRA_SUBSYSTEM(balances, resetBalances)
