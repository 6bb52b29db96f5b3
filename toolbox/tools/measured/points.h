// Points tables, the measured-values tool's input: a dBase table with the
// fields punkt (point number, may be missing), x, y (double), z (the
// value's mantissa) and zexp (its decimal exponent), pname or name (the
// point's name, its first 16 characters), sym and col (symbol and colour;
// blank reads as 10 and 1), art (kind letter: "d" deleted), del (deletion
// mark "y", "Y", "j" or "J"), each mark its field's first character, rand
// (position in the outer contour). The fields are read at any width, the
// table's own narrow ones (punkt 5, sym 2, del 1) and those a GIS writes
// (N 9, N 24.15, C 80). The value of a point is z * 10^zexp.
//
// Tables of the model grid (parameter tables and their relatives) end with
// the record of the largest column, row and layer: SPLDIM reads them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace TLV {

// The widths of the fields of the open (or last opened) points table, 0 for
// a field it does not have; the name field is pname, else name.
struct PointFields {
    int32_t punkt = 0, x = 0, y = 0, z = 0, zexp = 0, name = 0, sym = 0, col = 0, art = 0, del = 0, rand = 0;
    bool pname = true;  // the name field is pname (else name)
    // The fields' start positions in the record (1-based), found once with
    // the widths so that a record is decoded without looking its fields up
    // by name; 0 where a field is missing or the position was not asked.
    struct Positions {
        int32_t punkt = 0, x = 0, y = 0, z = 0, zexp = 0, name = 0, sym = 0, col = 0, art = 0, del = 0, rand = 0;
    } at;
};
// The widths of the table opened last.
PointFields pointFields();

// One decoded record of a points table.
struct PointRecord {
    int32_t number = 0;
    double x = 0.0, y = 0.0;
    float z = 0.0f, zexp = 0.0f;
    std::string name;      // 16 characters
    int32_t symbol = 10;
    int32_t colour = 1;
    std::string kind;      // 1 character
    std::string deletion;  // 1 character
    int32_t boundary = 0;

    // z * 10^zexp, or z when zexp is 0 (single precision).
    float value() const;
};

// Decodes a record text (as DBREADL hands it out) of the table opened
// last, reading the fields whose widths are above 0. error is set when a
// number cannot be read; the outputs after it then keep their defaults
// (numbers 0, symbol 10, colour 1, blank letters; the name the text of
// punkt when the table has it).
// failed, when given, receives the name of the field that could not be
// read (blank when none).
void ISOHYRD(std::string_view record, const PointFields& widths, PointRecord& point, bool& error,
             std::string* failed = nullptr);

// The form of the points table opened last, for a tool that reads it
// whole: every number field of the list above that it has (punkt, x, y, z,
// zexp, sym, col, rand) is of a number type (N or F); a field of another
// type is refused with DBOPEN 3165 (the field, its type and the table),
// status positive, false.
bool pointFieldsOfNumberTypes(std::string_view table, int32_t& status);

// One field of a points table as an action takes it: its width in the
// table (0 when the table lacks it), whether the action needs it, whether
// the width is one the action takes, and those widths in words ("6 or 7",
// German "6 oder 7"; a German text left empty is the English one, for a
// number alone).
struct FieldWidthRule {
    std::string_view name;
    int32_t width = 0;
    bool required = false;
    bool taken = true;
    std::string_view expected;
    std::string_view expectedGerman;
};
// Whether the table's fields are those the action takes: the first rule
// broken is said naming the field and the table, a required field that is
// missing by DBOPEN 60, a width the action does not take by ORVANTIE 45
// (the field, its width and the widths taken); status positive, false.
bool fieldWidthsTaken(std::initializer_list<FieldWidthRule> rules, std::string_view table, int32_t& status);
// The narrow form of a points table, as the duplicates dialogue and the
// interpolation onto parameter tables take it: X, Y and Z (6 or 7 wide)
// there, and where present PUNKT 4 or 5, ZEXP 3 with a Z of 7, the name 1
// to 16, SYM and COL 1 or 2, DEL 1, and with kindAndBoundary ART 1 and
// RAND 4; said as fieldWidthsTaken says it.
bool narrowPointFieldsTaken(const PointFields& w, bool kindAndBoundary, std::string_view table, int32_t& status);
// Whether a record of that table is sound: each of its number fields reads
// as a number (ISOHYRD) and x and y are coordinates of a map (finite and
// within -1e9 to 1e9, COORDINATEINRANGE); else the refusal names the record
// (its number, 1-based), the field and the table: DBOPEN 15 for a field
// that holds no number, TLVTOOLS 610 for a coordinate outside the range;
// status positive, false. point receives the record decoded.
bool soundPointRecord(std::string_view record, const PointFields& widths, int32_t number, std::string_view table,
                      PointRecord& point, int32_t& status);

// The texts of a value written back as mantissa and decimal exponent
// (z and zexp of a points table, w and wexp of a parameter table): 0.1 to
// 999 with three decimals in a field of 7 and a blank exponent; otherwise
// one digit, four decimals and the signed two-digit exponent (the
// 12-character text's positions 2-8 and 10-12, for a negative value the
// 11-character text's 1-7 and 9-11), so that z 10^zexp reads back as the
// value to five digits, -1e38 included; a power of three digits whole
// ("-120"), for the exponent field widened for it. Each text is padded or
// cut to its field's width (a missing exponent field: width 0), the power
// never cut. False when the value cannot be written: not a number, or an
// exponent form without an exponent field.
bool mantissaTexts(double value, int32_t mantissaWidth, int32_t exponentWidth, std::string& mantissa,
                   std::string& exponent);

// The grid of a table of the model grid from its last record: NI1 = its is
// - 1, NJ1 = its jz - 1, NL = its mg. A table that cannot be opened gives
// the dBase layer's message; a last record whose is, jz or mg cannot be
// read gives TLVTOOLS 20 with the table's path; status 1 then ("spldim").
void SPLDIM(std::string_view table, int32_t& ni1, int32_t& nj1, int32_t& nl, int32_t& status);

}  // namespace TLV
