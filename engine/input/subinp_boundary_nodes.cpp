// The boundary nodes of the boundary table ("#rast-d"): READRAN checks and
// counts the rows, names every boundary condition and defines "georbn",
// "geoflu" and the empty water coupling list; the keyword's handler then
// runs the master data reader READRAS on the same table.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "ae_record.h"
#include "boundary_rows.h"
#include "egmoinp.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/utilities/geoutil.h"
#include "input_walk.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_boundary.h"
#include "subinp_fields.h"
#include "subinp_grid.h"
#include "subinp_readers.h"
#include "water_couplings.h"

namespace {

constexpr std::string_view kRoutine = "readran";
constexpr std::string_view kSingleLetters = "p123tomvguq";    // single conditions in one cell
constexpr std::string_view kCountedLetters = "p123ftomvguq";  // the same and river elements

bool oneOf(char c, std::string_view letters) {
    return c != ' ' && letters.find(c) != std::string_view::npos;
}

// Columns, rows and layers of grid k (0 the global grid); 0 for a magnifier
// that is not in use.
struct Grid {
    int32_t m = 0, n = 0, l = 0;
};
Grid gridOf(int32_t k) {
    Grid g;
    gridSize(k, g.m, g.n, g.l);
    return g;
}

// The state of one READRAN call.
class NodeReader {
  public:
    NodeReader(std::span<int32_t> counts, int32_t ncellmax, std::span<uint8_t> map, int32_t capacity)
        : counts_(counts), ncellmax_(ncellmax), map_(map), capacity_(capacity) {}

    // Per-cell count of grid k; nullptr for a cell outside the buffer.
    int32_t* count(int32_t k, int32_t is, int32_t jz, int32_t mg) {
        const Grid g = gridOf(k);
        if (is < 1 || is > g.m || jz < 1 || jz > g.n || mg < 1 || mg > g.l) return nullptr;
        const int64_t c = ((int64_t{mg} - 1) * g.n + jz - 1) * g.m + is;
        const int64_t at = c - 1 + int64_t{ncellmax_} * k;
        if (c > ncellmax_ || at < 0 || at >= static_cast<int64_t>(counts_.size())) return nullptr;
        return &counts_[static_cast<size_t>(at)];
    }

    // The magnifier map entry of a global cell, -1 outside the grid.
    int32_t mapped(int32_t is, int32_t jz, int32_t mg) const {
        const Grid g = gridOf(0);
        if (is < 1 || is > g.m || jz < 1 || jz > g.n || mg < 1 || mg > g.l) return -1;
        const size_t at = static_cast<size_t>(((int64_t{mg} - 1) * g.n + jz - 1) * g.m + is - 1);
        return at < map_.size() ? map_[at] : -1;
    }

    // True when the cell of grid k lies inside the grid.
    static bool inGrid(int32_t k, int32_t is, int32_t jz, int32_t mg) {
        const Grid g = gridOf(k);
        return is >= 1 && is <= g.m && jz >= 1 && jz <= g.n && mg <= g.l;
    }

    // True when a cell of grid k with a layer lies under another grid: a
    // global cell under a magnifier, a magnifier cell whose global cell is
    // not mapped to that magnifier.
    bool underOther(int32_t k, int32_t is, int32_t jz, int32_t mg) const {
        if (mg == 0) return false;
        if (k == 0) return mapped(is, jz, mg) != 0;
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
        const int32_t gi = (is - 1) / std::max(r.iteil, 1) + r.i1;
        const int32_t gj = (jz - 1) / std::max(r.jteil, 1) + r.j1;
        const int32_t gk = (mg - 1) / std::max(r.kteil, 1) + r.k1;
        return mapped(gi, gj, gk) != k;
    }

    // Sets up the magnifier map and the per-cell counts from the thickness
    // arrays.
    void gridActivity(std::span<float> thickness, int32_t& status);

