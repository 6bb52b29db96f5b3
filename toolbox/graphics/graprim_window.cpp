// The screen window: its frame, size, title, palette, messages and the
// window run-time services of its own.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "graprim.h"
#include "graprim_local.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace TLV {

namespace {

// The standard colours of palette entries 0..15 (red, green, blue, 0..63).
constexpr std::array<std::array<int32_t, 3>, 16> kStandard{{{0, 0, 0},
                                                            {0, 0, 32},
                                                            {0, 32, 0},
                                                            {0, 32, 32},
                                                            {32, 0, 0},
                                                            {32, 0, 32},
                                                            {32, 32, 0},
                                                            {48, 48, 48},
                                                            {32, 32, 32},
                                                            {0, 0, 63},
                                                            {0, 63, 0},
                                                            {0, 63, 63},
                                                            {63, 0, 0},
                                                            {63, 0, 63},
                                                            {63, 63, 0},
                                                            {63, 63, 63}}};

// Packs the components with red in the lowest byte, one byte apart: grey {48, 48, 48} gives 48 +
// 12288 + 3145728 = 3158064. Nothing is masked, so a component above 255 would spill into the next
// one.
int32_t entry(int32_t r, int32_t g, int32_t b) {
    return r + 256 * g + 65536 * b;
}

// The palette value of colour (tens, units) of the colour table.
int32_t tableColour(int32_t tens, int32_t units) {
    // The index is not checked here. It stays inside the 100 entries as long as tens and units
    // both lie in 0..9, which the callers ensure.
    const size_t k = static_cast<size_t>(10 * tens + units);
    // The cast cuts off the fraction instead of rounding: 0.5 gives 31.5 and so 31, and just a
    // full 1.0 reaches 63.
    auto six = [](float f) { return static_cast<int32_t>(f * 63.0f); };
    return entry(six(DRAW.red[k]), six(DRAW.green[k]), six(DRAW.blue[k]));
}

// "Project: " and the project code, in lower case with a capital P.
std::string projectTitle(std::string_view code) {
    std::string title = (INSTALL.language == 1 ? "Project: " : "Projekt: ") + FIXEDTEXT::trimRight(code);
    // This lowers the whole string, label and code together, so the capital P has to be put back
    // afterwards.
    UNCAPSLK(title);
    if (!title.empty()) title[0] = 'P';
    return title;
}

// Where color.cfg is looked for: beside the current graphic, else in the
// folder isoline of the save folder; empty when there is none.
std::string colourFile() {
    // A graphic name without a separator makes the first candidate plain color.cfg, relative to
    // the current directory.
    const std::string name = graphicFileName();
    const size_t slash = name.find_last_of(INSTALL.pathSeparator);
    const std::string beside = slash == std::string::npos ? std::string("color.cfg") : name.substr(0, slash + 1) + "color.cfg";
    // The error code overload makes an unreachable path count as no file, where the other overload
    // would throw.
    std::error_code ec;
    if (std::filesystem::is_regular_file(beside, ec)) return beside;
    // Without a project catalogue there is no save folder to look in.
    std::string project;
    GIBCWD(project);
    if (!std::filesystem::is_regular_file(project + "filname", ec)) return std::string();
    // Nor without its save folder, which a catalogue need not name: the
    // palette goes on without the file, and nothing is said.
    std::string given;
    if (!::LOGICALNAMEGIVEN("geosav", given)) return std::string();
    std::string save;
    int32_t sp = 0, blk = 0, ierr = 0;
    FILENAME("geosav", save, sp, blk, ierr);
    if (ierr != 0) {
        // The palette goes on without the file; the lookup has said why.
        CATCLS();
        return std::string();
    }
    // A blank result must leave here, because save.back() below is undefined on an empty string.
    if (FIXEDTEXT::isBlank(save)) return std::string();
    save = FIXEDTEXT::trimRight(save);
    if (save.back() != INSTALL.pathSeparator) save.push_back(INSTALL.pathSeparator);
    std::string file = save + "isoline";
    file.push_back(INSTALL.pathSeparator);
    file += "color.cfg";
    return std::filesystem::is_regular_file(file, ec) ? file : std::string();
}

// Overlays single entries on a palette that GRWSETCL has already filled. Without a file, or when
// it cannot be opened, the palette stays as it was; where an entry is named twice, the later line
// wins.
void readColourFile(std::array<int32_t, 256>& palette) {
    const std::string file = colourFile();
    if (file.empty()) return;
    const int32_t unit = LUNTMP();
    if (!UNITS::open(unit, file, "rb")) return;
    std::string line;
    while (UNITS::readLine(UNITS::handle(unit), line, 64)) {
        // Files with CR LF line ends leave a carriage return at the end, which is dropped before
        // the numbers are read.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '*') continue;
        int32_t n = 0, c = 0, flagN = 0, flagC = 0;
        GEOINT(line, n, flagN);
        // The two numbers may also be separated by a colon.
        const size_t next = line.find_first_not_of(' ');
        if (next != std::string::npos && line[next] == ':') line[next] = ' ';
        GEOINT(line, c, flagC);
        // A line with an unreadable or out of range number is skipped and reading goes on. The
        // limit of 89 for n keeps entry 0 and the entries 90..99, the background among them, out
        // of the file's reach.
        if (flagN != 0 || flagC != 0 || n < 1 || n > 89 || c < 1 || c > 89) continue;
        int32_t tens = c / 10;
        if (tens == 1) tens = 9;
        palette[static_cast<size_t>(n)] = tableColour(tens, c % 10);
    }
    UNITS::close(unit);
}

// Closing the window asks the program to end, as "Exit" does.
void closeRequested() {
    bool checked = false;
    GRWSEXIT(checked);
}

// Steps 4 and 5 of the opening: window coordinates, palette, background.
void openOnPage(int32_t& status) {
    const WorldWindow& p = DRAW.page;
    // The drawing surface has its origin at the lower left corner of the page. Routines here that
    // take page coordinates therefore subtract DRAW.page.xmin and ymin, and the page must have its
    // final extent before this call.
    PLATFORM::setWindowCoordinates(0.0, 0.0, p.xmax - p.xmin, p.ymax - p.ymin);
    // The palette comes before the fill because GRWSETCL also sets DRAW.background, the colour
    // that the rectangle below is painted with.
    GRWSETCL();
    PLATFORM::clearScreen();
    selectColour(DRAW.background, false);
    PLATFORM::rectangle(true, 0.0, 0.0, p.xmax - p.xmin, p.ymax - p.ymin);
    status = 0;
}

// A page window without extent gets one unit, so that no scale divides by
// zero.
void pageExtent() {
    WorldWindow& p = DRAW.page;
    // Written as a negated comparison so that a reversed extent or a NaN difference is caught
    // along with a zero one.
    if (!(p.xmax - p.xmin > 0.0)) p.xmax = p.xmin + 1.0;
    if (!(p.ymax - p.ymin > 0.0)) p.ymax = p.ymin + 1.0;
}

}  // namespace

