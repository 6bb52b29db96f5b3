#include "isobln.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <new>
#include <set>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/contours/extent_chains.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isomax.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/base/tlv_progress.h"

namespace GEOISOL {

namespace {

using EXTENTCHAINS::Segment;

int64_t thousandths(double v) {
    return static_cast<int64_t>(std::trunc(1000.0 * v));
}

// A cell corner: rounded to a whole unit first.
int64_t corner(double v) {
    return static_cast<int64_t>(static_cast<int32_t>(std::round(v))) * 1000;
}

// Whole units, the fraction cut (the stored maps' outline).
int64_t wholeUnits(double v) {
    return static_cast<int64_t>(static_cast<int32_t>(std::trunc(v)));
}

const LayerTable& selectionOf(const LayerTable* t) {
    static const LayerTable none;
    return t != nullptr ? *t : none;
}

std::string extentTitle() {
    return FIXEDTEXT::fit(INSTALL.language == 1 ? "GWL distribution" : "GWL-Verbreitung", 32);
}

void giveUpLineFile() {
    if (TLV::lineFileOpen()) TLV::abandonLineFile();
}

// The project's topography layer, clipped to the window, copied beside the
// blanking layer (its last three characters replaced by "top"); nothing
// when the project has none. A failing existence test is message 20 of
// section.
bool topography(const std::string& bln, double xmin, double xmax, double ymin, double ymax,
                std::span<double> xBuffer, std::span<double> yBuffer, std::string_view section, int32_t& status) {
    std::string out;
    if (!TLV::folderOf("geoout", out, status)) return false;
    const std::string source =
        out + "isoline/" + FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(INSTALL.projectCode)) + ".top";
    std::error_code ec;
    const bool exists = std::filesystem::exists(source, ec);
    if (ec) {
        CatValues v;
        v.a(FIXEDTEXT::fit(source, 64), 64);
        CATMESS(section, 20, v, status);
        if (status <= 0) status = 1;
        return false;
    }
    if (!exists) return true;
    TLV::ISOBLNRW(source, bln.substr(0, bln.size() - 3) + "top", xmin, xmax, ymin, ymax, xBuffer, yBuffer, status);
    return status == 0;
}

// The extent outline's segments on a grid (steps of the edge marking, the
// runs and the border): trigger(p) tells a blanked node that draws an
// outline, valued(p) a node with a value; units turns a grid-line
// coordinate into the segments' integers. With dedupe a run already listed
// (either way round) is not added again. False when a segment is to be
// added to a list of capacity segments.
template <class Trigger, class Valued, class Units>
bool extentSegments(int32_t nx, int32_t ny, std::span<const double> xlines, std::span<const double> ylines,
                    Trigger trigger, Valued valued, Units units, bool dedupe, size_t capacity,
                    std::vector<Segment>& segments) {
    auto at = [&](int32_t i, int32_t j) {
        return static_cast<size_t>(j - 1) * static_cast<size_t>(nx) + static_cast<size_t>(i - 1);
    };
    auto hasValue = [&](int32_t i, int32_t j) { return i >= 1 && i <= nx && j >= 1 && j <= ny && valued(at(i, j)); };
    const double* gx = xlines.data();
    const double* gy = ylines.data();
    // The edges of the valued nodes that border blanked ones.
    std::vector<uint8_t> across(static_cast<size_t>(nx) * static_cast<size_t>(ny), 0),
        up(static_cast<size_t>(nx) * static_cast<size_t>(ny), 0);
    const std::string caption = "Blanking";
    TLV::GEOWORK(caption, 0.0f);
    for (int32_t j = 1; j <= ny; ++j) {
        for (int32_t i = 1; i <= nx; ++i) {
            if (!trigger(at(i, j))) continue;
            for (const int d : {1, -1}) {
                // Q beside P in x: the vertical edges up and down from Q.
                if (hasValue(i + d, j)) {
                    if (hasValue(i + d, j + 1)) up[at(i + d, j)] = 1;
                    if (hasValue(i + d, j - 1)) up[at(i + d, j - 1)] = 1;
                }
                // Q beside P in y: the horizontal edges right and left.
                if (hasValue(i, j + d)) {
                    if (hasValue(i + 1, j + d)) across[at(i, j + d)] = 1;
                    if (hasValue(i - 1, j + d)) across[at(i - 1, j + d)] = 1;
                }
            }
        }
        TLV::GEOWORK(caption, static_cast<float>(100 * j / ny) + 0.5f);
    }
    TLV::GEOWORK(caption, 100.0f);
    // Runs of marked edges. A run already listed, either way round, is held
    // in a set of both orientations.
    std::set<std::array<int64_t, 4>> listed;
    auto addRun = [&](double xa, double ya, double xb, double yb) {
        const Segment s{units(xa), units(ya), units(xb), units(yb)};
        if (dedupe && (listed.count({s.x1, s.y1, s.x2, s.y2}) || listed.count({s.x2, s.y2, s.x1, s.y1}))) return true;
        if (segments.size() >= capacity) return false;
        segments.push_back(s);
        if (dedupe) listed.insert({s.x1, s.y1, s.x2, s.y2});
        return true;
    };
    for (int32_t i = 1; i <= nx; ++i)
        for (int32_t j = 1; j <= ny - 1;) {
            if (!up[at(i, j)]) {
                ++j;
                continue;
            }
            int32_t b = j;
            while (b <= ny - 1 && up[at(i, b)]) ++b;
            if (!addRun(gx[i - 1], gy[j - 1], gx[i - 1], gy[b - 1])) return false;
            j = b + 1;
        }
    for (int32_t j = 1; j <= ny; ++j)
        for (int32_t i = 1; i <= nx - 1;) {
            if (!across[at(i, j)]) {
                ++i;
                continue;
            }
            int32_t b = i;
            while (b <= nx - 1 && across[at(b, j)]) ++b;
            if (!addRun(gx[i - 1], gy[j - 1], gx[b - 1], gy[j - 1])) return false;
            i = b + 1;
        }
    // The border: pieces between neighbouring valued nodes, joined within a
    // pass.
    auto border = [&](int32_t i1, int32_t j1, int32_t i2, int32_t j2) {
        if (!hasValue(i1, j1) || !hasValue(i2, j2)) return true;
        const Segment s{units(gx[i1 - 1]), units(gy[j1 - 1]), units(gx[i2 - 1]), units(gy[j2 - 1])};
        if (!segments.empty() && segments.back().x2 == s.x1 && segments.back().y2 == s.y1) {
            segments.back().x2 = s.x2;
            segments.back().y2 = s.y2;
            return true;
        }
        if (segments.size() >= capacity) return false;
        segments.push_back(s);
        return true;
    };
    for (int32_t i = 1; i <= nx - 1; ++i)
        if (!border(i, 1, i + 1, 1)) return false;
    for (int32_t i = 1; i <= nx - 1; ++i)
        if (!border(i, ny, i + 1, ny)) return false;
    for (int32_t j = 1; j <= ny - 1; ++j)
        if (!border(1, j, 1, j + 1)) return false;
    for (int32_t j = 1; j <= ny - 1; ++j)
        if (!border(nx, j, nx, j + 1)) return false;
    return true;
}

// The segments' chains as lines of the blanking layer; the layer element
// goes before the first line of the call (written false), or always, with
// titleAlways: one layer element per call, so that lines following an
// earlier step's come under its title. perUnit integers make one
// coordinate unit. False after a writer failure.
bool writeChains(const std::string& bln, const std::vector<Segment>& segments, int64_t tolerance, double perUnit,
                 int32_t pen, int32_t colour, int32_t style, std::string_view title, bool titleAlways, bool& written,
                 int32_t& status) {
    auto layerElement = [&] {
        int32_t zero = 0;
        TLV::ISOBLNWT(bln, 0, zero, 0.0f, 0, 0, -1, title, {}, {}, status);
        return status == 0;
    };
    bool titled = written;
    if (titleAlways) {
        if (!layerElement()) return false;
        titled = written = true;
    }
    for (const EXTENTCHAINS::Chain& chain : EXTENTCHAINS::chains(segments, tolerance)) {
        if (!titled && !layerElement()) return false;
        titled = true;
        std::vector<double> x(chain.size()), y(chain.size());
        for (size_t k = 0; k < chain.size(); ++k) {
            x[k] = static_cast<double>(chain[k].first) / perUnit;
            y[k] = static_cast<double>(chain[k].second) / perUnit;
        }
        int32_t p = pen;
        TLV::ISOBLNWT(bln, static_cast<int32_t>(chain.size()), p, -1e38f, colour, style, 0, " ", x, y, status);
        if (status != 0) return false;
        written = true;
    }
    return true;
}

// The cell marks of (refinement 0..M, column 1..c, row 1..r), the
// refinement varying fastest: the caller's table when it is large enough,
// else a table of its own.
class CellMarks {
  public:
    CellMarks(std::span<float> lent, int32_t refinementMax, int32_t columns, int32_t rows)
        : nr_(std::max(refinementMax, 0) + 1), nc_(std::max(columns, 0)), nrow_(std::max(rows, 0)) {
        const size_t need = static_cast<size_t>(nr_) * static_cast<size_t>(nc_) * static_cast<size_t>(nrow_);
        if (lent.size() >= need) {
            marks_ = lent.first(need);
        } else {
            own_.assign(need, 0.0f);
            marks_ = own_;
        }
    }
    void fill(float v) { std::fill(marks_.begin(), marks_.end(), v); }
    float* at(int32_t r, int32_t c, int32_t w) {
        if (r < 0 || r >= nr_ || c < 1 || c > nc_ || w < 1 || w > nrow_) return nullptr;
        return &marks_[static_cast<size_t>(r + nr_ * ((c - 1) + static_cast<int64_t>(nc_) * (w - 1)))];
    }

