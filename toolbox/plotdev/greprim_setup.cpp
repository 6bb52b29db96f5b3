// The EPS device: opening, header, prolog, page set-up, number texts and
// the page end.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/gradat.h"
#include "toolbox/graphics/grastate.h"
#include "greprim.h"
#include "plotdev_common.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_text.h"

namespace PLOTDEV {

// Builds one encapsulated PostScript plot in memory and writes it to disk at the end. GREOPIWS
// opens the file, works out margins, origin and scale, and puts header, prolog and page set-up
// into EPSDEV.text. Further output is appended through GREWRITE, and GREINKED widens the recorded
// extent. GRESTP then inserts the header comments that depend on the final extent and commits the
// file. EPSSET holds the choices for a plot, EPSDEV the state of the current one, so each GREOPIWS
// is paired with one GRESTP, or with resetEps to drop the plot.
EpsSettings EPSSET;
// A status other than 0 silences the device: GREWRITE ignores its lines and GRESTP discards the
// file. boxAt and mediaAt are byte offsets into text, so until GRESTP the text may only grow at
// its end.
EpsDevice EPSDEV;

namespace {

std::string fixed(double v, int width, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, v);
    return buffer;
}

// Picks the precision by size: seven decimals below 1, up to three below a million, whole numbers
// above. Thus 12.0 gives "12", 12.5 gives "12.5", 12.34 gives "12.34" and 1234567.5 gives
// "1234568.".
std::string epsNumber(double v) {
    const double a = std::fabs(v);
    // The negated test also catches NaN, for which every comparison is false, so it is written as
    // "0". Values nearer to zero than a millionth go the same way and never show as "-0.0000000".
    if (!(a >= 1.0e-6)) return "0";
    // This branch keeps its padding and its trailing zeros: 0.5 comes back as " 0.5000000", ten
    // characters wide. Callers that join numbers with single blanks therefore trim the result
    // first.
    if (a < 1.0) return fixed(v, 10, 7);
    if (a < 1.0e6) {
        std::string t = fixed(v, 10, 3);
        // The longest ending is tested first. If "00" came before ".000", 12.000 would be cut to
        // "12.0" instead of "12". The tests expect a point as the decimal sign.
        if (t.size() >= 4 && t.compare(t.size() - 4, 4, ".000") == 0) {
            t.resize(t.size() - 4);
        } else if (t.size() >= 2 && t.compare(t.size() - 2, 2, "00") == 0) {
            t.resize(t.size() - 2);
        } else if (!t.empty() && t.back() == '0') {
            t.pop_back();
        }
        return FIXEDTEXT::trimLeft(t);
    }
    // The nearest whole number, halves away from zero.
    const double whole = v < 0.0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
    char buffer[64];
    // The closing point keeps the number a real in PostScript even though no decimals are written.
    std::snprintf(buffer, sizeof buffer, "%.0f.", whole);
    return buffer;
}

// One line of the prolog or the page set-up.
void put(std::string_view text) {
    GREWRITE(text);
}

void writeColours() {
    put("% Definition der verwendeten Farben");
    put("/Color0 {0 0 0 0} def");
    const TLV::DrawingState& d = TLV::DRAW;
    const auto line = [](int32_t n, double c, double m, double y) {
        // Screen colours are turned into ink amounts by taking each component from 1; the smallest
        // of the three serves as the fourth value. The field width of 6 also supplies the blanks
        // between the numbers, since a value from 0 to 1 needs only five characters.
        const double k = std::min({c, m, y});
        std::string t = "/Color" + std::to_string(n) + " {" + fixed(c, 6, 3) + fixed(m, 6, 3) + fixed(y, 6, 3) +
                        fixed(k, 6, 3) + "} def";
        put(t.substr(0, 72));
    };
    // The colour tables are read at 1 to 8 here and at 20 to 89 below, so they must reach index
    // 89. Index 0 is not read, because Color0 is written as a constant.
    for (int32_t n = 1; n <= 8; ++n) {
        const auto k = static_cast<size_t>(n);
        line(n, 1.0 - d.red[k], 1.0 - d.green[k], 1.0 - d.blue[k]);
    }
    // These are pure black-ink tints that do not follow the colour tables. From Color11 to Color19
    // the black rises in steps of 0.075, from 0.2 to 0.8.
    static constexpr const char* kGreys[] = {
        "/Color9 {0 0 0 0.5} def",    "/Color10 {0 0 0 0.5} def",   "/Color11 {0 0 0 0.2} def",
        "/Color12 {0 0 0 0.275} def", "/Color13 {0 0 0 0.35} def",  "/Color14 {0 0 0 0.425} def",
        "/Color15 {0 0 0 0.5} def",   "/Color16 {0 0 0 0.575} def", "/Color17 {0 0 0 0.65} def",
        "/Color18 {0 0 0 0.725} def", "/Color19 {0 0 0 0.8} def"};
    for (const char* g : kGreys) put(g);
    for (int32_t n = 20; n <= 89; ++n) {
        const auto k = static_cast<size_t>(n);
        // Integer division picks out 80 to 89, which keep full strength. Colours 20 to 79 get
        // three quarters of the ink: a red component of 0.2 gives 0.8, written as 0.600.
        const double s = n / 10 == 8 ? 1.0 : 0.75;
        line(n, s * (1.0 - d.red[k]), s * (1.0 - d.green[k]), s * (1.0 - d.blue[k]));
    }
}

void writeLines(std::initializer_list<const char*> lines) {
    for (const char* l : lines) put(l);
}

// Each procedure expects x, y and radius on the stack, in that order, and must consume all three;
// that is why Marker0 pops three times and Marker3 copies three before calling two others. The
// bodies look up short names such as mt and st only when they run. No Symbol16 to Symbol20 is
// defined, so a plot must not call them.
void writeSymbols() {
    // The factor "2 sqrt 2 div" gives diagonal arms the same length R as upright ones. With "3
    // sqrt 2 div" the triangles are equilateral with their corners at distance R from the centre:
    // the tip lies R above, the base R/2 below. Symbol22 to Symbol25 repeat the paths of Symbol12
    // to Symbol15 but fill them.
    writeLines({"% keine Markierung", "/Marker0 { pop pop pop} def", "% Pixel", "/Pix {", "/Y exch def",
                "/X exch def", " X 0.1 sub Y mt", " X 0.1 add Y lt st", " X Y 0.1 sub mt", " X Y 0.1 add lt st",
                "} def", "% Punkt = Miniplus", "/Marker1 { 25 div Marker2} def", "% Plus", "/Marker2 {",
                "/R exch def", "/Y exch def", "/X exch def", " X R sub Y mt", " X R add Y lt st", " X Y R sub mt",
                " X Y R add lt st", "} def", "% Stern", "/Marker3 { 3 copy Marker2 Marker5} def", "% Kreis",
                "/Marker4 { 0 360 arc st} def", "% x - Mal", "/Marker5 {", "/R exch def", "/Y exch def",
                "/X exch def", "/temp {2 sqrt 2 div R mul} bind def", " X temp sub Y temp add mt",
                " X temp add Y temp sub lt st", " X temp sub Y temp sub mt", " X temp add Y temp add lt st",
                "} def", "% Rhombus", "/Marker6 {", "/R exch def", "/Y exch def", "/X exch def", " X R sub Y mt",
                " X Y R add lt", " X R add Y lt", " X Y R sub lt", " cp st", "} def", "% Kleines Plus",
                "/Marker7 { 3 div Marker2 } def", "% Plus", "/Symbol0 { Marker2 } def", "% Kreis",
                "/Symbol1 { Marker4 } def", "% Kreis mit Strich oben", "/Symbol2 {", "/R exch def", "/Y exch def",
                "/X exch def", " X Y R Marker4", " X R 1.25 mul sub Y R add mt", " R 2.5 mul 0 rlt st", "} def",
                "% Kreis mit Strich seitlich", "/Symbol3 {", "/R exch def", "/Y exch def", "/X exch def",
                " X Y R Marker4", " X R 1.75 mul sub Y mt", " X R sub Y lt st", " X R 1.75 mul add Y mt",
                " X R add Y lt st", "} def", "% Kreis mit Strich unten", "/Symbol4 {", "/R exch def", "/Y exch def",
                "/X exch def", " X Y R Marker4", " X R 1.25 mul sub Y R sub mt", " R 2.5 mul 0 rlt st", "} def",
                "%Kreis mit Striche 45 Grad", "/Symbol5 {", "/R exch def", "/Y exch def", "/X exch def",
                "/tmp1 {2 sqrt 2 div 1.75 R mul mul} def", "/tmp2 {2 sqrt 2 div R mul} def", " X Y R Marker4",
                " X tmp1 sub Y tmp1 add mt", " X tmp2 sub Y tmp2 add lt st", " X tmp1 add Y tmp1 add mt",
                " X tmp2 add Y tmp2 add lt st", " X tmp1 sub Y tmp1 sub mt", " X tmp2 sub Y tmp2 sub lt st",
                " X tmp1 add Y tmp1 sub mt", " X tmp2 add Y tmp2 sub lt st", "} def", "% Kreis mit Integral",
                "/Symbol6 {", "/R exch def", "/Y exch def", "/X exch def", " X Y R Marker4",
                " X R add Y R 2 mul add mt", " X R add Y R add R 90 180 arc st", " X R sub Y R 2 mul sub mt",
                " X R sub Y R sub R 270 360 arc st", "} def", "% Entnahmebrunnen", "/Symbol7 {", "/R exch def",
                "/Y exch def", "/X exch def", " X Y R Marker4", " X Y R 2 div Marker4", " X R 0.75 mul add Y mt",
                " X Y R 0.75 mul 0 180 arc st", " X R sub Y mt", " X R 2 div sub Y lt st", " X R add Y mt",
                " X R 2 div add Y lt st", "} def", "% Infiltrationsbrunnen", "/Symbol8 {", "/R exch def",
                "/Y exch def", "/X exch def", " X Y R Marker4", " X Y R 2 div Marker4", " X R 0.75 mul add Y mt",
                " X Y R 0.75 mul 180 360 arc st", " X R sub Y mt", " X R 2 div sub Y lt st", " X R add Y mt",
                " X R 2 div add Y lt st", "} def", "% *", "/Symbol9 { Marker3 } def", "% Kreis gefuellt",
                "/Symbol10 { 0 360 arc fl} def", "% Kreis", "/Symbol11 { Marker4 } def", "% Dreieck",
                "/Symbol12 {", "/R exch def", "/Y exch def", "/X exch def", " X Y R add mt",
                " 3 sqrt 2 div R mul R -1.5 mul rlt", " 3 sqrt 2 div R mul -2 mul 0 rlt", " cp st", "} def",
                "% Dreieck kopfstehend", "/Symbol13 {", "/R exch def", "/Y exch def", "/X exch def",
                " X Y R sub mt", " 3 sqrt 2 div R mul R 1.5 mul rlt", " 3 sqrt 2 div R mul -2 mul 0 rlt", " cp st",
                "} def", "% Quadrat", "/Symbol14 {", "/R exch def", "/Y exch def", "/X exch def",
                " X 3 sqrt 2 div R mul sub", " Y 3 sqrt 2 div R mul sub", " 3 sqrt R mul 3 sqrt R mul rs", "} def",
                "% Quadrat 45 Grad gedreht", "/Symbol15 {", "/R exch def", "/Y exch def", "/X exch def",
                " X Y R sub mt", " R neg R rlt", " R R rlt", " R R neg rlt", " cp st", "} def", "% Kreis voll",
                "/Symbol21 { Symbol10 } def", "% Dreieck voll", "/Symbol22 {", "/R exch def", "/Y exch def",
                "/X exch def", " X Y R add mt", " 3 sqrt 2 div R mul R -1.5 mul rlt",
                " 3 sqrt 2 div R mul -2 mul 0 rlt", " cp fl", "} def", "% Dreieck kopfstehend voll", "/Symbol23 {",
                "/R exch def", "/Y exch def", "/X exch def", " X Y R sub mt", " 3 sqrt 2 div R mul R 1.5 mul rlt",
                " 3 sqrt 2 div R mul -2 mul 0 rlt", " cp fl", "} def", "% Quadrat voll", "/Symbol24 {",
                "/R exch def", "/Y exch def", "/X exch def", " X 3 sqrt 2 div R mul sub",
                " Y 3 sqrt 2 div R mul sub", " 3 sqrt R mul 3 sqrt R mul rf", "} def",
                "% Quadrat 45 Grad gedreht voll", "/Symbol25 {", "/R exch def", "/Y exch def", "/X exch def",
                " X Y R sub mt", " R neg R rlt", " R R rlt", " R R neg rlt", " cp fl", "} def"});
}

// Writes one tiling pattern: the dictionary is built between the double angle brackets,
// makepattern leaves the pattern on the stack, and the definition line stores it under its name.
// The definition must therefore start with the name and end in "exch def".
void writePattern(const char* comment, const char* bbox, const char* xstep, const char* ystep,
                  std::initializer_list<const char*> drawing, const char* definition) {
    put("");
    put(comment);
    // PaintType 2 means the tile carries no colour of its own. The colour is given along with the
    // pattern when it is set, which is what the RGB base space chosen at the end of writePatterns
    // is for.
    writeLines({"<<", "/PaintType 2", "/PatternType 1", "/TilingType 1"});
    put(bbox);
    put(xstep);
    put(ystep);
    // The interpreter hands the pattern dictionary to PaintProc, and the pop removes it before
    // drawing starts.
    writeLines({"/PaintProc{", " pop", " PatternLineWidth setlinewidth"});
    writeLines(drawing);
    writeLines({"}", ">>", "matrix", "makepattern"});
    put(definition);
}

// makepattern fixes a pattern to the coordinate system in force at that moment. These run before
// the page is translated and scaled, so the hatching keeps its millimetre spacing on paper
// whatever the plot scale.
void writePatterns() {
    put("%Linienstaerke der Musterlinien");
    put("/PatternLineWidth 0.13 mm def");
    // The tile box is wider than the step on purpose: the line sits at 1 mm, and a box ending
    // there would clip half its thickness.
    writePattern("%Muster Vertikale Linien", "/BBox [0 0 2 mm 10 mm]", "/XStep 1 mm", "/YStep 10 mm",
                 {" 1 mm 0 mt", " 0 10 mm rlt", " st"}, "/Muster1 exch def");
    writePattern("%Muster Horizontale Linien", "/BBox [0 0 10 mm 2 mm]", "/XStep 10 mm", "/YStep 1 mm",
                 {" 0 1 mm mt", " 10 mm 0 rlt", " st"}, "/Muster2 exch def");
    writePattern("%Muster Gitterlinien", "/BBox [0 0 3 mm 3 mm]", "/XStep 1 mm", "/YStep 1 mm",
                 {" 1 mm 0 mt", " 0 3 mm rlt", " st", " 0 1 mm mt", " 3 mm 0 rlt", " st"}, "/Muster5 exch def");
    writePattern("%Muster Linien 45 grad", "/BBox [-10 mm -10 mm 10 mm 10 mm]", "/XStep 2 sqrt mm",
                 "/YStep 2 sqrt mm", {" -45 rotate", " 0 -10 mm mt", " 0 20 mm rlt", " st"}, "/Muster3 exch def");
    writePattern("%Muster Linien 135 grad", "/BBox [-10 mm -10 mm 10 mm 10 mm]", "/XStep 2 sqrt mm",
                 "/YStep 2 sqrt mm", {" 45 rotate", " 0 -10 mm mt", " 0 20 mm rlt", " st"}, "/Muster4 exch def");
    writePattern("%Muster Gitterlinien 45 grad", "/BBox [-10 mm -10 mm 10 mm 10 mm]", "/XStep 2 sqrt mm",
                 "/YStep 2 sqrt mm",
                 {" 45 rotate", " 0 -10 mm mt", " 0 20 mm rlt", " st", " -10 mm 0 mt", " 20 mm 0 rlt", " st"},
                 "/Muster6 exch def");
    put("");
    writeLines({"%Farbraum 1: Pattern", "%Farbraum 2: RGB", "[/Pattern /DeviceRGB] setcolorspace"});
    put("");
}

// The paper the plot is made for, as a comment of the header that a
// spooler reads to choose its paper: "%%DocumentMedia:" with the format's
// name, or "Plot" for the page of the box and 32 points around it, its
// width and height in points. A named paper is the upright sheet the plot
// is centred on, an upright plot as it stands and a turned one turned on
// it, also where the plot is larger than the sheet. An encapsulated file
// never sets the page device itself: a document that places it keeps its
// own page, and Ghostscript takes the page from the box (-dEPSCrop) or
// from the comment.
// The paper's comment: the fixed paper upright, else a page of the box and
// 32 points (none for a paper of no known format).
std::string pageMedia(int32_t urx, int32_t ury) {
    const auto media = [](const std::string& name, int32_t w, int32_t h) {
        return "%%DocumentMedia: " + name + " " + GREINT2STR(w) + " " + GREINT2STR(h) + " 0 () ()";
    };
    if (EPSSET.fixedPaper) {
        static constexpr const char* kNames[] = {"A0", "A1", "A2", "A3", "A4", "Maximum"};
        static constexpr int32_t kSizes[][2] = {{2384, 3370}, {1684, 2384}, {1191, 1684},
                                                {842, 1191},  {595, 842},   {2568, 3801}};
        const int32_t f = EPSSET.paperFormat;
        // An empty result makes GRESTP leave the media comment out altogether. The bound must move
        // along with both tables when a format is added.
        if (f < 0 || f > 5) return {};
        return media(kNames[f], kSizes[f][0], kSizes[f][1]);
    }
    return media("Plot", urx + 32, ury + 32);
}

// The box on the page of a frame given in the plot's own units (left,
// bottom, right, top) once the page is moved to its origin, scaled and, for
// a turned plot, turned by 90 degrees, all by the numbers the file writes:
// the frame's line (lw1, 0.18 mm) reaches out by half its width, and the
// box is rounded outward to whole points.
struct PageBox {
    int32_t llx = 0, lly = 0, urx = 0, ury = 0;
};
// Works from the very texts written to the file, not from the unrounded values, so the box matches
// what the interpreter computes. With origin "100 50", scale "2" and frame -1, -1, 10, 5 an
// upright plot gives 97 47 121 61, a turned one 89 47 103 71.
PageBox frameOnThePage(const std::string& origin, const std::string& scale, bool turned,
                       const std::array<double, 4>& frame) {
    char* end = nullptr;
    // strtod leaves end just behind the first number, and the second call skips the blank and
    // reads the other one. The origin must hold two numbers parted by white space.
    const double ox = std::strtod(origin.c_str(), &end);
    const double oy = std::strtod(end, nullptr);
    const double s = std::strtod(scale.c_str(), nullptr);
    // x' = ox + s x, y' = oy + s y; turned x' = ox - s y, y' = oy + s x.
    const double x1 = turned ? ox - s * frame[3] : ox + s * frame[0];
    const double x2 = turned ? ox - s * frame[1] : ox + s * frame[2];
    const double y1 = turned ? oy + s * frame[0] : oy + s * frame[1];
    const double y2 = turned ? oy + s * frame[2] : oy + s * frame[3];
    // Half of 0.18 mm in points, about 0.255. It is added after scaling because the lw1 width is
    // fixed on paper, not in plot units.
    constexpr double kReach = 0.5 * 0.18 * 72.0 / 25.4;
    PageBox b;
    b.llx = static_cast<int32_t>(std::floor(std::min(x1, x2) - kReach));
    b.lly = static_cast<int32_t>(std::floor(std::min(y1, y2) - kReach));
    b.urx = static_cast<int32_t>(std::ceil(std::max(x1, x2) + kReach));
    b.ury = static_cast<int32_t>(std::ceil(std::max(y1, y2) + kReach));
    return b;
}

}  // namespace

