#include "solamgcl.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "amgcl.h"
#include "amgclsolv.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/numerics/linucgd.h"
#include "foundation/store/memory.h"
#include "foundation/base/parallel.h"
#include "foundation/base/runsettings.h"
#include "solucg.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace {

constexpr int32_t kIterationLimit = 1000;

// A kept hierarchy serves a further system while every matrix value stays
// within this factor of its value at the set-up (the storage terms of the
// diagonal follow the time step, conductances the saturated thickness); how
// well it serves is watched through the iterations.
constexpr double kValueRatio = 100.0;

// The smallest residual asked for, relative to the right-hand side of the
// free rows, well above the rounding of the terms of an equation: a
// floating block of volumes (no storage, no boundary), whose heads are
// determined up to a common value, gets no closer.
constexpr double kRounding = 1e-11;

// Stops a named timer when it goes out of scope.
class Timer {
  public:
    explicit Timer(const char* name) : name_(name) { GEOTIME(1, name_); }
    ~Timer() { stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    void stop() {
        if (running_) GEOTIME(2, name_);
        running_ = false;
    }

  private:
    const char* name_;
    bool running_ = true;
};

// The parameter set, released on every way out.
struct ParameterSet {
    AMGCL::Params* params = AMGCL::AMGCL_PARAMS_CREATE();
    ~ParameterSet() { AMGCL::AMGCL_PARAMS_DESTROY(params); }
    ParameterSet() = default;
    ParameterSet(const ParameterSet&) = delete;
    ParameterSet& operator=(const ParameterSet&) = delete;
};

template <typename V>
void release(V& v) {
    V().swap(v);
}

// The solver of the last system with its hierarchy, kept for the next
// system of the same pattern.
struct KeptSolver {
    AMGCL::Solver* solver = nullptr;
    // The parameters it was made with, the tolerance left out.
    std::vector<std::pair<std::string, std::string>> parameters;
    // Iterations of the first solve on the hierarchy.
    int32_t firstIterations = 0;
    // A later solve took too many more: the next system sets up anew.
    bool rebuild = false;
    // The number of the free system's pattern it was built on.
    uint64_t pattern = 0;
};
KeptSolver g_kept;

void releaseKept() {
    AMGCL::AMGCL_SOLVER_DESTROY(g_kept.solver);
    g_kept = KeptSolver{};
}

std::vector<std::pair<std::string, std::string>> withoutTolerance(const AMGCL::Params& params) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& entry : params.entries)
        if (entry.first != "solver.tol") entries.push_back(entry);
    return entries;
}

// The system of the free rows: the nodes coupled to another node by a
// conductance other than 0, numbered in their order. A node whose every
// connection is 0 (a given head, whose couplings went to the right-hand
// sides of its neighbours) is an equation of its own: its head is rs / d,
// and it takes no part in the iteration, in its residual or in the norm the
// residual is measured against.
//
// The free system is kept from one solve to the next together with the
// place of every term in its compressed rows (0-based, sorted by column,
// entries at the same place added up: the order in which the solver holds
// them). A later system of the same connections and the same free rows, as
// every step of a model brings until a volume falls dry or wet, is gathered
// straight into those places, with neither conversion nor sort nor fresh
// memory.
struct FreeSystem {
    // Node -> free row (1-based), 0 for a node that is not free, for every
    // node of the whole system; free row (0-based) -> node (0-based).
    PARALLEL::Buffer<int32_t> row, node;
    // The compressed rows of the free system with the values of the
    // present system, shared with the solver that works on them: a later
    // system of the same pattern puts its values in place.
    std::shared_ptr<AMGCL::SortedRows> matrix;
    // The place of each free row's diagonal, and of the two terms of each
    // connection of the whole system (-1 when an end of it is not free).
    PARALLEL::Buffer<int32_t> diagonal, forward, backward;
    // Terms that share a place (a connection named twice) add up there.
    bool merged = false;
    // Numbers the patterns (0 while none is complete): a kept solver carries
    // the number of its own.
    uint64_t id = 0;
    // The right-hand side and heads of the free rows of the present system
    // (their start heads stay in the driver's buffer until the end).
    PARALLEL::Buffer<double> rs, x;
    // Node flags of the test whether the pattern is still the same.
    std::vector<char> coupled;
    int32_t rows() const { return static_cast<int32_t>(node.size()); }
};
FreeSystem g_free;

