#include "mining_install.h"

#include "tgbforts.h"
#include "tlvdata.h"

namespace MINING {

void install() {
    TLV::registerTool("Tgb_fort", [](const TLV::ToolArguments&, int32_t& status) { TGBFORTS(status); });
}

}  // namespace MINING
