// Run control: the check of the sub-layer entries and of the layer geometry,
// and the time list "contim" of the run with its hydrograph times, save and
// print masks and the rows of the result masks.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "engine/input/contour_jobs.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/hydro_as_data.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/input/output_masks.h"
#include "engine/input/recharge_input.h"
#include "run_control_data.h"
#include "subbld.h"
#include "subbld_work.h"
#include "foundation/base/utilit90.h"

using namespace SUBBLDWORK;

namespace {

constexpr float kLayerThreshold = 0.011f;
constexpr int32_t kScratchWords = kTimeListLimit / 2;  // one candidate list of 60000 reals

// Seconds of the steps of the calendar rasters: from the first day of a
// raster period past the first day of the next (the day is set to the first
// afterwards).
constexpr double kMonthStep = 2721600.0;
constexpr double kTwoMonthStep = 5356800.0;
constexpr double kQuarterStep = 8035200.0;
constexpr double kHalfYearStep = 15984000.0;
constexpr double kYearStep = 31622400.0;

void tooManyTimes(int32_t& status) {
    CATMESS("CONTRL", 80, std::span<const int32_t>(), 0, status);
    if (status == 0) status = 4;
}

// Two times closer than a millionth of their sum are one time, and the
// times are singles: a step of the time list takes this share of its times
// at least (four millionths), as a step takes twice the time tolerance.
constexpr double kShortestStepShare = 4e-6;

// CONTRL 90: the largest step of the keyword is too short for the times of
// the run, which take the shortest step at the latest time of the gap.
void stepsTooShort(float step, std::string_view keyword, double latest, int32_t& status) {
    CatValues values;
    values.r(step).a(keyword, 7).r(static_cast<float>(latest)).r(static_cast<float>(kShortestStepShare * latest));
    CATMESS("CONTRL", 90, values, status);
    if (status == 0) status = 4;
}

// Appends a time to the list x(1..n) of at most 60000 times; one more is
// CONTRL 80.
bool push(std::span<float> x, int32_t& n, float t, int32_t& status) {
    if (n >= kTimeListLimit) {
        tooManyTimes(status);
        return false;
    }
    x[static_cast<size_t>(n++)] = t;
    return true;
}

// A model time turned into its date text and back after the edit (which
// gets the text dd.mm.yyyy): the start of a day, month or year.
float editedDate(float time, void (*edit)(std::string&)) {
    std::string date(10, ' ');
    GEODAT(date, time, 2);
    edit(date);
    float result = 0.0f;
    GEODAT(date, result, 1);
    return result;
}
void keepDay(std::string&) {}
void firstDay(std::string& date) {
    date.replace(0, 2, "01");
}
void firstOfYear(std::string& date) {
    date.replace(0, 5, "01.01");
}

// The boundaries of a calendar raster that lie after the start and not
// after the end, handed to add in ascending order (false from add ends the
// walk). The first boundary searched is the first day of the start's month
// (monthly rasters) or 1 January of the start's year; each next one is the
// previous plus the step with its day set to the first. A walk whose
// boundary does not advance (a date beyond the calendar) ends.
template <class Add>
bool calendarRaster(bool monthly, double step, double start, double end, Add add) {
    const float first = static_cast<float>(start);
    const float last = static_cast<float>(end);
    float b = editedDate(first, monthly ? firstDay : firstOfYear);
    auto next = [&](float t) {
        return editedDate(static_cast<float>(static_cast<double>(t) + step), firstDay);
    };
    while (b < first) {
        const float n = next(b);
        if (!(n > b)) return true;
        b = n;
    }
    while (b <= last) {
        if (b > first && !add(b)) return false;
        const float n = next(b);
        if (!(n > b)) return true;
        b = n;
    }
    return true;
}

// The times that split the gap from .. to into the nearest whole number of
// equal steps (the integer part of gap / dmax + 0.5, at least 1: steps of up
// to 1.5 dmax), handed to out in ascending order as their single reals and
// the times themselves. Each time is reckoned in double from the gap's
// start, so that no rounding adds up over the steps and a step of 0.3 d
// from 3.8e9 s lasts its 25,920 s. In calendar
// time a step of a day or more begins at the start of a day: each time is
// moved to the nearest start of a day (its date), while a shorter step is
// taken as it is. A time that does not lie after the last one handed on and
// before the gap's end (a day two times share) is dropped, so that the list
// stays ascending. False from out ends the split; more steps than the list
// can hold are CONTRL 80 at once, and steps the gap's times cannot hold
// CONTRL 90 with the keyword that asks for them (none for the exchange span
// of a coupling).
template <class Out>
bool splitGap(double from, double to, float dmax, bool calendar, std::string_view keyword, Out out,
              int32_t& status) {
    const double d = to - from;
    const double steps = std::max(1.0, d / static_cast<double>(dmax)) + 0.5;
    if (!(steps <= static_cast<double>(kTimeListLimit))) {
        tooManyTimes(status);
        return false;
    }
    const auto k = static_cast<int64_t>(steps);
    const double s = d / static_cast<double>(k);
    const bool wholeDays = calendar && s >= 86400.0;
    if (!wholeDays && !keyword.empty()) {
        const double latest = std::max(std::fabs(from), std::fabs(to));
        if (s < kShortestStepShare * latest) {
            stepsTooShort(dmax, keyword, latest, status);
            return false;
        }
    }
    float last = static_cast<float>(from);
    const float end = static_cast<float>(to);
    for (int64_t p = 1; p < k; ++p) {
        double exact = from + static_cast<double>(p) * s;
        float t = static_cast<float>(exact);
        if (wholeDays) {
            t = editedDate(t, keepDay);
            exact = meantTime(t);
        }
        if (!(t > last) || !(t < end)) continue;
        if (!out(t, exact)) return false;
        last = t;
    }
    return true;
}

// The sorted list L with every gap longer than the largest step split into
// equal steps (splitGap), written to B (n times) and, beside it, the time
// each of them stands for: the run's start and end as given, any other as
// its single real stands for (meantTime). A largest step of 0 or below
// splits nothing; a path line run steps by #dtpath where that is shorter,
// a coupling by its exchange span.
bool splitLongGaps(std::span<const float> L, std::span<float> B, double start, double end, bool calendar,
                   int32_t& n, std::vector<double>& exact, int32_t& status) {
    float dmax = MODEL_TIME.dtMax;
    std::string_view keyword = "#dtmax";
    if (RUN.control.pathMode > 0 && MODEL_TIME.dtPath < MODEL_TIME.dtMax) {
        dmax = MODEL_TIME.dtPath;
        keyword = "#dtpath";
    }
    if (HYDRO_AS::COUPLING) {
        dmax = HYDRO_AS::SETTINGS.timeStep;
        keyword = {};
    }
    auto meant = [&](float t) {
        return t == static_cast<float>(start) ? start : t == static_cast<float>(end) ? end : meantTime(t);
    };
    n = 0;
    exact.clear();
    exact.reserve(L.size());
    auto out = [&](float t, double e) {
        if (!push(B, n, t, status)) return false;
        exact.push_back(e);
        return true;
    };
    if (!L.empty() && !out(L[0], meant(L[0]))) return false;
    for (size_t i = 1; i < L.size(); ++i) {
        const float from = L[i - 1], to = L[i];
        if (dmax > 0.0f && to - from > dmax &&
            !splitGap(meant(from), meant(to), dmax, calendar, keyword, out, status))
            return false;
        if (!out(to, meant(to))) return false;
    }
    return true;
}

// Whether a time of a list lies outside the run, where it makes no output:
// after the end, or before the start of a run that does not continue an
// earlier one (whose lists hold the times of its first part).
bool outsideTheRun(float time, double start, double end) {
    const double tolerance = MODEL_TIME.tolerance;
    return static_cast<double>(time) > end + tolerance ||
           (RUN.control.freshStart && static_cast<double>(time) < start - tolerance);
}

// The protocol's warning for the times of a time list that make no output
// (INPUT 3063: the list, how many, the first of them and the run's span,
// as dates in a calendar model); the run goes on.
void timesOutsideTheRun(std::string_view list, std::span<const float> times, double start, double end) {
    int32_t outside = 0;
    float first = 0.0f;
    for (const float t : times)
        if (outsideTheRun(t, start, end) && outside++ == 0) first = t;
    if (outside == 0) return;
    CatValues values;
    values.a(FIXEDTEXT::fit(list, 8), 8)
        .i(outside)
        .a(MODELTIMETEXT(first), 10)
        .a(MODELTIMETEXT(start), 10)
        .a(MODELTIMETEXT(end), 10);
    int32_t shown = 0;
    CATMESS("INPUT", 3063, values, shown);
}

// One whole array of up to 60000 reals merged into the list.
bool mergeArray(std::string_view name, std::span<float> L, int32_t& count, std::span<float> B, double start,
                double end, int32_t& status) {
    const int32_t index = MEMNR(name);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return false;
    if (d1 > kTimeListLimit) {
        tooManyTimes(status);
        return false;
    }
    MEMRDR(index, B, status);
    if (status != 0) return false;
    const std::span<const float> times = B.first(static_cast<size_t>(std::max(d1, 0)));
    // The list by the keyword that gave it.
    const std::string_view keyword = name == ARR::geoout   ? "#zeit"
                                     : name == ARR::geosav ? "#retten"
                                     : name == ARR::geoprt ? "#print"
                                     : name == ARR::geoisoc ? "#isochr"
                                                            : name;
    timesOutsideTheRun(keyword, times, start, end);
    CONSTO(L, count, times, start, end, status);
    return status == 0;
}

// The rows of the result mask that make no result tables, said in the
// protocol (the run goes on): a time that no output time of the run
// matches (INPUT 3061: before the start or after the end), the start of the
// run (INPUT 3068: the output of the start writes the parameter tables and
// the saved start, the result tables come at the ends of the steps), and a
// time that an earlier row gives already (INPUT 3062), whose row the output
// never takes. A mask none of whose rows makes a result table (a spin-up, the
// first part of a run continued later) is said once more, naming the mask
// and the run (INPUT 3067); the run goes on all the same.
void resultMaskRowsWithoutOutput(double start, double end) {
    std::vector<const ResultMaskEntry*> bound;
    int32_t shown = 0;
    for (const ResultMaskEntry& r : RESULT_MASK.entries) {
        if (r.outputTime <= 0) {
            CatValues values;
            values.i(r.row)
                .a(MODELTIMETEXT(r.time), 10)
                .a(MODELTIMETEXT(start), 10)
                .a(MODELTIMETEXT(end), 10);
            CATMESS("INPUT", 3061, values, shown);
            continue;
        }
        if (r.outputTime == 1) {
            CatValues values;
            values.i(r.row).a(MODELTIMETEXT(r.time), 10);
            CATMESS("INPUT", 3068, values, shown);
            continue;
        }
        const auto earlier = std::find_if(bound.begin(), bound.end(), [&](const ResultMaskEntry* e) {
            return e->outputTime == r.outputTime;
        });
        if (earlier == bound.end()) {
            bound.push_back(&r);
            continue;
        }
        CatValues values;
        values.i(r.row).i((*earlier)->row);
        CATMESS("INPUT", 3062, values, shown);
    }
    // (A run that ends before its start is refused before its steps, INPUT
    // 3042.)
    if (!(end > start) || RESULT_MASK.entries.empty() || !bound.empty()) return;
    CatValues values;
    values.a(MODELTIMETEXT(start), 10)
        .a(MODELTIMETEXT(end), 10)
        .a(FIXEDTEXT::fit(RESULT_MASK.keyword, 7), 7)
        .a(RESULT_MASK.table, 40);
    CATMESS("INPUT", 3067, values, shown);
}

// The times of a record list merged into the list.
template <class List>
bool mergeRecords(List& list, std::span<float> L, int32_t& count, std::span<float> B, double start,
                  double end, int32_t& status) {
    if (!list.allocated) return true;
    if (list.entries.size() > static_cast<size_t>(kTimeListLimit)) {
        tooManyTimes(status);
        return false;
    }
    for (size_t k = 0; k < list.entries.size(); ++k) B[k] = list.entries[k].time;
    CONSTO(L, count, B.first(list.entries.size()), start, end, status);
    if (status != 0) return false;
    if (RUN.pestMode) list = List{};
    return true;
}

// The first row of the time list whose time lies within the tolerance of
// the time (inclusive: at most the tolerance away), 0 when none.
int32_t matchingRow(std::span<const float> contim, float time, bool inclusive) {
    const float tolerance = MODEL_TIME.tolerance;
    for (size_t j = 0; j < contim.size(); ++j) {
        const float d = std::fabs(contim[j] - time);
        if (inclusive ? d <= tolerance : d < tolerance) return static_cast<int32_t>(j + 1);
    }
    return 0;
}

// A logical table of 1-byte elements (d1 x d2) defined and written.
void defineMask(std::string_view name, std::span<const std::byte> values, int32_t d1, int32_t d2,
                int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kLogical, 1, d1, d2, 0, 0, index, status);
    if (status != 0) return;
    std::vector<std::byte> bytes(values.begin(), values.end());
    MEMRW(MEMORYMOD::pool(), bytes, index, 2, MEMORYMOD::kLogical, status);
}

