// Node values of a contour grid as both programs complete them: the gap
// filling, the edge interpolation and the perturbation lines.
#include "contour_nodes.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "contour_grid.h"
#include "foundation/numerics/linucg.h"
#include "foundation/base/subsystem.h"
#include "foundation/numerics/linucgd.h"
#include "foundation/base/utilit90.h"

namespace CONTOUR_NODES {

namespace {

// Whether the solve of the last gap filling converged.
bool g_converged = true;

// Node states of the straight runs (bound 1e35) and of the system (bound
// 1e37).
bool runValue(double z) {
    return std::fabs(z) < 1e35;
}
bool runStop(double z) {
    return z > 1e35;
}
bool runGap(double z) {
    return z <= -1e35;
}
bool outside(double z) {
    return z > 1e37;
}
bool open(double z) {
    return z < -1e37;
}
bool gridMark(int32_t m) {
    return m >= 0 && m <= kLastGridMark;
}

// The weight of the link between two grid lines; lines that coincide are
// linked as if a millimetre apart.
double weight(double a, double b) {
    return 1.0 / std::max(b - a, 1e-3);
}

// An empty first or last node of a line of n >= 4 nodes (coordinates c)
// on the straight line through its nodes 2 and 4 (n-1 and n-3): values
// read through value, written through out.
template <class Read, class Write>
void extrapolatedEnds(Read value, Write out, size_t n, std::span<const double> c) {
    if (n < 4) return;
    if (runGap(value(0)) && runValue(value(1)) && runValue(value(3)) && c[3] != c[1])
        out(0) = value(1) + (c[0] - c[1]) * (value(3) - value(1)) / (c[3] - c[1]);
    const size_t e = n - 1;
    if (runGap(value(e)) && runValue(value(e - 1)) && runValue(value(e - 3)) && c[e - 3] != c[e - 1])
        out(e) = value(e - 1) + (c[e] - c[e - 1]) * (value(e - 3) - value(e - 1)) / (c[e - 3] - c[e - 1]);
}

// The straight runs along one line of nodes (a row or a column): n nodes
// from first at step stride, their coordinates c; values read from z,
// written into W.
void runs(std::span<const float> z, std::span<double> W, std::span<const int32_t> marks, size_t first,
          size_t stride, size_t n, std::span<const double> c, bool extrapolate, int32_t longestRun,
          bool onlyEmpty) {
    auto Z = [&](size_t k) -> double { return z[first + k * stride]; };
    auto out = [&](size_t k) -> double& { return W[first + k * stride]; };
    auto mark = [&](size_t k) { return marks[first + k * stride]; };
    if (extrapolate) extrapolatedEnds(Z, out, n, c);
    size_t a = 0;
    while (a + 1 < n) {
        const int32_t ma = mark(a);
        if (!(runValue(Z(a)) && gridMark(ma))) {
            ++a;
            continue;
        }
        size_t t = a + 1;
        bool ended = false;
        while (t < n) {
            if (mark(t) != ma || runStop(Z(t))) break;
            if (runValue(Z(t))) {
                ended = true;
                break;
            }
            ++t;
        }
        if (ended && (longestRun <= 0 || t - a <= static_cast<size_t>(longestRun))) {
            const double span = c[t] - c[a];
            for (size_t e = a + 1; e < t; ++e) {
                if (onlyEmpty && runValue(out(e))) continue;
                out(e) = span != 0.0 ? Z(a) + (Z(t) - Z(a)) / span * (c[e] - c[a]) : Z(a);
            }
        }
        a = t;
    }
}

// An empty first or last node of a line of at least 4 nodes from the
// values its nodes 2 and 4 (n-1 and n-3) hold after the runs: the edge
// nodes between two centres, whose neighbours the runs filled, and then
// the corners, whose neighbours along the edge the first extrapolation
// gave, so that a plane is held at every node of the edge.
void edgeNodes(std::span<double> W, size_t first, size_t stride, size_t n, std::span<const double> c) {
    auto at = [&](size_t k) -> double& { return W[first + k * stride]; };
    extrapolatedEnds(at, at, n, c);
}

// The straight runs along every column of nodes (nx columns of ny nodes).
// A column's nodes lie a whole row apart, so that a walk down one column
// meets a new cache line at every node; the columns are therefore copied
// side by side a block at a time, row by row, walked as runs does along a
// row, and their values copied back. Every column is walked exactly as in
// place: a column's runs read and write only its own nodes.
void columnRuns(std::span<const float> z, std::span<double> W, std::span<const int32_t> marks, size_t nx,
                size_t ny, std::span<const double> c, bool extrapolate, int32_t longestRun, bool onlyEmpty) {
    constexpr size_t kBlock = 16;
    std::vector<float> zc;
    std::vector<int32_t> mc;
    std::vector<double> wc;
    try {
        zc.resize(kBlock * ny);
        mc.resize(kBlock * ny);
        wc.resize(kBlock * ny);
    } catch (const std::exception&) {
        for (size_t i = 0; i < nx; ++i) runs(z, W, marks, i, nx, ny, c, extrapolate, longestRun, onlyEmpty);
        return;
    }
    for (size_t first = 0; first < nx; first += kBlock) {
        const size_t columns = std::min(kBlock, nx - first);
        for (size_t j = 0; j < ny; ++j) {
            const size_t row = j * nx + first;
            for (size_t b = 0; b < columns; ++b) {
                zc[b * ny + j] = z[row + b];
                mc[b * ny + j] = marks[row + b];
                wc[b * ny + j] = W[row + b];
            }
        }
        for (size_t b = 0; b < columns; ++b) runs(zc, wc, mc, b * ny, 1, ny, c, extrapolate, longestRun, onlyEmpty);
        for (size_t j = 0; j < ny; ++j) {
            const size_t row = j * nx + first;
            for (size_t b = 0; b < columns; ++b) W[row + b] = wc[b * ny + j];
        }
    }
}

int32_t kilobytes(double bytes) {
    return static_cast<int32_t>(std::min(bytes / 1024.0 + 1.0, 99999.0));
}

void insufficientMemory(const GapFillRules& rules, double bytes, int32_t& status) {
    CatValues v;
    v.i(rules.nameMissingKilobytes ? kilobytes(bytes) : 0);
    CATMESS("GEOISOL", 10, v, status);
    if (status <= 0) status = 1;
}

}  // namespace

GapFillRules engineGapFillRules(int64_t multigridNodes, MultigridSolve multigrid) {
    GapFillRules r;
    r.longestRun = 0;
    r.yRunsFillOnlyEmpty = false;
    r.cutLinkForcesConjugateGradients = false;
    r.tolerance = 1e-5f;
    r.snapNearZero = false;
    r.pivotMessageNamesNode = true;
    r.nameMissingKilobytes = false;
    r.multigridNodes = multigridNodes;
    r.multigrid = multigrid;
    return r;
}

GapFillRules toolGapFillRules(bool fineTolerance, bool snapNearZero) {
    GapFillRules r;
    r.longestRun = 80;
    r.yRunsFillOnlyEmpty = true;
    r.cutLinkForcesConjugateGradients = true;
    r.tolerance = fineTolerance ? 1e-6f : 1e-5f;
    r.snapNearZero = snapNearZero;
    r.pivotMessageNamesNode = false;
    r.pivotEndsFilling = false;
    r.nameMissingKilobytes = true;
    r.multigridNodes = 100000000;
    r.multigrid = nullptr;
    r.incompleteCholesky = true;
    return r;
}

bool lastFillConverged() {
    return g_converged;
}

void resetFillOutcome() {
    g_converged = true;
}

NotConvergedLabel notConvergedLabel(double xmin, double xmax, double ymin, double ymax, bool english) {
    NotConvergedLabel l;
    l.text = english ? "not converged" : "nicht konvergiert";
    const double w = xmax - xmin, h = ymax - ymin;
    l.x[0] = xmin + 0.05 * w;
    l.x[1] = xmin + 0.45 * w;
    l.y[0] = l.y[1] = ymax - 0.03 * h;
    return l;
}

bool takesMultigrid(int64_t nodes, bool cutLink, const GapFillRules& rules) {
    if (rules.multigrid == nullptr) return false;
    if (cutLink && rules.cutLinkForcesConjugateGradients) return false;
    return nodes > rules.multigridNodes;
}

namespace {

// What the gap filling does with the outcome of its solve (status 4 a
// vanishing pivot, 5 no convergence): says it, and tells whether the map
// goes on (true) or the filling ends with status.
bool solveOutcome(int32_t result, int32_t node, const GapFillRules& rules, int32_t& status) {
    if (result == 4) {
        CatValues v;
        if (rules.pivotMessageNamesNode) {
            v.a(std::to_string(node), 13);
            CATMESS("SOLVER", 40, v, status);
        } else {
            CATMESS("SOLVER", 60, v, status);
        }
        if (rules.pivotEndsFilling) {
            if (status <= 0) status = 1;
            return false;
        }
        // Said, and the map goes on from the values as the solve left them
        // (the start values), labelled as not converged.
        status = 0;
        g_converged = false;
    }
    // Not converged: said, and the map goes on from the last iterate,
    // labelled as not converged (lastFillConverged).
    if (result == 5) {
        CATMESS("SOLVER", 50, CatValues(), status);
        g_converged = false;
    }
    return true;
}

}  // namespace

void fillGaps(std::span<float> w, int32_t nx, int32_t ny, std::span<const double> gx,
              std::span<const double> gy, std::span<const uint8_t> px, std::span<const uint8_t> py,
              std::span<const int32_t> marks, bool extrapolate, const GapFillRules& rules, int32_t& status) {
    status = 0;
    g_converged = true;
    const size_t NX = static_cast<size_t>(std::max(nx, 0)), NY = static_cast<size_t>(std::max(ny, 0));
    const size_t nodes = NX * NY;
    if (nodes == 0 || w.size() < nodes || marks.size() < nodes || gx.size() < NX || gy.size() < NY ||
        px.size() < nodes || py.size() < nodes)
        return;
    // The link bound: every link of the grid.
    const size_t L = NX * (NY - 1) + NY * (NX - 1);
    std::vector<double> W, b, d, g, c;
    std::vector<int32_t> pairs;
    try {
        W.assign(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(nodes));
        b.assign(nodes, 0.0);
        d.assign(nodes, 0.0);
        g.reserve(L);
        pairs.reserve(2 * L);
    } catch (const std::exception&) {
        return insufficientMemory(rules, 24.0 * static_cast<double>(nodes) + 16.0 * static_cast<double>(L),
                                  status);
    }

    // Stage 1: the straight runs, along x, then along y; every test reads
    // the values as they came in.
    bool nonNegative = true;
    for (size_t k = 0; k < nodes; ++k)
        if (runValue(w[k]) && w[k] < 0.0f) nonNegative = false;
    const std::span<const float> z(w.data(), nodes);
    for (size_t j = 0; j < NY; ++j)
        runs(z, W, marks, j * NX, 1, NX, gx, extrapolate, rules.longestRun, false);
    columnRuns(z, W, marks, NX, NY, gy, extrapolate, rules.longestRun, rules.yRunsFillOnlyEmpty);
    if (extrapolate) {
        for (size_t j = 0; j < NY; ++j) edgeNodes(W, j * NX, 1, NX, gx);
        for (size_t i = 0; i < NX; ++i) edgeNodes(W, i, NX, NY, gy);
    }
    for (size_t k = 0; k < nodes; ++k) w[k] = static_cast<float>(W[k]);

    // Stage 2: the Laplace system of the nodes still empty.
    bool cut = false;
    auto link = [&](size_t p, size_t q, double wt, bool cutHere) {
        if (cutHere) {
            cut = true;
            return;
        }
        const double zp = w[p], zq = w[q];
        if (outside(zp) || outside(zq)) return;
        const bool op = open(zp), oq = open(zq);
        if (!op && !oq) return;
        if (!op) {
            d[q] += wt;
            b[q] += wt * zp;
        } else if (!oq) {
            d[p] += wt;
            b[p] += wt * zq;
        } else {
            pairs.push_back(static_cast<int32_t>(p + 1));
            pairs.push_back(static_cast<int32_t>(q + 1));
            g.push_back(wt);
        }
    };
    // The link weights of the grid lines, once per line.
    std::vector<double> wx(NX, 0.0), wy(NY, 0.0);
    for (size_t i = 0; i + 1 < NX; ++i) wx[i] = weight(gx[i], gx[i + 1]);
    for (size_t j = 0; j + 1 < NY; ++j) wy[j] = weight(gy[j], gy[j + 1]);
    // In one pass over the nodes: a node with a value (or blocked) is its
    // own equation (links never add to it, so it may be set as it comes),
    // its links to the right and upwards are laid, where they cut or join
    // an open node (the only links that add), and the values are summed
    // for their mean.
    double sum = 0.0;
    int64_t count = 0;
    for (size_t j = 0; j < NY; ++j) {
        for (size_t i = 0; i < NX; ++i) {
            const size_t p = j * NX + i;
            const double v = w[p];
            if (v > -1e35) {
                d[p] = 1.0;
                b[p] = v;
            }
            if (std::fabs(w[p]) < 1e37f) {
                sum += w[p];
                ++count;
            }
            const bool here = open(v);
            if (i + 1 < NX) {
                const bool cutHere = (px[p] & 1) != 0;
                if (cutHere || here || open(w[p + 1])) link(p, p + 1, wx[i], cutHere);
            }
            if (j + 1 < NY) {
                const bool cutHere = (py[p] & 1) != 0;
                if (cutHere || here || open(w[p + NX])) link(p, p + NX, wy[j], cutHere);
            }
        }
    }
    // The start vector: the values, and their mean for the open nodes.
    const double mean = count > 0 ? sum / static_cast<double>(count) : 0.0;
    for (size_t k = 0; k < nodes; ++k) W[k] = count > 0 && open(w[k]) ? mean : static_cast<double>(w[k]);

    // Without any known value there is nothing to fill from: the open nodes
    // keep their start value (the blank value), which the write-back turns
    // into 0 (no input value was negative).
    if (count == 0) {
        for (size_t k = 0; k < nodes; ++k)
            if (open(w[k])) w[k] = 0.0f;
        return;
    }
    const int32_t l = static_cast<int32_t>(g.size());
    AREABOPN("isoucg", status);
    if (status > 0) return;
    const bool multigrid = takesMultigrid(static_cast<int64_t>(nodes), cut, rules);
    // The conjugate gradients of the engine solve on the rows that can
    // change: the open nodes, and the fixed nodes that hold -0 (which a
    // step of the iteration may turn into +0). Every other fixed node is an
    // identity row without connections whose residual, direction and
    // product stay +0, so that it adds nothing to a sum of the iteration
    // and its value stays as it is: the iterates on these rows, in the
    // order of their node numbers, are those of the whole grid to the last
    // bit, in a fraction of its passes where the straight runs left few
    // nodes open.
    const bool onOpenRows = !multigrid && !rules.incompleteCholesky;
    std::vector<int32_t> rows, rowPairs;
    std::vector<double> work[6], rowD, rowB, rowX;
    try {
        if (onOpenRows) {
            std::vector<int32_t> slot(nodes, 0);
            for (size_t k = 0; k < nodes; ++k) {
                if (!open(w[k]) && !(W[k] == 0.0 && std::signbit(W[k]))) continue;
                rows.push_back(static_cast<int32_t>(k));
                slot[k] = static_cast<int32_t>(rows.size());
                rowD.push_back(d[k]);
                rowB.push_back(b[k]);
                rowX.push_back(W[k]);
            }
            rowPairs.resize(pairs.size());
            for (size_t e = 0; e < pairs.size(); ++e) rowPairs[e] = slot[static_cast<size_t>(pairs[e]) - 1];
            for (auto* v : {&rowD, &rowB, &rowX}) v->resize(std::max<size_t>(rows.size(), 1));
        }
        const size_t length = onOpenRows ? std::max<size_t>(rows.size(), 1) : nodes;
        for (auto& v : work) v.assign(length, 0.0);
        c.assign(std::max<size_t>(g.size(), 1), 0.0);
    } catch (const std::exception&) {
        int32_t closing = 0;
        AREABCLS("isoucg", closing);
        return insufficientMemory(rules, 48.0 * static_cast<double>(nodes) + 8.0 * static_cast<double>(l),
                                  status);
    }
    float tolerance = rules.tolerance;
    int32_t iterations = rules.iterationLimit, node = 0, result = 0;
    if (multigrid) {
        rules.multigrid(d, g, pairs, b, W, tolerance, static_cast<int32_t>(nodes), l, iterations, result);
    } else if (rules.incompleteCholesky) {
        LINUCG({.d = d,
                .c = g,
                .pairs = pairs,
                .b = b,
                .x = W,
                .r = work[0],
                .z = work[1],
                .p = work[2],
                .q = work[3],
                .f = work[4],
                .l = c,
                .n = static_cast<int32_t>(nodes),
                .m = l},
               tolerance, iterations, node, result);
    } else {
        const int32_t n = static_cast<int32_t>(rows.size());
        LinucgdArguments cg{rowD, g, rowPairs, rowB, rowX, work[0], work[1], work[2], work[3], work[4], work[5], c, n, l};
        cg.tolh = tolerance;
        cg.maxit = iterations;
        LINUCGD(cg, result);
        tolerance = cg.tolh;
        iterations = cg.maxit;
        node = cg.node >= 1 && cg.node <= n ? rows[static_cast<size_t>(cg.node) - 1] + 1 : cg.node;
        for (size_t r = 0; r < rows.size(); ++r) W[static_cast<size_t>(rows[r])] = rowX[r];
    }
    AREABCLS("isoucg", status);
    if (status > 0 || !solveOutcome(result, node, rules, status)) return;

    // Stage 3: the solution back, with the codes of blanked and dry nodes.
    for (size_t k = 0; k < nodes; ++k) {
        const double v = W[k];
        if (v < 1e37) {
            float r = static_cast<float>(v);
            if (nonNegative && r < 0.0f) r = 0.0f;
            if (rules.snapNearZero && std::fabs(r) < 1e-4f) r = 0.0f;
            w[k] = r;
        } else if (v > 1.2e38) {
            w[k] = kBlanked;
        } else {
            w[k] = kDry;
        }
    }
    status = 0;
}

bool edgeElementChosen(int32_t layerWord, float thickness, int32_t selector, float minThickness) {
    if (selector == 0 ? layerWord >= 0 : layerWord != selector) return false;
    return thickness >= minThickness;
}

void interpolateEdges(std::span<const double> gx, std::span<const double> gy,
                      std::span<const CellGeometry> geometry,
                      const std::function<bool(size_t element)>& chosen, std::span<float> w,
                      std::span<const int32_t> marks, GridLookup lookup,
                      std::span<const CONTOURGRID::CellBox> boxes) {
    const size_t nx = gx.size(), ny = gy.size();
    if (nx == 0 || ny == 0 || w.size() < nx * ny || marks.size() < nx * ny || lookup == nullptr) return;
    auto at = [&](int32_t i, int32_t j) {
        return static_cast<size_t>(j - 1) * nx + static_cast<size_t>(i - 1);
    };
    auto valid = [&](int32_t i, int32_t j) {
        return i >= 1 && j >= 1 && static_cast<size_t>(i) <= nx && static_cast<size_t>(j) <= ny;
    };
    for (size_t e = 0; e < geometry.size(); ++e) {
        if (!chosen(e)) continue;
        const CellGeometry& box = geometry[e];
        const double hx = box.width / 2.0, hy = box.height / 2.0;
        int32_t i1 = 0, j1 = 0, ic = 0, jc = 0, i2 = 0, j2 = 0;
        if (boxes.size() == geometry.size()) {
            const CONTOURGRID::CellBox& b = boxes[e];
            i1 = b.i1;
            j1 = b.j1;
            ic = b.ic;
            jc = b.jc;
            i2 = b.i2;
            j2 = b.j2;
        } else {
            lookup(gx, gy, box.x - hx, box.y - hy, i1, j1);
            lookup(gx, gy, box.x, box.y, ic, jc);
            lookup(gx, gy, box.x + hx, box.y + hy, i2, j2);
        }
        if (!valid(i1, j1) || !valid(ic, jc) || !valid(i2, j2)) continue;
        // An edge along x (row j): corners i1 and i2, middle ic.
        auto row = [&](int32_t j) {
            for (int32_t i = i1; i <= i2; ++i)
                if (marks[at(i, j)] < 0) return;
            const float a = w[at(i1, j)], bEnd = w[at(i2, j)];
            if (!(a < kUsableBound) || !(bEnd < kUsableBound) || !(hx > 0.0)) return;
            const float cMid = w[at(ic, j)];
            if (!(std::fabs(cMid) < kUsableBound)) return;
            const double left = static_cast<double>(cMid - a) / hx,
                         right = static_cast<double>(bEnd - cMid) / hx;
            for (int32_t i = i1 + 1; i < ic; ++i)
                w[at(i, j)] = static_cast<float>(a + left * (gx[static_cast<size_t>(i - 1)] - (box.x - hx)));
            for (int32_t i = ic + 1; i < i2; ++i)
                w[at(i, j)] = static_cast<float>(cMid + right * (gx[static_cast<size_t>(i - 1)] - box.x));
        };
        // An edge along y (column i): corners j1 and j2, middle jc.
        auto column = [&](int32_t i) {
            for (int32_t j = j1; j <= j2; ++j)
                if (marks[at(i, j)] < 0) return;
            const float a = w[at(i, j1)], bEnd = w[at(i, j2)];
            if (!(a < kUsableBound) || !(bEnd < kUsableBound) || !(hy > 0.0)) return;
            const float cMid = w[at(i, jc)];
            if (!(std::fabs(cMid) < kUsableBound)) return;
            const double lower = static_cast<double>(cMid - a) / hy,
                         upper = static_cast<double>(bEnd - cMid) / hy;
            for (int32_t j = j1 + 1; j < jc; ++j)
                w[at(i, j)] = static_cast<float>(a + lower * (gy[static_cast<size_t>(j - 1)] - (box.y - hy)));
            for (int32_t j = jc + 1; j < j2; ++j)
                w[at(i, j)] = static_cast<float>(cMid + upper * (gy[static_cast<size_t>(j - 1)] - box.y));
        };
        row(j1);
        row(j2);
        column(i1);
        column(i2);
    }
}

void cutCrossedLinks(std::span<uint8_t> px, std::span<uint8_t> py, std::span<const double> gx,
                     std::span<const double> gy, std::span<const double> lx, std::span<const double> ly,
                     uint8_t flag) {
    const size_t nx = gx.size(), ny = gy.size(), n = std::min(lx.size(), ly.size());
    if (n < 2 || nx < 1 || ny < 1 || px.size() < nx * ny || py.size() < nx * ny) return;
    // The longest quarter link: how far a shifted segment reaches.
    double reachX = 0.0, reachY = 0.0;
    for (size_t i = 0; i + 1 < nx; ++i) reachX = std::max(reachX, (gx[i + 1] - gx[i]) * 0.25);
    for (size_t j = 0; j + 1 < ny; ++j) reachY = std::max(reachY, (gy[j + 1] - gy[j]) * 0.25);
    auto range = [](std::span<const double> g, double lo, double hi, size_t& first, size_t& last) {
        first = static_cast<size_t>(std::lower_bound(g.begin(), g.end(), lo) - g.begin());
        last = static_cast<size_t>(std::upper_bound(g.begin(), g.end(), hi) - g.begin());
    };
    // The crossing test of a grid edge; only its yes or no counts here. A
    // link is crossed when any segment crosses it, so the segments are
    // tested one by one.
    auto crosses = [](double a1, double a2, double c0, std::span<const double> pa,
                      std::span<const double> pc) {
        double at = 0.0;
        return CONTOURGRID::polylineCrossesEdge(a1, a2, c0, pa, pc, CONTOURGRID::CollinearPoint::kEdgeEnd,
                                                at);
    };
    for (size_t k = 0; k + 1 < n; ++k) {
        const double x0 = std::min(lx[k], lx[k + 1]), x1 = std::max(lx[k], lx[k + 1]);
        const double y0 = std::min(ly[k], ly[k + 1]), y1 = std::max(ly[k], ly[k + 1]);
        if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) continue;
        // Links along x: the y lines within the segment's y range, the links
        // within its x range and the reach of a shift.
        size_t j0 = 0, j1 = 0, i0 = 0, i1 = 0;
        range(gy, y0, y1, j0, j1);
        range(gx, x0 - reachX, x1 + reachX, i0, i1);
        for (size_t j = j0; j < j1; ++j) {
            for (size_t i = i0 > 0 ? i0 - 1 : 0; i + 1 < nx && i < i1 + 1; ++i) {
                const size_t e = j * nx + i;
                if ((px[e] & 1) != 0) continue;
                if (crosses(gx[i], gx[i + 1], gy[j], lx.subspan(k, 2), ly.subspan(k, 2))) px[e] = flag;
            }
        }
        // Links along y.
        range(gx, x0, x1, i0, i1);
        range(gy, y0 - reachY, y1 + reachY, j0, j1);
        for (size_t i = i0; i < i1; ++i) {
            for (size_t j = j0 > 0 ? j0 - 1 : 0; j + 1 < ny && j < j1 + 1; ++j) {
                const size_t e = j * nx + i;
                if ((py[e] & 1) != 0) continue;
                if (crosses(gy[j], gy[j + 1], gx[i], ly.subspan(k, 2), lx.subspan(k, 2))) py[e] = flag;
            }
        }
    }
}

