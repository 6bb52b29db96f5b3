// Hydrograph result tables of a run's observation points, written at the
// normal end of the run for the tool box's hydrograph tools: one dBase
// table per kind of point, one record per point and output time, with the
// computed and the measured head, discharge and concentration side by side.
//
// Kinds and tables in the folder "result" of the output folder, each named
// by the project prefix and:
//   1 "brun.dbf"  gauges of the wells (series N1 + 1 .. N1 + N2)
//   2 "gewa.dbf"  gauges of the waters and rivers (series above N1 + N2)
//   3 "rand.dbf"  gauges of the boundary conditions (series 1 .. N1)
//   4 "mess.dbf"  observation wells (point types 0, -1 and -2)
// Fields, in this order: NAME_EXT C16, NAME_INT C13, X N11.3, Y N11.3,
// IDX N10, ISOTH N2, MG N2, ZEIT N11 (DATUM D8 in calendar models), HB N6.2,
// QB N8.3, MIG1B N5.3, MIG1EB N3, HM N6.2, QM N8.3, MIG1M N5.3, MIG1EM N3,
// BEW C1, BQ C1, then FELD1 .. FELD4 C6 and TEXT C16 from the text array
// "ganglinv", or GWLUK, GWLOK, FIUK, FIOK N6.2 and GWSTOCK C4 from
// "ganglin", and COM C16. A value that is missing leaves its field blank;
// BQ and COM are always blank.
//
// A table is made complete in a staging folder beside its target and moved
// over it only then: no reader finds one half-written, and a failure keeps
// the table that was there.
#pragma once

#include <cstdint>
#include <span>

// Writes the table of one kind from the observation points' master records
// (MESSSTELLEN::PEGSTAMM, which the build keeps for the whole run), the
// saved series of the points (GANGDATA PEGSAV, PEQSAV, PEMSAV, filled by
// READPEGGANG) and the output times geotg (NT of them); divizu: the packed
// cell index of every finite volume; pegbewer: the marks of the measured
// values (NW points x NC output times of this run, a character code each).
// A kind whose points have no record writes no table and shows nothing;
// with the hydrograph-table switch 2 ("save") only output times with a
// measured value are written. Status 0 also when nothing was written; a
// value that cannot be formatted ends the table with OUTPUT 20.
void DBGANGWT(std::span<const int32_t> divizu, std::span<const float> pegbewer, std::span<const float> geotg,
              int32_t NT, int32_t kind, int32_t& status);

// The end-of-run call of the tables: nothing when the hydrograph-table
// switch is 0; otherwise the arrays "divizu", "pegbewer" and "geotg" in the
// work-area block "dbgangwt" and DBGANGWT for each kind whose count is above
// zero (wells, waters and rivers, boundary conditions, observation wells),
// stopping at the first failure.
void DBGANGWTALL(int32_t& status);
