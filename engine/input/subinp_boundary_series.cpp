// The time series of the boundary conditions ("#rabe-d"): READRAB gathers
// the rows of each boundary into one run of rows of "georst" (times),
// "georfw" (values), "geohq" (control codes), "georfe" (concentrations) and
// "geornb" (the row attribute nb), notes the run in the boundary's record,
// keeps constant values in the record itself, the initial levels of waters
// in "geobgh" and the factor points of wells, and imports the hydrographs of
// an earlier run where a row asks for it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "caterror.h"
#include "dbopen.h"
#include "fixedtext.h"
#include "geodata.h"
#include "geoutil.h"
#include "memory.h"
#include "runsettings.h"
#include "subinp.h"
#include "subinp_boundary.h"
#include "subinp_readers.h"

namespace {

constexpr std::string_view kRoutine = "readrab";
constexpr int32_t kBlockRows = 60000;  // rows of one boundary
constexpr float kHeadFromStart = -4.0e35f;
constexpr float kHeadZero = -2.0e35f;

// Request slots.
enum Slot : int32_t { kName = 1, kLupe, kIs, kJz, kMg, kTime, kNb, kHz, kValue, kFirstComponent };

// One decoded row of the table.
struct Row {
    std::string key;  // 12-character boundary name
    int32_t k = 0, is = 0, jz = 0;
    float t = 0.0f;
    int32_t nb = 0;
    char code = ' ';
    float v = 0.0f;
    std::vector<float> conc;
};

// The rows of one block.
struct Block {
    std::vector<float> t, v, nb;
    std::vector<int32_t> code;
    std::vector<float> conc;  // nrho per row
    int32_t rows() const { return static_cast<int32_t>(t.size()); }
    void clear() {
        t.clear();
        v.clear();
        nb.clear();
        code.clear();
        conc.clear();
    }
    void add(float time, float value, int32_t control, int32_t attribute, const std::vector<float>& c) {
        t.push_back(time);
        v.push_back(value);
        code.push_back(control);
        nb.push_back(static_cast<float>(attribute));
        conc.insert(conc.end(), c.begin(), c.end());
    }
};

class SeriesReader {
  public:
    SeriesReader(int32_t entry, std::span<std::byte> buffer) : entry_(entry), buffer_(buffer) {}
    void run(int32_t& status);

  private:
    // Reads row r into the request table (with the progress line).
    RowKind fetch(int32_t r, int32_t& status);
    // The boundary name of the row read last.
    std::string keyOf() const;
    // Decodes the row read last; false when it is passed over (678).
    bool decode(Row& row);
    // Reads the rows that follow in the table while they name the same
    // boundary: each that decodes is handed to use (rows within a block are
    // used even when the dBase layer rejected a value or they are marked as
    // templates). The first row of another boundary stays for the main
    // loop. use returns false to leave its row (and the rest) for the main
    // loop too.
    void following(const std::string& key, const std::function<bool(Row&)>& use, int32_t& status);
    void warn(int32_t number, const CatValues& values = CatValues());
    // The display name of boundary j, 16 characters.
    std::string display(int32_t j) const;
    void sequenceError(int32_t j, float t);
    // The value of a row of a time-dependent boundary of kind `kind` into
    // the block (step 23); first: the block's first row.
    void collect(const Row& row, bool first);
    // Ends a block: stationary reduction, rows to the totals, the record
    // back.
    void close(int32_t& status);
    void constant(const Row& row, int32_t& status);
    void timeDependent(Row& row, int32_t& status);
    void wellFactors(const Row& row, int32_t& status);

    int32_t entry_;
    std::span<std::byte> buffer_;
    InputTable table_;
    int32_t next_ = 1;  // the next row of the table to read
    BOUNDARY::NameIndex names_;
    int32_t georbg_ = 0;
    int32_t nrho_ = 0;
    double rate_ = 1.0;
    bool warned_ = false;
    int32_t warnStatus_ = 0;

