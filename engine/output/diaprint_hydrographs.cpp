// Console listing of the hydrographs of the boundary conditions, wells and
// waters: up to 20 series and 5 times per page.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/modelbuild/boundary_control.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "diaprint.h"
#include "diaprint_frame.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/register/gangdata.h"
#include "foundation/utilities/geoutil.h"
#include "engine/modelbuild/initial_output.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"

namespace {

using DIAPRINT::bitsOf;
using DIAPRINT::place;

// A number of the page in Fw.1 (Fw.2 where the F text has a blank in its
// second place, as ENCODEN writes it) from its character skip + 1 on, in
// w - skip places; the page keeps its columns, so a value too wide for them
// takes fewer decimals, and the exponent form where not even that fits.
std::string pageField(float value, int32_t w, int32_t skip) {
    // Example: with w 10 and skip 2, a head is encoded in ten places with one decimal. If the two
    // leading places are blank they are cut off and eight remain. The size test comes first
    // because the blank test and the cut both count on the text filling the whole field.
    const std::string text = encodedField(ENCODEN(bitsOf(value), 3, w, 1), w);
    const int32_t places = w - skip;
    if (text.size() == static_cast<size_t>(w) && FIXEDTEXT::isBlank(std::string_view(text).substr(0, skip)))
        return text.substr(static_cast<size_t>(skip));
    return NUMBERFIT::fixedOrExponent(value, places, 1).text;
}

// Page size in series and time columns. Five columns are the most that a 78-character line holds:
// the right-hand names start at 10 * 5 + 15 = 65 and, 13 wide, end at 77. A sixth column would
// push them past the end.
constexpr int32_t kRows = 20;
constexpr int32_t kColumns = 5;

int32_t seriesCount() {
    return BOUNDARY_COUNTS.sum();
}
// The limit of 15 matches the digits and letters 1 to f that name the components in the menu and
// in the title.
int32_t components() {
    return std::clamp(RUN.control.transport.nrho, 0, 15);
}
// The last component holds hydrogen ions when the geochemistry coupling runs.
bool phSwitch() {
    return RUN.control.transport.pHLast();
}
// The source of a page: at the initial state the control tables that the
// build prepared for the run's output times ("contim"), later the series
// read back from the run's hydrograph files ("geotg", the saved heads and
// discharges, "geoeigt").
struct Source {
    bool initial = false;
    std::string times, concentrations;
    int32_t columns = 0;
    // Value of series j at time column t for heads (c 1) or discharges
    // (c 2); a cell that the tables do not hold is shown blank.
    float value(int32_t c, int32_t j, int32_t t) const {
        // Both branches test the 1-based series and time numbers against the extents before
        // reading, so a page may ask for a cell beyond the tables and still gets a defined result.
        if (initial) {
            ControlTables& k = CONTROL_TABLES;
            if (j < 1 || j > k.objects || t < 1 || t > k.rows) return kNoValue;
            return c == 1 ? k.level(j, t) : k.flow(j, t);
        }
        GANGDATA::SavedSeries& s = c == 1 ? GANGDATA::HRASAV : GANGDATA::QRASAV;
        if (!s.allocated || s.rank < 2 || j < 1 || j > s.extent[0] || t < 1 || t > s.extent[1]) return kNoValue;
        return s.at(j, t);
    }
};
// Only the prefix "out" chooses the control tables; any other prefix chooses the saved series. The
// concentrations name stays empty for "out", which is enough because the menu offers no rho
// entries at the initial state.
Source source(std::string_view prefix) {
    Source s;
    if (prefix == "out") {
        s.initial = true;
        s.times = ARR::contim;
    } else {
        s.times = ARR::geotg;
        s.concentrations = ARR::geoeigt;
    }
    // The number of time columns is the length of the time array, and it limits all paging to the
    // right.
    s.columns = static_cast<int32_t>(SUBBLDWORK::elementCount(s.times));
    return s;
}

// Display factor by quantity code: 1 for heads, 2 for discharges, from 3 on for concentrations.
// Flow unit 3 gives 3600, which turns a rate per second into one per hour; density unit 3 gives
// 1000, from kg/m3 to mg/l. The clamps keep the table index in range.
float unitFactor(int32_t c) {
    static const float kFlow[] = {1.0f, 60.0f, 3600.0f, 86400.0f};
    static const float kDensity[] = {1.0f, 1.0f, 1000.0f, 1000000.0f, 1.0f, 1.0f};
    if (c == 1) return 1.0f;
    if (c == 2) return kFlow[std::clamp(MODEL_TIME.flowUnit, 1, 4) - 1];
    return kDensity[std::clamp(MODEL_TIME.densityUnit, 1, 6) - 1];
}

}  // namespace

