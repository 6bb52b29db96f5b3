// Command line: collection of the arguments, the option scan as a table of
// cases, the actions and the help text.
#include "engine/run/cmdargs.h"
#include "foundation/collections/modliste.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/solver/amgclsolv.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "tests/support/console_capture.h"
#include "engine/coupling/hydro_as.h"
#include "engine/pestlib/modPESTCMD.h"
#include "engine/run/veldraup.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/subsystem.h"

namespace {

using CMDARGS::Action;

// Drives the program's command line handling the way the start-up does. The arguments go through
// setCommandLine and GIBARG into the shared list CMDARGS::ARGUMENTS, which SCANARGS turns into an
// action with its values, FIRSTUNKNOWN searches for a word that no option takes, and PROCESSARGS
// acts on. READARGS works from the stored command line itself, so tests that call it need no
// GIBARG first. Results land in process-wide state (REJECTED, RUN, the coupling's and the solver's
// settings), so the fixture resets all subsystems around each test, and tests that call the code
// repeatedly reset or clear what they compare.
class CmdArgsTest : public ::testing::Test {
  protected:
    void SetUp() override { SUBSYSTEM::resetAll(); }
    void TearDown() override { SUBSYSTEM::resetAll(); }
    // The program's command line: veldra and the arguments.
    static void commandLine(std::vector<std::string> args) {
        // The pointers lead into program and args, which end with this function, while GIBARG runs
        // only later: setCommandLine has to take over the texts before it returns.
        std::vector<char*> argv;
        std::string program = "veldra";
        argv.push_back(program.data());
        // The loop variable must be a reference; with a copy, each stored pointer would dangle
        // after its pass.
        for (auto& a : args) argv.push_back(a.data());
        CMDARGS::setCommandLine(static_cast<int>(argv.size()), argv.data());
    }
    // Collects the arguments as the start-up does.
    void collect(std::vector<std::string> args) {
        commandLine(std::move(args));
        int32_t status = 0;
        GIBARG(status);
        // A failed ASSERT leaves only collect, not the test that called it, so the test then goes
        // on with whatever list there is.
        ASSERT_EQ(status, 0);
    }
    // Reads the list back with its indices counted from 1 and cuts trailing blanks, so that padded
    // items compare equal to plain texts. For an item of blanks alone find_last_not_of gives npos,
    // npos + 1 is 0, and the whole text goes.
    std::vector<std::string> listed() const {
        std::vector<std::string> v;
        for (int32_t i = 1; i <= TYPEDLISTMODULE::LENGTH_CHAR(CMDARGS::ARGUMENTS); ++i) {
            std::string t = TYPEDLISTMODULE::ITEM_CHAR(CMDARGS::ARGUMENTS, i);
            t.erase(t.find_last_not_of(' ') + 1);
            v.push_back(t);
        }
        return v;
    }
    ConsoleCapture console_;
};

TEST_F(CmdArgsTest, ArgumentsLowerCaseAndOptionsOnce) {
    // The two spellings of -help become one entry, so the letter case is folded before duplicates
    // are sought. The plain words x and X both stay, as two entries x: dropping repeats of plain
    // words could take away an option's value.
    collect({"-Help", "-help", "x", "X", "-HYDRO_AS"});
    EXPECT_EQ(listed(), (std::vector<std::string>{"-help", "x", "x", "-hydro_as"}));
}

// The exchange folders of the surface-water coupling are file names, which
// differ by letter case: they are kept as given, the words around them not.
TEST_F(CmdArgsTest, CouplingFoldersKeepTheirLetterCase) {
    // GK4 and UTM33 are values too and yet are folded: it is the option in front, -xdir or
    // -2dmdir, that protects a text, not its being a value.
    collect({"-Hydro_AS", "-XDIR", "/data/Exchange", "-2dmDir", "Mesh/Run1", "-DT", "3600", "-Coord", "GK4", "UTM33"});
    EXPECT_EQ(listed(), (std::vector<std::string>{"-hydro_as", "-xdir", "/data/Exchange", "-2dmdir", "Mesh/Run1",
                                                  "-dt", "3600", "-coord", "gk4", "utm33"}));
}

TEST_F(CmdArgsTest, OverlongArgumentEmptiesTheList) {
    std::vector<std::string> args = {"-help", std::string(301, 'a')};
    // A null pointer takes the place of the program's name, so the long text is argument 2. The
    // steps of collect are written out here because collect asserts a status of 0.
    std::vector<char*> argv{nullptr};
    for (auto& a : args) argv.push_back(a.data());
    CMDARGS::setCommandLine(static_cast<int>(argv.size()), argv.data());
    int32_t status = 0;
    GIBARG(status);
    EXPECT_EQ(status, -1);
    // The valid -help in front of the long argument is gone too: a failure leaves an empty list,
    // not the part read so far.
    EXPECT_EQ(TYPEDLISTMODULE::LENGTH_CHAR(CMDARGS::ARGUMENTS), 0);
    EXPECT_NE(console_.output().find("get_command_argument failed: status = -1"), std::string::npos);
    EXPECT_NE(console_.output().find("at argument: 2"), std::string::npos);
    // 300 characters are still taken
    collect({std::string(300, 'a')});
    // There is no reset since the failure, so this also shows that a new collection starts afresh
    // after a failed one.
    EXPECT_EQ(TYPEDLISTMODULE::LENGTH_CHAR(CMDARGS::ARGUMENTS), 1);
}

// One command line and what the scan makes of it. Action::Help is also the result when nothing was
// recognised, so action means something only together with recognised. The flag stop is set for
// actions that end the program without a run, such as the help or write-bat; incorrect marks a
// coupling time step that is no positive number, not one that is lacking.
struct ScanCase {
    std::vector<std::string> args;
    Action action;
    bool recognised;
    bool stop;
    bool incorrect;
};

TEST_F(CmdArgsTest, ScanAsATableOfCases) {
    const std::string hx = "-hydro_as";
    // The cases fix the precedence. A run or a complete -pest action wins over -help in whatever
    // order, and -help wins over an incomplete -pest or coupling. An -amgcl with a word after it
    // takes the action even from -help, and its last words decide: "other relax ilu0" is
    // recognised, "relax ilu0 other" is not. A time step may have a decimal comma, as 1,5.
    const ScanCase cases[] = {
        {{"-help"}, Action::Help, true, true, false},
        {{"-HELP"}, Action::Help, true, true, false},
        {{"-help", "run"}, Action::Run, true, false, false},
        {{"run", "-help"}, Action::Run, true, false, false},
        {{"-help", "-pest", "write-bat"}, Action::WriteBat, true, true, false},
        {{"-pest", "write-pst", hx, "-xdir", "a", "-2dmdir", "b", "-dt", "5"},
         Action::WritePst,
         true,
         false,
         false},
        {{"-pest", "write-ptf"}, Action::WritePtf, true, true, false},
        {{"-pest", "read-val"}, Action::ReadVal, true, false, false},
        {{"-pest"}, Action::Help, false, false, false},
        {{"-pest", "other"}, Action::Help, false, false, false},
        {{"-pest", "run"}, Action::Run, true, false, false},
        {{"-help", "-pest", "other"}, Action::Help, true, true, false},
        {{"-help", "-amgcl", "other"}, Action::Amgcl, false, false, false},
        {{"-amgcl", "report"}, Action::Amgcl, true, false, false},
        {{"-amgcl", "relax", "ilu0", "other"}, Action::Amgcl, false, false, false},
        {{"-amgcl", "other", "relax", "ilu0"}, Action::Amgcl, true, false, false},
        {{"-amgcl", "relax"}, Action::Amgcl, false, false, false},
        {{"-amgcl"}, Action::Help, false, false, false},
        {{"-help", "-amgcl"}, Action::Help, true, true, false},
        {{hx, "-xdir", "a", "-2dmdir", "b", "-dt", "1,5"}, Action::HydroAs, true, false, false},
        {{hx, "-xdir", "a", "-2dmdir", "b"}, Action::Help, false, false, false},
        {{hx, "-xdir", "a", "-2dmdir", "b", "-dt", "x"}, Action::Help, false, false, true},
        {{hx, "-xdir", "a", "-2dmdir", "b", "-dt", ""}, Action::Help, false, false, true},
        {{hx, "-xdir", "a", "-2dmdir", "b", "-dt", "0"}, Action::Help, false, false, true},
        {{hx, "-xdir", "a", "-2dmdir", "b", "-dt", "-2"}, Action::Help, false, false, true},
        {{"-help", hx, "-xdir", "a", "-2dmdir", "b", "-dt", "x"}, Action::Help, true, true, true},
        {{"-help", hx, "-xdir", "a", "-2dmdir", "b"}, Action::Help, true, true, false},
        {{"unknown"}, Action::Help, false, false, false},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        // Each case replaces the list of the one before without a reset between them, so an
        // argument left over would show here as a wrong result.
        collect(c.args);
        const auto s = CMDARGS::SCANARGS(CMDARGS::ARGUMENTS);
        EXPECT_EQ(s.action, c.action);
        EXPECT_EQ(s.recognised, c.recognised);
        EXPECT_EQ(s.stop, c.stop);
        EXPECT_EQ(s.incorrect, c.incorrect);
    }
}

// Every argument must be taken by an option: the first one that is not is
// named (the rest of the scan's rules stay as the table above has them).
TEST_F(CmdArgsTest, FirstArgumentThatNoOptionTakes) {
    const std::string hx = "-hydro_as";
    // A refused value is named with its option ("relax bogus"), an option that lacks a value by
    // itself ("-coord" with one system instead of two). The time step x counts as taken, since
    // FIRSTUNKNOWN asks only whether a word has its place; that the value is wrong is told by the
    // scan's incorrect flag.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, ""},
        {{"run"}, ""},
        {{"-help", "run"}, ""},
        {{"RUN", "-HELP"}, ""},
        {{"-pest", "write-bat"}, ""},
        {{"-amgcl", "relax", "ilu0", "report", "coarse_enough", "2000"}, ""},
        {{hx, "-xdir", "a", "-2dmdir", "b", "-dt", "x", "-coord", "gk4", "utm33", "-noseep", "-keepdat"}, ""},
        {{"runn"}, "runn"},
        {{"run", "-foo"}, "-foo"},
        {{"run", "run"}, ""},
        {{"-pest"}, "-pest"},
        {{"-pest", "other"}, "-pest other"},
        {{"-amgcl"}, "-amgcl"},
        {{"-amgcl", "other", "relax", "ilu0"}, "other"},
        {{"-amgcl", "relax"}, "relax"},
        {{hx, "-xdir", "a", "-2dmdir", "b", "-dt", "5", "-coord", "gk4"}, "-coord"},
        {{hx, "-xdir", "a", "-2dmdir", "b", "-dt", "5", "runn"}, "runn"},
        {{"-amgcl", "relax", "bogus"}, "relax bogus"},
    };
    for (const auto& [args, first] : cases) {
        collect(args);
        // The first case has no arguments, so args[0] may be read for the message only after the
        // check for an empty list.
        EXPECT_EQ(CMDARGS::FIRSTUNKNOWN(CMDARGS::ARGUMENTS), first) << (args.empty() ? "" : args[0]);
    }
}

