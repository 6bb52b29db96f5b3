// The time-dependent parameter tables: the standard layout (READPARZ, table
// "...parz.dbf") and that of a pa00 model (READPAZN, "...pa0z.dbf"). Each
// row gives one cell new layer parameters at a time: a row at the model
// start sets the cell's per-cell arrays, a later row prepares a cell that is
// inactive now, and every row before the model end becomes a change record
// of the change list, its texts in "geopazz".
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "field_ranges.h"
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
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/subdivided_cells.h"
#include "subinp.h"
#include "subinp_grid.h"
#include "subinp_readers.h"
#include "foundation/base/utilit90.h"

namespace {

// Fields of the time-dependent tables that they carry for the tool box
// (the tools that write them put each cell's centre beside its key).
constexpr std::string_view kAlsoKnownNames[] = {"x", "y"};
constexpr std::span<const std::string_view> kAlsoKnown{kAlsoKnownNames};

// Request slots of the fields of a layout (0: the layout has no such field).
struct Layout {
    bool pa0z;
    const char* routine;
    int32_t time, lupe, is, jz, mg, zu, m1, gel, kf1, ke1;
    std::array<int32_t, 3> factor, factorPower;
    int32_t leak, leake, ne, ns, s0, s0e, recharge, han, mig, mige, isot, isoth, gwl, boden, com, count;
};

constexpr Layout kPa0z = {true, "readpazn",   1,  2,  3,  4,  5,  6,  7,  8,  9,
                          10,   {11, 13, 15}, {12, 14, 16}, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                          26,   27,           28,           29, 30, 31, 31};
constexpr Layout kParz = {false, "readparz", 23,        1,  2,  3,  4,  5,  6,  17,
                          7,     8,          {9, 10, 11}, {0, 0, 0}, 0,  0,  18, 19, 20, 21, 12,
                          13,    14,         15,          22,        16, 24, 25, 26, 26};

// The fields of a used row, as far as the passes use them.
struct Fields {
    int32_t record = 0;  // the row's record in its table
    float time = 0.0f;
    double at = 0.0;  // the row time unrounded: where the row stands beside the start and the end
    int32_t key = 0;
    double zu = 0, m1 = 0, kf1 = 0, ne = 0, ns = 0, s0 = 0, gwr = 0, han = 0, mig = 0, gel = 0, leak = 0;
    int32_t ke1 = 0, s0e = 0, igwf = 0, mige = 0, isot = 0, isoth = 0, leake = 0;
    std::array<double, 3> factor{};  // pa0z: the factors formed; parz: the fields
    std::array<char, 28> text{};     // gwl (4), boden (4), com (20)
};

// The values of a row (the row value set): what a stored row and its change
// record hold.
struct RowValues {
    int32_t record = 0;  // the row's record in its table
    float time = 0.0f;
    double at = 0.0;
    int32_t key = 0;
    float zu = 0, m1 = 0, kf = 0, pe = 0, ps = 0, p0 = 0, isoth = 0, gwn = 0, h = 0, mig = 0, gel = 0;
    std::array<float, 3> factor{};
    float isot = 0, leak = 0;
    std::array<char, 28> text{};

