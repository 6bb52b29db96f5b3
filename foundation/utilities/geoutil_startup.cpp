/*
 * Runs program phases under a CPU clock, builds and prints the start banner, and settles which
 * project the run works on. The phase wrappers share one timing routine, which calls the phase,
 * reports a positive status as an error and otherwise logs a line with time of day and CPU time.
 * The banner is built as code page 850 text and converted only when printed. The installation
 * record INSTALL ties the parts together: it supplies language, project code, frame style and path
 * separator, so GEOREG has to run before the banner is built. Choosing a project changes the code
 * in that record and replaces the catalogue in the current folder.
 */
#include "geoutil.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/face.h"
#include "foundation/base/mcpu.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

// ===========================================================================
// Timed phase calls, banner and project choice
// ===========================================================================

namespace {

// Language 1 selects English; every other value falls through to the German texts.
bool english() {
    return INSTALL.language == 1;
}

// F9.2; a time too wide for its decimals with fewer (every time of the
// processor's hundredths fits nine places so).
std::string fixedF92(double seconds) {
    return NUMBERFIT::listed(seconds, 9, 2);
}

// Runs a step through the timing: the routine is called by run(status).
template <typename Run>
void timedCall(std::string_view name, std::string_view tracebackName, bool protocolByOutmess, bool mayBeQuiet,
               int32_t& status, Run run) {
    bool print = true;
    if (mayBeQuiet && RUN.unattended) {
        // Both sides are fitted to 8 columns, so padding makes no difference, but case does: the
        // test runs on the name as passed, before the capitals are made, and "WALK" would stay
        // quiet where "walk" prints.
        const std::string n = FIXEDTEXT::fit(name, 8);
        print = n == FIXEDTEXT::fit("zurizive", 8) || n == FIXEDTEXT::fit("rwalk", 8) ||
                n == FIXEDTEXT::fit("walk", 8);
    }
    std::string step = FIXEDTEXT::fit(name, 8);
    CAPSLK(step);
    const int32_t c0 = MCPU();
    run(status);
    // The error test comes before the quiet test, so a failing step is reported even in an
    // unattended run. It gets no timing line.
    if (status > 0) {
        CATERR(tracebackName);
        return;
    }
    if (!print) return;
    const int32_t c1 = MCPU();
    int32_t h = 0, m = 0, s = 0, c = 0;
    GIBTIM(h, m, s, c);
    const std::string line = GEOCSLINE(step, c1 - c0, h, m, s, c);
    if (protocolByOutmess) {
        ERRORLOGMOD::OUTMESS("");
        ERRORLOGMOD::OUTMESS(line);
    } else {
        CONSOLE::writeLine("");
        CATLIN("");
        CONSOLE::writeFree(FIXEDTEXT::trimRight(line));
        CATLIN(line);
    }
}

}  // namespace

// Builds the 80 column protocol line. With a nine place time the parts add up to 77 columns, and
// the final fit pads the rest. 1234 hundredths are passed on as 12.34 seconds.
std::string GEOCSLINE(std::string_view stepName, int32_t cpuHundredths, int32_t hour, int32_t minute,
                      int32_t second, int32_t hundredths) {
    char buf[32];
    // The remainders keep ordinary clock values to two places. 9, 5, 7, 3 prints as " 9: 5: 7: 3",
    // and turning blanks into zeros gives "09:05:07:03".
    std::snprintf(buf, sizeof buf, "%2d:%2d:%2d:%2d", hour % 100, minute % 100, second % 100,
                  hundredths % 100);
    std::string timeText = buf;
    std::replace(timeText.begin(), timeText.end(), ' ', '0');
    std::string model = FIXEDTEXT::fit(INSTALL.projectCode, 8);
    // Fitting to 8 columns guarantees a first character even for an empty code. Only a to z is
    // raised; the remaining letters keep their case.
    if (model[0] >= 'a' && model[0] <= 'z') model[0] = static_cast<char>(model[0] - 'a' + 'A');
    const std::string line = "    " + model + ": " + FIXEDTEXT::fit(stepName, 8) + std::string(10, ' ') +
                             "Return: " + timeText + std::string(10, ' ') +
                             "Time:" + fixedF92(cpuHundredths / 100.0) + " s";
    return FIXEDTEXT::fit(line, 80);
}

void GEOCSP(PhaseFn routine, std::string_view name, int32_t& status) {
    timedCall(name, "geocsp", false, false, status, [&](int32_t& st) { routine(st); });
}

void GEOCSP2(CallbackPhaseFn routine, std::string_view name, CallbackFn callback, int32_t& status) {
    timedCall(name, "geocsp2", false, false, status, [&](int32_t& st) { routine(callback, st); });
}

// Unlike the other two wrappers, this one logs through OUTMESS and may stay quiet when the run is
// unattended.
void GEOCSB(PhaseFn routine, std::string_view name, int32_t& status) {
    timedCall(name, "geocsb", true, true, status, [&](int32_t& st) { routine(st); });
}

