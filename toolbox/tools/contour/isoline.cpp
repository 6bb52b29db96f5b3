#include "isoline.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "foundation/contours/contour_levels.h"
#include "foundation/contours/contour_nodes.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/display/display_state.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "geoisol_nodes.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isofar.h"
#include "isogrdexport.h"
#include "isoipr.h"
#include "isoline_state.h"
#include "isosave.h"
#include "toolbox/graphics/grastate.h"
#include "isolinxy.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/isord.h"
#include "toolbox/launcher/levels.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/numberfit.h"

namespace GEOISOL {

namespace {

namespace fs = std::filesystem;

constexpr float kBlankNode = 1.70141e38f;
constexpr float kNoValue = -1e38f;
constexpr int64_t kSegmentWords = 512000;
constexpr int64_t kPointWords = 32767;
constexpr int64_t kGraphicBlock = 1000000;

bool english() { return INSTALL.language == 1; }

// A path message of section GEOISOL with a positive status.
void pathMessage(int32_t number, std::string_view file, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::trimRight(file), 64);
    CATMESS("GEOISOL", number, v, status);
    if (status <= 0) status = 1;
}


// Typed chunks of the open work-area block; empty when the area is short
// (AREAFR then negative, which the caller's check reports).
template <class T>
std::span<T> chunk(int64_t words, size_t count) {
    int64_t address = 0;
    const std::span<T> all = AREA::chunkOf<T>(words, address);
    return all.empty() ? all : all.first(std::min(count, all.size()));
}

// The element key table as the tracer reads it: 8 words per element.
std::span<const int32_t> keyWords(std::span<const CellRecord> keys) {
    return AREA::viewAs<const int32_t>(keys, keys.size() * 8);
}
std::span<const double> geometryWords(std::span<const CellGeometry> geometry) {
    return AREA::viewAs<const double>(geometry, geometry.size() * 4);
}

// Whether the observation-well master records name an element beyond the
// topology's n elements.
bool gaugesBeyond(size_t n) {
    const MESSSTELLEN::MasterRecords& m = MESSSTELLEN::PEGSTAMM;
    if (!m.allocated) return false;
    int64_t largest = 0;
    for (const MESSSTELLEN::T_PEGSTAMM& r : m.record) {
        const int32_t used = std::clamp(r.count, 0, 3);
        if (r.kind == 0 || r.kind == -1 || r.kind == -2) {
            for (int32_t k = 0; k < used; ++k) largest = std::max<int64_t>(largest, r.volumes[static_cast<size_t>(k)]);
        } else if (r.kind == 1) {
            largest = std::max<int64_t>(largest, std::bit_cast<int32_t>(r.weights[0]));
        }
    }
    return largest > static_cast<int64_t>(n);
}


// A number of the protection table, a text written whole whose readers
// split it at blanks: right-aligned in the width with the decimals after
// at least one blank (NUMBERFIT::column), with fewer decimals where it
// does not fit, then whole; with a decimal comma in place of the point. A
// value that is no number as asterisks.
std::string fField(double v, int width, int decimals, bool decimalComma) {
    const NUMBERFIT::Fitted f = NUMBERFIT::column(v, width, decimals);
    if (!f.written()) return std::string(static_cast<size_t>(width), '*');
    std::string s = f.text;
    if (decimalComma)
        for (char& c : s)
            if (c == '.') c = ',';
    return s;
}

// Step 19: the map shown, or in a series saved under the series' name
// without showing it (the plot name beside the layer files selects the
// folder "isoline" of the map files).
void showTheMap(const PassState& in, const std::string& file, bool noTopography, bool labelsLegend, bool series,
                int32_t& status) {
    if (TLV::BLOCK.batchOutput && series) {
        const bool before = DISPLAY::VIEW.plotWithoutShowing;
        DISPLAY::VIEW.plotWithoutShowing = true;
        DISPLAY::ISOPSHOW(file, FIXEDTEXT::fit(file, 256), in.work1, in.work2, in.workLength, noTopography,
                          labelsLegend, status);
        DISPLAY::VIEW.plotWithoutShowing = before;
        return;
    }
    // The page's file line names the map's file, the one its save
    // proposes, not the work layer.
    std::string out;
    if (!TLV::folderOf("geoout", out, status)) return;
    TLV::DRAW.shownFileName =
        out + "isoline" + INSTALL.pathSeparator +
        FIXEDTEXT::trimRight(ISOSAVE_DETAIL::graphicName(in.fieldName, in.secondName, in.chosenLayer)) + ".tlv";
    DISPLAY::ISOPSHOW(file, FIXEDTEXT::fit("dummy", 32), in.work1, in.work2, in.workLength, noTopography,
                      labelsLegend, status);
}

}  // namespace

