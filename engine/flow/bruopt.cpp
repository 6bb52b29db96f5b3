// One step of the well-rate optimisation after a transient interval: the
// violations at the protection targets, the response matrix and its file,
// the choice of wells, the new rates written into the boundary data of the
// wells, the protocol of the step and, after the last interval, the table
// of the chosen rates.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "bruopt.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/register/current_interval.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"
#include "foundation/base/utilit90.h"
#include "engine/input/well_targets.h"

using namespace SUBRUNWORK;

namespace {

constexpr float kMissing = -1e38f;
constexpr float kNoneBelow = -5e35f;
constexpr float kViolation = 0.05f;  // m
constexpr float kSmallRate = 1.6666667e-5f;
constexpr float kSmallIncrement = 1.66667e-4f;

// A line of the step protocol: the console without trailing blanks after
// one blank, the protocol file as built.
void protocol(const std::string& line) {
    CONSOLE::writeLine(" " + FIXEDTEXT::trimRight(line));
    CATLIN(line);
}
std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}
// ESw.d: one digit before the point.
std::string scientific(double value) {
    return format("%10.3E", value);
}

using Record = std::array<int32_t, 12>;
bool readRecord(int32_t column, Record& r, int32_t& status) {
    MEMRI2(MEMORYMOD::required(ARR::georbg, status), r, 1, 12, column, column, status);
    return status == 0;
}
bool writeRecord(int32_t column, const Record& r, int32_t& status) {
    MEMWI2(MEMORYMOD::required(ARR::georbg, status), r, 1, 12, column, column, status);
    return status == 0;
}

// The rows of a well's own series (word 3 not 1), when "georst" exists.
struct Series {
    bool own = false;
    int32_t first = 0, count = 0;
};
Series seriesOf(const Record& r) {
    Series s;
    s.own = exists(ARR::georst) && r[2] != 1;
    s.first = r[4];
    s.count = r[3];
    return s;
}

// The window of a well with a series of its own: the times of its first and
// last row, an end of 0 standing for the last time of the list.
bool window(const Series& s, std::span<const float> contim, float& start, float& end, int32_t& status) {
    std::array<float, 1> t{};
    MEMRR1(MEMORYMOD::required(ARR::georst, status), t, s.first, s.first, status);
    start = t[0];
    if (status == 0) MEMRR1(MEMORYMOD::required(ARR::georst, status), t, s.first + s.count - 1, s.first + s.count - 1, status);
    end = t[0] == 0.0f && !contim.empty() ? contim.back() : t[0];
    return status == 0;
}

std::string resultFolder() {
    std::string value;
    int32_t sp = 0, blk = 0, status = 0;
    FILENAME("geoout", value, sp, blk, status);
    value = FIXEDTEXT::trimRight(value);
    if (!value.empty() && value.back() != INSTALL.pathSeparator) value += INSTALL.pathSeparator;
    return value + "result" + INSTALL.pathSeparator;
}

std::string dateText(float time) {
    std::string date(10, ' ');
    GEODAT(date, time, 2);
    return date;
}

void writeFailed(std::string_view section, const std::string& name, int32_t& status) {
    CatValues v;
    v.a(name, 64);
    CATMESS(section, 30, v, status);
    if (status == 0) status = 4;
}

// OUTPUT 50: the file was written.
bool shownWritten(const std::string& name, int32_t& status) {
    CatValues v;
    v.a(name, 64);
    CATMESS("OUTPUT", 50, v, status);
    return status <= 0 ? (status = 0, true) : false;
}

