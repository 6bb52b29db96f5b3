/*
 * Translates between IsolineSettings and the numbered lines of isoline.cfg. Reading passes each
 * line with its number to applyLine, which sets the matching field; writing lets isolineCfgText
 * put the lines out in the same order. The number is the only link between the two, so a change to
 * one side needs the same change to the other. Values that cannot be read or are out of range are
 * mostly replaced by a fixed default or limit and do not make the reading fail.
 */
#include "isolinecfg.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "optdlg_common.h"
#include "foundation/contours/contour_options_file.h"
#include "foundation/base/safefile.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/base/tlv_screen.h"

namespace OPTDLG {
namespace {

namespace OPTFILE = CONTOUR_OPTIONS_FILE;

// Both negative words begin with n, which is all that isYes looks at, so a flag can be read in
// either language.
std::string yesNo(bool value, bool english) {
    return fitted(english ? (value ? "yes" : "no") : (value ? "ja" : "nein"), 8);
}

std::string digit(int32_t value) {
    // An integer in a field of width 1: asterisks when it does not fit.
    return fitted(value >= 0 && value <= 9 ? std::to_string(value) : "*", 8);
}

std::string number(float value) {
    return fitted(TLV::encodeText(value), 8);
}

// Whatever does not start with a small n counts as yes, an empty line included.
bool isYes(const std::string& line) {
    return line.empty() || line[0] != 'n';
}

// A number from the first columns of the line; false for a read error.
bool lineReal(const std::string& line, size_t columns, float& value) {
    // A line shorter than the columns asked for is no problem, as substr from 0 takes what there
    // is.
    return textReal(line.substr(0, columns), value);
}
bool lineInt(const std::string& line, int32_t& value) {
    return textInt(line.substr(0, 5), value);
}

float clamp(float v, float low, float high) {
    return v < low ? low : (v > high ? high : v);
}

// The settings arrive prefilled, and a line changes only what its case names. Some cases depend on
// earlier lines, so the lines must come in ascending order.
void applyLine(int32_t n, const std::string& line, bool english, IsolineSettings& s) {
    float r = 0.0f;
    int32_t k = 0;
    switch (n) {
        case 1: s.contourLines = isYes(line); break;
        case 2: s.isoAreas = isYes(line); break;
        case 3: {
            const std::string fileDimension = line.substr(0, 6);
            const bool callerHeight = s.dimension.compare(0, 2, "m ") == 0;
            const bool fileHeight = fileDimension.compare(0, 2, "m ") == 0;
            // A dimension from the file is taken only if both it and the caller's are heights
            // starting with m and a blank, or neither is. A caller with mg/l thus keeps it when
            // the file says m HN.
            if (callerHeight != fileHeight) break;
            // The result keeps the length of the caller's text, or 6 characters when that was
            // empty.
            const size_t length = s.dimension.empty() ? 6 : s.dimension.size();
            s.dimension = fitted(fileDimension, length);
            if (callerHeight && trimmed(fileDimension) == "m HN") {
                const size_t dash = line.find('-');
                if (dash != std::string::npos) {
                    float offset = 0.0f;
                    // An unreadable shift becomes 0, which writeIsolineCfg later replaces by its
                    // default.
                    s.hnOffset = textReal(line.substr(dash + 1), offset) ? offset : 0.0f;
                }
            }
            break;
        }
        // The line colour runs from 1 to 8 and falls back to 4; the colours of the other lines
        // allow 0 to 9 and fall back to 0. The number must be read before k is tested.
        case 4: s.lineColour = lineInt(line, k) && k >= 1 && k <= 8 ? k : 4; break;
        case 5: {
            if (!lineReal(line, 5, r)) r = 0.25f;
            // The setting is an index into kLineWidths, not a width. Index 2 stands unless an
            // entry equals the number read; the exact comparison works because both sides come
            // from textReal.
            s.lineWidth = 2;
            for (size_t w = 0; w < kLineWidths.size(); ++w) {
                float width = 0.0f;
                textReal(std::string(kLineWidths[w]), width);
                if (width == r) s.lineWidth = static_cast<int32_t>(w);
            }
            break;
        }
        case 6: s.backgroundColour = lineInt(line, k) && k >= 0 && k <= 9 ? k : 0; break;
        case 7: s.arrowColour = lineInt(line, k) && k >= 0 && k <= 9 ? k : 0; break;
        case 11: s.pathColour = lineInt(line, k) && k >= 0 && k <= 9 ? k : 0; break;
        case 14: s.particleColour = lineInt(line, k) && k >= 0 && k <= 9 ? k : 0; break;
        case 27: s.perturbationColour = lineInt(line, k) && k >= 0 && k <= 9 ? k : 0; break;
        // English replaces a value out of range, German moves it to the nearest limit: a length of
        // 2000 becomes 250 in English and 1000 in German, while 5 becomes 250 in English and stays
        // 5 in German.
        case 8:
        case 9: {
            const float fallback = n == 8 ? 250.0f : 500.0f;
            float& target = n == 8 ? s.arrowLength : s.arrowSpacing;
            if (!lineReal(line, 5, r)) {
                target = fallback;
            } else if (english) {
                target = r < 10.0f || r > 1000.0f ? fallback : r;
            } else {
                target = clamp(r, 1.0f, 1000.0f);
            }
            break;
        }
        case 10: {
            if (!isYes(line)) {
                s.velocityKind = 0;
                break;
            }
            const auto words = OPTFILE::velocityWords(english);
            // The kinds are 1 to 3 in the order of the words, and the last word found wins. A yes
            // line with none of them keeps the kind already set.
            for (int32_t w = 0; w < 3; ++w)
                if (line.find(words[w]) != std::string::npos) s.velocityKind = w + 1;
            break;
        }
        case 12: s.runTimeLabels = isYes(line); break;
        case 13: s.dateLabels = isYes(line) && !s.runTimeLabels; break;
        case 15: s.wellInterval = lineReal(line, 5, r) ? clamp(r, 0.015f, 100.0f) : 1.0f; break;
        case 16: s.wellTolerance = lineReal(line, 5, r) ? clamp(r, 0.05f, 100.0f) : 0.5f; break;
        case 17: s.measuredValues = isYes(line); break;
        case 18:
            s.dryAreas = isYes(line);
            // Kind 0 goes with no dry areas, 2 with a line that contains MGWL, and 1 with any
            // other yes line.
            s.dryAreaKind = !s.dryAreas ? 0 : (line.find("MGWL") != std::string::npos ? 2 : 1);
            break;
        case 19: s.filterWells = isYes(line); break;
        case 20: s.extrapolate = isYes(line); break;
        case 21: s.database = isYes(line); break;
        case 22: s.selectedRivers = isYes(line); break;
        case 23:
            s.allRivers = isYes(line);
            if (s.allRivers) s.selectedRivers = false;
            break;
        case 24: s.topography = isYes(line); break;
        case 25: s.labelLegend = isYes(line); break;
        case 26: s.scale = isYes(line); break;
        // Six columns are read here where the other decimal lines use five, and 0 or less gives
        // 0.1.
        case 28: s.perturbationThreshold = lineReal(line, 6, r) && r > 0.0f ? r : 0.1f; break;
        case 29: s.interruptLines = isYes(line); break;
        case 30: s.wellsWithoutValues = isYes(line); break;
        default: break;
    }
}

}  // namespace

// The fields not set here keep the initial values of IsolineSettings.
IsolineSettings isolineDefaults(std::string_view dimension, float arrowLength, float arrowSpacing) {
    IsolineSettings s;
    s.dimension = std::string(dimension);
    s.arrowLength = arrowLength;
    s.arrowSpacing = arrowSpacing;
    return s;
}

// Replaces the file name behind the last slash: project/data/plan.dat gives
// project/data/isoline.cfg. Without a slash the bare name is returned.
std::string isolineCfgName(std::string_view path) {
    const std::string p = trimmed(path);
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) return "isoline.cfg";
    return p.substr(0, slash + 1) + "isoline.cfg";
}

