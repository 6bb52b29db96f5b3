// What the result tables and shapefiles of an output time share.
#include "outrmas_writer.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "output_internal.h"
#include "output_record.h"
#include "outrmas.h"
#include "foundation/base/parallel.h"
#include "foundation/formats/prjfile.h"
#include "foundation/formats/shapeset.h"
#include "engine/input/projection.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "foundation/formats/shapeio.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/register/subdivided_cells.h"
#include "foundation/base/utilit90.h"

namespace OUTRMASWORK {

Definition timeDefinition() {
    return MODEL_TIME.timeUnit >= 6 ? Definition{"DATUM", FTDate, 8, 0} : Definition{"ZEIT", FTInteger, 11, 0};
}

Definition lupeDefinition() {
    return MODEL_SPOOL.pa00 ? Definition{"LUPE", FTInteger, 2, 0} : Definition{"LUPE", FTString, 1, 0};
}

void showLine(std::string_view line) {
    const std::string text = FIXEDTEXT::trimRight(line);
    CONSOLE::writeFree(text);
    CATLIN("");
    CATLIN(text);
}

void fieldMessage(std::string_view field, int32_t row, const std::string& value, FieldSaid said) {
    const std::string name = FIXEDTEXT::trimRight(field), r = std::to_string(row);
    const bool english = INSTALL.language == 1;
    switch (said) {
        case FieldSaid::FewerDecimals:
            return showLine(english ? "Information: field " + name + " holds the value " + value + " of row " + r +
                                          " with fewer decimals."
                                    : "Information: Feld " + name + " h\xE4lt den Wert " + value + " der Zeile " + r +
                                          " mit weniger Nachkommastellen.");
        case FieldSaid::Widened:
            return showLine(english ? "Information: field " + name + " is widened for the value " + value +
                                          " of row " + r + "."
                                    : "Information: Feld " + name + " wird f\xFCr den Wert " + value + " der Zeile " +
                                          r + " verbreitert.");
        case FieldSaid::NotTaken:
            break;
    }
    showLine(english ? "Error during attempt to write field " + name + ", row: " + r + ", value: " + value
                     : "Fehler beim Schreiben des Feldes " + name + ", Zeile: " + r + " Wert: " + value);
}

std::string realText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%19.12E", value);
    return text;
}

std::vector<DBASE::ImageField> Columns::fields(const std::vector<Definition>& d) {
    std::vector<DBASE::ImageField> fields;
    for (const Definition& f : d) {
        if (f.width < 1) continue;
        const char type = f.type == FTString ? 'C' : f.type == FTDate ? 'D' : 'N';
        fields.push_back(DBASE::ImageField{f.name, type, f.width, f.type == FTDouble ? f.decimals : 0});
    }
    return fields;
}

Columns::Columns(DBFIELDS::TableWriter& table, const std::vector<Definition>& d) : d_(d), record_(table.record()) {
    size_t j = 0;
    for (const Definition& f : d_) {
        const bool column = f.width >= 1;
        offset_.push_back(column ? table.offset(j) : 0);
        width_.push_back(column ? table.width(j) : 0);
        column_.push_back(column ? static_cast<int32_t>(j) : -1);
        if (column) ++j;
    }
    reported_.assign(d_.size(), false);
    last_.assign(d_.size(), Last{});
}

void Columns::collect(std::vector<Overflow>* into) {
    collected_ = into;
    wide_.clear();
    refused_.reset();
}

bool Columns::repeated(size_t k, uint64_t bits, size_t count) {
    const Last& l = last_[k];
    if (!repeat_ || l.record == nullptr || l.bits != bits) return false;
    for (size_t c = k; c < k + count && c < width_.size(); ++c)
        std::memcpy(field(c), l.record + offset_[c], static_cast<size_t>(width_[c]));
    // Only a number of a column of its own is remembered with fewer
    // decimals: its copy is reported as the number itself.
    if (l.fitted && wanted(k)) report(k, realText(std::bit_cast<double>(bits)), FieldSaid::FewerDecimals);
    return true;
}

Columns::Put Columns::putReal(size_t k, double value) {
    if (k >= width_.size() || width_[k] < 1) return Put::Exact;
    if (DBFIELDS::putNumber(field(k), width(k), d_[k].decimals, value)) {
        unsignedZero(field(k), width(k), value);
        return Put::Exact;
    }
    return fitReal(k, field(k), value);
}

Columns::Put Columns::putInteger(size_t k, int32_t value) {
    if (k >= width_.size() || width_[k] < 1) return Put::Exact;
    if (DBFIELDS::putIntegerInline(field(k), width(k), value)) return Put::Exact;
    return fitInteger(k, field(k), value);
}

