#include "linucgd.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/base/parallel.h"
#include "foundation/base/utilit90.h"

namespace {

// std::fmax(big, magnitude) for a magnitude that is not negative, inline:
// the library's call per node cost as much as the node's share of a vector
// update.
inline double larger(double big, double magnitude) {
    return magnitude > big || std::isnan(big) ? magnitude : big;
}

constexpr int32_t kMaxZeroPivots = 1000;

// The iterations over which the head changes' rate of decrease is measured.
constexpr int32_t kRateWindow = 16;

// The head changes of the last iterations, and from them how far the heads
// still are from where the iteration is going. An iteration of
// conjugate gradients whose head change falls by a factor rho per step has
// change * rho / (1 - rho) still to go: on a large grid, where rho is near 1,
// a head change below the tolerance leaves the heads many tolerances from
// the solution.
class HeadChangeRate {
public:
    void add(double change) {
        last[static_cast<size_t>(count % kRateWindow)] = change;
        ++count;
    }
    // The distance still to go after the latest change (0 before there is
    // a rate to measure, infinite where the changes do not fall).
    double remaining() const {
        if (count < 2) return 0.0;
        const int32_t span = std::min(count - 1, kRateWindow - 1);
        const double now = last[static_cast<size_t>((count - 1) % kRateWindow)];
        const double before = last[static_cast<size_t>((count - 1 - span) % kRateWindow)];
        if (now == 0.0) return 0.0;
        if (!(before > now)) return HUGE_VAL;
        const double rho = std::pow(now / before, 1.0 / span);
        return now * rho / (1.0 - rho);
    }

    // The changes seen.
    int32_t changes() const { return count; }

private:
    std::array<double, kRateWindow> last{};
    int32_t count = 0;
};

// The most threads an iteration is shared by.
constexpr int32_t kMostCgThreads = 64;

struct ZeroPivot {
    int32_t node = 0;  // 0-based
    double head = 0.0;
};

// y = A x with the completed matrix.
void multiply(const double* d, const double* ad, const int32_t* ind, const double* x, double* y, int32_t n,
              int32_t m) {
    for (int32_t v = 0; v < n; ++v) y[v] = d[v] * x[v];
    for (int32_t k = 0; k < m; ++k) {
        const int32_t i = ind[2 * k] - 1;
        const int32_t j = ind[2 * k + 1] - 1;
        y[i] += ad[k] * x[j];
        y[j] += ad[k] * x[i];
    }
}

// r = rs - A x.
void residual(const double* d, const double* ad, const int32_t* ind, const double* rs, const double* x,
              double* r, int32_t n, int32_t m) {
    for (int32_t v = 0; v < n; ++v) r[v] = rs[v] - d[v] * x[v];
    for (int32_t k = 0; k < m; ++k) {
        const int32_t i = ind[2 * k] - 1;
        const int32_t j = ind[2 * k + 1] - 1;
        r[i] -= ad[k] * x[j];
        r[j] -= ad[k] * x[i];
    }
}

// The pivots of the factorisation at or below which a node counts as having
// none: in the factorisation itself (its start head is kept) and in the
// diagonal step of the preconditioner (it gives 0).
constexpr double kVanishedPivot = 1e-25;
constexpr double kVanishedStep = 1e-20;

// Whether a pivot has vanished at the node whose full diagonal is diagonal:
// up to limit, or up to limit times the diagonal where that is below 1. A
// system scaled so that its largest conductance is about 1 keeps its test
// for nodes of ordinary terms, and a node whose conductances and storage
// all lie far below those of the others (a tight cell beside ordinary ones)
// is judged at the scale of its own terms: its pivot is about its diagonal.
inline bool vanished(double pivot, double diagonal, double limit) {
    return !(std::fabs(pivot) > limit * std::min(1.0, std::fabs(diagonal)));
}

// The diagonal step of the preconditioner: a pivot that vanished for this
// step (set to 0 by markVanishedSteps) gives 0.
inline double scaled(double z, double piv) {
    return piv != 0.0 ? z / piv : 0.0;
}

// After the factorisation: the pivots of nodes from..to-1 that vanished for
// the diagonal step are set to 0.
void markVanishedSteps(double* piv, const double* d, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i)
        if (vanished(piv[i], d[i], kVanishedStep)) piv[i] = 0.0;
}

// z = M^-1 r: forward sweep along the connection list, diagonal, backward
// sweep.
void precondition(const double* piv, const double* c, const int32_t* ind, const double* r, double* z,
                  int32_t n, int32_t m) {
    for (int32_t v = 0; v < n; ++v) z[v] = r[v];
    for (int32_t k = 0; k < m; ++k) z[ind[2 * k + 1] - 1] -= z[ind[2 * k] - 1] * c[k];
    for (int32_t v = 0; v < n; ++v) z[v] = scaled(z[v], piv[v]);
    for (int32_t k = m - 1; k >= 0; --k) z[ind[2 * k] - 1] -= z[ind[2 * k + 1] - 1] * c[k];
}

// The partial sum of a[e] b[e] over the count nodes of a block of rows,
// in node order.
double partialDot(const double* a, const double* b, int32_t count) {
    double s = 0.0;
    for (int32_t e = 0; e < count; ++e) s += a[e] * b[e];
    return s;
}

// The sum of a[e] b[e] over n nodes: the partial sums of the blocks of
// kCgSumRows rows added in block order, as every kernel and team takes it.
double blockedDot(const double* a, const double* b, int32_t n) {
    double s = 0.0;
    for (int32_t from = 0; from < n; from += kCgSumRows) s += partialDot(a + from, b + from, std::min(kCgSumRows, n - from));
    return s;
}

// The larger of big and the largest |a[e]| of count values.
double largestMagnitude(const double* a, int32_t count, double big) {
    for (int32_t e = 0; e < count; ++e) big = larger(big, std::fabs(a[e]));
    return big;
}

// The vectors of the iteration.
struct Vectors {
    double* x;
    double* r;
    double* z;
    double* p;
    double* q;
    int32_t n;
};

// What a step updates before the preconditioner runs on r: nothing, r
// (r -= alpha q), or x and r (x += alpha p as well).
enum class Update { none, residual, all };

// x += alpha p.
void advance(const Vectors& v, double alpha) {
    for (int32_t e = 0; e < v.n; ++e) v.x[e] += alpha * v.p[e];
}

// The completed matrix (diagonal d, off-diagonal values a) and its
// incomplete factorisation (pivots piv, factors c).
struct Factors {
    const double* d;
    const double* a;
    const double* piv;
    const double* c;