// Sets up the frame on the first call and measures it afresh on later ones, so a repeated call
// adapts the graphics area, the colour limit and the title to the present frame and file name.
void GRWINDOW() {
    // The flag lives in SCREENWIN, so resetGraphics makes the next call do these first steps
    // again.
    if (!SCREENWIN.opened) {
        SCREENWIN.opened = true;
        if (SCREENWIN.frameMaximise) PLATFORM::maximiseFrame();
        PLATFORM::showStatusBar(false);
        SCREENWIN.unit = 6;
        PLATFORM::setCloseHandler(closeRequested);
    }
    const PLATFORM::FrameGeometry f = PLATFORM::frameGeometry();
    // The width is cut to whole 8 pixel columns and one column is taken off: a frame 1003 wide
    // gives 1000 - 8 = 992, or 124 columns. The lower bound leaves at least one column in a tiny
    // frame.
    const int32_t w = std::max((f.width / 8) * 8 - 8, 8);
    // Rows are 16 pixels high. A frame 700 high gives 688 - 16 = 672, or 42 rows; placed at the
    // screen origin it gives up three rows and gives 640, or 40 rows.
    const int32_t h = std::max((f.height / 16) * 16 - ((f.x == 0 && f.y == 0) ? 48 : 16), 16);
    SCREENWIN.width = w;
    SCREENWIN.height = h;
    SCREENWIN.columns = w / 8.0;
    SCREENWIN.rows = h / 16.0;
    PLATFORM::configureGraphics(w, h);
    DRAW.colourLimit = PLATFORM::kColours;

    // The title names the file the page's file line names: the user's
    // file of a map drawn from work layers, not the work file.
    const std::string name = screenFileName();
    std::string title;
    if (name.empty()) {
        title = projectTitle(INSTALL.projectCode);
    } else if (name.size() >= 80) {
        // The end of a long path is kept, since it holds the file's own name: three dots and the
        // last 76 characters make 79.
        title = "..." + name.substr(name.size() - 76);
    } else {
        title = name;
    }
    PLATFORM::setTitle(title);

    // Reads back a single point as a trial. If that fails, the limit becomes 257, which tells this
    // case apart from a display of 256 colours that can return its image.
    if (DRAW.colourLimit == 256) {
        std::array<uint8_t, 8 + 4 * 100> test{};
        if (!PLATFORM::getImage(0.0, 0.0, 0.0, 0.0, test)) DRAW.colourLimit = 257;
    }
}

