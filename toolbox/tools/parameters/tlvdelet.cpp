/*
 * Sorts the points of a table into inside, contour and outside of a set of areas and writes the
 * resulting letters into its field art. TLVDELET settles which table is meant and hands it to
 * TLVDELTU, which passes over the table twice: the first pass collects coordinates and old letters
 * in memory, the second writes the new letters. Only the record order ties the two passes
 * together, so one edit lock spans both. The areas are read before the lock is taken, and the
 * user's questions come before the first write, so declining leaves the table as it was.
 */
#include "tlvdelet.h"

#include <filesystem>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablelock.h"
#include "graphic_elements.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "toolbox/tools/measured/points.h"
#include "foundation/base/routine.h"
#include "table_passes.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"

namespace TLV {

namespace {

// Letters that are carried through a run unchanged; they also do not count as earlier content when
// the user is asked about a filled field.
bool keptMark(char c) {
    return c == 'd' || c == 'i';
}

}  // namespace

void TLVDELET(std::string& table, std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    std::string path = FIXEDTEXT::trimRight(table);
    if (path.empty()) {
        std::string data;
        if (!folderOf("geodbs", data, status)) return CATERR("tlvdelet");
        chooseTable(data, "dbf", path, "tlvdelet", status);
        // An empty path means that nothing was chosen; status stays as chooseTable left it.
        if (path.empty()) return;
        // The chosen path goes back to the caller through the reference.
        table = path;
    }
    TLVDELTU(path, x, y, status);
    if (status != 0) CATERR("tlvdelet");
}

// x and y are handed only to the reading of the graphics file; the points' own coordinates are
// gathered in px and py.
void TLVDELTU(const std::string& table, std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    const bool en = english();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvdeltu");
    };
    // 1. The areas, read whole first.
    const size_t slash = table.rfind('/');
    // The folder keeps its slash so that a file name can be appended directly: "/a/b.dbf" gives
    // "/a/" and "b.dbf".
    const std::string folder = slash == std::string::npos ? std::string() : table.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? table : table.substr(slash + 1);
    std::string areaFile = folder + "tlvdelet.bln";
    std::error_code ec;
    // With ec passed, a failed inquiry does not throw but counts as no file, and the user is asked
    // to choose one.
    if (!std::filesystem::is_regular_file(areaFile, ec)) {
        const std::string extensions[5] = {"bln", "bls", "drw", "edt", "*  "};
        chooseFile(false, projectFolderFor(""), "", extensions, areaFile, "tlvdeltu", status);
        if (status != 0) return;
        if (areaFile.empty()) return;
    }
    std::vector<GraphicElement> areas;
    const int32_t kinds[1] = {1};
    if (!readGraphicElements(areaFile, kinds, x, y, areas, "tlvdeltu", status)) return;

    // 2, 3. The points, whose marks are written back by their places in
    // this reading: the table is edited under its lock from here to its
    // replacement.
    TABLELOCK::Lock lock;
    if (!lock.take(table, TABLELOCK::Mode::Edit, "tlvdeltu", status)) return;
    DBOPEN(table, status);
    if (status != 0) return fail();
    // Without art there is nowhere to put the result. The table is already open here, so it has to
    // be discarded before leaving.
    if (DBFIELDL("art") == 0) {
        DBASE::DBDISCARD();
        CATMESS("TLVTOOLS", 100, CatValues{}, status);
        return fail();
    }
    // Taken while the table is open: eachPoint needs the widths and leaves the table closed.
    const PointFields widths = pointFields();
    const int32_t records = DBASE::TABLE.recordCount;
    std::vector<double> px, py;
    std::vector<char> marks;
    px.reserve(static_cast<size_t>(records));
    py.reserve(static_cast<size_t>(records));
    marks.reserve(static_cast<size_t>(records));
    bool zeroAgreed = false, filled = false, stopped = false;
    // Runs once per decoded record. The question about zero coordinates comes at the first such
    // point only; after a yes, zeroAgreed silences it for the rest.
    auto take = [&](const PointRecord& p) {
        if ((p.x == 0.0 || p.y == 0.0) && !zeroAgreed) {
            if (!DAFFIRM(en ? "Dbf-file contains zero-coordinates, continue?"
                            : "Die dbf-Datei enth\xE4lt null-Koordinaten, fortsetzen?",
                         2)) {
                // Tells a refusal by the user from a failed reading, since eachPoint returns false
                // for both.
                stopped = true;
                return false;
            }
            zeroAgreed = true;
        }
        const char art = p.kind.empty() ? ' ' : p.kind[0];
        // The three vectors grow together, so index k means the same point in each and belongs to
        // record k + 1.
        px.push_back(p.x);
        py.push_back(p.y);
        marks.push_back(art);
        if (art != ' ' && !keptMark(art)) filled = true;
        return true;
    };
    if (!eachPoint(table, base, widths, take, "tlvdeltu", status)) {
        // A refusal is a normal end of the run and must not reach the caller as a failure.
        if (stopped) status = 0;
        return;
    }
    if (filled &&
        !DAFFIRM(en ? "Field ART is not empty, continue?" : "Das Feld ART ist nicht leer, trotzdem fortsetzen?", 2))
        return;