Columns::Put Columns::fitReal(size_t k, char* at, double value) {
    const NUMBERFIT::Fitted f = DBFIELDS::fitNumber(at, width(k), d_[k].decimals, value);
    if (f.fit == NUMBERFIT::Fit::Exact || f.fit == NUMBERFIT::Fit::FewerDecimals) unsignedZero(at, width(k), value);
    if (f.fit == NUMBERFIT::Fit::Exact) return Put::Exact;
    if (f.fit == NUMBERFIT::Fit::FewerDecimals) {
        if (wanted(k)) report(k, realText(value), FieldSaid::FewerDecimals);
        return Put::Fitted;
    }
    if (f.fit == NUMBERFIT::Fit::Wider && d_[k].type != FTDate) {
        // A number past the digits a double holds is written whole in its
        // exponent form, which a field of its width may hold as it is.
        const int32_t w = width(k), n = static_cast<int32_t>(f.text.size());
        if (n <= w) {
            if (wanted(k)) report(k, realText(value), FieldSaid::FewerDecimals);
            std::memcpy(at + (w - n), f.text.data(), f.text.size());
            return Put::Fitted;
        }
        if (wanted(k)) report(k, realText(value), FieldSaid::Widened);
        wide_.push_back(DBASE::WideValue{row_, column_[k], f.text});
    } else {
        if (wanted(k)) report(k, realText(value), FieldSaid::NotTaken);
        refuse(row_, k, realText(value));
    }
    return Put::Aside;
}

Columns::Put Columns::fitInteger(size_t k, char* at, int64_t value) {
    const NUMBERFIT::Fitted f = DBFIELDS::fitInteger(at, width(k), value);
    if (f.fit == NUMBERFIT::Fit::Exact) return Put::Exact;
    const std::string digits = std::to_string(value);
    // A date field holds a date of eight digits, and no wider one.
    if (wanted(k)) report(k, digits, d_[k].type != FTDate ? FieldSaid::Widened : FieldSaid::NotTaken);
    if (d_[k].type != FTDate) {
        wide_.push_back(DBASE::WideValue{row_, column_[k], f.text});
    } else {
        refuse(row_, k, digits);
    }
    return Put::Aside;
}

void Columns::real(size_t k, double value) {
    if (k >= width_.size() || width_[k] < 1) return;
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    if (repeated(k, bits, 1)) return;
    const Put put = putReal(k, value);
    if (put != Put::Aside) remember(k, bits, put == Put::Fitted);
}

void Columns::level(size_t k, double value) {
    real(k, value);
    if (k >= width_.size() || width_[k] < 1 || !std::isfinite(value)) return;
    const int32_t places = width_[k];
    const std::string text = OUTPUTRECORD::flowText(value, places, d_[k].decimals);
    if (text.size() != static_cast<size_t>(places) || text.find_first_not_of(' ') == std::string::npos) return;
    std::memcpy(field(k), text.data(), text.size());
}

void Columns::integer(size_t k, int32_t value) {
    if (k >= width_.size() || width_[k] < 1) return;
    const uint64_t bits = static_cast<uint64_t>(static_cast<int64_t>(value));
    if (repeated(k, bits, 1)) return;
    if (putInteger(k, value) == Put::Exact) remember(k, bits);
}

void Columns::whole(size_t k, double value) {
    if (isInteger(value)) return integer(k, static_cast<int32_t>(value));
    real(k, value);
}

void Columns::text(size_t k, std::string_view value) {
    if (k >= width_.size() || width_[k] < 1) return;
    if (DBFIELDS::putText(field(k), width(k), value)) return;
    const std::string cut = FIXEDTEXT::trimRight(value);
    if (wanted(k)) report(k, cut, FieldSaid::NotTaken);
    refuse(row_, k, cut);
}

void Columns::scientific(size_t k, double value) {
    if (k >= width_.size()) return;
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    if (repeated(k, bits, 2)) return;
    double mantissa = 0.0;
    int32_t exponent = 0, places = 1;
    OUTPUTWORK::fieldMantissa(value, width_[k], d_[k].decimals, k + 1 < width_.size() ? width_[k + 1] : 0, mantissa,
                              exponent, places);
    // A whole mantissa (places 0) fills its field without a point.
    const bool fits = places == d_[k].decimals
                          ? putReal(k, mantissa) == Put::Exact
                          : width_[k] < 1 || DBFIELDS::putNumberInline(field(k), width_[k], places, mantissa);
    if (putInteger(k + 1, exponent) == Put::Exact && fits) remember(k, bits);
}

bool Columns::wanted(size_t k) const {
    if (!reported_[k]) return true;
    if (collected_ == nullptr) return false;
    for (const Overflow& o : *collected_)
        if (o.k == k) return row_ < o.row;
    return false;
}

