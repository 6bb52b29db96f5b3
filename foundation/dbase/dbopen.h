// dBase III table layer of the engine.
//
// All model input tables are read and all tabular results written through
// this module. The calls below work on the module's own table, one at a
// time: the openers make a table the open table, the readers, writers and
// updaters work on it, and DBCLOS (or the last record of a sequential pass)
// ends its use. A reader that holds a table beside it, or two at once, opens
// it through a Table of its own (dbtable.h), whose routines are these calls
// on that table.
//
// File layout: a 32-byte header (version byte 3, date of the last update,
// record count, header length H, record length L), one 32-byte descriptor
// per field, the header terminator 13, the records (a deletion flag and the
// field texts) from offset H on, and the end mark 26.
//
// A record text, as the raw readers hand it out, is L characters: the L - 1
// field bytes followed by the deletion flag of the next record (a blank for
// the last record).
//
// Files are never left half-written: a table that is created, copied or
// updated is written under a temporary name in its own folder and renamed
// over the original only when it is complete; on any failure the temporary
// file goes and the original stays as it was (the safe replacement of
// safefile.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DBASE {

constexpr int32_t kMaxFields = 128;         // capacity of the field table
constexpr int32_t kMaxRecordLength = 2048;  // longest record, deletion flag included
constexpr int32_t kMaxRequests = 128;       // capacity of the request table
constexpr int32_t kStateOpen = 1;
constexpr int32_t kStateClosed = 4;

// The open table. Field j of the field table is at index j (1-based; index 0
// unused).
struct OpenTable {
    int32_t state = kStateClosed;  // 1 a table is open, 4 none
    std::string fileName;          // path as the opener received it, whole
    int32_t unit = 0;              // file unit of the open table
    int32_t recordLength = 0;      // L, deletion flag included
    int32_t recordCount = 0;       // records, deleted ones included
    int32_t headerLength = 0;      // H, bytes before the first record
    int32_t fieldCount = 0;
    std::array<std::string, kMaxFields + 1> fieldName{};  // 10 characters, lower case
    std::array<char, kMaxFields + 1> fieldType{};         // lower case letter
    std::array<int32_t, kMaxFields + 1> fieldWidth{};
    std::array<int32_t, kMaxFields + 1> fieldDecimals{};
    int32_t blockPosition = 0;  // reading: q + 1 plus the records handed out sequentially
    int32_t lastBlock = 0;      // q + record count (reading), q (writing)
    int32_t recordStart = 0;    // m + 2 (reading), m + 1 (writing); q = H div L, m = H mod L
    int32_t recordEnd = 0;      // m + L + 1
    std::string recordBuffer = std::string(kMaxRecordLength, ' ');  // cached last record
    bool firstRead = false;  // the next typed read looks the requested fields up
    bool stream = false;     // opened by DBOPENR_STREAM
};
// The module's own table, the one the calls below work on (a Table of
// dbtable.h holds a table of its own).
extern OpenTable& TABLE;

// One entry of the request table: the caller fills name, type and required
// flag; the typed readers fill the results. Entry k is at index k (1-based).
struct Request {
    std::string name;        // field name in lower case (compared as given)
    int32_t type = 0;        // 1 integer, 2 real, 3 text, 4 date
    bool required = false;   // the table must have this field
    int32_t intValue = 0;    // type 1
    double realValue = 0.0;  // type 2
    std::string textValue;   // types 3 and 4, 100 characters
    bool missing = false;    // a type 1, 2 or 4 field of this record is empty
};
extern std::array<Request, kMaxRequests + 1>& REQUEST;

// The record text (2048 characters) of the record read last by a typed
// reader, and the number of a record whose numeric field could not be read
// (0 when every field was read).
extern std::string& CURRENT_RECORD;
extern int32_t& BAD_RECORD;

// Returns the module to its start state, closing an open table, and to the
// engine's own dialect (tests).
void reset();

// Another program's way with the layer. When inUseQuestion is set, an opener
// that finds the table held by another process asks it the question formed
// by the table's name, " in use," and " continue?" (at most 250
// characters): true tries the opening once more, false refuses the table
// with DBOPEN 10. Unset (the engine's own way), the question is shown as a
// note and the opening is tried once more.
struct Dialect {
    bool (*inUseQuestion)(std::string_view question) = nullptr;
};
void useDialect(const Dialect& dialect);

// A watch over the fields that readers ask a table for: every name that a
// typed read looks up at its first record, and every name that a lookup by
// name asks for (DBFIELDL, DBPOSITION, the raw readers, a Table's lookups),
// is handed to asked with the table's path as its opener received it. The
// engine's input tells by it the fields of its tables that no reader reads.
// None is watched while asked is null (the start state).
using FieldAsked = void (*)(std::string_view fileName, std::string_view name);
void watchFields(FieldAsked asked);

