// The datum transformation tool on the example's contour map of 1 July 2020
// (zone 4, written by the engine's run): the scripted session to UTM 33
// through the tool's dialogs, every vertex of the written layer files read
// back by the independent line file reader and compared with PROJ (cs2cs
// with the EPSG codes and cct on the explicit pipeline of the inverse
// Gauss-Krueger projection, hgridshift on BETA2007.gsb and UTM 33), the
// way back to zone 4, and the same map rectified by Tlventzr.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/gis/gis_install.h"
#include "tests/support/line_file_reader.h"
#include "foundation/numerics/ntv2_methods.h"
#include "tests/support/proj_cs2cs.h"
#include "toolbox/tools/gis/tlktrans.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/launcher/tlvtools.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBeta = "/usr/share/proj/BETA2007.gsb";

// The points of the drawn elements of a file (frame and layer elements
// left out), in the order written.
std::vector<std::pair<double, double>> drawnPoints(const LineFile& f) {
    std::vector<std::pair<double, double>> points;
    for (const LineElement& e : f.elements) {
        if (e.np <= 0 || e.value < -5e37f) continue;
        for (int32_t k = 0; k < e.np; ++k) points.push_back({e.x[static_cast<size_t>(k)], e.y[static_cast<size_t>(k)]});
    }
    return points;
}

const LineElement* frameOf(const LineFile& f) {
    for (const LineElement& e : f.elements)
        if (e.np == 5 && e.value < -5e37f) return &e;
    return nullptr;
}

class TlktransExample : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        if (HasFatalFailure()) return;
        GIS::install();
        ASSERT_TRUE(fs::exists(kBeta)) << "BETA2007.gsb of proj-data is missing: run scripts/install-deps";
        fs::create_directories(root_ / "database");
        fs::copy_file(kBeta, root_ / "database" / "beta2007.gsb");
        INSTALL.rootFolder = root_.string() + "/";
        TLV::LAUNCH.normalBlockSize = 400000;
    }
    void TearDown() override {
        NTV2_METHODS::reset();
        ExampleToolFixture::TearDown();
    }
    // One pass of the tool on file: the entry of the list, the name in
    // the save box; then the next file choice is cancelled.
    void transform(const fs::path& file, int32_t entry, const std::string& output, int32_t& status) {
        select(1082, entry);
        ok();
        type(1052, output);
        ok();
        cancel();
        TLV::TLVTOOLS("Tlktrans", file.string(), "", {}, {}, status);
        EXPECT_TRUE(window().scriptDone());
    }
    fs::path isoline(const std::string& name) const { return project_ / "isoline" / name; }
    // The folder of PROJ's input and output files.
    fs::path work() const {
        const fs::path w = project_ / "tmp" / "proj";
        fs::create_directories(w);
        return w;
    }
};

}  // namespace