    // The end of an iteration: nothing to mark on one thread.
    void lap() const {}
};

// The iteration walking the connection list: one pass per vector operation.
struct ListKernel : Factors {
    const int32_t* ind;
    int32_t m;

    // p = z (first) or z + beta p; q = A p; (p, q) and the largest |p|.
    void product(const Vectors& v, bool first, double beta, double& pq, double& pmax) const {
        for (int32_t e = 0; e < v.n; ++e) v.p[e] = first ? v.z[e] : v.z[e] + beta * v.p[e];
        multiply(d, a, ind, v.p, v.q, v.n, m);
        pq += blockedDot(v.p, v.q, v.n);
        pmax = largestMagnitude(v.p, v.n, pmax);
    }
    // The update, then z = M^-1 r; returns (r, z).
    template <Update U>
    double step(const Vectors& v, double alpha) const {
        if constexpr (U == Update::all) advance(v, alpha);
        if constexpr (U != Update::none)
            for (int32_t e = 0; e < v.n; ++e) v.r[e] -= alpha * v.q[e];
        precondition(piv, c, ind, v.r, v.z, v.n, m);
        return blockedDot(v.r, v.z, v.n);
    }
};

// The connections grouped by their first node, as the model build lists
// them: every connection k joins i < j, and the first nodes never fall along
// the list. Row i holds the connections start[i] .. start[i + 1] - 1 of the
// list (0-based), col[k] their other ends (0-based). Walking the rows in
// order and each row in list order meets the connections in list order, so
// that every sum and sweep adds the same terms in the same order as the walk
// along the list, while reading 4 bytes of node number per connection
// instead of 8. For the forward sweep the same connections are also grouped
// by their second node (lowStart, lowCol: the first ends, lowFactor: the
// factors, lowAt: the place of each connection in this grouping), each
// group in list order: node j then takes the terms of its earlier
// neighbours in the order in which the sweep along the list subtracts them.
using Rows = CgRows;

// Groups the list; false when it is not ordered so.
bool groupByFirstNode(const int32_t* ind, int32_t n, int32_t m, Rows& rows) {
    rows.n = rows.m = -1;
    rows.members = 0;
    rows.start.assign(static_cast<size_t>(n) + 1, 0);
    rows.col.resize(static_cast<size_t>(m));
    int32_t row = 0;
    for (int32_t k = 0; k < m; ++k) {
        const int32_t i = ind[2 * k] - 1;
        const int32_t j = ind[2 * k + 1] - 1;
        if (i < row || j <= i || j >= n) return false;
        while (row < i) rows.start[static_cast<size_t>(++row)] = k;
        rows.col[static_cast<size_t>(k)] = j;
    }
    while (row < n) rows.start[static_cast<size_t>(++row)] = m;
    // How far each block of rows of the sums reaches: one past its rows and
    // the farthest node they join, and at least as far as the block before.
    const int32_t blocks = (n + kCgSumRows - 1) / kCgSumRows;
    rows.reach.assign(static_cast<size_t>(blocks), 0);
    for (int32_t b = 0, from = 0; b < blocks; ++b, from += kCgSumRows) {
        const int32_t to = std::min(n, from + kCgSumRows);
        int32_t far = std::max(to, b > 0 ? rows.reach[static_cast<size_t>(b) - 1] : 0);
        for (int32_t k = rows.start[static_cast<size_t>(from)]; k < rows.start[static_cast<size_t>(to)]; ++k)
            far = std::max(far, rows.col[static_cast<size_t>(k)] + 1);
        rows.reach[static_cast<size_t>(b)] = far;
    }
    return true;
}

// Whether rows are the grouping of this list: the same nodes and
// connections, connection by connection.
bool sameRows(const int32_t* ind, int32_t n, int32_t m, const Rows& rows) {
    if (rows.n != n || rows.m != m || rows.start.size() != static_cast<size_t>(n) + 1 ||
        rows.col.size() != static_cast<size_t>(m) || rows.start[static_cast<size_t>(n)] != m)
        return false;
    const int32_t* const start = rows.start.data();
    const int32_t* const col = rows.col.data();
    bool same = true;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t k = start[i]; k < start[i + 1]; ++k)
            same &= (ind[2 * k] - 1 == i) & (ind[2 * k + 1] - 1 == col[k]);
    return same;
}

// The grouping by second node of grouped rows.
void groupBySecondNode(int32_t n, int32_t m, Rows& rows) {
    rows.lowStart.assign(static_cast<size_t>(n) + 1, 0);
    rows.lowCol.resize(static_cast<size_t>(m));
    rows.lowAt.resize(static_cast<size_t>(m));
    for (int32_t k = 0; k < m; ++k)
        ++rows.lowStart[static_cast<size_t>(rows.col[static_cast<size_t>(k)]) + 1];
    for (int32_t j = 0; j < n; ++j)
        rows.lowStart[static_cast<size_t>(j) + 1] += rows.lowStart[static_cast<size_t>(j)];
    std::vector<int32_t> fill(rows.lowStart.begin(), rows.lowStart.end() - 1);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t k = rows.start[static_cast<size_t>(i)]; k < rows.start[static_cast<size_t>(i) + 1];
             ++k) {
            const int32_t at = fill[static_cast<size_t>(rows.col[static_cast<size_t>(k)])]++;
            rows.lowCol[static_cast<size_t>(at)] = i;
            rows.lowAt[static_cast<size_t>(k)] = at;
        }
    rows.n = n;
    rows.m = m;
}

// The factors c in the order of the grouping by second node.
void placeFactors(const double* c, int32_t m, Rows& rows) {
    rows.lowFactor.resize(static_cast<size_t>(m));
    double* const low = rows.lowFactor.data();
    const int32_t* const at = rows.lowAt.data();
    for (int32_t k = 0; k < m; ++k) low[at[k]] = c[k];
    rows.lowValue = {};
}

// The longest block of the sweeps, and the length below which a block takes
// the next row even when that row does not continue its chain.
constexpr int32_t kLongestBlock = 1024;
constexpr int32_t kShortestBlock = 16;