// The path under which a table is found: the path itself when the file
// exists, else the one file of its folder whose name equals the given name
// without regard to case (a project copied from a system that writes table
// names in capitals), else the path as given. With tell, the first table of
// the run found so shows DBOPEN 95 (an information, with its name); the
// others are found without a word. The openers below look tables up this
// way.
std::string TABLEPATH(std::string_view path, bool tell);

// ---------------------------------------------------------------------------
// Opening and closing.

// Open for reading in blocks; the last record is cached (blank when it is
// deleted). Status 0, or 4 after a DBOPEN message.
void DBOPEN(std::string_view fileName, int32_t& status);
// As DBOPEN; the last record is cached even when it is deleted.
void DBOPENR(std::string_view fileName, int32_t& status);
// Open for reading records by number (DBREADER_STREAM, DPARCHK).
void DBOPENR_STREAM(std::string_view fileName, int32_t& status);
// Ends the use of the open table. A table opened for writing and not
// finished is abandoned (the file it would replace stays as it was); a table
// updated in place is saved.
void DBCLOS(int32_t& status);

// Ends the use of the open table without saving: the changes of an update
// in place are dropped and the table stays exactly as it was before it was
// opened; a table being written is abandoned as DBCLOS abandons it. Shows
// nothing; nothing happens when no table is open. For a caller that gives
// up an update after a failure.
void DBDISCARD();

// ---------------------------------------------------------------------------
// Typed reading through the request table (entries 1 to n).

void DBREADER(int32_t record, int32_t n, int32_t& status);
void DBREADER_STREAM(int32_t record, int32_t n, int32_t& status);
// Status 0 when the record's fields is, jz and mg hold these values, 1 when
// not (or they cannot be read), 4 after a message when the layer is misused.
void DPARCHK(int32_t record, int32_t is, int32_t jz, int32_t mg, int32_t& status);

namespace testing {
// Called, when set, by a thread reading records ahead of the stream reader
// as it starts to write chunk chunk of the table into slot slot of its ring.
extern void (*chunkWriting)(int32_t chunk, int32_t slot);
// Called, when set, by a thread reading records ahead as it has taken chunk
// chunk, before it claims the chunk's slot of the ring.
extern void (*chunkTaken)(int32_t chunk);
}  // namespace testing

// Requests 1 to n as a record of the open table fills them, taken from the
// field positions of the table's first typed read: the requests the table
// has, in the order of their numbers k, with their fields' offsets in the
// record text, widths and the requests' types, and those it has not (offset
// and width 0).
struct RecordPlan {
    struct Field {
        int32_t k, offset, width, type;
    };
    int32_t n = -1;        // -1: no plan
    uint32_t version = 0;  // of the field positions it was taken from
    std::vector<Field> fields, absent;
    size_t numbers = 0;  // fields of requests of type 1 or 2
    // (Built and checked by the layer for the table it belongs to.)
};

// The records of the table open as a stream (DBOPENR_STREAM), read and
// decoded on any thread once its first record was read through requests 1
// to n: a decoded record leaves entries 1 to n of its own request table as
// DBREADER_STREAM leaves those of REQUEST for a record it takes whole. The
// table must stay open, and the requests unchanged, while it is in use.
class RecordDecoder {
  public:
    // False when the open table is no stream, its first record is not yet
    // read or the requests changed since; the reading ahead of the records
    // ends (the decoder reads them itself).
    bool prepare(int32_t n);
    int32_t recordLength() const { return length_; }
    // Records first to first + count - 1 (1-based), each with its deletion
    // flag and fields, into bytes (count times the record length); false
    // when the file does not give them all.
    bool read(int32_t first, int32_t count, char* bytes) const;
    // Entries 1 to n of out (n + 1 entries, texts of 100 characters) for one
    // record read by read(); false when the typed read would not take the
    // record as it is: it is deleted or not live, or a number field does
    // not read as a number. again: out holds what an earlier decode of this
    // decoder left in it, unchanged since, so that the entries of the
    // requests the table has not (cleared, texts blank) are left as they are.
    bool decode(const char* record, std::span<Request> out, bool again = false) const;
    // After the last record of the table was decoded: CURRENT_RECORD and
    // BAD_RECORD as its typed read leaves them.
    void keepAsCurrent(const char* record) const;

  private:
    RecordPlan plan_;
    int32_t length_ = 0, header_ = 0, count_ = 0;
    int fd_ = -1;
};

// ---------------------------------------------------------------------------
// Raw records and fields. Record texts are handed out with L characters.