std::string perturbationFileName(std::string_view projectCode, int32_t layer, std::string_view folder,
                                 char separator) {
    std::string code(projectCode.substr(0, std::min<size_t>(8, projectCode.size())));
    while (!code.empty() && code.back() == ' ') code.pop_back();
    UNCAPSLK(code);
    std::string digits = layer >= -9 && layer <= 99 ? std::to_string(layer) : "**";
    if (digits.size() < 2) digits = "0" + digits;
    std::string dir(folder);
    while (!dir.empty() && dir.back() == ' ') dir.pop_back();
    if (!dir.empty() && dir.back() == separator) dir.pop_back();
    return dir + separator + "isoline" + separator + code + digits + ".sto";
}

int32_t perturbationFaceLine(const CellGeometry& box, float eastFactor, float northFactor, float threshold,
                             std::array<double, 3>& lx, std::array<double, 3>& ly) {
    const double hx = box.width / 2.0, hy = box.height / 2.0;
    int32_t np = 0;
    if (eastFactor <= threshold) {
        lx[0] = box.x + hx, ly[0] = box.y - hy;
        lx[1] = box.x + hx, ly[1] = box.y + hy;
        np = 2;
    }
    if (northFactor <= threshold) {
        if (np == 2) {
            lx[2] = box.x - hx, ly[2] = box.y + hy;
            np = 3;
        } else {
            lx[0] = box.x + hx, ly[0] = box.y + hy;
            lx[1] = box.x - hx, ly[1] = box.y + hy;
            np = 2;
        }
    }
    return np;
}

