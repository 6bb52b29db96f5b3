// Memory store: the text form of arrays, text blocks to arrays, text array
// files and the dispatch between the two file forms.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "memory.h"
#include "memory_internal.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"

using namespace MEMORYMOD;

namespace {

// Resolves a file name as the array files do; a logical name that the
// file-name table does not hold is refused here.
bool resolvePath(std::string_view file, bool reader, std::string& path, int32_t& status) {
    if (!MEMORYMOD::resolveFile(file, reader, path, status)) return false;
    if (!path.empty()) return true;
    // resolveFile can succeed and still hand back an empty path. That case becomes an error here,
    // so a caller that gets true can open path without testing it for emptiness.
    MEMORYMOD::ioError(file, status);
    return false;
}

// Reads one line of a text file without its line end; false at the end.
bool readTextLine(std::FILE* f, std::string& line) {
    // The result is taken before the carriage return is cut, and it alone marks the end of the
    // file: a blank line gives an empty string with true. The cut is needed because TextFileWriter
    // ends its lines with "\r\n".
    const bool any = UNITS::readLine(f, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// Whether the first 8 bytes of a file are the tag "BINARY  " of the binary
// form, packed as two words of four characters.
bool binaryTag(const std::array<unsigned char, 8>& head) {
    // The words are assembled by shifts, so the first byte lands in the lowest bits whatever the
    // byte order of the machine: "BINA" (hex 42 49 4E 41) becomes 0x414E4942.
    std::array<int32_t, 2> tag{};
    for (size_t k = 0; k < 2; ++k) {
        uint32_t u = 0;
        for (size_t b = 0; b < 4; ++b) u |= static_cast<uint32_t>(head[4 * k + b]) << (8 * b);
        tag[k] = static_cast<int32_t>(u);
    }
    std::string tagText;
    MOVITC(tag, tagText, 8);
    return tagText == "BINARY  ";
}

}  // namespace

namespace MEMORYMOD {

// Formats a value with 6 significant digits in fixed form, or with 7 in exponent form when the
// number is too large or too small for that. The fixed form is 9 columns and 4 blanks, so it lines
// up with the 13 columns of the zero and exponent forms. decodeWord reads all of these forms back,
// NaN and Infinity included.
std::string generalNumber(double value) {
    char text[64];
    if (value == 0.0) return "      0.00000";
    if (!std::isfinite(value)) {
        std::snprintf(text, sizeof text, "%13s",
                      std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity"));
        return text;
    }
    // The exponent after rounding to 6 significant digits decides the form.
    std::snprintf(text, sizeof text, "%.5E", value);
    // The exponent is read from the rounded text and not from the value, because rounding can
    // carry into a new digit. 999999.7 prints as 1.00000E+06, so its exponent is 6 and it takes
    // the exponent form; an exponent of 5 would have printed the seven digits 1000000.
    const int exponent = std::atoi(std::strchr(text, 'E') + 1);
    if (exponent >= -1 && exponent <= 5) {
        // The precision 5 - exponent keeps six digits: 123.456 has exponent 2 and gets 3 decimals,
        // 0.25 has exponent -1 and gets 6. The # flag keeps the point when no decimals are left,
        // so 123456 is written as "123456." and still looks like a real.
        std::snprintf(text, sizeof text, "%#9.*f    ", 5 - exponent, value);
    } else {
        std::snprintf(text, sizeof text, "%13.6E", value);
    }
    return text;
}

}  // namespace MEMORYMOD

// Copies source into target with tabs expanded to stops at every eighth column. The size target
// has on entry is the width of the result, so callers must size it first; an empty target stays
// empty. Source must not view target's own characters, as these are blanked before the copy.
void MEMTAB(std::string_view source, std::string& target) {
    const size_t width = target.size();
    target.assign(width, ' ');
    const size_t end = source.find_last_not_of(' ');
    if (end == std::string_view::npos) return;
    size_t column = 0;  // characters placed so far
    for (size_t k = 0; k <= end; ++k) {
        if (source[k] == '\t') {
            // Columns count from 0: a tab met at column 3 moves to 8, and one met at column 8
            // moves on to 16. The skipped columns keep the blanks set at the start.
            column = 8 * (column / 8 + 1);
        } else {
            // Characters past the width are dropped, but the column goes on counting, so text
            // pushed out by a tab cannot fall back into the line.
            if (column < width) target[column] = source[k];
            ++column;
        }
    }
}

// ---------------------------------------------------------------------------
// Text form of arrays

namespace {

// Values per value line of a kind.
int32_t valuesPerLine(int32_t kind) {
    // Kinds 1 to 4 are two-byte integers, four-byte integers, reals and doubles; 5 and 6 are
    // logicals of one and four bytes. Five integer fields of 14 columns take 70 of the 72 columns
    // of a line.
    return kind >= 5 ? 30 : 5;
}

std::string integerField(int32_t value) {
    std::string field(14, ' ');
    MEMORYMOD::putNumber(field, 0, 14, value);
    return field;
}

// Element k (from 0) of bytes holding elements of type T.
template <class T>
T elementAt(const std::byte* bytes, int32_t k) {
    // The element is copied out byte by byte, since bytes promises neither the alignment nor the
    // object type of T. T must match the kind of the array, as k is scaled by its size.
    T v;
    std::memcpy(&v, bytes + sizeof(T) * static_cast<size_t>(k), sizeof(T));
    return v;
}

// One value line of the kind from count elements in bytes.
std::string valueLine(int32_t kind, const std::byte* bytes, int32_t count) {
    std::string line;
    for (int32_t k = 0; k < count; ++k) {
        switch (kind) {
            case 1:
                line += integerField(elementAt<int16_t>(bytes, k));
                break;
            case 2:
                line += integerField(elementAt<int32_t>(bytes, k));
                break;
            case 3:
                line += ' ';
                line += MEMORYMOD::generalNumber(elementAt<float>(bytes, k));
                break;
            case 4:
                line += ' ';
                line += MEMORYMOD::generalNumber(elementAt<double>(bytes, k));
                break;
            default: {
                // Any nonzero value counts as true. Thirty values take 60 columns and the three
                // gaps after each tenth value 15 more, 75 in all; the last letter stands in column
                // 70, so only blanks lie beyond column 72.
                const int32_t v = kind == 5 ? elementAt<int8_t>(bytes, k) : elementAt<int32_t>(bytes, k);
                line += v != 0 ? " T" : " F";
                if ((k + 1) % 10 == 0) line += "     ";
                break;
            }
        }
    }
    return FIXEDTEXT::fit(line, 72);
}

// Reads elements lo..hi of one column of the array into bytes.
void readColumnPiece(int32_t kind, int32_t n, int32_t index, std::span<std::byte> bytes, int32_t lo,
                     int32_t hi, int32_t i2, int32_t i3, int32_t i4, int32_t& status) {
    // The family does not tell the two integer widths apart, nor the two logical ones, so whoever
    // decodes bytes must go by kind again, as valueLine does. Kind 0 would pass for an integer
    // here; MEMBT returns before it gets this far with one.
    const Family family = kind <= 2   ? Family::Integer
                          : kind == 3 ? Family::Real
                          : kind == 4 ? Family::Double
                                      : Family::Logical;
    sectionMove(family, false, n, index, bytes, lo, hi, i2, i3, i4, status);
}

}  // namespace

// Builds the text block textName from the array source: a header line, then for each column a
// column header (from two dimensions up) and its value lines. The number of lines is worked out
// first because the block is defined at its full size before it is filled. MEMCTB is the way back.
void MEMBT(int32_t entries, std::string_view source, std::string_view textName, int32_t& status) {
    status = 0;
    const MEMORYMOD::PackedName packed = MEMORYMOD::packName(source);
    // The search takes the first used entry with the packed name. The bound is capped at the
    // capacity of the store, so a larger count from the caller does not run past the catalogue.
    const int32_t bound = std::min(entries, MEMORYMOD::store().capacities.entries);
    int32_t from = 0;
    for (int32_t k = 1; k <= bound && from == 0; ++k) {
        if (!MEMORYMOD::entry(k).isFree() && MEMORYMOD::entry(k).name == packed) from = k;
    }
    if (from == 0) {
        CATMESS("REFOPN", 80, packed, 2, status);
        CATERR("membc");
        return;
    }
    // This is a copy, so type and extents stay as they were found while MEMDEL and MEMDEF below
    // change the catalogue.
    const CatalogueEntry e = MEMORYMOD::entry(from);
    const int32_t length = e.elementLength();
    const int32_t kind = MEMORYMOD::textKind(e.typeCode(), length);
    // Dimensions count from 1 up: an extent marked absent by a negative
    // value (as in 5, 0, -1, -1) does not turn the array's values into a
    // loop that runs no times, so they are all written.
    const int32_t n = usedDimensions(e);
    const std::array<int32_t, 4> d{e.d1, e.d2, e.d3, e.d4};
    const int32_t perLine = valuesPerLine(kind);

    // Lines: header, one column header per column (2 or more dimensions)
    // and the value lines of every column.
    int64_t columns = 1;
    // An integer array of 7 by 3 by 2 has 6 columns of 2 value lines each, so 1 + 6 + 12 = 19
    // lines. The product stops at the first extent below 1: for 5, 0, 1, 0 one column is counted,
    // although the loops below then write none, and its lines are left to blankRest.
    for (int32_t k = 1; k < n && d[k] >= 1; ++k) columns *= d[k];
    const int64_t linesPerColumn = d[0] >= 1 ? (d[0] + perLine - 1) / perLine : 0;
    int64_t lines = 1 + (n >= 2 ? columns : 0) + linesPerColumn * columns;
    // The cap keeps the cast to a 32-bit extent in the MEMDEF call within range.
    if (lines > INT32_MAX) lines = INT32_MAX;

    // An earlier block of this name has to go before the new one is defined. Once it is deleted, a
    // later failure does not bring it back.
    const int32_t old = MEMNR(textName);
    if (old > 0) MEMDEL(old, status);
    int32_t text = 0;
    if (status == 0)
        MEMDEF(textName, MEMORYMOD::kCharacter, 72, static_cast<int32_t>(lines), 0, 0, 0, text, status);
    if (status == 0) {
        MEMWC1(text, MEMORYMOD::headerLine(e.nameText(), e.typeCode(), length, d, false), 1, 1, status);
    }
    if (status > 0) {
        CATERR("membc");
        return;
    }
    // Lines that get no values (no text form, or an extent below 1) are blank.
    auto blankRest = [&](int32_t from) {
        const std::string blankLine(72, ' ');
        for (int32_t p = from; p <= lines && status == 0; ++p) MEMWC1(text, blankLine, p, p, status);
        if (status > 0) CATERR("membc");
    };
    if (kind == 0) return blankRest(2);

    std::array<int64_t, 32> buffer{};  // one value line: at most 30 values of 8 bytes
    std::span<std::byte> bytes(reinterpret_cast<std::byte*>(buffer.data()), sizeof buffer);
    // The extra blank before the equals sign is only a matter of looks: MEMDEC skips every line
    // that begins with an asterisk, so both spellings read back alike.
    const bool spaced = (kind == 1 || kind >= 5) && (n == 2 || n == 3);
    int32_t next = 2;
    // Dimensions not in use get an extent of 1, so that the loops run once over them and one set
    // of loops serves arrays of one to four dimensions.
    const int32_t e2 = n >= 2 ? d[1] : 1, e3 = n >= 3 ? d[2] : 1, e4 = n >= 4 ? d[3] : 1;
    for (int32_t i4 = 1; i4 <= e4; ++i4) {
        for (int32_t i3 = 1; i3 <= e3; ++i3) {
            for (int32_t i2 = 1; i2 <= e2; ++i2) {
                if (n >= 2) {
                    std::string head = "* * * * * i=1," + std::to_string(d[0]);
                    head += (spaced ? "; j =" : "; j=") + std::to_string(i2);
                    if (n >= 3) head += (spaced ? "; k =" : "; k=") + std::to_string(i3);
                    if (n >= 4) head += "; l=" + std::to_string(i4);
                    head += " * * * * *";
                    MEMWC1(text, FIXEDTEXT::fit(head, 72), next, next, status);
                    ++next;
                    if (status > 0) {
                        CATERR("membc");
                        return;
                    }
                }
                // Each pass takes one line's worth of elements, counted from 1: a column of 7
                // integers gives 1..5 and then 6..7.
                for (int32_t lo = 1; lo <= d[0]; lo += perLine) {
                    const int32_t hi = std::min(lo + perLine - 1, d[0]);
                    readColumnPiece(kind, n, from, bytes, lo, hi, i2, i3, i4, status);
                    if (status == 0)
                        MEMWC1(text, valueLine(kind, bytes.data(), hi - lo + 1), next, next, status);
                    ++next;
                    if (status > 0) {
                        CATERR("membc");
                        return;
                    }
                }
            }
        }
    }
    // Errors above 0 have already returned. A negative status left by a call is cleared, because
    // blankRest writes only while status is 0. After a full run next is lines + 1, so there is
    // nothing left to blank.
    status = 0;
    blankRest(next);
}

void MEMBTC(std::string_view source, std::string_view textName, int32_t& status) {
    MEMBT(MEMORYMOD::store().capacities.entries, source, textName, status);
    if (status > 0) CATERR("membtc");
}

namespace {

// Decodes one word by kind into element t (from 0) of the buffer.
bool decodeWord(std::string_view word, int32_t kind, std::span<std::byte> buffer, int32_t t) {
    // Only the first letter after an optional point decides, so T, true and .TRUE. all give 1; a
    // lone point is refused. The word must not be empty, which MEMDEC ensures by cutting words at
    // blanks.
    if (kind == 5 || kind == 6) {
        size_t p = word[0] == '.' ? 1 : 0;
        if (p >= word.size()) return false;
        const char c = word[p];
        int32_t v = 0;
        if (c == 'T' || c == 't') {
            v = 1;
        } else if (c != 'F' && c != 'f') {
            return false;
        }
        if (kind == 5) {
            const int8_t b = static_cast<int8_t>(v);
            std::memcpy(buffer.data() + t, &b, 1);
        } else {
            std::memcpy(buffer.data() + 4 * t, &v, 4);
        }
        return true;
    }
    // The copy gives strtoll and strtod the terminating null that a slice of a line does not have.
    const std::string w(word);
    if (kind == 1 || kind == 2) {
        size_t p = (w[0] == '+' || w[0] == '-') ? 1 : 0;
        // The digits are checked before the conversion because strtoll would stop quietly at the
        // first other character: 12.5 or 1E3 is refused for an integer array and not read as 12 or
        // 1. A sign without digits is refused too.
        if (p == w.size() || w.find_first_not_of("0123456789", p) != std::string::npos) return false;
        errno = 0;
        const long long v = std::strtoll(w.c_str(), nullptr, 10);
        // This catches numbers beyond 64 bits; the range tests below catch those that do not fit
        // the element, such as 40000 for a two-byte integer.
        if (errno != 0) return false;
        if (kind == 1) {
            if (v < INT16_MIN || v > INT16_MAX) return false;
            const int16_t s = static_cast<int16_t>(v);
            std::memcpy(buffer.data() + 2 * t, &s, 2);
        } else {
            if (v < INT32_MIN || v > INT32_MAX) return false;
            const int32_t s = static_cast<int32_t>(v);
            std::memcpy(buffer.data() + 4 * t, &s, 4);
        }
        return true;
    }
    // Reals: sign, digits with an optional point, an optional exponent
    // (E or D, as written by other programs); also the words that the text
    // form writes for values that are no numbers.
    auto storeReal = [&](double v) {
        if (kind == 3) {
            const float f = static_cast<float>(v);
            std::memcpy(buffer.data() + 4 * t, &f, 4);
        } else {
            std::memcpy(buffer.data() + 8 * t, &v, 8);
        }
    };
    // The sign is set aside before the special words are compared, so "-Infinity" as written by
    // generalNumber is found as infinity and negated. This has to come before the digit checks,
    // which would refuse the letters.
    std::string r = w;
    size_t p = (r[0] == '+' || r[0] == '-') ? 1 : 0;
    const std::string special = FIXEDTEXT::lowerCopy(std::string_view(r).substr(p));
    if (special == "nan" || special == "inf" || special == "infinity") {
        double v = special == "nan" ? std::numeric_limits<double>::quiet_NaN()
                                    : std::numeric_limits<double>::infinity();
        if (r[0] == '-') v = -v;
        storeReal(v);
        return true;
    }
    // strtod does not know the exponent letter D, so it is turned into E first.
    for (char& ch : r) {
        if (ch == 'd' || ch == 'D') ch = 'E';
    }
    // The form is checked by hand because strtod also takes hexadecimal numbers and ignores
    // trailing characters. For -1.5D+03, now -1.5E+03, p is 1, the mantissa ends at index 4 and is
    // "1.5", q steps over the sign to 6, and the digits 03 complete the value -1500.
    const size_t mantissa = r.find_first_not_of("0123456789.", p);
    const std::string m = r.substr(p, mantissa == std::string::npos ? std::string::npos : mantissa - p);
    if (m.empty() || m == "." || std::count(m.begin(), m.end(), '.') > 1) return false;
    if (mantissa != std::string::npos) {
        if (r[mantissa] != 'E' && r[mantissa] != 'e') return false;
        size_t q = mantissa + 1;
        if (q < r.size() && (r[q] == '+' || r[q] == '-')) ++q;
        if (q == r.size() || r.find_first_not_of("0123456789", q) != std::string::npos) return false;
    }
    storeReal(std::strtod(r.c_str(), nullptr));
    return true;
}

// Bytes per element, indexed by kind; the entry for kind 0 only fills the place. The sizes must
// agree with the offsets that decodeWord uses.
constexpr std::array<int32_t, 7> kKindBytes{0, 2, 4, 4, 8, 1, 4};

}  // namespace

// Reads expected words from the lines of a text block, decodes them into buffer and then moves the
// buffer to the target array in one call. A bad word or a wrong count therefore returns before the
// target has been written. For a kind outside 1 to 6 the words are only counted, and neither
// buffer nor target is used.
void MEMDEC(int32_t textIndex, int32_t targetIndex, std::span<std::byte> buffer, int32_t expected,
            int32_t kind, int32_t& status) {
    if (!MEMORYMOD::validIndex(textIndex)) {
        MEMORYMOD::showHistoryMessage(14, status);
        CATERR("memdim");
        CATERR("memdec");
        return;
    }
    status = 0;
    const bool decoding = kind >= 1 && kind <= 6;
    // Ten doubles need 80 bytes. A target with more bytes than this would have elements for which
    // no word was decoded, so it is refused before any line is read.
    const int64_t need = decoding ? static_cast<int64_t>(std::max(expected, 0)) * kKindBytes[kind] : 0;
    // The buffer must hold the values and the target must not hold more.
    if (decoding && (need > static_cast<int64_t>(buffer.size()) || !MEMORYMOD::validIndex(targetIndex) ||
                     MEMORYMOD::entry(targetIndex).byteCount() > need)) {
        CATMESS("REFOPN", 98, CatValues(), status);
        CATERR("memdec");
        return;
    }
    const int32_t lines = MEMORYMOD::entry(textIndex).d1;
    int32_t t = 0;
    std::string line(72, ' ');
    // Reading ends as soon as the count is reached, so whatever follows in the block is ignored,
    // and an expected count of 0 reads no line.
    for (int32_t i = 1; t != expected && i <= lines; ++i) {
        MEMRC1(textIndex, line, i, i, status);
        if (status > 0) {
            CATERR("memdec");
            return;
        }
        if (line[0] == '*') continue;
        std::string_view rest(line);
        int32_t words = 0;
        while (true) {
            const size_t first = rest.find_first_not_of(' ');
            if (first == std::string_view::npos) break;
            rest.remove_prefix(first);
            // When no blank follows, find gives npos and the minimum takes the rest of the line as
            // the last word.
            const size_t w = std::min(rest.find(' '), rest.size());
            if (decoding && !decodeWord(rest.substr(0, w), kind, buffer, t)) {
                CatValues v;
                v.a(line, 64);
                CATMESS("REFOPN", 94, v, status);
                CATERR("memdec");
                return;
            }
            ++t;
            rest.remove_prefix(w);
            // Words after the fortieth of a line are not read. MEMCTB relies on this limit when it
            // judges whether a block can hold its values at all.
            if (t == expected || ++words == 40) break;
        }
    }
    if (t != expected) {
        CATMESS("REFOPN", 98, CatValues(), status);
        CATERR("memdec");
        return;
    }
    // The whole buffer is passed on as words, rounded down, so for the short kinds 1 and 5 it
    // should be a whole number of words long. Five two-byte integers are 10 bytes: a buffer of
    // just 10 would give 2 words and lose the fifth value, one of 16 gives 4.
    const size_t words4 = buffer.size() / 4;
    switch (kind) {
        case 1:
        case 2:
            MEMWTI(targetIndex, {reinterpret_cast<const int32_t*>(buffer.data()), words4}, status);
            break;
        case 3:
            MEMWTR(targetIndex, {reinterpret_cast<const float*>(buffer.data()), words4}, status);
            break;
        case 4:
            MEMWTD(targetIndex, {reinterpret_cast<const double*>(buffer.data()), buffer.size() / 8}, status);
            break;
        case 5:
        case 6:
            MEMWTL(targetIndex, {reinterpret_cast<const MEMORYMOD::LogicalWord*>(buffer.data()), words4},
                   status);
            break;
        default:
            break;
    }
    if (status > 0) CATERR("memdec");
}

// ---------------------------------------------------------------------------
// Text blocks to arrays

namespace {

// Name under which a conversion builds its array, so that a failure leaves
// an existing array of the target name as it was.
constexpr std::string_view kStaging = "&memcnv&";

// Gives the staging array the target's name, replacing an array of that
// name; the text block (which may be that array) is deleted.
void takeOver(int32_t staging, std::string_view target, int32_t block, int32_t& status) {
    // The target name may belong to the staging array itself, which must stay, or to the block,
    // which must be deleted only once; the two comparisons cover these cases. The renaming comes
    // last, when the name is free. Both indices are used after a deletion, so MEMDEL must leave
    // other entries where they are.
    const int32_t old = MEMNR(target);
    if (old > 0 && old != staging) MEMDEL(old, status);
    if (status == 0 && old != block) MEMDEL(block, status);
    if (status == 0) MEMORYMOD::setName(staging, MEMORYMOD::packName(target));
}

// The status of the deletion is kept apart, so that cleaning up after a failure does not overwrite
// the error the caller is about to report.
void dropStaging() {
    int32_t ignored = 0;
    const int32_t staging = MEMNR(kStaging);
    if (staging > 0) MEMDEL(staging, ignored);
}

}  // namespace

// Turns a text block into the array its header describes and deletes the block. The array is built
// under the staging name and takes the target's name only after every value has been decoded.
void MEMCTB(std::string_view blockName, int32_t& status) {
    const int32_t block = MEMNR(blockName);
    if (block == 0) {
        CatValues v;
        v.a(blockName, 8);
        CATMESS("REFOPN", 80, v, status);
        CATERR("memctb");
        return;
    }
    std::string header(72, ' ');
    MEMRC1(block, header, 1, 1, status);
    if (status > 0) {
        CATERR("memctb");
        return;
    }
    // The header has fixed columns: the name stands in columns 3 to 10 and the type letter in
    // column 12.
    const std::string target = header.substr(2, 8);
    const char letter = header[11];
    if (letter == 'c') {  // a block of text lines
        // MEMCTC replaces its argument by the name from the header, so it gets a copy of the block
        // name.
        std::string name(blockName);
        MEMCTC(name, status);
        if (status > 0) CATERR("memctb");
        return;
    }
    int32_t type = 0;
    switch (letter) {
        case 'i':
            type = MEMORYMOD::kInteger;
            break;
        case 'r':
            type = MEMORYMOD::kReal;
            break;
        case 'd':
            type = MEMORYMOD::kDouble;
            break;
        case 'l':
            type = MEMORYMOD::kLogical;
            break;
        default:
            break;
    }
    int32_t length = 0;
    std::array<int32_t, 4> d{};
    // The order of the tests matters: headerNumbers fills length and d, and textKind needs that
    // length.
    if (type == 0 || !MEMORYMOD::headerNumbers(header, length, d) || MEMORYMOD::textKind(type, length) == 0) {
        MEMORYMOD::ioError(blockName, status);
        CATERR("memctb");
        return;
    }
    const int32_t textKind = MEMORYMOD::textKind(type, length);
    // A first extent below 1 means no values, while higher extents below 1 count as one: 7, 3, 0,
    // 0 gives 21 values.
    int64_t count = std::max(d[0], 0);
    for (int32_t k = 1; k < 4; ++k) count *= std::max(d[k], 1);
    // A line holds at most 40 values: a block too short for the header's
    // count fails before anything is defined.
    const int64_t lines = MEMORYMOD::entry(block).d1;
    if (count > 40 * std::max<int64_t>(lines - 1, 0) || count > INT32_MAX) {
        CATMESS("REFOPN", 98, CatValues(), status);
        CATERR("memctb");
        return;
    }
    dropStaging();
    int32_t staging = 0;
    MEMDEF(kStaging, type, length, d[0], d[1], d[2], d[3], staging, status);
    if (status > 0) {
        CATERR("memctb");
        return;
    }
    // The scratch area is asked for in units of 8 bytes, rounded up: 5 two-byte integers take 10
    // bytes and so 2 units. The rounding also gives MEMDEC a buffer of whole words.
    const int64_t bytes = count * length;
    std::span<std::byte> chunk = AREA::scratchChunk("memdec", (bytes + 7) / 8, status);
    if (status > 0) {
        dropStaging();
        CATERR("memctb");
        return;
    }
    MEMDEC(block, staging, chunk, static_cast<int32_t>(count), textKind, status);
    if (status == 0) takeOver(staging, target, block, status);
    // The scratch area is closed after success and failure alike, with a status of its own so that
    // an earlier error survives. A failure of the closing alone is reported, but it comes after
    // the test that drops the staging array, and the converted array stays.
    int32_t closeStatus = 0;
    AREABCLS("memdec", closeStatus);
    if (status > 0) dropStaging();
    if (status == 0) status = closeStatus;
    if (status > 0) CATERR("memctb");
}

void MEMCTC(std::string& name, int32_t& status) {
    const int32_t block = MEMNR(name);
    std::string header(72, ' ');
    MEMRC1(block, header, 1, 1, status);
    if (status > 0) {
        CATERR("memctc");
        return;
    }
    // A block that is not text of type c is no error here: status is 0, and block and name are
    // left as they are.
    if (!MEMORYMOD::isHeaderLine(header) || header[11] != 'c') {
        status = 0;
        return;
    }
    // The name is overwritten from the header next, so the block's own name is kept for the error
    // message.
    const std::string blockName = name;
    name = header.substr(2, 8);
    int32_t length = 0;
    std::array<int32_t, 4> d{};
    if (!MEMORYMOD::headerNumbers(header, length, d)) {
        MEMORYMOD::ioError(blockName, status);
        CATERR("memctc");
        return;
    }
    if (d[0] > MEMORYMOD::entry(block).d1 - 1) {  // fewer lines than elements
        CATMESS("REFOPN", 98, CatValues(), status);
        CATERR("memctc");
        return;
    }
    dropStaging();
    int32_t staging = 0;
    MEMDEF(kStaging, MEMORYMOD::kCharacter, length, d[0], 0, 0, 0, staging, status);
    if (status > 0) {
        CATERR("memctc");
        return;
    }
    std::string line(72, ' ');
    for (int32_t v = 1; v <= d[0] && status == 0; ++v) {
        MEMRC1(block, line, v + 1, v + 1, status);
        if (status == 0) MEMWC1(staging, line, v, v, status);
    }
    if (status == 0) takeOver(staging, name, block, status);
    if (status > 0) {
        dropStaging();
        CATERR("memctc");
    }
}

// ---------------------------------------------------------------------------
// Text array file and file-form dispatch

void MEMOUT(std::string_view name, std::string_view file, int32_t& status) {
    if (INSTALL.binaryArrayFiles) {
        MEMOUTB(name, file, status);
    } else {
        MEMOUTA(name, file, status);
    }
    if (status > 0) CATERR("memout");
}

// Writes several arrays and calls written(k) after each file. If the side-by-side writer returns
// false, or the text form is set, the files are written one after another. There a failed file
// ends the run without its call of written, and written ends it by returning false.
void MEMOUTS(std::span<const MEMORYMOD::ArrayFileTarget> files, const std::function<bool(size_t k)>& written,
             int32_t& status) {
    if (INSTALL.binaryArrayFiles && MEMORYMOD::writeArrayFilesSideBySide(files, written, status)) {
        if (status > 0) CATERR("memout");
        return;
    }
    for (size_t k = 0; k < files.size(); ++k) {
        MEMOUT(files[k].name, files[k].path, status);
        if (status != 0 || !written(k)) return;
    }
}

// Chooses the reader by the content of the file, not by its name or the installation's setting.
// The readers get the name as it was given, since they resolve it themselves.
void MEMIN(std::string& name, std::string_view file, int32_t& status) {
    std::string path;
    if (!resolvePath(file, true, path, status)) {
        CATERR("memin");
        return;
    }
    status = 0;
    std::error_code ec;
    std::array<unsigned char, 8> head{};
    bool probed = std::filesystem::is_regular_file(path, ec);
    if (probed) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        probed = f != nullptr && std::fread(head.data(), 1, 8, f) == 8;
        // fclose stands first in the condition so that the file is closed even when fewer than 8
        // bytes could be read.
        if (f != nullptr) probed = std::fclose(f) == 0 && probed;
    }
    if (!probed) {
        MEMORYMOD::ioError(path, status);
        CATERR("memin");
        return;
    }
    if (binaryTag(head)) {
        MEMINB(name, file, status);
        if (status > 0) CATERR("memin");
        return;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string first;
    if (f == nullptr) {
        MEMORYMOD::ioError(path, status);
        CATERR("memin");
        return;
    }
    readTextLine(f, first);
    std::fclose(f);
    // A text whose first 10 columns contain BINARY without being the exact tag is passed over: no
    // array is read, name stays as it was and status is 0.
    if (FIXEDTEXT::fit(first, 10).find("BINARY") != std::string::npos) {
        status = 0;
        return;
    }
    MEMINA(name, file, status);
    if (status > 0) CATERR("memin");
}

namespace MEMORYMOD {

// Classifies the header of an array file without loading anything into the store. A file that
// cannot be resolved or opened, is shorter than 8 bytes, or is text without a header line counts
// as Other.
ArrayHeader arrayFileHeader(std::string_view file) {
    std::string path;
    int32_t status = 0;
    if (!resolveFile(file, true, path, status) || path.empty()) return ArrayHeader::Other;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return ArrayHeader::Other;
    std::array<unsigned char, 8> head{};
    ArrayHeader state = ArrayHeader::Other;
    if (std::fread(head.data(), 1, head.size(), f) == head.size()) {
        std::string header;
        if (binaryTag(head)) {
            // A header record that cannot be read at all is the reader's
            // to tell; one that reads and describes no array is damaged.
            readArrayFileHeader(f, header);
            if (!header.empty())
                state = headerFault(header, false) == HeaderFault::None ? ArrayHeader::Sound : ArrayHeader::Damaged;
        } else {
            // The 8 bytes already read belong to the first line of a text file. In the binary case
            // the position must stay behind the tag, where readArrayFileHeader goes on.
            std::rewind(f);
            std::string first;
            readTextLine(f, first);
            // MEMTAB takes its width from the string it fills, so the header needs its 72 columns
            // beforehand.
            header.assign(72, ' ');
            MEMTAB(std::string_view(first).substr(0, std::min<size_t>(first.size(), 72)), header);
            if (isHeaderLine(header))
                state = headerFault(header, true) == HeaderFault::None ? ArrayHeader::Sound : ArrayHeader::Damaged;
        }
    }
    std::fclose(f);
    return state;
}

}  // namespace MEMORYMOD

void MEMINNAM(std::string& name, std::string_view file, int32_t& status) {
    std::string path;
    if (!resolvePath(file, true, path, status)) {
        CATERR("meminnam");
        return;
    }
    status = 0;
    auto fail = [&]() {
        MEMORYMOD::ioError(path, status);
        CATERR("meminnam");
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return fail();
    const int32_t unit = LUNTMP();
    if (!UNITS::open(unit, path, "rb")) return fail();
    std::FILE* f = UNITS::handle(unit);
    std::array<unsigned char, 8> head{};
    bool readable = std::fread(head.data(), 1, head.size(), f) == head.size();
    std::string header;
    auto fault = MEMORYMOD::HeaderFault::None;
    if (readable && binaryTag(head)) {
        readable = MEMORYMOD::readArrayFileHeader(f, header);
        // The header is examined even when its reading failed part way, as long as some text
        // arrived; a damaged header then gets its own message and not the general one.
        if (!header.empty()) fault = MEMORYMOD::headerFault(header, false);
        readable = readable && fault == MEMORYMOD::HeaderFault::None;
        if (readable) name = header.substr(2, 8);
    } else if (readable) {
        // The text form: a header line names the array, a plain text file
        // becomes "*input*"; a text that only mentions the binary form
        // holds none.
        std::rewind(f);
        std::string first;
        readTextLine(f, first);
        readable = std::ferror(f) == 0 && FIXEDTEXT::fit(first, 10).find("BINARY") == std::string::npos;
        std::string line(72, ' ');
        MEMTAB(std::string_view(first).substr(0, std::min<size_t>(first.size(), 72)), line);
        const bool named = MEMORYMOD::isHeaderLine(line);
        if (readable && named) fault = MEMORYMOD::headerFault(line, true);
        readable = readable && fault == MEMORYMOD::HeaderFault::None;
        if (readable) name = named ? line.substr(2, 8) : FIXEDTEXT::fit("*input*", 8);
    }
    // The unit is closed before any of the outcomes is reported. The reports go from the
    // particular to the general: a damaged header, then a file cut off in its header, which
    // cutInHeader reports itself, and last the plain read error.
    if (!UNITS::close(unit)) readable = false;
    if (fault != MEMORYMOD::HeaderFault::None) {
        MEMORYMOD::damagedHeader(path, fault, status);
        CATERR("meminnam");
        return;
    }
    if (!readable && MEMORYMOD::cutInHeader(path, status)) {
        CATERR("meminnam");
        return;
    }
    if (!readable) fail();
}

namespace {

// The header name of a plain character array: the file name's last part
// before its last point, in capitals.
std::string nameFromPath(const std::string& path) {
    // With / as separator, /d/flow.txt has its point at 7 and the last separator at 2, so the 4
    // characters from 3 on give FLOW, filled up to 8.
    size_t end = path.rfind('.');
    if (end == std::string::npos) end = FIXEDTEXT::trimRight(path).size();
    const size_t separator = path.rfind(INSTALL.pathSeparator, end == 0 ? 0 : end - 1);
    const size_t from = (separator == std::string::npos || separator >= end) ? 0 : separator + 1;
    std::string name = FIXEDTEXT::fit(std::string_view(path).substr(from, end - from), 8);
    CAPSLK(name);
    return name;
}

// Puts the store's opening date and time into a header line.
void stampHeader(std::string& header) {
    const MEMORYMOD::Store& s = MEMORYMOD::store();
    // The date goes to columns 51 to 60 and the time to 62 to 72. The header must be a full 72
    // characters long, since replace throws when its start lies beyond the end.
    header.replace(50, 10, FIXEDTEXT::fit(s.openDate, 10));
    header.replace(61, 11, FIXEDTEXT::fit(s.openTime, 11));
}

// A text file written beside its final one, which it replaces only when
// complete (safefile.h).
class TextFileWriter {
  public:
    explicit TextFileWriter(std::string path) : path_(std::move(path)) {}
    // This also runs after a commit, so discard must accept a replacement that is already
    // finished. It lets MEMOUTA return at any point without leaving a half-written file in place
    // of the final one.
    ~TextFileWriter() { SAFEFILE::discard(out_); }
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    bool open() { return SAFEFILE::begin(path_, false, out_); }
    void line(std::string_view text) {
        const std::string t = FIXEDTEXT::trimRight(text);
        put(t);
        put("\r\n");
    }
    // Unlike line, this keeps the trailing blanks, so a header is written with all its fixed
    // columns.
    void header(std::string_view text) { put(FIXEDTEXT::fit(text, 72) + "\r\n"); }
    // Puts the file in place of the final one; false (and the final one as
    // it was) after any failed write.
    bool commit() {
        if (failed_) {
            SAFEFILE::discard(out_);
            return false;
        }
        return SAFEFILE::commit(out_);
    }

  private:
    // A failed write is only remembered, and the writing goes on; commit is the one place where
    // the caller learns of it.
    void put(std::string_view bytes) {
        if (!SAFEFILE::putBytes(UNITS::handle(out_.unit), bytes.data(), bytes.size()))
            failed_ = true;
    }

    std::string path_;
    SAFEFILE::Replacement out_;
    bool failed_ = false;
};

}  // namespace

// Writes an array as a text file. A character array is written element by element; any other array
// is first turned into the text block "*memout*", and that block is written instead. Every return
// after the block is made must go through finish, which deletes it.
void MEMOUTA(std::string_view name, std::string_view file, int32_t& status) {
    std::string path;
    if (!resolvePath(file, false, path, status)) {
        CATERR("memouta");
        return;
    }
    status = 0;
    int32_t index = MEMNR(name);
    // A name that is not in the store gives false here and so goes on to MEMBT, which reports it
    // as missing.
    const bool characters = index > 0 && MEMORYMOD::entry(index).typeCode() == MEMORYMOD::kCharacter;
    // The text form carries the values of an array only when its elements
    // have a text kind and every dimension below the highest one in use has
    // an extent (5, 0, 1, 0 would give a column loop that runs no times): a
    // file without the values would not read back.
    if (index > 0 && !characters) {
        const CatalogueEntry& a = MEMORYMOD::entry(index);
        bool carried = MEMORYMOD::textKind(a.typeCode(), a.elementLength()) != 0;
        const std::array<int32_t, 4> d{a.d1, a.d2, a.d3, a.d4};
        for (int32_t k = 1; k < MEMORYMOD::usedDimensions(a); ++k) carried = carried && d[k] >= 1;
        if (!carried) {
            CATMESS("REFOPN", 92, CatValues(), status);
            CATERR("memouta");
            return;
        }
    }
    if (!characters) {
        MEMBT(MEMORYMOD::store().capacities.entries, name, "*memout*", status);
        if (status > 0) {
            // MEMBT is called directly, so the traceback entry that MEMBTC would add is made here.
            CATERR("membtc");
            CATERR("memouta");
            return;
        }
        index = MEMNR("*memout*");
    }
    auto finish = [&](bool failed) {
        if (!characters) {
            const int32_t memout = MEMNR("*memout*");
            int32_t ignored = 0;
            if (memout > 0) MEMDEL(memout, ignored);
        }
        if (failed) CATERR("memouta");
    };
    if (!MEMORYMOD::validIndex(index)) {
        MEMORYMOD::showHistoryMessage(14, status);
        CATERR("memdim");
        finish(true);
        return;
    }
    const CatalogueEntry e = MEMORYMOD::entry(index);
    const int32_t length = e.elementLength();
    // MEMINA keeps 80 characters of a line, so longer elements would not read back whole. The
    // higher extents must be exactly 0, which the "*memout*" block meets by its definition.
    if (length > 80 || e.d2 != 0 || e.d3 != 0 || e.d4 != 0) {
        CATMESS("REFOPN", 92, CatValues(), status);
        finish(true);
        return;
    }
    TextFileWriter out(path);
    if (!out.open()) {
        MEMORYMOD::ioError(path, status);
        finish(true);
        return;
    }
    // A character element holding a line end would come back as two lines.
    auto holdsLineEnd = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    auto refuse = [&]() {
        CATMESS("REFOPN", 92, CatValues(), status);
        finish(true);
    };
    std::string element(static_cast<size_t>(std::max(length, 72)), ' ');
    int32_t first = 1;
    if (characters) {
        MEMRC1(index, element, 1, 1, status);
        if (status > 0) {
            finish(true);
            return;
        }
        std::string header = FIXEDTEXT::fit(element, 72);
        // A first element that is itself a header line becomes the header of the file, with a new
        // date and time, and is not written again. Ten such elements give 10 lines; ten plain ones
        // give 11, with a header made from the file name.
        if (e.d1 >= 1 && MEMORYMOD::isHeaderLine(header)) {
            if (holdsLineEnd(header)) return refuse();
            stampHeader(header);
            first = 2;
        } else {
            header = MEMORYMOD::headerLine(nameFromPath(path), MEMORYMOD::kCharacter, length,
                                           {e.d1, e.d2, e.d3, e.d4}, true);
        }
        out.header(header);
    }
    for (int32_t j = first; j <= e.d1; ++j) {
        // The buffer can be wider than an element, so it is blanked to keep remains of the
        // previous one out of the line.
        element.assign(element.size(), ' ');
        MEMRC1(index, element, j, j, status);
        if (status > 0) {
            finish(true);
            return;
        }
        if (!characters && j == 1) {
            out.header(element);
        } else {
            const std::string_view text = std::string_view(element).substr(0, std::max(length, 0));
            // The refusal may come after many lines have been written. These are only in the
            // replacement file, which the writer's destructor discards.
            if (characters && holdsLineEnd(text)) return refuse();
            out.line(text);
        }
    }
    if (!out.commit()) {
        MEMORYMOD::ioError(path, status);
        finish(true);
        return;
    }
    status = 0;
    finish(false);
}

void MEMINA(std::string& name, std::string_view file, int32_t& status) {
    std::string path;
    if (!resolvePath(file, true, path, status)) {
        CATERR("memina");
        return;
    }
    status = 0;
    auto fail = [&](bool message) {
        if (message) MEMORYMOD::ioError(path, status);
        CATERR("memina");
    };
    // A unit still connected to this file may hold buffered output, so it is closed first and its
    // text is in the file before the reading starts. If the closing fails, the content cannot be
    // relied on and the read is given up.
    for (int32_t unit = UNITS::kFirstUnit; unit <= UNITS::kLastUnit; ++unit) {
        if (UNITS::connected(unit) && UNITS::name(unit) == path && !UNITS::close(unit)) return fail(true);
    }
    // The whole file is read before the store changes, so a damaged file
    // leaves the store as it was.
    std::vector<std::string> lines;
    {
        const int32_t unit = LUNTMP();
        if (!UNITS::open(unit, path, "rb")) return fail(true);
        std::string raw;
        while (readTextLine(UNITS::handle(unit), raw))
            lines.push_back(raw.substr(0, std::min<size_t>(raw.size(), 80)));
        // The error flag has to be fetched before the unit is closed. It tells a read that broke
        // off from the regular end, as readTextLine returns false for both.
        const bool readError = std::ferror(UNITS::handle(unit)) != 0;
        if (!UNITS::close(unit) || readError || lines.empty()) return fail(true);
    }
    std::string first(72, ' ');
    MEMTAB(std::string_view(lines[0]).substr(0, std::min<size_t>(lines[0].size(), 72)), first);
    // A header that describes no array (a name the store cannot hold, a
    // type or sizes it does not know) changes nothing.
    if (MEMORYMOD::isHeaderLine(first)) {
        if (const auto fault = MEMORYMOD::headerFault(first, true); fault != MEMORYMOD::HeaderFault::None) {
            MEMORYMOD::damagedHeader(path, fault, status);
            return fail(false);
        }
    }

    if (MEMORYMOD::isHeaderLine(first) && first[11] == 'c') {
        int32_t length = 0;
        std::array<int32_t, 4> d{};
        // A header that names no array changes nothing.
        if (!MEMORYMOD::headerNumbers(first, length, d) || length < 1 || d[0] < 1) return fail(true);
        name = first.substr(2, 8);
        // The header takes one line, so a file of 10 lines can carry at most 9 elements. Lines
        // beyond the count are ignored. The test stands before the deletion below, so a file cut
        // short does not cost the store its present array.
        if (static_cast<int64_t>(lines.size()) - 1 < d[0]) return fail(true);  // the file ends early
        const int32_t old = MEMNR(name);
        if (old > 0) MEMDEL(old, status);
        int32_t index = 0;
        if (status == 0) MEMDEF(name, MEMORYMOD::kCharacter, length, d[0], 0, 0, 0, index, status);
        if (status > 0) {
            CATERR("memdef");
            return fail(false);
        }
        for (int32_t j = 1; j <= d[0]; ++j) {
            // The header is lines[0], so element j is lines[j]. These lines go in as read, up to
            // 80 characters and with their tabs, while the lines of "*input*" below are expanded
            // to 72 columns.
            MEMWC1(index, lines[j], j, j, status);
            if (status > 0) return fail(false);
        }
        status = 0;
        return;
    }

    // Other files go into the store line by line as the character array "*input*", which is the
    // result for plain text. With a header line MEMCTB then converts it. If the conversion fails
    // while decoding, the lines stay under "*input*", the name the caller then holds.
    name = FIXEDTEXT::fit("*input*", 8);
    const int32_t old = MEMNR("*input*");
    if (old > 0) MEMDEL(old, status);
    int32_t input = 0;
    if (status == 0)
        MEMDEF("*input*", MEMORYMOD::kCharacter, 72, static_cast<int32_t>(lines.size()), 0, 0, 0, input,
               status);
    if (status > 0) {
        CATERR("memdef");
        return fail(false);
    }
    std::string expanded(72, ' ');
    for (size_t j = 0; j < lines.size(); ++j) {
        MEMTAB(std::string_view(lines[j]).substr(0, std::min<size_t>(lines[j].size(), 72)), expanded);
        const int32_t element = static_cast<int32_t>(j + 1);
        MEMWC1(input, expanded, element, element, status);
        if (status > 0) return fail(false);
    }
    if (MEMORYMOD::isHeaderLine(first)) {
        // The conversion deletes "*input*" itself; an array that the header
        // names "*input*" is the one just read and stays.
        MEMCTB("*input*", status);
        if (status > 0) return fail(false);
        name = first.substr(2, 8);
    }
    status = 0;
}
