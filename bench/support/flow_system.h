// The flow system of the solver benchmarks: a layered, heterogeneous 7-point
// system of a block of cubes, and the multigrid driver run on it as the
// solve step runs it (the system in its named arrays).
#pragma once

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "engine/solver/solamgcl.h"

constexpr double kCell = 10.0;
constexpr double kRelativeResidual = 1e-8;

struct System {
    int32_t n = 0, m = 0;
    std::vector<double> d, ad, rs, x;
    std::vector<int32_t> ind;
};

// The conductivities of the block of nx x ny x nz cubes (m/s), the first
// index fastest, layer l = 0 the lowest: log-normal over three orders of
// magnitude, two horizontal bands of three layers a thousand times less
// conductive (at 30 % and 66 % of the depth).
inline std::vector<double> conductivities(int32_t nx, int32_t ny, int32_t nz) {
    const int32_t band1 = nz * 30 / 100, band2 = nz * 66 / 100;
    std::mt19937 random(2024);
    std::normal_distribution<double> normal(0.0, 0.5);
    std::vector<double> k(static_cast<size_t>(nx) * ny * nz);
    const auto id = [&](int32_t i, int32_t j, int32_t l) { return i + nx * (j + ny * l); };
    for (int32_t l = 0; l < nz; ++l)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i) {
                // log10 K around -4, cut at three standard deviations: 1e-5.5 to 1e-2.5 m/s.
                const double exponent = -4.0 + std::clamp(normal(random), -1.5, 1.5);
                double value = std::pow(10.0, exponent);
                if ((l >= band1 && l < band1 + 3) || (l >= band2 && l < band2 + 3)) value *= 1e-3;
                k[static_cast<size_t>(id(i, j, l))] = value;
            }
    return k;
}

// The 7-point system of nx x ny x nz cubes of 10 m with those
// conductivities, fixed heads on the west and east faces.
inline System makeSystem(int32_t nx = 100, int32_t ny = 100, int32_t nz = 100) {
    System s;
    s.n = nx * ny * nz;
    const std::vector<double> k = conductivities(nx, ny, nz);
    const auto id = [&](int32_t i, int32_t j, int32_t l) { return i + nx * (j + ny * l); };
    s.d.assign(static_cast<size_t>(s.n), 0.0);
    s.rs.assign(static_cast<size_t>(s.n), 0.0);
    s.x.assign(static_cast<size_t>(s.n), 95.0);
    const auto link = [&](int32_t a, int32_t b) {
        const double ka = k[static_cast<size_t>(a)], kb = k[static_cast<size_t>(b)];
        s.ind.push_back(a + 1);
        s.ind.push_back(b + 1);
        s.ad.push_back(kCell * 2.0 * ka * kb / (ka + kb));  // face area / distance = 10 m
    };
    for (int32_t l = 0; l < nz; ++l)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i) {
                const int32_t v = id(i, j, l);
                if (i + 1 < nx) link(v, id(i + 1, j, l));
                if (j + 1 < ny) link(v, id(i, j + 1, l));
                if (l + 1 < nz) link(v, id(i, j, l + 1));
                // Fixed heads on the west (100 m) and east (90 m) faces,
                // through half a cell.
                if (i == 0 || i == nx - 1) {
                    const double c = kCell * 2.0 * k[static_cast<size_t>(v)];
                    s.d[static_cast<size_t>(v)] += c;
                    s.rs[static_cast<size_t>(v)] += c * (i == 0 ? 100.0 : 90.0);
                }
            }
    s.m = static_cast<int32_t>(s.ad.size());
    return s;
}

