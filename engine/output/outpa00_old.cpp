// Parameter tables of the old layout ("par0.dbf", "parD.dbf", "para.dNN")
// written from the element parameters.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "outpa00.h"
#include "output_files.h"
#include "output_internal.h"
#include "foundation/base/routine.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace {

using PARTABLE::fixed;
using PARTABLE::integer;
using PARTABLE::lengthDecimals;

// Indexed by level or magnifier number: 0 gives a blank, 9 gives "9", 10 gives "a" and 31 gives
// "v". Callers clamp to 0..31 to stay inside the string.
constexpr const char* kDigits = " 123456789abcdefghijklmnopqrstuv";

// The grid arrays are gathered once per run.
bool g_prepared = false;

// The fields of the layout: name, type, width, decimals.
std::vector<DBASE::ImageField> oldFields(bool global) {
    // The global layout gives ZU, M1 and HAN one more place, and ZU and M1 a second decimal. The
    // order here fixes the positions in the record, and the names must match those passed to
    // Record::set, which passes over an unknown name silently.
    return {{"X", 'N', 11, 3},     {"Y", 'N', 11, 3},     {"LUPE", 'C', 1, 0},   {"IS", 'N', 3, 0},
            {"JZ", 'N', 3, 0},     {"MG", 'N', 2, 0},     {"ZU", 'N', global ? 7 : 6, global ? 2 : 1},
            {"M1", 'N', global ? 6 : 5, global ? 2 : 1},  {"M2", 'N', 5, 1},     {"M3", 'N', 5, 1},
            {"KF1", 'N', 3, 1},    {"KE1", 'N', 3, 0},    {"KF2", 'N', 3, 1},    {"KE2", 'N', 3, 0},
            {"KF3", 'N', 3, 1},    {"KE3", 'N', 3, 0},    {"GWR", 'N', 4, 1},    {"HAN", 'N', global ? 7 : 6, 2},
            {"BIL1", 'C', 4, 0},   {"BIL2", 'C', 4, 0},   {"BIL3", 'C', 4, 0},   {"ISOT", 'N', 2, 0},
            {"KOP", 'N', 2, 0},    {"R", 'C', 1, 0},      {"W", 'N', 7, 3},      {"WEXP", 'N', 3, 0},
            {"COLB", 'N', 2, 0},   {"COLA", 'N', 2, 0},   {"ASCI", 'C', 32, 0},  {"GWL", 'C', 4, 0},
            {"BODEN", 'C', 4, 0},  {"ISOTH", 'N', 2, 0},  {"GEL", 'N', 6, 2},    {"NE", 'N', 5, 3},
            {"NS", 'N', 5, 3},     {"S0", 'N', 5, 3},     {"SEXP", 'N', 2, 0},   {"COM", 'C', 20, 0}};
}

// A record of the layout: fields written by name at their positions. A
// number's text longer than its field (a number too wide for it even
// without decimals) leaves the field blank and is kept for the widening of
// the complete table.
class Record {
  public:
    // Start positions are 1-based and follow from the widths before them: X at 1, Y at 12, LUPE at
    // 23, and IS at 24, or at 25 when LUPE takes two places.
    Record(const std::vector<DBASE::ImageField>& fields, bool wideLupe) {
        int32_t position = 1;
        for (const auto& f : fields) {
            const int32_t width = f.name == "LUPE" && wideLupe ? 2 : f.width;
            start_.push_back(position);
            width_.push_back(width);
            names_.push_back(f.name);
            position += width;
        }
        // After the loop position is one past the last field, hence the record length is position
        // - 1.
        text_.assign(static_cast<size_t>(position - 1), ' ');
    }
    void clear() { std::fill(text_.begin(), text_.end(), ' '); }
    void set(std::string_view name, const std::string& value) {
        for (size_t k = 0; k < names_.size(); ++k) {
            if (names_[k] != name) continue;
            std::string v = numbers.placed(value, width_[k], record, static_cast<int32_t>(k));
            // Padding or cutting to the exact width keeps the replacement from shifting the fields
            // behind it.
            v.resize(static_cast<size_t>(width_[k]), ' ');
            text_.replace(static_cast<size_t>(start_[k] - 1), v.size(), v);
            return;
        }
    }
    int32_t width(std::string_view name) const {
        for (size_t k = 0; k < names_.size(); ++k)
            if (names_[k] == name) return width_[k];
        return 0;
    }
    // A level or thickness set with the decimals it needs, more than the
    // layout's: the header declares them.
    void setLength(std::string_view name, double value, int32_t layoutDecimals) {
        // Takes extra decimals only for magnitudes between 0 and 1. With width 5 and one layout
        // decimal, 0.25 needs two, since 0.3 is too far off and 0.25 fits exactly; 12.34 stays at
        // one. The declared decimals concern the whole column, not just this record.
        const int32_t w = width(name), decimals = lengthDecimals(value, w, layoutDecimals);
        if (decimals > layoutDecimals)
            for (size_t k = 0; k < names_.size(); ++k)
                if (names_[k] == name) numbers.declare(static_cast<int32_t>(k), decimals);
        set(name, fixed(value, w, decimals));
    }
    const std::string& text() const { return text_; }