TEST_F(TlktransExample, TheContourMapToUtm33AgreesWithProjVertexByVertexAndComesBack) {
    const fs::path map = isoline("h20200701_m01.lin");
    ASSERT_TRUE(fs::exists(map));
    const std::string before = lineFileBytes(map.string());
    int32_t status = -1;
    transform(map, 4, "h20200701_m01_utm33.lin", status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(lineFileBytes(map.string()), before);  // the input stays as it was
    EXPECT_TRUE(boxShown("h20200701_m01_utm33.lin saved"));
    for (const char* kind : {"lin", "peg"}) {
        SCOPED_TRACE(kind);
        // The engine writes its lines with LF alone.
        const LineFile in = readLineFile(isoline(std::string("h20200701_m01.") + kind).string(), true);
        const fs::path written = isoline(std::string("h20200701_m01_utm33.") + kind);
        ASSERT_TRUE(fs::exists(written));
        const LineFile out = readLineFile(written.string());
        const auto source = drawnPoints(in), result = drawnPoints(out);
        ASSERT_FALSE(source.empty());
        // Nothing is cut away: the transformed frame holds the whole map.
        ASSERT_EQ(result.size(), source.size());
        if (!CS2CS::available()) continue;
        std::vector<std::pair<double, double>> northingFirst;
        for (const auto& p : source) northingFirst.push_back({p.second, p.first});
        const auto epsg = CS2CS::transform({"EPSG:31468"}, {"EPSG:25833"}, northingFirst, work());
        const auto pipeline = CS2CS::cct(CS2CS::gaussKruegerToUtm(4, 33, kBeta.string()),
                                         source, work());
        ASSERT_EQ(epsg.size(), source.size());
        ASSERT_EQ(pipeline.size(), source.size());
        double worst = 0.0;
        for (size_t i = 0; i < source.size(); ++i) {
            ASSERT_GE(epsg[i].size(), 2u);
            ASSERT_GE(pipeline[i].size(), 2u);
            // EPSG:25833 has no zone prefix; the tool writes the "3".
            const double dx = result[i].first - (epsg[i][0] + 3000000.0);
            const double dy = result[i].second - epsg[i][1];
            worst = std::max({worst, std::fabs(dx), std::fabs(dy)});
            EXPECT_NEAR(result[i].first, pipeline[i][0], 1e-3) << i;
            EXPECT_NEAR(result[i].second, pipeline[i][1], 1e-3) << i;
        }
        EXPECT_LE(worst, 1e-3);
        // The frame: the rectangle around the transformed corners.
        const LineElement* inFrame = frameOf(in);
        const LineElement* outFrame = frameOf(out);
        if (std::string(kind) == "lin") {
            ASSERT_NE(inFrame, nullptr);
            ASSERT_NE(outFrame, nullptr);
            std::vector<std::pair<double, double>> corners;
            for (int k = 0; k < 5; ++k) corners.push_back({inFrame->x[static_cast<size_t>(k)], inFrame->y[static_cast<size_t>(k)]});
            const auto c = CS2CS::cct(CS2CS::gaussKruegerToUtm(4, 33, kBeta.string()),
                                      corners, work());
            ASSERT_EQ(c.size(), 5u);
            double xmin = 1e38, xmax = -1e38, ymin = 1e38, ymax = -1e38;
            for (const auto& r : c) {
                xmin = std::min(xmin, r[0]);
                xmax = std::max(xmax, r[0]);
                ymin = std::min(ymin, r[1]);
                ymax = std::max(ymax, r[1]);
            }
            EXPECT_NEAR(*std::min_element(outFrame->x.begin(), outFrame->x.end()), xmin, 1e-3);
            EXPECT_NEAR(*std::max_element(outFrame->x.begin(), outFrame->x.end()), xmax, 1e-3);
            EXPECT_NEAR(*std::min_element(outFrame->y.begin(), outFrame->y.end()), ymin, 1e-3);
            EXPECT_NEAR(*std::max_element(outFrame->y.begin(), outFrame->y.end()), ymax, 1e-3);
            EXPECT_EQ(outFrame->x[0], outFrame->x[3]);  // axis-parallel
            EXPECT_EQ(outFrame->y[0], outFrame->y[1]);
        }
    }
    // Back to zone 4: every vertex within 1 mm of the engine's.
    transform(isoline("h20200701_m01_utm33.lin"), 10, "h20200701_m01_back.lin", status);
    ASSERT_EQ(status, 0);
    for (const char* kind : {"lin", "peg"}) {
        const auto source = drawnPoints(readLineFile(isoline(std::string("h20200701_m01.") + kind).string(), true));
        const auto back = drawnPoints(readLineFile(isoline(std::string("h20200701_m01_back.") + kind).string()));
        ASSERT_EQ(back.size(), source.size()) << kind;
        for (size_t i = 0; i < source.size(); ++i) {
            EXPECT_NEAR(back[i].first, source[i].first, 1e-3 + 1e-9) << kind << " " << i;
            EXPECT_NEAR(back[i].second, source[i].second, 1e-3 + 1e-9) << kind << " " << i;
        }
    }
}

// Without the grid file the tool ends at its start, before any dialog,
// with the message that names the missing file (the tool list hides it).
TEST_F(TlktransExample, WithoutTheGridFileTheToolDoesNotStart) {
    fs::remove(root_ / "database" / "beta2007.gsb");
    int32_t status = 0;
    TLV::TLVTOOLS("Tlktrans", "", "", {}, {}, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxShown("Error: The grid file of the datum shift is missing:")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("beta2007.gsb")) << ::testing::PrintToString(boxTexts());
}

// Tlventzr through the tool list on the same map: four control points at
// the corners of the map turn it by 90 degrees about its south-west corner
// into a local frame; every vertex of the written file is the closed form
// of its vertex in the engine's file.
TEST_F(TlktransExample, TheContourMapRectifiedByFourControlPoints) {
    const fs::path map = isoline("h20200701_m01.lin");
    // (x, y) -> (-(y - 5710000), x - 4590000)
    writeContent(isoline("tlventzr.dat"), "4590000 5710000 0 0\r\n"
                                          "4596000 5710000 0 6000\r\n"
                                          "4596000 5716000 -6000 6000\r\n"
                                          "4590000 5716000 -6000 0\r\n"
                                          "binary\r\n");
    screen_->answer(true);  // the confirmation
    int32_t status = -1;
    TLV::TLVTOOLS("Tlventzr", map.string(), "", {}, {}, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const fs::path out = isoline("h20200701_m01.blb");
    ASSERT_TRUE(fs::exists(out));
    EXPECT_TRUE(boxSays("isoline/h20200701_m01.blb saved")) << ::testing::PrintToString(boxTexts());
    const LineFile in = readLineFile(map.string(), true), f = readLineFile(out.string());
    EXPECT_TRUE(f.binary);
    std::vector<std::pair<double, double>> before, after;
    for (const LineFile* file : {&in, &f})
        for (const LineElement& e : file->elements)
            for (int32_t k = 0; k < e.np; ++k)
                (file == &in ? before : after).push_back({e.x[static_cast<size_t>(k)], e.y[static_cast<size_t>(k)]});
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(after[i].first, -(before[i].second - 5710000.0), 1e-6) << i;
        EXPECT_NEAR(after[i].second, before[i].first - 4590000.0, 1e-6) << i;
    }
}

// The tool's passes that end otherwise: a cross section is said and still
// transformed; Cancel in the list writes nothing; a graphic named on the
// command line that is not there ends with GRAPHIK 40; a CSV list goes
// through the same dialogs with its own proposal.
TEST_F(TlktransExample, SectionsCancelsMissingFilesAndLists) {
    const fs::path profile = isoline("profile.lin");
    writeContent(profile, "*cut: 1.0\r\n"
                          "    5   1 -1.00000E+38   1   0   0\r\n"
                          " 4590000 5710000\r\n 4591000 5710000\r\n 4591000 5711000\r\n 4590000 5711000\r\n 4590000 5710000\r\n"
                          "    2   1  1.00000E+00   1   0   0          line\r\n 4590100 5710100\r\n 4590900 5710900\r\n");
    int32_t status = -1;
    transform(profile, 4, "profile_utm33.lin", status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    // The note says what happens: the section is transformed all the same,
    // and the tool says so after it.
    EXPECT_TRUE(boxShown("A cross section holds stations and heights, not map coordinates: they are transformed as if they were"));
    EXPECT_FALSE(boxShown("cannot be transformed"));
    EXPECT_TRUE(boxShown("profile_utm33.lin saved"));
    EXPECT_TRUE(fs::exists(isoline("profile_utm33.lin")));
    // Cancel in the transformation list.
    screen_->boxes.clear();
    cancel();
    TLV::TLVTOOLS("Tlktrans", profile.string(), "", {}, {}, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_FALSE(boxShown("saved"));
    // A graphic that is not there.
    TLV::TLVTOOLS("Tlktrans", isoline("nothere.lin").string(), "", {}, {}, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("The structure of the contour line file is incorrect"));
    // A list: its name cut at the last dot, the suffix of the choice.
    writeContent(isoline("wells.old.txt"), "4590000 5710000 101,5\r\n");
    screen_->boxes.clear();
    std::string proposed;
    select(1082, 10);  // "UTM33 to GK4": any list goes by the entry chosen
    ok();
    look([&] { proposed = FIXEDTEXT::trimRight(window().openNow->text(1052)); });
    type(1052, "wells_gk4.csv");
    ok();
    cancel();
    TLV::TLVTOOLS("Tlktrans", isoline("wells.old.txt").string(), "", {}, {}, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    // The name field shows the file a Return saves: the proposal with the
    // box's type (the point of "wells.old" ends no extension).
    EXPECT_EQ(proposed, "wells.old_gk4.csv");
    EXPECT_TRUE(fs::exists(isoline("wells_gk4.csv")));
}
