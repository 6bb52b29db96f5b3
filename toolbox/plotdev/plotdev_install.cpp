#include "plotdev_install.h"

#include "grastate.h"
#include "greprim.h"
#include "plot_layers.h"
#include "subsystem.h"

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

}  // namespace

void install() {
    auto& devices = TLV::graphicsServices().devices;
    devices[TLV::kDeviceEps] = &kEps;
}

void resetPlotDevices() {
    resetEps();
    resetPlotLayers();
}

}  // namespace PLOTDEV

VELDRA_SUBSYSTEM(plotdev, PLOTDEV::resetPlotDevices)
