/*
 * Converts packed cell indices into places in the global grid or a magnifier, finds volumes from
 * cell keys, and wraps the store of named arrays for the steps that build the model. The geometry
 * comes from MAGNIFIERS: a record becomes a Magnifier, unpackVolume uses it to find the global
 * cell, and keyCell, volumeCell and volumePlace carry the result into message fields. Lookups of
 * subdivided cells read shared lists in SUBDIVIDED_CELLS and DIVIERDATA, so those must be filled
 * first. Store helpers report through a status reference in which 0 means success. Magnifiers,
 * list entries and volumes are numbered from 1, with 0 for none.
 */
#include "subbld_work.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/parallel.h"
#include "foundation/base/routine.h"
#include "foundation/collections/sortsearch.h"
#include "subbld.h"
#include "foundation/register/subdivided_cells.h"
#include "foundation/base/utilit90.h"

namespace SUBBLDWORK {

Magnifier magnifier(int32_t b) {
    Magnifier g;
    // Grid 0 and numbers outside the table get the default Magnifier: not coded, factors of 1 and
    // no cells.
    if (b < 1 || b >= static_cast<int32_t>(MAGNIFIERS.record.size())) return g;
    const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(b)];
    g.coded = r.lucode != 0;
    g.fx = r.iteil;
    g.fy = r.jteil;
    g.fz = r.kteil;
    g.x1 = r.i1;
    g.y1 = r.j1;
    g.z1 = r.k1;
    g.ncol = r.nxlu;
    g.nrow = r.nylu;
    g.nlay = r.nzlu;
    return g;
}

int32_t magnifierCount() {
    // The last valid index is the record count less one, so a loop from 1 to this result stays
    // inside the table even when the stored count is too large.
    return std::clamp<int32_t>(MAGNIFIERS.count, 0, static_cast<int32_t>(MAGNIFIERS.record.size()) - 1);
}

std::string variantName(std::string_view globalName, int32_t b) {
    std::string name = FIXEDTEXT::fit(globalName, 8);
    // The index is not checked here, unlike in magnifier(): b must be a valid record number.
    const int32_t code = MAGNIFIERS.record[static_cast<size_t>(b)].lucode;
    MOVITC(std::span<const int32_t>(&code, 1), name, 3);
    return FIXEDTEXT::fit(name, 8);
}

int32_t subdividedCount() {
    if (SUBDIVIDED_CELLS.empty()) return 0;
    // Element 0 holds the count and the entries follow from element 1. The clamp keeps an entry
    // number usable as an index: a stored count of 5 in a list of 4 elements gives 3.
    return std::clamp<int32_t>(SUBDIVIDED_CELLS[0], 0, static_cast<int32_t>(SUBDIVIDED_CELLS.size()) - 1);
}

int32_t subdivisionFactor() {
    return subdividedCount() > 0 ? RUN.control.magnifierKind : 0;
}

int32_t subdividedEntry(int32_t volume) {
    // Without subdivided cells or an open index there is nothing to search, and every volume
    // counts as no centre.
    if (subdividedCount() == 0 || !DIVIERDATA.subdividedIndexOpen) return 0;
    bool missing = true;
    int32_t e = 0;
    HASH_TABLE_INSTRUCTION::GET_INT_INT_HASH(DIVIERDATA.subdividedIndex, volume, e, &missing);
    return missing ? 0 : e;
}

int32_t subVolume(int32_t sx, int32_t sy, int32_t e) {
    const int64_t r = RUN.control.magnifierKind;
    // Each entry owns a block of r * r numbers in which sx runs fastest. With r = 3, sub-volume
    // (2, 3) of entry 2 is at 1 + 2 * 3 + 1 * 9 = 16, counted from 0. No argument is checked, so
    // the entry must exist and sx and sy must lie in 1 to r.
    return DIVIERDATA.subVolumes[static_cast<size_t>((sx - 1) + (sy - 1) * r + (e - 1) * r * r)];
}