void Columns::report(size_t k, const std::string& value, FieldSaid said) {
    if (collected_ != nullptr) {
        // Records may be formed out of order: the first in order is kept.
        reported_[k] = true;
        for (Overflow& o : *collected_) {
            if (o.k != k) continue;
            if (row_ < o.row) o = Overflow{row_, k, value, said};
            return;
        }
        collected_->push_back(Overflow{row_, k, value, said});
        return;
    }
    if (reported_[k]) return;
    reported_[k] = true;
    fieldMessage(d_[k].name, row_ + 1, value, said);
}

void Columns::refuse(int32_t row, size_t k, const std::string& value) {
    // The first in record order, within a record the first column.
    if (!refused_ || row < refused_->row || (row == refused_->row && k < refused_->k))
        refused_ = Overflow{row, k, value};
}

void Columns::report(const std::vector<Overflow>& overflows) {
    for (const Overflow& o : overflows) {
        if (o.k >= reported_.size() || reported_[o.k]) continue;
        reported_[o.k] = true;
        fieldMessage(d_[o.k].name, o.row + 1, o.value, o.said);
    }
}

void Columns::keep(std::vector<DBASE::WideValue>&& wide, const std::optional<Overflow>& refused) {
    if (wide_.empty()) {
        wide_ = std::move(wide);
    } else {
        wide_.insert(wide_.end(), std::make_move_iterator(wide.begin()), std::make_move_iterator(wide.end()));
    }
    if (refused) refuse(refused->row, refused->k, refused->value);
}

ResultFile::ResultFile(std::string table, std::string stem, int shapeType)
    : table_(std::move(table)), stem_(std::move(stem)), shapeType_(shapeType) {}

ResultFile::~ResultFile() {
    if (shpFd_ >= 0) ::close(shpFd_);
    if (shxFd_ >= 0) ::close(shxFd_);
    if (polygon_ != nullptr) SHPDestroyObject(polygon_);
    columns_.reset();
    records_.reset();
    if (shp_ != nullptr) SHPClose(shp_);
    if (dbf_ != nullptr) std::fclose(dbf_);
    SHAPEIO::takeError();
}

bool ResultFile::create(const std::vector<Definition>& d, int64_t records, std::string_view failName,
                        int32_t& status) {
    SAHooks hooks = SHAPEIO::hooks();
    SHAPEIO::takeError();
    errno = 0;
    if (staging_.create(table_)) {
        if (boxes_) {
            createBoxFiles(records);
        } else if (shapeType_ != SHPT_NULL) {
            shp_ = SHPCreateLL(staging_.path("t").c_str(), shapeType_, &hooks);
        }
        const bool shapes = boxes_ ? shpFd_ >= 0 : shapeType_ == SHPT_NULL || shp_ != nullptr;
        if (shapes) dbf_ = std::fopen(staging_.path("t.dbf").c_str(), "wb");
    }
    const bool shapes = boxes_ ? shpFd_ >= 0 : shapeType_ == SHPT_NULL || shp_ != nullptr;
    if (!shapes || dbf_ == nullptr) {
        const int error = errno != 0 ? errno : EIO;
        const std::string said = SHAPEIO::takeError();
        if (shp_ != nullptr) SHPClose(shp_);
        if (dbf_ != nullptr) std::fclose(dbf_);
        if (shpFd_ >= 0) ::close(shpFd_);
        if (shxFd_ >= 0) ::close(shxFd_);
        shp_ = nullptr;
        dbf_ = nullptr;
        shpFd_ = shxFd_ = -1;
        SHAPEIO::takeError();
        staging_.remove();
        showLine((INSTALL.language == 1 ? "Error during attempt to create " : "Fehler beim Erstellen der Datei ") +
                 std::string(failName));
        // The file cannot be made: the run ends with the file and why, and
        // the earlier run's file of that name does not stay beside this
        // run's results.
        reason_ = said.empty() ? std::strerror(error) : said;
        failed(status);
        return false;
    }
    definitions_ = d;
    fields_ = Columns::fields(definitions_);
    expected_ = records;
    // The values of the table are Windows ANSI texts.
    records_.emplace(dbf_, fields_, records, 0x57);
    columns_.emplace(*records_, definitions_);
    return true;
}

void ResultFile::failed(int32_t& status) {
    if (reason_.empty()) reason_ = std::strerror(EIO);
    CatValues values;
    values.a(table_.size() > 64 ? table_.substr(table_.size() - 64) : table_, 64).a(reason_, 64);
    status = 0;
    CATMESS("OUTPUT", 35, values, status);
    if (status == 0) status = 4;
}

void ResultFile::append() {
    if (!recordsWritten_) return;
    errno = 0;
    if (!records_->append()) {
        recordsWritten_ = false;
        if (reason_.empty()) reason_ = std::strerror(errno != 0 ? errno : EIO);
    }
}

