// The time series of the boundary conditions ("#rabe-d"): READRAB gathers
// the rows of each boundary into one run of rows of "georst" (times),
// "georfw" (values), "geohq" (control codes), "georfe" (concentrations) and
// "geornb" (the row attribute nb), notes the run in the boundary's record,
// keeps constant values in the record itself, the initial levels of waters
// in "geobgh" and the factor points of wells, and imports the hydrographs of
// an earlier run where a row asks for it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

#include "field_ranges.h"
#include "foundation/register/arrays.h"
#include "boundary_rows.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "foundation/base/routine.h"
#include "river_inflow.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_boundary.h"
#include "subinp_fields.h"
#include "subinp_readers.h"
#include "well_factors.h"

namespace {

constexpr std::string_view kRoutine = "readrab";
constexpr int32_t kBlockRows = 60000;  // rows of one boundary
constexpr float kHeadFromStart = -4.0e35f;
constexpr float kHeadZero = -2.0e35f;

// The table's fields before its components: the boundary's name and cell,
// the run's time column, the well's number, the control code and the value.
// A row's components (a concentration and its power of ten each) and com
// follow them, as many as the run has components.
constexpr auto kSeriesFields = INPUTFIELDS::timedList(
    std::to_array<FieldRequest>({{"name", kFieldText, true},
                                 {"lupe", kFieldText, true},
                                 {"is", kFieldInteger, true},
                                 {"jz", kFieldInteger, true},
                                 {"mg", kFieldInteger, true}}),
    std::to_array<FieldRequest>(
        {{"nb", kFieldInteger, false}, {"hz", kFieldText, false}, {"randwert", kFieldReal, true}}));
constexpr int32_t kName = kSeriesFields.slot("name"), kLupe = kSeriesFields.slot("lupe"),
                  kIs = kSeriesFields.slot("is"), kJz = kSeriesFields.slot("jz"),
                  kMg = kSeriesFields.slot("mg"), kTime = kSeriesFields.timeSlot(),
                  kNb = kSeriesFields.slot("nb"), kHz = kSeriesFields.slot("hz"),
                  kValue = kSeriesFields.slot("randwert");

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

// The rows of all boundaries; the block in hand is the run of rows at the
// end.
struct Series {
    std::vector<float> t, v, nb;
    std::vector<int32_t> code;  // the control code of each row, an integer code as every reader takes it
    std::vector<std::vector<float>> conc;  // one list per component
    bool attributes = false;               // nb is kept (the model has wells)
    size_t size() const { return t.size(); }
    void add(float time, float value, int32_t control, int32_t attribute, const std::vector<float>& c) {
        t.push_back(time);
        v.push_back(value);
        code.push_back(control);
        if (attributes) nb.push_back(static_cast<float>(attribute));
        for (size_t k = 0; k < conc.size(); ++k) conc[k].push_back(k < c.size() ? c[k] : 0.0f);
    }
    // Row i as it is (for a copy of it).
    void repeat(size_t i, float time) {
        std::vector<float> c(conc.size());
        for (size_t k = 0; k < conc.size(); ++k) c[k] = conc[k][i];
        add(time, v[i], code[i], attributes ? static_cast<int32_t>(nb[i]) : 0, c);
    }
    // Drops the rows from n on.
    void truncate(size_t n) {
        for (auto* list : {&t, &v}) list->resize(n);
        code.resize(n);
        if (attributes) nb.resize(n);
        for (auto& c : conc) c.resize(n);
    }
    void reserve(size_t n) {
        for (auto* list : {&t, &v}) list->reserve(n);
        code.reserve(n);
        if (attributes) nb.reserve(n);
        for (auto& c : conc) c.reserve(n);
    }
};

class SeriesReader {
  public:
    SeriesReader(int32_t entry, std::span<std::byte> buffer) : entry_(entry), buffer_(buffer) {}
    void run(int32_t& status);

