// Shared settings of the tool box that its foundation reads and writes. The
// installation settings that both programs read from talveron.cfg and the
// project's filname table (language, console umlauts, work-area size, path
// separator) are the engine's record INSTALL (routine.h).
#pragma once

#include <cstdint>

struct TlvData {
    // Messages go to message boxes while on (the program's entry switches it
    // on), else to standard output.
    bool windowMode = false;
    // -1 after Escape was read (ESCKEY) or the window's exit action; the
    // interaction loops test it. Nothing in the foundation clears it.
    int32_t escapeRequest = 0;
    // While on, the progress display does nothing (set by tools around work
    // whose progress they do not want shown).
    bool progressSwitch = false;
    // The reference date of model times (seconds on the day count of
    // GEODAD); set by the tools that read dated data, 0 at the start.
    double refdate = 0.0;
};

// The process-wide settings of the tool box.
extern TlvData TLVDATA;

// Returns the settings to their start values (tests).
void resetTlvData();
