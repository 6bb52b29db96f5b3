// The DGN device's file: the seed copy of the opening, the element writers,
// the VAX D reals and the closing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "grnprim.h"
#include "plotdev_common.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/numberfit.h"

namespace PLOTDEV {

DgnSettings DGNSET;
DgnDevice DGNDEV;

namespace {

constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();
constexpr size_t kControlBlockWords = 1000;  // words to follow of the largest control block
constexpr size_t kElementWords = 998;        // of any later seed element

int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp(v, kLowest, kHighest));
}

// A double cut toward zero into the 32-bit range (beyond it: the nearest
// end of the range); for values the caller knows to fit.
int32_t cut(double v) {
    if (!std::isfinite(v)) return 0;
    if (v <= static_cast<double>(kLowest)) return static_cast<int32_t>(kLowest);
    if (v >= static_cast<double>(kHighest)) return static_cast<int32_t>(kHighest);
    return static_cast<int32_t>(std::trunc(v));
}

uint16_t wordAt(const std::vector<uint8_t>& bytes, size_t byte) {
    return static_cast<uint16_t>(bytes[byte] | (bytes[byte + 1] << 8));
}

int32_t int32At(const std::vector<uint8_t>& bytes, size_t byte) {
    const uint32_t high = wordAt(bytes, byte), low = wordAt(bytes, byte + 2);
    return static_cast<int32_t>((high << 16) | low);
}

void setInt32(std::vector<uint8_t>& bytes, size_t byte, uint32_t v) {
    const uint16_t high = static_cast<uint16_t>(v >> 16), low = static_cast<uint16_t>(v & 0xFFFF);
    bytes[byte] = static_cast<uint8_t>(high & 0xFF);
    bytes[byte + 1] = static_cast<uint8_t>(high >> 8);
    bytes[byte + 2] = static_cast<uint8_t>(low & 0xFF);
    bytes[byte + 3] = static_cast<uint8_t>(low >> 8);
}

uint32_t biased(int32_t v) {
    return static_cast<uint32_t>(v) ^ 0x80000000u;
}

// Writes at the word position and advances it.
void emit(int32_t value) {
    putWord(DGNDEV.wordPosition, value);
    ++DGNDEV.wordPosition;
}

void emit32(uint32_t value) {
    emit(static_cast<int32_t>(value >> 16));
    emit(static_cast<int32_t>(value & 0xFFFF));
}


void outputError() {
    int32_t status = 0;
    FILEFAILURE::show("TALVERON", 30, DGNSET.outputName, DGNDEV.output.error(), status);
    DGNDEV.status = 4;
    DGNDEV.output.discard();
    CATERR("grnopiws");
}

void seedError(const std::string& seed) {
    TLV::DAFFIRM(FIXEDTEXT::trimRight(seed) + " not found or incorrect", 1);
    DGNDEV.status = 4;
    DGNDEV.output.discard();
    CATERR("grnopiws");
}

void bufferError() {
    CONSOLE::writeLine("Error in dgn_write: Puffer zu klein");
    DGNDEV.status = 4;
    DGNDEV.output.discard();
    CATERR("grnopiws");
}

// Writes a 32-bit integer as a design file holds it: the high word first,
// each word low byte first.
void putInt32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>((v >> 16) & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 24) & 0xFF);
    b[at + 2] = static_cast<uint8_t>(v & 0xFF);
    b[at + 3] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// The seed file's name from the setting or the output file's folder.
std::string seedName() {
    std::string setting = FIXEDTEXT::trimRight(DGNSET.seedSetting);
    if (!setting.empty()) return setting;
    const std::string out = FIXEDTEXT::trimRight(DGNSET.outputName);
    const char sep = INSTALL.pathSeparator;
    const size_t slash = out.find_last_of(sep);
    std::string name = (slash == std::string::npos ? std::string{} : out.substr(0, slash + 1)) + "seed_v7.dgn";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) {
        const size_t at = name.find("talveron");
        if (at != std::string::npos)
            name = name.substr(0, at + 9) + "database" + std::string(1, sep) + "seed_v7.dgn";
    }
    DGNSET.seedSetting = name;
    return name;
}

bool readAll(const std::string& name, std::vector<uint8_t>& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) return false;
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A number of the origin message: whole, right-justified in 8 columns with
// a point; a wider one whole (the message grows), one that is no number as
// stars.
std::string originNumber(double v) {
    const NUMBERFIT::Fitted f = NUMBERFIT::fixed(std::round(v) + 0.0, 7, 0);  // no "-0."
    return f.written() ? f.text + "." : std::string(8, '*');
}

}  // namespace

