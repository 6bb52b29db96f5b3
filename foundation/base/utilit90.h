// File, clock, text and console utilities shared by the whole engine:
// file units, logical file names, text packing and number texts, case
// conversion, the current date and yes/no questions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>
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
// Reads one line of an open file without its '\n', keeping its first keep
// characters (the rest of a longer line is skipped); false when nothing was
// left to read.
bool readLine(std::FILE* file, std::string& line, size_t keep = std::string::npos);
// Closes every unit and resets the search start of LUNTMP (tests).
void reset();
}  // namespace UNITS

// A free file unit, 1 to 50, never 5 or 6.
int32_t LUNTMP();

// Deletes the file when it exists; status 0 also when it does not. A folder
// of that name is left alone (status 0).
void FILEDELETE(std::string_view file, int32_t& status);
// Renames old to new, replacing an existing file of the new name.
void FILRENAM(std::string_view oldPath, std::string_view newPath, int32_t& status);
// True when the file exists, can be read and the first 10 characters of its
// first line equal text (blank-padded comparison).
bool FILEXIST(std::string_view file, std::string_view text);

// ---------------------------------------------------------------------------
// Logical file names of the project's file-name table "filname".

// The table is found by its exact name in the current folder, else in the
// installation folder. Keys are compared without regard to case; values keep
// their case (they are paths on a case-sensitive file system). Lines may end
// in CR LF or LF.

// Looks the logical name up and returns its value without trailing blanks;
// sp and blk receive the numbers of the options "sp(n)" and "blk(n)" (0 when
// absent). A line with "path(folder)" sets the path-option folder. A key the
// table lacks is an error (FILNAM 10), except "arcegmo" (empty value,
// status 0); a missing table FILNAM 1, a bad line FILNAM 20.
void FILENAME(std::string_view name, std::string& value, int32_t& sp, int32_t& blk, int32_t& status);
// FILENAME without its messages: true with the value when the table gives
// the name a value, false (value empty) otherwise.
bool LOGICALNAMEGIVEN(std::string_view name, std::string& value);
// FILENAME with the table looked for first in the given folder (the current
// folder for FILENAME), then as PATHNAME finds it.
void lookUpLogicalName(std::string_view folder, std::string_view name, std::string& value, int32_t& sp,
                       int32_t& blk, int32_t& status);
// Folder of the most recent "path(" option seen by FILENAME (empty when none).
const std::string& PATHOPTION();
// Full path of an installation file: the file in the current folder when it
// is there; else under the installation folder when the current folder lies
// inside one (a folder named "talveron", not tested for the file), else in
// the installation folder of the running program; empty when none of them
// holds it.
void PATHNAME(std::string_view file, std::string& path);
// The full paths in which PATHNAME looks for the file, in its order: the
// current folder's, then the installation folder's (of the current folder,
// else of the running program when it lies in one).
std::vector<std::string> PATHNAMEPLACES(std::string_view file);
// Search below a folder for a file of exactly the given name: pattern is the
// folder, the separator and "*". SEARCHFIL3 searches the folder's files,
// SEARCHFIL2 also its subfolders, SEARCHFIL1 two levels of subfolders. path
// is empty when nothing was found.
void SEARCHFIL1(std::string_view pattern, std::string_view file, std::string& path);
void SEARCHFIL2(std::string_view pattern, std::string_view file, std::string& path);
void SEARCHFIL3(std::string_view pattern, std::string_view file, std::string& path);
// A file name taken from input (a table field, a settings file) joined to
// the folder it belongs in. True with path = folder + name, lexically
// normalised, when the name stays in the folder: not absolute (no leading
// separator, no drive letter), no ".." that climbs above the folder and,
// where parts of the path exist, no symbolic link that leads out of it
// (the folder itself may be reached through links). The separators "/" and
// "\\" both count. An empty name stays (path = the folder).
// With links followed, only the name's own text counts (no absolute path,
// no ".." above the folder): a folder the user linked inside the folder on
// purpose (a result folder on another disk) is taken as part of it.
bool nameStaysInFolder(std::string_view folder, std::string_view name, std::string& path,
                       bool linksFollowed = false);
// nameStaysInFolder with its message: false after FILNAM 50 naming the name
// and the folder, with a positive status.
bool PATHINFOLDER(std::string_view folder, std::string_view name, std::string& path, int32_t& status,
                  bool linksFollowed = false);
// Subfolders of a folder (pattern: the folder, the separator and "*.*"),
// the parent folder as "<-" (except at the root of the file system), sorted
// by character codes, each cut or blank-padded to the length of names[0]
// (0: kept whole). count: capacity on entry, number of names on return (at
// least 1: one blank name when there are none).
void GETDIRNM(std::string_view pattern, std::span<std::string> names, int32_t& count);
// The current folder (cached after the first call; its case is kept).
void GIBCWD(std::string& folder);
// Forgets the cached current folder (start of a run, tests).
void resetCurrentFolder();
// Forgets the path-option folder as well (tests).
void resetFilename();

