// The export frame of maps and vertical sections: every export of a shown
// map or section to a plot file runs through the same steps. It reads the
// head of the graphic block (the first drawable element must be the plot's
// coordinate frame; its comment lines give the title, and a "*cut:" line
// tells a section from a map), asks the output questions, rebuilds a
// section whose vertical exaggeration was changed, switches the drawing
// interface to the device of the format, draws the same graphic block
// again with the display loop's redraw, closes the device and reports the
// saved file; a rebuilt section is put back as it was, whatever happened
// after the rebuild.
//
// The formats differ only in a few steps, which a device description
// gives: the settings file read before the questions and written after
// them, the device state set before the redraw, and the write error the
// device leaves after its close. Cancel of any question ends the export
// with status 0 and nothing written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include <string_view>

#include "toolbox/graphics/isoblk.h"
#include "toolbox/plotdev/plot_layers.h"
#include "plotexport_state.h"

namespace PLOTEXPORT {

// The graphic block and the buffers an export works with.
struct ExportBlock {
    std::string_view graphic;  // the shown graphic's name (messages only)
    std::string_view file;     // the output file
    std::span<double> xs, ys;  // the graphic block
    int32_t capacity = 0;
    std::span<double> x, y;  // point buffers (at least 5 points)
    int32_t maxPoints = 0;
};

// The steps of one format.
struct MapExportDevice {
    int32_t device = 0;
    const char* routine = "";  // traceback name
    PlotSettings* settings = nullptr;
    // Before the questions (reads the settings file); false with a positive
    // status after its message.
    bool (*beforeQuestions)(const ExportBlock& block, int32_t& status) = nullptr;
    // After accepted questions (writes the settings file on "Save
    // changes"); false with a positive status after its message.
    bool (*afterQuestions)(int32_t& status) = nullptr;
    // Sets the device state from the settings before the redraw opens the
    // device; false with a positive status after its message, or with
    // status 0 when the export ends there without a plot (after its own
    // message).
    bool (*beforeDraw)(const ExportBlock& block, int32_t& status) = nullptr;
    // Gives up a plot whose redraw failed (the device's file is not put in
    // place).
    void (*abandon)() = nullptr;
    // The device's write error after its close.
    bool (*writeFailed)() = nullptr;
    // After a saved plot, before its message (the DXF companion file);
    // false with a positive status after its message.
    bool (*afterClose)(const ExportBlock& block, int32_t& status) = nullptr;
    // The scale reaches the plot composition even when the questions were
    // cancelled (EPS); otherwise only with a plot.
    bool scaleOnCancel = false;
    // The plot file that the redraw opens in place of the output file (the
    // shapefile export's text files in the temporary folder); empty: the
    // output file.
    std::string (*drawFile)(const ExportBlock& block) = nullptr;
    // What the "saved" box names, for a format that writes files of names
    // of its own in place of the output file (the DXF layer files and
    // their list, the shapefiles and their listing); empty: the output file.
    std::string (*savedFiles)(const ExportBlock& block) = nullptr;
};

// The export. exaggeration: in the section's exaggeration as the caller
// knows it, out the one the user chose. Failures: the device's routine
// name on the traceback.
void exportMap(const MapExportDevice& device, const ExportBlock& block, float& exaggeration, int32_t& status);

// The head of the graphic block as the frame reads it: the first drawable
// element (its five points into x, y), the frame label mode it gives, the
// plot title and the section flag of the comment lines and the
// exaggeration of a "*cut:" line. False with a positive status when the
// block cannot be read.
struct BlockHead : TLV::BlockElement {
    bool section = false;
    float exaggeration = 1.0f;
    bool titleFound = false;
};
bool readBlockHead(const ExportBlock& block, BlockHead& head, int32_t& status);

// Every export is started by a menu choice of a window's loop (File,
// Save..., or File, Tool... and the tool's save box), and the loop may
// hand over with that choice's event still pending; the drawing of the
// export ends at a menu choice made while it draws, as a redraw of the
// window does. The drawing takes the pending event as answered just
// before it starts, so that it draws every element.
void answerStartingMenuChoice();

// The scale and letter height of an export in the plot composition for
// the redraw (the page scale of plot-file pages, the export scale of
// diagram pages, the base text height), the values before put back when
// the export ends.
class ExportPage {
  public:
    ExportPage(int32_t scale, float letterHeight);
    ~ExportPage();
    ExportPage(const ExportPage&) = delete;
    ExportPage& operator=(const ExportPage&) = delete;

  private:
    int32_t screenScale_;
    float letter_;
};

// The layers of the graphic block as the layered devices (DXF, DGN)
// collect them: the walk hands over each element's layer and text. The
// shapefiles write a frame of the drawing's extent with the coordinates,
// never on a layer of objects without one: with withoutFrames the walk
// passes frames over. A section's DXF and DGN exports pass them over too,
// as the section's redraw does (its frames are drawn by no element).
PLOTDEV::BlockWalk blockLayers(const ExportBlock& block, bool withoutFrames = false);

// "name saved" / "name gespeichert", the file by its name as the boxes
// show it (TLV::shownName), a text that listedFiles formed as it stands;
// after follows "saved" (a map's gauge label list: ", with the gauge list
// plan.pof"). A failed plot: GRAPHIK 30 with the file as it was given and
// the system's reason (FILEFAILURE::show, as every writer's failure says
// it), unless the device said itself why it gave the plot up.
void reportSaved(std::string_view file, bool failed, int32_t& status, bool formed = false,
                 std::string_view after = {});

// The files of a layered export as the "saved" box names them: the list
// file with its folder (TLV::shownName), then its written files by their names, the first
// and the last of more than two ("plan.dxl and its 3 layer files
// plan01.dxf to plan03.dxf"); shapefiles: the files are shapefiles, not
// layer files.
std::string listedFiles(const std::string& list, const std::vector<std::string>& files, bool shapefiles);

// The temporary graphic of a section rebuild: a name of its own in the
// temporary folder for every export. False after FILENAME's message.
bool rebuildFile(std::string& path, int32_t& status);

}  // namespace PLOTEXPORT
