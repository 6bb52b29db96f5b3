// The cell parameter tables of a grid: the standard table (READPARA) and the
// extended table of a pa00 model (READPARN). Each row gives one cell its
// bottom, thickness, conductivity, head, recharge, porosities, storage,
// balance classes, classes and codes; the readers place the rows by their
// keys directly into the grid's named arrays (held in place through typed
// views), and a global table then gives every magnifier the arrays of its
// parent cells.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "area.h"
#include "arrays.h"
#include "build_input.h"
#include "caterror.h"
#include "dbopen.h"
#include "fixedtext.h"
#include "geoutil.h"
#include "magnifiers.h"
#include "memory.h"
#include "migdata.h"
#include "runsettings.h"
#include "subinp.h"
#include "subinp_grid.h"
#include "subinp_readers.h"

namespace {

// The head field: "han", or the field that "#alt-ha" names.
std::string headField() {
    if (!RUN.control.alternativeHead) return "han";
    return FIXEDTEXT::trimRight(RUN.control.alternativeHeadField);
}

// The sort check of a table that lists its cells by row, column and layer
// (the extra column m + 1 and row n + 1 included): the record of the middle
// cell must hold that cell. When it does not, the table is closed and
// warning 180 names it; the status is then -1, or positive after an error.
bool sortedAsExpected(const InputTable& t, const GridShape& g, int32_t& status) {
    if (!RUN.control.parameterCheck) return true;
    const int32_t is = std::min(g.m / 2 + 1, g.m);
    const int32_t jz = std::min(g.n / 2 + 1, g.n);
    const int32_t mg = std::min(g.l / 2 + 1, g.l);
    const int64_t record = int64_t{g.l} * (int64_t{g.m + 1} * (jz - 1) + is - 1) + mg;
    int32_t check = 1;
    if (record <= t.records) DBASE::DPARCHK(static_cast<int32_t>(record), is, jz, mg, check);
    if (check == 0) return true;
    TABLEABANDON();
    CatValues values;
    values.a(pathTail64(t.path), 64);
    INPWAR(180, values, status);
    if (status > 0) {
        CATERR(t.routine);
    } else {
        status = -1;
    }
    return false;
}

// A text field as a view of its first characters.
std::string_view text(int32_t slot, size_t width) {
    const std::string& value = DBASE::REQUEST[static_cast<size_t>(slot)].textValue;
    return std::string_view(value).substr(0, std::min(width, value.size()));
}

bool isMarked(std::string_view field) {
    return FIXEDTEXT::trimmedView(field) == "x";
}

// Fills every element of a view with the value.
template <class T>
void fill(std::span<T> view, T value) {
    std::fill(view.begin(), view.end(), value);
}

// Copies the first 20 characters of the comment (blank-padded) into cell c.
void putComment(std::span<char> comments, size_t c, std::string_view com) {
    char* out = comments.data() + 20 * c;
    const size_t n = std::min<size_t>(com.size(), 20);
    std::copy_n(com.data(), n, out);
    std::fill(out + n, out + 20, ' ');
}

int32_t integer(int32_t slot) {
    return DBASE::REQUEST[static_cast<size_t>(slot)].intValue;
}
double value(int32_t slot) {
    return DBASE::REQUEST[static_cast<size_t>(slot)].realValue;
}

// Request slots of the standard table.
enum Slot : int32_t {
    kLupe = 1,
    kIs,
    kJz,
    kMg,
    kZu,
    kM1,
    kM2,
    kM3,
    kKf1,
    kKe1,
    kKf2,
    kKe2,
    kKf3,
    kKe3,
    kGwr,
    kHan,
    kBil1,
    kBil2,
    kBil3,
    kIsot,
    kR,
    kGwl,
    kBoden,
    kIsoth,
    kGel,
    kNe,
    kNs,
    kS0,
    kS0exp,
    kNt,
    kLambcn,
    kCom
};

// Arrays of the standard table, as views of the grid's named arrays.
struct StandardArrays {
    std::span<float> plupe, z, m, kf, m2, kf2, m3, kf3, gwn, h, pe, ps, p0, ntr;
    std::span<int32_t> bin, iso, gwl, boden, isotm, lambc;
    std::span<char> comf;
};

// The values of one row, all 0 and blank for a cell outside the model
// section.
struct StandardRow {
    double zu = 0, m1 = 0, m2 = 0, m3 = 0, kf[3] = {0, 0, 0}, gwr = 0, han = 0, gel = 0, ne = 0, ns = 0,
           s0 = 0, nt = 0;
    int32_t ke[3] = {0, 0, 0}, isot = 0, isoth = 0, s0exp = 0, lambcn = 0;
    std::string_view bil[3], r, gwl, boden;
};

StandardRow standardRow() {
    StandardRow w;
    w.zu = value(kZu);
    w.m1 = value(kM1);
    w.m2 = value(kM2);
    w.m3 = value(kM3);
    for (int32_t s = 0; s < 3; ++s) {
        w.kf[s] = value(kKf1 + 2 * s);
        w.ke[s] = integer(kKe1 + 2 * s);
        w.bil[s] = text(kBil1 + s, 4);
    }
    w.gwr = value(kGwr);
    w.han = value(kHan);
    w.isot = integer(kIsot);
    w.r = text(kR, 100);
    w.gwl = text(kGwl, 4);
    w.boden = text(kBoden, 4);
    w.isoth = integer(kIsoth);
    w.gel = value(kGel);
    w.ne = value(kNe);
    w.ns = value(kNs);
    w.s0 = value(kS0);
    w.s0exp = integer(kS0exp);
    w.nt = value(kNt);
    w.lambcn = integer(kLambcn);
    return w;
}

// Arrays that a global standard table gives the magnifiers.
constexpr InheritedArray kStandardReals[] = {
    {ARR::geoz, Inherit::Plain},      {ARR::geom, Inherit::Thickness},     {ARR::geom2, Inherit::Thickness},
    {ARR::geom3, Inherit::Thickness}, {ARR::geokf, Inherit::Plain},        {ARR::geokf2, Inherit::Plain},
    {ARR::geokf3, Inherit::Plain},    {ARR::geogwn, Inherit::ZeroIfSplit}, {ARR::geoh, Inherit::Plain},
    {ARR::geope, Inherit::Plain},     {ARR::geops, Inherit::Plain},        {ARR::geop0, Inherit::Plain},
    {ARR::geontr, Inherit::Transport}};
constexpr const char* kInheritedIntegers[] = {ARR::geobin, ARR::geoiso,   ARR::geoisotm,
                                              ARR::geogwl, ARR::geoboden, ARR::geolambc};

// The second or third sub-layer of a standard table: its thickness and
// conductivity arrays are named arrays from the start when an earlier global
// table had the sub-layer (the flag kept), else they are gathered aside and
// become named arrays only when a row of this table has the sub-layer.
struct SubLayer {
    std::vector<float> m, kf;  // aside
    bool seen = false;         // a used row had a thickness above 0

