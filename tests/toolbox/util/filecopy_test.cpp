// File copy, temporary layer files, layer names as file names and the root
// path taken from a chosen file, in the tool box.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/base/routine.h"
#include "tests/support/test_folder.h"
#include "toolbox/util/tlv_filecopy.h"
#include "tests/support/toolbox_fixture.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, made after the base fixture is up and released before the base is
// torn down. The tests keep this nesting without doing anything themselves, and reach their files
// through path().
class FileServices : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("tlvcopy");
    }
    void TearDown() override {
        folder_.reset();
        ToolboxFixture::TearDown();
    }
    fs::path path(const std::string& name) const { return folder_->path() / name; }
    // Bytes that differ from position to position.
    static std::string bytes(size_t n) {
        // The i / 251 term breaks the period of 256 that i * 7 alone would have: position 0 holds
        // 0, position 256 holds 1 and position 32768 holds 130. A block copied twice or to the
        // wrong place therefore shows up in the comparison.
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
        return s;
    }
    std::unique_ptr<TestFolder> folder_;
};

}  // namespace

TEST_F(FileServices, CopiesByteForByteAndReplacesTheTarget) {
    // The empty and the one-byte source are the lower edge, and 32767 and 32768 lie on either side
    // of a 32 KiB block. 40000 is a full block of that size with a remainder.
    for (size_t n : {size_t{0}, size_t{1}, size_t{32767}, size_t{32768}, size_t{40000}}) {
        const std::string content = bytes(n);
        writeContent(path("src.bin"), content);
        writeContent(path("dst.bin"), std::string(50000, 'x'));  // longer than every source
        // -1 is neither the 0 of success nor the 1 of failure, so a call that never sets ierr
        // fails the check.
        int32_t ierr = -1;
        TLV::GEOCOPY(path("src.bin").string(), path("dst.bin").string(), ierr);
        EXPECT_EQ(ierr, 0) << n;
        // A target overwritten in place without being shortened would keep a tail of x and differ
        // here.
        EXPECT_EQ(fileContent(path("dst.bin")), content) << n;
    }
    EXPECT_TRUE(screen().boxes.empty());
    EXPECT_EQ(folder_->entries(), (std::vector<std::string>{"dst.bin", "src.bin"}));
}

TEST_F(FileServices, CopyFailuresNameTheFileAndLeaveTheTarget) {
    struct Case {
        const char* what;
        size_t length;      // of the source; 0 with no source at all
        bool targetFolder;  // the target's folder exists
        int32_t message;
        std::vector<std::string> traceback;
    };
    // The tracebacks tell two routes apart: with 100 bytes the failure passes through geocops,
    // with 40000 bytes it is raised in geocopy itself.
    const Case cases[] = {
        {"missing source", 0, true, 20, {"geocops", "geocopy"}},
        {"small source, no target folder", 100, false, 30, {"geocops", "geocopy"}},
        {"large source, no target folder", 40000, false, 30, {"geocopy"}},
    };
    for (const Case& c : cases) {
        // remove_all accepts a path that does not exist, so the first round needs no special case.
        fs::remove_all(path("src.bin"));
        fs::remove_all(path("out"));
        if (c.length > 0) writeContent(path("src.bin"), bytes(c.length));
        const fs::path target = c.targetFolder ? path("dst.bin") : path("out") / "dst.bin";
        if (c.targetFolder) writeContent(target, "old");
        // The traceback is compared whole, so entries from the previous case must not remain.
        ERRORLOGMOD::reset();
        TLV::useToolboxMessages();
        screen().boxes.clear();
        int32_t ierr = -1;
        TLV::GEOCOPY(path("src.bin").string(), target.string(), ierr);
        EXPECT_EQ(ierr, 1) << c.what;
        const auto box = lastBox();
        // ASSERT rather than EXPECT, since the next lines index box[0] and box[1].
        ASSERT_GE(box.size(), 2u) << c.what;
        EXPECT_NE(box[0].find(c.message == 20 ? "during read" : "during write"), std::string::npos) << c.what;
        EXPECT_NE(box[1].find(c.message == 20 ? "src.bin" : "dst.bin"), std::string::npos) << c.what;
        EXPECT_EQ(traceback(), c.traceback) << c.what;
        // The target is not deleted before the copy has succeeded.
        if (c.targetFolder) {
            EXPECT_EQ(fileContent(target), "old") << c.what;
        }
    }
}

