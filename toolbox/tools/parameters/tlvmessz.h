// Tool Tlvmessz: every observation well of the project's gauge master table
// ({proj}pest.dbf) placed in the model grid: the local refinement (0 for
// the main grid), column, row and layer of the cell that holds it are
// written into its fields lupe, is, jz and mg.
//
// A well lies in the element of a grid whose column and row hold its
// coordinates (double precision) by the grid's cell rule
// (foundation/numerics/cell_rule.h, the engine's rule for the finite volume
// of a point); it ends in the finest grid that holds it (a refinement of
// some layers only takes it where its screen fiuk .. fiok overlaps an
// element) and within the grid in the element with the largest screen
// overlap, whose layer it takes (0 when the screen overlaps no element). A
// well that no grid holds gets blank keys and is listed in the closing
// message; a value of x or y that is no map coordinate (no number, or
// outside -1e9 to 1e9, COORDINATEINRANGE) places no well: it refuses the
// run (TLVTOOLS 660 with the record and the field) before anything is
// changed. Sample records (a com of any width reading "muster" in any
// letter case and nothing after it, DBASE::TEMPLATECOMMENT) are left as
// they are. The grid
// is the project's: its tables are found where the engine finds them
// (findTable: the data folder, then the shared database folder, also for a
// gauge table given by its path); a grid table that lies in neither
// refuses the run (TALVERON 315) and nothing is changed. The table is
// rewritten under its lock (tablelock.h), held from its reading to its
// replacement, through the safe update of the dBase layer: whole, or left
// as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// One well as the tool sees it.
struct WellPlace {
    double x = -1.0e38, y = 0.0;       // x -1e38: a sample record, not written
    float bottom = -1.0e38f, top = 1.0e38f;  // the screen
    std::string name;
    float overlap = 0.0f;
    int32_t refinement = -1, is = 0, jz = 0, mg = 0;  // refinement -1: not placed
};

// The driver: the gauge table (blank: {proj}pest.dbf in the project's data
// folder), the grid (GEOPLUP), the placing and the writing. status 0 after
// the run (also "Dataset observation wells not found"); positive after a
// failure ("tlvmessz"): a table or value that cannot be read (TALVERON 20),
// a coordinate that is none (TLVTOOLS 660), a key field missing or too
// narrow (TALVERON 30), a grid that cannot be read (its reader's message)
// or a grid table found nowhere (TALVERON 315), the gauge table edited by
// another program (DBOPEN 100) or the project run by an engine (DBOPEN
// 105).
void TLVMESSZ(std::string& file, int32_t& status);
// The placing and writing with the gauge table and the table prefix of the
// project's grid ("tlvmessu").
void TLVMESSU(const std::string& table, const std::string& code, std::vector<WellPlace>& wells, int32_t& status);

}  // namespace TLV
