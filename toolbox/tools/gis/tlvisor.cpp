/*
 * Rebuilds traced contour lines as clean, consistently directed chains, using the grid they came
 * from to tell left from right. TLVISOR settles the file name and the storage, TLVISORU reads and
 * checks the grid's head, and ISOPOST loads the rows and then handles one line element at a time:
 * segmentsOf, nextChain until the list is empty, reversed, write. The head and the rows are read
 * through the same GridReader, so its position in the file carries over between the two functions.
 * The rows must be loaded before the first chain is judged, since reversed looks up node values. A
 * positive status ends the work at each stage, and each function adds its own name to the
 * traceback.
 */
#include "tlvisor.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "gis_files.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/routine.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_screen.h"

namespace GIS {

namespace {

// A segment of whole-unit coordinates (held as doubles: eight-digit
// eastings do not pass through 32-bit integers).
struct Segment {
    // Start and end of the segment. The direction counts: joining matches an end to a start, and
    // the repeat test compares start with start.
    double x0, y0, x1, y1;
};

// Halves away from zero.
double whole(double v) {
    return std::round(v);
}

// Free-format values of the grid file: every read starts on a new line
// and takes as many lines as its values need.
class GridReader {
  public:
    // Binary mode leaves a carriage return at the end of a line; the word extraction in values
    // skips it as white space.
    explicit GridReader(const std::string& file) : in_(file, std::ios::binary) {}
    bool good() const { return static_cast<bool>(in_); }
    bool line(std::string& text) { return static_cast<bool>(std::getline(in_, text)); }
    template <typename T>
    bool values(std::span<T> out) {
        // Words left over on the last line used are dropped: for three values, the lines "1 2" and
        // "3 4" give 1, 2, 3, and the next read starts on the line after. Empty lines are passed
        // over.
        size_t got = 0;
        std::string text;
        while (got < out.size()) {
            if (!std::getline(in_, text)) return false;
            std::istringstream s(text);
            std::string word;
            while (got < out.size() && s >> word) {
                char* end = nullptr;
                const double v = std::strtod(word.c_str(), &end);
                // The whole word must be a number, so "12,5" fails the read instead of counting as
                // 12.
                if (end == word.c_str() || *end != '\0') return false;
                out[got++] = static_cast<T>(v);
            }
        }
        return true;
    }

