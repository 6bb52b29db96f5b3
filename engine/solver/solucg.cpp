#include "solucg.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/register/current_interval.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/numerics/linucgd.h"
#include "foundation/store/memory.h"
#include "foundation/base/parallel.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace {

constexpr double kYear = 31557600.0;

// The power of two that brings the largest conductance between the nodes
// to between 0.5 and 1 (0 where no connection conducts): the solver's tests
// of a vanishing pivot then judge the terms against the system's own size,
// so that a model whose conductivities lie far below 1e-15 m/s (#kfmin
// lowered) is solved as the same model of ordinary conductivities. A power
// of two scales every term, and every step of the iteration, exactly.
int systemScale(std::span<const double> ad, int32_t m) {
    double largest = 0.0;
    for (int32_t k = 0; k < m; ++k)
        if (std::isfinite(ad[k])) largest = std::max(largest, std::fabs(ad[k]));
    if (!(largest > 0.0)) return 0;
    int power = 0;
    std::frexp(largest, &power);
    return -power;
}

// The terms and right-hand sides of the equations times 2^power.
void scaleSystem(std::span<double> d, std::span<double> ad, std::span<double> rs, int32_t n, int32_t m,
                 int power) {
    if (power == 0) return;
    for (int32_t i = 0; i < n; ++i) {
        d[i] = std::ldexp(d[i], power);
        rs[i] = std::ldexp(rs[i], power);
    }
    for (int32_t k = 0; k < m; ++k) ad[k] = std::ldexp(ad[k], power);
}

// A level node of a given flow (a well or lake at its rate: an own term of
// at most kRateOwnTerm) passes its flow whole to the nodes at the other
// ends of its connections. Where a connection outweighs the further terms
// of the node at its other end more than kPendantRatio times (a screen of
// ordinary conductivity in a tight aquifer, in one layer or in several),
// the products of the heads with it leave that node's further terms below
// the rounding of the sums, and the residual the solve may leave (the
// rounding of its terms, some 1e-13 of their products with the heads) a
// per cent of the flows or more. Such a connection is solved at
// kSolvedRatio times those terms, without the node's own term (the node's
// other connections as they are, so that each keeps its share of the
// flow), and the node's head is put back at the balance of its flow over
// its whole conductances after the solve. A node of one connection passes
// its flow whole at any share; between the cells of several connections
// the resistance solved, a ten-thousandth of each cell's own way on, bears
// on no head the tables show.
constexpr double kRateOwnTerm = 1e-20;
constexpr double kPendantRatio = 1e6;
constexpr double kSolvedRatio = 1e4;
// The share of its connections above which such a node's own term is more
// than a mark.
constexpr double kMarkShare = 1e-12;
// The head changes whose rate a solve of such connections measures before
// its heads may settle. Its first change is no measure of how far the heads
// still are: the cells joined at 1e4 times their own terms move with the
// node as one, which a step of the iteration approaches only over several
// (a solve of the tight well's strip that started 0.18 mm from its
// solution moved 0.024 mm in its first and ended there).
constexpr int32_t kJoinedRateChanges = 2;

}  // namespace

int32_t levelNodeCount(int32_t n, int32_t& status) {
    MEMORYMOD::Binding bind(status);
    const std::span<const double> h0 = bind.optional<const double>(ARR::solh0);
    if (status != 0 || h0.empty()) return 0;
    return n - static_cast<int32_t>(std::min(h0.size(), static_cast<size_t>(std::max(n, 0))));
}

