// Hydrograph names and legends in the tool box: the renaming table found
// through the project's filname table from a folder below the project,
// its reading rules, the tool box's message for a table it cannot read, the
// reset, and the display names of boundary and well names.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/utilities/geoutil.h"
#include "tests/support/test_folder.h"
#include "toolbox/util/tlv_hydrograph.h"
#include "tests/support/toolbox_fixture.h"

namespace fs = std::filesystem;

namespace {

class HydrographNames : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("tlvgang");
        openStore(8);
        TLV::GEOTRANS_RESET();
        // The project folder holds filname; the tool runs in a folder below.
        const fs::path project = folder_->path();
        fs::create_directories(project / "out" / "gangline");
        fs::create_directories(project / "work" / "deeper");
        writeContent(project / "filname", "geoout   " + (project / "out").string() + "/\n");
        TestFolder::enter(project / "work" / "deeper");
        TLV::resetFiles();
    }
    void TearDown() override {
        TLV::GEOTRANS_RESET();
        folder_.reset();
        ToolboxFixture::TearDown();
    }
    fs::path table() const { return folder_->path() / "out" / "gangline" / "gangline.txt"; }
    // One entry line: key, short name, legend, annotation.
    static std::string entry(const std::string& key, const std::string& shortName, const std::string& legend,
                             const std::string& annotation) {
        return FIXEDTEXT::fit(key, 12) + FIXEDTEXT::fit(shortName, 8) + FIXEDTEXT::fit(legend, 24) +
               FIXEDTEXT::fit(annotation, 24) + "\r\n";
    }
    struct Texts {
        std::string legend, shortName, annotation;
        int32_t ierr = -1;
    };
    static Texts lookUp(const std::string& name) {
        Texts t;
        TLV::GEOTRANS(name, t.legend, t.shortName, t.annotation, t.ierr);
        return t;
    }

    std::unique_ptr<TestFolder> folder_;
};

}  // namespace

TEST_F(HydrographNames, WithoutATableEveryNameIsItsOwnLegend) {
    const Texts t = lookUp("well0001");
    EXPECT_EQ(t.ierr, 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(t.legend), "well0001");
    EXPECT_TRUE(FIXEDTEXT::isBlank(t.shortName));
    EXPECT_TRUE(FIXEDTEXT::isBlank(t.annotation));
    EXPECT_TRUE(screen().boxes.empty());
}

TEST_F(HydrographNames, ReadsTheTableOnceUntilReset) {
    std::string text = "* remark\r\n\r\n";
    text += entry("Well0001", "W1", "Well one", "north field");
    text += entry("abc0xyz", "A", "zero becomes blank", "");
    text += entry("abc0", "B", "zero stays", "");
    text += entry("well0001", "X", "second entry", "");
    for (int i = 0; i < 2600; ++i) text += entry("gen" + std::to_string(i), "", "generated", "");
    writeContent(table(), text);

    const Texts first = lookUp("well0001");  // the key was stored in lower case
    EXPECT_EQ(first.ierr, 0);
    EXPECT_EQ(first.legend, FIXEDTEXT::fit("Well one", 24));
    EXPECT_EQ(first.shortName, FIXEDTEXT::fit("W1", 8));
    EXPECT_EQ(first.annotation, FIXEDTEXT::fit("north field", 24));
    EXPECT_EQ(FIXEDTEXT::trimRight(lookUp("Well0001").legend), "Well0001");  // names are compared as given
    EXPECT_EQ(FIXEDTEXT::trimRight(lookUp("abc xyz").legend), "zero becomes blank");
    EXPECT_EQ(FIXEDTEXT::trimRight(lookUp("abc0").legend), "zero stays");
    // 2500 entries are kept: the four above and the first 2496 generated.
    EXPECT_EQ(FIXEDTEXT::trimRight(lookUp("gen2495").legend), "generated");
    EXPECT_EQ(FIXEDTEXT::trimRight(lookUp("gen2496").legend), "gen2496");

    // Kept until the reset, then read again.
    writeContent(table(), entry("well0001", "", "changed", ""));
    EXPECT_EQ(FIXEDTEXT::trimRight(lookUp("well0001").legend), "Well one");
    TLV::GEOTRANS_RESET();
    int32_t status = 0;
    MEMDEL(MEMNR("namgng"), status);
    MEMDEL(MEMNR("txtleg"), status);
    MEMDEL(MEMNR("txtanl"), status);
    EXPECT_EQ(FIXEDTEXT::trimRight(lookUp("well0001").legend), "changed");
}

TEST_F(HydrographNames, ATableThatCannotBeReadIsReportedTheToolBoxWay) {
    // A socket where the table should be: it exists, but no open takes it.
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = table().string();
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const Texts t = lookUp("well0001");
    ::close(socketFd);
    EXPECT_EQ(t.ierr, 1);
    const auto box = lastBox();
    ASSERT_GE(box.size(), 2u);
    EXPECT_NE(box[0].find("I/O-error during read:"), std::string::npos);
    EXPECT_NE(box[1].find("gangline.txt"), std::string::npos);
    EXPECT_EQ(traceback(), std::vector<std::string>{"geotrans"});
}

TEST_F(HydrographNames, DisplayNamesOfBoundaryAndWellNames) {
    struct Case {
        std::string name;
        int32_t mode;
        std::string display;  // 13 characters
        std::string after;    // the name after the call
    };
    const Case cases[] = {
        {"riv#0120033 ", 2, "riv 30120033 ", "riv#0120033 "},
        {"riv 0120033 ", 2, "riv  0120033 ", "riv 0120033 "},
        {"riv#0120033 ", 1, "riv30120033  ", "riv30120033 "},
        {"riv*0120033 ", 1, "riva0120033  ", "riva0120033 "},
        {"riv?0120033 ", 1, "rivv0120033  ", "rivv0120033 "},
        // Above four characters every name takes its mode's form, also a
        // short one the engine would show as it is.
        {"abc!d", 2, "abc 1d       ", "abc!d"},
        {"abc!d", 1, "abc1d        ", "abc1d"},
        {"abcd", 2, "abc          ", "abcd"},
        {"riv#0120033 ", 0, "riv#0120033  ", "riv#0120033 "},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        EXPECT_EQ(TLV::GEORBNAME(name, c.mode), c.display) << c.name << " mode " << c.mode;
        EXPECT_EQ(FIXEDTEXT::trimRight(name), FIXEDTEXT::trimRight(c.after)) << c.name << " mode " << c.mode;
    }
}

TEST_F(HydrographNames, TheFlagInTheLowestBitOfAValue) {
    auto real = [](uint32_t pattern) { return std::bit_cast<float>(pattern); };
    auto pattern = [](float value) { return std::bit_cast<uint32_t>(value); };
    bool flag = false;
    float rest = 0;
    GEORFLAG(real(7), flag, rest);
    EXPECT_TRUE(flag);
    EXPECT_EQ(pattern(rest), 5u);
    float result = 0;
    GEOWFLAG(real(6), true, result);
    EXPECT_EQ(pattern(result), 7u);
    GEOWFLAG(real(7), false, result);
    EXPECT_EQ(pattern(result), 6u);
}
