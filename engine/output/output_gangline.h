// The hydrograph file family "gangline.*" that the run writes: its layout
// and its bounded header and record reading are shared with the tool box
// (gangline_layout.h).
#pragma once

#include "foundation/formats/gangline_layout.h"
