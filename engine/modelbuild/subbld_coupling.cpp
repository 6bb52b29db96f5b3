// Cell blocks, the block search and the coupling matrix.
//
// Where the cell grids give a neighbour directly (inside the global grid,
// inside a magnifier, inside a subdivided cell) it is read from them. At the
// edges of magnifiers and subdivided cells, and vertically in columns that
// mix kinds of cells, the neighbours are found by comparing cell blocks: the
// volume numbers of a global cell at the finest resolution inside it,
// brought to a common resolution across the shared face.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/magnifiers.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "divier_data.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/parallel.h"
#include "foundation/base/routine.h"
#include "subbld.h"
#include "subbld_work.h"
#include "foundation/base/utilit90.h"

using namespace SUBBLDWORK;

namespace {

// Directions in the order of the neighbour record.
enum Direction { kXPlus = 0, kYPlus, kZPlus, kXMinus, kYMinus, kZMinus };
constexpr int32_t kStepX[6] = {1, 0, 0, -1, 0, 0};
constexpr int32_t kStepY[6] = {0, 1, 0, 0, -1, 0};

enum Axis { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };

// The volumes of a part of the shared matrix: some 0.1 ms of a core each
// pass, several times the start of its thread.
constexpr size_t kVolumesPerPart = 8192;

// A cell block in a work array of fmax x tmax x lmax integers.
struct Block {
    int32_t* a = nullptr;
    int32_t fmax = 1, tmax = 1, lmax = 1;
    int32_t ex = 1, ey = 1, ez = 1;

    int32_t& at(int32_t x, int32_t y, int32_t z) {
        return a[(x - 1) + int64_t{y - 1} * fmax + int64_t{z - 1} * fmax * tmax];
    }
    int32_t extent(int axis) const { return axis == kAxisX ? ex : axis == kAxisY ? ey : ez; }
    int32_t capacity(int axis) const { return axis == kAxisX ? fmax : axis == kAxisY ? tmax : lmax; }

    // Every slice p along the axis becomes the slices (p - 1) q + 1 .. p q.
    void refine(int axis, int32_t q) {
        const int32_t old = extent(axis);
        const int32_t wider = std::min(old * q, capacity(axis));
        int32_t nx = axis == kAxisX ? wider : ex, ny = axis == kAxisY ? wider : ey,
                nz = axis == kAxisZ ? wider : ez;
        // Targets are visited from the far end, so that no source slice is
        // overwritten before it is copied.
        for (int32_t z = nz; z >= 1; --z)
            for (int32_t y = ny; y >= 1; --y)
                for (int32_t x = nx; x >= 1; --x) {
                    const int32_t sx = axis == kAxisX ? (x - 1) / q + 1 : x;
                    const int32_t sy = axis == kAxisY ? (y - 1) / q + 1 : y;
                    const int32_t sz = axis == kAxisZ ? (z - 1) / q + 1 : z;
                    at(x, y, z) = at(sx, sy, sz);
                }
        ex = nx;
        ey = ny;
        ez = nz;
    }
};

}  // namespace

