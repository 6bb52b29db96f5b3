// Boundary nodes: every boundary condition that sits in one model cell is
// placed into the finite volume that contains it ("rgvrkl"; a head given by
// a cell that #lokale divides on the model's edge acts on the sub-cells
// along the edge, EDGE_CELLS), the nodes that
// exchange water with Hydro_AS-2D become its coupled elements, and the
// boundary condition control checks the values of every node over the time
// list.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/boundary_coordinates.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "divier_data.h"
#include "edge_cells.h"
#include "edge_faces.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/hydro_as_data.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "foundation/base/routine.h"
#include "subbld.h"
#include "subbld_work.h"
#include "engine/input/subinp_boundary.h"

using namespace SUBBLDWORK;

namespace {

// The packed cell index of a boundary node from its name: the magnifier
// from character 4 (its code minus 32; a blank for the global grid), the
// column, row and layer from characters 5 to 7, 8 to 10 and 11 to 12. False
// when a field cannot be read.
bool nodeKey(const std::string& name, int32_t& key) {
    int32_t magnifier = 0, column = 0, row = 0, layer = 0;
    if (!boundaryNodeCell(name, magnifier, column, row, layer)) return false;
    INDEXPK(1, key, magnifier, column, row, layer);
    return true;
}

// The centre volumes of the subdivided cells in ascending order.
std::vector<int32_t> sortedCentres() {
    std::vector<int32_t> centres;
    for (int32_t v : DIVIERDATA.centreVolumes)
        if (v >= 1) centres.push_back(v);
    std::sort(centres.begin(), centres.end());
    return centres;
}

// The sub-volume of the subdivided cell of centre volume v whose centre is
// nearest to the point (the lower number on a tie).
int32_t nearestSubVolume(int32_t v, double x, double y) {
    const int32_t C = subdivisionFactor();
    const int32_t first = v - (C / 2) * (C + 1);
    double best = 1e38;
    int32_t nearest = v;
    for (int32_t s = first; s < first + C * C; ++s) {
        if (s < 1 || s > static_cast<int32_t>(DIVIERDATA.xfv.size())) continue;
        const double dx = x - DIVIERDATA.xfv[static_cast<size_t>(s - 1)];
        const double dy = y - DIVIERDATA.yfv[static_cast<size_t>(s - 1)];
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            nearest = s;
        }
    }
    return nearest;
}

// Whether a sub-volume of the subdivided cell of centre volume v has an
// open outer face (no neighbour beside it) along an axis on which a given
// head acts at the model's edge: both axes, or along a model one row or one
// column wide its length alone.
bool onTheEdge(int32_t v, std::span<const int32_t> records) {
    const int32_t C = subdivisionFactor();
    const int32_t first = v - (C / 2) * (C + 1);
    const ModelSpool& g = MODEL_SPOOL;
    const bool alongX = g.m >= 2, alongY = g.n >= 2;
    for (int32_t s = first; s < first + C * C; ++s) {
        if (s < 1 || 8 * static_cast<size_t>(s) > records.size()) continue;
        const int32_t* rec = &records[8 * static_cast<size_t>(s - 1)];
        if (alongX && (rec[1 + 0] == 0 || rec[1 + 3] == 0)) return true;
        if (alongY && (rec[1 + 1] == 0 || rec[1 + 4] == 0)) return true;
    }
    return false;
}

// Whether boundary node (from 1) can hold a head on its faces: 1 a given
// head, 2 a given flow with a head limit (hmin or hmax), else 0.
int32_t headHolding(int32_t node, int32_t records, int32_t& status) {
    std::array<int32_t, 10> words{};
    MEMRI2(records, std::span<int32_t>(words), 1, 10, node, node, status);
    if (status != 0) return 0;
    float low = 0.0f, high = 0.0f;
    std::memcpy(&low, &words[8], 4);
    std::memcpy(&high, &words[9], 4);
    return holdsHead(words[0], low, high) ? words[0] : 0;
}

