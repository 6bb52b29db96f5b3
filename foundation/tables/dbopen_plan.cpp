// The dBase layer: the record plan of the typed reads (which requests a
// record fills, from where) and the decoding of records through it, one
// by one, whole, or on any thread (RecordDecoder).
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
#include "geoutil.h"

namespace DBASE::detail {

// A number field of width w (request type 1 an integer, 2 a real) as the
// typed read takes it: empty, blank or starred is missing; false when it
// does not read as a number (its value is then 0).
bool convertNumber(int32_t type, const char* field, int32_t w, Converted& number) {
    number = Converted{};
    if (w == 0 || isBlank(field, static_cast<size_t>(std::min(w, 32))) || field[0] == '*') {
        number.missing = true;
        return true;
    }
    const bool converted =
        type == 1 ? parseInteger(field, w, number.integer) : parseReal(field, w, number.real);
    if (!converted) number = Converted{};
    return converted;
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
// of its field of width w; other types take nothing.
void takeText(Request& r, const char* field, int32_t w) {
    if (r.type == 3) {
        // In place, the rest of its 100 characters blank.
        blankText(r);
        copyText(r.textValue.data(), field, static_cast<size_t>(std::min(w, 100)));
    } else if (r.type == 4) {
        blankText(r);
        if (w == 0 || isBlank(field, static_cast<size_t>(std::min(w, 32)))) {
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
// is no longer the plan's.
bool assignRecord(const RecordPlan& plan, const Converted* number, const char* text, std::span<Request> out,
                  bool ownTypes) {
    for (const RecordPlan::Field& f : plan.absent) {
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

// Record i of a table whose first record was read, through requests 1 to
// n, when it is live and every number field of the requests reads: the
// requests and the current record as the typed read one by one leaves them, in
// one pass. False, with the requests in any state, for that read to take
// the record (with its messages).
bool takeWhole(TableState& t, int32_t i, int32_t n, bool stream) {
    if (t.plan.n != n || !planCurrent(t.plan, t)) {
        try {
            buildPlan(t.plan, t, n);
        } catch (const std::bad_alloc&) {
            t.plan.n = -1;
            return false;
        }
    }
    char mark = ' ';
    if (!fetchRecord(t, i, stream, t.current.data(), mark) || mark != ' ') return false;
    if (assignRecord(t.plan, nullptr, t.current.data(), t.requests, false)) return true;
    // A request retyped since the plan was taken would fail every record
    // after it: the next record takes the plan anew.
    t.plan.n = -1;
    return false;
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

namespace DBASE {

using namespace detail;

bool RecordDecoder::prepare(int32_t n) {
    TableState& t = moduleTable();
    plan_ = RecordPlan{};
    fd_ = -1;
    if (t.table.state != kStateOpen || !t.table.stream || t.file.access != Access::Read || t.table.firstRead)
        return false;
    n = std::clamp(n, 0, kMaxRequests);
    stopReadingAhead(t);
    try {
        buildPlan(plan_, t, n);
    } catch (const std::bad_alloc&) {
        plan_ = RecordPlan{};
        return false;
    }
    length_ = t.table.recordLength;
    header_ = t.table.headerLength;
    count_ = t.table.recordCount;
    fd_ = t.file.fd;
    return true;
}

bool RecordDecoder::read(int32_t first, int32_t count, char* bytes) const {
    if (fd_ < 0 || first < 1 || count < 0 || int64_t{first} + count - 1 > count_) return false;
    const auto l = static_cast<int64_t>(length_);
    return readAll(fd_, bytes, static_cast<size_t>(count) * static_cast<size_t>(l),
                   header_ + (static_cast<int64_t>(first) - 1) * l);
}

bool RecordDecoder::decode(const char* record, std::span<Request> out) const {
    if (record[0] != ' ' || plan_.n < 0 || out.size() <= static_cast<size_t>(plan_.n)) return false;
    return assignRecord(plan_, nullptr, record + 1, out, true);
}

void RecordDecoder::keepAsCurrent(const char* record) const {
    keepRecord(moduleTable(), record, static_cast<size_t>(length_));
    moduleTable().badRecord = 0;
}

}  // namespace DBASE
