// The text layouts of the pit lake files that the engine and the tool box
// both read and write: the lake configuration files "seen.cfg" (columns by
// model layer) and "seen_isoth.cfg" (columns by aquifer), and the lake-bed
// triangulation file "<lake>.tri".
//
// Lake configuration file, one record per line (German texts in Latin-1):
//   lines 1-8   "*" comment lines explaining the handling values 1 to 4;
//   line 9      "* Name MG [start date optional]" (by aquifer: "ISOTH");
//   line 10     seen.cfg: "*    " and the layer numbers in 3 columns, then
//               a "*" line; seen_isoth.cfg: "ISOTH" and the aquifer numbers
//               in 3 columns;
//   records     two blanks, the lake's name (3 characters), its handling
//               value per column in 3 columns, optionally a start date
//               dd.mm.yyyy after the values.
// As read: leading blanks are dropped, "*" lines and empty lines are
// comments, a line starting "ISOTH" or "isoth" is the aquifer line (numbers
// separated by blanks or colons); any other line is a record whose first
// four characters are the name and whose values start at the fourth
// character (blank separated, asterisks count as blanks).
//
// Triangulation: a header line (the triangle count in columns 1-10; the
// point count in 11-20 and three more numbers, 0 when the triangulation
// matches its point table), then one line per triangle with the record
// numbers of its corners in columns 1-10, 11-20 and 21-30. The measured-
// values tool's triangle file "<table>.tri" has the same shape: its header
// holds the triangle count, the point count, the river line points, the
// points added with negative numbers and the river tables (five fields of
// 10 columns); each triangle line adds, in columns 31-60, the triangles
// (1-based, in file order) across its edges from corner k to corner
// k mod 3 + 1, 0 where none lies. Corners run clockwise in (x, y).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace LAKEFILES {

constexpr size_t kConfigLineLimit = 500;  // characters of a configuration line as read

// The lake types of "seen.cfg" and "seen_isoth.cfg": 1 integrated with
// outline and contour file, 2 its water area integrated, 3 its water area
// shown, 4 ignored. A line with another type (-1, 2^31 - 1) is refused by
// the readers of both programs.
constexpr int32_t kFirstLakeType = 1, kLastLakeType = 4;
inline bool lakeTypeKnown(int32_t type) {
    return type >= kFirstLakeType && type <= kLastLakeType;
}
constexpr size_t kTriangleField = 10;     // columns of a number of the triangulation

// Lines 1 to 9 of a configuration file, in the language given.
std::vector<std::string> configHead(bool english, bool byAquifer);
// Line 10 of "seen.cfg": "*    " and the layers 1 to n in 3 columns.
std::string layerLine(int32_t layers);
// The aquifer line of "seen_isoth.cfg".
std::string aquiferLine(std::span<const int32_t> aquifers);
// A record: two blanks, the first three characters of the name, the values
// in 3 columns.
std::string configRecord(std::string_view name, std::span<const int32_t> values);
// The line as read (CR dropped, cut to the limit, leading blanks removed);
// false for a comment or an empty line.
bool configLine(std::string raw, std::string& text);
// Whether a configuration line (as configLine leaves it) is the aquifer line.
bool isAquiferLine(std::string_view text);
// The name (4 characters) and the value part of a record, asterisks
// turned into blanks.
void splitRecord(std::string_view text, std::string& name, std::string& values);
// The optional start date in what is left after the values: the ten
// characters that begin five before the last point, when that point stands
// at the sixth position or later; false when there is none.
bool recordDate(std::string_view rest, std::string& date);

// A triangle line: the three corner numbers; false when a field is not an
// integer.
bool readTriangle(std::string_view line, std::array<int32_t, 3>& corners);
std::string triangleLine(const std::array<int32_t, 3>& corners);
// The header as its callers read it: the triangle and point counts of
// columns 1-10 and 11-20; false when one is not an integer.
bool readTriangulationCounts(std::string_view line, int32_t& triangles, int32_t& points);
// Tells that a lake gets no outline on the map being drawn because none of
// the places looked at holds its lake-bed triangulation: the information
// GEOISOL 640 (one place) or 641 (two places; further places are not
// named), each place the last 64 characters of its path. The map goes on.
void noteNoTriangulation(std::string_view lake, std::span<const std::string> places);
// Tells that none of the places looked at holds a lake's bed table:
// GEOISOL 660 (one place) or 661 (two places; further places are not
// named), each place the last 64 characters of its path. The program's
// catalog makes it an error (the tool box's map ends) or a warning (the
// engine's map goes on without the lake's shore); status as CATMESS sets it.
void noteNoBedTable(std::string_view lake, std::span<const std::string> places, int32_t& status);

// A whole triangle file: the five header numbers, then corners and
// neighbours of every triangle.
struct Triangulation {
    std::array<int32_t, 5> head{};  // triangles, points, river points, added points, river tables
    std::vector<std::array<int32_t, 3>> corners, neighbours;
};
std::string triangulationHead(const std::array<int32_t, 5>& head);
std::string triangleRecord(const std::array<int32_t, 3>& corners, const std::array<int32_t, 3>& neighbours);
// The text of the file: lines ending in a line feed.
std::string triangulationText(const Triangulation& t);
// Why a triangle file could not be read.
enum class TriangulationRead { kRead, kMissing, kDamaged };
// Reads the file whole: a header of five integer fields (blank fields
// read 0; the old form holds the triangle count alone), a triangle count
// from 0 to the file's number of lines, and as many lines of six integer
// fields (the old form holds the three corners alone: neighbours 0). A
// missing file gives kMissing; a field that is no integer, a negative
// count, too few lines: kDamaged.
TriangulationRead readTriangulation(const std::string& path, Triangulation& t);

}  // namespace LAKEFILES
