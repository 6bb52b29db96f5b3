// The shared records of the tool box's drawing interface and its screen
// window: the drawing state that every device and the plot composition
// read, the object file device's state, the screen window, its layer
// table, its menu requests, the mouse read-out and the screen primitives'
// own state; and the services of later parts of the tool box that these
// routines call through hooks until those parts install them.
//
// Threads: the menu callbacks run in the window's thread and write only the
// menu requests, the layers' visibility flags and the grid state, which are
// std::atomic; everything else belongs to the program's thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// The empty mark of reals in the graphics code.
constexpr float kEmptyValue = -1.0e38f;

// Device numbers of the drawing interface.
constexpr int32_t kDeviceArcView = 1;
constexpr int32_t kDeviceScreen = 2;
constexpr int32_t kDeviceHpgl = 3;
constexpr int32_t kDeviceEps = 4;
constexpr int32_t kDeviceObject = 5;
constexpr int32_t kDeviceDxf = 6;
constexpr int32_t kDeviceDgn = 7;

// A rectangle of world coordinates.
struct WorldWindow {
    double xmin = 0.0, xmax = 1.0, ymin = 0.0, ymax = 1.0;
};

// The object file device: its file, error switch, placement rectangle,
// transformation and the buffers of the element being written.
struct ObjectFileState {
    static constexpr int32_t kBuffer = 32768;
    std::string fileName;
    int32_t errorSwitch = 0;  // 1 after a failed open or write: every writer returns at once
    double x0 = 0.0, x1 = 1.0, y0 = 0.0, y1 = 1.0;  // placement rectangle
    double ox = 0.0, sx = 1.0, oy = 0.0, sy = 1.0;  // written point = (ox + sx x, oy + sy y)
    std::array<double, kBuffer> bufferX{}, bufferY{};
};

// The page values of a plot that the plot file devices read: the plot
// settings of the export and the plot composition's page furniture.
struct PlotPage {
    float paperLength = 0.0f;  // usable paper length and width in mm
    float paperWidth = 0.0f;
    bool frameFlag = false;                 // wider frame margins
    std::array<bool, 3> marginFlags{};      // any set: the frame unit is 7.5 mm, else 6 mm
    bool pageSetup = false;                 // the EPS file requests its page size
    bool utmFrame = false;                  // the UTM coordinate frame widens the HP-GL/2 user window
    int32_t coordinateFrameMode = 1;        // 3: a frame without coordinate labels
    bool labelSet = false;                  // a label set is loaded beside the plan
    double labelRightEdge = 0.0;            // the largest x of its labels
};

// The layer table of the layered plot devices (ArcView, DXF, DGN): up to
// 50 layers of 32-character names, layer 1 the coordinates layer, and one
// two-character code per layer that the device fills (" 0": the layer is
// not written). The current layer is the layer of the elements drawn next;
// 0 means none, and a device writes nothing for it.
struct PlotLayers {
    static constexpr int32_t kLayers = 50;
    int32_t current = 0;
    int32_t count = 0;
    std::array<std::string, kLayers> names;  // blank-padded to 32 characters
    std::array<std::string, kLayers> codes;  // two characters
};

// Makes the layer of the name (compared on all 32 characters) current for
// the elements that follow. A name that the table does not hold (a layer
// beyond the table's 50, after the message "More than 50 layers found")
// leaves the current layer as it is: its elements are drawn with the layer
// of the elements before them, as the block reader draws them, never left
// out. Returns whether the name was found.
bool selectPlotLayer(std::string_view name);

