// The master data of the boundary table ("#rast-d", second reading):
// READRAS writes one boundary record per boundary (a column of "georbg"),
// the filter elements of the wells ("geobrb", "geobkf", "geobfl", "geobso",
// "geopin"), the river elements ("geoflu"), the contacts of the waters (the
// water coupling list) with their balance classes ("geobilgn"), and the
// coordinates of single conditions and wells.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/register/arrays.h"
#include "field_ranges.h"
#include "boundary_coordinates.h"
#include "boundary_rows.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/register/hydro_as_data.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "input_walk.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_boundary.h"
#include "subinp_fields.h"
#include "subinp_grid.h"
#include "subinp_readers.h"
#include "water_couplings.h"
#include "well_geometry.h"

namespace {

constexpr std::string_view kRoutine = "readras";
constexpr int32_t kElementsPerWell = 1000;  // filter elements of a well
constexpr float kBig = 1e38f;
constexpr int32_t kMaxClasses = 999;  // balance classes (the class is a code's last three digits)

// The table's fields, and their request slots.
constexpr INPUTFIELDS::List kFields{std::to_array<FieldRequest>(
    {{"name", kFieldText, true},      {"lupe", kFieldText, true},    {"is", kFieldInteger, true},
     {"jz", kFieldInteger, true},     {"mg", kFieldInteger, true},   {"art", kFieldText, true},
     {"steu", kFieldText, false},     {"zeit", kFieldText, false},   {"qmin", kFieldReal, false},
     {"qmine", kFieldInteger, false}, {"qmax", kFieldReal, false},   {"qmaxe", kFieldInteger, false},
     {"hmin", kFieldReal, false},     {"hmax", kFieldReal, false},   {"la", kFieldReal, false},
     {"kfk", kFieldReal, false},      {"kek", kFieldInteger, false}, {"d_r", kFieldReal, false},
     {"fl", kFieldReal, false},       {"sohle", kFieldReal, false},  {"bilg", kFieldText, false},
     {"x", kFieldReal, false},        {"y", kFieldReal, false},      {"name_ext", kFieldText, false},
     {"com", kFieldText, false}})};
constexpr int32_t kName = kFields.slot("name"), kLupe = kFields.slot("lupe"), kIs = kFields.slot("is"),
                  kJz = kFields.slot("jz"), kMg = kFields.slot("mg"), kArt = kFields.slot("art"),
                  kSteu = kFields.slot("steu"), kZeit = kFields.slot("zeit"), kQmin = kFields.slot("qmin"),
                  kQmine = kFields.slot("qmine"), kQmax = kFields.slot("qmax"), kQmaxe = kFields.slot("qmaxe"),
                  kHmin = kFields.slot("hmin"), kHmax = kFields.slot("hmax"), kLa = kFields.slot("la"),
                  kKfk = kFields.slot("kfk"), kKek = kFields.slot("kek"), kDr = kFields.slot("d_r"),
                  kFl = kFields.slot("fl"), kSohle = kFields.slot("sohle"), kBilg = kFields.slot("bilg"),
                  kX = kFields.slot("x"), kY = kFields.slot("y"), kNameExt = kFields.slot("name_ext");
using INPUTFIELDS::field;
using INPUTFIELDS::letter;

// Layers of grid k.
int32_t layersOf(int32_t k) {
    int32_t m = 0, n = 0, l = 0;
    gridSize(k, m, n, l);
    return l;
}

int32_t nearest(double value) {
    return static_cast<int32_t>(std::lround(value));
}

// Two 16-bit integers in one word, the first in the low half.
float packTenths(int32_t low, int32_t high) {
    const uint32_t bits = (static_cast<uint32_t>(low) & 0xFFFFu) | (static_cast<uint32_t>(high) << 16);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Sorts the balance classes ascending by their bytes (a selection sort, the
// first of equal names winning) and renumbers the class part of every
// coupling code with the exchanges.
void INPBSOR(std::vector<std::string>& classes, int32_t count) {
    WaterCouplingList& w = WATER_COUPLINGS;
    for (int32_t i = 1; i <= count; ++i) {
        int32_t c = i;
        for (int32_t k = i + 1; k <= count; ++k)
            if (classes[static_cast<size_t>(k - 1)] < classes[static_cast<size_t>(c - 1)]) c = k;
        if (c == i) continue;
        std::swap(classes[static_cast<size_t>(i - 1)], classes[static_cast<size_t>(c - 1)]);
        for (int32_t& code : w.code) {
            const int32_t part = code % 1000;
            if (part == c) {
                code += i - c;
            } else if (part == i) {
                code += c - i;
            }
        }
    }
}

// The two count lines of a failed check, list-directed on the console and
// with the count left-adjusted in the protocol.
void countLines(std::string_view firstLabel, int32_t first, std::string_view secondLabel, int32_t second,
                std::string_view what) {
    for (const auto& [label, n] :
         {std::pair<std::string_view, int32_t>{firstLabel, first}, {secondLabel, second}}) {
        std::string number = std::to_string(n);
        CONSOLE::writeFree(" " + std::string(label) +
                           std::string(12 - std::min<size_t>(number.size(), 12), ' ') + number +
                           std::string(what));
        CATLIN(std::string(label) + number + std::string(what));
    }
}


CatValues nameValue(std::string_view name) {
    CatValues values;
    values.a(name, 12);
    return values;
}

// The exponent field of a rate, within +-25.
int32_t exponent(int32_t s) {
    return field(s).intValue == 0 ? 0 : std::clamp(field(s).intValue, -25, 25);
}

// The kinds of rows of the table.
enum class Row { Single, Well, Horizontal, Reach, Water };

// The values of a row of the table, its boundary's name and its kind.
struct RowValues {
    int32_t k = 0;  // the magnifier
    char code = ' ';
    std::string stem;
    int32_t is = 0, jz = 0, mg = 0;
    char art = ' ';
    float qmin = 0.0f, qmax = 0.0f, hmin = 0.0f, hmax = 0.0f, la = 0.0f, kf = 0.0f, dr = 0.0f, fl = 0.0f,
          sohle = 0.0f;
    // Whether the row gives its sohle, 0.00 included; a blank field (or a
    // table without it) gives none.
    bool sohleGiven = false;
    std::string name;
    Row cls = Row::Single;
    bool isHead = true;
};

// The reading of the master data: its targets, the state from row to row
// and the steps over them.
struct MasterReading {
    std::span<float> t1, t2, t3, t4;
    std::span<int32_t> t5;
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const int32_t wells = bc.nw;
    const bool window = MODEL_SECTION.subModel;
    bool warned = false;
    int32_t warnStatus = 0;
    std::vector<int32_t> initial{};  // the record of a boundary before its row
    int32_t georbg = 0;
    int32_t geoflu = 0;
    BOUNDARY::NameIndex index{};

    // The state of the reading.
    std::string head{};      // the current head's name
    size_t headCompare = 3;  // how many characters of it an element must share
    float headBed = 0.0f;    // the bed elevation of the current well's head row
    bool headBedGiven = false;  // written in that row, not blank
    std::string reach = "   ";
    float reachBed = kBig;  // the bed elevation of the reach's last element
    float reachConductivity = 1.0f;
    int32_t elements = 0;      // river elements written
    int32_t reaches = 0;       // reach heads read
    int32_t couplings = 0;     // coupling entries filled
    int32_t elementCount = 0;  // highest filter element slot used
    bool kfWarning = false;    // warning 190 was given
    bool contactFault = false;
    bool horizontalWells = false;
    bool layered = false;  // a well screened in every layer of a magnifier column
    std::vector<uint8_t> perLayer = std::vector<uint8_t>(static_cast<size_t>(std::max(wells, 0)),
                                                         0);  // head filled one element per layer
    std::vector<uint8_t> elementSeen = std::vector<uint8_t>(static_cast<size_t>(std::max(wells, 0)), 0);
    // The record of each horizontal well's head row (0: none, or no
    // horizontal well).
    std::vector<int32_t> horizontalHead = std::vector<int32_t>(static_cast<size_t>(std::max(wells, 0)), 0);
    std::vector<uint8_t> merged = std::vector<uint8_t>(static_cast<size_t>(std::max(bc.nce, 0)), 0);
    std::unordered_map<int64_t, int32_t> contactOf{};  // (water, cell) -> entry
    std::vector<std::string> classes{};
    bool fieldsChecked = false;
    bool sohleField = false;  // the table has the field sohle
    FIELDRANGES::RangePlan ranges{};  // of the table's request, taken at its first row
    bool tooManyClasses = false;
    WaterCouplingList& wc = WATER_COUPLINGS;

    // A warning for the row, the field named in its place when one is given.
    void warn(int32_t number, const CatValues& values = CatValues(), std::string_view field = {},
              std::string_view allowed = {}) {
        if (allowed.empty()) INPWAR(number, values, field, warnStatus);
        else INPWAR(number, values, field, allowed, warnStatus);
        warned = true;
    }
    // The letters a field of the master data takes, a blank first where it
    // takes one.
    static std::string letters(bool blank, std::string_view list) {
        std::string text = blank ? (INSTALL.language == 1 ? "blank" : "leer") : "";
        for (const char c : list) {
            if (!text.empty()) text += ", ";
            text += c;
        }
        return text;
    }
    static size_t slotAt(int32_t w, int32_t k) {
        return static_cast<size_t>(w - 1) * kElementsPerWell + static_cast<size_t>(k - 1);
    }

    bool begin(std::span<char> names, int32_t& status);
    void row(RowKind kind, int32_t& rs);
    bool rowValues(RowValues& v);
    bool classify(RowValues& v);
    int32_t kindCode(RowValues& v, std::vector<int32_t>& record);
    bool rowLimits(RowValues& v, int32_t kind, std::vector<int32_t>& record);
    void headRow(RowValues& v, int32_t& rs);
    bool riverElement(const RowValues& v, int32_t j, int32_t& rs);
    void headFilterElements(const RowValues& v, int32_t j);
    void elementRow(RowValues& v, int32_t& rs);
    void wellElement(RowValues& v, int32_t j, int32_t key);
    void waterContact(RowValues& v, int32_t j, int32_t key);
    int32_t balanceClass();
    void afterLastRow(int32_t& status);
    bool writeFilterElements(int32_t& status);
    bool writeBalanceClasses(int32_t& status);
    bool checkReaches(int32_t& status);
    void wellGeometry();
};

// 1. The boundary records with their start values, the element tables, the
//    names.
bool MasterReading::begin(std::span<char> names, int32_t& status) {
    const int32_t nbound = bc.sum();
    const int32_t words = BOUNDARY::recordWords();
    if (nbound >= 1) {
        MEMDEF(ARR::georbg, 3, 4, words, nbound, 0, 0, georbg, status);
        if (status > 0) return false;
    }
    initial.assign(static_cast<size_t>(words), 0);
    initial[0] = -1;
    initial[2] = 1;
    for (int32_t w : {6, 7, 9, 12, 13, 14}) initial[static_cast<size_t>(w - 1)] = BOUNDARY::wordOf(kNoValue);
    for (int32_t w : {8, 10}) initial[static_cast<size_t>(w - 1)] = BOUNDARY::wordOf(kBig);
    initial[10] = BOUNDARY::wordOf(0.0f);
    if (nbound >= 1) {
        std::vector<int32_t> all(static_cast<size_t>(words) * static_cast<size_t>(nbound));
        for (int32_t j = 0; j < nbound; ++j)
            std::copy(initial.begin(), initial.end(), all.begin() + static_cast<ptrdiff_t>(j) * words);
        MEMWTI(georbg, all, status);
        if (status > 0) return false;
    }
    const size_t slots = static_cast<size_t>(std::max(wells, 0)) * kElementsPerWell;
    if (t1.size() < slots || t2.size() < slots || t3.size() < slots || t4.size() < slots ||
        t5.size() < slots) {
        status = 4;
        return false;
    }
    for (std::span<float> t : {t1, t2, t3, t4}) std::fill_n(t.begin(), slots, 0.0f);
    // Every slot starts free, also of a well whose head row is passed over.
    std::fill_n(t5.begin(), slots, 0);
    index.load(status);
    if (status > 0) return false;
    for (int32_t j = 1; j <= std::min<int32_t>(index.size(), static_cast<int32_t>(names.size() / 12)); ++j)
        std::copy(index.name(j).begin(), index.name(j).end(),
                  names.begin() + static_cast<ptrdiff_t>(j - 1) * 12);
    geoflu = MEMNR(ARR::geoflu);
    return true;
}

// 3. Magnifier and 4. values and name of a row; false when the row is
// passed over (with its warning where it has one).
bool MasterReading::rowValues(RowValues& v) {
    switch (rowGrid(field(kLupe).textValue, v.k, v.code)) {
        case RowGrid::Known:
            break;
        case RowGrid::Unreadable:
            warn(570, CatValues(), "lupe");
            return false;
        case RowGrid::BeyondCount:
        case RowGrid::Undefined:
            warn(575, CatValues(), "lupe");
            return false;
        case RowGrid::LeftOut:
            return false;
    }
    v.stem = BOUNDARY::stem(field(kName).textValue);
    v.is = field(kIs).intValue;
    v.jz = field(kJz).intValue;
    v.mg = field(kMg).intValue;
    v.art = letter(kArt);
    v.qmin = static_cast<float>(BOUNDARY::scaled(field(kQmin).realValue, exponent(kQmine)));
    v.qmax = static_cast<float>(BOUNDARY::scaled(field(kQmax).realValue, exponent(kQmaxe)));
    v.hmin = static_cast<float>(field(kHmin).realValue);
    v.hmax = static_cast<float>(field(kHmax).realValue);
    v.la = static_cast<float>(field(kLa).realValue);
    v.kf = static_cast<float>(BOUNDARY::scaled(field(kKfk).realValue, field(kKek).intValue));
    v.dr = static_cast<float>(field(kDr).realValue);
    v.fl = static_cast<float>(field(kFl).realValue);
    v.sohle = static_cast<float>(field(kSohle).realValue);
    v.sohleGiven = sohleField && !field(kSohle).missing;
    const char art = v.art;
    if (art == 'b' || art == 'r') {
        v.name = v.mg == 0 ? BOUNDARY::wellName(v.stem, v.code, v.is, v.jz)
                           : BOUNDARY::cellName(v.stem, v.code, v.is, v.jz, v.mg);
    } else if ((art == 'f' || art == 's' || art == 'h') && v.mg == 0) {
        v.name = BOUNDARY::headName(v.stem);
    } else {
        v.name = BOUNDARY::cellName(v.stem, v.code, v.is, v.jz, v.mg);
    }
    // 5. The model window.
    if (window) {
        if (v.is == 0 && v.jz == 0 && v.mg == 0) {
            if (index.find(BOUNDARY::headName(v.stem)) == 0) return false;
        } else if (!GEOPARD(v.k, v.is, v.jz, v.mg == 0 ? MODEL_SECTION.k1 : v.mg)) {
            return false;
        }
    }
    return true;
}

// 6. Class of the row; false (after warning 581) for a kind the table does
// not know.
bool MasterReading::classify(RowValues& v) {
    const char art = v.art;
    v.cls = Row::Single;
    v.isHead = true;
    if (std::string_view("p123tomvguq").find(art) != std::string_view::npos && art != ' ') {
        v.cls = Row::Single;
    } else if (art == 'b' || art == 'r') {
        v.cls = Row::Well;
        v.isHead = v.name.compare(10, 2, "  ") == 0;
        if (v.isHead && v.is == 0 && v.jz == 0) v.name = BOUNDARY::headName(v.stem);
    } else if (art == 'h' || art == 'f' || art == 's') {
        v.cls = art == 'h' ? Row::Horizontal : art == 'f' ? Row::Reach : Row::Water;
        v.isHead = FIXEDTEXT::isBlank(std::string_view(v.name).substr(3));
        if (v.cls == Row::Reach && !v.isHead) {
            // A river element: a single condition in its cell.
            v.cls = Row::Single;
            v.isHead = true;
        }
    } else {
        CatValues values;
        values.a(std::string{art, letter(kSteu), letter(kZeit), ' '}, 4);
        warn(581, values, "art", letters(false, "p123tomvguqbrhfs"));
        return false;
    }
    if (v.isHead && (v.cls == Row::Well || v.cls == Row::Horizontal || v.cls == Row::Water)) {
        head = v.name;
        headCompare = v.cls == Row::Well && (v.is != 0 || v.jz != 0) ? 10 : 3;
        headBed = v.sohle;
        headBedGiven = v.sohleGiven;
    }
    if (v.isHead && v.cls == Row::Reach) {
        reachBed = kBig;
        reach = v.stem;
        ++reaches;
    }
    return true;
}

void MasterReading::row(RowKind kind, int32_t& rs) {
    rs = 0;
    if (!fieldsChecked) {
        fieldsChecked = true;
        sohleField = BOUNDARY::boundaryTableHas("sohle");
        ranges = FIELDRANGES::RangePlan(FIELDRANGES::kBoundaryNodes, static_cast<int32_t>(kFields.requests.size()));
        if (BOUNDARY::boundaryTableHas("x") && BOUNDARY::boundaryTableHas("y") &&
            BOUNDARY::boundaryTableHas("name_ext")) {
            BOUNDARY_COORDINATES.allocated = true;
            BOUNDARY_COORDINATES.records.assign(static_cast<size_t>(std::max(bc.ns + bc.nw, 0)),
                                                BoundaryCoordinate{});
        }
    }
    if (kind == RowKind::Rejected) {
        warned = true;
        return;
    }
    RowValues v;
    if (!rowValues(v) || !classify(v)) return;
    const int32_t warningsBefore = inputWarningCount();
    if (v.isHead) {
        headRow(v, rs);
    } else {
        elementRow(v, rs);
    }
    if (rs > 0) return;
    // Every value of a row taken without a word in the range of its field
    // (a value outside refuses the run; the row stays as taken, so that the
    // counts of the two readings of the table agree).
    if (inputWarningCount() == warningsBefore && !ranges.check(DBASE::REQUEST, warnStatus)) warned = true;
}

// The kind code of a head row (-1 for a control the kind does not know)
// and its sub-kind in the record.
int32_t MasterReading::kindCode(RowValues& v, std::vector<int32_t>& record) {
    int32_t code = -1;
    int32_t subKind = 0;
    const char steu = letter(kSteu);
    switch (v.cls) {
        case Row::Single: {
            constexpr std::string_view kSingles = "p123t  mofvguq";  // the code is the place
            const size_t at = v.art == ' ' ? std::string_view::npos : kSingles.find(v.art);
            code = at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
            // The kinds of a single cell do not read their control, but a
            // letter outside those of the field is no control at all.
            if (steu != ' ' && steu != 'q' && steu != 'h') code = -1;
            if (code == 9 && v.kf > 0.001f && !kfWarning) {
                kfWarning = true;
                warn(190, CatValues(), "kfk");
            }
            break;
        }
        case Row::Well:
            subKind = v.art == 'b' ? 1 : 2;
            code = steu == 'h' ? 6 : steu == 'q' ? 5 : -1;
            break;
        case Row::Horizontal:
            subKind = 3;
            code = steu == 'h' ? 6 : steu == 'q' ? 5 : -1;
            if (code >= 0) {
                if (v.kf == 0.0f) {
                    warn(2280, CatValues(), "kfk");
                    v.kf = 0.001f;
                }
                if (v.kf < 3.1e-4f) {
                    warn(2310, CatValues(), "kfk");
                    v.kf = 3.1e-4f;
                }
                record[12] = BOUNDARY::wordOf(v.kf);
            }
            break;
        case Row::Reach:
            subKind = 4;
            code = steu == 'q' ? 5 : -1;
            break;
        case Row::Water:
            subKind = 5;
            code = steu == 'q' ? 5 : steu == 'h' ? 6 : -1;
            break;
    }
    record[1] = subKind;
    return code;
}

// The time behaviour, rate and head limits, leakage and bed of a head row
// into its record; false after the warning of a value that is refused.
bool MasterReading::rowLimits(RowValues& v, int32_t kind, std::vector<int32_t>& record) {
    auto refuse = [&](int32_t number, std::string_view field) {
        warn(number, CatValues(), field);
        return false;
    };
    // Time behaviour.
    switch (letter(kZeit)) {
        case 's':
            record[2] = 3;
            break;
        case 'p':
        case 't':
            record[2] = 2;
            break;
        case ' ':
        case 'k':
            record[2] = 1;
            break;
        default: {
            CatValues values;
            values.a(std::string{v.art, letter(kSteu), letter(kZeit), ' '}, 4);
            warn(581, values, "zeit", letters(true, "kspt"));
            return false;
        }
    }
    // Rate limits.
    if (kind == 7) {
        const float f = static_cast<float>(BOUNDARY::concentrationFactor());
        v.qmin *= f;
        v.qmax *= f;
    } else {
        if (v.qmin == 0.0f && v.qmax == 0.0f) {
            v.qmin = kNoValue;
            v.qmax = kBig;
        }
        if (kind == 4 && v.qmax == kBig) v.qmax = 0.0f;
        // A filling head's limits are volumes (m3), the same in every time
        // unit; the others are rates per time unit.
        const float t = kind == 10 ? 1.0f : static_cast<float>(timeUnitFactor(MODEL_TIME.timeUnit));
        if (std::fabs(v.qmin) < 1e35f) v.qmin /= t;
        if (std::fabs(v.qmax) < 1e35f) v.qmax /= t;
        if (kind == 8) v.qmax = 0.0f;
    }
    // Head limits.
    if (v.hmin == 0.0f && v.hmax == 0.0f) {
        if (kind == 10) return refuse(588, "hmin");
        v.hmin = kNoValue;
        v.hmax = kBig;
    }
    // A leakage bed takes hmin alone (no inflow while the aquifer stands
    // below it); an upper head limit means nothing to it.
    if (v.cls == Row::Single && kind == 3) v.hmax = kBig;
    // Crossed limits name both values (the rates as given, per time unit).
    // An upper limit of 0 beside a lower one above it is a lower limit
    // given alone, which needs an upper limit above every value it meets.
    auto crossed = [&](std::string_view lower, float low, std::string_view upper, float high) {
        refuse(582, upper);
        const std::string l(lower), u(upper);
        char text[200];
        if (high == 0.0f && INSTALL.language == 1)
            std::snprintf(text, sizeof text,
                          " %s %10.2f lies above %s %10.2f: a lower limit alone needs a large %s (99999), or both 0 for none.",
                          l.c_str(), low, u.c_str(), high, u.c_str());
        else if (high == 0.0f)
            std::snprintf(text, sizeof text,
                          " %s %10.2f liegt über %s %10.2f: eine untere Grenze allein braucht ein großes %s (99999), oder beide 0 für keine.",
                          l.c_str(), low, u.c_str(), high, u.c_str());
        else if (INSTALL.language == 1)
            std::snprintf(text, sizeof text, " %s %10.2f lies above %s %10.2f: give the lower limit first, or both 0 for none.",
                          l.c_str(), low, u.c_str(), high);
        else
            std::snprintf(text, sizeof text,
                          " %s %10.2f liegt über %s %10.2f: geben Sie die untere Grenze zuerst an, oder beide 0 für keine.",
                          l.c_str(), low, u.c_str(), high);
        INPWARLINE(text);
        return false;
    };
    const float unit = kind == 7 ? 1.0f : static_cast<float>(timeUnitFactor(MODEL_TIME.timeUnit));
    if (v.qmax < v.qmin) return crossed("qmin", v.qmin * unit, "qmax", v.qmax * unit);
    if (v.hmin > v.hmax) return crossed("hmin", v.hmin, "hmax", v.hmax);
    record[6] = BOUNDARY::wordOf(v.qmin);
    record[7] = BOUNDARY::wordOf(v.qmax);
    record[8] = BOUNDARY::wordOf(v.hmin);
    record[9] = BOUNDARY::wordOf(v.hmax);
    record[11] = BOUNDARY::wordOf(v.sohle);
    if (kind == 11) record[12] = BOUNDARY::wordOf(v.kf);
    if (v.cls == Row::Well || v.cls == Row::Water || v.cls == Row::Reach) record[10] = BOUNDARY::wordOf(v.la);
    if (v.cls == Row::Reach) {
        if (v.kf != 0.0f) {
            record[10] = BOUNDARY::wordOf(v.kf);
            reachConductivity = v.kf;
        } else {
            reachConductivity = 1.0f;
        }
    }
    if (kind == 3 || kind == 9 || kind == 12) {
        if (v.dr <= 0.0f) return refuse(583, "d_r");
        // In double: the product of a bed's smallest conductivity and a
        // small area (1e-37 m/s x 0.01 m2) lies below the smallest normal
        // single number, which the engine flushes to zero, where the
        // leakance (1e-37 m2/s over a bed of 0.01 m) does not.
        const auto leakage = static_cast<float>(static_cast<double>(v.kf) * v.fl / v.dr);
        if ((kind != 9 && leakage <= 0.0f) || (kind == 9 && leakage < 0.0f))
            return refuse(583, v.kf > 0.0f && v.fl <= 0.0f ? "fl" : "kfk");
        record[10] = BOUNDARY::wordOf(leakage);
        if (kind == 9) {
            record[8] = BOUNDARY::wordOf(reachConductivity);
            record[9] = BOUNDARY::wordOf(v.fl);
            if (v.fl < 0.0f) return refuse(586, "fl");
        }
    }
    if (kind == 13) {
        if (v.dr <= 0.0f) return refuse(583, "d_r");
        const float leakage = v.kf / v.dr;
        if (leakage <= 0.0f) return refuse(583, "kfk");
        record[10] = BOUNDARY::wordOf(leakage);
    }
    // Negative while the boundary waits for its values (kind 8 takes its
    // level from them as kind 1 does).
    record[0] = -kind;
    return true;
}

// 3. The master data of a head row.
void MasterReading::headRow(RowValues& v, int32_t& rs) {
    const int32_t j = index.find(v.name);
    if (j == 0) return;
    std::vector<int32_t> record = initial;
    const int32_t kind = kindCode(v, record);
    if (kind < 0) {
        CatValues values;
        values.a(std::string{v.art, letter(kSteu), letter(kZeit), ' '}, 4);
        // The controls each class of row takes.
        const std::string allowed = v.cls == Row::Single  ? letters(true, "qh")
                                    : v.cls == Row::Reach ? letters(false, "q")
                                                          : letters(false, "qh");
        return warn(581, values, "steu", allowed);
    }
    // A well of kind r stands in a row of wells: its factor takes their
    // spacing from the head row's length.
    if (v.cls == Row::Well && v.art == 'r' && !(v.la > 0.0f)) return warn(3470, nameValue(v.name), "la");
    if (!rowLimits(v, kind, record)) return;
    BOUNDARY::writeRecord(georbg, j, record, rs);
    if (rs > 0) return;
    // A coupling row exchanges with the surface water of a coupled model
    // alone: in a run without the coupling it is said, and the run goes on.
    if (kind == 13 && !HYDRO_AS::COUPLING) {
        CatValues values;
        boundaryPlace(values, v.name, MODEL_SPOOL.codeForm);
        INPWARGOESON(3482, values, "art", warnStatus);
    }
    // The river element's column of "geoflu".
    if (kind == 9 && !riverElement(v, j, rs)) return;
    // The filter elements that a well head gives.
    if (v.cls == Row::Well || v.cls == Row::Horizontal) headFilterElements(v, j);
    // Coordinates.
    if (BOUNDARY_COORDINATES.allocated && j <= bc.ns + bc.nw) {
        const float x = static_cast<float>(field(kX).realValue);
        const float y = static_cast<float>(field(kY).realValue);
        BoundaryCoordinate& c = BOUNDARY_COORDINATES.records[static_cast<size_t>(j - 1)];
        c.longName = FIXEDTEXT::fit(field(kNameExt).textValue, 16);
        if (x != 0.0f || y != 0.0f) {
            c.x = x;
            c.y = y;
            c.name = FIXEDTEXT::fit(field(kNameExt).textValue, 16);
        }
    }
}

// The column of "geoflu" of river element j: its reach, its boundary, its
// length and bed; warning 600 for an element outside its reach's rows.
// False when the row ends here (the element not written, or a failure).
bool MasterReading::riverElement(const RowValues& v, int32_t j, int32_t& rs) {
    if (v.stem != reach) {
        warn(600, CatValues(), "name");
        return false;
    }
    ++elements;
    if (geoflu == 0 || elements > bc.nfe) return false;
    const std::array<float, 6> column = {
        BOUNDARY::realWord(reaches), BOUNDARY::realWord(j), 0.0f, 0.0f, v.la, v.sohle};
    MEMWR2(geoflu, column, 1, 6, elements, elements, rs);
    if (rs > 0) return false;
    if (v.sohle > reachBed) {
        warn(589, CatValues(), "sohle");
        reachBed = kBig;
    } else {
        reachBed = v.sohle;
    }
    return true;
}

// The filter elements of the head row of well j: one per layer of its cell
// for a well in a cell, else the head's values in every slot. A sohle the
// head row gives (0.00 included) is the bottom of these screens and of the
// well; a blank one is none, so that each reaches down to its cell's bottom.
void MasterReading::headFilterElements(const RowValues& v, int32_t j) {
    const int32_t w = j - bc.ns;
    if (w >= 1 && w <= wells) {
        const float d = std::max(v.dr, 0.0f);
        const float area = v.fl <= 0.0f ? kBig : v.fl;
        perLayer[static_cast<size_t>(w - 1)] = 0;
        elementSeen[static_cast<size_t>(w - 1)] = 0;
        // The record keeps a blank sohle as 0: the build learns here
        // whether 0 is a bottom at 0 m (a later head row of the same well
        // replaces an earlier one's).
        if (v.sohleGiven)
            BOUNDARY_ROWS.headBottoms.insert(w);
        else
            BOUNDARY_ROWS.headBottoms.erase(w);
        // The head's values in slot s, in the cell of key.
        auto slot = [&](int32_t s, int32_t key) {
            const size_t at = slotAt(w, s);
            t1[at] = d;
            t2[at] = v.kf;
            t3[at] = area;
            t4[at] = v.sohleGiven ? v.sohle : kNoValue;
            t5[at] = key;
        };
        if (v.cls == Row::Well && v.is >= 1 && v.jz >= 1) {
            const int32_t layers = std::clamp(layersOf(v.k), 0, kElementsPerWell - 1);
            for (int32_t s = 1; s <= layers; ++s) {
                int32_t key = 0, kk = v.k, ii = v.is, jj = v.jz, ss = s;
                INDEXPK(1, key, kk, ii, jj, ss);
                slot(s, key);
            }
            t5[slotAt(w, layers + 1)] = 0;
            elementCount = std::max(elementCount, layers);
            perLayer[static_cast<size_t>(w - 1)] = 1;
            if (layers != MODEL_SPOOL.l) layered = true;
        } else {
            for (int32_t s = 1; s <= kElementsPerWell; ++s) slot(s, 0);
        }
    }
    if (v.cls == Row::Horizontal) {
        horizontalWells = true;
        if (w >= 1 && w <= wells) horizontalHead[static_cast<size_t>(w - 1)] = INPUTPLACE().record;
    }
}

// 4. Element rows of wells, horizontal wells and waters.
void MasterReading::elementRow(RowValues& v, int32_t&) {
    if (head.empty() || v.name.compare(0, headCompare, head, 0, headCompare) != 0) return warn(600, CatValues(), "name");
    const int32_t j = index.find(head);
    if (j == 0) return;
    int32_t key = 0;
    {
        int32_t kk = v.k, ii = v.is, jj = v.jz, mm = v.mg;
        INDEXPK(1, key, kk, ii, jj, mm);
    }
    if (v.cls == Row::Well || v.cls == Row::Horizontal) return wellElement(v, j, key);
    waterContact(v, j, key);
}

// A filter element of well j in the cell of key: the first free slot. Its
// slot holds the head row's values; a d_r, kfk or fl the row gives as
// other than 0, and a sohle it gives at all (0.00 a bottom at 0 m), are
// the element's own, a blank sohle the head row's: no element takes a
// value of the rows before it, and the order of the rows never changes
// the well.
void MasterReading::wellElement(RowValues& v, int32_t j, int32_t key) {
    if (v.cls == Row::Well) {
        if (v.kf != 0.0f && v.kf > 0.1f) warn(585, CatValues(), "kfk");
    } else {
        if (v.kf == 0.0f) {
            // Refused (the run ends after the input); the element goes on
            // with a screen of 1e-5 m/s so that the rest of the table is
            // checked. The head row's kfk is the pipe's roughness, no
            // screen's conductivity to take in its place.
            warn(2320, CatValues(), "kfk");
            v.kf = 1e-5f;
        } else if (v.kf > 0.1f) {
            return warn(585, CatValues(), "kfk");
        }
    }
    const int32_t w = j - bc.ns;
    if (w < 1 || w > wells) return;
    if (perLayer[static_cast<size_t>(w - 1)] != 0 && elementSeen[static_cast<size_t>(w - 1)] == 0) {
        for (int32_t s = 1; s <= kElementsPerWell; ++s) t5[slotAt(w, s)] = 0;
    }
    elementSeen[static_cast<size_t>(w - 1)] = 1;
    int32_t free = 0;
    bool duplicate = false;
    for (int32_t s = 1; s <= kElementsPerWell; ++s) {
        const int32_t other = t5[slotAt(w, s)];
        if (other == 0) {
            if (free == 0) free = s;
            continue;
        }
        int32_t ok = 0, oi = 0, oj = 0, om = 0, ko = other;
        INDEXPK(2, ko, ok, oi, oj, om);
        if (v.cls == Row::Well ? (ok == v.k && om == v.mg) : (ok == v.k && oi == v.is && oj == v.jz && om == v.mg))
            duplicate = true;
    }
    if (duplicate) warn(v.cls == Row::Well ? 2210 : 2220, nameValue(head));
    if (free == 0) return warn(590);
    const size_t at = slotAt(w, free);
    // A pipe element takes water over its screen length: without one (its
    // row and its head row give no fl) its conductance would have none to
    // end at.
    if (v.cls == Row::Horizontal && v.fl <= 0.0f && !(t3[at] < kBig)) return warn(3480, nameValue(head), "fl");
    if (v.dr != 0.0f) t1[at] = std::max(v.dr, 0.0f);
    if (v.kf != 0.0f) t2[at] = v.kf;
    if (v.fl != 0.0f) t3[at] = std::max(v.fl, 0.0f);
    // A screen's blank sohle is its head row's; where that is blank too the
    // screen has no bottom of its own and reaches its cell's bottom (a pipe
    // lies at the head row's elevation all the same).
    if (v.sohleGiven) {
        t4[at] = v.sohle;
    } else {
        t4[at] = headBedGiven || v.cls != Row::Well ? headBed : kNoValue;
    }
    t5[at] = key;
    elementCount = std::max(elementCount, free);
    // Where each of its values came from, for the build's messages about
    // the screen.
    const BoundaryRow own{INPUTPLACE().table, INPUTPLACE().record}, headRow = boundaryRow(j);
    BOUNDARY_ROWS.screens[{w, free}] = {v.sohleGiven ? own : headRow, v.fl != 0.0f ? own : headRow,
                                        v.dr != 0.0f ? own : headRow};
}

// The number of the row's balance class, the class added when it is new;
// 0 when the classes are full.
int32_t MasterReading::balanceClass() {
    std::string cls8 = FIXEDTEXT::fit(field(kBilg).textValue, 8);
    if (cls8 == "*       ") {
        warn(5870);
    } else if (FIXEDTEXT::isBlank(cls8)) {
        cls8 = FIXEDTEXT::fit(std::string(1, letter(kSteu)), 8);
        if (FIXEDTEXT::isBlank(cls8)) cls8 = "*       ";
    }
    int32_t classNumber = 0;
    for (size_t c = 0; c < classes.size(); ++c)
        if (classes[c] == cls8) classNumber = static_cast<int32_t>(c) + 1;
    if (classNumber == 0) {
        if (static_cast<int32_t>(classes.size()) >= kMaxClasses) {
            // A class number above 999 would fall into the water part of the
            // coupling code: the reading ends instead.
            if (!tooManyClasses) warn(700);
            tooManyClasses = true;
            return 0;
        }
        classes.push_back(cls8);
        classNumber = static_cast<int32_t>(classes.size());
    }
    return classNumber;
}

// The conductance kfk x fl / d_r of a contact through its bed, formed in
// double and rounded once: the single product of a bed's smallest
// conductivity and a small area (1e-37 m/s x 0.01 m2) lies below the
// smallest normal single number, which the engine flushes to zero.
float bedConductance(float kf, float area, float thickness) {
    return static_cast<float>(static_cast<double>(kf) * area / (thickness + 1e-20f));
}

// A contact of water j with the cell of key: a new entry of the coupling
// list, or the second row of a contact merged into its first.
void MasterReading::waterContact(RowValues& v, int32_t j, int32_t key) {
    const int32_t water = j - bc.ns - bc.nw;
    if (water < 1 || water > bc.nl) return;
    int32_t target = 0;  // the entry the row's values go to (0: a new one)
    bool store = true;
    const int64_t contact = int64_t{water} * 0x100000000LL + static_cast<uint32_t>(key);
    if (auto it = contactOf.find(contact); it != contactOf.end()) {
        const int32_t i = it->second;
        const size_t e = static_cast<size_t>(i - 1);
        if (merged[e] != 0) {
            contactFault = true;
            warn(2250, nameValue(v.name));
            store = false;
        } else if (wc.length[e] > 0.0f) {
            if (v.la != 0.0f) {
                contactFault = true;
                warn(2230, nameValue(v.name));
                store = false;
            } else {
                wc.bed[e] = packTenths(nearest(wc.bed[e] * 10.0), nearest(v.sohle * 10.0));
                wc.conductance[e] = bedConductance(v.kf, v.fl, v.dr);
                merged[e] = 1;
                store = false;
            }
        } else {
            if (v.la <= 0.0f) {
                contactFault = true;
                warn(2240, nameValue(v.name));
                store = false;
            } else {
                wc.bed[e] = packTenths(nearest(v.sohle * 10.0), nearest(wc.bed[e] * 10.0));
                wc.conductance[e] = bedConductance(wc.kf[e], wc.area[e], wc.thickness[e]);
                merged[e] = 1;
                target = i;
            }
        }
    }
    // The balance class.
    const int32_t classNumber = balanceClass();
    if (classNumber == 0) return;
    if (!store) return;
    if (v.kf > 0.1f) warn(585, CatValues(), "kfk");
    const float d = std::max(v.dr, 0.0f);
    if (v.la <= 0.0f && d <= 0.0f) warn(584, CatValues(), "d_r");
    int32_t i = target;
    if (i == 0) {
        i = ++couplings;
        if (i > static_cast<int32_t>(wc.code.size())) return;  // the count check below reports it
        contactOf[contact] = i;
    }
    const size_t e = static_cast<size_t>(i - 1);
    wc.code[e] = water * 1000 + classNumber;
    wc.cell[e] = key;
    wc.kf[e] = v.kf;
    wc.thickness[e] = d;
    wc.length[e] = v.la > 0.0f ? v.la : 0.0f;
    wc.area[e] = std::max(v.fl, 0.0f);
    if (target == 0) {
        wc.bed[e] = v.sohle;
        wc.conductance[e] = 0.0f;
    }
    wc.count = std::min<int32_t>(couplings, static_cast<int32_t>(wc.code.size()));
}

// The filter element arrays "geobrb", "geobkf", "geobfl", "geobso" and
// "geopin" of the wells from the slots.
bool MasterReading::writeFilterElements(int32_t& status) {
    int32_t e = elementCount;
    if (horizontalWells && layered) {
        int32_t factor = 1;
        for (int32_t k = 1; k <= MAGNIFIERS.count; ++k)
            if (magnifierInUse(k)) factor = std::max(factor, MAGNIFIERS.record[static_cast<size_t>(k)].kteil);
        e *= 3 * factor / 2;
    }
    MEMORYMOD::store().zeroFill = true;
    const std::array<std::pair<const char*, int32_t>, 5> arrays = {
        {{ARR::geobrb, 1}, {ARR::geobkf, 2}, {ARR::geobfl, 3}, {ARR::geobso, 4}, {ARR::geopin, 5}}};
    std::vector<float> values(static_cast<size_t>(e) * static_cast<size_t>(wells), 0.0f);
    for (const auto& [arrayName, table] : arrays) {
        int32_t at = 0;
        MEMDEF(arrayName, 4, 4, e, wells, 0, 0, at, status);
        if (status > 0) break;
        for (int32_t w = 1; w <= wells; ++w) {
            for (int32_t s = 1; s <= elementCount; ++s) {
                const size_t from = slotAt(w, s);
                float& to = values[static_cast<size_t>(w - 1) * static_cast<size_t>(e) + static_cast<size_t>(s - 1)];
                switch (table) {
                    case 1:
                        to = t1[from];
                        break;
                    case 2:
                        to = t2[from];
                        break;
                    case 3:
                        to = t3[from];
                        break;
                    case 4:
                        to = t4[from];
                        break;
                    default:
                        to = BOUNDARY::realWord(t5[from]);
                        break;
                }
            }
        }
        MEMWTR(at, values, status);
        if (status > 0) break;
    }
    MEMORYMOD::store().zeroFill = false;
    return status <= 0;
}

// The balance classes, sorted, into "geobilgn".
bool MasterReading::writeBalanceClasses(int32_t& status) {
    BOUNDARY_COUNTS.balanceClasses = static_cast<int32_t>(classes.size());
    if (classes.empty()) return true;
    INPBSOR(classes, static_cast<int32_t>(classes.size()));
    int32_t at = 0;
    MEMDEF(ARR::geobilgn, 1, 8, static_cast<int32_t>(classes.size()), 0, 0, 0, at, status);
    std::string text;
    for (const std::string& c : classes) text += c;
    if (status <= 0) MEMWC1(at, text, 1, static_cast<int32_t>(classes.size()), status);
    return status <= 0;
}

// The single conditions named like a reach must be its river elements;
// false (status 0) when their count is not that of the elements, false with
// a positive status when a record cannot be read.
bool MasterReading::checkReaches(int32_t& status) {
    std::unordered_set<std::string> reachStems;
    const int32_t first = bc.ns + bc.nw + bc.nl + 1;
    for (int32_t i = first; i <= std::min(index.size(), bc.sum()); ++i) reachStems.insert(index.name(i).substr(0, 3));
    int32_t equal = 0;
    std::vector<int32_t> record;
    for (int32_t i = 1; i <= std::min(index.size(), bc.ns + bc.nw); ++i) {
        if (reachStems.count(index.name(i).substr(0, 3)) == 0) continue;
        ++equal;
        BOUNDARY::readRecord(georbg, i, record, status);
        if (status > 0) return false;
        if (record[0] != -9) {
            const std::string line =
                index.name(i) + (INSTALL.language == 1 ? " is not a reach" : " ist kein Flussabschnitt");
            CONSOLE::writeFree(line);
            CATLIN(line);
        }
    }
    if (equal != bc.nfe) {
        countLines("In readras ", bc.nfe, "Bei Namensvergleich ", equal, " Flusselemente gefunden");
        return false;
    }
    return true;
}

// The wells' coordinates and names into the well geometry: a well whose
// head row gives a long name is named by it, placed or not (a well without
// a place stands at its cell's centre in the results).
void MasterReading::wellGeometry() {
    allocateWellGeometry(wells);
    for (int32_t w = 1; w <= wells; ++w) {
        const size_t j = static_cast<size_t>(bc.ns + w - 1);
        if (j >= BOUNDARY_COORDINATES.records.size()) break;
        const BoundaryCoordinate& c = BOUNDARY_COORDINATES.records[j];
        if (FIXEDTEXT::isBlank(c.longName)) continue;
        WellGeometry& g = WELL_GEOMETRY.records[static_cast<size_t>(w - 1)];
        g.x[0] = c.x;
        g.y[0] = c.y;
        g.name = c.longName;
        g.well = w;
    }
}

// 5. After the last row.
void MasterReading::afterLastRow(int32_t& status) {
    auto fail = [&status](int32_t number) {
        CATMESS("INPUT", number, std::span<const int32_t>(), 0, status);
        if (status <= 0) status = 4;
        CATERR(kRoutine);
    };
    if (contactFault) return fail(2260);
    if (tooManyClasses) return fail(45);
    // A horizontal well takes its cells from its element rows alone: one
    // without them (its path in the wells table only) has none to pump
    // from. Refused, naming its head row.
    for (int32_t w = 1; w <= wells; ++w) {
        const int32_t head = horizontalHead[static_cast<size_t>(w - 1)];
        if (head == 0 || elementSeen[static_cast<size_t>(w - 1)] != 0) continue;
        PLACETABLE(INPUTPLACE().table, head);
        DBASE::CURRENT_RECORD.assign(DBASE::kMaxRecordLength, ' ');
        CatValues values;
        values.a(index.name(bc.ns + w), 12);
        warn(3483, values, "name|is|jz|mg");
        if (warnStatus > 0) {
            status = warnStatus;
            return CATERR(kRoutine);
        }
    }
    if (wells >= 1 && elementCount >= 1 && !writeFilterElements(status)) return CATERR(kRoutine);
    if (!writeBalanceClasses(status)) return CATERR(kRoutine);
    if (couplings != bc.nce) {
        countLines("In readran ", bc.nce, "In readras ", couplings, " Gewaesserkopplungen gefunden");
        return fail(1000);
    }
    if (elements != bc.nfe) {
        countLines("In readran ", bc.nfe, "In readras ", elements, " Flusselemente gefunden");
        return fail(1000);
    }
    if (bc.nf >= 1 && !checkReaches(status)) return status > 0 ? CATERR(kRoutine) : fail(1000);
    if (BOUNDARY_COORDINATES.allocated && wells >= 1) wellGeometry();
    status = warned ? -1 : 0;
}

}  // namespace

void READRAS(Folder, Folder, int32_t& entry, std::span<char> names, std::span<float> t1, std::span<float> t2,
             std::span<float> t3, std::span<float> t4, std::span<int32_t> t5, int32_t& status) {
    status = 0;
    MasterReading reading{.t1 = t1, .t2 = t2, .t3 = t3, .t4 = t4, .t5 = t5};
    if (!reading.begin(names, status)) return CATERR(kRoutine);

    BOUNDARY::READBOUNDARYROWS(
        kRoutine, entry, kFields.fields(), [&](RowKind kind, int32_t& rs) { reading.row(kind, rs); }, status);
    if (status > 0) return;
    reading.afterLastRow(status);
}
