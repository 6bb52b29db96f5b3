#include "mining_install.h"

#include "toolbox/tools/measured/measured_services.h"
#include "pitcoupling.h"
#include "tgbforts.h"
#include "toolbox/launcher/tlvdata.h"

namespace MINING {

void install() {
    TLV::registerTool("Tgb_fort", [](const TLV::ToolArguments& a, int32_t& status) { TGBFORTS(status, a.file); });
    // The measured-values tool's coupling of a remaining pit.
    TLV::measuredServices().createCoupling = PITCOUPLING::CREATECOUPLING;
    PITCOUPLING::registerDialogTemplate();
}

}  // namespace MINING