size_t ResultFile::recordBytes() const {
    size_t bytes = 1;
    for (const DBASE::ImageField& f : fields_) bytes += static_cast<size_t>(std::max(f.width, 0));
    return bytes;
}

void ResultFile::appendBlock(const char* block, int64_t count) {
    if (!recordsWritten_) return;
    errno = 0;
    if (!records_->appendBlock(block, count, recordBytes())) {
        recordsWritten_ = false;
        if (reason_.empty()) reason_ = std::strerror(errno != 0 ? errno : EIO);
    }
}

bool ResultFile::beginPlacing() {
    return recordsWritten_ && records_->beginPlacing();
}

int ResultFile::placeBlock(int64_t first, const char* block, int64_t count) {
    return records_->placeRecords(first, block, count);
}

void ResultFile::fail(int error) {
    recordsWritten_ = false;
    if (reason_.empty()) reason_ = std::strerror(error);
}

Columns& RowSink::begin(int64_t r) {
    columns_.target(block_ + static_cast<size_t>(r - first_) * bytes_ + 1);
    columns_.row(static_cast<int32_t>(r));
    return columns_;
}

namespace {

// Below this many records a table is formed on one thread.
constexpr int64_t kParallelRecords = 20000;

// What became of a chunk of records: the values that did not fit, the
// numbers kept for widened columns, the first value that fails the table,
// and the error that stopped it (0: none).
struct FormedChunk {
    std::vector<Columns::Overflow> overflows;
    std::vector<DBASE::WideValue> wide;
    std::optional<Columns::Overflow> refused;
    int error = 0;
};

}  // namespace

void writeInChunks(ResultFile& file, std::span<const int64_t> first,
                   const std::function<void(size_t, RowSink&)>& format, const std::function<void(size_t)>& shapes) {
    if (first.size() < 2) return;
    const size_t chunks = first.size() - 1;
    const size_t bytes = file.recordBytes();
    std::vector<FormedChunk> work(chunks);
    // Every chunk's columns start from this copy: the writer's own columns
    // change as it reports.
    const Columns prototype = file.columns();
    // Forms the records of chunk c in block (reused from chunk to chunk):
    // false when there was no memory for them.
    auto formChunk = [&](size_t c, std::vector<char>& block) {
        try {
            block.assign(static_cast<size_t>(first[c + 1] - first[c]) * bytes, ' ');
            Columns columns = prototype;
            columns.collect(&work[c].overflows);
            columns.repeatFromEarlierRecords();
            RowSink sink(std::move(columns), block.data(), first[c], bytes);
            format(c, sink);
            work[c].wide = std::move(sink.columns().wide());
            work[c].refused = sink.columns().firstRefused();
            // Reported as the record-at-a-time writer meets them: by
            // record, within a record by column.
            std::sort(work[c].overflows.begin(), work[c].overflows.end(),
                      [](const Columns::Overflow& a, const Columns::Overflow& b) {
                          return a.row != b.row ? a.row < b.row : a.k < b.k;
                      });
            return true;
        } catch (const std::bad_alloc&) {
            std::vector<char>().swap(block);
            work[c].error = ENOMEM;
            return false;
        }
    };
    Columns& columns = file.columns();
    const int64_t records = first.back() - first.front();

    if (chunks < 2 || records < kParallelRecords || !file.beginPlacing()) {
        // One thread: each chunk's records, then its shapes.
        std::vector<char> block;
        for (size_t c = 0; c < chunks && file.writing(); ++c) {
            if (!formChunk(c, block)) {
                file.fail(work[c].error);
                break;
            }
            columns.report(work[c].overflows);
            columns.keep(std::move(work[c].wide), work[c].refused);
            file.appendBlock(block.data(), first[c + 1] - first[c]);
            if (shapes) shapes(c);
        }
        return;
    }

    // Several threads: each takes the next chunk not yet taken, forms it
    // and writes it at its place in the table, with no thread waiting for
    // another; the shapes need nothing of the records and go to their files
    // on a thread of their own beside them.
    std::atomic<bool> halt{false};
    std::thread shapeWriter;
    try {
        if (shapes)
            shapeWriter = std::thread([&] {
                for (size_t c = 0; c < chunks && !halt.load(std::memory_order_relaxed); ++c) shapes(c);
            });
    } catch (const std::system_error&) {
        // the shapes follow the records
    }
    std::atomic<size_t> next{0};
    auto former = [&] {
        std::vector<char> block;
        for (size_t c = next.fetch_add(1); c < chunks && !halt.load(std::memory_order_relaxed);
             c = next.fetch_add(1)) {
            if (formChunk(c, block))
                work[c].error = file.placeBlock(first[c], block.data(), first[c + 1] - first[c]);
            // The records stopped short: the shapes stop with them.
            if (work[c].error != 0) halt.store(true, std::memory_order_relaxed);
        }
    };
    // Shapes of their own thread take about a fifth of the work of forming
    // the records: on a few processors the formers take them all and the shapes share one,
    // on many one processor is left to the shapes, which then take the
    // longest. A former that could not be started finds the chunks taken by
    // the others.
    constexpr size_t kSharedWithTheShapes = 4;
    const size_t processors = std::max<size_t>(1, PARALLEL::cores());
    const size_t wanted = processors <= kSharedWithTheShapes || !shapes ? processors : processors - 1;
    const int32_t formers = static_cast<int32_t>(std::min<size_t>(wanted, chunks));
    PARALLEL::forParts(static_cast<size_t>(formers), formers, [&](int32_t, size_t, size_t) { former(); });
    // Reported in record order, as one thread meets them.
    for (size_t c = 0; c < chunks; ++c) {
        if (work[c].error != 0) {
            file.fail(work[c].error);
            break;
        }
        columns.report(work[c].overflows);
        columns.keep(std::move(work[c].wide), work[c].refused);
    }
    if (shapeWriter.joinable()) {
        shapeWriter.join();
    } else if (shapes && !halt.load()) {
        for (size_t c = 0; c < chunks; ++c) shapes(c);
    }
}