  private:
    // Reads row r into the request table (with the progress line).
    RowKind fetch(int32_t r, int32_t& status);
    // The boundary name of the row read last and its magnifier number. Rows
    // of one boundary follow each other, so the name is built anew only
    // when the fields it is made of change.
    const std::string& keyOf(int32_t& magnifier);
    // Decodes the row read last; false when it is passed over (678). Without
    // withKey the row's name is not copied (its key is the one keyOf gave
    // last).
    bool decode(Row& row, bool withKey = true);
    // Reads the rows that follow in the table while they name the same
    // boundary: each that decodes is handed to use (rows within a block are
    // used even when the dBase layer rejected a value or they are marked as
    // templates). The first row of another boundary stays for the main
    // loop. use returns false to leave its row (and the rest) for the main
    // loop too.
    template <typename Use>
    void following(const std::string& key, Use use, int32_t& status);
    // A warning for the row read last, the field named in its place when
    // one is given.
    void warn(int32_t number, const CatValues& values = CatValues(), std::string_view field = {});
    // The value of the row read last within its range; false after warning
    // INPUT 3040.
    bool inRange(double value, ValueRange range, std::string_view field = "randwert");
    // Keeps the row read last as the first that gives the well in hand its
    // operating count, for the step that refuses a count its factor cannot
    // take.
    void keepCount(const Row& row);
    void drainableShare(double value);
    // The display name of boundary j, 16 characters.
    std::string display(int32_t j) const;
    // Whether the run speaks English (the lines after a message).
    static bool english() { return INSTALL.language == 1; }
    void sequenceError(int32_t j, float t);
    // A model time as the table gives it: a date, or a time in the unit.
    static std::string timeText(float t);
    // The rows of the block in hand that lie outside a transient run or a
    // transport run (before the start of a run that does not continue an
    // earlier one, after the end), said once per boundary in the protocol
    // (INPUT 3065). A steady flow run without transport takes the value
    // nearest its end only.
    void rowsOutsideTheRun(size_t first, size_t n);
    // The same of the row of a constant boundary, whose value the run takes
    // at every time.
    void constantRowOutsideTheRun(const Row& row);
    // Whether the rows' times count against the run, and whether time t
    // lies outside it.
    static bool timesCount();
    static bool outsideTheRun(double t);
    // INPUT 3065 for count rows of the block's boundary outside the run, the
    // first of them row `row` of the table at time t.
    void sayOutside(int32_t count, int32_t row, float t);
    // The value of a row of a time-dependent boundary of kind `kind` into
    // the block (step 23); first: the block's first row.
    void collect(const Row& row, bool first);
    // Ends a block: stationary reduction, rows to the totals, the record
    // back.
    void close(int32_t& status);
    void constant(const Row& row, int32_t& status);
    void timeDependent(Row& row, int32_t& status);
    void wellFactors(const Row& row, int32_t& status);
    // The steps of run.
    bool open(int32_t& status);
    void fail();
    void prepare(int32_t& status);
    void readRows(int32_t& status);
    // Reads row next_ (and the rows of its block that follow it).
    void readRow(bool& blockValid, int32_t& status);
    void reportMissing(int32_t& status);
    void defineArrays(int32_t& status);

    int32_t entry_;
    std::span<std::byte> buffer_;
    InputTable table_;
    int32_t next_ = 1;  // the next row of the table to read
    int32_t row_ = 0;   // the row of the table read last
    // The row of the table of each row of the block in hand that collect
    // took.
    std::vector<int32_t> blockRows_;
    BOUNDARY::NameIndex names_;
    int32_t georbg_ = 0;
    int32_t nrho_ = 0;
    // The slots of each component: its concentration and the power of ten.
    std::vector<std::array<int32_t, 2>> componentSlots_;
    double rate_ = 1.0;
    bool warned_ = false;
    int32_t warnStatus_ = 0;

    // The name of the fields read last.
    struct {
        bool valid = false;
        char name[3] = {}, lupe[6] = {};
        int32_t is = 0, jz = 0, mg = 0;
        int32_t magnifier = 0;
        std::string key;
    } cache_;

    // The block in hand: its boundary, 0 when none, its record and its
    // first row in the series.
    int32_t j_ = 0;
    std::vector<int32_t> record_;
    // The reaches whose initial head was read (1-based), and the reach of
    // each river element (boundary 1 to nfe).
    std::vector<uint8_t> reachHead_;
    std::vector<int32_t> reachOf_;
    // Whether the reach of the river element in hand has its initial head.
    bool riverHead() const {
        const size_t e = static_cast<size_t>(j_);
        const int32_t reach = e >= 1 && e <= reachOf_.size() ? reachOf_[e - 1] : 0;
        return reach >= 1 && static_cast<size_t>(reach) < reachHead_.size() &&
               reachHead_[static_cast<size_t>(reach)] != 0;
    }
    size_t blockStart_ = 0;
    std::string previous_ = std::string(12, ' ');
    // The first rows of the blocks of river elements read after the last
    // row, and whether such blocks still wait (false once they are read).
    std::vector<int32_t> deferred_;
    bool deferring_ = true;
    // The inflow window of each reach (1-based) whose inflow was read: the
    // rows of its elements' constant inflows.
    std::vector<std::array<float, 2>> reachWindow_;
    std::vector<uint8_t> reachWindowKnown_;
    // The reach of boundary j_ (a river element or a reach head), 0 when
    // it is neither.
    int32_t reachOfBlock() const;
    // Keeps the inflow window of the reach of the block in hand.
    void keepReachWindow();

