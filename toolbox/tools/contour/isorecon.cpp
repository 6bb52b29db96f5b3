/*
 * Builds the outline of a lake's water surface at a given level and writes it as a line file under
 * isoline/ in the output folder. ISORECON runs the whole path: readBed loads the bed points,
 * readTriangles loads the triangulation over them, ISORACO turns the pit contour into a list of
 * barrier points, and the raised bed is then cut at the level, joined into lines and written piece
 * by piece. The order is fixed, because the triangle corners and the barrier numbers both refer to
 * the bed points that readBed kept. A nonzero status ends the run at each step, with the routine's
 * name put on the traceback.
 */
#include "isorecon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/util/isospool.h"
#include "foundation/formats/lake_files_layout.h"
#include "foundation/contours/pit_outline.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/util/tlv_numbers.h"
#include "isoline_state.h"
#include "toolbox/base/tlv_screen.h"

namespace GEOISOL {

namespace {

using PITOUTLINE::Point;

bool english() {
    return INSTALL.language == 1;
}

// A catalog message of section GEOISOL, an error: status 1 at least and
// owner on the traceback.
void fault(int32_t number, CatValues values, std::string_view owner, int32_t& status) {
    CATMESS("GEOISOL", number, values, status);
    if (status <= 0) status = 1;
    CATERR(owner);
}

void pathFault(int32_t number, std::string_view path, std::string_view owner, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(path, 64), 64);
    fault(number, v, owner, status);
}

// The error GEOISOL 660 or 661: the lake's bed table lies in none of the
// places looked at, each named.
void noBedTable(const std::string& lake, const std::vector<std::string>& looked, int32_t& status) {
    LAKEFILES::noteNoBedTable(lake, looked, status);
    if (status <= 0) status = 1;
    CATERR("isorecon");
}

// The return value says whether the test itself worked, exists holds the answer. A missing file is
// therefore true with exists false, while a path that cannot be examined gives false.
bool present(const std::string& path, bool& exists) {
    std::error_code ec;
    exists = std::filesystem::exists(path, ec);
    if (ec) exists = false;
    return !ec;
}

// Nothing is put between root and subfolder, so root has to end with its separator: "d/out/",
// "isoline", "abc" and ".blh" give "d/out/isoline/abc.blh".
std::string lakeFile(std::string_view root, std::string_view subfolder, std::string_view lake,
                     std::string_view extension) {
    return std::string(root) + std::string(subfolder) + "/" + std::string(lake) + std::string(extension);
}

// The bed points of the lake's table: positions, heights and the row
// numbers of the kept rows.
struct Bed {
    // The three vectors run in parallel: index k is the same table row in each of them, so they
    // may only grow together.
    std::vector<Point> points;
    std::vector<float> z;
    std::vector<int32_t> rows;
};

// Reads the point table; false after a message.
bool readBed(const std::string& table, int32_t capacity, Bed& bed, int32_t& status) {
    TLV::DBOPEN(table, status);
    if (status != 0) {
        CATERR("isorecon");
        return false;
    }
    const int32_t records = DBASE::TABLE.recordCount;
    // A com field narrower than the six letters of "muster" cannot mark a template row, so the
    // test is skipped for such tables.
    const bool templates = TLV::DBFIELDL("com") >= 6;
    const bool hasZexp = TLV::DBFIELDL("zexp") > 0;
    const bool hasDel = TLV::DBFIELDL("del") > 0, hasArt = TLV::DBFIELDL("art") > 0;
    int32_t row = 0;
    bool end = records < 1;
    // The loop below does not run for an empty table, so it is closed here. The result is true
    // with an empty bed.
    if (end) {
        int32_t closing = 0;
        TLV::DBCLOS(closing);
    }
    while (!end) {
        std::string text;
        TLV::DBREADL(text, end, status);
        if (status != 0) {
            CATERR("isorecon");
            return false;
        }
        // Reads the current value of end through the reference, so the table is closed here only
        // while rows are still outstanding. The row that arrives together with end is still
        // processed like the others.
        auto closeTable = [&] {
            if (!end) {
                int32_t closing = 0;
                TLV::DBCLOS(closing);
            }
        };
        // A template row: com, of any width, begins with "muster" in any
        // letter case, as the engine's reader of the lake bed takes it.
        if (templates && DBASE::TEMPLATEBEGINS(DBASE::DBTEXT(text, "com"))) continue;
        // Lower case from here on lets the del and art tests below compare with small letters
        // only.
        text = FIXEDTEXT::lowerCopy(text);
        std::string field;
        bool error = false;
        // Counted before the rows are filtered, but after template rows were skipped. With rows 1
        // to 4 and row 2 marked as deleted, rows becomes 1, 3, 4; these are the numbers renumber
        // needs to match the triangle corners to kept points.
        ++row;
        char del = ' ', art = ' ';
        if (hasDel) {
            TLV::DBASCI(text, "del", field, error);
            if (!error && !field.empty()) del = field[0];
        }
        if (hasArt) {
            TLV::DBASCI(text, "art", field, error);
            if (!error && !field.empty()) art = field[0];
        }
        double x = 0.0, y = 0.0;
        float z = 0.0f, zexp = 0.0f;
        bool ex = false, ey = false, ez = false, ee = false;
        TLV::DBREA8(text, "x", x, ex);
        TLV::DBREA8(text, "y", y, ey);
        TLV::DBREA(text, "z", z, ez);
        if (hasZexp) TLV::DBREA(text, "zexp", zexp, ee);
        // A power of ten beyond 38 either way leaves the normal range of a float. The test comes
        // before the row filter, so an unreadable number fails the table even in a row that would
        // be dropped.
        if (ex || ey || ez || ee || std::fabs(zexp) > 38.0f) {
            closeTable();
            pathFault(20, table, "isorecon", status);
            return false;
        }
        if (art == 'd' || art == 'f' || art == 's' || del == 'j' || del == 'y') continue;
        // Only kept rows count towards capacity: with a capacity of 100, the 101st kept row ends
        // the reading with message 60.
        if (static_cast<int64_t>(bed.points.size()) + 1 > capacity) {
            closeTable();
            pathFault(60, table, "isorecon", status);
            return false;
        }
        // zexp is a decimal exponent for z: 1.25 with zexp 2 becomes 125. It stays 0 when the
        // table has no such column, and z is then taken as it is.
        if (zexp != 0.0f) z = z * std::pow(10.0f, zexp);
        bed.points.push_back({x, y});
        bed.z.push_back(z);
        bed.rows.push_back(row);
    }
    return true;
}

// Reads the triangulation; false after a message.
bool readTriangles(const std::string& path, std::string_view lake, int32_t triangles, int32_t points,
                   std::vector<std::array<int32_t, 3>>& corners, int32_t& status) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        pathFault(20, path, "isorecon", status);
        return false;
    }
    // For a readable file that belongs to another state of the lake: the counts do not match.
    // Damaged files get message 20 instead.
    auto differs = [&] {
        CatValues v;
        v.a(FIXEDTEXT::fit(lake, 4), 4);
        fault(150, v, "isorecon", status);
        return false;
    };
    std::string head;
    if (!std::getline(in, head)) {
        pathFault(20, path, "isorecon", status);
        return false;
    }
    // The file is opened in binary mode, so the carriage return of a Windows line end is still on
    // the line.
    if (!head.empty() && head.back() == '\r') head.pop_back();
    head = FIXEDTEXT::fit(head, 2 * LAKEFILES::kTriangleField);
    // A first line without its triangle count is a damaged file.
    if (FIXEDTEXT::isBlank(head)) {
        pathFault(20, path, "isorecon", status);
        return false;
    }
    int32_t flag = 0;
    // The first line has two forms. With a blank second field it holds the triangle count alone;
    // otherwise five numbers follow one another: triangles, points and three zeros. For 120
    // triangles over 70 kept points, 120 70 0 0 0 is accepted and 120 71 0 0 0 is reported as
    // differing.
    if (FIXEDTEXT::isBlank(head.substr(LAKEFILES::kTriangleField))) {
        int32_t count = 0;
        TLV::GEOINT(head, count, flag);
        if (flag != 0) {
            pathFault(20, path, "isorecon", status);
            return false;
        }
        if (count != triangles) return differs();
    } else {
        std::array<int32_t, 5> v{};
        for (int32_t& k : v) {
            TLV::GEOINT(head, k, flag);
            if (flag != 0) {
                pathFault(20, path, "isorecon", status);
                return false;
            }
        }
        if (v[0] != triangles || v[1] != points || v[2] != 0 || v[3] != 0 || v[4] != 0) return differs();
    }
    corners.assign(static_cast<size_t>(std::max(triangles, 0)), {});
    // Exactly as many lines as the caller's triangle count are read. A file that ends earlier is
    // damaged, and lines after the last triangle are not looked at.
    for (auto& t : corners) {
        std::string line;
        if (!std::getline(in, line)) {
            pathFault(20, path, "isorecon", status);
            return false;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!LAKEFILES::readTriangle(line, t)) {
            pathFault(20, path, "isorecon", status);
            return false;
        }
    }
    return true;
}

