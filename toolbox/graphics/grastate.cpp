/*
 * Holds the records shared by the drawing code and derives names, letter sizes, label places and
 * map scales from them. The text measures go through fitLetter and askedLetterShare, which use the
 * window's letter kept in DRAW and fall back on the device's own, so their results change with
 * whatever last set those fields. Value labels pass from valueLabelText for the wording to
 * takeValueLabelPlace for thinning and valueLabelShift for placing. resetGraphics returns the
 * records to their start values and empties the service hooks, which then have to be installed
 * again.
 */
#include "grastate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/base/fixedtext.h"
#include "isoblnwt.h"
#include "foundation/formats/linefile_reader.h"
#include "toolbox/platform/plt_window.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "toolbox/util/tlv_axis.h"

namespace TLV {

DrawingState DRAW;
ScreenWindowState SCREENWIN;
LayerTable LAYERS;
MenuRequests REQUESTS;
PlotState PLOT;
MouseReadout MOUSE;
EditorState EDITOR;
ScreenPrimitives PRIMITIVES;

namespace {
// The single set of hooks; graphicsServices hands out a reference to it, so an assignment through
// that reference installs a hook for the whole program.
GraphicsServices g_services;
}  // namespace

GraphicsServices& graphicsServices() {
    return g_services;
}

std::string graphicFileName() {
    std::string name;
    MOVITC(DRAW.graphicFileName, name, 256);
    return FIXEDTEXT::trimRight(name);
}

void setGraphicFileName(std::string_view name) {
    // The name is brought to the full 256 characters first, so a short name overwrites the tail of
    // a longer one before it.
    MOVCTI(FIXEDTEXT::fit(name, 256), DRAW.graphicFileName, 256);
}

std::string screenFileName() {
    return DRAW.shownFileName.empty() ? graphicFileName() : FIXEDTEXT::trimRight(DRAW.shownFileName);
}

bool selectPlotLayer(std::string_view name) {
    // The table's names are padded with blanks to 32 characters, so the key needs the same form
    // for a plain comparison to match.
    const std::string key = FIXEDTEXT::fit(name, 32);
    PlotLayers& t = DRAW.plotLayers;
    // Bounded by the array as well as the count, so a count beyond 50 cannot index past the names.
    // The first of two equal names wins, and current counts from 1: a match at index 0 stores 1.
    for (int32_t i = 0; i < t.count && i < PlotLayers::kLayers; ++i) {
        if (t.names[static_cast<size_t>(i)] == key) {
            t.current = i + 1;
            return true;
        }
    }
    return false;
}

float askedLetterHeight() {
    return DRAW.askedTextHeight > 0.0f ? DRAW.askedTextHeight : DRAW.charHeight;
}

namespace {

// The current text height asked of the device as a share of the page's
// base height: the window's letters scaled by it are those the window
// draws at that height.
double askedLetterShare() {
    // Divides by the base height, so callers check that it is positive first. An asked height of 3
    // on a base of 2 gives 1.5.
    return static_cast<double>(askedLetterHeight()) / static_cast<double>(DRAW.labelLetterSize);
}

}  // namespace

float fitWidth() {
    if (!(DRAW.fitLetterWidth > 0.0f) || !(DRAW.labelLetterSize > 0.0f)) return DRAW.charWidth;
    return static_cast<float>(static_cast<double>(DRAW.fitLetterWidth) * askedLetterShare());
}

void fitLetter(float& height, float& width) {
    if (DRAW.fitLetterWidth > 0.0f && DRAW.fitLetterHeight > 0.0f) {
        height = DRAW.fitLetterHeight, width = DRAW.fitLetterWidth;
        return;
    }
    // Without the window's letter the device's proportions are kept at the base height: a letter
    // 1.0 high and 0.8 wide becomes 1.6 wide at a base of 2. With a letter height of zero there is
    // no proportion, and the plain width is used.
    height = DRAW.labelLetterSize;
    width = DRAW.charHeight > 0.0f ? DRAW.labelLetterSize * (DRAW.charWidth / DRAW.charHeight) : DRAW.charWidth;
}

bool valueLabelsNear(double dx, double dy) {
    double h = DRAW.charHeight, w = DRAW.charWidth;
    if (DRAW.fitLetterWidth > 0.0f && DRAW.fitLetterHeight > 0.0f && DRAW.labelLetterSize > 0.0f) {
        const double share = askedLetterShare();
        h = static_cast<double>(DRAW.fitLetterHeight) * share;
        w = static_cast<double>(DRAW.fitLetterWidth) * share;
        // A section exported at another exaggeration than the window's
        // (a shapefile at its true heights) is thinned at the window's.
        if (!DRAW.diagramPage && DRAW.fitExaggeration > 0.0f && DRAW.verticalExaggeration > 0.0f)
            dy *= static_cast<double>(DRAW.fitExaggeration) / static_cast<double>(DRAW.verticalExaggeration);
    }
    // Both distances must be short. With letters 2 high and 1.5 wide the bounds are 4.5 in x and 4
    // in y, so labels 5 apart on one line both stay.
    return std::fabs(dx) < 3.0 * w && std::fabs(dy) < 2.0 * h;
}

bool takeValueLabelPlace(std::vector<std::array<double, 2>>& placed, double x, double y) {
    constexpr size_t kMostValueLabels = 250;
    for (const auto& p : placed)
        if (valueLabelsNear(p[0] - x, p[1] - y)) return false;
    // The limit bounds the scan above. Once it is reached the newest place takes the last slot, so
    // the place held there before no longer keeps later labels away.
    if (placed.size() < kMostValueLabels)
        placed.push_back({x, y});
    else
        placed.back() = {x, y};
    return true;
}

std::array<double, 2> valueLabelShift(double x0, double x1, double y0, double y1) {
    const auto into = [](double a, double b, double lo, double hi) {
        // Tested first, because a box larger than the window can cross both edges and moving it to
        // one would push it out at the other. In a window 0..100, a box 20..140 moves by 50 - 80 =
        // -30.
        if (b - a > hi - lo) return 0.5 * (lo + hi) - 0.5 * (a + b);
        // In the same window a box -5..10 moves by 5, and a box 95..110 by -10.
        if (a < lo) return lo - a;
        if (b > hi) return hi - b;
        return 0.0;
    };
    const WorldWindow& p = DRAW.plan;
    return {into(x0, x1, p.xmin, p.xmax), into(y0, y1, p.ymin, p.ymax)};
}

std::string valueLabelText(float value) {
    // The negated test turns away NaN too, which fails the comparison.
    if (!(std::fabs(value) < 5.0e37f)) return std::string();
    std::string t;
    ISOENCOD(value, t);
    t = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(t));
    if (t.find('.') == std::string::npos) t += ".0";
    if (t.find('-') == std::string::npos) t = "+" + t;
    return t;
}

