/*
 * Turns the saved boundary array of a map into its symbol layer, then empties or fills the contour
 * grid where lakes lie and writes the lake layer. ISOREB runs the steps in order and hands them
 * one LakeRun, in which the marking pass leaves label points and outline paths for the layer pass
 * behind it. The lakes come from LAKE_TABLE, so ISOREBRD must have filled it for this map
 * beforehand. Line files are read element by element through readElements and written through
 * Layer. A step returns false after a failure, and ISOREB reports it once; keepOutlineCurrent is
 * the exception, as it reports its own failures.
 */
#include "isoreb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "geoisol_services.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isoline_state.h"
#include "isorebrd.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "seencfg.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_screen.h"

namespace GEOISOL {

// The wells are refilled for each map that has a saved array, while firstCall and blank carry the
// answer to the blanking question from map to map.
WellTable WELL_TABLE;

// Puts the question back to unasked as well as emptying the wells, so the next map that needs the
// answer asks again.
void resetWellTable() {
    WELL_TABLE = WellTable{};
}

namespace {

// Language 1 gives the English texts; every other number gives the German ones.
bool english() {
    return INSTALL.language == 1;
}

// Names are stored as the bit patterns of floats, four characters a value with the first in the
// highest byte: the bits 0x72616E64 give "rand". The bits are copied, not converted, because the
// number itself has no meaning here.
std::string packedText(std::span<const float> v) {
    std::string s;
    for (const float f : v) {
        uint32_t u = 0;
        std::memcpy(&u, &f, 4);
        for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((u >> (24 - 8 * k)) & 0xFF));
    }
    return s;
}

// Layer numbers are stored as floats; adding a half before cutting absorbs a small error, so
// 2.9999 gives 3 and not 2.
int32_t layerOf(float v) {
    return static_cast<int32_t>(std::trunc(v + 0.5f));
}

// The encoder's leading blanks are dropped before the text is fitted, so the digits start at the
// left of a field of exactly the given width.
std::string encoded(float v, size_t width) {
    std::string text;
    TLV::GETENCOD(v, text);
    return FIXEDTEXT::fit(FIXEDTEXT::trimLeft(text), width);
}

// One element read from a line graphics file.
struct Element {
    int32_t np = 0, pen = 0, colour = 0, style = 0, kind = 0;
    float value = 0.0f;
    std::string text;
};

// Reads every element of the file into each(element, x, y); false after a
// read failure (status set).
template <typename Each>
bool readElements(const std::string& path, std::span<double> x, std::span<double> y, Each&& each, int32_t& status) {
    // The reader works on its own copy of the name, because it is called again for each element
    // and signals the end of the file by blanking the name.
    std::string name = path;
    for (;;) {
        Element e;
        TLV::ISOBLNRD(name, e.np, e.pen, e.value, e.colour, e.style, e.kind, e.text, x, y, status);
        if (status != 0) return false;
        if (FIXEDTEXT::isBlank(name)) return true;
        // The point count is held to what the buffers can take, so callbacks may use first(np) on
        // them without a check of their own.
        e.np = std::clamp<int32_t>(e.np, 0, static_cast<int32_t>(std::min(x.size(), y.size())));
        // A callback that returns false ends the reading early, and the caller sees the same false
        // as after a read failure; the callbacks here do so when writing the lake layer failed.
        if (!each(e)) return false;
    }
}

// The contour grid and the marking of the nodes inside an element.
struct Grid {
    std::span<const double> gx, gy;
    int32_t nx = 0, ny = 0;
    std::span<float> values;
    std::span<int32_t> marks;

