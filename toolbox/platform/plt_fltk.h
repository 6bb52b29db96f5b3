// The interactive backend of the window run time: an FLTK 1.3 window on the
// X display.
//
// runInWindow opens the frame (menu bar, graphics window, status bar) in
// the program's first thread, installs itself as the backend of the window
// run time and of the foundation's window (message boxes, yes/no dialogs,
// text windows), runs the program's main routine in a worker thread and
// runs FLTK's event loop until that routine has returned. The worker's
// requests that touch the window (menus, title, dialogs, message boxes)
// are carried out in the first thread, the worker waiting for them; the
// raster is copied into the window whenever it changed. Menu, mouse and key
// callbacks run in the first thread.
//
// The frame opens at kDefaultFrame (plt_window.h): its area below the menu
// bar is that frame's size, so the graphics window holds the same pixels as
// the headless backend's. Each menu title opens with Alt and its first
// letter.
//
// When the environment variable TALVERON_WINDOW_TRACE names a file, the
// window appends to it a line for every event a window gets, every change
// of the input focus, every action of a dialog queued, taken and applied,
// every widget the program's values are shown in, and every dialog and box
// opened or closed: the microseconds since the window opened, the process,
// the thread (window or program) and what happened. Without the variable nothing is
// written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plt_dialog.h"
#include "plt_window.h"

namespace PLATFORM {

// Height of the menu bar in pixels; the graphics window lies below it.
constexpr int32_t kMenuBarHeight = 25;
// Height of the status bar while it is shown.
constexpr int32_t kStatusBarHeight = 22;

// Sets the static labels of FLTK's file chooser for the request: its name
// field and its file type filter take the request's words, or FLTK's own
// ("Filename:", "Show:") where the request has none. The chooser's other
// words (its favourites, "New Directory?", Cancel) stay FLTK's: the tool
// box has no German words for them.
void chooserLabels(const FileRequest& request);

// True when an X display can be opened (DISPLAY set and the server
// answering).
bool displayAvailable();
// Runs program in a worker thread beside the window and returns its
// result once it has returned and the window is closed.
int runInWindow(const std::function<int()>& program);
// True while runInWindow shows the window.
bool windowShown();

// Where an action of an open dialog stands: queued by the window's thread
// from a widget's event, taken by the program's thread to be applied, or
// applied with what it changed shown in the widgets.
enum class DialogStage { Queued, Taken, Shown };
// A routine called at each stage of every dialog action (in the thread
// that reached it), or none (the default); tests hold a thread there to
// bring about an order of events that a loaded machine gives by chance.
void setDialogStageHook(std::function<void(DialogStage, const Dialog::Action&)> hook);
// The labels of the dialog open in the window that do not fit their
// control as the window draws them (in its font, beside a check box's
// mark), and the lines of its lists that do not fit beside the list's
// scroll bar; empty without a window or a dialog.
std::vector<std::string> cutDialogLabels();

}  // namespace PLATFORM
