// Registers the mining progress with the tool list: Tgb_fort.
#pragma once

namespace MINING {

void install();

}  // namespace MINING
