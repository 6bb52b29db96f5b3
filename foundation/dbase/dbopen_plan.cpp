// The dBase layer: the decoding of a field (blank, text, whole number,
// real), the record plan of the typed reads (which requests a record fills,
// from where) and the decoding of records through it.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dbopen_state.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/utilit90.h"
#include "foundation/register/model_time.h"
#include "foundation/utilities/geoutil.h"

namespace DBASE::detail {

bool isBlank(const char* p, size_t n) {
    for (size_t k = 0; k < n; ++k)
        if (p[k] != ' ') return false;
    return true;
}

// Copies a field's characters: eight at a time, as the fields of a record
// are short.
void copyText(char* out, const char* field, size_t n) {
    size_t c = 0;
    for (; c + 8 <= n; c += 8) std::memcpy(out + c, field + c, 8);
    for (; c < n; ++c) out[c] = field[c];
}

// The text value of a request: its 100 characters blank.
void blankText(Request& r) {
    if (r.textValue.size() != 100) {
        r.textValue.assign(100, ' ');
    } else {
        std::memset(r.textValue.data(), ' ', 100);
    }
}

// Reads a field of width w (1 to kWidestNumberField) as a whole number,
// blanks ignored, an optional sign allowed.
bool parseInteger(const char* p, int32_t w, int32_t& value) {
    value = 0;
    if (w < 1 || w > kWidestNumberField) return false;
    // Fast path for the usual field: blanks, a sign, at most 9 digits (no
    // overflow), blanks.
    int32_t k = 0;
    while (k < w && p[k] == ' ') ++k;
    bool negative = false;
    if (k < w && (p[k] == '+' || p[k] == '-')) negative = p[k++] == '-';
    const int32_t first = k;
    uint64_t digits = 0;  // wraps harmlessly past 9 digits, which leave the path
    while (k < w && static_cast<unsigned char>(p[k] - '0') < 10)
        digits = digits * 10 + static_cast<unsigned>(p[k++] - '0');
    const int32_t count = k - first;
    while (k < w && p[k] == ' ') ++k;
    if (k == w && count > 0 && count <= 9) {
        const int32_t v = static_cast<int32_t>(digits);
        value = negative ? -v : v;
        return true;
    }
    return readIntegerField(std::string_view(p, static_cast<size_t>(w)), value);
}

// Reads a field of width w (1 to kWidestNumberField) as a decimal number
// with an optional point and exponent, as the token parsers do.
bool parseReal(const char* p, int32_t w, double& value) {
    value = 0.0;
    if (w < 1 || w > kWidestNumberField) return false;
    // Fast path for the usual field: blanks, a sign, at most 15 digits with
    // an optional point, blanks. The digits and the power of ten are exact
    // doubles, so one division rounds exactly as a full conversion does.
    // Longer digit strings leave the path before they could overflow.
    {
        static constexpr double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        int32_t k = 0;
        while (k < w && p[k] == ' ') ++k;
        bool negative = false;
        if (k < w && (p[k] == '+' || p[k] == '-')) negative = p[k++] == '-';
        // The digits before the point, then those after it (the mantissa
        // wraps harmlessly past 15 digits, which leave the path).
        uint64_t mantissa = 0;
        const int32_t first = k;
        while (k < w && static_cast<unsigned char>(p[k] - '0') < 10)
            mantissa = mantissa * 10 + static_cast<unsigned>(p[k++] - '0');
        int32_t digits = k - first;
        int32_t decimals = -1;
        if (k < w && p[k] == '.') {
            const int32_t point = ++k;
            while (k < w && static_cast<unsigned char>(p[k] - '0') < 10)
                mantissa = mantissa * 10 + static_cast<unsigned>(p[k++] - '0');
            decimals = k - point;
            digits += decimals;
        }
        int32_t rest = k;
        while (rest < w && p[rest] == ' ') ++rest;
        if (rest == w && digits > 0 && digits <= 15) {
            const double v = static_cast<double>(mantissa) / kPowers[decimals < 0 ? 0 : decimals];
            value = negative ? -v : v;
            return true;
        }
    }
    return readRealField(std::string_view(p, static_cast<size_t>(w)), value);
}

// A number field of width w (request type 1 an integer, 2 a real) as the
// typed read takes it: empty, blank or starred is missing; false when it
// does not read as a number (its value is then 0).
bool convertNumber(int32_t type, const char* field, int32_t w, Converted& number) {
    number = Converted{};
    if (w == 0 || isBlank(field, static_cast<size_t>(w)) || field[0] == '*') {
        number.missing = true;
        return true;
    }
    const bool converted =
        type == 1 ? parseInteger(field, w, number.integer) : parseReal(field, w, number.real);
    if (!converted) number = Converted{};
    return converted;
}

// Whether a date field holds no date: blank, or zeros and blanks in its
// first 8 characters (GDAL and shapelib write an empty date as "00000000").
bool emptyDate(const char* field, int32_t w) {
    if (w == 0 || isBlank(field, static_cast<size_t>(std::min(w, 32)))) return true;
    for (int32_t c = 0; c < std::min(w, 8); ++c)
        if (field[c] != '0' && field[c] != ' ') return false;
    return true;
}

// Gives a request (cleared) the number of its field.
void takeNumber(Request& r, const Converted& number) {
    if (number.missing) {
        r.missing = true;
    } else if (r.type == 1) {
        r.intValue = number.integer;
    } else {
        r.realValue = number.real;
    }
}

// Gives a request of type 3 (a text) or 4 (a date, as dd.mm.yyyy) the text
// of its field of width w (an empty date is missing and blank); other types
// take nothing.
void takeText(Request& r, const char* field, int32_t w) {
    if (r.type == 3) {
        // In place, the rest of its 100 characters blank.
        blankText(r);
        copyText(r.textValue.data(), field, static_cast<size_t>(std::min(w, 100)));
    } else if (r.type == 4) {
        blankText(r);
        if (emptyDate(field, w)) {
            r.missing = true;
            return;
        }
        char date[8];
        for (int32_t c = 0; c < 8; ++c) date[c] = c < w ? field[c] : ' ';
        r.textValue[0] = date[6];
        r.textValue[1] = date[7];
        r.textValue[2] = '.';
        r.textValue[3] = date[4];
        r.textValue[4] = date[5];
        r.textValue[5] = '.';
        std::memcpy(r.textValue.data() + 6, date, 4);
    }
}

// The number fields of the plan in a record text, converted into out in
// the plan's order; false when one does not read as a number.
bool convertFields(const RecordPlan& plan, const char* text, Converted* out) {
    for (const RecordPlan::Field& f : plan.fields)
        if ((f.type == 1 || f.type == 2) && !convertNumber(f.type, text + f.offset, f.width, *out++))
            return false;
    return true;
}

// Entries of out as the typed read of a live record whose number fields
// all read leaves them, in one pass: the requests the table has not
// cleared (texts blank), the number fields of the plan given their values
// and its texts taken from the record text. The values are those converted
// before (in the plan's order), or without them each field's conversion,
// false, part done, when one does not read as a number. With ownTypes each
// entry takes the type of the plan (a request table of the caller's own);
// else the types are those of the entries, and false, part done, when one
// is no longer the plan's. With absentKept the entries of the requests the
// table has not are left as a decode through the same plan left them.
bool assignRecord(const RecordPlan& plan, const Converted* number, const char* text, std::span<Request> out,
                  bool ownTypes, bool absentKept) {
    const std::span<const RecordPlan::Field> absent =
        absentKept ? std::span<const RecordPlan::Field>() : std::span<const RecordPlan::Field>(plan.absent);
    for (const RecordPlan::Field& f : absent) {
        Request& q = out[static_cast<size_t>(f.k)];
        if (ownTypes) q.type = f.type;
        q.intValue = 0;
        q.realValue = 0.0;
        q.missing = false;
        if (q.type == 3 || q.type == 4) blankText(q);
    }
    for (const RecordPlan::Field& f : plan.fields) {
        Request& q = out[static_cast<size_t>(f.k)];
        if (ownTypes) {
            q.type = f.type;
        } else if (q.type != f.type) {
            return false;
        }
        if (f.type == 1 || f.type == 2) {
            Converted v;
            if (number != nullptr) {
                v = *number++;
            } else if (!convertNumber(f.type, text + f.offset, f.width, v)) {
                return false;
            }
            q.intValue = v.integer;
            q.realValue = v.real;
            q.missing = v.missing;
        } else {
            q.intValue = 0;
            q.realValue = 0.0;
            q.missing = false;
            takeText(q, text + f.offset, f.width);
        }
    }
    return true;
}

void buildPlan(RecordPlan& plan, const TableState& t, int32_t count) {
    plan.n = -1;
    plan.fields.clear();
    plan.absent.clear();
    plan.numbers = 0;
    std::vector<bool> mapped(static_cast<size_t>(std::max(count, 0)) + 1, false);
    for (const MappedField& f : t.mapped) {
        if (f.k > count) break;
        const int32_t type = t.requests[f.k].type;
        mapped[static_cast<size_t>(f.k)] = true;
        plan.fields.push_back(RecordPlan::Field{f.k, f.offset, f.width, type});
        if (type == 1 || type == 2) ++plan.numbers;
    }
    for (int32_t k = 1; k <= count; ++k)
        if (!mapped[static_cast<size_t>(k)])
            plan.absent.push_back(RecordPlan::Field{k, 0, 0, t.requests[k].type});
    plan.n = count;
    plan.version = t.mappedVersion;
}

bool planCurrent(const RecordPlan& plan, const TableState& t) {
    return plan.n >= 0 && plan.version == t.mappedVersion;
}

}  // namespace DBASE::detail
