#include "talveron.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/project_tidy.h"
#include "toolbox/graphics/graprim.h"
#include "foundation/store/memory.h"
#include "modsubclass.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/platform/plt_fltk.h"
#include "toolbox/platform/plt_window.h"
#include "projects.h"
#include "foundation/base/console.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/register/arrays.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_console.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_questions.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/util/tlv_hydrograph.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_store.h"
#include "command_line.h"
#include "tlvdata.h"
#include "tlvroutine.h"
#include "tlvtools.h"

namespace TLV {
namespace {

constexpr char kSep = '/';

// How the command-line pass ended: Next, it names nothing to run (the
// interactive loop follows); otherwise the program ends with the exit code
// the pass gives.
enum class Pass { Next, Ended };

std::string lastFour(const std::string& text) {
    const std::string t = FIXEDTEXT::trimRight(text);
    return FIXEDTEXT::lowerCopy(t.size() >= 4 ? t.substr(t.size() - 4) : t);
}

// Whether a file's last four characters are those of a graphic file the
// viewer shows.
bool graphicFile(const std::string& kind) {
    return kind == ".lin" || kind == ".liv" || kind == ".tlv";
}

void resetPlotKind() {
    PLOT.plotKind = {0, -1, 0, 0, 0};
}

void deleteArray(const char* name) {
    int32_t status = 0;
    if (const int32_t index = MEMNR(name); index != 0) MEMDEL(index, status);
}


// The launcher's own title picture; the graphic block stays empty.
void drawTitle() {
    STARTPICTURE();
    PLOT.graphicBlockFill = 0;
    GRWSTATUS(14);
}

std::span<double> doubles(std::span<int64_t> words) {
    return AREA::viewAs<double>(words);
}

// A failure inside a pass: the traceback (its box), then the catalog
// anew.
void passFailed() {
    CATERR("talveron");
    CATCLS();
    CATINI("talveron", false);
}

// Runs one of the main loop's tools 1 to 8 with its preparation of the
// graphic block.
void mainLoopTool(int32_t number, int32_t& status) {
    ToolArguments arguments{LAUNCH.firstFile, LAUNCH.secondFile, LAUNCH.workA, LAUNCH.workB, {}, {}, {}};
    switch (number) {
        case 1:  // Dedadur: the hydrograph size
            deleteToolArrays();
            if (!defineToolArrays(LAUNCH.hydrographBlockSize, status)) return;
            runTool(number, arguments, status);
            deleteToolArrays();
            if (status == 0) defineToolArrays(LAUNCH.normalBlockSize, status);
            return;
        case 2:  // Duriruzu: without the arrays
            deleteToolArrays();
            runTool(number, arguments, status);
            if (status == 0) defineToolArrays(LAUNCH.normalBlockSize, status);
            return;
        case 7:  // Orvantie: with a blank file, the user chooses
            LAUNCH.firstFile.assign(256, ' ');
            arguments.file = LAUNCH.firstFile;
            runTool(number, arguments, status);
            return;
        case 8:  // Tlvview: the viewer size
            deleteToolArrays();
            if (!defineToolArrays(LAUNCH.viewerBlockSize, status)) return;
            runTool(number, arguments, status);
            deleteToolArrays();
            if (status == 0) defineToolArrays(LAUNCH.normalBlockSize, status);
            return;
        default:
            runTool(number, arguments, status);
            return;
    }
}

// Whether the files a tool left are still to be named: it wrote some and
// said what in none of its own messages that is no warning (nor in its own
// words, as a tool that counts what it saved). lastOnly: only its last
// message counts, the one that closes a run without a display (a tool
// that named the table it changed and then the next one it left as it was
// closes on a message of a file it did not write).
bool writtenUnsaid(const std::vector<std::string>& files, bool lastOnly = false) {
    if (files.empty() || QUESTIONS::note().reported) return false;
    for (const std::string& f : files)
        if (QUESTIONS::named(CONSOLE::utf8ToCp1252(f), lastOnly)) return false;  // the messages' code page
    return true;
}

// The last message a tool showed in a box of the window, on standard
// output as the run without a display writes it there: its lines, and
// after an error the traceback's line and names. Nothing where the boxes
// are written there already.
void sayLastBoxOnStandardOutput() {
    if (SCREEN::backend().boxesOnStandardOutput()) return;
    const auto& said = QUESTIONS::note().said;
    if (said.empty()) return;
    const bool traceback = said.back().title == "Traceback" && said.size() >= 2;
    auto lines = [](const std::string& text) {
        size_t pos = 0;
        while (pos <= text.size()) {
            const size_t end = std::min(text.find('\n', pos), text.size());
            CONSOLE::writeFree(FIXEDTEXT::trimRight(std::string_view(text).substr(pos, end - pos)));
            pos = end + 1;
        }
    };
    if (traceback) {
        lines(said[said.size() - 2].text);
        CONSOLE::writeFree("Traceback");
    }
    lines(said.back().text);
}

// What a command-line tool that returned left: the tool's status, whether
// it said a tool is not in this program, the questions it left without an
// answer, the error messages it showed and the files it put in place since
// it started that are there when it ends (filesLeft). Cancelled: it ended
// at a question without an answer (no error after it) and left no file;
// the question is said once. The exit code: 0 after success, the files
// left named in one line (the results first) unless one of its own
// messages that is no warning named one of them or it said what it wrote
// in its own words (a warning naming the table it passed records of over
// tells nothing of what was written); 1
// after a failure, an error message that ended the tool with nothing
// written, or a tool that ended without a word and without a file where
// nobody could see it work (no display; in the window a tool that only
// shows its pictures has done its work, and so has a session of the viewer
// or the measured-values tool, which the user ends); kToolNotRunExit for a
// tool this program does not have, kCancelledExit for a cancelled run, or
// the tool's own status where it ended a cancelled run with one. A
// session of the viewer or the measured-values tool in which an error
// message was shown (sessionErrors) and nothing was written is a failure.
int32_t commandLineExit(int32_t status, int64_t placedBefore, bool session, int32_t sessionErrors) {
    if (LAUNCH.toolUnavailable && status == 0) return kToolNotRunExit;
    const auto& note = QUESTIONS::note();
    const std::vector<std::string> files = filesLeft(placedBefore);
    if (files.empty() && note.count > 0) {
        // At the start of its line, as every closing line of the run.
        CONSOLE::writeLine((INSTALL.language == 1 ? "Cancelled at: " : "Abgebrochen bei: ") + QUESTIONS::cancelledAt());
        return status == 0 ? kCancelledExit : std::clamp(status, 1, 125);
    }
    if (status != 0 || (files.empty() && note.errors > 0)) {
        sayLastBoxOnStandardOutput();
        return 1;
    }
    if (files.empty()) {
        // The tool said what it did (nothing to change, for example), or
        // it ended without a word and without a file: the user is told,
        // and the run is no success.
        if (!note.said.empty()) {
            sayLastBoxOnStandardOutput();
            return 0;
        }
        // The closing lines of the run stand at the start of their line,
        // as scripts read them (no blank of a free-format line).
        CONSOLE::writeLine(INSTALL.language == 1 ? "Nothing was written." : "Es wurde nichts geschrieben.");
        if (sessionErrors > 0) return 1;
        return session || PLATFORM::displayAvailable() ? 0 : 1;
    }
    if (writtenUnsaid(files, true)) {
        CONSOLE::writeLine(writtenLine(files));
    } else {
        sayLastBoxOnStandardOutput();
    }
    return 0;
}

// The command-line pass: Ended, with the program's exit code, when the
// command line names a tool or a file to open (the program then ends), Next
// when it names nothing to run.
Pass commandLinePass(int32_t& exitCode) {
    int32_t status = 0;
    int64_t placedBefore = SAFEFILE::placedCount();
    const std::string tool = FIXEDTEXT::trimRight(LAUNCH.toolName);
    const std::string kind = lastFour(LAUNCH.firstFile);
    const bool measured = tool.empty() && (kind == ".dbf" || kind == ".dat");
    const bool viewer = commandLineOpensWindow() && !measured;
    if (tool.empty() && !viewer && !measured) return Pass::Next;
    LAUNCH.toolUnavailable = false;
    int32_t sessionErrors = 0;
    if (viewer) {
        AREABOPN("tlvviewu", status);
        if (status == 0 && defineToolArrays(LAUNCH.viewerBlockSize, status)) {
            ToolArguments arguments{LAUNCH.firstFile, LAUNCH.secondFile, LAUNCH.workA, LAUNCH.workB, {}, {}, {}};
            QUESTIONS::clear();
            placedBefore = SAFEFILE::placedCount();
            runTool(8, arguments, status);
            // The viewer ends when the user leaves the file box that
            // follows the picture: only a picture that waited in vain (a
            // window without a display, nothing shown) leaves the run
            // cancelled. The error messages of the session stay counted.
            sessionErrors = QUESTIONS::note().errors;
            if (QUESTIONS::note().firstWindow.empty()) QUESTIONS::clear();
        }
        if (status == 0) AREABCLS("tlvviewu", status);
    } else {
        const bool skip = std::any_of(LAUNCH.titleSkip.begin(), LAUNCH.titleSkip.end(),
                                      [&](const std::string& name) { return name == tool; });
        LAUNCH.titleSkipRequest = skip;
        resetPlotKind();
        AREABOPN("isotiprd", status);
        if (status == 0 && defineToolArrays(LAUNCH.normalBlockSize, status)) {
            if (!skip) {
                setGraphicFileName("tlvtools");
                PLATFORM::setTitle("tlvtools");
                TITLEPASS(false, status);
            }
            if (status != 0) {
                // The title graphic failed: nothing more of this run.
            } else if (measured) {
                ToolArguments arguments{LAUNCH.firstFile, LAUNCH.secondFile, LAUNCH.workA, LAUNCH.workB, {}, {}, {}};
                QUESTIONS::clear();
                placedBefore = SAFEFILE::placedCount();
                runTool(7, arguments, status);
                // As the viewer, the measured-values tool ends when the
                // user leaves it: cancelled only where its picture waited
                // in vain.
                sessionErrors = QUESTIONS::note().errors;
                if (QUESTIONS::note().firstWindow.empty()) QUESTIONS::clear();
                if (status == 0) AREABCLS("isotiprd", status);
            } else {
                AREABCLS("isotiprd", status);
                deleteToolArrays();
                QUESTIONS::clear();
                placedBefore = SAFEFILE::placedCount();
                if (status == 0)
                    TLVTOOLS(LAUNCH.toolName, LAUNCH.firstFile, LAUNCH.secondFile, LAUNCH.workA, LAUNCH.workB,
                             status, LAUNCH.furtherArguments);
            }
        }
        LAUNCH.titleSkipRequest = false;
    }
    // In the window the traceback's box comes before the run's last lines,
    // which then end with it as those of the run without a display do.
    const bool tracebackFirst = status != 0 && !SCREEN::backend().boxesOnStandardOutput();
    if (tracebackFirst) passFailed();
    exitCode = commandLineExit(status, placedBefore, viewer || measured, sessionErrors);
    if (status != 0 && !tracebackFirst) passFailed();
    return Pass::Ended;
}

// An interactive pass: the title graphic, the project dialog, the tool list
// and the tool. status positive after a failure.
void interactivePass(int32_t& status) {
    deleteArray(ARR::isolab);
    deleteArray(ARR::isoleg);
    resetPlotKind();
    setGraphicFileName("");
    PLOT.nameText.fill(0);
    LAUNCH.firstPass = false;
    GRWINPRO(INSTALL.projectCode, 0, 0);
    AREABOPN("isotiprd", status);
    if (status != 0) return;
    if (!defineToolArrays(LAUNCH.normalBlockSize, status)) return;
    // A title graphic that cannot be shown is reported with the traceback
    // and the launcher's own picture takes its place, so that the File menu
    // stays at hand: a failed pass would only fail again in the next one.
    const auto title = [&status] {
        TITLEPASS(true, status);
        if (status == 0) return;
        passFailed();
        status = 0;
        TITLEDISPLAY();
    };
    title();
    // The project dialog as often as the user asks for it in this pass.
    while (REQUESTS.project && !REQUESTS.exit) {
        TLVPROJ(status);
        if (status != 0) return;
        REQUESTS.project = false;
        ISOFALTER_RESET();
        // The tool list of the project chosen: its tables' names, its
        // results' tools.
        buildToolTable();
        title();
    }
    AREABCLS("isotiprd", status);
    if (status != 0 || !REQUESTS.tool) return;
    const bool english = INSTALL.language == 1;
    int32_t chosen = GETSELTOOL(english ? "Select tool to be executed" : "Welches Tool soll ausgef\xFChrt werden?",
                                toolShortNames(), kToolCount, "");
    if (chosen < 1) return;
    if (chosen >= kFirstNamedTool) {
        LAUNCH.firstFile.assign(256, ' ');
        deleteToolArrays();
        // As on the command line, the files the tool wrote are named when
        // it named none of them itself: here in a box.
        QUESTIONS::clear();
        const int64_t placedBefore = SAFEFILE::placedCount();
        TLVTOOLS(LAUNCH.tools[static_cast<size_t>(chosen - 1)].shortName, LAUNCH.firstFile, LAUNCH.secondFile,
                 LAUNCH.workA, LAUNCH.workB, status);
        if (status == 0) {
            const std::vector<std::string> files = filesLeft(placedBefore);
            if (writtenUnsaid(files)) DAFFIRM(writtenLine(files), 1);
        }
    } else {
        mainLoopTool(chosen, status);
    }
    if (status == 0) REQUESTS.exit = false;
}

}  // namespace

namespace {

// Whether a name of the command line is there in the file system (a file,
// a folder or a link, taken from the current folder when relative).
bool entryThere(const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(name, ec));
}

// The project of a file of the command line: the nearest folder above it
// (from the current folder when the path is relative) that holds the
// catalogue filname; empty when none does.
std::string projectOfFile(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path folder = fs::absolute(fs::path(file), ec).lexically_normal().parent_path();
    if (ec) return {};
    for (; !folder.empty(); folder = folder.parent_path()) {
        if (fs::is_regular_file(folder / "filname", ec)) return folder.string();
        if (folder == folder.root_path()) break;
    }
    return {};
}

}  // namespace