void DIVINDEX(int32_t i, int32_t j, int32_t k, const CellBlockLookup& lookup, std::span<int32_t> block,
              int32_t& ex, int32_t& ey, int32_t& ez, bool& found) {
    const auto& [geogit, luigit, maxcells, cache, fmax, tmax, lmax] = lookup;
    DivierData& d = DIVIERDATA;
    const size_t size = static_cast<size_t>(int64_t{fmax} * tmax * lmax);
    const int32_t key = packCell(0, i, j, k);
    if (key != 0 && key == d.blockCacheKey) {
        std::copy_n(cache.begin(), size, block.begin());
        ex = d.blockCacheEx;
        ey = d.blockCacheEy;
        ez = d.blockCacheEz;
        found = true;
        return;
    }
    found = false;
    std::fill_n(block.begin(), size, 0);
    Block b{block.data(), fmax, tmax, lmax};
    const int32_t t = geogit[static_cast<size_t>(gridPosition(i, j, k) - 1)];
    const int32_t R = subdivisionFactor();
    if (t < 0 && -t <= magnifierCount()) {
        const int32_t mg = -t;
        const Magnifier lu = magnifier(mg);
        const int32_t* column = luigit.data() + int64_t{mg - 1} * maxcells;
        const int32_t c0 = (i - lu.x1) * lu.fx, r0 = (j - lu.y1) * lu.fy, s0 = (k - lu.z1) * lu.fz;
        auto cell = [&](int32_t a, int32_t bb, int32_t dd) {
            return column[lu.position(c0 + a + 1, r0 + bb + 1, s0 + dd + 1) - 1];
        };
        int32_t O = 1;
        if (R >= 1) {
            for (int32_t dd = 0; dd < lu.fz && O == 1; ++dd)
                for (int32_t bb = 0; bb < lu.fy && O == 1; ++bb)
                    for (int32_t a = 0; a < lu.fx && O == 1; ++a) {
                        const int32_t v = cell(a, bb, dd);
                        if (v > 0 && subdividedEntry(v) != 0) O = R;
                    }
        }
        b.ex = lu.fx * O;
        b.ey = lu.fy * O;
        b.ez = lu.fz;
        for (int32_t dd = 0; dd < lu.fz; ++dd)
            for (int32_t bb = 0; bb < lu.fy; ++bb)
                for (int32_t a = 0; a < lu.fx; ++a) {
                    const int32_t v = cell(a, bb, dd);
                    if (v <= 0) continue;
                    found = true;
                    const int32_t q = O > 1 ? subdividedEntry(v) : 0;
                    for (int32_t y = 1; y <= O; ++y)
                        for (int32_t x = 1; x <= O; ++x)
                            b.at(a * O + x, bb * O + y, dd + 1) = q != 0 ? subVolume(x, y, q) : v;
                }
    } else if (t > 0) {
        b.ez = 1;
        found = true;
        const int32_t q = subdividedEntry(t);
        if (q != 0) {
            b.ex = b.ey = R;
            for (int32_t y = 1; y <= R; ++y)
                for (int32_t x = 1; x <= R; ++x) b.at(x, y, 1) = subVolume(x, y, q);
        } else {
            b.ex = b.ey = 1;
            b.at(1, 1, 1) = t;
        }
    } else {
        b.ex = b.ey = b.ez = 1;
    }
    ex = b.ex;
    ey = b.ey;
    ez = b.ez;
    if (found) {
        d.blockCacheKey = key;
        d.blockCacheEx = ex;
        d.blockCacheEy = ey;
        d.blockCacheEz = ez;
        std::copy_n(block.begin(), size, cache.begin());
    }
}

namespace {

// What a volume is and where it lies.
struct VolumeKind {
    enum Kind { kGlobal, kMagnifier, kCentre, kOuter } kind = kGlobal;
    VolumeCell cell;                // its cell and the global cell that holds it
    int32_t q = 0, sx = 0, sy = 0;  // subdivided cell: entry and sub-position
};

class CouplingMatrix {
  public:
    CouplingMatrix(std::span<const int32_t> divizu, const CellBlockLookup& lookup, std::span<int32_t> own,
                   std::span<int32_t> neighbour)
        : lookup_(lookup),
          divizu_(divizu),
          geogit_(lookup.geogit),
          luigit_(lookup.luigit),
          maxcells_(lookup.maxcells),
          ownArray_(own),
          neighbourArray_(neighbour),
          cache_(lookup.cache),
          fmax_(lookup.fmax),
          tmax_(lookup.tmax),
          lmax_(lookup.lmax) {
        const ModelSpool& g = MODEL_SPOOL;
        m_ = g.m;
        n_ = g.n;
        l_ = g.l;
        nlupe_ = magnifierCount();
        R_ = subdivisionFactor();
        c_ = R_ / 2 + 1;
        for (int32_t b = 0; b <= nlupe_; ++b) magnifiers_.push_back(magnifier(b));
        up_ = BUILD_INPUT.layerOrder == 1 ? 1 : -1;
    }

    // Allocates the local record table, neighbour list and column flags.
    bool allocateLocal(int32_t capacity, int32_t& status) {
        const int32_t N = static_cast<int32_t>(divizu_.size());
        if (!allocate(records_, static_cast<size_t>(N) * 8, 0, "the neighbour records", status)) return false;
        if (!allocate(uniform_, static_cast<size_t>(int64_t{m_} * n_), uint8_t{0}, "the column flags", status))
            return false;
        // Only the part of the list that the entries use is ever touched.
        try {
            list_ = std::make_unique_for_overwrite<int32_t[]>(static_cast<size_t>(capacity));
        } catch (const std::exception&) {
            allocationFailed("the neighbour list", static_cast<size_t>(capacity), status);
            return false;
        }
        capacity_ = capacity;
        markUniformColumns();
        return true;
    }

