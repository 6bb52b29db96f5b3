// Lake outlines rebuilt from the surveyed lake bed: the bed points of the
// lake's dBase table, its triangulation, the rim lines of the pit (whose
// nearest bed points are lifted above the water), the cut of the bed with
// the water level, linked into closed lines and written as the lake's
// outline file. With the reference points of contour lines (ISORACO) and
// the thinning of long polylines (ISOSPOOL, ISOSPUL).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/formats/lake_files_layout.h"
#include "pit_lakes.h"
#include "pit_lakes_internal.h"
#include "foundation/contours/pit_outline.h"
#include "foundation/base/routine.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"

// ===========================================================================
// Files and folders of a lake.

bool PITLAKES::outputFolder(std::string& folder, std::string_view owner, int32_t& status) {
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status != 0) {
        if (status < 0) status = 4;
        CATERR(owner);
        return false;
    }
    folder = FIXEDTEXT::trimRight(folder);
    if (folder.empty() || folder.back() != INSTALL.pathSeparator) folder.push_back(INSTALL.pathSeparator);
    return true;
}

std::string PITLAKES::lakeFile(std::string_view folder, std::string_view subfolder, std::string_view name,
                               std::string_view extension) {
    std::string path(folder);
    path += subfolder;
    path.push_back(INSTALL.pathSeparator);
    path += FIXEDTEXT::trimRight(name);
    path += extension;
    return path;
}

bool PITLAKES::inquire(const std::string& path, bool& exists) {
    std::error_code ec;
    exists = std::filesystem::exists(path, ec);
    if (ec) exists = false;
    return !ec;
}

void PITLAKES::readFailure(std::string_view path, std::string_view owner, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(path), 64), 64);
    CATMESS("GEOISOL", 20, v, status);
    if (status <= 0) status = 4;
    CATERR(owner);
}

namespace {

void skipped(std::string_view path) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(path), 64), 64);
    int32_t warning = 0;
    CATMESS("GEOISOL", 40, v, warning);
}

void differs(std::string_view name) {
    CatValues v;
    v.a(FIXEDTEXT::fit(name, 4), 4);
    int32_t warning = 0;
    CATMESS("GEOISOL", 150, v, warning);
}

// ===========================================================================
// The resampling walk (ISOSPOOL, ISOSPUL): the first vertex; then, while a
// vertex lies farther than s from the last new point, that vertex; from the
// first vertex within s on, a new point wherever the distance walked would
// pass s, placed on the line from the current point to the next vertex,
// after which the walk goes straight on to the vertex after that one; the
// last vertex appended, or in place of the last new point within s / 2.
// The number of new points, or -1 when the polyline is to stay (n <= 10,
// shorter than 10 s, more than cap points, not fewer than n).
int32_t walk(std::span<const double> x, std::span<const double> y, int32_t n, std::span<double> xs,
             std::span<double> ys, int32_t cap, double s) {
    if (n <= 10) return -1;
    double total = 0.0;
    for (int32_t k = 1; k < n; ++k) total += std::hypot(x[k] - x[k - 1], y[k] - y[k - 1]);
    if (10.0 * s > total || !(s > 0.0)) return -1;
    int32_t count = 0;
    auto add = [&](double px, double py) {
        if (count >= cap) return false;
        xs[count] = px;
        ys[count] = py;
        ++count;
        return true;
    };
    add(x[0], y[0]);
    int32_t k = 1;
    double d = 0.0;
    while (k < n) {
        d = std::hypot(x[k] - x[k - 1], y[k] - y[k - 1]);
        if (d <= s) break;
        if (!add(x[k], y[k])) return -1;
        ++k;
    }
    if (k < n) {
        double cx = x[k], cy = y[k];
        int32_t j = k + 1;
        while (j < n) {
            const double t = std::hypot(x[j] - cx, y[j] - cy);
            if (d + t > s) {
                const double f = (s - d) / t;
                cx += f * (x[j] - cx);
                cy += f * (y[j] - cy);
                if (!add(cx, cy)) return -1;
                d = 0.0;
                ++j;  // the vertex itself is not visited: straight on to the one after it
                continue;
            }
            cx = x[j];
            cy = y[j];
            d += t;
            ++j;
        }
    }
    const double e = std::hypot(x[n - 1] - xs[count - 1], y[n - 1] - ys[count - 1]);
    if (e > s / 2.0) {
        if (!add(x[n - 1], y[n - 1])) return -1;
    } else {
        xs[count - 1] = x[n - 1];
        ys[count - 1] = y[n - 1];
    }
    return count < n ? count : -1;
}

}  // namespace