VolumeCell unpackVolume(int32_t packed) {
    VolumeCell v;
    int32_t top = 0, c = 0, r = 0, s = 0;
    INDEXPK(2, packed, top, c, r, s);
    // A magnifier number above the count marks the key of an outer sub-volume. It is unpacked
    // again by INDEXPX into the entry and the sub-cell position, since its fields are no column,
    // row and layer.
    if (top > magnifierCount()) {
        int32_t e = 0, sx = 0, sy = 0;
        INDEXPX(2, packed, top, e, sx, sy);
        v.entry = e;
        v.sx = sx;
        v.sy = sy;
        // An entry outside the list names no cell.
        int32_t cell = 0;
        if (e >= 1 && e <= subdividedCount()) cell = SUBDIVIDED_CELLS[static_cast<size_t>(e)];
        // The key of the divided cell replaces top, c, r and s, so the code below treats an outer
        // sub-volume like an undivided cell of the same grid.
        INDEXPK(2, cell, top, c, r, s);
    }
    v.magnifier = top;
    v.c = c;
    v.r = r;
    v.s = s;
    if (top == 0) {
        v.i = c;
        v.j = r;
        v.k = s;
    } else {
        const Magnifier g = magnifier(top);
        // Integer division groups the magnifier's cells by the global cell they lie in. With fx =
        // 3 and x1 = 5, columns 1 to 3 give global column 5 and column 4 gives 6. A factor of 0 is
        // taken as 1 to avoid dividing by zero.
        v.i = (c - 1) / std::max(g.fx, 1) + g.x1;
        v.j = (r - 1) / std::max(g.fy, 1) + g.y1;
        v.k = (s - 1) / std::max(g.fz, 1) + g.z1;
    }
    return v;
}

int32_t packCell(int32_t b, int32_t c, int32_t r, int32_t s) {
    int32_t key = 0;
    // Mode 1 packs, where unpackVolume uses mode 2 to take a key apart.
    INDEXPK(1, key, b, c, r, s);
    return key;
}

void allocationFailed(std::string_view what, size_t count, int32_t& status) {
    ERRORLOGMOD::OUTMESS("Allocation of " + std::string(what) + " (" + std::to_string(count) +
                         " elements) failed: not enough memory");
    // Only the status tells the caller to stop; nothing is thrown from here.
    status = ENOMEM;
}

bool listingFolder(std::string_view subfolder, std::string& folder, int32_t& status) {
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status != 0) return false;
    const char separator = INSTALL.pathSeparator;
    // Trailing blanks must go first, or a separator before them would not be seen as the last
    // character. Dropping it and adding one back gives a single separator: "out/" and "list"
    // become "out/list/".
    folder = FIXEDTEXT::trimRight(folder);
    if (!folder.empty() && folder.back() == separator) folder.pop_back();
    folder += separator;
    folder += subfolder;
    folder += separator;
    return true;
}

bool enoughSpace(std::string_view section, int32_t& status) {
    return AREA::enoughSpace(section, 10, status);
}

namespace {

int32_t defineArray(std::string_view name, int32_t type, int32_t length, int32_t d1, int32_t d2,
                    int32_t& status) {
    // The index means something only while the status is 0, so callers test the status before they
    // use it.
    int32_t index = 0;
    MEMDEF(name, type, length, d1, d2, 0, 0, index, status);
    return index;
}

}  // namespace

void defineIntegers(std::string_view name, std::span<const int32_t> values, int32_t d1, int32_t d2,
                    int32_t& status) {
    const int32_t index = defineArray(name, MEMORYMOD::kInteger, 4, d1, d2, status);
    // An array whose values could not be written stays defined; the caller learns of it through
    // the status alone.
    if (status == 0) MEMWTI(index, values, status);
}

void defineReals(std::string_view name, std::span<const float> values, int32_t d1, int32_t d2,
                 int32_t& status) {
    const int32_t index = defineArray(name, MEMORYMOD::kReal, 4, d1, d2, status);
    if (status == 0) MEMWTR(index, values, status);
}

