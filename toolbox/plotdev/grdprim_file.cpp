// The DXF device: layer table, header templates, group writers and the
// closing of the layer files and the listing.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/gradat.h"
#include "toolbox/graphics/grastate.h"
#include "grdprim.h"
#include "plotdev_common.h"
#include "foundation/base/utilit90.h"

namespace PLOTDEV {

DxfSettings DXFSET;
DxfDevice DXFDEV;

namespace {

constexpr double kNoValue = 4.999999840142846e37;

std::string twoDecimals(double v) {
    // Fixed point with two decimals; a value beyond the ten columns gets
    // the columns it needs (DXF numbers are free-form).
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%10.2f", v);
    return FIXEDTEXT::trimLeft(buffer);
}

std::string shortNumber(float v) {
    const float a = std::fabs(v);
    if (a > 10000.0f) {
        const double whole = v < 0.0f ? std::ceil(static_cast<double>(v) - 0.5) : std::floor(static_cast<double>(v) + 0.5);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.0f", whole);
        return buffer;
    }
    if (v == 0.0f) return "0";
    std::string t;
    ISOENCOD(v, t);
    return FIXEDTEXT::trimRight(t);
}

const TLV::PlotLayers& layers() {
    return TLV::DRAW.plotLayers;
}

std::string currentLayerName() {
    const TLV::PlotLayers& t = layers();
    if (t.current < 1 || t.current > t.count) return {};
    return FIXEDTEXT::trimRight(t.names[static_cast<size_t>(t.current - 1)]);
}

bool isCoordinatesLayer(const std::string& name) {
    return name == "koordinaten" || name == "coordinates";
}

// The name of group 8.
std::string groupLayerName() {
    const DxfDevice& d = DXFDEV;
    static constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
    const auto twoDigits = [](int32_t v) {
        return v < 10 ? std::to_string(v) : std::to_string((v / 10) % 10) + std::to_string(v % 10);
    };
    std::string name;
    const auto fixedName = [&]() -> std::string {
        if (d.elementClass == 1) return english() ? "coordinates" : "koordinaten";
        return english() ? "frame" : "rahmen";
    };
    if (DXFSET.closedPolygonSetting && (d.hatchCode != 0 || d.fillStyle != 0)) {
        std::string suffix = "c" + twoDigits(d.colour);
        if (d.hatchCode != 0) {
            suffix += "t";
            suffix += kDigits[static_cast<size_t>(std::clamp(d.hatchCode, 0, 35))];
        } else if (d.fillStyle == 1) {
            suffix += "t0";
        } else {
            suffix += "s" + twoDigits(d.fillStyle);
        }
        name = d.elementClass == 0 ? currentLayerName() + "_" + suffix : fixedName();
    } else {
        name = d.elementClass == 0 ? currentLayerName() : fixedName();
    }
    name = name.substr(0, 32);
    if (DXFSET.standardLayerNames) {
        for (size_t i = 0; i < name.size() && i < 31; ++i) {
            const auto c = static_cast<unsigned char>(name[i]);
            const bool keep = (c < 128 && std::isalnum(c)) || c == '$' || c == '_' || c == '-' || c == '+' || c == ' ';
            if (!keep) name[i] = '_';
        }
        if (name.size() == 32) name.resize(31);
    } else if (d.widthIndex > 0) {
        name += "_";
        name += d.widthIndex >= 10 ? '*' : static_cast<char>('0' + d.widthIndex);
    }
    // Characters that no DXF reader takes in a layer name (a layer
    // Fluesse/Baeche with its slash is refused; R12 takes no blank) become
    // "_" in every form of the name; letters beyond ASCII stay, the file's
    // code page holds them.
    static constexpr std::string_view kRefused = "<>/\\\":;?*|=`, ";
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 32 || kRefused.find(c) != std::string_view::npos) c = '_';
    return FIXEDTEXT::trimRight(name);
}

// The open file of the current layer, opened with its header on the first
// group; nullptr when nothing is to be written.
PlotOutput* layerFile(std::string_view writer) {
    DxfDevice& d = DXFDEV;
    const TLV::PlotLayers& t = layers();
    if (t.current < 1 || t.current > t.count || d.status != 0) return nullptr;
    const std::string code = t.codes[static_cast<size_t>(t.current - 1)];
    if (code == " 0" || FIXEDTEXT::trimRight(code).empty()) return nullptr;
    auto found = d.files.find(code);
    if (found != d.files.end()) return found->second.get();
    // Files are numbered from 01 in the order they are opened: a layer of
    // the table that draws nothing (its elements all clipped or frames)
    // leaves no gap.
    char number[8];
    std::snprintf(number, sizeof number, "%02d", static_cast<int32_t>(d.fileNames.size() + 1) % 100);
    const std::string fileName = FIXEDTEXT::trimRight(d.baseName) + number + ".dxf";
    const std::string layer = currentLayerName();
    if (d.listing.isOpen()) {
        const size_t slash = fileName.find_last_of('/');
        const std::string bare = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
        if (!d.listing.line(FIXEDTEXT::fit(bare, 32) + FIXEDTEXT::fit(layer, 32))) {
            d.status = 4;
            return nullptr;
        }
    }
    auto file = std::make_unique<PlotOutput>();
    if (!file->open(fileName)) {
        // A layer file that cannot be created fails the whole plot.
        int32_t status = 0;
        FILEFAILURE::show("TALVERON", 30, fileName, file->error(), status);
        CATERR(writer);
        d.status = 20;
        return nullptr;
    }
    const bool coordinates = isCoordinatesLayer(layer);
    d.elementClass = coordinates ? 1 : 0;
    std::vector<std::string>& header = d.headers[code];
    for (const std::string& line : coordinates ? d.headerCoordinates : d.headerStandard) {
        std::string l = line;
        if (l.compare(0, 20, "TALVERON-DXF-Ausgabe") == 0) l = (FIXEDTEXT::trimRight(l) + ", Layer: " + layer).substr(0, 72);
        header.push_back(l);
    }
    PlotOutput* result = file.get();
    d.files.emplace(code, std::move(file));
    d.fileNames.emplace(number, fileName);
    return result;
}

void group(int32_t code, const std::string& value, std::string_view writer) {
    if (layerFile(writer) == nullptr) return;
    DxfDevice& d = DXFDEV;
    const TLV::PlotLayers& t = layers();
    const std::string& file = t.codes[static_cast<size_t>(t.current - 1)];
    const std::string v = code == 8 ? groupLayerName() : value;
    if (code == 8) {
        std::vector<std::string>& names = d.layerNames[file];
        if (std::find(names.begin(), names.end(), v) == names.end()) names.push_back(v);
    }
    std::vector<std::string>& body = d.bodies[file];
    body.push_back(std::to_string(code));
    body.push_back(v);
}

// Writes a layer file: its header with a LAYER table entry (colour 7,
// continuous) for every layer its entities carry after layer "0", and its
// groups; false on a failed write.
bool writeLayerFile(PlotOutput& out, const std::vector<std::string>& header, const std::vector<std::string>& body,
                    const std::vector<std::string>& names) {
    std::vector<std::string> entries;
    for (const std::string& n : names) {
        if (n == "0") continue;
        for (const char* g : {"  0", "LAYER", "  2"}) entries.emplace_back(g);
        entries.push_back(n);
        for (const char* g : {" 70", "0", " 62", "7", "  6", "CONTINUOUS"}) entries.emplace_back(g);
    }
    // The end of the LAYER table: the first ENDTAB after its TABLE.
    size_t end = header.size();
    for (size_t k = 3; k + 1 < header.size(); ++k)
        if (header[k] == "LAYER" && header[k - 2] == "TABLE") {
            for (size_t m = k; m + 1 < header.size(); ++m)
                if (header[m] == "  0" && header[m + 1] == "ENDTAB") {
                    end = m;
                    break;
                }
            break;
        }
    for (size_t k = 0; k < header.size(); ++k) {
        if (k == end)
            for (const std::string& e : entries)
                if (!out.line(e)) return false;
        if (!out.line(header[k])) return false;
    }
    for (const std::string& l : body)
        if (!out.line(l)) return false;
    return true;
}

}  // namespace

