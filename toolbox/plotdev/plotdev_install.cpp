#include "plotdev_install.h"

#include "toolbox/graphics/grastate.h"
#include "grdprim.h"
#include "greprim.h"
#include "grhprim.h"
#include "grnprim.h"
#include "grvprim.h"
#include "plot_layers.h"
#include "foundation/base/subsystem.h"

namespace PLOTDEV {

namespace {

const TLV::PlotDevice kEps = [] {
    TLV::PlotDevice d;
    d.open = GREOPIWS;
    d.stop = GRESTP;
    d.colour = GRECOL;
    d.lineWidth = GRELPW;
    d.textHeight = GRETXTH;
    d.convertText = GRETXTDT;
    d.polyline = GREPL;
    d.dashed = GREPLU;
    d.fillSolid = GREPFS;
    d.fillHatched = GREPFL;
    d.rectangle = GREFILI;
    d.marker = GREMAR;
    d.symbol = GRESYMB;
    d.character = GRETXT;
    d.text = GRETXTP;
    d.pixels = GREPIXEL;
    d.pixelRun = GREPIXEP;
    return d;
}();

void dxfPolyline(int32_t n, std::span<const double> x, std::span<const double> y) {
    GRDPL(n, x, y);
}

void dxfOpen(int32_t flag, int32_t& status) {
    GRDOPIWS(flag, status);
}

const TLV::PlotDevice kDxf = [] {
    TLV::PlotDevice d;
    d.open = dxfOpen;
    d.stop = GRDSTP;
    d.colour = GRDCOL;
    d.lineWidth = GRDLPW;
    d.textHeight = GRDTXTH;
    d.convertText = GRDTXTDT;
    d.polyline = dxfPolyline;
    d.dashed = GRDPLU;
    d.fill = GRDPFL;
    d.rectangle = GRDFILI;
    d.marker = GRDMAR;
    d.symbol = GRDSYMB;
    d.character = GRDTXT;
    d.text = GRDTXTP;
    d.pixels = GRDPIXEL;
    d.pixelRun = GRDPIXEP;
    return d;
}();

const TLV::PlotDevice kHpgl = [] {
    TLV::PlotDevice d;
    d.open = GRHOPIWS;
    d.stop = GRHSTP;
    d.colour = GRHCOL;
    d.lineWidth = GRHLPW;
    d.textHeight = GRHTXTH;
    d.convertText = GRHTXTDT;
    d.polyline = GRHPL;
    d.dashed = GRHPLU;
    d.fill = GRHPFL;
    d.rectangle = GRHFILI;
    d.marker = GRHMAR;
    d.symbol = GRHSYMB;
    d.character = GRHTXT;
    d.text = GRHTXTP;
    d.pixels = GRHPIXEL;
    d.pixelRun = GRHPIXEP;
    return d;
}();

void dgnOpen(int32_t flag, int32_t& status) {
    GRNOPIWS(flag, status);
}
void dgnPolyline(int32_t n, std::span<const double> x, std::span<const double> y) {
    GRNPOLY(x, y, n, 1);
}
void dgnDashed(int32_t n, std::span<const double> x, std::span<const double> y) {
    GRNPOLY(x, y, n, 2);
}
void dgnCharacter(double x, double y, float height, float width, float angle, char c, int32_t colour) {
    // Every single character of the drawing interface is anchored at its
    // lower-left corner.
    GRNTXT(x, y, height, width, angle, 2, c, colour);
}
void dgnPixels(int32_t, std::span<const double>, std::span<const double>, int32_t) {
    GRNPIXEL();
}

const TLV::PlotDevice kDgn = [] {
    TLV::PlotDevice d;
    d.open = dgnOpen;
    d.stop = GRNSTP;
    d.colour = GRNCOL;
    d.lineWidth = GRNLPW;
    d.textHeight = GRNTXTH;
    d.polyline = dgnPolyline;
    d.dashed = dgnDashed;
    d.fill = GRNPFL;
    d.rectangle = GRNFILI;
    d.marker = GRNMAR;
    d.symbol = GRNSYMB;
    d.character = dgnCharacter;
    d.text = GRNTXTP;
    d.pixels = dgnPixels;
    d.pixelRun = GRNPIXEP;
    return d;
}();

void arcOpen(int32_t flag, int32_t& status) {
    GRVOPIWS(flag, status);
}

const TLV::PlotDevice kArcView = [] {
    TLV::PlotDevice d;
    d.open = arcOpen;
    d.stop = GRVSTP;
    d.colour = GRVCOL;
    d.lineWidth = GRVLPW;
    d.textHeight = GRVTXTH;
    d.convertText = GRVTXTDT;
    d.polyline = GRVPL;
    d.dashed = GRVPLU;
    d.fill = GRVPFL;
    d.rectangle = GRVFILI;
    d.marker = GRVMAR;
    d.symbol = GRVSYMB;
    d.character = GRVTXT;
    d.text = GRVTXTP;
    d.pixels = GRVPIXEL;
    d.pixelRun = GRVPIXEP;
    return d;
}();

}  // namespace

void install() {
    auto& devices = TLV::graphicsServices().devices;
    devices[TLV::kDeviceArcView] = &kArcView;
    devices[TLV::kDeviceEps] = &kEps;
    devices[TLV::kDeviceDxf] = &kDxf;
    devices[TLV::kDeviceHpgl] = &kHpgl;
    devices[TLV::kDeviceDgn] = &kDgn;
}

void resetPlotDevices() {
    resetEps();
    resetDxf();
    resetDxfRaster();
    resetHpgl();
    resetDgn();
    resetDgnRaster();
    resetArcView();
    resetArcViewRaster();
    resetPlotLayers();
}

}  // namespace PLOTDEV

VELDRA_SUBSYSTEM(plotdev, PLOTDEV::resetPlotDevices)
