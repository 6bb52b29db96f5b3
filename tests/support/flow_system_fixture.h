// Small flow equation systems for the solver tests: a system held as own
// terms, conductances and node pairs, stored in the named arrays the solver
// drivers read ("sold", "solad", "solind", "solrs", "solx", and "divizu" for
// the node names), with the drivers run on fresh buffers and a dense copy of
// the full matrix for the LU solver.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/solver/amgclsolv.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/runsettings.h"
#include "engine/solver/solamgcl.h"
#include "engine/solver/solucg.h"
#include "store_fixture.h"

struct FlowSystem {
    std::vector<double> d;        // own terms
    std::vector<double> ad;       // conductances
    std::vector<int32_t> ind;     // node pairs, 1-based, two per connection
    std::vector<double> rs;       // right-hand side
    std::vector<double> x;        // start heads
    int32_t n() const { return static_cast<int32_t>(d.size()); }
    int32_t m() const { return static_cast<int32_t>(ad.size()); }

    // Adds a node with its own term, right-hand side and start head; returns
    // its number.
    int32_t node(double own, double right, double start) {
        d.push_back(own);
        rs.push_back(right);
        x.push_back(start);
        return n();
    }
    void connect(int32_t i, int32_t j, double conductance) {
        ind.push_back(i);
        ind.push_back(j);
        ad.push_back(conductance);
    }
    // A node with the given head: own term 1 and the head as right-hand side.
    int32_t fixed(double head, double start) { return node(1.0, head, start); }

    // The full matrix by columns, as the dense LU solver takes it.
    std::vector<double> dense() const {
        const size_t nn = d.size();
        std::vector<double> a(nn * nn, 0.0);
        for (size_t i = 0; i < nn; ++i) a[i * nn + i] = d[i];
        for (size_t k = 0; k < ad.size(); ++k) {
            const double c = std::max(ad[k], 0.0);
            const size_t i = static_cast<size_t>(ind[2 * k] - 1), j = static_cast<size_t>(ind[2 * k + 1] - 1);
            a[i * nn + i] += c;
            a[j * nn + j] += c;
            a[j * nn + i] -= c;
            a[i * nn + j] -= c;
        }
        return a;
    }
    // Largest |rs - A x| over the nodes (negative conductances as 0).
    double residual(const std::vector<double>& heads) const {
        std::vector<double> r(rs);
        for (size_t i = 0; i < d.size(); ++i) r[i] -= d[i] * heads[i];
        for (size_t k = 0; k < ad.size(); ++k) {
            const double c = std::max(ad[k], 0.0);
            const size_t i = static_cast<size_t>(ind[2 * k] - 1), j = static_cast<size_t>(ind[2 * k + 1] - 1);
            r[i] -= c * (heads[i] - heads[j]);
            r[j] -= c * (heads[j] - heads[i]);
        }
        double largest = 0.0;
        for (double v : r) largest = std::max(largest, std::fabs(v));
        return largest;
    }
};

// A block of nx x ny x nz volumes with conductances spread over two orders
// of magnitude (fixed seed), storage on every volume and fixed heads on the
// first and last column.
inline FlowSystem gridSystem(int32_t nx, int32_t ny, int32_t nz, uint32_t seed = 7) {
    FlowSystem s;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> exponent(-2.0, 0.0);
    const auto id = [&](int32_t i, int32_t j, int32_t k) { return 1 + i + nx * (j + ny * k); };
    for (int32_t k = 0; k < nz; ++k)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i) {
                if (i == 0 || i == nx - 1) {
                    s.fixed(i == 0 ? 100.0 : 90.0, 95.0);
                } else {
                    const double storage = 1e-3 * std::pow(10.0, exponent(random));
                    s.node(storage, storage * 96.0, 95.0);
                }
            }
    for (int32_t k = 0; k < nz; ++k)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i) {
                if (i + 1 < nx) s.connect(id(i, j, k), id(i + 1, j, k), std::pow(10.0, exponent(random)));
                if (j + 1 < ny) s.connect(id(i, j, k), id(i, j + 1, k), std::pow(10.0, exponent(random)));
                if (k + 1 < nz) s.connect(id(i, j, k), id(i, j, k + 1), std::pow(10.0, exponent(random)));
            }
    return s;
}