// |b - A x| / |b| with the matrix of own terms and conductances.
inline double relativeResidual(const System& s, const std::vector<double>& x) {
    std::vector<double> r(s.rs);
    for (int32_t v = 0; v < s.n; ++v) r[static_cast<size_t>(v)] -= s.d[static_cast<size_t>(v)] * x[static_cast<size_t>(v)];
    for (int32_t k = 0; k < s.m; ++k) {
        const size_t i = static_cast<size_t>(s.ind[2 * static_cast<size_t>(k)] - 1);
        const size_t j = static_cast<size_t>(s.ind[2 * static_cast<size_t>(k) + 1] - 1);
        const double flow = s.ad[static_cast<size_t>(k)] * (x[i] - x[j]);
        r[i] -= flow;
        r[j] += flow;
    }
    double rr = 0.0, bb = 0.0;
    for (int32_t v = 0; v < s.n; ++v) {
        rr += r[static_cast<size_t>(v)] * r[static_cast<size_t>(v)];
        bb += s.rs[static_cast<size_t>(v)] * s.rs[static_cast<size_t>(v)];
    }
    return std::sqrt(rr / bb);
}

struct Timed {
    double seconds = 0.0;
    double setUpSeconds = 0.0;
    int32_t iterations = 0;
    double residual = 0.0;
};

inline double peakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

// The free memory that earlier solves leave in the heap goes back to the
// system first, so that the peak is that of the solve measured.
inline void resetPeakResident() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline void define(const char* name, int32_t type, int32_t length, int32_t d1, int32_t d2, int32_t& index) {
    int32_t status = 0;
    MEMDEF(name, type, length, d1, d2, 0, 0, index, status);
}

// The system into its named arrays, as the solve step finds them (a fresh
// work area).
inline void storeSystem(const System& s) {
    int32_t words = 0, status = 0, index = 0;
    AREAOD(96, words, status);
    MEMOPN(words, status);
    define(ARR::sold, MEMORYMOD::kDouble, 8, s.n, 0, index);
    MEMWTD(index, s.d, status);
    define(ARR::solrs, MEMORYMOD::kDouble, 8, s.n, 0, index);
    MEMWTD(index, s.rs, status);
    define(ARR::solx, MEMORYMOD::kDouble, 8, s.n, 0, index);
    MEMWTD(index, s.x, status);
    define(ARR::solad, MEMORYMOD::kDouble, 8, s.m, 0, index);
    MEMWTD(index, s.ad, status);
    define(ARR::solind, MEMORYMOD::kInteger, 4, 2, s.m, index);
    MEMWTI(index, s.ind, status);
}

template <typename T>
void release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

// SOLAMGCL as the solve step calls it: the system in its named arrays, the
// driver's buffers beside them. The benchmark's own copy of the system is
// given up before, so that the peak resident set is that of a run; peak
// receives it.
inline Timed solamgcl(System& s, double& peak) {
    int32_t status = 0;
    storeSystem(s);
    release(s.d);
    release(s.rs);
    release(s.x);
    release(s.ad);
    release(s.ind);
    const size_t n = static_cast<size_t>(s.n), m = static_cast<size_t>(s.m);
    std::vector<double> x(n), ad(m), d(n), rs(n);
    std::vector<int32_t> ind(2 * m);
    float tol = 5e-8f;  // the library's tolerance becomes 1e-8
    int32_t code = -1, iterations = 0, node = 0;
    resetPeakResident();
    const auto t0 = std::chrono::steady_clock::now();
    SOLAMGCL(x, ad, d, rs, ind, s.n, s.m, tol, code, iterations, node, status);
    const auto t1 = std::chrono::steady_clock::now();
    peak = peakResidentMegabytes();
    Timed t{std::chrono::duration<double>(t1 - t0).count(), 0.0, iterations, 0.0};
    // The system back from its arrays, the start heads as before.
    s.d.resize(n);
    s.rs.resize(n);
    s.ad.resize(m);
    s.ind.resize(2 * m);
    s.x.assign(n, 95.0);
    std::vector<double> heads(n);
    MEMRDD(MEMNR(ARR::sold), s.d, status);
    MEMRDD(MEMNR(ARR::solrs), s.rs, status);
    MEMRDD(MEMNR(ARR::solad), s.ad, status);
    MEMRDI(MEMNR(ARR::solind), s.ind, status);
    MEMRDD(MEMNR(ARR::solx), heads, status);
    t.residual = code == 0 ? relativeResidual(s, heads) : NAN;
    MEMCLS(status);
    AREAREL(status);
    return t;
}
