/*
 * Reads polyline layers and turns their vertices into lists of 1-based point numbers, matching
 * each vertex to a support point or appending a new one. The public readers pass through
 * readLayer, which takes file extension and match distance from rule and writes records one after
 * another: a count, that many indices, and a 0 after the last record. Except for the reduced
 * reader, a record first goes through ISORAPOT (closed rings) or ISORAPOS (open lines), which
 * insert support points lying on its sides. Inner and pit records go behind what the list already
 * holds, so the outer boundary has to be read into it first.
 */
#include "isorap.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "measured_tools.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/util/tlv_coordinates.h"

namespace TLV {

namespace {

enum class Reader { kOuter, kInner, kPerturbation, kPit, kReduced };

// The limit belongs to the measure beside it. Where the squared distance is used it is a squared
// limit too: 0.1 for the outer boundary reaches about 0.32 in length, 0.01 for perturbation lines
// reaches 0.1. The two Manhattan rules compare the sum |dx| + |dy| directly.
struct ReaderRule {
    const char* routine;
    const char* extension;
    double limit;   // the match distance
    bool manhattan; // |dx| + |dy| (else the squared distance)
    bool below;     // the distance must be below the limit (else at most)
};

ReaderRule rule(Reader r) {
    switch (r) {
        case Reader::kOuter: return {"isorapo", ".con", 0.1, false, false};
        case Reader::kInner: return {"isorapi", ".cin", 1.0, false, false};
        case Reader::kPerturbation: return {"isoraps", ".sto", 0.01, false, false};
        case Reader::kPit: return {"isorapr", ".res", 5.0, true, true};
        case Reader::kReduced: return {"isohaco", ".con", 0.1, true, true};
    }
    return {"isorapo", ".con", 0.1, false, false};
}

void message(int32_t number, std::string_view routine, int32_t& status) {
    CatValues v;
    if (number == 10) v.i(5);
    CATMESS("ORVANTIE", number, v, status);
    // Sets the status to 1 whatever CATMESS left in it, so callers can rely on a positive value.
    status = 1;
    CATERR(routine);
}

// The nearest point (lower index on ties), 0 when there is none, and its
// distance by the reader's measure.
int32_t nearest(const PointArrays& p, double x, double y, bool manhattan, double& distance) {
    int32_t best = 0;
    distance = 0.0;
    for (int32_t k = 0; k < p.count; ++k) {
        const double dx = p.x[static_cast<size_t>(k)] - x, dy = p.y[static_cast<size_t>(k)] - y;
        const double d = manhattan ? std::abs(dx) + std::abs(dy) : dx * dx + dy * dy;
        // The strict comparison keeps the earlier point on a tie, and best == 0 lets the first
        // point in without a starting distance.
        if (best == 0 || d < distance) {
            best = k + 1;
            distance = d;
        }
    }
    return best;
}

bool addPoint(PointArrays& p, double x, double y, float value, std::string_view routine, int32_t& status) {
    if (p.count >= p.capacity || p.count >= static_cast<int32_t>(std::min({p.x.size(), p.y.size(), p.number.size(),
                                                                             p.value.size()}))) {
        message(10, routine, status);
        return false;
    }
    ++p.added;
    const size_t k = static_cast<size_t>(p.count++);
    p.number[k] = -p.added;
    p.x[k] = x;
    p.y[k] = y;
    p.value[k] = value;
    return true;
}

// The question about additional support points: one meaning in both
// languages, "yes" uses them.
bool useAdditional(Reader r) {
    const bool en = english();
    switch (r) {
        case Reader::kOuter:
            return DAFFIRM(en ? "Outer boundary contains additional sampling points. Use them?"
                              : "\xC4u\xDF" "ere Kontur enth\xE4lt zus\xE4tzliche St\xFCtzstellen, verwenden?",
                           2);
        case Reader::kInner:
            return DAFFIRM(en ? "Inner contours contain additional sampling points. Use them?"
                              : "Innere Konturen enthalten zus\xE4tzliche St\xFCtzstellen, verwenden?",
                           2);
        default:
            return DAFFIRM(en ? "Perturbation lines contain additional sampling points. Use them?"
                              : "St\xF6rungen enthalten zus\xE4tzliche St\xFCtzstellen, verwenden?",
                           2);
    }
}

// State that comment lines leave for the pit elements after them; it holds until the next "*isel:"
// line changes it. A level of 1e38 means no value. The first refused level is kept and ends the
// reading when the next element is checked.
struct PitCode {
    int32_t code = 0;  // 0: no "*isel:" line yet
    float level = 1e38f;
    bool refused = false;  // a code-1 line's level that is none
    double refusedLevel = 0.0;
};

// A level that support points may take: a water level in the range of
// heads, or (the elements' values only) the mark of no value.
bool usableLevel(double v, bool noValueToo) {
    // isfinite comes first, so an infinity is refused even where the mark of no value is allowed.
    return std::isfinite(v) && (INRANGE(v, kHeadRange) || (noValueToo && std::abs(v) > 5e37));
}

// Reads fixed columns: the code from the two characters after "*isel:", the level from the eight
// after "h=". "*isel: 1, h=   12.50" gives code 1 and, if the range of heads admits it, level
// 12.5. An unreadable code becomes -1, which readLayer skips like any code other than 1, 4 and 6.
// An unreadable level leaves 1e38 standing.
void takeComment(std::string_view line, PitCode& pit) {
    const std::string l = FIXEDTEXT::fit(line, 72);
    if (l.compare(0, 6, "*isel:") != 0) return;
    int32_t code = 0;
    if (!readIntegerField(std::string_view(l).substr(6, 2), code)) code = -1;
    pit.code = code;
    pit.level = 1e38f;
    if (code == 1 && l.compare(0, 12, "*isel: 1, h=") == 0) {
        double v = 0.0;
        if (!readRealField(std::string_view(l).substr(12, 8), v)) return;
        if (usableLevel(v, false)) {
            pit.level = static_cast<float>(v);
        } else if (!pit.refused) {
            pit.refused = true;
            pit.refusedLevel = v;
        }
    }
}

// A level or a vertex of element `element` (1-based in the file) that no
// water or map has would reach the support points (and the
// triangulation's values) as it stands: TLVTOOLS 660 with the level, or
// TLVTOOLS 610 with the coordinate; false then.
bool elementUsable(int64_t element, const PitCode& pit, bool valueTaken, float value, int32_t np,
                   std::span<const double> x, std::span<const double> y, const std::string& path, int32_t& status) {
    if (pit.refused) {
        valueRefused(element, "h", pit.refusedLevel, kHeadRange, path, status);
        return false;
    }
    if (valueTaken && !usableLevel(value, true)) {
        valueRefused(element, "value", value, kHeadRange, path, status);
        return false;
    }
    for (size_t v = 0; v < static_cast<size_t>(np) && v < x.size() && v < y.size(); ++v) {
        // Here 0.0 stands for "nothing wrong with this vertex"; x is tested before y, and the
        // first refused coordinate is the one reported.
        const double bad = !coordinateUsable(x[v]) ? x[v] : !coordinateUsable(y[v]) ? y[v] : 0.0;
        if (bad == 0.0) continue;
        coordinateRefused(element, bad, path, status);
        return false;
    }
    return true;
}

// The path of a layer file; false after FILENAME's message.
bool layerPath(std::string_view name, const char* extension, std::string& path, std::string_view routine,
               int32_t& status) {
    std::string folder;
    if (!folderOf("geoout", folder, status)) {
        CATERR(routine);
        return false;
    }
    // The folder is joined without a separator of its own, so folderOf has to deliver it with one
    // at the end.
    path = folder + "isoline/" + FIXEDTEXT::trimRight(name) + extension;
    return true;
}

// The position where a reader writes its first record.
int32_t startPosition(Reader r, std::span<const int32_t> list, int32_t capacity) {
    int32_t at = 1;
    if (r == Reader::kInner) {
        while (at < capacity && list[static_cast<size_t>(at - 1)] > 0) at += list[static_cast<size_t>(at - 1)] + 1;
    } else if (r == Reader::kPit) {
        // Headers of inner and pit records are negative, hence the absolute value for the step.
        while (at < capacity && list[static_cast<size_t>(at - 1)] != 0)
            at += std::abs(list[static_cast<size_t>(at - 1)]) + 1;
    }
    return at;
}

// Common body of the five readers. For each element it checks the values, filters by kind and
// vertex count, maps the vertices to point indices, inserts the points on the sides and copies the
// result to the list. at is the 1-based position of the next header and moves on only after a
// whole record is stored.
void readLayer(Reader r, std::string_view name, PointArrays& p, LayerLists& lists, bool& databaseOnly,
               int32_t& status) {
    status = 0;
    const ReaderRule rr = rule(r);
    // The smaller of the caller's figure and the real length bounds the writes, so neither is
    // exceeded if they differ.
    const int32_t capacity = std::min(lists.capacity, static_cast<int32_t>(lists.list.size()));
    const int32_t workCapacity = std::min(lists.capacity, static_cast<int32_t>(lists.work.size()));
    std::string path;
    if (!layerPath(name, rr.extension, path, rr.routine, status)) return;
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec) {
        pathMessage("ORVANTIE", 20, path, status);
        CATERR(rr.routine);
        return;
    }
    const bool replaces = r == Reader::kOuter || r == Reader::kPerturbation || r == Reader::kReduced;
    if (capacity < 1) {
        message(10, rr.routine, status);
        return;
    }
    int32_t at = replaces ? 1 : startPosition(r, lists.list, capacity);
    if (!exists) {
        // A layer without a file is no error. Readers that replace the list leave it empty; the
        // inner and pit readers leave what it holds untouched.
        if (replaces) lists.list[static_cast<size_t>(at - 1)] = 0;
        return;
    }
    if (at > capacity) {
        message(10, rr.routine, status);
        return;
    }
    lists.list[static_cast<size_t>(at - 1)] = 0;