    // Finds the neighbours of volume v; false with the status set after a
    // positive status of the block search's message.
    bool couple(int32_t v, int32_t& status) {
        int32_t* rec = &records_[static_cast<size_t>(v - 1) * 8];
        rec[0] = pos_;
        std::fill(rec + 1, rec + 7, 0);
        rec[7] = forward_;
        const VolumeKind kind = classify(v);
        for (int32_t dir = kXPlus; dir <= kZMinus; ++dir) {
            groupStart_ = pos_;
            if (dir == kZPlus || dir == kZMinus) {
                vertical(v, kind, dir == kZPlus ? up_ : -up_, status);
            } else {
                horizontal(v, kind, dir, status);
            }
            if (status != 0) return false;
            rec[1 + dir] = pos_ - groupStart_;
            if (dir == kZPlus) forward_ += rec[1] + rec[2] + rec[3];
        }
        return true;
    }

    // The whole matrix of a model without magnifiers and subdivided cells
    // in parts of consecutive volumes side by side on the cores: each part
    // lists its volumes' neighbours from the list position six times its
    // first volume on (a volume has six neighbours at most) and counts its
    // entries and forward connections; the parts' lists are then moved
    // together in the order of the parts, and each part's records are
    // numbered on from where the parts before it end: the records and the
    // list are those of the loop over the volumes. False, with nothing done
    // that the loop does not do again, where the model has other cells, a
    // column mixes kinds of cells, the list would leave too little head room,
    // or the model is too small to share.
    bool coupleInParts() {
        const size_t N = divizu_.size();
        const int32_t parts = PARALLEL::partsFor(N, kVolumesPerPart);
        if (parts < 2 || nlupe_ != 0 || R_ != 0 || 6 * int64_t{static_cast<int64_t>(N)} > capacity_) return false;
        struct Part {
            size_t begin = 0;
            int64_t entries = 0, forward = 0;
            bool plain = true;
        };
        std::vector<Part> listed(static_cast<size_t>(parts));
        try {
            PARALLEL::forParts(N, parts, [&](int32_t part, size_t begin, size_t end) {
                Part& p = listed[static_cast<size_t>(part)];
                p.begin = begin;
                // Positions and forward connections counted from the part's
                // own start, numbered on below.
                int32_t position = static_cast<int32_t>(6 * begin + 1), connection = 0;
                for (size_t v = begin; v < end && p.plain; ++v) {
                    int32_t* rec = &records_[v * 8];
                    std::fill(rec + 1, rec + 7, 0);
                    rec[0] = position;
                    rec[7] = connection;
                    p.plain = plainNeighbours(v, [&](int32_t dir, int32_t w) {
                        ++rec[1 + dir];
                        list_[static_cast<size_t>(position++ - 1)] = w;
                    });
                    connection += rec[1] + rec[2] + rec[3];
                }
                p.entries = position - static_cast<int32_t>(6 * begin + 1);
                p.forward = connection;
            });
        } catch (const std::bad_alloc&) {
            return false;
        }
        int64_t entries = 0, forward = 0;
        std::vector<std::pair<int32_t, int32_t>> shifts;
        shifts.reserve(listed.size());
        for (const Part& p : listed) {
            if (!p.plain) return false;
            shifts.emplace_back(static_cast<int32_t>(entries - 6 * static_cast<int64_t>(p.begin)),
                                static_cast<int32_t>(1 + forward));
            entries += p.entries;
            forward += p.forward;
        }
        if (1 + entries > int64_t{capacity_} - 6144) return false;
        // Each part's list moves down to where the parts before it end,
        // below its own and above every earlier part's: in their order.
        for (size_t p = 1; p < listed.size(); ++p)
            std::memmove(&list_[6 * listed[p].begin + static_cast<size_t>(shifts[p].first)],
                         &list_[6 * listed[p].begin], static_cast<size_t>(listed[p].entries) * sizeof(int32_t));
        try {
            PARALLEL::forParts(N, parts, [&](int32_t part, size_t begin, size_t end) {
                const auto [position, connection] = shifts[static_cast<size_t>(part)];
                for (size_t v = begin; v < end; ++v) {
                    records_[v * 8] += position;
                    records_[v * 8 + 7] += connection;
                }
            });
        } catch (const std::bad_alloc&) {
            // The loop's bookkeeping: the records on this thread.
            for (size_t part = 0; part < listed.size(); ++part) {
                const size_t end = part + 1 < listed.size() ? listed[part + 1].begin : N;
                for (size_t v = listed[part].begin; v < end; ++v) {
                    records_[v * 8] += shifts[part].first;
                    records_[v * 8 + 7] += shifts[part].second;
                }
            }
        }
        pos_ = static_cast<int32_t>(1 + entries);
        forward_ = static_cast<int32_t>(1 + forward);
        return true;
    }

