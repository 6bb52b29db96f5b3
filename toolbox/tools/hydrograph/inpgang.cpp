// The loader of a saved run's hydrograph files.
#include "inpgang.h"

#include <algorithm>
#include <filesystem>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/formats/binread.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "foundation/formats/gangturn.h"
#include "foundation/formats/running_store.h"
#include "hydrograph_data.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/work_job.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_store.h"
#include "foundation/base/utilit90.h"

namespace HYDROGRAPH {

HydrographData GNG;

WaitHooks& waitHooks() {
    static WaitHooks hooks;
    return hooks;
}

void reset() {
    GNG = HydrographData{};
    waitHooks() = WaitHooks{};
}

namespace {

using namespace GANGLINE;

constexpr std::array<std::string_view, 6> kFlowUnits = {"m3/s", "m3/min", "m3/h", "m3/d", "m3/a", "l/s"};
// The micro sign as the program's texts hold it (Windows-1252).
constexpr std::array<std::string_view, 6> kDensityUnits = {"kg/m3", "g/l", "mg/l", "\xB5g/l", "mmol/l", "mol/l"};

bool english() {
    return INSTALL.language == 1;
}

// Who loads: the hydrograph sheets (in sheet mode the lakes or the wells),
// or the table tool, which keeps the measured heads as stored (flagged
// heads 10000 below), reads the solute masses of the waters and splits
// off the measured series of the groups.
struct Variant {
    bool sheets = false, lakes = false, tables = false;
};

void readFamily(std::span<int32_t> words, std::span<double> values, std::string& path, const Variant& variant,
                int32_t& status);

// A message box of the kind with the text (the title the program's name).
void box(std::string_view text, int32_t kind) {
    const std::vector<std::string> lines = {" ", std::string(text)};
    TLV::GRWMESSG(lines, 2, kind);
}

// Allocates a series of the extents filled with the fill value; a refusal
// of storage shows the run time's text in a message box.
template <class T>
bool allocate(Series<T>& series, std::array<int32_t, 4> extent, T fill, int32_t& status) {
    series = Series<T>{};
    int64_t count = 1;
    for (const int32_t e : extent) count *= std::max(e, 1);
    try {
        series.values.assign(static_cast<size_t>(count), fill);
    } catch (const std::exception& e) {
        box(e.what(), 1);
        status = 4;
        return false;
    }
    series.extent = extent;
    series.allocated = true;
    return true;
}

// The reals of a record seen in the word buffer.
std::span<float> reals(std::span<int32_t> words, int64_t n) {
    return AREA::viewAs<float>(words).first(static_cast<size_t>(n));
}

// Whether a record of n elements of width bytes fits the buffer of capacity
// elements; else DEDADUR 10 with the shortfall in kilobytes.
bool fits(int64_t n, size_t capacity, int32_t width, int32_t& status) {
    if (n <= static_cast<int64_t>(capacity)) return true;
    const int64_t kilobytes = ((n - static_cast<int64_t>(capacity)) * width + 1023) / 1024;
    CatValues v;
    v.i(static_cast<int32_t>(std::min<int64_t>(kilobytes, std::numeric_limits<int32_t>::max())));
    CATMESS("DEDADUR", 10, v, status);
    if (status == 0) status = 4;
    return false;
}

// Defines a named array; false after the work area's message.
bool define(std::string_view name, int32_t type, int32_t length, std::array<int32_t, 4> e, int32_t& index,
            int32_t& status) {
    MEMDEF(name, type, length, e[0], e[1], e[2], e[3], index, status);
    return status == 0;
}

// The reader's state of one load.
struct Load {
    Header& h;
    std::string& path;
    std::span<int32_t> words;
    std::span<double> values;
    int32_t first = 1, last = 0;  // records of the output times read
    int32_t stored = 0;           // output times of the files (header word 3 as read)
    std::string names;            // the series names, 12 characters each

