/*
 * Writes the particles of a saved cloud that lie in the shown layers as groups of points to a line
 * file. The loop over the particles collects scaled coordinates in x and y, and flush writes them
 * out when a group is full and once more at the end. The title goes out with the first group, so a
 * cloud without a matching particle starts no file.
 */
#include "isorwalk.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/placecode.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isomax.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_files.h"

namespace GEOISOL {

void ISORWALK(const IsorwalkArguments& a, int32_t& status) {
    status = 0;
    static const LayerTable none;
    const LayerTable& layers = a.layerSelection != nullptr ? *a.layerSelection : none;
    const int32_t nv = a.nv, np = a.np;
    if (nv < 3 || np < 1 || a.walpoint.size() < static_cast<size_t>(nv) * static_cast<size_t>(np)) return;
    auto fail = [&] {
        if (status <= 0) status = 1;
        if (TLV::lineFileOpen()) TLV::abandonLineFile();
        CATERR("isorwalk");
    };
    std::string tmp;
    if (!TLV::folderOf("geotmp", tmp, status)) return fail();
    const std::string name = tmp + "iso.wlk";
    // A size of 0 or less becomes groups of one point.
    const size_t group = static_cast<size_t>(std::clamp(a.groupSize, 1, 5000));
    const double scale = EXTENT.cmOutput == 2 ? 100.0 : 1.0;
    bool titled = false;
    std::vector<double> x, y;
    x.reserve(group);
    y.reserve(group);
    auto flush = [&] {
        if (x.empty()) return true;
        int32_t zero = 0, pen = 1;
        if (!titled) {
            TLV::ISOBLNWT(name, 0, zero, 0.0f, 0, 0, -1, "random-walk", {}, {}, status);
            if (status != 0) return false;
            titled = true;
        }
        TLV::ISOBLNWT(name, static_cast<int32_t>(x.size()), pen, -1e38f, a.colour, 0, 2, " ", x, y, status);
        x.clear();
        y.clear();
        return status == 0;
    };
    for (int32_t p = 0; p < np; ++p) {
        const size_t at = static_cast<size_t>(p) * static_cast<size_t>(nv);
        int32_t layer = 0, grid = 0;
        // The negated comparison also rejects a NaN, and it stands first so that a huge code does
        // not reach lround. particlePlace then has to run before selected, which reads the layer
        // and grid it fills in.
        if (!(a.walpoint[at] < 10000.0) ||
            !PLACECODE::particlePlace(static_cast<int32_t>(std::lround(a.walpoint[at])), layer, grid) ||
            !layers.selected(layer, grid))
            continue;
        // Flushing before the push keeps a group within its size: 12000 matching particles at 5000
        // give groups of 5000, 5000 and 2000, the last from the flush after the loop.
        if (x.size() == group && !flush()) return fail();
        x.push_back(scale * a.walpoint[at + 1]);
        y.push_back(scale * a.walpoint[at + 2]);
    }
    if (!flush()) return fail();
    if (titled) {
        int32_t zero = 0;
        TLV::ISOBLNWT(" ", 0, zero, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status != 0) return fail();
    }
    status = 0;
}

}  // namespace GEOISOL
