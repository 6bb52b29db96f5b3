// The contour maps of two runs, the variant comparison's "Isolines": the
// saved heads of one output time of run 1 (the open project) and of run 2
// (the comparison project) as the isolines of both runs in one map, or as
// the isolines of their difference (run 1 minus run 2 or run 2 minus run
// 1), each drawn, shown and saved by the contour map tool's pipeline
// (ISOIPR).
//
// Each cycle lets the user choose a saved heads file of run 1 (names
// beginning with "h"); run 2's file lies at the same place below run 2's
// project folder. Each run brings its own topology (the time's "to" file,
// "to" and the whole name for the running extremes "hmin", "hmax", else
// "topology"), its magnifier record and its heads, which must have the
// topology's element count (GEOISOL 90 with the path). The arrays are held
// as run 1's heads under the name of the time label (h_202007.01 gives
// h_20200701 with the day suffix "01"; h_199512.31 gives h_951231; a time
// label stays) and run 2's with "c" as second character; each run's
// gauge records of the time (its "is" file), when it saved them, are the
// gauge records of its own map. The map's extent
// is the union of both runs' extents. The menu offers "A  and  B",
// "A minus B" and "B minus A" ("Both isolines or difference:"); runs of
// different element counts get the question "Isolines A  and  B" only.
// After each map the menu comes again; cancelling it starts the next
// file choice; cancelling that or the window's Exit ends the routine.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace COMPARE {

// The run names and the day suffix of a saved heads file name.
struct RunNames {
    std::string first, second;  // the time labels (SAVEDMAPS::timeLabel)
    std::string day;            // 2 characters
};
RunNames runNames(std::string_view fileName);

// xbuffer, ybuffer: the tool list's point buffers; saveFolder: run 1's
// save folder (in; rebuilt after a change of project); variant: run 2's
// project code. status 0 after a regular end, positive after a failure
// with "tlcomiso" on the traceback.
void TLCOMISO(std::span<double> xbuffer, std::span<double> ybuffer, std::string& saveFolder, std::string_view variant,
              int32_t& status);

}  // namespace COMPARE
