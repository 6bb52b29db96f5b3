// Zones and their factors: the zone table gives a cell up to nine zone
// names, one per zone kind; READZONE numbers the names of each kind, stores
// one zone entry per row in "geozone" and starts every zone factor of
// "geofakto" at 1. The identification factor tables then set the factor and
// its bounds per zone of one kind (READIDF), and an earlier identification
// saved in the saved-run folder is taken up again.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "identification_state.h"
#include "input_walk.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_readers.h"
#include "foundation/base/utilit90.h"
#include "zones.h"
#include "foundation/base/messagepath.h"

namespace {

// The kinds in the order of the zone table's fields, with the texts by
// which the warnings name them.
constexpr std::array<std::string_view, kZoneKinds> kZoneFields = {"namkf", "namlk", "namgw", "namne", "nams0",
                                                                  "namra", "namdi", "namre", "namrm"};
constexpr std::array<std::string_view, kZoneKinds> kZoneKindTexts = {" kf ", "leak", "gwn ", " ne ", " S0 ",
                                                                     " Ra ", "Disp", "Reta", " Rm "};
constexpr std::array<std::string_view, kZoneKinds> kIdentificationTexts = {
    " Kf-", " Lk-", " Gw-", " Ne-", " S0-", " Ra-", " Di-", " Re-", " Rm-"};

// The fields of the zone table: the cell, the zone's name of each kind,
// com.
constexpr INPUTFIELDS::List kZoneTableFields{std::to_array<FieldRequest>({{"lupe", kFieldText, true},
                                                                         {"is", kFieldInteger, true},
                                                                         {"jz", kFieldInteger, true},
                                                                         {"mg", kFieldInteger, true},
                                                                         {kZoneFields[0], kFieldText, false},
                                                                         {kZoneFields[1], kFieldText, false},
                                                                         {kZoneFields[2], kFieldText, false},
                                                                         {kZoneFields[3], kFieldText, false},
                                                                         {kZoneFields[4], kFieldText, false},
                                                                         {kZoneFields[5], kFieldText, false},
                                                                         {kZoneFields[6], kFieldText, false},
                                                                         {kZoneFields[7], kFieldText, false},
                                                                         {kZoneFields[8], kFieldText, false},
                                                                         {"com", kFieldText, false}})};
static_assert(kZoneKinds == 9);
constexpr int32_t kLupe = kZoneTableFields.slot("lupe"), kIs = kZoneTableFields.slot("is"),
                  kJz = kZoneTableFields.slot("jz"), kMg = kZoneTableFields.slot("mg");
// The slot of the zone's name of each kind.
consteval std::array<int32_t, kZoneKinds> zoneNameSlots() {
    std::array<int32_t, kZoneKinds> slots{};
    for (size_t k = 0; k < kZoneFields.size(); ++k) slots[k] = kZoneTableFields.slot(kZoneFields[k]);
    return slots;
}
constexpr std::array<int32_t, kZoneKinds> kZoneNameSlots = zoneNameSlots();

// The boundary nodes as the boundary-node reader left them: their names in
// "georbn", their kinds (first word of each column of "georbg") and the
// node numbers (1-based, in order) of each name.
struct BoundaryNodes {
    std::vector<int32_t> kinds;
    std::unordered_map<std::string, std::vector<int32_t>> byName;
};

BoundaryNodes boundaryNodes(int32_t& status) {
    BoundaryNodes nodes;
    const int32_t names = MEMNR(ARR::georbn);
    if (names == 0) return nodes;
    int32_t length = 0;
    int32_t d[4] = {0, 0, 0, 0};
    MEMDIM(names, length, d[0], d[1], d[2], d[3], status);
    if (status > 0 || length < 1 || d[0] < 1) return nodes;
    std::string text(static_cast<size_t>(length) * static_cast<size_t>(d[0]), ' ');
    MEMRDC(names, text, status);
    if (status > 0) return nodes;
    const int32_t count = d[0];
    nodes.kinds.assign(static_cast<size_t>(count), 0);
    for (int32_t j = 1; j <= count; ++j) {
        const std::string name = FIXEDTEXT::fit(
            std::string_view(text).substr(static_cast<size_t>(j - 1) * length, static_cast<size_t>(length)),
            12);
        nodes.byName[name].push_back(j);
    }
    const int32_t data = MEMNR(ARR::georbg);
    if (data == 0) return nodes;
    MEMDIM(data, length, d[0], d[1], d[2], d[3], status);
    if (status > 0 || d[0] < 1) return nodes;
    const int64_t columns = std::max(d[1], 1);
    std::vector<int32_t> words(static_cast<size_t>(d[0] * columns));
    MEMRDI(data, words, status);
    if (status > 0) return nodes;
    for (int32_t j = 1; j <= std::min<int64_t>(count, columns); ++j)
        nodes.kinds[static_cast<size_t>(j - 1)] = words[static_cast<size_t>((j - 1) * d[0])];
    return nodes;
}

// Warning 684: no boundary node for the zone named (its first 4 characters).
void boundaryMissing(const std::string& zone, int32_t& status) {
    CatValues values;
    values.a(zone.substr(0, 4), 4);
    INPWAR(684, values, status);
}

// The boundary node of a kind-6 zone (the first one of kind 2, 3 or 9) or of
// a kind-9 zone (the first one of any kind) on the cell; 0 after warning
// 684 when there is none. A node of the name but another kind is reported
// on the way.
int32_t zoneNode(const BoundaryNodes& nodes, int32_t kind, const std::string& zone, int32_t magnifier,
                 int32_t column, int32_t row, int32_t layer, int32_t& status) {
    const auto found = nodes.byName.find(boundaryNodeName(zone, magnifier, column, row, layer));
    if (found != nodes.byName.end()) {
        for (const int32_t j : found->second) {
            // The boundary reader stores most kind codes with their sign
            // inverted; the kind is the code's magnitude.
            const int32_t nodeKind = std::abs(nodes.kinds[static_cast<size_t>(j - 1)]);
            if (kind == 9 || nodeKind == 2 || nodeKind == 3 || nodeKind == 9) return j;
            boundaryMissing(zone, status);
            if (status > 0) return 0;
        }
    }
    boundaryMissing(zone, status);
    return 0;
}

// The cell (column, row, layer) lies in grid k.
bool insideGrid(int32_t k, int32_t column, int32_t row, int32_t layer) {
    int32_t m = 0;
    int32_t n = 0;
    int32_t l = 0;
    gridSize(k, m, n, l);
    return column >= 1 && column <= m && row >= 1 && row <= n && layer >= 1 && layer <= l;
}

// The run time's text of an allocation that failed, and its status.
void allocationFailed(std::string_view what, std::string_view routine, int32_t& status) {
    ERRORLOGMOD::OUTMESS("Allocation of " + std::string(what) + " failed: it is allocated already");
    status = 5014;
    CATERR(routine);
}

}  // namespace