// The save mask "smaske" (6 x n): per row whether results are saved and the
// five flags of the save mask of that row; the end of the run is always
// saved in full.
void saveMask(std::span<const float> contim, int32_t& status) {
    const size_t n = contim.size();
    std::vector<std::byte> mask(6 * n, std::byte{0});
    auto set = [&](size_t j, size_t e, bool value) {
        mask[6 * (j - 1) + e - 1] = std::byte{value ? uint8_t{1} : uint8_t{0}};
    };
    for (const SaveMaskEntry& r : SAVE_MASK.entries) {
        const int32_t j = matchingRow(contim, r.time, true);
        if (j == 0) continue;
        const int32_t flags[5] = {r.qs, r.qg, r.qr, r.qf, r.qw};
        set(static_cast<size_t>(j), 1, true);
        for (size_t f = 0; f < 5; ++f) set(static_cast<size_t>(j), f + 2, flags[f] == 1);
    }
    for (const ContourJob& r : IMASKE.entries) {
        const int32_t j = matchingRow(contim, r.time, true);
        if (j != 0) set(static_cast<size_t>(j), 1, true);
    }
    if (n > 0 && mask[6 * (n - 1)] == std::byte{0}) {
        for (size_t e = 1; e <= 6; ++e) set(n, e, true);
    }
    defineMask(ARR::smaske, mask, 6, static_cast<int32_t>(n), status);
}