    void open(std::string_view mName, std::string_view kfName, bool kept, bool inTable, const GridShape& g,
              std::span<float>& mView, std::span<float>& kfView, int32_t& status) {
        if (kept) {
            mView = gridReals(mName, g, 1, status);
            if (status == 0) kfView = gridReals(kfName, g, 1, status);
        } else if (inTable) {
            m.assign(static_cast<size_t>(g.cells()), 0.0f);
            kf.assign(static_cast<size_t>(g.cells()), kMissing);
            mView = m;
            kfView = kf;
            return;
        }
        fill(mView, 0.0f);
        fill(kfView, kMissing);
    }
    void close(std::string_view mName, std::string_view kfName, const GridShape& g, int32_t& status) {
        if (!seen || m.empty()) return;
        writeReals(mName, g.m, g.n, g.l, m, status);
        if (status == 0) writeReals(kfName, g.m, g.n, g.l, kf, status);
    }
};

// What a parameter table reader adds to the common reading: the definition
// of its arrays (views, filled with their initial values) and the use of one
// row of a cell (1-based column, row, layer; c its position).
struct CellTableReader {
    const char* routine;
    int32_t lupeSlot;  // slot of an integer magnifier number to check, 0 for none
    std::function<void(int32_t& status)> define;
    std::function<void(int32_t is, int32_t jz, int32_t mg, size_t c, bool& mark, int32_t& status)> row;
    std::function<void(bool& mark, int32_t& status)> finish;  // after the table is closed
    std::span<const float> z, m;                              // for the layer order
};

// The common reading of a parameter table of grid `magnifier`: balance class
// list, open, sort check, the rows placed by their keys (rows of the extra
// column and row skipped, keys outside the grid warned about), close, layer
// order, and for a global table the magnifiers' arrays. Status -1 after
// warnings or rejected rows.
void readCellTable(CellTableReader& reader, InputTable& t, int32_t magnifier, const GridShape& g,
                   std::span<const InheritedArray> inherited, BalanceClasses& classes, bool& mark,
                   int32_t& status) {
    const char* routine = reader.routine;
    classes.load(status);
    if (status > 0) return CATERR(routine);
    TABLEOPEN(t, status);
    if (status > 0) return;
    if (!sortedAsExpected(t, g, status)) return;

    // The arrays live in place; a block of their own releases their locks.
    AREABOPN(routine, status);
    if (status > 0) {
        TABLEABANDON();
        return CATERR(routine);
    }
    bool named = false;  // the reading routines have added the reader's name
    // One byte per cell: the cell had its row. The first row of a cell wins;
    // a cell given twice is counted and refused after the table, and so is a
    // cell not given at all, unless the parameter check is off ("#nopchk").
    std::vector<uint8_t> given(static_cast<size_t>(std::max<int64_t>(g.cells(), 0)), 0);
    int32_t duplicates = 0;
    [&]() {
        reader.define(status);
        if (status > 0) return;
        for (int32_t i = 1; i <= t.records; ++i) {
            const RowKind kind = TABLEROW(t, i, status);
            if (status > 0) {
                named = true;
                return;
            }
            if (kind == RowKind::Rejected) mark = true;
            if (kind != RowKind::Use) continue;
            const int32_t is = integer(kIs);
            const int32_t jz = integer(kJz);
            const int32_t mg = integer(kMg);
            const bool otherGrid = reader.lupeSlot > 0 && integer(reader.lupeSlot) != magnifier;
            if (otherGrid || is < 1 || is > g.m + 1 || jz < 1 || jz > g.n + 1 || mg < 1 || mg > g.l) {
                INPWAR(550, std::span<const int32_t>(), 0, status);
                if (status > 0) return;
                mark = true;
                continue;
            }
            if (is == g.m + 1 || jz == g.n + 1) continue;
            const size_t c = g.at(is, jz, mg);
            if (given[c] != 0) {
                ++duplicates;
                continue;
            }
            given[c] = 1;
            reader.row(is, jz, mg, c, mark, status);
            if (status > 0) return;
        }
        TABLECLOSE(t, status);
        if (status > 0) {
            named = true;
            return;
        }
        if (duplicates > 0) {
            INPWAR(532, CatValues().i(duplicates), status);
            if (status > 0) return;
            mark = true;
        }
        if (RUN.control.parameterCheck) {
            const auto missing = std::count(given.begin(), given.end(), uint8_t{0});
            if (missing > 0) {
                INPWAR(3045, CatValues().i(static_cast<int32_t>(std::min<int64_t>(missing, 999999))), status);
                if (status > 0) return;
                mark = true;
            }
        }
        reader.finish(mark, status);
        if (status > 0) return;
        BUILD_INPUT.layerOrder = layerOrder(g, reader.z, reader.m);
        classes.save(status);
    }();
    int32_t closeStatus = 0;
    AREABCLS(routine, closeStatus);
    if (status == 0) status = closeStatus;
    if (status > 0) {
        TABLEABANDON();
        if (!named) CATERR(routine);
        return;
    }
    if (magnifier == 0) {
        inheritParameters(inherited, kInheritedIntegers, routine, status);
        if (status > 0) return;
    }
    status = mark || t.rejected > 0 ? -1 : 0;
}

// Appends the cell to the refinement list when the field marks it, the
// automatic refinement is on and the cell lies in the model section.
void markRefinement(std::string_view field, int32_t magnifier, int32_t is, int32_t jz, int32_t mg, bool& mark,
                    int32_t& status) {
    if (RUN.control.magnifierKind == 0 || !isMarked(field) || !GEOPARD(magnifier, is, jz, mg)) return;
    int32_t key = 0;
    int32_t k = magnifier, i = is, j = jz, l = mg;
    INDEXPK(1, key, k, i, j, l);
    addRefinedCell(key, mark, status);
}

// Warnings 909 and 911 of a thickness; 911 is an error of the catalog that
// does not end the reading.
void thicknessWarnings(float thickness, bool& mark, int32_t& status) {
    if (thickness > 0.0f && thickness < 0.011f) INPWAR(909, std::span<const int32_t>(), 0, status);
    if (thickness < 0.0f) {
        int32_t shown = 0;
        INPWAR(911, std::span<const int32_t>(), 0, shown);
        mark = true;
    }
}

// A value of a row and the range it must lie in; with zeroMeansAbsent a 0
// stands for a value not given (the default then holds).
struct RowValue {
    std::string_view field;
    double value;
    ValueRange range;
    bool zeroMeansAbsent = false;
};

// Checks the values of a cell's row: each value that lies outside what its
// field can hold physically gets warning INPUT 3040; false when one did
// (the row is then not used further).
bool physicalValues(std::initializer_list<RowValue> values, bool& mark, int32_t& status) {
    bool all = true;
    for (const RowValue& v : values) {
        if (v.zeroMeansAbsent && v.value == 0.0) continue;
        if (VALUEINRANGE(v.field, v.value, v.range, status)) continue;
        mark = true;
        all = false;
        if (status > 0) return false;
    }
    return all;
}

void warn550(bool& mark, int32_t& status) {
    INPWAR(550, std::span<const int32_t>(), 0, status);
    mark = true;
}

}  // namespace

