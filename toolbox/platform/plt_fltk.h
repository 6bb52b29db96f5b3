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
#pragma once

#include <cstdint>
#include <functional>

namespace PLATFORM {

// Height of the menu bar in pixels; the graphics window lies below it.
constexpr int32_t kMenuBarHeight = 25;
// Height of the status bar while it is shown.
constexpr int32_t kStatusBarHeight = 22;

// True when an X display can be opened (DISPLAY set and the server
// answering).
bool displayAvailable();
// Runs program in a worker thread beside the window and returns its
// result once it has returned and the window is closed.
int runInWindow(const std::function<int()>& program);
// True while runInWindow shows the window.
bool windowShown();

}  // namespace PLATFORM
