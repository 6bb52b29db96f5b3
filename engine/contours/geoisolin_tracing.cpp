// Contour line tracing: the segments of one level in every contoured cell
// (as four quarters around its centre node, or grid cell by grid cell) and
// their chaining into lines, through the tracing shared with the tool box
// (contour_trace.h) under the engine's rules.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/contours/contour_nodes.h"
#include "foundation/contours/contour_trace.h"
#include "foundation/linegraphics/geoisolin.h"
#include "isolines.h"

namespace {

constexpr float kThinning = CONTOURTRACE::kNoThinning;

CONTOURTRACE::SegmentStore storeOf(TracingWork& work) {
    return {work.segmentX, work.segmentY, work.segments};
}

}  // namespace

void chainContourSegments(TracingWork& work, double x1, double y1, float value, int32_t colour, int32_t type,
                          int32_t width, int32_t& status) {
    status = 0;
    CONTOURTRACE::SegmentStore store = storeOf(work);
    // Buffers too small for a segment still take its two points.
    std::vector<double> spareX, spareY;
    std::span<double> px = work.pointX, py = work.pointY;
    if (std::min(px.size(), py.size()) < 2) {
        spareX.resize(2);
        spareY.resize(2);
        px = spareX;
        py = spareY;
    }
    CONTOURTRACE::chainSegments(
        CONTOURTRACE::kEngineRules, store, x1, y1, px, py,
        [&](std::span<const double> x, std::span<const double> y, int32_t& st) {
            ISOBLNWT(" ", static_cast<int32_t>(x.size()), width, value, colour, type, 0, " ", x, y, st);
        },
        status);
    work.segments = store.count;
}

void ISOVIER(float level, float threshold, const CONTOURTRACE::Cell& cell, double x1, double y1,
             std::array<int32_t, 4>& skip, TracingWork& work, int32_t& status) {
    CONTOURTRACE::SegmentStore store = storeOf(work);
    CONTOURTRACE::cellSegments(CONTOURTRACE::kEngineRules, level, threshold, cell, x1, y1, skip, store,
                               status);
    work.segments = store.count;
}

