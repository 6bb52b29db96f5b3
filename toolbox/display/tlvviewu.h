// The graphics viewer tool (tool 8, "Tlvview"): the user chooses one of
// the system's stored graphic files (".tlv", ".lin", ".liv", ".tlo"), the
// tool loads it into the graphic block, shows it through the display
// dispatcher (the viewer loop of its plot kind, with zoom, layers, editing
// and drawing), offers to save a changed graphic and then offers the next
// file, until the user cancels the file choice.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace DISPLAY {

// What the tool keeps between its calls and for the tests.
struct ViewerToolState {
    // The start folder is built anew at the next call (on at start and
    // after every normal end).
    bool startFolderPending = true;
    std::string startFolder;
    // The kinds offered by the file selector, most recently used first.
    std::array<std::string, 4> kinds{"tlv", "lin", "liv", "tlo"};
    // The save proposal of the last save (256 characters, for the tests).
    std::string proposal;
};
extern ViewerToolState VIEWER;
void resetViewerTool();

// The kinds of the file selector after choosing a file of the kind (its
// last three characters): that kind first, the others in their order.
std::array<std::string, 4> kindsAfter(std::string_view name);

// The project folder named in a path below the installation folder
// "talveron": the folder name that follows it (at most 32 characters),
// blank when the path holds none.
std::string projectPartOf(std::string_view path, char separator);

// Makes the project of a file below the installation folder current: its
// folder the catalogue folder and its name (8 characters) the project code
// and window title, when the path names a project folder after "talveron".
void followProject(const std::string& name);

// The "Project... " request of the last display: the project selection,
// then the title graphic of the new project in the graphic block (map
// kind, no label or legend arrays), shown without a graphic file name.
// px, py: scratch of bufferWords points; xWork, yWork: the display's
// point buffers of capacity points. status 0, or positive after a failure
// of the selection, the store or the display.
void changeProjectAndShowTitle(std::span<double> px, std::span<double> py, int32_t bufferWords,
                               std::span<double> xWork, std::span<double> yWork, int32_t capacity, int32_t& status);

// The name offered to the save-as routines for the graphic file: beside the
// file with ".gl2" for its last four characters when this program can write
// HP-GL/2 plots, else ".tlv" (TLV::saveTypes), or, for a read-only file,
// in the folder of the environment variable TMP (else TEMP) when it holds a
// drive path. status: FILNAM 40 when neither variable qualifies.
std::string saveProposal(std::string_view file, std::string_view baseName, int32_t& status);

// Shows the graphic file name (blank: the user chooses) first, then lets
// the user choose the next one, until the file choice is cancelled (status
// 0). xWork, yWork: the caller's point buffers of capacity points each.
// name is overwritten by each file chosen and blanked after each graphic.
// Failures end the tool with "tlvviewu" on the traceback: too little work
// area (TALVERON 10), a file selector that cannot be shown (TALVERON 130),
// a name too short for the side files of its graphic (TALVERON 200), a line
// graphics file that does not begin with a frame (GRAPHIK 40), no
// temporary folder for a changed read-only graphic (FILNAM 40), and the
// failures of the readers and of the display. A save that fails is
// reported by the save routine and the graphic is shown again, unchanged,
// so that the user's changes are not lost.
void TLVVIEWU(std::string& name, std::span<double> xWork, std::span<double> yWork, int32_t capacity,
              int32_t& status);

}  // namespace DISPLAY
