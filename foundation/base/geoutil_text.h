// Console prompts, pauses and progress, text fields, numbers and code pages:
// the part of the engine utilities that the message catalog and the file
// routines use themselves. The rest of the utilities (dates, grid keys,
// geometry, axes, file copies, timed phases) is declared in geoutil.h.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------
// Console prompts, pauses and progress.

// The program's messages and questions (DAFFIRM) and its progress display
// (GEOWORK) are one interface with two implementations: the console's,
// which the engine uses, and the windows of the tool box, which installs
// its own (TLV::useToolboxPrompts) at start-up. Every caller reaches the
// installed one whatever namespace it calls from.
//
// DAFFIRM(text, mode): mode 1 shows the text and waits until the user has
// taken note of it; modes 2 and above put a yes/no question (2 with "yes"
// the default, 3 and above with "no" the default) and return true for
// "yes". Mode 3 also writes the text to the protocol file where the
// implementation has one.
bool DAFFIRM(std::string_view text, int32_t mode);
// GEOWORK(caption, percent): shows how far a job has got; a job starts with
// percent 0 and ends with 100.
void GEOWORK(std::string_view caption, float percent);

// The console's implementation. DAFFIRM writes an empty line, then by mode:
// 1 the text (when not blank) and the Enter prompt, waiting for a line; 2
// the text; 3 the text, also to the protocol file; it asks nothing and
// answers true, as a run that nobody watches goes on. GEOWORK writes the
// caption and a bar of blocks that grows with the percentage on one line.
bool consoleAffirm(std::string_view text, int32_t mode);
void consoleWork(std::string_view caption, float percent);

// The installed implementation. The console's stands here at the start
// and after SUBSYSTEM::resetAll() (with the machinery's last stage, so
// that a reset of the records alone keeps a program's own).
struct PromptServices {
    bool (*affirm)(std::string_view text, int32_t mode) = consoleAffirm;
    void (*work)(std::string_view caption, float percent) = consoleWork;
};
PromptServices& promptServices();
// Puts the console's implementation back (tests, resetAll()).
void resetPrompts();

// Writes the text (when not blank), prompts for Enter and waits for a line.
void GEOPAUSE(std::string_view text);
// Returns the console's progress line to its start state (tests).
void resetGeowork();
// Lets the user pick names of 12 characters by pattern ("?" one character,
// "*" any tail); the picked names stand first in selected, in list order.
// Each match is confirmed by the yes/no question ask (the console's
// AFFIRMW unless another is given).
using YesNoQuestion = bool (*)(std::string_view question, bool defaultAnswer);
void GEOSELCT(std::span<const std::string> names, int32_t n, std::span<std::string> selected, int32_t& count,
              int32_t& status, YesNoQuestion ask = nullptr);

// ---------------------------------------------------------------------------
// Text fields, numbers and code pages.

