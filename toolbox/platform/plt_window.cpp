/*
 * Keeps the state of one graphics window and its menu bar, and tells the current backend when
 * something changes. Drawing calls map window coordinates to pixels, paint into the shared raster
 * under one lock, release it and then signal the backend, which fetches the result through
 * withRaster or snapshot. Menu calls do the same under a second lock; no routine holds both. The
 * locks are not recursive, so backend calls and user callbacks run after release, except the
 * function given to withRaster. First use of window() puts everything into its start state, and
 * reset() does so again.
 */
#include "plt_window.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "plt_headless.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_questions.h"
#include "toolbox/base/tlv_screen.h"

namespace PLATFORM {

namespace {

// Everything of the graphics window that both threads may touch; the
// raster, the coordinates and the colour under one lock, the menu bar under
// another.
struct Window {
    // Guards the fields from here to exitQuery. A routine that holds it must use the Locked
    // helpers, as the public ones would lock again and hang.
    std::mutex mutex;
    Raster raster;
    double x0 = 0.0, y0 = 0.0, x1 = 1.0, y1 = 1.0;
    std::array<int32_t, kColours> palette{};
    // Selects which of the next two fields is the current colour; the other keeps its old value
    // but is ignored.
    bool colourIsSlot = true;
    int32_t colourSlot = 0;
    int32_t colourRgb = 0;
    // Kept in window coordinates, not pixels, so a change of coordinates between moveTo and lineTo
    // moves the line's starting pixel.
    double currentX = 0.0, currentY = 0.0;
    // 0, or -1 after a refused operation; it stays -1 through later successful calls until
    // graphicsStatus reads it.
    int32_t status = 0;
    std::string title;
    std::string statusMessage;
    bool statusBar = false;
    bool exitQuery = true;

    // Guards the menus, the About text and the version; the raster's lock does not cover them.
    std::mutex menuMutex;
    std::vector<Menu> menus;
    std::string about;
    uint64_t menuVersion = 0;

