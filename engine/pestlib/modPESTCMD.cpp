#include "modPESTCMD.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/register/gangdata.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "engine/input/inpgang.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "engine/input/subinp.h"
#include "engine/input/subinp_reader.h"
#include "engine/input/subinp_readers.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "engine/input/zones.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/messagepath.h"

namespace PESTCOUPLING {

State STATE;

void reset() {
    STATE = State{};
}

}  // namespace PESTCOUPLING

VELDRA_SUBSYSTEM(pestcoupling, PESTCOUPLING::reset)

namespace PESTCOUPLING {

namespace {

// A number of PEST's files, which PEST reads at their blanks: Fw.d where
// it fits (its single-precision text), otherwise a blank and the number
// with fewer decimals, or whole (NUMBERFIT::column).
std::string pestNumber(float value, int32_t w, int32_t d) {
    const std::string text = EDIT::F(value, w, d);
    if (text.size() == static_cast<size_t>(w) && (text[0] == ' ' || !std::isfinite(value))) return text;
    return NUMBERFIT::column(value, w, d).text;
}

// A reading in PEST's files, which PEST reads at their blanks: F10.3 where
// three decimals give the reading back, else with as many decimals as the
// reading has (its shortest text that reads back as the single-precision
// value, 32.01162) in a field wide enough for it and one blank before it.
std::string readingNumber(float value) {
    if (!std::isfinite(value)) return pestNumber(value, 10, 3);
    char text[64];
    const auto shortest = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (shortest.ec != std::errc{}) return pestNumber(value, 10, 3);
    const std::string_view digits(text, static_cast<size_t>(shortest.ptr - text));
    const size_t point = digits.find('.');
    const int32_t decimals =
        std::max(3, point == std::string_view::npos ? 0 : static_cast<int32_t>(digits.size() - point - 1));
    std::string out(64, ' ');
    const int n = std::snprintf(out.data(), out.size(), "%.*f", decimals, static_cast<double>(value));
    out.resize(static_cast<size_t>(std::max(n, 0)));
    return std::string(static_cast<size_t>(std::max(1, 10 - static_cast<int32_t>(out.size()))), ' ') + out;
}

constexpr float kMissing = -5.0e37f;
constexpr std::string_view kNoZones = "No zones were defined!";
constexpr std::string_view kNoFactors = "No factors were defined!";
constexpr std::string_view kNoObservations = "No observations found. Execution canceled!";
constexpr std::string_view kMarkerInName =
    "Zone names must not have the # character since it conflicts with the marker!";

char separator() {
    return INSTALL.pathSeparator;
}

// A folder of a logical name without its closing separator.
bool folderOf(std::string_view logical, std::string& folder, int32_t& status) {
    int32_t sp = 0, blk = 0;
    FILENAME(logical, folder, sp, blk, status);
    if (status != 0) return false;
    folder = FIXEDTEXT::trimRight(folder);
    if (!folder.empty() && folder.back() == separator()) folder.pop_back();
    return true;
}

// The save folder of the logical-name table without a closing separator.
bool saveFolder(std::string& folder, int32_t& status) {
    int32_t sp = 0, blk = 0;
    FILENAME("geosav", folder, sp, blk, status);
    if (status != 0) return false;
    folder = FIXEDTEXT::trimRight(folder);
    if (!folder.empty() && folder.back() == separator()) folder.pop_back();
    return true;
}

std::string withoutSeparator(std::string folder) {
    folder = FIXEDTEXT::trimRight(folder);
    if (!folder.empty() && folder.back() == separator()) folder.pop_back();
    return folder;
}

// Shows a text of the module and sets the status.
void show(std::string_view text, int32_t& status) {
    ERRORLOGMOD::OUTMESS(text);
    status = 1;
}

// The I/O message of a file that failed.
void ioMessage(const std::string& file) {
    const int err = errno != 0 ? errno : EIO;
    ERRORLOGMOD::OUTMESS(file + ": " + std::strerror(err));
}

bool writeText(const std::string& file, const std::string& text, int32_t& status) {
    errno = 0;
    if (SAFEFILE::writeFile(file, text)) return true;
    ioMessage(file);
    status = 1;
    return false;
}

// The readings of well w (1..nshu) as the observations take them: its well
// kind is 0, 1 or 2, time and head are present, and the time lies within
// the hydrograph output times t(1) .. t(n), n >= 2. visit(x, h, weight, j)
// receives j, the first output time of the interval (t(j - 1), t(j)] that
// holds x (2 for x = t(1)). In a steady run a well's reading without time
// (a well without timed readings) is its steady head: one observation at
// the last output time, weighted as any reading: its wichtung times the
// well's weight.
template <class Visit>
void selectedReadings(std::span<const float> t, Visit&& visit) {
    const int32_t n = static_cast<int32_t>(t.size());
    MESSSTELLEN::ValidReadings& r = MESSSTELLEN::PEGGUELT;
    if (n < 2 || !MESSSTELLEN::PEGSTAMM.allocated) return;
    const bool steady = RUN.control.flowRegime == 1;
    const auto& places = MESSSTELLEN::MESSORT.record;
    const int32_t wells = static_cast<int32_t>(MESSSTELLEN::PEGSTAMM.record.size());
    for (int32_t w = 1; w <= wells; ++w) {
        const int32_t kind = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)].kind;
        if (kind < 0 || kind > 2) continue;
        if (steady && static_cast<size_t>(w) <= places.size()) {
            const MESSSTELLEN::T_MESSORT& place = places[static_cast<size_t>(w - 1)];
            if (place.count == 0 && place.first == 0 && place.value > kMissing) {
                visit(w, t[static_cast<size_t>(n - 1)], place.value, place.valueWeight * place.weight, n);
                continue;
            }
        }
        if (!r.allocated || w > r.points) continue;
        for (int32_t k = 1; k <= r.depth; ++k) {
            const float x = r.at(k, 1, w), h = r.at(k, 2, w);
            if (!(x > kMissing && h > kMissing)) continue;
            if (x < t[0] || x > t[static_cast<size_t>(n - 1)]) continue;
            int32_t j = 0;
            for (int32_t i = 2; i <= n && j == 0; ++i)
                if (x == t[0] || (t[static_cast<size_t>(i - 2)] < x && x <= t[static_cast<size_t>(i - 1)])) j = i;
            if (j != 0) visit(w, x, h, r.at(k, 3, w), j);
        }
    }
}