    int32_t nt() const { return last - first + 1; }
    int32_t nr() const { return h[kSeries] - h[kNodesAndWells] - h[kWaters]; }
    std::string file(std::string_view extension) {
        path = companion(path, extension);
        return path;
    }
    // Reads record r of n 4-byte values into the word buffer.
    bool record4(const std::string& f, int64_t n, int32_t r, int32_t& status) {
        if (!fits(n, words.size(), 4, status)) return false;
        MEMRECRD(f, words.first(static_cast<size_t>(n)), static_cast<int32_t>(n), r, status);
        return status == 0;
    }
    // Reads record r of n balance values (8-byte or widened 4-byte reals).
    bool record8(const std::string& f, int64_t n, int32_t r, int32_t& status) {
        if (!fits(n, values.size(), 8, status)) return false;
        if ((h[kDoubleBalances] & 1) != 0) {
            MEMRECR8(f, values, static_cast<int32_t>(n), r, status);
        } else {
            TLV::MEMRECR48(f, values, static_cast<int32_t>(n), r, status);
        }
        return status == 0;
    }
    int32_t width8() const { return (h[kDoubleBalances] & 1) != 0 ? 8 : 4; }
};

// The series of a file of n reals per record into the columns of a series.
bool readSeries(Load& load, std::string_view extension, int32_t n, Series<float>& series, int32_t& status) {
    const std::string f = load.file(extension);
    if (!holdsRecords(f, n, 4, load.last, status)) return false;
    if (!allocate(series, {n, load.nt(), 0, 0}, noValue(), status)) return false;
    for (int32_t r = load.first; r <= load.last; ++r) {
        if (!load.record4(f, n, r, status)) return false;
        const std::span<float> rec = reals(load.words, n);
        std::copy(rec.begin(), rec.end(), series.values.begin() + static_cast<ptrdiff_t>(n) * (r - load.first));
    }
    return true;
}

// The records of a file of n reals into time column k of a named real
// array of the extents (the time the last one given).
bool readNamedReals(Load& load, std::string_view extension, std::string_view name, std::array<int32_t, 4> e,
                    int32_t rank, int64_t n, int32_t& status) {
    const std::string f = load.file(extension);
    if (!holdsRecords(f, n, 4, load.last, status)) return false;
    int32_t index = 0;
    if (!define(name, MEMORYMOD::kReal, 4, e, index, status)) return false;
    for (int32_t r = load.first; r <= load.last; ++r) {
        if (!load.record4(f, n, r, status)) return false;
        const std::span<const float> rec = reals(load.words, n);
        const int32_t k = r - load.first + 1;
        if (rank == 2) MEMWR2(index, rec, 1, e[0], k, k, status);
        if (rank == 3) MEMWR3(index, rec, 1, e[0], 1, e[1], k, k, status);
        if (rank == 4) MEMWR4(index, rec, 1, e[0], 1, e[1], 1, e[2], k, k, status);
        if (status != 0) return false;
    }
    return true;
}

// The balance records of a file of a b values into the planes of a named
// double array (a, b, n_t).
bool readNamedBalances(Load& load, std::string_view extension, std::string_view name, int32_t a, int32_t b,
                       int32_t& status) {
    const std::string f = load.file(extension);
    const int64_t n = int64_t{a} * b;
    if (!holdsRecords(f, n, load.width8(), load.last, status)) return false;
    int32_t index = 0;
    if (!define(name, MEMORYMOD::kDouble, 8, {a, b, load.nt(), 0}, index, status)) return false;
    for (int32_t r = load.first; r <= load.last; ++r) {
        if (!load.record8(f, n, r, status)) return false;
        const int32_t k = r - load.first + 1;
        MEMWD3(index, load.values.first(static_cast<size_t>(n)), 1, a, 1, b, k, k, status);
        if (status != 0) return false;
    }
    return true;
}

// The names record: series names, balance-area numbers, observation-well
// names, balance-class keys, balance-group names, group names.
bool readNames(Load& load, int32_t& status) {
    Header& h = load.h;
    const int32_t N = h[kSeries], A = std::max(h[kAreas] - 1, 0), M = h[kWells], K = h[kKeyedAreas];
    const int32_t G = h[kGroups], P = h[kBalanceGroups];
    const int32_t wellWords = h[kWellNameLength] == 16 ? 4 : 3;
    int64_t L = 3 * int64_t{N} + A + int64_t{wellWords} * M + 3 * int64_t{K} + 2 * int64_t{G};
    const std::string f = load.file("nam");
    int32_t groupWords = 0;
    if (h[kGroupVariant] == 7 && P > 0) {
        groupWords = GETFILLN(f) / 4 == L + P ? 1 : 2;
        L += int64_t{groupWords} * P;
    }
    if (L == 0) return true;
    if (!holdsRecords(f, L, 4, 1, status) || !load.record4(f, L, 1, status)) return false;
    const std::span<const int32_t> w = load.words.first(static_cast<size_t>(L));
    size_t at = 0;
    auto text = [&](int32_t count, int32_t wordsEach) {
        std::string t;
        MOVITC(w.subspan(at, static_cast<size_t>(count) * wordsEach), t, 4 * count * wordsEach);
        at += static_cast<size_t>(count) * wordsEach;
        return t;
    };
    int32_t index = 0;
    load.names = text(N, 3);
    if (N > 0) {
        if (!define(ARR::georbn, MEMORYMOD::kCharacter, 12, {N, 0, 0, 0}, index, status)) return false;
        MEMWC1(index, load.names, 1, N, status);
        if (status != 0) return false;
    }
    if (A > 0) {
        if (!define(ARR::geobln, MEMORYMOD::kInteger, 4, {A, 0, 0, 0}, index, status)) return false;
        MEMWI1(index, w.subspan(at, static_cast<size_t>(A)), 1, A, status);
        if (status != 0) return false;
    }
    at += static_cast<size_t>(A);
    const std::string wells = text(M, wellWords);
    GNG.gngpnam.clear();
    for (int32_t j = 0; j < M; ++j)
        GNG.gngpnam.push_back(FIXEDTEXT::fit(wells.substr(static_cast<size_t>(4 * wellWords * j), 4 * wellWords), 16));
    if (K > 0 && MEMNR(ARR::geoblkn) == 0) {
        if (!define(ARR::geoblkn, MEMORYMOD::kInteger, 4, {3, K, 0, 0}, index, status)) return false;
        MEMWI2(index, w.subspan(at, 3 * static_cast<size_t>(K)), 1, 3, 1, K, status);
        if (status != 0) return false;
    }
    at += 3 * static_cast<size_t>(K);
    if (groupWords > 0) {
        const std::string groups = text(P, groupWords);
        if (MEMNR(ARR::geobilgn) == 0) {
            std::string fitted;
            for (int32_t p = 0; p < P; ++p)
                fitted += FIXEDTEXT::fit(groups.substr(static_cast<size_t>(4 * groupWords * p), 4 * groupWords), 8);
            if (!define(ARR::geobilgn, MEMORYMOD::kCharacter, 8, {P, 0, 0, 0}, index, status)) return false;
            MEMWC1(index, fitted, 1, P, status);
            if (status != 0) return false;
        }
    }
    const std::string groupNames = text(G, 2);
    if (G > 0 && MEMNR(ARR::geogroun) == 0) {
        if (!define(ARR::geogroun, MEMORYMOD::kCharacter, 8, {G, 0, 0, 0}, index, status)) return false;
        MEMWC1(index, groupNames, 1, G, status);
        if (status != 0) return false;
    }
    return true;
}

int32_t riverSeries(const Load& load) {
    return riverSeriesOf(load.h, load.names);
}

// The output times: all of them, or the range of dates the user chooses.
bool readTimes(Load& load, bool tables, int32_t& status) {
    Header& h = load.h;
    load.first = 1;
    load.last = h[kTimesWritten];
    if (MEMNR(ARR::geotg) != 0 || load.last < 1) return true;
    const int32_t T = h[kTimesWritten];
    int32_t all = 0, index = 0;
    if (!define(ARR::allOutputTimes, MEMORYMOD::kReal, 4, {T, 0, 0, 0}, all, status)) return false;
    const std::string f = load.file("tim");
    std::vector<float> times(static_cast<size_t>(T));
    if (h[kTimeUnit] != 6) {
        if (!holdsRecords(f, T, 4, 1, status) || !load.record4(f, T, 1, status)) return false;
        const std::span<const float> rec = reals(load.words, T);
        std::copy(rec.begin(), rec.end(), times.begin());
        MEMDEL(all, status);
        if (status != 0) return false;
        if (!define(ARR::geotg, MEMORYMOD::kReal, 4, {T, 0, 0, 0}, index, status)) return false;
        MEMWTR(index, times, status);
        return status == 0;
    }
    const int64_t n = 3 * int64_t{T};
    if (!holdsRecords(f, n, 4, 1, status) || !load.record4(f, n, 1, status)) return false;
    std::string texts;
    MOVITC(load.words.first(static_cast<size_t>(n)), texts, static_cast<int32_t>(4 * n));
    if (TLVDATA.refdate == 0.0) {
        std::string firstDate = texts.substr(0, 10);
        GEODAD(firstDate, TLVDATA.refdate, 1);
    }
    std::vector<std::string> dates;
    for (int32_t i = 0; i < T; ++i) {
        std::string date = texts.substr(12 * static_cast<size_t>(i), 12);
        dates.push_back(date.substr(0, 10));
        TLV::GEODAT(date, times[static_cast<size_t>(i)], 1);
    }
    MEMWTR(all, times, status);
    if (status != 0) return false;
    // The first field starts blank, so that Return (no first date) takes
    // every date; the second holds the last date, so that a first date
    // alone takes the dates from it to the end. The table tool's prompt
    // has a leading blank.
    int32_t second = T;
    const std::string prompt = std::string(tables ? " " : "") +
                               (english() ? "Available dates (Return: Select all):"
                                          : "Verf\xFCgbare Zeitpunkte (Keine Vorgabe: Alle)");
    const int32_t chosen = TLV::GETSELK2(prompt, english() ? "to" : "bis", dates, T, "", second, true);
    if (chosen >= 1 && chosen <= T) {
        load.first = chosen;
        load.last = second >= 1 && second <= T ? second : chosen;
        // A range chosen from its end is the same range.
        if (load.last < load.first) std::swap(load.first, load.last);
    }
    if (!define(ARR::geotg, MEMORYMOD::kReal, 4, {load.nt(), 0, 0, 0}, index, status)) return false;
    MEMWTR(index, std::span<const float>(times).subspan(static_cast<size_t>(load.first - 1), load.nt()), status);
    if (status != 0) return false;
    h[kTimesWritten] = load.nt();
    return true;
}

// The observation wells' series of a file (.peg or .peq) with the smallest
// and largest value of each well.
bool readWells(Load& load, std::string_view extension, Series<float>& series, Series<float>& extremes, bool shift,
               int32_t& status) {
    const int32_t M = load.h[kWells];
    const std::string f = load.file(extension);
    if (!holdsRecords(f, 2 * int64_t{M}, 4, load.last, status)) return false;
    if (!allocate(series, {M, 2, load.nt(), 0}, noValue(), status)) return false;
    if (!allocate(extremes, {2, M, 0, 0}, 0.0f, status)) return false;
    for (int32_t k = 1; k <= M; ++k) {
        extremes.at(1, k) = 1.0e38f;
        extremes.at(2, k) = -1.0e38f;
    }
    auto account = [&](int32_t k, float z) {
        extremes.at(1, k) = std::min(extremes.at(1, k), z);
        extremes.at(2, k) = std::max(extremes.at(2, k), z);
    };
    for (int32_t r = load.first; r <= load.last; ++r) {
        if (shift) {
            // A single output time is the whole way at once.
            const float done = load.last > load.first ? 20.0f * static_cast<float>(r - load.first) /
                                                            static_cast<float>(load.last - load.first)
                                                      : 20.0f;
            TLV::GEOWORK(english() ? "Read measurements" : "Lese Messwerte", 80.0f + done);
        }
        if (!load.record4(f, 2 * int64_t{M}, r, status)) return false;
        const std::span<float> rec = reals(load.words, 2 * int64_t{M});
        for (int32_t k = 1; k <= M; ++k) {
            if (shift) {
                float& z = rec[static_cast<size_t>(M + k - 1)];
                if (z > kGroupLimit && z != 0.0f) {
                    if (z < -5000.0f) z += 10000.0f;
                    if (z <= 1.0e6f) account(k, z);
                }
            } else {
                for (const float z : {rec[static_cast<size_t>(k - 1)], rec[static_cast<size_t>(M + k - 1)]})
                    if (z > kGroupLimit && z != 0.0f) account(k, z);
            }
        }
        std::copy(rec.begin(), rec.end(),
                  series.values.begin() + static_cast<ptrdiff_t>(2) * M * (r - load.first));
    }
    return true;
}

// The table tool's choice of the large groups when the work area is short:
// besides the series of boundary conditions, wells and waters only the
// balances, the lakes' limnology values or the measured values are read.
// False (status 1 after "User abort") when the user chooses none.
bool chooseGroups(Load& load, int32_t& status) {
    Header& h = load.h;
    int64_t freeWords = 0;
    AREAFR(freeWords);
    const double F = 2.0 * static_cast<double>(freeWords);
    const double w1 = h[kComponents], w2 = h[kExtraValues], w6 = h[kAreas], w10 = h[kWells], w11 = h[kKeyedAreas];
    const double D = load.nt() * (2 * w10 * (w1 + w2 + 1) + (w1 + 1) * w11 + 6 * w6);
    if (!(static_cast<float>(D) > 0.9f * static_cast<float>(F))) return true;
    const bool en = english();
    std::vector<std::string> items = {en ? "All balances" : "Alle Bilanzen",
                                      en ? "Limnology lakes" : "Limnologie Seen",
                                      en ? "Measured values" : "Messwerten"};
    for (auto& item : items) item = FIXEDTEXT::fit(item, 20);
    const int32_t chosen = TLV::GETSELKT(en ? "Output of BC, wells, lakes and" : "Neben RB, Brunnen und Gew\xE4ssern Ausgabe von",
                                         items, 3, items[2]);
    switch (chosen) {
        case 1:
            h[kBalanceGroups] = 0;
            h[kWells] = 0;
            return true;
        case 2:
            h[kWells] = 0;
            h[kKeyedAreas] = 0;
            return true;
        case 3:
            h[kBalanceGroups] = 0;
            h[kKeyedAreas] = 0;
            return true;
        default:
            break;
    }
    box(en ? "User abort" : "Nutzerabbruch", 1);
    status = 1;
    return false;
}

// The solute masses of the surface waters ("gangline.res", written by
// transport runs with waters) into "tramares" (4, waters, components,
// times): volume inflow, mass inflow, volume outflow, mass outflow. A file
// whose records are not of the size the header gives is damaged.
bool readSoluteMasses(Load& load, int32_t& status) {
    const Header& h = load.h;
    bool failed = false;
    const std::string res = companion(load.path, "res");
    if (!fileExists(res, failed) || failed) return true;
    const int32_t waters = h[kWaters], components = h[kComponents];
    const int64_t n = 4 * int64_t{waters} * components;
    if (n <= 0 || (n < 8192 && GETFILLN(res) != 4 * n * load.stored)) {
        damagedFile(res, status);
        return false;
    }
    return readNamedReals(load, "res", ARR::tramares, {4, waters, components, load.nt()}, 4, n, status);
}

// Splits the measured series of the boundary and well groups (master
// records of kind -3 in "pegstamm" beside the header) off the measured
// series: their names and both value sets of "gangline.peq" go to the
// group series, the other series keep their order. Groups without measured
// flows have nothing to split: a message, and nothing is split.
bool splitGroups(Load& load, int32_t& status) {
    Header& h = load.h;
    GNG.gnggflg = false;
    GNG.gnggix.clear();
    GNG.gnggnam.clear();
    GNG.gnggval = Series<float>{};
    const int32_t M = h[kWells];
    if (M <= 0 || h[kGroups] <= 0) return true;
    const size_t cut = load.path.find_last_of(INSTALL.pathSeparator);
    // The engine names the file of the master records after their array.
    const std::string stamm =
        (cut == std::string::npos ? std::string() : load.path.substr(0, cut + 1)) + std::string(ARR::pegstamm);
    bool failed = false;
    if (!fileExists(stamm, failed) || failed) return true;
    MESSSTELLEN::PEGST2PEGTYPE(stamm, status);
    if (status != 0) return false;
    const std::vector<MESSSTELLEN::T_PEGSTAMM>& records = MESSSTELLEN::PEGSTAMM.record;
    if (!MESSSTELLEN::PEGSTAMM.allocated || records.empty()) return true;
    auto masterName = [&](int32_t i) {
        return i <= static_cast<int32_t>(records.size()) ? FIXEDTEXT::fit(records[static_cast<size_t>(i - 1)].name, 16)
                                                         : GNG.gngpnam[static_cast<size_t>(i - 1)];
    };
    for (int32_t i = 1; i <= M && i <= static_cast<int32_t>(records.size()); ++i)
        if (records[static_cast<size_t>(i - 1)].kind == -3) GNG.gnggix.push_back(i);
    const int32_t ngroup = static_cast<int32_t>(GNG.gnggix.size());
    if (ngroup == 0) return true;
    if (!GNG.gngpeq.allocated) {
        GNG.gnggix.clear();
        const std::string peq = companion(load.path, "peq");
        fileMessage("DEDADUR", 190, peq, status);
        if (status == 0) status = 4;
        return false;
    }
    const int32_t nt = load.nt();
    if (!allocate(GNG.gnggval, {ngroup, 2, nt, 0}, noValue(), status)) return false;
    for (int32_t g = 1; g <= ngroup; ++g) {
        const int32_t i = GNG.gnggix[static_cast<size_t>(g - 1)];
        GNG.gnggnam.push_back(masterName(i));
        for (int32_t k = 1; k <= nt; ++k)
            for (int32_t v = 1; v <= 2; ++v) GNG.gnggval.at(g, v, k) = GNG.gngpeq.at(i, v, k);
    }
    // The series that stay, in their order.
    std::vector<int32_t> kept;
    for (int32_t i = 1; i <= M; ++i)
        if (!std::binary_search(GNG.gnggix.begin(), GNG.gnggix.end(), i)) kept.push_back(i);
    const int32_t left = static_cast<int32_t>(kept.size());
    auto compact = [&](Series<float>& series) {
        if (!series.allocated) return true;
        Series<float> rest;
        if (!allocate(rest, {left, 2, nt, 0}, noValue(), status)) return false;
        for (int32_t j = 1; j <= left; ++j)
            for (int32_t k = 1; k <= nt; ++k)
                for (int32_t v = 1; v <= 2; ++v) rest.at(j, v, k) = series.at(kept[static_cast<size_t>(j - 1)], v, k);
        series = std::move(rest);
        return true;
    };
    if (!compact(GNG.gngpeg) || !compact(GNG.gngpeq)) return false;
    std::vector<std::string> names;
    for (const int32_t i : kept) names.push_back(masterName(i));
    GNG.gngpnam = std::move(names);
    // The property values of the wells that stay.
    if (const int32_t pem = MEMNR(ARR::geopemt); pem != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(pem, length, d1, d2, d3, d4, status);
        if (status != 0) return false;
        std::vector<float> all(static_cast<size_t>(d1) * d2 * d3 * std::max(d4, 1));
        MEMRDR(pem, all, status);
        if (status != 0) return false;
        std::vector<float> rest;
        rest.reserve(static_cast<size_t>(left) * d2 * d3 * std::max(d4, 1));
        for (int64_t plane = 0; plane < int64_t{d2} * d3 * std::max(d4, 1); ++plane)
            for (const int32_t i : kept) rest.push_back(all[static_cast<size_t>(plane * d1 + (i - 1))]);
        MEMDEL(pem, status);
        if (status != 0) return false;
        int32_t index = 0;
        if (left > 0) {
            if (!define(ARR::geopemt, MEMORYMOD::kReal, 4, {left, d2, d3, d4}, index, status)) return false;
            MEMWTR(index, rest, status);
            if (status != 0) return false;
        }
    }
    h[kWells] = left;
    GNG.gnggflg = true;
    return true;
}

}  // namespace

int32_t riverSeriesOf(const GANGLINE::Header& h, std::string_view names) {
    if (h[kSeries] - h[kNodesAndWells] - h[kWaters] <= 0 || names.size() < 12 * static_cast<size_t>(h[kSeries]))
        return 0;
    int32_t count = 0;
    for (int32_t i = 1; i <= h[kNodesAndWells]; ++i) {
        const std::string_view a = names.substr(12 * static_cast<size_t>(i - 1), 3);
        for (int32_t k = h[kNodesAndWells] + h[kWaters] + 1; k <= h[kSeries]; ++k) {
            if (names.substr(12 * static_cast<size_t>(k - 1), 3) == a) {
                ++count;
                break;
            }
        }
    }
    return count;
}

bool lakeVariant(const std::string& path, GANGLINE::Header& h, int32_t& status) {
    if (h[kBalanceGroups] <= 0) return true;
    int32_t variant = 0;
    for (const int32_t v : {7, 6, 5}) {
        const std::string lake = companion(path, groupExtension(v));
        bool failed = false;
        const bool there = fileExists(lake, failed);
        if (failed) {
            fileMessage("DEDADUR", 20, lake, status);
            if (status == 0) status = 4;
            return false;
        }
        if (there) {
            variant = v;
            break;
        }
    }
    h[kGroupVariant] = variant;
    if (variant == 0) h[kBalanceGroups] = 0;
    return true;
}

std::string_view flowUnitText(int32_t unit) {
    return unit >= 1 && unit <= 6 ? kFlowUnits[static_cast<size_t>(unit - 1)] : std::string_view();
}

std::string_view densityUnitText(int32_t unit) {
    return unit >= 1 && unit <= 6 ? kDensityUnits[static_cast<size_t>(unit - 1)] : std::string_view();
}

bool savedRunHeader(std::string& path, int32_t& status) {
    status = 0;
    std::string save;
    int32_t sp = 0, blk = 0;
    TLV::FILENAME("geosav", save, sp, blk, status);
    if (status != 0) return false;
    save = FIXEDTEXT::trimRight(save);
    const char separator = INSTALL.pathSeparator;
    if (save.empty() || save.back() != separator) save += separator;
    path = save + "save" + separator + "gangline.inf";
    return true;
}

HydrographTurn::HydrographTurn(bool tables)
    : turn_(GANGTURN::kToolbox, GANGTURN::kEngine, TLV::BINWRITE), tables_(tables) {
    folder_ = GANGTURN::markerFolder();
}

bool HydrographTurn::take(bool& cancelled, int32_t& status) {
    status = 0;
    cancelled = false;
    auto notice = [&](bool leftBehind, int32_t, int32_t& shown) {
        shown = 0;
        // An engine that ended while it held its turn holds nothing.
        if (leftBehind) return;
        const bool goOn = waitHooks().goOn != nullptr
                              ? waitHooks().goOn()
                              : TLV::DAFFIRM(english() ? (tables_
                                                              ? "Wait until Veldra has written hydrographs.\nGo on waiting?"
                                                              : "Wait until Veldra has written the hydrographs.\nGo on waiting?")
                                                       : "Warte bis Veldra die Ganglinien geschrieben hat.\nWeiter warten?",
                                             2);
        if (!goOn) {
            cancelled = true;
            shown = -1;
        }
    };
    const GANGTURN::WaitSettings wait{waitHooks().stepMilliseconds, std::numeric_limits<double>::infinity()};
    std::error_code ec;
    const bool there = std::filesystem::exists(folder_, ec);
    const bool taken = turn_.take(folder_, wait, notice, status);
    folderMade_ = !there && std::filesystem::exists(folder_, ec);
    if (taken) return true;
    removeMadeFolder();
    if (cancelled) {
        status = 0;
        return false;
    }
    if (status == 0) {
        fileMessage("TALVERON", 30, turn_.marker(), status);
        if (status == 0) status = 4;
    }
    return false;
}

void HydrographTurn::removeMadeFolder() {
    if (!folderMade_) return;
    folderMade_ = false;
    std::error_code ec;
    std::filesystem::remove(folder_, ec);  // only an empty folder goes
}

bool HydrographTurn::giveBack() {
    int32_t released = 0;
    if (turn_.giveBack(released)) {
        removeMadeFolder();
        return true;
    }
    int32_t shown = 0;
    fileMessage("TALVERON", 30, turn_.marker(), shown);
    return false;
}

namespace {

// The files of a run under way, read from its store while it runs
// (RUNNINGSTORE::liveFolder); the caller's path gets its own folder back on
// every way out, with the extension of the last file read.
class LiveSource {
  public:
    explicit LiveSource(std::string& path) : path_(path), width_(path.size()) {
        const std::string given = FIXEDTEXT::trimRight(path);
        const std::string live = RUNNINGSTORE::liveFile(given);
        if (live == given) return;
        folder_ = given.substr(0, given.find_last_of('/') + 1);
        path_ = live;
        moved_ = true;
    }
    ~LiveSource() {
        if (!moved_) return;
        const std::string read = FIXEDTEXT::trimRight(path_);
        path_ = FIXEDTEXT::fit(folder_ + read.substr(read.find_last_of('/') + 1), std::max(width_, folder_.size() + 12));
    }
    LiveSource(const LiveSource&) = delete;
    LiveSource& operator=(const LiveSource&) = delete;

