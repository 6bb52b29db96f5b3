// Command line of the engine: the argument list and the option scan that
// decides the one special action of a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/collections/modliste.h"

namespace CMDARGS {

// The arguments of the run, lower case, each option that begins with "-"
// stored once (filled at start-up).
extern TYPEDLISTMODULE::LIST_CHAR ARGUMENTS;
// Keeps the process's arguments for the start-up (program entry).
void setCommandLine(int argc, char** argv);
// The arguments kept by setCommandLine, without the program name.
const std::vector<std::string>& commandLine();
// Empties the argument list and the kept arguments (tests).
void reset();

enum class Action { Help, WritePst, WritePtf, ReadVal, WriteBat, HydroAs, Amgcl, Run };

// What the scan of the argument list decided.
struct Scan {
    Action action = Action::Help;
    bool recognised = false;  // the arguments form a valid state
    bool stop = false;        // end the run without its phases
    bool incorrect = false;   // a value was unreadable ("-dt")
    // Hydro_AS coupling
    std::string exchangeFolder, modelFolder, inputSystem, outputSystem;
    float timeStep = 0.0f;
    bool noSeepage = false;
    bool keepDat = false;
    // Multigrid settings
    std::string relaxation, coarsening, solverType, coarseEnough, epsilon, rebuild, processes;
    bool coarseEnoughGiven = false;
    bool rebuildGiven = false;
    bool processesGiven = false;
    bool epsilonGiven = false;
    bool report = false;
};

// Scans the argument list (writes only the lines of unknown coordinate
// systems).
Scan SCANARGS(const TYPEDLISTMODULE::LIST_CHAR& arguments);

// Set when the arguments were rejected (unknown or incorrect): the run ends
// without its phases and the program exits with a non-zero status.
extern bool REJECTED;

// The first argument of the list that no option takes, as the user typed it
// in lower case: a word that is no option, an option without the value it
// needs ("-amgcl" or "-pest" at the end, "relax" without its value), a word
// after "-pest" that is none of its four words, or a word after "-amgcl" or
// "-hydro_as" that none of their settings takes. Empty when every argument
// is taken. An unreadable "-dt" value is the scan's business (SCANARGS).
std::string FIRSTUNKNOWN(const TYPEDLISTMODULE::LIST_CHAR& arguments);

// Takes the seed of the random walk ("-seed <n>", n a whole number from 1
// to 2147483647, anywhere in the list) out of the argument list into seed.
// False, with the value as given (or "(none)") in bad, for a missing or
// incorrect value; the pair leaves the list either way.
bool TAKESEED(TYPEDLISTMODULE::LIST_CHAR& arguments, uint32_t& seed, std::string& bad);

// Reads and checks the command line before the run touches any file (the
// program entry calls it first): collects the arguments (GIBARG), refuses a
// command line with an overlong argument, an argument that no option takes
// (named on the console) or no valid option state, and prints the help when
// it is asked for. stop: the run ends here, without banner, protocol or any
// other file (after the help, or with REJECTED set); status stays 0.
void READARGS(bool& stop, int32_t& status);

// Scans the argument list and carries out the action decided: the help, the
// PEST switches or files, the Hydro_AS set-up or the multigrid settings.
// stop: end the run without the phases; status other than 0: a failure.
void PROCESSARGS(bool& stop, int32_t& status);

// Prints the option help.
void PRINTALLARGS();

}  // namespace CMDARGS
