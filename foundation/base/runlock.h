// The lock of a project folder: one engine at a time writes a project's
// protocol, saved run and result tables, and no tool box changes the
// project's tables while an engine runs it.
//
// The lock is the file "veldra.lock" in the project folder (the folder the
// engine was started in, where its file-name table lies), locked through
// fcntl record locks. An engine holds it for writing (exclusively) for its
// whole run, the file holding its process number; a tool box holds it for
// reading (shared) while it edits a table of the project, so that tool
// boxes edit side by side but never beside a run. The operating system
// releases such a lock when its process ends in any way, so a lock file
// left behind by a program that was killed or crashed is stale and simply
// taken over by the next one. The last holder to end normally (also after
// an error) removes the file.
//
// Record locks belong to the process: closing any descriptor of the lock
// file would release them, so this module is the only one that opens it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace RUNLOCK {

// The name of the lock file.
inline constexpr const char* kFileName = "veldra.lock";

// What acquire() and share() found.
enum class Outcome {
    Taken,     // this process holds the lock now
    Held,      // an engine holds it for its run: holder tells which
    Edited,    // a tool box holds it for an edit (acquire only): holder tells which
    Unlocked,  // the folder's file system takes no locks: the program goes on without one
    NotAFile,  // "veldra.lock" is a folder, a symbolic link, a file of more
               // than one name (a hard link) or another kind of file: a run
               // must not go on (a link would have its target
               // overwritten, a folder would let two runs in)
};

// Takes the engine's lock of the folder (the current folder when empty).
// The lock file is opened without following a symbolic link and must be a
// regular file of one name. holder receives the process number of another holder (0
// when neither the system nor its file names one); path the lock file's
// path.
Outcome acquire(const std::string& folder, int64_t& holder, std::string& path);
// Gives the engine's lock up and removes its file (nothing when none is
// held).
void release();
// True while this process holds the engine's lock.
bool held();

// The tool box's side: a shared lock on the same file for an edit of the
// project's tables, in each of the folders given (an engine may have been
// started in the project's folder or in the installation folder that holds
// the project's catalogue). Nested calls count: the locks are held until
// as many unshare() calls have ended them. Taken; Held when an engine runs
// in one of the folders (holder its process, path its lock file; no lock
// is then held); Unlocked when no lock can be made (a name taken by a
// folder or link counts so too, as no engine can run there), the edit
// going on without one there. A nested call takes no further folders.
Outcome share(const std::vector<std::string>& folders, int64_t& holder, std::string& path);
Outcome share(const std::string& folder, int64_t& holder, std::string& path);
// Ends one share(); the last one gives the locks up, and removes each file
// that no other program holds.
void unshare();
// How many share() calls hold the shared locks now.
int32_t shares();

}  // namespace RUNLOCK
