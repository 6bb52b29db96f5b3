// The hydrograph window store: the window of the last time graph or
// diagram (time range and up to two value ranges with their steps), kept
// for the run so that the next limits dialog proposes it. All zero at the
// start of the program.
//
// Slots (1 to 8 in the order of the array): 1 time-axis start, 2 end,
// 3 to 5 first value axis minimum, maximum and step, 6 to 8 second value
// axis minimum, maximum and step. The display loops write the window they
// show straight into the record; the limits dialogs go through GANGCRD and
// GANGCWT.
#pragma once

#include <array>

namespace TLV {

struct HydrographWindow {
    std::array<float, 8> values{};
};
extern HydrographWindow HYDROWINDOW;

// Copies the eight values into the store.
void GANGCWT(const std::array<float, 8>& values);
// The store, except that the step of a value axis whose two limits are
// both zero (-0 counting as zero) reads as 0: such a pair is not set.
void GANGCRD(std::array<float, 8>& values);

// The store to its start state (tests).
void resetHydrographWindow();

}  // namespace TLV