    std::span<int32_t> counts_;
    int32_t ncellmax_;
    std::span<uint8_t> map_;
    int32_t capacity_;
};

void NodeReader::gridActivity(std::span<float> thickness, int32_t& status) {
    std::fill(map_.begin(), map_.end(), uint8_t{0});
    const Grid global = gridOf(0);
    // A magnifier whose block or factors its table got wrong (refused
    // there) holds no cells: a row in it is outside the reservoir.
    for (int32_t k = 1; k <= MAGNIFIERS.count; ++k) {
        if (!magnifierInGrid(k)) continue;
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
        for (int32_t mg = std::max(r.k1, 1); mg <= std::min(r.k2, global.l); ++mg)
            for (int32_t jz = std::max(r.j1, 1); jz <= std::min(r.j2, global.n); ++jz)
                for (int32_t is = std::max(r.i1, 1); is <= std::min(r.i2, global.m); ++is)
                    map_[static_cast<size_t>(((int64_t{mg} - 1) * global.n + jz - 1) * global.m + is - 1)] =
                        static_cast<uint8_t>(k);
    }
    std::fill(counts_.begin(), counts_.end(), -1);
    for (int32_t k = 0; k <= MAGNIFIERS.count; ++k) {
        if (k > 0 && !magnifierInGrid(k)) continue;
        const Grid g = gridOf(k);
        const int64_t cells = int64_t{g.m} * g.n * g.l;
        const std::string name = gridArrayName(ARR::geom, k);
        const int32_t index = MEMNR(name);
        if (cells > static_cast<int64_t>(thickness.size()) || cells > ncellmax_) {
            status = 4;
            return;
        }
        if (index == 0) {
            // No thicknesses (a parameter table refused or not given, which
            // has its warning): the cells are not checked.
            std::fill(thickness.begin(), thickness.begin() + cells, 1.0f);
        } else {
            MEMRDR(index, thickness.first(static_cast<size_t>(cells)), status);
            if (status > 0) return;
        }
        for (int64_t c = 0; c < cells; ++c)
            if (thickness[static_cast<size_t>(c)] > 0.0f)
                counts_[static_cast<size_t>(c + int64_t{ncellmax_} * k)] = 0;
        if (k == 0) continue;
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
        for (int32_t mg = std::max(r.k1, 1); mg <= std::min(r.k2, global.l); ++mg)
            for (int32_t jz = std::max(r.j1, 1); jz <= std::min(r.j2, global.n); ++jz)
                for (int32_t is = std::max(r.i1, 1); is <= std::min(r.i2, global.m); ++is)
                    *count(0, is, jz, mg) = -1;
    }
}

// One name of a caller's list of 12-character slots (1-based).
std::span<char> slot(std::span<char> list, int32_t i) {
    return list.subspan(static_cast<size_t>(i - 1) * 12, 12);
}
void store(std::span<char> list, int32_t i, std::string_view name) {
    std::span<char> s = slot(list, i);
    const std::string text = FIXEDTEXT::fit(name, 12);
    std::copy(text.begin(), text.end(), s.begin());
}
std::string_view nameAt(std::span<char> list, int32_t i) {
    std::span<char> s = slot(list, i);
    return {s.data(), s.size()};
}

void inflowLine(std::string_view name) {
    CONSOLE::writeFree("ArcEGMO-Randzufluss " + std::string(name));
}

// The table's fields, and their request slots.
constexpr INPUTFIELDS::List kFields{std::to_array<FieldRequest>(
    {{"name", kFieldText, true},
     {"lupe", kFieldText, true},
     {"is", kFieldInteger, true},
     {"jz", kFieldInteger, true},
     {"mg", kFieldInteger, true},
     {"art", kFieldText, true},
     {"com", kFieldText, false}})};
constexpr int32_t kName = kFields.slot("name"), kLupe = kFields.slot("lupe"), kIs = kFields.slot("is"),
                  kJz = kFields.slot("jz"), kMg = kFields.slot("mg"), kArt = kFields.slot("art");
using INPUTFIELDS::field;
using INPUTFIELDS::letter;

// The counting and naming of the boundary nodes: the caller's buffers, the
// counts, and the state from row to row.
struct NodeCounting {
    const BoundaryReadBuffers& buffers;
    int32_t capacity;
    NodeReader& reader;
    BoundaryCounts& bc = BOUNDARY_COUNTS;
    const bool arcegmo = RUN.arcegmoSwitch >= 1;
    const bool window = MODEL_SECTION.subModel;
    int32_t ne = 0;  // the inflows of the ArcEGMO coupling
    bool error = false;
    bool reachPending = false, waterPending = false;
    std::string pendingReach{}, pendingWater{};
    std::unordered_set<std::string> couplings{};
    std::unordered_set<std::string> wells{};
    // The first boundary of each name among the single conditions and
    // river elements (a second row of one name and cell overwrites the
    // first one's master data; its own boundary gets no values).
    std::unordered_map<std::string, int32_t> firstOfName{};
    // The rows of the boundaries by their place in "georbn", and of the
    // heads of wells, waters and reaches by their numbers (1-based).
    std::vector<BoundaryRow> rows{}, wellRows{}, waterRows{}, reachRows{};
    // Notes the row read last as the row of slot i of a list.
    static void noteRow(std::vector<BoundaryRow>& list, int32_t i) {
        if (i < 1) return;
        if (list.size() < static_cast<size_t>(i)) list.resize(static_cast<size_t>(i));
        list[static_cast<size_t>(i - 1)] = {INPUTPLACE().table, INPUTPLACE().record};
    }
    // Notes the name of boundary j, and the earlier boundary of its name.
    void noteName(const std::string& name, int32_t j) {
        const auto [first, fresh] = firstOfName.try_emplace(name, j);
        if (!fresh) rows[static_cast<size_t>(j - 1)].sameAs = first->second;
    }
    int32_t rowStatus = 0;
    std::vector<std::string> names{};
    int32_t p = 0, q = 0;  // single conditions and river elements named

