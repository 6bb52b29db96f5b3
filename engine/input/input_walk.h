// The state of the input phase's walk over the spool table (WALK) and the
// helpers that the driver and the readers of the input phase share: the
// sizes of the grids, the elements of a real named array and the way a
// reader's status is taken. They live here, apart from the driver
// (subinp_driver.cpp), so that the readers, which the driver calls, do not
// call back into it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// State of the walk over the spool table, for the keyword handlers.
struct InputWalk {
    int32_t entry = 0;       // current entry
    std::string keyword;     // keyword buffer: first 7 characters of the current entry
    bool skipEntry = false;  // a handler ended the treatment of the entry
    bool warning = false;    // a warning was issued or a reader returned one
    bool firstInitialState = true;
    std::string originFlag = "  ";  // origin flag of the first initial-state entry, for its readers
    bool boundaryNodes = false;     // "#rast-d" read without warnings
    bool boundaryValues = false;    // "#rabe-d" read
    bool endDate = false;           // an end date is in force
    bool startGiven = false;        // the run's start was given ("#beginn", or the date of "#restar")
    int64_t largestCells = 0;       // largest cell count of the global grid and the magnifiers
    friend bool operator==(const InputWalk&, const InputWalk&) = default;
};
extern InputWalk WALK;
// Returns WALK to its start state (registered with the subsystems' resets;
// the input phase also starts with it).
void resetInputWalk();

// The cell count m * n * l of grid k (0 the global grid; 0 for a magnifier
// that is not set).
int64_t gridCells(int32_t k);
// Columns, rows and layers of grid k.
void gridSize(int32_t k, int32_t& m, int32_t& n, int32_t& l);
// The elements of a real named array, empty when there is no such array.
std::vector<float> namedReals(std::string_view name, int32_t& status);
// The reader's result as the driver takes it: a positive status ends the
// input phase (the caller adds "subinp"), a negative one sets the warning.
bool readerFailed(int32_t& status);