void READPARA(Folder, Folder, int32_t& entry, int32_t magnifier, int32_t m, int32_t n, int32_t l,
              bool& recharge, int32_t& status) {
    status = 0;
    BUILD_INPUT.parameterCopy = RUN.control.keepPorosities;
    recharge = false;
    const GridShape g{m, n, l};
    const auto name = [magnifier](std::string_view global) { return gridArrayName(global, magnifier); };

    InputTable t = tableOfEntry("readpara", entry);
    t.stream = true;
    const std::string head = headField();
    REQUESTFIELDS(t, {{"lupe", kFieldText, true},       {"is", kFieldInteger, true},
                      {"jz", kFieldInteger, true},      {"mg", kFieldInteger, true},
                      {"zu", kFieldReal, true},         {"m1", kFieldReal, true},
                      {"m2", kFieldReal, false},        {"m3", kFieldReal, false},
                      {"kf1", kFieldReal, true},        {"ke1", kFieldInteger, false},
                      {"kf2", kFieldReal, false},       {"ke2", kFieldInteger, false},
                      {"kf3", kFieldReal, false},       {"ke3", kFieldInteger, false},
                      {"gwr", kFieldReal, false},       {head, kFieldReal, true},
                      {"bil1", kFieldText, false},      {"bil2", kFieldText, false},
                      {"bil3", kFieldText, false},      {"isot", kFieldInteger, false},
                      {"r", kFieldText, false},         {"gwl", kFieldText, false},
                      {"boden", kFieldText, false},     {"isoth", kFieldInteger, false},
                      {"gel", kFieldReal, false},       {"ne", kFieldReal, false},
                      {"ns", kFieldReal, false},        {"s0", kFieldReal, false},
                      {"s0exp", kFieldInteger, false},  {"nt", kFieldReal, MIGDATA::transportPorosity},
                      {"lambcn", kFieldInteger, false}, {"com", kFieldText, false}});

    StandardArrays a;
    SubLayer second;
    SubLayer third;
    BalanceClasses classes;
    CellTableReader reader;
    reader.routine = "readpara";
    reader.lupeSlot = 0;
    reader.define = [&](int32_t& st) {
        a.plupe = gridReals(name(ARR::geoplupe), g, 8, st);
        if (st == 0) a.z = gridReals(name(ARR::geoz), g, 1, st);
        if (st == 0) a.m = gridReals(name(ARR::geom), g, 1, st);
        if (st == 0) a.kf = gridReals(name(ARR::geokf), g, 1, st);
        if (st == 0)
            second.open(name(ARR::geom2), name(ARR::geokf2), PARAMETER_READERS.m2, DBASE::DBFIELDL("m2") > 0, g,
                        a.m2, a.kf2, st);
        if (st == 0)
            third.open(name(ARR::geom3), name(ARR::geokf3), PARAMETER_READERS.m3, DBASE::DBFIELDL("m3") > 0, g,
                       a.m3, a.kf3, st);
        if (st == 0) a.gwn = gridReals(name(ARR::geogwn), g, 1, st);
        if (st == 0) a.h = gridReals(name(ARR::geoh), g, 1, st);
        if (st == 0) a.bin = gridIntegers(name(ARR::geobin), g, 3, st);
        if (st == 0) a.iso = gridIntegers(name(ARR::geoiso), g, 1, st);
        if (st == 0) a.gwl = gridIntegers(name(ARR::geogwl), g, 1, st);
        if (st == 0) a.boden = gridIntegers(name(ARR::geoboden), g, 1, st);
        if (st == 0) a.isotm = gridIntegers(name(ARR::geoisotm), g, 1, st);
        if (st == 0) a.pe = gridReals(name(ARR::geope), g, 1, st);
        if (st == 0) a.ps = gridReals(name(ARR::geops), g, 1, st);
        if (st == 0) a.p0 = gridReals(name(ARR::geop0), g, 1, st);
        if (st == 0) a.ntr = gridReals(name(ARR::geontr), g, 1, st);
        if (st == 0) a.lambc = gridIntegers(name(ARR::geolambc), g, 1, st);
        if (st == 0) a.comf = gridTexts(name(ARR::geocomf), 20, g, st);
        if (st > 0) return;
        for (std::span<float> v : {a.z, a.m, a.gwn, a.pe, a.ps, a.p0, a.ntr}) fill(v, 0.0f);
        for (std::span<float> v : {a.kf, a.h}) fill(v, kMissing);
        for (std::span<int32_t> v : {a.bin, a.iso, a.isotm}) fill(v, 0);
        for (std::span<int32_t> v : {a.gwl, a.boden}) fill(v, kFourBlanks);
        fill(a.lambc, 1);
        fill(a.comf, ' ');
        reader.z = a.z;
        reader.m = a.m;
    };
    reader.row = [&](int32_t is, int32_t jz, int32_t mg, size_t c, bool& mark, int32_t& st) {
        const std::string_view com = text(kCom, 20);
        const bool inside = GEOPARD(magnifier, is, jz, mg);
        const StandardRow w = inside ? standardRow() : StandardRow{};
        const size_t b = 3 * c;
        a.z[c] = static_cast<float>(w.zu);
        const float thickness =
            static_cast<float>(w.m1) + (static_cast<float>(w.m2) + static_cast<float>(w.m3));
        a.m[c] = thickness;
        a.bin[b + 2] = classes.classify(w.bil[2], mark, st);
        if (st > 0 || thickness == 0.0f) return;
        thicknessWarnings(thickness, mark, st);
        if (st > 0) return;
        if (!a.m2.empty()) a.m2[c] = static_cast<float>(w.m2);
        if (!a.m3.empty()) a.m3[c] = static_cast<float>(w.m3);
        if (w.m2 > 0.0) second.seen = true;
        if (w.m3 > 0.0) third.seen = true;
        const double thicknesses[3] = {w.m1, w.m2, w.m3};
        const std::span<float> kfs[3] = {a.kf, a.kf2, a.kf3};
        for (size_t s = 0; s < 3; ++s) {
            float kf = 0.0f;
            if (w.kf[s] > 0.0 && scaledSingle(w.kf[s], w.ke[s], kf)) {
                if (!kfs[s].empty()) kfs[s][c] = kf;
            } else if (thicknesses[s] > 0.0 || w.kf[s] > 0.0) {
                // Missing, or beyond the single-precision range.
                warn550(mark, st);
                if (st > 0) return;
            }
        }
        if (!physicalValues({{"zu", w.zu, kHeadRange},
                             {"gwr", w.gwr, kRechargeRange},
                             {head, w.han, kHeadRange},
                             {"ne", w.ne, kPorosityRange, true},
                             {"ns", w.ns, kPorosityRange, true}},
                            mark, st))
            return;
        if (w.gwr != 0.0) {
            recharge = true;
            a.gwn[c] = static_cast<float>(w.gwr) * 1e-9f;
        }
        a.h[c] = w.han == 0.0 ? kMissing : static_cast<float>(w.han);
        for (size_t s = 0; s < 3; ++s) {
            a.bin[b + s] = classes.classify(w.bil[s], mark, st);
            if (st > 0) return;
        }
        a.iso[c] = w.isot;
        markRefinement(w.r, magnifier, is, jz, mg, mark, st);
        if (st > 0) return;
        const int32_t gwl = packed4(w.gwl);
        const int32_t boden = packed4(w.boden);
        a.gwl[c] = gwl;
        a.boden[c] = boden;
        a.isotm[c] = w.isoth;
        if (w.ne != 0.0) a.pe[c] = static_cast<float>(w.ne);
        if (w.ns != 0.0) a.ps[c] = static_cast<float>(w.ns);
        if (w.s0 != 0.0 && !scaledSingle(w.s0, w.s0exp, a.p0[c])) {
            warn550(mark, st);
            if (st > 0) return;
        }
        if (!physicalValues({{"s0", a.p0[c], kStorageRange}}, mark, st)) return;
        if (w.nt > 0.0) {
            a.ntr[c] = static_cast<float>(w.nt);
        } else if (MIGDATA::transportPorosity && thickness > 0.0f) {
            warn550(mark, st);
            if (st > 0) return;
        }
        a.lambc[c] = std::max(w.lambcn, 1);
        putComment(a.comf, c, com);
        float* record = a.plupe.data() + 8 * c;
        const float gel = static_cast<float>(w.gel), ne = static_cast<float>(w.ne),
                    ns = static_cast<float>(w.ns), s0 = static_cast<float>(w.s0);
        std::memcpy(&record[0], &gwl, 4);
        std::memcpy(&record[1], &boden, 4);
        std::memcpy(&record[2], &w.isoth, 4);
        record[3] = gel;
        record[4] = ne;
        record[5] = ns;
        record[6] = s0;
        std::memcpy(&record[7], &w.s0exp, 4);
    };
    reader.finish = [&](bool&, int32_t& st) {
        second.close(name(ARR::geom2), name(ARR::geokf2), g, st);
        if (st == 0) third.close(name(ARR::geom3), name(ARR::geokf3), g, st);
        if (magnifier == 0) {
            PARAMETER_READERS.m2 = PARAMETER_READERS.m2 || second.seen;
            PARAMETER_READERS.m3 = PARAMETER_READERS.m3 || third.seen;
        }
    };
    bool mark = false;
    readCellTable(reader, t, magnifier, g, kStandardReals, classes, mark, status);
}

