// Zone assignment of the parameter identification: the rows of the zone
// table whose cell is a finite volume become the volume's zone records. A
// row of a global cell that a magnifier divides reaches the magnifier's
// cells that have no row of their own, as the magnifier's cells take
// their global cell's parameters, and a row of a cell divided by #lokale
// every sub-volume of it, as they all take the cell's parameters.
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "subbld.h"
#include "subbld_work.h"

using namespace SUBBLDWORK;

namespace {

// The volumes of the magnifiers' cells by the key of their global cell,
// each list in ascending order: the cells a row of that global cell
// reaches unless a row of their own names them. The outer sub-volumes of a
// subdivided cell are no cells of their own and are left out.
std::unordered_map<int32_t, std::vector<int32_t>> magnifierVolumes(std::span<const int32_t> divizu) {
    std::unordered_map<int32_t, std::vector<int32_t>> byGlobalCell;
    if (magnifierCount() == 0) return byGlobalCell;
    for (size_t v = 0; v < divizu.size(); ++v) {
        const VolumeCell cell = unpackVolume(divizu[v]);
        if (cell.magnifier == 0 || cell.entry != 0) continue;
        byGlobalCell[packCell(0, cell.i, cell.j, cell.k)].push_back(static_cast<int32_t>(v + 1));
    }
    return byGlobalCell;
}

// The volume's own cell key (a magnifier's cell), for the test whether a
// row of its own names it.
int32_t ownCellKey(std::span<const int32_t> divizu, int32_t volume) {
    const VolumeCell cell = unpackVolume(divizu[static_cast<size_t>(volume - 1)]);
    return packCell(cell.magnifier, cell.c, cell.r, cell.s);
}

}  // namespace

void PAVZONE(std::span<int32_t> zones, std::span<const int32_t> divizu, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("pavzone"); };
    // 1. - 2.
    if (!exists(ARR::geozone)) return;
    const int32_t Z = static_cast<int32_t>(elementCount(ARR::geozone) / 15);
    if (!readIntegers(ARR::geozone, zones, status)) return fail();
    // 3.
    CellKeyTable table;
    if (!table.build(divizu, status)) return fail();
    std::unordered_map<int32_t, std::vector<int32_t>> inherited;
    std::unordered_set<int32_t> ownRows;
    try {
        inherited = magnifierVolumes(divizu);
        for (int32_t r = 0; r < Z; ++r) {
            const int32_t* row = &zones[static_cast<size_t>(r) * 15];
            if (row[0] != 0) ownRows.insert(packCell(row[0], row[1], row[2], row[3]));
        }
    } catch (const std::bad_alloc&) {
        allocationFailed("the magnifiers' cells of the zone table", divizu.size(), status);
        return fail();
    }
    // 4. - 7.
    Progress progress(FIXEDTEXT::fit(INSTALL.language == 1 ? "Zone assignment" : "Zonenzuordnung", 20));
    progress.at(0.0f);
    std::vector<int32_t> records;
    const CentreVolumes centres;
    auto record = [&](int32_t volume, const int32_t* row) {
        records.push_back(volume);
        for (size_t w = 0; w < 11; ++w) records.push_back(row[4 + w]);
    };
    // The cell's volume and, where #lokale divides the cell, its other
    // sub-volumes.
    auto append = [&](int32_t volume, const int32_t* row) {
        record(volume, row);
        if (const int32_t e = centres.entry(volume); e != 0)
            for (int32_t sub : centres.subVolumes(e))
                if (sub >= 1 && sub != volume) record(sub, row);
    };
    try {
        for (int32_t r = 1; r <= Z; ++r) {
            progress.at(0.1f + 100.0f * static_cast<float>(r) / static_cast<float>(Z));
            const int32_t* row = &zones[static_cast<size_t>(r - 1) * 15];
            const int32_t key = packCell(row[0], row[1], row[2], row[3]);
            bool reached = false;
            if (const int32_t volume = table.volume(key); volume != 0) {
                append(volume, row);
                reached = true;
            }
            if (row[0] == 0) {
                if (const auto at = inherited.find(key); at != inherited.end()) {
                    for (int32_t volume : at->second) {
                        if (ownRows.count(ownCellKey(divizu, volume)) != 0) continue;
                        append(volume, row);
                    }
                    // A global cell whose magnifier cells all have rows of
                    // their own is given by them.
                    reached = true;
                }
            }
            if (reached) continue;
            int32_t magnifier = 0, column = 0, rowNumber = 0, layer = 0, packed = key;
            INDEXPK(2, packed, magnifier, column, rowNumber, layer);
            CatValues values;
            values.i(column).i(rowNumber).i(layer);
            if (magnifier != 0) values.i(magnifier);
            int32_t messageStatus = 0;
            CATMESS("PIVIER", magnifier == 0 ? 50 : 51, values, messageStatus);
        }
    } catch (const std::bad_alloc&) {
        allocationFailed("the zone records", records.size(), status);
        return fail();
    }
    progress.at(100.0f);
    const int32_t K = static_cast<int32_t>(records.size() / 12);
    // 8.
    if (K == 0) {
        CATMESS("PIVIER", 60, CatValues{}, status);
        if (status == 0) status = 4;
        return fail();
    }
    // 9.
    defineIntegers(ARR::pivzone, records, 12, K, status);
    if (status != 0) return fail();
    BUILD_INPUT.zoneRecords = K;
    MEMDEL(MEMORYMOD::required(ARR::geozone, status), status);
    if (status != 0) fail();
}
