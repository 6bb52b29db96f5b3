/*
 * Writes the title picture, a block of aquifer layers with labels and arrows, as a table of text
 * lines and reads it back element by element for drawing. An element is a header line with its
 * point count, attributes and text, followed by one line for each point. ISOTITRP drives the work:
 * its first call of TLVTITRD builds the table, each further call takes the next element, and a
 * point count of 0 ends the loop. The table and the reading position are shared state of the
 * module, so only one pass can be under way at a time.
 */
#include "tlvtitle.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_numbers.h"

namespace COMPOSE {

namespace {

// Marks an element without a value of its own. It is also what TLVTITRD returns when the value in
// a header cannot be read.
constexpr float kNone = -1.0e38f;

struct TitleReader {
    std::array<std::string, kTitleLines> table;
    int32_t position = 0;  // the last table line consumed
};
TitleReader g_title;

// Writes the table lines of the picture.
class TableWriter {
  public:
    // The writer fills the caller's table in place from its first line on. It does not clear the
    // lines it does not reach.
    explicit TableWriter(std::array<std::string, kTitleLines>& table) : table_(table) {}

    void element(int32_t np, int32_t pen, float value, int32_t colour, int32_t lineType, int32_t kind,
                 std::string_view text) {
        char buffer[96];
        // The widths add up to 31 characters, and the reader takes the numbers in this same order.
        // kNone prints as -1.00000E+38, 12 characters in a field of 13, so a blank still parts it
        // from the pen.
        std::snprintf(buffer, sizeof buffer, "%2d%4d%13.5E%4d%4d%4d", np, pen, static_cast<double>(value), colour,
                      lineType, kind);
        std::string line = buffer;
        if (!text.empty()) line += "   " + std::string(text);
        put(line);
    }
    void point(int32_t x, int32_t y) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%4d%8d", x, y);
        put(buffer);
    }
    // TLVTITRD steps over one such line, and only ahead of a header. It must not stand between the
    // points of an element.
    void comment() { put("*"); }
    // A polyline or area of the points.
    void shape(int32_t pen, float value, int32_t colour, int32_t lineType, int32_t kind, std::string_view text,
               std::initializer_list<std::array<int32_t, 2>> points) {
        // The count in the header comes from the list itself. The reader depends on it to find the
        // next header, so the two must not differ.
        element(static_cast<int32_t>(points.size()), pen, value, colour, lineType, kind, text);
        for (const auto& p : points) point(p[0], p[1]);
    }
    void shape(int32_t pen, float value, int32_t colour, int32_t lineType, int32_t kind, std::string_view text,
               const std::vector<std::array<int32_t, 2>>& points) {
        element(static_cast<int32_t>(points.size()), pen, value, colour, lineType, kind, text);
        for (const auto& p : points) point(p[0], p[1]);
    }
    int32_t lines() const { return next_; }