void COMMANDLINE(std::span<const std::string> arguments) {
    LAUNCH.toolName.assign(10, ' ');
    LAUNCH.typedName.clear();
    LAUNCH.firstFile.assign(256, ' ');
    LAUNCH.secondFile.assign(256, ' ');
    LAUNCH.furtherArguments.clear();
    LAUNCH.hintFolder.clear();
    LAUNCH.hintCode.clear();
    LAUNCH.fileProject.clear();
    std::vector<std::string> given;
    for (const auto& a : arguments) {
        if (FIXEDTEXT::isBlank(a)) break;
        given.push_back(FIXEDTEXT::trimRight(a));
    }
    if (given.empty()) return;
    std::string joined;
    for (const auto& g : given) joined += (joined.empty() ? "" : " ") + g;
    std::string name = FIXEDTEXT::lowerCopy(given[0].substr(0, std::min<size_t>(given[0].size(), 10)));
    name[0] = FIXEDTEXT::upperCopy(name.substr(0, 1))[0];
    // A first argument without a folder names a tool, unless it names no
    // tool and a file of the current folder is there by that name (alone or
    // with the arguments after it, a name with blanks split by the shell):
    // then it is that file, as a path would be.
    const bool path = given[0].find(kSep) != std::string::npos ||
                      (toolNumber(name) == 0 && (entryThere(given[0]) || entryThere(joined)));
    if (!path) {
        LAUNCH.toolName = FIXEDTEXT::fit(name, 10);
        LAUNCH.typedName = given[0];
        if (given.size() >= 2) LAUNCH.firstFile = FIXEDTEXT::fit(given[1], 256);
        // Each further argument replaces the second file argument (the
        // last one wins); all of them are kept as well, blank between them,
        // for a tool that takes several (the output types of Tlvgangp).
        for (size_t k = 2; k < given.size(); ++k) {
            LAUNCH.secondFile = FIXEDTEXT::fit(given[k], 256);
            LAUNCH.furtherArguments += (LAUNCH.furtherArguments.empty() ? "" : " ") + given[k];
        }
    } else {
        LAUNCH.firstFile = FIXEDTEXT::fit(joined, 256);
    }
    // The project hint: .../talveron/<project>/...
    const std::string file = FIXEDTEXT::trimRight(LAUNCH.firstFile);
    const std::string install = installationFolder(file);
    if (!install.empty()) {
        const size_t end = file.find(kSep, install.size());
        if (end != std::string::npos && end > install.size()) {
            LAUNCH.hintFolder = file.substr(0, end);
            LAUNCH.hintCode = file.substr(install.size(), std::min<size_t>(end - install.size(), 8));
        }
    }
    if (!file.empty()) LAUNCH.fileProject = projectOfFile(file);
}

