// The tool box's window run time: one graphics window inside a frame with a
// menu bar and a status bar, drawn by the tool box's own raster
// (plt_raster.h).
//
// Everything the program draws goes into the raster through the routines
// here, in window coordinates that the program sets (world coordinates,
// y upwards); a backend shows the raster and brings the user's events in:
//  - the interactive backend (plt_fltk.h) copies the raster into an FLTK
//    window and runs menus, message boxes, file and modal dialogs in FLTK;
//  - the headless backend (plt_headless.h) shows nothing and takes its
//    events from a script, for tests and batch plots; its raster can be
//    written as a PNG file.
// Both draw the same pixels, since neither draws anything itself.
//
// Threads: the program's main routine runs in a worker thread; the
// interactive backend's event loop runs in the program's first thread, where
// it calls the menu, mouse and key callbacks. The raster and the menu bar
// are guarded here, so both threads may use these routines. Callbacks must
// only set flags (std::atomic where the worker reads them).
//
// Message boxes, the yes/no dialog and the text windows are the
// foundation's window (tlv_screen.h); a backend that shows a real window
// serves them too and installs itself there as well.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plt_raster.h"

namespace PLATFORM {

class Dialog;

// ---------------------------------------------------------------------------
// Frame and graphics window

// The frame's client area for child windows (below the menu bar, above the
// status bar) in pixels, and the frame's position on the screen; a
// maximised frame reports the whole screen at (0, 0).
struct FrameGeometry {
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
};

// The frame of a window opened without being maximised, the same in every
// backend: its graphics window then holds 1024 x 768 pixels.
constexpr FrameGeometry kDefaultFrame{40, 40, 1032, 784};

FrameGeometry frameGeometry();
// The screen's width in pixels (its work area, where a dialog can stand).
int32_t screenWidth();
// Maximises the frame (it then covers the screen).
void maximiseFrame();
// Gives the graphics window a size of width x height pixels; its raster is
// cleared to black. Sizes below 1 count as 1.
void configureGraphics(int32_t width, int32_t height);
int32_t graphicsWidth();
int32_t graphicsHeight();
// The number of colours the window offers (palette entries).
constexpr int32_t kColours = 256;
void setTitle(std::string_view title);
std::string title();
void showStatusBar(bool shown);
bool statusBarShown();
void setStatusMessage(std::string_view text);
std::string statusMessage();
// Gives the graphics window the input focus.
void focus();
// Whether closing the window asks first (true) or closes at once.
void setExitQuery(bool ask);
bool exitQuery();

// ---------------------------------------------------------------------------
// Drawing, in window coordinates

// Window coordinates: x0..x1 across the window from left to right, y0..y1
// from bottom to top. A range of zero width or height is refused (false;
// the coordinates stay as they were). The point (x, y) lies at the
// continuous pixel position ((x - x0) / (x1 - x0) * width,
// (y1 - y) / (y1 - y0) * height).
bool setWindowCoordinates(double x0, double y0, double x1, double y1);
// Continuous pixel position of a window point.
void toPixel(double x, double y, double& px, double& py);

// Palette: 256 entries, each red + 256 x green + 65536 x blue with 6-bit
// components 0..63 (shown as 8-bit values v * 255 / 63, rounded).
void remapPalette(std::span<const int32_t> entries);
int32_t paletteEntry(int32_t slot);
// The colour shown for a palette entry.
Pixel paletteColour(int32_t slot);
// The current colour: a palette entry (0..255; others are refused, false)
// or a direct colour red + 256 x green + 65536 x blue with 8-bit
// components. Drawing uses the entry's colour at the time it draws.
bool setColourIndex(int32_t slot);
void setColourRgb(int32_t value);
// The colour the next drawing takes.
Pixel currentColour();
// Fill masks are 8 x 8 bit patterns; only the solid mask (all bits set)
// exists, any other is refused (false).
bool setFillMask(uint64_t mask);

void clearScreen(Pixel colour = 0);
void moveTo(double x, double y);
// A thin line from the current point; the point becomes the current point.
void lineTo(double x, double y);
// The current point in pixels of the window.
void currentPixel(int32_t& px, int32_t& py);
// A polygon of n points (2 or more), its outline or filled (then with its
// outline as well); fewer points draw nothing and give false.
bool polygon(bool filled, std::span<const double> x, std::span<const double> y);
// The rectangle with the two corners, its outline or filled.
void rectangle(bool filled, double x0, double y0, double x1, double y1);
// The ellipse in the rectangle with the two corners, its border or filled.
void ellipse(bool filled, double x0, double y0, double x1, double y1);
// Pixels given in window pixels, each in the colour of its palette entry.
struct PixelEntry {
    int16_t x = 0, y = 0, slot = 0;
};
void setPixels(std::span<const PixelEntry> pixels);

// Images: the pixels of a window rectangle (corners (x0, y0) top left and
// (x1, y1) bottom right, both included) as 8 bytes of size and 4 bytes per
// pixel; pixels outside the window read as black.
int64_t imageSize(double x0, double y0, double x1, double y1);
// Captures the rectangle into the image (false when it does not fit).
bool getImage(double x0, double y0, double x1, double y1, std::span<uint8_t> image);
// Puts an image back with its top left corner at (x, y), replacing the
// pixels there; false for an image that is no captured one.
bool putImage(double x, double y, std::span<const uint8_t> image);
// Negative after a refused operation of the window run time, 0 otherwise;
// cleared by reading.
int32_t graphicsStatus();

// A copy of the raster as it is now.
Raster snapshot();
// Runs f on the raster while nobody draws (the backends that show it).
void withRaster(const std::function<void(const Raster&)>& f);
// Writes the raster as a PNG file (see Raster::writePng).
bool writePng(std::string_view path);

// ---------------------------------------------------------------------------
// Menus

// Every menu callback receives the item's checked state and may change it.
using MenuCallback = void (*)(bool& checked);

// Flags of an item or a whole menu; they may be combined.
constexpr int32_t kMenuEnabled = 1;
constexpr int32_t kMenuGreyed = 2;
constexpr int32_t kMenuChecked = 4;
constexpr int32_t kMenuUnchecked = 8;
constexpr int32_t kMenuSeparator = 16;

struct MenuItem {
    std::string text;  // a tab separates the shortcut text
    bool greyed = false;
    bool checked = false;
    bool checkable = false;  // it has shown a check mark, or may show one
    bool separator = false;
    MenuCallback callback = nullptr;
    // Items that the run time itself provides (its status-bar switch and
    // About box) act through this in place of a callback.
    int32_t builtIn = 0;
};
struct Menu {
    std::string title;
    bool greyed = false;
    MenuCallback callback = nullptr;  // for the title and the separators
    std::vector<MenuItem> items;
};

// The run time's own items.
constexpr int32_t kBuiltInStatusBar = 1;
constexpr int32_t kBuiltInAbout = 2;

// Menus count from 1 (left), items from 1 (top); item 0 is the menu
// itself. Each routine returns false, changing nothing, when the menu or
// item does not exist.
//
// Appends an item to a menu.
bool appendMenuItem(int32_t menu, int32_t flags, std::string_view text, MenuCallback callback);
// Inserts an item before the given item of the menu (one past the last
// item appends); item 0 inserts a new menu at that position (one past the
// last menu appends), which moves the later menus one position on.
bool insertMenuItem(int32_t menu, int32_t item, int32_t flags, std::string_view text, MenuCallback callback);
bool deleteMenuItem(int32_t menu, int32_t item);
bool modifyMenuFlags(int32_t menu, int32_t item, int32_t flags);
bool modifyMenuText(int32_t menu, int32_t item, std::string_view text);
void setAboutText(std::string_view text);
std::string aboutText();
// A copy of the whole menu bar.
std::vector<Menu> menuBar();
// The user chooses an item (backends; tests): its callback runs with the
// item's checked state. False when it does not exist, is greyed, lies in a
// greyed menu, or has no callback.
bool chooseMenuItem(int32_t menu, int32_t item);
// The user opens a menu: its title callback runs (false when it has none
// or the menu is greyed).
bool chooseMenuTitle(int32_t menu);
// A counter that every change of the menu bar advances.
uint64_t menuVersion();

// ---------------------------------------------------------------------------
// Mouse, keys and closing

// Kinds of mouse events, as bits of a wait mask.
constexpr int32_t kMouseLeftDown = 1;
constexpr int32_t kMouseRightDown = 2;
constexpr int32_t kMouseLeftUp = 4;
constexpr int32_t kMouseRightUp = 8;
constexpr int32_t kMouseMove = 16;
// Key state of a mouse event: buttons held and modifier keys, combined.
constexpr int32_t kStateLeft = 1;
constexpr int32_t kStateRight = 2;
constexpr int32_t kStateShift = 4;
constexpr int32_t kStateControl = 8;

struct MouseEvent {
    int32_t kind = 0;  // 0: no mouse event (the wait was interrupted)
    int32_t keyState = 0;
    int32_t px = 0, py = 0;  // pixel in the graphics window, y downwards
};

// Waits until a mouse event of a kind in the mask comes from the graphics
// window, or until a menu command, a handled key or the close of the window
// interrupts the wait (then the event's kind is 0). False when no further
// input can come (the window is gone, or a script has ended).
bool waitMouse(int32_t mask, MouseEvent& event);

// A callback that sees every mouse event of a kind in its mask, in the
// window's thread, while it is registered.
using MouseCallback = void (*)(const MouseEvent& event);
void registerMouseCallback(MouseCallback callback, int32_t mask);
void unregisterMouseCallback();

// Keys of the graphics window: a letter as its upper-case code, the
// function keys from kKeyF1 on; modifiers kStateShift and kStateControl.
constexpr int32_t kKeyF1 = 0x10000;
// The Escape key.
constexpr int32_t kKeyEscape = 0x1B;
// The program's key handler, in the window's thread: true when it took the
// key (it then never reaches the window, and a wait is interrupted).
using KeyHandler = bool (*)(int32_t key, int32_t modifiers);
void setKeyHandler(KeyHandler handler);
KeyHandler keyHandler();

// What closing the window does to the program (set by the program): called
// in the window's thread once the user has confirmed, and when a script
// ends.
using CloseHandler = void (*)();
void setCloseHandler(CloseHandler handler);

// What a backend reports (the backends call these).
void mouseEventSeen(const MouseEvent& event);
bool keyPressed(int32_t key, int32_t modifiers);
void windowClosed();

// ---------------------------------------------------------------------------
// File dialog

struct FileRequest {
    std::string title;
    std::string folder;  // where it starts
    std::string pattern;  // such as "*.dbf"; empty for all files
    bool save = false;    // asks for a file to write
    // The words of the chooser's name field and file type filter in the
    // installation's language where the tool box has them (the German file
    // selector's "Dateiname:" and "Erweiterung:"); empty: the chooser's own.
    std::string nameLabel;
    std::string typeLabel;
};
// The chosen file's path, or false after Cancel.
bool chooseFile(const FileRequest& request, std::string& path);

// ---------------------------------------------------------------------------
// Backends

class Backend {
  public:
    virtual ~Backend() = default;
    virtual FrameGeometry frame() = 0;
    virtual int32_t screenWidth() = 0;
    virtual void maximise() = 0;
    // The graphics window has its new size (the raster has it already).
    virtual void graphicsConfigured(int32_t width, int32_t height) = 0;
    virtual void titleChanged(std::string_view title) = 0;
    virtual void statusBarChanged(bool shown, std::string_view message) = 0;
    virtual void focus() = 0;
    // The raster changed; show it again (soon).
    virtual void rasterChanged() = 0;
    virtual void menusChanged() = 0;
    virtual bool waitMouse(int32_t mask, MouseEvent& event) = 0;
    virtual bool chooseFile(const FileRequest& request, std::string& path) = 0;
    // Modal dialogs (plt_dialog.h): show it, then deliver the user's
    // actions one at a time until it is ended; the dialog's values change
    // only in the program's thread.
    virtual void openDialog(Dialog& dialog) = 0;
    // Waits for the next action on the open dialog and applies it to the
    // dialog (through Dialog::userAction); false when none can come (the
    // dialog then counts as cancelled).
    virtual bool nextDialogAction(Dialog& dialog) = 0;
    // The dialog's values changed in the program: show them.
    virtual void dialogChanged(Dialog& dialog) = 0;
    virtual void closeDialog(Dialog& dialog) = 0;
};

// The backend in use: the headless one unless another was installed.
Backend& backend();
// Installs a backend that the caller keeps alive (nullptr: the headless one
// of the run time, in its start state).
void install(Backend* backend);
// The run time to its start state: the graphics window of the default
// frame's size cleared, the palette black, no menus but the run time's own
// (File, Edit, View, State, Window with its status-bar switch, Help with
// its About box), no callbacks or handlers, the headless backend (tests).
void reset();

}  // namespace PLATFORM
