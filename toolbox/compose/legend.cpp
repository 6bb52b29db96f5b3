// The legend beside the plot (the layout is described in labelblock.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "toolbox/graphics/graline.h"
#include "gralinb.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "labelblock.h"
#include "toolbox/graphics/labelfiles.h"
#include "foundation/store/memory.h"
#include "pagestate.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/register/arrays.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace COMPOSE {

namespace {

using TLV::DRAW;

// Tests for a value compare with -5.0e37, half of this, so they do not depend on exact equality.
constexpr float kNoValue = -1.0e38f;
constexpr size_t kEntryText = 60;

// One legend line's fields.
struct Entry {
    int32_t column = 0, width = 0, colour = 0, style = 0, kind = 0;
    float value = kNoValue;
    std::string text;
};

// Parses a legend line: a field that cannot be read ends the reading; the
// fields after it keep their defaults and their words stay in the text.
Entry parse(std::string line) {
    // The fields are taken off the front of the line one after another, and what remains is the
    // text. "0 3 12.5 4 2 0 Contour" gives width 3, value 12.5, colour 4, style 2, kind 0 and the
    // text "Contour".
    Entry e;
    int32_t flag = 0;
    TLV::GEOINT(line, e.column, flag);
    auto finish = [&] {
        const std::string rest = FIXEDTEXT::trimLeft(line);
        e.text = FIXEDTEXT::trimRight(rest.substr(0, std::min(kEntryText, rest.size())));
        return e;
    };
    TLV::GEOINT(line, e.width, flag);
    if (flag != 0) {
        // The default is set again after a failed read, because the call was given the field
        // itself to fill.
        e.width = 1;
        return finish();
    }
    TLV::GEOREA(line, e.value, flag);
    if (flag != 0) {
        // "0 2 Road" ends here: there is no value, colour, style and kind stay 0, and the entry
        // becomes a line sample with the text "Road".
        e.value = kNoValue;
        return finish();
    }
    TLV::GEOINT(line, e.colour, flag);
    if (flag != 0) {
        e.colour = 0;
        return finish();
    }
    TLV::GEOINT(line, e.style, flag);
    if (flag != 0) {
        e.style = 0;
        return finish();
    }
    TLV::GEOINT(line, e.kind, flag);
    if (flag != 0) e.kind = 0;
    return finish();
}

void polyline(std::initializer_list<double> xs, std::initializer_list<double> ys, int32_t colour) {
    // Holds at most eight points; both lists must have the same length, since the count is taken
    // from xs alone.
    std::array<double, 8> x{}, y{};
    std::copy(xs.begin(), xs.end(), x.begin());
    std::copy(ys.begin(), ys.end(), y.begin());
    TLV::GRAFCT(x, y, static_cast<int32_t>(xs.size()), 1, 0, colour);
}

// The outline of the rectangle.
void box(double left, double right, double bottom, double top, int32_t colour) {
    polyline({left, right, right, left, left}, {bottom, bottom, top, top, bottom}, colour);
}

void tooMany() {
    if (PAGE.pageGeometry != 1)
        TLV::DAFFIRM(INSTALL.language == 1 ? "The legend holds too many entries for this scale"
                                           : "Legende enth\xE4lt f\xFCr diesen Ma\xDFstab zu viele Eintr\xE4ge",
                     1);
}

void ioFailure(const std::string& file, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(file, 64), 64);
    CATMESS("GRAPHIK", 20, v, status);
    // Set after the message, so the caller sees a failure whatever CATMESS left in status.
    status = 1;
}

// The legend's drawing of one call.
class Legend {
  public:
    // Sets the text height and lays out the columns from the legend corner. At S = 25000 the
    // samples run from O = L + 62.5 to e = L + 537.5 and the texts start at d = L + 562.5. The
    // height comes first because the width tests of the entries read the character size.
    Legend(double size, double lower) : S(size), h(lower) {
        H1 = 0.0013f * static_cast<float>(size);
        TLV::GRATXTH(H1);
        double xa = 0.0, ya = 0.0;
        labelBlockCorner(xa, ya);
        legendCorner(xl, yl);
        base = DRAW.labelLetterSize;
        ymax = DRAW.plan.ymax;
        L = xl + 1.5 * DRAW.frameMargin;
        O = L + 0.0025 * S;
        e = L + 0.0215 * S;
        xc = (O + e) / 2.0;
        d = L + 0.0225 * S;
        K = yl;
    }

    void draw(int32_t index, int32_t lines, int32_t& status);

