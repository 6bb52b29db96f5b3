/*
 * Holds the state of a modal dialog and runs it without drawing anything: the control values live
 * here, and a backend shows them and hands the user's actions back. run() opens the dialog in the
 * backend and asks it for one action after another until end() has been called. userAction()
 * stores an action's value first and then calls the control's callback, so a callback reads the
 * new value. The setters store values in the same controls and tell the backend through changed(),
 * which does nothing while the dialog is not running.
 */
#include "plt_dialog.h"

#include <algorithm>

#include "plt_window.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_questions.h"

namespace PLATFORM {

Dialog::Dialog(const DialogTemplate& layout)
    : templateId_(layout.id), caption_(layout.caption), width_(layout.width), height_(layout.height) {
    // Each control gets a string of its own, since the layout holds only a view of the text. The
    // vector keeps the template's order, on which the radio groups depend.
    for (const auto& c : layout.controls) {
        Control control;
        control.layout = c;
        control.text = std::string(c.text);
        controls_.push_back(std::move(control));
    }
}

namespace {

// The advances of the letters 32 to 255 in the dialogs' font, in pixels
// rounded up; the code points 127 to 159 (the euro sign, quotes and dashes
// of Windows-1252) at the widest letter's.
constexpr uint8_t kAdvance[224] = {
    4,  6,  6,  12, 9,  13, 11, 4,  5,  5,  7,  12, 4,  5,  4,  5,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  5,  5,
    12, 12, 12, 7,  14, 10, 10, 10, 11, 9,  8,  11, 11, 4,  4,  9,  8,  12, 10, 11, 8,  11, 10, 9,  9,  10, 10, 14,
    10, 9,  10, 5,  5,  5,  12, 7,  7,  9,  9,  8,  9,  9,  5,  9,  9,  4,  4,  8,  4,  14, 9,  9,  9,  9,  6,  7,
    5,  9,  8,  11, 8,  8,  7,  9,  5,  9,  12, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 4,  6,  9,  9,  9,  9,  5,  7,  7,  14, 7,  9,
    12, 5,  14, 7,  7,  12, 6,  6,  7,  9,  9,  4,  7,  6,  7,  9,  14, 14, 14, 7,  10, 10, 10, 10, 10, 10, 14, 10,
    9,  9,  9,  9,  4,  4,  4,  4,  11, 10, 11, 11, 11, 11, 11, 12, 11, 10, 10, 10, 10, 9,  8,  9,  9,  9,  9,  9,
    9,  9,  14, 8,  9,  9,  9,  9,  4,  4,  4,  4,  9,  9,  9,  9,  9,  9,  9,  12, 9,  9,  9,  9,  9,  8,  9,  8,
};
constexpr int32_t kTextMargin = 4;

}  // namespace

// The sum starts with the margin, so an empty text takes 4 pixels and "10" takes 4 + 9 + 9 = 22.
int32_t dialogTextWidth(std::string_view text) {
    int32_t width = kTextMargin;
    for (const char ch : text) {
        // A plain char may be signed; as an unsigned one the letters 32 to 255 give the indexes 0
        // to 223. Anything below 32 counts as wide as a blank.
        const auto c = static_cast<unsigned char>(ch);
        width += c < 32 ? kAdvance[0] : kAdvance[c - 32];
    }
    return width;
}

namespace {

bool breaksAfter(char c) {
    return c == ' ' || c == '/' || c == '\\';
}

}  // namespace

// Fills a line letter by letter and cuts it as soon as it is too wide. With room 30, "10 20"
// becomes "10 " and "20": "10 2" would take 35 pixels, and the blank stays at the end of the first
// line. "1234" has no break and is cut into "12" and "34".
std::string wrapDialogText(std::string_view text, int32_t room) {
    std::string wrapped, line;
    for (const char ch : text) {
        line.push_back(ch);
        // A line of one letter is kept even when it is wider than the room, so every cut takes at
        // least one letter off and the loop ends. The rest can still be too wide after a cut at an
        // early separator, hence a loop and not a single test.
        while (line.size() > 1 && dialogTextWidth(line) > room) {
            // The line ends after its last separator or blank before the
            // letter just added, or else before that letter.
            size_t cut = line.size() - 1;
            // The search starts one before the letter just added: a separator that is itself the
            // letter too many cannot end the line that it does not fit on.
            for (size_t k = line.size() - 1; k-- > 0;)
                if (breaksAfter(line[k])) {
                    cut = k + 1;
                    break;
                }
            wrapped += line.substr(0, cut) + '\n';
            line.erase(0, cut);
        }
    }
    return wrapped + line;
}

void Dialog::widenToText(int32_t id, int32_t screenWidth) {
    Control* text = findControl(id);
    if (text == nullptr) return;
    const std::string words = FIXEDTEXT::trimRight(text->text);
    // A dialog already wider than the screen allows keeps its width. With a dialog of 300, a
    // screen of 800 and a text control of 200, widest is 780 and the text may take 200 + 780 - 300
    // = 680 pixels.
    const int32_t widest = std::max(width_, screenWidth - 2 * kScreenMargin);
    const int32_t room = text->layout.width + widest - width_;
    int32_t lines = 1;
    if (dialogTextWidth(words) > room) {
        text->text = wrapDialogText(words, room);
        lines = static_cast<int32_t>(std::count(text->text.begin(), text->text.end(), '\n')) + 1;
    }
    int32_t needed = 0;
    // Measures the widest line without the blanks that the wrapping leaves at its end. An end of
    // the text counts like a line break, and an empty text goes through the loop once.
    for (size_t at = 0; at <= text->text.size();) {
        const size_t end = std::min(text->text.find('\n', at), text->text.size());
        needed = std::max(needed, dialogTextWidth(FIXEDTEXT::trimRight(text->text.substr(at, end - at))));
        at = end + 1;
    }
    const int32_t grow = std::max(0, needed - text->layout.width);
    const int32_t down = (lines - 1) * kDialogLineHeight;
    // Taken before the control grows: the controls to be moved are those that began below its old
    // lower edge. Three lines push them down by 2 * 17 = 34 pixels.
    const int32_t bottom = text->layout.y + text->layout.height;
    text->layout.width += grow;
    text->layout.height += down;
    width_ += grow;
    height_ += down;
    for (auto& c : controls_)
        if (c.layout.y >= bottom) {
            c.layout.x += grow / 2;
            c.layout.y += down;
        }
}

const Dialog::Control* Dialog::find(int32_t id) const {
    for (const auto& c : controls_)
        if (c.layout.id == id) return &c;
    return nullptr;
}

Dialog::Control* Dialog::findControl(int32_t id) {
    for (auto& c : controls_)
        if (c.layout.id == id) return &c;
    return nullptr;
}

// Before run() there is no open window to refresh; the backend reads all values when it opens the
// dialog.
void Dialog::changed() {
    if (running_) backend().dialogChanged(*this);
}

bool Dialog::setText(int32_t id, std::string_view text) {
    Control* c = findControl(id);
    if (c == nullptr) return false;
    c->text = std::string(text);
    changed();
    return true;
}

std::string Dialog::text(int32_t id) const {
    const Control* c = find(id);
    return c == nullptr ? std::string() : c->text;
}

bool Dialog::setChecked(int32_t id, bool checked) {
    Control* c = findControl(id);
    if (c == nullptr) return false;
    c->checked = checked;
    // A radio button switched on switches the others of its group off: the
    // radio buttons next to it in the table.
    if (checked && c->layout.kind == ControlKind::Radio) {
        // The group is found by position: from this button both ways up to the first control that
        // is no radio button. In the order label, A, B, C, edit field, switching B on switches A
        // and C off. Two groups therefore need another control between them.
        const auto at = static_cast<size_t>(c - controls_.data());
        for (size_t k = at; k-- > 0 && controls_[k].layout.kind == ControlKind::Radio;) controls_[k].checked = false;
        for (size_t k = at + 1; k < controls_.size() && controls_[k].layout.kind == ControlKind::Radio; ++k)
            controls_[k].checked = false;
    }
    changed();
    return true;
}

bool Dialog::checked(int32_t id) const {
    const Control* c = find(id);
    return c != nullptr && c->checked;
}

bool Dialog::setEnabled(int32_t id, bool enabled) {
    Control* c = findControl(id);
    if (c == nullptr) return false;
    c->enabled = enabled;
    changed();
    return true;
}

bool Dialog::enabled(int32_t id) const {
    const Control* c = find(id);
    return c != nullptr && c->enabled;
}

bool Dialog::setItems(int32_t id, std::span<const std::string> items) {
    Control* c = findControl(id);
    if (c == nullptr) return false;
    c->items.assign(items.begin(), items.end());
    // items and selected must keep the same length, since the selection code indexes both with one
    // number. New items start unselected.
    c->selected.assign(c->items.size(), false);
    // A list scrolled to item 12 and refilled with 5 items stands at 5; an empty list stands at 1,
    // as the upper limit never falls below the lower one.
    c->top = std::clamp(c->top, 1, std::max<int32_t>(static_cast<int32_t>(c->items.size()), 1));
    changed();
    return true;
}

int32_t Dialog::top(int32_t id) const {
    const Control* c = find(id);
    return c == nullptr ? 0 : c->top;
}

bool Dialog::setTop(int32_t id, int32_t index) {
    Control* c = findControl(id);
    if (c == nullptr) return false;
    c->top = std::clamp(index, 1, std::max<int32_t>(static_cast<int32_t>(c->items.size()), 1));
    changed();
    return true;
}

std::vector<std::string> Dialog::items(int32_t id) const {
    const Control* c = find(id);
    return c == nullptr ? std::vector<std::string>{} : c->items;
}

bool Dialog::select(int32_t id, int32_t index, bool on) {
    Control* c = findControl(id);
    if (c == nullptr) return false;
    if (index == 0) {
        std::fill(c->selected.begin(), c->selected.end(), false);
        changed();
        return true;
    }
    if (index < 1 || static_cast<size_t>(index) > c->items.size()) return false;
    // Outside a multiple list the old selection goes before the new one is set. Switching an item
    // off leaves the others alone.
    if (c->layout.kind != ControlKind::MultiList && on) std::fill(c->selected.begin(), c->selected.end(), false);
    c->selected[static_cast<size_t>(index - 1)] = on;
    if (c->layout.kind == ControlKind::Combo && on) c->text = c->items[static_cast<size_t>(index - 1)];
    changed();
    return true;
}

int32_t Dialog::selection(int32_t id) const {
    const Control* c = find(id);
    if (c == nullptr) return 0;
    for (size_t k = 0; k < c->selected.size(); ++k)
        if (c->selected[k]) return static_cast<int32_t>(k + 1);
    return 0;
}

std::vector<int32_t> Dialog::selections(int32_t id) const {
    std::vector<int32_t> result;
    const Control* c = find(id);
    if (c == nullptr) return result;
    for (size_t k = 0; k < c->selected.size(); ++k)
        if (c->selected[k]) result.push_back(static_cast<int32_t>(k + 1));
    return result;
}

void Dialog::setCallback(int32_t id, Callback callback) {
    // A control has one callback at most: a second registration replaces the first.
    for (auto& [control, cb] : callbacks_) {
        if (control == id) {
            cb = std::move(callback);
            return;
        }
    }
    callbacks_.emplace_back(id, std::move(callback));
}

void Dialog::setLeaveCallback(int32_t id, Callback callback) {
    for (auto& [control, cb] : leaveCallbacks_) {
        if (control == id) {
            cb = std::move(callback);
            return;
        }
    }
    leaveCallbacks_.emplace_back(id, std::move(callback));
}

std::string Dialog::question() const {
    if (!FIXEDTEXT::isBlank(question_)) return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(question_));
    for (const auto& c : controls_) {
        const ControlKind kind = c.layout.kind;
        if ((kind == ControlKind::Label || kind == ControlKind::Group) && !FIXEDTEXT::isBlank(c.text))
            return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(c.text));
    }
    return FIXEDTEXT::trimRight(caption_);
}