TEST_F(FileServices, RemovesTheTemporaryLayerFiles) {
    const fs::path tmp = path("temp");
    fs::create_directories(tmp);
    // The ISOTMPDL calls are given no folder; the geotmp entry names it. The file must be written
    // and its folder entered before the calls.
    writeContent(path("filname"), "geotmp   " + tmp.string() + "/\n");
    TestFolder::enter(folder_->path());
    TLV::resetFiles();
    const std::vector<std::string> extensions{".top", ".arr", ".lin", ".bln", ".res", ".wlk", ".peg",
                                              ".pof", ".lab", ".leg", ".edt", ".edm", ".bls"};
    auto fill = [&](const std::string& stem) {
        for (const auto& e : extensions) writeContent(tmp / (stem + e), "x");
        // The .tlv file is the control: it has the same stem but must survive every combination of
        // flags.
        writeContent(tmp / (stem + ".tlv"), "kept");
    };
    auto left = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp)) names.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted before they are
        // compared with a list.
        std::sort(names.begin(), names.end());
        return names;
    };
    fill("iso");
    int32_t ierr = -1;
    // With all flags false, .lin, .peg and .top stay. The next call shows that the second flag
    // decides on .lin, while the first and third cover .peg and .top between them.
    GEOUTILS::ISOTMPDL_ISO(false, false, false, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(left(), (std::vector<std::string>{"iso.lin", "iso.peg", "iso.tlv", "iso.top"}));
    GEOUTILS::ISOTMPDL_ISO(true, false, true, ierr);  // and again: missing files are no failure
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(left(), (std::vector<std::string>{"iso.lin", "iso.tlv"}));

    fill("map 1");
    // The trailing blanks are dropped from the stem but the inner one is kept. The iso.lin still
    // present afterwards shows that other stems are left alone.
    GEOUTILS::ISOTMPDL_FNAME("map 1   ", true, true, true, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(left(), (std::vector<std::string>{"iso.lin", "iso.tlv", "map 1.tlv"}));
    EXPECT_TRUE(screen().boxes.empty());

    // A folder of a layer file's name cannot be deleted.
    fs::create_directories(tmp / "iso.res");
    GEOUTILS::ISOTMPDL_ISO(false, false, false, ierr);
    EXPECT_EQ(ierr, 1);
    const auto box = lastBox();
    ASSERT_GE(box.size(), 2u);
    // A failed delete is reported with the wording for reading.
    EXPECT_NE(box[0].find("I/O-error during read:"), std::string::npos);
    EXPECT_NE(box[1].find("iso.res"), std::string::npos);
    EXPECT_EQ(traceback(), std::vector<std::string>{"isotmpdl"});
}

TEST_F(FileServices, WithoutTheTemporaryFolderNothingIsRemoved) {
    // The list has an entry, but none for geotmp, so the call must fail even though filname itself
    // exists.
    writeContent(path("filname"), "geodbs   /x\n");
    TestFolder::enter(folder_->path());
    TLV::resetFiles();
    int32_t ierr = -1;
    GEOUTILS::ISOTMPDL_ISO(true, true, true, ierr);
    EXPECT_EQ(ierr, 1);
    // The routine called from outside stands last in the traceback, as in geocops, geocopy; only
    // that one is fixed here.
    EXPECT_EQ(traceback().back(), "isotmpdl");
}

TEST_F(FileServices, LayerNamesAsFileNames) {
    struct Case {
        std::string layer, out, expected;
    };
    const Case cases[] = {
        {"a.b/c", "", "a_b_c"},
        {"x\\y;z,w~v\"u't\x1A", "", "x_y_z_w_v_u_t_"},
        {"a.b   ", std::string(8, '?'), "a_b     "},  // trailing blanks are not looked at
        {"a long layer", std::string(6, '?'), "a long"},
    };
    for (const Case& c : cases) {
        // The length of out is an input as well: an empty text takes the length of the result, any
        // other keeps its own and is padded with blanks or cut. "a long layer" in six characters
        // becomes "a long".
        std::string out = c.out;
        GEOUTILS::GEOFNAME(c.layer, out);
        EXPECT_EQ(out, c.expected) << c.layer;
    }
}

TEST_F(FileServices, RootPathFromAChosenFile) {
    struct Case {
        std::string path, root;
    };
    // The root is shared by all cases and the order matters: the third case expects the value the
    // second one left, with ierr still 0.
    INSTALL.rootFolder = "/before/";
    const Case cases[] = {
        {"/talveron/proj1/result/x.dbf", "/talveron/proj1/"},
        {"/opt/talveron/p 2/x.dbf", "/opt/talveron/p 2/"},
        {"/talveron/proj1", "/opt/talveron/p 2/"},  // no separator after the project: kept
    };
    for (const Case& c : cases) {
        int32_t ierr = -1;
        TLV::GEOPFAD(c.path, ierr);
        EXPECT_EQ(ierr, 0) << c.path;
        EXPECT_EQ(INSTALL.rootFolder, c.root) << c.path;
    }
    int32_t ierr = -1;
    // Unlike the path without a separator, a missing folder is an error, and the root again keeps
    // its last value.
    TLV::GEOPFAD("/Talveron/proj1/x.dbf", ierr);  // the search is case-sensitive
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(INSTALL.rootFolder, "/opt/talveron/p 2/");
    // The message says what is missing and names the path it looked in.
    std::string box;
    for (const std::string& l : lastBox()) box += l + "\n";
    EXPECT_NE(box.find("TALVERON-Environment was not found: the path lies in no"), std::string::npos) << box;
    EXPECT_NE(box.find("folder talveron, in which the tool box finds its projects:"), std::string::npos) << box;
    EXPECT_NE(box.find("/Talveron/proj1/x.dbf"), std::string::npos) << box;
    EXPECT_EQ(traceback(), std::vector<std::string>{"geopfad"});
}
