/*
 * Handles what happens to a contour map once it has been displayed. ISOIPRSAVE branches:
 * command-line mode writes one grid from the settings in grid.cfg, otherwise saveLoop runs the
 * save dialog, passes its choice to the point list, grid or table export, and may show the map
 * again. Control between the window and the loop passes through the shared flags in TLV::REQUESTS,
 * while the map itself arrives in a MapHandOver whose spans and views must stay valid for the
 * whole stage. A positive status ends the stage.
 */
#include "isosave.h"
#include "isoname.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablelock.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "isogrdexport.h"
#include "isoipol.h"
#include "isoline.h"
#include "isoline_state.h"
#include "toolbox/graphics/isoother.h"
#include "toolbox/display/isopshow.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/register/arrays.h"
#include "foundation/utilities/geoutil.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/util/tlv_settingsitems.h"

namespace GEOISOL {

namespace {

constexpr int32_t kChunk = 32767;

bool english() { return INSTALL.language == 1; }


// The graphic block, defined with 1 000 000 slots the first time.
bool graphicBlock(std::span<double>& xs, std::span<double>& ys, int32_t& size, int32_t& status) {
    return graphicBlockThere(status) && DISPLAY::graphicBlock(xs, ys, size, status);
}

// A step of another subsystem that this program does not hold (GEOISOL
// 190, an information; the stage goes on).
void notAvailable(std::string_view step) {
    CatValues v;
    v.a(step, 64);
    // The message gets a status of its own, so the caller's stays as it was and the save loop does
    // not take the missing step for an error.
    int32_t information = 0;
    CATMESS("GEOISOL", 190, v, information);
}

// The grid of the save dialog: its kind from the list, the cell size from
// the first element of the main grid.
void gridExport(const MapHandOver& map, const std::string& output, int32_t& status) {
    const std::array<std::string, 3> names = {FIXEDTEXT::fit("ArcView-ASCII-Grid", 24),
                                              FIXEDTEXT::fit("ArcView-Binary-Grid", 24),
                                              FIXEDTEXT::fit("Surfer-ASCII-Grid", 24)};
    // A result outside 1 to 3 matches none of the branches below, so nothing is written and status
    // stays unchanged.
    const int32_t type = TLV::GETSELKT(" ", names, 3, names[0]);
    const double cell = ISOSAVE_DETAIL::gridCellSize(map.elementKeys, map.elementGeometry);
    // nodeValues must hold at least nx times ny values, as first() on a shorter span is undefined.
    const auto nodes = map.nodeValues.first(static_cast<size_t>(map.nx) * static_cast<size_t>(map.ny));
    if (type == 1) {
        ISOGRDA(output, map.xlines, map.ylines, nodes, map.nx, map.ny, cell, status);
    } else if (type == 2) {
        ISOGRDB(output, map.xlines, map.ylines, nodes, map.nx, map.ny, cell, status);
    } else if (type == 3) {
        // This kind takes two cell sizes; the dialog knows one and passes it twice, whereas
        // command-line mode can give two.
        ISOGRD(output, map.xlines, map.ylines, nodes, map.nx, map.ny, cell, cell, status);
    }
}

// The node values onto the points of a copy of a dBase table.
void tableExport(const MapHandOver& map, const std::string& dataFolder, const std::string& output,
                 int32_t& status) {
    std::string path = dataFolder, name = " ", full;
    const std::array<std::string, 1> extensions{"dbf"};
    int32_t result = 0;
    TLV::FILSELBX(false, path, name, extensions, 1, full, result);
    if (result == 130) {
        // The box could not be shown: a failure, not a choice of nothing.
        CATMESS("TALVERON", 130, CatValues(), status);
        if (status <= 0) status = 1;
        return;
    }
    if (result != 0 || FIXEDTEXT::trimRight(full).empty()) return;  // nothing picked: no point values
    TLV::GEOCOPY(FIXEDTEXT::trimRight(full), output, status);
    if (status > 0) return;
    // The table's edit, from the count of its records to its replacement.
    TABLELOCK::Lock lock;
    // The lock object lives to the end of the function and so spans the count, the space requests
    // and ISOIPOL. A refusal returns directly, since the area is not open yet.
    if (!lock.take(output, TABLELOCK::Mode::Edit, "isoipol", status)) return;
    AREABOPN("isoipol", status);
    if (status > 0) return;
    auto close = [&] {
        // Closing after an error uses a separate status, so that the error that led here is not
        // overwritten.
        int32_t closing = 0;
        AREABCLS("isoipol", closing);
    };
    TLV::DBOPEN(output, status);
    if (status > 0) return close();
    const int32_t m = std::max(DBASE::TABLE.recordCount, 0);
    std::string text;
    bool end = true;
    if (m > 0) {
        // The first record with the close flag: the table is closed again.
        TLV::DBREADL(text, end, status);
        if (status > 0) return close();
    }
    // ISOIPOL below is given the table by its file name, so a table still open here is closed
    // first.
    if (DBASE::TABLE.state == DBASE::kStateOpen) {
        int32_t closing = 0;
        TLV::DBCLOS(closing);
    }
    // At least one word is asked for, so an empty table still gets valid arrays while ISOIPOL
    // receives m = 0.
    const int64_t words = std::max<int64_t>(m, 1);
    // Two arrays of doubles take one 8-byte word per record; the floats need half, rounded up: 5
    // records give (20 + 7) / 8 = 3 words. The three requests are checked together by enoughSpace,
    // before any of the positions is used.
    const int64_t a1 = IAREA(words), a2 = IAREA(words), a3 = IAREA((4 * words + 7) / 8);
    if (!AREA::enoughSpace("GEOISOL", 10, status)) return close();
    auto doubles = [&](int64_t a) {
        return AREA::elementsAt<double>(a, static_cast<size_t>(words));
    };
    const std::span<float> pv = AREA::elementsAt<float>(a3, static_cast<size_t>(words));
    ISOIPOL(output, map.xlines, map.ylines,
            map.nodeValues.first(static_cast<size_t>(map.nx) * static_cast<size_t>(map.ny)), map.nx, map.ny,
            doubles(a1), doubles(a2), pv, m, status);
    if (status > 0) return close();
    // On the regular way out the closing reports into the caller's status, so a failure here
    // counts as an error of the export.
    AREABCLS("isoipol", status);
}

// The save loop after the display.
void saveLoop(const MapHandOver& map, int32_t& status) {
    TLV::MenuRequests& requests = TLV::REQUESTS;
    // 1. The edited graphic.
    if (TLV::BLOCK.graphicChanged && !requests.save) {
        if (TLV::DAFFIRM(english() ? "Do you want to save the changed graphic?"
                                   : "Wollen Sie die redigierte Grafik nicht doch sichern?",
                         2)) {
            requests.save = true;
            requests.mouseState = 3;
        }
    }
    // 2. The window left through a menu command without saving.
    if (requests.mouseState == 3 && (requests.tool || requests.project || requests.exit) && !requests.save) return;
    // 3. Save for as long as the user asks.
    while (requests.save) {
        // The name and the graphic block are fetched anew in each round, because the map may have
        // been shown again in between.
        const std::string name = ISOSAVE_DETAIL::graphicName(map.fieldName, map.secondName, map.chosenLayer);
        std::span<double> xs, ys;
        int32_t size = 0;
        if (!graphicBlock(xs, ys, size, status)) return;
        std::string out, data;
        if (!TLV::folderOf("geoout", out, status) || !TLV::folderOf("geodbs", data, status)) return;
        // The folder text is joined without a separator, so it has to end in one. The name comes
        // padded to 16 characters and is trimmed, or blanks would stand before the extension.
        std::string output = out + "isoline" + INSTALL.pathSeparator + FIXEDTEXT::trimRight(name) + ".tlv";
        // The position in this list is the choice the branches below test: 1 for dat, 2 for grd, 3
        // for dbf, and 0 for the graphic itself.
        const std::array<std::string, 4> extras = {"", "dat", "grd", "dbf"};
        int32_t choice = 1;
        // After an export the dialog comes back, with the choice just made passed in again; a
        // choice of 0 or less ends the loop.
        do {
            TLV::ISOOTHER(
                name, map.layerPath, output, extras, 3, choice,
                {map.chunk1, map.chunk2, static_cast<int32_t>(std::min(map.chunk1.size(), map.chunk2.size())),
                 xs, ys, size},
                status);
            if (status > 0) return;
            const std::string target = FIXEDTEXT::trimRight(output);
            if (choice == 1) {
                // The point list is a service that may not be registered; an empty entry leads to
                // the message in the else branch, and the dialog returns.
                if (auto pointList = toolServices().isoasdat) {
                    IsoasdatArguments a;
                    a.fieldName = map.fieldName;
                    a.secondName = map.secondName;
                    a.gridValues = map.nodeValues.first(static_cast<size_t>(map.nx) * static_cast<size_t>(map.ny));
                    a.nx = map.nx;
                    a.ny = map.ny;
                    a.xLines = map.xlines;
                    a.yLines = map.ylines;
                    a.keys = map.elementKeys;
                    a.geometry = map.elementGeometry;
                    a.nodeStatus = map.nodeMarks;
                    a.layerSelection = map.layerTable;
                    a.xmin = map.xmin;
                    a.xmax = map.xmax;
                    a.ymin = map.ymin;
                    a.ymax = map.ymax;
                    a.outputFile = target;
                    a.layerOrder = map.descending;
                    pointList(a, status);
                } else {
                    notAvailable("isoasdat");
                }
            } else if (choice == 2) {
                gridExport(map, target, status);
            } else if (choice == 3) {
                tableExport(map, data, target, status);
            }
            if (status > 0) return;
            // The map shown again names the file it was saved to.
            if (choice == 0 && !target.empty()) TLV::DRAW.shownFileName = target;
        } while (choice > 0);
        // Once more?
        if (!TLV::DAFFIRM(english() ? "Do you want to see the graphics once again?"
                                    : "Soll die Grafik noch einmal angezeigt werden?",
                          2))
            break;
        // The window opens anew with its menu flags cleared.
        requests.save = false;
        requests.mouseState = 1;
        DISPLAY::ISOPSHOW_CONT(map.layerPath, FIXEDTEXT::fit("dummy", 32), map.display1, map.display2,
                               map.display3, true, status);
        if (status > 0) return;
    }
}

// The grid of command-line mode.
void commandLineGrid(const MapHandOver& map, int32_t& status) {
    const std::string settings = ISOSAVE_DETAIL::gridSettingsPath(map.layerPath);
    int32_t type = 3;
    double cell = 0.0, cell2 = 0.0;
    ISOSAVE_DETAIL::gridSettings(settings, type, cell, cell2);
    const MapSeriesRow& row = ISOLINE_STATE.seriesRow;
    const std::string name =
        ISOSAVE_DETAIL::commandLineGridName(row.outputName, row.fieldName, row.layers, row.themes);
    // The grid is put beside grid.cfg: the settings path is cut after its last separator and the
    // name added, so /p/isoline/grid.cfg leads to /p/isoline/<name>.grd. A path without a
    // separator gives a bare file name.
    const size_t slash = settings.find_last_of(INSTALL.pathSeparator);
    const std::string path =
        (slash == std::string::npos ? std::string() : settings.substr(0, slash + 1)) + FIXEDTEXT::trimRight(name) + ".grd";
    const auto nodes = map.nodeValues.first(static_cast<size_t>(map.nx) * static_cast<size_t>(map.ny));
    if (type == 1) {
        ISOGRDA(path, map.xlines, map.ylines, nodes, map.nx, map.ny, cell, status);
    } else if (type == 2) {
        ISOGRDB(path, map.xlines, map.ylines, nodes, map.nx, map.ny, cell, status);
    } else {
        ISOGRD(path, map.xlines, map.ylines, nodes, map.nx, map.ny, cell, cell2, status);
    }
}

}  // namespace

namespace ISOSAVE_DETAIL {

std::string graphicName(std::string_view fieldName, std::string_view secondName, int32_t chosenLayer) {
    std::string stem;
    int32_t status = 0;
    // The status of ISONAME stays local, as this function has no way to hand it on; the caller
    // receives whatever stem was set.
    GEOISOL::ISONAME(FIXEDTEXT::fit(fieldName, 16), FIXEDTEXT::trimRight(secondName),
                     chosenLayer >= 1 && chosenLayer <= GRIDKEYS::kLargestLayer ? chosenLayer : 0, stem, status);
    return FIXEDTEXT::fit(stem, 16);
}

std::string commandLineGridName(std::string_view mapName, std::string_view fieldName, std::span<const int32_t> layers,
                                std::span<const int32_t> themes) {
    return TLV::seriesMapName(mapName, fieldName, layers, themes);
}

std::string gridSettingsPath(std::string_view layerPath) {
    const char sep = INSTALL.pathSeparator;
    const std::string path = FIXEDTEXT::trimRight(layerPath);
    const std::string marker = std::string("tmp") + sep + "iso.";
    // The last match counts, so an earlier folder tmp in the path does no harm: /tmp/p/tmp/iso.bln
    // becomes /tmp/p/isoline/grid.cfg.
    const size_t at = path.rfind(marker);
    if (at != std::string::npos) return path.substr(0, at) + "isoline" + sep + "grid.cfg";
    // A temporary folder of another name: the isoline folder of the output
    // folder.
    std::string out;
    int32_t status = 0;
    if (TLV::folderOf("geoout", out, status)) return out + "isoline" + sep + "grid.cfg";
    // Without an output folder the path is relative to the current directory, and the status of
    // folderOf is dropped.
    return std::string("isoline") + sep + "grid.cfg";
}

void gridSettings(std::string_view file, int32_t& type, double& cell, double& cell2) {
    type = 3;
    cell = cell2 = 0.0;
    std::error_code ec;
    // A missing file, or an error in asking for it, leaves the defaults set above.
    if (!std::filesystem::exists(std::string(file), ec) || ec) return;
    std::string value;
    int32_t ios = 0, flag = 0;
    TLV::READCFGITEM(file, "gridtype", value, ios);
    int32_t t = 0;
    TLV::GEOINT(value, t, flag);
    // An item that is missing, not a number or outside 1 to 3 falls back to type 3.
    type = ios != 0 || flag != 0 || t < 1 || t > 3 ? 3 : t;
    // Reads one cell size. A missing, blank or unreadable item gives the fallback, and a readable
    // one is brought into 0 to 500: 750 becomes 500 and -5 becomes 0.
    auto size = [&](std::string_view item, double fallback) {
        std::string text;
        int32_t status = 0, bad = 0;
        TLV::READCFGITEM(file, item, text, status);
        if (status != 0 || FIXEDTEXT::trimRight(text).empty()) return fallback;
        double v = 0.0;
        TLV::GEOREA8(text, v, bad);
        if (bad != 0) return fallback;
        return std::clamp(v, 0.0, 500.0);
    };
    cell = size("deltax", 0.0);
    // A second size is read for type 3 alone and defaults to deltax; the other types have square
    // cells, so their deltay is ignored.
    cell2 = type == 3 ? size("deltay", cell) : cell;
    // This comes last because it replaces the type already read: gridtype 1 without a deltax ends
    // as type 3 with both sizes 0.
    if (cell == 0.0) type = 3;
}

double gridCellSize(std::span<const CellRecord> elementKeys, std::span<const CellGeometry> elementGeometry) {
    const size_t n = std::min(elementKeys.size(), elementGeometry.size());
    for (size_t e = 0; e < n; ++e) {
        // A negative refinement means that column holds a packed key. It is unpacked into locals,
        // leaving the element table as it is; refinement 0 then marks the main grid. A first such
        // element of 50 by 20 gives a cell size of 10.
        const CellRecord& c = elementKeys[e];
        int32_t refinement = c.refinement;
        if (refinement < 0) {
            // A packed cell key: its refinement number from the key.
            int32_t packed = c.column, column = 0, row = 0, layer = 0;
            TLV::INDEXPK(2, packed, refinement, column, row, layer);
        }
        if (refinement == 0) return std::min(elementGeometry[e].width, elementGeometry[e].height) / 2.0;
    }
    return 0.0;
}

}  // namespace ISOSAVE_DETAIL

void ISOIPRSAVE(const MapHandOver& map, int32_t& status) {
    status = 0;
    if (commandLineMode()) {
        commandLineGrid(map, status);
    } else {
        saveLoop(map, status);
    }
    // Cleared after success and failure alike, so that no later display carries the file name of
    // this map.
    TLV::DRAW.shownFileName.clear();  // the map is left
    if (status > 0) {
        CATERR("isoipr");
        return;
    }
    // A negative status counts as success and is returned as 0.
    status = 0;
}

}  // namespace GEOISOL
