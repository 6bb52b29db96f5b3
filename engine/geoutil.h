// Engine utilities of the console, text fields and code pages, and the
// run-wide magnifier code mode.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------
// Magnifier code mode: narrow (magnifiers 1 to 31 written as one character)
// or wide (numbers up to 99). Narrow until the input driver decides.
enum class MagnifierMode { Narrow, Wide };
extern MagnifierMode MAGNIFIER_MODE;

// ---------------------------------------------------------------------------
// Console prompts, pauses and progress.

// Writes an empty line, then by mode: 1 the text (when not blank) and the
// Enter prompt, waiting for a line; 2 the text; 3 the text, also to the
// protocol file. Always true.
bool DAFFIRM(std::string_view text, int32_t mode);
// Writes the text (when not blank), prompts for Enter and waits for a line.
void GEOPAUSE(std::string_view text);
// Shows or extends the progress line of a caption.
void GEOWORK(std::string_view caption, float percent);
// Returns the progress line to its start state (tests).
void resetGeowork();
// Lets the user pick names of 12 characters by pattern ("?" one character,
// "*" any tail); the picked names stand first in selected, in list order.
void GEOSELCT(std::span<const std::string> names, int32_t n, std::span<std::string> selected, int32_t& count,
              int32_t& status);

// ---------------------------------------------------------------------------
// Text fields, numbers and code pages.

// Take the next integer, real or double token from the front of the text and
// remove it. flag 0 success (or empty text), -1 a token that is not a number.
void GEOINT(std::string& text, int32_t& value, int32_t& flag);
void GEOREA(std::string& text, float& value, int32_t& flag);
void GEOREA8(std::string& text, double& value, int32_t& flag);
// Cleans a line read from a text file (first CR, first Ctrl-Z and every tab
// become blanks) and copies it to cleaned (cut or padded to cleaned's length;
// an empty cleaned takes the line's length).
void GEOLINE(std::string& line, std::string& cleaned);
// True when the first 128 characters are equal without regard to case.
bool GEOEQUAL(std::string_view first, std::string_view second);
// Windows code page letters to console code page 850 letters. The target
// takes the source's length when it is empty.
void GEOANTOAS(std::string_view source, std::string& target);
// Umlauts and sharp s written as two ASCII letters, backslashes as slashes,
// colons pulled back to keep their column. The target takes the source's
// length when it is empty.
void GEOASTOAT(std::string_view source, std::string& target);

// ---------------------------------------------------------------------------
// Writes into result (of its own length; width when empty) the text centred
// in width columns: (width - n) div 2 blanks, the text without trailing
// blanks, the same number of blanks, the rest blank.
void GEOCENTR(int32_t width, std::string_view text, std::string& result);

// ===========================================================================
// Dates and model time
// (section DATES: its declarations follow this comment)
// ===========================================================================

// Time is counted in seconds. Absolute times count whole days from 1900 so
// that 1 January 1900 is 86400 s; model time is the absolute time minus the
// model reference date. Dates are written as the 10-character text
// dd.mm.yyyy.

// Absolute time of the model's start (set by the input driver).
extern double MODEL_REFERENCE_DATE;
// Non-zero when the run is coupled with ArcEGMO: times then become whole
// days by cutting instead of rounding.
extern int32_t ARCEGMO_SWITCH;
// Returns the reference date and the ArcEGMO switch to 0 (tests).
void resetModelTime();

// True for years divisible by 4 and not by 100, or divisible by 400.
bool ISLEAPYEAR(int32_t year);
// Mode 1 reads the date text (a blank day or month tens digit becomes "0")
// and sets the absolute time, 0 for a date that is not valid; any other mode
// writes the date text of the absolute time (blank after the year 9999).
void GEODAD(std::string& date, double& time, int32_t mode);
// As GEODAD for model time in single and double precision.
void GEODAT(std::string& date, float& time, int32_t mode);
void GEODATD(std::string& date, double& time, int32_t mode);
// Writes the date of the model time as yyyymmdd into the first eight
// characters of name (at least eight long afterwards), the rest blank.
void SAVTIME(float time, std::string& name);

// ===========================================================================
// File copy, configuration items and hydrograph legend texts
// (section FILECOPY: its declarations follow this comment)
// ===========================================================================

// ===========================================================================
// Grid keys and cell names
// (section GRIDKEYS: its declarations follow this comment)
// ===========================================================================

// ===========================================================================
// Layer overlap check and numeric routines
// (section NUMERIC: its declarations follow this comment)
// ===========================================================================

// ===========================================================================
// Polygon geometry and clipping
// (section POLYGON: its declarations follow this comment)
// ===========================================================================

// ===========================================================================
// Axis scaling
// (section AXIS: its declarations follow this comment)
// ===========================================================================

// ===========================================================================
// Timed phase calls, banner and project choice
// (section STARTUP: its declarations follow this comment)
// ===========================================================================