std::vector<Pendant> findPendants(std::span<const double> ad, std::span<const double> d,
                                  std::span<const int32_t> ind, int32_t n, int32_t m, int32_t levelNodes) {
    levelNodes = std::clamp(levelNodes, 0, n);
    // Per node its connections and their sum, and those to nodes that are
    // no level node (summed apart: a cell's further terms, which a screen
    // far above them would leave to the rounding of a sum with it).
    std::vector<int32_t> count(static_cast<size_t>(n), 0), further(static_cast<size_t>(n), 0);
    std::vector<double> sum(static_cast<size_t>(n), 0.0), rest(static_cast<size_t>(n), 0.0);
    std::vector<std::vector<PendantLink>> links(static_cast<size_t>(levelNodes));
    for (int32_t k = 0; k < m; ++k) {
        if (!(ad[k] > 0.0)) continue;
        const int32_t i = ind[2 * k] - 1, j = ind[2 * k + 1] - 1;
        for (const auto& [end, other] : {std::pair{i, j}, std::pair{j, i}}) {
            ++count[end];
            sum[end] += ad[k];
            if (end < levelNodes) links[end].push_back({k, other, ad[k], 1.0});
            if (other >= levelNodes) {
                ++further[end];
                rest[end] += ad[k];
            }
        }
    }
    std::vector<Pendant> pendants;
    for (int32_t i = 0; i < levelNodes; ++i) {
        if (count[i] == 0 || !(d[i] >= 0.0 && d[i] <= kRateOwnTerm)) continue;
        // The own term only marks the node: where it is not negligible
        // beside its connections (a well in cells of 1e-20 m/s) it would
        // take its own flow from the node's head.
        const bool marked = d[i] > kMarkShare * sum[i];
        Pendant p{i, d[i], std::move(links[i])};
        bool solvedAtShare = false;
        for (PendantLink& link : p.links) {
            const size_t e = static_cast<size_t>(link.other);
            const double terms = std::fabs(d[e]) + rest[e];
            if (further[e] >= 1 && terms > 0.0 && link.conductance > kPendantRatio * terms) {
                link.share = kSolvedRatio * terms / link.conductance;
                solvedAtShare = true;
            }
        }
        if (solvedAtShare || marked) pendants.push_back(std::move(p));
    }
    return pendants;
}

void solvePendantsAtShare(std::span<const Pendant> pendants, std::span<double> ad, std::span<double> d,
                          std::span<const double> rs, std::span<double> x, bool forward) {
    for (const Pendant& p : pendants) {
        // The node's head at the balance of its flow over its connections
        // as they stand, each from its other end's head.
        double conductance = 0.0, weighted = 0.0;
        bool atShare = false;
        for (const PendantLink& link : p.links) {
            const double c = forward ? link.share * link.conductance : link.conductance;
            conductance += c;
            weighted += c * x[link.other];
            atShare = atShare || link.share < 1.0;
            // After the solve the matrix is completed: the other end's
            // diagonal takes the whole conductance, the connection its
            // negative.
            if (forward) {
                ad[link.connection] = c;
            } else {
                ad[link.connection] = 0.0 - c;
                d[link.other] += c - link.share * c;
            }
        }
        d[p.node] = forward ? 0.0 : d[p.node] + p.own;
        if (!atShare || !(conductance > 0.0)) continue;
        x[p.node] = weighted / conductance + rs[p.node] / conductance;
    }
}

