// dBase III tables of the tool box.
//
// The tool box reads and writes its tables through the engine's dBase layer
// (dbopen.h, namespace DBASE): one open table at a time, the same openers,
// raw readers, field lookup, writers, updaters and copies, the same record
// texts and the same safe replacement of every table it writes. Its messages
// are the tool box's (section DBOPEN, and TALVERON for the copies), shown in
// message boxes with status 1, once useToolboxMessages() and
// useToolboxTables() have been called.
//
// What the tool box does its own way:
//  - an opener that finds a table held by another process asks in the yes/no
//    dialog whether to try once more ("<name> in use, continue?");
//  - an edit of a table holds the project's lock beside the table's;
//  - its record reader DBREADER fills the tool box's request table below: it
//    walks the table's fields in order and serves every entry of a field's
//    name, converts as the field routines do, stops at the first field that
//    is not a number, and checks the required entries at every record;
//  - its field routines report through a logical error flag, and DBINT2
//    gives a 16-bit integer;
//  - a table whose writing fails is given up by DBWRITS itself.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/fieldlist.h"

namespace TLV {

// The engine's routines, the same for the tool box: opening (DBOPEN opens
// for reading and updating, DBOPENR also reads a deleted last record),
// closing, field width and position by name, raw records by number (DBREAD)
// and in sequence (DBREADL, which closes the table with the last record),
// the code of a character, new tables from a template header (DBOPENI,
// widening lupe and kz to 2 and namkop to 13) written in one pass (DBWRITS),
// records changed in place (DBWRIT after DBREAD, DBUPDATL in a sequential
// pass), copies (DBCOPY, DBCOPS) and the openers of copies for rewriting
// (DBOPENL with widened fields, DBOPENS).
using DBASE::DBCHAR;
using DBASE::DBCLOS;
using DBASE::DBCOPS;
using DBASE::DBCOPY;
using DBASE::DBFIELDL;
using DBASE::DBOPEN;
using DBASE::DBOPENI;
using DBASE::DBOPENL;
using DBASE::DBOPENR;
using DBASE::DBOPENS;
using DBASE::DBPOSITION;
using DBASE::DBREAD;
using DBASE::DBREADL;
using DBASE::DBUPDATL;
using DBASE::DBWRIT;
// Fields written from values in the layer's own forms (DBPUT): the one way
// a tool puts a value into a record text.
using DBASE::DBPUT;

// DBPUT for a tool that writes the record, its number in the table
// (1-based): true when the value went into the field, and when the table
// has no field of the name (nothing is written then; a tool that needs the
// field asks DBFIELDL first). A number wider than its field at its decimals
// goes in with fewer decimals, and one that fits in no decimals is kept for
// the record and its field widened when the table is finished or saved
// (DBPUT with a record): no message, the value is in the table. A value
// that cannot go in fails the tool, the record text as it was, status 1,
// false: a text longer than its field with TALVERON 235, a real that is no
// number (NaN, infinite) with TALVERON 3350, each naming the record, the
// field and the table. put, where given, receives DBPUT's flag (kPutWidened
// for a number kept for the record, which its text does not show yet).
bool writeField(std::string& text, std::string_view name, const DBASE::FieldValue& value, int32_t record,
                std::string_view table, int32_t& status, int32_t* put = nullptr);
template <class Value>
bool writeField(std::string& text, std::string_view name, const Value& value, int32_t record,
                std::string_view table, int32_t& status) {
    if constexpr (std::is_convertible_v<const Value&, std::string_view>) {
        return writeField(text, name, DBASE::FieldValue::of(std::string_view(value)), record, table, status);
    } else if constexpr (std::is_integral_v<Value>) {
        return writeField(text, name, DBASE::FieldValue::of(static_cast<int64_t>(value)), record, table, status);
    } else {
        return writeField(text, name, DBASE::FieldValue::of(static_cast<double>(value)), record, table, status);
    }
}

// The sequential update pass (DBUPDATL) over the table opened for it: each
// record's text to edit, which changes it in place and sets changed for a
// record to be written back. True when the pass is complete; false, the
// table given up unchanged, after a failure of the table layer (its
// message, status positive) or when edit stops the pass (returns false).
bool updateRecords(const std::function<bool(std::string& text, bool& changed)>& edit, int32_t& status);

// A mark as the first character of a field (the deletion mark of del, the
// kind letter of art), its other characters kept, through writeField; true
// with nothing written when the table has no such field.
bool writeMark(std::string& text, std::string_view name, char mark, int32_t record, std::string_view table,
               int32_t& status);

// The values of one record of a new table, field by field; a field the
// table lacks is passed over.
class RecordValues {
  public:
    RecordValues& set(std::string_view field, std::string_view text);
    RecordValues& set(std::string_view field, const char* text) { return set(field, std::string_view(text)); }
    RecordValues& set(std::string_view field, const std::string& text) { return set(field, std::string_view(text)); }
    RecordValues& set(std::string_view field, int64_t value);
    RecordValues& set(std::string_view field, int32_t value) { return set(field, int64_t{value}); }
    RecordValues& set(std::string_view field, double value);
    // The values of another record after these.
    RecordValues& append(const RecordValues& more) {
        items_.insert(items_.end(), more.items_.begin(), more.items_.end());
        return *this;
    }
    // The record text of the table opened last (writeField for each value).
    bool text(std::string& record, int32_t number, std::string_view table, int32_t& status) const;

