// The coupling of a residual pit lake with the groundwater model: from a
// saved run and the triangulated lake bed of the measured-values tool it
// finds the model elements (finite volumes) that the bed crosses or lies
// on, cuts them at the bed, decides for each remaining element whether it
// exchanges water with the lake through its top (vertically) or through
// its side faces (horizontally) and writes the coupling tables and their
// shapefiles into the project's data folder.
//
// One run, all within CREATECOUPLING: the point values are checked, the
// options reset (all but the height method), the saved run chosen and read
// (READGEO: magnifier record, neighbour index, topology), the element
// records built (ISOTOPO), the options dialog shown (SHOWOPTIONDIALOG),
// the elements selected (DEACTOUTELS), their bed heights computed
// (CALCHEIGHT), cut at the bed (CUTOFF), their couplings decided
// (CALCCOUPLING) and the outputs written (WRITECUTPARA, WRITECHECKPARA,
// WRITERAST, each when its option is on). The element records, the
// neighbour index and the magnifier record stay until the next run.
//
// Logical fields of the records hold -1 for true and 0 for false. An
// element takes part while its thickness is above 0; a step drops one by
// setting its thickness to 0.
//
// Every output is written under a temporary name beside its final name
// and renamed over it only when it is complete: a failed attribute write,
// a value too wide for its column or a failed shape write removes the
// temporary files and leaves an earlier output as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/platform/plt_dialog.h"