    // A rejecting warning for the row, the field named in its place when
    // one is given.
    void reject(int32_t number, std::string_view field = {}) {
        INPWAR(number, {}, 0, field, rowStatus);
        error = true;
    }
    // A row whose cell lies outside its grid: the field that lies outside,
    // what it takes, the cell and the grid's extent.
    void outside(int32_t k, int32_t is, int32_t jz, int32_t mg) {
        const Grid g = gridOf(k);
        const bool column = is < 1 || is > g.m;
        const bool row = !column && (jz < 1 || jz > g.n);
        INPWAR(575, CatValues(),
               column ? "is"
               : row  ? "jz"
                      : "mg",
               allowedRange(1, column ? g.m
                               : row  ? g.n
                                      : g.l),
               rowStatus);
        INPWARLINE(OUTSIDEGRIDLINE(k, is, jz, mg));
        error = true;
    }
    // The line after a refusal of a cell that another grid covers: the
    // magnifier that refines it (a global cell), or the grid that holds its
    // global cell (a magnifier's cell).
    std::string underLine(int32_t k, int32_t is, int32_t jz, int32_t mg) const {
        int32_t gi = is, gj = jz, gk = mg;
        if (k >= 1) {
            const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
            gi = (is - 1) / std::max(r.iteil, 1) + r.i1;
            gj = (jz - 1) / std::max(r.jteil, 1) + r.j1;
            gk = (mg - 1) / std::max(r.kteil, 1) + r.k1;
        }
        const int32_t under = reader.mapped(gi, gj, gk);
        const std::string cell = std::to_string(is) + ", " + std::to_string(jz) + ", " + std::to_string(mg);
        const std::string table = MODEL_SPOOL.tablePrefix + "lupe.dbf";
        const bool english = INSTALL.language == 1;
        std::string line =
            english
                ? " Cell " + cell + (k == 0 ? " of the global grid" : " of magnifier " + std::to_string(k))
                : " Zelle " + cell + (k == 0 ? " des globalen Gitters" : " der Lupe " + std::to_string(k));
        if (under >= 1)
            return line + (english
                               ? " lies under magnifier " + std::to_string(under) + " of " + table + "."
                               : " liegt unter der Lupe " + std::to_string(under) + " von " + table + ".");
        return line + (english ? " lies outside the block of its magnifier in " + table + "."
                               : " liegt au\xDF"
                                 "erhalb des Blocks ihrer Lupe in " +
                                     table + ".");
    }
    // A head name given twice.
    void duplicate(const std::string& stem) {
        CatValues values;
        values.a(stem + " ", 4);
        INPWAR(591, values, rowStatus);
        error = true;
    }
    bool inflowNames(int32_t& status);
    static bool inflowInGrid(std::string_view name, int32_t& k, int32_t& is, int32_t& jz, int32_t& mg,
                             int32_t& warnStatus);
    void inflowCells();
    bool decode(int32_t& k, char& code, int32_t is, int32_t jz, int32_t mg, bool warn);
    void countRow(RowKind kind, int32_t& rs);
    void countCell(const std::string& stem, char art, int32_t k, char code, int32_t is, int32_t jz, int32_t mg);
    void listRow(const std::string& stem, char art, char code, int32_t is, int32_t jz, int32_t mg);
    void missingInflows();
    void highestCount();
    void nameRow(RowKind kind, int32_t& rs);
    bool nameConditions(int32_t entry, int32_t& status);
    bool writeNames(int32_t& status);
    bool couplingList(int32_t& status);
};

// 1. The inflow names of the ArcEGMO coupling.
bool NodeCounting::inflowNames(int32_t& status) {
    if (!arcegmo) return true;
    EGMORAND(buffers.inflows, capacity, status);
    if (status > 0) return false;
    ne = AE_RECORD.nEgz;
    std::fill(buffers.found.begin(), buffers.found.end(), uint8_t{0});
    return true;
}

// The cell of an inflow name; false (after warning 580) when it lies in no
// grid.
bool NodeCounting::inflowInGrid(std::string_view name, int32_t& k, int32_t& is, int32_t& jz, int32_t& mg,
                                int32_t& warnStatus) {
    boundaryNodeCell(name, k, is, jz, mg);
    if (k >= 0 && k <= MAGNIFIERS.count && NodeReader::inGrid(k, is, jz, mg) && mg >= 0) return true;
    inflowLine(name);
    INPWAR(580, {}, 0, warnStatus);
    return false;
}

// 3. The inflow cells (warnings only).
void NodeCounting::inflowCells() {
    int32_t warnStatus = 0;
    for (int32_t i = 1; i <= ne; ++i) {
        const std::string_view name = nameAt(buffers.inflows, i);
        int32_t k = 0, is = 0, jz = 0, mg = 0;
        if (!inflowInGrid(name, k, is, jz, mg, warnStatus)) continue;
        if (reader.underOther(k, is, jz, mg)) {
            inflowLine(name);
            INPWAR(575, {}, 0, warnStatus);
        }
        ++bc.ns;
        int32_t* c = reader.count(k, is, jz, mg);
        if (c == nullptr) continue;
        if (*c < 0) {
            inflowLine(name);
            INPWAR(575, {}, 0, warnStatus);
        }
        ++*c;
    }
}

// Decodes the magnifier of a row and tests its cell: false when the row is
// passed over (silently or after a rejecting warning).
bool NodeCounting::decode(int32_t& k, char& code, int32_t is, int32_t jz, int32_t mg, bool warn) {
    switch (rowGrid(field(kLupe).textValue, k, code)) {
        case RowGrid::Known:
            break;
        case RowGrid::Unreadable:
            if (warn) reject(570, "lupe");
            return false;
        case RowGrid::BeyondCount:
        case RowGrid::Undefined:
            if (warn) {
                reject(575, "lupe");
                INPWARLINE(MAGNIFIERLINE(k));
            }
            return false;
        case RowGrid::LeftOut:
            return false;
    }
    // A magnifier whose row the magnifier table refused has no cells.
    if (k >= 1 && !magnifierInGrid(k)) {
        if (warn) {
            reject(575, "lupe");
            INPWARLINE(MAGNIFIERLINE(k));
        }
        return false;
    }
    if (mg < 0) {
        if (warn) reject(580, "mg");
        return false;
    }
    if (is != 0 || jz != 0) {
        if (window && !GEOPARD(k, is, jz, MODEL_SECTION.k1)) return false;
        if (!NodeReader::inGrid(k, is, jz, mg)) {
            if (warn) outside(k, is, jz, mg);
            return false;
        }
        if (reader.underOther(k, is, jz, mg)) {
            if (warn) {
                reject(575, "lupe|is|jz|mg");
                INPWARLINE(underLine(k, is, jz, mg));
            }
            return false;
        }
    }
    return true;
}

// 4./5. First pass: check and count a row.
void NodeCounting::countRow(RowKind kind, int32_t& rs) {
    rs = 0;
    if (kind == RowKind::Rejected) {
        error = true;
        return;
    }
    const std::string stem = BOUNDARY::stem(field(kName).textValue);
    const int32_t is = field(kIs).intValue;
    const int32_t jz = field(kJz).intValue;
    const int32_t mg = field(kMg).intValue;
    const char art = letter(kArt);
    for (char c : stem) {
        if (static_cast<unsigned char>(c) >= 128) {
            reject(15, "name");
            break;
        }
    }
    int32_t k = 0;
    char code = ' ';
    if (!decode(k, code, is, jz, mg, true)) return;
    if ((art == 'h' || art == 'f' || art == 's') && mg == 0 && (is != 0 || jz != 0)) {
        // A horizontal well's head row is the well alone: the cells along
        // its path are those of its element rows.
        reject(art == 'h' ? 3484 : 580, "is|jz");
        return;
    }
    if (reachPending && stem != pendingReach) --bc.nf;
    reachPending = false;
    if (waterPending && stem != pendingWater) --bc.nl;
    waterPending = false;

    if (oneOf(art, kCountedLetters)) {
        if (mg == 0 && art != 'f') {
            reject(580, "mg");
            return;
        }
        if (mg >= 1) {
            if (is < 1 || jz < 1) {
                reject(580, "is|jz");
                return;
            }
            countCell(stem, art, k, code, is, jz, mg);
        }
    } else if (art == 'h') {
        ++bc.nh;
    }
    listRow(stem, art, code, is, jz, mg);
    // An error message of a row ends the reading at once.
    if (rowStatus > 0) rs = rowStatus;
}

// A single condition or river element in its cell: counted in the cell,
// unless it is an inflow of the ArcEGMO coupling.
void NodeCounting::countCell(const std::string& stem, char art, int32_t k, char code, int32_t is, int32_t jz,
                             int32_t mg) {
    const std::string name = BOUNDARY::cellName(stem, code, is, jz, mg);
    bool inflow = false;
    if (arcegmo && stem == "egz") {
        for (int32_t i = 1; i <= ne; ++i) {
            if (nameAt(buffers.inflows, i) != name) continue;
            inflow = true;
            buffers.found[static_cast<size_t>(i - 1)] = 1;
            if (art != '2') {
                CatValues values;
                values.a(name, 12);
                INPWAR(665, values, rowStatus);
                error = true;
            }
            break;
        }
    }
    if (inflow) return;
    ++bc.ns;
    int32_t* c = reader.count(k, is, jz, mg);
    if (c == nullptr || *c < 0) {
        reject(575, "is|jz|mg");
        // A cell of the grid without thickness: the row of its thickness.
        if (c != nullptr) INPWARLINE(CELLPLACELINE(k, is, jz, mg, "m1"));
    } else {
        ++*c;
    }
}

// The names of wells, reaches, waters and their contacts into their lists.
void NodeCounting::listRow(const std::string& stem, char art, char code, int32_t is, int32_t jz, int32_t mg) {
    // A head of a reach or water: its stem must be new; it stays only when
    // rows of its own follow.
    auto head = [&](std::span<char> list, int32_t& count, bool& pending, std::string& pendingStem) {
        for (int32_t i = 1; i <= std::min(count, capacity); ++i) {
            if (nameAt(list, i).substr(0, 3) != stem) continue;
            duplicate(stem);
            break;
        }
        pending = true;
        pendingStem = stem;
        ++count;
    };
    // A name into a list, within its capacity.
    auto keep = [&](std::span<char> list, int32_t count, const std::string& name) {
        if (count > capacity) {
            reject(590);
        } else if (count >= 1) {
            store(list, count, name);
        }
    };
    if ((art == 'b' || art == 'r' || art == 'h') && mg == 0) {
        ++bc.nw;
        const std::string name =
            art != 'h' && is >= 1 ? BOUNDARY::wellName(stem, code, is, jz) : BOUNDARY::headName(stem);
        // A second well of the same name could never be told from the first
        // by the later tables.
        if (!wells.insert(name).second) duplicate(stem);
        keep(buffers.wellNames, bc.nw, name);
        noteRow(wellRows, bc.nw);
    }
    if (art == 'f') {
        if (is == 0) {
            head(buffers.reachNames, bc.nf, reachPending, pendingReach);
            noteRow(reachRows, bc.nf);
        } else {
            ++bc.nfe;
        }
        // An element row writes its stem into the slot of its reach.
        keep(buffers.reachNames, bc.nf, BOUNDARY::headName(stem));
    }
    if (art == 's') {
        if (is == 0) {
            head(buffers.waterNames, bc.nl, waterPending, pendingWater);
            keep(buffers.waterNames, bc.nl, BOUNDARY::headName(stem));
            noteRow(waterRows, bc.nl);
        } else {
            const std::string name = BOUNDARY::cellName(stem, code, is, jz, mg);
            if (couplings.insert(name).second) keep(buffers.couplingNames, ++bc.nce, name);
        }
    }
}

// 6. Inflows without a row of the table.
void NodeCounting::missingInflows() {
    if (!arcegmo) return;
    int32_t missing = 0;
    for (int32_t i = 0; i < ne; ++i) missing += buffers.found[static_cast<size_t>(i)] == 0 ? 1 : 0;
    if (missing > 0) {
        CatValues values;
        values.i(missing);
        INPWAR(666, values, rowStatus);
        error = true;
    }
}

// The most conditions of one cell.
void NodeCounting::highestCount() {
    bc.maxbc = 0;
    for (int32_t k = 0; k <= MAGNIFIERS.count; ++k) {
        if (k > 0 && !magnifierInGrid(k)) continue;
        const int64_t cells = std::min<int64_t>(gridCells(k), buffers.ncellmax);
        for (int64_t c = 0; c < cells; ++c) {
            const size_t at = static_cast<size_t>(c + int64_t{buffers.ncellmax} * k);
            if (at < buffers.cellCounts.size()) bc.maxbc = std::max(bc.maxbc, buffers.cellCounts[at]);
        }
    }
}

// The second pass: the name of a single condition or river element.
void NodeCounting::nameRow(RowKind kind, int32_t& rs) {
    rs = 0;
    if (kind == RowKind::Rejected) return;
    const int32_t is = field(kIs).intValue;
    const int32_t jz = field(kJz).intValue;
    const int32_t mg = field(kMg).intValue;
    if (is == 0 && jz == 0) return;
    int32_t k = 0;
    char code = ' ';
    if (!decode(k, code, is, jz, mg, false)) return;
    const char art = letter(kArt);
    const std::string name = BOUNDARY::cellName(BOUNDARY::stem(field(kName).textValue), code, is, jz, mg);
    if (oneOf(art, kSingleLetters)) {
        if (arcegmo) {
            for (int32_t i = 1; i <= ne; ++i)
                if (nameAt(buffers.inflows, i) == name) return;
        }
        if (++p <= bc.ns && p > bc.nfe) {
            names[static_cast<size_t>(p - 1)] = name;
            noteRow(rows, p);
            noteName(name, p);
        }
    } else if (art == 'f' && mg >= 1) {
        if (++q <= bc.nfe) {
            names[static_cast<size_t>(q - 1)] = name;
            noteRow(rows, q);
            noteName(name, q);
        }
    }
}

// 7. The names of the single conditions (the inflows first) and the river
// elements; false when the reading failed (status positive) or found errors.
bool NodeCounting::nameConditions(int32_t entry, int32_t& status) {
    p = bc.nfe;
    q = 0;
    for (int32_t i = 1; i <= ne; ++i) {
        const std::string_view name = nameAt(buffers.inflows, i);
        int32_t k = 0, is = 0, jz = 0, mg = 0;
        if (!inflowInGrid(name, k, is, jz, mg, rowStatus)) {
            error = true;
            continue;
        }
        if (++p <= bc.ns) names[static_cast<size_t>(p - 1)] = std::string(name);
    }
    BOUNDARY::READBOUNDARYROWS(
        kRoutine, entry, kFields.fields(), [&](RowKind kind, int32_t& rs) { nameRow(kind, rs); }, status);
    if (status > 0 || error) return false;
    if (p != bc.ns || q != bc.nfe) {
        INPWAR(579, {}, 0, rowStatus);
        error = true;
    }
    return true;
}

// The names of wells, waters and reaches after the single conditions, and
// all of them into "georbn".
bool NodeCounting::writeNames(int32_t& status) {
    for (int32_t i = 1; i <= std::min(bc.nw, capacity); ++i)
        names[static_cast<size_t>(bc.ns + i - 1)] = std::string(nameAt(buffers.wellNames, i));
    for (int32_t i = 1; i <= std::min(bc.nl, capacity); ++i)
        names[static_cast<size_t>(bc.ns + bc.nw + i - 1)] = std::string(nameAt(buffers.waterNames, i));
    for (int32_t i = 1; i <= std::min(bc.nf, capacity); ++i)
        names[static_cast<size_t>(bc.ns + bc.nw + bc.nl + i - 1)] = std::string(nameAt(buffers.reachNames, i));
    const int32_t total = bc.sum();
    // The rows of the boundaries, in the order of their names.
    BoundaryRows& r = BOUNDARY_ROWS;
    r.rows = rows;
    r.rows.resize(static_cast<size_t>(std::max(bc.ns, 0)));
    using Heads = std::pair<const std::vector<BoundaryRow>*, int32_t>;
    for (const auto& [list, count] :
         {Heads{&wellRows, bc.nw}, Heads{&waterRows, bc.nl}, Heads{&reachRows, bc.nf}}) {
        std::vector<BoundaryRow> heads = *list;
        heads.resize(static_cast<size_t>(std::max(count, 0)));
        r.rows.insert(r.rows.end(), heads.begin(), heads.end());
    }
    if (total < 1) return true;
    int32_t index = 0;
    MEMDEF(ARR::georbn, 1, 12, total, 0, 0, 0, index, status);
    std::string text;
    text.reserve(static_cast<size_t>(total) * 12);
    for (const std::string& n : names) text += n;
    if (status <= 0) MEMWC1(index, text, 1, total, status);
    return status <= 0;
}

// 8. The water coupling list and the river element array.
bool NodeCounting::couplingList(int32_t& status) {
    if (bc.nce >= 1) {
        WaterCouplingList& w = WATER_COUPLINGS;
        w = WaterCouplingList{};
        w.allocated = true;
        const size_t n = static_cast<size_t>(bc.nce);
        for (auto* v : {&w.code, &w.cell}) v->assign(n, 0);
        for (auto* v : {&w.kf, &w.thickness, &w.length, &w.area, &w.bed, &w.conductance}) v->assign(n, 0.0f);
    }
    if (bc.nfe >= 1) {
        int32_t index = 0;
        MEMDEF(ARR::geoflu, 4, 4, 6, bc.nfe, 0, 0, index, status);
        if (status > 0) return false;
    }
    return true;
}

}  // namespace