void ISOSPUL(std::span<double> x, std::span<double> y, int32_t n, std::span<double> xw, std::span<double> yw,
             int32_t& nw, double spacing, int32_t& status) {
    status = 0;
    n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(std::min(x.size(), y.size())));
    const int32_t cap = std::clamp<int32_t>(nw, 0, static_cast<int32_t>(std::min(xw.size(), yw.size())));
    const int32_t count = cap > 0 ? walk(x, y, n, xw, yw, cap, spacing) : -1;
    if (count < 0) {
        nw = n;
        return;
    }
    std::copy_n(xw.begin(), count, x.begin());
    std::copy_n(yw.begin(), count, y.begin());
    nw = count;
}

void ISOSPOOL(std::span<double> x, std::span<double> y, int32_t n, int32_t& nw, double s, int32_t& status) {
    status = 0;
    n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(std::min(x.size(), y.size())));
    nw = n;
    if (n <= 10) return;
    AREABOPN("isospool", status);
    if (status != 0) return CATERR("isospool");
    const int64_t words = static_cast<int64_t>(n) + 20;
    auto xs = SUBBLDWORK::chunk<double>(words);
    auto ys = SUBBLDWORK::chunk<double>(words);
    if (!AREA::enoughSpace("GEOISOL", 10, status) || xs.empty() || ys.empty()) {
        if (status <= 0) status = 4;
        int32_t closing = 0;
        AREABCLS("isospool", closing);
        return CATERR("isospool");
    }
    int32_t m = static_cast<int32_t>(words);
    ISOSPUL(x, y, n, xs, ys, m, s, status);
    nw = m;
    AREABCLS("isospool", status);
    if (status != 0) CATERR("isospool");
}

void ISORACO(std::string_view file, std::span<const double> rx, std::span<const double> ry, std::span<int32_t> list,
             std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isoraco");
    };
    const std::string path = FIXEDTEXT::trimRight(file);
    if (list.empty()) {
        CatValues v;
        v.i(5);
        CATMESS("GEOISOL", 10, v, status);
        return fail();
    }
    list[0] = 0;
    bool exists = false;
    if (!PITLAKES::inquire(path, exists)) return PITLAKES::readFailure(path, "isoraco", status);
    if (!exists) return;
    const size_t nr = std::min(rx.size(), ry.size());
    size_t pos = 0;  // the count slot of the current line
    std::string name = path;
    for (;;) {
        LineElementHeader h;
        ISOBLNRD(name, h, x, y, status);
        if (status != 0) return fail();
        if (FIXEDTEXT::isBlank(name)) break;
        int32_t np = std::min<int32_t>(h.np, static_cast<int32_t>(std::min(x.size(), y.size())));
        if (np <= 2 || h.kind >= 2) continue;
        if (x[0] == x[static_cast<size_t>(np - 1)] && y[0] == y[static_cast<size_t>(np - 1)]) --np;
        if (nr == 0) {
            std::string closing = "close";
            int32_t ignored = 0;
            ISOBLNRD(closing, h, x, y, ignored);
            return PITLAKES::readFailure(path, "isoraco", status);
        }
        size_t count = 0;
        for (int32_t p = 0; p < np; ++p) {
            size_t best = 0;
            double bd = 0.0;
            for (size_t r = 0; r < nr; ++r) {
                const double dx = x[static_cast<size_t>(p)] - rx[r], dy = y[static_cast<size_t>(p)] - ry[r];
                const double d2 = dx * dx + dy * dy;
                if (r == 0 || d2 < bd) {
                    bd = d2;
                    best = r;
                }
            }
            const auto number = static_cast<int32_t>(best + 1);
            const auto first = list.begin() + static_cast<std::ptrdiff_t>(pos + 1);
            if (std::find(first, first + static_cast<std::ptrdiff_t>(count), number) != first + static_cast<std::ptrdiff_t>(count))
                continue;
            // Room for the number and the closing 0.
            if (pos + 1 + count + 1 >= list.size()) {
                std::string closing = "close";
                int32_t ignored = 0;
                ISOBLNRD(closing, h, x, y, ignored);
                CatValues v;
                v.i(5);
                CATMESS("GEOISOL", 10, v, status);
                return fail();
            }
            list[pos + 1 + count] = number;
            ++count;
        }
        list[pos] = static_cast<int32_t>(count);
        pos += 1 + count;
        list[pos] = 0;
    }
    list[pos] = 0;
}

