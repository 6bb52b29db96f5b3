// Registers the measured-values tools of this family with the tool list:
// Tlvdoubl (the duplicate-point search). The profile tool (tlvprofs.h) has
// no entry in the list.
#pragma once

namespace MEASURED {

void install();

}  // namespace MEASURED
