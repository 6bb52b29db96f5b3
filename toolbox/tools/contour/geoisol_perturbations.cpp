// Perturbation lines of the contour map tool: the lines of the map's
// perturbation file and the perturbed element faces of the saved run cut
// the links of the contour grid, and the faces are drawn as a layer.
#include <algorithm>
#include <array>
#include <bit>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/contours/contour_nodes.h"
#include "foundation/contours/perturbation_file.h"
#include "geoisol_nodes.h"
#include "toolbox/graphics/modstruct.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_progress.h"

namespace GEOISOL {

namespace {

// The tool box's appender in the shape the shared layer writer calls.
void appendLine(std::string_view file, int32_t np, int32_t pen, float value, int32_t colour, int32_t type,
                int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
                int32_t& status) {
    TLV::ISOBLNAP(file, np, pen, value, colour, type, kind, text, x, y, status);
}

// Negative counts become 0 before the cast, since a negative int32_t cast to size_t would turn
// into a huge node count. Callers take spans of nodes, nx and ny entries only after this test has
// passed, because first() with more than a span holds is undefined.
bool gridFits(std::span<uint8_t> px, std::span<uint8_t> py, int32_t nx, int32_t ny,
              std::span<const double> gx, std::span<const double> gy) {
    const size_t nodes = static_cast<size_t>(std::max(nx, 0)) * static_cast<size_t>(std::max(ny, 0));
    return nx >= 1 && ny >= 1 && px.size() >= nodes && py.size() >= nodes &&
           gx.size() >= static_cast<size_t>(nx) && gy.size() >= static_cast<size_t>(ny);
}

// Reports the size of the two flag arrays in units of 1024 bytes, plus 1. The product starts from
// 2.0, so it runs in double and cannot overflow int32_t; the clamp keeps the number within 1 to
// 99999. A grid of 1000 by 1000 gives 2000000 / 1024 + 1 = 1954.1, shown as 1954.
void gridTooSmall(int32_t nx, int32_t ny, int32_t& status) {
    CatValues v;
    const double bytes = 2.0 * std::max(nx, 0) * std::max(ny, 0);
    v.i(static_cast<int32_t>(std::clamp(bytes / 1024.0 + 1.0, 1.0, 99999.0)));
    CATMESS("GEOISOL", 10, v, status);
    // Callers take a status above 0 as failure, so one is forced here whatever the message call
    // left.
    if (status <= 0) status = 1;
}

}  // namespace

void ISOSTOER(std::span<uint8_t> px, std::span<uint8_t> py, int32_t nx, int32_t ny,
              std::span<const double> gx, std::span<const double> gy, int32_t selector,
              std::span<double> pointX, std::span<double> pointY, int32_t capacity, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isostoer");
    };
    if (!gridFits(px, py, nx, ny, gx, gy)) {
        gridTooSmall(nx, ny, status);
        return fail();
    }
    const size_t nodes = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    // The flags are cleared before the file name is even built, so a map without a file ends with
    // no link cut. ISOSTOXY only adds flags; where both are used on the same arrays, this routine
    // has to run first or it wipes the face cuts.
    std::fill_n(px.begin(), nodes, 0);
    std::fill_n(py.begin(), nodes, 0);
    const std::span<const double> GX = gx.first(static_cast<size_t>(nx)),
                                  GY = gy.first(static_cast<size_t>(ny));
    std::string folder;
    int32_t sp = 0, blk = 0;
    // The folder has to be known before the file name can be put together; a failure here leaves
    // both flag arrays cleared.
    TLV::FILENAME("geoout", folder, sp, blk, status);
    if (status > 0) return fail();
    const std::string file =
        CONTOUR_NODES::perturbationFileName(INSTALL.projectCode, selector, folder, INSTALL.pathSeparator);
    // The reader fills at most the capacity and the buffers' sizes.
    const size_t room = std::min({static_cast<size_t>(std::max(capacity, 0)), pointX.size(), pointY.size()});
    int32_t pen = 0, first = 0, second = 0, kind = 0;
    float value = 0.0f;
    std::string text;
    const char* caption = INSTALL.language == 1 ? "Perturbations " : "Stoerungen    ";
    // Both callbacks capture locals of this call by reference, so the client must not outlive it.
    // The reader hands the point count back as its result and its failure through s; the other
    // fields of an element land in locals that nothing here uses.
    const CONTOUR_NODES::PerturbationFileClient client{
        .readElement =
            [&](std::string& name, std::span<double> x, std::span<double> y, int32_t& s) {
                int32_t np = 0;
                TLV::ISOBLNRD(name, np, pen, value, first, second, kind, text, x, y, s);
                return np;
            },
        .progress = [&](float percent) { TLV::GEOWORK(caption, percent); }};
    if (!CONTOUR_NODES::cutByPerturbationFile(file, client, px.first(nodes), py.first(nodes), GX, GY,
                                              pointX.first(room), pointY.first(room), kCutFlag, status))
        return fail();
}

