// The development graphs of a lake and the graphs of its balance classes.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/dlgstate.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/hydrograph_units.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "timegraph.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/base/tlv_steps.h"

namespace HYDROGRAPH {

namespace {

// Draws the graphs of one lake: first its level and flows, or the flows alone, then one graph of
// balance classes for each choice the user makes. lakeGraph copies the tables into a Lake, clips
// the time count and runs the steps from readPartners to drawExchanges over a shared LakeGraph.
// Their order counts: readPartners settles which partners are shown and how zeros are read,
// drawFrames sums the classes, sets the precipitation flag and opens the frames, and the later
// steps draw from that. classGraphs comes last and reads the same, already adjusted Lake.
bool english() {
    return INSTALL.language == 1;
}

// The pen list of the lake graphs: colour and line type of pen-list
// number 1 to 10 (a higher number takes them again from the start), and
// the same as the legend lines write them.
struct Pen {
    int32_t colour, lineType;
    const char* text;
};
// The text of an entry has to repeat its colour and line type, because curves are drawn from the
// numbers while legend lines are written from the text.
constexpr std::array<Pen, 10> kPenList = {{{1, 1, " 1 1 0"},
                                           {2, 1, " 2 1 0"},
                                           {3, 1, " 3 1 0"},
                                           {4, 1, " 4 1 0"},
                                           {6, 1, " 6 1 0"},
                                           {7, 1, " 7 1 0"},
                                           {1, 2, " 1 2 0"},
                                           {2, 2, " 2 2 0"},
                                           {3, 2, " 3 2 0"},
                                           {4, 2, " 4 2 0"}}};
// Pen 11 is pen 1 again and pen 13 is pen 3. A number below 1 is taken as 1, which keeps the index
// from going negative.
const Pen& pen(int32_t q) {
    return kPenList[static_cast<size_t>((std::max(q, 1) - 1) % 10)];
}

constexpr int32_t kMostPartners = 1000;
constexpr double kInset = 864.0;
// One character for a class without a group name: class 9 gives 9, class 10 gives a, class 35
// gives z, and class 36 and above share the star.
constexpr char kClassDigits[] = "123456789abcdefghijklmnopqrstuvwxyz*";

// What a curve takes at an output time: a point, an end of the segment, or
// nothing (the segment goes on over the time).
enum class At { Point, End, Skip };

// The segments of a curve: runs of points between the ends.
std::vector<Curve> segments(const TimeAxis& axis, std::span<const float> times, int32_t n,
                            const std::function<At(int32_t, double&)>& value, int32_t& status) {
    std::vector<Curve> out;
    Curve run;
    for (int32_t t = 0; t < n; ++t) {
        double v = 0.0;
        // The callback gets t from 0, while Lake counts from 1, so the callbacks read t + 1. The
        // answers Point, Skip, Point, End, Point give two segments: one of two points, joined over
        // the skipped time, and one of a single point. Single points are kept here; the drawing
        // steps leave them out.
        const At at = value(t, v);
        if (at == At::Skip) continue;
        if (at == At::End) {
            if (!run.x.empty()) out.push_back(std::move(run));
            run = Curve{};
            continue;
        }
        if (run.x.size() + 1 > static_cast<size_t>(kMostPoints)) {
            CatValues none;
            CATMESS("DEDADUR", 40, none, status);
            if (status == 0) status = 4;
            return {};
        }
        run.x.push_back(axis.x(times[static_cast<size_t>(t)]));
        run.y.push_back(v);
    }
    if (!run.x.empty()) out.push_back(std::move(run));
    return out;
}

// The lake's tables as one graph reads them, 1-based.
struct Lake {
    // Both tables are stored time by time. For each time, own holds the level in row 2, the
    // surface runoff in row 3 and the inflow in the last row; exchange holds the partners first,
    // then an inflow and an outflow row for each class.
    std::vector<double> own, exchange;
    int32_t values = 5, width = 0, partners = 0, pairs = 0, n = 0;
    double& value(int32_t r, int32_t t) {
        // r and t count from 1: with five values for each time, value(2, 3) is element 1 + 5 * 2 =
        // 11.
        return own[static_cast<size_t>(r - 1) + static_cast<size_t>(values) * static_cast<size_t>(t - 1)];
    }
    double& swap(int32_t r, int32_t t) {
        return exchange[static_cast<size_t>(r - 1) + static_cast<size_t>(width) * static_cast<size_t>(t - 1)];
    }
    // With three partners, class 2 has its inflow in row 6 and its outflow in row 7. The accessors
    // return references, and readPartners uses that to set small inflows to 0 in place.
    double& in(int32_t k, int32_t t) { return swap(partners + 2 * k - 1, t); }
    double& out(int32_t k, int32_t t) { return swap(partners + 2 * k, t); }
};

// The graphs of the lake's balance classes that the user picks, one graph
// per pick, until the user picks none.
void classGraphs(bool heads, std::string_view name, std::span<const float> times, Lake& lake, const LakeRun& run,
                 bool missingMode, int32_t& status) {
    const bool en = english();
    const char* routine = heads ? "geolimbo" : "geolimbq";
    // The group names of the classes, when the run has them.
    std::vector<std::string> groups;
    if (const int32_t index = MEMNR(ARR::geobilgn); index != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        if (status != 0) return CATERR(routine);
        std::string all(8 * static_cast<size_t>(std::max(d1, 0)), ' ');
        if (d1 > 0) MEMRC1(index, all, 1, d1, status);
        if (status != 0) return CATERR(routine);
        for (int32_t k = 0; k < d1; ++k) groups.push_back(all.substr(8 * static_cast<size_t>(k), 8));
    }
    const std::string lakeName = FIXEDTEXT::trimRight(name);
    const HYDROUNITS::Unit unit = HYDROUNITS::flow(run.flowUnit);
    while (true) {
        std::vector<std::string> entries;
        std::vector<int32_t> classes;
        // What zero means decides the listing. Outside missing mode a zero stands for no value, so
        // a class needs a non-zero inflow or outflow at some time. In missing mode zero is a real
        // value, so the class is left out only if its inflow at the second time is missing.
        for (int32_t k = 1; k <= lake.pairs; ++k) {
            bool listed = false;
            if (missingMode) {
                // A run of one output time looks at its only one.
                listed = std::fabs(lake.in(k, std::min(2, lake.n))) < 1.0e37;
            } else {
                for (int32_t t = 1; t <= lake.n && !listed; ++t) listed = lake.in(k, t) != 0.0 || lake.out(k, t) != 0.0;
            }
            if (!listed) continue;
            std::string entry = static_cast<size_t>(k) <= groups.size()
                                    ? lakeName + "_" + groups[static_cast<size_t>(k - 1)]
                                    : lakeName + kClassDigits[std::min(k, 36) - 1];
            entries.push_back(FIXEDTEXT::fit(entry, 12));
            classes.push_back(k);
        }
        if (entries.empty()) return;
        std::vector<std::string> chosen(8, std::string(12, ' '));
        int32_t count = 0;
        // Six classes at a time.
        const int32_t limit = TLV::SELECTION.limit;
        TLV::SELECTION.limit = 6;
        TLV::GETSELBA(en ? "Balance classes" : "Bilanzklassen", entries, static_cast<int32_t>(entries.size()), chosen,
                      count);
        TLV::SELECTION.limit = limit;
        if (count < 1) return;
        std::vector<int32_t> picked;
        std::vector<std::string> pickedNames;
        // The dialog hands back texts, not positions. With the entries as the outer loop, picked
        // stays in class order whatever the order of choice, and the break adds an entry once even
        // if its text was chosen twice.
        for (size_t e = 0; e < entries.size(); ++e) {
            for (int32_t j = 0; j < count; ++j) {
                if (FIXEDTEXT::trimRight(entries[e]) == FIXEDTEXT::trimRight(chosen[static_cast<size_t>(j)])) {
                    picked.push_back(classes[e]);
                    pickedNames.push_back(FIXEDTEXT::trimRight(entries[e]));
                    break;
                }
            }
        }
        if (picked.empty()) return;
        TimeGraph g(routine, status);
        if (!g.ok()) return;
        if (!g.name(name, en ? "Temporal development lake " : "Zeitliche Entwicklung Gew\xE4sser ", "ganglinb", 16, 0,
                    {true, {}, true}))
            return;
        g.axis(times[0], times[static_cast<size_t>(lake.n - 1)], run.timeUnit);
        float lo = 1.0e38f, hi = -1.0e38f, step = 0.0f;
        for (const int32_t k : picked) {
            for (int32_t t = 1; t <= lake.n; ++t) {
                const double a = lake.in(k, t), b = lake.out(k, t);
                // A missing marker in the range would flatten the real curves, so a time counts
                // here only when both of its values are present.
                if (std::fabs(a) > 1.0e37 || std::fabs(b) > 1.0e37) continue;
                lo = std::min({lo, static_cast<float>(a * unit.factor), static_cast<float>(b * unit.factor)});
                hi = std::max({hi, static_cast<float>(a * unit.factor), static_cast<float>(b * unit.factor)});
            }
        }
        // Classes without a time of both values: an axis of 0 to 1.
        if (hi < lo) {
            lo = 0.0f;
            hi = 1.0f;
        }
        TLV::GEOSCA(lo, hi, step);
        if (!g.frames("Q in " + std::string(unit.text), lo, hi) || !g.tag('y')) return;
        const TimeAxis& axis = g.axis();
        // On a date axis the inset is in axis units and applies to the ends directly; otherwise it
        // is applied to the time first, and axis.x converts the result.
        const double x1 = axis.dates ? axis.x0 + kInset : axis.x(static_cast<float>(times[0] + kInset));
        const double x2 = axis.dates ? axis.x1 - kInset
                                     : axis.x(static_cast<float>(times[static_cast<size_t>(lake.n - 1)] - kInset));
        for (size_t j = 0; j < picked.size(); ++j) {
            // Outflows take pens 1 to 5 and inflows pens 6 to 10, so the two curves of a class
            // differ: the first class has pen 6 for its inflow and pen 1 for its outflow. With j =
            // 5 the count starts again at 1.
            const int32_t k = picked[j], i = static_cast<int32_t>(j % 5) + 1;
            for (const bool inflow : {true, false}) {
                Curve c;
                for (int32_t t = 1; t <= lake.n; ++t) {
                    const double v = inflow ? lake.in(k, t) : lake.out(k, t);
                    // A missing value leaves out its own point only. The curve is drawn as one
                    // element, so the points on both sides are joined across the gap.
                    if (v < -1.0e37) continue;
                    c.x.push_back(axis.x(times[static_cast<size_t>(t - 1)]));
                    c.y.push_back(static_cast<float>(v * unit.factor));
                }
                if (c.x.size() > static_cast<size_t>(kMostPoints)) {
                    CatValues none;
                    CATMESS("DEDADUR", 40, none, status);
                    if (status == 0) status = 4;
                    return CATERR(routine);
                }
                const Pen& p = pen(inflow ? 5 + i : i);
                if (!c.x.empty() && !g.element(c.x, c.y, 4, p.colour, p.lineType, 0, " ")) return;
                if (g.labelsOn()) continue;
                const std::string text = (inflow ? (en ? (heads ? "qin(" : "qin (") : "qzu(") : (en ? "qout(" : "qab(")) +
                                         pickedNames[j] + ")";
                if (!g.legendEntry(x1, x2, hi - 0.1, p.colour, p.lineType, FIXEDTEXT::fit(text, 32))) return;
            }
        }
        if (!g.show()) return;
    }
}

// What the steps of one lake graph share.
struct LakeGraph {
    // Holds references to the run and the graph and a view of the caller's times, so it must not
    // outlive the lakeGraph call that builds it.
    LakeGraph(bool h, const LakeRun& r, std::span<const float> t, TimeGraph& graph)
        : heads(h), run(r), times(t), g(graph) {}
    bool heads;
    const LakeRun& run;
    std::span<const float> times;
    TimeGraph& g;
    float headOffset = 0.0f;
    bool en = false;
    Lake lake;
    int32_t n = 0, c = 5, partners = 0;
    std::vector<std::string> names;  // the partners'
    std::vector<char> shown;         // the partners with an exchange
    bool missingMode = false;
    HYDROUNITS::Unit unit;
    std::string levelUnit;
    // The class sums of an output time, and whether each ever held a value.
    std::vector<float> inSum, outSum;
    bool inThere = false, outThere = false;
    bool precipitation = false;
    float hi2 = 0.0f;      // the top of the flow axis
    double x1 = 0, x2 = 0;  // the legend's line

