// Files put in place as a set, and what a killed program leaves: a single
// replacement puts its folder on disk after the rename; a set goes in place
// whole or not at all; a kill at any write, sync or rename of a set leaves
// the old set or the new set, byte for byte, once the next program has
// tidied the folder, and nothing beside them; the tidying removes only what
// no live program holds and never a user's own file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"
#include "tests/support/test_folder.h"
#include "tests/support/write_fault_sweep.h"
#include "tests/support/write_faults.h"

namespace fs = std::filesystem;

namespace {

using WRITESWEEP::Contents;

class FileSets : public ::testing::Test {
  protected:
    void SetUp() override { UNITS::reset(); }
    void TearDown() override {
        WRITEFAULTS::disarm();
        UNITS::reset();
    }
    std::string path(const std::string& name) const { return folder_.file(name); }

    Contents contents() const { return WRITESWEEP::contents(folder_.path()); }
    void put(const Contents& c) const {
        for (const auto& e : fs::directory_iterator(folder_.path())) fs::remove_all(e.path());
        for (const auto& [name, bytes] : c) writeContent(path(name), bytes);
    }

    // Replaces the files of the set, the bytes of each given, as one set;
    // the result of placing it.
    static bool writeSet(const std::vector<std::pair<std::string, std::string>>& files) {
        SAFEFILE::FileSet set;
        for (const auto& [target, bytes] : files) {
            SAFEFILE::Replacement r;
            if (!SAFEFILE::begin(target, false, r)) return false;
            if (!SAFEFILE::putBytes(UNITS::handle(r.unit), bytes.data(), bytes.size()) || !SAFEFILE::commit(r)) {
                SAFEFILE::discard(r);
                return false;
            }
        }
        return set.place();
    }

    // The steps an action makes on the folder's paths.
    std::vector<WRITESWEEP::Step> stepsOf(const std::function<void()>& action) const {
        return WRITESWEEP::stepsOf(folder_.path().string(), action);
    }

    TestFolder folder_{"filesets"};
};

const Contents kOld = {{"a.dbf", "old table a"}, {"b.dbf", "old table b, longer"}, {"c.shp", "old shapes"}};
const Contents kNew = {{"a.dbf", "new table a, much longer than before"}, {"b.dbf", "new b"}, {"c.shp", "new shapes"}};

std::vector<std::pair<std::string, std::string>> newFiles(const FileSets& t, const std::string& folder) {
    static_cast<void>(t);
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& [name, bytes] : kNew) files.emplace_back(folder + "/" + name, bytes);
    return files;
}

// A file replaced alone, a group and a set each put their folder on disk
// after their renames: a power failure cannot bring the old file back.
TEST_F(FileSets, TheFolderGoesOnDiskAfterTheRenames) {
    const std::string folder = folder_.path().string();
    for (const auto& [what, action] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"a file alone", [&] { ASSERT_TRUE(SAFEFILE::writeFile(path("a.dbf"), "alone")); }},
             {"a group",
              [&] {
                  SAFEFILE::SyncGroup group;
                  ASSERT_TRUE(SAFEFILE::writeFile(path("a.dbf"), "group a"));
                  ASSERT_TRUE(SAFEFILE::writeFile(path("b.dbf"), "group b"));
              }},
             {"a set", [&] { ASSERT_TRUE(writeSet(newFiles(*this, folder))); }}}) {
        const auto steps = stepsOf(action);
        size_t lastRename = steps.size(), folderSync = steps.size();
        for (size_t k = 0; k < steps.size(); ++k) {
            if (steps[k].kind == "rename" && fs::path(steps[k].path).parent_path() == folder_.path()) lastRename = k;
            if (steps[k].kind == "sync" && fs::path(steps[k].path) == folder_.path()) folderSync = k;
        }
        ASSERT_LT(lastRename, steps.size()) << what;
        EXPECT_LT(lastRename, folderSync) << what << ": the folder is not synced after its last rename";
        EXPECT_LT(folderSync, steps.size()) << what;
    }
}