bool commandLineOpensWindow() {
    const std::string tool = FIXEDTEXT::trimRight(LAUNCH.toolName);
    const std::string kind = lastFour(LAUNCH.firstFile);
    // A graphic file opens the viewer, given alone or after the viewer's
    // own name; a table alone the measured values.
    return ((tool.empty() || tool == "Tlvview") && graphicFile(kind)) ||
           (tool.empty() && (kind == ".dbf" || kind == ".dat"));
}

bool commandLineRun() {
    if (FIXEDTEXT::isBlank(LAUNCH.firstFile)) return false;
    if (!FIXEDTEXT::isBlank(LAUNCH.toolName)) return true;
    const std::string kind = lastFour(LAUNCH.firstFile);
    return graphicFile(kind) || kind == ".dbf" || kind == ".dat";
}

void STARTUP(int argc, const char* const* argv, int32_t& status) {
    status = 0;
    // 1. Catalog, window mode, the tool box's ways.
    TLVDATA.windowMode = true;
    useToolboxMessages();
    useToolboxPrompts();
    useToolboxTables();
    useToolboxStore();
    CATINI("talveron", false);
    // 2 to 4. The command line and its project hint.
    {
        std::error_code ec;
        LAUNCH.startFolder = std::filesystem::current_path(ec).string();
    }
    setCommandLine(argc, argv);
    std::array<std::string, 5> arguments;
    GIBARGN(arguments, 5, status);
    COMMANDLINE(arguments);
    LAUNCH.firstPass = true;
    setGraphicFileName("");
    // 5. Installation registration.
    GEOREG(status);
    if (status != 0) return;
    PLOTDEV::install();
    // 6. The console's umlauts are the engine's; the tool box's are off.
    INSTALL.umlautConsole = false;
    ISOFALTER_RESET();
    GEOTRANS_RESET();
    LAUNCH.titleSkipRequest = false;
    // 8. The work area.
    int32_t words = 0;
    AREAOD(std::min(INSTALL.memoryMB, kLargestWorkAreaMB), words, status);
    if (status != 0) {
        CATERR("talveron");
        return;
    }
    // 9. The sizes of the graphic block.
    LAUNCH.areaWords = words;
    LAUNCH.normalBlockSize = words / 6;
    LAUNCH.hydrographBlockSize = std::min(words / 10, kToolWorkWords);
    LAUNCH.viewerBlockSize = words / 5;
    // 10. The title skip list and the tool table.
    LAUNCH.titleSkip = {"Tlcompar"};
    buildToolTable();
    // 11. The map frame.
    readMapFrame();
    // What a program ended by force left beside the project's files goes,
    // and the file sets it was putting in place are finished.
    PROJECTTIDY::tidyProject();
}

