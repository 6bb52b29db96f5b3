// Console text pager over the named array "help".
#include <algorithm>
#include <string>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "diaprint.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

namespace {

// Line l of "help", 80 characters; false after a failed read.
bool helpLine(int32_t l, std::string& line, int32_t& status) {
    // The buffer is filled anew on each call because the callers pass one string for line after
    // line, and HELPF alters it after the read.
    line.assign(80, ' ');
    MEMRC1(MEMORYMOD::required(ARR::help, status), line, l, l, status);
    return status == 0;
}

// The page geometry of the console: page height, step of "down" and "up".
struct Page {
    int32_t height;
    int32_t step;
};
Page page() {
    // The step is shorter than the page so that "down" and "up" keep some lines in view: 42 - 37 =
    // 5 on the large screen, 23 - 15 = 8 otherwise.
    return INSTALL.largeScreen ? Page{42, 37} : Page{23, 15};
}

// Both first and last are drawn, and width 0 means no cut. A failed read ends the page where it
// stands.
void drawPage(int32_t first, int32_t last, int32_t width, size_t indent, const char* label, int32_t& status) {
    status = 0;
    CLS();
    CONSOLE::writeLine("");
    std::string line;
    for (int32_t l = first; l <= last; ++l) {
        if (!helpLine(l, line, status)) return CATERR(label);
        std::string text = FIXEDTEXT::trimRight(line);
        // The cut counts bytes, so it comes before the conversion: in code page 850 one byte is
        // one character, in UTF-8 it may be a part of one.
        if (width > 0 && text.size() > static_cast<size_t>(width)) text.resize(static_cast<size_t>(width));
        // The listings for the console are written in its code page.
        CONSOLE::writeRaw(CONSOLE::cp850ToUtf8(std::string(indent, ' ') + text) + "\n");
    }
    CONSOLE::writeLine("");
}

}  // namespace

void HELPP80(int32_t first, int32_t last, int32_t& status) {
    drawPage(first, last, 78, 1, "helpp80", status);
}

// With 26 blanks before at most 80 characters, a line ends by column 106 and needs no cut.
void HELPP132(int32_t first, int32_t last, int32_t& status) {
    drawPage(first, last, 0, 26, "helpp132", status);
}

// found is the first matching line, or 0 when none matches or the range is empty.
void HELPF(int32_t first, int32_t last, std::string_view text, int32_t& found, int32_t& status) {
    status = 0;
    found = 0;
    // Trailing blanks must go, or a padded word would match just where the same blanks follow it.
    const std::string wanted = FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(text));
    std::string line;
    for (int32_t l = first; l <= last; ++l) {
        if (!helpLine(l, line, status)) return CATERR("helpf");
        UNCAPSLK(line);
        if (line.find(wanted) != std::string::npos) {
            found = l;
            return;
        }
    }
}

// Answers 0 to quit, -1 to -6 for a move, or the number of a line found. After a failed search
// read command is not set, so the caller tests status first.
void HELPD(int32_t first, int32_t n, int32_t& command, int32_t& status) {
    status = 0;
    const bool english = INSTALL.language == 1;
    const int32_t mode = INSTALL.keyMode;
    while (true) {
        if (mode >= 0 && mode <= 2) {
            CONSOLE::write(english ? " Function key,q(uit),{search}: " : " Funktionstaste,q(uit),{suchbegriff}: ");
        } else if (mode == 3) {
            CONSOLE::write(english ? " Function key,q(uit),{search}, then enter"
                                   : " Funktionstaste,q(uit),{suchbegriff}, dann enter");
        } else if (mode >= 4) {
            CONSOLE::writeLine(english ? " b(ottom),d(own)|enter,q(uit),t(op),u(p),{search}: "
                                       : " b(ottom),d(own)|enter,q(uit),t(op),u(p),{suchbegriff}: ");
        }
        std::string answer(72, ' ');
        INSKEY(answer);
        UNCAPSLK(answer);
        const std::string word = FIXEDTEXT::trimRight(answer);
        // The end of the input quits: an empty answer there would page down
        // for ever.
        if (word.empty() && CONSOLE::atEnd()) {
            command = 0;
        } else if (word.empty() || word == "d" || word == "i") {
            // The command letters are tested before the search, so none of them can be searched
            // for alone.
            command = -2;
        } else if (word == "b") {
            command = -1;
        } else if (word == "p") {
            // "p" and "o" move by the full page height, "d" and "u" by the smaller step.
            command = -5;
        } else if (word == "t") {
            command = -3;
        } else if (word == "u") {
            command = -4;
        } else if (word == "o") {
            command = -6;
        } else if (word == "q") {
            command = 0;
        } else {
            int32_t found = 0;
            HELPF(std::min(first + 1, n), n, word, found, status);
            if (status != 0) return CATERR("helpd");
            if (found == 0) {
                CONSOLE::writeLine(" " + word + (english ? " not found" : " nicht gefunden"));
                continue;
            }
            command = found;
        }
        CONSOLE::writeLine("");
        return;
    }
}

void HELPPRT(int32_t n, int32_t& status) {
    status = 0;
    const Page p = page();
    const int32_t H = p.height;
    const int32_t mode = INSTALL.keyMode;
    if (mode >= 0 && mode <= 2) {
        CLS();
        const std::string blank(INSTALL.largeScreen ? 130 : 78, ' ');
        for (int32_t l = 0; l <= H; ++l) CONSOLE::writeLine(blank);
    } else if (mode == 3) {
        CLS();
    }
    int32_t first = 1, last = std::min(n, H);
    while (true) {
        if (INSTALL.largeScreen) {
            HELPP132(first, last, status);
        } else {
            HELPP80(first, last, status);
        }
        int32_t command = 0;
        if (status == 0) HELPD(first, n, command, status);
        if (status != 0) return CATERR("helpprt");
        if (command == 0) break;
        switch (command) {
            case -1:
                last = n;
                first = std::max(n - (H - 1), 1);
                break;
            case -2:
                // With 100 lines and a height of 23, page 1 to 23 becomes 16 to 38. Near the end
                // last stops at 100 and first is counted back from it, so 78 to 100 is still a
                // full page.
                last = std::min(last + p.step, n);
                first = std::max(last - (H - 1), 1);
                break;
            case -3:
                first = 1;
                last = std::min(n, H);
                break;
            case -4:
                first = std::max(first - p.step, 1);
                last = std::min(first + (H - 1), n);
                break;
            case -5:
                last = std::min(last + H, n);
                first = std::max(last - (H - 1), 1);
                break;
            case -6:
                first = std::max(first - H, 1);
                last = std::min(first + (H - 1), n);
                break;
            default:
                first = command;
                last = std::min(command + (H - 1), n);
                break;
        }
    }
    // The escape sequence sets black text on a white background.
    if (mode == 3) CONSOLE::write(" \x1B[30;47m");
}
