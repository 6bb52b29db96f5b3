// The tools of HP-GL/2 plot files: Bohrriss numbers the label
// placeholders of a plot into a completed copy beside it, Hpgspool joins
// the drawing parts of several plots onto the sheet of the first. Both
// are started as the tool list starts them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "toolbox/base/tlv_caterror.h"
#include "toolbox/tools/plotfiles/bohrriss.h"
#include "toolbox/tools/plotfiles/hpgspool.h"
#include "tests/support/launcher_fixture.h"
#include "toolbox/tools/plotfiles/plotfiles_install.h"
#include "tests/support/test_folder.h"
#include "toolbox/launcher/tlvtools.h"
#include "tests/support/file_bytes.h"

namespace {

const std::string ETX = "\x03";

std::string content(const std::string& file) {
    return FILEBYTES::read(file);
}

void write(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A placeholder of the category with the three middle characters.
std::string holder(char category, const std::string& middle) {
    return std::string("LB") + category + middle + "500" + ETX;
}

std::string label(char shown) {
    return "LB- " + std::string(1, shown) + " -" + ETX + "  ";
}

class PlotTools : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("plottools");
        PLOTFILES::install();
        openStore();
        TLV::LAUNCH.normalBlockSize = 1000;
    }
    void TearDown() override {
        folder_.reset();
        LauncherFixture::TearDown();
    }
    std::string file(const std::string& name) const { return folder_->file(name); }
    // The plot of three number and two letter placeholders (each number
    // placeholder also on a second line), with or without the scale text.
    std::string plot(bool scale) const {
        return "IN;SP1;\r\n" + std::string(scale ? "LB1:  5000" + ETX + "\r\n" : "") + "PA10,10;" +
               holder('4', "ccc") + "PA20,20;" + holder('4', "aaa") + "\r\nPA30,30;" + holder('4', "bbb") +
               holder('5', "zzz") + "   \r\n" + holder('5', "yyy") + holder('4', "aaa") + holder('7', "xxx") + "\r\nSP0;\r\n";
    }
    std::unique_ptr<TestFolder> folder_;
};

TEST_F(PlotTools, BohrrissNumbersThePlaceholders) {
    struct Case {
        const char* name;
        bool scale;
        char aa, bb, cc, yy, zz;
    };
    const std::vector<Case> cases{
        {"plan2.gl2", true, '5', '6', '7', 'd', 'c'},   // variant 2
        {"plan2.gl2", false, '1', '2', '3', 'b', 'a'},  // no scale text: variant 0
        {"plan.gl2", true, '1', '2', '3', 'b', 'a'},    // no digit: variant 0
        {"plan1.gl2", true, '1', '2', '3', 'd', 'c'},   // variant 1
        {"plan4.gl2", true, '5', '6', '7', 'b', 'a'},   // variant 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.scale ? " with scale" : ""));
        write(file(c.name), plot(c.scale));
        int32_t status = -1;
        std::vector<int64_t> a, b;
        TLV::TLVTOOLS("Bohrriss", file(c.name), "", a, b, status);
        ASSERT_EQ(status, 0) << console_.output();
        std::string expected = plot(c.scale);
        const auto replace = [&](const std::string& from, const std::string& to) {
            for (size_t p = expected.find(from); p != std::string::npos; p = expected.find(from)) expected.replace(p, from.size(), to);
        };
        replace(holder('4', "aaa"), label(c.aa));
        replace(holder('4', "bbb"), label(c.bb));
        replace(holder('4', "ccc"), label(c.cc));
        replace(holder('5', "yyy"), label(c.yy));
        replace(holder('5', "zzz"), label(c.zz));
        // Lines lose their trailing blanks.
        for (size_t p = expected.find(" \r\n"); p != std::string::npos; p = expected.find(" \r\n")) expected.erase(p, 1);
        std::string out = file(c.name);
        out.back() = 's';
        EXPECT_EQ(content(out), expected);
        EXPECT_EQ(content(file(c.name)), plot(c.scale));  // the plot file is untouched
        EXPECT_EQ(lastBox().back(), out + " saved");
    }
}

