// Tool Geopara: the model's parameter tables as maps, one map per choice of
// model layers.
#include "geopara.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/contour/isoline.h"
#include "toolbox/tools/parameters/isoparasw.h"
#include "toolbox/tools/parameters/isoparrd.h"
#include "toolbox/tools/parameters/parafile.h"
#include "toolbox/display/isopshow.h"
#include "foundation/store/memory.h"
#include "toolbox/tools/grid/planextent.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/utilit90.h"
#include "toolbox/base/tlv_text.h"

namespace SAVEDMAPS {

namespace {

// Length of both chunks; ISOTOPSK and ISOPSHOW_CONT are given it beside the chunks, so it must
// match the size the vectors are created with.
constexpr int32_t kScratchWords = 50000;

// Language 1 picks the English dialog texts; every other value gets the German ones.
bool english() {
    return INSTALL.language == 1;
}

// "MGWL" and the position right-aligned in three characters, 10 wide.
std::string layerEntry(int32_t p) {
    return TLV::layerListEntry(p);
}

// The position of a chosen entry (4X, I3); 0 when it does not read.
int32_t entryPosition(const std::string& entry) {
    // "MGWL 12" yields the characters " 12", trimmed to "12" and read as 12. The "all" entry is
    // blank in these places and gives 0. Three characters cap the value at 999, so the sum below
    // cannot overflow.
    const std::string digits = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(FIXEDTEXT::fit(entry, 7).substr(4, 3)));
    int32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        value = 10 * value + (c - '0');
    }
    return value;
}

// Everything a run holds that must go on every way out: the picking
// switch, the edit layers, the map cell table.
struct RunGuard {
    // GEOPARA returns from many places, among them cancelled dialogs and errors between drawing
    // steps; a destructor covers them all without a reset at each return.
    ~RunGuard() {
        TLV::MOUSE.parameterPick = false;
        TLV::MOUSE.volumes.clear();
        // clear() alone keeps the capacity, so the table's memory is asked back separately.
        TLV::MOUSE.volumes.shrink_to_fit();
        TLV::MOUSE.volumesShown = false;
    }
};