int32_t MAINLOOP() {
    GRWINDOW();
    SUBCLASS::SUBCLASSINIT();
    REQUESTS.exit = false;
    int32_t exitCode = 0;
    for (;;) {
        int32_t status = 0;
        // 1. The memory store, the block of the pass and its work arrays.
        MEMOPN(static_cast<int32_t>(LAUNCH.areaWords), status);
        if (status == 0) AREABOPN("talveron", status);
        if (status != 0) {
            CATERR("talveron");
            exitCode = 1;
            break;
        }
        const int64_t title1 = IAREA(kTitleWorkWords), title2 = IAREA(kTitleWorkWords);
        const int64_t a = IAREA(kToolWorkWords), b = IAREA(kToolWorkWords);
        if (!AREA::enoughSpace("TALVERON", 10, status) || title1 == 0 || title2 == 0 || a == 0 || b == 0) {
            CATERR("talveron");
            exitCode = 1;
            break;
        }
        LAUNCH.titleWork1 = AREA::words(title1, kTitleWorkWords);
        LAUNCH.titleWork2 = AREA::words(title2, kTitleWorkWords);
        LAUNCH.workA = AREA::words(a, kToolWorkWords);
        LAUNCH.workB = AREA::words(b, kToolWorkWords);

        // 2. The command line, on the first pass only.
        bool interactive = true;
        if (LAUNCH.firstPass && !FIXEDTEXT::isBlank(LAUNCH.firstFile)) {
            if (commandLinePass(exitCode) == Pass::Ended) interactive = false;
        }
        if (interactive) {
            // 3 to 7.
            interactivePass(status);
            if (status != 0) passFailed();
        }

        // 8. The end of the pass.
        LAUNCH.titleWork1 = LAUNCH.titleWork2 = LAUNCH.workA = LAUNCH.workB = {};
        MEMCLS(status);
        if (status != 0) {
            CATERR("talveron");
            exitCode = 1;
            break;
        }
        LAUNCH.firstFile.assign(256, ' ');
        GEOTRANS_RESET();
        if (!interactive || REQUESTS.exit) break;
    }
    GRWEXIT(false);
    return exitCode;
}