    PitCode pit;
    // The callback refers to the local pit, so it must be removed before this function returns.
    // From here on each return goes through fail, and the normal end clears it as well.
    if (r == Reader::kPit) watchComments([&pit](std::string_view line) { takeComment(line, pit); });
    auto fail = [&](int32_t number) {
        std::string close = "close";
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0, s = 0;
        float value = 0.0f;
        std::string text;
        if (number > 0) {
            message(number, rr.routine, status);
        } else {
            CATERR(rr.routine);
        }
        // Closes the layer file with a status of its own, so that the error already in status is
        // not overwritten by the close.
        ISOBLNRD(close, np, pen, value, first, second, kind, text, lists.wx, lists.wy, s);
        watchComments(nullptr);
    };

    // ISOBLNRD gets a copy of the name because it blanks it at the end of the file, which ends the
    // loop; path stays intact for the messages.
    std::string file = path;
    int64_t element = 0;
    while (true) {
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        ISOBLNRD(file, np, pen, value, first, second, kind, text, lists.wx, lists.wy, status);
        if (status > 0) return fail(0);
        if (FIXEDTEXT::isBlank(file)) break;
        ++element;
        // Comes before the filters below, so a bad vertex stops the reading even in an element
        // that would have been skipped. The value is checked just for the readers that hand it to
        // new points.
        if (!elementUsable(element, pit, r != Reader::kPit && r != Reader::kReduced, value, np, lists.wx, lists.wy,
                           path, status))
            return fail(-1);
        const auto& wx = lists.wx;
        const auto& wy = lists.wy;
        if (r == Reader::kPit) {
            // Elements ahead of the first "*isel:" line have code 0 and are skipped here.
            if (np < 3 || (pit.code != 1 && pit.code != 4 && pit.code != 6)) continue;
            if (kind == 0) {
                const double dx = wx[static_cast<size_t>(np - 1)] - wx[0], dy = wy[static_cast<size_t>(np - 1)] - wy[0];
                // A polyline counts as a closed pit when its ends are less than 200 apart (40000
                // is the square); kind 1 needs no such test.
                if (dx * dx + dy * dy >= 40000.0) continue;
            } else if (kind != 1) {
                continue;
            }
        } else if (kind >= 2 || np < (r == Reader::kPerturbation ? 2 : 3)) {
            continue;
        }
        // Records close themselves: ISORAPOT goes from the last vertex back to the first, so a
        // repeated end point would only add a side of no length.
        if (np > 1 && wx[static_cast<size_t>(np - 1)] == wx[0] && wy[static_cast<size_t>(np - 1)] == wy[0]) --np;

        // The record's indices.
        std::vector<int32_t> record;
        for (int32_t v = 0; v < np; ++v) {
            const double vx = wx[static_cast<size_t>(v)], vy = wy[static_cast<size_t>(v)];
            double d = 0.0;
            int32_t index = nearest(p, vx, vy, rr.manhattan, d);
            const bool matched = index > 0 && (rr.below ? d < rr.limit : d <= rr.limit);
            if (r == Reader::kReduced) {
                // The reduced reader uses existing points only and drops a vertex that has none
                // near enough.
                if (!matched) continue;
            } else if (r == Reader::kPit) {
                if (matched) {
                    float& pv = p.value[static_cast<size_t>(index - 1)];
                    // A point that already has a value keeps it; the pit's level fills in just
                    // where there is none.
                    if (std::abs(pv) > 5e37f) pv = pit.level;
                } else {
                    if (!addPoint(p, vx, vy, pit.level, rr.routine, status)) return fail(-1);
                    index = p.count;
                }
            } else if (!matched) {
                // The question comes up at the first unmatched vertex while no point has been
                // added. A yes leads to addPoint, so p.added is no longer 0 and the question is
                // not repeated; a no sets databaseOnly, which the caller gets back. From then on
                // an unmatched vertex takes the nearest point however far away it is. With no
                // points at all the vertex is added unasked.
                if (!databaseOnly && p.added == 0 && index > 0 && !useAdditional(r)) databaseOnly = true;
                if (!databaseOnly || index == 0) {
                    if (!addPoint(p, vx, vy, value, rr.routine, status)) return fail(-1);
                    index = p.count;
                }
            }
            // Several vertices can fall on the same point; it enters the record once, at its first
            // place.
            if (std::find(record.begin(), record.end(), index) != record.end()) continue;
            // Leaves room for the header, this index and the closing 0. With at = 1 and two
            // indices stored, the new one goes to entry 4 and the 0 to entry 5, so a capacity of 4
            // is refused.
            if (at + static_cast<int32_t>(record.size()) + 1 >= capacity) return fail(10);
            record.push_back(index);
        }
        if (r == Reader::kPit && record.size() < 3) continue;
        const int32_t h = static_cast<int32_t>(record.size());
        // The sign marks inner and pit records for startPosition and also changes how ISORAPOT
        // treats vertices that lie on other sides.
        std::vector<int32_t> rec{(r == Reader::kInner || r == Reader::kPit) ? -h : h};
        rec.insert(rec.end(), record.begin(), record.end());
        int32_t length = h;
        if (r == Reader::kReduced) {
            std::copy(rec.begin(), rec.end(), lists.list.begin() + (at - 1));
        } else {
            if (r == Reader::kPerturbation)
                ISORAPOS(p, rec, lists.work, workCapacity, status);
            else
                ISORAPOT(p, rec, lists.work, workCapacity, status);
            if (status > 0) return fail(0);
            length = std::abs(lists.work[0]);
            // Checked again because the points inserted on the sides can make the record longer
            // than the one tested vertex by vertex.
            if (at + length + 1 > capacity) return fail(10);
            std::copy_n(lists.work.begin(), length + 1, lists.list.begin() + (at - 1));
        }
        at += length + 1;
        // The 0 ends the list after each record, so it is complete even if the next element fails;
        // the next record's header overwrites it.
        lists.list[static_cast<size_t>(at - 1)] = 0;
    }
    watchComments(nullptr);
}

// A point on the side from a to b: t is its position along the side, 0 at a and 1 at b, and index
// its 1-based number.
struct SideCandidate {
    double t;
    int32_t index;
};

}  // namespace

