#include "engine/solver/solamgcl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "engine/solver/amgcl.h"
#include "tests/support/flow_system_fixture.h"
#include "tests/support/one_cpu.h"

namespace {

class Solamgcl : public FlowSystemFixture {
  protected:
    // The heads of the conjugate-gradient driver, for comparison.
    std::vector<double> cgHeads(const FlowSystem& s) {
        store(s);
        const DriverResult r = runCg(s.n(), s.m(), 1e-10f);
        EXPECT_EQ(r.code, kSolverConverged);
        return r.x;
    }
    void openProtocol() {
        std::ofstream(tempDir() / "filname") << "catpro    run.mes\n";
        CATINI("veldra", true);
    }
    std::string protocol() { return fileContent(tempDir() / "run.mes"); }
};

// Connection k joins its first volume to another neighbour of it (one
// that a second connection joins it to already) instead of its second.
void moveToNeighbour(FlowSystem& t, size_t k) {
    for (size_t other = 0; other < t.ad.size(); ++other) {
        if (other == k || t.ind[2 * other] != t.ind[2 * k] || t.ind[2 * other + 1] == t.ind[2 * k + 1]) continue;
        t.ind[2 * k + 1] = t.ind[2 * other + 1];
        return;
    }
    ADD_FAILURE() << "connection " << k << " has no second neighbour";
}

double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

}  // namespace

// Every combination of the -amgcl settings solves the same system to the
// same heads: relaxation, coarsening and solver each unset or any accepted
// value, the aggregation threshold and the coarse size each unset or given.
TEST_F(Solamgcl, EverySettingCombinationGivesTheSameHeads) {
    const FlowSystem s = gridSystem(10, 8, 3);
    const std::vector<double> reference = cgHeads(s);
    const char* relaxations[] = {"", "gauss_seidel", "ilu0", "damped_jacobi", "spai0", "chebyshev"};
    const char* coarsenings[] = {"", "ruge_stuben", "aggregation", "smoothed_aggregation"};
    const char* solvers[] = {"", "cg", "bicgstab", "bicgstabl"};
    int32_t combinations = 0;
    for (const char* relax : relaxations)
        for (const char* coarse : coarsenings)
            for (const char* solver : solvers)
                for (const bool eps : {false, true})
                    for (const bool coarseEnough : {false, true}) {
                        const std::string where = std::string(relax) + "/" + coarse + "/" + solver +
                                                  (eps ? "/eps" : "") + (coarseEnough ? "/coarse_enough" : "");
                        AMGCLSOLV::reset();
                        AMGCLSOLV::SET_AMGCL_OPTIONS(relax, coarse, solver, coarseEnough, "60", eps, "0.02",
                                                     false);
                        store(s);
                        const DriverResult r = runAmg(s.n(), s.m(), 5e-10f);
                        ++combinations;
                        EXPECT_EQ(r.status, 0) << where;
                        EXPECT_EQ(r.code, kSolverConverged) << where << "\n" << output();
                        // 1e-10 of the start's imbalance, or 1e-11 of |b|
                        // where that is more.
                        EXPECT_LE(r.tol, 1e-9f) << where;
                        EXPECT_LT(largestDifference(storedHeads(s.n()), reference), 1e-6) << where;
                        clearOutput();
                    }
    EXPECT_EQ(combinations, 6 * 4 * 4 * 2 * 2);
}

// The library's tolerance is 0.2 tol, at most 1e-4; a converged solve
// returns the library's residual in tol.
TEST_F(Solamgcl, LibraryToleranceFromTheHeadTolerance) {
    const FlowSystem s = gridSystem(10, 8, 3);
    struct Case {
        float tol, libraryTolerance;
    };
    int32_t previous = 0;
    for (const Case c : {Case{0.01f, 1e-4f}, Case{0.0005f, 1e-4f}, Case{0.0001f, 2e-5f}}) {
        store(s);
        const DriverResult r = runAmg(s.n(), s.m(), c.tol);
        EXPECT_EQ(r.code, kSolverConverged) << c.tol;
        EXPECT_LE(r.tol, c.libraryTolerance) << c.tol;
        EXPECT_GT(r.tol, 0.0f) << c.tol;
        EXPECT_GE(r.iterations, previous) << c.tol;
        previous = r.iterations;
    }
}

