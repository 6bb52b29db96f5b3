// What the keys of the engine and of its result tables cannot hold,
// refused by the input before the model is built.
//
// The packed cell index, which numbers every cell of the model, holds 1,023
// columns and rows (511 in a model of numbered magnifiers) and 127 layers;
// the engine takes at most 1,000 layers. A grid beyond them cannot be built
// whatever the run writes.
//
// The cell key of the result tables (IS, JZ and MG, and IDX = magnifier x
// 10^8 + column x 10^5 + row x 10^2 + layer) holds 999 columns and rows and
// 99 layers, the class field ISOTH of the element tables -9 to 99: a model
// beyond them is refused only when the run is asked for a table that
// carries them (INPUT 3080 names the field, the table, what the field holds,
// the value and the keyword that asks for the table). Elevations,
// thicknesses, coordinates and every value the run computes are no limit of
// the input: their writers fit them into their fields.
#pragma once

#include <cstdint>
#include <string_view>

// The grids that the packed cell index cannot number: more layers than
// 1,000 (DIVIER 30), more columns, rows or layers of the global grid or of a
// magnifier than the index holds (INPUT 3250). Called by the model spool
// once the grid and its magnifiers are known, before any other table is
// read.
void GRIDINDEXFITS(int32_t& status);

// The keys of the tables that the run is asked for: the element result
// tables and the boundary result tables of the result mask ("#rmaske",
// "#pmaske": rows with result or rand, the latter in a model with
// boundaries), and the hydrograph tables of "#gangli" (in a model with
// wells, waters, boundaries or observation wells). Each grid whose columns,
// rows or layers such a table's key cannot hold, and each class of a cell
// that the element tables' ISOTH cannot hold (the parameter tables and the
// changes of the time-dependent ones), is refused with INPUT 3080, once per
// table and field. Called after the input's walk over the control data set.
void RESULTFITKEYS(int32_t& status);

// The layer and the class of an observation well, which its packed key
// (layer + 100 x magnifier + 10000 x class) holds from 0 to 99 and from 0 to
// 214,747 (INPUT 3251), and its class, which the field ISOTH of the
// hydrograph table of the observation wells holds from 0 to 99 when
// "#gangli" asks for that table (INPUT 3080): false after the message
// (status 4).
bool observationWellFits(int32_t row, std::string_view name, int32_t layer, int32_t isoth, int32_t& status);