// The next record; the end flag is set with the last one, and whenever it is
// true on return the table is closed.
void DBREADL(std::string& text, bool& end, int32_t& status);
// Record number record, without moving the sequential position.
void DBREAD(int32_t record, std::string& text, int32_t& status);
// Record number record of a table opened for reading, for a record reader of
// another program: the record text as DBREAD hands it out and the record's
// own deletion flag ("*" deleted; for the last record a blank, or "?" when
// its cached text is blank). Shows no message and moves no position: false
// when no table is open for reading or the record cannot be read.
bool DBRECORD(int32_t record, std::string& text, char& flag);

// Field routines: flag 0 when the value was read, -1 when not. A field is
// found by name (case-blind) in the field table of the table opened last.
void DBASCI(std::string_view text, std::string_view name, std::string& value, int32_t& flag);
// The whole text of a text field of any width, where DBASCI takes at most
// 32 characters (a comment of 80 characters, whose first ones mark a
// template row): empty when the table has no field of the name.
std::string DBTEXT(std::string_view text, std::string_view name);
// Template rows, which hold no data: a row whose comment (the field com,
// taken whole through DBTEXT, however wide) reads "muster" in any letter
// case and nothing after it (TEMPLATECOMMENT), as every table of the
// engine's input takes it; the lake bed tables take every comment that
// begins with "muster" in any letter case (TEMPLATEBEGINS).
bool TEMPLATECOMMENT(std::string_view com);
bool TEMPLATEBEGINS(std::string_view com);
void DBINT(std::string_view text, std::string_view name, int32_t& value, int32_t& flag);
void DBINT2(std::string_view text, int32_t position, int32_t width, int32_t& value, int32_t& flag);
void DBREA(std::string_view text, std::string_view name, float& value, int32_t& flag);
void DBREA8(std::string_view text, std::string_view name, double& value, int32_t& flag);
void DBREA82(std::string_view text, int32_t position, int32_t width, double& value, int32_t& flag);
// A date field (yyyymmdd) as the text dd.mm.yyyy and as model time.
void DBDATUM(std::string_view text, std::string_view name, std::string& date, double& time, int32_t& flag);
// Width and start position (1-based) of a field, 0 when there is none.
int32_t DBFIELDL(std::string_view name);
int32_t DBPOSITION(std::string_view name);
// Code 0 to 255 of the first character (a blank for an empty text).
int32_t DBCHAR(std::string_view text);

// ---------------------------------------------------------------------------
// Writing a field. The one way a value goes into a field of a record text,
// of a table being written (DBOPENI, DBOPENL, DBOPENS) or of one read for an
// update (DBREAD, DBREADL, DBUPDATL), in the form the layer gives each type
// of field; the field is found by name (case-blind) in the field table of
// the table opened last, and the record text is blank-padded up to the
// field when it is shorter:
//  - a character field (C, and D and L alike) takes a text from its first
//    character on, blank-padded, its leading blanks kept and its trailing
//    ones not counted; an integer as its digits and a real as its shortest
//    text, both from the first character on ("0 " in a field of two);
//  - a numeric field (N, F) takes a number right-justified in its width
//    with the field's decimals, rounded to them ("%*.*f"; an integer with
//    decimals gets its zeros), a negative one with its sign; a text (a
//    number its caller carries as text, such as a field of another table,
//    with the digits it has) right-justified as it stands, a blank one as
//    blanks. A number the field cannot hold at its decimals goes in by the
//    one rule of every fixed field (numberfit.h): with as many decimals as
//    fit, rounded; where even no decimals fit, whole, in a field widened
//    for it (below). A text of a number too long for its field goes in as
//    that number does.
// The forms of DBPUT and DBPUTAT that name the record (1-based) of the
// table open for writing (DBOPENI, DBOPENL, DBOPENS) or for an update in
// place (DBREAD, DBREADL, DBUPDATL with DBWRIT): a number that fits its
// field in no decimals is kept by the layer with its record and field, and
// the record text's field holds its exponent form where that fits, else
// blanks, until the table is finished (the last record of DBWRITS) or
// saved (DBCLOS): then, before the table goes in place, each such field is
// widened to the longest of its numbers (DBASE::widenNumberFields) and
// the numbers are put in; a table whose numbers all fit keeps its layout
// byte for byte. A later put of the same record and field replaces the
// kept number. A number kept so is at most 20 characters, the widest
// number field the layer reads (the exponent form beyond).
// flag: kPutWritten (at the field's decimals), kPutFewerDecimals (with
// fewer decimals, rounded) or kPutWidened (kept for its record) when the
// value went in: all three are >= 0 (putDone), the value is in the table
// and none is a fault. Else, with the record text as it was: kPutNoField
// when the table has no field of the name, kPutNoNumber for a real that is
// no number (NaN, infinite), kPutTooWide for a text longer than its
// character field, a text of a numeric field that is no number and too
// long for it, and a number that fits in no decimals where no record is
// named (or no table is open to keep it for). The layer shows no message:
// the caller names table, field and record.
//
// A value for a field: a text, an integer or a real.
struct FieldValue {
    enum class Kind { Text, Integer, Real };
    Kind kind = Kind::Text;
    std::string_view text;
    int64_t integer = 0;
    double real = 0.0;
    static FieldValue of(std::string_view t) { return {Kind::Text, t, 0, 0.0}; }
    static FieldValue of(int64_t i) { return {Kind::Integer, {}, i, 0.0}; }
    static FieldValue of(double r) { return {Kind::Real, {}, 0, r}; }
};
constexpr int32_t kPutWritten = 0;
constexpr int32_t kPutFewerDecimals = 1;
constexpr int32_t kPutWidened = 2;
constexpr int32_t kPutNoField = -1;
constexpr int32_t kPutTooWide = -2;
constexpr int32_t kPutNoNumber = -3;
// True when the flag of a put says the value is in the table.
constexpr bool putDone(int32_t flag) {
    return flag >= kPutWritten;
}
void DBPUT(std::string& text, std::string_view name, std::string_view value, int32_t& flag);
void DBPUT(std::string& text, std::string_view name, const char* value, int32_t& flag);
void DBPUT(std::string& text, std::string_view name, int32_t value, int32_t& flag);
void DBPUT(std::string& text, std::string_view name, int64_t value, int32_t& flag);
void DBPUT(std::string& text, std::string_view name, double value, int32_t& flag);
void DBPUT(std::string& text, std::string_view name, const FieldValue& value, int32_t& flag);
// The same for record number record of the open table (above).
void DBPUT(std::string& text, int32_t record, std::string_view name, const FieldValue& value, int32_t& flag);
// The same for a field given by its place in the text (1-based), its type
// letter, width and decimals, for a writer that builds a record of a layout
// the layer has not opened (a table converted byte by byte); with a record
// number, the field at that place of the open table's layout keeps a
// number that fits in no decimals.
void DBPUTAT(std::string& text, int32_t position, char type, int32_t width, int32_t decimals, const FieldValue& value,
             int32_t& flag);
