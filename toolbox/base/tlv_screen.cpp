/*
 * Keeps text windows as grids of character cells in memory and passes what is to be seen or asked
 * to one replaceable backend. A caller opens a window by unit, sizes it, writes into it and then
 * calls show; writing alone reaches no backend. Message boxes and questions come in through
 * GRWMESSG and windowAffirm, which put the progress window aside before they hand over to the
 * backend or to an installed dialog. With no backend installed, g_headless turns boxes, questions
 * and windows into console lines. Windows, hooks and the backend pointer are process-wide and go
 * back to their start values in reset.
 */
#include "tlv_screen.h"

#include <algorithm>
#include <map>
#include <memory>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/state_text.h"
#include "foundation/base/subsystem.h"
#include "tlv_questions.h"
#include "tlv_text.h"
#include "foundation/base/utilit90.h"

namespace {
// The launcher's dialogs for the foundation's questions (none until it
// installs them).
TLV::DialogHooks g_dialogHooks;
// The progress display's hook that puts its job's window aside for a box.
TLV::ProgressAsideHook g_progressAside = nullptr;

void putProgressAside() {
    if (g_progressAside != nullptr) g_progressAside();
}
}  // namespace

namespace SCREEN {

// ---------------------------------------------------------------------------
// Text windows

const Cell& TextWindow::at(int32_t r, int32_t c) const {
    // Cells lie row by row and both numbers count from 1: in a window of 10 columns, row 2, column
    // 3 is index 1 * 10 + 2 = 12. Nothing is checked here, so the caller must stay inside the
    // grid.
    return cells[static_cast<size_t>(r - 1) * static_cast<size_t>(columns) + static_cast<size_t>(c - 1)];
}

std::string TextWindow::rowText(int32_t r) const {
    std::string text;
    // A row outside the grid gives an empty text; the test is needed because at does not check its
    // arguments.
    if (r < 1 || r > rows) return text;
    for (int32_t c = 1; c <= columns; ++c) text.push_back(at(r, c).character);
    return text;
}

void TextWindow::setSize(int32_t c, int32_t r) {
    // Negative sizes become 0, which leaves a grid without cells. The earlier content is lost, and
    // the text position stays where it was.
    columns = std::max(c, 0);
    rows = std::max(r, 0);
    cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), Cell{' ', text, background});
}

void TextWindow::clear() {
    for (auto& cell : cells) cell = Cell{' ', text, background};
    row = 1;
    column = 1;
}

void TextWindow::moveTo(int32_t r, int32_t c) {
    row = r;
    column = c;
}

void TextWindow::write(std::string_view t) {
    for (char ch : t) {
        // Cells outside the grid are skipped but the column still advances. With 10 columns, "abc"
        // written from column 9 stores a and b, drops c and leaves the column at 12. There is no
        // wrapping, and a line feed is stored like any other character.
        if (row >= 1 && row <= rows && column >= 1 && column <= columns) {
            cells[static_cast<size_t>(row - 1) * static_cast<size_t>(columns) + static_cast<size_t>(column - 1)] =
                Cell{ch, text, background};
        }
        ++column;
    }
}

namespace {

// Owns the open windows by unit. Each is held by pointer, so its address stays the same while
// windows on other units come and go.
std::map<int32_t, std::unique_ptr<TextWindow>> g_windows;
HeadlessBackend g_headless;
Backend* g_backend = nullptr;

}  // namespace

Backend& backend() {
    return g_backend != nullptr ? *g_backend : g_headless;
}

void install(Backend* b) {
    g_backend = b;
}

bool headless() {
    return g_backend == nullptr || dynamic_cast<HeadlessBackend*>(g_backend) != nullptr;
}

TextWindow& openTextWindow(int32_t unit, std::string_view file, std::string_view title) {
    auto window = std::make_unique<TextWindow>();
    window->unit = unit;
    window->file = std::string(file);
    window->title = std::string(title);
    TextWindow& w = *window;
    // Replacing the entry destroys a window already open on this unit, so references and pointers
    // to that one must not be used afterwards.
    g_windows[unit] = std::move(window);
    return w;
}