  private:
    std::ifstream in_;
};

// The segment list of one element.
std::vector<Segment> segmentsOf(std::span<const double> x, std::span<const double> y, int32_t np) {
    std::vector<Segment> list;
    for (int32_t k = 0; k + 1 < np; ++k) {
        const auto a = static_cast<size_t>(k), b = a + 1;
        // The length is taken before rounding. The negated test also drops a segment with a
        // coordinate that is not a number, as every comparison with it is false.
        if (!(std::hypot(x[b] - x[a], y[b] - y[a]) > 2.0)) continue;
        const Segment s{whole(x[a]), whole(y[a]), whole(x[b]), whole(y[b])};
        bool repeated = false;
        for (const Segment& t : list)
            if (std::fabs(s.x0 - t.x0) + std::fabs(s.y0 - t.y0) + std::fabs(s.x1 - t.x1) + std::fabs(s.y1 - t.y1) < 5.0) {
                repeated = true;
                break;
            }
        if (!repeated) list.push_back(s);
    }
    return list;
}

bool near(double ax, double ay, double bx, double by) {
    // With whole coordinates this allows a gap of at most one unit in each direction: (10,10)
    // meets (11,9) but not (12,10).
    return std::fabs(ax - bx) < 2.0 && std::fabs(ay - by) < 2.0;
}

// Takes entry k out of the list: the last entry moves into its place.
void take(std::vector<Segment>& list, size_t k) {
    // This changes the order of the list, so an index or reference from before the call may mean
    // another segment afterwards. The list must not be empty.
    list[k] = list.back();
    list.pop_back();
}

// The next chain from the list.
std::vector<std::pair<double, double>> nextChain(std::vector<Segment>& list) {
    // A chain grows only at its end, so it should begin with a segment whose start meets no
    // segment's end; beginning in the middle would split an open line. In a closed ring there is
    // none, and entry 0 serves.
    size_t first = 0;
    for (size_t k = 0; k < list.size(); ++k) {
        bool joined = false;
        for (const Segment& t : list)
            if (near(list[k].x0, list[k].y0, t.x1, t.y1)) {
                joined = true;
                break;
            }
        if (!joined) {
            first = k;
            break;
        }
    }
    std::vector<std::pair<double, double>> chain = {{list[first].x0, list[first].y0}, {list[first].x1, list[first].y1}};
    take(list, first);
    for (bool grown = true; grown && !list.empty();) {
        grown = false;
        for (size_t k = 0; k < list.size(); ++k)
            if (near(list[k].x0, list[k].y0, chain.back().first, chain.back().second)) {
                // Only the far end is added, which swallows the small gap at the joint. The search
                // then starts again, because take has moved an entry. A ring
                // (0,0)-(10,0)-(10,10)-(0,0) gives four points, the last equal to the first.
                chain.push_back({list[k].x1, list[k].y1});
                take(list, k);
                grown = true;
                break;
            }
    }
    return chain;
}

// Whether the chain runs with the higher values on its right: more than
// half of its counting segments say so.
bool reversed(const IsolineGrid& g, const std::vector<std::pair<double, double>>& chain) {
    // Node spacing; the division needs nx and ny of at least 2, which TLVISORU has checked.
    const double dx = (g.xmax - g.xmin) / (g.nx - 1), dy = (g.ymax - g.ymin) / (g.ny - 1);
    const double diagonal = std::hypot(dx, dy);
    auto inside = [&](double& px, double& py) {
        px = std::clamp(px, g.xmin, g.xmax);
        py = std::clamp(py, g.ymin, g.ymax);
    };
    int64_t count = 0;
    for (size_t k = 0; k + 1 < chain.size(); ++k) {
        const double sx = chain[k + 1].first - chain[k].first, sy = chain[k + 1].second - chain[k].second;
        const double length = std::hypot(sx, sy);
        // Two equal points have no direction, and the offsets below divide by the length.
        if (length == 0.0) continue;
        const double mx = (chain[k].first + chain[k + 1].first) / 2.0, my = (chain[k].second + chain[k + 1].second) / 2.0;
        const float v = nearestNode(g, mx, my);
        if (v >= 1e38f) continue;
        // The probe lies one cell diagonal to the left of the midpoint, far enough to reach
        // another node unless the grid's edge holds it back. For a segment running east, sx > 0
        // and sy = 0, it lies to the north.
        double lx = mx - diagonal * sy / length, ly = my + diagonal * sx / length;
        inside(lx, ly);
        const float left = nearestNode(g, lx, ly);
        // The left side decides alone when its node has a value different from the middle's; a
        // lower one votes for turning. Otherwise the right side is asked, where a higher one does.
        if (left < 1e38f && left != v) {
            if (left < v) ++count;
            continue;
        }
        double rx = mx + diagonal * sy / length, ry = my - diagonal * sx / length;
        inside(rx, ry);
        const float right = nearestNode(g, rx, ry);
        if (right < 1e38f && right != v && right > v) ++count;
    }
    // The bar comes from the number of points, and skipped segments add no vote: 9 points give 5,
    // so at least 6 of the 8 segments must vote for turning.
    return count > static_cast<int64_t>((chain.size() + 1) / 2);
}

// The repair of the open grid file: its rows, then the contour lines of
// the ".bln" file into the ".blb" file.
void ISOPOST(IsolineGrid& g, GridReader& reader, const std::string& gridFile, std::span<double> x, std::span<double> y,
             int32_t& status) {
    status = 0;
    std::string skipped;
    for (int32_t r = 0; r < g.ny; ++r) {
        if (!reader.values(g.values.subspan(static_cast<size_t>(r) * static_cast<size_t>(g.nx), static_cast<size_t>(g.nx)))) {
            nameMessage("TLVTOOLS", 20, gridFile, status);
            return CATERR("isopost");
        }
        // The result is not looked at, so the last row may end the file without this extra line.
        reader.line(skipped);
    }
    // The dot stays in the stem: "a/test.grd" gives "a/test." and so "a/test.bln". The extension
    // is taken to have three characters.
    const std::string stem = gridFile.size() >= 3 ? gridFile.substr(0, gridFile.size() - 3) : gridFile;
    const std::string bln = stem + "bln", blb = stem + "blb";
    int32_t pen = 0;
    TLV::ISOBLNWT(blb, 0, pen, 0.0f, 0, 0, -1, "isolinien", {}, {}, status);
    if (status > 0) return CATERR("isopost");
    const std::vector<double> fx = {g.xmin, g.xmax, g.xmax, g.xmin, g.xmin}, fy = {g.ymin, g.ymin, g.ymax, g.ymax, g.ymin};
    pen = 1;
    TLV::ISOBLNWT(blb, 5, pen, -1.0e38f, 0, 0, 0, " ", fx, fy, status);
    if (status > 0) return CATERR("isopost");
    // The reader takes the name as a variable and blanks it at the end of the file, which is how
    // the loop knows it is done.
    std::string reading = bln;
    std::vector<double> cx, cy;
    for (;;) {
        TLV::BlockElement e;
        TLV::ISOBLNRD(reading, e.np, e.pen, e.value, e.colour, e.type, e.kind, e.text, x, y, status);
        if (status > 0) {
            // The output is still being written when a read fails, so it is abandoned here if
            // open.
            if (TLV::lineFileOpen()) TLV::abandonLineFile();
            return CATERR("isopost");
        }
        if (e.np == 0 && FIXEDTEXT::isBlank(reading)) break;
        if (e.np < 2) continue;
        std::vector<Segment> list = segmentsOf(x, y, e.np);
        // Each nextChain takes at least one segment out, so this ends. One element may become
        // several chains, each written with the element's value, colour, type and text.
        while (!list.empty()) {
            auto chain = nextChain(list);
            if (reversed(g, chain)) std::reverse(chain.begin(), chain.end());
            cx.clear();
            cy.clear();
            for (const auto& [px, py] : chain) {
                cx.push_back(px);
                cy.push_back(py);
            }
            int32_t p = e.pen;
            TLV::ISOBLNWT(blb, static_cast<int32_t>(chain.size()), p, e.value, e.colour, e.type, 0, e.text, cx, cy, status);
            if (status > 0) return CATERR("isopost");
        }
    }
    pen = 0;
    TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status > 0) return CATERR("isopost");
    TLV::DAFFIRM(savedText(blb), 1);
}

}  // namespace

