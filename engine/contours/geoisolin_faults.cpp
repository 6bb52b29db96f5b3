// Faults as barriers of the contour grid: the fault file of the layer and
// the faulted faces of the model, recorded as flags on the grid edges they
// cross, and the face lines drawn into the combined layer file.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/contours/contour_nodes.h"
#include "foundation/contours/perturbation_file.h"
#include "contour_services.h"
#include "contour_state.h"
#include "contour_steps.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "isolines.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

namespace {

// The edge test along one direction: a the coordinates along the edge, c
// the other ones (the shared test; a polyline along the edge crosses it at
// the edge's end that lies on it).
bool polylineCuts(double a1, double a2, double c0, std::span<const double> pa, std::span<const double> pc,
                  double& at) {
    return CONTOURGRID::polylineCrossesEdge(a1, a2, c0, pa, pc, CONTOURGRID::CollinearPoint::kEdgeEnd, at);
}

}  // namespace

// Intersects the polyline with a grid edge that runs in x from x1 to x2 at the height y0. The test
// yields the position along the edge as xs, and ys is simply that of the edge. Without a crossing
// ys is not set, so the point may be read only after true.
bool SCHNITTX(double x1, double x2, double y0, std::span<const double> px, std::span<const double> py, double& xs,
              double& ys) {
    if (!polylineCuts(x1, x2, y0, px, py, xs)) return false;
    ys = y0;
    return true;
}

// The same test with the axes exchanged: along an edge in y the polyline's y values are the
// running coordinate, so py goes before px and the position found is ys.
bool SCHNITTY(double x0, double y1, double y2, std::span<const double> px, std::span<const double> py, double& xs,
              double& ys) {
    if (!polylineCuts(y1, y2, x0, py, px, ys)) return false;
    xs = x0;
    return true;
}

// Both flag arrays are cleared before any return, so a layer without a fault file ends with status
// 0 and no barriers. ISOSTOXY does not clear them and has to run afterwards; in the other order
// its barriers would be erased.
void ISOSTOER(std::span<uint8_t> faultX, std::span<uint8_t> faultY, std::span<const double> gx,
              std::span<const double> gy, int32_t layer, std::span<double> px, std::span<double> py,
              int32_t& status) {
    status = 0;
    std::fill(faultX.begin(), faultX.end(), 0);
    std::fill(faultY.begin(), faultY.end(), 0);
    auto fail = [&] {
        // FILENAME may report a problem with a negative status, while the job takes only a
        // positive one as failure.
        if (status <= 0) status = 4;
        CATERR("isostoer");
    };
    // The file: <geoout>/isoline/<code><layer>.sto.
    std::string folder;
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status != 0) return fail();
    const std::string file =
        CONTOUR_NODES::perturbationFileName(INSTALL.projectCode, layer, folder, INSTALL.pathSeparator);
    // Without a reader only a missing file passes (a file whose presence
    // cannot be told is reported by the cut before it reads).
    std::error_code ec;
    const bool there = std::filesystem::exists(file, ec);
    if (!ec && !there) return;
    if (!ec && CONTOUR_SERVICES.readElement == nullptr) return CONTOUR::missingStep("isoblnrd");
    const char* caption = INSTALL.language == 1 ? "Perturbations" : "Stoerungen";
    LineElementHeader element;
    const CONTOUR_NODES::PerturbationFileClient client{
        .readElement =
            [&](std::string& name, std::span<double> x, std::span<double> y, int32_t& s) {
                CONTOUR_SERVICES.readElement(name, element, x, y, s);
                return element.np;
            },
        .progress = [&](float percent) { GEOWORK(caption, percent); }};
    if (!CONTOUR_NODES::cutByPerturbationFile(file, client, faultX, faultY, gx, gy, px, py, 1, status)) return fail();
}

