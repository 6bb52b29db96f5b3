// The texts of GRATXTB, GRATXTBU, GRATXTE and GRATXTEU (gratext.h) in the
// stroke font, over the operations of a device (gradraw.h).
#include <algorithm>
#include <cmath>
#include <string>

#include "benfon.h"
#include "gradraw.h"
#include "gratext.h"
#include "grastate.h"
#include "foundation/base/utilit90.h"

namespace TLV {

namespace {

// The drawn part of a text: from its first to its last drawn character,
// and the visible count.
struct Drawn {
    size_t first = 0, last = 0;  // last one past the end
    int32_t visible = 0;
};

// The indices refer to the caller's text, not to a stripped copy, so callers must pass that same
// text on to the drawing loop. For "AB" in quote marks the length is 4, first is 1 and last is 1 +
// 2 = 3. Without the closing mark the length is 3 and last is 3 again. A lone quote mark gives
// first = last = 1, and nothing is drawn.
Drawn drawnPart(std::string_view text) {
    Drawn d;
    const int32_t length = LENGTH(text);
    d.last = static_cast<size_t>(std::max(length, 0));
    d.visible = visibleLength(text);
    if (length > 0 && text[0] == '"') {
        // Without the opening mark, and without the closing one only where
        // the text has one.
        d.first = 1;
        d.last = 1 + unquoted(text.substr(0, static_cast<size_t>(length))).size();
    }
    return d;
}

// The angle is in radians. Below 0.01 (about 0.57 degrees) either way the direction is taken as
// exactly horizontal. Only c and s are levelled like this; callers still pass the angle itself on
// unchanged.
void rotation(float angle, double& c, double& s) {
    if (std::fabs(angle) < 0.01f) {
        c = 1.0;
        s = 0.0;
    } else {
        c = static_cast<double>(std::cos(angle));
        s = static_cast<double>(std::sin(angle));
    }
}

// The start point S of the text box for the anchor's point P.
void startPoint(double x, double y, int32_t anchor, double length, double height, double c, double s, double& sx,
                double& sy) {
    // u is the anchor's distance from the text's start along the baseline, v its distance above
    // the baseline, both before rotation. The sign of the anchor only asks for the background, so
    // it is dropped here.
    double u = 0.0, v = 0.0;
    switch (std::abs(anchor)) {
        case 1: u = length / 2; v = height / 2; break;
        case 2: u = 0; v = height; break;
        case 3: u = length / 2; v = height; break;
        case 4: u = length; v = height; break;
        case 5: u = length; v = height / 2; break;
        case 6: u = length; v = 0; break;
        case 7: u = length / 2; v = 0; break;
        case 8: u = 0; v = 0; break;
        case 9: u = 0; v = height / 2; break;
        default:
            sx = 0.0;
            sy = 0.0;
            return;
    }
    // Turns (u, v) by the angle and takes it from P. With anchor 4, length 30, height 5 and P =
    // (100, 50), S is (70, 45) at angle 0; at a right angle (c = 0, s = 1) it is (105, 20).
    sx = x - u * c + v * s;
    sy = y - u * s - v * c;
}

// The background box from (-0.2 W, -m H) to (L + 0.2 W, (1 + m) H) at S.
void backgroundBox(const DrawTarget& target, double sx, double sy, double length, float height, float width,
                   float margin, double c, double s) {
    const double w2 = static_cast<double>(0.2f * width);
    const double bottom = -static_cast<double>(margin * height), top = static_cast<double>((1.0f + margin) * height);
    // Corners in the text's own axes, counter-clockwise from bottom left; the fifth repeats the
    // first to close the outline.
    const double us[5] = {-w2, length + w2, length + w2, -w2, -w2};
    const double vs[5] = {bottom, bottom, top, top, bottom};
    double bx[5], by[5];
    for (int k = 0; k < 5; ++k) {
        bx[k] = sx + us[k] * c - vs[k] * s;
        by[k] = sy + us[k] * s + vs[k] * c;
    }
    fillInPlan(target, bx, by, 5, DRAW.background, 1, 0);
}

// Draws the characters of the text's drawn part from S with the stroke font.
void strokes(const DrawTarget& target, double sx, double sy, float height, float width, float angle,
             std::string_view text, size_t first, size_t last) {
    // These offsets live across the whole loop and must not be reset per character: sx and sy stay
    // fixed, so the advance from one character to the next comes only through dx and dy.
    double dx = 0.0, dy = 0.0;
    // Room for one stroke; a slot's count must not exceed 16.
    double px[16], py[16];
    const StrokeBuffer& b = strokeBuffer();
    for (size_t k = first; k < last && k < text.size(); ++k) {
        char ch = text[k];
        if (ch == '\\') ch = '/';
        BENFON(dx, dy, angle, height, width, ch);
        for (const StrokeSlot& slot : b.slots) {
            // Skips the slot instead of ending the loop, so a filled slot after an empty one is
            // still drawn.
            if (slot.count <= 0) continue;
            for (int32_t p = 0; p < slot.count; ++p) {
                px[p] = sx + slot.x[static_cast<size_t>(p)];
                py[p] = sy + slot.y[static_cast<size_t>(p)];
            }
            // A single point makes no line.
            if (slot.count < 2) continue;
            target.polyline(slot.count, std::span<const double>(px, static_cast<size_t>(slot.count)),
                            std::span<const double>(py, static_cast<size_t>(slot.count)));
        }
    }
}

bool markup(char c) {
    return c == '{' || c == '}' || c == '[' || c == ']';
}

// The markup walk of GRATXTE and GRATXTEU from S.
void markupWalk(const DrawTarget& target, double sx, double sy, float height, float width, float angle, double c,
                double s, std::string_view text, size_t first, size_t last, int32_t colour) {
    const bool shifting = DRAW.device != kDeviceHpgl && DRAW.device != kDeviceEps;
    double px = sx, py = sy;
    // This is one state, not a stack: either closing character returns to the line, and a second
    // opening one replaces the mode. In "{a[b]c" the c is therefore drawn normally.
    int32_t mode = 0;  // 0 normal, 1 superscript, -1 subscript
    const float small = 0.667f * height;
    const double raise = 0.5 * height;
    for (size_t k = first; k < last && k < text.size(); ++k) {
        const char ch = text[k];
        if (ch == '{') { mode = 1; continue; }
        if (ch == '[') { mode = -1; continue; }
        if (ch == '}' || ch == ']') { mode = 0; continue; }
        std::string converted;
        // Conversion comes after the markup test, so a converted character never switches the
        // mode. Only the first character of the result is used, and an empty result keeps the
        // original.
        target.convertText(std::string_view(&ch, 1), converted);
        const char cc = converted.empty() ? ch : converted[0];
        // The shift goes into a copy of the pen position, so narrow letters move inside their cell
        // and the following characters keep their even spacing.
        double qx = px, qy = py;
        if (shifting) {
            double shift = 0.0;
            if (std::string_view("Iifjlrt").find(cc) != std::string_view::npos) {
                shift = 0.25 * width;
            } else if (std::string_view("!,.:;").find(cc) != std::string_view::npos) {
                shift = static_cast<double>(0.33f * width);
            }
            qx += shift * c;
            qy += shift * s;
        }
        if (mode == 0) {
            target.character(qx, qy, height, width, angle, cc, colour);
        } else {
            // The offset is at right angles to the baseline, along (-s, c). At height 10 a raised
            // character moves 5 up in level text, and 5 to the left in text running straight up.
            // The width stays full, matching the advance below.
            const double sign = mode > 0 ? 1.0 : -1.0;
            target.character(qx - sign * raise * s, qy + sign * raise * c, small, width, angle, cc, colour);
        }
        // Markup characters never get here and so take no room. In "A{2}" the A stands at 0 and
        // the 2 at one width; the pen ends at two widths, where the closing blank goes.
        if (k + 1 < last) {
            px += width * c;
            py += width * s;
        }
    }
    // A text that ends with a markup character ends with a blank at the
    // pen, which stands one position after the last character drawn.
    if (last > first && last - 1 < text.size() && markup(text[last - 1]))
        target.character(px, py, height, width, angle, ' ', colour);
}

}  // namespace

std::string unquoted(std::string_view text) {
    if (text.empty() || text.front() != '"') return std::string(text);
    text.remove_prefix(1);
    // The opening mark is already gone, so a lone quote mark is not counted twice and gives an
    // empty text.
    if (!text.empty() && text.back() == '"') text.remove_suffix(1);
    return std::string(text);
}

// Trailing blanks are cut before the quote marks are looked for; otherwise a closing mark followed
// by blanks would not be the last character and would be counted.
int32_t visibleLength(std::string_view text) {
    return std::max(LENGTH_S(unquoted(text.substr(0, static_cast<size_t>(std::max(LENGTH(text), 0))))), 0);
}

void strokeText(const DrawTarget& target, double x, double y, float height, float width, float angle,
                int32_t anchor, std::string_view text, int32_t colour, float penWidth) {
    double c = 1.0, s = 0.0;
    rotation(angle, c, s);
    const Drawn d = drawnPart(text);
    const double length = static_cast<double>(static_cast<float>(d.visible) * width);
    double sx = 0.0, sy = 0.0;
    startPoint(x, y, anchor, length, height, c, s, sx, sy);
    // The box comes before the pen settings and the strokes, so that the text lies on top of it.
    if (anchor < 0 && DRAW.textBackground) backgroundBox(target, sx, sy, length, height, width, 0.2f, c, s);
    // Must be read before the pen width is set, as it is the value put back at the end.
    const int32_t saved = DRAW.lineWidth;
    target.lineWidth(penWidth);
    target.colour(colour);
    strokes(target, sx, sy, height, width, angle, text, d.first, d.last);
    target.lineWidth(static_cast<float>(saved));
}

void strokeTextFrom(const DrawTarget& target, double x, double y, float height, float width, float angle,
                    std::string_view text, int32_t colour, float penWidth) {
    const Drawn d = drawnPart(text);
    const int32_t saved = DRAW.lineWidth;
    target.lineWidth(penWidth);
    target.colour(colour);
    strokes(target, x, y, height, width, angle, text, d.first, d.last);
    target.lineWidth(static_cast<float>(saved));
}

void markupText(const DrawTarget& target, double x, double y, float height, float width, float angle,
                int32_t anchor, std::string_view text, int32_t colour) {
    // Cut before measuring, so the anchor and the box fit the characters really drawn. A closing
    // quote mark beyond 128 is lost with the rest. The indices in d belong to this copy, which is
    // why the walk gets it and not text.
    const std::string copy(text.substr(0, std::min<size_t>(text.size(), 128)));
    // The steps below work in radians: 90 degrees becomes about 1.5708.
    const float radians = angle * 3.14159f / 180.0f;
    double c = 1.0, s = 0.0;
    rotation(radians, c, s);
    const Drawn d = drawnPart(copy);
    const double length = static_cast<double>(static_cast<float>(d.visible) * width);
    double sx = 0.0, sy = 0.0;
    startPoint(x, y, anchor, length, height, c, s, sx, sy);
    // At height 10 the box reaches from -5 to 15 across the baseline on HPGL, and from -2 to 12 on
    // other devices.
    if (anchor < 0 && DRAW.textBackground)
        backgroundBox(target, sx, sy, length, height, width, DRAW.device == kDeviceHpgl ? 0.5f : 0.2f, c, s);
    markupWalk(target, sx, sy, height, width, radians, c, s, copy, d.first, d.last, colour);
}

// With the start given, the visible count is not needed; the angle goes on without conversion.
void markupTextFrom(const DrawTarget& target, double x, double y, float height, float width, float angle,
                    std::string_view text, int32_t colour) {
    double c = 1.0, s = 0.0;
    rotation(angle, c, s);
    const Drawn d = drawnPart(text);
    markupWalk(target, x, y, height, width, angle, c, s, text, d.first, d.last, colour);
}

}  // namespace TLV
