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
    // How the open model writes its refinement (magnifier) numbers: 2 with
    // two characters (decimal 0 to 99), any other value with one (the digits
    // 1 to 9 and the letters a to v). It chooses the bit layout of packed
    // cell indices. 1 at the start; the readers of a model's tables set it.
    int32_t lupewidth = 1;
    // The number of magnifiers of the open model (0 until a tool reads its
    // magnifier table); a cell of a higher refinement number is not in it.
    int32_t magnifierCount = 0;
    // The number of layers of the open model (0 until a tool reads it); the
    // console pager offers layers 1 to it.
    int32_t layerCount = 0;
    // The reference date of model times (seconds on the day count of
    // GEODAD); set by the tools that read dated data, 0 at the start.
    double refdate = 0.0;
};

// The process-wide settings of the tool box.
extern TlvData TLVDATA;

// Returns the settings to their start values (tests).
void resetTlvData();