void GRWINPRO(std::string_view code, int32_t columns, int32_t rows) {
    GRWFOCUS();
    // Both counts must be positive, else the size stays as it is. In cells of 8 by 16 pixels, 80
    // columns and 25 rows make 640 by 400.
    if (columns > 0 && rows > 0) {
        SCREENWIN.width = 8.0 * columns;
        SCREENWIN.height = 16.0 * rows;
        SCREENWIN.columns = columns;
        SCREENWIN.rows = rows;
        PLATFORM::configureGraphics(8 * columns, 16 * rows);
    }
    if (!FIXEDTEXT::isBlank(code)) PLATFORM::setTitle(projectTitle(code));
}

void GRWINDOWA(std::string_view title, int32_t& columns, int32_t& rows, int32_t& unit) {
    // The unit is handed back to the caller, who needs it to address this text window later.
    unit = LUNTMP();
    SCREEN::TextWindow& w = SCREEN::openTextWindow(unit, "user", FIXEDTEXT::trimRight(title));
    GRWFOCUS(unit);
    if (columns > 0 && rows > 0) {
        w.setSize(columns, rows);
    } else {
        w.setSize(80, 25);
    }
    // The arguments are read as the wish and rewritten with the window's real size, so after a
    // call with 0, 0 the caller sees what was chosen.
    columns = w.columns;
    rows = w.rows;
    w.background = SCREEN::Rgb{255, 255, 255};
    w.clear();
    SCREEN::show(w);
    GRWSETCL();
}

void GRWOPIWS(int32_t& status) {
    GRWOPIWF();
    GRWFOCUS();
    // Must run before the scales are formed, as both divide by the page's extent.
    pageExtent();
    WorldWindow& p = DRAW.page;
    const double W = SCREENWIN.width, H = SCREENWIN.height;
    const double sx = W / (p.xmax - p.xmin), sy = H / (p.ymax - p.ymin);
    // These are the scales of the page before it is widened below; they are not updated
    // afterwards.
    SCREENWIN.scaleX = sx;
    SCREENWIN.scaleY = sy;
    // The direction with room to spare is widened about its centre, with a margin of a thousandth.
    // For a window of 800 by 400 and a page 0..100 both ways, sx is 8 and sy 4, so u = 200, m =
    // 0.2 and d = 50: x runs from -50.2 to 150.2 and y from -0.2 to 100.
    if (sx >= sy) {
        const double u = W / sy, m = 0.001 * u, d = 0.5 * (u - (p.xmax - p.xmin));
        p.xmin = p.xmin - m - d;
        p.xmax = p.xmax + m + d;
        p.ymin = p.ymin - m;
    } else {
        const double v = H / sx, m = 0.001 * v, d = 0.5 * (v - (p.ymax - p.ymin));
        p.ymin = p.ymin - m - d;
        p.ymax = p.ymax + d;
        p.xmin = p.xmin - m;
        p.xmax = p.xmax + m;
    }
    openOnPage(status);
}

void GRWOPNWS(int32_t& status) {
    GRWOPIWF();
    GRWFOCUS();
    pageExtent();
    WorldWindow& p = DRAW.page;
    const double W = SCREENWIN.width, H = SCREENWIN.height;
    const double sx = W / (p.xmax - p.xmin), sy = H / (p.ymax - p.ymin);
    SCREENWIN.scaleX = sx;
    SCREENWIN.scaleY = sy;
    // Unlike GRWOPIWS this does not fit the page to the window's shape but adds fixed shares of u
    // as margins. With 800 by 400 pixels and a page 0..100 both ways, u is 200: x becomes -10..110
    // and y -15..100, with no margin at the top.
    const double u = sx >= sy ? W / sy : H / sx;
    p.xmin -= 0.05 * u;
    p.xmax += 0.05 * u;
    p.ymin -= 0.075 * u;
    openOnPage(status);
}

// Builds the palette in layers, later ones over earlier ones, and sends it to the device once
// complete. DRAW's colour table must be loaded first; after a reset it is zero and the entries
// taken from it come out black.
void GRWSETCL() {
    std::array<int32_t, 256> palette{};
    for (size_t k = 0; k < kStandard.size(); ++k)
        palette[k] = entry(kStandard[k][0], kStandard[k][1], kStandard[k][2]);
    for (int32_t a = 2; a <= 8; ++a)
        for (int32_t k = 0; k <= 9; ++k) palette[static_cast<size_t>(10 * a + k)] = tableColour(a, k);
    // Entries 10..15 are taken by standard colours, so the table's colours 10..19 are placed at
    // 90..99; the background 90 is thus table colour 10.
    for (int32_t k = 0; k <= 9; ++k) palette[static_cast<size_t>(90 + k)] = tableColour(1, k);
    readColourFile(palette);
    SCREENWIN.palette = palette;
    PLATFORM::remapPalette(palette);
    DRAW.background = 90;
}