void SHUTDOWN() {
    int32_t status = 0;
    if (!MEMORYMOD::store().closed) MEMCLS(status);
    GEOTRANS_RESET();
    CATCLS();
    AREAOD_FREE(status);
}

void STARTPICTURE() {
    DRAW.device = kDeviceScreen;
    DRAW.page = WorldWindow{0.0, 1000.0, 0.0, 700.0};
    DRAW.plan = DRAW.page;
    DRAW.clipping = true;
    DRAW.labelLetterSize = 12.0f;
    int32_t status = 0;
    GRAOPIWS(0, status);
    // One pixel in world units, after the page has been fitted to the window.
    const double pixel = (DRAW.page.ymax - DRAW.page.ymin) / SCREENWIN.height;
    const auto small = static_cast<float>(REQUESTS.charHeight * pixel);

    // The width of a wide line follows the character height: set first, so
    // that every drawing of the picture is the same.
    GRATXTH(small);
    GRALPW(2.0f);
    GRACOL(4);
    const double fx[5] = {20, 980, 980, 20, 20}, fy[5] = {20, 20, 680, 680, 20};
    GRAPL(5, fx, fy);

    GRATXTH(4.0f * small);
    GRATXTP(500.0, 560.0, 0.0f, 1, "talveron", 1);
    GRATXTH(small);
    GRATXTP(500.0, 490.0, 0.0f, 1,
            "TALVERON " + FIXEDTEXT::trimRight(INSTALL.versionLabel) + "  " + FIXEDTEXT::trimRight(INSTALL.releaseText),
            1);

    // Map symbols: the outlines above, the filled forms below.
    GRALPW(1.0f);
    for (int32_t k = 1; k <= 8; ++k) {
        GRASYMB(100.0 + 90.0 * k, 400.0, k, 15.0f, k + 1);
        GRASYMB(100.0 + 90.0 * k, 340.0, 20 + k, 15.0f, k + 1);
        GRAMAR(100.0 + 90.0 * k, 280.0, k, 1);
    }
    const double rx[2] = {60.0, 160.0}, ry[2] = {60.0, 230.0};
    GRAFILI(rx, ry, 24, 0);
    const double px[5] = {840.0, 940.0, 940.0, 890.0, 840.0}, py[5] = {60.0, 60.0, 230.0, 180.0, 230.0};
    GRAPFL(px, py, 5, 3, 0, 5);
    GRACOL(6);
    const double dx[3] = {200.0, 500.0, 800.0}, dy[3] = {80.0, 220.0, 80.0};
    GRAPLU(3, dx, dy);
    const double ex[2] = {200.0, 800.0}, ey[2] = {50.0, 50.0};
    GRAPIXEP(300, ex, ey, 7);
}

