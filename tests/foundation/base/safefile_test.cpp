// The safe replacement of a file: written beside the target, put in place
// only when complete, with the target's rights, through symbolic links, and
// never leaving a temporary file behind.
#include "foundation/base/safefile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/failed_write.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"

namespace fs = std::filesystem;

namespace {

class SafeFile : public ::testing::Test {
  protected:
    void SetUp() override { UNITS::reset(); }
    void TearDown() override { UNITS::reset(); }
    std::string path(const std::string& name) const { return folder_.file(name); }
    std::vector<std::string> entries() const { return folder_.entries(); }

    // Replaces the target by the bytes; the commit's result.
    static bool replace(const std::string& target, const std::string& bytes) {
        SAFEFILE::Replacement r;
        if (!SAFEFILE::begin(target, false, r)) return false;
        std::fwrite(bytes.data(), 1, bytes.size(), UNITS::handle(r.unit));
        return SAFEFILE::commit(r);
    }
    static mode_t mode(const std::string& file) {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return st.st_mode & 07777;
    }

    TestFolder folder_{"safefile"};
};

TEST_F(SafeFile, TheTargetChangesOnlyWhenTheReplacementIsComplete) {
    const std::string target = path("t.txt");
    writeContent(target, "the old content, longer than the new");
    SAFEFILE::Replacement r;
    ASSERT_TRUE(SAFEFILE::begin(target, false, r));
    EXPECT_EQ(fs::path(r.temporary).parent_path(), fs::path(target).parent_path());
    std::fputs("new", UNITS::handle(r.unit));
    std::fflush(UNITS::handle(r.unit));
    EXPECT_EQ(fileContent(target), "the old content, longer than the new");
    ASSERT_TRUE(SAFEFILE::commit(r));
    EXPECT_EQ(fileContent(target), "new");
    EXPECT_FALSE(r.active());
    EXPECT_FALSE(UNITS::connected(r.unit));
    EXPECT_EQ(entries(), std::vector<std::string>{"t.txt"});

    // Given up, it leaves the target as it was and nothing beside it.
    ASSERT_TRUE(SAFEFILE::begin(target, false, r));
    const int32_t unit = r.unit;
    std::fputs("other", UNITS::handle(r.unit));
    SAFEFILE::discard(r);
    EXPECT_FALSE(UNITS::connected(unit));
    EXPECT_EQ(fileContent(target), "new");
    EXPECT_EQ(entries(), std::vector<std::string>{"t.txt"});
}

TEST_F(SafeFile, AFailedWriteLeavesTheTarget) {
    const std::string target = path("t.bin");
    writeContent(target, "old");
    expectFailedWriteKeepsFile("write beyond the limit", target, 4096,
                               [&] { return replace(target, std::string(100000, 'x')) ? 0 : 1; });
    // The same for a file that did not exist.
    expectFailedWriteKeepsFile("new file beyond the limit", path("new.bin"), 4096,
                               [&] { return replace(path("new.bin"), std::string(100000, 'x')) ? 0 : 1; });
}

TEST_F(SafeFile, TargetsThatCannotBeReplacedStartNothing) {
    fs::create_directories(path("folder"));
    SAFEFILE::Replacement r;
    for (const std::string& target : {path("folder"), path("no/such/t.txt"), std::string()}) {
        EXPECT_FALSE(SAFEFILE::begin(target, false, r)) << target;
        EXPECT_FALSE(r.active());
    }
    EXPECT_TRUE(fs::is_empty(path("folder")));
    EXPECT_EQ(entries(), std::vector<std::string>{"folder"});
}

// A link is followed to the file it names (also through a chain of relative
// links); the file is replaced and the links stay links.
TEST_F(SafeFile, LinksAreFollowedAndStay) {
    fs::create_directories(path("real"));
    writeContent(path("real/t.txt"), "old");
    fs::create_symlink("real/t.txt", path("first"));
    fs::create_symlink("first", path("second"));
    EXPECT_EQ(SAFEFILE::linkTarget(path("second")), path("real/t.txt"));
    ASSERT_TRUE(replace(path("second"), "new"));
    EXPECT_TRUE(fs::is_symlink(path("first")));
    EXPECT_TRUE(fs::is_symlink(path("second")));
    EXPECT_EQ(fileContent(path("real/t.txt")), "new");
    EXPECT_EQ(entries(), (std::vector<std::string>{"first", "real", "second"}));
    EXPECT_EQ(folderEntries(path("real")), std::vector<std::string>{"t.txt"});
}

TEST_F(SafeFile, ReplacedFilesKeepTheirModeAndNewFilesGetTheUsualOne) {
    const std::string target = path("t.txt");
    writeContent(target, "old");
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(replace(target, "new"));
    EXPECT_EQ(mode(target), 0640u);
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(replace(path("fresh.txt"), "new"));
    ::umask(mask);
    EXPECT_EQ(mode(path("fresh.txt")), 0644u);
}

TEST_F(SafeFile, ReplacedFilesKeepTheirOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a run as root may write another user's file";
    const std::string target = path("owned.txt");
    writeContent(target, "old");
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(replace(target, "new"));
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

// For a user without rights on a read-only file (a run as root gives them up
// in a child process): a writer that asks for a writable target is refused,
// one that does not replaces the file, which keeps its mode.
TEST_F(SafeFile, ReadOnlyTargets) {
    const std::string target = path("ro.txt");
    writeContent(target, "old");
    ::chmod(target.c_str(), 0444);
    fs::permissions(folder_.path(), fs::perms::all);
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(100);
            int failures = 0;
            SAFEFILE::Replacement r;
            if (SAFEFILE::begin(target, true, r)) failures |= 1;
            if (fileContent(target) != "old") failures |= 2;
            if (!replace(target, "new")) failures |= 4;
            std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(fileContent(target), "new");
    EXPECT_EQ(mode(target), 0444u);
    EXPECT_EQ(entries(), std::vector<std::string>{"ro.txt"});
}

// A run that ends before a replacement is finished leaves the target as it
// was and no temporary file.
TEST_F(SafeFile, ARunEndingMidwayLeavesNoTemporaryFile) {
    const std::string target = path("t.txt");
    writeContent(target, "old");
    EXPECT_EXIT(
        {
            SAFEFILE::Replacement first;
            SAFEFILE::Replacement second;
            SAFEFILE::begin(target, false, first);
            SAFEFILE::begin(path("other.txt"), false, second);
            std::fputs("new", UNITS::handle(first.unit));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(fileContent(target), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"t.txt"});
}

// A program ended by one of the ending signals, in the middle of a
// replacement, with a folder of staged files registered and in a group with
// a finished file waiting for its turn: the targets are as they were, no
// temporary file or folder is left, the note of that signal (not another's)
// is written, and the signal ends the program as it would have.
TEST_F(SafeFile, AProgramEndedByASignalLeavesTheTargetsAndItsNote) {
    for (const int signal : SAFEFILE::endingSignals()) {
        const std::string where = "signal " + std::to_string(signal);
        for (const std::string& name : entries()) fs::remove_all(path(name));
        const std::string target = path("t.txt"), waiting = path("w.txt"), note = path("note.txt");
        writeContent(target, "old");
        writeContent(waiting, "old");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int fd = ::open(note.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            std::vector<SAFEFILE::SignalNote> notes;
            for (const int s : SAFEFILE::endingSignals())
                notes.push_back(SAFEFILE::SignalNote{s, {{fd, "ended by " + std::to_string(s) + "\n"}}});
            SAFEFILE::setSignalNotes(notes);
            const std::string staging = path(".staged.abcdef");
            fs::create_directory(staging);
            SAFEFILE::removeFolderAtExit(staging);
            for (int k = 0; k < 300; ++k) writeContent(staging + "/f" + std::to_string(k), "staged");
            SAFEFILE::SyncGroup group;
            SAFEFILE::Replacement grouped;
            SAFEFILE::begin(waiting, false, grouped);
            std::fputs("new", UNITS::handle(grouped.unit));
            SAFEFILE::commit(grouped);  // waits for the group
            SAFEFILE::Replacement open;
            SAFEFILE::begin(target, false, open);
            std::fputs("new", UNITS::handle(open.unit));
            std::fflush(UNITS::handle(open.unit));
            ::kill(::getpid(), signal);
            ::_exit(3);
        }
        int childStatus = 0;
        ASSERT_EQ(::waitpid(child, &childStatus, 0), child) << where;
        ASSERT_TRUE(WIFSIGNALED(childStatus)) << where;
        EXPECT_EQ(WTERMSIG(childStatus), signal) << where;
        EXPECT_EQ(fileContent(target), "old") << where;
        EXPECT_EQ(fileContent(waiting), "old") << where;
        EXPECT_EQ(fileContent(note), "ended by " + std::to_string(signal) + "\n") << where;
        EXPECT_EQ(entries(), (std::vector<std::string>{"note.txt", "t.txt", "w.txt"})) << where;
    }
}

TEST_F(SafeFile, CopiesAreWholeOrExactlyTheBytesAskedFor) {
    writeContent(path("src"), "0123456789");
    bool sourceFailed = true;
    ASSERT_TRUE(SAFEFILE::copyFile(path("src"), path("all"), -1, false, sourceFailed));
    EXPECT_FALSE(sourceFailed);
    EXPECT_EQ(fileContent(path("all")), "0123456789");
    ASSERT_TRUE(SAFEFILE::copyFile(path("src"), path("head"), 4, false, sourceFailed));
    EXPECT_EQ(fileContent(path("head")), "0123");
    ASSERT_TRUE(SAFEFILE::copyFile(path("src"), path("none"), 0, false, sourceFailed));
    EXPECT_EQ(fileContent(path("none")), "");

    // Which side failed: a source too short or missing, or a target that
    // cannot be written; the target stays as it was.
    struct Case {
        const char* what;
        std::string source, target;
        int64_t limit;
        bool sourceFails;
    };
    const Case cases[] = {{"short source", path("src"), path("head"), 11, true},
                          {"missing source", path("absent"), path("head"), -1, true},
                          {"folder as source", folder_.path().string(), path("head"), -1, true},
                          {"target in a missing folder", path("src"), path("no/head"), -1, false}};
    for (const Case& c : cases) {
        sourceFailed = !c.sourceFails;
        EXPECT_FALSE(SAFEFILE::copyFile(c.source, c.target, c.limit, false, sourceFailed)) << c.what;
        EXPECT_EQ(sourceFailed, c.sourceFails) << c.what;
    }
    EXPECT_EQ(fileContent(path("head")), "0123");
    EXPECT_EQ(entries(), (std::vector<std::string>{"all", "head", "none", "src"}));
}

}  // namespace

// Files of a group: complete and closed beside their targets until the
// group settles, the targets the old files until then; then one sync for
// the file system they share and every target the new file, in the order
// they were finished (the second replacement of a target wins). Nothing is
// left beside the targets.
TEST_F(SafeFile, AGroupPutsItsFilesOnDiskTogetherWhenItSettles) {
    const std::string a = path("a.txt"), b = path("b.txt"), c = path("c.txt");
    writeContent(a, "old a");
    writeContent(b, "old b");
    const SAFEFILE::SyncWaits before = SAFEFILE::syncWaits();
    {
        SAFEFILE::SyncGroup group;
        EXPECT_TRUE(SAFEFILE::grouped());
        ASSERT_TRUE(replace(a, "new a"));
        ASSERT_TRUE(replace(b, "first b"));
        ASSERT_TRUE(replace(b, "second b"));
        ASSERT_TRUE(SAFEFILE::writeFile(c, "new c"));
        EXPECT_EQ(fileContent(a), "old a");
        EXPECT_EQ(fileContent(b), "old b");
        EXPECT_FALSE(fs::exists(c));
        EXPECT_EQ(entries().size(), 6u);
        EXPECT_EQ(SAFEFILE::syncWaits().count, before.count);
        std::string failed = "none";
        EXPECT_TRUE(SAFEFILE::settle(&failed));
        EXPECT_EQ(failed, "none");
    }
    EXPECT_FALSE(SAFEFILE::grouped());
    EXPECT_EQ(SAFEFILE::syncWaits().count - before.count, 1);
    EXPECT_EQ(fileContent(a), "new a");
    EXPECT_EQ(fileContent(b), "second b");
    EXPECT_EQ(fileContent(c), "new c");
    EXPECT_EQ(entries(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

// What follows a file to its name is told when the file has the name:
// at the commit alone, after the renames of its group or set, and as not
// placed when the replacement is given up, its set given up, or its group
// cannot put it in place. What it finds under the target's name when it is
// told is the file's new content, or still the old one.
TEST_F(SafeFile, TheOwnerIsToldWhenItsFileHasTheTargetsName) {
    enum class Way { Alone, Group, Set, Discarded, SetGivenUp, SetMissingFile };
    const struct Case {
        const char* what;
        Way way;
        int told;  // 1 placed, 0 not placed
    } cases[] = {{"a commit alone", Way::Alone, 1},
                 {"a group that settles", Way::Group, 1},
                 {"a file set placed", Way::Set, 1},
                 {"a replacement discarded", Way::Discarded, 0},
                 {"a file set given up", Way::SetGivenUp, 0},
                 {"a set whose file went missing", Way::SetMissingFile, 0}};
    const std::string target = path("told.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeContent(target, "old");
        int told = -1;
        std::string seen;
        SAFEFILE::Replacement r;
        const auto start = [&] {
            ASSERT_TRUE(SAFEFILE::begin(target, false, r));
            std::fputs("new", UNITS::handle(r.unit));
            r.whenPlaced = [&](bool placed) {
                EXPECT_EQ(told, -1);  // told once
                told = placed ? 1 : 0;
                seen = fileContent(target);
            };
        };
        switch (c.way) {
            case Way::Alone:
                start();
                ASSERT_TRUE(SAFEFILE::commit(r));
                break;
            case Way::Group: {
                SAFEFILE::SyncGroup group;
                start();
                ASSERT_TRUE(SAFEFILE::commit(r));
                EXPECT_EQ(told, -1);
                EXPECT_TRUE(SAFEFILE::settle());
                break;
            }
            case Way::Set: {
                SAFEFILE::FileSet set;
                start();
                ASSERT_TRUE(SAFEFILE::commit(r));
                ASSERT_TRUE(replace(path("other.txt"), "other"));
                EXPECT_EQ(told, -1);
                EXPECT_TRUE(set.place());
                break;
            }
            case Way::Discarded:
                start();
                SAFEFILE::discard(r);
                break;
            case Way::SetGivenUp: {
                SAFEFILE::FileSet set;
                start();
                ASSERT_TRUE(SAFEFILE::commit(r));
                EXPECT_EQ(told, -1);
                break;
            }
            case Way::SetMissingFile: {
                SAFEFILE::FileSet set;
                start();
                const std::string temporary = r.temporary;
                ASSERT_TRUE(SAFEFILE::commit(r));
                ASSERT_EQ(::unlink(temporary.c_str()), 0);
                EXPECT_FALSE(set.place());
                break;
            }
        }
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(seen, c.told == 1 ? "new" : "old");
        EXPECT_EQ(fileContent(target), c.told == 1 ? "new" : "old");
    }
}

// Without a group every replacement waits for the disk itself; a marker
// (Unsynced) waits for nothing and is in place at once, also in a group;
// nested groups settle with the outermost, also on a way out without
// settle.
TEST_F(SafeFile, SyncsOutsideAGroupUnsyncedFilesAndNestedGroups) {
    const std::string a = path("a.txt"), m = path("marker.inf"), n = path("n.txt");
    SAFEFILE::SyncWaits before = SAFEFILE::syncWaits();
    ASSERT_TRUE(replace(a, "alone"));
    EXPECT_EQ(SAFEFILE::syncWaits().count - before.count, 1);
    before = SAFEFILE::syncWaits();
    {
        SAFEFILE::SyncGroup outer;
        {
            SAFEFILE::Unsynced unsynced;
            ASSERT_TRUE(replace(m, "veldra"));
            EXPECT_EQ(fileContent(m), "veldra");
        }
        {
            SAFEFILE::SyncGroup inner;
            ASSERT_TRUE(replace(n, "nested"));
        }
        EXPECT_FALSE(fs::exists(n));
    }
    EXPECT_EQ(fileContent(n), "nested");
    EXPECT_EQ(SAFEFILE::syncWaits().count - before.count, 1);
    EXPECT_EQ(entries(), (std::vector<std::string>{"a.txt", "marker.inf", "n.txt"}));
}

// A file written directly (Direct) inside a group is on disk and in place
// at once, so that its writer can read it back and extend it; the files of
// the group before and after it still wait for the group.
TEST_F(SafeFile, DirectFilesInAGroupAreInPlaceAtOnce) {
    const std::string a = path("a.txt"), work = path("work.lin"), b = path("b.txt");
    const SAFEFILE::SyncWaits before = SAFEFILE::syncWaits();
    {
        SAFEFILE::SyncGroup group;
        ASSERT_TRUE(replace(a, "a"));
        {
            SAFEFILE::Direct direct;
            ASSERT_TRUE(replace(work, "frame"));
            EXPECT_EQ(fileContent(work), "frame");
            ASSERT_TRUE(replace(work, fileContent(work) + " lines"));
            EXPECT_EQ(fileContent(work), "frame lines");
        }
        EXPECT_EQ(SAFEFILE::syncWaits().count - before.count, 2);
        ASSERT_TRUE(replace(b, "b"));
        EXPECT_FALSE(fs::exists(a));
        EXPECT_FALSE(fs::exists(b));
    }
    EXPECT_EQ(fileContent(a), "a");
    EXPECT_EQ(fileContent(b), "b");
    EXPECT_EQ(entries(), (std::vector<std::string>{"a.txt", "b.txt", "work.lin"}));
}

// A file that cannot go in place when the group settles (its folder was
// replaced by a file meanwhile): its temporary file goes, settle names its
// target and returns false, and the other files of the group are in place.
TEST_F(SafeFile, AFileThatCannotGoInPlaceIsNamedAndTheOthersAreThere) {
    const std::string a = path("a.txt");
    const std::string folder = path("sub");
    fs::create_directory(folder);
    const std::string inner = folder + "/x.txt";
    SAFEFILE::SyncGroup group;
    ASSERT_TRUE(replace(inner, "x"));
    ASSERT_TRUE(replace(a, "a"));
    // The target's place is now a folder: the rename over it fails.
    fs::create_directory(inner);
    std::string failed;
    EXPECT_FALSE(SAFEFILE::settle(&failed));
    EXPECT_EQ(failed, inner);
    EXPECT_TRUE(fs::is_directory(inner));
    EXPECT_EQ(fileContent(a), "a");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{"x.txt"}));
}

// A group of more files than the settle syncs side by side: every file
// goes to disk and in place with its own bytes, in one counted wait; a
// file that is gone before its sync (its temporary removed by another
// program) is the one named, its target stays the old file, and the
// others are in place.
TEST_F(SafeFile, ALargeGroupSettlesEveryFileAndNamesTheOneWhoseSyncFailed) {
    constexpr int kFiles = 21, kLost = 13;
    std::vector<std::string> targets;
    for (int i = 0; i < kFiles; ++i) {
        targets.push_back(path("f" + std::to_string(100 + i) + ".txt"));
        writeContent(targets.back(), "old " + std::to_string(i));
    }
    const SAFEFILE::SyncWaits before = SAFEFILE::syncWaits();
    std::string failed = "none";
    {
        SAFEFILE::SyncGroup group;
        std::string lost;
        for (int i = 0; i < kFiles; ++i) {
            SAFEFILE::Replacement r;
            ASSERT_TRUE(SAFEFILE::begin(targets[i], false, r));
            if (i == kLost) lost = r.temporary;
            const std::string bytes = "new " + std::to_string(i) + std::string(static_cast<size_t>(i) * 4096, 'x');
            std::fwrite(bytes.data(), 1, bytes.size(), UNITS::handle(r.unit));
            ASSERT_TRUE(SAFEFILE::commit(r));
        }
        ASSERT_EQ(::unlink(lost.c_str()), 0);
        EXPECT_FALSE(SAFEFILE::settle(&failed));
    }
    EXPECT_EQ(failed, targets[kLost]);
    EXPECT_EQ(SAFEFILE::syncWaits().count - before.count, 1);
    for (int i = 0; i < kFiles; ++i) {
        const std::string expected =
            i == kLost ? "old " + std::to_string(i)
                       : "new " + std::to_string(i) + std::string(static_cast<size_t>(i) * 4096, 'x');
        EXPECT_EQ(fileContent(targets[i]), expected) << targets[i];
    }
    EXPECT_EQ(entries().size(), static_cast<size_t>(kFiles));
}

// A user's own file that only its owner may write, and not read, settles
// with the group like any other (a run as root gives its rights up in a
// child process).
TEST_F(SafeFile, AWriteOnlyFileSettlesWithItsGroup) {
    const std::string a = path("a.txt"), target = path("wo.txt");
    writeContent(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0200), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    fs::permissions(folder_.path(), fs::perms::all);
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(100);
            int failures = 0;
            {
                SAFEFILE::SyncGroup group;
                if (!replace(a, "a")) failures |= 1;
                if (!replace(target, "new")) failures |= 2;
                std::string failed;
                if (!SAFEFILE::settle(&failed)) failures |= 4;
            }
            std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(fileContent(a), "a");
    EXPECT_EQ(fileContent(target), "new");
    EXPECT_EQ(mode(target), 0200u);
}

// Starting a file's write-back changes neither the file nor the error
// number, whatever it is given: written ranges and the whole file of a
// plain file, a pipe that has no write-back, a descriptor that is no file
// and ranges that are none. A group whose files started theirs while it
// went on settles as before.
TEST_F(SafeFile, StartingTheWriteBackChangesNoFileAndNoErrorNumber) {
    const std::string plain = path("plain.bin");
    const std::string bytes(3 * 4096 + 17, 'v');
    writeContent(plain, bytes);
    const int file = ::open(plain.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(file, 0);
    int pipe[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipe), 0);
    struct Case {
        const char* what;
        int fd;
        int64_t offset, count;
    };
    const Case cases[] = {
        {"a written range", file, 4096, 4096},
        {"a range past the end", file, 1 << 20, 4096},
        {"the whole file", file, 0, 0},
        {"a pipe", pipe[1], 0, 0},
        {"a pipe's range", pipe[0], 0, 4096},
        {"no descriptor", -1, 0, 0},
        {"a closed descriptor", 1 << 20, 0, 4096},
        {"a negative offset", file, -1, 4096},
        {"a negative count", file, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errno = EDOM;
        SAFEFILE::startWriteBack(c.fd, c.offset, c.count);
        EXPECT_EQ(errno, EDOM);
    }
    ::close(pipe[0]);
    ::close(pipe[1]);
    EXPECT_EQ(::close(file), 0);
    EXPECT_EQ(fileContent(plain), bytes);

    const std::string a = path("a.txt"), staged = path("staged.tmp"), b = path("b.txt");
    writeContent(staged, "placed");
    {
        SAFEFILE::SyncGroup group;
        ASSERT_TRUE(replace(a, bytes));
        ASSERT_TRUE(SAFEFILE::place(staged, b));
        EXPECT_FALSE(fs::exists(a));
        EXPECT_FALSE(fs::exists(b));
        EXPECT_TRUE(SAFEFILE::settle());
    }
    EXPECT_EQ(fileContent(a), bytes);
    EXPECT_EQ(fileContent(b), "placed");
    EXPECT_FALSE(fs::exists(staged));
}

// Large writes go to the kernel in pieces; every byte arrives where it
// belongs, whether the count is a whole number of pieces or not, and a
// file system that takes no more stops them with its error.
// A file given its length beforehand takes its bytes as written, in any
// order, and is exactly that long; a length below what a file holds
// changes nothing of it; what cannot reserve (a pipe, no file) is left as
// it is, and errno stays what it was.
TEST_F(SafeFile, AReservedFileHoldsExactlyWhatIsWrittenIntoIt) {
    const size_t piece = SAFEFILE::kWritePiece;
    std::string bytes(3 * piece + 17, '\0');
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((k * 2246822519u) >> 11);
    const std::string file = path("reserved.bin");
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    errno = EAGAIN;
    SAFEFILE::reserve(fd, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(errno, EAGAIN);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    // A file system that cannot reserve leaves the file empty.
    if (st.st_size != 0) {
        EXPECT_EQ(static_cast<size_t>(st.st_size), bytes.size());
        EXPECT_GE(static_cast<size_t>(st.st_blocks) * 512, bytes.size());
    }
    // The parts from the last to the first, as threads may place them.
    const size_t parts[] = {2 * piece + 5, piece, 3, 0};
    size_t end = bytes.size();
    for (const size_t begin : parts) {
        EXPECT_EQ(SAFEFILE::writeAt(fd, bytes.data() + begin, end - begin, static_cast<int64_t>(begin)), 0);
        end = begin;
    }
    // Less than the file holds: the file stays as it is.
    SAFEFILE::reserve(fd, 100);
    SAFEFILE::reserve(fd, 0);
    SAFEFILE::reserve(fd, -5);
    EXPECT_EQ(::close(fd), 0);
    EXPECT_EQ(fileContent(file), bytes);

    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipeEnds), 0);
    errno = EINTR;
    SAFEFILE::reserve(pipeEnds[1], 4096);
    SAFEFILE::reserve(-1, 4096);
    EXPECT_EQ(errno, EINTR);
    ASSERT_EQ(::write(pipeEnds[1], "x", 1), 1);
    char got = 0;
    EXPECT_EQ(::read(pipeEnds[0], &got, 1), 1);
    EXPECT_EQ(got, 'x');
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST_F(SafeFile, LargeWritesInPiecesKeepEveryByte) {
    const size_t piece = SAFEFILE::kWritePiece;
    std::string bytes(2 * piece + piece / 2 + 3, '\0');
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((k * 2654435761u) >> 13);
    for (const size_t count : {size_t{0}, size_t{1}, piece - 1, piece, piece + 1, 2 * piece, bytes.size()}) {
        SCOPED_TRACE(count);
        const std::string streamed = path("streamed.bin"), placed = path("placed.bin");
        std::FILE* f = std::fopen(streamed.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fputs("head", f), 1);
        EXPECT_TRUE(SAFEFILE::putBytes(f, bytes.data(), count));
        ASSERT_EQ(std::fclose(f), 0);
        EXPECT_EQ(fileContent(streamed), "head" + bytes.substr(0, count));

        // At an offset past what the file holds, behind a gap of zeros.
        writeContent(placed, "front");
        const int fd = ::open(placed.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(SAFEFILE::writeAt(fd, bytes.data(), count, 9), 0);
        EXPECT_EQ(::close(fd), 0);
        EXPECT_EQ(fileContent(placed), count == 0 ? std::string("front")
                                                  : std::string("front") + std::string(4, '\0') +
                                                        bytes.substr(0, count));
    }
    if (fs::exists("/dev/full")) {
        std::FILE* full = std::fopen("/dev/full", "wb");
        ASSERT_NE(full, nullptr);
        EXPECT_FALSE(SAFEFILE::putBytes(full, bytes.data(), bytes.size()));
        std::fclose(full);
        const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(SAFEFILE::writeAt(fd, bytes.data(), bytes.size(), 0), ENOSPC);
        ::close(fd);
    }
}
