// One edit of a table at a time: the lock of a table between two
// processes (an edit that waits for another and then reads what it left, an
// edit refused after the wait with a message naming the table and the
// other process, shared reading), the dBase layer's replacement that
// refuses a table another program holds or has replaced since it was
// read, tables behind symbolic links, and the lock of the project that the
// tool box shares with other tool boxes but never with a run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/base/fixedtext.h"
#include "foundation/base/runlock.h"
#include "foundation/base/safefile.h"
#include "foundation/dbase/tablelock.h"
#include "tests/support/dbase_fixture.h"
#include "tests/support/second_process.h"

namespace {

namespace fs = std::filesystem;
using dbtest::Field;

const std::vector<Field> kFields = {{"NAME", 'C', 8}, {"VALUE", 'N', 6}};

class TableLock : public dbtest::DbaseTest {
  protected:
    void SetUp() override {
        DbaseTest::SetUp();
        table_ = path("gauges.dbf");
        write(table_, {"first", "second"});
    }
    void TearDown() override {
        TABLELOCK::testing::waiting = nullptr;
        TABLELOCK::testing::taken = nullptr;
        DbaseTest::TearDown();
    }
    static void write(const std::string& file, const std::vector<std::string>& names) {
        dbtest::Table t{kFields, {}};
        for (const auto& n : names) t.records.push_back(dbtest::record(kFields, {n, "1"}));
        const auto bytes = dbtest::tableBytes(t);
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // The names of the table's records.
    static std::vector<std::string> names(const std::string& file) {
        std::vector<std::string> out;
        int32_t status = 0;
        DBASE::DBOPEN(file, status);
        if (status != 0) return out;
        std::string text;
        bool end = false;
        while (!end) {
            DBASE::DBREADL(text, end, status);
            if (status != 0) break;
            out.push_back(FIXEDTEXT::trimRight(text.substr(0, 8)));
        }
        return out;
    }
    // An edit as the tools make one: the record of the given place gets
    // the name, the table replaced when the pass is complete.
    static int32_t rename(const std::string& file, int32_t place, const std::string& name) {
        return dbtest::editRecord(file, place, FIXEDTEXT::fit(name, 8));
    }
    // The body of another process that takes the table's lock in the mode
    // (exit 2 when it cannot), tells 'L' and holds the lock until it is
    // told to end.
    std::function<int(const SecondProcess::Channel&)> holdsTheLock(TABLELOCK::Mode mode, const char* who) const {
        const std::string table = table_;
        return [table, mode, who](const SecondProcess::Channel& channel) {
            TABLELOCK::Lock lock;
            int32_t status = 0;
            if (!lock.take(table, mode, who, status)) return 2;
            channel.tell('L');
            channel.await();
            return 0;
        };
    }
    std::string table_;
};

// The other process takes the lock and holds it until it is told to make
// its edit; the edit here waits for it and then works on the table the
// other process left: both edits are kept.
TEST_F(TableLock, AnEditWaitsForAnotherProcesssEditAndKeepsIt) {
    SecondProcess other([&](const SecondProcess::Channel& channel) {
        TABLELOCK::Lock lock;
        int32_t status = 0;
        if (!lock.take(table_, TABLELOCK::Mode::Edit, "other", status)) return 2;
        channel.tell('L');
        channel.await();
        return rename(table_, 1, "theirs") == 0 ? 0 : 3;
    });
    ASSERT_EQ(other.await(), 'L');
    static const SecondProcess* waitingFor = nullptr;
    waitingFor = &other;
    // The edit here begins to wait: the other one may go on now.
    TABLELOCK::testing::waiting = [](const std::string&) { waitingFor->tell('G'); };
    TABLELOCK::Lock lock;
    int32_t status = 0;
    ASSERT_TRUE(lock.take(table_, TABLELOCK::Mode::Edit, "here", status));
    EXPECT_EQ(other.end(), 0);
    ASSERT_EQ(rename(table_, 2, "ours"), 0);
    lock.release();
    EXPECT_EQ(names(table_), (std::vector<std::string>{"theirs", "ours"}));
    // The wait was told of, with the other process and the table.
    EXPECT_NE(console().find("Information: Another program (process"), std::string::npos) << console();
    EXPECT_NE(console().find("gauges.dbf"), std::string::npos);
    EXPECT_EQ(files(), std::vector<std::string>{"gauges.dbf"});
}

// An edit that the other program's outlasts the wait, or that the user
// chooses not to wait for, is refused: DBOPEN 100 with the other process
// and the table; the table stays as the other program has it.
TEST_F(TableLock, AnEditIsRefusedWithTheTableAndTheOtherProcess) {
    SecondProcess other(holdsTheLock(TABLELOCK::Mode::Edit, "other"));
    ASSERT_EQ(other.await(), 'L');
    const std::string before = fileContent(table_);
    const std::string process = std::to_string(other.pid()) + ") is editing the table;";
    struct Case {
        const char* what;
        bool ask, answer;
    };
    for (const Case c : {Case{"the wait ends", false, false}, Case{"the user does not wait", true, false}}) {
        SCOPED_TRACE(c.what);
        console_.take();
        TABLELOCK::WAIT.limitSeconds = 0.0;
        static bool asked = false;
        asked = false;
        TABLELOCK::useDialect({nullptr, nullptr,
                               c.ask ? +[](std::string_view, int64_t) {
                                   asked = true;
                                   return false;
                               }
                                     : nullptr});
        TABLELOCK::Lock lock;
        int32_t status = 0;
        EXPECT_FALSE(lock.take(table_, TABLELOCK::Mode::Edit, "tooledit", status));
        EXPECT_GT(status, 0);
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(asked, c.ask);
        const std::string shown = console();
        EXPECT_NE(shown.find("Error: Another program (process"), std::string::npos) << shown;
        EXPECT_NE(shown.find(process), std::string::npos) << shown;
        EXPECT_NE(shown.find("gauges.dbf"), std::string::npos) << shown;
        EXPECT_EQ(traceback().back(), "TOOLEDIT");
    }
    EXPECT_EQ(fileContent(table_), before);
    other.tell('E');
    EXPECT_EQ(other.end(), 0);
}

// The layer's replacement of a table takes the lock for itself when the
// edit holds none: a table another program edits is not replaced, and a
// table replaced since it was read is not replaced either.
TEST_F(TableLock, TheLayerReplacesNoTableThatAnotherProgramEdits) {
    {
        SecondProcess other(holdsTheLock(TABLELOCK::Mode::Edit, "other"));
        ASSERT_EQ(other.await(), 'L');
        const std::string before = fileContent(table_);
        EXPECT_GT(rename(table_, 1, "lost"), 0);
        const std::string shown = console();
        EXPECT_NE(shown.find("Error: Another program (process"), std::string::npos) << shown;
        EXPECT_NE(shown.find(std::to_string(other.pid()) + ") is editing the table;"), std::string::npos) << shown;
        EXPECT_EQ(fileContent(table_), before);
        EXPECT_EQ(files(), std::vector<std::string>{"gauges.dbf"});
        other.tell('E');
        EXPECT_EQ(other.end(), 0);
    }
    // Read here, replaced by another program (a new file renamed over it)
    // before this edit is written.
    console_.take();
    int32_t status = 0;
    DBASE::DBOPEN(table_, status);
    ASSERT_EQ(status, 0);
    write(path("theirs.tmp"), {"first", "theirs"});
    fs::rename(path("theirs.tmp"), table_);
    std::string text;
    bool end = false, changed = false;
    for (int32_t k = 0; status == 0 && !end; ++k) {
        DBASE::DBUPDATL(text, changed, end, status);
        changed = k == 0;
        if (changed) text.replace(0, 8, FIXEDTEXT::fit("ours", 8));
    }
    EXPECT_GT(status, 0);
    // The refused replacement leaves nothing open: the table opens again
    // at once, as after a close.
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    int32_t again = 0;
    DBASE::DBOPEN(table_, again);
    EXPECT_EQ(again, 0) << console();
    DBASE::DBDISCARD();
    EXPECT_NE(console().find("Error: Another program has changed the table since it was read;"), std::string::npos)
        << console();
    EXPECT_EQ(names(table_), (std::vector<std::string>{"first", "theirs"}));
    EXPECT_EQ(files(), std::vector<std::string>{"gauges.dbf"});
}

// Readers that must not see a table between the steps of an edit share
// its lock with each other, and an edit waits for them.
TEST_F(TableLock, ReadersShareTheLockAndKeepEditsOut) {
    SecondProcess reader(holdsTheLock(TABLELOCK::Mode::Read, "reader"));
    ASSERT_EQ(reader.await(), 'L');
    TABLELOCK::WAIT.limitSeconds = 0.0;
    int32_t status = 0;
    {
        TABLELOCK::Lock read;
        EXPECT_TRUE(read.take(table_, TABLELOCK::Mode::Read, "here", status));
    }
    TABLELOCK::Lock edit;
    EXPECT_FALSE(edit.take(table_, TABLELOCK::Mode::Edit, "here", status));
    reader.tell('E');
    EXPECT_EQ(reader.end(), 0);
    EXPECT_TRUE(edit.take(table_, TABLELOCK::Mode::Edit, "here", status));
}

// Locks of one table within one process are counted: an edit inside
// another holds the same lock, which goes with the last of them. A linked
// table is locked and written where its link points, the link staying a
// link; a table not there yet is locked as nothing.
TEST_F(TableLock, LocksWithinOneProcessLinksAndMissingTables) {
    fs::create_directories(path("shared"));
    const std::string real = path("shared/real.dbf");
    fs::rename(table_, real);
    fs::create_symlink(real, table_);
    int32_t status = 0;
    {
        TABLELOCK::Lock outer, inner;
        ASSERT_TRUE(outer.take(table_, TABLELOCK::Mode::Edit, "outer", status));
        EXPECT_TRUE(TABLELOCK::heldHere(real));
        ASSERT_TRUE(inner.take(real, TABLELOCK::Mode::Edit, "inner", status));
        ASSERT_EQ(rename(table_, 1, "linked"), 0);
        inner.release();
        // The lock went with the name to the new file: another program
        // finds the table held still.
        EXPECT_TRUE(TABLELOCK::heldHere(table_));
        SecondProcess third([&](const SecondProcess::Channel&) {
            TABLELOCK::reset();  // the locks of this process are not the copy's
            TABLELOCK::WAIT.limitSeconds = 0.0;
            TABLELOCK::Lock lock;
            int32_t st = 0;
            return lock.take(table_, TABLELOCK::Mode::Edit, "third", st) ? 2 : 0;
        });
        EXPECT_EQ(third.end(), 0);
    }
    EXPECT_FALSE(TABLELOCK::heldHere(table_));
    EXPECT_TRUE(fs::is_symlink(table_));
    EXPECT_EQ(names(real), (std::vector<std::string>{"linked", "second"}));
    // The lock of the replaced file is free for another process.
    SecondProcess other([&](const SecondProcess::Channel&) {
        TABLELOCK::WAIT.limitSeconds = 0.0;
        TABLELOCK::Lock lock;
        int32_t st = 0;
        return lock.take(real, TABLELOCK::Mode::Edit, "other", st) ? 0 : 2;
    });
    EXPECT_EQ(other.end(), 0);

    TABLELOCK::Lock none;
    EXPECT_TRUE(none.take(path("new.dbf"), TABLELOCK::Mode::Edit, "new", status));
    EXPECT_TRUE(TABLELOCK::heldHere(path("new.dbf")));
    EXPECT_FALSE(fs::exists(path("new.dbf")));
}

// Whether a descriptor of its own (as another program opens the table)
// gets the exclusive lock of the file the path names now; the lock it got
// is given up again.
bool lockableElsewhere(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool got = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const int why = errno;
    ::close(fd);
    EXPECT_TRUE(got || why == EWOULDBLOCK) << file << ": " << why;
    return got;
}

// The edit of two tables replaced together (the tables of one edit in a
// file set, or in a group of files put on disk together): the replacements
// wait for the set, and the edit's lock goes to each new file only when it
// has the table's name. After the set is in place another program finds
// both new tables held until the edit ends, and then free; a table
// replaced on its own moves the lock at once.
TEST_F(TableLock, TheEditsLockMovesWithTheSetOfTablesReplacedTogether) {
    enum class Together { Alone, FileSet, Group };
    const struct Case {
        const char* what;
        Together together;
    } cases[] = {{"each table alone", Together::Alone},
                 {"in one file set", Together::FileSet},
                 {"in one group", Together::Group}};
    const std::string second = path("levels.dbf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(table_, {"first", "second"});
        write(second, {"upper", "lower"});
        {
            TABLELOCK::Lock one, two;
            int32_t status = 0;
            ASSERT_TRUE(one.take(table_, TABLELOCK::Mode::Edit, "one", status));
            ASSERT_TRUE(two.take(second, TABLELOCK::Mode::Edit, "two", status));
            struct stat before {};
            ASSERT_EQ(::stat(table_.c_str(), &before), 0);
            if (c.together == Together::FileSet) {
                SAFEFILE::FileSet set;
                ASSERT_EQ(rename(table_, 2, "edited"), 0);
                ASSERT_EQ(rename(second, 1, "raised"), 0);
                // Nothing is in place before the set is.
                EXPECT_EQ(names(table_), (std::vector<std::string>{"first", "second"}));
                ASSERT_TRUE(set.place());
            } else if (c.together == Together::Group) {
                SAFEFILE::SyncGroup group;
                ASSERT_EQ(rename(table_, 2, "edited"), 0);
                ASSERT_EQ(rename(second, 1, "raised"), 0);
                ASSERT_TRUE(SAFEFILE::settle());
            } else {
                ASSERT_EQ(rename(table_, 2, "edited"), 0);
                ASSERT_EQ(rename(second, 1, "raised"), 0);
            }
            struct stat after {};
            ASSERT_EQ(::stat(table_.c_str(), &after), 0);
            EXPECT_NE(after.st_ino, before.st_ino);  // a new file has the name
            EXPECT_EQ(names(table_), (std::vector<std::string>{"first", "edited"}));
            EXPECT_EQ(names(second), (std::vector<std::string>{"raised", "lower"}));
            EXPECT_TRUE(TABLELOCK::heldHere(table_));
            EXPECT_TRUE(TABLELOCK::heldHere(second));
            EXPECT_FALSE(lockableElsewhere(table_));
            EXPECT_FALSE(lockableElsewhere(second));
        }
        EXPECT_FALSE(TABLELOCK::heldHere(table_));
        EXPECT_TRUE(lockableElsewhere(table_));
        EXPECT_TRUE(lockableElsewhere(second));
    }
}

// Only edits of the tables the program counts for the project hold its
// lock of the project: begun with the first of them, also inside an edit
// of another table, and given up with the last of them; the layer's own
// replacement of a table counts the same way, by the table's name (a link
// by its own place).
TEST_F(TableLock, OnlyTheProjectsTablesHoldTheProjectsLock) {
    static std::vector<std::string> calls;
    calls.clear();
    TABLELOCK::useDialect({+[](std::string_view table, int32_t&) {
                               calls.push_back("begin " + fs::path(table).filename().string());
                               return true;
                           },
                           +[] { calls.push_back("end"); }, nullptr,
                           +[](std::string_view table) { return fs::path(table).filename().string() != "result.dbf"; }});
    const std::string result = path("result.dbf");
    write(result, {"first"});
    int32_t status = 0;
    {
        TABLELOCK::Lock outer, inner, again;
        ASSERT_TRUE(outer.take(result, TABLELOCK::Mode::Edit, "outer", status));
        EXPECT_TRUE(calls.empty());
        ASSERT_TRUE(inner.take(table_, TABLELOCK::Mode::Edit, "inner", status));
        ASSERT_TRUE(again.take(path("other.dbf"), TABLELOCK::Mode::Edit, "again", status));
        EXPECT_EQ(calls, (std::vector<std::string>{"begin gauges.dbf"}));
        inner.release();
        EXPECT_EQ(calls.size(), 1u);
        again.release();
        EXPECT_EQ(calls, (std::vector<std::string>{"begin gauges.dbf", "end"}));
    }
    EXPECT_EQ(calls.size(), 2u);
    calls.clear();
    ASSERT_EQ(rename(result, 1, "plain"), 0);
    EXPECT_TRUE(calls.empty());
    fs::create_symlink(result, path("linked.dbf"));
    ASSERT_EQ(rename(path("linked.dbf"), 1, "linked"), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin linked.dbf", "end"}));
    EXPECT_EQ(names(result), (std::vector<std::string>{"linked"}));
}

// The lock of the project: tool boxes share it for their edits, an engine
// takes it alone for its run. A run finds the edits of a tool box (and
// which process makes them), an edit finds the run; the last holder
// removes the lock file.
TEST_F(TableLock, TheProjectLockOfEditsAndRuns) {
    const std::string folder = path("");
    const std::string lockFile = path(RUNLOCK::kFileName);
    int64_t holder = 0;
    std::string file;
    SecondProcess toolbox([&](const SecondProcess::Channel& channel) {
        int64_t h = 0;
        std::string p;
        if (RUNLOCK::share(folder, h, p) != RUNLOCK::Outcome::Taken) return 2;
        channel.tell('S');
        channel.await();
        RUNLOCK::unshare();
        channel.tell('U');
        channel.await();
        return 0;
    });
    ASSERT_EQ(toolbox.await(), 'S');
    SecondProcess engine([&](const SecondProcess::Channel&) {
        int64_t h = 0;
        std::string p;
        const RUNLOCK::Outcome o = RUNLOCK::acquire(folder, h, p);
        return o == RUNLOCK::Outcome::Edited ? (h == 0 ? 4 : 0) : 3;
    });
    EXPECT_EQ(engine.end(), 0);
    // A second tool box edits beside the first.
    EXPECT_EQ(RUNLOCK::share(folder, holder, file), RUNLOCK::Outcome::Taken);
    EXPECT_EQ(RUNLOCK::shares(), 1);
    RUNLOCK::unshare();
    EXPECT_TRUE(fs::exists(lockFile));  // the other tool box still edits
    toolbox.tell('U');
    ASSERT_EQ(toolbox.await(), 'U');
    EXPECT_FALSE(fs::exists(lockFile));
    toolbox.tell('E');
    EXPECT_EQ(toolbox.end(), 0);

    // A run: the edit finds it and names its process.
    SecondProcess run([&](const SecondProcess::Channel& channel) {
        int64_t h = 0;
        std::string p;
        if (RUNLOCK::acquire(folder, h, p) != RUNLOCK::Outcome::Taken) return 2;
        channel.tell('R');
        channel.await();
        RUNLOCK::release();
        return 0;
    });
    ASSERT_EQ(run.await(), 'R');
    EXPECT_EQ(RUNLOCK::share(folder, holder, file), RUNLOCK::Outcome::Held);
    EXPECT_EQ(holder, run.pid());
    EXPECT_EQ(RUNLOCK::shares(), 0);
    run.tell('E');
    EXPECT_EQ(run.end(), 0);
    EXPECT_EQ(RUNLOCK::share(folder, holder, file), RUNLOCK::Outcome::Taken);
    RUNLOCK::unshare();
    EXPECT_FALSE(fs::exists(lockFile));
}

}  // namespace
