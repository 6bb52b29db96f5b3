#include "launcher_install.h"

#include "dialog.h"
#include "grastate.h"
#include "tlv_screen.h"

namespace LAUNCHER {

void install() {
    TLV::dialogHooks().affirm = TLV::affirmDialog;
    TLV::graphicsServices().getText = [](std::string_view prompt, std::string& text) { TLV::GETTEXT(prompt, text); };
}

}  // namespace LAUNCHER
