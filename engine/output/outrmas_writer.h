// What the result tables and shapefiles of an output time share: the field
// definitions, the record built column by column, the staged files with
// their shapes, the lines shown when a file cannot be made or a value does
// not fit its field, and the cell keys of finite volumes and boundary
// names.
//
// Every table is written by the fast table writer (dbfields.h) a record at a
// time, its shapes through shapelib over the buffered file hooks
// (foundation/formats/shapeio.h); all files of one result are made in a staging folder beside
// their target and moved into place together once they are complete, so
// that a reader never finds a half-written result and a failed write leaves
// the files of the output time before.
#pragma once

#include <shapefil.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/dbase/dbfields.h"
#include "foundation/dbase/dbwiden.h"
#include "foundation/dbase/result_fields.h"
#include "foundation/base/fixedtext.h"
#include "output_internal.h"
#include "output_record.h"
#include "output_files.h"

namespace OUTRMASWORK {

// The magnifier characters of one-character codes: magnifier k (0 the
// global grid) at position k.
inline constexpr std::string_view kMagnifierLetters = " 123456789abcdefghijklmnopqrstuv";

// One attribute column; a definition with width 0 yields no column.
struct Definition {
    Definition() = default;
    Definition(std::string n, DBFFieldType t, int w, int d) : name(std::move(n)), type(t), width(w), decimals(d) {}
    // A field whose values the input also checks.
    Definition(const RESULTFIELDS::Field& f) : Definition(f.name, f.type, f.width, f.decimals) {}

    std::string name;
    DBFFieldType type = FTString;
    int width = 0, decimals = 0;
};
// The definitions that every boundary result starts with: the output time
// ("ZEIT", or "DATUM" in calendar models) and the magnifier column
// ("LUPE": a number of width 2 in the pa00 layout, else one character).
Definition timeDefinition();
Definition lupeDefinition();

// Shows a line of the result writers on the console and, after an empty
// line, in the protocol.
void showLine(std::string_view line);
// What the line of a value that did not go into its field at its decimals
// says: that the field holds it with fewer decimals (or digits), that the
// field was widened for it (both written soundly, a note), or that the
// table did not take it (an error: the table fails).
enum class FieldSaid : uint8_t { FewerDecimals, Widened, NotTaken };
// The line of such a value of the field in row (1-based).
void fieldMessage(std::string_view field, int32_t row, const std::string& value,
                  FieldSaid said = FieldSaid::NotTaken);
// A value in the form of the field message (19 characters, 12 decimals).
std::string realText(double value);

// The record under way of one table, written column by column by the
// definition's position. A number goes into its column by the one rule of
// every writer (foundation/base/numberfit.h): at the column's decimals
// where it fits, else with as many decimals as fit; a number whose digits
// before the point do not fit (and an integer too wide) is kept aside with
// its record and column, and the table's column is widened to hold it once
// the table is complete (ResultFile::finish). Each column that did not take
// a number at its decimals is reported once, with the first record and
// value, in record order. A value that is no number (NaN, infinite) is not
// written and a text longer than its column is cut: both are reported the
// same way, and the first of them in record order fails the table. A
// column left alone stays blank (empty).
class Columns {
  public:
    // A value that did not go into its column at its decimals, kept for its
    // report (row 0-based).
    struct Overflow {
        int32_t row = 0;
        size_t k = 0;
        std::string value;
        FieldSaid said = FieldSaid::NotTaken;
    };

    static std::vector<DBASE::ImageField> fields(const std::vector<Definition>& d);

