// The variant comparison family: registers the tool Tlcompar with the tool
// list.
#pragma once

namespace COMPARE {

void install();

}  // namespace COMPARE
