// The tool box's window, as far as its foundation uses it: modal message
// boxes, the yes/no dialog, text windows (the progress window; unit 6 is the
// text window of the standard output) and the input focus.
//
// The screen window itself comes with the graphics of the tool box; until
// then, for runs without a window and for tests, a backend stands in for it.
// The headless backend, in use unless another is installed, writes boxes and
// text windows to standard output and reads the answers to questions from
// standard input. Tests install a backend that records what would be shown.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/geoutil_text.h"

namespace SCREEN {

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One text cell: its character and colours.
struct Cell {
    char character = ' ';
    Rgb text;
    Rgb background;
};

// A text window of the run time: a grid of text cells, the text position
// and the colours of what is written next. Rows and columns count from 1.
struct TextWindow {
    int32_t unit = 0;
    std::string file;   // the name it was opened with
    std::string title;  // shown in its frame
    int32_t columns = 0, rows = 0;
    std::vector<Cell> cells;  // row by row
    int32_t row = 1, column = 1;
    Rgb text{255, 255, 255};
    Rgb background;

    // The cell at a row and column (both in range).
    const Cell& at(int32_t row, int32_t column) const;
    // The characters of a row.
    std::string rowText(int32_t row) const;
    // Sets the grid's size; every cell blank in the background colour.
    void setSize(int32_t columns, int32_t rows);
    // Blanks every cell in the background colour; the position becomes 1, 1.
    void clear();
    // Moves the text position.
    void moveTo(int32_t row, int32_t column);
    // Writes the text from the position on in the present colours; what
    // passes the end of the row is dropped. The position moves behind it.
    void write(std::string_view text);
};

// The words of the buttons of the tool box's message boxes and questions
// in the installation's language (Windows-1252, as the tool box's texts):
// Close, Yes and No, German "Schlie\xDF" "en", "Ja" and "Nein". Every
// yes/no question of the tool box is labelled with these.
struct ButtonWords {
    const char* close;
    const char* yes;
    const char* no;
};
ButtonWords buttonWords();

// What stands in for the window.
class Backend {
  public:
    virtual ~Backend() = default;
    // A modal message box: kind 1 error icon, 2 information icon (both
    // answer true), 3 a yes/no question, 4 the same with No as the default
    // (true for Yes). The text's lines are separated by line feeds.
    virtual bool messageBox(std::string_view title, std::string_view text, int32_t kind) = 0;
    // The modal yes/no dialog with its two button labels: true for yes,
    // false for every other way of closing it.
    virtual bool yesNoDialog(std::string_view question, std::string_view yes, std::string_view no) = 0;
    // A text window was opened or drawn into; it shows this content now.
    virtual void textWindowShown(const TextWindow& window) = 0;
    // The text window on the unit is put out of sight (it stays open and
    // shows again with its next content); nothing by default.
    virtual void textWindowHidden(int32_t /*unit*/) {}
    // The input focus went to the window on the unit.
    virtual void focus(int32_t unit) = 0;
    // The pixel rectangle x1..x2, y1..y2 of the text window of the standard
    // output was filled with the palette colour.
    virtual void fillTextArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) = 0;
    // Whether a box's text is written to standard output as it is shown
    // (no box of a window stands for it).
    virtual bool boxesOnStandardOutput() const { return false; }
};

// Writes to standard output and reads from standard input (through the
// console layer): a box as its title and lines, a question with its answer
// hint (the answers to type, in lower case), a text window as one line of
// its title and the text of its rows
// whenever that text changes.
class HeadlessBackend : public Backend {
  public:
    bool messageBox(std::string_view title, std::string_view text, int32_t kind) override;
    bool yesNoDialog(std::string_view question, std::string_view yes, std::string_view no) override;
    void textWindowShown(const TextWindow& window) override;
    void focus(int32_t unit) override;
    void fillTextArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) override;
    bool boxesOnStandardOutput() const override { return true; }

  private:
    std::vector<std::pair<int32_t, std::string>> lastShown_;  // unit and the line written for it
};

// The backend in use.
Backend& backend();
// Installs a backend that the caller keeps alive (nullptr: the headless one).
void install(Backend* backend);
// True while a headless backend is in use (none installed, or one of the
// headless kind).
bool headless();

// Opens a text window on the unit under a file name and a title (a window
// already open on the unit is replaced); it has no cells until setSize.
TextWindow& openTextWindow(int32_t unit, std::string_view file, std::string_view title);
// The window open on the unit, nullptr when there is none.
TextWindow* textWindow(int32_t unit);
// Hands the window's present content to the backend.
void show(const TextWindow& window);
// Puts the window out of sight until it is shown again.
void hide(const TextWindow& window);
// Closes every text window and installs the headless backend (tests).
void reset();

}  // namespace SCREEN

namespace TLV {

// Shows one modal message box and returns its answer (see
// SCREEN::Backend::messageBox for the kinds). Line 1 is the title; a blank
// line 1 gives the program's name (CATINI) with its first letter in upper
// case and the others in lower case. Lines 2 to count, each through
// GEOASTOAN with its trailing blanks removed (a blank line keeps one blank),
// form the text, joined by line feeds, at most 1000 characters; the title is
// cut to 71.
bool GRWMESSG(std::span<const std::string> lines, int32_t count, int32_t kind);
// The icon kind of a message box for its first text line: 1 (error) for a
// message of an error ("Error: ...", German "Fehler: ..."), else 2.
int32_t messageKind(std::string_view line);
// Gives the input focus to the window open on the unit (nothing when none).
void GRWFOCUS(int32_t unit);
// The windows' implementation of DAFFIRM (geoutil_text.h), installed by
// useToolboxPrompts (tlv_progress.h). Mode 1: an information box with a
// blank line and the text; true. Mode 2: a yes/no question with "yes" the
// default, any other mode one with "no" the default (labelled with
// buttonWords: "Yes" and "No", in German "Ja" and "Nein"): true only when
// "yes" was chosen, so
// that Escape, the close box and a dialog that cannot be shown answer
// "no". The questions are the program's own dialogs once they are
// installed (dialogHooks); until then the backend's yes/no dialog asks.
bool windowAffirm(std::string_view text, int32_t mode);
// The one DAFFIRM, whichever namespace calls it.
using ::DAFFIRM;

// The tool box's own dialogs for the foundation's questions, installed by
// the launcher; an empty hook leaves the question to the backend's yes/no
// dialog.
struct DialogHooks {
    // The yes/no question of DAFFIRM modes 2 and above.
    bool (*affirm)(std::string_view text, int32_t mode) = nullptr;
};
DialogHooks& dialogHooks();

// Puts a job's progress window out of sight before a message box or a
// question opens (GRWMESSG, windowAffirm), so that no bar stands behind the
// box. The progress display (tlv_progress.h) installs it when a job's
// window opens; until then a box puts nothing aside.
using ProgressAsideHook = void (*)();
void setProgressAsideHook(ProgressAsideHook hook);

}  // namespace TLV