// The plan of a solve shared by a team of members (see CgRows). A block is
// a run of rows each joined to the row before it (a grid line of a model:
// the sweeps must take its rows one after the other anyway), at least
// kShortestBlock rows and at most kLongestBlock long. A block waits in the
// forward sweep for the blocks of its rows' earlier neighbours and in the
// backward sweep for those of their later neighbours; its level in a sweep
// is one more than the highest level of the blocks it waits for, so a
// block never waits for a block that waits for it.
void planBlocks(int32_t members, Rows& rows) {
    const int32_t n = rows.n;
    const int32_t* const start = rows.start.data();
    const int32_t* const col = rows.col.data();
    const int32_t* const lowStart = rows.lowStart.data();
    const int32_t* const lowCol = rows.lowCol.data();
    std::vector<int32_t>& begin = rows.blockBegin;
    begin.assign(1, 0);
    for (int32_t j = 1; j < n; ++j) {
        const int32_t length = j - begin.back();
        bool chained = false;
        for (int32_t k = lowStart[j]; k < lowStart[j + 1]; ++k) chained |= lowCol[k] == j - 1;
        if (length >= kLongestBlock || (!chained && length >= kShortestBlock)) begin.push_back(j);
    }
    if (n > 0) begin.push_back(n);
    const int32_t blocks = static_cast<int32_t>(begin.size()) - 1;
    std::vector<int32_t> blockOf(static_cast<size_t>(n));
    for (int32_t b = 0; b < blocks; ++b)
        std::fill(blockOf.begin() + begin[static_cast<size_t>(b)], blockOf.begin() + begin[static_cast<size_t>(b) + 1], b);

    // The blocks each block waits for, and its level, in either sweep.
    const auto needs = [&](bool forward, std::vector<int32_t>& needStart, std::vector<int32_t>& need,
                           std::vector<int32_t>& level) {
        needStart.assign(static_cast<size_t>(blocks) + 1, 0);
        need.clear();
        level.assign(static_cast<size_t>(blocks), 0);
        std::vector<int32_t> found;
        for (int32_t step = 0; step < blocks; ++step) {
            const int32_t b = forward ? step : blocks - 1 - step;
            found.clear();
            for (int32_t i = begin[static_cast<size_t>(b)]; i < begin[static_cast<size_t>(b) + 1]; ++i) {
                const int32_t* first = forward ? lowCol + lowStart[i] : col + start[i];
                const int32_t* last = forward ? lowCol + lowStart[i + 1] : col + start[i + 1];
                for (const int32_t* k = first; k != last; ++k)
                    if (blockOf[static_cast<size_t>(*k)] != b) found.push_back(blockOf[static_cast<size_t>(*k)]);
            }
            std::sort(found.begin(), found.end());
            found.erase(std::unique(found.begin(), found.end()), found.end());
            int32_t highest = -1;
            for (const int32_t f : found) highest = std::max(highest, level[static_cast<size_t>(f)]);
            level[static_cast<size_t>(b)] = highest + 1;
            // Kept by block number: the counts first, the lists after.
            needStart[static_cast<size_t>(b) + 1] = static_cast<int32_t>(found.size());
            need.insert(need.end(), found.begin(), found.end());
        }
        // The lists were appended in sweep order: put them in block order.
        std::vector<int32_t> inOrder(need.size());
        std::vector<int32_t> from(static_cast<size_t>(blocks) + 1, 0);
        for (int32_t step = 0, at = 0; step < blocks; ++step) {
            const int32_t b = forward ? step : blocks - 1 - step;
            from[static_cast<size_t>(b)] = at;
            at += needStart[static_cast<size_t>(b) + 1];
        }
        for (int32_t b = 0; b < blocks; ++b) needStart[static_cast<size_t>(b) + 1] += needStart[static_cast<size_t>(b)];
        for (int32_t b = 0; b < blocks; ++b)
            std::copy_n(need.begin() + from[static_cast<size_t>(b)],
                        needStart[static_cast<size_t>(b) + 1] - needStart[static_cast<size_t>(b)],
                        inOrder.begin() + needStart[static_cast<size_t>(b)]);
        need.swap(inOrder);
    };
    // Each level's blocks in the order of the sweep, split into as many
    // consecutive slices of about equal rows as there are members: member t
    // sweeps its slice of every level, level by level, so that it meets the
    // neighbours of its blocks again in the next levels.
    const auto order = [&](bool forward, const std::vector<int32_t>& level, std::vector<int32_t>& sequence,
                           std::vector<int32_t>& sequenceStart) {
        const int32_t levels = blocks > 0 ? *std::max_element(level.begin(), level.end()) + 1 : 0;
        std::vector<int32_t> levelStart(static_cast<size_t>(levels) + 1, 0), byLevel(static_cast<size_t>(blocks));
        for (const int32_t l : level) ++levelStart[static_cast<size_t>(l) + 1];
        for (int32_t l = 0; l < levels; ++l) levelStart[static_cast<size_t>(l) + 1] += levelStart[static_cast<size_t>(l)];
        std::vector<int32_t> fill(levelStart.begin(), levelStart.end() - 1);
        for (int32_t step = 0; step < blocks; ++step) {
            const int32_t b = forward ? step : blocks - 1 - step;
            byLevel[static_cast<size_t>(fill[static_cast<size_t>(level[static_cast<size_t>(b)])]++)] = b;
        }
        std::vector<std::vector<int32_t>> slices(static_cast<size_t>(members));
        for (int32_t l = 0; l < levels; ++l) {
            const int32_t first = levelStart[static_cast<size_t>(l)], last = levelStart[static_cast<size_t>(l) + 1];
            int64_t rowsOfLevel = 0;
            for (int32_t e = first; e < last; ++e) {
                const int32_t b = byLevel[static_cast<size_t>(e)];
                rowsOfLevel += begin[static_cast<size_t>(b) + 1] - begin[static_cast<size_t>(b)];
            }
            int64_t before = 0;
            for (int32_t e = first; e < last; ++e) {
                const int32_t b = byLevel[static_cast<size_t>(e)];
                const int64_t size = begin[static_cast<size_t>(b) + 1] - begin[static_cast<size_t>(b)];
                // The member of the block's middle row.
                const int64_t t = std::min<int64_t>(members - 1, (2 * before + size) * members / (2 * rowsOfLevel));
                slices[static_cast<size_t>(t)].push_back(b);
                before += size;
            }
        }
        sequence.clear();
        sequenceStart.assign(1, 0);
        for (const std::vector<int32_t>& slice : slices) {
            sequence.insert(sequence.end(), slice.begin(), slice.end());
            sequenceStart.push_back(static_cast<int32_t>(sequence.size()));
        }
    };
    // The two sweeps' plans need nothing of each other: side by side.
    std::vector<int32_t> forwardLevel, backwardLevel;
    PARALLEL::forParts(2, 2, [&](int32_t sweep, size_t, size_t) {
        if (sweep == 0) {
            needs(true, rows.forwardNeedStart, rows.forwardNeeds, forwardLevel);
            order(true, forwardLevel, rows.forwardOrder, rows.forwardOrderStart);
        } else {
            needs(false, rows.backwardNeedStart, rows.backwardNeeds, backwardLevel);
            order(false, backwardLevel, rows.backwardOrder, rows.backwardOrderStart);
        }
    });
    rows.members = members;
}

