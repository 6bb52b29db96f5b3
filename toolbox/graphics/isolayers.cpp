/*
 * Builds the layer table of a graphic by scanning its block, and writes the user's choice back as
 * one letter per layer in the text of the frame element. LAYERS holds two tables: the one in use
 * (names, visible, count) and the stored one, which ISOLAYRD fills first and later updates with
 * the frame's letters. Entry 1 is the coordinate grid and the layers follow in order of
 * appearance, so letters and entries match by position. ISOLAYWT acts only when LAYERS.changed is
 * set, and ISOLAYRD clears that flag.
 */
#include "isolayers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/graphic_block.h"
#include "grastate.h"
#include "isoblk.h"
#include "foundation/base/routine.h"

namespace TLV {

namespace {

constexpr char kEsc = 27;

// The plot-kind flags K, C, G, P, D of the shown graphic.
bool isSection() {
    return PLOT.plotKind[1] != 0;
}
bool hasNoLayers() {
    return PLOT.plotKind[2] != 0 || PLOT.plotKind[3] != 0 || PLOT.plotKind[4] != 0;
}

// Layer names are compared as 32-character fields, padding included, so both sides of a comparison
// have to pass through here.
std::string name32(std::string_view name) {
    return FIXEDTEXT::fit(name, 32);
}

// The stored table, entry k (1-based).
void storeEntry(int32_t k, std::string_view name, bool on) {
    // k is not checked; callers keep it within 1 to LayerTable::kLayers.
    const auto i = static_cast<size_t>(k - 1);
    LAYERS.storedNames[i] = name32(name);
    LAYERS.stored[i] = on;
}

void copyStoredToTable() {
    const int32_t n = std::clamp(LAYERS.storedCount, 0, LayerTable::kLayers);
    LAYERS.count = n;
    // All entries are copied, not just the first n, so nothing of the graphic shown before stays
    // behind the count.
    for (size_t k = 0; k < static_cast<size_t>(LayerTable::kLayers); ++k) {
        LAYERS.names[k] = LAYERS.storedNames[k];
        LAYERS.visible[k] = LAYERS.stored[k].load();
    }
}

void copyTableToStored() {
    LAYERS.storedCount = LAYERS.count;
    for (size_t k = 0; k < static_cast<size_t>(LayerTable::kLayers); ++k) {
        LAYERS.storedNames[k] = LAYERS.names[k];
        LAYERS.stored[k] = LAYERS.visible[k].load();
    }
}

// Applies the visibility string of the frame element to the table.
void applyVisibility(const std::string& text) {
    // Trailing blanks are cut so that the length gives the number of letters.
    const std::string s = FIXEDTEXT::trimRight(text);
    const int32_t count = LAYERS.count;
    if (s.empty() || count <= 0) return;
    const auto length = static_cast<int32_t>(s.size());
    if (length == count) {
        // A string of the right length is taken only when every letter is one.
        for (int32_t k = 0; k < count; ++k) {
            const char c = s[static_cast<size_t>(k)];
            if (c == 'i' || c == 'v' || (k == 0 && c == 'o')) continue;
            return;
        }
    }
    // Only positions present in both are set: with 4 layers and "vi", entry 1 is shown, entry 2
    // hidden, and entries 3 and 4 keep their defaults.
    for (int32_t k = 0; k < count && k < length; ++k) {
        const char c = s[static_cast<size_t>(k)];
        if (c == 'i') LAYERS.visible[static_cast<size_t>(k)] = false;
        if (c == 'v') LAYERS.visible[static_cast<size_t>(k)] = true;
    }
    if (s[0] == 'o') {
        LAYERS.gridState = 3;
        LAYERS.visible[0] = false;
    } else {
        // Grid states: 1 shown, 2 hidden, 3 no grid belongs to the graphic.
        LAYERS.gridState = LAYERS.visible[0] ? 1 : 2;
    }
}

}  // namespace

void ISOLAYSET() {
    // Layer switches made since the tables were last matched are lost; gridState and changed stay
    // as they are.
    copyStoredToTable();
}

int32_t frameGridState(std::string_view frameText) {
    // An empty text counts as a shown grid. "Ovv" gives 3, "iv" gives 2. The cast is needed
    // because tolower is undefined for negative char values.
    const char mark =
        frameText.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(frameText[0])));
    return mark == 'o' ? 3 : mark == 'i' ? 2 : 1;
}

