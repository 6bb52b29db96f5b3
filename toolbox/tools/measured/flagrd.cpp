/*
 * Samples a triangulated surface onto a regular raster and writes it as an ArcView text or binary
 * grid or as a Surfer grid. Each export asks for the raster in a dialog, checks the work array,
 * settles the path, and only then builds a table in that array giving the triangle for each raster
 * position. The grid writers then fetch their values through a sampler that reads this table, so
 * the array must stay untouched until the file is written. Cell grids take values at cell centres,
 * the Surfer grid at nodes. Leaving a dialog without a usable raster ends the export with status
 * 0.
 */
#include "flagrd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/contours/contour_gridexport.h"
#include "foundation/base/fixedtext.h"
#include "flagri.h"
#include "toolbox/dialog/gridexport.h"
#include "ipolgri.h"
#include "measured_tools.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/messagepath.h"

namespace TLV {

namespace {

constexpr float kNoLevel = -1.0e38f;

// Keeps a positive status that a callee has already set and turns zero or a negative one into 1.
// The result is always false, so a caller can report and leave in one return statement.
bool fail(std::string_view routine, int32_t& status) {
    if (status <= 0) status = 1;
    CATERR(routine);
    return false;
}

// The grid file's path: <geoout>/isoline/<name><extension>.
bool gridPath(std::string_view name, std::string_view extension, std::string& path, std::string_view routine,
              int32_t& status) {
    // The folder text is joined without a separator, so folderOf has to deliver it with a trailing
    // one. The error_code form of create_directories does not throw when the system refuses.
    std::string folder;
    if (!folderOf("geoout", folder, status)) return fail(routine, status);
    folder += "isoline/";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    path = folder + FIXEDTEXT::trimRight(name) + std::string(extension);
    return true;
}

// A ".grd" file of the other kind is replaced only when the user says so.
enum class GrdKind { kNone, kSurfer, kOther };
// Only the first four bytes decide. A file shorter than that keeps zeros in head and counts as
// kOther.
GrdKind grdKind(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return GrdKind::kNone;
    char head[4] = {0, 0, 0, 0};
    in.read(head, 4);
    return std::string(head, 4) == "DSAA" ? GrdKind::kSurfer : GrdKind::kOther;
}
bool mayReplace(const std::string& path, bool surfer) {
    const GrdKind kind = grdKind(path);
    // No question is asked when there is no file to read or when its kind equals the one about to
    // be written.
    if (kind == GrdKind::kNone || (kind == GrdKind::kSurfer) == surfer) return true;
    const bool en = english();
    const std::string held = kind == GrdKind::kSurfer ? (en ? "a Surfer grid" : "ein Surfer-Grid")
                                                      : (en ? "a binary grid" : "ein bin\xE4res Grid");
    return DAFFIRM(path + (en ? " holds " + held + ": replace it?" : " enth\xE4lt " + held + ": ersetzen?"), 3);
}

// Room for the raster's triangle table in the caller's work array.
bool roomFor(int64_t positions, std::span<int32_t> work, std::string_view routine, int32_t& status) {
    // The count is 64-bit because columns times rows can exceed int32_t. The message gives the
    // shortage in units of 1024 bytes at 4 bytes per position, rounded up: 10000 positions in an
    // array of 8000 lack 2000, and (8000 + 1023) / 1024 gives 8. It is capped at 99999.
    if (positions <= static_cast<int64_t>(work.size())) return true;
    CatValues v;
    v.i(static_cast<int32_t>(std::min<int64_t>((4 * (positions - static_cast<int64_t>(work.size())) + 1023) / 1024,
                                               99999)));
    CATMESS("ORVANTIE", 10, v, status);
    return fail(routine, status);
}

const GRIDEXPORT::Progress kProgress = [](std::string_view, float percent) {
    GEOWORK(FIXEDTEXT::fit("Griding", 20), percent);
};

// The points moved so that the raster's lower-left corner is (0, 0).
struct Shifted {
    // The table builders are given cell sizes but no origin, so the points must be moved to the
    // raster's corner beforehand. These are copies; the surface keeps its coordinates. The
    // shortest of x, y and np sets the length, and a negative np counts as 0.
    std::vector<double> x, y;
    Shifted(const TriangulatedSurface& s, double x0, double y0) {
        const size_t n = std::min({s.x.size(), s.y.size(), static_cast<size_t>(std::max(s.np, 0))});
        x.resize(n);
        y.resize(n);
        for (size_t k = 0; k < n; ++k) {
            x[k] = s.x[k] - x0;
            y[k] = s.y[k] - y0;
        }
    }
};

void saved(const std::string& path) { announceSaved(path, 0, {}); }

// The ArcView raster: the dialog (limit 1000 int(capacity / 1000) cells),
// the counts, the cell sizes from the counts.
bool arcRaster(double& xmin, double& xmax, double& ymin, double& ymax, int32_t capacity, GRIDEXPORT::Raster& r) {
    double dx = 0.0, dy = 0.0;
    float level = kNoLevel;
    OPTDLG::GETARCV(xmin, xmax, dx, ymin, ymax, dy, kNoLevel, kNoLevel, level, 1000 * (std::max(capacity, 0) / 1000));
    // The corner values are references, so changes made in the dialog reach the caller even when
    // false is returned here.
    if (!(dx > 0.0 && dy > 0.0)) return false;
    r.ncols = GRIDEXPORT::nearest((xmax - xmin) / dx);
    r.nrows = GRIDEXPORT::nearest((ymax - ymin) / dy);
    // A cell size far above the range rounds to no cell at all: a range of 10 with a size of 25
    // gives 0.4, hence 0 columns.
    if (r.ncols < 1 || r.nrows < 1) return false;
    r.xmin = xmin;
    r.ymin = ymin;
    r.xmax = xmax;
    r.ymax = ymax;
    // The range is kept and the cell size adapts to the whole count. A range of 10 with a size of
    // 0.3 gives 33 columns of about 0.30303.
    r.dx = (xmax - xmin) / static_cast<double>(r.ncols);
    r.dy = (ymax - ymin) / static_cast<double>(r.nrows);
    r.walk = GRIDEXPORT::RasterWalk::kAddition;
    r.measuredValueForms = true;
    return true;
}

// Two cell sizes that agree to the last bits of their doubles are one.
bool square(const GRIDEXPORT::Raster& r) { return std::fabs(r.dx - r.dy) <= 1e-9 * std::max(r.dx, r.dy); }

// The value of a cell centre or node from the triangle table.
GRIDEXPORT::Sampler sampler(const TriangulatedSurface& s, const Shifted& p, std::span<const int32_t> table,
                            const GRIDEXPORT::Raster& r, bool nodes, float lowest) {
    // The surface and the shifted points are captured by reference and the table as a view, so all
    // three must outlive the sampler.
    return [&s, &p, table, r, nodes, lowest](double x, double y, float& value) {
        const double u = (x - r.xmin) / r.dx, v = (y - r.ymin) / r.dy;
        // A cell centre lies mid-cell, so floor finds its cell: with xmin 1000 and dx 10, x = 1025
        // gives 2.5 and column 2. A node lies on a whole number, where a tiny rounding error below
        // it would make floor pick the node before, hence nearest.
        const int64_t i = nodes ? GRIDEXPORT::nearest(u) : static_cast<int64_t>(std::floor(u));
        const int64_t j = nodes ? GRIDEXPORT::nearest(v) : static_cast<int64_t>(std::floor(v));
        if (i < 0 || j < 0 || i >= r.ncols || j >= r.nrows) return false;
        // The table runs row by row from the lower-left corner, and entry 0 means that no triangle
        // covers the position.
        const int32_t t = table[static_cast<size_t>(j * r.ncols + i)];
        const double z = triangleValue(kRasterRule, s.triangles, p.x, p.y, s.z, t, x - r.xmin, y - r.ymin);
        if (t == 0 || z == kRasterRule.outside) return false;
        value = static_cast<float>(z);
        // Interpolation and the cast to float can land slightly under the smallest point value;
        // raising it keeps node values from falling below the minimum handed to the Surfer writer.
        if (nodes && value < lowest) value = lowest;
        return true;
    };
}

void writeCells(bool binary, std::string_view name, const TriangulatedSurface& s, std::span<int32_t> work, int32_t capacity,
                double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status) {
    status = 0;
    const char* routine = binary ? "flagrdab" : "flagrdaa";
    GRIDEXPORT::Raster r;
    if (!arcRaster(xmin, xmax, ymin, ymax, capacity, r)) return;
    // The sizes compared are those recomputed from the counts, so equal sizes entered in the
    // dialog can still differ here when a range is not a multiple of them.
    if (binary && !square(r)) {
        char text[200];
        std::snprintf(text, sizeof text,
                      english() ? "The binary grid has one cell size: cells of %g x %g cannot be written. "
                                  "Please choose square cells."
                                : "Das bin\xE4re Grid hat eine Zellgr\xF6\xDF" "e: Zellen von %g x %g k\xF6nnen nicht "
                                  "geschrieben werden. Bitte quadratische Zellen w\xE4hlen.",
                      r.dx, r.dy);
        DAFFIRM(text, 1);
        return;
    }
    // Removes the last-bit difference that square() tolerates, so that the table and the writer
    // work with identical sizes.
    if (square(r)) r.dy = r.dx;
    if (!roomFor(r.ncols * r.nrows, work, routine, status)) return;
    std::string path;
    if (!gridPath(name, binary ? ".grd" : ".asc", path, routine, status)) return;
    // Asked before the table is built, so a refusal costs no computation and leaves the existing
    // file alone.
    if (binary && !mayReplace(path, false)) return;
    const Shifted p(s, xmin, ymin);
    FLAGRIA(s.triangles, s.ntri, p.x, p.y, work, static_cast<int32_t>(r.ncols), static_cast<int32_t>(r.nrows), r.dx,
            r.dy, status);
    const std::string shown = shortenedPath(path);
    const GRIDEXPORT::Sampler values = sampler(s, p, work, r, false, 0.0f);
    if (binary) {
        GRIDEXPORT::writeArcBinary(path, r, values, kProgress, routine, shown,
                                   [&](int32_t) {
                                       CatValues v;
                                       // The whole raster's size in units of 1024 bytes: 1000 x
                                       // 1000 cells give 3907. The message gets a status of its
                                       // own so that it cannot alter the export's.
                                       v.i(static_cast<int32_t>(std::min<int64_t>((4 * r.ncols * r.nrows + 1023) / 1024, 99999)));
                                       int32_t ignored = 0;
                                       CATMESS("ORVANTIE", 10, v, ignored);
                                   },
                                   status);
    } else {
        GRIDEXPORT::writeArcAscii(path, r, values, kProgress, routine, shown, status);
    }
    if (status != 0) return;
    saved(path);
}

}  // namespace

// Asks for the Surfer raster and turns the steps into node counts. Without two positive steps, nx
// and ny are 0 and dx and dy stay unwritten. level is reset after the dialog, so the caller always
// receives kNoLevel.
void FLAGMX(double& xmin, double& xmax, double& ymin, double& ymax, float /*zmin*/, float /*zmax*/, float& level,
            int32_t& nx, int32_t& ny, int32_t capacity, int32_t& status, double* dx, double* dy) {
    status = 0;
    double sx = 0.0, sy = 0.0;
    level = kNoLevel;
    OPTDLG::GETSURFER(xmin, xmax, sx, ymin, ymax, sy, kNoLevel, kNoLevel, level, std::max(capacity, 0));
    level = kNoLevel;
    nx = ny = 0;
    if (!(sx > 0.0 && sy > 0.0)) return;
    auto count = [](double range, double step) {
        // One node more than there are steps, plus a half for rounding: a range of 104 with step
        // 10 gives 11.9, cut to 11 nodes. The clamp keeps the cast within int32_t.
        return static_cast<int32_t>(std::clamp(range / step + 1.5, 0.0, 2.0e9));
    };
    nx = count(xmax - xmin, sx);
    ny = count(ymax - ymin, sy);
    if (dx != nullptr) *dx = sx;
    if (dy != nullptr) *dy = sy;
}

void FLAGRDAA(std::string_view name, const TriangulatedSurface& surface, std::span<int32_t> work, int32_t capacity,
              double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status) {
    writeCells(false, name, surface, work, capacity, xmin, xmax, ymin, ymax, status);
}

void FLAGRDAB(std::string_view name, const TriangulatedSurface& surface, std::span<int32_t> work, int32_t capacity,
              double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status) {
    writeCells(true, name, surface, work, capacity, xmin, xmax, ymin, ymax, status);
}

void FLAGRDSA(std::string_view name, const TriangulatedSurface& s, std::span<int32_t> work, int32_t capacity, double& xmin,
              double& xmax, double& ymin, double& ymax, int32_t& status) {
    status = 0;
    const char* routine = "flagrdsa";
    // 1. The range of the point values.
    float zmin = 1.0e38f, zmax = -1.0e38f;
    for (size_t k = 0; k < std::min(s.z.size(), static_cast<size_t>(std::max(s.np, 0))); ++k) {
        // Written as a negated comparison so that a NaN is skipped along with values at or beyond
        // the bound.
        if (!(std::fabs(s.z[k]) < kValueBound)) continue;
        zmin = std::min(zmin, s.z[k]);
        zmax = std::max(zmax, s.z[k]);
    }
    // 2., 3. The raster.
    float level = 0.0f;
    int32_t nx = 0, ny = 0;
    double dx = 0.0, dy = 0.0;
    FLAGMX(xmin, xmax, ymin, ymax, zmin, zmax, level, nx, ny, capacity, status, &dx, &dy);
    if (nx < 10 && ny < 10) return;
    // The spacing below divides by nx - 1 and ny - 1, so a single row or column must not get
    // through.
    if (nx < 2 || ny < 2) return;
    GRIDEXPORT::Raster r;
    r.ncols = nx;
    r.nrows = ny;
    r.xmin = xmin;
    r.xmax = xmax;
    r.ymin = ymin;
    r.ymax = ymax;
    // Nodes sit on both edges, so the spacing is refitted to the count: 11 nodes over 104 lie 10.4
    // apart, whatever step was entered.
    r.dx = (xmax - xmin) / (nx - 1);
    r.dy = (ymax - ymin) / (ny - 1);
    r.walk = GRIDEXPORT::RasterWalk::kAddition;
    r.measuredValueForms = true;
    if (!roomFor(r.ncols * r.nrows, work, routine, status)) return;
    std::string path;
    if (!gridPath(name, ".grd", path, routine, status)) return;
    if (!mayReplace(path, true)) return;
    const Shifted p(s, xmin, ymin);
    FLAGRIS(s.triangles, s.ntri, p.x, p.y, work, nx, ny, r.dx, r.dy, status);
    GRIDEXPORT::writeSurfer(path, r, zmin, zmax, sampler(s, p, work, r, true, zmin), kProgress, routine,
                            shortenedPath(path), status);
    if (status != 0) return;
    saved(path);
}

}  // namespace TLV