// The measured concentrations of a transport run that PEST compares, in
// the order of the wells, then of their components, then of time: for
// observation well w (of well kind 0, 1 or 2) and component c each reading
// of the time list whose time x lies within the output times t, visited
// with its value v and the index j of the output time that ends the span
// holding it, as the head readings. status: a failing read.
template <class Visit>
bool selectedConcentrations(std::span<const float> t, Visit&& visit, int32_t& status) {
    const int32_t n = static_cast<int32_t>(t.size());
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, 15);
    const int32_t values = MEMNR(ARR::pembeweg), times = MEMNR(ARR::pemtime);
    if (n < 2 || C < 1 || values == 0 || times == 0 || !MESSSTELLEN::PEGSTAMM.allocated) return true;
    const MEMORYMOD::CatalogueEntry& e = MEMORYMOD::entry(values);
    const int32_t M = e.d1, T = e.d2;
    if (M < 1 || T < 1 || e.elementCount() < int64_t{M} * T * C || MEMORYMOD::entry(times).elementCount() != e.elementCount())
        return true;
    std::vector<float> v(static_cast<size_t>(e.elementCount())), x(v.size());
    MEMRDR(values, v, status);
    if (status == 0) MEMRDR(times, x, status);
    if (status != 0) return false;
    const int32_t wells = std::min(M, static_cast<int32_t>(MESSSTELLEN::PEGSTAMM.record.size()));
    for (int32_t w = 1; w <= wells; ++w) {
        const int32_t kind = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)].kind;
        if (kind < 0 || kind > 2) continue;
        for (int32_t c = 1; c <= C; ++c)
            for (int32_t r = 1; r <= T; ++r) {
                const size_t at = static_cast<size_t>(w - 1) +
                                  static_cast<size_t>(M) * (static_cast<size_t>(r - 1) + static_cast<size_t>(T) * static_cast<size_t>(c - 1));
                if (!(v[at] > kMissing && x[at] > kMissing)) continue;
                if (x[at] < t[0] || x[at] > t[static_cast<size_t>(n - 1)]) continue;
                int32_t j = 0;
                for (int32_t i = 2; i <= n && j == 0; ++i)
                    if (x[at] == t[0] || (t[static_cast<size_t>(i - 2)] < x[at] && x[at] <= t[static_cast<size_t>(i - 1)])) j = i;
                if (j != 0) visit(w, c, x[at], v[at], j);
            }
    }
    return true;
}

// The weight of observation well w in its table (1 where it gives none).
float wellWeight(int32_t w) {
    const auto& places = MESSSTELLEN::MESSORT.record;
    return w >= 1 && static_cast<size_t>(w) <= places.size() ? places[static_cast<size_t>(w - 1)].weight : 1.0f;
}

// The name of observation o, a reading of observation well w: the first
// 12 characters of the well's name, those that PEST takes otherwise
// written "_", "_" and o.
std::string observationName(int32_t w, int32_t o) {
    const std::string& well = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)].name;
    std::string text = well.substr(0, std::min<size_t>(12, FIXEDTEXT::trimRight(well).size()));
    for (char c : std::string_view(" ][)(:&")) std::replace(text.begin(), text.end(), c, '_');
    return text + "_" + std::to_string(o);
}

// Says that observation o of well w has no computed value at x (the well's
// cells dry at an output time around it): the call writes the measured
// value, so that it leaves no residual.
void noComputedValue(int32_t w, int32_t o, float x, float measured) {
    std::string when(10, ' ');
    if (MODEL_TIME.timeUnit == 6) {
        float at = x + MODEL_TIME.tolerance;
        GEODAT(when, at, 2);
    } else {
        when = FIXEDTEXT::trimLeft(EDIT::F(static_cast<float>(x / timeUnitFactor(MODEL_TIME.timeUnit)), 14, 4));
    }
    const std::string name = observationName(w, o), value = FIXEDTEXT::trimLeft(EDIT::F(measured, 13, 4));
    ERRORLOGMOD::OUTMESS(INSTALL.language == 1
                             ? " Observation " + name + " at " + FIXEDTEXT::trimRight(when) +
                                   " has no computed value (its well's cells are dry): its measured value " + value +
                                   " is written, which leaves no residual."
                             : " Die Beobachtung " + name + " bei " + FIXEDTEXT::trimRight(when) +
                                   " hat keinen berechneten Wert (die Zellen ihrer Messstelle sind trocken): ihr Messwert " +
                                   value + " wird geschrieben, der kein Residuum lässt.");
}

// A concentration as PEST reads it from its 13 columns.
std::string concentrationNumber(double value) { return EDIT::E(value, 13, 6); }

bool outputTimes(std::vector<float>& t, int32_t& status) {
    t.clear();
    const int32_t index = MEMNR(ARR::geotg);
    if (index == 0) return true;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return false;
    t.resize(static_cast<size_t>(std::max(d1, 0)));
    if (d1 > 0) MEMRDR(index, t, status);
    return status == 0;
}

// The two fields of a free-format record, the zone name and the text of
// its value, each up to a blank or a comma; false when either is missing.
bool valueFields(std::string_view line, std::string& name, std::string& number) {
    size_t i = 0;
    auto skip = [&]() {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skip();
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != ',' && line[i] != '\t' && line[i] != '\r') ++i;
    name = std::string(line.substr(start, i - start));
    skip();
    if (i < line.size() && line[i] == ',') ++i;
    skip();
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != ',' && line[end] != '\t' && line[end] != '\r') ++end;
    number = std::string(line.substr(i, end - i));
    return !name.empty() && !number.empty();
}

