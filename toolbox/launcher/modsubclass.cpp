#include "modsubclass.h"

#include "toolbox/graphics/graprim.h"
#include "toolbox/platform/plt_window.h"

namespace SUBCLASS {

void SUBCLASSINIT() {
    PLATFORM::setKeyHandler(subclasschild);
}

bool subclasschild(int32_t key, int32_t modifiers) {
    const bool control = (modifiers & PLATFORM::kStateControl) != 0;
    const bool shift = (modifiers & PLATFORM::kStateShift) != 0;
    if (!TLV::REQUESTS.layerMenuActive) return false;
    bool checked = false;
    if (control && !shift && key == 'A') {
        TLV::GRWLAYALL(checked);
        return true;
    }
    if (control && !shift && key == 'D') {
        TLV::GRWLAYNONE(checked);
        return true;
    }
    if (!control && !shift && key == PLATFORM::kKeyF1 + 4) {
        TLV::GRWSFIT(checked);
        return true;
    }
    return false;
}

}  // namespace SUBCLASS
