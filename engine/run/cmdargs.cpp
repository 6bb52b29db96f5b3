/*
 * Turns the words of the command line into one action for the run, or into a refusal.
 * setCommandLine stores the words; READARGS calls GIBARG, takes -seed out of the shared list
 * ARGUMENTS with TAKESEED and checks the rest with FIRSTUNKNOWN and SCANARGS. PROCESSARGS scans
 * that list again and carries out the action, so it relies on READARGS having run first. SCANARGS
 * passes over words it does not know, which is why FIRSTUNKNOWN looks for them separately. A
 * refusal is told through stop and REJECTED, not through status.
 */
#include "cmdargs.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "engine/solver/amgclsolv.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/face.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "engine/coupling/hydro_as.h"
#include "foundation/collections/modliste.h"
#include "engine/pestlib/modPESTCMD.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "veldraup.h"

namespace CMDARGS {

// Read by READARGS and PROCESSARGS alike. Its positions count from 1 to LENGTH_CHAR inclusive,
// unlike the vectors in this code.
TYPEDLISTMODULE::LIST_CHAR ARGUMENTS(300);
// Set with each refusal in READARGS and PROCESSARGS, so that a stop after an error can be told
// from a stop after -help. Neither function clears it; reset does.
bool REJECTED = false;

namespace {
// The words as they came, without the program name and untouched by the removal of -seed, which
// works on ARGUMENTS.
std::vector<std::string> g_commandLine;

// The comparison is exact, so "GK3" or "utm31" is unknown.
bool isCoordinateSystem(const std::string& name) {
    static constexpr std::array<std::string_view, 5> kSystems = {"gk3", "gk4", "gk5", "utm32", "utm33"};
    for (auto s : kSystems) {
        if (name == s) return true;
    }
    return false;
}

// The words after -pest: the action each asks for and whether the program
// stops once it is done.
struct PestWord {
    std::string_view word;
    Action action;
    bool stop;
};
// Both SCANARGS and FIRSTUNKNOWN read this table, so a new word is accepted and acted on together;
// a new action also needs its case in PROCESSARGS.
constexpr std::array<PestWord, 4> kPestWords = {{{"write-pst", Action::WritePst, false},
                                                 {"write-ptf", Action::WritePtf, true},
                                                 {"read-val", Action::ReadVal, false},
                                                 {"write-bat", Action::WriteBat, true}}};

// The settings of "-amgcl" with the number of values each takes and where
// the scan keeps them; "run" may close the settings (the run is what
// "-amgcl" does anyway).
struct AmgclSetting {
    std::string_view word;
    int32_t values;
    // Points to the member of Scan that receives the value. It may be null only when values is 0,
    // since SCANARGS writes through it without a test.
    std::string Scan::*text;
    // Points to the flag that tells a given value from an absent one; null for settings whose text
    // is passed on without a flag.
    bool Scan::*given;
};
// Shared by SCANARGS, which stores the values, and by FIRSTUNKNOWN, which checks them.
const AmgclSetting kAmgclSettings[] = {{"relax", 1, &Scan::relaxation, nullptr},
                                       {"coarse", 1, &Scan::coarsening, nullptr},
                                       {"solver", 1, &Scan::solverType, nullptr},
                                       {"eps_precon", 1, &Scan::epsilon, &Scan::epsilonGiven},
                                       {"coarse_enough", 1, &Scan::coarseEnough, &Scan::coarseEnoughGiven},
                                       {"rebuild", 1, &Scan::rebuild, &Scan::rebuildGiven},
                                       {"processes", 1, &Scan::processes, &Scan::processesGiven},
                                       {"report", 0, nullptr, nullptr},
                                       {"run", 0, nullptr, nullptr}};

// The pointer leads into the constant table, so it stays valid and must not be freed; null means
// that the word is no setting.
const AmgclSetting* amgclSetting(std::string_view word) {
    for (const AmgclSetting& a : kAmgclSettings)
        if (word == a.word) return &a;
    return nullptr;
}

// Reads the exchange time step; false for a value that is no number or not
// above zero (a step of 0 would divide by zero in the exchange).
bool readTimeStep(const std::string& text, float& value) {
    // GEOREA works on this copy, and the copy must be blank afterwards: a text of which GEOREA
    // leaves something over is refused.
    std::string t = text;
    int32_t flag = 0;
    GEOREA(t, value, flag);
    // A NaN fails the comparison with 0 as well. After a refusal value may already have been
    // overwritten, so callers must not use it.
    return flag == 0 && value > 0.0f && FIXEDTEXT::trimRight(t).empty();
}
}  // namespace

// Starts at 1 because argv[0] is not an argument. A second call replaces the words of the first,
// and the texts are copied, so argv need not outlive the call.
void setCommandLine(int argc, char** argv) {
    g_commandLine.clear();
    for (int i = 1; i < argc; ++i) g_commandLine.emplace_back(argv[i]);
}

// Gives a reference to the stored list; a later setCommandLine or reset changes what it shows.
const std::vector<std::string>& commandLine() {
    return g_commandLine;
}

// Clears the three pieces of state kept between calls here, so that a new run does not see the
// words or the refusal of an earlier one.
void reset() {
    TYPEDLISTMODULE::CLEAR_CHAR(ARGUMENTS);
    g_commandLine.clear();
    REJECTED = false;
}

// Walks the list once and keeps the state of the command it finds. -help lets the walk go on,
// while run, -amgcl, a complete -pest and an entered -hydro_as return at once. It changes none of
// the shared state, so it can run twice on the same list.
Scan SCANARGS(const TYPEDLISTMODULE::LIST_CHAR& arguments) {
    Scan s;
    const int32_t n = TYPEDLISTMODULE::LENGTH_CHAR(arguments);
    // Trailing blanks are cut so that a padded list item still equals the plain word it is
    // compared with.
    auto item = [&](int32_t i) { return FIXEDTEXT::trimRight(TYPEDLISTMODULE::ITEM_CHAR(arguments, i)); };
    int32_t i = 1;
    while (i <= n) {
        const std::string arg = item(i);
        // A later command replaces this state: "-help run" ends as Run with stop false, while
        // "-help" alone ends as Help.
        if (arg == "-help") {
            s.action = Action::Help;
            s.recognised = true;
            s.stop = true;
            ++i;
            continue;
        }
        // As the last word it has no settings, so it falls through to the end of the loop and
        // leaves the state as it was.
        if (arg == "-amgcl" && i < n) {
            s.action = Action::Amgcl;
            s.stop = false;
            int32_t j = i + 1;
            while (j <= n) {
                // Cleared for each word, so the result tells only whether the last setting was
                // understood: "relax ilu0 bogus" ends false and "bogus relax ilu0" ends true.
                // READARGS has already refused both through FIRSTUNKNOWN.
                s.recognised = false;
                const std::string word = item(j);
                const AmgclSetting* setting = amgclSetting(word);
                // The test j < n makes sure that a value follows; a setting at the very end goes
                // to the last branch and leaves recognised false.
                if (setting != nullptr && setting->values == 1 && j < n) {
                    s.*(setting->text) = item(j + 1);
                    if (setting->given != nullptr) s.*(setting->given) = true;
                    s.recognised = true;
                    j += 2;
                } else if (setting != nullptr && setting->values == 0) {
                    // The other word without a value, "run", is accepted but changes nothing.
                    if (word == "report") s.report = true;
                    s.recognised = true;
                    ++j;
                } else {
                    ++j;
                }
            }
            return s;
        }
        if (arg == "-pest" && i < n) {
            const std::string word = item(i + 1);
            for (const PestWord& p : kPestWords) {
                if (word != p.word) continue;
                s.action = p.action;
                s.stop = p.stop;
                s.recognised = true;
            }
            // An unknown word after -pest is not skipped: the next turn of the loop reads it as an
            // argument by itself, so "-pest run" would give Run here.
            if (s.recognised) return s;
            ++i;
            continue;
        }
        if (arg == "run") {
            s.action = Action::Run;
            s.recognised = true;
            s.stop = false;
            return s;
        }
        // With fewer than four words behind it the option is passed over, and those words are then
        // read as arguments of the outer loop.
        if (arg == "-hydro_as" && i + 4 <= n) {
            Scan before = s;  // the state that holds unless the coupling is complete
            int32_t required = 0;
            int32_t j = i + 1;
            while (j <= n) {
                s.recognised = false;
                const std::string word = item(j);
                if (word == "-xdir" && j < n) {
                    s.exchangeFolder = item(j + 1);
                    ++required;
                    s.recognised = true;
                    j += 2;
                } else if (word == "-dt" && j < n) {
                    // The scan ends at the first unusable time step and returns the state saved in
                    // before, so half-read settings do not get out. READARGS refuses on incorrect
                    // alone, PROCESSARGS only when nothing was recognised either.
                    if (!readTimeStep(item(j + 1), s.timeStep)) {
                        before.incorrect = true;
                        return before;
                    }
                    ++required;
                    s.recognised = true;
                    j += 2;
                } else if (word == "-2dmdir" && j < n) {
                    s.modelFolder = item(j + 1);
                    ++required;
                    s.recognised = true;
                    j += 2;
                } else if (word == "-coord" && j + 2 <= n) {
                    s.inputSystem = item(j + 1);
                    s.outputSystem = item(j + 2);
                    if (!isCoordinateSystem(s.inputSystem)) {
                        // An unknown system does not end the scan: a single blank takes its place,
                        // is handed on to INITHYDROCOUPLING, and the coupling remains valid.
                        s.inputSystem.assign(1, ' ');
                        CONSOLE::writeFree("Unknown input coordinate system");
                    }
                    if (!isCoordinateSystem(s.outputSystem)) {
                        s.outputSystem.assign(1, ' ');
                        CONSOLE::writeFree("Unknown output coordinate system");
                    }
                    s.recognised = true;
                    j += 3;
                } else if (word == "-noseep") {
                    s.noSeepage = true;
                    s.recognised = true;
                    ++j;
                } else if (word == "-keepdat") {
                    s.keepDat = true;
                    s.recognised = true;
                    ++j;
                } else {
                    ++j;
                }
                // Runs after every word, so once the count is reached each later option is saved
                // too. In "-noseep -xdir a -dt 60 -2dmdir b -keepdat" the state is first saved
                // after b, already with noSeepage, and again after -keepdat. If the count is not
                // reached, before still holds the state from ahead of -hydro_as.
                if (required >= 3) {
                    s.action = Action::HydroAs;
                    s.recognised = true;
                    s.stop = false;
                    before = s;
                }
            }
            return before;
        }
        ++i;  // an argument that matches nothing leaves the state as it is
    }
    return s;
}

// Returns the text to show for the first argument that cannot be used, or an empty text when it
// finds none. It checks words and the number of their values, not whether a command is complete:
// "-hydro_as -xdir a" passes here and is left to SCANARGS.
std::string FIRSTUNKNOWN(const TYPEDLISTMODULE::LIST_CHAR& arguments) {
    const int32_t n = TYPEDLISTMODULE::LENGTH_CHAR(arguments);
    auto item = [&](int32_t i) { return FIXEDTEXT::trimRight(TYPEDLISTMODULE::ITEM_CHAR(arguments, i)); };
    auto isPestWord = [](const std::string& word) {
        for (const PestWord& p : kPestWords)
            if (word == p.word) return true;
        return false;
    };
    // The settings of a sub-scan with the number of values each takes.
    struct Setting {
        std::string_view word;
        int32_t values;
    };
    // Must list the same words, with the same number of values, as the -hydro_as branch of
    // SCANARGS. "run" has no branch there and is simply passed over.
    static constexpr Setting kHydroAs[] = {{"-xdir", 1},   {"-dt", 1},      {"-2dmdir", 1},
                                           {"-coord", 2},  {"-noseep", 0},  {"-keepdat", 0},
                                           {"run", 0}};
    // Every argument after the option at position i belongs to its
    // sub-scan: each must be one of its settings with its values.
    auto subScan = [&](int32_t i, std::span<const Setting> settings) -> std::string {
        // An option without any setting behind it is incomplete and is named itself.
        if (i == n) return item(i);
        int32_t j = i + 1;
        while (j <= n) {
            const std::string word = item(j);
            const Setting* found = nullptr;
            for (const Setting& s : settings)
                if (word == s.word) found = &s;
            // The second test finds missing values: for "-hydro_as -coord gk3" with n = 3 and j =
            // 2, 2 + 2 is above 3, so "-coord" is returned.
            if (found == nullptr || j + found->values > n) return word;
            // Steps over the values without looking at them, so a folder may have any name; in
            // "-xdir -dt 60" the word "-dt" counts as the folder and "60" is named as unknown.
            j += 1 + found->values;
        }
        return "";
    };
    // The same for "-amgcl", whose values must be ones its settings take: a
    // value that none takes is named with its setting ("relax bogus").
    auto amgclScan = [&](int32_t i) -> std::string {
        if (i == n) return item(i);
        for (int32_t j = i + 1; j <= n; ++j) {
            const std::string word = item(j);
            const AmgclSetting* found = amgclSetting(word);
            if (found == nullptr || j + found->values > n) return word;
            if (found->values == 0) continue;
            // Moves j on to the value; the loop's own step then goes to the next setting.
            const std::string value = item(++j);
            if (!AMGCLSOLV::ACCEPTS(word, value)) return word + " " + (value.empty() ? "\"\"" : value);
        }
        return "";
    };
    for (int32_t i = 1; i <= n; ++i) {
        const std::string arg = item(i);
        // Neither takes a value nor claims what follows, so the check goes on with the next word.
        if (arg == "-help" || arg == "run") continue;
        if (arg == "-pest") {
            if (i == n) return arg;
            if (!isPestWord(item(i + 1))) return arg + " " + item(i + 1);
            ++i;
            continue;
        }
        // Everything behind the option is its own, so the outer loop is not resumed: "-amgcl relax
        // ilu0 -help" names "-help".
        if (arg == "-amgcl") return amgclScan(i);
        if (arg == "-hydro_as") return subScan(i, kHydroAs);
        // An empty argument is shown as two quotation marks, because an empty result would mean
        // that nothing was found.
        return arg.empty() ? std::string("\"\"") : arg;
    }
    return "";
}

// Removes every -seed together with the word after it, wherever it stands, so the other checks
// need not know the option. Of several valid seeds the last counts; of several bad ones the first
// is reported in bad, and the result is then false. A bad value does not change seed.
bool TAKESEED(TYPEDLISTMODULE::LIST_CHAR& arguments, uint32_t& seed, std::string& bad) {
    // A list of texts has no to-array operation: the items one by one.
    std::vector<std::string> all;
    for (int32_t k = 1; k <= TYPEDLISTMODULE::LENGTH_CHAR(arguments); ++k)
        all.push_back(TYPEDLISTMODULE::ITEM_CHAR(arguments, k));
    std::vector<std::string> kept;
    bool ok = true;
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string arg = FIXEDTEXT::trimRight(all[i]);
        if (arg != "-seed") {
            kept.push_back(arg);
            continue;
        }
        const std::string value = i + 1 < all.size() ? FIXEDTEXT::trimRight(all[i + 1]) : std::string();
        // Ten digits are enough for the upper limit and keep the conversion in range, as
        // 9999999999 fits a long long. Signs, blanks and decimal points are refused, leading zeros
        // within the ten digits are not.
        bool digits = !value.empty() && value.size() <= 10 &&
                      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        // std::stoll throws on text that is no number, so it is called only after the test for
        // digits.
        const long long number = digits ? std::stoll(value) : 0;
        // Ten digits can still be too large: 2147483648 passes the length test and is refused
        // here.
        if (!digits || number < 1 || number > 2147483647LL) {
            if (ok) bad = value.empty() ? std::string("(none)") : value;
            ok = false;
        } else {
            seed = static_cast<uint32_t>(number);
        }
        // The value is skipped even when it is bad, so "-seed x run" leaves only "run" in the
        // list; a -seed at the end has nothing to skip.
        if (i + 1 < all.size()) ++i;
    }
    // Without any -seed the list is left untouched; otherwise it is built anew from the kept
    // words, now without trailing blanks.
    if (kept.size() != all.size()) {
        TYPEDLISTMODULE::CLEAR_CHAR(arguments);
        for (const std::string& a : kept) TYPEDLISTMODULE::APPEND_CHAR(arguments, a);
    }
    return ok;
}

