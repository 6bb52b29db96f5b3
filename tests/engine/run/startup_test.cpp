// Start-up: timed phase calls, banner, project choice and whole runs of the
// run driver in a project folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "foundation/base/caterror.h"
#include "engine/run/cmdargs.h"
#include "foundation/base/console.h"
#include "tests/support/console_capture.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/flow/flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "tests/support/grid_fixture.h"
#include "engine/pestlib/modPESTCMD.h"
#include "engine/modelbuild/pavier_data.h"
#include "tests/support/project_fixture.h"
#include "foundation/base/routine.h"
#include "foundation/base/runlock.h"
#include "engine/run/subrun.h"
#include "foundation/base/subsystem.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"
#include "engine/run/veldraup.h"

namespace fs = std::filesystem;

namespace {

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SUBSYSTEM::resetAll();
        RUN.unattended = false;
    }
    void TearDown() override {
        SUBSYSTEM::resetAll();
        RUN.unattended = false;
    }
    void writeFile(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path().empty() ? "." : p.parent_path());
        std::ofstream f(p, std::ios::binary);
        f << text;
    }
    // Keeps the arguments as the program entry does.
    void commandLine(std::vector<std::string> args) {
        args.insert(args.begin(), "veldra");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        CMDARGS::setCommandLine(static_cast<int>(argv.size()), argv.data());
    }
    std::string tracebackText() const {
        std::string t;
        for (const auto& e : ERRORLOGMOD::state().traceback) {
            if (e.find_first_not_of(' ') != std::string::npos) t += e + "|";
        }
        return t;
    }
    // The project "wells4" of a grid of 2 x 2 cells of 100 m, 20 m thick
    // from 10 m, kf 1e-4 m/s, the initial head of each cell by its column,
    // with the control rows given.
    fs::path gridProject(const std::vector<projecttest::ControlRow>& control, std::string (*head)(int)) {
        const fs::path project = projecttest::writeProject(dir_, "wells4");
        projecttest::writeControl(project / "data" / "wells4.dbf", control);
        std::vector<gridtest::Row> rows = gridtest::cellRows(2, 2, 1, [&](int is, int, int) {
            return gridtest::Row{{"LUPE", "0"}, {"ZU", "10"},  {"M1", "20"},
                                 {"KF1", "1"},  {"KE1", "-4"}, {"HAN", head(is)}};
        });
        for (gridtest::Row& r : rows) {
            r["X"] = std::to_string(100 * std::stoi(r["IS"]));
            r["Y"] = std::to_string(100 * std::stoi(r["JZ"]));
        }
        gridtest::writeRows(project / "data" / "wellpar0.dbf", gridtest::standardFields(), rows);
        return project;
    }
    TestFolder folder_{"startup"};
    const fs::path dir_ = folder_.path();
    ConsoleCapture console_;
};

void succeed(int32_t& status) {
    status = 0;
}
void failWith4(int32_t& status) {
    status = 4;
}
void negative(int32_t& status) {
    status = -1;
}

TEST_F(StartupTest, TimingLineColumns) {
    INSTALL.projectCode = "wells4";
    const std::string line = GEOCSLINE("SUBINP  ", 1234, 9, 5, 3, 7);
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(line.substr(0, 4), "    ");
    EXPECT_EQ(line.substr(4, 8), "Wells4  ");
    EXPECT_EQ(line.substr(12, 2), ": ");
    EXPECT_EQ(line.substr(14, 8), "SUBINP  ");
    EXPECT_EQ(line.substr(32, 8), "Return: ");
    EXPECT_EQ(line.substr(40, 11), "09:05:03:07");
    EXPECT_EQ(line.substr(61, 5), "Time:");
    EXPECT_EQ(line.substr(66, 9), "    12.34");
    EXPECT_EQ(line.substr(75, 5), " s   ");
    // A processor time too wide for two decimals takes fewer.
    EXPECT_EQ(GEOCSLINE("X", 100000000, 0, 0, 0, 0).substr(66, 9), "1000000.0");
    EXPECT_EQ(GEOCSLINE("X", 2147483647, 0, 0, 0, 0).substr(66, 9), " 21474836");
}

