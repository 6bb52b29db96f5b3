// Modal dialogs of the window run time, built from a table of controls per
// dialog template.
//
// A template lists the dialog's caption, size and controls (each with its
// identifier, kind, place and initial text). The program creates a dialog
// from it, sets control values, registers a callback per control and shows
// it modally with run(): the backend shows it and hands the user's actions
// over one at a time; each action updates the control's value and then
// calls the control's callback, in the program's thread, so that callbacks
// may read and change every control and end the dialog. A button without a
// callback ends the dialog with its identifier as the result; Cancel,
// Escape and the close box end it with kCancel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace PLATFORM {

enum class ControlKind : int32_t {
    Label,          // a static text
    Edit,           // a one-line text field
    Button,         // a push button
    DefaultButton,  // the push button that Enter presses
    CheckBox,
    Radio,          // consecutive radio buttons form one group
    List,           // a list of items, one selected at most
    MultiList,      // a list of items, any number selected
    Combo,          // a text field with a drop-down list of items
    Group,          // a frame with a caption around other controls
};

struct ControlTemplate {
    int32_t id = 0;
    ControlKind kind = ControlKind::Label;
    int32_t x = 0, y = 0, width = 0, height = 0;  // pixels from the dialog's top left corner
    std::string_view text;
};

struct DialogTemplate {
    int32_t id = 0;
    std::string_view caption;
    int32_t width = 0, height = 0;
    std::span<const ControlTemplate> controls;
};

// The width in pixels that a text (Windows-1252) takes on one line of a
// dialog's static text: each letter at its advance in the dialogs' font
// (the window's sans at 14 pixels, DejaVu Sans here, whose letters are as
// wide as those of the other sans fonts or wider), rounded up to whole
// pixels, and the 4 pixels of the text's margin.
int32_t dialogTextWidth(std::string_view text);
// The room a dialog leaves on either side within the screen, and the height
// of a line of its text.
constexpr int32_t kScreenMargin = 10;
constexpr int32_t kDialogLineHeight = 17;
// The text in lines (separated by '\n') of dialogTextWidth room at most,
// each ended after a path separator or a blank where it can be, or cut
// where its word does not fit; the characters of the text all kept.
std::string wrapDialogText(std::string_view text, int32_t room);

// The results of the two standard buttons.
constexpr int32_t kOk = 1;
constexpr int32_t kCancel = 2;

class Dialog {
  public:
    struct Control {
        ControlTemplate layout;
        std::string text;
        bool checked = false;
        bool enabled = true;
        std::vector<std::string> items;
        std::vector<bool> selected;  // one flag per item
        // A list's item shown on its first visible line (from 1): where the
        // user scrolled it. A list refilled stays there as far as its new
        // items reach.
        int32_t top = 1;
    };
    // What the user did: pressed a button, edited a text, switched a check
    // box or radio button, changed a list's selection, closed the dialog
    // (Cancel, Escape, the close box), left an edit field (it lost the
    // input focus), or scrolled a list.
    struct Action {
        enum Kind { Press, Text, Check, Select, Close, Leave, Scroll };
        Kind kind = Press;
        int32_t control = 0;
        std::string text;
        bool checked = false;
        std::vector<int32_t> selection;  // item numbers from 1
        // Select and Scroll: the item on the list's first visible line
        // then (0: not known, the list stays where it was).
        int32_t top = 0;
    };
    using Callback = std::function<void(Dialog& dialog, int32_t control)>;

    explicit Dialog(const DialogTemplate& layout);