    PARTABLE::TableNumbers numbers;
    // Has to be set before the fields of a record, because set passes it on with each text.
    int64_t record = 0;  // the record the fields are set for, 0-based

  private:
    std::vector<int32_t> start_, width_;
    std::vector<std::string> names_;
    std::string text_;
};

// Gathers a per-volume array onto the grids of every level (mean values,
// the magnifiers' volumes kept out of the global grid).
bool gather(std::string_view source, std::string_view target, std::span<const int32_t> divizu,
            const OldTableScratch& s, int32_t& status) {
    // The scratch arrays kf, contact and h serve as source, count and target buffers here.
    // Whatever they held is lost, so gathering must come before the level's own values are read
    // into them.
    OUTGRID(source, target, divizu, s.kf, s.contact, s.h, false, status);
    return status == 0;
}

// Row r of a (3, N) real array gathered onto the grids through "&outf".
bool gatherRow(std::string_view source, int32_t r, std::string_view target, std::span<const int32_t> divizu,
               const OldTableScratch& s, int32_t& status) {
    const int32_t N = static_cast<int32_t>(divizu.size());
    // OUTGRID reads its source by name, so the single row is first copied out through s.m and
    // stored as a plain array of N values. The next row stores its values under the same name.
    MEMRR2(MEMORYMOD::required(source, status), s.m.first(divizu.size()), r, r, 1, N, status);
    if (status != 0) return false;
    SUBBLDWORK::defineReals("&outf", s.m.first(divizu.size()), N, 0, status);
    return status == 0 && gather("&outf", target, divizu, s, status);
}

bool prepare(std::span<const int32_t> divizu, const OldTableScratch& s, int32_t& status) {
    // The recharge comes from pavgwnf when that array exists, otherwise from pavgwn.
    const char* recharge = MEMNR(ARR::pavgwnf) != 0 ? ARR::pavgwnf : ARR::pavgwn;
    if (!gather(ARR::pavha, ARR::geoh, divizu, s, status) ||
        !gather(recharge, ARR::geogwn, divizu, s, status) ||
        !gather(ARR::divz, ARR::geoz, divizu, s, status) ||
        !gather(ARR::divdz, ARR::geom, divizu, s, status) ||
        !gather(ARR::pavkf, ARR::geokf, divizu, s, status) ||
        !gather(ARR::pavgela, ARR::geogela, divizu, s, status))
        return false;
    // Rows 2 and 3 hold the second and third part of a cell's thickness and conductivity. Without
    // pavkfs they are not gathered, and levelCells then takes zeros where no such arrays are
    // found, so that cellParameters leaves their columns blank.
    if (MEMNR(ARR::pavkfs) != 0) {
        if (!gatherRow(ARR::divdzm, 2, ARR::geom2, divizu, s, status) || !gatherRow(ARR::divdzm, 3, ARR::geom3, divizu, s, status) ||
            !gatherRow(ARR::pavkfs, 2, ARR::geokf2, divizu, s, status) || !gatherRow(ARR::pavkfs, 3, ARR::geokf3, divizu, s, status))
            return false;
        // The work array is dropped once the last row has been gathered from it.
        MEMDEL(MEMORYMOD::required("&outf", status), status);
        if (status != 0) return false;
    }
    return true;
}

