/*
 * Runs one pass of changes over a points table under an edit lock. The lock is taken before the
 * table is opened and lives until the function returns, so the whole pass falls inside it. After
 * the opening, prepare gets its one chance to look up field positions, and updateRecords then
 * brings each text to the caller's edit with its position and point number.
 */
#include "points_update.h"

#include "foundation/base/caterror.h"
#include "foundation/tables/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/tables/tablelock.h"
#include "points.h"
#include "toolbox/util/tlv_dbase.h"

namespace TLV {

bool updatePointRecords(const std::string& path, const std::function<void()>& prepare,
                        const std::function<bool(RecordUpdate&, bool& stop)>& edit, std::string_view routine,
                        int32_t& status) {
    status = 0;
    // One edit of the table at a time, from its reading to its replacement.
    TABLELOCK::Lock lock;
    if (!lock.take(path, TABLELOCK::Mode::Edit, routine, status)) return false;
    DBOPEN(path, status);
    if (status != 0) {
        CATERR(routine);
        return false;
    }
    const PointFields w = pointFields();
    // With every other width left at 0, ISOHYRD decodes punkt alone, so an unreadable x or z does
    // not cost a record its number.
    PointFields numberOnly;
    numberOnly.punkt = w.punkt;
    numberOnly.at.punkt = w.at.punkt;
    if (prepare) prepare();
    int32_t position = 0;
    const bool passed = updateRecords(
        [&](std::string& text, bool& changed) {
            ++position;
            int32_t number = 0;
            if (numberOnly.punkt > 0) {
                PointRecord r;
                bool error = false;
                ISOHYRD(text, numberOnly, r, error);
                number = error ? 0 : r.number;
            }
            RecordUpdate u{text, position, number};
            bool stop = false;
            changed = edit(u, stop);
            if (!stop) return true;
            // A stop has to leave a positive status beside the false; one that the edit has set
            // itself is kept.
            if (status <= 0) status = 1;
            return false;
        },
        status);
    if (!passed) CATERR(routine);
    return passed;
}

}  // namespace TLV