void impossible(std::string_view lake, float level) {
    // Large enough for every finite float: the longest has a sign, 39 digits, the point and 3
    // decimals, which is 45 characters with the closing null.
    char h[48];
    std::snprintf(h, sizeof h, "%.3f", static_cast<double>(level));
    const std::string text = english() ? "It is impossible to construct a contour for " + std::string(lake) +
                                             " (h = " + h + " m)"
                                       : "Es ist unm\xF6glich f\xFCr " + std::string(lake) + " (h = " + h +
                                             " m) eine Kontur zu konstruieren";
    lakeBox(text);
}

}  // namespace

// Replaces each point of the contour by the number of its nearest bed point, counted from 1. The
// list holds one group per contour, a count followed by that many numbers, and ends with a 0.
// Contours that yield 3 and 2 points give 3, a, b, c, 2, d, e, 0.
void ISORACO(std::string_view file, std::span<const double> px, std::span<const double> py, std::span<int32_t> list,
             int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(file);
    if (list.empty()) {
        CatValues v;
        v.i(5);
        return fault(10, v, "isoraco", status);
    }
    // Set before the file is looked for, so a missing contour file leaves a valid empty list and
    // status 0.
    list[0] = 0;
    bool exists = false;
    if (!present(path, exists)) return pathFault(20, path, "isoraco", status);
    if (!exists) return;
    const size_t nr = std::min(px.size(), py.size());
    std::vector<double> x(32767), y(32767);
    size_t pos = 0;  // the count slot of the current group
    bool told = false;
    std::string name = path;
    // Leaving the loop early would keep the line file open in the reader, so the name "close" is
    // passed to it. Its status goes into a variable of its own and does not disturb the caller's.
    auto closeFile = [&] {
        std::string closing = "close";
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0, ignored = 0;
        float value = 0.0f;
        std::string text;
        TLV::ISOBLNRD(closing, np, pen, value, first, second, kind, text, x, y, ignored);
    };
    for (;;) {
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        TLV::ISOBLNRD(name, np, pen, value, first, second, kind, text, x, y, status);
        if (status != 0) return CATERR("isoraco");
        // The reader blanks the name at the end of the file, which is the only normal way out of
        // the loop.
        if (FIXEDTEXT::isBlank(name)) break;
        np = std::min<int32_t>(np, static_cast<int32_t>(x.size()));
        if (np <= 2 || kind >= 2) continue;
        // A closed ring repeats its first point at the end; the repeat needs no second search.
        if (x[0] == x[static_cast<size_t>(np - 1)] && y[0] == y[static_cast<size_t>(np - 1)]) --np;
        if (nr == 0) {
            // No bed point to hold the contour to: said once for the file.
            if (!told)
                lakeBox(english() ? "The contour file " + path + " is incorrect"
                                  : "Die Konturdatei " + path + " ist inkorrekt");
            told = true;
            continue;
        }
        size_t count = 0;
        for (int32_t p = 0; p < np; ++p) {
            size_t best = 0;
            double bd = 1e38;
            for (size_t r = 0; r < nr; ++r) {
                const double dx = x[static_cast<size_t>(p)] - px[r], dy = y[static_cast<size_t>(p)] - py[r];
                const double d2 = dx * dx + dy * dy;
                // The strict comparison gives the lower number when two bed points are equally
                // near.
                if (d2 < bd) {
                    bd = d2;
                    best = r;
                }
            }
            const auto number = static_cast<int32_t>(best + 1);
            const auto from = list.begin() + static_cast<std::ptrdiff_t>(pos + 1);
            // Neighbouring contour points often share a nearest bed point, and each number is
            // entered once per group. Only the current group is searched, so the same number may
            // stand in several groups.
            if (std::find(from, from + static_cast<std::ptrdiff_t>(count), number) !=
                from + static_cast<std::ptrdiff_t>(count))
                continue;
            // Room for the entry and the closing 0.
            if (pos + 1 + count + 1 >= list.size()) {
                closeFile();
                CatValues v;
                v.i(5);
                return fault(10, v, "isoraco", status);
            }
            list[pos + 1 + count] = number;
            ++count;
        }
        if (count == 0) continue;
        list[pos] = static_cast<int32_t>(count);
        pos += 1 + count;
        list[pos] = 0;
    }
    list[pos] = 0;
}

