/*
 * Draws a vertical section through the model along a trace and offers it for display and saving.
 * geocutService collects the trace, the grid sizes and the refinements into a SectionInput; GEOCUT
 * loads the arrays, asks the user for the options, finds the elevation range and then runs the
 * walk passes, handing their results to the drawing functions. The order of the steps matters:
 * arrays are derived before they are scaled, the index needs the finished boxes, and the drawing
 * calls append to one graphic block. The working data stays in SECTION until the next section
 * starts, while the answers in SECTION_OPTIONS carry over. A Cancel ends a section quietly with
 * status 0.
 */
#include "geocut.h"

#include <algorithm>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "cutdensity.h"
#include "cutencod.h"
#include "cuttable.h"
#include "cutlabels.h"
#include "cutnotes.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/contour/isoline.h"
#include "toolbox/tools/contour/isomax.h"
#include "toolbox/tools/contour/isoname.h"
#include "toolbox/graphics/isoother.h"
#include "toolbox/display/isopshow.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/launcher/tlvdata.h"

namespace SECTIONS {

// Outlives a single section: the density unit and the shading answer given once are used again,
// until resetSectionOptions puts back the defaults.
SectionOptions SECTION_OPTIONS;
// Replaced as a whole at the start of GEOCUT, so spans into its vectors must not be kept from one
// section to the next.
SectionState SECTION;

void resetSectionOptions() {
    SECTION_OPTIONS = SectionOptions{};
}
void resetSectionState() {
    SECTION = SectionState{};
}

VELDRA_SUBSYSTEM(section_options, resetSectionOptions)
VELDRA_SUBSYSTEM(section_state, resetSectionState)

namespace {

constexpr float kMissing = -5.0e37f;

bool english() {
    return INSTALL.language == 1;
}

// Raises status to at least 1 and keeps a higher one, so callers see a failure even where the
// message itself left status at 0.
void fail(int32_t& status) {
    CATERR("geocut");
    status = std::max(status, 1);
}

// The named array (a saved array by its label, under its store name) read
// into n reals; an array of another size than the topology: GEOISOL 90 with
// its name.
bool readReals(std::string_view name, size_t n, std::vector<float>& out, int32_t& status) {
    // The size is the product of the positive dimensions, as unused ones may be 0: 250, 4, 0, 0
    // gives 1000. It must equal n, and the element length must be 4 to match the float buffer.
    const int32_t index = MEMNR(GEOISOL::storeName(name));
    if (index != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        if (status > 0) return false;
        int64_t size = 1;
        for (const int32_t d : {d1, d2, d3, d4})
            if (d > 0) size *= d;
        if (static_cast<size_t>(size) != n || length != 4) {
            CatValues v;
            v.a(name, 64);
            CATMESS("GEOISOL", 90, v, status);
            return false;
        }
    }
    // The buffer is sized and filled with the no-value mark before the read, so each element has a
    // defined value.
    out.assign(n, kNoValue);
    MEMRDR(index, out, status);
    return status == 0;
}

// The array of a shown name: its label (readReals reads it under its store
// name).
std::string arrayName(std::string_view name) {
    return FIXEDTEXT::trimRight(name);
}

// The density unit (remembered), its scaling and the shading question.
bool densityOptions(std::vector<float>& density, bool& ended) {
    // ended reports a Cancel of the unit question, in which case the densities are left unscaled.
    // The caller tests ended and not the return value.
    ended = false;
    if (SECTION_OPTIONS.outputUnit == 0) {
        const std::vector<std::string> units = {"kg/m3", "g/l", "mg/l", "\xB5g/l", "mmol/l", "mol/l"};
        const int32_t k = TLV::GETSELKT(english() ? "Output in" : "Ausgabe in", units, 6, "mg/l");
        // Only a unit is remembered: a Cancel ends this section, and the
        // next density section asks again (a remembered Cancel would end
        // every later one without a question).
        if (k < 1) {
            ended = true;
            return true;
        }
        SECTION_OPTIONS.outputUnit = k;
    }
    // Choices 3 and 4 of the unit list scale the values: 0.5 becomes 500 with the third unit and
    // 500,000 with the fourth. The densities are read anew for each section, so a remembered unit
    // has to be applied here again without scaling twice.
    const float factor = SECTION_OPTIONS.outputUnit == 3   ? 1000.0f
                         : SECTION_OPTIONS.outputUnit == 4 ? 1.0e6f
                                                           : 1.0f;
    // Magnitudes from 1e35 up are marks and not densities; scaling them could overflow or shift
    // them.
    if (factor != 1.0f)
        for (float& v : density)
            if (std::abs(v) < 1.0e35f) v *= factor;
    // The flag is set before the question, so either answer is kept and the question is not
    // repeated for the next section.
    if (!SECTION_OPTIONS.shadingAsked) {
        SECTION_OPTIONS.shadingAsked = true;
        SECTION_OPTIONS.shading = TLV::DAFFIRM(
            english() ? "Do you want to shade the soil zone?" : "Shade auch f\xFCr die Bodenzone?", 3);
    }
    return true;
}

// The first pass: the crossed elements (an edge crossing of a segment),
// their elevation range and classes.
void firstPass(const SectionInput& in, const ElementIndex& index, SectionState& s,
               std::array<Encoding, 100>& classes, bool& usable, bool& crossed) {
    // Starts as true and falls with the first crossed element whose column 12 is outside 1 to 100.
    // One such element is enough to make the caller use layer encodings for the whole section.
    usable = true;
    crossed = false;
    const size_t n = std::min(in.x.size(), in.y.size());
    std::vector<int32_t> candidates;
    for (size_t k = 1; k < n; ++k) {
        const double ax = in.x[k - 1], ay = in.y[k - 1], bx = in.x[k], by = in.y[k];
        index.candidates(ax, ay, bx, by, candidates);
        for (const int32_t ei : candidates) {
            const auto e = static_cast<size_t>(ei);
            if (column(s.rows, e, 10) < kAbsentThickness) continue;
            // count starts at 0, unlike in segmentCrossing: a segment lying wholly inside an
            // element adds no points of its own here, and a single edge point is enough to count
            // as crossed.
            int32_t count = 0;
            std::array<double, 4> px{}, py{};
            FINDISECT(count, ax, bx, ay, by, std::min(ax, bx), std::max(ax, bx), std::min(ay, by),
                      std::max(ay, by), s.boxes[e], px, py);
            if (count < 1) continue;
            crossed = true;
            // Missing elevations are left out, as a no-value mark taken as the lowest bottom would
            // ruin the axis range.
            if (s.bottom[e] >= kMissing) s.lowest = std::min(s.lowest, s.bottom[e]);
            if (s.ground[e] >= kMissing) s.highest = std::max(s.highest, s.ground[e]);
            const int32_t L = nearest(column(s.rows, e, 12));
            if (L >= 1 && L <= 100)
                classes[static_cast<size_t>(L - 1)] = defaultClassEncoding(L);
            else
                usable = false;
        }
    }
}

// The display, then the saves the user asks for: the graphic store's
// save-as with the extra type "dat" (not after an overflow of the section's
// points), the value table written for it and the save-as shown again.
void showAndSave(const SectionInput& in, SectionState& s, int32_t& status) {
    // Shows the finished block first and then runs the save dialogue. status above 0 ends it after
    // each call that can fail; closing the display without a save request is a normal end.
    SectionBlock& block = s.drawing.block;
    std::string output;
    if (!TLV::folderOf("geoout", output, status)) return;
    const std::string shown = FIXEDTEXT::trimRight(in.shownName);
    const std::string base = output + "isoline" + INSTALL.pathSeparator + (shown.empty() ? std::string("cut") : shown);
    std::vector<double> chunk1(32767), chunk2(32767);
    TLV::BLOCK.blockLength = block.position;
    TLV::BLOCK.section = true;
    TLV::BLOCK.mapView = false;
    TLV::BLOCK.diagram = false;
    // A first letter r stands for a density section, as in GEOCUT; any other name that is not
    // blank counts as heads.
    const bool headSection = !shown.empty() && shown[0] != 'r';
    const std::string offered =
        proposedName(in.shownName, in.traceName, headSection, s.choice.mode == HeadMode::surface, LAYER_CHOICES);
    // The page's file line names the section's file, the one its save box
    // proposes, while the section is shown.
    struct ShownFile {
        std::string before = TLV::DRAW.shownFileName;
        ~ShownFile() { TLV::DRAW.shownFileName = before; }
    } shownFile;
    TLV::DRAW.shownFileName = output + "isoline" + INSTALL.pathSeparator + FIXEDTEXT::trimRight(offered) + ".tlv";
    DISPLAY::ISOPSHOW_CONT(FIXEDTEXT::fit(base + ".tlv", 256), FIXEDTEXT::fit("dummy", 32), chunk1, chunk2,
                           32767, false, status);
    if (status > 0) return;
    TLV::MenuRequests& requests = TLV::REQUESTS;
    // Asks only when the graphic was changed and no save is requested yet; a yes is treated like a
    // request made in the display.
    if (TLV::BLOCK.graphicChanged && !requests.save &&
        TLV::DAFFIRM(english() ? "Do you want to save the changed graphic?"
                               : "Wollen Sie die redigierte Grafik nicht doch sichern?",
                     2))
        requests.save = true;
    if (!requests.save) return;
    // The request is taken over here, so it does not linger and trigger a save after a later
    // display.
    requests.save = false;
    const std::vector<std::string> extras = {"", "dat"};
    // The number of extra types offered: 0 hides "dat" when the points overflowed, since the table
    // could not be complete.
    const int32_t count = s.points.overflow ? 0 : 1;
    if (s.points.overflow)
        TLV::DAFFIRM(english() ? "The section holds more points than the value table can take: it is not offered"
                               : "Der Schnitt hat mehr Punkte, als die Wertetabelle fassen kann: sie wird nicht angeboten",
                     1);
    std::string file = base + ".gl2";
    // The save box returns after each table written. Any choice other than 1, which stands for
    // "dat", ends the loop.
    for (;;) {
        int32_t chosen = 0;
        TLV::ISOOTHER(offered, base + ".tlv", file, extras, count, chosen,
                      {chunk1, chunk2, 32767, block.xs, block.ys, block.capacity}, status);
        if (status > 0 || chosen != 1) return;
        const size_t n = std::min(in.x.size(), in.y.size());
        // Built afresh in each round and filled with views and pointers into s and in, so both
        // must stay unchanged while the table is written.
        TableInput t;
        t.densitySection = s.drawing.densitySection;
        t.severalRows = in.rows >= 2;
        t.exaggeration = s.drawing.exaggeration;
        t.offset = s.drawing.offset;
        t.x = in.x.first(n);
        t.y = in.y.first(n);
        t.rows = s.rows;
        t.boxes = s.boxes;
        t.heads = s.heads;
        t.largestLayer = in.layers;
        t.points = &s.points;
        t.headLine = &s.headLine;
        t.graphicName = base + ".tlv";
        writeSectionTable(t, file, status);
        if (status > 0) return;
    }
}

}  // namespace

std::string proposedName(std::string_view shownName, std::string_view traceName, bool headSection,
                         bool surfaceMode, const LayerChoices& choices) {
    std::string name = FIXEDTEXT::trimRight(shownName);
    const std::string trace = FIXEDTEXT::trimRight(traceName);
    // A density name is proposed as it stands, without trace or layers. Otherwise "h_a" with trace
    // "T" and layers 1 and 3 becomes "h_a_T_mg1_mg3"; equal layers are named once, and surface
    // mode stops at "h_a_T".
    if (!name.empty() && name[0] == 'r') return name;
    if (headSection && surfaceMode) return trace.empty() ? name : name + "_" + trace;
    if (!trace.empty()) name += "_" + trace;
    name += "_mg" + std::to_string(choices.first);
    if (choices.second != choices.first) name += "_mg" + std::to_string(choices.second);
    return name;
}

float roundDown10(float b) {
    // trunc cuts toward zero, so negative values are moved down first: 37 gives 30, and -3 becomes
    // -12.999 and then -10. Adding 9.999 instead of 10 leaves exact multiples in place: -10 stays
    // -10.
    return b >= 0.0f ? 10.0f * std::trunc(b / 10.0f) : 10.0f * std::trunc((b - 9.999f) / 10.0f);
}
float roundUp10(float g) {
    // The mirror image of roundDown10: 31 gives 40, 40 stays 40, and -37 gives -30, because
    // cutting toward zero already rounds a negative value up.
    return g >= 0.0f ? 10.0f * std::trunc((g + 9.999f) / 10.0f) : 10.0f * std::trunc(g / 10.0f);
}

void GEOCUT(const SectionInput& in, int32_t& status) {
    status = 0;
    // The section's display takes its heading for the graphic's title; the
    // maps drawn after the section keep the title they had before it (a
    // new graphic without a title line of its own takes the one in force).
    struct TitleKept {
        std::string title = TLV::BLOCK.title;
        // Runs on each return of GEOCUT, so the title is also restored after a Cancel or a
        // failure.
        ~TitleKept() { TLV::BLOCK.title = title; }
    } kept;
    SectionState& s = SECTION;
    // Discards the previous section, including its drawing and its points, before anything is
    // read.
    s = SectionState{};
    s.points = SectionPoints(in.ringSize);
    // The element rows and their geometry.
    {
        const int32_t index = MEMNR(ARR::topology);
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        if (index != 0) {
            MEMDIM(index, length, d1, d2, d3, d4, status);
            if (status > 0) return fail(status);
        }
        // The rows are later addressed as kRowWidth floats per element, so any other width or
        // element length would shift every column.
        if (index == 0 || d1 != kRowWidth || length != 4) {
            CATMESS("GEOISOL", 100, CatValues{}, status);
            return fail(status);
        }
        s.rows.assign(static_cast<size_t>(d1) * static_cast<size_t>(std::max(d2, 0)), 0.0f);
        MEMRDR(index, s.rows, status);
        if (status > 0) return fail(status);
    }
    const size_t nel = s.rows.size() / kRowWidth;
    // Fills the plan rectangles from the rows; the index, the first pass and the walks all work on
    // these boxes.
    ISOTOPC(s.rows, in.grid, s.boxes, status);
    if (status > 0) return fail(status);

    // 1. The shown arrays.
    const char kind = in.shownName.empty() ? ' ' : in.shownName[0];
    SectionDrawing& d = s.drawing;
    d.densitySection = kind == 'r';
    // Both arrays get one value per element even when nothing is read into them, because the
    // passes index them by element without asking for the kind of section.
    s.heads.assign(nel, kNoValue);
    s.density.assign(nel, kNoValue);
    if (kind == 'r') {
        if (!readReals(arrayName(in.shownName), nel, s.density, status)) return fail(status);
        bool ended = false;
        densityOptions(s.density, ended);
        // A Cancel of the unit question: nothing has been drawn yet, and status is still 0.
        if (ended) return;
        const std::string shown = FIXEDTEXT::trimRight(in.shownName);
        // A density section also needs heads, for the water level in its fills. Their name is the
        // shown one with its first two characters replaced: "r_a" leads to "h_a".
        const std::string heads = "h_" + (shown.size() > 2 ? shown.substr(2) : std::string());
        if (!readReals(heads, nel, s.heads, status)) return fail(status);
    } else if (kind != ' ') {
        if (!readReals(arrayName(in.shownName), nel, s.heads, status)) return fail(status);
    }
    d.shading = SECTION_OPTIONS.shading;
    // Ground level and layer bottom.
    s.ground.assign(nel, kNoValue);
    s.bottom.assign(nel, kNoValue);
    // Without a stored ground array, the top of each element stands in: column 7 at 3 and
    // thickness 4 give 7. Elements at or below the absent thickness get no bottom, and in that
    // case no ground either.
    const bool terrain = MEMNR(ARR::pavgel) != 0;
    if (terrain && !readReals(ARR::pavgel, nel, s.ground, status)) return fail(status);
    for (size_t e = 0; e < nel; ++e) {
        const float t = column(s.rows, e, 10);
        if (t > kAbsentThickness) s.bottom[e] = column(s.rows, e, 7);
        if (!terrain) s.ground[e] = t > kAbsentThickness ? column(s.rows, e, 7) + t : kNoValue;
    }
    // The label choice, asked on every section; 5 to 7 prepare their texts.
    {
        const std::vector<std::string> kinds = {
            "kf", "MG:kf", "zu m kf", "MG:zu m kf", "asci", "lu,is,jz,mg:asci", "Datenbasis"};
        const int32_t k = TLV::GETSELKT(english() ? "Label" : "Beschriftung", kinds, 7, " ");
        // A Cancel is stored as 0, so no later comparison with a choice number matches it.
        SECTION_OPTIONS.labelChoice = std::max(k, 0);
        d.labelChoice = SECTION_OPTIONS.labelChoice;
        LabelInput labels{s.rows,     s.heads, s.density, d.densitySection,
                          in.columns, in.rows, in.layers, in.grid.magnifierCount()};
        // Runs before the change to centimetres below, so the labels are made from the unscaled
        // values.
        sectionLabels(d.labelChoice, labels, status);
        if (status > 0) return fail(status);
    }
    // Centimetres.
    if (in.grid.centimetreMode == 2) {
        // Bottom and ground were derived from the rows above, so scaling rows and arrays together
        // here multiplies each by 100 exactly once. s.rows is the section's own copy, and the
        // stored topology is not touched.
        for (size_t e = 0; e < nel; ++e) {
            if (std::abs(s.bottom[e]) < 1.0e35f) s.bottom[e] *= 100.0f;
            if (std::abs(s.ground[e]) < 1.0e35f) s.ground[e] *= 100.0f;
            float* row = &s.rows[e * kRowWidth];
            // An absent thickness must stay unscaled: 0.01 would become 1 and pass the 0.011
            // filter of the walk as a real layer. Index 9 is column 10 counted from one, index 6
            // below is column 7.
            if (row[9] >= kAbsentThickness) row[9] *= 100.0f;
            row[6] *= 100.0f;
            if (std::abs(s.heads[e]) < 1.0e35f) s.heads[e] *= 100.0f;
        }
    }
    // The graphic block and the first pass.
    int32_t capacity = 0;
    if (!GEOISOL::graphicBlockThere(status)) return fail(status);
    if (!DISPLAY::graphicBlock(d.block.xs, d.block.ys, capacity, status)) return fail(status);
    d.block.capacity = capacity;
    const SectionAxis axis = sectionAxis(in.x, in.y);
    s.length = axis.length;
    // The boxes are complete at this point and must not be resized while the index is in use, as
    // it holds a view of them. The one index serves the first pass and all the walks.
    const ElementIndex index(s.boxes);
    bool crossed = false;
    firstPass(in, index, s, d.classes, d.classesUsable, crossed);
    // A line that misses the model, or crosses only elements without a ground level, is answered
    // with a message; status goes back to 0 so that the caller does not take it for a failure.
    if (!crossed || s.highest < -5.0e37f) {
        CATMESS("TALVERON", 400, CatValues{}, status);
        status = 0;
        return;
    }
    // 5. Layer or class encodings.
    {
        std::string output;
        if (!TLV::folderOf("geoout", output, status)) return fail(status);
        const std::string folder = output + "isoline/";
        if (d.classesUsable) {
            std::vector<int32_t> modelClasses;
            // Takes the classes of the whole model, while d.classes holds only those met along the
            // line.
            for (size_t e = 0; e < nel; ++e) modelClasses.push_back(nearest(column(s.rows, e, 12)));
            classEncodings(folder, INSTALL.projectCode, d.classes, modelClasses, status);
        } else {
            layerEncodings(folder, INSTALL.projectCode, in.layerCount, in.grid, TLVDATA.lupewidth, status);
        }
        if (status > 0) return fail(status);
    }
    // 6. The elevation range and the exaggeration.
    d.bottom = roundDown10(s.lowest < 1.0e37f ? s.lowest : 0.0f);
    d.top = roundUp10(s.highest);
    float f = 1.0f;
    TLV::GETVALUE(english() ? "Scale factor h/s"
                            : "\xDC"
                              "berh\xF6hung",
                  1.0f, 1000.0f, f);
    // Written as a negation so that a NaN is refused together with zero and negative factors. This
    // way out sets status 4 and skips fail.
    if (!(f > 0.0f)) {
        status = 4;
        return;
    }
    d.exaggeration = f;
    TLV::DRAW.verticalExaggeration = f;
    d.offset = axis.offset;
    d.rightEnd = axis.rightEnd;

    // 7. Comment lines, frame and the aquifer geometry.
    const size_t n = std::min(in.x.size(), in.y.size());
    // The first and last points exist here: a crossing was found above, which takes at least one
    // segment and so two points.
    drawFrame(d, sectionComments(f, in.x[0], in.y[0], in.x[n - 1], in.y[n - 1], INSTALL.language), status);
    if (status > 0) return fail(status);
    // The values follow the field order of WalkInput, so a field inserted there moves them. Layer
    // and mask keep their defaults, because the piezometric pass is not run with this walk here.
    WalkInput walk{in.x,     in.y,     s.rows,    s.boxes,          s.heads,
                   s.ground, s.bottom, s.density, d.densitySection, d.shading};
    // Goes first because it also yields the first and last station, which are copied into the
    // drawing before drawAquitards runs.
    walkPass(Pass::aquitard, walk, index, d.offset, s.aquitards, status);
    if (status > 0) return fail(status);
    d.firstStation = s.aquitards.firstStation;
    d.lastStation = s.aquitards.lastStation;
    drawAquitards(d, s.aquitards, status);
    if (status > 0) return fail(status);
    walkPass(Pass::layer, walk, index, d.offset, s.layers, status);
    if (status > 0) return fail(status);
    // s.points is passed on from here to drawBottom, the head drawing and completeOutline, and
    // finally feeds the value table, so these calls have to keep their order.
    drawLayers(d, s.layers, walk, s.points, status);
    if (status > 0) return fail(status);
    if (d.densitySection) {
        drawDensityFills(d, walk, index, status);
        if (status > 0) return fail(status);
    }
    // 7 is the last entry of the label list above. Its records are needed for this drawing only,
    // so they stay local and are not kept in SECTION.
    if (d.labelChoice == 7) {
        PassResult database;
        walkPass(Pass::database, walk, index, d.offset, database, status);
        if (status > 0) return fail(status);
        drawDatabase(d, database, status);
        if (status > 0) return fail(status);
    }
    walkPass(Pass::bottom, walk, index, d.offset, s.bottomPass, status);
    if (status > 0) return fail(status);
    drawBottom(d, s.bottomPass, s.points, status);
    if (status > 0) return fail(status);
    walkPass(Pass::terrain, walk, index, d.offset, s.terrain, status);
    if (status > 0) return fail(status);
    drawTerrain(d, s.terrain, status);
    if (status > 0) return fail(status);

    // The heads of a head section.
    if (kind != ' ' && kind != 'r') {
        bool ended = false;
        chooseHeadLayers(in.layerCount, in.grid, TLV::LAUNCH.titleSkipRequest, s.choice, ended);
        // A Cancel of the layer choice gives up the section although much of it is in the block:
        // it is neither marked as drawn nor shown.
        if (ended) return;
        appendGroup(d.block, "h", status);
        if (status > 0) return fail(status);
        // A model with a single row draws its heads from the walk over the elements; one with
        // several rows gets a head line computed along the trace from heads, rows and boxes.
        if (in.rows < 2) {
            oneRowHeads(d, walk, index, s.choice, in.layers, s.points, status);
        } else {
            multiRowHeadLine(d, in.x.first(n), in.y.first(n), s.heads, s.rows, s.boxes, s.choice, s.plan, s.points,
                             s.headLine, status);
        }
        if (status > 0) return fail(status);
        noteHeadsAboveTop(d, in.grid.centimetreMode == 2, status);
        if (status > 0) return fail(status);
    }
    completeOutline(d.densitySection, s.points);
    // Set only after the passes and the head drawing have succeeded, so a section that was broken
    // off stays marked as not drawn.
    s.drawn = true;

    // 10. Velocity arrows, cell numbers, pit lakes.
    annotateSection({in.shownName, s.rows, s.heads, s.boxes, in.x, in.y, s.length}, d, status);
    if (status > 0) return fail(status);

    // 11. The display and the saves.
    showAndSave(in, s, status);
    if (status > 0) return fail(status);
}

void geocutService(std::string_view fieldName, std::string_view traceName, std::span<const double> traceX,
                   std::span<const double> traceY, int32_t pointCount, int32_t& status) {
    status = 0;
    SectionInput in;
    in.shownName = FIXEDTEXT::fit(fieldName, 72);
    in.traceName = FIXEDTEXT::fit(traceName, 64);
    // The count is limited to what both traces really hold, and a negative one becomes 0: 12 asked
    // with 10 x and 9 y values gives 9. The views taken below are not copies, so the trace must
    // live until GEOCUT returns.
    const auto n = static_cast<size_t>(
        std::clamp<int32_t>(pointCount, 0, static_cast<int32_t>(std::min(traceX.size(), traceY.size()))));
    in.x = traceX.first(n);
    in.y = traceY.first(n);
    // The grid sizes of the loaded topology.
    const int32_t index = MEMNR(ARR::topology);
    if (index != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        if (status > 0) return fail(status);
        // A topology of another shape is passed over here and leaves the grid sizes at their
        // defaults; GEOCUT makes the same test and reports it.
        if (d1 == kRowWidth && length == 4) {
            std::vector<float> rows(static_cast<size_t>(d1) * static_cast<size_t>(std::max(d2, 0)));
            MEMRDR(index, rows, status);
            if (status > 0) return fail(status);
            int32_t refinements = 0;
            GEOISOL::ISODIM(rows, refinements, in.columns, in.rows, in.layers, in.layerCount, status);
            if (status > 0) return fail(status);
        }
    }
    // The grid data of the contour map tool.
    const int32_t columns = GEOISOL::mainColumns(), lines = GEOISOL::mainRows();
    // A grid of 40 columns has 41 lines, hence the + 1. With no columns the loop adds nothing, and
    // kMainLines limits the numbers asked for.
    for (int32_t i = 1; i <= columns + 1 && columns > 0 && i <= GEOISOL::kMainLines; ++i)
        in.grid.xLines.push_back(GEOISOL::mainXLine(i));
    for (int32_t j = 1; j <= lines + 1 && lines > 0 && j <= GEOISOL::kMainLines; ++j)
        in.grid.yLines.push_back(GEOISOL::mainYLine(j));
    for (int32_t k = 1; k <= GEOISOL::refinementCount() && k <= 99; ++k) {
        const GEOISOL::Refinement r = GEOISOL::refinement(k);
        SectionMagnifier m;
        // Inactive refinements are entered too and only marked, so that refinement k stays at
        // position k - 1 of the list.
        m.present = r.active;
        m.firstColumn = r.is1;
        m.firstRow = r.jz1;
        m.firstLayer = r.mg1;
        m.lastLayer = r.mg2;
        m.layers = r.layers;
        // The number of fine columns per main column: 12 columns over main columns 5 to 8 give 12
        // / 4 = 3. A reversed range would divide by zero or less and gives 1, and max lifts a
        // quotient cut to 0. Rows are treated alike.
        m.factorX = r.is2 >= r.is1 ? std::max(1, r.columns / (r.is2 - r.is1 + 1)) : 1;
        m.factorY = r.jz2 >= r.jz1 ? std::max(1, r.rows / (r.jz2 - r.jz1 + 1)) : 1;
        m.factorZ = std::max(1, r.layerFactor);
        m.name = r.name;
        in.grid.magnifiers.push_back(m);
    }
    in.grid.subcellDivision = std::max(1, GEOISOL::EXTENT.subcellDivision);
    in.grid.centimetreMode = GEOISOL::EXTENT.cmOutput;
    GEOCUT(in, status);
}

}  // namespace SECTIONS
