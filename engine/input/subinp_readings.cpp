// The readings of the observation wells ("#pebe-d").
//
// Each row of the table is one reading of one well: time, head, optionally
// a discharge, a weight and one concentration per transported component,
// each with a one-character valuation. The rows of one well follow each
// other in time order and form the well's series. Of every series the part
// from a year before the time origin to a year after the run's end (the run
// itself in a PEST run) is stored: the times in the named array "geopst",
// the concentrations in "geogfw" (positions x components), the rest in the
// well's measurement record, and the series' place in "geopst" in its
// location record. A reading without time is the well's measured head
// without time instead, which steady runs and protection targets take.
//
// The rows are read once, in order: a row either continues the series being
// collected (same well) or ends it and is looked at on its own. Wells are
// found by name through a hash table of the location records, so a table of
// n rows for w wells is read in O(n + w) table lookups; "geopst" and
// "geogfw" grow by doubling.
//
// Blocks of one well that are split by rows of other wells lose readings:
// a later block replaces the series of the earlier one, or, when only rows
// of unknown or ignored wells lie between them, is passed over. Either way
// the reader says so with INPUT 930 (the sort order of the readings is
// wrong), once per such block.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/dbase/dbopen.h"
#include "dummy_wells.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/storage.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_readers.h"
#include "subinp_transport.h"
#include "foundation/base/utilit90.h"