// A steady block of nx x ny x nz volumes (conductances spread over two
// orders of magnitude, no storage) with given heads of 100 m on the first
// and 90 m on the last column, as the given-head step leaves the system: a
// given node has the own term 1 and its head as right-hand side, each of its
// connections holds -1e-20 times its conductance, and the conductance with
// the head times it went to the own term and right-hand side of the free
// neighbour; the conductances to given heads are scaled by givenScale. Heads
// start at the given heads and at 95 m.
inline FlowSystem givenHeadSystem(int32_t nx, int32_t ny, int32_t nz, double givenScale = 1.0, uint32_t seed = 5) {
    FlowSystem s;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> exponent(-2.0, 0.0);
    const auto id = [&](int32_t i, int32_t j, int32_t k) { return 1 + i + nx * (j + ny * k); };
    const auto head = [&](int32_t i) { return i == 0 ? 100.0 : i == nx - 1 ? 90.0 : 0.0; };
    const auto given = [&](int32_t i) { return i == 0 || i == nx - 1; };
    for (int32_t k = 0; k < nz; ++k)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i) {
                if (given(i)) {
                    s.fixed(head(i), head(i));
                } else {
                    s.node(0.0, 0.0, 95.0);
                }
            }
    const auto couple = [&](int32_t a, int32_t ia, int32_t b, int32_t ib) {
        double c = std::pow(10.0, exponent(random));
        if (given(ia) || given(ib)) c *= givenScale;
        if (given(ia) && given(ib)) {
            s.connect(a, b, 0.0);
        } else if (given(ia) || given(ib)) {
            const int32_t free = given(ia) ? b : a;
            const double h = given(ia) ? head(ia) : head(ib);
            s.d[static_cast<size_t>(free - 1)] += c;
            s.rs[static_cast<size_t>(free - 1)] += c * h;
            s.connect(a, b, -1e-20 * c);
        } else {
            s.connect(a, b, c);
        }
    };
    for (int32_t k = 0; k < nz; ++k)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i) {
                if (i + 1 < nx) couple(id(i, j, k), i, id(i + 1, j, k), i + 1);
                if (j + 1 < ny) couple(id(i, j, k), i, id(i, j + 1, k), i);
                if (k + 1 < nz) couple(id(i, j, k), i, id(i, j, k + 1), i);
            }
    return s;
}

// A steady strip of 10 columns of 100 m in two layers of 40 m, 100 m wide,
// as the build gives it in m2/s: the upper layer of kf kUpper, the lower of
// kLower, the heads of 100 and 99 m on the outer faces of both layers' end
// cells (their conductance K b W / (dx / 2) on the own term, times the head
// on the right-hand side), the layers coupled by A / (b / (2 K1) + b / (2
// K2)). The line h_i = 100 - 0.1 (i - 0.5) in both layers balances every
// volume, and each layer carries its own K b W dh / L = K x 4 m3/s per m/s
// of its conductivity, in through the west face of its first cell: 2 K b W
// / dx x (100 - 99.95 m).
inline FlowSystem layeredStrip(double kUpper, double kLower) {
    FlowSystem s;
    constexpr int32_t kColumns = 10;
    constexpr double b = 40.0, w = 100.0, dx = 100.0, area = dx * w;
    const double k[2] = {kUpper, kLower};
    for (int32_t layer = 0; layer < 2; ++layer)
        for (int32_t i = 0; i < kColumns; ++i) {
            double own = 0.0, right = 0.0;
            if (i == 0 || i == kColumns - 1) {
                own = k[layer] * b * w / (dx / 2.0);
                right = own * (i == 0 ? 100.0 : 99.0);
            }
            s.node(own, right, 99.1);
        }
    for (int32_t layer = 0; layer < 2; ++layer)
        for (int32_t i = 0; i + 1 < kColumns; ++i)
            s.connect(1 + i + kColumns * layer, 2 + i + kColumns * layer, k[layer] * b * w / dx);
    for (int32_t i = 0; i < kColumns; ++i)
        s.connect(1 + i, 1 + i + kColumns, area / (b / (2.0 * k[0]) + b / (2.0 * k[1])));
    return s;
}