// How far ahead of a walk over the connections their node numbers, values
// and row starts are asked for: the walks keep more arrays streaming at
// once than the processor's own prefetching keeps ahead of.
constexpr int32_t kAheadConnections = 512;

// The address at an offset of bytes from p, as a number (the prefetch may
// reach past the end of the array).
inline const void* offset(const void* p, std::ptrdiff_t bytes) {
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(bytes));
}
inline void ahead(const int32_t* cols, const double* values, const int32_t* starts) {
    __builtin_prefetch(offset(cols, 4 * kAheadConnections));
    __builtin_prefetch(offset(values, 8 * kAheadConnections));
    __builtin_prefetch(offset(starts, 2 * kAheadConnections));
}
inline void behind(const int32_t* cols, const double* values, const int32_t* starts) {
    __builtin_prefetch(offset(cols, -4 * kAheadConnections));
    __builtin_prefetch(offset(values, -8 * kAheadConnections));
    __builtin_prefetch(offset(starts, -2 * kAheadConnections));
}

// The iteration over the grouped rows, block by block of kCgSumRows rows.
// The product forms p and q = d p just ahead of the walk of the rows (as
// far as a block's rows reach), so that they are still in the caches when
// the rows read them; q(i) is complete at the end of the row of i, where
// its term of (p, q) joins the block's partial sum. The update of x and r
// rides along the forward sweep, which takes for each node the terms of
// its earlier neighbours (their values before the diagonal step) in list
// order; the diagonal step then comes with the backward sweep, where each
// node is scaled before the terms of its later neighbours are taken, and
// the partial sum of (r, z) of the block after rides along. The neighbour
// of the row walked just before (a grid line's next node, whose term comes
// last in both sweeps) is taken from a register instead of from the store
// just made.
struct RowKernel : Factors {
    const int32_t* start;
    const int32_t* col;
    const int32_t* lowStart;
    const int32_t* lowCol;
    const double* lowFactor;
    const int32_t* reach;
    double* partials;  // one per block of the sums

    // p = z (first) or z + beta p and q = d p for the nodes [from, to).
    void form(const Vectors& v, bool first, double beta, int32_t from, int32_t to) const {
        double* __restrict const p = v.p;
        double* __restrict const q = v.q;
        const double* __restrict const z = v.z;
        const double* __restrict const dd = d;
        if (first) {
            for (int32_t e = from; e < to; ++e) {
                p[e] = z[e];
                q[e] = dd[e] * p[e];
            }
        } else {
            for (int32_t e = from; e < to; ++e) {
                p[e] = z[e] + beta * p[e];
                q[e] = dd[e] * p[e];
            }
        }
    }
    // Rows [from, to) of the product: row i adds its connections to q(i)
    // and to the q of their other ends, all later nodes; q(i) is complete
    // at the end of its row, whose term of (p, q) is then added to the
    // block's partial sum (returned). A row of three connections (most
    // rows of a grid) takes them unrolled.
    double productRows(const Vectors& v, int32_t from, int32_t to, double& largest) const {
        double* __restrict const q = v.q;
        const double* __restrict const p = v.p;
        const int32_t* const cols = col;
        const double* const values = a;
        double sum = 0.0, big = largest;
        int32_t k = start[from];
        for (int32_t i = from; i < to; ++i) {
            const int32_t end = start[i + 1];
            ahead(cols + k, values + k, start + i);
            const double pi = p[i];
            double qi = q[i];
            const auto term = [&](int32_t at) {
                const int32_t j = cols[at];
                qi += values[at] * p[j];
                q[j] += values[at] * pi;
            };
            if (end - k == 3) {
                term(k);
                term(k + 1);
                term(k + 2);
            } else {
                for (int32_t at = k; at < end; ++at) term(at);
            }
            k = end;
            q[i] = qi;
            sum += pi * qi;
            big = larger(big, std::fabs(pi));
        }
        largest = big;
        return sum;
    }
    void product(const Vectors& v, bool first, double beta, double& pq, double& pmax) const {
        const int32_t n = v.n;
        double sum = pq, largest = pmax;
        int32_t front = 0;
        for (int32_t b = 0, from = 0; from < n; ++b, from += kCgSumRows) {
            const int32_t to = std::min(n, from + kCgSumRows);
            if (reach[b] > front) {
                form(v, first, beta, front, reach[b]);
                front = reach[b];
            }
            sum += productRows(v, from, to, largest);
        }
        pq = sum;
        pmax = largest;
    }
    // Rows [from, to) of the forward sweep, with the update that rides
    // along. The earlier neighbours of a row come in list order, the row
    // before it (when joined) last: its z is taken from a register instead
    // of from the store just made.
    template <Update U>
    void forwardRows(const Vectors& v, double alpha, int32_t from, int32_t to) const {
        double* __restrict const z = v.z;
        double* __restrict const r = v.r;
        double* __restrict const x = v.x;
        const double* __restrict const p = v.p;
        const double* __restrict const q = v.q;
        const int32_t* const cols = lowCol;
        const double* const factors = lowFactor;
        double before = 0.0;  // z of the row before
        int32_t k = lowStart[from];
        for (int32_t j = from; j < to; ++j) {
            const int32_t end = lowStart[j + 1];
            ahead(cols + k, factors + k, lowStart + j);
            if constexpr (U == Update::all) x[j] += alpha * p[j];
            if constexpr (U != Update::none) r[j] -= alpha * q[j];
            double zj = r[j];
            if (j > from && end > k && cols[end - 1] == j - 1) {
                for (; k < end - 1; ++k) zj -= z[cols[k]] * factors[k];
                zj -= before * factors[k];
            } else {
                for (; k < end; ++k) zj -= z[cols[k]] * factors[k];
            }
            k = end;
            z[j] = zj;
            before = zj;
        }
    }
    // Rows to - 1 down to from of the diagonal step and the backward sweep:
    // each row's later neighbours in reverse list order, the row after it
    // (when joined, first in the list) last, from a register. The partial
    // sum of a[e] b[e] over count (at most to - from) nodes of a block
    // already swept rides along, one node a row in node order (returned).
    double backwardRows(const Vectors& v, int32_t from, int32_t to, const double* a, const double* b,
                        int32_t count) const {
        double* __restrict const z = v.z;
        const int32_t* const cols = col;
        const double* const factors = c;
        double after = 0.0;  // z of the row after
        double sum = 0.0;
        int32_t end = start[to];
        for (int32_t i = to - 1, e = 0; i >= from; --i, ++e) {
            const int32_t first = start[i];
            behind(cols + end, factors + end, start + i);
            double zi = scaled(z[i], piv[i]);
            int32_t k = end - 1;
            if (i + 1 < to && k >= first && cols[first] == i + 1) {
                for (; k > first; --k) zi -= z[cols[k]] * factors[k];
                zi -= after * factors[first];
            } else {
                for (; k >= first; --k) zi -= z[cols[k]] * factors[k];
            }
            end = first;
            z[i] = zi;
            after = zi;
            if (e < count) sum += a[e] * b[e];
        }
        return sum;
    }
    // The update, then z = M^-1 r; returns (r, z).
    template <Update U>
    double step(const Vectors& v, double alpha) const {
        const int32_t n = v.n;
        forwardRows<U>(v, alpha, 0, n);
        // The partial sum of (r, z) of each block rides along the backward
        // sweep of the block before it; that of the first block follows.
        const int32_t blocks = (n + kCgSumRows - 1) / kCgSumRows;
        for (int32_t b = blocks - 1; b >= 0; --b) {
            const int32_t from = b * kCgSumRows, to = std::min(n, from + kCgSumRows);
            const int32_t count = b + 1 < blocks ? std::min(n, to + kCgSumRows) - to : 0;
            const double sum = backwardRows(v, from, to, v.r + to, v.z + to, count);
            if (count > 0) partials[b + 1] = sum;
        }
        if (blocks > 0) partials[0] = partialDot(v.r, v.z, std::min(n, kCgSumRows));
        double sum = 0.0;
        for (int32_t b = 0; b < blocks; ++b) sum += partials[b];
        return sum;
    }
};