bool rebuildFaceLines(std::vector<double>& x, std::vector<double>& y, size_t records) {
    try {
        x.assign(4 * records + 1, 0.0);
        y.assign(4 * records + 1, 0.0);
    } catch (const std::exception&) {
        x = std::vector<double>();
        y = std::vector<double>();
        return false;
    }
    return true;
}

bool appendFaceLine(std::vector<double>& x, std::vector<double>& y, size_t& fill, std::span<const double> lx,
                    std::span<const double> ly) {
    const size_t np = std::min(lx.size(), ly.size());
    if (np == 0 || fill + np + 1 >= x.size() || x.size() != y.size()) return false;
    x[fill] = y[fill] = static_cast<double>(np);
    for (size_t k = 0; k < np; ++k) {
        x[fill + 1 + k] = lx[k];
        y[fill + 1 + k] = ly[k];
    }
    fill += np + 1;
    return true;
}

std::string layerFileBeside(std::string_view file, std::string_view layerName, char separator) {
    std::string name(file);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.size() >= layerName.size() &&
        name.compare(name.size() - layerName.size(), layerName.size(), layerName) == 0)
        return name;
    const size_t cut = name.find_last_of(separator);
    return (cut == std::string::npos ? std::string() : name.substr(0, cut + 1)) + std::string(layerName);
}