// ===========================================================================
// ISORECON: the bed files of the lake read here, the cut, the joining and
// the order of the lines from the shared construction (pit_outline.h).

namespace {

using PITOUTLINE::apart;
using PITOUTLINE::Point;

// The failure of a step: the routine on the traceback.
void reconFailed(int32_t& status) {
    if (status <= 0) status = 4;
    CATERR("isorecon");
}

// What the steps of a lake's reconstruction share: the lake and its
// settings, the folders, the bed points with their levels and record
// numbers, the triangles, the rim points and the lines of the cut. A step
// that returns false has ended the reconstruction as it must (done set, or
// the failure reported).
struct Reconstruction {
    std::string lake;
    char c = ' ';
    int32_t nmax = 0, ntri = 0, nrim = 0;
    float level = 0.0f;
    double tol = 0.0;
    bool& done;
    std::string out{}, shared{};
    bool sharedAsked = false;
    bool exists = false;  // the file last asked for is there
    std::vector<Point> points{};
    std::vector<float> z{};
    std::vector<int32_t> records{};
    std::vector<std::array<int32_t, 3>> triangles{};
    std::vector<int32_t> rimList{};
    std::vector<std::vector<Point>> lines{};

    // The shared folder (ISOFALTER), asked for once.
    bool sharedFolder(int32_t& status) {
        if (!sharedAsked) {
            ISOFALTER(shared, status);
            if (status != 0) {
                reconFailed(status);
                return false;
            }
            sharedAsked = true;
        }
        return true;
    }
};

// 2. The bed points: every row of the lake's table that is no template,
// not deleted and no other kind of point; its level with its exponent.
bool readBedPoints(Reconstruction& R, int32_t& status) {
    std::string table = PITLAKES::lakeFile(R.out, "database", R.lake, ".dbf");
    std::vector<std::string> looked = {table};
    PITLAKES::inquire(table, R.exists);
    if (!R.exists) {
        if (!R.sharedFolder(status)) return false;
        if (!FIXEDTEXT::isBlank(R.shared)) {
            table = PITLAKES::lakeFile(R.shared, "database", R.lake, ".dbf");
            looked.push_back(table);
            PITLAKES::inquire(table, R.exists);
        }
    }
    if (!R.exists) {
        // A warning: the map goes on without the lake's shore.
        int32_t warning = 0;
        LAKEFILES::noteNoBedTable(R.lake, looked, warning);
        R.done = true;
        return false;
    }
    DBASE::DBOPEN(table, status);
    if (status != 0) {
        reconFailed(status);
        return false;
    }
    const int32_t rows = DBASE::TABLE.recordCount;
    const int32_t comWidth = DBASE::DBFIELDL("com");
    const bool hasZexp = DBASE::DBFIELDL("zexp") > 0;
    if (rows < 1) {
        int32_t closing = 0;
        DBASE::DBCLOS(closing);
    }
    for (int32_t r = 1; r <= rows; ++r) {
        std::string text;
        bool end = false;
        DBASE::DBREADL(text, end, status);
        if (status != 0) {
            reconFailed(status);
            return false;
        }
        auto closeTable = [&] {
            if (!end) {
                int32_t closing = 0;
                DBASE::DBCLOS(closing);
            }
        };
        std::string field;
        int32_t flag = 0;
        const bool templateRow = comWidth >= 6 && DBASE::TEMPLATEBEGINS(DBASE::DBTEXT(text, "com"));
        DBASE::DBASCI(text, "del", field, flag);
        const char del = flag == 0 && !field.empty() ? field[0] : ' ';
        DBASE::DBASCI(text, "art", field, flag);
        const char art = flag == 0 && !field.empty() ? field[0] : ' ';
        const bool skip = templateRow || del == 'j' || del == 'J' || del == 'y' || del == 'Y' || art == 's' ||
                          art == 'f' || art == 'd';
        if (!skip) {
            double px = 0.0, py = 0.0;
            float pz = 0.0f, zexp = 0.0f;
            int32_t fx = 0, fy = 0, fz = 0, fe = 0;
            DBASE::DBREA8(text, "x", px, fx);
            DBASE::DBREA8(text, "y", py, fy);
            DBASE::DBREA(text, "z", pz, fz);
            if (hasZexp) DBASE::DBREA(text, "zexp", zexp, fe);
            if (fx != 0 || fy != 0 || fz != 0 || fe != 0 || zexp > 20.0f) {
                closeTable();
                PITLAKES::readFailure(table, "isorecon", status);
                return false;
            }
            if (zexp > 0.0f) pz = pz * std::pow(10.0f, zexp);
            if (static_cast<int32_t>(R.points.size()) + 1 > R.nmax) {
                differs(R.lake);
                skipped(table);
                closeTable();
                R.done = true;
                return false;
            }
            R.points.push_back({px, py});
            R.z.push_back(pz);
            R.records.push_back(r);
        }
        if (end) break;
    }
    return true;
}

// 3. The triangulation: its head (the count alone, or the counts of
// triangles, points and three zeros) and a line per triangle.
bool readTriangles(Reconstruction& R, int32_t& status) {
    const auto np = static_cast<int32_t>(R.points.size());
    const std::string suffix = std::string(".tr") + R.c;
    std::string tri = PITLAKES::lakeFile(R.out, "result", R.lake, suffix);
    PITLAKES::inquire(tri, R.exists);
    if (!R.exists) {
        if (!R.sharedFolder(status)) return false;
        if (!FIXEDTEXT::isBlank(R.shared)) tri = PITLAKES::lakeFile(R.shared, "result", R.lake, suffix);
    }
    std::ifstream in(tri);
    if (!in) {
        skipped(tri);
        R.done = true;
        return false;
    }
    auto unreadable = [&] {
        PITLAKES::readFailure(tri, "isorecon", status);
        return false;
    };
    R.triangles.assign(static_cast<size_t>(std::max(R.ntri, 0)), std::array<int32_t, 3>{});
    std::string head;
    if (!std::getline(in, head)) return unreadable();
    if (!head.empty() && head.back() == '\r') head.pop_back();
    head = FIXEDTEXT::fit(head, 50);
    int32_t flag = 0;
    if (FIXEDTEXT::isBlank(head.substr(10, 10))) {
        std::string rest = head;
        int32_t count = 0;
        GEOINT(rest, count, flag);
        if (flag != 0) return unreadable();
        if (count != R.ntri) differs(R.lake);
    } else {
        std::string rest = head;
        std::array<int32_t, 5> v{};
        for (int32_t& k : v) {
            GEOINT(rest, k, flag);
            if (flag != 0) return unreadable();
        }
        if (v[0] != R.ntri || v[1] != np || v[2] != 0 || v[3] != 0 || v[4] != 0) differs(R.lake);
    }
    for (auto& t : R.triangles) {
        std::string line;
        if (!std::getline(in, line)) return unreadable();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!LAKEFILES::readTriangle(line, t)) return unreadable();
    }
    return true;
}