// The graphic block that the display fills: defined with 1 000 000 slots
// when it is not there yet.
bool graphicBlockThere(int32_t& status) {
    if (MEMNR(ARR::isoxgraf) != 0 && MEMNR(ARR::isoygraf) != 0) return true;
    int32_t index = 0;
    MEMDEF(ARR::isoxgraf, MEMORYMOD::kDouble, 8, static_cast<int32_t>(kGraphicBlock), 0, 0, 0, index, status);
    if (status == 0) MEMDEF(ARR::isoygraf, MEMORYMOD::kDouble, 8, static_cast<int32_t>(kGraphicBlock), 0, 0, 0,
                            index, status);
    return status == 0;
}


namespace ISOLINE_DETAIL {

std::string fillZoneName(std::string_view projectCode, int32_t layerSelector) {
    std::string code = FIXEDTEXT::trimRight(projectCode);
    UNCAPSLK(code);
    if (layerSelector == 0) return code + ".czs";
    // Two digits, the layer of a model of 100 layers or more with its
    // three.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", layerSelector);
    return code + digits + ".czs";
}

std::string protectionTableName(std::string_view fieldName) {
    const std::string first = FIXEDTEXT::trimRight(FIXEDTEXT::fit(fieldName, 16));
    return "sz" + (first.size() > 2 ? first.substr(2) : std::string()) + ".txt";
}

std::string protectionLine(const ProtectionTarget& target, bool decimalComma) {
    const std::string line =
        " " + FIXEDTEXT::fit(target.name, 16) + fField(target.head, 8, 2, decimalComma) +
        fField(target.admissible, 12, 2, decimalComma) +
        fField(static_cast<double>(target.head) - static_cast<double>(target.admissible), 9, 2, decimalComma);
    return FIXEDTEXT::trimRight(line);
}

std::string verificationDate(std::string_view fieldName) {
    const std::string f = FIXEDTEXT::fit(fieldName, 8);
    if (f[2] == '2') return "01." + f.substr(6, 2) + "." + f.substr(2, 4);
    return f.substr(6, 2) + "." + f.substr(4, 2) + ".19" + f.substr(2, 2);
}

void readDlong(std::string_view file, float& k, float& s) {
    k = 25.0f;
    s = 0.2f;
    std::ifstream in{std::string(file)};
    std::string line;
    if (!in || !std::getline(in, line)) return;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = FIXEDTEXT::fit(line, 30);
    // Three fields of 10 characters, one implied decimal place: blanks are
    // ignored, a field without a decimal point counts in tenths.
    std::array<float, 3> v{};
    for (size_t f = 0; f < 3; ++f) {
        std::string text;
        for (char c : line.substr(10 * f, 10))
            if (c != ' ') text += c;
        if (text.empty()) {
            v[f] = 0.0f;
            continue;
        }
        char* end = nullptr;
        const double x = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0') return;  // unreadable: the defaults
        const bool point = text.find('.') != std::string::npos || text.find_first_of("eEdD") != std::string::npos;
        v[f] = static_cast<float>(point ? x : x / 10.0);
    }
    k = v[0];
    s = v[2];
}

}  // namespace ISOLINE_DETAIL