// Take the next integer, real or double token from the front of the text and
// remove it. flag 0 success (or empty text), -1 a token that is not a number.
// A token ends at the first blank or colon, after 20 characters at most.
// Integers read as the integer edit descriptor does (blanks ignored, an
// optional sign, digits; a comma ends the number early) up to a point;
// reals take a decimal comma, drop asterisks and read as the exponent edit
// descriptor without decimals does. GEOREA8 reports a blank text as not read
// (flag -1), and a text that begins with a colon gives flag -1 with the
// colon dropped, so that the next call moves on.
void GEOINT(std::string& text, int32_t& value, int32_t& flag);
void GEOREA(std::string& text, float& value, int32_t& flag);
void GEOREA8(std::string& text, double& value, int32_t& flag);
// Where the token readers of the two programs differ.
struct TokenRules {
    bool blankDoubleFails = true;  // GEOREA8 on a blank text: flag -1 (else 0)
    bool colonStays = false;       // a leading colon stays in the text: every further call fails alike
    // A token that holds a star is no number (flag -1, the token taken from
    // the text): what a writer puts for a number too wide for its field,
    // never read as a blank where a value is required.
    bool starsFail = false;
};
void GEOINT(std::string& text, int32_t& value, int32_t& flag, const TokenRules& rules);
void GEOREA(std::string& text, float& value, int32_t& flag, const TokenRules& rules);
void GEOREA8(std::string& text, double& value, int32_t& flag, const TokenRules& rules);
// A field read as the integer format of its width reads it: blanks anywhere
// are ignored, an optional sign before the digits, digits only; blanks alone
// read as 0. False (value 0) for any other text or a number beyond 32 bits.
bool readIntegerField(std::string_view field, int32_t& value);
// A field read as the real format of its width reads it (no implied
// decimals): blanks ignored, an optional sign, digits with an optional
// point, an optional exponent written with E, D or Q and a sign, or with a
// sign alone; blanks alone read as 0. A number too small for a double reads
// as 0. False (value 0) for any other text or a number beyond the double
// range. The token parsers and the dBase field readers share it.
bool readRealField(std::string_view field, double& value);
// Cleans a line read from a text file (first CR, first Ctrl-Z and every tab
// become blanks) and copies it to cleaned (cut or padded to cleaned's length;
// an empty cleaned takes the line's length).
void GEOLINE(std::string& line, std::string& cleaned);
// As GEOLINE, with the tabs left in the line and expanded in cleaned: a tab
// moves on to the column after the next multiple of tabStop (tabStop 1: a
// tab is one blank). An empty cleaned takes the length of the line or of
// the expanded line, whichever is longer.
void GEOLINE(std::string& line, std::string& cleaned, int32_t tabStop);
// True when the first 128 characters are equal without regard to case.
bool GEOEQUAL(std::string_view first, std::string_view second);
// The same for the first limit characters (trailing blanks never count).
bool GEOEQUAL(std::string_view first, std::string_view second, size_t limit);
// Windows code page letters to console code page 850 letters. The target
// takes the source's length when it is empty.
void GEOANTOAS(std::string_view source, std::string& target);
// Umlauts and sharp s written as two ASCII letters, backslashes as slashes,
// colons pulled back to keep their column. The target takes the source's
// length when it is empty.
void GEOASTOAT(std::string_view source, std::string& target);

// ---------------------------------------------------------------------------
// Code pages: the German letters and the micro sign in the Windows code page
// 1252 and the DOS code page 850, and the two kinds of conversion built on
// them. Both programs convert with these; each has its own maps.

struct CodePageLetter {
    unsigned char windows;  // Windows code page 1252
    unsigned char dos;      // DOS code page 850
    const char* plain;      // two plain letters ("ae", ..., "ss"); the micro sign has none
};
// a, o, u umlaut, A, O, U umlaut, sharp s and the micro sign, in this order.
const std::array<CodePageLetter, 8>& codePageLetters();

namespace CODEPAGE {

// One byte for each byte.
using ByteMap = std::array<unsigned char, 256>;
// A map that keeps every byte.
ByteMap identity();
// The letters' Windows bytes to their DOS bytes, or back.
ByteMap windowsToDos();
ByteMap dosToWindows();
// The source up to its last non-blank character, byte for byte through the
// map, into the target (blank-padded to its own length; the source's length
// when it is empty).
void mapBytes(std::string_view source, std::string& target, const ByteMap& map);

// A replacement text (none, one or two characters) for each byte; an empty
// one keeps the byte.
using Transcription = std::array<std::string, 256>;
// The source up to its last non-blank character, each byte replaced by its
// text, into the target (blank-padded to its own length; the source's length
// when it is empty; what falls beyond it is dropped). Every two-character
// replacement moves the rest of the line one place to the right; a colon
// behind one or two blanks is pulled back over as many of them as such
// replacements have pushed it, so that columns of "name  : value" lines stay.
void transcribe(std::string_view source, std::string& target, const Transcription& rules);
// Rules that write the umlauts and sharp s of a code page (the DOS one, or
// the Windows one) with their two plain letters, the micro sign as given
// and a backslash as a slash.
Transcription plainLetters(bool dos, std::string_view micro);

// The text with every micro sign that a user's table may hold written as
// the Windows byte 0xB5: the Windows code page 1252 (and Latin-1) 0xB5, the
// DOS code pages 437 and 850 0xE6, UTF-8 0xC2 0xB5 and the Greek small mu
// of UTF-8 0xCE 0xBC. So "\xE6g/l", "\xC2\xB5g/l" and "\xB5g/l" all read
// as micrograms per litre.
std::string windowsMicro(std::string_view text);

}  // namespace CODEPAGE

// ---------------------------------------------------------------------------
// Writes into result (of its own length; width when empty) the text centred
// in width columns: (width - n) div 2 blanks, the text without trailing
// blanks, the same number of blanks, the rest blank.
void GEOCENTR(int32_t width, std::string_view text, std::string& result);