void putWord(int32_t position, int32_t value) {
    DgnDevice& d = DGNDEV;
    if (position < 1) return;
    const auto k = static_cast<size_t>(position - 1);
    if (k >= d.words.size()) d.words.resize(k + 1, 0);
    d.words[k] = static_cast<uint16_t>(value & 0xFFFF);
}

double VAXTOD(std::span<const uint8_t, 8> b) {
    if (std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == 0; })) return 0.0;
    const auto w = [&](size_t k) { return static_cast<uint32_t>(b[2 * k] | (b[2 * k + 1] << 8)); };
    const uint32_t w0 = w(0);
    const int32_t e = static_cast<int32_t>((w0 >> 7) & 0xFF);
    double v = std::ldexp(128.0 + (w0 & 127), e - 136);
    v += std::ldexp(static_cast<double>(w(1)), e - 152);
    v += std::ldexp(static_cast<double>(w(2)), e - 168);
    v += std::ldexp(static_cast<double>(w(3)), e - 184);
    return (w0 & 0x8000) != 0 ? -v : v;
}

std::array<uint8_t, 8> RTOVAX(float x) {
    std::array<uint8_t, 8> out{};
    if (x == 0.0f) return out;
    const float y = 4.0f * x;
    uint32_t bits = 0;
    std::memcpy(&bits, &y, sizeof bits);
    const uint16_t w0 = static_cast<uint16_t>(bits >> 16), w1 = static_cast<uint16_t>(bits & 0xFFFF);
    out[0] = static_cast<uint8_t>(w0 & 0xFF);
    out[1] = static_cast<uint8_t>(w0 >> 8);
    out[2] = static_cast<uint8_t>(w1 & 0xFF);
    out[3] = static_cast<uint8_t>(w1 >> 8);
    return out;
}

std::array<uint8_t, 8> doubleToVax(double x) {
    std::array<uint8_t, 8> out{};
    if (x == 0.0 || !std::isfinite(x)) return out;
    int p = 0;
    const double m = std::frexp(std::fabs(x), &p);  // m in [0.5, 1)
    const int e = p + 128;
    if (e < 1) return out;  // below the smallest VAX D number
    if (e > 255) return doubleToVax(x < 0.0 ? -std::ldexp(1.0 - 1e-16, 127) : std::ldexp(1.0 - 1e-16, 127));
    const auto mantissa = static_cast<uint64_t>(std::ldexp(m, 56));  // 2^55 .. 2^56 - 1, exact
    const uint16_t words[4] = {
        static_cast<uint16_t>((x < 0.0 ? 0x8000u : 0u) | (static_cast<uint32_t>(e) << 7) |
                              static_cast<uint32_t>((mantissa >> 48) & 0x7F)),
        static_cast<uint16_t>((mantissa >> 32) & 0xFFFF), static_cast<uint16_t>((mantissa >> 16) & 0xFFFF),
        static_cast<uint16_t>(mantissa & 0xFFFF)};
    for (size_t k = 0; k < 4; ++k) {
        out[2 * k] = static_cast<uint8_t>(words[k] & 0xFF);
        out[2 * k + 1] = static_cast<uint8_t>(words[k] >> 8);
    }
    return out;
}

int32_t elevationUnits() {
    DgnDevice& d = DGNDEV;
    if (std::fabs(d.elevation) > 5.0e37f) d.elevation = 0.0f;
    const double z = std::round(static_cast<double>(d.elevation) * static_cast<double>(d.scale));
    return static_cast<int32_t>(std::clamp(z, static_cast<double>(kLowest), static_cast<double>(kHighest)));
}

bool toDgn(double x, double y, int32_t& dx, int32_t& dy) {
    DgnDevice& d = DGNDEV;
    // The nearest unit of resolution: a point lies within half a unit of
    // where it was drawn, on either side of the global origin.
    const double X = std::round(x * static_cast<double>(d.scale) + d.origin[0]);
    const double Y = std::round(y * static_cast<double>(d.scale) + d.origin[1]);
    const auto fits = [](double v) {
        return std::isfinite(v) && v >= static_cast<double>(kLowest) && v <= static_cast<double>(kHighest);
    };
    if (fits(X) && fits(Y)) {
        dx = static_cast<int32_t>(X);
        dy = static_cast<int32_t>(Y);
        return true;
    }
    // A coordinate the file cannot hold would wrap around to a wrong place:
    // the plot is refused instead.
    if (!d.coordinateRefused) {
        d.coordinateRefused = true;
        CatValues values;
        values.a(FIXEDTEXT::trimRight(DGNSET.outputName), 64);
        int32_t status = 0;
        CATMESS("GRAPHIK", 150, values, status);
    }
    d.status = 4;
    dx = dy = 0;
    return false;
}

