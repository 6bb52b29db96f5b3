#include "linucgd.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <cmath>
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

// The diagonal step of the preconditioner: a pivot of magnitude up to 1e-20
// gives 0.
inline double scaled(double z, double piv) {
    return std::fabs(piv) > 1e-20 ? z / piv : 0.0;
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

double dot(const double* a, const double* b, int32_t n) {
    double s = 0.0;
    for (int32_t v = 0; v < n; ++v) s += a[v] * b[v];
    return s;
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
        for (int32_t e = 0; e < v.n; ++e) {
            pq += v.p[e] * v.q[e];
            pmax = larger(pmax, std::fabs(v.p[e]));
        }
    }
    // The update, then z = M^-1 r.
    template <Update U>
    void step(const Vectors& v, double alpha) const {
        if constexpr (U == Update::all) advance(v, alpha);
        if constexpr (U != Update::none)
            for (int32_t e = 0; e < v.n; ++e) v.r[e] -= alpha * v.q[e];
        precondition(piv, c, ind, v.r, v.z, v.n, m);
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

// The rows of a chunk of the shared product.
constexpr int32_t kSumChunk = 8192;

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

// The iteration over the grouped rows. p and q = d p share one pass over
// the nodes, the sums over the nodes ride along the product; the update of
// x and r rides along the forward sweep, which takes for each node the
// terms of its earlier neighbours (their values before the diagonal step)
// in list order; the diagonal step then comes with the backward sweep, where
// each node is scaled before the terms of its later neighbours are taken.
struct RowKernel : Factors {
    const int32_t* start;
    const int32_t* col;
    const int32_t* lowStart;
    const int32_t* lowCol;
    const double* lowFactor;

    void product(const Vectors& v, bool first, double beta, double& pq, double& pmax) const {
        double* __restrict const p = v.p;
        double* __restrict const q = v.q;
        const double* __restrict const z = v.z;
        const double* __restrict const dd = d;
        const int32_t n = v.n;
        if (first) {
            for (int32_t e = 0; e < n; ++e) {
                p[e] = z[e];
                q[e] = dd[e] * p[e];
            }
        } else {
            for (int32_t e = 0; e < n; ++e) {
                p[e] = z[e] + beta * p[e];
                q[e] = dd[e] * p[e];
            }
        }
        // Row i adds its connections to q(i) and to the q of their other
        // ends, all later nodes: q(i) is complete at the end of its row.
        double sum = pq, largest = pmax;
        for (int32_t i = 0; i < n; ++i) {
            const double pi = p[i];
            double qi = q[i];
            for (int32_t k = start[i]; k < start[i + 1]; ++k) {
                const int32_t j = col[k];
                qi += a[k] * p[j];
                q[j] += a[k] * pi;
            }
            q[i] = qi;
            sum += pi * qi;
            largest = larger(largest, std::fabs(pi));
        }
        pq = sum;
        pmax = largest;
    }
    // Row j of the forward sweep, with the update that rides along.
    template <Update U>
    void forwardRow(const Vectors& v, double alpha, int32_t j) const {
        double* __restrict const z = v.z;
        if constexpr (U == Update::all) v.x[j] += alpha * v.p[j];
        if constexpr (U != Update::none) v.r[j] -= alpha * v.q[j];
        double zj = v.r[j];
        for (int32_t k = lowStart[j]; k < lowStart[j + 1]; ++k) zj -= z[lowCol[k]] * lowFactor[k];
        z[j] = zj;
    }
    // Row i of the diagonal step and the backward sweep.
    void backwardRow(const Vectors& v, int32_t i) const {
        double* __restrict const z = v.z;
        double zi = scaled(z[i], piv[i]);
        for (int32_t k = start[i + 1] - 1; k >= start[i]; --k) zi -= z[col[k]] * c[k];
        z[i] = zi;
    }
    template <Update U>
    void step(const Vectors& v, double alpha) const {
        for (int32_t j = 0; j < v.n; ++j) forwardRow<U>(v, alpha, j);
        for (int32_t i = v.n - 1; i >= 0; --i) backwardRow(v, i);
    }
};

// Runs body(begin, end) over the rows [0, n) in chunks of kSumChunk rows,
// the members of the team taking them in turn.
template <typename Body>
void forChunks(PARALLEL::Team& team, int32_t n, Body body) {
    const int32_t chunks = (n + kSumChunk - 1) / kSumChunk;
    std::atomic<int32_t> next{0};
    auto pass = [&](int32_t) {
        for (int32_t chunk = next.fetch_add(1); chunk < chunks; chunk = next.fetch_add(1))
            body(chunk * kSumChunk, std::min(n, (chunk + 1) * kSumChunk));
    };
    team.run(pass);
}

// The iteration over the grouped rows shared by a team, with the plan of
// the rows (planBlocks). Each row's terms are added in the order of the
// single thread's walk, so every value is the same to the last bit:
//   - the product gathers q(i) in the row of i, first the terms of the
//     earlier neighbours in list order (what the walk adds to q(i) from
//     their rows), then those of its own row; p = z + beta p is a pass of
//     its own before it, as the rows read p of their neighbours;
//   - the sweeps take each block whole once the blocks it waits for are
//     done;
//   - (p, q) is summed node by node in order on the calling thread, behind
//     the other members' product chunk by chunk; the largest |p| of the
//     members' largest.
struct SharedRowKernel : RowKernel {
    const Rows* plan;
    const double* lowValue;
    PARALLEL::Team* team;
    std::atomic<uint32_t>* done;       // the blocks of the sweeps
    std::atomic<uint32_t>* chunkDone;  // the chunks of rows of the product
    uint32_t* pass;                    // the number of the last pass
    double* largest;                   // member t's at [8 t], a cache line apart

    // The end of an iteration: the team learns from the rounds how many of
    // its members to work with.
    void lap() const { team->lap(); }

    void product(const Vectors& v, bool first, double beta, double& pq, double& pmax) const {
        // A team down to its caller walks the rows as one thread does, with
        // the same sums.
        if (team->active() == 1) return RowKernel::product(v, first, beta, pq, pmax);
        double* __restrict const p = v.p;
        double* __restrict const q = v.q;
        const double* __restrict const z = v.z;
        const int32_t n = v.n;
        const int32_t chunks = (n + kSumChunk - 1) / kSumChunk;
        const auto end = [n](int32_t chunk) { return std::min(n, (chunk + 1) * kSumChunk); };
        forChunks(*team, n, [&](int32_t from, int32_t to) {
            if (first) {
                for (int32_t e = from; e < to; ++e) p[e] = z[e];
            } else {
                for (int32_t e = from; e < to; ++e) p[e] = z[e] + beta * p[e];
            }
        });
        // The members take the chunks of rows in turn; the caller sums
        // (p, q) behind them chunk by chunk in order, taking a chunk itself
        // whenever the next one to sum is not yet taken.
        const uint32_t now = ++*pass;
        std::fill_n(largest, 8 * static_cast<size_t>(team->members()), 0.0);
        std::atomic<int32_t> taken{0};
        const auto form = [&](int32_t chunk, double& big) {
            for (int32_t i = chunk * kSumChunk; i < end(chunk); ++i) {
                const double pi = p[i];
                double qi = d[i] * pi;
                for (int32_t k = lowStart[i]; k < lowStart[i + 1]; ++k) qi += lowValue[k] * p[lowCol[k]];
                for (int32_t k = start[i]; k < start[i + 1]; ++k) qi += a[k] * p[col[k]];
                q[i] = qi;
                big = larger(big, std::fabs(pi));
            }
            chunkDone[chunk].store(now, std::memory_order_release);
        };
        double sum = pq;
        auto gather = [&](int32_t t) {
            double big = 0.0;
            if (t == 0) {
                for (int32_t chunk = 0; chunk < chunks; ++chunk) {
                    uint32_t spins = 0;
                    while (chunkDone[chunk].load(std::memory_order_acquire) != now) {
                        if (taken.load(std::memory_order_relaxed) < chunks) {
                            const int32_t mine = taken.fetch_add(1);
                            if (mine < chunks) form(mine, big);
                        } else {
                            PARALLEL::pauseWhileWaiting(spins);
                        }
                    }
                    for (int32_t i = chunk * kSumChunk; i < end(chunk); ++i) sum += p[i] * q[i];
                }
            } else {
                for (int32_t chunk = taken.fetch_add(1); chunk < chunks; chunk = taken.fetch_add(1)) form(chunk, big);
            }
            largest[8 * t] = big;
        };
        team->run(gather);
        pq = sum;
        double big = pmax;
        for (int32_t t = 0; t < team->members(); ++t) big = larger(big, largest[8 * t]);
        pmax = big;
    }
    // A sweep: every member takes the blocks of its slices in turn, then
    // those of the others that no member has taken yet; a member that must
    // wait for a block no member has taken takes it itself. A block's state
    // is 2 s once taken in sweep s and 2 s + 1 once done, so that a block is
    // waited for only while a member works on it.
    template <typename Row>
    void sweep(const std::vector<int32_t>& order, const std::vector<int32_t>& orderStart,
               const std::vector<int32_t>& needStart, const std::vector<int32_t>& needs, bool forward,
               Row row) const {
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
            if (forward) {
                for (int32_t i = begin[b]; i < begin[b + 1]; ++i) row(i);
            } else {
                for (int32_t i = begin[b + 1] - 1; i >= begin[b]; --i) row(i);
            }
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
    void step(const Vectors& v, double alpha) const {
        if (team->active() == 1) return RowKernel::step<U>(v, alpha);
        sweep(plan->forwardOrder, plan->forwardOrderStart, plan->forwardNeedStart, plan->forwardNeeds, true,
              [&](int32_t j) { forwardRow<U>(v, alpha, j); });
        sweep(plan->backwardOrder, plan->backwardOrderStart, plan->backwardNeedStart, plan->backwardNeeds, false,
              [&](int32_t i) { backwardRow(v, i); });
    }
};

// The iteration from the first preconditioned residual in z.
// Returns the status.
template <typename Kernel>
int32_t iterate(const Kernel& kernel, const Vectors& v, const double* d, const double* a,
                const int32_t* nodes, const double* rs, double* w, int32_t m, const ZeroPivot* zeroPivots,
                int32_t zeroCount, float tolr, int32_t limit, double& tolerance, int32_t& it, double& dmax) {
    const int32_t n = v.n;
    double rz = dot(v.r, v.z, n);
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
        if (dmax < tolerance || it > limit) {
            advance(v, alpha);
            if (dmax < tolerance) {
                for (int32_t e = 0; e < zeroCount; ++e) v.x[zeroPivots[e].node] = zeroPivots[e].head;
                bool converged = true;
                if (tolr != 0.0f) {
                    residual(d, a, nodes, rs, v.x, w, n, m);
                    for (int32_t e = 0; e < zeroCount; ++e) w[zeroPivots[e].node] = 0.0;
                    double rmax = 0.0;
                    for (int32_t e = 0; e < n; ++e) rmax = larger(rmax, std::fabs(w[e]));
                    if (rmax > tolr && dmax > 1e-12) {
                        tolerance = 0.1f * std::fmin(static_cast<float>(tolerance), static_cast<float>(dmax));
                        converged = false;
                    }
                }
                if (converged) return 0;
            }
            if (it > limit) return 5;
            ++it;
            kernel.template step<Update::residual>(v, alpha);
        } else {
            ++it;
            kernel.template step<Update::all>(v, alpha);
        }
        // (r, z) of the previous step is 0 only after a step of length 0:
        // the direction starts anew instead of dividing by it.
        const double rzNext = dot(v.r, v.z, n);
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
    const auto chunkDone = std::make_unique<std::atomic<uint32_t>[]>(static_cast<size_t>(n / kSumChunk) + 1);
    std::vector<double> largest(8 * static_cast<size_t>(members));
    uint32_t pass = 0;
    const SharedRowKernel kernel{{{dd, a, pv, cc}, start, col, lowStart, lowCol, factor},
                                 &rows,
                                 value,
                                 &team,
                                 done.get(),
                                 chunkDone.get(),
                                 &pass,
                                 largest.data()};

    // Incomplete factorisation.
    kernel.sweep(rows.forwardOrder, rows.forwardOrderStart, rows.forwardNeedStart, rows.forwardNeeds, true,
                 [&](int32_t j) {
                     double pj = dd[j];
                     for (int32_t l = lowStart[j]; l < lowStart[j + 1]; ++l) {
                         const double pi = pv[lowCol[l]];
                         if (std::fabs(pi) > 1e-25) {
                             const double f = value[l] / pi;
                             factor[l] = f;
                             pj -= value[l] * f;
                         } else {
                             factor[l] = 0.0;
                         }
                     }
                     pv[j] = pj;
                 });
    // The zero pivots in list order: one for each connection of such a node
    // (looked for by the members first: most systems have none).
    std::atomic<bool> anyZero{false};
    forChunks(team, n, [&](int32_t from, int32_t to) {
        bool found = false;
        for (int32_t i = from; i < to; ++i) found |= !(std::fabs(pv[i]) > 1e-25);
        if (found) anyZero.store(true, std::memory_order_relaxed);
    });
    std::array<ZeroPivot, kMaxZeroPivots> zeroPivots;
    int32_t zeroCount = 0;
    for (int32_t i = 0; i < n && anyZero.load(std::memory_order_relaxed); ++i) {
        if (std::fabs(pv[i]) > 1e-25) continue;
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
    kernel.step<Update::none>(v, 0.0);
    return iterate(kernel, v, dd, a, args.ind.data(), rs, args.w.data(), m, zeroPivots.data(), zeroCount,
                   args.tolr, args.maxit, tolerance, it, dmax);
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
        if (std::fabs(pv[i]) > 1e-25) {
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
        const RowKernel kernel{{dd, a, pv, cc},      rows.start.data(),  rows.col.data(),
                               rows.lowStart.data(), rows.lowCol.data(), rows.lowFactor.data()};
        kernel.step<Update::none>(v, 0.0);
        status = iterate(kernel, v, dd, a, nodes, args.rs.data(), args.w.data(), m, zeroPivots.data(),
                         zeroCount, args.tolr, args.maxit, tolerance, it, dmax);
    } else {
        rows = Rows{};  // not grouped: its memory goes back at once
        const ListKernel kernel{{dd, a, pv, cc}, nodes, m};
        kernel.step<Update::none>(v, 0.0);
        status = iterate(kernel, v, dd, a, nodes, args.rs.data(), args.w.data(), m, zeroPivots.data(),
                         zeroCount, args.tolr, args.maxit, tolerance, it, dmax);
    }
    args.maxit = it;
    args.tolh = static_cast<float>(dmax);
    GEOTIME(2, "linucg");
}
