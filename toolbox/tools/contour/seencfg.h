// The lake configuration files of the contour map tool: "seen.cfg" (one
// lake type per model layer) and "seen_isoth.cfg" (one per isoline theme)
// in the folder "isoline" of the output folder, in the line layout that the
// engine reads and writes too (lake_files_layout.h), with the choice among
// dated lake lines that both programs share (lake_config_select.h).
//
// Where the tool box differs from the engine: its writers start from the
// lakes of the map's saved boundary array (not from the run's lake levels),
// write "Map" on line 2 and, in German, "* Name Itype" on line 9 of
// "seen_isoth.cfg"; its readers take three characters as the lake name,
// recognise the column line only as "ISOTH", pass an undated repeat of a
// listed lake over silently, list no lake the file lacks, name the file in
// the missing-theme box and take the map's date from its label.
//
// Lake types: 1 integrated with outline and contour file, 2 its water area
// integrated, 3 its water area shown, 4 ignored, 0 a theme the file's
// column line lacks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace GEOISOL {

constexpr int32_t kLakeNames = 250;   // entries of the lake name list
constexpr int32_t kLakeColumns = 99;  // columns of the lake type table

// The lake name list and the lake type table of the program run, as the
// writers and readers leave them.
struct LakeTypes {
    std::vector<std::string> names = std::vector<std::string>(kLakeNames, "    ");  // 4 characters each
    std::vector<int32_t> types = std::vector<int32_t>(static_cast<size_t>(kLakeNames) * kLakeColumns, 4);
    // The type of lake (1..250) in column (1..99); 4 outside the table.
    int32_t type(int32_t lake, int32_t column) const;
    void set(int32_t lake, int32_t column, int32_t value);
    void reset() { types.assign(types.size(), 4); }
};
extern LakeTypes LAKE_TYPES;
void resetLakeTypes();

// One lake record of a saved boundary array: its first column (1-based),
// the value of its first row (the layer or theme column it lies in), its
// name (3 characters and a blank) and its level.
struct SavedLake {
    int32_t column = 0;
    float where = 0.0f;
    std::string name;
    float level = 0.0f;
};
// The lake records of a saved boundary array (4 values a column, columns
// columns). A record takes 3 columns when its fourth value holds the
// packed characters "rand", 1 when its second value is below -5e37 or 0,
// else 2; it is a lake record when its second value lies strictly between
// -1.05e38 and -5e37 (its third value the packed name, its fourth the
// level).
std::vector<SavedLake> savedLakes(std::span<const float> saved, int32_t columns);

// The map date from the map label: the day behind its last point, the
// month and year before it (...yyyymm.dd); none when the label is blank or
// its last point stands before position 7.
std::optional<double> mapDate(std::string_view label);

// Writes "seen.cfg" (columns the model layers 1 to layers) beside the file
// named by file (the part behind its last separator replaced; file returns
// the name written) with a line for every lake of the saved array, names in
// ascending byte order: type 1 in every column one of its records lies in,
// 3 in every column below the highest such column, 4 above it. The name
// list and the type table hold these lakes and types afterwards; the box
// "<file> saved" follows. GEOISOL 20 when the file cannot be written
// ("isorebrd").
void SEENCFG_CR(std::span<const float> saved, int32_t columns, int32_t layers, std::string& file, int32_t& status);
// The same for "seen_isoth.cfg", its columns the themes.
void SEENCFG_ISOTH_CR(std::span<const float> saved, int32_t columns, std::span<const int32_t> themes,
                      std::string& file, int32_t& status);
// Reads "seen.cfg" into the name list and the type table (exactly layers
// types a line). exists false (and nothing touched) without the file.
// GEOISOL 20 for a file that cannot be read or an item that is no integer,
// 160 for a line with fewer types than layers or a type 0 ("seencfg_rd").
void SEENCFG_RD(std::string_view file, bool& exists, std::string_view mapLabel, int32_t layers, int32_t& status);
// Reads "seen_isoth.cfg": themeCount (in: the job's themes, the first
// entries of themes) is lowered to the number of themes on the column line
// when that is smaller; a lake line before the column line is passed over.
void SEENCFG_ISOTH_RD(std::string_view file, bool& exists, std::string_view mapLabel, std::span<const int32_t> themes,
                      int32_t& themeCount, int32_t& status);

}  // namespace GEOISOL
