// Message catalog, protocol file and error traceback.
//
// Every message of the engine goes through CATMESS: a section name and a
// message number select a text of the English or German catalog, whose
// bracketed placeholders are filled from a list of 32-bit value words. The
// message goes to the console (coloured by kind when colours are on) and to
// the protocol file. A failing routine shows its message, calls CATERR with
// its own lower-case name and returns a positive status; every caller adds
// its name in turn, and the program name prints the traceback.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

// Shows a catalog message. Status 4 for an error message (and for a failure
// of the catalog itself), 0 for a warning or an information.
void CATMESS(std::string_view section, int32_t number, std::span<const int32_t> values, int32_t count,
             int32_t& status);

// Adds a routine name to the error traceback; the program name prints it.
void CATERR(std::string_view name);

// Blanks the traceback, sets the program name and, with openProtocol, opens
// the protocol file named by the logical name "catpro" and writes its banner.
// A protocol of an earlier run becomes the backup (the name with its last
// character replaced by "m"), replacing an older backup without a question;
// with the state's appendProtocol set it is kept and written on instead.
void CATINI(std::string_view programName, bool openProtocol);

// Writes one line (without trailing blanks) to the protocol file when open.
void CATLIN(std::string_view line);

// Line array of a catalog section: at most 1,024 lines of 81 characters
// (a section's lines past it could not be found; the catalog's tests hold
// every section within it).
using CatalogLines = std::array<std::string, 1024>;

// Fills the lines of a section from the provider of the current language.
void CATERTXT(std::string_view sectionKey, CatalogLines& lines, int32_t& count);