    Series series_;
    Row scratch_;                // the row that following() decodes
    std::vector<float> levels_;  // geobgh
    // The level of water i (1 .. nl) at the start of the run that its
    // values give: a constant level, or the level row in force at the
    // start; below -1e35 when they give none (a rate).
    float levelAtStart(int32_t i, int32_t& status);
    std::vector<std::string> imports_;
};

int32_t SeriesReader::reachOfBlock() const {
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    if (j_ >= 1 && static_cast<size_t>(j_) <= reachOf_.size()) return reachOf_[static_cast<size_t>(j_ - 1)];
    const int32_t head = j_ - bc.ns - bc.nw - bc.nl;
    return head >= 1 && head <= bc.nf ? head : 0;
}

void SeriesReader::keepReachWindow() {
    const int32_t reach = reachOfBlock();
    if (reach < 1 || static_cast<size_t>(reach) >= reachWindow_.size()) return;
    reachWindow_[static_cast<size_t>(reach)] = {RIVER_INFLOW_WINDOW.t1, RIVER_INFLOW_WINDOW.t2};
    reachWindowKnown_[static_cast<size_t>(reach)] = 1;
}

void SeriesReader::warn(int32_t number, const CatValues& values, std::string_view field) {
    INPWAR(number, values, field, warnStatus_);
    warned_ = true;
}

void SeriesReader::keepCount(const Row& row) {
    const int32_t kind = record_[0], subKind = record_[1];
    if ((kind == 5 || kind == 6) && subKind >= 1 && subKind <= 3 && row_ >= 1)
        BOUNDARY_ROWS.counts.emplace(std::pair{j_, row.nb}, BoundaryRow{table_.name, row_, 0});
}

bool SeriesReader::inRange(double value, ValueRange range, std::string_view field) {
    if (VALUEINRANGE(field, value, range, warnStatus_)) return true;
    warned_ = true;
    return false;
}

// The value of a head that fills the pores (kind v) is the share of its
// cell's drainable water that it may bring, above 0 up to 1: more would
// fill more than the cell's pores. It is a share only while the boundary
// gives neither flow limit (qmin, qmax): with them the head holds hmax
// within them and takes no value.
void SeriesReader::drainableShare(double value) {
    const bool limitsGiven = BOUNDARY::realWord(record_[6]) > -1e35f || BOUNDARY::realWord(record_[7]) < 1e35f;
    if (limitsGiven) return;
    if (std::isfinite(value) && value > 0.0 && value <= 1.0) return;
    // The value as text in the form of the range's ends, as every refusal
    // of a value out of its range gives it.
    CatValues values;
    values.a("RANDWERT", 10).a(REFUSEDVALUETEXT(value), 12).r(0.0f).r(1.0f);
    INPWAR(3040, values, "randwert", INSTALL.language == 1 ? "above 0 up to 1" : "\374ber 0 bis 1", warnStatus_);
    warned_ = true;
}

std::string SeriesReader::display(int32_t j) const {
    std::string name = names_.name(j);
    return GEORBNAME(name, MODEL_SPOOL.codeForm);
}

std::string SeriesReader::timeText(float t) {
    return MODELTIMETEXT(t);
}

void SeriesReader::sequenceError(int32_t j, float t) {
    CatValues values;
    values.a(display(j), 16).a(timeText(t), 10);
    int32_t ignored = 0;
    CATMESS("INPUT", 651, values, ignored);
    warned_ = true;
}

RowKind SeriesReader::fetch(int32_t r, int32_t& status) {
    row_ = r;
    return TABLEROW(table_, r, status);
}

const std::string& SeriesReader::keyOf(int32_t& magnifier) {
    const auto& q = DBASE::REQUEST;
    const std::string& name = q[kName].textValue;
    const std::string& lupe = q[kLupe].textValue;
    const int32_t is = q[kIs].intValue, jz = q[kJz].intValue, mg = q[kMg].intValue;
    auto same = [](const char* kept, const std::string& text, size_t n) {
        for (size_t c = 0; c < n; ++c)
            if (kept[c] != (c < text.size() ? text[c] : ' ')) return false;
        return true;
    };
    auto& c = cache_;
    if (!c.valid || c.is != is || c.jz != jz || c.mg != mg || !same(c.name, name, 3) ||
        !same(c.lupe, lupe, 6)) {
        int32_t decodeStatus = 0;
        char code = ' ';
        GEOLUPRD(lupe, c.magnifier, code, decodeStatus);
        c.key = BOUNDARY::partName(BOUNDARY::stem(name), code, is, jz, mg, is != 0);
        for (size_t k = 0; k < 3; ++k) c.name[k] = k < name.size() ? name[k] : ' ';
        for (size_t k = 0; k < 6; ++k) c.lupe[k] = k < lupe.size() ? lupe[k] : ' ';
        c.is = is;
        c.jz = jz;
        c.mg = mg;
        c.valid = true;
    }
    magnifier = c.magnifier;
    return c.key;
}

bool SeriesReader::decode(Row& row, bool withKey) {
    const auto& q = DBASE::REQUEST;
    if (withKey) {
        row.key = keyOf(row.k);
    } else {
        row.k = cache_.magnifier;
    }
    if (row.k > MAGNIFIERS.count) {
        warn(575, CatValues(), "lupe");
        INPWARLINE(MAGNIFIERLINE(row.k));
    }
    row.is = q[kIs].intValue;
    row.jz = q[kJz].intValue;
    row.t = BOUNDARY::modelTime(q[kTime].realValue, q[kTime].textValue);
    // A time more than 100,000 years from the time origin is none that a
    // run reaches (beyond what a time of the run can hold it would make the
    // value's interpolation infinite).
    if (MODEL_TIME.timeUnit != 6 && !inRange(q[kTime].realValue, tableTimeRange(), "zeit")) return false;
    // A blank or impossible date would put the value at time 0.
    if (MODEL_TIME.timeUnit == 6 && !BOUNDARY::validDate(q[kTime].textValue)) {
        warn(400, CatValues(), "datum");
        return false;
    }
    row.nb = q[kNb].intValue;
    if (row.nb < 0) {
        warn(678, CatValues(), "nb");
        return false;
    }
    row.code = q[kHz].textValue.empty() ? ' ' : q[kHz].textValue[0];
    // A value beyond what the field can hold physically (the no-value mark
    // included) would give the step no finite solution.
    const double v = q[kValue].realValue;
    if (!inRange(v, row.code == 'h' ? kHeadRange : kFlowRange)) return false;
    row.v = static_cast<float>(v);
    row.conc.resize(static_cast<size_t>(nrho_));
    const double factor = BOUNDARY::concentrationFactor();
    for (int32_t c = 0; c < nrho_; ++c) {
        const auto& [valueSlot, powerSlot] = componentSlots_[static_cast<size_t>(c)];
        const double value = BOUNDARY::scaled(q[static_cast<size_t>(valueSlot)].realValue,
                                              q[static_cast<size_t>(powerSlot)].intValue);
        // With PHREEQC the last component is a pH (any value gives a
        // concentration); the others lie in what a water can carry.
        const bool pH = RUN.control.transport.pHLast() && c == nrho_ - 1;
        if (!pH && !inRange(value, kConcentrationRange, "mig" + std::to_string(c + 1))) return false;
        row.conc[static_cast<size_t>(c)] =
            pH
                ? static_cast<float>(TransportSettings::hydrogenIon(value))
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
        case 8:
            if (row.code == 'h') {
                if (!first) warn(620, CatValues(), "hz");
                value = kHeadFromStart;
            } else if (row.code == 'z') {
                value = kHeadZero;
            } else {
                value = row.v;
                if (row.v == 0.0f) warn(615, CatValues(), "randwert");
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
                warn(622, CatValues(), "hz");
            } else {
                value = row.v;
                control = 6;
                if (subKind == 5 || (subKind >= 1 && subKind <= 3 && record_[4] >= 1)) {
                    if (value < BOUNDARY::realWord(record_[8]) || value > BOUNDARY::realWord(record_[9])) {
                        // The block's boundary (rows after the first carry no name).
                        CatValues values;
                        values.a(previous_, 12);
                        warn(606, values);
                    }
                }
            }
            break;
        case 10:
            drainableShare(row.v);
            value = row.v;
            break;
        case 11:
        case 12:
        case 13:
            value = row.v;
            break;
        default:
            break;  // a kind cleared to 0 stores no value
    }
    keepCount(row);
    series_.add(row.t, value, control, row.nb, row.conc);
    blockRows_.push_back(row_);
}

bool SeriesReader::timesCount() {
    const bool transport = RUN.control.calculationKind >= 3;
    return RUN.control.flowRegime != 1 || transport;
}

bool SeriesReader::outsideTheRun(double t) {
    // The rows keep their times in single precision: the start and the end
    // as single precision holds them, where a row at the start of a run in
    // hours from 1900 at 3.8e9 s lay 128 s before it.
    const double start = static_cast<float>(MODEL_TIME.startTime);
    const double end = static_cast<float>(MODEL_TIME.runLength);
    const double tolerance = MODEL_TIME.tolerance;
    // A run without an end after its start (its end refused, INPUT 400) has
    // no span to compare with.
    if (!(end > start)) return false;
    return t > end + tolerance || (RUN.control.freshStart && t < start - tolerance);
}

void SeriesReader::sayOutside(int32_t count, int32_t row, float t) {
    CatValues values;
    values.a(display(j_), 16)
        .i(count)
        .a(timeText(static_cast<float>(MODEL_TIME.startTime)), 10)
        .a(timeText(static_cast<float>(MODEL_TIME.runLength)), 10)
        .i(row)
        .a(timeText(t), 10);
    int32_t shown = 0;
    CATMESS("INPUT", 3065, values, shown);
}

void SeriesReader::rowsOutsideTheRun(size_t first, size_t n) {
    if (!timesCount() || n != blockRows_.size()) return;
    int32_t outside = 0;
    size_t firstOutside = 0;
    for (size_t i = 0; i < n; ++i)
        if (outsideTheRun(series_.t[first + i]) && outside++ == 0) firstOutside = i;
    if (outside > 0) sayOutside(outside, blockRows_[firstOutside], series_.t[first + firstOutside]);
}

void SeriesReader::constantRowOutsideTheRun(const Row& row) {
    if (timesCount() && outsideTheRun(row.t)) sayOutside(1, row_, row.t);
}

void SeriesReader::close(int32_t& status) {
    Series& s = series_;
    const size_t first = blockStart_;
    // A stationary run takes the value at the end of the run.
    if (RUN.control.flowRegime == 1 && s.size() > first &&
        s.t.back() > MODEL_TIME.startTime + MODEL_TIME.tolerance) {
        const float end = static_cast<float>(MODEL_TIME.runLength);
        size_t nearest = first;
        for (size_t i = first + 1; i < s.size(); ++i)
            if (std::fabs(s.t[i] - end) < std::fabs(s.t[nearest] - end)) nearest = i;
        // Two rows with the value of that row and the concentrations of the
        // block's first two rows.
        const size_t second = std::min(first + 1, s.size() - 1);
        const float v = s.v[nearest];
        const int32_t code = s.code[nearest];
        const float nb = s.attributes ? s.nb[nearest] : 0.0f;
        std::vector<std::vector<float>> conc(s.conc.size());
        for (size_t k = 0; k < s.conc.size(); ++k) conc[k] = {s.conc[k][first], s.conc[k][second]};
        s.truncate(first);
        for (size_t i = 0; i < 2; ++i) {
            std::vector<float> c(conc.size());
            for (size_t k = 0; k < conc.size(); ++k) c[k] = conc[k][i];
            s.add(i == 0 ? static_cast<float>(MODEL_TIME.startTime) : end, v, code,
                  static_cast<int32_t>(nb), c);
        }
    }
    if (s.size() > first) {
        record_[4] = static_cast<int32_t>(first) + 1;
        record_[3] = static_cast<int32_t>(s.size() - first);
    }
    blockStart_ = s.size();
    blockRows_.clear();
    if (record_[2] != 0) BOUNDARY::writeRecord(georbg_, j_, record_, status);
}

void SeriesReader::constant(const Row& row, int32_t& status) {
    constantRowOutsideTheRun(row);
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
        case 8:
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
                    keepReachWindow();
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
            if (!riverHead()) warn(601);
            record_[2] = 3;
            const float q = static_cast<float>(row.v / rate_);
            // The window of the element's own reach, once its inflow was
            // read; else that of the reach read last.
            const int32_t reach = reachOfBlock();
            const bool own = reach >= 1 && reachWindowKnown_[static_cast<size_t>(reach)] != 0;
            const std::array<float, 2> window =
                own ? reachWindow_[static_cast<size_t>(reach)]
                    : std::array<float, 2>{RIVER_INFLOW_WINDOW.t1, RIVER_INFLOW_WINDOW.t2};
            series_.add(window[0], q, 9, row.nb, row.conc);
            series_.add(window[1], q, 9, row.nb, row.conc);
            set = false;
            break;
        }
        case 10:
            drainableShare(row.v);
            value = row.v;
            break;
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
        keepCount(row);
        for (int32_t c = 0; c < nrho_; ++c)
            record_[static_cast<size_t>(14 + c)] = BOUNDARY::wordOf(row.conc[static_cast<size_t>(c)]);
    }
    previous_.assign(12, ' ');
    close(status);
}

