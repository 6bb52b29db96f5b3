/*
 * Turns a version 7 design file into a line file, written record by record through ISOBLNWT.
 * DGNTOLIN loads the file, takes level names and plot scale from the file beside it, reads the
 * header, measures the elements in a first walk and writes them in a second. Both walks decode
 * with element(), which leaves its points in the caller's x and y arrays and hands them to
 * Import::put. Pens, level names and the current layer live in DGNIMPORT, and the plot scale in
 * TLV::DRAW, so both must be set before the writing walk. ISOLINDL stands apart and deletes the
 * files that share a line file's stem.
 */
#include "dgntolin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/util/tlv_coordinates.h"
#include "toolbox/util/colors.h"
#include "foundation/base/console.h"
#include "dgnlib.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "toolbox/graphics/grastate.h"
#include "grnprim.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"

namespace PLOTDEV {

// Shared by the whole import: readLevels and COLORTABLE fill it, while TLVCOL, elementValue and
// the layer test in DGNTOLIN read it.
DgnImportState DGNIMPORT;

void resetDgnImport() {
    DGNIMPORT = DgnImportState{};
}

namespace {

namespace fs = std::filesystem;

// A damaged drawing: the element or field read lies outside the file.
struct Damaged {};

// The element in the buffer, read word by word within its bounds.
struct Element {
    // A reference to the walk's buffer, not a copy: after the next DGNLOADRAWELEMENT the same
    // Element shows the next element's bytes. Except in byte(), indexes count 16-bit words from
    // the element's start, so int32(18) reads bytes 36 to 39.
    const std::vector<uint8_t>& bytes;
    int32_t word(size_t k) const {
        if (2 * k + 1 >= bytes.size()) throw Damaged{};
        return bytes[2 * k] | (bytes[2 * k + 1] << 8);
    }
    int32_t int32(size_t k) const {
        if (2 * k + 3 >= bytes.size()) throw Damaged{};
        return DGNLIB::DGN_INT32(bytes[2 * k], bytes[2 * k + 1], bytes[2 * k + 2], bytes[2 * k + 3]);
    }
    double real(size_t k) const {
        // The check comes first because vaxDouble would answer 0.0 for a field outside the element
        // and the damage would pass for a coordinate.
        if (2 * k + 7 >= bytes.size()) throw Damaged{};
        return DGNLIB::vaxDouble(bytes, 2 * k);
    }
    uint8_t byte(size_t k) const {
        if (k >= bytes.size()) throw Damaged{};
        return bytes[k];
    }
};

// What one import carries from element to element. x and y are the caller's arrays, used as
// scratch for the points of the current element; they need room for at least the five points of
// the frame.
struct Import {
    std::string output;
    std::span<double> x, y;
    bool threeD = false;
    double origin[3] = {0, 0, 0};
    float uor = 1.0f;
    bool layerChanged = false;
    // Set by put alone. element() reports its own failures through a separate status, so after a
    // false return the caller has to look at both.
    int32_t status = 0;

    double mapX(double v) const { return (v - origin[0]) / uor; }
    double mapY(double v) const { return (v - origin[1]) / uor; }
    // Words from one point to the next: two for each 32-bit coordinate, so 4 for x and y and 6
    // with z.
    int32_t pointWords() const { return threeD ? 6 : 4; }

    // The element number of the drawing, for the messages.
    int64_t element = 0;
    std::string drawing;

    // The measuring walk: the elements' extent, nothing written.
    bool measuring = false;
    double xmin = 1.0e300, xmax = -1.0e300, ymin = 1.0e300, ymax = -1.0e300;

