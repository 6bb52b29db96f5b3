#include "project_tidy.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"
#include "gangturn.h"

namespace PROJECTTIDY {

namespace {

bool isFolder(const std::string& folder) {
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(folder, ec);
}

// The folder a logical name gives (the file-name table gives the saved
// run's and the output's folders without their last part, "save" or
// "result"); none when the project gives none or "dummy".
std::optional<std::string> folderOf(std::string_view name) {
    std::string value;
    if (!LOGICALNAMEGIVEN(name, value)) return std::nullopt;
    value = FIXEDTEXT::trimRight(value);
    if (FIXEDTEXT::lowerCopy(value).find("dummy") != std::string::npos) return std::nullopt;
    return value.empty() ? std::string(".") : value;
}

}  // namespace

int32_t tidyProject() {
    int32_t count = 0;
    const std::string sep(1, INSTALL.pathSeparator);
    for (const std::string& folder : {folderOf("geodbs").value_or(std::string()), FIXEDTEXT::trimRight(PATHOPTION())})
        if (isFolder(folder)) count += SAFEFILE::tidyFolder(folder);
    if (const auto saved = folderOf("geosav")) {
        if (isFolder(*saved + sep + "save")) count += SAFEFILE::tidyFolderAndBelow(*saved + sep + "save", true);
        if (isFolder(*saved + sep + "result")) count += SAFEFILE::tidyFolderAndBelow(*saved + sep + "result");
    }
    if (const auto output = folderOf("geoout"))
        if (isFolder(*output + sep + "result")) count += SAFEFILE::tidyFolderAndBelow(*output + sep + "result");
    if (!FIXEDTEXT::isBlank(INSTALL.projectCode)) {
        std::string project = GANGTURN::markerFolder();
        while (!project.empty() && project.back() == INSTALL.pathSeparator) project.pop_back();
        project = SAFEFILE::folderOf(project);
        if (isFolder(project)) count += SAFEFILE::tidyFolderAndBelow(project);
        // The marker and the lock file of a turn on the hydrograph files
        // that a killed program left.
        if (const std::string markers = GANGTURN::markerFolder(); isFolder(markers))
            count += GANGTURN::removeAbandonedLocks(markers);
    }
    return count;
}

}  // namespace PROJECTTIDY