    // Atomic instead of locked, so an event can be delivered without holding a lock that the
    // called function might need.
    std::atomic<MouseCallback> mouseCallback{nullptr};
    std::atomic<int32_t> mouseMask{0};
    std::atomic<KeyHandler> keyHandler{nullptr};
    std::atomic<CloseHandler> closeHandler{nullptr};
};

// Declared early because window() needs it; the definition stands at the end, after the menu and
// backend helpers.
void initialise(Window& w);

// Creates the window on first use. The language makes both static initialisations run once, even
// when two threads arrive together.
Window& window() {
    static Window w;
    // initialise gets w as an argument and must not call window() itself, directly or through a
    // helper, since that would re-enter this unfinished initialisation.
    static const bool ready = (initialise(w), true);
    (void)ready;
    return w;
}

// Built on first use, so backend() works at any time, even during the start-up of other static
// objects.
HeadlessWindow& headless() {
    static HeadlessWindow h;
    return h;
}

// Not owned; null means the headless window.
std::atomic<Backend*> g_backend{nullptr};

// Converts a palette entry with 6-bit components to a shown colour. Components above 63 are
// clamped, and adding 31 before the division rounds to nearest: 63 gives 16096 / 63 = 255, and 32
// gives 8191 / 63 = 130.
Pixel sixBitColour(int32_t entry) {
    auto scale = [](int32_t v) { return static_cast<uint32_t>((std::clamp(v, 0, 63) * 255 + 31) / 63); };
    return rgb(scale(entry & 0xFF), scale((entry >> 8) & 0xFF), scale((entry >> 16) & 0xFF));
}

// Splits the value into 8-bit components, red lowest; the top byte is ignored. 0x0000FF is full
// red. The unsigned cast keeps the shifts free of sign bits.
Pixel directColour(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    return rgb(v & 0xFFu, (v >> 8) & 0xFFu, (v >> 16) & 0xFFu);
}

// The colour of the next drawing (the lock held).
Pixel colourLocked(const Window& w) {
    return w.colourIsSlot ? sixBitColour(w.palette[static_cast<size_t>(w.colourSlot)]) : directColour(w.colourRgb);
}

// Maps a window point to a continuous pixel position; the lock must be held. y is flipped, as rows
// count downwards: with x 0..1024 and y 0..768 on a 1024 x 768 raster, (256, 192) gives (256,
// 576). The divisions rely on setWindowCoordinates refusing empty ranges.
void toPixelLocked(const Window& w, double x, double y, double& px, double& py) {
    px = (x - w.x0) / (w.x1 - w.x0) * w.raster.width();
    py = (w.y1 - y) / (w.y1 - w.y0) * w.raster.height();
}

// Call this without the lock: a backend may answer by reading the raster, which takes the same
// lock.
void changed() {
    backend().rasterChanged();
}

// Called by the editing routines after their own locked block has ended, since it takes menuMutex
// again. The version advances before the backend hears of the change.
void menusChanged(Window& w) {
    {
        std::lock_guard lock(w.menuMutex);
        ++w.menuVersion;
    }
    backend().menusChanged();
}

// Rebuilds the menu bar from nothing, dropping what the program added. It does not notify a
// backend; its caller initialise also runs while the window is first being set up.
void standardMenus(Window& w) {
    std::lock_guard lock(w.menuMutex);
    w.menus.clear();
    for (const char* title : {"File", "Edit", "View", "State", "Window", "Help"}) {
        Menu m;
        m.title = title;
        w.menus.push_back(m);
    }
    MenuItem statusBar;
    statusBar.text = "Status bar";
    statusBar.checkable = true;
    statusBar.builtIn = kBuiltInStatusBar;
    // Indexes 4 and 5 are Window and Help in the title list above, so a change to that list must
    // change them too.
    w.menus[4].items.push_back(statusBar);
    MenuItem about;
    about.text = "About";
    about.builtIn = kBuiltInAbout;
    w.menus[5].items.push_back(about);
    w.about.clear();
    // The counter goes on rather than restarting at zero, so a reader that remembers an earlier
    // version still notices the rebuild.
    ++w.menuVersion;
}

// Applies the flags in a fixed order, so the later one wins where two conflict: enabled with
// greyed ends greyed, checked with unchecked ends unchecked. Bits that are absent leave their
// property alone, and nothing here turns a separator back into an ordinary item.
void applyFlags(MenuItem& item, int32_t flags) {
    if (flags & kMenuEnabled) item.greyed = false;
    if (flags & kMenuGreyed) item.greyed = true;
    if (flags & kMenuChecked) item.checked = item.checkable = true;
    if (flags & kMenuUnchecked) {
        item.checked = false;
        item.checkable = true;
    }
    if (flags & kMenuSeparator) item.separator = true;
}

// The image header: columns and rows as two little-endian 32-bit integers.
constexpr int64_t kImageHeader = 8;

}  // namespace

// ---------------------------------------------------------------------------
// Frame

FrameGeometry frameGeometry() {
    return backend().frame();
}

int32_t screenWidth() {
    return backend().screenWidth();
}

void maximiseFrame() {
    backend().maximise();
}

// Resizes and clears the raster but keeps the window coordinates, so the same range then spans the
// new size. The backend is told only after the raster has its new size, as graphicsConfigured
// promises.
void configureGraphics(int32_t width, int32_t height) {
    Window& w = window();
    {
        std::lock_guard lock(w.mutex);
        w.raster.resize(std::max(width, 1), std::max(height, 1), 0);
    }
    backend().graphicsConfigured(std::max(width, 1), std::max(height, 1));
    changed();
}

int32_t graphicsWidth() {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    return w.raster.width();
}

int32_t graphicsHeight() {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    return w.raster.height();
}

void setTitle(std::string_view text) {
    Window& w = window();
    {
        std::lock_guard lock(w.mutex);
        w.title = std::string(text);
    }
    backend().titleChanged(text);
}

std::string title() {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    return w.title;
}

// Updates the flag and the check mark under their separate locks, one after the other, then
// informs the backend with the stored message.
void showStatusBar(bool shown) {
    Window& w = window();
    std::string message;
    {
        std::lock_guard lock(w.mutex);
        w.statusBar = shown;
        message = w.statusMessage;
    }
    {
        std::lock_guard lock(w.menuMutex);
        // Finds the switch by its builtIn mark, not its position, since the program may have moved
        // or deleted menus. If it is gone, only the bar itself changes.
        for (auto& menu : w.menus)
            for (auto& item : menu.items)
                if (item.builtIn == kBuiltInStatusBar) item.checked = shown;
        ++w.menuVersion;
    }
    backend().statusBarChanged(shown, message);
    backend().menusChanged();
}

bool statusBarShown() {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    return w.statusBar;
}

// The text is stored even while the bar is hidden, so a later showStatusBar(true) can show it.
void setStatusMessage(std::string_view text) {
    Window& w = window();
    bool shown = false;
    {
        std::lock_guard lock(w.mutex);
        w.statusMessage = std::string(text);
        shown = w.statusBar;
    }
    backend().statusBarChanged(shown, text);
}

std::string statusMessage() {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    return w.statusMessage;
}

void focus() {
    backend().focus();
}

void setExitQuery(bool ask) {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    w.exitQuery = ask;
}

bool exitQuery() {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    return w.exitQuery;
}

// ---------------------------------------------------------------------------
// Drawing

bool setWindowCoordinates(double x0, double y0, double x1, double y1) {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    // The finite tests also catch NaN, which passes the inequality tests, and ranges whose
    // difference overflows. Reversed ranges such as x0 > x1 are accepted and mirror the picture.
    if (!(x1 != x0) || !(y1 != y0) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) {
        w.status = -1;
        return false;
    }
    w.x0 = x0;
    w.y0 = y0;
    w.x1 = x1;
    w.y1 = y1;
    return true;
}

void toPixel(double x, double y, double& px, double& py) {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    toPixelLocked(w, x, y, px, py);
}

// Replaces the whole palette: with 16 entries given, slots 16 to 255 become 0, black, and entries
// past 256 are ignored. Pixels already drawn hold final colours and do not change, so no redraw is
// signalled.
void remapPalette(std::span<const int32_t> entries) {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    for (size_t k = 0; k < w.palette.size(); ++k) w.palette[k] = k < entries.size() ? entries[k] : 0;
}

// A slot out of range reads as 0 and leaves the status alone, unlike setColourIndex.
int32_t paletteEntry(int32_t slot) {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    return slot >= 0 && slot < kColours ? w.palette[static_cast<size_t>(slot)] : 0;
}

Pixel paletteColour(int32_t slot) {
    return sixBitColour(paletteEntry(slot));
}

// Stores the slot and not its colour, so a later remapPalette affects what is drawn next. A
// refused slot keeps the previous colour.
bool setColourIndex(int32_t slot) {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    if (slot < 0 || slot >= kColours) {
        w.status = -1;
        return false;
    }
    w.colourIsSlot = true;
    w.colourSlot = slot;
    return true;
}

void setColourRgb(int32_t value) {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    w.colourIsSlot = false;
    w.colourRgb = value;
}

Pixel currentColour() {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    return colourLocked(w);
}

bool setFillMask(uint64_t mask) {
    // The solid mask needs no state, since filling is solid anyway; it returns without taking the
    // lock.
    if (mask == ~uint64_t{0}) return true;
    Window& w = window();
    std::lock_guard lock(w.mutex);
    w.status = -1;
    return false;
}

void clearScreen(Pixel colour) {
    Window& w = window();
    {
        std::lock_guard lock(w.mutex);
        w.raster.fill(colour);
    }
    changed();
}

void moveTo(double x, double y) {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    w.currentX = x;
    w.currentY = y;
}

// Both ends are converted under one lock, so the coordinates, the colour and the current point
// cannot change halfway through.
void lineTo(double x, double y) {
    Window& w = window();
    {
        std::lock_guard lock(w.mutex);
        double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
        toPixelLocked(w, w.currentX, w.currentY, ax, ay);
        toPixelLocked(w, x, y, bx, by);
        w.raster.line(pixelOf(ax), pixelOf(ay), pixelOf(bx), pixelOf(by), colourLocked(w));
        w.currentX = x;
        w.currentY = y;
    }
    changed();
}

void currentPixel(int32_t& px, int32_t& py) {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    double x = 0.0, y = 0.0;
    toPixelLocked(w, w.currentX, w.currentY, x, y);
    px = pixelOf(x);
    py = pixelOf(y);
}

// Spans of different lengths are cut to the shorter one. Fewer than two points set the status and
// signal no redraw.
bool polygon(bool filled, std::span<const double> x, std::span<const double> y) {
    const size_t n = std::min(x.size(), y.size());
    Window& w = window();
    if (n < 2) {
        std::lock_guard lock(w.mutex);
        w.status = -1;
        return false;
    }
    {
        std::lock_guard lock(w.mutex);
        // Each thread keeps its own buffers between calls, which saves allocating for every
        // polygon; resize sets the exact length each time.
        thread_local std::vector<double> px, py;
        px.resize(n);
        py.resize(n);
        for (size_t k = 0; k < n; ++k) toPixelLocked(w, x[k], y[k], px[k], py[k]);
        if (filled) {
            w.raster.fillPolygon(px, py, colourLocked(w));
        } else {
            w.raster.polygonOutline(px, py, colourLocked(w));
        }
    }
    changed();
    return true;
}

void rectangle(bool filled, double x0, double y0, double x1, double y1) {
    // The corners go round the rectangle in order; any other order would make the outline cross
    // itself. Four points are always enough for polygon, so its result needs no check.
    const double x[4] = {x0, x1, x1, x0};
    const double y[4] = {y0, y0, y1, y1};
    polygon(filled, x, y);
}

void ellipse(bool filled, double x0, double y0, double x1, double y1) {
    Window& w = window();
    {
        std::lock_guard lock(w.mutex);
        double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
        toPixelLocked(w, x0, y0, ax, ay);
        toPixelLocked(w, x1, y1, bx, by);
        w.raster.ellipse(pixelOf(ax), pixelOf(ay), pixelOf(bx), pixelOf(by), colourLocked(w), filled);
    }
    changed();
}

// Positions are raster pixels and bypass the window coordinates. The redraw is signalled once for
// the whole batch.
void setPixels(std::span<const PixelEntry> pixels) {
    Window& w = window();
    {
        std::lock_guard lock(w.mutex);
        for (const auto& p : pixels) {
            // A slot out of range is drawn with the nearest valid one, not refused: -5 becomes 0
            // and 300 becomes 255.
            const int32_t slot = std::clamp<int32_t>(p.slot, 0, kColours - 1);
            w.raster.set(p.x, p.y, sixBitColour(w.palette[static_cast<size_t>(slot)]));
        }
    }
    changed();
}

// Gives the bytes getImage needs for the same corners under the same coordinates and window size.
int64_t imageSize(double x0, double y0, double x1, double y1) {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
    toPixelLocked(w, x0, y0, ax, ay);
    toPixelLocked(w, x1, y1, bx, by);
    // Both edges count, hence + 1: pixels 10 to 19 are 10 columns. With 5 rows the image takes 8 +
    // 4 * 10 * 5 = 208 bytes. Widening before the subtraction keeps far-apart corners from
    // overflowing 32 bits.
    const int64_t columns = std::abs(static_cast<int64_t>(pixelOf(bx)) - pixelOf(ax)) + 1;
    const int64_t rows = std::abs(static_cast<int64_t>(pixelOf(by)) - pixelOf(ay)) + 1;
    return kImageHeader + 4 * columns * rows;
}

bool getImage(double x0, double y0, double x1, double y1, std::span<uint8_t> image) {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
    toPixelLocked(w, x0, y0, ax, ay);
    toPixelLocked(w, x1, y1, bx, by);
    // Taking the smaller pixel on each axis lets the corners come in either order.
    const int32_t left = std::min(pixelOf(ax), pixelOf(bx)), top = std::min(pixelOf(ay), pixelOf(by));
    const int64_t columns = std::abs(static_cast<int64_t>(pixelOf(bx)) - pixelOf(ax)) + 1;
    const int64_t rows = std::abs(static_cast<int64_t>(pixelOf(by)) - pixelOf(ay)) + 1;
    // Checked before the first write, so a refused call leaves the buffer untouched. The limit on
    // columns and rows comes first because the size product is only meaningful for counts that fit
    // the header.
    if (columns > INT32_MAX || rows > INT32_MAX ||
        static_cast<int64_t>(image.size()) < kImageHeader + 4 * columns * rows) {
        w.status = -1;
        return false;
    }
    const auto c32 = static_cast<uint32_t>(columns), r32 = static_cast<uint32_t>(rows);
    // memcpy is used because a byte span need not be aligned for 32-bit access.
    std::memcpy(image.data(), &c32, 4);
    std::memcpy(image.data() + 4, &r32, 4);
    size_t at = kImageHeader;
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t c = 0; c < columns; ++c) {
            const uint32_t p = w.raster.at(static_cast<int32_t>(left + c), static_cast<int32_t>(top + r));
            std::memcpy(image.data() + at, &p, 4);
            at += 4;
        }
    }
    return true;
}

