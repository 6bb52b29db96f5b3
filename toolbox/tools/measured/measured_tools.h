// What the measured-values tools share: the choice of a table with the
// file selector and the record count of a table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TLV {

// Lets the user choose a file with the extension in the folder (the file
// selector, filesel.h): path receives the chosen file, blank after Cancel
// (status 0). A selector that cannot be shown gives TALVERON 130 and
// status 1 with the routine on the traceback.
void chooseTable(const std::string& folder, std::string_view extension, std::string& path, std::string_view routine,
                 int32_t& status);
// Opens the table, reads its first record and closes it again: n its
// record count. False after the dBase layer's message, with the routine on
// the traceback.
bool recordCount(const std::string& path, int32_t& n, std::string_view routine, int32_t& status);

}  // namespace TLV
