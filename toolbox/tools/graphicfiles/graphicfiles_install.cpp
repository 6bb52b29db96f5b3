#include "graphicfiles_install.h"

#include <algorithm>
#include <string>
#include <vector>

#include "toolbox/launcher/tlvdata.h"
#include "tlvspool.h"

namespace GRAPHICFILES {

void install() {
    TLV::registerTool("Tlvspool", [](const TLV::ToolArguments& a, int32_t& status) {
        // Point buffers for the largest element the copy meets.
        const size_t n = std::clamp<size_t>(a.a.size(), 32768, 1 << 20);
        std::vector<double> x(n), y(n);
        std::string file(a.file);
        TLV::TLVSPOOL(file, x, y, status);
    });
}

}  // namespace GRAPHICFILES
