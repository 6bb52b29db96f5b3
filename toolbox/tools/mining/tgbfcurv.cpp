// The outlines of the progress table in the plan of the mining progress.
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblk.h"
#include "tgbforts.h"

namespace MINING {

void TGBFCURV(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position, int32_t& status) {
    status = 0;
    std::string layer(32, ' ');
    for (const ProgressRow& row : miningRun().rows) {
        const int32_t n = row.leadingPoints();
        if (n < 2) continue;
        const std::string name = FIXEDTEXT::fit(row.name, 32);
        if (name != layer) {
            layer = name;
            TLV::ISOBLKWT(xs, ys, position, {0, 0, 0.0f, 0, 0, -1, name}, {}, {}, capacity, status);
            if (status > 0) return CATERR("tgbfcurv");
        }
        TLV::ISOBLKWT(xs, ys, position, {n, 3, -1.0e38f, 1, 1, 0, std::string()},
                      std::span<const double>(row.x.data(), static_cast<size_t>(n)),
                      std::span<const double>(row.y.data(), static_cast<size_t>(n)), capacity, status);
        if (status > 0) return CATERR("tgbfcurv");
    }
}

}  // namespace MINING