namespace {

// The 13-character name of system node i (1-based).
bool nodeName(int32_t i, std::string& name, int32_t& status) {
    name.assign(13, ' ');
    GEONAG(i, name, status);
    name.resize(13, ' ');
    return status == 0;
}

// Starts the safe replacement of a text file (written beside it on a unit
// of its own, SAFEFILE); TALVERON 30 when it cannot be started.
bool openText(const std::string& file, SAFEFILE::Replacement& out, int32_t& status) {
    if (SAFEFILE::begin(file, false, out)) return true;
    CATMESS("TALVERON", 30, CatValues().a(file, 64), status);
    return false;
}

// Puts the file in place; TALVERON 30 when it could not be written whole
// (the file of before then stays).
void closeText(SAFEFILE::Replacement& out, const std::string& file, int32_t& status) {
    const bool written = std::ferror(UNITS::handle(out.unit)) == 0;
    // A diagnostic file: it does not wait for the disk.
    SAFEFILE::Unsynced unsynced;
    if (!written) SAFEFILE::discard(out);
    if (!written || !SAFEFILE::commit(out)) CATMESS("TALVERON", 30, CatValues().a(file, 64), status);
}

void putLine(int32_t unit, const std::string& line) {
    std::FILE* f = UNITS::handle(unit);
    std::fputs(line.c_str(), f);
    std::fputc('\n', f);
}

// Writes a text file of a header line and count lines; line(k, text)
// forms line k (from 0) and returns false when it cannot (status set).
template <typename LineFn>
void writeTextFile(const std::string& file, std::string_view header, int32_t count, LineFn line,
                   int32_t& status) {
    SAFEFILE::Replacement out;
    if (!openText(file, out, status)) return;
    const int32_t unit = out.unit;
    putLine(unit, std::string(header));
    std::string text;
    for (int32_t k = 0; k < count && status == 0; ++k)
        if (line(k, text)) putLine(unit, text);
    int32_t closeStatus = 0;
    closeText(out, file, closeStatus);
    if (status == 0) status = closeStatus;
}

std::string number(double value) {
    return exponentText(value, 13, 5);
}

// pivot.err: per node its number, name, own term, right-hand side and start
// head as stored, then the other end and the conductance of each of its
// connections in list order.
void writePivotFile(int32_t n, int32_t m, int32_t& status) {
    std::vector<double> d(static_cast<size_t>(n)), rs(static_cast<size_t>(n)), x(static_cast<size_t>(n));
    std::vector<double> ad(static_cast<size_t>(m));
    std::vector<int32_t> ind(2 * static_cast<size_t>(m));
    MEMRDD(MEMORYMOD::required(ARR::sold, status), d, status);
    if (status == 0) MEMRDD(MEMORYMOD::required(ARR::solrs, status), rs, status);
    if (status == 0) MEMRDI(MEMORYMOD::required(ARR::solind, status), ind, status);
    if (status == 0) MEMRDD(MEMORYMOD::required(ARR::solad, status), ad, status);
    if (status == 0) MEMRDD(MEMORYMOD::required(ARR::solx, status), x, status);
    if (status != 0) return;

    // The connections of each node in list order: first the node's own
    // entries, as a node meets each connection once per end.
    std::vector<int32_t> start(static_cast<size_t>(n) + 1, 0), at(2 * static_cast<size_t>(m));
    for (int32_t e = 0; e < 2 * m; ++e) ++start[ind[e]];
    for (int32_t i = 1; i <= n; ++i) start[i] += start[i - 1];
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (int32_t e = 0; e < 2 * m; ++e) at[fill[ind[e] - 1]++] = e;

    const std::string file = "pivot.err";
    SAFEFILE::Replacement out;
    if (!openText(file, out, status)) return;
    const int32_t unit = out.unit;
    GEOWORK("Write pivot.err", 0.0f);
    std::string name, other;
    char buf[160];
    for (int32_t i = 1; i <= n && status == 0; ++i) {
        GEOWORK("Write pivot.err", 0.1f + 100.0f * static_cast<float>(i) / static_cast<float>(n));
        if (!nodeName(i, name, status)) break;
        std::snprintf(buf, sizeof buf, " %11d %s %24.15E %24.15E %24.15E", i, name.c_str(), d[i - 1], rs[i - 1],
                      x[i - 1]);
        putLine(unit, buf);
        for (int32_t s = start[i - 1]; s < start[i] && status == 0; ++s) {
            const int32_t e = at[s];
            const int32_t k = e / 2;
            if (!nodeName(ind[e ^ 1], other, status)) break;
            std::snprintf(buf, sizeof buf, " %s %24.15E", other.c_str(), ad[k]);
            putLine(unit, buf);
        }
    }
    GEOWORK("Write pivot.err", 100.0f);
    int32_t closeStatus = 0;
    closeText(out, file, closeStatus);
    if (status == 0) status = closeStatus;
}

// The order in which the conjugate gradients take the nodes of a system
// whose level nodes have connections at their shares: those nodes last,
// after the cells they are joined to, every other node in its order. The
// incomplete factorisation takes the nodes in their order and keeps the
// pivots alone of what each elimination brings: a level node taken first
// joins its cells to each other through c_k c_l / G (G the sum of its
// connections), some 1e4 times their own terms, and the factorisation, which
// keeps none of those joins, takes the cells as held that much more
// strongly than they are. A step that moved them with the rest of the
// model then barely moved them: a solve that started a few tenths of a
// millimetre from its solution ended at its first iteration, its head
// change below #epsm, and the heads of the tight well's strip stayed there
// from step to step. Taken after its cells, such a node brings nothing to
// any other node, and its own pivot is what its cells leave of its
// connections.
struct NodeOrder {
    std::vector<int32_t> place;       // per node (from 0) its place in the order
    std::vector<int32_t> connection;  // per place in the list, the connection (from 0)
    std::vector<int32_t> ind;         // the connections' nodes as they were
    bool empty() const { return place.empty(); }
    // The node (from 1) at a place (from 1) of the order.
    int32_t original(int32_t at) const {
        const auto found = std::find(place.begin(), place.end(), at - 1);
        return found == place.end() ? at : static_cast<int32_t>(found - place.begin()) + 1;
    }
};

NodeOrder pendantsLast(std::span<const Pendant> pendants, std::span<const int32_t> ind, int32_t n, int32_t m) {
    NodeOrder order;
    std::vector<char> last(static_cast<size_t>(n), 0);
    bool any = false;
    for (const Pendant& p : pendants)
        for (const PendantLink& link : p.links)
            if (link.share < 1.0) {
                last[static_cast<size_t>(p.node)] = 1;
                any = true;
            }
    if (!any) return order;
    order.place.resize(static_cast<size_t>(n));
    int32_t next = 0;
    for (const char pass : {char{0}, char{1}})
        for (int32_t i = 0; i < n; ++i)
            if (last[static_cast<size_t>(i)] == pass) order.place[static_cast<size_t>(i)] = next++;
    // The connections grouped by their first node in the new order (the
    // lower of their ends), each group in the list's order.
    order.ind.assign(ind.begin(), ind.begin() + 2 * static_cast<std::ptrdiff_t>(m));
    std::vector<int32_t> start(static_cast<size_t>(n) + 1, 0);
    const auto first = [&](int32_t k) {
        return std::min(order.place[static_cast<size_t>(ind[2 * k] - 1)],
                        order.place[static_cast<size_t>(ind[2 * k + 1] - 1)]);
    };
    for (int32_t k = 0; k < m; ++k) ++start[static_cast<size_t>(first(k)) + 1];
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    order.connection.resize(static_cast<size_t>(m));
    for (int32_t k = 0; k < m; ++k) order.connection[static_cast<size_t>(start[static_cast<size_t>(first(k))]++)] = k;
    return order;
}

// Puts the system into the order (forward) or back from it; the list's
// nodes come back as they were.
void reorder(const NodeOrder& order, std::span<double> x, std::span<double> d, std::span<double> rs,
             std::span<double> ad, std::span<int32_t> ind, int32_t n, int32_t m, bool forward) {
    if (order.empty()) return;
    std::vector<double> copy(static_cast<size_t>(std::max(n, m)));
    for (std::span<double> values : {x, d, rs}) {
        std::copy(values.begin(), values.begin() + n, copy.begin());
        for (int32_t i = 0; i < n; ++i) {
            const size_t to = static_cast<size_t>(order.place[static_cast<size_t>(i)]);
            if (forward) {
                values[to] = copy[static_cast<size_t>(i)];
            } else {
                values[static_cast<size_t>(i)] = copy[to];
            }
        }
    }
    std::copy(ad.begin(), ad.begin() + m, copy.begin());
    for (int32_t at = 0; at < m; ++at) {
        const size_t k = static_cast<size_t>(order.connection[static_cast<size_t>(at)]);
        if (forward) {
            ad[static_cast<size_t>(at)] = copy[k];
            const int32_t a = order.place[static_cast<size_t>(order.ind[2 * k] - 1)] + 1,
                          b = order.place[static_cast<size_t>(order.ind[2 * k + 1] - 1)] + 1;
            ind[2 * static_cast<size_t>(at)] = std::min(a, b);
            ind[2 * static_cast<size_t>(at) + 1] = std::max(a, b);
        } else {
            ad[k] = copy[static_cast<size_t>(at)];
        }
    }
    if (!forward) std::copy(order.ind.begin(), order.ind.end(), ind.begin());
}

// The row layout of the conjugate gradients, kept from one solve of the run
// to the next: the connections of a model stay the same from step to step.
CgRows g_rows;

void releaseRows() {
    g_rows = CgRows{};
}

}  // namespace