double fittedShare(double dist, int32_t v, double h, double w) {
    // A letter count of zero or less is taken as one, which keeps the divisor from becoming zero;
    // h and w have to be nonzero.
    return std::min(1.0, dist / ((h / w) * std::max(1, v)) / h);
}

double fittedTextShare(double dist, int32_t v, double t) {
    float h = 0.0f, w = 0.0f;
    fitLetter(h, w);
    // The width follows the height t in the letter's shape: a letter 2 high and 1.5 wide gives
    // 2.25 at t = 3. Without a usable height the letter is taken as square.
    return fittedShare(dist, v, t, h > 0.0f ? t * static_cast<double>(w / h) : t);
}

bool textShows(double dist, int32_t v, float value, bool fitted, float lowest, double slack) {
    float h = 0.0f, w = 0.0f;
    fitLetter(h, w);
    if (fitted && value > 1.0e35f) return fittedShare(dist, v, h, w) >= lowest;
    // For 10 letters 1.5 wide, a value of 2 needs a distance of 30 at slack 1, while a value of 12
    // falls back to factor 1 and needs 15.
    const float factor = value < lowest || value > 10.0f ? 1.0f : value;
    return slack * dist >= v * static_cast<double>(w * factor);
}

int32_t groundScale(int32_t planScale) {
    const int32_t units = DRAW.planUnitsPerMetre;
    if (units <= 1 || planScale <= 0) return planScale;
    const int32_t quotient = planScale / units;
    if (planScale % units == 0 && quotient >= 50) return quotient;
    // A remainder counts as one more, so the scale is not understated before GEOSCALI picks the
    // standard one: 30050 at 100 units gives 301.
    int32_t scale = quotient + (planScale % units != 0 ? 1 : 0);
    return GEOSCALI(scale);
}

int32_t planScale(int32_t groundScale) {
    // The 64-bit type makes the product 64-bit as well, so 30000000 times 100 is capped at
    // 2147483647 instead of overflowing. A unit count below 1 is taken as 1.
    const int64_t units = std::max(DRAW.planUnitsPerMetre, 1);
    return static_cast<int32_t>(std::min<int64_t>(groundScale * units, std::numeric_limits<int32_t>::max()));
}

