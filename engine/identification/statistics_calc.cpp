/*
 * Accumulates measured and computed values in the shared records of STATE and turns the sums into
 * means and errors, span by span. PRINT_STATS drives it: it sets the dimensions, loads the
 * hydrograph series, sizes the records and then runs the same chain of reset, calculation, class
 * settings and output for the whole run and for the periods that are due. The records are reused
 * from span to span, so each span must be reset, calculated and written before the next begins.
 * Within a calculation, sums are merged into totals before they are finished, because finishing
 * overwrites them with means.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/gangdata.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "engine/input/inpgang.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "obscompare.h"
#include "engine/output/output_gangline.h"
#include "engine/output/output_hooks.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/runsettings.h"
#include "statistics.h"
#include "engine/input/statistics_spans.h"
#include "foundation/base/storage.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/subsystem.h"

namespace STATISTICS {

State STATE;

void reset() {
    STATE = State{};
}

}  // namespace STATISTICS

VELDRA_SUBSYSTEM(statistics, STATISTICS::reset)

namespace STATISTICS {

namespace {

using OBSCOMPARE::kMissing;

// Takes the measured value h first and the computed value y second. The extremes start at -1e38
// and 1e38, so the first pair replaces both. The number of wells is left to the caller, which
// alone knows when a new well begins.
void addPair(Record& r, float h, float y) {
    ++r.pairs;
    r.meanMeasured += h;
    r.meanComputed += y;
    r.maxMeasured = std::max(r.maxMeasured, h);
    r.minMeasured = std::min(r.minMeasured, h);
    r.rmse += (y - h) * (y - h);
}

// Counts and sums of one record added into another, extremes merged.
void merge(Record& into, const Record& from) {
    // Both records must still hold raw sums; a finished record would add its mean as if it were a
    // sum. The well count is not merged.
    into.pairs += from.pairs;
    into.meanMeasured += from.meanMeasured;
    into.meanComputed += from.meanComputed;
    into.maxMeasured = std::max(into.maxMeasured, from.maxMeasured);
    into.minMeasured = std::min(into.minMeasured, from.minMeasured);
    into.rmse += from.rmse;
}

// The RMSE in % of the mean reading and of the readings' range, each where
// it exceeds 0.01 in the unit the record shows (its extremes times u): a
// range of 70 m3/d, 8.1e-4 m3/s, is a range of the readings of a flow unit
// of m3/d.
void normalise(Record& r, float u = 1.0f) {
    // The mean is already in the shown unit here, while the extremes are not and take u below. An
    // RMSE of 0.5 against a mean of 20 gives 2.5 %; at a mean of 0.005 the field keeps its 0.
    if (std::abs(r.meanMeasured) > 0.01f) r.nrmseA = std::abs(r.rmse / r.meanMeasured * 100.0f);
    const float range = (r.maxMeasured - r.minMeasured) * u;
    if (std::abs(range) > 0.01f) r.nrmseM = std::abs(r.rmse / range * 100.0f);
}

// Sums into means and the RMSE (heads and densities); a record without
// pairs keeps its values.
void finish(Record& r) {
    // May run once per record and span, since a second call would divide the means again. Four
    // pairs with a sum of squares of 0.36 give sqrt(0.09) = 0.3.
    if (r.pairs <= 0) return;
    const float n = static_cast<float>(r.pairs);
    r.rmse = std::sqrt(r.rmse / n);
    r.meanMeasured /= n;
    r.meanComputed /= n;
    normalise(r);
}

// The same for discharges, shown in the run's flow unit u; the extremes
// stay in m3/s.
void finishDischarge(Record& r, float u) {
    if (r.pairs <= 0) return;
    const float n = static_cast<float>(r.pairs);
    r.meanMeasured = r.meanMeasured / n * u;
    r.meanComputed = r.meanComputed / n * u;
    // The unit factor is applied after the root because the sum holds squares of m3/s; inside the
    // root it would have to be squared.
    r.rmse = std::sqrt(r.rmse / n) * u;
    normalise(r, u);
}

// The partner entries of "pivkop" (all 0 without the array).
bool partners(std::vector<int32_t>& kop, int32_t ng, int32_t& status) {
    kop.assign(static_cast<size_t>(std::max(ng, 0)), 0);
    const int32_t index = MEMNR(ARR::pivkop);
    if (index == 0 || ng < 1) return true;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return false;
    // The array may be shorter than the number of wells; wells beyond it keep the entry 0, which
    // CALC_STATS treats like any entry that is not negative.
    const int32_t n = std::min(ng, d1);
    if (n >= 1) MEMRI1(index, std::span<int32_t>(kop).first(static_cast<size_t>(n)), 1, n, status);
    return status == 0;
}

// Well numbers count from 1 and are not checked here, so callers stay within 1 to wellCount().
const MESSSTELLEN::T_PEGSTAMM& point(int32_t w) {
    return MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)];
}

// The observation wells that the master records hold (NG).
int32_t wellCount() {
    return MESSSTELLEN::PEGSTAMM.allocated ? static_cast<int32_t>(MESSSTELLEN::PEGSTAMM.record.size()) : 0;
}

}  // namespace

std::string periodKey(std::string_view dateText, float time) {
    if (!FIXEDTEXT::isBlank(dateText)) return dateKey(dateText);
    // A time of 7200 with a unit factor of 3600 gives the key "2". Rounding to whole units means
    // that periods are told apart only by bounds that differ after rounding.
    const double value = std::round(static_cast<double>(time) / timeUnitFactor(MODEL_TIME.timeUnit));
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return FIXEDTEXT::fit(text, 10);
}

// "05.03.2021" becomes "20210305" and two blanks. Fitting the text to 10 characters first keeps
// the three cuts inside the string, even for a shorter date.
std::string dateKey(std::string_view date) {
    const std::string d = FIXEDTEXT::fit(date, 10);
    return FIXEDTEXT::fit(FIXEDTEXT::trimmedBothView(d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2)), 10);
}

// The keys arrive padded to 10 characters; trimming keeps blanks out of the file name.
std::string spanStem(std::string_view fromKey, std::string_view toKey, bool whole) {
    if (whole) return "error";
    return "error_" + std::string(FIXEDTEXT::trimmedBothView(fromKey)) + "_" +
           std::string(FIXEDTEXT::trimmedBothView(toKey));
}

// The columns must suit readClassLine as CHECK_CFG calls it: once the leading blanks are removed,
// the two skipped characters are "< " or ">=", the threshold starts at the third, and symbol and
// colour end their fields of 7 and 4 characters.
std::string defaultSettingsFile() {
    return "*\n* error.cfg\n*\n* s[abw] in m isym icol\n  < 1.         10   1 \n  < 3.         10   2 \n"
           "  >=3.         21   7 \n";
}

bool readClassLine(std::string_view line, int32_t skip, DeviationClass& entry) {
    // The 17 characters are the three field widths 6 + 7 + 4, so the cuts below stay in range on a
    // short line. Each item is stored as soon as it is read; a bad colour therefore still leaves
    // the new threshold and symbol in the entry.
    const std::string l = FIXEDTEXT::fit(line, static_cast<size_t>(skip) + 17);
    const size_t s = static_cast<size_t>(skip);
    float threshold = 0.0f;
    if (!OBSCOMPARE::readRealField(l.substr(s, 6), 5, threshold)) return false;
    entry.threshold = threshold;
    int32_t value = 0;
    if (!OBSCOMPARE::readIntegerField(l.substr(s + 6, 7), value)) return false;
    entry.symbol = value;
    if (!OBSCOMPARE::readIntegerField(l.substr(s + 13, 4), value)) return false;
    entry.colour = value;
    return true;
}

// Classes count from 1, and 0 means that there are none. With thresholds 1, 3 and 3, a deviation
// of 0.5 falls in class 1, 2 and exactly 3 in class 2, and 3.5 in class 3.
int32_t classOf(std::span<const DeviationClass> classes, float deviation) {
    const int32_t n = static_cast<int32_t>(classes.size());
    if (n < 1) return 0;
    if (deviation > classes[static_cast<size_t>(n - 1)].threshold) return n;
    for (int32_t k = 1; k <= n; ++k)
        if (classes[static_cast<size_t>(k - 1)].threshold >= deviation) return k;
    // Reached when no comparison holds, as for a deviation that is not a number.
    return n;
}

// Keeps the sizes and clears the contents, the cell texts included. CALC_STATS only adds to what
// it finds, so leaving out this call would mix two spans.
void INIT_ARRAYS() {
    State& s = STATE;
    if (!s.allocated) return;
    for (Record& r : s.layers) r = Record{};
    s.dischargeTotal = Record{};
    for (Record& r : s.wells) r = Record{};
    for (Record& r : s.wellDischarges) r = Record{};
    for (Record& r : s.densities) r = Record{};
}

// Works in three stages on separate records: heads, discharges and partial densities. The last two
// are skipped when their series are not loaded, and their records then stay as reset. The series
// must have been loaded for the wells before the call.
void CALC_STATS(std::array<float, 2> period, int32_t n, std::span<const float> times, int32_t& status) {
    status = 0;
    State& s = STATE;
    const float t0 = period[0], t1 = period[1];
    const int32_t NG = s.ng, NL = s.nl, NGR = s.ngr;
    n = std::min(n, static_cast<int32_t>(times.size()));
    MESSSTELLEN::ValidReadings& readings = MESSSTELLEN::PEGGUELT;

    // A well's layer record, or -1 when its layer lies outside 0..NL.
    auto layerOf = [&](const MESSSTELLEN::T_PEGSTAMM& p) {
        const int32_t v = p.kind > 0 ? 0 : OBSCOMPARE::layerIndex(p.code);
        return v >= 0 && v <= NL ? v : -1;
    };
    // Walks the pairs of well w: visit(h, y).
    auto pairsOf = [&](int32_t w, auto&& visit) {
        if (!readings.allocated || w > readings.points) return;
        for (int32_t k = 1; k <= readings.depth; ++k) {
            const float t = readings.at(k, 1, w), h = readings.at(k, 2, w);
            // Written as a negated test so that a time or value that is not a number is dropped
            // along with the missing ones.
            if (!(t > kMissing && h > kMissing) || n < 2) continue;
            float y = 0.0f;
            if (OBSCOMPARE::pairReading(w, t, times, n, t0, t1, y) == 0) continue;
            visit(h, y);
        }
    };

    // Stage 1: heads.
    if (NG >= 1) {
        for (int32_t w = 1; w <= NG; ++w) {
            const MESSSTELLEN::T_PEGSTAMM& p = point(w);
            if (p.kind < 0) continue;
            const int32_t v = layerOf(p);
            // A well is counted at its first accepted pair, so one whose readings all fall away
            // does not raise the well counts.
            bool first = true;
            pairsOf(w, [&](float h, float y) {
                if (v >= 0) addPair(s.layer(v), h, y);
                addPair(s.layer(NL + 1), h, y);
                addPair(s.wells[static_cast<size_t>(w - 1)], h, y);
                for (int32_t g : p.groups)
                    if (g >= 1 && g <= NGR) addPair(s.layer(NL + 1 + g), h, y);
                if (first) {
                    first = false;
                    if (v >= 0) ++s.layer(v).wells;
                    ++s.layer(NL + 1).wells;
                    for (int32_t g : p.groups)
                        if (g >= 1 && g <= NGR) ++s.layer(NL + 1 + g).wells;
                }
            });
        }
    }
    // The means must be final before the second pass, which takes its differences from them.
    for (Record& r : s.layers) finish(r);
    if (NG >= 1) {
        for (Record& r : s.wells) finish(r);
        // Second pass: the spreads about the measured means.
        for (int32_t w = 1; w <= NG; ++w) {
            const MESSSTELLEN::T_PEGSTAMM& p = point(w);
            if (p.kind < 0) continue;
            const int32_t v = layerOf(p);
            pairsOf(w, [&](float h, float y) {
                auto spread = [&](Record& r) {
                    // The computed values too are set against the measured mean. Measured 1 and 3
                    // with computed 2 and 4 give M = 2, a cross sum of 2, and spreads of 2 and 4.
                    // Group records get no spreads; these stay 0.
                    const float M = r.meanMeasured;
                    r.cross += (h - M) * (y - M);
                    r.spreadMeasured += (h - M) * (h - M);
                    r.spreadComputed += (y - M) * (y - M);
                };
                if (v >= 0) spread(s.layer(v));
                spread(s.layer(NL + 1));
                spread(s.wells[static_cast<size_t>(w - 1)]);
            });
        }
    }

    // Stage 2: discharges at the output times.
    if (OBSCOMPARE::dischargesLoaded()) {
        std::vector<int32_t> kop;
        if (!partners(kop, NG, status)) return CATERR("calc_stats");
        for (int32_t w = 1; w <= NG; ++w) {
            if (kop[static_cast<size_t>(w - 1)] < 0) continue;
            Record local;
            // Starts at the second output time, unlike the densities below, which include the
            // first.
            for (int32_t i = 2; i <= n; ++i) {
                if (!OBSCOMPARE::countedTime(times[static_cast<size_t>(i - 1)], t0, t1)) continue;
                const float q = OBSCOMPARE::dischargeValue(w, 2, i);
                const float Q = OBSCOMPARE::dischargeValue(w, 1, i);
                // A discharge pair also needs a computed head at that time; without one the time
                // is left out even if both discharges are present.
                if (!(q > kMissing && Q > kMissing && OBSCOMPARE::headValue(w, 1, i) > kMissing)) continue;
                if (local.pairs == 0) ++s.dischargeTotal.wells;
                addPair(local, q, Q);
            }
            Record& r = s.wellDischarges[static_cast<size_t>(w - 1)];
            r.pairs = local.pairs;
            r.meanMeasured = local.meanMeasured;
            r.meanComputed = local.meanComputed;
            r.maxMeasured = local.maxMeasured;
            r.minMeasured = local.minMeasured;
            r.rmse = local.rmse;
            // The total takes the raw sums in m3/s; the unit factor is applied once to the total
            // and once to each well after the loop.
            merge(s.dischargeTotal, local);
        }
        const float u = static_cast<float>(OBSCOMPARE::flowFactor());
        finishDischarge(s.dischargeTotal, u);
        for (Record& r : s.wellDischarges) finishDischarge(r, u);
    }

    // Stage 3: partial densities at the output times.
    if (s.nc > 0 && OBSCOMPARE::densitiesLoaded()) {
        for (int32_t c = 1; c <= s.nc; ++c) {
            for (int32_t w = 1; w <= NG; ++w) {
                // Wells of kind -1 take part here although the head stage leaves out every
                // negative kind.
                if (point(w).kind < -1) continue;
                Record local;
                for (int32_t i = 1; i <= n; ++i) {
                    if (!OBSCOMPARE::countedTime(times[static_cast<size_t>(i - 1)], t0, t1)) continue;
                    const float a = OBSCOMPARE::densityValue(w, 2, c, i);
                    // Only a measured density above 1e-9 makes a pair; zero, missing and invalid
                    // values are passed over.
                    if (!(a > 1e-9f)) continue;
                    addPair(local, a, OBSCOMPARE::densityValue(w, 1, c, i));
                }
                if (local.pairs == 0) continue;
                Record& r = s.density(c, w);
                // The merge comes before finish: two wells with sums 10 over 2 pairs and 30 over 3
                // pairs give an overall mean of 40 / 5 = 8, not the mean of 5 and 10.
                merge(s.density(c, NG + 1), local);
                r = local;
                finish(r);
            }
        }
        for (int32_t c = 1; c <= s.nc; ++c) finish(s.density(c, NG + 1));
    }
}

// A settings file that can be neither created nor opened is no failure: it yields no data lines,
// and the default classes apply.
void CHECK_CFG(std::string_view fromKey, std::string_view toKey, bool whole, int32_t& status) {
    status = 0;
    State& s = STATE;
    const std::string path = s.resultFolder + spanStem(fromKey, toKey, whole) + ".cfg";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) SAFEFILE::writeFile(path, defaultSettingsFile());
    int32_t dataLines = 0;
    std::array<DeviationClass, 6> classes{};
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Leading blanks are removed before the fields are cut, so column positions count from the
        // first visible character and indenting a line does no harm.
        line = FIXEDTEXT::trimLeft(FIXEDTEXT::fit(line, 40));
        if (!line.empty() && line[0] == '*') continue;
        ++dataLines;
        // The array holds six classes, so reading stops at the seventh data line, and the count is
        // cut back to 6 below.
        if (dataLines >= 7) break;
        readClassLine(line, 2, classes[static_cast<size_t>(dataLines - 1)]);
    }
    const int32_t count = std::min(dataLines, 6);
    // Fewer than two classes are not accepted. The lines are read into a local array, so a file
    // that is too short leaves nothing of itself in the state.
    if (count >= 2) {
        s.classes = classes;
        s.classCount = count;
    } else {
        s.classes = {};
        std::copy(kDefaultClasses.begin(), kDefaultClasses.end(), s.classes.begin());
        s.classCount = 3;
    }
}

// Can be called repeatedly during a run: without whole it writes just the files of periods that
// have become due, and with whole it adds the summaries and the whole span.
void PRINT_STATS(int32_t n, std::span<const float> times, bool whole, int32_t& status) {
    status = 0;
    State& s = STATE;
    auto fail = [&]() { CATERR("print_stats"); };
    n = std::min(n, static_cast<int32_t>(times.size()));
    s.ngr = HASH_TABLE_INSTRUCTION::DIM_HASH(MESSSTELLEN::GROUPS.table);
    s.ng = wellCount();
    s.nl = std::max(MODEL_SPOOL.l, 0);
    s.nc = std::max(RUN.control.transport.nrho + RUN.control.transport.nrhm, 0);

    // 2. The folder of the listings.
    if (!SUBBLDWORK::listingFolder("result", s.resultFolder, status)) return fail();

    // 3. The run's hydrograph series of the wells, as far as written.
    const int32_t z = std::min(n, GANGDATA::STATE.timesWritten);
    s.loadedTimes = z;
    // Nothing written yet is a normal return with status 0. The accesses to times[0] and times[z -
    // 1] below rely on z being at least 1.
    if (z < 1) return;
    std::string stem;
    if (!GANGLINE::familyStem(stem, status)) return fail();
    READPEGGANG(stem + "peg", z, status);
    if (status != 0) return fail();

    // 4. The records.
    const size_t ng = static_cast<size_t>(s.ng);
    if (!storageGranted("print_stats", status, [&] {
            // Three layers and two groups need 3 + 2 + 2 = 7 records: 0, the layers at 1 to 3, all
            // wells at 4 and the groups at 5 and 6.
            s.layers.assign(static_cast<size_t>(s.nl + 2 + s.ngr), Record{});
            s.wells.assign(ng, Record{});
            s.wellDischarges.assign(ng, Record{});
            // The extra element per component holds the total over all wells.
            s.densities.assign(s.nc > 0 ? static_cast<size_t>(s.nc) * (ng + 1) : 0, Record{});
        }))
        return fail();
    s.allocated = true;

    const std::string blank(10, ' ');
    // 6. The whole span.
    if (whole) {
        INIT_ARRAYS();
        const std::array<float, 2> period = {times[0], times[static_cast<size_t>(z - 1)]};
        CALC_STATS(period, n, times, status);
        if (status == 0) CHECK_CFG(blank, blank, true, status);
        if (status == 0) ERROR_MES(period, n, blank, blank, blank, blank, true, status);
        if (status == 0) ERROR_TXT(blank, blank, blank, blank, true, status);
        if (status == 0) ERROR_DBF(blank, blank, blank, blank, true, status);
        if (status != 0) return fail();
    }
    // 7. The periods.
    if (!STATISTICS_SPANS.allocated) return;
    const float first = times[0], last = times[static_cast<size_t>(z - 1)];
    for (StatisticsSpan& span : STATISTICS_SPANS.entries) {
        if (span.done || span.start <= kMissing) continue;
        // A period that ends after the last written time waits for a later call unless all times
        // are written. With 100 written out of 300, the period 50 to 150 waits; once z equals n it
        // is evaluated with what there is.
        if (span.end < first || span.start > last || (span.end > last && z != n)) continue;
        INIT_ARRAYS();
        const std::array<float, 2> period = {span.start, span.end};
        CALC_STATS(period, n, times, status);
        if (status != 0) return fail();
        const std::string from = periodKey(span.startText, span.start);
        const std::string to = periodKey(span.endText, span.end);
        CHECK_CFG(from, to, false, status);
        if (status != 0) return fail();
        if (whole) {
            ERROR_MES(period, n, from, to, span.startText, span.endText, false, status);
            // At the run end the summary is shown in any case, but the period's files are written
            // only if every output time was.
            if (status == 0 && z == n) ERROR_TXT(from, to, span.startText, span.endText, false, status);
            if (status == 0 && z == n) ERROR_DBF(from, to, span.startText, span.endText, false, status);
        } else {
            ERROR_TXT(from, to, span.startText, span.endText, false, status);
            if (status == 0) ERROR_DBF(from, to, span.startText, span.endText, false, status);
        }
        if (status != 0) return fail();
        // Set after the last output succeeded, so a period that failed stays pending and a
        // finished one is not evaluated again.
        span.done = true;
    }
}

}  // namespace STATISTICS