void defineLogicals(std::string_view name, std::span<const uint8_t> values, int32_t& status) {
    const int32_t index =
        defineArray(name, MEMORYMOD::kLogical, 1, static_cast<int32_t>(values.size()), 0, status);
    if (status != 0) return;
    // MEMRW takes raw bytes, so the values are copied one to one. They are not reduced to 0 and 1.
    std::vector<std::byte> bytes(values.size());
    for (size_t k = 0; k < values.size(); ++k) bytes[k] = std::byte{values[k]};
    MEMRW(MEMORYMOD::pool(), bytes, index, 2, MEMORYMOD::kLogical, status);
}

bool readReals(std::string_view name, std::span<float> buffer, int32_t& status) {
    return MEMORYMOD::readNamed(name, buffer, 0, status);
}

bool readIntegers(std::string_view name, std::span<int32_t> buffer, int32_t& status) {
    return MEMORYMOD::readNamed(name, buffer, 0, status);
}

bool exists(std::string_view name) {
    return MEMNR(name) != 0;
}

bool deleteIfThere(std::string_view name, int32_t& status) {
    const int32_t index = MEMNR(name);
    if (index != 0) MEMDEL(index, status);
    // A missing array leaves the status as it came in, so it must be 0 on entry for that case to
    // count as success.
    return status == 0;
}

bool presentAnywhere(std::string_view name) {
    if (exists(name)) return true;
    for (int32_t b = 1; b <= magnifierCount(); ++b)
        if (magnifier(b).coded && exists(variantName(name, b))) return true;
    return false;
}

bool inputOr(std::string_view name, std::span<float> buffer, std::span<const int32_t> divizu, float value,
             std::span<float> target, int32_t& status) {
    // Only the global name is tested. A variant for a magnifier without the global array still
    // gives the constant value everywhere, and the buffer is then not used.
    if (!exists(name)) {
        std::fill(target.begin(), target.end(), value);
        return true;
    }
    PAVRD(name, buffer, divizu, target, status);
    return status == 0;
}

void showCount(std::string_view section, int32_t number, int32_t count) {
    CatValues values;
    values.i(count);
    // The status of the message itself is dropped, so showing a count cannot stop the caller's
    // step.
    int32_t messageStatus = 0;
    CATMESS(section, number, values, messageStatus);
}

void showTexts(std::string_view section, int32_t number,
               std::initializer_list<std::pair<std::string_view, int32_t>> texts, int32_t& status) {
    CatValues values;
    // The texts fill the placeholders in the order they are listed.
    for (const auto& [text, width] : texts) values.a(text, width);
    CATMESS(section, number, values, status);
}

bool lockCouplingArrays(CouplingArrays& arrays, int32_t& status) {
    MEMORYMOD::Binding bind(status);
    arrays.divizu = bind.view<const int32_t>(ARR::divizu);
    arrays.divindst = bind.view<const int32_t>(ARR::divindst);
    arrays.divindex = bind.view<const int32_t>(ARR::divindex);
    if (!holdsVolumeCounts(bind)) return false;
    const int64_t nvol = DIVIERDATA.nvol;
    // Both sizes must be confirmed before the spans are cut below, since first() on a span that is
    // too short is undefined. divindex keeps its full length, because its extent follows from the
    // records and not from nvol.
    if (!bind.holds(ARR::divizu, arrays.divizu, nvol) || !bind.holds(ARR::divindst, arrays.divindst, 8 * nvol))
        return false;
    arrays.divizu = arrays.divizu.first(static_cast<size_t>(nvol));
    arrays.divindst = arrays.divindst.first(static_cast<size_t>(8 * nvol));
    return true;
}