std::string GRDENCOD8(double value) {
    return value == 0.0 ? "0" : twoDecimals(value);
}

std::string GRDENCOD(float value) {
    return shortNumber(value);
}

void GRDWRTT(int32_t code, std::string_view text) {
    group(code, std::string(trimmed(text)), "grdwrtt");
}

void GRDWRTD(int32_t code, double value) {
    group(code, value == 0.0 || value < -kNoValue ? std::string("0") : twoDecimals(value), "grdwrtd");
}

void GRDWRTI(int32_t code, int32_t value) {
    group(code, std::to_string(value), "grdwrti");
}

void GRDWRTR(int32_t code, float value) {
    group(code, std::fabs(value) > kNoValue ? std::string("0") : shortNumber(value), "grdwrtr");
}

bool openDxfListing(std::string_view name, std::span<const std::string> heading) {
    if (!DXFDEV.listing.open(name)) return false;
    for (const std::string& line : heading)
        if (!DXFDEV.listing.line(line)) return false;
    return true;
}

void GRDLAYER(bool noCoordinates, const BlockWalk& walk, int32_t& status) {
    DXFDEV.status = 0;
    collectPlotLayers(noCoordinates, LayerNumbers::Dxf, walk, "grdlayer", status);
}

void GRDSETCL() {
    TLV::DRAW.background = 90;
    TLV::DRAW.colourLimit = 90;
}