// The solution h of a system that begins with layeredStrip(kUpper,
// kLower): its 20 heads on the line to a tenth of a millimetre, and each
// layer's flow into its west end cell, K x 4 m3/s, to 0.1 %.
inline void expectLayeredStripSolution(const FlowSystem& s, const std::vector<double>& h, double kUpper,
                                       double kLower) {
    constexpr int32_t kStripNodes = 20;
    ASSERT_GE(h.size(), static_cast<size_t>(kStripNodes));
    for (int32_t v = 0; v < kStripNodes; ++v)
        EXPECT_NEAR(h[static_cast<size_t>(v)], 100.0 - 0.1 * (v % 10 + 0.5), 1e-4)
            << "column " << v % 10 + 1 << ", layer " << v / 10 + 1;
    for (int32_t layer = 0; layer < 2; ++layer) {
        const size_t west = static_cast<size_t>(10 * layer);
        const double q = 4.0 * (layer == 0 ? kUpper : kLower);
        EXPECT_NEAR(s.rs[west] - s.d[west] * h[west], q, 1e-3 * q) << "layer " << layer + 1;
    }
}

struct DriverResult {
    int32_t code = -1;
    int32_t iterations = 0;
    int32_t node = 0;
    float tol = 0.0f;
    int32_t status = 0;
    std::vector<double> x;  // the driver's buffer after the call
};

class FlowSystemFixture : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
    }

    // Defines and fills the named arrays of the system (arrays of no
    // elements hold one unused element) and names node i "   i   1  1".
    void store(const FlowSystem& s) {
        const int32_t n = std::max(s.n(), 1), m = std::max(s.m(), 1);
        int32_t status = 0;
        const auto doubles = [&](const char* name, const std::vector<double>& values, int32_t size) {
            std::vector<double> v(values);
            v.resize(static_cast<size_t>(size), 0.0);
            MEMWTD(define(name, kDouble, 8, size), v, status);
            ASSERT_EQ(status, 0) << name;
        };
        doubles("sold", s.d, n);
        doubles("solrs", s.rs, n);
        doubles("solx", s.x, n);
        doubles("solad", s.ad, m);
        std::vector<int32_t> ind(s.ind);
        ind.resize(2 * static_cast<size_t>(m), 1);
        MEMWTI(define("solind", kInteger, 4, 2, m), ind, status);
        ASSERT_EQ(status, 0);
        std::vector<int32_t> keys(static_cast<size_t>(n));
        for (int32_t v = 0; v < n; ++v) {
            int32_t magnifier = 0, column = v + 1, row = 1, layer = 1;
            INDEXPK(1, keys[static_cast<size_t>(v)], magnifier, column, row, layer);
        }
        MEMWTI(define("divizu", kInteger, 4, n), keys, status);
        ASSERT_EQ(status, 0);
    }

    std::vector<double> storedHeads(int32_t n) {
        std::vector<double> x(static_cast<size_t>(std::max(n, 1)));
        int32_t status = 0;
        MEMRDD(MEMNR("solx"), x, status);
        EXPECT_EQ(status, 0);
        x.resize(static_cast<size_t>(n));
        return x;
    }

    // The conjugate-gradient driver on fresh buffers.
    DriverResult runCg(int32_t n, int32_t m, float tol) {
        const size_t nn = static_cast<size_t>(std::max(n, 1)), mm = static_cast<size_t>(std::max(m, 1));
        std::vector<double> x(nn), ad(mm), d(nn), rs(nn), wc(mm);
        std::vector<int32_t> ind(2 * mm);
        std::vector<std::vector<double>> w(6, std::vector<double>(nn));
        DriverResult r;
        r.tol = tol;
        SOLUCG({.x = x,
                .ad = ad,
                .d = d,
                .rs = rs,
                .ind = ind,
                .w1 = w[0],
                .w2 = w[1],
                .w3 = w[2],
                .w4 = w[3],
                .w5 = w[4],
                .w6 = w[5],
                .wc = wc,
                .n = n,
                .m = m},
               r.tol, r.code, r.iterations, r.node, r.status);
        r.x = x;
        r.x.resize(static_cast<size_t>(n));
        return r;
    }

    // The multigrid driver on fresh buffers.
    DriverResult runAmg(int32_t n, int32_t m, float tol) {
        const size_t nn = static_cast<size_t>(std::max(n, 1)), mm = static_cast<size_t>(std::max(m, 1));
        std::vector<double> x(nn), ad(mm), d(nn), rs(nn);
        std::vector<int32_t> ind(2 * mm);
        DriverResult r;
        r.tol = tol;
        SOLAMGCL(x, ad, d, rs, ind, n, m, r.tol, r.code, r.iterations, r.node, r.status);
        r.x = x;
        r.x.resize(static_cast<size_t>(n));
        return r;
    }
};