// A record has eight words: word 0 is the first entry, counted from 1, and words 1 to 6 are the
// lengths of its lists, negative ones counting as 0. A record starting 11, 2, 0, 1, -1, 0, 3 ends
// at 10 + 6 = 16. The largest end over the records is returned, so they need not be in ascending
// order.
int64_t referencedEntries(std::span<const int32_t> indst, int64_t N) {
    const int64_t records = std::min<int64_t>(N, static_cast<int64_t>(indst.size() / 8));
    // The records in parts on the cores, each part's largest end kept.
    constexpr size_t kGrain = size_t{1} << 17;
    const int32_t parts = PARALLEL::partsFor(static_cast<size_t>(std::max<int64_t>(records, 0)), kGrain);
    std::vector<int64_t> ends(static_cast<size_t>(parts), 0);
    const auto largestEnd = [&](int32_t part, size_t begin, size_t end) {
        int64_t largest = 0;
        for (size_t v = begin; v < end; ++v) {
            const int32_t* r = &indst[v * 8];
            int64_t last = r[0] - 1;
            for (int32_t k = 1; k <= 6; ++k) last += std::max(r[k], 0);
            largest = std::max(largest, last);
        }
        // Each part writes its own slot, so the parts need no lock.
        ends[static_cast<size_t>(part)] = largest;
    };
    try {
        PARALLEL::forParts(static_cast<size_t>(std::max<int64_t>(records, 0)), parts, largestEnd);
    } catch (const std::bad_alloc&) {
        // When memory runs out in the parallel loop, the partial results are thrown away and this
        // thread does all the records in one part.
        ends.assign(1, 0);
        largestEnd(0, 0, static_cast<size_t>(std::max<int64_t>(records, 0)));
    }
    return *std::max_element(ends.begin(), ends.end());
}

bool holdsVolumeCounts(MEMORYMOD::Binding& bind, std::span<const int32_t> indst) {
    const int64_t N = DIVIERDATA.nvol;
    using namespace ARR;
    // The checks stop at the first failure. The neighbour records are scanned only after the
    // counts above them have passed, and not at all when indst is empty.
    return bind.eachHolds(N, {divizu, divz,   divdz,  divzmn, divdf,  divlrf, pavkf,  pavkfv, sovkf,  pavne,
                              sovne,  pavns,  pavs0,  pavleak, pavha, pavgela, pavgelo, pavgwn, pavgwnf, pavrho,
                              pavboden, pavlluft}) &&
           bind.eachHolds(3 * N, {divdzm, pavkfs, pavnes}) && bind.eachHolds(8 * N, {divindst}) &&
           (indst.empty() || bind.eachHolds(referencedEntries(indst, N), {divindex}));
}

int64_t keyCurveRows(std::span<const int32_t> schl) {
    int64_t rows = 0;
    // The bound drops an incomplete record at the end.
    for (size_t e = 0; e + 11 <= schl.size(); e += 11) {
        // From 0, words 3 and 4 describe the first curve and words 5 and 6 the second. A curve
        // starting at row 5 with 3 rows needs 5 - 1 + 3 = 7 rows. A start or count below 1 means
        // no curve.
        for (size_t w : {3u, 5u}) {
            const int64_t first = schl[e + w], count = schl[e + w + 1];
            if (first >= 1 && count >= 1) rows = std::max(rows, first - 1 + count);
        }
    }
    return rows;
}

int64_t elementCount(std::string_view name) {
    const int32_t index = MEMNR(name);
    return index == 0 ? 0 : MEMORYMOD::entry(index).elementCount();
}

int32_t dimension(std::string_view name, int32_t d) {
    const int32_t index = MEMNR(name);
    if (index == 0) return 0;
    const auto& e = MEMORYMOD::entry(index);
    // Any d other than 1, 2 or 3 gives the fourth dimension.
    return d == 1 ? e.d1 : d == 2 ? e.d2 : d == 3 ? e.d3 : e.d4;
}

