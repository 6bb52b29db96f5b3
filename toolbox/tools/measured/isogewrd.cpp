/*
 * Turns river and standing-water point tables into measured points and into records of one line
 * list, and writes the water lines to the pit-contour file. Three passes run in a fixed order,
 * rivers, open waters, closed contours, because a contour snaps to whatever points the arrays hold
 * by then. A table passes through the shared work arrays wx, wy and wv, so its line has to be used
 * up before the next table is read. A list record is a signed count followed by that many 1-based
 * point indices, and a 0 stands where the next record would begin.
 */
#include "isogewrd.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isorap.h"
#include "measured_tools.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/graphics/tlv_isoblnap.h"

namespace TLV {

namespace {

constexpr double kOpenSquared = 40000.0;  // ends 200 or more apart: an open line

// Keeps a status that is already positive and raises any other to 1. The constant false lets a
// caller report and leave in one statement.
bool fail(int32_t& status) {
    if (status <= 0) status = 1;
    CATERR("isogewrd");
    return false;
}

bool full(int32_t& status) {
    CatValues v;
    v.i(5);
    CATMESS("ORVANTIE", 10, v, status);
    return fail(status);
}

// A NaN fails the second comparison and so counts as missing. Zero is missing as well, since a
// field the table lacks reads 0.
bool usable(float v) {
    return v != 0.0f && std::fabs(v) <= 1e37f;
}

// One point table of a river or water into the work arrays: every record
// but pattern rows, merged at equal positions when merge is set. n the
// points read.
bool readLine(const std::string& path, bool merge, RiverStep& s, int32_t& n, int32_t& status) {
    n = 0;
    // The smallest of the stated capacity and the three array sizes, so one comparison with room
    // guards all three writes below.
    const int32_t room = std::min({s.workCapacity, static_cast<int32_t>(s.wx.size()), static_cast<int32_t>(s.wy.size()),
                                   static_cast<int32_t>(s.wv.size())});
    // A field the table lacks reads 0 (looked up at the first record).
    bool hasX = false, hasY = false, hasZ = false, hasZexp = false, hasCom = false, first = true, stopped = false;
    // Answers true for a record taken or passed over and false to give up; stopped notes that the
    // refusal came from here and not from the reading itself.
    auto take = [&](const std::string& text) {
        if (first) {
            hasX = DBFIELDL("x") > 0;
            hasY = DBFIELDL("y") > 0;
            hasZ = DBFIELDL("z") > 0;
            hasZexp = DBFIELDL("zexp") > 0;
            hasCom = DBFIELDL("com") > 0;
            first = false;
        }
        // A pattern row: com, of any width, reads "muster" in any letter
        // case, as the engine's input takes it.
        if (hasCom && DBASE::TEMPLATECOMMENT(DBASE::DBTEXT(text, "com"))) return true;
        double x = 0.0, y = 0.0;
        float z = 0.0f, zexp = 0.0f;
        bool ex = false, ey = false, ez = false, ee = false;
        if (hasX) DBREA8(text, "x", x, ex);
        if (hasY) DBREA8(text, "y", y, ey);
        if (hasZ) DBREA(text, "z", z, ez);
        if (hasZexp) DBREA(text, "zexp", zexp, ee);
        // An exponent beyond 38 is refused before the power is formed, because 10^39 no longer
        // fits a float. A field whose read raises its flag ends the table in the same way.
        if (ex || ey || ez || ee || std::fabs(zexp) > 38.0f) {
            stopped = true;
            pathMessage("ORVANTIE", 20, path, status);
            return false;
        }
        // With z = 2.5 and zexp = 2 the value is 250; an exponent of 0 leaves z untouched.
        const float v = zexp != 0.0f ? z * std::pow(10.0f, zexp) : z;
        // Compares with the last kept point alone, so a position that returns later in the line
        // stays a point of its own. This comes before the room check: a repeated record needs no
        // new entry and passes even when the arrays are full.
        if (merge && n > 0 && x == s.wx[static_cast<size_t>(n - 1)] && y == s.wy[static_cast<size_t>(n - 1)]) {
            float& kept = s.wv[static_cast<size_t>(n - 1)];
            if (kept == 0.0f || std::fabs(kept) > 1e37f) kept = v;
            return true;
        }
        if (n >= room) {
            stopped = true;
            CatValues five;
            five.i(5);
            CATMESS("ORVANTIE", 10, five, status);
            return false;
        }
        s.wx[static_cast<size_t>(n)] = x;
        s.wy[static_cast<size_t>(n)] = y;
        s.wv[static_cast<size_t>(n)] = v;
        ++n;
        return true;
    };
    if (!eachRecord(path, take, "isogewrd", status)) {
        // Puts this step on the traceback just for the stops raised in take; for other failures
        // the name was handed to eachRecord.
        if (stopped) fail(status);
        return false;
    }
    return true;
}

// Starting from 0 leaves the negative numbers of added contour points out of account, and gives 0
// for an empty point table.
int32_t largestNumber(const RiverStep& s) {
    int32_t top = 0;
    for (int32_t k = 0; k < s.count; ++k) top = std::max(top, s.number[static_cast<size_t>(k)]);
    return top;
}

// Appends the work points as an open line record at pos: numbers above the
// largest present, the name, colour 4.
bool appendOpen(RiverStep& s, int32_t n, const std::string& name, size_t& pos, int32_t& status) {
    // Taken once before the loop: the new points carry numbers themselves, so asking again inside
    // it would shift the numbering.
    const int32_t top = largestNumber(s);
    const size_t head = pos;
    for (int32_t k = 0; k < n; ++k) {
        // The list bound stops one entry early to keep room for the closing 0. On a failure here
        // the points already appended stay, but the count at head is still 0, so no half-written
        // record shows in the list.
        if (s.count >= s.capacity || static_cast<int64_t>(head) + 1 + k >= s.listCapacity - 1) return full(status);
        const auto i = static_cast<size_t>(s.count++);
        s.number[i] = top + k + 1;
        s.x[i] = s.wx[static_cast<size_t>(k)];
        s.y[i] = s.wy[static_cast<size_t>(k)];
        s.value[i] = s.wv[static_cast<size_t>(k)];
        s.names[i] = FIXEDTEXT::fit(name, 16);
        s.colour[i] = 4;
        s.symbol[i] = 0;
        // The count was raised above, so it is now the 1-based index of the point just stored.
        s.list[head + 1 + static_cast<size_t>(k)] = s.count;
    }
    // Written last, once the indices are complete. Three points at pos 0 give 3, i, i+1, i+2, 0
    // and move pos to 4, the entry holding the 0.
    s.list[head] = n;
    s.riverPoints += n;
    pos = head + 1 + static_cast<size_t>(n);
    s.list[pos] = 0;
    return true;
}

// The pit-contour file: appended to when it existed (in either form of
// line files), else written anew.
struct PitLines {
    std::string file;
    bool append = false;
    bool any = false;

