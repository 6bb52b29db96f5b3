// What a run from the command line starts with and what it ends with: the
// check of the files named on it before anything runs, and the line that
// names the files the run left.
//
// A tool started by name takes the file after its name (Tlvclip and
// Tlcompar a second one after that): each must be there, be a file and be
// readable; a tool that works on a dBase table must be given one. A file
// alone on the command line must be there as well (the viewer's graphic
// file, the measured-values tool's table). Each refusal is one message
// that names the file and why, with status 1, before the tool starts and
// so before anything is written; nothing failed inside the program, so no
// traceback follows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// Whether the files of the command line can be the input of the tool
// (blank: the file alone opens the viewer or the measured-values tool):
// TLVTOOLS 700 (not there), 710 (cannot be read, with the system's reason),
// 720 (a folder) or the dBase layer's own message for a table that is none,
// each with status 1. Co31to99, which reads no file, takes any path that
// is there, a folder too.
bool commandLineInputsUsable(std::string_view tool, std::string_view file, std::string_view secondFile,
                             int32_t& status);

// A tool named alone on the command line without a display, or the
// measured-values tool's table given alone: TLVTOOLS 730 (tools 9 to 44
// need their file) or 740 (tools 1 to 8 work in the window), status 1.
void toolNeedsFileOrWindow(std::string_view tool, int32_t& status);

// A file alone on the command line that the tool box opens with no tool
// (none of .lin, .liv, .tlv, .dbf, .dat) while there is no display:
// TLVTOOLS 750, status 1.
void fileOpensNothing(std::string_view file, int32_t& status);

// The files put in place since the count of placed files was mark that
// are files when the tool ends (a temporary file that it removed again, a
// marker of the turn-taking or a staging folder is none), each once, as a
// path relative to the folder the program was started in: the results
// first, then what lies in the project's temporary folder (geotmp), each
// group in the order of writing.
std::vector<std::string> filesLeft(int64_t mark);

// The line that names them: "Written: " (German "Geschrieben: ") and the
// first four, then how many more.
std::string writtenLine(const std::vector<std::string>& files);

}  // namespace TLV
