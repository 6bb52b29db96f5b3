// The observation wells ("#pest-d") and the pairs of wells between which
// head gradients are formed ("#gradie").
//
// The well table comes in three layouts, told apart by its fields: the
// legacy layout (field namkop), the free-field layout (feld1 and feld2) and
// the aquifer-filter layout (fiuk and fiok). Every usable row becomes one
// location record (messstellen.h) and one 40-character descriptive text of
// the named array "ganglin" ("ganglinv" in the free-field layout). The
// internal name of a row says what the well is attached to: "dummy" wells
// are ignored (their names go into DUMMY_WELLS, so that their readings are
// passed over without a warning), "schutzziel" wells are protection targets
// as well, blank or "irrelevant" wells and group wells ("gruppe", "group")
// are attached to nothing, and any other name is the model cell of the
// well, whose magnifier designation is turned into the magnifier's code
// character.
//
// The records are collected in vectors sized from the table's record count,
// so every well and every ignored well of the table is kept, however many
// there are; the counts that the rest of the program limits are tested
// before anything is stored.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/result_fields.h"
#include "dummy_wells.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_section.h"
#include "protection_targets.h"
#include "result_fit.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/storage.h"
#include "input_walk.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_readers.h"
#include "foundation/base/utilit90.h"

namespace {

using MESSSTELLEN::T_MESSORT;

// Ignored wells beyond this count are still ignored, after INPUT 6790.
constexpr int32_t kDummyWarningLimit = 20000;
// The weights of a well: 0 and above, what the field's three places hold.
constexpr ValueRange kWellWeightRange{0.0, 999.0};

enum class WellLayout { Legacy, FreeField, AquiferFilter };

// The well table's fields by layout: the older one with the internal name
// in namkop, and the named ones with an external and an internal name,
// whose five descriptive texts are the aquifer's and the filter's levels
// and the stock level, or five free fields.
constexpr auto kGroupFields = std::to_array<FieldRequest>({{"gruppe1", kFieldText, false},
                                                           {"gruppe2", kFieldText, false},
                                                           {"gruppe3", kFieldText, false},
                                                           {"com", kFieldText, false}});
constexpr std::array<std::string_view, 5> kLevelTexts{"gwluk", "gwlok", "fiuk", "fiok", "gwstock"};
constexpr std::array<std::string_view, 5> kFreeTexts{"feld1", "feld2", "feld3", "feld4", "text"};
constexpr INPUTFIELDS::List kLegacyFields{
    TABLEFIELDS::join(std::to_array<FieldRequest>({{"name", kFieldText, true},
                                                   {"x", kFieldReal, true},
                                                   {"y", kFieldReal, true},
                                                   {"mg", kFieldInteger, true},
                                                   {"namkop", kFieldText, true},
                                                   {"gwluk", kFieldText, false},
                                                   {"gwlok", kFieldText, false},
                                                   {"fiuk", kFieldText, false},
                                                   {"fiok", kFieldText, false},
                                                   {"gwstock", kFieldText, false},
                                                   {"lupe", kFieldText, true},
                                                   {"is", kFieldInteger, false},
                                                   {"jz", kFieldInteger, false},
                                                   {"isoth", kFieldInteger, false},
                                                   {"weight", kFieldInteger, false}}),
                      kGroupFields)};
consteval std::array<FieldRequest, 19> namedFields(const std::array<std::string_view, 5>& texts) {
    // (A blank internal name is a plain observation well: the field may be
    // left out.)
    return TABLEFIELDS::join(std::to_array<FieldRequest>({{"name_ext", kFieldText, true},
                                                          {"name_int", kFieldText, false},
                                                          {"x", kFieldReal, true},
                                                          {"y", kFieldReal, true},
                                                          {"lupe", kFieldText, true},
                                                          {"is", kFieldInteger, false},
                                                          {"jz", kFieldInteger, false},
                                                          {"mg", kFieldInteger, true},
                                                          {"isoth", kFieldInteger, false},
                                                          {texts[0], kFieldText, false},
                                                          {texts[1], kFieldText, false},
                                                          {texts[2], kFieldText, false},
                                                          {texts[3], kFieldText, false},
                                                          {texts[4], kFieldText, false},
                                                          {"weight", kFieldInteger, false}}),
                             kGroupFields);
}
constexpr INPUTFIELDS::List kFreeFields{namedFields(kFreeTexts)};
constexpr INPUTFIELDS::List kAquiferFields{namedFields(kLevelTexts)};

// The request slots of the well table's fields.
struct WellSlots {
    int32_t name, namkop, x, y, lupe, mg, isoth, weight;
    std::array<int32_t, 5> text;  // the five descriptive texts
    std::array<int32_t, 3> group;
    int32_t is, jz;
};
// The slots of a layout's list: name and internal name by the names it
// gives them, its five texts.
template <size_t N>
consteval WellSlots wellSlots(const INPUTFIELDS::List<N>& l, std::string_view name, std::string_view internal,
                              const std::array<std::string_view, 5>& texts) {
    return {l.slot(name),
            l.slot(internal),
            l.slot("x"),
            l.slot("y"),
            l.slot("lupe"),
            l.slot("mg"),
            l.slot("isoth"),
            l.slot("weight"),
            {l.slot(texts[0]), l.slot(texts[1]), l.slot(texts[2]), l.slot(texts[3]), l.slot(texts[4])},
            {l.slot("gruppe1"), l.slot("gruppe2"), l.slot("gruppe3")},
            l.slot("is"),
            l.slot("jz")};
}
constexpr WellSlots kLegacySlots = wellSlots(kLegacyFields, "name", "namkop", kLevelTexts);
constexpr WellSlots kFreeSlots = wellSlots(kFreeFields, "name_ext", "name_int", kFreeTexts);
constexpr WellSlots kAquiferSlots = wellSlots(kAquiferFields, "name_ext", "name_int", kLevelTexts);

// The layout by the fields of the open table: namkop (or name without
// name_ext) marks the older one, any of the free fields the free-field one;
// otherwise the aquifer and screen layout, whose five texts may each be
// left out. (An older table without namkop fails at its first read for
// the missing field, a named one without name_ext for that.)
WellLayout wellLayout() {
    if (DBASE::DBFIELDL("namkop") > 0) return WellLayout::Legacy;
    if (DBASE::DBFIELDL("name_ext") <= 0 && DBASE::DBFIELDL("name") > 0) return WellLayout::Legacy;
    for (const std::string_view free : kFreeTexts)
        if (DBASE::DBFIELDL(free) > 0) return WellLayout::FreeField;
    return WellLayout::AquiferFilter;
}

void requestWellFields(InputTable& t, WellLayout layout) {
    if (layout == WellLayout::Legacy)
        INPUTFIELDS::request(t, kLegacyFields);
    else
        INPUTFIELDS::request(t, layout == WellLayout::FreeField ? kFreeFields : kAquiferFields);
}

const WellSlots& slotsOf(WellLayout layout) {
    if (layout == WellLayout::Legacy) return kLegacySlots;
    return layout == WellLayout::FreeField ? kFreeSlots : kAquiferSlots;
}

const std::string& text(int32_t slot) {
    return DBASE::REQUEST[static_cast<size_t>(slot)].textValue;
}
int32_t integer(int32_t slot) {
    return DBASE::REQUEST[static_cast<size_t>(slot)].intValue;
}
double real(int32_t slot) {
    return DBASE::REQUEST[static_cast<size_t>(slot)].realValue;
}

// True when the well lies outside the section of a partial model.
bool outsideSection(int32_t magnifier, int32_t mg, float x, float y) {
    if (!MODEL_SECTION.subModel) return false;
    int32_t layer = mg;
    if (magnifier > 0 && mg != 0) {
        const MagnifierRecord& m = MAGNIFIERS.record[static_cast<size_t>(magnifier)];
        layer = (mg - 1) / std::max(m.kteil, 1) + m.k1;
    }
    if (layer <= 0) return false;
    const double px = x;
    const double py = y;
    return px < MODEL_SECTION.xLow || px > MODEL_SECTION.xHigh || py < MODEL_SECTION.yLow ||
           py > MODEL_SECTION.yHigh || layer < MODEL_SECTION.k1 || layer > MODEL_SECTION.k2;
}

// The internal name of a well coupled to a model cell (13 characters as
// read): the magnifier designation (character 4, or characters 4 and 5 for
// numbered magnifiers) becomes the magnifier's code character. bad: the
// designation names no magnifier of the model.
std::string cellName(const std::string& name13, bool& bad) {
    const bool wide = RUN.magnifierMode == MagnifierMode::Wide;
    int32_t magnifier = 0;
    char code = ' ';
    const RowGrid grid = rowGrid(name13.substr(3, wide ? 2 : 1), magnifier, code);
    bad = grid == RowGrid::Unreadable || grid == RowGrid::BeyondCount;
    return name13.substr(0, 3) + code + name13.substr(wide ? 5 : 4, 8);
}

// What the reader collects before it publishes.
struct Wells {
    std::vector<T_MESSORT> records;
    std::vector<std::string> texts;    // 40 characters per well
    std::vector<std::string> ignored;  // external names of the ignored wells
};

// The column and row a well's table gives (is, jz) are read, not used: its
// x and y place it. A number outside the grid of its magnifier (0 or a
// negative one, or beyond the last column or row) is said in the protocol,
// naming the row and the grid (INPUT 3064): the run goes on. A field that
// is empty, or that the table does not have, gives no number.
void cellOutsideTheGrid(int32_t row, const WellSlots& s, int32_t magnifier) {
    int32_t m = 0, n = 0, l = 0;
    gridSize(magnifier, m, n, l);
    if (m <= 0 || n <= 0) return;
    const auto given = [](int32_t slot, std::string_view field) {
        return !DBASE::REQUEST[static_cast<size_t>(slot)].missing && DBASE::DBFIELDL(field) > 0;
    };
    const int32_t is = integer(s.is), jz = integer(s.jz);
    const bool isInside = !given(s.is, "is") || (is >= 1 && is <= m);
    const bool jzInside = !given(s.jz, "jz") || (jz >= 1 && jz <= n);
    if (isInside && jzInside) return;
    CatValues values;
    values.i(row).a(FIXEDTEXT::fit(text(s.name), 16), 16).i(is).i(jz).i(m).i(n);
    int32_t shown = 0;
    CATMESS("INPUT", 3064, values, shown);
}

// Takes one used row of the well table.
void takeWell(InputTable& t, int32_t row, const WellSlots& s, Wells& wells, int32_t& status) {
    const std::string name = FIXEDTEXT::fit(text(s.name), 16);
    std::string internal = FIXEDTEXT::fit(text(s.namkop), 13);
    const float x = static_cast<float>(real(s.x));
    const float y = static_cast<float>(real(s.y));
    const int32_t mg = integer(s.mg);
    const int32_t isoth = integer(s.isoth);

    int32_t magnifier = 0;
    char code = ' ';
    const RowGrid grid = rowGrid(text(s.lupe), magnifier, code);
    if (grid == RowGrid::Unreadable || grid == RowGrid::BeyondCount) {
        // Named on the well table, with its field and row; the well is left
        // out as a passed-over one, so that its readings are not said again
        // to lack their well, and the run ends after the input.
        INPWAR(570, CatValues(), INPUTFIELDS::field(s.lupe).name, status);
        t.warned = true;
        wells.ignored.push_back(name);
        return;
    }
    cellOutsideTheGrid(row, s, magnifier);
    if (!observationWellFits(row, name, mg, isoth, status)) {
        // The row of the observation-well table that holds the value.
        const bool layerFits = mg >= 0 && mg <= GRIDKEYS::kLargestLayer;
        ERRORLOGMOD::OUTMESS(placeLine(INPUTFIELDS::field(layerFits ? s.isoth : s.mg).name, "."));
        return;
    }
    if (outsideSection(magnifier, mg, x, y)) internal = FIXEDTEXT::fit("dummy", 13);

    std::string lower = internal;
    UNCAPSLK(lower);
    if (lower == FIXEDTEXT::fit("dummy", 13)) {
        wells.ignored.push_back(name);
        if (static_cast<int32_t>(wells.ignored.size()) == kDummyWarningLimit + 1) {
            INPWAR(6790, CatValues(), status);
            t.warned = true;
        }
        return;
    }

    // A well's name names its readings, its hydrographs and its line of the
    // statistics: two rows of one name would give the readings of both to
    // the first. Refused naming both rows.
    for (const T_MESSORT& other : wells.records) {
        if (other.name != name) continue;
        CatValues v;
        v.i(other.record).i(row).a(FIXEDTEXT::trimRight(name), 16);
        if (const std::string place = placeLine("name_ext"); !place.empty()) ERRORLOGMOD::OUTMESS(place);
        int32_t shown = 0;
        CATMESS("INPUT", 3072, v, shown);
        status = 4;
        return;
    }

    T_MESSORT w;
    w.record = row;
    w.name = name;
    w.x = x;
    w.y = y;
    w.placeX = real(s.x);
    w.placeY = real(s.y);
    w.code = MESSSTELLEN::packPlace(mg, magnifier, isoth);
    const std::string lower12 = lower.substr(0, 12);
    if (lower12 == FIXEDTEXT::fit("schutzziel", 12)) {
        w.namkop = lower12;
        if (static_cast<int32_t>(PROTECTION_TARGETS.size()) >= kProtectionTargetLimit) {
            // The table of protection targets holds no more.
            ERRORLOGMOD::OUTMESS("Error: nshu>" + std::to_string(kProtectionTargetLimit) +
                                 " -> Meldung UVTZ");
            status = 4;
            return;
        }
        PROTECTION_TARGETS.push_back({name, x, y, static_cast<int32_t>(wells.records.size())});
    } else if (FIXEDTEXT::isBlank(lower) || lower == FIXEDTEXT::fit("irrelevant", 13)) {
        w.namkop = lower12;
    } else if (lower == FIXEDTEXT::fit("gruppe", 13) || lower == FIXEDTEXT::fit("group", 13)) {
        w.namkop = FIXEDTEXT::fit("gruppe", 12);
    } else {
        bool bad = false;
        w.namkop = cellName(internal, bad);
        if (bad) {
            // The well is kept; its cell cannot be found later.
            INPWAR(570, CatValues(), INPUTFIELDS::field(s.namkop).name, status);
            if (status > 0) return;
            t.warned = true;
        }
    }
    // A well's weight as the table gives it, 0 among them; a blank field,
    // or a table without the field, weighs its readings as they are.
    const bool weighted = DBASE::DBFIELDL("weight") > 0 && !DBASE::REQUEST[static_cast<size_t>(s.weight)].missing;
    w.weight = weighted ? static_cast<float>(integer(s.weight)) : 1.0f;
    // A weight below 0 weighs no reading (the identification's files take
    // weights of 0 and above); the well is kept, and the input ends after
    // the table.
    if (weighted && !VALUEINRANGE("weight", w.weight, kWellWeightRange, status)) {
        if (status > 0) return;
        t.warned = true;
    }
    for (size_t g = 0; g < 3; ++g) {
        w.group[g] = FIXEDTEXT::fit(text(s.group[g]), 8);
        UNCAPSLK(w.group[g]);
    }
    std::string description;
    for (size_t k = 0; k < 5; ++k) description += FIXEDTEXT::fit(text(s.text[k]), k < 4 ? 6 : 16);
    wells.records.push_back(std::move(w));
    wells.texts.push_back(std::move(description));
}

// Publishes the wells: the location records, the descriptive texts and the
// table of ignored wells.
void publishWells(Wells& wells, WellLayout layout, int32_t& status) {
    MESSSTELLEN::nmess = static_cast<int32_t>(wells.records.size());
    if (MESSSTELLEN::nmess > 0) {
        MESSSTELLEN::ALLOCMESSORT(MESSSTELLEN::nmess, status);
        if (status > 0) return;
        MESSSTELLEN::MESSORT.record = std::move(wells.records);
        int32_t index = 0;
        MEMDEF(layout == WellLayout::FreeField ? ARR::ganglinv : ARR::ganglin, MEMORYMOD::kCharacter, 40,
               MESSSTELLEN::nmess, 0, 0, 0, index, status);
        if (status > 0) return;
        std::string all;
        all.reserve(40 * wells.texts.size());
        for (const std::string& t : wells.texts) all += t;
        MEMWTC(index, all, status);
        if (status > 0) return;
    }
    if (!wells.ignored.empty()) {
        HASH_TABLE_INSTRUCTION::INITALIZE_HASH(DUMMY_WELLS, static_cast<int32_t>(wells.ignored.size()));
        for (size_t j = 0; j < wells.ignored.size(); ++j)
            HASH_TABLE_INSTRUCTION::SET_STR_INT_HASH(DUMMY_WELLS, wells.ignored[j],
                                                     static_cast<int32_t>(j + 1));
    }
}

}  // namespace