    // Marks the nodes inside the polygon x, y (n points) within its box;
    // false when the box is not valid.
    template <typename Mark>
    bool inside(std::span<const double> x, std::span<const double> y, int32_t n, Mark&& mark) const {
        // A grid or an element without points is refused before the first and last grid lines are
        // read as start values.
        if (nx < 1 || ny < 1 || n < 1) return false;
        // The low limits start at the last grid line and the high ones at the first, so that with
        // ascending lines the points of the polygon widen the box from there. The box can reach
        // beyond the grid; range brings it back to line numbers between 1 and nx or ny.
        double xlo = gx[static_cast<size_t>(nx - 1)], xhi = gx[0], ylo = gy[static_cast<size_t>(ny - 1)], yhi = gy[0];
        for (int32_t k = 0; k < n; ++k) {
            xlo = std::min(xlo, x[static_cast<size_t>(k)]);
            xhi = std::max(xhi, x[static_cast<size_t>(k)]);
            ylo = std::min(ylo, y[static_cast<size_t>(k)]);
            yhi = std::max(yhi, y[static_cast<size_t>(k)]);
        }
        if (!(xlo < xhi && ylo < yhi)) return false;
        auto range = [](std::span<const double> g, int32_t m, double lo, double hi, int32_t& a, int32_t& b) {
            a = 1;
            for (int32_t i = 1; i <= m - 1; ++i)
                if (g[static_cast<size_t>(i)] > lo) {
                    a = i;
                    break;
                }
            b = m;
            for (int32_t i = a; i <= m - 1; ++i)
                if (g[static_cast<size_t>(i - 1)] > hi) {
                    b = i + 1;
                    break;
                }
        };
        int32_t i1 = 1, i2 = nx, j1 = 1, j2 = ny;
        range(gx, nx, xlo, xhi, i1, i2);
        range(gy, ny, ylo, yhi, j1, j2);
        const std::span<const double> px = x.first(static_cast<size_t>(n)), py = y.first(static_cast<size_t>(n));
        auto in = [&](double X, double Y) { return TLV::INPOLYD(X, Y, px, py, n); };
        for (int32_t j = j1; j <= j2; ++j)
            for (int32_t i = i1; i <= i2; ++i) {
                const double X = gx[static_cast<size_t>(i - 1)], Y = gy[static_cast<size_t>(j - 1)];
                // A node counts as inside when it lies in the polygon itself or when a point three
                // quarters of the way to one of its four neighbours does. With lines at 0 and 10,
                // the node at 10 is also tested at 2.5. Narrow polygons that pass between nodes
                // are caught this way, and a wider one gains a rim of nodes. The index checks keep
                // the border nodes from reaching past the grid.
                const bool hit = in(X, Y) || (i > 1 && in(X - 0.75 * (X - gx[static_cast<size_t>(i - 2)]), Y)) ||
                                 (i < nx && in(X + 0.75 * (gx[static_cast<size_t>(i)] - X), Y)) ||
                                 (j > 1 && in(X, Y - 0.75 * (Y - gy[static_cast<size_t>(j - 2)]))) ||
                                 (j < ny && in(X, Y + 0.75 * (gy[static_cast<size_t>(j)] - Y)));
                // The callback gets the index from 0 with i running fastest, the order of the node
                // values and marks: i = 3, j = 2 with nx = 10 gives 12.
                if (hit) mark(static_cast<size_t>(j - 1) * static_cast<size_t>(nx) + static_cast<size_t>(i - 1));
            }
        return true;
    }
};

// A layer file being written: its layer titles and elements.
struct Layer {
    // The path must be set before the first element. An empty path is how the boundary step knows
    // that no symbol layer is wanted.
    std::string path;
    bool written = false;
    bool element(int32_t np, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
                 std::string_view text, std::span<const double> x, std::span<const double> y, int32_t& status) {
        TLV::ISOBLNWT(path, np, pen, value, colour, style, kind, FIXEDTEXT::trimRight(text), x, y, status);
        written = true;
        return status == 0;
    }
    // A title is an element without points and of kind -1; the elements written after it belong to
    // it until the next title.
    bool title(std::string_view name, int32_t& status) { return element(0, 0, 0.0f, 0, 0, -1, name, {}, {}, status); }
    // A blank name tells the writer to finish the file. Without a single element there is nothing
    // to finish, so the writer is not called and closing a layer that stayed empty does no harm.
    bool close(int32_t& status) {
        if (!written) return true;
        int32_t pen = 0;
        TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        written = false;
        return status == 0;
    }
};

// The boundary gauges into "randpeg" (node number and value a column).
bool boundaryGauges(const std::vector<float>& gauges, int32_t& status) {
    const auto k = static_cast<int32_t>(gauges.size() / 2);
    if (k == 0) return true;
    int32_t index = MEMNR(ARR::randpeg);
    if (index != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        if (status != 0) return false;
        if (d1 != 2 || d2 != k) {
            MEMDEL(index, status);
            if (status != 0) return false;
            index = 0;
        }
    }
    if (index == 0) {
        MEMDEF(ARR::randpeg, MEMORYMOD::kReal, 4, 2, k, 0, 0, index, status);
        if (status != 0) return false;
    }
    MEMWTR(index, gauges, status);
    return status == 0;
}

// What the steps of the wells and lakes pass share: the arguments, the
// lake layer and what the lakes' outlines leave for their labels.
struct LakeRun {
    const IsorebArguments& a;
    const LayerTable& layers;
    int32_t& status;
    const float offset = PIPELINE.referenceHeight;
    const bool en = english();
    int32_t n = 0;  // the lakes
    std::string res{}, out{}, alternative{};
    bool resExisted = false;
    Layer lakes{};
    bool lakesTitle = false;
    std::vector<float> labelLevel{};
    std::vector<double> labelX{}, labelY{};
    std::vector<std::string> outlineOf{};

