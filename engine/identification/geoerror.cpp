// The per-layer head deviations and the discharge deviations of the saved
// hydrographs, for the whole span and every statistics period.
#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "geoerr.h"
#include "engine/input/inpgang.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_spool.h"
#include "obscompare.h"
#include "engine/output/output_gangline.h"
#include "foundation/base/routine.h"
#include "statistics.h"
#include "engine/input/statistics_spans.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace GEOERRMOD {

// GEOERROR sets nh before it checks the time limit and ng after it, so ng stays as it was when a
// run ends at the limit.
State STATE;

void reset() {
    STATE = State{};
}

}  // namespace GEOERRMOD

VELDRA_SUBSYSTEM(geoerr, GEOERRMOD::reset)

namespace {

// The Con texts go to the console and the protocol, the Lst texts into the listing file, and the
// flag en picks the E or the G form. The rows below them are put together from fixed field widths,
// so a changed width there has to be carried over to these texts by hand.
constexpr std::string_view kConHead1G = "Information: MGWL           Anzahl          Standardabweichung";
constexpr std::string_view kConHead1E = "Information: mgwl           number          objective function";
constexpr std::string_view kLstHead1G = " MGWL         Anzahl               Mittelwert in m NHN          Standardabweichung";
constexpr std::string_view kLstHead1E = " MGWL         Number               mean_measured   mean_observed   objective function";
constexpr std::string_view kConHead2G = "                      Pegel    Messwerte         in m";
constexpr std::string_view kConHead2E = "                      o. wells  measurements       in m";
constexpr std::string_view kLstHead2G = "              Pegel    Messwerte      gemessen     berechnet         in m";
constexpr std::string_view kLstHead2E = "              o. wells  measurements       in m           in m           in m";
constexpr std::string_view kConFlow1G = "Information:     Anzahl           Standardabweichung";
constexpr std::string_view kConFlow1E = "Information:        Number          standard deviation";
constexpr std::string_view kLstFlow1G = "       Anzahl                Standardabweichung";
constexpr std::string_view kLstFlow1E = " Number          standard deviation";
constexpr std::string_view kConFlow2G = "             Pegel    Messwerte        in ";
constexpr std::string_view kConFlow2E = "                  o. wells  measurements       in ";
constexpr std::string_view kLstFlow2G = "   Pegel    Messwerte         in ";
constexpr std::string_view kLstFlow2E = " o. wells  measurements       in ";

// Room of the head accumulators: layer indices 0 to 99.
constexpr int32_t kLayers = 100;

// One set of sums serves each layer and one more the total, and a pair is added to both. wells
// grows once per well and span, pairs once per reading. The sums are double although the heads are
// float, as long sums of small squares would lose digits in float.
struct Sums {
    int32_t wells = 0, pairs = 0;
    double measured = 0.0, computed = 0.0, squares = 0.0;
};

// A line on the console as a list-directed record (one blank first) and
// in the protocol.
void consoleList(std::string_view text) {
    CONSOLE::writeLine(" " + FIXEDTEXT::trimRight(text));
    CATLIN(text);
}

// The divisor is 9 for 9 as well as for 10 differences, so a sum of squares of 36 gives 2.0 in
// both cases. std::max keeps an empty set from dividing by zero.
double deviation(double squares, int32_t n) {
    return n >= 10 ? std::sqrt(squares / (n - 1)) : std::sqrt(squares / std::max(n, 1));
}

}  // namespace