void ISOSCHU(std::string_view fieldName, std::span<const ProtectionTarget> targets, int32_t& status) {
    status = 0;
    std::string folder;
    if (!TLV::folderOf("geosav", folder, status)) return CATERR("isoschu");
    const std::string file = folder + "result" + INSTALL.pathSeparator +
                             ISOLINE_DETAIL::protectionTableName(fieldName);
    IsolineState& st = ISOLINE_STATE;
    if (!st.decimalAsked) {
        st.decimalComma = english() ? TLV::ALTERL("ASCII output of objectives using", "Decimal comma", "Decimal point") == 1
                                    : TLV::ALTERL("ASCII-Ausgabe Schutzziele mit", "Dezimalkomma", "Dezimalpunkt") == 1;
        st.decimalAsked = true;
    }
    // The heading in the single-byte code page of the table's readers.
    std::string text = std::string("  Schutzziel  Spiegelh") + '\xF6' + "he h_Maximum Abweichung\n";
    for (const ProtectionTarget& t : targets) text += ISOLINE_DETAIL::protectionLine(t, st.decimalComma) + "\n";
    if (!SAFEFILE::writeFile(file, text)) {
        FILEFAILURE::show("GEOISOL", 30, file, errno, status);
        return CATERR("isoschu");
    }
}

