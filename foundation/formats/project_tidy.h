// What a program ended by force (kill -9, a power failure) left beside a
// project's files, put right at the start of the next program of either
// kind, the engine or the tool box (SAFEFILE::tidyFolder): the file sets it
// was putting in place finished, its temporary files and staging folders
// removed, as long as no live program holds them.
#pragma once

#include <cstdint>

namespace PROJECTTIDY {

// The table folders of "geodbs" (and of its path option), the saved run's
// folders below "geosav" ("save", whose arrays have names without
// extension, and "result") and the folders in them, the result folder below
// "geoout" and the folders in it, and the project's own folder with the
// folders in it (its data and hydrograph line folders), and the marker and
// lock file of a turn on the hydrograph files that a killed program left
// (GANGTURN::removeAbandonedLocks). A name the project's file-name table does not give, or
// gives as "dummy", is passed over. The number of files and folders put
// right.
int32_t tidyProject();

}  // namespace PROJECTTIDY
