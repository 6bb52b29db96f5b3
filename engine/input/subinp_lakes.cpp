// The relations of the standing waters, above all residual pit lakes
// ("#restlo", "#open-c"): READREST stores the level-area relation of every
// lake in "geofst" (levels), "geofre" (areas) and "geozre" (loss rates),
// notes it in the lake's boundary record, keeps the lake-wide values in the
// lake records and raises the lower head limit and the initial level to the
// lowest level of the relation.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "climate_stations.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "lakes.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_section.h"
#include "foundation/register/no_value.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_boundary.h"
#include "subinp_readers.h"
#include "foundation/register/model_spool.h"
#include "subinp_reader.h"
#include "waters_list.h"

namespace {

constexpr std::string_view kRoutine = "readrest";
// The levels between which a water without an area lies, m.
constexpr float kNoAreaLevel = 1e5f;
constexpr float kLossUnit = 1e-9f;   // loss rates are given in 1e-9 per second
constexpr float kLevelStep = 0.05f;  // the zero-area point lies this much below an area

// The fields of the relation table.
constexpr INPUTFIELDS::List kFields{std::to_array<FieldRequest>({{"name", kFieldText, true},
                                                                {"hres", kFieldReal, true},
                                                                {"flaeche", kFieldReal, true},
                                                                {"fexp", kFieldInteger, false},
                                                                {"zehr", kFieldReal, false},
                                                                {"rla", kFieldReal, false},
                                                                {"fevap", kFieldReal, false},
                                                                {"iklim", kFieldInteger, false},
                                                                {"com", kFieldText, false}})};
constexpr int32_t kName = kFields.slot("name"), kHres = kFields.slot("hres"), kFlaeche = kFields.slot("flaeche"),
                  kFexp = kFields.slot("fexp"), kZehr = kFields.slot("zehr"), kRla = kFields.slot("rla"),
                  kFevap = kFields.slot("fevap"), kIklim = kFields.slot("iklim");

// The values of a relation row.
struct RelationRow {
    float h = 0.0f, a = 0.0f, zehr = 0.0f, rla = 0.0f, fevap = 1.0f;
    int32_t iklim = 0;
    std::string stem;
};

// What the steps of READREST share: the waters' place among the boundary
// records, the relation points of the water being read and the relations of
// all waters, one after the other.
struct LakeRead {
    explicit LakeRead(int32_t& s) : status(s) {}
    int32_t& status;
    BoundaryCounts bc{};
    int32_t firstWater = 0, lastWater = 0;
    BOUNDARY::NameIndex names;
    int32_t georbg = 0, geobgh = 0;
    std::vector<float> levels;
    bool hasRla = false;
    std::string tableName;  // the table's file name, for the messages
    bool warned = false;
    int32_t warnStatus = 0;
    // The water being read.
    int32_t j = 0;
    bool skip = false;
    std::vector<float> pointLevel, pointArea, pointLoss;
    size_t evaporationStart = 0;  // its first factor in the lake's list
    float global = 1.0f;          // the factor of its global row
    std::string previous = std::string(12, ' ');
    std::vector<int32_t> record;
    std::vector<float> geofst, geofre, geozre;

