// Raster grids of the triangulated measured values, written into the
// folder isoline of the output folder under the grid name: an ArcView
// ASCII grid of cells (FLAGRDAA, ".asc"), the tool's binary grid of the
// same cells (FLAGRDAB, ".grd") and a Surfer ASCII grid of nodes
// (FLAGRDSA, ".grd"). Each asks its raster in the grid dialog, finds the
// triangle of every cell centre or node through the index raster
// (flagri.h) in the caller's work array and writes the plane of that
// triangle there; positions without a triangle, or in a triangle with a
// corner without value, are blank (ArcView -9999, Surfer 1.70141e38).
// The Surfer writer raises plane values below the lowest point value to
// it (a node just outside its triangle extrapolates below).
//
// The layouts are those of the contour map tool's grids (contour_gridexport.h):
// corner coordinates written in full, cells of two sizes written with both
// sizes in the ASCII grid ("dx", "dy"); the binary grid, which has one
// size, refuses them with a message box and writes nothing. A binary grid
// and a Surfer grid share the extension: before one replaces a file of the
// other kind the user is asked (no: nothing written). Every file is
// written whole beside its name and renamed into place, then reported as
// "<path> saved". The extent is in and out (the dialog's). status 0 also
// after Cancel; 1 after a message ("flagrdaa", "flagrdab", "flagrdsa"):
// ORVANTIE 30 when the file cannot be written, ORVANTIE 10 when the work
// array cannot hold the raster.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ipolgri.h"

namespace TLV {

void FLAGRDAA(std::string_view name, const TriangulatedSurface& surface, std::span<int32_t> work, int32_t capacity,
              double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status);
void FLAGRDAB(std::string_view name, const TriangulatedSurface& surface, std::span<int32_t> work, int32_t capacity,
              double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status);
void FLAGRDSA(std::string_view name, const TriangulatedSurface& surface, std::span<int32_t> work, int32_t capacity,
              double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status);

// The Surfer raster in the grid dialog (no water level asked: the grid
// does not use one): nx = int(range / dx + 1.5) nodes and ny alike, both 0
// after Cancel or a spacing that is not above 0. level returns -1e38.
// status 0.
void FLAGMX(double& xmin, double& xmax, double& ymin, double& ymax, float zmin, float zmax, float& level, int32_t& nx,
            int32_t& ny, int32_t capacity, int32_t& status, double* dx = nullptr, double* dy = nullptr);

}  // namespace TLV
