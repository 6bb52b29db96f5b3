// A window backend for the tool box's tests: it records what the window
// would show (message boxes, yes/no dialogs, text windows, focus changes,
// filled areas) and answers questions from a list given by the test.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/base/tlv_screen.h"

class ScreenRecorder : public SCREEN::Backend {
  public:
    struct Box {
        std::string title;
        std::string text;  // lines joined by line feeds
        int32_t kind = 0;
        std::set<int32_t> behind;  // the text windows in sight when it came
        std::set<int32_t> before;  // the text windows shown at some time before it came
    };
    struct Dialog {
        std::string question, yes, no;
        std::set<int32_t> behind;  // the text windows in sight when it came
    };
    struct Fill {
        int32_t x1, y1, x2, y2, colour;
    };

    ScreenRecorder() { SCREEN::install(this); }
    ~ScreenRecorder() override { SCREEN::install(nullptr); }
    ScreenRecorder(const ScreenRecorder&) = delete;
    ScreenRecorder& operator=(const ScreenRecorder&) = delete;

    // Answers of the next questions, in order; without one a box answers
    // its default and the dialog no.
    void answer(bool yes) { answers_.push_back(yes); }

    bool messageBox(std::string_view title, std::string_view text, int32_t kind) override {
        boxes.push_back({std::string(title), std::string(text), kind, standing, seen});
        if (onBox) onBox(boxes.back());
        if (kind != 3 && kind != 4) return true;
        return next(kind == 3);
    }
    bool yesNoDialog(std::string_view question, std::string_view yes, std::string_view no) override {
        dialogs.push_back({std::string(question), std::string(yes), std::string(no), standing});
        return next(false);
    }
    void textWindowShown(const SCREEN::TextWindow& window) override {
        windows[window.unit] = window;
        standing.insert(window.unit);
        seen.insert(window.unit);
        ++shows;
    }
    void textWindowHidden(int32_t unit) override {
        hidden.push_back(unit);
        standing.erase(unit);
    }
    void focus(int32_t unit) override { focusLog.push_back(unit); }
    void fillTextArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) override {
        fills.push_back({x1, y1, x2, y2, colour});
    }

    // The lines of a box's text.
    static std::vector<std::string> lines(const Box& box) {
        std::vector<std::string> result;
        size_t pos = 0;
        while (pos <= box.text.size()) {
            const size_t end = std::min(box.text.find('\n', pos), box.text.size());
            result.push_back(box.text.substr(pos, end - pos));
            pos = end + 1;
        }
        return result;
    }

    std::vector<Box> boxes;
    // Called with each box as it is shown (while the program waits on it).
    std::function<void(const Box&)> onBox;
    std::vector<Dialog> dialogs;
    std::map<int32_t, SCREEN::TextWindow> windows;  // last content shown, by unit
    int32_t shows = 0;
    std::vector<int32_t> focusLog;
    std::vector<int32_t> hidden;  // the units of the text windows put out of sight, in order
    std::set<int32_t> standing;   // the text windows in sight now: shown and not hidden since
    std::set<int32_t> seen;       // the text windows shown at some time
    std::vector<Fill> fills;

  private:
    bool next(bool fallback) {
        if (answers_.empty()) return fallback;
        const bool a = answers_.front();
        answers_.pop_front();
        return a;
    }
    std::deque<bool> answers_;
};
