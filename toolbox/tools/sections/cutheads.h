// The heads of a head section: which heads to draw (the groundwater
// surface, one layer or a range of layers, with the magnifier layers that
// belong to them), and the lines drawn in the group "h": element by
// element for a model of one row of elements, from the plan value grid
// (cutgrid.h) sampled along the section line for a model of several rows.
//
// Head lines are line elements of pen 4, colour 4, style 1: the
// groundwater surface and the head line of several rows without value, a
// piezometric line of layer-range mode with its layer number as value.
// The groundwater surface and the head line of several rows also go into
// the section point store and the section outline.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "cutdraw.h"
#include "cutgrid.h"
#include "cutmodel.h"
#include "cutwalk.h"
#include "foundation/collections/modliste.h"

namespace SECTIONS {

// The layer-selection mask: one byte per grid g (0 the main grid, 1 to 99
// the magnifiers) and layer slot L (1 to 127, the grid's own layers, every
// layer the cell index numbers), at 127 g + L - 1; 255 selected.
inline constexpr size_t kMaskBytes = 100 * static_cast<size_t>(kMaskLayers);
enum class HeadMode { surface, oneLayer, layerRange };
struct HeadChoice {
    std::vector<uint8_t> mask = std::vector<uint8_t>(kMaskBytes, 0);
    HeadMode mode = HeadMode::surface;
    int32_t rangeIndicator = 0;  // 1 one layer, 2 a range, 0 the surface
    bool selected(int32_t g, int32_t L) const;
    void set(int32_t g, int32_t L);
    void clear();
    // The flags of the main grid.
    std::span<const uint8_t> baseLayers() const { return std::span<const uint8_t>(mask).first(kMaskLayers); }
};

// The first and second base-layer choice of the last layer choice (0
// before any, 1 after one without dialog), kept until the tool box ends.
struct LayerChoices {
    int32_t first = 0, second = 0;
};
extern LayerChoices LAYER_CHOICES;
void resetLayerChoices();

// The magnifier layers (its own numbering) that belong to base layer m:
// (m - B1) f + 1 to min(Z, (m - B1 + 1) f); none outside B1..B2. false
// when there are none.
bool magnifierLayers(const SectionMagnifier& mag, int32_t m, int32_t& k1, int32_t& k2);

// Asks which heads to draw ("Piezometric head for selected MGWL") and
// builds the mask. ended after Cancel (or a first choice that is no
// entry): the section ends without being shown. A magnifier whose
// sub-layer question is cancelled gets no layer, and an information box
// says so. unattended selects all sub-layers without asking.
void chooseHeadLayers(int32_t layerCount, const SectionGrid& grid, bool unattended, HeadChoice& choice,
                      bool& ended);

// The lists of the head line of several rows: station, drawn height, head.
struct HeadLineLists {
    TYPEDLISTMODULE::LIST_REAL<8> station, height;
    TYPEDLISTMODULE::LIST_REAL<4> value;
};

// Draws the groundwater surface of a model of one row from the records of
// the surface pass (sorted by from) and stores its points.
void drawSurface(SectionDrawing& d, const PassResult& pass, SectionPoints& points, int32_t& status);
// Draws the piezometric line of one layer from the records of its pass.
void drawPiezometric(SectionDrawing& d, const PassResult& pass, float value, int32_t& status);
// The passes of a model of one row for the choice.
void oneRowHeads(SectionDrawing& d, const WalkInput& walk, const ElementIndex& index, const HeadChoice& choice,
                 int32_t largestLayer, SectionPoints& points, int32_t& status);

// The sample points of the section line every s map units or closer, s =
// min(0.5, (width + height of its box) / 75): each segment's first point
// and m - 1 more (m = 1 + int(d / s) when longer than s), then the last
// point. station: the distance along the line.
void sectionSamples(std::span<const double> x, std::span<const double> y, std::vector<double>& sx,
                    std::vector<double>& sy, std::vector<double>& station);

// The head line of a model of several rows: the plan grid of the selected
// layers' heads (heads is a copy the grid routines may change), sampled
// along the line and drawn at the distance along the line; the samples
// with a value are stored and appended to the lists. Runs without value
// break the line.
void multiRowHeadLine(SectionDrawing& d, std::span<const double> x, std::span<const double> y,
                      std::vector<float> heads, std::span<const float> rows, std::span<const ElementBox> boxes,
                      const HeadChoice& choice, PlanGrid& grid, SectionPoints& points, HeadLineLists& lists,
                      int32_t& status);

// The section's height range is that of its layers (the lowest bottom to
// the highest ground): a head line above it (a confined layer's head over
// the model's top) lies outside the window and its exports. Two lines of
// text at the window's upper left, in the group of the head lines, then
// say so and give the highest head (in cm in a map of centimetres).
void noteHeadsAboveTop(SectionDrawing& d, bool centimetres, int32_t& status);

}  // namespace SECTIONS