// The print mask "pmaske" (25 x n) from the legacy print-mask table
// "&pmaske" (8 x m reals: a time and 28 packed characters per column), which
// is deleted afterwards. Items 1 to 4 belong to the start of the run and 23
// and 24 to its end.
void printMask(std::span<const float> contim, int32_t& status) {
    const int32_t source = MEMNR("&pmaske");
    int32_t length = 0, d1 = 0, columns = 0, d3 = 0, d4 = 0;
    MEMDIM(source, length, d1, columns, d3, d4, status);
    if (status != 0) return;
    const size_t n = contim.size();
    std::vector<std::byte> mask(25 * n, std::byte{0});
    std::array<bool, 26> remembered{};
    for (int32_t c = 1; c <= std::max(columns, 1); ++c) {
        std::array<float, 8> column{};
        MEMRR2(source, column, 1, 8, c, c, status);
        if (status != 0) return;
        std::array<int32_t, 7> packed{};
        std::memcpy(packed.data(), &column[1], sizeof packed);
        std::string items;
        MOVITC(packed, items, 28);
        auto isT = [&](int32_t item) { return items[static_cast<size_t>(item - 1)] == 't'; };
        for (int32_t item : {1, 2, 3, 4, 23, 24})
            if (isT(item)) remembered[static_cast<size_t>(item)] = true;
        for (size_t j = 1; j <= n; ++j) {
            if (!(std::fabs(contim[j - 1] - column[0]) < MODEL_TIME.tolerance)) continue;
            for (int32_t item = 1; item <= 25; ++item) {
                const bool value = (item >= 5 && item <= 22) || item == 25 ? isT(item) : false;
                mask[25 * (j - 1) + static_cast<size_t>(item - 1)] =
                    std::byte{value ? uint8_t{1} : uint8_t{0}};
            }
        }
    }
    if (n > 0) {
        for (int32_t item = 1; item <= 4; ++item)
            mask[static_cast<size_t>(item - 1)] =
                std::byte{remembered[static_cast<size_t>(item)] ? uint8_t{1} : uint8_t{0}};
        for (int32_t item = 23; item <= 24; ++item)
            mask[25 * (n - 1) + static_cast<size_t>(item - 1)] =
                std::byte{remembered[static_cast<size_t>(item)] ? uint8_t{1} : uint8_t{0}};
    }
    defineMask(ARR::pmaske, mask, 25, static_cast<int32_t>(n), status);
    if (status == 0) MEMDEL(source, status);
}

