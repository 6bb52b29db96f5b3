// The one rule by which a number goes into a field of fixed width, for
// every writer of both programs that writes numbers in fixed places (dBase
// tables, fixed-column text files, listings, message fields):
//
//  - a number whose text at the field's decimals fits the width is written
//    as the formatted write "%*.*f" gives it (right-aligned, rounded to the
//    nearest decimal, a tie of the binary value to the even digit), so that
//    a table whose values fit keeps its layout byte for byte;
//  - a number that does not fit at the field's decimals is written with as
//    many decimals as fit, rounded (-2400.000000 in 11 places: -2400.00000);
//  - a number whose digits before the point do not fit even without
//    decimals is written whole: a field that can grow (a dBase column,
//    whose header carries its width; a column of a text table that its
//    writer widens for every row) is widened to hold it, a field that
//    cannot (a column read by its position) takes the exponent form with
//    as many digits as fit (ExponentAllowed);
//  - a value that is no number (NaN, infinite) is not written: the writer
//    reports it as the value it is.
//
// No finite value is lost, none is written as asterisks, and none fails a
// run for the width of the field that prints it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace NUMBERFIT {

// How a number went into its field.
enum class Fit : uint8_t {
    Exact,          // at the field's decimals
    FewerDecimals,  // with fewer decimals, in the field's width
    Exponent,       // in exponent form, in the field's width (fixedOrExponent only)
    Wider,          // whole, wider than the field: the field is to be widened
    NoNumber,       // NaN or infinite: nothing written
};

struct Fitted {
    Fit fit = Fit::Exact;
    // The decimals written (Exact, FewerDecimals, Wider); the digits after
    // the point of the mantissa (Exponent).
    int32_t decimals = 0;
    // Exact, FewerDecimals, Exponent: the text right-aligned in the width.
    // Wider: the text itself, longer than the width (the exponent form of
    // a number past kLongestWhole digits, which may be shorter, right-
    // aligned in it). NoNumber: empty.
    std::string text;

    bool fits() const { return fit == Fit::Exact; }
    // True when the text is the number (every fit but NoNumber).
    bool written() const { return fit != Fit::NoNumber; }
};

// The longest fixed-point text of a number written whole (Wider): a number
// of more digits before the point (beyond 1e19, more than a double holds
// exactly) is written in exponent form with the digits that tell the
// double again, as readers of dBase numbers and of text tables read it,
// and where those take more places, with as many as fit them: no text of
// a number written whole is longer (20 places is also the widest number
// field the dBase layer reads).
inline constexpr int32_t kLongestWhole = 20;

// A number in fixed-point form in width places with decimals (0 to 15).
Fitted fixed(double value, int32_t width, int32_t decimals);

// The same for a field that cannot be widened: where no decimals fit, the
// exponent form "-2.4E+07" (a letter E, sign and at least two digits of
// the power) with as many digits of the mantissa as fit; Wider, with the
// text of fixed(), only where not even one digit and its power fit.
Fitted fixedOrExponent(double value, int32_t width, int32_t decimals);

// A number in a column of a text table that its readers split at blanks:
// fixed() in width - 1 places after one blank, so that a number never runs
// into the one before it. Where "%*.*f" leaves the column's first place
// blank the text is that (Exact); else fewer decimals, then the whole
// number after its blank (Wider, longer than the column: the columns after
// it move on). NoNumber: empty text. A width below 2 counts as 2.
Fitted column(double value, int32_t width, int32_t decimals);

// A number in the exponent form of a field that asks for it, "%*.*E" with
// digits after the mantissa's point ("-1.234E+05"): Exact where it fits,
// else fewer digits of the mantissa (FewerDecimals: a power of three
// digits, "1.23E+100"), else Wider with the shortest text that fits none
// ("1E+100"). NoNumber: empty text.
Fitted scientific(double value, int32_t width, int32_t digits);

// fixed() as the formatted write Fw.d gives it: the 0 before the point of
// a value below 1 is left out where the field is too narrow for it
// (0.25 in 4 places with 3 decimals: ".250"), at the field's decimals and
// at each fewer one, before a decimal goes.
Fitted formatted(double value, int32_t width, int32_t decimals);

// fixed() for a single-precision value: the same texts, but a number
// written whole past kLongestWhole digits takes the shortest exponent form
// that reads back as the single ("1E+38", not the digits of its double).
Fitted fixedSingle(float value, int32_t width, int32_t decimals);

// The text of a number in a line of a listing or a message, which may
// grow: fixed()'s text (the number whole where it is wider than the field),
// and a value that is no number by its name (shown), right-aligned.
std::string listed(double value, int32_t width, int32_t decimals);

// An integer in width places: Exact, or Wider with its digits.
Fitted integer(int64_t value, int32_t width);

// The text of a fit placed right-aligned into width bytes at field: the
// text when it fits, blanks for NoNumber. False (field untouched) for
// Wider, whose text does not fit.
bool place(char* field, int32_t width, const Fitted& fitted);

// The width a column of width places with decimals needs to hold the value
// as fixed() writes it: the width itself, or the length of the whole text.
int32_t widthFor(double value, int32_t width, int32_t decimals);

// A number as a message's real field of width places shows it, in the
// exponent form of five decimals ("1.00000E+02"), right-aligned, also one
// beyond the 4-byte reals that the field's real could not carry
// ("1.00000E+300", "-1.0000E+300": fewer decimals where the exponent is
// wider); a value that is no number by its name ("NaN", "-Infinity").
std::string messageReal(double value, int32_t width = 12);

// The value as a message shows it when it reports a fit other than Exact:
// the shortest text that reads back as the value ("-2400", "1e+308",
// "nan").
std::string shown(double value);

}  // namespace NUMBERFIT
