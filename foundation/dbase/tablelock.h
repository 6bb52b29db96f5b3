// The lock of a user's table for an edit: one edit of a table at a time,
// in whichever program or tool it is made.
//
// An edit reads a table, changes it and puts the new table in its place
// through the safe replacement; a second edit that read the table before
// the first one replaced it would put back what the first one changed. So
// every edit holds an advisory lock on the table (flock, exclusive) from
// before its first read to after the replacement; a second edit waits for
// it or is refused with a message that names the table. A reader that must
// not see a table between the steps of an edit (a list read in several
// passes) holds the lock shared.
//
// The lock is taken on the file the path names, symbolic links followed (a
// linked table is edited through its link). The replacement puts a new
// file under the name, so a lock taken on a file that was replaced while
// the lock was awaited is let go and taken again on the new file. Within
// one process the locks of one table are counted: an edit inside another
// of the same table holds the same lock. A table that does not exist yet
// has nothing to lose and no lock; its edit still counts for the project
// (beginEdits below).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TABLELOCK {

enum class Mode {
    Edit,  // exclusive: the table is read, changed and replaced
    Read,  // shared: the table is read in several steps, never between an edit's steps
};

// A program's way with the locks: the tool box holds the project's lock
// (runlock.h) while it edits a table that an engine reads and asks before
// it waits.
struct Dialect {
    // Called before the first edit lock that counts for the project while
    // this process holds none: false after its message (status positive)
    // refuses the edit.
    bool (*beginEdits)(std::string_view table, int32_t& status) = nullptr;
    // Called when the last edit lock of this process that counts for the
    // project is given up.
    void (*endEdits)() = nullptr;
    // Asked when another program holds the table (holder its process, 0
    // when unknown): true waits for its edit to end, false refuses this one.
    // Unset: the edit waits, after DBOPEN 101.
    bool (*askWait)(std::string_view table, int64_t holder) = nullptr;
    // Whether an edit of the table counts for the project (its lock of the
    // project is held for it): unset, every edit counts.
    bool (*forProject)(std::string_view table) = nullptr;
};
void useDialect(const Dialect& dialect);

// How long an edit waits for another program's edit of the table: one look
// per step; after the limit it is refused.
struct WaitSettings {
    int32_t stepMilliseconds = 50;
    double limitSeconds = 120.0;
};
extern WaitSettings WAIT;

// One lock of one table, held until release() or the end of the object.
class Lock {
  public:
    Lock() = default;
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    // Takes the lock of the table. False, with a positive status after the
    // message and the routine on the traceback, when the edit is refused:
    // DBOPEN 100 (another program held the table beyond the wait, or the
    // user chose not to wait) or the dialect's own. A table that cannot be
    // opened is not locked and true is returned: the edit's own reading
    // says why it cannot be read.
    bool take(std::string_view table, Mode mode, std::string_view routine, int32_t& status);
    // For the writer of a table that holds no lock of an edit of its own
    // (the dBase layer, at the replacement of a table): the lock taken
    // without a wait and without a message of its own. Held (holder set,
    // 0 when unknown) when another program holds the table; Refused after
    // the dialect's message (status positive, the routine on the
    // traceback).
    enum class Outcome { Taken, Held, Refused };
    Outcome takeAtOnce(std::string_view table, int64_t& holder, std::string_view routine, int32_t& status);
    // Gives the lock up (nothing when none is held).
    void release();
    bool held() const { return entry_ >= 0; }

  private:
    bool beginEdits(const std::string& path, std::string_view routine, int32_t& status);
    void endEdits();
    bool count(int64_t entry, Mode mode, const std::string& path);
    int64_t entry_ = -1;
    Mode mode_ = Mode::Edit;
    bool project_ = false;  // this edit holds the project's lock (beginEdits)
};

// For a writer that puts a new file in place of a table this process holds
// locked: the new file is locked before it takes the table's name, so that
// no other program finds the name unlocked in between, and the lock moves
// to it once it has the name (the old file's lock then goes). Nothing
// happens for a table this process holds no edit lock of.
class Handover {
  public:
    // heldLock: the descriptor of the safe replacement that holds the new
    // file's exclusive lock; the handover shares that lock (a second lock
    // would be refused by it) for as long as it lives.
    Handover(std::string_view table, int heldLock);
    ~Handover();
    Handover(const Handover&) = delete;
    Handover& operator=(const Handover&) = delete;
    // Once the new file has the table's name (after the commit of the
    // replacement, or in a set of files replaced together after the set
    // is in place: SAFEFILE::Replacement::whenPlaced): the lock moves to
    // the new file when the table's name names it; otherwise the new
    // file's lock goes with the handover.
    void placed();

  private:
    std::string table_;
    int fd_ = -1;
    int64_t entry_ = -1;
};

// What a table's file was when an edit read it, so that the edit can tell
// at its writing whether another program has replaced or changed the table
// since (an edit that reads a table long before it writes it back, with
// the user at work in between, holds no lock meanwhile).
struct Stamp {
    bool known = false;  // the file could be looked at
    uint64_t device = 0, inode = 0;
    int64_t size = 0, seconds = 0, nanoseconds = 0;
};
Stamp stampOf(std::string_view table);
// True when the table is still the file of the stamp (a stamp not known
// says nothing against it); else DBOPEN 102 ("Another program has changed
// the table since it was read"), status positive and the routine on the
// traceback.
bool unchangedSince(std::string_view table, const Stamp& stamp, std::string_view routine, int32_t& status);

// True when this process holds an edit lock on the file the path names.
bool heldHere(std::string_view table);

// The process that holds a lock on the file (from the system's list of
// locks), 0 when it cannot be told.
int64_t holderOf(std::string_view table);

// Gives every lock of this process up (tests).
void reset();

namespace testing {
// Called, when set, with the table's path when this process has taken the
// lock of a table, and when an edit begins to wait for another program's.
extern void (*taken)(const std::string& table);
extern void (*waiting)(const std::string& table);
}  // namespace testing

}  // namespace TABLELOCK
