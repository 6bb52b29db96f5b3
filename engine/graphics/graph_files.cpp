// Graph files: the units, the time axis and the element shapes that every
// graph writer shares, and the two balance graph writers.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/output/output_internal.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/hydrograph_units.h"
#include "foundation/formats/running_store.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/utilities/geoutil.h"
#include "hydrograph_graphics.h"
#include "foundation/linegraphics/line_annex.h"
#include "foundation/base/routine.h"

namespace GRAPHFILES {

namespace {

// The value argument that rectangle, line and close hand to write; axis passes 0 instead.
constexpr float kNone = -1.0e38f;

}  // namespace

std::string timeText(int32_t unit) {
    return std::string(HYDROUNITS::time(unit).text);
}

// Times are divided by this factor to get the unit of the axis, whereas flows are multiplied by
// theirs.
double timeFactor(int32_t unit) {
    return HYDROUNITS::time(unit).factor;
}

std::string flowText(int32_t unit) {
    return std::string(HYDROUNITS::flow(unit).text);
}

// Multiplies a flow of the run to give the unit named by flowText. Frames and curves must both use
// it, or the curves leave their frame.
double flowFactor(int32_t unit) {
    return HYDROUNITS::flow(unit).factor;
}

std::string densityText(int32_t unit) {
    return std::string(HYDROUNITS::density(unit).text);
}

double densityFactor(int32_t unit) {
    return HYDROUNITS::density(unit).factor;
}

// Finds the limits and the "*tdim" line of the time axis. Unit 6 gives a calendar axis, the other
// units a plain number axis with rounded limits.
TimeAxis timeAxis(float first, float last, int32_t timeUnit) {
    TimeAxis a;
    if (timeUnit == 6) {
        a.dates = true;
        std::string d1(10, ' '), d2(10, ' '), start(10, ' '), end(10, ' ');
        // The last argument of GEODAT sets the direction: with 2 the time becomes a date text,
        // with 1 the text becomes a time. The limits are therefore turned into dates, widened as
        // dates by GEOSCAK and turned back.
        GEODAT(d1, first, 2);
        GEODAT(d2, last, 2);
        float span = 0.0f;
        GEOSCAK(FIXEDTEXT::fit(d1, 10), FIXEDTEXT::fit(d2, 10), start, end, span);
        float x0 = 0.0f, x1 = 0.0f, t2000 = 0.0f;
        std::string text = FIXEDTEXT::fit(start, 10);
        GEODAT(text, x0, 1);
        text = FIXEDTEXT::fit(end, 10);
        GEODAT(text, x1, 1);
        text = "01.01.2000";
        GEODAT(text, t2000, 1);
        a.origin = t2000;
        a.factor = 1.0;
        // Both limits are counted from 01.01.2000, the date that the "*tdim" line names. A start
        // that lies 10 above the time value of that date gives x0 = 10. The two must stay in step.
        a.x0 = static_cast<double>(x0) - t2000;
        a.x1 = static_cast<double>(x1) - t2000;
        a.line = "*tdim: k 01.01.2000";
        return a;
    }
    a.factor = timeFactor(timeUnit);
    float lo = static_cast<float>(first / a.factor), hi = static_cast<float>(last / a.factor), step = 0.0f;
    // GEOSCA changes lo and hi in place to suitable limits; the step it also returns is not needed
    // here.
    GEOSCA(lo, hi, step);
    a.x0 = lo;
    a.x1 = hi;
    a.line = "*tdim: " + timeText(timeUnit);
    return a;
}

void roundHeads(float& lo, float& hi) {
    // Gives whole-number limits. Heads from 12.3 to 14.7 give 12 and 15, and a highest head of
    // exactly 15 gives 16, so the curve does not run along the upper edge. The last test keeps the
    // frame from having no height.
    lo = std::trunc(lo);
    hi = std::trunc(hi + 1.01f);
    if (hi == lo) hi = lo + 1.0f;
}

void headerLines(std::span<const std::string> lines) {
    // The lines go into the shared LINE_ANNEX, so they must be set before the first element of a
    // graph is written. Lines beyond its capacity are dropped, and each one is cut or filled to 72
    // characters.
    LINE_ANNEX.ncom = static_cast<int32_t>(std::min<size_t>(lines.size(), LINE_ANNEX.comline.size()));
    for (size_t i = 0; i < static_cast<size_t>(LINE_ANNEX.ncom); ++i) LINE_ANNEX.comline[i] = FIXEDTEXT::fit(lines[i], 72);
}

Writer::Writer(std::string_view file, std::string_view name, int32_t& status)
    : target_(file), name_(name), status_(status) {
    bool staged = false;
    // A failure is only remembered here and reported by the first write. EIO stands in when errno
    // is 0, because a stageError_ of 0 means that all is well.
    if (!RUNNINGSTORE::stagedPath(target_, file_, staged)) stageError_ = errno != 0 ? errno : EIO;
}

// The one way to the file for all the elements below. It returns false as soon as status is
// positive, after reporting the name of the graph writer, so a caller only has to stop.
bool Writer::write(int32_t np, int32_t pen, float value, int32_t a1, int32_t a2, int32_t kind, std::string_view text,
                   std::span<const double> x, std::span<const double> y) {
    if (stageError_ != 0) {
        OUTPUTWORK::cannotWrite(target_, std::strerror(stageError_), status_);
    } else {
        ISOBLNWT(file_, np, pen, value, a1, a2, kind, text, x, y, status_);
    }
    if (status_ == 0 && isoblnwtFailure() != 0) {
        // A graph of the run that cannot be written ends the run with the
        // file and the reason; the file given up is closed, its old one
        // stays.
        const int error = isoblnwtFailure();
        // The reason was fetched before this call, because closing goes through the same routine
        // and could replace it.
        if (isoblnwtOpen()) ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status_);
        OUTPUTWORK::cannotWrite(target_, std::strerror(error), status_);
    }
    if (status_ > 0) {
        CATERR(name_);
        return false;
    }
    return true;
}

