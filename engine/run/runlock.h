// The lock of a project folder: one engine at a time writes a project's
// protocol, saved run and result tables.
//
// The lock is the file "veldra.lock" in the folder the engine was started in
// (where its file-name table lies), locked for writing (fcntl record lock)
// for the whole run and holding the process number of its holder. The
// operating system releases such a lock when its process ends in any way,
// so a lock file left behind by a run that was killed or crashed is stale
// and simply taken over by the next run. A run that ends normally (also
// after an error) removes the file.
#pragma once

#include <cstdint>
#include <string>

namespace RUNLOCK {

// The name of the lock file.
inline constexpr const char* kFileName = "veldra.lock";

// What acquire() found.
enum class Outcome {
    Taken,     // this process holds the lock now
    Held,      // another process holds it: holder tells which
    Unlocked,  // the folder's file system takes no locks: the run goes on without one
    NotAFile,  // "veldra.lock" is a folder, a symbolic link, a file of more
               // than one name (a hard link) or another kind of file: the run
               // must not go on (a link would have its target overwritten, a
               // folder would let two runs in)
};

// Takes the lock of the folder (the current folder when empty). The lock
// file is opened without following a symbolic link and must be a regular
// file of one name. holder receives the process number of another holder
// (0 when its file names none); path the lock file's path.
Outcome acquire(const std::string& folder, int64_t& holder, std::string& path);
// Gives the lock up and removes its file (nothing when none is held).
void release();
// True while this process holds a lock.
bool held();

}  // namespace RUNLOCK