// A system without a solution (a closed block with a net inflow) runs to
// the iteration limit: code 20, the largest change capped, "solx" kept.
TEST_F(Solamgcl, NoSolutionGivesCode20) {
    FlowSystem s = gridSystem(4, 3, 1);
    const int32_t a = s.node(0.0, 1e3, 0.0), b = s.node(0.0, 0.0, 0.0);
    s.connect(a, b, 1e-6);
    store(s);
    const DriverResult r = runAmg(s.n(), s.m(), 0.0005f);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.code, kSolverNotConverged);
    EXPECT_EQ(r.tol, 9999.9f);
    EXPECT_TRUE(r.node == a || r.node == b) << r.node;
    EXPECT_EQ(storedHeads(s.n()), s.x);
}

// A node without any term: the count goes to the console and the protocol,
// nobody is asked to press Enter in a run without a person at the console,
// and the system is not solved.
TEST_F(Solamgcl, ZeroDiagonalIsReportedNotSolved) {
    openProtocol();
    FlowSystem s = gridSystem(4, 3, 1);
    s.node(0.0, 0.0, 5.0);
    s.node(0.0, 0.0, 6.0);
    store(s);
    console_.feed("\n");
    const DriverResult r = runAmg(s.n(), s.m(), 0.0005f);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.code, kSolverNotConverged);
    EXPECT_EQ(r.node, 13);
    EXPECT_EQ(r.tol, 0.0f);
    EXPECT_EQ(storedHeads(s.n()), s.x);
    EXPECT_NE(output().find(" l: 2\n"), std::string::npos) << output();
    EXPECT_EQ(output().find("Enter"), std::string::npos) << output();
    ERRORLOGMOD::CATCLS();
    EXPECT_NE(protocol().find("l: 2\n"), std::string::npos) << protocol();
}

// With the report setting: the library's report and the iteration line.
TEST_F(Solamgcl, Report) {
    const FlowSystem s = gridSystem(10, 8, 3);
    AMGCLSOLV::SET_AMGCL_OPTIONS("", "", "", true, "60", false, "", true);
    store(s);
    const DriverResult r = runAmg(s.n(), s.m(), 0.0005f);
    ASSERT_EQ(r.code, kSolverConverged);
    const std::string out = output();
    EXPECT_NE(out.find("Number of levels:"), std::string::npos) << out;
    const std::string line = " Iterationen AMGCL: " + std::to_string(r.iterations) +
                             "   Residuum: " + exponentText(static_cast<double>(r.tol), 13, 6);
    const size_t at = out.find(" Iterationen AMGCL: ");
    ASSERT_NE(at, std::string::npos) << out;
    // The residual is printed from the double the library returned.
    EXPECT_EQ(out.substr(at, line.size() - 7), line.substr(0, line.size() - 7)) << out;
}

TEST_F(Solamgcl, MissingArrayEndsWithTheTraceback) {
    const FlowSystem s = gridSystem(3, 3, 1);
    store(s);
    int32_t status = 0;
    MEMDEL(MEMNR("solind"), status);
    const DriverResult r = runAmg(s.n(), s.m(), 0.0005f);
    EXPECT_GT(r.status, 0);
    EXPECT_EQ(traceback().back(), "solamgcl");
    EXPECT_EQ(r.code, -1);
}