bool putImage(double x, double y, std::span<const uint8_t> image) {
    Window& w = window();
    {
        std::lock_guard lock(w.mutex);
        uint32_t columns = 0, rows = 0;
        // The size fields can only be read once the buffer is known to hold the header.
        if (image.size() < kImageHeader) {
            w.status = -1;
            return false;
        }
        std::memcpy(&columns, image.data(), 4);
        std::memcpy(&rows, image.data() + 4, 4);
        if (static_cast<uint64_t>(image.size()) < kImageHeader + 4ull * columns * rows) {
            w.status = -1;
            return false;
        }
        double px = 0.0, py = 0.0;
        // Only the top left corner goes through the window coordinates; the image keeps its pixel
        // size even if the scale has changed since the capture.
        toPixelLocked(w, x, y, px, py);
        const int32_t left = pixelOf(px), top = pixelOf(py);
        size_t at = kImageHeader;
        for (uint32_t r = 0; r < rows; ++r) {
            for (uint32_t c = 0; c < columns; ++c) {
                uint32_t p = 0;
                std::memcpy(&p, image.data() + at, 4);
                at += 4;
                // Stored pixels are final colours and go in unchanged, without the palette or the
                // current colour.
                w.raster.set(static_cast<int32_t>(left + static_cast<int64_t>(c)),
                             static_cast<int32_t>(top + static_cast<int64_t>(r)), p);
            }
        }
    }
    changed();
    return true;
}