    bool put(int32_t np, int32_t pen, float value, int32_t first, int32_t second, int32_t kind, const std::string& text) {
        const auto n0 = static_cast<size_t>(std::max(np, 0));
        if (measuring) {
            // (The coordinates a map cannot hold are refused by the walk
            // that writes.)
            for (size_t k = 0; k < n0 && k < x.size() && k < y.size(); ++k) {
                // Only the points handed over count towards the extent: a circle or arc adds its
                // centre without the radius, and a text the two ends of its line.
                if (!TLV::coordinateUsable(x[k]) || !TLV::coordinateUsable(y[k])) continue;
                xmin = std::min(xmin, x[k]);
                xmax = std::max(xmax, x[k]);
                ymin = std::min(ymin, y[k]);
                ymax = std::max(ymax, y[k]);
            }
            return true;
        }
        // Coordinates a map can hold: an element (or a header, element 0)
        // that gives another refuses the drawing.
        for (size_t k = 0; k < n0 && k < x.size() && k < y.size(); ++k)
            for (const double v : {x[k], y[k]})
                if (!TLV::coordinateUsable(v)) {
                    TLV::coordinateRefused(element, v, drawing, status);
                    return false;
                }
        // The layer record is held back until something is written, so a change of level followed
        // only by elements that draw nothing puts no record of its own in the output.
        if (layerChanged) {
            layerChanged = false;
            int32_t p = 0;
            TLV::ISOBLNWT(output, 0, p, 0.0f, 0, 0, -1, DGNIMPORT.lastLayer, {}, {}, status);
            if (status > 0) return false;
        }
        int32_t p = pen;
        const auto n = static_cast<size_t>(std::max(np, 0));
        TLV::ISOBLNWT(output, np, p, value, first, second, kind, text, x.first(n), y.first(n), status);
        return status <= 0;
    }
    // The points of an element from word at on; the value of the last z.
    float points(const Element& e, size_t at, int32_t n) {
        float z = 0.0f;
        for (int32_t k = 0; k < n; ++k) {
            // In a 3D drawing with points from word 19, the third point (k = 2) starts at word 19
            // + 12 = 31, with y at 33 and z at 35. No limit on n is tested here; the caller has
            // compared it with the arrays.
            const size_t w = at + static_cast<size_t>(k * pointWords());
            x[static_cast<size_t>(k)] = mapX(e.int32(w));
            y[static_cast<size_t>(k)] = mapY(e.int32(w + 2));
            if (threeD) z = static_cast<float>((e.int32(w + 4) - origin[2]) / uor);  // relative to the origin, as x and y
        }
        return z;
    }
    float elementValue(float z) const {
        // Heights are passed on only for a 3D drawing whose contour lines are not labelled.
        // Anything else, and a height of exactly 0, becomes -1.0e38, the value the frame is also
        // written with.
        const float v = threeD && !DGNIMPORT.contoursLabelled ? z : 0.0f;
        return v == 0.0f ? -1.0e38f : v;
    }
};

void readFailed(std::string_view name, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(name), 64), 64);
    CATMESS("TALVERON", 20, v, status);
    // Callers take a positive status as failure, so one is forced if CATMESS has not set it.
    if (status <= 0) status = 1;
}

// The level file beside the drawing: level names and the plot scale.
void readLevels(const std::string& dgn) {
    // Numbers stand in as names first, so a missing level file or a level it does not list still
    // gives a usable layer name. Entry k - 1 belongs to level k, and the last entry serves all
    // levels from 50 up.
    for (int32_t k = 1; k <= 49; ++k) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%2d", k);
        DGNIMPORT.levels[static_cast<size_t>(k - 1)] = FIXEDTEXT::fit(buf, 32);
    }
    DGNIMPORT.levels[49] = FIXEDTEXT::fit("all layers >= 50", 32);
    // Cleared so that a scale from an earlier drawing cannot carry over; a 0 left here makes
    // DGNTOLIN derive one from the extent.
    TLV::DRAW.plotScale = 0;
    DGNIMPORT.contoursLabelled = false;
    // Only the last three characters are exchanged: plan.dgn looks for plan.ind.
    const std::string ind = (dgn.size() >= 3 ? dgn.substr(0, dgn.size() - 3) : dgn) + "ind";
    std::ifstream in(ind, std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = FIXEDTEXT::fit(line, 72);
        if (FIXEDTEXT::isBlank(line) || line[0] == '*' || FIXEDTEXT::trimRight(line) == " Ebene Layer") continue;
        // The scale line, as a German or an English export wrote it.
        if (line.compare(0, 8, "Massstab") == 0 || line.compare(0, 6, "Scale:") == 0) {
            // A line with 1:500 sets the plot scale to 500. The scale line also ends the reading,
            // so level lines below it have no effect.
            const size_t at = line.find("1:");
            if (at != std::string::npos) {
                std::string rest = line.substr(at + 2);
                int32_t scale = 0, flag = 0;
                GEOINT(rest, scale, flag);
                if (flag == 0) TLV::DRAW.plotScale = scale;
            }
            DGNIMPORT.contoursLabelled = line.find("Isolinien beschriftet") != std::string::npos ||
                                         line.find("Contour lines labeled") != std::string::npos;
            break;
        }
        std::string rest = line;
        int32_t level = 0, flag = 0;
        // GEOINT takes the number off the front of rest, and what remains is the name: a line with
        // 7 and then Roads sets entry 6 to Roads.
        GEOINT(rest, level, flag);
        if (flag != 0 || level < 1 || level > 49) continue;
        DGNIMPORT.levels[static_cast<size_t>(level - 1)] = FIXEDTEXT::fit(FIXEDTEXT::trimLeft(rest), 32);
    }
}

