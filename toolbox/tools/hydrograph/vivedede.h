// Tool Vivedede: the hydrographs of the result tables that the engine
// writes at the end of a run into the folder "result" of the output folder
// ("<prefix>mess.dbf", "rand.dbf", "brun.dbf", "gewa.dbf": one record per
// object and output time, the computed and the measured head, discharge
// and partial density side by side). The user chooses a table, the kind of
// values and up to eight objects at a time; each graph draws an object's
// first series as its curve (0 is no value), its second series as a dashed
// line with markers (heads: the "bew" code of each above it) and a
// "measured" legend entry for the markers; the graph file lies in
// "gangline" under the save folder. With one table the tool ends when the
// user picks no object.
#pragma once

#include <cstdint>
#include <string_view>

namespace HYDROGRAPH {

// file: the table's full path, or blank to look for the tables. No table:
// status 4 ("vivedede" on the traceback).
void VIVEDEDE(std::string_view file, int32_t& status);

}  // namespace HYDROGRAPH
