// Registers the mining progress with the tool list (Tgb_fort) and the
// pit-lake coupling with the measured-values tool.
#pragma once

namespace MINING {

void install();

}  // namespace MINING
