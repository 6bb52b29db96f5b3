// The point buffers of a tool: the graphic block's arrays that the tool
// list lends every tool (ToolArguments a and b) seen as doubles, or buffers
// of the tool's own of kToolWorkWords points when it is started without
// them.
#pragma once

#include <span>
#include <vector>

#include "foundation/store/area.h"
#include "tlvdata.h"

namespace TLV {

struct ToolPointBuffers {
    std::vector<double> ownX, ownY;
    std::span<double> x, y;
    explicit ToolPointBuffers(const ToolArguments& a) {
        x = AREA::viewAs<double>(a.a);
        y = AREA::viewAs<double>(a.b);
        if (x.empty() || y.empty()) {
            ownX.assign(kToolWorkWords, 0.0);
            ownY.assign(kToolWorkWords, 0.0);
            x = ownX;
            y = ownY;
        }
    }
};

}  // namespace TLV
