// The ArcView text device: layer table, file names, the opening and
// closing of the .arc files and their records.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "grvprim.h"
#include "plotdev_common.h"
#include "toolbox/util/tlv_filecopy.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/safefile.h"

namespace PLOTDEV {

ArcViewSettings ARCSET;
ArcViewDevice ARCDEV;

namespace {

const TLV::PlotLayers& layers() {
    return TLV::DRAW.plotLayers;
}

// The plot fails: the device writes nothing more, and the message names
// the file once per plot.
void refuse(std::string_view section, int32_t number, std::string_view path) {
    ArcViewDevice& d = ARCDEV;
    d.status = 4;
    if (d.refusalShown) return;
    d.refusalShown = true;
    CatValues values;
    values.a(FIXEDTEXT::trimRight(path), 64);
    int32_t status = 0;
    CATMESS(section, number, values, status);
}

// The file cannot be written: the plot fails as above, the message names
// the file and the system's reason once per plot.
void writeRefused(std::string_view path, int error) {
    ArcViewDevice& d = ARCDEV;
    d.status = 4;
    if (d.refusalShown) return;
    d.refusalShown = true;
    int32_t status = 0;
    FILEFAILURE::show("GRAPHIK", 30, path, error, status);
}

// A number right-aligned in its columns; false when it is no number.
bool field(std::string& out, double value, int32_t width, const char* format) {
    if (!std::isfinite(value)) return false;
    char buffer[64];
    const int written = std::snprintf(buffer, sizeof buffer, format, width, value);
    if (written < 0 || written > width) return false;
    out += buffer;
    return true;
}
// A coordinate in its columns with the decimals, read by position (the
// conversion reads it with GEOREA8, which takes the exponent form): where
// it does not fit, with fewer decimals, then in exponent form in the same
// columns (NUMBERFIT::fixedOrExponent); false when it is no number.
bool coordinate(std::string& out, double value, int32_t width, int32_t decimals) {
    const NUMBERFIT::Fitted f = NUMBERFIT::fixedOrExponent(value, width, decimals);
    if (!f.written() || f.fit == NUMBERFIT::Fit::Wider) return false;
    out += f.text;
    return true;
}
bool integer(std::string& out, int64_t value, int32_t width) {
    char buffer[32];
    const int written = std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(value));
    if (written < 0 || written > width) return false;
    out += buffer;
    return true;
}
// The value as one digit, the point, five digits and the exponent.
bool exponent(std::string& out, double value) {
    return field(out, value, 13, "%*.5E");
}

// The header line of an object of the kind with n points on layer L.
bool header(std::string& h, int32_t kind, int32_t n, int32_t L) {
    const ArcViewDevice& d = ARCDEV;
    const ArcObject& o = d.object;
    const std::string layer = FIXEDTEXT::fit(layers().names[static_cast<size_t>(L - 1)], 32);
    const bool labelled = !FIXEDTEXT::trimRight(o.labelName).empty();
    const std::string text = FIXEDTEXT::fit(o.text, 32);
    bool ok = integer(h, n, 5);
    ok = ok && integer(h, kind == kArcAreas ? o.fillPattern : TLV::DRAW.lineWidth, 5);
    const bool modelLayer = kind == kArcAreas && !labelled && FIXEDTEXT::trimRight(layer) == "mgwl" &&
                            text.find(':') != std::string::npos;
    ok = ok && (modelLayer ? integer(h, o.modelLayer, 13) : exponent(h, o.value));
    ok = ok && integer(h, o.colour, 5);
    const int32_t type = kind == kArcLines ? 1 : kind == kArcAreas ? o.fillMode : o.symbol;
    ok = ok && integer(h, type, 5);
    ok = ok && integer(h, kind - 1, 5);
    if (!ok) return false;
    h += ' ';
    h += text;
    h += ARCSET.labelling ? 'T' : 'F';
    if (!labelled) {
        h += kind == kArcAreas ? layer : FIXEDTEXT::trimRight(layer);
        return true;
    }
    h += layer;
    if (!coordinate(h, o.labelX, 11, 3) || !coordinate(h, o.labelY, 11, 3)) return false;
    h += FIXEDTEXT::trimRight(o.labelName) == "*dummy*" ? std::string(16, ' ') : FIXEDTEXT::fit(o.labelName, 16);
    const size_t count = std::min<size_t>(o.attributes.size(), ArcViewDevice::kMostAttributes);
    for (size_t a = 0; a < count; ++a)
        h += FIXEDTEXT::fit(o.attributes[a], kind == kArcPoints || a < 2 ? 32 : 16);
    return true;
}

// A coordinate line: x in columns 1-11, y in 12-23, each with 3 decimals
// (a blank column 7 or 19 gets the 0 before the point).
bool coordinates(std::string& line, double x, double y, int32_t kind) {
    if (!coordinate(line, x, 11, 3) || !coordinate(line, y, 12, 3)) return false;
    if (line[6] == ' ') line[6] = '0';
    if (line[18] == ' ') line[18] = '0';
    if (kind == kArcPoints) line += std::string(7, ' ');
    return true;
}

void clearMarkers() {
    for (auto& l : ARCDEV.layers) {
        for (auto& f : l.files)
            if (f) f->discard();
        l = ArcViewDevice::LayerFiles{};
    }
}

}  // namespace