// Reads the level's cell array of a name into the buffer; absent optional
// arrays give the value.
template <class T>
bool cells(const std::string& name, std::span<T> buffer, size_t count, bool required, T absent, bool& found,
           int32_t& status) {
    const int32_t index = MEMNR(name);
    found = index != 0;
    // Only an optional array is replaced by the absent value. A required one that is not there
    // goes on to the read with index 0, and the result is whatever status that call leaves.
    if (index == 0 && !required) {
        std::fill_n(buffer.begin(), count, absent);
        return true;
    }
    // The reader is picked at compile time by element type; a type other than float takes the
    // integer reader.
    if constexpr (std::is_same_v<T, float>) {
        MEMRDR(index, buffer, status);
    } else {
        MEMRDI(index, buffer, status);
    }
    return status == 0;
}

// What the steps of an old-layout table share: the level and its extents,
// the scratch arrays of its cells, the magnifier marker grid and which of
// the optional cell arrays are there.
struct OldTable {
    // Held by reference: the caller's scratch arrays must outlive this object, and the steps
    // change their contents even through a const OldTable.
    const OldTableScratch& s;
    // OUTPAR initialises these members by position, so their order down to l must match its
    // initialiser list.
    int32_t level = 0, columns = 0, rows = 0, layers = 0;
    bool globalLayout = false, twoDigits = false;
    int32_t m = 0, n = 0, l = 0;  // the global grid
    size_t count = 0;             // the level's cells
    const MagnifierRecord* lu = nullptr;
    std::vector<int32_t> lupe{};   // the magnifier of every global cell
    std::vector<int32_t> marks{};  // 100 for a cell marked for subdivision
    bool bin = false, iso = false, carried = false;

    // Zero-based position with columns running fastest, then rows, then layers. For 10 columns and
    // 5 rows, cell (3, 2, 2) gives 2 + 10 + 50 = 62. The 64-bit factors keep the products from
    // overflowing.
    size_t cell(int32_t i, int32_t j, int32_t k) const {
        return static_cast<size_t>((i - 1) + int64_t{j - 1} * columns + int64_t{k - 1} * columns * rows);
    }
    std::string arrayName(std::string_view global) const { return ARR::magnifierName(global, level); }
};

// 2. The magnifier marker grid, made once.
bool markerGrid(OldTable& t, int32_t& status) {
    const OldTableScratch& s = t.s;
    const size_t global = static_cast<size_t>(int64_t{t.m} * t.n * t.l);
    // The stored "&lupe" doubles as the flag that the cover has been made: later tables skip the
    // computation and just read it back.
    if (MEMNR("&lupe") == 0) {
        PARTABLE::magnifierCover(s.marker);
        SUBBLDWORK::defineIntegers("&lupe", s.marker.first(global), static_cast<int32_t>(global), 0, status);
        if (status != 0) return false;
    }
    t.lupe.assign(global, 0);
    MEMRDI(MEMORYMOD::required("&lupe", status), t.lupe, status);
    return status == 0;
}

// 3. Corners.
bool corners(OldTable& t, int32_t& status) {
    const OldTableScratch& s = t.s;
    MEMRDR(MEMORYMOD::required(ARR::geodx, status), s.dx, status);
    if (status == 0) MEMRDR(MEMORYMOD::required(ARR::geody, status), s.dy, status);
    if (status != 0) return false;
    // Clamped so that a level outside the table cannot index past the records. At level 0
    // nodeLines ignores the first column and the factor taken from this record.
    t.lu = &MAGNIFIERS.record[static_cast<size_t>(std::clamp(t.level, 0, kMagnifierRecords))];
    // One line more than there are cells is written, so s.x needs columns + 1 places and s.y rows
    // + 1. With i1 = 3, iteil = 2 and global widths of 100, the x lines start at x0 + 200 and go
    // on by 50.
    PARTABLE::nodeLines(MODEL_SPOOL.x0, s.dx, t.lu->i1, t.lu->iteil, t.columns, t.level, s.x);
    PARTABLE::nodeLines(MODEL_SPOOL.y0, s.dy, t.lu->j1, t.lu->jteil, t.rows, t.level, s.y);
    return true;
}

