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

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace EXTENTCHAINS {

struct Segment {
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Segment&) const = default;
};

using Chain = std::vector<std::pair<int64_t, int64_t>>;

std::vector<Chain> chains(std::vector<Segment> segments, int64_t tolerance);

// A segment list in which an edge cancels its equal: toggle adds the edge,
// or, when a segment with exactly its start and end is listed, removes that
// one instead (the list's last taking its place), so that the edge shared
// by two cells cancels. False (nothing changed) when an edge is to be added
// to a list of capacity segments.
class EdgeList {
  public:
    bool toggle(const Segment& edge, std::size_t capacity);
    const std::vector<Segment>& segments() const { return segments_; }

  private:
    std::vector<Segment> segments_;
    std::map<std::array<int64_t, 4>, std::size_t> at_;
};

}  // namespace EXTENTCHAINS
