// The day model of the soil-water-balance recharge method: one calendar day
// of one recharge element, on the state record that the day stepping has put
// into the working block.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/base/console.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/utilit90.h"
#include "foundation/register/vermdata.h"
#include "vermgwr.h"
#include "vermo_formulas.h"
#include "vermo_work.h"
#include "vget.h"

using namespace VERMFORM;

namespace {

VermoWork& W() {
    return VERMO_WORK;
}

constexpr double kThreshold = 0.01;   // inflows below it drive no drainage (mm/d)
constexpr double kCaseMargin = 0.01;  // m between the groundwater surface and a zone boundary

// The water content of a soil class whose pores are full, vol%: its total
// porosity, at least its field capacity (the water a zone holds in any case).
double poresOf(int32_t soilClass) {
    return std::max(static_cast<double>(GETPHI(soilClass)), static_cast<double>(GETFK(soilClass)));
}

// A zone holds at most what its pores hold (thickness in m, content in
// vol%); the water beyond percolates with the zone's drainage of the day.
// Returns the amount, mm.
double beyondPores(double& storage, double thickness, double pores) {
    const double full = 10.0 * pores * thickness;
    if (!(storage > full) || thickness <= 0.0) return 0.0;
    const double excess = storage - full;
    storage = full;
    return excess;
}

// The day of the year of a date (1 on 1 January), kept within 1 to 366;
// day 0 of the calendar is 31 December 1899, day 365 of its year.
int32_t dayOfYear(std::string_view date) {
    std::string text(date);
    text.resize(10, ' ');
    if (text == kDayZero) return 365;
    std::string january = "01.01." + text.substr(6, 4);
    double day = 0.0, first = 0.0;
    GEODAD(text, day, 1);
    GEODAD(january, first, 1);
    const int32_t n = static_cast<int32_t>(std::floor((day - first) / 86400.0)) + 1;
    return std::clamp(n, 1, 366);
}

// Ends the program for a soil code that the soil class table does not hold.
[[noreturn]] void unknownSoil(const std::string& code) {
    REPORTPAUSE("Bodenart " + code + " unbekannt");
    CONSOLE::stopProgram(1);
}

// Intercepted amount of a storey: precipitation P on leaves of area index
// lai (maximum laiMax) with the effective capacity cap and b = 1.223 lai +
// 11.05 mm/d, at most P.
double intercepted(double P, double lai, double laiMax, double cap, double b) {
    if (P <= 0.0 || cap <= 0.0 || b <= 0.0) return 0.0;
    const double x = laiMax > 0.0 ? (lai / P) * cap / laiMax : 0.0;
    const double scale = b * (1.0 - std::exp(-cap / b));
    const double I = x <= 15.0 ? P * cap * (1.0 - std::exp(-x)) / scale : P * cap / scale;
    return std::min(I, P);
}

// One storey over the day: precipitation P (the upper storey's throughfall
// for the lower one), potential evaporation etp, storage (in and out).
// Returns the throughfall; ei the evaporation from the storey.
double storey(double P, double etp, double lai, double laiMax, double siMax, double& storage, double& ei) {
    const double b = 1.223 * lai + 11.05;
    const double cap = P > b ? 0.7 * siMax : siMax;
    const double before = storage;
    double I = 0.0;
    if (P == 0.0) {
        ei = std::min(before, etp);
    } else {
        I = intercepted(P, lai, laiMax, cap, b);
        if (before == 0.0) {
            ei = std::min(I, etp);
        } else if (before + I < cap) {
            ei = std::min(before + I, etp);
        } else {
            ei = std::min(cap, etp);
        }
    }
    const double left = before + I - ei;
    storage = left >= cap ? cap : std::max(0.0, left);
    return std::max(0.0, P + before - ei - storage);
}

// The sublayer chain of zone 3 over one day: the first sublayer's inflow
// first (below 0.01 mm/d it drives no drainage unless firstAlways), the
// others get the outflow of the sublayer above. An inflow below the
// threshold stays in its sublayer.
void chain(double first, bool firstAlways) {
    VermoWork& w = W();
    const int32_t n = std::clamp(w.n, 0, kVermoSublayers);
    double start = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        const size_t j = static_cast<size_t>(i - 1);
        double q = i == 1 ? first : w.o[j - 1];
        double kept = 0.0;
        if (q < kThreshold && !(i == 1 && firstAlways)) {
            kept = q;
            q = 0.0;
        }
        w.q[j] = q;
        if (w.initialiseSublayers) FWSAT(i);
        start += w.s[j];
        if (q == 0.0) {
            FWST1(i);
        } else {
            FWST2(i);
        }
        FVT(i);
        w.sEnd[j] += kept;
        // A sublayer holds above field capacity at most what its pores hold
        // beyond it; the rest flows on.
        const double h = w.d[2] / n;
        double full = fc2(h) + w.sEnd[j];
        w.o[j] += beyondPores(full, h, w.pores2);
        w.sEnd[j] = full - fc2(h);
    }
    w.chainStart = start + fc2(w.d[2]);
    FWET();
    FGWNT();
}