void writeFaceLines(std::string_view file, std::span<const double> X, std::span<const double> Y,
                    int32_t colour, std::string_view title, LineAppend append, int32_t& status) {
    status = 0;
    if (X.empty() || X.size() != Y.size() || append == nullptr) return;
    append(file, 0, 0, 0.0f, 0, 0, -1, title, {}, {}, status);
    if (status > 0) return;
    for (size_t slot = 0; slot < X.size() && X[slot] > 0.0;) {
        const size_t np = static_cast<size_t>(X[slot]);
        if (slot + np + 1 > X.size()) break;
        append(file, static_cast<int32_t>(np), 2, -1e38f, colour, 1, 0, " ", X.subspan(slot + 1, np),
               Y.subspan(slot + 1, np), status);
        if (status > 0) return;
        slot += np + 1;
    }
    append(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status > 0) return;
    status = 0;
}

int32_t magnifierModelLayer(int32_t layer, int32_t perLayer, int32_t first) {
    return (layer - 1) / std::max(perLayer, 1) + first;
}

void dryElements(std::span<float> values, std::span<const float> reference, float shift, DryRule rule) {
    if (rule == DryRule::Keep) return;
    const size_t n = std::min(values.size(), reference.size());
    for (size_t e = 0; e < n; ++e) {
        float& v = values[e];
        if (!(std::fabs(v) < 5e37f) || !(v < reference[e] + 0.01f)) continue;
        v = rule == DryRule::Mark ? kDry : reference[e] - shift;
    }
}

void densityDryToZero(std::span<float> w) {
    for (float& v : w)
        if (v == kDensityDry) v = 0.0f;
}

}  // namespace CONTOUR_NODES

VELDRA_SUBSYSTEM(gap_filling, CONTOUR_NODES::resetFillOutcome)