// The output times that write files in a run of time units (the start when
// the run saves, the times of the save mask and of the save list, the end
// when a save mask exists, the times of the result tables and of the
// contour maps) each name their files by a label of their own: the whole
// number of time units for the saved run and the result tables, the
// truncated one for the contour maps of a mask row without a file name. Two
// output times closer than the time unit would write one set of files, the
// later replacing the earlier without a word: the first two that share a
// label are refused (INPUT 3490 names both and the label). Calendar output
// times lie whole days apart and take their dates.
void outputLabelsApart(std::span<const float> contim, int32_t& status) {
    const int32_t unit = MODEL_TIME.timeUnit;
    const size_t n = contim.size();
    if (unit >= 6 || n == 0) return;
    std::vector<bool> files(n, false), maps(n, false);
    auto mark = [&](std::vector<bool>& rows, int32_t j) {
        if (j >= 1 && static_cast<size_t>(j) <= n) rows[static_cast<size_t>(j - 1)] = true;
    };
    const bool masks = SAVE_MASK.allocated || IMASKE.allocated;
    if (masks || exists(ARR::geosav)) files[0] = true;
    if (masks) files[n - 1] = true;
    for (const SaveMaskEntry& r : SAVE_MASK.entries) mark(files, matchingRow(contim, r.time, true));
    for (const ContourJob& r : IMASKE.entries) {
        const int32_t j = matchingRow(contim, r.time, true);
        mark(files, j);
        const bool drawn = r.grid > 0 || r.line > 0 || r.graphic > 0 || r.shape > 0;
        if (drawn && FIXEDTEXT::isBlank(r.file)) mark(maps, j);
    }
    if (exists(ARR::geosav)) {
        MEMORYMOD::Binding bind(status);
        const auto saves = bind.view<const float>(ARR::geosav);
        if (!bind.ok()) return;
        for (const float t : saves) mark(files, matchingRow(contim, t, false));
    }
    // The result tables of a row are those of the first entry bound to it.
    std::vector<int32_t> bound;
    for (const ResultMaskEntry& r : RESULT_MASK.entries) {
        if (r.outputTime <= 0 || std::find(bound.begin(), bound.end(), r.outputTime) != bound.end()) continue;
        bound.push_back(r.outputTime);
        if (r.result != 0 || r.rand != 0) mark(files, r.outputTime);
    }
    auto refused = [&](const std::vector<bool>& rows, auto labelOf) {
        std::vector<std::pair<std::string, float>> seen;
        for (size_t j = 0; j < n; ++j) {
            if (!rows[j]) continue;
            const std::string label = labelOf(contim[j]);
            const auto earlier = std::find_if(seen.begin(), seen.end(), [&](const auto& e) { return e.first == label; });
            if (earlier == seen.end()) {
                seen.emplace_back(label, contim[j]);
                continue;
            }
            CatValues values;
            values.a(MODELTIMETEXT(earlier->second), 10).a(MODELTIMETEXT(contim[j]), 10).a(label, 16);
            CATMESS("INPUT", 3490, values, status);
            if (status == 0) status = 4;
            return true;
        }
        return false;
    };
    if (refused(files, [&](float t) { return unitTimeLabel(t, unit); })) return;
    refused(maps, [&](float t) { return wholeUnitsText(std::trunc(static_cast<double>(t) / timeUnitFactor(unit))); });
}