// Steps 9 to 12: the layer flags of a pass; false when the user ended the
// run in the layer dialog.
bool chooseLayers(LayerFlags& flags) {
    const GRID::GridDescription& d = GRID::gridDescription();
    const bool en = english();
    // Magnifiers are indexed from 1, and the clamp keeps a bad count from running past the array.
    const int32_t highest = std::clamp(d.magnifierCount, 0, GRID::kMagnifiers);
    bool partial = false;
    for (int32_t m = 1; m <= highest; ++m) {
        const GRID::Magnifier& a = d.magnifier[static_cast<size_t>(m)];
        // True for a magnifier that does not span the model from layer 1 to d.l. This only matters
        // for a model of one layer, since with more layers the dialog comes up anyway.
        if (a.exists() && (a.k1 != 1 || a.k2 != d.l)) partial = true;
    }
    std::vector<std::string> chosen;
    if (partial || d.l > 1) {
        std::vector<std::string> list{FIXEDTEXT::fit(en ? "all" : "alle", 10)};
        for (int32_t k = 1; k <= d.l; ++k) list.push_back(layerEntry(k));
        // Eight slots of ten characters are handed over, so at most eight picks are used; the
        // count is cut to 8 again below before the list is resized.
        std::vector<std::string> picked(8, std::string(10, ' '));
        int32_t n = 0;
        TLV::GETSELGA(en ? "Select MGWL" : "W\xE4hlen Sie die MGWL aus", list, static_cast<int32_t>(list.size()),
                      picked, n);
        // No pick is not an error: status stays untouched and GEOPARA simply returns.
        if (n < 1) return false;
        picked.resize(static_cast<size_t>(std::min<int32_t>(n, 8)));
        chosen = picked;
    } else {
        chosen = {layerEntry(1)};
    }
    // 10. and 11.
    for (int32_t p = 1; p <= std::min(d.l, LayerFlags::kLayers); ++p) flags.rows[0][static_cast<size_t>(p)] = 0;
    bool all = false;
    // "alle" starts with "all" too, so one test serves both languages, and the layer entries begin
    // with "MGWL" and cannot match.
    for (const std::string& c : chosen)
        if (c.starts_with("all")) all = true;
    if (all) {
        // Every model layer replaces the picks, so layers picked beside "all" change nothing, and
        // the list may now be longer than eight.
        chosen.clear();
        for (int32_t k = 1; k <= d.l; ++k) chosen.push_back(layerEntry(k));
    }
    // 12.
    for (size_t c = 0; c < chosen.size(); ++c) {
        const int32_t L = entryPosition(chosen[c]);
        flags.set(0, L);
        for (int32_t m = 1; m <= highest; ++m) {
            auto& row = flags.rows[static_cast<size_t>(m)];
            // The row is emptied at the first chosen layer only, which drops the choice of the
            // previous pass while later chosen layers add to it.
            if (c == 0) row.fill(0);
            const GRID::Magnifier& a = d.magnifier[static_cast<size_t>(m)];
            if (!a.exists()) continue;
            // Number of magnifier layers per model layer; values below 1 count as 1, so the
            // offsets below stay usable.
            const int32_t kteil = std::max(a.kteil, 1);
            // A magnifier that spans the whole model without subdivision has the same layer
            // numbers as the model, so no question is needed.
            if (a.k1 == 1 && a.k2 == d.l && kteil == 1) {
                flags.set(m, L);
            } else if (all) {
                for (int32_t p = 1; p <= a.nl; ++p) flags.set(m, p);
            } else if (a.k1 <= L && L <= a.k2) {
                // Positions count from the magnifier's own top layer. With k1 = 3, kteil = 2 and L
                // = 4, p0 is 2 and the entries offered are 3 and 4. A chosen layer outside k1 to
                // k2 leaves this magnifier unchanged.
                const int32_t p0 = (L - a.k1) * kteil;
                std::vector<std::string> list;
                for (int32_t p = p0 + 1; p <= p0 + kteil; ++p) list.push_back(layerEntry(p));
                const std::string name = FIXEDTEXT::trimRight(a.name);
                std::vector<std::string> picked(8, std::string(10, ' '));
                int32_t n = 0;
                TLV::GETSELGA(en ? "Select MGWL for " + name : "W\xE4hlen Sie MGWL f\xFCr " + name + " aus", list,
                              kteil, picked, n);
                // Cancelling here hides just this block of layers and the run goes on, unlike the
                // model layer dialog. The row is written directly, hence the explicit limit
                // kLayers.
                if (n < 1) {
                    for (int32_t p = p0 + 1; p <= p0 + kteil && p <= LayerFlags::kLayers; ++p) row[static_cast<size_t>(p)] = 0;
                } else {
                    for (int32_t k = 0; k < std::min<int32_t>(n, 8); ++k) flags.set(m, entryPosition(picked[static_cast<size_t>(k)]));
                }
            }
        }
    }
    return true;
}

// Reads a one-byte array of the grid family, when the grid has it.
bool gridBytes(const char* family, const std::string& code, int32_t cells, std::vector<int8_t>& bytes, bool& there,
               int32_t& status) {
    // Index 0 means the grid has no such array. That counts as success with there = false, so
    // callers must look at there before using bytes.
    const int32_t index = MEMNR(ARR::gridName(family, code));
    there = index != 0;
    if (!there) return true;
    // The buffer must have its full size before MEMRW, which gets it as a raw byte span; a
    // negative cell count becomes an empty buffer.
    bytes.assign(static_cast<size_t>(std::max(cells, 0)), 0);
    MEMRW(MEMORYMOD::pool(), std::as_writable_bytes(std::span<int8_t>(bytes)), index, 1, MEMORYMOD::kInteger, status);
    return status <= 0;
}

}  // namespace

