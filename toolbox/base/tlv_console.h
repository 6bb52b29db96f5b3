// Console prompts, clock and command line of the tool box.
//
// The engine's routines serve where they do the same (utilit90.h): TON (the
// bell), INKEY, GIBDAT, GIBTIM, GIBTIMSC (the time of day, monotonic over
// midnight), MUHR (the stopwatch in hundredths of a second), WARTE and
// WINKEL. The console is the text window of the standard output (unit 6).
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// Asks a yes/no question on the console: the question and " (Y/n) ?" or
// " (y/N) ?" (German "J" and "j"; the capital marks the default) in a prompt
// of 80 characters, the question spelt with plain letters (GEOASTOAT) while
// the console shows no umlauts. An empty line, and the end of input, give
// the default; J, j, Y and y give true, N and n false; any other answer is
// read again. AFFIRMW is the same question.
bool AFFIRM(std::string_view question, bool defaultAnswer);
bool AFFIRMW(std::string_view question, bool defaultAnswer);
// pressed -1 when a key was waiting and it was Escape (the escape request of
// TLVDATA is then set to -1), else 0. Never waits.
void ESCKEY(int32_t& pressed);
// Gives the focus to the console and clears it.
void CLS();
void CLEARTXT();
// Gives the focus to the console and fills the text cells of rows
// firstRow..lastRow and columns firstColumn..lastColumn (from 1; a cell is
// 8 by 12 pixels) with colour 7.
void CLEARBOX(int32_t firstRow, int32_t lastRow, int32_t firstColumn, int32_t lastColumn);

// stamp(1) = year * 10000 + month * 100 + day, stamp(2) = hour * 1000000 +
// minute * 10000 + second * 100 + hundredths, of now (one reading of the
// clock) or of the given local time and milliseconds.
void DATUMI(std::span<int32_t, 2> stamp);
void DATUMI(const std::tm& local, int32_t milliseconds, std::span<int32_t, 2> stamp);

// Keeps the program's command-line arguments (the program's entry).
void setCommandLine(int argc, const char* const* argv);
// Forgets the command line (the start state: no arguments).
void resetCommandLine();
// The first argument; nothing changes when there is none. An argument
// longer than a non-empty argument text blanks it and sets status 1;
// otherwise status 0. The text is blank-padded to its length (an empty text
// takes the argument as it is).
void GIBARG(std::string& argument, int32_t& status);
// Arguments 1 to n into arguments(1..n), all blanked first; the first
// missing (or too long) argument stays blank and ends the fetch. status 0.
void GIBARGN(std::span<std::string> arguments, int16_t n, int32_t& status);

}  // namespace TLV
