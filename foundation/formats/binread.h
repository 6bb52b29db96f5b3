// Text-line files, read and written one line at a time; both programs
// compile them.
//
// A text-line file is plain text without a header or an end marker: every
// line written ends with CR LF (13, 10), trailing blanks removed. When
// reading, CR LF, CR alone and LF alone each end a line, and a last line
// without a line end is a line as well; TAB (9) and SUB (26) read as one
// blank each. The text "#eof" lives only in memory: the reader delivers it
// after the last line (and for a line that holds "#eof" anywhere), and the
// writers take it as the request to close. Lines hold at most 4094
// characters; bytes move in blocks of 4096.
//
// Every file the writers make replaces its namesake safely (safefile.h): it
// is written under a temporary name beside it and put in its place when it
// is closed, so that a reader never sees it half written. A writer that
// never closes a file leaves the old one (or none) in place.
//
// Failures show a catalog message naming the file, add the routine's name to
// the traceback and give a positive status (1 in the tool box).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The next line of the file into line (blank-padded or cut to its length;
// an empty line variable takes the line whole, up to 4094 characters; the
// rest of a longer line is skipped). After the last line the line is "#eof"
// and the file is closed; the next call starts it again from its first line.
// An empty file gives "#eof" at once. The name "close" closes the open file
// (line untouched). While a file is open the name is not looked at. A file
// that does not exist or cannot be read: TALVERON 20 with its name,
// "binread" on the traceback; the reader forgets the file.
void BINREAD(std::string_view name, std::string& line, int32_t& status);

// The tool box's single-file writer: appends the text (without trailing
// blanks) as one line to the file name; the first call creates the file,
// replacing any file of that name. "#eof" writes nothing and closes the file
// (a first call with "#eof" makes an empty file). A name that differs from
// the open file's, and any failure to create, write or close: TALVERON 30
// with the file's name, "binwrite" on the traceback (a file of another name
// stays open and the line is not written).
namespace TLV {
void BINWRITE(std::string_view name, std::string_view text, int32_t& status);
}

// The engine's single-file writer: as the tool box's, but a text that begins
// with "#eof" closes the file, after writing itself as a line when it is
// longer than "#eof". Messages of the section BINWRITE without values: 10 the
// file cannot be created (after a console line with the system's error
// number and text), 20 a name that differs from the open file's, 30 a line
// that cannot be written, 40 a file that cannot be closed; "binwrite" on the
// traceback.
void BINWRITE(std::string_view name, std::string_view text, int32_t& status);

// The multi-file writer: with unit 0 the file name is created (replacing any
// file of that name) on a free unit, which is returned in unit, and a blank
// text only opens it; later calls pass that unit (the name is not looked at
// again) and append the text as a line; "#eof" writes nothing and closes the
// file. The unit is never reset: the caller sets it to 0 before it opens the
// next file with the same variable. Failures, and a unit that holds no open
// file: TALVERON 30 with the file's name, "binwritm" on the traceback.
void BINWRITM(std::string_view name, int32_t& unit, std::string_view text, int32_t& status);

// The number of lines the reader delivers before "#eof" (lines that hold
// "#eof" are counted as well); 0 for an empty file; -1 when the file does
// not exist or cannot be read.
int32_t BINRECORD(std::string_view name);

// Closes every file of the readers and writers, giving up the files being
// written (tests).
void resetTextLineFiles();