  private:
    void put(std::string line) {
        // Lines beyond the table are dropped without a message, though next_ goes on counting. The
        // calls in buildTable add up to 1313 lines, so a new element needs room in kTitleLines.
        if (next_ < kTitleLines) table_[static_cast<size_t>(next_)] = FIXEDTEXT::fit(line, 72);
        ++next_;
    }
    std::array<std::string, kTitleLines>& table_;
    int32_t next_ = 0;
};

// Layer boundaries at the left edge of each column, top first.
constexpr int32_t kColumns = 13;
// The first nine columns are 60 wide and form the front of the block, x 60 to 600. The last four
// are 30 wide and form its right side, up to x 720.
constexpr std::array<int32_t, kColumns> kColumnX{60, 120, 180, 240, 300, 360, 420, 480, 540, 600, 630, 660, 690};
constexpr int32_t kBoundaries[kColumns][8] = {
    {300, 240, 200, 180, 120, 90, 70, 50},  {300, 235, 195, 170, 125, 93, 73, 48},
    {300, 230, 190, 160, 130, 85, 70, 45},  {300, 220, 185, 155, 140, 90, 75, 40},
    {300, 225, 190, 155, 135, 95, 80, 45},  {300, 220, 185, 150, 145, 100, 85, 50},
    {300, 215, 180, 147, 147, 105, 80, 55}, {300, 225, 190, 155, 145, 110, 85, 60},
    {300, 235, 195, 165, 140, 100, 80, 50}, {300, 235, 195, 165, 140, 100, 80, 50},
    {315, 240, 200, 175, 150, 110, 85, 65}, {330, 250, 210, 185, 160, 130, 105, 80},
    {345, 275, 235, 195, 175, 135, 120, 95}};
// One entry for each layer from the top. The fourth layer has a look of its own, and the three
// below it repeat the three above.
constexpr std::array<int32_t, 7> kLayerPen{90, 70, 80, 20, 90, 70, 80};
constexpr std::array<int32_t, 7> kLayerColour{8, 5, 8, 1, 8, 5, 8};

// The five points of cell (column, layer).
std::vector<std::array<int32_t, 2>> cell(int32_t column, int32_t layer) {
    const int32_t x0 = kColumnX[static_cast<size_t>(column)];
    const int32_t top = kBoundaries[column][layer], bottom = kBoundaries[column][layer + 1];
    // The first point is repeated to close the outline. Cells of the side are slanted by 15
    // upwards over their 30 of width: column 9, layer 0 runs (600, 300), (630, 315), (630, 250),
    // (600, 235) and back. Its upper edge thus meets the 315 at which column 10 begins.
    if (column < 9) return {{x0, top}, {x0 + 60, top}, {x0 + 60, bottom}, {x0, bottom}, {x0, top}};
    return {{x0, top}, {x0 + 30, top + 15}, {x0 + 30, bottom + 15}, {x0, bottom}, {x0, top}};
}

// Elements reach ISOBLKWT in the order written here, with the filled cells ahead of their outlines
// and the labels. Keep that order when adding to the picture.
void buildTable(std::array<std::string, kTitleLines>& table) {
    const bool english = INSTALL.language == 1;
    TableWriter w(table);
    // 1. The frame.
    w.shape(1, kNone, 0, 0, 0, "ohne", {{0, 0}, {800, 0}, {800, 400}, {0, 400}, {0, 0}});
    // 2. The top face of the block.
    for (int32_t i = 0; i <= 4; ++i) w.shape(1, kNone, 1, 1, 0, "", {{60 + 30 * i, 300 + 15 * i}, {600 + 30 * i, 300 + 15 * i}});
    // These slanted lines close the face together with the level ones above. At i = 4 the back
    // edge runs from (180, 360) to (720, 360), and at j = 9 the right edge runs from (600, 300) to
    // that same corner.
    for (int32_t j = 0; j <= 9; ++j) w.shape(1, kNone, 1, 1, 0, "", {{60 + 60 * j, 300}, {180 + 60 * j, 360}});
    // 3. The layer cells, filled.
    for (int32_t column = 0; column < kColumns; ++column)
        for (int32_t layer = 0; layer < 7; ++layer) {
            // Only the leftmost cell of a layer carries its name, MGWL 1 to MGWL 7. The other
            // twelve have no text.
            const std::string text = column == 0 ? "MGWL " + std::to_string(layer + 1) : "";
            w.shape(kLayerPen[static_cast<size_t>(layer)], kNone, kLayerColour[static_cast<size_t>(layer)], 0, 1, text,
                    cell(column, layer));
        }
    // 4. Their outlines; the cell of no thickness is a line there and back.
    for (int32_t column = 0; column < kColumns; ++column)
        for (int32_t layer = 0; layer < 7; ++layer) {
            // In column 6 the fourth and fifth boundaries are both 147, so cell() would give a
            // rectangle of height 0.
            if (column == 6 && layer == 3) {
                w.shape(1, kNone, 1, 1, 0, "", {{420, 147}, {480, 147}, {420, 147}});
            } else {
                w.shape(1, kNone, 1, 1, 0, "", cell(column, layer));
            }
        }
    // 5. Labels and arrows of the block.
    w.shape(1, 1.0f, 1, 1, 3, english ? "hydraulic" : "hydraulische", {{360, 170}, {540, 170}});
    w.shape(1, 1.0f, 1, 1, 3, english ? "window" : "Verbindung", {{360, 135}, {540, 135}});
    w.shape(3, kNone, 4, 9, 0, "", {{450, 165}, {450, 140}});
    w.shape(1, 1.0f, 1, 1, 3, "GWL 1", {{300, 210}, {360, 210}});
    w.shape(1, kNone, 1, 9, 0, "", {{330, 220}, {330, 300}});
    w.shape(1, kNone, 1, 9, 0, "", {{330, 200}, {330, 155}});
    w.shape(1, 1.0f, 1, 1, 3, "GWL 2", {{300, 88}, {360, 88}});
    w.shape(1, kNone, 1, 9, 0, "", {{330, 100}, {330, 135}});
    w.shape(1, kNone, 1, 9, 0, "", {{330, 80}, {330, 45}});
    // 6. The groundwater surface, then the table's comment line.
    w.shape(4, kNone, 4, 1, 0, "",
            {{60, 247}, {96, 251}, {153, 256}, {219, 260}, {277, 263}, {336, 266}, {394, 269}, {466, 269},
             {518, 270}, {563, 272}, {600, 274}, {616, 279}, {649, 292}, {673, 300}, {700, 308}, {719, 313}});
    w.comment();
    // 7. Symbols on it.
    w.shape(0, kNone, 4, 18, 2, "", {{145, 261}, {271, 270}, {390, 273}, {509, 276}, {644, 295}, {701, 313}});
    // 8.
    w.shape(1, 1.0f, 4, 1, 3, english ? "Groundwater surface" : "Grundwasseroberfl\xE4" "che", {{120, 282}, {300, 282}});
    // 9. Recharge arrows, x: from y1 to y2.
    static constexpr int32_t kArrows[36][3] = {
        {672, 371, 352}, {645, 357, 336}, {612, 342, 321}, {575, 327, 307}, {610, 370, 353}, {580, 357, 339},
        {490, 342, 323}, {520, 326, 307}, {547, 375, 354}, {517, 359, 337}, {548, 321, 342}, {460, 306, 328},
        {488, 372, 351}, {462, 358, 338}, {428, 341, 322}, {397, 308, 326}, {430, 374, 353}, {397, 354, 336},
        {369, 339, 323}, {345, 325, 307}, {372, 372, 352}, {343, 355, 338}, {313, 339, 323}, {282, 324, 308},
        {308, 373, 352}, {281, 360, 337}, {251, 341, 321}, {222, 325, 308}, {248, 372, 353}, {225, 355, 336},
        {196, 339, 322}, {163, 326, 307}, {192, 372, 353}, {163, 358, 339}, {133, 342, 324}, {105, 327, 309}};
    // The order of the two heights gives the direction: {672, 371, 352} points down, {548, 321,
    // 342} points up.
    for (const auto& a : kArrows) w.shape(1, kNone, 4, 9, 0, "", {{a[0], a[1]}, {a[0], a[2]}});
    // 10.-12. The recharge text and the heading in two parts.
    w.shape(1, 1.0f, 1, 1, 3, english ? "Groundwater recharge" : "GW-Neubildung bzw. GW-Zehrung", {{80, 380}, {720, 380}});
    w.shape(5, 1.25f, 1, 1, 3, english ? "Discretisation of the aquifer" : "Diskretisierung des Aquifers",
            {{80, 20}, {400, 20}});
    // The quotation marks belong to the text. They shield the blank before the first word, which
    // TLVTITRD would otherwise strip with the other leading blanks. The whole heading in one
    // element would exceed the 32 characters.
    w.shape(9, 1.25f, 1, 1, 3, english ? "\" into finite volumes\"" : "\" in finite Volumina\"", {{400, 20}, {720, 20}});
}

void readFailure(int32_t& status) {
    CatValues v;
    v.a("tlvtitle", 64);
    CATMESS("GRAPHIK", 20, v, status);
    CATERR("tlvtitrd");
    // Set after CATMESS has had status in hand, so that the caller's test for a positive status
    // holds in any case.
    status = 1;
}

}  // namespace