bool Writer::axis(char which) {
    // An escape character followed by the axis letter, sent without points, selects the axis for
    // the elements that follow. Leaving out such a call would draw a curve against the scale of
    // the other axis.
    const std::string text = std::string("\x1B") + which;
    return write(0, 0, 0.0f, 0, 0, -1, text, {}, {});
}

bool Writer::rectangle(double x0, double x1, double lo, double hi, std::string_view text) {
    // Five points for four corners: the last repeats the first, so that the frame is closed.
    const std::array<double, 5> x = {x0, x1, x1, x0, x0};
    const std::array<double, 5> y = {lo, lo, hi, hi, lo};
    return write(5, 1, kNone, 0, 0, 0, text, x, y);
}

bool Writer::line(std::span<const double> x, std::span<const double> y, int32_t pen, int32_t a1, int32_t a2,
                  std::string_view text, int32_t kind) {
    // The point count comes from x alone, so y must hold at least as many values.
    return write(static_cast<int32_t>(x.size()), pen, kNone, a1, a2, kind, text, x, y);
}

bool Writer::close(std::string_view name) {
    // An element without points and of kind 0 ends the graph.
    return write(0, 0, kNone, 0, 0, 0, name, {}, {});
}

// Draws a curve with gaps as one line per unbroken run of valid points. The flags 1 1 0 1 0 1 1 1
// give a line through points 0 and 1 and one through 5 to 7; the single point 3 is left out, as
// one point makes no line.
bool Writer::pieces(std::span<const double> x, std::span<const double> y, std::span<const char> valid, int32_t pen,
                    int32_t a1, int32_t a2) {
    size_t start = 0;
    const size_t n = std::min({x.size(), y.size(), valid.size()});
    while (start < n) {
        while (start < n && !valid[start]) ++start;
        size_t end = start;
        while (end < n && valid[end]) ++end;
        if (end - start >= 2 && !line(x.subspan(start, end - start), y.subspan(start, end - start), pen, a1, a2))
            return false;
        start = end;
    }
    return true;
}

}  // namespace GRAPHFILES

