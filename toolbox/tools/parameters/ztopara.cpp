/*
 * Spreads the values of a table of measured points over the grids of chosen parameter tables.
 * ZTOPAR settles the points table and the method with the user and hands both to ZTOPARU, which
 * reads the usable points into three parallel vectors and then works through the chosen tables one
 * after another. For each table it asks for a range of layers, takes the edit lock and calls
 * IPPOLZ layer by layer. The points and the answer on keeping old values serve all tables, while
 * grid buffers and counters are made anew for each.
 */
#include "ztopara.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/tablefolders.h"
#include "foundation/dbase/tablelock.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "ippolz.h"
#include "parafile.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "toolbox/tools/measured/points.h"
#include "foundation/base/routine.h"
#include "table_passes.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"

namespace TLV {

namespace {

// Only the first character of each text field counts, and an empty field is treated as a blank,
// which drops nothing. The limits are exact: an exponent of 20 or -20 stays and 21 goes, and a
// point at x = 0 with y = 5 stays because both coordinates must be zero.
bool dropped(const PointRecord& p) {
    const char art = p.kind.empty() ? ' ' : p.kind[0];
    const char del = p.deletion.empty() ? ' ' : p.deletion[0];
    if (art == 'd') return true;
    if (del == 'f' || del == 's' || del == 'j' || del == 'J' || del == 'Y') return true;
    if (std::abs(p.zexp) > 20.0f) return true;
    if (del == 'y') return true;
    return p.x == 0.0 && p.y == 0.0;
}

}  // namespace

std::vector<std::string> interpolationTables(const std::string& folder, std::string_view projectCode,
                                             const std::string& shared) {
    // The character list below contains a '?', so a name built with it is turned away before any
    // folder is searched.
    auto there = [&](const std::string& name) {
        if (name.find('?') != std::string::npos) return false;
        std::string path;
        int error = 0;
        return DBASE::FINDTABLE(folder, shared, name, path, error) != ' ' && error == 0;
    };
    const std::string code = FIXEDTEXT::trimRight(projectCode);
    const std::string prefix = code.substr(0, std::min<size_t>(code.size(), 4));
    std::vector<std::string> names = PARAFILE::oneCharacterTables(prefix, "0123456789abcdefghijklmnopqrs?uv", there);
    // para.dbf alone is the main table of the para naming, whose local
    // refinements are para.d01 .. para.d99: they are offered with it.
    if (!names.empty() && !(names.size() == 1 && names[0] == prefix + "para.dbf")) return names;
    // A lone para.dbf is found again by the loop as k = 0, so without this clearing it would be
    // offered twice.
    names.clear();
    for (int32_t k = 0; k <= 99; ++k) {
        char ext[4];
        std::snprintf(ext, sizeof ext, "%02d", k);
        // k = 0 gives para.dbf and k = 7 gives para.d07; ext holds two digits and the closing
        // null, which is enough up to 99.
        const std::string name = prefix + "para.d" + (k == 0 ? std::string("bf") : std::string(ext));
        if (there(name)) names.push_back(name);
    }
    return names;
}

void ZTOPAR(std::string& file, int32_t& status) {
    status = 0;
    const bool en = english();
    std::string path = FIXEDTEXT::trimRight(file);
    if (path.empty()) {
        std::string data;
        if (!folderOf("geodbs", data, status)) return CATERR("ztopar");
        chooseTable(data, "d* ", path, "ztopar", status);
        if (path.empty()) return;
        file = path;
    }
    const std::vector<std::string> methods = {FIXEDTEXT::fit("Mittelwert", 12), FIXEDTEXT::fit("1/r**2", 12),
                                              FIXEDTEXT::fit("1/r**3", 12)};
    // 0 asks again and a negative answer ends the run. A positive answer is passed on as the
    // method number, so the order of the list above must match the numbering ZTOPARU expects.
    int32_t method = 0;
    while (method == 0) {
        method = GETSELKT(en ? "Select interpolation type" : "W\xE4hlen Sie die Interpolationsart aus", methods, 3,
                          methods[2]);
        if (method < 0) return;
    }
    ZTOPARU(path, method, status);
    if (status != 0) CATERR("ztopar");
}

void ZTOPARU(const std::string& file, int32_t method, int32_t& status) {
    status = 0;
    const bool en = english();
    // Lifts a zero or negative status to 1, so that ZTOPAR, which tests for nonzero, sees the
    // failure even when the failing call set no code.
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("ztoparu");
    };
    const size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);

    // The points.
    DBOPEN(file, status);
    if (status != 0) return fail();
    const PointFields widths = pointFields();
    if (!narrowPointFieldsTaken(widths, true, file, status)) {
        DBASE::DBDISCARD();
        return fail();
    }
    const int32_t records = DBASE::TABLE.recordCount;
    std::vector<double> x, y;
    std::vector<float> z;
    x.reserve(static_cast<size_t>(records));
    y.reserve(static_cast<size_t>(records));
    z.reserve(static_cast<size_t>(records));
    // x, y and z grow together, so one index means one point in all three; a dropped row adds to
    // none of them and still returns true.
    auto take = [&](const PointRecord& p) {
        if (dropped(p)) return true;
        x.push_back(p.x);
        y.push_back(p.y);
        z.push_back(p.zexp == 0.0f ? p.z : p.value());
        return true;
    };
    if (!eachPoint(file, name, widths, take, "ztoparu", status)) return;

    // Add to the values there, or clear them first.
    bool keep = true;
    // Declining to add only leads to the second question, and old values are cleared only if that
    // one is confirmed. No to both therefore leaves keep true, the same as yes to the first.
    if (!DAFFIRM(en ? "Do you want to add the interpolated values"
                    : "Sollen die interpolierten Werte hinzugef\xFCgt werden",
                 3)) {
        keep = !DAFFIRM(en ? "If you confirm, all previous interpolations will be cleared"
                           : "Wenn Sie mit ja antworten, werden alle Interpolationen gel\xF6scht",
                        2);
    }
    std::string folder, shared;
    if (!tableFolders(folder, shared, status)) return fail();
    const std::vector<std::string> tables = interpolationTables(folder, INSTALL.projectCode, shared);
    if (tables.empty()) {
        DAFFIRM("Nothing to do!", 1);
        return;
    }
    std::vector<std::string> names;
    for (const auto& t : tables) names.push_back(FIXEDTEXT::fit(t, 12));
    std::vector<std::string> chosen(100, std::string(12, ' '));
    int32_t nchosen = 0;
    GETSELDB(en ? "Interpolation parameter datasets" : "Interpolation Parameterdateien", names,
             static_cast<int32_t>(names.size()), chosen, nchosen);
    const ScatteredPoints points{x, y, z};
    for (int32_t c = 0; c < nchosen; ++c) {
        const std::string table = FIXEDTEXT::trimRight(chosen[static_cast<size_t>(c)]);
        std::string path;
        if (!findTable(table, path, true, "ztoparu", status)) return fail();
        int32_t nx = 0, ny = 0, nl = 0;
        SPLDIM(path, nx, ny, nl, status);
        if (status != 0) return fail();
        if (nx < 1 || ny < 1 || nl < 1) continue;
        std::vector<std::string> layers;
        for (int32_t l = 1; l <= std::min(nl, 100); ++l) {
            char t[16];
            std::snprintf(t, sizeof t, "MGWL%4d", l);
            layers.push_back(t);
        }
        int32_t second = 0;
        const int32_t firstLayer = GETSELK2((en ? "Model groundwater layer " : "Modellgrundwasserleiter ") + table,
                                            en ? "to" : "bis", layers, static_cast<int32_t>(layers.size()), "",
                                            second);
        if (firstLayer < 1) continue;
        // A missing or smaller end gives a single layer: 3 and 0 run 3 to 3, while 2 and 5 run 2
        // to 5.
        const int32_t lastLayer = std::max(second, firstLayer);
        // There is one more grid line than cells in each direction: 3 by 2 cells take 4 and 3
        // coordinates and 6 cell values.
        std::vector<double> xg(static_cast<size_t>(nx) + 1), yg(static_cast<size_t>(ny) + 1);
        const size_t cells = static_cast<size_t>(nx) * static_cast<size_t>(ny);
        std::vector<float> acc(cells), wsum(cells);
        std::vector<int32_t> cnt(cells);
        InterpolationGrid grid{xg, yg, acc, wsum, cnt};
        // The table's edit, from the reading of its grid to the
        // replacement after the last layer, under its lock.
        TABLELOCK::Lock lock;
        if (!lock.take(path, TABLELOCK::Mode::Edit, "ztoparu", status)) return fail();
        for (int32_t layer = firstLayer; layer <= lastLayer; ++layer) {
            bool cancelled = false;
            // Only the first call for a table receives the user's keep. With layers 2 to 4 and
            // clearing confirmed, the calls get false, true, true, so that a later layer does not
            // ask for the clearing again after an earlier one has been written.
            IPPOLZ(path, layer == firstLayer, points, grid, layer, layer == firstLayer ? keep : true, method,
                   cancelled, status);
            if (status != 0) return fail();
            // Cancel at the radius question: nothing written, the run ends.
            if (cancelled) return;
        }
        // A table whose layers changed no record is left as it was.
        if (grid.changed == 0) {
            saidUnchanged(path);
            continue;
        }
        std::string saved = TLV::shownName(path) + (en ? " saved" : " gespeichert");
        if (grid.empty > 0)
            saved += " (" +
                     (en ? countedText(grid.empty, " cell without a value left blank", " cells without a value left blank")
                         : countedText(grid.empty, " Element ohne Wert leer gelassen", " Elemente ohne Wert leer gelassen")) +
                     ")";
        DAFFIRM(saved, 1);
    }
}

}  // namespace TLV
