// The chaining of outline segments into polylines, as both programs join
// the aquifer-extent and empty-aquifer outlines of a contour map: segment
// ends held as integers (thousandths of a coordinate unit), a chain started
// at the segment whose start lies nearest the origin (|x| + |y|, the first
// in list order on a tie) and grown at its end by the first segment, in
// list order, with its start or else its end within the tolerance in both
// x and y of the chain's last point, the search starting again from the
// list's first segment after each step. A used segment's place in the list
// is taken by the list's last one. The tolerance is each program's own: the
// engine joins within 1 thousandth, the tool box's empty-aquifer outline
// within 2.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace EXTENTCHAINS {

struct Segment {
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Segment&) const = default;
};

using Chain = std::vector<std::pair<int64_t, int64_t>>;

std::vector<Chain> chains(std::vector<Segment> segments, int64_t tolerance);

// Adds the edge to the list, or, when a segment with exactly its start and
// end is there, removes that one instead (the last taking its place): so
// the edge shared by two cells cancels.
void toggle(std::vector<Segment>& segments, const Segment& edge);

}  // namespace EXTENTCHAINS
