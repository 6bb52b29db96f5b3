// Common fixture of the tests of the tool box's window and drawing: the
// foundation as ToolboxFixture leaves it, the drawing state and the window
// run time in their start state, and a headless window whose script the
// test writes. Helpers open the screen device on a page and find the
// pixels of world points.
#pragma once

#include <memory>

#include "toolbox/graphics/graprim.h"
#include "toolbox/platform/plt_headless.h"
#include "toolbox/platform/plt_window.h"
#include "foundation/base/subsystem.h"
#include "toolbox_fixture.h"

class GraphicsFixture : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        window_ = std::make_unique<PLATFORM::HeadlessWindow>();
        PLATFORM::install(window_.get());
    }
    void TearDown() override {
        PLATFORM::install(nullptr);
        SUBSYSTEM::resetRecords();
        window_.reset();
        ToolboxFixture::TearDown();
    }

    PLATFORM::HeadlessWindow& window() { return *window_; }

    // Opens the graphics window (1024 x 768 pixels) and the screen device on
    // the page, which is also the plan window; the clipping switch as given.
    void openScreen(const TLV::WorldWindow& page, bool clipping = false) {
        TLV::GRWINDOW();
        TLV::DRAW.device = TLV::kDeviceScreen;
        TLV::DRAW.page = page;
        TLV::DRAW.plan = page;
        TLV::DRAW.clipping = clipping;
        int32_t status = -1;
        TLV::GRAOPIWS(0, status);
        ASSERT_EQ(status, 0);
    }
    // Opens the screen device and then sets the page and plan window to
    // 0..1024 x 0..768, so that one world unit is one pixel: the world point
    // (x, y) lies in the pixel (floor(x), floor(768 - y)).
    void openPixelScreen(bool clipping = false) {
        openScreen(TLV::WorldWindow{0.0, 1024.0, 0.0, 768.0}, clipping);
        TLV::DRAW.page = TLV::WorldWindow{0.0, 1024.0, 0.0, 768.0};
        TLV::DRAW.plan = TLV::DRAW.page;
        PLATFORM::setWindowCoordinates(0.0, 0.0, 1024.0, 768.0);
        TLV::PRIMITIVES.stale = true;
    }

    // The pixel of a world point.
    static void pixelOf(double x, double y, int32_t& px, int32_t& py) {
        double wx = 0.0, wy = 0.0;
        PLATFORM::toPixel(x - TLV::DRAW.page.xmin, y - TLV::DRAW.page.ymin, wx, wy);
        px = PLATFORM::pixelOf(wx);
        py = PLATFORM::pixelOf(wy);
    }
    // The colour shown for a colour number (1..90).
    static PLATFORM::Pixel colour(int32_t number) { return PLATFORM::paletteColour(TLV::screenSlot(number)); }
    static PLATFORM::Raster raster() { return PLATFORM::snapshot(); }
    // The number of pixels that are not the background (white, colour 90).
    static int64_t drawnPixels(const PLATFORM::Raster& r) {
        return static_cast<int64_t>(r.pixels().size()) - r.count(colour(90));
    }

  private:
    std::unique_ptr<PLATFORM::HeadlessWindow> window_;
};
