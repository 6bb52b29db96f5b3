// Field texts of the records that the table writers build themselves, a
// record buffer at a time, for tables of a million records and more: every
// value formatted in place, without a text object or a formatted-output
// call per value.
//
// A number goes into its field right-aligned with its decimals, exactly as
// the formatted write "%*.*f" gives it (rounded to the nearest decimal, a tie
// of the binary value to the even digit); an integer as its digits. A value
// whose text is wider than its field is an overflow: the field is filled
// with "*", as the dBase layer marks a value that did not fit, and its
// readers read such a field as missing. Texts are left-aligned and padded
// with blanks.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "dbopen.h"

namespace DBFIELDS {

// Writes value with the given decimals (0 to 15) right-aligned into the
// width bytes at field (blank-filled to its left). False, with the field
// filled with "*", when the text does not fit.
bool putNumber(char* field, int32_t width, int32_t decimals, double value);

// Copies a field of width bytes (a value formed once and repeated in
// another record); up to 16 bytes in fixed-size moves that need no library
// call.
inline void copyField(char* to, const char* from, int32_t width) {
    if (width > 16) {
        std::memcpy(to, from, static_cast<size_t>(width));
    } else if (width >= 8) {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + width - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + width - 8, &b, 8);
    } else if (width >= 4) {
        uint32_t a = 0, b = 0;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + width - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + width - 4, &b, 4);
    } else {
        for (int32_t k = 0; k < width; ++k) to[k] = from[k];
    }
}

// Writes the integer right-aligned; false (stars) when it does not fit.
bool putInteger(char* field, int32_t width, int64_t value);

// Writes the text left-aligned, padded with blanks; false when it is longer
// than the field, of which it then fills the whole width.
bool putText(char* field, int32_t width, std::string_view text);

// A new table written in one pass into a file of the caller's (opened for
// writing at its start): the header of its fields in the dBase layer's
// layout (DBASE::tableImage) with the record count given, the records, the
// end mark. Each record is built in place in the writer's record text and
// goes into a buffer of a megabyte, which goes to the file in large
// sequential writes.
class TableWriter {
  public:
    // languageDriver: the code page mark of the header (0x57: Windows ANSI).
    TableWriter(std::FILE* file, std::span<const DBASE::ImageField> fields, int64_t records,
                unsigned char languageDriver);
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    // The field bytes of the record under way (the record without its
    // deletion flag), blanks after each append; field j (0-based, in the
    // order given) at offset(j) with width(j) bytes.
    char* record() { return text_.data(); }
    int32_t offset(size_t j) const { return offsets_[j]; }
    int32_t width(size_t j) const { return fields_[j].width; }
    // Appends the record under way.
    bool append();
    // Appends count records of recordBytes bytes each (a deletion flag and
    // the fields) that the caller formed in block.
    bool appendBlock(const char* block, int64_t count, size_t recordBytes);
    // Puts the records in place instead of appending them: writes the
    // header out, after which placeRecords writes each block of records at
    // its own position, from any thread. False, with nothing changed, after
    // a record was appended or when the header cannot be written.
    bool beginPlacing();
    // Writes count records of the table's record length (a deletion flag
    // and the fields) from block as records first to first + count - 1
    // (0-based); safe to call from several threads at once. 0, or the
    // error of the failed write.
    int placeRecords(int64_t first, const char* block, int64_t count);
    // Writes the end mark and what is buffered: false when a write failed
    // or the records appended are not the count given.
    bool finish();

  private:
    bool writeOut();

    std::FILE* file_;
    std::vector<DBASE::ImageField> fields_;
    std::vector<int32_t> offsets_;
    std::vector<char> text_;
    std::vector<char> buffer_;
    int64_t records_ = 0;
    int64_t appended_ = 0;
    bool ok_ = true;
    // Where record 0 is, once the records are placed (-1: appended), and
    // the records placed by writes that succeeded.
    int64_t placedAt_ = -1;
    std::atomic<int64_t> placed_{0};
};

}  // namespace DBFIELDS