// The matrix file of the step: "schum" and the step number in four digits.
bool matrixFile(std::span<const float> matrix, std::span<const float> rowViolations, int32_t rows, int32_t leading,
                std::span<const WellTarget> wells, std::span<const std::string> targets, int32_t& status) {
    const WellOptimisation& o = WELL_OPTIMISATION;
    char number[16];
    std::snprintf(number, sizeof number, "%04d", std::min(o.step, 9999));
    const std::string name = resultFolder() + "schum" + number + ".txt";
    const double factor = timeUnitFactor(MODEL_TIME.flowUnit);
    std::string text = "Schutzzielmatrix (dhschutz/deltaq)) in m/(" +
                       FIXEDTEXT::trimRight(flowUnitText(MODEL_TIME.flowUnit)) + ") am " +
                       dateText(CURRENT_INTERVAL.t2) + "\n";
    text += std::string(16, ' ');
    for (const WellTarget& w : wells) text += " " + FIXEDTEXT::fit(w.name, 16);
    text += " " + FIXEDTEXT::fit("Verletzung (m)", 16) + "\n";
    const auto now = static_cast<int32_t>(wells.size());
    auto line = [&](const std::string& label, auto value, double last) {
        std::string l = FIXEDTEXT::fit(label, 16) + " " + scientific(value(1));
        for (int32_t k = 2; k <= now; ++k) l += std::string(7, ' ') + scientific(value(k));
        text += l + std::string(7, ' ') + scientific(last) + "\n";
    };
    double violated = 0.0;
    for (int32_t r = 1; r <= rows; ++r) {
        const float v = rowViolations[static_cast<size_t>(r - 1)];
        violated += v;
        const std::string& target = static_cast<size_t>(r - 1) < targets.size() ? targets[r - 1] : std::string();
        line(target, [&](int32_t k) { return matrix[static_cast<size_t>((k - 1) * leading + r - 1)] / factor; }, v);
    }
    if (rows >= 1)
        line("Summe:", [&](int32_t k) { return matrix[static_cast<size_t>((k - 1) * leading + leading - 1)] / factor; },
             violated);
    SAFEFILE::Replacement file;
    bool written = SAFEFILE::begin(name, false, file);
    if (written) {
        written = std::fwrite(text.data(), 1, text.size(), UNITS::handle(file.unit)) == text.size();
        written = written ? SAFEFILE::commit(file) : (SAFEFILE::discard(file), false);
    }
    if (!written) {
        writeFailed("TALVERON", name, status);
        return false;
    }
    return shownWritten(name, status);
}

// The header of "bruoptq.dbf": ten fields of a boundary time series.
std::vector<unsigned char> tableImage() {
    std::vector<unsigned char> h(354, 0);
    h[0] = 3;
    h[1] = 110, h[2] = 12, h[3] = 17;
    h[8] = 353 & 0xFF, h[9] = 353 >> 8;
    h[10] = 52;
    h[29] = 0x10;
    struct Field {
        const char* name;
        char type;
        int length, decimals, offset;
        const char* after;  // the name bytes after the NUL
    };
    const Field fields[] = {
        {"NAME", 'C', 3, 0, 1, "     "},  {"LUPE", 'C', 1, 0, 4, "\0    "}, {"IS", 'N', 3, 0, 5, "       "},
        {"JZ", 'N', 3, 0, 8, "       "},  {"MG", 'N', 2, 0, 11, "       "}, {"DATUM", 'D', 8, 0, 13, "    "},
        {"NB", 'N', 2, 0, 21, ""},        {"HZ", 'C', 1, 0, 23, ""},       {"RANDWERT", 'N', 8, 3, 24, " "},
        {"COM", 'C', 20, 0, 32, ""},
    };
    size_t at = 32;
    for (const Field& f : fields) {
        const std::string name = f.name;
        std::copy(name.begin(), name.end(), h.begin() + static_cast<std::ptrdiff_t>(at));
        // The name bytes after the NUL: LUPE's begin with a NUL of their own.
        const size_t afterLength = std::string_view(f.name) == "LUPE" ? 5 : std::char_traits<char>::length(f.after);
        for (size_t b = 0; b < afterLength; ++b) h[at + name.size() + 1 + b] = static_cast<unsigned char>(f.after[b]);
        h[at + 11] = static_cast<unsigned char>(f.type);
        h[at + 12] = static_cast<unsigned char>(f.offset);
        h[at + 13] = 0x02, h[at + 14] = 0x87, h[at + 15] = 0x13;
        h[at + 16] = static_cast<unsigned char>(f.length);
        h[at + 17] = static_cast<unsigned char>(f.decimals);
        h[at + 20] = 0x01;
        at += 32;
    }
    h[352] = 0x0D;
    h[353] = 0x1A;
    return h;
}