// Reading and clearing happen under one lock, so a refusal by another thread is not lost between
// the two. Several refusals before a read show as a single -1.
int32_t graphicsStatus() {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    const int32_t s = w.status;
    w.status = 0;
    return s;
}

Raster snapshot() {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    return w.raster;
}

// f runs with the lock held, so it must not call drawing or query routines of this window that
// lock it, and drawing waits until it returns.
void withRaster(const std::function<void(const Raster&)>& f) {
    Window& w = window();
    std::lock_guard lock(w.mutex);
    f(w.raster);
}

bool writePng(std::string_view path) {
    // Works on a copy, so the file is written without holding up the drawing.
    return snapshot().writePng(path);
}

// ---------------------------------------------------------------------------
// Menus

bool appendMenuItem(int32_t menu, int32_t flags, std::string_view text, MenuCallback callback) {
    Window& w = window();
    {
        std::lock_guard lock(w.menuMutex);
        if (menu < 1 || static_cast<size_t>(menu) > w.menus.size()) return false;
        MenuItem item;
        item.text = std::string(text);
        item.callback = callback;
        applyFlags(item, flags);
        w.menus[static_cast<size_t>(menu - 1)].items.push_back(item);
    }
    menusChanged(w);
    return true;
}

// Positions may be one past the end: with six menus, menu 7 and item 0 append a seventh, and in a
// menu of two items, item 3 appends.
bool insertMenuItem(int32_t menu, int32_t item, int32_t flags, std::string_view text, MenuCallback callback) {
    Window& w = window();
    {
        std::lock_guard lock(w.menuMutex);
        if (item == 0) {
            if (menu < 1 || static_cast<size_t>(menu) > w.menus.size() + 1) return false;
            Menu m;
            m.title = std::string(text);
            m.callback = callback;
            // For a whole menu only the greyed flag counts; the check and separator flags have no
            // meaning there and are dropped.
            m.greyed = (flags & kMenuGreyed) != 0;
            w.menus.insert(w.menus.begin() + (menu - 1), m);
        } else {
            if (menu < 1 || static_cast<size_t>(menu) > w.menus.size()) return false;
            auto& items = w.menus[static_cast<size_t>(menu - 1)].items;
            if (item < 1 || static_cast<size_t>(item) > items.size() + 1) return false;
            MenuItem entry;
            entry.text = std::string(text);
            entry.callback = callback;
            applyFlags(entry, flags);
            items.insert(items.begin() + (item - 1), entry);
        }
    }
    menusChanged(w);
    return true;
}