namespace {

using MESSSTELLEN::kNoValue;
using MESSSTELLEN::kNoValueLimit;

constexpr int32_t kSeriesLimit = 60000;     // readings of one series
constexpr double kTimeOffset = 31557600.0;  // one year around the run
// Plausible heads: those of the input's head range. A reading of a
// mountain (1,200 m) or of a deep mine (-600 m) is a reading like any other.
constexpr float kLowestHead = static_cast<float>(kHeadRange.low);
constexpr float kHighestHead = static_cast<float>(kHeadRange.high);
constexpr int32_t kFirstPositions = 500;  // "geopst" at its definition

// The slots of the fields: the well's name (or its external name), the
// time column, the head and its valuation, the discharge and its
// valuation, the weight, per component its concentration, the
// concentration's power of ten and its valuation.
struct ReadingSlots {
    int32_t name = 0, time = 0, head = 0, headValuation = 0, discharge = 0, dischargeValuation = 0, weight = 0;
    std::vector<std::array<int32_t, 3>> concentration;
};

// The table's fields, requested, and their slots; false after a fault of
// the list (status positive).
bool readingFields(InputTable& t, bool external, int32_t components, ReadingSlots& slots, int32_t& status) {
    INPUTFIELDS::Fields f(t.name);
    const std::string_view name = external ? "name_ext" : "name";
    const FieldRequest time = timeColumn();
    f.add(name, kFieldText, true);
    f.add(time.name, time.type, time.required);
    f.add(std::to_array<FieldRequest>({{"h", kFieldReal, true},
                                       {"bew", kFieldText, false},
                                       {"q", kFieldReal, false},
                                       {"bq", kFieldText, false},
                                       {"wichtung", kFieldReal, false}}));
    auto component = [](const char* stem, int32_t k, const char* tail) {
        return stem + std::to_string(k) + tail;
    };
    for (int32_t k = 1; k <= components; ++k) {
        f.add(component("mig", k, ""), kFieldReal, false);
        f.add(component("mig", k, "e"), kFieldInteger, false);
        f.add(component("bm", k, ""), kFieldText, false);
    }
    f.add("com", kFieldText, false);
    slots.name = f.slot(name, status);
    slots.time = f.slot(time.name, status);
    slots.head = f.slot("h", status);
    slots.headValuation = f.slot("bew", status);
    slots.discharge = f.slot("q", status);
    slots.dischargeValuation = f.slot("bq", status);
    slots.weight = f.slot("wichtung", status);
    slots.concentration.clear();
    for (int32_t k = 1; k <= components; ++k)
        slots.concentration.push_back({f.slot(component("mig", k, ""), status),
                                       f.slot(component("mig", k, "e"), status),
                                       f.slot(component("bm", k, ""), status)});
    if (status > 0) return false;
    INPUTFIELDS::request(t, f);
    return true;
}

// One reading as the row gives it.
struct Reading {
    std::string name;   // 16 characters
    float time = 0.0f;  // model seconds
    bool zero = false;  // zeit exactly 0, or a blank date
    float head = kNoValue;
    char headValuation = ' ';
    float discharge = kNoValue;
    char dischargeValuation = ' ';
    bool hasDischarge = false;  // a discharge, or an explicit zero discharge
    float weight = 1.0f;
    std::vector<float> concentration;  // per component
    std::string concentrationValuation;
};

char firstCharacter(int32_t slot) {
    const std::string& t = DBASE::REQUEST[static_cast<size_t>(slot)].textValue;
    return t.empty() ? ' ' : t[0];
}
double realAt(int32_t slot) {
    return DBASE::REQUEST[static_cast<size_t>(slot)].realValue;
}

void takeReading(const ReadingSlots& slots, int32_t components, Reading& r) {
    r.name = FIXEDTEXT::fit(INPUTFIELDS::field(slots.name).textValue, 16);
    if (MODEL_TIME.timeUnit == 6) {
        r.zero = FIXEDTEXT::isBlank(INPUTFIELDS::field(slots.time).textValue);
    } else {
        r.zero = realAt(slots.time) == 0.0;
    }
    r.time = fieldTime(slots.time);
    const double h = realAt(slots.head);
    r.head = h == 0.0 ? kNoValue : static_cast<float>(h);
    r.headValuation = firstCharacter(slots.headValuation);
    r.dischargeValuation = firstCharacter(slots.dischargeValuation);
    const double q = realAt(slots.discharge);
    r.hasDischarge = q != 0.0 || r.dischargeValuation == '0';
    // The flow units m3/s, m3/min, m3/h and m3/d are per second, minute,
    // hour and day: the time units of the same codes.
    r.discharge = q != 0.0         ? static_cast<float>(q / timeUnitFactor(MODEL_TIME.flowUnit))
                  : r.hasDischarge ? 0.0f
                                   : kNoValue;
    const double w = realAt(slots.weight);
    r.weight = w == 0.0 ? 1.0f : static_cast<float>(w);
    r.concentration.assign(static_cast<size_t>(components), kNoValue);
    r.concentrationValuation.assign(static_cast<size_t>(components), ' ');
    for (int32_t k = 1; k <= components; ++k) {
        const auto& [mantissa, power, valuation] = slots.concentration[static_cast<size_t>(k - 1)];
        const float c =
            scaledValue(realAt(mantissa), INPUTFIELDS::field(power).intValue, concentrationFactor());
        if (c != 0.0f) r.concentration[static_cast<size_t>(k - 1)] = c;
        r.concentrationValuation[static_cast<size_t>(k - 1)] = firstCharacter(valuation);
    }
}

bool implausible(const Reading& r) {
    return r.headValuation == ' ' && r.head > kNoValueLimit &&
           (r.head < kLowestHead || r.head > kHighestHead);
}

// The readings of one well while they are collected.
struct Series {
    int32_t well = 0;  // 1-based; 0 while no series is collected
    std::vector<float> time, head, discharge, weight;
    std::vector<int32_t> records;  // the record of each reading
    std::string firstText;         // the text of the first record
    std::string headValuation, dischargeValuation;
    std::vector<std::vector<float>> concentration;  // per component
    std::vector<std::string> concentrationValuation;

    int32_t size() const { return static_cast<int32_t>(time.size()); }
    void start(int32_t j, int32_t components) {
        well = j;
        time.clear();
        head.clear();
        discharge.clear();
        weight.clear();
        records.clear();
        firstText = DBASE::CURRENT_RECORD;
        headValuation.clear();
        dischargeValuation.clear();
        concentration.resize(static_cast<size_t>(components));
        concentrationValuation.resize(static_cast<size_t>(components));
        for (auto& c : concentration) c.clear();
        for (auto& c : concentrationValuation) c.clear();
    }
    void append(const Reading& r, float t) {
        time.push_back(t);
        head.push_back(r.head);
        discharge.push_back(r.discharge);
        weight.push_back(r.weight);
        records.push_back(INPUTPLACE().record);
        headValuation.push_back(r.headValuation);
        dischargeValuation.push_back(r.dischargeValuation);
        for (size_t k = 0; k < concentration.size(); ++k) {
            concentration[k].push_back(r.concentration[k]);
            concentrationValuation[k].push_back(r.concentrationValuation[k]);
        }
    }
};

// The state of one call.
class ReadingsReader {
  public:
    ReadingsReader(InputTable& table, bool pestMode)
        : t_(table),
          pest_(pestMode),
          components_(std::clamp(RUN.control.transport.nrho, 0, kMaxComponents)) {}

