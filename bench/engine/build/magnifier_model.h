// The model shape of the build benchmarks: a global grid of n x n columns
// and rows and a number of layers, with one magnifier of 3 x 3 x 1 cells per
// global cell over the middle quarter of the plan (global columns and rows
// n/4 + 1 .. n/4 + n/2) and all layers.
#pragma once

#include <array>
#include <cstdint>

#include "geodata.h"
#include "subbld.h"
#include "utilit90.h"

inline void magnifierModel(int32_t n, int32_t layers) {
    resetGeodata();
    resetDivierData();
    MODEL_SPOOL = ModelSpool{};
    MODEL_SPOOL.m = n;
    MODEL_SPOOL.n = n;
    MODEL_SPOOL.l = layers;
    MagnifierRecord& r = MAGNIFIERS.record[1];
    std::array<int32_t, 1> code{};
    MOVCTI("lu! ", code, 4);
    r.lucode = code[0];
    r.iteil = r.jteil = 3;
    r.kteil = 1;
    r.i1 = r.j1 = n / 4 + 1;
    r.i2 = r.j2 = n / 4 + n / 2;
    r.k1 = 1;
    r.k2 = layers;
    r.nxlu = r.nylu = 3 * (n / 2);
    r.nzlu = layers;
    MAGNIFIERS.count = 1;
}
