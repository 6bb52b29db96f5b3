/*
 * Interpolates a value from a triangulated surface for each record of a points table and writes it
 * back into the z and zexp fields. The table is gone through twice: the first reading collects
 * coordinates, own value and point number, the second puts the results into the records. In
 * between the mode is settled, IPOLGRI3 names a triangle per point and triangleValue turns it into
 * a number. One index ties this together: entry k of the targets, the triangle list and the
 * results belongs to record k + 1, which holds only while the order of the records does not
 * change.
 */
#include "ipol3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablelock.h"
#include "ipolgri.h"
#include "measured_tools.h"
#include "points.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {

namespace {

// The points-table rule: a corner marked as failed gives no result either
// (a 0 there would read as a measured 0).
constexpr ValueRule kTableRule{true, true, -1.0e38, -1.0e38, -1.0e38};
// The same number as the markers in kTableRule. Its size lies beyond kValueBound, so the count of
// records without a value picks it up.
constexpr double kFailed = -1.0e38;

// Raises a status of 0 or below to 1 and keeps a positive code, so a failure reaches the caller as
// a positive status.
bool fail(int32_t& status) {
    if (status <= 0) status = 1;
    CATERR("ipol3");
    return false;
}

std::string shortName(std::string_view table) {
    const std::string t = FIXEDTEXT::trimRight(table);
    const size_t slash = t.find_last_of("/\\");
    return (slash == std::string::npos ? t : t.substr(slash + 1)).substr(0, 16);
}

// Record 1 of 4 gives 25.1. The max keeps an n of 0 from dividing by zero.
float progress(size_t i, size_t n) {
    return 0.1f + 100.0f * static_cast<float>(i) / static_cast<float>(std::max<size_t>(n, 1));
}

// What the first reading keeps of a record. The number is there only to recognise the record again
// before it is overwritten.
struct Target {
    double x = 0.0, y = 0.0;
    double value = 0.0;
    int32_t number = 0;
};

}  // namespace

// The answer is the 1-based place in the list and is returned as the mode, so the order of the
// words must match the cases in IPOL3.
int32_t interpolationMode(std::string_view table) {
    const bool en = english();
    const std::string base = FIXEDTEXT::trimRight(table);
    // The entries in one text, "|" between them (an entry is a word of the
    // list, no name of a named array).
    const std::string_view list = "help|zinter|zinter_all|z - zinter|zinter - z";
    // Cuts the list at each bar: "help" ends at 4, so the next word starts at 5. The last word has
    // no bar after it, and the min turns the failed find into the end of the text. The array size
    // must equal the number of words, as substr throws when a start lies past the end.
    std::array<std::string, 5> entries;
    for (size_t k = 0, at = 0; k < entries.size(); ++k) {
        const size_t end = std::min(list.find('|', at), list.size());
        entries[k] = FIXEDTEXT::fit(list.substr(at, end - at), 12);
        at = end + 1;
    }
    for (;;) {
        const int32_t chosen = GETSELKT(en ? "How do you want to save the interpolated values?"
                                           : "Wie sollen die interpolierten Werte gespeichert werden ?",
                                        entries, 5, entries[1]);
        // Cancel comes back as 0, which IPOL3 treats like every mode below 2: it leaves without
        // writing.
        if (chosen < 1) return 0;
        if (chosen > 1) return chosen;
        const std::string p = base.empty() ? std::string("{proj}ipol.dbf") : shortName(base);
        std::vector<std::string> lines = {"Orvantie"};
        if (en) {
            lines.insert(lines.end(), {"zinter:     Interpolation of actual z to the x-y-",
                                       "            base of the dataset " + p,
                                       "            for z = 1.e+38",
                                       "zinter_all: Interpolation of actual z to all x-y-",
                                       "            base of the dataset " + p,
                                       "z - zinter: z ::= z - zinter",
                                       "zinter - z: z ::= zinter - z"});
        } else {
            lines.insert(lines.end(), {"zinter:     Interpolation der aktuellen z-Werte auf",
                                       "            St\xFCtzstellen der Datei " + p + ",",
                                       "            nur wenn z = 1.e+38 gilt",
                                       "zinter_all: Interpolation der aktuellen z-Werte auf",
                                       "            alle St\xFCtzstellen der Datei " + p,
                                       "z - zinter: z ::= z - zinter",
                                       "zinter - z: z ::= zinter - z"});
        }
        GRWMESSG(lines, static_cast<int32_t>(lines.size()), 2);
    }
}

