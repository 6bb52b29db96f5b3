// Small value dialogs: the raster spacing of iso areas and of ASCII point
// values (template 123 German, 223 English), the end points of a section
// line (117/217), the spacing and length of flow arrows (116/216) and a
// period of measured values (121, both languages).
//
// No message is shown for any input; a refused entry brings the dialog
// back. Cancel returns zeros (counts, coordinates, spacing and length) or
// blank dates.
#pragma once

#include <cstdint>
#include <string>

namespace OPTDLG {

// The numbers of grid lines along x and y (range / spacing rounded, plus
// one) from the spacings dx and dy that the dialog keeps for the run
// (GETGRID starts from 25, GETRASTER from 10). A spacing not above 0, or
// one that gives fewer than 10 lines, is replaced by range / 9. A change of
// a count shows the dialog once more; the very first call needs two OKs.
void GETGRID(double xmin, double xmax, double ymin, double ymax, int32_t& nx, int32_t& ny);
void GETRASTER(double xmin, double xmax, double ymin, double ymax, int32_t& nx, int32_t& ny);
// The two end points of a section line: the caller's at the first call of
// the run, afterwards the line accepted last. Two equal points, or an
// unreadable x1, x2 or y2, are refused (an unreadable y1 keeps its value).
void GETP1P2(double& x1, double& y1, double& x2, double& y2);
// Spacing and length of flow arrows (kind 1 velocity arrows, any other
// gradient arrows), proposed from the scale number m: velocity length
// 0.01 m, spacing twice it; gradient length 0.02 m, spacing 2.5 times it.
// An unreadable spacing keeps the proposal; an unreadable length shows the
// dialog again.
void GETPFEIL(int32_t kind, int32_t scale, float& spacing, float& length);
// A period of measured values: two dates dd.mm.yyyy (texts of 10
// characters). A text that is no date, or a from-date after the to-date,
// shows the dialog again.
void GETMSDAT(std::string& from, std::string& to);

void registerSmallTemplates();

}  // namespace OPTDLG
