// The grid-export dimension dialogs (template 118 German, 218 English) and
// the grid settings file "grid.cfg".
//
// The user fixes the x and y extent and the spacings of a regular grid and
// sees the resulting numbers of grid lines (Surfer: nodes, counts =
// extent / spacing + 1; ArcView: square cells, count = extent / spacing)
// and, where the caller has one, picks a water level in [zmin, zmax). An
// entry that is unreadable, an extent whose maximum is not above its
// minimum, a spacing that gives fewer than 10 lines (or more than 10,000
// ArcView columns), a product of the counts above the limit, a level out of
// range, or any change of a count shows the dialog again with the values
// corrected; only an OK that needs no correction ends it. Cancel returns
// the spacings 0, which callers take as nothing accepted.
//
// grid.cfg lies in the folder "isoline" of the folder that geoout names.
// Seven keyword lines ending in CR LF, each the keyword followed at once by
// its number right-justified in a fixed field (asterisks when too wide):
// "gridtype" (7 characters; 1 ArcView grid, 2 the contour tool's other grid
// writer, 3 Surfer grid), "deltax" and "deltay" (9 characters, one
// decimal), "xmin", "xmax", "ymin", "ymax" (11 characters, one decimal).
// The settings-file forms read the extent and the spacings to prefill
// themselves (a missing, unreadable or zero value leaves the value they
// hold) and write the file when "Save changes to grid.cfg" is on at the
// accepting OK. When geoout cannot be resolved nothing is read or written.
#pragma once

#include <cstdint>
#include <string>

namespace OPTDLG {

// The plain forms: idim is the largest allowed product of the counts.
// GETSURFER proposes 250 lines along the longer side; GETARCV reuses the
// last accepted ArcView grid while it overlaps the caller's extent.
void GETSURFER(double& xmin, double& xmax, double& deltax, double& ymin, double& ymax, double& deltay, float zmin,
               float zmax, float& level, int32_t idim);
void GETARCV(double& xmin, double& xmax, double& deltax, double& ymin, double& ymax, double& deltay, float zmin,
             float zmax, float& level, int32_t idim);
// The settings-file forms: the caller's counts in (Surfer at least 2,
// ArcView at least 1), the accepted counts out; the limit is 100,000,000.
void GETSURFEREX(double& xmin, double& xmax, double& deltax, double& ymin, double& ymax, double& deltay, float zmin,
                 float zmax, float& level, int32_t& miso, int32_t& niso);
void GETARCVEX(double& xmin, double& xmax, double& deltax, double& ymin, double& ymax, double& deltay, float zmin,
               float zmax, float& level, int32_t& miso, int32_t& niso);

// The bytes of grid.cfg for the grid type and values.
std::string gridCfgText(int32_t gridType, double deltax, double deltay, double xmin, double xmax, double ymin,
                        double ymax);

void registerGridTemplates();

}  // namespace OPTDLG
