// Console layer: the engine's only way to the terminal.
//
// Texts inside the engine are Windows-1252 bytes; this layer converts them to
// UTF-8 when it writes and converts typed UTF-8 back to Windows-1252 when it
// reads. Key polling uses termios when standard input is a terminal; when it
// is not (a pipe, a file, CI), no key is ever waiting and questions read whole
// lines. End of input never loops: readLine() reports it and callers take
// their default answer.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace CONSOLE {

// Colour and style sequences (ECMA-48 Select Graphic Rendition) in a text
// reach only a terminal: written into a pipe or a file, under an MPI
// launcher or with the environment variable NO_COLOR set (to any text), they
// are left out, by every writer below.

// True when standard output is a terminal that the user watches (not under
// an MPI launcher, whose forwarding terminal may end in a pipe or a file).
// Terminal control (window title, clearing the screen) goes only there.
bool terminalOutput();
// True when colour sequences reach the output: a terminal as above, and
// NO_COLOR is not set.
bool colourOutput();
// The rule of both, by the environment: output to a terminal takes colours
// unless NO_COLOR is set (to any text) or an MPI launcher started the
// process.
bool coloursWanted(bool terminal);
// True when an MPI launcher (Open MPI, or a PMI/PMIx one) started the process.
bool underLauncher();

// Writes a Windows-1252 text and a line end.
void writeLine(std::string_view text);
// Writes a free-format line: one leading blank, then the text.
void writeFree(std::string_view text);
// Writes a Windows-1252 text without line end (prompts).
void write(std::string_view text);
// Writes bytes that are already in the terminal's encoding (UTF-8).
void writeRaw(std::string_view bytes);
// Flushes what was written.
void flush();
// The writings of the writers above so far, and whether the last of them
// ended its line (true before the first): a progress line finds by them
// that a message came between its blocks.
uint64_t writings();
bool atLineStart();

// Reads one line (without its line end, a trailing CR removed) and converts
// it to Windows-1252. Returns false at the end of input; the line is then empty.
bool readLine(std::string& line);
// True once a read met the end of input.
bool atEnd();

// True when standard input is a terminal (a person can answer).
bool interactive();
// True when a key press is waiting (never when input is not a terminal).
bool keyWaiting();
// Reads one key press without echo; returns -1 at the end of input.
int32_t readKey();

// Ends the program with the given exit code after flushing the console.
[[noreturn]] void stopProgram(int code);

// Code conversions used by the layer.
std::string cp1252ToUtf8(std::string_view text);
std::string cp850ToUtf8(std::string_view text);
std::string utf8ToCp1252(std::string_view text);

// Test hooks: route input and output through the given streams (nullptr
// restores standard input and output). A redirected input is never
// interactive.
void redirect(std::istream* in, std::ostream* out);
// Test hook: 1 treats the output as a terminal that takes colours, 0 as a
// file, -1 decides by standard output and the environment again.
void setTerminalOutput(int terminal);

}  // namespace CONSOLE
