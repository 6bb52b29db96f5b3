// The formula routines of the layered soil-water-balance recharge model.
// Each evaluates one expression on the model's working block (VERMO_WORK)
// and stores the result there; none takes arguments other than, for some,
// the number of the zone (1 to 3) or sublayer (1 to n) it works on.
//
// Symbols: x1, x2, x3 the zone storages after the day's fluxes, w1, w2, w3
// the final ones; d1 the thickness of zone 1 on the day; g0, g1 the
// groundwater depth of the previous and of this day; zt1 tomorrow's root
// depth; zr the effective root zone; zb the lower boundary of zone 3;
// fc1(h) = 10 FK1 h and fc2(h) = 10 FK2 h the field-capacity water of a layer
// of thickness h (mm). Per zone k: thickness dk, drainage coefficient ck,
// field-capacity water sfc = 10 FKk dk, start storage wk0, net input N,
// excess u0 at the start and u at the end, storage xk, drainage Dk and
// capillary rise Rk (zones 1 and 2), time tau; per sublayer i of zone 3
// (h = d3 / n): inflow qi, start value si, end value si', outflow oi; KR the
// capillary rise rate; the day dd = 1. e(z) = exp(-z) for z <= 15, else 0.
//
// Shares of a zone divide by a zone thickness or a depth; a thickness of 0
// or less gives the share 0. A drainage coefficient of 0 means no drainage
// and a zone thickness of 0 no room above field capacity: the formulas take
// their limits there instead of dividing by 0.
#pragma once

#include <cstdint>

namespace VERMFORM {

// Field-capacity water of a layer of thickness h of the upper (fc1) and the
// lower soil (fc2), mm; field-capacity water of zone k on the day.
double fc1(double h);
double fc2(double h);
double sfc(int32_t k);
// e(z): exp(-z) for z <= 15, else 0.
double cutExp(double z);

// Redistribution: each assigns one final storage.
void F1();   // w1 = x1
void F2();   // w1 = (g1/g0) x1
void F3();   // w1 = x1 + fc1(g1 - g0)
void F4();   // w1 = x1 + fc1(zt1 - g0)
void F5();   // w2 = fc1(g1 - zt1)
void F6();   // w2 = fc1(zr - zt1)
void F7();   // w3 = fc2(zb' - zr), zb' = min(g1, zr + 1): the zone 3 that opens below the root zone
void F8();   // w1 = (zt1/g0) x1
void F9();   // w2 = ((g1 - zt1)/g0) x1
void F10();  // w2 = ((g0 - zt1)/g0) x1 + fc1(g1 - g0)
void F11();  // w2 = ((g0 - zt1)/g0) x1 + fc1(zr - g0)
void F12();  // w2 = x2
void F13();  // w2 = ((g1 - zt1)/(g0 - d1)) x2
void F14();  // w1 = (g1/zt1) x1
void F15();  // w2 = x2 + fc1(g1 - g0)
void F16();  // w2 = x2 + fc1(zr - g0)
void F17();  // w1 = (zt1/d1) x1
void F18();  // w2 = ((d1 - zt1)/d1) x1 + x2
void F19();  // w2 = ((d1 - zt1)/d1) x1 + ((g1 - d1)/(g0 - d1)) x2
void F20();  // w2 = ((g1 - zt1)/d1) x1
void F21();  // w1 = (g1/d1) x1
void F22();  // w2 = ((d1 - zt1)/d1) x1 + x2 + fc1(g1 - g0)
void F23();  // w2 = ((d1 - zt1)/d1) x1 + x2 + fc1(zr - g0)
void F24();  // w1 = x1 + x2
void F25();  // w1 = ((zt1 - d1)/(g0 - d1)) x2 + x1
void F26();  // w2 = x2 - ((zt1 - d1)/(g0 - d1)) x2
void F27();  // w2 = ((g1 - zt1)/(g0 - d1)) x2
void F28();  // w1 = ((g1 - d1)/(g0 - d1)) x2 + x1
void F29();  // w1 = x1 + x2 + fc1(g1 - g0)
void F30();  // w1 = x1 + x2 + fc1(zt1 - g0)
void F31();  // w1 = (x1 + x2) - ((g0 - zt1)/(g0 - d1)) x2
void F32();  // w2 = ((g0 - zt1)/(g0 - d1)) x2 + fc1(g1 - g0)
void F33();  // w3 = x3
void F34();  // w3 = ((g1 - zr)/(g0 - zr)) x3
void F35();  // w2 = ((g1 - zt1)/(zr - d1)) x2
void F36();  // w3 = x3 + fc2(g1 - g0)
void F37();  // w2 = ((d1 - zt1)/d1) x1 + x2 - ((zr - g1)/(zr - d1)) x2
void F38();  // w1 = ((zt1 - d1)/(zr - d1)) x2 + x1
void F39();  // w2 = x2 - ((zt1 - d1)/(zr - d1)) x2
void F40();  // w2 = x2 - ((zt1 - d1)/(zr - d1)) x2 - ((zr - g1)/(zr - d1)) x2
void F41();  // w1 = ((g1 - d1)/(zr - d1)) x2 + x1

// Zone balances of zone k.
void FWSA(int32_t k);   // u0 = wk0 - sfc
void FDT1(int32_t k);   // tau = -u0/(KR + N): until a zone below field capacity is filled
void FDT2(int32_t k);   // tau = atan(u0/a)/r, a = 1000 dk sqrt(|N|/ck), r = sqrt(ck |N|)/(1000 dk)
void FWS1(int32_t k);   // u = (N + KR) dd + u0; xk = u + sfc; Dk = 0; Rk = KR dd
void FWS1A(int32_t k);  // u = 0; xk = sfc; Dk = 0; Rk = KR tau + |N| (dd - tau)
void FWS2(int32_t k);   // filled at tau, then drains towards the equilibrium excess
void FWS3(int32_t k);   // no input: u = u0 / (ck u0 dd/(dk^2 1e6) + 1)
void FWS4(int32_t k);   // excess used up at tau under a net loss
void FWS5(int32_t k);   // excess not used up within the day under a net loss
void FWS6(int32_t k);   // excess with input, towards the equilibrium excess
void FWE(int32_t k);    // xk = sfc + u
void FV1(int32_t k);    // Dk = 0
void FV2(int32_t k);    // Dk = (sfc - xk + (dd - tau) N)/dd
void FV3(int32_t k);    // Dk = (wk0 - xk)/dd + N
void FV4(int32_t k);    // Dk = (N tau + wk0 - sfc)/dd
void FV4A(int32_t k);   // Dk = N tau + (wk0 - xk)/dd
void FZE1(int32_t k);   // Rk = KR dd
void FZE1A(int32_t k);  // Rk = KR tau + |N| (dd - tau)
void FZE2(int32_t k);   // Rk = KR tau
void FZE3(int32_t k);   // Rk = 0
void FZE4(int32_t k);   // Rk = (dd - tau) KR
void FZE4A(int32_t k);  // Rk = |N| (dd - tau)
void FGWN(int32_t k);   // drainage to the groundwater = Dk

// Sublayers of zone 3.
void FWSAT(int32_t i);  // si = max(0, (w30 - fc2(d3))/n)
void FWST1(int32_t i);  // si' = si / (c3 si dd/1e6 h h + 1): no inflow
void FWST2(int32_t i);  // si' = a (1 + B)/(1 - B) with inflow qi
void FVT(int32_t i);    // oi = qi + si - si'
void FWET();            // x3 = fc2(d3) + sum of si'
void FGWNT();           // drainage to the groundwater = on

}  // namespace VERMFORM
