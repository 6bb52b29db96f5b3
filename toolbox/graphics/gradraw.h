// The device-independent drawing that the drawing interface (graprim.h)
// and its devices share: the clipped fill, the hatching and the texts in
// the stroke font. Each draws through the device operations it is handed
// (a DrawTarget): the interface hands those that go on to the current
// device (GRAPFL, GRAPFLU, GRATXTB, GRATXTBU, GRATXTE, GRATXTEU are these
// routines on it), the screen window and the object file hand their own
// when they hatch a polygon or draw a text. A device therefore never calls
// back into the interface that called it, and the interface, the devices
// and this drawing stand in that order, the drawing lowest.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// The operations of one device, as the interface's GRACOL, GRALPW, GRAPL,
// GRATXT and GRATXTDT would reach them on it.
struct DrawTarget {
    void (*colour)(int32_t colour);
    void (*lineWidth)(float width);
    // Handed polylines of two points or more only.
    void (*polyline)(int32_t n, std::span<const double> x, std::span<const double> y);
    // The polygon as it is handed: neither clipped nor closed.
    void (*fill)(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
                 int32_t pattern);
    void (*character)(double x, double y, float height, float width, float angle, char c, int32_t colour);
    void (*convertText)(std::string_view in, std::string& out);
};

// The shade that a fill hands on: with pattern 0 a shade outside 2..98
// becomes 0 (not on HP-GL/2).
int32_t fillShade(int32_t shade, int32_t pattern);

// GRAPFL (graprim.h) on the target: the shade rule, then the polygon
// clipped to the plan window with each piece closed while the clipping
// switch is on, else closed when its ends differ; fewer than 3 points
// draw nothing.
void fillInPlan(const DrawTarget& target, std::span<const double> x, std::span<const double> y, int32_t n,
                int32_t colour, int32_t shade, int32_t pattern);

// GRAPFLU (grahatch.h) on the target.
void hatchPolygon(const DrawTarget& target, std::span<double> x, std::span<double> y, int32_t n, int32_t colour,
                  int32_t pattern);

// GRATXTB, GRATXTBU, GRATXTE and GRATXTEU (gratext.h) on the target.
void strokeText(const DrawTarget& target, double x, double y, float height, float width, float angle,
                int32_t anchor, std::string_view text, int32_t colour, float penWidth);
void strokeTextFrom(const DrawTarget& target, double x, double y, float height, float width, float angle,
                    std::string_view text, int32_t colour, float penWidth);
void markupText(const DrawTarget& target, double x, double y, float height, float width, float angle,
                int32_t anchor, std::string_view text, int32_t colour);
void markupTextFrom(const DrawTarget& target, double x, double y, float height, float width, float angle,
                    std::string_view text, int32_t colour);

}  // namespace TLV
