/*
 * Prepares and starts the duplicate search: it settles the table's path, counts the records, lays
 * out five arrays in one work-area block and passes them to GEODOUBL as spans. The count has to
 * come before the block, because every array size is derived from it.
 */
#include "tlvdoubl.h"

#include <string>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "geodoubl.h"
#include "measured_tools.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/launcher/tlvroutine.h"

namespace TLV {

void TLVDOUBL(std::string_view table, int32_t& status) {
    status = 0;
    std::string path = FIXEDTEXT::trimRight(table);
    if (path.empty()) {
        std::string data;
        if (!folderOf("geodbs", data, status)) return CATERR("tlvdoubl");
        chooseTable(data, "dbf", path, "tlvdoubl", status);
        // A cancelled choice leaves the path empty with status 0 and ends the tool quietly.
        if (status != 0 || path.empty()) return;
    }
    int32_t n = 0;
    if (!recordCount(path, n, "tlvdoubl", status)) return;
    AREABOPN("geodoubl", status);
    if (status != 0) {
        CATERR("tlvdoubl");
        return;
    }
    const int64_t words = n;
    // Sizes are in words of 8 bytes, rounded up. For n = 5, x and y take 5 words each, the values
    // 27 / 8 = 3, the states 12 / 8 = 1 and the order 67 / 8 = 8.
    const int64_t ax = IAREA(words), ay = IAREA(words), av = IAREA((4 * words + 7) / 8),
                  as = IAREA((words + 7) / 8), ao = IAREA((12 * words + 7) / 8);
    if (!AREA::enoughSpace("TLVTOOLS", 10, status) || ax == 0 || ay == 0 || av == 0 || as == 0 || ao == 0) {
        status = 1;
        CATERR("tlvdoubl");
        return;
    }
    const auto count = static_cast<size_t>(n);
    std::span<double> xs = AREA::elementsAt<double>(ax, count);
    std::span<double> ys = AREA::elementsAt<double>(ay, count);
    std::span<float> values = AREA::elementsAt<float>(av, count);
    std::span<uint8_t> states = AREA::elementsAt<uint8_t>(as, count);
    // The block reserves 12 bytes a point; this span shows its first count 32-bit numbers.
    std::span<int32_t> order = AREA::viewAs<int32_t>(AREA::words(ao, (count * 12 + 7) / 8), count);
    int32_t points = n;
    GEODOUBL(path, xs, ys, values, states, order, points, status);
    if (status != 0) {
        CATERR("tlvdoubl");
        return;
    }
    AREABCLS("geodoubl", status);
}

}  // namespace TLV
