// Tool Geopara_xs: the driver and the view of cells.
#include "geoparac.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "geocut.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/parameters/isoparasw.h"
#include "toolbox/display/isopshow.h"
#include "foundation/store/memory.h"
#include "toolbox/tools/grid/planextent.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/launcher/tlvdata.h"

namespace MODGEOPARAC {

namespace {

// Length of each of the two work vectors handed to the display. The same number is passed along
// with them, so the vectors and the argument must change together.
constexpr int32_t kScratchWords = 50000;

// Language 1 selects the English texts; every other value gets the German ones.
bool english() {
    return INSTALL.language == 1;
}

// A number in fixed-point form with one decimal, no leading blanks.
std::string oneDecimal(double v) {
    // One decimal after rounding: 1234.56 gives "1234.6". snprintf cuts a longer number to 47
    // characters and still terminates it, so the buffer cannot overrun.
    char t[48];
    std::snprintf(t, sizeof t, "%.1f", v);
    return t;
}

// Everything of a run goes on every way out: the view flag, the mouse
// switches and the tool's arrays.
struct RunGuard {
    // The destructor runs on every return of GEOPARAC, including the early ones through fail(), so
    // no hook finds cells of a finished run. The picked cell and the exaggeration are not touched
    // here; reset() clears those.
    ~RunGuard() {
        TLV::MOUSE.sectionPick = false;
        TLV::MOUSE.sectionGridShown = false;
        ToolData& t = toolData();
        t.viewShown = false;
        t.paraxs.clear();
        t.gridxs.clear();
        t.gridAllocated = false;
        for (auto& c : t.colxs) c = {0, 0};
    }
};

}  // namespace

// The one instance shared by the driver, the mouse hooks and the shapefile export. As a
// function-local static it is built on first use, so it does not depend on the initialisation
// order of other files.
ToolData& toolData() {
    static ToolData data;
    return data;
}

void reset() {
    toolData() = ToolData{};
}

// Needs the parameter store already filled, because sizes, thicknesses and colour classes come
// from it. The elements are appended grid by grid, then by layer, row and column; the
// boundary-condition step of GEOPARAC counts along in the same order, so a change of the loops
// here must be made there too.
void GEOPGITC(const SAVEDMAPS::LayerFlags& flags, int32_t& status) {
    status = 0;
    ToolData& t = toolData();
    const GRID::GridDescription& d = GRID::gridDescription();
    t.gridxs.clear();
    t.gridAllocated = false;
    for (auto& c : t.colxs) c = {0, 0};
    // Counts the cells with a thickness above 0 so that the elements are reserved in one go. It is
    // an upper bound, since a magnifier skipped further down adds none.
    size_t n = 0;
    for (const SAVEDMAPS::SectionCells& cells : t.paraxs)
        if (cells.allocated) n += static_cast<size_t>(std::count_if(cells.m1.begin(), cells.m1.end(), [](float v) { return v > 0.0f; }));
    t.gridxs.reserve(n);
    t.gridAllocated = true;
    // Grid lines are stored in hundredths: a stored 12550 gives 125.5. The line number is clamped
    // to 1..kLines, so a column range at the edge cannot index outside gx.
    auto line = [&](int32_t i) { return d.gx[static_cast<size_t>(std::clamp(i, 1, GRID::kLines))] / 100.0; };
    for (size_t g = 0; g < t.paraxs.size(); ++g) {
        SAVEDMAPS::SectionCells& cells = t.paraxs[g];
        if (!cells.allocated) continue;
        // One boundary more than there are columns: cell i lies between x[i - 1] and x[i].
        std::vector<double> x(static_cast<size_t>(cells.columns) + 1, 0.0);
        if (g == 0) {
            for (int32_t j = 0; j <= cells.columns; ++j) x[static_cast<size_t>(j)] = line(j + 1);
        } else {
            const GRID::Magnifier& a = d.magnifier[g];
            bool selected = false;
            for (int32_t p = 1; p <= a.nl; ++p) selected = selected || flags.shown(static_cast<int32_t>(g), p);
            // A magnifier that does not exist, has no selected layer or no columns adds no
            // elements. The test on nc also keeps the division below from dividing by zero.
            if (!a.exists() || !selected || a.nc <= 0) continue;
            x[0] = line(a.i1);
            for (int32_t j = 1; j <= cells.columns; ++j)
                x[static_cast<size_t>(j)] = x[0] + j * (line(a.i2 + 1) - line(a.i1)) / a.nc;
        }
        for (int32_t k = 1; k <= cells.layers; ++k)
            for (int32_t r = 1; r <= cells.rows; ++r)
                for (int32_t i = 1; i <= cells.columns; ++i) {
                    const size_t at = cells.at(i, r, k);
                    // Written as a negated comparison so that a NaN thickness is dropped together
                    // with zero and negative ones.
                    if (!(cells.m1[at] > 0.0f)) continue;
                    GridElement e;
                    e.x1 = x[static_cast<size_t>(i - 1)];
                    e.x2 = x[static_cast<size_t>(i)];
                    e.y1 = cells.zu[at];
                    e.y2 = static_cast<float>(cells.zu[at] + cells.m1[at]);
                    // The label at the start is the asci field; UPDATEGRIDXSASCI replaces it when
                    // the user chooses another field.
                    e.label = FIXEDTEXT::fit("ASCI: " + cells.asci[at], 32);
                    int32_t lupe = static_cast<int32_t>(g), is = i, jz = 1, mg = k;
                    TLV::INDEXPK(1, e.key, lupe, is, jz, mg);
                    const int16_t c = cells.colb[at];
                    // Only classes that occur get an entry in the colour table. A class outside
                    // 1..91, say 95, becomes 0 in the element and also in the store, so that both
                    // agree afterwards.
                    if (c >= 1 && c <= 91) {
                        e.colour = c;
                        t.colxs[static_cast<size_t>(c)] = {c, 20};
                    } else {
                        cells.colb[at] = 0;
                        e.colour = 0;
                        t.colxs[0] = {0, 20};
                    }
                    t.gridxs.push_back(std::move(e));
                }
    }
}

void GEOPARAC(int32_t& status) {
    status = 0;
    // A step can report failure through its return value without a positive status; the status is
    // then raised to 1, so the caller sees every failure as positive.
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("geoparac");
    };
    RunGuard guard;
    ToolData& t = toolData();
    TLV::BLOCK.sectionParametersRan = true;
    // 1. to 4. The graphic block, the prefix, the folders and the grid
    // description, as for the parameter maps.
    SAVEDMAPS::ParameterToolStart start;
    if (!SAVEDMAPS::startParameterTool(start, status)) return fail();
    const std::span<double> xs = start.xs, ys = start.ys;
    const int32_t capacity = start.capacity;
    const std::string &prefix = start.prefix, &output = start.output;
    const GRID::GridDescription& d = GRID::gridDescription();
    TLV::MOUSE.refinementCodeStyle = d.layoutKind;
    // 6. Only a model of one row is a section (before the extent, whose
    // dialog would be asked for nothing).
    if (d.ny > 2) {
        TLV::DAFFIRM(english() ? "Error: The parameter file must describe a 2D cross section model!"
                               : "Fehler: Die Parameterdatei muss einen 2D-Schnitt beschreiben!",
                     1);
        return;
    }
    // 5. The extent.
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // The extent can also end the tool without an error; only a positive status is then put on the
    // traceback.
    if (!SAVEDMAPS::parameterExtent(xmin, xmax, ymin, ymax, status)) {
        if (status > 0) fail();
        return;
    }
    // 7. and 8. The store; every layer of every grid.
    const int32_t highest = std::clamp(d.magnifierCount, 0, GRID::kMagnifiers);
    // The index in paraxs is the grid number, 0 for the main grid. The readings below keep
    // pointers into this vector, so it must not be resized once they are set.
    t.paraxs.assign(static_cast<size_t>(highest) + 1, SAVEDMAPS::SectionCells{});
    SAVEDMAPS::LayerFlags flags;
    flags.clear();
    for (int32_t k = 1; k <= d.l; ++k) flags.set(0, k);
    for (int32_t m = 1; m <= highest; ++m) {
        const GRID::Magnifier& a = d.magnifier[static_cast<size_t>(m)];
        if (a.exists())
            for (int32_t k = 1; k <= a.nl; ++k) flags.set(m, k);
    }
    // 9. The tables.
    float lowest = 1.0e38f, top = -1.0e38f;
    int32_t mode = 9, marking = 0;
    for (int32_t g = 0; g <= highest; ++g) {
        SAVEDMAPS::GridTable table;
        // A grid without a table is passed over and its store record stays unallocated, which is
        // why the later steps test allocated before using a record.
        if (!SAVEDMAPS::gridTable(g, start.data, start.shared, prefix, start.global, table)) continue;
        SAVEDMAPS::GridReading reading;
        SAVEDMAPS::gridReading(g, table, prefix, flags, xmin, xmax, ymin, ymax, reading);
        SAVEDMAPS::TableReading& in = reading.in;
        in.section = &t.paraxs[static_cast<size_t>(g)];
        in.lowest = &lowest;
        in.highest = &top;
        int32_t width = 0;
        SAVEDMAPS::ASCRDA(in, width, mode, marking, status);
        if (status > 0) return fail();
    }
    // 10. and 11. The section grid.
    GEOPGITC(flags, status);
    if (status > 0) return fail();
    // 12. The exaggeration.
    float e = 1.0f;
    // The literal is split after \xDC because the letters "be" are hexadecimal digits and would
    // otherwise be read as part of the escape.
    TLV::GETVALUE(english() ? "Vertical exaggeration" : "Vertikale \xDC" "berh\xF6hung", 1.0f, 1000.0f, e);
    // Zero, a negative value or NaN falls back to 1, a drawing without exaggeration.
    if (!(e > 0.0f)) e = 1.0f;
    t.exaggeration = e;
    TLV::DRAW.verticalExaggeration = e;
    // 13. The range in whole tens.
    const float lower = SECTIONS::roundDown10(lowest), upper = SECTIONS::roundUp10(top);
    // 14. The comment lines.
    TLV::BLOCK.title = std::string(64, ' ');
    const std::string tablePrefix = FIXEDTEXT::trimRight(prefix);
    const std::string heading = english() ? "*Cross section from " + oneDecimal(xmin) + " to " + oneDecimal(xmax)
                                          : "*Schnitt von " + oneDecimal(xmin) + " nach " + oneDecimal(xmax);
    auto setComments = [&](const std::string& third) {
        TLV::LINEFILES.comments = 3;
        TLV::LINEFILES.comment[0] = FIXEDTEXT::fit("*file: " + tablePrefix + "_xs.lin", 72);
        TLV::LINEFILES.comment[1] = FIXEDTEXT::fit("*cut: " + oneDecimal(e), 72);
        TLV::LINEFILES.comment[2] = FIXEDTEXT::fit(third, 72);
    };
    auto comments = [&] { setComments(heading); };
    int32_t position = 0;
    // Appends one entry to the graphic block. position is carried from call to call and ends as
    // the block length given to the display, so all entries must go through here; false means a
    // positive status.
    auto put = [&](int32_t np, int32_t pen, float value, int32_t colour, int32_t type, int32_t kind,
                   std::string_view text, std::span<const double> x, std::span<const double> y) {
        TLV::ISOBLKWT(xs, ys, position, {np, pen, value, colour, type, kind, std::string(text)}, x, y, capacity, status);
        return status <= 0;
    };
    // 15. The frame, twice.
    const double fx[5] = {xmin, xmax, xmax, xmin, xmin};
    // Elevations are multiplied by e only when drawn: 40 to 90 with e = 10 gives a frame from 400
    // to 900. The elements themselves keep true elevations.
    const double fy[5] = {e * lower, e * lower, e * upper, e * upper, e * lower};
    comments();
    if (!put(5, 1, -1.0e38f, 0, 0, 0, "i", fx, fy)) return fail();
    comments();
    if (!put(5, 1, -1.0e38f, 0, 0, 0, " ", fx, fy)) return fail();
    // 16. The cells and their outlines.
    auto box = [&](const GridElement& c, double (&x)[5], double (&y)[5]) {
        const double a[5] = {c.x1, c.x2, c.x2, c.x1, c.x1}, b[5] = {e * c.y1, e * c.y1, e * c.y2, e * c.y2, e * c.y1};
        std::copy(a, a + 5, x);
        std::copy(b, b + 5, y);
    };
    if (!put(0, 0, 0.0f, 0, 0, -1, "MGWL", {}, {})) return fail();
    for (const GridElement& c : t.gridxs) {
        double x[5], y[5];
        box(c, x, y);
        // The clamp matches the 101 entries of colxs. The elements hold classes 0 or 1..91, whose
        // entries GEOPGITC has filled.
        const auto& cls = t.colxs[static_cast<size_t>(std::clamp(c.colour, 0, 100))];
        if (!put(5, cls[1], -1.0e38f, cls[0], 0, 1, " ", x, y)) return fail();
    }
    if (!put(0, 0, 0.0f, 0, 0, -1, "Gitter", {}, {})) return fail();
    for (const GridElement& c : t.gridxs) {
        double x[5], y[5];
        box(c, x, y);
        if (!put(5, 0, -1.0e38f, 17, 1, 0, " ", x, y)) return fail();
    }
    // 17. The boundary-condition background.
    if (marking >= 1) {
        // The group entry is written once, before the first grid that has a marking array, so a
        // run without such arrays gets no "bcground" group.
        bool first = true;
        for (int32_t g = 0; g <= highest; ++g) {
            if (g > 0 && !d.magnifier[static_cast<size_t>(g)].exists()) continue;
            const SAVEDMAPS::SectionCells& cells = t.paraxs[static_cast<size_t>(g)];
            const std::string code = g == 0 ? std::string() : d.magnifier[static_cast<size_t>(g)].code;
            const int32_t index = MEMNR(ARR::gridName(ARR::FAMILY::colm, code));
            if (index == 0 || !cells.allocated) continue;
            if (first) {
                std::string folder = output;
                while (!folder.empty() && folder.back() == INSTALL.pathSeparator) folder.pop_back();
                const std::string in = folder + INSTALL.pathSeparator + "input";
                // The comment line holds 72 characters. A folder of 45 gives 7 + 45 + 1 + 12 = 65
                // and is written in full; from 46 on only the bare file name is given.
                setComments(in.size() >= 46 ? std::string("*file: asciplan.bls")
                                            : "*file: " + in + INSTALL.pathSeparator + "asciplan.bls");
                if (!put(0, 0, 0.0f, 0, 0, -1, "bcground", {}, {})) return fail();
                first = false;
            }
            // The marked cells in the marking colour, over their boxes.
            std::vector<int8_t> classes(cells.m1.size(), 0);
            MEMRW(MEMORYMOD::pool(), std::as_writable_bytes(std::span<int8_t>(classes)), index, 1, MEMORYMOD::kInteger,
                  status);
            if (status > 0) return fail();
            // Elements are numbered through all grids, so the first one of grid g follows the
            // cells with m1 > 0 of the grids before it. If grid 0 has 120 such cells, grid 1
            // starts at index 120.
            size_t element = 0;
            for (size_t q = 0; q < static_cast<size_t>(g); ++q)
                if (t.paraxs[q].allocated)
                    element += static_cast<size_t>(std::count_if(t.paraxs[q].m1.begin(), t.paraxs[q].m1.end(),
                                                                 [](float v) { return v > 0.0f; }));
            for (int32_t k = 1; k <= cells.layers; ++k)
                for (int32_t r = 1; r <= cells.rows; ++r)
                    for (int32_t i = 1; i <= cells.columns; ++i) {
                        const size_t at = cells.at(i, r, k);
                        if (!(cells.m1[at] > 0.0f)) continue;
                        // The counter must advance for unmarked cells too, hence before the class
                        // test; otherwise the following marked cells would be drawn in the boxes
                        // of others.
                        const GridElement& c = t.gridxs[element++];
                        if (classes[at] == 0) continue;
                        double x[5], y[5];
                        box(c, x, y);
                        if (!put(5, classes[at] == 5 ? -40 : -20, -1.0e38f, classes[at], 0, 1, " ", x, y)) return fail();
                    }
        }
    }
    // 18. The view.
    std::string folder = output;
    while (!folder.empty() && folder.back() == INSTALL.pathSeparator) folder.pop_back();
    const std::string file = folder + INSTALL.pathSeparator + "input" + INSTALL.pathSeparator + tablePrefix + "_xs.lin";
    auto& editing = PARAMETERS::parameterEditing();
    // Hands the layer selection to the parameter editor, which the mouse can call while the view
    // is shown.
    for (int32_t g = 0; g < 100; ++g)
        for (int32_t p = 0; p < 100; ++p)
            editing.layers[static_cast<size_t>(g)][static_cast<size_t>(p)] = flags.shown(g, p);
    t.viewShown = true;
    TLV::MOUSE.sectionPick = true;
    TLV::MOUSE.sectionGridShown = true;
    TLV::MOUSE.volumesShown = false;
    TLV::BLOCK.blockLength = position;
    TLV::BLOCK.section = true;
    TLV::BLOCK.mapView = false;
    TLV::BLOCK.diagram = false;
    std::vector<double> chunk1(kScratchWords), chunk2(kScratchWords);
    DISPLAY::ISOPSHOW_CONT(FIXEDTEXT::fit(file, 256), " ", chunk1, chunk2, kScratchWords, false, status);
    // The display's status is kept because the next call writes to the same variable. ISOPARASW is
    // called even after a failed display, and the display's failure then takes precedence over its
    // result.
    const int32_t shown = status;
    PARAMETERS::ISOPARASW(-1, 0, 0, 0, 0, 0, 0.0f, " ", status);
    t.viewShown = false;
    TLV::MOUSE.sectionPick = false;
    TLV::MOUSE.sectionGridShown = false;
    if (shown > 0) {
        status = shown;
        return fail();
    }
    if (status > 0) return fail();
}