// Runs body(begin, end) over the rows [0, n) in chunks of kCgSumRows rows,
// the members of the team taking them in turn.
template <typename Body>
void forChunks(PARALLEL::Team& team, int32_t n, Body body) {
    const int32_t chunks = (n + kCgSumRows - 1) / kCgSumRows;
    std::atomic<int32_t> next{0};
    auto pass = [&](int32_t) {
        for (int32_t chunk = next.fetch_add(1); chunk < chunks; chunk = next.fetch_add(1))
            body(chunk * kCgSumRows, std::min(n, (chunk + 1) * kCgSumRows));
    };
    team.run(pass);
}

// The iteration over the grouped rows shared by a team, with the plan of
// the rows (planBlocks). Each row's terms are added in the order of the
// single thread's walk, and each sum is that of the blocks of kCgSumRows
// rows in block order, so every value is the same to the last bit:
//   - the product gathers q(i) in the row of i, first the terms of the
//     earlier neighbours in list order (what the walk adds to q(i) from
//     their rows), then those of its own row; p = z + beta p is a pass of
//     its own before it, as the rows read p of their neighbours. The
//     members take the blocks of rows in turn, each with its partial sum
//     of (p, q);
//   - the sweeps take each block of the plan whole once the blocks it
//     waits for are done; the partial sums of (r, z) follow in a pass of
//     their own;
//   - the caller adds the partial sums in block order; the largest |p| is
//     that of the members' largest.
struct SharedRowKernel : RowKernel {
    const Rows* plan;
    const double* lowValue;
    PARALLEL::Team* team;
    std::atomic<uint32_t>* done;  // the blocks of the sweeps
    uint32_t* pass;               // the number of the last pass
    double* largest;              // member t's at [8 t], a cache line apart

    // The end of an iteration: the team learns from the rounds how many of
    // its members to work with.
    void lap() const { team->lap(); }

    // The partial sums of the blocks in block order.
    double inOrder(int32_t n) const {
        double sum = 0.0;
        for (int32_t b = 0; b * kCgSumRows < n; ++b) sum += partials[b];
        return sum;
    }

