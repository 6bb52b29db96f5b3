// Exporting a saved graphic without showing it: the graphic file (".tlv")
// or line graphics file is loaded into the graphic block, its comment lines
// tell whether it is a map, a section, a time graph or a diagram, and the
// save dialog of that kind (ISOOTHER, ISOOTHEDSAVE) writes it in the form
// the chosen name's extension names, proposed as the graphic's own name
// with ".gl2".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace GIS {

// The kind of a graphic by its comment lines.
struct GraphicKind {
    bool map = true, section = false, timeGraph = false, diagram = false, zAxis = false;
    std::string title;  // from "*title:" or "*titel:", blank when none
};
// Scans comment lines (exact case, from their first character).
void scanComments(std::span<const std::string> lines, GraphicKind& kind);

// The graphic name of a path: after its last separator, at most 16
// characters, cut before its first ".".
std::string graphicName(std::string_view path);

// Exports the graphic file path through the save dialogs of its kind.
// Status 0 also after a cancelled dialog; positive after a message
// ("tlvother" on the traceback).
void TLVOTHER(std::string_view path, std::span<double> x, std::span<double> y, int32_t& status);

// The tool Tlvtogis: graphic files (".tlv") and line graphics files
// (".lin", ".liv", ".tlo") exported one after another until the file
// choice is cancelled; file: blank, or a file to export at once. Status 0
// after the cancel; positive after a message ("tlvtogis" on the traceback).
void TLVTOGIS(std::string& file, std::span<double> x, std::span<double> y, int32_t& status);

}  // namespace GIS