// Fills t with the size and file names of grid g, where 0 is the model grid and higher numbers are
// magnifiers. False means there is no table to read, and GEOPARA then leaves that grid out of the
// whole pass without an error.
bool gridTable(int32_t g, const std::string& data, const std::string& shared, const std::string& prefix,
               const std::string& global, GridTable& t) {
    const GRID::GridDescription& d = GRID::gridDescription();
    t = GridTable{};
    if (g == 0) {
        // One less than mx and ny: mx = 101 gives 100 columns of cells.
        t.columns = d.mx - 1;
        t.rows = d.ny - 1;
        t.layers = d.l;
        const size_t slash = global.find_last_of(INSTALL.pathSeparator);
        t.name = slash == std::string::npos ? std::string() : global.substr(slash + 1);
        t.first = global;
        // A blank global path, or one that ends in a separator, leaves the name blank and the
        // model grid is skipped.
        return !FIXEDTEXT::isBlank(t.name);
    }
    const GRID::Magnifier& a = d.magnifier[static_cast<size_t>(g)];
    if (!a.exists()) return false;
    t.columns = a.nc;
    t.rows = a.nr;
    t.layers = a.nl;
    t.code = a.code;
    const std::string p = FIXEDTEXT::trimRight(prefix);
    const std::string two = FIXEDTEXT::fit(a.code, 2);
    // Layout kind 1 takes precedence over newLayout and uses only the first character of the code.
    // Otherwise prefix "x" and code "ab" give "xpaab.dbf" in the new layout and "xpara.dab" in the
    // old one.
    if (d.layoutKind == 1)
        t.name = PARAFILE::oneCharacterNames(p, a.code.empty() ? ' ' : a.code[0]).front();
    else if (d.newLayout)
        t.name = p + "pa" + two + ".dbf";
    else
        t.name = p + "para.d" + two;
    // The folders are joined to the name as they are, so they must already end in a separator.
    t.first = data + t.name;
    t.second = shared + t.name;
    return true;
}

// Three outcomes: true with the limits set, false with status 0 when the user cancelled, false
// with a positive status on an error. The caller tells the last two apart by status. The grid
// counts from GEOPMAX are not passed on.
bool parameterExtent(double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status) {
    int32_t count = 0, maxColumns = 0, maxRows = 0, maxLayers = 0;
    GRID::GEOPMAX(count, maxColumns, maxRows, maxLayers, xmin, xmax, ymin, ymax, status);
    if (status == 4) {
        status = 0;  // the limits dialog cancelled
        return false;
    }
    return status <= 0;
}

// Collects what a run needs before any table is read. The order matters: GEOPLUP looks for the
// global table with the folders found just before it. GEOPARA treats any false from here as an
// error, even if status is not positive.
bool startParameterTool(ParameterToolStart& start, int32_t& status) {
    if (!GEOISOL::graphicBlockThere(status) || !DISPLAY::graphicBlock(start.xs, start.ys, start.capacity, status))
        return false;
    TLV::GRWSTATUS(13);
    start.prefix = GRID::tablePrefix(INSTALL.projectCode);
    if (!TLV::tableFolders(start.data, start.shared, status)) return false;
    // Done before GEOPLUP and before gridTable builds its second path, so both get a usable
    // folder; first and second path are then equal.
    if (FIXEDTEXT::isBlank(start.shared)) start.shared = start.data;
    if (!TLV::folderOf("geoout", start.output, status)) return false;
    GRID::GEOPLUP(start.data, start.shared, INSTALL.projectCode, true, start.global, status);
    if (status > 0) return false;
    // gridTable takes everything after the last separator as the file name, so trailing blanks
    // would end up in it.
    start.global = FIXEDTEXT::trimRight(start.global);
    return true;
}

