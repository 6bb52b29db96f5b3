// The plan of the mining progress: the outlines of the progress rows (the
// points from the first while present, up to 15; a layer element per change
// of name) and the model grid cut to the window, with the numbers of the
// columns and rows that lie wholly inside it.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/mining/tgbforts.h"
#include "toolbox/base/tlv_settings.h"
#include "tests/support/tool_project_fixture.h"

namespace {

struct Drawn {
    std::string layer, text;
    int np = 0, pen = 0, kind = 0;
    std::vector<double> x, y;
};

std::vector<Drawn> readBlock(const std::vector<double>& xs, const std::vector<double>& ys) {
    std::vector<Drawn> out;
    int32_t p = 0, status = 0;
    for (;;) {
        std::vector<double> x(20), y(20);
        TLV::BlockElement e;
        TLV::ISOBLKRD(xs, ys, p, e, x, y, 20, status);
        if (e.np == 0 || status > 0) break;
        x.resize(static_cast<size_t>(e.np));
        y.resize(static_cast<size_t>(e.np));
        out.push_back({FIXEDTEXT::trimRight(TLV::BLOCK.layer), FIXEDTEXT::trimRight(e.text), e.np, e.pen, e.kind, x, y});
    }
    return out;
}

class Plan : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        GRID::resetGridDescription();
        MINING::reset();
        MINING::startRun();
        INSTALL.language = 1;
        xs_.assign(40000, 0.0);
        ys_.assign(40000, 0.0);
    }
    static MINING::ProgressRow row(const char* name, int points) {
        MINING::ProgressRow r;
        r.name = FIXEDTEXT::fit(name, 12);
        for (int k = 0; k < points; ++k) {
            r.x[static_cast<size_t>(k)] = k;
            r.y[static_cast<size_t>(k)] = 2.0 * k;
        }
        return r;
    }
    std::vector<double> xs_, ys_;
};

TEST_F(Plan, TheOutlinesOfTheProgressRows) {
    MINING::ProgressRow broken = row("a", 4);
    broken.x[2] = broken.y[2] = MINING::kAbsent;  // ends the outline after two points
    MINING::miningRun().rows = {row("a", 15), broken, row("b", 1), row("c", 3)};
    int32_t position = 0, status = 0;
    MINING::TGBFCURV(xs_, ys_, 20000, position, status);
    ASSERT_EQ(status, 0);
    std::vector<std::tuple<std::string, int, int>> got;
    for (const Drawn& d : readBlock(xs_, ys_)) got.emplace_back(d.layer, d.np, d.pen);
    // One layer element for both rows of "a", none for "b" (a single
    // point draws nothing).
    EXPECT_EQ(got, (std::vector<std::tuple<std::string, int, int>>{{"a", 15, 3}, {"a", 2, 3}, {"c", 3, 3}}));
}

// The case's grid of 10 x 10 cells of 10 m in a window from 15 to 55 in x
// and from 5 to 105 in y.
TEST_F(Plan, TheGridIsCutToTheWindow) {
    GRID::GridDescription& d = GRID::gridDescription();
    d.m = d.n = 10;
    d.l = 3;
    d.mx = d.ny = 11;
    for (int k = 1; k <= 11; ++k) d.gx[static_cast<size_t>(k)] = d.gy[static_cast<size_t>(k)] = 1000 * (k - 1);
    int32_t position = 0, status = 0;
    MINING::TGBFGIT(xs_, ys_, 20000, position, 15.0, 55.0, 5.0, 105.0, status);
    ASSERT_EQ(status, 0);
    std::vector<double> vertical;
    std::vector<std::string> columns;
    for (const Drawn& e : readBlock(xs_, ys_)) {
        if (e.layer == "grid" && e.np == 2 && e.x[0] == e.x[1]) {
            vertical.push_back(e.x[0]);
            // From the grid's edge inside the window to its other edge.
            EXPECT_DOUBLE_EQ(e.y[0], 5.0);
            EXPECT_DOUBLE_EQ(e.y[1], 100.0);
        }
        if (e.layer == "grid" && e.np == 2 && e.y[0] == e.y[1]) {
            EXPECT_DOUBLE_EQ(e.x[0], 15.0);
            EXPECT_DOUBLE_EQ(e.x[1], 55.0);
        }
        if (e.layer == "index" && e.kind == 3 && e.y[0] == e.y[1] && e.y[0] < 50.0) columns.push_back(e.text);
    }
    EXPECT_EQ(vertical, (std::vector<double>{20.0, 30.0, 40.0, 50.0}));
    // Columns 3 to 5 lie wholly inside (20..50); 2 and 6 are cut.
    EXPECT_EQ(columns, (std::vector<std::string>{"3", "4", "5"}));
}

}  // namespace