std::string GREINT2STR(int32_t value) {
    return std::to_string(value);
}

std::string GREREAL4STR(float value) {
    return epsNumber(static_cast<double>(value));
}

std::string GREREAL8STR(double value) {
    return epsNumber(value);
}

// Subtracting the plan's corner before formatting keeps the decimals of large coordinates:
// 4500012.345 with xmin 4500000 gives "12.345", whereas the raw value would be rounded to a whole
// number.
std::string GREXY8STR(double x, double y) {
    const TLV::WorldWindow& p = TLV::DRAW.plan;
    return std::string(trimmed(GREREAL8STR(x - p.xmin))) + " " + std::string(trimmed(GREREAL8STR(y - p.ymin)));
}

// Prepares a text for a PostScript string in parentheses: "a(b)" becomes "a\(b\)" and a backslash
// is doubled. An unescaped parenthesis could end the string early. The input must not be a view of
// out, which is cleared while the input is still being read.
void GRETXTDT(std::string_view in, std::string& out) {
    // The code-page conversion turns backslashes into slashes; a backslash
    // of the text stays one here.
    std::string converted(in.size(), ' ');
    TLV::GEOASTOAN(in, converted);
    const std::string_view text = trimmed(in);
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        // Original and converted text are read at the same index, so the conversion has to keep
        // one byte per byte and trimming must take nothing off the front.
        const char c = text[i] == '\\' ? '\\' : (i < converted.size() ? converted[i] : text[i]);
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
}