// The key of a well in the table from its 12-character name: NAME, LUPE
// (the refinement number as one character, or two digits when widened),
// IS, JZ and MG.
std::string tableKey(const std::string& name, bool wide) {
    const std::string n = FIXEDTEXT::fit(name, 12);
    const int32_t l = static_cast<unsigned char>(n[3]) - 32;
    std::string lupe;
    if (wide) {
        lupe = n[3] == ' ' ? " 0" : format("%2.0f", l);
    } else {
        static constexpr std::string_view kDigits = " 123456789abcdefghijklmnopqrstuv";
        lupe = l >= 0 && static_cast<size_t>(l) < kDigits.size() ? std::string(1, kDigits[static_cast<size_t>(l)])
                                                                 : std::string(" ");
    }
    return n.substr(0, 3) + lupe + n.substr(4, 8);
}

// "bruoptq.dbf": per optimisation well the rates the steps chose, dated
// where each begins, or two records of 0 for a well never changed.
bool resultTable(std::span<const WellTarget> wells, std::span<const float> contim, int32_t nn, int32_t& status) {
    const std::string name = resultFolder() + "bruoptq.dbf";
    const bool wide = RUN.magnifierMode == MagnifierMode::Wide;
    const std::vector<unsigned char> image = tableImage();
    DBASE::DBOPENI(image, static_cast<int32_t>(image.size()), name, wide ? 1 : 0, status);
    if (status != 0) return false;
    const auto ntl = static_cast<int32_t>(contim.size());
    const auto now = static_cast<int32_t>(wells.size());
    std::vector<float> optvbru(static_cast<size_t>(std::max(ntl - 1, 1)) * static_cast<size_t>(std::max(now, 1)));
    MEMRDR(MEMORYMOD::required(ARR::optvbru, status), optvbru, status);
    if (status != 0) return false;
    const double factor = timeUnitFactor(MODEL_TIME.flowUnit);
    const float tol = MODEL_TIME.tolerance;
    std::string held;
    int32_t written = 0;
    auto record = [&](const std::string& key, int32_t nb, float t, float value) {
        const std::string date = dateText(t);
        std::string text = key + date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2) +
                           format("%2.0f", nb).substr(0, 2) + " " + format("%8.3f", value * factor).substr(0, 8) +
                           std::string(20, ' ');
        if (!held.empty()) {
            DBASE::DBWRITS(written == 0 ? 1 : 2, held, status);
            ++written;
        }
        held = text;
    };
    std::array<int32_t, 1> nb{};
    float start = 0.0f, end = 0.0f;
    for (int32_t k = 1; k <= now && status == 0; ++k) {
        const int32_t j = wells[static_cast<size_t>(k - 1)].well;
        std::string georbn(12, ' ');
        MEMRC1(MEMORYMOD::required(ARR::georbn, status), georbn, nn + j, nn + j, status);
        nb[0] = 0;
        if (status == 0 && exists(ARR::bgvbrz) && ntl >= 2) MEMRI2(MEMORYMOD::required(ARR::bgvbrz, status), nb, j, j, ntl - 1, ntl - 1, status);
        Record r{};
        if (status != 0 || !readRecord(nn + j, r, status)) break;
        // A well without a series of its own has the window of the run.
        const Series s = seriesOf(r);
        start = contim.front();
        end = contim.back();
        if (s.own && !window(s, contim, start, end, status)) break;
        const std::string key = tableKey(georbn, wide);
        auto value = [&](int32_t row) { return optvbru[static_cast<size_t>((k - 1) * (ntl - 1) + row - 1)]; };
        bool changed = false;
        for (int32_t row = 1; row < ntl; ++row) changed = changed || value(row) != 0.0f;
        if (!changed) {
            record(key, nb[0], start, 0.0f);
            record(key, nb[0], end, 0.0f);
            continue;
        }
        float last = 0.0f;
        bool any = false;
        for (int32_t row = 1; row <= ntl; ++row) {
            const float t = contim[static_cast<size_t>(row - 1)];
            if (t < start - tol || t > end + tol) continue;
            const float v = row < ntl ? value(row) : (any ? last : 0.0f);
            if (v == 0.0f || (row < ntl && any && v == last)) continue;
            record(key, nb[0], row < ntl ? t : end, v);
            last = v;
            any = true;
        }
    }
    if (status == 0 && !held.empty()) DBASE::DBWRITS(3, held, status);
    if (status == 0 && held.empty()) DBASE::DBCLOS(status);
    if (status != 0) {
        writeFailed("OUTPUT", name, status);
        return false;
    }
    return shownWritten(name, status);
}

