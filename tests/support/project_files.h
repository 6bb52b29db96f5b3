// The files of a project folder tree with their size and time of change,
// and those that a run wrote: the tests of the tools run from the command
// line compare the project before and after each run.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace PROJECTFILES {

// The files below the folder (the runner's own output file left out),
// relative to it, with their size and time of change.
using Listing = std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>>;

inline Listing listing(const std::filesystem::path& folder) {
    Listing files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        const std::string name = std::filesystem::relative(e.path(), folder).string();
        if (name == "program_output.txt") continue;
        files[name] = {e.file_size(), e.last_write_time()};
    }
    return files;
}

// The files that are new or changed in after.
inline std::set<std::string> changed(const Listing& before, const Listing& after) {
    std::set<std::string> names;
    for (const auto& [name, stamp] : after) {
        const auto at = before.find(name);
        if (at == before.end() || at->second != stamp) names.insert(name);
    }
    return names;
}

}  // namespace PROJECTFILES