// Later menus or items move up one place, so position numbers the caller has kept must be
// adjusted. Item 0 removes the menu with all its items.
bool deleteMenuItem(int32_t menu, int32_t item) {
    Window& w = window();
    {
        std::lock_guard lock(w.menuMutex);
        if (menu < 1 || static_cast<size_t>(menu) > w.menus.size()) return false;
        if (item == 0) {
            w.menus.erase(w.menus.begin() + (menu - 1));
        } else {
            auto& items = w.menus[static_cast<size_t>(menu - 1)].items;
            if (item < 1 || static_cast<size_t>(item) > items.size()) return false;
            items.erase(items.begin() + (item - 1));
        }
    }
    menusChanged(w);
    return true;
}

// For item 0 only the enabled and greyed flags are looked at, greyed winning if both are set.
bool modifyMenuFlags(int32_t menu, int32_t item, int32_t flags) {
    Window& w = window();
    {
        std::lock_guard lock(w.menuMutex);
        if (menu < 1 || static_cast<size_t>(menu) > w.menus.size()) return false;
        Menu& m = w.menus[static_cast<size_t>(menu - 1)];
        if (item == 0) {
            if (flags & kMenuEnabled) m.greyed = false;
            if (flags & kMenuGreyed) m.greyed = true;
        } else {
            if (item < 1 || static_cast<size_t>(item) > m.items.size()) return false;
            applyFlags(m.items[static_cast<size_t>(item - 1)], flags);
        }
    }
    menusChanged(w);
    return true;
}