TEST_F(StartupTest, TimedCallsWriteTheirLinesOrTheTraceback) {
    INSTALL.projectCode = "demo";
    int32_t status = 0;
    GEOCSP(succeed, "output", status);
    EXPECT_NE(console_.output().find("Demo    : OUTPUT            Return: "), std::string::npos);

    console_.clear();
    GEOCSP(negative, "subinputphase", status);  // a negative status still prints, the name is cut
    EXPECT_EQ(status, -1);
    EXPECT_NE(console_.output().find(": SUBINPUT "), std::string::npos);

    console_.clear();
    GEOCSP2([](CallbackFn, int32_t& st) { st = 8; }, "subrun", CBACK, status);
    EXPECT_EQ(status, 8);
    EXPECT_EQ(console_.output(), "");
    EXPECT_EQ(tracebackText(), "GEOCSP2 |");

    ERRORLOGMOD::reset();
    GEOCSB(failWith4, "divier", status);
    EXPECT_EQ(tracebackText(), "GEOCSB  |");
}

TEST_F(StartupTest, UnattendedRunsShowOnlyTransportAndParticleSteps) {
    RUN.unattended = true;
    struct Case {
        const char* name;
        bool shown;
    };
    const Case cases[] = {{"output", false}, {"brvier", false}, {"zurizive", true},
                          {"rwalk", true},   {"walk", true},    {"WALK", false}};
    for (const auto& c : cases) {
        console_.clear();
        int32_t status = 0;
        GEOCSB(succeed, c.name, status);
        EXPECT_EQ(console_.output().find("Return: ") != std::string::npos, c.shown) << c.name;
    }
    console_.clear();
    int32_t status = 0;
    GEOCSP2([](CallbackFn, int32_t& st) { st = 0; }, "geofil", CBACK, status);
    EXPECT_NE(console_.output().find("GEOFIL"), std::string::npos);  // flow steps always
}

TEST_F(StartupTest, BannerGeometry) {
    for (bool drawn : {true, false}) {
        for (int32_t language : {1, 2}) {
            SCOPED_TRACE(std::to_string(drawn) + " " + std::to_string(language));
            INSTALL.umlautConsole = drawn;
            INSTALL.language = language;
            const auto lines = UVTZTITLINES("veldra  ");
            ASSERT_EQ(lines.size(), 22u);
            for (size_t k = 0; k < lines.size(); ++k) {
                std::string plain = lines[k];
                // strip the colour sequences
                for (auto p = plain.find('\x1B'); p != std::string::npos; p = plain.find('\x1B')) {
                    plain.erase(p, plain.find('m', p) - p + 1);
                }
                EXPECT_EQ(plain.size(), drawn ? 80u : 79u) << k;
                if (k == 3) {
                    EXPECT_EQ(plain.substr(plain.size() - (drawn ? 6 : 5), 4), " (R)");
                }
                if (k == 11) {
                    const std::string title =
                        language == 1 ? "Programm system for Computing" : "Programmsystem zur";
                    EXPECT_EQ(plain.find(title), language == 1 ? 10u : 8u);
                }
                if (k == 12) {
                    EXPECT_EQ(plain.find("Subprocessor VELDRA"), 30u);
                }
            }
            // the version row and the maker row are plain in English
            EXPECT_EQ(lines[13].find('\x1B') == std::string::npos, language == 1);
            EXPECT_EQ(lines[19].find('\x1B') == std::string::npos, language == 1);
            EXPECT_EQ(lines[0].substr(0, 2), " \x1B");  // the blank before the colour
            EXPECT_EQ(lines[11].substr(0, 1), "\x1B");  // the blank inside it
        }
    }
    INSTALL.releaseText = "";
    EXPECT_NE(UVTZTITLINES("veldra").at(13).find("(Version 2023/64Bit, Release )"), std::string::npos);
}