void ISOLAYRD(std::span<double> xs, std::span<double> ys, int32_t /*blockSize*/, std::span<double> x,
              std::span<double> y, int32_t capacity, int32_t& status) {
    status = 0;
    LAYERS.changed = false;
    if (hasNoLayers()) {
        LAYERS.count = 0;
        LAYERS.storedCount = 0;
        return;
    }
    // 1. The coordinate grid.
    storeEntry(1, INSTALL.language == 1 ? "Coordinate grid" : "Koordinatennetz", LAYERS.gridState <= 1);
    LAYERS.storedCount = 1;
    LAYERS.count = 0;  // the block reader passes every layer
    // 2. The layers in the order of their first appearance.
    int32_t position = 0;
    TLV::BlockElement blockElement;
    // These names refer to the members of blockElement, so they show the new element after each
    // read.
    auto& [np, pen, value, first, second, kind, text] = blockElement;
    std::string visibility;
    bool frameSeen = false;
    int32_t mgwl = 0;
    const int32_t maxPoints = std::min<int32_t>(capacity, static_cast<int32_t>(std::min(x.size(), y.size())));
    for (;;) {
        ISOBLKRD(xs, ys, position, blockElement, x, y, maxPoints, status);
        if (status > 0) {
            CATERR("isolayrd");
            return;
        }
        if (np <= 0) break;
        // Has to come before the layer test: a frame on a blank layer would be skipped there, and
        // the text of a later element taken for the letters.
        if (!frameSeen) {
            visibility = name32(text);
            frameSeen = true;
        }
        const std::string layer = name32(BLOCK.layer);
        if (FIXEDTEXT::isBlank(layer) || layer[0] == kEsc) continue;
        bool known = false;
        // The search starts at 2, so a layer that bears the grid's name still gets an entry of its
        // own.
        for (int32_t k = 2; k <= LAYERS.storedCount; ++k)
            if (LAYERS.storedNames[static_cast<size_t>(k - 1)] == layer) known = true;
        if (known) continue;
        // With the table full, the last entry becomes the collective one for further layers; the
        // layer that held it joins them.
        if (LAYERS.storedCount >= LayerTable::kLayers) {
            LAYERS.storedCount = LayerTable::kLayers;
            storeEntry(LayerTable::kLayers, kAllLaterLayers, true);
            continue;
        }
        const int32_t k = ++LAYERS.storedCount;
        storeEntry(k, layer, true);
        const std::string bare = FIXEDTEXT::trimRight(layer);
        if (isSection()) {
            if (bare == "stauer") LAYERS.stored[static_cast<size_t>(k - 1)] = false;
            if (bare == "mgwl") mgwl = k;
            // Works only when "mgwl" was met earlier: as entry 3 it is hidden once "rho" appears.
            // mgwl = 0 means not met yet.
            if (bare == "rho" && mgwl > 0) LAYERS.stored[static_cast<size_t>(mgwl - 1)] = false;
        }
        // Hidden by default only; the frame's letters are applied later and can show these layers
        // again.
        if (bare == "mess_invisible" || bare == "well_invisible" || bare == "mess_delete" || bare == "well_delete")
            LAYERS.stored[static_cast<size_t>(k - 1)] = false;
    }
    // 3. The object file of the graphic.
    const std::string file = graphicFileName();
    // Guards the subtraction of 3 below from wrapping. "plan.tlv" becomes "plan." and then
    // "plan.tlo".
    if (file.size() > 2) {
        const std::string objectFile = file.substr(0, file.size() - 3) + "tlo";
        std::error_code ec;
        if (std::filesystem::is_regular_file(objectFile, ec) && LAYERS.storedCount < LayerTable::kLayers)
            storeEntry(++LAYERS.storedCount, kObjectLayer, true);
    }
    // 4. The table, the stored choice applied.
    copyStoredToTable();
    // Needs the finished table, since it works on its count and positions.
    applyVisibility(visibility);
    if (file.find(".tlo") != std::string::npos) {
        LAYERS.gridState = 3;
    } else if (LAYERS.gridState == 3 && FIXEDTEXT::trimRight(visibility).rfind('o', 0) != 0) {
        // No grid belongs to the graphic that says so (its marker "o") or
        // to an object file. A graphic with neither does not keep it from
        // the one shown before it (the title page, drawn without a grid):
        // it gets its grid, shown.
        LAYERS.gridState = 1;
        LAYERS.visible[0] = true;
    }
    // Takes the frame's letters into the stored table too, so that ISOLAYSET brings back this
    // state and not the defaults.
    copyTableToStored();
    status = 0;
}

void ISOLAYWT(std::span<double> xs, std::span<double> ys, int32_t /*blockSize*/, std::span<double> x,
              std::span<double> y, int32_t capacity, int32_t& status) {
    status = 0;
    if (!LAYERS.changed) return;
    BLOCK.graphicChanged = true;
    LAYERS.changed = false;
    if (hasNoLayers()) {
        LAYERS.count = 0;
        return;
    }
    const int32_t count = std::clamp(LAYERS.count.load(), 0, LayerTable::kLayers);
    if (count == 0) return;
    std::string letters(32, ' ');
    // Three layers, the second hidden, give "viv" and 29 blanks. Letter 32 is filled only when the
    // table is full.
    for (int32_t k = 0; k < std::min(count, 31); ++k)
        letters[static_cast<size_t>(k)] = LAYERS.visible[static_cast<size_t>(k)] ? 'v' : 'i';
    if (LAYERS.visible[0] && LAYERS.gridState == 3) letters[0] = 'o';
    if (count == LayerTable::kLayers) letters[31] = LAYERS.visible[31] ? 'v' : 'i';
    // The frame: the first element with points.
    int32_t position = 0;
    TLV::BlockElement blockElement;
    auto& [np, pen, value, first, second, kind, text] = blockElement;
    const int32_t maxPoints = std::min<int32_t>(capacity, static_cast<int32_t>(std::min(x.size(), y.size())));
    // Every layer is passed while the frame is looked for.
    const int32_t shown = LAYERS.count;
    LAYERS.count = 0;
    ISOBLKRD(xs, ys, position, blockElement, x, y, maxPoints, status);
    // Put back before the status is looked at, so a failed read does not cost the table its count.
    LAYERS.count = shown;
    if (status > 0) {
        CATERR("isolaywt");
        return;
    }
    if (np <= 0) return;
    // position has already moved past the frame, so its header is found through BLOCK.lastElement.
    const auto at = static_cast<size_t>(BLOCK.lastElement);
    GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs, at);
    // One letter per layer, so that the next read finds a length equal to its count and checks
    // every letter. Only header and text are rewritten; the frame's points stay where they are.
    h.textLength = count;
    GRAFBLOCK::writeHeader(xs, at, h);
    GRAFBLOCK::putText(ys, at, letters, 32);
}

}  // namespace TLV