bool CellKeyTable::build(std::span<const int32_t> divizu, int32_t& status) {
    if (!allocate(keys, divizu.size(), 0, "the sorted cell keys", status) ||
        !allocate(volumes, divizu.size(), 0, "the sorted cell keys", status))
        return false;
    // Keys that rise from volume to volume (a grid without magnifiers whose
    // layers are numbered upward: volumes in the order their cells are
    // packed) are the table as they stand. Keys that rise in runs, each run
    // wholly below the run before it (the layers of such a grid numbered
    // downward: each layer's volumes in the order of their cells, the
    // layers in the reverse order of their packing), are their runs from the
    // last to the first. Any others are sorted. (The keys of either kind
    // differ from one another: the sort would leave them in that order.)
    const size_t n = divizu.size();
    bool stacked = true;
    // The run [first, v) and the first key of the run before it.
    size_t first = 0;
    // A flag and not a special key value marks that no run has come before, since a key could
    // equal any such value.
    bool before = false;
    int32_t beforeFirst = 0;
    // v goes up to n so that the last run is closed and checked too. Equal keys end a run and fail
    // the strict test below, so a list with duplicates goes to the sort. An empty list stays
    // stacked and gives an empty table.
    for (size_t v = 1; v <= n && stacked; ++v) {
        if (v < n && divizu[v - 1] < divizu[v]) continue;
        // The run ends at v: its last key below the first of the run before.
        stacked = !before || divizu[v - 1] < beforeFirst;
        before = true;
        beforeFirst = divizu[first];
        first = v;
    }
    if (stacked) {
        size_t out = 0;
        // Keys 7 8 4 5 1 2 have the runs 7 8, 4 5 and 1 2. Taken from the last to the first they
        // give keys 1 2 4 5 7 8 with volumes 5 6 3 4 1 2.
        for (size_t end = n; end > 0;) {
            size_t start = end - 1;
            while (start > 0 && divizu[start - 1] < divizu[start]) --start;
            for (size_t v = start; v < end; ++v, ++out) {
                keys[out] = divizu[v];
                volumes[out] = static_cast<int32_t>(v + 1);
            }
            end = start;
        }
        return true;
    }
    for (size_t v = 0; v < n; ++v) {
        keys[v] = divizu[v];
        volumes[v] = static_cast<int32_t>(v + 1);
    }
    // The volumes move along with their keys, so both vectors still match position by position.
    SORTSEARCH::QUICKSORT_I(keys, volumes);
    return true;
}

int32_t CellKeyTable::volume(int32_t key) const {
    // The search returns a position from 1 and relies on the ascending order that build() leaves,
    // so build() must have succeeded first.
    const int32_t at = SORTSEARCH::BINARYSEARCH_I(keys, key);
    return at >= 1 ? volumes[static_cast<size_t>(at - 1)] : 0;
}

void Progress::at(float percent) {
    const int32_t whole = static_cast<int32_t>(percent);
    // The percentage is cut to a whole number: 12.1 and 12.9 count as the same, and only the first
    // is shown. The start value of -1 lets 0 percent appear.
    if (whole == shown_) return;
    shown_ = whole;
    GEOWORK(caption_, percent);
}

GridExtents gridExtents() {
    const ModelSpool& mg = MODEL_SPOOL;
    // The product is widened to 64 bits before the first multiplication, so a large grid does not
    // overflow.
    GridExtents e{int64_t{mg.m} * mg.n * mg.l, mg.m, mg.n};
    for (int32_t b = 1; b <= magnifierCount(); ++b) {
        const Magnifier lu = magnifier(b);
        if (!lu.coded) continue;
        // The three maxima are taken separately and may come from different grids: 100 columns by
        // 20 rows and 30 by 50 give 100 columns and 50 rows. Their product is therefore not the
        // cell count.
        e.cells = std::max(e.cells, lu.cells());
        e.columns = std::max(e.columns, lu.ncol);
        e.rows = std::max(e.rows, lu.nrow);
    }
    e.cells = std::max<int64_t>(e.cells, 1);
    return e;
}

void showObject(std::string_view section, int32_t number, int32_t n, int32_t& status) {
    showTexts(section, number, {{objectName(n), 12}}, status);
    // A message shown without trouble leaves 0, which would look like success, so an error status
    // is set here.
    if (status == 0) status = 4;
}

VolumeCell keyCell(int32_t key, int32_t volume) {
    VolumeCell cell;
    if (volume < 1) return cell;
    cell = unpackVolume(key);
    const std::vector<int32_t>& centres = DIVIERDATA.centreVolumes;
    // A centre volume has the key of an undivided cell, so the key alone cannot tell them apart
    // and the list is searched for the volume number. With a factor of 3 its sub-cell is (2, 2).
    // Its entry remains 0.
    if (cell.entry == 0 && std::find(centres.begin(), centres.end(), volume) != centres.end())
        cell.sx = cell.sy = (subdivisionFactor() + 1) / 2;
    return cell;
}

