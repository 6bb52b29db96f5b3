// dBase tables: every opener on the bytes as a table file, every reader on
// the records it opens (typed reads in and out of order, the grid position
// test, raw and sequential records, the field routines), and the opener that
// copies a table's header for a new one.
#include <algorithm>

#include "fuzz_support.h"

namespace {

constexpr int32_t kMostRecords = 64;  // records read per opener

// The field names of the table, as the request table names them.
std::vector<std::string> fieldNames() {
    std::vector<std::string> names;
    for (int32_t j = 1; j <= DBASE::TABLE.fieldCount && j <= DBASE::kMaxFields; ++j)
        names.emplace_back(FIXEDTEXT::trimmedView(DBASE::TABLE.fieldName[j]));
    return names;
}

// Requests every field, with the types 1 to 4 in turn and every other one
// required, plus one field that no table has.
int32_t fillRequests(const std::vector<std::string>& names) {
    int32_t n = 0;
    for (size_t k = 0; k < names.size() && n < DBASE::kMaxRequests - 1; ++k) {
        DBASE::Request& r = DBASE::REQUEST[++n];
        r.name = names[k];
        r.type = static_cast<int32_t>(k % 4) + 1;
        r.required = k % 2 == 0;
    }
    DBASE::REQUEST[++n] = DBASE::Request{};
    DBASE::REQUEST[n].name = "nosuchfield";
    DBASE::REQUEST[n].type = 2;
    return n;
}

// Records 1, 2, ... and then a few from the end, backwards.
std::vector<int32_t> recordOrder() {
    const int32_t count = DBASE::TABLE.recordCount;
    std::vector<int32_t> order;
    for (int32_t i = 1; i <= std::min(count, kMostRecords); ++i) order.push_back(i);
    for (int32_t i = count; i >= 1 && i > count - 4; --i) order.push_back(i);
    return order;
}

void fieldRoutines(const std::string& text, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::string ascii;
        int32_t iv = 0;
        float rv = 0;
        double dv = 0;
        std::string date;
        int32_t flag = 0;
        DBASE::DBASCI(text, name, ascii, flag);
        DBASE::DBINT(text, name, iv, flag);
        DBASE::DBREA(text, name, rv, flag);
        DBASE::DBREA8(text, name, dv, flag);
        DBASE::DBDATUM(text, name, date, dv, flag);
        const int32_t position = DBASE::DBPOSITION(name);
        const int32_t width = DBASE::DBFIELDL(name);
        DBASE::DBINT2(text, position, width, iv, flag);
        DBASE::DBREA82(text, position, width, dv, flag);
    }
    DBASE::DBCHAR(text);
}

void typedReads(bool stream, int32_t n) {
    int32_t status = 0;
    for (const int32_t i : recordOrder()) {
        if (DBASE::TABLE.state != DBASE::kStateOpen) return;  // a read failure closed it
        if (stream) {
            DBASE::DBREADER_STREAM(i, n, status);
            DBASE::DPARCHK(i, 1, 1, 1, status);
        } else {
            DBASE::DBREADER(i, n, status);
        }
    }
}

void rawReads(const std::vector<std::string>& names) {
    int32_t status = 0;
    std::string text;
    for (const int32_t i : recordOrder()) {
        if (DBASE::TABLE.state != DBASE::kStateOpen) return;
        DBASE::DBREAD(i, text, status);
        if (status == 0) fieldRoutines(text, names);
    }
    bool end = false;
    for (int32_t k = 0; k < kMostRecords && !end && DBASE::TABLE.state == DBASE::kStateOpen; ++k) {
        DBASE::DBREADL(text, end, status);
        if (status != 0) break;
    }
}

void closeIfOpen() {
    int32_t status = 0;
    if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginInput(false);
    const std::string table = (FUZZ::folder() / "table.dbf").string();
    FUZZ::writeFile(table, data, size);

    int32_t status = 0;
    DBASE::DBOPEN(table, status);
    const std::vector<std::string> names = status == 0 ? fieldNames() : std::vector<std::string>{};
    closeIfOpen();
    const int32_t n = fillRequests(names);

    DBASE::DBOPEN(table, status);
    if (status == 0) typedReads(false, n);
    closeIfOpen();
    DBASE::DBOPENR(table, status);
    if (status == 0) rawReads(names);
    closeIfOpen();
    DBASE::DBOPENR_STREAM(table, status);
    if (status == 0) typedReads(true, n);
    closeIfOpen();

    // A new table with this one's header, widened; given up unwritten.
    DBASE::DBOPENL(table, (FUZZ::folder() / "new.dbf").string(), 2, status);
    closeIfOpen();
    return 0;
}