namespace ERRORLOGMOD {

// Writes a line to the protocol file (when open) and to the console.
void OUTMESS(std::string_view line);
// Closes the protocol file.
void CATCLS();
// The message of the catalog left in the protocol and on the console when
// an ending signal (interrupt, termination, hang-up, quit) ends the program
// while the protocol is open: composed now in the run's language for each
// of the signals (the signal's name, 8 characters, its one value) and
// written by the signal's handler (safefile.h), after the files of
// replacements under way are gone. Closing or opening the protocol clears
// it. Nothing when the protocol is not open or the catalog has no such
// message.
// With numberWhenPlaced, that message is written in its place once the
// program has put the set of files in place that it keeps back until its
// end (SAFEFILE::setSignalNoteVariant).
void noteSignalEnd(std::string_view section, int32_t number, int32_t numberWhenPlaced = 0);
// The kind letters of the catalog's placeholders: i, e, f numbers, a a
// text of the field's width, r a magnifier text, t a text shown without the
// blanks that pad it (a time or a name in the middle of a sentence: the
// line shrinks and the columns after it move back).
inline constexpr std::string_view kCatalogKinds = "iefart";
// Decodes one placeholder field from "[" to "]": kind 1 to 6 (kCatalogKinds),
// decimals; status 4 after "Error  6 in CATERR: Incorrect format found".
void CATDEC(std::string_view field, int32_t& kind, int32_t width, int32_t& decimals, int32_t& status);

// The catalog's own fault lines, the same in both languages.
inline constexpr std::string_view kError4 = "Error  4 in CATERR: Error number is incorrect";
inline constexpr std::string_view kError5 = "Error  5 in CATERR: Incorrect values found";
inline constexpr std::string_view kError6 = "Error  6 in CATERR: Incorrect format found";

// What is wrong with a placeholder field: nothing; no kind letter between
// its brackets (or fewer than three columns); a width that is not the
// field's own or a character that does not belong.
enum class FieldFault { None, NoKind, BadFormat };
// Decodes a field from "[" to "]" of the given width: any blanks, a kind
// letter, the width in digits, optionally "." and the decimals, any blanks.
// kinds lists the letters accepted; kind is the letter's position + 1.
FieldFault decodeField(std::string_view field, std::string_view kinds, int32_t width, int32_t& kind,
                       int32_t& decimals);

// What stopped the filling of a message line.
enum class LineFault { None, MissingValues, BadField, OpenField };
// Fills the placeholders of a catalog line that lie within its 1-based
// columns firstColumn..lastColumn (the line holds at least lastColumn
// characters). Values are taken from word consumed on: a numeric field one
// word (written by ENCODEN), a text field of width W (W - 1) / 4 + 1 words of
// packed text. A number wider than its field is written whole: the line
// grows by the difference and the columns after it move along; a text of
// kind t is written without its padding blanks. Stops at a field that needs a word beyond count
// (MissingValues), a field that does not decode (BadField, fieldFault says
// why) and a "[" left open at lastColumn (OpenField).
LineFault fillLine(std::string& line, int32_t firstColumn, int32_t lastColumn, std::span<const int32_t> values,
                   int32_t count, int32_t& consumed, std::string_view kinds, FieldFault& fieldFault);

// Length of the shared message text.
inline constexpr size_t kMessageTextLength = 300;

// Another program's way of showing the catalog's messages: when set,
// CATMESS hands every message to catmess, and CATERR hands the traceback to
// traceback (the names entered so far, the program's name last) instead of
// the engine's console and protocol lines.
struct Dialect {
    void (*catmess)(std::string_view section, int32_t number, std::span<const int32_t> values, int32_t count,
                    int32_t& status) = nullptr;
    void (*traceback)(std::span<const std::string> names) = nullptr;
};
// Shows the messages in the given way from now on (an empty dialect: the
// engine's own); reset() returns to the engine's own as well.
void useDialect(const Dialect& dialect);

// Shared state of the message machinery.
struct State {
    bool colour = false;                          // warnings and errors shown in colour
    bool repeat = false;                          // the last message was held back from the console
    bool protocolHoldBack = false;                // the last message was held back from the protocol too
    std::array<std::string, 5> historySection{};  // last five messages asked for, oldest first
    std::array<int32_t, 5> historyNumber{};
    bool diversionNotice = false;             // notice shown for the current run of repeats
    // While set, a message never counts as a repeat: the oldest history entry
    // compared is blanked first (a caller that shows one warning for each of
    // many items sets it, so that every one of them reaches the console).
    bool noRepeats = false;
    std::array<std::string, 50> traceback{};  // names handed to CATERR, upper case
    std::string programName;                  // 8 characters, upper case
    int32_t protocolUnit = 0;                 // 0 while no protocol file is open
    std::FILE* protocolFile = nullptr;        // the stream of the protocol's unit while open
    std::string protocolPath;                 // lower case
    // While set, CATINI keeps the protocol of the run before and appends to
    // it instead of making it the backup: a call that only writes files for
    // another program (PEST's control, template and command files) never
    // pushes the protocol of the real run out of the way.
    bool appendProtocol = false;
    Dialect dialect;                          // the engine's own while empty
    // The shared message text (kMessageTextLength characters, blank-padded):
    // routines compose a message here before they show it; the registry
    // modules compose their failures here and show nothing.
    std::string messageText = std::string(kMessageTextLength, ' ');
};

State& state();

// Replaces the whole shared message text: the text, cut or blank-padded to
// kMessageTextLength characters.
void setMessageText(std::string_view text);
// The shared message text (kMessageTextLength characters).
const std::string& messageText();

// Returns the module to its start state and closes an open protocol (tests).
void reset();

}  // namespace ERRORLOGMOD

// Builds a message's value list: integers, reals (as bit patterns) and texts
// packed four characters to a word.
class CatValues {
  public:
    CatValues& i(int32_t value);
    CatValues& r(float value);
    // A text of the given width (the placeholder's width), blank-padded or cut.
    CatValues& a(std::string_view text, int32_t width);
    // The place of a cell for a message that names it in words: its column,
    // row and layer in its grid, then the grid's magnifier (0: the global
    // grid), four integers.
    CatValues& cell(int32_t column, int32_t row, int32_t layer, int32_t magnifier);
    std::span<const int32_t> words() const { return {words_.data(), static_cast<size_t>(count_)}; }
    int32_t count() const { return count_; }

  private:
    std::array<int32_t, 128> words_{};
    int32_t count_ = 0;
};

// Shows a message with the values of a CatValues list.
inline void CATMESS(std::string_view section, int32_t number, const CatValues& values, int32_t& status) {
    CATMESS(section, number, values.words(), values.count(), status);
}