// The drawing state shared by every device, the plot composition and the
// display loops.
struct DrawingState {
    int32_t device = kDeviceScreen;
    bool clipping = false;   // fills, symbols and raster points clipped to the plan window
    WorldWindow plan;        // the drawing area of the plot
    WorldWindow page;        // the whole page; the screen widens it to the window's shape
    // Screen: a palette entry; object file: the colour number itself.
    int32_t currentColour = 0;
    int32_t background = 90;    // colour number of the page background
    int32_t colourLimit = 256;  // the highest colour number the device offers
    int32_t lineWidth = 1;      // line width class 0..7
    float charHeight = 1.0f;
    float charWidth = 0.8571428f;
    float labelLetterSize = 0.0f;  // the base text height of the page
    // The text height last asked of the device (GRATXTH); its letters
    // (charHeight) may stand taller than it, the EPS's font 1.4 times.
    // 0: not asked since the reset, charHeight stands for it.
    float askedTextHeight = 0.0f;
    // The window's letter width at the page's base text height, in the
    // graphic's units: every device writes a text only where it fits by
    // this width (scaled by the text's size), so that a plot file or an
    // export holds the texts the window shows, whatever its own letters'
    // size. Set by the screen page, and for a graphic exported without
    // being shown as the window would take it; 0: the device's own width.
    // fitLetterHeight: the window's base text height with it.
    float fitLetterWidth = 0.0f;
    float fitLetterHeight = 0.0f;
    // The width of the window's plan window with that letter (its rounded
    // extent, wider than a plot's own): the room of the page's caption.
    // fitPlanLeft: that window's left edge; fitExaggeration: a section's
    // exaggeration in that window (its axis numbers stand where the
    // window writes them, see the section frame).
    double fitPlanWidth = 0.0;
    double fitPlanLeft = 0.0;
    // That window's bottom edge and height: with its left edge and width
    // the part of the map the window shows (after a zoom a part of it),
    // which the limits dialog of a map's export proposes.
    double fitPlanBottom = 0.0;
    double fitPlanHeight = 0.0;
    // The scale of that window, which decides a map's grid step in every
    // plot file, whatever the plot's own scale; 0: the plot's scale.
    int32_t fitPlanScale = 0;
    float fitExaggeration = 0.0f;
    float frameMargin = 0.0f;      // three label letter sizes
    int32_t labelBlockSize = 0;    // 0: no label block beside the plan window
    float labelBlockWidth = 0.0f;  // 0.6 x the label block size
    double labelBlockLeft = 0.0;   // x where the label block begins
    bool labelBlockCutOut = false;
    int32_t plotScale = 1;         // the map scale 1:n
    // The plan units of one metre of the map being shown: 100 while a tool
    // shows a map drawn in centimetres, else 1. The scales the page states
    // are of the ground, in metres; the tool dispatch sets it back to 1.
    int32_t planUnitsPerMetre = 1;
    // The current graphic file name, 256 characters packed four to a word.
    std::array<int32_t, 64> graphicFileName{};
    // The file a map shown on the screen from work layers belongs to (the
    // file its save proposes), which the page's file line names in place of
    // the work file; empty: the graphic file name. Set by the tool that
    // shows the map, cleared when the map is left.
    std::string shownFileName;
    // Where a replayed object file is placed; -1e38 for none.
    double insertionX = -1.0e38, insertionY = -1.0e38;
    ObjectFileState object;
    PlotPage plotPage;
    std::string plotDate;  // the date printed on plots (GRADATSET); empty: today's
    PlotLayers plotLayers;

    // Fields of the plot composition's page state used here.
    float verticalExaggeration = 1.0f;  // a section's; the cursor read-out divides y by it
    double offsetX = 0.0, offsetY = 0.0;  // map coordinate offset added to the read-out
    bool textBackground = false;  // texts with a negative anchor code on a filled box
    int32_t textSizeMode = 2;
    bool plotLabelFlag = false;
    bool diagramPage = false;     // set by the diagram page openers, cleared when a graphic closes
    bool dgnUmlauts = false;      // the DGN export spells umlauts out (dgn.cfg)
    // Marker question of the polyline routine: asked once, and its answer.
    bool markerAsked = false;
    bool markerAnswer = true;

    // The colour table of the colour numbers 0..99 (fractions 0..1) and the
    // flags of the defined numbers 1..92.
    std::array<float, 100> red{}, green{}, blue{};
    std::array<bool, 93> defined{};
};

// The screen window: its size, the pixel scales of its last opening and
// its palette.
struct ScreenWindowState {
    int32_t unit = 6;  // the graphics window's unit
    double width = 0.0, height = 0.0;    // W and H in pixels
    double columns = 0.0, rows = 0.0;    // W / 8 and H / 16
    double scaleX = 0.0, scaleY = 0.0;   // W / page width and H / page height before the widening
    std::array<int32_t, 256> palette{};  // red + 256 green + 65536 blue, 6-bit components
    bool opened = false;                 // GRWINDOW has run once
    // Settings read at start from the installation configuration.
    bool frameMaximise = false;
    bool binaryGraphics = false;  // line graphics files in their binary form
    std::string programName = "talveron";
};

