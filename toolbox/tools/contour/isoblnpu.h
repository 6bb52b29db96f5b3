// The gauge labels of a drawn graphic: for every gauge (a point element of
// one point with a symbol and a name or a value) inside the shown window
// the label is measured (name, value text, label lines), its position
// found by the label position search (isopeg.h), and the elements that
// show it are written into the label block: a filled background where the
// gauge asks for one, a leader or a label outline, a separator line and the
// text lines, and a layer element whenever the gauges' layer changes.
// Labels that find no room become number labels; beside an exported map
// they are listed with their numbers, coordinates, names and values in the
// gauge label list, after the user was asked whether the numbers are to be
// shown: outside a series at every export of a map that makes number
// labels (EPS, DXF, DGN ... each ask), once for a whole map series of
// Tlvisol. The answer Yes
// (the default) draws each placed number label with its leader and lists
// it with its number; No leaves the number labels out of the drawing and
// lists their gauges without numbers.
//
// Maps and sections draw in drawing coordinates; time graphs (a "*tdim:"
// or "*zdim:" header line) hold their gauges as time and value, turned
// into drawing coordinates by the graph's axes and back for every element
// written.
//
// The gauge label list is written under a temporary name beside its final
// name and put in place once it is complete; a list that stays empty is
// not left behind. The scratch block of the placement is closed on every
// way out.
#pragma once

#include <cstdint>

#include "toolbox/display/label_placement.h"

namespace GEOISOL {

// The most gauges of one drawing (the redraws skip the placement above).
inline constexpr int32_t kMaxGauges = 20000;

// What lives between placements: whether the question about label numbers
// is to be asked (set again by every placement of a map outside a series,
// and by the start of a series), and its last answer.
struct GaugeLabelState {
    bool askAgain = true;
    bool answer = false;
};
extern GaugeLabelState GAUGELABELS;
void resetGaugeLabels();

// The placement of one drawing (the redraws' hook). Status 0, or positive
// after GRAPHIK 10 (work area too small), GRAPHIK 30 (the gauge label list
// cannot be written or removed, with its name), the block writer's GRAPHIK
// 70 or the block reader's message; "isoblnpu" and the variant's name
// ("isopegek" maps, "isopegeg" time graphs) on the traceback. The label
// block keeps what was written before a failure; the call's slots stay 0.
void ISOBLNPU(DISPLAY::LabelPlacement& call, int32_t& status);

}  // namespace GEOISOL