void GRDOPIWS(int32_t /*flag*/, int32_t& status) {
    DxfDevice& d = DXFDEV;
    TLV::DrawingState& s = TLV::DRAW;
    const std::string plot = FIXEDTEXT::trimRight(TLV::graphicFileName());
    d.baseName = plot.size() > 4 ? plot.substr(0, plot.size() - 4) : std::string{};
    for (auto& f : d.files) f.second->discard();
    d.files.clear();
    d.fileNames.clear();
    d.headers.clear();
    d.bodies.clear();
    d.layerNames.clear();
    d.closedPolygonCount = d.areaCount = 0;
    d.status = 0;
    status = 0;
    d.fillStyle = d.hatchCode = 0;
    // A new plot starts from a known pen.
    d.colour = 1;
    d.dxfColour = dxfColour(1);
    d.widthIndex = 0;
    d.lineWidth = 0.00013f * static_cast<float>(s.plotScale);
    d.elementClass = 0;
    d.elevation = 0.0;
    GRDSETCL();
    const auto M = static_cast<float>(s.plotScale);
    const TLV::PlotPage& pg = s.plotPage;
    const bool margin = pg.marginFlags[0] || pg.marginFlags[1] || pg.marginFlags[2];
    const float u = (margin ? 0.0075f : 0.006f) * M;
    s.frameMargin = u;
    std::string date;
    int32_t dateStatus = 0;
    TLV::GRADAT(date, dateStatus);
    const double a = s.labelBlockSize != 0 ? 0.06 * M + u : 0.0;
    const TLV::WorldWindow& p = s.plan;
    double cx0 = p.xmin - u, cx1 = p.xmax + u + a, cy0 = p.ymin - u, cy1 = p.ymax + u;
    if (pg.frameFlag) {
        cx0 = p.xmin - 3.0 * u;
        cx1 = p.xmax + 0.5 * u + a;
        cy1 = p.ymax + 2.0 * u;
    }
    const std::string h = GRDENCOD(s.labelLetterSize);
    const auto build = [&](double x0, double x1, double y0, double y1) {
        const std::vector<std::pair<const char*, std::string>> groups{
            {"  0", "SECTION"}, {"  2", "HEADER"}, {"999", "TALVERON-DXF-Ausgabe vom " + date},
            {"  9", "$ACADVER"}, {"  1", "AC1009"}, {"  9", "$LIMMIN"}, {" 10", GRDENCOD8(x0)},
            {" 20", GRDENCOD8(y0)}, {"  9", "$LIMMAX"}, {" 10", GRDENCOD8(x1)}, {" 20", GRDENCOD8(y1)},
            {"  9", "$EXTMIN"}, {" 10", GRDENCOD8(x0)}, {" 20", GRDENCOD8(y0)}, {" 30", "0"}, {"  9", "$EXTMAX"},
            {" 10", GRDENCOD8(x1)}, {" 20", GRDENCOD8(y1)}, {" 30", "0"}, {"  9", "$FILLMODE"}, {" 70", "1"},
            {"  0", "ENDSEC"}, {"  0", "SECTION"}, {"  2", "TABLES"}, {"  0", "TABLE"}, {"  2", "LTYPE"},
            {" 70", "0"}, {"  0", "LTYPE"}, {"  2", "CONTINUOUS"}, {" 70", "0"}, {"  3", "------"}, {" 72", "65"},
            {" 73", "0"}, {" 40", "0"}, {"  0", "LTYPE"}, {"  2", "DASHED"}, {" 70", "0"}, {"  3", "- - - "},
            {" 72", "65"}, {" 73", "2"}, {" 40", GRDENCOD(2.0f * s.labelLetterSize)}, {" 49", h},
            {" 49", GRDENCOD(-s.labelLetterSize)}, {"  0", "ENDTAB"}, {"  0", "TABLE"}, {"  2", "LAYER"},
            {" 70", "0"}, {"  0", "LAYER"}, {"  2", "0"}, {" 70", "0"}, {" 62", "7"}, {"  6", "CONTINUOUS"},
            {"  0", "ENDTAB"}, {"  0", "ENDSEC"}, {"  0", "SECTION"}, {"  2", "ENTITIES"}};
        std::vector<std::string> lines;
        for (const auto& g : groups) {
            lines.emplace_back(g.first);
            lines.push_back(g.second);
        }
        return lines;
    };
    d.headerCoordinates = build(cx0, cx1, cy0, cy1);
    d.headerStandard = build(p.xmin, p.xmax, p.ymin, p.ymax);
}