void TITLEDISPLAY() {
    for (;;) {
        const int32_t redraws = REQUESTS.redrawCounter;
        drawTitle();
        GRWSTATUS(15);
        GRWSTATUS(7);
        GRWSTATUS(5);
        for (;;) {
            double x = 0.0, y = 0.0;
            REQUESTS.mouseState = 1;
            GRAMAUS(x, y);
            if (REQUESTS.exit || REQUESTS.project || REQUESTS.tool) return;
            if (REQUESTS.menuEvent) {
                REQUESTS.menuEvent = false;
                if (REQUESTS.redrawCounter != redraws) break;
                continue;
            }
            GRAMAR(x, y, 2, 2);
        }
    }
}

TitleServices& titleServices() {
    static TitleServices services;
    return services;
}

void TITLEPASS(bool wait, int32_t& status) {
    status = 0;
    const TitleServices& s = titleServices();
    if (s.compose == nullptr || s.show == nullptr) {
        if (wait)
            TITLEDISPLAY();
        else
            drawTitle();
        return;
    }
    {
        auto xs = MEMORYMOD::lockView<double>(ARR::isoxgraf, status);
        auto ys = MEMORYMOD::lockView<double>(ARR::isoygraf, status);
        if (status != 0) return;
        int32_t slots = static_cast<int32_t>(std::min<size_t>(std::min(xs.size(), ys.size()), INT32_MAX));
        const std::span<double> x = doubles(LAUNCH.titleWork1), y = doubles(LAUNCH.titleWork2);
        s.compose(xs, ys, slots, x, y, static_cast<int32_t>(std::min(x.size(), y.size())), status);
        if (status != 0) return;
        PLOT.graphicBlockFill = slots;
    }
    GRWSTATUS(14);
    const std::span<double> a = doubles(LAUNCH.workA), b = doubles(LAUNCH.workB);
    s.show(a, b, static_cast<int32_t>(std::min(a.size(), b.size())), status);
}