void releaseFree() {
    g_free = FreeSystem{};
}

// Nodes (0-based) per thread below which the gathers are not shared.
constexpr size_t kGrain = 100000;

// Marks the nodes coupled to another by a conductance other than 0. The
// connections are shared out among the cores; a node marked from two of
// them only ever receives the same mark.
void markCoupled(std::span<const double> ad, std::span<const int32_t> ind, int32_t n, int32_t m,
                 std::vector<char>& coupled) {
    coupled.assign(static_cast<size_t>(n), 0);
    const auto mark = [&](int32_t node) {
        std::atomic_ref<char>(coupled[static_cast<size_t>(node - 1)]).store(1, std::memory_order_relaxed);
    };
    PARALLEL::forRanges(static_cast<size_t>(m), kGrain, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            if (ad[k] == 0.0) continue;
            mark(ind[2 * k]);
            mark(ind[2 * k + 1]);
        }
    });
}

// Whether the kept free system serves the system of these connections and
// coupled nodes: the same free rows, and each connection between two of
// them finds its own row and column at the places of its two terms (every
// other connection has none), so that the free connections are those the
// places were found for.
bool samePattern(std::span<const int32_t> ind, int32_t n, int32_t m) {
    const FreeSystem& f = g_free;
    if (f.id == 0 || static_cast<size_t>(n) != f.row.size() || static_cast<size_t>(m) != f.forward.size())
        return false;
    if (!PARALLEL::allOf(static_cast<size_t>(n), kGrain, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                if ((f.coupled[i] != 0) != (f.row[i] != 0)) return false;
            return true;
        }))
        return false;
    const AMGCL::SortedRows& rows = *f.matrix;
    const auto holds = [&](int32_t r, int32_t column, int32_t place) {
        return place >= rows.starts[static_cast<size_t>(r)] && place < rows.starts[static_cast<size_t>(r) + 1] &&
               rows.columns[static_cast<size_t>(place)] == column;
    };
    return PARALLEL::allOf(static_cast<size_t>(m), kGrain, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const int32_t a = f.row[static_cast<size_t>(ind[2 * k] - 1)],
                          b = f.row[static_cast<size_t>(ind[2 * k + 1] - 1)];
            if (a == 0 || b == 0) {
                if (f.forward[k] >= 0) return false;
            } else if (!holds(a - 1, b - 1, f.forward[k]) || !holds(b - 1, a - 1, f.backward[k])) {
                return false;
            }
        }
        return true;
    });
}