    // 5. The legend.
    const std::vector<std::string> legend =
        en ? std::vector<std::string>{"Tool Tlvdelet", "Result of the tool:", "Field ART = n - point lays inside",
                                      "Field ART = r - point lays on the contour",
                                      "Field ART = a - point lays outside"}
           : std::vector<std::string>{"Tool Tlvdelet", "Ergebnis von Tlvdelet:", "Feld ART = n - Punkt liegt innerhalb",
                                      "Feld ART = r - Punkt liegt auf der Kontur",
                                      "Feld ART = a - Punkt liegt ausserhalb"};
    GRWMESSG(legend, 5, 0);

    // 6, 7. The marks.
    int32_t kept = 0;
    // 'a' is both the letter for outside and the sign that a point is still open. Resetting every
    // letter that is not kept makes a repeated run independent of the results of the previous one.
    for (char& m : marks) {
        if (keptMark(m))
            ++kept;
        else
            m = 'a';
    }
    int32_t inside = 0, boundary = 0;
    for (const GraphicElement& a : areas) {
        // An outline of one or two points encloses nothing.
        if (a.x.size() <= 2 || marks.empty()) continue;
        const auto n = static_cast<int32_t>(a.x.size());
        for (size_t k = 0; k < marks.size(); ++k) {
            // Skips kept points and those an earlier area has taken, so each point is counted at
            // most once.
            if (marks[k] != 'a') continue;
            // On the outline or on a hole's boundary: on the contour; in a
            // hole's interior: outside the area.
            bool onHole = false;
            // The search ends at the first hole whose boundary carries the point.
            for (size_t h = 0; h < a.holes.x.size() && !onHole; ++h)
                onHole = INPOLYR(px[k], py[k], a.holes.x[h], a.holes.y[h], static_cast<int32_t>(a.holes.x[h].size()));
            if (INPOLYR(px[k], py[k], a.x, a.y, n) || onHole) {
                marks[k] = 'r';
                ++boundary;
            } else if (INPOLYN(px[k], py[k], a.x, a.y, n) && !a.holes.holds(px[k], py[k], 0.0)) {
                marks[k] = 'n';
                ++inside;
            }
        }
    }
    // Found by subtraction: of 10 points with 3 inside, 1 on the boundary and 2 kept, 4 are
    // outside.
    const auto outside = static_cast<int32_t>(marks.size()) - boundary - inside - kept;
    std::string counts = en ? "inside: " + std::to_string(inside) + ", boundary: " + std::to_string(boundary) +
                                  ", outside: " + std::to_string(outside) + " marked"
                            : "innen: " + std::to_string(inside) + ", rand: " + std::to_string(boundary) +
                                  ", aussen: " + std::to_string(outside) + " markiert";
    if (kept > 0)
        counts += ", " + (en ? countedText(kept, " deleted point kept", " deleted points kept")
                             : countedText(kept, " gel\xF6schter Punkt behalten", " gel\xF6schte Punkte behalten"));
    DAFFIRM(counts, 1);
    // With no points, or only kept ones, there is no letter to write and the table is not opened
    // again.
    if (inside + boundary + outside == 0) return;

    // 9. The letters into the table.
    GEOWORK("Update " + base, 0.0f);
    auto mark = [&](int32_t k, std::string& text, bool& changed) {
        // Records count from 1, marks from 0; a record beyond the marks passes through unchanged.
        const auto i = static_cast<size_t>(k - 1);
        if (i < marks.size()) {
            const std::string before = text;
            if (!writeMark(text, "art", marks[i], k, table, status)) return false;
            // A record that already carries its letter is not reported as changed.
            changed = text != before;
        }
        GEOWORK("Update " + base,
                0.1f + 100.0f * static_cast<float>(k) / static_cast<float>(std::max<size_t>(marks.size(), 1)));
        return true;
    };
    if (!updateEachRecord(table, mark, "tlvdeltu", status)) return;
    GEOWORK("Update " + base, 100.0f);
    saidSaved(table);
}

}  // namespace TLV
