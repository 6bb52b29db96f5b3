// The ArcEGMO coupling table as the boundary input reads it: the names of
// the boundary cells through which ArcEGMO feeds lateral inflow.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// What the inflow names of the coupling table leave for the coupling.
struct ArcegmoInflows {
    int32_t count = 0;      // inflow names found (n_egz)
    std::string tablePath;  // full path of the coupling table, once known (arcegmo_dir)
};
extern ArcegmoInflows ARCEGMO_INFLOWS;
// Returns the record to its start state (tests).
void resetArcegmoInflows();

// Reads the coupling table PREFegmo.dbf (PREF: the first four characters of
// the project code) of the folder of the logical name "arcegmo", or else of
// the folder bwhm/gis below the output folder "geoout". For every row with
// grid_type 1, rand at least 1 and mgrand not 0 it puts the name "egz", the
// code character of the row's magnifier (code 32 + number) and is, jz,
// mgrand written (2I3,I2) into names (12 characters each, at most capacity
// names; more end the reading with DBOPEN 10). A missing table or one
// without the field rand gives no names. A row with mgrand 0 or a field
// that cannot be read ends the reading with DBOPEN 10 and the table's path.
// Status 0, or above 0 with "egmorand" in the traceback.
void EGMORAND(std::span<char> names, int32_t capacity, int32_t& status);