    void warn(int32_t number, std::string_view text) {
        CatValues values;
        values.a(text, 4);
        INPWAR(number, values, warnStatus);
        warned = true;
    }
    void addPoint(float h, float a, float loss) {
        pointLevel.push_back(h);
        pointArea.push_back(a);
        pointLoss.push_back(loss);
    }
    LakeRecord& lake() { return LAKES[static_cast<size_t>(j - bc.ns - bc.nw - 1)]; }
    bool prepare();
    RelationRow row();
    void closeWater();
    bool newWater(const RelationRow& r);
    void furtherRow(const RelationRow& r);
    bool finish();
};

// The lakes' values of a table read before go, and the initial levels are
// read; false after a failure (status positive).
bool LakeRead::prepare() {
    bc = BOUNDARY_COUNTS;
    firstWater = bc.ns + bc.nw + 1;
    lastWater = bc.ns + bc.nw + bc.nl;
    if (static_cast<int32_t>(LAKES.size()) < bc.nl) LAKES.resize(static_cast<size_t>(bc.nl));
    for (LakeRecord& l : LAKES) {
        l.fixedArea = 0.0f;
        l.fixedLoss = 0.0f;
        l.noLoss = false;
        l.climateStation = 0;
    }
    names.load(status);
    georbg = MEMNR(ARR::georbg);
    geobgh = MEMNR(ARR::geobgh);
    levels.assign(static_cast<size_t>(bc.nw + bc.nl), kNoValue);
    if (status <= 0 && bc.nl >= 1) MEMRDR(geobgh, levels, status);
    return status <= 0;
}

// The values of the record read last, with the warnings of their ranges.
RelationRow LakeRead::row() {
    using INPUTFIELDS::field;
    RelationRow r;
    r.h = static_cast<float>(field(kHres).realValue);
    const int32_t fexp = field(kFexp).intValue;
    const float flaeche = static_cast<float>(field(kFlaeche).realValue);
    r.a = fexp == 0 ? flaeche : flaeche * std::pow(10.0f, static_cast<float>(fexp));
    r.zehr = static_cast<float>(field(kZehr).realValue);
    r.rla = static_cast<float>(field(kRla).realValue);
    r.fevap = static_cast<float>(field(kFevap).realValue);
    r.iklim = field(kIklim).intValue;
    const std::string name4 = FIXEDTEXT::fit(field(kName).textValue, 4);
    if (r.rla < 0.0f || r.rla > 100.0f) warn(2350, name4);
    r.rla /= 100.0f;
    if (r.fevap < 0.0f || r.fevap > 10.0f) warn(2450, name4);
    if (r.fevap == 0.0f) r.fevap = 1.0f;
    r.stem = BOUNDARY::headName(field(kName).textValue);
    return r;
}

// The relation of the water read so far: checked, stored after the others
// and noted in its boundary record.
void LakeRead::closeWater() {
    const int32_t n = static_cast<int32_t>(pointLevel.size());
    if (n < 1 || j < 1) return;
    LakeRecord& l = lake();
    const std::string stem = previous.substr(0, 3);
    if (n == 1) warn(685, stem);
    for (size_t i = 1; i < pointLevel.size(); ++i) {
        if (pointLevel[i - 1] >= pointLevel[i]) warn(695, stem);
        if (pointArea[i - 1] > pointArea[i]) warn(695, stem);
    }
    float limit = BOUNDARY::realWord(record[8]);
    if (limit > kNoValueLimit) {
        limit = std::max(limit, pointLevel[0]);
        record[8] = BOUNDARY::wordOf(limit);
        float& initial = levels[static_cast<size_t>(j - bc.ns - 1)];
        if (limit > initial) initial = limit;
    }
    const int32_t s = static_cast<int32_t>(geofst.size()) + 1;
    geofst.insert(geofst.end(), pointLevel.begin(), pointLevel.end());
    geofre.insert(geofre.end(), pointArea.begin(), pointArea.end());
    geozre.insert(geozre.end(), pointLoss.begin(), pointLoss.end());
    record[10] = n;
    record[11] = s;
    BOUNDARY::writeRecord(georbg, j, record, status);
    l.lowestLevel = pointLevel[0];
    l.relation = true;
    if (global != 1.0f) {
        // A factor per point and a global one exclude each other.
        for (size_t i = evaporationStart; i < l.evaporation.size(); ++i) {
            if (l.evaporation[i] != 1.0f) {
                warn(2460, stem);
            } else {
                l.evaporation[i] = global;
            }
        }
    }
    pointLevel.clear();
    pointArea.clear();
    pointLoss.clear();
}

// The first row of a water: its first relation row or its global row;
// false after a failure (status positive).
bool LakeRead::newWater(const RelationRow& r) {
    closeWater();
    if (status > 0) return false;
    previous = r.stem;
    j = 0;
    skip = false;
    global = 1.0f;
    j = names.find(r.stem, firstWater, lastWater);
    if (j == 0 || georbg == 0) {
        skip = true;
        if (!MODEL_SECTION.subModel) {
            INPWAR(680, CatValues(), warnStatus);
            warned = true;
        }
        return true;
    }
    BOUNDARY::readRecord(georbg, j, record, status);
    if (status > 0) return false;
    LakeRecord& l = lake();
    evaporationStart = l.evaporation.size();
    if (r.h != 0.0f) {
        // The first relation row; its zero-area point below it.
        addPoint(r.h, 0.0f, 0.0f);
        l.evaporation.push_back(r.fevap);
        if (r.a != 0.0f) {
            addPoint(r.h + kLevelStep, r.a, r.zehr * kLossUnit);
            l.evaporation.push_back(r.fevap);
        }
        return true;
    }
    // The global row of the lake.
    l.fixedArea = r.a;
    l.fixedLoss = r.zehr * kLossUnit;
    if (r.zehr == 0.0f) l.noLoss = true;
    if (hasRla && CLIMATE_STATIONS.read) {
        if (r.rla != 0.0f) {
            l.runoff = r.rla;
        } else if (RUN.control.rlLan) {
            l.runoff = RUN.control.rlLanFraction;
        } else {
            warn(2400, r.stem.substr(0, 3));
            // What the lake lacks, and where it is given.
            CatValues values;
            values.a(r.stem.substr(0, 3), 4).a(tableName, 13);
            int32_t shown = 0;
            CATMESS("INPUT", 2401, values, shown);
        }
    } else {
        l.runoff = RUN.control.rlLanFraction;
    }
    global = r.fevap;
    l.climateStation = r.iklim > 0 ? r.iklim : 1;
    // A lake kept out of its own balance takes no climate, and a station
    // takes none without the evaporation table: said, the run goes on.
    CatValues values;
    values.a(r.stem.substr(0, 3), 4).a(tableName, 13);
    if (l.noLoss && EVAPORATION_SERIES.read) {
        INPWARGOESON(2405, values, "zehr", warnStatus);
    } else if (r.iklim > 0 && !EVAPORATION_SERIES.read) {
        INPWARGOESON(2406, values, "iklim", warnStatus);
    }
    return true;
}

// A further row of the same water: a point of its relation.
void LakeRead::furtherRow(const RelationRow& r) {
    if (skip) return;
    LakeRecord& l = lake();
    float level = r.h;
    if (pointLevel.empty() && r.a != 0.0f) {
        // The global row came first: a zero-area point below the area.
        addPoint(level, 0.0f, 0.0f);
        l.evaporation.push_back(r.fevap);
        level += kLevelStep;
    }
    addPoint(level, r.a, r.a == 0.0f ? 0.0f : r.zehr * kLossUnit);
    l.evaporation.push_back(r.fevap);
}

// The relations stored, the initial levels written back, the lakes with too
// short a relation named and their climate stations checked; false after a
// failure (status positive, the routine on the traceback).
bool LakeRead::finish() {
    for (LakeRecord& l : LAKES) {
        if (l.evaporation.empty()) continue;
        l.evaporation.push_back(l.evaporation.back());
        l.evaporation.shrink_to_fit();
    }
    auto define = [&](std::string_view name, const std::vector<float>& values) {
        if (!values.empty() && status <= 0) BOUNDARY::defineReals(name, values, status);
    };
    define(ARR::geofst, geofst);
    define(ARR::geofre, geofre);
    define(ARR::geozre, geozre);
    if (status <= 0 && bc.nl >= 1) MEMWTR(geobgh, levels, status);
    if (status > 0) return false;
    // Lakes with too short a relation.
    for (int32_t w = firstWater; w <= lastWater; ++w) {
        BOUNDARY::readRecord(georbg, w, record, status);
        if (status > 0) return false;
        if (record[10] < 3) warn(685, names.name(w).substr(0, 3));
    }
    // The climate stations of the lakes.
    if (EVAPORATION_SERIES.read) {
        for (const LakeRecord& l : LAKES) {
            const int32_t c = l.climateStation;
            if (c < 1 || (CLIMATE_STATIONS.holds(c) && EVAPORATION_SERIES.holds(c))) continue;
            CatValues values;
            values.i(c);
            INPWAR(890, values, status);
            if (status <= 0) status = 4;
            return false;
        }
    }
    status = warned ? -1 : 0;
    return true;
}

}  // namespace

