// A magnifier set directly in the shared model data, for the tests of the
// readers and of the build that need one without reading a magnifier table.
#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/register/magnifiers.h"

// Magnifier b over the global columns i1..i2, rows j1..j2 and layers k1..k2,
// each global cell refined into fx x fy x fz cells; its code is that of its
// number and it raises the magnifier count.
inline MagnifierRecord& setMagnifier(int32_t b, int32_t i1, int32_t i2, int32_t j1, int32_t j2, int32_t k1,
                                     int32_t k2, int32_t fx, int32_t fy, int32_t fz) {
    MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(b)];
    r.lucode = magnifierCode(b);
    r.iteil = fx;
    r.jteil = fy;
    r.kteil = fz;
    r.i1 = i1;
    r.i2 = i2;
    r.j1 = j1;
    r.j2 = j2;
    r.k1 = k1;
    r.k2 = k2;
    r.nxlu = (i2 - i1 + 1) * fx;
    r.nylu = (j2 - j1 + 1) * fy;
    r.nzlu = (k2 - k1 + 1) * fz;
    MAGNIFIERS.count = std::max(MAGNIFIERS.count, b);
    return r;
}