// closed is set only once the cut has been made; after an earlier failure it keeps the caller's
// value, so status has to be tested first.
void ISORECON(std::string_view name, char variant, int32_t capacity, int32_t triangles, int32_t listCapacity,
              float level, double tol, bool& closed, int32_t& status) {
    status = 0;
    const std::string lake = FIXEDTEXT::trimRight(name);
    // The folders: the output folder with its case, the alternative one
    // only when the point table is not in the output folder.
    std::string out;
    if (!TLV::folderOf("geoout", out, status)) return CATERR("isorecon");
    // root is where the lake's data is read and may change to the alternative folder below. out
    // stays as it is, because the outline is written to the output folder in both cases.
    std::string root = out;
    std::string table = lakeFile(root, "database", lake, ".dbf");
    std::vector<std::string> looked = {table};
    bool exists = false;
    if (!present(table, exists)) return pathFault(20, table, "isorecon", status);
    if (!exists) {
        std::string alternative;
        TLV::ISOFALTER(alternative, status);
        if (status != 0) return CATERR("isorecon");
        alternative = FIXEDTEXT::trimRight(alternative);
        if (!alternative.empty()) {
            root = alternative;
            table = lakeFile(root, "database", lake, ".dbf");
            // Both folders can be the same; the place is then named only once in the message.
            if (table != looked.front()) looked.push_back(table);
            if (!present(table, exists)) return pathFault(20, table, "isorecon", status);
        }
    }
    if (!exists) return noBedTable(lake, looked, status);
    Bed bed;
    if (!readBed(table, capacity, bed, status)) return;
    const auto np = static_cast<int32_t>(bed.points.size());
    // The triangulation, its corners as positions of kept points.
    std::vector<std::array<int32_t, 3>> corners;
    const std::string tri = lakeFile(root, "result", lake, std::string(".tr") + variant);
    if (!readTriangles(tri, lake, triangles, np, corners, status)) return;
    // The corners carry table row numbers, which differ from positions in bed.points as soon as a
    // row was dropped. A result above 0 is treated as a triangulation that does not fit this
    // table.
    if (PITOUTLINE::renumber(corners, bed.rows) > 0) {
        CatValues v;
        v.a(FIXEDTEXT::fit(lake, 4), 4);
        return fault(150, v, "isorecon", status);
    }
    // The barrier points of the pit contour, lifted above the water.
    const std::string contour =
        lakeFile(root, "isoline", lake, variant == 'i' ? std::string(".bln") : std::string(".bl") + variant);
    std::vector<int32_t> barriers(static_cast<size_t>(std::max(listCapacity, 0)), 0);
    {
        std::vector<double> px(bed.points.size()), py(bed.points.size());
        for (size_t k = 0; k < bed.points.size(); ++k) {
            px[k] = bed.points[k].x;
            py[k] = bed.points[k].y;
        }
        ISORACO(contour, px, py, barriers, status);
        if (status != 0) return CATERR("isorecon");
    }
    // Changes the heights in bed.z, so it has to come after the barrier list is complete and
    // before the cut, which reads the same heights.
    PITOUTLINE::lift(bed.z, barriers, barriers.size(), level);
    // Cut, joined, thinned and ordered.
    std::vector<std::vector<Point>> lines =
        PITOUTLINE::levelLines(bed.points, bed.z, corners, level, corners.size(), PITOUTLINE::kToolRules,
                               PITOUTLINE::Chaining{tol, tol, std::numeric_limits<size_t>::max()});
    // No line at this level is not an error: the user is told, status stays 0 and an outline file
    // already there is left untouched. closed is true so that this does not count as an outline
    // that failed to close.
    if (lines.empty()) {
        impossible(lake, level);
        closed = true;
        return;
    }
    for (auto& line : lines) {
        if (line.size() <= 4500) continue;
        std::vector<double> x, y;
        PITOUTLINE::coordinates(line, x, y);
        int32_t n = 0;
        TLV::ISOSPOOL(x, y, static_cast<int32_t>(line.size()), n, 0.1, status);
        if (status != 0) return CATERR("isorecon");
        // The thinned line is the first n entries of x and y. The clamp keeps the copy below
        // inside both buffers.
        line.resize(static_cast<size_t>(std::clamp<int32_t>(n, 0, static_cast<int32_t>(x.size()))));
        for (size_t k = 0; k < line.size(); ++k) line[k] = {x[k], y[k]};
    }
    bool allClosed = true;
    const auto pieces = PITOUTLINE::arrange(
        lines, tol,
        [](double px, double py, std::span<const double> ox, std::span<const double> oy) {
            return TLV::INPOLYD(px, py, ox, oy, static_cast<int32_t>(ox.size()));
        },
        allClosed);
    closed = allClosed;
    if (pieces.empty()) return;
    // The outline file: put in place by the writer when it is closed.
    const std::string outline = lakeFile(out, "isoline", lake, ".blh");
    {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(outline).parent_path(), ec);
    }
    for (const PITOUTLINE::Piece& piece : pieces) {
        const std::vector<Point>& line = lines[piece.line];
        std::vector<double> x, y;
        PITOUTLINE::coordinates(line, x, y);
        const auto n = static_cast<int32_t>(line.size());
        int32_t pen = piece.role == PITOUTLINE::Role::Island ? 1 : -30;
        const int32_t colour = piece.role == PITOUTLINE::Role::Island ? 0 : 6;
        const bool first = piece.role == PITOUTLINE::Role::Outline;
        // Only the outline piece carries the level and the lake's name. The others get -1.0e38,
        // which lies below the -5e37 that outlineLevel requires, so a later check of the file
        // finds the level of the outline.
        TLV::ISOBLNWT(outline, n, pen, first ? level : -1.0e38f, colour, 0, 1, first ? lake : " ", x, y, status);
        if (status != 0) {
            // Gives up the unfinished file, so that a partly written outline does not take the
            // place of the previous one.
            TLV::abandonLineFile();
            return CATERR("isorecon");
        }
    }
    int32_t pen = 0;
    // A blank name with no points closes the file, and only this puts the new outline in place. A
    // failure here is therefore handled like one while writing a piece.
    TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status != 0) {
        TLV::abandonLineFile();
        CATERR("isorecon");
    }
}

}  // namespace GEOISOL