// The sub-cells along the edge of each boundary row given by its divided
// edge cell (row, centre volume), on whose open outer faces its head acts.
// The cell's sides (x-, x+, y-, y+, open where a sub-cell of the side has
// no neighbour) follow the edge rule of an undivided cell's faces
// (EdgeFaces), the divided cells seen as cells: a side takes the head where
// the edge goes on beyond the cell along it; where it goes on along none,
// every open side takes it but those where a line of heads meets the edge
// end-on (a cell across the cell from the side holds a head), with none
// left the head held in the cell. held: the volumes whose boundaries hold a
// head on their faces.
void findEdgeCells(const std::vector<std::pair<int32_t, int32_t>>& rows, std::vector<int32_t> held, int32_t nbn,
                   std::span<const int32_t> indst, std::span<const int32_t> index) {
    EdgeCellRows& e = EDGE_CELLS;
    e = EdgeCellRows{};
    if (rows.empty()) return;
    const int32_t C = subdivisionFactor();
    const int32_t nvol = static_cast<int32_t>(indst.size() / 8);
    auto firstOf = [&](int32_t centre) { return centre - (C / 2) * (C + 1); };
    // Every sub-cell of a divided cell stands for its cell's centre.
    std::vector<int32_t> cellOf(static_cast<size_t>(nvol));
    for (int32_t v = 1; v <= nvol; ++v) cellOf[static_cast<size_t>(v - 1)] = v;
    for (int32_t centre : DIVIERDATA.centreVolumes)
        for (int32_t s = firstOf(centre); centre >= 1 && s < firstOf(centre) + C * C; ++s)
            if (s >= 1 && s <= nvol) cellOf[static_cast<size_t>(s - 1)] = centre;
    const EdgeFaces faces(indst, index, std::move(held), std::move(cellOf));
    std::vector<std::vector<int32_t>> lists(static_cast<size_t>(nbn));
    for (const auto& [row, centre] : rows) {
        const int32_t low = std::max(firstOf(centre), 1), high = std::min(firstOf(centre) + C * C, nvol + 1);
        // The sides: face group and the groups along it.
        struct Side {
            int32_t g, along1, along2;
        };
        const Side sides[] = {{0, 1, 4}, {3, 1, 4}, {1, 0, 3}, {4, 0, 3}};
        // Along a model one row wide only its x faces count, one column
        // wide only its y faces.
        const ModelSpool& model = MODEL_SPOOL;
        const bool counts[4] = {model.m >= 2, model.m >= 2, model.n >= 2, model.n >= 2};
        bool acts[4] = {false, false, false, false}, cut[4] = {false, false, false, false}, any = false;
        for (size_t d = 0; d < 4; ++d)
            for (int32_t s = low; s < high && counts[d]; ++s) {
                if (!acts[d] && faces.open(s, sides[d].g) &&
                    (faces.goesOn(s, sides[d].along1, sides[d].g) || faces.goesOn(s, sides[d].along2, sides[d].g)))
                    acts[d] = any = true;
                cut[d] = cut[d] || faces.holds(s, EdgeFaces::across(sides[d].g));
            }
        std::vector<int32_t>& list = lists[static_cast<size_t>(row - 1)];
        for (int32_t s = low; s < high; ++s) {
            bool on = false;
            for (size_t d = 0; d < 4; ++d)
                on = on || (counts[d] && (any ? acts[d] : !cut[d]) && faces.open(s, sides[d].g));
            if (on) list.push_back(s);
        }
    }
    e.first.assign(static_cast<size_t>(nbn) + 1, 0);
    for (int32_t k = 0; k < nbn; ++k) {
        const std::vector<int32_t>& list = lists[static_cast<size_t>(k)];
        e.cells.insert(e.cells.end(), list.begin(), list.end());
        for (size_t i = 0; i < list.size(); ++i) e.share.push_back(1.0 / static_cast<double>(list.size()));
        e.first[static_cast<size_t>(k) + 1] = static_cast<int32_t>(e.cells.size());
    }
    e.conductance.assign(e.cells.size(), 0.0);
    if (!e.any()) e = EdgeCellRows{};
}

}  // namespace