// DRAW is reset member by member, so a member added to DrawingState keeps its old value unless it
// gets a line here.
void resetGraphics() {
    // The object file's buffers are large: the record is cleared in place.
    DRAW.device = kDeviceScreen;
    DRAW.clipping = false;
    DRAW.plan = WorldWindow{};
    DRAW.page = WorldWindow{};
    DRAW.currentColour = 0;
    DRAW.background = 90;
    DRAW.colourLimit = 256;
    DRAW.lineWidth = 1;
    DRAW.charHeight = 1.0f;
    DRAW.charWidth = 0.8571428f;
    DRAW.labelLetterSize = 0.0f;
    DRAW.askedTextHeight = 0.0f;
    DRAW.fitLetterWidth = DRAW.fitLetterHeight = 0.0f;
    DRAW.fitPlanWidth = DRAW.fitPlanLeft = 0.0;
    DRAW.fitPlanBottom = DRAW.fitPlanHeight = 0.0;
    DRAW.fitPlanScale = 0;
    DRAW.fitExaggeration = 0.0f;
    DRAW.frameMargin = 0.0f;
    DRAW.labelBlockSize = 0;
    DRAW.labelBlockWidth = 0.0f;
    DRAW.labelBlockLeft = 0.0;
    DRAW.labelBlockCutOut = false;
    DRAW.plotScale = 1;
    DRAW.graphicFileName.fill(0);
    DRAW.insertionX = DRAW.insertionY = -1.0e38;
    DRAW.object.fileName.clear();
    DRAW.object.errorSwitch = 0;
    DRAW.object.x0 = DRAW.object.y0 = 0.0;
    DRAW.object.x1 = DRAW.object.y1 = 1.0;
    DRAW.object.ox = DRAW.object.oy = 0.0;
    DRAW.object.sx = DRAW.object.sy = 1.0;
    DRAW.plotPage = PlotPage{};
    DRAW.plotDate.clear();
    DRAW.plotLayers.current = 0;
    DRAW.plotLayers.count = 0;
    for (auto& name : DRAW.plotLayers.names) name.clear();
    for (auto& code : DRAW.plotLayers.codes) code.clear();
    DRAW.verticalExaggeration = 1.0f;
    DRAW.offsetX = DRAW.offsetY = 0.0;
    DRAW.textBackground = false;
    DRAW.textSizeMode = 2;
    DRAW.plotLabelFlag = false;
    DRAW.diagramPage = false;
    DRAW.dgnUmlauts = false;
    DRAW.markerAsked = false;
    DRAW.markerAnswer = true;
    DRAW.red.fill(0.0f);
    DRAW.green.fill(0.0f);
    DRAW.blue.fill(0.0f);
    DRAW.defined.fill(false);

    // A whole new record also clears opened and the settings read at start, such as frameMaximise.
    SCREENWIN = ScreenWindowState{};

    // LAYERS and REQUESTS hold atomics, which cannot be copied or moved, so a fresh record cannot
    // be assigned to them and their members are stored singly.
    LAYERS.count = 0;
    for (auto& name : LAYERS.names) name.clear();
    for (auto& v : LAYERS.visible) v = false;
    for (auto& v : LAYERS.stored) v = false;
    LAYERS.storedCount = 0;
    for (auto& name : LAYERS.storedNames) name.clear();
    LAYERS.changed = false;
    LAYERS.gridState = 1;
    LAYERS.previousCount = 0;

    REQUESTS.menuEvent = false;
    REQUESTS.fullMap = false;
    REQUESTS.promptField = 0;
    REQUESTS.redrawCounter = 0;
    REQUESTS.edit = REQUESTS.draw = REQUESTS.contourEdit = REQUESTS.deleteMode = false;
    REQUESTS.tool = REQUESTS.save = REQUESTS.project = REQUESTS.exit = false;
    REQUESTS.mouseState = 1;
    REQUESTS.charHeight = 12;
    REQUESTS.layerMenuActive = false;
    REQUESTS.automaticAnswer = false;
    REQUESTS.firstBuild = true;

    PLOT = PlotState{};
    MOUSE = MouseReadout{};
    EDITOR = EditorState{};
    PRIMITIVES = ScreenPrimitives{};
    g_services = GraphicsServices{};
    // The line file writer, the line file reader and the platform window keep state outside these
    // records and are reset through their own routines.
    resetLineFileWriter();
    LINEREAD::reset();
    PLATFORM::reset();
}

}  // namespace TLV

VELDRA_SUBSYSTEM(graphics, TLV::resetGraphics)