TextWindow* textWindow(int32_t unit) {
    const auto it = g_windows.find(unit);
    return it == g_windows.end() ? nullptr : it->second.get();
}

void show(const TextWindow& window) {
    backend().textWindowShown(window);
}

void hide(const TextWindow& window) {
    backend().textWindowHidden(window.unit);
}

void reset() {
    g_dialogHooks = TLV::DialogHooks{};
    g_progressAside = nullptr;
    g_windows.clear();
    g_backend = nullptr;
    // A fresh object also forgets the lines last written for each unit; otherwise a window
    // reopened with the same content would print nothing.
    g_headless = HeadlessBackend{};
}

namespace {

std::string screenState() {
    return SUBSYSTEM::StateText()("affirmHook", g_dialogHooks.affirm)("asideHook", g_progressAside)(
               "textWindows", g_windows.size())("backend", g_backend)
        .text();
}

}  // namespace

ButtonWords buttonWords() {
    // Language 1 selects English; any other value gives the German words.
    if (INSTALL.language == 1) return {"Close", "Yes", "No"};
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // of "en" would be read as part of it.
    return {"Schlie\xDF" "en", "Ja", "Nein"};
}

// ---------------------------------------------------------------------------
// The headless backend

bool HeadlessBackend::messageBox(std::string_view title, std::string_view text, int32_t kind) {
    CONSOLE::writeLine("");
    CONSOLE::writeFree(title);
    std::vector<std::string> lines;
    size_t pos = 0;
    // The test is <= so that an empty text still gives one empty line, which lines.back() below
    // relies on. "a\nb" gives "a" and "b"; a line feed at the end adds an empty last line.
    while (pos <= text.size()) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    if (kind != 3 && kind != 4) {
        for (const auto& line : lines) CONSOLE::writeFree(line);
        return true;
    }
    // A question: its last line is asked with the answer hint.
    for (size_t k = 0; k + 1 < lines.size(); ++k) CONSOLE::writeFree(lines[k]);
    return TLV::QUESTIONS::askAtConsole(lines.back(), kind == 3, 160);
}

bool HeadlessBackend::yesNoDialog(std::string_view question, std::string_view yes, std::string_view no) {
    std::string prompt(1, ' ');
    prompt += FIXEDTEXT::trimmedView(question);
    prompt += " (";
    prompt += FIXEDTEXT::lowerCopy(yes);
    prompt += '/';
    prompt += FIXEDTEXT::lowerCopy(no);
    prompt += ") ? ";
    CONSOLE::write(prompt);
    std::string line;
    // When no line can be read, the question is reported as unanswered and counts as no.
    if (!CONSOLE::readLine(line)) {
        CONSOLE::writeLine("");
        TLV::QUESTIONS::unanswered(prompt, false);
        return false;
    }
    const std::string answer = FIXEDTEXT::lowerCopy(FIXEDTEXT::trimmedBothView(line));
    const std::string yesText = FIXEDTEXT::lowerCopy(yes);
    // Accepts the whole word or its first letter in either case: for "Yes", both "YES" and " y "
    // are yes. An empty line or any other answer is no.
    return !answer.empty() && (answer == yesText || (answer.size() == 1 && answer[0] == yesText[0]));
}

void HeadlessBackend::textWindowShown(const TextWindow& window) {
    std::string line = window.title + ":";
    for (int32_t r = 1; r <= window.rows; ++r) {
        const std::string row = window.rowText(r);
        const std::string_view t = FIXEDTEXT::trimmedBothView(row);
        // Blank rows are left out: title "Job" with the rows "  Reading", "" and " 10 %" becomes
        // "Job: Reading 10 %".
        if (t.empty()) continue;
        line.push_back(' ');
        line += t;
    }
    auto it = std::find_if(lastShown_.begin(), lastShown_.end(),
                           [&](const auto& entry) { return entry.first == window.unit; });
    // The same line as last time for this unit is not written again, so repeated calls of show
    // with unchanged text do not flood the output.
    if (it != lastShown_.end() && it->second == line) return;
    if (it == lastShown_.end()) {
        lastShown_.emplace_back(window.unit, line);
    } else {
        it->second = line;
    }
    CONSOLE::writeFree(line);
}