// Numbers the free rows of the coupled nodes and finds the place of every
// term in the compressed rows of the free system. Each row takes its
// diagonal and its neighbours' columns, is sorted and loses its repeats in
// place; the place of a term is then found in its row by its column.
void buildPattern(std::span<const int32_t> ind, int32_t n, int32_t m) {
    FreeSystem& f = g_free;
    // A pattern gets its number once it is complete: one left half built
    // (the memory ran out) serves no later system.
    static uint64_t s_patterns = 0;
    f.id = 0;
    // A solver kept from the last pattern serves no system of this one: it
    // gives its hierarchy up, and the last rows go with it, before the new
    // rows are made.
    releaseKept();
    f.matrix.reset();
    // The free rows in the order of their nodes: each part of the nodes
    // counts its coupled ones, then numbers them from where the parts
    // before it end.
    const int32_t nodeParts = PARALLEL::partsFor(static_cast<size_t>(n), kGrain);
    std::vector<size_t> firstRow(static_cast<size_t>(nodeParts) + 1, 0);
    PARALLEL::forParts(static_cast<size_t>(n), nodeParts, [&](int32_t p, size_t begin, size_t end) {
        size_t count = 0;
        for (size_t i = begin; i < end; ++i) count += f.coupled[i] != 0 ? 1 : 0;
        firstRow[static_cast<size_t>(p) + 1] = count;
    });
    for (size_t p = 1; p < firstRow.size(); ++p) firstRow[p] += firstRow[p - 1];
    const size_t nf = firstRow.back();
    f.row.resize(static_cast<size_t>(n));
    f.node.resize(nf);
    PARALLEL::forParts(static_cast<size_t>(n), nodeParts, [&](int32_t p, size_t begin, size_t end) {
        size_t next = firstRow[static_cast<size_t>(p)];
        for (size_t i = begin; i < end; ++i) {
            if (f.coupled[i] == 0) {
                f.row[i] = 0;
                continue;
            }
            f.node[next] = static_cast<int32_t>(i);
            f.row[i] = static_cast<int32_t>(++next);
        }
    });
    auto rows = std::make_shared<AMGCL::SortedRows>();
    auto& starts = rows->starts;
    auto& columns = rows->columns;
    const auto freeEnds = [&](size_t k) {
        return std::pair<int32_t, int32_t>{f.row[static_cast<size_t>(ind[2 * k] - 1)],
                                           f.row[static_cast<size_t>(ind[2 * k + 1] - 1)]};
    };
    // Row r's terms before the repeats go: its diagonal and one for each
    // connection to another free row; fill is where its next term goes. The
    // connections are shared out among the cores, which count and place
    // the terms of a row one at a time; the order in which they land in a
    // row does not matter, as every row is sorted afterwards.
    PARALLEL::Buffer<int32_t> fill(nf);
    PARALLEL::forRanges(nf, kGrain, [&](size_t begin, size_t end) {
        std::fill(fill.begin() + begin, fill.begin() + end, 1);
    });
    const int32_t parts = PARALLEL::partsFor(static_cast<size_t>(m), kGrain);
    const auto next = [parts](int32_t& counter) {
        return parts > 1 ? std::atomic_ref<int32_t>(counter).fetch_add(1, std::memory_order_relaxed) : counter++;
    };
    PARALLEL::forParts(static_cast<size_t>(m), parts, [&](int32_t, size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const auto [a, b] = freeEnds(k);
            if (a == 0 || b == 0) continue;
            next(fill[static_cast<size_t>(a - 1)]);
            next(fill[static_cast<size_t>(b - 1)]);
        }
    });
    // The row starts: each part of the rows sums its terms, then places its
    // rows from where the parts before it end.
    starts.resize(nf + 1);
    const int32_t rowParts = PARALLEL::partsFor(nf, kGrain);
    std::vector<int64_t> firstTerm(static_cast<size_t>(rowParts) + 1, 0);
    PARALLEL::forParts(nf, rowParts, [&](int32_t p, size_t begin, size_t end) {
        int64_t terms = 0;
        for (size_t r = begin; r < end; ++r) terms += fill[r];
        firstTerm[static_cast<size_t>(p) + 1] = terms;
    });
    for (size_t p = 1; p < firstTerm.size(); ++p) firstTerm[p] += firstTerm[p - 1];
    const int64_t raw = firstTerm.back();
    // The compressed rows number their terms with 4 bytes.
    if (raw > std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
    PARALLEL::forParts(nf, rowParts, [&](int32_t p, size_t begin, size_t end) {
        int64_t at = firstTerm[static_cast<size_t>(p)];
        for (size_t r = begin; r < end; ++r) {
            starts[r] = static_cast<int32_t>(at);
            at += fill[r];
        }
    });
    starts[nf] = static_cast<int32_t>(raw);
    columns.resize(static_cast<size_t>(raw));
    PARALLEL::forRanges(nf, kGrain, [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            columns[static_cast<size_t>(starts[r])] = static_cast<int32_t>(r);
            fill[r] = starts[r] + 1;
        }
    });
    PARALLEL::forParts(static_cast<size_t>(m), parts, [&](int32_t, size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const auto [a, b] = freeEnds(k);
            if (a == 0 || b == 0) continue;
            columns[static_cast<size_t>(next(fill[static_cast<size_t>(a - 1)]))] = b - 1;
            columns[static_cast<size_t>(next(fill[static_cast<size_t>(b - 1)]))] = a - 1;
        }
    });
    // Each row sorted, its repeats (a connection named twice) removed; fill
    // becomes the end of the row's distinct columns.
    constexpr int32_t kShortRow = 32;
    std::atomic<bool> merged = false;
    PARALLEL::forRanges(nf, kGrain, [&](size_t begin, size_t end) {
        bool repeats = false;
        for (size_t r = begin; r < end; ++r) {
            int32_t* const first = columns.data() + starts[r];
            int32_t* const last = columns.data() + starts[r + 1];
            if (last - first <= kShortRow) {
                for (int32_t* e = first + 1; e < last; ++e) {
                    const int32_t column = *e;
                    int32_t* k = e;
                    for (; k > first && *(k - 1) > column; --k) *k = *(k - 1);
                    *k = column;
                }
            } else {
                std::sort(first, last);
            }
            int32_t* const distinct = std::unique(first, last);
            repeats = repeats || distinct != last;
            fill[r] = static_cast<int32_t>(distinct - columns.data());
        }
        if (repeats) merged.store(true, std::memory_order_relaxed);
    });
    f.merged = merged.load();
    if (f.merged) {
        int32_t out = 0;
        for (size_t r = 0; r < nf; ++r) {
            const int32_t begin = starts[r];
            starts[r] = out;
            for (int32_t e = begin; e < fill[r]; ++e)
                columns[static_cast<size_t>(out++)] = columns[static_cast<size_t>(e)];
        }
        starts[nf] = out;
        columns.resize(static_cast<size_t>(out));
        columns.shrink_to_fit();
    }
    release(fill);
    // The place of column c in row r.
    const auto place = [&](size_t r, int32_t c) {
        const int32_t* const first = columns.data() + starts[r];
        const int32_t* const last = columns.data() + starts[r + 1];
        return static_cast<int32_t>(std::lower_bound(first, last, c) - columns.data());
    };
    f.diagonal.resize(nf);
    PARALLEL::forRanges(nf, kGrain, [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) f.diagonal[r] = place(r, static_cast<int32_t>(r));
    });
    f.forward.resize(static_cast<size_t>(m));
    f.backward.resize(static_cast<size_t>(m));
    PARALLEL::forRanges(static_cast<size_t>(m), kGrain, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const auto [a, b] = freeEnds(k);
            if (a == 0 || b == 0) {
                f.forward[k] = f.backward[k] = -1;
                continue;
            }
            f.forward[k] = place(static_cast<size_t>(a - 1), b - 1);
            f.backward[k] = place(static_cast<size_t>(b - 1), a - 1);
        }
    });
    rows->values.resize(columns.size());
    f.matrix = std::move(rows);
    f.rs.resize(nf);
    f.x.resize(nf);
    f.id = ++s_patterns;
}