// After the redistribution of a day in case 1 or 2: when the next day runs
// in case 1 (its groundwater surface less than the margin below its roots),
// its zone 1 reaches down to the groundwater and is all that it computes, so
// the water that the redistribution gave the zones below joins zone 1
// instead of dropping out of the balance.
void foldIntoRootZone() {
    VermoWork& w = W();
    if (!(w.g1 < w.zt1 + kCaseMargin)) return;
    w.w[0] += w.w[1] + w.w[2];
    w.w[1] = 0.0;
    w.w[2] = 0.0;
}

// The day's case and its computation on the current geometry.
void dayComputation() {
    VermoWork& w = W();
    if (w.g0 < w.zt + kCaseMargin) {
        FAI();
    } else if (w.g0 >= w.zr + kCaseMargin) {
        FAIII();
    } else {
        FAII();
    }
}

// After a pass of the first day: the final storages and sublayer values
// become the start of the next pass.
void nextPass() {
    VermoWork& w = W();
    w.w0 = w.w;
    if (w.chain) w.s = w.sEnd;
}

// Drainage coefficient (mm/d) of the soil class at the water content of a
// storage spread over a layer of the thickness.
double coefficient(int32_t soilClass, double storage, double thickness) {
    const double content = thickness > 0.0 ? storage / (10.0 * thickness) : 0.0;
    return 10000.0 * static_cast<double>(GETC(soilClass, static_cast<float>(content)));
}

}  // namespace

void VKENN() {
    VermoWork& w = W();
    if (w.upperCode != w.lastUpperCode) {
        w.lastUpperCode = w.upperCode;
        w.upperIndex = soilClassOf(w.upperCode);
        if (w.upperIndex == 0) {
            w.lastUpperCode = "    ";
            unknownSoil(w.upperCode);
        }
        const int32_t c = w.upperIndex;
        if (c <= 29) {
            w.soilGroup = 0, w.capillaryClass = 1;
        } else if (c <= 49) {
            w.soilGroup = 3, w.capillaryClass = 1;
        } else if (c <= 69) {
            w.soilGroup = 1, w.capillaryClass = 1;
        } else if (c <= 89) {
            w.soilGroup = 2, w.capillaryClass = 1;
        } else if (c == 90) {
            w.soilGroup = 4, w.capillaryClass = 4;
        } else if (c <= 94) {
            w.soilGroup = 4, w.capillaryClass = 3;
        } else if (c <= 96) {
            w.soilGroup = 5, w.capillaryClass = 3;
        } else if (c <= 98) {
            w.soilGroup = 5, w.capillaryClass = 2;
        } else {
            w.soilGroup = 5, w.capillaryClass = 1;
        }
    }
    if (w.lowerCode == w.upperCode) {
        w.lowerIndex = w.upperIndex;
    } else {
        w.lowerIndex = soilClassOf(w.lowerCode);
        if (w.lowerIndex == 0) unknownSoil(w.lowerCode);
    }
}

// Leaves that are gone (a leaf area of 0, or a storey the land use does not
// have) hold nothing: the water they held falls to the ground with the
// day's throughfall.
void INTERZ() {
    VermoWork& w = W();
    const double fallen = w.si2;
    w.si2 = 0.0;
    if (w.lai == 0.0) {
        w.ei = 0.0;
        w.pn = w.p + w.si + fallen;
        w.si = 0.0;
        w.etr = w.etp;
        return;
    }
    w.pn = storey(w.p, w.etp, w.lai, w.laiMax, w.siMax, w.si, w.ei) + fallen;
    w.etr = w.etp - w.ei;
}