    // The block in hand.
    int32_t j_ = 0;                // its boundary, 0 when none
    std::vector<int32_t> record_;  // its record
    bool riverHead_ = false;
    Block block_;
    std::string previous_ = std::string(12, ' ');

    // The totals.
    std::vector<float> times_, values_, codes_, attributes_;
    std::vector<std::vector<float>> concentrations_;
    std::vector<float> levels_;  // geobgh
    std::vector<std::string> imports_;
};

void SeriesReader::warn(int32_t number, const CatValues& values) {
    INPWAR(number, values, warnStatus_);
    warned_ = true;
}

std::string SeriesReader::display(int32_t j) const {
    std::string name = names_.name(j);
    return GEORBNAME(name, MODEL_SPOOL.codeForm);
}

void SeriesReader::sequenceError(int32_t j, float t) {
    std::string date(10, ' ');
    if (MODEL_TIME.timeUnit == 6) {
        GEODAT(date, t, 2);
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%10.6g", t / timeUnitFactor(MODEL_TIME.timeUnit));
        date = FIXEDTEXT::fit(FIXEDTEXT::trimLeft(text), 10);
    }
    CatValues values;
    values.a(display(j), 16).a(date, 10);
    int32_t ignored = 0;
    CATMESS("INPUT", 651, values, ignored);
    warned_ = true;
}

RowKind SeriesReader::fetch(int32_t r, int32_t& status) {
    return TABLEROW(table_, r, status);
}

std::string SeriesReader::keyOf() const {
    const auto& q = DBASE::REQUEST;
    int32_t k = 0;
    int32_t decodeStatus = 0;
    char code = ' ';
    GEOLUPRD(q[kLupe].textValue, k, code, decodeStatus);
    const int32_t is = q[kIs].intValue;
    return BOUNDARY::partName(BOUNDARY::stem(q[kName].textValue), code, is, q[kJz].intValue, q[kMg].intValue,
                              is != 0);
}

bool SeriesReader::decode(Row& row) {
    const auto& q = DBASE::REQUEST;
    int32_t decodeStatus = 0;
    char code = ' ';
    GEOLUPRD(q[kLupe].textValue, row.k, code, decodeStatus);
    if (row.k > MAGNIFIERS.count) warn(575);
    row.key = keyOf();
    row.is = q[kIs].intValue;
    row.jz = q[kJz].intValue;
    row.t = BOUNDARY::modelTime(q[kTime].realValue, q[kTime].textValue);
    row.nb = q[kNb].intValue;
    if (row.nb < 0) {
        warn(678);
        return false;
    }
    row.code = q[kHz].textValue.empty() ? ' ' : q[kHz].textValue[0];
    row.v = static_cast<float>(q[kValue].realValue);
    row.conc.assign(static_cast<size_t>(nrho_), 0.0f);
    const double factor = BOUNDARY::concentrationFactor();
    for (int32_t c = 0; c < nrho_; ++c) {
        const size_t slot = static_cast<size_t>(kFirstComponent + 2 * c);
        const double value = BOUNDARY::scaled(q[slot].realValue, q[slot + 1].intValue);
        // With PHREEQC the last component is a pH.
        row.conc[static_cast<size_t>(c)] =
            BUILD_INPUT.phreeqc && c == nrho_ - 1
                ? static_cast<float>(value > 0.0 ? 1.0 / std::pow(10.0, value) : 1.0e-7)
                : static_cast<float>(value * factor);
    }
    return true;
}

void SeriesReader::collect(const Row& row, bool first) {
    const int32_t kind = record_[0];
    const int32_t subKind = record_[1];
    float value = 0.0f;
    int32_t control = 0;
    switch (kind) {
        case 1:
        case 3:
        case 4:
            if (row.code == 'h') {
                if (!first) warn(620);
                value = kHeadFromStart;
            } else if (row.code == 'z') {
                value = kHeadZero;
            } else {
                value = row.v;
                if (row.v == 0.0f) warn(615);
            }
            break;
        case 2:
        case 7:
        case 9:
            value = static_cast<float>(row.v / rate_);
            break;
        case 5:
        case 6:
            if (row.code == 'q' || (row.code == ' ' && kind == 5)) {
                value = static_cast<float>(row.v / rate_);
                control = 5;
            } else if (subKind == 4) {
                warn(622);
            } else {
                value = row.v;
                control = 6;
                if (subKind == 5 || (subKind >= 1 && subKind <= 3 && record_[4] >= 1)) {
                    if (value < BOUNDARY::realWord(record_[8]) || value > BOUNDARY::realWord(record_[9])) {
                        CatValues values;
                        values.a(row.key, 12);
                        warn(606, values);
                    }
                }
            }
            break;
        case 10:
        case 11:
        case 12:
        case 13:
            value = row.v;
            break;
        default:
            break;  // kind 8 and a kind cleared to 0 store no value
    }
    block_.add(row.t, value, control, row.nb, row.conc);
}

void SeriesReader::close(int32_t& status) {
    // A stationary run takes the value at the end of the run.
    if (RUN.control.flowRegime == 1 && block_.rows() >= 1 &&
        block_.t.back() > MODEL_TIME.startTime + MODEL_TIME.tolerance) {
        const float end = static_cast<float>(MODEL_TIME.runLength);
        int32_t nearest = 0;
        for (int32_t i = 1; i < block_.rows(); ++i)
            if (std::fabs(block_.t[static_cast<size_t>(i)] - end) <
                std::fabs(block_.t[static_cast<size_t>(nearest)] - end))
                nearest = i;
        Block two;
        const size_t n = static_cast<size_t>(nearest);
        for (int32_t i = 0; i < 2; ++i) {
            const size_t c = static_cast<size_t>(std::min(i, block_.rows() - 1)) * static_cast<size_t>(nrho_);
            const std::vector<float> conc(block_.conc.begin() + static_cast<ptrdiff_t>(c),
                                          block_.conc.begin() + static_cast<ptrdiff_t>(c) + nrho_);
            two.add(i == 0 ? static_cast<float>(MODEL_TIME.startTime) : end, block_.v[n], block_.code[n],
                    static_cast<int32_t>(block_.nb[n]), conc);
        }
        block_ = std::move(two);
    }
    if (block_.rows() >= 1) {
        record_[4] = static_cast<int32_t>(times_.size()) + 1;
        record_[3] = block_.rows();
        times_.insert(times_.end(), block_.t.begin(), block_.t.end());
        values_.insert(values_.end(), block_.v.begin(), block_.v.end());
        for (int32_t c : block_.code) codes_.push_back(static_cast<float>(c));
        attributes_.insert(attributes_.end(), block_.nb.begin(), block_.nb.end());
        for (int32_t i = 0; i < block_.rows(); ++i)
            for (int32_t c = 0; c < nrho_; ++c)
                concentrations_[static_cast<size_t>(c)].push_back(
                    block_
                        .conc[static_cast<size_t>(i) * static_cast<size_t>(nrho_) + static_cast<size_t>(c)]);
    }
    block_.clear();
    if (record_[2] != 0) BOUNDARY::writeRecord(georbg_, j_, record_, status);
}

void SeriesReader::constant(const Row& row, int32_t& status) {
    int32_t& kind = record_[0];
    if (row.code == 'a') {
        warn(1550);
        kind = 0;
    } else if (row.code == 'i' || row.code == 'r') {
        warn(1630);
        kind = 0;
    }
    const int32_t subKind = record_[1];
    bool set = true;
    float value = 0.0f;
    switch (kind) {
        case 1:
        case 3:
        case 4:
            if (row.code == 'h') {
                warn(620);
                set = false;
            } else {
                value = row.code == 'z' ? kHeadZero : row.v;
            }
            break;
        case 2:
        case 7:
            value = static_cast<float>(row.v / rate_);
            break;
        case 5:
            if (row.code != ' ' && row.code != 'q') {
                warn(622);
                set = false;
            } else {
                value = static_cast<float>(row.v / rate_);
                if (subKind == 4) {
                    RIVER_INFLOW_WINDOW.t1 = static_cast<float>(MODEL_TIME.startTime);
                    RIVER_INFLOW_WINDOW.t2 = static_cast<float>(MODEL_TIME.runLength);
                }
            }
            break;
        case 6:
            if (row.code == ' ' || row.code == 'h') {
                value = row.v;
            } else {
                warn(622);
                set = false;
            }
            break;
        case 9: {
            // A constant river inflow becomes two rows over the inflow window.
            if (!riverHead_) warn(601);
            record_[2] = 3;
            const float q = static_cast<float>(row.v / rate_);
            block_.add(RIVER_INFLOW_WINDOW.t1, q, 9, row.nb, row.conc);
            block_.add(RIVER_INFLOW_WINDOW.t2, q, 9, row.nb, row.conc);
            set = false;
            break;
        }
        case 10:
        case 11:
        case 12:
        case 13:
            value = row.v;
            break;
        default:
            set = false;
            break;
    }
    if (set) {
        record_[5] = BOUNDARY::wordOf(value);
        if (subKind >= 1 && subKind <= 3) record_[4] = row.nb;
        for (int32_t c = 0; c < nrho_; ++c)
            record_[static_cast<size_t>(14 + c)] = BOUNDARY::wordOf(row.conc[static_cast<size_t>(c)]);
    }
    previous_.assign(12, ' ');
    close(status);
}

void SeriesReader::following(const std::string& key, const std::function<bool(Row&)>& use, int32_t& status) {
    while (next_ <= table_.records) {
        const RowKind kind = fetch(next_, status);
        if (status > 0) return;
        if (keyOf() != key) return;
        if (kind == RowKind::Rejected) warned_ = true;
        Row row;
        if (!decode(row)) {
            ++next_;
            continue;
        }
        if (!use(row)) return;
        ++next_;
    }
}

void SeriesReader::timeDependent(Row& row, int32_t& status) {
    const int32_t kind0 = record_[0];
    if (row.code == 'a') {
        warn(1550);
        record_[0] = 0;
    }
    if (row.code == 'i') {
        // The hydrograph to import: the key of a following "r" row, else the
        // boundary's own.
        std::string name = row.key;
        if (next_ <= table_.records) {
            fetch(next_, status);
            if (status > 0) return;
            const std::string& hz = DBASE::REQUEST[kHz].textValue;
            if (!hz.empty() && hz[0] == 'r') {
                name = keyOf();
                ++next_;
            }
        }
        std::vector<float> times, values;
        std::vector<int32_t> codes;
        int32_t count = 0;
        int32_t importStatus = 0;
        GNGIMPO(name, record_[0], times, codes, values, count, importStatus);
        if (importStatus > 0) {
            status = importStatus;
            return;
        }
        if (importStatus < 0) warned_ = true;
        if (count == 0) {
            CatValues values12;
            values12.a(name, 12);
            warn(1620, values12);
        }
        const std::vector<float> none(static_cast<size_t>(nrho_), 0.0f);
        for (int32_t i = 0; i < count && i < static_cast<int32_t>(times.size()); ++i)
            block_.add(times[static_cast<size_t>(i)], values[static_cast<size_t>(i)],
                       codes[static_cast<size_t>(i)], row.nb, none);
        if (j_ <= BOUNDARY_COUNTS.ns && name == row.key) imports_.push_back(row.key);
    } else if (row.code == 'r') {
        warn(1635);
    } else {
        if (kind0 == 9 && !riverHead_) warn(601);
        // The rows of the block.
        collect(row, true);
        bool full = false;
        following(
            row.key,
            [&](Row& next) {
                if ((next.is == 0 || next.jz == 0) && next.k != 0) warn(605);
                if (full) return true;
                if (block_.rows() >= kBlockRows) {
                    warn(640);
                    full = true;
                    return true;
                }
                collect(next, false);
                return true;
            },
            status);
        if (status > 0) return;
        const int32_t n = block_.rows();
        if (n == 1) {
            // One row: a constant series over the run.
            const int32_t kind = record_[0];
            if (kind != 10 && kind != 11) {
                CatValues values;
                values.a(display(j_), 16);
                int32_t ignored = 0;
                CATMESS("INPUT", 630, values, ignored);
                warned_ = true;
            }
            const float end = static_cast<float>(MODEL_TIME.runLength);
            const float t = block_.t[0] < end ? end : block_.t[0] + 86400.0f;
            const std::vector<float> conc(block_.conc.begin(), block_.conc.end());
            block_.add(t, block_.v[0], block_.code[0], static_cast<int32_t>(block_.nb[0]), conc);
        }
        for (int32_t i = 1; i < n; ++i)
            if (!(block_.t[static_cast<size_t>(i)] > block_.t[static_cast<size_t>(i - 1)]))
                sequenceError(j_, block_.t[static_cast<size_t>(i)]);
        if (record_[0] == 5 && record_[1] == 4 && block_.rows() >= 1) {
            RIVER_INFLOW_WINDOW.t1 = block_.t.front();
            RIVER_INFLOW_WINDOW.t2 = block_.t.back();
        }
    }
    close(status);
}

void SeriesReader::wellFactors(const Row& row, int32_t& status) {
    const int32_t w = j_ - BOUNDARY_COUNTS.ns;
    if (w < 1 || w > static_cast<int32_t>(WELL_FACTORS.size())) return;
    WellFactorTable& table = WELL_FACTORS[static_cast<size_t>(w - 1)];
    int32_t points = 0;
    bool tooMany = false;
    auto add = [&](const Row& point) {
        if (point.v <= 0.0f || point.v > 100.0f) warn(605);
        if (points < kWellFactorPoints) {
            table.time[static_cast<size_t>(points)] = point.t;
            table.factor[static_cast<size_t>(points)] = point.v;
            ++points;
        } else if (!tooMany) {
            warn(640);
            tooMany = true;
        }
    };
    add(row);
    // The run ends at the first row of another code: the block's first data
    // row, which the main loop takes as a row of the same block.
    following(
        row.key,
        [&](Row& next) {
            if (next.code != 'a') return false;
            add(next);
            return true;
        },
        status);
    if (status > 0) return;
    for (int32_t i = 1; i < points; ++i) {
        if (!(table.time[static_cast<size_t>(i)] > table.time[static_cast<size_t>(i - 1)])) {
            sequenceError(j_, table.time[static_cast<size_t>(i)]);
            break;
        }
    }
    for (int32_t i = points; i < kWellFactorPoints; ++i) {
        table.time[static_cast<size_t>(i)] = 0.0f;
        table.factor[static_cast<size_t>(i)] = table.factor[static_cast<size_t>(points - 1)];
    }
}

void SeriesReader::run(int32_t& status) {
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    nrho_ = std::clamp(BUILD_INPUT.components, 0, 15);
    rate_ = BOUNDARY::rateFactor();
    concentrations_.assign(static_cast<size_t>(nrho_), {});

    // The request table and the table.
    table_ = tableOfEntry(kRoutine, entry_);
    table_.stream = true;
    const bool calendar = MODEL_TIME.timeUnit == 6;
    REQUESTFIELDS(table_, {{"name", kFieldText, true},
                           {"lupe", kFieldText, true},
                           {"is", kFieldInteger, true},
                           {"jz", kFieldInteger, true},
                           {"mg", kFieldInteger, true},
                           {calendar ? "datum" : "zeit", calendar ? kFieldDate : kFieldReal, true},
                           {"nb", kFieldInteger, true},
                           {"hz", kFieldText, true},
                           {"randwert", kFieldReal, true}});
    static const std::array<std::string, 30> kComponentFields = [] {
        std::array<std::string, 30> f;
        for (int32_t c = 0; c < 15; ++c) {
            f[static_cast<size_t>(2 * c)] = "mig" + std::to_string(c + 1);
            f[static_cast<size_t>(2 * c + 1)] = "mig" + std::to_string(c + 1) + "e";
        }
        return f;
    }();
    for (int32_t c = 0; c < nrho_; ++c) {
        REQUESTFIELD(table_, kFirstComponent + 2 * c,
                     {kComponentFields[static_cast<size_t>(2 * c)], kFieldReal, false});
        REQUESTFIELD(table_, kFirstComponent + 2 * c + 1,
                     {kComponentFields[static_cast<size_t>(2 * c + 1)], kFieldInteger, false});
    }
    REQUESTFIELD(table_, kFirstComponent + 2 * nrho_, {"com", kFieldText, false});
    TABLEOPEN(table_, status);
    if (status > 0) return;
    auto fail = [&]() {
        if (DBASE::TABLE.state == DBASE::kStateOpen) {
            int32_t ignored = 0;
            DBASE::DBCLOS(ignored);
        }
        CATERR(kRoutine);
    };

    if (bc.nw + bc.nl >= 1) levels_.assign(static_cast<size_t>(bc.nw + bc.nl), kNoValue);
    if (bc.nw >= 1) {
        WELL_FACTORS.assign(static_cast<size_t>(bc.nw), WellFactorTable{});
        for (WellFactorTable& t : WELL_FACTORS) {
            t.time[0] = static_cast<float>(MODEL_TIME.startTime);
            t.time[1] = static_cast<float>(MODEL_TIME.runLength);
            t.factor[0] = t.factor[1] = 1.0f;
        }
    }
    names_.load(status);
    if (status > 0) return fail();
    for (int32_t j = 1; j <= std::min<int32_t>(names_.size(), static_cast<int32_t>(buffer_.size() / 12)); ++j)
        for (size_t c = 0; c < 12; ++c)
            buffer_[static_cast<size_t>(j - 1) * 12 + c] = static_cast<std::byte>(names_.name(j)[c]);
    georbg_ = MEMNR("georbg");

    bool blockValid = false;
    next_ = 1;
    while (next_ <= table_.records) {
        const RowKind kind = fetch(next_++, status);
        if (status > 0) return fail();
        if (kind == RowKind::Rejected) {
            warned_ = true;
            continue;
        }
        if (kind == RowKind::Template) continue;
        Row row;
        if (!decode(row)) continue;
        bool firstOfBlock = false;
        if (row.key != previous_) {
            // A new block.
            previous_ = row.key;
            firstOfBlock = true;
            j_ = names_.find(row.key);
            blockValid = j_ > 0 && georbg_ > 0;
            if (!blockValid) {
                if (!MODEL_SECTION.subModel) warn(600);
                continue;
            }
            BOUNDARY::readRecord(georbg_, j_, record_, status);
            if (status > 0) return fail();
            if (record_[0] > 0) warn(610);
            record_[0] = -record_[0];
            riverHead_ = false;
        } else if (!blockValid) {
            // The further rows of a boundary that does not exist.
            continue;
        }
        const int32_t subKind = record_[1];
        if (firstOfBlock && row.code == 'a' && subKind >= 1 && subKind <= 3) {
            wellFactors(row, status);
            if (status > 0) return fail();
            continue;
        }
        if (firstOfBlock && row.code == 'a' && subKind == 4) {
            // The initial head of a river reach.
            record_[5] = BOUNDARY::wordOf(std::max(row.v, BOUNDARY::realWord(record_[11])));
            riverHead_ = true;
            BOUNDARY::writeRecord(georbg_, j_, record_, status);
            if (status > 0) return fail();
            continue;
        }
        if (firstOfBlock && row.code == 'a' && subKind == 5) {
            // The initial level of a water.
            if (row.v < BOUNDARY::realWord(record_[8]) || row.v > BOUNDARY::realWord(record_[9])) {
                CatValues values;
                values.a(row.key, 12);
                warn(606, values);
            }
            levels_[static_cast<size_t>(j_ - bc.ns - 1)] = row.v;
            previous_.assign(12, ' ');
            continue;
        }
        // By the time behaviour.
        if (record_[2] == 1) {
            constant(row, status);
        } else if (record_[2] >= 2) {
            timeDependent(row, status);
        } else {
            close(status);
        }
        if (status > 0) return fail();
    }
    TABLECLOSE(table_, status);
    if (status > 0) return;

    // Boundaries still expecting values, waters without an initial level.
    std::vector<int32_t> record;
    for (int32_t j = 1; j <= std::min(bc.sum(), names_.size()) && georbg_ > 0; ++j) {
        BOUNDARY::readRecord(georbg_, j, record, status);
        if (status > 0) return fail();
        if (record[0] >= 0) continue;
        std::string name = names_.name(j);
        CatValues values;
        values.a(GEORBNAME2(name, MODEL_SPOOL.codeForm), 17);
        warn(670, values);
    }
    for (int32_t i = bc.nw + 1; i <= bc.nw + bc.nl; ++i) {
        if (levels_[static_cast<size_t>(i - 1)] >= -1e35f) continue;
        std::string name = names_.name(bc.ns + i);
        CatValues values;
        values.a(GEORBNAME2(name, MODEL_SPOOL.codeForm), 17);
        warn(681, values);
    }

    // The named arrays.
    auto define = [&](std::string_view name, const std::vector<float>& values) {
        BOUNDARY::defineReals(name, values, status);
        if (status > 0) fail();
        return status <= 0;
    };
    if (!levels_.empty() && !define("geobgh", levels_)) return;
    for (std::string_view name : {"gngrbn", "gngtg", "gnght", "gngqt", "gngqf"}) {
        const int32_t index = MEMNR(name);
        if (index > 0) MEMDEL(index, status);
        if (status > 0) return fail();
    }
    if (!imports_.empty()) {
        int32_t index = 0;
        MEMDEF("gngimpo", 1, 12, static_cast<int32_t>(imports_.size()), 0, 0, 0, index, status);
        std::string text;
        for (const std::string& n : imports_) text += n;
        if (status <= 0) MEMWC1(index, text, 1, static_cast<int32_t>(imports_.size()), status);
        if (status > 0) return fail();
    }
    if (!define("georst", times_) || !define("georfw", values_) || !define("geohq", codes_)) return;
    if (bc.nw >= 1 && !define("geornb", times_.empty() ? times_ : attributes_)) return;
    if (nrho_ >= 1) {
        const int32_t rows = static_cast<int32_t>(times_.size());
        int32_t index = MEMNR("georfe");
        if (rows == 0) {
            if (index > 0) MEMDEL(index, status);
        } else {
            MEMDEF("georfe", 4, 4, rows, nrho_, 0, 0, index, status);
            std::vector<float> all;
            all.reserve(static_cast<size_t>(rows) * static_cast<size_t>(nrho_));
            for (const auto& c : concentrations_) all.insert(all.end(), c.begin(), c.end());
            if (status <= 0) MEMWTR(index, all, status);
        }
        if (status > 0) return fail();
    }
    status = warned_ ? -1 : 0;
}

}  // namespace

void READRAB(Folder, Folder, int32_t& entry, std::span<std::byte> names, int32_t& status) {
    status = 0;
    SeriesReader reader(entry, names);
    reader.run(status);
}
