/*
 * Turns a line graphics file into a list of elements held in memory, and gives the bounding box of
 * one of them. The reading loop calls ISOBLNRD until it blanks the file name, and offers each
 * block to a HoleFollower before the kind filter sees it. Points pass through the caller's
 * buffers, while layer and exaggeration come from the shared BLOCK and DRAW as they stand after
 * that read.
 */
#include "graphic_elements.h"

#include <algorithm>
#include <filesystem>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "foundation/base/routine.h"
#include "toolbox/graphics/tlv_isoblnrd.h"

namespace TLV {

bool readGraphicElements(const std::string& file, std::span<const int32_t> kinds, std::span<double> x,
                         std::span<double> y, std::vector<GraphicElement>& elements, std::string_view routine,
                         int32_t& status) {
    status = 0;
    elements.clear();
    const std::string path = FIXEDTEXT::trimRight(file);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        pathMessage("TLVTOOLS", 380, path, status);
        CATERR(routine);
        return false;
    }
    std::string reading = path;
    TLV::HoleFollower follower;
    bool areaKept = false;  // the area before a hole was kept
    while (!FIXEDTEXT::isBlank(reading)) {
        int32_t np = 0, pen = 0, colour = 0, type = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        ISOBLNRD(reading, np, pen, value, colour, type, kind, text, x, y, status);
        if (status != 0) {
            // The closing call has its own status, so the read error survives it; a negative one
            // becomes 1. Elements read before the error stay in the list, so go by the result.
            std::string closing = "close";
            int32_t ignored = 0;
            ISOBLNRD(closing, np, pen, value, colour, type, kind, text, x, y, ignored);
            if (status <= 0) status = 1;
            CATERR(routine);
            return false;
        }
        if (FIXEDTEXT::isBlank(reading)) continue;
        // The point count is held between 0 and the shorter buffer, so the spans below cannot run
        // past x or y.
        const auto n = static_cast<size_t>(std::min<int64_t>(std::max(np, 0), static_cast<int64_t>(std::min(x.size(), y.size()))));
        if (follower.next(kind, np, text, x.first(n), y.first(n))) {
            // Holes of an area whose kind was not wanted are dropped here; otherwise they would go
            // to an older element.
            if (areaKept) elements.back().holes.add(x.first(n), y.first(n));
            continue;
        }
        // Cleared before the two filters, so that a skipped element also ends the run of holes.
        areaKept = false;
        if (np < 1) continue;
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
        GraphicElement e;
        e.kind = kind;
        e.pen = pen;
        e.colour = colour;
        e.type = type;
        e.value = value;
        e.text = FIXEDTEXT::fit(text, 32);
        e.layer = FIXEDTEXT::fit(BLOCK.layer, 32);
        e.cut = DRAW.verticalExaggeration;
        e.x.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
        e.y.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
        elements.push_back(std::move(e));
        areaKept = kind == 1;
    }
    return true;
}

bool elementBox(const GraphicElement& e, double& xmin, double& xmax, double& ymin, double& ymax) {
    // Without points the four results stay unset; a flat box sets them and still returns false.
    if (e.x.empty()) return false;
    const auto [xa, xb] = std::minmax_element(e.x.begin(), e.x.end());
    const auto [ya, yb] = std::minmax_element(e.y.begin(), e.y.end());
    xmin = *xa;
    xmax = *xb;
    ymin = *ya;
    ymax = *yb;
    return xmax > xmin && ymax > ymin;
}

}  // namespace TLV