  private:
    struct Item {
        std::string field, text;
        DBASE::FieldValue::Kind kind = DBASE::FieldValue::Kind::Text;
        int64_t integer = 0;
        double real = 0.0;
    };
    std::vector<Item> items_;
};

// A new table created from its image (DBOPENI) and written one record
// behind: the first record is held, each further one hands the held one to
// the table layer (first, then next), and finish() hands over the last in
// the last-record mode, a single record in the single-record mode; a table
// without records is the image itself. A record comes as its values, each
// written in its field's form (writeField with the record's number: a
// number too wide for its field goes in with fewer decimals or in a field
// widened when the table is finished; a value that cannot go in gives its
// message, and the table is given up). The file is complete only after
// finish(); before, it does not replace a table of its name. The calls
// return false after the message of the failure (the dBase layer's,
// TALVERON 235 or 3350, TALVERON 30 for an image that cannot be written),
// status positive.
class HeldRecords {
  public:
    bool open(std::span<const unsigned char> image, const std::string& path, int32_t& status);
    bool add(const RecordValues& values, int32_t& status);
    bool finish(int32_t& status);
    // Gives the table up (the old one of its name stays).
    void abandon();
    int32_t written() const { return count_; }

  private:
    std::vector<unsigned char> image_;
    std::string path_, held_, text_;
    int32_t count_ = 0;
    bool open_ = false;
};

// A new table from its image, the records in their order (HeldRecords).
// True when it is in place; false after the message of the failure, the
// table of that name as it was.
bool writeNewTable(std::span<const unsigned char> image, std::string_view path, std::span<const RecordValues> records,
                   int32_t& status);

// DBWRITS of the engine, and after a failed write (its message shown, the
// status above 0) the table is given up at once: the table of its name stays
// as it was, no part of the new one is left, and the next table can be
// opened. A caller only adds itself to the traceback.
void DBWRITS(int32_t mode, std::string_view text, int32_t& status);

// Opens tables the tool box's way from now on (the in-use question); the
// engine's layer returns to its own way when it is reset. Edits tables the
// tool box's way as well: the lock of a table (tablelock.h) is taken only
// while the project's lock is shared (runlock.h), which an engine's run of
// the project refuses (DBOPEN 105: "VELDRA (process N) is running this
// project", the table named); another program's edit of the table is
// waited for only when the user says so in the yes/no question ("The table
// ... is being edited by another program (process N). Wait until that edit
// has ended?"), else the edit is refused with DBOPEN 100.
void useToolboxTables();
// The folders whose lock files an edit of the project's tables shares: those
// in which an engine may run the project (the launcher names them: the
// folder of the catalogue, the project's folder and the installation
// folder when its catalogue is the project's). Unset: the folder of the
// catalogue alone.
using LockFolders = std::vector<std::string> (*)();
void useLockFolders(LockFolders folders);
// Which tables the project's lock guards: those an engine's run reads (the
// launcher names them: the tables in the project's data folder and its
// shared database folder). A table elsewhere (a result table, an export)
// is edited beside a run. Unset: every table.
using ProjectTable = bool (*)(std::string_view table);
void useProjectTables(ProjectTable isProjects);

// One entry of the request table of DBREADER: the caller fills name (lower
// case; only names of at most 10 characters can match), type and required;
// DBREADER fills the result of the type.
struct Request {
    std::string name;        // 32 characters
    int32_t type = 0;        // 1 integer, 2 real, 3 text, 4 date; other codes are not converted
    bool required = false;   // a missing required field is an error
    int32_t intValue = 0;    // type 1
    double realValue = 0.0;  // type 2
    std::string textValue;   // types 3 and 4, 32 characters
};
constexpr int32_t kMaxRequests = DBASE::kMaxRequests;
// Entry k at index k (1-based; index 0 unused).
extern std::array<Request, kMaxRequests + 1> REQUEST;
// The record text (2048 characters) of the record DBREADER read last, and
// the number of the record in which it could not convert a number (0 when
// none; cleared at every call): the engine's own.
using DBASE::BAD_RECORD;
using DBASE::CURRENT_RECORD;

// Reads record (1 to the record count) of the open table into entries 1..n.
// The results of the entries are reset by type first (0, 0.0, a blank text).
// Each table field serves every entry not yet served whose name equals the
// field's name (names compared as given, trailing blanks not counted): text
// the field's characters (cut to 32), date a field yyyymmdd as dd.mm.yyyy
// (blank for a blank field and for one of zeros, "00000000"), integer and real an all-blank field as 0,
// otherwise read as DBINT and DBREA8 read. Status 0, or 1 after DBOPEN 50 (no
// table open), 10 (the record cannot be read; the table is closed), 70 (the
// record is deleted, or it is the last one and entirely blank), 15 (a number
// field that does not read; the line "Record: " and the record text goes to
// the console first, and BAD_RECORD is set) or 60 (the first required entry
// that no field served, named with 8 characters); "dbreader" on the
// traceback.
void DBREADER(int32_t record, int32_t n, int32_t& status);

// Field routines: the named field of a record text (looked up in the field
// table of the table opened last, also after it was closed). error is
// cleared when the value was read. The numbers: a field 1 to 20 wide, blanks
// ignored, an all-blank field and a field that begins with "*" give 0;
// integers an optional sign and digits, reals also a point and an exponent
// (E or D with an optional sign, or a sign alone). A field that is missing,
// too wide or not a number gives 0 with error set; DBINT2 also a value
// outside 16 bits. DBASCI takes the characters of a field 1 to 32 wide into
// value (blank-padded or cut to its length; its width when empty), a blank
// text with error set otherwise.
void DBINT(std::string_view text, std::string_view name, int32_t& value, bool& error);
void DBINT2(std::string_view text, std::string_view name, int16_t& value, bool& error);
void DBREA(std::string_view text, std::string_view name, float& value, bool& error);
void DBREA8(std::string_view text, std::string_view name, double& value, bool& error);
void DBASCI(std::string_view text, std::string_view name, std::string& value, bool& error);

// Returns the request table to its start state (tests).
void resetRecordReader();

// The form of a table of a tool's kind (its list of fields, fieldlist.h)
// against the table opened last: every field of the list read as a number
// (integer or real) that the table has is of a number type, N or F. A
// number field of another type (typed C, as a text) is refused with DBOPEN
// 3165 (the field, its type, the table), status positive, false.
bool numberFieldsOfNumberTypes(std::span<const TABLEFIELDS::Field> fields, std::string_view table,
                               int32_t& status);

// The project's tables where the engine finds them (DBASE::FINDTABLE): in
// the data folder of the catalogue's geodbs line, else in the shared
// database folder of its path(...) item. The one way every tool finds a
// table of the project by its name. Found: true with path the table's
// path. A table in neither folder: with required, refused before anything
// is changed (TALVERON 315 naming both paths looked at, status 1 and the
// routine on the traceback); without, false with status 0 and path the
// data folder's. An inquiry that fails shows TALVERON 20 with the path
// (status 1). A catalogue without geodbs: FILENAME's message.
bool findTable(std::string_view name, std::string& path, bool required, std::string_view routine, int32_t& status);
// The same search in the folders given: the table of the name in the
// first folder, else in the second (blank: not looked in). True with found
// its path, or empty when neither holds it; false when the inquiry fails,
// after TALVERON 20 with the path (status positive).
bool findTableIn(std::string_view first, std::string_view second, std::string_view name, std::string& found,
                 int32_t& status);

// Parameter tables that lie either in the project's data folder or in the
// shared database folder. DBOPENP opens the first path when that file
// exists, else the second when it is not blank and exists (each looked up
// as the openers do, TABLEPATH): found -1 and which 0 (first) or -1
// (second), the table then the open table of the layer for the caller to
// read and close; found 0 (which untouched) and status 0 when neither
// exists. A failed inquiry shows TALVERON 20 with the first 64 characters
// of the path; a failed DBOPEN reports its own; "dbopenp" on the traceback.
// Every table opened is listed once in the opened-table list of the
// program run (the first call of the run empties it), which the ArcView
// export searches for the table of a grid; a table beyond the list's 100
// is opened but not listed, after the warning TALVERON 270.
inline constexpr size_t kOpenedTables = 100;
struct OpenedTables {
    std::vector<std::string> paths;  // as opened, without trailing blanks
    bool firstCall = true;
};
OpenedTables& openedTables();
void resetOpenedTables();
void DBOPENP(std::string_view first, std::string_view second, int32_t& which, int32_t& found, int32_t& status);

}  // namespace TLV
