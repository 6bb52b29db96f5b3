// The state of one open dBase table, shared by the parts of the dBase layer,
// each of which calls only the parts before it: dbopen_messages.cpp (the
// module's own table, the messages), dbopen_plan.cpp (the decoding of fields
// and the record plan), dbopen_ahead.cpp (reading ahead), dbopen_file.cpp
// (the file and its work file), dbopen_header.cpp (the header and field
// table, opening and closing), dbopen_records.cpp (records and fields),
// dbopen_write.cpp (writing, updating and copying) and dbopen.cpp (the
// calls of dbopen.h). Inside the layer only: callers use dbopen.h and
// dbtable.h.
//
// Every routine of the layer works on the TableState it is given: the
// module's own (the table of the calls of dbopen.h) or that of a Table
// handle (dbtable.h).
#pragma once

#include <array>
#include <map>
#include <utility>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/safefile.h"
#include "tablelock.h"
#include "foundation/base/messagepath.h"

namespace DBASE::detail {

constexpr unsigned char kDeleted = '*';
constexpr unsigned char kEndMark = 26;
constexpr unsigned char kHeaderEnd = 13;
constexpr size_t kWindowSize = 64 * 1024;
constexpr size_t kWriteBufferSize = 256 * 1024;

// ---------------------------------------------------------------------------
// The file behind the open table: one handle with positioned reads through a
// read window and contiguous writes gathered in a buffer.

enum class Access { None, Read, Write };

struct TableFile {
    Access access = Access::None;
    int32_t unit = 0;
    int fd = -1;
    std::string target;          // the table's path
    SAFEFILE::Replacement work;  // work file that replaces the target when complete; inactive when none
    std::vector<unsigned char> window = std::vector<unsigned char>(kWindowSize);
    int64_t windowStart = 0;
    size_t windowLength = 0;
    std::vector<unsigned char> pending;  // gathered writes starting at pendingStart
    int64_t pendingStart = 0;
    // Why the last operation failed: the system's error of the first file
    // operation that failed (0: none), or the refusal of the replacement
    // (kHeldElsewhere, kChangedElsewhere, kRefusalShown) with the process of
    // the other program.
    int error = 0;
    int32_t refusal = 0;
    int64_t holder = 0;
    // The file the table was read from, so that its replacement can tell
    // whether another program replaced or changed it meanwhile.
    TABLELOCK::Stamp read;
    // The numbers kept for fields to be widened (DBPUT with a record): by
    // record and field (both 0-based), the whole text of each.
    std::map<std::pair<int64_t, int32_t>, std::string> wide;
};

// The refusals of a replacement: another program holds the table's lock
// (DBOPEN 100), changed the table since it was read (DBOPEN 102), or the
// program's own lock of the project refused it with its message.
// Refusals of a field descriptor that no dBase table holds: a name that is
// none, more decimals than the number's width, a type no dBase III table
// has.
constexpr int32_t kBadFieldName = 3100;
constexpr int32_t kBadDecimals = 3101;
constexpr int32_t kBadFieldType = 3102;
constexpr int32_t kHeldElsewhere = 100;
constexpr int32_t kChangedElsewhere = 102;
constexpr int32_t kRefusalShown = -1;

// The requests that the table has, in the order of k: each with its field's
// offset in the record and width, fixed at the first read of the table.
struct MappedField {
    int32_t k, offset, width;
};

// A number field of width w (request type 1 an integer, 2 a real) as the
// typed read takes it: empty, blank or starred is missing.
struct Converted {
    double real = 0.0;
    int32_t integer = 0;
    bool missing = false;
};

// has for the requests reads as a number, each converted by the routine of
// the read one by one; any other record is read one by one, with its
// messages, and so is a record whose chunk is not yet done: the reader never
// waits for a thread that other work on the machine keeps from its CPU. The
// values, the messages and their order are thus those of the records read
// one by one. A process on one CPU reads one by one.

constexpr int32_t kAheadLeast = 2048;       // records of a table read ahead
constexpr int32_t kChunk = 256;             // records of a chunk
constexpr int32_t kRing = 32;               // chunks ahead of the reader, at most
constexpr size_t kAheadThreads = 2;         // threads reading ahead, at most
constexpr int32_t kWakeChunks = kRing / 4;  // chunks the reader takes between wake-ups of the threads

struct ReadAhead {
    bool on = false;
    int fd = -1;  // the reading's own handle of the table's file
    int32_t length = 0, header = 0, first = 0, last = 0, chunks = 0;
    RecordPlan plan;  // of the requests read
    // The ring: chunk c (0 the chunk of record first) in slot c mod kRing,
    // with each record's deletion flag and fields (L bytes), its number
    // fields and whether it is handed out from the chunk; done[slot] holds
    // the number of the chunk done in it (-1 none).
    std::vector<char> bytes;
    std::vector<Converted> converted;
    std::vector<uint8_t> clean;
    std::unique_ptr<std::atomic<int32_t>[]> done;
    // The chunk a thread writes into each slot (-1 none): a thread held up
    // in its chunk (by other work on the machine) while the reader reads
    // that chunk's records one by one and moves on keeps the slot, and a
    // later chunk of the same slot is left to the reads one by one, where
    // it used to be written into the slot beside it.
    std::unique_ptr<std::atomic<int32_t>[]> writing;
    std::atomic<int32_t> next{0};     // the next chunk to take
    std::atomic<int32_t> reading{0};  // the chunk of the reader's record
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    int32_t previous = 0;   // the record read last one by one
    bool declined = false;  // the open table is read one by one (a process of one CPU)