    // Index of the location records by external name (the first of equal
    // names).
    void indexWells() {
        HASH_TABLE_INSTRUCTION::INITALIZE_HASH(wells_, MESSSTELLEN::nmess);
        for (int32_t j = 1; j <= MESSSTELLEN::nmess; ++j) {
            const std::string& name = MESSSTELLEN::MESSORT.record[static_cast<size_t>(j - 1)].name;
            if (!HASH_TABLE_INSTRUCTION::HAS_KEY_HASH_STR(wells_, name))
                HASH_TABLE_INSTRUCTION::SET_STR_INT_HASH(wells_, name, j);
        }
    }

    // The weights a reading can have: what the observation lines of the
    // identification's files write (F7.3) as a weight above 0.
    static constexpr ValueRange kReadingWeightRange{0.0005, 999.999};

    void row(int32_t& status) {
        // A date that is written but impossible is no reading at time 0: the
        // row is not taken. (A blank date stands for a reading without time.)
        float time = 0.0f;
        if (MODEL_TIME.timeUnit == 6 && !FIXEDTEXT::isBlank(INPUTFIELDS::field(slots_.time).textValue) &&
            !FIELDTIME(slots_.time, time, status)) {
            t_.warned = true;
            return;
        }
        takeReading(slots_, components_, reading_);
        // A weight below 0 would turn the fit around, one that the
        // identification's files write as 0.000 (below 0.0005) or cannot
        // write in their 7 columns (above 999.999) leaves the fit without
        // its observations, and the no-value mark written as a measured
        // head is no reading (INPUT 3040); a blank weight (0) is 1, a blank
        // head (0) stands for none.
        const double head = realAt(slots_.head);
        if (!VALUEINRANGE("wichtung", reading_.weight, kReadingWeightRange, status) ||
            (head != 0.0 && reading_.headValuation == ' ' && !VALUEINRANGE("h", head, kHeadRange, status))) {
            t_.warned = true;
            return;
        }
        const std::string previous = previous_;
        previous_ = reading_.name;
        if (series_.well > 0) {
            if (pest_ && reading_.headValuation != ' ') return;
            if (reading_.name == seriesName()) {
                collect(status);
                return;
            }
            store(status);
            if (status > 0) return;
        }
        scan(previous, status);
    }

    // Stores the series still collected at the end of the table.
    void finish(int32_t& status) {
        if (series_.well > 0) store(status);
    }

    int32_t storedReadings() const { return nextFree_ - 1; }

    // The slots of the table's fields, which its request fills.
    ReadingSlots& slots() { return slots_; }

  private:
    ReadingSlots slots_;
    const std::string& seriesName() const {
        return MESSSTELLEN::MESSORT.record[static_cast<size_t>(series_.well - 1)].name;
    }
    MESSSTELLEN::T_MESSORT& well(int32_t j) {
        return MESSSTELLEN::MESSORT.record[static_cast<size_t>(j - 1)];
    }

    void warn(int32_t number, const CatValues& values, int32_t& status, std::string_view field = {}) {
        INPWAR(number, values, field, status);
        t_.warned = true;
    }
    // The fields of the well's name and of the time, as the table has them.
    const std::string& nameField() const { return INPUTFIELDS::field(slots_.name).name; }
    const std::string& timeField() const { return INPUTFIELDS::field(slots_.time).name; }

