// Saving the shown graphic under a name the user picks in the file box, in
// the form its extension names: the graphic file ".tlv", line graphics
// files ".lin", or a plot export (HP-GL/2 ".gl2", EPS, DXF, shapefile,
// DGN; the object file ".tlo" for diagrams and time graphs). The box comes
// back after every save until the user cancels (after the first save that
// wrote a file where SAVES.oneSave is set). In batch output mode maps
// of the contour-map series are saved without dialogs into the project's
// "isoline" folder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "isoblk.h"

namespace TLV {

// The entry of the contour-map series being produced (batch output mode).
struct SeriesEntry {
    std::string resultKey = std::string(24, ' ');
    std::vector<int32_t> firstList, secondList;
    std::string mapName = std::string(64, ' ');
    int32_t lineFile = 0, graphicFile = 0, shapefile = 0;  // 1: write
    bool difference = false;
    std::string comparisonKey = std::string(24, ' ');
};
struct SaveState {
    int32_t confirmedSaves = 0;  // file boxes confirmed in the last ISOOTHER or ISOOTHEDSAVE
    int32_t seriesFiles = 0;     // files written for the series
    // The maps of the series drawn so far; 0 while no series runs. The
    // question about gauge label numbers is asked once per series.
    int32_t seriesMaps = 0;
    SeriesEntry series;
    // Set while graphics are exported one after another (Tlvtogis): the
    // box ends after the first save that put a file in place, else it
    // comes back until it is cancelled.
    bool oneSave = false;
    // The file an export of the unchanged graphic never writes over: the
    // graphic's own file, while its save box is open ("" none). The box
    // refuses it before it asks whether an existing file is replaced.
    std::string keptFile;
    // Set while a graphic composed in the work area is saved (a map that a
    // tool drew, not read from a file): the file it names is where a save
    // writes it, no file it came from, and nothing is kept from the save.
    bool composedBlock = false;
};
extern SaveState SAVES;
// Marks the graphic block composed in the work area (SAVES.composedBlock)
// while it lives, as it was before afterwards: the display of a map a
// tool drew, and the tool's own saves of it after the display.
class ComposedBlock {
  public:
    ComposedBlock();
    ~ComposedBlock();
    ComposedBlock(const ComposedBlock&) = delete;
    ComposedBlock& operator=(const ComposedBlock&) = delete;

  private:
    bool before_;
};
void resetSaves();
// Whether the file is the one kept (SAVES.keptFile): said then, "... is the
// graphic exported, unchanged: not saved over it", and true.
bool keptGraphic(const std::string& file);

// The name of a map of the series without extension: the entry's map name
// when it is not blank, else "h", characters 3 to 8 and 10 to 11 of the
// result key (of a run in time units its whole number of units:
// h_31536000 gives h31536000), and "_m" with the first layer in two places
// when that is at least 1 (as a key takes it: layer 100 as A0), else "_i"
// with the first theme.
// The types the file box offers for saving a map (diagram false) or a
// diagram or time graph: only those this program can write. The graphic
// file "tlv" and the line graphics file "lin" always; the plot exports
// ("gl2", "eps", "dxf", "shp", "dgn" of a map; "gl2", "eps" and the object
// file "tlo" of a diagram) when their export is installed.
std::vector<std::string> saveTypes(bool diagram);

std::string seriesMapName(std::string_view mapName, std::string_view resultKey, std::span<const int32_t> layers,
                          std::span<const int32_t> themes);

// Maps and sections. extras: entry 0 unused, 1..count offered after the
// built-in types; a name ending in one returns its number in chosen and
// writes nothing. Failures: "isoother" on the traceback.
void ISOOTHER(std::string_view graphic, std::string_view source, std::string& file,
              std::span<const std::string> extras, int32_t count, int32_t& chosen,
              const BlockBuffers& buffers, int32_t& status);
// Diagrams ("isoothed") and time graphs ("isootheg").
void ISOOTHEDSAVE(bool time, std::string& graphic, std::string& file, std::span<double> x, std::span<double> y,
                  int32_t maxPoints, std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& status);

}  // namespace TLV