    // On a map of one layer its number decides; otherwise the selection does. Without a selection
    // ISOREB passes an empty table, which selects nothing.
    bool belongs(int32_t l) const { return l == a.mapLayer || layers.selected(l, 0); }
    // Writes the title just before the first lake element, once a map, so a map without lake
    // elements gets no lake layer file. The flag is set before the write, and a failed write
    // reaches the caller through the return value.
    bool lakesLayer() {
        if (lakesTitle) return true;
        lakesTitle = true;
        return lakes.title(en ? "Lakes" : "Seen", status);
    }
};

// 1. The saved array: its values and the count of its 4-value columns.
bool savedArray(const LakeRun& run, int32_t index, std::vector<float>& saved, int64_t& columns) {
    int32_t& status = run.status;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return false;
    saved.assign(static_cast<size_t>(std::max(d1, 0)) * static_cast<size_t>(std::max(d2, 1)), 0.0f);
    MEMRDR(index, saved, status);
    if (status != 0) return false;
    // The array counts as columns only when its first dimension is 4; any other shape gives 0
    // columns and the walk through the records finds nothing. The second limit keeps the count
    // within the values actually held.
    columns = std::min<int64_t>(d1 == 4 ? std::max(d2, 1) : 0, static_cast<int64_t>(saved.size() / 4));
    return true;
}

// 4-8. The boundary layer of a head map of an output time: boundary
// conditions and filter wells (a well's filters joined by a line), the
// well table and the boundary gauges.
bool wellsAndBoundaries(LakeRun& run, const std::vector<float>& saved, int64_t columns, bool& gaugesWritten) {
    int32_t& status = run.status;
    const bool en = run.en;
    Layer peg;
    // On any other map the path stays empty. The records are then still walked, because the
    // boundary gauges among them are wanted on every map, but no symbol is drawn and no well
    // enters the table.
    if (run.a.outputTime) {
        std::string tmp;
        if (!TLV::folderOf("geotmp", tmp, status)) return false;
        peg.path = tmp + "iso.peg";
    }
    const int32_t symbolPen = TLV::DRAW.textBackground ? -2 : 2;
    std::vector<float> gauges;
    std::vector<WellEntry>& wells = WELL_TABLE.wells;
    wells.clear();
    // The count is that of the wells in the table so far. groupStart is the number, from 1, of the
    // first entry of a well with several filters, and 0 while the current well has shown one
    // record.
    int64_t count = 0, groupStart = 0;
    std::string previous(12, ' ');
    bool labelTitle = false;
    // Joins the table entries from groupStart to the latest one by a line. It has to run before
    // the next well is entered, since it takes everything up to the current count.
    auto groupLine = [&]() {
        std::vector<double> x, y;
        for (int64_t k = groupStart; k <= count && k >= 1; ++k) {
            x.push_back(wells[static_cast<size_t>(k - 1)].x);
            y.push_back(wells[static_cast<size_t>(k - 1)].y);
        }
        return peg.element(static_cast<int32_t>(x.size()), 4, -1e38f, 4, 1, 0, " ", x, y, status);
    };
    // The step depends on the kind of record: 3 columns for a boundary label, 2 for a well, 1 for
    // a gauge or an empty column. Each branch must step by its full length even when it draws
    // nothing, or the rest of the array is read out of step.
    for (int64_t c = 1; c <= columns;) {
        const std::span<const float> v(saved.data() + (c - 1) * 4, 4);
        // This test comes first, because a boundary record whose x is 0 would otherwise pass for a
        // gauge.
        const bool rand = packedText(v.subspan(3, 1)) == "rand";
        if (rand) {
            if (c + 2 <= columns && !peg.path.empty()) {
                const std::span<const float> v2(saved.data() + c * 4, 4), v3(saved.data() + (c + 1) * 4, 4);
                // Four values hold 16 characters, of which the first 15 are used; a record with a
                // blank node name is not drawn.
                const std::string node = packedText(v3).substr(0, 15);
                if (!FIXEDTEXT::isBlank(node) && run.belongs(layerOf(v[0]))) {
                    if (!labelTitle && !peg.title(en ? "Boundary conditions" : "Randbedingungen", status))
                        return false;
                    labelTitle = true;
                    // The head is rounded to two decimals for its label: 12.3456 gives 1234.56,
                    // then 1235, then 12.35.
                    const float head = static_cast<float>(std::round(100.0 * static_cast<double>(v2[1])) / 100.0);
                    float flow = v2[2];
                    // A flow below 0.0001 in size becomes exactly 0, so that numerical noise does
                    // not pick an inflow or outflow symbol: 0.00005 draws symbol 10, not 23.
                    if (std::fabs(flow) < 1e-4f) flow = 0.0f;
                    // The flow text is handed over in the shared LINEFILES state and not as an
                    // argument, so it must be set before the element is written.
                    TLV::LINEFILES.extraCount = 1;
                    TLV::LINEFILES.extra[0] = encoded(flow, 32);
                    ++GEOISOL_LAKES.boundaryPoints;
                    const double x[1] = {v[1]}, y[1] = {v[2]};
                    int32_t pen = symbolPen;
                    if (!peg.element(1, pen, head, 4, flow > 0 ? 23 : flow < 0 ? 22 : 10, 2, node, x, y, status))
                        return false;
                }
            }
            c += 3;
            continue;
        }
        // Values of -1e38 stand for "no value"; comparing with half of that avoids depending on
        // the exact bits.
        if (v[1] < -5e37f) {
            c += 1;
            continue;
        }
        // A gauge is told from a well by the 0 where a well has its x. Gauges are collected for
        // every layer, without a look at the map's selection.
        if (v[1] == 0.0f) {
            gauges.push_back(v[2]);
            gauges.push_back(v[3]);
            c += 1;
            continue;
        }
        // A well.
        if (c + 1 <= columns && !peg.path.empty() && run.belongs(layerOf(v[0]))) {
            const std::span<const float> v2(saved.data() + c * 4, 4);
            const std::string name = packedText(v2.subspan(1, 3)).substr(0, 12);
            // Records of one well follow each other under the same name, so comparing with the
            // last name is enough to find its further filters.
            const bool continuation = name == previous;
            if (continuation) {
                // The first repeat of a name takes the place of the entry made by the well's first
                // record. With three records of one well at count 1, the second sets groupStart to
                // 1 and overwrites entry 1, the third becomes entry 2, and both carry group 1.
                if (groupStart == 0) {
                    groupStart = count;
                    --count;
                }
            } else {
                // The line of the finished well is written now, while the count still ends at its
                // last filter.
                if (groupStart != 0 && !groupLine()) return false;
                previous = name;
                groupStart = 0;
            }
            // Inside the loop gaugesWritten also means that the wells' title is out, so the title
            // comes before the first well alone.
            if (!gaugesWritten && !peg.title(en ? "Filter wells" : "Brunnen", status)) return false;
            // A well gets one symbol, at its first record; further filters show through the
            // joining line. The sign of the rate selects the symbol: below 0 gives 7, above 0
            // gives 8, and 0 gives 11.
            if (!continuation) {
                float rate = v2[0];
                if (std::fabs(rate) < 1e-4f) rate = 0.0f;
                TLV::LINEFILES.extraCount = 1;
                TLV::LINEFILES.extra[0] = encoded(rate, 32);
                const double x[1] = {v[1]}, y[1] = {v[2]};
                int32_t pen = symbolPen;
                if (!peg.element(1, pen, v[3], 4, rate < 0 ? 7 : rate > 0 ? 8 : 11, 2, name, x, y, status))
                    return false;
            }
            gaugesWritten = true;
            ++count;
            // The count can still be 0 here: when the first well has a blank name it equals the
            // start value of previous, is taken for a repeat and lowers the count to -1 before it
            // is raised. Such a record is not stored.
            if (count >= 1) {
                if (static_cast<size_t>(count) > wells.size()) wells.resize(static_cast<size_t>(count));
                // The table holds the well value less the reference height, while the symbol above
                // carries the value as it was saved.
                wells[static_cast<size_t>(count - 1)] = {name, v[1], v[2], v[3] - run.offset, v2[0],
                                                         static_cast<float>(groupStart)};
            }
        }
        c += 2;
    }
    // The last well has no successor whose name would trigger its line.
    if (groupStart != 0 && !groupLine()) return false;
    // Set after the loop, not where the boundary points are written, because there it would
    // suppress the title of the wells.
    if (GEOISOL_LAKES.boundaryPoints > 0) gaugesWritten = true;
    if (!peg.close(status)) return false;
    wells.resize(static_cast<size_t>(std::max<int64_t>(count, 0)));
    GEOISOL_LAKES.filterWells = static_cast<int32_t>(wells.size());
    return boundaryGauges(gauges, status);
}

// 10. The lake stage: the lake layer file (whether it was there), the
// output folder and the alternative one.
bool lakeFolders(LakeRun& run) {
    int32_t& status = run.status;
    run.res = FIXEDTEXT::trimRight(run.a.lakeLayerFile);
    std::error_code ec;
    // Asked before any lake element is written, since the first one creates the file and the
    // answer decides whether this map writes the layer at all.
    run.resExisted = std::filesystem::exists(run.res, ec);
    if (ec) {
        CatValues v;
        v.a(FIXEDTEXT::fit(run.res, 64), 64);
        CATMESS("GEOISOL", 20, v, status);
        return false;
    }
    if (!TLV::folderOf("geoout", run.out, status)) return false;
    TLV::ISOFALTER(run.alternative, status);
    if (status != 0) return false;
    run.alternative = FIXEDTEXT::trimRight(run.alternative);
    return true;
}

// The lowest lake type of lake l in the layers of the map (4: none).
int32_t lakeType(const LakeRun& run, int32_t l) {
    const IsorebArguments& a = run.a;
    int32_t e = 4;
    if (a.mapLayer != 0) return LAKE_TYPES.type(l, a.mapLayer);
    if (a.themeFlag) {
        if (a.themeLayers.empty()) return 4;
        for (size_t m = 1; m <= std::min<size_t>(a.themeLayers.size(), kLakeColumns); ++m)
            e = std::min(e, LAKE_TYPES.type(l, static_cast<int32_t>(m)));
        return e;
    }
    if (GEOISOL_LAKES.mainLayers <= 0) return 4;
    for (int32_t c = 1; c <= std::min(GEOISOL_LAKES.mainLayers, kLakeColumns); ++c)
        if (run.layers.selected(c, 0)) e = std::min(e, LAKE_TYPES.type(l, c));
    return e;
}

// 12. Marking of lake l: its contour file (the label point, the nodes
// inside its areas, the areas above its level into the lake layer), then
// its current outline of a head map.
bool markLake(LakeRun& run, const Grid& grid, int32_t l) {
    const IsorebArguments& a = run.a;
    int32_t& status = run.status;
    const std::span<double> chunk1 = a.xBuffer, chunk2 = a.yBuffer;
    const std::span<float> nodeValues = a.nodeValues;
    const std::span<int32_t> nodeMarks = a.nodeRefinements;
    const bool headMap = a.outputTime;
    const LakeRecord& r = LAKE_TABLE.lakes[static_cast<size_t>(l - 1)];
    const int32_t e = lakeType(run, l);
    if (e >= 4) return true;
    const std::string lake = FIXEDTEXT::trimRight(r.name);
    const float level = r.level;
    std::error_code ec;
    std::string outline;
    // The water outline is used for an active lake on a head map. ISOREB has made lakes without a
    // current outline inactive, so a file left over from another level is not picked up.
    if (r.active > 0.0f && headMap) {
        const std::string o = run.out + "isoline/" + lake + ".blh";
        if (std::filesystem::exists(o, ec) && !ec) outline = o;
    }
    std::string contour = run.out + "isoline/" + lake + ".bln";
    if (!(std::filesystem::exists(contour, ec) && !ec)) {
        contour.clear();
        // The alternative folder is tried when the output folder has no contour. If neither has
        // one, the lake loses its label point and its emptied areas, but its outline is still
        // handled.
        if (run.alternative.size() >= 2) {
            const std::string alt = run.alternative + "isoline/" + lake + ".bln";
            if (std::filesystem::exists(alt, ec) && !ec) contour = alt;
        }
    }
    if (!contour.empty()) {
        const bool read = readElements(contour, chunk1, chunk2, [&](const Element& el) {
            // An element of kind 2 gives the point of the label. A contour file without one leaves
            // the level at 0, which lakeLayer takes as "no label".
            if (el.kind == 2) {
                if (el.np >= 1) {
                    run.labelX[static_cast<size_t>(l - 1)] = chunk1[0];
                    run.labelY[static_cast<size_t>(l - 1)] = chunk2[0];
                    run.labelLevel[static_cast<size_t>(l - 1)] = level;
                }
                return true;
            }
            if (e != 1) return true;
            const bool above = el.value > level;
            // Areas above the level get -1, the others 99 plus the lake number. For lake 3 at
            // level 100, an area of value 120 is marked -1 and one of value 90 is marked 102. Both
            // lose their node values. On other maps nothing is marked, but the call still tells
            // whether the element is usable for the lake layer.
            const bool valid = grid.inside(chunk1, chunk2, el.np, [&](size_t k) {
                if (!headMap) return;
                nodeMarks[k] = above ? -1 : 99 + l;
                nodeValues[k] = -1e38f;
            });
            if (valid && !run.resExisted && above) {
                if (!run.lakesLayer()) return false;
                if (!run.lakes.element(el.np, el.pen, -1e38f, 1, 1, 0, lake, chunk1.first(static_cast<size_t>(el.np)),
                                       chunk2.first(static_cast<size_t>(el.np)), status))
                    return false;
            }
            return true;
        }, status);
        if (!read) return false;
    }
    if (!outline.empty()) {
        // Read after the contour so that nodes under water, just emptied, get the lake level back.
        // In the other order the contour areas would wipe it out again.
        const bool read = readElements(outline, chunk1, chunk2, [&](const Element& el) {
            const bool valid = grid.inside(chunk1, chunk2, el.np, [&](size_t k) {
                if (e > 2) return;
                nodeMarks[k] = 99 + l;
                nodeValues[k] = level;
            });
            // The path is kept for type 3 too, so such a lake is drawn although its nodes stay
            // untouched.
            if (valid) run.outlineOf[static_cast<size_t>(l - 1)] = outline;
            return true;
        }, status);
        if (!read) return false;
    }
    return true;
}

// 12. Marking, lake by lake. With more than five lakes the pass shows its
// progress, lake by lake, with the display switched off between (the
// outline reads show none of their own); the display is on again after
// the pass, on every return.
bool markLakes(LakeRun& run) {
    const IsorebArguments& a = run.a;
    const Grid grid{a.xLines, a.yLines, a.nx, a.ny, a.nodeValues, a.nodeRefinements};
    const int32_t n = run.n;
    run.labelLevel.assign(static_cast<size_t>(n), 0.0f);
    run.labelX.assign(static_cast<size_t>(n), 0.0);
    run.labelY.assign(static_cast<size_t>(n), 0.0);
    run.outlineOf.assign(static_cast<size_t>(n), std::string());
    // The highest lake number is tested, so skipped lakes count too.
    const bool progress = n > 5;
    struct ProgressOff {
        bool on;
        explicit ProgressOff(bool p) : on(p) {
            if (on) TLVDATA.progressSwitch = true;
        }
        // The destructor covers the early return from a failed lake; with five lakes or fewer the
        // switch is not touched at all.
        ~ProgressOff() {
            if (on) TLVDATA.progressSwitch = false;
        }
    } progressOff(progress);
    for (int32_t l = 1; l <= n; ++l) {
        const LakeRecord& r = LAKE_TABLE.lakes[static_cast<size_t>(l - 1)];
        if (FIXEDTEXT::isBlank(r.name)) continue;
        if (progress) {
            const std::string caption =
                FIXEDTEXT::fit(std::string(run.en ? "Lake" : "See ") + " " + FIXEDTEXT::trimRight(r.name), 20);
            // The switch is opened just for this one call. For lake 3 of 8 the display stands at
            // 0.1 + 37.5 = 37.6 percent.
            TLVDATA.progressSwitch = false;
            TLV::GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(l) / static_cast<float>(n));
            TLVDATA.progressSwitch = true;
        }
        if (!markLake(run, grid, l)) return false;
    }
    if (progress) {
        TLVDATA.progressSwitch = false;
        TLV::GEOWORK(run.en ? "Lake" : "See ", 100.0f);
    }
    return true;
}

