// Turn-taking of the engine and the tool box on the hydrograph files of a
// project. Both programs work on the files of one marker folder ("gangline"
// of the project): the engine while it writes them, the tool box while it
// reads them. Each side holds a marker file there for its turn, its own
// name with the extension ".inf" and its own name as the first line
// ("veldra.inf" / "veldra", "talveron.inf" / "talveron"). A side waits
// while the other side's marker exists with the other side's first line,
// then writes its marker completely as ".ini" and renames it to ".inf", so
// that the other side never finds it half-written; it deletes the marker
// when its turn ends.
//
// The wait has a limit: a marker that stays longer than the limit is taken
// as left behind by a program that ended without deleting it, and the
// waiting side takes its turn after telling so; the engine removes such a
// marker of the tool box, so that it is told of once, not at every later
// turn. A turn once taken is given
// back on every way out: by giveBack, when the Turn object ends, and when
// the program ends while the turn is still held.
//
// Beside its marker a side holding its turn holds a lock on its lock file
// ("veldra.lck" / "talveron.lck"), which the kernel frees when the program
// ends in whatever way. The lock file is made before the marker and
// removed after it when the turn ends, so that a folder where no turn is
// held keeps neither. A marker of the other side whose lock file is there
// but not locked is left behind by a program that died: the waiting side
// removes it and takes its turn at once instead of waiting for the limit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace GANGTURN {

// The marker folder of a project, where both programs take their turns and
// the engine's graph files and its hydrograph text table lie: the folder
// "gangline" of the project's output folder (the value of "geoout" in its
// catalogue, whose graphs the tool box keeps there too), closed by the
// separator. A variant or a copy of a project has it in its own folders,
// whatever the folders beside it are named; a blank output folder is the
// working folder.
std::string markerFolder(std::string_view outputFolder, char separator);
// The same for the output folder of the project whose catalogue the
// program reads (the working folder when the catalogue gives none).
std::string markerFolder();

// Removes what a program killed during its turn left in the marker folder
// (with its closing separator): a lock file that nobody holds, and the
// marker of its side beside it first (a marker whose lock file is not
// held is left behind by a program that died; one without a lock file,
// as a program without locks holds its turn, is kept). The number of
// files removed.
int32_t removeAbandonedLocks(const std::string& folder);

// One side of the turn-taking: the stem of its marker file and the first
// line the marker holds.
// When both sides find the other's marker absent at the same moment and
// both make theirs, the side that yields withdraws its marker and waits
// again: the tool box, which only reads, gives way to the engine.
struct Side {
    std::string_view stem;
    bool yields = false;
};
inline constexpr Side kEngine{"veldra", false};
inline constexpr Side kToolbox{"talveron", true};

// The wait for the other side: a look for its marker at once, then, while
// the marker is there, one look per step; after limitSeconds the other
// side's marker counts as left behind. pause, when set, stands in for the
// sleep of a step (tests); it is given the step's milliseconds.
struct WaitSettings {
    WaitSettings() = default;
    WaitSettings(int32_t step, double limit) : stepMilliseconds(step), limitSeconds(limit) {}
    int32_t stepMilliseconds = 100;
    double limitSeconds = 600.0;
    std::function<void(int32_t milliseconds)> pause;
};

// What a waiting side is told: after 26 checks in a row that found the
// other side's marker (leftBehind false; then again only after another
// 1000026 checks), and once at the limit of the wait (leftBehind true, with
// the whole seconds waited). A positive status ends the wait and the take.
using Notice = std::function<void(bool leftBehind, int32_t seconds, int32_t& status)>;

// The writer of the marker's text lines: the program's text-line file
// writer (a first line starts the file, "#eof" ends and closes it).
using LineWriter = void (*)(std::string_view file, std::string_view line, int32_t& status);

class Turn {
  public:
    Turn(Side own, Side other, LineWriter write) : own_(own), other_(other), write_(write) {}
    // Gives a turn still held back.
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

    // Waits for the other side in folder (with a closing separator), then
    // creates the folder when it is missing and makes this side's marker
    // there; a marker of this side that is there already (left by an
    // earlier run) is taken over as it is. False when the turn was not
    // taken: with a positive status after the message of the failing
    // routine (the notice, the line writer, the rename), or with status 0
    // when the rename left no marker (the caller tells the marker's path).
    // Nothing of this side is left in the folder then.
    bool take(const std::string& folder, const WaitSettings& wait, const Notice& notice, int32_t& status);
    // Deletes the marker. False when it is still there afterwards (status
    // positive when the delete failed, 0 otherwise; the caller tells the
    // path); the turn then counts as held still, and the end of the object
    // or of the program tries again.
    bool giveBack(int32_t& status);

    bool held() const { return !marker_.empty(); }
    // The path of the marker of this side in the folder of the last take.
    const std::string& marker() const { return path_; }

  private:
    Side own_, other_;
    LineWriter write_;
    std::string path_;    // this side's marker in the folder of the last take
    std::string marker_;  // the same while the turn is held, else empty
    int lock_ = -1;       // the open lock file while the turn is held
    std::string lockPath_;  // its path
};

}  // namespace GANGTURN