// The layers of the graphic shown (at most 32) and the coordinate grid.
struct LayerTable {
    static constexpr int32_t kLayers = 32;
    std::atomic<int32_t> count{0};
    std::array<std::string, kLayers> names;  // 32 characters
    std::array<std::atomic<bool>, kLayers> visible{};
    // The stored copy of the table (count, names and switches) that the
    // layer reader leaves equal to it and the layered exports restore it
    // from; the Layer menu changes a switch in both.
    std::array<std::atomic<bool>, kLayers> stored{};
    int32_t storedCount = 0;
    std::array<std::string, kLayers> storedNames;
    std::atomic<bool> changed{false};
    std::atomic<int32_t> gridState{1};  // 1 shown, 2 hidden, 3 not available
    int32_t previousCount = 0;          // the count at the last menu build
};

// The requests that the screen window's menus raise for the program.
struct MenuRequests {
    std::atomic<bool> menuEvent{false};
    std::atomic<bool> fullMap{false};
    std::atomic<int32_t> promptField{0};
    std::atomic<int32_t> redrawCounter{0};
    std::atomic<bool> edit{false}, draw{false}, contourEdit{false}, deleteMode{false};
    std::atomic<bool> tool{false}, save{false}, project{false}, exit{false};
    // 1 idle or a click taken; 2 a right click outside the editor modes; 3 a
    // File command; 4 a mouse event seen by the registered callback.
    std::atomic<int32_t> mouseState{1};
    std::atomic<int32_t> charHeight{12};  // 6..14, 16, 18, 20
    std::atomic<bool> layerMenuActive{false};
    // Console questions answer with their default while set; Exit clears it.
    std::atomic<bool> automaticAnswer{false};
    bool firstBuild = true;  // the menu bar has not been built yet
};

// The plot composition's shared state that the tool box's entry sets before
// it shows its title graphic and before every tool runs.
struct PlotState {
    // The plot-kind state that the display of a graphic reads: five
    // integers, set to 0, -1, 0, 0, 0 before the title graphic is composed.
    std::array<int32_t, 5> plotKind{0, -1, 0, 0, 0};
    int32_t graphicBlockFill = 0;  // used slots of the graphic block isoxgraf/isoygraf
    // The name line of the current graphic, 64 characters packed four to a
    // word; blanked at the start of every interactive pass.
    std::array<int32_t, 16> nameText{};
    // The map frame of the map pages (utm.cfg): on, its name ("utm32" or
    // "utm33"), the count of its divisions (6 to 8) and its colour (1 to 91).
    bool mapFrameOn = false;
    std::string mapFrameName;
    int32_t mapFrameCount = 7;
    int32_t mapFrameColour = 7;
};

// A finite volume of a shown saved-results map.
struct VolumeRectangle {
    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
    int32_t cell = 0;  // packed cell index
    int32_t row = 0;   // row of the cell in the parameter table, 0 for none
};

// The mouse loops and the read-out under the cursor.
struct MouseReadout {
    std::array<int32_t, 5> hits{};
    int32_t lastRow = 0;
    WorldWindow lastCell;
    int32_t cacheIndex = 0;
    std::string cacheText;
    std::string lastShown = std::string(64, ' ');
    // The finite-volume rectangles of a saved-results map while one is shown.
    bool volumesShown = false;
    std::vector<VolumeRectangle> volumes;
    // The parameter table of the shown map could not be read: the read-out
    // shows the names until the next map is laid out.
    bool parameterTableFailed = false;
    // The section grid of the cross-section parameter view while shown.
    bool sectionGridShown = false;
    int32_t editorMode = 1, defaultEditorMode = 1;
    bool parameterPick = false;  // Control + left click edits a parameter map value
    bool sectionPick = false;    // the same in the cross-section parameter view
    int32_t refinementCodeStyle = 0;  // 1: one-character refinement codes
    // The last wait of GRWWAIT.
    int32_t waitKeyState = 0, waitX = 0, waitY = 0;
    bool eventCallbackRegistered = false;  // GRWEMOUSE
};

