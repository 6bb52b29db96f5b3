// Safe replacement of a file: the one way every writer of the program puts
// a new file in place of an old one (dBase tables, array files, text array
// files, file copies, temporary saves of arrays).
//
// The new content is written to a temporary file in the target's own
// folder (so that the final rename stays on one file system), opened on a
// file unit of its own. Only when it is complete is it flushed, put on
// disk, given the target's permission bits and owner, closed and renamed
// over the target, in one step that readers never see half done. A
// symbolic link is followed: the file it points to is replaced and the link
// stays a link. On any failure, and when the run ends before the
// replacement is finished, the temporary file is removed and the target
// stays exactly as it was.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace SAFEFILE {

// One replacement under way.
struct Replacement {
    std::string target;     // the file replaced: the given path, symbolic links followed
    std::string temporary;  // the file being written; empty when no replacement is under way
    int32_t unit = 0;       // file unit open on the temporary file (read and write), 0 when none
    mode_t mode = 0;        // permission bits the file takes: the target's, else a new file's
    int64_t owner = -1;     // owner and group it takes (-1: those of the run)
    int64_t group = -1;

    bool active() const { return !temporary.empty(); }
};

// Files removed when the program ends (temporary files, marker files of a
// turn still held): a file is registered for removal, and forgotten again
// when its owner has dealt with it. The files are removed also when an
// interrupt, hang-up, quit or termination signal ends the program.
void removeAtExit(const std::string& file);
void forgetAtExit(const std::string& file);

// Folders removed with every file in them when the program ends, also by
// one of those signals (the staging folders of files made by name): a
// folder is registered, and forgotten again when its owner has dealt with
// it. Only the files directly in the folder are removed, then the folder.
void removeFolderAtExit(const std::string& folder);
void forgetFolderAtExit(const std::string& folder);

// Holds the ending signals (below) back for its lifetime: a file or folder
// made and registered for removal inside it is never left by a signal
// between the two steps; a signal that comes meanwhile ends the program
// when the object goes.
class SignalsHeld {
  public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t before_{};
};

// The signals that end the program from outside and after which the
// program removes the files and folders above: interrupt, termination,
// hang-up and quit.
std::span<const int> endingSignals();

// What the program writes when one of the ending signals ends it (after
// the files and folders above are gone): for the signal, the bytes written
// to each of the open file descriptors. setSignalNotes replaces all notes
// (an empty list clears them); a descriptor must stay open until the notes
// are cleared.
struct SignalNote {
    int signal = 0;
    std::vector<std::pair<int, std::string>> writes;  // descriptor and bytes
};
void setSignalNotes(std::vector<SignalNote> notes);

// The file a path names with symbolic links followed (at most 40 of them).
std::string linkTarget(std::string_view path);

// Starts replacing target: creates an empty temporary file beside it (only
// its owner may read it until it replaces the target), opens it on a free
// file unit for reading and writing, and notes the permission bits, owner
// and group the target has (or a new file would get). With writable, an
// existing target that the run may not write is refused, as writing into it
// would be. Returns false, with errno telling why, when nothing was started.
bool begin(std::string_view target, bool writable, Replacement& replacement);

// Puts the temporary file in place of the target: its buffers flushed, its
// data on disk, the target's permission bits and (where the run may set
// them) owner and group given, the unit closed, and the file renamed over
// the target. A write error seen on the unit, or any failure of these
// steps, removes the temporary file instead and leaves the target as it
// was; the result is false then, with errno telling why. The replacement
// is over either way.
bool commit(Replacement& replacement);

// Gives the replacement up: the unit closed, the temporary file removed;
// the target stays as it was. Nothing happens when none is under way.
void discard(Replacement& replacement);

// Copies the source file into the replacement's temporary file from its
// start: all of it (limit < 0) or exactly its first limit bytes, at the
// temporary file's present position. The bytes are in the file when the
// result is true, written once per block of up to 64 KB read, so that a file
// of up to that size is read once and written once. False when the source
// is no plain file, cannot be read or holds fewer bytes (sourceFailed set),
// or when the copy cannot be written (sourceFailed cleared); the
// replacement stays under way for the caller to discard.
bool copyInto(std::string_view source, int64_t limit, Replacement& replacement, bool& sourceFailed);

// Replaces the target by a copy of the source (all of it, limit < 0, or
// exactly its first limit bytes): begin, copyInto and commit in one. False
// after a failure, which left the target as it was; sourceFailed tells
// whether the source or the target failed. writable as for begin.
bool copyFile(std::string_view source, std::string_view target, int64_t limit, bool writable,
              bool& sourceFailed);