void WRITELHD(int32_t& status) {
    DgnDevice& d = DGNDEV;
    if (d.status != 0) {
        status = 4;
        return;
    }
    const DgnElementHeader& h = d.header;
    emit((h.level & 63) | (h.complexBit == 1 ? 0x80 : 0) | ((h.type & 0x7F) << 8));
    emit(h.wordsToFollow);
    for (const int32_t v : h.range) emit32(biased(v));
    emit(h.graphicGroup);
    emit(h.attributeIndex);
    const auto bit = [](bool b, int shift) { return b ? (1 << shift) : 0; };
    emit((h.elementClass & 15) | bit(h.locked, 8) | bit(h.isNew, 9) | bit(h.modified, 10) | bit(h.attributes, 11) |
         bit(h.viewIndependent, 12) | bit(h.planar, 13) | bit(h.nonSnappable, 14) | bit(h.holeSolid, 15));
    emit((h.style & 7) | ((h.weight & 31) << 3) | ((h.colour & 0xFF) << 8));
    status = 0;
}

void WRITLINE(std::span<const int32_t, 2> x, std::span<const int32_t, 2> y, int32_t& status) {
    WRITELHD(status);
    if (status != 0) return;
    for (size_t k = 0; k < 2; ++k) {
        emit32(static_cast<uint32_t>(x[k]));
        emit32(static_cast<uint32_t>(y[k]));
        if (DGNDEV.threeD) emit32(0);
    }
}

void WRITPOLY(std::span<const int32_t> x, std::span<const int32_t> y, int32_t n, int32_t fillColour, bool fill,
              int32_t& status) {
    WRITELHD(status);
    if (status != 0) return;
    n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(std::min(x.size(), y.size())));
    emit(n);
    const int32_t z = DGNDEV.threeD ? elevationUnits() : 0;
    for (int32_t k = 0; k < n; ++k) {
        emit32(static_cast<uint32_t>(x[static_cast<size_t>(k)]));
        emit32(static_cast<uint32_t>(y[static_cast<size_t>(k)]));
        if (DGNDEV.threeD) emit32(static_cast<uint32_t>(z));
    }
    if (fill) {
        for (const int32_t w : {0x1007, 0x0041, 0x0802, 0, fillColour & 0xFF, 0, 0, 0}) emit(w);
    }
}

void WRITKOMP(int32_t fillColour, bool fill, int32_t& headerPosition, int32_t& status) {
    WRITELHD(status);
    if (status != 0) return;
    headerPosition = DGNDEV.wordPosition;
    for (int k = 0; k < 6; ++k) emit(0);
    if (fill) {
        for (const int32_t w : {0x1007, 0x0041, 0x0802, 0, fillColour & 0xFF, 0, 0, 0}) emit(w);
    }
}

