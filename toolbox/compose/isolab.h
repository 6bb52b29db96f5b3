// The interactive reader of a graphic's label and legend files.
//
// File formats and the checks of a label file: labelfiles.h (the quiet
// reader ISOLAP, used when the layer files of a graphic are spooled, lives
// there too).
#pragma once

#include <cstdint>
#include <string_view>

namespace COMPOSE {

// Reads the label and the legend of the graphic for a page of scale 1:N.
// A blank name or "tlvtools" changes nothing. Otherwise "isolab" and
// "isoleg" are deleted and read anew: first the files beside the graphic
// (its name with its last three characters replaced by "lab" and "leg"),
// used without a question; else the project-wide files <geoout>/<kind>/
// <project code in lower case>.lab and .leg, kind "gangline" for time
// graphs (plot-kind flag G or P), "result" for diagrams (D), else
// "isoline", used after the question "Do you want to show the label"
// (legend: "... the legend"; German "Wollen Sie das Label zeigen", "...
// die Legende zeigen"), the tool box's yes/no question ("Yes", "No"), or
// without it while the no-questions flag is set. An object file (a name
// holding ".tlo") gets neither. With a label or a legend the label block
// is switched on with size N (side reserve 0.6 N, both corners unset),
// otherwise off.
//
// A label file that breaks its rules shows GRAPHIK 80 and is dropped; the
// legend is still read. A file that cannot be asked for, opened, read or
// closed shows GRAPHIK 20 with its name; that and the failures of the
// named arrays and of FILENAME give status 1 with "isolab" on the
// traceback, the label block unchanged.
void ISOLAB(std::string_view graphic, int32_t scale, int32_t& status);

}  // namespace COMPOSE