bool GRWCLS() {
    // Cleared ahead of the question, so it is off whichever answer is given.
    DRAW.diagramPage = false;
    return DAFFIRM(INSTALL.language == 1 ? "Do you want to close the graphic" : "Grafik schliessen", 1);
}

void GRWEXIT(bool ask) {
    PLATFORM::setExitQuery(ask);
}

// Returns -1 when the wait ends without a further event, 0 for an event of kind 0 and 1 for other
// kinds. The position and key state are stored in MOUSE in each of these cases.
int32_t GRWWAIT(bool moves) {
    int32_t mask = PLATFORM::kMouseLeftDown | PLATFORM::kMouseRightDown;
    if (moves) mask |= PLATFORM::kMouseMove;
    PLATFORM::MouseEvent event;
    const bool more = PLATFORM::waitMouse(mask, event);
    MOUSE.waitKeyState = event.keyState;
    MOUSE.waitX = event.px;
    MOUSE.waitY = event.py;
    if (!more) return -1;
    return event.kind == 0 ? 0 : 1;
}

void GRWFOCUS() {
    PLATFORM::focus();
}

// Finds the pixel by moving the device's current point there and asking where it is, so a line
// begun before this call loses its starting point. The column is returned as well as stored in px.
double GRWCTOV(double x, double y, double& px, double& py) {
    PLATFORM::moveTo(x - DRAW.page.xmin, y - DRAW.page.ymin);
    int32_t ix = 0, iy = 0;
    PLATFORM::currentPixel(ix, iy);
    px = ix;
    py = iy;
    return px;
}

void GRWIMAGE(double a, double b, double c, double d, int32_t mode, std::span<uint8_t> image, int64_t& size) {
    const double L = DRAW.page.xmin, B = DRAW.page.ymin;
    if (mode == 1) {
        const int64_t need = PLATFORM::imageSize(a - L, d - B, c - L, b - B);
        // Both the size the caller states and the real length of the buffer must hold the image. A
        // size of 0 on return marks failure; after success it is unchanged.
        if (size < need || static_cast<int64_t>(image.size()) < need) {
            size = 0;
            return;
        }
        if (!PLATFORM::getImage(a - L, d - B, c - L, b - B, image)) size = 0;
        return;
    }
    PLATFORM::putImage(a - L, d - B, image);
}

int64_t GRWIMSIZ(double a, double b, double c, double d) {
    return PLATFORM::imageSize(a, d, c, b);
}

void GRWPSH(std::span<const double> x, std::span<const double> y, int32_t count, int32_t colour) {
    // The count is cut to the shorter span, so a count too large cannot read past either. Fewer
    // than three points enclose no area and draw nothing.
    count = std::min<int32_t>(count, static_cast<int32_t>(std::min(x.size(), y.size())));
    if (count <= 2) return;
    std::vector<double> wx(static_cast<size_t>(count)), wy(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        wx[static_cast<size_t>(k)] = x[static_cast<size_t>(k)] - DRAW.page.xmin;
        wy[static_cast<size_t>(k)] = y[static_cast<size_t>(k)] - DRAW.page.ymin;
    }
    selectColour(colour, true);
    PLATFORM::polygon(true, wx, wy);
}

void GRWPSHI(std::span<const double> x, std::span<const double> y, int32_t count, int32_t colour) {
    count = std::min<int32_t>(count, static_cast<int32_t>(std::min(x.size(), y.size())));
    if (count <= 2) return;
    std::vector<double> wx, wy;
    for (int32_t k = 0; k < count; ++k) {
        wx.push_back(x[static_cast<size_t>(k)] - DRAW.page.xmin);
        wy.push_back(y[static_cast<size_t>(k)] - DRAW.page.ymin);
    }
    // Closes the outline by repeating the first point where the caller has not: three corners
    // become four points. GRWPSH passes its points on as given.
    if (wx.front() != wx.back() || wy.front() != wy.back()) {
        wx.push_back(wx.front());
        wy.push_back(wy.front());
    }
    selectColour(colour, false);
    PLATFORM::polygon(true, wx, wy);
}

void GRWTXTF() {}

}  // namespace TLV