void READRAN(Folder, Folder, int32_t& entry, const BoundaryReadBuffers& buffers, int32_t& status) {
    status = 0;
    int32_t capacity = buffers.capacity;
    // No list holds more names than its buffer.
    for (std::span<char> list :
         {buffers.wellNames, buffers.waterNames, buffers.reachNames, buffers.inflows, buffers.couplingNames})
        capacity = std::min<int32_t>(capacity, static_cast<int32_t>(list.size() / 12));
    capacity = std::min<int32_t>(capacity, static_cast<int32_t>(buffers.found.size()));
    NodeReader reader(buffers.cellCounts, buffers.ncellmax, buffers.magnifierMap, capacity);
    NodeCounting nodes{.buffers = buffers, .capacity = capacity, .reader = reader};
    BoundaryCounts& bc = nodes.bc;

    BOUNDARY_ROWS = BoundaryRows{};
    BOUNDARY_ROWS.table = tableOfEntry(kRoutine, entry).name;
    // 1. The inflow names of the ArcEGMO coupling.
    if (!nodes.inflowNames(status)) return CATERR(kRoutine);
    // 2. Active cells of every grid.
    bc.nh = 0;
    reader.gridActivity(buffers.thickness, status);
    if (status > 0) return CATERR(kRoutine);
    nodes.inflowCells();
    // 4./5. First pass: check and count.
    BOUNDARY::READBOUNDARYROWS(
        kRoutine, entry, kFields.fields(), [&](RowKind kind, int32_t& rs) { nodes.countRow(kind, rs); }, status);
    if (status > 0) return;
    nodes.missingInflows();
    auto endWithErrors = [&status]() {
        CATMESS("INPUT", 45, std::span<const int32_t>(), 0, status);
        if (status <= 0) status = 4;
        CATERR(kRoutine);
    };
    if (nodes.error) return endWithErrors();

    // 7. Names.
    nodes.highestCount();
    nodes.names.assign(static_cast<size_t>(std::max(bc.sum(), 0)), std::string(12, ' '));
    if (bc.ns >= 1 && !nodes.nameConditions(entry, status)) return status > 0 ? void() : endWithErrors();
    if (!nodes.writeNames(status)) return CATERR(kRoutine);
    if (!nodes.couplingList(status)) return CATERR(kRoutine);
    status = nodes.error ? -1 : 0;
}

