// The common pattern of the input-table readers and the input warning.
//
// Every reader of the input phase turns one dBase table of the project into
// values or named arrays the same way, and uses these routines for it:
//
//   InputTable t = tableOfEntry("readxyz", entry);     // or tableAt(...)
//   INPUTFIELDS::request(t, kFields);  // the table's field list (subinp_fields.h)
//   READTABLE(t, [&](int32_t record, int32_t& status) {
//       ... use INPUTFIELDS::field(kName) of the fields, by the slots of the
//       list; a bad value is reported with INPWAR(number, values, status)
//       and the row skipped or corrected ...
//   }, status);
//   if (status > 0) return;           // READTABLE has added "readxyz"
//
// READTABLE opens the table (for reading by record number when t.stream is
// set, which large per-cell tables use), shows the progress line "Read " and
// the table name (or "Read ", the trimmed name and " (path)" for a table of
// the shared database folder) from 0 to 100 %, reads every record, skips the
// records the dBase layer rejected (it has reported them; t.rejected counts
// them) and the template rows whose comment field com reads "muster" in any
// letter case, hands each other record to the row routine, and closes the
// table. Before the first record TABLEROW checks the table's fields against
// the fields requested as required: the first one missing (in the order of
// the request) is refused for the table as a whole, DBOPEN 60 after a line
// naming the table and the field, no record; a field not required that the
// table lacks reads blank (a text) or 0 (a number) in every record. Every
// failure of the layer (open, read, close) and a positive status of the row
// routine add the reader's name to the traceback and end the read;
// the table is closed then too. Readers that need more control use the steps
// TABLEOPEN, TABLEROW and TABLECLOSE, which READTABLE runs in this order.
// A reader whose result has one entry per record prepares it in the step
// that READTABLE runs between opening and the first record (the record count
// is known then, even when every row is a template row). A row routine that
// issues an input warning for its row sets t.warned; READERSTATUS then gives
// the reader's closing status: -1 after warnings or rejected records, else 0.
//
// Warnings about single rows go through INPWAR: it prints an empty line and
// "Record: " with the text of the current record (the row read last, or the
// control-data-set entry that the driver copied into DBASE::CURRENT_RECORD),
// shows message `number` of section INPUT and counts it. The 101st warning of
// a run ends the program after message INPUT 45. An "Error:" message makes
// the status positive and adds "inpwar" to the traceback: the caller then
// adds its own name and returns.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/fieldlist.h"
#include "foundation/base/value_ranges.h"
#include "keyword_ranges.h"

// Value types of the request table of the dBase layer.
constexpr int32_t kFieldInteger = TABLEFIELDS::kInteger;  // 32-bit integer
constexpr int32_t kFieldReal = TABLEFIELDS::kReal;        // real, held as a double
constexpr int32_t kFieldText = TABLEFIELDS::kText;        // text of up to 100 characters
constexpr int32_t kFieldDate = TABLEFIELDS::kDate;        // date, delivered as the text dd.mm.yyyy

// One wanted field: lower-case name, value type, and whether the table must
// have it (a missing required field fails at the first read).
using FieldRequest = TABLEFIELDS::Field;

// One input table and its read state.
struct InputTable {
    std::string routine;   // lower-case reader name for the traceback ("readlupe")
    std::string path;      // full path of the table
    std::string name;      // its file name, for the progress caption
    bool shared = false;   // found in the shared database folder
    bool stream = false;   // opened for reads by record number
    bool quiet = false;    // no progress line (a pass that only surveys the table)
    int32_t fields = 0;    // request slots 1 to fields
    int32_t comSlot = 0;   // slot of the comment field "com", 0 when not requested
    int32_t records = 0;   // record count, known after opening
    int32_t rejected = 0;  // records rejected by the dBase layer
    std::string caption;   // progress caption, 32 characters
    // A table read as a part of a run of tables counts its rows in one
    // progress line after the rows of the tables before it and before those
    // of the tables after it: the line starts with the first table and ends
    // with the last.
    int32_t progressBefore = 0;
    int32_t progressAfter = 0;
    int32_t shownPercent = -1;  // whole per cent of the progress shown last