namespace PITCOUPLING {

// Marks of the records and the surface.
inline constexpr float kNoNeighbour = 1.0e38f;   // nbtop without a qualifying neighbour
inline constexpr float kNoHeight = 1.70141e38f;  // a sample point outside the triangles
inline constexpr float kHeightBound = 1.0e37f;   // a height below this is a value

// One model element (finite volume) of the saved run.
struct PitElement {
    int32_t lgrid = 0;    // local grid, 0 the main grid, -1 a sub-cell of a divided main cell
    int32_t col = 0;      // column; for a sub-cell the packed cell key
    int32_t row = 0;      // row; for a sub-cell the packed sub-cell key
    int32_t layer = 0;
    int32_t inlake = 0;   // the bed lies below the element's top
    int32_t horcoup = 0;  // couples horizontally
    int32_t vercoup = 0;  // couples vertically
    int32_t edge = 0;     // not all 25 sample points lie in the triangulation
    int32_t upper = 0;    // no active element above
    float nbtop = 0.0f;   // lowest top of the horizontal neighbours active or in the lake
    float zbot = 0.0f;    // bottom elevation
    float thick = 0.0f;   // thickness; the part below the bed after the cut-off
    float kf = 0.0f;      // hydraulic conductivity
    float zbed = 0.0f;    // bed height; the ground level until the heights are computed
    float hdist = 0.0f;   // coupling distance
    float hlength = 0.0f; // horizontal coupling length
    float varea = 0.0f;   // vertical coupling area
    float hbottom = 0.0f; // lower edge of the horizontal coupling face
    float vlevel = 0.0f;  // level of the vertical coupling face
    double xc = 0.0, dx = 0.0, yc = 0.0, dy = 0.0;  // centre and extents
    // The element got a centre and extents from its grid (an element of an
    // inactive or absent local grid gets none and is left out).
    bool footprint = false;
    float top() const { return zbot + thick; }
    bool active() const { return thick > 0.0f; }
};

// The options and working values of a run.
struct Options {
    double zlakemax = 0.0;  // maximum lake level; after the selection the highest crossing-edge corner
    double zpmin = 0.0;     // lowest point value
    // The level the user entered in the dialog (the highest point value
    // unless changed). The coupling decision uses the lower of it and the
    // highest corner of the crossing edges, so that a lake held below its
    // rim couples no element above its level vertically.
    double enteredLevel = 0.0;
    float overlap = 0.5f;
    float minthick = 0.25f;
    float kfcolm = 0.0001f;
    float dcolm = 0.3f;
    bool wrcheck = true, wrrast = true, wrpara = true;
    bool alwayshor = false, neverver = false;
    int32_t zmethod = 1;  // 1 minimum, 2 maximum, 3 mean, 4 centre-weighted mean, 5 centre value
    std::string prefix = std::string(4, ' ');
    std::string code = std::string(8, ' ');
    char sep = '/';
};

// The module data of the coupling.
struct CouplingData {
    Options options;
    std::vector<PitElement> elements;  // element e at e - 1
    std::string runFolder;             // folder of the chosen saved run, with its separator
    std::string chosenFile;            // name of the chosen heads file
    int32_t subcellDivision = 0;       // n of the n x n division of a divided main cell
};
CouplingData& data();
// The start state of the program run (tests).
void reset();

// The whole coupling set-up for the points (x, y, value z; a value above
// 5e37 marks a point without one) and their triangles (three 1-based point
// numbers each) of the measured-values tool. status 0 after success and
// after the note on points without values; -1 when the user cancelled the
// file selection or the dialog; positive after a failure, "createcoupling"
// on the traceback.
void CREATECOUPLING(std::string_view code, std::string_view table, std::span<const double> x,
                    std::span<const double> y, std::span<const float> z, int32_t n,
                    std::span<const int32_t> triangles, int32_t ntri, int32_t& status);

// Lets the user choose a saved heads file below <geosav>/save/ and loads
// the run's magnifier record, neighbour index and topology (a 14-column
// one converted), then measures the model. A run without "divindst" or
// without a finite-volume index gets its message (German with English
// twin) and status 1; "Topology not found" status 1; "readgeo" on the
// traceback. status -1 when the selection is cancelled.
void READGEO(int32_t& status);
// Loads the run of the folder (ending with its separator) and the chosen
// file name without asking (READGEO after the selection; tests).
void loadRun(std::string_view folder, std::string_view name, int32_t& status);

// Builds the element records from "topology", "pavgel" (the ground level;
// without it the element tops) and the grid lines. An element without a
// footprint is left out of the later steps (thickness 0) and counted in a
// message; "isotopo" on the traceback after a failure.
void ISOTOPO(int32_t& status);

// The options dialog (template 155): status 0 after OK with the options
// stored, -1 after Cancel, 1 when it cannot be created.
void SHOWOPTIONDIALOG(int32_t& status);
// The check of a number field when it loses the focus: a text that is no
// number or fails its test brings its message and the option's value back.
void TEXTCHANGE(PLATFORM::Dialog& dialog, int32_t control);
// The texts of the number fields as the dialog starts them.
std::string fieldText(int32_t control);
void registerDialogTemplate();

// The selection: drops the elements whose footprint no triangle edge
// crosses or whose height range misses the points' range; zlakemax becomes
// the highest corner of the first crossing edges.
void DEACTOUTELS(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x,
                 std::span<const double> y, std::span<const float> z, int32_t n);
// The bed heights from the surface at 25 sample points per element by the
// height method, and their copy from the element above. status above 0
// when the point location fails ("ippolm" on the traceback).
void CALCHEIGHT(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x,
                std::span<const double> y, std::span<const float> z, int32_t n, int32_t& status);
// The 25 sample heights of an element in row order (kNoHeight outside the
// triangles) and the element's value by the method (false: none).
bool sampleHeights(const PitElement& element, std::span<const int32_t> triangles, int32_t ntri,
                   std::span<const double> x, std::span<const double> y, std::span<const float> z,
                   std::vector<float>& heights, int32_t& status);
bool methodValue(std::span<const float> heights, int32_t method, float& value, int32_t& count);
// The cut-off at the bed and the marking of upper elements.
void CUTOFF();
// Neighbour queries over fvindex positions start .. start + count - 1.
bool ISTOP(int32_t start, int32_t count);
float GETZMIN(int32_t start, int32_t count);
bool HASHORIN(int32_t element);
int32_t COUNTHORIN(int32_t element);
// The coupling decision; status 0.
void CALCCOUPLING(int32_t& status);

// The outputs in the data folder (<geodbs>): <prefix>para.dbf with its
// shapefile, <prefix>check.dbf with its shapefile, <prefix>rast.dbf, and
// <prefix>paraorig.dbf with its shapefile (written by no step of the set-up).
// A folder that cannot be resolved, an output that cannot be created or
// completed and a value too wide for its column give their message and a
// positive status ("writepara" on the traceback).
void WRITECUTPARA(int32_t& status);
void WRITECHECKPARA(int32_t& status);
void WRITERAST(int32_t& status);
void WRITEORIGPARA(int32_t& status);

// The conductivity split: mantissa with one decimal and decimal exponent
// (2.5e-5 gives 2.5 and -5); false for a value that does not split.
bool splitConductivity(float value, float& mantissa, int32_t& exponent);

}  // namespace PITCOUPLING