// The value of a field of a value file (Fortran's exponent letter D taken
// as E); false for a text that is no finite number of single precision.
bool valueOf(std::string number, float& value) {
    for (char& c : number)
        if (c == 'd' || c == 'D') c = 'E';
    char* stop = nullptr;
    errno = 0;
    const double v = std::strtod(number.c_str(), &stop);
    if (stop != number.c_str() + number.size() || errno == ERANGE || !std::isfinite(v) ||
        std::fabs(v) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(v);
    return true;
}

// PEST takes its names without regard to letter case, and the value files
// are matched to the zones so: two zones of kind k whose names differ in
// their letter case only would be one parameter. Shows their names and
// sets status 1 when kind k has such a pair.
bool caseTwins(int32_t k, int32_t& status) {
    for (int32_t a = 1; a <= ZONES.largest; ++a) {
        const std::string first = FIXEDTEXT::trimRight(ZONES.name(a, k));
        if (first.empty()) continue;
        for (int32_t b = a + 1; b <= ZONES.largest; ++b) {
            const std::string second = FIXEDTEXT::trimRight(ZONES.name(b, k));
            if (second.empty() || second == first || !GEOEQUAL(first, second)) continue;
            show("Zones " + first + " and " + second + " of " + std::string(kKindName[static_cast<size_t>(k - 1)]) +
                     " differ only in the letter case, which PEST does not tell apart!",
                 status);
            return true;
        }
    }
    return false;
}

std::string parameterName(std::string_view zone, int32_t kind) {
    return std::string(FIXEDTEXT::trimmedBothView(zone)) + "_" +
           std::string(kKindName[static_cast<size_t>(kind - 1)].substr(0, 2));
}

void writeLine(std::string_view text) {
    CONSOLE::writeLine(text);
}

}  // namespace

std::string modelPrefix() {
    std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    if (code.empty()) code = MODEL_SPOOL.modelName;
    return code.substr(0, std::min<size_t>(code.size(), 4));
}

std::string shellQuoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string modelCommand(std::string_view folder, std::string_view program) {
    std::string f(folder);
    if (f.empty() || f.back() != '/') f += '/';
    return "#!/bin/sh\n"
           "cd -- " + shellQuoted(f) + " || exit 1\n"
           "rm -f -- " + shellQuoted(f) + "*.mes\n"
           "exec " + shellQuoted(program) + " -pest read-val\n";
}

bool INITVELDRA(bool readspool) {
    State& s = STATE;
    if (s.initdone) return true;
    bool result = true;
    int32_t status = 0;
    if (readspool) {
        SPOOL(status);
        // Rows of the control data set refused (each told): no file of PEST
        // is written from the rows left.
        if (status < 0) {
            status = 0;
            CATMESS("INPUT", 45, std::span<const int32_t>(), 0, status);
            if (status <= 0) status = 4;
        }
        if (status > 0) {
            CATERR("initveldra");
            result = false;
        }
    }
    status = 0;
    if (!folderOf("geodbs", s.datadir, status)) {
        CATERR("initveldra");
        result = false;
    }
    s.tabledir = withoutSeparator(PATHOPTION());
    status = 0;
    std::string save;
    if (!saveFolder(save, status)) {
        CATERR("initveldra");
        result = false;
    }
    s.pestdir = save + separator() + "pest";

    // The time settings of the control data set.
    ModelTime& mt = MODEL_TIME;
    bool calendarEnd = false;
    auto warn = [&](int32_t number) {
        int32_t st = 0;
        INPWAR(number, CatValues{}, st);
        return st == 0;
    };
    for (int32_t e = 1; e <= kSpoolSlots && e <= SPOOL_COUNT; ++e) {
        SpoolEntry& entry = SPOOL_TABLE[static_cast<size_t>(e)];
        const std::string& key = entry.keyword;
        auto has = [&](std::string_view code) { return key.find(code) != std::string::npos; };
        const double factor = timeUnitFactor(mt.timeUnit);
        bool restart = false;
        if (has("#zeitei") || has("#time-u")) {
            const std::string u = FIXEDTEXT::lowerCopy(entry.unit.substr(0, 6));
            int32_t code = 0;
            const std::array<std::pair<char, int32_t>, 7> letters = {
                {{'s', 1}, {'m', 2}, {'h', 3}, {'d', 4}, {'a', 5}, {'k', 6}, {'c', 6}}};
            for (const auto& [letter, value] : letters)
                if (u.find(letter) != std::string::npos) code = value;
            if (code == 0) {
                code = 1;
                if (!warn(525)) return CATERR("initveldra"), false;
            }
            mt.timeUnit = code;
            mt.tolerance = code <= 2 ? 0.005f : code == 3 ? 0.1f : 864.0f;
        }
        if (has("#q-mass") || has("#q-unit")) {
            const std::string u = FIXEDTEXT::lowerCopy(entry.unit.substr(0, 6));
            int32_t code = 0;
            const std::array<std::pair<std::string_view, int32_t>, 4> units = {
                {{"m3/s", 1}, {"m3/m", 2}, {"m3/h", 3}, {"m3/d", 4}}};
            for (const auto& [text, value] : units)
                if (u.find(text) != std::string::npos) code = value;
            if (code == 0) {
                code = 1;
                if (!warn(525)) return CATERR("initveldra"), false;
            }
            mt.flowUnit = code;
        }
        if (has("#begin")) {
            if (mt.timeUnit >= 1 && mt.timeUnit <= 5) {
                const double b = factor * entry.value;
                mt.startTime = b;
                mt.startTimeCopy = static_cast<float>(b);
                TIME_ORIGIN = b;
            } else {
                double date = 0.0;
                std::string text = entry.date;
                GEODAD(text, date, 1);
                if (date == 0.0 && !warn(400)) return CATERR("initveldra"), false;
                MODEL_REFERENCE_DATE = date;
                TIME_ORIGIN = date;
                mt.startTime = 0.0;
                mt.startTimeCopy = 0.0f;
            }
        }
        if (has("#end")) {
            if (mt.timeUnit >= 1 && mt.timeUnit <= 5) {
                mt.runLength = factor * entry.value;
            } else {
                double date = 0.0;
                std::string text = entry.date;
                GEODAD(text, date, 1);
                if (date == 0.0 && !warn(400)) return CATERR("initveldra"), false;
                mt.endDate = date;
                mt.runLength = date - MODEL_REFERENCE_DATE;
                calendarEnd = true;
            }
        }
        if (has("#restar")) {
            restart = true;
            UNCAPSLK(entry.unit);
            if (mt.timeUnit >= 1 && mt.timeUnit <= 5) {
                const double a = mt.timeUnit >= 2 ? entry.value * factor : entry.value;
                if (a > mt.startTime) {
                    TIME_ORIGIN -= a;
                    mt.startTime = a;
                    mt.startTimeCopy = static_cast<float>(a);
                }
            } else {
                double r = 0.0;
                std::string text = entry.date;
                GEODAD(text, r, 1);
                if (r == 0.0 && !warn(400)) return CATERR("initveldra"), false;
                if (r > MODEL_REFERENCE_DATE) {
                    // The span from the run's start to the restart, as the
                    // input phase sets it (a coupled partner counts from
                    // the run's start).
                    mt.restartSpan = r - MODEL_REFERENCE_DATE;
                    TIME_ORIGIN -= r;
                    mt.runLength = mt.endDate - r;
                    MODEL_REFERENCE_DATE = r;
                    mt.startTime = 0.0;
                    mt.startTimeCopy = 0.0f;
                    if (r > mt.endDate && !warn(2270)) return CATERR("initveldra"), false;
                    if (r == mt.endDate && !warn(2271)) return CATERR("initveldra"), false;
                } else {
                    TIME_ORIGIN = 0.0;
                }
                calendarEnd = false;
            }
        }
        if (calendarEnd && !restart) TIME_ORIGIN = 0.0;
    }
    s.initdone = true;
    return result;
}