float nearestNode(const IsolineGrid& g, double x, double y) {
    const double dx = (g.xmax - g.xmin) / (g.nx - 1), dy = (g.ymax - g.ymin) / (g.ny - 1);
    auto index = [](double v, int32_t n) {
        // Clamping before the cast keeps far-off points within the integer range, and a value that
        // is not finite goes to node 1. With xmin 0 and dx 10, x = 14 gives 2.9, column 2 (the
        // node at 10); x = 15 gives 3, the node at 20.
        const double i = std::isfinite(v) ? std::floor(v) : 1.0;
        return static_cast<int32_t>(std::clamp(i, 1.0, static_cast<double>(n)));
    };
    const int32_t column = index((x - g.xmin) / dx + 1.5, g.nx), row = index((y - g.ymin) / dy + 1.5, g.ny);
    return g.values[static_cast<size_t>(row - 1) * static_cast<size_t>(g.nx) + static_cast<size_t>(column - 1)];
}

void TLVISORU(std::string_view gridFile, std::span<float> grid, std::span<double> x, std::span<double> y,
              int32_t& status) {
    status = 0;
    const std::string file = FIXEDTEXT::trimRight(gridFile);
    auto unreadable = [&] {
        nameMessage("TLVTOOLS", 20, file, status);
        CATERR("tlvisolu");
    };
    GridReader reader(file);
    if (!reader.good()) return unreadable();
    std::string identifier;
    int32_t size[2] = {0, 0};
    double xr[2] = {0, 0}, yr[2] = {0, 0};
    float zr[2] = {0, 0};
    // Each values call starts on a new line, so the order of these calls is the file's layout. The
    // identifier and the value range are read only to get past them.
    if (!reader.line(identifier) || !reader.values(std::span<int32_t>(size)) || !reader.values(std::span<double>(xr)) ||
        !reader.values(std::span<double>(yr)) || !reader.values(std::span<float>(zr)))
        return unreadable();
    // A grid needs two nodes each way and a positive extent.
    if (size[0] < 2 || size[1] < 2 || !(xr[1] > xr[0]) || !(yr[1] > yr[0])) return unreadable();
    // Counted in 64 bits, as 100000 by 100000 nodes would overflow 32.
    const int64_t nodes = static_cast<int64_t>(size[0]) * size[1];
    if (nodes > static_cast<int64_t>(grid.size())) {
        CatValues v;
        v.i(static_cast<int32_t>(std::min<int64_t>(nodes, 999999999)));
        v.a(FIXEDTEXT::fit(file, 64), 64);
        CATMESS("TLVTOOLS", 360, v, status);
        if (status <= 0) status = 1;
        return CATERR("tlvisolu");
    }
    IsolineGrid g{size[0], size[1], xr[0], xr[1], yr[0], yr[1], grid.first(static_cast<size_t>(nodes))};
    ISOPOST(g, reader, file, x, y, status);
    if (status > 0) CATERR("tlvisolu");
}

void TLVISOR(std::string& file, int32_t& status) {
    status = 0;
    std::string name = FIXEDTEXT::trimRight(file);
    if (name.empty()) {
        std::string folder = toolFolder("isoline"), full;
        const std::vector<std::string> types = {"grd"};
        const int32_t result = selectFile(false, folder, "", types, full, status);
        // Result 130 is the failed choice; any other nonzero result ends the tool without a
        // traceback entry.
        if (result == 130) return CATERR("tlvisor");
        if (result != 0) return;
        name = full;
        file = name;
    }
    // The grid (1,000,000 single-precision values in 500,000 words) and the
    // points of one line in the work-area block "tlvisol".
    AREABOPN("tlvisol", status);
    if (status > 0) return CATERR("tlvisor");
    int64_t address = 0;
    const std::span<float> grid = AREA::chunkOf<float>(kIsolineGridNodes / 2, address);
    const std::span<double> x = AREA::chunkOf<double>(32767, address), y = AREA::chunkOf<double>(32767, address);
    // The close has its own status so that it cannot hide an earlier failure. The spans point into
    // the block, so it must run after their last use, and on the failure paths too.
    auto close = [&] {
        int32_t closing = 0;
        AREABCLS("tlvisol", closing);
        if (status <= 0 && closing > 0) status = closing;
    };
    if (!AREA::enoughSpace("TLVTOOLS", 10, status)) {
        close();
        return CATERR("tlvisor");
    }
    TLVISORU(name, grid, x, y, status);
    close();
    if (status > 0) CATERR("tlvisor");
}

}  // namespace GIS