  private:
    const double S, h;
    float H1 = 0.0f;
    float base = 0.0f;
    double xl = 0.0, yl = 0.0, ymax = 0.0;
    double L = 0.0, O = 0.0, e = 0.0, xc = 0.0, d = 0.0;
    // The height of the current entry. It starts at the legend corner and moves down as lines are
    // read, whether or not they are drawn.
    double K = 0.0;
    // The height where the side lines of the frame begin. While it is unset nothing has been
    // drawn, and draw leaves the frame out.
    double frameTop = kUnset;
    bool started = false;
    // Gauge box rows still to come; while it is not 0, each line is taken as a row.
    int32_t pending = 0;
    // Handed on to GRALINB by every labelled line sample, so it must live as long as the legend
    // and not just for one entry.
    bool reset = true;
    // The last area entry's box and text positions (column 0 before the
    // first).
    double areaLeft = 0.0025, areaRight = 0.0215, areaText = 0.0225, areaTextEnd = 0.0575;

    bool fits(std::string_view text, double room) const {
        // Measured with the current character width, so the text height must be set before the
        // call.
        return LENGTH(text) * static_cast<double>(DRAW.charWidth) <= room;
    }
    // A text with its left end vertically centred on the point.
    void text(double x, double y, const std::string& t, int32_t colour, double room) {
        // A text too wide for its room is dropped whole, not shortened.
        if (!FIXEDTEXT::isBlank(t) && fits(t, room)) TLV::GRATXTP(x, y, 0.0f, 9, t, colour);
    }
    void startFrame() {
        started = true;
        // The top rule is drawn when the start height lies inside the window and leaves two text
        // heights above the lower bound.
        if (K <= ymax && h < K - 2.0 * base) {
            polyline({L, L + 0.06 * S}, {K, K}, 1);
            frameTop = K;
        }
    }
    void drawn() {
        // The start of the legend lay outside the window, but an entry is now visible: the frame
        // then begins at the window's top edge, without a rule there.
        if (frameTop <= kUnsetLimit) frameTop = ymax;
    }
    float symbolSize(int32_t s) const {
        // The size follows the diagonal of a character: 3 wide and 4 high gives 5, so a symbol of
        // 2.354, or half that for number 10.
        const float root = std::sqrt(DRAW.charWidth * DRAW.charWidth + DRAW.charHeight * DRAW.charHeight);
        return (s == 10 ? 0.2354f : 0.4708f) * root;
    }
    void symbol(double x, double y, int32_t s, int32_t colour) {
        // Numbers 31 to 39 are symbol 21 in growing sizes: 31 gives a factor of 0.5, 35 gives 1.5
        // and 39 gives 2.5. A negative number draws nothing.
        if (s >= 31 && s <= 39) {
            TLV::GRASYMB(x, y, 21,
                         static_cast<float>(0.001 * PAGE.screenPageScale * (0.5 + 0.25 * (s - 31))), colour);
        } else if (s >= 0) {
            TLV::GRASYMB(x, y, s, symbolSize(s), colour);
        }
    }
    void lineEntry(const Entry& en);
    void areaEntry(const Entry& en);
    void symbolEntry(const Entry& en);
    void unlabelledGauges(int32_t& status);
};

void Legend::lineEntry(const Entry& en) {
    TLV::GRALPW(static_cast<float>(std::clamp(en.width, 1, 7)));
    double x0 = O, x1 = e;
    int32_t style = en.style;
    const bool arrow = style == 9;
    // The arrow is shortened by 2.5 mm at each end, from 19 to 14 mm, and drawn as a solid line;
    // its label uses a smaller height.
    if (arrow) {
        x0 += 0.0025 * S;
        x1 -= 0.0025 * S;
        style = 1;
        TLV::GRATXTH(0.75f * H1);
    }
    std::string label;
    if (en.value > -5.0e37f) {
        ::ISOENCOD(en.value, label);
        label = FIXEDTEXT::trimRight(label);
    }
    const double x[2] = {x0, x1}, y[2] = {K, K};
    if (label.empty()) {
        // Indexed by style: odd styles are solid and even ones dashed, with marker 7 for 3 and 4
        // and marker 8 for 5 and 6. Entry 0 is never used, and styles outside 1 to 6 draw no
        // sample.
        static constexpr int32_t kLine[7] = {0, 1, 2, 1, 2, 1, 2};
        static constexpr int32_t kMarker[7] = {0, 0, 0, 7, 7, 8, 8};
        if (style >= 1 && style <= 6) TLV::GRAFCT(x, y, 2, kLine[style], kMarker[style], en.colour);
    } else {
        // The labelled line maps styles 3 and 5 to solid, 4 and 6 to dashed.
        const std::string texts[1] = {label};
        GRALINB(std::span<const double>(x, 2), std::span<const double>(y, 2), 2, style, en.colour, texts, en.colour, 1,
                reset);
    }
    if (arrow) {
        // Two strokes meet at the right end, each reaching back two text heights. The normal
        // height is set again before the entry's text is measured.
        polyline({x1 - 2.0 * H1, x1, x1 - 2.0 * H1}, {K + 0.5 * H1, K, K - 0.5 * H1}, en.colour);
        TLV::GRATXTH(H1);
    }
    // Back to the thin pen, or the frame and the following entries would take this sample's width.
    TLV::GRALPW(1.0f);
    text(d, K, en.text, 1, 0.035 * S);
}