// A set goes in place whole, or (one of its files lost before its sync)
// not at all; a set given up leaves the old files and nothing beside them.
TEST_F(FileSets, ASetGoesInPlaceWholeOrNotAtAll) {
    const std::string folder = folder_.path().string();
    put(kOld);
    ASSERT_TRUE(writeSet(newFiles(*this, folder)));
    EXPECT_EQ(contents(), kNew);

    put(kOld);
    {
        SAFEFILE::FileSet set;
        std::string lost;
        for (const auto& [target, bytes] : newFiles(*this, folder)) {
            SAFEFILE::Replacement r;
            ASSERT_TRUE(SAFEFILE::begin(target, false, r));
            if (lost.empty()) lost = r.temporary;
            std::fwrite(bytes.data(), 1, bytes.size(), UNITS::handle(r.unit));
            ASSERT_TRUE(SAFEFILE::commit(r));
        }
        ASSERT_EQ(::unlink(lost.c_str()), 0);
        std::string failed;
        EXPECT_FALSE(set.place(&failed));
        EXPECT_EQ(failed, path("a.dbf"));
    }
    EXPECT_EQ(contents(), kOld);

    {
        SAFEFILE::FileSet set;
        ASSERT_TRUE(SAFEFILE::writeFile(path("a.dbf"), "never placed"));
        ASSERT_TRUE(SAFEFILE::removeFile(path("b.dbf")));
    }
    EXPECT_EQ(contents(), kOld);

    // A removal in a set goes with it.
    {
        SAFEFILE::FileSet set;
        ASSERT_TRUE(SAFEFILE::writeFile(path("a.dbf"), "with b gone"));
        ASSERT_TRUE(SAFEFILE::removeFile(path("b.dbf")));
        EXPECT_TRUE(set.place());
    }
    EXPECT_EQ(contents(), (Contents{{"a.dbf", "with b gone"}, {"c.shp", "old shapes"}}));
}

// A removal of a set that fails after the set's first rename leaves the
// set mixed: its journal stays, and the tidying finishes the removal, as it
// finishes a rename that failed.
TEST_F(FileSets, ARemovalThatFailsMidwayLeavesTheSetToItsJournal) {
    const auto withBGone = [&] {
        SAFEFILE::FileSet set;
        if (!SAFEFILE::writeFile(path("a.dbf"), "with b gone") || !SAFEFILE::removeFile(path("b.dbf"))) return false;
        return set.place();
    };
    put(kOld);
    const auto steps = stepsOf([&] { ASSERT_TRUE(withBGone()); });
    size_t at = 0;
    for (size_t k = 0; k < steps.size() && at == 0; ++k)
        if (steps[k].kind == "unlink" && fs::path(steps[k].path).filename() == "b.dbf") at = k + 1;
    ASSERT_GT(at, 0u) << "the removal of b.dbf is a step";
    put(kOld);
    WRITEFAULTS::arm(folder_.path().string(), static_cast<long>(at), EACCES);
    EXPECT_FALSE(withBGone());
    WRITEFAULTS::disarm();
    Contents left = contents();
    size_t journals = 0;
    for (auto it = left.begin(); it != left.end();)
        if (it->first.rfind(".fileset.", 0) == 0) {
            ++journals;
            it = left.erase(it);
        } else {
            ++it;
        }
    EXPECT_EQ(journals, 1u);
    EXPECT_EQ(left, (Contents{{"a.dbf", "with b gone"}, {"b.dbf", kOld.at("b.dbf")}, {"c.shp", "old shapes"}}));
    SAFEFILE::tidyFolder(folder_.path().string());
    EXPECT_EQ(contents(), (Contents{{"a.dbf", "with b gone"}, {"c.shp", "old shapes"}}));
}

// A kill (SIGKILL) at every write, sync, rename and removal of placing a
// set: afterwards, once the folder is tidied, the set is the old one or the
// new one byte for byte, and nothing else is in the folder.
TEST_F(FileSets, AKillAtEveryStepLeavesTheOldOrTheNewSetOnceTidied) {
    const std::string folder = folder_.path().string();
    put(kOld);
    const auto steps = stepsOf([&] { ASSERT_TRUE(writeSet(newFiles(*this, folder))); });
    ASSERT_GE(steps.size(), 12u) << "three files written, synced and renamed, and the journal";
    int mixedBeforeTidying = 0;
    WRITESWEEP::killAtEachStep(
        folder, steps, [&] { put(kOld); }, [&] { writeSet(newFiles(*this, folder)); },
        [&](size_t at, const WRITESWEEP::Step& step) {
            Contents left = contents();
            for (auto it = left.begin(); it != left.end();) it = kOld.count(it->first) ? std::next(it) : left.erase(it);
            mixedBeforeTidying += left != kOld && left != kNew;
            SAFEFILE::tidyFolder(folder);
            const Contents now = contents();
            EXPECT_TRUE(now == kOld || now == kNew) << WRITESWEEP::where(at, step) << ": " << ::testing::PrintToString(now);
        });
    // Between the renames the set is mixed until the folder is tidied: the
    // journal is what finishes it.
    EXPECT_GT(mixedBeforeTidying, 0);
}