std::string arcFilePath(int32_t kind, int32_t L) {
    const TLV::PlotLayers& t = layers();
    if (L < 1 || L > t.count || kind < kArcLines || kind > kArcPoints) return {};
    static constexpr char kSuffix[] = {'l', 'g', 'p'};
    const char suffix = kSuffix[kind - 1];
    const std::string base = FIXEDTEXT::trimRight(ARCDEV.baseName);
    // The classic names carry the layer number; their point files hold the
    // texts of the layer (its labels), which are points with their text.
    if (!ARCSET.extendedNames) return base + t.codes[static_cast<size_t>(L - 1)] + suffix + ".arc";
    std::string part;
    GEOUTILS::GEOFNAME(t.names[static_cast<size_t>(L - 1)], part);
    return base + FIXEDTEXT::trimRight(part) + "_" + suffix + ".arc";
}

void GRVLAYER(const BlockWalk& walk, int32_t& status) {
    ArcViewDevice& d = ARCDEV;
    d.status = 0;
    collectPlotLayers(false, LayerNumbers::ArcView, walk, "grvlayer", status);
    if (status > 0) {
        d.status = 1;
        return;
    }
    clearMarkers();
}

void GRVOPIWS(int32_t /*flag*/, int32_t& status) {
    ArcViewDevice& d = ARCDEV;
    TLV::DrawingState& s = TLV::DRAW;
    const std::string plot = FIXEDTEXT::trimRight(TLV::graphicFileName());
    d.baseName = plot.size() > 4 ? plot.substr(0, plot.size() - 4) : std::string{};
    // The text files keep the name of the plot file; the page names the
    // export's own file.
    if (!FIXEDTEXT::isBlank(ARCSET.outputFile))
        TLV::setGraphicFileName(FIXEDTEXT::trimRight(ARCSET.outputFile));
    ARCSET.outputFile.clear();
    // Files of a plot that was never closed are given up.
    for (auto& l : d.layers)
        for (auto& f : l.files)
            if (f) f->discard();
    d.status = 0;
    d.refusalShown = false;
    d.open = true;
    status = 0;
    // A new plot starts from known attributes.
    d.object = ArcObject{};
    s.lineWidth = 1;
    s.background = 0;
    s.colourLimit = 92;
    const TLV::PlotPage& pg = s.plotPage;
    const bool margin = pg.marginFlags[0] || pg.marginFlags[1] || pg.marginFlags[2];
    s.frameMargin = (margin ? 0.0075f : 0.006f) * static_cast<float>(s.plotScale);
    d.xmin = d.ymin = 1.0e38;
    d.xmax = d.ymax = -1.0e38;
}

