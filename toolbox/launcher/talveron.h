// The tool box's entry: start-up, the command line, the main loop and the
// end.
//
// Start-up (STARTUP): the catalog under the name TALVERON, messages in
// boxes, the command line, the installation registration (GEOREG,
// tlvroutine.h), the work area (AREAOD, the size of the project's memory
// key), the sizes of the graphic block, the tool table (tlvtools.h) and
// the map frame (utm.cfg).
//
// The command line (at most five arguments):
//  - a tool name and a file (and up to three further arguments, the last
//    of which becomes the second file argument): the first argument holds
//    no "/"; its first 10 characters name the tool (first letter upper
//    case, the rest lower case). Only tools 9 to 44 run this way;
//  - a path, split by the shell into several arguments or not: the
//    arguments joined with one blank; a ".lin", ".liv" or ".tlv" file (in
//    any letter case) opens the viewer, a ".dbf" or ".dat" file the
//    measured-values tool.
// Paths keep their case. A file argument below an installation folder
// (.../talveron/<project>/...) names the project folder in which start-up
// looks for filname last.
//
// A command-line run first has its files checked (command_line.h: a file
// that is not there, cannot be read or is no table for a tool of tables
// ends the program with exit code 1 before the window opens), then shows
// the title graphic (not for Tlcompar) and runs its one tool; the program
// then ends, with exit code 0 after success, 1 after a failure or a run
// that wrote nothing and said nothing, 2 when the tool is not in this
// program (its message shown, no traceback) and 3 when it was cancelled,
// never falling back to the interactive loop. Without a display such a run
// takes place in the headless window: its dialogs answer as Cancel does,
// its boxes go to standard output; a tool or a file of the command line
// that does not run without a window (a tool named alone, a file that
// opens nothing by itself) is said, with exit code 1.
//
// The main loop (in the window; MAINLOOP): each pass opens the memory store
// and the work-area block "talveron" with the title work arrays and the
// tool work arrays A and B (TALVERON 10 and the end of the program when the
// work area is too small for them), shows the title graphic until the user
// chooses "Project... ", "Tool... " or "Exit" in the File menu, runs the
// project dialog (projects.h) or the tool list and the chosen tool, and
// closes the memory store, so that no named array outlives a tool. A
// failure inside a pass shows the traceback and the next pass starts; the
// loop ends with a pass in which the exit request is set (a tool that ran
// without error clears it). The title graphic is composed and shown by the
// plot composition and its display loops (TitleServices below); without
// them it is drawn by STARTPICTURE and shown by TITLEDISPLAY.
//
// At the end the window closes without asking, the traceback is cleared
// and the work area released.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace TLV {

// The start-up steps above; status 0, or positive after a reported failure
// (the program then ends with exit code 1).
void STARTUP(int argc, const char* const* argv, int32_t& status);
// Takes the command line from the arguments (GIBARGN's five texts): tool
// name, file arguments and the project hint (tlvdata.h, LAUNCH).
void COMMANDLINE(std::span<const std::string> arguments);
// True when the command line asks for a run of one tool or file.
bool commandLineRun();
// True when the command line's file opens a window of its own, where the
// user works in its menus: a graphic in the viewer (alone or after
// Tlvview), a table of measured values alone.
bool commandLineOpensWindow();
// The main loop, in the window (opened here). Returns the exit code: 0
// after a normal end and after a successful command-line run, 1 after a
// failed command-line run or a failure that ends the program, 2 after a
// command-line run of a tool that this program does not have.
int32_t MAINLOOP();
// Closes the memory store, clears the traceback and releases the work area.
void SHUTDOWN();
// The whole run; the program's exit code.
int TALVERON(int argc, const char* const* argv);
// Draws the title picture on the screen device: a page of 1000 x 700 units
// with a frame, the program's name and version, rows of map symbols and
// markers, fills, a dashed line and a run of raster pixels; its texts are
// as high as the character height setting in pixels (four times for the
// name).
void STARTPICTURE();
// Shows the title picture until the exit, project or tool request is set
// (or no input can come): clicks on it are marked, a character height or
// F5 redraws it.
void TITLEDISPLAY();

// The title graphic of the plot composition, which lies above the launcher:
// compose writes the title graphic into the graphic block (ISOTITRP: block
// X, Y, slots in: capacity, out: used; point buffers and their length),
// show shows the graphic block in the viewer of its plot kind (ISOGRAPH:
// the viewer's two work arrays and their length). The plot composition
// fills both at start-up. Left empty (the launcher without the layers
// above it), the launcher draws its own picture (STARTPICTURE) and waits on
// it (TITLEDISPLAY).
struct TitleServices {
    void (*compose)(std::span<double> xs, std::span<double> ys, int32_t& slots, std::span<double> x,
                    std::span<double> y, int32_t maxPoints, int32_t& status) = nullptr;
    void (*show)(std::span<double> a, std::span<double> b, int32_t length, int32_t& status) = nullptr;
};
TitleServices& titleServices();

// The title pass of the main loop: the title graphic composed into the
// graphic block (isoxgraf, isoygraf, defined and locked by the caller) with
// the title work arrays, its fill recorded, the menus in their title state
// (14) and the graphic shown under the graphic file name set by the caller
// (blank: the viewer's idle picture, which waits for the File menu;
// "tlvtools": shown once) with the tool work arrays A and B. Without the
// plot composition the launcher's own picture: drawn, and waited on when
// wait is set. status positive after a failure of either step.
void TITLEPASS(bool wait, int32_t& status);

}  // namespace TLV
