// A dBase table of its own: the handle of one open table, beside the
// module's table of dbopen.h and beside any other handle.
//
// The calls of dbopen.h (DBOPEN, DBREADL, DBREADER, DBWRITS, ...) work on
// the module's one table, which every reader of both programs shares: a
// reader that opens a table while another is open there is refused
// (DBOPEN 50). A Table holds everything of one table for itself: the
// header and field table, the request table of its typed reads and their
// record plan, the reading ahead, the writer's and updater's state and the
// replacement with the table's lock. Its routines behave as the calls they
// are named after, with the same messages and statuses, on this table
// alone; a reader can so hold two tables at once, or keep a table open
// between two passes over it.
//
// A handle that goes while its table is open gives the table up as
// discard() does: a table being written or updated stays as it was.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "dbopen.h"

namespace DBASE {

namespace detail {
struct TableState;
}

class Table {
  public:
    Table();
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Opening and closing: DBOPEN, DBOPENR, DBOPENR_STREAM, DBCLOS and
    // DBDISCARD on this table.
    void open(std::string_view fileName, int32_t& status);
    void openKeepingDeleted(std::string_view fileName, int32_t& status);
    void openStream(std::string_view fileName, int32_t& status);
    void close(int32_t& status);
    void discard();
    bool isOpen() const;

    // The open table (as TABLE is the module's): counts, lengths, field
    // table and the cached last record.
    const OpenTable& info() const;

    // Typed reading (DBREADER, DBREADER_STREAM) through the handle's own
    // request table, entries 1 to n; the record read last and the number
    // of a record whose number field could not be read, as CURRENT_RECORD
    // and BAD_RECORD are the module's.
    std::array<Request, kMaxRequests + 1>& requests();
    void readTyped(int32_t record, int32_t n, int32_t& status);
    void readTypedStream(int32_t record, int32_t n, int32_t& status);
    const std::string& currentRecord() const;
    int32_t badRecord() const;

    // Raw records: DBREADL, DBREAD and DBRECORD on this table.
    void readNext(std::string& text, bool& end, int32_t& status);
    void read(int32_t record, std::string& text, int32_t& status);
    bool record(int32_t record, std::string& text, char& flag);

    // Fields by name in this table's field table: DBFIELDL, DBPOSITION,
    // DBASCI, DBINT, DBREA, DBREA8 and DBDATUM; and DBPUT.
    int32_t fieldWidth(std::string_view name) const;
    int32_t fieldPosition(std::string_view name) const;
    void text(std::string_view record, std::string_view name, std::string& value, int32_t& flag) const;
    void integer(std::string_view record, std::string_view name, int32_t& value, int32_t& flag) const;
    void real(std::string_view record, std::string_view name, float& value, int32_t& flag) const;
    void real8(std::string_view record, std::string_view name, double& value, int32_t& flag) const;
    void date(std::string_view record, std::string_view name, std::string& date, double& time,
              int32_t& flag) const;
    // DBPUT in this table's field table; with the number of the record
    // (1-based), a number its field holds in no decimals is kept for the
    // widening of the field when the table is finished or saved.
    void put(std::string& record, std::string_view name, const FieldValue& value, int32_t& flag) const;
    void put(std::string& text, int32_t record, std::string_view name, const FieldValue& value, int32_t& flag);

    // Creating and writing (DBOPENI, DBWRITS), updating in place
    // (DBUPDATL, DBWRIT).
    void create(std::span<const unsigned char> image, int32_t n, std::string_view fileName, int32_t widening,
                int32_t& status);
    void write(int32_t mode, std::string_view text, int32_t& status);
    void updateNext(std::string& text, bool changed, bool& end, int32_t& status);
    void update(int32_t record, std::string_view text, int32_t& status);

  private:
    std::unique_ptr<detail::TableState> state_;
};

}  // namespace DBASE
