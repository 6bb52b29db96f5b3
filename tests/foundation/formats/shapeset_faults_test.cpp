// A shapefile set written through shapelib as every file is replaced: what
// it writes opens in shapelib and GDAL with its values; a write error at any
// step of the export, the last record and the header updates of the close
// included, leaves the old set byte for byte, a reason and nothing beside
// it; a kill at any step leaves the old set or the new set whole once the
// folder is tidied; the header check refuses sets whose headers do not hold
// what was written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <shapefil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/safefile.h"
#include "foundation/formats/shapeset.h"
#include "tests/support/failed_write.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/shapelib_files.h"
#include "tests/support/test_folder.h"
#include "tests/support/write_fault_sweep.h"
#include "tests/support/write_faults.h"

namespace fs = std::filesystem;

namespace {

using WRITESWEEP::Contents;

// A set of n points, each with its number and a text: true when written.
bool exportPoints(const std::string& stem, int n, std::string& reason) {
    SHAPESET::Writer w;
    if (!w.create(stem, SHPT_POINT, reason)) return false;
    if (DBFAddField(w.table(), "NR", FTInteger, 6, 0) < 0 || DBFAddField(w.table(), "TEXT", FTString, 12, 0) < 0) {
        reason = "fields";
        return false;
    }
    for (int k = 0; k < n; ++k) {
        double x = 4590000.0 + 10.0 * k, y = 5710000.0 - 5.0 * k;
        SHPObject* o = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
        const int at = SHPWriteObject(w.shapes(), -1, o);
        SHPDestroyObject(o);
        if (at < 0 || !DBFWriteIntegerAttribute(w.table(), k, 0, k + 1) ||
            !DBFWriteStringAttribute(w.table(), k, 1, ("point " + std::to_string(k + 1)).c_str()))
            break;
    }
    return w.finish(reason);
}

class ShapeSet : public ::testing::Test {
  protected:
    void TearDown() override { WRITEFAULTS::disarm(); }
    std::string stem() const { return folder_.file("wells"); }
    Contents contents() const { return WRITESWEEP::contents(folder_.path()); }
    void put(const Contents& c) const {
        for (const auto& e : fs::directory_iterator(folder_.path())) fs::remove_all(e.path());
        for (const auto& [name, bytes] : c) writeContent(folder_.file(name), bytes);
    }
    // The earlier export (3 points) and the new one (40), as files.
    Contents exported(int n) const {
        put({});
        std::string reason;
        EXPECT_TRUE(exportPoints(stem(), n, reason)) << reason;
        return contents();
    }
    TestFolder folder_{"shapeset"};
};

TEST_F(ShapeSet, WhatItWritesOpensInShapelibAndGdal) {
    std::string reason;
    ASSERT_TRUE(exportPoints(stem(), 40, reason)) << reason;
    EXPECT_EQ(folderEntries(folder_.path()), (std::vector<std::string>{"wells.dbf", "wells.shp", "wells.shx"}));
    {
        const SHAPELIBFILES::Opened set(stem());
        ASSERT_NE(set.shp, nullptr);
        ASSERT_NE(set.dbf, nullptr);
        EXPECT_EQ(set.shapes, 40);
        EXPECT_EQ(set.type, SHPT_POINT);
        EXPECT_EQ(DBFGetRecordCount(set.dbf), 40);
        SHPObject* last = SHPReadObject(set.shp, 39);
        ASSERT_NE(last, nullptr);
        EXPECT_DOUBLE_EQ(last->padfX[0], 4590390.0);
        EXPECT_DOUBLE_EQ(last->padfY[0], 5709805.0);
        SHPDestroyObject(last);
        EXPECT_EQ(DBFReadIntegerAttribute(set.dbf, 39, 0), 40);
        EXPECT_STREQ(DBFReadStringAttribute(set.dbf, 39, 1), "point 40");
    }
    ASSERT_TRUE(OGRINFO::available());
    const std::string listing = OGRINFO::read(stem() + ".shp", folder_.path().parent_path() / "ogrinfo_wells.txt");
    EXPECT_NE(listing.find("Feature Count: 40"), std::string::npos) << listing;
    EXPECT_NE(listing.find("TEXT (String) = point 40"), std::string::npos) << listing;
    EXPECT_NE(listing.find("POINT (4590390 5709805)"), std::string::npos) << listing;
}

// A link to a set kept elsewhere is written through: the files it leads to
// are replaced, the links stay links.
TEST_F(ShapeSet, ALinkedSetIsWrittenThroughTheLinks) {
    fs::create_directories(folder_.file("shared"));
    std::string reason;
    ASSERT_TRUE(exportPoints(folder_.file("shared/wells"), 3, reason)) << reason;
    for (const char* e : {".shp", ".shx", ".dbf"}) fs::create_symlink("shared/wells" + std::string(e), stem() + e);
    ASSERT_TRUE(exportPoints(stem(), 40, reason)) << reason;
    for (const char* e : {".shp", ".shx", ".dbf"}) EXPECT_TRUE(fs::is_symlink(stem() + e)) << e;
    DBFHandle dbf = DBFOpen(folder_.file("shared/wells").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(DBFGetRecordCount(dbf), 40);
    DBFClose(dbf);
}

// A write error (a full disk) at every step of the export over an earlier
// one: the export says why, the earlier set stays byte for byte and nothing
// is left beside it. The steps include the last records and the headers
// that shapelib rewrites when it closes the files, which it does not check.
// A rename that fails midway leaves the set to its journal: once the folder
// is tidied it is the new set; a step after the set is in place (the
// journal's removal) leaves the new set, the journal gone when tidied.
TEST_F(ShapeSet, AWriteErrorAtEveryStepLeavesTheEarlierSet) {
    const Contents earlier = exported(3);
    const auto steps = WRITESWEEP::stepsOf(folder_.path().string(), [&] {
        std::string reason;
        ASSERT_TRUE(exportPoints(stem(), 40, reason)) << reason;
    });
    const Contents fresh = contents();
    std::vector<std::string> kinds;
    for (const auto& step : steps) kinds.push_back(step.kind);
    // The close writes the last records and rewrites the headers of all
    // three files: writes after the last shape, every one a step.
    EXPECT_GE(std::count(kinds.begin(), kinds.end(), "write"), 8);
    std::string reason;
    for (size_t at = 1; at <= steps.size(); ++at) {
        put(earlier);
        WRITEFAULTS::arm(folder_.path().string(), static_cast<long>(at), ENOSPC);
        reason.clear();
        const bool written = exportPoints(stem(), 40, reason);
        WRITEFAULTS::disarm();
        const std::string& kind = kinds[static_cast<size_t>(at - 1)];
        const std::string where = "fault at step " + std::to_string(at) + " (" + kind + ")";
        if (written || kind == "rename" || kind == "unlink") {
            SAFEFILE::tidyFolder(folder_.path().string());
            const Contents now = contents();
            EXPECT_TRUE(now == fresh || (!written && now == earlier)) << where << ": "
                                                                     << ::testing::PrintToString(folderEntries(folder_.path()));
            continue;
        }
        EXPECT_TRUE(contents() == earlier) << where << ": " << reason << " "
                                           << ::testing::PrintToString(folderEntries(folder_.path()));
        EXPECT_TRUE(reason.find(std::strerror(ENOSPC)) != std::string::npos ||
                    reason.find(std::strerror(EIO)) != std::string::npos)
            << where << ": " << reason;
    }
}

// A kill at every step of the export over an earlier one: once the folder
// is tidied, the set is the earlier one or the new one, byte for byte.
TEST_F(ShapeSet, AKillAtEveryStepLeavesTheEarlierOrTheNewSet) {
    const Contents fresh = exported(40);
    const Contents earlier = exported(3);
    const std::string folder = folder_.path().string();
    const auto steps = WRITESWEEP::stepsOf(folder, [&] {
        std::string reason;
        ASSERT_TRUE(exportPoints(stem(), 40, reason)) << reason;
    });
    WRITESWEEP::killAtEachStep(
        folder, steps, [&] { put(earlier); },
        [&] {
            std::string reason;
            exportPoints(stem(), 40, reason);
        },
        [&](size_t at, const WRITESWEEP::Step& step) {
            WRITESWEEP::expectTidiedToOneOf(folder, {&earlier, &fresh}, at, step);
        });
}

// Headers that do not hold what was written: each is named with what its
// header says.
TEST_F(ShapeSet, HeadersThatDoNotHoldWhatWasWrittenAreRefused) {
    const Contents good = exported(12);
    auto patched = [&](const std::string& name, auto&& change) {
        Contents c = good;
        change(c[name]);
        put(c);
    };
    struct Case {
        const char* what;
        std::string file;
        std::function<void(std::string&)> change;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"table header of 0 records", "wells.dbf", [](std::string& b) { std::memset(b.data() + 4, 0, 4); },
         "wells.dbf: its header holds 0 records, 12 were written"},
        {"table cut short", "wells.dbf", [](std::string& b) { b.resize(b.size() - 20); }, "wells.dbf: its header gives"},
        {"table header zeroed", "wells.dbf", [](std::string& b) { std::fill(b.begin(), b.begin() + 32, '\0'); },
         "wells.dbf: its header is missing or damaged"},
        {"shapes cut short", "wells.shp", [](std::string& b) { b.resize(b.size() - 28); },
         "wells.shp: its header gives a length of"},
        {"index of one shape less", "wells.shx", [](std::string& b) {
             b.resize(b.size() - 8);
             const uint32_t words = static_cast<uint32_t>(b.size() / 2);
             for (int k = 0; k < 4; ++k) b[24 + k] = static_cast<char>(words >> (24 - 8 * k));
         },
         "wells.shx: its header holds 11 records, 12 were written"},
        {"no shapefile code", "wells.shp", [](std::string& b) { b[3] = 0; }, "wells.shp: its header is missing"},
    };
    for (const Case& c : cases) {
        patched(c.file, c.change);
        std::string reason;
        EXPECT_FALSE(SHAPESET::check(stem(), SHPT_POINT, 12, reason)) << c.what;
        EXPECT_NE(reason.find(c.said), std::string::npos) << c.what << ": " << reason;
    }
    put(good);
    std::string reason;
    EXPECT_TRUE(SHAPESET::check(stem(), SHPT_POINT, 12, reason)) << reason;
    EXPECT_FALSE(SHAPESET::check(stem(), SHPT_POINT, 13, reason));
}

}  // namespace
