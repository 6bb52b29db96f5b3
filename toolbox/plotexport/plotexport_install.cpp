/*
 * Sends each save-as export to the routine of its output device. install() puts mapExport and
 * diagramExport into the shared graphics services, and the save-as routines reach this code
 * through those entries. Both first turn the call into an ExportBlock with blockOf and test it
 * with usable, so a device routine starts only on a block that can hold a frame. A block that
 * fails the test ends in notAvailable with a positive status.
 */
#include "plotexport_install.h"

#include <algorithm>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "cutout.h"
#include "dgnplot.h"
#include "dxfplot.h"
#include "epsplot.h"
#include "gaworld.h"
#include "hpgplot.h"
#include "toolbox/graphics/grastate.h"
#include "plotexport_state.h"
#include "shpplot.h"
#include "foundation/base/subsystem.h"

namespace PLOTEXPORT {

namespace {

ExportBlock blockOf(const TLV::PlotExportCall& c) {
    ExportBlock b;
    b.graphic = c.graphic;
    b.file = c.file;
    b.xs = c.xs;
    b.ys = c.ys;
    // Cut to the shorter of the two arrays, so that an index below the capacity is valid in both:
    // a stated 500 with 400 xs and 300 ys gives 300. maxPoints follows the same rule for x and y.
    b.capacity = std::min<int32_t>(c.capacity, static_cast<int32_t>(std::min(c.xs.size(), c.ys.size())));
    b.x = c.x;
    b.y = c.y;
    b.maxPoints = std::min<int32_t>(c.maxPoints, static_cast<int32_t>(std::min(c.x.size(), c.y.size())));
    return b;
}

// A graphic block too small for an export.
void notAvailable(const char* routine, int32_t& status) {
    CatValues v;
    v.a(routine, 10);
    CATMESS("TLVTOOLS", 310, v, status);
    // The message alone may leave status at 0 or below, which the caller would take for a finished
    // export.
    if (status <= 0) status = 1;
}

// Point buffers shorter than a frame's five points cannot carry an export.
bool usable(const ExportBlock& b) {
    return b.maxPoints >= 5 && b.capacity > 0;
}

void mapExport(const TLV::PlotExportCall& c, float& exaggeration, int32_t& status) {
    status = 0;
    const ExportBlock b = blockOf(c);
    switch (c.device) {
        case TLV::kDeviceEps: {
            if (!usable(b)) return notAvailable("Epsplot", status);
            AREABOPN("postsc", status);
            if (status > 0) return CATERR("epsplot");
            // The device routine gets a copy, here and in the other cases, so the caller's
            // exaggeration keeps its value whatever the routine does to it.
            float e = exaggeration;
            EPSPLOT(b, e, status);
            int32_t cs = 0;
            // Closed even after a failed plot. The close has its own status so that it cannot hide
            // the plot's: plot 3 and close 5 return 3, plot 0 and close 5 return 5.
            AREABCLS("postsc", cs);
            if (status == 0 && cs > 0) status = cs;
            return;
        }
        case TLV::kDeviceHpgl: {
            if (!usable(b)) return notAvailable("Hpgplot", status);
            float e = exaggeration;
            return HPGPLOT(b, e, status);
        }
        case TLV::kDeviceDxf: {
            if (!usable(b)) return notAvailable("Dxfplot", status);
            float e = exaggeration;
            return DXFPLOT(b, e, status);
        }
        case TLV::kDeviceDgn: {
            if (!usable(b)) return notAvailable("Dgnplot", status);
            float e = exaggeration;
            return DGNPLOT(b, e, status);
        }
        // Any device not named above ends here as a shapefile export; an unknown number is not
        // refused.
        default: {
            if (!usable(b)) return notAvailable("Arcplot", status);
            float e = exaggeration;
            return SHAPE::ARCPLOT(b, e, status);
        }
    }
}

void diagramExport(const TLV::PlotExportCall& c, int32_t& status) {
    status = 0;
    const ExportBlock b = blockOf(c);
    switch (c.device) {
        case TLV::kDeviceEps:
            if (!usable(b)) return notAvailable(c.time ? "Epsplog" : "Epsplod", status);
            return c.time ? EPSPLOG(b, status) : EPSPLOD(b, status);
        case TLV::kDeviceHpgl:
            if (!usable(b)) return notAvailable(c.time ? "Hpgplog" : "Hpgplod", status);
            return c.time ? HPGPLOG(b, status) : HPGPLOD(b, status);
        case TLV::kDeviceObject:
            if (!usable(b)) return notAvailable(c.time ? "Gaworlg" : "Gaworld", status);
            return c.time ? GAWORLG(b, status) : GAWORLD(b, status);
        // Unlike mapExport, a device without a diagram routine, such as DXF or DGN, is refused
        // whatever the size of its block.
        default: return notAvailable(c.time ? "Gaworlg" : "Gaworld", status);
    }
}

}  // namespace

void install() {
    TLV::graphicsServices().mapExport = mapExport;
    TLV::graphicsServices().diagramExport = diagramExport;
    TLV::graphicsServices().planUnitsOfWindow = planUnitsOfWindow;
}

}  // namespace PLOTEXPORT

VELDRA_SUBSYSTEM(plot_export, PLOTEXPORT::resetPlotExport)
