// The axis-limits dialogs: the user confirms or changes the limits of a
// plot's axes before it is exported or saved.
//
// Time graphs and diagrams (templates 125 and 126, one for both languages)
// propose what the hydrograph window store holds (tlv_gangwindow.h) and
// write it back when the limits are accepted; the time axis is always
// proposed from the caller's values, the first axis of a diagram from its
// rounded range. A calendar time axis (time unit beginning with "k") shows
// and reads dates dd.mm.yyyy; its times are seconds after the time origin.
// A value axis is refused (and the dialog shown again with the proposals in
// its fields) for an unreadable field, a maximum not above the minimum, a
// step not above 0, more than 100 steps, or a step that does not fit the
// range within 0.5 % of |minimum| + |maximum|; a refused range is rounded
// (GEOSCA) into the caller's variables, which the next showing's captions
// show. Any closing but OK returns zeros as each routine says and writes
// nothing. A dialog that cannot be created changes nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace OPTDLG {

// Time graph with one value axis (the first or, GETLIMGQ, the second value
// axis of the store). Cancel: time start and end and the value minimum,
// maximum and step all 0.
void GETLIMGH(double origin, float& tstart, float& tend, float& vmin, float& vmax, float& vstep,
              std::string_view timeUnit, std::string_view title);
void GETLIMGQ(double origin, float& tstart, float& tend, float& vmin, float& vmax, float& vstep,
              std::string_view timeUnit, std::string_view title);
// Time graph with two value axes, brought to the same number of steps;
// accepted limits that differ from the ones shown are shown once more.
// Cancel: the time axis and the first value axis 0.
void GETLIMIG(double origin, float& tstart, float& tend, float& min1, float& max1, float& step1, float& min2,
              float& max2, float& step2, std::string_view timeUnit, std::string_view title1,
              std::string_view title2);
// Diagram with a first axis and one further axis. Cancel: all six 0.
void GETLIMIDE(float& dmin, float& dmax, float& dstep, float& ymin, float& ymax, float& ystep,
               std::string_view dtitle, std::string_view ytitle);
// Diagram with a first axis D and two further axes Y and Z. Cancel: all
// but the D step 0.
void GETLIMID(float& dmin, float& dmax, float& dstep, float& ymin, float& ymax, float& ystep, float& zmin,
              float& zmax, float& zstep, std::string_view dtitle, std::string_view ytitle, std::string_view ztitle);
// Vertical section (template 124/224): distance and height ranges (the
// caller passes the heights multiplied by factor; they come back as
// entered) and the exaggeration 1 : n, 1 to 1000. Cancel: all five 0.
void GETLIMIC(double& smin, double& smax, double& hmin, double& hmax, float factor, float& n);
// Plan (template 120/220): the data range in, the window in and out; the
// last accepted window is proposed while it lies inside the caller's.
// Cancel: all four 0.
void GETLIMIT(double dxmin, double dxmax, double dymin, double dymax, double& xmin, double& xmax, double& ymin,
              double& ymax);

void registerLimitTemplates();

}  // namespace OPTDLG
