// Messages, choices, texts and values.
#include <cmath>

#include "dialog.h"
#include "dlgtemplates.h"
#include "toolbox/platform/plt_window.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/util/tlv_numbers.h"
#include "foundation/base/utilit90.h"

namespace TLV {
namespace {

using PLATFORM::Dialog;
using PLATFORM::kCancel;
using PLATFORM::kOk;

// The result of a dialog whose button 2 (the left one of template 112/212,
// the right one of 111/211; Escape and the close box give its id too) was
// pressed: an answer, not a question closed without one.
constexpr int32_t kButtonTwoPressed = 3;

std::string shown(std::string_view text) {
    return FIXEDTEXT::isBlank(text) ? std::string(" ") : std::string(text);
}

// Tells button 2 from Escape and the close box.
void tellButtonTwo(Dialog& d) {
    d.setCallback(2, [](Dialog& dialog, int32_t) { dialog.end(kButtonTwoPressed); });
}

// The choice of template 111/211 (left default) or 112/212 (right default):
// 1 left, 2 right.
int32_t choose(int32_t id, int32_t textControl, std::string_view question, std::string_view left,
               std::string_view right, int32_t fallback, bool unattended = false) {
    auto d = createDialog(id);
    if (!d) return fallback;
    if (unattended) d->takeDefaultWithoutAnswer();
    // The button that is no default is an answer too: only Escape and the
    // close box leave the question without one.
    tellButtonTwo(*d);
    d->setText(textControl, shown(question));
    d->widenToText(textControl, PLATFORM::screenWidth());
    if (id == templateForLanguage(112)) {
        d->setText(2, shown(left));
        d->setText(1, shown(right));
        return d->run() == kOk ? 2 : 1;
    }
    d->setText(1, shown(left));
    d->setText(2, shown(right));
    return d->run() == kOk ? 1 : 2;
}

}  // namespace

bool affirmDialog(std::string_view text, int32_t mode) {
    const SCREEN::ButtonWords words = SCREEN::buttonWords();
    const std::string_view yes = words.yes;
    const std::string_view no = words.no;
    if (mode == 2) {
        // "yes" is the default; "no" is an answer as "yes" is, while
        // Escape, the close box and a dialog that cannot be shown answer
        // "no" and leave the question without an answer.
        auto d = createDialog(templateForLanguage(111));
        if (!d) return false;
        d->setText(10751, shown(text));
        d->widenToText(10751, PLATFORM::screenWidth());
        d->setText(1, yes);
        d->setText(2, no);
        tellButtonTwo(*d);
        return d->run() == kOk;
    }
    auto d = createDialog(templateForLanguage(112));
    if (!d) return false;
    d->setText(10761, shown(text));
    d->widenToText(10761, PLATFORM::screenWidth());
    d->setText(2, yes);
    d->setText(1, no);
    tellButtonTwo(*d);
    return d->run() == kButtonTwoPressed;
}

int32_t ALTERL(std::string_view question, std::string_view left, std::string_view right, bool unattended) {
    return choose(templateForLanguage(111), 10751, question, left, right, 1, unattended);
}

int32_t ALTERR(std::string_view question, std::string_view left, std::string_view right) {
    return choose(templateForLanguage(112), 10761, question, left, right, 2);
}

void GETTEXT(std::string_view title, std::string& text) {
    const size_t length = text.size();
    auto blanks = [&] { text.assign(length, ' '); };
    auto d = createDialog(101);
    if (!d) return blanks();
    d->setText(1001, shown(FIXEDTEXT::trimRight(title)));
    d->setText(1002, shown(FIXEDTEXT::trimRight(text)));
    const int32_t r = d->run();
    if (r == kOk) {
        const std::string typed = d->text(1002);
        text = length == 0 ? typed : FIXEDTEXT::fit(typed, length);
    } else if (r == kCancel) {
        blanks();
    }
}

void GETVALUE(std::string_view prompt, float lower, float upper, float& value) {
    const float old = value;
    for (;;) {
        auto d = createDialog(templateForLanguage(101));
        if (!d) {
            value = -1.0e38f;
            return;
        }
        std::string buffer(prompt);
        if (lower > -5.0e37f && upper < 5.0e37f) {
            std::string low, high;
            TLV::GETENCOD(lower, low);
            TLV::GETENCOD(upper, high);
            buffer = FIXEDTEXT::trimRight(prompt) + " (" + FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(low)) + "..." +
                     FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(high)) + ")";
        }
        if (buffer.size() > 72) buffer.resize(72);
        d->setText(1001, shown(FIXEDTEXT::trimRight(buffer)));
        // The prompt with its range is wider than the template's frame for
        // many prompts ("Maximum point distance for outer contour:
        // (1...100000)"): the frame and the dialog grow to show it whole.
        d->widenToText(1001, PLATFORM::screenWidth());
        std::string encoded;
        TLV::GETENCOD(value, encoded);
        d->setText(1002, shown(FIXEDTEXT::trimRight(encoded)));
        const int32_t r = d->run();
        if (r == kCancel) {
            value = -1.0e38f;
            return;
        }
        if (r != kOk) continue;
        std::string field = FIXEDTEXT::fit(d->text(1002), 12);
        float number = 0.0f;
        int32_t flag = 0;
        TLV::GEOREA(field, number, flag);
        if (flag != 0) {
            value = 0.0f;
            continue;
        }
        if (!(lower <= number && number <= upper)) {
            value = old;
            continue;
        }
        value = number;
        return;
    }
}

void SHOWSEENCFG(std::string_view text, std::string_view first, std::string_view second, std::string_view third,
                 std::string_view title, int32_t& choice) {
    choice = 3;
    auto d = createDialog(14246);
    if (!d) return;
    d->setCaption(title);
    d->setText(10882, shown(text));
    d->setText(10842, shown(first));
    d->setText(10893, shown(second));
    d->setText(10894, shown(third));
    d->setChecked(10842, true);
    d->setChecked(10893, false);
    d->setChecked(10894, false);
    if (d->run() != kOk) return;
    if (d->checked(10842)) {
        choice = 1;
    } else if (d->checked(10893)) {
        choice = 2;
    }
}

}  // namespace TLV
