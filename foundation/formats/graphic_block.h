// The slot layout of the graphic block and the byte layout of the graphic
// file (.tlv) that stores a whole block; the engine and the tool box both
// build blocks and write them through these routines, so their files are
// the same byte for byte.
//
// A block is two arrays of 8-byte slots used in parallel (x side and y
// side). An element is a header of 4 slots on each side, for a point
// element (kind 2) with |pen| >= 2 then floor(|pen|/2) text blocks of 4
// slots, then its points (x and y as doubles). The header's x side holds
// eight 32-bit fields, the first in the low half of slot 0: point count,
// pen, value (a float), first attribute (colour), second attribute (style),
// kind, mark (1 in every element written, 0 in the end header) and the text
// length (0..32); its y side holds the text packed four characters to a
// 32-bit word, the first character in the most significant byte (MOVCTI).
// A comment element (kind -32768) has 4 header slots and 5 text slots: the
// first 36 characters of its 72-character line in the x text slots, the
// rest in the y text slots. The end header is 4 x slots of binary zero.
//
// The graphic file is a sequence of 1024-byte records, little-endian.
// Record 1: the used slot count n, the label line count L (21 or 0), the
// legend line count G, the tag "kgra" packed, then x slots 1..126; further
// x records of 128 slots; ceil(n/128) y records of 128 slots; ceil(L/14)
// label records and ceil(G/14) legend records of 14 packed 72-character
// lines (bytes 1008..1023 zero). Slots after n in the last x and y records
// are zero. The older single-precision layout (no tag, 4-byte slots, 253 x
// slots in record 1, 256 in the others) is read only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace GRAFBLOCK {

inline constexpr int32_t kCommentKind = -32768;
inline constexpr int32_t kControlKind = -1;
inline constexpr int32_t kRemovedPointKind = -2;
inline constexpr int32_t kRemovedKind = 4;
// At or below this a value is "no value" and an x a removed point.
inline constexpr double kNoValueLimit = -5.0e37;
// What writers use for "no value" and for a removed point.
inline constexpr double kNoValue = -1.0e38;
inline constexpr int32_t kHeaderSlots = 4;
inline constexpr int32_t kCommentSlots = 9;
inline constexpr int32_t kMaxText = 32;

struct Header {
    int32_t np = 0;
    int32_t pen = 0;
    float value = 0.0f;
    int32_t first = 0;   // colour
    int32_t second = 0;  // style
    int32_t kind = 0;
    int32_t mark = 0;
    int32_t textLength = 0;
};

// One 32-bit word of a slot: half 0 the low four bytes, half 1 the high.
int32_t word(std::span<const double> slots, size_t slot, int32_t half);
void setWord(std::span<double> slots, size_t slot, int32_t half, int32_t value);

Header readHeader(std::span<const double> xs, size_t at);
void writeHeader(std::span<double> xs, size_t at, const Header& h);
// Point count, pen, kind and text length all 0.
bool isEndHeader(const Header& h);
// Four x slots of binary zero at at (as far as the array reaches).
void writeEndHeader(std::span<double> xs, size_t at);
// The position of the block's end header, found by stepping from element
// header to element header from slot 0 (comment elements 9 slots, others
// their header, text blocks and point slots); -1 when the steps leave the
// first limit slots of xs without meeting one.
int64_t endHeaderPosition(std::span<const double> xs, size_t limit);

// Packs the first chars characters of text (blank-padded) into the words
// from slot first on; only the words that the characters reach are
// written, the rest of the slots stay as they were.
void putText(std::span<double> slots, size_t first, std::string_view text, size_t chars);
// Unpacks chars characters from slot first on; a zero word gives blanks.
std::string getText(std::span<const double> slots, size_t first, size_t chars);

// A comment element of the 72-character line at at (9 x slots; the y side
// only in the 5 text slots).
void writeComment(std::span<double> xs, std::span<double> ys, size_t at, std::string_view line);
std::string readComment(std::span<const double> xs, std::span<const double> ys, size_t at);

// |pen|; the pen word -2^31 has no magnitude (no writer makes it: a damaged
// block or file) and gives -1.
inline int32_t penMagnitude(int32_t pen) {
    if (pen == INT32_MIN) return -1;
    return pen < 0 ? -pen : pen;
}

// Text blocks of a point element with |pen| >= 2.
inline int32_t textBlocks(int32_t kind, int32_t pen) {
    const int32_t a = penMagnitude(pen);
    return (kind == 2 || kind == kRemovedPointKind) && a >= 2 ? a / 2 : 0;
}

// Whether the elements of the first n slots of xs, walked from slot 0 up
// to the end header, are such as writers make: false at an element with
// the pen word -2^31 or a negative point count, or at one that runs past
// the n slots (and the 4 behind them, where the reader puts an end header):
// a damaged block.
bool elementsSound(std::span<const double> xs, int64_t n);

// The frame of a plot: 5 points, |pen| 1, first attribute <= 1, second 0,
// kind 0 and no value.
bool isFrame(int32_t np, int32_t pen, float value, int32_t first, int32_t second, int32_t kind);

// --------------------------------------------------------------------------
// Graphic file.

inline constexpr size_t kFileRecord = 1024;
inline constexpr int32_t kLinesPerRecord = 14;
inline constexpr int32_t kLabelLines = 21;

// The whole file of slots 1..n of xs and ys with the label and legend
// lines (72 characters, cut or blank-padded; labelCount and legendCount
// lines are written, missing ones blank).
std::string graphicFileImage(std::span<const double> xs, std::span<const double> ys, int64_t n,
                             std::span<const std::string> labels, int32_t labelCount,
                             std::span<const std::string> legends, int32_t legendCount);

// Record 1 of a graphic file.
struct FileCounts {
    int32_t n = 0, labels = 0, legends = 0;
    bool current = false;  // the tag "kgra": 8-byte slots
};
FileCounts readCounts(std::span<const uint8_t> record1);
// The 14 lines of a label or legend record.
std::array<std::string, 14> recordLines(std::span<const uint8_t> record);

// The little-endian fields of a byte record.
int32_t get32(std::span<const uint8_t> bytes, size_t at);
double getDouble(std::span<const uint8_t> bytes, size_t at);
float getFloat(std::span<const uint8_t> bytes, size_t at);

}  // namespace GRAFBLOCK