// 4. The level's cell arrays, the recharge held to the table's field, and
// the balance-area names when the cells have balance areas.
bool levelCells(OldTable& t, int32_t& status) {
    const OldTableScratch& s = t.s;
    const size_t count = t.count;
    auto p = [&](std::string_view global) { return t.arrayName(global); };
    bool found = false;
    // Elevation, thickness, conductivity and head are required; the others fall back to zeros. The
    // shared found is not looked at, whereas bin, iso and carried remember whether their arrays
    // exist. Each cell takes three places in s.bin and eight in s.carried.
    if (!cells(p(ARR::geoz), s.z, count, true, 0.0f, found, status) ||
        !cells(p(ARR::geom), s.m, count, true, 0.0f, found, status) ||
        !cells(p(ARR::geom2), s.m2, count, false, 0.0f, found, status) ||
        !cells(p(ARR::geom3), s.m3, count, false, 0.0f, found, status) ||
        !cells(p(ARR::geokf), s.kf, count, true, 0.0f, found, status) ||
        !cells(p(ARR::geokf2), s.kf2, count, false, 0.0f, found, status) ||
        !cells(p(ARR::geokf3), s.kf3, count, false, 0.0f, found, status) ||
        !cells(p(ARR::geoh), s.h, count, true, 0.0f, found, status) ||
        !cells(p(ARR::geogwn), s.gwn, count, false, 0.0f, found, status) ||
        !cells(p(ARR::geogela), s.gela, count, false, 0.0f, found, status) ||
        !cells(p(ARR::geobin), s.bin, count * 3, false, 0, t.bin, status) ||
        !cells(p(ARR::geoiso), s.iso, count, false, 0, t.iso, status) ||
        !cells(p(ARR::geoplupe), s.carried, count * 8, false, 0, t.carried, status))
        return false;
    for (size_t c = 0; c < count; ++c) {
        // GWR has four places with one decimal, so the scaled recharge must lie between -9.9 and
        // 99.9. A value of 2.5e-7 would print as 250.0 and is held to 9.99e-8, printed as 99.9.
        if (s.gwn[c] * 1.0e9f > 99.9f) s.gwn[c] = 9.99e-8f;
        if (s.gwn[c] * 1.0e9f < -9.9f) s.gwn[c] = -9.9e-9f;
    }
    if (t.bin && MEMNR(ARR::geobln) != 0) {
        // Four blanks packed in one integer, so that names not read below print as spaces.
        std::fill(s.names.begin(), s.names.end(), 0x20202020);
        const int32_t index = MEMORYMOD::required(ARR::geobln, status);
        if (index == 0) return false;
        // Reads no more names than the scratch array holds, even when the stored array is longer.
        const int32_t k = static_cast<int32_t>(std::min<int64_t>(MEMORYMOD::entry(index).elementCount(),
                                                                 static_cast<int64_t>(s.names.size())));
        if (k > 0) MEMRI1(index, s.names.first(static_cast<size_t>(k)), 1, k, status);
        if (status != 0) return false;
    } else {
        // Area numbers without names cannot be shown, so the BIL columns are left blank.
        t.bin = false;
    }
    return true;
}

// 5. The cells of this level that the tables mark for subdivision take the
// mark 100 in the marker copy (shown as "x").
void subdivisionMarks(OldTable& t) {
    t.marks.assign(t.count, 0);
    for (int32_t key : PARTABLE::markedCells()) {
        int32_t b = 0, c = 0, r = 0, k = 0;
        INDEXPK(2, key, b, c, r, k);
        // The marked keys cover all levels; those of other levels or outside the extents must be
        // dropped before t.cell turns them into an index.
        if (b == t.level && c >= 1 && c <= t.columns && r >= 1 && r <= t.rows && k >= 1 && k <= t.layers)
            t.marks[t.cell(c, r, k)] = 100;
    }
}