void DBPUTAT(std::string& text, int32_t record, int32_t position, char type, int32_t width, int32_t decimals,
             const FieldValue& value, int32_t& flag);

// ---------------------------------------------------------------------------
// Creating and writing.

// One field of a table image: name (at most 10 characters), type letter
// (C, N, D, L), width and decimals.
struct ImageField {
    std::string name;
    char type = 'C';
    int32_t width = 1;
    int32_t decimals = 0;
};
// The image of a table without records for the fields: version byte 3, the
// date of today, record count 0, header and record lengths, one descriptor
// per field, the header terminator 13 and the end mark 26.
std::vector<unsigned char> tableImage(std::span<const ImageField> fields);

// Creates the table from a table image (a dBase III file without records,
// n bytes with its end mark), widens lupe and kz to 2 (widening > 0) and
// namkop to 13 (widening 2), raises the record length by the widening and
// opens the table for writing.
void DBOPENI(std::span<const unsigned char> image, int32_t n, std::string_view fileName, int32_t widening,
             int32_t& status);
// Takes a record text: mode 0 the only record, 1 the first, 2 a further, 3
// the last one of a table. Modes 0 and 3 finish and close the table.
void DBWRITS(int32_t mode, std::string_view text, int32_t& status);

// ---------------------------------------------------------------------------
// Updating in place (a table opened with DBOPEN). Changes are saved when the
// table is closed.

// One step of a sequential pass: writes the current record back when changed
// and hands out the next; end is set (and the table closed) after the last.
void DBUPDATL(std::string& text, bool changed, bool& end, int32_t& status);
// Rewrites record number record with the text.
void DBWRIT(int32_t record, std::string_view text, int32_t& status);

// ---------------------------------------------------------------------------
// Copying and converting.

// The target becomes an exact copy of the source.
void DBCOPY(std::string_view source, std::string_view target, int32_t& status);
// The target becomes the first n bytes of the source.
void DBCOPS(std::string_view source, std::string_view target, int32_t n, int32_t& status);
// Creates a new table with the source's header, widened as by DBOPENI, and
// opens it for writing.
void DBOPENL(std::string_view source, std::string_view newTable, int32_t widening, int32_t& status);
// Copies the source table to the copy name and opens the copy for writing
// from its first record on.
void DBOPENS(std::string_view source, std::string_view copyName, int32_t& status);

}  // namespace DBASE