    void product(const Vectors& v, bool first, double beta, double& pq, double& pmax) const {
        // A team down to its caller walks the rows as one thread does, with
        // the same sums.
        if (team->active() == 1) return RowKernel::product(v, first, beta, pq, pmax);
        double* __restrict const p = v.p;
        double* __restrict const q = v.q;
        const double* __restrict const z = v.z;
        const int32_t n = v.n;
        forChunks(*team, n, [&](int32_t from, int32_t to) {
            if (first) {
                for (int32_t e = from; e < to; ++e) p[e] = z[e];
            } else {
                for (int32_t e = from; e < to; ++e) p[e] = z[e] + beta * p[e];
            }
        });
        const int32_t blocks = (n + kCgSumRows - 1) / kCgSumRows;
        std::fill_n(largest, 8 * static_cast<size_t>(team->members()), 0.0);
        std::atomic<int32_t> taken{0};
        auto gather = [&](int32_t t) {
            double big = 0.0;
            for (int32_t b = taken.fetch_add(1); b < blocks; b = taken.fetch_add(1)) {
                const int32_t from = b * kCgSumRows, to = std::min(n, from + kCgSumRows);
                double sum = 0.0;
                for (int32_t i = from; i < to; ++i) {
                    const double pi = p[i];
                    double qi = d[i] * pi;
                    for (int32_t k = lowStart[i]; k < lowStart[i + 1]; ++k) qi += lowValue[k] * p[lowCol[k]];
                    for (int32_t k = start[i]; k < start[i + 1]; ++k) qi += a[k] * p[col[k]];
                    q[i] = qi;
                    sum += pi * qi;
                    big = larger(big, std::fabs(pi));
                }
                partials[b] = sum;
            }
            largest[8 * t] = big;
        };
        team->run(gather);
        pq += inOrder(n);
        double big = pmax;
        for (int32_t t = 0; t < team->members(); ++t) big = larger(big, largest[8 * t]);
        pmax = big;
    }
    // A sweep: every member takes the blocks of its slices in turn, then
    // those of the others that no member has taken yet; a member that must
    // wait for a block no member has taken takes it itself. A block's state
    // is 2 s once taken in sweep s and 2 s + 1 once done, so that a block is
    // waited for only while a member works on it.
    // rows(from, to) sweeps the rows [from, to) of a block.
    template <typename Rows>
    void sweep(const std::vector<int32_t>& order, const std::vector<int32_t>& orderStart,
               const std::vector<int32_t>& needStart, const std::vector<int32_t>& needs, Rows rows) const {
        const uint32_t taken = 2 * ++*pass, finished = taken + 1;
        const int32_t* const begin = plan->blockBegin.data();
        const int32_t members = team->members();
        // Takes block b unless a member has; then waits for its blocks,
        // taking those no member has, and sweeps its rows.
        const auto take = [&](auto& self, int32_t b) -> void {
            uint32_t state = done[b].load(std::memory_order_relaxed);
            if (state >= taken ||
                !done[b].compare_exchange_strong(state, taken, std::memory_order_acq_rel, std::memory_order_relaxed))
                return;
            for (int32_t k = needStart[static_cast<size_t>(b)]; k < needStart[static_cast<size_t>(b) + 1]; ++k) {
                const int32_t need = needs[static_cast<size_t>(k)];
                uint32_t spins = 0;
                for (uint32_t s = done[need].load(std::memory_order_acquire); s != finished;
                     s = done[need].load(std::memory_order_acquire)) {
                    if (s < taken) {
                        self(self, need);
                    } else {
                        PARALLEL::pauseWhileWaiting(spins);
                    }
                }
            }
            rows(begin[b], begin[b + 1]);
            done[b].store(finished, std::memory_order_release);
        };
        // With fewer members at work than the plan has slices, each takes
        // a group of consecutive slices, a block of each in turn, so that it
        // goes through the levels of its group side by side.
        const int32_t active = std::clamp(team->active(), 1, members);
        const int32_t group = (members + active - 1) / active, groups = (members + group - 1) / group;
        const auto sweepGroup = [&](int32_t g) {
            std::array<int32_t, kMostCgThreads> at{}, end{};
            const int32_t first = g * group, last = std::min(members, first + group);
            for (int32_t u = first; u < last; ++u) {
                at[static_cast<size_t>(u - first)] = orderStart[static_cast<size_t>(u)];
                end[static_cast<size_t>(u - first)] = orderStart[static_cast<size_t>(u) + 1];
            }
            for (bool any = true; any;) {
                any = false;
                for (int32_t u = 0; u < last - first; ++u) {
                    int32_t& o = at[static_cast<size_t>(u)];
                    if (o == end[static_cast<size_t>(u)]) continue;
                    take(take, order[static_cast<size_t>(o++)]);
                    any = true;
                }
            }
        };
        auto body = [&](int32_t t) {
            for (int32_t u = 0; u < groups; ++u) sweepGroup((t + u) % groups);
        };
        team->run(body);
    }
    template <Update U>
    double step(const Vectors& v, double alpha) const {
        if (team->active() == 1) return RowKernel::step<U>(v, alpha);
        sweep(plan->forwardOrder, plan->forwardOrderStart, plan->forwardNeedStart, plan->forwardNeeds,
              [&](int32_t from, int32_t to) { forwardRows<U>(v, alpha, from, to); });
        sweep(plan->backwardOrder, plan->backwardOrderStart, plan->backwardNeedStart, plan->backwardNeeds,
              [&](int32_t from, int32_t to) { backwardRows(v, from, to, nullptr, nullptr, 0); });
        forChunks(*team, v.n, [&](int32_t from, int32_t to) {
            partials[from / kCgSumRows] = partialDot(v.r + from, v.z + from, to - from);
        });
        return inOrder(v.n);
    }
};

// The iteration from the first residual in r: z = M^-1 r, then the steps.
// Returns the status.
template <typename Kernel>
int32_t iterate(const Kernel& kernel, const Vectors& v, const double* d, const double* a,
                const int32_t* nodes, const double* rs, double* w, int32_t m, const ZeroPivot* zeroPivots,
                int32_t zeroCount, float tolr, double tolrSum, int32_t limit, int32_t rateChanges,
                double& tolerance, int32_t& it, double& dmax) {
    const int32_t n = v.n;
    // Whether the last tested iterate passed the head test (and the largest
    // residual's): a solve that then misses only the sum of the residuals
    // and runs out of iterations ends converged, as it would have ended
    // without that test, with an iterate nearer the solution.
    bool headsSettled = false;
    HeadChangeRate rate;
    double rz = kernel.template step<Update::none>(v, 0.0);
    double beta = 0.0;
    bool first = true;
    for (;;) {
        kernel.lap();
        double pq = 0.0;
        double pmax = 0.0;
        kernel.product(v, first, beta, pq, pmax);
        first = false;
        // A term, a right-hand side or a start head that is not a finite
        // number makes every further step meaningless, and so does a step
        // that overflows: not converged, x stays at the last finite iterate.
        if (!std::isfinite(rz) || !std::isfinite(pq)) return 5;
        const double alpha = pq == 0.0 ? 0.0 : rz / pq;
        const double change = std::fabs(alpha) * pmax;
        if (!std::isfinite(alpha) || !std::isfinite(change)) return 5;
        dmax = change;
        rate.add(change);
        // Settled where the change is below the tolerance and so is what the
        // rate of the last changes still gives to go.
        const bool settled = dmax < tolerance && (change == 0.0 || rate.changes() >= rateChanges) &&
                             rate.remaining() < 0.5 * tolerance;
        // Heads whose change passed the test once end converged at the
        // iteration limit, as they would have ended without the rate.
        if (dmax < tolerance && !settled && tolr == 0.0f) headsSettled = true;
        double rzNext = 0.0;
        if (settled || it > limit) {
            advance(v, alpha);
            if (settled) {
                for (int32_t e = 0; e < zeroCount; ++e) v.x[zeroPivots[e].node] = zeroPivots[e].head;
                bool converged = true;
                headsSettled = tolr == 0.0f;
                if (tolr != 0.0f || tolrSum > 0.0) {
                    residual(d, a, nodes, rs, v.x, w, n, m);
                    for (int32_t e = 0; e < zeroCount; ++e) w[zeroPivots[e].node] = 0.0;
                    double rmax = 0.0, rsum = 0.0;
                    for (int32_t e = 0; e < n; ++e) {
                        rmax = larger(rmax, std::fabs(w[e]));
                        rsum += std::fabs(w[e]);
                    }
                    headsSettled = tolr == 0.0f || !(rmax > tolr);
                    const bool missed = !headsSettled || (tolrSum > 0.0 && !(rsum <= tolrSum));
                    if (missed && dmax > 1e-12) {
                        tolerance = 0.1f * std::fmin(static_cast<float>(tolerance), static_cast<float>(dmax));
                        converged = false;
                    }
                }
                if (converged) return 0;
            }
            if (it > limit) {
                if (!headsSettled) return 5;
                for (int32_t e = 0; e < zeroCount; ++e) v.x[zeroPivots[e].node] = zeroPivots[e].head;
                return 0;
            }
            ++it;
            rzNext = kernel.template step<Update::residual>(v, alpha);
        } else {
            ++it;
            rzNext = kernel.template step<Update::all>(v, alpha);
        }
        // (r, z) of the previous step is 0 only after a step of length 0:
        // the direction starts anew instead of dividing by it.
        beta = rz == 0.0 ? 0.0 : rzNext / rz;
        rz = rzNext;
        if (!std::isfinite(beta)) return 5;
    }
}

}  // namespace

