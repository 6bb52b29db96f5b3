// Steps that the frames of the diagram and time-graph pages share: the
// coordinate layer, texts and grid lines as the graphic type code allows
// them (LAYERS.gridState: 1 grid lines and texts, 2 texts only, 3 and more
// neither), and the lengths of labels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace COMPOSE {

struct TickTable;

// On the ArcView text and DXF devices (not DGN): the coordinates layer
// becomes current when the layer table holds it (selectCoordinatesLayer);
// otherwise the current layer stays.
void selectCoordinateLayer();

// Whether the graphic type code lets the frames write texts, draw grid lines.
bool frameTexts();
bool frameGridLines();

// Writes a text of a frame (trailing blanks dropped) when texts are allowed.
void frameText(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour);

// A grid line from (x0, y0) to (x1, y1): drawn dashed in colour 9 with line
// width 0 when grid lines are allowed, and then, when store is set, kept in
// the vertical or the horizontal list of the grid-line store while the list
// holds fewer than 100 lines.
void frameGridLine(double x0, double y0, double x1, double y1, bool store, bool vertical);

// The labels of a value axis written sideways along the frame's left side
// (angle 90) or right side (angle 270), with the covered end e running
// upward: the first label at ymin, the inner labels at every s-th tick (s
// the smallest stride at which each starts a letter's width or more above
// the one below it), the last at ymax only when it fits a letter's width
// above e. mirror writes every label on the other
// side too. The grid lines of the inner ticks are drawn when drawGrid is
// set and stored in the horizontal list when store is set as well.
void sideValueLabels(const TickTable& ticks, double xmin, double xmax, double ymin, double ymax, bool right,
                     bool mirror, int32_t colour, bool drawGrid, bool store);

// The labels of a value axis written horizontally, right-aligned left of
// the frame in colour 1, without a spacing test: the first at ymin (when
// first is set), the inner ones at their ticks (each after its grid line,
// drawn and stored), the last at ymax.
void leftValueLabels(const TickTable& ticks, double xmin, double xmax, double ymin, double ymax, bool first);

// The length of a text up to its last non-blank character.
int32_t textLength(std::string_view text);
bool isBlankText(std::string_view text);

}  // namespace COMPOSE
