// A full disk while the contour tools write their files, on the bundled
// example's run: Tlvisol writing the map of its map list into the isoline
// folder, and the contour map tool writing its cut-out beside the saved run
// and its map into the isoline folder. The disk is full in two ways: a
// write that fails with "No space left on device" at chosen steps of the
// writing (the C library's calls taken over, write_faults.h), and a real
// tmpfs of 64 KB over the folder where the test may make mounts of its own.
// Each time the tool says so in one error message, which names the file (as
// the user knows it, not its name while it is being written) and the
// system's reason, and in no other error message (no "Forbidden path ...
// contact the authors" on the way back); it ends with a positive status,
// and no file of the folder is left half-written or changed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/base/filefailure.h"
#include "tests/regression/project_damage.h"
#include "tests/support/example_tool_fixture.h"
#include "tests/support/own_mounts.h"
#include "tests/support/traceback_names.h"
#include "tests/support/write_fault_sweep.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/contour/tlvisol.h"

namespace {

namespace fs = std::filesystem;

class FullDisk : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        if (HasFatalFailure()) return;
        CONTOUR::install();
        PLOTDEV::install();
        PLOTEXPORT::install();
        // The engine's contour job of the map list's row, out of the way:
        // the series writes its files under the same names.
        for (const char* ext : {".lin", ".grd", ".wlk", ".bln", ".peg", ".tlv"}) {
            const fs::path f = isoline() / (std::string("h20200701_m01") + ext);
            if (fs::exists(f)) fs::remove(f);
        }
    }
    fs::path isoline() const { return project_ / "isoline"; }

    // The map series of the project's map list, every result mapped.
    int32_t series() {
        cancel();  // the simulated period only? no
        std::vector<double> w1(1500000), w2(1500000);
        int32_t status = -1;
        GEOISOL::TLVISOL("", w1, w2, 1500000, status);
        return status;
    }

    // The boxes shown since the last look, and what they say.
    std::vector<std::string> boxesSince(size_t& seen) const {
        const std::vector<std::string> all = boxTexts();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
        seen = all.size();
        return fresh;
    }

    // The one failure said: a single error box, naming the file of the
    // folder (not a staged or temporary name) and the reason; no box of an
    // internal error; nothing of the folder changed or left beside it.
    using Files = std::map<fs::path, std::string>;
    void expectOneMessage(const std::vector<std::string>& boxes, int32_t status, const std::string& reason,
                          const std::set<std::string>& names, const fs::path& folder, const Files& before,
                          const Files& complete, const std::string& where) {
        EXPECT_GT(status, 0) << where;
        std::vector<std::string> errors;
        for (const std::string& b : boxes) {
            EXPECT_EQ(b.find("Forbidden path"), std::string::npos) << where << ": " << b;
            EXPECT_EQ(b.find("contact the"), std::string::npos) << where << ": " << b;
            if (b.find("Error:") != std::string::npos) errors.push_back(b);
        }
        ASSERT_EQ(errors.size(), 1u) << where << ": " << ::testing::PrintToString(boxes) << "\n" << console_.output();
        const std::string& said = errors.front();
        EXPECT_NE(said.find(reason), std::string::npos) << where << ": " << said;
        bool named = false;
        for (const std::string& n : names) {
            const size_t at = said.find("/" + n);
            const size_t after = at == std::string::npos ? at : at + n.size() + 1;
            named = named || (at != std::string::npos && (after == said.size() || said[after] == ' '));
        }
        EXPECT_TRUE(named) << where << ": names none of " << ::testing::PrintToString(names) << ": " << said;
        EXPECT_EQ(said.find(".staged."), std::string::npos) << where << ": " << said;
        // Each file is the one that was there, or one that a run without
        // a fault writes, whole; none is missing.
        const Files now = damage::snapshot(folder);
        for (const auto& [file, bytes] : now) {
            const bool earlier = before.count(file) != 0 && before.at(file) == bytes;
            const bool whole = complete.count(file) != 0 && complete.at(file) == bytes;
            EXPECT_TRUE(earlier || whole) << where << ": " << file << " is half-written or changed";
        }
        for (const auto& [file, bytes] : before) EXPECT_TRUE(now.count(file) != 0) << where << ": " << file << " is gone";
        EXPECT_EQ(WRITESWEEP::leftBehind(folder), std::vector<std::string>{}) << where;
    }
};

// The file a step writes, as the user knows it: without the staging folder
// and the temporary name it is written under.
std::string fileOf(const WRITESWEEP::Step& s) {
    std::string n = fs::path(FILEFAILURE::shownName(s.path)).filename().string();
    if (SAFEFILE::temporaryName(n, false)) n.resize(n.size() - 7);
    return n;
}

// The names of the files the series writes into the isoline folder.
std::set<std::string> mapFiles(const std::vector<WRITESWEEP::Step>& steps) {
    std::set<std::string> names;
    for (const auto& s : steps) {
        const std::string n = fileOf(s);
        if (n.rfind("h20200701_m01.", 0) == 0) names.insert(n);
    }
    return names;
}

