// The tool list: its 44 entries, the selection dialog through which the
// user picks a tool, and the start of tools 9 to 44 by their short name.
//
// The entries' texts are the short name, a colon, a blank and the
// description in the user's language; the short names are the same in
// both languages. Tools 1 to 8 are started by the main loop (talveron.h),
// 9 to 44 by TLVTOOLS. A tool's routine comes from its family (tlvdata.h,
// registerTool); a tool whose family this program does not have answers
// with TLVTOOLS 310, which names it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "toolbox/platform/plt_dialog.h"
#include "tlvdata.h"

namespace TLV {

// Builds the tool table in the language of the installation: texts, short
// names and hidden flags. Tlktrans is hidden without the NTv2 grid file;
// Vivedede is hidden when the project has no result table ({prefix}mess,
// rand, brun or gewa .dbf in its folder result). Built once at start.
void buildToolTable();
// The short names of the table (10 characters each), entries 1 to 44.
std::span<const std::string> toolShortNames();
// The selection dialog (template 114/214): the prompt, the short names of
// the shown entries, the full text of the entry chosen. Returns its number
// (1 to 44), 0 when OK found no choice, -1 after Cancel or when the dialog
// cannot be created. Choosing the same entry twice confirms it.
int32_t GETSELTOOL(std::string_view prompt, std::span<const std::string> names, int32_t count,
                   std::string_view defaultText);
// The list routine of the selection dialog.
void GETSELTOOB(PLATFORM::Dialog& dialog, int32_t control);
// The tool work arrays isoxgraf and isoygraf of size doubles each: defined
// (false with the store's status), and deleted where they are.
bool defineToolArrays(int32_t size, int32_t& status);
void deleteToolArrays();
// Starts tool 9 to 44 by its short name with the file arguments and the
// tool work arrays: isoxgraf and isoygraf are defined with the normal size
// (the hydrograph size for Tlvgangp), the work-area blocks of Tlvdicht,
// Tlvtopal, Tlvtopar and Tlvtopas are opened with their chunks (TLVTOOLS
// 10 when the work area is too small). A name of no tool 9 to 44 runs
// nothing (status 0). status positive after a failure ("tlvtools").
// further: every argument of the command line after the file (blank
// between them), for a tool that takes several.
void TLVTOOLS(std::string_view name, std::string_view file, std::string_view secondFile, std::span<int64_t> a,
              std::span<int64_t> b, int32_t& status, std::string_view further = {});
// Runs the routine of tool number with the arguments; a tool without a
// routine is not built into this program: toolNotInProgram, status 0.
void runTool(int32_t number, const ToolArguments& arguments, int32_t& status);
// The exit status of the tool box when the tool named on its command line
// cannot run.
inline constexpr int kToolNotRunExit = 2;
// The exit status of the tool box when the tool named on its command line
// ended at a question without an answer and wrote nothing ("Cancelled at:"
// and the question on standard output), unless the tool gave that end a
// status of its own.
inline constexpr int kCancelledExit = 3;
// Whether the tool named on the command line (blank: none) can run from
// there with the file given (blank: none): an unknown name is said
// (TLVTOOLS 305, naming it as typed: typed, the whole first argument) with
// status 1; a tool of the main loop (Dedadur to
// Tlvview) with a file, which is started from the tool list, is said
// (TLVTOOLS 306, which also says that a graphic file opens the viewer)
// with status 1, except Tlvview with a graphic file, which the viewer
// opens.
bool commandLineToolKnown(std::string_view name, std::string_view typed, std::string_view file, bool graphicFile,
                          int32_t& status);
// A tool that this program does not have was asked for: one message box
// (TLVTOOLS 310 naming it), no failure and so no traceback; the flag
// LAUNCH.toolUnavailable makes a command-line run end with exit code 2.
void toolNotInProgram(std::string_view shortName);

}  // namespace TLV