// Checks the arguments without starting any action except the help. Each test relies on the ones
// before it, and the first that fails writes one reason and ends the call. The status stays 0 on a
// refusal, so callers must look at stop or REJECTED.
void READARGS(bool& stop, int32_t& status) {
    stop = false;
    status = 0;
    auto refuse = [&](std::string_view first) {
        stop = true;
        REJECTED = true;
        CONSOLE::writeFree(first);
        CONSOLE::writeFree("To print all available arguments use -help as argument.");
        CONSOLE::writeFree("");
    };
    int32_t collected = 0;
    GIBARG(collected);
    // GIBARG has named the argument that is too long.
    if (collected != 0) return refuse("The command-line arguments were not read.");
    std::string badSeed;
    // Has to come before FIRSTUNKNOWN, which would name "-seed" as unknown.
    if (!TAKESEED(ARGUMENTS, RUN.randomSeed, badSeed))
        return refuse("Incorrect value of -seed (a whole number from 1 to 2147483647): " + badSeed);
    // Tested after the seed is taken out, so "-seed 7" alone counts as a start without arguments.
    if (TYPEDLISTMODULE::LENGTH_CHAR(ARGUMENTS) == 0) return;
    const std::string unknown = FIRSTUNKNOWN(ARGUMENTS);
    if (!unknown.empty()) return refuse("Unknown or incomplete command-line argument: " + unknown);
    const Scan s = SCANARGS(ARGUMENTS);
    if (s.incorrect) {
        // The scan keeps only the flag, so the value is looked up again for the message; the test
        // of at against n covers a -dt without a word behind it.
        const int32_t at = TYPEDLISTMODULE::INDEXOF_CHAR(ARGUMENTS, "-dt");
        const int32_t n = TYPEDLISTMODULE::LENGTH_CHAR(ARGUMENTS);
        const std::string value =
            at >= 1 && at < n ? FIXEDTEXT::trimRight(TYPEDLISTMODULE::ITEM_CHAR(ARGUMENTS, at + 1)) : "";
        return refuse("Incorrect value of -dt (a time span in seconds above 0): " + value);
    }
    // Reached by words that are all known but do not make up a command, such as "-hydro_as -xdir a
    // -dt 60", which lacks the model folder.
    if (!s.recognised) return refuse("The command-line arguments given are incomplete.");
    // Only the help is dealt with at once; the other actions wait for PROCESSARGS.
    if (s.action == Action::Help) {
        stop = true;
        PRINTALLARGS();
    }
}

