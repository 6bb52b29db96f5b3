// Why a table could not be written or read, said with the table and the
// reason the system gave: a full disk (a small file system of its own), a
// read-only file system, a read-only table and a read-only folder (as a
// user without the right to write them), an input/output error. Each time
// the table stays as it was and no work file is left beside it.
//
// The file systems are mounted in a mount namespace of this test's own
// (which nothing else sees); the read-only table and folder are tried by a
// second process that runs as the user "nobody" (root may write them).
#include <gtest/gtest.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/dbase_fixture.h"
#include "tests/support/own_mounts.h"
#include "tests/support/second_process.h"

namespace {

namespace fs = std::filesystem;
using dbtest::Field;

const std::vector<Field> kFields = {{"NAME", 'C', 40}, {"VALUE", 'N', 10}};
constexpr uid_t kNobody = 65534;

class FailureReasons : public dbtest::DbaseTest {
  protected:
    void TearDown() override {
        mounts_.undo();
        DbaseTest::TearDown();
    }
    // A table of the given number of records.
    static void write(const std::string& file, int32_t records) {
        dbtest::Table t{kFields, {}};
        for (int32_t k = 0; k < records; ++k)
            t.records.push_back(dbtest::record(kFields, {"record " + std::to_string(k), std::to_string(k)}));
        const auto bytes = dbtest::tableBytes(t);
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Changes the first record, as an edit does: its status.
    static int32_t edit(const std::string& file) { return dbtest::editRecord(file, 1, "CHANGED"); }
    // The edit's message and what it leaves: a positive status, the
    // message of the layer with the table and the reason, the table as it
    // was and the folder as it was.
    void expectRefused(const std::string& shown, int32_t status, const std::string& before,
                       const std::vector<std::string>& entries, const std::string& reason) {
        EXPECT_GT(status, 0);
        EXPECT_NE(shown.find("Error: The dBase file cannot be written; it stays as it was:"), std::string::npos)
            << shown;
        EXPECT_NE(shown.find("t.dbf"), std::string::npos) << shown;
        EXPECT_NE(shown.find(reason), std::string::npos) << shown;
        EXPECT_EQ(shown.find("I/O-error"), std::string::npos) << shown;
        EXPECT_EQ(fileContent(table_), before);
        EXPECT_EQ(entriesOf(fs::path(table_).parent_path()), entries);
    }
    static std::vector<std::string> entriesOf(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs the edit as the user nobody in a second process: its status and
    // its console, which come back through the pipe.
    // The process goes on as the user nobody.
    static bool becomeNobody() {
        return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    }
    // The table of 10 records, of the user nobody with the given mode, in a
    // folder "db" of the user nobody: the folder.
    fs::path tableOfNobody(mode_t mode) {
        const fs::path db = folder_.path() / "db";
        fs::create_directories(db);
        table_ = (db / "t.dbf").string();
        write(table_, 10);
        EXPECT_EQ(::chown(db.c_str(), kNobody, kNobody), 0);
        EXPECT_EQ(::chown(table_.c_str(), kNobody, kNobody), 0);
        EXPECT_EQ(::chmod(table_.c_str(), mode), 0);
        return db;
    }
    static int32_t editAsNobody(const std::string& file, std::string& shown) {
        SecondProcess nobody([&](const SecondProcess::Channel& channel) {
            ConsoleCapture console;
            if (!becomeNobody()) return 2;
            const int32_t status = edit(file);
            channel.tell(status > 0 ? 'F' : 'S');
            for (const char c : console.output()) channel.tell(c == 0 ? ' ' : c);
            channel.tell(0);
            return 0;
        });
        const char outcome = nobody.await();
        for (char c = nobody.await(); c != 0; c = nobody.await()) shown.push_back(c);
        EXPECT_EQ(nobody.end(), 0);
        return outcome == 'F' ? 1 : 0;
    }

    std::string table_;
    MadeMounts mounts_;
};

TEST_F(FailureReasons, AFullDiskSaysNoSpaceLeftOnDevice) {
    std::string why;
    if (!ownMounts(why)) GTEST_SKIP() << why;
    const fs::path db = folder_.path() / "db";
    fs::create_directories(db);
    if (!mounts_.over(db, "tmpfs", "tmpfs", 0, "size=96k")) return;
    table_ = (db / "t.dbf").string();
    write(table_, 1200);  // 61 KB: its work copy does not fit beside it
    const std::string before = fileContent(table_);
    const auto entries = entriesOf(db);
    const int32_t status = edit(table_);
    expectRefused(console(), status, before, entries, "No space left on device");
}

TEST_F(FailureReasons, AReadOnlyFileSystemSaysSo) {
    std::string why;
    if (!ownMounts(why)) GTEST_SKIP() << why;
    const fs::path db = folder_.path() / "db";
    fs::create_directories(db);
    table_ = (db / "t.dbf").string();
    write(table_, 10);
    if (!mounts_.over(db, nullptr, db.c_str(), MS_BIND, nullptr)) return;
    if (!mounts_.over(db, nullptr, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr)) return;
    const std::string before = fileContent(table_);
    const auto entries = entriesOf(db);
    const int32_t status = edit(table_);
    expectRefused(console(), status, before, entries, "Read-only file system");
}

// A table the user may not write, in a folder the user may write; then a
// table the user may write, in a folder the user may not: both say
// "Permission denied", and neither is changed.
TEST_F(FailureReasons, AReadOnlyTableAndAReadOnlyFolderSayPermissionDenied) {
    if (::geteuid() != 0) GTEST_SKIP() << "the user nobody is taken only by root";
    const fs::path db = tableOfNobody(0444);
    const std::string before = fileContent(table_);
    const auto entries = entriesOf(db);
    std::string shown;
    int32_t status = editAsNobody(table_, shown);
    {
        SCOPED_TRACE("read-only table");
        expectRefused(shown, status, before, entries, "Permission denied");
    }
    ASSERT_EQ(::chmod(table_.c_str(), 0644), 0);
    ASSERT_EQ(::chown(db.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(db.c_str(), 0755), 0);
    shown.clear();
    status = editAsNobody(table_, shown);
    {
        SCOPED_TRACE("read-only folder");
        expectRefused(shown, status, before, entries, "Permission denied");
    }
}

// A table the user may not read, opened for reading with nobody at the
// console (the input no terminal): the opener neither asks whether to try
// once more nor waits for Enter; it tries once more at once and says why
// the table cannot be read, leaving the typed input unread.
TEST_F(FailureReasons, AnUnreadableTableWithNobodyAtTheConsoleIsNotAskedAbout) {
    if (::geteuid() != 0) GTEST_SKIP() << "the user nobody is taken only by root";
    tableOfNobody(0);
    SecondProcess nobody([&](const SecondProcess::Channel& channel) {
        ConsoleCapture console("typed\n");
        if (!becomeNobody()) return 2;
        int32_t status = 0;
        DBASE::DBOPEN(table_, status);
        std::string line;
        const bool unread = CONSOLE::readLine(line) && line == "typed";
        channel.tell(status > 0 ? 'F' : 'S');
        channel.tell(unread ? 'U' : 'R');
        for (const char c : console.output()) channel.tell(c == 0 ? ' ' : c);
        channel.tell(0);
        return 0;
    });
    const char outcome = nobody.await();
    const char input = nobody.await();
    std::string shown;
    for (char c = nobody.await(); c != 0; c = nobody.await()) shown.push_back(c);
    EXPECT_EQ(nobody.end(), 0);
    ASSERT_EQ(::chmod(table_.c_str(), 0644), 0);
    EXPECT_EQ(outcome, 'F') << shown;
    EXPECT_EQ(input, 'U') << "the opener read the input: " << shown;
    EXPECT_EQ(shown.find("in use"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Press Enter"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Error: The dBase file cannot be read:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("t.dbf"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Permission denied"), std::string::npos) << shown;
}

// A table whose reading fails in the device (here a table that is the
// memory of the process, whose first bytes no process has): the reading
// says so with the table and the reason.
TEST_F(FailureReasons, AnInputOutputErrorSaysSo) {
    const std::string table = path("t.dbf");
    fs::create_symlink("/proc/self/mem", table);
    int32_t status = 0;
    DBASE::DBOPEN(table, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(console().find("Error: The dBase file cannot be read:"), std::string::npos) << console();
    EXPECT_NE(console().find("t.dbf"), std::string::npos);
    EXPECT_NE(console().find("Input/output error"), std::string::npos) << console();
}

}  // namespace
