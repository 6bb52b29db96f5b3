// The cell parameter tables of a grid: the standard table (READPARA) and the
// extended table of a pa00 model (READPARN). Each row gives one cell its
// bottom, thickness, conductivity, head, recharge, porosities, storage,
// balance classes, classes and codes; the readers place the rows by their
// keys directly into the grid's named arrays (held in place through typed
// views), and a global table then gives every magnifier the arrays of its
// parent cells.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "build_input.h"
#include "field_ranges.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/parallel.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "migdata.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_grid.h"
#include "subinp_readers.h"
#include "foundation/base/messagepath.h"

namespace {

// The head field: "han", or the field that "#alt-ha" names.
std::string headField() {
    if (!RUN.control.alternativeHead) return "han";
    return FIXEDTEXT::trimRight(RUN.control.alternativeHeadField);
}
// Whether the table must have the head field: "han" may be left out (no
// initial head, as 0 gives), the field that "#alt-ha" names may not.
bool headRequired() {
    return RUN.control.alternativeHead;
}

// The sort check of a table that lists its cells by row, column and layer
// (the extra column m + 1 and row n + 1 included): the record of the middle
// cell must hold that cell (template rows before it not counted). When it
// does not, the table is closed and warning 180 names it; the status is
// then -1, or positive after an error.
bool sortedAsExpected(const InputTable& t, const GridShape& g, int32_t& status) {
    if (!RUN.control.parameterCheck) return true;
    const int32_t is = std::min(g.m / 2 + 1, g.m);
    const int32_t jz = std::min(g.n / 2 + 1, g.n);
    const int32_t mg = std::min(g.l / 2 + 1, g.l);
    const int64_t record = int64_t{g.l} * (int64_t{g.m + 1} * (jz - 1) + is - 1) + mg;
    int32_t check = 1;
    if (record <= t.records) DBASE::DPARCHK(static_cast<int32_t>(record), is, jz, mg, check);
    if (check == 0) return true;
    // Template rows hold no cell: the middle cell is then that many records
    // further on.
    const int32_t shifted = record < t.records ? TABLEDATARECORD(t, static_cast<int32_t>(record)) : 0;
    if (shifted > record) {
        check = 1;
        DBASE::DPARCHK(shifted, is, jz, mg, check);
        if (check == 0) return true;
    }
    TABLEABANDON();
    // The place: the record that does not hold its cell (its text read by
    // the check).
    PLACETABLE(t.name, static_cast<int32_t>(std::min<int64_t>(record, t.records)));
    CatValues values;
    values.a(shortenedPath(t.path), 64);
    INPWAR(180, values, "is|jz|mg", status);
    if (status > 0) {
        CATERR(t.routine);
    } else {
        status = -1;
    }
    return false;
}

// The values of a row with a power of ten, each formed once as the decimal
// number its two fields give, for the cell's value and for the check of its
// range.
struct FormedValues {
    std::array<FIELDRANGES::RangePlan::Formed, 8> list;
    size_t count = 0;
    // mantissa x 10^power of request slot `slot` (decimalValue).
    double form(int32_t slot, double mantissa, int32_t power) {
        const double value = decimalValue(mantissa, power);
        if (count < list.size()) list[count++] = {slot, mantissa, power, value};
        return value;
    }
    std::span<const FIELDRANGES::RangePlan::Formed> all() const { return std::span(list.data(), count); }
};

// The request entries of a row: those of the typed read of the records read
// one by one (DBASE::REQUEST), or those a part of the reading decoded.
using Fields = std::span<const DBASE::Request>;

// A text field as a view of its first characters.
std::string_view text(Fields f, int32_t slot, size_t width) {
    const std::string& value = f[static_cast<size_t>(slot)].textValue;
    return std::string_view(value).substr(0, std::min(width, value.size()));
}
std::string_view text(int32_t slot, size_t width) {
    return text(DBASE::REQUEST, slot, width);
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

int32_t integer(Fields f, int32_t slot) {
    return f[static_cast<size_t>(slot)].intValue;
}
double value(Fields f, int32_t slot) {
    return f[static_cast<size_t>(slot)].realValue;
}
int32_t integer(int32_t slot) {
    return integer(DBASE::REQUEST, slot);
}
double value(int32_t slot) {
    return value(DBASE::REQUEST, slot);
}

// Fields of the parameter tables that other readers know: the grid lines'
// coordinates (the grid spacing of the global table), the initial head
// (under another name when the control data set names another field), and
// every field of the layouts in which the engine's parameter tables and
// the tool box's parameter tools write these tables (the tools' value,
// colours and text of a drawn area, the refinement marker, the soil code,
// the cell key and top of the extended layout), which the tool box reads.
constexpr std::string_view kAlsoKnownNames[] = {
    "x",   "y",    "han",  "idx", "zo",   "r",     "w",    "wexp", "colb", "cola", "asci", "gwl",
    "boden", "lnvf", "kop", "isot", "isoth", "bil1", "bil2", "bil3", "gel", "com", "leak", "leake"};
constexpr std::span<const std::string_view> kAlsoKnown{kAlsoKnownNames};

// The fields of the standard table. The head's field is the one the run
// names (headField()) and the transport porosity nt is required where the
// transport takes it: the reader requests both in their slots as the run
// has them.
constexpr INPUTFIELDS::List kStandardFields{std::to_array<FieldRequest>(
    {{"lupe", kFieldText, true},       {"is", kFieldInteger, true},     {"jz", kFieldInteger, true},
     {"mg", kFieldInteger, true},      {"zu", kFieldReal, true},        {"m1", kFieldReal, true},
     {"m2", kFieldReal, false},        {"m3", kFieldReal, false},       {"kf1", kFieldReal, true},
     {"ke1", kFieldInteger, false},    {"kf2", kFieldReal, false},      {"ke2", kFieldInteger, false},
     {"kf3", kFieldReal, false},       {"ke3", kFieldInteger, false},   {"gwr", kFieldReal, false},
     {"han", kFieldReal, false},       {"bil1", kFieldText, false},     {"bil2", kFieldText, false},
     {"bil3", kFieldText, false},      {"isot", kFieldInteger, false},  {"r", kFieldText, false},
     {"gwl", kFieldText, false},       {"boden", kFieldText, false},    {"isoth", kFieldInteger, false},
     {"gel", kFieldReal, false},       {"ne", kFieldReal, false},       {"ns", kFieldReal, false},
     {"s0", kFieldReal, false},        {"s0exp", kFieldInteger, false}, {"nt", kFieldReal, false},
     {"lambcn", kFieldInteger, false}, {"com", kFieldText, false}})};
constexpr int32_t kLupe = kStandardFields.slot("lupe"), kIs = kStandardFields.slot("is"),
                  kJz = kStandardFields.slot("jz"), kMg = kStandardFields.slot("mg"),
                  kZu = kStandardFields.slot("zu"), kM1 = kStandardFields.slot("m1"),
                  kM2 = kStandardFields.slot("m2"), kM3 = kStandardFields.slot("m3"),
                  kGwr = kStandardFields.slot("gwr"), kHan = kStandardFields.slot("han"),
                  kIsot = kStandardFields.slot("isot"), kR = kStandardFields.slot("r"),
                  kGwl = kStandardFields.slot("gwl"), kBoden = kStandardFields.slot("boden"),
                  kIsoth = kStandardFields.slot("isoth"), kGel = kStandardFields.slot("gel"),
                  kNe = kStandardFields.slot("ne"), kNs = kStandardFields.slot("ns"),
                  kS0 = kStandardFields.slot("s0"), kS0exp = kStandardFields.slot("s0exp"),
                  kNt = kStandardFields.slot("nt"), kLambcn = kStandardFields.slot("lambcn"),
                  kCom = kStandardFields.slot("com");
// The conductivity with its power of ten and the balance class of each
// sub-layer.
constexpr std::array<int32_t, 3> kKf{kStandardFields.slot("kf1"), kStandardFields.slot("kf2"),
                                     kStandardFields.slot("kf3")},
    kKe{kStandardFields.slot("ke1"), kStandardFields.slot("ke2"), kStandardFields.slot("ke3")},
    kBil{kStandardFields.slot("bil1"), kStandardFields.slot("bil2"), kStandardFields.slot("bil3")};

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

StandardRow standardRow(Fields f) {
    StandardRow w;
    w.zu = value(f, kZu);
    w.m1 = value(f, kM1);
    w.m2 = value(f, kM2);
    w.m3 = value(f, kM3);
    for (int32_t s = 0; s < 3; ++s) {
        w.kf[s] = value(f, kKf[s]);
        w.ke[s] = integer(f, kKe[s]);
        w.bil[s] = text(f, kBil[s], 4);
    }
    w.gwr = value(f, kGwr);
    w.han = value(f, kHan);
    w.isot = integer(f, kIsot);
    w.r = text(f, kR, 100);
    w.gwl = text(f, kGwl, 4);
    w.boden = text(f, kBoden, 4);
    w.isoth = integer(f, kIsoth);
    w.gel = value(f, kGel);
    w.ne = value(f, kNe);
    w.ns = value(f, kNs);
    w.s0 = value(f, kS0);
    w.s0exp = integer(f, kS0exp);
    w.nt = value(f, kNt);
    w.lambcn = integer(f, kLambcn);
    return w;
}

// Arrays that a global standard table gives the magnifiers.
constexpr InheritedArray kStandardReals[] = {
    {ARR::geoz, Inherit::Plain},      {ARR::geom, Inherit::Thickness},     {ARR::geom2, Inherit::Thickness},
    {ARR::geom3, Inherit::Thickness}, {ARR::geokf, Inherit::Plain},        {ARR::geokf2, Inherit::Plain},
    {ARR::geokf3, Inherit::Plain},    {ARR::geogwn, Inherit::Source}, {ARR::geoh, Inherit::Plain},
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
        // Their start values are the table's (startValues).
        if (kept) {
            mView = gridReals(mName, g, 1, status);
            if (status == 0) kfView = gridReals(kfName, g, 1, status);
        } else if (inTable) {
            m.resize(static_cast<size_t>(g.cells()));
            kf.resize(static_cast<size_t>(g.cells()));
            mView = m;
            kfView = kf;
        }
    }
    void close(std::string_view mName, std::string_view kfName, const GridShape& g, int32_t& status) {
        if (!seen || m.empty()) return;
        writeReals(mName, g.m, g.n, g.l, m, status);
        if (status == 0) writeReals(kfName, g.m, g.n, g.l, kf, status);
    }
};

// A part of the reading in parts: the balance class names that its rows
// use and the list does not hold yet (four characters each, in the order of
// their first use) and what its rows tell of the table.
struct RowPart {
    std::vector<std::array<char, 4>> fresh;
    std::unordered_set<int32_t> seen;  // the packed names of fresh
    bool flags[3] = {false, false, false};
    // The packed name a row of the part classified last: in the list or in
    // seen, so that the next row of the same class looks up neither.
    int32_t last = 0;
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
    // The reading in parts, for a reader that has it, each record read and
    // decoded once: keep keeps what restore needs (given: one byte per
    // cell, 1 for the cell of the first record; false without the memory);
    // test tells, on any thread, whether the row of cell c is one the parts
    // can take, one that gives no message and changes nothing but its
    // cell's values and its part's new class names and flags, and puts what
    // the row gives into cell c of the reader's arrays (its balance classes
    // by their packed names); once every row passed, take numbers the
    // classes of the cells the parts took (taken: one byte per cell, 1
    // where the parts took its row) and join takes each part's flags. A
    // table that a row refuses gets its arrays back as keep found them
    // (restore): nothing of its parts remains.
    std::function<bool(std::span<const uint8_t> given)> keep;
    std::function<bool(Fields f, int32_t is, int32_t jz, int32_t mg, size_t c, RowPart& part)> test;
    std::function<void(std::span<const uint8_t> taken)> take;
    std::function<void()> restore;
    std::function<void(const RowPart& part)> join;
};

// The records after the first of a large parameter table read in parts on
// the cores (TABLEINPARTS), when every record holds the cell of its place
// in a table sorted by row, column and layer (so that no cell comes twice)
// and its row is one the parts can take: the balance classes new to the list
// are numbered between the two passes in the order of their first use in
// the table, and no record gives the cell that the first record gave. The
// values, the class numbers and the progress are those of the records read
// one by one, and no row of such a table gives a message.
// False, with nothing changed, when the table is not such a table.
bool readInParts(CellTableReader& reader, InputTable& t, const GridShape& g, BalanceClasses& classes,
                 std::vector<uint8_t>& given, bool& mark, int32_t& status) {
    if (!reader.test || !reader.take || !reader.restore || reader.lupeSlot != 0 || !TABLEPARTSFIT(t, 2))
        return false;
    std::vector<RowPart> parts;
    std::vector<uint8_t> taken;
    try {
        parts.resize(static_cast<size_t>(TABLEPARTS()));
        taken.assign(given.size(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!reader.keep(given)) return false;
    TableParts reading;
    reading.most = static_cast<int32_t>(parts.size());
    reading.test = [&](int32_t i, Fields f, int32_t p) {
        int32_t is = 0, jz = 0, mg = 0;
        if (!TABLEPLACE(i, g.m, g.n, g.l, is, jz, mg) || integer(f, kIs) != is || integer(f, kJz) != jz ||
            integer(f, kMg) != mg)
            return false;
        if (is == g.m + 1 || jz == g.n + 1) return true;
        const size_t c = g.at(is, jz, mg);
        // The cell that the first record gave: this record gives it twice,
        // which the reading one by one says.
        if (given[c] != 0) return false;
        taken[c] = 1;
        return reader.test(f, is, jz, mg, c, parts[static_cast<size_t>(p)]);
    };
    // The new balance classes, numbered as their first uses come.
    reading.between = [&](int32_t& st) {
        std::unordered_set<int32_t> fresh;
        for (const RowPart& p : parts) fresh.insert(p.seen.begin(), p.seen.end());
        if (PARAMETER_READERS.balanceClasses + static_cast<int64_t>(fresh.size()) > 1000) return false;
        for (const RowPart& p : parts) {
            for (const std::array<char, 4>& four : p.fresh) {
                const std::string_view field(four.data(), four.size());
                bool high = false;
                if (classes.number(BalanceClasses::nameOf(field, high)) >= 0) continue;
                classes.classify(field, mark, st);
                if (st > 0) return true;
            }
        }
        return true;
    };
    const bool read = TABLEINPARTS(t, 2, reading, status);
    if (!read || status > 0) {
        reader.restore();
        return read;
    }
    reader.take(taken);
    for (size_t c = 0; c < given.size(); ++c) given[c] |= taken[c];
    if (reader.join)
        for (const RowPart& p : parts) reader.join(p);
    ++PARAMETER_READERS.tablesInParts;
    return true;
}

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
    // The first record of a cell given before, and its text.
    int32_t firstDuplicate = 0;
    std::string duplicateText;
    // Every record holds the cell of its place (the reading in parts asks
    // for it of the records after the first).
    bool inPlace = true;
    [&]() {
        reader.define(status);
        if (status > 0) return;
        for (int32_t i = 1; i <= t.records; ++i) {
            if (i == 2 && readInParts(reader, t, g, classes, given, mark, status)) {
                if (status > 0) {
                    named = true;
                    return;
                }
                break;
            }
            const RowKind kind = TABLEROW(t, i, status);
            if (status > 0) {
                named = true;
                return;
            }
            if (kind == RowKind::Rejected) mark = true;
            int32_t placeIs = 0, placeJz = 0, placeMg = 0;
            const bool place = TABLEPLACE(i, g.m, g.n, g.l, placeIs, placeJz, placeMg);
            if (kind != RowKind::Use) {
                inPlace = inPlace && !place;
                continue;
            }
            const int32_t is = integer(kIs);
            const int32_t jz = integer(kJz);
            const int32_t mg = integer(kMg);
            inPlace = inPlace && place && is == placeIs && jz == placeJz && mg == placeMg;
            const bool otherGrid = reader.lupeSlot > 0 && integer(reader.lupeSlot) != magnifier;
            if (otherGrid || is < 1 || is > g.m + 1 || jz < 1 || jz > g.n + 1 || mg < 1 || mg > g.l) {
                // The field of the key that lies outside the grid.
                const std::string_view key = otherGrid                   ? "lupe"
                                             : is < 1 || is > g.m + 1 ? "is"
                                             : jz < 1 || jz > g.n + 1 ? "jz"
                                                                      : "mg";
                // What the key's field takes: the grid's columns and rows
                // with their closing grid line, its layers (a row of
                // another grid is said without a range).
                if (KEYREFUSED()) {
                    // Said by the grid spacing's reading of the table.
                } else if (otherGrid) {
                    INPWAR(550, CatValues(), key, status);
                } else {
                    const std::string allowed = key == "is"   ? allowedRange(1, g.m + 1)
                                                : key == "jz" ? allowedRange(1, g.n + 1)
                                                              : allowedRange(1, g.l);
                    INPWAR(550, CatValues(), key, allowed, status);
                }
                if (status > 0) return;
                mark = true;
                continue;
            }
            if (is == g.m + 1 || jz == g.n + 1) continue;
            const size_t c = g.at(is, jz, mg);
            if (given[c] != 0) {
                if (duplicates++ == 0) {
                    firstDuplicate = i;
                    duplicateText = DBASE::CURRENT_RECORD;
                }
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
            PLACETABLE(t.name, firstDuplicate);
            DBASE::CURRENT_RECORD = duplicateText;
            INPWAR(532, CatValues().i(duplicates), "is|jz|mg", status);
            if (status > 0) return;
            mark = true;
        }
        if (RUN.control.parameterCheck) {
            const auto missing = std::count(given.begin(), given.end(), uint8_t{0});
            if (missing > 0) {
                // The table as a whole: no record holds them.
                PLACETABLE(t.name, 0);
                DBASE::CURRENT_RECORD.assign(DBASE::kMaxRecordLength, ' ');
                INPWAR(3045, CatValues().i(static_cast<int32_t>(std::min<int64_t>(missing, 999999))),
                       "is|jz|mg", status);
                if (status > 0) return;
                // The first cell without its row, in the table's order
                // (by row, column and layer).
                const auto first = [&]() {
                    for (int32_t jz = 1; jz <= g.n; ++jz)
                        for (int32_t is = 1; is <= g.m; ++is)
                            for (int32_t mg = 1; mg <= g.l; ++mg)
                                if (given[g.at(is, jz, mg)] == 0) return std::array<int32_t, 3>{is, jz, mg};
                    return std::array<int32_t, 3>{0, 0, 0};
                }();
                INPWARLINE(FIRSTCELLLINE(magnifier, first[0], first[1], first[2]));
                mark = true;
            }
        }
        reader.finish(mark, status);
        if (status > 0) return;
        auto& tables = BUILD_INPUT.cellTables;
        if (tables.size() <= static_cast<size_t>(magnifier))
            tables.resize(static_cast<size_t>(magnifier) + 1);
        tables[static_cast<size_t>(magnifier)] = {FIXEDTEXT::trimRight(t.name), g.m, g.n, g.l, inPlace};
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

// Messages 909 and 911 of a thickness: 909 notes a cell that the model
// build deactivates and lets the run go on; 911 is an error of the catalog
// that does not end the reading.
void thicknessWarnings(float thickness, bool& mark, int32_t& status) {
    if (thickness > 0.0f && thickness < 0.011f) INPWARGOESON(909, CatValues(), "m1", status);
    if (thickness < 0.0f) {
        int32_t shown = 0;
        INPWAR(911, CatValues(), "m1", shown);
        mark = true;
    }
}

// Warning 550 for the row, the field that made it named in its place and
// what the field allows after the text where the caller gives it.
void warn550(std::string_view field, bool& mark, int32_t& status, std::string_view allowed = {}) {
    INPWAR(550, CatValues(), field, allowed, status);
    mark = true;
}

// A cell with a thickness and no transport porosity under "#ntrans": 550
// naming the field, what it allows and why.
void warnTransportPorosity(bool& mark, int32_t& status) {
    INPWAR(550, CatValues(), "nt", transportPorosityAllowed(), status);
    INPWARLINE(TRANSPORTPOROSITYLINE(false));
    mark = true;
}

// Whether the open parameter table lacks the field nt that "#ntrans"
// requires: then 550 once for the table, naming the field, what it allows
// and why (its rows say nothing more of it).
bool transportPorosityFieldMissing(const InputTable& t, int32_t& status) {
    if (!MIGDATA::transportPorosity || DBASE::DBFIELDL("nt") > 0) return false;
    INPWARAT(550, CatValues(), t.name, 0, "", "nt", transportPorosityAllowed(), status);
    INPWARLINE(TRANSPORTPOROSITYLINE(true));
    return true;
}

// The row of cell c (1-based column is, row jz, layer mg) of the standard
// table in the arrays; its messages, balance classes, refinement marks and
// flags (recharge, a second and a third sub-layer) go to the row policy.
template <class Row>
void standardCell(const StandardArrays& a, size_t c, Fields f, int32_t magnifier, int32_t is, int32_t jz,
                  int32_t mg, Row& p) {
    const std::string_view com = text(f, kCom, 20);
    const bool inside = GEOPARD(magnifier, is, jz, mg);
    const StandardRow w = inside ? standardRow(f) : StandardRow{};
    const size_t b = 3 * c;
    a.z[c] = static_cast<float>(w.zu);
    const float thickness = static_cast<float>(w.m1) + (static_cast<float>(w.m2) + static_cast<float>(w.m3));
    a.m[c] = thickness;
    a.bin[b + 2] = p.classify(w.bil[2]);
    if (p.stopped() || thickness == 0.0f) return;
    p.thickness(thickness);
    if (p.stopped()) return;
    if (!a.m2.empty()) a.m2[c] = static_cast<float>(w.m2);
    if (!a.m3.empty()) a.m3[c] = static_cast<float>(w.m3);
    if (w.m2 > 0.0) p.flag(1);
    if (w.m3 > 0.0) p.flag(2);
    const double thicknesses[3] = {w.m1, w.m2, w.m3};
    const std::span<float> kfs[3] = {a.kf, a.kf2, a.kf3};
    FormedValues formed;
    for (size_t s = 0; s < 3; ++s) {
        float kf = 0.0f;
        if (w.kf[s] > 0.0 && scaledSingle(w.kf[s], w.ke[s], formed.form(kKf[s], w.kf[s], w.ke[s]), kf)) {
            if (!kfs[s].empty()) kfs[s][c] = kf;
        } else if (w.kf[s] <= 0.0 && thicknesses[s] > 0.0) {
            // Missing. (One that no single holds by its power is refused by
            // the range of its field below, with its value.)
            constexpr std::string_view kMantissas[3] = {"kf1", "kf2", "kf3"};
            p.missing(kMantissas[s], allowedAbove(0.0));
            if (p.stopped()) return;
        }
    }
    const double s0Value = w.s0 != 0.0 ? formed.form(kS0, w.s0, w.s0exp) : 0.0;
    // Every value of the row in the range of its field.
    if (!p.ranges(f, formed.all())) return;
    if (w.gwr != 0.0) {
        p.flag(0);
        a.gwn[c] = static_cast<float>(w.gwr) * 1e-9f;
    }
    a.h[c] = w.han == 0.0 ? kMissing : static_cast<float>(w.han);
    for (size_t s = 0; s < 3; ++s) {
        a.bin[b + s] = p.classify(w.bil[s]);
        if (p.stopped()) return;
    }
    a.iso[c] = w.isot;
    p.refine(w.r, is, jz, mg);
    if (p.stopped()) return;
    const int32_t gwl = packed4(w.gwl);
    const int32_t boden = packed4(w.boden);
    a.gwl[c] = gwl;
    a.boden[c] = boden;
    a.isotm[c] = w.isoth;
    if (w.ne != 0.0) a.pe[c] = static_cast<float>(w.ne);
    if (w.ns != 0.0) a.ps[c] = static_cast<float>(w.ns);
    if (w.s0 != 0.0 && !scaledSingle(w.s0, w.s0exp, s0Value, a.p0[c])) {
        p.missing("s0");
        if (p.stopped()) return;
    }
    if (w.nt > 0.0) {
        a.ntr[c] = static_cast<float>(w.nt);
    } else if (MIGDATA::transportPorosity && thickness > 0.0f) {
        p.noTransportPorosity();
        if (p.stopped()) return;
    }
    a.lambc[c] = std::max(w.lambcn, 1);
    putComment(a.comf, c, com);
    float* record = a.plupe.data() + 8 * c;
    const float gel = static_cast<float>(w.gel), ne = static_cast<float>(w.ne), ns = static_cast<float>(w.ns),
                s0 = static_cast<float>(w.s0);
    std::memcpy(&record[0], &gwl, 4);
    std::memcpy(&record[1], &boden, 4);
    std::memcpy(&record[2], &w.isoth, 4);
    record[3] = gel;
    record[4] = ne;
    record[5] = ns;
    record[6] = s0;
    std::memcpy(&record[7], &w.s0exp, 4);
}

// The records read one by one: the messages in their order, the classes
// numbered as they come.
struct RowByOne {
    BalanceClasses& classes;
    int32_t magnifier;
    bool& mark;
    int32_t& st;
    std::array<bool*, 3> flags;
    const FIELDRANGES::RangePlan& plan;
    // The table has no field nt, said once for the table.
    bool ntAbsent = false;
    // The warnings of the run before the row: a row the reader refused for
    // one of its values is not checked again for the ranges.
    int32_t warningsBefore = inputWarningCount();
    bool stopped() const { return st > 0; }
    int32_t classify(std::string_view field) { return classes.classify(field, mark, st); }
    void thickness(float t) { thicknessWarnings(t, mark, st); }
    void missing(std::string_view field, std::string_view allowed = {}) { warn550(field, mark, st, allowed); }
    void noTransportPorosity() {
        if (ntAbsent) {
            mark = true;
        } else {
            warnTransportPorosity(mark, st);
        }
    }
    bool ranges(Fields f, std::span<const FIELDRANGES::RangePlan::Formed> formed) {
        if (inputWarningCount() != warningsBefore || plan.check(f, st, formed)) return true;
        mark = true;
        return false;
    }
    void refine(std::string_view field, int32_t is, int32_t jz, int32_t mg) {
        markRefinement(field, magnifier, is, jz, mg, mark, st);
    }
    void flag(size_t k) { *flags[k] = true; }
};

// The test of a row for the reading in parts: a message, a class that the
// list cannot take without one or a refinement mark makes it one that the
// records read one by one must take; the classes new to the list go to the
// part's list, in the order of their first use. The row's balance classes
// are kept by their packed names (the list numbers the new ones only once
// every row passed) and its flags in its part's.
struct RowTest {
    const BalanceClasses& classes;
    int32_t magnifier;
    RowPart& part;
    const FIELDRANGES::RangePlan& plan;
    bool plain = true;
    bool stopped() const { return !plain; }
    int32_t classify(std::string_view field) {
        bool high = false;
        const int32_t name = BalanceClasses::nameOf(field, high);
        if (high) {
            plain = false;
        } else if (name != 0 && name != part.last) {
            if (classes.number(name) < 0 && part.seen.insert(name).second) {
                std::array<char, 4> four = {' ', ' ', ' ', ' '};
                std::copy_n(field.data(), std::min<size_t>(field.size(), 4), four.data());
                part.fresh.push_back(four);
            }
            part.last = name;
        }
        return name;
    }
    void thickness(float t) {
        if ((t > 0.0f && t < 0.011f) || t < 0.0f) plain = false;
    }
    void missing(std::string_view, std::string_view = {}) { plain = false; }
    void noTransportPorosity() { plain = false; }
    bool ranges(Fields f, std::span<const FIELDRANGES::RangePlan::Formed> formed) {
        plain = plain && plan.holds(f, formed);
        return plain;
    }
    void refine(std::string_view field, int32_t is, int32_t jz, int32_t mg) {
        if (RUN.control.magnifierKind != 0 && isMarked(field) && GEOPARD(magnifier, is, jz, mg))
            plain = false;
    }
    void flag(size_t k) { part.flags[k] = true; }
};

// The values of a standard table's arrays before its first row. The
// parameter copy plupe has none: a cell that no row fills keeps what its
// words held.
void startValues(const StandardArrays& a) {
    for (std::span<float> v : {a.z, a.m, a.m2, a.m3, a.gwn, a.pe, a.ps, a.p0, a.ntr}) fill(v, 0.0f);
    for (std::span<float> v : {a.kf, a.kf2, a.kf3, a.h}) fill(v, kMissing);
    for (std::span<int32_t> v : {a.bin, a.iso, a.isotm}) fill(v, 0);
    for (std::span<int32_t> v : {a.gwl, a.boden}) fill(v, kFourBlanks);
    fill(a.lambc, 1);
    fill(a.comf, ' ');
}

// What the reading in parts keeps so that a table whose rows it refuses
// finds its arrays as they were when the parts began: the rows of the parts
// write straight into the table's arrays (the balance classes by their
// packed names, numbered by the list once every row passed), and a refused
// table takes its start values again, the parameter copy plupe its copy
// and the cell of the first record (read one by one before the parts) the
// values that record gave it.
struct KeptArrays {
    PARALLEL::Buffer<float> plupe;
    std::vector<std::byte> first;  // the elements of the first record's cell, array by array
    size_t cell = 0;               // that cell; none when past the cells

    // Every array of the table: f(view).
    template <class F>
    static void each(const StandardArrays& a, F&& f) {
        for (std::span<float> v : {a.plupe, a.z, a.m, a.kf, a.m2, a.kf2, a.m3, a.kf3, a.gwn, a.h, a.pe, a.ps, a.p0,
                                   a.ntr})
            f(std::as_writable_bytes(v));
        for (std::span<int32_t> v : {a.bin, a.iso, a.gwl, a.boden, a.isotm, a.lambc}) f(std::as_writable_bytes(v));
        f(std::as_writable_bytes(a.comf));
    }
    // False without the memory. given: one byte per cell, 1 for the cell of
    // the first record (if it gave one).
    bool open(const StandardArrays& a, std::span<const uint8_t> given) {
        cell = static_cast<size_t>(std::find(given.begin(), given.end(), uint8_t{1}) - given.begin());
        try {
            plupe.resize(a.plupe.size());
            first.clear();
            if (cell < given.size())
                each(a, [&](std::span<std::byte> v) {
                    const size_t width = v.size() / given.size();
                    first.insert(first.end(), v.begin() + static_cast<std::ptrdiff_t>(cell * width),
                                 v.begin() + static_cast<std::ptrdiff_t>((cell + 1) * width));
                });
        } catch (const std::bad_alloc&) {
            plupe = {};
            return false;
        }
        PARALLEL::copy(a.plupe.data(), plupe.data(), a.plupe.size_bytes());
        return true;
    }
    // The arrays as the parts found them.
    void restore(const StandardArrays& a, size_t cells) {
        startValues(a);
        PARALLEL::copy(plupe.data(), a.plupe.data(), a.plupe.size_bytes());
        if (cell >= cells) return;
        const std::byte* from = first.data();
        each(a, [&](std::span<std::byte> v) {
            const size_t width = v.size() / cells;
            if (width == 0) return;
            std::memcpy(v.data() + cell * width, from, width);
            from += width;
        });
    }
    // The balance classes of the cells taken numbered by the list.
    void take(const StandardArrays& a, const BalanceClasses& classes, std::span<const uint8_t> taken) {
        plupe = {};
        PARALLEL::forRangesOrHere(taken.size(), kCellGrain, [&](size_t begin, size_t end) {
            int32_t name = 0, number = 0;  // the last name met, and its number
            for (size_t c = begin; c < end; ++c) {
                if (taken[c] == 0) continue;
                for (size_t k = 3 * c; k < 3 * c + 3; ++k) {
                    if (a.bin[k] != name) {
                        name = a.bin[k];
                        number = name == 0 ? 0 : classes.number(name);
                    }
                    a.bin[k] = number;
                }
            }
        });
    }

  private:
    static constexpr size_t kCellGrain = 65536;
};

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
    t.known = kAlsoKnown;
    const std::string head = headField();
    INPUTFIELDS::request(t, kStandardFields);
    REQUESTFIELD(t, kHan, {head, kFieldReal, headRequired()});
    // Required by #ntrans: a table without it is refused by its own message.
    REQUESTFIELD(t, kNt, {"nt", kFieldReal, false});
    const FIELDRANGES::RangePlan plan(FIELDRANGES::kParameters, t.fields, {{kHan, "han"}});

    StandardArrays a;
    bool ntAbsent = false;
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
        ntAbsent = transportPorosityFieldMissing(t, st);
        if (st > 0) return;
        startValues(a);
        reader.z = a.z;
        reader.m = a.m;
    };
    reader.row = [&](int32_t is, int32_t jz, int32_t mg, size_t c, bool& mark, int32_t& st) {
        RowByOne p{classes, magnifier, mark, st, {&recharge, &second.seen, &third.seen}, plan, ntAbsent};
        standardCell(a, c, DBASE::REQUEST, magnifier, is, jz, mg, p);
    };
    KeptArrays kept;
    reader.keep = [&](std::span<const uint8_t> given) { return kept.open(a, given); };
    reader.test = [&](Fields f, int32_t is, int32_t jz, int32_t mg, size_t c, RowPart& part) {
        RowTest p{classes, magnifier, part, plan};
        standardCell(a, c, f, magnifier, is, jz, mg, p);
        return p.plain;
    };
    reader.take = [&](std::span<const uint8_t> taken) { kept.take(a, classes, taken); };
    reader.restore = [&]() { kept.restore(a, static_cast<size_t>(g.cells())); };
    reader.join = [&](const RowPart& part) {
        recharge = recharge || part.flags[0];
        second.seen = second.seen || part.flags[1];
        third.seen = third.seen || part.flags[2];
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

// The fields of the extended table of a pa00 model, its head's field and
// transport porosity requested as those of the standard table.
constexpr INPUTFIELDS::List kExtendedFields{std::to_array<FieldRequest>(
    {{"lupe", kFieldInteger, true},   {"is", kFieldInteger, true},      {"jz", kFieldInteger, true},
     {"mg", kFieldInteger, true},     {"zu", kFieldReal, true},         {"m1", kFieldReal, true},
     {"kf1", kFieldReal, true},       {"ke1", kFieldInteger, false},    {"stx", kFieldReal, false},
     {"stxe", kFieldInteger, false},  {"sty", kFieldReal, false},       {"stye", kFieldInteger, false},
     {"stz", kFieldReal, false},      {"stze", kFieldInteger, false},   {"leak", kFieldReal, true},
     {"leake", kFieldInteger, false}, {"ne", kFieldReal, false},        {"ns", kFieldReal, false},
     {"s0", kFieldReal, false},       {"s0e", kFieldInteger, false},    {"gwr", kFieldReal, false},
     {"han", kFieldReal, false},      {"mig1an", kFieldReal, false},    {"mig1ean", kFieldInteger, false},
     {"bil1", kFieldText, false},     {"bil2", kFieldText, false},      {"bil3", kFieldText, false},
     {"isot", kFieldInteger, false},  {"isoth", kFieldInteger, false},  {"lnvf", kFieldText, false},
     {"gwl", kFieldText, false},      {"boden", kFieldText, false},     {"gel", kFieldReal, false},
     {"nt", kFieldReal, false},       {"lambcn", kFieldInteger, false}, {"com", kFieldText, false}})};
constexpr int32_t xLupe = kExtendedFields.slot("lupe"), xIs = kExtendedFields.slot("is"),
                  xJz = kExtendedFields.slot("jz"), xMg = kExtendedFields.slot("mg"),
                  xZu = kExtendedFields.slot("zu"), xM1 = kExtendedFields.slot("m1"),
                  xKf1 = kExtendedFields.slot("kf1"), xKe1 = kExtendedFields.slot("ke1"),
                  xLeak = kExtendedFields.slot("leak"), xLeake = kExtendedFields.slot("leake"),
                  xNe = kExtendedFields.slot("ne"), xNs = kExtendedFields.slot("ns"),
                  xS0 = kExtendedFields.slot("s0"), xS0e = kExtendedFields.slot("s0e"),
                  xGwr = kExtendedFields.slot("gwr"), xHan = kExtendedFields.slot("han"),
                  xMig1an = kExtendedFields.slot("mig1an"), xMig1ean = kExtendedFields.slot("mig1ean"),
                  xIsot = kExtendedFields.slot("isot"), xIsoth = kExtendedFields.slot("isoth"),
                  xLnvf = kExtendedFields.slot("lnvf"), xGwl = kExtendedFields.slot("gwl"),
                  xBoden = kExtendedFields.slot("boden"), xGel = kExtendedFields.slot("gel"),
                  xNt = kExtendedFields.slot("nt"), xLambcn = kExtendedFields.slot("lambcn"),
                  xCom = kExtendedFields.slot("com");
// The storage factors in x, y and z with their powers of ten, and the
// balance classes of the sub-layers.
constexpr std::array<int32_t, 3> xSt{kExtendedFields.slot("stx"), kExtendedFields.slot("sty"),
                                     kExtendedFields.slot("stz")},
    xSte{kExtendedFields.slot("stxe"), kExtendedFields.slot("stye"), kExtendedFields.slot("stze")},
    xBil{kExtendedFields.slot("bil1"), kExtendedFields.slot("bil2"), kExtendedFields.slot("bil3")};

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
                                         {ARR::geogwn, Inherit::Source},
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
    t.known = kAlsoKnown;
    const std::string head = headField();
    INPUTFIELDS::request(t, kExtendedFields);
    REQUESTFIELD(t, xHan, {head, kFieldReal, headRequired()});
    // Required by #ntrans: a table without it is refused by its own message.
    REQUESTFIELD(t, xNt, {"nt", kFieldReal, false});
    const FIELDRANGES::RangePlan plan(FIELDRANGES::kParameters, t.fields, {{xHan, "han"}});

    ExtendedArrays a;
    bool ntAbsent = false;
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
        ntAbsent = transportPorosityFieldMissing(t, st);
        if (st > 0) return;
        for (std::span<int32_t> v : {a.bin, a.iso, a.isotm}) fill(v, 0);
        for (std::span<int32_t> v : {a.gwl, a.boden}) fill(v, kFourBlanks);
        fill(a.comf, ' ');
        reader.z = a.z;
        reader.m = a.m;
    };
    reader.row = [&](int32_t is, int32_t jz, int32_t mg, size_t c, bool& mark, int32_t& st) {
        const int32_t warningsBefore = inputWarningCount();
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
            a.bin[b + p] = classes.classify(s(xBil[p], 4), mark, st);
            if (st > 0) return;
        }
        const double m1 = v(xM1);
        a.z[c] = static_cast<float>(v(xZu));
        a.m[c] = static_cast<float>(m1);
        if (a.m[c] == 0.0f) return;
        thicknessWarnings(a.m[c], mark, st);
        if (st > 0) return;
        FormedValues formed;
        float kf = 0.0f;
        // A value that no single holds by its power is refused by the range
        // of its field below, with its value.
        if (v(xKf1) > 0.0 && scaledSingle(v(xKf1), e(xKe1), formed.form(xKf1, v(xKf1), e(xKe1)), kf)) {
            a.kf[c] = kf;
        } else if (v(xKf1) <= 0.0 && m1 > 0.0) {
            warn5501("M1|ZU", mark, st);
        }
        if (st > 0) return;
        constexpr const char* kFactorNames[3] = {"STX", "STY", "STZ"};
        for (int32_t d = 0; d < 3; ++d) {
            const double mantissa = v(xSt[static_cast<size_t>(d)]);
            const int32_t power = e(xSte[static_cast<size_t>(d)]);
            float& factor = a.st[d][c];
            if (power == 0) {
                if (mantissa != 0.0) factor = static_cast<float>(mantissa);
            } else if (mantissa == 0.0) {
                warn5501(kFactorNames[d], mark, st);
                if (st > 0) return;
            } else if (!scaledSingle(mantissa, power, formed.form(xSt[static_cast<size_t>(d)], mantissa, power),
                                     factor)) {
                factor = 1.0f;  // refused by the range of its field below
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
        } else if (v(xLeak) != 0.0 && !scaledSingle(v(xLeak), leake, formed.form(xLeak, v(xLeak), leake), a.leaka[c])) {
            a.leaka[c] = 0.0f;  // refused by the range of its field below
        }
        if (st > 0) return;
        const double s0 = v(xS0) != 0.0 ? formed.form(xS0, v(xS0), e(xS0e)) : 0.0;
        // Every value of a row the reader took so far in the range of its
        // field.
        if (inputWarningCount() == warningsBefore && !plan.check(DBASE::REQUEST, st, formed.all())) {
            mark = true;
            return;
        }
        if (v(xNe) != 0.0) a.ne[c] = static_cast<float>(v(xNe));
        if (v(xNs) != 0.0) a.ns[c] = static_cast<float>(v(xNs));
        if (v(xNt) > 0.0) {
            a.ntr[c] = static_cast<float>(v(xNt));
        } else if (MIGDATA::transportPorosity && a.m[c] > 0.0f) {
            if (ntAbsent) {
                mark = true;
            } else {
                warn5501("NT", mark, st);
                INPWARLINE(TRANSPORTPOROSITYLINE(false));
            }
            if (st > 0) return;
        }
        a.lambc[c] = std::max(e(xLambcn), 1);
        if (v(xS0) != 0.0 && !scaledSingle(v(xS0), e(xS0e), s0, a.s0[c])) {
            warn5501("S0E", mark, st);
            if (st > 0) return;
        }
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
