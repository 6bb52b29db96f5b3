// Tool Ztopara: the values of a measured-points table interpolated onto the
// grid of the project's interpolation parameter tables (ippolz.h) and
// written into the value fields w and wexp of chosen layers.
//
// A row of the points table becomes a point unless its art is "d", its del
// one of "f", "s", "j", "J", "Y", "y", its exponent beyond 20 in magnitude
// or it lies at x = 0 and y = 0. The tables offered: the one-character
// tables par0 .. parv of the project's data folder, named as the engine
// reads them (PARAFILE::oneCharacterTables: a project code of fewer than
// four letters keeps "para" whole, hrspara0.dbf or hrspara.dbf, then
// hrspara1.dbf ..), else (also when para.dbf is the only one of them: the
// main table of the para naming) para.dbf and para.d01 .. para.d99, each
// named with the first four characters of the project code in front. The value field of the first chosen layer of a
// table is computed once and written into every chosen layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// The entry: the points table (blank: the file selector in the project's
// folder database), the method ("Mittelwert", "1/r**2", "1/r**3"), then
// ZTOPARU. status 0 after the run, a cancel or "Nothing to do!"; positive
// after a failure ("ztopar").
void ZTOPAR(std::string& file, int32_t& status);
// The driver on the points table with the method (1 mean, 2 1/r**2, 3
// 1/r**3). status as ZTOPAR ("ztoparu").
void ZTOPARU(const std::string& file, int32_t method, int32_t& status);
// The interpolation parameter tables of the project for the project code,
// in the order offered: those found where the engine finds them, in the
// data folder or else in the shared database folder (blank: not searched),
// each folder with its separator.
std::vector<std::string> interpolationTables(const std::string& folder, std::string_view projectCode,
                                             const std::string& shared = std::string());

}  // namespace TLV
