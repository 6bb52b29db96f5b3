// The two sides of the ArcEGMO coupling inside the flow sub-step.
//
// EGMOINP, before the exchange: at its first call of the run the set-up
// reads the processed coupling table (the path the boundary input left in
// AE_RECORD.arcegmoDir, else found by the same rule), checks every grid
// element against the model's cells, classifies the grid elements (river
// exchange kinds 4, 5, 6; boundary inflow cells), fills the counts of the
// exchange record, defines "egmogr" (1000 k + j for the j-th coupled
// volume of grid element k, counted downwards) and the exchange arrays of
// AE_DATA, and lists the river sections in gewa.txt when the table was
// completed in this run. Every call then sets the time, step and date of
// the record, the groundwater level under each grid element and the base
// flows of the river grid elements ("arcegmq").
//
// EGMOOUT, after the exchange: ArcEGMO's percolation becomes recharge of
// the coupled columns ("pavgwnf"; a negative percolation is taken from the
// water table downwards), its interflow goes to the river elements and
// lakes ("sovqabfl", "sovqabrs"), its river inflows to "brvqfab", and its
// boundary inflows to the inflow cells' records ("georbg" word 6). The
// first call sets the effective porosity of the coupled volumes from
// ArcEGMO's soil values.
//
// Both bind their arrays from the work area; start and length are the
// sub-step's, s. status positive after a message, with "egmoinp" or
// "egmoout" on the traceback.
#pragma once

#include <cstdint>

void EGMOINP(double start, double length, int32_t& status);
void EGMOOUT(double start, double length, int32_t& status);
