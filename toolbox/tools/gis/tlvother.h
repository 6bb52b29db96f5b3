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
    // A section's vertical exaggeration, from its "*cut:" line (1 where
    // the line holds no number): the factor its heights are stretched by
    // in the graphic block.
    float exaggeration = 1.0f;
};
// The points of one element read or written: the capacity of the point
// arrays of the graphic tools.
constexpr int32_t kPoints = 32767;

// The work-area block "tlvshow" of a graphic tool and its two point arrays
// of kPoints values (GRAPHIK 10 when the work area is short); closed at
// the latest when it goes.
struct ScratchBlock {
    std::span<double> x, y;
    bool open = false;
    bool take(int32_t& status);
    void close(int32_t& status);
    ~ScratchBlock();
};
// The work-area block of a graphic tool and the graphic block xs, ys (n
// slots) taken; false after a message.
bool takeBlocks(ScratchBlock& block, std::span<double>& xs, std::span<double>& ys, int32_t& n, int32_t& status);
// A "Project... " request of the last display, when there is one: the file
// name blanked, the new project's title graphic shown (x, y: room for
// capacity element points), the folder the tool's file choice starts in
// that of the new project. False after a message.
bool followProjectRequest(ScratchBlock& block, std::string& file, std::span<double> x, std::span<double> y,
                          int32_t capacity, std::string& folder, int32_t& status);

// Reads a graphic file (".tlv") into the graphic block xs, ys (n slots);
// its kind from the comment lines of its first drawable element. Both
// readers leave the current vertical exaggeration at the one the block was
// built with (a section's "*cut:" value, 1 for the other kinds), as the
// viewer sets it, so that an export that changes a section's exaggeration
// rebuilds it from its true heights.
bool readGraphic(const std::string& path, std::span<double> x, std::span<double> y, std::span<double> xs,
                 std::span<double> ys, int32_t n, GraphicKind& kind, int32_t& status);
// Reads a line graphics file into the block: its first element must be the
// frame (GRAPHIK 40 otherwise); a ".lin" set by its layers, a ".liv" or
// object file as one layer.
bool readLineGraphic(const std::string& path, std::span<double> x, std::span<double> y, std::span<double> xs,
                     std::span<double> ys, int32_t n, GraphicKind& kind, int32_t& status);

// A graphic chosen by a tool into the block: its project made current, the
// label and legend arrays of the last graphic deleted, the file read by
// its kind (line graphics file when the name holds ".li" or ".tlo", else
// graphic file), the title from its "*title:" line or the title side
// file, the name kept as the current graphic's; false after a message.
bool loadGraphic(const std::string& name, ScratchBlock& block, std::span<double> xs, std::span<double> ys, int32_t n,
                 GraphicKind& kind, int32_t& status);

// Scans comment lines (exact case, from their first character); a "*cut:"
// line also gives the section's exaggeration.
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