namespace HYDRO_AS {

void ASSIGNHYDRONODE2TLVELEMENT(int32_t volume, int32_t node, int32_t& status) {
    status = 0;
    const int32_t j = node >= 1 && static_cast<size_t>(node) <= ELEMENTS.elementOfNode.size()
                          ? ELEMENTS.elementOfNode[static_cast<size_t>(node - 1)]
                          : 0;
    if (j < 1 || static_cast<size_t>(j) > ELEMENTS.meshNodes.size()) return;
    std::vector<int32_t>& list = ELEMENTS.meshNodes[static_cast<size_t>(j - 1)];
    list.clear();
    if (volume < 1 || static_cast<size_t>(volume) > DIVIERDATA.xfv.size()) return;
    const size_t v = static_cast<size_t>(volume - 1);
    const double x = DIVIERDATA.xfv[v], y = DIVIERDATA.yfv[v];
    const double hx = 0.5 * DIVIERDATA.dxfv[v], hy = 0.5 * DIVIERDATA.dyfv[v];
    const size_t nodes = std::min(MESH.x.size(), MESH.y.size());
    for (size_t k = 0; k < nodes; ++k) {
        if (MESH.x[k] >= x - hx && MESH.x[k] < x + hx && MESH.y[k] >= y - hy && MESH.y[k] < y + hy)
            list.push_back(static_cast<int32_t>(k + 1));
    }
    list.shrink_to_fit();
}

}  // namespace HYDRO_AS

