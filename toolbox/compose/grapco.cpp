/*
 * Places the object drawings named in a list beside a map and draws them there. GRAPCO reads the
 * list with readList, which fills the shared object table with points and frame sizes; GRAPCU then
 * finds a free place for each object, and the marks are drawn before replay draws the contents of
 * the placed objects. Files are read element by element through ISOBLNRD, and the insertion point
 * in TLV::DRAW decides where their coordinates land. GRAPCOE skips list and placement and replays
 * one file at a given corner.
 */
#include "grapco.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/store/area.h"
#include "arrowhead.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "grapcu.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "linework_hooks.h"
#include "pagestate.h"
#include "foundation/base/routine.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/util/tlv_numbers.h"
#include "foundation/base/utilit90.h"

namespace COMPOSE {

namespace {

// The object table of the map being drawn, reused by every call.
struct ObjectTable {
    // The first count entries of all the arrays are valid, and one index stands for the same
    // object throughout. The placed and anchor values are filled by GRAPCU; a placedX of -5e37 or
    // less marks an object without a place.
    int32_t count = 0;
    std::array<double, kMapObjects> x{}, y{};
    std::array<float, kMapObjects> width{}, height{};
    std::array<std::string, kMapObjects> name;
    std::array<double, kMapObjects> placedX{}, placedY{}, anchorX{}, anchorY{};
};
ObjectTable& objects() {
    // Static, so the large arrays stay off the stack and readList and GRAPCO see the same table.
    static ObjectTable table;
    return table;
}

constexpr int32_t kRasterCap = 1000;
// Both sizes are in words of 8 bytes: 8000 bytes for the flags and 8000000 for the raster.
constexpr int64_t kFlagWords = 1000;
constexpr int64_t kRasterWords = 1000000;
constexpr int32_t kListLine = 72;

bool isSeparator(char c) {
    return c == INSTALL.pathSeparator || c == '/';
}

// The work arrays held to the capacity.
std::span<double> held(std::span<double> a, int32_t capacity) {
    // Narrows the view without copying; a negative capacity gives an empty one.
    return a.first(std::min(a.size(), static_cast<size_t>(std::max(capacity, 0))));
}

void showWithName(int32_t number, std::string_view text, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(text, 64), 64);
    CATMESS("GRAPHIK", number, v, status);
    // Callers test for a status above 0, so a message that leaves none still counts as a failure.
    if (status <= 0) status = 1;
}

// Reads one number of a coordinate text (the first comma made a blank);
// a blank text or a token that is no number is not read.
bool readNumber(std::string& text, double& value) {
    // The text is changed in place: parseObjectLine calls twice with one string, and the second
    // call reads on from what the first left.
    const size_t comma = text.find(',');
    if (comma != std::string::npos) text[comma] = ' ';
    if (FIXEDTEXT::isBlank(text)) return false;
    int32_t flag = 0;
    TLV::GEOREA8(text, value, flag);
    return flag == 0 && std::isfinite(value);
}

// The point and object name of a list line; the name stays blank when the
// line names no object.
void parseObjectLine(const std::string& line, const std::string& folder, double& x, double& y, std::string& name) {
    // These values stay when no object is found; x and y are set together with a usable name.
    x = -1.0e38;
    y = -1.0e38;
    name.clear();
    const std::string trimmed = FIXEDTEXT::trimRight(line);
    if (trimmed.size() < 3 || trimmed.compare(0, 2, "><") != 0) return;
    // Tries each later '>' as the end of the coordinates until two numbers can be read before it.
    // "><1200,3400> PUMP.OBJ" in the folder "maps/" gives 1200, 3400 and "maps/PUMP.OBJ".
    for (size_t gt = trimmed.find('>', 2); gt != std::string::npos; gt = trimmed.find('>', gt + 1)) {
        std::string coordinates = trimmed.substr(2, gt - 2);
        double a = 0.0, b = 0.0;
        if (!readNumber(coordinates, a) || !readNumber(coordinates, b)) continue;
        const size_t first = trimmed.find_first_not_of(' ', gt + 1);
        // Trailing blanks are already gone, so this means the line ends with the '>' and names
        // nothing.
        if (first == std::string::npos) return;
        name = trimmed.substr(first);
        // A name with a separator is taken as a path of its own; a bare one is looked for beside
        // the list.
        if (std::none_of(name.begin(), name.end(), isSeparator) && !FIXEDTEXT::isBlank(folder))
            name = FIXEDTEXT::trimRight(folder) + name;
        x = a;
        y = b;
        return;
    }
}

// Replays the elements of one object file at the current object placement
// point. reset asks the labelled lines to clear their label grid first.
void replay(std::string_view file, std::span<double> x, std::span<double> y, bool& reset, std::string_view trace,
            int32_t& status) {
    std::string name(file);
    std::string text;
    while (true) {
        // Asked before each element, so a long file can be stopped between two of them.
        if (TLV::REQUESTS.menuEvent) {
            // Stopped by the user: the object file is left closed.
            if (!FIXEDTEXT::isBlank(name)) {
                // The word "close" in place of a file name makes the reader give up the open file,
                // which must happen before another one is read.
                std::string close = "close";
                int32_t np = 0, pen = 0, colour = 0, type = 0, kind = 0, st = 0;
                float value = 0.0f;
                TLV::ISOBLNRD(close, np, pen, value, colour, type, kind, text, x, y, st);
            }
            return;
        }
        int32_t np = 0, pen = 0, colour = 0, type = 0, kind = 0, st = 0;
        float value = 0.0f;
        TLV::ISOBLNRD(name, np, pen, value, colour, type, kind, text, x, y, st);
        if (st > 0) {
            status = st;
            CATERR(trace);
            return;
        }
        // No points means the end of the file; a name still filled in is taken as a file still
        // open.
        if (np <= 0) {
            if (!FIXEDTEXT::isBlank(name)) {
                std::string close = "close";
                TLV::ISOBLNRD(close, np, pen, value, colour, type, kind, text, x, y, st);
            }
            return;
        }
        // A colour beyond the device's limit becomes 1. Colour 0 means the background for an area
        // but 1 for a line, which is why it is settled separately further down.
        if (colour > TLV::DRAW.colourLimit) colour = 1;
        if (kind != 0) {
            // Elements of any other nonzero kind are passed over.
            if (kind == 1) TLV::GRAPFL(x, y, np, colour == 0 ? TLV::DRAW.background : colour, pen, 0);
            continue;
        }
        if (colour <= 0) colour = 1;
        if (type == 0) type = 1;
        // Pen numbers serve as line widths held to 1..7: 0 becomes 1 and 12 becomes 7.
        TLV::GRALPW(std::clamp(static_cast<float>(pen), 1.0f, 7.0f));
        std::string label = FIXEDTEXT::trimRight(text);
        // Without a text the value becomes the label, unless its magnitude is 5e37 or more; then
        // the line is drawn plain.
        if (label.empty() && std::fabs(value) < 5.0e37f) {
            ISOENCOD(value, label);
            label = FIXEDTEXT::trimRight(label);
        }
        const bool arrow = type == 9;
        // The head is drawn on its own, and the shaft then goes on as a line of type 1.
        if (arrow) {
            arrowHead(x, y, np, colour);
            type = 1;
        }
        if (label.empty()) {
            TLV::GRAFCT(x, y, np, type, 0, colour);
        } else {
            // Set before the label is placed, since the gap depends on the character width; the
            // base height returns right after.
            if (arrow) TLV::GRATXTH(0.75f * TLV::DRAW.labelLetterSize);
            labelledLine(x, y, np, type, colour, label, colour, reset);
            if (arrow) TLV::GRATXTH(TLV::DRAW.labelLetterSize);
        }
        TLV::GRALPW(1.0f);
    }
}

// Whether the screen shows the layer of the objects.
bool objectLayerShown() {
    // Both names are brought to 32 characters, so differing trailing blanks do not matter.
    const std::string wanted = FIXEDTEXT::fit("TLV-Object", 32);
    // Read once and held to the table size, so the loop keeps a fixed, valid bound even if the
    // count changes meanwhile.
    const int32_t count = std::clamp(TLV::LAYERS.count.load(), 0, TLV::LayerTable::kLayers);
    for (int32_t k = 0; k < count; ++k)
        if (FIXEDTEXT::fit(TLV::LAYERS.names[static_cast<size_t>(k)], 32) == wanted &&
            TLV::LAYERS.visible[static_cast<size_t>(k)])
            return true;
    return false;
}

// Reads the list into the object table: status 1 after a message.
void readList(const std::string& list, std::span<double> x, std::span<double> y, int32_t& status) {
    ObjectTable& t = objects();
    // Emptied first, so a list that cannot be opened leaves no objects of an earlier map.
    t.count = 0;
    std::string folder;
    // Searches from the end and keeps the separator: "plots/a.tlo" gives "plots/".
    for (size_t k = list.size(); k > 0; --k)
        if (isSeparator(list[k - 1])) {
            folder = list.substr(0, k);
            break;
        }
    std::ifstream in(list, std::ios::binary);
    if (!in) return;
    // Objects are measured in their own units: no placement while reading
    // their frames.
    const double keptX = TLV::DRAW.insertionX, keptY = TLV::DRAW.insertionY;
    TLV::DRAW.insertionX = -1.0e38;
    TLV::DRAW.insertionY = -1.0e38;
    // Every way out from here on has to call this, or later drawing would lose its insertion
    // point.
    auto restore = [&] {
        TLV::DRAW.insertionX = keptX;
        TLV::DRAW.insertionY = keptY;
    };
    // The frame sizes must be in the units of the page drawn on, which differ between the screen
    // and a plot.
    const double scale = TLV::DRAW.device == TLV::kDeviceScreen ? PAGE.screenPageScale : TLV::DRAW.plotScale;
    std::string raw;
    while (std::getline(in, raw)) {
        // The stream is binary, so the carriage return of a line ending in CR LF is still there.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = FIXEDTEXT::fit(raw, kListLine);
        // Lines starting with a star are skipped. An empty line is not: it names no object and
        // ends the reading with message 30.
        if (line[0] == '*') continue;
        double px = 0.0, py = 0.0;
        std::string name;
        parseObjectLine(line, folder, px, py, name);
        if (FIXEDTEXT::isBlank(name)) {
            restore();
            TLV::GRASTP();
            showWithName(30, line, status);
            CATERR("grapco");
            return;
        }
        std::string file = name, text;
        int32_t np = 0, pen = 0, colour = 0, type = 0, kind = 0, st = 0;
        float value = 0.0f;
        // Reads the first element, which must be the frame.
        TLV::ISOBLNRD(file, np, pen, value, colour, type, kind, text, x, y, st);
        if (st > 0) {
            restore();
            status = st;
            CATERR("grapco");
            return;
        }
        // A closed rectangle has five points, the last repeating the first; any other count is
        // refused with message 40.
        if (np != 5) {
            restore();
            if (!FIXEDTEXT::isBlank(file)) {
                std::string close = "close";
                TLV::ISOBLNRD(close, np, pen, value, colour, type, kind, text, x, y, st);
            }
            TLV::GRASTP();
            showWithName(40, file, status);
            CATERR("grapco");
            return;
        }
        // The corners may come in any order. A frame from 0 to 40 by 0 to 25 at a scale of 2 asks
        // for a room of 80 by 50.
        const auto [xlo, xhi] = std::minmax_element(x.begin(), x.begin() + 5);
        const auto [ylo, yhi] = std::minmax_element(y.begin(), y.begin() + 5);
        const auto width = static_cast<float>((*xhi - *xlo) * scale);
        const auto height = static_cast<float>((*yhi - *ylo) * scale);
        std::string close = "close";
        // Closed at once, so that the next list line can open its own file and replay can later
        // open this one again.
        TLV::ISOBLNRD(close, np, pen, value, colour, type, kind, text, x, y, st);
        if (st > 0) {
            restore();
            status = st;
            CATERR("grapco");
            return;
        }
        // Objects beyond the table's room are still checked but not kept.
        if (t.count >= kMapObjects) continue;
        const auto k = static_cast<size_t>(t.count++);
        // List coordinates are shifted by the plot offset, the system in which the marks are
        // drawn.
        t.x[k] = px - PAGE.plotOffsetX;
        t.y[k] = py - PAGE.plotOffsetY;
        t.width[k] = width;
        t.height[k] = height;
        t.name[k] = name;
    }
    restore();
}

}  // namespace