// Contact codes of the level's cells.
bool contactCodes(OldTable& t, MEMORYMOD::Binding& bind, std::span<const int32_t> divizu, int32_t& status) {
    // Each further view is bound only while status is still 0, so the first failure is kept and no
    // later call runs on it.
    auto divz = bind.view<const float>(ARR::divz);
    auto divdz = status == 0 ? bind.view<const float>(ARR::divdz) : std::span<const float>();
    auto divindst = status == 0 ? bind.view<const int32_t>(ARR::divindst) : std::span<const int32_t>();
    auto divindex = status == 0 ? bind.view<const int32_t>(ARR::divindex) : std::span<const int32_t>();
    if (status != 0) return false;
    // Gathering used this array for its counts, so it is cleared first. Cells without a volume of
    // this level keep code 0.
    std::fill_n(t.s.contact.begin(), t.count, 0);
    for (size_t v = 0; v < divizu.size(); ++v) {
        int32_t key = divizu[v], b = 0, c = 0, r = 0, k = 0;
        INDEXPK(2, key, b, c, r, k);
        if (b != t.level || c < 1 || c > t.columns || r < 1 || r > t.rows || k < 1 || k > t.layers) continue;
        // Volume numbers are 1-based, hence v + 1.
        t.s.contact[t.cell(c, r, k)] =
            OUTPUTWORK::contactCode(static_cast<int32_t>(v + 1), divindst, divindex, divz, divdz);
    }
    return true;
}

// The refinement marker of cell (i, j, k): "x" for a cell marked for
// subdivision, else the magnifier of the global cell holding it.
std::string refinementMarker(const OldTable& t, size_t c, int32_t i, int32_t j, int32_t k) {
    int32_t gi = i, gj = j, gk = k;
    if (t.level > 0) {
        // Same mapping as in OUTGRID: with iteil = 3 and i1 = 4, column 7 of the magnifier lies in
        // global column 6 / 3 + 4 = 6.
        gi = (i - 1) / std::max(t.lu->iteil, 1) + t.lu->i1;
        gj = (j - 1) / std::max(t.lu->jteil, 1) + t.lu->j1;
        gk = (k - 1) / std::max(t.lu->kteil, 1) + t.lu->k1;
    }
    // Stays 0 when the global cell lies outside the grid, which the marker then treats like a cell
    // without a magnifier.
    int32_t b = 0;
    if (gi >= 1 && gi <= t.m && gj >= 1 && gj <= t.n && gk >= 1 && gk <= t.l)
        b = t.lupe[static_cast<size_t>(SUBBLDWORK::gridPosition(gi, gj, gk) - 1)];
    // The subdivision mark comes before both other forms and hides the magnifier number.
    if (t.marks[c] == 100) return "x";
    if (t.twoDigits) return b == t.level ? "a" : "i";
    // With no magnifier the level itself is shown: a blank on the global grid, "3" on level 3. A
    // cell held by magnifier 12 shows "c".
    return std::string(1, kDigits[std::clamp(b == 0 ? t.level : b, 0, 31)]);
}