    // Ends the threads, once the chunks they read are done.
    void end() {
        stop.store(true);
        reading.fetch_add(kRing + 1);
        reading.notify_all();
        for (std::thread& t : threads) t.join();
        threads.clear();
    }
    // (A program that ends with a table open ends the threads too.)
    ~ReadAhead() { end(); }
};

// One open table: what the file, the field table, the typed reads, the
// reading ahead, the writer and the updater hold of it.
struct TableState {
    OpenTable table;
    // The field descriptor that refused the table's header (DBOPEN 3100 to
    // 3102): its number, its name bytes as they are shown, its type code,
    // width and decimals.
    struct Descriptor {
        int32_t field = 0;
        std::string name;
        int32_t type = 0, width = 0, decimals = 0;
    } refusedField;
    // Request entry k at index k (1-based); the record read last by a
    // typed reader and the record whose number field could not be read.
    std::array<Request, kMaxRequests + 1> requests{};
    std::string current = std::string(kMaxRecordLength, ' ');
    int32_t badRecord = 0;
    TableFile file;
    // Writer: records taken in the current sequence; the pending record is
    // the first L bytes of table.recordBuffer.
    int32_t sequence = 0;
    // Sequential update pass.
    bool passMarker = true;
    bool pendingEnd = false;
    // Field positions of the typed readers, one per request (index k).
    std::vector<int32_t> fieldIndex;
    std::vector<int32_t> fieldOffset;
    std::vector<MappedField> mapped;
    // Counts the changes of mapped: a record plan taken from it holds the
    // count of its time.
    uint32_t mappedVersion = 0;
    // Buffer for one record and the byte before or after it.
    std::array<unsigned char, kMaxRecordLength + 2> block{};
    // The plan of the typed reads one by one.
    RecordPlan plan;
    ReadAhead ahead;
};

// --- small helpers ----------------------------------------------------------

inline uint16_t get16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
inline void put32(unsigned char* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>((v >> (8 * k)) & 0xFF);
}

// A record's deletion flag is a blank (a live record) or "*" (deleted);
// any other byte means that the records are not where the header puts
// them, or that the table is damaged.
inline bool validMark(char mark) {
    return mark == ' ' || mark == static_cast<char>(kDeleted);
}

// --- the module's table and the messages (dbopen_messages.cpp) -------------

// The module's own table: the one the calls of dbopen.h work on.
TableState& moduleTable();
// The program's way with the layer (empty: the engine's own).
const Dialect& dialect();
// Gives the module its start settings: the engine's way, no case told, no
// field watched.
void resetSettings();
// Tells the watch of watchFields that a reader asks the table for the field.
void fieldAsked(const OpenTable& table, std::string_view name);

void failIn(std::string_view section, int32_t number, std::string_view name, std::string_view trace,
            int32_t& status);
void failWith(int32_t number, std::string_view name, std::string_view trace, int32_t& status);
void failFile(TableState& t, bool writing, std::string_view trace, int32_t& status);
void failCopy(int32_t number, std::string_view name, std::string_view trace, int32_t& status);
void badMark(TableState& t, int32_t i, std::string_view trace, int32_t& status);
// Shows the refusal `number` of a header as loadFields gave it: the field
// descriptor's messages (DBOPEN 3100 to 3102) with the field, the others
// with the name alone (failWith).
void failHeader(TableState& t, int32_t number, std::string_view name, std::string_view trace, int32_t& status);

// --- fields and the record plan (dbopen_plan.cpp) ---------------------------

bool isBlank(const char* p, size_t n);
void copyText(char* out, const char* field, size_t n);
void blankText(Request& r);
// The widest number field read, the most a dBase field's width byte holds:
// a number is read at whatever width its table gives it (GDAL writes reals
// as N 24.15, shapelib as N 19.11), not only at the widths of the engine's
// own tables.
inline constexpr int32_t kWidestNumberField = 255;
bool parseInteger(const char* p, int32_t w, int32_t& value);
bool parseReal(const char* p, int32_t w, double& value);
// The plan of requests 1 to count from the field positions of the table
// and the types of its requests now; throws std::bad_alloc.
void buildPlan(RecordPlan& plan, const TableState& t, int32_t count);
// Whether the plan was taken from the field positions the table has now.
bool planCurrent(const RecordPlan& plan, const TableState& t);
bool convertNumber(int32_t type, const char* field, int32_t w, Converted& number);
void takeNumber(Request& r, const Converted& number);
void takeText(Request& r, const char* field, int32_t w);
bool convertFields(const RecordPlan& plan, const char* text, Converted* out);
bool assignRecord(const RecordPlan& plan, const Converted* number, const char* text, std::span<Request> out,
                  bool ownTypes, bool absentKept = false);

// --- reading ahead (dbopen_ahead.cpp) ---------------------------------------

void keepRecord(TableState& t, const char* record, size_t l);
bool readAll(int fd, char* bytes, size_t wanted, int64_t offset);
void stopReadingAhead(TableState& t);
void followReads(TableState& t, int32_t i, int32_t n);
bool takeAhead(TableState& t, int32_t i, int32_t n);

// --- the file and its work file (dbopen_file.cpp) ---------------------------

void noteError(TableState& t, int error);
bool flushWrites(TableState& t);
const unsigned char* windowAt(TableState& t, int64_t offset, size_t n);
bool readAt(TableState& t, int64_t offset, void* dst, size_t n);
bool writeAt(TableState& t, int64_t offset, const void* src, size_t n);
void forgetWindow(TableState& t);
bool openUnit(TableState& t, const std::string& path, const char* mode);
bool closeUnit(TableState& t);
int64_t fileSize(TableState& t);
bool openWorkFile(TableState& t, const std::string& target, bool writable);
void discardWorkFile(TableState& t);
bool commitWorkFile(TableState& t);
bool copyInto(TableState& t, const std::string& source, int64_t limit, int32_t& which);

// --- the header and field table, opening and closing (dbopen_header.cpp) ----

int32_t loadFields(TableState& t, std::vector<unsigned char>& head, int32_t widening);
void resetPassState(TableState& t);
void setPositions(TableState& t, bool reading);
enum class Opener { Blocks, BlocksKeepDeleted, Stream };
void openForReading(TableState& t, std::string_view fileName, Opener opener, int32_t& status);
bool closeTable(TableState& t);
void close(TableState& t, int32_t& status);
void discard(TableState& t);
void clear(TableState& t);

// --- records and fields (dbopen_records.cpp) --------------------------------

bool fetchRecord(TableState& t, int32_t i, bool stream, char* text, char& mark);
bool takeWhole(TableState& t, int32_t i, int32_t n, bool stream);
int32_t findField(const OpenTable& table, std::string_view name, int32_t& position, int32_t& width);
void typedRead(TableState& t, int32_t i, int32_t n, bool stream, int32_t& status);
void checkCell(TableState& t, int32_t record, int32_t is, int32_t jz, int32_t mg, int32_t& status);
void readNext(TableState& t, std::string& text, bool& end, int32_t& status);
void readRecord(TableState& t, int32_t record, std::string& text, int32_t& status);
bool rawRecord(TableState& t, int32_t record, std::string& text, char& flag);
void fieldText(const OpenTable& table, std::string_view text, std::string_view name, std::string& value,
               int32_t& flag);
void fieldInteger(const OpenTable& table, std::string_view text, std::string_view name, int32_t& value,
                  int32_t& flag);
void fieldReal(const OpenTable& table, std::string_view text, std::string_view name, float& value,
               int32_t& flag);
void fieldDouble(const OpenTable& table, std::string_view text, std::string_view name, double& value,
                 int32_t& flag);
void fieldDate(const OpenTable& table, std::string_view text, std::string_view name, std::string& date,
               double& time, int32_t& flag);

// --- writing a field (dbopen_put.cpp) ----------------------------------------

// DBPUTAT, and DBPUT on the field table of the table given: the flag.
// kept, when given, takes the whole text of a number that fits its field
// in no decimals (kPutWidened); without it such a number is kPutTooWide.
int32_t putAt(std::string& text, int32_t position, char type, int32_t width, int32_t decimals,
              const FieldValue& value, std::string* kept);
int32_t putField(const OpenTable& table, std::string& text, std::string_view name, const FieldValue& value);
// The forms with a record of the open table t, which keeps such a number
// for the widening of its field (TableFile::wide).
int32_t putRecordField(TableState& t, std::string& text, int32_t record, std::string_view name,
                       const FieldValue& value);
int32_t putRecordAt(TableState& t, std::string& text, int32_t record, int32_t position, char type, int32_t width,
                    int32_t decimals, const FieldValue& value);

// --- writing, updating and copying (dbopen_write.cpp) -----------------------

void create(TableState& t, std::span<const unsigned char> image, int32_t n, std::string_view fileName,
            int32_t widening, int32_t& status);
void writeSequence(TableState& t, int32_t mode, std::string_view text, int32_t& status);
void updateNext(TableState& t, std::string& text, bool changed, bool& end, int32_t& status);
void updateRecord(TableState& t, int32_t record, std::string_view text, int32_t& status);
void openLike(TableState& t, std::string_view source, std::string_view newTable, int32_t widening,
              int32_t& status);
void openCopy(TableState& t, std::string_view source, std::string_view copyName, int32_t& status);

}  // namespace DBASE::detail