void WRITTEXT(int32_t x, int32_t y, float height, float width, float angle, int32_t alignment, std::string_view text,
              int32_t& status) {
    DgnDevice& d = DGNDEV;
    WRITELHD(status);
    if (status != 0) return;
    static constexpr int32_t kJustification[9] = {7, 2, 8, 11, 10, 9, 6, 0, 1};
    if (alignment >= 1 && alignment <= 9) d.textJustification = kJustification[alignment - 1];
    emit((d.textFont & 0xFF) | ((d.textJustification & 0xFF) << 8));
    const float s = d.scale;
    emit32(static_cast<uint32_t>(cut(static_cast<double>(width * s / 6.0f * 1150.0f))));
    emit32(static_cast<uint32_t>(cut(static_cast<double>(height * s / 6.0f * 1000.0f))));
    // The angle is brought into 0 .. 2 pi first (with the value of pi by
    // which the angles are converted), so that both forms of the rotation
    // turn the text the same way.
    constexpr float kTwoPi = 2.0f * 3.14159f;
    float a = std::fmod(angle, kTwoPi);
    if (a < 0.0f) a += kTwoPi;
    if (a >= kTwoPi) a = 0.0f;
    if (!d.threeD) {
        emit32(static_cast<uint32_t>(cut(static_cast<double>(180.0f * a / 3.14159f * 360000.0f))));
    } else {
        const float c = std::fabs(a) < 0.01f ? 1.0f : std::cos(a);
        const auto quaternion = [](float v) {
            const double p = static_cast<double>(v) * 2147483648.0;
            // Exactly 2^31 does not fit: it is stored as -2^31.
            return p >= 2147483648.0 ? static_cast<int32_t>(kLowest) : cut(p);
        };
        const float half = std::sqrt((1.0f + c) * 0.5f);
        emit32(static_cast<uint32_t>(quaternion(a <= 3.14159f ? -half : half)));
        emit32(0);
        emit32(0);
        emit32(static_cast<uint32_t>(quaternion(std::sqrt(0.5f * (1.0f - c)))));
    }
    emit32(static_cast<uint32_t>(x));
    emit32(static_cast<uint32_t>(y));
    if (d.threeD) emit32(0);
    const std::string t(trimmed(text).substr(0, 255));
    const auto c = static_cast<int32_t>(t.size());
    emit(c + 256 * (d.textEditFields & 0xFF));
    for (int32_t k = 0; k < c; k += 2) {
        const auto lo = static_cast<uint8_t>(t[static_cast<size_t>(k)]);
        const auto hi = k + 1 < c ? static_cast<uint8_t>(t[static_cast<size_t>(k + 1)]) : uint8_t{32};
        emit(lo | (hi << 8));
    }
}

std::vector<uint8_t> projectSeed() {
    // The control block: 766 words to follow, level 8, type 9.
    std::vector<uint8_t> b(2 * (766 + 2), 0);
    b[0] = 8;
    b[1] = 9;
    b[2] = 766 & 0xFF;
    b[3] = 766 >> 8;
    // Working units: metres of 10 decimetres of 10 units of resolution.
    putInt32(b, 1112, 10);
    putInt32(b, 1116, 10);
    b[1120] = 'm';
    b[1121] = ' ';
    b[1122] = 'd';
    b[1123] = 'm';
    // Two-dimensional, the global origin at the lowest coordinate.
    const auto origin = doubleToVax(-2147483648.0);
    std::copy(origin.begin(), origin.end(), b.begin() + 1240);
    std::copy(origin.begin(), origin.end(), b.begin() + 1248);
    // The colour table (level 1, type 5, 401 words to follow): the program's
    // 92 colours as indices 0 to 91, greys after them; the first triple is
    // index 255.
    std::vector<uint8_t> t(2 * (401 + 2), 0);
    t[0] = 1;
    t[1] = 5;
    t[2] = 401 & 0xFF;
    t[3] = 401 >> 8;
    for (int32_t k = 0; k < 256; ++k) {
        const int32_t index = k == 0 ? 255 : k - 1;
        Rgb8 c{0, 0, 0};
        if (index < 92) {
            c = programColour(index);
        } else if (index < 255) {
            const int32_t grey = 255 * (index - 92) / 162;
            c = Rgb8{grey, grey, grey};
        }
        const auto at = static_cast<size_t>(38 + 3 * k);
        t[at] = static_cast<uint8_t>(c.r);
        t[at + 1] = static_cast<uint8_t>(c.g);
        t[at + 2] = static_cast<uint8_t>(c.b);
    }
    b.insert(b.end(), t.begin(), t.end());
    // The end of design.
    b.insert(b.end(), {0xFF, 0xFF, 0, 0});
    return b;
}

