// Result files made in a folder of their own and moved into place.
#include "output_files.h"

#include <filesystem>
#include <string>

#include "foundation/base/safefile.h"

namespace OUTPUTFILES {

bool publishKeepingPrevious(StagingFolder& staging, std::string_view name, const std::string& target) {
    std::error_code ec;
    const std::string backup = target + ".bak";
    const bool hadBackup = std::filesystem::exists(backup, ec);
    if (std::filesystem::exists(target, ec)) {
        bool sourceFailed = false;
        if (!SAFEFILE::copyFile(target, backup, -1, false, sourceFailed)) return false;
    }
    if (staging.publish(name, target)) return true;
    if (!hadBackup) std::filesystem::remove(backup, ec);
    return false;
}

}  // namespace OUTPUTFILES