void ISORAPO(std::string_view name, PointArrays& points, LayerLists& lists, bool& databaseOnly, int32_t& status) {
    readLayer(Reader::kOuter, name, points, lists, databaseOnly, status);
}

void ISORAPI(std::string_view name, PointArrays& points, LayerLists& lists, bool& databaseOnly, int32_t& status) {
    readLayer(Reader::kInner, name, points, lists, databaseOnly, status);
}

// Writes from entry 1 whatever the list holds, so it needs a list apart from that of the
// boundaries.
void ISORAPS(std::string_view name, PointArrays& points, LayerLists& lists, bool& databaseOnly, int32_t& status) {
    readLayer(Reader::kPerturbation, name, points, lists, databaseOnly, status);
}

// Pits never ask about additional points: unmatched vertices are always added, so the flag handed
// on has no effect.
void ISORAPR(std::string_view name, PointArrays& points, LayerLists& lists, int32_t& status) {
    bool unused = false;
    readLayer(Reader::kPit, name, points, lists, unused, status);
}

// Works on a copy of the PointArrays since the points come in const; the reduced reader neither
// adds points nor changes values.
void ISOHACO(std::string_view name, const PointArrays& points, LayerLists& lists, int32_t& status) {
    bool unused = true;
    PointArrays p = points;
    readLayer(Reader::kReduced, name, p, lists, unused, status);
}