void GRNOPIWS(int32_t /*flag*/, int32_t& status) {
    DgnDevice& d = DGNDEV;
    TLV::DrawingState& s = TLV::DRAW;
    d.output.discard();
    d.words.clear();
    d.wordPosition = 1;
    d.open = false;
    d.status = 0;
    d.coordinateRefused = false;
    d.header = DgnElementHeader{};
    d.elevation = 0.0f;
    status = 4;

    // 1. The page window: the plan window, widened by the frame when the
    // coordinates layer is written.
    const TLV::PlotLayers& layers = s.plotLayers;
    const bool coordinates = layers.count >= 1 && layers.codes[0] == " 1";
    TLV::WorldWindow page = s.plan;
    if (coordinates) {
        const float f = 3.0f * s.labelLetterSize;
        s.frameMargin = f;
        page.xmin = s.plan.xmin - static_cast<double>(1.5f * f);
        page.ymin = s.plan.ymin - static_cast<double>(3.5f * f);
        page.ymax = s.plan.ymax + static_cast<double>(1.5f * f);
        if (s.labelBlockWidth > 0.0f && s.plotPage.labelSet)
            page.xmax = std::max(s.plan.xmax, s.plotPage.labelRightEdge) + static_cast<double>(2.5f * f) +
                        static_cast<double>(0.06f * s.labelBlockWidth);
        else
            page.xmax = s.plan.xmax + static_cast<double>(1.5f * f);
    }
    s.page = page;

    // 2. The output file, written beside the target.
    const std::string out = FIXEDTEXT::trimRight(DGNSET.outputName);
    if (out.empty() || !d.output.open(out)) return outputError();

    // 3.-4. The seed and its control block.
    const std::string seed = seedName();
    std::vector<uint8_t> bytes;
    if (!readAll(seed, bytes) || bytes.size() < 4 || bytes[1] != 9) return seedError(seed);
    const size_t w = wordAt(bytes, 2);
    if (w > kControlBlockWords) return bufferError();
    const size_t blockBytes = 2 * (w + 2);
    if (bytes.size() < blockBytes || blockBytes < 1264) return seedError(seed);
    std::vector<uint8_t> block(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(blockBytes));

    // 5. The seed's working units, origin and dimension.
    d.threeD = (block[1214] & 0x40) != 0;
    const auto vax = [&](size_t at) {
        std::array<uint8_t, 8> v{};
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(at), 8, v.begin());
        return VAXTOD(v);
    };
    d.origin = {vax(1240), vax(1248), vax(1256)};
    const int64_t units = static_cast<int64_t>(int32At(block, 1112)) * int32At(block, 1116);
    d.scale = static_cast<float>(clamp32(units));
    if (!(d.scale > 0.0f)) return seedError(seed);
    const auto S = static_cast<double>(d.scale);

    // 6. The file's coordinate space holds the page and a margin of the
    // page's larger side around it (the captions, axis numbers and the date
    // drawn beside a plan or section, which grow with the scale's letters);
    // where it does not, the global origin moves to a round value below
    // and left of that margin.
    const double margin = std::max(page.xmax - page.xmin, page.ymax - page.ymin);
    const auto outside = [&](double lo, double hi, double offset) {
        return S * (lo - margin) + offset < static_cast<double>(kLowest) ||
               S * (hi + margin) + offset > static_cast<double>(kHighest);
    };
    double X0 = S * page.xmin + d.origin[0], Y0 = S * page.ymin + d.origin[1];
    if (outside(page.xmin, page.xmax, d.origin[0]) || outside(page.ymin, page.ymax, d.origin[1])) {
        const double oldX = -(d.origin[0] / S), oldY = -(d.origin[1] / S);
        const double gx = std::floor((page.xmin - margin) / 10000.0) * 10000.0;
        const double gy = std::floor((page.ymin - margin) / 10000.0) * 10000.0;
        const std::vector<std::string> lines{" ",
                                             "xglob or yglob from seed-file changed.",
                                             "Found:",
                                             "xglob = " + originNumber(oldX),
                                             "yglob = " + originNumber(oldY),
                                             "Set:",
                                             "xglob = " + originNumber(gx),
                                             "yglob = " + originNumber(gy)};
        if (!DGNSET.ownSeed) TLV::GRWMESSG(lines, static_cast<int32_t>(lines.size()), 2);
        d.origin[0] = -(gx * S);
        d.origin[1] = -(gy * S);
        // The control block carries the exact origin that the elements use.
        const auto ox = doubleToVax(d.origin[0]), oy = doubleToVax(d.origin[1]);
        std::copy(ox.begin(), ox.end(), block.begin() + 1240);
        std::copy(oy.begin(), oy.end(), block.begin() + 1248);
        X0 = S * page.xmin + d.origin[0];
        Y0 = S * page.ymin + d.origin[1];
    }

    // 7. View 1.
    const float scale = d.scale;
    setInt32(block, 56, static_cast<uint32_t>(cut(X0)));
    setInt32(block, 60, static_cast<uint32_t>(cut(Y0)));
    setInt32(block, 64, static_cast<uint32_t>(cut(d.origin[2] - static_cast<double>(1000.0f * scale))));
    setInt32(block, 68, static_cast<uint32_t>(cut(S * (page.xmax - page.xmin))));
    setInt32(block, 72, static_cast<uint32_t>(cut(S * (page.ymax - page.ymin))));
    setInt32(block, 76, static_cast<uint32_t>(cut(static_cast<double>(2000.0f * scale))));

    // 8. The range of the design, in units of resolution as the elements'.
    const int64_t L = static_cast<int64_t>(d.scale) / 10;
    const auto uor = [&](double v, double offset) { return static_cast<int64_t>(std::trunc(v * S + offset)); };
    d.header.range = {clamp32(uor(page.xmin, d.origin[0]) - L),
                      clamp32(uor(page.ymin, d.origin[1]) - L),
                      clamp32(static_cast<int64_t>(std::trunc(d.origin[2] - 1000.0 * S))),
                      clamp32(uor(page.xmax, d.origin[0]) + L),
                      clamp32(uor(page.ymax, d.origin[1]) + L),
                      clamp32(static_cast<int64_t>(std::trunc(d.origin[2] + 1000.0 * S)))};
    d.header.complexBit = 0;
    for (size_t k = 0; k < 6; ++k) setInt32(block, 4 + 4 * k, biased(d.header.range[k]));

    // 9. The control block.
    for (size_t k = 0; k < blockBytes; k += 2) emit(wordAt(block, k));

    // 10. The seed's further elements up to its end of design.
    size_t at = blockBytes;
    for (;;) {
        if (at + 4 > bytes.size()) return seedError(seed);
        const uint16_t following = wordAt(bytes, at + 2);
        if (following == 0 || (following & 0x8000) != 0) break;
        const size_t elementBytes = 2 * (static_cast<size_t>(following) + 2);
        if (bytes[at + 1] == 66) {
            at += elementBytes;
            continue;
        }
        if (following > kElementWords) return bufferError();
        if (at + elementBytes > bytes.size()) return seedError(seed);
        if (bytes[at + 1] == 5) {
            if (elementBytes < 806) return seedError(seed);
            std::array<uint8_t, 768> colours{};
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 38), 768, colours.begin());
            int32_t colourStatus = 0;
            COLORTAB(colours, colourStatus);
            if (colourStatus > 0) {
                // A plot without its colours is given up whole, for the
                // reason its colour table said.
                d.status = 4;
                d.output.discard();
                noteRefusalSaid();
                CATERR("grnopiws");
                return;
            }
        }
        for (size_t k = 0; k < elementBytes; k += 2) emit(wordAt(bytes, at + k));
        at += elementBytes;
    }
    d.wordPosition = static_cast<int32_t>(d.words.size()) + 1;

    // 12. A plot starts from a known pen and layer.
    d.colour = dgnColour(1);
    d.weight = 0;
    s.currentColour = d.colour;
    s.lineWidth = 0;
    if (!coordinates) s.plotLayers.current = 1;
    d.open = true;
    status = 0;
}