namespace {

// The layout of a shapefile (".shp") and its index (".shx"): a header of
// 100 bytes, the file code and length big-endian, the rest little-endian;
// in the shapes a record header of its number and length (big-endian, the
// length in 16-bit words) before the record's content.
constexpr int64_t kShapeHeader = 100;
// A box: type, extent, one part of five vertices, the range of z and the
// five heights (no measures).
constexpr int32_t kBoxContent = 4 + 32 + 4 + 4 + 4 + 5 * 16 + 16 + 5 * 8;
constexpr int64_t kBoxRecord = 8 + kBoxContent;
constexpr int64_t kIndexRecord = 8;

void bigEndian(char* at, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap32(bits);
    std::memcpy(at, &bits, 4);
}

void littleEndian(char* at, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
    std::memcpy(at, &bits, 4);
}

void littleEndian(char* at, double value) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
    std::memcpy(at, &bits, 8);
}

// The header of either file: its length in bytes, the shape type and the
// range of x, y and z (the measures' range 0).
void shapeHeader(char (&header)[kShapeHeader], int64_t bytes, int32_t type, const double (&low)[3],
                 const double (&high)[3]) {
    std::memset(header, 0, sizeof header);
    bigEndian(header, 9994);
    bigEndian(header + 24, static_cast<int32_t>(bytes / 2));
    littleEndian(header + 28, 1000);
    littleEndian(header + 32, type);
    const double bounds[8] = {low[0], low[1], high[0], high[1], low[2], high[2], 0.0, 0.0};
    for (size_t b = 0; b < 8; ++b) littleEndian(header + 36 + 8 * b, bounds[b]);
}

int openShapeFile(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

}  // namespace

bool ResultFile::createBoxFiles(int64_t records) {
    boxRecords_ = std::max<int64_t>(records, 0);
    // A shapefile counts its length in 16-bit words of a 32-bit number.
    if (kShapeHeader + boxRecords_ * kBoxRecord > 2 * static_cast<int64_t>(std::numeric_limits<int32_t>::max())) {
        errno = EFBIG;
        return false;
    }
    shpFd_ = openShapeFile(staging_.path("t.shp"));
    shxFd_ = shpFd_ < 0 ? -1 : openShapeFile(staging_.path("t.shx"));
    if (shxFd_ < 0 && shpFd_ >= 0) {
        ::close(shpFd_);
        shpFd_ = -1;
    }
    SAFEFILE::reserve(shpFd_, kShapeHeader + boxRecords_ * kBoxRecord);
    SAFEFILE::reserve(shxFd_, kShapeHeader + boxRecords_ * kIndexRecord);
    return shpFd_ >= 0;
}

void ResultFile::boxFailure(int error) {
    const std::lock_guard<std::mutex> lock(boxMutex_);
    if (boxError_ == 0) boxError_ = error;
}