// |b - Ax| / |b - A x0| over the free rows of a system (those with a
// connection other than 0), x0 its start heads, computed here.
double freeResidual(const FlowSystem& s, const std::vector<double>& x) {
    const auto imbalance = [&](const std::vector<double>& heads, std::vector<char>& free) {
        std::vector<double> r(s.rs);
        for (size_t i = 0; i < s.d.size(); ++i) r[i] -= s.d[i] * heads[i];
        for (size_t k = 0; k < s.ad.size(); ++k) {
            const double c = std::max(s.ad[k], 0.0);
            const size_t i = static_cast<size_t>(s.ind[2 * k] - 1), j = static_cast<size_t>(s.ind[2 * k + 1] - 1);
            r[i] -= c * (heads[i] - heads[j]);
            r[j] -= c * (heads[j] - heads[i]);
            if (c != 0.0) free[i] = free[j] = 1;
        }
        return r;
    };
    std::vector<char> free(s.d.size(), 0);
    const std::vector<double> r = imbalance(x, free), r0 = imbalance(s.x, free);
    double r2 = 0.0, b2 = 0.0;
    for (size_t i = 0; i < r.size(); ++i) {
        if (free[i] == 0) continue;
        r2 += r[i] * r[i];
        b2 += r0[i] * r0[i];
    }
    return std::sqrt(r2 / b2);
}

// The system with its free heads started near the solution (as the heads
// of the iteration before are): off by up to 0.5 mm.
FlowSystem startedNear(FlowSystem s, const std::vector<double>& solution) {
    for (size_t i = 0; i < s.x.size(); ++i)
        if (s.x[i] == 95.0) s.x[i] = solution[i] + 0.0005 * std::sin(static_cast<double>(i));
    return s;
}

// The heads of a system with given heads as the given-head step leaves it
// (weakly coupled to them), started near the solution. The given heads'
// right-hand sides (metres) outweigh the free rows' flows: measured against
// |b| of every row, the start heads passed the stop test and the solve
// returned them after 0 iterations, as far off as they started. The
// residual is that of the free rows now, measured against their imbalance
// at the start heads; the solve iterates to the tolerance (5e-5 m, the
// default accuracy, makes 1e-5), and the given heads are their heads
// exactly.
TEST_F(Solamgcl, GivenHeadsNeitherCountInTheResidualNorInItsNorm) {
    const FlowSystem plain = givenHeadSystem(12, 9, 4, 0.01);
    const std::vector<double> reference = cgHeads(plain);
    const FlowSystem s = startedNear(plain, reference);
    store(s);
    const DriverResult r = runAmg(s.n(), s.m(), 5e-5f);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.code, kSolverConverged);
    EXPECT_GT(r.iterations, 0);
    EXPECT_GT(r.tol, 0.0f);
    EXPECT_LE(r.tol, 1e-5f);
    const std::vector<double> heads = storedHeads(s.n());
    EXPECT_LE(freeResidual(s, heads), 1e-5);
    EXPECT_NEAR(freeResidual(s, heads), r.tol, 1e-7);
    EXPECT_LT(largestDifference(heads, reference), 1e-4);
    for (int32_t i = 0; i < s.n(); ++i) {
        if (s.d[static_cast<size_t>(i)] == 1.0 && s.rs[static_cast<size_t>(i)] >= 90.0) {
            EXPECT_EQ(heads[static_cast<size_t>(i)], s.rs[static_cast<size_t>(i)]) << i + 1;
        }
    }
}

// A step with storage: the right-hand side holds the storage of the heads
// of the step before, which outweighs the flows and grows with the height
// of the heads above their datum. The stop test measures the imbalance of
// the start heads, not |b|: from a start 5 mm off the solve iterates to the
// tolerance, and the same system a thousand metres higher (given heads, old
// and start heads) takes the same iterations to the same heads a thousand
// metres higher.
TEST_F(Solamgcl, TheStopTestDoesNotRestOnTheHeightOfTheHeads) {
    const auto system = [](double datum) {
        FlowSystem t = givenHeadSystem(12, 9, 4, 0.01);
        for (size_t i = 0; i < t.d.size(); ++i) {
            if (t.d[i] == 1.0 && t.rs[i] >= 90.0) {
                t.rs[i] += datum;
                t.x[i] += datum;
                continue;
            }
            // Storage over the time step, and the rise of the given heads
            // on the right-hand sides of their neighbours.
            t.rs[i] += t.d[i] * datum + 0.05 * (95.0 + datum);
            t.d[i] += 0.05;
        }
        return t;
    };
    FlowSystem low = system(0.0), high = system(1000.0);
    const std::vector<double> reference = cgHeads(low);
    for (size_t i = 0; i < low.x.size(); ++i) {
        if (low.d[i] == 1.0 && low.rs[i] >= 90.0) continue;
        low.x[i] = reference[i] + 0.005 * std::sin(static_cast<double>(i));
        high.x[i] = low.x[i] + 1000.0;
    }
    store(low);
    const DriverResult a = runAmg(low.n(), low.m(), 5e-5f);
    ASSERT_EQ(a.code, kSolverConverged);
    EXPECT_GT(a.iterations, 0);
    const std::vector<double> lowHeads = storedHeads(low.n());
    EXPECT_LT(largestDifference(lowHeads, reference), 1e-4);
    store(high);
    const DriverResult b = runAmg(high.n(), high.m(), 5e-5f);
    ASSERT_EQ(b.code, kSolverConverged);
    EXPECT_EQ(b.iterations, a.iterations);
    const std::vector<double> highHeads = storedHeads(high.n());
    for (size_t i = 0; i < highHeads.size(); ++i) ASSERT_NEAR(highHeads[i] - 1000.0, lowHeads[i], 1e-6) << i;
}