    bool headRoomExhausted() const { return overflow_ || pos_ > capacity_ - 6144; }
    int32_t position() const { return pos_; }
    int32_t forward() const { return forward_; }
    std::vector<int32_t>& records() { return records_; }
    std::span<int32_t> list() { return {list_.get(), static_cast<size_t>(capacity_)}; }
    void releaseLocal() {
        release(records_);
        release(uniform_);
        list_.reset();
    }

  private:
    int32_t geogit(int32_t i, int32_t j, int32_t k) const {
        return geogit_[static_cast<size_t>(gridPosition(i, j, k) - 1)];
    }
    int32_t luigit(int32_t mg, int32_t c, int32_t r, int32_t s) const {
        return luigit_[static_cast<size_t>(int64_t{mg - 1} * maxcells_ + magnifiers_[mg].position(c, r, s) - 1)];
    }
    bool inGrid(int32_t i, int32_t j) const { return i >= 1 && i <= m_ && j >= 1 && j <= n_; }

    // The grid of global cell (i, j, k), as a message names it: a magnifier
    // by its code and name, a cell refined by #lokale, or the global grid.
    std::string gridText(int32_t i, int32_t j, int32_t k) const {
        const bool english = INSTALL.language == 1;
        const int32_t g = inGrid(i, j) ? geogit(i, j, k) : 0;
        if (g < 0 && -g < static_cast<int32_t>(MAGNIFIERS.record.size())) {
            static constexpr std::string_view kCodes = "123456789abcdefghijklmnopqrstuv";
            const int32_t number = -g;
            const std::string code = MODEL_SPOOL.codeForm == 1 && number <= static_cast<int32_t>(kCodes.size())
                                         ? std::string(1, kCodes[static_cast<size_t>(number - 1)])
                                         : std::to_string(number);
            const std::string name = FIXEDTEXT::trimRight(MAGNIFIERS.record[static_cast<size_t>(number)].luname);
            return (english ? "magnifier " : "Lupe ") + code + (name.empty() ? "" : " (" + name + ")");
        }
        if (g > 0 && subdividedEntry(g) != 0) return english ? "a cell of #lokale" : "eine Zelle von #lokale";
        return english ? "the global grid" : "das Grundraster";
    }

    // Appends a neighbour to the current direction group unless it is listed
    // there already. Beyond the list's capacity nothing is written and the
    // head room counts as exhausted.
    void append(int32_t w) {
        for (int32_t p = groupStart_; p < pos_; ++p)
            if (list_[static_cast<size_t>(p - 1)] == w) return;
        if (pos_ > capacity_) {
            overflow_ = true;
            return;
        }
        list_[static_cast<size_t>(pos_ - 1)] = w;
        ++pos_;
    }

    VolumeKind classify(int32_t v) const {
        VolumeKind kind;
        kind.cell = unpackVolume(divizu_[static_cast<size_t>(v - 1)]);
        if (kind.cell.entry != 0) {
            kind.q = kind.cell.entry;
            kind.sx = kind.cell.sx;
            kind.sy = kind.cell.sy;
            kind.kind = kind.sx == c_ && kind.sy == c_ ? VolumeKind::kCentre : VolumeKind::kOuter;
            return kind;
        }
        if (const int32_t q = subdividedEntry(v); q != 0) {
            kind.kind = VolumeKind::kCentre;
            kind.q = q;
            kind.sx = kind.sy = c_;
            return kind;
        }
        kind.kind = kind.cell.magnifier == 0 ? VolumeKind::kGlobal : VolumeKind::kMagnifier;
        return kind;
    }

    // The r sub-volumes of entry q on its side facing a step in the direction.
    void facingSide(int32_t dir, int32_t q) {
        for (int32_t t = 1; t <= R_; ++t) {
            switch (dir) {
                case kXPlus: append(subVolume(1, t, q)); break;
                case kYPlus: append(subVolume(t, 1, q)); break;
                case kXMinus: append(subVolume(R_, t, q)); break;
                default: append(subVolume(t, R_, q)); break;
            }
        }
    }

    // Every distinct active volume on the face of the block of a cell that
    // faces a step in the direction.
    void facingFace(int32_t dir, int32_t i, int32_t j, int32_t k) {
        Block nb = neighbourBlock(i, j, k);
        if (!found_) return;
        const bool alongX = dir == kXPlus || dir == kXMinus;
        const int32_t fixed = dir == kXPlus || dir == kYPlus ? 1 : (alongX ? nb.ex : nb.ey);
        for (int32_t z = 1; z <= nb.ez; ++z)
            for (int32_t t = 1; t <= (alongX ? nb.ey : nb.ex); ++t) {
                const int32_t w = alongX ? nb.at(fixed, t, z) : nb.at(t, fixed, z);
                if (w > 0) append(w);
            }
    }