void Legend::areaEntry(const Entry& en) {
    // The box is 5 mm high around K; its sides come from the layout that draw last chose.
    const double left = L + areaLeft * S, right = L + areaRight * S;
    const double x[5] = {left, right, right, left, left};
    const double y[5] = {K - 0.0025 * S, K - 0.0025 * S, K + 0.0025 * S, K + 0.0025 * S, K - 0.0025 * S};
    // Colour 0 means an empty box: just the outline, in colour 1.
    if (en.colour == 0) {
        TLV::GRAFCT(x, y, 5, 1, 0, 1);
    } else if (en.style == 0 && std::abs(en.width) >= 2 && std::abs(en.width) <= 99) {
        TLV::GRAPFL(x, y, 5, en.colour, std::abs(en.width), 0);
    } else {
        TLV::GRAPFL(x, y, 5, en.colour, 1, en.style);
    }
    if (en.value > -5.0e37f) {
        std::string v;
        ::ISOENCOD(en.value, v);
        v = FIXEDTEXT::trimRight(v);
        const double n = static_cast<double>(v.size()), cw = DRAW.charWidth;
        // The value needs a box wider than 1.5 times its own width. The patch cleared behind it is
        // 1.2 times as wide, so some of the fill stays visible on both sides.
        if (n > 0 && right - left > 1.5 * n * cw) {
            const double m = (left + right) / 2.0, w = 0.6 * n * cw, hh = 0.6 * DRAW.charHeight;
            const double px[5] = {m - w, m + w, m + w, m - w, m - w}, py[5] = {K - hh, K - hh, K + hh, K + hh, K - hh};
            TLV::GRAPFL(px, py, 5, DRAW.background, 1, 0);
            TLV::GRATXTP(m, K, 0.0f, 1, v, 1);
        }
    }
    // The room depends on the layout: 35 mm in a single column, 10 mm in the left or right one.
    text(L + areaText * S, K, en.text, 1, (areaTextEnd - areaText) * S);
}

void Legend::symbolEntry(const Entry& en) {
    const int32_t B = en.width;
    if (B < 0) return;
    const double cw = DRAW.charWidth;
    if (B == 0) {
        // These styles show a scatter of small plus signs over the sample area, placed by RANGL,
        // instead of a single symbol.
        if (en.style == 9 || en.style < 0) {
            TLV::GRATXTH(0.4f * H1);
            for (int32_t k = 0; k < 25; ++k) {
                const double x = O + 0.019 * S * ::RANGL();
                const double y = K - 0.0025 * S + 0.005 * S * ::RANGL();
                TLV::GRATXTP(x, y, 0.0f, 1, "+", 1);
            }
            TLV::GRATXTH(H1);
        } else {
            symbol(xc, K, en.style, en.colour);
        }
        text(d, K, en.text, 1, 0.035 * S);
        return;
    }
    // Ten characters wide around the middle, but at least half a character inside the sample area
    // on each side.
    const double left = std::max(xc - 5.0 * cw, O + 0.5 * cw), right = std::min(xc + 5.0 * cw, e - 0.5 * cw);
    // "Messstelle" has ten characters; with half a character free at each end it needs eleven.
    const bool words = e - O > 11.0 * cw;
    const bool value = en.value > -5.0e37f;
    double stem = K;
    if (B == 1) {
        const double bottom = K - static_cast<double>(2.1f * H1);
        box(left, right, bottom, K + 0.7 * H1, en.colour);
        // The dividing line is left out when the entry has a value; name and value then share one
        // undivided box.
        if (!value) polyline({left, right}, {K - 0.7 * H1, K - 0.7 * H1}, en.colour);
        if (words) {
            TLV::GRATXTP(xc, K, 0.0f, 1, "Messstelle", en.colour);
            TLV::GRATXTP(xc, K - 1.4 * H1, 0.0f, 1, value ? "Wert" : "------", 1);
        }
        polyline({xc, xc}, {bottom, bottom - 0.75 * H1}, en.colour);
        if (en.style >= 0 && en.style != 9) symbol(xc, K - 3.1 * H1, en.style, en.colour);
    } else {
        box(left, right, K - 0.7 * H1, K + 0.7 * H1, en.colour);
        // One row is 1.4 text heights, the step by which draw lowers K for a row, so the row texts
        // line up with the box. With B = 3 the box ends 4.9 heights below K.
        const double deep = K - 0.7 * H1 - 1.4 * B * H1;
        polyline({left, left, right, right}, {K - 0.7 * H1, deep, deep, K - 0.7 * H1}, en.colour);
        if (words) {
            TLV::GRATXTP(xc, K, 0.0f, 1, "Messstelle", en.colour);
            for (int32_t r = 1; r <= B; ++r) TLV::GRATXTP(xc, K - 1.4 * r * H1, 0.0f, 1, "------", 1);
            stem = K - 1.4 * B * H1 - 0.7 * H1;
        }
        polyline({xc, xc}, {stem, stem - 0.75 * H1}, en.colour);
        if (en.style >= 0 && en.style != 9) symbol(xc, stem - 0.75 * H1 - 0.25 * H1, en.style, en.colour);
    }
    text(d, K, en.text, 1, 0.035 * S);
}