// Delivers one element for each call. The caller starts with fill true, which is reset here, and
// then calls again with the same variable until np is 0. After a failure np is 0 as well, so
// status has to be tested first.
void TLVTITRD(bool& fill, int32_t& np, int32_t& pen, float& value, int32_t& colour, int32_t& lineType,
              int32_t& kind, std::string& text, std::span<double> x, std::span<double> y, int32_t maxPoints,
              int32_t& status) {
    status = 0;
    np = 0;
    if (fill) {
        buildTable(g_title.table);
        fill = false;
        g_title.position = 0;
    } else if (g_title.position >= kTitleLines) {
        return;
    }
    auto next = [&]() -> std::string {
        ++g_title.position;
        // position counts from 1 here, hence the subtraction. Beyond the end an empty line is
        // returned.
        return g_title.position <= kTitleLines ? g_title.table[static_cast<size_t>(g_title.position - 1)] : "";
    };
    std::string line = next();
    if (!line.empty() && line[0] == '*') line = next();
    int32_t flag = 0, count = 0;
    TLV::GEOINT(line, count, flag);
    // Checked before a point is stored, so x and y cannot be overrun. ISOTITRP also relies on it
    // when it takes the first np entries of both.
    if (flag != 0 || count > maxPoints || count > static_cast<int32_t>(std::min(x.size(), y.size())))
        return readFailure(status);
    // The other header numbers: one that cannot be read and all after it
    // take their defaults.
    pen = 0;
    value = kNone;
    colour = 0;
    lineType = 0;
    kind = 0;
    bool ok = true;
    // Each read goes on in line where the previous one stopped, so the calls below must keep the
    // order of the header fields. After the first failure ok stays false: if the value is
    // unreadable, pen is kept while colour, type and kind remain 0.
    auto integer = [&](int32_t& v) {
        if (!ok) return;
        int32_t read = 0, f = 0;
        TLV::GEOINT(line, read, f);
        ok = f == 0;
        if (ok) v = read;
    };
    integer(pen);
    if (ok) {
        float read = 0.0f;
        TLV::GEOREA(line, read, flag);
        ok = flag == 0;
        if (ok) value = read;
    }
    integer(colour);
    integer(lineType);
    integer(kind);
    // What is left of the header after the numbers is the text. An element without one returns a
    // single blank, not an empty string.
    const std::string rest = FIXEDTEXT::trimLeft(line);
    text = rest.empty() ? std::string(" ") : FIXEDTEXT::trimRight(rest.substr(0, std::min<size_t>(rest.size(), 32)));
    if (text.empty()) text = " ";
    for (int32_t k = 0; k < count; ++k) {
        std::string p;
        // Blank lines between points are passed over. A table that ends before all the announced
        // points are found is an error, not a short element.
        do {
            if (g_title.position >= kTitleLines) return readFailure(status);
            p = next();
        } while (FIXEDTEXT::isBlank(p));
        double px = 0.0, py = 0.0;
        int32_t fx = 0, fy = 0;
        TLV::GEOREA8(p, px, fx);
        TLV::GEOREA8(p, py, fy);
        if (fx != 0 || fy != 0) return readFailure(status);
        x[static_cast<size_t>(k)] = px;
        y[static_cast<size_t>(k)] = py;
    }
    // Set only once every point has been read. A call that fails midway may have changed x and y
    // but still reports no points.
    np = count;
}