// 13. The lake layer: outlines and labels (when the layer file was not
// there before).
bool lakeLayer(LakeRun& run) {
    int32_t& status = run.status;
    const std::span<double> chunk1 = run.a.xBuffer, chunk2 = run.a.yBuffer;
    const bool en = run.en;
    const int32_t n = run.n;
    // An existing layer file is kept as it is; markLake holds its areas back on the same
    // condition.
    if (run.resExisted) return true;
    for (int32_t l = 1; l <= n; ++l) {
        const LakeRecord& r = LAKE_TABLE.lakes[static_cast<size_t>(l - 1)];
        const std::string& outline = run.outlineOf[static_cast<size_t>(l - 1)];
        if (FIXEDTEXT::isBlank(r.name) || outline.empty()) continue;
        const float label = run.labelLevel[static_cast<size_t>(l - 1)];
        const std::string text = "\x1b" + encoded(label - run.offset, 9);
        const bool read = readElements(outline, chunk1, chunk2, [&](const Element& el) {
            if (!run.lakesLayer()) return false;
            return run.lakes.element(el.np, el.pen, -1e38f, el.colour, el.style, el.kind, text,
                                     chunk1.first(static_cast<size_t>(el.np)),
                                     chunk2.first(static_cast<size_t>(el.np)), status);
        }, status);
        if (!read) return false;
        if (label != 0.0f) {
            if (!run.lakes.title(en ? "Lakes label" : "Seenbeschriftung", status)) return false;
            const double x[1] = {run.labelX[static_cast<size_t>(l - 1)]}, y[1] = {run.labelY[static_cast<size_t>(l - 1)]};
            int32_t pen = 1;
            if (!run.lakes.element(1, pen, label - run.offset, 1, -1, 2, FIXEDTEXT::trimRight(r.name), x, y, status))
                return false;
            // lakesLayer writes its title once, so the return from the label layer to the lake
            // layer must be made here, or the next outline would land among the labels.
            if (l < n && !run.lakes.title(en ? "Lakes" : "Seen", status)) return false;
            run.labelLevel[static_cast<size_t>(l - 1)] = 0.0f;
        }
    }
    return true;
}

}  // namespace