void readEquationSystem(std::span<double> x, std::span<double> ad, std::span<double> d, std::span<double> rs,
                        std::span<int32_t> ind, int32_t& status) {
    MEMRDD(MEMORYMOD::required(ARR::sold, status), d, status);
    if (status == 0) MEMRDD(MEMORYMOD::required(ARR::solrs, status), rs, status);
    if (status == 0) MEMRDI(MEMORYMOD::required(ARR::solind, status), ind, status);
    if (status == 0) MEMRDD(MEMORYMOD::required(ARR::solad, status), ad, status);
    if (status != 0) return;
    PARALLEL::forRanges(ad.size(), size_t{1} << 20, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) ad[k] = std::max(ad[k], 0.0);
    });
    MEMRDD(MEMORYMOD::required(ARR::solx, status), x, status);
}

void largestHeadChange(std::span<const double> x, std::span<double> start, int32_t n, float& change,
                       int32_t& node, int32_t& status) {
    MEMRDD(MEMORYMOD::required(ARR::solx, status), start, status);
    if (status != 0) return;
    double largest = -1.0;
    node = n > 0 ? 1 : 0;
    for (int32_t i = 0; i < n; ++i) {
        double c = std::fabs(x[i] - start[i]);
        if (std::isnan(c)) c = HUGE_VAL;
        if (c > largest) {
            largest = c;
            node = i + 1;
        }
    }
    change = static_cast<float>(std::min(std::max(largest, 0.0), static_cast<double>(kLargestReportedChange)));
}