// Scans ARGUMENTS once more, as READARGS does not keep its Scan. An empty list changes nothing.
// For the actions that call other modules, status brings back their result.
void PROCESSARGS(bool& stop, int32_t& status) {
    stop = false;
    status = 0;
    if (TYPEDLISTMODULE::LENGTH_CHAR(ARGUMENTS) == 0) return;
    const Scan s = SCANARGS(ARGUMENTS);
    if (s.incorrect && !s.recognised) {
        stop = true;
        REJECTED = true;
        CONSOLE::writeFree("At least 1 argument is incorrect. Please check.");
        CONSOLE::writeFree("To print all available arguments use -help as argument.");
        CONSOLE::writeFree("");
        return;
    }
    if (!s.recognised) {
        stop = true;
        REJECTED = true;
        CONSOLE::writeFree("The command-line arguments given are unknown.");
        CONSOLE::writeFree("To print all available arguments use -help as argument.");
        CONSOLE::writeFree("");
        return;
    }
    // Set before the action runs, so a failure inside it does not change stop; the caller learns
    // of it through status.
    stop = s.stop;
    switch (s.action) {
        case Action::Help:
            PRINTALLARGS();
            break;
        case Action::WritePst:
            // The control file is asked for by the second flag; read-val below sets pestMode
            // alone.
            RUN.pestMode = true;
            RUN.pestControlFile = true;
            break;
        case Action::WritePtf:
            PESTCOUPLING::WRITEPTFILE(false, status);
            break;
        case Action::ReadVal:
            RUN.pestMode = true;
            break;
        case Action::WriteBat:
            PESTCOUPLING::WRITEMODBATCH(status);
            break;
        case Action::HydroAs:
            HYDRO_AS::INITHYDROCOUPLING(s.exchangeFolder, s.modelFolder, s.timeStep, s.noSeepage, s.keepDat,
                                        s.inputSystem, s.outputSystem, status);
            // Only the coupling reports its error here; the two writing actions leave a nonzero
            // status to the caller.
            if (status > 0) CATERR("checkargs");
            break;
        case Action::Amgcl:
            AMGCLSOLV::SET_AMGCL_OPTIONS(s.relaxation, s.coarsening, s.solverType, s.coarseEnoughGiven,
                                         s.coarseEnough, s.epsilonGiven, s.epsilon, s.report);
            // Called only when the setting was given, so that otherwise the solver module keeps
            // the value it has.
            if (s.rebuildGiven) AMGCLSOLV::SET_REBUILD(s.rebuild);
            if (s.processesGiven) AMGCLSOLV::SET_PROCESSES(s.processes);
            break;
        // Nothing to prepare: with stop false the caller goes on as it does without arguments.
        case Action::Run:
            break;
    }
}