namespace {

// What the steps of a map share: the pass, the options, the grid, the
// levels, the work area and the layer file.
struct MapRun {
    const PassState& in;
    const OPTDLG::IsolineSettings& o;
    const IsolineState& state;
    int32_t& lineColour;
    bool& areasOn;
    bool cmd = false;
    int32_t pass = 0;
    bool english = false;
    bool blockOpen = false;
    size_t nodes = 0, n = 0;
    std::span<const double> gx{}, gy{};
    float lowest = 1e38f, highest = -1e38f, lowestDrawn = 1e38f;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    std::string code{}, zoneFile{}, file{};
    TLV::LevelTables tables{};
    TracingMap map{};
    std::span<float> work1{}, work2{};
};

void failMap(MapRun& r, int32_t& status) {
    if (status <= 0) status = 1;
    // A layer file left half written is given up: the one of the
    // previous map stays, and the writers are free for the next map.
    if (TLV::lineFileOpen()) TLV::abandonLineFile();
    TLV::resetLineFileAppend();
    if (r.blockOpen) {
        int32_t closing = 0;
        AREABCLS("isolin", closing);
    }
    CATERR("isoline");
}

// The grid's sizes against the pass's arrays; step 1, blanked nodes and the
// value range; step 2, the presets of command-line mode.
bool gridAndRange(MapRun& r, int32_t& status) {
    const PassState& in = r.in;
    const int32_t nx = in.nx, ny = in.ny;
    if (nx < 2 || ny < 2 || in.xlines.size() < static_cast<size_t>(nx) || in.ylines.size() < static_cast<size_t>(ny)) {
        pathMessage(20, "isoline", status);
        return false;
    }
    r.nodes = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    if (in.nodeValues.size() < r.nodes || in.nodeMarks.size() < r.nodes || in.perturbX.size() < r.nodes ||
        in.perturbY.size() < r.nodes) {
        pathMessage(20, "isoline", status);
        return false;
    }
    r.gx = in.xlines.first(static_cast<size_t>(nx));
    r.gy = in.ylines.first(static_cast<size_t>(ny));

    // 1. Blanked nodes and the value range.
    for (size_t k = 0; k < r.nodes; ++k)
        if (in.nodeMarks[k] == -1) in.nodeValues[k] = kBlankNode;
    CONTOURLEVELS::valueRange(in.nodeValues.first(r.nodes), r.lowest, r.highest);
    r.xmin = r.gx.front(), r.xmax = r.gx.back(), r.ymin = r.gy.front(), r.ymax = r.gy.back();

    // 2. The presets of command-line mode.
    const IsolineState& state = r.state;
    if (r.cmd) {
        if (state.presetLowest != 0.0f) r.lowest = state.presetLowest;
        if (state.presetHighest != 0.0f) r.highest = state.presetHighest;
        if (state.presetX1 != state.presetX2 && state.presetY1 != state.presetY2) {
            r.xmin = state.presetX1, r.xmax = state.presetX2, r.ymin = state.presetY1, r.ymax = state.presetY2;
        }
    }
    r.code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    UNCAPSLK(r.code);
    return true;
}

// 3. The fill-zone file: the layer's own, else one the user picks (none
// picked: no filled areas).
bool fillZoneFile(MapRun& r, int32_t& status) {
    if (!r.areasOn) return true;
    std::string out;
    if (!TLV::folderOf("geoout", out, status)) return false;
    const std::string folder = out + "isoline" + INSTALL.pathSeparator;
    r.zoneFile = folder + ISOLINE_DETAIL::fillZoneName(r.code, r.in.layerSelector);
    std::error_code ec;
    const bool there = fs::exists(r.zoneFile, ec);
    if (ec) {
        pathMessage(20, r.zoneFile, status);
        return false;
    }
    if (there) return true;
    std::string path = folder, name = " ", full;
    const std::array<std::string, 1> extensions{"czs"};
    int32_t result = 0;
    TLV::FILSELBX(false, path, name, extensions, 1, full, result);
    if (result == 130) {
        CATMESS("TALVERON", 130, CatValues(), status);
        return false;
    }
    if (result < 0 || FIXEDTEXT::trimRight(name).empty() || FIXEDTEXT::trimRight(full).empty()) {
        r.areasOn = false;
    } else {
        r.zoneFile = FIXEDTEXT::trimRight(full);
    }
    return true;
}

// 5. The levels, asked for or preset; none given leaves status -1.
bool levels(MapRun& r, int32_t& status) {
    if (!r.o.contourLines) return true;
    const float presetStep = std::max(r.state.presetStep, 0.0f);
    float step = r.cmd && presetStep > 0.0f ? presetStep : 0.0f;
    if (!r.cmd) {
        TLV::GETWERT(FIXEDTEXT::fit(r.in.fieldName, 32), r.lowest, r.highest, step, FIXEDTEXT::fit(r.in.unit, 10),
                     r.lineColour, r.o.lineWidth, r.tables, status);
    } else {
        TLV::GETWERTN(r.lowest, r.highest, step, r.lineColour, r.o.lineWidth, r.tables, status);
    }
    return status <= 0;
}

// Why a map of contour lines would show none, from its window, its node
// values and its levels before a line is traced: its window beside the
// model's extent, no usable value in the window, one value everywhere (a
// constant field crosses no level, even one that equals its value), or no
// level within the values.
EmptyMap emptyMap(const MapRun& r) {
    std::array<double, 4> w{};
    int32_t status = 0;
    MEMRDD(MEMNR(ARR::limits), w, status);
    const PassState& in = r.in;
    const bool beside =
        status == 0 && (w[1] <= in.xmin || w[0] >= in.xmax || w[3] <= in.ymin || w[2] >= in.ymax);
    EmptyMap e;
    using CONTOURLEVELS::NoLine;
    const NoLine why = CONTOURLEVELS::whyNoLine(in.nodeValues.first(r.nodes), r.tables.levels, e.lowest, e.highest);
    if (beside) e.number = 670;
    else if (why == NoLine::NoValue) e.number = 671;
    else if (why == NoLine::OneValue) e.number = 672;
    else if (why == NoLine::NoLevelWithin) e.number = 673;
    return e;
}

// A single map drawn without a contour line says why, naming its field
// (an information: the map is drawn, no error).
void emptyMapNote(const MapRun& r, const EmptyMap& e) {
    if (e.number == 0) return;
    CatValues v;
    v.a(FIXEDTEXT::trimRight(r.in.fieldName), 24);
    if (e.number == 672) v.r(e.lowest);
    if (e.number == 673) v.r(e.lowest).r(e.highest);
    int32_t shown = 0;
    CATMESS("GEOISOL", e.number, v, shown);
}

// 6. The work area of the construction.
bool workArea(MapRun& r, int32_t& status) {
    AREABOPN("isolin", status);
    if (status > 0) return false;
    r.blockOpen = true;
    r.n = std::min(r.in.keys.size(), r.in.geometry.size());
    const int64_t intWords = (4 * std::max<int64_t>(32767, static_cast<int64_t>(r.n)) + 7) / 8;
    const int64_t nodeWords = (static_cast<int64_t>(r.nodes) + 7) / 8;
    TracingMap& map = r.map;
    map.segmentX = chunk<int32_t>(kSegmentWords, 2 * static_cast<size_t>(kSegmentWords));
    map.segmentY = chunk<int32_t>(kSegmentWords, 2 * static_cast<size_t>(kSegmentWords));
    r.work1 = chunk<float>(intWords, std::max<size_t>(32767, r.n));
    r.work2 = chunk<float>(intWords, std::max<size_t>(32767, r.n));
    map.pointX = chunk<double>(kPointWords, static_cast<size_t>(kPointWords));
    map.pointY = chunk<double>(kPointWords, static_cast<size_t>(kPointWords));
    map.freeNodes = chunk<uint8_t>(nodeWords, r.nodes);
    map.centreUsed = chunk<uint8_t>(nodeWords, r.nodes);
    return AREA::enoughSpace("GEOISOL", 10, status);
}

// 7. The layer file and the frame (not in the comparison pass, which
// appends to the map's file), with a label when the gap filling did not
// converge.
bool layerFileAndFrame(MapRun& r, int32_t& status) {
    std::string tmp;
    if (!TLV::folderOf("geotmp", tmp, status)) return false;
    r.file = tmp + "iso.lin";
    std::array<double, 4> limits{};
    MEMRDD(MEMNR(ARR::limits), limits, status);
    if (status > 0) return false;
    if (r.pass == 3) return true;
    std::array<double, 5> x{}, y{};
    CONTOURLEVELS::frameCorners(limits[0], limits[1], limits[2], limits[3], x, y);
    int32_t pen = 1;
    TLV::ISOBLNWT(r.file, 5, pen, kNoValue, 0, 0, 0, "i", x, y, status);
    if (status > 0) return false;
    // A map whose gap filling did not converge says so at its top.
    if (!CONTOUR_NODES::lastFillConverged()) {
        const CONTOUR_NODES::NotConvergedLabel l =
            CONTOUR_NODES::notConvergedLabel(limits[0], limits[1], limits[2], limits[3], r.english);
        TLV::ISOBLNWT(r.file, 2, pen, 1e38f, 2, 0, 3, l.text, l.x, l.y, status);
        if (status > 0) return false;
    }
    return true;
}

// Filled areas: the fill-zone table, the raster and the layer.
bool filledAreas(MapRun& r, bool withLines, int32_t& status) {
    std::array<float, 400> zones{};
    int32_t count = 400;
    TLV::ISORD(r.zoneFile, zones, count, status);
    if (status > 0) return false;
    const int32_t rows = count / 4;
    if (count >= 1) r.lowestDrawn = std::min(r.lowestDrawn, zones[0]);
    int32_t nxr = 0, nyr = 0;
    double rxmin = r.xmin, rxmax = r.xmax, rymin = r.ymin, rymax = r.ymax;
    ISOGMX(rxmin, rxmax, rymin, rymax, nxr, nyr, kFillRaster, status);
    if (status > 0) return false;
    int32_t pen = 0;
    TLV::ISOBLNWT(r.file, 0, pen, 0.0f, 0, 0, -1, CONTOURLEVELS::areasLayer(r.english, withLines), {}, {}, status);
    if (status > 0) return false;
    ISOFAR(r.file, r.gx, r.gy, r.in.nodeValues.first(r.nodes), r.in.nx, r.in.ny, nxr, nyr,
           std::span<const float>(zones.data(), 4 * static_cast<size_t>(rows)), rows, status);
    return status <= 0;
}

// 9. Contour lines, level by level.
bool contourLines(MapRun& r, int32_t& status) {
    const PassState& in = r.in;
    r.lowestDrawn = std::min(r.lowestDrawn, r.tables.levels.front());
    const std::string caption = r.english ? "Contour line construction" : "Isolinienkonstruktion";
    int32_t pen = 0;
    if (r.pass == 3) {
        TLV::ISOBLNAP(r.file, 0, pen, 0.0f, 0, 0, -1, CONTOURLEVELS::compareLinesLayer(r.english), {}, {}, status);
    } else {
        TLV::ISOBLNWT(r.file, 0, pen, 0.0f, 0, 0, -1, CONTOURLEVELS::linesLayer(CONTOURLEVELS::kToolRules, r.english),
                      {}, {}, status);
    }
    if (status > 0) return false;
    TLV::GEOWORK(caption, 0.0f);
    TracingMap& map = r.map;
    const size_t nodes = r.nodes;
    map.gx = r.gx;
    map.gy = r.gy;
    map.keys = keyWords(in.keys.first(r.n));
    map.geometry = geometryWords(in.geometry.first(r.n));
    map.layerTable = in.layers->entries;
    map.nodes = in.nodeValues.first(nodes);
    map.cutX = in.perturbX.first(nodes);
    map.cutY = in.perturbY.first(nodes);
    map.marks = in.nodeMarks.first(nodes);
    map.levels = r.tables.levels;
    map.descending = in.descending;
    bool firstCall = true;
    const size_t count = r.tables.levels.size();
    for (size_t k = 0; k < count; ++k) {
        float level = r.tables.levels[k];
        const int32_t colour = CONTOURLEVELS::levelColour(r.tables.zones, level);
        r.lineColour = colour;
        const int32_t lineType = CONTOURLEVELS::levelLineType(CONTOURLEVELS::kToolRules, r.tables.lineTypes, level);
        ISOLINXY(r.file, in.layerSelector, map, level, colour, lineType, firstCall, status);
        if (status > 0) return false;
        TLV::GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(k + 1) / static_cast<float>(count));
    }
    TLV::GEOWORK(caption, 100.0f);
    return true;
}