template <typename Use>
void SeriesReader::following(const std::string& key, Use use, int32_t& status) {
    Row& row = scratch_;
    while (next_ <= table_.records) {
        const RowKind kind = fetch(next_, status);
        if (status > 0) return;
        int32_t magnifier = 0;
        if (keyOf(magnifier) != key) return;
        if (kind == RowKind::Rejected) warned_ = true;
        if (!decode(row, false)) {
            ++next_;
            continue;
        }
        if (!use(row)) return;
        ++next_;
    }
}

void SeriesReader::timeDependent(Row& row, int32_t& status) {
    const int32_t kind0 = record_[0];
    // The record of the block's first row, for a message about the block.
    const int32_t firstRecord = next_ - 1;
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
                int32_t magnifier = 0;
                name = keyOf(magnifier);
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
            series_.add(times[static_cast<size_t>(i)], values[static_cast<size_t>(i)],
                        codes[static_cast<size_t>(i)], row.nb, none);
        if (j_ <= BOUNDARY_COUNTS.ns && name == row.key) imports_.push_back(row.key);
    } else if (row.code == 'r') {
        warn(1635);
    } else {
        if (kind0 == 9 && !riverHead()) warn(601);
        // The rows of the block.
        collect(row, true);
        bool full = false;
        following(
            row.key,
            [&](Row& next) {
                if ((next.is == 0 || next.jz == 0) && next.k != 0) warn(605);
                if (full) return true;
                if (series_.size() - blockStart_ >= static_cast<size_t>(kBlockRows)) {
                    warn(640);
                    full = true;
                    return true;
                }
                collect(next, false);
                return true;
            },
            status);
        if (status > 0) return;
        const Series& b = series_;
        const size_t first = blockStart_;
        const size_t n = b.size() - first;
        if (n == 1) {
            // One row: a constant series over the run.
            const int32_t kind = record_[0];
            if (kind != 10 && kind != 11) {
                // Named with the table, the record of its one row and the
                // row's time field.
                CatValues values;
                values.a(display(j_), 16);
                int32_t ignored = 0;
                CATMESS("INPUT", 631, values, ignored);
                INPWARLINE(placeLineOf(INPUTPLACE().table, firstRecord, timeColumn().name, "."));
                warned_ = true;
            }
            const float end = static_cast<float>(MODEL_TIME.runLength);
            series_.repeat(first, b.t[first] < end ? end : b.t[first] + 86400.0f);
        }
        for (size_t i = first + 1; i < first + n; ++i)
            if (!(b.t[i] > b.t[i - 1])) sequenceError(j_, b.t[i]);
        rowsOutsideTheRun(first, n);
        if (record_[0] == 5 && record_[1] == 4 && b.size() > first) {
            RIVER_INFLOW_WINDOW.t1 = b.t[first];
            RIVER_INFLOW_WINDOW.t2 = b.t.back();
            keepReachWindow();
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

// Step 1: the request table and the table itself; false when it cannot be
// opened.
bool SeriesReader::open(int32_t& status) {
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    nrho_ = std::clamp(RUN.control.transport.nrho, 0, 15);
    rate_ = BOUNDARY::rateFactor();
    series_.conc.assign(static_cast<size_t>(nrho_), {});
    series_.attributes = bc.nw >= 1;

    table_ = tableOfEntry(kRoutine, entry_);
    table_.stream = true;
    INPUTFIELDS::Fields fields(table_.name);
    fields.add(kSeriesFields.current().fields());
    componentSlots_.clear();
    for (int32_t c = 1; c <= nrho_; ++c) {
        const std::string value = "mig" + std::to_string(c);
        componentSlots_.push_back(
            {fields.add(value, kFieldReal, false), fields.add(value + "e", kFieldInteger, false)});
    }
    fields.add("com", kFieldText, false);
    INPUTFIELDS::request(table_, fields);
    // The operating count of a well: a model with wells needs it (left
    // out, it would be 0 for every well, which then pumps nothing).
    REQUESTFIELD(table_, kNb, {"nb", kFieldInteger, bc.nw >= 1});
    // The concentrations of the components that the run does not carry.
    for (int32_t c = nrho_ + 1; c <= 15; ++c) {
        table_.unused.push_back("mig" + std::to_string(c));
        table_.unused.push_back("mig" + std::to_string(c) + "e");
    }
    TABLEOPEN(table_, status);
    if (status > 0) return false;
    // Room for every row of the table, so that the series do not move while
    // they grow (constant river inflows and one-row series add a few).
    series_.reserve(static_cast<size_t>(table_.records) + 1024);
    return true;
}

void SeriesReader::fail() {
    TABLEABANDON();
    CATERR(kRoutine);
}

// Steps 2 to 6: the well factor tables, the boundary names into the
// caller's buffer, the reach of every river element.
void SeriesReader::prepare(int32_t& status) {
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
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
    if (status > 0) return;
    for (int32_t j = 1; j <= std::min<int32_t>(names_.size(), static_cast<int32_t>(buffer_.size() / 12)); ++j)
        for (size_t c = 0; c < 12; ++c)
            buffer_[static_cast<size_t>(j - 1) * 12 + c] = static_cast<std::byte>(names_.name(j)[c]);
    georbg_ = MEMNR(ARR::georbg);
    // The reach of every river element, from its column of "geoflu".
    reachHead_.assign(static_cast<size_t>(bc.nf) + 1, 0);
    reachWindow_.assign(static_cast<size_t>(bc.nf) + 1, {0.0f, 0.0f});
    reachWindowKnown_.assign(static_cast<size_t>(bc.nf) + 1, 0);
    reachOf_.assign(static_cast<size_t>(std::max(bc.nfe, 0)), 0);
    const int32_t geoflu = MEMNR(ARR::geoflu);
    if (geoflu > 0 && bc.nfe >= 1) {
        std::vector<float> flows(6 * static_cast<size_t>(bc.nfe));
        MEMRDR(geoflu, flows, status);
        if (status > 0) return;
        for (size_t c = 0; c < static_cast<size_t>(bc.nfe); ++c) {
            const int32_t j = BOUNDARY::wordOf(flows[6 * c + 1]);
            if (j >= 1 && j <= bc.nfe) reachOf_[static_cast<size_t>(j - 1)] = BOUNDARY::wordOf(flows[6 * c]);
        }
    }
}

// Steps 7 to 29: every row of the table, block by block. The blocks of
// river elements whose reach has not had its rows yet (its initial head,
// its inflow) are read after the last row, so that the rows of a reach
// may stand before or after those of its elements.
void SeriesReader::readRows(int32_t& status) {
    bool blockValid = false;
    next_ = 1;
    while (next_ <= table_.records) {
        readRow(blockValid, status);
        if (status > 0) return;
    }
    deferring_ = false;
    // (No progress while the waiting blocks are read: the line stays at
    // the end of the table.)
    const bool quiet = table_.quiet;
    table_.quiet = true;
    for (const int32_t first : deferred_) {
        // The block: its first row and the rows after it of its boundary.
        fetch(first, status);
        if (status > 0) break;
        int32_t magnifier = 0;
        const std::string key = keyOf(magnifier);
        next_ = first;
        previous_.assign(12, ' ');
        while (next_ <= table_.records) {
            readRow(blockValid, status);
            if (status > 0 || next_ > table_.records) break;
            fetch(next_, status);
            if (status > 0 || keyOf(magnifier) != key) break;
        }
        if (status > 0) break;
    }
    table_.quiet = quiet;
}

void SeriesReader::readRow(bool& blockValid, int32_t& status) {
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const RowKind kind = fetch(next_++, status);
    if (status > 0) return;
    if (kind == RowKind::Rejected) {
        warned_ = true;
        return;
    }
    if (kind == RowKind::Template) return;
    Row row;
    if (!decode(row)) return;
    bool firstOfBlock = false;
    if (row.key != previous_) {
        // A new block.
        previous_ = row.key;
        firstOfBlock = true;
        j_ = names_.find(row.key);
        blockValid = j_ > 0 && georbg_ > 0;
        if (!blockValid) {
            if (!MODEL_SECTION.subModel) {
                warn(600, CatValues(), "name|lupe|is|jz|mg");
                INPWARLINE(english() ? " The boundary table " + BOUNDARY_ROWS.table +
                                           " has no boundary of this name and cell."
                                     : " Die Randtabelle " + BOUNDARY_ROWS.table +
                                           " hat keine Randbedingung dieses Namens und dieser Zelle.");
            }
            return;
        }
        BOUNDARY::readRecord(georbg_, j_, record_, status);
        if (status > 0) return;
        // A river element before the rows of its reach: its block waits
        // for the end of the table.
        if (deferring_ && -record_[0] == 9 && !riverHead()) {
            deferred_.push_back(row_);
            blockValid = false;
            return;
        }
        if (record_[0] > 0 && record_[2] == 1) {
            // A constant boundary that has its row already: this row is a
            // further one, and the boundary keeps the first.
            warn(610);
            INPWARLINE(english() ? " The boundary is constant (zeit k) and takes one row of values, which it has: "
                                   "this row is a further one. A series of rows takes zeit s, p or t."
                                 : " Die Randbedingung ist konstant (zeit k) und nimmt eine Zeile von Werten, "
                                   "die sie hat: diese Zeile ist eine weitere. Eine Reihe von Zeilen nimmt zeit s, "
                                   "p oder t.");
            blockValid = false;
            return;
        }
        if (record_[0] > 0) warn(610);
        record_[0] = -record_[0];
    } else if (!blockValid) {
        // The further rows of a boundary that does not exist, or of a block
        // read later.
        return;
    }
    const int32_t subKind = record_[1];
    if (firstOfBlock && row.code == 'a' && subKind >= 1 && subKind <= 3) {
        wellFactors(row, status);
        return;
    }
    if (firstOfBlock && row.code == 'a' && subKind == 4) {
        // The initial head of a river reach.
        record_[5] = BOUNDARY::wordOf(std::max(row.v, BOUNDARY::realWord(record_[11])));
        reachHead_[static_cast<size_t>(j_ - bc.ns - bc.nw - bc.nl)] = 1;
        BOUNDARY::writeRecord(georbg_, j_, record_, status);
        return;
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
        return;
    }
    // By the time behaviour.
    if (record_[2] == 1) {
        constant(row, status);
    } else if (record_[2] >= 2) {
        timeDependent(row, status);
    } else {
        close(status);
    }
}

// Step 30: boundaries still expecting values, waters without an initial
// level.
void SeriesReader::reportMissing(int32_t& status) {
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    std::vector<int32_t> record;
    // The values lack in this table as a whole: the place is the row of the
    // boundary table that defines the boundary, and the line after the
    // message names this table.
    const std::string values = table_.name;
    DBASE::CURRENT_RECORD.assign(DBASE::kMaxRecordLength, ' ');
    const auto missing = [&](int32_t number, int32_t j, const std::string& english,
                             const std::string& german) {
        const BoundaryRow row = boundaryRow(j);
        PLACETABLE(row.table.empty() ? values : row.table, row.record);
        CatValues text;
        boundaryPlace(text, names_.name(j), MODEL_SPOOL.codeForm);
        warn(number, text, "name|lupe|is|jz|mg");
        // A second row of a boundary's name and cell: the values of the
        // name go to the first.
        const BoundaryRow first = boundaryRow(row.sameAs);
        if (row.sameAs > 0 && first.record > 0) {
            const std::string record = std::to_string(first.record);
            INPWARLINE(SeriesReader::english()
                           ? " Its name and cell are those of the boundary of record " + record + " of " +
                                 first.table + ", which takes the values of the name."
                           : " Ihr Name und ihre Zelle sind die der Randbedingung von Satz " + record +
                                 " in " + first.table + ", die die Werte des Namens nimmt.");
            return;
        }
        INPWARLINE(SeriesReader::english() ? english : german);
    };
    for (int32_t j = 1; j <= std::min(bc.sum(), names_.size()) && georbg_ > 0; ++j) {
        BOUNDARY::readRecord(georbg_, j, record, status);
        if (status > 0) return;
        if (record[0] >= 0) continue;
        missing(670, j, " The values table " + values + " gives it no values.",
                " Die Werttabelle " + values + " gibt ihr keine Werte.");
    }
    for (int32_t i = bc.nw + 1; i <= bc.nw + bc.nl; ++i) {
        float& level = levels_[static_cast<size_t>(i - 1)];
        if (level >= -1e35f) continue;
        // A water held at a level from the start starts at that level.
        level = levelAtStart(i - bc.nw, status);
        if (status > 0) return;
        if (level >= -1e35f) continue;
        missing(681, bc.ns + i, " Its block belongs in the values table " + values + ".",
                " Sein Block geh\xF6rt in die Werttabelle " + values + ".");
    }
}

float SeriesReader::levelAtStart(int32_t i, int32_t& status) {
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    std::vector<int32_t> record;
    BOUNDARY::readRecord(georbg_, bc.ns + bc.nw + i, record, status);
    if (status > 0 || record[0] <= 0) return kNoValue;
    // A constant level (kind 6: a level whatever its row's letter).
    if (record[2] == 1) return record[0] == 6 ? BOUNDARY::realWord(record[5]) : kNoValue;
    const int32_t count = record[3], first = record[4];
    if (count < 1 || first < 1 || static_cast<size_t>(first + count - 1) > series_.size()) return kNoValue;
    // The row in force at the start: the last one not after it, else the
    // first; a level row (code 6) gives the level, linearly towards the
    // next level row where the series is linear.
    const size_t a = static_cast<size_t>(first - 1), b = a + static_cast<size_t>(count);
    const float start = static_cast<float>(MODEL_TIME.startTime);
    size_t r = a;
    for (size_t k = a; k < b && series_.t[k] <= start + MODEL_TIME.tolerance; ++k) r = k;
    if (series_.code[r] != 6) return kNoValue;
    float v = series_.v[r];
    if (record[2] == 2 && r + 1 < b && series_.code[r + 1] == 6 && series_.t[r] < start &&
        series_.t[r + 1] > series_.t[r])
        v += (series_.v[r + 1] - v) * (start - series_.t[r]) / (series_.t[r + 1] - series_.t[r]);
    return v;
}

// Steps 31 to 33: the named arrays.
void SeriesReader::defineArrays(int32_t& status) {
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    auto define = [&](std::string_view name, const std::vector<float>& values) {
        BOUNDARY::defineReals(name, values, status);
        return status <= 0;
    };
    if (!levels_.empty() && !define(ARR::geobgh, levels_)) return;
    for (std::string_view name : {ARR::gngrbn, ARR::gngtg, ARR::gnght, ARR::gngqt, ARR::gngqf}) {
        const int32_t index = MEMNR(name);
        if (index > 0) MEMDEL(index, status);
        if (status > 0) return;
    }
    if (!imports_.empty()) {
        int32_t index = 0;
        MEMDEF(ARR::gngimpo, 1, 12, static_cast<int32_t>(imports_.size()), 0, 0, 0, index, status);
        std::string text;
        for (const std::string& n : imports_) text += n;
        if (status <= 0) MEMWC1(index, text, 1, static_cast<int32_t>(imports_.size()), status);
        if (status > 0) return;
    }
    const Series& r = series_;
    if (!define(ARR::georst, r.t) || !define(ARR::georfw, r.v)) return;
    BOUNDARY::defineIntegers(ARR::geohq, r.code, status);
    if (status > 0) return;
    if (bc.nw >= 1 && !define(ARR::geornb, r.nb)) return;
    if (nrho_ >= 1) {
        const int32_t rows = static_cast<int32_t>(r.size());
        int32_t index = MEMNR(ARR::georfe);
        if (rows == 0) {
            if (index > 0) MEMDEL(index, status);
        } else {
            MEMDEF(ARR::georfe, 4, 4, rows, nrho_, 0, 0, index, status);
            for (int32_t c = 1; c <= nrho_ && status <= 0; ++c)
                MEMWR2(index, r.conc[static_cast<size_t>(c - 1)], 1, rows, c, c, status);
        }
    }
}

void SeriesReader::run(int32_t& status) {
    if (!open(status)) return;
    prepare(status);
    if (status <= 0) readRows(status);
    if (status > 0) return fail();
    TABLECLOSE(table_, status);
    if (status > 0) return;
    reportMissing(status);
    if (status <= 0) defineArrays(status);
    if (status > 0) return fail();
    status = warned_ ? -1 : 0;
}

}  // namespace

void READRAB(Folder, Folder, int32_t& entry, std::span<std::byte> names, int32_t& status) {
    status = 0;
    SeriesReader reader(entry, names);
    reader.run(status);
}

void BOUNDARYVALUESMISSING(int32_t& status) {
    status = 0;
    const int32_t georbg = MEMNR(ARR::georbg);
    if (georbg == 0) return;
    BOUNDARY::NameIndex names;
    names.load(status);
    if (status > 0) return CATERR("readrab");
    int32_t count = 0;
    std::string first;
    std::vector<int32_t> record;
    for (int32_t j = 1; j <= std::min(BOUNDARY_COUNTS.sum(), names.size()); ++j) {
        BOUNDARY::readRecord(georbg, j, record, status);
        if (status > 0) return CATERR("readrab");
        if (record[0] >= 0) continue;
        if (count++ == 0) first = names.name(j);
    }
    if (count == 0) return;
    PLACEKEYWORD("#rabe-d", 0);
    DBASE::CURRENT_RECORD.assign(DBASE::kMaxRecordLength, ' ');
    CatValues values;
    boundaryPlace(values.i(count), first, MODEL_SPOOL.codeForm);
    INPWAR(3103, values, status);
    if (status > 0) return CATERR("readrab");
    status = -1;
}
