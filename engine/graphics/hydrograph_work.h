// Helpers that the drivers of the hydrograph graphics share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace HYDROGRAPHWORK {

// Sets the form of the graph files for the output time: text at the last
// output step of the run, binary at every other; the previous form is put
// back when it goes.
class GraphForm {
  public:
    GraphForm();
    ~GraphForm();
    GraphForm(const GraphForm&) = delete;
    GraphForm& operator=(const GraphForm&) = delete;

  private:
    bool before_;
};

// The graph folder "gangline" of the project (the folder of the turn on
// the hydrograph files), made when it is missing.
std::string graphFolder();
// Deletes the named array when it exists; false after a failed deletion.
bool deleteArray(std::string_view name, int32_t& status);
// The x and y work arrays of a graph walk: 30000 values each, or T when the
// series hold more output times.
int64_t workSize(int32_t T);
// The display name (13 characters) of a boundary name.
std::string displayName(std::string name);
// Message 50 of OUTPUT with the last 64 characters of the path; none while
// the run's store is open, which names the graph when it goes in place.
void noteWritten(const std::string& path, int32_t& status);

}  // namespace HYDROGRAPHWORK
