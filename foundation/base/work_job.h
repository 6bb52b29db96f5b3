// A progress job of the programs' progress display (GEOWORK,
// geoutil_text.h) from its start to its end, whichever way it ends.
#pragma once

#include <string>

// One progress job of a caption: it starts at 0 percent when made, step()
// shows its percentages and finish() its 100. A job left without finish()
// (a refusal, a failure, a return on the way) shows 100 all the same as it
// goes, so that its display closes as a finished one does: no bar stands
// behind the message that stopped it nor over what comes after.
class WorkJob {
  public:
    explicit WorkJob(std::string caption);
    ~WorkJob();
    WorkJob(const WorkJob&) = delete;
    WorkJob& operator=(const WorkJob&) = delete;
    void step(float percent) const;
    // A step of a job whose caption says which part it has come to: the
    // caption holds from here on, also for the job's end.
    void step(std::string caption, float percent);
    // 100 percent, once; later calls and the end of the job show nothing.
    void finish();
    // 100 percent under the caption of the end.
    void finish(std::string caption);
    const std::string& caption() const { return caption_; }

  private:
    std::string caption_;
    bool finished_ = false;
};