// ---------------------------------------------------------------------------

void KEYWORDRASTD(int32_t& status) {
    status = 0;
    // The largest cell count and layer area of the global grid and of the
    // magnifiers in use.
    int64_t cells = gridCells(0);
    int64_t area = int64_t{MODEL_SPOOL.m} * MODEL_SPOOL.n;
    for (int32_t k = 1; k <= MAGNIFIERS.count; ++k) {
        if (!magnifierInGrid(k)) continue;
        const Grid g = gridOf(k);
        cells = std::max(cells, gridCells(k));
        area = std::max(area, int64_t{g.m} * g.n);
    }
    const int64_t grids = MAGNIFIERS.count + 1;
    const int64_t capacity = std::min<int64_t>(area * grids, INT32_MAX / 12);
    const int64_t ncellmax = std::min<int64_t>(std::max<int64_t>(cells, 1), INT32_MAX);
    auto areas =
        OPENREADERBLOCK("readran",
                        {4 * ncellmax * grids, 4 * ncellmax, 12 * capacity, 12 * capacity, 12 * capacity,
                         12 * capacity, std::max<int64_t>(gridCells(0), 1), capacity, 12 * capacity},
                        status);
    if (status > 0) return;
    int32_t entry = WALK.entry;
    auto chars = [](std::span<std::byte> a) { return areaAs<char>(a); };
    const BoundaryReadBuffers buffers{areaAs<int32_t>(areas[0]),
                                      areaAs<float>(areas[1]),
                                      static_cast<int32_t>(ncellmax),
                                      chars(areas[2]),
                                      chars(areas[3]),
                                      chars(areas[4]),
                                      chars(areas[5]),
                                      areaAs<uint8_t>(areas[6]),
                                      areaAs<uint8_t>(areas[7]),
                                      chars(areas[8]),
                                      static_cast<int32_t>(capacity)};
    READRAN(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, buffers, status);
    int32_t closeStatus = 0;
    AREABCLS("readran", closeStatus);
    if (status > 0) return;
    if (closeStatus > 0) {
        status = closeStatus;
        return;
    }
    if (status < 0) return;

    // The master data, on the names just made.
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const int64_t wells = bc.nw;
    const int64_t bytes = wells >= 1 ? 4000 * wells : 8;
    areas = OPENREADERBLOCK("readras", {12 * int64_t{bc.sum()}, bytes, bytes, bytes, bytes, bytes}, status);
    if (status > 0) return;
    READRAS(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, chars(areas[0]), areaAs<float>(areas[1]),
            areaAs<float>(areas[2]), areaAs<float>(areas[3]), areaAs<float>(areas[4]),
            areaAs<int32_t>(areas[5]), status);
    closeStatus = 0;
    AREABCLS("readras", closeStatus);
    if (status <= 0 && closeStatus > 0) status = closeStatus;
}
