// The values of the element result table of one grid: the per-volume
// results and parameters scattered onto the grid's cells.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "output.h"
#include "output_internal.h"
#include "outrmas.h"
#include "foundation/base/parallel.h"
#include "engine/modelbuild/pavier_data.h"
#include "engine/input/recharge_input.h"
#include "foundation/base/runsettings.h"
#include "engine/flow/subrun_ranges.h"

namespace {

using OUTPUTWORK::exists;

// Views of the named arrays the assembly reads by name, locked in the
// caller's block; optional ones are empty when absent.
struct VolumeArrays {
    std::span<const float> geodx, geody, divz, divdz, divdzm, sovh, sovratq, pavkf, pavleak, pavs0, pavgela;
    std::span<const int32_t> pavbin, pavgwi, paviso;

    bool read(int32_t& status) {
        MEMORYMOD::Binding bind(status);
        geodx = bind.view<const float>(ARR::geodx);
        geody = bind.view<const float>(ARR::geody);
        divz = bind.view<const float>(ARR::divz);
        divdz = bind.view<const float>(ARR::divdz);
        sovh = bind.view<const float>(ARR::sovh);
        sovratq = bind.view<const float>(ARR::sovratq);
        pavkf = bind.view<const float>(ARR::pavkf);
        pavleak = bind.view<const float>(ARR::pavleak);
        pavs0 = bind.view<const float>(ARR::pavs0);
        divdzm = bind.optional<const float>(ARR::divdzm);
        pavgela = bind.optional<const float>(ARR::pavgela);
        pavbin = bind.optional<const int32_t>(ARR::pavbin);
        paviso = bind.optional<const int32_t>(ARR::paviso);
        pavgwi = bind.viewIf<const int32_t>(RECHARGE_FUNCTIONS.allocated, ARR::pavgwi);
        const int64_t N = DIVIERDATA.nvol;
        return SUBBLDWORK::holdsVolumeCounts(bind) && bind.eachHolds(N, {ARR::sovh, ARR::paviso}) &&
               bind.eachHolds(4 * N, {ARR::sovratq}) && bind.eachHolds(3 * N, {ARR::pavbin});
    }
};

// The seconds of the flow-rate unit.
float rateFactor() {
    switch (MODEL_TIME.flowUnit) {
        case 2:
            return 60.0f;
        case 3:
            return 3600.0f;
        case 4:
            return 86400.0f;
        default:
            return 1.0f;
    }
}

template <class T>
T valueAt(std::span<const T> values, size_t k, T absent) {
    return k < values.size() ? values[k] : absent;
}

// The passes over the volumes and cells are shared among the cores of the
// process's affinity in parts of at least this many.
constexpr size_t kSharedGrain = size_t{1} << 13;
// A volume without a cell of its own in the grid of the table.
constexpr uint32_t kNoCell = UINT32_MAX;

// Runs body(begin, end) over the parts of [0, count) side by side (the
// parts of PARALLEL::partBegin), or over all of it on the calling thread
// when there is no memory for the threads' bookkeeping (before any part
// has begun: a body that throws nothing leaves nothing half done).
template <class Body>
void inParts(size_t count, int32_t parts, Body&& body) {
    try {
        PARALLEL::forParts(count, parts, [&](int32_t, size_t begin, size_t end) { body(begin, end); });
    } catch (const std::bad_alloc&) {
        body(size_t{0}, count);
    }
}

// Sets every element of the array to the value, in parts side by side.
template <class T>
void fillShared(std::span<T> values, const T& value) {
    inParts(values.size(), PARALLEL::partsFor(values.size(), kSharedGrain),
            [&](size_t begin, size_t end) { std::fill(values.begin() + begin, values.begin() + end, value); });
}

// Sizes a per-cell array of the table and gives every element the value,
// on the cores that will fill it; a failure shows the run time's
// description of it and sets the status.
template <class T>
bool allocateShared(PARALLEL::Buffer<T>& values, size_t count, const T& value, int32_t& status) {
    try {
        values.resize(count);
        fillShared(std::span<T>(values), value);
        return true;
    } catch (const std::exception&) {
        SUBBLDWORK::allocationFailed("the element values", count, status);
        return false;
    }
}

// The element table of grid k in the making: the caller's scratch and
// arrays, the grid's sizes, the per-cell arrays of parameters and codes and
// the cell of every volume, over which its steps go.
struct ElementTable {
    const ElementScratch& s;
    const ElementArrays& arrays;
    const int32_t k, nc, nr, nl;
    int32_t& status;
    const size_t N = arrays.divizu.size();
    const size_t cells = static_cast<size_t>(nc) * static_cast<size_t>(nr) * static_cast<size_t>(nl);
    const int32_t n = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const float f = rateFactor();
    PARALLEL::Buffer<float> kf{}, leak{}, neCell{}, nsCell{}, s0{}, stx{}, sty{}, stz{};
    PARALLEL::Buffer<int32_t> isotherm{};
    PARALLEL::Buffer<int8_t> kop{};
    PARALLEL::Buffer<char> gwl{}, lnvf{}, comments{};
    PARALLEL::Buffer<double> storage{};
    std::vector<float> dx{}, dy{};
    VolumeArrays a{};
    // The cell of grid k of each volume that has one of its own (kNoCell for
    // the others), and the parts of the volumes.
    PARALLEL::Buffer<uint32_t> own{};
    int32_t parts = 1;
    bool oneVolumeACell = false;  // no cell is the cell of two volumes
    // Without subdivided cells no sub-volume stands for a cell.
    const bool subdivided = SUBBLDWORK::subdividedCount() > 0;