// Gathers the completed system (d the full diagonal, ad the negated
// conductances) into the free system and gives every node that is not free
// its own solution in x.
void gather(std::span<double> x, std::span<const double> ad, std::span<const double> d,
            std::span<const double> rs, int32_t n, int32_t m) {
    FreeSystem& f = g_free;
    const size_t nf = f.node.size();
    PARALLEL::Buffer<double>& values = f.matrix->values;
    PARALLEL::forRanges(static_cast<size_t>(n), kGrain, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            if (f.row[i] == 0) x[i] = rs[i] / d[i];
    });
    PARALLEL::forRanges(nf, kGrain, [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            const size_t i = static_cast<size_t>(f.node[r]);
            f.rs[r] = rs[i];
            f.x[r] = x[i];
        }
    });
    if (f.merged) {
        std::fill(values.begin(), values.end(), 0.0);
        for (size_t r = 0; r < nf; ++r)
            values[static_cast<size_t>(f.diagonal[r])] += d[static_cast<size_t>(f.node[r])];
        for (size_t k = 0; k < static_cast<size_t>(m); ++k) {
            if (f.forward[k] < 0) continue;
            values[static_cast<size_t>(f.forward[k])] += ad[k];
            values[static_cast<size_t>(f.backward[k])] += ad[k];
        }
        return;
    }
    // Every place holds one term: each is written once.
    PARALLEL::forRanges(nf, kGrain, [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r)
            values[static_cast<size_t>(f.diagonal[r])] = d[static_cast<size_t>(f.node[r])];
    });
    PARALLEL::forRanges(static_cast<size_t>(m), kGrain, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            if (f.forward[k] < 0) continue;
            values[static_cast<size_t>(f.forward[k])] = ad[k];
            values[static_cast<size_t>(f.backward[k])] = ad[k];
        }
    });
}

