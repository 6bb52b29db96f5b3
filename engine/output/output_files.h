// Result files that a library writes by name, made in a staging folder
// (SAFEFILE::StagingFolder) and moved into place when complete.
#pragma once

#include <string>
#include <string_view>

#include "foundation/base/safefile.h"

namespace OUTPUTFILES {

using SAFEFILE::StagingFolder;

// Moves the staged file of that name over the target as publish does, and
// keeps the target's previous content as the target's name followed by
// ".bak" (replacing an older one). The backup is made only once the staged
// file is complete, so that a failure before leaves the folder as it was;
// false when the backup or the move fails, the target then as before.
bool publishKeepingPrevious(StagingFolder& staging, std::string_view name, const std::string& target);

}  // namespace OUTPUTFILES