void READZONE(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    // The zone-name table is made once per run.
    if (ZONES.read) return allocationFailed("the zone-name table", "readzone", status);
    const BoundaryNodes nodes = boundaryNodes(status);
    if (status > 0) {
        CATERR("readzone");
        return;
    }
    std::array<std::vector<std::string>, kZoneKinds> names;
    std::array<std::unordered_map<std::string, int32_t>, kZoneKinds> numbers;
    std::vector<int32_t> zoneEntries;
    bool warning = false;
    // The whole name that first gave each zone of a kind: a longer name
    // that agrees with another in the first 9 characters would merge two
    // zones into one (the identification and PEST would move both with
    // one factor), and is refused with both names, once per pair.
    std::array<std::unordered_map<std::string, std::string>, kZoneKinds> wholeNames;
    std::set<std::array<std::string, 3>> merged;

    InputTable t = tableOfEntry("readzone", entry);
    t.stream = true;
    INPUTFIELDS::request(t, kZoneTableFields);
    // The first row of every cell, and the first row that gives a cell
    // again: the rows of a cell all take effect (the factors of the
    // multiplying kinds one after the other, for gw, ra and rm the last
    // row's), which a table of one row per cell rarely means; said once,
    // with both rows, the cell and how many cells are given more than once.
    std::map<std::array<int32_t, 4>, int32_t> cells;
    struct Repeat {
        int32_t first = 0, again = 0, cells = 0;
        std::array<int32_t, 4> cell{};
        std::string text;
    } repeat;
    std::set<std::array<int32_t, 4>> repeated;
    auto row = [&](int32_t record, int32_t& s) {
        const auto& r = DBASE::REQUEST;
        int32_t k = 0;
        char code = ' ';
        const RowGrid grid = rowGrid(r[kLupe].textValue, k, code);
        if (grid == RowGrid::LeftOut) return;
        if (grid != RowGrid::Known) {
            INPWAR(570, CatValues(), s);
            warning = true;
            return;
        }
        const int32_t column = r[kIs].intValue;
        const int32_t rowNumber = r[kJz].intValue;
        const int32_t layer = r[kMg].intValue;
        if (!GEOPARD(k, column, rowNumber, layer)) return;
        if (!insideGrid(k, column, rowNumber, layer)) {
            INPWAR(682, CatValues(), s);
            warning = true;
            return;
        }
        std::array<int32_t, kZoneEntryWords> e{};
        e[0] = k;
        e[1] = column;
        e[2] = rowNumber;
        e[3] = layer;
        for (int32_t kind = 1; kind <= kZoneKinds; ++kind) {
            const size_t kindAt = static_cast<size_t>(kind - 1);
            const std::string name = FIXEDTEXT::fit(r[kZoneNameSlots[kindAt]].textValue, kZoneNameLength);
            if (FIXEDTEXT::isBlank(name)) continue;
            const std::string whole = FIXEDTEXT::trimRight(r[kZoneNameSlots[kindAt]].textValue);
            const auto [first, firstTime] = wholeNames[kindAt].try_emplace(name, whole);
            if (!firstTime && first->second != whole &&
                merged.insert({std::string(kZoneKindTexts[kindAt]), first->second, whole}).second) {
                CatValues values;
                values.a(first->second, 16).a(whole, 16).a(kZoneKindTexts[kindAt], 4);
                INPWAR(687, values, s);
                if (s > 0) return;
                warning = true;
            }
            auto [at, added] =
                numbers[kindAt].try_emplace(name, static_cast<int32_t>(names[kindAt].size()) + 1);
            if (added) {
                // Zone numbers must stay unique: a kind of more names ends
                // the input instead of numbering from 1 again.
                if (at->second > kZoneNameLimit) {
                    CatValues values;
                    values.a(kZoneKindTexts[kindAt], 4);
                    INPWAR(686, values, s);
                    if (s <= 0) s = 4;
                    return;
                }
                names[kindAt].push_back(name);
            }
            e[static_cast<size_t>(3 + kind)] = at->second;
            if (kind == 6 || kind == 9) {
                e[kind == 6 ? 13 : 14] = zoneNode(nodes, kind, name, k, column, rowNumber, layer, s);
                if (s > 0) return;
            }
        }
        const std::array<int32_t, 4> cell{k, column, rowNumber, layer};
        const auto [first, firstRow] = cells.try_emplace(cell, record);
        if (!firstRow && repeated.insert(cell).second) {
            if (++repeat.cells == 1) repeat = {first->second, record, 1, cell, DBASE::CURRENT_RECORD};
        }
        zoneEntries.insert(zoneEntries.end(), e.begin(), e.end());
    };
    READTABLE(t, row, status);
    if (status > 0) return;
    if (t.rejected > 0) warning = true;
    if (repeat.cells > 0) {
        PLACETABLE(t.name, repeat.again);
        const std::string kept = DBASE::CURRENT_RECORD;
        DBASE::CURRENT_RECORD = repeat.text;
        const std::string place = placeLine({});
        DBASE::CURRENT_RECORD = kept;
        CONSOLE::writeLine("");
        CONSOLE::writeFree(place);
        CATLIN(place);
        CatValues values;
        values.i(repeat.again).i(repeat.cell[1]).i(repeat.cell[2]).i(repeat.cell[3]).i(repeat.cell[0]);
        values.i(repeat.first).i(repeat.cells);
        int32_t shown = 0;
        CATMESS("INPUT", 3078, values, shown);
        INPUTPLACE() = InputPlace{};
    }

    // The zone entries in table order.
    const int32_t count = static_cast<int32_t>(zoneEntries.size() / kZoneEntryWords);
    if (count == 0) zoneEntries.assign(kZoneEntryWords, 0);
    int32_t index = 0;
    MEMDEF(ARR::geozone, 3, 4, kZoneEntryWords, count, 0, 0, index, status);
    if (status == 0) MEMWTI(index, zoneEntries, status);
    if (status > 0) {
        CATERR("readzone");
        return;
    }

    // The zone counts, the zone-name table and the zone value list.
    ZoneTable zones;
    zones.read = true;
    zones.entries = count;
    for (size_t slot = 0; slot < names.size(); ++slot) {
        zones.count[slot] = static_cast<int32_t>(names[slot].size());
        zones.largest = std::max(zones.largest, zones.count[slot]);
        zones.total += zones.count[slot];
        zones.names[slot] = std::move(names[slot]);
    }
    zones.values.assign(static_cast<size_t>(zones.total) + 1, 0.0f);
    ZONES = std::move(zones);

    // Every factor and bound 1.
    const int32_t largest = std::max(ZONES.largest, 1);
    MEMDEF(ARR::geofakto, 4, 4, largest, kZoneKinds, 3, 0, index, status);
    if (status == 0) {
        const std::vector<float> ones(static_cast<size_t>(largest) * kZoneKinds * 3, 1.0f);
        MEMWTR(index, ones, status);
    }
    if (status > 0) {
        CATERR("readzone");
        return;
    }
    status = warning ? -1 : 0;
}