using GRAPHFILES::Writer;

namespace {

// The point number p (1-based) of a curve as a one-point label.
bool label(Writer& w, std::span<const double> x, std::span<const double> y, int32_t p, int32_t a1,
           std::string_view text) {
    // A point number outside the curve is moved to its nearest end. The curve must have at least
    // one point, otherwise the limits of the clamp would be reversed.
    const size_t i = static_cast<size_t>(std::clamp<int32_t>(p, 1, static_cast<int32_t>(x.size())) - 1);
    return w.line(x.subspan(i, 1), y.subspan(i, 1), 1, a1, 10, text, 2);
}

}  // namespace

void GEOGRAFB(std::string_view file, std::string_view name, std::span<const float> times,
              std::span<const double> volumes, std::span<double> flows, int32_t n, int32_t timeUnit, int32_t flowUnit,
              std::span<double> x, std::span<double> y, bool& written, int32_t& status) {
    status = 0;
    written = false;
    // The shortest of the arrays limits the number of times, with five flows counted per time. If
    // nothing remains, no file is begun and written stays false.
    n = std::min({n, static_cast<int32_t>(times.size()), static_cast<int32_t>(volumes.size()),
                  static_cast<int32_t>(flows.size() / 5), static_cast<int32_t>(x.size()),
                  static_cast<int32_t>(y.size())});
    if (n <= 0) return;
    double vMin = 1.0e38, vMax = -1.0e38, qMin = 1.0e38, qMax = -1.0e38;
    for (int32_t t = 0; t < n; ++t) {
        // Volumes enter by their absolute value, both here and in the curve, while the flows keep
        // their sign.
        const double v = std::fabs(volumes[static_cast<size_t>(t)]);
        vMin = std::min(vMin, v);
        vMax = std::max(vMax, v);
        for (size_t k = 0; k < 5; ++k) {
            double& q = flows[static_cast<size_t>(t) * 5 + k];
            // Tiny flows are set to exactly 0 in the caller's array. The later test for a curve
            // without any flow compares with 0.0 and depends on this.
            if (std::fabs(q) < 1.0e-9) q = 0.0;
            qMin = std::min(qMin, q);
            qMax = std::max(qMax, q);
        }
    }
    const GRAPHFILES::TimeAxis axis = GRAPHFILES::timeAxis(times[0], times[static_cast<size_t>(n - 1)], timeUnit);
    const double factor = GRAPHFILES::flowFactor(flowUnit);
    const std::array<std::string, 5> lines = {"*file: " + std::string(FIXEDTEXT::trimRight(file)),
                                              "*title: Bilanz " + std::string(name), axis.line,
                                              "*ydim: V in 10{6} m{3}", "*zdim: Q in " + GRAPHFILES::flowText(flowUnit)};
    GRAPHFILES::headerLines(lines);
    Writer w(file, "geografb", status);
    // Both frames come before any curve: volumes in millions of cubic metres on y, so 2500000
    // becomes 2.5, and flows in the chosen unit on z.
    if (!w.axis('y') || !w.rectangle(axis.x0, axis.x1, vMin / 1.0e6, vMax / 1.0e6) || !w.axis('z') ||
        !w.rectangle(axis.x0, axis.x1, qMin * factor, qMax * factor))
        return;
    written = true;
    if (!w.axis('y')) return;
    const std::span<double> xs = x.first(static_cast<size_t>(n)), ys = y.first(static_cast<size_t>(n));
    for (int32_t t = 0; t < n; ++t) xs[static_cast<size_t>(t)] = axis.x(times[static_cast<size_t>(t)]);
    if (n >= 2) {
        for (int32_t t = 0; t < n; ++t) ys[static_cast<size_t>(t)] = std::fabs(volumes[static_cast<size_t>(t)]) / 1.0e6;
        // A zero at the first time is replaced by the second value, so the curve starts level
        // instead of jumping up from zero. The limits above were taken with the zero still in
        // place.
        if (ys[0] == 0.0) ys[0] = ys[1];
        // The label sits at a quarter of the curve but never before point 2: with n = 40 at point
        // 10, with n = 5 at point 2.
        if (!w.line(xs, ys, 4, 4, 1) || !w.axis('y') || !label(w, xs, ys, std::max(2, 2 * n / 8), 4, "V")) return;
    }
    if (!w.axis('z')) return;
    // These three tables and the five flows of each time share one order; a change in one has to
    // be made in all.
    static constexpr std::array<int32_t, 5> kFirst = {1, 3, 2, 7, 6};
    static constexpr std::array<const char*, 5> kGerman = {"qGrenz ", "qGWN   ", "qRand  ", "qVfb   ", "qGew   "};
    static constexpr std::array<const char*, 5> kEnglish = {"qlimes ", "qGWR   ", "qBound ", "qWell  ", "qWaters"};
    for (int32_t k = 1; k <= 5; ++k) {
        bool any = false;
        for (int32_t t = 0; t < n; ++t) {
            ys[static_cast<size_t>(t)] = flows[static_cast<size_t>(t) * 5 + static_cast<size_t>(k - 1)] * factor;
            any = any || ys[static_cast<size_t>(t)] != 0.0;
        }
        // A flow that is zero throughout gets neither a curve nor a label.
        if (!any || n < 2) continue;
        if (ys[0] == 0.0) ys[0] = ys[1];
        const size_t c = static_cast<size_t>(k - 1);
        // The labels are staggered so that they do not pile up: with n = 40 the five flows are
        // labelled at points 15, 20, 25, 30 and 35. With n = 2 the upper limit puts them all at
        // point 1.
        const int32_t p = std::min(std::max((k + 2) * n / 8, 2), n - 1);
        if (!w.line(xs, ys, 4, kFirst[c], 2) || !w.axis('z') ||
            !label(w, xs, ys, p, kFirst[c], INSTALL.language == 1 ? kEnglish[c] : kGerman[c]))
            return;
    }
    w.close();
}