// ---------------------------------------------------------------------------
// Text packing: four characters per 32-bit integer, first character in the
// most significant byte; a first byte above 127 gives the negative of the
// group's value with the top bit cleared.
void MOVCTI(std::string_view text, std::span<int32_t> values, int32_t n);
// One group of MOVCTI: the four character codes (0 to 255) packed.
inline int32_t MOVCTI4(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
    const auto low = static_cast<int32_t>(((c0 & 0x7F) << 24) | (c1 << 16) | (c2 << 8) | c3);
    return c0 >= 128 ? -low : low;
}
// Inverse of MOVCTI: blanks the first n characters of text (growing it to n
// when shorter) and unpacks the integers into them.
void MOVITC(std::span<const int32_t> values, std::string& text, int32_t n);

// A number written into a 20-character text: kind 1 integer (iW), kind 2
// real (1peW.D), kind 3 real (fW.D), right-aligned in the first W =
// min(width, 20) characters. The word holds the integer or the bit pattern
// of the single-precision real. A number that does not fit W at its
// decimals is written with fewer decimals, and one that does not fit even
// without them is written whole from the first character on, longer than
// W (and the result longer than 20 where it needs): encodedField gives the
// number's text either way. A value that is no number is written as its
// name ("NaN", "Infinity", "Inf").
std::string ENCODE(int32_t word, int32_t kind, int32_t width, int32_t decimals);
// As ENCODE; kind 3 is written again with one more decimal when the second
// character of the first result is blank.
std::string ENCODEN(int32_t word, int32_t kind, int32_t width, int32_t decimals);
// The number of a result of ENCODE or ENCODEN written with that width: its
// first min(width, 20) characters, or the whole number where it is longer.
std::string encodedField(std::string_view encoded, int32_t width);

// A number in exponent form with one digit before the point (1PEw.d): the
// text right-aligned in width columns; with fewer decimals where it does
// not fit, and without any, longer than width, where not even that fits.
// An exponent of three digits is written without the letter E
// (1.00000+100).
std::string exponentText(double value, int32_t width, int32_t decimals);
// A number in exponent form with its digits after the point (Ew.d: 0.12345E+01),
// right-aligned in width columns (the 0 before the point left out when it
// does not fit; then fewer digits, at least one, and that text longer than
// width where not even it fits). An exponent of three digits is written
// without the letter E (0.10000+101).
std::string fractionExponentText(double value, int32_t width, int32_t decimals);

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

// Raw copies of n bytes, four-byte or eight-byte words; nothing for n <= 0.
// Source and destination may overlap: the destination receives the bytes
// the source held before the copy. The memory store's copies (MEMATB,
// MEMATB4, MEMATB8) are these.
void MOVATB(const void* source, void* destination, int64_t n);
void MOVATB4(const void* source, void* destination, int64_t n);
void MOVATB8(const void* source, void* destination, int64_t n);

// Short number label of contour and line graphics: at most 10 characters and
// a leading "-" for negative values (0, 12.5, 0.25, 1.235E+5, ...).
void GETENCOD(float value, std::string& text);
void ISOENCOD(float value, std::string& text);
// Joins two to five texts, each without trailing blanks but at least one
// character; the first 128 characters of the result. ISOKET4 keeps its
// second text whole when the first text is "LB".
std::string ISOKET2(std::string_view a, std::string_view b);
std::string ISOKET3(std::string_view a, std::string_view b, std::string_view c);
std::string ISOKET4(std::string_view a, std::string_view b, std::string_view c, std::string_view d);
std::string ISOKET5(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                    std::string_view e);
// Length without trailing blanks.
int32_t LENGTH(std::string_view text);
// Visible length of a label text: LENGTH less the markup characters [ ] { }.
int32_t LENGTH_S(std::string_view text);
// Replaces every character old by new within the text's length without
// trailing blanks.
void REPLCHAR(char oldChar, char newChar, std::string& text);
// Direction of the vector (dx, dy) in degrees, 0 to below 360, counted
// counter-clockwise from the x axis.
float WINKEL(float dx, float dy);

// ---------------------------------------------------------------------------
// Clock.
// Today's date; the date of SOURCE_DATE_EPOCH (seconds since 1970, UTC)
// when that is set.
void GIBDAT(int32_t& year, int32_t& month, int32_t& day);
void GIBTIM(int32_t& hour, int32_t& minute, int32_t& second, int32_t& hundredths);
// The time of day that a file written now carries (the header of a saved
// array): the time of SOURCE_DATE_EPOCH (UTC, hundredths 0) when that is
// set, as GIBDAT takes its date, else the clock's (GIBTIM). The clock
// readers below keep the clock.
void stampTime(int32_t& hour, int32_t& minute, int32_t& second, int32_t& hundredths);
// Time of day in seconds; one day is added when the clock went back since the
// previous call (a run over midnight).
void GIBTIMSC(float& seconds);
// Hundredths of a second since the first call (which returns 0).
int32_t MUHR();
// Returns after at least the given number of seconds.
void WARTE(float seconds);
// Returns the clock readers to their start state (tests).
void resetClock();
// Timing table: code 1 starts, 2 stops the named timer (names compared over
// 10 characters, case counts), 3 prints the table.
void GEOTIME(int32_t code, std::string_view name);
// Empties the timing table (tests).
void resetGeotime();