    Columns(DBFIELDS::TableWriter& table, const std::vector<Definition>& d);
    void row(int32_t r) { row_ = r; }
    // Writes the following values into the record at record (the fields
    // without the deletion flag) instead of the table's own.
    void target(char* record) { record_ = record; }
    // Keeps the values that do not fit in into instead of reporting them:
    // of each column the value of the first record in record order, also
    // when the records are formed out of order. The columns (a copy that
    // forms a chunk of records) keep their own numbers for widening and
    // their own refusal from here on.
    void collect(std::vector<Overflow>* into);
    // Records that each keep their own place (a block of records formed
    // before it is written): a number equal to the one last written in its
    // column is copied from that record's field instead of being formatted
    // again. Off for the table's single record, which is blanked after each
    // append.
    void repeatFromEarlierRecords() { repeat_ = true; }
    // Reports what another record builder collected, as if these columns
    // had met the values themselves (each column once).
    void report(const std::vector<Overflow>& overflows);
    // Takes over what another record builder kept: its numbers for the
    // widened columns and its refusal.
    void keep(std::vector<DBASE::WideValue>&& wide, const std::optional<Overflow>& refused);
    // The numbers kept for widened columns: record, field of the table
    // (0-based, in the order of its columns) and text.
    std::vector<DBASE::WideValue>& wide() { return wide_; }
    // The first value in record order that fails the table (a value that is
    // no number, a text cut), none while there is none; the definition of
    // its column.
    const std::optional<Overflow>& firstRefused() const { return refused_; }
    const Definition& definition(size_t k) const { return d_[k]; }
    void real(size_t k, double value);
    // A level (a head, a water level) or a flow: at the column's decimals,
    // or with the further decimals its single precision value needs as far
    // as the field's width holds them (93.1618 in a field of 7 of two
    // decimals, a flow of 4.32e-7 as 0.000000432 in one of 12 of six), and
    // one that those decimals round to zero in its exponent form
    // (OUTPUTRECORD::exponentText: 4.32e-15 as 4.32E-15).
    void level(size_t k, double value);
    void integer(size_t k, int32_t value);
    // A whole number (an output time's number of units): as an integer
    // while it is one of 32 bits, beyond that in the column widened to
    // hold it.
    void whole(size_t k, double value);
    static bool isInteger(double value) { return value >= -2147483648.0 && value <= 2147483647.0; }
    void text(size_t k, std::string_view value);
    // A mantissa (at the column's decimals) and exponent pair of columns,
    // k and k + 1; a mantissa that its decimals would round by more than
    // the whole number of the column's width does goes in as that number,
    // its exponent lowered (OUTPUTWORK::fieldMantissa: 3.75e-9 as 375 and
    // -11 in a mantissa of 3 places, not 3.8 and -9).
    void scientific(size_t k, double value);

    // Whole columns of a block of records, formed one column after the
    // other (the format of a column and the array it reads stay the same
    // over the block): a record's fields (without its deletion flag) and
    // its row (0-based, for the report of a value that does not fit).
    struct Place {
        char* record = nullptr;
        int32_t row = 0;
    };
    // Forms column k of every record places[t] from value(t, v): a value
    // for which it returns false leaves the field blank. The same as real,
    // integer, text and scientific record by record, in the order of
    // places.
    template <class Value>
    void realColumn(size_t k, std::span<const Place> places, Value&& value);
    template <class Value>
    void integerColumn(size_t k, std::span<const Place> places, Value&& value);
    template <class Value>
    void textColumn(size_t k, std::span<const Place> places, Value&& value);
    template <class Value>
    void scientificColumn(size_t k, std::span<const Place> places, Value&& value);
    // Puts a number's text, right-aligned, into column k of the record at
    // place in place of what the column wrote there; false where it is
    // wider than the field.
    bool replaceNumber(size_t k, const Place& place, std::string_view text) {
        if (k >= width_.size() || width_[k] < 1 || text.size() > static_cast<size_t>(width_[k])) return false;
        char* f = place.record + offset_[k];
        const size_t w = static_cast<size_t>(width_[k]);
        std::memset(f, ' ', w - text.size());
        std::memcpy(f + (w - text.size()), text.data(), text.size());
        return true;
    }

