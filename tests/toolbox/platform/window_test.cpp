// The window run time over the headless backend: window coordinates,
// palette and direct colours, drawing and images in the raster, the menu
// bar as a model, the script of the user's events (mouse masks and
// callbacks, menu choices, keys, closing, the end of the script), the file
// dialog and the modal dialogs built from a table of controls.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "toolbox/platform/plt_dialog.h"
#include "toolbox/platform/plt_headless.h"
#include "toolbox/platform/plt_window.h"
#include "tests/support/toolbox_fixture.h"

namespace {

using namespace PLATFORM;

class WindowTest : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        PLATFORM::reset();
        PLATFORM::install(&headless_);
    }
    void TearDown() override {
        PLATFORM::reset();
        ToolboxFixture::TearDown();
    }
    HeadlessWindow headless_;
};

TEST_F(WindowTest, WindowCoordinatesMapOntoThePixels) {
    configureGraphics(200, 100);
    EXPECT_EQ(graphicsWidth(), 200);
    EXPECT_EQ(graphicsHeight(), 100);
    ASSERT_TRUE(setWindowCoordinates(0.0, 0.0, 400.0, 50.0));
    double px = 0.0, py = 0.0;
    toPixel(100.0, 40.0, px, py);
    EXPECT_DOUBLE_EQ(px, 50.0);
    EXPECT_DOUBLE_EQ(py, 20.0);  // y grows upwards
    // A range without extent is refused and leaves the coordinates.
    EXPECT_FALSE(setWindowCoordinates(1.0, 0.0, 1.0, 5.0));
    EXPECT_EQ(graphicsStatus(), -1);
    EXPECT_EQ(graphicsStatus(), 0);
    toPixel(100.0, 40.0, px, py);
    EXPECT_DOUBLE_EQ(px, 50.0);
    moveTo(100.0, 40.0);
    int32_t ix = 0, iy = 0;
    currentPixel(ix, iy);
    EXPECT_EQ(ix, 50);
    EXPECT_EQ(iy, 20);
}

TEST_F(WindowTest, PaletteEntriesAndDirectColours) {
    std::vector<int32_t> palette(256, 0);
    palette[3] = 63 + 256 * 32 + 65536 * 0;
    palette[4] = 48 + 256 * 48 + 65536 * 48;
    remapPalette(palette);
    EXPECT_EQ(paletteColour(3), rgb(255, 130, 0));
    EXPECT_EQ(paletteColour(4), rgb(194, 194, 194));
    ASSERT_TRUE(setColourIndex(3));
    EXPECT_EQ(currentColour(), rgb(255, 130, 0));
    // The entry's colour at the time of drawing.
    palette[3] = 0;
    remapPalette(palette);
    EXPECT_EQ(currentColour(), rgb(0, 0, 0));
    EXPECT_FALSE(setColourIndex(256));
    EXPECT_FALSE(setColourIndex(-1));
    EXPECT_EQ(graphicsStatus(), -1);
    // Direct colours: red + 256 green + 65536 blue.
    setColourRgb(16711680);
    EXPECT_EQ(currentColour(), rgb(0, 0, 255));
    EXPECT_TRUE(setFillMask(~uint64_t{0}));
    EXPECT_FALSE(setFillMask(0x5555));
}