// Appends to the buffer only; no byte goes to the file before GRESTP. This lets the bounding box
// stand near the top although it is known last.
void GREWRITE(std::string_view text) {
    if (EPSDEV.status != 0) return;
    EPSDEV.text += trimmed(text);
    EPSDEV.text += "\r\n";
}

// Takes plot coordinates and stores them relative to the plan's corner, as the file does. The
// extent can only grow from the frame set by GREOPIWS, which overwrites anything reported earlier.
// A NaN leaves the stored edge as it was, because the comparison fails.
void GREINKED(double left, double bottom, double right, double top) {
    const TLV::WorldWindow& p = TLV::DRAW.plan;
    std::array<double, 4>& d = EPSDEV.drawn;
    d[0] = std::min(d[0], left - p.xmin);
    d[1] = std::min(d[1], bottom - p.ymin);
    d[2] = std::max(d[2], right - p.xmin);
    d[3] = std::max(d[3], top - p.ymin);
}

void GRESETCL() {
    TLV::DRAW.background = 0;
    TLV::DRAW.colourLimit = 92;
}

void GREWRITEHEADER() {
    // The mm procedure has to come first, since the pattern dictionaries execute it while being
    // built. Courier is copied without its FID entry, which belongs to the original font, and
    // given the Latin-1 encoding so that accented letters print.
    writeLines({"%Einheit mm 1Zoll = 72Punkt = 25.4 mm", "/mm {72 25.4 div mul} def", "/Courier findfont",
                "dup length dict begin", "{1 index /FID ne{def} {pop pop} ifelse} forall",
                "/Encoding ISOLatin1Encoding def", "currentdict", "end", "/Courier-ISO exch definefont pop",
                "/SizeFont {/Courier-ISO findfont exch scalefont setfont} def"});
    writeColours();
    put("");
    writeLines({"/sc {setcmykcolor} def", "/sp {setpattern} def", "/cc {currentcolor} def", "/gs {gsave} def",
                "/gr {grestore} def", "/rs {rectstroke} def", "/rf {rectfill} def", "/rc {rectclip} def",
                "/mt {moveto} def", "/lt {lineto} def", "/np {newpath} def", "/cp {closepath} def",
                "/st {stroke} def", "/fl {fill} def", "/rlt {rlineto} def"});
    put("");
    writeSymbols();
    writePatterns();
}