// Writes one page: title, header with the times, one line per series, and the header again. The
// column and series ranges are 1-based and inclusive, and the caller has already limited them to
// what exists. A failed read stops the page where it stands, with the status set.
void DIPG80(float factor, int32_t c, std::string_view prefix, int32_t firstColumn, int32_t lastColumn,
            int32_t firstSeries, int32_t lastSeries, int32_t& status) {
    status = 0;
    auto fail = [] { CATERR("dipg80"); };
    const bool english = INSTALL.language == 1;
    const int32_t unit = MODEL_TIME.timeUnit;
    // Time units 1 to 5 are the letters s, m, h, d, a; above 5 the header shows calendar dates and
    // the title names no unit.
    const bool dates = unit > 5;
    const Source src = source(prefix);
    const int32_t m = lastColumn - firstColumn + 1;
    CLS();

    // Title.
    const std::string connecting = english ? "for " : INSTALL.umlautConsole ? "f\x81r" : "fuer";
    std::string quantity;
    const int32_t C = components();
    if (c == 1) {
        quantity = "h(t) in m " + connecting;
    } else if (c == 2) {
        quantity = "q(t) in m3/t";
        // Index 11 is the "t" behind the slash in "q(t) in m3/t", so flow unit 3 turns the text
        // into "q(t) in m3/h".
        quantity[11] = "smhda"[std::clamp(MODEL_TIME.flowUnit, 1, 5) - 1];
        quantity += " " + connecting;
    } else if (c == C + 2 && phSwitch()) {
        quantity = "pH " + connecting;
    } else {
        static const char* const kUnits[] = {"kg/m3 ", "g/l   ", "mg/l  ", "\xB5g/l  ", "mmol/l", "mol/l "};
        quantity = std::string("rho") + "123456789abcdef"[std::clamp(c - 2, 1, 15) - 1] + " in " +
                   kUnits[std::clamp(MODEL_TIME.densityUnit, 1, 6) - 1] + connecting;
    }
    if (quantity.size() > 18) quantity.resize(18);
    // "for" and the umlaut form end differently from "fuer", which fills its four places; trimming
    // and adding one blank gives the same gap before the next words.
    std::string title = FIXEDTEXT::trimRight(quantity) + " ";
    title += english ? "boundary conditions, filter wells, waters"
                     : INSTALL.umlautConsole ? "Randbedingungen, Filterbrunnen, Gew\x84sser"
                                             : "Randbedingungen, Filterbrunnen, Gewaesser";
    if (!dates) title += std::string(english ? " (time in " : " (Zeit in ") + "smhda"[std::max(unit, 1) - 1] + ")";
    CONSOLE::writeFree(title);

    // Header.
    std::string header(78, ' ');
    if (dates) {
        place(header, 1, english ? "name / date " : "Name / Datum");
        place(header, 10 * m + 15, english ? " date / name" : "Datum / Name");
    } else {
        place(header, 1, english ? "name / time " : "Name / Zeit ");
        place(header, 10 * m + 15, english ? " time / name" : " Zeit / Name");
    }
    const int32_t times = MEMNR(src.times);
    for (int32_t k = 1; k <= m; ++k) {
        std::array<float, 1> t{};
        MEMRR1(times, t, firstColumn + k - 1, firstColumn + k - 1, status);
        if (status != 0) return fail();
        if (dates) {
            std::string date(10, ' ');
            float value = t[0];
            GEODAT(date, value, 2);
            // Keeps places 1 to 6 and 9 to 10 of the ten-character date. The eight that remain end
            // at place 10 * k + 12, as the nine-place time of the other branch does.
            place(header, 10 * k + 5, date.substr(0, 6) + date.substr(8, 2));
        } else {
            const float value = static_cast<float>(t[0] / timeUnitFactor(unit));
            place(header, 10 * k + 4, pageField(value, 9, 0));
        }
    }
    header.resize(78, ' ');
    CONSOLE::writeFree(header);

    // One line per series.
    const int32_t concentrations = c <= 2 ? 0 : MEMNR(src.concentrations);
    const int32_t names = MEMNR(ARR::georbn);
    const bool ph = c == C + 2 && phSwitch();
    for (int32_t j = firstSeries; j <= lastSeries; ++j) {
        std::string name(12, ' ');
        MEMRC1(names, name, j, j, status);
        if (status != 0) return fail();
        const std::string shown = FIXEDTEXT::fit(GEORBNAME(name, MODEL_SPOOL.codeForm), 13);
        std::string line(78, ' ');
        place(line, 1, shown);
        place(line, 10 * m + 15, shown);
        for (int32_t k = 1; k <= m; ++k) {
            const int32_t t = firstColumn + k - 1;
            float value = kNoValue;
            if (c <= 2) {
                value = src.value(c, j, t);
            } else {
                std::array<float, 1> v{};
                MEMRR3(concentrations, v, j, j, c - 2, c - 2, t, t, status);
                if (status != 0) return fail();
                value = v[0];
            }
            // Only positive concentrations have a logarithm: 1.0e-7 becomes 7. Zero and the
            // no-value mark pass unchanged to the tests below.
            if (ph && value > 0.0f) value = -std::log10(value);
            // The no-value mark has to be caught before the factor is applied, because scaling
            // could carry it out of the float range. Its cell stays blank, while huge and
            // vanishing values are shown as zero.
            if (value < -1.0e35f) continue;
            if (value > 1.0e35f || std::fabs(value) <= 1.0e-20f) value = 0.0f;
            value *= factor;
            if (c == 1) {
                place(line, 10 * k + 5, pageField(value, 10, 2));
            } else {
                const std::string e = exponentText(value, 10, 3).substr(0, 10);
                // Leaves out the seventh of the ten characters, so that nine are written and one
                // blank still separates the columns.
                place(line, 10 * k + 5, e.substr(0, 6) + e.substr(7, 3));
            }
        }
        line.resize(78, ' ');
        CONSOLE::writeFree(line);
    }
    CONSOLE::writeFree(header);
    CONSOLE::writeLine("");
}