    // A row that no series takes.
    void scan(const std::string& previous, int32_t& status) {
        if (implausible(reading_)) {
            warn(938, CatValues(), status);
            return;
        }
        if (reading_.hasDischarge) dischargeStore_ = true;
        if (reading_.name == lastFound_) {
            // A block of the last well found, parted from its first block by
            // rows of wells that are not known.
            if (previous != lastFound_) {
                warn(930, CatValues(), status, nameField());
            } else if (timelessFirst_ && !timelessNoted_) {
                // The rows after a first reading without time: its head
                // without time is the well's measured head, they are not
                // read (said once, at the first of them).
                INPWARGOESON(3074, CatValues().a(reading_.name, 16), timeField(), status);
                timelessNoted_ = true;
            }
            return;
        }
        int32_t j = 0;
        bool missing = true;
        HASH_TABLE_INSTRUCTION::GET_STR_INT_HASH(wells_, reading_.name, j, &missing);
        if (missing) {
            if (HASH_TABLE_INSTRUCTION::DIM_HASH(DUMMY_WELLS) > 0 &&
                HASH_TABLE_INSTRUCTION::HAS_KEY_HASH_STR(DUMMY_WELLS, reading_.name))
                return;
            warn(920, CatValues().a(reading_.name, 16), status, nameField());
            INPWARLINE(OBSERVATIONWELLLINE());
            return;
        }
        lastFound_ = reading_.name;
        timelessFirst_ = timelessNoted_ = false;
        if (reading_.zero) {
            MESSSTELLEN::T_MESSORT& w = well(j);
            if (RUN.control.flowRegime == 1 || w.namkop.find("schutzziel") != std::string::npos) {
                if (w.count > 0) {
                    // An earlier block gave the well readings with time:
                    // they are its measured heads.
                    INPWARGOESON(3075, CatValues().a(reading_.name, 16).r(reading_.head), timeField(), status);
                    return;
                }
                w.value = reading_.head;
                w.valueWeight = reading_.weight;
                w.count = 0;
                timelessFirst_ = true;
            } else {
                // A zeit of exactly 0 in a well's first row is no time: the
                // warning says so and how a reading at the start is given.
                warn(696, CatValues(), status, timeField());
            }
            return;
        }
        series_.start(j, components_);
        append(reading_.time, status);
    }

    // A further row of the well whose series is collected.
    void collect(int32_t& status) {
        if (implausible(reading_)) {
            warn(938, CatValues(), status);
            return;
        }
        bool timed = !reading_.zero;
        std::string internal = well(series_.well).namkop;
        UNCAPSLK(internal);
        const bool target = internal.find("schutzziel") != std::string::npos;
        // zeit 0 is time 0, except for a protection target.
        if (MODEL_TIME.timeUnit != 6 && reading_.zero) timed = internal != FIXEDTEXT::fit("schutzziel", 12);
        if (!timed) {
            // A reading without time after readings with time: they are
            // the well's measured heads, and the head without time is not
            // used (a steady run and a protection target take heads without
            // time; elsewhere it is refused as in a well's first row).
            if (RUN.control.flowRegime == 1 || target)
                INPWARGOESON(3075, CatValues().a(reading_.name, 16).r(reading_.head), timeField(), status);
            else
                warn(696, CatValues(), status, timeField());
            return;
        }
        if (series_.size() >= kSeriesLimit) {
            warn(640, CatValues(), status);
            if (status > 0) return;
            series_.start(series_.well, components_);
        }
        append(reading_.time, status);
    }

    void append(float time, int32_t& status) {
        series_.append(reading_, time);
        if (!reading_.hasDischarge) return;
        dischargeStore_ = true;
        if (FIXEDTEXT::isBlank(well(series_.well).namkop)) {
            warn(936, CatValues(), status);
            if (status > 0) return;
        }
        // Counted as a warning; the reading is kept.
        if (reading_.headValuation != ' ') INPWAR(937, CatValues(), status);
    }

    // Tells the first reading of the series whose time does not follow its
    // predecessor's.
    void checkOrder() {
        const std::vector<float>& time = series_.time;
        for (size_t i = 1; i < time.size(); ++i) {
            if (time[i] > time[i - 1]) continue;
            std::string text(10, ' ');
            if (MODEL_TIME.timeUnit == 6) {
                float value = time[i];
                GEODAT(text, value, 2);
            } else {
                GETENCOD(static_cast<float>(time[i] / timeUnitFactor(MODEL_TIME.timeUnit)), text);
            }
            int32_t ignored = 0;
            CATMESS("INPUT", 651, CatValues().a(seriesName(), 16).a(text, 10), ignored);
            if (i < series_.records.size())
                INPWARLINE(placeLineOf(INPUTPLACE().table, series_.records[i], timeField()));
            t_.warned = true;
            return;
        }
    }

