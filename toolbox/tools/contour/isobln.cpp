#include "isobln.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "caterror.h"
#include "extent_chains.h"
#include "fixedtext.h"
#include "isoblnwt.h"
#include "routine.h"
#include "tlv_cells.h"
#include "tlv_files.h"
#include "tlv_isoblnap.h"
#include "tlv_progress.h"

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

}  // namespace

void ISOBLN(std::span<const CellRecord> keys, std::span<const CellGeometry> geometry, int32_t layer,
            const LayerTable& layers, double xmin, double xmax, double ymin, double ymax,
            std::span<float> nodeValues, int32_t nx, int32_t ny, std::span<int32_t> nodeMarks,
            std::span<const double> xlines, std::span<const double> ylines, std::span<double> chunk1,
            std::span<double> chunk2, std::string_view blnPath, std::span<float> cellMarks, int32_t refinementMax,
            int32_t columnMax, int32_t rowMax, int32_t backgroundColour, int32_t& status) {
    status = 0;
    const bool en = INSTALL.language == 1;
    const std::string bln = FIXEDTEXT::trimRight(blnPath);
    if (bln.size() < 3 || nx < 1 || ny < 1) return;
    const auto capacity = static_cast<size_t>(std::min(chunk1.size(), chunk2.size()));
    auto fail = [&] {
        if (status <= 0) status = 1;
        if (TLV::lineFileOpen()) TLV::abandonLineFile();
        CATERR("isobln");
    };
    auto full = [&](size_t n) {
        CatValues v;
        v.i(static_cast<int32_t>(std::min<size_t>(n, 2147483647)));
        CATMESS("GEOISOL", 110, v, status);
        fail();
    };
    // 2. The topography layer.
    {
        std::string out;
        if (!TLV::folderOf("geoout", out, status)) return CATERR("isobln");
        const std::string source = out + "isoline/" + FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(INSTALL.projectCode)) + ".top";
        std::error_code ec;
        const bool exists = std::filesystem::exists(source, ec);
        if (ec) {
            CatValues v;
            v.a(FIXEDTEXT::fit(source, 64), 64);
            CATMESS("TALVERON", 20, v, status);
            return fail();
        }
        if (exists) {
            TLV::ISOBLNRW(source, bln.substr(0, bln.size() - 3) + "top", xmin, xmax, ymin, ymax, chunk1, chunk2, status);
            if (status != 0) return fail();
        }
    }
    const std::string extentTitle = FIXEDTEXT::fit(en ? "GWL distribution" : "GWL-Verbreitung", 32);
    bool written = false;  // anything in the blanking layer
    auto writeChains = [&](const std::vector<Segment>& segments, int64_t tolerance, int32_t pen, int32_t colour,
                           int32_t style, std::string_view title) {
        for (const EXTENTCHAINS::Chain& chain : EXTENTCHAINS::chains(segments, tolerance)) {
            if (!written) {
                int32_t zero = 0;
                TLV::ISOBLNWT(bln, 0, zero, 0.0f, 0, 0, -1, title, {}, {}, status);
                if (status != 0) return false;
            }
            std::vector<double> x(chain.size()), y(chain.size());
            for (size_t k = 0; k < chain.size(); ++k) {
                x[k] = static_cast<double>(chain[k].first) / 1000.0;
                y[k] = static_cast<double>(chain[k].second) / 1000.0;
            }
            int32_t p = pen;
            TLV::ISOBLNWT(bln, static_cast<int32_t>(chain.size()), p, -1e38f, colour, style, 0, " ", x, y, status);
            if (status != 0) return false;
            written = true;
        }
        return true;
    };
    auto at = [&](int32_t i, int32_t j) { return static_cast<size_t>(j - 1) * static_cast<size_t>(nx) + static_cast<size_t>(i - 1); };
    auto hasValue = [&](int32_t i, int32_t j) {
        return i >= 1 && i <= nx && j >= 1 && j <= ny && nodeValues[at(i, j)] < 1e38f;
    };
    auto lakeOrPit = [&](size_t k) { return nodeMarks[k] == -1 || nodeMarks[k] > 99; };
    const double* gx = xlines.data();
    const double* gy = ylines.data();
    std::vector<Segment> segments;
    if (backgroundColour < 1) {
        // 4. The edges of the valued nodes that border blanked ones.
        std::vector<uint8_t> across(static_cast<size_t>(nx) * static_cast<size_t>(ny), 0),
            up(static_cast<size_t>(nx) * static_cast<size_t>(ny), 0);
        const std::string caption = "Blanking";
        TLV::GEOWORK(caption, 0.0f);
        for (int32_t j = 1; j <= ny; ++j) {
            for (int32_t i = 1; i <= nx; ++i) {
                const size_t p = at(i, j);
                if (!(nodeValues[p] > 1.1e38f) || lakeOrPit(p)) continue;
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
        // 5. Runs of marked edges, a run given once.
        auto addRun = [&](double xa, double ya, double xb, double yb) {
            const Segment s{thousandths(xa), thousandths(ya), thousandths(xb), thousandths(yb)};
            for (const Segment& o : segments)
                if (o == s || (o.x1 == s.x2 && o.y1 == s.y2 && o.x2 == s.x1 && o.y2 == s.y1)) return true;
            if (segments.size() >= capacity) return false;
            segments.push_back(s);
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
                if (!addRun(gx[i - 1], gy[j - 1], gx[i - 1], gy[b - 1])) return full(segments.size());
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
                if (!addRun(gx[i - 1], gy[j - 1], gx[b - 1], gy[j - 1])) return full(segments.size());
                i = b + 1;
            }
        // 6. The border: pieces between neighbouring valued nodes, joined
        // within a pass.
        auto border = [&](int32_t i1, int32_t j1, int32_t i2, int32_t j2, bool join) {
            if (!hasValue(i1, j1) || !hasValue(i2, j2)) return true;
            const Segment s{thousandths(gx[i1 - 1]), thousandths(gy[j1 - 1]), thousandths(gx[i2 - 1]),
                            thousandths(gy[j2 - 1])};
            if (join && !segments.empty() && segments.back().x2 == s.x1 && segments.back().y2 == s.y1) {
                segments.back().x2 = s.x2;
                segments.back().y2 = s.y2;
                return true;
            }
            if (segments.size() >= capacity) return false;
            segments.push_back(s);
            return true;
        };
        for (int32_t i = 1; i <= nx - 1; ++i)
            if (!border(i, 1, i + 1, 1, true)) return full(segments.size());
        for (int32_t i = 1; i <= nx - 1; ++i)
            if (!border(i, ny, i + 1, ny, true)) return full(segments.size());
        for (int32_t j = 1; j <= ny - 1; ++j)
            if (!border(1, j, 1, j + 1, true)) return full(segments.size());
        for (int32_t j = 1; j <= ny - 1; ++j)
            if (!border(nx, j, nx, j + 1, true)) return full(segments.size());
        if (!writeChains(segments, 1, 4, 1, 1, extentTitle)) return fail();
    } else {
        // 8. The aquifer's cells in the background colour.
        const std::string cells = bln.substr(0, bln.size() - 1) + "s";
        bool any = false;
        auto cell = [&](double x, double y, double hx, double hy) {
            if (!(xmin < x + hx && xmax > x - hx && ymin < y + hy && ymax > y - hy)) return true;
            int32_t zero = 0;
            if (!any) TLV::ISOBLNWT(cells, 0, zero, 0.0f, 0, 0, -1, extentTitle, {}, {}, status);
            any = true;
            const std::vector<double> px = {x - hx, x + hx, x + hx, x - hx, x - hx},
                                      py = {y - hy, y - hy, y + hy, y + hy, y - hy};
            int32_t pen = 10;
            TLV::ISOBLNWT(cells, 5, pen, -1e38f, backgroundColour, 0, 1, " ", px, py, status);
            return status == 0;
        };
        const bool layerZero = std::any_of(keys.begin(), keys.end(), [](const CellRecord& k) { return k.layer < 0; });
        const int64_t nr = std::max(refinementMax, 0) + 1;
        auto mark = [&](int32_t r, int32_t c, int32_t w) -> float* {
            if (r < 0 || r >= nr || c < 1 || c > columnMax || w < 1 || w > rowMax) return nullptr;
            const auto k = static_cast<size_t>(r + nr * ((c - 1) + static_cast<int64_t>(columnMax) * (w - 1)));
            return k < cellMarks.size() ? &cellMarks[k] : nullptr;
        };
        const size_t n = std::min(keys.size(), geometry.size());
        if (layerZero) {
            std::fill(cellMarks.begin(), cellMarks.end(), 0.0f);
            for (size_t e = n; e-- > 0;) {
                const CellRecord& k = keys[e];
                if (k.refinement < 0 || k.layer >= 0 || !(k.thickness() > 0.011f)) continue;
                float* m = mark(k.refinement, k.column, k.row);
                if (m == nullptr || *m != 0.0f) continue;
                *m = 1.0f;
                const CellGeometry& g = geometry[e];
                if (!cell(g.x, g.y, 0.5 * g.width, 0.5 * g.height)) return fail();
            }
        } else {
            for (size_t e = 0; e < n; ++e) {
                const CellRecord& k = keys[e];
                int32_t r = k.refinement, l = k.layer;
                float thickness = k.thickness();
                if (k.refinement < 0) {
                    int32_t key = k.column, c = 0, w = 0;
                    TLV::INDEXPK(2, key, r, c, w, l);
                    thickness = 1.0f;
                }
                if (!layers.selected(l, r) || !(thickness > 0.011f)) continue;
                const CellGeometry& g = geometry[e];
                if (!cell(g.x, g.y, 0.5 * g.width, 0.5 * g.height)) return fail();
            }
        }
        if (any) {
            int32_t zero = 0;
            TLV::ISOBLNWT(" ", 0, zero, 0.0f, 0, 0, 0, " ", {}, {}, status);
            if (status != 0) return fail();
        }
    }
    // 9. The empty aquifer: the cells whose centre node holds the empty
    // marker, their shared edges cancelled.
    segments.clear();
    {
        const int64_t nr = std::max(refinementMax, 0) + 1;
        const size_t n = std::min(keys.size(), geometry.size());
        std::vector<size_t> candidates;
        if (layer != 0) {
            for (size_t e = 0; e < n; ++e) {
                const CellRecord& k = keys[e];
                int32_t r = k.refinement;
                if (r < 0) {
                    int32_t key = k.column, c = 0, w = 0, l = 0;
                    TLV::INDEXPK(2, key, r, c, w, l);
                }
                if (layers.selected(k.layer, r)) candidates.push_back(e);
            }
        } else {
            std::fill(cellMarks.begin(), cellMarks.end(), 1.0f);
            for (size_t e = n; e-- > 0;) {
                const CellRecord& k = keys[e];
                if (k.layer >= 0) continue;
                if (k.refinement >= 0) {
                    if (k.refinement >= nr || k.column < 1 || k.column > columnMax || k.row < 1 || k.row > rowMax)
                        continue;
                    const auto m = static_cast<size_t>(k.refinement +
                                                       nr * ((k.column - 1) + static_cast<int64_t>(columnMax) * (k.row - 1)));
                    if (m >= cellMarks.size() || cellMarks[m] == 0.0f) continue;
                    cellMarks[m] = 0.0f;
                }
                candidates.push_back(e);
            }
        }
        for (const size_t e : candidates) {
            const CellGeometry& g = geometry[e];
            int32_t ix = 0, iy = 0;
            ISOSUCH(xlines.first(static_cast<size_t>(nx)), ylines.first(static_cast<size_t>(ny)), g.x, g.y, ix, iy);
            if (ix < 1 || iy < 1 || ix > nx || iy > ny) continue;
            const size_t p = at(ix, iy);
            if (nodeValues[p] != 1e38f || lakeOrPit(p)) continue;
            const int64_t L = corner(g.x - 0.5 * g.width), B = corner(g.y - 0.5 * g.height);
            const int64_t R = corner(g.x + 0.5 * g.width), T = corner(g.y + 0.5 * g.height);
            for (const Segment& edge : {Segment{L, B, R, B}, Segment{R, B, R, T}, Segment{L, T, R, T}, Segment{L, B, L, T}}) {
                if (std::find(segments.begin(), segments.end(), edge) == segments.end() && segments.size() >= capacity)
                    return full(segments.size());
                EXTENTCHAINS::toggle(segments, edge);
            }
        }
        if (!writeChains(segments, 2, 3, 9, 2, en ? "gwl-empty" : "GWL-leer")) return fail();
    }
    if (written) {
        int32_t zero = 0;
        TLV::ISOBLNWT(" ", 0, zero, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status != 0) return fail();
    }
}

}  // namespace GEOISOL