void startGivenHeads(std::span<double> x, std::span<const double> ad, std::span<const double> d,
                     std::span<const double> rs, std::span<const int32_t> ind, int32_t n, int32_t m) {
    // The connections and then the nodes in parts on the cores; a node met
    // by connections of several parts is marked by each of them.
    constexpr size_t kGrain = size_t{1} << 17;
    std::vector<char> coupled(static_cast<size_t>(n), 0);
    PARALLEL::forRanges(static_cast<size_t>(m), kGrain, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            if (ad[k] == 0.0) continue;
            std::atomic_ref<char>(coupled[static_cast<size_t>(ind[2 * k] - 1)]).store(1, std::memory_order_relaxed);
            std::atomic_ref<char>(coupled[static_cast<size_t>(ind[2 * k + 1] - 1)]).store(1, std::memory_order_relaxed);
        }
    });
    PARALLEL::forRanges(static_cast<size_t>(n), kGrain, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            if (coupled[i] == 0 && d[i] != 0.0) x[i] = rs[i] / d[i];
    });
}

bool allFinite(std::span<const double> values, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

void writeEquationDump(std::string_view suffix, std::span<const double> d, std::span<const double> ad,
                       std::span<const int32_t> ind, std::span<const double> rs, std::span<const double> x,
                       int32_t n, int32_t m, int32_t& status) {
    std::vector<double> start(static_cast<size_t>(n));
    MEMRDD(MEMORYMOD::required(ARR::solx, status), start, status);
    if (status != 0) return;
    const std::string tail = std::string(suffix) + ".txt";
    std::string name, other;
    const auto nodeLine = [&](int32_t i, double first, double second, std::string& line) {
        if (!nodeName(i, name, status)) return false;
        line = name + ";" + number(first) + ";" + number(second);
        return true;
    };
    writeTextFile("d_rs" + tail, "name(i); d(i); rs(i)", n,
                  [&](int32_t k, std::string& line) { return nodeLine(k + 1, d[k], rs[k], line); }, status);
    if (status != 0) return;
    writeTextFile(
        "ad" + tail, "i; j; ad(i,j)", m,
        [&](int32_t k, std::string& line) {
            if (!nodeName(ind[2 * k], name, status) || !nodeName(ind[2 * k + 1], other, status)) return false;
            line = name + "; " + other + ";" + number(ad[k]);
            return true;
        },
        status);
    if (status != 0) return;
    writeTextFile("x" + tail, "name(i); x(i); xa(i)", n,
                  [&](int32_t k, std::string& line) { return nodeLine(k + 1, x[k], start[k], line); }, status);
    if (status == 0) CONSOLE::writeFree("d, ad, rs, x saved");
}

double stepWaterTolerance(std::span<const double> x, std::span<const double> ad, std::span<const double> d,
                          std::span<const double> rs, std::span<const int32_t> ind, int32_t n, int32_t m,
                          int32_t& status) {
    // The start heads of the sub-step for the grid volumes, which follow the
    // level nodes of wells and lakes; those and the given heads count with
    // their heads of now.
    std::vector<double> start(x.begin(), x.begin() + n);
    MEMORYMOD::Binding bind(status);
    const std::span<const double> h0 = bind.optional<const double>(ARR::solh0);
    if (status != 0) return 0.0;
    const int32_t ngrid = static_cast<int32_t>(std::min(h0.size(), static_cast<size_t>(n)));
    if (ngrid > 0) {
        std::vector<char> coupled(static_cast<size_t>(n), 0);
        for (int32_t k = 0; k < m; ++k)
            if (ad[k] != 0.0) coupled[ind[2 * k] - 1] = coupled[ind[2 * k + 1] - 1] = 1;
        const int32_t offset = n - ngrid;
        for (int32_t i = offset; i < n; ++i)
            if (coupled[i] != 0 && std::isfinite(h0[i - offset])) start[i] = h0[i - offset];
    }
    // What the start heads leave unbalanced (the sources and the change of
    // the flows the step must carry), the water that moves between the
    // nodes at them, and the size of the terms of the equations at the heads
    // of now, whose rounding no solve gets below.
    std::vector<double> r(static_cast<size_t>(n)), size(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        r[i] = rs[i] - d[i] * start[i];
        size[i] = std::fabs(d[i] * x[i]) + std::fabs(rs[i]);
    }
    double moved = 0.0;
    for (int32_t k = 0; k < m; ++k) {
        const int32_t i = ind[2 * k] - 1, j = ind[2 * k + 1] - 1;
        const double q = ad[k] * (start[i] - start[j]);
        r[i] -= q;
        r[j] += q;
        moved += std::fabs(q);
        size[i] += ad[k] * (std::fabs(x[i]) + std::fabs(x[j]));
        size[j] += ad[k] * (std::fabs(x[i]) + std::fabs(x[j]));
    }
    double unbalanced = 0.0, rounding = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        unbalanced += std::fabs(r[i]);
        rounding += size[i];
    }
    double share = kStepWaterShare * (unbalanced + moved);
    // A steady run judges its balance by the nodes' net flows, of which the
    // water moving between the nodes is no part: its solves leave at most
    // kSteadyFlowShare of the flows that enter and leave the nodes from
    // outside (the sources and sinks, the given heads' exchange and the
    // storage, each node's own terms at the heads of now).
    if (RUN.control.flowRegime == 1 && RUN.control.epsst < 1e37f) {
        double external = 0.0;
        for (int32_t i = 0; i < n; ++i)
            if (std::isfinite(rs[i] - d[i] * x[i])) external += std::fabs(rs[i] - d[i] * x[i]);
        share = std::min(share, kSteadyFlowShare * external);
    }
    const double tolerance = std::max(share, kResidualRounding * rounding);
    return std::isfinite(tolerance) ? tolerance : 0.0;
}