TEST_F(WindowTest, DrawingAndImagesStayInTheRaster) {
    configureGraphics(100, 80);
    setWindowCoordinates(0.0, 0.0, 100.0, 80.0);
    setColourRgb(255);  // red
    // Every pixel the rectangle touches: columns 10 to 29 and rows 60 to 70
    // (its lower edge y = 10 lies on the top of row 70).
    rectangle(true, 10.0, 10.0, 29.99, 19.99);
    EXPECT_EQ(snapshot().count(rgb(255, 0, 0)), 20 * 11);
    const std::vector<double> one{5.0};
    EXPECT_FALSE(polygon(true, one, one));
    setColourRgb(65280);  // green
    moveTo(0.5, 79.5);
    lineTo(99.5, 79.5);
    EXPECT_EQ(snapshot().count(rgb(0, 255, 0), 0, 0, 99, 0), 100);

    // An image of the red rectangle and its surroundings, put back after the
    // area was cleared.
    const int64_t size = imageSize(5.0, 25.0, 34.0, 5.0);
    EXPECT_EQ(size, 8 + 4 * 30 * 21);
    std::vector<uint8_t> image(static_cast<size_t>(size));
    ASSERT_TRUE(getImage(5.0, 25.0, 34.0, 5.0, image));
    std::vector<uint8_t> tooSmall(static_cast<size_t>(size - 1));
    EXPECT_FALSE(getImage(5.0, 25.0, 34.0, 5.0, tooSmall));
    clearScreen();
    EXPECT_EQ(snapshot().count(rgb(255, 0, 0)), 0);
    ASSERT_TRUE(putImage(5.0, 25.0, image));
    EXPECT_EQ(snapshot().count(rgb(255, 0, 0)), 220);
    EXPECT_FALSE(putImage(0.0, 0.0, std::span<const uint8_t>(image.data(), 7)));
    // Pixels of a list in their palette entries; those outside are dropped.
    std::vector<int32_t> palette(256, 0);
    palette[7] = 63;
    remapPalette(palette);
    const PixelEntry pixels[] = {{1, 1, 7}, {-1, 3, 7}, {99, 79, 7}, {100, 5, 7}};
    setPixels(pixels);
    EXPECT_EQ(snapshot().count(rgb(255, 0, 0)), 222);
}

int g_calls = 0;
bool g_checkedSeen = false;
void countCall(bool& checked) {
    g_checkedSeen = checked;
    checked = true;
    ++g_calls;
}

TEST_F(WindowTest, TheMenuBarIsAModelOfMenusAndItems) {
    g_calls = 0;
    auto bar = menuBar();
    ASSERT_EQ(bar.size(), 6u);
    EXPECT_EQ(bar[0].title, "File");
    EXPECT_EQ(bar[4].items[0].builtIn, kBuiltInStatusBar);
    EXPECT_EQ(bar[5].items[0].builtIn, kBuiltInAbout);

    EXPECT_TRUE(appendMenuItem(1, kMenuEnabled, "Open", countCall));
    EXPECT_TRUE(appendMenuItem(1, kMenuGreyed | kMenuChecked, "Saved", countCall));
    EXPECT_TRUE(insertMenuItem(1, 1, kMenuEnabled, "First", countCall));
    EXPECT_TRUE(insertMenuItem(3, 0, kMenuEnabled, "Inserted", countCall));  // a new menu at 3
    EXPECT_FALSE(appendMenuItem(9, kMenuEnabled, "x", countCall));
    EXPECT_FALSE(insertMenuItem(1, 9, kMenuEnabled, "x", countCall));
    EXPECT_FALSE(deleteMenuItem(1, 9));
    EXPECT_FALSE(modifyMenuFlags(1, 9, kMenuGreyed));
    bar = menuBar();
    ASSERT_EQ(bar.size(), 7u);
    EXPECT_EQ(bar[2].title, "Inserted");
    EXPECT_EQ(bar[3].title, "View");
    ASSERT_EQ(bar[0].items.size(), 3u);
    EXPECT_EQ(bar[0].items[0].text, "First");
    EXPECT_TRUE(bar[0].items[2].greyed);
    EXPECT_TRUE(bar[0].items[2].checked);

    // Choosing: greyed items and items of a greyed menu do nothing.
    EXPECT_TRUE(chooseMenuItem(1, 2));
    EXPECT_EQ(g_calls, 1);
    EXPECT_FALSE(chooseMenuItem(1, 3));
    EXPECT_TRUE(modifyMenuFlags(1, 3, kMenuEnabled));
    EXPECT_TRUE(chooseMenuItem(1, 3));
    EXPECT_TRUE(g_checkedSeen);  // the item's check mark arrives
    EXPECT_TRUE(modifyMenuFlags(1, 0, kMenuGreyed));
    EXPECT_FALSE(chooseMenuItem(1, 1));
    EXPECT_EQ(g_calls, 2);
    EXPECT_TRUE(modifyMenuText(1, 1, "Renamed"));
    EXPECT_TRUE(deleteMenuItem(1, 1));
    EXPECT_EQ(menuBar()[0].items[0].text, "Open");

    // The run time's own items: the status bar switch and the About box.
    EXPECT_FALSE(statusBarShown());
    EXPECT_TRUE(chooseMenuItem(6, 1));
    EXPECT_TRUE(statusBarShown());
    EXPECT_TRUE(menuBar()[5].items[0].checked);
    EXPECT_TRUE(headless_.statusBar);
    setAboutText("TALVERON 1.0");
    EXPECT_TRUE(chooseMenuItem(7, 1));
    ASSERT_EQ(screen().boxes.size(), 1u);
    EXPECT_EQ(screen().boxes[0].text, "TALVERON 1.0");
    const uint64_t version = menuVersion();
    appendMenuItem(2, kMenuSeparator, "", countCall);
    EXPECT_GT(menuVersion(), version);
    EXPECT_FALSE(chooseMenuItem(2, 1));  // a separator is never chosen
}

