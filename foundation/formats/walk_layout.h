// The path lines of a run as the engine saves them at an output time, for
// the tool box and for a restart: one layout for the engine's writer and
// every reader of both programs.
//
// "wa" + time label holds the array "walpoin", REAL, ncol x npts x k (ncol
// 4 or 5, k the time marks reached): per point and mark the location code
// (refinement x 100 + layer of the finite volume that holds it, 0 where the
// point has no position), x, y, z (m above datum; -5e37 or less: the point
// has no elevation and moves in its layer) and, with ncol 5, the point's
// start: in a run with dates the day that GEODAD dates it with (the nearest
// day: from noon on the next), as seconds on its day count (1 January 1900
// = 86400 s), in any other run the model time (s). "wt" + the same label holds "waltimer", REAL, k x 2:
// the model time (s) of each mark, and the same again where the mark is an
// isochrone (and for the first mark), else -1e38. (A walk saved without
// starts holds 0 in column 5.)
//
// A point does not move before its own start, which may lie long after the
// first mark (the run's start): its positions up to its start are its start
// position. Its travel time at a mark is the mark's time less its own
// start, and its first point is the mark at or before its start, at the
// time of its start. Every reader takes these times from here.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace WALKLAYOUT {

// Values at or below this mark no elevation and no isochrone.
constexpr double kNoValue = -5e37;
constexpr double kDay = 86400.0;

// Column 5 as saved from a point's start t (model time, s): in a run with
// dates the day of t + 0.5 s as GEODAD dates it (the nearest day) on its
// day count, the model time 0 lying at reference (seconds on the day
// count, a day's start); in any other run t itself.
double savedStart(double t, bool calendar, double reference);
// The start (model time, s) of a saved column 5: in a run with dates the
// day it names less the reference (single precision holds a day's start
// on the day count only to 256 s, so the nearest whole day is taken); in
// any other run the value itself.
double startOfSaved(double saved, bool calendar, double reference);

// The date of model time 0 (seconds on the day count, a day's start) of
// the walk of a run with dates whose last mark, at model time last (s),
// lies on the day that its file's time label names (labelDay, seconds on
// the day count): the whole days between them. A walk saved before a
// restart counts its times from the run it was saved in; its label holds.
double referenceOf(double labelDay, double last);

// The columns of a saved point.
constexpr int32_t kSavedColumns = 5;

// The single-precision copy that the engine saves of its path-line points
// (ncol x npts x at least marks doubles, ncol fastest; ncol 4 or 5): five
// columns for marks 1 to marks, column 5 the start as savedStart gives it,
// for points without one (ncol 4) the time of the first mark (times, one
// per mark).
std::vector<float> savedCopy(std::span<const double> points, int32_t ncol, int32_t npts, int32_t marks,
                             std::span<const double> times, bool calendar, double reference);

// A saved walk as its readers take it.
struct Walk {
    int32_t nv = 0, np = 0, ns = 0;  // values per point, points, marks
    std::vector<double> points;      // nv x np x ns, nv fastest
    std::vector<double> times;       // ns: model time of each mark (s)
    std::vector<double> marks;       // ns: the isochrone time, or <= kNoValue
    std::vector<double> starts;      // np: each point's own start (model time, s)
    std::vector<int32_t> begins;     // np: the mark at which each point begins (startMark)

    // Value c (1-based) of point p at mark s.
    double value(int32_t c, int32_t p, int32_t s) const {
        return points[static_cast<size_t>(c - 1) +
                      static_cast<size_t>(nv) * (static_cast<size_t>(p - 1) +
                                                 static_cast<size_t>(np) * static_cast<size_t>(s - 1))];
    }
    // Whether point p has a position at mark s (its code is not 0).
    bool positioned(int32_t p, int32_t s) const { return value(1, p, s) != 0.0; }
    // The elevation of point p at mark s, or -1e38 without one.
    double z(int32_t p, int32_t s) const { return nv >= 4 ? value(4, p, s) : -1e38; }
    // The mark at which point p begins: the last mark at or before its own
    // start at which it has a position (its position there is its start
    // position); the first with a position when none lies at or before
    // its start; 0 when it has no position at all.
    int32_t startMark(int32_t p) const { return begins[static_cast<size_t>(p - 1)]; }
    // The time of point p at mark s: at its start mark its own start (when
    // that lies after the mark's time), else the mark's time.
    double timeAt(int32_t p, int32_t s) const;
    // The travel time of point p to the time t: t less its own start.
    double travel(int32_t p, double t) const { return t - starts[static_cast<size_t>(p - 1)]; }
    // Moves every time of the walk (marks, isochrones, starts) by d
    // seconds: a reader that counts time from another date.
    void shift(double d);
};

// The walk of the arrays as saved (or as the engine holds them): points
// ncol x npts x slices values (single precision widened, or the engine's
// doubles), the times with rows rows (column 1 then column 2). Its marks
// are the first min(rows, slices) (a column 2 shorter than rows marks no
// isochrone). Without column 5, or with 0 there in a run with dates, each
// point starts at the time of its first position. calendar and reference as for startOfSaved; for the engine's
// own points, whose column 5 is model time, calendar is false. Without
// the times (rows 0) the slices are the marks, at unknown times (0), and
// each point begins at its first position, which is its start position.
// Buffers shorter than their counts give an empty walk (no marks).
Walk walkOf(std::span<const double> points, int32_t ncol, int32_t npts, int32_t slices,
            std::span<const double> times, int32_t rows, bool calendar, double reference);

}  // namespace WALKLAYOUT