// The graphic editor's state that its mode menus test: written by the
// editor, the drawing routine and the point marking of the measured-values
// tool.
struct EditorState {
    bool propertiesAllowed = false;  // lines or areas are being edited
    int32_t lastEditStep = 0;        // the edit-menu code carried out last (3 undo, 5 delete all)
    int32_t editedClass = 0;         // 1 line, 2 area, 3 observation well, 4 text
    bool objectsPresent = false;     // the drawing or the marked contour holds something to select or save
    bool nextAllowed = false;        // a further contour can be taken up
};

// State of the screen primitives.
struct ScreenPrimitives {
    // The pixel transform of the raster routines; stale after a menu build.
    double scaleX = 0.0, offsetX = 0.0, scaleY = 0.0, offsetY = 0.0;
    int16_t left = 0, right = 0, top = 0, bottom = 0;
    bool stale = true;
    // The prompt field above the screen map (set by its drawing): the
    // number of fields, the right bound of each and the strip's y range.
    int32_t promptFields = 0;
    std::array<double, 16> promptRight{};
    double promptBottom = 0.0, promptTop = 0.0;
    double promptLeft = 0.0;  // the left bound of the first field
    // The clock of the rectangle picker (hundredths of a second) and its
    // pause; MUHR and WARTE unless set.
    int32_t (*clock)() = nullptr;
    void (*pause)(float seconds) = nullptr;
};

// A plot file device (ArcView, HP-GL/2, EPS, DXF, DGN): the routines its
// driver gives the drawing interface; each receives the arguments of the
// operation that calls it.
struct PlotDevice {
    void (*open)(int32_t flag, int32_t& status) = nullptr;
    void (*stop)() = nullptr;
    void (*colour)(int32_t colour) = nullptr;
    void (*lineWidth)(float width) = nullptr;
    void (*textHeight)(float height) = nullptr;
    void (*convertText)(std::string_view in, std::string& out) = nullptr;
    void (*polyline)(int32_t n, std::span<const double> x, std::span<const double> y) = nullptr;
    void (*dashed)(int32_t n, std::span<const double> x, std::span<const double> y) = nullptr;
    void (*fill)(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
                 int32_t pattern) = nullptr;
    // EPS only: the solid fill with its tint and the hatched fill.
    void (*fillSolid)(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour,
                      int32_t shade) = nullptr;
    void (*fillHatched)(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour,
                        int32_t pattern) = nullptr;
    void (*rectangle)(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour,
                      int32_t pattern) = nullptr;
    void (*marker)(double x, double y, int32_t type, int32_t colour) = nullptr;
    void (*symbol)(double x, double y, int32_t number, float size, int32_t colour) = nullptr;
    void (*character)(double x, double y, float height, float width, float angle, char c, int32_t colour) = nullptr;
    void (*text)(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour) = nullptr;
    void (*pixels)(int32_t n, std::span<const double> x, std::span<const double> y, int32_t colour) = nullptr;
    void (*pixelRun)(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y,
                     int32_t colour) = nullptr;
};

// What a save-as routine hands to a plot export: the device and the kind
// of graphic, the shown graphic's name (for messages) and the output file,
// the graphic block and the point buffers.
struct PlotExportCall {
    int32_t device = 0;
    bool time = false;  // diagrams: a time graph
    std::string_view graphic;
    std::string_view file;
    std::span<double> xs, ys;  // the graphic block
    int32_t capacity = 0;
    std::span<double> x, y;  // point buffers
    int32_t maxPoints = 0;
};

