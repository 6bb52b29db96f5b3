// The DGN device's colour table (colour numbers to the seed's colour
// indices, kept in dgncolor.tab) and its levels (the layer codes).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/base/caterror.h"
#include "toolbox/util/colors.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "grnprim.h"
#include "plotdev_common.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace PLOTDEV {

namespace {

// Rows: tens of the colour number; columns: units.
constexpr Rgb8 kPalette[92] = {
    {255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255},
    {255, 0, 255}, {255, 140, 0}, {128, 128, 128},
    {191, 191, 191}, {204, 204, 204}, {185, 185, 185}, {166, 166, 166}, {147, 147, 147}, {128, 128, 128},
    {108, 108, 108}, {89, 89, 89}, {70, 70, 70}, {51, 51, 51},
    {255, 153, 153}, {255, 112, 0}, {255, 84, 0}, {255, 56, 0}, {255, 28, 0}, {255, 0, 0}, {255, 0, 28},
    {255, 0, 56}, {255, 0, 84}, {255, 0, 112},
    {191, 255, 191}, {112, 255, 0}, {84, 255, 0}, {56, 255, 0}, {28, 255, 0}, {0, 255, 0}, {0, 255, 28},
    {0, 255, 56}, {0, 255, 84}, {0, 255, 112},
    {191, 191, 255}, {0, 112, 255}, {0, 84, 255}, {0, 56, 255}, {0, 28, 255}, {0, 0, 255}, {28, 0, 255},
    {56, 0, 255}, {84, 0, 255}, {112, 0, 255},
    {255, 255, 128}, {143, 255, 0}, {171, 255, 0}, {199, 255, 0}, {227, 255, 0}, {255, 255, 0}, {255, 227, 0},
    {255, 199, 0}, {255, 171, 0}, {255, 143, 0},
    {191, 255, 255}, {0, 255, 143}, {0, 255, 171}, {0, 255, 199}, {0, 255, 227}, {0, 255, 255}, {0, 227, 255},
    {0, 199, 255}, {0, 171, 255}, {0, 143, 255},
    {255, 191, 255}, {255, 0, 143}, {255, 0, 171}, {255, 0, 199}, {255, 0, 227}, {255, 0, 255}, {227, 0, 255},
    {199, 0, 255}, {171, 0, 255}, {143, 0, 255},
    {255, 191, 64}, {255, 184, 41}, {255, 176, 31}, {255, 168, 20}, {255, 161, 10}, {255, 153, 0}, {242, 140, 0},
    {230, 128, 0}, {217, 115, 0}, {204, 102, 0},
    {250, 250, 250}, {250, 250, 250},
};

constexpr int32_t kColours = 92;

void colourTableMessage(int32_t number, const std::string& name) {
    CatValues values;
    values.a(name, 64);
    int32_t status = 0;
    CATMESS("GEOISOL", number, values, status);
    CATERR("colortab");
}

// The second reading's refusal of a line: its number in the file, the
// field, what it holds and the range the field takes.
void refusedLine(const std::string& name, int32_t line, const char* field, const std::string& value,
                 int32_t highest) {
    const std::string shown = TLV::shownName(name);
    CatValues values;
    values.i(line).a(field, 6).i(0).i(highest).a(value.empty() ? std::string("(none)") : value, 12);
    values.a(shortenedPath(shown), 64);
    int32_t status = 0;
    CATMESS("GEOISOL", 220, values, status);
}

// The first word of a text (blanks apart), empty when there is none.
std::string firstWord(const std::string& text) {
    const size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos) return {};
    return text.substr(from, text.find(' ', from) - from);
}

// Reads the pairs of dgncolor.tab into the map. strict: the second
// reading, which refuses a line with a number out of range or none, naming
// the line. Returns 0 when the file was read to its end, 1 when a line
// could not be taken (the file is closed then), 2 when the file could not
// be opened.
int32_t readColourFile(const std::string& name, bool strict, std::array<int32_t, kColours>& map) {
    map.fill(-1);
    std::ifstream in(name, std::ios::binary);
    if (!in) return 2;
    std::string line;
    int32_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string text = FIXEDTEXT::fit(line, 72);
        if (text[0] == '*') continue;
        // The two numbers stand apart by blanks or a colon.
        std::replace(text.begin(), text.end(), ':', ' ');
        const std::string first = firstWord(text);
        int32_t colour = 0, index = 0, flag1 = 0, flag2 = 0;
        TLV::GEOINT(text, colour, flag1);
        const std::string second = firstWord(text);
        if (flag1 == 0) TLV::GEOINT(text, index, flag2);
        if (flag1 != 0 || colour < 0 || colour >= kColours) {
            if (strict) refusedLine(name, number, "tlvcol", first, kColours - 1);
            return 1;
        }
        if (strict && (flag2 != 0 || index < 0 || index > 255)) {
            refusedLine(name, number, "dgncol", second, 255);
            return 1;
        }
        if (flag2 != 0) return 1;
        map[static_cast<size_t>(colour)] = index;
    }
    return 0;
}

// Applies the map to the used entries; false when a used entry has none.
bool applyMap(const std::array<int32_t, kColours>& map) {
    DgnDevice& d = DGNDEV;
    for (size_t k = 0; k < map.size(); ++k) {
        if (d.colourTable[k] < 0) continue;
        if (map[k] < 0) return false;
        d.colourTable[k] = map[k];
    }
    return true;
}

