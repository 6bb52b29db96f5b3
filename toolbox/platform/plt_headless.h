// The headless backend of the window run time: no window at all, the raster
// only, and a script of the user's events for tests and batch plots.
//
// The script is a queue of steps, taken in order whenever the program waits
// for the user:
//  - a mouse event is delivered to a mouse wait when its kind is in the
//    wait's mask (a registered mouse callback sees it as well; events of
//    other kinds reach only the callback);
//  - a menu choice runs the item's callback and interrupts the wait;
//  - a key goes to the program's key handler (the wait is interrupted when
//    the handler took it);
//  - closing the window runs the close handler and interrupts the wait;
//  - an action runs a function of the test (to look at the raster in the
//    middle of an interaction, say);
//  - dialog steps act on the open dialog.
// When the script is used up, a mouse wait reports that no input can come,
// after the close handler has run once (so every waiting loop of the
// program can end); an open dialog is cancelled; a file dialog is
// cancelled unless a file was scripted for it.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "plt_dialog.h"
#include "plt_window.h"

namespace PLATFORM {

class HeadlessWindow : public Backend {
  public:
    explicit HeadlessWindow(FrameGeometry frame = kDefaultFrame) : frame_(frame) {}

    // The script.
    void mouse(int32_t kind, int32_t keyState, int32_t px, int32_t py);
    // A left click (press and release) at the pixel, with further keys held.
    void click(int32_t px, int32_t py, int32_t keys = 0);
    // A right click.
    void rightClick(int32_t px, int32_t py, int32_t keys = 0);
    void move(int32_t px, int32_t py);
    // A mouse event whose pixel is found when the script comes to it (a
    // point of the graphic then shown, say): where fills px and py.
    void mouseAt(int32_t kind, int32_t keyState, std::function<void(int32_t& px, int32_t& py)> where);
    void menu(int32_t menu, int32_t item);
    void key(int32_t key, int32_t modifiers = 0);
    void close();
    void action(std::function<void()> f);
    void dialog(const Dialog::Action& action);
    // The file the next file dialog returns.
    void file(std::string path);
    bool scriptDone() const { return script_.empty(); }
    // The steps of the script not yet taken, by kind (for a test's report).
    std::string scriptLeft() const;

    // The screen that a maximised frame covers.
    static constexpr FrameGeometry kScreen{0, 0, 1280, 1024};

    // What the program did with the window.
    bool maximised = false;
    std::string shownTitle;
    bool statusBar = false;
    std::string status;
    int32_t rasterChanges = 0;
    int32_t waits = 0;           // mouse waits begun
    int32_t focusCount = 0;
    std::vector<FileRequest> fileRequests;
    std::vector<std::string> dialogsShown;  // captions, in order
    // Each dialog as it was when it was shown (its template, caption and
    // controls), in order, and the dialog open now (null when none), which
    // the script's actions may look at.
    struct ShownDialog {
        int32_t templateId = 0;
        std::string caption;
        std::vector<Dialog::Control> controls;
        // The text of a control when it was shown (empty for none).
        std::string text(int32_t id) const;
        std::vector<std::string> items(int32_t id) const;
        const Dialog::Control* find(int32_t id) const;
    };
    std::vector<ShownDialog> shownDialogs;
    Dialog* openNow = nullptr;

    FrameGeometry frame() override;
    int32_t screenWidth() override { return kScreen.width; }
    void maximise() override;
    void graphicsConfigured(int32_t width, int32_t height) override;
    void titleChanged(std::string_view title) override;
    void statusBarChanged(bool shown, std::string_view message) override;
    void focus() override;
    void rasterChanged() override;
    void menusChanged() override;
    bool waitMouse(int32_t mask, MouseEvent& event) override;
    bool chooseFile(const FileRequest& request, std::string& path) override;
    void openDialog(Dialog& dialog) override;
    bool nextDialogAction(Dialog& dialog) override;
    void dialogChanged(Dialog& dialog) override;
    void closeDialog(Dialog& dialog) override;

  private:
    struct Step {
        enum Kind { Mouse, Menu, Key, Close, Action, DialogStep, File } kind = Mouse;
        MouseEvent event;
        std::function<void(int32_t&, int32_t&)> where;  // the pixel found late
        int32_t a = 0, b = 0;
        std::function<void()> f;
        Dialog::Action dialogAction;
        std::string path;
    };

    FrameGeometry frame_;
    bool closedOnce_ = false;
    std::deque<Step> script_;
};

}  // namespace PLATFORM
