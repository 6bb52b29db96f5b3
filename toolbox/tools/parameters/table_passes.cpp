/*
 * Runs a caller's function over the records of a dBase table, for reading points or for changing
 * records. eachPoint works on a table that the caller has already opened, while updateEachRecord
 * opens it itself. In both, a false from the caller's function ends the pass and is returned as
 * false.
 */
#include "table_passes.h"

#include <algorithm>

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {

// The record count comes from the open table; path serves the error message alone. When take stops
// the pass, no message is given and status is left as it stands, so take has to report its own
// reason.
bool eachPoint(const std::string& path, std::string_view name, const PointFields& widths,
               const std::function<bool(const PointRecord&)>& take, std::string_view routine, int32_t& status) {
    const int32_t records = DBASE::TABLE.recordCount;
    const std::string caption = "Read " + std::string(name);
    GEOWORK(caption, 0.0f);
    std::string text;
    // A table without records is discarded at once and counts as a successful pass.
    bool end = records < 1;
    if (end) DBASE::DBDISCARD();
    for (int32_t k = 1; !end && k <= records; ++k) {
        DBREADL(text, end, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            CATERR(routine);
            return false;
        }
        GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(k) / static_cast<float>(std::max(records, 1)));
        PointRecord p;
        bool error = false;
        ISOHYRD(text, widths, p, error);
        if (error) {
            // DBREADL sets end with the last record, and from then on the table is not discarded
            // again. Every exit from the loop keeps to this.
            if (!end) DBASE::DBDISCARD();
            DAFFIRM("Error: " + FIXEDTEXT::trimRight(text), 1);
            pathMessage("ORVANTIE", 20, path, status);
            CATERR(routine);
            return false;
        }
        if (!take(p)) {
            if (!end) DBASE::DBDISCARD();
            return false;
        }
    }
    if (!end) DBASE::DBDISCARD();
    GEOWORK(caption, 100.0f);
    return true;
}

bool updateEachRecord(const std::string& path, const std::function<bool(int32_t, std::string&, bool&)>& edit,
                      std::string_view routine, int32_t& status) {
    DBOPEN(path, status);
    if (status != 0) {
        CATERR(routine);
        return false;
    }
    int32_t k = 0;
    bool stopped = false;
    const bool passed = updateRecords(
        [&](std::string& text, bool& changed) {
            // edit gets the record number counted from 1 and sets changed itself.
            if (edit(++k, text, changed)) return true;
            stopped = true;
            return false;
        },
        status);
    // A stop that edit asked for is kept apart from a failure of the update, and just the latter
    // puts the routine on the traceback.
    if (!passed && !stopped) CATERR(routine);
    return passed;
}

}  // namespace TLV