void RGVRKL(std::span<const int32_t> divizu, std::span<int32_t> placement, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("rgvrkl"); };
    const int32_t nbn = BOUNDARY_COUNTS.ns;
    const int32_t maxper = std::max(BOUNDARY_COUNTS.maxbc, 1);
    const int32_t nvol = static_cast<int32_t>(divizu.size());
    HYDRO_AS::ELEMENTS = HYDRO_AS::CoupledElements{};

    // 2. Sorted cell keys, an empty table.
    CellKeyTable table;
    if (!table.build(divizu, status)) return fail();
    std::fill(placement.begin(), placement.end(), 0);
    std::string names(static_cast<size_t>(nbn) * 12, ' ');
    const int32_t nameArray = MEMORYMOD::required(ARR::georbn, status);
    const int32_t records = MEMORYMOD::required(ARR::georbg, status);
    if (nameArray == 0 || records == 0) return fail();
    MEMRC1(nameArray, names, 1, nbn, status);
    if (status != 0) return fail();

    // 3. The cell of every node.
    std::vector<int32_t> keys(static_cast<size_t>(nbn));
    for (int32_t i = 1; i <= nbn; ++i) {
        if (!nodeKey(names.substr(static_cast<size_t>(i - 1) * 12, 12), keys[static_cast<size_t>(i - 1)])) {
            CATMESS("RGVIER", 20, std::span<const int32_t>(), 0, status);
            if (status == 0) status = 4;
            return fail();
        }
    }

    // 4. - 6. Its volume (the nearest sub-volume of a subdivided cell when
    // the node has coordinates) and the first free slot there.
    const std::vector<int32_t> centres = sortedCentres();
    const BoundaryCoordinateList& coordinates = BOUNDARY_COORDINATES;
    std::vector<int32_t> indst;
    if (!centres.empty()) {
        if (!allocate(indst, 8 * static_cast<size_t>(nvol), 0, "the neighbour records", status) ||
            !MEMORYMOD::readNamed(ARR::divindst, std::span<int32_t>(indst), int64_t{8} * nvol, status))
            return fail();
    }
    bool outside = false;
    std::vector<std::pair<int32_t, int32_t>> edgeRows;
    std::vector<int32_t> held;
    for (int32_t i = 1; i <= nbn; ++i) {
        int32_t v = table.volume(keys[static_cast<size_t>(i - 1)]);
        if (v != 0 && std::binary_search(centres.begin(), centres.end(), v)) {
            const bool placedByPoint = coordinates.allocated && static_cast<size_t>(i) <= coordinates.records.size() &&
                                       !(coordinates.records[static_cast<size_t>(i - 1)].x < kNoValueLimit);
            if (placedByPoint) {
                const BoundaryCoordinate& c = coordinates.records[static_cast<size_t>(i - 1)];
                v = nearestSubVolume(v, c.x, c.y);
            } else {
                const int32_t holding = headHolding(i, records, status);
                if (status != 0) return fail();
                if (holding != 0 && onTheEdge(v, indst)) edgeRows.emplace_back(i, v);
            }
        }
        if (!centres.empty() && v >= 1) {
            const int32_t holding = headHolding(i, records, status);
            if (status != 0) return fail();
            if (holding != 0) held.push_back(v);
        }
        bool placed = false;
        if (v >= 1 && v <= nvol) {
            for (int32_t slot = 0; slot < maxper && !placed; ++slot) {
                int32_t& entry = placement[static_cast<size_t>(v - 1) * static_cast<size_t>(maxper) +
                                           static_cast<size_t>(slot)];
                if (entry == 0) {
                    entry = i;
                    placed = true;
                }
            }
        }
        if (!placed) {
            CatValues values;
            values.a(names.substr(static_cast<size_t>(i - 1) * 12, 12), 12);
            int32_t ignored = 0;
            CATMESS("RGVIER", 60, values, ignored);
            outside = true;
        }
    }
    EDGE_CELLS = EdgeCellRows{};
    if (!edgeRows.empty()) {
        std::vector<int32_t> entries(static_cast<size_t>(std::max<int64_t>(elementCount(ARR::divindex), 0)));
        if (!MEMORYMOD::readNamed(ARR::divindex, std::span<int32_t>(entries), static_cast<int64_t>(entries.size()),
                                  status))
            return fail();
        findEdgeCells(edgeRows, held, nbn, indst, entries);
    }
    // 7.
    if (outside) {
        CATMESS("RGVIER", 70, std::span<const int32_t>(), 0, status);
        if (status == 0) status = 4;
        return fail();
    }
    // 8.
    defineIntegers(ARR::rgvrkl, placement.first(static_cast<size_t>(maxper) * static_cast<size_t>(nvol)), maxper,
                   nvol, status);
    if (status != 0) return fail();

    // The coupled elements: the nodes of object type 13, numbered by volume
    // and slot.
    HYDRO_AS::CoupledElements& e = HYDRO_AS::ELEMENTS;
    if (!allocate(e.elementOfNode, static_cast<size_t>(nbn), 0, "the coupled element numbers", status))
        return fail();
    std::vector<int32_t> volumes;
    for (int32_t v = 1; v <= nvol; ++v) {
        for (int32_t slot = 0; slot < maxper; ++slot) {
            const int32_t n = placement[static_cast<size_t>(v - 1) * static_cast<size_t>(maxper) +
                                        static_cast<size_t>(slot)];
            if (n == 0) break;
            int32_t type = 0;
            MEMRI2(records, std::span<int32_t>(&type, 1), 1, 1, n, n, status);
            if (status != 0) return fail();
            if (type != 13) continue;
            volumes.push_back(v);
            e.elementOfNode[static_cast<size_t>(n - 1)] = static_cast<int32_t>(volumes.size());
        }
    }
    e.count = static_cast<int32_t>(volumes.size());
    if (!allocate(e.meshNodes, volumes.size(), std::vector<int32_t>{}, "the Hydro_AS node lists", status) ||
        !allocate(e.wetVolume, volumes.size(), 0.0f, "the coupled elements", status))
        return fail();

    // The mesh nodes of Hydro_AS-2D in the volumes of the coupled elements.
    if (HYDRO_AS::COUPLING && !volumes.empty()) {
        const std::string caption =
            FIXEDTEXT::fit(INSTALL.language == 1 ? "Join Hydro_AS-Veldra" : "Verschnitt Hydro_AS-Veldra", 30);
        int32_t c = 0;
        for (int32_t i = 1; i <= nbn; ++i) {
            const int32_t j = e.elementOfNode[static_cast<size_t>(i - 1)];
            if (j <= 0) continue;
            ++c;
            GEOWORK(caption, 100.0f * static_cast<float>(c) / static_cast<float>(volumes.size()));
            HYDRO_AS::ASSIGNHYDRONODE2TLVELEMENT(volumes[static_cast<size_t>(j - 1)], i, status);
            if (status != 0) return fail();
        }
        GEOWORK(caption, 100.0f);
        // How many mesh nodes the coupled cells take: a mesh of which they
        // take none (its coordinates in another system, say) would
        // exchange nothing.
        const size_t mesh = std::min(HYDRO_AS::MESH.x.size(), HYDRO_AS::MESH.y.size());
        std::vector<char> taken(mesh, 0);
        for (const std::vector<int32_t>& list : e.meshNodes)
            for (int32_t k : list)
                if (k >= 1 && static_cast<size_t>(k) <= mesh) taken[static_cast<size_t>(k - 1)] = 1;
        const int32_t count = static_cast<int32_t>(std::count(taken.begin(), taken.end(), 1));
        const int32_t nodes = static_cast<int32_t>(mesh), cells = static_cast<int32_t>(volumes.size());
        CatValues values;
        int32_t shown = 0;
        if (count == 0) {
            values.i(nodes).i(cells);
            CATMESS("RGVIER", 80, values, status);
            if (status == 0) status = 4;
            return fail();
        }
        values.i(count).i(nodes).i(cells);
        CATMESS("RGVIER", 81, values, shown);
    }
}

