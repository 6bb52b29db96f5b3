// The output file of a plot file device.
//
// A plot file is never written in place: it is written under a temporary
// name beside the target and put in place of the target only when the
// device has written it completely (SAFEFILE). A device that fails, or is
// given up, leaves the target as it was and no temporary file behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/base/safefile.h"

namespace PLOTDEV {

class PlotOutput {
  public:
    PlotOutput() = default;
    PlotOutput(const PlotOutput&) = delete;
    PlotOutput& operator=(const PlotOutput&) = delete;
    ~PlotOutput() { discard(); }

    // Starts the file; false when it cannot be created (nothing is open
    // then). A file still open from before is given up first.
    bool open(std::string_view path);
    bool isOpen() const { return replacement_.active(); }
    // Appends the text without its trailing blanks and a CR LF; false when
    // the file is not open or the write failed (every later write fails
    // too).
    bool line(std::string_view text);
    // Appends the bytes as they are.
    bool bytes(std::string_view data);
    // Puts the complete file in place; false when that failed or an earlier
    // write had failed (the target then stays as it was).
    bool commit();
    // Gives the file up; the target stays as it was.
    void discard();
    const std::string& path() const { return path_; }
    // The system's error of the step that failed (0 before any failure).
    int error() const { return error_; }

  private:
    SAFEFILE::Replacement replacement_;
    std::string path_;
    bool failed_ = false;
    int error_ = 0;
};

// The system's error of the last step of any plot file that failed (0
// when none has), for the message that names the plot file.
int lastWriteError();
// Forgets it and a refusal said (a reset of the program's state, and the
// start of every export).
void forgetWriteError();
// A device that gave up its plot for a reason of its input (not a write),
// which it has said in its own message: the page and the export then add
// no message of a write that failed.
void noteRefusalSaid();
bool refusalSaid();

// Text without its trailing blanks.
std::string_view trimmed(std::string_view text);

}  // namespace PLOTDEV