int TALVERON(int argc, const char* const* argv) {
    int32_t status = 0;
    STARTUP(argc, argv, status);
    int exitCode = status == 0 ? 0 : 1;
    // A tool name that names no tool ends the tool box before its window,
    // and so does a file of the command line that the run cannot read.
    if (status == 0 && !commandLineToolKnown(LAUNCH.toolName, LAUNCH.typedName, LAUNCH.firstFile,
                                             graphicFile(lastFour(LAUNCH.firstFile)), status)) {
        exitCode = kToolNotRunExit;
    } else if (status == 0 && commandLineRun() &&
               !commandLineInputsUsable(LAUNCH.toolName, LAUNCH.firstFile, LAUNCH.secondFile, status)) {
        exitCode = 1;
    }
    if (status == 0) {
        const std::string kind = lastFour(LAUNCH.firstFile);
        if (PLATFORM::displayAvailable()) {
            exitCode = PLATFORM::runInWindow([] { return static_cast<int>(MAINLOOP()); });
        } else if (FIXEDTEXT::isBlank(LAUNCH.toolName) && (kind == ".dbf" || kind == ".dat")) {
            // The measured-values tool works in its menu, in the window.
            toolNeedsFileOrWindow("Orvantie", status);
            exitCode = 1;
        } else if (commandLineRun()) {
            exitCode = MAINLOOP();
        } else if (!FIXEDTEXT::isBlank(LAUNCH.toolName)) {
            // Without a display a tool runs only on its file.
            toolNeedsFileOrWindow(LAUNCH.toolName, status);
            exitCode = 1;
        } else if (!FIXEDTEXT::isBlank(LAUNCH.firstFile)) {
            // A file that opens nothing by itself: the window's loop would
            // follow, and there is none.
            fileOpensNothing(LAUNCH.firstFile, status);
            exitCode = 1;
        }
    }
    SHUTDOWN();
    return exitCode;
}

}  // namespace TLV

VELDRA_SUBSYSTEM(title_services, [] { TLV::titleServices() = TLV::TitleServices{}; })