namespace {

// A time of the run as the notes below give it: a date in calendar time,
// else the number of the run's time unit with that unit ("120 h").
std::string seriesTimeText(double time) {
    return MODELTIMEUNITTEXT(time);
}

// Names each boundary condition of a series that gives no value in some
// intervals of the run: a step that starts at or after the series' last
// row (RAVIER 120), or that ends at or before its first row (121), leaves
// the condition out and its cell free. Each is said once, with the first
// such interval's start and the row's time.
void reportSeriesEnds(int32_t& status) {
    const int32_t nbn = BOUNDARY_COUNTS.ns;
    const int32_t georbg = MEMNR(ARR::georbg);
    // The times of the output list and of the series rows, as reals (a
    // model without them, or with them in another form, has none to say).
    auto typed = [](std::string_view name, int32_t type) {
        const int32_t index = MEMNR(name);
        if (index == 0) return false;
        const MEMORYMOD::CatalogueEntry& e = MEMORYMOD::entry(index);
        return e.typeCode() == type && e.elementLength() == 4;
    };
    if (nbn <= 0 || georbg == 0 || !typed(ARR::georst, MEMORYMOD::kReal) || !typed(ARR::contim, MEMORYMOD::kReal) ||
        !typed(ARR::georbg, MEMORYMOD::kInteger))
        return;
    MEMORYMOD::Binding bind(status);
    const auto t = bind.view<const float>(ARR::contim);
    const auto rows = bind.view<const float>(ARR::georst);
    const auto records = bind.view<const int32_t>(ARR::georbg);
    const int32_t words = bind.extents(ARR::georbg)[0];
    if (!bind.ok() || t.size() < 2 || rows.empty() || words < 5 ||
        records.size() < static_cast<size_t>(words) * static_cast<size_t>(nbn))
        return;
    const float eps = MODEL_TIME.tolerance;
    for (int32_t j = 1; j <= nbn; ++j) {
        const int32_t* record = records.data() + static_cast<size_t>(words) * static_cast<size_t>(j - 1);
        const int32_t mode = record[2], n = record[3], first = record[4];
        if (mode == 1 || n < 1 || first < 1 || static_cast<size_t>(first + n - 1) > rows.size()) continue;
        const float begins = rows[static_cast<size_t>(first - 1)], ends = rows[static_cast<size_t>(first + n - 2)];
        std::string name = objectName(j);
        name = GEORBNAME(name, MODEL_SPOOL.codeForm);
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (begins >= t[i + 1] - eps) {
                int32_t ignored = 0;
                showTexts("RAVIER", 121, {{name, 13}, {seriesTimeText(t[i]), 13}, {seriesTimeText(begins), 13}},
                          ignored);
                break;
            }
        }
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (t[i] + eps >= ends) {
                int32_t ignored = 0;
                showTexts("RAVIER", 120, {{name, 13}, {seriesTimeText(t[i]), 13}, {seriesTimeText(ends), 13}},
                          ignored);
                break;
            }
        }
    }
}

}  // namespace

