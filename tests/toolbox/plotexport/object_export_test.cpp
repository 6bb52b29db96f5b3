// The object-file export of diagrams and time graphs, called as the
// save-as routines call it and read back by the tests' own line-file
// reader: the object's frame where the object and letter sizes put it
// (worked out by hand), the diagram box of 45000 x 30000 drawing units
// (40000 beside a legend) mapped into it, and Cancel at each question
// leaving the folder as it was.
#include <gtest/gtest.h>

#include "foundation/register/arrays.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "tests/support/plot_export_fixture.h"

namespace {

using namespace PLOTEXPORT;

constexpr float kNone = -1.0e38f;

class ObjectExport : public PlotExportFixture {
  protected:
    void diagram() {
        build({frame(0.0, 100.0, 0.0, 10.0, "", {"*xdim: Distance in m", "*ydim: Head in m"}),
               {2, 3, 4, 1, 0, kNone, "", {10.0, 90.0}, {2.0, 8.0}}});
    }
    // The first five-point element of the object: its page frame.
    static bool pageFrame(const LineFile& f, double& x0, double& x1, double& y0, double& y1) {
        for (const LineElement& e : f.elements)
            if (e.np == 5 && e.x.size() == 5) {
                x0 = *std::min_element(e.x.begin(), e.x.end());
                x1 = *std::max_element(e.x.begin(), e.x.end());
                y0 = *std::min_element(e.y.begin(), e.y.end());
                y1 = *std::max_element(e.y.begin(), e.y.end());
                return true;
            }
        return false;
    }
};

TEST_F(ObjectExport, TheDiagramBoxSitsInTheObjectFrame) {
    struct Case {
        bool legend;
        double lower, upper;  // the frame's lower and upper edge in metres of the object
    };
    // An object of 20 cm at letters of 10 mm: scale 1:200000, letters of
    // 2000 units, margin M 6000; without a Z-axis title the margins are
    // 3M, 0.5M and 2.5M: left 18000 / 200000 = 0.09, right (40000 - 3000)
    // / 200000 = 0.185; a = 30000 / 45000 (or / 40000 beside a legend):
    // lower M a / h, upper (40000 - 15000) a / h.
    const std::vector<Case> cases = {{false, 6000.0 * (2.0 / 3.0) / 200000.0, 25000.0 * (2.0 / 3.0) / 200000.0},
                                     {true, 6000.0 * 0.75 / 200000.0, 25000.0 * 0.75 / 200000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::fill(xs_.begin(), xs_.end(), 0.0);
        std::fill(ys_.begin(), ys_.end(), 0.0);
        diagram();
        if (c.legend) {
            int32_t index = 0, status = 0;
            MEMDEF(ARR::isolab, MEMORYMOD::kCharacter, 72, 2, 0, 0, 0, index, status);
            ASSERT_EQ(status, 0);
        }
        ok();  // limits
        ok();  // object size 20 cm
        ok();  // letter size 10 mm
        const std::string name = c.legend ? "legend.tlo" : "diagram.tlo";
        ASSERT_EQ(exportDiagram(TLV::kDeviceObject, file(name), false), 0);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_TRUE(boxSays(name + " saved"));
        EXPECT_EQ(EXPORT.scale, 200000);
        const LineFile f = readLineFile(file(name));
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        ASSERT_TRUE(pageFrame(f, x0, x1, y0, y1));
        // The object file holds its coordinates to five decimals.
        EXPECT_NEAR(x0, 0.09, 1e-5);
        EXPECT_NEAR(x1, 0.185, 1e-5);
        EXPECT_NEAR(y0, c.lower, 1e-5);
        EXPECT_NEAR(y1, c.upper, 1e-5);
        // The diagram's line inside the frame.
        bool inside = false;
        for (const LineElement& e : f.elements)
            if (e.kind == 0 && e.colour == 4 && !e.x.empty())
                inside = e.x.front() > x0 && e.x.back() < x1 && e.y.front() > y0 && e.y.back() < y1;
        EXPECT_TRUE(inside);
        if (c.legend) {
            MEMDL(MEMNR(ARR::isolab));
        }
    }
}

TEST_F(ObjectExport, CancelAtEveryQuestionWritesNothing) {
    diagram();
    std::ofstream(file("diagram.tlo"), std::ios::binary) << "an older object";
    const auto before = listing();
    for (int question = 0; question < 3; ++question) {
        SCOPED_TRACE(question);
        for (int k = 0; k < question; ++k) ok();
        cancel();
        EXPECT_EQ(exportDiagram(TLV::kDeviceObject, file("diagram.tlo"), false), 0);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_EQ(listing(), before);
        EXPECT_FALSE(boxShown("saved"));
    }
}

}  // namespace
