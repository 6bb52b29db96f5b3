/*
 * Turns a DXF drawing, or a list of drawings, into line files. DXFTOLIN takes one drawing at a
 * time: it reads the whole file as code and value pairs, recodes the texts, indexes layers, blocks
 * and the entity range, and lets a Converter turn the entities into Elements held in memory. The
 * elements are then checked, measured and passed to ISOBLNWT, which keeps one file open between
 * calls, so the frame must come first and the closing call last. Recoding has to precede indexing,
 * and without a given scale the conversion may run twice, because pens and text sizes depend on
 * it. Blocks are referred to by index into the pair vector, which must therefore not change in
 * length once indexed.
 */
#include "dxftolin.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "gis_files.h"
#include "toolbox/util/tlv_coordinates.h"
#include "toolbox/util/colors.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/plotdev/grnprim.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_files.h"

namespace DXFIMPORT {

// Outlives a single DXFTOLIN call: the notice about nested blocks is remembered here, so neither
// the second conversion of a drawing nor the next drawing of a list repeats it.
DxfImportState DXFSTATE;

void resetDxfImport() {
    DXFSTATE = DxfImportState{};
}

namespace {

using GIS::afterSeparator;
using GIS::english;
using GIS::nameMessage;
using GIS::replaceLast3;

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// Stands for an element without an elevation. elevation() returns it for height 0 and for labelled
// contours, and the frame carries it as the default of Element::value; the list file written at
// the end spells the same number as text.
constexpr float kNoValue = -1.0e38f;
// The farthest a chord of an arc, a circle or a polyline's bulge lies from
// the curve it draws, in the drawing's units (metres of a map).
constexpr double kChordTolerance = 0.01;
// The chords of a curve at most: 10,000 (a radius up to about 1,000 km
// keeps the tolerance).
constexpr int32_t kMaxChords = 10000;

// The number of equal chords that keep a sweep (radians) of a curve of
// radius r, drawn stretched by up to the factor, within the tolerance.
int32_t chordsOf(double r, double sweep, double stretch) {
    const double R = std::fabs(r) * std::max(stretch, 1.0e-12);
    const double a = std::fabs(sweep);
    // Both tests are negated so that NaN also ends here with a single chord. A curve whose radius
    // is within the tolerance needs no more than that either.
    if (!(R > kChordTolerance) || !(a > 0.0)) return 1;
    // A chord spanning the angle s lies R(1 - cos(s/2)) from its arc at the middle; solved for s
    // at the tolerance. With R = 10 a step is about 0.0895 radians, so a full circle of 6.283
    // gives 70.24 and is drawn with 71 chords.
    const double step = 2.0 * std::acos(1.0 - kChordTolerance / R);
    // The tiny deduction keeps a rounding error from adding a chord where the division comes out
    // even.
    const double n = std::ceil(a / step - 1.0e-9);
    // Clamped while still a double: for a huge radius the step becomes 0 and the quotient
    // infinite, which must not reach the integer cast.
    return static_cast<int32_t>(std::clamp(n, 1.0, static_cast<double>(kMaxChords)));
}

std::string trimBoth(std::string_view s) { return std::string(FIXEDTEXT::trimmedBothView(s)); }

struct Pair {
    // The value is kept as read, blanks included; whoever needs a name or a number trims it. That
    // way a TEXT entity keeps its leading blanks.
    int32_t code = 0;
    std::string value;
};

// Reads the whole drawing as group pairs; false on a read failure, a code
// that is no integer or a drawing without its (0, "EOF") pair.
bool readPairs(const std::string& path, std::vector<Pair>& pairs) {
    // Opened as binary, so the carriage return of a DOS line end is taken off by hand below and
    // files with either line end read alike.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string code, value;
    auto line = [&](std::string& s) {
        if (!std::getline(in, s)) return false;
        if (!s.empty() && s.back() == '\r') s.pop_back();
        return true;
    };
    while (line(code)) {
        const std::string c = trimBoth(code);
        if (c.empty() && in.peek() == EOF) break;
        int32_t n = 0;
        const auto r = std::from_chars(c.data(), c.data() + c.size(), n);
        // The whole line must be the number: "10x" stops the parse before the end and refuses the
        // file, as does a code without a value line after it.
        if (r.ec != std::errc() || r.ptr != c.data() + c.size() || !line(value)) return false;
        pairs.push_back({n, value});
        if (n == 0 && trimBoth(value) == "EOF") return true;
    }
    // The lines ran out before the closing pair, so a drawing cut off in transfer is refused
    // instead of converted in part.
    return false;
}

// A group's number; 0 for a text that is none. A number that is no finite
// value ("nan", "inf", 1e400) is NaN, so that a coordinate of it refuses
// the drawing rather than being drawn at 0.
double number(const std::string& v) {
    const std::string t = trimBoth(v);
    double d = 0.0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
    if (r.ec == std::errc::result_out_of_range) return std::nan("");
    // The end of the parse is not compared with the end of the text, so "12.5 m" counts as 12.5
    // while a text that starts with no number counts as 0.
    if (r.ec != std::errc()) return 0.0;
    return std::isfinite(d) ? d : std::nan("");
}
int32_t integer(const std::string& v) {
    const double d = number(v);
    // The bound keeps the rounded value within 32 bits, and since a comparison with NaN is false,
    // NaN becomes 0 here. Going through number() lets "70.0" pass as 70.
    return std::fabs(d) < 2e9 ? static_cast<int32_t>(std::lround(d)) : 0;
}

// The RGB colour of an AutoCAD colour index: 1 to 9 fixed, 10 to 249 the
// hue circle in steps of 15 degrees, five values, full and half saturation,
// 250 to 255 greys.
std::array<int32_t, 3> aciColour(int32_t i) {
    static const std::array<int32_t, 3> fixed[10] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0},
                                                     {0, 255, 0},   {0, 255, 255}, {0, 0, 255},
                                                     {255, 0, 255}, {255, 255, 255}, {132, 130, 132},
                                                     {198, 195, 198}};
    if (i >= 1 && i <= 9) return fixed[i];
    if (i >= 250 && i <= 255) {
        static const int32_t grey[6] = {49, 90, 132, 173, 214, 255};
        return {grey[i - 250], grey[i - 250], grey[i - 250]};
    }
    // The tens of k choose the hue, the units the brightness in pairs, and an odd k halves the
    // saturation. Index 93: k = 83, hue 8 * 15 = 120 degrees, level 0.8, saturation 0.5, so c =
    // 0.4 and m = 0.4, which gives (102, 204, 102).
    const int32_t k = std::clamp(i, 10, 249) - 10;
    const double hue = (k / 10) * 15.0;
    static const double levels[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
    const double v = levels[(k % 10) / 2], s = k % 2 == 0 ? 1.0 : 0.5;
    const double h = hue / 60.0, c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    if (h < 1) { r = c; g = x; }
    else if (h < 2) { r = x; g = c; }
    else if (h < 3) { g = c; b = x; }
    else if (h < 4) { g = x; b = c; }
    else if (h < 5) { r = x; b = c; }
    else { r = c; b = x; }
    auto byte = [&](double u) { return static_cast<int32_t>(std::lround((u + m) * 255.0)); };
    return {byte(r), byte(g), byte(b)};
}

// Pen palette positions of the colour indexes 0..255.
const std::array<int32_t, 256>& penOfColour() {
    // Built on the first call and kept from then on, so the search for the nearest pen runs once
    // for the 256 indexes, not for every entity.
    static const std::array<int32_t, 256> table = [] {
        std::vector<COLORS::Hsv> pens(90), aci(256);
        for (int32_t k = 0; k < 90; ++k) {
            const PLOTDEV::Rgb8 c = PLOTDEV::programColour(k);
            COLORS::RGBTOHSV(c.r, c.g, c.b, pens[static_cast<size_t>(k)]);
        }
        for (int32_t k = 0; k < 256; ++k) {
            const auto c = aciColour(k);
            COLORS::RGBTOHSV(c[0], c[1], c[2], aci[static_cast<size_t>(k)]);
        }
        std::array<int32_t, 256> map{};
        map.fill(-1);
        COLORS::NEARCOL(aci, COLORS::Palette{pens, 0}, map);
        // An entry still at -1 after the search becomes pen 0, so that no negative pen leaves the
        // table.
        for (auto& p : map) p = std::max(p, 0);
        map[7] = 1;  // white on the screen, black on paper: drawn black
        // Index 0 does arrive here: an insertion with colour 0 hands it on through
        // Placement::colour to the entities of its block that take their colour from the block.
        map[0] = 1;
        return map;
    }();
    return table;
}

// The defaults also serve a layer that the drawing uses but never defines, see layerOf().
struct Layer {
    int32_t colour = 7;
    bool continuous = true;
};

// A half-open range of indexes into Drawing::pairs, from the first entity after the block's head
// up to its ENDBLK pair. Indexes are enough because the vector keeps its length after reading.
struct Block {
    size_t first = 0, end = 0;  // pairs of its entities
    double baseX = 0, baseY = 0;
};

// The placement of a block's entities: p' = M p + t.
struct Placement {
    // False for the drawing's own entities, true inside an expanded block. Besides skipping the
    // arithmetic it tells attributes() whether there is a block to inherit from and insert()
    // whether the insertion is nested.
    bool active = false;
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    double rotation = 0, scaleY = 1;
    int32_t colour = 7;  // for BYBLOCK
    std::string layer;
    void apply(double& x, double& y) const {
        if (!active) return;
        // Both results are computed before either argument is overwritten, since the second needs
        // the old x too.
        const double u = a * x + b * y + tx, v = c * x + d * y + ty;
        x = u;
        y = v;
    }
    // The most a length of the block grows when placed.
    double stretch() const {
        if (!active) return 1.0;
        // The columns of M are the images of the two unit axes. insert() builds M as a rotation
        // times a scaling, so the columns stay at right angles and the longer one is the largest
        // stretch: factors 2 and -3 give 3.
        return std::max(std::hypot(a, c), std::hypot(b, d));
    }
};

// Holds what one ISOBLNWT call writes, plus the layer that decides about a marker before it. Kind
// 0 is a line, 1 a closed polyline or filled solid, 3 a text; x and y must have equal length.
struct Element {
    int32_t pen = 1, colour = 1, style = 1, kind = 0;
    float value = kNoValue;
    std::string text = " ", layer;
    std::vector<double> x, y;
};

// The drawing's texts in the tool box's Windows-1252: from AC1021 (R2007)
// on a DXF file holds UTF-8, before that the code page of $DWGCODEPAGE
// (DOS850 converted, the ANSI code pages taken as Windows-1252), and any
// version may write a character as "\U+XXXX". Every text and name group
// is converted; the count of characters Windows-1252 cannot hold ("?").
int32_t textsInToolboxCodePage(std::vector<Pair>& pairs) {
    std::string version, codePage;
    for (size_t k = 0; k + 1 < pairs.size(); ++k) {
        // The search ends with the first section, so a pair further down that looks like one of
        // these variables has no effect.
        if (pairs[k].code == 0 && trimBoth(pairs[k].value) == "ENDSEC") break;
        if (pairs[k].code != 9) continue;
        const std::string var = trimBoth(pairs[k].value);
        if (var == "$ACADVER" && pairs[k + 1].code == 1) version = trimBoth(pairs[k + 1].value);
        if (var == "$DWGCODEPAGE" && pairs[k + 1].code == 3) codePage = FIXEDTEXT::lowerCopy(trimBoth(pairs[k + 1].value));
    }
    // Version names have six characters, so comparing them as text orders them properly: "AC1015"
    // < "AC1021" < "AC1032". A missing or odd version counts as the older, code page kind.
    const bool utf8 = version.size() == 6 && version.compare(0, 2, "AC") == 0 && version >= "AC1021";
    const bool dos850 = !utf8 && codePage.find("850") != std::string::npos;
    int32_t unheld = 0;
    for (Pair& p : pairs) {
        // Layer, block and line type names are among these codes. They are recoded at their
        // definition and at their use alike, so the lookups by name still match afterwards.
        const bool text = (p.code >= 1 && p.code <= 8) || (p.code >= 300 && p.code <= 309) || p.code == 999 ||
                          (p.code >= 1000 && p.code <= 1009);
        if (!text) continue;
        const bool high = std::any_of(p.value.begin(), p.value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        // Plain ASCII without an escape reads the same in all the code pages concerned, so most
        // pairs need no copy.
        if (!high && p.value.find("\\U+") == std::string::npos && p.value.find("\\u+") == std::string::npos) continue;
        std::string u = utf8 ? p.value : dos850 ? CONSOLE::cp850ToUtf8(p.value) : CONSOLE::cp1252ToUtf8(p.value);
        // "\U+XXXX": the character of the code point, as UTF-8.
        for (size_t at = 0; (at = u.find("\\", at)) != std::string::npos;) {
            // The length is tested first because the other conditions read up to six characters
            // beyond the backslash. A backslash that starts no complete escape stays in the text,
            // and the search goes on behind it.
            if (at + 7 > u.size() || (u[at + 1] != 'U' && u[at + 1] != 'u') || u[at + 2] != '+' ||
                !std::all_of(u.begin() + static_cast<std::ptrdiff_t>(at + 3), u.begin() + static_cast<std::ptrdiff_t>(at + 7),
                             [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
                ++at;
                continue;
            }
            const auto cp = static_cast<uint32_t>(std::stoul(u.substr(at + 3, 4), nullptr, 16));
            std::string c;
            // Four hex digits reach FFFF at most, so three UTF-8 bytes suffice. "\U+00FC" has the
            // code point FC, becomes C3 BC here and the single byte FC after the conversion below.
            if (cp < 0x80) {
                c = std::string(1, static_cast<char>(cp));
            } else if (cp < 0x800) {
                c = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
            } else {
                c = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (cp & 0x3F))};
            }
            u.replace(at, 7, c);
            // Continues behind the inserted character. If the escape stood for a backslash itself,
            // it would otherwise be taken as the start of another escape together with the text
            // after it.
            at += c.size();
        }
        const std::string ansi = CONSOLE::utf8ToCp1252(u);
        const auto marks = [](const std::string& t) { return std::count(t.begin(), t.end(), '?'); };
        // Question marks that the text already had are subtracted, so "Wo?" adds nothing to the
        // count.
        unheld += static_cast<int32_t>(std::max<std::ptrdiff_t>(0, marks(ansi) - marks(u)));
        p.value = ansi;
    }
    return unheld;
}

// The extent starts inverted at +-1e38, which DXFTOLIN recognises as not given. Without an
// ENTITIES section the entity range stays empty and the conversion yields no elements.
struct Drawing {
    std::vector<Pair> pairs;
    std::map<std::string, Layer> layers;
    std::map<std::string, Block> blocks;
    bool fillMode = false;
    double hxmin = 1e38, hymin = 1e38, hxmax = -1e38, hymax = -1e38;
    size_t entitiesFirst = 0, entitiesEnd = 0;
};

// Converts the entities for one scale; a second scale takes a fresh Converter. DXFTOLIN fills the
// fields by position in braces, so their order must not change without that call.
struct Converter {
    Drawing& dw;
    double scale = 0;
    bool contoursLabelled = false;
    std::vector<Element> elements;
    bool unknownBlock = false;
    std::string missingBlock;

    Layer layerOf(const std::string& name) const {
        const auto it = dw.layers.find(name);
        return it == dw.layers.end() ? Layer{} : it->second;
    }

    // The entities of pairs first..end (each starting at a code 0).
    void entities(size_t first, size_t end, const Placement& place) {
        size_t i = first;
        while (i < end) {
            if (dw.pairs[i].code != 0) {
                ++i;
                continue;
            }
            const std::string type = trimBoth(dw.pairs[i].value);
            size_t j = i + 1;
            while (j < end && dw.pairs[j].code != 0) ++j;
            if (type == "POLYLINE") {
                // The vertices of a POLYLINE follow as entities of their own up to SEQEND, so the
                // whole run is handed over as one piece: i + 1 to j is the head, j to k the
                // vertices. If SEQEND is absent, the run goes to the end of the range.
                size_t k = j;
                while (k < end && !(dw.pairs[k].code == 0 && trimBoth(dw.pairs[k].value) == "SEQEND")) ++k;
                polyline(i + 1, j, k, end, place);
                i = k < end ? k + 1 : end;
                continue;
            }
            if (type == "INSERT") {
                insert(i + 1, j, place);
                // One undefined block refuses the whole drawing, so the rest need not be
                // converted; DXFTOLIN reads the flag and the name after the call.
                if (unknownBlock) return;
            } else {
                entity(type, i + 1, j, place);
            }
            i = j;
        }
    }

    // Common pairs: layer (8), colour (62), line type (6).
    struct Common {
        // These are the values of an entity that names none of them: layer "0", and colour and
        // line type taken from the layer, for which 256 is the colour's code.
        std::string layer = "0";
        int32_t aci = 256;
        std::string lineType = "BYLAYER";
    };
    // True means the pair is used up, which lets the callers skip it before they look at the codes
    // of their own entity type.
    static bool common(const Pair& p, Common& c) {
        if (p.code == 8) c.layer = trimBoth(p.value);
        else if (p.code == 62) c.aci = integer(p.value);
        else if (p.code == 6) c.lineType = trimBoth(p.value);
        else return false;
        return true;
    }
    void attributes(const Common& c, const Placement& place, Element& e) const {
        std::string layer = c.layer;
        // The layer has to be settled first, since colour and line type are looked up by it. An
        // entity on layer "0" of a block inserted on layer "ROAD" is written to "ROAD" and, with
        // colour 256, gets the colour of "ROAD".
        if (place.active && layer == "0") layer = place.layer;
        e.layer = layer;
        int32_t aci = c.aci;
        if (aci == 256) aci = layerOf(layer).colour;
        else if (aci == 0) aci = place.active ? place.colour : 7;
        aci = std::abs(aci);
        // The clamp keeps a colour number beyond the table, 300 for instance, within it as 255.
        e.colour = penOfColour()[static_cast<size_t>(std::clamp(aci, 0, 255))];
        std::string lt = c.lineType;
        bool continuous = true;
        // A line type taken from the block stays continuous. Among the named ones "continuous"
        // gives style 1 and every other name the one broken style 2.
        if (lt == "BYLAYER") continuous = layerOf(layer).continuous;
        else if (lt != "BYBLOCK") continuous = FIXEDTEXT::lowerCopy(lt) == "continuous";
        e.style = continuous ? 1 : 2;
    }
    float elevation(double z) const {
        // Height 0 is taken as no height. Contours whose labels are already in the drawing get no
        // value either.
        return contoursLabelled || z == 0.0 ? kNoValue : static_cast<float>(z);
    }
    int32_t widthClass(double w) const {
        // One millimetre on paper in metres of the map. At 1:1000 it is 1 m, so a width of 0.4
        // falls into class 3; at 1:2000 it is 2 m and the same width is class 1. The tests run
        // from wide to narrow because the first hit decides.
        const double f = scale * 0.001;
        if (w >= 2 * f) return 7;
        if (w >= 1.5 * f) return 6;
        if (w >= f) return 5;
        if (w >= 0.5 * f) return 4;
        if (w >= 0.35 * f) return 3;
        if (w >= 0.25 * f) return 2;
        return w >= 0.1 * f ? 1 : 0;
    }
    void add(Element e, const Placement& place) {
        // The one place where lines and areas move from block to map coordinates. Whatever comes
        // here must still be unplaced, which is why a text, placed by entity() itself, goes
        // straight into the list.
        for (size_t k = 0; k < e.x.size(); ++k) place.apply(e.x[k], e.y[k]);
        // An element without points must not get into the list: for the writer a point count of 0
        // is a layer marker or the closing of the file.
        if (e.x.empty()) return;
        elements.push_back(std::move(e));
    }
    // The points of a polyline with the arcs of its bulges (the bulge of a
    // vertex, the tangent of a quarter of the arc's angle, positive
    // counter-clockwise, bends the segment to the next vertex; in a closed
    // polyline the last one bends the segment back to the first): each arc
    // drawn through its points within the chord tolerance.
    static void withBulges(Element& e, const std::vector<double>& bulges, bool closed, double stretch) {
        const size_t n = e.x.size();
        bool any = false;
        for (size_t k = 0; k < std::min(n, bulges.size()); ++k) any = any || bulges[k] != 0.0;
        if (!any) return;
        std::vector<double> x, y;
        for (size_t k = 0; k < n; ++k) {
            x.push_back(e.x[k]);
            y.push_back(e.y[k]);
            const double b = k < bulges.size() ? bulges[k] : 0.0;
            // The segment stays straight for a bulge that is no finite number, and at the last
            // vertex of an open polyline, which has no next vertex to bend towards.
            if (b == 0.0 || !std::isfinite(b) || (k + 1 == n && !closed)) continue;
            const size_t m = k + 1 == n ? 0 : k + 1;
            const double dx = e.x[m] - e.x[k], dy = e.y[m] - e.y[k];
            const double c = std::hypot(dx, dy);
            if (!(c > 0.0)) continue;
            // The bulge is the tangent of a quarter of the angle. From (0,0) to (2,0) with bulge
            // 1: sweep pi, radius 1, offset 0, centre (1,0), start angle pi, so the arc runs
            // counter-clockwise below the chord through (1,-1).
            const double sweep = 4.0 * std::atan(b);
            const double r = c / (2.0 * std::sin(std::fabs(sweep) / 2.0));
            // The centre: left of the chord for a counter-clockwise arc.
            const double off = (1.0 - b * b) / (4.0 * b);
            const double cx = (e.x[k] + e.x[m]) / 2.0 - dy * off, cy = (e.y[k] + e.y[m]) / 2.0 + dx * off;
            const double start = std::atan2(e.y[k] - cy, e.x[k] - cx);
            const int32_t chords = chordsOf(r, sweep, stretch);
            // Both ends are left out: the start was added above, and the next vertex adds itself
            // in its own turn or, for the closing segment, is the first point that
            // polylineElement() repeats.
            for (int32_t j = 1; j < chords; ++j) {
                const double t = start + sweep * j / chords;
                x.push_back(cx + r * std::cos(t));
                y.push_back(cy + r * std::sin(t));
            }
        }
        e.x = std::move(x);
        e.y = std::move(y);
    }
    // A polyline's points, its width and flags, as an element.
    void polylineElement(Element e, double width, int32_t flags, const Placement& place,
                         const std::vector<double>& bulges = {}) {
        // Arcs are expanded in block coordinates, before add() places them, because an uneven
        // scaling turns a circle into an ellipse. The stretch makes the chords fine enough for the
        // placed size.
        withBulges(e, bulges, (flags & 1) != 0, place.stretch());
        if (e.x.size() >= 2 && e.x[0] == e.x[1] && e.y[0] == e.y[1]) {
            e.x.erase(e.x.begin());
            e.y.erase(e.y.begin());
        }
        if (e.x.empty()) return;
        if (width != 0.0) e.pen = widthClass(width);
        // Bit 1 marks a closed polyline. It becomes an area with style 0 and pen 1, whatever its
        // width and line type gave before, and its ring is closed by repeating the first point
        // unless the ends already agree.
        if ((flags & 1) != 0) {
            e.style = 0;
            e.kind = 1;
            e.pen = 1;
            if (e.x.size() > 1 && (e.x.front() != e.x.back() || e.y.front() != e.y.back())) {
                e.x.push_back(e.x.front());
                e.y.push_back(e.y.front());
            }
        }
        add(std::move(e), place);
    }

    void polyline(size_t head, size_t headEnd, size_t seqend, size_t end, const Placement& place) {
        Common c;
        Element e;
        double width = 0, z = 0;
        int32_t flags = 0;
        for (size_t k = head; k < headEnd; ++k) {
            const Pair& p = dw.pairs[k];
            if (common(p, c)) continue;
            // The first height other than 0 counts, whether from the head or from a vertex further
            // down; this is why the element's value is set after the vertices.
            if (p.code == 30 && z == 0.0) z = number(p.value);
            else if (p.code == 40) width = number(p.value);
            else if (p.code == 70) flags = integer(p.value);
        }
        attributes(c, place, e);
        std::vector<double> bulges;
        for (size_t k = headEnd; k < std::min(seqend, end); ++k) {
            const Pair& p = dw.pairs[k];
            if (p.code == 0) continue;
            // Code 10 opens a vertex and adds to all three vectors, which keeps them equally long;
            // 20 and 42 then fill in the newest vertex. A 20 or 42 before any 10 is ignored.
            if (p.code == 10) {
                e.x.push_back(number(p.value));
                e.y.push_back(0.0);
                bulges.push_back(0.0);
            } else if (p.code == 20 && !e.y.empty()) {
                e.y.back() = number(p.value);
            } else if (p.code == 30 && z == 0.0) {
                z = number(p.value);
            } else if (p.code == 42 && !bulges.empty()) {
                bulges.back() = number(p.value);
            }
        }
        e.value = elevation(z);
        polylineElement(std::move(e), width, flags, place, bulges);
    }

    // The points of the circle of the centre and radius from the start
    // angle counter-clockwise to the end angle (a circle from 0 to 360
    // degrees, closed on its first point), both ends exact and equal
    // chords between them within the chord tolerance of the curve as the
    // placement stretches it.
    static void arcPoints(double cx, double cy, double r, double start, double endAngle, bool circle, double stretch,
                          Element& e) {
        auto point = [&](double deg) {
            e.x.push_back(cx + r * std::cos(deg * kDegree));
            e.y.push_back(cy + r * std::sin(deg * kDegree));
        };
        double stop = 360.0;
        if (circle) {
            start = 0.0;
        } else {
            // Brings start into 0 to 360 and stop behind it by at most one turn. An arc from 350
            // to 10 ends at 370 and sweeps 20 degrees; equal angles, such as the defaults 0 and
            // 360, give the full circle.
            start = std::fmod(start, 360.0);
            if (start < 0) start += 360.0;
            stop = std::fmod(endAngle, 360.0);
            if (stop < 0) stop += 360.0;
            if (stop <= start) stop += 360.0;
        }
        const int32_t chords = chordsOf(r, (stop - start) * kDegree, stretch);
        point(start);
        for (int32_t k = 1; k < chords; ++k) point(start + (stop - start) * k / chords);
        if (circle) {
            // The first point is copied, not computed again at 360 degrees, where rounding could
            // leave the ring open by a trace.
            e.x.push_back(e.x.front());
            e.y.push_back(e.y.front());
        } else {
            point(stop);
        }
    }

    void entity(const std::string& type, size_t first, size_t end, const Placement& place) {
        Common c;
        Element e;
        // Code 1n goes to v[2n] and code 2n to v[2n + 1], so 13 and 23 fill v[6] and v[7].
        double v[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // 10, 20, 11, 21, 12, 22, 13, 23
        double z = 0, radius = 0, a50 = 0, a51 = 360, width = 0, height = -1;
        int32_t flags = 0;
        std::string text;
        std::vector<double> bulges;
        if (type != "LINE" && type != "LWPOLYLINE" && type != "SOLID" && type != "CIRCLE" && type != "ARC" &&
            type != "TEXT")
            return;
        for (size_t k = first; k < end; ++k) {
            const Pair& p = dw.pairs[k];
            if (common(p, c)) continue;
            const int32_t g = p.code;
            if (type == "LWPOLYLINE") {
                // Handled apart because here the codes 10 and 20 repeat for each vertex, while in
                // the other types each belongs to one fixed point. The constant width is 43 and
                // the height 38.
                if (g == 10) {
                    e.x.push_back(number(p.value));
                    e.y.push_back(0.0);
                    bulges.push_back(0.0);
                } else if (g == 20 && !e.y.empty()) {
                    e.y.back() = number(p.value);
                } else if (g == 42 && !bulges.empty()) {
                    bulges.back() = number(p.value);
                } else if (g == 38 && z == 0.0) {
                    z = number(p.value);
                } else if (g == 43) {
                    width = number(p.value);
                } else if (g == 70) {
                    flags = integer(p.value);
                }
                continue;
            }
            if (g >= 10 && g <= 13) v[2 * (g - 10)] = number(p.value);
            else if (g >= 20 && g <= 23) v[2 * (g - 20) + 1] = number(p.value);
            else if (g == 30 && z == 0.0) z = number(p.value);
            else if (g == 40) (type == "TEXT" ? height : radius) = number(p.value);
            else if (g == 50) a50 = number(p.value);
            else if (g == 51) a51 = number(p.value);
            else if (g == 1) text = p.value;
        }
        attributes(c, place, e);
        if (type == "LWPOLYLINE") {
            e.value = elevation(z);
            polylineElement(std::move(e), width, flags, place, bulges);
        } else if (type == "LINE") {
            e.x = {v[0], v[2]};
            e.y = {v[1], v[3]};
            e.value = elevation(z);
            add(std::move(e), place);
        } else if (type == "SOLID") {
            // The corners of a SOLID are stored crosswise, so the fourth comes before the third to
            // walk round it. Stored (0,0), (1,0), (0,1), (1,1) become the outline (0,0), (1,0),
            // (1,1), (0,1), (0,0).
            e.x = {v[0], v[2], v[6], v[4], v[0]};
            e.y = {v[1], v[3], v[7], v[5], v[1]};
            e.style = dw.fillMode ? 0 : 1;
            e.kind = dw.fillMode ? 1 : 0;
            add(std::move(e), place);
        } else if (type == "CIRCLE" || type == "ARC") {
            arcPoints(v[0], v[1], radius, a50, a51, type == "CIRCLE", place.stretch(), e);
            add(std::move(e), place);
        } else {  // TEXT
            // The height of 1.75 mm on paper, in map units; the element's value gives the text
            // height as a multiple of it. At 1:2000 the unit is 3.5, so a text 7 high gets the
            // value 2.
            const double unit = scale * 0.00175;
            double h = height;
            e.value = 1.0f;
            if (h < 0) h = unit;
            if (place.active) h *= std::fabs(place.scaleY);
            if (height >= 0 && unit > 0) e.value = static_cast<float>(h / unit);
            const std::string shown = FIXEDTEXT::trimRight(text);
            double rad = (a50 + (place.active ? place.rotation : 0.0)) * 3.1415925 / 180.0;
            // Angles below 0.01 radians, a little over half a degree, are drawn level.
            if (std::fabs(rad) < 0.01) rad = 0.0;
            // The text is written as a baseline of two points, its length estimated at 1.25
            // heights per character: four characters of height 2 give 10. The second point sets
            // the direction, and DXFTOLIN leaves it out of the extent.
            const double length = h * static_cast<double>(shown.size()) * 1.25;
            double x0 = v[0], y0 = v[1];
            place.apply(x0, y0);
            e.x = {x0, x0 + length * std::cos(rad)};
            e.y = {y0, y0 + length * std::sin(rad)};
            e.pen = 8;
            e.style = 1;
            e.kind = 3;
            e.text = shown.empty() ? " " : shown.substr(0, 255);
            if (!e.x.empty()) elements.push_back(std::move(e));
        }
    }

    void insert(size_t first, size_t end, const Placement& outer) {
        if (outer.active) {
            // An insertion inside a block stays unexpanded.
            if (!DXFSTATE.nestedNoticeShown) {
                // Expansion therefore goes one level deep, which also keeps a block that inserts
                // itself from recursing without end.
                DXFSTATE.nestedNoticeShown = true;
                TLV::DAFFIRM(english() ? "Block in block is not implemented"
                                       : "Block im Block wird zur Zeit nicht unterst\xFCtzt",
                             1);
            }
            return;
        }
        Common c;
        std::string name;
        double px = 0, py = 0, sx = 1, sy = 1, rot = 0;
        for (size_t k = first; k < end; ++k) {
            const Pair& p = dw.pairs[k];
            if (common(p, c)) continue;
            if (p.code == 2) name = trimBoth(p.value);
            else if (p.code == 10) px = number(p.value);
            else if (p.code == 20) py = number(p.value);
            else if (p.code == 41) sx = number(p.value);
            else if (p.code == 42) sy = number(p.value);
            else if (p.code == 50) rot = number(p.value);
        }
        // A factor of 0 would flatten the block to a line or a point, so it counts as not given.
        if (sx == 0.0) sx = 1.0;
        if (sy == 0.0) sy = 1.0;
        const auto it = dw.blocks.find(name);
        if (it == dw.blocks.end()) {
            unknownBlock = true;
            missingBlock = name;
            return;
        }
        Placement p;
        p.active = true;
        const double cs = std::cos(rot * kDegree), sn = std::sin(rot * kDegree);
        // Scaling first, then rotation: M = R(rot) * diag(sx, sy). A negative factor mirrors the
        // block.
        p.a = cs * sx;
        p.b = -sn * sy;
        p.c = sn * sx;
        p.d = cs * sy;
        // Chosen so that the block's base point lands on the insertion point. Base (1,0), factors
        // 2, rotation 90 degrees, inserted at (10,20): M takes the base to (0,2), t is (10,18),
        // and the sum is (10,20) again.
        p.tx = px - (p.a * it->second.baseX + p.b * it->second.baseY);
        p.ty = py - (p.c * it->second.baseX + p.d * it->second.baseY);
        p.rotation = rot;
        p.scaleY = sy;
        p.layer = c.layer;
        // Settled once for the block's entities with colour 0; a 256 is resolved here because they
        // may lie on another layer than the insertion.
        p.colour = c.aci == 256 ? layerOf(c.layer).colour : std::abs(c.aci);
        entities(it->second.first, it->second.end, p);
    }
};

// The sections of the drawing: header variables, layers, blocks and the
// range of the entities.
bool sections(Drawing& dw, int32_t& blockCount) {
    auto& P = dw.pairs;
    blockCount = 0;
    for (size_t i = 0; i + 1 < P.size(); ++i) {
        if (!(P[i].code == 0 && trimBoth(P[i].value) == "SECTION" && P[i + 1].code == 2)) continue;
        const std::string name = trimBoth(P[i + 1].value);
        size_t end = i + 2;
        while (end < P.size() && !(P[end].code == 0 && trimBoth(P[end].value) == "ENDSEC")) ++end;
        if (name == "HEADER") {
            for (size_t k = i + 2; k < end; ++k) {
                if (P[k].code != 9) continue;
                const std::string var = trimBoth(P[k].value);
                auto next = [&](int32_t code, double& target) {
                    // Looks no further than the next variable name, so one variable cannot pick up
                    // the values of another. Without a match the target keeps its value.
                    for (size_t m = k + 1; m < end && P[m].code != 9; ++m)
                        if (P[m].code == code) target = number(P[m].value);
                };
                if (var == "$EXTMIN") {
                    next(10, dw.hxmin);
                    next(20, dw.hymin);
                } else if (var == "$EXTMAX") {
                    next(10, dw.hxmax);
                    next(20, dw.hymax);
                } else if (var == "$FILLMODE") {
                    double f = 0;
                    next(70, f);
                    dw.fillMode = f == 1.0;
                }
            }
        } else if (name == "TABLES") {
            for (size_t k = i + 2; k < end; ++k) {
                if (!(P[k].code == 0 && trimBoth(P[k].value) == "LAYER")) continue;
                std::string layer;
                Layer l;
                for (size_t m = k + 1; m < end && P[m].code != 0; ++m) {
                    if (P[m].code == 2) layer = trimBoth(P[m].value);
                    else if (P[m].code == 62) l.colour = integer(P[m].value);
                    else if (P[m].code == 6) l.continuous = FIXEDTEXT::lowerCopy(trimBoth(P[m].value)) == "continuous";
                }
                l.colour = std::abs(l.colour);
                // The sign was dropped just above because DXF marks a layer that is switched off
                // by a negative colour: its entities are converted like any others. Numbers
                // outside 1 to 255 become the default 7.
                if (l.colour == 0 || l.colour > 255) l.colour = 7;
                if (!layer.empty()) dw.layers[layer] = l;
            }
        } else if (name == "BLOCKS") {
            for (size_t k = i + 2; k < end; ++k) {
                if (!(P[k].code == 0 && trimBoth(P[k].value) == "BLOCK")) continue;
                if (++blockCount > kMaxBlocks) return false;
                Block b;
                std::string blockName;
                size_t m = k + 1;
                for (; m < end && P[m].code != 0; ++m) {
                    if (P[m].code == 2 && blockName.empty()) blockName = trimBoth(P[m].value);
                    else if (P[m].code == 10) b.baseX = number(P[m].value);
                    else if (P[m].code == 20) b.baseY = number(P[m].value);
                }
                b.first = m;
                while (m < end && !(P[m].code == 0 && trimBoth(P[m].value) == "ENDBLK")) ++m;
                b.end = m;
                // Of two blocks with the same name the later one counts. The loop then resumes
                // behind ENDBLK, so the pairs of a block's entities are not searched for further
                // blocks.
                dw.blocks[blockName] = b;
                k = m;
            }
        } else if (name == "ENTITIES") {
            dw.entitiesFirst = i + 2;
            dw.entitiesEnd = end;
        }
        i = end;
    }
    return true;
}

// The drawing's full path and the name of its line file without a folder, the form in which the
// list file refers to it.
struct ListEntry {
    std::string path, lin;
};

void writeElement(const std::string& out, const Element& e, int32_t& status) {
    // The writer takes the pen by reference and may change it, so it gets a copy and the element
    // stays constant.
    int32_t pen = e.pen;
    TLV::ISOBLNWT(out, static_cast<int32_t>(e.x.size()), pen, e.value, e.colour, e.style, e.kind, e.text, e.x, e.y,
                  status);
}

// The drawings of a list (".inf"): its lines of 80 characters, a drawing's
// name first on its line, "Massstab" giving the scale and whether the lines
// are labelled, "Hinweis" (English "Hint:") ending it. False after the message of a list that
// cannot be read, names a drawing outside its folder or names none.
bool readDrawingList(const std::string& src, std::vector<ListEntry>& list, double& scale, bool& labelled,
                     int32_t& status) {
    std::ifstream in(src, std::ios::binary);
    if (!in) {
        nameMessage("TLVTOOLS", 20, src, status);
        return false;
    }
    const size_t sep = src.find_last_of(INSTALL.pathSeparator);
    const std::string folder = sep == std::string::npos ? std::string() : src.substr(0, sep + 1);
    std::string line;
    int32_t number = 0, ending = 0;
    bool written = false;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line of 80 characters, blank after its text: a name alone
        // on its line is a drawing, one that fills the 80 is none.
        line.resize(80, ' ');
        if (FIXEDTEXT::isBlank(line)) continue;
        // Remembers that the list holds any text at all, which separates an empty list from one
        // that names no drawing in the messages at the end.
        written = true;
        if (line.compare(0, 7, "Dataset") == 0) continue;
        // The note after the scale ends it, as the export writes it in
        // either language ("Hinweis:", "Hint:").
        if (line.compare(0, 7, "Hinweis") == 0 || line.compare(0, 5, "Hint:") == 0) {
            ending = number;
            break;
        }
        if (line.compare(0, 8, "Massstab") == 0) {
            const size_t at = line.find("1:");
            // The number after "1:", also after the blanks of the
            // export's six columns ("Massstab: 1:   2000").
            const size_t from = at == std::string::npos ? at : line.find_first_not_of(' ', at + 2);
            if (from != std::string::npos) scale = integer(line.substr(from, line.find(' ', from) - from));
            labelled = line.find("Isolinien beschriftet") != std::string::npos;
            continue;
        }
        const std::string t = FIXEDTEXT::trimLeft(line);
        const size_t blank = t.find(' ');
        // At most 100 drawings are taken; further names in the list are passed over without a
        // message.
        if (blank == std::string::npos || list.size() == 100) continue;
        // The drawing and its line file beside it stay in the list's
        // folder: nothing of the list is converted otherwise.
        std::string path;
        if (!GIS::listedNameStays(folder, t.substr(0, blank), src, number, path, status)) return false;
        list.push_back({path, FIXEDTEXT::fit(replaceLast3(afterSeparator(path), "lin"), 32)});
    }
    // A list that names no drawing converts nothing: refused with what
    // it holds instead.
    if (list.empty()) {
        // The message depends on what was found: 1940 with the line number where the note ended
        // the list, 1930 for text without a drawing, 1920 for blank lines alone. The number must
        // be added before the name, and for 1940 alone.
        CatValues v;
        if (ending > 0) v.i(ending);
        v.a(FIXEDTEXT::fit(TLV::shownName(src), 64), 64);
        CATMESS("TLVTOOLS", ending > 0 ? 1940 : written ? 1930 : 1920, v, status);
        return false;
    }
    return true;
}

}  // namespace

void DXFTOLIN(std::string& source, std::string& output, int32_t& status) {
    status = 0;
    const bool en = english();
    // Common exit of all failures: makes sure the status is positive, gives up a line file that is
    // still open and adds this routine to the traceback. Line files of a list finished earlier
    // stay.
    auto fail = [&] {
        if (status <= 0) status = 1;
        if (TLV::lineFileOpen()) TLV::abandonLineFile();
        CATERR("dxftolin");
    };
    const std::string src = FIXEDTEXT::trimRight(source);
    std::vector<ListEntry> list;
    double scale = 0;
    bool labelled = false;
    const bool isList = src.size() >= 3 && FIXEDTEXT::lowerCopy(src.substr(src.size() - 3)) == "inf";
    if (isList) {
        if (!readDrawingList(src, list, scale, labelled, status)) return fail();
    } else {
        list.push_back({src, FIXEDTEXT::fit(afterSeparator(FIXEDTEXT::trimRight(output)), 32)});
    }
    std::string lastOut;
    double last[4] = {0, 0, 0, 0};
    for (const auto& entry : list) {
        const std::string out = isList ? replaceLast3(entry.path, "lin") : FIXEDTEXT::trimRight(output);
        Drawing dw;
        if (!readPairs(entry.path, dw.pairs)) {
            nameMessage("TLVTOOLS", 20, entry.path, status);
            return fail();
        }
        // Must run before sections(), which stores the names it compares later. The message gets a
        // status of its own, so characters that could not be held are reported without failing the
        // conversion.
        if (const int32_t unheld = textsInToolboxCodePage(dw.pairs); unheld > 0) {
            CatValues v;
            const int32_t number = TLV::countedMessage(1850, unheld, v);
            v.a(FIXEDTEXT::fit(entry.path, 64), 64);
            int32_t shown = 0;
            CATMESS("TLVTOOLS", number, v, shown);
        }
        int32_t blocks = 0;
        if (!sections(dw, blocks)) {
            CATMESS("TLVTOOLS", 110, CatValues(), status);
            return fail();
        }
        const std::string label = FIXEDTEXT::fit("Read " + afterSeparator(entry.path), 32);
        TLV::GEOWORK(label, 0.0f);
        // The elements at a scale (text heights are relative to it).
        std::vector<Element> elements;
        auto convert = [&](double at) {
            Converter cv{dw, at, labelled, {}, false, {}};
            cv.entities(dw.entitiesFirst, dw.entitiesEnd, Placement{});
            if (cv.unknownBlock) {
                CatValues v;
                v.a(FIXEDTEXT::fit(cv.missingBlock, 32), 32);
                CATMESS("TLVTOOLS", 120, v, status);
                nameMessage("TLVTOOLS", 20, entry.path, status);
                return false;
            }
            // Replaced after a complete conversion; a failed one leaves the earlier elements as
            // they were.
            elements = std::move(cv.elements);
            return true;
        };
        constexpr double kTrialScale = 1000.0;
        // Without a scale a trial at 1:1000 supplies the extent. Its result can be used for that,
        // since the scale affects pens, text heights and the far end of text baselines but none of
        // the points measured below.
        if (!convert(scale > 0 ? scale : kTrialScale)) return fail();
        // Every point a map can hold: the k-th entity's point that is no
        // number or lies beyond the coordinate range refuses the drawing.
        for (size_t k = 0; k < elements.size(); ++k)
            for (size_t p = 0; p < elements[k].x.size(); ++p)
                for (const double v : {elements[k].x[p], elements[k].y[p]})
                    if (!TLV::coordinateUsable(v)) {
                        TLV::coordinateRefused(static_cast<int64_t>(k + 1), v, entry.path, status);
                        return fail();
                    }
        // The extent of the entities (of a text its insertion point), else
        // the header's.
        double xmin = 1e38, xmax = -1e38, ymin = 1e38, ymax = -1e38;
        for (const auto& e : elements)
            for (size_t k = 0; k < (e.kind == 3 ? std::min<size_t>(1, e.x.size()) : e.x.size()); ++k) {
                xmin = std::min(xmin, e.x[k]);
                xmax = std::max(xmax, e.x[k]);
                ymin = std::min(ymin, e.y[k]);
                ymax = std::max(ymax, e.y[k]);
            }
        // Still at the starting values, so no element supplied a point; the second test below
        // catches a header that gives no extent either.
        if (xmin > 1e19 || xmax < -1e19 || ymin > 1e19 || ymax < -1e19) {
            xmin = dw.hxmin;
            xmax = dw.hxmax;
            ymin = dw.hymin;
            ymax = dw.hymax;
        }
        if (xmin > 1e19 || xmax < -1e19 || ymin > 1e19 || ymax < -1e19) {
            CATMESS("GRAPHIK", 60, CatValues(), status);
            return fail();
        }
        for (const double v : {xmin, xmax, ymin, ymax})
            if (!TLV::coordinateUsable(v)) {
                TLV::coordinateRefused(0, v, entry.path, status);
                return fail();
            }
        // The scale follows from the longer side of the extent: 400 m passes 1400 to GEOSCALI. It
        // is kept for the rest of a list, so the drawings after the first share it once it is
        // positive.
        if (scale <= 0) {
            auto s = static_cast<int32_t>(std::lround(3.5 * std::max(xmax - xmin, ymax - ymin)));
            scale = TLV::GEOSCALI(s);
            // Pens and text heights were made for the trial scale, so the elements are converted
            // anew unless the scale turned out the same.
            if (scale != kTrialScale && !convert(scale)) return fail();
        }
        // Frame, then the elements with their layer markers.
        Element frame;
        frame.x = {xmin, xmax, xmax, xmin, xmin};
        frame.y = {ymin, ymin, ymax, ymax, ymin};
        frame.pen = 1;
        frame.colour = 0;
        frame.style = 0;
        frame.text = "i";
        // The first call with the file name opens the line file, so the frame becomes its first
        // element.
        writeElement(out, frame, status);
        if (status > 0) return fail();
        std::string lastLayer;
        const size_t n = elements.size();
        for (size_t k = 0; k < n; ++k) {
            const Element& e = elements[k];
            const std::string layer = FIXEDTEXT::fit(e.layer, 32);
            // A marker goes out where the layer changes, not once per layer: elements in the order
            // A, A, B, A get three. The names are compared in their 32 character form, as they are
            // written.
            if (layer != lastLayer) {
                int32_t pen = 0;
                TLV::ISOBLNWT(out, 0, pen, 0.0f, 0, 0, -1, layer, {}, {}, status);
                if (status > 0) return fail();
                lastLayer = layer;
            }
            writeElement(out, e, status);
            if (status > 0) return fail();
            if (k % 1000 == 0) TLV::GEOWORK(label, static_cast<float>(k * 100.0 / n + 0.1));
        }
        int32_t pen = 0;
        // Point count 0 with kind 0 closes the file. Until this call succeeds the drawing counts
        // as not written, and its saved message comes after it.
        TLV::ISOBLNWT(out, 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status > 0) return fail();
        TLV::GEOWORK(label, 100.0f);
        // Each drawing's line file is said saved by its whole name, that of
        // a list's drawing too.
        TLV::DAFFIRM(TLV::shownName(out) + (en ? " saved" : " gespeichert"), 1);
        lastOut = out;
        last[0] = xmin;
        last[1] = xmax;
        last[2] = ymin;
        last[3] = ymax;
    }
    output = list.size() > 1 ? "..." + lastOut : lastOut;
    if (list.size() > 1) {
        std::string folder = src, full;
        const std::array<std::string, 1> ext = {"liv"};
        const int32_t result = GIS::selectFile(true, folder, afterSeparator(replaceLast3(src, "liv")), ext, full, status);
        // 130 ends as a failure. With any other result but 0 no list file is written, yet the line
        // files stay and the call succeeds.
        if (result == 130) return fail();
        if (result == 0) {
            const std::string& liv = full;
            // The list file opens with the same frame record as a line file, here as text: five
            // points, pen 1, no value, and text "i". Its corners are the extent of the last
            // drawing converted, not of all together.
            std::string text = " 5 1 -1.e+38 0 0 0 i\r\n";
            const double cx[5] = {last[0], last[1], last[1], last[0], last[0]};
            const double cy[5] = {last[2], last[2], last[3], last[3], last[2]};
            for (int k = 0; k < 5; ++k) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%11.3f%12.3f", cx[k], cy[k]);
                text += std::string(buf) + "\r\n";
            }
            for (const auto& e : list) text += FIXEDTEXT::trimRight(">" + e.lin) + "\r\n";
            if (!SAFEFILE::writeFile(liv, text)) {
                nameMessage("TLVTOOLS", 30, liv, status);
                return fail();
            }
            // The caller gets the new list file back in place of the list it passed in.
            source = liv;
            TLV::DAFFIRM(TLV::shownName(liv) + (en ? " saved" : " gespeichert"), 1);
        }
    }
}

}  // namespace DXFIMPORT

VELDRA_SUBSYSTEM(dxf_import, DXFIMPORT::resetDxfImport)
