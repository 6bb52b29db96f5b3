/*
 * Draws the label block in the corner of a plot and then has the legend drawn above it. GRALABEL
 * checks that a block is wanted, turns clipping off and calls GRALAB, which picks the layer, runs
 * drawLabelBlock and hands the lower bound it returns to drawLegend. drawLabelBlock fills g_slots
 * before it draws, because an editor's name among the texts changes the row height and so the
 * place of the rules. Style and text height are shared drawing state that changes from slot to
 * slot and is put back at the end; after a failure GRALAB puts back the style.
 */
#include "labelblock.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/gradat.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "foundation/store/memory.h"
#include "pagestate.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "foundation/register/arrays.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/numberfit.h"

namespace COMPOSE {

// Outlives the single page: GRALAB sets the asking flag again, and the gauge list of the legend
// clears it and stores the answer.
LegendMemory LEGEND;

namespace {

using TLV::DRAW;

constexpr int32_t kSlots = 15;
constexpr size_t kSlotWidth = 40;

// The text slots of the label block, rebuilt from "isolab" at every call.
struct LabelSlots {
    std::array<std::string, kSlots> text;
    std::array<int32_t, kSlots> style{};
    // Set when slot 14 names an editor; the block then has 17 rows instead of 16.
    bool editor = false;
};
LabelSlots g_slots;

// Indexed by style 1 to 3. Entry 0 serves slots that were never filled, whose style stays 0.
constexpr std::array<float, 4> kHeightFactor{1.0f, 1.0f, 1.0f, 1.25f};

int32_t styleOf(char letter) {
    switch (letter) {
        case 'n': return 1;
        case 'k':
        case 'i': return 2;
        default: return 3;  // f, b
    }
}

// Columns first..last (1-based, inclusive) of the line.
std::string columns(const std::string& line, size_t first, size_t last) {
    // Columns 2 to 4 of "nABC|" give "ABC". A start past the end gives an empty text, where substr
    // could throw, and a last column past the end is cut back.
    if (first > line.size() || last < first) return {};
    return line.substr(first - 1, std::min(last, line.size()) - first + 1);
}

// Fills the slots from the lines of "isolab".
bool readSlots(int32_t index, int32_t& status) {
    // Clears the last page's texts first, so that a shorter array leaves the remaining slots
    // blank.
    g_slots = LabelSlots{};
    int32_t slot = 0;
    std::string line;
    for (int32_t k = 1; k <= 21; ++k) {
        line.assign(72, ' ');
        MEMRC1(index, line, k, k, status);
        if (status > 0) return false;
        line = FIXEDTEXT::fit(line, 72);
        // Lines with another first letter take up no slot, and once 15 slots are filled the
        // remaining lines are read but ignored.
        if (std::string_view("nkifb").find(line[0]) == std::string_view::npos || slot == kSlots) continue;
        const size_t L = FIXEDTEXT::trimmedView(line).size();
        std::string text;
        if (slot < kSlots - 1) {
            // "nHello|" has L = 7, so columns 2 to 6 give "Hello". The lower limit of 2 keeps the
            // range valid for a line that holds just its letter.
            text = columns(line, 2, std::max<size_t>(L > 0 ? L - 1 : 0, 2));
        } else {
            // The bar is looked for in the first 39 columns; without one the text starts at column
            // 2 like the others. "n|abc|" has its bar in column 2, so columns 3 to 5 give "abc".
            const size_t bar = line.substr(0, 39).find('|');
            const size_t p = bar == std::string::npos ? 1 : bar + 1;
            text = columns(line, p + 1, std::max(p + 1, L > 0 ? L - 1 : 0));
        }
        if (slot == 13) {
            // The word is cut off here (11 characters) and put back in front of the name when the
            // row is drawn.
            const size_t at = text.find("Bearbeiter:");
            g_slots.editor = at != std::string::npos;
            if (g_slots.editor) text = text.substr(at + 11);
        }
        // Without its blanks on either side, so that a centred text stands
        // in the middle.
        text = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(text));
        g_slots.text[static_cast<size_t>(slot)] = text.substr(0, std::min(text.size(), kSlotWidth));
        g_slots.style[static_cast<size_t>(slot)] = styleOf(line[0]);
        ++slot;
    }
    return true;
}

bool blank(const std::string& text) {
    return FIXEDTEXT::isBlank(text);
}

// Makes the named layer current on the layered devices when the table
// holds it.
bool selectLayerIfPresent(std::string_view name) {
    // Both names are padded to 32 characters before they are compared, so trailing blanks make no
    // difference.
    const std::string wanted = FIXEDTEXT::fit(name, 32);
    const auto& layers = DRAW.plotLayers;
    for (int32_t k = 0; k < layers.count && k < TLV::PlotLayers::kLayers; ++k)
        if (FIXEDTEXT::fit(layers.names[static_cast<size_t>(k)], 32) == wanted) return TLV::selectPlotLayer(wanted);
    return false;
}

void line(double xa, double ya, double xb, double yb) {
    const double x[2] = {xa, xb}, y[2] = {ya, yb};
    TLV::GRAFCT(x, y, 2, 1, 0, 1);
}

// The scale number: width 6, up to three leading blanks removed; a wider
// one whole (the label grows).
std::string scaleNumber(int32_t n) {
    // With six places 500 becomes "500", while 50 keeps one of its four blanks and becomes " 50".
    std::string s = NUMBERFIT::integer(n, 6).text;
    for (int k = 0; k < 3 && !s.empty() && s[0] == ' '; ++k) s.erase(0, 1);
    return s;
}

// The label block; h returns the lower bound of the legend.
bool drawLabelBlock(int32_t size, float base, float exaggeration, double& lower, int32_t& status) {
    const TLV::WorldWindow& plan = DRAW.plan;
    // Without "isolab" there is no block, and the legend may then reach down to the bottom of the
    // plan window.
    lower = plan.ymin;
    const int32_t index = MEMNR(ARR::isolab);
    if (index == 0) return true;
    if (!readSlots(index, status)) return false;

    const double S = size;
    const double t = DRAW.frameMargin;
    double xa = 0.0, ya = 0.0;
    labelBlockCorner(xa, ya);
    const double W = 0.06 * S, H = 0.08 * S;
    const double x0 = xa + 1.5 * t, top = ya + H;
    lower = std::max(top, plan.ymin);
    if (!(top > plan.ymin)) return true;
    const double ymin = plan.ymin;
    const bool editor = g_slots.editor;
    // Without an editor a row is 5 mm and the block has 16 of them. With one, the same height is
    // split into 17, and a lifts the upper three rules by a row to make room for the date.
    const double c = editor ? H / 17.0 : 0.005 * S;
    const double a = editor ? static_cast<double>(static_cast<float>(c)) : 0.0;

    // No scale on time graphs and diagrams (plot-kind flags G, P, D).
    const auto& kinds = TLV::PLOT.plotKind;
    const bool scale = kinds[2] == 0 && kinds[3] == 0 && kinds[4] == 0 && TLV::LAYERS.gridState <= 2 &&
                       ((DRAW.device != TLV::kDeviceScreen && DRAW.device != TLV::kDeviceEps) || PAGE.scaleText) &&
                       !PAGE.noScale;

    // The rules.
    if (ya >= ymin) line(x0, ya, x0 + W, ya);
    {
        // The sides stop at the bottom of the window. The path is left open below, so a block that
        // is cut off gets no false bottom edge.
        const double yb = std::max(ya, ymin);
        const double x[4] = {x0 + W, x0 + W, x0, x0}, y[4] = {yb, top, top, yb};
        TLV::GRAFCT(x, y, 4, 1, 0, 1);
    }
    for (const double y : {ya + 12.0 * c + a, ya + 4.0 * c + a, ya + 2.0 * c + a, ya + c})
        if (y >= ymin) line(x0, y, x0 + W, y);
    if (scale && ya >= ymin) line(x0 + W / 2.0, ya, x0 + W / 2.0, ya + c);

    // The text height: 1.3 mm, on the screen shrunk until the longest text
    // leaves a character's room at each side.
    float h0 = 0.0013f * static_cast<float>(size);
    if (DRAW.device == TLV::kDeviceScreen) {
        h0 = base;
        for (int32_t k = 0; k < kSlots; ++k) {
            if (blank(g_slots.text[static_cast<size_t>(k)])) continue;
            const float f = kHeightFactor[static_cast<size_t>(g_slots.style[static_cast<size_t>(k)])];
            // Example: with W = 1500, a length of 40 in style 3 gives 1500 / (0.857 * 1.25 * 42),
            // about 33.3, as the largest height for that slot.
            const auto n = static_cast<float>(LENGTH_S(g_slots.text[static_cast<size_t>(k)]) + 2);
            h0 = std::min(h0, static_cast<float>(W) / (0.8571428f * f * n));
        }
    }
    const double xm = x0 + W / 2.0;
    // Writes slot k (0-based) at y when it fits the width w.
    auto slotText = [&](int32_t k, double x, double y, double w) {
        const std::string& text = g_slots.text[static_cast<size_t>(k)];
        const int32_t style = g_slots.style[static_cast<size_t>(k)];
        // The style and height are set before the width test, which reads DRAW.charWidth. A text
        // that is too wide is left out whole.
        PAGE.textStyle = style;
        TLV::GRATXTH(h0 * kHeightFactor[static_cast<size_t>(style)]);
        if (blank(text)) return;
        if (w >= LENGTH_S(text) * static_cast<double>(DRAW.charWidth)) TLV::GRATXTP(x, y, 0.0f, 1, text, 1);
    };
    auto aboveBottom = [&](double y) { return y - base > ymin; };

    // With slot 3 blank, the two title lines stand 7 and 13 mm below the top; otherwise three
    // lines stand one row apart.
    if (blank(g_slots.text[2])) {
        if (aboveBottom(ya + 0.073 * S)) slotText(0, xm, ya + 0.073 * S, W);
        if (aboveBottom(ya + 0.067 * S)) slotText(1, xm, ya + 0.067 * S, W);
    } else {
        for (int32_t k = 0; k < 3; ++k)
            if (aboveBottom(top - (k + 1) * c)) slotText(k, xm, top - (k + 1) * c, W);
    }
    for (int32_t k = 3; k < 13; ++k) {
        // The extra half row centres the text between its rules: slot 4 stands 4.5 rows below the
        // top, just under the rule at 4 rows.
        const double y = top - (k + 1.5) * c;
        if (aboveBottom(y)) slotText(k, xm, y, W);
    }
    if (!editor) {
        slotText(13, xm, top - 14.5 * c, W);
    } else {
        PAGE.textStyle = 1;
        TLV::GRATXTH(h0 * kHeightFactor[static_cast<size_t>(g_slots.style[13])]);
        const double xe = x0 + 1.5 * DRAW.charWidth;
        TLV::GRATXTP(xe, top - 14.5 * c, 0.0f, 9, "Bearbeiter: " + g_slots.text[13], 1);
        std::string date;
        TLV::GRADAT(date, status);
        if (status > 0) return false;
        TLV::GRATXTP(xe, top - 15.5 * c, 0.0f, 9, date, 1);
    }

    // The bottom row.
    const double yr = ya + 0.5 * c;
    if (!scale) {
        if (aboveBottom(yr)) slotText(14, xm, yr, W);
    } else {
        const double xs = x0 + W / 4.0;
        PAGE.textStyle = 1;
        TLV::GRATXTH(h0);
        const double cw = DRAW.charWidth;
        // The scale of the ground (a map in centimetres has its block's
        // size in plan units).
        const int32_t ground = TLV::groundScale(size);
        const std::string number = scaleNumber(ground);
        // Rounded to the nearest whole factor: a ground scale of 25000 with exaggeration 10 gives
        // "H 1:2500", and 2.5 rounds to 3 and gives "H 1:8333".
        const int32_t factor = static_cast<int32_t>(exaggeration + 0.5f);
        if (exaggeration == 1.0f) {
            const std::string text = "Ma\xE1stab 1:" + number;
            if (W >= LENGTH_S(text) * cw) TLV::GRATXTP(xs, yr, 0.0f, 1, text, 1);
        } else {
            const std::string length = "L 1:" + number;
            // Word and length scale are drawn as two pieces, one on each side of xs, so the width
            // is tested for both together.
            if (W / 2.0 >= LENGTH(std::string("Ma\xE1stab ") + length) * cw) {
                TLV::GRATXTP(xs - 0.5 * cw, yr, 0.0f, 5, "Ma\xE1stab", 1);
                TLV::GRATXTP(xs + 0.5 * cw, yr + 0.1 * h0, 0.0f, 8, length, 1);
                // An exaggeration below 0.5 has no height scale of its own.
                if (factor >= 1)
                    TLV::GRATXTP(xs + 0.5 * cw, yr - 0.1 * h0, 0.0f, 2, "H 1:" + scaleNumber(ground / factor), 1);
            }
        }
        slotText(14, x0 + 3.0 * W / 4.0, yr, W / 2.0);
    }
    // The slots leave their own style and height behind; later texts on the page start from the
    // plain style and the base height.
    PAGE.textStyle = 1;
    TLV::GRATXTH(base);
    return true;
}

}  // namespace