namespace {

// The saved factors of an earlier identification (pident.geo) for the
// zones of kind k: each limited to its zone's bounds. Rows of five words
// carry the 9-character name, rows of three (older files) its first four
// characters; arrays of another row count restore nothing.
void savedFactors(const std::string& path, int32_t kind, std::vector<float>& factor,
                  const std::vector<float>& lower, const std::vector<float>& upper, int32_t& status) {
    const int32_t index = LOADSAVED(path, {ARR::pident}, "readidf", status);
    if (status > 0) return;
    int32_t length = 0;
    int32_t d[4] = {0, 0, 0, 0};
    MEMDIM(index, length, d[0], d[1], d[2], d[3], status);
    if (status > 0) {
        CATERR("readidf");
        return;
    }
    const int32_t rows = d[0];
    const int32_t columns = std::max(d[1], 1);
    if (length != 4 || (rows != 5 && rows != 3)) return;
    std::vector<float> values(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    MEMRDR(index, values, status);
    if (status > 0) {
        CATERR("readidf");
        return;
    }
    const int32_t zones = ZONES.count[static_cast<size_t>(kind - 1)];
    const int32_t nameLength = rows == 5 ? kZoneNameLength : 4;
    for (int32_t c = 0; c < columns; ++c) {
        const float* column = values.data() + static_cast<size_t>(c) * static_cast<size_t>(rows);
        if (std::bit_cast<int32_t>(column[0]) != kind) continue;
        std::array<int32_t, 3> words{};
        for (int32_t w = 0; w < (rows == 5 ? 3 : 1); ++w)
            words[static_cast<size_t>(w)] = std::bit_cast<int32_t>(column[1 + w]);
        std::string saved;
        MOVITC(words, saved, nameLength);
        saved = FIXEDTEXT::fit(saved, kZoneNameLength);
        // The last zone of the name.
        int32_t zone = 0;
        for (int32_t z = 1; z <= zones; ++z) {
            if (ZONES.name(z, kind) == saved) zone = z;
        }
        if (zone == 0) continue;
        const size_t z = static_cast<size_t>(zone - 1);
        factor[z] = std::min(std::max(column[rows - 1], lower[z]), upper[z]);
    }
}

// The iteration history of an earlier identification (pidguete.geo): one
// record of 26 reals per iteration, as many as the history holds.
void savedHistory(const std::string& path, int32_t& status) {
    const int32_t index = LOADSAVED(path, {ARR::pidguete}, "readidf", status);
    if (status > 0) return;
    int32_t length = 0;
    int32_t d[4] = {0, 0, 0, 0};
    MEMDIM(index, length, d[0], d[1], d[2], d[3], status);
    if (status == 0 && (length != 4 || d[0] != kHistoryWords)) {
        CatValues values;
        values.a(ARR::pidguete, 8).a(shortenedPath(path), 64);
        CATMESS("INPUT", 28, values, status);
        if (status == 0) status = 4;
    }
    // A history longer than the table is read as far as the table reaches.
    const int32_t iterations = std::clamp(d[1], 0, kHistoryRecords);
    std::vector<float> records(static_cast<size_t>(kHistoryWords) * static_cast<size_t>(iterations));
    if (status == 0 && iterations > 0) MEMRR2(index, records, 1, kHistoryWords, 1, iterations, status);
    if (status == 0) {
        for (int32_t r = 0; r < iterations; ++r)
            std::copy_n(records.begin() + static_cast<ptrdiff_t>(r) * kHistoryWords, kHistoryWords,
                        IDENTIFICATION.history[static_cast<size_t>(r)].begin());
        IDENTIFICATION.iterations = iterations;
    }
    int32_t deleted = 0;
    MEMDEL(index, deleted);
    if (status == 0) status = deleted;
    if (status > 0) CATERR("readidf");
}

}  // namespace

void READIDF(Folder, Folder, int32_t& entry, int32_t kind, int32_t& status) {
    status = 0;
    if (kind < 1 || kind > kZoneKinds) return;
    if (!ZONES.read) {
        INPWAR(950, CatValues(), status);
        if (status <= 0) status = -1;
        return;
    }
    const size_t kindAt = static_cast<size_t>(kind - 1);
    const int32_t zones = ZONES.count[kindAt];
    const size_t largest = static_cast<size_t>(std::max(ZONES.largest, 1));
    std::vector<float> factor(largest, 1.0f);
    std::vector<float> lower(largest, 1.0f);
    std::vector<float> upper(largest, 1.0f);
    std::vector<bool> given(largest, false);
    IDENTIFICATION.factorTable[kindAt] = true;
    bool warning = false;

    InputTable t = tableOfEntry("readidf", entry);
    t.stream = true;
    constexpr INPUTFIELDS::List kFields{std::to_array<FieldRequest>({{"name", kFieldText, true},
                                                                     {"f", kFieldReal, true},
                                                                     {"fmin", kFieldReal, true},
                                                                     {"fmax", kFieldReal, true},
                                                                     {"com", kFieldText, false}})};
    static constexpr int32_t kName = kFields.slot("name"), kFactor = kFields.slot("f"),
                             kLowest = kFields.slot("fmin"), kHighest = kFields.slot("fmax");
    INPUTFIELDS::request(t, kFields);
    READTABLE(
        t,
        [&](int32_t row, int32_t& s) {
            using INPUTFIELDS::field;
            const float f = static_cast<float>(field(kFactor).realValue);
            const float fmin = static_cast<float>(field(kLowest).realValue);
            const float fmax = static_cast<float>(field(kHighest).realValue);
            // The factors multiply a parameter: bounds above 0, the upper
            // not below the lower (INPUT 3040).
            if (!VALUEINRANGE("fmin", fmin, {1.0e-30, 1.0e30}, s) || !VALUEINRANGE("fmax", fmax, {fmin, 1.0e30}, s)) {
                warning = true;
                return;
            }
            const std::string name = FIXEDTEXT::fit(field(kName).textValue, kZoneNameLength);
            if (f < fmin || f > fmax) {
                // The row, its zone and its values; the zone counts as given
                // (no INPUT 953 besides), and the run ends after the input.
                CatValues v;
                v.i(row)
                    .a(kIdentificationTexts[kindAt], 4)
                    .r(f)
                    .a(FIXEDTEXT::trimRight(name), 10)
                    .r(fmin)
                    .r(fmax)
                    .a(t.name, 40);
                INPWAR(3073, v, s);
                warning = true;
                for (int32_t z = 1; z <= zones; ++z)
                    if (ZONES.name(z, kind) == name) given[static_cast<size_t>(z - 1)] = true;
                return;
            }
            for (int32_t z = 1; z <= zones; ++z) {
                if (ZONES.name(z, kind) != name) continue;
                factor[static_cast<size_t>(z - 1)] = f;
                lower[static_cast<size_t>(z - 1)] = fmin;
                upper[static_cast<size_t>(z - 1)] = fmax;
                given[static_cast<size_t>(z - 1)] = true;
                return;
            }
            CatValues values;
            values.a(kIdentificationTexts[kindAt], 4).a(FIXEDTEXT::trimRight(name), 10);
            INPWAR(952, values, s);
        },
        status);
    if (status > 0) return;
    if (t.rejected > 0) warning = true;
    // A zone of the kind without its row is held out of the identification
    // at factor and bounds 1: INPUT 953 names each once, with the entry of
    // the control data set as the record, and the run goes on.
    DBASE::CURRENT_RECORD = FIXEDTEXT::fit(SPOOL_TABLE[static_cast<size_t>(std::clamp(entry, 0, kSpoolSlots))].record,
                                           DBASE::kMaxRecordLength);
    for (int32_t z = 1; z <= zones; ++z) {
        if (given[static_cast<size_t>(z - 1)]) continue;
        CatValues values;
        values.a(kIdentificationTexts[kindAt], 4).a(FIXEDTEXT::trimRight(ZONES.name(z, kind)), 10);
        int32_t shown = 0;
        INPWARGOESON(953, values, shown);
        if (shown > 0) {
            status = shown;
            return CATERR("readidf");
        }
    }

    // Factors and bounds of the kind's zones.
    const int32_t fakto = MEMNR(ARR::geofakto);
    auto writePart = [&](const std::vector<float>& list, int32_t part) {
        if (zones > 0 && status == 0) MEMWR3(fakto, list, 1, zones, kind, kind, part, part, status);
    };
    writePart(factor, 1);
    writePart(lower, 2);
    writePart(upper, 3);
    if (status > 0) {
        CATERR("readidf");
        return;
    }

    // An earlier identification goes on where it stopped.
    std::string folder;
    SAVEDRUNFOLDER(folder, status);
    const std::string factors = folder + INSTALL.pathSeparator + "pident.geo";
    const std::string history = folder + INSTALL.pathSeparator + "pidguete.geo";
    bool withFactors = false;
    bool withHistory = false;
    if (status == 0) withFactors = TABLEEXISTS(factors, status);
    if (status == 0) withHistory = TABLEEXISTS(history, status);
    if (status > 0) {
        CATERR("readidf");
        return;
    }
    if (withFactors) {
        savedFactors(factors, kind, factor, lower, upper, status);
        if (status > 0) return;
        writePart(factor, 1);
        if (status > 0) {
            CATERR("readidf");
            return;
        }
    }
    IDENTIFICATION.iterations = 0;
    if (withHistory) {
        savedHistory(history, status);
        if (status > 0) return;
    }
    status = warning ? -1 : 0;
}
