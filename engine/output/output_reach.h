// How far the run's output came, for the word at the end of a run that
// failed: the files of the output times after the last one it finished
// (saved arrays, result tables of the output time) may be an earlier run's,
// left from a run that went further, and a tool that shows them (a contour
// map of "h_202007.01") could not tell. The run does not remove them (they
// may be the results a user wants to compare with); its last message names
// them as the earlier run's (OUTPUT 3600).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OUTPUTREACH {

// The run begins (before its model is built): a file of its end (its
// store, its last result files) older than that is no file of this run.
void runBegins();
// The time loop begins: the output times of the time list from now on are
// this run's to write.
void timeLoopBegins();
// The output of an output time begins (the moment is noted: a file of that
// output time older than it is no file of this run) and ends well (the
// model time of the output time, seconds).
void outputBegins();
void outputDone(double time);

// An output time the run did not finish and the files of it that this run
// did not write: its label as the files carry it, its date or time as a
// message shows it, and the paths.
struct EarlierFiles {
    std::string label;
    std::string shown;
    std::vector<std::string> files;
};
// Those of the output-time list ("contim") after the last output done,
// when the time loop began; none otherwise. The saved run's folder and the
// result folder are looked at: a file named by a two-character kind and the
// output time's label, every file in the output time's folder of result
// tables ("db" and the label), the statistics tables of the period that
// ends then ("error_<from>_<label>") and the contour maps of its jobs of
// "#imaske" in the folder isoline. Last, shown as "end of the run", the
// files of the run's end written before the run began: its store in the
// saved run's folder (the hydrograph files, the running extremes) and its
// last result files (the transport balance, the statistics of the whole
// run, the head extremes of the periods, the wells without a cell and the
// hydrograph tables), and the graphs of the hydrographs that go in place
// with the store (RUNNINGSTORE::stagedTargets) and the boundary hydrograph
// table of the output mask, in their folders.
std::vector<EarlierFiles> earlierFiles();

// Shows OUTPUT 3600 and a line for each output time with its files, when
// there are any.
void report(const std::vector<EarlierFiles>& earlier);

// Back to the start state (tests, a host's next run).
void reset();

}  // namespace OUTPUTREACH
