// A block of finite volumes for the tests of the path lines, laid out as the
// discretisation lays out a global grid: volumes numbered layer by layer
// from the lowest layer (model layer l) upward to layer 1, within a layer
// by rows and columns; per volume a "divindst" record of 8 integers and its
// neighbour entries in "divindex" in the order +x, +y, upward, -x, -y,
// downward; field 8 the position of its first flow in "sovrat" (one per +x,
// +y and upward neighbour). Face velocities, heads and the path-line arrays
// are plain vectors that the kernels see through spans.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/utilities/geoutil.h"
#include "engine/particles/walk.h"

namespace particletest {

struct Grid {
    int32_t nx = 1, ny = 1, nz = 1;
    double x0 = 0.0, y0 = 0.0, dx = 10.0, dy = 10.0;
    std::vector<double> layerBottom;     // per model layer 1..nz (top first)
    std::vector<double> layerThickness;  // per model layer
    std::vector<int32_t> divindst, divindex, divizu;
    std::vector<float> zb, m, head;
    std::vector<double> xc, yc;
    std::vector<float> dxv, dyv;
    std::vector<float> fx, fy, fz;  // face velocities, 2 per volume

    // The volume of column i, row j, model layer k (all 1-based).
    int32_t volume(int32_t i, int32_t j, int32_t k) const { return i + nx * ((j - 1) + ny * (nz - k)); }

    // Builds the block: every layer 10 m thick from bottom 0 up, heads 1000 m
    // (confined), no velocities.
    void build(int32_t columns, int32_t rows, int32_t layers, double width = 10.0) {
        nx = columns;
        ny = rows;
        nz = layers;
        dx = dy = width;
        if (layerBottom.size() != static_cast<size_t>(nz)) {
            layerBottom.clear();
            layerThickness.assign(static_cast<size_t>(nz), 10.0);
            for (int32_t k = 1; k <= nz; ++k) layerBottom.push_back(10.0 * (nz - k));
        }
        const size_t n = static_cast<size_t>(nx) * ny * nz;
        divindst.assign(8 * n, 0);
        divindex.clear();
        divizu.assign(n, 0);
        zb.assign(n, 0.0f);
        m.assign(n, 0.0f);
        head.assign(n, 1000.0f);
        xc.assign(n, 0.0);
        yc.assign(n, 0.0);
        dxv.assign(n, static_cast<float>(dx));
        dyv.assign(n, static_cast<float>(dy));
        fx.assign(2 * n, 0.0f);
        fy.assign(2 * n, 0.0f);
        fz.assign(2 * n, 0.0f);
        int32_t flows = 0;
        for (int32_t k = nz; k >= 1; --k)
            for (int32_t j = 1; j <= ny; ++j)
                for (int32_t i = 1; i <= nx; ++i) {
                    const int32_t v = volume(i, j, k);
                    const size_t w = static_cast<size_t>(v - 1);
                    int32_t* rec = &divindst[8 * w];
                    rec[0] = static_cast<int32_t>(divindex.size()) + 1;
                    rec[7] = flows + 1;
                    const int32_t groups[6] = {i < nx ? volume(i + 1, j, k) : 0, j < ny ? volume(i, j + 1, k) : 0,
                                               k > 1 ? volume(i, j, k - 1) : 0,  i > 1 ? volume(i - 1, j, k) : 0,
                                               j > 1 ? volume(i, j - 1, k) : 0,  k < nz ? volume(i, j, k + 1) : 0};
                    for (int32_t g = 0; g < 6; ++g) {
                        if (groups[g] == 0) continue;
                        rec[1 + g] = 1;
                        divindex.push_back(groups[g]);
                        if (g < 3) ++flows;
                    }
                    int32_t key = 0, top = 0, c = i, r = j, s = k;
                    INDEXPK(1, key, top, c, r, s);
                    divizu[w] = key;
                    zb[w] = static_cast<float>(layerBottom[static_cast<size_t>(k - 1)]);
                    m[w] = static_cast<float>(layerThickness[static_cast<size_t>(k - 1)]);
                    xc[w] = x0 + dx * (i - 0.5);
                    yc[w] = y0 + dy * (j - 0.5);
                }
    }
    // The same relative velocity at both faces of every volume.
    void uniform(float vx, float vy, float vz) {
        for (size_t v = 0; v < fx.size() / 2; ++v) {
            fx[2 * v] = fx[2 * v + 1] = vx;
            fy[2 * v] = fy[2 * v + 1] = vy;
            fz[2 * v] = fz[2 * v + 1] = vz;
        }
    }

    PARTICLES::VolumeGeometry geometry() const { return {xc, yc, dxv, dyv}; }
    PARTICLES::WalkModel model() const { return {head, divindst, divindex, divizu, zb, m, geometry()}; }
    PARTICLES::FaceVelocities faces() { return {fx, fy, fz}; }
};

}  // namespace particletest
