/*
 * Evaluates the single expressions of the layered soil-water balance on the shared block
 * VERMO_WORK, so each result depends on what earlier calls left there. The redistribution routines
 * F1 to F41 read the storages x and write only the final storages w, so those chosen for one case
 * can run in any order. The balances of a zone do depend on order: FWSA gives the excess u0, FDT1
 * or FDT2 the time tau, and an FWS routine then the end state and fluxes. The sublayer chain runs
 * from FWSAT through FWST1 or FWST2 and FVT to FWET and FGWNT.
 */
#include "vermo_formulas.h"

#include <algorithm>
#include <cmath>

#include "vermo_work.h"

namespace VERMFORM {

namespace {

VermoWork& W() {
    return VERMO_WORK;
}

// Turns a zone number from 1 into an index from 0; numbers out of range land on the nearest zone,
// so 0 reads as zone 1 and 4 as zone 3.
size_t at(int32_t k) {
    return static_cast<size_t>(std::clamp(k, 1, 3) - 1);
}
size_t layer(int32_t i) {
    return static_cast<size_t>(std::clamp(i, 1, kVermoSublayers) - 1);
}

// a / b for a share of a zone; 0 when b (a thickness or depth) is not positive.
double share(double a, double b) {
    return b > 0.0 ? a / b : 0.0;
}

double x1() {
    return W().x[0];
}
double x2() {
    return W().x[1];
}
double x3() {
    return W().x[2];
}
double d1() {
    return W().d[0];
}

// Sublayer thickness of zone 3.
double sublayerThickness() {
    const VermoWork& w = W();
    return w.n > 0 ? w.d[2] / w.n : 0.0;
}

}  // namespace

// FK1 is in vol% and h in m, so 10 converts to mm: FK1 = 30 and h = 0.5 give 150 mm.
double fc1(double h) {
    return 10.0 * W().fk1 * h;
}
double fc2(double h) {
    return 10.0 * W().fk2 * h;
}
// Zones 1 and 2 both lie in the upper soil and share FK1; only zone 3 uses FK2.
double sfc(int32_t k) {
    const double d = W().d[at(k)];
    return k < 3 ? fc1(d) : fc2(d);
}
// Beyond 15 the term is below about 3e-7; returning 0 puts the excess in FWS2 and FWS6 exactly at
// its equilibrium.
double cutExp(double z) {
    return z <= 15.0 ? std::exp(-z) : 0.0;
}

// ---------------------------------------------------------------------------
// Redistribution.

void F1() {
    W().w[0] = x1();
}
void F2() {
    W().w[0] = share(W().g1, W().g0) * x1();
}
void F3() {
    W().w[0] = x1() + fc1(W().g1 - W().g0);
}
void F4() {
    W().w[0] = x1() + fc1(W().zt1 - W().g0);
}
void F5() {
    W().w[1] = fc1(W().g1 - W().zt1);
}
void F6() {
    W().w[1] = fc1(W().zr - W().zt1);
}
void F7() {
    W().w[2] = fc2(W().zbNext - W().zr);
}
void F8() {
    W().w[0] = share(W().zt1, W().g0) * x1();
}
void F9() {
    W().w[1] = share(W().g1 - W().zt1, W().g0) * x1();
}
// The part of the old zone left below the new roots, plus newly opened ground at field capacity.
// With g0 = 1.0, zt1 = 0.6, g1 = 1.2, x1 = 100 and FK1 = 30 this is 40 + 60 = 100 mm; F8 puts the
// other 60 mm of x1 in w1.
void F10() {
    W().w[1] = share(W().g0 - W().zt1, W().g0) * x1() + fc1(W().g1 - W().g0);
}
void F11() {
    W().w[1] = share(W().g0 - W().zt1, W().g0) * x1() + fc1(W().zr - W().g0);
}
void F12() {
    W().w[1] = x2();
}
void F13() {
    W().w[1] = share(W().g1 - W().zt1, W().g0 - d1()) * x2();
}
void F14() {
    W().w[0] = share(W().g1, W().zt1) * x1();
}
void F15() {
    W().w[1] = x2() + fc1(W().g1 - W().g0);
}
void F16() {
    W().w[1] = x2() + fc1(W().zr - W().g0);
}
void F17() {
    W().w[0] = share(W().zt1, d1()) * x1();
}
void F18() {
    W().w[1] = share(d1() - W().zt1, d1()) * x1() + x2();
}
void F19() {
    W().w[1] = share(d1() - W().zt1, d1()) * x1() + share(W().g1 - d1(), W().g0 - d1()) * x2();
}
void F20() {
    W().w[1] = share(W().g1 - W().zt1, d1()) * x1();
}
void F21() {
    W().w[0] = share(W().g1, d1()) * x1();
}
void F22() {
    W().w[1] = share(d1() - W().zt1, d1()) * x1() + x2() + fc1(W().g1 - W().g0);
}
void F23() {
    W().w[1] = share(d1() - W().zt1, d1()) * x1() + x2() + fc1(W().zr - W().g0);
}
void F24() {
    W().w[0] = x1() + x2();
}
void F25() {
    W().w[0] = share(W().zt1 - d1(), W().g0 - d1()) * x2() + x1();
}
// Complements F25: the share of x2 that the deeper roots take over there is removed here, so w1 +
// w2 equals x1 + x2.
void F26() {
    W().w[1] = x2() - share(W().zt1 - d1(), W().g0 - d1()) * x2();
}
void F27() {
    W().w[1] = share(W().g1 - W().zt1, W().g0 - d1()) * x2();
}
void F28() {
    W().w[0] = share(W().g1 - d1(), W().g0 - d1()) * x2() + x1();
}
void F29() {
    W().w[0] = x1() + x2() + fc1(W().g1 - W().g0);
}
void F30() {
    W().w[0] = x1() + x2() + fc1(W().zt1 - W().g0);
}
// Keeps all of x1 and the part of x2 above zt1; F32 gives the subtracted share to w2, so the pair
// loses no water.
void F31() {
    W().w[0] = (x1() + x2()) - share(W().g0 - W().zt1, W().g0 - d1()) * x2();
}
void F32() {
    W().w[1] = share(W().g0 - W().zt1, W().g0 - d1()) * x2() + fc1(W().g1 - W().g0);
}
void F33() {
    W().w[2] = x3();
}
void F34() {
    W().w[2] = share(W().g1 - W().zr, W().g0 - W().zr) * x3();
}
void F35() {
    W().w[1] = share(W().g1 - W().zt1, W().zr - d1()) * x2();
}
void F36() {
    W().w[2] = x3() + fc2(W().g1 - W().g0);
}
void F37() {
    W().w[1] = share(d1() - W().zt1, d1()) * x1() + x2() - share(W().zr - W().g1, W().zr - d1()) * x2();
}
void F38() {
    W().w[0] = share(W().zt1 - d1(), W().zr - d1()) * x2() + x1();
}
void F39() {
    W().w[1] = x2() - share(W().zt1 - d1(), W().zr - d1()) * x2();
}
// Cuts zone 2 at both ends, at the top for the deeper roots and at the bottom for the risen
// groundwater. With d1 = 0.4, zr = 1.0, zt1 = 0.55, g1 = 0.85 and x2 = 120, each cut takes 30 mm
// and 60 mm remain.
void F40() {
    W().w[1] = x2() - share(W().zt1 - d1(), W().zr - d1()) * x2() - share(W().zr - W().g1, W().zr - d1()) * x2();
}
void F41() {
    W().w[0] = share(W().g1 - d1(), W().zr - d1()) * x2() + x1();
}

// ---------------------------------------------------------------------------
// Zone balances.

void FWSA(int32_t k) {
    W().u0[at(k)] = W().w0[at(k)] - sfc(k);
}

void FDT1(int32_t k) {
    const size_t z = at(k);
    const double rate = W().kr + W().netInput[z];
    // A deficit of 3 mm (u0 = -3) with KR + N = 6 mm/d is filled after 0.5 d. Without a positive
    // gain the zone never fills, and tau is set to the whole day.
    W().tau[z] = rate > 0.0 ? -W().u0[z] / rate : W().dd;
}

// Time until a net loss and drainage growing with the square of the excess have used up u0. With
// dk = 0.1, ck = 100 and |N| = 1, a is 10 mm and r is 0.1 per day, so u0 = 10 lasts about 7.85 d.
void FDT2(int32_t k) {
    VermoWork& w = W();
    const size_t z = at(k);
    const double loss = std::fabs(w.netInput[z]), c = w.c[z], d = w.d[z], u0 = w.u0[z];
    if (d <= 0.0 || u0 <= 0.0) {
        w.tau[z] = 0.0;
    } else if (c <= 0.0) {
        w.tau[z] = loss > 0.0 ? u0 / loss : w.dd;
    } else if (loss <= 0.0) {
        // Drainage alone slows as the excess shrinks and never brings it to 0, so tau gets a value
        // far beyond any day.
        w.tau[z] = 1e30;
    } else {
        const double a = 1000.0 * d * std::sqrt(loss / c);
        const double r = std::sqrt(c * loss) / (1000.0 * d);
        w.tau[z] = std::atan(u0 / a) / r;
    }
}

void FWS1(int32_t k) {
    VermoWork& w = W();
    const size_t z = at(k);
    w.u[z] = (w.netInput[z] + w.kr) * w.dd + w.u0[z];
    w.x[z] = w.u[z] + sfc(k);
    w.drainage[z] = 0.0;
    // The rise array has room for zones 1 and 2 only, hence this test wherever it is written.
    if (k < 3) w.rise[z] = w.kr * w.dd;
}

void FWS1A(int32_t k) {
    VermoWork& w = W();
    const size_t z = at(k);
    w.u[z] = 0.0;
    w.x[z] = sfc(k);
    w.drainage[z] = 0.0;
    // Until tau the full rise fills the deficit; afterwards it only replaces the net loss, which
    // holds the zone at field capacity.
    if (k < 3) w.rise[z] = w.kr * w.tau[z] + std::fabs(w.netInput[z]) * (w.dd - w.tau[z]);
}

void FWS2(int32_t k) {
    VermoWork& w = W();
    const size_t z = at(k);
    const double input = std::fabs(w.netInput[z]), c = w.c[z], d = w.d[z], rest = w.dd - w.tau[z];
    if (d <= 0.0) {
        w.u[z] = 0.0;
    } else if (c <= 0.0) {
        w.u[z] = input * rest;
    } else {
        const double E = cutExp(2.0 * std::sqrt(c * input) * rest / (1000.0 * d));
        // The excess starts from 0 at tau and climbs towards the equilibrium at which drainage
        // equals the input; (1 - E)/(1 + E) goes from 0 to 1 as the remaining time grows.
        w.u[z] = 1000.0 * d * std::sqrt(input / c) * (1.0 - E) / (1.0 + E);
    }
    const double s = sfc(k);
    w.x[z] = w.u[z] + s;
    // Input before tau went into filling the deficit, so the balance starts from field capacity
    // and counts N for the rest of the day only. With s = 100, xk = 103, N = 8 and half a day
    // left, 1 mm drains.
    w.drainage[z] = ((s - w.x[z]) + w.netInput[z] * rest) / w.dd;
    if (k < 3) w.rise[z] = w.kr * w.tau[z];
}

void FWS3(int32_t k) {
    VermoWork& w = W();
    const size_t z = at(k);
    const double d = w.d[z], u0 = w.u0[z];
    // Excess decaying by quadratic drainage alone: u0 = 10, ck = 100, dk = 0.1 and one day give 10
    // / 1.1, about 9.09 mm. The factor 1e6 is the square of 1000 mm per m.
    w.u[z] = d > 0.0 ? u0 / (w.c[z] * u0 * w.dd / (d * d * 1e6) + 1.0) : 0.0;
    w.x[z] = w.u[z] + sfc(k);
    w.drainage[z] = (w.w0[z] - w.x[z]) / w.dd + w.netInput[z];
    if (k < 3) w.rise[z] = 0.0;
}

void FWS4(int32_t k) {
    VermoWork& w = W();
    const size_t z = at(k);
    const double rho = w.dd - w.tau[z], N = w.netInput[z];
    const double V = (N + w.kr) * rho, s = sfc(k);
    // After tau the zone dries only if the loss exceeds the possible rise. Otherwise it stays at
    // field capacity, and the rise is limited to what the loss takes.
    if (V <= 0.0) {
        w.u[z] = V;
        w.x[z] = V + s;
        w.drainage[z] = (N * w.tau[z] + w.w0[z] - s) / w.dd;
        if (k < 3) w.rise[z] = w.kr * rho;
    } else {
        w.u[z] = 0.0;
        w.x[z] = s;
        w.drainage[z] = w.tau[z] * N + (w.w0[z] - s) / w.dd;
        if (k < 3) w.rise[z] = std::fabs(N) * rho;
    }
}

// Holds only while the excess outlasts the day, that is tau from FDT2 is not below dd; past that
// time the tangent form would turn negative. Without drainage or loss the excess changes linearly
// and stops at 0.
void FWS5(int32_t k) {
    VermoWork& w = W();
    const size_t z = at(k);
    const double loss = std::fabs(w.netInput[z]), c = w.c[z], d = w.d[z], u0 = w.u0[z];
    if (c <= 0.0 || d <= 0.0 || loss <= 0.0) {
        w.u[z] = std::max(0.0, u0 + w.netInput[z] * w.dd);
    } else {
        const double a = 1000.0 * d * std::sqrt(loss / c);
        const double T = std::tan(std::sqrt(c * loss) * w.dd / (1000.0 * d));
        w.u[z] = (u0 - T * a) * a / (a + u0 * T);
    }
    w.x[z] = w.u[z] + sfc(k);
    w.drainage[z] = w.netInput[z] + (w.w0[z] - w.x[z]) / w.dd;
    if (k < 3) w.rise[z] = 0.0;
}

void FWS6(int32_t k) {
    VermoWork& w = W();
    const size_t z = at(k);
    const double input = std::fabs(w.netInput[z]), c = w.c[z], d = w.d[z], u0 = w.u0[z];
    if (d <= 0.0) {
        w.u[z] = 0.0;
    } else if (c <= 0.0) {
        w.u[z] = u0 + input * w.dd;
    } else {
        const double a = 1000.0 * d * std::sqrt(input / c);
        // B carries the starting distance from the equilibrium a: negative below it, positive
        // above it, so u nears a from either side. With u0 = a, B is 0 and u stays at a.
        const double B = cutExp(2.0 * std::sqrt(c * input) * w.dd / (1000.0 * d)) * (u0 - a) / (u0 + a);
        w.u[z] = a * (1.0 + B) / (1.0 - B);
    }
    w.x[z] = w.u[z] + sfc(k);
    w.drainage[z] = w.netInput[z] + (w.w0[z] - w.x[z]) / w.dd;
    if (k < 3) w.rise[z] = 0.0;
}

// Needs u of the day; FV2, FV3 and FV4A read the storage stored here, so they come after it.
void FWE(int32_t k) {
    W().x[at(k)] = sfc(k) + W().u[at(k)];
}
void FV1(int32_t k) {
    W().drainage[at(k)] = 0.0;
}
void FV2(int32_t k) {
    VermoWork& w = W();
    const size_t z = at(k);
    w.drainage[z] = (sfc(k) - w.x[z] + (w.dd - w.tau[z]) * w.netInput[z]) / w.dd;
}
void FV3(int32_t k) {
    VermoWork& w = W();
    const size_t z = at(k);
    w.drainage[z] = (w.w0[z] - w.x[z]) / w.dd + w.netInput[z];
}
void FV4(int32_t k) {
    VermoWork& w = W();
    const size_t z = at(k);
    w.drainage[z] = (w.netInput[z] * w.tau[z] + w.w0[z] - sfc(k)) / w.dd;
}
void FV4A(int32_t k) {
    VermoWork& w = W();
    const size_t z = at(k);
    w.drainage[z] = w.netInput[z] * w.tau[z] + (w.w0[z] - w.x[z]) / w.dd;
}
void FZE1(int32_t k) {
    if (k < 3) W().rise[at(k)] = W().kr * W().dd;
}
void FZE1A(int32_t k) {
    VermoWork& w = W();
    if (k < 3) w.rise[at(k)] = w.kr * w.tau[at(k)] + std::fabs(w.netInput[at(k)]) * (w.dd - w.tau[at(k)]);
}
void FZE2(int32_t k) {
    if (k < 3) W().rise[at(k)] = W().kr * W().tau[at(k)];
}
void FZE3(int32_t k) {
    if (k < 3) W().rise[at(k)] = 0.0;
}
void FZE4(int32_t k) {
    if (k < 3) W().rise[at(k)] = (W().dd - W().tau[at(k)]) * W().kr;
}
void FZE4A(int32_t k) {
    VermoWork& w = W();
    if (k < 3) w.rise[at(k)] = std::fabs(w.netInput[at(k)]) * (w.dd - w.tau[at(k)]);
}
// Passes on the drainage of zone k, which must be computed first. FGWNT writes the same field when
// zone 3 runs as a chain.
void FGWN(int32_t k) {
    W().toGroundwater = W().drainage[at(k)];
}

// ---------------------------------------------------------------------------
// Sublayers of zone 3.

void FWSAT(int32_t i) {
    VermoWork& w = W();
    // Splits the excess of zone 3 evenly over its sublayers; a zone below field capacity starts
    // them at 0, not with a deficit.
    w.s[layer(i)] = w.n > 0 ? std::max(0.0, (w.w0[2] - fc2(w.d[2])) / w.n) : 0.0;
}

void FWST1(int32_t i) {
    VermoWork& w = W();
    const double h = sublayerThickness(), s = w.s[layer(i)];
    w.sEnd[layer(i)] = s / (w.c[2] * s * w.dd / 1e6 * h * h + 1.0);
}

void FWST2(int32_t i) {
    VermoWork& w = W();
    const size_t j = layer(i);
    const double h = sublayerThickness(), q = w.q[j], s = w.s[j], c = w.c[2];
    if (h <= 0.0) {
        w.sEnd[j] = 0.0;
    } else if (c <= 0.0) {
        w.sEnd[j] = s + q * w.dd;
    } else {
        const double a = 1000.0 * h * std::sqrt(q / c);
        // Same solution as FWS6 for one sublayer with a positive inflow, h taking the place of the
        // zone thickness.
        const double B = std::exp(-2.0 * std::sqrt(q * c) * w.dd / (1000.0 * h)) * (s - a) / (s + a);
        w.sEnd[j] = a * (1.0 + B) / (1.0 - B);
    }
}

void FVT(int32_t i) {
    VermoWork& w = W();
    const size_t j = layer(i);
    // Closes the water balance of the sublayer, so the end value from FWST1 or FWST2 must be there
    // already.
    w.o[j] = w.q[j] + w.s[j] - w.sEnd[j];
}

void FWET() {
    VermoWork& w = W();
    double sum = 0.0;
    for (int32_t i = 1; i <= std::min(w.n, kVermoSublayers); ++i) sum += w.sEnd[layer(i)];
    w.x[2] = fc2(w.d[2]) + sum;
}

void FGWNT() {
    VermoWork& w = W();
    // Only the lowest sublayer drains to the groundwater; with no sublayers the flux is 0.
    w.toGroundwater = w.n > 0 ? w.o[layer(std::min(w.n, kVermoSublayers))] : 0.0;
}

}  // namespace VERMFORM
