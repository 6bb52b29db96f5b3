// The cell change list of the mining progress: its limit and its order.
#include <algorithm>

#include "foundation/base/caterror.h"
#include "tgbforts.h"

namespace MINING {

// The size is tested before the entry is added, so the list can reach kMaxChanges entries but not
// pass it. A refused entry leaves the list as it was.
bool appendChange(const CellChange& entry, int32_t& status) {
    if (static_cast<int32_t>(miningRun().changes.size()) >= kMaxChanges) {
        CatValues v;
        v.i(kMaxChanges);
        CATMESS("TALVERON", 280, v, status);
        if (status <= 0) status = 1;
        return false;
    }
    miningRun().changes.push_back(entry);
    return true;
}

// Sorts by date, name, magnifier, column, row and layer, in that order. Names count with their
// first 10 characters, so two that differ later are equal here; entries equal in all keys keep
// their order of entry.
void TGBFSORT() {
    std::stable_sort(miningRun().changes.begin(), miningRun().changes.end(), [](const CellChange& a, const CellChange& b) {
        const std::string da = a.dbaseDate(), db = b.dbaseDate();
        if (da != db) return da < db;
        const std::string na = a.name.substr(0, 10), nb = b.name.substr(0, 10);
        if (na != nb) return na < nb;
        if (a.magnifier != b.magnifier) return a.magnifier < b.magnifier;
        if (a.column != b.column) return a.column < b.column;
        if (a.row != b.row) return a.row < b.row;
        return a.layer < b.layer;
    });
}

}  // namespace MINING