void READREST(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    LakeRead read(status);
    if (!read.prepare()) {
        CATERR(kRoutine);
        return;
    }
    InputTable table = tableOfEntry(kRoutine, entry);
    table.stream = true;
    INPUTFIELDS::request(table, kFields);
    TABLEOPEN(table, status);
    if (status > 0) return;
    read.hasRla = DBASE::DBFIELDL("rla") > 0;
    read.tableName = FIXEDTEXT::trimRight(table.name);
    auto fail = [&]() {
        TABLEABANDON();
        CATERR(kRoutine);
    };
    for (int32_t r = 1; r <= table.records; ++r) {
        const RowKind kind = TABLEROW(table, r, status);
        if (status > 0) return;
        if (kind == RowKind::Rejected) read.warned = true;
        if (kind != RowKind::Use) continue;
        const RelationRow row = read.row();
        if (row.stem != read.previous) {
            // A new water.
            if (!read.newWater(row)) return fail();
            continue;
        }
        // A further row of the same water.
        read.furtherRow(row);
    }
    read.closeWater();
    if (status > 0) return fail();
    TABLECLOSE(table, status);
    if (status > 0) return;
    if (!read.finish()) CATERR(kRoutine);
}

namespace {

// Whether water w (1 .. nl) keeps its level whatever flows in and out: held
// at a level throughout (kind 6 in every row), without a limit of its flow
// that would free its level, and joined to no other water or river by the
// waters table (whose exchange its area takes).
bool heldAtItsLevel(int32_t w, const std::vector<int32_t>& record, int32_t& status) {
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    if (record[0] != 6) return false;
    if (BOUNDARY::realWord(record[6]) > kNoValueLimit || BOUNDARY::realWord(record[7]) < -kNoValueLimit) return false;
    if (record[2] != 1 && record[3] >= 1) {
        const int32_t codes = MEMNR(ARR::geohq);
        if (codes == 0) return false;
        std::vector<int32_t> c(static_cast<size_t>(record[3]));
        MEMRI1(codes, c, record[4], record[4] + record[3] - 1, status);
        if (status > 0) return false;
        if (std::any_of(c.begin(), c.end(), [](int32_t code) { return code != 6; })) return false;
    }
    const int32_t head = bc.ns + bc.nw + w;
    return std::none_of(WATERS.begin(), WATERS.end(),
                        [&](const WatersRecord& r) { return r.water == w || r.node == head; });
}

// The table of #restlo as the control data set names it, or its standard
// name.
std::string relationTable(int32_t& entryRecord) {
    entryRecord = 0;
    for (int32_t k = 1; k <= kSpoolSlots; ++k) {
        const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(k)];
        if (e.key7() == "#eof   ") break;
        if (primaryKeyword(e.key7()) == "#restlo" && e.sw[0] != ' ') {
            entryRecord = e.row;
            return FIXEDTEXT::trimRight(e.table);
        }
    }
    return FIXEDTEXT::trimRight(MODEL_SPOOL.tablePrefix) + "rest.dbf";
}

}  // namespace