// The most bytes handed to the kernel in one write. A larger write lets the
// kernel take page-cache folios of many pages at once, whose fresh
// high-order pages can cost far more than the copy: on a virtual machine
// that hands its free memory back to the host, 56 MB in one write took
// 0.2 s where the same bytes in writes of a megabyte took 0.025 s.
inline constexpr size_t kWritePiece = size_t{1} << 20;

// Writes all count bytes at offset of the open file fd, in writes of at
// most kWritePiece bytes, going on after a short write or an interrupted
// one: 0, or the error that stopped it (ENOSPC for a file system that takes
// no more).
int writeAt(int fd, const void* bytes, size_t count, int64_t offset);

// Writes count bytes to the stream in writes of at most kWritePiece bytes:
// false when one of them fell short (the stream's error is set).
bool putBytes(std::FILE* f, const void* bytes, size_t count);

// Gives the open file fd its blocks for its first bytes bytes at once, its
// length then bytes (blocks not yet written read as zeros): the writes that
// follow fill blocks the file system has already found, where it would
// otherwise find them block by block as the writes arrive. A file system
// that cannot reserve blocks, or a disk without the room, leaves the
// finding to the writes, which then report what stops them; errno is kept.
void reserve(int fd, int64_t bytes);

// Asks the kernel to start writing count bytes at offset of the open file
// fd to the disk (count 0: up to the file's end), without waiting for it:
// the sync that puts the file on disk later finds less to wait for. The
// bytes are on disk only after that sync; a file or file system that cannot
// start its write-back (a pipe, a file system without it) is left as it is,
// which changes nothing of a write's or a sync's result.
void startWriteBack(int fd, int64_t offset, int64_t count);

// Replaces the target by a file of exactly the given bytes: begin, the
// bytes written, and commit in one. False after a failure, which left the
// target as it was.
bool writeFile(std::string_view target, std::string_view bytes);

// ---------------------------------------------------------------------------
// Files put on disk together. Each file put on disk alone waits for the
// disk once; an output time writes dozens of them. While a group is open,
// commit (and every other way a finished file is put in place, such as
// place below) leaves the finished file complete, closed and with its
// rights beside its target under its temporary name; settle then puts all
// of them on disk at once (each file synced on its own, side by side) and
// only then renames each over its target, in the order they were finished.
// The guarantee stays that of a single replacement: once settle has
// returned, each target is the new file, complete and on disk, or the old
// one. Until then the targets are the old files.

// Opens a group for its lifetime; groups nest, and the outermost one
// settles what is still pending when it ends.
class SyncGroup {
  public:
    SyncGroup();
    ~SyncGroup();
    SyncGroup(const SyncGroup&) = delete;
    SyncGroup& operator=(const SyncGroup&) = delete;
};
// Whether a group is open.
bool grouped();
// Puts the pending files on disk and in place. False when any of them
// failed (its target stays as it was; failedTarget names the first); the
// others are in place.
bool settle(std::string* failedTarget = nullptr);

// Files that only coordinate programs (markers) need not survive a crash:
// while an Unsynced object lives, commit puts its file in place at once and
// without waiting for the disk, also inside a group.
class Unsynced {
  public:
    Unsynced();
    ~Unsynced();
    Unsynced(const Unsynced&) = delete;
    Unsynced& operator=(const Unsynced&) = delete;
};

// Files that the writer reads back or changes before the group would settle
// (the work files of a contour job) must be there at once: while a Direct
// object lives, commit and place put each file on disk and in place at
// once, also inside a group.
class Direct {
  public:
    Direct();
    ~Direct();
    Direct(const Direct&) = delete;
    Direct& operator=(const Direct&) = delete;
};

// A file finished outside a replacement (closed, with its rights), put in
// place of the target: in a group, pending until settle; otherwise put on
// disk and renamed at once. False when that failed; the file is then gone
// and the target as it was.
bool place(const std::string& file, const std::string& target);

// The waits for the disk of this process so far: their count (each sync of
// a file or of a file system) and their seconds (benchmarks and tests).
// The run's clock table shows them under "disksync".
struct SyncWaits {
    int64_t count = 0;
    double seconds = 0.0;
};
SyncWaits syncWaits();

// The files this process has put in place (by commit, place or settle), so
// that a program can tell whether a step wrote anything and name what: the
// count so far, and the targets put in place after the count was mark (the
// most recent 256 of them at most), oldest first.
int64_t placedCount();
std::vector<std::string> placedSince(int64_t mark);

}  // namespace SAFEFILE