    bool hasFactor() const { return factor[0] != 0.0f || factor[1] != 0.0f || factor[2] != 0.0f; }
};

double field(int32_t slot) {
    return slot > 0 ? DBASE::REQUEST[static_cast<size_t>(slot)].realValue : 0.0;
}
int32_t whole(int32_t slot) {
    return slot > 0 ? DBASE::REQUEST[static_cast<size_t>(slot)].intValue : 0;
}
std::string_view words(int32_t slot, size_t width) {
    const std::string& v = DBASE::REQUEST[static_cast<size_t>(slot)].textValue;
    return std::string_view(v).substr(0, std::min(width, v.size()));
}

// Puts a field text blank-padded into a text of 28 characters.
void putText(std::array<char, 28>& out, size_t at, size_t width, std::string_view text) {
    for (size_t c = 0; c < width; ++c) out[at + c] = c < text.size() ? text[c] : ' ';
}

// Multiplier of the density unit (kg/m3, g/l, mg/l, µg/l, mmol/l, mol/l).
float densityUnitFactor() {
    static constexpr float kFactors[] = {1.0f, 1.0f, 0.001f, 0.000001f, 1.0f, 1.0f};
    return kFactors[static_cast<size_t>(std::clamp(MODEL_TIME.densityUnit, 1, 6) - 1)];
}

// Catalogue indices of the per-cell arrays of one grid (0 where none
// exists), looked up when the grid's first row comes.
struct CellArrays {
    bool looked = false;
    int32_t z = 0, m = 0, kf = 0, pe = 0, ps = 0, p0 = 0, isotm = 0, iso = 0, leaka = 0, gwn = 0, h = 0,
            rh1 = 0;
    int32_t m2 = 0, m3 = 0, kf2 = 0, kf3 = 0;

    void lookUp(int32_t k) {
        const auto index = [k](std::string_view name) { return MEMNR(gridArrayName(name, k)); };
        z = index(ARR::geoz);
        m = index(ARR::geom);
        kf = index(ARR::geokf);
        pe = index(ARR::geope);
        ps = index(ARR::geops);
        p0 = index(ARR::geop0);
        isotm = index(ARR::geoisotm);
        iso = index(ARR::geoiso);
        leaka = index(ARR::geoleaka);
        gwn = index(ARR::geogwn);
        h = index(ARR::geoh);
        rh1 = index(ARR::componentName(ARR::FAMILY::georh, 1));
        m2 = index(ARR::geom2);
        m3 = index(ARR::geom3);
        kf2 = index(ARR::geokf2);
        kf3 = index(ARR::geokf3);
        looked = true;
    }
};

// One cell of the per-cell arrays, read and written through the store.
class Cell {
  public:
    Cell(int32_t is, int32_t jz, int32_t mg) : i_(is), j_(jz), k_(mg) {}
    float read(int32_t index, int32_t& status) const {
        float v = 0.0f;
        MEMRR3(index, std::span<float>(&v, 1), i_, i_, j_, j_, k_, k_, status);
        return v;
    }
    void write(int32_t index, float value, int32_t& status) const {
        if (status == 0) MEMWR3(index, std::span<const float>(&value, 1), i_, i_, j_, j_, k_, k_, status);
    }
    void writeInteger(int32_t index, int32_t value, int32_t& status) const {
        if (status == 0) MEMWI3(index, std::span<const int32_t>(&value, 1), i_, i_, j_, j_, k_, k_, status);
    }
    // Writes the value only when it is not 0 and the array exists.
    void given(int32_t index, float value, int32_t& status) const {
        if (index != 0 && value != 0.0f) write(index, value, status);
    }
    void givenInteger(int32_t index, float value, int32_t& status) const {
        if (index != 0 && value != 0.0f) writeInteger(index, static_cast<int32_t>(value), status);
    }
    void zeroIfThere(int32_t index, int32_t& status) const {
        if (index != 0) write(index, 0.0f, status);
    }

  private:
    int32_t i_, j_, k_;
};

class TimeDependentReader {
  public:
    explicit TimeDependentReader(const Layout& layout) : f_(layout) {}
    void read(int32_t& entry, int32_t& status);

  private:
    void request(InputTable& t) const;
    void row(int32_t record, int32_t& status);
    // The row's values into the cell's arrays and the change list.
    void take(int32_t record, int32_t& status);
    // One pass of a row over its cell; false ends the row.
    bool pass(const Fields& w, int32_t k, int32_t is, int32_t jz, int32_t mg, int32_t& status);
    void updateCell(RowValues& v, int32_t k, const Cell& cell, int32_t& status);
    void changeList(const InputTable& t, int32_t& status);
    void error(int32_t number, int32_t& status) {
        INPWAR(number, std::span<const int32_t>(), 0, status);
        mark_ = true;
    }
    // A row whose cell lies outside its grid, naming the key's field at
    // fault and what it takes: the grid's columns, rows and layers, without
    // the closing grid line of the parameter table (a magnifier not in use
    // has no cells: its `lupe` is at fault).
    void outside(const GridShape& g, int32_t is, int32_t jz, int32_t& status) {
        const int32_t number = f_.pa0z ? 552 : 551;
        const bool column = is < 1 || is > g.m, row = !column && (jz < 1 || jz > g.n);
        if (g.m < 1)
            INPWAR(number, CatValues(), "lupe", status);
        else
            INPWAR(number, CatValues(), column ? "is" : row ? "jz" : "mg",
                   allowedRange(1, column ? g.m : row ? g.n : g.l), status);
        mark_ = true;
    }

