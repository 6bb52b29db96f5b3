// The journal of a file set (safefile.h): what the program that puts the
// set in place writes before its first rename, and what the next program
// reads when that one was ended between the renames.
//
// The journal is a text of the form
//   veldra file set 1
//   <count>
// and per entry the line "R <device> <inode> <length of from> <length of to>"
// (a rename; "D" a removal, whose from is empty) followed by the two paths
// one after the other and a line feed; then the line "end". The device and
// inode are those the target had when the journal was written (zeros when
// it had none); the paths are relative to the journal's folder.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace SAFEFILE::JOURNAL {

inline constexpr std::string_view kHead = "veldra file set 1\n";
inline constexpr std::string_view kEnd = "end\n";
// The journal's name: this stem and six characters of mkstemp.
inline constexpr std::string_view kStem = ".fileset.";

// The identity of a file (device and inode), zeros when there is none.
struct Identity {
    uint64_t device = 0, inode = 0;
    bool operator==(const Identity&) const = default;
};

inline Identity identityOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return Identity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// A path as the journal in folder (absolute, normal) holds it: relative to
// that folder, so that a project moved as a whole is still put right.
inline std::string relative(const std::filesystem::path& folder, const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec).lexically_normal();
    const std::filesystem::path rel = absolute.lexically_relative(folder);
    return rel.empty() ? absolute.string() : rel.string();
}

}  // namespace SAFEFILE::JOURNAL
