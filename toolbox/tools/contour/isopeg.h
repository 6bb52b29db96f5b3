// The position search for the text labels of the gauges of a map: each
// label box hangs from an anchor at some distance from its gauge in one of
// eight directions, joined to the gauge by a straight leader; a position
// is free when the box lies inside the map, covers no gauge symbol, meets
// no other box and is crossed by no other leader, and its own leader
// crosses no other symbol, box or leader. First fit: the candidates in a
// fixed order (the three upper ones at the first ring, then ring by ring
// all eight), the first free one taken; labels left over become short
// number labels and are searched again, the third pass letting their own
// leaders cross. Only the gauges within two cells of a neighbourhood grid
// take part in a test. The symbols of minor gauges (plain labelled points)
// let the leaders of the other labels pass. All coordinates from the map's
// lower-left corner.
#pragma once

#include <cstdint>
#include <span>

namespace GEOISOL {

// The arguments of ISOPEG: per gauge (index 0 to n - 1) the arrays below.
struct LabelSearch {
    std::span<const double> gaugeX, gaugeY;
    // In and out: a number label gets the width and height of its number.
    std::span<double> labelWidth, labelHeight;
    int32_t n = 0;
    // The first ring's distance and the growth from ring to ring (above 0),
    // the largest ring distance.
    float step = 0.0f, largest = 0.0f;
    double mapWidth = 0.0, mapHeight = 0.0;
    // The half-size of a symbol box.
    float q = 0.0f;
    // Out: the label box of the last candidate tried (left, top, right,
    // bottom), valid for a placed label.
    std::span<double> boxLeft, boxTop, boxRight, boxBottom;
    // In and out: an anchor x below -5e37 is a label to place (-1e38 when
    // it found no place); one above it is placed and stays.
    std::span<double> anchorX, anchorY;
    // The leader y = slope x + intercept; a vertical one slope 100 and the
    // gauge's x.
    std::span<double> leaderSlope, leaderIntercept;
    float charHeight = 0.0f, charWidth = 0.0f;
    // Out: the number of a label replaced by a number label.
    std::span<int32_t> labelNumber;
    // In and out: the neighbourhood grid's columns and rows (0 becomes 1).
    int32_t* gridColumns = nullptr;
    int32_t* gridRows = nullptr;
    // True: the progress display.
    bool progress = false;
    // True: three passes (the labels left over become number labels and are
    // searched again); false: one pass.
    bool numberPasses = false;
    // Per gauge (empty: none), 1 for a minor gauge (a plain labelled point
    // such as a path line's start or marker symbol): its symbol keeps every
    // label box off, but the leaders of the labels of the other gauges may
    // pass over it.
    std::span<const uint8_t> minor;
};

// Whether the closed boxes (left, top, right, bottom) meet; touching
// counts.
bool ISOPEGU(double l1, double t1, double r1, double b1, double l2, double t2, double r2, double b2);

// The search. No failure; labels without place keep the anchor x -1e38.
void ISOPEG(const LabelSearch& s);

}  // namespace GEOISOL
