// Tool Tlvgprep: texts with dates and with numbers read back by the
// independent line file reader to the same points (dates as seconds from
// 1 January 2000, counted here from the calendar), the date words of the
// first title ("Daten" stays numeric), the refusals (a date that is none,
// a number that cannot be read, too many points, fewer than two), the
// output names, and an existing graphic file replaced only after the
// user agrees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/test_folder.h"
#include "toolbox/tools/hydrograph/tlvgprep.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;

double dayOf(int32_t year, int32_t month, int32_t day) {
    return 86400.0 * static_cast<double>(lineFileDays(year, month, day) - lineFileDays(2000, 1, 1));
}

class Tlvgprep : public ToolProjectFixture {
  protected:
    fs::path text(const std::string& name, const std::string& content) {
        const fs::path p = folder_ / name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    const LineElement* curve(const LineFile& f) {
        for (const auto& e : f.elements)
            if (e.kind == 0 && e.pen == 3) return &e;
        return nullptr;
    }
};

TEST_F(Tlvgprep, TextsReadBackToTheirPoints) {
    struct Case {
        const char* what;
        std::string content;
        const char* axis;  // the first comment
        std::vector<double> x, y;
    };
    const std::vector<Case> cases = {
        {"dates", "Datum Wasserstand\n01.05.2001 112.35\n\n02.05.2001\t112.40\n  03.05.2001 0\n", "*tdim: k 01.01.2000",
         {dayOf(2001, 5, 1), dayOf(2001, 5, 2), dayOf(2001, 5, 3)}, {112.35, 112.40, 0.0}},
        {"DATE", "DATE h\r\n31.12.2020 -0.5\r\n01.01.2021 1.25\r\n", "*tdim: k 01.01.2000",
         {dayOf(2020, 12, 31), dayOf(2021, 1, 1)}, {-0.5, 1.25}},
        {"Dat.", "Dat. h\n29.02.2000 1\n01.03.2000 2\n", "*tdim: k 01.01.2000", {dayOf(2000, 2, 29), dayOf(2000, 3, 1)},
         {1, 2}},
        {"numbers", "Abstand Hoehe ueber NN\n0 10\n1,5 11\n3 9.5\n", "*xdim: Abstand", {0, 1.5, 3}, {10, 11, 9.5}},
        {"Daten", "Daten Wert\n1 2\n3 4\n", "*xdim: Daten", {1, 3}, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path in = text(std::string(c.what) + ".txt", c.content);
        int32_t status = 0;
        HYDROGRAPH::TLVGPREP(in.string(), status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        const fs::path out = folder_ / (std::string(c.what) + ".lin");
        ASSERT_TRUE(fs::exists(out));
        const LineFile f = readLineFile(out.string());
        ASSERT_GE(f.comments.size(), 2u);
        EXPECT_EQ(FIXEDTEXT::trimRight(f.comments[0]), c.axis);
        EXPECT_EQ(f.comments[0].size(), 72u);
        const LineElement* e = curve(f);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->x.size(), c.x.size());
        for (size_t k = 0; k < c.x.size(); ++k) {
            EXPECT_NEAR(e->x[k], c.x[k], 1e-6 * std::max(1.0, std::fabs(c.x[k]))) << k;
            EXPECT_NEAR(e->y[k], c.y[k], 1e-5 * std::max(1.0, std::fabs(c.y[k]))) << k;
        }
    }
    // The value axis keeps the title after the first word, one blank in
    // front.
    const LineFile f = readLineFile((folder_ / "dates.lin").string());
    EXPECT_EQ(FIXEDTEXT::trimRight(f.comments[1]), "*ydim:  Wasserstand");
    EXPECT_TRUE(HYDROGRAPH::dateTitle("datum"));
    EXPECT_FALSE(HYDROGRAPH::dateTitle("Daten"));
    EXPECT_FALSE(HYDROGRAPH::dateTitle("Update"));
}

// What writes no file: a date that is none (TLVTOOLS 70), a number that
// cannot be read (TLVTOOLS 20), more points than the curve holds (DEDADUR
// 160), with status above 0; fewer than two points (DEDADUR 150) with
// status 0; an input that already ends in ".lin" (TLVTOOLS 30).
TEST_F(Tlvgprep, RefusalsWriteNothing) {
    std::string many = "Abstand h\n";
    for (int32_t k = 0; k <= HYDROGRAPH::kMostTextPoints; ++k) many += std::to_string(k) + " 1\n";
    struct Case {
        const char* name;
        std::string content;
        bool failed;
        const char* box;
    };
    const std::vector<Case> cases = {
        {"nodate.txt", "Datum h\n01.05.2001 1\n1.5.2001 4.2\n", true, "The date was not found"},
        {"badnumber.txt", "Abstand h\n1 2\n3 x\n", true, "I/O-error during read"},
        {"novalue.txt", "Abstand h\n1 2\n3\n", true, "I/O-error during read"},
        // Stars, a number too wide for its writer's field: the file and its
        // line named, never a point at 0.
        {"stars.txt", "Abstand h\n1 2\n3 ******\n", true, "stars.txt (3)"},
        {"starsfirst.txt", "Abstand h\n1 2\n***** 4\n", true, "starsfirst.txt (3)"},
        {"many.txt", many, true, "points in the file"},
        {"one.txt", "Datum h\n01.05.2001 1\n", false, "Information: 1 point only, no graphic file is written:"},
        {"empty.txt", "", false, "Information: 0 points only, no graphic file is written:"},
        // Its output would be the file itself: refused, as the message says.
        {"graph.lin", "Abstand h\n1 2\n3 4\n", true, "The output file would overwrite its own input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_->boxes.clear();
        const fs::path in = text(c.name, c.content);
        const auto before = fs::exists(HYDROGRAPH::lineFileName(in.string())) ? fs::file_size(HYDROGRAPH::lineFileName(in.string())) : 0;
        int32_t status = 0;
        HYDROGRAPH::TLVGPREP(in.string(), status);
        EXPECT_EQ(status > 0, c.failed);
        EXPECT_TRUE(boxShown(c.box)) << testing::PrintToString(boxTexts());
        const std::string out = HYDROGRAPH::lineFileName(in.string());
        if (out != in.string()) EXPECT_FALSE(fs::exists(out));
        else EXPECT_EQ(fs::file_size(out), before);
    }
    EXPECT_EQ(HYDROGRAPH::lineFileName("/p/flow.txt"), "/p/flow.lin");
    EXPECT_EQ(HYDROGRAPH::lineFileName("/p/flow"), "/p/flow.lin");
    EXPECT_EQ(HYDROGRAPH::lineFileName("/p/flow.data"), "/p/flow.data.lin");
}

// Fewer than two points in a German installation: "Nur 0 Punkte", one
// point in the singular, "Nur 1 Punkt"; no file written.
TEST_F(Tlvgprep, FewerThanTwoPointsInGerman) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "Information: Nur 0 Punkte, keine Grafikdatei geschrieben:"},
        {"Datum h\n01.05.2001 1\n", "Information: Nur 1 Punkt, keine Grafikdatei geschrieben:"},
    };
    INSTALL.language = 2;
    for (const auto& [content, said] : cases) {
        SCOPED_TRACE(said);
        screen_->boxes.clear();
        const fs::path in = text("few.txt", content);
        int32_t status = 0;
        HYDROGRAPH::TLVGPREP(in.string(), status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(boxShown(said)) << testing::PrintToString(boxTexts());
        EXPECT_FALSE(fs::exists(HYDROGRAPH::lineFileName(in.string())));
    }
    INSTALL.language = 1;
}

// An existing graphic file: "no" keeps it as it was, "yes" replaces it.
TEST_F(Tlvgprep, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
    const fs::path in = text("h.txt", "Abstand h\n1 2\n3 4\n");
    const fs::path out = folder_ / "h.lin";
    std::ofstream(out, std::ios::binary) << "old";
    cancel();  // no
    int32_t status = 0;
    HYDROGRAPH::TLVGPREP(in.string(), status);
    EXPECT_EQ(status, 0);
    std::ifstream kept(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    ok();  // yes
    HYDROGRAPH::TLVGPREP(in.string(), status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    const LineFile f = readLineFile(out.string());
    const LineElement* e = curve(f);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->y, (std::vector<double>{2, 4}));
}

// A text outside the project, by an absolute path or through "..": its
// line file would be written beside it. Refused with FILNAM 50, status
// positive, nothing written there.
TEST_F(Tlvgprep, ATextOutsideTheProjectGetsNoLineFileBesideIt) {
    const fs::path outside = root_.parent_path() / "elsewhere";
    fs::create_directories(outside);
    std::ofstream(outside / "levels.txt", std::ios::binary) << "Datum h\n01.05.2001 112.35\n02.05.2001 112.40\n";
    for (const fs::path& in : {outside / "levels.txt", folder_ / fs::relative(outside / "levels.txt", folder_)}) {
        SCOPED_TRACE(in.string());
        int32_t status = 0;
        HYDROGRAPH::TLVGPREP(in.string(), status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown("A file name leaves its folder")) << testing::PrintToString(boxTexts());
        for (const auto& f : fs::directory_iterator(outside))
            EXPECT_EQ(f.path().filename(), "levels.txt") << "written: " << f.path();
    }
}

}  // namespace
