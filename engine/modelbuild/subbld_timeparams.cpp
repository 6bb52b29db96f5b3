// Time-dependent parameter steps: every record of the parameter input is
// tied to the finite volume of its cell and to the row of the time list at
// which it applies, and the rows at which any record applies are marked.
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/input/change_list.h"
#include "engine/input/subinp_reader.h"
#include "foundation/register/model_time.h"
#include "subbld.h"
#include "subbld_work.h"

using namespace SUBBLDWORK;

void PAVTIM(std::span<const int32_t> divizu, std::span<int32_t> keys, int32_t R,
            std::span<MEMORYMOD::LogicalWord> marks, std::span<float> times, int32_t& status) {
    status = 0;
    auto& records = CHANGE_LIST.records;
    const size_t count = std::min<size_t>(static_cast<size_t>(std::max(R, 0)), records.size());
    auto fail = [&]() { CATERR("pavtim"); };

    // 1. - 3. The volume of every record's cell.
    CellKeyTable table;
    if (!table.build(divizu, status)) return fail();
    bool outside = false;
    for (size_t j = 0; j < count; ++j) {
        const int32_t key = records[j].key;
        keys[j] = table.volume(key);
        if (keys[j] != 0) continue;
        int32_t magnifier = 0, column = 0, row = 0, layer = 0, packed = key;
        INDEXPK(2, packed, magnifier, column, row, layer);
        CatValues values;
        values.i(magnifier).i(column).i(row).i(layer);
        int32_t messageStatus = 0;
        CATMESS("PAVIER", 60, values, messageStatus);
        // The row of the table that gave the record.
        if (const ChangeSource* source = CHANGESOURCE(j))
            ERRORLOGMOD::OUTMESS(placeLineOf(source->table, source->record, "lupe, is, jz, mg", "."));
        outside = true;
    }
    // 4.
    if (outside) {
        status = 1;
        return fail();
    }
    // 5.
    for (size_t j = 0; j < count; ++j) records[j].key = keys[j];
    // 6. - 7. The first row of the time list within the time tolerance.
    const size_t T = marks.size();
    std::fill(marks.begin(), marks.end(), 0);
    if (!readReals(ARR::contim, times, status)) return fail();
    const float tolerance = MODEL_TIME.tolerance;
    for (size_t j = 0; j < count; ++j) {
        const float time = records[j].time;
        records[j].outputTime = 0;
        for (size_t l = 0; l < T; ++l) {
            if (std::fabs(time - times[l]) <= tolerance) {
                records[j].outputTime = static_cast<int32_t>(l + 1);
                marks[l] = 1;
                break;
            }
        }
    }
    // 8.
    int32_t index = 0;
    MEMDEF(ARR::pavstp, MEMORYMOD::kLogical, 4, static_cast<int32_t>(T), 0, 0, 0, index, status);
    if (status == 0) MEMWTL(index, marks, status);
    if (status != 0) fail();
}