// Node v (1-based) of the same connections given its head, as the
// given-head step leaves it: every connection of it holds 0 and its
// conductance went to the neighbour's own term and right-hand side.
std::function<void(FlowSystem&)> givenHead(int32_t v, double head) {
    return [v, head](FlowSystem& t) {
        for (size_t k = 0; k < t.ad.size(); ++k) {
            const int32_t a = t.ind[2 * k], b = t.ind[2 * k + 1];
            if ((a != v && b != v) || t.ad[k] <= 0.0) continue;
            const size_t other = static_cast<size_t>((a == v ? b : a) - 1);
            t.d[other] += t.ad[k];
            t.rs[other] += t.ad[k] * head;
            t.ad[k] = 0.0;
        }
        t.d[static_cast<size_t>(v - 1)] = 1.0;
        t.rs[static_cast<size_t>(v - 1)] = head;
        t.x[static_cast<size_t>(v - 1)] = head;
    };
}

// The hierarchy is kept for the next system: a second solve of the same
// matrix sets nothing up, and neither does one of values within a factor of
// 100 of the first; another pattern, a value beyond, other settings and the
// rebuild setting "always" each build a new one. Every solve iterates to
// its tolerance.
TEST_F(Solamgcl, TheHierarchyIsKeptWhileItServes) {
    const FlowSystem s = givenHeadSystem(12, 9, 4);
    struct Case {
        const char* name;
        std::function<void(FlowSystem&)> change;
        std::function<void()> settings;
        int64_t newHierarchies;
    };
    const auto scale = [](double factor) {
        return [factor](FlowSystem& t) {
            for (double& a : t.ad)
                if (a > 0.0) a *= factor;
        };
    };
    const Case cases[] = {
        {"same matrix", [](FlowSystem&) {}, [] {}, 0},
        {"values within a factor of 100", scale(30.0), [] {}, 0},
        {"a value 200 times", [](FlowSystem& t) { t.ad[40] = 200.0 * std::max(t.ad[40], 1e-3); }, [] {}, 1},
        {"another pattern", [](FlowSystem& t) { t.connect(20, 90, 0.5); }, [] {}, 1},
        // As many connections as before: one of them now joins its first
        // volume to another of that volume's neighbours, or two of them
        // change places in the list.
        {"a connection moved to a neighbour", [](FlowSystem& t) { moveToNeighbour(t, 40); }, [] {}, 1},
        {"two connections swapped",
         [](FlowSystem& t) {
             std::swap(t.ind[80], t.ind[90]);
             std::swap(t.ind[81], t.ind[91]);
             std::swap(t.ad[40], t.ad[45]);
         },
         [] {}, 1},
        {"a volume given its head", givenHead(50, 97.0), [] {}, 1},
        {"other settings", [](FlowSystem&) {},
         [] { AMGCLSOLV::SET_AMGCL_OPTIONS("ilu0", "", "", false, "", false, "", false); }, 1},
        {"rebuild always", [](FlowSystem&) {}, [] { AMGCLSOLV::SET_REBUILD("always"); }, 1},
    };
    for (const Case& c : cases) {
        AMGCLSOLV::reset();
        store(s);
        ASSERT_EQ(runAmg(s.n(), s.m(), 5e-5f).code, kSolverConverged) << c.name;
        const int64_t built = AMGCL::hierarchiesBuilt();
        FlowSystem next = s;
        c.change(next);
        c.settings();
        const std::vector<double> reference = cgHeads(next);
        store(next);
        const DriverResult r = runAmg(next.n(), next.m(), 5e-5f);
        EXPECT_EQ(r.code, kSolverConverged) << c.name;
        EXPECT_GT(r.iterations, 0) << c.name;
        EXPECT_EQ(AMGCL::hierarchiesBuilt() - built, c.newHierarchies) << c.name;
        const std::vector<double> heads = storedHeads(next.n());
        EXPECT_LE(freeResidual(next, heads), 1e-5) << c.name;
        EXPECT_LT(largestDifference(heads, reference), 2e-3) << c.name;
    }
}