// Sizes the arrays for one table and ties them to the reading request. The request keeps only the
// address of flags, so the flags must outlive it.
void gridReading(int32_t g, const GridTable& t, const std::string& prefix, const LayerFlags& flags, double xmin,
                 double xmax, double ymin, double ymax, GridReading& reading) {
    // Converted to size_t before multiplying, so large grids do not overflow int32_t; negative
    // sizes count as 0.
    const size_t cells = static_cast<size_t>(std::max(t.columns, 0)) * static_cast<size_t>(std::max(t.rows, 0));
    reading.background.assign(cells * static_cast<size_t>(std::max(t.layers, 0)), 0);
    reading.foreground.assign(reading.background.size(), 0);
    // The marks have one layer more than the colours: 10 columns, 5 rows and 3 layers give 150
    // colours each but 200 marks.
    reading.marks.assign(cells * static_cast<size_t>(std::max(t.layers, 0) + 1), 0);
    TableReading& in = reading.in;
    in = TableReading{};
    in.grid = g;
    in.path = t.first;
    in.second = t.second;
    in.prefix = prefix;
    in.columns = t.columns;
    in.rows = t.rows;
    in.layers = t.layers;
    in.flags = &flags;
    in.background = reading.background;
    in.foreground = reading.foreground;
    in.marks = reading.marks;
    in.xmin = xmin;
    in.xmax = xmax;
    in.ymin = ymin;
    in.ymax = ymax;
}

// Trailing blanks and separators are stripped first so that exactly one separator follows the
// folder: with "/" as separator, both "/out" and "/out/" give "/out/input/asciplan.lin".
std::string asciplanPath(std::string_view output, std::string_view file) {
    std::string folder = FIXEDTEXT::trimRight(output);
    while (!folder.empty() && folder.back() == INSTALL.pathSeparator) folder.pop_back();
    return folder + INSTALL.pathSeparator + "input" + INSTALL.pathSeparator + std::string(file);
}

std::string asciplanComment(std::string_view output, std::string_view file) {
    std::string folder = FIXEDTEXT::trimRight(output);
    while (!folder.empty() && folder.back() == INSTALL.pathSeparator) folder.pop_back();
    // The limit keeps the line within the 72 characters GEOPARA cuts it to: 7 for "*file: ", 45
    // for the folder, 7 for "input" with its separators and 12 for "asciplan.lin" make 71. Longer
    // folders leave only the file name.
    return "*file: " + (folder.size() > 45 ? std::string(file) : asciplanPath(output, file));
}