void WINTERZ() {
    VermoWork& w = W();
    if (w.lai == 0.0) {
        w.ei = 0.0;
        w.pn = w.p + w.si;
        w.si = 0.0;
        w.etr = w.etp;
        return;
    }
    double etp2 = w.laiMax > 0.0 ? (1.0 - 0.8 * w.lai / w.laiMax) * w.etp : w.etp;
    const double etp1 = w.etp - etp2;
    double ei1 = 0.0, ei2 = 0.0;
    const double pn1 = storey(w.p, etp1, w.lai, w.laiMax, w.siMax, w.si, ei1);
    if (w.lai2 == 0.0) {
        w.pn = pn1 + w.si2;
        w.si2 = 0.0;
    } else {
        w.pn = storey(pn1, etp2, w.lai2, w.laiMax2, w.siMax2, w.si2, ei2);
        etp2 -= ei2;
    }
    w.ei = ei1 + ei2;
    w.etr = (etp1 - ei1) + etp2;
}

void VDUNST() {
    VermoWork& w = W();
    const double d1 = w.d[0], start = w.w0[0];
    if (w.lai != 0.0 || w.lai2 != 0.0) {
        const double s0 = 10.0 * w.pwp1 * d1;
        const double s70 = s0 + 7.0 * (w.fk1 - w.pwp1) * d1;
        if (start <= s0) {
            w.eta = 0.0;
        } else if (start >= s70) {
            w.eta = w.etr;
        } else {
            w.eta = w.etr * (start - s0) / (s70 - s0);
        }
    } else {
        const double s = 10.0 * w.fk1 * d1;
        if (start > s) {
            w.eta = w.etr;
        } else {
            w.eta = s > 0.0 ? start * w.etr / s : 0.0;
        }
    }
}

void WEFBER(int32_t k) {
    VermoWork& w = W();
    const size_t z = static_cast<size_t>(k - 1);
    if (w.kr < 0.001) w.kr = 0.0;
    double N = 0.0;
    w.kept[z] = 0.0;
    if (k == 1) {
        N = w.pn - w.eta;
    } else if (w.drainage[z - 1] >= kThreshold) {
        N = w.drainage[z - 1];
    } else {
        w.kept[z] = w.drainage[z - 1];
    }
    w.netInput[z] = N;
    FWSA(k);
    const double u0 = w.u0[z];
    if (u0 <= 0.0) {
        const double V = w.dd * (w.kr + N);
        if (V <= 0.0) {
            FWS1(k);
        } else {
            FDT1(k);
            if (w.tau[z] >= w.dd) {
                FWS1(k);
            } else if (N > 0.0) {
                FWS2(k);
            } else if (w.kr <= 0.0) {
                FWS1(k);
            } else {
                FWS1A(k);
            }
        }
    } else if (N == 0.0) {
        FWS3(k);
    } else if (N > 0.0) {
        FWS6(k);
    } else {
        FDT2(k);
        if (w.tau[z] <= w.dd) {
            FWS4(k);
        } else {
            FWS5(k);
        }
    }
    w.x[z] += w.kept[z];
    w.drainage[z] += beyondPores(w.x[z], w.d[z], k < 3 ? w.pores1 : w.pores2) / w.dd;
    if (w.x[z] < 0.0) {
        w.eta += w.x[z];
        w.x[z] = 0.0;
        if (k == 1) w.netInput[0] = w.pn - w.eta;
    }
}

void TIEVS() {
    VermoWork& w = W();
    if (w.firstDay) w.initialiseSublayers = true;
    chain(w.drainage[1], false);
    w.initialiseSublayers = false;
}

void VSCHICHT() {
    VermoWork& w = W();
    w.drainage = {};
    w.rise = {};
    w.netInput = {};
    w.kept = {};
    w.q = {};
    w.o = {};
    w.toGroundwater = 0.0;
    w.chainStart = 0.0;
    // 1.
    VDUNST();
    // 2.
    const bool chained = w.caseNumber == 3 && w.n >= 1;
    w.zonesComputed = chained ? 2 : w.caseNumber;
    for (int32_t k = 1; k <= w.zonesComputed; ++k) WEFBER(k);
    w.chain = chained;
    if (!chained) {
        // 3.
        FGWN(w.zonesComputed);
        w.initialiseSublayers = true;
    } else {
        // 4.
        TIEVS();
    }
    w.recharge = w.toGroundwater - w.rise[0] - w.rise[1];
}

