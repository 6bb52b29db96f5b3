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
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Rewrites the complete table file at path so that every number field that
// one of the values belongs to is as wide as its longest value: the
// field's other numbers keep their text, right-aligned in the wider field,
// and each value goes into its record's field, right-aligned; the header
// gives the new widths and record length (and a descriptor that gives its
// field's place in the record its new place), everything else of the file
// stays. The file is replaced through the safe replace (a staged file may
// be given). Returns 0, or the error that stopped it (the system's error
// number; EINVAL for a value of a field that is no number field, or a
// record the table does not hold, EFBIG for a record that would grow past
// what the tables take); the file stays as it was then. Without values
// nothing is done.
int widenNumberFields(std::string_view path, std::span<const WideValue> values);

// The widths the table's fields take for the values: the header's widths,
// each field of a value raised to its longest value (none above
// kWidestField). For a writer that lays out its header once it knows them.
std::vector<int32_t> widenedWidths(std::span<const int32_t> widths, std::span<const WideValue> values);

}  // namespace DBASE
