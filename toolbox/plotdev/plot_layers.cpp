/*
 * Builds the shared layer table in TLV::DRAW.plotLayers in two passes: the walk over the graphic
 * block first gathers distinct names, then the codes are assigned. The order matters, because the
 * second pass looks up hidden layers in TLV::LAYERS, which is emptied at the end. An entry's
 * position is its layer number less one, while its code is what the device puts out.
 */
#include "plot_layers.h"

#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_screen.h"

namespace PLOTDEV {

namespace {

bool g_withoutLayerShown = false;

bool english() {
    return INSTALL.language == 1;
}

// Two characters for the device: 7 gives "07" for ArcView and " 7" otherwise. The remainder keeps
// the width at two; " 0" is reserved for layers not written.
std::string code(LayerNumbers numbers, int32_t n) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, numbers == LayerNumbers::ArcView ? "%02d" : "%2d", n % 100);
    return buffer;
}

// Whether the screen's layer list shows the layer hidden.
bool hiddenOnScreen(const std::string& name) {
    const std::string key = FIXEDTEXT::trimRight(name);
    const int32_t count = std::min<int32_t>(TLV::LAYERS.count, TLV::LayerTable::kLayers);
    for (int32_t i = 0; i < count; ++i) {
        const auto k = static_cast<size_t>(i);
        if (FIXEDTEXT::trimRight(TLV::LAYERS.names[k]) == key && !TLV::LAYERS.visible[k]) return true;
    }
    return false;
}

}  // namespace

std::string coordinatesLayerName() {
    return english() ? "coordinates" : "koordinaten";
}

void collectPlotLayers(bool noCoordinates, LayerNumbers numbers, const BlockWalk& walk, std::string_view caller,
                       int32_t& status) {
    status = 0;
    TLV::PlotLayers& t = TLV::DRAW.plotLayers;
    t.count = 1;
    for (auto& c : t.codes) c = "  ";
    for (auto& n : t.names) n = std::string(32, ' ');
    t.names[0] = FIXEDTEXT::fit(coordinatesLayerName(), 32);
    const int32_t mode = TLV::DRAW.plotPage.coordinateFrameMode;
    // For DGN each mode from 3 up drops the coordinates layer, for the other devices mode 3 alone.
    const bool frameWithoutLabels = numbers == LayerNumbers::Dgn ? mode > 2 : mode == 3;
    // ArcView ignores noCoordinates; only the frame mode can drop the layer there.
    const bool coordinatesWritten = !(noCoordinates && numbers != LayerNumbers::ArcView) && !frameWithoutLabels;
    t.codes[0] = coordinatesWritten ? code(numbers, 1) : " 0";
    t.current = 1;

    bool tooManyShown = false;
    // Names are compared at their full padded 32 characters, so a block layer named like the
    // coordinates layer shares entry 1.
    const auto enter = [&](const std::string& name) {
        for (int32_t i = 0; i < t.count; ++i)
            if (t.names[static_cast<size_t>(i)] == name) return;
        if (t.count >= TLV::PlotLayers::kLayers) {
            if (!tooManyShown) {
                tooManyShown = true;
                TLV::DAFFIRM(english() ? "More than 50 layers found" : "Mehr als 50 Layer gefunden", 1);
            }
            return;
        }
        t.names[static_cast<size_t>(t.count)] = name;
        ++t.count;
    };

    if (walk) {
        BlockElement element;
        int32_t walkStatus = 0;
        while (walk(element, walkStatus)) {
            const std::string name = FIXEDTEXT::fit(element.layer, 32);
            if (!FIXEDTEXT::trimRight(name).empty()) {
                if (name[0] == '\x1b') continue;
                enter(name);
            } else {
                const std::string text = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(element.text));
                if (text == "i") continue;
                enter(FIXEDTEXT::fit("tlvself", 32));
            }
        }
        // On failure the names gathered so far stay with blank codes, and the screen's list is not
        // emptied.
        if (walkStatus > 0) {
            status = walkStatus;
            CATERR(caller);
            return;
        }
    }

    // Layers not written use up no number: with coordinates written, then one hidden and one
    // visible layer, the DXF codes are " 1", " 0", " 2".
    int32_t n = coordinatesWritten ? 1 : 0;
    for (int32_t i = 1; i < t.count; ++i) {
        const auto k = static_cast<size_t>(i);
        if (hiddenOnScreen(t.names[k])) {
            t.codes[k] = " 0";
        } else {
            ++n;
            t.codes[k] = code(numbers, n);
        }
    }
    TLV::LAYERS.count = 0;
}

void sayObjectsWithoutLayer() {
    if (g_withoutLayerShown) return;
    g_withoutLayerShown = true;
    TLV::DAFFIRM(english() ? "Objects without layer found. They are written to layer tlvself."
                           : "Objekte ohne Layer gefunden. Diese werden Layer tlvself zugeordnet.",
                 1);
}

void resetPlotLayers() {
    g_withoutLayerShown = false;
}

}  // namespace PLOTDEV