    // Template rows met so far, and whether a row gave an input warning.
    int32_t templates = 0;
    bool warned = false;
    // Whether the table's fields were checked against the fields the
    // reader requires (at its first row).
    bool fieldsChecked = false;
    // Names of fields of the table that readers know beside the ones this
    // read asks for (read by another reader, or given another name by the
    // control data set), for the watch over unread fields (WATCHFIELDS).
    std::span<const std::string_view> known;
    // Names of fields that readers of the table know but that this run does
    // not read (the concentrations of components the run does not carry):
    // noted as such (INPUT 3672), not as misspelt.
    std::vector<std::string> unused;
};

// What TABLEROW made of a record.
enum class RowKind { Use, Rejected, Template };

// The table of spool entry `entry` (1-based): its table name in the data
// folder when the entry's switch begins with "r", else in the shared
// database folder.
InputTable tableOfEntry(std::string_view routine, int32_t entry);
// A table given by its path; name is the file name shown in the caption.
InputTable tableAt(std::string_view routine, std::string_view path, std::string_view name, bool shared);

// Fills request slots 1, 2, ... with the fields and notes the slot of "com".
void REQUESTFIELDS(InputTable& table, std::initializer_list<FieldRequest> fields);
// Changes the field of one slot (1-based), for a reader that decides a field
// only after opening its table.
void REQUESTFIELD(InputTable& table, int32_t slot, const FieldRequest& field);

// Opens the table and shows its caption at 0 %.
void TABLEOPEN(InputTable& table, int32_t& status);
// Takes over the open table that an earlier reader left open for this one:
// its record count and caption.
void TABLECONTINUE(InputTable& table);
// Shows the progress of record i and reads it; tells whether to use it.
RowKind TABLEROW(InputTable& table, int32_t i, int32_t& status);
// The progress of record i, as TABLEROW shows it before its read.
void TABLEPROGRESS(InputTable& table, int32_t i);
// Whether a record that the typed read took whole with the request entries
// fields is a template row, which TABLEROW counts and does not use.
// True when a comment marks a template row: it reads "muster" in any
// letter case (the rule of the dBase layer, which the tool box's readers
// share).
using DBASE::TEMPLATECOMMENT;
bool TABLETEMPLATE(const InputTable& table, std::span<const DBASE::Request> fields);
// The record number of the ordinal-th row of the open table that is not a
// template row (every record counts when the table's comment is not
// requested); 0 when the table holds fewer such rows or a record cannot be
// read.
int32_t TABLEDATARECORD(const InputTable& table, int32_t ordinal);
// The reading in parts of the records first to the last of a large table
// read as a stream (DBOPENR_STREAM), once its first record was read by
// TABLEROW: test(record, fields, part) tells, on any thread, whether a
// record that the typed read took whole (fields its request entries) is one
// that put can take without a message; between(status) runs once every
// record passed (false: the records are read one by one after all); then
// put(record, fields, part) takes each record, on any thread, block by block
// after the progress of the block's records. Template rows go to neither;
// they are counted as TABLEROW counts them. part is the part's number, below
// TABLEPARTS() and below most; the records of a part come in their order,
// and the parts are consecutive stretches of records in the order of their
// numbers. A reader whose test keeps aside what each record gives leaves put
// empty: the records are then read and decoded once, and the reader takes
// what it kept once the reading in parts returned true.
struct TableParts {
    std::function<bool(int32_t record, std::span<const DBASE::Request> fields, int32_t part)> test;
    std::function<bool(int32_t& status)> between;
    std::function<void(int32_t record, std::span<const DBASE::Request> fields, int32_t part)> put;
    int32_t most = 0;  // the parts the caller keeps a state for (part below it), 0 for any number
    // When set, the records that put takes, by their number: the others are
    // not decoded again after the test (which had every one of them whole),
    // and the template rows are those the test met.
    std::function<bool(int32_t record)> wanted;
};
// The parts of a reading in parts at most: the CPUs of the affinity.
int32_t TABLEPARTS();
// True when the records were taken by put (the status may then be positive
// after between); false, with no record taken and nothing but between's
// work changed, when the table is too small, the process has one CPU, or a
// record cannot be read, cannot be decoded or fails its test.
bool TABLEINPARTS(InputTable& table, int32_t first, const TableParts& parts, int32_t& status);
// Whether the table is one that TABLEINPARTS may read from record first on
// in parts: read as a stream, with enough records after first, on several
// CPUs (a reader asks before it sets memory aside for the parts).
bool TABLEPARTSFIT(const InputTable& table, int32_t first);
// The cell (1-based column, row, layer) of record i's place in a table of
// the cells of a grid of m x n x l sorted by row, column and layer, the
// extra column m + 1 and row n + 1 included; false beyond its last place.
bool TABLEPLACE(int32_t i, int32_t m, int32_t n, int32_t l, int32_t& is, int32_t& jz, int32_t& mg);
// Shows 100 % and closes the table.
void TABLECLOSE(InputTable& table, int32_t& status);
// Closes the open table after a failure, keeping the status of the failure.
void TABLEABANDON();
// The whole read: open, every record, close (see above).
void READTABLE(InputTable& table, const std::function<void(int32_t record, int32_t& status)>& row,
               int32_t& status);