namespace {

// Request slots of the extended table of a pa00 model.
enum ExtendedSlot : int32_t {
    xLupe = 1,
    xIs,
    xJz,
    xMg,
    xZu,
    xM1,
    xKf1,
    xKe1,
    xStx,
    xStxe,
    xSty,
    xStye,
    xStz,
    xStze,
    xLeak,
    xLeake,
    xNe,
    xNs,
    xS0,
    xS0e,
    xGwr,
    xHan,
    xMig1an,
    xMig1ean,
    xBil1,
    xBil2,
    xBil3,
    xIsot,
    xIsoth,
    xLnvf,
    xGwl,
    xBoden,
    xGel,
    xNt,
    xLambcn,
    xCom
};

// The start value of the first component, the one component of an
// extended table.
const std::string kFirstComponent = ARR::componentName(ARR::FAMILY::georh, 1);

// Arrays that a global extended table gives the magnifiers.
const InheritedArray kExtendedReals[] = {{ARR::geoz, Inherit::Plain},
                                         {ARR::geom, Inherit::Thickness},
                                         {ARR::geokf, Inherit::Plain},
                                         {ARR::geostx, Inherit::Plain},
                                         {ARR::geosty, Inherit::Plain},
                                         {ARR::geostz, Inherit::ZeroIfSplit},
                                         {ARR::geoleaka, Inherit::ZeroIfSplit},
                                         {ARR::geone, Inherit::Plain},
                                         {ARR::geons, Inherit::Plain},
                                         {ARR::geos0, Inherit::Plain},
                                         {ARR::geogwn, Inherit::ZeroIfSplit},
                                         {ARR::geoh, Inherit::Plain},
                                         {kFirstComponent.c_str(), Inherit::Plain},
                                         {ARR::geontr, Inherit::Transport}};

struct ExtendedArrays {
    std::span<float> z, m, kf, st[3], leaka, ne, ns, ntr, s0, gwn, h, rh1;
    std::span<int32_t> bin, iso, isotm, gwl, boden, lambc;
    std::span<char> comf;
};

// Warning 5501 with the field text of the bad value.
void warn5501(std::string_view field, bool& mark, int32_t& status) {
    CatValues values;
    values.a(field, 10);
    INPWAR(5501, values, status);
    mark = true;
}

}  // namespace

