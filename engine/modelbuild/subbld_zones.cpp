// Zone assignment of the parameter identification: the rows of the zone
// table whose cell is a finite volume become the volume's zone records.
#include <string>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "subbld.h"
#include "subbld_work.h"

using namespace SUBBLDWORK;

void PAVZONE(std::span<int32_t> zones, std::span<int32_t> records, std::span<const int32_t> divizu,
             int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("pavzone"); };
    // 1. - 2.
    if (!exists(ARR::geozone)) return;
    const int32_t Z = static_cast<int32_t>(elementCount(ARR::geozone) / 15);
    if (!readIntegers(ARR::geozone, zones, status)) return fail();
    // 3.
    CellKeyTable table;
    if (!table.build(divizu, status)) return fail();
    // 4. - 7.
    Progress progress(FIXEDTEXT::fit(INSTALL.language == 1 ? "Zone assignment" : "Zonenzuordnung", 20));
    progress.at(0.0f);
    int32_t K = 0;
    for (int32_t r = 1; r <= Z; ++r) {
        progress.at(0.1f + 100.0f * static_cast<float>(r) / static_cast<float>(Z));
        const int32_t* row = &zones[static_cast<size_t>(r - 1) * 15];
        const int32_t key = packCell(row[0], row[1], row[2], row[3]);
        const int32_t volume = table.volume(key);
        if (volume != 0) {
            int32_t* record = &records[static_cast<size_t>(K) * 12];
            record[0] = volume;
            for (size_t w = 0; w < 11; ++w) record[1 + w] = row[4 + w];
            ++K;
            continue;
        }
        int32_t magnifier = 0, column = 0, rowNumber = 0, layer = 0, packed = key;
        INDEXPK(2, packed, magnifier, column, rowNumber, layer);
        CatValues values;
        values.i(column).i(rowNumber).i(layer);
        if (magnifier != 0) values.i(magnifier);
        int32_t messageStatus = 0;
        CATMESS("PIVIER", magnifier == 0 ? 50 : 51, values, messageStatus);
    }
    progress.at(100.0f);
    // 8.
    if (K == 0) {
        CATMESS("PIVIER", 60, CatValues{}, status);
        if (status == 0) status = 4;
        return fail();
    }
    // 9.
    defineIntegers(ARR::pivzone, records.first(static_cast<size_t>(K) * 12), 12, K, status);
    if (status != 0) return fail();
    BUILD_INPUT.zoneRecords = K;
    MEMDEL(MEMORYMOD::required(ARR::geozone, status), status);
    if (status != 0) fail();
}