std::string angleText(double start, double end) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%8.1f%8.1f", start, end);
    return FIXEDTEXT::fit(buf, 32);
}

// One element of the walk; false after a failure (status set).
bool element(Import& im, const Element& e, int32_t type, int32_t level, int32_t& status) {
    // Word 17 packs style in bits 0-2, weight in bits 3-7 and colour in bits 8-15: 793 (hex 319)
    // is style 1, weight 3, colour 3. It is read before the type is looked at, so an element of
    // any type shorter than 36 bytes throws Damaged.
    const int32_t w17 = e.word(17);
    const int32_t style = w17 & 7, weight = (w17 >> 3) & 31;
    int32_t colourIndex = (w17 >> 8) & 255;
    const bool group = e.word(14) != 0;
    (void)level;
    switch (type) {
        case 3: {  // line
            const float z = im.points(e, 18, 2);
            // With word 14 set, the colour comes from the fifth word after the points instead:
            // word 18 + 8 + 4 = 30 in 2D, 34 in 3D.
            if (group) colourIndex = e.word(18 + 2 * static_cast<size_t>(im.pointWords()) + 4) & 255;
            return im.put(2, weight, im.elementValue(z), TLVCOL(colourIndex), style != 0 ? 2 : 1, 0, " ");
        }
        case 4: case 21: case 6: case 11: {  // line string, pole, shape, curve
            const int32_t n = e.word(18);
            // This keeps points() inside the caller's arrays, which it indexes without a test of
            // its own. Status 4 tells the caller that the arrays are too small for the drawing.
            if (n > static_cast<int32_t>(std::min(im.x.size(), im.y.size()))) {
                status = 4;
                return false;
            }
            if (n < 1) return true;
            const float z = im.points(e, 19, n);
            if (group) colourIndex = e.word(19 + static_cast<size_t>(n * im.pointWords()) + 4) & 255;
            // Shapes and curves go out as kind 1 with their style number unchanged; the open types
            // go out as kind 0 with the style reduced to 1 for plain and 2 for any other.
            const bool area = type == 6 || type == 11;
            return im.put(n, weight, im.elementValue(z), TLVCOL(colourIndex), area ? style : (style != 0 ? 2 : 1),
                          area ? 1 : 0, " ");
        }
        case 15:
        case 16: {  // ellipse, arc
            const bool arc = type == 16;
            // An arc has its start and sweep angles in words 18 to 21, which pushes the axes four
            // words on.
            const size_t axes = arc ? 22 : 18;
            const double primary = e.real(axes), secondary = e.real(axes + 4);
            // Two reals of four words each hold the axes, then 8 words in 3D or 2 in 2D come
            // before the centre. A 2D ellipse has its centre at word 28, a 3D arc at word 38.
            const size_t origin = axes + 8 + (im.threeD ? 8 : 2);
            im.x[0] = im.mapX(e.real(origin));
            im.y[0] = im.mapY(e.real(origin + 4));
            // The two axes are averaged, so an ellipse is written as a circle: axes of 300 and 100
            // with uor 100 give radius 2.
            const auto radius = static_cast<float>((primary + secondary) / 2.0 / im.uor);
            std::string text = " 0 360 ";
            if (arc) {
                // Angles are stored in units of 1/360000 degree. A start of 30 degrees with a
                // sweep of 90 is written as 30.0 and 120.0.
                double start = e.int32(18) / 360000.0, sweep = e.int32(20) / 360000.0;
                start = std::clamp(start, 0.0, 360.0);
                sweep = std::clamp(sweep, 0.0, 360.0);
                // The reader takes the second number as the end angle.
                text = angleText(start, std::min(start + sweep, 360.0));
            }
            return im.put(1, 1, radius, TLVCOL(colourIndex), 0, 10, text);
        }
        case 17: {  // text
            const int32_t w18 = e.word(18);
            const int32_t justification = (w18 >> 8) & 255;
            const float lengthMult = static_cast<float>(e.int32(19)), heightMult = static_cast<float>(e.int32(21));
            float s = 0.0f, c = 1.0f;
            size_t originAt = 0, countAt = 0;
            if (!im.threeD) {
                // A stored 32400000 is 90 degrees, turned to radians for the sine and cosine.
                const float angle = static_cast<float>(e.int32(23)) / 360000.0f * 3.14159f / 180.0f;
                s = std::sin(angle);
                c = std::cos(angle);
                originAt = 25;
                countAt = 29;
            } else {
                // The rotation is a quaternion scaled by 2^31, of which only the first and fourth
                // parts are used, giving the turn about the z axis. Parts of 0.7071 and -0.7071
                // give cosine 0 and sine 1, a text turned by 90 degrees.
                const float q1 = static_cast<float>(e.int32(23)) * std::ldexp(1.0f, -31);
                const float q4 = static_cast<float>(e.int32(29)) * std::ldexp(1.0f, -31);
                c = q1 * q1 - q4 * q4;
                s = -2.0f * q1 * q4;
                originAt = 31;
                countAt = 37;
            }
            // Only the low byte of the word is the length; the characters follow from the next
            // word, at byte 60 in 2D and 76 in 3D.
            const int32_t count = e.word(countAt) & 255;
            if (count >= 128) throw Damaged{};  // a count byte read as negative
            std::string chars;
            for (int32_t k = 0; k < count; ++k) chars.push_back(static_cast<char>(e.byte(2 * (countAt + 1) + static_cast<size_t>(k))));
            // A height multiplier of 50000 with uor 100 gives 300000 / 100000 = 3. In the same way
            // a length multiplier of 57500 gives 3 for each character, so four characters make L =
            // 12.
            const float h = heightMult * 6.0f / (1000.0f * im.uor);
            const float L = lengthMult * 6.0f / (1150.0f * im.uor) * static_cast<float>(count);
            const double x0 = im.mapX(e.int32(originAt)), y0 = im.mapY(e.int32(originAt + 2));
            // The stored origin is moved up by half the text height, at right angles to the
            // writing direction, and the second point lies L further along that direction.
            double x1 = x0 - s * h / 2, y1 = y0 + c * h / 2;
            double x2 = x1 + L * c, y2 = y1 + L * s;
            int32_t code = 2;
            // The line is lengthened by a fifth of L in each case, and the justification decides
            // at which end. With L = 10, codes 6 to 8 run it from -1 to 11, codes 9 to 11 from -2
            // to 10, and the others from 0 to 12.
            double back = 0.0, forward = 0.2;
            switch (justification) {
                case 0: code = 8; break;
                case 1: code = 9; break;
                case 6: code = 7; back = forward = 0.1; break;
                case 7: code = 1; back = forward = 0.1; break;
                case 8: code = 3; back = forward = 0.1; break;
                case 9: code = 6; back = 0.2; forward = 0.0; break;
                case 10: code = 5; back = 0.2; forward = 0.0; break;
                case 11: code = 4; back = 0.2; forward = 0.0; break;
                default: code = 2; break;
            }
            x1 -= back * L * c;
            y1 -= back * L * s;
            x2 += forward * L * c;
            y2 += forward * L * s;
            im.x[0] = x1;
            im.y[0] = y1;
            im.x[1] = x2;
            im.y[1] = y2;
            // At a plot scale of 1000 this is 1.75, so a text 3.5 high is written with the value
            // 2. While measuring, the scale may still be 0, and the test below then passes the
            // plain height instead of dividing by 0.
            const float scale = static_cast<float>(TLV::DRAW.plotScale) * 0.00175f;
            DGNIMPORT.textHeight = scale;
            int32_t second = 1;
            if (group) {
                // The text fills whole words, so an odd count is rounded up: 5 characters take 3
                // words, which puts the colour at word 30 + 3 + 4 = 37 in 2D. The code chosen from
                // the justification is replaced as well.
                colourIndex = e.word(countAt + 1 + static_cast<size_t>((count + 1) / 2) + 4) & 255;
                code = second = style != 0 ? 2 : 1;
            }
            return im.put(2, code, scale > 0.0f ? h / scale : h, TLVCOL(colourIndex), second, 3,
                          chars.empty() ? std::string(" ") : chars);
        }
        case 5:  // the colour table on level 1
            // Left out while measuring, because COLORTABLE writes a file and questions the user,
            // which must happen once only. The new pens apply to the elements after the table;
            // those before it keep the pens already set.
            if (!im.measuring && (e.byte(0) & 63) == 1) {
                if (e.bytes.size() < 38 + 768) throw Damaged{};
                COLORTABLE(std::span<const uint8_t>(e.bytes).subspan(38, 768), status);
                if (status > 0) {
                    CATERR("colortable");
                    return false;
                }
            }
            return true;
        default:  // complex headers, cells, text nodes and the rest
            return true;
    }
}

}  // namespace

