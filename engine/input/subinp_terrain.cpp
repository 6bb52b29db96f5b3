// The terrain table: per cell the terrain height "geogel" and the number of
// the recharge function "geogwi", for the global grid and every magnifier
// (a magnifier first takes its parent cells' values). A table with a time
// field is time-dependent: the first row of a cell gives its initial values
// and every row before the model end becomes a terrain change record.
//
// The table lists the global rows first, then the rows of each magnifier in
// ascending number; the record counter passes from the global part to the
// part of each magnifier.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "build_input.h"
#include "foundation/base/caterror.h"
#include "change_list.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_grid.h"
#include "subinp_readers.h"
#include "foundation/base/messagepath.h"

namespace {

// The fields: the cell, its ground level and recharge function, the row's
// time in a time-dependent table (a date in a run in calendar dates, else a
// time), com.
constexpr auto kCellFields = std::to_array<FieldRequest>({{"lupe", kFieldText, true},
                                                          {"is", kFieldInteger, true},
                                                          {"jz", kFieldInteger, true},
                                                          {"mg", kFieldInteger, false},
                                                          {"gel", kFieldReal, true},
                                                          {"igwf", kFieldInteger, true}});
constexpr auto kComField = std::to_array<FieldRequest>({{"com", kFieldText, false}});
constexpr INPUTFIELDS::List kUntimedFields{TABLEFIELDS::join(kCellFields, kComField)};
constexpr auto kTimedFields = INPUTFIELDS::timedList(kCellFields, kComField);
constexpr int32_t kLupe = kUntimedFields.slot("lupe"), kIs = kUntimedFields.slot("is"),
                  kJz = kUntimedFields.slot("jz"), kMg = kUntimedFields.slot("mg"),
                  kGel = kUntimedFields.slot("gel"), kIgwf = kUntimedFields.slot("igwf"),
                  kTime = kTimedFields.timeSlot();
static_assert(kTimedFields.slot("igwf") == kIgwf);

bool validFunction(int32_t number) {
    return number >= 1 && number <= 999999;
}

class TerrainReader {
  public:
    TerrainReader(bool timed, const char* routine) : timed_(timed), routine_(routine) {}
    void read(int32_t& entry, int32_t& status);

  private:
    void warn(int32_t number, int32_t& status, const CatValues& values = CatValues{}) {
        INPWAR(number, values, status);
        mark_ = true;
    }
    // The row time of a time-dependent table at the model start or later;
    // false for a row to pass over (no time: warning 551; after the end).
    bool time(float& value, int32_t& status);
    void globalRows(std::vector<float>& heights, std::vector<int32_t>& numbers, int32_t& status);
    void magnifierRows(int32_t k, int32_t& status);
    void record(int32_t row, float time, int32_t k, int32_t is, int32_t jz, int32_t mg, int32_t number,
                float height);
    // The cell of the row in grid g; false after warning 556 for a number
    // outside 1..999999 or a cell outside the grid.
    bool rowCell(const GridShape& g, int32_t& is, int32_t& jz, int32_t& mg, int32_t& status);