    void store(int32_t& status) {
        checkOrder();
        const int32_t j = series_.well;
        series_.well = 0;
        const std::vector<float>& time = series_.time;
        const double from = TIME_ORIGIN - (pest_ ? 0.0 : kTimeOffset);
        const double to = MODEL_TIME.runLength + (pest_ ? 0.0 : kTimeOffset);
        size_t first = 0;
        while (first < time.size() && !(time[first] >= from)) ++first;
        size_t end = time.size();
        while (end > 0 && !(time[end - 1] <= to)) --end;
        if (first >= end) return;
        const int32_t m = static_cast<int32_t>(end - first);

        MESSSTELLEN::T_PEGBEW& p = MESSSTELLEN::PEGBEW.record[static_cast<size_t>(j - 1)];
        if (p.heads) {
            // A second series of the well: named at its first record.
            const InputPlace kept = INPUTPLACE();
            const std::string text = DBASE::CURRENT_RECORD;
            PLACETABLE(kept.table, series_.records.empty() ? 0 : series_.records.front());
            DBASE::CURRENT_RECORD = series_.firstText;
            warn(930, CatValues(), status, nameField());
            INPUTPLACE() = kept;
            DBASE::CURRENT_RECORD = text;
        }
        if (status > 0) return;
        MESSSTELLEN::T_MESSORT& w = well(j);
        if (w.value > kNoValueLimit) {
            // A head without time of an earlier row beside these readings
            // with time: they are the well's measured heads (named at the
            // first of them).
            const InputPlace kept = INPUTPLACE();
            const std::string text = DBASE::CURRENT_RECORD;
            PLACETABLE(kept.table, series_.records.empty() ? 0 : series_.records.front());
            DBASE::CURRENT_RECORD = series_.firstText;
            INPWARGOESON(3075, CatValues().a(w.name, 16).r(w.value), timeField(), status);
            INPUTPLACE() = kept;
            DBASE::CURRENT_RECORD = text;
            if (status > 0) return;
        }
        w.first = nextFree_;
        w.count = m;

        const bool granted = storageGranted("", status, [&] {
            p.heads = std::vector<float>(series_.head.begin() + first, series_.head.begin() + end);
            p.weights = std::vector<float>(series_.weight.begin() + first, series_.weight.begin() + end);
            p.headValuations = series_.headValuation.substr(first, end - first);
            if (dischargeStore_) {
                p.discharges =
                    std::vector<float>(series_.discharge.begin() + first, series_.discharge.begin() + end);
                p.dischargeValuations = series_.dischargeValuation.substr(first, end - first);
            } else {
                p.discharges.reset();
                p.dischargeValuations.reset();
            }
            if (components_ > 0) {
                std::string valuations;
                for (const std::string& v : series_.concentrationValuation)
                    valuations += v.substr(first, end - first);
                p.componentValuations = std::move(valuations);
            }
        });
        if (!granted) return;

        reserve(nextFree_ + m - 1, m, status);
        if (status > 0) return;
        const int32_t lo = nextFree_;
        const int32_t hi = nextFree_ + m - 1;
        MEMWR1(MEMNR(ARR::geopst), std::span<const float>(time.data() + first, static_cast<size_t>(m)), lo, hi,
               status);
        for (int32_t k = 1; k <= components_ && status <= 0; ++k) {
            const std::vector<float>& c = series_.concentration[static_cast<size_t>(k - 1)];
            MEMWR2(MEMNR(ARR::geogfw), std::span<const float>(c.data() + first, static_cast<size_t>(m)), lo, hi,
                   k, k, status);
        }
        if (status > 0) return;
        nextFree_ += m;
    }

    // Makes "geopst" (and "geogfw" with components) hold at least `needed`
    // positions: defined with max(m, 500) positions, grown to twice their
    // size or to the need.
    void reserve(int32_t needed, int32_t m, int32_t& status) {
        int32_t positions = 0;
        const int32_t index = MEMNR(ARR::geopst);
        if (index > 0) {
            int32_t length = 0, d2 = 0, d3 = 0, d4 = 0;
            MEMDIM(index, length, positions, d2, d3, d4, status);
            if (status > 0) return;
        }
        if (index == 0) {
            define(std::max(m, kFirstPositions), status);
        } else if (needed > positions || (components_ > 0 && MEMNR(ARR::geogfw) == 0)) {
            resize(needed > positions ? std::max(needed, 2 * positions) : positions, status);
        }
    }

    void define(int32_t positions, int32_t& status) {
        int32_t index = 0;
        MEMDEF(ARR::geopst, MEMORYMOD::kReal, 4, positions, 0, 0, 0, index, status);
        if (status <= 0 && components_ > 0)
            MEMDEF(ARR::geogfw, MEMORYMOD::kReal, 4, positions, components_, 0, 0, index, status);
    }

