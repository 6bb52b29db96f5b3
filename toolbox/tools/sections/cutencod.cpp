/*
 * Supplies the colour and pattern codes of layers and classes from small text tables of the
 * project, and writes a table of defaults where none exists. layerEncodings fills the global
 * ENCODINGS with one block of kLayerEncodingRows entries per grid, grid 0 first; layerEncoding
 * then looks codes up there and gives an empty code outside the table. classEncodings works on the
 * caller's array instead. An existing table that cannot be used is reported and left untouched
 * while defaults serve; a failed inquiry or write raises the status.
 */
#include "cutencod.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_files.h"

namespace SECTIONS {

EncodingState ENCODINGS;

void resetEncodings() {
    ENCODINGS = EncodingState{};
}

VELDRA_SUBSYSTEM(section_encodings, resetEncodings)

namespace {

// Each entry is icol, ityp, iart, ishad, the same order as the columns of the table files.
constexpr std::array<Encoding, 20> kPattern = {
    {{5, 0, 1, 30}, {5, 0, 1, 50}, {5, 0, 1, 70}, {8, 0, 1, 20}, {8, 0, 1, 40}, {8, 0, 1, 60}, {8, 0, 1, 80},
     {2, 0, 1, 20}, {2, 0, 1, 50}, {2, 0, 1, 80}, {3, 0, 1, 20}, {3, 0, 1, 40}, {3, 0, 1, 60}, {3, 0, 1, 80},
     {6, 0, 1, 20}, {6, 0, 1, 50}, {6, 0, 1, 80}, {7, 0, 1, 20}, {7, 0, 1, 50}, {7, 0, 1, 80}}};

// Its leading plus sign matters: readTable takes a line starting with it as the end of a class
// table.
constexpr const char* kRule = "+------+------+------+------+------+";
// One character for each magnifier from 0 to 31; encodingFile checks that range before it indexes
// here.
constexpr const char* kCodes = "0123456789abcdefghijklmnopqrstuv";

// Raises the status to at least 1 whatever CATMESS leaves in it, so callers can rely on status > 0
// after a failure.
void message(int32_t number, const std::string& file, int32_t& status) {
    CatValues v;
    v.a(file, 64);
    CATMESS("TALVERON", number, v, status);
    status = std::max(status, 1);
}

// Five integers of a table row: the bars are blanks, the tokens whole
// integers.
bool parseRow(std::string line, std::array<int32_t, 5>& values) {
    // Only the first 80 characters count. The carriage return is blanked because the file is
    // opened in binary mode, where line ends of CR LF keep it. Anything after the fifth number is
    // ignored.
    if (line.size() > 80) line.resize(80);
    for (char& c : line)
        if (c == '|' || c == '\t' || c == '\r') c = ' ';
    std::istringstream in(line);
    for (int32_t& v : values) {
        std::string token;
        if (!(in >> token)) return false;
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(token.c_str(), &end, 10);
        // Rejects a token with trailing characters, such as "12x" or "1.5", and a number beyond 32
        // bits, which a wider long would accept.
        if (end == token.c_str() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
            return false;
        v = static_cast<int32_t>(value);
    }
    return true;
}

// Reads a layer table of count rows (classes false) or a class table up to
// its closing rule. False when the file cannot be read or a row is not a
// row of five integers.
bool readTable(const std::string& file, bool classes, int32_t count, std::span<Encoding> table,
               std::span<bool> set) {
    std::fill(set.begin(), set.end(), false);
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    // Skips the rule, the column titles and the second rule; their content is not checked.
    for (int k = 0; k < 3; ++k)
        if (!std::getline(in, line)) return false;
    for (int32_t row = 0; classes || row < count; ++row) {
        // The end of the file completes a class table, which may lack its closing rule, but makes
        // a layer table with fewer than count rows unreadable.
        if (!std::getline(in, line)) return classes ? true : false;
        if (classes && line.starts_with("+")) return true;
        std::array<int32_t, 5> v{};
        if (!parseRow(line, v)) return false;
        // The row's own number decides its place, not its position in the file, and a repeated
        // number overwrites the earlier row. A number out of range is passed over, yet still
        // counts as one of the rows of a layer table.
        const int32_t limit = std::min(classes ? kEncodingRows : count, static_cast<int32_t>(table.size()));
        if (v[0] >= 1 && v[0] <= limit) {
            table[static_cast<size_t>(v[0] - 1)] = Encoding{v[1], v[2], v[3], v[4]};
            set[static_cast<size_t>(v[0] - 1)] = true;
        }
    }
    return !in.bad();
}

std::string row(int32_t number, const Encoding& e) {
    char text[64];
    std::snprintf(text, sizeof text, "|%4d  |%4d  |%4d  |%4d  |%4d  |", number, e.icol, e.ityp, e.iart,
                  e.ishad);
    return text;
}

// Writes the table: the rows numbered from 1 whose entry is wanted.
bool writeTable(const std::string& file, bool classes, std::span<const Encoding> table,
                std::span<const bool> wanted) {
    std::ostringstream out;
    out << kRule << "\n"
        << (classes ? "|ISOTH " : "| MGWL ") << "| icol | ityp | iart |ishad |\n"
        << kRule << "\n";
    // Rows that are not wanted are left out, but the others keep their numbers, so reading back
    // puts them in the same places.
    for (size_t k = 0; k < std::min(table.size(), wanted.size()); ++k)
        if (wanted[k]) out << row(static_cast<int32_t>(k) + 1, table[k]) << "\n";
    out << kRule << "\n";
    TLV::makeFolder(SAFEFILE::folderOf(file));  // the project's isoline folder where it has none
    return SAFEFILE::writeFile(file, out.str());
}

// Returns whether the inquiry worked; the answer itself is in there. A missing file is thus not a
// failure.
bool exists(const std::string& file, bool& there) {
    std::error_code error;
    there = std::filesystem::exists(file, error);
    return !error;
}

void saved(const std::string& file) {
    TLV::DAFFIRM(TLV::shownName(file) + (INSTALL.language == 1 ? " saved" : " gespeichert"), 1);
}

void tooMany(int32_t count, int32_t& status) {
    CatValues v;
    v.i(count);
    CATMESS("TALVERON", 420, v, status);
    status = std::max(status, 1);
}

// One grid's layer codes from its file into entries base .. base + count.
void gridLayers(const std::string& file, int32_t count, size_t base, int32_t& status) {
    // The caller must have checked that count fits kLayerEncodingRows and that the layers array
    // reaches base + count; neither is tested here.
    std::array<Encoding, kLayerEncodingRows> table{};
    std::array<bool, kLayerEncodingRows> set{};
    for (int32_t L = 1; L <= count; ++L) table[static_cast<size_t>(L - 1)] = ENCODINGS.layers[base + L - 1];
    bool there = false;
    if (!exists(file, there)) return message(20, file, status);
    if (there) {
        std::array<Encoding, kLayerEncodingRows> read = table;
        if (readTable(file, false, count, read, set)) {
            for (int32_t L = 1; L <= count; ++L)
                if (set[static_cast<size_t>(L - 1)])
                    ENCODINGS.layers[base + L - 1] = read[static_cast<size_t>(L - 1)];
            return;
        }
        // The user's file stays as it is; the defaults serve this section.
        int32_t shown = 0;
        CatValues v;
        v.a(file, 64);
        CATMESS("TALVERON", 450, v, shown);
        for (int32_t L = 1; L <= count; ++L) ENCODINGS.layers[base + L - 1] = defaultLayerEncoding(L);
        return;
    }
    std::array<Encoding, kLayerEncodingRows> defaults{};
    std::array<bool, kLayerEncodingRows> wanted{};
    for (int32_t L = 1; L <= count; ++L) {
        defaults[static_cast<size_t>(L - 1)] = defaultLayerEncoding(L);
        wanted[static_cast<size_t>(L - 1)] = true;
    }
    if (!writeTable(file, false, defaults, wanted)) return message(30, file, status);
    saved(file);
    // The new file is read back and its rows become the codes, so the first run takes them from
    // the file just as later runs do.
    std::array<Encoding, kLayerEncodingRows> read = table;
    if (!readTable(file, false, count, read, set)) return message(20, file, status);
    for (int32_t L = 1; L <= count; ++L)
        if (set[static_cast<size_t>(L - 1)])
            ENCODINGS.layers[base + L - 1] = read[static_cast<size_t>(L - 1)];
}

}  // namespace

// The patterns repeat after 20 layers: layer 21 gives index 20 % 20 = 0 and looks like layer 1.
Encoding defaultLayerEncoding(int32_t layer) {
    if (layer < 1) return Encoding{};
    return kPattern[static_cast<size_t>((layer - 1) % 20)];
}

// From 10 on, the tens give the colour and the units the shading in steps of 10: class 37 becomes
// colour 3 with shading 70. Classes 1 to 9 use their own number as colour with shading 20.
Encoding defaultClassEncoding(int32_t cls) {
    if (cls < 1 || cls > 100) return Encoding{};
    if (cls < 10) return Encoding{cls, 0, 1, 20};
    return Encoding{cls / 10, 0, 1, (cls % 10) * 10};
}

Encoding layerEncoding(int32_t magnifier, int32_t layer) {
    if (magnifier < 0 || layer < 1 || layer > kLayerEncodingRows) return Encoding{};
    // Grids lie one after another in a flat array, so the row length here must match the one
    // layerEncodings uses for its base.
    const size_t k = static_cast<size_t>(magnifier) * kLayerEncodingRows + static_cast<size_t>(layer - 1);
    return k < ENCODINGS.layers.size() ? ENCODINGS.layers[k] : Encoding{};
}

// The folder is put in front as it stands, so it must end with its separator. Magnifier 12 gives
// ".mgc" with a codeSwitch below 2 and ".mg12" otherwise. Two digits are taken modulo 100, so 105
// gives ".mg05".
std::string encodingFile(const std::string& folder, const std::string& project, int32_t magnifier,
                         bool classes, int32_t codeSwitch) {
    const std::string base = folder + FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(project));
    if (classes) return base + ".ith";
    if (magnifier == 0) return base + ".mg";
    if (codeSwitch < 2 && magnifier < 32) return base + ".mg" + std::string(1, kCodes[magnifier]);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", magnifier % 100);
    return base + ".mg" + digits;
}

void layerEncodings(const std::string& folder, const std::string& project, int32_t layerCount,
                    const SectionGrid& grid, int32_t codeSwitch, int32_t& status) {
    status = 0;
    const size_t grids = static_cast<size_t>(grid.magnifierCount()) + 1;
    // The array only grows, so entries from an earlier call stay until they are overwritten.
    if (ENCODINGS.layers.size() < grids * kLayerEncodingRows) ENCODINGS.layers.resize(grids * kLayerEncodingRows);
    if (layerCount > kLayerEncodingRows) return tooMany(layerCount, status);
    // Grid 0 has to come first, because a magnifier may copy its codes.
    for (int32_t m = 0; m <= grid.magnifierCount(); ++m) {
        const size_t base = static_cast<size_t>(m) * kLayerEncodingRows;
        int32_t count = layerCount;
        if (m > 0) {
            const SectionMagnifier& g = grid.magnifiers[static_cast<size_t>(m)];
            if (!g.present) continue;
            // A magnifier that spans all layers without dividing them has the same layers as grid
            // 0, so it takes over those codes and needs no file.
            if (g.firstLayer == 1 && g.lastLayer == layerCount && g.factorZ == 1) {
                for (int32_t L = 1; L <= layerCount; ++L)
                    ENCODINGS.layers[base + L - 1] = ENCODINGS.layers[static_cast<size_t>(L - 1)];
                continue;
            }
            count = g.layers;
            if (count > kLayerEncodingRows) return tooMany(count, status);
        }
        gridLayers(encodingFile(folder, project, m, false, codeSwitch), count, base, status);
        if (status > 0) return;
    }
}

// On entry, classes marks the entries already in use; on success with a file, the whole array is
// replaced by the file's content.
void classEncodings(const std::string& folder, const std::string& project, std::array<Encoding, 100>& classes,
                    std::span<const int32_t> modelClasses, int32_t& status) {
    status = 0;
    const std::string file = encodingFile(folder, project, 0, true, 1);
    bool there = false;
    if (!exists(file, there)) return message(20, file, status);
    std::array<Encoding, 100> read{};
    std::array<bool, 100> set{};
    // The classes of the model, each with its default.
    const auto modelDefaults = [&] {
        for (const int32_t L : modelClasses)
            if (L >= 1 && L <= 100) classes[static_cast<size_t>(L - 1)] = defaultClassEncoding(L);
    };
    if (there) {
        bool usable = readTable(file, true, kEncodingRows, read, set);
        // A readable table is still refused if it lacks a class the caller already uses, since
        // that class would lose its code.
        for (size_t k = 0; usable && k < classes.size(); ++k)
            if (classes[k].used() && !read[k].used()) usable = false;
        if (usable) {
            classes = read;
            return;
        }
        int32_t shown = 0;
        CatValues v;
        v.a(file, 64);
        CATMESS("TALVERON", 450, v, shown);
        modelDefaults();
        return;
    }
    // The model's classes must get their defaults before the wanted rows are chosen, or they would
    // be missing from the new file.
    modelDefaults();
    std::array<bool, 100> wanted{};
    for (size_t k = 0; k < classes.size(); ++k) wanted[k] = classes[k].used();
    if (!writeTable(file, true, classes, wanted)) return message(30, file, status);
    saved(file);
    read = {};
    if (!readTable(file, true, kEncodingRows, read, set)) return message(20, file, status);
    classes = read;
}

}  // namespace SECTIONS