  private:
    // Where a column's value was last written, its bits, and whether it
    // went in with fewer decimals (a copy of it is reported as it was).
    struct Last {
        uint64_t bits = 0;
        const char* record = nullptr;
        bool fitted = false;
    };
    // How a value went into its field: at its decimals, with fewer
    // decimals, or not at all (kept aside for the widened column, or
    // refused).
    enum class Put : uint8_t { Exact, Fitted, Aside };

    char* field(size_t k) { return record_ + offset_[k]; }
    int32_t width(size_t k) const { return width_[k]; }
    // Whether a value that did not fit in column k is still to be kept or
    // reported (its text is made only then).
    bool wanted(size_t k) const;
    void report(size_t k, const std::string& value, FieldSaid said);
    // A value of column k in record row that fails the table: the first in
    // record order is kept.
    void refuse(int32_t row, size_t k, const std::string& value);
    // Copies columns k to k + count - 1 from the record where column k last
    // had these bits: false when it had others (or none).
    bool repeated(size_t k, uint64_t bits, size_t count);
    void remember(size_t k, uint64_t bits, bool fitted = false) {
        if (repeat_) last_[k] = Last{bits, record_, fitted};
    }
    Put putReal(size_t k, double value);
    Put putInteger(size_t k, int32_t value);
    // A number written into its field of the width that rounds to zero
    // there loses its sign (OUTPUTRECORD::unsignedZero): only a negative
    // value below 1 can have been written as a sign before zeros.
    static void unsignedZero(char* at, int32_t width, double value) {
        if (std::signbit(value) && value > -1.0)
            OUTPUTRECORD::unsignedZero(std::span<char>(at, static_cast<size_t>(width)));
    }
    // A number or an integer of column k that its field at that place
    // (row row_) did not take as it is: written by the one rule, reported,
    // kept aside or refused.
    Put fitReal(size_t k, char* at, double value);
    Put fitInteger(size_t k, char* at, int64_t value);

