// The fixture of the tests of the layered line-file writer: the store open,
// a folder of the test's own whose temporary folder its file-name table
// names and which holds its message catalogue, line files written as text,
// and a graphic to spool: a frame of 100 x 50 with a contour (plan.lin), a
// boundary in the layer "wells" (plan.bln), two gauges (plan.peg, the first
// named as given) and a legend (plan.leg). The folder's name begins with
// the tag the test gives.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/caterror.h"
#include "graphics_fixture.h"
#include "test_folder.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/tlv_isoblnsp.h"

class PlanGraphicFixture : public GraphicsFixture {
  protected:
    explicit PlanGraphicFixture(std::string tag) : tag_(std::move(tag)) {}
    void SetUp() override {
        GraphicsFixture::SetUp();
        openStore(16);
        if (HasFatalFailure()) return;
        folder_ = std::make_unique<TestFolder>(tag_);
        std::filesystem::create_directories(path("tmp"));
        std::ofstream(path("filname")) << "geotmp   " << path("tmp") << "\n";
        TLV::setCatalogueFolder(folder_->file(""));
        ERRORLOGMOD::state().noRepeats = true;
        TLV::LINEFILES.binary = false;
        TLV::BLOCK.topography = false;
    }
    void TearDown() override {
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    void writePlan(const std::string& gauge = "gauge A") {
        text("plan.lin",
             "*title: Heads\n    5   1 -1.00000E+38   0   0   0\n 0 0\n 100 0\n 100 50\n 0 50\n 0 0\n"
             "    2   1  5.00000E+00   3   0   0                    contour\n 10 10\n 90 40\n");
        text("plan.bln",
             "    0   0  0.0 0 0 -1                             wells\n"
             "    3   1 -1.0E+38   2   0   0                    boundary\n 0 25\n 50 25\n 100 25\n");
        text("plan.peg", "    1   1 -1.0E+38   4   1   2                    " + gauge +
                             "\n 20 20\n    1   1 -1.0E+38   4   1   2                    gauge B\n 60 20\n");
        text("plan.leg", "legend one\nlegend two\n");
    }
    // plan.lin with its layers spooled into the block.
    void spool() {
        bool done = true;
        int32_t status = -1;
        TLV::ISOBLNSP(path("plan.lin"), 0, 0, 0, 0, done, {x, y, 100, xs, ys, 3000}, status);
        ASSERT_EQ(status, 0);
    }
    std::string path(const std::string& name) const { return folder_->file(name); }
    void text(const std::string& name, const std::string& content) { std::ofstream(path(name)) << content; }
    std::vector<double> xs = std::vector<double>(3000, 0.0), ys = std::vector<double>(3000, 0.0);
    std::vector<double> x = std::vector<double>(100), y = std::vector<double>(100);
    std::unique_ptr<TestFolder> folder_;

  private:
    std::string tag_;
};
