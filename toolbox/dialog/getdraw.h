// The draw dialog (template 106 German, 206 English) that asks, before
// each new object of a drawing, its kind, colour, type, id, value and text,
// and the graphics-properties dialog (template 140 German, 234 English) of
// an edited polyline or polygon or of an imported shapefile layer.
//
// Colours are offered by name (index 0 white to 9 grey); a type is offered
// as a text that begins with its number and a colon ("9: -------------->",
// "-1: without, centered") and returned as that number. An id outside the
// range its label names (line 1 to 7, area -99 to 99, observation well -7
// to 7, text -9 to 9; polygons -99 to 99 filled, -1 or 1 hatched), or 0,
// is refused: the field shows the id before it again, and an OK with such
// an id (left by a change of the type) shows the dialog again with id 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolbox/platform/plt_dialog.h"

namespace OPTDLG {

struct DrawObject {
    int32_t id = 1;
    float value = -1.0e38f;  // -1e38: no value
    int32_t colour = 1;      // 0 to 9
    int32_t type = 1;
    int32_t kind = 0;  // 0 line, 1 area, 2 observation well, 3 text
    std::string text = std::string(32, ' ');
    std::string ascii1 = std::string(32, ' ');
    std::string ascii2 = std::string(32, ' ');
};

// The draw dialog; it always opens for a line, id 1, black, line type 1.
// A change of the kind shows the kind's first type and id 1 and clears the
// value and the text. Status 0 OK; -1 "Draw beenden" / "Finish drawing"
// (and Escape); 130 the dialog cannot be created.
void GETDRAW1(DrawObject& object, int32_t& status);
void GETDRAW1G(DrawObject& object, int32_t& status);
void GETDRAW1E(DrawObject& object, int32_t& status);
void GETDRAWC1(PLATFORM::Dialog& dialog, int32_t control);

// The graphics-properties dialog. kind 0 polyline, any other polygon; the
// layer name is shown after "Layer: ". id, colour and type all 0 take the
// properties the dialog returned last for the kind (polyline 1, 1, 1;
// polygon 30, 1, 0). A type the kind does not have becomes its first, an
// id outside the bounds 1 (a polyline's above 7: 7). Status 0 OK (the
// properties are remembered for the kind); -1 Cancel, the id and type as
// corrected and the colour as passed; 130 the dialog cannot be created.
void GETGPROP(int32_t kind, std::string_view layer, int32_t& id, int32_t& colour, int32_t& type, int32_t& status);
void GETGPROPG(int32_t kind, std::string_view layer, int32_t& id, int32_t& colour, int32_t& type, int32_t& status);
void GETGPROPE(int32_t kind, std::string_view layer, int32_t& id, int32_t& colour, int32_t& type, int32_t& status);
void GETGPROPB(PLATFORM::Dialog& dialog, int32_t control);

// The type number at the front of a type text ("10: Little circle full"
// gives 10); 0 for a text that does not read.
int32_t typeNumber(std::string_view text);

void registerDrawTemplates();

}  // namespace OPTDLG
