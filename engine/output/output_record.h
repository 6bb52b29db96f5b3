// Record texts of the result tables written through the dBase layer: a
// table's fields in order and one record text of them (without the
// deletion flag), filled field by field. Numbers are right-aligned in their
// width with their decimals, texts left-aligned and cut to their width,
// dates as eight digits; a field left alone stays blank, which dBase
// readers take as empty.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dbase/dbopen.h"

namespace OUTPUTRECORD {

// The decimals of a number of a field of the width and decimals: those of
// the field, or more where its single precision value needs them as far as
// the width holds them beside its digits before the point, its sign and
// the point (93.1618 in a field of 7 of two decimals, 0.00000043 in one of
// 10 of six), the field's layout unchanged.
int32_t singleDecimals(double value, int32_t width, int32_t decimals);

// The exponent form of a non-zero number below 1 of which the fixed form,
// even at the decimals of singleDecimals, keeps fewer than three digits
// and misses its single precision value (4.32e-15 in a field of 10:
// "  4.32E-15", where the fixed form is 0; -4.32e-7 in one of 11:
// "-4.32E-07", not "-0.00000043"), right-aligned in the width with the
// mantissa's digits the single value needs as far as the width holds
// them; empty where the fixed form keeps the value, where the exponent
// form would show no more of it, or for 0 and a value that is no number.
// dBase readers read a numeric field's exponent form as its number.
std::string exponentText(double value, int32_t width, int32_t decimals);

// The text of a flow (or a velocity, a level) in a field by the rule of
// the flows: its exponent form where exponentText gives one (4.32e-15 in a
// field of 10: "  4.32E-15"), else its text at the decimals of
// singleDecimals where they are more than the field's (4.32e-7 in one of 12
// of six: " 0.000000432"); empty where the text at the field's decimals
// stands, and in a field of 4 places or fewer, whose fixed zero stays.
// Either text fills the width, or is blank where the value does not fit.
std::string flowText(double value, int32_t width, int32_t decimals);

// The text of a factor of a cell (a porosity, a storage coefficient) in a
// field of the width: empty where the field's decimals hold its single
// precision value; else the closer of its text with the further decimals
// that value needs (singleDecimals) and its exponent form with the fewest
// places of the exponent, as many digits of its mantissa as the single
// value needs or the width holds (3.75e-6 in a field of 7 of five
// decimals: "3.75E-6", where "0.00000" would lose it and "3.8E-06" be
// 1.3 % off), right-aligned; empty where neither comes closer than the
// text at the field's decimals.
std::string factorText(double value, int32_t width, int32_t decimals);

// A number's text in a field with its sign taken off where no digit of it
// is other than 0: a value that rounds to zero at the field's decimals is
// written 0 ("0.00000000", not "-0.00000000").
void unsignedZero(std::span<char> field);

// The text of a number in a field of the width with the decimals, as the
// dBase layer writes it (blank where it does not fit), a value that rounds
// to zero without its sign.
std::string numberText(double value, int32_t width, int32_t decimals);

class Record {
  public:
    explicit Record(std::span<const DBASE::ImageField> fields);

    // Blanks every field.
    void clear();
    // The record (1-based) of the table open for writing that the text is
    // for (0: none).
    void record(int32_t r) { record_ = r; }
    // Field k (0-based) set to a number with the field's decimals, by the
    // one rule of the dBase layer: with fewer decimals where they do not
    // fit, and where not even no decimals fit, kept by the layer for its
    // record and widened into the field when the table is finished; false
    // (the field left blank) when the number is not finite, or needs more
    // characters than the field has while no record is named.
    bool number(size_t k, double value);
    // The same with the decimals of singleDecimals: a flow far below the
    // field's last decimal keeps its digits, not 0, and one below even
    // those its exponent form (exponentText).
    bool numberToSingle(size_t k, double value);
    // Field k set to a text, cut to the field's width; the rest blank.
    void text(size_t k, std::string_view value);
    // Fields first to first + n - 1 set from one text, each taking the next
    // characters of it in the fields' widths (a name text spread over the
    // fields NAME, LUPE, IS, JZ and MG).
    void spread(size_t first, size_t n, std::string_view value);

    const std::string& text() const { return text_; }
    size_t fieldCount() const { return offset_.size(); }

  private:
    // Field k set to a number with the decimals given.
    bool put(size_t k, double value, int32_t decimals);
    std::vector<DBASE::ImageField> fields_;
    std::vector<size_t> offset_;
    std::string text_;
    int32_t record_ = 0;
};

}  // namespace OUTPUTRECORD