    void put(int32_t np, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind, std::string_view text,
             std::span<const double> x, std::span<const double> y, int32_t& status) {
        LINEFILES.comments = 0;
        if (append)
            ISOBLNAP(file, np, pen, value, colour, style, kind, text, x, y, status);
        else
            ISOBLNWT(file, np, pen, value, colour, style, kind, text, x, y, status);
        // Remembers that something was written, without which close has nothing to finish.
        if (status == 0) any = true;
    }
    // The marker at the line's first point, then the line.
    void line(const RiverStep& s, int32_t n, int32_t& status) {
        // The marker is a line of two equal points. Both elements come from the work arrays, so
        // this must run before another table is read into them.
        const double mx[2] = {s.wx[0], s.wx[0]}, my[2] = {s.wy[0], s.wy[0]};
        put(2, 0, -1e38f, 0, 1, 3, "dummy", mx, my, status);
        if (status != 0) return;
        put(n, 1, -1e38f, 8, 2, 0, " ", s.wx.first(static_cast<size_t>(n)), s.wy.first(static_cast<size_t>(n)),
            status);
    }
    void close(int32_t& status) {
        if (!any) return;
        // Zero points under a blank file name end the output, through the same writer that put
        // used.
        int32_t pen = 0;
        if (append)
            ISOBLNAP(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        else
            ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    }
    void abandon() {
        if (append)
            resetLineFileAppend();
        else
            abandonLineFile();
    }
};

}  // namespace

bool fillAlongLine(std::span<const double> x, std::span<const double> y, std::span<float> v) {
    const size_t n = std::min({x.size(), y.size(), v.size()});
    // Indices of the usable values, in line order. They are the fixed supports; the steps below
    // write to the other entries alone, so no filled value feeds a later one.
    std::vector<size_t> known;
    for (size_t k = 0; k < n; ++k)
        if (usable(v[k])) known.push_back(k);
    if (known.empty()) return false;
    for (size_t k = 0; k < known.front(); ++k) v[k] = v[known.front()];
    for (size_t k = known.back() + 1; k < n; ++k) v[k] = v[known.back()];
    for (size_t j = 0; j + 1 < known.size(); ++j) {
        const size_t a = known[j], b = known[j + 1];
        if (b == a + 1) continue;
        std::vector<double> along(b - a + 1, 0.0);
        // Running length from support a, so along.back() is the whole length between the two
        // supports.
        for (size_t k = a + 1; k <= b; ++k)
            along[k - a] = along[k - a - 1] + std::hypot(x[k] - x[k - 1], y[k] - y[k - 1]);
        const double S = along.back();
        for (size_t k = a + 1; k < b; ++k) {
            // When all points between the supports coincide, S is 0 and the gap takes the value of
            // a instead of a division by zero. Otherwise, with 10 at length 0 and 20 at length 10,
            // a point at length 3 gets 0.7 * 10 + 0.3 * 20 = 13.
            const double f = S > 0.0 ? along[k - a] / S : 0.0;
            v[k] = static_cast<float>((1.0 - f) * static_cast<double>(v[a]) + f * static_cast<double>(v[b]));
        }
    }
    return true;
}

void ISOGEWRD(RiverStep& s, int32_t& status) {
    status = 0;
    s.riverPoints = 0;
    if (s.list.empty()) {
        full(status);
        return;
    }
    // Both capacities are cut down to what the spans really hold, in the caller's structure too;
    // the later bound checks rely on it.
    s.listCapacity = std::min(s.listCapacity, static_cast<int32_t>(s.list.size()));
    s.capacity = std::min({s.capacity, static_cast<int32_t>(s.number.size()), static_cast<int32_t>(s.x.size()),
                           static_cast<int32_t>(s.y.size()), static_cast<int32_t>(s.value.size()),
                           static_cast<int32_t>(s.names.size()), static_cast<int32_t>(s.colour.size()),
                           static_cast<int32_t>(s.symbol.size())});
    s.list[0] = 0;
    size_t pos = 0;

    for (const std::string& river : s.rivers) {
        const std::string name = FIXEDTEXT::trimRight(river);
        const std::string path = s.folder + name + ".dbg";
        int32_t n = 0;
        if (!readLine(path, true, s, n, status)) return;
        // Also refuses a table without records, so appendOpen is not reached with n = 0.
        if (!fillAlongLine(s.wx.first(static_cast<size_t>(n)), s.wy.first(static_cast<size_t>(n)),
                           s.wv.first(static_cast<size_t>(n)))) {
            pathMessage("ORVANTIE", 20, path, status);
            fail(status);
            return;
        }
        if (!appendOpen(s, n, "<" + name, pos, status)) return;
    }

    if (s.waters.empty()) return;
    PitLines pit{FIXEDTEXT::trimRight(s.pitFile)};
    {
        std::error_code ec;
        pit.append = std::filesystem::exists(pit.file, ec);
        if (ec) {
            pathMessage("ORVANTIE", 30, pit.file, status);
            fail(status);
            return;
        }
    }
    // After a failure that is on the traceback already, and after one of
    // the writers.
    auto quit = [&] { pit.abandon(); };
    // Adds the traceback entry that quit leaves out; using it after readLine or full would enter
    // the name twice.
    auto quitWriting = [&] {
        pit.abandon();
        fail(status);
    };
    // Reads a water's table into the work arrays, each value at least the
    // level; false when the table is missing (n 0) or after a failure.
    auto water = [&](const std::pair<std::string, float>& w, int32_t& n) {
        n = 0;
        const std::string path = s.folder + FIXEDTEXT::trimRight(w.first) + ".dbg";
        std::error_code ec;
        const bool there = std::filesystem::exists(path, ec);
        if (ec) {
            pathMessage("ORVANTIE", 20, path, status);
            fail(status);
            return false;
        }
        if (!there) return true;
        if (!readLine(path, false, s, n, status)) return false;
        // Lifts lower values to the water level, which also replaces a missing value of 0 when the
        // level is above 0.
        for (int32_t k = 0; k < n; ++k) s.wv[static_cast<size_t>(k)] = std::max(w.second, s.wv[static_cast<size_t>(k)]);
        return true;
    };
    auto apartSquared = [&](int32_t n) {
        const double dx = s.wx[static_cast<size_t>(n - 1)] - s.wx[0], dy = s.wy[static_cast<size_t>(n - 1)] - s.wy[0];
        return dx * dx + dy * dy;
    };

    // Open lines first, then the closed contours.
    for (const auto& w : s.waters) {
        int32_t n = 0;
        if (!water(w, n)) return quit();
        if (n == 0 || apartSquared(n) < kOpenSquared) continue;
        if (!appendOpen(s, n, ">" + FIXEDTEXT::trimRight(w.first), pos, status)) return quit();
        pit.line(s, n, status);
        if (status != 0) return quitWriting();
    }
    for (const auto& w : s.waters) {
        int32_t n = 0;
        if (!water(w, n)) return quit();
        if (n == 0 || apartSquared(n) >= kOpenSquared) continue;
        // The repeated first point is dropped because the record closes by its sign. The test on n
        // keeps a table of a single point from becoming empty.
        if (n > 1 && s.wx[static_cast<size_t>(n - 1)] == s.wx[0] && s.wy[static_cast<size_t>(n - 1)] == s.wy[0]) --n;
        const size_t head = pos;
        int32_t held = 0;
        for (int32_t k = 0; k < n; ++k) {
            const double px = s.wx[static_cast<size_t>(k)], py = s.wy[static_cast<size_t>(k)];
            int32_t found = 0;
            // The limit is strict and measured as |dx| + |dy|: from a point at (0, 0), (3, 1)
            // snaps with 4 while (3, 2) with 5 becomes a new point. At equal distance the earlier
            // point wins. The search covers points this contour has just added, so its own close
            // neighbours fall together too.
            double best = 5.0;
            for (int32_t j = 0; j < s.count; ++j) {
                const double d = std::fabs(s.x[static_cast<size_t>(j)] - px) + std::fabs(s.y[static_cast<size_t>(j)] - py);
                if (d < best) {
                    best = d;
                    found = j + 1;
                }
            }
            if (found > 0) {
                float& v = s.value[static_cast<size_t>(found - 1)];
                if (std::fabs(v) > 5e37f) v = s.wv[static_cast<size_t>(k)];
            } else {
                if (s.count >= s.capacity) {
                    full(status);
                    return quit();
                }
                const auto i = static_cast<size_t>(s.count++);
                // Counts down below the numbers already given to added points, the counter being
                // carried in the caller's structure.
                s.number[i] = -(++s.added);
                s.x[i] = px;
                s.y[i] = py;
                s.value[i] = s.wv[static_cast<size_t>(k)];
                s.names[i] = FIXEDTEXT::fit(">" + FIXEDTEXT::trimRight(w.first), 16);
                s.colour[i] = 1;
                s.symbol[i] = 0;
                found = s.count;
            }
            const auto from = s.list.begin() + static_cast<std::ptrdiff_t>(head + 1);
            // Several contour points may snap to one measured point; the record names it once, at
            // its first place.
            if (std::find(from, from + held, found) != from + held) continue;
            if (static_cast<int64_t>(head) + 1 + held >= s.listCapacity - 1) {
                full(status);
                return quit();
            }
            s.list[head + 1 + static_cast<size_t>(held++)] = found;
        }
        pit.line(s, n, status);
        if (status != 0) return quitWriting();
        // Two or fewer distinct points enclose nothing. The head goes back to 0 and pos stays, so
        // the next contour reuses the place; its points and its pit line remain.
        if (held <= 2) {
            s.list[head] = 0;
            continue;
        }
        // The minus sign marks a closed record, against the positive count of an open one.
        s.list[head] = -held;
        PointArrays points{s.number, s.x, s.y, s.value, s.count, s.capacity, s.added};
        const auto record = std::span<const int32_t>(s.list).subspan(head, static_cast<size_t>(held) + 1);
        ISORAPOT(points, record, s.second, std::min(s.workCapacity, static_cast<int32_t>(s.second.size())), status);
        if (status != 0) return quitWriting();
        const int32_t m = std::abs(s.second[0]);
        // The side insertion can lengthen the record, so the room is checked again, including the
        // closing 0 at head + 1 + m.
        if (static_cast<int64_t>(head) + 1 + m >= s.listCapacity) {
            full(status);
            return quit();
        }
        std::copy(s.second.begin(), s.second.begin() + m + 1, s.list.begin() + static_cast<std::ptrdiff_t>(head));
        pos = head + 1 + static_cast<size_t>(m);
        s.list[pos] = 0;
    }
    // Reached after all contours are written; a failure while closing abandons the output like a
    // failed write.
    pit.close(status);
    if (status != 0) return quitWriting();
}

}  // namespace TLV