void GRNSTP() {
    DgnDevice& d = DGNDEV;
    if (d.open && d.status == 0) {
        // The end-of-design word, then zeros to the end of its block of 512
        // bytes.
        emit(0xFFFF);
        while ((d.wordPosition - 1) % 256 != 0) emit(0);
        std::string data(2 * d.words.size(), '\0');
        for (size_t k = 0; k < d.words.size(); ++k) {
            data[2 * k] = static_cast<char>(d.words[k] & 0xFF);
            data[2 * k + 1] = static_cast<char>(d.words[k] >> 8);
        }
        if (!d.output.bytes(data) || !d.output.commit()) {
            d.status = 4;
            int32_t status = 0;
            FILEFAILURE::show("TALVERON", 30, DGNSET.outputName, d.output.error(), status);
            CATERR("grnstp");
        }
    }
    d.output.discard();
    d.words.clear();
    d.open = false;
}

void resetDgn() {
    DGNDEV.output.discard();
    DgnDevice& d = DGNDEV;
    d.status = 0;
    d.open = false;
    d.words.clear();
    d.wordPosition = 1;
    d.threeD = false;
    d.scale = 1.0f;
    d.origin = {};
    d.header = DgnElementHeader{};
    d.elevation = 0.0f;
    d.textFont = 0;
    d.textJustification = 2;
    d.textEditFields = 0;
    d.colourTable.fill(-1);
    d.importColours.fill(-1);
    d.coordinateRefused = false;
    d.colour = 0;
    d.weight = 0;
    DGNSET = DgnSettings{};
}

}  // namespace PLOTDEV
