#include "isoline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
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


// A fixed-width Fortran F field: right-aligned, asterisks when too wide.
std::string fField(double v, int width, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, v);
    std::string s = buffer;
    if (static_cast<int>(s.size()) > width || !std::isfinite(v)) return std::string(static_cast<size_t>(width), '*');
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
    char digits[16];
    std::snprintf(digits, sizeof digits, "%2d", layerSelector);
    std::string d = digits;
    if (d.size() > 2) d = "**";
    if (d[0] == ' ') d[0] = '0';
    return code + d + ".czs";
}

std::string protectionTableName(std::string_view fieldName) {
    const std::string first = FIXEDTEXT::trimRight(FIXEDTEXT::fit(fieldName, 16));
    return "sz" + (first.size() > 2 ? first.substr(2) : std::string()) + ".txt";
}

std::string protectionLine(const ProtectionTarget& target, bool decimalComma) {
    std::string line = " " + FIXEDTEXT::fit(target.name, 16) + fField(target.head, 8, 2) +
                       fField(target.admissible, 12, 2) +
                       fField(static_cast<double>(target.head) - static_cast<double>(target.admissible), 9, 2);
    if (decimalComma)
        for (size_t at : {size_t{22}, size_t{34}, size_t{43}})
            if (line[at] == '.') line[at] = ',';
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
        pathMessage(30, file, status);
        return CATERR("isoschu");
    }
}