TEST_F(PlotTools, BohrrissStarsAndRefusals) {
    // Variant 2 with six number placeholders: the sixth is number 10, "*".
    std::string text = "LB1:  5000" + ETX + "\r\n";
    for (const char* m : {"a01", "a02", "a03", "a04", "a05", "a06"}) text += holder('4', m);
    write(file("p2.gl2"), text + "\r\n");
    int32_t status = -1;
    PLOTFILES::BOHRRISS(file("p2.gl2"), status);
    ASSERT_EQ(status, 0);
    const std::string out = content(file("p2.gls"));
    EXPECT_NE(out.find(label('9')), std::string::npos);
    EXPECT_NE(out.find("LB- * -" + ETX + "\r\n"), std::string::npos) << out;  // at the end of its line

    // A plot file whose copy would be itself is refused, and stays as it is.
    write(file("plan.gls"), text);
    PLOTFILES::BOHRRISS(file("plan.gls"), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(content(file("plan.gls")), text);
    EXPECT_EQ(traceback().back(), "bohrriss");

    // A missing plot file: message 20 and no copy.
    PLOTFILES::BOHRRISS(file("none.gl2"), status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(std::filesystem::exists(file("none.gls")));
}

// Three plots of set-up, marker, drawing, marker and end: the joined file
// holds A's set-up, the drawings of A, B and C and A's end.
TEST_F(PlotTools, HpgspoolJoinsTheDrawings) {
    const auto plotOf = [](const std::string& n) {
        return "IN;" + n + "\r\nMG(;)\r\nPD" + n + ";\r\nPU" + n + ";\r\nMG(;)\r\nPG" + n + ";\r\n";
    };
    std::filesystem::create_directories(file("maps"));
    write(file("maps/a.gl2"), plotOf("A"));
    write(file("maps/b.gl2"), plotOf("B"));
    write(file("maps/c.gl2"), "no marker\r\n" + plotOf("C"));
    write(file("maps/d.gl2"), "nothing to insert\r\n");
    write(file("maps/sheet.inf"), "  a.gl2 first map\r\nb.gl2\r\nc.gl2\r\nd.gl2\r\n");
    int32_t status = -1;
    std::vector<int64_t> a, b;
    TLV::TLVTOOLS("Hpgspool", file("maps/sheet.inf"), "", a, b, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(content(file("maps/sheet.gls")),
              "IN;A\r\nPDA;\r\nPUA;\r\nPDB;\r\nPUB;\r\nPDC;\r\nPUC;\r\nPGA;\r\n");
    EXPECT_EQ(lastBox().back(), file("maps/sheet.gls") + " saved");

    // One file: itself without its markers.
    write(file("maps/one.inf"), "b.gl2\r\n");
    PLOTFILES::HPGSPOOL(file("maps/one.inf"), status);
    EXPECT_EQ(content(file("maps/one.gls")), "IN;B\r\nPDB;\r\nPUB;\r\nPGB;\r\n");

    // A first file with one or three markers: an error naming it, a
    // positive status and no file.
    for (const std::string& first : {std::string("IN;\r\nMG(;)\r\nPD;\r\n"), plotOf("E") + "MG(;)\r\n"}) {
        write(file("maps/e.gl2"), first);
        write(file("maps/bad.inf"), "e.gl2\r\nb.gl2\r\n");
        TLV::CATCLS();
        PLOTFILES::HPGSPOOL(file("maps/bad.inf"), status);
        EXPECT_EQ(status, 1);
        const auto box = lastBox();
        ASSERT_GE(box.size(), 2u);
        EXPECT_EQ(box[box.size() - 2], "Marker MG(;) not found");
        EXPECT_EQ(box.back(), file("maps/e.gl2"));
        EXPECT_EQ(screen_->boxes.back().kind, 1);  // an error box
        EXPECT_EQ(traceback(), (std::vector<std::string>{"hpgjoin", "hpgspool"}));
        EXPECT_FALSE(std::filesystem::exists(file("maps/bad.gls")));
    }

    // 50 lines are taken, 51 give message 20.
    std::string fifty;
    for (int k = 0; k < 50; ++k) fifty += "b.gl2\r\n";
    write(file("maps/fifty.inf"), fifty);
    PLOTFILES::HPGSPOOL(file("maps/fifty.inf"), status);
    EXPECT_EQ(status, 0);
    write(file("maps/many.inf"), fifty + "b.gl2\r\n");
    TLV::CATCLS();
    PLOTFILES::HPGSPOOL(file("maps/many.inf"), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"hpgjoin", "hpgspool"}));
    EXPECT_FALSE(std::filesystem::exists(file("maps/many.gls")));

    // A missing further file: message 20 naming it.
    write(file("maps/missing.inf"), "a.gl2\r\nx.gl2\r\n");
    PLOTFILES::HPGSPOOL(file("maps/missing.inf"), status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(std::filesystem::exists(file("maps/missing.gls")));

    // A list naming the joined file itself is refused; so is a file that
    // is no list (its name does not end in "inf"), with a message that
    // names it, and nothing is written beside it.
    write(file("maps/self.inf"), "a.gl2\r\nself.gls\r\n");
    write(file("maps/self.gls"), "old");
    PLOTFILES::HPGSPOOL(file("maps/self.inf"), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(content(file("maps/self.gls")), "old");
    PLOTFILES::HPGSPOOL(file("maps/a.gl2"), status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("is not a list of HP-GL/2 plots to join")) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(std::filesystem::exists(file("maps/a.gls")));
}

// A plot or a list outside the project (the folder the tools run in),
// named by an absolute path: the completed copy or the joined sheet would
// be written beside it. Refused with FILNAM 50, status positive, nothing
// written there. (A folder linked inside the project is part of it.)
TEST_F(PlotTools, AnInputOutsideTheProjectWritesNothingBesideIt) {
    namespace fs = std::filesystem;
    const fs::path outside = fs::path(file("")).parent_path().parent_path() /
                             ("plottools_elsewhere_" + std::to_string(::getpid()));
    fs::create_directories(outside);
    write((outside / "p2.gl2").string(), plot(true));
    write((outside / "a.gl2").string(), "IN;\r\nMG(;)\r\nPD;\r\nMG(;)\r\n");
    write((outside / "sheet.inf").string(), "a.gl2\r\n");
    struct Case {
        const char* tool;
        std::string input;
    };
    const Case cases[] = {
        {"Bohrriss", (outside / "p2.gl2").string()},
        {"Hpgspool", (outside / "sheet.inf").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.input);
        TLV::CATCLS();
        int32_t status = 0;
        std::vector<int64_t> a, b;
        TLV::TLVTOOLS(c.tool, c.input, "", a, b, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown("A file name leaves its folder")) << testing::PrintToString(boxTexts());
        EXPECT_FALSE(fs::exists(outside / "p2.gls"));
        EXPECT_FALSE(fs::exists(outside / "sheet.gls"));
    }
    fs::remove_all(outside);
}

}  // namespace