// Writes a fixed text that is not derived from the tables above, so a new word or setting needs
// its lines here as well.
void PRINTALLARGS() {
    struct Line {
        const char* colour;  // nullptr: written as it is
        const char* text;
    };
    static const Line kLines[] = {
        {"red_intense", "Available command-line switches for Veldra"},
        {"red_intense", "=========================================="},
        {nullptr, ""},
        {"white_intense", "COMMAND"},
        {nullptr, "-help"},
        {nullptr, ""},
        {nullptr, "Description: Prints out this help and finishes Veldra"},
        {nullptr, ""},
        {"white_intense", "COMMAND"},
        {"blue_intense", "-pest {write-pst | write-ptf | write-bat | read-val}"},
        {nullptr, ""},
        {nullptr, "Description: Tools for parameter estimation with PEST"},
        {nullptr, ""},
        {"white_intense", "OPTIONS"},
        {nullptr, "write-pst"},
        {nullptr, "    Writes the PEST control file (.pst) and finishes Veldra"},
        {nullptr, ""},
        {nullptr, "write-ptf"},
        {nullptr, "    Writes the parameter template file (.tpl) and finishes Veldra"},
        {nullptr, ""},
        {nullptr, "write-bat"},
        {nullptr, "    Writes the model command file (veldra.bat) and finishes Veldra"},
        {nullptr, ""},
        {nullptr, "read-val"},
        {nullptr, "    Starts Veldra, reads the parameter value files (.in) and runs the simulation"},
        {nullptr, ""},
        {"red_intense", "HINT: Only one of the options is allowed"},
        {nullptr, "--------------------------------------------------------------------------------"},
        {nullptr, ""},
        {"white_intense", "COMMAND"},
        {"blue_intense", "-hydro_as -xdir <path> -2dmdir <path> [-coord <in> <out>] -dt <double> [-noseep]"},
        {nullptr, ""},
        {nullptr, "Description: Starts Veldra for coupling with Hydro_AS"},
        {nullptr, ""},
        {"white_intense", "OPTIONS"},
        {nullptr, "-xdir <string>"},
        {nullptr, "    Specifies the data exchange folder between Hydro_AS and Veldra"},
        {nullptr, ""},
        {nullptr, "-2dmdir <string>"},
        {nullptr, "    Specifies the folder for the Hydro_AS model file (*.2dm)"},
        {nullptr, ""},
        {nullptr, "-coord <in> <out>"},
        {nullptr, "    Optional, converts coordinates in 2dm-file to veldra model coordinate system"},
        {nullptr, "    Supported values for <in> and <out> are: gk3, gk4, gk5, utm32, utm33"},
        {nullptr, ""},
        {nullptr, "-dt <double>"},
        {nullptr, "    Specifies the time span of the data exchange between Hydro_AS and Veldra in seconds"},
        {nullptr, ""},
        {nullptr, "-noseep"},
        {nullptr, "    Optional, if specified, no upward seepage (e.g. behind dikes) is taken into account"},
        {nullptr, ""},
        {nullptr, "-keepdat"},
        {nullptr, "    Optional, if specified, the feflow-in.dat is kept with naming of current time step"},
        {nullptr, ""},
        {"red_intense", "HINT: All non-optional arguments have to be specified"},
        {nullptr, "--------------------------------------------------------------------------------"},
        {nullptr, ""},
        {"white_intense", "COMMAND"},
        {"blue_intense", "-amgcl [relax <relaxation>] [coarse <coarsening>] [solver <solver_type>]"},
        {"blue_intense", "       [eps_precon <eps>] [coarse_enough <integer>] report"},
        {nullptr, ""},
        {nullptr, "Description: Sets some options for AMGCL solver"},
        {nullptr, ""},
        {"white_intense", "OPTIONS"},
        {nullptr, "relax <string>"},
        {nullptr, "    Specifies the relaxation of the solver/preconditioner, possible values include:"},
        {nullptr, "    gauss_seidel | ilu0 | damped_jacobi | spai0 | chebyshev"},
        {nullptr, ""},
        {nullptr, "coarse <string>"},
        {nullptr, "    Specifies coarsening approach of the solver/preconditioner, possible values include:"},
        {nullptr, "    ruge_stuben | aggregation | smoothed_aggregation"},
        {nullptr, ""},
        {nullptr, "solver <string>"},
        {nullptr, "    Specifies the solver, possible values include:"},
        {nullptr, "    cg | bicgstab | bicgstabl"},
        {nullptr, ""},
        {nullptr, "eps_precon <eps>"},
        {nullptr, "    defines epsilon in case of aggregation smoother, e.g. 0.5"},
        {nullptr, ""},
        {nullptr, "coarse_enough <integer>"},
        {nullptr, "    defines the number of unknowns in the coarsest level, e.g. 2000"},
        {nullptr, "report"},
        {nullptr, "    Activates output of solver statistics on the screen"},
        {nullptr, ""},
        {nullptr, "rebuild <share>"},
        {nullptr, "    The hierarchy is kept for later systems of the same pattern and built anew"},
        {nullptr, "    once a solve takes more than 1 + <share> times the iterations of the first"},
        {nullptr, "    solve on it, e.g. 0.5 (the default); always: a new hierarchy for every system"},
        {nullptr, ""},
        {nullptr, "processes <count>"},
        {nullptr, "    The multigrid solves are shared by <count> processes that the run starts"},
        {nullptr, "    itself, e.g. 8; cores: one per CPU the run may use; 1: the run alone"},
        {nullptr, ""},
        {"white_intense", "COMMAND"},
        {"blue_intense", "-seed <integer>"},
        {nullptr, ""},
        {nullptr, "Description: Seed of the random numbers of the random walk (#random), 1 to"},
        {nullptr, "    2147483647; 1 when not given. A run with the same seed repeats exactly."},
        {nullptr, "    May stand before or beside any other command."},
        {nullptr, ""},
        {"white_intense", "COMMAND"},
        {"blue_intense", "run"},
        {nullptr, ""},
        {nullptr, "Description: Runs the model of the project in the current folder; in the folder"},
        {nullptr, "    above the projects it asks for the project first. The same as no argument."},
        {nullptr, ""},
    };
    // A null colour must be tested first, since only lines with a colour name go through
    // COLORIZE_DEFAULT.
    for (const auto& line : kLines) {
        CONSOLE::writeLine(line.colour == nullptr ? std::string(line.text)
                                                  : FACE::COLORIZE_DEFAULT(line.text, line.colour));
    }
}

}  // namespace CMDARGS

// Ties reset to the name command_line; any further state kept between runs here belongs in that
// function too.
VELDRA_SUBSYSTEM(command_line, CMDARGS::reset)