void SOLUCG(const ConjugateGradientSystem& system, float& tol, int32_t& code, int32_t& iter, int32_t& node,
            int32_t& status) {
    const auto& [x, ad, d, rs, ind, w1, w2, w3, w4, w5, w6, wc, n, m, carriesWater] = system;
    status = 0;
    readEquationSystem(x, ad, d, rs, ind, status);
    if (status != 0) {
        CATERR("solucg");
        return;
    }

    startGivenHeads(x, ad, d, rs, ind, n, m);

    // Residual check only for fine tolerances: 0.05 m3 over the output
    // interval (at most a year) as a flow.
    float tolh = tol;
    float tolr = 0.0f;
    if (static_cast<double>(tolh) <= 1e-8) {
        const double interval = intervalEnd() - intervalStart();
        tolr = static_cast<float>(0.05 / (interval > 0.0 ? std::min(interval, kYear) : kYear));
    }
    // The level nodes of wells and lakes come before the grid volumes; the
    // connections of those at their rate are solved at their shares, and
    // the water the solve must carry is judged on the system as solved.
    const int32_t levelNodes = levelNodeCount(n, status);
    if (status != 0) {
        CATERR("solucg");
        return;
    }
    const std::vector<Pendant> pendants = findPendants(ad, d, ind, n, m, levelNodes);
    solvePendantsAtShare(pendants, ad, d, rs, x, true);
    LinucgdArguments cg{d, ad, ind, rs, x, w1, w2, w3, w4, w5, w6, wc, n, m};
    cg.tolh = tolh;
    cg.tolr = tolr;
    if (carriesWater) {
        cg.tolrSum = stepWaterTolerance(x, ad, d, rs, ind, n, m, status);
        if (status != 0) {
            CATERR("solucg");
            return;
        }
    }
    cg.maxit = 1000;
    cg.kept = &g_rows;
    // Solved at the scale of its largest conductance, the residual tests
    // alike; the terms are given back as they were.
    const int power = systemScale(ad, m);
    scaleSystem(d, ad, rs, n, m, power);
    cg.tolr = static_cast<float>(std::ldexp(static_cast<double>(cg.tolr), power));
    cg.tolrSum = std::ldexp(cg.tolrSum, power);
    const NodeOrder order = pendantsLast(pendants, ind, n, m);
    reorder(order, x, d, rs, ad, ind, n, m, true);
    if (!order.empty()) cg.rateChanges = kJoinedRateChanges;
    int32_t solverStatus = 0;
    LINUCGD(cg, solverStatus);
    reorder(order, x, d, rs, ad, ind, n, m, false);
    scaleSystem(d, ad, rs, n, m, -power);
    solvePendantsAtShare(pendants, ad, d, rs, x, false);
    tolh = cg.tolh;
    const int32_t pivotNode = order.original(cg.node);
    iter = cg.maxit;

    if (!RUN.unattended && RUN.control.textDump) {
        const bool english = INSTALL.language == 1;
        if (AFFIRM(english ? "ASCII output of coefficients of the linear equation system"
                           : "ASCII-Ausgabe der Koeffizienten des lin. Gleichungssystems",
                   false)) {
            writeEquationDump("", d, ad, ind, rs, x, n, m, status);
            if (status != 0) {
                CATERR("solucg");
                return;
            }
        }
    }

    // A converged solve must hold finite heads only.
    if (solverStatus == 0 && !allFinite(x, n)) solverStatus = 5;
    if (solverStatus == 0) {
        MEMWTD(MEMORYMOD::required(ARR::solx, status), x, status);
        if (status != 0) {
            CATERR("solucg");
            return;
        }
        code = kSolverConverged;
    } else if (solverStatus == 4) {
        if (AFFIRM("Write pivot.err", false)) {
            writePivotFile(n, m, status);
            if (status != 0) {
                CATERR("solucg");
                return;
            }
        }
        std::string name;
        if (!nodeName(pivotNode, name, status)) {
            CATERR("solucg");
            return;
        }
        CATMESS("SOLVER", 40, CatValues().a(name, 13), status);
        CATERR("solucg");
    } else {
        largestHeadChange(x, w1, n, tol, node, status);
        if (status != 0) {
            CATERR("solucg");
            return;
        }
        code = kSolverNotConverged;
    }
}

void SOLUCG_RELEASE() {
    releaseRows();
}

VELDRA_SUBSYSTEM(cg_rows, releaseRows)
