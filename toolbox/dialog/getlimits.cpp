/*
 * Shows, reads back and checks the axis limits of time graphs, diagrams, sections and plans,
 * repeating each dialog until its entries are accepted or it is closed. The graph and diagram
 * entry points all go through storedMember, which builds a proposal from the window store, lets
 * the axis readers write through pointers to the caller's variables, evens out two value axes and
 * writes the store on acceptance. The readers may write even when they refuse, so captions follow
 * the caller's variables while the fields keep coming from the proposal. GETLIMIC and GETLIMIT run
 * their own loops, and only the latter remembers its window, in OPTMEM.
 */
#include "getlimits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "toolbox/graphics/grastate.h"
#include "optdlg_common.h"
#include "optdlg_state.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/util/tlv_gangwindow.h"
#include "toolbox/base/tlv_text.h"
#include "foundation/base/numberfit.h"

namespace OPTDLG {
namespace {

// A row holds control id, kind, x, y, width, height, then the German and the English text. The
// group titles are placeholders that storedMember overwrites before the dialog runs. Blocks are 64
// high with a gap of 10, so the third axis starts at 158, 74 below the second.
constexpr Row kThreeAxes[] = {
    {1142, kGroup, 10, 10, 460, 64, "Dtitel", "Dtitel"},
    {1143, kEdit, 20, 36, 140, 26, "", ""},
    {1144, kEdit, 170, 36, 140, 26, "", ""},
    {1171, kEdit, 320, 36, 140, 26, "", ""},
    {1145, kGroup, 10, 84, 460, 64, "Ytitel", "Ytitel"},
    {1146, kEdit, 20, 110, 140, 26, "", ""},
    {1147, kEdit, 170, 110, 140, 26, "", ""},
    {1148, kEdit, 320, 110, 140, 26, "", ""},
    {1149, kGroup, 10, 158, 460, 64, "Ztitel", "Ztitel"},
    {1150, kEdit, 20, 184, 140, 26, "", ""},
    {1151, kEdit, 170, 184, 140, 26, "", ""},
    {1152, kEdit, 320, 184, 140, 26, "", ""},
    {1, ControlKind::DefaultButton, 140, 236, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 250, 236, 90, 28, "Cancel", "Cancel"},
};
// With the third block gone, the buttons move up by 74, from 236 to 162, and the height given at
// registration drops by the same amount, from 276 to 202.
constexpr Row kTwoAxes[] = {
    {1153, kGroup, 10, 10, 460, 64, "Dtitel", "Dtitel"},
    {1154, kEdit, 20, 36, 140, 26, "", ""},
    {1155, kEdit, 170, 36, 140, 26, "", ""},
    {1160, kEdit, 320, 36, 140, 26, "", ""},
    {1156, kGroup, 10, 84, 460, 64, "Ytitel", "Ytitel"},
    {1157, kEdit, 20, 110, 140, 26, "", ""},
    {1158, kEdit, 170, 110, 140, 26, "", ""},
    {1159, kEdit, 320, 110, 140, 26, "", ""},
    {1, ControlKind::DefaultButton, 140, 162, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 250, 162, 90, 28, "Cancel", "Cancel"},
};
// The rows numbered -1 are fixed text that GETLIMIC never addresses. The German caption is split
// after \xDC because a hex escape takes in every hex digit that follows, and the next letter, b,
// is one.
constexpr Row kSection[] = {
    {1135, kGroup, 10, 10, 420, 64, "Stitel", "Stitel"},
    {1136, kEdit, 20, 36, 190, 26, "", ""},
    {1137, kEdit, 230, 36, 190, 26, "", ""},
    {1138, kGroup, 10, 84, 420, 64, "Htitel", "Htitel"},
    {1139, kEdit, 20, 110, 190, 26, "", ""},
    {1140, kEdit, 230, 110, 190, 26, "", ""},
    {-1, kGroup, 10, 158, 420, 64, "\xDC" "berh\xF6hung", "Ratio h/s"},
    {-1, kLabel, 20, 184, 60, 26, "1   : ", "1   : "},
    {1141, kEdit, 80, 184, 130, 26, "", ""},
    {1, ControlKind::DefaultButton, 120, 236, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 230, 236, 90, 28, "Cancel", "Cancel"},
};
constexpr Row kPlan[] = {
    {1107, kGroup, 10, 10, 420, 64, "Xtitel", "Xtitle"},
    {1108, kEdit, 20, 36, 190, 26, "", ""},
    {1109, kEdit, 230, 36, 190, 26, "", ""},
    {1110, kGroup, 10, 84, 420, 64, "Ytitel", "Ytitle"},
    {1111, kEdit, 20, 110, 190, 26, "", ""},
    {1112, kEdit, 230, 110, 190, 26, "", ""},
    {1, ControlKind::DefaultButton, 120, 162, 90, 28, "OK", "OK"},
    {2, ControlKind::Button, 230, 162, 90, 28, "Cancel", "Cancel"},
};

// Control ids of one axis in one template; group is the frame whose title carries the caption. The
// ids must be listed, not computed: the first axis has its step at 1171 or 1160, away from its
// neighbours.
struct Fields {
    int32_t group, min, max, step;
};
constexpr Fields kA125{1142, 1143, 1144, 1171}, kB125{1145, 1146, 1147, 1148}, kC125{1149, 1150, 1151, 1152};
constexpr Fields kA126{1153, 1154, 1155, 1160}, kB126{1156, 1157, 1158, 1159};

// The caller's variables of one axis.
struct Axis {
    float* min;
    float* max;
    float* step;  // null for a time axis
};

// Names the entry point being served. It decides the template, the slots of the store and how a
// refused entry is repaired.
enum class Member { GH, GQ, IG, IDE, ID };

std::string cleanTitle(std::string_view title) {
    std::string clean;
    TLV::ISOKLAM(title, clean);
    return trimmed(clean);
}

std::string dateOf(double time) {
    // GEODAD works in both directions: mode 2 here turns the time into a ten-character date, mode
    // 1 in readTimeAxis turns the text back into a time.
    std::string date(10, ' ');
    double t = time;
    TLV::GEODAD(date, t, 2);
    return date;
}

std::string caption(float lo, float hi, std::string_view title) {
    return trimmed(fitted(TLV::encodeText(lo) + " : " + TLV::encodeText(hi) + " " + std::string(title), 64));
}

// The step count of a range: the nearest whole number of steps.
int64_t stepCount(float lo, float hi, float step) {
    // For 0 to 10 in steps of 3 this gives nearest(3.33) = 3. The count alone does not reveal that
    // the step misses the end, so the readers multiply it back and compare with the maximum.
    return nearest(static_cast<double>((hi - lo) / step));
}

// Reads a value axis of a time graph or diagram (not the time axis, not
// the first diagram axis). count: its step count when known, else -1.
bool readValueAxis(const PLATFORM::Dialog& d, const Fields& f, const Axis& a, float pmin, float pmax, float pstep,
                   bool misfitMovesMaximum, int64_t& count) {
    // An early return leaves -1, which tells storedMember that this axis has no usable step count
    // and must not be aligned.
    count = -1;
    float lo = 0.0f, hi = 0.0f, step = 0.0f;
    if (!readReal(d, f.min, lo)) return false;
    *a.min = lo;
    if (!readReal(d, f.max, hi)) return false;
    if (hi <= lo) {
        *a.min = pmin;
        *a.max = pmax;
        *a.step = pstep;
        // A reversed or empty range falls back to the proposal, rounded. The entry is still
        // refused, but the count is now known, so the two axes of a GETLIMIG dialog can be aligned
        // before the next showing.
        TLV::GEOSCA(*a.min, *a.max, *a.step);
        count = stepCount(*a.min, *a.max, *a.step);
        return false;
    }
    *a.max = hi;
    bool good = readReal(d, f.step, step) && step > 0.0f;
    int64_t n = 0;
    bool misfit = false;
    if (good) {
        n = stepCount(lo, hi, step);
        // For 0 to 10 the tolerance is 0.005 * 10 = 0.05. A step of 2.5 gives 4 steps ending
        // exactly at 10 and fits; a step of 3 gives 3 steps ending at 9, misses by 1 and is
        // refused.
        misfit = std::fabs(lo + static_cast<float>(n) * step - hi) > 0.005f * (std::fabs(lo) + std::fabs(hi));
        good = n <= 100 && !misfit;
    }
    if (!good) {
        // Only GETLIMIG asks for this: the entered step wins over the entered maximum, so 0 to 10
        // by 3 is rounded as 0 to 9. The other dialogs round the range as typed.
        if (misfit && misfitMovesMaximum) *a.max = lo + static_cast<float>(n) * step;
        TLV::GEOSCA(*a.min, *a.max, *a.step);
        count = stepCount(*a.min, *a.max, *a.step);
        return false;
    }
    *a.step = step;
    count = n;
    return true;
}

// The first axis of a diagram.
bool readFirstAxis(const PLATFORM::Dialog& d, const Fields& f, const Axis& a, float pmin, float pmax, float pstep,
                   Member member) {
    float lo = 0.0f, hi = 0.0f, step = 0.0f;
    if (!readReal(d, f.min, lo)) return false;
    *a.min = lo;
    const bool maxRead = readReal(d, f.max, hi);
    // The two diagram dialogs repair differently. GETLIMIDE restores the proposal as it stands,
    // for an unreadable maximum too; GETLIMID leaves an unreadable maximum alone and rounds the
    // proposal again after a reversed range.
    if (member == Member::IDE) {
        if (!maxRead || hi <= lo) {
            *a.min = pmin;
            *a.max = pmax;
            *a.step = pstep;
            return false;
        }
    } else {
        if (!maxRead) return false;
        if (hi <= lo) {
            *a.min = pmin;
            *a.max = pmax;
            TLV::GEOSCA(*a.min, *a.max, *a.step);
            return false;
        }
    }
    *a.max = hi;
    if (!readReal(d, f.step, step)) {
        // With an unreadable step GETLIMID rounds the new range, while GETLIMIDE keeps the entered
        // minimum and maximum beside the old step.
        if (member == Member::ID) TLV::GEOSCA(*a.min, *a.max, *a.step);
        return false;
    }
    bool good = step > 0.0f;
    if (good) {
        const int64_t n = stepCount(lo, hi, step);
        // The same limits as for a value axis: at most 100 steps, and a last step that lands
        // within 0.5 % of |minimum| + |maximum| from the maximum.
        good = n <= 100 &&
               std::fabs(lo + static_cast<float>(n) * step - hi) <= 0.005f * (std::fabs(lo) + std::fabs(hi));
    }
    if (!good) {
        TLV::GEOSCA(*a.min, *a.max, *a.step);
        return false;
    }
    *a.step = step;
    return true;
}

// Reads the time axis into start and end (relative to the origin).
bool readTimeAxis(const PLATFORM::Dialog& d, const Fields& f, bool calendar, double origin, float& tstart,
                  float& tend, float pstart, float pend) {
    if (!calendar) {
        float a = 0.0f, b = 0.0f;
        // Both fields are read into locals first, so a half-readable entry never reaches the
        // caller: either both times are new or both are the proposal.
        if (!readReal(d, f.min, a) || !readReal(d, f.max, b) || b <= a) {
            tstart = pstart;
            tend = pend;
            return false;
        }
        tstart = a;
        tend = b;
        return true;
    }
    bool good = true;
    // A failed date does not end the loop, so a readable other date is still stored and appears in
    // the next caption.
    for (int32_t k = 0; k < 2; ++k) {
        std::string text = fitted(d.text(k == 0 ? f.min : f.max), 10);
        double time = 0.0;
        TLV::GEODAD(text, time, 1);
        // A time of exactly 0 counts as an unreadable date. The origin is subtracted in double
        // before narrowing, because a float near 1e9 can only step by 64.
        if (time == 0.0) {
            good = false;
            continue;
        }
        (k == 0 ? tstart : tend) = static_cast<float>(time - origin);
    }
    if (!good) return false;
    if (tend <= tstart) {
        tstart = pstart;
        tend = pend;
        return false;
    }
    return true;
}

// Widens the second axis, then the first, one step at a time (maximum
// first, then minimum) until both have the same number of steps.
void align(const Axis& first, int64_t n1, const Axis& second, int64_t n2) {
    // The count is taken by reference and raised with each step, so the second call below sees the
    // widened n2. With n1 = 4 and n2 = 7 only the first axis grows: maximum, minimum, maximum. At
    // most one of the two calls changes anything.
    auto widen = [](const Axis& a, int64_t& n, int64_t target) {
        bool top = true;
        while (n < target) {
            if (top) {
                *a.max += *a.step;
            } else {
                *a.min -= *a.step;
            }
            top = !top;
            ++n;
        }
    };
    widen(second, n2, n1);
    widen(first, n1, n2);
}

// titles must hold one entry more than values: titles[0] belongs to the first axis and titles[k +
// 1] to values[k]. The number of values must match the template, one for 126 and two for 125.
void storedMember(Member member, double origin, bool calendar, std::string_view timeUnit, Axis first,
                  std::vector<Axis> values, std::vector<std::string> titles) {
    const bool timeGraph = member == Member::GH || member == Member::GQ || member == Member::IG;
    const bool three = member == Member::IG || member == Member::ID;
    const int32_t templ = three ? 125 : 126;
    const Fields fa = three ? kA125 : kA126;
    const std::vector<Fields> fv = three ? std::vector<Fields>{kB125, kC125} : std::vector<Fields>{kB126};
    // The proposal.
    std::array<float, 8> p{};
    // Layout of the eight numbers: 0 and 1 are the first axis, 2 to 4 minimum, maximum and step of
    // the first value axis, 5 to 7 the same for the second. Slots 0 and 1 are always replaced by
    // the caller's range below.
    TLV::GANGCRD(p);
    float firstStep = 0.0f;
    if (timeGraph) {
        p[0] = *first.min;
        p[1] = *first.max;
    } else {
        p[0] = *first.min;
        p[1] = *first.max;
        TLV::GEOSCA(p[0], p[1], firstStep);
    }
    // A slot is the index of an axis minimum in p; maximum and step follow it. GETLIMGQ shows a
    // single axis but works on the second one of the store, hence 5.
    const std::vector<size_t> slots = member == Member::GQ ? std::vector<size_t>{5}
                                      : three              ? std::vector<size_t>{2, 5}
                                                           : std::vector<size_t>{2};
    if (!three) {
        const size_t s = slots[0];
        // A step of 0 marks a slot without a stored range, so the proposal is then rounded from
        // the caller's values.
        if (p[s + 2] == 0.0f) {
            p[s] = *values[0].min;
            p[s + 1] = *values[0].max;
            TLV::GEOSCA(p[s], p[s + 1], p[s + 2]);
        }
    } else if (p[4] == 0.0f || p[7] == 0.0f) {
        // If either axis lacks a step, both are proposed afresh in one call, and a stored range of
        // the other is dropped. The two steps come last in the argument list, not beside their
        // ranges.
        TLV::GEOSCAD(*values[0].min, *values[0].max, *values[1].min, *values[1].max, p[2], p[3], p[5], p[6], p[4],
                     p[7]);
    }
    // Each pass builds a new dialog. p changes only on acceptance, so a refused entry brings the
    // same field values back.
    for (;;) {
        auto d = create(templ);
        if (!d) return;
        // Captions from the caller's variables.
        if (timeGraph && calendar) {
            // The caller's times are relative to the origin, which has to be added before they can
            // be written as dates.
            d->setText(fa.group, trimmed(fitted(dateOf(*first.min + origin) + " : " + dateOf(*first.max + origin), 64)));
        } else if (timeGraph) {
            d->setText(fa.group, caption(*first.min, *first.max, timeUnit));
        } else {
            // GETLIMID shows its first title exactly as passed; the titles of the other axes go
            // through cleanTitle.
            d->setText(fa.group, caption(*first.min, *first.max,
                                         member == Member::ID ? std::string(titles[0]) : cleanTitle(titles[0])));
        }
        for (size_t k = 0; k < values.size(); ++k)
            d->setText(fv[k].group, caption(*values[k].min, *values[k].max, cleanTitle(titles[k + 1])));
        // What a run cancelled here names.
        if (timeGraph)
            d->setQuestion(english() ? "The limits of the time graph (time and value axes)"
                                     : "Die Grenzen der Ganglinie (Zeit- und Werteachsen)");
        else
            d->setQuestion(english() ? "The limits of the diagram (its axes)" : "Die Grenzen des Diagramms (Achsen)");
        // Fields from the proposal.
        if (timeGraph && calendar) {
            d->setText(fa.min, dateOf(p[0] + origin));
            d->setText(fa.max, dateOf(p[1] + origin));
        } else {
            d->setText(fa.min, TLV::encodeText(p[0]));
            d->setText(fa.max, TLV::encodeText(p[1]));
        }
        if (timeGraph) {
            // A time axis has no step: first.step is null here, and the field is emptied and
            // disabled.
            d->setText(fa.step, "");
            d->setEnabled(fa.step, false);
        } else {
            d->setText(fa.step, TLV::encodeText(firstStep));
        }
        for (size_t k = 0; k < values.size(); ++k) {
            const size_t s = slots[k];
            // Only GETLIMIG switches to the other number format, and only if both ends are below
            // 0.99999 in size: 0.02 to 0.5 uses encodeTextL, 0 to 1 does not.
            const bool small = member == Member::IG && std::max(std::fabs(p[s]), std::fabs(p[s + 1])) < 0.99999f;
            for (int32_t j = 0; j < 3; ++j) {
                const int32_t id = j == 0 ? fv[k].min : (j == 1 ? fv[k].max : fv[k].step);
                const float v = p[s + static_cast<size_t>(j)];
                d->setText(id, small ? TLV::encodeTextL(v) : TLV::encodeText(v));
            }
        }
        if (d->run() != PLATFORM::kOk) {
            *first.min = *first.max = 0.0f;
            // The step of the first axis may be cleared for GETLIMIDE only by this test; time
            // graphs would go through a null pointer.
            if (member == Member::IDE || member == Member::ID) {
                if (member == Member::IDE) *first.step = 0.0f;
                for (const Axis& a : values) *a.min = *a.max = *a.step = 0.0f;
            } else {
                *values[0].min = *values[0].max = *values[0].step = 0.0f;
            }
            return;
        }
        bool good = true;
        if (timeGraph) {
            // The call stands left of && on purpose. With good first, one refused axis would stop
            // the later ones from being read and repaired.
            good = readTimeAxis(*d, fa, calendar, origin, *first.min, *first.max, p[0], p[1]) && good;
        } else {
            good = readFirstAxis(*d, fa, first, p[0], p[1], firstStep, member) && good;
        }
        std::vector<int64_t> counts(values.size(), -1);
        for (size_t k = 0; k < values.size(); ++k) {
            const size_t s = slots[k];
            good = readValueAxis(*d, fv[k], values[k], p[s], p[s + 1], p[s + 2], member == Member::IG, counts[k]) &&
                   good;
        }
        // Runs after a refusal too, as long as both counts are known, so the next captions already
        // show the matched ranges.
        if (values.size() == 2 && counts[0] >= 0 && counts[1] >= 0) align(values[0], counts[0], values[1], counts[1]);
        if (!good) continue;
        // Kept before p is overwritten, to tell below whether the accepted limits differ from the
        // ones in the fields.
        const std::array<float, 8> shown = p;
        p[0] = *first.min;
        p[1] = *first.max;
        for (size_t k = 0; k < values.size(); ++k) {
            p[slots[k]] = *values[k].min;
            p[slots[k] + 1] = *values[k].max;
            p[slots[k] + 2] = *values[k].step;
        }
        TLV::GANGCWT(p);
        if (member != Member::IG) return;
        // The steps, 4 and 7, are left out: a changed step alone does not bring the dialog up
        // again, but a limit moved by align does. The repeat then proposes the new p.
        const size_t compared[] = {0, 1, 2, 3, 5, 6};
        bool same = true;
        for (size_t k : compared) same = same && p[k] == shown[k];
        if (same) return;
    }
}

bool calendarUnit(std::string_view unit) {
    // The test is for a small k only; an empty unit counts as plain numbers.
    return !unit.empty() && unit[0] == 'k';
}

// A whole number right-justified in 8 characters; a dialog's label grows
// for a number wider than that.
std::string eight(int64_t v) {
    return NUMBERFIT::integer(v, 8).text;
}

// Distances of a section: up for positive values, down for the others.
int64_t outward(double v) {
    if (!std::isfinite(v)) return 0;
    // 2.1 becomes 3 and -2.1 becomes -3. The clamp keeps the cast defined, since int64_t ends near
    // 9.22e18.
    const double r = v > 0.0 ? std::ceil(v) : std::floor(v);
    return static_cast<int64_t>(std::clamp(r, -9.0e18, 9.0e18));
}

}  // namespace

void GETLIMGH(double origin, float& tstart, float& tend, float& vmin, float& vmax, float& vstep,
              std::string_view timeUnit, std::string_view title) {
    // The empty first title fills the place of the time axis, whose caption uses the time unit,
    // and keeps title at index 1 for the value axis.
    storedMember(Member::GH, origin, calendarUnit(timeUnit), timeUnit, {&tstart, &tend, nullptr},
                 {{&vmin, &vmax, &vstep}}, {"", std::string(title)});
}

void GETLIMGQ(double origin, float& tstart, float& tend, float& vmin, float& vmax, float& vstep,
              std::string_view timeUnit, std::string_view title) {
    storedMember(Member::GQ, origin, calendarUnit(timeUnit), timeUnit, {&tstart, &tend, nullptr},
                 {{&vmin, &vmax, &vstep}}, {"", std::string(title)});
}

void GETLIMIG(double origin, float& tstart, float& tend, float& min1, float& max1, float& step1, float& min2,
              float& max2, float& step2, std::string_view timeUnit, std::string_view title1,
              std::string_view title2) {
    storedMember(Member::IG, origin, calendarUnit(timeUnit), timeUnit, {&tstart, &tend, nullptr},
                 {{&min1, &max1, &step1}, {&min2, &max2, &step2}}, {"", std::string(title1), std::string(title2)});
}

void GETLIMIDE(float& dmin, float& dmax, float& dstep, float& ymin, float& ymax, float& ystep,
               std::string_view dtitle, std::string_view ytitle) {
    storedMember(Member::IDE, 0.0, false, "", {&dmin, &dmax, &dstep}, {{&ymin, &ymax, &ystep}},
                 {std::string(dtitle), std::string(ytitle)});
}

void GETLIMID(float& dmin, float& dmax, float& dstep, float& ymin, float& ymax, float& ystep, float& zmin,
              float& zmax, float& zstep, std::string_view dtitle, std::string_view ytitle, std::string_view ztitle) {
    storedMember(Member::ID, 0.0, false, "", {&dmin, &dmax, &dstep}, {{&ymin, &ymax, &ystep}, {&zmin, &zmax, &zstep}},
                 {std::string(dtitle), std::string(ytitle), std::string(ztitle)});
}

void GETLIMIC(double& smin, double& smax, double& hmin, double& hmax, float factor, float& n) {
    // A height factor of 0 (or no number) would divide by zero: heights
    // are then shown as passed.
    const double f = std::isfinite(factor) && factor != 0.0f ? static_cast<double>(factor) : 1.0;
    // Kept in the caller's scale, heights still multiplied by the factor. With a factor of 10, a
    // passed hmax of 500 is shown as 50, and OK returns 50.
    const std::array<double, 4> proposed{smin, smax, hmin, hmax};
    // The finite test is needed for NaN, which passes both comparisons.
    const float pn = n < 1.0f || n > 1000.0f || !std::isfinite(n) ? 1.0f : n;
    for (;;) {
        auto d = create(english() ? 224 : 124);
        if (!d) return;
        d->setText(1135, "smin:" + eight(outward(smin)) + ", smax:" + eight(outward(smax)));
        d->setText(1138, "hmin:" + eight(nearest(hmin / f)) + ", hmax:" + eight(nearest(hmax / f)));
        d->setText(1136, std::to_string(outward(proposed[0])));
        d->setText(1137, std::to_string(outward(proposed[1])));
        d->setText(1139, std::to_string(nearest(proposed[2] / f)));
        d->setText(1140, std::to_string(nearest(proposed[3] / f)));
        d->setText(1141, TLV::encodeText(pn));
        // With this device the exaggeration is shown but cannot be edited.
        if (TLV::DRAW.device == TLV::kDeviceArcView) d->setEnabled(1141, false);
        if (d->run() != PLATFORM::kOk) {
            smin = smax = hmin = hmax = 0.0;
            n = 0.0f;
            return;
        }
        bool good = true;
        double v = 0.0;
        if (readReal8(*d, 1136, v)) {
            smin = static_cast<double>(nearest(v));
        } else {
            good = false;
        }
        if (readReal8(*d, 1137, v)) {
            smax = static_cast<double>(nearest(v));
            if (smax <= smin) good = false;
        }
        double h1 = 0.0, h2 = 0.0;
        if (readReal8(*d, 1139, h1) && readReal8(*d, 1140, h2)) {
            hmin = static_cast<double>(nearest(h1));
            hmax = static_cast<double>(nearest(h2));
            if (hmax <= hmin) good = false;
        } else {
            good = false;
        }
        if (good) {
            // The exaggeration is looked at only once both ranges hold; 1 and 1000 themselves are
            // accepted.
            float e = 0.0f;
            if (readReal(*d, 1141, e) && e >= 1.0f && e <= 1000.0f) {
                n = e;
            } else {
                good = false;
            }
        }
        if (good) return;
        // Needed before the next pass: the captions divide the heights by the factor again, so
        // entered, undivided heights must not stay in these variables.
        smin = proposed[0];
        smax = proposed[1];
        hmin = proposed[2];
        hmax = proposed[3];
        n = pn;
    }
}

void GETLIMIT(double dxmin, double dxmax, double dymin, double dymax, double& xmin, double& xmax, double& ymin,
              double& ymax) {
    auto& w = OPTMEM.planWindow;
    // The remembered window survives only if it lies inside the caller's on all four sides. A
    // stored x range of 100 to 200 is kept for 0 to 500 but replaced for 150 to 500, together with
    // y.
    if (OPTMEM.planFirstUse) {
        OPTMEM.planFirstUse = false;
        w = {xmin, xmax, ymin, ymax};
    } else if (!(w[0] >= xmin && xmax >= w[1] && ymin <= w[2] && ymax >= w[3])) {
        w = {xmin, xmax, ymin, ymax};
    }
    const std::array<double, 4> proposed = w;
    xmin = proposed[0];
    xmax = proposed[1];
    ymin = proposed[2];
    ymax = proposed[3];
    for (;;) {
        auto d = create(english() ? 220 : 120);
        if (!d) return;
        d->setText(1107, "xmin:" + eight(nearest(dxmin)) + ", xmax:" + eight(nearest(dxmax)));
        d->setText(1110, "ymin:" + eight(nearest(dymin)) + ", ymax:" + eight(nearest(dymax)));
        // What a run cancelled here names.
        d->setQuestion(english() ? "The limits of the map (xmin, xmax, ymin, ymax)"
                                 : "Die Grenzen der Karte (xmin, xmax, ymin, ymax)");
        const int32_t ids[] = {1108, 1109, 1111, 1112};
        // The fields show whole numbers and OK reads them back, so an untouched 12.4 returns as
        // 12. A fraction typed by the user is kept as typed.
        for (size_t k = 0; k < 4; ++k) d->setText(ids[k], std::to_string(nearest(proposed[k])));
        if (d->run() != PLATFORM::kOk) {
            xmin = xmax = ymin = ymax = 0.0;
            return;
        }
        bool good = true;
        double v = 0.0;
        if (readReal8(*d, 1108, v)) {
            xmin = v;
        } else {
            good = false;
        }
        if (readReal8(*d, 1109, v)) {
            xmax = v;
            if (xmax <= xmin) good = false;
        }
        double a = 0.0, b = 0.0;
        if (readReal8(*d, 1111, a) && readReal8(*d, 1112, b)) {
            ymin = a;
            ymax = b;
            if (ymax <= ymin) good = false;
        } else {
            good = false;
        }
        if (good) {
            // w refers to OPTMEM itself, so this is what the next call proposes. Closing the
            // dialog otherwise zeroes the caller's window but leaves the remembered one.
            w = {xmin, xmax, ymin, ymax};
            return;
        }
        xmin = proposed[0];
        xmax = proposed[1];
        ymin = proposed[2];
        ymax = proposed[3];
    }
}

// Templates 125 and 126 have no English partner, and storedMember passes their numbers directly;
// GETLIMIC and GETLIMIT choose between the two numbers with english().
void registerLimitTemplates() {
    addTemplatePair(125, "Eingabe", 0, "", 480, 276, kThreeAxes);
    addTemplatePair(126, "Eingabe", 0, "", 480, 202, kTwoAxes);
    addTemplatePair(124, "Eingabe", 224, "Input", 440, 276, kSection);
    addTemplatePair(120, "Eingabe", 220, "Input", 440, 202, kPlan);
}

}  // namespace OPTDLG