// One step of the optimisation: its work arrays, the optimisation wells,
// the interval's times and settings the caller took, and what the steps
// share.
struct OptimisationStep {
    std::span<float> wellPairs, wellRates, matrix, increments, violations, reach;
    const StepCounts& c;
    int32_t& status;
    WellOptimisation& o = WELL_OPTIMISATION;
    std::span<const WellTarget> wells{};
    int32_t now = 0;  // optimisation wells
    std::vector<float> contim{};
    int32_t ntl = 0;     // interval times
    int32_t row = 0;     // the interval
    float t0 = 0.0f;     // its start
    float tol = 0.0f;    // time tolerance
    double factor = 1.0;  // rates in the time unit of the run
    float dhOpt = 0.0f;   // head change asked of a chosen well
    MESSSTELLEN::GaugePlanes& peg = MESSSTELLEN::GEOPEG96;
    int32_t np = 0, npt = 0;  // observation wells, protection targets among them
    std::vector<std::string> targets{};
    int32_t count = 0;  // violations
    double sum = 0.0;
    std::vector<float> sovvr{};
    std::vector<int32_t> list{};
    int32_t rows = 0;  // rows of the response matrix
    double first = 0.0, second = 0.0;  // rate totals before and after

    float gaugeValue(int32_t i, int32_t value) const {
        return peg.allocated && i <= peg.wells ? peg.at(i, value, 2) : kMissing;
    }
    int32_t position(int32_t j) const {
        for (int32_t k = 1; k <= now; ++k)
            if (wells[static_cast<size_t>(k - 1)].well == j) return k;
        return 0;
    }
    bool targetViolations();
    bool windowOpen(bool& inside);
    bool wellValues();
    bool limitingRates();
    bool choice();
    void wellLine(int32_t k, float q, float qnew, float qmin, float h, float hmin);
    bool seriesValues(const Series& series, float value, int32_t kind, int32_t& georfw, int32_t geohq, int32_t k,
                      bool kept, bool& given);
    bool newRates();
};

// 2. Violations at the protection targets: the observation wells marked
// -1 in "pivkop".
bool OptimisationStep::targetViolations() {
    np = static_cast<int32_t>(MESSSTELLEN::PEGSTAMM.record.size());
    const int32_t marked = exists(ARR::pivkop) ? std::max(SUBBLDWORK::dimension(ARR::pivkop, 1), 0) : 0;
    std::vector<int32_t> pivkop(static_cast<size_t>(std::max(marked, np)), 0);
    if (marked > 0) MEMRI1(MEMORYMOD::required(ARR::pivkop, status), pivkop, 1, marked, status);
    if (status != 0) return false;
    // Their computed and measured heads come from the gauge values of the
    // interval, which need the records of the observation wells.
    const bool anyTarget = std::count(pivkop.begin(), pivkop.end(), -1) > 0;
    if (anyTarget && (np < marked || !peg.allocated || peg.wells < np)) {
        flowStepMissing("SOVPEG", status);
        return false;
    }
    pivkop.resize(static_cast<size_t>(np));
    // The computed and measured heads of the interval (plane 2 of the gauge
    // planes that the gauge values of the flow step fill).
    npt = static_cast<int32_t>(std::count(pivkop.begin(), pivkop.end(), -1));
    o.violations.assign(static_cast<size_t>(npt), 0.0f);
    for (int32_t i = 1, t = 0; i <= np; ++i) {
        if (pivkop[static_cast<size_t>(i - 1)] != -1) continue;
        ++t;
        const float computed = gaugeValue(i, 1);
        const float measured = gaugeValue(i, 2);
        const float v = computed > -1e35f && measured > -1e35f ? computed - measured : 0.0f;
        if (!(v > kViolation)) continue;
        if (count == 0) CATMESS("TALVERON", 121, CatValues{}, status);
        if (status > 0) return false;
        status = 0;
        const std::string name = FIXEDTEXT::fit(MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(i - 1)].name, 16);
        targets.push_back(name);
        protocol(std::string(14, ' ') + name + format("%7.2f", v));
        sum += v;
        ++count;
        o.violations[static_cast<size_t>(t - 1)] = v;
    }
    return true;
}