VolumeCell volumeCell(std::span<const int32_t> divizu, int32_t volume) {
    if (volume < 1 || volume > static_cast<int32_t>(divizu.size())) return {};
    return keyCell(divizu[static_cast<size_t>(volume - 1)], volume);
}

VolumeCell volumeCell(int32_t volume) {
    if (!exists(ARR::divizu) || volume < 1 || volume > elementCount(ARR::divizu)) return {};
    std::array<int32_t, 1> key{};
    // The status is local: a failed read gives an empty cell, and the caller's own error is not
    // replaced. Reading one element spares binding the whole array.
    int32_t status = 0;
    MEMRI1(MEMORYMOD::required(ARR::divizu, status), key, volume, volume, status);
    return status == 0 ? keyCell(key[0], volume) : VolumeCell{};
}

CatValues& volumePlace(CatValues& values, const VolumeCell& cell) {
    return values.cell(cell.c, cell.r, cell.s, cell.magnifier).i(cell.sx).i(cell.sy);
}

CatValues& volumePlace(CatValues& values, std::span<const int32_t> divizu, int32_t volume) {
    return volumePlace(values, volumeCell(divizu, volume));
}

CatValues& volumePlace(CatValues& values, int32_t volume) {
    return volumePlace(values, volumeCell(volume));
}

std::string elementLine(const VolumeCell& cell, std::string_view value) {
    const bool english = INSTALL.language == 1;
    const auto n = [](int32_t k) { return std::to_string(k); };
    const std::string text = (english ? "Element: column " : "Element: Spalte ") + n(cell.c) +
                             (english ? ", row " : ", Zeile ") + n(cell.r) + (english ? ", layer " : ", Schicht ") +
                             n(cell.s) + (english ? ", magnifier " : ", Lupe ") + n(cell.magnifier) +
                             (english ? ", sub-cell " : ", Teilzelle ") + n(cell.sx) + ", " + n(cell.sy) + "  kf: ";
    // The inner minimum keeps the unsigned subtraction from wrapping: a text of 60 characters gets
    // no padding.
    return std::string(32 - std::min<size_t>(text.size(), 32), ' ') + text + std::string(value);
}

CentreVolumes::CentreVolumes() {
    const auto& centres = DIVIERDATA.centreVolumes;
    // The map is a copy made at construction and does not follow later changes of the list.
    // Centres below 1 are left out, and if a volume appears twice its first entry stays.
    for (size_t e = 0; e < centres.size(); ++e)
        if (centres[e] >= 1) entries_.emplace(centres[e], static_cast<int32_t>(e + 1));
}

int32_t CentreVolumes::entry(int32_t volume) const {
    const auto found = entries_.find(volume);
    return found == entries_.end() ? 0 : found->second;
}

std::vector<int32_t> CentreVolumes::subVolumes(int32_t e) const {
    const int64_t R = RUN.control.magnifierKind;
    std::vector<int32_t> volumes;
    const size_t first = static_cast<size_t>((e - 1) * R * R);
    // The block is laid out as in subVolume(): with R = 3, entry 2 covers elements 9 to 17. A list
    // that ends early gives fewer volumes.
    for (int64_t p = 0; p < R * R && first + static_cast<size_t>(p) < DIVIERDATA.subVolumes.size(); ++p)
        volumes.push_back(DIVIERDATA.subVolumes[first + static_cast<size_t>(p)]);
    // Sorting gives up the link between position and sub-cell; subVolume() is the way to find a
    // volume by sx and sy.
    std::sort(volumes.begin(), volumes.end());
    return volumes;
}

std::string objectName(int32_t j) {
    std::string name(12, ' ');
    // The read's status stays here, so a name that cannot be read does not disturb the message it
    // was meant for.
    int32_t status = 0;
    MEMRC1(MEMORYMOD::required(ARR::georbn, status), name, j, j, status);
    return FIXEDTEXT::fit(name, 12);
}

}  // namespace SUBBLDWORK