    const bool timed_;
    const char* routine_;
    InputTable t_;
    int32_t counter_ = 0;
    bool mark_ = false;
    bool named_ = false;  // the table routines have added the reader's name
    bool layerless_ = false;  // the table has no field mg (warned once)
    std::vector<ChangeRecord> records_;
    std::vector<int32_t> rows_;  // the record of each in the table
};

bool TerrainReader::time(float& value, int32_t& status) {
    value = rowTime(kTime, true);
    if (isMissing(value)) {
        warn(551, status);
        return false;
    }
    return true;
}

void TerrainReader::record(int32_t row, float time, int32_t k, int32_t is, int32_t jz, int32_t mg,
                           int32_t number, float height) {
    const double start = MODEL_TIME.startTime;
    if (static_cast<double>(time) < start + MODEL_TIME.tolerance) time = static_cast<float>(start);
    ChangeRecord r;
    r.time = time;
    INDEXPK(1, r.key, k, is, jz, mg);
    r.kf = -1.0f;
    r.gwn = static_cast<float>(number);
    r.h = kMissing;
    r.gel = height;
    records_.push_back(r);
    rows_.push_back(row);
}

bool TerrainReader::rowCell(const GridShape& g, int32_t& is, int32_t& jz, int32_t& mg, int32_t& status) {
    is = DBASE::REQUEST[kIs].intValue;
    jz = DBASE::REQUEST[kJz].intValue;
    mg = DBASE::REQUEST[kMg].intValue;
    if (layerless_) return false;
    if (validFunction(DBASE::REQUEST[kIgwf].intValue) && g.contains(is, jz, mg)) return true;
    // The warning names the first field that is wrong and what it allows
    // (a row must name its layer: an absent or empty mg is none).
    struct Key {
        const char* field;
        int32_t value, high;
    };
    const Key keys[] = {{"IGWF", DBASE::REQUEST[kIgwf].intValue, 999999}, {"IS", is, g.m}, {"JZ", jz, g.n}, {"MG", mg, g.l}};
    for (const Key& key : keys) {
        if (key.value >= 1 && key.value <= key.high) continue;
        INPWAR(556, CatValues{}, key.field, allowedRange(1.0, key.high), status);
        mark_ = true;
        return false;
    }
    warn(556, status);
    return false;
}

void TerrainReader::globalRows(std::vector<float>& heights, std::vector<int32_t>& numbers, int32_t& status) {
    const GridShape g = gridShape(0);
    const double end = MODEL_TIME.runLength - MODEL_TIME.tolerance;
    counter_ = t_.records;
    for (int32_t i = 1; i <= t_.records; ++i) {
        const RowKind kind = TABLEROW(t_, i, status);
        if (status > 0) {
            named_ = true;
            return;
        }
        if (kind == RowKind::Rejected) mark_ = true;
        if (kind != RowKind::Use) continue;
        int32_t k = 0;
        if (!rowMagnifier(kLupe, k)) {
            warn(570, status);
            if (status > 0) return;
            continue;
        }
        const int32_t number = DBASE::REQUEST[kIgwf].intValue;
        float when = 0.0f;
        if (timed_) {
            if (!time(when, status)) {
                if (status > 0) return;
                continue;
            }
            if (!validFunction(number)) {
                warn(556, status);
                if (status > 0) return;
                continue;
            }
            if (static_cast<double>(when) > end) continue;
        }
        if (k != 0) {
            // The rows of the magnifiers begin: this one is read again.
            counter_ = i - 1;
            return;
        }
        int32_t is = 0, jz = 0, mg = 0;
        if (!rowCell(g, is, jz, mg, status)) {
            if (status > 0) return;
            continue;
        }
        // A change of a global cell that a magnifier divides has no cell to
        // act on (the magnifier's cells are the model's there); a table
        // without time gives its values to the magnifier's cells.
        if (timed_ && parentOfMagnifier(is, jz, mg, status)) {
            mark_ = true;
            if (status > 0) return;
            continue;
        }
        const float height = static_cast<float>(DBASE::REQUEST[kGel].realValue);
        const size_t c = g.at(is, jz, mg);
        const bool set = !isMissing(heights[c]);
        if (timed_) {
            record(i, when, 0, is, jz, mg, number, height);
            if (set) continue;  // the first row of a cell gives its initial values
        } else if (set && (heights[c] != height || numbers[c] != number)) {
            warn(557, status);
            if (status > 0) return;
        }
        heights[c] = height;
        numbers[c] = number;
        BUILD_INPUT.highestRechargeFunction = std::max(BUILD_INPUT.highestRechargeFunction, number);
    }
}

void TerrainReader::magnifierRows(int32_t k, int32_t& status) {
    const GridShape g = gridShape(k);
    const std::string heightName = gridArrayName(ARR::geogel, k);
    const std::string numberName = gridArrayName(ARR::geogwi, k);
    // The magnifier's values in a block of its own (warning 10 and the end
    // of the input when the work area has no room for them).
    const int64_t words = (g.cells() * 4 + 7) / 8;
    auto areas = OPENREADERBLOCK("readtel", {8 * words, 8 * words}, status);
    if (status > 0) return CATERR("readtel");
    const std::span<float> heights = areaAs<float>(areas[0]).first(static_cast<size_t>(g.cells()));
    const std::span<int32_t> numbers = areaAs<int32_t>(areas[1]).first(static_cast<size_t>(g.cells()));
    [&]() {
        MEMRDR(MEMNR(heightName), heights, status);
        if (status == 0) MEMRDI(MEMNR(numberName), numbers, status);
        if (status > 0) return;
        const double end = MODEL_TIME.runLength - MODEL_TIME.tolerance;
        while (counter_ < t_.records) {
            ++counter_;
            const RowKind kind = TABLEROW(t_, counter_, status);
            if (status > 0) return;
            if (kind == RowKind::Rejected) mark_ = true;
            if (kind != RowKind::Use) continue;
            int32_t row = 0;
            if (!rowMagnifier(kLupe, row) || row > MAGNIFIERS.count) {
                warn(570, status);
                if (status > 0) return;
                continue;
            }
            if (row >= 1 && !magnifierInUse(row)) {
                // A magnifier that a sub-model dropped is passed over.
                if (MODEL_SECTION.subModel) continue;
                warn(570, status);
                if (status > 0) return;
                continue;
            }
            if (row != k) {
                if (row < k) {
                    CatValues values;
                    values.a(shortenedPath(t_.path), 64);
                    warn(180, status, values);
                    if (status > 0) return;
                }
                --counter_;
                return;
            }
            float when = 0.0f;
            if (timed_ && !time(when, status)) {
                if (status > 0) return;
                continue;
            }
            const int32_t number = DBASE::REQUEST[kIgwf].intValue;
            int32_t is = 0, jz = 0, mg = 0;
            if (!rowCell(g, is, jz, mg, status)) {
                if (status > 0) return;
                continue;
            }
            if (timed_ && static_cast<double>(when) > end) continue;
            const float height = static_cast<float>(DBASE::REQUEST[kGel].realValue);
            const size_t c = g.at(is, jz, mg);
            const bool set = !isMissing(heights[c]);
            if (timed_) {
                record(counter_, when, k, is, jz, mg, number, height);
                // A cell that holds a value (inherited or from a row before)
                // keeps it.
                if (set) continue;
            } else if (set && numbers[c] > 0 && (heights[c] != height || numbers[c] != number)) {
                warn(557, status);
                if (status > 0) return;
            }
            heights[c] = height;
            numbers[c] = number;
            BUILD_INPUT.highestRechargeFunction = std::max(BUILD_INPUT.highestRechargeFunction, number);
        }
    }();
    if (status == 0) {
        // Inherited numbers were negative while the rows were read.
        for (int32_t& n : numbers) n = std::abs(n);
        MEMWTR(MEMNR(heightName), heights, status);
        if (status == 0) MEMWTI(MEMNR(numberName), numbers, status);
    }
    int32_t closeStatus = 0;
    AREABCLS("readtel", closeStatus);
    if (status > 0) CATERR("readtel");
}

void TerrainReader::read(int32_t& entry, int32_t& status) {
    status = 0;
    const GridShape g = gridShape(0);
    std::vector<float> heights(static_cast<size_t>(g.cells()), kMissing);
    std::vector<int32_t> numbers(static_cast<size_t>(g.cells()), 0);
    BUILD_INPUT.rechargeIdentifiers = true;
    BUILD_INPUT.highestRechargeFunction = 0;
    t_ = tableOfEntry(routine_, entry);
    t_.stream = true;
    if (!timed_) INPUTFIELDS::request(t_, kUntimedFields);
    else INPUTFIELDS::request(t_, kTimedFields);
    TABLEOPEN(t_, status);
    if (status > 0) return;
    if (DBASE::DBFIELDL("mg") == 0) {
        // A row names its cell with its layer: a table without the field
        // names no cell. One warning about the table; its rows give nothing.
        INPWARAT(556, CatValues{}, t_.name, 0, "", "MG", allowedRange(1.0, g.l), status);
        if (status > 0) return TABLEABANDON();
        mark_ = true;
        layerless_ = true;
    }
    const auto fail = [&]() {
        TABLEABANDON();
        if (!named_) CATERR(routine_);
    };
    records_.reserve(timed_ ? static_cast<size_t>(t_.records) : 0);
    globalRows(heights, numbers, status);
    if (status > 0) return fail();
    writeReals(ARR::geogel, g.m, g.n, g.l, heights, status);
    if (status == 0) writeIntegers(ARR::geogwi, g.m, g.n, g.l, numbers, status);
    if (status > 0) return fail();
    const int32_t count = std::min(MAGNIFIERS.count, kMagnifierRecords);
    // Every magnifier first takes its parent cells' heights and numbers, the
    // numbers negative while no row of the magnifier has set them.
    for (int32_t k = 1; k <= count; ++k) {
        if (!magnifierInGrid(k)) continue;
        const GridShape mg = gridShape(k);
        std::vector<float> ownHeights(static_cast<size_t>(mg.cells()));
        std::vector<int32_t> ownNumbers(static_cast<size_t>(mg.cells()));
        inheritValues(k, std::span<const float>(heights), std::span<float>(ownHeights));
        inheritValues(k, std::span<const int32_t>(numbers), std::span<int32_t>(ownNumbers));
        for (int32_t& n : ownNumbers) n = -n;
        writeReals(gridArrayName(ARR::geogel, k), mg.m, mg.n, mg.l, ownHeights, status);
        if (status == 0) writeIntegers(gridArrayName(ARR::geogwi, k), mg.m, mg.n, mg.l, ownNumbers, status);
        if (status > 0) {
            CATERR("readteli");
            return fail();
        }
    }
    for (int32_t k = 1; k <= count; ++k) {
        if (!magnifierInGrid(k)) continue;
        magnifierRows(k, status);
        if (status > 0) return fail();
    }
    if (timed_) {
        // The records of a time-dependent parameter table read before keep
        // their place, without terrain values; the terrain records follow.
        if (CHANGE_LIST.allocated) {
            for (ChangeRecord& r : CHANGE_LIST.records) {
                r.gel = 0.0f;
                r.gwn = -100.0f;
            }
            CATMESS("INPUT", 3017, CatValues().a(CHANGE_LIST.table, 12), status);
            if (status > 0) return fail();
        }
        CHANGE_LIST.allocated = true;
        for (size_t j = 0; j < records_.size(); ++j) ADDCHANGE(records_[j], t_.name, rows_[j]);
        if (!CHANGE_LIST.records.empty()) BUILD_INPUT.timeDependentParameters = true;
    }
    TABLECLOSE(t_, status);
    if (status > 0) return;
    status = mark_ || t_.rejected > 0 ? -1 : 0;
    if (status < 0 && BUILD_INPUT.highestRechargeFunction == 0) BUILD_INPUT.terrainRefused = true;
}

}  // namespace

void SELKTTERR(Folder data, Folder shared, int32_t& entry, int32_t& status) {
    const std::string path = entryTablePath(entry);
    DBASE::DBOPENR(path, status);
    if (status > 0) return CATERR("selktterr");
    const bool timed = DBASE::DBFIELDL(MODEL_TIME.timeUnit == 6 ? "datum" : "zeit") > 0;
    DBASE::DBCLOS(status);
    if (status > 0) return CATERR("selktterr");
    RUN.control.terrain = true;
    RUN.control.terrainTime = timed;
    if (timed) {
        READTERZ(data, shared, entry, status);
    } else {
        READTER(data, shared, entry, status);
    }
    if (status > 0) CATERR("selktterr");
}

void READTER(Folder, Folder, int32_t& entry, int32_t& status) {
    TerrainReader(false, "readter").read(entry, status);
}

void READTERZ(Folder, Folder, int32_t& entry, int32_t& status) {
    TerrainReader(true, "readterz").read(entry, status);
}
