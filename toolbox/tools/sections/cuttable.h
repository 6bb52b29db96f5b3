// The section as data: the section value table, a dBase III points table
// (X station, Y drawn height, Z x 10^ZEXP the value) whose first record,
// marked deleted ("j") with the comment "fueber", holds the vertical
// exaggeration in Z, and beside it the outline file ("con"), a text line
// file with the closed outline of the section's wet body and the line
// "*cut: " with the exaggeration.
//
// A model of one row of elements writes the section point store; a model
// of several rows grids every layer's heads in plan (cutgrid.h), reads them
// where the section line crosses the layer's elements, at the layer's
// middle, and merges these points with the head line and the bottom's
// points; points outside the outline and points without value are left
// out. Writing changes none of the section's points, so a second save of
// one section writes the same table. Both files are written under a
// temporary name and put in place when complete.
#pragma once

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

#include "toolbox/util/tlv_dbase.h"

namespace SECTIONS {

// The 354 bytes of the table's header image (10 fields, records of 74).
std::vector<unsigned char> sectionTableImage();

// The values of the records: the exaggeration record, and a point record
// (a coordinate of exactly 0 written as 0.001).
TLV::RecordValues exaggerationValues(float exaggeration);
TLV::RecordValues pointValues(double x, double y, double value, bool density);

// The name a table is saved under: the second character "_" becomes "i";
// a name going on with "max", "min" or "qu" after its first character gets
// "i" after it (h_... hi..., hmax... himax...).
std::string sectionTableName(std::string_view chosen, char separator);
// The outline file beside the table: its last three characters "con".
std::string outlineFileName(std::string_view table);

// Completes the outline after the head passes: for a density section the
// store's points sorted by station, one per station at its largest
// height; then the right-edge points, the last found first.
void completeOutline(bool densitySection, SectionPoints& points);

// What the writer needs of the section.
struct TableInput {
    bool densitySection = false;
    bool severalRows = false;
    float exaggeration = 1.0f;
    double offset = 0.0;
    std::span<const double> x, y;  // the section line
    std::span<const float> rows;
    std::span<const ElementBox> boxes;
    std::span<const float> heads;  // as read, before any grid changed them
    int32_t largestLayer = 0;
    const SectionPoints* points = nullptr;
    const HeadLineLists* headLine = nullptr;
    std::string graphicName;  // named by a failure to format a record
};

// A point of the table (station, drawn height, value).
struct TablePoint {
    double station = 0.0, height = 0.0;
    float value = 0.0f;
};
bool hasValue(float v);

// The points of a model of several rows: the layer points of every layer
// (deepest first) merged with the head line and the bottom's points.
void layerValuePoints(const TableInput& in, std::vector<TablePoint>& out, int32_t& status);

// Writes the table under the chosen name (renamed by sectionTableName),
// shows "<name> saved", then the outline file when the outline kept all
// its points, and "<name> saved" again. Failures: the dBase layer's and
// the line file writer's messages, TALVERON 30 for a record that cannot
// be formatted; "geocut" is added by the caller.
void writeSectionTable(const TableInput& in, std::string_view chosen, int32_t& status);

}  // namespace SECTIONS