void FAI() {
    VermoWork& w = W();
    w.caseNumber = 1;
    w.d = {w.g0, 0.0, 0.0};
    w.n = 0;
    w.x = {0.0, 0.0, 0.0};
    VSCHICHT();
    w.w = {w.x[0], 0.0, 0.0};
    w.zbNext = std::min(w.g1, w.zr + 1.0);
    if (w.zt1 >= w.d[0]) {
        UI1();
    } else {
        UI2();
    }
    foldIntoRootZone();
}

void FAII() {
    VermoWork& w = W();
    w.caseNumber = 2;
    w.d = {w.zt, w.g0 - w.zt, 0.0};
    w.n = 0;
    w.x[2] = 0.0;
    VSCHICHT();
    // Zone 2 keeps its water where the redistribution names it; where it
    // does not, the next day runs in case 1 and zone 1 has taken it.
    w.w = {w.x[0], 0.0, 0.0};
    w.zbNext = std::min(w.g1, w.zr + 1.0);
    if (w.zt1 == w.d[0]) {
        UII1();
    } else if (w.zt1 < w.d[0]) {
        UII2();
    } else {
        UII3();
    }
    foldIntoRootZone();
}

void FAIII() {
    VermoWork& w = W();
    w.caseNumber = 3;
    w.d = {w.zt, w.zr - w.zt, w.zb - w.zr};
    w.n = std::clamp(w.record.sublayers, 0, kVermoSublayers);
    VSCHICHT();
    w.w = w.x;
    w.zbNext = std::min(w.g1, w.zr + 1.0);
    if (w.zt1 == w.d[0]) {
        UIII1();
    } else if (w.zt1 < w.d[0]) {
        UIII2();
    } else {
        UIII3();
    }
}

void TIEVSQ() {
    VermoWork& w = W();
    const double target = w.annualRecharge / 365.0;
    for (int32_t i = 0; i < 1000; ++i) {
        chain(target, true);
        w.w0[2] = w.x[2];
        w.c[2] = coefficient(w.lowerIndex, w.w0[2], w.zb - w.zr);
        w.s = w.sEnd;
        if (std::fabs(w.toGroundwater - target) <= 0.001) break;
    }
}