bool converged(const AMGCL::Convergence& result, float tolerance, std::span<const double> x) {
    return std::isfinite(result.residual) && static_cast<float>(result.residual) <= tolerance &&
           allFinite(x, static_cast<int32_t>(x.size()));
}

// The norms of the imbalance rs - A x of the free rows at their start heads
// and of their right-hand side.
std::pair<double, double> startNorms() {
    const FreeSystem& f = g_free;
    const size_t nf = f.node.size();
    const AMGCL::SortedRows& m = *f.matrix;
    const int32_t parts = PARALLEL::partsFor(nf, kGrain);
    std::vector<std::pair<double, double>> sums(static_cast<size_t>(parts));
    PARALLEL::forParts(nf, parts, [&](int32_t p, size_t begin, size_t end) {
        double imbalance = 0.0, terms = 0.0;
        for (size_t r = begin; r < end; ++r) {
            double v = f.rs[r];
            for (int32_t e = m.starts[r]; e < m.starts[r + 1]; ++e)
                v -= m.values[static_cast<size_t>(e)] *
                     f.x[static_cast<size_t>(m.columns[static_cast<size_t>(e)])];
            imbalance += v * v;
            terms += f.rs[r] * f.rs[r];
        }
        sums[static_cast<size_t>(p)] = {imbalance, terms};
    });
    double imbalance = 0.0, terms = 0.0;
    for (const auto& [a, b] : sums) {
        imbalance += a;
        terms += b;
    }
    return {std::sqrt(imbalance), std::sqrt(terms)};
}