    Block ownBlock(int32_t i, int32_t j, int32_t k) {
        Block b{ownArray_.data(), fmax_, tmax_, lmax_};
        DIVINDEX(i, j, k, lookup_, ownArray_, b.ex, b.ey, b.ez, found_);
        return b;
    }
    Block neighbourBlock(int32_t i, int32_t j, int32_t k) {
        Block b{neighbourArray_.data(), fmax_, tmax_, lmax_};
        DIVINDEX(i, j, k, lookup_, neighbourArray_, b.ex, b.ey, b.ez, found_);
        return b;
    }

    void horizontal(int32_t v, const VolumeKind& kind, int32_t dir, int32_t& status) {
        const int32_t dx = kStepX[dir], dy = kStepY[dir];
        switch (kind.kind) {
            case VolumeKind::kGlobal: {
                const int32_t ni = kind.cell.i + dx, nj = kind.cell.j + dy;
                if (!inGrid(ni, nj)) return;
                const int32_t g = geogit(ni, nj, kind.cell.k);
                if (g > 0) {
                    if (const int32_t q = subdividedEntry(g); q != 0) {
                        facingSide(dir, q);
                    } else {
                        append(g);
                    }
                } else if (g < 0) {
                    facingFace(dir, ni, nj, kind.cell.k);
                }
                return;
            }
            case VolumeKind::kCentre:
                append(subVolume(kind.sx + dx, kind.sy + dy, kind.q));
                return;
            case VolumeKind::kOuter: {
                const int32_t sx = kind.sx + dx, sy = kind.sy + dy;
                if (sx >= 1 && sx <= R_ && sy >= 1 && sy <= R_) {
                    append(subVolume(sx, sy, kind.q));
                } else {
                    blockSearch(v, kind, dir, status);
                }
                return;
            }
            case VolumeKind::kMagnifier: {
                const Magnifier& lu = magnifiers_[kind.cell.magnifier];
                const int32_t c = kind.cell.c + dx, r = kind.cell.r + dy;
                if (c < 1 || c > lu.ncol || r < 1 || r > lu.nrow) {
                    blockSearch(v, kind, dir, status);
                    return;
                }
                const int32_t gi = dx != 0 ? (c - 1) / lu.fx + lu.x1 : kind.cell.i;
                const int32_t gj = dy != 0 ? (r - 1) / lu.fy + lu.y1 : kind.cell.j;
                const int32_t g = geogit(gi, gj, kind.cell.k);
                if (g == -kind.cell.magnifier) {
                    const int32_t w = luigit(kind.cell.magnifier, c, r, kind.cell.s);
                    if (w <= 0) return;
                    if (const int32_t q = subdividedEntry(w); q != 0) {
                        facingSide(dir, q);
                    } else {
                        append(w);
                    }
                } else if (g < 0 || (g > 0 && subdividedEntry(g) != 0)) {
                    blockSearch(v, kind, dir, status);
                } else if (g > 0) {
                    append(g);
                }
                return;
            }
        }
    }

    // Whether a block holds a cell divided by #lokale (its centre volume).
    static bool holdsSubdivided(Block& b) {
        for (int32_t z = 1; z <= b.ez; ++z)
            for (int32_t y = 1; y <= b.ey; ++y)
                for (int32_t x = 1; x <= b.ex; ++x)
                    if (const int32_t v = b.at(x, y, z); v > 0 && subdividedEntry(v) != 0) return true;
        return false;
    }

    // Brings two blocks to a common resolution along the axes; false when
    // the message about unequal divisions returned a positive status.
    bool equalise(Block& own, Block& other, std::initializer_list<int> axes, int32_t i, int32_t j, int32_t k,
                  int32_t ai, int32_t aj, int32_t ak, int32_t& status) {
        int32_t factor[3] = {1, 1, 1};
        bool ownCoarser[3] = {false, false, false};
        for (int axis : axes) {
            const int32_t a = own.extent(axis), b = other.extent(axis);
            const int32_t q = a < b ? b / a : a / b;
            ownCoarser[axis] = a < b;
            factor[axis] = q;
            if (std::max(a, b) != q * std::min(a, b)) {
                CatValues values;
                values.i(i).i(j).i(k).i(ai).i(aj).i(ak);
                values.a(gridText(i, j, k), 24).a(gridText(ai, aj, ak), 24).a(MAGNIFIERS.table, 12);
                CATMESS("DIVIER", 40, values, status);
                // Where a cell of #lokale meets the other grid, what keeps
                // the divisions whole.
                if (holdsSubdivided(own) || holdsSubdivided(other)) {
                    int32_t shown = 0;
                    CATMESS("DIVIER", 41, CatValues{}, shown);
                }
                if (status > 0) return false;
            }
        }
        for (int axis : axes) {
            if (factor[axis] <= 1) continue;
            (ownCoarser[axis] ? own : other).refine(axis, factor[axis]);
        }
        return true;
    }