void Legend::draw(int32_t index, int32_t lines, int32_t& status) {
    std::string line;
    bool stopped = false;
    for (int32_t k = 1; k <= lines; ++k) {
        line.assign(72, ' ');
        MEMRC1(index, line, k, k, status);
        if (status > 0) return;
        line = FIXEDTEXT::fit(line, 72);
        // A comment line is passed over before anything else, so it neither starts the frame nor
        // counts as a row of a gauge box.
        if (line[0] == '*') continue;
        Entry en = parse(line);
        if (pending != 0) en.kind = 5;
        // Must come before K is lowered for this entry, so that the top rule stands at the legend
        // corner and not at the first entry.
        if (!started) startFrame();
        if (en.kind == 3 || en.kind == 4) {
            // The steps differ by kind: 3.3 mm for texts and headings, 1.4 text heights (1.82 mm)
            // for a gauge row, 7.5 mm for the samples. A kind above 5 takes no space.
            K -= 0.0033 * S;
        } else if (en.kind == 5) {
            K -= 1.4 * H1;
        } else if (en.kind <= 5) {
            K -= 0.0075 * S;
        }
        if (en.kind == 1) {
            static constexpr double kLayout[3][4] = {{0.0025, 0.0215, 0.0225, 0.0575},
                                                     {0.0025, 0.0175, 0.019, 0.029},
                                                     {0.031, 0.046, 0.0475, 0.0575}};
            // A column outside 0 to 2 keeps the layout of the last area entry.
            if (en.column >= 0 && en.column <= 2) {
                const auto& l = kLayout[en.column];
                areaLeft = l[0];
                areaRight = l[1];
                areaText = l[2];
                areaTextEnd = l[3];
            }
            // The right column stands in the row of the entry before it.
            if (en.column == 2) K += 0.0075 * S;
        }
        // Entries outside the window are not drawn, but K has already moved, so the visible ones
        // keep their places.
        const bool room = ymax > base + K && h < K - 3.0 * base;
        if (room && en.kind >= 0 && en.kind <= 5) {
            switch (en.kind) {
                case 0: lineEntry(en); break;
                case 1: areaEntry(en); break;
                case 2: symbolEntry(en); break;
                case 3: text(d, K, en.text, en.colour, 0.035 * S); break;
                case 4: text(O, K, en.text, en.colour, 0.055 * S); break;
                default: text(d, K, en.text, 1, 0.035 * S); break;
            }
            drawn();
        }
        // A gauge box takes the next B lines as its rows. A row without a box
        // before it drives the count below 0, which makes every later line
        // a row too.
        if (en.kind == 2 && en.width >= 1) {
            pending = en.width;
        } else if (en.kind == 5) {
            // A box with width 3 takes three lines; after the third, one text height is added
            // before the next entry.
            if (--pending == 0) K -= H1;
        }
        // With less than 15 mm left above the lower bound the reading stops. The frame is still
        // closed below, but the gauge list is left out.
        if (h > K - static_cast<double>(static_cast<float>(0.015 * S))) {
            tooMany();
            stopped = true;
            break;
        }
    }
    K -= 2.0 * H1;
    if (!stopped && DRAW.device != TLV::kDeviceScreen) {
        unlabelledGauges(status);
        if (status > 0) return;
    }
    if (frameTop > kUnsetLimit) {
        // The frame runs down the left side, along the bottom and up the right side; startFrame
        // has drawn the top rule if there is one.
        const double bottom = K - 2.0 * H1;
        polyline({L, L, L + 0.06 * S, L + 0.06 * S}, {frameTop, bottom, bottom, frameTop}, 1);
    }
}