void ISOTITRP(std::span<double> xs, std::span<double> ys, int32_t& slots, std::span<double> x, std::span<double> y,
              int32_t maxPoints, int32_t& status) {
    status = 0;
    TLV::LINEFILES.comments = 0;
    // The place reached in xs and ys, which ISOBLKWT carries on from element to element. It has
    // nothing to do with the line position of the reader.
    int32_t position = 0;
    bool fill = true;
    for (;;) {
        // Made anew for each pass, so nothing of the previous element is carried over. x and y are
        // work space that each element overwrites.
        TLV::BlockElement e;
        TLVTITRD(fill, e.np, e.pen, e.value, e.colour, e.type, e.kind, e.text, x, y, maxPoints, status);
        if (status > 0) return CATERR("isotitrp");
        if (e.np <= 0) break;
        TLV::ISOBLKWT(xs, ys, position, e, x.first(static_cast<size_t>(e.np)),
                      y.first(static_cast<size_t>(e.np)), slots, status);
        if (status > 0) return CATERR("isotitrp");
    }
    // On success slots returns the final position. The error returns above skip this.
    slots = position;
    status = 0;
}

// A view of the live table, not a copy. Its contents change with the next fill or reset, and
// before the first fill the lines are empty.
std::span<const std::string> titleTable() {
    return g_title.table;
}

// Empties the lines but keeps their number. The next reading must begin with fill true to build
// the table again.
void resetTitlePicture() {
    g_title.position = 0;
    for (auto& line : g_title.table) line.clear();
}

}  // namespace COMPOSE

VELDRA_SUBSYSTEM(title_picture, COMPOSE::resetTitlePicture)
