// Numbers of a table written through shapelib, by the one rule.
#include "dbfnumbers.h"

#include <cerrno>
#include <string>

namespace DBASE {

namespace {

// The width and decimals of a number field; false for another field.
bool numberField(DBFHandle dbf, int field, int& width, int& decimals) {
    if (dbf == nullptr || field < 0 || field >= DBFGetFieldCount(dbf)) return false;
    const char type = DBFGetNativeFieldType(dbf, field);
    if (type != 'N' && type != 'F') return false;
    char name[XBASE_FLDNAME_LEN_READ + 1];
    DBFGetFieldInfo(dbf, field, name, &width, &decimals);
    return width >= 1;
}

}  // namespace

NUMBERFIT::Fit DbfNumbers::place(DBFHandle dbf, int record, int field, int width, const NUMBERFIT::Fitted& fitted) {
    std::string text = fitted.text;
    if (fitted.fit == NUMBERFIT::Fit::Wider) {
        wide_.push_back({record, field, fitted.text});
        text.assign(static_cast<size_t>(width), ' ');
    } else if (fitted.fit == NUMBERFIT::Fit::NoNumber) {
        text.assign(static_cast<size_t>(width), ' ');
    }
    if (!DBFWriteAttributeDirectly(dbf, record, field, text.data())) failed_ = true;
    return fitted.fit;
}

NUMBERFIT::Fit DbfNumbers::put(DBFHandle dbf, int record, int field, double value) {
    int width = 0, decimals = 0;
    if (!numberField(dbf, field, width, decimals)) {
        failed_ = true;
        return NUMBERFIT::Fit::NoNumber;
    }
    NUMBERFIT::Fitted fitted = NUMBERFIT::fixed(value, width, decimals);
    if (fitted.fit == NUMBERFIT::Fit::Wider) fitted.text = wholeNumber(value, decimals);
    return place(dbf, record, field, width, fitted);
}

NUMBERFIT::Fit DbfNumbers::put(DBFHandle dbf, int record, int field, int64_t value) {
    int width = 0, decimals = 0;
    if (!numberField(dbf, field, width, decimals)) {
        failed_ = true;
        return NUMBERFIT::Fit::NoNumber;
    }
    // An integer in a field with decimals gets its zeros, as shapelib
    // writes it.
    if (decimals != 0) return put(dbf, record, field, static_cast<double>(value));
    return place(dbf, record, field, width, NUMBERFIT::integer(value, width));
}

bool DbfNumbers::widen(const std::string& table) const {
    const int error = widenNumberFields(table, wide_);
    if (error == 0) return true;
    errno = error;
    return false;
}

}  // namespace DBASE