void GETPARADATA(int32_t& status) {
    status = 0;
    State& s = STATE;
    auto fail = [&]() { CATERR("getparadata"); };
    const int32_t nz = std::max(ZONES.largest, 0);
    bool noZones = false;
    if (ZONES.read) {
        s.nz = nz;
        s.parname.assign(static_cast<size_t>(nz) * 9, std::string(12, ' '));
        s.parametersBuilt = true;
        for (int32_t k = 1; k <= 9; ++k) {
            if (caseTwins(k, status)) return fail();
            bool first = true;
            for (int32_t z = 1; z <= nz; ++z) {
                const std::string name = ZONES.name(z, k);
                if (FIXEDTEXT::isBlank(name)) continue;
                if (name.find('#') != std::string::npos) {
                    show(kMarkerInName, status);
                    return fail();
                }
                ++s.npar;
                s.parname[static_cast<size_t>(k - 1) * static_cast<size_t>(nz) + static_cast<size_t>(z - 1)] =
                    FIXEDTEXT::fit(parameterName(name, k), 12);
                s.kindused[static_cast<size_t>(k - 1)] = true;
                if (first) ++s.npargp;
                first = false;
            }
        }
    } else {
        show(kNoZones, status);
        noZones = true;
    }
    const int32_t fakto = MEMNR(ARR::geofakto);
    if (fakto == 0) {
        show(kNoFactors, status);
        return fail();
    }
    s.parval.assign(static_cast<size_t>(std::max(s.nz, 0)) * 27, 1.0f);
    int32_t st = 0;
    for (int32_t k = 1; k <= 9 && s.parametersBuilt; ++k)
        for (int32_t z = 1; z <= s.nz; ++z) {
            if (FIXEDTEXT::isBlank(s.parname[static_cast<size_t>(k - 1) * static_cast<size_t>(s.nz) + static_cast<size_t>(z - 1)]))
                continue;
            std::array<float, 3> v{};
            MEMRR3(fakto, v, z, z, k, k, 1, 3, st);
            if (st != 0) {
                status = st;
                return fail();
            }
            for (size_t p = 0; p < 3; ++p)
                s.parval[(p * 9 + static_cast<size_t>(k - 1)) * static_cast<size_t>(s.nz) + static_cast<size_t>(z - 1)] = v[p];
        }
    if (noZones) return fail();
}

void GETOBSDATA(int32_t& status) {
    status = 0;
    State& s = STATE;
    std::vector<float> t;
    if (!outputTimes(t, status)) return CATERR("getobsdata");
    int32_t count = 0, heads = 0;
    selectedReadings(t, [&](int32_t, float, float, float, int32_t) { ++count; });
    heads = count;
    if (!selectedConcentrations(t, [&](int32_t, int32_t, float, float, int32_t) { ++count; }, status))
        return CATERR("getobsdata");
    if (count == 0 && !MESSSTELLEN::PEGGUELT.allocated) {
        show(kNoObservations, status);
        return CATERR("getobsdata");
    }
    s.nobs = count;
    s.obsval.assign(static_cast<size_t>(count), 0.0);
    s.obsname.assign(static_cast<size_t>(count), std::string(20, ' '));
    s.obsweight.assign(static_cast<size_t>(count), 1.0f);
    s.obscomponent.assign(static_cast<size_t>(count), 0);
    s.observationsBuilt = true;
    int32_t o = 0;
    auto name = [&](int32_t w) { s.obsname[static_cast<size_t>(o - 1)] = FIXEDTEXT::fit(observationName(w, o), 20); };
    selectedReadings(t, [&](int32_t w, float, float h, float weight, int32_t) {
        ++o;
        s.obsval[static_cast<size_t>(o - 1)] = h;
        s.obsweight[static_cast<size_t>(o - 1)] = weight;
        name(w);
    });
    // The measured concentrations follow, with the weights of their wells.
    if (count > heads && !selectedConcentrations(
                             t,
                             [&](int32_t w, int32_t c, float, float v, int32_t) {
                                 ++o;
                                 s.obsval[static_cast<size_t>(o - 1)] = v;
                                 s.obsweight[static_cast<size_t>(o - 1)] = wellWeight(w);
                                 s.obscomponent[static_cast<size_t>(o - 1)] = c;
                                 name(w);
                             },
                             status))
        return CATERR("getobsdata");
}