void READPARN(Folder, Folder, int32_t& entry, int32_t magnifier, int32_t m, int32_t n, int32_t l,
              bool& recharge, int32_t& status) {
    status = 0;
    BUILD_INPUT.parameterCopy = false;
    recharge = false;
    const GridShape g{m, n, l};
    const auto name = [magnifier](std::string_view global) { return gridArrayName(global, magnifier); };

    InputTable t = tableOfEntry("readparn", entry);
    t.stream = true;
    const std::string head = headField();
    REQUESTFIELDS(t, {{"lupe", kFieldInteger, true},    {"is", kFieldInteger, true},
                      {"jz", kFieldInteger, true},      {"mg", kFieldInteger, true},
                      {"zu", kFieldReal, true},         {"m1", kFieldReal, true},
                      {"kf1", kFieldReal, true},        {"ke1", kFieldInteger, true},
                      {"stx", kFieldReal, true},        {"stxe", kFieldInteger, false},
                      {"sty", kFieldReal, true},        {"stye", kFieldInteger, false},
                      {"stz", kFieldReal, true},        {"stze", kFieldInteger, false},
                      {"leak", kFieldReal, true},       {"leake", kFieldInteger, false},
                      {"ne", kFieldReal, false},        {"ns", kFieldReal, false},
                      {"s0", kFieldReal, false},        {"s0e", kFieldInteger, false},
                      {"gwr", kFieldReal, false},       {head, kFieldReal, true},
                      {"mig1an", kFieldReal, false},    {"mig1ean", kFieldInteger, false},
                      {"bil1", kFieldText, false},      {"bil2", kFieldText, false},
                      {"bil3", kFieldText, false},      {"isot", kFieldInteger, false},
                      {"isoth", kFieldInteger, false},  {"lnvf", kFieldText, false},
                      {"gwl", kFieldText, false},       {"boden", kFieldText, false},
                      {"gel", kFieldReal, false},       {"nt", kFieldReal, MIGDATA::transportPorosity},
                      {"lambcn", kFieldInteger, false}, {"com", kFieldText, false}});

    ExtendedArrays a;
    BalanceClasses classes;
    CellTableReader reader;
    reader.routine = "readparn";
    reader.lupeSlot = xLupe;
    reader.define = [&](int32_t& st) {
        const char* reals[] = {ARR::geoz,     ARR::geom,
                               ARR::geokf,    ARR::geostx,
                               ARR::geosty,   ARR::geostz,
                               ARR::geoleaka, ARR::geone,
                               ARR::geons,    ARR::geontr,
                               ARR::geos0,    ARR::geogwn,
                               ARR::geoh,     kFirstComponent.c_str()};
        std::span<float>* views[] = {&a.z,  &a.m,  &a.kf,  &a.st[0], &a.st[1], &a.st[2], &a.leaka,
                                     &a.ne, &a.ns, &a.ntr, &a.s0,    &a.gwn,   &a.h,     &a.rh1};
        const float initial[] = {0, 0, kMissing, 1, 1, 1, 0, 0, 0, 0, 0, 0, kMissing, kMissing};
        for (size_t k = 0; k < std::size(reals) && st == 0; ++k) {
            *views[k] = gridReals(name(reals[k]), g, 1, st);
            fill(*views[k], initial[k]);
            // The integer arrays follow "geontr" in the order of definition.
            if (st == 0 && std::string_view(reals[k]) == ARR::geontr) {
                a.lambc = gridIntegers(name(ARR::geolambc), g, 1, st);
                fill(a.lambc, 1);
            }
        }
        if (st == 0) a.bin = gridIntegers(name(ARR::geobin), g, 3, st);
        if (st == 0) a.iso = gridIntegers(name(ARR::geoiso), g, 1, st);
        if (st == 0) a.isotm = gridIntegers(name(ARR::geoisotm), g, 1, st);
        if (st == 0) a.gwl = gridIntegers(name(ARR::geogwl), g, 1, st);
        if (st == 0) a.boden = gridIntegers(name(ARR::geoboden), g, 1, st);
        if (st == 0) a.comf = gridTexts(name(ARR::geocomf), 20, g, st);
        if (st > 0) return;
        for (std::span<int32_t> v : {a.bin, a.iso, a.isotm}) fill(v, 0);
        for (std::span<int32_t> v : {a.gwl, a.boden}) fill(v, kFourBlanks);
        fill(a.comf, ' ');
        reader.z = a.z;
        reader.m = a.m;
    };
    reader.row = [&](int32_t is, int32_t jz, int32_t mg, size_t c, bool& mark, int32_t& st) {
        const std::string_view com = text(xCom, 20);
        // Outside the model section every value is 0 and every text blank.
        const bool inside = GEOPARD(magnifier, is, jz, mg);
        const auto v = [inside](int32_t slot) { return inside ? value(slot) : 0.0; };
        const auto e = [inside](int32_t slot) { return inside ? integer(slot) : 0; };
        const auto s = [inside](int32_t slot, size_t width) {
            return inside ? text(slot, width) : std::string_view();
        };
        const size_t b = 3 * c;
        for (size_t p = 0; p < 3; ++p) {
            a.bin[b + p] = classes.classify(s(xBil1 + static_cast<int32_t>(p), 4), mark, st);
            if (st > 0) return;
        }
        const double m1 = v(xM1);
        a.z[c] = static_cast<float>(v(xZu));
        a.m[c] = static_cast<float>(m1);
        if (a.m[c] == 0.0f) return;
        thicknessWarnings(a.m[c], mark, st);
        if (st > 0) return;
        float kf = 0.0f;
        if (v(xKf1) > 0.0 && scaledSingle(v(xKf1), e(xKe1), kf)) {
            a.kf[c] = kf;
        } else if (v(xKf1) > 0.0) {
            warn5501("KE1", mark, st);  // beyond the single-precision range
        } else if (m1 > 0.0) {
            warn5501("M1|ZU", mark, st);
        }
        if (st > 0) return;
        constexpr const char* kFactorNames[3] = {"STX", "STY", "STZ"};
        for (int32_t d = 0; d < 3; ++d) {
            const double mantissa = v(xStx + 2 * d);
            const int32_t power = e(xStxe + 2 * d);
            float& factor = a.st[d][c];
            if (power == 0) {
                if (mantissa != 0.0) factor = static_cast<float>(mantissa);
            } else if (mantissa == 0.0 || !scaledSingle(mantissa, power, factor)) {
                warn5501(kFactorNames[d], mark, st);
                if (st > 0) return;
            }
            if (factor < 0.0f) {
                warn5501(kFactorNames[d], mark, st);
                if (st > 0) return;
            }
            if (factor == 0.0f) factor = 1.0f;
        }
        const int32_t leake = e(xLeake);
        if (leake != 0 && std::abs(leake) >= 19) {
            warn5501("LEAKE", mark, st);
        } else if (v(xLeak) != 0.0 && !scaledSingle(v(xLeak), leake, a.leaka[c])) {
            warn5501("LEAKE", mark, st);
        }
        if (st > 0) return;
        if (!physicalValues({{"zu", v(xZu), kHeadRange},
                             {"gwr", v(xGwr), kRechargeRange},
                             {head, v(xHan), kHeadRange},
                             {"ne", v(xNe), kPorosityRange, true},
                             {"ns", v(xNs), kPorosityRange, true}},
                            mark, st))
            return;
        if (v(xNe) != 0.0) a.ne[c] = static_cast<float>(v(xNe));
        if (v(xNs) != 0.0) a.ns[c] = static_cast<float>(v(xNs));
        if (v(xNt) > 0.0) {
            a.ntr[c] = static_cast<float>(v(xNt));
        } else if (MIGDATA::transportPorosity && a.m[c] > 0.0f) {
            warn5501("NT", mark, st);
            if (st > 0) return;
        }
        a.lambc[c] = std::max(e(xLambcn), 1);
        if (v(xS0) != 0.0 && !scaledSingle(v(xS0), e(xS0e), a.s0[c])) {
            warn5501("S0E", mark, st);
            if (st > 0) return;
        }
        if (!physicalValues({{"s0", a.s0[c], kStorageRange}}, mark, st)) return;
        if (v(xGwr) != 0.0) {
            recharge = true;
            a.gwn[c] = static_cast<float>(v(xGwr)) * 1e-9f;
        }
        a.h[c] = v(xHan) == 0.0 ? kMissing : static_cast<float>(v(xHan));
        putComment(a.comf, c, com);
        a.iso[c] = e(xIsot);
        a.isotm[c] = e(xIsoth);
        markRefinement(s(xLnvf, 100), magnifier, is, jz, mg, mark, st);
        if (st > 0) return;
        a.gwl[c] = packed4(s(xGwl, 4));
        a.boden[c] = packed4(s(xBoden, 4));
    };
    reader.finish = [](bool&, int32_t&) {};
    bool mark = false;
    readCellTable(reader, t, magnifier, g, kExtendedReals, classes, mark, status);
}