int32_t Dialog::run() {
    // Control values are not reset here, so a dialog run again starts with the values it ended
    // with.
    ended_ = false;
    result_ = kCancel;
    running_ = true;
    const TLV::BoxOpen open;
    backend().openDialog(*this);
    bool noAnswer = false;
    while (!ended_) {
        if (!backend().nextDialogAction(*this)) {
            // No further action can come. A result already set by end() is kept; otherwise the
            // dialog ends with OK or Cancel, depending on takeDefaultWithoutAnswer().
            noAnswer = !ended_;
            if (!ended_) end(defaultWithoutAnswer_ ? kOk : kCancel);
            break;
        }
    }
    backend().closeDialog(*this);
    running_ = false;
    // A default taken for want of an answer is noted differently from a Cancel. A missing answer
    // without that default has been turned into kCancel above and so reaches the second case.
    if (noAnswer && defaultWithoutAnswer_) {
        TLV::QUESTIONS::unanswered(question(), false);
    } else if (result_ == kCancel) {
        TLV::QUESTIONS::unanswered(question());
    }
    return result_;
}

// Only marks the end: a callback that calls this runs on to its own end, and run() stops
// afterwards.
void Dialog::end(int32_t result) {
    ended_ = true;
    result_ = result;
}

void Dialog::userAction(const Action& action) {
    if (action.kind == Action::Close) {
        end(kCancel);
        return;
    }
    Control* c = findControl(action.control);
    // An action may have been queued before a callback disabled its control; it is dropped here.
    if (c == nullptr || !c->enabled) return;
    if ((action.kind == Action::Select || action.kind == Action::Scroll) && action.top > 0)
        c->top = std::clamp(action.top, 1, std::max<int32_t>(static_cast<int32_t>(c->items.size()), 1));
    if (action.kind == Action::Scroll) return;
    // Leaving a field changes no value and calls only the leave routine, not the control's
    // ordinary callback.
    if (action.kind == Action::Leave) {
        for (auto& [control, cb] : leaveCallbacks_) {
            if (control == action.control && cb) {
                Callback call = cb;
                call(*this, action.control);
                return;
            }
        }
        return;
    }
    switch (action.kind) {
        case Action::Text:
            c->text = action.text;
            break;
        case Action::Check:
            c->checked = action.checked;
            if (action.checked && c->layout.kind == ControlKind::Radio) {
                const auto at = static_cast<size_t>(c - controls_.data());
                for (size_t k = at; k-- > 0 && controls_[k].layout.kind == ControlKind::Radio;)
                    controls_[k].checked = false;
                for (size_t k = at + 1; k < controls_.size() && controls_[k].layout.kind == ControlKind::Radio; ++k)
                    controls_[k].checked = false;
            }
            break;
        case Action::Select:
            std::fill(c->selected.begin(), c->selected.end(), false);
            for (int32_t index : action.selection) {
                // Numbers outside the list are passed over. Except in a multiple list, the first
                // valid number wins.
                if (index < 1 || static_cast<size_t>(index) > c->items.size()) continue;
                c->selected[static_cast<size_t>(index - 1)] = true;
                if (c->layout.kind == ControlKind::Combo) c->text = c->items[static_cast<size_t>(index - 1)];
                if (c->layout.kind != ControlKind::MultiList) break;
            }
            break;
        default:
            break;
    }
    // The call is followed by a return because the callback may register others, which can move
    // the vector's elements under this loop.
    for (auto& [control, cb] : callbacks_) {
        if (control == action.control && cb) {
            Callback call = cb;  // the callback may replace itself
            call(*this, action.control);
            return;
        }
    }
    // A button without a callback ends the dialog.
    if (action.kind == Action::Press) end(action.control);
}

}  // namespace PLATFORM