std::string colourFileName(int32_t& status) {
    std::string folder;
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status != 0) return {};
    folder = FIXEDTEXT::trimRight(folder);
    const char sep = INSTALL.pathSeparator;
    while (!folder.empty() && folder.back() == sep) folder.pop_back();
    return folder + sep + "isoline" + sep + "dgncolor.tab";
}

}  // namespace

Rgb8 programColour(int32_t colourNumber) {
    if (colourNumber < 0 || colourNumber >= kColours) return {0, 0, 0};
    return kPalette[colourNumber];
}

int32_t dgnColour(int32_t colourNumber) {
    if (colourNumber < 0 || colourNumber >= kColours) return 0;
    const int32_t c = DGNDEV.colourTable[static_cast<size_t>(colourNumber)];
    return c < 0 ? 0 : c & 0xFF;
}

int32_t dgnLevel(int32_t layer) {
    const TLV::PlotLayers& t = TLV::DRAW.plotLayers;
    if (layer < 1 || layer > t.count) return 0;
    const std::string code = FIXEDTEXT::trimLeft(t.codes[static_cast<size_t>(layer - 1)]);
    if (code.empty()) return 0;
    int32_t level = 0;
    for (const char c : code) {
        if (c < '0' || c > '9') return 0;
        level = 10 * level + (c - '0');
    }
    return level;
}

void GRNLAYER(bool noCoordinates, const BlockWalk& walk, int32_t& status) {
    DGNDEV.status = 0;
    collectPlotLayers(noCoordinates, LayerNumbers::Dgn, walk, "grnlayer", status);
}

void COLORTAB(std::span<const uint8_t, 768> seedColours, int32_t& status) {
    DgnDevice& d = DGNDEV;
    status = 0;
    const std::string name = colourFileName(status);
    if (status != 0) {
        CATERR("colortab");
        return;
    }
    std::error_code ec;
    if (std::filesystem::exists(name, ec)) {
        std::array<int32_t, kColours> map{};
        const int32_t read = readColourFile(name, false, map);
        if (read == 2) {
            colourTableMessage(20, name);
            status = 1;
            return;
        }
        if (read == 0) {
            std::array<int32_t, kColours> saved = d.colourTable;
            if (applyMap(map)) return;
            d.colourTable = saved;
            TLV::DAFFIRM("dgncolor.tab incorrect for this DGN", 1);
        }
    }

    // The proposal: every used colour number to the nearest seed colour.
    std::array<COLORS::Hsv, 256> seed{};
    std::array<Rgb8, 256> seedRgb{};
    for (size_t k = 0; k < 256; ++k) {
        const size_t index = k == 0 ? 255 : k - 1;
        seedRgb[index] = {seedColours[3 * k], seedColours[3 * k + 1], seedColours[3 * k + 2]};
    }
    for (size_t k = 0; k < 256; ++k) COLORS::RGBTOHSV(seedRgb[k].r, seedRgb[k].g, seedRgb[k].b, seed[k]);
    d.importColours.fill(-1);
    std::array<COLORS::Hsv, kColours> program{};
    for (size_t k = 0; k < kColours; ++k) COLORS::RGBTOHSV(kPalette[k].r, kPalette[k].g, kPalette[k].b, program[k]);
    COLORS::NEARCOL2(program, COLORS::Palette{seed, 0}, d.colourTable);

    std::filesystem::create_directories(std::filesystem::path(name).parent_path(), ec);
    // The table is there at once for the user to edit while the export
    // waits, also within the export's set of files.
    const SAFEFILE::Direct direct;
    PlotOutput file;
    bool ok = file.open(name);
    ok = ok && file.line("*                 just for information") && file.line("*                 tlvcolor    dgncolor") &&
         file.line("* tlvcol dgncol   r   g   b   r   g   b") && file.line("* ");
    for (size_t k = 0; ok && k < kColours; ++k) {
        const int32_t index = d.colourTable[k];
        if (index < 0) continue;
        const Rgb8 p = kPalette[k];
        const Rgb8 s = seedRgb[static_cast<size_t>(index & 0xFF)];
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%7d%7d  %4d%4d%4d%4d%4d%4d", static_cast<int>(k), index, p.r, p.g, p.b,
                      s.r, s.g, s.b);
        ok = file.line(buffer);
    }
    if (!ok || !file.commit()) {
        file.discard();
        colourTableMessage(30, name);
        status = 1;
        return;
    }
    const bool english = PLOTDEV::english();
    if (!TLV::DAFFIRM(english ? "dgncolor.tab written, edit this file?"
                              : "dgncolor.tab geschrieben, Sie k\xF6nnen dgncol redigieren?",
                      2))
        return;
    if (!TLV::DAFFIRM(english ? "dgncolor.tab changed?" : "dgncolor.tab ge\xE4ndert?", 2)) return;

    // The second reading, after the user's edit.
    std::array<int32_t, kColours> map{};
    const int32_t read = readColourFile(name, true, map);
    if (read == 2) {
        colourTableMessage(20, name);
        status = 1;
        return;
    }
    if (read != 0) {
        status = 1;
        CATERR("colortab");
        return;
    }
    if (!applyMap(map)) {
        TLV::DAFFIRM("dgncolor.tab incorrect for this DGN", 1);
        status = 1;
        CATERR("colortab");
    }
}

}  // namespace PLOTDEV