// Walks the ring side by side, writes each side's first vertex and then the support points lying
// on it in order of t. The sign of the header passes from record to work. A failure on the way
// leaves work[0] at 0, because the count is entered last.
void ISORAPOT(const PointArrays& points, std::span<const int32_t> record, std::span<int32_t> work, int32_t capacity,
              int32_t& status) {
    status = 0;
    capacity = std::min(capacity, static_cast<int32_t>(work.size()));
    if (capacity < 2 || record.empty()) {
        message(60, "isorapot", status);
        return;
    }
    const int32_t h = record[0];
    const int32_t n = std::min(std::abs(h), static_cast<int32_t>(record.size()) - 1);
    // 1-based with wrap-around: vertex(n + 1) is the first vertex again, which gives the closing
    // side. With n = 0 the loop does not run and the remainder is never taken.
    const auto vertex = [&](int32_t j) { return record[static_cast<size_t>((j - 1) % n + 1)]; };
    int32_t out = 1;  // entries after the header
    work[0] = 0;
    std::vector<SideCandidate> cand;
    for (int32_t j = 1; j <= n; ++j) {
        const int32_t a = vertex(j), b = vertex(j + 1);
        if (out + 1 >= capacity) return message(60, "isorapot", status);
        work[static_cast<size_t>(out++)] = a;
        const double xa = points.x[static_cast<size_t>(a - 1)], ya = points.y[static_cast<size_t>(a - 1)];
        const double xb = points.x[static_cast<size_t>(b - 1)], yb = points.y[static_cast<size_t>(b - 1)];
        const double dx = xb - xa, dy = yb - ya;
        // Short sides get no inserted points; this also keeps sides of no length away from the
        // divisions below.
        if (std::abs(dx) + std::abs(dy) <= 1.0) continue;
        cand.clear();
        for (int32_t k = 1; k <= points.count; ++k) {
            const double x = points.x[static_cast<size_t>(k - 1)], y = points.y[static_cast<size_t>(k - 1)];
            // Coarse filter: the margin of 0.1 lets through points slightly beside a horizontal or
            // vertical side, whose box would otherwise have no width. The deviation test decides.
            if (x < std::min(xa, xb) - 0.1 || x > std::max(xa, xb) + 0.1 || y < std::min(ya, yb) - 0.1 ||
                y > std::max(ya, yb) + 0.1)
                continue;
            double t = 0.0, deviation = 0.0;
            // The parameter runs along the longer component, so the divisor is never the small
            // one, and the deviation is measured across it. For the side (0,0) to (10,0) the point
            // (4,0.005) gives t = 0.4 and deviation 0.005, which is accepted.
            if (std::abs(dy) >= std::abs(dx)) {
                t = (y - ya) / dy;
                deviation = std::abs(x - xa - t * dx);
            } else {
                t = (x - xa) / dx;
                deviation = std::abs(y - ya - t * dy);
            }
            // The upper bound leaves out the end vertex, which the next side writes. The start
            // vertex passes with t = 0 but is already in work and is dropped below.
            if (t < 0.0 || t >= 0.9999 || deviation >= 0.01) continue;
            if (cand.size() >= 1000) return message(60, "isorapot", status);
            cand.push_back({t, k});
        }
        std::stable_sort(cand.begin(), cand.end(), [](const SideCandidate& l, const SideCandidate& r) { return l.t < r.t; });
        for (const SideCandidate& c : cand) {
            if (std::find(work.begin() + 1, work.begin() + out, c.index) != work.begin() + out) continue;
            // In a record with a positive header a point that is itself a vertex waits for its own
            // turn, so the order of the vertices is kept.
            if (h > 0 && std::find(record.begin() + 1, record.begin() + 1 + n, c.index) != record.begin() + 1 + n)
                continue;
            if (out + 1 >= capacity) return message(60, "isorapot", status);
            work[static_cast<size_t>(out++)] = c.index;
        }
    }
    const int32_t count = n == 0 ? 0 : out - 1;
    work[0] = h < 0 ? -count : count;
    work[static_cast<size_t>(count + 1)] = 0;
}