// Works in two passes: the first gathers the cells with a fault factor on a face, the second turns
// those of selected layers into face lines, which are drawn, used as barriers, or both.
void ISOSTOXY(std::span<uint8_t> faultX, std::span<uint8_t> faultY, std::span<const double> gx,
              std::span<const double> gy, const LayerSelection& selection, std::span<const CellRecord> cells,
              std::span<const CellGeometry> geometry, float threshold, bool draw, bool barriers,
              const FaultFactors& factors, int32_t& status) {
    const auto& [divindst, pavsto, pavindst] = factors;
    status = 0;
    // The fault elements: element, x-face factor, y-face factor.
    struct FaultElement {
        size_t cell;
        float x, y;
    };
    std::vector<FaultElement> list;
    // The shortest array sets the limit, so that every index k below is valid in all four;
    // divindst holds eight entries per cell.
    const size_t n = std::min({cells.size(), geometry.size(), divindst.size() / 8, pavindst.size()});
    // Looks through count entries of pavsto from the 1-based position first; positions outside the
    // array are skipped. A factor of 1 means no fault, as does one above the threshold. The last
    // match wins, not the smallest: with a threshold of 0.1 the entries 0.02, 0.05, 1 give 0.05.
    auto factor = [&, &pavsto = pavsto](int64_t first, int64_t count) {
        float found = 1.0f;
        for (int64_t p = first; p < first + count; ++p) {
            if (p < 1 || static_cast<size_t>(p) > pavsto.size()) continue;
            const float f = pavsto[static_cast<size_t>(p - 1)];
            if (f != 1.0f && f <= threshold) found = f;
        }
        return found;
    };
    try {
        for (size_t k = 0; k < n; ++k) {
            // Entries 1 and 2 of the cell's record count its x-face and y-face factors, negative
            // counts being taken as none. The y-face factors follow directly after the x-face
            // ones: with p = 5, a = 2 and b = 1 the x faces use positions 5 and 6 and the y faces
            // position 7.
            const int64_t a = std::max(divindst[8 * k + 1], 0), b = std::max(divindst[8 * k + 2], 0);
            const int64_t p = pavindst[k];
            const float fx = factor(p, a), fy = factor(p + a, b);
            if (fx != 1.0f || fy != 1.0f) list.push_back({k, fx, fy});
        }
    } catch (const std::exception&) {
        ERRORLOGMOD::OUTMESS(" Not enough memory for the fault elements");
        status = 12;
        CATERR("isostoxy");
        return;
    }
    if (list.empty()) return;
    std::vector<double>& FX = CONTOUR_STATE.faultLineX;
    std::vector<double>& FY = CONTOUR_STATE.faultLineY;
    // Each element adds at most one line, so the length of the list is an upper limit even though
    // elements of unselected layers drop out below.
    if (draw && !CONTOUR_NODES::rebuildFaceLines(FX, FY, list.size())) {
        ERRORLOGMOD::OUTMESS(" Not enough memory for the fault lines");
        status = 12;
        CATERR("isostoxy");
        return;
    }
    size_t slot = 0;
    std::array<double, 3> lx{}, ly{};
    for (const FaultElement& f : list) {
        int32_t level = 0, layer = 0;
        cellLevelAndLayer(cells[f.cell], level, layer);
        if (!selection.selected(level, layer)) continue;
        const CellGeometry& g = geometry[f.cell];
        const int32_t np = CONTOUR_NODES::perturbationFaceLine(g, f.x, f.y, threshold, lx, ly);
        if (np == 0) continue;
        const std::span<const double> line_x(lx.data(), static_cast<size_t>(np));
        const std::span<const double> line_y(ly.data(), static_cast<size_t>(np));
        // Drawing and blocking are independent switches: a fault can appear on the map without
        // interrupting the contours, or interrupt them unseen.
        if (draw) CONTOUR_NODES::appendFaceLine(FX, FY, slot, line_x, line_y);
        if (barriers) CONTOUR_NODES::cutCrossedLinks(faultX, faultY, gx, gy, line_x, line_y, 1);
    }
}

// Writes the face lines that ISOSTOXY left in CONTOUR_STATE, so it depends on that routine having
// run with draw set.
void ISOSTOXYD(std::string_view file, bool draw, int32_t colour, int32_t& status) {
    status = 0;
    const std::vector<double>& FX = CONTOUR_STATE.faultLineX;
    const std::vector<double>& FY = CONTOUR_STATE.faultLineY;
    if (!draw || FX.empty()) return;
    const std::string name = CONTOUR_NODES::layerFileBeside(file, "jso.lin", INSTALL.pathSeparator);
    if (CONTOUR_SERVICES.appendElement == nullptr) return CONTOUR::missingStep("isoblnap");
    // The escape is the single Latin-1 byte of the o umlaut; it ends before the r, which is no
    // hexadecimal digit.
    CONTOUR_NODES::writeFaceLines(name, FX, FY, colour, INSTALL.language == 1 ? "Perturbations" : "St\xF6rungen",
                                  CONTOUR_SERVICES.appendElement, status);
    if (status > 0) CATERR("isostoxyd");
}