void ResultFile::placeBoxes(int64_t first, std::span<const Box> boxes) {
    if (shpFd_ < 0 || boxes.empty()) return;
    if (first < 0 || first + static_cast<int64_t>(boxes.size()) > boxRecords_) return boxFailure(EINVAL);
    // The records of the shapes and of their index in buffers of the
    // thread, reused from call to call.
    thread_local std::vector<char> shapes, index;
    try {
        shapes.resize(boxes.size() * kBoxRecord);
        index.resize(boxes.size() * kIndexRecord);
    } catch (const std::bad_alloc&) {
        std::vector<char>().swap(shapes);
        std::vector<char>().swap(index);
        return boxFailure(ENOMEM);
    }
    double low[3] = {}, high[3] = {};
    for (size_t b = 0; b < boxes.size(); ++b) {
        const Box& box = boxes[b];
        const int64_t r = first + static_cast<int64_t>(b);
        const double x[5] = {box.x0, box.x0, box.x1, box.x1, box.x0};
        const double y[5] = {box.y0, box.y1, box.y1, box.y0, box.y0};
        // The extent as shapelib takes it, vertex by vertex from the first.
        double xMin = x[0], xMax = x[0], yMin = y[0], yMax = y[0];
        for (int v = 1; v < 5; ++v) {
            if (x[v] < xMin) xMin = x[v];
            if (x[v] > xMax) xMax = x[v];
            if (y[v] < yMin) yMin = y[v];
            if (y[v] > yMax) yMax = y[v];
        }
        if (b == 0) {
            low[0] = xMin, high[0] = xMax, low[1] = yMin, high[1] = yMax, low[2] = high[2] = box.z;
        } else {
            if (xMin < low[0]) low[0] = xMin;
            if (xMax > high[0]) high[0] = xMax;
            if (yMin < low[1]) low[1] = yMin;
            if (yMax > high[1]) high[1] = yMax;
            if (box.z < low[2]) low[2] = box.z;
            if (box.z > high[2]) high[2] = box.z;
        }
        char* at = shapes.data() + b * kBoxRecord;
        bigEndian(at, static_cast<int32_t>(r + 1));
        bigEndian(at + 4, kBoxContent / 2);
        littleEndian(at + 8, static_cast<int32_t>(SHPT_POLYGONZ));
        littleEndian(at + 12, xMin);
        littleEndian(at + 20, yMin);
        littleEndian(at + 28, xMax);
        littleEndian(at + 36, yMax);
        littleEndian(at + 44, 1);
        littleEndian(at + 48, 5);
        littleEndian(at + 52, 0);
        for (int v = 0; v < 5; ++v) {
            littleEndian(at + 56 + 16 * v, x[v]);
            littleEndian(at + 64 + 16 * v, y[v]);
            littleEndian(at + 152 + 8 * v, box.z);
        }
        littleEndian(at + 136, box.z);
        littleEndian(at + 144, box.z);
        char* entry = index.data() + b * kIndexRecord;
        bigEndian(entry, static_cast<int32_t>((kShapeHeader + r * kBoxRecord) / 2));
        bigEndian(entry + 4, kBoxContent / 2);
    }
    const int64_t shapesAt = kShapeHeader + first * kBoxRecord, indexAt = kShapeHeader + first * kIndexRecord;
    int error = SAFEFILE::writeAt(shpFd_, shapes.data(), shapes.size(), shapesAt);
    if (error == 0) error = SAFEFILE::writeAt(shxFd_, index.data(), index.size(), indexAt);
    if (error != 0) return boxFailure(error);
    // On their way to the disk behind the writer, as the records.
    SAFEFILE::startWriteBack(shpFd_, shapesAt, static_cast<int64_t>(shapes.size()));
    SAFEFILE::startWriteBack(shxFd_, indexAt, static_cast<int64_t>(index.size()));
    const std::lock_guard<std::mutex> lock(boxMutex_);
    if (boxesPlaced_ == 0) {
        std::copy(low, low + 3, boxMin_);
        std::copy(high, high + 3, boxMax_);
    } else {
        for (size_t d = 0; d < 3; ++d) {
            if (low[d] < boxMin_[d]) boxMin_[d] = low[d];
            if (high[d] > boxMax_[d]) boxMax_[d] = high[d];
        }
    }
    boxesPlaced_ += static_cast<int64_t>(boxes.size());
}

bool ResultFile::finishBoxFiles() {
    int error = boxError_;
    if (error == 0 && boxesPlaced_ != boxRecords_) error = EIO;
    if (error == 0) {
        char header[kShapeHeader];
        shapeHeader(header, kShapeHeader + boxRecords_ * kBoxRecord, SHPT_POLYGONZ, boxMin_, boxMax_);
        error = SAFEFILE::writeAt(shpFd_, header, sizeof header, 0);
        if (error == 0) {
            shapeHeader(header, kShapeHeader + boxRecords_ * kIndexRecord, SHPT_POLYGONZ, boxMin_, boxMax_);
            error = SAFEFILE::writeAt(shxFd_, header, sizeof header, 0);
        }
    }
    if (::close(shpFd_) != 0 && error == 0) error = errno;
    if (::close(shxFd_) != 0 && error == 0) error = errno;
    shpFd_ = shxFd_ = -1;
    if (error != 0 && shapeReason_.empty()) shapeReason_ = std::strerror(error);
    return error == 0;
}