  private:
    int64_t nr_, nc_, nrow_;
    std::vector<float> own_;
    std::span<float> marks_;
};

// How the cells are sized and walked: the cell drawing of the contour map
// (layer-0 records sized from the line tables, the other maps' cells from
// their geometry), or every selected cell sized from the line tables.
enum class CellDrawing { map, fromLines };

// The aquifer's cells in the colour into the cell layer (the blanking
// layer's name with its last character "s"). False after a writer failure.
bool drawCells(const IsoblnArguments& a, CellDrawing drawing, int32_t& status) {
    status = 0;
    std::string cells = FIXEDTEXT::trimRight(a.blankingLayer);
    if (cells.empty()) return true;
    cells.back() = 's';
    const LayerTable& layers = selectionOf(a.layerSelection);
    const std::string title = extentTitle();
    const int32_t pen = drawing == CellDrawing::map ? 10 : 5;
    bool any = false;
    auto cell = [&](double x, double y, double hx, double hy) {
        if (!(a.xmin < x + hx && a.xmax > x - hx && a.ymin < y + hy && a.ymax > y - hy)) return true;
        int32_t zero = 0;
        if (!any) TLV::ISOBLNWT(cells, 0, zero, 0.0f, 0, 0, -1, title, {}, {}, status);
        if (status != 0) return false;
        any = true;
        const std::vector<double> px = {x - hx, x + hx, x + hx, x - hx, x - hx},
                                  py = {y - hy, y - hy, y + hy, y + hy, y - hy};
        int32_t p = pen;
        TLV::ISOBLNWT(cells, 5, p, -1e38f, a.backgroundColour, 0, 1, " ", px, py, status);
        return status == 0;
    };
    // A cell's half sizes from the line tables (hundredths over 200), its
    // geometry record's where the tables do not give the cell.
    auto fromLines = [&](const CellRecord& k, const CellGeometry& g, double& hx, double& hy) {
        int32_t w = 0, h = 0;
        if (!cellSize(k.refinement, k.column, k.row, w, h)) {
            hx = 0.5 * g.width;
            hy = 0.5 * g.height;
        } else if (drawing == CellDrawing::map) {
            hx = w / 200.0;
            hy = h / 200.0;
        } else {
            hx = static_cast<double>(static_cast<float>(w) / 200.0f);
            hy = static_cast<double>(static_cast<float>(h) / 200.0f);
        }
    };
    const size_t n = std::min(a.keys.size(), a.geometry.size());
    const bool layerZero =
        std::any_of(a.keys.begin(), a.keys.end(), [](const CellRecord& k) { return k.layer < 0; });
    if (drawing == CellDrawing::fromLines) {
        // The marks span the main grid's columns and rows, and those of a
        // refinement grid that has more.
        int32_t columns = mainColumns(), rows = mainRows();
        for (int32_t k = 1; k <= std::min(a.refinementMax, 99); ++k) {
            const Refinement g = refinement(k);
            columns = std::max(columns, g.columns);
            rows = std::max(rows, g.rows);
        }
        CellMarks marks(a.cellMarks, a.refinementMax, columns, rows);
        marks.fill(0.0f);
        for (size_t e = 0; e < n; ++e) {
            const CellRecord& k = a.keys[e];
            if (k.refinement < 0 || !layers.selected(k.layer, k.refinement) || !(k.thickness() > 0.011f)) continue;
            float* m = marks.at(k.refinement, k.column, k.row);
            if (m == nullptr || *m != 0.0f) continue;
            *m = 1.0f;
            double hx = 0.0, hy = 0.0;
            fromLines(k, a.geometry[e], hx, hy);
            if (!cell(a.geometry[e].x, a.geometry[e].y, hx, hy)) return false;
        }
    } else if (layerZero) {
        CellMarks marks(a.cellMarks, a.refinementMax, a.columnMax, a.rowMax);
        marks.fill(0.0f);
        for (size_t e = n; e-- > 0;) {
            const CellRecord& k = a.keys[e];
            if (k.refinement < 0 || k.layer >= 0 || !(k.thickness() > 0.011f)) continue;
            float* m = marks.at(k.refinement, k.column, k.row);
            if (m == nullptr || *m != 0.0f) continue;
            *m = 1.0f;
            double hx = 0.0, hy = 0.0;
            fromLines(k, a.geometry[e], hx, hy);
            if (!cell(a.geometry[e].x, a.geometry[e].y, hx, hy)) return false;
        }
    } else {
        for (size_t e = 0; e < n; ++e) {
            const CellRecord& k = a.keys[e];
            int32_t r = k.refinement, l = k.layer;
            float thickness = k.thickness();
            if (k.refinement < 0) {
                int32_t key = k.column, c = 0, w = 0;
                TLV::INDEXPK(2, key, r, c, w, l);
                thickness = 1.0f;
            }
            if (!layers.selected(l, r) || !(thickness > 0.011f)) continue;
            const CellGeometry& g = a.geometry[e];
            if (!cell(g.x, g.y, 0.5 * g.width, 0.5 * g.height)) return false;
        }
    }
    if (any) {
        int32_t zero = 0;
        TLV::ISOBLNWT(" ", 0, zero, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status != 0) return false;
    }
    return true;
}

void segmentListFull(size_t n, int32_t& status) {
    CatValues v;
    v.i(static_cast<int32_t>(std::min<size_t>(n, 2147483647)));
    CATMESS("GEOISOL", 110, v, status);
    if (status <= 0) status = 1;
}

void extent(const IsoblnArguments& a, int32_t& status) {
    status = 0;
    const bool en = INSTALL.language == 1;
    const std::string bln = FIXEDTEXT::trimRight(a.blankingLayer);
    const int32_t nx = a.nx, ny = a.ny;
    const size_t nodes = static_cast<size_t>(std::max(nx, 0)) * static_cast<size_t>(std::max(ny, 0));
    if (bln.size() < 3 || nx < 1 || ny < 1 || a.nodeValues.size() < nodes || a.nodeRefinements.size() < nodes ||
        a.xLines.size() < static_cast<size_t>(nx) || a.yLines.size() < static_cast<size_t>(ny))
        return;
    // The outlines' segment lists grow as the grid needs.
    const size_t capacity = std::numeric_limits<size_t>::max();
    auto fail = [&] {
        if (status <= 0) status = 1;
        giveUpLineFile();
        CATERR("isobln");
    };
    const std::span<const float> values = a.nodeValues;
    const std::span<const int32_t> refinements = a.nodeRefinements;
    auto lakeOrPit = [&](size_t k) { return refinements[k] == -1 || refinements[k] > 99; };
    // The topography layer.
    if (!topography(bln, a.xmin, a.xmax, a.ymin, a.ymax, a.xBuffer, a.yBuffer, "TALVERON", status)) return fail();
    bool written = false;  // anything in the blanking layer
    if (a.backgroundColour < 1) {
        std::vector<Segment> segments;
        if (!extentSegments(
                nx, ny, a.xLines, a.yLines, [&](size_t p) { return values[p] > 1.1e38f && !lakeOrPit(p); },
                [&](size_t p) { return values[p] < 1e38f; }, thousandths, true, capacity, segments)) {
            segmentListFull(segments.size(), status);
            return fail();
        }
        if (!writeChains(bln, segments, 1, 1000.0, 4, 1, 1, extentTitle(), false, written, status)) return fail();
    } else if (!drawCells(a, CellDrawing::map, status)) {
        return fail();
    }
    // The empty aquifer: the cells whose centre node holds the empty
    // marker, their shared edges cancelled.
    const LayerTable& layers = selectionOf(a.layerSelection);
    EXTENTCHAINS::EdgeList edges;
    const size_t n = std::min(a.keys.size(), a.geometry.size());
    std::vector<size_t> candidates;
    if (a.mapLayer != 0) {
        for (size_t e = 0; e < n; ++e) {
            const CellRecord& k = a.keys[e];
            int32_t r = k.refinement;
            if (r < 0) {
                int32_t key = k.column, c = 0, w = 0, l = 0;
                TLV::INDEXPK(2, key, r, c, w, l);
            }
            if (layers.selected(k.layer, r)) candidates.push_back(e);
        }
    } else {
        CellMarks marks(a.cellMarks, a.refinementMax, a.columnMax, a.rowMax);
        marks.fill(1.0f);
        for (size_t e = n; e-- > 0;) {
            const CellRecord& k = a.keys[e];
            if (k.layer >= 0) continue;
            if (k.refinement >= 0) {
                float* m = marks.at(k.refinement, k.column, k.row);
                if (m == nullptr || *m == 0.0f) continue;
                *m = 0.0f;
            }
            candidates.push_back(e);
        }
    }
    for (const size_t e : candidates) {
        const CellGeometry& g = a.geometry[e];
        int32_t ix = 0, iy = 0;
        ISOSUCH(a.xLines.first(static_cast<size_t>(nx)), a.yLines.first(static_cast<size_t>(ny)), g.x, g.y, ix, iy);
        if (ix < 1 || iy < 1 || ix > nx || iy > ny) continue;
        const size_t p = static_cast<size_t>(iy - 1) * static_cast<size_t>(nx) + static_cast<size_t>(ix - 1);
        if (values[p] != 1e38f || lakeOrPit(p)) continue;
        const int64_t L = corner(g.x - 0.5 * g.width), B = corner(g.y - 0.5 * g.height);
        const int64_t R = corner(g.x + 0.5 * g.width), T = corner(g.y + 0.5 * g.height);
        for (const Segment& edge : {Segment{L, B, R, B}, Segment{R, B, R, T}, Segment{L, T, R, T}, Segment{L, B, L, T}})
            if (!edges.toggle(edge, capacity)) {
                segmentListFull(edges.segments().size(), status);
                return fail();
            }
    }
    if (!writeChains(bln, edges.segments(), 2, 1000.0, 3, 9, 2, en ? "gwl-empty" : "GWL-leer", false, written,
                     status))
        return fail();
    if (written) {
        int32_t zero = 0;
        TLV::ISOBLNWT(" ", 0, zero, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status != 0) return fail();
    }
}

// Memory running out on the way: said (GEOISOL 10), the layer given up.
void outOfMemory(std::string_view routine, int32_t& status) {
    giveUpLineFile();
    CatValues v;
    v.i(0);
    CATMESS("GEOISOL", 10, v, status);
    if (status <= 0) status = 1;
    CATERR(routine);
}

void storedMapsExtent(const IsoblnvArguments& a, int32_t& status) {
    status = 0;
    const std::string bln = FIXEDTEXT::trimRight(a.blankingLayer);
    const int32_t nx = a.nx, ny = a.ny;
    auto fail = [&] {
        if (status <= 0) status = 1;
        giveUpLineFile();
        CATERR("isoblnv");
    };
    if (bln.size() < 3) return;
    if (!topography(bln, a.xmin, a.xmax, a.ymin, a.ymax, a.xBuffer, a.yBuffer, "GEOISOL", status)) return fail();
    if (a.backgroundColour >= 1) {
        IsoblnArguments cells;
        cells.keys = a.keys;
        cells.geometry = a.geometry;
        cells.layerSelection = a.layerSelection;
        cells.xmin = a.xmin;
        cells.xmax = a.xmax;
        cells.ymin = a.ymin;
        cells.ymax = a.ymax;
        cells.blankingLayer = a.blankingLayer;
        cells.cellMarks = a.cellMarks;
        cells.refinementMax = std::max(refinementCount(), 0);
        cells.backgroundColour = a.backgroundColour;
        if (!drawCells(cells, CellDrawing::fromLines, status)) return fail();
        status = 0;
        return;
    }
    if (nx < 1 || ny < 1 || a.xLines.size() < static_cast<size_t>(nx) || a.yLines.size() < static_cast<size_t>(ny))
        return;
    // The composite of the stored maps: a node keeps the blank marker only
    // where no map gives it a value; a pit or lake node of any map counts
    // as valued.
    const size_t nodes = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    const int32_t maps = std::max(a.mapCount, 0);
    std::vector<float> composite(nodes, 1.70141e38f);
    AREABOPN("isoblnv", status);
    if (status > 0) return fail();
    {
        const std::span<const float> w = MEMORYMOD::lockView<const float>(ARR::isow, status);
        std::span<const int32_t> m;
        if (status == 0) m = MEMORYMOD::lockView<const int32_t>(ARR::isollupe, status);
        const size_t need = nodes * static_cast<size_t>(maps);
        if (status == 0 && (w.size() < need || m.size() < need)) {
            // The arrays hold fewer stored maps than asked for.
            CatValues v;
            v.i(static_cast<int32_t>(std::min<size_t>(4 * (need - std::min(w.size(), m.size())) / 1024 + 1, 99999)));
            CATMESS("GEOISOL", 10, v, status);
            if (status <= 0) status = 1;
        }
        if (status == 0) {
            for (int32_t k = 0; k < maps; ++k)
                for (size_t p = 0; p < nodes; ++p) {
                    const float v = w[static_cast<size_t>(k) * nodes + p];
                    if (composite[p] > 39.1f && std::fabs(v) < 5e37f) composite[p] = v;
                }
            for (int32_t k = 0; k < maps; ++k)
                for (size_t p = 0; p < nodes; ++p) {
                    const int32_t r = m[static_cast<size_t>(k) * nodes + p];
                    if (composite[p] > 39.1f && (r == -1 || r > 99)) composite[p] = 1.0f;
                }
        }
    }
    int32_t closing = 0;
    AREABCLS("isoblnv", closing);
    if (status > 0) return fail();
    if (closing > 0) {
        status = closing;
        return fail();
    }
    std::vector<Segment> segments;
    if (!extentSegments(
            nx, ny, a.xLines, a.yLines, [&](size_t p) { return composite[p] > 1.1e38f; },
            [&](size_t p) { return composite[p] < 1e38f; }, wholeUnits, false,
            static_cast<size_t>(std::max(a.capacity, 0)), segments)) {
        segmentListFull(segments.size(), status);
        return fail();
    }
    bool written = false;
    if (!writeChains(bln, segments, 2, 1.0, 4, 1, 0, extentTitle(), true, written, status)) return fail();
    int32_t zero = 0;
    TLV::ISOBLNWT(" ", 0, zero, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status != 0) return fail();
}

}  // namespace

void ISOBLN(const IsoblnArguments& a, int32_t& status) {
    try {
        extent(a, status);
    } catch (const std::bad_alloc&) {
        outOfMemory("isobln", status);
    }
}

void ISOBGSHA(const IsoblnArguments& a, int32_t& status) {
    try {
        if (drawCells(a, CellDrawing::map, status)) return;
        if (status <= 0) status = 1;
        giveUpLineFile();
        CATERR("isobgsha");
    } catch (const std::bad_alloc&) {
        outOfMemory("isobgsha", status);
    }
}

void ISOBGSHV(const IsoblnArguments& a, int32_t& status) {
    try {
        if (drawCells(a, CellDrawing::fromLines, status)) return;
        if (status <= 0) status = 1;
        giveUpLineFile();
        CATERR("isobgshv");
    } catch (const std::bad_alloc&) {
        outOfMemory("isobgshv", status);
    }
}

void ISOBLNV(const IsoblnvArguments& a, int32_t& status) {
    try {
        storedMapsExtent(a, status);
    } catch (const std::bad_alloc&) {
        outOfMemory("isoblnv", status);
    }
}

}  // namespace GEOISOL