// Counterpart of ISORAPOT for open lines: n vertices make n - 1 sides, with no side back to the
// start, and the last vertex is added after the loop. Inserted points are not compared with those
// already in work, so a point that two sides pass through is listed for both.
void ISORAPOS(const PointArrays& points, std::span<const int32_t> record, std::span<int32_t> work, int32_t capacity,
              int32_t& status) {
    status = 0;
    capacity = std::min(capacity, static_cast<int32_t>(work.size()));
    if (capacity < 2 || record.empty()) {
        message(60, "isoraps", status);
        return;
    }
    const int32_t n = std::min(std::abs(record[0]), static_cast<int32_t>(record.size()) - 1);
    // Without a side there is nothing to insert; header and index are copied as they are and
    // closed with 0.
    if (n <= 1) {
        if (n + 2 > capacity) return message(60, "isoraps", status);
        std::copy_n(record.begin(), n + 1, work.begin());
        work[static_cast<size_t>(n + 1)] = 0;
        return;
    }
    int32_t out = 1;
    std::vector<SideCandidate> cand;
    for (int32_t j = 1; j < n; ++j) {
        const int32_t a = record[static_cast<size_t>(j)], b = record[static_cast<size_t>(j + 1)];
        if (out + 1 >= capacity) return message(60, "isoraps", status);
        work[static_cast<size_t>(out++)] = a;
        const double xa = points.x[static_cast<size_t>(a - 1)], ya = points.y[static_cast<size_t>(a - 1)];
        const double xb = points.x[static_cast<size_t>(b - 1)], yb = points.y[static_cast<size_t>(b - 1)];
        cand.clear();
        for (int32_t k = 1; k <= points.count; ++k) {
            const double x = points.x[static_cast<size_t>(k - 1)], y = points.y[static_cast<size_t>(k - 1)];
            // The box has no margin here, so on a horizontal or vertical side a point must match
            // the fixed coordinate exactly.
            if (x < std::min(xa, xb) || x > std::max(xa, xb) || y < std::min(ya, yb) || y > std::max(ya, yb)) continue;
            double t = 0.0;
            if (xa != xb) {
                t = (x - xa) / (xb - xa);
                // The deviation is taken in y for any sloping side. From (0,0) to (10,5) the point
                // (4,2.05) has t = 0.4 and lies 0.05 off the line, inside the limit of 0.1.
                if (ya != yb && std::abs(y - ya - t * (yb - ya)) >= 0.1) continue;
            } else if (ya != yb) {
                t = (y - ya) / (yb - ya);
            } else {
                continue;
            }
            // Both ends are left out, since the vertices themselves are written separately.
            if (t <= 1e-4 || t >= 0.9999) continue;
            if (cand.size() >= 250) return message(60, "isoraps", status);
            cand.push_back({t, k});
        }
        // The points were collected by rising index, and the stable sort keeps that order where t
        // is equal.
        std::stable_sort(cand.begin(), cand.end(), [](const SideCandidate& l, const SideCandidate& r) { return l.t < r.t; });
        for (const SideCandidate& c : cand) {
            if (out + 1 >= capacity) return message(60, "isoraps", status);
            work[static_cast<size_t>(out++)] = c.index;
        }
    }
    if (out + 1 >= capacity) return message(60, "isoraps", status);
    work[static_cast<size_t>(out++)] = record[static_cast<size_t>(n)];
    // out stands one past the last index, so out - 1 is the count without the header.
    work[0] = out - 1;
    work[static_cast<size_t>(out)] = 0;
}

}  // namespace TLV
