// The measured-values choice of the hydrograph sheets.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "hydrograph_data.h"
#include "measured.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_progress.h"
#include "tlvgangp.h"

namespace HYDROGRAPH {

void TLVGPEBE(int32_t count, std::span<float> headrange, int32_t& choice, int32_t& status) {
    status = 0;
    GaugeTables tables;
    if (!gaugeTables(tables, status)) return (void)CATERR("tlvgpebe");
    if (tables.readings.empty()) {
        choice = 1;
        return;
    }
    const bool english = INSTALL.language == 1;
    const std::vector<std::string> entries =
        english ? std::vector<std::string>{"results", "measurements", "both"}
                : std::vector<std::string>{"Ergebnisse", "Messwerte", "Beides"};
    choice = TLV::GETSELKT(english ? "What do you want to see?" : "Was soll gezeigt werden?", entries, 3, entries[2]);
    if (choice < 2) return;
    // The head range of every observation well of the run from its
    // readings, found by the table's field names; a head of 0 is a value.
    const std::string code = FIXEDTEXT::trimRight(tables.readings.substr(tables.readings.find_last_of(INSTALL.pathSeparator) + 1));
    const std::string caption = FIXEDTEXT::fit("Read " + code, 72);
    TLV::GEOWORK(caption, 0.0f);
    count = std::min<int32_t>(count, static_cast<int32_t>(std::min(GNG.gngpnam.size(), headrange.size() / 2)));
    for (int32_t k = 0; k < count; ++k) {
        std::vector<GaugeReading> readings;
        const std::string well = FIXEDTEXT::trimRight(GNG.gngpnam[static_cast<size_t>(k)]);
        if (!readingsIndex().readings(tables.readings, well, true, readings, status)) return (void)CATERR("tlvgpebe");
        float& lo = headrange[2 * static_cast<size_t>(k)];
        float& hi = headrange[2 * static_cast<size_t>(k) + 1];
        for (const GaugeReading& r : readings) {
            if (!r.headed) continue;
            lo = std::min(lo, static_cast<float>(r.head));
            hi = std::max(hi, static_cast<float>(r.head));
        }
        if (count > 0) TLV::GEOWORK(caption, 100.0f * static_cast<float>(k + 1) / static_cast<float>(count));
    }
    TLV::GEOWORK(caption, 100.0f);
    sheets().indexBuilt = true;
}

}  // namespace HYDROGRAPH
