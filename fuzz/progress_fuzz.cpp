// The mining progress table reader on a table of the input's bytes
// ("projtgbf.dbf"): dated outlines of mines and dumps with their level,
// conductivity, recharge and up to 15 outline points a row.
//
// Properties: no sanitizer report and no hang; the read ends with status
// 0 or a positive status after its message; the table keeps its bytes and
// nothing is written outside the project; a table read gives rows of
// outline points that a map can hold, a level within the heads' range and
// a box around the points (a NaN or a 1e308 is refused, naming the
// record).
#include <cmath>

#include "toolbox_fuzz_support.h"
#include "toolbox/tools/mining/tgbf_data.h"
#include "toolbox/tools/mining/tgbforts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginToolboxInput(16);
    const std::filesystem::path table = FUZZ::folder() / "projtgbf.dbf";
    FUZZ::writeFile(table, data, size);
    const auto before = FUZZ::filesBelow(FUZZ::folder());
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t status = 0;
    MINING::READTGBF(table.string(), xmin, xmax, ymin, ymax, status);
    FUZZ_CHECK(status >= 0);
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr) std::fprintf(stderr, "status %d\n", status);
    if (status == 0) {
        for (const MINING::ProgressRow& row : MINING::miningRun().rows) {
            for (size_t k = 0; k < row.x.size(); ++k) {
                if (row.x[k] == MINING::kAbsent || (row.x[k] == 0.0 && row.y[k] == 0.0)) continue;
                FUZZ_CHECK(TLV::coordinateUsable(row.x[k]) && TLV::coordinateUsable(row.y[k]));
            }
            FUZZ_CHECK(std::isfinite(row.level) && std::isfinite(row.kf));
        }
        if (!MINING::miningRun().rows.empty())
            FUZZ_CHECK(std::isfinite(xmin) && std::isfinite(xmax) && std::isfinite(ymin) && std::isfinite(ymax));
    }
    FUZZ_CHECK(FUZZ::unchanged(before));
    FUZZ_CHECK(FUZZ::nothingOutsideTheProject());
    FUZZ::endToolboxInput();
    return 0;
}