    const std::vector<Definition>& d_;
    char* record_ = nullptr;
    std::vector<int32_t> offset_, width_;  // by definition; width 0: no column
    std::vector<int32_t> column_;          // the column of the table (0-based) by definition; -1: none
    std::vector<bool> reported_;
    std::vector<Overflow>* collected_ = nullptr;
    std::optional<Overflow> refused_;
    std::vector<DBASE::WideValue> wide_;
    std::vector<Last> last_;
    bool repeat_ = false;
    int32_t row_ = 0;
};

// One result: a table (".dbf") and, for a shape type other than SHPT_NULL,
// its shapefile (".shp", ".shx") and projection file, all staged beside
// the table.
class ResultFile {
  public:
    // table: the path of the ".dbf"; stem: the path of the shapes without
    // ".shp" (ignored without shapes).
    ResultFile(std::string table, std::string stem, int shapeType);
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    // Creates the staged files for the definitions and the number of
    // records that will be appended. False when they cannot be created:
    // "Error during attempt to create " and failName are shown, then
    // OUTPUT 35 with the table and the reason, status positive; nothing
    // else is written. The caller adds itself to the traceback.
    bool create(const std::vector<Definition>& d, int64_t records, std::string_view failName, int32_t& status);
    Columns& columns() { return *columns_; }
    // Starts record r (0-based): its columns blank.
    void row(int32_t r) { columns_->row(r); }
    // Appends the record under way.
    void append();
    // The bytes of one record in the table: its deletion flag and fields.
    size_t recordBytes() const;
    // Appends count records laid out one after the other in block, each a
    // blank deletion flag and its fields.
    void appendBlock(const char* block, int64_t count);
    // Puts the records in place (DBFIELDS::TableWriter::beginPlacing)
    // instead of appending them: false when they are appended.
    bool beginPlacing();
    // Writes count records formed in block as records first onwards
    // (0-based), from any thread: 0 or the error of the write.
    int placeBlock(int64_t first, const char* block, int64_t count);
    // Whether the records and shapes so far were written.
    bool writing() const { return recordsWritten_ && shapesWritten_; }
    // Notes that records could not be formed (no memory), as a failed
    // write: finish reports it.
    void fail(int error);
    // Appends a shape: a point, a five-vertex polygon with z, or a null
    // shape.
    void point(double x, double y);
    void polygon(const double (&x)[5], const double (&y)[5], double z);
    void nullShape();
    // Appends a polygon with z of several rings: ring i starts at vertex
    // starts[i]; every part is a ring.
    void rings(std::span<const int> starts, std::span<const double> x, std::span<const double> y,
               std::span<const double> z);
    // The shapes of a table of grid cells: every shape a rectangle, a
    // five-vertex polygon with z and without measures, whose records all
    // have the same length. Called before create, on a result of type
    // SHPT_POLYGONZ: the shapefile is then written directly, record by
    // record at its place, the same bytes that shapelib writes for these
    // polygons, and only through placeBoxes.
    void boxShapes() { boxes_ = true; }
    // A cell's rectangle: x0 to x1 by y0 to y1, the polygon's vertices
    // (x0, y0), (x0, y1), (x1, y1), (x1, y0), (x0, y0), all at height z.
    struct Box {
        double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0, z = 0.0;
    };
    // Writes the shapes of records first onwards (0-based) from any
    // thread; a failed write is reported by finish.
    void placeBoxes(int64_t first, std::span<const Box> boxes);
    // Notes that the values of the number field of this name went in with
    // up to the decimals given, more than its definition's (a level below
    // 1 m with the decimals it needs): finish() makes the header declare
    // them. Called after create.
    void declareDecimals(std::string_view name, int32_t decimals);
    // Makes finish() put the files in place without a projection file and
    // without the completion message.
    void quiet() { quiet_ = true; }
    // Closes the files, widens the table's columns for the numbers kept
    // aside (DBASE::widenNumberFields), reads their headers back (shapelib's
    // close reports nothing) and moves them into place as one set, with the
    // projection file when a projection is chosen, and shows OUTPUT 50 with
    // completion. A write that failed, or a header that does not hold what
    // was written, shows OUTPUT 35 with the table and the reason instead
    // and leaves status positive; a value that is no number, or a text cut,
    // shows OUTPUT 37 with the first of them and leaves status positive;
    // the files before stay. The caller adds itself to the traceback after
    // a failure.
    void finish(std::string_view completion, int32_t& status);

  private:
    // OUTPUT 35 with the table and the reason; status positive.
    void failed(int32_t& status);
    void shape(SHPObject* object);
    bool createBoxFiles(int64_t records);
    bool finishBoxFiles();
    void boxFailure(int error);

    std::string table_, stem_;
    int shapeType_;
    OUTPUTFILES::StagingFolder staging_;
    SHPHandle shp_ = nullptr;
    SHPObject* polygon_ = nullptr;
    std::FILE* dbf_ = nullptr;
    std::vector<Definition> definitions_;
    std::vector<DBASE::ImageField> fields_;
    std::vector<DBASE::FieldDecimals> declared_;
    int64_t expected_ = 0;  // the records (and shapes) the files will hold
    std::optional<DBFIELDS::TableWriter> records_;
    std::optional<Columns> columns_;
    bool recordsWritten_ = true;
    bool shapesWritten_ = true;
    bool quiet_ = false;
    std::string reason_;
    std::string shapeReason_;  // a polygon's failure, kept apart: shapes may go on a thread of their own
    // The shapefile of boxShapes: its two files, the records it will hold,
    // and the range of the vertices placed so far (x, y, z).
    bool boxes_ = false;
    int shpFd_ = -1, shxFd_ = -1;
    int64_t boxRecords_ = 0;
    std::mutex boxMutex_;
    int64_t boxesPlaced_ = 0;
    double boxMin_[3] = {}, boxMax_[3] = {};
    int boxError_ = 0;
};

// The records of a large table formed side by side by several threads. The
// rows are cut into chunks: chunk c holds rows first[c] to first[c + 1] - 1
// (first has one entry more than there are chunks). format(c, sink) forms
// every row r of chunk c through sink.begin(r), in any order; it runs on a
// worker thread and may only read what is shared. Each chunk goes to its
// place in the table as soon as it is formed. shapes(c) writes the chunk's
// shapes, chunk after chunk, on a thread of their own beside the records;
// without it (an empty function) format places the shapes itself.
// Values that do not fit are reported, kept aside and refused as the
// record-at-a-time writer does it, in record order. A small table is formed
// on the calling thread alone, each chunk's shapes after its records.
class RowSink {
  public:
    // The columns of row r (0-based, in the chunk), blank.
    Columns& begin(int64_t r);
    // For a chunk formed column by column: the fields of row r, blank,
    // and the columns that form them (Columns::realColumn and the like).
    Columns::Place place(int64_t r) const {
        return Columns::Place{block_ + static_cast<size_t>(r - first_) * bytes_ + 1, static_cast<int32_t>(r)};
    }
    Columns& columns() { return columns_; }

