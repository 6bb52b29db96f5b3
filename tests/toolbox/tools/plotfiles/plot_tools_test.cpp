// The tools of HP-GL/2 plot files: Bohrriss numbers the label
// placeholders of a plot into a completed copy beside it, Hpgspool joins
// the drawing parts of several plots onto the sheet of the first. Both
// are started as the tool list starts them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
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
#include "foundation/base/fixedtext.h"
#include "tests/support/file_bytes.h"
#include "tests/support/plot_readers.h"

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
        EXPECT_EQ(lastBox().back(), std::filesystem::path(out).filename().string() + " saved");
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

    // A file that holds no plot (no placeholder, no IN, no PCL switch) is
    // refused with a message naming it, and no copy is made.
    write(file("notes.gl2"), "a list of wells\r\nB1 B2 B3\r\n");
    TLV::CATCLS();
    PLOTFILES::BOHRRISS(file("notes.gl2"), status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("holds no HP-GL/2 plot")) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(std::filesystem::exists(file("notes.gls")));
    EXPECT_EQ(traceback().back(), "bohrriss");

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
    EXPECT_TRUE(boxSays("maps/sheet.gls saved")) << testing::PrintToString(boxTexts());
    // The file without markers is said: its drawing is not on the sheet.
    EXPECT_TRUE(boxShown("holds no joining markers")) << testing::PrintToString(boxTexts());
    EXPECT_EQ(FIXEDTEXT::trimLeft(lastBox().back()), file("maps/d.gl2"));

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

// The lines a plot draws on paper, in millimetres from the plotter's
// origin: every PA, PD and PU point taken through the scaling in force
// (IP in plotter units of 0.025 mm, SC the user window over it), each line
// with the number of markers before it and its points in user units.
struct PaperLine {
    int markers = 0;
    std::vector<std::pair<double, double>> paper, user;
};

std::vector<PaperLine> paperLines(const std::vector<hpgl::Command>& commands) {
    std::vector<PaperLine> lines;
    std::vector<double> ip, sc;
    int markers = 0;
    bool down = false, open = false;
    std::pair<double, double> at{0, 0}, atPaper{0, 0};
    for (const hpgl::Command& c : commands) {
        if (c.name == "MG") ++markers;
        if (c.name == "IP") ip = hpgl::numbers(c.params);
        if (c.name == "SC") sc = hpgl::numbers(c.params);
        if (c.name != "PA" && c.name != "PD" && c.name != "PU") continue;
        if (c.name == "PD") down = true;
        if (c.name == "PU") down = open = false;
        const auto v = hpgl::numbers(c.params);
        for (size_t k = 0; k + 1 < v.size(); k += 2) {
            EXPECT_TRUE(ip.size() == 4 && sc.size() == 4) << "a point drawn without a scaling";
            if (ip.size() != 4 || sc.size() != 4) return lines;
            const double px = 0.025 * (ip[0] + (v[k] - sc[0]) * (ip[2] - ip[0]) / (sc[1] - sc[0]));
            const double py = 0.025 * (ip[1] + (v[k + 1] - sc[2]) * (ip[3] - ip[1]) / (sc[3] - sc[2]));
            if (down) {
                if (!open) lines.push_back({markers, {atPaper}, {at}});
                open = true;
                lines.back().paper.emplace_back(px, py);
                lines.back().user.emplace_back(v[k], v[k + 1]);
            }
            at = {v[k], v[k + 1]};
            atPaper = {px, py};
        }
    }
    return lines;
}

