// The exports reached the way the user reaches them: the save-as routine
// of the shown map with the file box answered, one after the other into
// EPS, HP-GL/2 and DXF in one session, each file read back by its own
// reader (Ghostscript, the tests' HP-GL/2 reader, GDAL).
#include <gtest/gtest.h>

#include <algorithm>

#include "toolbox/graphics/isoother.h"
#include "tests/support/plot_export_fixture.h"
#include "tests/support/plot_readers.h"

namespace {

constexpr double X0 = 4500000.0, Y0 = 5600000.0;
constexpr float kNone = -1.0e38f;

// The file box answers with the names queued, then cancels.
std::vector<std::string>& answers() {
    static std::vector<std::string> a;
    return a;
}

class SaveAsExport : public PlotExportFixture {
  protected:
    void SetUp() override {
        PlotExportFixture::SetUp();
        answers().clear();
        saved_ = TLV::graphicsServices().saveFile;
        TLV::graphicsServices().saveFile = [](std::string&, std::string&, std::span<const std::string> types,
                                              std::string& full, int32_t& status) {
            status = -1;
            if (answers().empty()) return;
            full = answers().front();
            answers().erase(answers().begin());
            // The box offers the type of the answer.
            const std::string ext = full.substr(full.size() - 3);
            status = std::find(types.begin(), types.end(), ext) != types.end() ? 0 : -1;
        };
    }
    void TearDown() override {
        TLV::graphicsServices().saveFile = saved_;
        PlotExportFixture::TearDown();
    }
    decltype(TLV::GraphicsServices::saveFile) saved_ = nullptr;
};

TEST_F(SaveAsExport, OneSessionWritesEpsHpglAndDxf) {
    build({frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0),
           {0, 0, 0, 0, -1, kNone, "heads", {}, {}},
           {2, 1, 4, 1, 0, kNone, "", {X0 + 250.0, X0 + 2250.0}, {Y0 + 900.0, Y0 + 900.0}}});
    // Each format: the file box, the limits, the settings with the scale
    // 1:20000 (shown again after the change).
    for (const char* name : {"plan.eps", "plan.gl2", "plan.dxf"}) {
        answers().push_back(file(name));
        ok();
        type(1115, "20000");
        ok();
        ok();
    }
    std::string proposal = file("plan.tlv");
    int32_t chosen = 0, status = -1;
    TLV::ISOOTHER("plan", file("plan.tlv"), proposal, {}, 0, chosen, {px_, py_, kPoints, xs_, ys_, kSlots},
                  status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(TLV::SAVES.confirmedSaves, 3);
    for (const char* name : {"plan.eps", "plan.gl2"}) EXPECT_TRUE(boxSays(std::string(name) + " saved")) << name;
    // The DXF export names the files it wrote, its layer list and layer
    // files, not the name typed.
    EXPECT_TRUE(boxShown("plan.dxl and its ")) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("plan.dxf saved"));
    if (onPath("gs")) {
        EXPECT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bbox", file("plan.eps")},
                              file("gs.txt")),
                  0)
            << readText(file("gs.txt"));
    }
    std::vector<std::string> problems;
    const auto commands = hpgl::parse(readText(file("plan.gl2")), &problems);
    EXPECT_TRUE(problems.empty());
    double mx = 0.0, my = 0.0;
    ASSERT_TRUE(hpgl::millimetresPerUnit(commands, mx, my));
    EXPECT_NEAR(2000.0 * mx, 100.0, 1e-4);  // 2 km at 1:20000
    if (onPath("ogrinfo")) {
        bool found = false;
        for (const auto& f : std::filesystem::directory_iterator(folder()))
            if (f.path().extension() == ".dxf") {
                const std::string out = f.path().string() + ".txt";
                ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", f.path().string()}, out), 0) << readText(out);
                found |= readText(out).find("4500250 5600900") != std::string::npos;
            }
        EXPECT_TRUE(found);
    }
}

// A map into a folder that takes no file is said once, by the plot file's
// own message: the file's path and the system's reason, never the settings
// file beside it, also where "Save changes" has the settings written
// first into that folder (HP-GL/2, DXF); nothing is said saved, nothing is
// written, and the export ends with a positive status. The folders: one
// that is not there, and a write-protected one, made here as a path under
// a regular file (the tests run as root, for whom a folder of mode 0555
// takes files): "Not a directory".
TEST_F(SaveAsExport, APlotIntoAFolderThatTakesNoFileSaysItsFileAndTheReason) {
    build({frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0),
           {2, 1, 4, 1, 0, kNone, "", {X0 + 250.0, X0 + 2250.0}, {Y0 + 900.0, Y0 + 900.0}}});
    // The DXF export writes its layer list first, in place of the name typed.
    struct Case {
        int32_t device;
        const char* typed;
        const char* name;
        bool save;  // "Save changes" ticked
    };
    const Case cases[] = {{TLV::kDeviceEps, "plan.eps", "plan.eps", false},
                          {TLV::kDeviceHpgl, "plan.gl2", "plan.gl2", false},
                          {TLV::kDeviceDxf, "plan.dxf", "plan.dxl", false},
                          {TLV::kDeviceHpgl, "plan.gl2", "plan.gl2", true},
                          {TLV::kDeviceDxf, "plan.dxf", "plan.dxl", true}};
    for (const auto& [folder, reason] : foldersThatTakeNoFile())
        for (const auto& [device, typed, name, save] : cases) {
            SCOPED_TRACE(folder + "/" + name + (save ? ", Save changes" : ""));
            const size_t before = boxTexts().size();
            ok();  // limits
            if (save) {
                check(1012, true);
                ok();
            }
            ok();  // the settings as proposed
            EXPECT_GT(exportMap(device, file(folder + "/" + typed)), 0);
            EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
            // The file as it was given, its whole path.
            expectOnlyTheFileSaid(before, file(folder + "/" + name), reason);
        }
}

}  // namespace
