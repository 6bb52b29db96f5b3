// What the result tables cannot hold, refused by the input: a value that the
// input gives (the size of a grid, a layer number, the build of a cell, the
// extent of the grid, a class) and that a field of a result table or a key
// of its records cannot hold ends the input with INPUT 3080, naming the
// field, the table, what the field holds and the value, before the model is
// built; the run never finds it out after its solve. The fields are those
// of the table writers (foundation/dbase/result_fields.h). Values that only
// the run computes (heads, flows) are the writers' to refuse.
#pragma once

#include <cstdint>
#include <string_view>

// The columns, rows and layers of the global grid and of every magnifier
// (IS, JZ and MG of the element tables, which the cell keys of all tables
// hold): called by the model spool once the grid and its magnifiers are
// known, before any other table is read.
void RESULTFITSIZES(int32_t& status);

// The build of every cell that the element tables write (a cell of 0.011 m
// or more: its bottom ZU, thickness M1, top ZO, ground level GEL and
// isotherm class ISOTH), the same of every change of the time-dependent
// parameter and terrain tables, and the cell centres of the grid (XM, YM):
// called after the input's walk over the control data set.
void RESULTFITCELLS(int32_t& status);

// The layer and the class of an observation well, which its packed key
// (layer + 100 x magnifier + 10000 x class) and the hydrograph table of the
// observation wells (MG, ISOTH) hold: false after INPUT 3080 (status 4).
bool observationWellFits(int32_t row, std::string_view name, int32_t layer, int32_t isoth, int32_t& status);
