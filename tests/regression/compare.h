// Comparison of the files a whole run writes with their reference copies.
//
// Six kinds of file are compared value by value:
//  - dBase tables: the field layout exactly, then record by record the
//    deletion flag and every field; numeric fields (N, F) as numbers within
//    the tolerance, all others byte for byte. The header's date of the last
//    update is not compared.
//  - array files (the store's binary form): a 1024-byte header record with
//    "BINARY  " and the 72-character header line, then the elements' bytes.
//  - text array files (the store's text form): the header line, then the
//    values (numbers, T and F) or, for a character array, the lines.
//    For both array forms the header's name, type, element length and
//    extents must agree; its date and time are not compared.
//  - record files of 4-byte or 8-byte values (the hydrograph files): the
//    length exactly, then value by value, little-endian reals (4 bytes) or
//    doubles (8 bytes) within the tolerance, named by their index and
//    their record when the case gives the record length in values
//    ("reals save/gangline.hra record=302"); without a record length the
//    values are counted from the start of the file.
//  - text files: line by line; where two lines differ, word by word, numbers
//    within the tolerance and other words exactly (so a number that grows by
//    a digit may shift the columns after it). Parts of lines that a mask (a
//    regular expression, mask.h) matches are left out of the comparison in
//    both files, e.g. times and dates.
//
// A value is within the tolerance when it differs from the reference by no
// more than the absolute tolerance, or by no more than the relative
// tolerance times the reference's magnitude. NaN equals NaN; an infinity
// equals only the same infinity.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace regression {

struct Tolerance {
    double absolute = 0.0;
    double relative = 0.0;
};

bool withinTolerance(double expected, double got, const Tolerance& tolerance);

// The first difference in a file, or the reason why it could not be
// compared.
struct Difference {
    std::string file;      // as the case names it
    std::string where;     // "record 3", "element (2,1)", "line 14", "header", "field layout"
    std::string field;     // field name, "word 2", "type" ...; may be empty
    std::string expected;  // the reference's value
    std::string got;       // the run's value
    std::string problem;   // in place of a value: "missing", "cannot be read: ..."
};

// One line: file, place, field, expected and got (or the problem).
std::string describe(const Difference& difference);

// Empty when the files agree.
using Outcome = std::optional<Difference>;

enum class Kind { Text, Dbase, ArrayFile, ArrayText, Reals, Doubles, Bytes };

// A file that a case compares.
struct FileCheck {
    Kind kind = Kind::Text;
    std::string file;                // relative to the project folder
    Tolerance tolerance;             // the case's, or the file's own
    std::vector<std::string> masks;  // text files: regular expressions left out of lines
    int64_t record = 0;              // record files: values per record (0: not given)
};

// Compares the run's file got with the reference expected.
Outcome compareFiles(const FileCheck& check, const std::filesystem::path& expected,
                     const std::filesystem::path& got);

}  // namespace regression