    void blockSearch(int32_t v, const VolumeKind& kind, int32_t dir, int32_t& status) {
        const int32_t dx = kStepX[dir], dy = kStepY[dir];
        const bool alongX = dx != 0;
        Block own = ownBlock(kind.cell.i, kind.cell.j, kind.cell.k);
        const bool plus = dx + dy > 0;
        // The leaving face of the own block.
        const int32_t leave = plus ? (alongX ? own.ex : own.ey) : 1;
        bool onFace = false;
        for (int32_t z = 1; z <= own.ez && !onFace; ++z)
            for (int32_t t = 1; t <= (alongX ? own.ey : own.ex) && !onFace; ++t)
                onFace = (alongX ? own.at(leave, t, z) : own.at(t, leave, z)) == v;
        if (onFace) {
            const int32_t ni = kind.cell.i + dx, nj = kind.cell.j + dy;
            if (!inGrid(ni, nj)) return;
            Block nb = neighbourBlock(ni, nj, kind.cell.k);
            if (!found_) return;
            if (!equalise(own, nb, {alongX ? kAxisY : kAxisX, kAxisZ}, kind.cell.i, kind.cell.j, kind.cell.k, ni, nj, kind.cell.k,
                          status))
                return;
            const int32_t enter = plus ? 1 : (alongX ? nb.ex : nb.ey);
            for (int32_t z = 1; z <= own.ez; ++z) {
                for (int32_t t = 1; t <= (alongX ? own.ey : own.ex); ++t) {
                    if ((alongX ? own.at(leave, t, z) : own.at(t, leave, z)) != v) continue;
                    // Positions beyond the other block (left after a division
                    // that does not fit) are not compared.
                    if (z > nb.ez || t > (alongX ? nb.ey : nb.ex)) continue;
                    const int32_t w = alongX ? nb.at(enter, t, z) : nb.at(t, enter, z);
                    if (w > 0) append(w);
                }
            }
            return;
        }
        // Interior search: the next position in the direction inside the block.
        for (int32_t z = 1; z <= own.ez; ++z)
            for (int32_t y = 1; y <= own.ey; ++y)
                for (int32_t x = 1; x <= own.ex; ++x) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 1 || nx > own.ex || ny < 1 || ny > own.ey) continue;
                    if (own.at(x, y, z) != v) continue;
                    const int32_t w = own.at(nx, ny, z);
                    if (w > 0 && w != v) append(w);
                }
    }

    // Flags the global columns in which every non-zero cell is of one kind:
    // all plain global cells that are not subdivided, or all cells of one
    // magnifier with one magnifier layer per global layer and no subdivided
    // cell.
    void markUniformColumns() {
        for (int32_t j = 1; j <= n_; ++j)
            for (int32_t i = 1; i <= m_; ++i) {
                bool uniform = true;
                int32_t kindSeen = 0;  // 1 global, -b magnifier b
                for (int32_t L = 1; L <= l_ && uniform; ++L) {
                    const int32_t g = geogit(i, j, L);
                    if (g == 0) continue;
                    const int32_t kind = g > 0 ? 1 : g;
                    if (kindSeen != 0 && kindSeen != kind) uniform = false;
                    kindSeen = kind;
                    if (g > 0) {
                        if (subdividedEntry(g) != 0) uniform = false;
                    } else if (-g <= nlupe_) {
                        const Magnifier& lu = magnifiers_[-g];
                        if (lu.fz != 1) {
                            uniform = false;
                        } else if (R_ >= 1) {
                            const int32_t s = L - lu.z1 + 1;
                            for (int32_t r = (j - lu.y1) * lu.fy + 1; r <= (j - lu.y1 + 1) * lu.fy; ++r)
                                for (int32_t c = (i - lu.x1) * lu.fx + 1; c <= (i - lu.x1 + 1) * lu.fx; ++c) {
                                    const int32_t w = luigit(-g, c, r, s);
                                    if (w > 0 && subdividedEntry(w) != 0) uniform = false;
                                }
                        }
                    }
                }
                uniform_[static_cast<size_t>(i - 1 + int64_t{j - 1} * m_)] = uniform ? 1 : 0;
            }
    }

    void vertical(int32_t v, const VolumeKind& kind, int32_t s, int32_t& status) {
        if (uniform_[static_cast<size_t>(kind.cell.i - 1 + int64_t{kind.cell.j - 1} * m_)] != 0) {
            if (kind.kind == VolumeKind::kGlobal) {
                for (int32_t L = kind.cell.k + s; L >= 1 && L <= l_; L += s) {
                    const int32_t w = geogit(kind.cell.i, kind.cell.j, L);
                    if (w > 0) {
                        append(w);
                        return;
                    }
                }
            } else if (kind.kind == VolumeKind::kMagnifier) {
                const Magnifier& lu = magnifiers_[kind.cell.magnifier];
                for (int32_t L = kind.cell.s + s; L >= 1 && L <= lu.nlay; L += s) {
                    const int32_t w = luigit(kind.cell.magnifier, kind.cell.c, kind.cell.r, L);
                    if (w > 0) {
                        append(w);
                        return;
                    }
                }
            }
            return;
        }
        verticalWalk(v, kind, s, status);
    }

    void verticalWalk(int32_t v, const VolumeKind& kind, int32_t s, int32_t& status) {
        Block own = ownBlock(kind.cell.i, kind.cell.j, kind.cell.k);
        for (int32_t L = kind.cell.k; L >= 1 && L <= l_; L += s) {
            Block other{neighbourArray_.data(), fmax_, tmax_, lmax_};
            const bool ownCell = L == kind.cell.k;
            if (ownCell) {
                other.ex = own.ex;
                other.ey = own.ey;
                other.ez = own.ez;
                std::copy_n(ownArray_.begin(), static_cast<size_t>(int64_t{fmax_} * tmax_ * lmax_),
                            neighbourArray_.begin());
            } else {
                other = neighbourBlock(kind.cell.i, kind.cell.j, L);
                if (!found_) continue;
                if (!equalise(own, other, {kAxisX, kAxisY}, kind.cell.i, kind.cell.j, kind.cell.k, kind.cell.i, kind.cell.j, kind.cell.k + s,
                              status))
                    return;
            }
            bool open = false;
            for (int32_t step = 0; step < own.ez; ++step) {
                const int32_t z = s > 0 ? step + 1 : own.ez - step;
                for (int32_t y = 1; y <= own.ey; ++y)
                    for (int32_t x = 1; x <= own.ex; ++x) {
                        if (own.at(x, y, z) != v) continue;
                        bool closed = false;
                        if (x <= other.ex && y <= other.ey) {
                            int32_t zc = ownCell ? z + s : (s > 0 ? 1 : other.ez);
                            for (; zc >= 1 && zc <= other.ez; zc += s) {
                                const int32_t w = other.at(x, y, zc);
                                if (w == 0 || w == v) continue;
                                own.at(x, y, z) = 0;
                                append(w);
                                closed = true;
                                break;
                            }
                        }
                        if (!closed) open = true;
                    }
            }
            if (!open) return;
        }
    }

    // The neighbours of volume v (0-based) of a model without magnifiers
    // and subdivided cells, direction by direction as couple() lists them:
    // put(direction, neighbour). False (with none put) where it is no cell
    // of the global grid or its column mixes kinds of cells.
    template <class Put>
    bool plainNeighbours(size_t v, Put put) const {
        const VolumeCell cell = unpackVolume(divizu_[v]);
        if (cell.magnifier != 0 || cell.entry != 0) return false;
        if (uniform_[static_cast<size_t>(cell.i - 1 + int64_t{cell.j - 1} * m_)] == 0) return false;
        for (int32_t dir = kXPlus; dir <= kZMinus; ++dir) {
            if (dir == kZPlus || dir == kZMinus) {
                const int32_t s = dir == kZPlus ? up_ : -up_;
                for (int32_t L = cell.k + s; L >= 1 && L <= l_; L += s) {
                    const int32_t w = geogit(cell.i, cell.j, L);
                    if (w > 0) {
                        put(dir, w);
                        break;
                    }
                }
                continue;
            }
            const int32_t ni = cell.i + kStepX[dir], nj = cell.j + kStepY[dir];
            if (!inGrid(ni, nj)) continue;
            const int32_t g = geogit(ni, nj, cell.k);
            if (g > 0) put(dir, g);
        }
        return true;
    }

    const CellBlockLookup lookup_;
    std::span<const int32_t> divizu_, geogit_, luigit_;
    int32_t maxcells_;
    std::span<int32_t> ownArray_, neighbourArray_, cache_;
    int32_t fmax_, tmax_, lmax_;
    int32_t m_ = 0, n_ = 0, l_ = 0, nlupe_ = 0, R_ = 0, c_ = 1, up_ = 1;
    std::vector<Magnifier> magnifiers_;
    std::vector<int32_t> records_;
    std::vector<uint8_t> uniform_;
    std::unique_ptr<int32_t[]> list_;
    int32_t capacity_ = 0;
    int32_t pos_ = 1;        // next free list position
    int32_t forward_ = 1;    // next forward-connection number
    int32_t groupStart_ = 1;  // first position of the current direction group
    bool overflow_ = false;
    bool found_ = false;
};

}  // namespace

