// The vertical section through a loaded saved run (GEOCUT): the contour map
// tool calls it for "Sections h" and "Sections rho" with the section line
// the user gave. It asks its options, reads the shown arrays into
// per-element values, finds the elements the line crosses and the
// elevation range, asks the vertical exaggeration and builds the section in
// the graphic block: aquitard columns, layer fills with their labels,
// data-base labels, bottom and terrain lines (cutdraw.h), the density
// fills of a density section (cutdensity.h), the heads of a head section
// (cutheads.h), then shows it and offers to save it: as a graphic in the
// graphic store's forms, or ("dat") as the section value table with its
// outline file (cuttable.h), as often as the user asks.
//
// The name the save proposes: a head section's name with "_" and the
// section line's name, and in one-layer or layer-range mode (and for a
// section without shown array) "_mg" and the first layer, "_mg" and the
// second when it differs; a density section keeps its name.
//
// Shown array name (72 characters): blank no result array; "r..." a
// density array (its heads those of kind "h_" at its time); any other
// first character a head array. A saved array is read under the store
// name of its whole label (GEOISOL::storeName).
//
// Status 0 on success and on the orderly ends (Cancel of the output unit,
// a line that crosses no element: TALVERON 400); 4 after Cancel of the
// exaggeration, nothing drawn; positive after a failure with "geocut" on
// the traceback.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cutdraw.h"
#include "cutgrid.h"
#include "cutheads.h"
#include "cutmodel.h"
#include "cutwalk.h"

namespace SECTIONS {

// The options the user chose, kept until the tool box ends: the density
// output unit (1 kg/m3, 2 g/l, 3 mg/l, 4 µg/l, 5 mmol/l, 6 mol/l; 0 not
// asked, also after a Cancel), the soil-zone shading answer, the label choice (0 none, 1 "kf",
// 2 "MG:kf", 3 "zu m kf", 4 "MG:zu m kf", 5 "asci", 6 "lu,is,jz,mg:asci",
// 7 "Datenbasis").
struct SectionOptions {
    int32_t outputUnit = 0;
    bool shadingAsked = false;
    bool shading = false;
    int32_t labelChoice = 0;
};
extern SectionOptions SECTION_OPTIONS;
void resetSectionOptions();

// The arguments of a section.
struct SectionInput {
    std::string shownName;  // 72 characters
    std::string traceName;  // 64 characters
    std::span<const double> x, y;
    // The largest column, row and layer of any grid, and the main grid's
    // layer count.
    int32_t columns = 0, rows = 0, layers = 0;
    int32_t layerCount = 0;
    SectionGrid grid;
    int32_t ringSize = 250000;
};

// What a section leaves behind for its display and the steps after it.
struct SectionState {
    std::vector<float> rows;  // the element rows, geometry completed
    std::vector<ElementBox> boxes;
    std::vector<float> heads, ground, bottom, density;
    SectionDrawing drawing;
    SectionPoints points{1};
    PassResult aquitards, layers, bottomPass, terrain;
    // The heads chosen, the plan grid and the head line of several rows.
    HeadChoice choice;
    PlanGrid plan;
    HeadLineLists headLine;
    double length = 0.0;
    float lowest = 1.0e38f, highest = -1.0e38f;  // of the crossed elements
    bool drawn = false;
};
extern SectionState SECTION;
void resetSectionState();

// The elevation range rounded outward to multiples of 10.
float roundDown10(float b);
float roundUp10(float g);

// The name proposed for saving (see above).
std::string proposedName(std::string_view shownName, std::string_view traceName, bool headSection,
                         bool surfaceMode, const LayerChoices& choices);

// The section of input (the element rows from the named array "topology").
void GEOCUT(const SectionInput& input, int32_t& status);

// The contour map tool's hook: the section of the loaded run along the
// line, with the grid data of the contour map tool.
void geocutService(std::string_view fieldName, std::string_view traceName, std::span<const double> traceX,
                   std::span<const double> traceY, int32_t pointCount, int32_t& status);

}  // namespace SECTIONS