void completeMatrix(std::span<double> d, std::span<double> ad, std::span<const int32_t> ind, int32_t m) {
    for (int32_t k = 0; k < m; ++k) {
        d[ind[2 * k] - 1] += ad[k];
        d[ind[2 * k + 1] - 1] += ad[k];
    }
    // 0 - a, so that a conductance of 0 stays +0.
    for (int32_t k = 0; k < m; ++k) ad[k] = 0.0 - ad[k];
}

namespace {

// Whether rows are the grouping of this list (sameRows), the rows checked
// by the members of the team.
bool sameRowsShared(PARALLEL::Team& team, const int32_t* ind, int32_t n, int32_t m, const Rows& rows) {
    if (rows.n != n || rows.m != m || rows.start.size() != static_cast<size_t>(n) + 1 ||
        rows.col.size() != static_cast<size_t>(m) || rows.start[static_cast<size_t>(n)] != m)
        return false;
    const int32_t* const start = rows.start.data();
    const int32_t* const col = rows.col.data();
    std::atomic<bool> same{true};
    forChunks(team, n, [&](int32_t from, int32_t to) {
        bool here = true;
        for (int32_t i = from; i < to; ++i)
            for (int32_t k = start[i]; k < start[i + 1]; ++k)
                here &= (ind[2 * k] - 1 == i) & (ind[2 * k + 1] - 1 == col[k]);
        if (!here) same.store(false, std::memory_order_relaxed);
    });
    return same.load();
}

// LINUCGD on a grouped list with its plan, shared by the team: the matrix
// completed, factorised and the first residual formed row by row with the
// terms in the order of the walk along the list (the factorisation as a
// forward sweep: a row's pivot takes the terms of its earlier neighbours,
// whose pivots are final by then), then the iteration. Returns the status.
int32_t solveShared(LinucgdArguments& args, Rows& rows, PARALLEL::Team& team, int32_t& it, double& dmax) {
    const int32_t n = args.n, m = args.m;
    double* const dd = args.d.data();
    double* const a = args.ad.data();
    double* const xx = args.x.data();
    double* const pv = args.piv.data();
    double* const cc = args.c.data();
    const double* const rs = args.rs.data();
    const int32_t members = team.members();
    if (rows.members != members) planBlocks(members, rows);
    const int32_t* const start = rows.start.data();
    const int32_t* const col = rows.col.data();
    const int32_t* const lowStart = rows.lowStart.data();
    const int32_t* const lowCol = rows.lowCol.data();
    const int32_t* const lowAt = rows.lowAt.data();
    rows.lowValue.resize(static_cast<size_t>(m));
    rows.lowFactor.resize(static_cast<size_t>(m));
    double* const value = rows.lowValue.data();
    double* const factor = rows.lowFactor.data();

    // Completion: node i takes its conductances in list order, first those
    // where it is the second end (earlier rows), then those of its row.
    forChunks(team, n, [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i)
            for (int32_t k = start[i]; k < start[i + 1]; ++k) value[lowAt[k]] = a[k];
    });
    forChunks(team, n, [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i) {
            double di = dd[i];
            for (int32_t l = lowStart[i]; l < lowStart[i + 1]; ++l) di += value[l];
            for (int32_t k = start[i]; k < start[i + 1]; ++k) di += a[k];
            dd[i] = di;
        }
    });
    forChunks(team, n, [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i) {
            for (int32_t k = start[i]; k < start[i + 1]; ++k) a[k] = 0.0 - a[k];
            for (int32_t l = lowStart[i]; l < lowStart[i + 1]; ++l) value[l] = 0.0 - value[l];
        }
    });

    const size_t blocks = rows.blockBegin.size() - 1;
    const auto done = std::make_unique<std::atomic<uint32_t>[]>(blocks);
    std::vector<double> partials(static_cast<size_t>(n / kCgSumRows) + 1);
    std::vector<double> largest(8 * static_cast<size_t>(members));
    uint32_t pass = 0;
    const SharedRowKernel kernel{
        {{dd, a, pv, cc}, start, col, lowStart, lowCol, factor, rows.reach.data(), partials.data()},
        &rows,
        value,
        &team,
        done.get(),
        &pass,
        largest.data()};

    // Incomplete factorisation.
    kernel.sweep(rows.forwardOrder, rows.forwardOrderStart, rows.forwardNeedStart, rows.forwardNeeds,
                 [&](int32_t from, int32_t to) {
                     for (int32_t j = from; j < to; ++j) {
                         double pj = dd[j];
                         for (int32_t l = lowStart[j]; l < lowStart[j + 1]; ++l) {
                             const double pi = pv[lowCol[l]];
                             if (!vanished(pi, dd[lowCol[l]], kVanishedPivot)) {
                                 const double f = value[l] / pi;
                                 factor[l] = f;
                                 pj -= value[l] * f;
                             } else {
                                 factor[l] = 0.0;
                             }
                         }
                         pv[j] = pj;
                     }
                 });
    // The zero pivots in list order: one for each connection of such a node
    // (looked for by the members first: most systems have none).
    std::atomic<bool> anyZero{false};
    forChunks(team, n, [&](int32_t from, int32_t to) {
        bool found = false;
        for (int32_t i = from; i < to; ++i) found |= vanished(pv[i], dd[i], kVanishedPivot);
        if (found) anyZero.store(true, std::memory_order_relaxed);
    });
    std::array<ZeroPivot, kMaxZeroPivots> zeroPivots;
    int32_t zeroCount = 0;
    for (int32_t i = 0; i < n && anyZero.load(std::memory_order_relaxed); ++i) {
        if (!vanished(pv[i], dd[i], kVanishedPivot)) continue;
        for (int32_t k = start[i]; k < start[i + 1]; ++k) {
            if (zeroCount == kMaxZeroPivots) {
                args.node = i + 1;
                return 4;
            }
            zeroPivots[static_cast<size_t>(zeroCount++)] = ZeroPivot{i, xx[i]};
        }
    }
    forChunks(team, n, [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i)
            for (int32_t k = start[i]; k < start[i + 1]; ++k) cc[k] = factor[lowAt[k]];
        markVanishedSteps(pv, dd, from, to);
    });

    // The first residual, node by node: the terms of the earlier
    // neighbours, then those of its row.
    const Vectors v{xx, args.r.data(), args.z.data(), args.p.data(), args.q.data(), n};
    forChunks(team, n, [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i) {
            double ri = rs[i] - dd[i] * xx[i];
            for (int32_t l = lowStart[i]; l < lowStart[i + 1]; ++l) ri -= value[l] * xx[lowCol[l]];
            for (int32_t k = start[i]; k < start[i + 1]; ++k) ri -= a[k] * xx[col[k]];
            v.r[i] = ri;
        }
    });

    double tolerance = args.tolh;
    return iterate(kernel, v, dd, a, args.ind.data(), rs, args.w.data(), m, zeroPivots.data(), zeroCount,
                   args.tolr, args.tolrSum, args.maxit, args.rateChanges, tolerance, it, dmax);
}

}  // namespace