// The layer check of one grid in its own work-area block. A grid of one
// layer shows no order: it leaves the order flag as the grids before it
// set it (a magnifier of one layer in a model numbered upward).
bool layerCheck(std::string_view prefix, int32_t nc, int32_t nr, int32_t nl, int32_t& status) {
    int32_t ownOrder = 0;
    int32_t& order = nl < 2 && BUILD_INPUT.layerOrder != 0 ? ownOrder : BUILD_INPUT.layerOrder;
    return inBlock("conzuo", status, [&]() {
        const int64_t cells = int64_t{std::max(nc, 0)} * std::max(nr, 0) * std::max(nl, 0);
        auto bottoms = chunk<float>(cells);
        auto tops = chunk<float>(cells);
        auto values = chunk<float>(nl);
        auto layers = chunk<int32_t>(nl);
        if (!enoughSpace("CONTRL", status)) return false;
        CONZUO(FIXEDTEXT::fit(prefix, 8), bottoms, tops, nc, nr, nl, values, layers, order, kLayerThreshold,
               status);
        return status == 0;
    });
}

}  // namespace

void CONTRL(int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("contrl"); };

    // 1. The sub-layer entries go together.
    const bool kf2 = exists(ARR::geokf2);
    const bool kf3 = exists(ARR::geokf3);
    if ((kf2 && !exists(ARR::geom2)) || (kf3 && !exists(ARR::geom3)) || (kf3 && !kf2)) {
        CATMESS("CONTRL", 180, std::span<const int32_t>(), 0, status);
        if (status == 0) status = 4;
        return fail();
    }

    // 2. - 3. Layer geometry of the main grid and of every magnifier.
    BUILD_INPUT.layerOrder = 0;
    if (!layerCheck("geo", MODEL_SPOOL.m, MODEL_SPOOL.n, MODEL_SPOOL.l, status)) return fail();
    for (int32_t k = 1; k <= magnifierCount(); ++k) {
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
        if (r.lucode == 0) continue;
        if (!layerCheck(magnifierPrefix(k), r.nxlu, r.nylu, r.nzlu, status)) return fail();
    }

    // 4. The time list.
    const bool ok = inBlock("contim", status, [&]() {
        auto L = chunk<float>(kTimeListLimit);
        auto B = chunk<float>(kTimeListLimit);
        if (!enoughSpace("CONTRL", status)) return false;
        CONTIM(L, B, status);
        return status == 0;
    });
    if (!ok) return fail();

    // 5. The hydrograph times.
    CONGANG(status);
    if (status != 0) return fail();
}

