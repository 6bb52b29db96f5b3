#include "dxfplot.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/safefile.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/grdprim.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isoshuc.h"
#include "toolbox/display/isoshuk.h"
#include "toolbox/plotdev/plot_layers.h"
#include "foundation/base/routine.h"
#include "settingsfile.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/numberfit.h"

namespace PLOTEXPORT {

namespace {

namespace fs = std::filesystem;

bool english() {
    return INSTALL.language == 1;
}

// The number with two decimals right-aligned in 5 columns, the value of a
// settings line that its reader takes up to the blank after it: with fewer
// decimals where it does not fit, then whole (five asterisks for a value
// that is no number, which the reader does not take).
std::string field5(float value) {
    const NUMBERFIT::Fitted f = NUMBERFIT::fixed(static_cast<double>(value), 5, 2);
    return f.written() ? f.text : "*****";
}

std::string dxfDefaults() {
    const std::vector<std::string> german = {"*",
                                             "* DXF-Ausgabe",
                                             "*",
                                             "10000 Ma\xDFstab",
                                             "ja    DXF-Standard f\xFCr Layerbezeichnungen (Gruppe 8)",
                                             "nein  Fl\xE4" "chen als geschlossene Polygone",
                                             "1.75  Schrifth\xF6he in mm",
                                             "0.85  Schriftbreite / Schrifth\xF6he",
                                             "nein  Ausgabe Koordinaten",
                                             "nein  Isolinien beschriften"};
    const std::vector<std::string> englishLines = {"*",
                                                   "* DXF Output",
                                                   "*",
                                                   "10000 scale",
                                                   "yes   DXF standard for layers (group 8)",
                                                   "no    areas as closed polygons",
                                                   "1.75  character height in mm",
                                                   "0.85  character width / height",
                                                   "no    output coordinates",
                                                   "no    label contour lines"};
    return crlfText(english() ? englishLines : german);
}

// What one export keeps besides the settings: the settings file, the
// answer "output coordinates" and the values read.
struct DxfRun {
    std::string path, plot;  // dxf.cfg and the layer list, the export's first file
    DxfFileSettings read;
    bool outputCoordinates = false;
};
DxfRun dxfRun;

// The output name without its last four characters (".dxf").
std::string stemOf(std::string_view output) {
    const std::string o = FIXEDTEXT::trimRight(output);
    return o.size() > 4 ? o.substr(0, o.size() - 4) : std::string();
}

}  // namespace

std::string dxfPath(std::string_view output) {
    return settingsPath(output, "dxf.cfg");
}

std::string dxfLayerList(std::string_view output) {
    return stemOf(output) + ".dxl";
}

void writeDxfDefaults(const std::string& path, int32_t& status) {
    replaceSettings(path, dxfDefaults(), {}, status);
}

void readDxf(const std::string& path, DxfFileSettings& s, int32_t& status) {
    const auto yes = [](char c) { return c == 'y' || c == 'j'; };
    readValueLines(path,
                   {[&](const std::string& line) { s.scale = firstInteger(line, 10000); },
                    [&](const std::string& line) { s.standardLayerNames = yes(line[0]); },
                    [&](const std::string& line) {
                        s.closedPolygons = yes(line[0]);
                        s.configuredPolygons = line[0] != 'n';
                    },
                    [&](const std::string& line) { s.letterMm = firstReal(line, 1.75f); },
                    [&](const std::string& line) {
                        s.widthFactor = firstReal(line, 0.85f);
                        if (s.widthFactor < 0.5f || s.widthFactor > 1.5f) s.widthFactor = 0.85f;
                        // The two last lines are "yes" unless they say "no".
                        s.outputCoordinates = true;
                        s.labelContours = true;
                    }},
                   {[&](const std::string& line) {
                        if (line[0] == 'n') s.outputCoordinates = false;
                    },
                    [&](const std::string& line) {
                        if (line[0] == 'n') s.labelContours = false;
                    }},
                   status);
}

std::string dxfText(const DxfFileSettings& s) {
    const bool e = english();
    const auto yes = [&](bool v) { return e ? (v ? "yes   " : "no    ") : (v ? "ja    " : "nein  "); };
    std::vector<std::string> lines = {"*", e ? "* DXF Output" : "* DXF-Ausgabe", "*"};
    lines.push_back(std::to_string(s.scale) + (e ? " scale" : " Ma\xDFstab"));
    lines.push_back(yes(s.standardLayerNames) +
                    std::string(e ? "DXF standard for layers (group 8)" : "DXF-Standard f\xFCr Layerbezeichnungen"));
    lines.push_back(yes(s.closedPolygons) +
                    std::string(e ? "areas as closed polygons" : "Fl\xE4" "chen als geschlossene Polygone"));
    lines.push_back(field5(s.letterMm) + (e ? "  character height in mm" : "  Schrifth\xF6he in mm"));
    lines.push_back(field5(s.widthFactor) + (e ? "  character width / height" : "  Schriftbreite / Schrifth\xF6he"));
    lines.push_back(yes(s.outputCoordinates) + std::string(e ? "output coordinates" : "Ausgabe Koordinaten"));
    lines.push_back(yes(s.labelContours) + std::string(e ? "label contour lines" : "Isolinien beschriften"));
    return crlfText(lines);
}

void writeDxf(const std::string& path, const DxfFileSettings& s, int32_t& status) {
    replaceSettings(path, dxfText(s), {}, status);
}

namespace {

bool dxfBeforeQuestions(const ExportBlock& block, int32_t& status) {
    dxfRun.path = dxfPath(block.file);
    dxfRun.plot = dxfLayerList(block.file);
    DxfFileSettings& g = dxfRun.read;
    if (!loadSettings(dxfRun.path, dxfDefaults(), readDxf, g, status)) return false;
    PlotSettings& s = EXPORT.dxf;
    s.plotter = g.standardLayerNames;
    s.printer = g.closedPolygons;
    s.widthFactor = g.widthFactor;
    s.option1 = g.labelContours;
    s.option2 = g.outputCoordinates;
    s.option3 = false;  // "Save changes"
    PLOTDEV::DXFSET.closedPolygonSetting = g.configuredPolygons;
    return true;
}

// After the questions: the device state from the answers, and dxf.cfg
// rewritten on "Save changes" (before the plot, into its folder: a folder
// that takes no file is said for the layer list).
bool dxfAfterQuestions(int32_t& status) {
    const PlotSettings& s = EXPORT.dxf;
    PLOTDEV::DxfSettings& d = PLOTDEV::DXFSET;
    d.standardLayerNames = s.plotter;
    d.closedPolygons = s.printer;
    d.widthRatio = std::clamp(s.widthFactor, 0.5f, 1.5f);
    d.contourLabels = s.option1;
    dxfRun.outputCoordinates = s.option2;
    if (!s.option3) return true;
    DxfFileSettings g = exportSettings<DxfFileSettings>();
    g.standardLayerNames = d.standardLayerNames;
    g.closedPolygons = d.closedPolygons;
    g.widthFactor = d.widthRatio;
    g.outputCoordinates = dxfRun.outputCoordinates;
    g.labelContours = d.contourLabels;
    replaceSettings(dxfRun.path, dxfText(g), dxfRun.plot, status);
    return status <= 0;
}

bool dxfBeforeDraw(const ExportBlock& block, int32_t& status) {
    const std::string list = dxfLayerList(block.file);
    const std::string heading = FIXEDTEXT::fit("Dataset", 32) + "Layer";
    if (!PLOTDEV::openDxfListing(list, std::vector<std::string>{heading})) {
        PLOTDEV::DXFDEV.listing.discard();
        reportSaved(list, true, status);
        return false;
    }
    // The labels of lines follow "label contour lines" on this device.
    DISPLAY::MAPREDRAW.dxfValueText = PLOTDEV::DXFSET.contourLabels;
    DISPLAY::SECTIONREDRAW.dxfValueText = PLOTDEV::DXFSET.contourLabels;
    // A section's redraw passes its coordinate frames over: no layer of
    // objects without one is made for them.
    PLOTDEV::GRDLAYER(!dxfRun.outputCoordinates, blockLayers(block, true), status);
    if (status > 0) {
        PLOTDEV::DXFDEV.listing.discard();
        return false;
    }
    // A graphic without layers of its own: its one layer takes the name
    // of the output file.
    TLV::PlotLayers& t = TLV::DRAW.plotLayers;
    if (t.count == 1) {
        const std::string stem = stemOf(block.file);
        const size_t cut = stem.find_last_of(INSTALL.pathSeparator);
        t.names[0] = FIXEDTEXT::fit(cut == std::string::npos ? stem : stem.substr(cut + 1), 32);
    }
    return true;
}

void dxfAbandon() {
    PLOTDEV::DXFDEV.status = 20;
    PLOTDEV::GRDSTP();
}

bool dxfFailed() {
    return PLOTDEV::DXFDEV.status != 0;
}

// A complete plot: the box of the areas written as closed polygons, and
// the files of an earlier export of the name that this one did not write
// again removed.
bool dxfAfterClose(const ExportBlock& block, int32_t& status) {
    status = 0;
    const PLOTDEV::DxfDevice& d = PLOTDEV::DXFDEV;
    if (d.closedPolygonCount > 0) {
        char counts[64];
        std::snprintf(counts, sizeof counts, "%5d%s%7d", d.closedPolygonCount, english() ? " from" : " von",
                      d.areaCount);
        TLV::DAFFIRM(std::string(counts) + (english() ? " areas saved as closed polygons"
                                                      : " Fl\xE4" "chen als geschlossene Polygone gespeichert"),
                     1);
    }
    const std::string stem = stemOf(block.file);
    std::vector<std::string> written;
    for (const auto& f : d.fileNames) written.push_back(f.second);
    // Files of an earlier export that this one did not write again go with
    // its set of files.
    std::error_code ec;
    auto stale = [&](const std::string& name) {
        if (std::find(written.begin(), written.end(), name) == written.end() && fs::exists(name, ec))
            SAFEFILE::removeFile(name);
    };
    stale(stem + ".dxf");
    for (int32_t k = 1; k <= 50; ++k) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", k);
        stale(stem + number + ".dxf");
    }
    return true;
}

}  // namespace

namespace {

// The layer list and the layer files the export wrote, in the order of
// their numbers.
std::string dxfSavedFiles(const ExportBlock& block) {
    std::vector<std::string> files;
    for (const auto& f : PLOTDEV::DXFDEV.fileNames) files.push_back(f.second);
    return listedFiles(dxfLayerList(block.file), files, false);
}

}  // namespace

const MapExportDevice& dxfDevice() {
    static const MapExportDevice d = [] {
        MapExportDevice m{TLV::kDeviceDxf, "dxfplot",  &EXPORT.dxf, dxfBeforeQuestions,
                          dxfAfterQuestions, dxfBeforeDraw, dxfAbandon, dxfFailed,
                          dxfAfterClose,    false};
        m.savedFiles = dxfSavedFiles;
        return m;
    }();
    return d;
}

void DXFPLOT(const ExportBlock& block, float& exaggeration, int32_t& status) {
    exportMap(dxfDevice(), block, exaggeration, status);
}

}  // namespace PLOTEXPORT