void Legend::unlabelledGauges(int32_t& status) {
    const std::string graphic = TLV::graphicFileName();
    if (FIXEDTEXT::isBlank(graphic)) return;
    // An export prepares the list with its other files: the page lists the
    // new one from where it waits, or none where the old one is to go.
    // Messages name the list by its own name.
    const std::string file = TLV::layerFile(graphic, "pof");
    std::string source = file;
    if (std::string staged; SAFEFILE::waiting(file, staged)) {
        if (staged.empty()) return;
        source = staged;
    }
    const bool exists = TLV::labelFileExists(source, status);
    if (status > 0) return;
    if (!exists) return;
    // The list needs 37.5 mm. This is tested before the question, so nobody is asked about a list
    // that cannot be shown.
    if (h > K - 0.0375 * S) return tooMany();
    if (LEGEND.askGauges) {
        // Cleared before asking; the answer stays in LEGEND for the following pages until GRALAB
        // sets the flag again.
        LEGEND.askGauges = false;
        LEGEND.showGauges = TLV::DAFFIRM(INSTALL.language == 1 ? "Do you want to see unlabelled gauges in the legend?"
                                                               : "Pegel ohne Beschriftung in die Legende aufnehmen?",
                                         2);
    }
    if (!LEGEND.showGauges) return;
    const int32_t unit = LUNTMP();
    if (!UNITS::open(unit, source, "rb")) return ioFailure(file, status);
    std::FILE* f = UNITS::handle(unit);
    std::string line;
    bool first = true;
    bool full = false;
    while (UNITS::readLine(f, line, 72)) {
        line = FIXEDTEXT::fit(line, 72);
        // Lines ending in CR LF would otherwise carry a character that counts in the width and
        // keeps an empty line from being blank.
        for (char& ch : line)
            if (ch == '\r') ch = ' ';
        if (!started) {
            const double keep = K;
            // No legend entry has opened the frame. K already lies below the corner, because draw
            // lowered it after its loop, so the top is tried at yl.
            K = yl;
            startFrame();
            K = keep;
            K = yl - 0.006 * S;
        }
        // The heading waits for the first line read, so an empty file leaves none. It is centred
        // on the 60 mm frame, and the smaller height for the list is set after it.
        if (first) {
            first = false;
            K -= 0.006 * S;
            if (ymax > base + K && h < K - 3.0 * base) {
                TLV::GRATXTH(1.5f * H1);
                const std::string heading = "Messstellen ohne Beschriftung";
                if (fits(heading, 0.055 * S)) TLV::GRATXTP(L + 0.03 * S, K, 0.0f, 1, heading, 1);
                drawn();
            }
            TLV::GRATXTH(0.75f * H1);
            K -= 0.0025 * S;
        }
        K -= 0.0025 * S;
        if (K <= ymax && h < K - 2.0 * base && !FIXEDTEXT::isBlank(line)) {
            text(O, K, FIXEDTEXT::trimRight(line), 1, 0.055 * S);
            drawn();
        }
        // Stops while 6.6 mm are still free, so that the closing edge of the frame has room.
        if (h > K - 0.0066 * S) {
            full = true;
            break;
        }
    }
    if (full || h > K - 0.0066 * S) {
        tooMany();
    } else {
        K -= H1;
    }
    // The list leaves its smaller height set, so the legend's own is put back, also when closing
    // the file fails.
    TLV::GRATXTH(H1);
    if (!UNITS::close(unit)) return ioFailure(file, status);
}

}  // namespace

void drawLegend(double size, double lower, int32_t& status) {
    status = 0;
    const int32_t index = MEMNR(ARR::isoleg);
    // A page without "isoleg", or with no lines in it, gets no legend at all, and so no gauge list
    // either.
    if (index == 0) return;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status > 0) return;
    if (d1 < 1) return;
    Legend legend(size, lower);
    legend.draw(index, d1, status);
    // Also reached when draw stopped with a failure, so the legend's text height does not stay in
    // force.
    TLV::GRATXTH(DRAW.labelLetterSize);
}

}  // namespace COMPOSE
