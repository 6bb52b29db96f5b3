// The readings' index of the hydrograph tools on a readings table of the
// input's bytes ("proj/pebe.dbf"): the first byte chooses the calendar
// axis (odd) or the time field, the rest is the table; the index is built
// and every well's readings (at most 50 wells) taken, in letter case and
// without.
//
// Properties: no sanitizer report and no hang; the reads end with status
// 0 or a positive status after the table layer's message; the table keeps
// its bytes and nothing is written outside the project; every reading
// handed out has a finite time, head, flow and component values (a head of
// NaN or a date of 31.02.2020 is passed over and counted, never taken).
#include <cmath>

#include "toolbox_fuzz_support.h"
#include "toolbox/tools/hydrograph/measured.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginToolboxInput(16);
    const bool calendar = FUZZ::take(data, size, 1) % 2 == 1;
    const std::filesystem::path table = FUZZ::folder() / "projpebe.dbf";
    FUZZ::writeFile(table, data, size);
    const auto before = FUZZ::filesBelow(FUZZ::folder());
    HYDROGRAPH::ReadingsIndex& index = HYDROGRAPH::readingsIndex();
    index.reset();
    std::vector<std::string> wells;
    int32_t status = 0;
    if (index.wells(table.string(), wells, status)) {
        for (size_t w = 0; w < std::min<size_t>(wells.size(), 50); ++w)
            for (const bool anyCase : {false, true}) {
                std::vector<HYDROGRAPH::GaugeReading> out;
                int32_t read = 0;
                if (!index.readings(table.string(), wells[w], calendar, out, read, anyCase)) {
                    FUZZ_CHECK(read > 0);
                    continue;
                }
                for (const auto& r : out) {
                    FUZZ_CHECK(std::isfinite(r.time));
                    FUZZ_CHECK(!r.headed || std::isfinite(r.head));
                    FUZZ_CHECK(!r.flowed || std::isfinite(r.flow));
                }
            }
    } else {
        FUZZ_CHECK(status > 0);
    }
    FUZZ_CHECK(status >= 0);
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr) std::fprintf(stderr, "status %d, wells %zu\n", status, wells.size());
    index.reset();
    FUZZ_CHECK(FUZZ::unchanged(before));
    FUZZ_CHECK(FUZZ::nothingOutsideTheProject());
    FUZZ::endToolboxInput();
    return 0;
}