std::vector<MouseEvent> g_seen;
void seeMouse(const MouseEvent& e) {
    g_seen.push_back(e);
}
std::vector<std::pair<int32_t, int32_t>> g_keys;
bool takeKey(int32_t key, int32_t modifiers) {
    g_keys.emplace_back(key, modifiers);
    return key == 'A';
}
int g_closes = 0;
void closing() {
    ++g_closes;
}

TEST_F(WindowTest, TheScriptDeliversEventsToWaitsAndCallbacks) {
    g_seen.clear();
    g_keys.clear();
    g_closes = 0;
    g_calls = 0;
    appendMenuItem(1, kMenuEnabled, "Go", countCall);
    registerMouseCallback(seeMouse, kMouseLeftUp | kMouseMove);
    setKeyHandler(takeKey);
    setCloseHandler(closing);
    int actions = 0;
    headless_.move(5, 6);
    headless_.click(10, 20, kStateShift);
    headless_.menu(1, 1);
    headless_.key('B', kStateControl);  // not taken: the wait goes on
    headless_.key('A', kStateControl);
    headless_.action([&] { ++actions; });
    headless_.rightClick(30, 40);
    headless_.close();

    MouseEvent e;
    // A wait for presses: the move reaches the callback only.
    ASSERT_TRUE(waitMouse(kMouseLeftDown | kMouseRightDown, e));
    EXPECT_EQ(e.kind, kMouseLeftDown);
    EXPECT_EQ(e.keyState, kStateLeft | kStateShift);
    EXPECT_EQ(e.px, 10);
    EXPECT_EQ(e.py, 20);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].kind, kMouseMove);
    // The release goes to the callback; the menu choice interrupts the wait.
    ASSERT_TRUE(waitMouse(kMouseLeftDown | kMouseRightDown, e));
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_seen.size(), 2u);
    // A key that the handler takes interrupts too.
    ASSERT_TRUE(waitMouse(kMouseLeftDown | kMouseRightDown, e));
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(g_keys.size(), 2u);
    ASSERT_TRUE(waitMouse(kMouseRightDown, e));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(e.kind, kMouseRightDown);
    EXPECT_EQ(e.keyState, kStateRight);
    // Closing runs the close handler.
    ASSERT_TRUE(waitMouse(kMouseLeftDown, e));
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(g_closes, 1);
    // The script is used up: the window counts as closed once more, and no
    // further input comes.
    EXPECT_FALSE(waitMouse(kMouseLeftDown, e));
    EXPECT_EQ(g_closes, 2);
    EXPECT_FALSE(waitMouse(kMouseLeftDown, e));
    EXPECT_EQ(g_closes, 2);
    unregisterMouseCallback();
}

TEST_F(WindowTest, TheFileDialogReturnsAScriptedFileOrCancels) {
    FileRequest request;
    request.title = "Open";
    request.pattern = "*.lin";
    std::string path = "old";
    EXPECT_FALSE(chooseFile(request, path));
    EXPECT_EQ(path, "");
    headless_.file("/data/plan.lin");
    EXPECT_TRUE(chooseFile(request, path));
    EXPECT_EQ(path, "/data/plan.lin");
    ASSERT_EQ(headless_.fileRequests.size(), 2u);
    EXPECT_EQ(headless_.fileRequests[1].pattern, "*.lin");
}