// The parameters of a cell at least 0.011 m thick.
void cellParameters(const OldTable& t, Record& rec, size_t c, int32_t i, int32_t j, int32_t k) {
    const OldTableScratch& s = t.s;
    rec.setLength("ZU", s.z[c], t.globalLayout ? 2 : 1);
    const float thickness[3] = {s.m[c], s.m2[c], s.m3[c]};
    const float kf[3] = {s.kf[c], s.kf2[c], s.kf3[c]};
    for (int32_t sub = 0; sub < 3; ++sub) {
        // A part this thin counts as not there, and its M, KF and KE fields stay blank.
        if (thickness[sub] < 0.01f) continue;
        const std::string d(1, static_cast<char>('1' + sub));
        rec.setLength("M" + d, thickness[sub], sub == 0 && t.globalLayout ? 2 : 1);
        std::string mantissa, exponent;
        // Splits the conductivity over two narrow columns. 3.0e-4 is formatted as " 0.3E-03",
        // giving the mantissa "0.3" and the exponent " -3"; an exponent of two digits such as
        // "-11" fills all three places.
        PARTABLE::exponentPair(kf[sub], 8, 1, mantissa, exponent);
        rec.set("KF" + d, mantissa);
        rec.set("KE" + d, exponent);
    }
    rec.set("GWR", fixed(s.gwn[c] * 1.0e9, 4, 1));
    // Heads below -1.0e37 stand for no value and are written as 0.
    rec.set("HAN", fixed(s.h[c] < -1.0e37f ? 0.0f : s.h[c], rec.width("HAN"), 2));
    if (t.bin) {
        auto names = [&](int32_t b) {
            // Each cell has three 1-based numbers into the names, each name being four characters
            // in one integer. A number outside the list leaves the name blank.
            const int32_t number = s.bin[c * 3 + static_cast<size_t>(b)];
            std::string name(4, ' ');
            if (number >= 1 && static_cast<size_t>(number) <= s.names.size())
                MOVITC(s.names.subspan(static_cast<size_t>(number - 1), 1), name, 4);
            return name.substr(0, 4);
        };
        rec.set("BIL1", names(0));
        rec.set("BIL2", names(1));
        rec.set("BIL3", names(2));
    }
    rec.set("ISOT", integer(t.iso ? s.iso[c] : 0, 2));
    rec.set("KOP", integer(s.contact[c], 2));
    rec.set("R", refinementMarker(t, c, i, j, k));
    if (t.carried) {
        // The eight words of a cell mix types: words 0 and 1 are eight characters of text, 2 and 7
        // are integers, and 4 to 6 hold the bits of three reals. Word 3 is not used here.
        const int32_t* w = &s.carried[c * 8];
        std::string text(8, ' ');
        MOVITC(std::span<const int32_t>(w, 2), text, 8);
        rec.set("GWL", text.substr(0, 4));
        rec.set("BODEN", text.substr(4, 4));
        rec.set("ISOTH", integer(w[2], 2));
        float values[3];
        // Copies the bits unchanged; a conversion from integer would give different numbers.
        std::memcpy(values, w + 4, sizeof values);
        rec.set("NE", fixed(values[0], 5, 3));
        rec.set("NS", fixed(values[1], 5, 3));
        rec.set("S0", fixed(values[2], 5, 3));
        rec.set("SEXP", integer(w[7], 2));
    } else {
        // Without carried values the numeric columns get zeros, while the text columns GWL and
        // BODEN remain blank.
        for (const char* f : {"ISOTH", "SEXP"}) rec.set(f, integer(0, 2));
        for (const char* f : {"NE", "NS", "S0"}) rec.set(f, fixed(0.0, 5, 3));
    }
    rec.set("GEL", fixed(s.gela[c], 6, 2));
}