namespace {

// What the last team of the shared solves learnt.
std::mutex paceLock;
PARALLEL::Team::Pace lastPace;

}  // namespace

CgTeamPace lastCgTeamPace() {
    const std::lock_guard<std::mutex> hold(paceLock);
    return CgTeamPace{lastPace.members, lastPace.settled};
}

void LINUCGD(LinucgdArguments& args, int32_t& status) {
    const std::span<double> d = args.d, ad = args.ad;
    const std::span<const int32_t> ind = args.ind;
    const int32_t n = args.n, m = args.m;
    GEOTIME(1, "linucg");
    double* const dd = d.data();
    double* const a = ad.data();
    const int32_t* const nodes = ind.data();
    double* const xx = args.x.data();
    double* const pv = args.piv.data();
    double* const cc = args.c.data();

    // The layout of the solve before serves while the connections are the
    // same.
    Rows local;
    Rows& rows = args.kept != nullptr ? *args.kept : local;
    // The threads of the iteration: a list that is not grouped is walked on
    // one.
    int32_t members = args.threads > 0 ? args.threads : n >= kCgSharedNodes ? static_cast<int32_t>(PARALLEL::cores()) : 1;
    members = std::clamp(members, 1, kMostCgThreads);
    if (members > 1) {
        // A team of the same size as the last starts with the members the
        // last settled on (fewer on a machine busy with other work).
        PARALLEL::Team::Pace pace;
        {
            const std::lock_guard<std::mutex> hold(paceLock);
            pace = lastPace;
        }
        if (args.working > 0) pace = PARALLEL::Team::Pace{members, args.working, 1 << 30, 0};
        PARALLEL::Team team(members, pace);
        const auto keepSettled = [&] {
            const std::lock_guard<std::mutex> hold(paceLock);
            if (args.working <= 0) lastPace = team.pace();
        };
        if (team.members() > 1) {
            bool grouped = sameRowsShared(team, nodes, n, m, rows);
            if (!grouped && groupByFirstNode(nodes, n, m, rows)) {
                groupBySecondNode(n, m, rows);
                grouped = true;
            }
            if (grouped) {
                int32_t it = 1;
                double dmax = 0.0;
                status = solveShared(args, rows, team, it, dmax);
                keepSettled();
                if (status != 4) {
                    args.maxit = it;
                    args.tolh = static_cast<float>(dmax);
                }
                GEOTIME(2, "linucg");
                return;
            }
        }
    }

    completeMatrix(d, ad, ind, m);

    // Incomplete factorisation along the connection list.
    std::array<ZeroPivot, kMaxZeroPivots> zeroPivots;
    int32_t zeroCount = 0;
    for (int32_t v = 0; v < n; ++v) pv[v] = dd[v];
    for (int32_t k = 0; k < m; ++k) {
        const int32_t i = nodes[2 * k] - 1;
        const int32_t j = nodes[2 * k + 1] - 1;
        if (!vanished(pv[i], dd[i], kVanishedPivot)) {
            cc[k] = a[k] / pv[i];
            pv[j] -= a[k] * cc[k];
        } else {
            cc[k] = 0.0;
            if (zeroCount == kMaxZeroPivots) {
                status = 4;
                args.node = i + 1;
                GEOTIME(2, "linucg");
                return;
            }
            zeroPivots[zeroCount++] = ZeroPivot{i, xx[i]};
        }
    }
    markVanishedSteps(pv, dd, 0, n);

    const Vectors v{xx, args.r.data(), args.z.data(), args.p.data(), args.q.data(), n};
    residual(dd, a, nodes, args.rs.data(), xx, v.r, n, m);

    double tolerance = args.tolh;
    double dmax = 0.0;
    int32_t it = 1;
    bool grouped = sameRows(nodes, n, m, rows);
    if (!grouped && groupByFirstNode(nodes, n, m, rows)) {
        groupBySecondNode(n, m, rows);
        grouped = true;
    }
    if (grouped) {
        placeFactors(cc, m, rows);
        std::vector<double> partials(static_cast<size_t>(n / kCgSumRows) + 1);
        const RowKernel kernel{{dd, a, pv, cc},       rows.start.data(),  rows.col.data(),
                               rows.lowStart.data(),  rows.lowCol.data(), rows.lowFactor.data(),
                               rows.reach.data(),     partials.data()};
        status = iterate(kernel, v, dd, a, nodes, args.rs.data(), args.w.data(), m, zeroPivots.data(),
                         zeroCount, args.tolr, args.tolrSum, args.maxit, args.rateChanges, tolerance, it, dmax);
    } else {
        rows = Rows{};  // not grouped: its memory goes back at once
        const ListKernel kernel{{dd, a, pv, cc}, nodes, m};
        status = iterate(kernel, v, dd, a, nodes, args.rs.data(), args.w.data(), m, zeroPivots.data(),
                         zeroCount, args.tolr, args.tolrSum, args.maxit, args.rateChanges, tolerance, it, dmax);
    }
    args.maxit = it;
    args.tolh = static_cast<float>(dmax);
    GEOTIME(2, "linucg");
}
