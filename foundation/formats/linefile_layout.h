// The byte and line layouts of line graphics files, which the engine and
// the tool box both read and write.
//
// A line graphics file holds elements one after the other. An element has a
// header (point count n, pen: width, fill pattern or text anchor code; a
// value as a 4-byte real, -1e38 for none; colour; line type or symbol;
// kind: 0 line, 1 area, 2 point, 3 text, -1 layer or text-only element; a
// text of up to 32 characters) and its points. A point element carries
// |pen| - 1 attribute texts of 32 characters (at most 20). Comment lines
// (the 72-character header lines of a graphic: "*title:", "*file:",
// "*cut:", "*xdim:", "*tdim:" ...) stand before the element they belong to.
//
// Binary form: records of 80 bytes, numbered from 1, little-endian 32-bit
// integers and IEEE reals. Characters are packed four to a 32-bit word with
// the first character in the most significant byte (MOVCTI), so each group
// of four lies reversed in the byte stream.
//   record 1      "binary  " packed (double-precision points; "BINARY  " is
//                 the older single-precision variant), bytes 76..79 the
//                 number of the end record;
//   comment       word 0 -32768, bytes 4..75 the 72-character line;
//   header        words 0..6: n, pen, value, colour, type, kind, text
//                 length L (0..32); from byte 28 the text in ceil(L/4)
//                 words. Double precision: the points stand in the header
//                 record from byte P = 16 ceil((7 + ceil(L/4)) / 4) when
//                 P + 16 n < 80; single precision: as 4-byte pairs from
//                 word 7 + ceil(L/4) when 7 + ceil(L/4) + 2 n <= 19;
//   attributes    two 32-character texts a record (bytes 0..31, 32..63);
//   points        5 pairs of doubles a record (10 pairs of 4-byte reals
//                 in the single-precision variant);
//   end           "eof " packed, then zero bytes.
// Text form: one line per item. A header line holds n right-aligned in 5
// columns (the tool box writes 6), pen in 4, the value as 1PE13.5, colour,
// type and kind in 4 columns each (a point element: 4, 5 and 5), the text
// from column 41. Attribute texts stand two to a line (columns 1 and 33),
// then one line per point in the style that the comment lines written so
// far set: plain x F13.5, y F14.5; after "*cut:" x F11.3 and y times the
// cut's inverse F12.3 with a blank in column 7 or 19 written as "0"; after
// a calendar "*tdim:" line (a "k" in column 7 or 8) a blank, the date
// dd.mm.yyyy, a blank and y as 1PE13.6; after any other "*tdim:" or an
// "*xdim:" line x 1PE15.8 and y 1PE16.8. A number too wide for its field
// is written wider, always with a blank before it, so that it reads back.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace LINEFILE {

constexpr size_t kRecordBytes = 80;
constexpr int32_t kCommentKind = -32768;
constexpr int32_t kMaxAttributes = 20;
constexpr int32_t kMaxText = 32;
using Record = std::array<uint8_t, kRecordBytes>;

// The forms of a file, by the first 8 bytes of record 1.
enum class Form { BinarySingle = 1, BinaryDouble = 2, Text = 3 };
Form formOf(std::span<const uint8_t> firstBytes);

// Little-endian fields and packed texts of a record.
void put32(Record& r, size_t at, int32_t value);
int32_t get32(const Record& r, size_t at);
void putReal(Record& r, size_t at, float value);
float getReal(const Record& r, size_t at);
void putDouble(Record& r, size_t at, double value);
double getDouble(const Record& r, size_t at);
// Packs text (its length rounded up to whole words, the last word's free
// low-order bytes zero) from byte at on.
void putText(Record& r, size_t at, std::string_view text);
// Unpacks chars characters from byte at on.
std::string getText(const Record& r, size_t at, size_t chars);

// Record 1 of a new file, the number of the end record in it, the end
// record and its test.
Record firstRecord(Form form = Form::BinaryDouble);
int32_t endRecordNumber(const Record& first);
void setEndRecordNumber(Record& first, int32_t number);
Record endRecord();
bool isEndRecord(const Record& r);

// A comment record and its test; the line is cut or padded to 72.
Record commentRecord(std::string_view line);
bool isCommentRecord(const Record& r);
std::string commentLine(const Record& r);

// The header of an element.
struct ElementHeader {
    int32_t np = 0;
    int32_t pen = 0;
    float value = 0.0f;
    int32_t colour = 0;
    int32_t type = 0;
    int32_t kind = 0;
    std::string text;
};

// Whether the value of an element and its first np points are finite: the
// writers of both programs write no element that holds a number that is no
// number (it would read back as another number, or not at all).
bool finiteElement(float value, std::span<const double> x, std::span<const double> y, int32_t np);

// The stored text: the text without trailing blanks, at most 32 characters.
std::string storedText(std::string_view text);
// Words that a text of length characters takes.
inline int32_t textWords(int32_t length) {
    return (length + 3) / 4;
}
// Whether np points stand in the header record of an element whose stored
// text takes the given words.
bool pointsInHeader(Form form, int32_t words, int32_t np);
// The byte of the first point in the header record.
size_t headerPointByte(Form form, int32_t words);
// Points per point record.
int32_t pointsPerRecord(Form form);

// The header record of an element (the stored text of h.text), with its
// points when they stand there.
Record headerRecord(Form form, const ElementHeader& h, std::span<const double> x, std::span<const double> y);
// Reads a header record: the fields, the stored text length and the text
// (that many characters).
ElementHeader readHeader(const Record& r, int32_t& textLength);
// The points of a header record or of a point record (count points from
// byte start), into x and y from position at on.
void readPoints(const Record& r, Form form, size_t start, int32_t count, std::span<double> x, std::span<double> y,
                size_t at);
// A point record of count points from position from of x and y.
Record pointRecord(Form form, std::span<const double> x, std::span<const double> y, size_t from, int32_t count);
// An attribute record of one or two texts (32 characters each).
Record attributeRecord(std::string_view first, std::string_view second, bool hasSecond);

// --------------------------------------------------------------------------
// Text form.

// Point-line styles.
enum Style { kPlain = 1, kScaled = 2, kCalendar = 3, kExponent = 4, kObject = 5 };

// A header line (trailing blanks cut); countWidth 5 (engine) or 6 (tool box).
std::string headerLine(const ElementHeader& h, int32_t countWidth);
// An attribute line of one or two texts, trailing blanks cut.
std::string attributeLine(std::string_view first, std::string_view second, bool hasSecond);
// Point lines of the styles (trailing blanks cut). The scaled line takes y
// already multiplied by the scale; the calendar line the date text.
std::string plainPointLine(double x, double y);
std::string scaledPointLine(double x, double scaledY);
std::string calendarPointLine(std::string_view date, double y);
std::string exponentPointLine(double x, double y);

// Numbers in fixed fields by the one rule of a number in a field: where
// the decimals do not fit with fewer, where not even that fits the whole
// number, wider than the field with a blank before; an integer in width
// columns (wider with a blank before).
std::string fixedField(double value, int32_t width, int32_t decimals);
std::string exponentField(double value, int32_t width, int32_t decimals);
std::string integerField(int64_t value, int32_t width);

// Whether a comment line begins with a tag (any letter case).
bool hasTag(std::string_view line, std::string_view tag);
// The calendar mark of a "*tdim:" line ("k" in column 7 or 8) and the date
// it gives: the 10 characters from the first non-blank column among 9 to
// 20, blank when there is none.
bool calendarMark(std::string_view line);
std::string calendarDate(std::string_view line);

}  // namespace LINEFILE
