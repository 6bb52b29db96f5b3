// The shared settings of the tool box's entry: the command line, the sizes
// of the graphic block, the work arrays of a pass, the tool table and the
// routines of the tools, and the settings of the installation
// configuration that the tool box keeps beside the installation settings of
// both programs (INSTALL, routine.h: installation root, project code,
// language, path separator, work-area size) and those of the screen window
// (SCREENWIN and REQUESTS, grastate.h: binary graphic files, maximised
// frame, character height).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// The tools of the tool list.
constexpr int32_t kToolCount = 44;
// Tools 1 to 8 are started by the main loop itself, 9 to 44 by their short
// name through TLVTOOLS.
constexpr int32_t kFirstNamedTool = 9;
// Words of each of the two tool work arrays A and B, and of each of the two
// work arrays of the title graphic.
constexpr int32_t kToolWorkWords = 1500000;
constexpr int32_t kTitleWorkWords = 32767;

// What a tool receives from the main loop: the file arguments, the tool
// work arrays A and B (their length is their size) and the chunks of the
// work-area block that its preparation opened (empty when it has none).
struct ToolArguments {
    std::string_view file;        // first file argument (blank: the tool lets the user choose)
    std::string_view secondFile;  // second file argument
    std::span<int64_t> a, b;
    std::span<int64_t> chunk1, chunk2, chunk3;
    // Every argument of the command line after the file, blank between them
    // (empty when the tool was not started from the command line).
    std::string_view further = {};
};
// A tool: status 0 after it ran (also when the user cancelled it), positive
// after a failure that it has reported.
using ToolRoutine = void (*)(const ToolArguments& arguments, int32_t& status);

// One entry of the tool list.
struct ToolEntry {
    std::string text;       // short name, colon, blank and description (160 characters)
    std::string shortName;  // 10 characters, blank from the colon on
    bool hidden = false;    // not offered in the selection dialog
};

struct LauncherData {
    // The command line: the tool name (10 characters, first letter upper
    // case, the rest lower case; blank when the first argument is a path),
    // the first and the second file argument (256 characters each).
    std::string toolName = std::string(10, ' ');
    // The first argument as it was typed, when it names a tool (the
    // message of a name that names none shows it so).
    std::string typedName;
    std::string firstFile = std::string(256, ' ');
    std::string secondFile = std::string(256, ' ');
    // Every argument after the first file argument, blank between them.
    std::string furtherArguments;
    // The project hint of a file argument below an installation folder: the
    // project folder and its code (blank when none).
    std::string hintFolder, hintCode;
    // The project of the first file argument: the nearest folder above the
    // file that holds a catalogue filname (absolute; empty when none does).
    // Start-up takes its catalogue when the current folder has none.
    std::string fileProject;
    // The folder the program was started in, where the paths of the
    // command line and of its last line ("Written: ") start.
    std::string startFolder;
    // True until the first interactive pass has started: the command line
    // is evaluated only then.
    bool firstPass = true;
    // The work area's size in words (W) and the sizes of the graphic block
    // derived from it: W / 6 for the title graphic and most tools,
    // min(W / 10, 1500000) for the hydrograph tools, W / 5 for the viewer.
    int64_t areaWords = 0;
    int32_t normalBlockSize = 0;
    int32_t hydrographBlockSize = 0;
    int32_t viewerBlockSize = 0;
    // Tools started from the command line without the title graphic.
    std::vector<std::string> titleSkip;
    // Set while a tool runs unattended from the command line without the
    // title graphic: the level dialogs then ask nothing.
    bool titleSkipRequest = false;
    // The tool table, entries 1 to 44 at 0 to 43.
    std::array<ToolEntry, kToolCount> tools;
    // The tools' routines by number (1 to 44 at 0 to 43), installed by
    // their families; an empty one is a tool this program does not have
    // (choosing it shows TLVTOOLS 310 with its name).
    std::array<ToolRoutine, kToolCount> routines{};
    // Set when a tool this program does not have was asked for (its
    // message shown); a command-line run then ends with exit code 2.
    bool toolUnavailable = false;
    // The work arrays of the current pass (empty between passes).
    std::span<int64_t> titleWork1, titleWork2, workA, workB;
};

extern LauncherData LAUNCH;

// The settings of talveron.cfg that only the tool box reads.
struct ToolboxConfiguration {
    int32_t newProjectMemoryMB = 512;   // line 3: work-area size written into a new project's filname
    bool switch4 = false;               // line 4: read by the measured-values tool
    bool switch6 = false;               // line 6: read by the TIFF import
    std::string editor;                 // line 7: editor started by a new project's editor script
    bool switch9 = false;               // line 9: the engine's; the tool box does not act on it
    std::string projectFormat;          // line 10: project format code (4 characters)
    int32_t systemCode = 2;             // line 14
    bool ntv2Grid = false;              // database/beta2007.gsb exists under the installation root
    int32_t linesRead = 0;              // lines of the file that were read (16 for a complete file)
};

extern ToolboxConfiguration TLVCONFIG;

// Returns the entry's settings and the configuration to their start state,
// the tools' routines included (tests).
void resetLauncherData();

// Installs the routine of the tool with the short name (compared without
// regard to trailing blanks); false when the tool list has no such tool.
bool registerTool(std::string_view shortName, ToolRoutine routine);
// The number (1 to 44) of the tool with the short name, 0 when none.
int32_t toolNumber(std::string_view shortName);

}  // namespace TLV