void ISOREB(const IsorebArguments& arguments, bool& gaugesWritten, int32_t& status) {
    // Static, because the run keeps a reference to it when the map brings no selection.
    static const LayerTable none;
    status = 0;
    gaugesWritten = false;
    GEOISOL_LAKES.boundaryPoints = 0;
    LakeRun run{.a = arguments,
                .layers = arguments.layerSelection != nullptr ? *arguments.layerSelection : none,
                .status = status};
    // Raises a status of 0 or below to 1, so the caller sees a failure even where a step returned
    // false without setting one.
    auto fail = [&] {
        if (status <= 0) status = 1;
        // A layer file left half-written is given up.
        if (TLV::lineFileOpen()) TLV::abandonLineFile();
        CATERR("isoreb");
    };
    // 1. The saved array.
    const int32_t index = MEMNR(arguments.arrayName);
    // A map without a saved array is no failure: it has no wells, gauges or lakes to draw.
    if (index == 0) return;
    std::vector<float> saved;
    int64_t columns = 0;
    if (!savedArray(run, index, saved, columns)) return fail();
    // 4-8. Boundary conditions, wells and boundary gauges.
    if (!wellsAndBoundaries(run, saved, columns, gaugesWritten)) return fail();

    // 9. The blanking decision.
    run.n = LAKE_TABLE.highest;
    const int32_t n = run.n;
    if (!arguments.outputTime) {
        if (WELL_TABLE.firstCall) {
            WELL_TABLE.firstCall = false;
            if (n == 0) return;
            // An unattended series takes the question's default: blanked.
            WELL_TABLE.blank = ISOLINE_STATE.seriesRunning ||
                               TLV::DAFFIRM(run.en ? "Do you want to blank open-cut-mine area"
                                                   : "Soll der Restlochbereich \"geblankt\" werden",
                                            2);
        }
        if (!WELL_TABLE.blank) return;
    }
    // 10. The lake stage.
    if (n == 0) return;
    if (!lakeFolders(run)) return fail();
    // 11. Current outlines.
    const OutlineRules rules{"isoreb", true, "GEOISOL", 140};
    for (int32_t l = 1; l <= n; ++l) {
        LakeRecord& r = LAKE_TABLE.lakes[static_cast<size_t>(l - 1)];
        if (r.active <= 0.0f) continue;
        bool outlined = true;
        // Returns without fail(), because keepOutlineCurrent has already reported the failure
        // under the name "isoreb".
        if (!keepOutlineCurrent(r.name, r.level, run.out, run.alternative, rules, arguments.xBuffer,
                                arguments.yBuffer, outlined, status))
            return;
        // The name stays while the record becomes inactive, so the pit areas of the lake are still
        // emptied but no water outline is read.
        if (!outlined) r = LakeRecord{r.name, -1e38f, 0.0f};
    }
    // 12-13. Marking, and the lake layer.
    run.lakes.path = run.res;
    if (!markLakes(run) || !lakeLayer(run)) return fail();
    if (!run.lakes.close(status)) return fail();
}

}  // namespace GEOISOL

VELDRA_SUBSYSTEM(well_table, GEOISOL::resetWellTable)