// A connection named twice (its conductance split over the two) is the
// same system: the solve gives the heads of the conjugate gradients, on the
// first system and on a later one of the same pattern, which keeps the
// hierarchy and adds the two terms up again.
TEST_F(Solamgcl, AConnectionNamedTwiceAddsUp) {
    FlowSystem s = givenHeadSystem(12, 9, 4);
    for (size_t k = 0; k < s.ad.size(); k += 7) {
        if (s.ad[k] <= 0.0) continue;
        s.connect(s.ind[2 * k + 1], s.ind[2 * k], 0.7 * s.ad[k]);
        s.ad[k] *= 0.3;
    }
    FlowSystem later = s;
    for (double& a : later.ad)
        if (a > 0.0) a *= 1.5;
    int64_t built = 0;
    for (const FlowSystem* t : {&s, &later}) {
        const std::vector<double> reference = cgHeads(*t);
        store(*t);
        const DriverResult r = runAmg(t->n(), t->m(), 5e-6f);
        ASSERT_EQ(r.code, kSolverConverged);
        const std::vector<double> heads = storedHeads(t->n());
        EXPECT_LE(freeResidual(*t, heads), 1e-6);
        EXPECT_LT(largestDifference(heads, reference), 1e-4);
        if (t == &s) built = AMGCL::hierarchiesBuilt();
    }
    EXPECT_EQ(AMGCL::hierarchiesBuilt(), built);
}

// A node joined to many others (a lake over 40 volumes, one of its
// connections named twice) has a long row. Each volume i has its own term g
// towards a head H(i) and the conductance c to the lake, which has none of
// its own: the lake's balance gives it the mean of the H(i), and each volume
// (g H(i) + c h) / (g + c).
TEST_F(Solamgcl, ALongRowGivesTheHeadsOfItsBalance) {
    constexpr int32_t kVolumes = 40;
    constexpr double g = 2.0, c = 3.0;
    FlowSystem s;
    double mean = 0.0;
    std::vector<double> given;
    for (int32_t i = 0; i < kVolumes; ++i) {
        given.push_back(40.0 + 0.5 * ((i * 7) % kVolumes));
        mean += given.back() / kVolumes;
        s.node(g, g * given.back(), 50.0);
    }
    // The lake is numbered last, its volumes joined from the last to the
    // first; the first volume's conductance is named twice, split 1 : 2.
    const int32_t lake = s.node(0.0, 0.0, 50.0);
    s.connect(1, lake, c / 3.0);
    for (int32_t v = kVolumes; v >= 2; --v) s.connect(v % 2 == 0 ? lake : v, v % 2 == 0 ? v : lake, c);
    s.connect(lake, 1, 2.0 * c / 3.0);
    store(s);
    const DriverResult r = runAmg(s.n(), s.m(), 5e-8f);
    ASSERT_EQ(r.code, kSolverConverged);
    const std::vector<double> heads = storedHeads(s.n());
    EXPECT_NEAR(heads[static_cast<size_t>(lake) - 1], mean, 1e-6);
    for (int32_t i = 0; i < kVolumes; ++i)
        EXPECT_NEAR(heads[static_cast<size_t>(i)], (g * given[static_cast<size_t>(i)] + c * mean) / (g + c), 1e-6)
            << i;
}