// The same with the records after the first read in parts where the table
// allows it (TABLEINPARTS); row takes the records read one by one.
void READTABLE(InputTable& table, const std::function<void(int32_t record, int32_t& status)>& row,
               const TableParts& parts, int32_t& status);
// The same with a step after opening: prepare(status) sees table.records.
void READTABLE(InputTable& table, const std::function<void(int32_t& status)>& prepare,
               const std::function<void(int32_t record, int32_t& status)>& row, int32_t& status);
// The same for a reader that may stop early: the row routine returns false
// to end the read after its row (the table is closed as after the last one).
void READTABLEUNTIL(InputTable& table, const std::function<bool(int32_t record, int32_t& status)>& row,
                    int32_t& status);
void READTABLEUNTIL(InputTable& table, const std::function<void(int32_t& status)>& prepare,
                    const std::function<bool(int32_t record, int32_t& status)>& row, int32_t& status);
// The same with the records after the first read in parts where the table
// allows it (TABLEINPARTS); the row routine takes the records read one by one.
void READTABLEUNTIL(InputTable& table, const std::function<void(int32_t& status)>& prepare,
                    const std::function<bool(int32_t record, int32_t& status)>& row, const TableParts& parts,
                    int32_t& status);
// The closing status of a read without failure: -1 when records were
// rejected or rows gave warnings, else 0.
int32_t READERSTATUS(const InputTable& table);

// The time column of a table of model times (required): "datum" (a date)
// when the run counts in calendar dates, else "zeit" (a number of the
// run's time units).
FieldRequest timeColumn();
// The time in request slot `slot` of the record read last, in model seconds
// (single precision): zeit times the seconds of the time unit, or the date
// as seconds after the start date (0 for a blank or invalid date).
float fieldTime(int32_t slot);

// The same with the date checked: for a run in calendar dates a blank or
// impossible date (31.02.2020) gives warning INPUT 400 for the row read last
// and false (the row is not to be used; the caller notes the warning),
// where fieldTime would give time 0. A time of a run in time units beyond
// tableTimeRange, which no run reaches, gives warning INPUT 3040 with the
// field, its value as the table holds it and the range, and false.
bool FIELDTIME(int32_t slot, float& time, int32_t& status);
// The times a table's row may give in the run's time units: within about
// 100,000 years of the time origin either way.
ValueRange tableTimeRange();