void IPOL3(std::string_view table, std::span<const double> x, std::span<const double> y, std::span<const float> z,
           int32_t np, std::span<const int32_t> triangles, int32_t ntri, int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(table);
    const std::string name = shortName(path);
    // The values go back by the records' places in this reading: the table
    // is edited under its lock from here to its replacement.
    TABLELOCK::Lock lock;
    // A lock that is not granted ends the step with the status that take left, without the call of
    // fail.
    if (!lock.take(path, TABLELOCK::Mode::Edit, "ipol3", status)) return;
    DBOPEN(path, status);
    if (status != 0) return void(fail(status));
    // 2. The fields.
    const PointFields fields = pointFields();
    // The fields at any width (a GIS's as well as the table's own); only
    // the coordinates and the value must be there.
    if (!fieldWidthsTaken({{"x", fields.x, true, true, "", ""}, {"y", fields.y, true, true, "", ""},
                           {"z", fields.z, true, true, "", ""}},
                          path, status)) {
        DBASE::DBDISCARD();
        return void(fail(status));
    }
    const size_t records = static_cast<size_t>(std::max(DBASE::TABLE.recordCount, 0));
    std::vector<Target> targets;
    try {
        // Reserving before the first record is read lets a lack of memory show up while nothing
        // has been computed. The message gets the need in units of 1024 bytes, rounded up and
        // capped at 99999.
        targets.reserve(records);
    } catch (const std::bad_alloc&) {
        DBASE::DBDISCARD();
        CatValues v;
        v.i(static_cast<int32_t>(std::min<size_t>((records * sizeof(Target) + 1023) / 1024, 99999)));
        CATMESS("ORVANTIE", 10, v, status);
        return void(fail(status));
    }
    // 3. The records.
    const std::string reading = FIXEDTEXT::fit("Read " + name, 20);
    GEOWORK(reading, 0.0f);
    bool anyValue = false;
    // The end flag is not tested inside the body, so a record delivered together with it is still
    // decoded and stored.
    for (bool end = records == 0; !end;) {
        std::string text;
        DBREADL(text, end, status);
        if (status != 0) {
            GEOWORK(reading, 100.0f);
            return void(fail(status));
        }
        PointRecord p;
        bool error = false;
        ISOHYRD(text, fields, p, error);
        if (error) {
            DBASE::DBDISCARD();
            GEOWORK(reading, 100.0f);
            DAFFIRM("Error: " + FIXEDTEXT::trimRight(text), 1);
            pathMessage("ORVANTIE", 20, path, status);
            return void(fail(status));
        }
        Target t;
        t.x = p.x;
        t.y = p.y;
        t.value = p.z == 0.0f ? 0.0 : static_cast<double>(p.value());
        t.number = p.number;
        // One value other than 0 is enough for the question to be asked. The mark 1e38 counts here
        // too, so a table with no value yet still offers the choice.
        anyValue = anyValue || t.value != 0.0;
        targets.push_back(t);
        GEOWORK(reading, progress(targets.size(), records));
    }
    GEOWORK(reading, 100.0f);
    // 4. The mode.
    const int32_t mode = anyValue ? interpolationMode(path) : 3;
    // Up to here the table has only been read, so leaving after Cancel needs nothing undone and
    // status is still 0.
    if (mode < 2) return;
    // 5.-7. The triangles and the values.
    std::vector<double> tx(targets.size()), ty(targets.size());
    for (size_t k = 0; k < targets.size(); ++k) {
        tx[k] = targets[k].x;
        ty[k] = targets[k].y;
    }
    std::vector<int32_t> found(targets.size());
    IPOLGRI3(triangles, ntri, x, y, tx, ty, static_cast<int32_t>(targets.size()), found, status);
    // The corner check takes the number of points from the length of the coordinates. Cutting x to
    // the shortest of the spans and np makes a triangle that names a point beyond np give the
    // outside marker: with np 100, a corner 101 yields -1e38.
    const std::span<const double> px = x.first(std::min({x.size(), y.size(), z.size(), size_t(std::max(np, 0))}));
    std::vector<double> result(targets.size());
    int32_t without = 0;
    for (size_t k = 0; k < targets.size(); ++k) {
        const double own = targets[k].value;
        // The mark 1e38 for a missing value lies above the bound, so such a record counts as not
        // valued; a 0 counts as valued.
        const bool ownValued = std::fabs(own) < kValueBound;
        if (mode == 2 && ownValued) {
            result[k] = own;
            continue;
        }
        const double inter = triangleValue(kTableRule, triangles, px, y, z, found[k], tx[k], ty[k]);
        const bool interValued = inter > -kValueBound;
        double v = kFailed;
        // With an own value of 12.5 and an interpolated 10.0, mode 3 stores 10.0, mode 4 stores
        // 2.5 and mode 5 stores -2.5.
        switch (mode) {
            case 2: v = interValued ? inter : own; break;
            case 3: v = inter; break;
            case 4: v = ownValued && interValued ? own - inter : kFailed; break;
            default: v = ownValued && interValued ? inter - own : kFailed; break;
        }
        // The negated test counts markers of either sign and also a NaN, for which every
        // comparison is false.
        if (!(std::fabs(v) < kValueBound)) ++without;
        result[k] = v;
    }
    // 8. The values written back, the table through its work copy.
    DBOPEN(path, status);
    if (status != 0) return void(fail(status));
    const int32_t zWidth = DBFIELDL("z"), eWidth = DBFIELDL("zexp");
    const int32_t nAt = DBPOSITION("punkt"), nWidth = DBFIELDL("punkt");
    const std::string updating = FIXEDTEXT::fit("Update " + name, 20);
    GEOWORK(updating, 0.0f);
    // Drops the edit before the message is shown, so a record that does not fit leaves the table
    // unchanged even when earlier records were already handed to DBWRIT.
    auto giveUp = [&](std::string_view section, int32_t number) {
        DBASE::DBDISCARD();
        GEOWORK(updating, 100.0f);
        pathMessage(section, number, path, status);
        fail(status);
    };
    for (size_t k = 0; k < targets.size(); ++k) {
        std::string text;
        DBREAD(static_cast<int32_t>(k + 1), text, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            GEOWORK(updating, 100.0f);
            return void(fail(status));
        }
        // The record must still be the point it was read as.
        if (nWidth > 0) {
            // The number is compared only when DBINT2 raises no flag; a text it flags is passed
            // over without a check.
            int32_t number = 0, flag = 0;
            DBASE::DBINT2(text, nAt, nWidth, number, flag);
            if (flag == 0 && number != targets[k].number) return giveUp("ORVANTIE", 40);
        }
        std::string mantissa, exponent;
        // The texts depend on the widths of both fields, so they are formed together; a value they
        // cannot hold stops the whole update.
        if (!mantissaTexts(result[k], zWidth, eWidth, mantissa, exponent)) return giveUp("DBOPEN", 10);
        if (!writeField(text, "z", mantissa, static_cast<int32_t>(k + 1), path, status) ||
            !writeField(text, "zexp", exponent, static_cast<int32_t>(k + 1), path, status)) {
            DBASE::DBDISCARD();
            GEOWORK(updating, 100.0f);
            return void(fail(status));
        }
        DBWRIT(static_cast<int32_t>(k + 1), text, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            GEOWORK(updating, 100.0f);
            return void(fail(status));
        }
        GEOWORK(updating, progress(k + 1, targets.size()));
    }
    // The saved message waits for the close, as an error can still come up here.
    DBCLOS(status);
    GEOWORK(updating, 100.0f);
    if (status != 0) return void(fail(status));
    announceSaved(path, without, {"record", "records", "Datensatz", "Datens\xE4tze"});
}

}  // namespace TLV
