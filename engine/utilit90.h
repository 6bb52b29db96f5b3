// File, clock, text and console utilities shared by the whole engine:
// file units, logical file names, text packing and number texts, case
// conversion, the current date and yes/no questions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------
// File units 1 to 50 (5 and 6 are the console and never handed out). A unit
// is connected while a file is open on it.
namespace UNITS {
constexpr int32_t kFirstUnit = 1;
constexpr int32_t kLastUnit = 50;

bool connected(int32_t unit);
std::FILE* handle(int32_t unit);
// Name of the file connected to the unit (empty when none).
const std::string& name(int32_t unit);
// Opens the path with the given fopen mode on the unit; false on failure.
bool open(int32_t unit, const std::string& path, const char* mode);
// Closes the unit; with remove the file is deleted after closing. Returns
// false when closing or deleting failed.
bool close(int32_t unit, bool remove = false);
// Closes every unit and resets the search start of LUNTMP (tests).
void reset();
}  // namespace UNITS

// A free file unit, 1 to 50, never 5 or 6.
int32_t LUNTMP();

// Deletes the file when it exists; status 0 also when it does not.
void FILEDELETE(std::string_view file, int32_t& status);
// Renames old to new, replacing an existing file of the new name.
void FILRENAM(std::string_view oldPath, std::string_view newPath, int32_t& status);

// ---------------------------------------------------------------------------
// Logical file names of the project's file-name table "filname".

// Looks the logical name up and returns its value (lower case, without
// trailing blanks). A name the table does not hold gives an empty value with
// status 0; a missing or unreadable table gives a FILNAM message and a
// positive status.
void FILENAME(std::string_view name, std::string& value, int32_t& sp, int32_t& blk, int32_t& status);
// Full path of an installation file, empty when it was not found.
void PATHNAME(std::string_view file, std::string& path);
// The current folder in lower case (cached after the first call).
void GIBCWD(std::string& folder);
// Forgets the cached current folder (start of a run, tests).
void resetCurrentFolder();

// ---------------------------------------------------------------------------
// Text packing: four characters per 32-bit integer, first character in the
// most significant byte; a first byte above 127 gives the negative of the
// group's value with the top bit cleared.
void MOVCTI(std::string_view text, std::span<int32_t> values, int32_t n);
// Inverse of MOVCTI: blanks the first n characters of text (growing it to n
// when shorter) and unpacks the integers into them.
void MOVITC(std::span<const int32_t> values, std::string& text, int32_t n);

// A number written into a 20-character text: kind 1 integer (iW), kind 2
// real (1peW.D), kind 3 real (fW.D). The word holds the integer or the bit
// pattern of the single-precision real.
std::string ENCODE(int32_t word, int32_t kind, int32_t width, int32_t decimals);
// As ENCODE; kind 3 is written again with one more decimal when the second
// character of the first result is blank.
std::string ENCODEN(int32_t word, int32_t kind, int32_t width, int32_t decimals);

// Bit pattern of a single-precision real, as message values carry it.
int32_t realWord(float value);

// Letters a-z to A-Z (CAPSLK) or A-Z to a-z (UNCAPSLK) in place.
void CAPSLK(std::string& text);
void UNCAPSLK(std::string& text);

// Copies n bytes of text into a byte buffer (MOVCTL) or min(n, text length)
// bytes of a buffer into the start of text (MOVLTC); nothing for n <= 0.
void MOVCTL(std::string_view text, std::span<unsigned char> bytes, int32_t n);
void MOVLTC(std::span<const unsigned char> bytes, std::string& text, int32_t n);

// Size of a file in bytes, 0 when the inquiry fails.
int64_t GETFILLN(std::string_view file);

// ---------------------------------------------------------------------------
// Clock.
void GIBDAT(int32_t& year, int32_t& month, int32_t& day);
void GIBTIM(int32_t& hour, int32_t& minute, int32_t& second, int32_t& hundredths);
// Timing table: code 1 starts, 2 stops the named timer (names compared over
// 10 characters, case counts), 3 prints the table.
void GEOTIME(int32_t code, std::string_view name);
// Empties the timing table (tests).
void resetGeotime();

// ---------------------------------------------------------------------------
// Console questions.

// Unattended mode: while on, AFFIRM answers every question with its default.
// Cleared at the start of a run, switched on by "#run" and the output menu,
// switched off by Escape.
extern bool UNATTENDED_MODE;

// Asks a yes/no question unless the unattended mode is on (then the default
// is returned at once; a waiting Escape ends the unattended mode first).
bool AFFIRM(std::string_view question, bool defaultAnswer);

// Asks a yes/no question on the console (always, also when unattended) and
// returns the answer; Enter alone and the end of input give the default.
bool AFFIRMW(std::string_view question, bool defaultAnswer);