// 4. Only when a well is inside its time window.
bool OptimisationStep::windowOpen(bool& inside) {
    inside = false;
    for (int32_t j = 1; j <= c.nwb && !inside; ++j) {
        if (position(j) == 0) continue;
        Record r{};
        if (!readRecord(c.nn + j, r, status)) return false;
        const Series s = seriesOf(r);
        float start = 0.0f, end = 0.0f;
        if (!s.own) {
            inside = true;
        } else {
            if (!window(s, contim, start, end, status)) return false;
            inside = t0 > start - tol && t0 < end + tol;
        }
    }
    return true;
}

// 5. The levels and rates of the wells and waters.
bool OptimisationStep::wellValues() {
    std::vector<float> sovhr(static_cast<size_t>(c.nwb));
    sovvr.assign(static_cast<size_t>(c.nwb), 0.0f);
    if (c.nwb > 0) {
        MEMRR1(MEMORYMOD::required(ARR::sovhr, status), sovhr, c.nn + 1, c.nn + c.nwb, status);
        if (status == 0) MEMRR1(MEMORYMOD::required(ARR::sovvr, status), sovvr, c.nn + 1, c.nn + c.nwb, status);
        if (status != 0) return false;
    }
    for (int32_t j = 1; j <= c.nwb; ++j) {
        const auto s = static_cast<size_t>(j - 1);
        wellPairs[2 * s] = sovhr[s];
        wellRates[s] = sovvr[s] < -5e37f ? 0.0f : sovvr[s];
        wellPairs[2 * s + 1] = 0.0f;
    }
    return true;
}

// 6. The step; the limiting rates of the table at the first one.
bool OptimisationStep::limitingRates() {
    ++o.step;
    if (o.step != 1) return true;
    for (const WellTarget& w : wells) {
        if (!(w.qmin < 0.0f) || w.well < 1 || w.well > c.nwb) continue;
        Record r{};
        if (!readRecord(c.nn + w.well, r, status)) return false;
        r[6] = wordOf(w.qmin);
        if (!writeRecord(c.nn + w.well, r, status)) return false;
    }
    return true;
}

// 7. The response matrix, 8. its file and 9. the choice.
bool OptimisationStep::choice() {
    const int32_t leading = npt + 1;
    std::fill(matrix.begin(), matrix.begin() + static_cast<std::ptrdiff_t>(leading) * now, 0.0f);
    for (int32_t j = 1; j <= c.nwb; ++j) wellPairs[2 * static_cast<size_t>(j - 1) + 1] = kMissing;
    for (const WellTarget& w : wells) list.push_back(w.well);
    std::vector<float> measuredHeads(static_cast<size_t>(np));
    for (int32_t i = 0; i < np; ++i) measuredHeads[static_cast<size_t>(i)] = gaugeValue(i + 1, 2);
    if (!inBlock("bruwirk", status, [&]() {
            BRUWIRK(matrix, violations, wellPairs, wellRates, list, measuredHeads, rows, status);
            return status == 0;
        }))
        return false;
    // 8. The matrix file.
    if (!matrixFile(matrix, violations, rows, leading, wells, targets, status)) return false;
    // 9. The choice.
    std::vector<float> self(static_cast<size_t>(now), kMissing);
    for (int32_t k = 1; k <= now; ++k) {
        const int32_t j = list[static_cast<size_t>(k - 1)];
        if (j >= 1 && j <= c.nwb) self[static_cast<size_t>(k - 1)] = wellPairs[2 * static_cast<size_t>(j - 1) + 1];
    }
    BRUOPTIMB(matrix, self, increments, reach, rows, leading, now, dhOpt);
    for (int32_t k = 1; k <= now; ++k) {
        const int32_t j = list[static_cast<size_t>(k - 1)];
        if (j >= 1 && j <= c.nwb)
            wellPairs[2 * static_cast<size_t>(j - 1) + 1] = increments[static_cast<size_t>(k - 1)];
    }
    return true;
}