void ISOLINE(const PassState& in, int32_t& lineColour, bool& areasOn, int32_t& status) {
    if (in.options == nullptr || in.layers == nullptr) {
        status = 1;
        return;
    }
    // The pass's values under the names of the construction (the stack
    // ends, firstLayer and lastLayer, are not read: the tracer reads them
    // from the element keys).
    const OPTDLG::IsolineSettings& o = *in.options;
    const std::string_view fieldUnit = in.unit, fieldName = in.fieldName, riverCode = in.tag;
    const std::span<const CellRecord> elementKeys = in.keys;
    const std::span<const CellGeometry> elementGeometry = in.geometry;
    const std::span<float> nodeValues = in.nodeValues;
    const int32_t nx = in.nx, ny = in.ny;
    const std::span<const int32_t> nodeMarks = in.nodeMarks;
    const std::span<const double> xlines = in.xlines, ylines = in.ylines;
    const int32_t layerSelector = in.layerSelector;
    const std::span<const uint8_t> perturbationFlagsX = in.perturbX, perturbationFlagsY = in.perturbY;
    const std::span<const float> elementValues = in.values;
    const bool headMap = in.headMap;
    const int32_t gaugeSum = in.gaugeSum, densityComponent = in.densityComponent;
    const LayerTable& layerTable = *in.layers;
    const float valueFactor = in.valueFactor;
    const std::array<int32_t, 2> dryAreaSwitch = {in.dryAreaSwitch ? 1 : 0, in.chosenLayer};
    const bool themesPresent = in.themesPresent, descendingFlag = in.descending;
    const bool perturbationsDrawn = in.perturbationsDrawn;
    const int32_t arrowColour = o.arrowColour, lineWidthIndex = o.lineWidth, velocityKind = o.velocityKind;
    const int32_t perturbationColour = o.perturbationColour;
    const bool measuredValuesOn = o.measuredValues, databaseOn = o.database, selectedRiversOn = o.selectedRivers;
    const bool allRiversOn = o.allRivers, topographyOn = o.topography, labelsLegendOn = o.labelLegend;
    const bool linesOn = o.contourLines, gaugesWithoutValueOn = o.wellsWithoutValues;
    const float gaugeInterval = o.wellInterval, gaugeTolerance = o.wellTolerance;
    const float arrowLength = o.arrowLength, arrowSpacing = o.arrowSpacing;
    status = 0;
    bool blockOpen = false;
    auto fail = [&] {
        if (status <= 0) status = 1;
        // A layer file left half written is given up: the one of the
        // previous map stays, and the writers are free for the next map.
        if (TLV::lineFileOpen()) TLV::abandonLineFile();
        TLV::resetLineFileAppend();
        if (blockOpen) {
            int32_t closing = 0;
            AREABCLS("isolin", closing);
        }
        CATERR("isoline");
    };
    const IsolineState& state = ISOLINE_STATE;
    const bool cmd = commandLineMode();
    const int32_t pass = state.comparisonPass;
    if (nx < 2 || ny < 2 || xlines.size() < static_cast<size_t>(nx) || ylines.size() < static_cast<size_t>(ny)) {
        pathMessage(20, "isoline", status);
        return fail();
    }
    const size_t nodes = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    if (nodeValues.size() < nodes || nodeMarks.size() < nodes || perturbationFlagsX.size() < nodes ||
        perturbationFlagsY.size() < nodes) {
        pathMessage(20, "isoline", status);
        return fail();
    }
    const std::span<const double> gx = xlines.first(static_cast<size_t>(nx)), gy = ylines.first(static_cast<size_t>(ny));

    // 1. Blanked nodes and the value range.
    for (size_t k = 0; k < nodes; ++k)
        if (nodeMarks[k] == -1) nodeValues[k] = kBlankNode;
    float lowest = 1e38f, highest = -1e38f;
    CONTOURLEVELS::valueRange(nodeValues.first(nodes), lowest, highest);
    double xmin = gx.front(), xmax = gx.back(), ymin = gy.front(), ymax = gy.back();

    // 2. The presets of command-line mode.
    float step = 0.0f;
    if (cmd) {
        if (state.presetLowest != 0.0f) lowest = state.presetLowest;
        if (state.presetHighest != 0.0f) highest = state.presetHighest;
        if (state.presetX1 != state.presetX2 && state.presetY1 != state.presetY2) {
            xmin = state.presetX1, xmax = state.presetX2, ymin = state.presetY1, ymax = state.presetY2;
        }
    }
    const float presetStep = std::max(state.presetStep, 0.0f);
    float lowestDrawn = 1e38f;
    std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    UNCAPSLK(code);

    // 3. The fill-zone file.
    std::string zoneFile;
    if (areasOn) {
        std::string out;
        if (!TLV::folderOf("geoout", out, status)) return fail();
        const std::string folder = out + "isoline" + INSTALL.pathSeparator;
        zoneFile = folder + ISOLINE_DETAIL::fillZoneName(code, layerSelector);
        std::error_code ec;
        const bool there = fs::exists(zoneFile, ec);
        if (ec) {
            pathMessage(20, zoneFile, status);
            return fail();
        }
        if (!there) {
            std::string path = folder, name = " ", full;
            const std::array<std::string, 1> extensions{"czs"};
            int32_t result = 0;
            TLV::FILSELBX(false, path, name, extensions, 1, full, result);
            if (result == 130) {
                CATMESS("TALVERON", 130, CatValues(), status);
                return fail();
            }
            if (result < 0 || FIXEDTEXT::trimRight(name).empty() || FIXEDTEXT::trimRight(full).empty()) {
                areasOn = false;
            } else {
                zoneFile = FIXEDTEXT::trimRight(full);
            }
        }
    }

    // 4. What is drawn.
    if (!linesOn && !areasOn) return;

    // 5. The levels.
    TLV::LevelTables tables;
    if (linesOn) {
        step = cmd && presetStep > 0.0f ? presetStep : 0.0f;
        if (!cmd) {
            TLV::GETWERT(FIXEDTEXT::fit(fieldName, 32), lowest, highest, step, FIXEDTEXT::fit(fieldUnit, 10),
                         lineColour, lineWidthIndex, tables, status);
        } else {
            TLV::GETWERTN(lowest, highest, step, lineColour, lineWidthIndex, tables, status);
        }
        if (status > 0) return fail();
        if (tables.levels.empty()) {
            status = -1;
            return;
        }
    }

    // 6. The work area of the construction.
    AREABOPN("isolin", status);
    if (status > 0) return fail();
    blockOpen = true;
    const size_t n = std::min(elementKeys.size(), elementGeometry.size());
    const int64_t intWords = (4 * std::max<int64_t>(32767, static_cast<int64_t>(n)) + 7) / 8;
    const int64_t nodeWords = (static_cast<int64_t>(nodes) + 7) / 8;
    TracingMap map;
    map.segmentX = chunk<int32_t>(kSegmentWords, 2 * static_cast<size_t>(kSegmentWords));
    map.segmentY = chunk<int32_t>(kSegmentWords, 2 * static_cast<size_t>(kSegmentWords));
    const std::span<float> work1 = chunk<float>(intWords, std::max<size_t>(32767, n));
    const std::span<float> work2 = chunk<float>(intWords, std::max<size_t>(32767, n));
    map.pointX = chunk<double>(kPointWords, static_cast<size_t>(kPointWords));
    map.pointY = chunk<double>(kPointWords, static_cast<size_t>(kPointWords));
    map.freeNodes = chunk<uint8_t>(nodeWords, nodes);
    map.centreUsed = chunk<uint8_t>(nodeWords, nodes);
    if (!AREA::enoughSpace("GEOISOL", 10, status)) return fail();

    // 7. The layer file and the frame.
    std::string tmp;
    if (!TLV::folderOf("geotmp", tmp, status)) return fail();
    const std::string file = tmp + "iso.lin";
    std::array<double, 4> limits{};
    MEMRDD(MEMNR(ARR::limits), limits, status);
    if (status > 0) return fail();
    const bool english = INSTALL.language == 1;
    if (pass != 3) {
        std::array<double, 5> x{}, y{};
        CONTOURLEVELS::frameCorners(limits[0], limits[1], limits[2], limits[3], x, y);
        int32_t pen = 1;
        TLV::ISOBLNWT(file, 5, pen, kNoValue, 0, 0, 0, "i", x, y, status);
        if (status > 0) return fail();
        // A map whose gap filling did not converge says so at its top.
        if (!CONTOUR_NODES::lastFillConverged()) {
            const CONTOUR_NODES::NotConvergedLabel l =
                CONTOUR_NODES::notConvergedLabel(limits[0], limits[1], limits[2], limits[3], english);
            TLV::ISOBLNWT(file, 2, pen, 1e38f, 2, 0, 3, l.text, l.x, l.y, status);
            if (status > 0) return fail();
        }
    }

    // Filled areas: the fill-zone table, the raster and the layer.
    auto areas = [&](bool withLines) {
        std::array<float, 400> zones{};
        int32_t count = 400;
        TLV::ISORD(zoneFile, zones, count, status);
        if (status > 0) return false;
        const int32_t rows = count / 4;
        if (count >= 1) lowestDrawn = std::min(lowestDrawn, zones[0]);
        int32_t nxr = 0, nyr = 0;
        double rxmin = xmin, rxmax = xmax, rymin = ymin, rymax = ymax;
        ISOGMX(rxmin, rxmax, rymin, rymax, nxr, nyr, kFillRaster, status);
        if (status > 0) return false;
        int32_t pen = 0;
        TLV::ISOBLNWT(file, 0, pen, 0.0f, 0, 0, -1, CONTOURLEVELS::areasLayer(english, withLines), {}, {}, status);
        if (status > 0) return false;
        ISOFAR(file, gx, gy, nodeValues.first(nodes), nx, ny, nxr, nyr,
               std::span<const float>(zones.data(), 4 * static_cast<size_t>(rows)), rows, status);
        return status <= 0;
    };

    // 8. Filled areas below the contour lines.
    if (linesOn && areasOn && pass != 3 && !areas(true)) return fail();

    // 9. Contour lines, level by level.
    if (linesOn) {
        lowestDrawn = std::min(lowestDrawn, tables.levels.front());
        const std::string caption = english ? "Contour line construction" : "Isolinienkonstruktion";
        int32_t pen = 0;
        if (pass == 3) {
            TLV::ISOBLNAP(file, 0, pen, 0.0f, 0, 0, -1, CONTOURLEVELS::compareLinesLayer(english), {}, {}, status);
        } else {
            TLV::ISOBLNWT(file, 0, pen, 0.0f, 0, 0, -1, CONTOURLEVELS::linesLayer(CONTOURLEVELS::kToolRules, english),
                          {}, {}, status);
        }
        if (status > 0) return fail();
        TLV::GEOWORK(caption, 0.0f);
        map.gx = gx;
        map.gy = gy;
        map.keys = keyWords(elementKeys.first(n));
        map.geometry = geometryWords(elementGeometry.first(n));
        map.layerTable = layerTable.entries;
        map.nodes = nodeValues.first(nodes);
        map.cutX = perturbationFlagsX.first(nodes);
        map.cutY = perturbationFlagsY.first(nodes);
        map.marks = nodeMarks.first(nodes);
        map.levels = tables.levels;
        map.descending = descendingFlag;
        bool firstCall = true;
        const size_t count = tables.levels.size();
        for (size_t k = 0; k < count; ++k) {
            float level = tables.levels[k];
            const int32_t colour = CONTOURLEVELS::levelColour(tables.zones, level);
            lineColour = colour;
            const int32_t lineType = CONTOURLEVELS::levelLineType(CONTOURLEVELS::kToolRules, tables.lineTypes, level);
            ISOLINXY(file, layerSelector, map, level, colour, lineType, firstCall, status);
            if (status > 0) return fail();
            TLV::GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(k + 1) / static_cast<float>(count));
        }
        TLV::GEOWORK(caption, 100.0f);
    }

    // 10. The analytical solution of a verification project.
    if (linesOn && !areasOn && code.starts_with("verify") && fieldName.starts_with("r") &&
        (n == 2550 || n == 2500 || n == 37156)) {
        std::string out;
        if (!TLV::folderOf("geoout", out, status)) return fail();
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
            a.layerFile = file;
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
            a.levels = tables.levels;
            demo(a, status);
            if (status > 0) return fail();
        }
    }

    // 11. Filled areas alone.
    if (!linesOn && areasOn && pass != 3 && !areas(false)) return fail();

    // 12. The layer file is complete.
    {
        int32_t pen = 0;
        if (pass == 3) {
            TLV::ISOBLNAP(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        } else {
            TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        }
        if (status > 0) return fail();
    }

    // 13. Flow arrows.
    const OverlayServices& services = overlayServices();
    if (headMap && arrowColour > 0 && velocityKind > 0 && pass != 3) {
        const bool marked = std::any_of(elementKeys.begin(), elementKeys.begin() + static_cast<std::ptrdiff_t>(n),
                                        [](const CellRecord& c) { return c.layer < 0; });
        if (marked) {
            TLV::DAFFIRM(english ? "Velocity output is only available for one MGWL"
                                 : "Geschwindigkeitsausgabe nur f\xFCr einen MGWL m\xF6glich",
                         1);
        } else if (services.isoarrow != nullptr) {
            IsoarrowArguments a;
            a.layerFile = file;
            a.layerSelection = &layerTable;
            a.xLines = gx;
            a.yLines = gy;
            a.keys = elementKeys.first(n);
            a.geometry = elementGeometry.first(n);
            a.nodeValues = nodeValues.first(nodes);
            a.nodeRefinements = nodeMarks.first(nodes);
            a.nx = nx;
            a.ny = ny;
            a.resultName = fieldName;
            a.vxBuffer = work1;
            a.vyBuffer = work2;
            a.arrowColour = arrowColour;
            a.velocityKind = velocityKind;
            a.standardLength = arrowLength;
            a.spacing = arrowSpacing;
            services.isoarrow(a, status);
            if (status > 0) return fail();
        }
    }

    // 14. The observation wells must belong to this topology.
    if (gaugesBeyond(n)) {
        TLV::DAFFIRM(english ? "File Pegstamm and topology do not match!"
                             : "Datei Pegstamm und Topologie passen nicht zusammen!",
                     1);
        status = 1;
        return fail();
    }

    // 15. Gauges, and the protection targets they carry.
    std::vector<ProtectionTarget> targets;
    if (auto gauges = themesPresent ? services.isopewi : services.isopew) {
        int32_t sum = gaugeSum;
        IsopewArguments a;
        a.cellValues = elementValues;
        a.keys = elementKeys.first(n);
        a.layerSelection = &layerTable;
        a.headsSwitch = headMap;
        a.component = densityComponent;
        a.resultName = fieldName;
        a.unitFactor = valueFactor;
        a.lowestLevel = lowestDrawn;
        a.groundwaterFree = dryAreaSwitch;
        a.showMeasured = measuredValuesOn;
        a.database = databaseOn;
        a.timeWindow = gaugeInterval;
        a.tolerance = gaugeTolerance;
        a.includeUnmeasured = gaugesWithoutValueOn;
        gauges(a, sum, targets, status);
        if (status > 0) return fail();
    }

    // 16. The protection-target table.
    if (!cmd && !targets.empty()) {
        ISOSCHU(fieldName, targets, status);
        if (status > 0) return fail();
    }

    // 17. Rivers.
    if (headMap && services.isopegfl != nullptr) {
        services.isopegfl(fieldName, FIXEDTEXT::fit(riverCode, 2), elementKeys.first(n), elementGeometry.first(n),
                          layerTable, selectedRiversOn, allRiversOn, status);
        if (status > 0) return fail();
    }

    // 18. Perturbation lines.
    ISOSTOXYD(file, perturbationsDrawn, perturbationColour, status);
    if (status > 0) return fail();

    // 19. The map handed to the display.
    if (pass != 2) {
        if (!graphicBlockThere(status)) return fail();
        showTheMap(in, file, !topographyOn, labelsLegendOn, state.seriesRunning, status);
        if (status > 0) return fail();
    }

    // 20.
    blockOpen = false;
    AREABCLS("isolin", status);
    if (status > 0) return fail();
    status = 0;
}

}  // namespace GEOISOL
