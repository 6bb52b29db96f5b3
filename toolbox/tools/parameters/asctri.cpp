/*
 * Builds the triangle table and the closed outline of a regular raster in memory and writes each
 * to its own file. ASCTRI is the entry: rasterTriangles gives it the nodes and neighbours, which
 * it copies into the caller's arrays and writes record by record. Only when the triangle file is
 * complete does rasterOutline supply the polyline for the line graphic. Both helpers work from the
 * raster's size alone or with its extent, and give empty vectors for fewer than two nodes in a
 * direction.
 */
#include "asctri.h"

#include <filesystem>
#include <string>

#include "foundation/formats/binread.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/formats/lake_files_layout.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {

void rasterTriangles(int32_t nx, int32_t ny, std::vector<std::array<int32_t, 3>>& nodes,
                     std::vector<std::array<int32_t, 3>>& neighbours) {
    nodes.clear();
    neighbours.clear();
    if (nx < 2 || ny < 2) return;
    const size_t count = 2 * static_cast<size_t>(nx - 1) * static_cast<size_t>(ny - 1);
    nodes.reserve(count);
    neighbours.reserve(count);
    for (int32_t j = 1; j <= ny - 1; ++j) {
        for (int32_t i = 1; i <= nx - 1; ++i) {
            const int32_t n = (j - 1) * nx + i;
            const int32_t q = (j - 1) * (nx - 1) + i;
            // In a 3 x 3 raster, cell i = 2, j = 1 has n = 2 and q = 2. Triangle 3 is (2, 5, 3)
            // with neighbours (2, 4, 0), triangle 4 is (3, 5, 6) with neighbours (3, 7, 0). The
            // order of the push_backs is the numbering that the neighbours refer to.
            nodes.push_back({n, n + nx, n + 1});
            neighbours.push_back({i == 1 ? 0 : 2 * q - 2, 2 * q, j == 1 ? 0 : 2 * (q - nx + 1)});
            nodes.push_back({n + 1, n + nx, n + nx + 1});
            neighbours.push_back({2 * q - 1, j == ny - 1 ? 0 : 2 * (q + nx - 1) - 1, i == nx - 1 ? 0 : 2 * q + 1});
        }
    }
}

void rasterOutline(int32_t nx, int32_t ny, double xmin, double xmax, double ymin, double ymax,
                   std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    if (nx < 2 || ny < 2) return;
    const double dx = (xmax - xmin) / (nx - 1), dy = (ymax - ymin) / (ny - 1);
    for (int32_t k = 0; k < nx; ++k) {
        x.push_back(xmin + k * dx);
        y.push_back(ymin);
    }
    // Each further side starts at k = 1, because its first corner is the last point of the side
    // before. That gives nx + (ny - 1) + (nx - 1) + (ny - 1) points.
    for (int32_t k = 1; k < ny; ++k) {
        x.push_back(xmax);
        y.push_back(ymin + k * dy);
    }
    for (int32_t k = 1; k < nx; ++k) {
        x.push_back(xmax - k * dx);
        y.push_back(ymax);
    }
    for (int32_t k = 1; k < ny; ++k) {
        x.push_back(xmin);
        y.push_back(ymax - k * dy);
    }
    // The corners exactly, whatever the sums left.
    x[static_cast<size_t>(nx - 1)] = xmax;
    // For 3 x 3 nodes the corners stand at indices 2, 4, 6 and 8; the last repeats the first,
    // which closes the line.
    y[static_cast<size_t>(nx + ny - 2)] = ymax;
    x[static_cast<size_t>(2 * nx + ny - 3)] = xmin;
    x.back() = xmin;
    y.back() = ymin;
}

void ASCTRI(std::string_view baseName, std::span<int32_t> nodes, std::span<int32_t> neighbours, int32_t nx,
            int32_t ny, double xmin, double xmax, double ymin, double ymax, int32_t& status) {
    status = 0;
    const bool en = english();
    auto fail = [&] {
        status = status > 0 ? status : 1;
        CATERR("asctri");
    };
    std::vector<std::array<int32_t, 3>> tn, tb;
    rasterTriangles(nx, ny, tn, tb);
    const size_t count = tn.size();
    // The caller's room: the triangle table as the triples it holds.
    if (nodes.size() < 3 * count || neighbours.size() < 3 * count) {
        pathMessage("TLVTOOLS", 30, std::string(baseName), status);
        return fail();
    }
    // The caller's arrays get the triples one after another; the file below is written from tn and
    // tb.
    for (size_t t = 0; t < count; ++t)
        for (size_t k = 0; k < 3; ++k) {
            nodes[3 * t + k] = tn[t][k];
            neighbours[3 * t + k] = tb[t][k];
        }

    std::string geoout;
    if (!folderOf("geoout", geoout, status)) return fail();
    std::string stem = FIXEDTEXT::trimRight(baseName);
    stem = stem.substr(0, stem.size() >= 3 ? stem.size() - 3 : 0);
    // With ec the call does not throw. The result is not looked at here, so a folder that is
    // missing shows up only when the file is written.
    std::error_code ec;
    std::filesystem::create_directories(geoout + "result", ec);
    std::filesystem::create_directories(geoout + "isoline", ec);

    const std::string tri = geoout + "result/" + stem + "tri";
    BINWRITE(tri, LAKEFILES::triangulationHead({static_cast<int32_t>(count), nx * ny, 0, 0, 0}), status);
    if (status != 0) return fail();
    const std::string caption = "Write " + stem + "tri";
    GEOWORK(caption, 0.0f);
    for (size_t t = 0; t < count; ++t) {
        BINWRITE(tri, LAKEFILES::triangleRecord(tn[t], tb[t]), status);
        if (status != 0) {
            GEOWORK(caption, 100.0f);
            return fail();
        }
        // The division is in whole numbers: with 1000 triangles the first gives 0, and the added
        // 0.1 keeps it apart from the opening call's 0.
        GEOWORK(caption, static_cast<float>((t + 1) * 100 / count) + 0.1f);
    }
    GEOWORK(caption, 100.0f);
    BINWRITE(tri, "#eof", status);
    if (status != 0) return fail();
    DAFFIRM(TLV::shownName(tri) + (en ? " saved" : " gespeichert"), 1);

    std::vector<double> x, y;
    rasterOutline(nx, ny, xmin, xmax, ymin, ymax, x, y);
    const std::string con = geoout + "isoline/" + stem + "con";
    int32_t pen = 1;
    ISOBLNWT(con, static_cast<int32_t>(x.size()), pen, 1e38f, 1, 0, 0, std::string(32, ' '), x, y, status);
    // Made only after the outline went out well, so that this call cannot overwrite the status of
    // a failure.
    if (status == 0) ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, "", {}, {}, status);
    if (status != 0) return fail();
    DAFFIRM(TLV::shownName(con) + (en ? " saved" : " gespeichert"), 1);
}

}  // namespace TLV