int32_t TLVCOL(int32_t index) {
    return index >= 0 && index < 256 ? DGNIMPORT.colourMap[static_cast<size_t>(index)] : 0;
}

// Gives each of the 256 DGN colours the nearest of 90 program colours, compared in HSV, then lets
// the user correct the choice in a text file. The map is in force before the file is written, so
// refusing the edit keeps the automatic choice.
void COLORTABLE(std::span<const uint8_t> table, int32_t& status) {
    status = 0;
    std::vector<COLORS::Hsv> pens(90), dgn(256);
    for (int32_t k = 0; k < 90; ++k) {
        const Rgb8 c = programColour(k);
        COLORS::RGBTOHSV(c.r, c.g, c.b, pens[static_cast<size_t>(k)]);
    }
    std::array<std::array<int32_t, 3>, 256> rgb{};
    for (size_t t = 0; t < 256 && 3 * t + 2 < table.size(); ++t) {
        // Bytes 0 to 2 belong to index 255, bytes 3 to 5 to index 0, and the last triple to index
        // 254. Indexes a short table does not reach stay black.
        const size_t index = t == 0 ? 255 : t - 1;  // the first triple is index 255
        rgb[index] = {table[3 * t], table[3 * t + 1], table[3 * t + 2]};
    }
    std::array<int32_t, 256> map{};
    map.fill(-1);
    for (size_t k = 0; k < 256; ++k) COLORS::RGBTOHSV(rgb[k][0], rgb[k][1], rgb[k][2], dgn[k]);
    COLORS::NEARCOL(dgn, COLORS::Palette{pens, 0}, map);
    // An entry still at -1 after NEARCOL falls back to pen 0, so the map can be used as pen
    // numbers without further tests.
    for (auto& m : map) m = std::max(m, 0);
    DGNIMPORT.colourMap = map;
    // The table for the user: every DGN colour with the pen chosen.
    std::string out;
    int32_t sp = 0, blk = 0;
    TLV::FILENAME("geoout", out, sp, blk, status);
    if (status > 0) return CATERR("colortable");
    out = FIXEDTEXT::trimRight(out);
    if (out.empty() || out.back() != INSTALL.pathSeparator) out += INSTALL.pathSeparator;
    const std::string file = out + "isoline" + INSTALL.pathSeparator + "dgncolord.tab";
    // Heading lines start with a star, which the reading loop below skips. After index and pen
    // come the drawing's red, green and blue and then the pen's; these six are information only
    // and are not read back.
    std::string text = "*                 nur zur Information\r\n*                 dgncolor    tlvcolor\r\n"
                       "* dgncol tlvcol   r   g   b   r   g   b\r\n*\r\n";
    for (size_t k = 0; k < 256; ++k) {
        const Rgb8 p = programColour(map[k]);
        char line[80];
        std::snprintf(line, sizeof line, "%7zu%7d  %4d%4d%4d%4d%4d%4d", k, map[k], rgb[k][0], rgb[k][1], rgb[k][2],
                      p.r, p.g, p.b);
        text += std::string(line) + "\r\n";
    }
    if (!SAFEFILE::writeFile(file, text)) {
        CatValues v;
        v.a(FIXEDTEXT::fit(file, 64), 64);
        CATMESS("GEOISOL", 30, v, status);
        if (status <= 0) status = 1;
        return CATERR("colortable");
    }
    const bool english = INSTALL.language == 1;
    // The German literal is split after the escape because c is a hexadecimal digit and would
    // otherwise be taken as part of it.
    if (!TLV::DAFFIRM(english ? "dgncolord.tab written, edit this file?"
                              : "dgncolord.tab geschrieben, m\xF6" "chten Sie dgncolord.tab redigieren?",
                      2))
        return;
    if (!TLV::DAFFIRM(english ? "Has dgncolord.tab been changed?" : "Wurde dgncolord.tab ge\xE4ndert?", 2)) return;
    // The edited table: a DGN colour index and its pen on every line.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '*') continue;
        std::string rest = line;
        int32_t index = 0, pen = 0, f1 = 0, f2 = 0;
        GEOINT(rest, index, f1);
        GEOINT(rest, pen, f2);
        // Lines without two leading numbers are passed over, and an index the file no longer lists
        // keeps its automatic pen.
        if (f1 != 0 || f2 != 0) continue;
        // An out-of-range number ends the import with status 1; the pens from the lines above it
        // have already been taken over.
        if (pen < 0 || pen > 91 || index < 0 || index > 255) {
            TLV::DAFFIRM(pen < 0 || pen > 91 ? "dgncolor.tab: tlvcol out of range" : "dgncolor.tab: dgncol out of range", 1);
            status = 1;
            return CATERR("colortable");
        }
        DGNIMPORT.colourMap[static_cast<size_t>(index)] = pen;
    }
}

