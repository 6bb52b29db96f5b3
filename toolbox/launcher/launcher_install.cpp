#include "launcher_install.h"

#include "dialog.h"
#include "filesel.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"
#include "toolbox/util/tlv_dbase.h"

namespace LAUNCHER {

void install() {
    TLV::dialogHooks().affirm = TLV::affirmDialog;
    // An edit of the project's tables holds the lock of every folder in
    // which an engine may run the project.
    TLV::useLockFolders(TLV::runFolders);
    TLV::useProjectTables(TLV::readByRuns);
    TLV::graphicsServices().getText = TLV::GETTEXT;
    // The number asked by the plot file drivers (the resolution of a raster).
    TLV::graphicsServices().getValue = TLV::GETVALUE;
    TLV::graphicsServices().saveFile = [](std::string& folder, std::string& name,
                                          std::span<const std::string> extensions, std::string& fullName,
                                          int32_t& status) {
        TLV::FILSELBX(true, folder, name, extensions, static_cast<int32_t>(extensions.size()), fullName, status);
    };
    TLV::graphicsServices().chooseFile = [](std::string& folder, std::string& name,
                                            std::span<const std::string> extensions, std::string& fullName,
                                            int32_t& status) {
        TLV::FILSELBX(false, folder, name, extensions, static_cast<int32_t>(extensions.size()), fullName, status);
    };
}

}  // namespace LAUNCHER