namespace {

// The screen window's hooks while the view is shown.
void sectionElement(double x, double y, std::string& text, int32_t& key) {
    GRIDXSASS(x, y, text, key, static_cast<int32_t>(std::max<size_t>(text.size(), 64)));
}

void editSectionParameter(int32_t magnifier, int32_t column, int32_t row, int32_t layer, int32_t& status) {
    const PickedCell& p = toolData().picked;
    // Element number and box come from the last cell found under the mouse, the indices from the
    // caller. Before any cell has been found nothing happens and status is left as it was.
    if (p.element == 0) return;
    PARAMETERS::ISOASCDBF(magnifier, column, row, layer, p.element, p.x1, p.x2, p.y1, p.y2, status);
}

// The save-as of a shapefile: the cells' own form ("Extended") or the
// ordinary export of the plot ("Classic").
void sectionGridShapefile(std::string_view file, bool& written, int32_t& status) {
    // written stays false when there is no section grid or the user does not choose the extended
    // form, which leaves the ordinary export to the caller. It is set before the writing, so a
    // failed write returns true with a positive status.
    written = false;
    status = 0;
    if (toolData().gridxs.empty()) return;
    const bool en = english();
    const std::string question =
        en ? "Output as Shapefile is supported in 2 versions\n"
             "Extended: extended attribute table, but without frame etc.\n"
             "Classic: former output type"
           : "Ausgabe als Shapefile wird in 2 Versionen unterst\xFCtzt\n"
             "Erweitert: erweiterte Attributtabelle, aber ohne Rahmen usw.\n"
             "Klassisch: bisherige Ausgabeform";
    if (TLV::ALTERL(question, en ? "Extended" : "Erweitert", en ? "Classic" : "Klassisch") != 1) return;
    written = true;
    WRITESHPFILE(file, status);
}

}  // namespace

// The hooks take no tool data as arguments; they work on toolData(), which holds cells only while
// GEOPARAC runs.
void install() {
    TLV::GraphicsServices& g = TLV::graphicsServices();
    g.sectionElement = sectionElement;
    g.editSectionParameter = editSectionParameter;
    g.chooseSectionField = SETASCIFIELD;
    g.sectionGridShapefile = sectionGridShapefile;
    TLV::registerTool("Geopara_xs", [](const TLV::ToolArguments&, int32_t& status) { GEOPARAC(status); });
}

}  // namespace MODGEOPARAC

VELDRA_SUBSYSTEM(toolbox_geoparac, MODGEOPARAC::reset)