namespace {

// Walks the elements once without writing, for their extent (im.xmin
// ... im.ymax), and puts the walk back where it began; the walk that
// writes reports what it cannot read.
void measureElements(Import& im, DGNLIB::DgnInfo& info) {
    // A local status: a failure here merely ends the measuring, and the extent then covers the
    // elements up to that point.
    int32_t status = 0;
    const size_t start = info.offset;
    const int32_t next = info.nextElement;
    const std::string lastLayer = DGNIMPORT.lastLayer;
    im.measuring = true;
    for (;;) {
        int32_t type = 0, level = 0;
        if (!DGNLIB::DGNLOADRAWELEMENT(info, type, level)) break;
        const Element e{info.element};
        if (e.word(1) == 0) break;
        try {
            if (!element(im, e, type, level, status)) break;
        } catch (const Damaged&) {
            break;
        }
    }
    im.measuring = false;
    im.element = 0;
    im.layerChanged = false;
    DGNIMPORT.lastLayer = lastLayer;
    info.offset = start;
    info.nextElement = next;
}

}  // namespace

void DGNTOLIN(std::string_view output, std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    const std::string name = FIXEDTEXT::trimRight(DGNSET.importName);
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(name, std::ios::binary);
        if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A read error drops what was read, so it ends in the same message as a file that cannot
        // be opened. Two bytes are the least, since the type byte is tested next.
        if (!in.good() && !in.eof()) bytes.clear();
        if (!in || bytes.size() < 2) {
            readFailed(name, status);
            return CATERR("dgntolin");
        }
    }
    // Only a drawing that begins with its design-file header is read.
    if (bytes[1] != 9) {
        // The user is told and nothing is written; status stays 0.
        TLV::DAFFIRM(INSTALL.language == 1 ? "It is not a DGN(V7)-File" : "Dies ist kein DGN(V7)-File", 1);
        return;
    }
    // A drawing's colour numbers name the colours of its own colour table;
    // a drawing without one (as GDAL writes them) names colours the import
    // does not know, and its elements are drawn black, never in the white
    // of colour 0 nor by the table of a drawing imported before.
    DGNIMPORT.colourMap.fill(1);
    Import im;
    im.output = FIXEDTEXT::trimRight(output);
    im.x = x;
    im.y = y;
    im.drawing = name;
    auto fail = [&] {
        // A failure in put is known only to im.status, so it is copied over unless element() has
        // already set a status. A line file still open is abandoned, so that no half-written
        // drawing is completed.
        if (status <= 0) status = im.status > 0 ? im.status : 1;
        if (TLV::lineFileOpen()) TLV::abandonLineFile();
        CATERR("dgntoli7");
        CATERR("dgntolin");
    };
    auto damaged = [&] {
        readFailed(name, status);
        fail();
    };
    // Comes before both walks, since elementValue and the text heights depend on what it sets.
    readLevels(name);
    const size_t cut = name.find_last_of(INSTALL.pathSeparator);
    const std::string caption = cut == std::string::npos ? std::string() : FIXEDTEXT::fit("Read " + name.substr(cut + 1), 32);
    if (!caption.empty()) TLV::GEOWORK(caption, 0.0f);
    DGNLIB::DgnInfo info;
    // The bytes are moved, so from here on only info.bytes holds the file. The walk starts at
    // offset 0 without DGNOPEN, which would already have loaded the header.
    info.bytes = std::move(bytes);
    int32_t type = 0, level = 0;
    // The design-file header: its fields up to byte 1264.
    if (!DGNLIB::DGNLOADRAWELEMENT(info, type, level) || info.element.size() < 1264) return damaged();
    {
        // h looks into the walk's buffer, so all header fields have to be read before
        // measureElements loads other elements there. The length test above covers the last field,
        // the real at bytes 1256 to 1263, so none of these reads can throw outside a try.
        const Element h{info.element};
        im.threeD = (h.byte(1214) & 64) != 0;
        im.origin[0] = h.real(620);
        im.origin[1] = h.real(624);
        im.origin[2] = h.real(628);
        // Units per master unit: 10 positions per subunit and 1000 subunits per master unit give
        // 10000. The product is formed unsigned because signed overflow is undefined; a result of
        // 0 or below is refused next, as every coordinate is divided by it.
        im.uor = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(h.int32(556)) *
                                                          static_cast<uint32_t>(h.int32(558))));
        if (!(im.uor > 0.0f)) return damaged();
        DGNIMPORT.uor = im.uor;
        DGNDEV.threeD = im.threeD;
        DGNDEV.scale = im.uor;
        DGNDEV.origin = {im.origin[0], im.origin[1], im.origin[2]};
        double xmin = (h.int32(28) - im.origin[0]) / im.uor, ymin = (h.int32(30) - im.origin[1]) / im.uor;
        // Words 34 and 36 are sizes, not a second corner: with uor 1000 and origin 0, a low x of
        // 5000 and a width of 20000 give a frame from 5 to 25.
        double xmax = xmin + static_cast<float>(h.int32(34)) / im.uor;
        double ymax = ymin + static_cast<float>(h.int32(36)) / im.uor;
        // The frame: the design file's range, where it holds the elements;
        // else the elements' extent (GDAL's range lies 14,000 km from its
        // elements).
        measureElements(im, info);
        // The sizes pass through float and are rounded, so elements on the edge of the range may
        // seem to lie just outside. For a drawing 2000 wide the tolerance is 0.002.
        const double slack = 1.0e-6 * std::max({1.0, std::fabs(xmax - xmin), std::fabs(ymax - ymin)});
        const bool holds = im.xmin >= xmin - slack && im.xmax <= xmax + slack && im.ymin >= ymin - slack &&
                           im.ymax <= ymax + slack;
        // Without any measured point xmin is still above xmax, and the header's range stays.
        if (im.xmin <= im.xmax && im.ymin <= im.ymax && !holds) {
            xmin = im.xmin;
            xmax = im.xmax;
            ymin = im.ymin;
            ymax = im.ymax;
            // A single point or a straight level line has no extent in one direction; the added
            // unit keeps the frame open and the character height above 0.
            if (xmax == xmin) xmax = xmin + 1.0;
            if (ymax == ymin) ymax = ymin + 1.0;
        }
        DGNIMPORT.window[0] = xmin;
        DGNIMPORT.window[1] = xmax;
        DGNIMPORT.window[2] = ymin;
        DGNIMPORT.window[3] = ymax;
        TLV::DRAW.plan = TLV::WorldWindow{xmin, xmax, ymin, ymax};
        TLV::DRAW.charHeight = static_cast<float>((ymax - ymin) / 100.0);
        // The frame opens the output.
        const double fx[5] = {xmin, xmax, xmax, xmin, xmin}, fy[5] = {ymin, ymin, ymax, ymax, ymin};
        // Five points close the rectangle on its first corner. It is written as element 0, the
        // number a refused coordinate of the header is reported with.
        std::copy(fx, fx + 5, x.begin());
        std::copy(fy, fy + 5, y.begin());
        if (!im.put(5, 1, -1.0e38f, 0, 0, 0, "i")) return fail();
        // Without a scale from the level file, 3.5 times the longer side goes to GEOSCALI: a
        // drawing 200 wide starts from 700. It has to be set before the walk, because text heights
        // are divided by it.
        if (TLV::DRAW.plotScale == 0) {
            auto scale = static_cast<int32_t>(std::lround(std::max(xmax - xmin, ymax - ymin) * 3.5));
            TLV::GEOSCALI(scale);
            TLV::DRAW.plotScale = scale;
        }
    }
    // The elements.
    const auto total = static_cast<float>(std::max<size_t>(info.bytes.size() / 2, 1));
    for (;;) {
        if (!caption.empty())
            TLV::GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(info.offset / 2) / total);
        if (!DGNLIB::DGNLOADRAWELEMENT(info, type, level)) {
            // The end-of-design word ends the walk; anything else is damage.
            const bool end = info.offset + 2 <= info.bytes.size() && info.bytes[info.offset] == 255 &&
                             info.bytes[info.offset + 1] == 255;
            if (!end) return damaged();
            break;
        }
        const Element e{info.element};
        ++im.element;
        // An element with an empty body also ends the walk, without an error.
        if (e.word(1) == 0) break;
        if ((info.element[1] & 128) != 0) {
            char trace[64];
            std::snprintf(trace, sizeof trace, "%zu u: 1", info.elementOffset);
            CONSOLE::writeLine(trace);
        }
        // Level 0 has a blank name. Levels 1 to 49 use entries 0 to 48, and level 63 is cut to 50
        // and so uses entry 49.
        const std::string layer = level == 0 ? std::string(32, ' ')
                                             : DGNIMPORT.levels[static_cast<size_t>(std::min(level, 50) - 1)];
        if (layer != DGNIMPORT.lastLayer) {
            DGNIMPORT.lastLayer = layer;
            im.layerChanged = true;
        }
        try {
            if (!element(im, e, type, level, status)) {
                if (status == 4) {
                    if (TLV::lineFileOpen()) TLV::abandonLineFile();
                    CATERR("dgntoli7");
                    CATERR("dgntolin");
                    return;
                }
                return fail();
            }
        } catch (const Damaged&) {
            return damaged();
        }
    }
    if (!caption.empty()) TLV::GEOWORK(caption, 100.0f);
    int32_t p = 0;
    // The closing call has a blank name and no points. A failure here still counts, and the file
    // is abandoned if it is open.
    TLV::ISOBLNWT(" ", 0, p, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status > 0) return fail();
    TLV::DAFFIRM(TLV::shownName(im.output) + (INSTALL.language == 1 ? " saved" : " gespeichert"), 1);
}