// The ranges of values that an input field can hold physically
// (value_ranges.h, shared with the tool box). A value outside (or not
// finite, or the no-value mark -1e38 where a value is required) is refused
// with VALUEINRANGE.

// True when the value is finite and lies in the range (INRANGE); otherwise
// warning INPUT 3040 names the field (upper case, as the table shows it),
// the value and the range for the row read last, and the result is false
// (status positive only when the message ends the run).
bool VALUEINRANGE(std::string_view field, double value, ValueRange range, int32_t& status);
// The warning of VALUEINRANGE for a value that the caller refuses although
// it may lie in the range shown (a switch of 0 or 1 given 0.5).
void REFUSEVALUE(std::string_view field, double value, ValueRange range, int32_t& status);
// The refused value of INPUT 3040 as the message shows it (12 places in the
// form of the range's numbers, also one that no single holds).
std::string REFUSEDVALUETEXT(double value);
// The same with the place line naming the field placed (the field of a
// control data set's row whose value the warning names by its keyword).
void REFUSEVALUE(std::string_view field, std::string_view placed, double value, ValueRange range,
                 int32_t& status);

// Where a row's magnifier field (parsed by GEOLUPRD) places the row.
enum class RowGrid {
    Known,        // the global grid (0) or a defined magnifier
    Unreadable,   // no magnifier code
    BeyondCount,  // a number above the highest magnifier
    Undefined,    // a magnifier that the magnifier table does not define
    LeftOut,      // such a magnifier in a sub-model run, whose section may have dropped it
};
RowGrid rowGrid(std::string_view lupe, int32_t& magnifier, char& code);

// The progress caption of a table file name: "Read " and the name as 12
// characters, or "Read ", the trimmed name and " (path)" for a table of the
// shared database folder.
std::string readCaption(std::string_view name, bool shared);
// Whether a file (or table) exists. A test that fails as an operation (not a
// missing file) shows message `message` of section SPOOL with the path (20
// "I/O-error during read:", or 15 for the dimension and origin tables of
// the shared database folder) and returns false with a positive status.
bool TABLEEXISTS(std::string_view path, int32_t& status, int32_t message = 20);
// Shows SPOOL `message` (10 or 20) with the path; the status becomes positive.
void SPOOLPATHERROR(int32_t message, std::string_view path, int32_t& status);

// ---------------------------------------------------------------------------
// Input warnings.

// Where an input warning points. Before the record line INPWAR names the
// place: the table read (its file name), the record of the row and the
// field of the value, or the keyword of the control data set and the
// record of its entry:
//   Table exampar0.dbf, record 1234, field KF1:
//   Keyword #dtmax (record 12 of example.dbf), field REAL:
// The readers keep it: TABLEOPEN names the table, TABLEROW the record of
// each row (0 once the rows are read: a warning about the table as a
// whole), the input driver the keyword and record of each entry; the field
// comes with the warning.
struct InputPlace {
    std::string table;    // file name of the table
    int32_t record = 0;   // record of the row; 0 for the table as a whole
    std::string keyword;  // keyword of the control data set's entry, empty for a table's row
};
InputPlace& INPUTPLACE();
// A row whose key lies outside the grid is refused (INPUT 550) by the first
// reading of its table, the grid spacing's: NOTEKEYREFUSED notes the row
// of the place, KEYREFUSED tells a later reading of the same table that its
// refusal was said.
void NOTEKEYREFUSED();
bool KEYREFUSED();
// The place of a row: the table and its record, or the keyword's entry
// (record 0: a keyword that the control data set does not give, "Keyword
// #pest-d (not in example.dbf):").
void PLACETABLE(std::string_view table, int32_t record);
void PLACEKEYWORD(std::string_view keyword, int32_t record);
// The line that names the place and the field (empty for none), in the
// run's language, ended by `end`; empty when no place is known.
std::string placeLine(std::string_view field, std::string_view end = ":");
// The same line for another record of a table (0 the table as a whole),
// the current place kept.
std::string placeLineOf(std::string_view table, int32_t record, std::string_view field,
                        std::string_view end = ".");

