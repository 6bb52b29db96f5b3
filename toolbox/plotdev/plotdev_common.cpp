#include "plotdev_common.h"

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_screen.h"

namespace PLOTDEV {

bool english() {
    return INSTALL.language == 1;
}

std::string withExtension(std::string_view name, std::string_view extension) {
    std::string t = FIXEDTEXT::trimRight(name);
    if (t.size() < 4) return {};
    t.replace(t.size() - 3, 3, extension);
    return t;
}

void askValue(std::string_view prompt, float low, float high, float& value) {
    if (auto* ask = TLV::graphicsServices().getValue; ask != nullptr) ask(prompt, low, high, value);
}

void informOnce(bool& shown, std::string_view englishText, std::string_view germanText) {
    if (shown) return;
    shown = true;
    TLV::DAFFIRM(english() ? englishText : germanText, 1);
}

}  // namespace PLOTDEV
