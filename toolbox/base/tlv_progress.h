// Progress display of the tool box. The pause prompt is the engine's
// GEOPAUSE (geoutil_text.h): the text when not blank, then "Press Enter to
// continue" (German "Geben Sie Enter ein, um fortzusetzen") and one line
// read.
#pragma once

#include <cstdint>
#include <string_view>

#include "tlv_screen.h"

namespace TLV {

// The windows' implementation of GEOWORK (geoutil_text.h), installed by
// useToolboxPrompts. Shows how far a job has got in a text window titled
// "Fortschrittsanzeige" ("Progress" in an English run) of 52 columns and 4
// rows: the caption (its first 50 characters) in row 1, a bar and the
// percentage in row 2. A job starts with percent 0 and ends with 100.
// Nothing is shown until the stopwatch has advanced by two hundredths of a
// second since the start; a job that is past the half at its first call
// after that gets no window; the window is made once and used again by
// every later job, and it is drawn only when the whole percentage changes.
// At 100 percent it is drawn full and put out of sight (SCREEN::hide): a
// finished job leaves no box over the window; the next job shows it again.
// Nothing happens while TLVDATA.progressSwitch is on, nor without a window
// (the headless backend) while standard output is no terminal: the
// headless window writes each drawing as a line.
void windowWork(std::string_view caption, float percent);
// A message box or a question comes while a job's window stands: the
// window goes out of sight first, so that no bar stands behind the box
// while the box is open. The job's next drawing brings the window back;
// a job that ends before that stays out of sight. The message boxes and
// questions of the tool box (GRWMESSG, windowAffirm) call it through the
// hook (setProgressAsideHook) installed when a job's window opens.
void progressAside();
// The one GEOWORK, whichever namespace calls it.
using ::GEOWORK;

// Installs the windows' implementations of the foundation's prompts
// (promptServices: windowAffirm and windowWork), so that every DAFFIRM and
// GEOWORK of the program, the foundation's own included, shows its window.
// The program's start-up and installAll() call it; calling it again changes
// nothing.
void useToolboxPrompts();

namespace PROGRESS {

// Colours of the window.
constexpr SCREEN::Rgb kSilver{192, 192, 192};
constexpr SCREEN::Rgb kDarkGrey{96, 96, 96};
constexpr SCREEN::Rgb kBlue{0, 0, 255};
constexpr SCREEN::Rgb kWhite{255, 255, 255};

struct State {
    int32_t startReading = 0;  // stopwatch at the job's start
    bool started = false;      // the window is prepared for the job
    // 0 while there is no window; its unit while a job is shown; the unit
    // negated once a job has reached 100 percent.
    int32_t windowUnit = 0;
    int32_t lastShown = 0;        // whole percentage drawn last
    bool aside = false;           // put out of sight for a box while its job goes on
    int32_t (*stopwatch)() = nullptr;  // hundredths of a second; MUHR when not set
};

State& state();
// Returns the display to its start state (tests).
void reset();

}  // namespace PROGRESS
}  // namespace TLV