// ---------------------------------------------------------------------------
// Console questions.

// Unattended mode (RUN.unattended, runsettings.h): while on, AFFIRM answers
// every question with its default. Cleared at the start of a run, switched on
// by "#run" and the output menu, switched off by Escape.

// Asks a yes/no question unless the unattended mode is on (then the default
// is returned at once; a waiting Escape ends the unattended mode first).
bool AFFIRM(std::string_view question, bool defaultAnswer);

// Asks a yes/no question on the console (always, also when unattended) and
// returns the answer; Enter alone and the end of input give the default.
bool AFFIRMW(std::string_view question, bool defaultAnswer);

// The question of AFFIRM and AFFIRMW: the question (cut to width) and the
// hint " (Y/n) ?", " (y/N) ?" (German "J" and "j") in a prompt of width
// characters, written after plainLetters when the console shows no umlauts;
// lines are read until one begins with a yes (J, j, Y, y), a no (N, n) or a
// blank, which gives the default as the end of input does. asked, when
// given, receives the prompt as it was written (without its leading blank).
bool askYesNo(std::string_view question, bool defaultAnswer, size_t width,
              void (*plainLetters)(std::string_view, std::string&), std::string* asked = nullptr);

// True when somebody can answer at the console: standard input is a
// terminal and the run is neither unattended nor called by PEST.
bool PERSONATCONSOLE();
// Before the program ends on a fatal error: writes the prompt (when not
// blank) and waits for Enter, but only when a person can answer.
void ABORTPAUSE(std::string_view prompt);
// The pause after a report of the run (GEOPAUSE where nobody may be at the
// console): writes the text (when not blank) as GEOPAUSE does, then prompts
// for Enter and waits only when a person can answer; an unattended run,
// one whose input is not a terminal and a model call of PEST go on at once.
void REPORTPAUSE(std::string_view text);

// The first character of the next line typed (blank for an empty line and at
// the end of input).
char INKEY();
// True when a key press was waiting and it was Escape; the key is consumed.
void ESCKEY(bool& escape);
// Consumes a waiting key press; Escape switches the unattended mode off.
void GEOBREAK();
// Reads a command key or a short text without echo of the keys: a cursor key
// pressed first gives its two-character code ("u ", "d ", "l ", "r ", "t ",
// "b ", "o ", "p ", "i "); Enter ends the text. The text keeps its length.
// Ctrl-C ends the program; Escape asks whether to end it.
void INSKEY(std::string& key);
// Clears the console.
void CLS();
void CLEARTXT();
// Sounds the console bell.
void TON();
// Runs a command line through the system's shell and waits for its end;
// failures are ignored.
void TLVSYS(std::string_view command);
// Runs a program with the given argument vector (the first names the
// program, found on the search path unless it holds a slash), never through
// a shell, and waits for its end. Returns 0 when it ran (exitCode: its exit
// code, 128 + the signal number when a signal ended it), else the system's
// error number of the failed start.
int32_t runAndWait(std::span<const std::string> arguments, int32_t& exitCode);
// The same with the program started in the given working folder (the
// caller's own folder does not change).
int32_t runAndWait(std::span<const std::string> arguments, int32_t& exitCode, const std::string& workingFolder);

// ---------------------------------------------------------------------------
// Console menus. Each draws a box of 80 columns and reads the answer; Enter
// or "0" is "return" (0), "e" is "exit" (-1); the end of input is "return".

// Numbered items; the chosen item number 1 to N.
int32_t DIASEL(std::string_view title, std::span<const std::string> items, int32_t n);
// Items whose first three characters hold their own number; the position of
// the item with the typed number (the typed number when none carries it).
int32_t DIASELUP(std::string_view title, std::span<const std::string> items, int32_t n);
// One number or a range "a-b": first 1 to N (0 return, -1 exit), last 0 or
// the end of the range.
void DIASEL20(std::string_view title, std::span<const std::string> items, int32_t n, int32_t& first,
              int32_t& last);
// Table of five command keys with labels of two lines (10 characters each);
// the chosen key 1 to 5 (only keys whose first label is not blank).
int32_t DIAKEY5(std::string_view title, std::span<const std::string, 5> labels1,
                std::span<const std::string, 5> labels2);