// 6. - 7. The table, made beside its place: one record per cell, one
// record behind, rows outermost and layers innermost; then put in place.
bool writeTable(const OldTable& t, const std::string& path, int32_t& status) {
    const OldTableScratch& s = t.s;
    const size_t cut = path.find_last_of(INSTALL.pathSeparator);
    const std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
    OUTPUTFILES::StagingFolder staging;
    if (!staging.create(path)) {
        OUTPUTWORK::pathMessage("OUTPUT", 30, path, status);
        // The failure must reach the caller even if the message call leaves status at 0.
        if (status == 0) status = 4;
        return false;
    }
    const auto fields = oldFields(t.globalLayout);
    const auto image = DBASE::tableImage(fields);
    DBASE::DBOPENI(image, static_cast<int32_t>(image.size()), staging.path(file), t.twoDigits ? 1 : 0, status);
    if (status != 0) return false;
    auto abandon = [] {
        // Closing gets a status of its own so that it does not overwrite the error that led here.
        int32_t closing = 0;
        if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(closing);
        return false;
    };
    Record rec(fields, t.twoDigits);
    std::string held;
    // Counts the records composed so far, which is also the 0-based number of the one being
    // filled.
    int64_t taken = 0;
    for (int32_t j = 1; j <= t.rows; ++j) {
        for (int32_t i = 1; i <= t.columns; ++i) {
            for (int32_t k = 1; k <= t.layers; ++k) {
                const size_t c = t.cell(i, j, k);
                rec.clear();
                rec.record = taken;
                rec.set("X", fixed(s.x[static_cast<size_t>(i - 1)], 11, 3));
                rec.set("Y", fixed(s.y[static_cast<size_t>(j - 1)], 11, 3));
                rec.set("LUPE", t.twoDigits ? integer(t.level, 2)
                                            : std::string(1, kDigits[std::clamp(t.level, 0, 31)]));
                rec.set("IS", integer(i, 3));
                rec.set("JZ", integer(j, 3));
                rec.set("MG", integer(k, 2));
                // Thinner cells still get a record, with position and indices alone, so the table
                // keeps one record per cell.
                if (s.m[c] >= 0.011f) cellParameters(t, rec, c, i, j, k);
                // The last record needs code 3, and that it is the last is known only after the
                // loops. Three cells give code 1 for the first, 2 for the second and 3 behind the
                // loops for the third; a single cell is written with code 3 alone.
                if (taken > 0) {
                    DBASE::DBWRITS(taken == 1 ? 1 : 2, held, status);
                    if (status != 0) return abandon();
                }
                held = rec.text();
                ++taken;
            }
        }
    }
    DBASE::DBWRITS(3, held, status);
    if (status != 0) return abandon();
    // Widening works on the complete table, so it follows the last write, and it is done in the
    // staging folder before the table takes its final place.
    if (const int error = rec.numbers.widen(staging.path(file)); error != 0) {
        OUTPUTWORK::cannotWrite(path, std::strerror(error), status);
        return false;
    }
    if (!OUTPUTFILES::publishKeepingPrevious(staging, file, path)) {
        OUTPUTWORK::pathMessage("OUTPUT", 30, path, status);
        if (status == 0) status = 4;
        return false;
    }
    OUTPUTWORK::pathMessage("OUTPUT", 50, path, status);
    return status == 0;
}

}  // namespace

void resetOutpar() {
    // Makes the next OUTPAR gather the grid arrays again; without it a new run would use those of
    // the run before.
    g_prepared = false;
}

void OUTPAR(std::string_view table, const OldTableScratch& s, int32_t level, int32_t columns, int32_t rows,
            int32_t layers, bool globalLayout, int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(table);
    auto fail = [] { CATERR("outpar"); };
    // The initialiser follows the member order of OldTable. Code form 2 selects the two-place LUPE
    // column.
    OldTable t{s, level, columns, rows, layers, globalLayout, MODEL_SPOOL.codeForm == 2,
               MODEL_SPOOL.m, MODEL_SPOOL.n, MODEL_SPOOL.l};
    t.count = static_cast<size_t>(int64_t{columns} * rows * layers);
    MEMORYMOD::Binding bind(status);
    auto divizu = bind.view<const int32_t>(ARR::divizu);
    if (!SUBBLDWORK::holdsVolumeCounts(bind)) return fail();

    // 1. The grid arrays of every level, once per run.
    if (!g_prepared) {
        if (!prepare(divizu, s, status)) return fail();
        // Set only after every array was gathered, so a failed attempt is repeated on the next
        // call.
        g_prepared = true;
    }
    // The order matters: gathering is over before levelCells fills the shared scratch arrays, and
    // corners sets the magnifier record that refinementMarker needs while the table is written.
    if (!markerGrid(t, status) || !corners(t, status) || !levelCells(t, status)) return fail();
    subdivisionMarks(t);
    if (!contactCodes(t, bind, divizu, status) || !writeTable(t, path, status)) return fail();
    // The carried values of this level are used up by its table and removed after it is in place;
    // on an earlier failure they stay in memory.
    const int32_t plupe = MEMNR(t.arrayName(ARR::geoplupe));
    if (plupe != 0) MEMDEL(plupe, status);
    if (status != 0) return fail();
}

VELDRA_SUBSYSTEM(parameter_tables, resetOutpar)

