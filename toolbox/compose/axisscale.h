// The linear axis scale of the plot pages and the tick tables of the axes
// that the frames draw.
//
// An axis maps values onto page coordinates: page = value x factor +
// offset (COMPOSE::AxisTransform of the page state). GNGSCA computes the
// transform of one axis, the page positions of its ticks and their labels
// (11 characters, the number texts of GETENCOD, or of GETENCODL for axes
// whose values all lie below 0.99999 in magnitude).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace COMPOSE {

// Length of a tick label.
constexpr int32_t kTickLabel = 11;

// The ticks of one axis: the interval count n (-1: no tick) and the page
// positions and labels of the ticks 0 to n.
struct TickTable {
    static constexpr int32_t kEntries = 101;
    int32_t count = -1;
    std::array<double, kEntries> positions{};
    std::array<std::string, kEntries> labels{};
};

// The tick tables of the open page: x the time axis of a time graph or the
// x axis of a diagram; y the (left) value axis; z the right value axis of a
// time graph or the second value axis of a diagram. The frames fill them;
// they stay valid until the next page.
struct AxisTicks {
    TickTable x, y, z;
};
extern AxisTicks TICKS;

// The axis from page coordinate a to b for the values p to q with the
// wanted value step: factor = (b - a) / (q - p) and offset = a - factor x p;
// the interval count n = the nearest integer of (q - p) / step (halves away
// from zero), at most the n given; a value range of zero length gives
// factor 1 and five intervals. The n + 1 ticks run from a to b, (q - p) / n
// apart in value: when n cuts the count, the ticks stand farther apart than
// the step. A value below 1e-6 x max(|p|, |q|) in magnitude is labelled 0;
// small-number labels lose the trailing zeros that all of them share
// (" 0.050" for steps of 0.05); a label in exponent form keeps its
// exponent whole ("2.500E-10" stays, among labels " 0.000000" too).
//
// Refused with a GRAPHIK message, status 1 and traceback "gngsca", no tick
// written (n -1) but the transform set when it can be: a page extent b <= a
// (540), a range without a tick interval: a zero step, an interval count
// of 0 (a step more than twice the range) or below 0 (a step against the
// range) (530), and more intervals than positions and labels hold (550).
void GNGSCA(double a, double b, float p, float q, float step, double& offset, double& factor,
            std::span<double> positions, std::span<std::string> labels, int32_t& n, int32_t& status);

// Gives the labels 0 to n of a value axis one number of decimals: that of
// the label with the most characters after its point. A label with fewer
// gets zeros, one without a point a point and the zeros; at most five zeros
// a label, and every label stays 11 characters long. A label in exponent
// form (2.500E-10) neither counts nor changes.
void equalDecimals(std::span<std::string> labels, int32_t n);

// The tick tables to their start state.
void resetAxisTicks();

}  // namespace COMPOSE
