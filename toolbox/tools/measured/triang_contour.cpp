// The outer contour cut from a triangulated point cloud.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "measured_tools.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "triang.h"
#include "foundation/base/utilit90.h"

namespace TLV {

namespace {

// Upper limit for the walked points, with the start counted twice because the closed walk ends on
// it again.
constexpr int32_t kContourPoints = 32765;

// Triangles and corners count from 1: corner(2, 3) is tri[5]. The signs carry state: negative
// corners mark a cut triangle, and a neighbour entry of 0 or below marks an open edge. Edge k runs
// from corner k to corner k % 3 + 1.
struct Mesh {
    std::span<int32_t> tri, nb;
    int32_t count;
    int32_t& corner(int32_t t, int32_t k) const { return tri[static_cast<size_t>(3 * (t - 1) + k - 1)]; }
    int32_t& next(int32_t t, int32_t k) const { return nb[static_cast<size_t>(3 * (t - 1) + k - 1)]; }
    // Testing the first corner is enough, since cut() negates the three corners together.
    bool live(int32_t t) const { return corner(t, 1) > 0; }
    int32_t open(int32_t t) const {
        int32_t o = 0;
        for (int32_t k = 1; k <= 3; ++k) o += next(t, k) <= 0 ? 1 : 0;
        return o;
    }
};

// The length of the one open edge of a live triangle with exactly one, -1
// for any other triangle.
double boundaryEdge(const Mesh& m, int32_t t, std::span<const double> xs, std::span<const double> ys, int32_t& edge) {
    // A triangle with two or three open edges is no candidate, so cutting does not strip a corner
    // that hangs on a single triangle. edge is written only when a length is returned.
    if (!m.live(t) || m.open(t) != 1) return -1.0;
    for (int32_t k = 1; k <= 3; ++k)
        if (m.next(t, k) <= 0) {
            edge = k;
            const size_t p = static_cast<size_t>(m.corner(t, k) - 1), q = static_cast<size_t>(m.corner(t, k % 3 + 1) - 1);
            return std::hypot(xs[q] - xs[p], ys[q] - ys[p]);
        }
    return -1.0;
}

// Starts at the first corner of the given edge and repeats it as the fourth point: edge 2 gives
// corners 2, 3, 1, 2. The absolute value lets a triangle that is already cut be drawn as well.
void fillTriangle(const Mesh& m, int32_t t, int32_t edge, std::span<const double> x, std::span<const double> y,
                  int32_t colour) {
    std::array<double, 4> px{}, py{};
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t c = std::abs(m.corner(t, (edge - 1 + k) % 3 + 1));
        px[static_cast<size_t>(k)] = x[static_cast<size_t>(c - 1)];
        py[static_cast<size_t>(k)] = y[static_cast<size_t>(c - 1)];
    }
    GRAPFL(px, py, 4, colour, 1, 0);
}

// Cuts the boundary triangles whose open edge is longer than the distance,
// longest first (of equal lengths the lowest triangle number); the
// candidates are kept ordered, so that every cut costs a logarithm. The
// Break item of the screen window (and the window's close) asks between
// two cuts whether to go on; "no" keeps what is cut so far.
void cut(const Mesh& m, std::span<const double> x, std::span<const double> y, std::span<const double> xs,
         std::span<const double> ys, double distance) {
    struct Key {
        double length;
        int32_t t;
        bool operator<(const Key& o) const { return length != o.length ? length > o.length : t < o.t; }
    };
    std::set<Key> queue;
    // The length under which each triangle stands in the queue, -1 for none. The set finds an
    // entry by its full key, so the old length must be known to erase it.
    std::vector<double> held(static_cast<size_t>(m.count) + 1, -1.0);
    // Brings one triangle's queue entry up to date: the old key goes first, then the triangle is
    // measured again and queued if it still has exactly one open edge.
    auto refresh = [&](int32_t t) {
        if (held[static_cast<size_t>(t)] >= 0.0) queue.erase({held[static_cast<size_t>(t)], t});
        int32_t edge = 0;
        held[static_cast<size_t>(t)] = boundaryEdge(m, t, xs, ys, edge);
        if (held[static_cast<size_t>(t)] >= 0.0) queue.insert({held[static_cast<size_t>(t)], t});
    };
    for (int32_t t = 1; t <= m.count; ++t) refresh(t);
    if (TRIANGULATION.draw) GRALEG(english() ? "Boundary correction" : "Randkorrektur");
    GRWBREAK(true);
    int32_t previous = 0, previousEdge = 0;
    // The first entry is the longest, so once it does not exceed the distance no other does. An
    // edge of exactly the distance stays.
    while (!queue.empty() && queue.begin()->length > distance) {
        const int32_t t = queue.begin()->t;
        int32_t edge = 0;
        // Measured again for the number of the open edge, which the queue does not hold.
        const double length = boundaryEdge(m, t, xs, ys, edge);
        if (TRIANGULATION.draw) {
            if (previous > 0) {
                fillTriangle(m, previous, previousEdge, x, y, 0);
                std::array<double, 3> px{}, py{};
                for (int32_t k = 0; k < 3; ++k) {
                    const int32_t c = std::abs(m.corner(previous, (previousEdge - 1 + k) % 3 + 1));
                    px[static_cast<size_t>(k)] = x[static_cast<size_t>(c - 1)];
                    py[static_cast<size_t>(k)] = y[static_cast<size_t>(c - 1)];
                }
                GRAFCT(px, py, 3, 1, 0, 1);
            }
            fillTriangle(m, t, edge, x, y, 2);
        }
        // The numbers survive behind the sign, so the triangle can still be drawn, while live()
        // now refuses it.
        for (int32_t k = 1; k <= 3; ++k) m.corner(t, k) = -m.corner(t, k);
        for (int32_t k = 1; k <= 3; ++k) {
            // Zero or below means there is no living neighbour across this edge, hence nothing to
            // open.
            const int32_t s = m.next(t, k);
            if (s <= 0) continue;
            // Turning the back reference negative opens the shared edge for the neighbour. An
            // inner triangle goes from 0 to 1 open edges and becomes a candidate; one that had 1
            // now has 2 and leaves the queue.
            for (int32_t j = 1; j <= 3; ++j)
                if (m.next(s, j) == t) m.next(s, j) = -t;
            refresh(s);
        }
        // The triangle is no longer live, so this takes its key out. Without it the loop would
        // pick the same triangle for ever.
        refresh(t);
        previous = t;
        previousEdge = edge;
        if (TRIANGULATION.draw) {
            std::string text;
            GETENCOD8(length, text);
            GRALEG((english() ? "Edge: " : "Kante: ") + FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(text)) + " m");
            screenPause(0.05f);
        }
        // The exchange clears the request as it is read, so one press leads to one question.
        if (REQUESTS.exit.exchange(false)) {
            REQUESTS.mouseState = 1;
            if (!DAFFIRM(english() ? "Continue the boundary correction?" : "Weiter?", 2)) break;
        }
    }
    GRWBREAK(false);
}

}  // namespace