bool modifyMenuText(int32_t menu, int32_t item, std::string_view text) {
    Window& w = window();
    {
        std::lock_guard lock(w.menuMutex);
        if (menu < 1 || static_cast<size_t>(menu) > w.menus.size()) return false;
        Menu& m = w.menus[static_cast<size_t>(menu - 1)];
        if (item == 0) {
            m.title = std::string(text);
        } else {
            if (item < 1 || static_cast<size_t>(item) > m.items.size()) return false;
            m.items[static_cast<size_t>(item - 1)].text = std::string(text);
        }
    }
    menusChanged(w);
    return true;
}

// The menu version stays as it is, because the text is not part of the bar; chooseMenuItem reads
// it when the box is opened.
void setAboutText(std::string_view text) {
    Window& w = window();
    std::lock_guard lock(w.menuMutex);
    w.about = std::string(text);
}

std::string aboutText() {
    Window& w = window();
    std::lock_guard lock(w.menuMutex);
    return w.about;
}

// Copying lets a backend build its own menus without holding the lock.
std::vector<Menu> menuBar() {
    Window& w = window();
    std::lock_guard lock(w.menuMutex);
    return w.menus;
}

uint64_t menuVersion() {
    Window& w = window();
    std::lock_guard lock(w.menuMutex);
    return w.menuVersion;
}

// Copies what it needs under the lock and acts after releasing it, because showStatusBar and many
// likely callbacks, such as one that calls modifyMenuFlags, take menuMutex themselves.
bool chooseMenuItem(int32_t menu, int32_t item) {
    Window& w = window();
    MenuCallback callback = nullptr;
    bool checked = false;
    int32_t builtIn = 0;
    std::string about;
    {
        std::lock_guard lock(w.menuMutex);
        if (menu < 1 || static_cast<size_t>(menu) > w.menus.size()) return false;
        const Menu& m = w.menus[static_cast<size_t>(menu - 1)];
        if (m.greyed || item < 1 || static_cast<size_t>(item) > m.items.size()) return false;
        const MenuItem& entry = m.items[static_cast<size_t>(item - 1)];
        if (entry.greyed || entry.separator) return false;
        callback = entry.callback;
        checked = entry.checked;
        builtIn = entry.builtIn;
        about = w.about;
    }
    // The built-in items are handled before the null test, since they carry no callback and would
    // otherwise count as having nothing to run.
    if (builtIn == kBuiltInStatusBar) {
        showStatusBar(!checked);
        return true;
    }
    if (builtIn == kBuiltInAbout) {
        SCREEN::backend().messageBox("About", about, 2);
        return true;
    }
    if (callback == nullptr) return false;
    callback(checked);
    return true;
}

