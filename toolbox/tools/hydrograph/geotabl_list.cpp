// The tables of the objects a list file names (by convention "gangp.dbf").
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbtable.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "geotabl.h"
#include "hydrograph_data.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"
#include "foundation/base/utilit90.h"

namespace HYDROGRAPH {

namespace {

enum class ListKind { kPoints, kLakes, kBoundaries };

// A field of the current record text ("" when the table has no such field).
std::string field(const DBASE::Table& table, const std::string& record, std::string_view name) {
    // Positions count from 1. A record too short to reach the field gives an empty text, one that
    // ends inside it a shortened text.
    const int32_t at = table.fieldPosition(name), width = table.fieldWidth(name);
    if (at < 1 || width < 1 || static_cast<size_t>(at - 1) >= record.size()) return {};
    return record.substr(static_cast<size_t>(at - 1), static_cast<size_t>(width));
}

}  // namespace

// Lets the user choose a list, tells its kind from its fields, collects the names and writes
// tables for the objects found in the run. On return 0 means done, a negative status that the
// choice was cancelled or could not be shown, and a positive one an error.
void PROCESSGANGP(int32_t nDens, int32_t nFurther, int32_t nGroups, int32_t nt, int32_t timeKind, int32_t flowUnit,
                  std::span<const float> times, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("processgangp"); };
    const bool en = INSTALL.language == 1;
    const GANGLINE::Header& h = GNG.ganghead;
    // The project's folder, from its catalogue.
    std::string folder = TLV::projectFolderFor(""), name(128, ' '), chosen;
    const std::vector<std::string> extensions = {"dbf"};
    int32_t picked = 0;
    TLV::FILSELBX(false, folder, name, extensions, 1, chosen, picked);
    if (picked < 0) {
        status = picked;
        return;
    }
    if (picked == 130) {
        // The box cannot be shown: the menu must not ask again and again.
        CatValues v;
        CATMESS("TALVERON", 130, v, status);
        if (status > 0) return fail();
        // The same kind of result as a cancelled choice, and set just when the message itself did
        // not leave an error.
        status = -1;
        return;
    }
    if (picked > 0) {
        status = picked;
        return fail();
    }
    const std::string path = FIXEDTEXT::trimRight(chosen);
    // The list's kind from its fields, then the rows' names (template rows
    // left out) from the same opening: a table of its own.
    DBASE::Table list;
    list.open(path, status);
    if (status != 0) return fail();
    // The order of the tests matters: a table with a field "lupe" is a boundary list even if its
    // name field is three wide.
    const ListKind kind = list.fieldWidth("lupe") > 0    ? ListKind::kBoundaries
                          : list.fieldWidth("name") == 3 ? ListKind::kLakes
                                                         : ListKind::kPoints;
    if (kind == ListKind::kBoundaries) {
        list.close(status);
        if (status != 0) return fail();
        TLV::DAFFIRM(en ? "Output of boundary conditions not implemented yet"
                        : "Ausgabe von Randbedingungen noch nicht implementiert",
                     1);
        return;
    }
    std::vector<std::string> rows;
    // The end flag is tested after the row has been stored, so a record that arrives together with
    // it is still used.
    for (bool end = false; !end;) {
        std::string record;
        list.readNext(record, end, status);
        if (status != 0) return fail();
        const std::string comment = field(list, record, "com");
        // Upper and lower case do not matter here; a comment shorter than six characters cannot
        // mark a template.
        if (comment.size() >= 6 && FIXEDTEXT::lowerCopy(comment.substr(0, 6)) == "muster") continue;
        rows.push_back(FIXEDTEXT::fit(field(list, record, "name"), 16));
    }
    if (kind == ListKind::kPoints) {
        std::vector<int32_t> wells;
        // The wells come out in the order of the list, numbered from 1, and a row takes the first
        // name that matches. Rows without a match are passed over without a message.
        for (const std::string& row : rows) {
            for (size_t i = 0; i < GNG.gngpnam.size(); ++i) {
                if (TLV::GEOUTILS::GEOEQUAL(FIXEDTEXT::fit(GNG.gngpnam[i], 16), row)) {
                    wells.push_back(static_cast<int32_t>(i + 1));
                    break;
                }
            }
        }
        // Without a match no file is asked for and status stays 0.
        if (!wells.empty() && !measuredSeriesTables(wells, times, nt, timeKind, flowUnit, nDens, nFurther, status))
            return fail();
        return;
    }
    // Lakes: the surface-water series after the lake offset, matched by
    // their first three characters.
    const int32_t rb = MEMNR(ARR::georbn);
    int32_t length = 0, n = 0, d2 = 0, d3 = 0, d4 = 0;
    if (rb != 0) MEMDIM(rb, length, n, d2, d3, d4, status);
    if (status != 0) return fail();
    std::string names(12 * static_cast<size_t>(std::max(n, 0)), ' ');
    if (n > 0) MEMRC1(rb, names, 1, n, status);
    if (status != 0) return fail();
    // Counts the entries before the first lake: the nodes and wells, and further ones with text in
    // characters 5 to 12. With 40 nodes and wells and 3 such entries the offset is 43, and the
    // lakes start at entry 44.
    int32_t offset = 0;
    for (int32_t i = 1; i <= n; ++i)
        if (i <= h[GANGLINE::kNodesAndWells] || !FIXEDTEXT::isBlank(std::string_view(names).substr(12 * static_cast<size_t>(i - 1) + 4, 8)))
            ++offset;
    // The series number for each row, 0 for none. A series goes to the first row with its code, so
    // a repeated row further down gets no second table.
    std::vector<int32_t> matched(rows.size(), 0);
    for (int32_t s = offset + 1; s <= offset + h[GANGLINE::kWaters] && s <= n; ++s) {
        const std::string code = names.substr(12 * static_cast<size_t>(s - 1), 3);
        for (size_t r = 0; r < rows.size(); ++r) {
            if (TLV::GEOUTILS::GEOEQUAL(rows[r].substr(0, 3), code)) {
                matched[r] = s;
                break;
            }
        }
    }
    // The series that are neither nodes and wells nor waters; GEOTABLIM reads them behind the
    // waters.
    const int32_t nr = h[GANGLINE::kSeries] - h[GANGLINE::kNodesAndWells] - h[GANGLINE::kWaters];
    for (size_t r = 0; r < rows.size(); ++r) {
        if (matched[r] == 0) continue;
        LakeSections lake;
        // Lakes are numbered from 1 behind the offset, while the names are indexed by the full
        // series number.
        lakeSections(matched[r] - offset, nt, lake);
        AREABOPN("tablim", status);
        if (status != 0) return fail();
        GEOTABLIM(FIXEDTEXT::fit(names.substr(12 * static_cast<size_t>(matched[r] - 1), 12), 16), times, lake.area,
                  lake.leading, lake.exchange, h[GANGLINE::kWaters], nr, nGroups, nt, offset, flowUnit,
                  GNG.units.hnoffset, status);
        int32_t closed = 0;
        // The area is closed even if the table failed, so that the next opening finds it closed.
        // The error of the table takes precedence over one from closing.
        AREABCLS("tablim", closed);
        if (status == 0) status = closed;
        if (status != 0) return fail();
    }
}

}  // namespace HYDROGRAPH