void HeadlessBackend::focus(int32_t) {}

void HeadlessBackend::fillTextArea(int32_t, int32_t, int32_t, int32_t, int32_t) {}

}  // namespace SCREEN

namespace TLV {

bool GRWMESSG(std::span<const std::string> lines, int32_t count, int32_t kind) {
    // Limits count to the lines really passed, so the loop below cannot index past the span. With
    // count 0 or less the title is the program's name and the text is empty.
    count = std::min<int32_t>(count, static_cast<int32_t>(lines.size()));
    std::string title;
    if (count >= 1 && !FIXEDTEXT::isBlank(lines[0])) {
        // The target gets the source's length first, because GEOASTOAN fills it to the length it
        // already has.
        title = std::string(lines[0].size(), ' ');
        GEOASTOAN(lines[0], title);
        title = FIXEDTEXT::trimRight(title);
    } else {
        title = FIXEDTEXT::trimRight(ERRORLOGMOD::state().programName);
        UNCAPSLK(title);
        if (!title.empty() && title[0] >= 'a' && title[0] <= 'z') title[0] = static_cast<char>(title[0] - 'a' + 'A');
    }
    if (title.size() > 71) title.resize(71);
    std::string text;
    for (int32_t k = 1; k < count; ++k) {
        std::string line(lines[k].size(), ' ');
        GEOASTOAN(lines[k], line);
        line = FIXEDTEXT::trimRight(line);
        if (line.empty()) line.push_back(' ');
        if (k > 1) text.push_back('\n');
        text += line;
    }
    if (text.size() > 1000) text.resize(1000);
    // A warning ("Warning: ...", the word of both catalogs) is noted as
    // one: it tells what was passed over, not what was written.
    const std::string lead = FIXEDTEXT::trimLeft(text);
    const bool warning = lead.starts_with("Warning") || lead.starts_with("Warnung");
    // Questions are not noted here; the other kinds are, with the title and text as already
    // converted and cut.
    if (kind != 3 && kind != 4) QUESTIONS::said(text, warning, title);
    putProgressAside();
    return SCREEN::backend().messageBox(title, text, kind);
}

void GRWFOCUS(int32_t unit) {
    // Unit 6 passes without a lookup, since the standard output's window need not have been opened
    // through openTextWindow.
    if (unit == 6 || SCREEN::textWindow(unit) != nullptr) SCREEN::backend().focus(unit);
}

int32_t messageKind(std::string_view line) {
    const std::string lead = FIXEDTEXT::trimLeft(line);
    // Leading blanks are ignored but case counts: "  Error: x" gives 1, "error: x" gives 2.
    return lead.starts_with("Error") || lead.starts_with("Fehler") ? 1 : 2;
}

bool windowAffirm(std::string_view text, int32_t mode) {
    if (mode == 1) {
        // The blank first line makes GRWMESSG use the program's name as title. GRWMESSG also puts
        // the progress window aside, so this branch does not.
        const std::string lines[2] = {std::string(160, ' '), FIXEDTEXT::fit(text, 160)};
        GRWMESSG(lines, 2, messageKind(text));
        return true;
    }
    putProgressAside();
    // An installed dialog takes precedence over whichever backend is in use, the headless one
    // included.
    if (dialogHooks().affirm != nullptr) return dialogHooks().affirm(text, mode);
    const SCREEN::ButtonWords words = SCREEN::buttonWords();
    return SCREEN::backend().yesNoDialog(text, words.yes, words.no);
}

DialogHooks& dialogHooks() {
    return g_dialogHooks;
}

void setProgressAsideHook(ProgressAsideHook hook) {
    g_progressAside = hook;
}

}  // namespace TLV

VELDRA_SUBSYSTEM(toolbox_screen, SCREEN::reset)
VELDRA_SUBSYSTEM_STATE(toolbox_screen, SCREEN::screenState)