// A system large enough for its rows to be built on several cores: a block
// of 64 x 60 x 55 volumes of equal conductances c between neighbours, its
// connections in a shuffled order and every fifth named twice (split
// 1 : 3), with the heads H0 and H1 given through half a volume (2c) on the
// first and last column. The heads fall linearly along the rows of the
// block: volume i of a row has H0 + (H1 - H0) (i + 1/2) / 64.
TEST_F(Solamgcl, ALargeShuffledSystemGivesTheLinearHeads) {
    constexpr int32_t nx = 64, ny = 60, nz = 55;
    constexpr double c = 4.0, h0 = 30.0, h1 = 20.0;
    FlowSystem s;
    for (int32_t l = 0; l < nz; ++l)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i) {
                const double own = (i == 0 || i == nx - 1) ? 2.0 * c : 0.0;
                const double head = i == 0 ? h0 : h1;
                s.node(own, own * head, 25.0);
            }
    std::vector<std::pair<int32_t, int32_t>> pairs;
    const auto id = [](int32_t i, int32_t j, int32_t l) { return 1 + i + nx * (j + ny * l); };
    for (int32_t l = 0; l < nz; ++l)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i) {
                if (i + 1 < nx) pairs.emplace_back(id(i, j, l), id(i + 1, j, l));
                if (j + 1 < ny) pairs.emplace_back(id(i, j, l), id(i, j + 1, l));
                if (l + 1 < nz) pairs.emplace_back(id(i, j, l), id(i, j, l + 1));
            }
    // A fixed permutation: a stride prime to the count.
    const size_t count = pairs.size();
    size_t stride = 7919;
    while (std::gcd(stride, count) != 1) stride += 2;
    for (size_t k = 0; k < count; ++k) {
        const auto [a, b] = pairs[(k * stride) % count];
        if (k % 5 == 0) {
            s.connect(a, b, 0.25 * c);
            s.connect(b, a, 0.75 * c);
        } else {
            s.connect(b, a, c);
        }
    }
    ASSERT_GE(s.m(), 600000);
    store(s);
    const DriverResult r = runAmg(s.n(), s.m(), 5e-8f);
    ASSERT_EQ(r.code, kSolverConverged);
    const std::vector<double> heads = storedHeads(s.n());
    double largest = 0.0;
    for (int32_t v = 0; v < s.n(); ++v) {
        const double expected = h0 + (h1 - h0) * ((v % nx) + 0.5) / nx;
        largest = std::max(largest, std::fabs(heads[static_cast<size_t>(v)] - expected));
    }
    EXPECT_LT(largest, 1e-5);
}