// Solves the free system with the kept solver when its hierarchy still
// serves (same parameters and pattern, values close to those it was built
// on, no call for a rebuild), else with a solver set up anew, which is kept
// for the next system. A solve on a kept hierarchy that does not converge
// is repeated on a new one, from the start heads of the free rows, which
// startHeads (the driver's heads of every node) still holds.
//
// The stop test is that of a solve for the change of the heads from their
// start (A dx = rs - A x): the residual is measured against the imbalance of
// the start heads. Measured against |rs|, the test would rest on what the right-hand
// side holds besides the balance: the storage of the heads of the step
// before (storage over time step times those heads) outweighs the flows
// there, and grows with the height of the heads above their datum; a
// start a centimetre off passed such a test untouched.
AMGCL::Convergence solveFree(float& tolerance, bool report, std::span<const double> startHeads) {
    FreeSystem& f = g_free;
    const AMGCLSOLV::Settings& settings = AMGCLSOLV::SETTINGS;
    ParameterSet set;
    setAmgclParameters(set.params, tolerance);
    const auto parameters = withoutTolerance(*set.params);
    const double share = settings.rebuildShare;
    const std::span<const double> values(f.matrix->values.data(), f.matrix->values.size());

    bool reused = false;
    if (g_kept.solver != nullptr && !g_kept.rebuild && share >= 0.0 && g_kept.parameters == parameters &&
        g_kept.pattern == f.id)
        reused = AMGCL::AMGCL_SOLVER_UPDATE_VALUES(g_kept.solver, values, kValueRatio) == AMGCL::Update::Kept;
    const auto setUpAnew = [&]() {
        releaseKept();
        // The library works on the free system's rows without a copy.
        g_kept.solver = AMGCL::AMGCL_SOLVER_CREATE_SORTED(f.rows(), f.matrix, set.params);
        g_kept.parameters = parameters;
        g_kept.pattern = f.id;
    };
    if (!reused) setUpAnew();
    // The stop test of the library is relative to |rs|: the tolerance goes
    // to it scaled by the imbalance of the start heads over |rs|, and its
    // residual comes back scaled the other way. The residual need not fall
    // below what the arithmetic of the equations' terms allows: kRounding
    // times their right-hand side.
    const auto [start, terms] = startNorms();
    AMGCL::Convergence result;
    // Start heads that balance exactly are the solution: no iteration, a
    // residual of 0 (the library's own answer for a right-hand side of 0).
    if (start == 0.0) return result;
    const double scale = terms > 0.0 ? start / terms : 1.0;
    tolerance = static_cast<float>(std::max<double>(tolerance, kRounding / std::max(scale, 1e-300)));
    AMGCL::AMGCL_SOLVER_SET_TOLERANCE(g_kept.solver, tolerance * scale);
    if (report) AMGCL::AMGCL_SOLVER_REPORT(g_kept.solver);
    const std::span<const double> rhs(f.rs.data(), f.rs.size());
    std::span<double> x(f.x.data(), f.x.size());
    const auto solve = [&]() {
        AMGCL::Convergence r = AMGCL::AMGCL_SOLVER_SOLVE(g_kept.solver, rhs, x);
        r.residual /= scale;
        return r;
    };
    result = solve();
    if (reused && !converged(result, tolerance, x)) {
        PARALLEL::forRanges(f.node.size(), kGrain, [&](size_t begin, size_t end) {
            for (size_t r = begin; r < end; ++r) f.x[r] = startHeads[static_cast<size_t>(f.node[r])];
        });
        setUpAnew();
        AMGCL::AMGCL_SOLVER_SET_TOLERANCE(g_kept.solver, tolerance * scale);
        reused = false;
        const int32_t before = result.iterations;
        result = solve();
        result.iterations += before;
        g_kept.firstIterations = result.iterations - before;
    } else if (!reused) {
        g_kept.firstIterations = result.iterations;
    } else if (result.iterations > (1.0 + share) * g_kept.firstIterations + 2.0) {
        g_kept.rebuild = true;
    }
    return result;
}

}  // namespace

void SOLAMGCL_RELEASE() {
    releaseKept();
    releaseFree();
}

VELDRA_SUBSYSTEM(solamgcl, SOLAMGCL_RELEASE);

void setAmgclParameters(AMGCL::Params* params, float tolerance) {
    const AMGCLSOLV::Settings& settings = AMGCLSOLV::SETTINGS;
    if (!settings.relaxation.empty())
        AMGCL::AMGCL_PARAMS_SETS(params, "precond.relax.type", settings.relaxation);
    if (settings.coarseEnoughGiven)
        AMGCL::AMGCL_PARAMS_SETI(params, "precond.coarse_enough", settings.coarseEnough);
    if (settings.epsilonGiven)
        AMGCL::AMGCL_PARAMS_SETF(params, "precond.coarsening.aggr.eps_strong", settings.epsilon);
    if (!settings.coarsening.empty())
        AMGCL::AMGCL_PARAMS_SETS(params, "precond.coarsening.type", settings.coarsening);
    if (!settings.solverType.empty()) AMGCL::AMGCL_PARAMS_SETS(params, "solver.type", settings.solverType);
    AMGCL::AMGCL_PARAMS_SETF(params, "solver.tol", tolerance);
    AMGCL::AMGCL_PARAMS_SETI(params, "solver.maxiter", kIterationLimit);
}

