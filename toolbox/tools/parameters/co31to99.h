// Tool Co31to99: a project's tables from the layout of at most 31 local
// grid refinements into the layout of up to 99, written into a new folder
// beside the project's database folder (its name with ".99" appended). The
// project's own folder is only read: it stays byte for byte.
//
// In the old layout a refinement is named by one code character ("1" to
// "9", "a" to "v"; "0" or a blank the main grid) and the parameter tables
// are par0.dbf and "par" with the code character; in the new layout it is
// a two-digit number and the tables are para.dbf and "para.d" with the two
// digits (every name behind the project's code prefix). The groups:
//  - the fixed-name tables asci, brun, lupe, gewa, gmas, grup, gwf, parz,
//    pest, rabe, rand, rast, rexp, rtmb, rtms, schl, stoe, terr, zone and
//    the parameter (par) and initial-state (anf) tables of every code have
//    their refinement field (lupe, else kz) widened from one character to
//    the right-justified two-digit number, and a namkop field of 12
//    characters before it to 13 (its fourth character the two digits);
//    header and records are widened alike; a table whose refinement field
//    has two characters already is of the new layout and stays as it is;
//  - the leakage tables (lea) and the other refinement tables (ne, ns, rh1
//    to rhf, s0, stx, sty, stz with a code) are copied under their new
//    names (leak.d05, ne.d05; the main grid's .dbf);
//  - every other table of the prefix is copied as it is.
// An old para.dbf (anfa.dbf, leak.dbf) without a par0.dbf (anf0.dbf,
// lea0.dbf) beside it is the main grid's table of the old layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// The tool. status 0 after the new folder is complete, 1 after a message
// ("co31to99"): a database folder whose name does not end in "database"
// (a message box, "co31copy"), more than 511 tables (TLVTOOLS 530), a name
// longer than 16 characters (540), both before anything is written; a
// table without a refinement field of one or two characters, a refinement code that
// is no code character or a damaged table (TALVERON 20), a copy that fails
// (TALVERON 20 or 30). Tables written before a failure stay in the new
// folder.
void CO31TO99(int32_t& status);
// Copies source to target byte for byte, replacing target (TALVERON 20 or
// 30, "co31copy").
void CO31COPY(std::string_view source, std::string_view target, int32_t& status);

// The name in the new folder of a table of the old one (base name without
// the code prefix and ".dbf", as classified), and whether its fields are
// converted; empty when the base name is no table of the prefix.
struct NewTable {
    std::string name;   // with the prefix and extension
    bool convert = false;
    bool gauges = false;  // the gauge master table pest
};
NewTable newTableOf(const std::string& prefix, const std::string& base);
// Converts the bytes of a table: false when it has no refinement field of
// one or two characters, a refinement code outside the code characters or
// does not hold what its header says.
bool convertTable(const std::string& old, std::string& converted);

}  // namespace TLV
