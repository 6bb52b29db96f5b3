// Redistribution of the zone storages after a day: the storages x1, x2, x3
// belong to the day's zone boundaries (d1, g0 or zr, zb), the final storages
// w1, w2, w3 to the next day's (zt1, g1). Within a zone the water is spread
// evenly over its thickness, so a part of a zone carries its share by
// thickness; ground that the falling groundwater surface opens is filled at
// field capacity; ground below a rising one drops out. The conditions of a
// routine are tested in order; a storage that a row does not name keeps its
// value (a zone that ceases to exist is ignored by the next day's case).
#include "vermgwr.h"
#include "vermo_formulas.h"
#include "vermo_work.h"

using namespace VERMFORM;

namespace {

VermoWork& W() {
    return VERMO_WORK;
}

// The row "otherwise" of cases 2 and 3 with growing roots and a groundwater
// surface below the root zone: w2 = k + fc1(zr - g0), k = ((g0 - zt1)/(g0 - d1)) x2.
void lowerRootZoneOpened() {
    VermoWork& w = W();
    const double span = w.g0 - w.d[0];
    const double k = span > 0.0 ? (w.g0 - w.zt1) / span * w.x[1] : 0.0;
    w.w[1] = k + fc1(w.zr - w.g0);
}

}  // namespace

// Case 1, roots at or below the groundwater surface of the day (zt1 >= d1 =
// g0): unchanged or growing roots.
void UI1() {
    const VermoWork& w = W();
    if (w.g1 == w.g0) {
        F1();
    } else if (w.g1 < w.g0) {
        F2();
    } else if (w.g1 <= w.zt1) {
        F3();
    } else if (w.g1 <= w.zr) {
        F4();
        F5();
    } else {
        F4();
        F6();
        F7();
    }
}

// Case 1, roots above the groundwater surface of the day (zt1 < d1 = g0).
void UI2() {
    const VermoWork& w = W();
    if (w.g1 == w.g0) {
        F8();
        F9();  // with g1 = g0: w2 = ((g0 - zt1)/g0) x1
    } else if (w.g1 < w.g0 && w.g1 <= w.zt1) {
        F2();
    } else if (w.g1 < w.g0) {
        F8();
        F9();
    } else if (w.g1 <= w.zr) {
        F8();
        F10();
    } else {
        F8();
        F11();
        F7();
    }
}

// Case 2, unchanged roots (zt1 = d1).
void UII1() {
    const VermoWork& w = W();
    if (w.g1 == w.g0) {
        F1();
        F12();
    } else if (w.g1 < w.g0 && w.g1 <= w.zt1) {
        F14();
    } else if (w.g1 < w.g0) {
        F1();
        F13();
    } else if (w.g1 <= w.zr) {
        F1();
        F15();
    } else {
        F1();
        F16();
        F7();
    }
}

// Case 2, shrinking roots (zt1 < d1).
void UII2() {
    const VermoWork& w = W();
    if (w.g1 == w.g0) {
        F17();
        F18();
    } else if (w.g1 < w.zt1) {
        F21();
    } else if (w.g1 < w.g0 && w.g1 < w.d[0]) {
        F17();
        F20();
    } else if (w.g1 < w.g0) {
        F17();
        F19();
    } else if (w.g1 <= w.zr) {
        F17();
        F22();
    } else {
        F17();
        F23();
        F7();
    }
}

// Case 2, growing roots (zt1 > d1).
void UII3() {
    const VermoWork& w = W();
    if (w.g1 == w.g0 && w.g0 <= w.zt1) {
        F24();
    } else if (w.g1 == w.g0) {
        F25();
        F26();
    } else if (w.g1 < w.g0 && w.g1 >= w.zt1) {
        F25();
        F27();
    } else if (w.g1 < w.g0 && w.g1 >= w.d[0]) {
        F28();
    } else if (w.g1 < w.g0) {
        F21();
    } else if (w.g1 <= w.zr && w.g1 < w.zt1) {
        F29();
    } else if (w.g1 <= w.zr && w.g0 <= w.zt1) {
        F30();
        F5();
    } else if (w.g1 <= w.zr) {
        F31();
        F32();
    } else if (w.g0 <= w.zt1) {
        F30();
        F6();
        F7();
    } else {
        F31();
        lowerRootZoneOpened();
        F7();
    }
}

// Case 3, unchanged roots (zt1 = d1).
void UIII1() {
    const VermoWork& w = W();
    if (w.g1 == w.g0) {
        F1();
        F12();
        F33();
    } else if (w.g1 > w.g0) {
        F1();
        F12();
        F36();
    } else if (w.g1 >= w.zr) {
        F1();
        F12();
        F34();
    } else if (w.g1 >= w.zt1) {
        F1();
        F35();
    } else {
        F21();
    }
}

// Case 3, shrinking roots (zt1 < d1).
void UIII2() {
    const VermoWork& w = W();
    if (w.g1 == w.g0) {
        F17();
        F18();
        F33();
    } else if (w.g1 > w.g0) {
        F17();
        F18();
        F36();
    } else if (w.g1 >= w.zr) {
        F17();
        F18();
        F34();
    } else if (w.g1 >= w.d[0]) {
        F17();
        F37();
    } else if (w.g1 >= w.zt1) {
        F17();
        F20();
    } else {
        F21();
    }
}

// Case 3, growing roots (zt1 > d1).
void UIII3() {
    const VermoWork& w = W();
    if (w.g1 == w.g0) {
        F38();
        F39();
        F33();
    } else if (w.g1 > w.g0) {
        F38();
        F39();
        F36();
    } else if (w.g1 >= w.zr) {
        F38();
        F39();
        F34();
    } else if (w.g1 >= w.zt1) {
        F38();
        F40();
    } else if (w.g1 >= w.d[0]) {
        F41();
    } else {
        F21();
    }
}
