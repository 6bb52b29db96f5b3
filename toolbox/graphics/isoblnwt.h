// The tool box's writer of line graphics files: one element per call into
// one open file, in the binary or the text form.
//
// An element is a header (point count, pen, value, colour, style, kind,
// a text of up to 32 characters) and its points (x, y as doubles). Kinds:
// 0 line, 1 area, 2 point (its |pen| - 1 extra text lines follow the
// header) or pixels in object files, -1 layer or pen-scale control.
//
// Binary form: records of 80 bytes, little-endian. Record 1 holds "binary  "
// as two character words (four characters to a 32-bit integer, the first
// in the high byte: MOVCTI) and in bytes 76-79 the number of the end
// record. A comment line is a record of -32768 and the 72 characters; an
// element is a header record (seven 32-bit fields: point count, pen, value
// as a real, colour, style, kind, text length; then the text's words) with
// its points inline from byte P = 16 ceil((7 + w) / 4) when they end by
// byte 64, else in point records of five points; the last record is "eof ".
// Text form: lines ending in CR LF; comment lines as they are; a header
// line I6, I4, 1P E13.5, I4, I4, I4 (point elements I4, I5, I5 for the last
// three), the text in columns 41 to 72; one line per point: F13.5, F14.5,
// or after a "*cut:" line F11.3, F12.3 (y times the cut divisor), after a
// "*tdim:" line with "k" the date and 1P E13.6, after "*xdim:" and in object
// files (a first element whose text holds "TLV-Objekt") 1P E15.8, 1P E16.8.
// A value too wide for its fixed field is written wider, always with a
// blank before it, so that it reads back.
//
// The file is written under a temporary name beside its final name and put
// in place when it is closed, so that an old file of that name stays whole
// until the new one is complete; a failed write gives the file up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// The shared tables that the writer reads and empties.
struct LineFileTables {
    // Comment lines (72 characters) written ahead of the next element.
    int32_t comments = 0;
    std::array<std::string, 5> comment;
    // Extra text lines (32 characters) of point elements.
    int32_t extraCount = 0;
    std::array<std::string, 20> extra;
    // The pen scale (0.1 to 5) and whether a pen-scale element is pending.
    float penScale = 1.0f;
    bool pendingPen = false;
    // Binary form for new files (the installation's binary graphic output
    // switch; tools may change it while no file is open).
    bool binary = false;
    // Header lines that the current graphic carries into new files.
    int32_t headers = 0;
    std::array<std::string, 5> header;
};
extern LineFileTables LINEFILES;

// One call: with no file open and a non-blank name the file is opened (an
// existing file of that name is replaced when the new one is closed). Then
// by the point count: above 0 an element of that many points; 0 with kind
// -1 an element without points; 0 with any other kind closes the open file;
// below 0 nothing more. A point element's pen is held to -21..21, in the
// caller's variable too. A failed open, write or close shows GRAPHIK 30
// with the file's name and the system's reason below it (filefailure.h),
// gives the file up and sets status 1 ("isoblnwt");
// so does an element whose value or a coordinate of which is no number
// (NaN, an infinity), after GRAPHIK 3162.
// A write request while no file is open and the name is blank does
// nothing.
void ISOBLNWT(std::string_view fileName, int32_t np, int32_t& pen, float value, int32_t colour, int32_t style,
              int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
              int32_t& status);

// A comment list of a writer of its own (up to five lines of 72
// characters and their count), written ahead of its next element.
struct CommentList {
    int32_t count = 0;
    std::array<std::string, 5> line;
};
// The layout of a writer of its own and the names it fails with: the text
// form's header line with the point count in 5 columns and the points as
// x F11.3, y F12.3 until a control line ("*tdim:", "*cut:", "*xdim:",
// "*ydim:", "*zdim:", "*objekt:", "*ref:") switches the coordinate mode
// on: then x 1PE13.6 and y times the factor of the last "*cut:" line
// (1 / its value) 1PE14.6, or after a "*tdim:" line with "k" a blank, the
// date of x, a blank and y 1PE14.6. Only the first "*title:" line of a call
// is written. The binary form is ISOBLNWT's, without pen-scale elements.
// A failure shows message 30 of the section with the file's name and the
// system's reason.
struct WriterLayout {
    const char* section;    // of the failure message
    const char* traceName;  // put on the traceback after a failure
};
// A writer with its own open file and state beside ISOBLNWT, so that a
// tool can write several files at once: the same calls and rules as
// ISOBLNWT (the file written beside its name and put in place when
// closed), its comment list in place of LINEFILES' comment table. status is
// set to 1 after a failure and otherwise left as it was. A writer destroyed
// with a file open gives the file up.
class LineFileWriter {
  public:
    LineFileWriter(const WriterLayout& layout, CommentList& comments);
    ~LineFileWriter();
    LineFileWriter(const LineFileWriter&) = delete;
    LineFileWriter& operator=(const LineFileWriter&) = delete;
    void write(std::string_view fileName, int32_t np, int32_t& pen, float value, int32_t colour, int32_t style,
               int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
               int32_t& status);
    bool open() const;
    // Gives an open file up: an old file of its name stays.
    void abandon();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// True while a file is open for writing.
bool lineFileOpen();
// Gives an open file up: it is removed, an old file of its name stays.
void abandonLineFile();
// Gives an open file up and returns the writer and its tables to their
// start state (tests).
void resetLineFileWriter();

}  // namespace TLV