void WRITEINSTFILE(int32_t& status) {
    status = 0;
    State& s = STATE;
    if (!s.observationsBuilt || s.nobs == 0) {
        show(kNoObservations, status);
        return;
    }
    std::string text = "pif #\n";
    for (const std::string& name : s.obsname) text += "l1   [" + FIXEDTEXT::trimRight(name) + "]1:13\n";
    if (!writeText(s.pestdir + separator() + modelPrefix() + ".ins", text, status)) CATERR("writeinstfile");
}

void WRITEPTFILE(bool inputread, int32_t& status) {
    status = 0;
    State& s = STATE;
    auto fail = [&]() { CATERR("writeptfile"); };
    if (!inputread) {
        if (!INITVELDRA(true)) {
            status = 1;
            return fail();
        }
        if (!ZONES.read) {
            int32_t entry = 0;
            for (int32_t e = 1; e <= SPOOL_COUNT && e <= kSpoolSlots && entry == 0; ++e)
                if (SPOOL_TABLE[static_cast<size_t>(e)].keyword.find("#zone") != std::string::npos) entry = e;
            if (entry != 0) READZONE(s.datadir, s.tabledir, entry, status);
            if (status > 0) return fail();
        }
    }
    // Without zones there is no parameter to write a template for: said,
    // not reported as success.
    if (!ZONES.read) {
        show(kNoZones, status);
        return fail();
    }
    for (int32_t k = 1; k <= 9; ++k)
        if (caseTwins(k, status)) return fail();
    std::error_code ec;
    std::filesystem::create_directories(s.pestdir, ec);
    for (int32_t k = 1; k <= 9; ++k) {
        std::string text;
        bool open = false;
        const std::string file = s.pestdir + separator() + std::string(kKindName[static_cast<size_t>(k - 1)]) + ".tpl";
        for (int32_t z = 1; z <= ZONES.largest; ++z) {
            const std::string name = ZONES.name(z, k);
            if (FIXEDTEXT::isBlank(name)) continue;
            if (name.find('#') != std::string::npos) {
                // The lines of this kind written so far stay on disk.
                if (open) writeText(file, text, status);
                show(kMarkerInName, status);
                return fail();
            }
            if (!open) {
                open = true;
                writeLine("Writing " + file);
                text = "ptf #\n";
            }
            text += FIXEDTEXT::fit(name, 9) + "  #" + std::string(12 - std::min<size_t>(12, parameterName(name, k).size()), ' ') +
                    parameterName(name, k).substr(0, 12) + " #\n";
        }
        if (open) {
            if (!writeText(file, text, status)) return fail();
            writeLine("    Successfully written");
        }
    }
}