void ISOLINDL(std::string_view name, bool top, bool lin, bool peg, int32_t& status) {
    status = 0;
    std::string stem = FIXEDTEXT::trimRight(name);
    // Four characters are taken off as the extension, so plan.lin gives the stem plan; a shorter
    // name is kept whole.
    stem = stem.size() >= 4 ? stem.substr(0, stem.size() - 4) : stem;
    for (const char* ext : {".top", ".arr", ".lin", ".bln", ".res", ".wlk", ".peg", ".pof", ".lab", ".leg", ".edt",
                            ".edm", ".bls"}) {
        const std::string e = ext;
        // The three flags hold back only their own extension; files with the other ten are deleted
        // on every call.
        if ((e == ".top" && !top) || (e == ".lin" && !lin) || (e == ".peg" && !peg)) continue;
        std::error_code ec;
        fs::remove(stem + e, ec);
        // A file that does not exist is no error for remove, so only a real failure comes here. It
        // ends the loop, leaving the files of the later extensions in place.
        if (ec) {
            CatValues v;
            v.a(FIXEDTEXT::fit(stem + e, 64), 64);
            CATMESS("GRAPHIK", 20, v, status);
            if (status <= 0) status = 1;
            return CATERR("isolindl");
        }
    }
}

}  // namespace PLOTDEV

VELDRA_SUBSYSTEM(dgn_import, PLOTDEV::resetDgnImport)
