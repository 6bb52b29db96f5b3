// Numbers in the number fields of a table written through shapelib, by the
// one rule of a number in a field of fixed width (numberfit.h), where
// shapelib's own writers cut a number too wide for its field to its first
// characters and report a failure: a number that fits its field at its
// decimals is written as shapelib writes it ("%*.*f"); one that does not
// with as many decimals as fit, rounded; one that fits in no decimals is
// kept with its record and field, the field blank until the table is
// complete, and its field is widened for it once shapelib has closed the
// table, before the table goes in place (widenNumberFields). A table whose
// numbers all fit keeps its bytes.
//
// With a set written through SHAPESET::Writer:
//     DBASE::DbfNumbers numbers;
//     numbers.put(set.table(), record, field, value);   // for each number
//     set.finish(reason, numbers.widening());
#pragma once

#include <shapefil.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dbwiden.h"
#include "foundation/base/numberfit.h"

namespace DBASE {

// A number written into a number field (0-based) of a record (0-based)
// through shapelib by the one rule, at the width and decimals of the
// field's header: the text of the formatted write where it fits (the bytes
// shapelib writes), with fewer decimals where they do not fit; a number that
// needs a wider field leaves the field blank and comes back Wider with its
// text (wholeNumber), for the writer to keep for the widening of the
// complete table (widenNumberFields, before it is put in place). A value
// that is no number leaves the field blank and comes back NoNumber. written
// is true when the number is in its field or kept for a wider one: false
// for a value that is no number, a field that is no number field (the fit
// Exact, with no text) or a write shapelib did not take.
NUMBERFIT::Fitted writeNumber(DBFHandle dbf, int record, int field, double value, bool& written);
// The same for an integer (with its zeros in a field with decimals).
NUMBERFIT::Fitted writeInteger(DBFHandle dbf, int record, int field, int64_t value, bool& written);

class DbfNumbers {
  public:
    // The value into field (0-based, a number field) of record (0-based;
    // the record count appends a record, as shapelib's writers do). The
    // fit it went in with; NoNumber (NaN, infinite) leaves the field blank,
    // which every reader reads as no value, for the caller to report.
    NUMBERFIT::Fit put(DBFHandle dbf, int record, int field, double value);
    NUMBERFIT::Fit put(DBFHandle dbf, int record, int field, int64_t value);
    NUMBERFIT::Fit put(DBFHandle dbf, int record, int field, int32_t value) {
        return put(dbf, record, field, int64_t{value});
    }
    // True once shapelib refused a write (its record cannot be made, no
    // such field), which the set's writer reports as a failed write.
    bool failed() const { return failed_; }
    // The numbers kept for wider fields.
    const std::vector<WideValue>& kept() const { return wide_; }

    // Widens the fields of the closed table for the numbers kept: true, or
    // false with errno telling why.
    bool widen(const std::string& table) const;
    // The same as the hook of SHAPESET::Writer::finish, which hands it the
    // staged files' stem.
    std::function<bool(const std::string& stem)> widening() const {
        return [this](const std::string& stem) { return widen(stem + ".dbf"); };
    }

  private:
    NUMBERFIT::Fit kept(int record, int field, const NUMBERFIT::Fitted& fitted, bool written);

    std::vector<WideValue> wide_;
    bool failed_ = false;
};

}  // namespace DBASE