void WATERSWITHOUTRELATION(int32_t& status) {
    status = 0;
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const int32_t georbg = MEMNR(ARR::georbg);
    if (bc.nl < 1 || georbg == 0) return;
    if (LAKES.size() < static_cast<size_t>(bc.nl)) LAKES.resize(static_cast<size_t>(bc.nl));
    BOUNDARY::NameIndex names;
    names.load(status);
    if (status > 0) return CATERR(kRoutine);
    // The relations read, to which those of the held waters are added.
    std::vector<float> levels, areas, losses;
    for (const auto& [name, values] : {std::pair{ARR::geofst, &levels}, {ARR::geofre, &areas}, {ARR::geozre, &losses}}) {
        const int32_t index = MEMNR(name);
        if (index == 0) continue;
        int32_t length = 0, n = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDM(index, length, n, d2, d3, d4);
        values->resize(static_cast<size_t>(std::max(n, 0)));
        MEMRDR(index, *values, status);
        if (status > 0) return CATERR(kRoutine);
    }
    const size_t read = levels.size();
    bool warned = false;
    std::vector<int32_t> record;
    for (int32_t w = 1; w <= bc.nl; ++w) {
        LakeRecord& lake = LAKES[static_cast<size_t>(w - 1)];
        if (lake.relation) continue;
        const int32_t j = bc.ns + bc.nw + w;
        BOUNDARY::readRecord(georbg, j, record, status);
        if (status > 0) return CATERR(kRoutine);
        if (record[0] < 0) continue;  // a water without values is said already (670)
        if (!heldAtItsLevel(w, record, status)) {
            if (status > 0) return CATERR(kRoutine);
            // Its level moves with its volume, which its area decides.
            int32_t entryRecord = 0;
            const std::string table = relationTable(entryRecord);
            PLACEKEYWORD("#restlo", entryRecord);
            DBASE::CURRENT_RECORD.assign(DBASE::kMaxRecordLength, ' ');
            CatValues values;
            boundaryPlace(values, names.name(j), MODEL_SPOOL.codeForm).a(table, 12);
            INPWAR(3481, values, status);
            if (status > 0) return CATERR(kRoutine);
            warned = true;
            continue;
        }
        // A water held at its level takes nothing of an area: it gets one
        // of none at every level, its volume none, its bottom below any.
        const int32_t first = static_cast<int32_t>(levels.size()) + 1;
        levels.insert(levels.end(), {-kNoAreaLevel, kNoAreaLevel});
        areas.insert(areas.end(), {0.0f, 0.0f});
        losses.insert(losses.end(), {0.0f, 0.0f});
        record[10] = 2;
        record[11] = first;
        BOUNDARY::writeRecord(georbg, j, record, status);
        if (status > 0) return CATERR(kRoutine);
        lake.lowestLevel = -kNoAreaLevel;
    }
    if (levels.size() != read) {
        BOUNDARY::defineReals(ARR::geofst, levels, status);
        if (status <= 0) BOUNDARY::defineReals(ARR::geofre, areas, status);
        if (status <= 0) BOUNDARY::defineReals(ARR::geozre, losses, status);
        if (status > 0) return CATERR(kRoutine);
    }
    if (warned) status = -1;
}