// Status 20 reports an empty name or a file that cannot be opened; no page is then set up, but the
// raster question below is still asked.
void GREOPIWS(int32_t /*flag*/, int32_t& status) {
    TLV::DrawingState& d = TLV::DRAW;
    EPSDEV.status = 0;
    EPSDEV.outputName = withExtension(TLV::graphicFileName(), "eps");
    if (EPSDEV.outputName.empty() || !EPSDEV.file.open(EPSDEV.outputName)) EPSDEV.status = 20;
    GRESETCL();
    // A new plot starts from a known pen: no colour selected yet, and the
    // line width that the page set-up selects.
    d.currentColour = -1;
    d.lineWidth = 1;
    status = EPSDEV.status;
    if (EPSDEV.status == 0) {
        const auto M = static_cast<float>(d.plotScale);
        const TLV::PlotPage& pg = d.plotPage;
        const bool margin = pg.marginFlags[0] || pg.marginFlags[1] || pg.marginFlags[2];
        // One plot unit is a metre at full size, so paper metres times the scale give plot units:
        // at scale 1000 the margin of 0.006 becomes 6 units, which is 6 mm on paper.
        const float u = (margin ? 0.0075f : 0.006f) * M;
        d.frameMargin = u;
        // A label block adds 60 mm plus one margin to the right-hand side. The margins are f on
        // the left, h on the right, u below and g above.
        const float h0 = d.labelBlockSize != 0 ? 0.06f * M + u : 0.0f;
        float g = u, h = h0 + u, f = u;
        if (pg.frameFlag) {
            g = 2.0f * u;
            h = h0 + 0.5f * u;
            f = 2.5f * u;
        }
        // Outer width and height with margins. At scale 1000, a plan of 100 by 80 units without
        // frame flag, margin flags or label block has u = 6 and gives E = 112 and F = 92.
        const auto E = static_cast<float>((d.plan.xmax - d.plan.xmin) + f + h);
        const auto F = static_cast<float>((d.plan.ymax - d.plan.ymin) + u + g);
        const bool P = EPSSET.fixedPaper, R = EPSSET.rotate;
        // The cast drops any fraction of a millimetre before multiplying: a paper width of 200 at
        // scale 1000 gives a sheet of 210 units.
        const auto sheetW = static_cast<float>(static_cast<int64_t>(pg.paperWidth + 10.0f) * d.plotScale) / 1000.0f;
        const auto sheetL = static_cast<float>(static_cast<int64_t>(pg.paperLength + 34.0f) * d.plotScale) / 1000.0f;
        float x0 = 0.0f, y0 = 0.0f;
        // On fixed paper the offsets may turn negative when the plot is larger than the sheet;
        // they are used as they are. Without fixed paper the plot starts 17 mm plus a margin from
        // the page corner.
        if (P && R) {
            x0 = 0.5f * (sheetW - F);
            y0 = 0.5f * (sheetL - E);
        } else if (P) {
            x0 = 0.5f * (sheetW - E);
            y0 = 0.5f * (sheetL - F);
        } else if (R) {
            x0 = u + 0.017f * M;
            y0 = f + 0.017f * M;
        } else {
            x0 = f + 0.017f * M;
            y0 = u + 0.017f * M;
        }
        // Points per plot unit, by way of millimetres: about 2.835 at scale 1000.
        const float k = 1000.0f / M * 72.0f / 25.4f;
        // Turning by 90 degrees sends the plot's height towards negative x, so a turned plot moves
        // its origin to the right by F to stay on the page.
        float tx = x0, ty = y0;
        if (P && R) {
            tx = pg.frameFlag ? x0 + h + F : x0 + F;
            ty = pg.frameFlag ? y0 + u + g : y0 + u;
        } else if (P) {
            tx = x0 + f;
        } else if (R) {
            tx = x0 + F - f;
        }
        const float rscale = 1000.0f / M * 2.8346457f;
        const std::string origin =
            std::string(trimmed(GREREAL4STR(tx * k))) + " " + std::string(trimmed(GREREAL4STR(ty * k)));
        const std::string scale(trimmed(GREREAL4STR(rscale)));
        // The frame: from (-u, -u), E wide and F high; with the frame flag
        // the wider margins of a page of one value axis lie inside it, from
        // -3u (the value labels, the axis title and the file line stand
        // left of -u) to 0.5u beyond the plan, as the page's outer box.
        const float left = pg.frameFlag ? -(f + 0.5f * u) : -u;
        const float width = pg.frameFlag ? E + 0.5f * u : E;
        EPSDEV.origin = origin;
        EPSDEV.scale = scale;
        EPSDEV.turned = R;
        // The extent starts as the frame itself, so the box covers the frame even if nothing more
        // is reported.
        EPSDEV.drawn = {left, -u, left + width, F - u};

        // The buffer must be emptied before the offsets below are taken, as they count from its
        // start.
        EPSDEV.text.clear();
        put("%!PS-Adobe-3.0 EPSF-3.0");
        // Marks the place right after the first line, where GRESTP puts the bounding box.
        EPSDEV.boxAt = EPSDEV.text.size();
        put("%%Creator: (TALVERON\\trademark)");
        std::string title;
        GRETXTDT(EPSDEV.outputName, title);
        put("%%Title: (" + title + ")");
        std::string date;
        int32_t dateStatus = 0;
        TLV::GRADAT(date, dateStatus);
        put("%%CreationDate: " + date);
        // npos means that no media comment is wanted; GRESTP tests for it.
        EPSDEV.mediaAt = pg.pageSetup ? EPSDEV.text.size() : std::string::npos;
        put("%%LanguageLevel: 2");
        put("%%EndComments");
        GREWRITEHEADER();
        put("/RScaleF " + scale + " def");
        // Dividing by RScaleF cancels the page scale, so each width stays in millimetres on paper.
        // At scale 1000, 0.18 mm is 0.51 points, divided by 2.835 it is 0.18 units, and scaling
        // brings it back to 0.51.
        writeLines({"%Linienstaerken", "/lw0 {0.13 mm RScaleF div setlinewidth} bind def",
                    "/lw1 {0.18 mm RScaleF div setlinewidth} bind def",
                    "/lw2 {0.25 mm RScaleF div setlinewidth} bind def",
                    "/lw3 {0.35 mm RScaleF div setlinewidth} bind def",
                    "/lw4 {0.5  mm RScaleF div setlinewidth} bind def",
                    "/lw5 {1    mm RScaleF div setlinewidth} bind def",
                    "/lw6 {1.5  mm RScaleF div setlinewidth} bind def",
                    "/lw7 {2    mm RScaleF div setlinewidth} bind def"});
        // The order translate, scale, rotate is the one frameOnThePage assumes. The origin is in
        // points, so it has to be applied before the scale.
        put(origin + "  translate");
        put("RScaleF dup scale");
        if (R) put("90 rotate");
        put("lw1");
        // The prolog leaves the pattern colour space without a colour, in
        // which nothing would show: the frame is drawn in black.
        put("Color1 sc");
        // The recorded pen must agree with what the file has selected: colour 1 here, and line
        // width 1, set above, for the lw1 just written.
        d.currentColour = 1;
        if (pg.frameFlag) {
            put(std::string(trimmed(GREREAL4STR(left))) + " " + std::string(trimmed(GREREAL4STR(-u))) + " " +
                std::string(trimmed(GREREAL4STR(width))) + " " + std::string(trimmed(GREREAL4STR(F))) + " rs");
        } else {
            // Left and bottom are both -u here, so one number is written and doubled by dup: "-6
            // dup 112 92 rs".
            put(std::string(trimmed(GREREAL4STR(-u))) + " dup " + std::string(trimmed(GREREAL4STR(E))) + " " +
                std::string(trimmed(GREREAL4STR(F))) + " rs");
        }
        status = EPSDEV.status;
    }
    if (EPSSET.rasterPresent) {
        float resolution = EPSSET.rasterResolution;
        askValue(english() ? "DPI for TIFF-output" : "DPI f\xfcr die TIFF-Ausgabe", 75.0f,
                 1200.0f, resolution);
        // A cancelled question keeps the resolution in force.
        if (resolution == 0.0f) resolution = 300.0f;
        if (resolution > 0.0f) EPSSET.rasterResolution = resolution;
        // Size of one raster dot in plot units: at 300 dots per inch and scale 1000 about 0.085.
        EPSSET.rasterCell = static_cast<float>(d.plotScale) * (0.0254f / EPSSET.rasterResolution);
    }
}