  private:
    friend void writeInChunks(ResultFile&, std::span<const int64_t>,
                              const std::function<void(size_t, RowSink&)>&, const std::function<void(size_t)>&);
    RowSink(Columns columns, char* block, int64_t first, size_t bytes)
        : columns_(std::move(columns)), block_(block), first_(first), bytes_(bytes) {}
    Columns columns_;
    char* block_;
    int64_t first_;
    size_t bytes_;
};
void writeInChunks(ResultFile& file, std::span<const int64_t> first,
                   const std::function<void(size_t, RowSink&)>& format, const std::function<void(size_t)>& shapes);

// The flow factor of flow unit code 1 to 5 (seconds of the unit; 1 for any
// other code).
double flowFactor();

// The cell of a finite volume: magnifier, column, row, layer; a volume of a
// subdivided cell reports the subdivided cell's key.
struct Cell {
    int32_t magnifier = 0, column = 0, row = 0, layer = 0;
};
Cell volumeCell(std::span<const int32_t> divizu, int32_t v);
// The cell index IDX of the tables in the key widths of the model
// (RESULTFIELDS::modelKeyWidths): magnifier 1e8, column 1e5, row 1e2 in a
// model within 999 columns and rows and 99 layers.
double cellIndex(const Cell& c, const CELLKEY::KeyWidths& keys);
// The cell key read back from a 13-character display name of a boundary
// (GEORBNAME): in the pa00 layout the magnifier from characters 4 and 5,
// column 6 to 8, row 9 to 11, layer 12 and 13; otherwise the magnifier
// letter of character 4, column 5 to 7, row 8 to 10, layer 11 and 12, each
// as the cell keys write it.
// Empty when a field does not hold a number (or the letter is none).
std::optional<Cell> nameCell(std::string_view display);
// The 13-character display name of a boundary name in the model's naming
// mode.
std::string displayName(std::string_view name);
// Writes the LUPE column of a cell: the number in the pa00 layout, else
// its magnifier letter (blank for the global grid).
void writeLupe(Columns& w, size_t k, int32_t magnifier);

template <class Value>
void Columns::realColumn(size_t k, std::span<const Place> places, Value&& value) {
    if (k >= width_.size() || width_[k] < 1) return;
    const int32_t offset = offset_[k], w = width_[k];
    // The loop is made for the column's decimals, with its powers and
    // divisions constant.
    DBFIELDS::withDecimals(std::clamp(d_[k].decimals, 0, 15), [&](auto decimals) {
        const char* last = nullptr;
        uint64_t lastBits = 0;
        bool lastFitted = false;
        for (const Place& place : places) {
            double v = 0.0;
            if (!value(static_cast<size_t>(&place - places.data()), v)) continue;
            char* f = place.record + offset;
            const uint64_t bits = std::bit_cast<uint64_t>(v);
            if (repeat_ && last != nullptr && bits == lastBits) {
                DBFIELDS::copyField(f, last, w);
                if (lastFitted) {
                    row_ = place.row;
                    if (wanted(k)) report(k, realText(v), FieldSaid::FewerDecimals);
                }
            } else if (DBFIELDS::putNumberInline(f, w, decimals, v)) {
                unsignedZero(f, w, v);
                last = f;
                lastBits = bits;
                lastFitted = false;
            } else {
                row_ = place.row;
                if (fitReal(k, f, v) == Put::Fitted) {
                    last = f;
                    lastBits = bits;
                    lastFitted = true;
                }
            }
        }
    });
}

template <class Value>
void Columns::integerColumn(size_t k, std::span<const Place> places, Value&& value) {
    if (k >= width_.size() || width_[k] < 1) return;
    const int32_t offset = offset_[k], w = width_[k];
    const char* last = nullptr;
    int32_t lastValue = 0;
    for (const Place& place : places) {
        int32_t v = 0;
        if (!value(static_cast<size_t>(&place - places.data()), v)) continue;
        char* f = place.record + offset;
        if (repeat_ && last != nullptr && v == lastValue) {
            DBFIELDS::copyField(f, last, w);
        } else if (DBFIELDS::putIntegerInline(f, w, v)) {
            last = f;
            lastValue = v;
        } else {
            row_ = place.row;
            fitInteger(k, f, v);
        }
    }
}

template <class Value>
void Columns::textColumn(size_t k, std::span<const Place> places, Value&& value) {
    if (k >= width_.size() || width_[k] < 1) return;
    const int32_t offset = offset_[k], w = width_[k];
    for (const Place& place : places) {
        std::string_view v;
        if (!value(static_cast<size_t>(&place - places.data()), v)) continue;
        // A text as wide as its field (the names of the balance areas) is
        // copied in fixed-size moves.
        if (v.size() == static_cast<size_t>(w)) {
            DBFIELDS::copyField(place.record + offset, v.data(), w);
        } else if (!DBFIELDS::putText(place.record + offset, w, v)) {
            row_ = place.row;
            const std::string cut = FIXEDTEXT::trimRight(v);
            if (wanted(k)) report(k, cut, FieldSaid::NotTaken);
            refuse(row_, k, cut);
        }
    }
}

template <class Value>
void Columns::scientificColumn(size_t k, std::span<const Place> places, Value&& value) {
    if (k >= width_.size()) return;
    // The mantissa's loop is made for its decimals, as that of realColumn.
    DBFIELDS::withDecimals(std::clamp(d_[k].decimals, 0, 15), [&](auto decimals) {
        const char* last = nullptr;
        uint64_t lastBits = 0;
        for (const Place& place : places) {
            double v = 0.0;
            if (!value(static_cast<size_t>(&place - places.data()), v)) continue;
            record_ = place.record;
            row_ = place.row;
            const uint64_t bits = std::bit_cast<uint64_t>(v);
            if (repeat_ && last != nullptr && bits == lastBits) {
                for (size_t c = k; c <= k + 1 && c < width_.size(); ++c)
                    if (width_[c] >= 1) DBFIELDS::copyField(field(c), last + offset_[c], width_[c]);
                continue;
            }
            double mantissa = 0.0;
            int32_t exponent = 0, places = 1;
            OUTPUTWORK::fieldMantissa(v, width_[k], decimals, k + 1 < width_.size() ? width_[k + 1] : 0, mantissa,
                                      exponent, places);
            // A whole mantissa (places 0) fills its field without a point.
            const bool fits = width_[k] < 1 || (places == decimals
                                                    ? DBFIELDS::putNumberInline(field(k), width_[k], decimals, mantissa)
                                                    : DBFIELDS::putNumberInline(field(k), width_[k], 0, mantissa));
            if (fits && width_[k] >= 1) unsignedZero(field(k), width_[k], mantissa);
            if (!fits) fitReal(k, field(k), mantissa);
            if (putInteger(k + 1, exponent) == Put::Exact && fits) {
                last = place.record;
                lastBits = bits;
            }
        }
    });
}

}  // namespace OUTRMASWORK
