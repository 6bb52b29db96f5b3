/*
 * Cuts a triangulated contour table at one water level and writes the resulting lines as a
 * shore-line file. The table is read into parallel arrays of number, position and height, and the
 * point numbers in the triangle file are then turned into 1-based positions in those arrays.
 * Points on the outer contour are lifted before the cut, so the lake test at the end works with
 * the lifted heights too. Both inputs are read and checked before the first write, and a reader
 * that returns false has already reported its message.
 */
#include "isohecon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isorap.h"
#include "toolbox/util/isospool.h"
#include "foundation/formats/lake_files_layout.h"
#include "measured_tools.h"
#include "foundation/contours/pit_outline.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {

namespace {

using PITOUTLINE::Point;

constexpr size_t kMaxChains = 1000;
// The test is strict: a chain of exactly 2000 points is written as it is.
constexpr size_t kThinnedAbove = 2000;  // points of a chain resampled at 0.1
constexpr double kJoin = 2.0e-5;        // distance of chained piece ends

// Returns false when the file system could not answer. A file that is merely absent gives true
// with exists false, so callers test both.
bool present(const std::string& path, bool& exists) {
    std::error_code ec;
    exists = std::filesystem::exists(path, ec);
    return !ec;
}

// The table's points: number, position and height.
struct Bed {
    // The three vectors run in parallel: index k is one point in all of them, and a triangle
    // corner names it as k + 1.
    std::vector<int32_t> number;
    std::vector<Point> points;
    std::vector<float> z;
};

// Returns false in every case, so that a reader can report and leave in one statement. A positive
// status set by the message is kept, anything else becomes 1.
bool fail(int32_t& status) {
    if (status <= 0) status = 1;
    CATERR("isohecon");
    return false;
}

// The work is done by take, once per record: it returns true to go on, also for a record it passes
// over, and false after a message. capacity limits the points kept, not the records read.
bool readTable(const std::string& table, int32_t capacity, Bed& bed, int32_t& status) {
    bool exists = false;
    if (!present(table, exists) || !exists) {
        pathMessage("ORVANTIE", 20, table, status);
        return fail(status);
    }
    // The fields are looked up once the table is open, at its first record.
    bool patterns = false, numbered = false, hasZexp = false;
    // The field del wins over art. With neither in the table mark stays null and no record is left
    // out.
    const char* mark = nullptr;
    bool first = true, stopped = false;
    // Holds the numbers of kept points only, so the number of a left-out record may occur again.
    std::unordered_map<int32_t, size_t> seen;
    int32_t running = 0;
    auto take = [&](const std::string& text) {
        if (first) {
            patterns = DBFIELDL("com") >= 6;
            numbered = DBFIELDL("punkt") > 0;
            hasZexp = DBFIELDL("zexp") > 0;
            mark = DBFIELDL("del") > 0 ? "del" : DBFIELDL("art") > 0 ? "art" : nullptr;
            first = false;
        }
        // A pattern row: com, of any width, begins with "muster" in any
        // letter case, as the engine's reader of the lake bed takes it.
        if (patterns && DBASE::TEMPLATEBEGINS(DBASE::DBTEXT(text, "com"))) return true;
        std::string field;
        bool error = false;
        // Counted before the deletion mark is looked at, so a left-out record uses up its number:
        // with the second of three records marked, the kept points are 1 and 3.
        ++running;
        int32_t number = running;
        double x = 0.0, y = 0.0;
        float z = 0.0f, zexp = 0.0f;
        bool en = false, ex = false, ey = false, ez = false, ee = false;
        if (numbered) DBINT(text, "punkt", number, en);
        DBREA8(text, "x", x, ex);
        DBREA8(text, "y", y, ey);
        DBREA(text, "z", z, ez);
        if (hasZexp) DBREA(text, "zexp", zexp, ee);
        // Set before the checks that can end the read and cleared once the point is accepted;
        // readTable adds the traceback entry only while it is set.
        stopped = true;
        // The limit of 38 keeps the power of ten itself within the range of a float, which ends
        // near 3.4e38. The test stands before the deletion mark, so an undecodable field ends the
        // read even in a record that would be left out.
        if (en || ex || ey || ez || ee || std::fabs(zexp) > 38.0f) {
            pathMessage("ORVANTIE", 20, table, status);
            return false;
        }
        if (mark != nullptr) {
            DBASCI(text, mark, field, error);
            if (!error && !field.empty() && std::string_view("dDfsjJYy").find(field[0]) != std::string_view::npos)
                return true;
        }
        if (static_cast<int64_t>(bed.points.size()) + 1 > capacity) {
            CATMESS("ORVANTIE", 60, CatValues{}, status);
            status = 1;
            return false;
        }
        if (!seen.emplace(number, bed.points.size()).second) {
            CatValues v;
            v.i(number);
            CATMESS("ORVANTIE", 55, v, status);
            status = 1;
            return false;
        }
        stopped = false;
        // A z of 1.25 with zexp 2 becomes 125.
        if (zexp != 0.0f) z = z * std::pow(10.0f, zexp);
        bed.number.push_back(number);
        bed.points.push_back({x, y});
        bed.z.push_back(z);
        return true;
    };
    if (!eachRecord(table, take, "isohecon", status)) {
        if (stopped) fail(status);
        return false;
    }
    return true;
}

// The triangle file: the count of the first line, the corner numbers of
// every triangle. The count is believed only as far as the file has lines.
bool readTriangles(const std::string& path, int32_t& n, std::vector<std::array<int32_t, 3>>& corners,
                   int32_t& status) {
    bool exists = false;
    std::ifstream in;
    // A stream that was never opened fails at the getline below, so a missing file ends in the
    // same message as an empty one.
    if (present(path, exists) && exists) in.open(path, std::ios::binary);
    std::string line;
    int32_t count = -1, flag = 0;
    if (in && std::getline(in, line)) {
        // A blank count field is an error, not a count of zero; a written 0 is accepted and leaves
        // the triangle list empty.
        std::string head = FIXEDTEXT::fit(line, LAKEFILES::kTriangleField);
        if (FIXEDTEXT::isBlank(head)) flag = -1;
        else GEOINT(head, count, flag);
    }
    if (!in || flag != 0 || count < 0) {
        pathMessage("ORVANTIE", 20, path, status);
        return fail(status);
    }
    n = count;
    corners.clear();
    // The list grows with the lines actually read, so a huge count in the header sets no memory
    // aside. Lines beyond the count are not looked at.
    for (int32_t k = 0; k < count; ++k) {
        std::array<int32_t, 3> t{};
        if (!std::getline(in, line)) break;
        // The stream is binary, so a carriage return before the line end is still there and has to
        // be cut off.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!LAKEFILES::readTriangle(std::string_view(line).substr(0, std::min<size_t>(line.size(), 30)), t)) break;
        corners.push_back(t);
    }
    if (static_cast<int32_t>(corners.size()) != count) {
        pathMessage("ORVANTIE", 20, path, status);
        return fail(status);
    }
    return true;
}

void impossible(std::string_view stem) {
    const std::string s(stem);
    DAFFIRM(english() ? "Construction of contour for " + s + " impossible"
                      : "Konturkonstruktion f\xFCr " + s + " unm\xF6glich",
            1);
}

}  // namespace