void GEOGRAFK(std::string_view file, std::string_view name, std::span<const float> times, std::span<double> values,
              int32_t n, const ModelTime& units, int32_t c, std::span<double> x, std::span<double> y, bool& written,
              int32_t& status) {
    status = 0;
    const int32_t timeUnit = units.timeUnit, flowUnit = units.flowUnit, densityUnit = units.densityUnit;
    written = false;
    // 15 is the length of the style table below, and the component number must also fit into one
    // hexadecimal digit.
    c = std::clamp(c, 0, 15);
    // Each time holds the volume flow and then c mass flows. The step uses the limited c, so the
    // caller's rows must be laid out for at most 15 components.
    const size_t stride = static_cast<size_t>(c) + 1;
    n = std::min({n, static_cast<int32_t>(times.size()), static_cast<int32_t>(values.size() / stride),
                  static_cast<int32_t>(x.size()), static_cast<int32_t>(y.size())});
    if (n <= 0) return;
    // C and D become the limits of the volume flow, E and F those of all components together.
    // Without components E and F keep their start values and no second frame is drawn.
    double C = 1.0e38, D = -1.0e38, E = 1.0e38, F = -1.0e38;
    for (int32_t t = 0; t < n; ++t) {
        const double v = values[static_cast<size_t>(t) * stride];
        C = std::min(C, v);
        D = std::max(D, v);
        for (size_t i = 1; i <= static_cast<size_t>(c); ++i) {
            double& m = values[static_cast<size_t>(t) * stride + i];
            if (std::fabs(m) < 1.0e-9) m = 0.0;
            E = std::min(E, m);
            F = std::max(F, m);
        }
    }
    const std::string title = std::string(INSTALL.language == 1 ? "Balance " : "Bilanz ") + std::string(name);
    // The mass unit is per time, with the time taken from the flow unit after limiting it to 1 to
    // 4. A density unit above 4 counts in mol, the others in kg.
    const std::string massUnit =
        FIXEDTEXT::fit((densityUnit > 4 ? "mol/" : "kg/") + GRAPHFILES::timeText(std::clamp(flowUnit, 1, 4)), 8);
    const GRAPHFILES::TimeAxis axis = GRAPHFILES::timeAxis(times[0], times[static_cast<size_t>(n - 1)], timeUnit);
    const double factor = GRAPHFILES::flowFactor(flowUnit);
    std::vector<std::string> lines = {"*file: " + std::string(FIXEDTEXT::trimRight(file)),
                                      "*title: " + FIXEDTEXT::fit(title, 64), axis.line,
                                      "*ydim: Volumenstrom in " + GRAPHFILES::flowText(flowUnit)};
    if (c >= 1) lines.push_back("*zdim: Massenstrom in " + massUnit);
    GRAPHFILES::headerLines(lines);
    Writer w(file, "geografk", status);
    // The volume flow keeps its sign here, unlike the volumes in GEOGRAFB.
    if (!w.axis('y') || !w.rectangle(axis.x0, axis.x1, C * factor, D * factor)) return;
    if (c >= 1 && (!w.axis('z') || !w.rectangle(axis.x0, axis.x1, E * factor, F * factor))) return;
    if (!w.axis('y')) return;
    const std::span<double> xs = x.first(static_cast<size_t>(n)), ys = y.first(static_cast<size_t>(n));
    for (int32_t t = 0; t < n; ++t) xs[static_cast<size_t>(t)] = axis.x(times[static_cast<size_t>(t)]);
    if (n >= 2) {
        for (int32_t t = 0; t < n; ++t) ys[static_cast<size_t>(t)] = values[static_cast<size_t>(t) * stride] * factor;
        if (!w.line(xs, ys, 4, 4, 1) || !label(w, xs, ys, std::max(2, 2 * n / 8), 4, "V")) return;
    }
    if (c >= 1) {
        if (!w.axis('z')) return;
        static constexpr std::array<int32_t, 15> kFirst = {2, 1, 3, 6, 7, 8, 5, 2, 1, 3, 4, 6, 7, 8, 5};
        for (int32_t i = 1; i <= c; ++i) {
            bool any = false;
            for (int32_t t = 0; t < n; ++t) {
                ys[static_cast<size_t>(t)] = values[static_cast<size_t>(t) * stride + static_cast<size_t>(i)] * factor;
                any = any || ys[static_cast<size_t>(t)] != 0.0;
            }
            if (!any || n < 2) continue;
            std::string component = "rh";
            // The digit is hexadecimal, so component 3 is looked up as "rh3" and component 10 as
            // "rha", each filled with blanks to five characters.
            component += "0123456789abcdef"[i];
            component += "  ";
            std::string legend, shortName, annotation;
            int32_t found = 0;
            GEOTRANS(component, legend, shortName, annotation, found);
            // Despite its name, a positive found is treated as an error code: it becomes the
            // status and ends the graph.
            if (found > 0) {
                status = found;
                return CATERR("geografk");
            }
            const size_t a = static_cast<size_t>(i - 1);
            // Spreads the labels evenly over the curves: with c = 3 and n = 40 they sit at points
            // 10, 20 and 30. The limits keep them off the two ends when there are at least three
            // points.
            const int32_t p = std::min(std::max(i * n / (c + 1), 2), n - 1);
            // The style numbers repeat from the eighth component on, so the second attribute
            // changes from 1 to 2 there. Components 1 and 8 both have style 2 and differ in this
            // alone.
            if (!w.line(xs, ys, 4, kFirst[a], i <= 7 ? 1 : 2) || !label(w, xs, ys, p, kFirst[a], FIXEDTEXT::fit(legend, 24)))
                return;
        }
    }
    if (!w.close(file)) return;
    // Set only after the closing element has gone through, so a graph broken off earlier is not
    // reported as written.
    written = true;
}