// A dialog of every kind of control.
constexpr ControlTemplate kControls[] = {
    {10, ControlKind::Label, 10, 10, 200, 20, "Name of the layer"},
    {11, ControlKind::Edit, 10, 35, 200, 24, "layer 1"},
    {20, ControlKind::Radio, 10, 65, 90, 20, "solid"},
    {21, ControlKind::Radio, 110, 65, 90, 20, "dashed"},
    {22, ControlKind::Radio, 210, 65, 90, 20, "none"},
    {30, ControlKind::CheckBox, 10, 90, 150, 20, "visible"},
    {40, ControlKind::List, 10, 115, 150, 80, ""},
    {41, ControlKind::MultiList, 170, 115, 150, 80, ""},
    {42, ControlKind::Combo, 10, 200, 150, 24, ""},
    {50, ControlKind::Button, 170, 200, 70, 24, "Apply"},
    {kOk, ControlKind::DefaultButton, 10, 240, 70, 24, "OK"},
    {kCancel, ControlKind::Button, 90, 240, 70, 24, "Cancel"},
};
constexpr DialogTemplate kLayout{101, "Layer", 330, 280, kControls};

Dialog::Action press(int32_t id) {
    Dialog::Action a;
    a.kind = Dialog::Action::Press;
    a.control = id;
    return a;
}

TEST_F(WindowTest, DialogsAreBuiltFromTheirTableAndRunModally) {
    Dialog d(kLayout);
    EXPECT_EQ(d.caption(), "Layer");
    EXPECT_EQ(d.text(11), "layer 1");
    EXPECT_FALSE(d.setText(99, "x"));
    const std::vector<std::string> items{"one", "two", "three"};
    d.setItems(40, items);
    d.setItems(41, items);
    d.setItems(42, items);
    d.setChecked(20, true);
    d.select(41, 1);
    d.select(41, 3);
    EXPECT_EQ(d.selections(41), (std::vector<int32_t>{1, 3}));
    d.select(40, 2);
    d.select(40, 3);  // one selection at most
    EXPECT_EQ(d.selections(40), (std::vector<int32_t>{3}));
    EXPECT_FALSE(d.select(40, 4));

    // The user edits the text, picks "dashed", ticks the box, chooses an
    // item, presses Apply (its callback disables the edit field) and OK.
    int applied = 0;
    d.setCallback(50, [&](Dialog& dialog, int32_t) {
        ++applied;
        dialog.setEnabled(11, false);
    });
    Dialog::Action text;
    text.kind = Dialog::Action::Text;
    text.control = 11;
    text.text = "contours";
    Dialog::Action radio;
    radio.kind = Dialog::Action::Check;
    radio.control = 21;
    radio.checked = true;
    Dialog::Action box = radio;
    box.control = 30;
    Dialog::Action pick;
    pick.kind = Dialog::Action::Select;
    pick.control = 42;
    pick.selection = {2};
    Dialog::Action late = text;  // a disabled control takes no action
    late.text = "too late";
    for (const auto& a : {text, radio, box, pick, press(50), late, press(kOk)}) headless_.dialog(a);
    EXPECT_EQ(d.run(), kOk);
    EXPECT_EQ(headless_.dialogsShown, std::vector<std::string>{"Layer"});
    EXPECT_EQ(d.text(11), "contours");
    EXPECT_FALSE(d.checked(20));
    EXPECT_TRUE(d.checked(21));
    EXPECT_FALSE(d.checked(22));
    EXPECT_TRUE(d.checked(30));
    EXPECT_EQ(d.text(42), "two");
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(d.enabled(11));

    // A callback may end the dialog with its own result; closing it counts
    // as Cancel; with no more scripted actions it is cancelled.
    d.setCallback(50, [](Dialog& dialog, int32_t) { dialog.end(7); });
    headless_.dialog(press(50));
    EXPECT_EQ(d.run(), 7);
    Dialog::Action close;
    close.kind = Dialog::Action::Close;
    headless_.dialog(close);
    EXPECT_EQ(d.run(), kCancel);
    EXPECT_EQ(d.run(), kCancel);
}

}  // namespace