void OptimisationStep::wellLine(int32_t k, float q, float qnew, float qmin, float h, float hmin) {
    std::string l = " " + FIXEDTEXT::fit(wells[static_cast<size_t>(k - 1)].name, 16) + format("%10.3f", q * factor) +
                    format("%10.3f", qnew * factor) + format("%10.3f", qmin * factor) + format("%10.2f", h);
    if (hmin > kNoneBelow) l += format("%10.2f", hmin);
    protocol(l);
    first += q * factor;
    second += qnew * factor;
}

// The given rows of a well's own series take value: a chosen well's new
// rate (kept: also in "optvbru" from the interval on), or the kind code and
// value of a well that keeps its rate or head; given: a row took it.
bool OptimisationStep::seriesValues(const Series& series, float value, int32_t kind, int32_t& georfw, int32_t geohq,
                                    int32_t k, bool kept, bool& given) {
    bool firstRow = true;
    given = false;
    for (int32_t r = series.first; r < series.first + series.count; ++r) {
        std::array<float, 1> v{};
        if (georfw == 0 && (georfw = MEMORYMOD::required(ARR::georfw, status)) == 0) return false;
        MEMRR1(georfw, v, r, r, status);
        if (status != 0) return false;
        if (!(v[0] > -5e37f)) continue;
        v[0] = value;
        MEMWR1(georfw, v, r, r, status);
        if (kept) {
            if (status != 0) return false;
            if (firstRow) {
                std::vector<float> from(static_cast<size_t>(ntl - row), value);
                if (!from.empty())
                    MEMWR2(MEMORYMOD::required(ARR::optvbru, status), from, row, ntl - 1, k, k, status);
                if (status != 0) return false;
                firstRow = false;
            }
        } else {
            const std::array<int32_t, 1> code{kind};
            if (status == 0 && geohq != 0) MEMWI1(geohq, code, r, r, status);
            if (status != 0) return false;
        }
        given = true;
    }
    return true;
}

// 11. The new rates of the chosen wells, the others held.
bool OptimisationStep::newRates() {
    // The series values, needed by the first well with a series of its own;
    // the kind codes of the rows when there are any.
    int32_t georfw = 0;
    const int32_t geohq = MEMNR(ARR::geohq);
    for (int32_t j = 1; j <= c.nwb; ++j) {
        const int32_t k = position(j);
        const auto s = static_cast<size_t>(j - 1);
        Record r{};
        if (!readRecord(c.nn + j, r, status)) return false;
        const float q = wellRates[s], h = wellPairs[2 * s], qmin = realWord(r[6]), hmin = realWord(r[8]);
        float w = k > 0 ? wellPairs[2 * s + 1] : 0.0f;
        const Series series = seriesOf(r);
        if (k > 0 && h > 0.0f && w > 0.0f) {
            if (qmin > q - w) {
                w = q - qmin;
                if (std::fabs(w) < kSmallIncrement) w = 0.0f;
            }
            if (w > 0.0f) {
                const float rate = q - w;
                if (!series.own) {
                    r[5] = wordOf(rate);
                    if (!writeRecord(c.nn + j, r, status)) return false;
                } else if (bool given = false; !seriesValues(series, rate, 0, georfw, geohq, k, true, given)) {
                    return false;
                }
                if (std::fabs(rate * factor) > kSmallRate) wellLine(k, q, rate, qmin, h, hmin);
                continue;
            }
        }
        if (k == 0) continue;
        // Every other optimisation well keeps its present rate, or its
        // limiting head once its level has reached it.
        float f = sovvr[s] < -5e37f ? 0.0f : sovvr[s];
        if (std::fabs(f) < kSmallRate) f = 0.0f;
        const bool atLimit = std::fabs(h - hmin) < kViolation;
        const int32_t kind = atLimit ? 6 : 5;
        const float value = atLimit ? hmin : f;
        if (!series.own) {
            r[0] = kind;
            r[5] = wordOf(value);
        } else {
            // The kind code goes with the given rows.
            bool given = false;
            if (!seriesValues(series, value, kind, georfw, geohq, k, false, given)) return false;
            if (given) r[0] = kind;
        }
        if (!writeRecord(c.nn + j, r, status)) return false;
        if (f != 0.0f) wellLine(k, f, f, qmin, h, hmin);
    }
    return true;
}

}  // namespace

