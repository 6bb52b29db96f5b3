// The store of a run: the files of the saved run that the run rewrites at
// every output time (the hydrograph files "gangline.*", the running head
// extremes "hmin", "hmax", "hqu", "qgqu" and those of the head-extreme
// periods) and that are whole only once the run has ended. While the run
// goes on they lie in a staging folder of the save folder (".staged.XXXXXX",
// SAFEFILE::StagingFolder), which the run holds locked; when the run has
// ended well they go in place in the save folder as one set, so that the
// save folder holds the earlier run's files or this run's, each whole. A
// run that is stopped or fails leaves the earlier run's files as they were:
// its staging folder goes with it (or, after kill -9, at the next start).
//
// The graphs that the run draws of its hydrographs for the tool box beside
// the saved run (the line files of "gangline" and "ganglinb", the boundary
// hydrograph table) show the hydrographs of the store: while it is open
// they lie in staging folders of the store in their own folders
// (stagedPath) and go in place with the store's set, so that a run that is
// stopped or fails leaves the earlier run's graphs beside the earlier
// run's hydrographs.
//
// The tool box reads the hydrographs also while the engine runs: on its
// turn on the files (gangturn.h) it reads the running store of a live run
// in the save folder (liveFolder), else the files of the save folder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace RUNNINGSTORE {

// The extensions of the hydrograph family "gangline." that a run writes.
std::span<const std::string_view> hydrographExtensions();
// The running head extremes of the whole run ("hmin", "hmax", "hqu",
// "qgqu").
std::span<const std::string_view> extremesNames();

// Opens the store of the run in the save folder (with a closing
// separator): its staging folder made and locked. With continued (a run
// that continues the hydrographs of the run before) the hydrograph files of
// the save folder are copied into it first. False when the folder or a copy
// cannot be made: failedFile names it, errno tells why; nothing is open
// then.
bool open(const std::string& saveFolder, bool continued, std::string& failedFile);
bool isOpen();
// The staging folder of the open store, with a closing separator.
const std::string& folder();

// The path at which the run writes a graph file (a file beside the saved
// run whose content the store's hydrographs give, see above) of the path
// target: while the store is open the file of that name in a staging folder
// of the store in target's folder, made when first asked for; target itself
// when no store is open (staged false then). False when the staging folder
// cannot be made: errno tells why.
bool stagedPath(const std::string& target, std::string& path, bool& staged);
// The targets of the graph files the store has held since it was opened
// last, in the order they were first asked for (kept after the store was
// put in place or given up, for the word at the end of a run).
const std::vector<std::string>& stagedTargets();

// The run started afresh: the files of the hydrograph family and of the
// running extremes that the save folder holds and the run does not write
// go when the store is put in place.
void startAfresh();

// Puts every file of the store in place in the save folder, and removes
// the files of the family that the store replaces and does not hold (those
// of the hydrograph family when the store holds its header, and with
// startAfresh the running extremes too), as one set; the store is closed
// then; the graph files of the store go in place in their own folders with
// the same set. placed names the targets put in place, those of the save
// folder first, each folder's in the order of their names.
// False when the set could not be put in place: failedTarget names the
// first file that failed, errno tells why; the save folder is then as it
// was. A store that is not open puts nothing in place, but the removals of
// startAfresh are done.
bool place(const std::string& saveFolder, std::vector<std::string>& placed, std::string& failedTarget);

// Gives the store up: its staging folder removed, the save folder as it
// was. Nothing happens when none is open.
void close();

// Returns the module to its start state (the store given up).
void reset();

// The running store of a live run in a save folder (with a closing
// separator): its folder, with a closing separator, when a staging folder
// there holds the header "gangline.inf" and a live program holds its lock;
// else empty.
std::string liveFolder(const std::string& saveFolder);

// The path a reader takes for a file of the hydrograph family: the same
// file in the running store of a live run in its folder, else the path
// given.
std::string liveFile(const std::string& path);

}  // namespace RUNNINGSTORE