void GRAPCO(std::string_view graphic, std::span<double> x, std::span<double> y, int32_t capacity,
            int32_t& status) {
    // A hidden layer is no error: the status stays as the caller set it.
    if (!objectLayerShown()) return;
    std::string list = FIXEDTEXT::trimRight(FIXEDTEXT::fit(graphic, 256));
    // The list has the graphic's name with its last three characters changed: "map.plt" leads to
    // "map.tlo".
    if (list.size() > 2) list.replace(list.size() - 3, 3, "tlo");
    std::error_code ec;
    // The error code form does not throw; a graphic without a list simply has no objects.
    if (list.empty() || !std::filesystem::is_regular_file(list, ec)) return;
    x = held(x, capacity);
    y = held(y, capacity);
    // y is cut to the shorter length first and x then to y, so both end up equally long.
    y = y.first(std::min(x.size(), y.size()));
    x = x.first(y.size());

    // Kept apart from status, which is changed only when the reading failed.
    int32_t failed = 0;
    readList(list, x, y, failed);
    if (failed > 0) {
        status = failed;
        return;
    }
    ObjectTable& t = objects();
    if (t.count == 0) return;

    // Placement.
    int32_t st = 0;
    // Opened before the two work areas are requested and closed again on every later path.
    AREABOPN("grapcu", st);
    if (st > 0) {
        status = st;
        CATERR("grapco");
        return;
    }
    const int64_t flags = IAREA(kFlagWords);
    const int64_t raster = IAREA(kRasterWords);
    int64_t freeWords = 0;
    AREAFR(freeWords);
    if (freeWords < 0 || flags == 0 || raster == 0) {
        TLV::GRASTP();
        CatValues v;
        // The minimum makes the shortage at least one word, also when a request failed while free
        // words were reported.
        v.i(AREA::missingKilobytes(std::min<int64_t>(freeWords, -1)));
        CATMESS("GRAPHIK", 10, v, status);
        if (status <= 0) status = 1;
        int32_t closing = 0;
        AREABCLS("grapcu", closing);
        CATERR("grapco");
        return;
    }
    auto asBytes = [](std::span<std::byte> b) {
        return AREA::viewAs<uint8_t>(b);
    };
    const auto n = static_cast<size_t>(t.count);
    const auto& d = TLV::DRAW;
    // The views point into the table, so the places GRAPCU finds land there and outlast the work
    // areas.
    PlacedObjects objects;
    objects.x = std::span<const double>(t.x.data(), n), objects.y = std::span<const double>(t.y.data(), n);
    objects.roomWidth = std::span<const float>(t.width.data(), n);
    objects.roomHeight = std::span<const float>(t.height.data(), n);
    objects.n = t.count;
    objects.placedX = std::span<double>(t.placedX.data(), n), objects.placedY = std::span<double>(t.placedY.data(), n);
    objects.anchorX = std::span<double>(t.anchorX.data(), n), objects.anchorY = std::span<double>(t.anchorY.data(), n);
    GRAPCU(objects, d.charHeight, d.charWidth, d.plan.xmin, d.plan.ymin, d.plan.xmax, d.plan.ymax,
           asBytes(AREA::bytes(flags, static_cast<size_t>(kFlagWords) * 8)),
           asBytes(AREA::bytes(raster, static_cast<size_t>(kRasterWords) * 8)), kRasterCap, status);
    // What GRAPCU reports is not passed on; an object without a place is told by its placedX and
    // gets its name instead.
    status = 0;
    AREABCLS("grapcu", st);
    if (st > 0) {
        status = st;
        CATERR("grapco");
        return;
    }

    // Marks: symbol 1 with its leader line, or symbol 10 with the name.
    const float z = 0.4709f * std::sqrt(d.charHeight * d.charHeight + d.charWidth * d.charWidth);
    for (size_t k = 0; k < n; ++k) {
        if (t.placedX[k] > -5.0e37) {
            TLV::GRALPW(3.0f);
            TLV::GRASYMB(t.x[k], t.y[k], 1, z, 1);
            // The leader line runs from the object's point to the anchor GRAPCU chose.
            const std::array<double, 2> lx{t.x[k], t.anchorX[k]}, ly{t.y[k], t.anchorY[k]};
            TLV::GRAFCT(lx, ly, 2, 1, 0, 1);
            TLV::GRALPW(1.0f);
        } else {
            TLV::GRASYMB(t.x[k], t.y[k], 10, z / 2.0f, 1);
            const std::string& name = t.name[k];
            size_t from = 0;
            // Shows the name without its folder: "maps/PUMP.OBJ" is cut after position 5 and
            // leaves "PUMP.OBJ".
            for (size_t c = name.size(); c > 0; --c)
                if (isSeparator(name[c - 1])) {
                    from = c;
                    break;
                }
            TLV::GRATXTP(t.x[k], t.y[k] + d.charHeight, 0.0f, 1, name.substr(from, kListLine), 1);
        }
    }

    // Replay; one label grid for all objects of the map.
    bool reset = true;
    for (size_t k = 0; k < n; ++k) {
        if (!(t.placedX[k] > -5.0e37)) continue;
        // Must be set before the file is opened for replay, as each object has its own place.
        TLV::DRAW.insertionX = t.placedX[k];
        TLV::DRAW.insertionY = t.placedY[k];
        replay(t.name[k], x, y, reset, "grapco", status);
        // An error or a menu command also leaves the remaining objects undrawn.
        if (status > 0 || TLV::REQUESTS.menuEvent) return;
    }
}

void GRAPCOE(std::string_view objectFile, double cornerX, double cornerY, std::span<double> x, std::span<double> y,
             int32_t capacity, int32_t& status) {
    x = held(x, capacity);
    y = held(y, capacity);
    y = y.first(std::min(x.size(), y.size()));
    x = x.first(y.size());
    TLV::DRAW.insertionX = cornerX;
    TLV::DRAW.insertionY = cornerY;
    // A single object starts with an empty label grid.
    bool reset = true;
    replay(FIXEDTEXT::trimRight(objectFile), x, y, reset, "grapcoe", status);
}

}  // namespace COMPOSE
