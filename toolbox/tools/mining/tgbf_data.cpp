// The run data of the mining progress.
#include <algorithm>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/base/subsystem.h"
#include "tgbforts.h"

namespace MINING {

namespace {

MiningRun gRun;

}  // namespace

int32_t ProgressRow::leadingPoints() const {
    int32_t n = 0;
    while (n < kOutlinePoints && x[static_cast<size_t>(n)] > -5.0e37) ++n;
    return n;
}

MiningRun& miningRun() {
    return gRun;
}

void startRun() {
    gRun.rows.clear();
    gRun.igwf = false;
    gRun.changes.clear();
    gRun.changes.reserve(1024);
    for (auto& g : gRun.reference) g.fill(0.0f);
}

void reset() {
    gRun = MiningRun{};
}

std::string codeText(int32_t codeWidth, int32_t magnifier) {
    static constexpr std::string_view kCodes = " 123456789abcdefghijklmnopqrstuv";
    if (codeWidth == 1) {
        return std::string(1, magnifier >= 0 && magnifier < static_cast<int32_t>(kCodes.size())
                                  ? kCodes[static_cast<size_t>(magnifier)]
                                  : ' ');
    }
    if (magnifier <= 0) return "  ";
    char t[8];
    std::snprintf(t, sizeof t, "%2d", std::min(magnifier, 99));
    return t;
}

}  // namespace MINING

VELDRA_SUBSYSTEM(toolbox_mining, MINING::reset)
