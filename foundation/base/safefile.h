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
// stays exactly as it was. After the rename the folder is put on disk as
// well, so that a power failure cannot bring the old file back.
//
// Files that belong together (a shapefile's ".shp", ".shx" and ".dbf", the
// tables of one edit) are put in place as a set (FileSet): a program ended
// by anything, kill -9 and a power failure included, leaves the old set or
// the new set, once the next program has tidied the folder (tidyFolder).
// A temporary file or staging folder is held under an advisory lock
// (flock) for as long as its program works on it: what no live program
// holds is what a killed one left.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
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
    int lock = -1;          // descriptor holding the temporary file's advisory lock
    // Called once the replacement is over: true when the new file has the
    // target's name, false when it was given up or failed. Outside a group
    // commit calls it; in a group or set (below), where the rename waits,
    // the group's settle or the set's placing calls it after the renames
    // (false when the set is given up). For what must follow the file to
    // its name (an edit's table lock).
    std::function<void(bool placed)> whenPlaced;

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
// (an empty list clears them) and turns to variant 0; a descriptor must
// stay open until the notes are cleared. A signal has a note of each
// variant of what the program has done so far (variant 1: the program has
// put the set of files in place that it keeps back until its end), and the
// handler writes those of the variant setSignalNoteVariant gave last.
struct SignalNote {
    int signal = 0;
    std::vector<std::pair<int, std::string>> writes;  // descriptor and bytes
    int32_t variant = 0;
};
void setSignalNotes(std::vector<SignalNote> notes);
void setSignalNoteVariant(int32_t variant);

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

// The folder part of a path ("." when it names none).
std::string folderOf(std::string_view file);

// Puts the folder's entries on disk (the renames, new and removed files in
// it): a file renamed into place survives a power failure only once its
// folder is on disk. A file system that cannot sync a folder has nothing
// more to put there. False, with errno telling why, when the sync failed.
bool syncFolder(std::string_view folder);

// Holds the advisory lock that tells other programs a file or folder is in
// use: the descriptor (-1 when it cannot be opened or locked). A file made
// by name must be locked before anything is written into it.
int holdLock(const std::string& path);
// Releases a lock of holdLock (and closes its descriptor); -1 is nothing.
void releaseLock(int& lock);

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
// failed (its target stays as it was, and so do the other files of its
// set; failedTarget names the first, failedTargets all of them, errno tells
// why the first failed); the others are in place.
bool settle(std::string* failedTarget = nullptr, std::vector<std::string>* failedTargets = nullptr);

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

// Whether a file put in place now waits for the disk (no Unsynced object
// lives).
bool waitsForDisk();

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

// Removes the target (a file that must not stay beside the new ones): in a
// group, when the group settles, after the files finished before it are in
// place; otherwise at once, its folder then put on disk. A missing target
// counts as removed. False when it could not be removed.
bool removeFile(const std::string& target);

// Whether a finished file or a removal waits in an open group or set for
// the target (the last one given for it, symbolic links followed): file is
// then the finished file under its temporary name, to be read as the target
// will read once the group or set is placed, or empty when the target waits
// to be removed. A reader of what a set being prepared holds (a page that
// lists a file drawn with it) reads there.
bool waiting(const std::string& target, std::string& file);

// ---------------------------------------------------------------------------
// A set of files put in place together. While a FileSet lives, every file
// finished by commit or place (and every removeFile) belongs to it and waits
// beside its target, as in a group. place() then puts them on disk, notes
// the set in a journal beside the first target (".fileset.XXXXXX", itself
// on disk before the first rename), renames every file over its target and
// removes the journal: a program ended between the renames leaves the
// journal, and the next tidyFolder of that folder finishes the renames of
// the files still there (a target changed since stays as it is). When any
// file of the set cannot be put on disk, none is put in place: every
// target stays the old file. Inside a group the set waits for the group to
// settle, and settles as one set with it. A set given up (never placed) is
// removed with its files; the targets stay as they were.
class FileSet {
  public:
    FileSet();
    ~FileSet();
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;
    // False when the set could not be put in place (failedTarget names the
    // first file that failed; errno tells why); every target is then the
    // old file, unless a rename or removal itself failed midway: the set
    // then stays with its journal, and the next tidyFolder puts the rest in
    // place.
    bool place(std::string* failedTarget = nullptr);

  private:
    int32_t id_ = 0;
    bool placed_ = false;
};

// Files that a library writes by name (shapelib finds a table and its
// shapes by their file names): they are made under names of their own in a
// folder of their own beside the target folder (".staged.XXXXXX", locked
// while it lives) and moved into place only when complete, so that no
// reader ever finds one half-written and a failure leaves the files that
// were there before.
class StagingFolder {
  public:
    StagingFolder() = default;
    // Removes the folder with every file still in it.
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // Creates the folder in the folder of the file given; false (errno
    // telling why) when it cannot.
    bool create(std::string_view besideFile);
    bool created() const { return !folder_.empty(); }
    // Removes the folder with every file still in it now; it can be
    // created again.
    void remove();
    // The path in the folder of a file name (without folder).
    std::string path(std::string_view name) const;
    // Moves the staged file of that name over the target file: the
    // permission bits of the target (when there is one) given, its data put
    // on disk and renamed (over the file a symbolic link leads to, the link
    // staying a link); in a group or a set (above), it waits beside the
    // target for the group or set to be placed. False when any step fails;
    // the target is then as before.
    bool publish(std::string_view name, const std::string& file);

  private:
    std::string folder_;
    int lock_ = -1;
};

// What a killed program left in the folder, put right: the journals of
// file sets whose program is gone are finished (see FileSet), then the
// temporary files that no live program holds are removed: files named as
// begin names them ("<name>.<ext>.XXXXXX"; with plainNames, as in a folder
// of saved arrays, also "<name>.XXXXXX"), staging folders (".staged.XXXXXX",
// with what is in them; a symbolic link of such a name goes itself, never
// what it leads to), the journals' own temporary files, and the files that
// earlier versions of the pit-lake coupling wrote under
// "<stem>_writing_<pid>_<n>.shp|.shx|.dbf" for a process that has ended.
// The user's own files are never touched: only these names, and only what
// no live program holds. The number of files and folders removed or put
// in place.
int32_t tidyFolder(std::string_view folder, bool plainNames = false);
// Whether a file's name (without folder) is one that begin gives its
// temporary files ("<name>.<ext>.XXXXXX"; with plainNames also
// "<name>.XXXXXX").
bool temporaryName(std::string_view name, bool plainNames);
// tidyFolder on the folder and on each folder directly in it (not those
// reached through a link, nor staging folders, which go as a whole).
int32_t tidyFolderAndBelow(std::string_view folder, bool plainNames = false);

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