bool chooseMenuTitle(int32_t menu) {
    Window& w = window();
    MenuCallback callback = nullptr;
    {
        std::lock_guard lock(w.menuMutex);
        if (menu < 1 || static_cast<size_t>(menu) > w.menus.size()) return false;
        const Menu& m = w.menus[static_cast<size_t>(menu - 1)];
        if (m.greyed) return false;
        callback = m.callback;
    }
    if (callback == nullptr) return false;
    // A title has no check mark, so the callback gets a throwaway false.
    bool checked = false;
    callback(checked);
    return true;
}

// ---------------------------------------------------------------------------
// Mouse, keys and closing

bool waitMouse(int32_t mask, MouseEvent& event) {
    // Cleared first, so the kind reads 0 if the backend returns without filling in an event.
    event = MouseEvent{};
    return backend().waitMouse(mask, event);
}

void registerMouseCallback(MouseCallback callback, int32_t mask) {
    Window& w = window();
    // The mask is stored before the callback, and mouseEventSeen reads them the other way round,
    // so a newly registered callback is not tested against the mask from before it.
    w.mouseMask = mask;
    w.mouseCallback = callback;
}

void unregisterMouseCallback() {
    Window& w = window();
    // The callback goes first, so an event arriving between the two stores finds none to call.
    w.mouseCallback = nullptr;
    w.mouseMask = 0;
}

void setKeyHandler(KeyHandler handler) {
    window().keyHandler = handler;
}

KeyHandler keyHandler() {
    return window().keyHandler;
}

void setCloseHandler(CloseHandler handler) {
    window().closeHandler = handler;
}

void mouseEventSeen(const MouseEvent& event) {
    Window& w = window();
    // A local copy keeps the null test and the call on the same pointer, even if another thread
    // unregisters in between; the callback may therefore still run once just after that.
    const MouseCallback callback = w.mouseCallback;
    if (callback != nullptr && (w.mouseMask & event.kind) != 0) callback(event);
}

// False, also when no handler is set, tells the backend that the key was not taken.
bool keyPressed(int32_t key, int32_t modifiers) {
    const KeyHandler handler = window().keyHandler;
    return handler != nullptr && handler(key, modifiers);
}

void windowClosed() {
    const CloseHandler handler = window().closeHandler;
    if (handler != nullptr) handler();
}

// Runs without any lock, so the worker can keep drawing while a chooser is open. When no file is
// chosen, the request's title is reported as an unanswered question.
bool chooseFile(const FileRequest& request, std::string& path) {
    path.clear();
    if (backend().chooseFile(request, path)) return true;
    TLV::QUESTIONS::unanswered(request.title);
    return false;
}

// ---------------------------------------------------------------------------
// Backends

Backend& backend() {
    // Loaded once, so the test and the dereference see the same pointer even while another thread
    // installs a backend.
    Backend* b = g_backend;
    return b != nullptr ? *b : headless();
}

// Stores only the pointer; the owner must install another backend or nullptr before destroying
// this one.
void install(Backend* b) {
    g_backend = b;
}

void reset() {
    // The installed backend is dropped first, so calls made from here on reach the headless
    // window. That window is overwritten in place, which keeps references to it valid.
    g_backend = nullptr;
    headless() = HeadlessWindow{};
    initialise(window());
}

namespace {

// Brings both locked groups and the handlers to their start values without telling a backend.
void initialise(Window& w) {
    {
        std::lock_guard lock(w.mutex);
        // 1032 - 8 = 1024 and 784 - 16 = 768 pixels, cleared to black.
        w.raster.resize(kDefaultFrame.width - 8, kDefaultFrame.height - 16, 0);
        w.x0 = 0.0;
        w.y0 = 0.0;
        // One window unit is then one pixel, with the origin at the bottom left.
        w.x1 = w.raster.width();
        w.y1 = w.raster.height();
        w.palette.fill(0);
        w.colourIsSlot = true;
        w.colourSlot = 0;
        w.colourRgb = 0;
        w.currentX = w.currentY = 0.0;
        w.status = 0;
        w.title.clear();
        w.statusMessage.clear();
        w.statusBar = false;
        w.exitQuery = true;
    }
    standardMenus(w);
    w.mouseCallback = nullptr;
    w.mouseMask = 0;
    w.keyHandler = nullptr;
    w.closeHandler = nullptr;
}

}  // namespace

}  // namespace PLATFORM

// reset may be the first routine to run: window() then builds the state on the way, and initialise
// simply sets it a second time.
VELDRA_SUBSYSTEM(window_run_time, PLATFORM::reset)
