#include "launcher_install.h"

#include "dialog.h"
#include "filesel.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/base/tlv_screen.h"

namespace LAUNCHER {

void install() {
    TLV::dialogHooks().affirm = TLV::affirmDialog;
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
