/*
 * Moves header fields and text in and out of the 8-byte slots by copying bytes, steps through a
 * block by the element sizes its headers give, and lays a whole block out as 1024-byte records.
 * Header and text access goes through word and setWord, which hold the bounds rule: a read outside
 * the span gives 0, a write outside it is dropped. Slot access copies memory in the machine's own
 * byte order, while the file routines shift bytes out low first. No state is kept between calls.
 */
#include "graphic_block.h"

#include <algorithm>
#include <cstring>

#include "foundation/base/fixedtext.h"
#include "foundation/base/utilit90.h"

namespace GRAFBLOCK {

// The copy avoids reading the double as a number, since a slot may hold any bit pattern. half must
// be 0 or 1: only the slot is checked. Byte offset 4 * half is the high half on a little-endian
// machine.
int32_t word(std::span<const double> slots, size_t slot, int32_t half) {
    if (slot >= slots.size()) return 0;
    int32_t w = 0;
    std::memcpy(&w, std::as_bytes(slots.subspan(slot, 1)).data() + 4 * half, 4);
    return w;
}

void setWord(std::span<double> slots, size_t slot, int32_t half, int32_t value) {
    if (slot >= slots.size()) return;
    std::memcpy(std::as_writable_bytes(slots.subspan(slot, 1)).data() + 4 * half, &value, 4);
}

Header readHeader(std::span<const double> xs, size_t at) {
    Header h;
    h.np = word(xs, at, 0);
    h.pen = word(xs, at, 1);
    // The float travels as its bit pattern, not converted: 1.0f is the word 0x3F800000. A plain
    // assignment from v would turn that into a huge number.
    const int32_t v = word(xs, at + 1, 0);
    std::memcpy(&h.value, &v, 4);
    h.first = word(xs, at + 1, 1);
    h.second = word(xs, at + 2, 0);
    h.kind = word(xs, at + 2, 1);
    h.mark = word(xs, at + 3, 0);
    h.textLength = word(xs, at + 3, 1);
    return h;
}

void writeHeader(std::span<double> xs, size_t at, const Header& h) {
    int32_t v = 0;
    std::memcpy(&v, &h.value, 4);
    setWord(xs, at, 0, h.np);
    setWord(xs, at, 1, h.pen);
    setWord(xs, at + 1, 0, v);
    setWord(xs, at + 1, 1, h.first);
    setWord(xs, at + 2, 0, h.second);
    setWord(xs, at + 2, 1, h.kind);
    setWord(xs, at + 3, 0, h.mark);
    setWord(xs, at + 3, 1, h.textLength);
}

// Value, attributes and mark are not looked at, so an element without points, pen, kind and text
// ends the walk even when its mark is 1.
bool isEndHeader(const Header& h) {
    return h.np == 0 && h.pen == 0 && h.kind == 0 && h.textLength == 0;
}

void writeEndHeader(std::span<double> xs, size_t at) {
    for (size_t k = 0; k < 4 && at + k < xs.size(); ++k) xs[at + k] = 0.0;
}

namespace {

// Steps from element header to element header from slot 0 within the first
// size slots of xs (comment elements 9 slots, others their header, text
// blocks and point slots): the end header's position; -1 when the steps
// end at the last slot or too close to it for a header, -2 at an element
// that sound() refuses, -3 at an element that runs past the slots.
template <typename Sound>
int64_t walkElements(std::span<const double> xs, int64_t size, Sound sound) {
    size = std::min<int64_t>(size, static_cast<int64_t>(xs.size()));
    int64_t p = 0;
    while (p + kHeaderSlots <= size) {
        const Header h = readHeader(xs, static_cast<size_t>(p));
        if (isEndHeader(h)) return p;
        // The step is a fixed 9 slots whatever the point count says, and sound() is not asked
        // about comment elements.
        if (h.kind == kCommentKind) {
            p += kCommentSlots;
            continue;
        }
        if (!sound(h)) return -2;
        // Kind 2 with pen -5 and 3 points takes 4 + 4 * 2 + 3 = 15 slots. A negative point count
        // adds nothing, so p grows by at least 4 each time and the loop ends.
        p += kHeaderSlots + int64_t{kHeaderSlots} * textBlocks(h.kind, h.pen) + std::max(h.np, 0);
    }
    // With size 20, a last step to 21 has overrun the slots (-3), while one to 18 or 20 merely
    // leaves no room for another header (-1).
    return p > size ? -3 : -1;
}

}  // namespace

int64_t endHeaderPosition(std::span<const double> xs, size_t limit) {
    const int64_t p =
        walkElements(xs, static_cast<int64_t>(std::min(limit, xs.size())), [](const Header&) { return true; });
    return p >= 0 ? p : -1;
}

bool elementsSound(std::span<const double> xs, int64_t n) {
    // The end header may stand right behind the n slots (the reader puts one
    // there when the block has room).
    const int64_t p =
        walkElements(xs, n + kHeaderSlots, [](const Header& h) { return h.pen != INT32_MIN && h.np >= 0; });
    // A result of -1 passes too: elements that fill the slots without an end header are still
    // whole.
    return p != -2 && p != -3;
}

// Word w goes to slot first + w / 2, low half for even w. 36 characters make 9 words, so the fifth
// slot gets only its low half.
void putText(std::span<double> slots, size_t first, std::string_view text, size_t chars) {
    if (chars == 0) return;
    const std::string t = FIXEDTEXT::fit(text, chars);
    std::vector<int32_t> words((chars + 3) / 4, 0);
    MOVCTI(t, words, static_cast<int32_t>(chars));
    for (size_t w = 0; w < words.size(); ++w) setWord(slots, first + w / 2, static_cast<int32_t>(w % 2), words[w]);
}

std::string getText(std::span<const double> slots, size_t first, size_t chars) {
    if (chars == 0) return {};
    std::vector<int32_t> words((chars + 3) / 4, 0);
    for (size_t w = 0; w < words.size(); ++w) words[w] = word(slots, first + w / 2, static_cast<int32_t>(w % 2));
    std::string text;
    MOVITC(words, text, static_cast<int32_t>(chars));
    return FIXEDTEXT::fit(text, chars);
}

void writeComment(std::span<double> xs, std::span<double> ys, size_t at, std::string_view line) {
    const std::string l = FIXEDTEXT::fit(line, 72);
    // The point count 5 stands for the five text slots, which with the header make kCommentSlots.
    // The header is written on the x side only; the y side's four header slots stay as they were.
    writeHeader(xs, at, Header{5, 0, 0.0f, 0, 0, kCommentKind, 1, 0});
    putText(xs, at + 4, l.substr(0, 36), 36);
    putText(ys, at + 4, l.substr(36, 36), 36);
}

std::string readComment(std::span<const double> xs, std::span<const double> ys, size_t at) {
    return getText(xs, at + 4, 36) + getText(ys, at + 4, 36);
}

bool isFrame(int32_t np, int32_t pen, float value, int32_t first, int32_t second, int32_t kind) {
    return np == 5 && (pen == 1 || pen == -1) && first <= 1 && second == 0 && kind == 0 &&
           static_cast<double>(value) < kNoValueLimit;
}

// --------------------------------------------------------------------------

namespace {

void put32(std::string& bytes, size_t at, int32_t v) {
    // Shifting an unsigned value gives low byte first on any machine and keeps negative numbers
    // well defined.
    const auto u = static_cast<uint32_t>(v);
    for (size_t b = 0; b < 4; ++b) bytes[at + b] = static_cast<char>((u >> (8 * b)) & 0xFFu);
}

void putSlot(std::string& bytes, size_t at, double v) {
    uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    for (size_t b = 0; b < 8; ++b) bytes[at + b] = static_cast<char>((u >> (8 * b)) & 0xFFu);
}

// k counts from 1. Outside the span the slot is zero, so a ys shorter than n is filled up instead
// of read past its end.
double slotAt(std::span<const double> s, int64_t k) {
    return k >= 1 && static_cast<size_t>(k) <= s.size() ? s[static_cast<size_t>(k - 1)] : 0.0;
}

// Only the inner loop advances line. 21 lines give two records: 14 lines, then 7 lines with the
// remaining 520 bytes zero, not blank. A count of 0 or less adds no record.
void lineRecords(std::string& bytes, std::span<const std::string> lines, int32_t count) {
    for (int32_t line = 1; line <= count;) {
        std::string record(kFileRecord, '\0');
        for (size_t at = 0; at + 72 <= 1008 && line <= count; at += 72, ++line) {
            const std::string text = static_cast<size_t>(line) <= lines.size()
                                         ? FIXEDTEXT::fit(lines[static_cast<size_t>(line - 1)], 72)
                                         : std::string(72, ' ');
            std::array<int32_t, 18> words{};
            MOVCTI(text, words, 72);
            for (size_t w = 0; w < words.size(); ++w) put32(record, at + 4 * w, words[w]);
        }
        bytes += record;
    }
}

}  // namespace

// Example for n = 300: record 1 holds x slots 1..126, two more records hold 127..254 and 255..300,
// and three records hold y, so the label records start at byte 6144. Record 1 is written even when
// n is 0.
std::string graphicFileImage(std::span<const double> xs, std::span<const double> ys, int64_t n,
                             std::span<const std::string> labels, int32_t labelCount,
                             std::span<const std::string> legends, int32_t legendCount) {
    // The count is stored in 32 bits, so a larger n is cut to what the field can hold and the
    // slots written agree with it.
    const int64_t N = std::clamp<int64_t>(n, 0, INT32_MAX);
    std::string bytes;
    std::string record(kFileRecord, '\0');
    put32(record, 0, static_cast<int32_t>(N));
    put32(record, 4, labelCount);
    put32(record, 8, legendCount);
    std::array<int32_t, 1> tag{};
    MOVCTI("kgra", tag, 4);
    // The first character sits in the top byte of the word and the low byte is written first, so
    // bytes 12..15 of the file read "argk".
    put32(record, 12, tag[0]);
    int64_t k = 1;
    for (size_t at = 16; at < kFileRecord && k <= N; at += 8) putSlot(record, at, slotAt(xs, k++));
    bytes += record;
    // k runs on from record 1; with n up to 126 there is no further x record.
    while (k <= N) {
        record.assign(kFileRecord, '\0');
        for (size_t at = 0; at < kFileRecord && k <= N; at += 8) putSlot(record, at, slotAt(xs, k++));
        bytes += record;
    }
    // The y slots begin at a new record, not in the room the last x record leaves.
    for (k = 1; k <= N;) {
        record.assign(kFileRecord, '\0');
        for (size_t at = 0; at < kFileRecord && k <= N; at += 8) putSlot(record, at, slotAt(ys, k++));
        bytes += record;
    }
    lineRecords(bytes, labels, labelCount);
    lineRecords(bytes, legends, legendCount);
    return bytes;
}

// Bytes past the end count as zero, so a short record gives a value without being read beyond its
// end. The bytes 2C 01 00 00 give 300.
int32_t get32(std::span<const uint8_t> bytes, size_t at) {
    uint32_t u = 0;
    for (size_t b = 0; b < 4 && at + b < bytes.size(); ++b) u |= static_cast<uint32_t>(bytes[at + b]) << (8 * b);
    return static_cast<int32_t>(u);
}

double getDouble(std::span<const uint8_t> bytes, size_t at) {
    uint64_t u = 0;
    for (size_t b = 0; b < 8 && at + b < bytes.size(); ++b) u |= static_cast<uint64_t>(bytes[at + b]) << (8 * b);
    double d = 0.0;
    std::memcpy(&d, &u, 8);
    return d;
}

float getFloat(std::span<const uint8_t> bytes, size_t at) {
    const auto u = static_cast<uint32_t>(get32(bytes, at));
    float f = 0.0f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The counts are returned as stored, without a range check; a caller must do that before sizing
// anything by them.
FileCounts readCounts(std::span<const uint8_t> record1) {
    FileCounts c;
    c.n = get32(record1, 0);
    c.labels = get32(record1, 4);
    c.legends = get32(record1, 8);
    std::array<int32_t, 1> tag{get32(record1, 12)};
    std::string t;
    MOVITC(tag, t, 4);
    c.current = t == "kgra";
    return c;
}

// A record does not tell how many of its 14 lines are used; that follows from the counts of record
// 1. Bytes from 1008 on are not read.
std::array<std::string, 14> recordLines(std::span<const uint8_t> record) {
    std::array<std::string, 14> lines;
    for (size_t i = 0; i < 14; ++i) {
        std::array<int32_t, 18> words{};
        for (size_t w = 0; w < 18; ++w) words[w] = get32(record, 72 * i + 4 * w);
        std::string text;
        MOVITC(words, text, 72);
        lines[i] = FIXEDTEXT::fit(text, 72);
    }
    return lines;
}

}  // namespace GRAFBLOCK
