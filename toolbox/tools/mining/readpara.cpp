// The parameter table scan: the cells of one grid that lie between two
// successive outlines of one name, and the reference thickness of its
// layers.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/isoblk.h"
#include "tgbforts.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_fields.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/work_job.h"
#include "foundation/base/utilit90.h"

namespace MINING {

namespace {

using TABLEFIELDS::Field;
using TABLEFIELDS::kInteger;
using TABLEFIELDS::kReal;
using TABLEFIELDS::kText;
using TLV::field;

// The thickness table of a grid's layers: mg, m1, m2, m3, com.
constexpr TABLEFIELDS::List kThicknessFields{std::to_array<Field>(
    {{"mg", kInteger, true}, {"m1", kReal, true}, {"m2", kReal, false}, {"m3", kReal, false}, {"com", kText, false}})};
// The parameter table of a grid: the cell's place, bottom, thicknesses,
// conductivity, its layer's name and com.
constexpr TABLEFIELDS::List kParameterFields{std::to_array<Field>({{"x", kReal, true},
                                                                  {"y", kReal, true},
                                                                  {"lupe", kText, true},
                                                                  {"is", kInteger, true},
                                                                  {"jz", kInteger, true},
                                                                  {"mg", kInteger, true},
                                                                  {"zu", kReal, true},
                                                                  {"m1", kReal, true},
                                                                  {"m2", kReal, false},
                                                                  {"m3", kReal, false},
                                                                  {"kf1", kReal, true},
                                                                  {"ke1", kInteger, false},
                                                                  {"gwl", kText, false},
                                                                  {"com", kText, false}})};

// The file's name after the last path separator, cut to 12 characters, forms the bar's caption:
// "parameters.dbf" gives "Read parameters.d". A path without a separator is used whole.
std::string captionOf(std::string_view path) {
    const std::string p = FIXEDTEXT::trimRight(path);
    const size_t slash = p.find_last_of(INSTALL.pathSeparator);
    return FIXEDTEXT::fit("Read " + (slash == std::string::npos ? p : p.substr(slash + 1)).substr(0, 12), 32);
}

// Opens the grid's table (first path, else second); false when neither
// exists (status 0) or the opening failed (status positive).
bool openTable(std::string_view first, std::string_view second, int32_t& status) {
    // Both results are needed: a missing table leaves status at 0 with found at 0, so callers test
    // status > 0 after a false return to tell a failure from a grid that simply has no table.
    int32_t which = 0, found = 0;
    TLV::DBOPENP(first, second, which, found, status);
    return status == 0 && found != 0;
}

// Looks at the record read last, so DBREADER must have succeeded before the call. Such a row is a
// pattern for filling in the table, not a cell.
bool templateRow() {
    std::string com = FIXEDTEXT::trimRight(field(kParameterFields.slot("com")).textValue);
    UNCAPSLK(com);
    return com == "muster";
}

// The column and row lines of a grid in the model's unit.
struct Lines {
    // One more line than there are columns or rows: cell l (1-based) lies between x[l - 1] and
    // x[l].
    std::vector<double> x, y;
};
// Grid 0 takes its lines from the grid description; a magnifier divides its own range of grid 0
// evenly. Stored coordinates are scaled by 0.01. Indices are clamped to 1..kLines, so a count
// beyond the table repeats the last line instead of reading past it.
Lines gridLines(int32_t grid, int32_t columns, int32_t rows) {
    const GRID::GridDescription& d = GRID::gridDescription();
    auto gx = [&](int32_t i) { return 0.01 * d.gx[static_cast<size_t>(std::clamp(i, 1, GRID::kLines))]; };
    auto gy = [&](int32_t j) { return 0.01 * d.gy[static_cast<size_t>(std::clamp(j, 1, GRID::kLines))]; };
    Lines l;
    if (grid == 0) {
        for (int32_t k = 0; k <= columns; ++k) l.x.push_back(gx(k + 1));
        for (int32_t k = 0; k <= rows; ++k) l.y.push_back(gy(k + 1));
        return l;
    }
    const GRID::Magnifier& m = d.magnifier[static_cast<size_t>(grid)];
    // The range ends at the far line of column i2, hence i2 + 1. With i1 = 3, i2 = 4, gx(3) = 100,
    // gx(5) = 300 and 4 columns, e is 50 and the lines are 100, 150, 200, 250, 300.
    const double x0 = gx(m.i1), e = (gx(m.i2 + 1) - x0) / std::max(columns, 1);
    const double y0 = gy(m.j1), f = (gy(m.j2 + 1) - y0) / std::max(rows, 1);
    for (int32_t k = 0; k <= columns; ++k) l.x.push_back(x0 + k * e);
    for (int32_t k = 0; k <= rows; ++k) l.y.push_back(y0 + k * f);
    return l;
}

}  // namespace

// Fills run.reference[g] with the mean total thickness of each layer, taken over the rows whose m1
// + m2 + m3 is positive. READPARA runs it before its own scan of the same table.
void READPARB(int32_t g, std::string_view first, std::string_view second, int32_t& status) {
    status = 0;
    MiningRun& run = miningRun();
    if (g < 0 || g >= kGrids) return;
    auto& reference = run.reference[static_cast<size_t>(g)];
    // Cleared before the table is opened, so a grid without a table ends with zero references and
    // not with those of an earlier call.
    reference.fill(0.0f);
    if (!openTable(first, second, status)) {
        if (status > 0) CATERR("readparb");
        return;
    }
    const int32_t fields = TLV::requestFields(kThicknessFields);
    // A record that stops the reading ends the job with its message: the
    // bar goes as the job goes.
    WorkJob job(captionOf(DBASE::TABLE.fileName));
    // Indexed by layer number from 1; slot 0 stays unused.
    std::array<int32_t, kLayers + 1> count{};
    std::array<double, kLayers + 1> sum{};
    const int32_t n = DBASE::TABLE.recordCount;
    for (int32_t i = 1; i <= n; ++i) {
        TLV::DBREADER(i, fields, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            // Callers test for status > 0, so a negative reading status is turned into 1 to count
            // as a failure.
            if (status <= 0) status = 1;
            return CATERR("readparb");
        }
        job.step(0.1f + 100.0f * static_cast<float>(i) / static_cast<float>(n));
        std::string com = FIXEDTEXT::trimRight(field(kThicknessFields.slot("com")).textValue);
        UNCAPSLK(com);
        if (com == "muster") continue;
        const int32_t mg = field(kThicknessFields.slot("mg")).intValue;
        const float s = static_cast<float>(field(kThicknessFields.slot("m1")).realValue) +
                        static_cast<float>(field(kThicknessFields.slot("m2")).realValue) +
                        static_cast<float>(field(kThicknessFields.slot("m3")).realValue);
        // Cells where the layer is absent are left out of the count as well as the sum, so they do
        // not pull the mean down. The range test also guards the array index.
        if (s > 0.0f && mg >= 1 && mg <= kLayers) {
            ++count[static_cast<size_t>(mg)];
            sum[static_cast<size_t>(mg)] += s;
        }
    }
    job.finish();
    int32_t closing = 0;
    if (DBASE::TABLE.state == DBASE::kStateOpen) TLV::DBCLOS(closing);
    const int32_t most = *std::max_element(count.begin() + 1, count.end());
    // A layer found in fewer than 5 percent of the cells of the best represented layer gets no
    // reference. With most = 200 the limit is 10: a layer counted 8 times gets 0, one counted 12
    // times gets its mean.
    const double least = 0.05 * most;
    for (int32_t l = 1; l <= kLayers; ++l) {
        const int32_t c = count[static_cast<size_t>(l)];
        // The test for c == 0 is needed beside the limit: when no row counted, least is 0 too, and
        // 0 < 0 would let the division by zero through.
        reference[static_cast<size_t>(l)] = c == 0 || c < least ? 0.0f : static_cast<float>(sum[static_cast<size_t>(l)] / c);
    }
}

// Pairs successive rows of one name into bands, then reads the table once and, for each cell
// centre inside a band, appends a CellChange to the run and passes the cell's outline to ISOBLKWT.
// Returns with status 0 when there is nothing to scan.
void READPARA(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position, const GridScan& scan,
              int32_t& status) {
    status = 0;
    MiningRun& run = miningRun();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("readpara");
    };
    const int32_t c = scan.columns, r = scan.rows;
    if (c < 1 || r < 1) return;
    const Lines lines = gridLines(scan.grid, c, r);
    const double X0 = lines.x.front(), Xc = lines.x.back(), Y0 = lines.y.front(), Yr = lines.y.back();
    // One cell size serves the whole grid: from 0 to 500 with 10 columns, e is 50.
    const double e = (Xc - X0) / c, f = (Yr - Y0) / r;
    // 1. The grid's part of the box.
    const double xlo = std::max(X0, scan.xmin), xhi = std::min(Xc, scan.xmax);
    const double ylo = std::max(Y0, scan.ymin), yhi = std::min(Yr, scan.ymax);
    if (xhi <= xlo || yhi <= ylo) return;
    // 2. Is there a cell of the grid inside the box at all?
    bool needed = false;
    // Stops at the first centre strictly inside the box that TGBFOTHR does not exclude, so a grid
    // without one is left before its table is opened. The box decides only this; table rows are
    // chosen by the bands further down.
    for (int32_t k = 1; k <= r && !needed; ++k) {
        const double cy = (lines.y[static_cast<size_t>(k - 1)] + lines.y[static_cast<size_t>(k)]) / 2;
        for (int32_t l = 1; l <= c && !needed; ++l) {
            const double cx = (lines.x[static_cast<size_t>(l - 1)] + lines.x[static_cast<size_t>(l)]) / 2;
            needed = xlo < cx && cx < xhi && ylo < cy && cy < yhi && !TGBFOTHR(scan.grid, cx, cy);
        }
    }
    if (!needed) return;
    // 3. The reference thicknesses.
    READPARB(scan.grid, scan.first, scan.second, status);
    // READPARB opens and closes the table itself and must be done before it is opened again below.
    // A missing table gives status 0 here and ends the scan quietly at the second opening.
    if (status > 0) return fail();
    // The bands of the pairs of successive rows of one name.
    struct Band {
        int32_t first = 0;  // the pair's first row (1-based)
        std::vector<double> x, y;
        double xmin = 0, xmax = 0, ymin = 0, ymax = 0;  // the box of its points
    };
    std::vector<Band> bands;
    const int32_t nrows = static_cast<int32_t>(run.rows.size());
    // Rows of one name must be neighbours to form a pair: A, A, A gives the pairs 1-2 and 2-3,
    // while A, B, A gives none.
    for (int32_t k = 1; k < nrows; ++k) {
        const ProgressRow& a = run.rows[static_cast<size_t>(k - 1)];
        const ProgressRow& b = run.rows[static_cast<size_t>(k)];
        if (FIXEDTEXT::isBlank(a.name) || a.name != b.name) continue;
        Band band;
        // As k is the 1-based number of the first row, it is also the 0-based index of the second;
        // run.rows[band.first] below relies on this.
        band.first = k;
        for (int32_t p = 0; p < a.leadingPoints(); ++p) {
            band.x.push_back(a.x[static_cast<size_t>(p)]);
            band.y.push_back(a.y[static_cast<size_t>(p)]);
        }
        // The second outline is added backwards, so the ring runs out along one outline and
        // returns along the other. Added forwards, the two connecting sides could cross.
        // Coordinates at or below -5.0e37 mark unused points.
        for (int32_t p = kOutlinePoints - 1; p >= 0; --p) {
            if (b.x[static_cast<size_t>(p)] <= -5.0e37) continue;
            band.x.push_back(b.x[static_cast<size_t>(p)]);
            band.y.push_back(b.y[static_cast<size_t>(p)]);
        }
        // The box below dereferences the smallest and largest element, which an empty list does
        // not have.
        if (band.x.empty()) continue;
        band.xmin = *std::min_element(band.x.begin(), band.x.end());
        band.xmax = *std::max_element(band.x.begin(), band.x.end());
        band.ymin = *std::min_element(band.y.begin(), band.y.end());
        band.ymax = *std::max_element(band.y.begin(), band.y.end());
        bands.push_back(std::move(band));
    }
    // 4. The table.
    if (!openTable(scan.first, scan.second, status)) {
        if (status > 0) return fail();
        return;
    }
    const int32_t fields = TLV::requestFields(kParameterFields);
    // A record that stops the reading ends the job with its message: the
    // bar goes as the job goes.
    WorkJob job(captionOf(DBASE::TABLE.fileName));
    const int32_t n = DBASE::TABLE.recordCount;
    double lastX = 0.0, lastY = 0.0;
    // Blank names form no band, so this blank start differs from the first name met, and the first
    // cell is drawn even if it lies at 0, 0.
    std::string lastName(12, ' ');
    int32_t rememberedIs = 0, rememberedJz = 0;
    float fillBase = 0.0f;
    auto put = [&](int32_t np, int32_t pen, float value, int32_t colour, int32_t type, int32_t kind,
                   std::string_view text, std::span<const double> x, std::span<const double> y) {
        TLV::ISOBLKWT(xs, ys, position, {np, pen, value, colour, type, kind, std::string(text)}, x, y, capacity,
                      status);
        return status <= 0;
    };
    // For failures while the table is open: it is discarded first, then the error is reported.
    auto abandon = [&] {
        DBASE::DBDISCARD();
        fail();
    };
    for (int32_t i = 1; i <= n; ++i) {
        TLV::DBREADER(i, fields, status);
        if (status != 0) return abandon();
        job.step(0.1f + 100.0f * static_cast<float>(i) / static_cast<float>(n));
        if (templateRow()) continue;
        constexpr const auto& P = kParameterFields;
        const int32_t is = field(P.slot("is")).intValue, jz = field(P.slot("jz")).intValue,
                      mg = field(P.slot("mg")).intValue;
        const float zu = static_cast<float>(field(P.slot("zu")).realValue);
        const float T = static_cast<float>(field(P.slot("m1")).realValue) +
                        static_cast<float>(field(P.slot("m2")).realValue) +
                        static_cast<float>(field(P.slot("m3")).realValue);
        const float M = run.thicknessOf(scan.grid, mg);
        // A row without thickness is kept if its layer has a reference thickness, since it may be
        // a place to refill.
        if (!(T > 0.0f || M != 0.0f)) continue;
        const double x = field(P.slot("x")).realValue, y = field(P.slot("y")).realValue;
        // The table gives the cell's lower corner, while the tests need its centre: x = 100 with e
        // = 50 gives cx = 125.
        const double cx = x + e / 2, cy = y + f / 2;
        if (TGBFOTHR(scan.grid, cx, cy) || nrows < 2) continue;
        if (is == c + 1 || jz == r + 1) continue;  // the closing column and row of the table
        const int32_t ke1 = field(P.slot("ke1")).intValue;
        const double kf1 = field(P.slot("kf1")).realValue;
        // The conductivity may be split into mantissa and decimal exponent: kf1 = 2.5 with ke1 =
        // -4 gives 0.00025.
        const float K = ke1 == 0 ? static_cast<float>(kf1) : static_cast<float>(kf1 * std::pow(10.0, ke1));
        // The search does not stop at the first hit: a cell inside several bands yields a change
        // for each one that accepts its layer.
        for (const Band& band : bands) {
            // A centre outside the band's box is outside the band (the test
            // of the polygon looks at the box's edges only within 1e-5).
            if (cx < band.xmin - 1.0e-3 || cx > band.xmax + 1.0e-3 || cy < band.ymin - 1.0e-3 ||
                cy > band.ymax + 1.0e-3)
                continue;
            if (!TLV::INPOLYD(cx, cy, band.x, band.y, static_cast<int32_t>(band.x.size()))) continue;
            const ProgressRow& later = run.rows[static_cast<size_t>(band.first)];
            // A positive kf in the later row selects the dump case, limited to that row's own
            // layers; otherwise layers 1 to scan.layers count.
            const bool dump = later.kf > 0.0f;
            const int32_t lo = dump ? later.firstLayer : 1, hi = dump ? later.lastLayer : scan.layers;
            if (mg < lo || mg > hi) continue;
            CellChange entry;
            if (T > 0.0f) {
                entry.bottom = zu;
                entry.thickness = T;
                entry.gwl = FIXEDTEXT::fit(field(P.slot("gwl")).textValue, 4);
                // Kept for rows without thickness, which take over the gwl of the last accepted
                // layer that had one.
                run.carriedGwl = entry.gwl;
                // The first accepted layer with thickness at a new column and row sets the fill
                // base to its top; further layers there do not raise or lower it. The result
                // therefore depends on the order of the table's rows.
                if (is != rememberedIs || jz != rememberedJz) {
                    rememberedIs = is;
                    rememberedJz = jz;
                    fillBase = zu + T;
                }
                // The sign tells the two cases apart: positive is the dump's conductivity,
                // negative the cell's own, so K = 0.00025 is stored as -0.00025.
                entry.kf = dump ? later.kf : -K;
            } else {
                fillBase = 0.0f;
                if (!(dump && later.firstLayer <= mg && mg <= std::max(later.firstLayer, later.lastLayer) && M > 0.0f))
                    continue;
                // The layer has no bottom of its own here, so kRefill stands in its place and the
                // reference thickness replaces the missing one.
                entry.bottom = kRefill;
                entry.thickness = M;
                entry.gwl = run.carriedGwl;
                entry.kf = later.kf;
            }
            entry.name = later.name;
            entry.com = later.com;
            entry.date = later.date;
            entry.level = later.level;
            entry.isoth = later.isoth;
            entry.firstLayer = later.firstLayer;
            entry.lastLayer = later.lastLayer;
            if (run.igwf)
                entry.igwf = later.igwf;
            else
                entry.gwr = later.gwr;
            entry.fillBase = fillBase;
            entry.x = x;
            entry.y = y;
            entry.magnifier = scan.grid;
            entry.column = is;
            entry.row = jz;
            entry.layer = mg;
            // INDEXPK gets copies, so is, jz and mg remain as read for the bands still to come.
            int32_t g = scan.grid, ci = is, cj = jz, cl = mg;
            TLV::INDEXPK(1, entry.cell, g, ci, cj, cl);
            if (!appendChange(entry, status)) return abandon();
            // The cell drawn, coloured by the pair.
            if (x != lastX || y != lastY || later.name != lastName) {
                // Pens change after eight pairs and colours 2 to 9 repeat within them: W = 10
                // gives pen 40 and colour 3. With more than 40 rows the number wraps, and pair 40
                // becomes 0 with pen 20 and colour 0.
                int32_t W = band.first;
                if (nrows > 40) W = W % 40;
                const int32_t pen = W <= 8 ? 20 : W <= 16 ? 40 : W <= 24 ? 60 : W <= 32 ? 80 : 100;
                const int32_t colour = W == 0 ? 0 : 2 + (W - 1) % 8;
                if (later.name != lastName) {
                    lastName = later.name;
                    if (run.legend) {
                        // Cleared before the call, so the legend entry, a block without points
                        // carrying three characters of the name, is written once for each time the
                        // flag is set.
                        run.legend = false;
                        if (!put(0, 0, 0.0f, 0, 0, -1, later.name.substr(0, 3), {}, {})) return abandon();
                    }
                }
                const double px[5] = {x, x + e, x + e, x, x}, py[5] = {y, y, y + f, y + f, y};
                if (!put(5, pen, -1.0e38f, colour, 0, 1, later.name, px, py)) return abandon();
                // Remembered so that further layers of the same cell, following under the same
                // name, add their changes without drawing the outline again.
                lastX = x;
                lastY = y;
            }
        }
    }
    job.finish();
    // Closing has its own status, so the caller's status keeps the result of the scan.
    int32_t closing = 0;
    if (DBASE::TABLE.state == DBASE::kStateOpen) TLV::DBCLOS(closing);
}

}  // namespace MINING