void ISOSTOXY(const NodeGrid& grid, const LayerTable& layerTable, std::span<const CellRecord> keys,
              std::span<const CellGeometry> geometry, float threshold, bool draw, bool cut, int32_t& status) {
    const std::span<uint8_t> px = grid.px, py = grid.py;
    const int32_t nx = grid.nx, ny = grid.ny;
    const std::span<const double> gx = grid.gx, gy = grid.gy;
    // Each record is three 4-byte words: the element number as an integer, then two factors stored
    // as the bit patterns of floats.
    const std::vector<std::array<int32_t, 3>>& table = TLV::STRUCTURE.perturbation;
    // This return, like a full successful pass, does not set status to 0; the caller has to pass
    // it in initialised.
    if (table.empty()) return;
    if (!gridFits(px, py, nx, ny, gx, gy)) {
        gridTooSmall(nx, ny, status);
        CATERR("isostoxy");
        return;
    }
    const size_t nodes = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    const std::span<const double> GX = gx.first(static_cast<size_t>(nx)),
                                  GY = gy.first(static_cast<size_t>(ny));
    // An element number is valid only if both tables hold it, so the shorter one sets the limit.
    const size_t n = std::min(keys.size(), geometry.size());
    size_t fill = 0;
    // The store is made ready for the whole table before the first record is read, and fill then
    // travels through every append. Without draw the lines kept earlier stay as they are.
    if (draw && !CONTOUR_NODES::rebuildFaceLines(NODE_VALUES.faceX, NODE_VALUES.faceY, table.size())) {
        CatValues v;
        // The message number counts 64 per record, divided by 1024, plus 1, with 99999 as the
        // ceiling: 1000 records give 63.5, shown as 63.
        v.i(static_cast<int32_t>(std::min(64.0 * static_cast<double>(table.size()) / 1024.0 + 1.0, 99999.0)));
        CATMESS("GEOISOL", 10, v, status);
        if (status <= 0) status = 1;
        CATERR("isostoxy");
        return;
    }
    std::array<double, 3> lx{}, ly{};
    for (const std::array<int32_t, 3>& record : table) {
        // A record of an element the tables do not hold is passed over.
        const int32_t element = record[0];
        // Element numbers are 1-based. The test for values below 1 comes first, as a negative
        // number cast to size_t would no longer look small.
        if (element < 1 || static_cast<size_t>(element) > n) continue;
        const size_t e = static_cast<size_t>(element - 1);
        // The layer word may be negated for elements of the map's range, while the layer table is
        // asked with the positive number.
        int32_t magnifier = keys[e].refinement, layer = std::abs(keys[e].layer);
        // A negative magnifier marks a packed key in the second word. Unpacking replaces both
        // magnifier and layer, so it must come before the layer table is asked.
        if (magnifier < 0) {
            int32_t key = keys[e].column, column = 0, row = 0;
            TLV::INDEXPK(2, key, magnifier, column, row, layer);
        }
        if (!layerTable.selected(layer, magnifier)) continue;
        // bit_cast reads the stored words as the floats they are; a numeric conversion would turn
        // the bit pattern into a meaningless large number.
        const int32_t np = CONTOUR_NODES::perturbationFaceLine(
            geometry[e], std::bit_cast<float>(record[1]), std::bit_cast<float>(record[2]), threshold, lx, ly);
        if (np == 0) continue;
        // lx and ly are reused from record to record, so only the first np points belong to this
        // face line; the rest may be left over from an earlier one.
        const std::span<const double> lineX(lx.data(), static_cast<size_t>(np)),
            lineY(ly.data(), static_cast<size_t>(np));
        // Drawing and cutting are independent: a line can be kept, cut links, or do both in the
        // same pass.
        if (draw) CONTOUR_NODES::appendFaceLine(NODE_VALUES.faceX, NODE_VALUES.faceY, fill, lineX, lineY);
        if (cut)
            CONTOUR_NODES::cutCrossedLinks(px.first(nodes), py.first(nodes), GX, GY, lineX, lineY, kCutFlag);
    }
}

void ISOSTOXYD(std::string_view file, bool draw, int32_t colour, int32_t& status) {
    status = 0;
    // With nothing to draw the file is not touched and status stays 0.
    if (!draw || NODE_VALUES.faceX.empty()) return;
    const std::string name = CONTOUR_NODES::layerFileBeside(file, "iso.lin", INSTALL.pathSeparator);
    // The German title carries its umlaut as the single Latin-1 byte F6, not as UTF-8.
    CONTOUR_NODES::writeFaceLines(name, NODE_VALUES.faceX, NODE_VALUES.faceY, colour,
                                  INSTALL.language == 1 ? "Perturbations" : "St\xF6rungen", &appendLine,
                                  status);
    if (status > 0) CATERR("isostoxyd");
}

}  // namespace GEOISOL