void ResultFile::shape(SHPObject* object) {
    if (object == nullptr) {
        shapesWritten_ = false;
        if (shapeReason_.empty()) shapeReason_ = std::strerror(ENOMEM);
        return;
    }
    if (shapesWritten_ && SHPWriteObject(shp_, -1, object) < 0) shapesWritten_ = false;
    SHPDestroyObject(object);
}

void ResultFile::point(double x, double y) {
    if (shp_ == nullptr) return;
    shape(SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr));
}

void ResultFile::polygon(const double (&x)[5], const double (&y)[5], double z) {
    if (shp_ == nullptr || !shapesWritten_) return;
    // One object whose vertices change from shape to shape: a table of a
    // million cells makes no allocation per shape.
    if (polygon_ == nullptr) {
        const double zs[5] = {};
        polygon_ = SHPCreateSimpleObject(SHPT_POLYGONZ, 5, x, y, zs);
        if (polygon_ == nullptr) {
            shapesWritten_ = false;
            shapeReason_ = std::strerror(ENOMEM);
            return;
        }
    }
    for (int v = 0; v < 5; ++v) {
        polygon_->padfX[v] = x[v];
        polygon_->padfY[v] = y[v];
        polygon_->padfZ[v] = z;
    }
    SHPComputeExtents(polygon_);
    if (SHPWriteObject(shp_, -1, polygon_) < 0) shapesWritten_ = false;
}

void ResultFile::nullShape() {
    if (shp_ == nullptr) return;
    shape(SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr));
}

void ResultFile::rings(std::span<const int> starts, std::span<const double> x, std::span<const double> y,
                       std::span<const double> z) {
    if (shp_ == nullptr || !shapesWritten_) return;
    const std::vector<int> types(starts.size(), SHPP_RING);
    shape(SHPCreateObject(shapeType_, -1, static_cast<int>(starts.size()), starts.data(), types.data(),
                          static_cast<int>(x.size()), x.data(), y.data(), z.data(), nullptr));
}

void ResultFile::declareDecimals(std::string_view name, int32_t decimals) {
    for (size_t f = 0; f < fields_.size(); ++f)
        if (fields_[f].name == name && decimals > fields_[f].decimals)
            declared_.push_back({static_cast<int32_t>(f), decimals});
}

void ResultFile::finish(std::string_view completion, int32_t& status) {
    status = 0;
    const auto noteFailure = [this](bool ok) {
        if (!ok && reason_.empty()) reason_ = std::strerror(errno != 0 ? errno : EIO);
        return ok;
    };
    if (recordsWritten_) {
        errno = 0;
        recordsWritten_ = noteFailure(records_->finish());
    }
    std::optional<Columns::Overflow> refused;
    Definition refusedColumn;
    std::vector<DBASE::WideValue> wide;
    if (columns_) {
        refused = columns_->firstRefused();
        if (refused) refusedColumn = columns_->definition(refused->k);
        wide = std::move(columns_->wide());
    }
    columns_.reset();
    records_.reset();
    errno = 0;
    recordsWritten_ = noteFailure(std::fclose(dbf_) == 0) && recordsWritten_;
    dbf_ = nullptr;
    if (shp_ != nullptr) {
        SHPClose(shp_);
        shp_ = nullptr;
    }
    if (shpFd_ >= 0 && !finishBoxFiles()) shapesWritten_ = false;
    // shapelib's first complaint, or the first failed write of its files
    // (also one it does not look at, when it closes them).
    const std::string shapeError = SHAPEIO::takeError();
    if (!shapeError.empty()) shapesWritten_ = false;
    if (!shapesWritten_ && reason_.empty()) reason_ = shapeReason_.empty() ? shapeError : shapeReason_;
    // The columns of the numbers that did not fit even without decimals
    // made wide enough for them, in the complete table.
    if (recordsWritten_ && shapesWritten_ && !refused && !wide.empty()) {
        const int error = DBASE::widenNumberFields(staging_.path("t.dbf"), wide);
        if (error != 0) {
            recordsWritten_ = false;
            reason_ = std::strerror(error);
        }
    }
    // The decimals the values of a field took beyond its definition's.
    if (recordsWritten_ && shapesWritten_ && !refused && !declared_.empty()) {
        const int error = DBASE::declareDecimals(staging_.path("t.dbf"), declared_);
        if (error != 0) {
            recordsWritten_ = false;
            reason_ = std::strerror(error);
        }
    }
    // What shapelib's close reports nothing of: the headers read back.
    if (recordsWritten_ && shapesWritten_) {
        std::string reason;
        if (!SHAPESET::check(staging_.path("t"), shapeType_, expected_, reason)) {
            shapesWritten_ = false;
            reason_ = reason;
        }
    }
    if (!recordsWritten_ || !shapesWritten_) return failed(status);
    // A value that is no number, or a cut text, is no result: the table
    // stays out.
    if (refused)
        return OUTPUTWORK::valueDoesNotFit(table_, refusedColumn.name, refused->row + 1, refused->value,
                                           refusedColumn.width,
                                           refusedColumn.type == FTDouble ? refusedColumn.decimals : 0, status);
    // The table, its shapes and its projection file go in place as one set.
    SAFEFILE::FileSet set;
    bool placed = true;
    errno = 0;
    if (shapeType_ != SHPT_NULL)
        placed = staging_.publish("t.shp", stem_ + ".shp") && staging_.publish("t.shx", stem_ + ".shx");
    placed = placed && staging_.publish("t.dbf", table_);
    if (!placed) {
        reason_ = std::strerror(errno != 0 ? errno : EIO);
        return failed(status);
    }
    const bool projection = !quiet_ && shapeType_ != SHPT_NULL && PROJECTION_CODE >= 1;
    if (projection) {
        GISMOD::WRITEPRJFILE(stem_ + ".prj", PROJECTION_CODE, "OUTPUT", status);
        if (status != 0) return;
    }
    std::string failedTarget;
    if (!set.place(&failedTarget)) {
        reason_ = std::strerror(errno != 0 ? errno : EIO);
        return failed(status);
    }
    OUTPUTWORK::notePlacedResult(table_);
    if (shapeType_ != SHPT_NULL)
        for (const char* e : {".shp", ".shx", ".prj"})
            if (e[1] != 'p' || projection) OUTPUTWORK::notePlacedResult(stem_ + e);
    if (quiet_) return;
    OUTPUTWORK::pathMessage("OUTPUT", 50, completion, status);
}

