// The label and legend of a graphic on their whole way: the side files read
// by the interactive reader, the block (the title picture) saved as a
// graphic file with them, the arrays gone, the file read back (which
// defines the arrays again), the quiet reader switching the label block on,
// and the label block and the legend drawn from what came back.
#include <gtest/gtest.h>

#include "tests/support/compose_fixture.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/compose/isolab.h"
#include "toolbox/compose/labelblock.h"
#include "toolbox/graphics/labelfiles.h"
#include "toolbox/compose/tlvtitle.h"

namespace {

using namespace COMPOSE;
using TLV::DRAW;

class LabelRun : public ComposeFixture {};

TEST_F(LabelRun, SideFilesThroughAGraphicFileOntoThePage) {
    INSTALL.language = 1;
    write("plan.lab", joined(goodLabel()));
    write("plan.leg", "* legend of the heads\r\n0 2 97.5 4 1 0 heads in m\r\n1 40 -1.0E38 5 0 1 sand\r\n");
    const std::string before = bytes(path("plan.lab"));

    int32_t status = -1;
    ISOLAB(path("plan.lin"), 10000, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(DRAW.labelBlockSize, 10000);

    std::vector<double> xs(20000), ys(20000), x(32767), y(32767);
    int32_t slots = 20000;
    ISOTITRP(xs, ys, slots, x, y, 32767, status);
    ASSERT_EQ(status, 0);
    TLV::ISOBLPWT(path("plan.tlv"), xs, ys, slots, status);
    ASSERT_EQ(status, 0);
    // The side files are only read.
    EXPECT_EQ(bytes(path("plan.lab")), before);

    // Forget everything, then read the graphic file back.
    MEMDEL(MEMNR(ARR::isolab), status);
    MEMDEL(MEMNR(ARR::isoleg), status);
    DRAW.labelBlockSize = 0;
    std::filesystem::remove(path("plan.lab"));
    std::filesystem::remove(path("plan.leg"));
    std::vector<double> bx(20000), by(20000), fx(5), fy(5);
    int32_t count = 20000;
    TLV::ISOBLPRD(path("plan.tlv"), bx, by, count, fx, fy, 5, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(lines(ARR::isolab).size(), 21u);
    ASSERT_EQ(lines(ARR::isoleg).size(), 3u);
    TLV::ISOLAP(path("plan.tlv"), status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(DRAW.labelBlockSize, 1);
    // The page sets its scale as the label block size.
    DRAW.labelBlockSize = 10000;

    openRecorder(TLV::WorldWindow{0.0, 1000.0, 0.0, 2000.0}, TLV::WorldWindow{-100.0, 1800.0, -100.0, 2100.0});
    DRAW.frameMargin = 20.0f;
    DRAW.labelLetterSize = 10.0f;
    PAGE.sideLabelBlock = true;
    GRALABEL();
    // The label rows of the file at their places in the block (x0 = 1030,
    // 600 m wide, 800 m high, rows of 50 m).
    ASSERT_NE(text("Heads of the upper aquifer"), nullptr);
    EXPECT_DOUBLE_EQ(text("Heads of the upper aquifer")->x[0], 1330.0);
    EXPECT_DOUBLE_EQ(text("Heads of the upper aquifer")->y[0], 750.0);
    ASSERT_NE(text("sheet 4"), nullptr);
    EXPECT_DOUBLE_EQ(text("sheet 4")->x[0], 1480.0);
    ASSERT_NE(text("Ma\xE1stab 1:10000"), nullptr);
    // The legend's entries below its corner (1000, 2000).
    ASSERT_NE(text("heads in m"), nullptr);
    EXPECT_DOUBLE_EQ(text("heads in m")->y[0], 2000.0 - 75.0);
    ASSERT_NE(text("97.5"), nullptr);
    ASSERT_NE(text("sand"), nullptr);
    EXPECT_DOUBLE_EQ(text("sand")->y[0], 2000.0 - 150.0);
    const auto fills = recorded(Recorded::Fill);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].colour, 5);
    EXPECT_EQ(fills[0].shade, 40);
    EXPECT_TRUE(DRAW.clipping);
}

}  // namespace