    // A time counts for the lake when its level or its inflow, the last own row, is not zero; t
    // starts at 1. The curves of the level, the own terms and the class sums end where this is
    // false.
    bool present(int32_t t) { return lake.value(2, t) != 0.0 || lake.value(c, t) != 0.0; }
};

using TLV::Step;

// The partners' names and which of them exchange water; the classes'
// inflows: small ones as 0; a missing one (or a run of one lake) makes the
// sums leave out missing values.
Step readPartners(LakeGraph& s, int32_t& status) {
    const int32_t partners = s.partners, n = s.n;
    if (partners > 0) {
        std::string all(12 * static_cast<size_t>(partners), ' ');
        // nameOffset skips the entries stored ahead of this lake's partners: with an offset of 10
        // and 3 partners, entries 11 to 13 are read.
        MEMRC1(MEMNR(ARR::georbn), all, s.run.nameOffset + 1, s.run.nameOffset + partners, status);
        if (status != 0) return Step::fail;
        for (int32_t j = 0; j < partners; ++j) s.names.push_back(all.substr(12 * static_cast<size_t>(j), 12));
    }
    const double threshold = s.heads ? 1.0e-12 : 1.0e-11;
    s.shown.assign(static_cast<size_t>(partners), 0);
    for (int32_t j = 1; j <= partners; ++j)
        for (int32_t t = 1; t <= n && !s.shown[static_cast<size_t>(j - 1)]; ++t)
            s.shown[static_cast<size_t>(j - 1)] = std::fabs(s.lake.swap(j, t)) > threshold ? 1 : 0;
    // The mode holds for the whole lake: a single missing inflow at one time switches it on for
    // all classes and times.
    s.missingMode = s.run.lakes == 1;
    for (int32_t t = 1; t <= n; ++t) {
        for (int32_t k = 1; k <= s.lake.pairs; ++k) {
            double& v = s.lake.in(k, t);
            // Tiny remainders would otherwise pass the non-zero tests that list a class or start a
            // sum outside missing mode. The change is made in the copied table, so classGraphs
            // sees it too.
            if (std::fabs(v) < 1.0e-12) v = 0.0;
            if (v < -1.0e37) s.missingMode = true;
        }
    }
    s.unit = HYDROUNITS::flow(s.run.flowUnit);
    s.levelUnit = s.headOffset == 0.0f ? "m NHN" : "m HN ";
    return Step::next;
}

// The legend lines when labels are on: level, flow, each shown lake.
Step writeLegendLines(LakeGraph& s, int32_t& status) {
    // With labels on, the names go into this legend array; drawExchanges writes names of its own
    // only when labels are off.
    if (!s.g.labelsOn()) return Step::next;
    std::vector<std::string> lines;
    if (s.heads) lines.push_back("0 1 -1.e+38 4 1 0 h in " + s.levelUnit);
    lines.push_back("0 1 -1.e+38 2 2 0 Q in " + std::string(s.unit.text));
    int32_t q = 0;
    for (int32_t j = 1; j <= s.run.lakes; ++j)
        if (s.shown[static_cast<size_t>(j - 1)])
            lines.push_back(std::string("0 1 -1.e+38") + pen(++q).text + " q->" + s.names[static_cast<size_t>(j - 1)]);
    int32_t index = 0;
    MEMDEF(ARR::isoleg, MEMORYMOD::kCharacter, 72, static_cast<int32_t>(lines.size()), 0, 0, 0, index, status);
    std::string text;
    for (const auto& l : lines) text += FIXEDTEXT::fit(l, 72);
    if (status == 0) MEMWC1(index, text, 1, static_cast<int32_t>(lines.size()), status);
    if (status != 0) return Step::fail;
    return Step::next;
}

// The class sums, the ranges of level and flow, and the frames.
Step drawFrames(LakeGraph& s, int32_t&) {
    Lake& lake = s.lake;
    const int32_t n = s.n, c = s.c;
    s.g.axis(s.times[0], s.times[static_cast<size_t>(n - 1)], s.run.timeUnit);
    // A zero level at the first time takes the level of the second: 0, 34.2, 34.3 becomes 34.2,
    // 34.2, 34.3. This has to come before the range is found, or the zero could pull the level
    // axis down or the first time could drop out of the curves.
    if (lake.value(2, 1) == 0.0 && n >= 2) lake.value(2, 1) = lake.value(2, 2);
    s.inSum.assign(static_cast<size_t>(n), 0.0f);
    s.outSum.assign(static_cast<size_t>(n), 0.0f);
    for (int32_t t = 1; t <= n; ++t) {
        for (int32_t k = 1; k <= lake.pairs; ++k) {
            const double a = lake.in(k, t), b = lake.out(k, t);
            // In missing mode, inflows of 0 and -1e38 give a sum of 0 and set inThere, so the sum
            // gets a curve. Outside it, zeros alone leave inThere unset and no curve is drawn.
            if (s.missingMode ? a > -1.0e37 : a != 0.0) {
                s.inSum[static_cast<size_t>(t - 1)] += static_cast<float>(a);
                s.inThere = true;
            }
            if (s.missingMode ? b > -1.0e37 : b != 0.0) {
                s.outSum[static_cast<size_t>(t - 1)] += static_cast<float>(b);
                s.outThere = true;
            }
        }
    }
    double hMin = 1.0e38, hMax = -1.0e38, qMin = 1.0e38, qMax = -1.0e38;
    auto flow = [&](double v) {
        qMin = std::min(qMin, v * s.unit.factor);
        qMax = std::max(qMax, v * s.unit.factor);
    };
    for (int32_t t = 1; t <= n; ++t) {
        if (s.present(t)) {
            hMin = std::min(hMin, lake.value(2, t));
            hMax = std::max(hMax, lake.value(2, t));
            for (int32_t r = 3; r <= c; ++r) flow(lake.value(r, t));
            // drawTerms chooses its terms by this flag and drawExchanges its first pen, so it must
            // be settled over all times before either runs.
            s.precipitation = s.precipitation || (c >= 6 && lake.value(4, t) != 0.0);
        }
        for (int32_t j = 1; j <= s.partners; ++j)
            if (s.shown[static_cast<size_t>(j - 1)]) flow(lake.swap(j, t));
        if (s.inThere) flow(s.inSum[static_cast<size_t>(t - 1)]);
        if (s.outThere) flow(s.outSum[static_cast<size_t>(t - 1)]);
    }
    // hMax keeps its start value when no time is present. The level graph then ends here, and the
    // class graphs with it.
    if (s.heads && !(hMax > -5.0e37)) return Step::stop;
    if (!s.heads && !(qMax > -5.0e37)) return Step::stop;
    float lo1 = static_cast<float>(hMin - s.headOffset), hi1 = static_cast<float>(hMax - s.headOffset), step = 0.0f;
    float lo2 = static_cast<float>(qMin), hi2 = static_cast<float>(qMax);
    if (!(qMax > -5.0e37)) {
        lo2 = 0.0f;
        hi2 = 1.0f;
    }
    if (s.heads) TLV::GEOSCA(lo1, hi1, step);
    TLV::GEOSCA(lo2, hi2, step);
    s.hi2 = hi2;
    const std::string flowAxis = "Q in " + std::string(s.unit.text);
    if (s.heads ? !s.g.frames("h in " + s.levelUnit, lo1, hi1, flowAxis, lo2, hi2) : !s.g.frames(flowAxis, lo2, hi2))
        return Step::stop;
    const TimeAxis& axis = s.g.axis();
    s.x1 = axis.dates ? axis.x0 + kInset : axis.x(static_cast<float>(s.times[0] + kInset));
    s.x2 = axis.dates ? axis.x1 - kInset : axis.x(static_cast<float>(s.times[static_cast<size_t>(n - 1)] - kInset));
    return Step::next;
}

// The water level (the level graph only), labelled once a segment.
Step drawLevel(LakeGraph& s, int32_t& status) {
    if (!s.heads) return Step::next;
    TimeGraph& g = s.g;
    if (!g.tag('y')) return Step::stop;
    const auto parts = segments(g.axis(), s.times, s.n, [&](int32_t t, double& v) {
        if (!s.present(t + 1)) return At::End;
        v = s.lake.value(2, t + 1) - s.headOffset;
        return At::Point;
    }, status);
    if (status != 0) return Step::fail;
    for (const Curve& part : parts) {
        if (part.x.size() < 2) continue;
        if (!g.element(part.x, part.y, 4, 4, 2, 0, " ")) return Step::stop;
        // The label sits at a sixth of the segment, counted from 1: 24 points give point 4. The
        // lower bound of 2 is within the segment because shorter ones were skipped above.
        const int32_t m = std::max(2, static_cast<int32_t>(part.x.size()) / 6);
        const std::array<double, 1> px = {part.x[static_cast<size_t>(m - 1)]}, py = {part.y[static_cast<size_t>(m - 1)]};
        if (!g.element(px, py, 1, 4, 10, 2, FIXEDTEXT::fit(s.en ? "water level" : "Wasserstand", 32))) return Step::stop;
    }
    return Step::next;
}

// The lake's own terms, labelled in both graphs.
Step drawTerms(LakeGraph& s, int32_t& status) {
    TimeGraph& g = s.g;
    const int32_t c = s.c;
    const double factor = s.unit.factor;
    // The level occupies the first frame, so the flows go to the second; the flow graph has just
    // the one.
    if (!g.tag(s.heads ? 'z' : 'y')) return Step::stop;
    const auto lakeTerm = [&s, factor](int32_t r) {
        return [&s, factor, r](int32_t t, double& v) {
            if (!s.present(t + 1)) return At::End;
            v = s.lake.value(r, t + 1) * factor;
            return At::Point;
        };
    };
    struct Term {
        std::function<At(int32_t, double&)> value;
        const char* german;
        const char* english;
        std::function<int32_t(int32_t)> at;
    };
    // The position in this list sets the pen. The three terms, or four with precipitation, use
    // pens 1 to 3 or 1 to 4, and drawExchanges goes on counting from the same 3 or 4, so a new
    // term has to change both places.
    std::vector<Term> terms;
    terms.push_back({[&](int32_t t, double& v) {
                         if (!s.present(t + 1)) return At::End;
                         const float stored = static_cast<float>(s.lake.value(c, t + 1));
                         if (!(stored > -5.0e37f)) return At::End;
                         v = (std::fabs(stored) < 1.0e-9f ? 0.0 : static_cast<double>(stored)) * factor;
                         return At::Point;
                     },
                     "Einspeisung", "Inflow", [](int32_t m) { return std::max(2, 5 * m / 6); }});
    terms.push_back({lakeTerm(3), s.heads ? "Oberirdischer Zufluss" : "Oberird. Zufluss", "Surface runoff",
                     [](int32_t m) { return std::max(2, m / 4); }});
    // The label positions are spread along the segment: with 12 points the inflow is named at
    // point 10, the runoff at 3, the precipitation at 6 and the evapotranspiration at 9.
    if (s.precipitation) {
        terms.push_back({lakeTerm(4), "Niederschlag", "Precipitation", [](int32_t m) { return std::max(2, m / 2); }});
        terms.push_back({lakeTerm(5), "Verdunstung", "Evapotranspiration", [](int32_t m) { return std::max(2, 3 * m / 4); }});
    } else {
        // With five own rows the evaporation is row 4. With six, row 4 is the precipitation, which
        // is zero at the present times here, and the evaporation is row 5.
        terms.push_back({lakeTerm(c == 5 ? 4 : 5), "Zehrung", "Evaporation", [](int32_t m) { return std::max(2, m / 2); }});
    }
    for (size_t k = 0; k < terms.size(); ++k) {
        const auto parts = segments(g.axis(), s.times, s.n, terms[k].value, status);
        if (status != 0) return Step::fail;
        const std::string label = s.en ? terms[k].english : terms[k].german;
        const Pen& p = pen(static_cast<int32_t>(k) + 1);
        bool written = false;
        for (const Curve& part : parts) {
            if (part.x.size() < 2) continue;
            if (!g.element(part.x, part.y, 4, p.colour, p.lineType, 0, " ")) return Step::stop;
            written = true;
            if (!s.heads) continue;
            const int32_t m = std::min(terms[k].at(static_cast<int32_t>(part.x.size())), static_cast<int32_t>(part.x.size()));
            const std::array<double, 1> px = {part.x[static_cast<size_t>(m - 1)]}, py = {part.y[static_cast<size_t>(m - 1)]};
            if (!g.element(px, py, 1, p.colour, 10, 2, FIXEDTEXT::fit(label, 32))) return Step::stop;
        }
        if (!s.heads && written && !g.legendEntry(s.x1, s.x2, s.hi2 - 0.1, p.colour, p.lineType, FIXEDTEXT::fit(label, 32)))
            return Step::stop;
    }
    return Step::next;
}

// A curve's segments, each followed by its label at point at(points).
bool drawCurve(LakeGraph& s, const std::vector<Curve>& parts, const Pen& p, const std::string& label,
               const std::function<int32_t(int32_t)>& at, bool labelled) {
    TimeGraph& g = s.g;
    // Stays false when all segments are single points, so a curve that was not drawn gets no
    // legend entry.
    bool written = false;
    for (const Curve& part : parts) {
        if (part.x.size() < 2) continue;
        if (!g.element(part.x, part.y, 4, p.colour, p.lineType, 0, " ")) return false;
        written = true;
        if (!labelled || !s.heads) continue;
        const int32_t m = std::clamp(at(static_cast<int32_t>(part.x.size())), 1, static_cast<int32_t>(part.x.size()));
        const std::array<double, 1> px = {part.x[static_cast<size_t>(m - 1)]}, py = {part.y[static_cast<size_t>(m - 1)]};
        if (!g.element(px, py, 1, p.colour, 10, 2, FIXEDTEXT::fit(label, 32))) return false;
    }
    // The flows-only graph names its curves in the legend.
    if (!s.heads && written && labelled &&
        !g.legendEntry(s.x1, s.x2, s.hi2 - 0.1, p.colour, p.lineType, FIXEDTEXT::fit(label, 32)))
        return false;
    return true;
}

// The partners, the outflow sum and the inflow sum, named when labels
// are off; then the graph is shown.
Step drawExchanges(LakeGraph& s, int32_t& status) {
    TimeGraph& g = s.g;
    const double factor = s.unit.factor;
    int32_t counter = s.precipitation ? 4 : 3;
    const int32_t shownCount = static_cast<int32_t>(std::count(s.shown.begin(), s.shown.end(), 1));
    for (int32_t j = 1; j <= s.partners; ++j) {
        if (!s.shown[static_cast<size_t>(j - 1)]) continue;
        ++counter;
        const auto parts = segments(g.axis(), s.times, s.n, [&](int32_t t, double& v) {
            const double e = s.lake.swap(j, t + 1);
            // A missing exchange breaks the line, but a time at which only the lake has no values
            // is passed over and the line runs on across it. The missing test has to come first,
            // or a gap at such a time would be joined.
            if (!(e > -5.0e37)) return At::End;
            if (!s.present(t + 1)) return At::Skip;
            v = static_cast<float>(e * factor);
            return At::Point;
        }, status);
        if (status != 0) return Step::fail;
        const int32_t q = counter;
        // The label moves on with the pen number, so neighbouring curves are named at different
        // points: with 8 shown partners and 20 points, pens 4 and 5 put their labels at points 10
        // and 12. The bound m - 1 keeps labels off the last point.
        if (!drawCurve(s, parts, pen(q), "q->" + FIXEDTEXT::trimRight(s.names[static_cast<size_t>(j - 1)]),
                       [q, shownCount](int32_t m) { return std::min(m - 1, std::max(2, m * (q + 1) / (shownCount + 2))); },
                       !g.labelsOn()))
            return Step::stop;
    }
    // The reader refers to the vector it is given and does not copy it, so it needs a member of s,
    // which outlives the drawing, and not a temporary.
    auto sum = [&](const std::vector<float>& values) {
        return [&](int32_t t, double& v) {
            if (!s.present(t + 1)) return At::End;
            v = values[static_cast<size_t>(t)] * factor;
            return At::Point;
        };
    };
    if (s.outThere) {
        ++counter;
        const auto parts = segments(g.axis(), s.times, s.n, sum(s.outSum), status);
        if (status != 0) return Step::fail;
        // The outflow sum is named near the first tenth of a segment and the inflow sum near the
        // last: with 50 points, at points 5 and 45.
        if (!drawCurve(s, parts, pen(counter), s.en ? "qoutgwl" : "qabgwl",
                       [](int32_t m) { return std::min(m - 1, std::max(2, m / 10)); }, !g.labelsOn()))
            return Step::stop;
    }
    if (s.inThere) {
        const auto parts = segments(g.axis(), s.times, s.n, sum(s.inSum), status);
        if (status != 0) return Step::fail;
        if (!drawCurve(s, parts, pen(counter + 1), s.en ? "qingwl" : "qzugwl",
                       [](int32_t m) { return std::min(m - 1, std::max(2, 9 * m / 10)); }, !g.labelsOn()))
            return Step::stop;
    }
    if (!g.show()) return Step::stop;
    return Step::next;
}

void lakeGraph(bool heads, std::string_view name, std::span<const float> times, std::span<const double> own,
               std::span<const double> exchange, const LakeRun& run, float headOffset, int32_t& status) {
    status = 0;
    const bool en = english();
    const char* routine = heads ? "geolimbo" : "geolimbq";
    const int32_t partners = run.lakes + run.others;
    if (partners > kMostPartners) {
        CatValues none;
        CATMESS("DEDADUR", 40, none, status);
        if (status == 0) status = 4;
        return CATERR(routine);
    }
    Lake lake;
    lake.values = std::clamp(run.values, 5, 6);
    lake.partners = partners;
    lake.pairs = std::max(run.pairs, 0);
    lake.width = partners + 2 * lake.pairs;
    // The count is cut to what the tables can fill: 50 own numbers with 5 rows allow 10 times.
    lake.n = std::min({run.n, static_cast<int32_t>(times.size()), static_cast<int32_t>(own.size() / static_cast<size_t>(lake.values))});
    // Without partners and classes the width is 0. The test avoids a division by zero, and the
    // exchange table then sets no limit.
    if (lake.width > 0) lake.n = std::min(lake.n, static_cast<int32_t>(exchange.size() / static_cast<size_t>(lake.width)));
    const int32_t n = lake.n, c = lake.values;
    // The steps write to these tables, setting small inflows to 0 and filling in a first level, so
    // they work on copies and the caller's data stays as it is.
    lake.own.assign(own.begin(), own.begin() + static_cast<ptrdiff_t>(c) * std::max(n, 0));
    lake.exchange.assign(exchange.begin(), exchange.begin() + static_cast<ptrdiff_t>(lake.width) * std::max(n, 0));
    TimeGraph g(routine, status);
    if (!g.ok()) return;
    if (!g.name(name, en ? "Temporal development lake " : "Zeitliche Entwicklung Gew\xE4sser ", "ganglinb", 16, 0, {true, {}, true})) return;
    // One output time draws no curve: the message, and no class graphs.
    if (n < 2) return g.noValues();
    LakeGraph s(heads, run, times, g);
    s.headOffset = headOffset;
    s.en = en;
    // n and c were read before this move; from here on the tables are reached through s.lake.
    s.lake = std::move(lake);
    s.n = n;
    s.c = c;
    s.partners = partners;
    const Step ended =
        TLV::runSteps(s, status, {readPartners, writeLegendLines, drawFrames, drawLevel, drawTerms, drawExchanges});
    // The steps return fail with a non-zero status, which is reported here; stop is a quiet end,
    // for instance when no level was found or show returned false. Both leave out the class
    // graphs.
    if (ended == Step::fail) return CATERR(routine);
    if (ended == Step::stop) return;
    classGraphs(heads, name, times, s.lake, run, s.missingMode, status);
}

}  // namespace

void GEOLIMBO(std::string_view name, std::span<const float> times, std::span<const double> own,
              std::span<const double> exchange, const LakeRun& run, float headOffset, int32_t& status) {
    lakeGraph(true, name, times, own, exchange, run, headOffset, status);
}

// Draws no level, so the head offset is fixed at 0.
void GEOLIMBQ(std::string_view name, std::span<const float> times, std::span<const double> own,
              std::span<const double> exchange, const LakeRun& run, int32_t& status) {
    lakeGraph(false, name, times, own, exchange, run, 0.0f, status);
}

}  // namespace HYDROGRAPH
