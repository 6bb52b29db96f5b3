// The model section: a block of columns, rows and layers of the global grid
// that bounds the transport ("#aussch", "#sector") or, in a sub-model run
// ("#teilmo"), the input of every later table.
#include <algorithm>
#include <array>

#include "foundation/base/caterror.h"
#include "foundation/tables/dbopen.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_section.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_grid.h"
#include "subinp_readers.h"

namespace {

// The fields of the section table: the box, com.
constexpr INPUTFIELDS::List kSectionFields{
    TABLEFIELDS::join(kBoxFields, std::to_array<FieldRequest>({{"com", kFieldText, false}}))};
constexpr BoxSlots kBox = boxSlots(kSectionFields);

}  // namespace

void READAUSS(Folder, Folder, int32_t& entry, int32_t& status) {
    InputTable t = tableOfEntry("readauss", entry);
    INPUTFIELDS::request(t, kSectionFields);
    const GridShape grid = gridShape(0);
    bool found = false;
    bool mark = false;
    std::array<int32_t, 6> section{};
    READTABLE(
        t,
        [&](int32_t, int32_t& st) {
            std::array<int32_t, 6> box{};
            if (!rowBox(grid, kBox, box)) {
                INPWAR(51, std::span<const int32_t>(), 0, st);
                mark = true;
                return;
            }
            section = box;
            found = true;
        },
        status);
    if (status > 0) return;
    ModelSection& s = MODEL_SECTION;
    if (found) {
        s.i1 = section[0];
        s.i2 = section[1];
        s.j1 = section[2];
        s.j2 = section[3];
        s.k1 = section[4];
        s.k2 = section[5];
    }
    // In a sub-model run, magnifiers beside the section (by columns or rows)
    // are dropped.
    if (s.subModel) {
        int32_t highest = 0;
        for (int32_t k = 1; k <= std::min(MAGNIFIERS.count, kMagnifierRecords); ++k) {
            MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
            if (r.lucode == 0) continue;
            if (r.i2 < s.i1 || r.i1 > s.i2 || r.j2 < s.j1 || r.j1 > s.j2) {
                r.lucode = 0;
                continue;
            }
            highest = k;
        }
        MAGNIFIERS.count = highest;
    }
    status = mark || t.rejected > 0 ? -1 : 0;
}
