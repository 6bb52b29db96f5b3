// What the tool families share: the message language, messages that name a
// file, the choice of a file with the file selector and the record count
// of a table.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// True when the messages are English (installation language 1), else German.
bool english();
// Shows the catalog message with the path (its last 64 characters) as its
// value and sets status 1.
void pathMessage(std::string_view section, int32_t number, const std::string& path, int32_t& status);

// The words for the things counted in a message: one of them and several,
// in English and in German.
struct CountedWords {
    std::string_view englishOne, englishSeveral, germanOne, germanSeveral;
};

// The message box "<path> saved" (German "gespeichert"), followed by ",
// <n> <items> without a value" when n is above 0 (one: "1 <item>").
void announceSaved(const std::string& path, int32_t without, const CountedWords& items);

// Lets the user choose a file with the extension in the folder (the file
// selector, filesel.h): path receives the chosen file, blank after Cancel
// (status 0). A selector that cannot be shown gives TALVERON 130 and
// status 1 with the routine on the traceback.
void chooseTable(const std::string& folder, std::string_view extension, std::string& path, std::string_view routine,
                 int32_t& status);
// The same with the selector in its open (save false) or save mode, the
// preset name in its name field and the extensions offered, the first the
// current one.
void chooseFile(bool save, const std::string& folder, std::string_view preset,
                std::span<const std::string> extensions, std::string& path, std::string_view routine,
                int32_t& status);
// Lets the user choose any file of the folder with the selector's list of
// the project's files whose names begin with the prefix (FILSELBZ); path
// and failures as for chooseTable.
void chooseProjectFile(std::string_view prefix, const std::string& folder, std::string& path,
                       std::string_view routine, int32_t& status);
// Opens the table, reads its first record and closes it again: n its
// record count. False after the dBase layer's message, with the routine on
// the traceback.
bool recordCount(const std::string& path, int32_t& n, std::string_view routine, int32_t& status);

// Opens the table and hands its record texts in order to take, until the
// last record or until take returns false (the table is then given up
// unchanged). False after the dBase layer's message (with the routine on
// the traceback) and when take stopped.
bool eachRecord(const std::string& path, const std::function<bool(const std::string&)>& take,
                std::string_view routine, int32_t& status);

}  // namespace TLV