void GRALABEL() {
    if (DRAW.labelBlockSize <= 0 || !PAGE.sideLabelBlock) return;
    DRAW.clipping = false;
    if (DRAW.device == TLV::kDeviceArcView || DRAW.device == TLV::kDeviceDxf) {
        const auto& layers = DRAW.plotLayers;
        // GRALAB looks again for the name of the current language. The first match taken here
        // stays in use when that name is not in the table.
        for (int32_t k = 0; k < layers.count && k < TLV::PlotLayers::kLayers; ++k) {
            const std::string name = FIXEDTEXT::trimRight(layers.names[static_cast<size_t>(k)]);
            if (name == "koordinaten" || name == "coordinates") {
                TLV::selectPlotLayer(layers.names[static_cast<size_t>(k)]);
                break;
            }
        }
    }
    int32_t status = 0;
    GRALAB(DRAW.labelBlockSize, DRAW.labelLetterSize, DRAW.verticalExaggeration, status);
    if (status <= 0) DRAW.clipping = true;
}

void GRALAB(int32_t size, float baseHeight, float exaggeration, int32_t& status) {
    status = 0;
    // Outside a map series each page may ask about the gauges again; within one, the stored answer
    // carries over.
    if (PAGE.mapCounter == 0) LEGEND.askGauges = true;
    if (DRAW.device == TLV::kDeviceArcView || DRAW.device == TLV::kDeviceDxf || DRAW.device == TLV::kDeviceDgn)
        selectLayerIfPresent(INSTALL.language == 1 ? "coordinates" : "koordinaten");
    double lower = DRAW.plan.ymin;
    if (!drawLabelBlock(size, baseHeight, exaggeration, lower, status)) {
        // The failure may have come in the middle of the rows, with a slanted or bold style still
        // set.
        PAGE.textStyle = 1;
        return CATERR("gralab");
    }
    drawLegend(static_cast<double>(size), lower, status);
    if (status > 0) return CATERR("gralab");
}

void resetLabelBlock() {
    LEGEND = LegendMemory{};
    g_slots = LabelSlots{};
}

}  // namespace COMPOSE

VELDRA_SUBSYSTEM(label_block, COMPOSE::resetLabelBlock)
