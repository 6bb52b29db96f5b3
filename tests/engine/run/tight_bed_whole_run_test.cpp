// A leakage bed of the smallest conductivities the boundary table takes:
// whole runs of the steady strip of 5 cells of 100 m between heads of 100 m
// and 90 m on its end faces (heads 99, 97, 95, 93, 91 m), with a leakage
// boundary (kind 3) in its middle cell to an outer head of 105 m through a
// bed of kfk 1e-37 m/s, fl 0.01 m2 and d_r 0.01 m: the leakance kfk x fl /
// d_r = 1e-37 m2/s, which takes the cell's water at 1e-37 x (105 - 95) m =
// 1e-36 m3/s (8.64e-32 m3/d) and leaves the line as it is. The product of
// kfk and fl, 1e-39, lies below the smallest normal single number, which
// the engine flushes to zero: the bed is no bed of leakance 0, which the
// input refuses (583). The boundary table's QR is the month's mean of the
// sub-steps' flows, whose first partial sums (1e-36 m3/s over the first
// hundredths of the month) lie below that number too: the whole 8.64e-32
// m3/d, not the 8.41e-32 that single sums kept once they had passed it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;

TEST(TightBed, ALeakageBedOfTheSmallestConductivityIsTakenWithItsLeakance) {
    struct Case {
        const char* name;
        const char* kek;
        double leakance;  // m2/s
    };
    const Case cases[] = {{"ordinary", "-5", 1e-5}, {"smallest", "-37", 1e-37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = wholerun::steadyStrip(5);
        m.name = "tbed";
        wholerun::faceHeads(m, 100.0, 90.0);
        wholerun::addBoundary(m,
                              {{"NAME", "lkg"},
                               {"IS", "3"},
                               {"JZ", "1"},
                               {"MG", "1"},
                               {"ART", "3"},
                               {"KFK", "1.00"},
                               {"KEK", c.kek},
                               {"D_R", "0.01"},
                               {"FL", "0.01"}},
                              "105.000", "20200101");
        const ModelRun run = wholerun::runModel(m, std::string("tight_bed_") + c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("583"), std::string::npos) << run.report();
        // What enters the middle cell leaves through both halves of the
        // strip (T = 2e-3 m2/s between cells, 2 T to a face: 2.5 / T each
        // way, 1.25 / T = 625 s/m2 in all), so that h3 = (95 + 625 L 105) /
        // (1 + 625 L) for the leakance L: 95.0621 m and 8.586 m3/d through
        // the ordinary bed of 1e-5 m2/s, the line's 95 m and 8.64e-32 m3/d
        // through the smallest.
        const double R = 1.25 / 2e-3;
        const double h = (95.0 + R * c.leakance * 105.0) / (1.0 + R * c.leakance);
        const double q = c.leakance * (105.0 - h);
        const double h3 = ModelRun::number(run.cell("202002.01", 3, 1, 1), "H");
        EXPECT_NEAR(h3, h, 1e-3) << run.report();
        for (const auto& r : run.results("202002.01", "rand")) {
            if (r.at("NAME").rfind("lkg", 0) != 0) continue;
            EXPECT_NEAR(ModelRun::number(r, "QR"), q * 86400.0, 1e-3 * q * 86400.0) << r.at("QR");
        }
    }
}

}  // namespace