// 10. The analytical solution of a verification project.
bool analyticalSolution(MapRun& r, int32_t& status) {
    const std::string_view fieldName = r.in.fieldName;
    const size_t n = r.n;
    if (!(r.o.contourLines && !r.areasOn && r.code.starts_with("verify") && fieldName.starts_with("r") &&
          (n == 2550 || n == 2500 || n == 37156)))
        return true;
    std::string out;
    if (!TLV::folderOf("geoout", out, status)) return false;
    float k = 25.0f, s = 0.2f;
    ISOLINE_DETAIL::readDlong(out + "database" + INSTALL.pathSeparator + "dlong.txt", k, s);
    std::string date = ISOLINE_DETAIL::verificationDate(fieldName), origin = "01.01.2010";
    // Both dates in seconds; the difference taken in double precision
    // (single-precision times since the reference date would lose
    // minutes of it).
    double t1 = 0.0, t0 = 0.0;
    TLV::GEODAD(date, t1, 1);
    TLV::GEODAD(origin, t0, 1);
    const float elapsed = t1 != 0.0 && t0 != 0.0 ? static_cast<float>(t1 - t0) : 0.0f;
    const bool single = n == 2550;
    const float v1 = single ? 1.1574074e-5f : -8.184106e-6f, v2 = single ? 0.0f : -8.184106e-6f;
    if (auto demo = overlayServices().isodemo) {
        IsodemoArguments a;
        a.layerFile = r.file;
        a.x0 = 950.0;
        a.y0 = 2550.0;
        a.thickness = 10.0f;
        a.mass = 50000.0f;
        a.vx = v1;
        a.vy = v2;
        a.porosity = 0.1728f;
        a.alphaL = k;
        a.ratio = s;
        a.t = elapsed;
        a.levels = r.tables.levels;
        demo(a, status);
        if (status > 0) return false;
    }
    return true;
}