// Cuts the mesh, follows its open edges from a low corner until the ring closes, and writes the
// ring as a polyline. The cut is made in the caller's lists and remains there even if no contour
// comes out. Lengths and the choice of the start use the shifted coordinates, drawing and the file
// the plain ones.
void CONTOURAUSSEN(ContourAussenArguments& a, int32_t& status) {
    status = 0;
    a.newOuterContour = false;
    const std::span<const double> x = a.x, y = a.y, xs = a.xShifted, ys = a.yShifted;
    const int32_t n = a.n;
    std::string folder;
    if (!folderOf("geoout", folder, status)) {
        CATERR("triang");
        return;
    }
    const std::string path = folder + "isoline/" + FIXEDTEXT::trimRight(a.name) + ".con";
    std::error_code ec;
    // An existing contour file is kept: no question, no cut, and newOuterContour stays false.
    if (std::filesystem::exists(path, ec)) return;
    float distance = 100.0f;
    GETVALUE(english() ? "Maximum point distance for outer contour:" : "Maximaler Punktabstand \xE4u\xDF"
                                                                        "ere Kontur:",
             1.0f, 100000.0f, distance);
    if (distance < 0.0f) distance = 0.0f;
    // Zero, or a negative value raised to it, leaves the mesh uncut and writes nothing.
    if (distance == 0.0f) return;

    // Held to what both lists can carry: 100 triangles with only 270 neighbour entries give 90.
    const int32_t count = std::max(0, std::min({a.triangleCount, static_cast<int32_t>(a.triangles.size() / 3),
                                                static_cast<int32_t>(a.neighbours.size() / 3)}));
    const Mesh m{a.triangles, a.neighbours, count};
    cut(m, x, y, xs, ys, distance);

    // Start: the first corner of an open edge lowest in both coordinates;
    // the last open edge of its triangle.
    double bx = 1e38, by = 1e38;
    int32_t start = 0;
    for (int32_t t = 1; t <= count; ++t) {
        if (!m.live(t)) continue;
        for (int32_t k = 1; k <= 3; ++k) {
            if (m.next(t, k) > 0) continue;
            const size_t c = static_cast<size_t>(m.corner(t, k) - 1);
            // Both coordinates must fall. After (5, 5) a corner at (3, 6) does not replace it, one
            // at (4, 4) does, so the result can depend on the triangle order.
            if (xs[c] < bx && ys[c] < by) {
                bx = xs[c];
                by = ys[c];
                start = t;
            }
        }
    }
    // No live triangle has an open edge, as with an empty list. The user gets a message, but
    // status stays 0.
    if (start == 0) {
        DAFFIRM(english() ? "The outer contour cannot be closed" : "\xC4u\xDF"
                                                                   "ere Kontur kann nicht geschlossen werden",
                1);
        return;
    }
    // M stays the start of the ring and N moves along it. With edges 1 and 3 open, the later one
    // wins and the walk sets out from corner 3 to corner 1.
    int32_t M = 0, N = 0;
    for (int32_t k = 1; k <= 3; ++k)
        if (m.next(start, k) <= 0) {
            M = m.corner(start, k);
            N = m.corner(start, k % 3 + 1);
        }
    // The open edges by their first corner, in triangle and edge order.
    std::unordered_map<int32_t, std::vector<int32_t>> outgoing;
    // Cut triangles are left out. Along a cut the surviving neighbour supplies the edge, through
    // its negative entry.
    for (int32_t t = 1; t <= count; ++t) {
        if (!m.live(t)) continue;
        for (int32_t k = 1; k <= 3; ++k)
            if (m.next(t, k) <= 0) outgoing[m.corner(t, k)].push_back(m.corner(t, k % 3 + 1));
    }
    std::vector<int32_t> walk{M, N};
    std::unordered_set<uint64_t> used;
    // Packs a directed edge into one number: (2, 3) gives 2 * 2^32 + 3 = 8589934595, different
    // from (3, 2). The casts to unsigned come first so that no sign bits spill into the upper
    // half.
    auto key = [](int32_t a, int32_t b) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
    };
    used.insert(key(M, N));
    if (TRIANGULATION.draw) {
        GRAMAR(x[static_cast<size_t>(M - 1)], y[static_cast<size_t>(M - 1)], 3, 2);
        GRAMAR(x[static_cast<size_t>(N - 1)], y[static_cast<size_t>(N - 1)], 3, 2);
    }
    // Takes the first unused edge out of N until M is met again. Each step uses up an edge, so the
    // walk must end; rings that it does not touch are left out.
    while (N != M) {
        int32_t to = 0;
        const auto out = outgoing.find(N);
        if (out != outgoing.end())
            for (int32_t c : out->second)
                if (!used.count(key(N, c))) {
                    to = c;
                    break;
                }
        // Point numbers start at 1, so 0 says that no unused edge leads on from N.
        if (to == 0) {
            DAFFIRM(english() ? "The outer contour cannot be closed" : "\xC4u\xDF"
                                                                       "ere Kontur kann nicht geschlossen werden",
                    1);
            return;
        }
        used.insert(key(N, to));
        walk.push_back(to);
        if (TRIANGULATION.draw) GRAMAR(x[static_cast<size_t>(to - 1)], y[static_cast<size_t>(to - 1)], 3, 2);
        if (static_cast<int32_t>(walk.size()) > kContourPoints) {
            DAFFIRM(english() ? "The outer contour has too many vertices" : "\xC4u\xDF"
                                                                            "ere Kontur hat zu viele St\xFCtzstellen",
                    1);
            return;
        }
        N = to;
    }
    std::vector<double> px, py;
    for (int32_t p : walk) {
        // Numbers outside 1 .. n are skipped, so the file can hold fewer points than the walk.
        if (p < 1 || p > n) continue;
        px.push_back(x[static_cast<size_t>(p - 1)]);
        py.push_back(y[static_cast<size_t>(p - 1)]);
    }
    std::filesystem::create_directories(folder + "isoline", ec);
    int32_t pen = 1;
    ISOBLNWT(path, static_cast<int32_t>(px.size()), pen, 1e38f, 1, 1, 0, " ", px, py, status);
    // The final call without points follows only if the polyline went through. If either fails,
    // newOuterContour stays false.
    if (status == 0) ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status > 0) {
        CATERR("triang");
        return;
    }
    DAFFIRM(TLV::shownName(path) + (english() ? " saved" : " gespeichert"), 1);
    a.newOuterContour = true;
}

}  // namespace TLV