// What a field allows, for the line that follows a warning about its value:
// the range the check takes, in the run's language ("1 to 1000000", "above
// 0", "at least 1e-15", the dates from 1900 to 9999), or the words it takes
// listed by the caller. Numbers are written short: whole numbers in full up
// to ten digits, others with six significant digits.
std::string allowedRange(double low, double high);
std::string allowedAbove(double low);
std::string allowedFrom(double low);
// What a real value of single precision allows: 0 and the magnitudes of
// the smallest to the largest value single precision holds.
std::string allowedSingle();
// A number as the lines of what a field allows write it.
std::string allowedNumber(double value);
// What the real value of a keyword's row takes, for the line after a value
// that no single holds (510): the keyword's own range from the table of
// ranged keywords (keyword_ranges.h) in the context given, else (also for
// the real of a row that gives a date with calendar times) every value a
// single holds.
std::string settingAllowed(std::string_view keyword, const RangeContext& context);
// What an entry of the table of ranged keywords allows, in the run's
// language ("0.001 to 1", "0 or 1 to 3200000000", "above 0 to 1").
std::string RANGEALLOWED(const KeywordRange& range, const RangeContext& context);
std::string allowedDates();
// The line itself, " Allowed: <what>.", shown after the warning's text.
std::string allowedLine(std::string_view allowed);
// The place line of a cell's value (field "zu" or "m1") for a message about
// the cell that the input or the build shows after its text: the row of the
// cell (1-based column, row, layer of grid 0, the global grid, or of a
// magnifier) in the parameter table of its grid, "Table exampar0.dbf,
// record 4, field M1."; the record left out when the table did not hold
// every cell in its place. Empty when no parameter table gave the grid's
// cells, or when a keyword of the control data set gives the field's values
// ("#z", "#zu" the bottoms, "#m", "#m1", "#zo" the thicknesses).
std::string CELLPLACELINE(int32_t grid, int32_t is, int32_t jz, int32_t mg, std::string_view field);
// The line after a refusal of a row whose cell lies outside its grid: the
// cell and the grid's extent, in the run's language (" Cell 25, 12, 1 lies
// outside the global grid of 20 columns, 20 rows and 3 layers."; for grid
// k >= 1 magnifier k with the columns, rows and layers of its own grid).
std::string OUTSIDEGRIDLINE(int32_t grid, int32_t is, int32_t jz, int32_t mg);
// What the transport porosity nt of "#ntrans" allows ("above 0 up to 1"),
// and the line after the refusal of a cell with a thickness that gives none
// (its field 0 or blank), or of a parameter table without the field
// (tableWithout), in the run's language.
std::string transportPorosityAllowed();
std::string TRANSPORTPOROSITYLINE(bool tableWithout);
// The line after a refusal of a row's magnifier k that the magnifier table
// (<prefix>lupe.dbf) does not define, or whose row there it refused: it
// names the table and the magnifier.
std::string MAGNIFIERLINE(int32_t grid);
// The line after a refusal of a row that names an observation well that
// the observation well table (of keyword "#pest-d") does not define.
std::string OBSERVATIONWELLLINE();
// The line after a refusal that names cells of a grid (" The first of them:
// cell 12, 5, 2 of the global grid.").
std::string FIRSTCELLLINE(int32_t grid, int32_t is, int32_t jz, int32_t mg);

// The record text of the open table as its "Record:" line shows it: a
// field that the typed read takes as empty is blank there, a number field
// of stars or a date of zeros (as GDAL writes an empty value) included:
// the fields of the current requests, and every number field of stars of
// the open table. Every warning of the input shows its record so.
std::string SHOWNRECORD(std::string_view record);

// Shows input warning `number` of section INPUT for the current record.
// Message 10 takes the shortfall in kilobytes and shows it in megabytes
// (at least 8). With a field, the place line names it (upper case, as the
// table shows it).
void INPWAR(int32_t number, std::span<const int32_t> values, int32_t count, int32_t& status);
void INPWAR(int32_t number, std::span<const int32_t> values, int32_t count, std::string_view field,
            int32_t& status);