// 12. The layer file is complete.
bool closeLayerFile(const MapRun& r, int32_t& status) {
    int32_t pen = 0;
    if (r.pass == 3) {
        TLV::ISOBLNAP(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    } else {
        TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    }
    return status <= 0;
}

// 13. Flow arrows of a head map (one whose cells are no mean of layers).
bool flowArrows(MapRun& r, int32_t& status) {
    const PassState& in = r.in;
    const OPTDLG::IsolineSettings& o = r.o;
    const OverlayServices& services = overlayServices();
    if (!(in.headMap && o.arrowColour > 0 && o.velocityKind > 0 && r.pass != 3)) return true;
    const bool marked = std::any_of(in.keys.begin(), in.keys.begin() + static_cast<std::ptrdiff_t>(r.n),
                                    [](const CellRecord& c) { return c.layer < 0; });
    if (marked) {
        TLV::DAFFIRM(r.english ? "Velocity output is only available for one MGWL"
                               : "Geschwindigkeitsausgabe nur f\xFCr einen MGWL m\xF6glich",
                     1);
        return true;
    }
    if (services.isoarrow == nullptr) return true;
    IsoarrowArguments a;
    a.layerFile = r.file;
    a.layerSelection = in.layers;
    a.xLines = r.gx;
    a.yLines = r.gy;
    a.keys = in.keys.first(r.n);
    a.geometry = in.geometry.first(r.n);
    a.nodeValues = in.nodeValues.first(r.nodes);
    a.nodeRefinements = in.nodeMarks.first(r.nodes);
    a.nx = in.nx;
    a.ny = in.ny;
    a.resultName = in.fieldName;
    a.vxBuffer = r.work1;
    a.vyBuffer = r.work2;
    a.arrowColour = o.arrowColour;
    a.velocityKind = o.velocityKind;
    a.standardLength = o.arrowLength;
    a.spacing = o.arrowSpacing;
    services.isoarrow(a, status);
    return status <= 0;
}

// 14. The observation wells must belong to this topology; 15. gauges, and
// the protection targets they carry; 16. the protection-target table.
bool gaugesAndTargets(MapRun& r, int32_t& status) {
    const PassState& in = r.in;
    const OPTDLG::IsolineSettings& o = r.o;
    if (gaugesBeyond(r.n)) {
        TLV::DAFFIRM(r.english ? "File Pegstamm and topology do not match!"
                               : "Datei Pegstamm und Topologie passen nicht zusammen!",
                     1);
        status = 1;
        return false;
    }
    const OverlayServices& services = overlayServices();
    std::vector<ProtectionTarget> targets;
    if (auto gauges = in.themesPresent ? services.isopewi : services.isopew) {
        int32_t sum = in.gaugeSum;
        IsopewArguments a;
        a.cellValues = in.values;
        a.keys = in.keys.first(r.n);
        a.layerSelection = in.layers;
        a.headsSwitch = in.headMap;
        a.component = in.densityComponent;
        a.resultName = in.fieldName;
        a.unitFactor = in.valueFactor;
        a.lowestLevel = r.lowestDrawn;
        a.groundwaterFree = {in.dryAreaSwitch ? 1 : 0, in.chosenLayer};
        a.showMeasured = o.measuredValues;
        a.database = o.database;
        a.timeWindow = o.wellInterval;
        a.tolerance = o.wellTolerance;
        a.includeUnmeasured = o.wellsWithoutValues;
        gauges(a, sum, targets, status);
        if (status > 0) return false;
    }
    if (!r.cmd && !targets.empty()) {
        ISOSCHU(in.fieldName, targets, status);
        if (status > 0) return false;
    }
    return true;
}

// 17. Rivers; 18. perturbation lines.
bool riversAndPerturbations(MapRun& r, int32_t& status) {
    const PassState& in = r.in;
    const OverlayServices& services = overlayServices();
    if (in.headMap && services.isopegfl != nullptr) {
        services.isopegfl(in.fieldName, FIXEDTEXT::fit(in.tag, 2), in.keys.first(r.n), in.geometry.first(r.n),
                          *in.layers, r.o.selectedRivers, r.o.allRivers, status);
        if (status > 0) return false;
    }
    ISOSTOXYD(r.file, in.perturbationsDrawn, r.o.perturbationColour, status);
    return status <= 0;
}

}  // namespace

