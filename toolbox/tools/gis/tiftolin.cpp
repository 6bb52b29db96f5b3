/*
 * Converts a bilevel TIFF into line file elements: long horizontal ink runs become two-point
 * lines, and the remaining ink pixels become points. TIFTOLIN checks the input, reserves the row
 * of column flags and calls TIFRD, which passes one TifRun through five steps in a fixed order:
 * settings, raster, resolution, columns, output. Each step relies on fields the earlier ones
 * filled, and a step ends the run either as a failure with a message or as a quiet stop after a
 * cancelled question. The colours last chosen live in TIFFIMPORT and outlast a single conversion.
 */
#include "tiftolin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/caterror.h"
#include "gis_files.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "tiff.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/util/tlv_coordinates.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/base/tlv_steps.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/messagepath.h"

namespace TIFFMOD {

// Keeps the colour proposals between conversions: worldColour is proposed for a placed raster,
// colour for one without placement.
TiffImportState TIFFIMPORT;

void resetTiffImport() {
    TIFFIMPORT = TiffImportState{};
}

namespace {

using GIS::afterSeparator;
using GIS::english;
using GIS::nameMessage;
using GIS::replaceLast3;

namespace fs = std::filesystem;

constexpr int32_t kMaxColumns = 1000000;


// f must hold exactly one conversion for a double, so integers such as widths and colours go
// through "%9.0f" or "%3.0f" after widening.
std::string format(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Numbers of a free-format line (blanks or commas between them).
std::vector<double> numbers(std::string line) {
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream in(line);
    std::vector<double> v;
    std::string token;
    while (in >> token) {
        char* end = nullptr;
        const double d = std::strtod(token.c_str(), &end);
        // Reading stops at the first token that is not wholly a finite number, and the values
        // before it are kept: "10,20 m 30" gives 10 and 20. Callers therefore test how many values
        // came back.
        if (end == token.c_str() || *end != '\0' || !std::isfinite(d)) break;
        v.push_back(d);
    }
    return v;
}

// The files are opened in binary mode, so a CR before the line feed is still there and is removed
// here. False means that no further line could be read.
bool nextLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// TLVTOOLS 620: the k-th value of the world file outside its range, as the
// file holds it (1e308 too).
void worldValueRefused(int32_t k, double value, ValueRange range, const std::string& world, int32_t& status) {
    // Converting a double beyond the float range is undefined, so the value is clamped first. NaN
    // skips the clamp and converts as it is.
    const auto shown = [](double x) {
        return std::isnan(x) ? static_cast<float>(x) : static_cast<float>(std::clamp(x, -3.0e38, 3.0e38));
    };
    CatValues v;
    v.i(k).r(shown(range.low)).r(shown(range.high)).a(NUMBERFIT::messageReal(value), 12);
    v.a(shortenedPath(world), 64);
    CATMESS("TLVTOOLS", 620, v, status);
    // Callers see a refusal as a positive status, whatever the message call left in it.
    if (status <= 0) status = 1;
}

// A clipping window in map coordinates. Only the x values decide whether it is present: with xmin
// and xmax both 0 no clipping takes place, whatever the y values are.
struct Limits {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool present() const { return xmin != 0.0 || xmax != 0.0; }
};

// Asks the colour (0..90) with the proposal; false after Cancel.
bool askColour(int32_t& proposal, int32_t& colour) {
    float v = static_cast<float>(proposal);
    TLV::GETVALUE(english() ? "Specify color for output file" : "Farbe f\xFCr Ausgabedatei angeben", 0.0f, 90.0f, v);
    // A cancelled question shows as a huge value. The negated comparison turns NaN away as well,
    // before lround sees it.
    if (!(std::fabs(v) < 5e37f)) return false;
    colour = static_cast<int32_t>(std::lround(v));
    // proposal refers to a field of TIFFIMPORT, so the answer becomes the proposal of the next
    // conversion.
    proposal = colour;
    return true;
}

// The settings file or the colour question. cancelled: the colour question
// was cancelled.
void TLVDAT(const std::string& tiff, Limits& limits, std::string& layer, int32_t& colour, bool& cancelled,
            int32_t& status) {
    cancelled = false;
    const size_t sep = tiff.find_last_of(INSTALL.pathSeparator);
    const std::string dat = (sep == std::string::npos ? std::string() : tiff.substr(0, sep + 1)) + "tiftolin.dat";
    std::error_code ec;
    const std::string base = afterSeparator(tiff);
    // The default layer is the file name without its last four characters: "plan.tif" gives
    // "plan". A name of four characters or fewer gives a blank layer.
    const std::string defaultLayer = base.size() > 4 ? base.substr(0, base.size() - 4) : std::string();
    if (!fs::exists(dat, ec)) {
        limits = Limits{};
        layer = FIXEDTEXT::fit(defaultLayer, 32);
        if (!askColour(TIFFIMPORT.worldColour, colour)) {
            cancelled = true;
            return;
        }
        // The answer for a placed raster also becomes the proposal for one without placement.
        TIFFIMPORT.colour = colour;
        return;
    }
    std::ifstream in(dat, std::ios::binary);
    std::string line;
    std::vector<double> first, second;
    // The first line must give xmin and xmax, the second ymin and ymax; further numbers on these
    // lines are ignored. The assignments inside the condition rely on left-to-right evaluation, so
    // the second line is read only after the first was accepted.
    if (!in || !nextLine(in, line) || (first = numbers(line)).size() < 2 || !nextLine(in, line) ||
        (second = numbers(line)).size() < 2) {
        nameMessage("TLVTOOLS", 30, dat, status);
        CATERR("tlvdat");
        return;
    }
    limits = {first[0], first[1], second[0], second[1]};
    // The third line is the layer and may be blank or absent, which selects the default layer.
    if (nextLine(in, line) && !FIXEDTEXT::isBlank(line)) {
        layer = FIXEDTEXT::fit(FIXEDTEXT::fit(line, 64), 32);
    } else {
        layer = FIXEDTEXT::fit(defaultLayer, 32);
        line.clear();
    }
    // Once a read has failed the stream tests false, so a file of two lines leaves colour as the
    // caller set it.
    if (in && nextLine(in, line)) {
        const auto c = numbers(line);
        // A fourth line without a number, with one beyond 1e9 or with one that rounds to 0 gives
        // colour 9. The size test comes before lround so that the result fits an int32_t.
        colour = c.empty() || std::fabs(c[0]) > 1e9 || std::lround(c[0]) == 0 ? 9 : static_cast<int32_t>(std::lround(c[0]));
    }
    const bool en = english();
    const std::string lines[5] = {
        "Tiftolin",
        (en ? " boundary: " : " Grenzen: ") + format("%9.0f", limits.xmin) + " :" + format("%9.0f", limits.xmax) + "," +
            format("%9.0f", limits.ymin) + " :" + format("%9.0f", limits.ymax),
        TLV::LINEFILES.binary ? (en ? " output: binary" : " Ausgabe: binary") : (en ? " output: ascii" : " Ausgabe: ascii"),
        (en ? " layer:   " : " Layer:   ") + FIXEDTEXT::trimRight(layer),
        (en ? " color:  " : " Farbe:  ") + format("%3.0f", colour)};
    TLV::GRWMESSG(lines, 5, 2);
}

// Resamples the raster to the factor p (nearest pixel).
void resample(T_TIFF& t, double p) {
    // A small factor could round a narrow raster down to nothing, so at least one column and one
    // row remain.
    const int32_t w = std::max(1, static_cast<int32_t>(std::lround(t.width * p)));
    const int32_t h = std::max(1, static_cast<int32_t>(std::lround(t.height * p)));
    T_TIFF n;
    n.width = w;
    n.height = h;
    // Starting from clear bytes lets the loop write only set bits, and the padding bits at the end
    // of a row stay clear.
    n.raster.assign(static_cast<size_t>(n.rowBytes()) * static_cast<size_t>(h), 0);
    for (int32_t r = 1; r <= h; ++r) {
        // Takes the source pixel under the centre of the new one. With p = 2, new rows 1 and 2
        // give 0.25 and 0.75 and both read source row 1, while row 3 gives 1.25 and reads row 2.
        // The clamp holds the edges where the rounded size is slightly larger than the exact one.
        const int32_t sr = std::clamp(static_cast<int32_t>((r - 0.5) / p) + 1, 1, t.height);
        for (int32_t k = 1; k <= w; ++k) {
            const int32_t sk = std::clamp(static_cast<int32_t>((k - 0.5) / p) + 1, 1, t.width);
            if (t.bit(sk, sr))
                n.raster[static_cast<size_t>(r - 1) * static_cast<size_t>(n.rowBytes()) + static_cast<size_t>((k - 1) / 8)] |=
                    static_cast<uint8_t>(0x80 >> ((k - 1) % 8));
        }
    }
    // Only the size and the bits are replaced, and only after the loop has finished reading the
    // old raster. The name, the inverted flag and the resolution stay in the record.
    t.width = w;
    t.height = h;
    t.raster = std::move(n.raster);
}

// Ties an output file to the caller's status. An element returns false as soon as status is
// positive, so callers can chain elements and leave at the first failure. pen is passed by value,
// so a change made while writing does not reach the caller.
struct Writer {
    std::string file;
    int32_t& status;
    bool element(int32_t np, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
                 std::string_view text, std::span<const double> x, std::span<const double> y) {
        TLV::ISOBLNWT(file, np, pen, value, colour, style, kind, text, x, y, status);
        return status <= 0;
    }
    // The end of a file is itself an element, one with no points, kind 0 and a blank text.
    bool close() {
        int32_t pen = 0;
        return element(0, pen, 0.0f, 0, 0, 0, " ", {}, {});
    }
};

// The six values of a world file (A, D, B, E, C, F) read and checked: the
// pixel sizes above 0 and at most 1e6 (a pixel of 1,000 km; E of either
// sign), the rotation terms and the origin within the coordinates a map
// can hold. False after TLVTOOLS 30 (a value missing) or 620.
bool worldUsable(const std::string& world, const double (&v)[6], int32_t& status);

bool readWorld(const std::string& world, double (&v)[6], int32_t& status) {
    std::ifstream in(world, std::ios::binary);
    std::string line;
    for (double& value : v) {
        std::vector<double> n;
        // Takes one value per line, the first number on it; anything after that number is ignored.
        // A blank line counts as a missing value.
        if (!in || !nextLine(in, line) || (n = numbers(line)).empty()) {
            nameMessage("TLVTOOLS", 30, world, status);
            return false;
        }
        value = n[0];
    }
    return worldUsable(world, v, status);
}

// The checks of the six values, of a world file or a GeoTIFF's tags.
bool worldUsable(const std::string& world, const double (&v)[6], int32_t& status) {
    constexpr double kLargestPixel = 1.0e6;
    // The lower bound of 1e-9 keeps the pixel sizes away from 0, which later steps rely on: A and
    // E both 0 mean that there is no placement at all.
    const ValueRange ranges[6] = {{1.0e-9, kLargestPixel}, kCoordinateRange, kCoordinateRange,
                                  {-kLargestPixel, -1.0e-9}, kCoordinateRange, kCoordinateRange};
    for (int32_t k = 0; k < 6; ++k) {
        const double value = v[k];
        // The fourth value may also be positive, since readSettings keeps only its magnitude. The
        // refusal message still shows the negative range.
        const bool fits = INRANGE(value, ranges[k]) || (k == 3 && INRANGE(value, {1.0e-9, kLargestPixel}));
        if (fits) continue;
        worldValueRefused(k + 1, value, ranges[k], world, status);
        return false;
    }
    return true;
}

// The raster placed by its world file: the rotation terms are not drawn, so
// a rotation that moves a pixel of the raster by half a pixel or more is
// refused (TLVTOOLS 630), a smaller one (rounding of a GIS) is taken as
// none; the raster's far corner must lie within the coordinates too
// (TLVTOOLS 610).
bool worldFits(double A, double E, double C, double F, double B, double D, const T_TIFF& t,
               const std::string& world, int32_t& status) {
    // D shifts y along a row and B shifts x down a column, so each is multiplied by the extent it
    // runs over. With E = 1 and 4000 columns, D = 0.0001 adds up to 0.4 and passes, while D =
    // 0.0002 adds up to 0.8 and is refused.
    if (std::fabs(D) * t.width >= 0.5 * E || std::fabs(B) * t.height >= 0.5 * A) {
        CatValues v;
        v.r(static_cast<float>(D)).r(static_cast<float>(B)).a(FIXEDTEXT::fit(world, 64), 64);
        CATMESS("TLVTOOLS", 630, v, status);
        return false;
    }
    const double far[2] = {C + A * t.width, F - E * t.height};
    for (const double value : far)
        if (!TLV::coordinateUsable(value)) {
            TLV::coordinateRefused(0, value, world, status);
            return false;
        }
    return true;
}

// What the steps of one raster's conversion share.
struct TifRun {
    TifRun(std::span<double> x, std::span<double> y, std::span<uint8_t> f) : xb(x), yb(y), flags(f) {}
    std::span<double> xb, yb;
    std::span<uint8_t> flags;
    bool en = false;
    std::string tif, output, world, label, layer;
    T_TIFF t;
    Limits limits;
    int32_t colour = 0;
    // The world file's terms (pixel sizes, origin, rotation).
    double A = 0, E = 0, C = 0, F = 0, B = 0, D = 0;
    bool georef = false;
    double left = 0, right = 0, top = 0, bottom = 0;  // the raster's outline
    bool halving = false;
    int32_t b = 0, H = 0, W = 0;  // columns written, rows and columns of the raster
    double x0 = 0.0, step = 1.0;  // x(k) = x0 + k step
    int32_t first = 1, last = 0;  // the columns within the limits

    // Columns and rows count from 1, and x0 lies one step to the left of the first column.
    double xOf(int32_t k) const { return x0 + k * step; }
    // Rows run downwards while y grows upwards. Without placement and with H = 100, row 1 lies at
    // y = 100 and row 100 at y = 1.
    double yOf(int32_t r) const { return georef ? F - (r - 1) * E : static_cast<double>(H - r + 1); }
};

using TLV::Step;

// 2. World file and settings.
Step readSettings(TifRun& s, int32_t& status) {
    // The world file beside it: "tfw" for the extension ("plan.tiff" as
    // "plan.tif" has "plan.tfw"), in lower or upper case.
    const std::string tif = FIXEDTEXT::trimRight(s.tif);
    const size_t dot = tif.rfind('.');
    // "plan.tiff" has its dot at index 4 of 9 characters, which leaves 5 and selects this form.
    // The search for a slash rules out a dot in a folder name, as in "a.b/cd", where the distance
    // is 5 too.
    const bool four = dot != std::string::npos && tif.size() - dot == 5 && tif.find('/', dot) == std::string::npos;
    auto worldName = [&](std::string_view ext) {
        return four ? tif.substr(0, dot + 1) + std::string(ext) : replaceLast3(s.tif, ext);
    };
    s.world = worldName("tfw");
    std::error_code ec;
    if (!fs::exists(s.world, ec)) {
        const std::string upper = worldName("TFW");
        if (fs::exists(upper, ec)) s.world = upper;
    }
    s.colour = TIFFIMPORT.colour;
    bool cancelled = false;
    // Without a world file a GeoTIFF is placed by its own tags (the
    // messages about them name the TIFF).
    std::array<double, 6> tags{};
    const bool worldFile = fs::exists(s.world, ec);
    // The file's own tags are looked at only when there is no world file, so a world file always
    // wins.
    const bool geoTiff = !worldFile && TIFFMOD::GEOTIFFWORLD(s.tif, tags);
    if (geoTiff) s.world = s.tif;
    if (worldFile || geoTiff) {
        s.output = replaceLast3(s.output, "top");
        double v[6] = {tags[0], tags[1], tags[2], tags[3], tags[4], tags[5]};
        if (worldFile ? !readWorld(s.world, v, status) : !worldUsable(s.world, v, status)) return Step::fail;
        s.A = v[0];
        // Only the size of E is kept; yOf and setOutline subtract it, so the first row is the top
        // one whichever sign the file used.
        s.E = std::fabs(v[3]);
        s.C = v[4];
        s.F = v[5];
        s.D = v[1];
        s.B = v[2];
        TLVDAT(s.tif, s.limits, s.layer, s.colour, cancelled, status);
        if (status > 0) return Step::fail;
    } else {
        s.layer = FIXEDTEXT::fit("tiff", 32);
        cancelled = !askColour(TIFFIMPORT.colour, s.colour);
    }
    if (cancelled) return Step::stop;
    // 3. Progress label.
    s.label = FIXEDTEXT::fit("Write " + afterSeparator(s.output), 32);
    return Step::next;
}

// The raster's outline, which its frame takes: the outer edges of its
// pixels (the world file places the centre of the upper left one), or the
// pixel grid from 0 without a world file.
void setOutline(TifRun& s) {
    // A world file with C = 1000.5 and A = 1 puts the left edge at 1000, and 200 columns then end
    // at 1200. Without placement A and E must already be 1, so the outline equals the raster size.
    s.left = s.georef ? s.C - s.A / 2 : 0.0;
    s.right = s.left + s.t.width * s.A;
    s.top = s.georef ? s.F + s.E / 2 : s.t.height;
    s.bottom = s.top - s.t.height * s.E;
}

// 6. Information box: without a resolution the limits of the outline.
void showInformation(TifRun& s) {
    T_TIFF& t = s.t;
    const bool en = s.en;
    // The file by its path from the project folder, as the other boxes
    // name it.
    std::vector<std::string> lines = {"Tiftolin", (en ? "File: " : "Datei: ") + TLV::shownName(s.tif)};
    if (t.xResolution > 0 && t.yResolution > 0 && std::isfinite(t.xResolution) && std::isfinite(t.yResolution)) {
        double xr = t.xResolution, yr = t.yResolution, sx = 0, sy = 0;
        if (t.resolutionUnit == 2) {
            // Pixels divided by dots per inch give inches, and 2.54 turns them into centimetres:
            // 2400 pixels at 300 DPI are 20.32 cm.
            sx = t.width / xr * 2.54;
            sy = t.height / yr * 2.54;
        } else {
            if (xr < 1) {
                xr *= 1000;
                yr *= 1000;
            }
            // The size is taken while xr and yr still count dots per centimetre; only afterwards
            // are they converted to DPI for display.
            sx = t.width / xr;
            sy = t.height / yr;
            xr *= 2.54;
            yr *= 2.54;
        }
        t.xResolution = static_cast<float>(xr);
        t.yResolution = static_cast<float>(yr);
        lines.push_back((en ? " Resolution:  " : " Aufl\xF6sung:   ") + format("%9.0f", std::round(xr)) + " :" +
                        format("%9.0f", std::round(yr)) + " DPI");
        lines.push_back((en ? " Size TIFF:   " : " Gr\xF6sse TIFF: ") + format("%9.0f", t.width) + " :" +
                        format("%9.0f", t.height) + ";" + format("%9.2f", sx) + " :" + format("%9.2f", sy) + " in cm");
    } else {
        lines.push_back(" Limits TIFF: " + format("%9.0f", s.left) + " :" + format("%9.0f", s.right) + "," +
                        format("%9.0f", s.bottom) + " :" + format("%9.0f", s.top));
    }
    TLV::GRWMESSG(lines, static_cast<int32_t>(lines.size()), 2);
}

// 4. The raster; 5. georeference (worldFits); 6. information box.
Step readRaster(TifRun& s, int32_t& status) {
    T_TIFF& t = s.t;
    READ_TIF(s.tif, t, status);
    if (status > 0) return Step::fail;
    READ_IFD(t, status);
    if (status > 0) return Step::fail;
    // This check needs the raster's width and height, so it cannot run before READ_IFD. Zero terms
    // mean that readSettings found no placement.
    if ((s.A != 0.0 || s.E != 0.0) && !worldFits(s.A, s.E, s.C, s.F, s.B, s.D, t, s.world, status)) return Step::fail;
    s.georef = !(s.A == 0.0 && s.E == 0.0);
    if (!s.georef) {
        // Unit pixels let the outline and the later steps use the same formulas with and without
        // placement.
        s.A = s.E = 1.0;
        s.C = 0.0;
        s.F = t.height;
    }
    t.georeferenced = s.georef;
    t.xPixelSize = s.A;
    t.yPixelSize = s.E;
    // The outline comes first because the information box prints it when the file gives no
    // resolution.
    setOutline(s);
    showInformation(s);
    return Step::next;
}

// 7. Limits against the raster's outline; 8. resolution; 9. width check.
Step chooseResolution(TifRun& s, int32_t& status) {
    T_TIFF& t = s.t;
    const bool en = s.en;
    const Limits& limits = s.limits;
    // A window that merely touches the outline counts as outside. The run then stops without an
    // error status.
    if (limits.present() &&
        (s.left >= limits.xmax || limits.xmin >= s.right || s.bottom >= limits.ymax || limits.ymin >= s.top)) {
        TLV::DAFFIRM(en ? "No pixels found within these limits" : "Es wurden in den obigen Grenzen keine Pixel gefunden", 1);
        return Step::stop;
    }
    s.b = t.width;
    if (TLV::TLVCONFIG.switch6) {
        float percent = 100.0f;
        TLV::GETVALUE(en ? "Percentage for resolution" : "Prozent der Aufl\xF6sung bei Umwandlung", 20.0f, 200.0f, percent);
        if (!(std::fabs(percent) < 5e37f)) return Step::stop;
        const double p = percent / 100.0;
        // The answer is compared as a whole percentage, so 100.4 leaves the raster as it is.
        if (std::lround(percent) != 100) {
            resample(t, p);
            t.xResolution = static_cast<float>(t.xResolution * p);
            t.yResolution = static_cast<float>(t.yResolution * p);
            if (s.georef) {
                const double A2 = s.A / p, E2 = s.E / p;
                // Moves the first pixel's centre so that the outer edge stays in place. With A = 1
                // and p = 0.5 the new size is 2 and C grows by 0.5, so C - A / 2 is the same
                // before and after.
                s.C += (A2 - s.A) / 2;
                s.F -= (E2 - s.E) / 2;
                s.A = A2;
                s.E = E2;
            } else {
                s.F = t.height;
            }
        }
        s.b = t.width;
    } else if (TLV::DAFFIRM(en ? "Do you want to divide in half DOTs" : "Wollen Sie die Aufl\xF6sung halbieren", 3)) {
        s.halving = true;
        t.xResolution *= 0.5f;
        t.yResolution *= 0.5f;
        // An odd width keeps its last column as a block of its own: 7 columns give 4.
        s.b = (t.width + 1) / 2;
    }
    // H and W stay the size of the raster even when halving; only b counts the columns written.
    s.H = t.height;
    s.W = t.width;
    // writeRow uses one flag per written column, so b must fit the reserved flags before any row
    // is processed.
    if (s.b > kMaxColumns || static_cast<size_t>(s.b) > s.flags.size()) {
        CATMESS("TLVTOOLS", 160, CatValues(), status);
        return Step::fail;
    }
    return Step::next;
}

// 10. Background share; 11. coordinates.
Step placeColumns(TifRun& s, int32_t&) {
    // Must run before the rows are written, because the answer to its question can clear the
    // inverted flag, on which every ink test depends.
    COUNTBITS(s.t);
    if (s.georef) {
        // When halving, column 1 falls at C + A / 2, the middle of raster columns 1 and 2;
        // otherwise it falls at C itself.
        s.x0 = s.halving ? s.C - 1.5 * s.A : s.C - s.A;
        s.step = s.halving ? 2 * s.A : s.A;
    } else {
        s.step = s.halving ? 2.0 : 1.0;
    }
    s.first = 1;
    s.last = s.b;
    if (s.limits.present()) {
        // Limits are rounded to the nearest column: with x0 = 99 and a step of 1, xmin = 110.2
        // gives column 11 at x = 110. If first ends up beyond last, the column loops of writeRow
        // do nothing.
        s.first = std::max<int32_t>(1, static_cast<int32_t>(std::lround((s.limits.xmin - s.x0) / s.step)));
        s.last = std::min<int32_t>(s.b, static_cast<int32_t>(std::lround((s.limits.xmax - s.x0) / s.step)));
    }
    return Step::next;
}

// 12. Frame and layer.
bool writeFrame(TifRun& s, Writer& out, int32_t& status) {
    int32_t pen = 1;
    const std::string& output = s.output;
    // Only an unplaced raster written to a .lin name keeps frame and pixels in one file. Otherwise
    // the frame gets its own .lin and the pixels go to the .top beside it.
    const bool single = !s.georef && output.size() >= 3 && output.compare(output.size() - 3, 3, "lin") == 0;
    if (single) {
        const double W = s.W, H = s.H;
        const double fx[5] = {0, W, W, 0, 0}, fy[5] = {0, 0, H, H, 0};
        if (!out.element(5, pen, -1e38f, 0, 0, 0, " ", fx, fy)) return false;
    } else {
        double fx0 = s.left, fx1 = s.right, fy0 = s.bottom, fy1 = s.top;
        // The frame is cut to the part of the outline inside the limits. chooseResolution has
        // already stopped a run where the two do not overlap.
        if (s.limits.present()) {
            fx0 = std::max(fx0, s.limits.xmin);
            fx1 = std::min(fx1, s.limits.xmax);
            fy0 = std::max(fy0, s.limits.ymin);
            fy1 = std::min(fy1, s.limits.ymax);
        }
        Writer frame{replaceLast3(output, "lin"), status};
        const double fx[5] = {fx0, fx1, fx1, fx0, fx0}, fy[5] = {fy0, fy0, fy1, fy1, fy0};
        // The frame's file is closed before out writes its first element to the other one.
        if (!frame.element(5, pen, -1e38f, 0, 0, 0, " i", fx, fy) || !frame.close()) return false;
        out.file = replaceLast3(output, "top");
    }
    pen = 0;
    // The layer is an element without points, marked by kind -1, and precedes all pixel elements.
    return out.element(0, pen, 0.0f, 0, 0, -1, s.layer, {}, {});
}

// 14. One row: its ink flags, runs of at least 11 ink pixels as raster
// rows, then the single pixels, a lone one as a point.
bool writeRow(TifRun& s, Writer& out, int32_t r) {
    const T_TIFF& t = s.t;
    const int32_t b = s.b, W = s.W, H = s.H;
    std::span<uint8_t> flags = s.flags;
    // The flags are shared by all rows, so those of the previous row must be cleared first.
    std::fill(flags.begin(), flags.begin() + b, uint8_t{0});
    if (!s.halving) {
        for (int32_t k = 1; k <= W; ++k) flags[static_cast<size_t>(k - 1)] = t.ink(k, r);
    } else if (!t.inverted) {
        for (int32_t j = 1; j <= b; ++j) {
            int32_t inks = 0, bits = 0;
            for (int32_t rr = r; rr <= std::min(r + 1, H); ++rr)
                for (int32_t k = 2 * j - 1; k <= std::min(2 * j, W); ++k) {
                    ++bits;
                    inks += t.ink(k, rr) ? 1 : 0;
                }
            // A block is ink when at least half of its pixels are: 2 of 4, or 1 of the 2 left at
            // an odd edge. The inner loops stop at H and W, so bits counts only pixels that exist.
            flags[static_cast<size_t>(j - 1)] = 2 * inks >= bits;
        }
    } else {
        // In an inverted image the upper left pixel alone decides the block, and a set bit is ink.
        // The column 2 * j - 1 never exceeds W, also when W is odd.
        for (int32_t j = 1; j <= b; ++j) flags[static_cast<size_t>(j - 1)] = t.bit(2 * j - 1, r);
    }
    const double y = s.yOf(r);
    // A row on or outside the limits is skipped as a success; false would end the whole
    // conversion.
    if (s.limits.present() && !(y > s.limits.ymin && y < s.limits.ymax)) return true;
    auto flag = [&](int32_t k) -> uint8_t& { return flags[static_cast<size_t>(k - 1)]; };
    int32_t pen = 0;
    for (int32_t a = s.first; a <= s.last;) {
        if (!flag(a)) {
            ++a;
            continue;
        }
        int32_t e = a;
        while (e < s.last && flag(e + 1)) ++e;
        // Columns 5 to 15 are 11 pixels and become one line of two points; columns 5 to 14 are 10
        // and stay flagged for the point pass below.
        if (e - a + 1 >= 11) {
            const double rx[2] = {s.xOf(a), s.xOf(e)}, ry[2] = {y, y};
            pen = 0;
            if (!out.element(2, pen, static_cast<float>(e - a + 1), s.colour, -1, 2, " ", rx, ry)) return false;
            // Clearing the run keeps the point pass from writing the same pixels again.
            for (int32_t k = a; k <= e; ++k) flag(k) = 0;
        }
        a = e + 1;
    }
    // The caller's coordinate buffers set how many points one element can hold; a row with more is
    // split over several elements.
    const size_t capacity = std::min(s.xb.size(), s.yb.size());
    size_t n = 0;
    auto flush = [&] {
        pen = 0;
        const bool ok =
            out.element(static_cast<int32_t>(n), pen, -1e38f, s.colour, -1, 2, " ", s.xb.first(n), s.yb.first(n));
        n = 0;
        return ok;
    };
    for (int32_t k = s.first; k <= s.last; ++k) {
        if (!flag(k)) continue;
        s.xb[n] = s.xOf(k);
        s.yb[n] = y;
        if (++n == capacity && !flush()) return false;
    }
    // With nothing collected no element is written, since elements without points serve as the
    // layer and the end of a file.
    return n == 0 || flush();
}

// 12. Frame and layer; 14. rows; 15. end.
Step writeLines(TifRun& s, int32_t& status) {
    Writer out{s.output, status};
    if (!writeFrame(s, out, status)) return Step::fail;
    TLV::GEOWORK(s.label, 0.0f);
    for (int32_t r = 1; r <= s.H; ++r) {
        TLV::GEOWORK(s.label, static_cast<float>(0.1 + 100.0 * r / s.H));
        // When halving, an odd row already stands for itself and the row below it.
        if (s.halving && r % 2 == 0) continue;
        if (!writeRow(s, out, r)) return Step::fail;
    }
    TLV::GEOWORK(s.label, 100.0f);
    if (!out.close()) return Step::fail;
    // A placed TIFF's rows went to the .top beside the frame's .lin: both
    // are named.
    const std::string lin = replaceLast3(s.output, "lin");
    std::string saved = TLV::shownName(lin);
    // The two names are equal only when frame and pixels share one .lin file.
    if (s.output != lin) saved += (s.en ? " and " : " und ") + TLV::shownName(s.output);
    TLV::DAFFIRM(saved + (s.en ? " saved" : " gespeichert"), 1);
    return Step::next;
}

// Runs the steps on one shared record. A stop leaves status untouched and so counts as a normal
// end; a failure always leaves it positive, even where the failing step set none.
void TIFRD(std::string& input, std::string_view outputName, std::span<double> xb, std::span<double> yb,
           std::span<uint8_t> flags, int32_t& status) {
    TifRun s(xb, yb, flags);
    s.en = english();
    s.tif = FIXEDTEXT::trimRight(input);
    s.output = FIXEDTEXT::trimRight(outputName);
    s.t.name = s.tif;
    const Step ended =
        TLV::runSteps(s, status, {readSettings, readRaster, chooseResolution, placeColumns, writeLines});
    if (ended == Step::fail) {
        if (status <= 0) status = 1;
        CATERR("tifrd");
    }
}

}  // namespace

void TIFTOLIN(std::string& input, std::string_view output, std::span<double> x, std::span<double> y,
              int32_t& status) {
    status = 0;
    const bool binary = TLV::LINEFILES.binary;
    // Every way out goes through done, so the binary switch of the line files is the same after
    // the call as before it.
    auto done = [&] { TLV::LINEFILES.binary = binary; };
    const std::string name = FIXEDTEXT::trimRight(input);
    std::error_code ec;
    // A folder, a missing file and an empty file all yield size 0 and get the same message.
    const auto size = fs::is_regular_file(name, ec) ? fs::file_size(name, ec) : 0;
    if (ec || size == 0) {
        nameMessage("TLVTOOLS", 30, name, status);
        CATERR("tiftolin");
        return done();
    }
    AREABOPN("tifrd", status);
    if (status > 0) {
        CATERR("tiftolin");
        return done();
    }
    int64_t address = 0;
    const auto flags = AREA::chunkOf<uint8_t>((kMaxColumns + 7) / 8, address);
    if (!AREA::enoughSpace("TLVTOOLS", 10, status)) {
        // The area is closed with a status of its own, so closing cannot overwrite the error that
        // led here.
        int32_t closing = 0;
        AREABCLS("tifrd", closing);
        CATERR("tiftolin");
        return done();
    }
    TIFRD(input, output, x, y, flags, status);
    // A failure part way through can leave a line file open; it is given up before the area is
    // closed.
    if (status > 0 && TLV::lineFileOpen()) TLV::abandonLineFile();
    int32_t closing = 0;
    AREABCLS("tifrd", closing);
    // An error on closing is reported only when the conversion itself succeeded, so the first
    // error is the one kept.
    if (status <= 0 && closing > 0) status = closing;
    if (status > 0) {
        CATERR("tiftolin");
        return done();
    }
    // The input name is blanked at its old length whenever the run ends without an error, and that
    // includes a cancelled question. After a failure the name is kept.
    input = std::string(input.size(), ' ');
    done();
}

}  // namespace TIFFMOD

VELDRA_SUBSYSTEM(tiff_import, TIFFMOD::resetTiffImport)