// 5. Rim lines: the bed points nearest to their vertices.
bool rimPoints(Reconstruction& R, int32_t& status) {
    std::string rim = PITLAKES::lakeFile(R.out, "isoline", R.lake, ".bln");
    auto unreadable = [&] {
        PITLAKES::readFailure(rim, "isorecon", status);
        return false;
    };
    if (!PITLAKES::inquire(rim, R.exists)) return unreadable();
    if (!R.exists) {
        if (!R.sharedFolder(status)) return false;
        if (!FIXEDTEXT::isBlank(R.shared)) {
            rim = PITLAKES::lakeFile(R.shared, "isoline", R.lake, ".bln");
            if (!PITLAKES::inquire(rim, R.exists)) return unreadable();
        }
    }
    R.rimList.assign(static_cast<size_t>(std::max(R.nrim, 1)), 0);
    if (!R.exists) return true;
    const auto np = R.points.size();
    std::vector<double> bx(np), by(np);
    for (size_t k = 0; k < np; ++k) {
        bx[k] = R.points[k].x;
        by[k] = R.points[k].y;
    }
    std::vector<double> lx(32767), ly(32767);
    ISORACO(rim, bx, by, R.rimList, lx, ly, status);
    if (status != 0) {
        reconFailed(status);
        return false;
    }
    return true;
}