void ISOLINE(const PassState& in, int32_t& lineColour, bool& areasOn, int32_t& status) {
    if (in.options == nullptr || in.layers == nullptr) {
        status = 1;
        return;
    }
    status = 0;
    MapRun r{.in = in, .o = *in.options, .state = ISOLINE_STATE, .lineColour = lineColour, .areasOn = areasOn};
    r.cmd = commandLineMode();
    r.pass = r.state.comparisonPass;
    r.english = INSTALL.language == 1;
    auto fail = [&] { failMap(r, status); };
    // 1-2. The grid, the value range and the presets; 3. the fill zones.
    if (!gridAndRange(r, status) || !fillZoneFile(r, status)) return fail();
    // 4. What is drawn.
    if (!r.o.contourLines && !areasOn) return;
    // 5. The levels.
    if (!levels(r, status)) return fail();
    // No level, or (contour lines alone in a series) a map that would show
    // no line: nothing to draw, and no map (the series names the row and
    // why in its closing box; a single map says why here).
    const EmptyMap empty = r.o.contourLines ? emptyMap(r) : EmptyMap{};
    if (r.o.contourLines && (r.tables.levels.empty() || (r.state.seriesRunning && !areasOn && empty.number != 0))) {
        if (!r.state.seriesRunning) emptyMapNote(r, empty);
        ISOLINE_STATE.emptyMap = empty;
        status = -1;
        return;
    }
    // 6-7. The work area, the layer file and its frame.
    if (!workArea(r, status) || !layerFileAndFrame(r, status)) return fail();
    // 8. Filled areas below the contour lines.
    if (r.o.contourLines && areasOn && r.pass != 3 && !filledAreas(r, true, status)) return fail();
    // 9. Contour lines; 10. the analytical solution of a verification project.
    if (r.o.contourLines && !contourLines(r, status)) return fail();
    if (r.o.contourLines && !areasOn && !r.state.seriesRunning) emptyMapNote(r, empty);
    if (!analyticalSolution(r, status)) return fail();
    // 11. Filled areas alone.
    if (!r.o.contourLines && areasOn && r.pass != 3 && !filledAreas(r, false, status)) return fail();
    // 12-18. The layer file closed, flow arrows, gauges and their targets,
    // rivers and perturbation lines.
    if (!closeLayerFile(r, status) || !flowArrows(r, status) || !gaugesAndTargets(r, status) ||
        !riversAndPerturbations(r, status))
        return fail();
    // 19. The map handed to the display.
    if (r.pass != 2) {
        if (!graphicBlockThere(status)) return fail();
        showTheMap(in, r.file, !r.o.topography, r.o.labelLegend, r.state.seriesRunning, status);
        if (status > 0) return fail();
    }
    // 20.
    r.blockOpen = false;
    AREABCLS("isolin", status);
    if (status > 0) return fail();
    status = 0;
}

}  // namespace GEOISOL