    int32_t templateId() const { return templateId_; }
    const std::string& caption() const { return caption_; }
    // Replaces the template's caption (before the dialog is shown).
    void setCaption(std::string_view caption) { caption_ = std::string(caption); }
    // What the dialog asks, as a user would name it: the text set by
    // setQuestion, else the first static text or group caption that is not
    // blank (the prompt), else the caption. A dialog ended by Cancel notes it
    // as a question without an answer (toolbox/base/tlv_questions.h).
    std::string question() const;
    void setQuestion(std::string_view question) { question_ = std::string(question); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // A static text or list in a font of one width for every letter
    // (before the dialog is shown), so that a heading stands over its
    // column of rows set in columns of characters.
    void setFixedPitch(int32_t control) { fixedPitch_.push_back(control); }
    bool fixedPitch(int32_t control) const {
        return std::find(fixedPitch_.begin(), fixedPitch_.end(), control) != fixedPitch_.end();
    }
    const std::vector<Control>& controls() const { return controls_; }
    const Control* find(int32_t id) const;
    // Widens a static text (before the dialog is shown) so that its text
    // stands in it on one line (dialogTextWidth), and the dialog by as
    // much; the controls below the text move by half of it, so that they
    // stay where they were against the dialog's middle. The dialog grows
    // to screenWidth less a margin of kScreenMargin at most: the text then
    // goes on as many lines as it needs, broken after a path separator or
    // a blank (within a word too long for a line, where the line is full),
    // every character kept, and the text, the dialog and the controls
    // below grow and move down by kDialogLineHeight a line. A text that
    // fits changes nothing.
    void widenToText(int32_t id, int32_t screenWidth);

    // Each setter and getter returns false (or an empty value) for a control
    // the dialog does not have. List items are numbered from 1.
    bool setText(int32_t id, std::string_view text);
    std::string text(int32_t id) const;
    bool setChecked(int32_t id, bool checked);
    bool checked(int32_t id) const;
    bool setEnabled(int32_t id, bool enabled);
    bool enabled(int32_t id) const;
    // Replaces a list's items; the list stays scrolled where it was, up to
    // its last item.
    bool setItems(int32_t id, std::span<const std::string> items);
    std::vector<std::string> items(int32_t id) const;
    // The item on a list's first visible line (from 1), and the list
    // scrolled so that index is there (1 at the most to its last item).
    int32_t top(int32_t id) const;
    bool setTop(int32_t id, int32_t index);
    // Selects item number index (0 clears the selection of a list); a list
    // of one selection loses its other selection. A combo box takes the
    // item's text.
    bool select(int32_t id, int32_t index, bool on = true);
    // The first selected item (0: none) and all selected items.
    int32_t selection(int32_t id) const;
    std::vector<int32_t> selections(int32_t id) const;
    void setCallback(int32_t id, Callback callback);
    // The routine called when the user leaves the edit field (it loses the
    // input focus); leaving a field without one does nothing.
    void setLeaveCallback(int32_t id, Callback callback);

    // Shows the dialog modally and returns its result.
    int32_t run();
    // Where no answer can come (a window without a display whose script is
    // done, or a window closed), run() returns kOk, the default button, and
    // the question is noted as one that took its default (as a console
    // question at the end of its input does), not as where the run ended.
    // For a question whose default lets the work go on unattended.
    void takeDefaultWithoutAnswer() { defaultWithoutAnswer_ = true; }
    // Ends the dialog (from a callback) with the result.
    void end(int32_t result);
    bool ended() const { return ended_; }
    int32_t result() const { return result_; }

    // Applies one action of the user (the backends): the value, then the
    // control's callback, or the end of the dialog.
    void userAction(const Action& action);

    // The backend's own data for the open dialog.
    void* backendData = nullptr;

  private:
    Control* findControl(int32_t id);
    void changed();

    int32_t templateId_ = 0;
    std::string caption_;
    std::string question_;
    int32_t width_ = 0, height_ = 0;
    std::vector<Control> controls_;
    std::vector<std::pair<int32_t, Callback>> callbacks_;
    std::vector<std::pair<int32_t, Callback>> leaveCallbacks_;
    bool running_ = false;
    bool ended_ = false;
    bool defaultWithoutAnswer_ = false;
    std::vector<int32_t> fixedPitch_;
    int32_t result_ = kCancel;
};

}  // namespace PLATFORM
