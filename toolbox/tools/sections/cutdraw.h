// The section graphic: its comment lines and frame, the aquifer geometry
// drawn from the passes of the walk (aquitard columns "Stauer", layer fills
// with their labels "MGWL", data-base labels "datenbasis", the bottom line
// "Bottom" and the terrain line "Terrain"), and the points the layer and
// bottom passes collect for the head lines, the value table and the
// section outline that later steps complete.
//
// Plot coordinates: x = station offset + station along the line, y =
// vertical exaggeration x elevation.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "cutencod.h"
#include "cutwalk.h"
#include "toolbox/graphics/isoblk.h"
#include "foundation/collections/modliste.h"

namespace SECTIONS {

// The graphic block being filled: its slot arrays, capacity and position.
struct SectionBlock {
    std::span<double> xs, ys;
    int32_t capacity = 0;
    int32_t position = 0;
};

// Appends one element to the block (ISOBLKWT), its text fitted to 32
// characters; a group tag is an element of kind -1 without points.
void appendElement(SectionBlock& b, int32_t np, int32_t pen, float value, int32_t colour, int32_t style,
                   int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
                   int32_t& status);
void appendGroup(SectionBlock& b, std::string_view name, int32_t& status);

// The points of the section (plot coordinates). The store is a ring of
// ringSize entries; the edge lists keep 1000 points each, the outline
// 25000.
struct SectionPoints {
    static constexpr int32_t kEdgePoints = 1000;
    static constexpr int32_t kOutlinePoints = 25000;
    explicit SectionPoints(int32_t ringSize = 250000);
    std::vector<double> station, height, value;
    int32_t count = 0;      // the index of the last point stored (1-based)
    int32_t stored = 0;     // how many points the ring holds
    bool overflow = false;  // the ring wrapped, or the outline was full
    std::vector<double> leftX, leftY, rightX, rightY;
    int32_t leftCount = 0, rightCount = 0;  // counted on beyond 1000
    std::vector<double> outlineX, outlineY;
    TYPEDLISTMODULE::LIST_REAL<8> listStation, listHeight;
    TYPEDLISTMODULE::LIST_REAL<4> listValue;
    // No point of the store lies within 0.05 (sum of the distances).
    bool isNew(double s, double h) const;
    void store(double s, double h, double v);
    // Puts the stored points in ascending order of station (equal stations
    // in the order they had).
    void sortByStation();
    // Appends to the outline; false (and the overflow flag) when full.
    bool outline(double s, double h);

  private:
    // The stored points by cells of 0.05, for the duplicate search.
    std::map<std::pair<int64_t, int64_t>, std::vector<int32_t>> cells_;
};

// What the drawing steps share.
struct SectionDrawing {
    SectionBlock block;
    double offset = 0.0;             // station offset
    double rightEnd = 0.0;           // right end of the horizontal axis
    float exaggeration = 1.0f;       // f
    double bottom = 0.0, top = 0.0;  // elevation range, multiples of 10
    // The smallest and largest plotted station of the aquitard pass.
    double firstStation = 1.0e38, lastStation = -1.0e38;
    int32_t labelChoice = 0;  // 0 .. 7
    bool classesUsable = false;
    std::array<Encoding, 100> classes{};
    bool densitySection = false;
    bool shading = false;
    // The highest point of the head lines drawn, in drawing units (f times
    // the head); -1e38 before any.
    double highestHead = -1.0e38;
};

// The kf label of a layer element by label choice 1 to 4 (blank for any
// other choice): mantissa m and exponent e with kf = m x 10^-e, as "m-e",
// with the layer field and the bottom and thickness for choices 2 to 4.
std::string kfLabel(int32_t choice, float kf, int32_t layer, float bottom, float thickness);

// The three comment lines of the section graphic: "*file: cut.lin", "*cut:
// " with the exaggeration (F0.1), and the heading from the first to the
// last point of the line (F0.2) in the language (1 English).
std::array<std::string, 3> sectionComments(float exaggeration, double x1, double y1, double xn, double yn,
                                           int32_t language);

// Starts the block with the comment lines and the two frames.
void drawFrame(SectionDrawing& d, const std::array<std::string, 3>& comments, int32_t& status);
// The aquitard columns.
void drawAquitards(SectionDrawing& d, const PassResult& pass, int32_t& status);
// The layer fills with their labels, and the layer points of each
// (labels of choices 5 and 6 from the named array "casci").
void drawLayers(SectionDrawing& d, const PassResult& pass, const WalkInput& in, SectionPoints& points,
                int32_t& status);
// The data-base labels of choice 7 from "casci".
void drawDatabase(SectionDrawing& d, const PassResult& pass, int32_t& status);
// The bottom line and the bottom points that start the outline.
void drawBottom(SectionDrawing& d, const PassResult& pass, SectionPoints& points, int32_t& status);
// The terrain line.
void drawTerrain(SectionDrawing& d, const PassResult& pass, int32_t& status);

}  // namespace SECTIONS
