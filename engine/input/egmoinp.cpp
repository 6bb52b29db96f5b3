/*
 * Turns the coupling table into 12-character boundary cell names for the caller's buffer. EGMORAND
 * asks ARCEGMOTABLE for the path, keeps it in AE_RECORD, then walks the table row by row through
 * the shared DBASE state. AE_RECORD.nEgz is both the count of names and the next write position.
 * Failures leave with status above 0 and the routine name passed to CATERR.
 */
#include "egmoinp.h"

#include <algorithm>

#include "ae_record.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/routine.h"
#include "subinp_boundary.h"
#include "subinp_reader.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace {

constexpr std::string_view kRoutine = "egmorand";

// DBOPEN 10 with the table's path; the status becomes positive.
void ioError(const std::string& path, int32_t& status) {
    CatValues values;
    values.a(shortenedPath(path), 64);
    CATMESS("DBOPEN", 10, values, status);
    // Callers test only for status above 0, so a message that leaves it at 0 or below must still
    // count as failure.
    if (status <= 0) status = 4;
    CATERR(kRoutine);
}

// The magnifier of the lupe field: a number in the wide form, else the
// position of its first character in "0123456789abcdefghijklmnopqrstuv"; a
// blank counts as "0". False when it is neither.
bool magnifierOf(std::string_view text, int32_t& magnifier) {
    char code = ' ';
    int32_t status = 0;
    GEOLUPRD(text, magnifier, code, status);
    return status == 0;
}

}  // namespace

void ARCEGMOTABLE(std::string& path, int32_t& status) {
    status = 0;
    path.clear();
    std::string output;
    int32_t sp = 0;
    int32_t blk = 0;
    FILENAME("geoout", output, sp, blk, status);
    if (status > 0) return;
    FIXEDTEXT::toLower(output);
    std::string folder;
    FILENAME("arcegmo", folder, sp, blk, status);
    if (status > 0) return;
    const std::string prefix = FIXEDTEXT::trimRight(INSTALL.projectCode.substr(0, 4));
    const std::string separator(1, INSTALL.pathSeparator);
    if (!FIXEDTEXT::isBlank(folder)) {
        path = FIXEDTEXT::trimRight(folder) + separator + prefix + "egmo.dbf";
    } else {
        while (!output.empty() && output.back() == INSTALL.pathSeparator) output.pop_back();
        // Trailing separators are gone by now, so "out/" and "out" with project code "AB" both
        // give "out/bwhm/gis/ABegmo.dbf" where the separator is "/".
        path = output + separator + "bwhm" + separator + "gis" + separator + prefix + "egmo.dbf";
    }
}

void EGMORAND(std::span<char> names, int32_t capacity, int32_t& status) {
    status = 0;
    // Zeroed before the first return, so that a missing table or a failure leaves no count from an
    // earlier call.
    AE_RECORD.nEgz = 0;
    std::string path;
    ARCEGMOTABLE(path, status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    const std::string prefix = FIXEDTEXT::trimRight(INSTALL.projectCode.substr(0, 4));
    AE_RECORD.arcegmoDir = path;

    if (!TABLEEXISTS(path, status, 10)) {
        if (status > 0) CATERR(kRoutine);
        return;
    }
    DBASE::DBOPEN(path, status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    if (DBASE::DBFIELDL("rand") == 0) {
        DBASE::DBCLOS(status);
        if (status > 0) CATERR(kRoutine);
        return;
    }
    const std::string caption = FIXEDTEXT::fit("Read " + prefix + "egmo.dbf", 32);
    GEOWORK(caption, 0.0f);
    const int32_t records = DBASE::TABLE.recordCount;
    const bool templates = DBASE::DBFIELDL("com") >= 6;
    // Whole names that fit: a buffer of 30 characters holds 2 even if capacity is larger, and a
    // negative capacity counts as 0.
    const size_t slots = std::min<size_t>(static_cast<size_t>(std::max(capacity, 0)), names.size() / 12);
    std::string text;
    bool end = records == 0;
    // h counts template and skipped rows too, so the number shown on an error is the row's place
    // in the table.
    for (int32_t h = 1; !end; ++h) {
        DBASE::DBREADL(text, end, status);
        if (status > 0) {
            CATERR(kRoutine);
            return;
        }
        auto recordError = [&]() {
            TABLEABANDON();
            CONSOLE::writeFree("Record: " + std::to_string(h));
            ioError(path, status);
        };
        // Template rows leave before their fields are parsed; the width test on "com" above makes
        // sure that six characters can be compared.
        if (templates && DBASE::DBTEXT(text, "com").compare(0, 6, "muster") == 0) continue;
        GEOWORK(caption, 100.0f * static_cast<float>(h) / static_cast<float>(std::max(records, 1)) + 0.1f);
        int32_t gridType = 0;
        int32_t flag = 0;
        DBASE::DBINT(text, "grid_type", gridType, flag);
        if (flag != 0 || gridType == -1) continue;
        std::string lupe;
        int32_t is = 0, jz = 0, mg = 0, rand = 0, mgrand = 0, magnifier = 0;
        int32_t bad = 0;
        DBASE::DBASCI(text, "lupe", lupe, flag);
        // The flags are gathered and tested once after the last field, before the grid type is
        // looked at: a row of grid type 2 with an unreadable "jz" ends the reading as well.
        bad |= flag;
        if (flag == 0 && !magnifierOf(lupe, magnifier)) bad = -1;
        for (auto [field, value] : {std::pair<const char*, int32_t*>{"is", &is},
                                    {"jz", &jz},
                                    {"mg", &mg},
                                    {"rand", &rand},
                                    {"mgrand", &mgrand}}) {
            DBASE::DBINT(text, field, *value, flag);
            bad |= flag;
        }
        if (bad != 0) {
            recordError();
            return;
        }
        if (gridType != 1 || rand < 1) continue;
        if (mgrand == 0) {
            CONSOLE::writeLine("");
            CONSOLE::writeFree("Missing mgrand");
            recordError();
            return;
        }
        // Tested before the copy, so names is never written past its end; a table with exactly as
        // many names as slots still succeeds.
        if (static_cast<size_t>(AE_RECORD.nEgz) >= slots) {
            recordError();
            return;
        }
        // Magnifier 0 gives a blank as code character: is 5, jz 12, mgrand 2 become "egz   5 12
        // 2". The copy relies on a length of 12.
        const std::string name = BOUNDARY::cellName("egz", static_cast<char>(32 + magnifier), is, jz, mgrand);
        std::copy(name.begin(), name.end(), names.begin() + 12 * AE_RECORD.nEgz);
        ++AE_RECORD.nEgz;
    }
    GEOWORK(caption, 100.0f);
    // The table may no longer be open after the last read, hence the look at its state before
    // closing.
    if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(status);
    if (status > 0) CATERR(kRoutine);
}