// The caller fills the settings with defaults first, since a line that is not in the file leaves
// its field as it was. Lines after 30 are skipped.
void readIsolineCfg(std::string_view path, bool english, IsolineSettings& settings, bool& existed,
                    int32_t& status) {
    status = 0;
    const bool read = readOptionLines(isolineCfgName(path), existed, [&](int32_t n, const std::string& line) {
        if (n <= 30) applyLine(n, line, english, settings);
    });
    if (!read) status = -1;
}

// Position is meaning in this file: each push must stay in its place, because a line left out or
// added would shift the numbers of those after it.
std::string isolineCfgText(bool english, const IsolineSettings& s) {
    std::vector<std::string> lines;
    for (const std::string_view line : OPTFILE::heading(english)) lines.emplace_back(line);
    auto text = [&](int32_t n) { return std::string(OPTFILE::lineText(n, english, OPTFILE::Writer::ToolBox)); };
    auto flag = [&](int32_t n, bool v) { lines.push_back(yesNo(v, english) + text(n)); };
    flag(1, s.contourLines);
    flag(2, s.isoAreas);
    if (trimmed(s.dimension) == "m HN") {
        lines.push_back(fitted(s.dimension, 8) + std::string(OPTFILE::datumShiftText(english)) +
                        TLV::encodeText(s.hnOffset) + " m)");
    } else {
        lines.push_back(fitted(s.dimension, 8) + text(3));
    }
    lines.push_back(digit(s.lineColour) + text(4));
    // An index outside 0 to 7 is written as the width at index 2, the same default that the reader
    // uses.
    const size_t width = s.lineWidth >= 0 && s.lineWidth <= 7 ? static_cast<size_t>(s.lineWidth) : 2;
    lines.push_back(fitted(kLineWidths[width], 8) + text(5));
    lines.push_back(digit(s.backgroundColour) + text(6));
    lines.push_back(digit(s.arrowColour) + text(7));
    lines.push_back(number(s.arrowLength) + text(8));
    lines.push_back(number(s.arrowSpacing) + text(9));
    lines.emplace_back(OPTFILE::velocityLine(s.velocityKind, english));
    lines.push_back(digit(s.pathColour) + text(11));
    flag(12, s.runTimeLabels);
    flag(13, s.dateLabels);
    lines.push_back(digit(s.particleColour) + text(14));
    lines.push_back(number(s.wellInterval) + text(15));
    lines.push_back(number(s.wellTolerance) + text(16));
    flag(17, s.measuredValues);
    lines.emplace_back(OPTFILE::dryAreaLine(s.dryAreas, s.dryAreaKind, english));
    flag(19, s.filterWells);
    flag(20, s.extrapolate);
    flag(21, s.database);
    // The English yes line has a fixed text of its own; the other three cases follow the usual
    // pattern.
    if (english && s.selectedRivers) {
        lines.emplace_back(OPTFILE::kSelectedRiversYes);
    } else {
        flag(22, s.selectedRivers);
    }
    flag(23, s.allRivers);
    flag(24, s.topography);
    flag(25, s.labelLegend);
    flag(26, s.scale);
    lines.push_back(digit(s.perturbationColour) + text(27));
    lines.push_back(number(s.perturbationThreshold) + text(28));
    flag(29, s.interruptLines);
    flag(30, s.wellsWithoutValues);
    std::string all;
    for (const auto& l : lines) all += trimmed(l) + "\r\n";
    return all;
}

bool writeIsolineCfg(std::string_view path, bool english, IsolineSettings& settings) {
    // A shift of 0 counts as not set. The default goes into the caller's settings as well as into
    // the file, so both agree afterwards.
    if (trimmed(settings.dimension) == "m HN" && settings.hnOffset == 0.0f) settings.hnOffset = 0.15f;
    // Its folder (isoline/ of a project that has none yet) made where missing.
    return saveOptionFile(path, isolineCfgName(path), isolineCfgText(english, settings), english);
}

}  // namespace OPTDLG