namespace {

// What the steps of one level share: the job, the work arrays and the grid.
struct LevelRun {
    const ContourJobData& job;
    TracingWork& work;
    size_t nx = 0, ny = 0, cells = 0;
    std::span<const double> gx{}, gy{};
    std::span<const float> z{};
    std::span<const CONTOURGRID::CellBox> boxes{};
    size_t at(int32_t i, int32_t j) const {
        return static_cast<size_t>(j - 1) * nx + static_cast<size_t>(i - 1);
    }
};

// The free nodes: inside no cell of the map (first level only).
void markFreeNodes(const LevelRun& r) {
    const ContourJobData& job = r.job;
    std::fill_n(r.work.freeNodes.begin(), r.nx * r.ny, 1);
    for (size_t e = 0; e < r.cells; ++e) {
        const CellRecord& c = job.cells[e];
        int32_t lv = 0, L = 0;
        cellLevelAndLayer(c, lv, L);
        if (!(c.layer <= 0 || job.selection.selected(lv, L))) continue;
        const CellGeometry& g = job.geometry[e];
        int32_t i1 = 0, j1 = 0, i2 = 0, j2 = 0;
        if (!r.boxes.empty()) {
            i1 = r.boxes[e].i1;
            j1 = r.boxes[e].j1;
            i2 = r.boxes[e].i2;
            j2 = r.boxes[e].j2;
        } else {
            ISOSUCH(r.gx, r.gy, g.x - g.width / 2.0, g.y - g.height / 2.0, i1, j1);
            ISOSUCH(r.gx, r.gy, g.x + g.width / 2.0, g.y + g.height / 2.0, i2, j2);
        }
        for (int32_t j = j1; j <= j2; ++j)
            for (int32_t i = i1; i <= i2; ++i) r.work.freeNodes[r.at(i, j)] = 0;
    }
}

// Whether a cell of the pass is covered by a cell of its neighbourhood
// list that is contoured as well (then it is left to that one).
bool coveredCell(const ContourJobData& job, size_t e, size_t cells) {
    return CONTOUR_NODES::stackNeighbourShown(job.divindst, 8, job.divindex, e, job.selection.reverseOrder,
                                              [&](size_t other) { return other < cells && job.cells[other].layer < 0; });
}

// A cell of the pass with its box on the grid and the range of the node
// values its tracing may take a corner from.
TracingWork::PassCell passCell(const LevelRun& r, size_t e) {
    const CellGeometry& g = r.job.geometry[e];
    TracingWork::PassCell p;
    p.cell = e;
    if (!r.boxes.empty()) {
        const CONTOURGRID::CellBox& b = r.boxes[e];
        p.ic = b.ic;
        p.jc = b.jc;
        p.i1 = b.i1;
        p.j1 = b.j1;
        p.i2 = b.i2;
        p.j2 = b.j2;
    } else {
        ISOSUCH(r.gx, r.gy, g.x, g.y, p.ic, p.jc);
        ISOSUCH(r.gx, r.gy, g.x - g.width / 2.0, g.y - g.height / 2.0, p.i1, p.j1);
        ISOSUCH(r.gx, r.gy, g.x + g.width / 2.0, g.y + g.height / 2.0, p.i2, p.j2);
    }
    const auto onGrid = [&](int32_t i, int32_t j) {
        return i >= 1 && j >= 1 && static_cast<size_t>(i) <= r.nx && static_cast<size_t>(j) <= r.ny;
    };
    p.onGrid = onGrid(p.ic, p.jc) && onGrid(p.i1, p.j1) && onGrid(p.i2, p.j2);
    p.lowest = std::numeric_limits<float>::infinity();
    p.highest = -std::numeric_limits<float>::infinity();
    if (p.onGrid) {
        // Every node the tracing of the box may take a corner from (a
        // value that is no number yields no segment: left out).
        for (int32_t j = std::min(p.j1, p.jc); j <= std::max(p.j2, p.jc); ++j)
            for (int32_t i = std::min(p.i1, p.ic); i <= std::max(p.i2, p.ic); ++i) {
                const float v = r.z[r.at(i, j)];
                p.lowest = std::min(p.lowest, v);
                p.highest = std::max(p.highest, v);
            }
    }
    return p;
}

// The cells of the cell pass, last cell first, with their boxes, taken at
// the first level of a job (its other levels take them as found); false
// when there is no room for them.
bool collectPassCells(const LevelRun& r) {
    const ContourJobData& job = r.job;
    TracingWork& work = r.work;
    work.passCells.clear();
    work.passLowest.clear();
    work.passHighest.clear();
    work.passSharedCentre.clear();
    work.passJob = &job;
    work.passCellCount = r.cells;
    work.passNx = r.nx;
    work.passNy = r.ny;
    work.passGridX = r.gx.data();
    work.passGridY = r.gy.data();
    try {
        work.passCells.reserve(r.cells);
    } catch (const std::bad_alloc&) {
        work.passJob = nullptr;
        return false;
    }
    for (size_t e = r.cells; e-- > 0;) {
        if (job.cells[e].layer >= 0 || coveredCell(job, e, r.cells)) continue;
        work.passCells.push_back(passCell(r, e));
    }
    try {
        // Centre nodes met by more than one cell of the pass.
        std::vector<uint8_t> met(r.nx * r.ny, 0);
        for (const TracingWork::PassCell& p : work.passCells) {
            work.passLowest.push_back(p.lowest);
            work.passHighest.push_back(p.highest);
            if (!p.onGrid) continue;
            uint8_t& m = met[r.at(p.ic, p.jc)];
            m = static_cast<uint8_t>(std::min(m + 1, 2));
        }
        for (const TracingWork::PassCell& p : work.passCells)
            work.passSharedCentre.push_back(p.onGrid && met[r.at(p.ic, p.jc)] > 1 ? 1 : 0);
        // A cell clears at most one flag a level.
        work.visitedCleared.reserve(work.passCells.size());
        work.passTaken.resize(work.passCells.size());
    } catch (const std::bad_alloc&) {
        work.passJob = nullptr;
        return false;
    }
    return true;
}

// The cell pass: the cells the level crosses, and those of a shared
// centre, marked in one pass without branches, then taken in order.
void cellPass(const LevelRun& r, const CONTOURTRACE::Grid& grid, float P, CONTOURTRACE::SegmentStore& store,
              int32_t& status) {
    TracingWork& work = r.work;
    const size_t passCount = work.passCells.size();
    {
        const float* const low = work.passLowest.data();
        const float* const high = work.passHighest.data();
        const uint8_t* const shared = work.passSharedCentre.data();
        uint8_t* const taken = work.passTaken.data();
        for (size_t k = 0; k < passCount; ++k)
            taken[k] = static_cast<uint8_t>(static_cast<uint8_t>(low[k] < P) & static_cast<uint8_t>(P < high[k])) |
                       shared[k];
    }
    for (size_t k = 0; k < passCount; ++k) {
        // Eight cells at a time where none is taken.
        if (k % 8 == 0 && k + 8 <= passCount) {
            uint64_t eight = 0;
            std::memcpy(&eight, &work.passTaken[k], 8);
            if (eight == 0) {
                k += 7;
                continue;
            }
        }
        if (work.passTaken[k] == 0) continue;
        if (!(work.passLowest[k] < P && P < work.passHighest[k])) {
            // No edge of the box is crossed: its tracing would only take
            // its centre, which matters only to another cell of the same
            // centre node.
            if (work.passSharedCentre[k] != 0) {
                const TracingWork::PassCell& p = work.passCells[k];
                const size_t centre = r.at(p.ic, p.jc);
                if (!(r.z[centre] > CONTOURTRACE::kCentreBlank) && work.visited[centre] != 0) {
                    work.visited[centre] = 0;
                    work.visitedCleared.push_back(centre);
                }
            }
            continue;
        }
        const TracingWork::PassCell& p = work.passCells[k];
        if (p.onGrid) work.visitedCleared.push_back(r.at(p.ic, p.jc));
        const CellGeometry& g = r.job.geometry[p.cell];
        CONTOURTRACE::Box box;
        box.xc = g.x;
        box.yc = g.y;
        box.hw = g.width / 2.0;
        box.hh = g.height / 2.0;
        box.ic = p.ic;
        box.jc = p.jc;
        box.i1 = p.i1;
        box.j1 = p.j1;
        box.i2 = p.i2;
        box.j2 = p.j2;
        CONTOURTRACE::traceBox(CONTOURTRACE::kEngineRules, grid, box, P, kThinning, work.visited.first(r.nx * r.ny),
                               store, status);
        work.segments = store.count;
        if (status > 0) return;
    }
}

}  // namespace