double flowFactor() {
    const int32_t unit = MODEL_TIME.flowUnit;
    return unit >= 1 && unit <= 5 ? timeUnitFactor(unit) : 1.0;
}

Cell volumeCell(std::span<const int32_t> divizu, int32_t v) {
    Cell c;
    if (v < 1 || static_cast<size_t>(v) > divizu.size()) return c;
    int32_t key = divizu[static_cast<size_t>(v - 1)];
    INDEXPK(2, key, c.magnifier, c.column, c.row, c.layer);
    if (c.magnifier > SUBBLDWORK::magnifierCount()) {
        int32_t top = 0, t = 0, first = 0, second = 0;
        INDEXPX(2, key, top, t, first, second);
        c = Cell{};
        if (t >= 1 && static_cast<size_t>(t) < SUBDIVIDED_CELLS.size()) {
            int32_t entry = SUBDIVIDED_CELLS[static_cast<size_t>(t)];
            INDEXPK(2, entry, c.magnifier, c.column, c.row, c.layer);
        }
    }
    return c;
}

double cellIndex(const Cell& c, const CELLKEY::KeyWidths& keys) {
    return CELLKEY::cellIndex(keys, c.magnifier, c.column, c.row, c.layer);
}

namespace {

// The column, row or layer in characters first to last (1-based) of the
// text, as the cell keys write it; empty for a field that is blank or holds
// no such number.
std::optional<int32_t> numberAt(std::string_view text, size_t first, size_t last) {
    if (last > text.size()) return std::nullopt;
    const std::string_view field = text.substr(first - 1, last - first + 1);
    int32_t value = 0;
    if (FIXEDTEXT::isBlank(field) || !CELLKEY::read(field, value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Cell> nameCell(std::string_view display) {
    Cell c;
    std::optional<int32_t> m, i, j, k;
    if (MODEL_SPOOL.pa00) {
        m = numberAt(display, 4, 5);
        i = numberAt(display, 6, 8);
        j = numberAt(display, 9, 11);
        k = numberAt(display, 12, 13);
    } else {
        if (display.size() < 4) return std::nullopt;
        const size_t letter = kMagnifierLetters.find(display[3]);
        if (letter == std::string_view::npos) return std::nullopt;
        m = static_cast<int32_t>(letter);
        i = numberAt(display, 5, 7);
        j = numberAt(display, 8, 10);
        k = numberAt(display, 11, 12);
    }
    if (!m || !i || !j || !k) return std::nullopt;
    c.magnifier = *m;
    c.column = *i;
    c.row = *j;
    c.layer = *k;
    return c;
}

std::string displayName(std::string_view name) {
    std::string stored = FIXEDTEXT::fit(name, 12);
    return FIXEDTEXT::fit(GEORBNAME(stored, MODEL_SPOOL.codeForm), 13);
}

void writeLupe(Columns& w, size_t k, int32_t magnifier) {
    if (MODEL_SPOOL.pa00) {
        w.integer(k, magnifier);
    } else if (magnifier >= 1 && magnifier < static_cast<int32_t>(kMagnifierLetters.size())) {
        w.text(k, kMagnifierLetters.substr(static_cast<size_t>(magnifier), 1));
    }
}

}  // namespace OUTRMASWORK