// Services of later parts of the tool box that the drawing interface and
// the screen window call; an empty hook does what is said beside it.
struct GraphicsServices {
    // The parameter values of a cell of the parameter table as a text
    // (empty: a blank text).
    void (*readParameters)(int32_t cell, int32_t row, std::string& text, int32_t& status) = nullptr;
    // Shows and edits the parameter value of a cell of a parameter map, or
    // of the cross-section parameter view (empty: nothing).
    void (*editParameter)(int32_t refinement, int32_t column, int32_t row, int32_t& status) = nullptr;
    void (*editSectionParameter)(int32_t refinement, int32_t column, int32_t row, int32_t layer,
                                 int32_t& status) = nullptr;
    // The section grid element under a point and its text (empty: none).
    void (*sectionElement)(double x, double y, std::string& text, int32_t& hits) = nullptr;
    // Lets the user choose the label field of the section view (empty: none).
    void (*chooseSectionField)(int32_t& status) = nullptr;
    // A shapefile save after the section view has run: asks for its cells'
    // own form and writes it (written true), or leaves the ordinary export
    // (empty: the ordinary export).
    void (*sectionGridShapefile)(std::string_view file, bool& written, int32_t& status) = nullptr;
    // The mode menus of the editors (empty: cancelled).
    void (*editModeMenu)(int32_t& mode, int32_t& cancel) = nullptr;
    void (*drawModeMenu)(int32_t& mode, int32_t& cancel) = nullptr;
    void (*contourModeMenu)(int32_t& mode, int32_t& cancel) = nullptr;
    void (*deleteModeMenu)(int32_t& mode, int32_t& cancel) = nullptr;
    // The text input dialog: the prompt, the text as default in and the
    // answer out (blank on Cancel); empty: the text stays as it is.
    void (*getText)(std::string_view prompt, std::string& text) = nullptr;
    // The input dialog for one number: the prompt, the allowed range and the
    // value (in: the proposal; out: the answer, -1e38 after Cancel); empty:
    // the proposal stays.
    void (*getValue)(std::string_view prompt, float low, float high, float& value) = nullptr;
    // The file selector in open mode: start folder, default name (in),
    // the chosen file's full name (out); the extensions offered. status 0
    // chosen, -1 cancelled, 130 no dialog (empty: cancelled).
    void (*chooseFile)(std::string& folder, std::string& name, std::span<const std::string> extensions,
                       std::string& fullName, int32_t& status) = nullptr;
    // The plan limits dialog: the drawing's box and the window proposed (all
    // zero: the box) in, the window chosen out; status 4 when it is empty in
    // both directions (empty: the box is taken).
    void (*planLimits)(const double box[4], double window[4], int32_t& status) = nullptr;
    // The section limits dialog: box and window as above, the vertical
    // exaggeration in and the one chosen out (empty: the box, unchanged).
    void (*sectionLimits)(const double box[4], double window[4], float factor, float& chosen,
                          int32_t& status) = nullptr;
    // The limits dialog of a diagram or a time graph: limits holds x (or
    // time) minimum, maximum and step, y minimum, maximum and step, z
    // minimum, maximum and step; a time graph has no time step and its time
    // origin (seconds) in origin; texts the axis texts. Cancel sets every
    // limit to 0 (empty: the limits stay).
    void (*diagramLimits)(bool time, bool twoAxes, double& origin, std::array<float, 9>& limits,
                          const std::array<std::string, 3>& texts) = nullptr;
    // The file selector in save mode (arguments as chooseFile; the folder
    // returns the folder chosen).
    void (*saveFile)(std::string& folder, std::string& name, std::span<const std::string> extensions,
                     std::string& fullName, int32_t& status) = nullptr;
    // The plot exports of a map or section (devices 1 ArcView, 3 HP-GL/2,
    // 4 EPS, 6 DXF, 7 DGN) and of a diagram or time graph (3, 4, 5 object
    // file); empty: not available in this program.
    void (*mapExport)(const PlotExportCall& call, float& exaggeration, int32_t& status) = nullptr;
    void (*diagramExport)(const PlotExportCall& call, int32_t& status) = nullptr;
    // The plot file devices by device number (1, 3, 4, 6, 7).
    std::array<const PlotDevice*, 8> devices{};
    // Marks the label block's and the legend's corners of the plot
    // composition's page state unset, when the label and legend readers
    // switch the label block on (empty: nothing).
    void (*unsetLabelCorners)() = nullptr;
    // The x range of the page window of the last page opener, before the
    // screen widened it (empty: that of the view window, DRAW.page).
    void (*pageWindowX)(double& x0, double& x1) = nullptr;
    // The plan units of a metre of a map read back from its file, by its
    // window: 100 for a map the project drew in centimetres (empty: 1).
    int32_t (*planUnitsOfWindow)(const std::array<double, 4>& window) = nullptr;
};