TEST_F(CmdArgsTest, ReadArgsPrintsTheHelpOrRefusesBeforeAnythingElse) {
    bool stop = false;
    int32_t status = 0;
    const auto readArgs = [&](std::vector<std::string> args) {
        commandLine(std::move(args));
        console_.clear();
        // REJECTED is cleared by hand because the calls share one test; a true left by a refusal
        // would otherwise satisfy the next check.
        CMDARGS::REJECTED = false;
        CMDARGS::READARGS(stop, status);
    };
    readArgs({"run"});
    EXPECT_FALSE(stop);
    EXPECT_EQ(console_.output(), "");
    readArgs({"-help"});
    EXPECT_TRUE(stop);
    // The help stops the program as a refusal does; only REJECTED tells the two apart.
    EXPECT_FALSE(CMDARGS::REJECTED);
    EXPECT_EQ(console_.output().find("Available command-line switches for Veldra"), 0u);
    // The word run alone would be carried out, but one word that no option takes refuses the whole
    // line.
    readArgs({"run", "-x"});
    EXPECT_TRUE(stop);
    EXPECT_TRUE(CMDARGS::REJECTED);
    EXPECT_EQ(console_.output(),
              " Unknown or incomplete command-line argument: -x\n"
              " To print all available arguments use -help as argument.\n \n");
    readArgs({std::string(301, 'a')});
    EXPECT_TRUE(stop);
    EXPECT_TRUE(CMDARGS::REJECTED);
    EXPECT_NE(console_.output().find("at argument: 1"), std::string::npos);
    // The words are all known to the coupling and only -dt is lacking, so the message speaks of
    // incomplete arguments.
    readArgs({"-hydro_as", "-xdir", "a", "-2dmdir", "b"});
    EXPECT_TRUE(CMDARGS::REJECTED);
    EXPECT_NE(console_.output().find("The command-line arguments given are incomplete."), std::string::npos);
    // A refusal is told by stop and REJECTED while status stays 0; a status other than 0 is for
    // failures, such as the exchange folder's check in PROCESSARGS.
    EXPECT_EQ(status, 0);
}

