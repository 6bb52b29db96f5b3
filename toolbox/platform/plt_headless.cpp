/*
 * Plays scripted user steps back to the program and records what the program does with its window.
 * The scripting methods append to script_, while waitMouse, nextDialogAction and chooseFile take
 * from its front, so steps have to be queued in the order the program will ask for them. waitMouse
 * discards dialog and file steps it meets; the other two leave a step they cannot use in the queue
 * and return false.
 */
#include "plt_headless.h"

#include <utility>

#include "toolbox/base/tlv_questions.h"

namespace PLATFORM {

void HeadlessWindow::mouse(int32_t kind, int32_t keyState, int32_t px, int32_t py) {
    Step s;
    s.kind = Step::Mouse;
    s.event = MouseEvent{kind, keyState, px, py};
    script_.push_back(std::move(s));
}

// Queues two separate steps, so a wait whose mask takes only the press leaves the release for the
// next wait. The release carries keys without kStateLeft because the button is up by then.
void HeadlessWindow::click(int32_t px, int32_t py, int32_t keys) {
    mouse(kMouseLeftDown, kStateLeft | keys, px, py);
    mouse(kMouseLeftUp, keys, px, py);
}

void HeadlessWindow::rightClick(int32_t px, int32_t py, int32_t keys) {
    mouse(kMouseRightDown, kStateRight | keys, px, py);
    mouse(kMouseRightUp, keys, px, py);
}

void HeadlessWindow::move(int32_t px, int32_t py) {
    mouse(kMouseMove, 0, px, py);
}

// where is called when waitMouse reaches the step, not here, so whatever it captures by reference
// must still exist then.
void HeadlessWindow::mouseAt(int32_t kind, int32_t keyState, std::function<void(int32_t&, int32_t&)> where) {
    Step s;
    s.kind = Step::Mouse;
    s.event = MouseEvent{kind, keyState, 0, 0};
    s.where = std::move(where);
    script_.push_back(std::move(s));
}

std::string HeadlessWindow::scriptLeft() const {
    // Indexed by the value of Step::Kind, so the names must keep the order of that enum. A menu
    // step with a = 3 and b = 2 is reported as "menu 3.2".
    static constexpr const char* kKinds[] = {"mouse", "menu", "key", "close", "action", "dialog", "file"};
    std::string left;
    for (const Step& s : script_) {
        if (!left.empty()) left += ", ";
        left += kKinds[static_cast<int>(s.kind)];
        if (s.kind == Step::Menu) left += " " + std::to_string(s.a) + "." + std::to_string(s.b);
        if (s.kind == Step::DialogStep) left += " " + std::to_string(s.dialogAction.control);
    }
    return left;
}

void HeadlessWindow::menu(int32_t menuNumber, int32_t item) {
    Step s;
    s.kind = Step::Menu;
    s.a = menuNumber;
    s.b = item;
    script_.push_back(std::move(s));
}

void HeadlessWindow::key(int32_t keyCode, int32_t modifiers) {
    Step s;
    s.kind = Step::Key;
    s.a = keyCode;
    s.b = modifiers;
    script_.push_back(std::move(s));
}

void HeadlessWindow::close() {
    Step s;
    s.kind = Step::Close;
    script_.push_back(std::move(s));
}

void HeadlessWindow::action(std::function<void()> f) {
    Step s;
    s.kind = Step::Action;
    s.f = std::move(f);
    script_.push_back(std::move(s));
}

void HeadlessWindow::dialog(const Dialog::Action& a) {
    Step s;
    s.kind = Step::DialogStep;
    s.dialogAction = a;
    script_.push_back(std::move(s));
}

// An empty path scripts a cancelled file dialog: chooseFile takes the step but returns false.
void HeadlessWindow::file(std::string path) {
    Step s;
    s.kind = Step::File;
    s.path = std::move(path);
    script_.push_back(std::move(s));
}

FrameGeometry HeadlessWindow::frame() {
    return maximised ? kScreen : frame_;
}

void HeadlessWindow::maximise() {
    maximised = true;
}

void HeadlessWindow::graphicsConfigured(int32_t, int32_t) {}

void HeadlessWindow::titleChanged(std::string_view text) {
    shownTitle = std::string(text);
}

void HeadlessWindow::statusBarChanged(bool shown, std::string_view message) {
    statusBar = shown;
    status = std::string(message);
}

void HeadlessWindow::focus() {
    ++focusCount;
}

void HeadlessWindow::rasterChanged() {
    ++rasterChanges;
}

void HeadlessWindow::menusChanged() {}

bool HeadlessWindow::waitMouse(int32_t mask, MouseEvent& event) {
    ++waits;
    // Reset first, so that a wait ended by a menu, key or close step returns true with a default
    // event, not with stale data.
    event = MouseEvent{};
    while (!script_.empty()) {
        Step s = std::move(script_.front());
        // The step leaves the queue before it is carried out, so a callback that opens a dialog or
        // waits again finds the following steps at the front.
        script_.pop_front();
        switch (s.kind) {
            case Step::Mouse:
                if (s.where) s.where(s.event.px, s.event.py);
                mouseEventSeen(s.event);
                if ((s.event.kind & mask) != 0) {
                    event = s.event;
                    return true;
                }
                break;
            case Step::Menu:
                chooseMenuItem(s.a, s.b);
                return true;
            case Step::Key:
                // A key the handler refuses is used up all the same, and the wait goes on with the
                // next step.
                if (keyPressed(s.a, s.b)) return true;
                break;
            case Step::Close:
                windowClosed();
                return true;
            case Step::Action:
                if (s.f) s.f();
                break;
            case Step::DialogStep:
            case Step::File:
                // Meant for a dialog that never came: dropped.
                break;
        }
    }
    // Nothing more will come: the picture waited for the user in vain, and
    // the window counts as closed, once.
    TLV::QUESTIONS::waitedInVain(shownTitle);
    if (!closedOnce_) {
        closedOnce_ = true;
        windowClosed();
    }
    return false;
}

bool HeadlessWindow::chooseFile(const FileRequest& request, std::string& path) {
    fileRequests.push_back(request);
    // Only the front step is looked at. If a step of another kind stands there, the request counts
    // as cancelled, path is untouched and the step stays queued.
    if (!script_.empty() && script_.front().kind == Step::File) {
        path = std::move(script_.front().path);
        script_.pop_front();
        return !path.empty();
    }
    return false;
}

void HeadlessWindow::openDialog(Dialog& dialog) {
    dialogsShown.push_back(dialog.caption());
    // The controls are copied, so later changes to the dialog do not alter the record. openNow
    // merely points at the caller's dialog and is cleared by closeDialog.
    shownDialogs.push_back(ShownDialog{dialog.templateId(), dialog.caption(), dialog.controls()});
    openNow = &dialog;
}

const Dialog::Control* HeadlessWindow::ShownDialog::find(int32_t id) const {
    for (const auto& c : controls)
        if (c.layout.id == id) return &c;
    return nullptr;
}

std::string HeadlessWindow::ShownDialog::text(int32_t id) const {
    const Dialog::Control* c = find(id);
    return c == nullptr ? std::string() : c->text;
}

std::vector<std::string> HeadlessWindow::ShownDialog::items(int32_t id) const {
    const Dialog::Control* c = find(id);
    return c == nullptr ? std::vector<std::string>{} : c->items;
}

bool HeadlessWindow::nextDialogAction(Dialog& dialog) {
    while (!script_.empty() && script_.front().kind == Step::Action) {
        Step s = std::move(script_.front());
        script_.pop_front();
        if (s.f) s.f();
        // An action that answered the dialog itself leaves the next steps
        // to the dialogs that follow.
        if (dialog.ended()) return true;
    }
    // False means the script has nothing for this dialog; a mouse or menu step found here is kept
    // for a later wait.
    if (script_.empty() || script_.front().kind != Step::DialogStep) return false;
    // Copied before pop_front, which destroys the step that holds it.
    const Dialog::Action a = script_.front().dialogAction;
    script_.pop_front();
    dialog.userAction(a);
    return true;
}

void HeadlessWindow::dialogChanged(Dialog&) {}

void HeadlessWindow::closeDialog(Dialog&) {
    openNow = nullptr;
}

}  // namespace PLATFORM