extern DrawingState DRAW;
extern ScreenWindowState SCREENWIN;
extern LayerTable LAYERS;
extern MenuRequests REQUESTS;
extern PlotState PLOT;
extern MouseReadout MOUSE;
extern EditorState EDITOR;
extern ScreenPrimitives PRIMITIVES;
GraphicsServices& graphicsServices();

// The current graphic file name, unpacked (trailing blanks removed) and set.
std::string graphicFileName();
void setGraphicFileName(std::string_view name);
// The file a page on the screen names, in its file line and the window's
// title: the user's file of a map drawn from work layers
// (DRAW.shownFileName) when the tool set it, else the graphic file name.
std::string screenFileName();

// The current text height as asked of the device, the letter of the plot
// (its own letters may stand taller, the EPS's font cell 1.4 times); the
// device's letter height where none was asked since the reset.
float askedLetterHeight();
// The letter width by which a text of the current text height fits its
// room: the window's letter width (DRAW.fitLetterWidth) scaled by the
// current height asked of the device (not its own letters, the EPS's 1.4
// times as high) against the page's base height; without it the current
// device's letter width. fitLetter: the letter at the base height, the
// window's (its height and width) or else the device's.
float fitWidth();
void fitLetter(float& height, float& width);
// The share of a letter of height h and width w at which a text of v
// letters fits the distance, at most 1.
double fittedShare(double dist, int32_t v, double h, double w);
// The share of the standard height t at which a text of v letters fitted
// to the distance is asked of the device, at most 1: by the window's
// letter shape (fitLetter) whatever the device's own (the EPS's font is
// narrower), so that every device asks the height the window asks.
double fittedTextShare(double dist, int32_t v, double t);
// Whether a value label at (dx, dy) from an earlier one stands too near
// it to be drawn: closer than three letters in x and at the same time
// closer than two in y, by the window's letters at the current text
// height asked of the device (the device's letters without them), so that
// every device keeps the value labels the window keeps, whatever the size
// of its own letters at that height.
bool valueLabelsNear(double dx, double dy);
// The place of a value label at (x, y) among those drawn before it in this
// redraw: false where it stands too near one of them (valueLabelsNear);
// else it is kept in placed (at most 250, the last replaced beyond them).
bool takeValueLabelPlace(std::vector<std::array<double, 2>>& placed, double x, double y);
// The shift (dx, dy) by which a value label's box from (x0, y0) to (x1,
// y1), in the current device's letters, comes to lie inside the plan
// window, as little as that needs: none for a box inside; a box wider (or
// higher) than the window centred on it in that direction. Every device
// places a label near the frame by it in its own letters, so that each
// holds the label whole inside its frame, as the window shows it in its own.
std::array<double, 2> valueLabelShift(double x0, double x1, double y0, double y1);
// The value line of a value label: "+12.0" for 12, "-3.5" for -3.5, empty
// where the value is none (5e37 or more in size).
std::string valueLabelText(float value);
// Whether a text element of v letters is written in its room of the
// distance, by the window's letters whatever the device: fitted (a size
// value above 1e35), where it keeps at least the lowest share of the
// standard size; else at its size factor (1 outside lowest to 10), where
// the distance times slack holds its letters.
bool textShows(double dist, int32_t v, float value, bool fitted, float lowest = 0.1f, double slack = 1.0);

// The scale of the ground, in metres, of a scale in plan units: the scale
// itself for a map in metres. For a map in other units (DRAW.planUnitsPerMetre)
// the scale over the plan units of a metre where that is a whole number of
// at least 50 (a scale typed for an export, 1:300 of the ground is 1:30000
// of a plan in centimetres); else the standard scale (GEOSCALI) at or above
// it, rounded up, as the page scale of the same window in metres (a page
// of 1:2000 in centimetres, 20, states 1:50).
int32_t groundScale(int32_t planScale);
// The scale in plan units of a scale of the ground: times the plan units of
// a metre (at most the largest 32-bit number).
int32_t planScale(int32_t groundScale);

// Every record here to its start state, the window run time too (tests).
void resetGraphics();

}  // namespace TLV