void GRDSTP() {
    DxfDevice& d = DXFDEV;
    TLV::PlotLayers& t = TLV::DRAW.plotLayers;
    const int32_t saved = t.current;
    if (d.status == 0) {
        for (int32_t i = 1; i <= t.count; ++i) {
            if (d.files.find(t.codes[static_cast<size_t>(i - 1)]) == d.files.end()) continue;
            t.current = i;
            d.colour = 1;
            d.dxfColour = dxfColour(1);
            TLV::DRAW.lineWidth = 1;
            d.widthIndex = 1;
            d.lineWidth = 0.00018f * static_cast<float>(TLV::DRAW.plotScale);
            d.elementClass = 2;
            d.fillStyle = d.hatchCode = 0;
            GRDWRTT(0, "ENDSEC");
            GRDWRTT(0, "EOF");
        }
    }
    t.current = saved;
    if (d.listing.isOpen() && d.status == 0) {
        char scale[32];
        // The scale of the ground (a map in centimetres is plotted at its
        // plan units' scale).
        std::snprintf(scale, sizeof scale, "%6d", TLV::groundScale(TLV::DRAW.plotScale) % 1000000);
        bool ok = d.listing.line(" ") &&
                  d.listing.line("Massstab: 1: " + std::string(scale) +
                                 FIXEDTEXT::fit(DXFSET.contourLabels ? "  (Isolinien beschriftet)"
                                                                     : "  (Isolinien unbeschriftet)",
                                                32)) &&
                  d.listing.line(" ");
        if (ok && d.closedPolygonCount >= 1) {
            char counts[64];
            std::snprintf(counts, sizeof counts, "%5d%s%7d", d.closedPolygonCount, english() ? " from" : " von",
                          d.areaCount);
            ok = d.listing.line(" ") && d.listing.line(english() ? "Hint:" : "Hinweis:") &&
                 d.listing.line(std::string(counts) + (english() ? " areas are saved as closed polygons"
                                                                 : " Fl\xe4" "chen als geschlossene Polygone gespeichert"));
        }
        if (!ok) d.status = 20;
    }
    // Every file in place, or (after a failure) none.
    if (d.status == 0) {
        for (auto& f : d.files)
            if (!writeLayerFile(*f.second, d.headers[f.first], d.bodies[f.first], d.layerNames[f.first])) d.status = 20;
    }
    d.headers.clear();
    d.bodies.clear();
    d.layerNames.clear();
    if (d.status == 0) {
        for (auto& f : d.files)
            if (!f.second->commit()) d.status = 20;
        if (d.listing.isOpen() && !d.listing.commit()) d.status = 20;
    }
    if (d.status != 0) {
        for (auto& f : d.files) f.second->discard();
        d.listing.discard();
    }
    d.files.clear();
}

void resetDxf() {
    for (auto& f : DXFDEV.files) f.second->discard();
    DXFDEV.files.clear();
    DXFDEV.fileNames.clear();
    DXFDEV.headers.clear();
    DXFDEV.bodies.clear();
    DXFDEV.layerNames.clear();
    DXFDEV.listing.discard();
    DXFDEV.status = 0;
    DXFDEV.baseName.clear();
    DXFDEV.headerCoordinates.clear();
    DXFDEV.headerStandard.clear();
    DXFDEV.elementClass = 0;
    DXFDEV.elevation = 0.0;
    DXFDEV.colour = 1;
    DXFDEV.dxfColour = 18;
    DXFDEV.widthIndex = 0;
    DXFDEV.lineWidth = 0.0f;
    DXFDEV.fillStyle = DXFDEV.hatchCode = 0;
    DXFDEV.closedPolygonCount = DXFDEV.areaCount = 0;
    DXFSET = DxfSettings{};
}

}  // namespace PLOTDEV