void WRITEBSFILE(int32_t& status) {
    status = 0;
    State& s = STATE;
    auto fail = [&]() { CATERR("writebsfile"); };
    if (!INITVELDRA(true)) {
        status = 1;
        return fail();
    }
    for (int32_t e = 1; e <= SPOOL_COUNT && e <= kSpoolSlots; ++e) {
        if (SPOOL_TABLE[static_cast<size_t>(e)].keyword.find("#pest-d") == std::string::npos) continue;
        READMESS(s.datadir, s.tabledir, e, status);
        if (status > 0) return fail();
        if (e <= SPOOL_COUNT && SPOOL_TABLE[static_cast<size_t>(e)].keyword.find("#pebe-d") != std::string::npos) {
            READMESB(s.datadir, s.tabledir, e, true, status);
            if (status > 0) return fail();
        }
    }
    if (MEMNR(ARR::geopst) == 0 || !MESSSTELLEN::PEGBEW.allocated) return;
    const std::string file = s.pestdir + separator() + modelPrefix() + ".bsf";
    writeLine("Writing " + file);
    std::string text;
    int32_t line = 1;
    for (const MESSSTELLEN::T_PEGBEW& b : MESSSTELLEN::PEGBEW.record) {
        if (!b.heads) continue;
        for (size_t i = 0; i < b.heads->size(); ++i) {
            const float v = (*b.heads)[i];
            const char mark = b.headValuations && i < b.headValuations->size() ? (*b.headValuations)[i] : ' ';
            if (std::abs(v) > 9.9999999e36f || mark != ' ') continue;
            text += "h_" + std::to_string(line++) + readingNumber(v) + "\n";
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(s.pestdir, ec);
    if (!writeText(file, text, status)) return fail();
    writeLine("File " + file + " successfully written");
}

void WRITEMODBATCH(int32_t& status) {
    status = 0;
    State& s = STATE;
    if (FIXEDTEXT::isBlank(s.pestdir) && !INITVELDRA(true)) {
        status = 1;
        return CATERR("writemodbatch");
    }
    // The project folder: the PEST folder up to its last "pest".
    // PEST starts the command in a folder of its own choice (mostly the
    // PEST folder), so a folder relative to the project is made absolute.
    const size_t at = s.pestdir.rfind("pest");
    std::string folder = at == std::string::npos ? std::string() : s.pestdir.substr(0, at);
    {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(folder.empty() ? "." : folder, ec);
        if (!ec) folder = absolute.lexically_normal().string();
    }
    std::string program = s.program;
    if (program.empty()) {
        std::error_code ec;
        program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
        if (ec || program.empty()) program = "veldra";
    }
    std::error_code ec;
    std::filesystem::create_directories(s.pestdir, ec);
    const std::string file = s.pestdir + separator() + std::string(kModelCommandFile);
    if (!writeText(file, modelCommand(folder, program), status)) return CATERR("writemodbatch");
    if (::chmod(file.c_str(), 0755) != 0) {
        ioMessage(file);
        status = 1;
        return CATERR("writemodbatch");
    }
}

namespace {

// The thickness below which the model build deactivates a volume (INPUT
// 909): it keeps no coupling, so that no factor on it changes the run.
constexpr float kDeactivatedThickness = 0.011f;

// The factors that act on nothing the model computes with, by kind k and
// zone z at (k - 1) nz + z - 1: a zone no active volume lies in (a volume
// thinner than 0.011 m is deactivated), and a zone whose volumes hold
// nothing the factor scales: no leakage (lk), no recharge of
// their own in a model whose recharge no method computes (gw), storage in a
// steady run (s0), no boundary condition (ra, rm), dispersivity and
// retardation without transport (di, re, rm). Without the zone map no
// factor counts as such.
std::vector<bool> blindFactors(int32_t nz, int32_t& status) {
    std::vector<bool> seen(static_cast<size_t>(std::max(nz, 0)) * 9, false);
    const int32_t zoneMap = MEMNR(ARR::pivzone);
    if (nz < 1 || zoneMap == 0) return std::vector<bool>(seen.size(), false);
    std::vector<int32_t> records(static_cast<size_t>(MEMORYMOD::entry(zoneMap).elementCount()));
    MEMRDI(zoneMap, records, status);
    if (status != 0) return {};
    const int32_t table = MEMNR(ARR::pidpar);
    std::vector<float> parameters;
    size_t nv = 0;
    const size_t ns = MEMNR(ARR::pavkfs) != 0 ? 3 : 1;
    if (table != 0) {
        nv = static_cast<size_t>(std::max(MEMORYMOD::entry(table).d1, 0));
        parameters.resize(static_cast<size_t>(MEMORYMOD::entry(table).elementCount()));
        MEMRDR(table, parameters, status);
        if (status != 0) return {};
    }
    const bool rechargeMethod = MEMNR(ARR::pavgwi) != 0 || MEMNR(ARR::pavgwf) != 0 || MEMNR(ARR::pavgwnf) != 0;
    std::vector<float> recharge;
    if (const int32_t given = MEMNR(ARR::pavgwn); given != 0) {
        recharge.resize(static_cast<size_t>(MEMORYMOD::entry(given).elementCount()));
        MEMRDR(given, recharge, status);
        if (status != 0) return {};
    }
    std::vector<float> thickness;
    if (const int32_t dz = MEMNR(ARR::divdz); dz != 0) {
        thickness.resize(static_cast<size_t>(MEMORYMOD::entry(dz).elementCount()));
        MEMRDR(dz, thickness, status);
        if (status != 0) return {};
    }
    const bool steady = RUN.control.flowRegime == 1, transport = RUN.control.transport.nrho > 0;
    for (size_t r = 0; r + 12 <= records.size(); r += 12) {
        const int32_t* record = &records[r];
        const size_t v = static_cast<size_t>(record[0] - 1);
        if (record[0] < 1) continue;
        if (v < thickness.size() && thickness[v] < kDeactivatedThickness) continue;
        auto leakage = [&]() {
            const size_t at = ns * nv + v;
            return v >= nv || at >= parameters.size() || parameters[at] != 0.0f;
        };
        for (int32_t k = 1; k <= 9; ++k) {
            const int32_t z = record[k];
            if (z < 1 || z > nz) continue;
            bool acts = true;
            switch (k) {
                case 2: acts = leakage(); break;
                case 3: acts = rechargeMethod || (v < recharge.size() && recharge[v] != 0.0f); break;
                case 5: acts = !steady; break;
                case 6: acts = record[10] >= 1; break;
                case 7: case 8: acts = transport; break;
                case 9: acts = transport && record[11] >= 1; break;
                default: break;
            }
            if (acts) seen[static_cast<size_t>(k - 1) * static_cast<size_t>(nz) + static_cast<size_t>(z - 1)] = true;
        }
    }
    std::vector<bool> blind(seen.size());
    for (size_t i = 0; i < seen.size(); ++i) blind[i] = !seen[i];
    return blind;
}

}  // namespace

void WRITEPCFILE(int32_t& status) {
    status = 0;
    State& s = STATE;
    auto fail = [&]() { CATERR("writepcfile"); };
    if (!INITVELDRA(false)) {
        status = 1;
        return fail();
    }
    // A control file of an earlier call goes first; the new one is written
    // only once the parameters and the observations are known, so that a
    // call that fails leaves no control file (not even an empty one).
    const std::string file = s.pestdir + separator() + modelPrefix() + ".pst";
    FILEDELETE(file, status);
    if (status != 0) return fail();
    GETPARADATA(status);
    if (status > 0) return fail();
    GETOBSDATA(status);
    if (status > 0) return fail();
    if (s.nobs == 0) {
        show(kNoObservations, status);
        return fail();
    }
    std::error_code ec;
    std::filesystem::create_directories(s.pestdir, ec);

    writeLine("Writing pest control file");
    // The observation groups that the file lists: the heads', and the
    // concentrations' where the run compares any.
    const bool concentrations = std::any_of(s.obscomponent.begin(), s.obscomponent.end(), [](int32_t c) { return c > 0; });
    const int32_t obsGroups = concentrations ? 2 : 1;
    std::string t = "pcf\n* control data\nrestart      estimation\n";
    t += EDIT::I(s.npar, 8) + EDIT::I(s.nobs, 8) + EDIT::I(s.npargp, 8) + EDIT::I(0, 8) + EDIT::I(obsGroups, 8) + "\n";
    t += EDIT::I(s.npargp, 8) + EDIT::I(1, 8) + "   single   point  1    0    0\n";
    t += EDIT::F(10.0, 8, 2) + EDIT::F(2.0, 8, 2) + EDIT::F(0.3, 8, 2) + EDIT::F(0.03, 8, 2) + EDIT::I(10, 8) + "\n";
    t += EDIT::F(5.0, 8, 1) + EDIT::F(5.0, 8, 1) + EDIT::F(0.001, 8, 3) + "\n";
    t += EDIT::F(0.1, 8, 1) + std::string(7, ' ') + "noaui\n";
    t += EDIT::I(40, 8) + EDIT::F(0.005, 8, 3) + EDIT::I(4, 8) + EDIT::I(3, 8) + EDIT::F(0.005, 8, 3) + EDIT::I(3, 8) + "\n";
    t += EDIT::I(0, 8) + EDIT::I(0, 8) + EDIT::I(0, 8) + "\n";
    t += "* parameter groups\n";
    for (int32_t k = 1; k <= 9; ++k)
        if (s.kindused[static_cast<size_t>(k - 1)])
            t += std::string(kKindName[static_cast<size_t>(k - 1)]) + " relative  0.01  0.01 switch  2.0  parabolic\n";
    t += "* parameter data\n";
    const std::vector<bool> blind = blindFactors(s.nz, status);
    if (status != 0) return fail();
    for (int32_t k = 1; k <= 9; ++k)
        for (int32_t z = 1; z <= s.nz; ++z) {
            const size_t at = static_cast<size_t>(k - 1) * static_cast<size_t>(s.nz) + static_cast<size_t>(z - 1);
            if (FIXEDTEXT::isBlank(s.parname[at])) continue;
            auto val = [&](int32_t plane) {
                return s.parval[(static_cast<size_t>(plane - 1) * 9 + static_cast<size_t>(k - 1)) * static_cast<size_t>(s.nz) +
                                static_cast<size_t>(z - 1)];
            };
            const float lower = val(2), upper = val(3);
            t += FIXEDTEXT::fit(s.parname[at], 12);
            if (at < blind.size() && blind[at]) {
                // PEST would move a factor that changes nothing at will:
                // it stays at its value, within its bounds.
                const std::string name = FIXEDTEXT::trimRight(s.parname[at]);
                ERRORLOGMOD::OUTMESS(INSTALL.language == 1
                                         ? " The factor " + name + " acts on nothing the model computes with: fixed at " +
                                               FIXEDTEXT::trimLeft(EDIT::F(val(1), 13, 6)) + "."
                                         : " Der Faktor " + name + " wirkt auf nichts, womit das Modell rechnet: fest bei " +
                                               FIXEDTEXT::trimLeft(EDIT::F(val(1), 13, 6)) + ".");
                t += " fixed  factor " + pestNumber(val(1), 13, 6) +
                     pestNumber(lower < upper ? lower : lower - 0.1f * lower, 13, 6) + pestNumber(upper, 13, 6);
            } else if (lower != upper)
                t += " log  factor   " + pestNumber(val(1), 13, 6) + pestNumber(lower, 13, 6) + pestNumber(upper, 13, 6);
            else
                t += " fixed  factor " + pestNumber(val(1), 13, 6) + pestNumber(lower - 0.1f * lower, 13, 6) +
                     pestNumber(upper, 13, 6);
            t += " " + std::string(kKindName[static_cast<size_t>(k - 1)]) + "  1.0  0.0  1\n";
        }
    t += std::string("* observation groups\nh_obs\n") + (concentrations ? "c_obs\n" : "") + "* observation data\n";
    for (int32_t o = 0; o < s.nobs; ++o) {
        const size_t i = static_cast<size_t>(o);
        const bool concentration = i < s.obscomponent.size() && s.obscomponent[i] > 0;
        t += FIXEDTEXT::fit(s.obsname[i], 20) +
             (concentration ? concentrationNumber(s.obsval[i]) : readingNumber(static_cast<float>(s.obsval[i]))) +
             pestNumber(s.obsweight[i], 7, 3) + (concentration ? "  c_obs\n" : "  h_obs\n");
    }
    t += "* model command line\n" + std::string(kModelCommandLine) + "\n* model input/output\n";
    for (int32_t k = 1; k <= 9; ++k)
        if (s.kindused[static_cast<size_t>(k - 1)]) {
            const std::string name(kKindName[static_cast<size_t>(k - 1)]);
            t += name + ".tpl  " + name + ".in\n";
        }
    t += modelPrefix() + ".ins  " + modelPrefix() + "_out.dat\n";
    if (!writeText(file, t, status)) return fail();
    writeLine("     Successfully written");

    writeLine("Writing model batch file");
    WRITEMODBATCH(status);
    if (status != 0) return fail();
    writeLine("     Successfully written");

    writeLine("Writing model instruction file " + modelPrefix() + ".ins");
    WRITEINSTFILE(status);
    if (status != 0) return fail();
    writeLine("     Successfully written");

    writeLine("Writing templates for model input files");
    WRITEPTFILE(true, status);
    if (status != 0) return fail();
    status = 0;
}

void READVALFILE(int32_t& status) {
    status = 0;
    State& s = STATE;
    auto fail = [&]() { CATERR("readvalfile"); };
    std::string save;
    if (!saveFolder(save, status)) return fail();
    s.pestdir = save + separator() + "pest";
    if (!ZONES.read) {
        show(kNoZones, status);
        return;
    }
    const int32_t nz = std::max(ZONES.largest, 1);
    std::vector<float> v(static_cast<size_t>(nz) * 9, 1.0f);
    // The bounds of the factors before PEST's values replace them: a value
    // outside the bounds of an adjustable factor (lower below upper), or
    // not above 0, belongs to no run of this model.
    std::vector<float> bounds(static_cast<size_t>(nz) * 9 * 3, 1.0f);
    if (const int32_t fakto = MEMNR(ARR::geofakto); fakto != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(fakto, length, d1, d2, d3, d4, status);
        if (status == 0 && d1 == nz && d2 == 9 && d3 == 3) MEMRDR(fakto, bounds, status);
        if (status != 0) return fail();
    }
    auto bound = [&](int32_t z, int32_t k, int32_t p) {
        return bounds[static_cast<size_t>(z - 1) + static_cast<size_t>(nz) * (static_cast<size_t>(k - 1) + 9 * static_cast<size_t>(p - 1))];
    };
    for (int32_t k = 1; k <= 9; ++k) {
        const std::string kind(kKindName[static_cast<size_t>(k - 1)]);
        const std::string file = s.pestdir + separator() + kind + ".in";
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            // A kind without a template is no parameter of PEST and keeps
            // its factors; one with a template needs the values PEST wrote
            // from it, or the model would run with factors PEST never chose.
            if (!std::filesystem::exists(s.pestdir + separator() + kind + ".tpl", ec)) continue;
            ERRORLOGMOD::OUTMESS(file + ": the value file of the template " + kind + ".tpl is missing");
            ERRORLOGMOD::OUTMESS("Canceling Veldra...");
            status = 1;
            return fail();
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            ioMessage(file);
            status = 1;
            return fail();
        }
        std::string line, name;
        int32_t number = 0;
        while (std::getline(in, line)) {
            ++number;
            if (FIXEDTEXT::isBlank(line) || line == "\r") continue;
            float value = 0.0f;
            std::string text;
            const std::string place = file + ", line " + std::to_string(number) + ": ";
            if (!valueFields(line, name, text)) {
                ERRORLOGMOD::OUTMESS(place + "no zone name and value in \"" + FIXEDTEXT::trimRight(line) + "\"");
                ERRORLOGMOD::OUTMESS("Canceling Veldra...");
                status = 1;
                return fail();
            }
            if (!valueOf(text, value)) {
                ERRORLOGMOD::OUTMESS(place + "the value \"" + text + "\" of zone " + name + " is no number");
                ERRORLOGMOD::OUTMESS("Canceling Veldra...");
                status = 1;
                return fail();
            }
            const std::string key = name.substr(0, std::min<size_t>(name.size(), 9));
            for (int32_t z = 1; z <= ZONES.largest; ++z)
                if (GEOEQUAL(FIXEDTEXT::trimRight(ZONES.name(z, k)), key)) {
                    const float lower = bound(z, k, 2), upper = bound(z, k, 3);
                    if (!(value > 0.0f) || (lower < upper && (value < lower || value > upper))) {
                        ERRORLOGMOD::OUTMESS(file + ", line " + std::to_string(number) + ": the factor " +
                                             EDIT::F(value, 13, 6) + " of zone " + key + " lies outside " +
                                             EDIT::F(lower, 13, 6) + " to " + EDIT::F(upper, 13, 6));
                        ERRORLOGMOD::OUTMESS("Canceling Veldra...");
                        status = 1;
                        return fail();
                    }
                    v[static_cast<size_t>(k - 1) * static_cast<size_t>(nz) + static_cast<size_t>(z - 1)] = value;
                    break;
                }
        }
        const int32_t fakto = MEMNR(ARR::geofakto);
        if (fakto == 0) {
            show(kNoFactors, status);
            return fail();
        }
        const std::span<const float> column(v.data() + static_cast<size_t>(k - 1) * static_cast<size_t>(nz),
                                            static_cast<size_t>(ZONES.largest));
        for (int32_t p = 1; p <= 3 && ZONES.largest > 0; ++p) {
            MEMWR3(fakto, column, 1, ZONES.largest, k, k, p, p, status);
            if (status != 0) return fail();
        }
    }
}

void REMOVEMODRES(int32_t& status) {
    status = 0;
    std::string save;
    if (!saveFolder(save, status)) return CATERR("removemodres");
    const std::string file = save + separator() + "pest" + separator() + modelPrefix() + "_out.dat";
    FILEDELETE(file, status);
    if (status != 0) CATERR("removemodres");
}

void WRITEMODRES(int32_t& status) {
    status = 0;
    State& s = STATE;
    auto fail = [&]() { CATERR("writemodres"); };
    std::string save;
    if (!saveFolder(save, status)) return fail();
    save += separator();
    s.pestdir = save + "pest";
    const std::string family = save + "save" + separator() + "gangline.";
    std::array<int32_t, 11> header{};
    MEMRECRD(family + "inf", header, 11, 1, status);
    if (status != 0) return fail();
    const int32_t nh = header[3];
    READPEGGANG(family + "peg", nh, status);
    if (status != 0) return fail();
    std::vector<float> t;
    if (!outputTimes(t, status)) return fail();
    GANGDATA::SavedSeries& peg = GANGDATA::PEGSAV;
    auto head = [&](int32_t w, int32_t j) {
        return peg.allocated && w <= peg.extent[0] && j <= peg.extent[2] ? peg.at(w, 1, j) : MESSSTELLEN::kNoValue;
    };
    std::string text;
    int32_t o = 0;
    selectedReadings(t, [&](int32_t w, float x, float h, float, int32_t j) {
        ++o;
        const float a = head(w, j - 1), b = head(w, j);
        float value = h;
        if (!(a < kMissing || b < kMissing)) {
            const float t0 = t[static_cast<size_t>(j - 2)], t1 = t[static_cast<size_t>(j - 1)];
            value = t1 != t0 ? a + (b - a) / (t1 - t0) * (x - t0) : b;
        } else {
            noComputedValue(w, o, x, h);
        }
        text += pestNumber(value, 11, 4) + "\n";
    });
    // The computed concentrations at the measured ones, interpolated alike.
    GANGDATA::SavedSeries& pem = GANGDATA::PEMSAV;
    auto concentration = [&](int32_t w, int32_t c, int32_t j) {
        return pem.allocated && w <= pem.extent[0] && c <= pem.extent[2] && j <= pem.extent[3] ? pem.at(w, 1, c, j)
                                                                                               : MESSSTELLEN::kNoValue;
    };
    if (!selectedConcentrations(
            t,
            [&](int32_t w, int32_t c, float x, float v, int32_t j) {
                ++o;
                const float a = concentration(w, c, j - 1), b = concentration(w, c, j);
                float value = v;
                if (!(a < kMissing || b < kMissing)) {
                    const float t0 = t[static_cast<size_t>(j - 2)], t1 = t[static_cast<size_t>(j - 1)];
                    value = t1 != t0 ? a + (b - a) / (t1 - t0) * (x - t0) : b;
                } else {
                    noComputedValue(w, o, x, v);
                }
                text += concentrationNumber(value) + "\n";
            },
            status))
        return fail();
    const std::string file = s.pestdir + separator() + modelPrefix() + "_out.dat";
    std::error_code ec;
    std::filesystem::create_directories(s.pestdir, ec);
    CatValues v;
    v.a(shortenedPath(file), 64);
    if (!SAFEFILE::writeFile(file, text)) {
        CATMESS("OUTPUT", 30, v, status);
        if (status == 0) status = 1;
        return fail();
    }
    CATMESS("OUTPUT", 50, v, status);
    if (status > 0) fail();
}

}  // namespace PESTCOUPLING
