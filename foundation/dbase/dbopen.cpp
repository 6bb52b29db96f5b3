/*
 * Gives callers a table layer without handles: each call passes the one table behind moduleTable()
 * to a routine that does the work, so the open table, its sequential position and its cached
 * record carry over from call to call. An opener therefore comes first, then reads, writes or
 * updates, then a close or discard. Opening another table changes what every later call refers to.
 * The field calls take the record text from the caller and only the field layout from the module,
 * so a text must be decoded while the layout it was read with is still the current one.
 */
#include "dbopen.h"

#include <algorithm>

#include "dbopen_state.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/subsystem.h"

// The calls of dbopen.h, each the routine of its part of the layer on the
// module's own table (dbopen_messages.cpp), and the reset of the module.

namespace DBASE {

using namespace detail;

void reset() {
    clear(moduleTable());
    resetSettings();
}

void DBOPEN(std::string_view fileName, int32_t& status) {
    openForReading(moduleTable(), fileName, Opener::Blocks, status);
}

void DBOPENR(std::string_view fileName, int32_t& status) {
    openForReading(moduleTable(), fileName, Opener::BlocksKeepDeleted, status);
}

// The three openers for reading differ only in the Opener value; records of a table opened this
// way are then taken through DBREADER_STREAM, which shares typedRead with DBREADER and differs by
// its flag alone.
void DBOPENR_STREAM(std::string_view fileName, int32_t& status) {
    openForReading(moduleTable(), fileName, Opener::Stream, status);
}

void DBCLOS(int32_t& status) {
    close(moduleTable(), status);
}

// Has no status to set, so a caller giving up after a failure keeps the status it already holds.
void DBDISCARD() {
    discard(moduleTable());
}

void DBREADER(int32_t record, int32_t n, int32_t& status) {
    typedRead(moduleTable(), record, n, false, status);
}

void DBREADER_STREAM(int32_t record, int32_t n, int32_t& status) {
    typedRead(moduleTable(), record, n, true, status);
}

void DPARCHK(int32_t record, int32_t is, int32_t jz, int32_t mg, int32_t& status) {
    checkCell(moduleTable(), record, is, jz, mg, status);
}

void DBREADL(std::string& text, bool& end, int32_t& status) {
    readNext(moduleTable(), text, end, status);
}

void DBREAD(int32_t record, std::string& text, int32_t& status) {
    readRecord(moduleTable(), record, text, status);
}

bool DBRECORD(int32_t record, std::string& text, char& flag) {
    return rawRecord(moduleTable(), record, text, flag);
}

void DBASCI(std::string_view text, std::string_view name, std::string& value, int32_t& flag) {
    fieldText(moduleTable().table, text, name, value, flag);
}

// Starts from a blank text of the field's width and copies in what the record text has. With
// position 5, width 3 and a text of 6 characters, indices 4 and 5 are copied and the third
// character stays blank.
std::string DBTEXT(std::string_view text, std::string_view name) {
    int32_t position = 0;
    int32_t width = 0;
    findField(moduleTable().table, name, position, width);
    // A negative width cast to size_t would ask for an enormous string, hence the floor at 0.
    std::string value(static_cast<size_t>(std::max(width, 0)), ' ');
    for (size_t k = 0; k < value.size(); ++k) {
        // Positions count from 1 and indices from 0. The sum is signed, so a position of 0 gives
        // -1 and is skipped by the test below instead of wrapping round.
        const int64_t at = static_cast<int64_t>(position) - 1 + static_cast<int64_t>(k);
        if (at >= 0 && at < static_cast<int64_t>(text.size())) value[k] = text[static_cast<size_t>(at)];
    }
    return value;
}

bool TEMPLATEBEGINS(std::string_view com) {
    static constexpr std::string_view kTemplate = "muster";
    if (com.size() < kTemplate.size()) return false;
    for (size_t k = 0; k < kTemplate.size(); ++k) {
        // Folds only A to Z by hand, so the result does not depend on the locale.
        const char c = com[k] >= 'A' && com[k] <= 'Z' ? static_cast<char>(com[k] - 'A' + 'a') : com[k];
        if (c != kTemplate[k]) return false;  // most rows end here, at their first character
    }
    return true;
}

bool TEMPLATECOMMENT(std::string_view com) {
    // The order matters: substr(6) throws on a text shorter than 6 characters, and TEMPLATEBEGINS
    // has already refused those. "Muster 3" passes TEMPLATEBEGINS but fails here on the 3.
    return TEMPLATEBEGINS(com) && FIXEDTEXT::isBlank(com.substr(6));
}

void DBINT(std::string_view text, std::string_view name, int32_t& value, int32_t& flag) {
    fieldInteger(moduleTable().table, text, name, value, flag);
}

void DBREA8(std::string_view text, std::string_view name, double& value, int32_t& flag) {
    fieldDouble(moduleTable().table, text, name, value, flag);
}

void DBREA(std::string_view text, std::string_view name, float& value, int32_t& flag) {
    fieldReal(moduleTable().table, text, name, value, flag);
}

void DBDATUM(std::string_view text, std::string_view name, std::string& date, double& time, int32_t& flag) {
    fieldDate(moduleTable().table, text, name, date, time, flag);
}

int32_t DBFIELDL(std::string_view name) {
    int32_t position = 0;
    int32_t width = 0;
    findField(moduleTable().table, name, position, width);
    return width;
}

// The field's first character is at index position - 1 of a record text, as DBTEXT reads it.
int32_t DBPOSITION(std::string_view name) {
    int32_t position = 0;
    int32_t width = 0;
    findField(moduleTable().table, name, position, width);
    return position;
}

void DBOPENI(std::span<const unsigned char> image, int32_t n, std::string_view fileName, int32_t widening,
             int32_t& status) {
    create(moduleTable(), image, n, fileName, widening, status);
}

void DBWRITS(int32_t mode, std::string_view text, int32_t& status) {
    writeSequence(moduleTable(), mode, text, status);
}

// The text goes both ways: it comes in as the record handed out before, with the caller's edits,
// and goes out as the next one.
void DBUPDATL(std::string& text, bool changed, bool& end, int32_t& status) {
    updateNext(moduleTable(), text, changed, end, status);
}

void DBWRIT(int32_t record, std::string_view text, int32_t& status) {
    updateRecord(moduleTable(), record, text, status);
}

void DBOPENL(std::string_view source, std::string_view newTable, int32_t widening, int32_t& status) {
    openLike(moduleTable(), source, newTable, widening, status);
}

void DBOPENS(std::string_view source, std::string_view copyName, int32_t& status) {
    openCopy(moduleTable(), source, copyName, status);
}

}  // namespace DBASE

VELDRA_SUBSYSTEM_AT(dbase_tables, DBASE::reset, kOpenFiles)