// Returns -1 to -6 for a navigation key, the number of a series for a name, and 0 for an empty
// answer, which ends the paging. Keys are tested before names, so an answer that is a key is not
// searched as a name.
void DIPCOR(int32_t& command, int32_t& status) {
    status = 0;
    const bool english = INSTALL.language == 1;
    const int32_t mode = INSTALL.keyMode;
    // Stays null for a negative key mode, and the answer is then read without a prompt.
    const char* prompt = nullptr;
    if (mode == 0 || mode == 2) prompt = english ? "->, <-, ..., name: " : "->, <-, ..., Name: ";
    if (mode == 1) prompt = english ? "r, l, u, d, t, b, name: " : "r, l, u, d, t, b, Name: ";
    if (mode == 3) prompt = english ? "->, <-,..., t, b, name: " : "->, <-,..., t,b, Name:";
    if (mode >= 4) prompt = english ? "r, l, u, d, t, b | name: " : "r, l, u, d, t, b | Name: ";
    const int32_t names = MEMNR(ARR::georbn);
    const int32_t count = static_cast<int32_t>(SUBBLDWORK::elementCount(ARR::georbn));
    while (true) {
        const std::string word = DIAPRINT::navigationAnswer(prompt, true);
        command = DIAPRINT::navigationKey(word);
        if (command != 0 || word.empty()) return;
        // The answer may stand anywhere in a name, and the lowest matching series number wins.
        // When none matches, the outer loop asks again.
        for (int32_t k = 1; k <= count; ++k) {
            std::string name(12, ' ');
            MEMRC1(names, name, k, k, status);
            if (status != 0) return CATERR("dipcor");
            if (name.find(word) != std::string::npos) {
                command = k;
                return;
            }
        }
    }
}

