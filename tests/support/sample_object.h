// A small object written by the object-file device, for the tests that put
// objects onto maps: 100 x 50 units at the scale 1:1000 (0.1 x 0.05 in the
// object file), a line of colour 2 from (10, 10) to (90, 40) and an area of
// colour 3 over 20..40 x 20..30. The device writes it as the graphic's name
// with the extension ".tlo"; the screen is the current device afterwards.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"

inline void writeSampleObject(const std::string& graphic) {
    using namespace TLV;
    DRAW.device = kDeviceObject;
    setGraphicFileName(graphic);
    DRAW.page = WorldWindow{0.0, 100.0, 0.0, 50.0};
    DRAW.plan = DRAW.page;
    DRAW.object.x0 = 0.0;
    DRAW.object.x1 = 0.1;
    DRAW.object.y0 = 0.0;
    DRAW.object.y1 = 0.05;
    DRAW.labelLetterSize = 2.0f;
    int32_t status = -1;
    GRAOPIWS(0, status);
    ASSERT_EQ(status, 0);
    GRALPW(1.0f);
    GRACOL(2);
    const std::array<double, 2> lx{10.0, 90.0}, ly{10.0, 40.0};
    GRAPL(2, lx, ly);
    const std::array<double, 5> fx{20.0, 40.0, 40.0, 20.0, 20.0}, fy{20.0, 20.0, 30.0, 30.0, 20.0};
    GRAPFL(fx, fy, 5, 3, 0, 0);
    GRASTP();
    DRAW.device = kDeviceScreen;
}