void ISOHECON(std::string_view stem, int32_t pointCapacity, int32_t& n, int32_t listCapacity, float level,
              double tol, bool& ok, int32_t& status) {
    status = 0;
    ok = false;
    const std::string name = FIXEDTEXT::trimRight(stem);
    std::string geoout;
    if (!folderOf("geoout", geoout, status)) return CATERR("isohecon");

    Bed bed;
    if (!readTable(geoout + "database/" + name + ".dbf", pointCapacity, bed, status)) return;

    // The corners as 1-based positions in the table. A number that names
    // no point would make the cut read a point that is not there.
    const std::string triangleFile = geoout + "result/" + name + ".tri";
    std::vector<std::array<int32_t, 3>> corners;
    if (!readTriangles(triangleFile, n, corners, status)) return;
    {
        std::unordered_map<int32_t, int32_t> position;
        for (size_t k = 0; k < bed.number.size(); ++k) position.emplace(bed.number[k], static_cast<int32_t>(k + 1));
        for (auto& t : corners)
            for (int32_t& c : t) {
                const auto at = position.find(c);
                if (at == position.end()) {
                    pathMessage("ORVANTIE", 20, triangleFile, status);
                    return CATERR("isohecon");
                }
                // From here on a corner is a position, not a number: with the numbers 10, 20, 30
                // in the table, corner 30 becomes 3.
                c = at->second;
            }
    }

    // The outer contour's points are kept above the water.
    {
        const size_t np = bed.points.size();
        // ISOHACO gets copies, so bed stays as it was read until the lift below.
        std::vector<int32_t> numbers(bed.number);
        std::vector<double> px(np), py(np);
        std::vector<float> pv(bed.z);
        for (size_t k = 0; k < np; ++k) {
            px[k] = bed.points[k].x;
            py[k] = bed.points[k].y;
        }
        PointArrays points{numbers, px, py, pv, static_cast<int32_t>(np), static_cast<int32_t>(np), 0};
        // The maximum is taken before the cast, because a negative capacity would turn into a huge
        // unsigned size.
        const size_t list = static_cast<size_t>(std::max(listCapacity, 2));
        std::vector<int32_t> outer(list, 0), work(list, 0);
        // n is by now the count from the file, no longer the caller's.
        const size_t room = std::max<size_t>(static_cast<size_t>(std::max(n, 0)), 3);
        std::vector<double> wx(room), wy(room);
        LayerLists lists{outer, work, static_cast<int32_t>(list), wx, wy};
        ISOHACO(name, points, lists, status);
        if (status != 0) return CATERR("isohecon");
        // Changes bed.z in place, for the cut and for the wet and dry count alike. It has to come
        // before levelLines, which would otherwise cut the heights as read.
        PITOUTLINE::lift(bed.z, outer, outer.size(), level);
    }

    std::vector<std::vector<Point>> chains = PITOUTLINE::levelLines(
        bed.points, bed.z, corners, level, corners.size(), PITOUTLINE::kToolRules,
        PITOUTLINE::Chaining{tol, kJoin, kMaxChains});
    if (chains.empty()) {
        impossible(name);
        ok = true;
        return;
    }

    ok = true;
    for (auto& chain : chains) {
        if (chain.size() > kThinnedAbove) {
            std::vector<double> x, y;
            PITOUTLINE::coordinates(chain, x, y);
            int32_t m = 0;
            ISOSPOOL(x, y, static_cast<int32_t>(chain.size()), m, 0.1, status);
            if (status != 0) return CATERR("isohecon");
            // ISOSPOOL leaves the thinned line at the front of x and y and its length in m; the
            // clamp keeps the copy back within those arrays.
            chain.resize(static_cast<size_t>(std::clamp<int32_t>(m, 0, static_cast<int32_t>(x.size()))));
            for (size_t k = 0; k < chain.size(); ++k) chain[k] = {x[k], y[k]};
        }
        if (!chain.empty() && PITOUTLINE::apart(chain.front(), chain.back()) > tol) ok = false;
    }

    // Longest first, the earlier on equal counts.
    std::vector<size_t> order(chains.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    // Indices are sorted instead of the chains themselves: point counts 5, 9, 9 give the order 1,
    // 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return chains[a].size() > chains[b].size(); });

    const std::string shore = geoout + "isoline/" + name + ".blh";
    {
        std::error_code ec;
        std::filesystem::create_directories(geoout + "isoline", ec);
    }
    bool first = true;
    for (const size_t c : order) {
        const std::vector<Point>& chain = chains[c];
        if (chain.empty()) continue;
        std::vector<double> x, y;
        PITOUTLINE::coordinates(chain, x, y);
        const bool closed = PITOUTLINE::apart(chain.front(), chain.back()) < tol;
        int32_t colour = 1;
        if (closed) {
            const auto [x0, x1] = std::minmax_element(x.begin(), x.end());
            const auto [y0, y1] = std::minmax_element(y.begin(), y.end());
            int32_t wet = 0, dry = 0;
            for (size_t k = 0; k < bed.points.size(); ++k) {
                const Point& p = bed.points[k];
                // The cheap box test spares most far points the polygon test; a point on the edge
                // of the box is left out.
                if (!(p.x > *x0 && p.x < *x1 && p.y > *y0 && p.y < *y1)) continue;
                if (!INPOLYD(p.x, p.y, x, y, static_cast<int32_t>(x.size()))) continue;
                // A height equal to the level is wet, and one above it by no more than 0.001
                // counts on neither side: at level 10 a point at 10.0005 is ignored.
                if (bed.z[k] <= level) ++wet;
                if (bed.z[k] > level + 0.001f) ++dry;
            }
            // A tie gives 0, also when no table point lies inside the chain.
            colour = dry < wet ? 6 : 0;
        }
        int32_t pen = closed ? -30 : 1;
        ISOBLNWT(shore, static_cast<int32_t>(x.size()), pen, first ? level : -1.0e38f, colour, closed ? 0 : 1,
                 closed ? 1 : 0, name, x, y, status);
        if (status != 0) {
            abandonLineFile();
            return CATERR("isohecon");
        }
        first = false;
    }
    int32_t pen = 0;
    // The blank name with no points closes the file. Its status is checked as well, since the last
    // data may fail to be written only here.
    ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status != 0) {
        abandonLineFile();
        CATERR("isohecon");
    }
}

}  // namespace TLV
