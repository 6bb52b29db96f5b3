// The labelled line, the area label and the clipped filled rectangle as
// the object replay and the background drawings call them: GRALINB with
// one label text, GRAPTXT and GRAFIL (gralinb.h). Each hook holds its built
// routine from the start (and again after a reset); a test puts its own
// routine in its place to record the labels and the label grid's resets,
// and an emptied hook falls back on the built routine.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "gralinb.h"

namespace COMPOSE {

// GRALINB with the one label text: the built routine of labelledLine.
void singleTextLine(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind,
                    int32_t colour, std::string_view text, int32_t labelColour, bool& reset);

struct LineWorkHooks {
    // A polyline of the line kind (3 and 5 solid, 4 and 6 dashed) clipped
    // to the plan window while clipping is on, with the one label text cut
    // into it; reset asks to clear the label occupancy grid first and comes
    // back false once it is cleared.
    void (*labelledLine)(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind,
                         int32_t colour, std::string_view text, int32_t labelColour, bool& reset) = singleTextLine;
    // The label of an area at the mean of its vertices, inside the window.
    void (*areaLabel)(std::span<const double> x, std::span<const double> y, int32_t n, std::string_view text,
                      double xmin, double xmax, double ymin, double ymax) = GRAPTXT;
    // The rectangle of the two x and the two y values (any order), filled
    // and clipped to the plan window while clipping is on.
    void (*fillRectangle)(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour,
                          int32_t pattern) = GRAFIL;
};

LineWorkHooks& lineWorkHooks();

void labelledLine(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind, int32_t colour,
                  std::string_view text, int32_t labelColour, bool& reset);
void areaLabel(std::span<const double> x, std::span<const double> y, int32_t n, std::string_view text, double xmin,
               double xmax, double ymin, double ymax);
void fillRectangle(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t pattern);

}  // namespace COMPOSE