void ISOLINXY(const ContourJobData& job, int32_t layer, TracingWork& work, float& level, int32_t colour,
              int32_t lineCode, bool& firstLevel, int32_t& status) {
    status = 0;
    static_cast<void>(layer);
    LevelRun r{.job = job, .work = work};
    r.nx = static_cast<size_t>(job.nx);
    r.ny = static_cast<size_t>(job.ny);
    const size_t nx = r.nx, ny = r.ny;
    r.gx = job.gridX.first(nx);
    r.gy = job.gridY.first(ny);
    r.z = job.nodeValues.first(nx * ny);
    const std::span<const int32_t> codes = job.nodeCodes.first(nx * ny);
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isolinxy");
    };
    const int32_t type = lineCode >= 10 ? lineCode / 10 : lineCode;
    const int32_t width = lineCode >= 10 ? lineCode % 10 : 2;
    r.cells = std::min(job.cells.size(), job.geometry.size());
    const bool samePass = !firstLevel && work.passJob == &job && work.passCellCount == r.cells && work.passNx == nx &&
                          work.passNy == ny && work.passGridX == r.gx.data() && work.passGridY == r.gy.data();
    // Every visited flag true: at the first level of a pass all of them,
    // at the others those the level before cleared.
    if (samePass) {
        for (size_t k : work.visitedCleared) work.visited[k] = 1;
    } else {
        std::fill_n(work.visited.begin(), nx * ny, 1);
    }
    work.visitedCleared.clear();

    // Moving the level off the node values (the same nodes at every level
    // of a pass).
    const float written = level;
    if (!samePass) work.levelBlocks = CONTOURTRACE::nodeBlocks(r.z);
    level = CONTOURTRACE::shiftLevel(level, r.z, work.levelBlocks);
    const float P = level;

    // The cells' boxes as found after the grid lines, or none.
    if (job.cellBoxes().size() == r.cells) r.boxes = job.cellBoxes();
    if (firstLevel) {
        markFreeNodes(r);
        firstLevel = false;
    }

    work.segments = 0;
    const double X1 = r.gx.front(), Y1 = r.gy.front();
    const CONTOURTRACE::Grid grid{r.gx, r.gy, r.z, codes, job.faultX.first(nx * ny), job.faultY.first(nx * ny)};
    CONTOURTRACE::SegmentStore store = storeOf(work);
    if (!samePass && !collectPassCells(r)) return fail();
    cellPass(r, grid, P, store, status);
    if (status > 0) return fail();
    // The remaining pass: grid cells at the water of a pit lake that lie
    // outside the cells of the map.
    if (!samePass) {
        try {
            work.leftoverCells = CONTOURTRACE::leftoverCells(grid, work.freeNodes.first(nx * ny));
        } catch (const std::bad_alloc&) {
            work.passJob = nullptr;
            return fail();
        }
    }
    CONTOURTRACE::traceCells(CONTOURTRACE::kEngineRules, grid, work.leftoverCells, P, kThinning, store, status);
    work.segments = store.count;
    if (status > 0) return fail();

    chainContourSegments(work, X1, Y1, written, colour, type, width, status);
    if (status > 0) return fail();
    status = 0;
}
