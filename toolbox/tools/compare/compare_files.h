// The saved-run files of the variant comparison: a saved file read into the
// work area and moved to the name the comparison gives it, a run's
// topology and magnifier record beside a saved field, and the path
// messages of the family.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace COMPARE {

// The message of the section with the path (its last 64 characters);
// status at least 1.
void pathMessage(std::string_view section, int32_t number, std::string_view path, int32_t& status);
// Whether the file exists; a failed query is TALVERON 20 with the path.
bool exists(const std::string& path, bool& found, int32_t& status);
void deleteIfThere(std::string_view name, int32_t& status);

// A saved file read into the work area (MEMIN): its array's name and shape.
struct Loaded {
    std::string name;
    int32_t type = 0, length = 0;
    std::array<int32_t, 4> d{};
};
// The file's array under the target name (a saved array's label: its store
// name, GEOISOL::storeName; an array of that name is replaced); a as read.
// An array that bears the name stored in the file is left as it was.
bool loadInto(const std::string& path, std::string_view target, Loaded& a, int32_t& status);

// The topology beside a saved field as the named array "topology" of 12
// reals per element (14 converted): the time's file ("to" in place of the
// kind prefix; for the running extremes, extremes set, "to" and the whole
// name), else the run's "topology". rows receives the element count.
// TALVERON 20 with the path when neither exists or the array is no
// topology.
bool loadTopology(const std::filesystem::path& field, bool extremes, int32_t& rows, int32_t& status);
// The magnifier record of the run (TLV::STRUCTURE), none without a file
// magnify beside the field.
bool loadMagnifiers(const std::filesystem::path& field, int32_t& status);

// A saved file of run 1 chosen in the file selector (names beginning with
// the prefix, starting in the folder) and its path checked to lie in the
// installation (GEOPFAD): Chosen with its path, Cancelled, or Failed after
// the message (TALVERON 130 when the selector cannot be shown).
enum class Choice { Chosen, Cancelled, Failed };
Choice chooseSavedFile(std::string_view prefix, const std::string& folder, std::filesystem::path& chosen,
                       int32_t& status);

}  // namespace COMPARE