// A write error at the first and at the last write of each file of the
// map (counted on the file's own steps, which are the same from run to
// run).
TEST_F(FullDisk, TlvisolSaysOnceWhichFileItCannotWriteAndWhy) {
    const auto before = damage::snapshot(isoline());
    const auto restore = [&] {
        for (const auto& e : fs::directory_iterator(isoline()))
            if (!before.count(fs::relative(e.path(), isoline()))) fs::remove_all(e.path());
        WRITESWEEP::clearTraceback();
    };
    // The steps of a series after the first of the program (which sets up
    // what the later ones find set up), as each of the runs below makes
    // them.
    ASSERT_EQ(series(), 0) << ::testing::PrintToString(boxTexts());
    restore();
    const auto steps = WRITESWEEP::stepsOf(isoline().string() + "/", [&] {
        ASSERT_EQ(series(), 0) << ::testing::PrintToString(boxTexts());
    });
    const std::set<std::string> names = mapFiles(steps);
    ASSERT_GE(names.size(), 4u) << ::testing::PrintToString(names);
    const auto fresh = damage::snapshot(isoline());
    size_t failed = 0;
    for (const std::string& name : names) {
        const std::string text = "/" + name;
        std::vector<WRITESWEEP::Step> own;
        for (const auto& st : steps)
            if (st.path.find(text) != std::string::npos) own.push_back(st);
        std::vector<size_t> chosen;
        size_t firstWrite = 0, lastWrite = 0;
        for (size_t k = 1; k <= own.size(); ++k) {
            if (own[k - 1].kind != "write") continue;
            if (firstWrite == 0) firstWrite = k;
            lastWrite = k;
        }
        // (An empty file, the layer list of a map without layers, has no
        // write.)
        if (firstWrite == 0) continue;
        chosen.push_back(firstWrite);
        if (lastWrite != firstWrite) chosen.push_back(lastWrite);

        for (const size_t at : chosen) {
            const WRITESWEEP::Step& step = own[at - 1];
            const std::string where = name + " " + WRITESWEEP::where(at, step);
            restore();
            size_t seen = boxTexts().size();
            WRITEFAULTS::arm(text, static_cast<long>(at), ENOSPC);
            const int32_t status = series();
            WRITEFAULTS::disarm();
            ++failed;
            expectOneMessage(boxesSince(seen), status, std::strerror(ENOSPC), {name}, isoline(), before, fresh, where);
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GE(failed, names.size() + 2);
}

// The same on a real full disk: a tmpfs of 64 KB over the isoline folder
// (in a mount namespace of the test's own), which holds its settings file
// and a few kilobytes more.
TEST_F(FullDisk, TlvisolOnAFullFileSystemSaysNoSpaceLeftOnDeviceOnce) {
    std::string why;
    if (!ownMounts(why)) GTEST_SKIP() << why;
    const std::string settings = damage::readFile(isoline() / "isoline.cfg");
    MadeMounts mounts;
    if (!mounts.over(isoline(), "tmpfs", "tmpfs", 0, "size=64k")) return;
    damage::writeFile(isoline() / "isoline.cfg", settings);
    const auto before = damage::snapshot(isoline());
    size_t seen = boxTexts().size();
    const int32_t status = series();
    expectOneMessage(boxesSince(seen), status, std::strerror(ENOSPC),
                     {"h20200701_m01.lin", "h20200701_m01.grd", "h20200701_m01.tlv", "h20200701_m01.bln",
                      "h20200701_m01.wlk", "h20200701_m01.peg", "h20200701_m01.lay"},
                     isoline(), before, before, "tmpfs");
    EXPECT_FALSE(boxShown("isoline maps saved") || boxShown("isoline map saved"));
    mounts.undo();
}

// The contour map tool: the cut-out that it keeps beside the saved run
// (GEOISOL 30) and the map saved into the isoline folder (GRAPHIK 30),
// each on a full disk: the first write of the file fails.
class FullDiskContourMap : public FullDisk {
  protected:
    void mapSavedOnAFullDisk(const fs::path& folder, const std::string& file) {
        const auto before = damage::snapshot(folder);
        scriptHeadsMapOfTheLowerAquifer(1);
        look([] {});
        window().menu(TLV::kMenuFile, 2);  // File, Save...
        type(1052, "full_disk_map.tlv");
        ok();
        cancel();  // "Do you want to see the graphics once again?" no
        cancel();  // the field dialog: the next pass
        cancel();  // the isoline type: the end
        size_t seen = boxTexts().size();
        WRITEFAULTS::arm(folder.string() + "/" + file, 1, ENOSPC);
        std::vector<double> w1(1500000), w2(1500000);
        int32_t status = -1;
        GEOISOL::GEOISOL(w1, w2, 1500000, status);
        WRITEFAULTS::disarm();
        expectOneMessage(boxesSince(seen), status, std::strerror(ENOSPC), {file}, folder, before, before, file);
    }
};

TEST_F(FullDiskContourMap, TheCutOutBesideTheSavedRun) {
    mapSavedOnAFullDisk(project_ / "save", "clipsave.dat");
}

TEST_F(FullDiskContourMap, TheMapsGraphicFile) {
    mapSavedOnAFullDisk(isoline(), "full_disk_map.tlv");
}

}  // namespace
