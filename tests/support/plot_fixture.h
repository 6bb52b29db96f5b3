// Common fixture of the tests of the plot file devices: the tool box's
// foundation as ToolboxFixture leaves it, the drawing state in its start
// state with the colour table filled, the plot devices installed and
// reset, and a fresh folder as the current folder.
#pragma once

#include <memory>
#include <string>

#include "toolbox/graphics/gracolour.h"
#include "toolbox/graphics/gradat.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "foundation/base/subsystem.h"
#include "test_folder.h"
#include "toolbox_fixture.h"

class PlotFixture : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        PLOTDEV::install();
        TLV::GRASETCOL();
        folder_ = std::make_unique<TestFolder>("plot");
        int32_t status = 0;
        TLV::GRADATSET("16.12.2026", status);
    }
    void TearDown() override {
        // The devices close their files before the folder goes.
        SUBSYSTEM::resetRecords();
        folder_.reset();
        ToolboxFixture::TearDown();
    }

    // A plot of the plan window at the scale 1:scale on the device, its
    // plot file named name in the test's folder.
    void plotOn(int32_t device, const TLV::WorldWindow& plan, int32_t scale, const std::string& name) {
        TLV::DRAW.device = device;
        TLV::DRAW.plan = plan;
        TLV::DRAW.page = plan;
        TLV::DRAW.plotScale = scale;
        TLV::setGraphicFileName(file(name));
    }
    std::string file(const std::string& name) const { return folder_->file(name); }
    TestFolder& folder() { return *folder_; }

  private:
    std::unique_ptr<TestFolder> folder_;
};
