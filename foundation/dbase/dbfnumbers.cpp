// Numbers of a table written through shapelib, by the one rule.
#include "dbfnumbers.h"

#include <cerrno>
#include <string>
#include <utility>

namespace DBASE {

namespace {

// The width and decimals of a number field, or of a date field (its eight
// digits written as a number); false for another field.
bool numberField(DBFHandle dbf, int field, int& width, int& decimals) {
    if (dbf == nullptr || field < 0 || field >= DBFGetFieldCount(dbf)) return false;
    const char type = DBFGetNativeFieldType(dbf, field);
    if (type != 'N' && type != 'F' && type != 'D') return false;
    char name[XBASE_FLDNAME_LEN_READ + 1];
    DBFGetFieldInfo(dbf, field, name, &width, &decimals);
    return width >= 1;
}

// Writes the fitted text: the field's width exactly, or blanks for a
// number that needs a wider field or is no number.
NUMBERFIT::Fitted place(DBFHandle dbf, int record, int field, int width, NUMBERFIT::Fitted fitted, bool& written) {
    std::string text = fitted.text;
    if (fitted.fit == NUMBERFIT::Fit::Wider || fitted.fit == NUMBERFIT::Fit::NoNumber)
        text.assign(static_cast<size_t>(width), ' ');
    written = DBFWriteAttributeDirectly(dbf, record, field, text.data()) != 0 &&
              fitted.fit != NUMBERFIT::Fit::NoNumber;
    return fitted;
}

}  // namespace

NUMBERFIT::Fitted writeNumber(DBFHandle dbf, int record, int field, double value, bool& written) {
    int width = 0, decimals = 0;
    written = false;
    if (!numberField(dbf, field, width, decimals)) return NUMBERFIT::Fitted{};
    NUMBERFIT::Fitted fitted = NUMBERFIT::fixed(value, width, decimals);
    if (fitted.fit == NUMBERFIT::Fit::Wider) fitted.text = wholeNumber(value, decimals);
    return place(dbf, record, field, width, std::move(fitted), written);
}

NUMBERFIT::Fitted writeInteger(DBFHandle dbf, int record, int field, int64_t value, bool& written) {
    int width = 0, decimals = 0;
    written = false;
    if (!numberField(dbf, field, width, decimals)) return NUMBERFIT::Fitted{};
    // An integer in a field with decimals gets its zeros, as shapelib
    // writes it.
    if (decimals != 0) return writeNumber(dbf, record, field, static_cast<double>(value), written);
    return place(dbf, record, field, width, NUMBERFIT::integer(value, width), written);
}

NUMBERFIT::Fit DbfNumbers::kept(int record, int field, const NUMBERFIT::Fitted& fitted, bool written) {
    // A value that is no number is the caller's to report; any other write
    // that did not go in failed.
    if (!written && fitted.fit != NUMBERFIT::Fit::NoNumber) {
        failed_ = true;
        return NUMBERFIT::Fit::NoNumber;
    }
    if (written && fitted.fit == NUMBERFIT::Fit::Wider) wide_.push_back({record, field, fitted.text});
    return fitted.fit;
}

NUMBERFIT::Fit DbfNumbers::put(DBFHandle dbf, int record, int field, double value) {
    bool written = false;
    const NUMBERFIT::Fitted f = writeNumber(dbf, record, field, value, written);
    return kept(record, field, f, written);
}

NUMBERFIT::Fit DbfNumbers::put(DBFHandle dbf, int record, int field, int64_t value) {
    bool written = false;
    const NUMBERFIT::Fitted f = writeInteger(dbf, record, field, value, written);
    return kept(record, field, f, written);
}

bool DbfNumbers::widen(const std::string& table) const {
    const int error = widenNumberFields(table, wide_);
    if (error == 0) return true;
    errno = error;
    return false;
}

}  // namespace DBASE
