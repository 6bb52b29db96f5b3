// Settings items and name selection in the tool box: items found in the
// lines of a settings file, the boxes that tell its problems, and names
// picked by pattern with the tool box's yes/no questions.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/support/test_folder.h"
#include "toolbox/util/tlv_settingsitems.h"
#include "tests/support/toolbox_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the settings reader and the name selection on prepared input and compares what they return
// and what they show. For READCFGITEM the fixture writes the content into a folder made for each
// test, and the boxes on the captured screen tell how problems were reported. GEOSELCT takes its
// patterns and answers from console input, which has to be fed before the call. The return
// variables start with values that differ from most expected results, so a call that writes
// nothing is noticed.
class SettingsItems : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("tlvcfg");
    }
    void TearDown() override {
        folder_.reset();
        ToolboxFixture::TearDown();
    }
    // Each call uses the same path, so the file holds one case at a time; folder_ must already be
    // set.
    std::string file(const std::string& content) {
        const fs::path p = folder_->path() / "utm.cfg";
        writeContent(p, content);
        return p.string();
    }
    // Held by pointer so that TearDown can end it before the base fixture is taken down.
    std::unique_ptr<TestFolder> folder_;
};

}  // namespace

TEST_F(SettingsItems, FindsTheItemsValue) {
    struct Case {
        const char* what;
        std::string content, item, value;
        int32_t boxes;  // invalid-line boxes shown
    };
    // The name must match as a whole, so "cooframes x" is passed over for "cooframe". An empty
    // line costs a box but the search goes on to find 4, whereas "coocolor" without a value ends
    // it: the 3 on the next line is not taken.
    const Case cases[] = {
        {"value in lower case, the rest ignored", "activate yes\r\nCooframe   UTM33  remark\r\n", "cooframe",
         "utm33", 0},
        {"not in the file", "activate yes\r\n", "cooframe", "", 0},
        {"a tab between name and value", "deltax\t25.0\n", "deltax", "25.0", 0},
        {"indented, and a longer name first", "  cooframes x\n  cooframe gk3\n", "cooframe", "gk3", 0},
        {"an empty line before the item", "\r\ncoocount 4\n", "coocount", "4", 1},
        {"the item without a value", "coocolor\ncoocolor 3\n", "coocolor", "", 1},
    };
    for (const Case& c : cases) {
        const std::string path = file(c.content);
        // Boxes add up on the screen; without this the last case would also count the box of the
        // case before it.
        screen().boxes.clear();
        std::string value = "unchanged";
        int32_t ios = -1;
        TLV::READCFGITEM(path, c.item, value, ios);
        EXPECT_EQ(ios, 0) << c.what;
        EXPECT_EQ(FIXEDTEXT::trimRight(value), c.value) << c.what;
        ASSERT_EQ(static_cast<int32_t>(screen().boxes.size()), c.boxes) << c.what;
        if (c.boxes > 0) {
            EXPECT_EQ(screen().boxes[0].title, "Datei " + path);
            // The umlaut is the single Latin-1 byte FC, not a UTF-8 pair.
            EXPECT_EQ(screen().boxes[0].text, "Ung\xFCltige Zeile gelesen");
        }
    }
    EXPECT_TRUE(traceback().empty());
}

TEST_F(SettingsItems, AFileThatCannotBeOpenedIsToldInABox) {
    const std::string path = (folder_->path() / "missing.cfg").string();
    std::string value = "keep";
    int32_t ios = 0;
    TLV::READCFGITEM(path, "scale", value, ios);
    EXPECT_GT(ios, 0);
    // Unlike an item that is not found, which blanks the value, a failed open leaves it alone.
    EXPECT_EQ(value, "keep");
    ASSERT_EQ(screen().boxes.size(), 1u);
    EXPECT_EQ(screen().boxes[0].title, "Datei " + path);
    EXPECT_EQ(screen().boxes[0].text, std::strerror(ENOENT));
    EXPECT_TRUE(traceback().empty());
}

TEST_F(SettingsItems, SelectsNamesByPattern) {
    const std::vector<std::string> names{"well1", "well2", "pump1", "Well3"};
    struct Case {
        const char* what;
        std::string input;  // the patterns and answers, one a line
        std::vector<std::string> selected;
    };
    // An empty answer to a question counts as yes: after "w?ll?" two empty lines accept well1 and
    // well2, and the third, read as a pattern, ends the selection.
    const Case cases[] = {
        {"any one character", "w?ll?\n\n\n\n", {"well1", "well2"}},
        {"any rest", "well*\ny\nn\n\n", {"well1"}},
        {"no wildcards: the name itself", "pump1\n\n\n", {"pump1"}},
        {"case counts", "WELL*\n\n", {}},
        {"selected names are not asked again", "well1\n\nwell*\nn\n\n", {"well1"}},
        {"an empty pattern ends at once", "\n", {}},
    };
    for (const Case& c : cases) {
        console_.feed(c.input);
        // Filled with "x" so that the check past nsel shows the unused entries being blanked.
        std::vector<std::string> selected(names.size(), "x");
        int32_t nsel = -1;
        TLV::GEOSELCT(names, static_cast<int32_t>(names.size()), selected, nsel);
        ASSERT_EQ(nsel, static_cast<int32_t>(c.selected.size())) << c.what;
        for (int32_t i = 0; i < nsel; ++i)
            EXPECT_EQ(FIXEDTEXT::trimRight(selected[i]), c.selected[i]) << c.what;
        for (size_t i = nsel; i < names.size(); ++i) EXPECT_TRUE(FIXEDTEXT::isBlank(selected[i])) << c.what;
    }
    // The questions in the tool box's English.
    console_.take();
    console_.feed("pump1\ny\n\n");
    std::vector<std::string> selected(names.size());
    int32_t nsel = 0;
    TLV::GEOSELCT(names, 4, selected, nsel);
    const std::string out = console_.take();
    EXPECT_NE(out.find(" Enter name [full name | n?me??? | name* | enter --> return]: "), std::string::npos);
    EXPECT_NE(out.find("Do you want to select pump1"), std::string::npos);
}

TEST_F(SettingsItems, TenRefusalsAskWhetherToGoOn) {
    std::vector<std::string> names;
    for (int i = 0; i < 14; ++i) names.push_back("obs" + std::to_string(10 + i));
    std::vector<std::string> selected(names.size());
    int32_t nsel = -1;
    // Ten refusals, then "Continue" answered no: the selection ends at once.
    console_.feed("obs*\nn\nn\nn\nn\nn\nn\nn\nn\nn\nn\nn\n");
    TLV::GEOSELCT(names, 14, selected, nsel);
    EXPECT_EQ(nsel, 0);
    EXPECT_NE(console_.take().find("Continue"), std::string::npos);
    // Answered yes, the search goes on with the next names.
    console_.feed("obs*\nn\nn\nn\nn\nn\nn\nn\nn\nn\nn\ny\ny\nn\nn\nn\n\n");
    // The ten refusals use up obs10 to obs19, the first y answers "Continue", the second picks
    // obs20, three more refusals cover obs21 to obs23, and the empty pattern ends it.
    TLV::GEOSELCT(names, 14, selected, nsel);
    ASSERT_EQ(nsel, 1);
    EXPECT_EQ(FIXEDTEXT::trimRight(selected[0]), "obs20");
}