TEST_F(StartupTest, ProjectChoiceInsideTheProjectAsksNothing) {
    TestFolder::enter("Wells4");
    INSTALL.projectCode = "wells4";
    int32_t status = 1;
    TLVPROJC(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(console_.output(), "");
}

TEST_F(StartupTest, ProjectChoiceCopiesTheChosenTable) {
    std::string table;
    for (int i = 0; i < 5000; ++i) table.push_back(static_cast<char>('a' + i % 26));
    writeFile("beta/filname", table);
    writeFile("alpha/other", "x");  // no table: not a project
    fs::create_directories("old.run");
    writeFile("old.run/filname", "x");
    writeFile("filname", "geodbs /old/one/database\nmore lines that are longer than the new table\n");
    INSTALL.projectCode = "gamma";
    console_.feed("n\n1\n");  // do not keep gamma; beta is the only project offered
    int32_t status = 0;
    EXPECT_TRUE(TLVPROJC(status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(INSTALL.projectCode, "beta");
    EXPECT_EQ(fileContent("filname"), table);
    EXPECT_NE(console_.output().find("Do you want to choose the project gamma (Y/n) ?"), std::string::npos);
    EXPECT_EQ(console_.output().find("old.run"), std::string::npos);
    EXPECT_EQ(console_.output().find("alpha"), std::string::npos);
    EXPECT_NE(console_.output().find("  1:   beta    "), std::string::npos);
}

// A chosen project whose table names its folders from its own folder (as
// the example's does): the copy in the current folder names the same
// folders from there, so that the run finds the project's tables and
// writes into the project's folders; the rest of each line stays.
TEST_F(StartupTest, ProjectChoiceNamesTheCopiedTablesFoldersFromTheCurrentFolder) {
    writeFile("beta/filname",
              "geodbs   ./talveron/beta/data/   path(./talveron/database/)\ngeoout   ./result         sp(1)\n"
              "geosav   ./save\ncatpro   ./protokol.txt\nmemory   64\nprn:     dummy\n");
    INSTALL.projectCode = "gamma";
    console_.feed("n\n1\n");
    int32_t status = 0;
    EXPECT_TRUE(TLVPROJC(status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(INSTALL.projectCode, "beta");
    EXPECT_EQ(fileContent("filname"),
              "geodbs   ./beta/talveron/beta/data/   path(./beta/talveron/database/)\ngeoout   ./beta/result         "
              "sp(1)\ngeosav   ./beta/save\ncatpro   ./beta/protokol.txt\nmemory   64\nprn:     dummy\n");
    // The copied table leads to the project's folders.
    std::string value;
    int32_t sp = 0, blk = 0;
    resetFilename();
    FILENAME("geosav", value, sp, blk, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::equivalent(fs::path(FIXEDTEXT::trimRight(value)), fs::path("beta"))) << value;
}

// The menu offers project folders only: folders of results, saved runs and
// the installation, and the parent folder, hold no file-name table.
TEST_F(StartupTest, ProjectMenuListsOnlyProjects) {
    for (const char* folder : {"2nd", "result", "save", "talveron", "gangline"}) fs::create_directories(folder);
    writeFile("talveron/database/x.dbf", "x");
    writeFile("beta/filname", "geodbs /b\n");
    writeFile("zeta/filname", "geodbs /z\n");
    INSTALL.projectCode = "gamma";
    console_.feed("n\n2\n");
    int32_t status = 0;
    EXPECT_TRUE(TLVPROJC(status));
    EXPECT_EQ(INSTALL.projectCode, "zeta");
    const std::string out = console_.output();
    EXPECT_NE(out.find("  1:   beta    "), std::string::npos) << out;
    EXPECT_NE(out.find("  2:   zeta    "), std::string::npos) << out;
    for (const char* other : {"2nd", "result", "save", "talveron", "gangline", "<-"})
        EXPECT_EQ(out.find(other), std::string::npos) << other << out;
}

// "e" leaves the menu and the program: no run, the project unchanged; "0"
// returns to the project there was.
TEST_F(StartupTest, ProjectMenuExitEndsWithoutARun) {
    writeFile("beta/filname", "geodbs /b\n");
    INSTALL.projectCode = "gamma";
    console_.feed("n\ne\n");
    int32_t status = 0;
    EXPECT_FALSE(TLVPROJC(status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(INSTALL.projectCode, "gamma");
    console_.feed("n\n0\n");
    EXPECT_TRUE(TLVPROJC(status));
    EXPECT_EQ(INSTALL.projectCode, "gamma");
}

TEST_F(StartupTest, ProjectChoiceEndsCleanlyAtTheEndOfInput) {
    fs::create_directories("alpha");
    INSTALL.projectCode = "gamma";
    console_.feed("n\n1\n");  // only refused choices, then the input ends
    int32_t status = 0;
    TLVPROJC(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(INSTALL.projectCode, "gamma");
}

void writeProject(const fs::path& dir) {
    std::ofstream f(dir / "filname", std::ios::binary);
    f << "geodbs   " << (dir / "database").string() << "\r\ncatpro   " << (dir / "protokol.txt").string()
      << "\r\nmemory   64\r\n";
    std::ofstream cfg(dir / "talveron.cfg", std::ios::binary);
    cfg << "Talveron\r\n/"
           "\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\nno\r\n-\r\nno\r\n-\r\n-\r\n2\r\nenglish\r\nyes\r\n";
}

// Makes the folder a project whose code is taken from the folder name, so
// that the run asks no project question.
void projectInFolder(const fs::path& dir) {
    writeProject(dir);
    INSTALL.projectCode = dir.filename().string().substr(0, 8);
}

// A project "wells4" below an installation folder, whose control data set
// holds nothing but "#eof": the input phase reads it (the listing is offered
// and declined at the end of the input) and names the grid arrays that no
// table gave, and the build phase finds no layer geometry to check. The run
// ends there, with its traceback and the clock table.
TEST_F(StartupTest, RunWithoutAGridEndsInTheBuildPhaseWithTheClockTable) {
    const fs::path project = projecttest::writeProject(dir_, "wells4");
    projecttest::writeControl(project / "data" / "wells4.dbf", {{"#eof"}});
    TestFolder::enter(project);
    commandLine({"run"});
    int32_t status = 0;
    VELDRAUP(CBACK, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(VELDRAFAILED());
    const std::string out = console_.output();
    const auto inp = out.find(": SUBINP "), trace = out.find("CONZUO CONTRL");
    ASSERT_NE(inp, std::string::npos);
    EXPECT_LT(inp, trace);
    EXPECT_NE(out.find("MEMNAMED CONZUO CONTRL GEOCSB SUBBLD GEOCSP VELDRARU VELDRAUP VELDRA"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Field geoz     is missing."), std::string::npos) << out;
    EXPECT_NE(out.find("Array geodx    is missing."), std::string::npos) << out;
    EXPECT_EQ(out.find(": SUBRUN "), std::string::npos);
    EXPECT_NE(out.find("Abnormal end of subprocessor VELDRA"), std::string::npos);
    EXPECT_NE(out.find("Veldra computing times"), std::string::npos);
    EXPECT_NE(out.find("veldrarun            1"), std::string::npos);
    EXPECT_NE(out.find("Wells4  : SUBINP "), std::string::npos);
    const std::string text = fileContent(project / "protokol.txt");
    EXPECT_NE(text.find("Veldra control dataset:"), std::string::npos);
    EXPECT_NE(text.find(": SUBINP "), std::string::npos);
    EXPECT_NE(text.find("Veldra computing times"), std::string::npos);
}

// The same project with a grid of 2 x 2 cells in one layer, its spacing from
// the grid lines of its parameter table: the run goes through the input,
// build and run phases to the clock table.
TEST_F(StartupTest, RunThroughThePhasesToTheClockTable) {
    const fs::path project = gridProject({{"#parame", "r"}, {"#dimens"}, {"#ende", "", "", "", "", "86400"}},
                                         [](int) -> std::string { return "25"; });
    TestFolder::enter(project);
    commandLine({"run"});
    int32_t status = 0;
    VELDRAUP(CBACK, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(VELDRAFAILED());
    const std::string out = console_.output();
    const auto inp = out.find(": SUBINP "), bld = out.find(": SUBBLD "), run = out.find(": SUBRUN ");
    ASSERT_NE(inp, std::string::npos) << out;
    EXPECT_LT(inp, bld);
    EXPECT_LT(bld, run);
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    EXPECT_NE(out.find("Successful run of subprocessor VELDRA"), std::string::npos);
    EXPECT_NE(out.find("Veldra computing times"), std::string::npos);
    EXPECT_NE(out.find("subbld               1"), std::string::npos);
    const std::string text = fileContent(project / "protokol.txt");
    EXPECT_NE(text.find(": SUBRUN "), std::string::npos);
    EXPECT_NE(text.find("Veldra computing times"), std::string::npos);
}

// A sub-step takes two solves at least (a coarse and a fine pass), so a
// limit of one converges in no model: the input refuses it by name, the
// end of the run shows the abnormal end, and the program's exit status
// tells the failure. (The time loop's own end on a step that runs out of
// its solves is the flow step's test.)
TEST_F(StartupTest, AnIterationLimitNoStepMeetsEndsTheRunAbnormally) {
    SUBSYSTEM::resetRecords();
    const fs::path project =
        gridProject({{"#parame", "r"}, {"#dimens"}, {"#ende", "", "", "", "", "86400"}, {"#iterat", "", "", "", "1"}},
                    [](int is) -> std::string { return is == 1 ? "25" : "15"; });
    TestFolder::enter(project);
    commandLine({"run"});
    int32_t status = 0;
    VELDRAUP(CBACK, status);
    EXPECT_TRUE(VELDRAFAILED());
    const std::string out = console_.output();
    EXPECT_NE(out.find("Keyword #iterat"), std::string::npos) << out;
    EXPECT_NE(out.find("Allowed: 2 to 1000000."), std::string::npos) << out;
    EXPECT_NE(out.find("Warning: Abnormal end of subprocessor VELDRA"), std::string::npos) << out;
    EXPECT_EQ(out.find("Successful run"), std::string::npos);
    SUBSYSTEM::resetRecords();
}

// The banner is written as bytes of the terminal's encoding: into a pipe or
// a file it keeps its frame and letters and loses its colours.
TEST_F(StartupTest, BannerIntoAFileHasNoColourSequences) {
    projectInFolder(dir_);
    console_.clear();
    UVTZTIT("veldra");
    const std::string out = console_.output();
    EXPECT_NE(out.find("Subprocessor VELDRA"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1B'), std::string::npos) << out;
}

TEST_F(StartupTest, HelpEndsTheProgramBeforeItTouchesAFile) {
    projectInFolder(dir_);
    std::ofstream(dir_ / "protokol.txt") << "the run before\n";
    commandLine({"-Help"});
    int32_t status = 0;
    VELDRAUP(CBACK, status);
    EXPECT_FALSE(VELDRAFAILED());
    EXPECT_FALSE(CMDARGS::REJECTED);
    const std::string out = console_.output();
    EXPECT_EQ(out.find("Available command-line switches for Veldra"), 0u) << out;
    EXPECT_EQ(out.find(": SUBINP "), std::string::npos);
    EXPECT_EQ(out.find("Successful run"), std::string::npos);
    EXPECT_EQ(fileContent(dir_ / "protokol.txt"), "the run before\n");
    EXPECT_FALSE(fs::exists(dir_ / "protokol.txm"));
    EXPECT_FALSE(fs::exists(dir_ / "veldra.lock"));
}

// A mistyped option, an unknown word after "run" or an option without its
// value: the program names it, touches no file and tells the failure by its
// exit status, not by "Successful run".
TEST_F(StartupTest, RefusedCommandLineNamesTheArgumentAndTouchesNoFile) {
    projectInFolder(dir_);
    struct Case {
        std::vector<std::string> args;
        const char* named;
    };
    const Case cases[] = {{{"-hepl"}, "-hepl"},
                          {{"run", "-foo"}, "-foo"},
                          {{"run", "extra"}, "extra"},
                          {{"-amgcl", "relax", "ilu0", "fast"}, "fast"},
                          {{"-amgcl", "relax"}, "relax"},
                          {{"-pest"}, "-pest"},
                          {{"-pest", "write-all"}, "-pest write-all"},
                          {{"-hydro_as", "-xdir", "a", "-2dmdir", "b", "-dt", "5", "-fast"}, "-fast"}};
    for (const Case& c : cases) {
        std::ofstream(dir_ / "protokol.txt") << "the run before\n";
        CMDARGS::reset();
        console_.clear();
        commandLine(c.args);
        int32_t status = 0;
        VELDRAUP(CBACK, status);
        EXPECT_TRUE(CMDARGS::REJECTED) << c.named;
        const std::string out = console_.output();
        EXPECT_NE(out.find(std::string("Unknown or incomplete command-line argument: ") + c.named), std::string::npos)
            << out;
        EXPECT_EQ(out.find("Successful run"), std::string::npos) << out;
        EXPECT_EQ(out.find("TALVERON (TM)"), std::string::npos) << out;
        EXPECT_EQ(fileContent(dir_ / "protokol.txt"), "the run before\n") << c.named;
        EXPECT_FALSE(fs::exists(dir_ / "protokol.txm")) << c.named;
    }
    CMDARGS::reset();
    console_.clear();
    commandLine({"-hydro_as", "-xdir", "a", "-2dmdir", "b", "-dt", "soon"});
    int32_t status = 0;
    VELDRAUP(CBACK, status);
    EXPECT_TRUE(CMDARGS::REJECTED);
    EXPECT_NE(console_.output().find("Incorrect value of -dt (a time span in seconds above 0): soon"),
              std::string::npos);
}

// Two engines in one project folder: the second refuses while the first
// holds the folder's lock, before the project choice and the protocol
// touch any file; a lock file that an ended run left behind is taken over,
// and a run removes its lock at its end.
TEST_F(StartupTest, SecondEngineInTheFolderRefusesAndStaleLocksAreTakenOver) {
    const fs::path project = projecttest::writeProject(dir_, "wells4");
    projecttest::writeControl(project / "data" / "wells4.dbf", {{"#eof"}});
    TestFolder::enter(project);
    std::ofstream(project / "protokol.txt") << "the first run\n";

    // The first engine: a process of its own that holds the lock until told.
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        int64_t holder = 0;
        std::string path;
        const char taken = RUNLOCK::acquire(project.string(), holder, path) == RUNLOCK::Outcome::Taken ? 't' : 'x';
        char go = 0;
        if (::write(fromChild[1], &taken, 1) != 1 || ::read(toChild[0], &go, 1) != 1) ::_exit(2);
        ::_exit(0);
    }
    char taken = 0;
    ASSERT_EQ(::read(fromChild[0], &taken, 1), 1);
    ASSERT_EQ(taken, 't');

    commandLine({"run"});
    int32_t status = 0;
    VELDRAUP(CBACK, status);
    EXPECT_TRUE(VELDRAFAILED());
    const std::string out = console_.output();
    EXPECT_NE(out.find("Error: Another veldra run (process"), std::string::npos) << out;
    EXPECT_NE(out.find(" " + std::to_string(first) + ") is working in this"), std::string::npos) << out;
    EXPECT_NE(out.find((project / "veldra.lock").string()), std::string::npos) << out;
    EXPECT_EQ(out.find(": SUBINP "), std::string::npos);
    EXPECT_EQ(fileContent(project / "protokol.txt"), "the first run\n");
    EXPECT_FALSE(fs::exists(project / "protokol.txm"));

    // The first engine ends (killed): its lock file stays, its lock goes.
    ::kill(first, SIGKILL);
    int wstatus = 0;
    ::waitpid(first, &wstatus, 0);
    ::close(toChild[0]);
    ::close(toChild[1]);
    ::close(fromChild[0]);
    ::close(fromChild[1]);
    ASSERT_TRUE(fs::exists(project / "veldra.lock"));
    console_.clear();
    VELDRAUP(CBACK, status);
    EXPECT_NE(console_.output().find(": SUBINP "), std::string::npos) << console_.output();
    EXPECT_EQ(console_.output().find("Another veldra run"), std::string::npos);
    EXPECT_FALSE(fs::exists(project / "veldra.lock"));
    EXPECT_FALSE(RUNLOCK::held());
}

// A lock file's name taken by a folder, a symbolic link (to a file outside
// or to nothing), a hard link to a file outside or a named pipe: the run is
// refused with its message before the input phase, the link's target keeps
// its bytes, no lock is held and the name is left as it was.
TEST_F(StartupTest, LockFileThatIsNoPlainFileRefusesTheRun) {
    const fs::path project = projecttest::writeProject(dir_, "wells4");
    projecttest::writeControl(project / "data" / "wells4.dbf", {{"#eof"}});
    const fs::path outside = dir_ / "precious.txt";
    struct Case {
        const char* name;
        void (*make)(const fs::path& lock, const fs::path& outside);
    };
    const Case cases[] = {
        {"folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }},
        {"link to a file", [](const fs::path& lock, const fs::path& target) { fs::create_symlink(target, lock); }},
        {"link to nothing",
         [](const fs::path& lock, const fs::path& target) { fs::create_symlink(target.string() + ".none", lock); }},
        {"named pipe", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }},
        {"hard link to a file", [](const fs::path& lock, const fs::path& target) { fs::create_hard_link(target, lock); }},
    };
    TestFolder::enter(project);
    for (const Case& c : cases) {
        writeFile(outside, "measured heads, not a lock\n");
        const fs::path lock = project / "veldra.lock";
        c.make(lock, outside);
        const fs::file_type kind = fs::symlink_status(lock).type();
        console_.clear();
        resetRunSettings();
        commandLine({"run"});
        int32_t status = 0;
        VELDRAUP(CBACK, status);
        EXPECT_TRUE(VELDRAFAILED()) << c.name;
        const std::string out = console_.output();
        EXPECT_NE(out.find("Message  130 in VELDRA"), std::string::npos) << c.name << out;
        EXPECT_NE(out.find("Error: The lock file of this folder is a folder, a link or no plain"), std::string::npos)
            << c.name << out;
        EXPECT_NE(out.find(lock.string()), std::string::npos) << c.name << out;
        EXPECT_NE(out.find("LOCKPROJ"), std::string::npos) << c.name << out;
        EXPECT_EQ(out.find(": SUBINP "), std::string::npos) << c.name << out;
        EXPECT_EQ(fileContent(outside), "measured heads, not a lock\n") << c.name;
        EXPECT_FALSE(fs::exists(fs::path(outside.string() + ".none"))) << c.name;
        EXPECT_EQ(fs::symlink_status(lock).type(), kind) << c.name;
        EXPECT_FALSE(RUNLOCK::held()) << c.name;
        int64_t holder = 0;
        std::string path;
        EXPECT_EQ(RUNLOCK::acquire(project.string(), holder, path), RUNLOCK::Outcome::NotAFile) << c.name;
        fs::remove(lock);
    }
}

// A project folder whose path is longer than the message's field (a lock
// file of 230 characters): the message shows its first 61 characters and
// "...", and the whole path on the line after it.
TEST_F(StartupTest, ALongProjectPathIsShownWholeAfterTheMessage) {
    fs::path deep = dir_;
    while (deep.string().size() < 200) deep /= "a folder of the project's path";
    fs::create_directories(deep);
    const fs::path project = projecttest::writeProject(deep, "wells4");
    projecttest::writeControl(project / "data" / "wells4.dbf", {{"#eof"}});
    const fs::path lock = project / "veldra.lock";
    fs::create_directory(lock);
    ASSERT_GT(lock.string().size(), 200u);
    TestFolder::enter(project);
    resetRunSettings();
    commandLine({"run"});
    int32_t status = 0;
    VELDRAUP(CBACK, status);
    EXPECT_TRUE(VELDRAFAILED());
    const std::string out = console_.output();
    EXPECT_NE(out.find("Message  130 in VELDRA"), std::string::npos) << out;
    EXPECT_NE(out.find("  " + lock.string().substr(0, 61) + "... "), std::string::npos) << out;
    EXPECT_NE(out.find("\n  " + lock.string() + "\n"), std::string::npos) << out;
    fs::remove(lock);
}

// The result and save folders are tried at the start: one that cannot take
// a file ends the run before the input phase, naming the folder and why.
TEST_F(StartupTest, OutputFolderThatTakesNoFileEndsTheRunAtItsStart) {
    const fs::path project = projecttest::writeProject(dir_, "wells4");
    projecttest::writeControl(project / "data" / "wells4.dbf", {{"#eof"}});
    // The saved run below a plain file: no folder can be made there.
    std::ofstream(project / "blocked") << "a file\n";
    {
        // The output folder of the project's file-name table moves there.
        std::string table = fileContent(project / "filname");
        const std::string line = "geoout   " + project.string() + "\r\n";
        ASSERT_NE(table.find(line), std::string::npos);
        table.replace(table.find(line), line.size(), "geoout   " + (project / "blocked" / "out").string() + "\r\n");
        std::ofstream(project / "filname", std::ios::binary) << table;
    }
    TestFolder::enter(project);
    commandLine({"run"});
    int32_t status = 0;
    VELDRAUP(CBACK, status);
    EXPECT_TRUE(VELDRAFAILED());
    const std::string out = console_.output();
    EXPECT_NE(out.find("Error: The output folder cannot be written:"), std::string::npos) << out;
    EXPECT_NE(out.find("blocked/out/result"), std::string::npos) << out;
    EXPECT_NE(out.find("Not a directory"), std::string::npos) << out;
    EXPECT_NE(out.find("CHKOUTFO VELDRARU VELDRAUP VELDRA"), std::string::npos) << out;
    EXPECT_EQ(out.find(": SUBINP "), std::string::npos);
    EXPECT_NE(fileContent(project / "protokol.txt").find("The output folder cannot be written"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(project / "save"));  // the folders that can be made are made
}

// Leaving the project menu with "e" ends the program: no run, no protocol.
TEST_F(StartupTest, ProjectMenuExitEndsTheProgramWithoutAProtocol) {
    const fs::path database = dir_ / "talveron" / "beta" / "database";
    writeFile("filname", "geodbs " + database.string() + "\ncatpro " + (dir_ / "protokol.txt").string() + "\n");
    projecttest::writeControl(database / "beta.dbf", {{"#eof"}});
    writeProject(dir_ / "beta");
    writeFile("talveron.cfg", "Talveron\n/\n-\n-\n-\n-\n-\n-\nno\n-\nno\n-\n-\n2\nenglish\nyes\n");
    console_.feed("n\ne\n");
    int32_t status = 0;
    VELDRAUP(CBACK, status);
    EXPECT_FALSE(VELDRAFAILED());
    const std::string out = console_.output();
    EXPECT_NE(out.find("Information: No project was chosen: veldra ends without a run."), std::string::npos) << out;
    EXPECT_EQ(out.find(": SUBINP "), std::string::npos);
    EXPECT_EQ(out.find("Successful run"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "protokol.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "veldra.lock"));
}

TEST_F(StartupTest, FailedRunEndsAbnormallyWithItsTraceback) {
    projectInFolder(dir_);
    commandLine({"-pest", "write-bat"});
    int32_t status = 0;
    VELDRAUP(CBACK, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(VELDRAFAILED());
    const std::string out = console_.output();
    EXPECT_NE(out.find("Abnormal end of subprocessor VELDRA"), std::string::npos);
    EXPECT_NE(out.find("WRITEMOD VELDRARU VELDRAUP VELDRA"), std::string::npos);
    EXPECT_NE(out.find("Veldra computing times"), std::string::npos);   // the clock table all the same
    EXPECT_EQ(out.find("Press enter to abort"), std::string::npos);  // nobody to answer here
}

TEST_F(StartupTest, MissingConfigurationEndsTheRunNonZero) {
    // The child starts afresh: a child forked from this process would carry
    // the thread team earlier tests left running, and the sanitizer's notes
    // on those threads would follow the message the pattern ends with.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeProject(dir_);
    fs::remove(dir_ / "talveron.cfg");
    EXPECT_EXIT(
        {
            std::istringstream in("\n");
            std::ostream err(std::cerr.rdbuf());
            CONSOLE::redirect(&in, &err);
            int32_t status = 0;
            VELDRAUP(CBACK, status);
        },
        ::testing::ExitedWithCode(1),
        "Message 10 in GEOREG:\n Error: File TALVERON.CFG missing\n  Looked for: [^\n]*/talveron.cfg\n.*"
        "  make example-install lays one in ~/talveron \\(or in \\$TALVERON_ROOT\\)\\.\n$");
}

TEST_F(StartupTest, ProjectFromTheTableOfAnotherFolderIsOfferedFirst) {
    // The table of the current folder names project "beta" below an
    // installation folder; the engine is started above the project folders.
    const fs::path database = dir_ / "talveron" / "beta" / "database";
    writeFile("filname", "geodbs " + database.string() + "\ncatpro dummy\n");
    projecttest::writeControl(database / "beta.dbf", {{"#eof"}});
    fs::create_directories(dir_ / "beta");
    writeProject(dir_ / "beta");
    writeFile("talveron.cfg", "Talveron\n/\n-\n-\n-\n-\n-\n-\nno\n-\nno\n-\n-\n2\nenglish\nyes\n");
    console_.feed("y\n");
    int32_t status = 0;
    VELDRAUP(CBACK, status);
    EXPECT_NE(console_.output().find("Do you want to choose the project beta (Y/n) ?"), std::string::npos);
    EXPECT_NE(console_.output().find("    Beta    : SUBINP "), std::string::npos);
}

}  // namespace