// Control runs from the header of the saved hydrographs through the loaded series to one listing
// per span. A failed read leaves through fail and ends the routine, whereas too many output times
// end it early with status 0 and no message. Listings of spans finished before a failure stay
// written.
void GEOERROR(std::span<const float> times, int32_t n, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("geoerror"); };
    const bool en = INSTALL.language == 1;
    // The spans and the discharge loop index times by n, so n must not exceed the length of the
    // view.
    n = std::min(n, static_cast<int32_t>(times.size()));
    std::string root;
    int32_t sp = 0, blk = 0;
    FILENAME("geosav", root, sp, blk, status);
    if (status != 0) return fail();
    root = FIXEDTEXT::trimRight(root);
    // The folder and file names are appended as plain text, so the separator has to be there
    // exactly once.
    if (root.empty() || root.back() != INSTALL.pathSeparator) root += INSTALL.pathSeparator;
    std::string stem;
    if (!GANGLINE::familyStem(stem, status)) return fail();
    // 2. The header of the saved hydrographs.
    std::array<int32_t, 11> header{};
    // Eleven integers are read, of which the fourth gives the number of output times and the
    // eleventh the number of wells.
    MEMRECRD(stem + "inf", header, 11, 1, status);
    if (status != 0) return fail();
    const int32_t NH = header[3];
    GEOERRMOD::STATE.nh = NH;
    if (NH > GEOERRMOD::kTimeLimit) return;
    const int32_t wells = MESSSTELLEN::PEGSTAMM.allocated ? static_cast<int32_t>(MESSSTELLEN::PEGSTAMM.record.size()) : 0;
    // A header that names more wells than the run has can only hold those.
    const int32_t NG = std::clamp(header[10], 0, wells);
    GEOERRMOD::STATE.ng = NG;
    // 3.
    const int32_t kopIndex = MEMNR(ARR::pivkop);
    // Only a negative entry takes a well out. Wells beyond the stored array, or all wells when the
    // array is missing, keep the 0 set here and therefore take part.
    std::vector<int32_t> kop(static_cast<size_t>(NG), 0);
    if (kopIndex != 0 && NG > 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(kopIndex, length, d1, d2, d3, d4, status);
        if (status == 0 && std::min(NG, d1) >= 1)
            MEMRI1(kopIndex, std::span<int32_t>(kop).first(static_cast<size_t>(std::min(NG, d1))), 1, std::min(NG, d1),
                   status);
        if (status != 0) return fail();
    }
    if (NH >= 1) {
        READPEGGANG(stem + "peg", NH, status);
        if (status != 0) return fail();
    }
    // NL bounds the loop over the layer sums when the rows are printed, so it has to stay within
    // their 100 places.
    const int32_t NL = std::clamp(MODEL_SPOOL.l, 0, kLayers - 1);
    std::string resultFolder = root + "result" + INSTALL.pathSeparator;
    const std::string unit(OBSCOMPARE::kFlowUnit6[static_cast<size_t>(OBSCOMPARE::flowUnit() - 1)]);
    // The factor turns discharge differences into the unit named in the headings; both come from
    // the same flowUnit and so agree.
    const double f = OBSCOMPARE::flowFactor();

    // 4. The spans: the whole run, then every period.
    struct Span {
        float t0, t1;
        std::string from, to;
        bool whole;
    };
    std::vector<Span> spans;
    // The whole run needs at least one output time to take its ends from. Its date texts stay
    // empty, and the flag whole chooses heading and file name instead.
    if (n >= 1) spans.push_back({times[0], times[static_cast<size_t>(n - 1)], "", "", true});
    if (STATISTICS_SPANS.allocated)
        for (const StatisticsSpan& s : STATISTICS_SPANS.entries)
            if (s.start > OBSCOMPARE::kMissing) spans.push_back({s.start, s.end, s.startText, s.endText, false});
    for (const Span& span : spans) {
        // 1. - 2.
        std::array<Sums, kLayers> layer{};
        Sums total;
        // A false result ends the routine at once, so neither this span nor the later ones get a
        // listing.
        if (!STATISTICS::protectionTargets(NH, "geoerror", status)) return;
        // 3. Head pairs of the wells of kind 0 and 1.
        for (int32_t w = 1; w <= NG; ++w) {
            const MESSSTELLEN::T_PEGSTAMM& p = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)];
            if (kop[static_cast<size_t>(w - 1)] < 0 || (p.kind != 0 && p.kind != 1)) continue;
            // Wells of kind 1 are gathered under index 0. For the others layerIndex turns the
            // place code into a model layer, also where the place lies in a magnifier, and the
            // check that follows keeps the index inside the array.
            const int32_t v = p.kind == 1 ? 0 : OBSCOMPARE::layerIndex(p.code);
            if (v < 0 || v >= kLayers) continue;
            MESSSTELLEN::ValidReadings& readings = MESSSTELLEN::PEGGUELT;
            // The readings may cover fewer wells than NG, and w must not run past them.
            if (!readings.allocated || w > readings.points) continue;
            bool first = true;
            for (int32_t k = 1; k <= readings.depth; ++k) {
                const float t = readings.at(k, 1, w), h = readings.at(k, 2, w);
                // The negated form also drops a NaN in time or head, since every comparison with
                // NaN is false.
                if (!(t > OBSCOMPARE::kMissing && h > OBSCOMPARE::kMissing)) continue;
                float y = 0.0f;
                // A return of 0 means that the reading lies outside the span or has no usable
                // computed head; y is then not to be used.
                if (OBSCOMPARE::pairReading(w, t, times, n, span.t0, span.t1, y) == 0) continue;
                // A well is counted at its first accepted pair, so one whose readings all drop out
                // does not appear in the number of wells.
                if (first) {
                    first = false;
                    ++layer[static_cast<size_t>(v)].wells;
                    ++total.wells;
                }
                // A measured head of 12.50 against a computed 12.00 adds 0.25 to the squares of
                // the layer and to those of the total. Means and deviations are formed only when
                // the rows are printed.
                for (Sums* s : {&layer[static_cast<size_t>(v)], &total}) {
                    ++s->pairs;
                    s->measured += h;
                    s->computed += y;
                    s->squares += static_cast<double>(h - y) * (h - y);
                }
            }
        }
        // 4. - 5. The head block.
        OBSCOMPARE::Listing out;
        // Without any pair, or when all pairs agree exactly, the sum is zero and the head block is
        // left out with its heading.
        if (total.squares > 0.0) {
            ERRORLOGMOD::OUTMESS(" ");
            // A span of a run in a time unit has no dates: its times in
            // that unit stand in their place.
            const auto spanEnd = [](std::string_view date, float t) {
                const std::string text(FIXEDTEXT::trimmedBothView(date));
                return text.empty() ? std::string(FIXEDTEXT::trimmedBothView(STATISTICS::periodKey(date, t))) : text;
            };
            const std::string from = spanEnd(span.from, span.t0), to = spanEnd(span.to, span.t1);
            const std::string heading =
                span.whole ? (en ? "Overall statistics" : "Statistiken fuer den gesamten Zeitraum")
                           : (en ? "Statistics for " + from + " to " + to : "Statistiken fuer " + from + " bis " + to);
            ERRORLOGMOD::OUTMESS(heading);
            out.line(heading);
            ERRORLOGMOD::OUTMESS(" ");
            out.line("");
            consoleList(en ? kConHead1E : kConHead1G);
            out.line(en ? kLstHead1E : kLstHead1G);
            consoleList(en ? kConHead2E : kConHead2G);
            out.line(en ? kLstHead2E : kLstHead2G);
            // Index 0 gets a row only if it has deviations, while layers from 1 to NL fall back to
            // a row of zeros, so that the table shows every model layer.
            for (int32_t v = 0; v <= NL; ++v) {
                const Sums& s = layer[static_cast<size_t>(v)];
                if (s.pairs > 0 && s.squares > 0.0) {
                    const double sd = deviation(s.squares, s.pairs);
                    consoleList(std::string(14, ' ') + EDIT::I(v, 3) + EDIT::I(s.wells, 8) + EDIT::I(s.pairs, 11) +
                                "   " + EDIT::F(sd, 16, 3));
                    out.line("  " + EDIT::I(v, 3) + std::string(5, ' ') + EDIT::I(s.wells, 8) + EDIT::I(s.pairs, 11) +
                             EDIT::F(s.measured / s.pairs, 16, 3) + EDIT::F(s.computed / s.pairs, 16, 3) +
                             EDIT::F(sd, 16, 3));
                } else if (v >= 1) {
                    consoleList(std::string(14, ' ') + EDIT::I(v, 3) + EDIT::I(0, 8) + EDIT::I(0, 11) + "   " +
                                EDIT::F(0.0, 16, 3));
                    out.line("  " + EDIT::I(v, 3) + std::string(5, ' ') + EDIT::I(0, 8) + EDIT::I(0, 11) +
                             EDIT::F(0.0, 16, 3) + EDIT::F(0.0, 16, 3) + EDIT::F(0.0, 16, 3));
                }
            }
            // With index 0 alone the total would repeat the single row, so the total and the
            // dashed rule are for models with layers.
            if (NL > 0) {
                const double sd = std::sqrt(total.squares / std::max(total.pairs - 1, 1));
                consoleList("       alle MGWL " + EDIT::I(total.wells, 8) + EDIT::I(total.pairs, 11) + "   " +
                            EDIT::F(sd, 16, 3));
                out.line(" alle MGWL" + EDIT::I(total.wells, 8) + EDIT::I(total.pairs, 11) +
                         EDIT::F(total.measured / total.pairs, 16, 3) + EDIT::F(total.computed / total.pairs, 16, 3) +
                         EDIT::F(sd, 16, 3));
                out.line("");
                out.line(std::string(106, '-'));
            }
        }
        // 6. The discharge block.
        if (OBSCOMPARE::dischargesLoaded() && NG > 0) {
            int32_t qWells = 0, qPairs = 0;
            double squares = 0.0;
            for (int32_t w = 1; w <= NG; ++w) {
                if (kop[static_cast<size_t>(w - 1)] < 0) continue;
                bool first = true;
                // The comparison begins with the second output time. NH comes from the file and n
                // from the caller, so the loop also stops at n before it reads times.
                for (int32_t i = 2; i <= NH; ++i) {
                    if (i > n) break;
                    if (!OBSCOMPARE::countedTime(times[static_cast<size_t>(i - 1)], span.t0, span.t1)) continue;
                    const float a = OBSCOMPARE::dischargeValue(w, 1, i), b = OBSCOMPARE::dischargeValue(w, 2, i);
                    // Values at or below -1e35 stand for no value. A pair with an exact zero on
                    // either side is passed over too, so it neither counts nor lowers the
                    // deviation.
                    if (!(a > -1e35f && b > -1e35f) || a == 0.0f || b == 0.0f) continue;
                    // The subtraction is done in double before scaling. With a factor of 1000,
                    // discharges of 0.005 and 0.003 differ by 2.0 and add 4.0 to the squares.
                    const double d = (static_cast<double>(a) - b) * f;
                    squares += d * d;
                    ++qPairs;
                    if (first) {
                        first = false;
                        ++qWells;
                    }
                }
            }
            if (qPairs > 0) {
                consoleList(" ");
                out.line("");
                consoleList(en ? kConFlow1E : kConFlow1G);
                out.line(en ? kLstFlow1E : kLstFlow1G);
                consoleList(std::string(en ? kConFlow2E : kConFlow2G) + unit);
                out.line(std::string(en ? kLstFlow2E : kLstFlow2G) + unit);
                const double sd = std::sqrt(squares / std::max(qPairs - 1, 1));
                consoleList(std::string(8, ' ') + EDIT::I(qWells, 8) + EDIT::I(qPairs, 11) + "   " + EDIT::F(sd, 14, 3));
                out.line(EDIT::I(qWells, 7) + EDIT::I(qPairs, 11) + std::string(5, ' ') + EDIT::F(sd, 14, 3));
            }
        }
        // 7. The closing lines.
        out.raw(" ");
        out.raw(std::string(106, '-'));
        out.raw(" ");
        const std::string stemName =
            STATISTICS::spanStem(STATISTICS::periodKey(span.from, span.t0), STATISTICS::periodKey(span.to, span.t1), span.whole);
        // The file is written only after the span's text is complete. A failure here sets status
        // to 1 and leaves out the remaining spans.
        if (!OBSCOMPARE::writeListing(resultFolder + stemName + ".txt", out)) {
            status = 1;
            return fail();
        }
    }
}
