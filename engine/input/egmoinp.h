// The ArcEGMO coupling table as the boundary input reads it: the names of
// the boundary cells through which ArcEGMO feeds lateral inflow.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The names found and the table's path go into the exchange record
// (AE_RECORD.nEgz and AE_RECORD.arcegmoDir, ae_record.h), where the
// coupling set-up takes the path up.

// The path of the coupling table PREFegmo.dbf (PREF: the first four
// characters of the project code without trailing blanks): in the folder of
// the logical name "arcegmo" when the file-name table gives one, else in the
// folder bwhm/gis of the output folder "geoout" (lower-cased). status: the
// name look-up's failure (message shown).
void ARCEGMOTABLE(std::string& path, int32_t& status);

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