// A set left mixed by a kill between its renames is finished by the
// tidying; a target that another program replaced since keeps that file.
TEST_F(FileSets, AFinishedSetKeepsATargetChangedSinceTheKill) {
    const std::string folder = folder_.path().string();
    put(kOld);
    const auto steps = stepsOf([&] { ASSERT_TRUE(writeSet(newFiles(*this, folder))); });
    // The kill at the second rename over a target of the set.
    size_t renames = 0, at = 0;
    for (size_t k = 0; k < steps.size() && at == 0; ++k)
        if (steps[k].kind == "rename" && kOld.count(fs::path(steps[k].path).filename().string()) && ++renames == 2)
            at = k + 1;
    ASSERT_GT(at, 0u);
    WRITESWEEP::killAtEachStep(
        folder, {steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(at)}, [&] { put(kOld); },
        [&] { writeSet(newFiles(*this, folder)); }, [](size_t, const WRITESWEEP::Step&) {});
    EXPECT_EQ(fileContent(path("a.dbf")), kNew.at("a.dbf"));
    EXPECT_EQ(fileContent(path("b.dbf")), kOld.at("b.dbf"));
    // Another program's edit of b after the kill, through its own replace.
    ASSERT_TRUE(SAFEFILE::writeFile(path("b.dbf"), "edited since"));
    SAFEFILE::tidyFolder(folder);
    EXPECT_EQ(contents(), (Contents{{"a.dbf", kNew.at("a.dbf")}, {"b.dbf", "edited since"}, {"c.shp", kNew.at("c.shp")}}));
}

// What the tidying removes: temporary files and staging folders that no live
// program holds, a journal never written to its end with the files it names
// (the targets stay the old ones), and files of the earlier pit-lake
// coupling of a process that has ended. What it leaves: the user's own
// files, names that only look alike, and whatever a live program holds.
TEST_F(FileSets, TidyingRemovesOnlyWhatNoLiveProgramHolds) {
    const pid_t gone = ::fork();
    if (gone == 0) std::_Exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
    const std::vector<std::string> left = {"exampar0.dbf.Ab12Cd", "gwm_h.lin.x9Y8z7", "pitpara_writing_" + dead + "_1.shp",
                                           "pitpara_writing_" + dead + "_1.dbf", ".fileset.Qw3rTy"};
    const std::vector<std::string> kept = {"exampar0.dbf", "notes.txt", "hmax.Ab12Cd", "report.backup",
                                           "exampar0.dbf.toolong1", ".staged.notmine",
                                           "pitpara_writing_" + alive + "_1.shp"};
    for (const std::string& f : left) writeContent(path(f), "left");
    for (const std::string& f : kept)
        if (f != ".staged.notmine") writeContent(path(f), "the user's");
    fs::create_directories(path(".staged.notmine"));
    fs::create_directories(path(".staged.Zz9Yy8"));
    writeContent(path(".staged.Zz9Yy8/t.dbf"), "half a table");
    // A journal never written to its end.
    writeContent(path(".fileset.Qw3rTy"), "veldra file set 1\n1\nR 0 0 19 12\nexampar0.dbf.Ab12Cdexampar0.dbf\n");
    // Held by this live program: a replacement under way and a staging folder.
    SAFEFILE::Replacement live;
    ASSERT_TRUE(SAFEFILE::begin(path("live.dbf"), false, live));
    SAFEFILE::StagingFolder staging;
    ASSERT_TRUE(staging.create(path("live.shp")));

    EXPECT_GE(SAFEFILE::tidyFolder(folder_.path().string()), static_cast<int32_t>(left.size()));
    for (const std::string& f : left) EXPECT_FALSE(fs::exists(path(f))) << f;
    EXPECT_FALSE(fs::exists(path(".staged.Zz9Yy8")));
    for (const std::string& f : kept) EXPECT_TRUE(fs::exists(path(f))) << f;
    EXPECT_EQ(fileContent(path("exampar0.dbf")), "the user's");
    EXPECT_TRUE(fs::exists(live.temporary));
    EXPECT_TRUE(fs::is_directory(fs::path(staging.path("x")).parent_path()));
    // A folder of saved arrays takes names without extension as its own.
    SAFEFILE::tidyFolder(folder_.path().string(), true);
    EXPECT_FALSE(fs::exists(path("hmax.Ab12Cd")));
    SAFEFILE::discard(live);
}

}  // namespace
