// Tool Vivedede: the hydrographs of the result tables that the engine
// writes at the end of a run into the folder "result" of the output folder
// ("<prefix>mess.dbf", "rand.dbf", "brun.dbf", "gewa.dbf": one record per
// object and output time, the computed and the measured head, discharge
// and partial density side by side). The user chooses a table, the kind of
// values and up to eight objects at a time; each graph draws an object's
// first series as its curve (0 is no value) and its second series, the
// table's column of the measured values as the engine wrote it (the
// readings, and between them the computed heads), as a dashed line with a
// legend entry that says so ("hm, gaps comp.": its gaps between the
// readings computed; "qm: readings", "mig1m: readings"). Markers stand
// only where the project's readings table ("<code>pebe.dbf", where the
// engine finds it) holds a reading of the object: each reading goes to the
// record nearest to its day, as the engine gives it to an output time
// (heads: the "bew" code of the record above its marker), with one
// "measured" legend entry for them. The graph file lies in "gangline"
// under the save folder. With one table the tool ends when the user picks
// no object.
#pragma once

#include <cstdint>
#include <string_view>

namespace HYDROGRAPH {

// file: the table's full path, or blank to look for the tables. No table:
// status 4 ("vivedede" on the traceback).
void VIVEDEDE(std::string_view file, int32_t& status);

}  // namespace HYDROGRAPH