// Runs once per GREOPIWS. A second call would find an empty buffer and offsets beyond its end, for
// which std::string::insert throws.
void GRESTP() {
    if (EPSDEV.status == 0) {
        // An encapsulated page is one page: it never copies itself, whatever
        // the copies asked (a printer that wants copies makes them).
        put("showpage");
        const PageBox box = frameOnThePage(EPSDEV.origin, EPSDEV.scale, EPSDEV.turned, EPSDEV.drawn);
        const std::string media = EPSDEV.mediaAt != std::string::npos ? pageMedia(box.urx, box.ury) : "";
        // The media comment goes in before the box because it stands further back. Inserting the
        // box first would shift the text and make mediaAt point to the wrong place.
        if (!media.empty()) EPSDEV.text.insert(EPSDEV.mediaAt, media + "\r\n");
        EPSDEV.text.insert(EPSDEV.boxAt, "%%BoundingBox: " + GREINT2STR(box.llx) + " " + GREINT2STR(box.lly) + " " +
                                             GREINT2STR(box.urx) + " " + GREINT2STR(box.ury) + "\r\n");
    }
    if (EPSDEV.status == 0) {
        // A failed write skips the commit and, like a failed commit, ends in status 20, so the
        // discard below takes place. The status stays set after the call for the caller to read.
        if (!EPSDEV.file.bytes(EPSDEV.text) || !EPSDEV.file.commit()) EPSDEV.status = 20;
    }
    if (EPSDEV.status != 0) EPSDEV.file.discard();
    EPSDEV.text.clear();
}

// Abandons a plot without writing it and puts the settings back to their defaults. Origin, scale,
// extent and offsets keep old values until the next successful GREOPIWS sets them.
void resetEps() {
    EPSDEV.text.clear();
    EPSDEV.file.discard();
    EPSDEV.outputName.clear();
    EPSDEV.status = 0;
    EPSSET = EpsSettings{};
}

}  // namespace PLOTDEV