    int32_t gridOf(size_t v, int32_t& i, int32_t& j, int32_t& l) const {
        int32_t key = arrays.divizu[v], b = 0;
        INDEXPK(2, key, b, i, j, l);
        return b;
    }
    bool inGrid(int32_t i, int32_t j, int32_t l) const {
        return i >= 1 && i <= nc && j >= 1 && j <= nr && l >= 1 && l <= nl;
    }
    size_t cellOf(int32_t i, int32_t j, int32_t l) const {
        return static_cast<size_t>(i - 1) +
               static_cast<size_t>(nc) * (static_cast<size_t>(j - 1) + static_cast<size_t>(nr) * static_cast<size_t>(l - 1));
    }
    // Runs body(v) for every volume with a cell of its own, and its cell, on
    // the parts side by side.
    template <class Body>
    void eachOwnVolume(Body&& body) {
        inParts(N, parts, [&](size_t begin, size_t end) {
            for (size_t v = begin; v < end; ++v)
                if (own[v] != kNoCell) body(v, static_cast<size_t>(own[v]));
        });
    }
    bool standsFor(size_t v, size_t& p, bool& sub) const;

    bool allocateCells();
    bool hasVolume() const;
    bool ownCells();
    void widths();
    void clearCells();
    void scatter();
    bool groundLevels();
    void sources();
    void facesOf(size_t first, size_t last, size_t low, size_t high);
    void faces();
    void velocities(int32_t result);
    void write(std::string_view table, double label);
};

// 1. The per-cell arrays of parameters and codes, and the columns and rows.
bool ElementTable::allocateCells() {
    using SUBBLDWORK::allocate;
    return allocateShared(kf, cells, 0.0f, status) && allocateShared(leak, cells, 0.0f, status) &&
           allocateShared(neCell, cells, 0.0f, status) && allocateShared(nsCell, cells, 0.0f, status) &&
           allocateShared(s0, cells, 0.0f, status) && allocateShared(stx, cells, 1.0f, status) &&
           allocateShared(sty, cells, 1.0f, status) && allocateShared(stz, cells, 1.0f, status) &&
           allocateShared(isotherm, cells, 0, status) && allocateShared(kop, cells, int8_t{0}, status) &&
           allocateShared(gwl, 4 * cells, ' ', status) && allocateShared(lnvf, cells, ' ', status) &&
           allocateShared(comments, 20 * cells, ' ', status) && allocateShared(storage, cells, 0.0, status) &&
           allocate(dx, static_cast<size_t>(std::max(nc, 0)), 0.0f, "the element values", status) &&
           allocate(dy, static_cast<size_t>(std::max(nr, 0)), 0.0f, "the element values", status);
}

// 2. A grid without a volume of its own gets no table.
bool ElementTable::hasVolume() const {
    bool any = false;
    for (size_t v = 0; v < N && !any; ++v) {
        int32_t i = 0, j = 0, l = 0;
        any = gridOf(v, i, j, l) == k;
    }
    return any;
}

// The cell of grid k of each volume that has one of its own, found once for
// the passes below. The volumes are cut into parts; when no two parts give
// values to the same cell, the passes that set each volume's cell go on the
// parts side by side, with the same values as one pass in the order of the
// volumes. So it is when the cells of each part lie above those of the parts
// before it, or when no two volumes have the same cell (the volumes of a
// grid column one after the other, layer by layer: every part then reaches
// over all the layers). Otherwise they go in one pass.
bool ElementTable::ownCells() {
    parts = PARALLEL::partsFor(N, kSharedGrain);
    try {
        own.resize(N);
        // The cells claimed so far; without memory for them the parts' order
        // alone decides.
        PARALLEL::Buffer<uint8_t> claimed;
        if (parts > 1) {
            try {
                claimed.resize(cells);
                fillShared(std::span<uint8_t>(claimed), uint8_t{0});
            } catch (const std::bad_alloc&) {
                PARALLEL::Buffer<uint8_t>().swap(claimed);
            }
        }
        std::atomic<bool> claimedTwice{false};
        std::vector<uint32_t> low(static_cast<size_t>(parts), kNoCell), high(static_cast<size_t>(parts), 0);
        PARALLEL::forParts(N, parts, [&](int32_t part, size_t begin, size_t end) {
            uint32_t least = kNoCell, most = 0;
            bool twice = false;
            for (size_t v = begin; v < end; ++v) {
                int32_t i = 0, j = 0, l = 0;
                uint32_t p = kNoCell;
                if (gridOf(v, i, j, l) == k && inGrid(i, j, l)) {
                    p = static_cast<uint32_t>(cellOf(i, j, l));
                    least = std::min(least, p);
                    most = std::max(most, p);
                    if (!claimed.empty())
                        twice |= std::atomic_ref<uint8_t>(claimed[p]).exchange(1, std::memory_order_relaxed) != 0;
                }
                own[v] = p;
            }
            low[static_cast<size_t>(part)] = least;
            high[static_cast<size_t>(part)] = most;
            if (twice) claimedTwice.store(true, std::memory_order_relaxed);
        });
        bool ordered = true, before = false;
        uint32_t last = 0;
        for (size_t part = 0; part < low.size() && ordered; ++part) {
            if (low[part] == kNoCell) continue;
            ordered = !before || low[part] > last;
            before = true;
            last = high[part];
        }
        oneVolumeACell = !claimed.empty() && !claimedTwice.load();
        if (!ordered && !oneVolumeACell) parts = 1;
    } catch (const std::exception&) {
        SUBBLDWORK::allocationFailed("the element values", N, status);
        return false;
    }
    return true;
}

// 3. Column and row widths and centres.
void ElementTable::widths() {
    const int32_t nx = MODEL_SPOOL.m, ny = MODEL_SPOOL.n;
    auto spread = [&](std::span<const float> global, int32_t first, int32_t last, int32_t factor, double origin,
                      std::vector<float>& widths, std::span<double> centres) {
        double edge = origin;
        for (int32_t p = 1; p < first && static_cast<size_t>(p) <= global.size(); ++p) edge += global[static_cast<size_t>(p - 1)];
        size_t at = 0;
        for (int32_t p = first; p <= last; ++p)
            for (int32_t q = 0; q < factor && at < widths.size(); ++q, ++at) {
                const float w = valueAt(global, static_cast<size_t>(p - 1), 0.0f) / static_cast<float>(factor);
                widths[at] = w;
                centres[at] = edge + 0.5 * w;
                edge += w;
            }
    };
    if (k == 0) {
        spread(a.geodx, 1, nx, 1, MODEL_SPOOL.x0, dx, s.x);
        spread(a.geody, 1, ny, 1, MODEL_SPOOL.y0, dy, s.y);
    } else {
        const MagnifierRecord& m = MAGNIFIERS.record[static_cast<size_t>(k)];
        spread(a.geodx, m.i1, m.i2, std::max(m.iteil, 1), MODEL_SPOOL.x0, dx, s.x);
        spread(a.geody, m.j1, m.j2, std::max(m.jteil, 1), MODEL_SPOOL.y0, dy, s.y);
    }
}

// Per-cell arrays of the caller, cleared.
void ElementTable::clearCells() {
    for (std::span<float> c : {s.zb, s.m1, s.m2, s.m3, s.g, s.h, s.qgn, s.qra, s.qbr, s.qwa, s.qxm, s.qxp, s.qym,
                               s.qyp, s.qzu, s.qzo, s.vx, s.vy, s.vz})
        fillShared(c.first(cells), 0.0f);
    fillShared(s.balance.first(3 * cells), 0);
    fillShared(s.spare.first(cells), 0);
    fillShared(s.components.first(cells * static_cast<size_t>(n)), 0.0f);
}

// 4. Scatter.
void ElementTable::scatter() {
    const auto& pav = PAVIERDATA;
    eachOwnVolume([&](size_t v, size_t p) {
        s.zb[p] = a.divz[v];
        if (!a.divdzm.empty()) {
            s.m1[p] = valueAt(a.divdzm, 3 * v, 0.0f);
            s.m2[p] = valueAt(a.divdzm, 3 * v + 1, 0.0f);
            s.m3[p] = valueAt(a.divdzm, 3 * v + 2, 0.0f);
        } else {
            s.m1[p] = a.divdz[v];
        }
        s.h[p] = a.sovh[v];
        kf[p] = a.pavkf[v];
        leak[p] = a.pavleak[v];
        s0[p] = a.pavs0[v];
        neCell[p] = valueAt(arrays.ne, v, 0.0f);
        nsCell[p] = valueAt(arrays.pavns, v, 0.0f);
        for (size_t b = 0; b < 3; ++b) s.balance[3 * p + b] = valueAt(a.pavbin, 3 * v + b, 0);
        if (!a.pavgwi.empty()) s.spare[p] = a.pavgwi[v];
        isotherm[p] = valueAt(a.paviso, v, 0);
        if (pav.codesAllocated && 4 * v + 4 <= pav.volumeCodes.size())
            std::copy_n(pav.volumeCodes.begin() + static_cast<std::ptrdiff_t>(4 * v), 4, gwl.begin() + static_cast<std::ptrdiff_t>(4 * p));
        if (pav.textsAllocated && 20 * v + 20 <= pav.volumeTexts.size())
            std::copy_n(pav.volumeTexts.begin() + static_cast<std::ptrdiff_t>(20 * v), 20,
                        comments.begin() + static_cast<std::ptrdiff_t>(20 * p));
        storage[p] = valueAt(std::span<const double>(pav.volumeBalance), v, 0.0);
    });
}

// 5. Ground level down the whole column of a volume that has one: of the
// volumes of a grid column that have one, the last (in the order of the
// volumes) gives it to every cell of the column with a thickness. Found for
// every grid column first, then given to its cells, in one pass over the
// volumes and one over the cells.
bool ElementTable::groundLevels() {
    if (a.pavgela.empty()) return true;
    using SUBBLDWORK::allocate;
    const size_t columns = static_cast<size_t>(nc) * static_cast<size_t>(nr);
    std::vector<float> columnGround;
    std::vector<char> grounded;
    if (!allocate(columnGround, columns, 0.0f, "the element values", status) ||
        !allocate(grounded, columns, char{0}, "the element values", status))
        return false;
    for (size_t v = 0; v < N && v < a.pavgela.size(); ++v) {
        if (own[v] == kNoCell || !(a.pavgela[v] > kNoValueLimit)) continue;
        const size_t column = own[v] % columns;
        columnGround[column] = a.pavgela[v];
        grounded[column] = 1;
    }
    inParts(cells, PARALLEL::partsFor(cells, kSharedGrain), [&](size_t begin, size_t end) {
        for (size_t p = begin, column = begin % columns; p < end; ++p) {
            if (grounded[column] != 0 && s.m1[p] + s.m2[p] + s.m3[p] > 0.0f) s.g[p] = columnGround[column];
            if (++column == columns) column = 0;
        }
    });
    return true;
}

// The cell of grid k that a volume stands for: its own, or for a sub-volume
// of a subdivided cell the cell it subdivides (sub tells which); false when
// it lies in another grid.
bool ElementTable::standsFor(size_t v, size_t& p, bool& sub) const {
    if (own[v] != kNoCell) {
        p = own[v];
        sub = false;
        return true;
    }
    const SUBBLDWORK::VolumeCell c = SUBBLDWORK::unpackVolume(arrays.divizu[v]);
    sub = c.entry != 0;
    if (c.magnifier != k || !inGrid(c.c, c.r, c.s)) return false;
    p = cellOf(c.c, c.r, c.s);
    return true;
}

// 6. Sources and sinks, and the stored water: a volume sets its cell's
// values, a sub-volume adds to the cell it subdivides.
void ElementTable::sources() {
    const std::array<std::span<float>, 4> rates = {s.qgn, s.qra, s.qbr, s.qwa};
    eachOwnVolume([&](size_t v, size_t p) {
        for (size_t r = 0; r < 4; ++r) rates[r][p] = f * valueAt(a.sovratq, 4 * v + r, 0.0f);
    });
    for (size_t v = 0; v < N && subdivided; ++v) {
        size_t p = 0;
        bool sub = false;
        if (own[v] != kNoCell || !standsFor(v, p, sub) || !sub) continue;
        for (size_t r = 0; r < 4; ++r) rates[r][p] += f * valueAt(a.sovratq, 4 * v + r, 0.0f);
        storage[p] += valueAt(std::span<const double>(PAVIERDATA.volumeBalance), v, 0.0);
    }
}

// The face flows and fault factors of volumes first to last (0-based) in
// their order: only the cells of the volumes of [low, high] take their
// terms.
void ElementTable::facesOf(size_t first, size_t last, size_t low, size_t high) {
    const auto& divindst = arrays.divindst;
    const std::array<std::span<float>, 3> plus = {s.qxp, s.qyp, s.qzo}, minus = {s.qxm, s.qym, s.qzu};
    const std::array<PARALLEL::Buffer<float>*, 3> factors = {&stx, &sty, &stz};
    for (size_t v = first; v <= last && v < N; ++v) {
        if (8 * v + 7 >= divindst.size()) break;
        const int32_t* rec = &divindst[8 * v];
        size_t pa = 0, pb = 0;
        bool sub = false;
        const bool aStands = standsFor(v, pa, sub);
        const bool aOwn = own[v] != kNoCell;
        const bool ownV = v >= low && v <= high;
        int64_t position = rec[0];
        int64_t coupling = rec[7];
        int64_t fault = valueAt(arrays.pavindst, v, 1);
        for (size_t d = 0; d < 3; ++d)
            for (int32_t e = 0; e < rec[1 + d]; ++e, ++position, ++fault) {
                const int32_t b = valueAt(arrays.divindex, static_cast<size_t>(position - 1), 0);
                if (b <= 0 || static_cast<size_t>(b) > N) continue;
                const float q = f * valueAt(arrays.sovrat, static_cast<size_t>(coupling - 1), 0.0f);
                ++coupling;
                const size_t w = static_cast<size_t>(b - 1);
                const bool ownW = w >= low && w <= high;
                if (!ownV && !ownW) continue;
                const bool bStands = standsFor(w, pb, sub);
                // Between two volumes of one cell (the sub-volumes of a cell
                // that #lokale divides) the water crosses none of its faces;
                // every other coupling passes the face of each cell it joins,
                // whichever of its volumes lie on that face.
                const bool inside = aStands && bStands && pa == pb;
                if (ownV && aStands && !inside) plus[d][pa] += q;
                if (ownW && bStands && !inside) minus[d][pb] -= q;
                if (ownV && aOwn) (*factors[d])[own[v]] = valueAt(arrays.pavsto, static_cast<size_t>(fault - 1), 1.0f);
            }
    }
}

// 7. Flows through the faces, and 10. the fault factors of the forward
// couplings (the last coupling of a direction decides). Where no cell stands
// for more than one volume (no subdivided cells, no cell with two volumes),
// a cell takes terms only through its volume and its volume's neighbours,
// and the volumes go in ranges side by side (SUBRUNWORK::volumeRanges), each
// cell's sums formed in the order of one pass; otherwise in one pass.
void ElementTable::faces() {
    const auto& divindst = arrays.divindst;
    // The ranges read every volume's record and neighbour entries.
    bool inRanges = !subdivided && oneVolumeACell && divindst.size() >= 8 * N;
    for (size_t v = 0; v < N && inRanges; ++v) {
        const int32_t* rec = &divindst[8 * v];
        const int64_t end = static_cast<int64_t>(rec[0]) - 1 + rec[1] + rec[2] + rec[3];
        inRanges = rec[0] >= 1 && rec[1] >= 0 && rec[2] >= 0 && rec[3] >= 0 &&
                   end <= static_cast<int64_t>(arrays.divindex.size());
    }
    if (inRanges && N > 0) {
        SUBRUNWORK::volumeRanges(
            divindst, arrays.divindex, static_cast<int32_t>(N), 0, [](const int32_t*) { return size_t{0}; },
            [&](int32_t first, int32_t last, size_t, int32_t low, int32_t high) {
                facesOf(static_cast<size_t>(first - 1), static_cast<size_t>(last - 1), static_cast<size_t>(low - 1),
                        static_cast<size_t>(high - 1));
            });
    } else if (N > 0) {
        facesOf(0, N - 1, 0, N - 1);
    }
}

// 8. Velocities, 9. components, 11. sub-cell marker, 12. contact code.
void ElementTable::velocities(int32_t result) {
    const auto& divindst = arrays.divindst;
    const auto& divindex = arrays.divindex;
    const double u = OUTPUTWORK::concentrationFactor(MODEL_TIME.densityUnit);
    eachOwnVolume([&](size_t v, size_t p) {
        const float vx = valueAt(arrays.sovvx, v, 0.0f), vy = valueAt(arrays.sovvy, v, 0.0f),
                    vz = valueAt(arrays.sovvz, v, 0.0f);
        const float e = valueAt(arrays.ne, v, 0.0f), t = e + valueAt(arrays.pavns, v, 0.0f);
        float scale = 0.0f;
        if (result == 1) scale = e != 0.0f ? t / e : 0.0f;
        if (result == 2) scale = t;
        if (result == 3) scale = 1.0f;
        s.vx[p] = scale * vx;
        s.vy[p] = scale * vy;
        s.vz[p] = scale * vz;
        for (int32_t c = 1; c <= n; ++c) {
            const double value = valueAt(arrays.components, v + N * static_cast<size_t>(c - 1), 0.0);
            double shown = value * u;
            if (c == n && RUN.control.transport.pHLast()) shown = OUTPUTWORK::shownPH(value);
            s.components[p + cells * static_cast<size_t>(c - 1)] = static_cast<float>(shown);
        }
        kop[p] = static_cast<int8_t>(OUTPUTWORK::contactCode(static_cast<int32_t>(v + 1), divindst, divindex, a.divz, a.divdz));
    });
    for (size_t v = 0; v < N; ++v) {
        if (8 * v + 7 >= divindst.size()) break;
        const int32_t* rec = &divindst[8 * v];
        if (rec[1] + rec[2] + rec[3] + rec[4] + rec[5] + rec[6] < 1) continue;
        const int32_t b = valueAt(divindex, static_cast<size_t>(rec[0] - 1), 0);
        size_t p = 0;
        bool sub = false;
        if (b >= 1 && static_cast<size_t>(b) <= N && standsFor(static_cast<size_t>(b - 1), p, sub) && sub) lnvf[p] = 'x';
    }
}

// 13. The table.
void ElementTable::write(std::string_view table, double label) {
    const OUTRMAS::ElementCells cellsOut{dx, dy, s.x.first(dx.size()), s.y.first(dy.size()), s.zb, s.m1, s.g,
                                         s.balance, s.h, s.qgn, s.qra, s.qbr, s.qwa, s.qxm, s.qxp, s.qym, s.qyp,
                                         s.qzu, s.qzo, s.vx, s.vy, s.vz, s.components, kf, leak, neCell, nsCell, s0,
                                         isotherm, arrays.geobln, s.spare, gwl, kop, stx, sty, stz, lnvf, comments};
    OUTRMAS::OUTRPARA(label, cellsOut, table, k, nc, nr, nl, BUILD_INPUT.rechargeIdentifiers, storage, f, status);
}

}  // namespace

void OUTRDBF(const ElementScratch& s, const ElementArrays& arrays, std::string_view table, int32_t k,
             int32_t nc, int32_t nr, int32_t nl, int32_t result, double label, int32_t& status) {
    status = 0;
    ElementTable t{.s = s, .arrays = arrays, .k = k, .nc = nc, .nr = nr, .nl = nl, .status = status};
    if (!t.allocateCells()) return CATERR("outrdbf");
    if (!t.hasVolume()) return;
    if (!t.a.read(status) || !t.ownCells()) return CATERR("outrdbf");
    t.widths();
    t.clearCells();
    t.scatter();
    if (!t.groundLevels()) return CATERR("outrdbf");
    t.sources();
    t.faces();
    t.velocities(result);
    t.write(table, label);
    if (status != 0) CATERR("outrdbf");
}