// Each pass of the loop asks for layers, reads the tables, appends shading, topography, labels and
// grid lines to one graphic block, and shows it. Passes repeat until a dialog is cancelled, a
// window command ends the run, an error occurs or the model has a single layer.
void GEOPARA(int32_t& status) {
    status = 0;
    // Some steps report failure by their return value alone, so status is raised to at least 1
    // before the message.
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("geopara");
    };
    RunGuard guard;
    // 1. The scratch chunks, released with the run whatever way it ends.
    std::vector<double> chunk1(kScratchWords), chunk2(kScratchWords);
    // 2. to 6. The graphic block, the prefix, the folders and the grid
    // description.
    ParameterToolStart start;
    if (!startParameterTool(start, status)) return fail();
    const std::span<double> xs = start.xs, ys = start.ys;
    const int32_t capacity = start.capacity;
    const std::string &prefix = start.prefix, &data = start.data, &shared = start.shared, &output = start.output,
                      &global = start.global;
    const GRID::GridDescription& d = GRID::gridDescription();
    TLV::MOUSE.refinementCodeStyle = d.layoutKind;
    PARAMETERS::elementDisplay().codeWidth = d.layoutKind;
    // 7. The extent.
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    if (!parameterExtent(xmin, xmax, ymin, ymax, status)) {
        if (status > 0) fail();
        return;
    }
    // 8. No edited cells yet, no layer shown.
    PARAMETERS::parameterEditing().cells.clear();
    LayerFlags flags;
    // Cleared once for the run; after that chooseLayers resets the rows it uses in each pass.
    flags.clear();
    const int32_t highest = std::clamp(d.magnifierCount, 0, GRID::kMagnifiers);
    for (;;) {
        // 9. to 12. The layers.
        if (!chooseLayers(flags)) return;
        // 13. to 15. The tables.
        int32_t labelWidth = 0, marking = 0, mode = 9;
        // Indexed by grid number with the model grid at 0, hence one entry more than there are
        // magnifiers.
        std::vector<GridTable> grids(static_cast<size_t>(highest) + 1);
        std::vector<bool> read(static_cast<size_t>(highest) + 1, false);
        for (int32_t g = 0; g <= highest; ++g) {
            GridTable& t = grids[static_cast<size_t>(g)];
            if (!gridTable(g, data, shared, prefix, global, t)) continue;
            // Every later loop of the pass checks this entry, so a grid without a table is neither
            // shaded nor labelled.
            read[static_cast<size_t>(g)] = true;
            // Lives for one grid only; the later steps fetch the colours again by family and code
            // through gridBytes.
            GridReading reading;
            gridReading(g, t, prefix, flags, xmin, xmax, ymin, ymax, reading);
            const TableReading& in = reading.in;
            int32_t width = 0;
            ASCRDA(in, width, mode, marking, status);
            if (status > 0) return fail();
            // The widest label of all grids is used for every grid, so this loop has to finish
            // before the first GEOPASCI call.
            labelWidth = std::max(labelWidth, width);
        }
        // 16. The frame starts the block.
        int32_t position = 0;
        // position is the write cursor shared by every drawing step of the pass: each one gets it
        // by reference and appends behind the previous one, so the order of calls is the order in
        // the block.
        auto put = [&](int32_t np, int32_t pen, float value, int32_t colour, int32_t type, int32_t kind,
                       std::string_view text, std::span<const double> x, std::span<const double> y) {
            TLV::ISOBLKWT(xs, ys, position, {np, pen, value, colour, type, kind, std::string(text)}, x, y, capacity,
                          status);
            return status <= 0;
        };
        auto frame = [&] {
            // Five points, the last equal to the first, close the rectangle.
            const double x[5] = {xmin, xmax, xmax, xmin, xmin}, y[5] = {ymin, ymin, ymax, ymax, ymin};
            return put(5, 1, -1.0e38f, 0, 0, 0, "i", x, y);
        };
        auto comment = [&](const char* file) { TLV::pushCommentLine(FIXEDTEXT::fit(asciplanComment(output, file), 72)); };
        if (!frame()) return fail();
        // 17. to 20. The shading: the extent colours, then the boundary marks.
        auto shade = [&](const char* family, const char* layer, bool commented, bool& wrote) {
            wrote = false;
            for (int32_t g = 0; g <= highest; ++g) {
                if (!read[static_cast<size_t>(g)]) continue;
                const GridTable& t = grids[static_cast<size_t>(g)];
                std::vector<int8_t> classes;
                bool there = false;
                if (!gridBytes(family, g == 0 ? std::string() : t.code, t.columns * t.rows * t.layers, classes, there,
                               status))
                    return false;
                if (!there) continue;
                // The layer header waits for the first grid that has the array, so no empty layer
                // is opened. The file comment is left out when an earlier call has written it: if
                // there was no background, the marks write it themselves.
                if (!wrote) {
                    if (!commented) comment("asciplan.bls");
                    if (!put(0, 0, 0.0f, 0, 0, -1, layer, {}, {})) return false;
                    wrote = true;
                }
                GEOPGSHA(xs, ys, capacity, position, CellClasses{classes, g, t.columns, t.rows, t.layers}, flags, xmin,
                         xmax, ymin, ymax, status);
                if (status > 0) return false;
            }
            return true;
        };
        bool background = false, marks = false;
        if (!shade(ARR::FAMILY::colb, "background", false, background)) return fail();
        // marking comes from the ASCRDA calls above; without marks the second shading is skipped
        // entirely.
        if (marking > 0 && !shade(ARR::FAMILY::colm, "bcground", background, marks)) return fail();
        // 21. The topography, offered again in every pass while there is none.
        bool topDone = false;
        const std::string top = asciplanPath(output, "asciplan.top");
        TLV::ISOTOPSK(TLV::TopographyLayer{top, xmin, xmax, ymin, ymax, xs, ys, capacity, chunk1, chunk2, kScratchWords},
                      topDone, position, status);
        if (status > 0) return fail();
        // 22. and 23. The labels.
        comment("asciplan.lin");
        if (!frame()) return fail();
        bool labelLayer = false;
        for (int32_t g = 0; g <= highest; ++g) {
            if (!read[static_cast<size_t>(g)]) continue;
            const GridTable& t = grids[static_cast<size_t>(g)];
            const std::string code = g == 0 ? std::string() : t.code;
            // A grid without label texts is passed over before the layer header is written.
            if (MEMNR(ARR::gridName(ARR::FAMILY::asci, code)) == 0) continue;
            if (!labelLayer) {
                if (!put(0, 0, 0.0f, 0, 0, -1, "asci", {}, {})) return fail();
                labelLayer = true;
            }
            std::vector<int8_t> colours;
            bool there = false;
            // Missing colours are no error: the labels are still drawn, and GEOPASCI is told
            // through there whether colours exist.
            if (!gridBytes(ARR::FAMILY::cola, code, t.columns * t.rows * t.layers, colours, there, status)) return fail();
            GEOPASCI(xs, ys, capacity, position, GridLabels{g, t.columns, t.rows, t.layers, there, colours, labelWidth},
                     flags, xmin, xmax, ymin, ymax, status);
            if (status > 0) return fail();
        }
        // 24. The grid lines and the map cell table.
        comment("asciplan.bln");
        int32_t cells = 0;
        GEOPGIT(xs, ys, capacity, position, xmin, xmax, ymin, ymax, flags, cells, status);
        if (status > 0) return fail();
        // 25. to 28. The display; a click edits the cell's values in the
        // layers shown.
        auto& editing = PARAMETERS::parameterEditing();
        // The editing state gets its own copy of the layers shown, so it must be filled after the
        // layer choice and before the display accepts clicks.
        for (int32_t g = 0; g < 100; ++g)
            for (int32_t p = 0; p < 100; ++p)
                editing.layers[static_cast<size_t>(g)][static_cast<size_t>(p)] = flags.shown(g, p);
        TLV::MOUSE.parameterPick = true;
        TLV::MOUSE.volumesShown = true;  // the pointer's cell is looked up in the map cell table
        // Set only after the last step that appends, otherwise the display would miss the end of
        // the block.
        TLV::BLOCK.blockLength = position;
        // The page states the scale of the ground also for a map in
        // centimetres.
        TLV::DRAW.planUnitsPerMetre = GRID::planExtentState().planUnit == 2 ? 100 : 1;
        DISPLAY::ISOPSHOW_CONT(FIXEDTEXT::fit(asciplanPath(output, "asciplan.lin"), 256), " ", chunk1, chunk2,
                               kScratchWords, false, status);
        // ISOPARASW below overwrites status, so the display's result is kept aside. Closing and
        // writing still run after a failed display, and its error is then reported ahead of
        // theirs.
        const int32_t shown = status;
        // Put back before any return below, so the centimetre factor does not reach other
        // drawings.
        TLV::DRAW.planUnitsPerMetre = 1;
        // The table a picked cell's read-out left open is closed before
        // the edits are written.
        std::string line(64, ' ');
        // A separate status, so that closing the table cannot disturb the run's own.
        int32_t closing = 0;
        PARAMETERS::ISOPARRD(0, 0, line, closing);
        PARAMETERS::ISOPARASW(-1, 0, 0, 0, 0, 0, 0.0f, " ", status);
        TLV::MOUSE.parameterPick = false;
        TLV::MOUSE.volumesShown = false;
        if (shown > 0) {
            status = shown;
            return fail();
        }
        if (status > 0) return fail();
        // 29. and 30. A window command without a save ends the run.
        const TLV::MenuRequests& requests = TLV::REQUESTS;
        // With a save requested the run carries on to the next pass instead.
        if ((requests.project || requests.tool || requests.exit) && !requests.save) return;
        // 31.
        if (d.l == 1) return;
    }
}

}  // namespace SAVEDMAPS