void writeArcObject(int32_t kind, std::span<const double> x, std::span<const double> y, int32_t n) {
    ArcViewDevice& d = ARCDEV;
    const TLV::PlotLayers& t = layers();
    const int32_t L = t.current;
    if (d.status != 0 || L < 1 || L > t.count || L > ArcViewDevice::kLayers) return;
    n = std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
    const std::string& code = t.codes[static_cast<size_t>(L - 1)];
    ArcViewDevice::LayerFiles& files = d.layers[static_cast<size_t>(L - 1)];
    const auto k = static_cast<size_t>(kind - 1);
    const bool written = code != " 0" && !FIXEDTEXT::trimRight(code).empty();
    if (!written) return;
    if (!files.inUse[k]) {
        files.paths[k] = arcFilePath(kind, L);
        files.files[k] = std::make_unique<PlotOutput>();
        files.inUse[k] = true;
        files.mostAttributes[k] = 0;
        if (!files.files[k]->open(files.paths[k])) {
            CATERR("grvopen");
            return writeRefused(files.paths[k], files.files[k]->error());
        }
    }
    PlotOutput& out = *files.files[k];
    const std::string& path = files.paths[k];
    const ArcObject& o = d.object;
    // The whole object is formed first: a value that does not fit its
    // columns refuses the plot before anything of the object is written.
    std::string text;
    // A text longer than the header's 32 columns goes whole on a line of
    // its own ahead of the header, which keeps its first 32 characters.
    if (const std::string whole = FIXEDTEXT::trimRight(o.text); whole.size() > 32)
        text = std::string(kWholeTextTag) + whole + "\r\n";
    if (!header(text, kind, n, L)) return refuse("GRAPHIK", 160, path);
    text += "\r\n";
    double x0 = d.xmin, x1 = d.xmax, y0 = d.ymin, y1 = d.ymax;
    for (int32_t i = 0; i < n; ++i) {
        const double px = x[static_cast<size_t>(i)], py = y[static_cast<size_t>(i)];
        std::string line;
        if (!coordinates(line, px, py, kind)) return refuse("GRAPHIK", 160, path);
        text += line + "\r\n";
        x0 = std::min(x0, px);
        x1 = std::max(x1, px);
        y0 = std::min(y0, py);
        y1 = std::max(y1, py);
    }
    if (!out.bytes(text)) return writeRefused(path, out.error());
    if (!FIXEDTEXT::trimRight(o.labelName).empty()) {
        files.labelled[k] = true;
        files.mostAttributes[k] = std::max(
            files.mostAttributes[k],
            static_cast<int32_t>(std::min<size_t>(o.attributes.size(), ArcViewDevice::kMostAttributes)));
        if (kind == kArcPoints) {
            const std::string name = FIXEDTEXT::trimRight(t.names[static_cast<size_t>(L - 1)]);
            files.observationWells = name == "Messstellen" || name == "Observation wells";
        }
    }
    ++files.objects[k];
    d.xmin = x0;
    d.xmax = x1;
    d.ymin = y0;
    d.ymax = y1;
}

void GRVSTP() {
    ArcViewDevice& d = ARCDEV;
    d.open = false;
    // The text files are the conversion's input, read at once: in place
    // now, also within the export's set of files.
    const SAFEFILE::Direct direct;
    for (auto& l : d.layers) {
        for (size_t k = 0; k < 3; ++k) {
            auto& f = l.files[k];
            if (!f || !f->isOpen()) continue;
            if (d.status == 0 && !f->commit()) writeRefused(l.paths[k], f->error());
        }
    }
    // After a failure no file of the plot is put in place: those already
    // committed stay (they are complete), the others are given up.
    for (auto& l : d.layers)
        for (auto& f : l.files)
            if (f) {
                f->discard();
                f.reset();
            }
}

void resetArcView() {
    clearMarkers();
    ARCDEV = ArcViewDevice{};
    ARCSET = ArcViewSettings{};
}

}  // namespace PLOTDEV
