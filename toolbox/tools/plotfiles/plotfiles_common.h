// What the plot file tools share: the file choice, reading a file's lines
// and the messages of section "talveron".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace PLOTFILES {

// Lets the user choose a file with the extension in the project's folder:
// true with the path after a choice; false after Cancel (status 0) or when
// the selector cannot be shown (TALVERON 130, status 1, the routine on the
// traceback).
bool chooseFile(std::string_view extension, std::string& path, std::string_view routine, int32_t& status);
// The lines of the file without their line ends, each cut to limit
// characters; false when it cannot be opened or read.
bool readLines(const std::string& file, size_t limit, std::vector<std::string>& lines);
// Shows TALVERON message number with the file name, status 1, the routine
// on the traceback.
void fileMessage(int32_t number, const std::string& file, std::string_view routine, int32_t& status);
// Whether the two names are the same file (compared as written, and as the
// files they name when both exist).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace PLOTFILES
