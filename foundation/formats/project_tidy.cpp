#include "project_tidy.h"

#include <filesystem>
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

// The folder a logical name gives, without its options; empty when the
// project gives none or "dummy".
std::string folderOf(std::string_view name) {
    std::string value;
    if (!LOGICALNAMEGIVEN(name, value)) return {};
    value = FIXEDTEXT::trimRight(value);
    if (FIXEDTEXT::lowerCopy(value).find("dummy") != std::string::npos) return {};
    const size_t blank = value.find(' ');
    if (blank != std::string::npos) value.resize(blank);
    return value;
}

}  // namespace

int32_t tidyProject() {
    int32_t count = 0;
    for (const std::string& folder : {folderOf("geodbs"), FIXEDTEXT::trimRight(PATHOPTION())})
        if (isFolder(folder)) count += SAFEFILE::tidyFolder(folder);
    const std::string saved = folderOf("geosav");
    if (isFolder(saved)) count += SAFEFILE::tidyFolderAndBelow(saved, true);
    const std::string output = folderOf("geoout");
    if (isFolder(output)) count += SAFEFILE::tidyFolderAndBelow(output);
    if (!FIXEDTEXT::isBlank(INSTALL.projectCode)) {
        std::string project = GANGTURN::markerFolder();
        while (!project.empty() && project.back() == INSTALL.pathSeparator) project.pop_back();
        project = SAFEFILE::folderOf(project);
        if (isFolder(project)) count += SAFEFILE::tidyFolderAndBelow(project);
    }
    return count;
}

}  // namespace PROJECTTIDY
