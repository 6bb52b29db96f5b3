// The contour options file "isoline.cfg".
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contour_options.h"
#include "contour_state.h"
#include "foundation/contours/contour_options_file.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"

namespace {

namespace fs = std::filesystem;

// Loads the contour options from "isoline.cfg" beside a given path, or creates that file from the
// current options when it does not exist. Value lines are known by position alone: valueLines
// writes them in the order in which applyLine takes them by number, so the two must change
// together. Calls with a fixed language always go to the file. The call that uses the installed
// language does so once while the shared contour state is pending, and afterwards hands out the
// kept copy.
enum class Language { German, English };

std::string text(int32_t line, Language language) {
    return std::string(
        CONTOUR_OPTIONS_FILE::lineText(line, language == Language::English, CONTOUR_OPTIONS_FILE::Writer::Engine));
}

// The value fills the first 8 columns and the description follows, so a reader that takes 5 or 6
// columns never reaches the description.
std::string value8(std::string_view value) {
    return FIXEDTEXT::fit(value, 8);
}

// In both languages the negative word starts with "n", the one letter that flag tests, so a yes/no
// line reads alike whichever language wrote it.
std::string flagLine(bool yes, int32_t line, Language language) {
    const char* word = language == Language::German ? (yes ? "ja" : "nein") : (yes ? "yes" : "no");
    return value8(word) + text(line, language);
}

std::string realText(float value) {
    std::string label;
    GETENCOD(value, label);
    return FIXEDTEXT::trimRight(label);
}

// The value lines of the file, from the options.
std::vector<std::string> valueLines(ContourOptions& o, Language l) {
    const bool de = l == Language::German;
    std::vector<std::string> lines;
    // The k-th line pushed must be the one that applyLine handles as case k; both branches of the
    // dimension below push exactly one, which keeps the total at 30.
    lines.push_back(flagLine(o.drawLines, 1, l));
    lines.push_back(flagLine(o.drawAreas, 2, l));
    if (FIXEDTEXT::trimRight(o.dimensionText) == "m HN") {
        // A zero shift counts as unset and becomes 0.15. Since the options come in by reference,
        // the caller gets this value too, not just the file.
        if (o.datumShift == 0.0f) o.datumShift = 0.15f;
        std::string line = value8("m HN") + std::string(CONTOUR_OPTIONS_FILE::datumShiftText(!de));
        // Padding or cutting to 33 characters makes the shift start in column 34 whatever the
        // length of the text in either language.
        line.resize(33, ' ');
        lines.push_back(line + realText(o.datumShift) + " m)");
    } else {
        lines.push_back(value8(o.dimensionText) + text(3, l));
    }
    lines.push_back(value8(std::to_string(o.lineColour)) + text(4, l));
    // The clamp keeps an index set by the caller within the eight widths.
    const size_t width = static_cast<size_t>(std::clamp(o.lineWidthIndex, 0, 7));
    lines.push_back(value8(kLineWidths[width]) + text(5, l));
    lines.push_back(value8(std::to_string(o.backgroundColour)) + text(6, l));
    lines.push_back(value8(std::to_string(o.arrowColour)) + text(7, l));
    lines.push_back(value8(realText(o.arrowLength)) + text(8, l));
    lines.push_back(value8(realText(o.arrowSpacing)) + text(9, l));
    lines.emplace_back(CONTOUR_OPTIONS_FILE::velocityLine(std::clamp(o.velocityKind, 0, 3), !de));
    lines.push_back(value8(std::to_string(o.pathColour)) + text(11, l));
    lines.push_back(flagLine(o.pathLabelTime, 12, l));
    lines.push_back(flagLine(o.pathLabelDate, 13, l));
    lines.push_back(value8(std::to_string(o.walkColour)) + text(14, l));
    lines.push_back(value8(realText(o.wellInterval)) + text(15, l));
    lines.push_back(value8(realText(o.wellTolerance)) + text(16, l));
    lines.push_back(flagLine(o.showMeasured, 17, l));
    lines.emplace_back(CONTOUR_OPTIONS_FILE::dryAreaLine(o.showDryAreas, o.dryAreaKind, !de));
    lines.push_back(flagLine(o.useFilterWells, 19, l));
    lines.push_back(flagLine(o.extrapolateBoundary, 20, l));
    lines.push_back(flagLine(o.showDatabase, 21, l));
    std::string selected = flagLine(o.showSelectedRivers, 22, l);
    // An English yes replaces the whole composed line by a fixed one; an English no and both
    // German answers keep the usual form.
    if (!de && o.showSelectedRivers) selected = CONTOUR_OPTIONS_FILE::kSelectedRiversYes;
    lines.push_back(selected);
    lines.push_back(flagLine(o.showAllRivers, 23, l));
    lines.push_back(flagLine(o.showTopography, 24, l));
    lines.push_back(flagLine(o.showLegend, 25, l));
    lines.push_back(flagLine(o.drawScale, 26, l));
    lines.push_back(value8(std::to_string(o.faultColour)) + text(27, l));
    lines.push_back(value8(realText(o.faultThreshold)) + text(28, l));
    lines.push_back(flagLine(o.breakAtFaults, 29, l));
    lines.push_back(flagLine(o.showWellsWithoutValue, 30, l));
    return lines;
}

// Readers of the value columns.
bool flag(const std::string& line) {
    // Anything but a small "n" in the first column means yes, so a blank line switches its option
    // on.
    return line[0] != 'n';
}
// An integer of columns 1 to 5; false when it cannot be read.
bool integer(const std::string& line, int32_t& value) {
    std::string field = line.substr(0, 5);
    int32_t error = 0;
    GEOINT(field, value, error);
    return error == 0;
}
// The value may be used only when this returns true; each caller brings its own fallback. The
// column count keeps the text after the number out of the field.
bool real(const std::string& line, size_t columns, float& value) {
    std::string field = line.substr(0, columns);
    int32_t error = 0;
    GEOREA(field, value, error);
    return error == 0;
}
// A colour of a range, its fallback when unreadable or outside.
int32_t colour(const std::string& line, int32_t low, int32_t high, int32_t fallback) {
    int32_t v = 0;
    return integer(line, v) && v >= low && v <= high ? v : fallback;
}

// Applies value line k (1 to 30) to the options.
void applyLine(int32_t k, const std::string& line, Language language, ContourOptions& o) {
    float r = 0.0f;
    switch (k) {
        case 1: o.drawLines = flag(line); break;
        case 2: o.drawAreas = flag(line); break;
        case 3: {
            o.dimensionText = FIXEDTEXT::fit(line.substr(0, 6), 10);
            // The shift is looked for only with this dimension. It is the number behind the first
            // dash of the line, and 0 when that cannot be read; without a dash the earlier shift
            // stays. The added blank keeps the field from being empty when the dash comes last.
            if (FIXEDTEXT::trimRight(line.substr(0, 6)) == "m HN") {
                const size_t dash = line.find('-');
                if (dash != std::string::npos) o.datumShift = real(line.substr(dash + 1) + " ", 64, r) ? r : 0.0f;
            }
            break;
        }
        case 4: o.lineColour = colour(line, 1, 8, 4); break;
        case 5: {
            if (!real(line, 5, r)) r = 0.25f;
            static constexpr std::array<float, 8> kWidths = {0.13f, 0.18f, 0.25f, 0.35f, 0.5f, 1.0f, 1.5f, 2.0f};
            // Index 2 (0.25) stands unless the number equals a table entry exactly: 0.35 gives
            // index 3, while 0.3 matches nothing and stays at 2. The table must keep the order of
            // kLineWidths, from which the line is written.
            o.lineWidthIndex = 2;
            for (size_t w = 0; w < kWidths.size(); ++w)
                if (r == kWidths[w]) o.lineWidthIndex = static_cast<int32_t>(w);
            break;
        }
        case 6: o.backgroundColour = colour(line, 0, 9, 0); break;
        case 7: o.arrowColour = colour(line, 0, 9, 0); break;
        // A length outside 10 to 1000 is replaced, not moved to the nearer limit: 5 gives 250, not
        // 10. The spacing below works the same way with 500.
        case 8: o.arrowLength = real(line, 5, r) && r >= 10.0f && r <= 1000.0f ? r : 250.0f; break;
        case 9: o.arrowSpacing = real(line, 5, r) && r >= 10.0f && r <= 1000.0f ? r : 500.0f; break;
        case 10: {
            if (line[0] == 'n') {
                o.velocityKind = 0;
                break;
            }
            // Kind 3 holds when no word is found. Otherwise the kind is the word's place plus one,
            // and the last match wins. The words depend on the language, so this line, unlike the
            // flags, must be read in the language it was written in.
            o.velocityKind = 3;
            const auto words = CONTOUR_OPTIONS_FILE::velocityWords(language == Language::English);
            for (size_t w = 0; w < words.size(); ++w)
                if (line.find(words[w]) != std::string::npos) o.velocityKind = static_cast<int32_t>(w) + 1;
            break;
        }
        case 11: o.pathColour = colour(line, 0, 9, 0); break;
        case 12: o.pathLabelTime = flag(line); break;
        case 13: o.pathLabelDate = flag(line) && !o.pathLabelTime; break;
        case 14: o.walkColour = colour(line, 0, 9, 0); break;
        // Here a readable number is moved to the nearer limit, so 0.001 becomes 0.015; only an
        // unreadable one gives 1.
        case 15: o.wellInterval = std::clamp(real(line, 5, r) ? r : 1.0f, 0.015f, 100.0f); break;
        case 16: o.wellTolerance = std::clamp(real(line, 5, r) ? r : 0.5f, 0.05f, 100.0f); break;
        case 17: o.showMeasured = flag(line); break;
        case 18:
            if (line[0] == 'n') {
                o.showDryAreas = false;
                o.dryAreaKind = 0;
            } else {
                o.showDryAreas = true;
                o.dryAreaKind = line.find("MGWL") != std::string::npos ? 2 : 1;
            }
            break;
        case 19: o.useFilterWells = false; break;
        case 20: o.extrapolateBoundary = flag(line); break;
        case 21: o.showDatabase = flag(line); break;
        case 22: o.showSelectedRivers = flag(line); break;
        case 23:
            o.showAllRivers = flag(line);
            if (o.showAllRivers) o.showSelectedRivers = false;
            break;
        case 24: o.showTopography = flag(line); break;
        case 25: o.showLegend = false; break;
        case 26: o.drawScale = flag(line); break;
        case 27: o.faultColour = colour(line, 0, 9, 0); break;
        case 28: o.faultThreshold = real(line, 6, r) && r > 0.0f ? r : 0.1f; break;
        case 29: o.breakAtFaults = flag(line); break;
        case 30: o.showWellsWithoutValue = flag(line); break;
        default: break;
    }
}

void readOrWrite(std::string_view path, ContourOptions& options, Language language, int32_t& status) {
    status = 0;
    // Everything except the dimension and the two arrow sizes goes back to its default first, so a
    // short file leaves defaults, not values of an earlier job, in the options it does not reach.
    ContourOptions o;
    o.dimensionText = options.dimensionText;
    o.arrowLength = options.arrowLength;
    o.arrowSpacing = options.arrowSpacing;
    options = o;
    // Keeps the directory with its separator, so "a/b/plan.dat" leads to "a/b/isoline.cfg" where
    // the separator is "/". A path without one leads to the current directory.
    std::string file(path.substr(0, path.find_last_of(INSTALL.pathSeparator) == std::string_view::npos
                                        ? 0
                                        : path.find_last_of(INSTALL.pathSeparator) + 1));
    file += "isoline.cfg";
    std::error_code ec;
    const bool there = fs::exists(file, ec);
    // A file that does not exist sets no error code; only a failed query, such as a directory that
    // may not be searched, ends here.
    if (ec) {
        status = -1;
        return;
    }
    if (there) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            status = -1;
            return;
        }
        std::string line;
        int32_t k = 0;
        while (std::getline(in, line)) {
            // The stream is binary, so the carriage return of a Windows line end is still there
            // and has to go.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Lines starting with "*" take no number, but an empty line does and shifts all that
            // follow. Heading lines therefore have to start with "*".
            if (!line.empty() && line[0] == '*') continue;
            ++k;
            if (k > 30) continue;
            // Set to 64 columns, even an empty line can be indexed and cut by the readers; words
            // beyond column 64 are not found.
            line = FIXEDTEXT::fit(line, 64);
            applyLine(k, line, language, options);
        }
        return;
    }
    std::string bytes;
    for (const std::string_view line : CONTOUR_OPTIONS_FILE::heading(language == Language::English))
        bytes += std::string(line) + "\n";
    for (const std::string& line : valueLines(options, language)) bytes += FIXEDTEXT::trimRight(line) + "\n";
    // On failure the options remain filled and usable; only the status tells that no file was
    // made.
    if (!SAFEFILE::writeFile(file, bytes)) status = -1;
}

}  // namespace

void GETISOPG(std::string_view path, ContourOptions& options, int32_t& status) {
    readOrWrite(path, options, Language::German, status);
}

void GETISOPE(std::string_view path, ContourOptions& options, int32_t& status) {
    readOrWrite(path, options, Language::English, status);
}

void GETISOPA(std::string_view path, ContourOptions& options, int32_t& status) {
    ContourState& s = CONTOUR_STATE;
    if (s.optionsPending) {
        // Cleared before reading, so a failed read is not tried again: the options it left are
        // kept and serve the later calls.
        s.optionsPending = false;
        if (INSTALL.language == 1) {
            GETISOPE(path, options, status);
        } else {
            GETISOPG(path, options, status);
        }
        s.keptOptions = options;
        return;
    }
    // Later calls take everything from the kept options, arrow sizes included, but the dimension
    // stays the caller's own. The status is not touched on this path.
    const std::string dimension = options.dimensionText;
    options = s.keptOptions;
    options.dimensionText = dimension;
}