void DIVDX3(std::span<const int32_t> divizu, const CellBlockLookup& lookup, std::span<int32_t> own,
            std::span<int32_t> neighbour, int32_t capacity, std::span<uint8_t> flags, int32_t& status) {
    status = 0;
    DivierData& d = DIVIERDATA;
    d.blockCacheKey = 0;  // the cache array is new with every call
    const int32_t N = static_cast<int32_t>(divizu.size());
    CouplingMatrix matrix(divizu, lookup, own, neighbour);
    auto fail = [&]() {
        matrix.releaseLocal();
        CATERR("divdx3");
    };
    // A failed allocation is traced by the driver alone.
    if (!matrix.allocateLocal(capacity, status)) {
        matrix.releaseLocal();
        return;
    }

    const std::string caption = INSTALL.language == 1 ? "Assembling coupling matrix" : "Kopplungsmatrix aufbauen";
    GEOWORK(caption, 0.0f);
    if (matrix.coupleInParts()) {
        // The line as the loop over the volumes shows it: each whole
        // percentage at the first volume that reaches it.
        for (int64_t percent = 0; percent <= 100; ++percent) {
            const int64_t v = std::max<int64_t>((percent * N + 99) / 100, 1);
            if (v <= N && v * 100 / N == percent) GEOWORK(caption, static_cast<float>(percent) + 0.1f);
        }
    } else {
        int32_t shown = -1;
        for (int32_t v = 1; v <= N; ++v) {
            // The line changes only with the whole percentage.
            const int32_t percent = static_cast<int32_t>(int64_t{v} * 100 / N);
            if (percent != shown) {
                GEOWORK(caption, static_cast<float>(percent) + 0.1f);
                shown = percent;
            }
            if (!matrix.couple(v, status)) return fail();
            if (matrix.headRoomExhausted()) {
                CATMESS("DIVIER", 140, CatValues{}, status);
                return fail();
            }
        }
    }

    GEOWORK(caption, 100.0f);
    d.neighbourEntries = matrix.position() - 1;
    if (const int32_t index = MEMNR(ARR::luigit); index != 0) {
        MEMDEL(index, status);
        if (status != 0) return fail();
    }
    std::vector<int32_t>& records = matrix.records();
    defineIntegers(ARR::divindst, records, 8, N, status);
    if (status != 0) return fail();
    std::span<int32_t> list = matrix.list();
    list[static_cast<size_t>(d.neighbourEntries)] = 0;  // the element after the last entry
    defineIntegers(ARR::divindex, list.first(static_cast<size_t>(d.neighbourEntries) + 1), d.neighbourEntries + 1,
                   0, status);
    if (status != 0) return fail();
    d.forwardConnections = matrix.forward() - 1;
    {
        std::vector<int32_t> starts;
        if (!allocate(starts, static_cast<size_t>(N), 0, "the forward starts", status)) return fail();
        for (int32_t v = 0; v < N; ++v) starts[static_cast<size_t>(v)] = records[static_cast<size_t>(v) * 8 + 7];
        defineIntegers(ARR::pavindst, starts, N, 0, status);
        if (status != 0) return fail();
    }
    if (RUN.control.calculationKind == 3 && RUN.control.randomWalkCount > 0) {
        WRTIDRWLK(divizu, status);
        if (status != 0) return fail();
    }
    const std::string question = INSTALL.language == 1 ? "Do you want to save the coupling matrix"
                                                       : "Soll die Kopplungsmatrix ausgegeben werden";
    if (AFFIRM(question, false)) {
        WRTCPLMTX(divizu, records, list, status);
        if (status != 0) return fail();
    }
    if (subdividedCount() > 0) {
        std::fill(flags.begin(), flags.end(), uint8_t{0});
        for (int32_t centre : d.centreVolumes)
            if (centre >= 1 && centre <= N) flags[static_cast<size_t>(centre - 1)] = 1;
        defineLogicals(ARR::divlnvf, flags.first(static_cast<size_t>(N)), status);
        if (status != 0) return fail();
    }
    matrix.releaseLocal();
}
