// Widening the number fields of a written table, for the numbers that did
// not fit their field even without decimals (NUMBERFIT::Fit::Wider): the
// one way every dBase writer of both programs makes room for them. A
// writer writes its table as its layout gives it, keeps each number that
// did not fit with its record and field, and widens the table once it is
// complete, before it is put in place; a table whose numbers all fit is
// never touched and keeps its layout byte for byte. Every reader of this
// system and of GIS reads a field by the width its header gives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/numberfit.h"

namespace DBASE {

// A number that its field could not hold: record (0-based) and field
// (0-based, in the order of the header's descriptors), and its text.
struct WideValue {
    int64_t record = 0;
    int32_t field = 0;
    std::string text;
};

// The widest field a table takes (the width is one byte of its descriptor).
inline constexpr int32_t kWidestField = 255;

// The widest number field the readers of this system read: a field is
// widened no further for a number (the longest text of a number that the
// one rule writes whole).
inline constexpr int32_t kWidestNumber = NUMBERFIT::kLongestWhole;

// The text a number that fits its field in no decimals (NUMBERFIT::Fit::
// Wider) takes in its widened field: the number written whole, or where
// that is longer than kWidestNumber, its exponent form in that width.
std::string wholeNumber(double value, int32_t decimals);

// Rewrites the complete table file at path so that every number field that
// one of the values belongs to is as wide as its longest value: the
// field's other numbers keep their text, right-aligned in the wider field,
// and each value goes into its record's field, right-aligned; the header
// gives the new widths and record length (and a descriptor that gives its
// field's place in the record its new place), everything else of the file
// stays. The file is replaced through the safe replace (a staged file may
// be given), at once also inside a group of files put on disk together,
// so that the caller finds the widened table when the call returns. Returns 0, or the error that stopped it (the system's error
// number; EINVAL for a value of a field that is no number field, or a
// record the table does not hold, EFBIG for a record that would grow past
// what the tables take); the file stays as it was then. Without values
// nothing is done.
int widenNumberFields(std::string_view path, std::span<const WideValue> values);

// The decimals a number field of a table declares: a field (0-based, in
// header order) whose values were written with more decimals than its
// layout gives (a level below 1 m with the decimals it needs) declares the
// most of them, so that a reader that shows a field by its header's
// decimals (GDAL, a GIS) shows what was written.
struct FieldDecimals {
    int32_t field = 0;
    int32_t decimals = 0;
};

// Raises the decimal count of each field's descriptor in the table at path
// to the decimals given, where it declares fewer (never past the field's
// width less one, its point: a value below 1 may go without its leading
// zero, .33333 in a field of 6); nothing else of the
// file changes. The table is one being written (staged), before it is put
// in place: its header byte is rewritten where it stands. Returns 0, or the
// system's error number (EINVAL for a field the header does not hold or
// that is no number field); without fields nothing is done.
int declareDecimals(std::string_view path, std::span<const FieldDecimals> fields);

// The same rewriting from the complete table open on fd (read with
// positioned reads) into out, from out's present position: the widened
// table's bytes, for a writer that puts them in place itself (the dBase
// layer, whose work file is already the replacement of its table).
// Returns 0 or the error, as widenNumberFields; out holds a part of the
// table then. Without values the table is copied as it is.
int writeWidened(int fd, std::FILE* out, std::span<const WideValue> values);

// The widths the table's fields take for the values: the header's widths,
// each field of a value raised to its longest value (none above
// kWidestField). For a writer that lays out its header once it knows them.
std::vector<int32_t> widenedWidths(std::span<const int32_t> widths, std::span<const WideValue> values);

// The text of a number for a field of a record text, Fw.d as the formatted
// write gives it (".250" for 0.25 in F4.3), by the one rule of a number in
// a field (NUMBERFIT::formatted): a number whose decimals do not fit with
// fewer, one that does not fit even without them whole, longer than width.
// A value that is no number gives blanks, the field's "no value".
std::string fieldText(double value, int32_t width, int32_t decimals);
// Iw; an integer wider than width whole.
std::string fieldInteger(int64_t value, int32_t width);

// The numbers of a table written as record texts (DBOPENI and DBWRITS, or
// records composed for a table of another writer): each field's text by the
// one rule, and the numbers that need a wider field kept with their record
// and field, their field blank until the complete table is widened for
// them (widenNumberFields).
class TableNumbers {
  public:
    // The text for field (0-based, in header order) of record (0-based):
    // fieldText() or fieldInteger() where it fits width, else blanks.
    std::string fixed(double value, int32_t width, int32_t decimals, int64_t record, int32_t field);
    std::string integer(int64_t value, int32_t width, int64_t record, int32_t field);
    // The same for a number's text as fieldText() or fieldInteger() gave it.
    std::string placed(const std::string& text, int32_t width, int64_t record, int32_t field);
    // Keeps a number of a shapelib write that came back Wider.
    void keep(const NUMBERFIT::Fitted& fitted, int64_t record, int32_t field);
    // Notes that a value of field went in with the decimals given, more
    // than the layout's: the header declares the most of them.
    void declare(int32_t field, int32_t decimals);
    // Widens the complete table at path for the numbers kept and declares
    // the decimals noted (and forgets both); 0, or the system's error
    // number.
    int widen(std::string_view path);
    const std::vector<WideValue>& kept() const { return wide_; }

  private:
    std::vector<WideValue> wide_;
    std::vector<FieldDecimals> declared_;
};

}  // namespace DBASE