void READMESS(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    MESSSTELLEN::nmess = 0;
    PROTECTION_TARGETS.clear();
    HASH_TABLE_INSTRUCTION::DESTROY_HASH(DUMMY_WELLS);
    InputTable t = tableOfEntry("readmess", entry);
    t.stream = true;
    WellLayout layout = WellLayout::Legacy;
    Wells wells;
    std::string internalField, placeFields;
    READTABLE(
        t,
        [&](int32_t& s) {
            layout = wellLayout();
            requestWellFields(t, layout);
            internalField = INPUTFIELDS::field(slotsOf(layout).namkop).name;
            placeFields = "x|y|" + INPUTFIELDS::field(slotsOf(layout).mg).name;
            storageGranted("", s, [&] {
                wells.records.reserve(static_cast<size_t>(t.records));
                wells.texts.reserve(static_cast<size_t>(t.records));
            });
        },
        [&](int32_t i, int32_t& s) { takeWell(t, i, slotsOf(layout), wells, s); }, status);
    if (status > 0) return;
    publishWells(wells, layout, status);
    if (status > 0) {
        CATERR("readmess");
        return;
    }
    MESSSTELLEN::MESSORT.table = FIXEDTEXT::trimRight(t.name);
    MESSSTELLEN::MESSORT.internalField = internalField;
    MESSSTELLEN::MESSORT.placeFields = placeFields;
    status = READERSTATUS(t);
}

// ---------------------------------------------------------------------------

void READGRAD(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    InputTable t = tableOfEntry("readgrad", entry);
    constexpr INPUTFIELDS::List kFields{std::to_array<FieldRequest>(
        {{"von_mess1", kFieldText, true}, {"nach_mess2", kFieldText, true}, {"com", kFieldText, false}})};
    static constexpr int32_t kFrom = kFields.slot("von_mess1"), kTo = kFields.slot("nach_mess2");
    INPUTFIELDS::request(t, kFields);
    int32_t index = 0;
    READTABLE(
        t,
        [&](int32_t& s) {
            // Columns of rows that are not taken stay blank: no well has a
            // blank name.
            MEMDEF(ARR::namegrad, MEMORYMOD::kCharacter, 16, 2, t.records, 0, 0, index, s);
            if (s <= 0) MEMWTC(index, std::string(static_cast<size_t>(32) * t.records, ' '), s);
        },
        [&](int32_t i, int32_t& s) {
            MEMWC2(index, FIXEDTEXT::fit(text(kFrom), 16) + FIXEDTEXT::fit(text(kTo), 16), 1, 2, i, i, s);
        },
        status);
    if (status > 0) return;
    status = 0;
}