// Runs two nested loops: the outer one offers the quantities, the inner one shows a page, reads a
// command and moves the window of columns and series. An empty answer leads from the page back to
// the menu, and 0 in the menu ends the listing with status 0.
void DIPRTG(int32_t& status) {
    status = 0;
    auto fail = [] { CATERR("diprtg"); };
    const bool english = INSTALL.language == 1;
    const int32_t S = seriesCount();
    if (S == 0) {
        CONSOLE::writeLine("");
        CONSOLE::writeFree(english ? "Sorry, no hydrographs available" : "Es existieren keine Ganglinien");
        CONSOLE::writeLine("");
        return;
    }
    const bool initial = INITIAL_OUTPUT;
    const std::string prefix = initial ? "out" : "geo";
    // The place of an entry is its quantity code: 1 heads, 2 discharges, then the components.
    // Order and number must therefore agree with the codes that DIPG80 and unitFactor take.
    std::vector<std::string> entries = {"   h(t)   ", "   q(t)   "};
    const int32_t C = components();
    if (!initial) {
        for (int32_t k = 1; k <= C; ++k)
            entries.push_back(std::string(" rho") + "123456789abcdef"[k - 1] + "(t)  ");
        // The pH replaces the last component's entry instead of adding one, so the codes do not
        // shift.
        if (C > 0 && phSwitch()) entries.back() = "pH(t)     ";
    }
    while (true) {
        const int32_t c = DIASEL(" ", entries, static_cast<int32_t>(entries.size()));
        // An abort raises message 100; the listing is left only if that yields a positive status,
        // otherwise the menu comes again.
        if (c == -1) {
            CATMESS("OUTPUT", 100, CatValues{}, status);
            if (status > 0) return fail();
            continue;
        }
        if (c == 0) {
            CLS();
            status = 0;
            return;
        }
        const float factor = unitFactor(c);
        const int32_t n = source(prefix).columns;
        // The initial state opens at the first times, a later one at the latest. With n = 12 saved
        // times the page shows 8 to 12, with n = 3 it shows 1 to 3.
        int32_t c1 = initial ? 1 : std::max(n - (kColumns - 1), 1);
        int32_t c2 = initial ? std::min(n, kColumns) : n;
        int32_t s1 = 1, s2 = std::min(S, kRows);
        while (true) {
            DIPG80(factor, c, prefix, c1, c2, s1, s2, status);
            int32_t command = 0;
            if (status == 0) DIPCOR(command, status);
            if (status != 0) return fail();
            if (command == 0) break;
            switch (command) {
                case -1:
                    // Moves the far edge first and derives the near one from it, so the last page
                    // stays full and may overlap the one before. From 8 to 12 with n = 14 it goes
                    // to 10 to 14.
                    c2 = std::min(c2 + kColumns, n);
                    c1 = std::max(c2 - (kColumns - 1), 1);
                    break;
                case -2:
                    // Here the near edge leads: from 3 to 7 the page goes to 1 to 5.
                    c1 = std::max(c1 - kColumns, 1);
                    c2 = std::min(c1 + (kColumns - 1), n);
                    break;
                case -3:
                    s1 = std::max(s1 - kRows, 1);
                    s2 = std::min(s1 + (kRows - 1), S);
                    break;
                case -4:
                    s2 = std::min(s2 + kRows, S);
                    s1 = std::max(s2 - (kRows - 1), 1);
                    break;
                case -5:
                    c1 = 1;
                    c2 = std::min(n, kColumns);
                    s1 = 1;
                    s2 = std::min(S, kRows);
                    break;
                case -6:
                    c1 = std::max(n - (kColumns - 1), 1);
                    c2 = n;
                    s1 = std::max(S - (kRows - 1), 1);
                    s2 = S;
                    break;
                default:
                    // A named series becomes the top line, and the page is short near the end:
                    // series 45 of 50 shows 45 to 50.
                    s1 = command;
                    s2 = std::min(command + (kRows - 1), S);
                    break;
            }
        }
    }
}
