// Run driver of the engine: one simulation per process, from the start-up
// through the input, build and run phases to the final reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/coupling/cback.h"

// The program name of the engine, 8 characters.
inline constexpr std::string_view VELDRA_PROGRAM_NAME = "veldra  ";

// The wait of a run at its start for the tool box's edits of the project's
// tables (TALVERON holds the project's lock for each edit): one look per
// step; after the limit the run does not start.
struct EditWait {
    int32_t stepMilliseconds = 100;
    double limitSeconds = 600.0;
};
extern EditWait EDIT_WAIT;

// Runs one simulation; VELDRAEND always runs, also after a failure. status
// is 0 on return (the failure was reported); VELDRAFAILED tells whether the
// run ended with an error.
void VELDRAUP(CallbackFn callback, int32_t& status);
// Start-up sequence and the three timed phases: VELDRASTART, then, unless
// it ended the run, VELDRAMODEL.
void VELDRARUN(CallbackFn callback, int32_t& status);
// The start-up (project, protocol, work area and store, command line) and
// the input phase with what follows it. False when the run ends here: after
// a failure (status positive, traced) or when the command line asked only
// for its answer.
bool VELDRASTART(int32_t& status);
// The build phase, the run phase and the exports at the end of the run.
void VELDRAMODEL(CallbackFn callback, int32_t& status);
// Final reports: closes the work area, tells whether the run ended normally,
// prints the clock table and closes the protocol. status is 0 on return.
void VELDRAEND(int32_t& status);
// True when the last run ended with an error.
bool VELDRAFAILED();

// Collects the command-line arguments into the argument list: lower case,
// each option that begins with "-" once. An argument longer than 300
// characters empties the list (status -1).
void GIBARG(int32_t& status);

// Console window services: title, escape-sequence mode, icon.
void SETCONSOLETITLE(std::string_view title);
void SETANSICONSOLE(int32_t& result);
void SETPROGRAMICON();