void SOLAMGCL(std::span<double> x, std::span<double> ad, std::span<double> d, std::span<double> rs,
              std::span<int32_t> ind, int32_t n, int32_t m, float& tol, int32_t& code, int32_t& iter,
              int32_t& node, int32_t& status) {
    status = 0;
    Timer whole("solamgcl");
    Timer preparation("amgclprep");
    try {
        readEquationSystem(x, ad, d, rs, ind, status);
        const int32_t levelNodes = status == 0 ? levelNodeCount(n, status) : 0;
        if (status != 0) {
            CATERR("solamgcl");
            return;
        }
        // The connections of the wells and lakes at their rate that far
        // outweigh their cells' further terms, at their shares, as the
        // conjugate gradients solve them.
        const std::vector<Pendant> pendants = findPendants(ad, d, ind, n, m, levelNodes);
        solvePendantsAtShare(pendants, ad, d, rs, x, true);
        completeMatrix(d, ad, ind, m);

        // A node without any term makes the system singular: it is not
        // solved, and the run pauses only where a person can answer.
        int32_t zeroDiagonals = 0;
        int32_t firstZero = 0;
        {
            const int32_t parts = PARALLEL::partsFor(static_cast<size_t>(n), kGrain);
            std::vector<std::pair<int32_t, int32_t>> found(static_cast<size_t>(parts));  // count, first
            PARALLEL::forParts(static_cast<size_t>(n), parts, [&](int32_t p, size_t begin, size_t end) {
                auto& [count, first] = found[static_cast<size_t>(p)];
                for (size_t i = begin; i < end; ++i) {
                    if (d[i] != 0.0) continue;
                    if (count++ == 0) first = static_cast<int32_t>(i) + 1;
                }
            });
            for (const auto& [count, first] : found) {
                if (count > 0 && zeroDiagonals == 0) firstZero = first;
                zeroDiagonals += count;
            }
        }
        if (zeroDiagonals > 0) {
            ERRORLOGMOD::OUTMESS("l: " + std::to_string(zeroDiagonals));
            if (PERSONATCONSOLE()) GEOPAUSE("solamgcl");
            tol = 0.0f;
            node = firstZero;
            iter = 0;
            code = kSolverNotConverged;
            return;
        }

        markCoupled(ad, ind, n, m, g_free.coupled);
        if (!samePattern(ind, n, m)) buildPattern(ind, n, m);
        gather(x, ad, d, rs, n, m);
        preparation.stop();

        // The library's tolerance is a relative residual, measured on the
        // free rows.
        const float tolA = std::min(0.2f * tol, 1e-4f);
        tol = tolA;

        const AMGCLSOLV::Settings& settings = AMGCLSOLV::SETTINGS;
        AMGCL::Convergence result;
        float reached = tolA;
        if (g_free.rows() > 0) result = solveFree(reached, settings.report, x);
        PARALLEL::forRanges(g_free.node.size(), kGrain, [&](size_t begin, size_t end) {
            for (size_t r = begin; r < end; ++r) x[static_cast<size_t>(g_free.node[r])] = g_free.x[r];
        });
        solvePendantsAtShare(pendants, ad, d, rs, x, false);
        const float residual = static_cast<float>(result.residual);
        tol = residual;
        if (settings.report) {
            CONSOLE::writeFree("Iterationen AMGCL: " + std::to_string(result.iterations) +
                               "   Residuum: " + exponentText(result.residual, 13, 6));
        }
        // Converged only with a finite residual within the tolerance and a
        // solution of finite numbers.
        const bool done = std::isfinite(residual) && residual <= reached && allFinite(x, n);
        iter = result.iterations;

        if (!RUN.unattended && RUN.control.textDump &&
            AFFIRM("ASCII output of coefficients of the linear equation system", false)) {
            writeEquationDump("_amgcl", d, ad, ind, rs, x, n, m, status);
            if (status != 0) {
                CATERR("solamgcl");
                return;
            }
        }

        if (done) {
            MEMWTD(MEMORYMOD::required(ARR::solx, status), x, status);
            if (status != 0) {
                CATERR("solamgcl");
                return;
            }
            code = kSolverConverged;
            return;
        }
        std::vector<double> start(static_cast<size_t>(n));
        largestHeadChange(x, start, n, tol, node, status);
        if (status != 0) {
            CATERR("solamgcl");
            return;
        }
        code = kSolverNotConverged;
    } catch (const std::bad_alloc&) {
        status = ENOMEM;
        ERRORLOGMOD::OUTMESS(std::strerror(ENOMEM));
        CATERR("solamgcl");
    }
}