    const Layout& f_;
    bool mark_ = false;
    bool classesPassedOver_ = false;  // the first igwf without a terrain table said
    std::string table_;               // the table's file name, as the model's folder holds it
    bool hasMig1_ = false;
    std::unordered_map<int32_t, int32_t> refined_;  // packed key -> entries of the refinement list
    std::vector<float> parzne_, parzns_;
    std::array<CellArrays, kMagnifierRecords + 1> arrays_{};
    std::vector<RowValues> stored_;
    double start_ = 0.0, end_ = 0.0, tolerance_ = 0.0;
    FIELDRANGES::RangePlan ranges_;
};

void TimeDependentReader::request(InputTable& t) const {
    const bool calendar = MODEL_TIME.timeUnit == 6;
    const FieldRequest time =
        calendar ? FieldRequest{"datum", kFieldDate, true} : FieldRequest{"zeit", kFieldReal, true};
    const std::string head = RUN.control.alternativeHead
                                 ? FIXEDTEXT::trimRight(RUN.control.alternativeHeadField)
                                 : std::string("han");
    // "han" may be left out (no head, as 0 gives); the field that "#alt-ha"
    // names may not.
    const bool headRequired = RUN.control.alternativeHead;
    if (f_.pa0z) {
        REQUESTFIELDS(t, {time,
                          {"lupe", kFieldText, true},
                          {"is", kFieldInteger, true},
                          {"jz", kFieldInteger, true},
                          {"mg", kFieldInteger, true},
                          {"zu", kFieldReal, true},
                          {"m1", kFieldReal, true},
                          {"gel", kFieldReal, false},
                          {"kf1", kFieldReal, true},
                          {"ke1", kFieldInteger, false},
                          {"stx", kFieldReal, false},
                          {"stxe", kFieldInteger, false},
                          {"sty", kFieldReal, false},
                          {"stye", kFieldInteger, false},
                          {"stz", kFieldReal, false},
                          {"stze", kFieldInteger, false},
                          {"leak", kFieldReal, false},
                          {"leake", kFieldInteger, false},
                          {"ne", kFieldReal, false},
                          {"ns", kFieldReal, false},
                          {"s0", kFieldReal, false},
                          {"s0e", kFieldInteger, false},
                          {"gwr", kFieldReal, false},
                          {head, kFieldReal, headRequired},
                          {"mig1an", kFieldReal, false},
                          {"mig1ean", kFieldInteger, false},
                          {"isot", kFieldInteger, false},
                          {"isoth", kFieldInteger, false},
                          {"gwl", kFieldText, false},
                          {"boden", kFieldText, false},
                          {"com", kFieldText, false}});
    } else {
        REQUESTFIELDS(t, {{"lupe", kFieldText, true},
                          {"is", kFieldInteger, true},
                          {"jz", kFieldInteger, true},
                          {"mg", kFieldInteger, true},
                          {"zu", kFieldReal, true},
                          {"m1", kFieldReal, true},
                          {"kf1", kFieldReal, true},
                          {"ke1", kFieldInteger, false},
                          {"stox", kFieldReal, false},
                          {"stoy", kFieldReal, false},
                          {"stoz", kFieldReal, false},
                          {"gwr", kFieldReal, false},
                          {head, kFieldReal, headRequired},
                          {"mig1", kFieldReal, false},
                          {"mig1e", kFieldInteger, false},
                          {"isoth", kFieldInteger, false},
                          {"gel", kFieldReal, false},
                          {"ne", kFieldReal, false},
                          {"ns", kFieldReal, false},
                          {"s0", kFieldReal, false},
                          {"s0exp", kFieldInteger, false},
                          {"isot", kFieldInteger, false},
                          time,
                          {"gwl", kFieldText, false},
                          {"boden", kFieldText, false},
                          {"com", kFieldText, false}});
    }
}

void TimeDependentReader::read(int32_t& entry, int32_t& status) {
    status = 0;
    start_ = MODEL_TIME.startTime;
    end_ = MODEL_TIME.runLength;
    tolerance_ = MODEL_TIME.tolerance;
    InputTable t = tableOfEntry(f_.routine, entry);
    table_ = t.name;
    t.stream = true;
    t.known = kAlsoKnown;
    request(t);
    TABLEOPEN(t, status);
    if (status > 0) return;
    const auto fail = [&]() {
        TABLEABANDON();
        CATERR(f_.routine);
    };
    // Sub-layers cannot change with time.
    if (!f_.pa0z && (DBASE::DBFIELDL("m2") > 0 || DBASE::DBFIELDL("m3") > 0)) {
        error(551, status);
        if (status > 0) return fail();
    }
    // Recharge as recharge-function numbers.
    BUILD_INPUT.rechargeIdentifiers = DBASE::DBFIELDL("igwf") > 0;
    if (BUILD_INPUT.rechargeIdentifiers) {
        REQUESTFIELD(t, f_.recharge, {"igwf", kFieldInteger, false});
        if (DBASE::DBFIELDL("gwr") > 0) {
            CATMESS("INPUT", 3018, CatValues().a(table_, 12), status);
            if (status > 0) return fail();
        }
    }
    hasMig1_ = DBASE::DBFIELDL("mig1") > 0;
    ranges_ = FIELDRANGES::RangePlan(FIELDRANGES::kTimedParameters, t.fields, {{f_.han, "han"}});
    if (!f_.pa0z) {
        parzne_.assign(static_cast<size_t>(t.records), 0.0f);
        parzns_.assign(static_cast<size_t>(t.records), 0.0f);
        for (int32_t e = 1; e <= std::min<int32_t>(SUBDIVIDED_CELLS.empty() ? 0 : SUBDIVIDED_CELLS[0],
                                                   static_cast<int32_t>(SUBDIVIDED_CELLS.size()) - 1);
             ++e)
            ++refined_[SUBDIVIDED_CELLS[static_cast<size_t>(e)]];
    }
    for (int32_t i = 1; i <= t.records; ++i) {
        const RowKind kind = TABLEROW(t, i, status);
        if (status > 0) return;
        if (kind == RowKind::Rejected) mark_ = true;
        if (kind != RowKind::Use) continue;
        row(i, status);
        if (status > 0) return fail();
    }
    TABLECLOSE(t, status);
    if (status > 0) return;
    if (!f_.pa0z) {
        // The porosities of the table stay for the parameter output only
        // while the keep switch holds.
        for (const auto& [name, values] : {std::pair{ARR::parzne, &parzne_}, std::pair{ARR::parzns, &parzns_}}) {
            if (BUILD_INPUT.parameterCopy) {
                writeReals(name, std::max<int32_t>(t.records, 1), 0, 0, *values, status);
            } else if (const int32_t index = MEMNR(name); index != 0) {
                MEMDEL(index, status);
            }
            if (status > 0) return CATERR(f_.routine);
        }
    }
    changeList(t, status);
    if (status > 0) return CATERR(f_.routine);
    status = mark_ ? -1 : 0;
}

void TimeDependentReader::row(int32_t record, int32_t& status) {
    const int32_t warningsBefore = inputWarningCount();
    take(record, status);
    if (status > 0) return;
    // Every value of a row the reader took without a word in the range of
    // its field (a value outside refuses the run; the row stays as taken).
    if (inputWarningCount() == warningsBefore && !ranges_.check(DBASE::REQUEST, status)) mark_ = true;
}

void TimeDependentReader::take(int32_t record, int32_t& status) {
    int32_t k = 0;
    if (!rowMagnifier(f_.lupe, k) || k > MAGNIFIERS.count) return error(570, status);
    const int32_t is = whole(f_.is);
    const int32_t jz = whole(f_.jz);
    const int32_t mg = whole(f_.mg);
    Fields w;
    w.record = record;
    {
        int32_t kk = k, i = is, j = jz, l = mg;
        INDEXPK(1, w.key, kk, i, j, l);
    }
    if (!f_.pa0z) {
        if (const auto it = refined_.find(w.key); it != refined_.end()) {
            for (int32_t n = 0; n < it->second; ++n) {
                INPWAR(5510, std::span<const int32_t>(), 0, status);
                if (status > 0) return;
            }
        }
    }
    w.m1 = field(f_.m1);
    w.zu = field(f_.zu);
    // A cell too thin for the flow is deactivated; the run goes on.
    if (w.m1 > 0.0 && w.m1 < 0.011) {
        INPWARGOESON(909, CatValues(), "m1", status);
        if (status > 0) return;
    }
    // 911 and 912 are errors of the catalog that skip the row but do not
    // end the reading.
    if (w.m1 < 0.0 || (w.m1 == 0.0 && w.zu != 0.0)) {
        int32_t shown = 0;
        INPWAR(w.m1 < 0.0 ? 911 : 912, std::span<const int32_t>(), 0, shown);
        mark_ = true;
        return;
    }

    w.kf1 = field(f_.kf1);
    w.ke1 = whole(f_.ke1);
    w.ne = field(f_.ne);
    w.ns = field(f_.ns);
    w.s0 = field(f_.s0);
    w.s0e = whole(f_.s0e);
    if (BUILD_INPUT.rechargeIdentifiers) {
        w.igwf = whole(f_.recharge);
        // A recharge function acts with the classes of the terrain table:
        // without it the field is passed over, said at its first row.
        if (w.igwf != 0 && !classesPassedOver_ && SPOOLENTRY("#terrai") == 0) {
            classesPassedOver_ = true;
            INPWARGOESON(3019, CatValues().a(table_, 12), "igwf", status);
            if (status > 0) return;
        }
    } else {
        w.gwr = field(f_.recharge);
    }
    w.han = field(f_.han);
    w.mig = field(f_.mig);
    w.mige = whole(f_.mige);
    w.gel = field(f_.gel);
    w.isot = whole(f_.isot);
    w.isoth = whole(f_.isoth);
    w.leak = field(f_.leak);
    w.leake = whole(f_.leake);
    putText(w.text, 0, 4, words(f_.gwl, 4));
    putText(w.text, 4, 4, words(f_.boden, 4));
    putText(w.text, 8, 20, words(f_.com, 20));
    for (size_t d = 0; d < 3; ++d) {
        w.factor[d] = field(f_.factor[d]);
        if (!f_.pa0z) continue;
        // A factor of a pa00 row is at least 0; one that no single holds by
        // its power is none, refused by the range of its field.
        float factor = 0.0f;
        if (w.factor[d] != 0.0 && !scaledSingle(w.factor[d], whole(f_.factorPower[d]), factor))
            factor = 0.0f;
        if (factor < 0.0f) {
            error(550, status);
            if (status > 0) return;
            factor = 0.0f;
        }
        w.factor[d] = factor;
    }
    if (!f_.pa0z) {
        parzne_[static_cast<size_t>(record - 1)] = static_cast<float>(w.ne);
        parzns_[static_cast<size_t>(record - 1)] = static_cast<float>(w.ns);
    }
    w.time = rowTime(f_.time, false);
    if (isMissing(w.time)) return error(551, status);
    // A single holds a time of seconds counted from a late day only to a
    // few minutes, more than the tolerance of a run in hours or minutes:
    // the row is placed beside the start and the end by its time unrounded.
    w.at = MODEL_TIME.timeUnit == 6 ? static_cast<double>(w.time)
                                    : field(f_.time) * timeUnitFactor(MODEL_TIME.timeUnit);

    // A pa00 row with thickness and direction factors changes the layer and
    // the factors in two passes, the second with the factors only (its other
    // values, and those derived from them, formed from 0).
    const bool factors = w.factor[0] != 0.0 || w.factor[1] != 0.0 || w.factor[2] != 0.0;
    if (f_.pa0z && w.m1 > 0.0 && factors) {
        Fields layer = w;
        layer.factor = {0.0, 0.0, 0.0};
        if (!pass(layer, k, is, jz, mg, status) || status > 0) return;
        Fields only;
        only.time = w.time;
        only.at = w.at;
        only.key = w.key;
        only.factor = w.factor;
        putText(only.text, 0, 8, "");
        std::copy(w.text.begin() + 8, w.text.end(), only.text.begin() + 8);
        pass(only, k, is, jz, mg, status);
        return;
    }
    pass(w, k, is, jz, mg, status);
}

bool TimeDependentReader::pass(const Fields& w, int32_t k, int32_t is, int32_t jz, int32_t mg,
                               int32_t& status) {
    if (MODEL_SECTION.subModel && !GEOPARD(k, is, jz, mg)) return false;
    const GridShape g = gridShape(k);
    if (!g.contains(is, jz, mg)) {
        outside(g, is, jz, status);
        return false;
    }
    if (k == 0 && parentOfMagnifier(is, jz, mg, status)) {
        mark_ = true;
        return false;
    }
    CellArrays& a = arrays_[static_cast<size_t>(k)];
    if (!a.looked) a.lookUp(k);
    const Cell cell(is, jz, mg);
    RowValues v;
    v.record = w.record;
    v.time = w.time;
    v.at = w.at;
    v.key = w.key;
    v.zu = static_cast<float>(w.zu);
    v.m1 = static_cast<float>(w.m1);
    // Derived values; a value that no single holds by its power is taken
    // as 0, and the range of its field refuses it with its value.
    const bool held = scaledSingle(w.kf1, w.ke1, v.kf);
    if (!held) v.kf = 0.0f;
    if (held && v.kf == 0.0f && w.m1 > 0.0) {
        error(551, status);
        if (status > 0) return false;
    }
    float ne = 0.0f;
    float ns = 0.0f;
    PAVKFN(v.kf, ne, ns);
    v.pe = w.ne != 0.0 ? static_cast<float>(w.ne) : ne;
    v.ps = w.ns != 0.0 ? static_cast<float>(w.ns) : ns;
    if (w.s0 == 0.0 || !scaledSingle(w.s0, w.s0e, v.p0)) v.p0 = 0.0f;
    if (v.p0 == 0.0f) v.p0 = 0.0001f;
    v.isoth = static_cast<float>(w.isoth);
    v.gwn = BUILD_INPUT.rechargeIdentifiers ? static_cast<float>(w.igwf) : static_cast<float>(w.gwr) * 1e-9f;
    v.h = w.han == 0.0 ? kMissing : static_cast<float>(w.han);
    if (w.mig != 0.0) {
        if (scaledSingle(w.mig, w.mige, v.mig)) {
            v.mig *= densityUnitFactor();
        } else {
            v.mig = 0.0f;
        }
    }
    v.gel = static_cast<float>(w.gel);
    for (size_t d = 0; d < 3; ++d) {
        if (f_.pa0z) {
            v.factor[d] = static_cast<float>(w.factor[d]);
            continue;
        }
        // A negative factor keeps the factor of the row read before.
        const float factor = static_cast<float>(w.factor[d]);
        if (factor < 0.0f) {
            error(550, status);
            if (status > 0) return false;
        } else {
            PARAMETER_READERS.previousFactors[d] = factor;
        }
        v.factor[d] = PARAMETER_READERS.previousFactors[d];
    }
    v.isot = static_cast<float>(w.isot);
    if (f_.pa0z && w.leak != 0.0 && !scaledSingle(w.leak, w.leake, v.leak)) v.leak = 0.0f;
    v.text = w.text;

    updateCell(v, k, cell, status);
    if (status > 0) return false;
    if (v.at < end_ - tolerance_) {
        if (v.at < start_ + tolerance_) v.time = static_cast<float>(start_);
        stored_.push_back(v);
    } else if (!f_.pa0z) {
        BUILD_INPUT.parameterCopy = false;
    }
    return true;
}

void TimeDependentReader::updateCell(RowValues& v, int32_t k, const Cell& cell, int32_t& status) {
    const CellArrays& a = arrays_[static_cast<size_t>(k)];
    const double t = v.at;
    const bool later = t > start_ + tolerance_;
    const bool factors = v.hasFactor();
    // The layer arrays of a cell given a layer: bottom, thickness and the
    // values of the row.
    const auto layer = [&](float thickness) {
        cell.write(a.z, v.zu, status);
        cell.write(a.m, thickness, status);
        if (!f_.pa0z) {
            cell.zeroIfThere(a.m2, status);
            cell.zeroIfThere(a.m3, status);
        }
        cell.write(a.kf, v.kf, status);
        if (!f_.pa0z) {
            cell.zeroIfThere(a.kf2, status);
            cell.zeroIfThere(a.kf3, status);
        }
        cell.given(a.pe, v.pe, status);
        cell.given(a.ps, v.ps, status);
        cell.given(a.p0, v.p0, status);
        cell.givenInteger(a.isotm, v.isoth, status);
        cell.givenInteger(a.iso, v.isot, status);
        if (f_.pa0z) cell.given(a.leaka, v.leak, status);
    };
    // The row carries the cell's present bottom and conductivity with a
    // thin layer.
    const auto thin = [&](bool zeroGel) {
        v.zu = cell.read(a.z, status);
        v.m1 = 0.01f;
        v.kf = cell.read(a.kf, status);
        v.pe = v.ps = v.p0 = v.isoth = v.gwn = v.isot = 0.0f;
        if (zeroGel) {
            v.gel = 0.0f;
        } else {
            v.mig = 0.0f;
        }
        v.h = v.zu;
        if (f_.pa0z) {
            v.leak = 0.0f;
            putText(v.text, 0, 8, "");
        }
    };
    if (later) {
        if (factors) return;
        if (cell.read(a.m, status) <= 0.0f && status == 0) {
            // A cell inactive now that gets a layer later: a thin layer now,
            // so that the build creates it.
            const float zu = v.zu;
            layer(0.01f);
            cell.write(a.gwn, 0.0f, status);
            cell.write(a.h, zu, status);
            cell.zeroIfThere(a.rh1, status);
        }
        if (v.m1 <= 0.0f && status == 0) thin(false);
        return;
    }
    if (factors) {
        if (v.zu == 0.0f && v.m1 == 0.0f) {
            v.gel = v.isot = v.kf = v.pe = v.ps = v.p0 = v.isoth = v.gwn = v.mig = 0.0f;
            v.h = kMissing;
            if (f_.pa0z) {
                v.leak = 0.0f;
                putText(v.text, 0, 8, "");
            }
            return;
        }
        layer(v.m1);
        if (!BUILD_INPUT.rechargeIdentifiers) cell.write(a.gwn, v.gwn, status);
        const bool before = t < start_ - tolerance_;
        cell.write(a.h, before && v.m1 != 0.0f ? kMissing : v.h, status);
        if (hasMig1_ && a.rh1 != 0 && before && v.m1 != 0.0f && v.mig != 0.0f)
            cell.write(a.rh1, v.mig, status);
        return;
    }
    const bool thinned = v.m1 == 0.0f;
    if (thinned) thin(true);
    if (status > 0) return;
    layer(v.m1);
    if (v.gwn < 1.0f) cell.write(a.gwn, v.gwn, status);
    // A row at the start gives the cell its head there (as a restart at
    // that time takes it); a row of an earlier time, or one that only
    // thins the cell, leaves the head to be formed from its neighbours.
    const bool before = t < start_ + tolerance_;
    const bool headless = t < start_ - tolerance_ || thinned;
    cell.write(a.h, headless ? kMissing : v.h, status);
    if (hasMig1_ && a.rh1 != 0 && before && v.m1 != 0.0f && v.mig > 0.0f) cell.write(a.rh1, v.mig, status);
}

void TimeDependentReader::changeList(const InputTable& t, int32_t& status) {
    std::vector<RowValues> rows;
    rows.reserve(stored_.size());
    for (const RowValues& v : stored_)
        if (v.key != 0) rows.push_back(v);
    stored_.clear();
    stored_.shrink_to_fit();
    const size_t k = rows.size();
    if (k > 0) {
        // The pa00 table's zero thickness of a cell comes before its new
        // layer of the same time.
        if (f_.pa0z) {
            for (size_t i = 0; i + 1 < k; ++i) {
                if (rows[i].time == rows[i + 1].time && rows[i].key == rows[i + 1].key &&
                    rows[i].m1 != 0.0f && rows[i + 1].m1 == 0.0f)
                    std::swap(rows[i], rows[i + 1]);
            }
        }
        // A second table's records follow those already in the list; the
        // texts of "geopazz" stay beside their records.
        const size_t first = CHANGE_LIST.records.size();
        std::string texts;
        if (const int32_t old = MEMNR(ARR::geopazz); old != 0) {
            texts.assign(24 * first, ' ');
            MEMRDC(old, texts, status);
            if (status > 0) return;
        }
        texts.resize(24 * first, ' ');
        CHANGE_LIST.allocated = true;
        CHANGE_LIST.table = t.name;
        CHANGE_LIST.records.reserve(first + k);
        CHANGE_LIST.sources.reserve(first + k);
        for (const RowValues& v : rows) {
            ChangeRecord r;
            r.time = v.time;
            r.key = v.key;
            r.isoth = static_cast<int32_t>(v.isoth);
            r.isot = static_cast<int32_t>(v.isot);
            r.zu = v.zu;
            r.thickness = v.m1;
            r.kf = v.kf;
            r.pe = v.pe;
            r.ps = v.ps;
            r.p0 = v.p0;
            r.gwn = v.gwn;
            r.h = v.h;
            r.mig = v.mig;
            r.gel = v.gel;
            r.stx = v.factor[0];
            r.sty = v.factor[1];
            r.stz = v.factor[2];
            r.leak = v.leak;
            r.gwl = packed4(std::string_view(v.text.data(), 4));
            ADDCHANGE(r, t.name, v.record);
            texts.append(v.text.data() + 4, 24);
        }
        int32_t index = 0;
        MEMDEF(ARR::geopazz, MEMORYMOD::kCharacter, 24, static_cast<int32_t>(CHANGE_LIST.records.size()), 0, 0, 0, index,
               status);
        if (status == 0) MEMWTC(index, texts, status);
        if (status > 0) return;
        BUILD_INPUT.timeDependentParameters = true;
    }
    // The records are checked; the thickness of a record is its magnitude.
    const std::string caption =
        FIXEDTEXT::fit("Check " + FIXEDTEXT::trimRight(FIXEDTEXT::fit(t.name, 12)), 32);
    GEOWORK(caption, 0.0f);
    const size_t first = CHANGE_LIST.records.size() - k;
    for (size_t i = 0; i < k; ++i) {
        GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(i + 1) / static_cast<float>(k));
        CHANGE_LIST.records[first + i].thickness = std::fabs(CHANGE_LIST.records[first + i].thickness);
    }
    GEOWORK(caption, 100.0f);
}

}  // namespace

void READPARZ(Folder, Folder, int32_t& entry, int32_t& status) {
    TimeDependentReader(kParz).read(entry, status);
}

void READPAZN(Folder, Folder, int32_t& entry, int32_t& status) {
    TimeDependentReader(kPa0z).read(entry, status);
}