void RGVIER(int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("rgvier"); };
    const int32_t nbn = BOUNDARY_COUNTS.ns;
    if (nbn <= 0) return;
    const int32_t nvol = DIVIERDATA.nvol;
    const int64_t maxper = std::max(BOUNDARY_COUNTS.maxbc, 1);

    // 2. - 3. Placement.
    bool ok = inBlock("rgvrkl", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto divizu = bind.view<const int32_t>(ARR::divizu);
        if (!holdsVolumeCounts(bind)) return false;
        if (!bind.holds(ARR::divizu, divizu, nvol)) return false;
        divizu = divizu.first(static_cast<size_t>(nvol));
        auto placement = chunk<int32_t>(maxper * nvol);
        if (!enoughSpace("RGVIER", status)) return false;
        RGVRKL(divizu, placement, status);
        return status == 0;
    });
    if (!ok) return fail();

    // 4. The boundary condition control.
    ok = inBlock("rgvcon", status, [&]() {
        MEMORYMOD::Binding bind(status);
        const int32_t rows = static_cast<int32_t>(elementCount(ARR::georst));
        auto georbg = bind.view<int32_t>(ARR::georbg);
        auto divindst = bind.view<const int32_t>(ARR::divindst);
        auto divizu = bind.view<const int32_t>(ARR::divizu);
        auto divindex = bind.view<const int32_t>(ARR::divindex);
        auto pavindst = bind.view<const int32_t>(ARR::pavindst);
        auto pavsto = bind.view<const float>(ARR::pavsto);
        const char* kfArray = exists(ARR::pavkfv) ? ARR::pavkfv : ARR::pavkf;
        auto kf = bind.view<const float>(kfArray);
        if (!holdsVolumeCounts(bind)) return false;
        const int64_t words = std::max(bind.extents(ARR::georbg)[0], 14);
        if (!bind.holds(ARR::divizu, divizu, nvol) || !bind.holds(ARR::divindst, divindst, 8 * int64_t{nvol}) ||
            !bind.holds(kfArray, kf, nvol) || !bind.holds(ARR::pavindst, pavindst, nvol) ||
            !bind.holds(ARR::georbg, georbg, words * nbn))
            return false;
        RGVCON(kf, rows, divindst, divindex, georbg, pavindst, pavsto, divizu.first(static_cast<size_t>(nvol)),
               status);
        return status == 0;
    });
    if (!ok) return fail();
    ok = inBlock("rgvser", status, [&]() {
        reportSeriesEnds(status);
        return status <= 0;
    });
    if (!ok) return fail();
}
