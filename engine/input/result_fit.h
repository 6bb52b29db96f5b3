// What the keys of the engine and of its result tables cannot hold,
// refused by the input before the model is built.
//
// The packed cell index, which numbers every cell of the model, holds 1,023
// columns and rows (511 in a model of numbered magnifiers) and 127 layers;
// the engine takes at most 1,000 layers. A grid beyond them cannot be built
// whatever the run writes.
//
// The cell key of the result tables (IS, JZ and MG, and IDX) is widened for
// a model whose grid has more columns, rows or layers than its usual 3, 3
// and 2 places hold (RESULTFIELDS::modelKeyWidths): it is no limit of the
// model. The class field ISOTH of the element tables holds -9 to 99: a
// model beyond it is refused only when the run is asked for a table that
// carries it (INPUT 3080 names the field, the table, what the field holds,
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

// The classes of the cells that the element result tables of the result
// mask ("#rmaske", "#pmaske": rows with result) carry in ISOTH (the
// parameter tables and the changes of the time-dependent ones): the first
// that the field cannot hold is refused with INPUT 3080. Called after the
// input's walk over the control data set.
void RESULTFITKEYS(int32_t& status);

// The layer and the class of an observation well, which its packed key
// (MESSSTELLEN::packPlace) holds: layers 0 to 127, the cell index's, and
// classes from 0 to 214,747 in a layer up to 99, to 21,473 in a deeper one
// (INPUT 3251), and its class, which the field ISOTH of the hydrograph
// table of the observation wells holds from 0 to 99 when "#gangli" asks
// for that table (INPUT 3080): false after the message (status 4).
bool observationWellFits(int32_t row, std::string_view name, int32_t layer, int32_t isoth, int32_t& status);