// Volumes without couplings among those of the block, each after 37 of
// the block's: an own term and right-hand side that give it its head alone,
// joined to the block volume before it by a connection of conductance 0.
// The free rows are numbered in parts of the volumes side by side on the
// cores: on one CPU and on eight, every block volume has the linear head of
// its row and every lone volume its own, and the heads of both runs are the
// same to the last bit.
TEST_F(Solamgcl, LoneVolumesAmongTheBlockKeepTheirHeadsOnOneCpuAndOnEight) {
    constexpr int32_t nx = 64, ny = 60, nz = 55, every = 37;
    constexpr double c = 4.0, h0 = 30.0, h1 = 20.0;
    FlowSystem s;
    std::vector<int32_t> volume;  // block volume -> node (1-based)
    std::vector<std::pair<int32_t, double>> lone;  // node, head
    for (int32_t b = 0; b < nx * ny * nz; ++b) {
        const int32_t i = b % nx;
        const double own = (i == 0 || i == nx - 1) ? 2.0 * c : 0.0;
        volume.push_back(s.node(own, own * (i == 0 ? h0 : h1), 25.0));
        if (b % every == every - 1) {
            const double head = 40.0 + static_cast<double>(b % 11);
            lone.emplace_back(s.node(3.0, 3.0 * head, 25.0), head);
            s.connect(volume.back(), lone.back().first, 0.0);
        }
    }
    const auto id = [&](int32_t i, int32_t j, int32_t l) {
        return volume[static_cast<size_t>(i + nx * (j + ny * l))];
    };
    for (int32_t l = 0; l < nz; ++l)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i) {
                if (i + 1 < nx) s.connect(id(i + 1, j, l), id(i, j, l), c);
                if (j + 1 < ny) s.connect(id(i, j, l), id(i, j + 1, l), c);
                if (l + 1 < nz) s.connect(id(i, j, l), id(i, j, l + 1), c);
            }
    std::vector<std::vector<double>> heads;
    for (const int cpus : {1, 8}) {
        SCOPED_TRACE(std::to_string(cpus) + " CPUs");
        SOLAMGCL_RELEASE();
        store(s);
        DriverResult r;
        ASSERT_TRUE(ONECPU::onCpus(cpus, [&] { r = runAmg(s.n(), s.m(), 5e-8f); }));
        ASSERT_EQ(r.code, kSolverConverged);
        heads.push_back(storedHeads(s.n()));
        double largest = 0.0;
        for (int32_t b = 0; b < nx * ny * nz; ++b) {
            const double expected = h0 + (h1 - h0) * ((b % nx) + 0.5) / nx;
            const double head = heads.back()[static_cast<size_t>(volume[static_cast<size_t>(b)] - 1)];
            largest = std::max(largest, std::fabs(head - expected));
        }
        EXPECT_LT(largest, 1e-5);
        for (const auto& [node, head] : lone) ASSERT_EQ(heads.back()[static_cast<size_t>(node - 1)], head) << node;
    }
    EXPECT_EQ(heads[0], heads[1]);
}

// A solve on a kept hierarchy that takes many more iterations than the
// first one on it (here: a much finer tolerance) has the next system set up
// anew; with a large share it keeps the hierarchy.
TEST_F(Solamgcl, IterationGrowthRebuildsForTheNextSystem) {
    const FlowSystem s = givenHeadSystem(12, 9, 4);
    for (const char* share : {"0.5", "100"}) {
        AMGCLSOLV::reset();
        AMGCLSOLV::SET_REBUILD(share);
        store(s);
        const DriverResult coarse = runAmg(s.n(), s.m(), 0.01f);
        ASSERT_EQ(coarse.code, kSolverConverged);
        const int64_t built = AMGCL::hierarchiesBuilt();
        store(s);
        const DriverResult fine = runAmg(s.n(), s.m(), 1e-9f);
        ASSERT_EQ(fine.code, kSolverConverged);
        EXPECT_GT(fine.iterations, 1.5 * coarse.iterations + 2) << share;
        EXPECT_EQ(AMGCL::hierarchiesBuilt(), built) << share;
        store(s);
        ASSERT_EQ(runAmg(s.n(), s.m(), 0.01f).code, kSolverConverged);
        EXPECT_EQ(AMGCL::hierarchiesBuilt() - built, std::string(share) == "0.5" ? 1 : 0) << share;
    }
}