void BRUOPT(std::span<float> wellPairs, std::span<float> wellRates, std::span<float> matrix,
            std::span<float> increments, std::span<float> violations, std::span<float> reach, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("bruopt"); };
    const StepCounts c = stepCounts(status);
    if (status != 0) return fail();
    OptimisationStep x{wellPairs, wellRates, matrix, increments, violations, reach, c, status};
    x.wells = WELL_TARGETS;
    x.now = static_cast<int32_t>(x.wells.size());
    x.contim.assign(static_cast<size_t>(std::max(SUBBLDWORK::dimension(ARR::contim, 1), 0)), 0.0f);
    if (!x.contim.empty())
        MEMRR1(MEMORYMOD::required(ARR::contim, status), x.contim, 1, static_cast<int32_t>(x.contim.size()), status);
    if (status != 0) return fail();
    x.ntl = static_cast<int32_t>(x.contim.size());
    x.factor = timeUnitFactor(MODEL_TIME.flowUnit);
    x.row = CURRENT_INTERVAL.row;
    x.t0 = CURRENT_INTERVAL.t1;
    x.tol = MODEL_TIME.tolerance;
    x.dhOpt = RUN.control.dhOpt;
    const int32_t ntl = x.ntl, now = x.now;
    // 1. The rates chosen per interval, kept for the table.
    if (!exists(ARR::optvbru)) {
        int32_t index = 0;
        MEMDEF(ARR::optvbru, MEMORYMOD::kReal, 4, std::max(ntl - 1, 1), std::max(now, 1), 0, 0, index, status);
        if (status == 0) MEMWTR(index, std::vector<float>(MEMORYMOD::entry(index).elementCount(), 0.0f), status);
        if (status != 0) return fail();
    }
    if (!x.targetViolations()) return fail();
    // 3. The summary; without violations only the end table remains.
    const bool last = x.row == ntl - 1;
    auto endTable = [&]() {
        if (last && !resultTable(x.wells, x.contim, c.nn, status)) return fail();
    };
    if (x.count == 0) return endTable();
    protocol(std::string(8, ' ') + format("%5.0f", x.count) + " " + FIXEDTEXT::fit("Verletzungen", 16) +
             format("%7.2f", x.sum / x.count) + " (Summe:" + format("%8.2f", x.sum) + ")");
    bool inside = false;
    if (!x.windowOpen(inside)) return fail();
    if (!inside) return endTable();
    if (!x.wellValues() || !x.limitingRates() || !x.choice()) return fail();
    // 10. The heading of the step.
    protocol(std::string(73, ' '));
    protocol("Optimierungs-Step" + format("%4.0f", x.o.step) + ":");
    protocol(" Massnahme         Qbrunnen     Qbopt      Qmin  Hbrunnen      Hmin");
    if (!x.newRates()) return fail();
    // 12. The totals.
    if (x.first != 0.0 || x.second != 0.0)
        protocol(std::string(17, ' ') + format("%10.3f", x.first) + format("%10.3f", x.second));
    // 13.
    endTable();
}