// The example's map at 1:25000 and its overview at 1:50000 (the plot
// export's own files) joined on one sheet: every line of either plot lies
// on the sheet where it lies on the plot's own paper, the overview's
// drawing 0.02 mm per metre of the map (1000 mm / 50000), the map's
// drawing and its end 0.04 mm per metre.
TEST_F(PlotTools, HpgspoolDrawsEachPlotAtItsOwnScale) {
    namespace fs = std::filesystem;
    const fs::path inputs = fs::path(VELDRA_SOURCES) / "example" / "inputs" / "hpgspool";
    fs::create_directories(file("maps"));
    for (const char* name : {"heads.gl2", "overview.gl2"})
        fs::copy_file(inputs / name, file(std::string("maps/") + name), fs::copy_options::overwrite_existing);
    write(file("maps/sheet.inf"), "heads.gl2\r\noverview.gl2\r\n");
    int32_t status = -1;
    PLOTFILES::HPGSPOOL(file("maps/sheet.inf"), status);
    ASSERT_EQ(status, 0);

    const auto linesOf = [](const std::string& path) {
        std::vector<std::string> problems;
        const auto commands = hpgl::parse(FILEBYTES::read(path), &problems);
        EXPECT_TRUE(problems.empty()) << path << ": " << problems.front();
        return paperLines(commands);
    };
    const std::vector<PaperLine> heads = linesOf(file("maps/heads.gl2"));
    const std::vector<PaperLine> overview = linesOf(file("maps/overview.gl2"));
    const std::vector<PaperLine> sheet = linesOf(file("maps/sheet.gls"));
    // The sheet: the map's set-up and drawing, the overview's drawing, the
    // map's end.
    std::vector<PaperLine> expected;
    for (const PaperLine& l : heads)
        if (l.markers < 2) expected.push_back(l);
    size_t fromOverview = 0;
    for (const PaperLine& l : overview)
        if (l.markers == 1) {
            expected.push_back(l);
            ++fromOverview;
        }
    for (const PaperLine& l : heads)
        if (l.markers == 2) expected.push_back(l);
    ASSERT_GT(fromOverview, 20u);
    ASSERT_EQ(sheet.size(), expected.size());
    const size_t overviewStart = static_cast<size_t>(
        std::count_if(heads.begin(), heads.end(), [](const PaperLine& l) { return l.markers < 2; }));
    double worstPlace = 0.0, worstOverview = 0.0, worstMap = 0.0;
    size_t overviewChecked = 0, mapChecked = 0;
    for (size_t k = 0; k < sheet.size(); ++k) {
        ASSERT_EQ(sheet[k].paper.size(), expected[k].paper.size()) << "line " << k;
        for (size_t j = 0; j < sheet[k].paper.size(); ++j)
            worstPlace = std::max({worstPlace, std::fabs(sheet[k].paper[j].first - expected[k].paper[j].first),
                                   std::fabs(sheet[k].paper[j].second - expected[k].paper[j].second)});
        // Paper per metre of the map along the line's first segment.
        const auto& p = sheet[k].paper;
        const auto& u = sheet[k].user;
        const double metres = std::hypot(u[1].first - u[0].first, u[1].second - u[0].second);
        if (metres < 1.0) continue;
        const double mm = std::hypot(p[1].first - p[0].first, p[1].second - p[0].second);
        if (k >= overviewStart && k < overviewStart + fromOverview) {
            worstOverview = std::max(worstOverview, std::fabs(mm / metres - 0.02));
            ++overviewChecked;
        } else if (k < overviewStart && expected[k].markers == 1) {
            worstMap = std::max(worstMap, std::fabs(mm / metres - 0.04));
            ++mapChecked;
        }
    }
    EXPECT_LT(worstPlace, 1e-6);
    ASSERT_GT(overviewChecked, 0u);
    ASSERT_GT(mapChecked, 0u);
    EXPECT_LT(worstOverview, 1e-9);
    EXPECT_LT(worstMap, 1e-9);
    // The two lines of scaling the sheet adds, as its page gives them: 131
    // lines in all (6 + 61 of the map, 1, 60 of the overview, 1, 2).
    const std::string text = content(file("maps/sheet.gls"));
    EXPECT_NE(text.find("\r\nRO0 IP0,0,5280,5280 SC-300,6300,-300,6300PU\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nRO0 IP0,0,10080,10080 SC-150,6150,-150,6150PU\r\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 131);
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