// A solve on a kept hierarchy that does not converge is repeated from the
// same start on a new one: here the second system has lost its weak given
// heads (the same pattern, every diagonal within a tenth of its value) and
// has no solution, so neither attempt converges.
TEST_F(Solamgcl, ASolveThatFailsOnAKeptHierarchyIsRepeatedOnANewOne) {
    const FlowSystem s = givenHeadSystem(12, 9, 4, 0.01);
    store(s);
    ASSERT_EQ(runAmg(s.n(), s.m(), 5e-5f).code, kSolverConverged);
    const int64_t built = AMGCL::hierarchiesBuilt();
    FlowSystem closed = s;
    for (size_t k = 0; k < closed.ad.size(); ++k) {
        if (closed.ad[k] >= 0.0) continue;
        const double c = -1e20 * closed.ad[k];
        for (const int32_t end : {closed.ind[2 * k], closed.ind[2 * k + 1]}) {
            const size_t i = static_cast<size_t>(end - 1);
            if (closed.d[i] == 1.0) continue;
            closed.d[i] -= c;
            closed.rs[i] = 1e-3;
        }
    }
    // Every full diagonal stays within a tenth: the kept hierarchy takes the
    // new values, and the one new hierarchy is that of the repeated solve.
    for (size_t i = 0; i < s.d.size(); ++i) {
        double before = s.d[i], after = closed.d[i];
        for (size_t k = 0; k < s.ad.size(); ++k) {
            if (s.ind[2 * k] != static_cast<int32_t>(i + 1) && s.ind[2 * k + 1] != static_cast<int32_t>(i + 1)) continue;
            before += std::max(s.ad[k], 0.0);
            after += std::max(closed.ad[k], 0.0);
        }
        ASSERT_LE(std::fabs(after - before), 0.1 * before) << i + 1;
    }
    store(closed);
    const DriverResult r = runAmg(closed.n(), closed.m(), 5e-5f);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.code, kSolverNotConverged);
    EXPECT_EQ(AMGCL::hierarchiesBuilt() - built, 1);
    EXPECT_GT(r.iterations, 0);
    EXPECT_EQ(storedHeads(closed.n()), closed.x);
}

// The hierarchy and rows of a pattern are given up before those of a new
// pattern are built, and when the run needs them no more
// (SOLAMGCL_RELEASE): the solves that follow, on a hierarchy kept for them
// or built anew, give the heads and iterations of the same solves in a
// run that never saw the systems before, to the last bit.
TEST_F(Solamgcl, SolvesAfterAPatternOrTheSolverIsGivenUpAreThoseOfAFreshRun) {
    const FlowSystem before = givenHeadSystem(12, 9, 4);
    FlowSystem next = before;
    next.connect(20, 90, 0.5);
    FlowSystem close = next;
    for (double& a : close.ad)
        if (a > 0.0) a *= 1.5;
    FlowSystem far = next;
    far.ad[40] = 200.0 * std::max(far.ad[40], 1e-3);
    struct Case {
        const char* name;
        // What the run solves before the two systems compared.
        std::function<void()> lead;
        const FlowSystem* second;
        int64_t secondHierarchies;
    };
    const auto solveBefore = [&] {
        store(before);
        ASSERT_EQ(runAmg(before.n(), before.m(), 5e-5f).code, kSolverConverged);
    };
    const auto released = [&] {
        solveBefore();
        SOLAMGCL_RELEASE();
    };
    const Case cases[] = {
        {"another pattern, then values kept", solveBefore, &close, 0},
        {"another pattern, then a value beyond", solveBefore, &far, 1},
        {"the solver given up, then values kept", released, &close, 0},
    };
    const auto pair = [&](const FlowSystem& second) {
        std::vector<DriverResult> results;
        for (const FlowSystem* s : std::initializer_list<const FlowSystem*>{&next, &second}) {
            store(*s);
            results.push_back(runAmg(s->n(), s->m(), 5e-5f));
            results.back().x = storedHeads(s->n());
        }
        return results;
    };
    for (const Case& c : cases) {
        AMGCLSOLV::reset();
        const std::vector<DriverResult> fresh = pair(*c.second);
        AMGCLSOLV::reset();
        c.lead();
        const int64_t built = AMGCL::hierarchiesBuilt();
        const std::vector<DriverResult> seen = pair(*c.second);
        EXPECT_EQ(AMGCL::hierarchiesBuilt() - built, 1 + c.secondHierarchies) << c.name;
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(seen[k].code, kSolverConverged) << c.name << " solve " << k;
            EXPECT_EQ(seen[k].code, fresh[k].code) << c.name << " solve " << k;
            EXPECT_EQ(seen[k].iterations, fresh[k].iterations) << c.name << " solve " << k;
            EXPECT_EQ(seen[k].tol, fresh[k].tol) << c.name << " solve " << k;
            EXPECT_EQ(seen[k].x, fresh[k].x) << c.name << " solve " << k;
        }
    }
}