// 9. Thinning of the lines longer than 4500 points.
bool thinLongLines(Reconstruction& R, int32_t& status) {
    for (auto& line : R.lines) {
        if (line.size() <= 4500) continue;
        const auto n = static_cast<int32_t>(line.size());
        AREABOPN("isospool", status);
        if (status != 0) {
            CATERR("isospool");
            reconFailed(status);
            return false;
        }
        auto xw = SUBBLDWORK::chunk<double>(n + 20);
        auto yw = SUBBLDWORK::chunk<double>(n + 20);
        if (!AREA::enoughSpace("GEOISOL", 10, status) || xw.empty() || yw.empty()) {
            int32_t closing = 0;
            AREABCLS("isospool", closing);
            if (status <= 0) status = 4;
            CATERR("isospool");
            reconFailed(status);
            return false;
        }
        std::vector<double> lx(line.size()), ly(line.size());
        for (size_t k = 0; k < line.size(); ++k) {
            lx[k] = line[k].x;
            ly[k] = line[k].y;
        }
        int32_t nw = n + 20;
        ISOSPUL(lx, ly, n, xw, yw, nw, 0.1, status);
        AREABCLS("isospool", status);
        if (status != 0) {
            CATERR("isospool");
            reconFailed(status);
            return false;
        }
        line.resize(static_cast<size_t>(nw));
        for (size_t k = 0; k < line.size(); ++k) line[k] = {lx[k], ly[k]};
    }
    return true;
}

// 10. Output, the longest line first: the outline with the lake's name
// and level, its islands and its further parts.
void writeOutline(Reconstruction& R, int32_t& status) {
    R.done = true;
    const std::string outline = PITLAKES::lakeFile(R.out, "isoline", R.lake, ".blh");
    {
        // The isoline folder of the output folder may not be there yet.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(outline).parent_path(), ec);
    }
    bool closed = true;
    const auto pieces = PITOUTLINE::arrange(
        R.lines, R.tol,
        [](double px, double py, std::span<const double> ox, std::span<const double> oy) {
            return INPOLYD(px, py, ox, oy, static_cast<int32_t>(ox.size()));
        },
        closed);
    if (!closed) R.done = false;
    const bool written = !pieces.empty();
    for (const PITOUTLINE::Piece& piece : pieces) {
        const std::vector<Point>& line = R.lines[piece.line];
        std::vector<double> x, y;
        PITOUTLINE::coordinates(line, x, y);
        const auto n = static_cast<int32_t>(line.size());
        switch (piece.role) {
        case PITOUTLINE::Role::Outline: ISOBLNWT(outline, n, -30, R.level, 6, 0, 1, R.lake, x, y, status); break;
        case PITOUTLINE::Role::Island: ISOBLNWT(outline, n, 1, -1e38f, 0, 0, 1, " ", x, y, status); break;
        case PITOUTLINE::Role::Part: ISOBLNWT(outline, n, -30, -1e38f, 6, 0, 1, " ", x, y, status); break;
        }
        if (status != 0) return reconFailed(status);
    }
    if (written) {
        ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status != 0) return reconFailed(status);
    }
}

}  // namespace

void ISORECON(std::string_view name, char c, int32_t nmax, int32_t ntri, int32_t nrim, float level, double tol,
              bool& done, int32_t& status) {
    status = 0;
    Reconstruction R{FIXEDTEXT::trimRight(name), c, nmax, ntri, nrim, level, tol, done};
    // 1. Folders.
    if (!PITLAKES::outputFolder(R.out, "isorecon", status)) return;
    if (!readBedPoints(R, status) || !readTriangles(R, status)) return;
    // 4. Corner numbers become positions of stored points (record numbers
    // are unique and ascending; a number not found keeps its value).
    PITOUTLINE::renumber(R.triangles, R.records);
    if (!rimPoints(R, status)) return;
    // 6. Lifting.
    PITOUTLINE::lift(R.z, R.rimList, static_cast<size_t>(std::max(nrim, 0)), level);
    // 7. Cutting.
    // 8. Linking (fewer than 5 segments give no line).
    R.lines = PITOUTLINE::levelLines(R.points, R.z, R.triangles, level, static_cast<size_t>(std::max(ntri, 0)),
                                     PITOUTLINE::kEngineRules, PITOUTLINE::Chaining{tol, tol, PITOUTLINE::kMaxLines});
    if (R.lines.empty()) {
        done = true;
        return;
    }
    if (!thinLongLines(R, status)) return;
    writeOutline(R, status);
}