void CONTIM(std::span<float> L, std::span<float> B, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("contim"); };
    const double start = MODEL_TIME.startTime;
    // A steady run of path lines may have no end (0) or one on its start:
    // its list ends at the start, so that no gap from time 0 up to a start
    // counted from 1900 is divided into steps of #dtpath.
    const bool steady = RUN.control.flowRegime == 1;
    const double end = steady && !(MODEL_TIME.runLength > start) ? start : MODEL_TIME.runLength;
    const bool calendar = MODEL_TIME.timeUnit == 6;
    int32_t count = 0;
    auto add = [&](float t) { return push(L, count, t, status); };

    // 1. Start and end.
    add(static_cast<float>(start));
    add(static_cast<float>(end));

    // 2. Hydrograph times: the raster of the hydrograph interval.
    const int32_t interval = MODEL_TIME.hydrographInterval;
    if (interval >= 1 && interval <= 6) {
        bool ok = true;
        if (interval <= 2) {
            const double step = interval == 1 ? 86400.0 : 604800.0;
            for (int64_t k = 1;; ++k) {
                const float t = static_cast<float>(start + static_cast<double>(k) * step);
                if (!(t <= static_cast<float>(end))) break;
                if (t > static_cast<float>(start) && !(ok = add(t))) break;
            }
        } else {
            const double steps[4] = {kMonthStep, kQuarterStep, kHalfYearStep, kYearStep};
            ok = calendarRaster(interval == 3, steps[interval - 3], start, end, add);
        }
        if (!ok) return fail();
        CONSOR(L, count);
        defineReals(ARR::contgang, L.first(static_cast<size_t>(count)), count, 0, status);
        if (status != 0) return fail();
    }

    // 3. Calendar step times of a transient run: the raster that the largest
    // step stands for.
    if (calendar && RUN.control.flowRegime != 1) {
        const double days = std::nearbyint(static_cast<double>(MODEL_TIME.dtMax) / 86400.0);
        double step = 0.0;
        bool monthly = false;
        if (days >= 28 && days <= 31) {
            step = kMonthStep;
            monthly = true;
        } else if (days >= 59 && days <= 62) {
            step = kTwoMonthStep;
        } else if (days >= 90 && days <= 93) {
            step = kQuarterStep;
        } else if (days >= 181 && days <= 183) {
            step = kHalfYearStep;
        } else if (days == 366) {
            step = kYearStep;
        }
        if (step > 0.0 && !calendarRaster(monthly, step, start, end, add)) return fail();
    }

    // 4. Recharge time rows.
    if (RECHARGE_TIMES.mode == 2 && RECHARGE_TIMES.count >= 2) {
        float year = editedDate(static_cast<float>(start), firstOfYear);
        for (;;) {
            const float next =
                editedDate(static_cast<float>(static_cast<double>(year) + kYearStep), firstOfYear);
            if (!(next > year) || !(next < static_cast<float>(end))) break;
            if (!add(next)) return fail();
            year = next;
        }
    } else if (RECHARGE_TIMES.mode == 1) {
        const size_t n =
            std::min(static_cast<size_t>(std::max(RECHARGE_TIMES.count, 0)), RECHARGE_TIMES.times.size());
        for (size_t k = 0; k < n; ++k) {
            const float t = RECHARGE_TIMES.times[k];
            if (t < static_cast<float>(end) && !add(t)) return fail();
        }
    }

    // 5. Output, save, print and isochrone times; without output times the
    // end is the only one.
    if (!exists(ARR::geoout)) {
        const float only = static_cast<float>(end);
        defineReals(ARR::geoout, std::span<const float>(&only, 1), 1, 0, status);
        if (status != 0) return fail();
    } else if (!mergeArray(ARR::geoout, L, count, B, start, end, status)) {
        return fail();
    }
    for (const char* name : {ARR::geosav, ARR::geoprt})
        if (exists(name) && !mergeArray(name, L, count, B, start, end, status)) return fail();
    if (exists(ARR::geoisoc) && RUN.control.pathMode > 0 && RUN.control.flowRegime != 1 &&
        !mergeArray(ARR::geoisoc, L, count, B, start, end, status))
        return fail();

    // 6. The legacy print-mask table.
    if (exists("&pmaske")) {
        const int32_t index = MEMNR("&pmaske");
        int32_t length = 0, d1 = 0, columns = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, columns, d3, d4, status);
        if (status != 0) return fail();
        columns = std::max(columns, 1);
        if (columns > kTimeListLimit) {
            tooManyTimes(status);
            return fail();
        }
        MEMRR2(index, B.first(static_cast<size_t>(columns)), 1, 1, 1, columns, status);
        if (status != 0) return fail();
        CONSTO(L, count, B.first(static_cast<size_t>(columns)), start, end, status);
        if (status != 0) return fail();
    }

    // 7. Times of the save masks, result masks and contour jobs.
    if (!mergeRecords(SAVE_MASK, L, count, B, start, end, status) ||
        !mergeRecords(RESULT_MASK, L, count, B, start, end, status) ||
        !mergeRecords(IMASKE, L, count, B, start, end, status))
        return fail();

    // 8. The stop time.
    if (std::fabs(MODEL_TIME.stopTime) < 1e37) {
        const float stop = static_cast<float>(MODEL_TIME.stopTime);
        CONSTO(L, count, std::span<const float>(&stop, 1), start, end, status);
        if (status != 0) return fail();
    }

    // 9. - 10. Every time row of the inputs; sorted, near-equal times dropped.
    // Whether they give a time of their own (a steady run has none).
    std::vector<float> before(L.begin(), L.begin() + count);
    std::sort(before.begin(), before.end());
    CONTRA(L, count, B, status);
    if (status != 0) return fail();
    RUNCONTROL.inputTimes = false;
    for (int32_t i = 0; i < count && !RUNCONTROL.inputTimes; ++i) {
        // The nearest of the times before it, above and below.
        const float t = L[static_cast<size_t>(i)];
        const auto above = std::lower_bound(before.begin(), before.end(), t);
        const bool near = (above != before.end() && std::fabs(static_cast<double>(*above) - t) < MODEL_TIME.tolerance) ||
                          (above != before.begin() &&
                           std::fabs(static_cast<double>(*std::prev(above)) - t) < MODEL_TIME.tolerance);
        RUNCONTROL.inputTimes = !near;
    }
    CONSOR(L, count);

    // 11. Gaps longer than the largest step are split into equal steps.
    int32_t n = 0;
    std::vector<double> exact;
    if (!splitLongGaps(L.first(static_cast<size_t>(count)), B, start, end, calendar, n, exact, status))
        return fail();

    // 12. The time list.
    RUNCONTROL.timeListLength = n;
    RUNCONTROL.times = std::move(exact);
    defineReals(ARR::contim, B.first(static_cast<size_t>(n)), n, 0, status);
    if (status != 0) return fail();
    const std::span<const float> contim = B.first(static_cast<size_t>(n));

    // 13. Save mask.
    if (SAVE_MASK.allocated || IMASKE.allocated) {
        saveMask(contim, status);
        if (status != 0) return fail();
    }

    // 14. The rows of the result masks.
    if (RESULT_MASK.allocated) {
        for (ResultMaskEntry& r : RESULT_MASK.entries) {
            const int32_t j = matchingRow(contim, r.time, false);
            r.outputTime = j == 0 ? -1 : j;
        }
        resultMaskRowsWithoutOutput(start, end);
    }
    outputLabelsApart(contim, status);
    if (status != 0) return fail();

    // 15. Print mask.
    if (exists("&pmaske")) {
        printMask(contim, status);
        if (status != 0) return fail();
    }
    status = 0;
}