  private:
    std::string& path_;
    size_t width_;
    std::string folder_;
    bool moved_ = false;
};

void load(std::string& path, const Variant& variant, int32_t& status) {
    status = 0;
    GNG.loaded = false;
    const bool sheets = variant.sheets, lakes = variant.lakes;
    const std::string_view routine = variant.tables ? "inpgasci" : "inpgang";
    auto fail = [&] { CATERR(routine); };

    // 1. The turn on the files, given back on every way out.
    HydrographTurn turn(variant.tables);
    bool cancelled = false;
    if (!turn.take(cancelled, status)) {
        if (cancelled) return;
        return fail();
    }
    auto giveBack = [&] { return turn.giveBack(); };
    const LiveSource source(path);

    // 2. The header.
    bool failed = false;
    if (!fileExists(FIXEDTEXT::trimRight(path), failed)) {
        fileMessage("DEDADUR", 20, path, status);
        if (status == 0) status = 4;
        // A file that is not there (no failing inquiry): the run wrote no
        // hydrographs, and what gives them.
        if (!failed) {
            int32_t shown = 0;
            CATMESS("DEDADUR", 21, CatValues(), shown);
        }
        giveBack();
        return fail();
    }
    FamilyHeader family;
    if (!readFamilyHeader(path, "DEDADUR", family, status)) {
        if (status == 0) status = 4;
        giveBack();
        return fail();
    }
    if (family.fileWords > kHeaderWords) {
        int32_t shown = 0;
        fileMessage("DEDADUR", 110, path, shown);
    }
    Header& h = GNG.ganghead;
    h = family.word;
    const double R = static_cast<double>(h[kSeries]) - h[kNodesAndWells] - h[kWaters];
    for (const Word w : {kSeries, kComponents, kExtraValues, kTimesWritten, kAreas, kNodesAndWells, kWaters,
                         kBalanceGroups, kWells, kKeyedAreas, kGroups}) {
        if (h[w] < 0) failed = true;
    }
    if (failed || R < 0) {
        damagedFile(path, status);
        giveBack();
        return fail();
    }
    GNG.units.timekind = h[kTimeUnit];
    GNG.units.qunitfile = h[kFlowUnit];
    GNG.units.hnoffset = 0.0f;

    // 3. The units.
    float offset = 0.0f;
    TLV::GETVALUE(english() ? "Output in m HN (m NHN - 0,xx):" : "Ausgabe in m HN (m NHN - 0,xx):", 0.0f, 0.5f, offset);
    GNG.units.hnoffset = offset < kNoValueLimit ? 0.0f : offset;
    const std::vector<std::string> flows(kFlowUnits.begin(), kFlowUnits.end());
    const int32_t flow = TLV::GETSELKT(english() ? (variant.tables ? "Output volume flux in" : "Output volume flow in")
                                                 : "Ausgabe Volumenstrom in",
                                       flows, 6, flowUnitText(h[kFlowUnit]));
    // Without a choice the table tool and the sheets keep the unit the run
    // stored (so that an unattended batch of sheets shows the run's own
    // unit); the graphs take m3/min.
    if (flow >= 1 && flow <= 6) {
        h[kFlowUnit] = flow;
    } else if (!(variant.tables || variant.sheets) || h[kFlowUnit] < 1 || h[kFlowUnit] > 6) {
        h[kFlowUnit] = 2;
    }
    GNG.units.rhounit = 3;
    if (h[kComponents] > 0) {
        const std::vector<std::string> densities(kDensityUnits.begin(), kDensityUnits.end());
        const int32_t rho = TLV::GETSELKT(english() ? "Output partial density in" : "Ausgabe Partialdichte in",
                                          densities, 6, densityUnitText(GNG.units.rhounit));
        if (rho >= 1 && rho <= 6) GNG.units.rhounit = rho;
    }

    // 4. The lake file present.
    if (!lakeVariant(path, h, status)) {
        giveBack();
        return fail();
    }

    // 5. The work chunk for the largest record, counted in doubles so that
    // no product of a damaged header's counts overflows.
    const double w0 = h[kSeries], w1 = h[kComponents], w2 = h[kExtraValues], w3 = h[kTimesWritten];
    const double w6 = h[kAreas], w7 = h[kNodesAndWells], w8 = h[kWaters], w9 = h[kBalanceGroups];
    const double w10 = h[kWells], w11 = h[kKeyedAreas], w12 = h[kGroups];
    const double A = 3 * (w0 + w10 + w11) + 2 * (w9 + w12) + w6 + (h[kWellNameLength] == 16 ? w10 : 0.0);
    const double B = std::max({2 * w10 * (w1 + w2), 2 * w10, w0 * w1, 3 * w3});
    double size2 = std::max(6 * w6, (w1 + 1) * w11);
    if (!sheets || lakes) size2 = std::max(size2, w8 * (w0 - w7 + 2 * w9 + 7));
    // The table tool's solute masses of the waters pass the same chunk.
    const double size1 = std::max({A, B, variant.tables ? 4 * w8 * w1 : 0.0});
    constexpr double kLongest = std::numeric_limits<int32_t>::max();
    if (size1 > kLongest || size2 > kLongest) {
        damagedFile(path, status);
        giveBack();
        return fail();
    }
    std::span<int32_t> words;
    std::span<double> values;
    int64_t shortfall = 0;
    if (!openBuffer(static_cast<int64_t>(size1), static_cast<int64_t>(size2), words, values, shortfall, status)) {
        if (status == 0) {
            CatValues v;
            v.i(static_cast<int32_t>(std::min<int64_t>((-shortfall * 8 + 1023) / 1024, 99999)));
            CATMESS("DEDADUR", 10, v, status);
            if (status == 0) status = 4;
        }
        giveBack();
        return fail();
    }
    readFamily(words, values, path, variant, status);
    int32_t closed = 0;
    AREABCLS("inpgang", closed);
    if (status == 0) status = closed;
    const bool released = giveBack();
    if (status != 0) return fail();
    if (!released) {
        status = 4;
        return fail();
    }
    GNG.loaded = true;
}

void readFamily(std::span<int32_t> words, std::span<double> values, std::string& path, const Variant& variant,
                int32_t& status) {
    status = 0;
    const bool sheets = variant.sheets, lakes = variant.lakes;
    const std::string_view routine = variant.tables ? "inpgascr" : "inpgangr";
    auto fail = [&] { CATERR(routine); };
    Header& h = GNG.ganghead;
    Load load{h, path, words, values, 1, 0, 0, {}};
    load.stored = h[kTimesWritten];
    // A file that stops the reading, or a question cancelled on the way,
    // ends the job: the bar goes as the job goes.
    WorkJob job(english() ? "Read hydrographs" : "Lese Ganglinien");
    job.step(1.0f);
    if (!readNames(load, status)) return fail();
    h[kRiverNodes] = riverSeries(load);
    if (!readTimes(load, variant.tables, status)) return fail();
    const int32_t N = h[kSeries], nt = load.nt();
    if (nt >= 1) {
        job.step("Read h(t)", 15.0f);
        if (N > 0 && !readSeries(load, "hra", N, GNG.gnghra, status)) return fail();
        job.step("Read q(t)", 30.0f);
        if (N > 0 && !readSeries(load, "qra", N, GNG.gngqra, status)) return fail();
        job.step("Read qfluss(t)", 40.0f);
        if (h[kRiverNodes] > 0) {
            const std::string qfl = load.file("qfl");
            const int64_t held = load.stored > 0 ? GETFILLN(qfl) / (4 * int64_t{load.stored}) : 0;
            if (held < h[kRiverNodes]) {
                box("Datenbasis Flie\xDFgew\xE4sser inkorrekt", 2);
                h[kRiverNodes] = static_cast<int32_t>(std::max<int64_t>(held, 0));
            }
            if (h[kRiverNodes] > 0 && !readSeries(load, "qfl", h[kRiverNodes], GNG.gngqfl, status)) return fail();
        }
        if (variant.tables) job.step("Read qgr(t)", 50.0f);
        if (h[kGroups] > 0 &&
            !readNamedReals(load, "qgr", ARR::geoqgr, {h[kGroups], nt, 0, 0}, 2, h[kGroups], status))
            return fail();
        if (h[kComponents] + h[kExtraValues] > 0 && N > 0 && h[kComponents] > 0) {
            job.step("Read rho(t)", 60.0f);
            if (!readNamedReals(load, "eig", ARR::geoeigt, {N, h[kComponents], nt, 0}, 3,
                                int64_t{N} * h[kComponents], status))
                return fail();
        }
    }
    if (variant.tables && nt >= 1 && !chooseGroups(load, status)) return;
    if (sheets) {
        h[kKeyedAreas] = 0;
        if (lakes) {
            h[kWells] = 0;
        } else {
            h[kBalanceGroups] = 0;
        }
    }
    if (nt >= 1 && (h[kAreas] > 0 || h[kKeyedAreas] > 0 || h[kBalanceGroups] > 0)) {
        job.step(english() ? "Read balances" : "Lese Bilanzen", 70.0f);
        if (h[kAreas] > 0 && !readNamedBalances(load, "bil", ARR::geobir, 6, h[kAreas], status)) return fail();
        if (h[kKeyedAreas] > 0 &&
            !readNamedBalances(load, "bib", ARR::geobik, h[kComponents] + 1, h[kKeyedAreas], status))
            return fail();
        if (variant.tables && h[kKeyedAreas] == 0) {
            if (const int32_t keys = MEMNR(ARR::geoblkn); keys != 0) {
                MEMDEL(keys, status);
                if (status != 0) return fail();
            }
        }
        if (h[kBalanceGroups] > 0 && h[kWaters] > 0) {
            const int32_t nv = load.nr() + 2 * h[kBalanceGroups] + h[kWaters] + h[kGroupVariant];
            const int64_t n = int64_t{nv} * h[kWaters];
            const std::string f = load.file(groupExtension(h[kGroupVariant]));
            if (!holdsRecords(f, n, load.width8(), load.last, status)) return fail();
            int32_t refused = 0;
            if (!allocate(GNG.gnglake, {nv, h[kWaters], nt, 0}, -1.0e38, refused)) {
                CatValues v;
                CATMESS("TALVERON", 160, v, status);
                if (status == 0) status = 4;
                return fail();
            }
            for (int32_t r = load.first; r <= load.last; ++r) {
                if (!load.record8(f, n, r, status)) return fail();
                std::copy_n(load.values.begin(), n,
                            GNG.gnglake.values.begin() + static_cast<ptrdiff_t>(n) * (r - load.first));
            }
        }
    }
    if (variant.tables && nt >= 1 && !readSoluteMasses(load, status)) return fail();
    if (nt >= 1 && h[kWells] > 0) {
        job.step(english() ? "Read measurements" : "Lese Messwerte", 80.0f);
        if (!readWells(load, "peg", GNG.gngpeg, GNG.gngpegmm, !variant.tables, status)) return fail();
        // The flows of an earlier run are no flows of this one.
        GNG.gngpeq = Series<float>{};
        GNG.gngpeqmm = Series<float>{};
        bool failed = false;
        if (fileExists(companion(path, "peq"), failed) &&
            !readWells(load, "peq", GNG.gngpeq, GNG.gngpeqmm, false, status))
            return fail();
        const int32_t C = h[kComponents] + h[kExtraValues];
        if (C > 0) {
            if (sheets && h[kComponents] != 1 && h[kExtraValues] != 0) {
                box(english() ? "Tlvgangp can only be used for nrho <= 1"
                              : "Tlvgangp kann nur f\xFCr nrho <= 1 genutzt werden",
                    1);
                status = 1;
                return;
            }
            if (!readNamedReals(load, "pem", ARR::geopemt, {h[kWells], 2, C, nt}, 4, 2 * int64_t{h[kWells]} * C,
                                status))
                return fail();
        }
    }
    h[kTimesWritten] = nt;
    if (variant.tables && !splitGroups(load, status)) return fail();
    job.finish(english() ? "End" : "Ende");
}

}  // namespace

void INPGANG(std::string& path, bool sheets, bool lakes, int32_t& status) {
    load(path, Variant{sheets, lakes, false}, status);
}

void INPGANGR(std::span<int32_t> words, std::span<double> values, std::string& path, bool sheets, bool lakes,
              int32_t& status) {
    readFamily(words, values, path, Variant{sheets, lakes, false}, status);
}

void INPGASCI(std::string& path, int32_t& flag, int32_t& status) {
    load(path, Variant{false, false, true}, status);
    if (status == 0 && GNG.loaded) flag = -1;
}

}  // namespace HYDROGRAPH

VELDRA_SUBSYSTEM(toolbox_hydrograph_data, HYDROGRAPH::reset)
