// The tool box's entry: start-up, run and end.
//
// Start-up: the window mode is switched on and messages are shown and
// tables opened the tool box's way; the catalog's program name becomes TALVERON; the installation
// configuration talveron.cfg and the project's filname table are read
// (GEOREG: language, path separator, console settings, work-area size of 8
// to 10,000 MB); the console's umlauts are switched off; the folder of the
// shared database and the hydrograph legend table are looked up afresh when
// next asked for; the work area is reserved and the memory store opened on
// it. A failure of a start-up step
// shows the traceback and ends the run.
//
// With an X display the program then opens its window: the graphics window
// in its frame with the menu bar, drawn by the program's main routine in a
// worker thread (plt_fltk.h). The tool list and the tools come later; until
// then the window shows a start picture, marks the points the user clicks
// on it and ends with "Exit" in the File menu (or when the window is
// closed); the menu items of what is not there yet are greyed. Without a
// display the run ends after the start-up.
//
// At the end the store is closed, the traceback cleared and the work area
// released.
#pragma once

#include <cstdint>

namespace TLV {

// The start-up steps above; status 0, or positive after a reported failure
// (the traceback box has been shown).
void STARTUP(int argc, const char* const* argv, int32_t& status);
// Closes the store, clears the traceback and releases the work area.
void SHUTDOWN();
// The whole run; the program's exit code (0 after a normal end).
int TALVERON(int argc, const char* const* argv);
// The session in the window: opens the graphics window, shows the start
// picture and waits for the user until the exit request; status 0.
void WINDOWLOOP(int32_t& status);
// Draws the start picture on the screen device: a page of 1000 x 700 units
// with a frame, the program's name and version, rows of map symbols and
// markers, fills, a dashed line and a run of raster pixels; its texts are
// as high as the character height setting in pixels (four times for the
// name).
void STARTPICTURE();

}  // namespace TLV
