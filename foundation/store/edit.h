// Console line editor over text arrays of the memory store (character
// arrays of 72-character lines). It shows numbered lines, takes one-line
// commands, edits a working copy "*editor*" and writes the result back into
// the store or into a file. Any other array is edited in its text form and,
// when its first line is still a header line, turned back into the typed
// array on saving.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace EDITMOD {

enum class Origin { None, StoreArray, File };

// Kinds of command lines.
enum class Command {
    Bottom,
    Change,
    Catalogue,
    Copy,
    Delete,
    Down,
    End,
    Find,
    Help,
    Input,
    Insert,
    List,
    Move,
    Output,
    Quit,
    Read,
    Save,
    Top,
    Up,
    Write,
    Overwrite,
    EndOfInput
};

struct State {
    bool hasText = false;                          // the working copy exists
    int32_t lineCount = 0;                         // lines in use
    int32_t current = 0;                           // current line
    bool modified = false;                         // changed since the last save
    Origin origin = Origin::None;                  // where the text came from
    std::string editedName = std::string(8, ' ');  // array loaded at the start or by "in"
    std::string fileName;                          // operand of the last "r"
    int32_t n1 = 0, n2 = 0, n3 = 0;                // line numbers of the last command that took numbers
    bool savedBinary = false;                      // binary-dump switch when the editor started
};

State& state();
// Returns the editor to its start state (tests).
void reset();

}  // namespace EDITMOD

// Runs the editor on the named array (blank: no text) from the start line
// (0: line 1) until "e" or "q", or the end of the console input.
void EDIT(std::string_view name, int32_t startLine, int32_t& status);

// Reads one command line: its kind, the right-aligned number of an
// overwrite (6 characters) and the operand text (72 characters). A line
// that is no command shows a message and the next one is read.
void EDITKO(EDITMOD::Command& type, std::string& number, std::string& operand, int32_t& status);
// Reads up to three line numbers from the front of the operand ("*" is the
// current line); n1 = -1 after a message for a bad number.
void EDITNU(std::string& operand, int32_t& n1, int32_t& n2, int32_t& n3, int32_t current, int32_t& status);
// Reads up to two texts, each a quoted text ('it''s') or one word. Returns
// false after the message for a quoted text without its closing apostrophe.
bool EDITTX(std::string_view operand, std::string& first, int32_t& firstLength, std::string& second,
            int32_t& secondLength, int32_t& status);
// Lists lines first..last of the working copy after clamping both.
void EDITL(int32_t copy, int32_t& first, int32_t& last, int32_t lineCount, int32_t& status);

// Editing commands on the working copy of the given catalogue index.
void EDITCH(int32_t copy, int32_t n1, int32_t n2, std::string_view oldText, int32_t oldLength,
            std::string_view newText, int32_t newLength, int32_t& lineCount, int32_t& current,
            int32_t& status);
void EDITCO(int32_t copy, int32_t n1, int32_t n2, int32_t n3, int32_t& lineCount, int32_t& current,
            int32_t& status);
void EDITDE(int32_t copy, int32_t n1, int32_t n2, int32_t& lineCount, int32_t& current, int32_t& status);
void EDITI(int32_t copy, int32_t& after, int32_t& lineCount, int32_t& current, std::string_view text,
           int32_t& status);
void EDITM(int32_t copy, int32_t n1, int32_t n2, int32_t n3, int32_t& lineCount, int32_t& current,
           int32_t& status);