void VERMO23(std::string_view date, double P, double ETp, double depth) {
    VermoWork& w = W();
    VermoRecord& r = w.record;
    // 1. Day of the year.
    std::string day(date.substr(0, std::min<size_t>(date.size(), 10)));
    day.resize(10, ' ');
    if (day != w.date) {
        w.date = day;
        w.dayOfYear = dayOfYear(day);
    }
    const int32_t doy = w.dayOfYear;
    // 2. Soil classes.
    VKENN();
    const int32_t use = w.landUse, group = w.soilGroup;
    // 3. Vegetation constants.
    w.zr = GETL1(1, group, use, kCurveMaximum) + 0.1;
    if (use == 1) {
        w.laiMax = GETLAI(1, 0, kCurveMaximum);
        w.laiMax2 = GETLAI(1, 1, kCurveMaximum);
        w.siMax = GETSIMAX(0);
        w.siMax2 = GETSIMAX(1);
    } else {
        w.laiMax = GETLAI(1, use, kCurveMaximum);
        w.siMax = GETSIMAX(use);
        w.laiMax2 = 0.0;
        w.siMax2 = 0.0;
    }
    // 4. Soil constants.
    w.fk1 = GETFK(w.upperIndex);
    w.fk2 = GETFK(w.lowerIndex);
    w.pwp1 = w.fk1 - GETNFK(w.upperIndex);
    w.pwp2 = w.fk2 - GETNFK(w.lowerIndex);
    w.pores1 = poresOf(w.upperIndex);
    w.pores2 = poresOf(w.lowerIndex);
    // 5. Forcing.
    w.p = P;
    w.etp = ETp;
    w.g1 = depth > 0.0 ? depth : 0.1;
    w.dd = 1.0;
    w.firstDay = r.depth < 0.0f;
    // 6. Start state. The sublayers start anew on an element's first day
    // alone; on every later day the chain continues from the record.
    w.initialiseSublayers = false;
    if (w.firstDay) {
        w.g0 = w.g1;
        w.zt = GETL1(doy, group, use, kCurveInterpolated);
        w.w0[0] = fc1(w.zt);
        w.w0[1] = fc1(w.zr - w.zt);
        w.zb = std::min(w.g0, w.zr + 1.0);
        w.w0[2] = w.g0 > w.zr ? fc2(w.zb - w.zr) : 0.0;
        w.s = {};
    } else {
        w.w0 = {r.storage[0], r.storage[1], r.storage[2]};
        const int32_t stored = std::clamp(r.sublayers, 0, kVermoSublayers);
        for (int32_t i = 0; i < kVermoSublayers; ++i)
            w.s[static_cast<size_t>(i)] = i < stored ? r.sublayer[static_cast<size_t>(i)] : 0.0;
        w.g0 = r.depth;
        w.zb = std::min(w.g0, w.zr + 1.0);
    }
    // 7. Root depths today and tomorrow.
    w.zt = GETL1(doy, group, use, kCurveInterpolated);
    w.zt1 = GETL1(doy + 1, group, use, kCurveInterpolated);
    // 8. Drainage coefficients.
    w.c[0] = coefficient(w.upperIndex, w.w0[0], w.zt);
    w.c[1] = coefficient(w.upperIndex, w.w0[1], w.zr - w.zt);
    w.c[2] = w.zr < w.g0 ? coefficient(w.lowerIndex, w.w0[2], w.zb - w.zr) : w.c[1];
    // 9. Leaf area.
    if (use == 1) {
        w.lai = GETLAI(doy, 0, kCurveInterpolated);
        w.lai2 = GETLAI(doy, 1, kCurveInterpolated);
    } else {
        w.lai = GETLAI(doy, use, kCurveInterpolated);
        w.lai2 = 0.0;
    }
    // 10. Capillary rise rate.
    w.kr = GETKR(group, static_cast<float>(((w.fk1 + w.fk2) - (w.pwp1 + w.pwp2)) * 0.5),
                 static_cast<float>(w.g0 - w.zt), w.capillaryClass);
    // 11. Interception, from the leaves of this column (empty on its first day).
    w.si = w.firstDay ? 0.0 : r.leaves[0];
    w.si2 = w.firstDay ? 0.0 : r.leaves[1];
    w.siStart = w.si;
    w.si2Start = w.si2;
    if (use >= 2) {
        INTERZ();
    } else {
        WINTERZ();
    }
    // 12. The first day: five passes with the same forcing, then zone 3 at
    // the steady drainage of the annual recharge.
    if (w.firstDay) {
        r.sublayers = 1;
        for (int32_t pass = 1; pass <= 5; ++pass) {
            dayComputation();
            nextPass();
            w.firstDay = false;
        }
        const double target = w.annualRecharge / 365.0;
        if (w.caseNumber == 3 && w.chain && w.annualRecharge >= 1.0 &&
            std::fabs(w.toGroundwater - target) > 0.001)
            TIEVSQ();
        w.firstDay = true;
    }
    // 13. The day itself.
    const bool first = w.firstDay;
    w.firstDay = false;
    dayComputation();
    w.firstDay = first;
    // 14. The record.
    r.recharge = static_cast<float>(w.recharge);
    for (size_t k = 0; k < 3; ++k) r.storage[k] = static_cast<float>(w.w[k]);
    if (w.chain) {
        for (int32_t i = 0; i < kVermoSublayers; ++i)
            r.sublayer[static_cast<size_t>(i)] = i < w.n ? static_cast<float>(w.sEnd[static_cast<size_t>(i)]) : 0.0f;
        w.s = w.sEnd;
    } else {
        // A day without the chain leaves its sublayers what zone 3 holds
        // above field capacity at the day's end, which the chain of a later
        // day starts from: kept in the element's own record, so that
        // whether its chain starts anew depends neither on the day another
        // element computed before it nor on a restart between its days.
        const int32_t n = std::clamp(r.sublayers, 0, kVermoSublayers);
        const double above = n > 0 ? std::max(0.0, (w.w[2] - fc2(w.zbNext - w.zr)) / n) : 0.0;
        for (int32_t i = 0; i < kVermoSublayers; ++i)
            r.sublayer[static_cast<size_t>(i)] = i < n ? static_cast<float>(above) : 0.0f;
    }
    r.leaves = {static_cast<float>(w.si), static_cast<float>(w.si2)};
    r.throughfall = static_cast<float>(w.pn);
    r.evapotranspiration = static_cast<float>(w.eta);
    r.depth = static_cast<float>(w.g1);
    r.rootZone = static_cast<float>(w.zr);
}