// The command lines that the README and the help show, and their near
// misses, through the check the program makes first (READARGS) and then the
// action (PROCESSARGS) where it touches no file: each is taken, or refused
// with the word that no option takes named on the console.
TEST_F(CmdArgsTest, TheCommandLinesOfTheReadmeAndTheHelpAreTakenAndOthersRefusedByName) {
    const std::string hx = "-hydro_as";
    struct Case {
        std::vector<std::string> args;
        const char* refused;  // nullptr: taken
    };
    // The refused lines mark the edges of the taken ones: processes takes a whole number from 1 or
    // "cores", but not 0, -4, 2.5 or "all"; rebuild takes 0.5 or "always", but not -1 or "often".
    // A negative number is read as the option's value despite its leading minus, and so is named
    // together with the option.
    const Case cases[] = {
        {{"run"}, nullptr},
        {{"-help"}, nullptr},
        {{"-seed", "17", "run"}, nullptr},
        {{"run", "-seed", "17"}, nullptr},
        {{"-seed", "17"}, nullptr},
        {{"-amgcl", "rebuild", "0.5"}, nullptr},
        {{"-amgcl", "rebuild", "always"}, nullptr},
        {{"-amgcl", "processes", "8"}, nullptr},
        {{"-amgcl", "processes", "8", "run"}, nullptr},
        {{"-amgcl", "processes", "cores", "run"}, nullptr},
        {{"-amgcl", "processes", "1", "run"}, nullptr},
        {{"-amgcl", "processes", "cores", "relax", "ilu0"}, nullptr},
        {{"-amgcl", "coarse", "ruge_stuben", "relax", "ilu0"}, nullptr},
        {{"-amgcl", "relax", "ilu0", "run"}, nullptr},
        {{"-amgcl", "relax", "damped_jacobi"}, nullptr},
        {{"-amgcl", "relax", "gauss_seidel", "coarse", "smoothed_aggregation", "solver", "bicgstabl", "eps_precon",
          "0.5", "coarse_enough", "2000", "report"},
         nullptr},
        {{"-pest", "write-pst"}, nullptr},
        {{"-pest", "read-val"}, nullptr},
        {{hx, "-xdir", "x", "-2dmdir", "m", "-dt", "30", "-coord", "gk4", "utm33", "-noseep", "-keepdat", "run"},
         nullptr},
        {{"run", "-amgcl", "relax", "bogus"}, "relax bogus"},
        {{"-amgcl", "relax", "ilu0", "coarse", "ruge"}, "coarse ruge"},
        {{"-amgcl", "solver", "gmres"}, "solver gmres"},
        {{"-amgcl", "rebuild", "often"}, "rebuild often"},
        {{"-amgcl", "rebuild", "-1"}, "rebuild -1"},
        {{"-amgcl", "processes", "0"}, "processes 0"},
        {{"-amgcl", "processes", "-4"}, "processes -4"},
        {{"-amgcl", "processes", "all"}, "processes all"},
        {{"-amgcl", "processes", "2.5"}, "processes 2.5"},
        {{"-amgcl", "processes"}, "processes"},
        {{"-amgcl", "coarse_enough", "2x"}, "coarse_enough 2x"},
        {{"-amgcl", "eps_precon", "x"}, "eps_precon x"},
        {{"-amgcl", "relax", "ilu0", "bogus"}, "bogus"},
        {{"-amgcl", "relax"}, "relax"},
        {{"-seed", "17", "runn"}, "runn"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        // The settings that PROCESSARGS writes outlive a case, so each one starts from the
        // defaults.
        SUBSYSTEM::resetAll();
        commandLine(c.args);
        console_.clear();
        bool stop = false;
        int32_t status = 0;
        CMDARGS::READARGS(stop, status);
        EXPECT_EQ(status, 0);
        if (c.refused != nullptr) {
            EXPECT_TRUE(stop);
            EXPECT_TRUE(CMDARGS::REJECTED);
            // The message has to open the output, and the line end after the name makes the match
            // exact: "relax bogus" would not pass where "relax" is expected.
            EXPECT_EQ(console_.output().find(std::string(" Unknown or incomplete command-line argument: ") +
                                             c.refused + "\n"),
                      0u)
                << console_.output();
            continue;
        }
        EXPECT_FALSE(CMDARGS::REJECTED) << console_.output();
        EXPECT_EQ(stop, c.args[0] == "-help");
        // The test looks at the first word only, which is enough because these options stand first
        // in the table. A new case with -pest or the coupling further back would go on into
        // PROCESSARGS.
        if (stop || c.args[0] == "-pest" || c.args[0] == hx) continue;
        // The settings arrive where the run reads them.
        CMDARGS::PROCESSARGS(stop, status);
        EXPECT_EQ(status, 0);
        // Lines that only set something, such as "-seed 17", do not stop the program either: the
        // run follows without the word run.
        EXPECT_FALSE(stop);
        EXPECT_FALSE(CMDARGS::REJECTED) << console_.output();
    }
    // What the shown lines set.
    const auto settingsOf = [&](std::vector<std::string> args) {
        // With a reset for each line, a setting that the line does not name shows its default.
        SUBSYSTEM::resetAll();
        commandLine(std::move(args));
        bool stop = false;
        int32_t status = 0;
        CMDARGS::READARGS(stop, status);
        CMDARGS::PROCESSARGS(stop, status);
    };
    settingsOf({"-seed", "17", "run"});
    EXPECT_EQ(RUN.randomSeed, 17u);
    settingsOf({"-amgcl", "rebuild", "always"});
    // "always" is stored as -1, a number that cannot be typed, since "rebuild -1" is refused
    // above.
    EXPECT_EQ(AMGCLSOLV::SETTINGS.rebuildShare, -1.0);
    settingsOf({"-amgcl", "processes", "8"});
    EXPECT_EQ(AMGCLSOLV::SETTINGS.processes, 8);
    settingsOf({"-amgcl", "processes", "cores", "run"});
    // "cores" is stored as 0, and a typed 0 is refused above, so the two cannot be confused.
    EXPECT_EQ(AMGCLSOLV::SETTINGS.processes, 0);
    settingsOf({"-amgcl", "relax", "ilu0", "run"});
    // Without the processes option the count is 1; the 0 of the line before is gone with the
    // reset.
    EXPECT_EQ(AMGCLSOLV::SETTINGS.processes, 1);
    EXPECT_EQ(AMGCLSOLV::SETTINGS.relaxation, "ilu0");
    settingsOf({"-amgcl", "coarse", "ruge_stuben", "relax", "ilu0"});
    EXPECT_EQ(AMGCLSOLV::SETTINGS.coarsening, "ruge_stuben");
    EXPECT_EQ(AMGCLSOLV::SETTINGS.relaxation, "ilu0");
}

TEST_F(CmdArgsTest, ScanKeepsTheValues) {
    collect(
        {"-hydro_as", "-xdir", "/X/Dir", "-noseep", "-2dmdir", "m", "-dt", "1,5", "-coord", "gk4", "gk9"});
    auto s = CMDARGS::SCANARGS(CMDARGS::ARGUMENTS);
    EXPECT_EQ(s.exchangeFolder, "/X/Dir");  // a folder keeps its letter case
    EXPECT_EQ(s.modelFolder, "m");
    EXPECT_FLOAT_EQ(s.timeStep, 1.5f);
    EXPECT_TRUE(s.noSeepage);
    EXPECT_EQ(s.inputSystem, "gk4");
    // An output system that is named but unknown becomes a single blank, with a message, while the
    // valid input system is kept. Where -coord is not taken at all, as below, the input system
    // stays empty.
    EXPECT_EQ(s.outputSystem, " ");
    EXPECT_NE(console_.output().find("Unknown output coordinate system"), std::string::npos);

    // "-coord" needs two values: as the last but one argument it is not taken
    collect({"-hydro_as", "-xdir", "a", "-2dmdir", "b", "-dt", "3", "-coord", "gk4"});
    s = CMDARGS::SCANARGS(CMDARGS::ARGUMENTS);
    // The coupling is complete without -coord, so the scan still recognises it; it is FIRSTUNKNOWN
    // that objects to the leftover words.
    EXPECT_EQ(s.action, Action::HydroAs);
    EXPECT_EQ(s.inputSystem, "");

    collect(
        {"-amgcl", "solver", "cg", "coarse_enough", "2000", "eps_precon", "0,5", "relax", "bogus", "report"});
    s = CMDARGS::SCANARGS(CMDARGS::ARGUMENTS);
    // The scan keeps the solver's values as texts, the decimal comma included; PROCESSARGS turns
    // them into numbers. The refused "relax bogus" does not keep the scan from reaching report.
    EXPECT_EQ(s.solverType, "cg");
    EXPECT_EQ(s.coarseEnough, "2000");
    EXPECT_TRUE(s.coarseEnoughGiven);
    EXPECT_EQ(s.epsilon, "0,5");
    EXPECT_TRUE(s.report);
}

TEST_F(CmdArgsTest, ProcessTellsUnknownAndIncorrectArguments) {
    bool stop = false;
    int32_t status = 0;
    collect({});
    CMDARGS::PROCESSARGS(stop, status);
    // An empty command line is no error: nothing is printed and the program goes on.
    EXPECT_FALSE(stop);
    EXPECT_EQ(console_.output(), "");

    // Checked just before the refusal, so that the true below must come from PROCESSARGS.
    EXPECT_FALSE(CMDARGS::REJECTED);
    collect({"nonsense"});
    CMDARGS::PROCESSARGS(stop, status);
    EXPECT_TRUE(stop);
    EXPECT_TRUE(CMDARGS::REJECTED);
    EXPECT_EQ(status, 0);
    EXPECT_NE(console_.output().find("To print all available arguments use -help as argument."),
              std::string::npos);
    // An unknown word and a wrong value have different messages; this one is kept for values such
    // as the time step 0 below.
    EXPECT_EQ(console_.output().find("At least 1 argument is incorrect"), std::string::npos);

    console_.clear();
    collect({"-hydro_as", "-xdir", "a", "-2dmdir", "b", "-dt", "0"});
    CMDARGS::PROCESSARGS(stop, status);
    EXPECT_TRUE(stop);
    EXPECT_EQ(status, 0);
    EXPECT_NE(console_.output().find("At least 1 argument is incorrect. Please check."), std::string::npos);
    // A wrong time step must leave the coupling off, although both folders were given properly.
    EXPECT_FALSE(HYDRO_AS::COUPLING);
}

TEST_F(CmdArgsTest, ProcessCarriesOutTheAction) {
    // Begins as true, so that the false expected below shows that PROCESSARGS sets stop itself.
    bool stop = true;
    int32_t status = 0;
    collect({"-pest", "write-pst"});
    CMDARGS::PROCESSARGS(stop, status);
    EXPECT_FALSE(stop);
    EXPECT_TRUE(RUN.pestMode);
    EXPECT_TRUE(RUN.pestControlFile);

    // Both -pest actions switch on pestMode, but only write-pst asks for the control file; without
    // this reset its flag would still be set in the check of read-val.
    resetRunSettings();
    collect({"-pest", "read-val"});
    CMDARGS::PROCESSARGS(stop, status);
    EXPECT_TRUE(RUN.pestMode);
    EXPECT_FALSE(RUN.pestControlFile);

    collect({"-hydro_as", "-xdir", "/x", "-2dmdir", "/m", "-dt", "30", "-keepdat"});
    CMDARGS::PROCESSARGS(stop, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(HYDRO_AS::COUPLING);
    EXPECT_FLOAT_EQ(HYDRO_AS::SETTINGS.timeStep, 30.0f);
    // Without -noseep the upward seepage is on; the setting has the opposite sense of the scan's
    // noSeepage.
    EXPECT_TRUE(HYDRO_AS::SETTINGS.upwardSeepage);
    EXPECT_NE(console_.output().find("File feflow-in.dat is backed up"), std::string::npos);

    // The coupling is on from the lines above; without the reset the check that a failed start
    // leaves it off would mean nothing.
    HYDRO_AS::reset();
    collect({"-hydro_as", "-xdir", "x", "-2dmdir", "/m", "-dt", "30"});
    CMDARGS::PROCESSARGS(stop, status);
    // The folder "x" passes READARGS in the table above and fails only here, as an error with
    // status 1 and a traceback entry, not as a refused argument.
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(HYDRO_AS::COUPLING);
    EXPECT_EQ(ERRORLOGMOD::state().traceback[0], "CHECKARG");
    EXPECT_NE(console_.output().find("Please specify a path for the Hydro_AS exchange directory"),
              std::string::npos);

    collect({"-amgcl", "relax", "ilu0", "coarse", "bogus", "coarse_enough", "2x", "eps_precon", "0,5"});
    // READARGS would refuse this line, but PROCESSARGS alone takes what it can: the unknown
    // coarsening stays empty, "2x" leaves the default of 1000 with its flag unset, and "0,5"
    // becomes 0.5.
    CMDARGS::PROCESSARGS(stop, status);
    EXPECT_EQ(AMGCLSOLV::SETTINGS.relaxation, "ilu0");
    EXPECT_EQ(AMGCLSOLV::SETTINGS.coarsening, "");
    EXPECT_FALSE(AMGCLSOLV::SETTINGS.coarseEnoughGiven);
    EXPECT_EQ(AMGCLSOLV::SETTINGS.coarseEnough, 1000);
    EXPECT_TRUE(AMGCLSOLV::SETTINGS.epsilonGiven);
    EXPECT_FLOAT_EQ(AMGCLSOLV::SETTINGS.epsilon, 0.5f);
    EXPECT_EQ(AMGCLSOLV::SETTINGS.rebuildShare, 0.5);

    // The rebuild share: a number of at least 0 or "always"; another text
    // keeps what was set.
    struct Rebuild {
        const char* text;
        double share;
    };
    // The order matters, as nothing is reset between the entries: the share goes 0.25, -1, 2, and
    // the two refused texts must then leave the 2 in place. A typed -1 has to be refused, or it
    // would mean "always".
    for (const Rebuild r : {Rebuild{"0,25", 0.25}, Rebuild{"always", -1.0}, Rebuild{"2", 2.0},
                            Rebuild{"-1", 2.0}, Rebuild{"often", 2.0}}) {
        collect({"-amgcl", "rebuild", r.text});
        CMDARGS::PROCESSARGS(stop, status);
        EXPECT_FALSE(stop) << r.text;
        EXPECT_FLOAT_EQ(static_cast<float>(AMGCLSOLV::SETTINGS.rebuildShare), static_cast<float>(r.share))
            << r.text;
    }
}

TEST_F(CmdArgsTest, HelpText) {
    // On a terminal the headings are coloured; into a pipe or a file the same
    // lines come without colour sequences.
    for (const bool terminal : {true, false}) {
        // Forces the terminal state, so that the result does not depend on where the tests
        // themselves write.
        CONSOLE::setTerminalOutput(terminal ? 1 : 0);
        console_.clear();
        bool stop = false;
        int32_t status = 0;
        collect({"-help"});
        CMDARGS::PROCESSARGS(stop, status);
        EXPECT_TRUE(stop);
        std::vector<std::string> lines;
        std::istringstream text(console_.output());
        for (std::string l; std::getline(text, l);) lines.push_back(l);
        // The lines of the help, the five of the rebuild setting, the four
        // of the processes setting, the seven of the seed and the six of
        // the run.
        ASSERT_EQ(lines.size(), 106u);
        // Gives the expected line for both passes: on a terminal the body between the colour's
        // escape sequence and the reset sequence, otherwise the body alone.
        const auto coloured = [terminal](const char* sgr, const std::string& body) {
            return terminal ? std::string("\x1B[") + sgr + "m" + body + "\x1B[0m" : body;
        };
        // The indices count from 0 and are fixed, so a line added to the help shifts the ones
        // checked after it as well as the total. The total is asserted first, which keeps these
        // accesses within the vector.
        EXPECT_EQ(lines[0], coloured("91", "Available command-line switches for Veldra"));
        EXPECT_EQ(lines[2], "");
        EXPECT_EQ(lines[3], coloured("97", "COMMAND"));
        EXPECT_EQ(lines[27], std::string(80, '-'));
        EXPECT_EQ(lines[59], coloured("94", "       [eps_precon <eps>] [coarse_enough <integer>] report"));
        EXPECT_EQ(lines[81], "report");
        EXPECT_EQ(lines[83], "");
        EXPECT_EQ(lines[84], "rebuild <share>");
        EXPECT_EQ(lines[88], "");
        EXPECT_EQ(lines[89], "processes <count>");
        EXPECT_EQ(lines[92], "");
        // The run itself, the command that a project is run with.
        EXPECT_EQ(lines[100], coloured("97", "COMMAND"));
        EXPECT_EQ(lines[101], coloured("94", "run"));
        // rfind with position 0 tests the beginning of the line only; the rest of the description
        // may change freely.
        EXPECT_EQ(lines[103].rfind("Description: Runs the model of the project in the current folder", 0), 0u);
    }
}

}  // namespace