  public:
    // Gives "geopst" and "geogfw" the number of positions, keeping their
    // values, through the temporary "&inppew".
    void resize(int32_t positions, int32_t& status) {
        const auto one = [&](const char* name, int32_t d2) {
            const int32_t old = MEMNR(name);
            if (old == 0) {
                int32_t index = 0;
                MEMDEF(name, MEMORYMOD::kReal, 4, positions, d2, 0, 0, index, status);
                return;
            }
            int32_t copy = 0;
            MEMDEF("&inppew", MEMORYMOD::kReal, 4, positions, d2, 0, 0, copy, status);
            if (status <= 0) MEMCOP(old, copy, status);
            int32_t index = 0;
            if (status <= 0) MEMDEF(name, MEMORYMOD::kReal, 4, positions, d2, 0, 0, index, status);
            if (status <= 0) MEMCOP(MEMNR("&inppew"), index, status);
            if (status <= 0) MEMDEL(MEMNR("&inppew"), status);
        };
        one(ARR::geopst, 0);
        if (status <= 0 && components_ > 0) one(ARR::geogfw, components_);
    }

  private:
    InputTable& t_;
    bool pest_;
    int32_t components_;
    HASH_TABLE_INSTRUCTION::HASH_TABLE wells_;
    Reading reading_;
    Series series_;
    std::string lastFound_ = std::string(16, ' ');
    std::string previous_ = std::string(16, ' ');
    bool dischargeStore_ = false;
    // The last well found began with a reading without time; the rows of
    // it that follow were said to be passed over.
    bool timelessFirst_ = false, timelessNoted_ = false;
    int32_t nextFree_ = 1;
};

}  // namespace

void READMESB(Folder, Folder, int32_t& entry, bool pestMode, int32_t& status) {
    status = 0;
    if (!MESSSTELLEN::MESSORT.allocated) {
        // Without the observation wells' keyword, the warning names it.
        if (SPOOLENTRY("#pest-d") == 0) {
            PLACEKEYWORD("#pest-d", 0);
            DBASE::CURRENT_RECORD.assign(DBASE::kMaxRecordLength, ' ');
        }
        INPWAR(910, CatValues(), status);
        if (status > 0) {
            CATERR("readmesb");
            return;
        }
        status = -1;
        return;
    }
    MESSSTELLEN::ALLOCPEGBEW(MESSSTELLEN::nmess, status);
    if (status > 0) {
        CATERR("readmesb");
        return;
    }
    // Positions of an earlier call point into readings that this call
    // replaces.
    for (MESSSTELLEN::T_MESSORT& w : MESSSTELLEN::MESSORT.record) {
        w.first = 0;
        w.count = 0;
    }
    InputTable t = tableOfEntry("readmesb", entry);
    t.stream = true;
    const int32_t components = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    // The concentrations of the components that the run does not carry (all
    // of them in a run without transport) are readings of nothing the run
    // computes: not read, and named so once (not taken for misspellings).
    for (int32_t k = components + 1; k <= kMaxComponents; ++k)
        for (const char* tail : {"", "e"}) t.unused.push_back("mig" + std::to_string(k) + tail);
    for (int32_t k = components + 1; k <= kMaxComponents; ++k) t.unused.push_back("bm" + std::to_string(k));
    ReadingsReader reader(t, pestMode);
    READTABLE(
        t,
        [&](int32_t& s) {
            // (A table with neither name is refused by name_ext, as its
            // page names it first.)
            const bool external = DBASE::DBFIELDL("name_ext") > 0 || DBASE::DBFIELDL("name") == 0;
            if (!readingFields(t, external, components, reader.slots(), s)) return;
            reader.indexWells();
        },
        [&](int32_t, int32_t& s) { reader.row(s); }, status);
    if (status <= 0) {
        reader.finish(status);
        if (status > 0) CATERR("readmesb");
    }
    HASH_TABLE_INSTRUCTION::DESTROY_HASH(DUMMY_WELLS);
    if (status > 0) return;
    const int32_t stored = reader.storedReadings();
    if (stored > 0) {
        reader.resize(stored + 1, status);
        if (status > 0) {
            CATERR("readmesb");
            return;
        }
    }
    status = READERSTATUS(t);
}