void INPWAR(int32_t number, const CatValues& values, int32_t& status);
void INPWAR(int32_t number, const CatValues& values, std::string_view field, int32_t& status);
// The warning about a value outside what its field allows: the place line
// names the field, and the line of what it allows (allowedLine) follows the
// message's text.
void INPWAR(int32_t number, const CatValues& values, std::string_view field, std::string_view allowed,
            int32_t& status);
// The same warning about another record of a table than the one read last
// (record from 1, its text as the table holds it), or about the table as a
// whole (record 0, no record line): the place and the record read last are
// kept.
void INPWARAT(int32_t number, const CatValues& values, std::string_view table, int32_t record,
              std::string_view recordText, std::string_view field, std::string_view allowed, int32_t& status);
// An input warning that says what the run does with the input and lets it
// go on: shown and counted toward the limit as INPWAR does, it does not end
// the input phase.
void INPWARGOESON(int32_t number, const CatValues& values, int32_t& status);
void INPWARGOESON(int32_t number, const CatValues& values, std::string_view field, int32_t& status);
// A line of the warning shown last, after its text (a place line): it goes
// where the warning's lines went (the console and the protocol, or only the
// protocol while repeated messages are diverted); an empty line is not shown.
void INPWARLINE(std::string_view line);
// Warnings shown by INPWAR in this run.
int32_t inputWarningCount();
// Those of them that end the input phase (all but INPWARGOESON's).
int32_t endingWarningCount();
// Sets the warning count back to 0 (tests).
void resetInputWarnings();

// Notes that let the run go on (INPWARGOESON), for what a row holds that
// the run takes but is unlikely to mean.

// A code outside the codes the field takes (a graph kind 99): INPUT 3453
// names the field, the code and the codes, e.g. "0, 1, 2", for the row
// read last. False for such a code.
bool CODEINLIST(std::string_view field, int32_t code, std::span<const int32_t> codes, int32_t& status);
// A time of a row of a mask or a start list (model seconds, held in single
// precision) after the end of the run, where it makes no output: the time
// the row stands for against the end. INPUT 3454 names the field, that
// time and the run's end (dates, or whole numbers of the run's unit), for
// the row read last. False for such a time (never in a run without an end
// after its start).
bool TIMEINTHERUN(std::string_view field, double time, int32_t& status);

// The fields of the tables of the input that no reader reads. While the
// watch is on, every table that the readers open (TABLEOPEN, TABLECONTINUE)
// is noted with its fields, and the dBase layer tells the names that any
// reader asks it for. UNREADFIELDS then gives one note per field of a noted
// table whose name no reader asked for (INPUT 3452, the place line naming
// table and field), with the nearest name asked for: a misspelt field is
// read as missing (GWR given as ZZZ: no recharge). The fields that a
// reader knows but this run does not read (InputTable::unused) are named
// so instead, once per table (INPUT 3672, an information).
void WATCHFIELDS(bool on);
void UNREADFIELDS(int32_t& status);

// ---------------------------------------------------------------------------
// Scratch areas of a reader call.

// Opens the work-area block `name` and takes one scratch area per size in
// bytes (each rounded up to whole 8-byte words). When the work area has no
// room left, INPWAR shows INPUT 10 with the missing amount, which ends the
// input phase: the block is closed again, the status is positive and the
// caller adds its name. On success the areas are returned and the caller
// closes the block with AREABCLS after the call.
std::vector<std::span<std::byte>> OPENREADERBLOCK(std::string_view name, std::initializer_list<int64_t> bytes,
                                                  int32_t& status);

// A scratch area seen as elements of type T (areas start on 8-byte words).
template <typename T>
std::span<T> areaAs(std::span<std::byte> area) {
    return AREA::viewAs<T>(area);
}
