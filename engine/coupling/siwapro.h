// The coupling with the soil-water model SiWaPro along a vertical section
// in x (the finite volumes whose y centre is exactly 0.5, within the x
// window "#swxmin" .. "#swxmax"). In every sub-step the engine writes the
// water-table head of every column of the section into "hexch.txt" of the
// exchange folder ("<save folder>siwapro/"), and reads back the recharge of
// every column into "pavgwnf".
//
// "hexch.txt" as written: n (the number of columns); the head range since
// the start of the run (largest minus smallest water-table head); the n + 1
// column edges from the west (the left edge of each column, then the right
// edge of the last); the head of each column's water-table volume; the head
// sent for the same volume at the previous exchange. As read back: line 1
// and the next n + 1 lines are skipped, then one line per column beginning
// with its recharge (m/s).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace SIWAPRO {

// One column of the section: its left edge and its water-table volume.
struct Column {
    double x = 0.0;
    int32_t volume = 0;
};

// The exchange state: the columns found by the last search (n + 1
// entries; the last holds the right edge of the last column) and the head
// range since the start of the run.
struct SiwaData {
    int32_t n = 0;
    std::vector<Column> columns;
    float largest = -1e38f;
    float smallest = 1e38f;
};
extern SiwaData SIWA_DATA;

// Back to the start state (tests).
void reset();

// Writes "hexch.txt" into the folder (ending in the path separator).
void SIWAHWT(const std::string& folder, int32_t& status);
// Reads SiWaPro's answer in "hexch.txt" of the folder into "pavgwnf".
void SIWAGWNRD(const std::string& folder, int32_t& status);

// The search for the water-table volumes: every volume directly below a
// dry volume (head below its bottom + 0.01), overlapping it from below,
// within the x window and with y exactly on the y window, gets flag 1; a
// dry volume loses its flag. Sets n and widens the head range; returns the
// range (largest minus smallest).
float SIWAGWSSUCHE(std::span<int32_t> flags, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
                   std::span<const float> heads, std::span<const double> x, std::span<const float> dx,
                   std::span<const double> y, std::span<const float> divz, std::span<const float> divdz,
                   const float xWindow[2], const float yWindow[2], int32_t& status);
// The column table of the flagged volumes, sorted by x (selection sort).
void SIWAGWSORT(std::span<const int32_t> flags, std::span<const double> x, std::span<const float> dx,
                int32_t& status);

}  // namespace SIWAPRO