namespace {

// Block letters of the product name, 7 columns by 7 rows each.
constexpr const char* kGlyphs[8][7] = {
    {"#######", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   "},  // T
    {"  ###  ", " #   # ", "#     #", "#######", "#     #", "#     #", "#     #"},  // A
    {"#      ", "#      ", "#      ", "#      ", "#      ", "#      ", "#######"},  // L
    {"#     #", "#     #", "#     #", " #   # ", " #   # ", "  # #  ", "   #   "},  // V
    {"#######", "#      ", "#      ", "#####  ", "#      ", "#      ", "#######"},  // E
    {"###### ", "#     #", "#     #", "###### ", "#   #  ", "#    # ", "#     #"},  // R
    {" ##### ", "#     #", "#     #", "#     #", "#     #", "#     #", " ##### "},  // O
    {"#     #", "##    #", "# #   #", "#  #  #", "#   # #", "#    ##", "#     #"},  // N
};
// On a plain console each block letter is drawn with its own character, taken from here by glyph
// index, so the order must match the rows of kGlyphs.
constexpr char kProduct[] = "TALVERON";

}  // namespace

std::vector<std::string> UVTZTITLINES(std::string_view programName) {
    const bool drawn = INSTALL.umlautConsole;
    const bool englishText = INSTALL.language == 1;
    // With the leading blank and two sides, a line is 80 columns wide when drawn and 79 when
    // plain. Every row must come out at this width or the right side breaks.
    const size_t inner = drawn ? 77 : 76;
    const char tl = drawn ? '\xC9' : '+', top = drawn ? '\xCD' : '-', tr = drawn ? '\xBB' : '+';
    const char side = drawn ? '\xBA' : '|';
    const char bl = drawn ? '\xC8' : '+', br = drawn ? '\xBC' : '+';
    std::string name = FIXEDTEXT::fit(programName, 8);
    CAPSLK(name);

    // With blankOutside the first column stays outside the colouring; the body must therefore hold
    // at least one character.
    auto coloured = [](std::string_view body, bool blankOutside) {
        if (!blankOutside) return FACE::COLORIZE_DEFAULT(body, "default");
        std::string line(1, ' ');
        line.append(FACE::COLORIZE_DEFAULT(body.substr(1), "default"));
        return line;
    };
    // A banner line: a blank, the left side, the middle and the right side.
    auto frameLine = [](char left, std::string_view middle, char right) {
        std::string line(1, ' ');
        line.push_back(left);
        line.append(middle);
        line.push_back(right);
        return line;
    };
    auto emptyRow = [&]() { return frameLine(side, std::string(inner, ' '), side); };
    auto textRow = [&](std::string_view text) {
        std::string centred(79, ' ');
        GEOCENTR(76, text, centred);
        centred.resize(drawn ? 77 : 76);
        return frameLine(side, centred, side);
    };

    std::vector<std::string> lines;
    lines.push_back(coloured(frameLine(tl, std::string(inner, top), tr), true));  // 1
    lines.push_back(coloured(emptyRow(), true));                                  // 2
    lines.push_back(coloured(emptyRow(), true));                                  // 3
    for (int r = 0; r < 7; ++r) {                                                 // 4 to 10
        // The start takes 4 columns, the eight glyphs with seven gaps 70, and the mark or its
        // blanks 4, making 78. The right side brings that to 79; a drawn frame needs one more
        // blank to reach 80.
        std::string row = frameLine(side, " ", ' ');
        for (int g = 0; g < 8; ++g) {
            if (g > 0) row += "  ";
            for (const char* p = kGlyphs[g][r]; *p != '\0'; ++p) {
                row.push_back(*p == ' ' ? ' ' : (drawn ? '\xDB' : kProduct[g]));
            }
        }
        row += r == 0 ? " (R)" : "    ";
        if (drawn) row.push_back(' ');
        row.push_back(side);
        lines.push_back(coloured(row, true));
    }
    lines.push_back(coloured(emptyRow(), true));  // 11
    lines.push_back(
        coloured(textRow(englishText ? "Programm system for Computing Geofiltration and Geomigration"
                                     : "Programmsystem zur Berechnung der Geofiltration und Geomigration"),
                 false));  // 12
    lines.push_back(
        coloured(name == "TALVERON" ? emptyRow() : textRow("Subprocessor " + name), false));  // 13

    // 14: the version row.
    const std::string versionText =
        FIXEDTEXT::fit("(Version " + FIXEDTEXT::fit(INSTALL.versionLabel, 10) + ", Release " +
                           FIXEDTEXT::trimRight(INSTALL.releaseText) + ")",
                       79);
    // The cap at 77 keeps c at 1 or more; at 78 it would be 0 and the unsigned c - 1 would wrap
    // around. A text of 36 characters gives c = 21 and starts at index 20.
    const size_t n = std::min<size_t>(FIXEDTEXT::trimRight(versionText).size(), 77);
    std::string field(79, ' ');
    field[0] = side;
    const size_t c = (79 - n) / 2;  // 1-based column c is index c - 1
    for (size_t k = 0; k < n && c - 1 + k < 79; ++k) field[c - 1 + k] = versionText[k];
    const std::string versionRow =
        frameLine(field[0], std::string_view(field).substr(1, drawn ? 77 : 76), side);
    lines.push_back(englishText ? versionRow : coloured(versionRow, false));

    lines.push_back(coloured(emptyRow(), false));  // 15
    lines.push_back(
        coloured(textRow("The run-time environment includes the GNU C++ standard library"), true));  // 16
    lines.push_back(
        coloured(textRow("and the GNU C library, each under its own free licence;"), false));  // 17
    lines.push_back(
        coloured(textRow("see the licence notices of the installed system packages."), false));  // 18
    lines.push_back(coloured(emptyRow(), false));                                                // 19
    const std::string makerRow = textRow("Talveron groundwater modelling system, developed by its authors");
    lines.push_back(englishText ? makerRow : coloured(makerRow, false));           // 20
    lines.push_back(coloured(emptyRow(), false));                                  // 21
    lines.push_back(coloured(frameLine(bl, std::string(inner, top), br), false));  // 22
    return lines;
}

void UVTZTIT(std::string_view programName) {
    std::string name = FIXEDTEXT::fit(programName, 8);
    CAPSLK(name);
    // Set before GEOREG, so the log state already carries this program's name while the
    // configuration is read.
    ERRORLOGMOD::state().programName = name;
    GEOREG();
    for (const auto& line : UVTZTITLINES(programName)) CONSOLE::writeRaw(CONSOLE::cp850ToUtf8(line) + "\n");
    // The banner stays a moment for the person at the console; a run with
    // nobody there (its input no terminal, a model call of PEST) goes on.
    if (PERSONATCONSOLE()) WARTE(0.3f);
}

namespace {

bool fileExists(const std::string& path) {
    // The error code overload returns false for an unreadable path instead of throwing. A folder
    // of that name does not count either.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// Returns false only when the selection list gives a negative answer. True does not mean success:
// a failed catalogue copy also returns true, so callers must look at status too.
bool TLVPROJC(int32_t& status) {
    status = 0;
    std::string cwd;
    GIBCWD(cwd);
    std::string code8 = FIXEDTEXT::fit(INSTALL.projectCode, 8);
    std::string folder = FIXEDTEXT::fit(cwd, 256);
    UNCAPSLK(code8);
    UNCAPSLK(folder);
    // Both texts are lower case and padded with blanks. A short code such as "abc" therefore
    // matches only at the end of the path, while one of 8 letters matches anywhere in it.
    if (folder.find(code8) != std::string::npos) return true;

    const std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    const std::string question = english() ? "Do you want to choose the project " + code
                                           : "Wollen Sie das Projekt " + code + " bearbeiten";
    if (AFFIRMW(question, true)) return true;

    const char sep = INSTALL.pathSeparator;
    std::string base = FIXEDTEXT::trimRight(cwd);
    // Drops a trailing separator so the joins below do not double it; a path that is only the
    // separator is kept.
    if (!base.empty() && base.back() == sep && base.size() > 1) base.pop_back();
    std::vector<std::string> names(512, std::string(8, ' '));
    // Goes in as the capacity of the list and comes back as the number of names found; a negative
    // result is treated as an empty list.
    int32_t count = 512;
    GETDIRNM(base + sep + "*.*", names, count);
    names.resize(static_cast<size_t>(std::max(count, 0)));
    if (!names.empty() && FIXEDTEXT::trimRight(names[0]) == "<-") names.erase(names.begin());
    // Only project folders are offered: a folder of results, saved runs or
    // the installation, or one whose name holds a dot, has no table of its
    // own.
    std::erase_if(names, [&](const std::string& n) {
        const std::string name = FIXEDTEXT::trimRight(n);
        return name.empty() || name == "<-" || n.find('.') != std::string::npos ||
               !fileExists(base + sep + name + sep + "filname");
    });

    const std::string title = english() ? "Select project" : "W\xE4hlen Sie das zu bearbeitende Projekt aus";
    std::string chosen;
    while (true) {
        // The answer is a 1-based position in the filtered list, hence k - 1 below. Zero keeps the
        // current project.
        const int32_t k = DIASEL(title, names, static_cast<int32_t>(names.size()));
        if (k < 0) return false;
        if (k == 0) return true;
        const std::string name = FIXEDTEXT::trimRight(names[static_cast<size_t>(k - 1)]);
        // Checked again because the folder may have changed while the list was shown. If the table
        // is gone the list is offered again, unless console input has ended, which would otherwise
        // repeat the loop without end.
        if (fileExists(base + sep + name + sep + "filname")) {
            chosen = name;
            break;
        }
        if (CONSOLE::atEnd()) return true;
    }
    // The code is switched before the copy, so it stays switched even if the copy fails.
    INSTALL.projectCode = chosen;
    // The chosen project's catalogue, its folders named from this folder.
    COPYCATALOGUE(base + sep + chosen + sep + "filname", base + sep + "filname", status);
    if (status > 0) CATERR("tlvprojc");
    return true;
}
