// The verification book (docs/verification/), its problems of path lines:
// each problem's small model run whole by the built engine, the path lines
// it saved read back through the store (as a restart reads them), their
// positions and travel times beside the closed form of the problem, each
// error within the bound the page gives it; the run writes each problem's
// table beside its page and fails when the checked-in table differs from
// it (`VELDRA_UPDATE_BOOK=1` writes them anew).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "tests/regression/verification_book.h"
#include "tests/support/saved_path_lines.h"
#include "tests/support/store_fixture.h"

namespace {

using namespace verificationbook;
using SAVEDPATHLINES::PathLines;

// The book's path lines read the saved runs through a store of their own.
class VerificationBook : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(-1, 32);
    }
};

// A start point: x and y from the model's origin, the elevation (its layer
// by it).
struct Start {
    double x, y, z;
};

// Path lines from the start points in the steady run of 31 days (from 1
// January 2020 in calendar time, or from 0 in the unit), saved at its end,
// the heads solved to 1e-10, marked at the isochrones (days from the start)
// and at least every dtpath days.
void pathLines(Model& m, const Unit& u, const std::vector<Start>& starts,
               const std::vector<double>& isochrones, double dtpath) {
    // The saved points are single reals: near the origin, so that they
    // hold a millimetre (at 4,500 km they would hold half a metre).
    m.x0 = 1000.0;
    m.y0 = 2000.0;
    const bool calendar = std::string(u.word).empty();
    m.control.push_back({"#epsm", "", "", "", "", "1", "-10"});
    m.control.push_back({"#epsst", "", "", "", "", "1", "-6"});
    m.control.push_back({"#stroml", "r"});
    m.control.push_back({"#isochr", "r"});
    m.control.push_back({"#dtpath", "", "", "", "", wholerun::fixed(dtpath * u.perDay, 4)});
    m.control.push_back({"#retten", "r"});
    m.tables["stro"] = {{{"X", 'N', 14, 3},
                         {"Y", 'N', 14, 3},
                         {"MG", 'N', 3},
                         {"Z", 'N', 10, 3},
                         {"DATUM", 'D', 8},
                         {"COM", 'C', 10}},
                        {}};
    for (const Start& s : starts)
        m.tables["stro"].rows.push_back({{"X", wholerun::fixed(m.x0 + s.x, 3)},
                                         {"Y", wholerun::fixed(m.y0 + s.y, 3)},
                                         {"MG", "0"},
                                         {"Z", wholerun::fixed(s.z, 3)}});
    // A time of the tables: a date in calendar time, else the time in the
    // unit.
    auto field = [&](size_t k) { return (calendar ? "DATUM" : "REAL") + std::to_string(k + 1); };
    auto time = [&](double days) {
        if (!calendar) return wholerun::fixed(days * u.perDay, 4);
        const std::chrono::year_month_day d{std::chrono::sys_days{std::chrono::year{2020} / 1 / 1} +
                                            std::chrono::days{std::lround(days)}};
        char text[16];
        std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(d.year()),
                      static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
        return std::string(text);
    };
    const WHOLERUNFIELDS::Fields list = calendar ? WHOLERUNFIELDS::dateList() : WHOLERUNFIELDS::valueList();
    m.tables["isoc"] = {list, {{}}};
    for (size_t k = 0; k < isochrones.size(); ++k)
        m.tables["isoc"].rows.front()[field(k)] = time(isochrones[k]);
    m.tables["rett"] = {list, {{{field(0), time(31.0)}}}};
}

// ---------------------------------------------------------------------------
// Path lines in uniform flow

// The strip between given heads (strip.md) of 50 cells of 10 m, 20 m thick
// (confined), kf 1e-4 m/s, ne 0.20, heads of 100 m and 90 m on the end
// faces 500 m apart: the flux q = K dh / L = 2e-6 m/s and the particles'
// velocity q / ne = 1e-5 m/s (0.864 m/d), x = x0 + v t. A particle starts
// 50 m from the western face, in the lower half of the layer and of the
// first row; its positions at the isochrones of 100, 200, 300 and 400 days
// against x0 + v t, and the time it takes for 300 m against n L / q =
// 347.2 days (interpolated between its marks of a day, exact in uniform
// flow). The single-precision heads the particle step reads limit it to
// about 1e-4 of the distance (bound 2e-4 and 1 cm).
TEST_F(VerificationBook, PathLinesInUniformFlow) {
    BookTable book("path-lines-uniform");
    const double length = 500.0, K = 1e-4, ne = 0.20, v = K * 10.0 / length / ne;
    struct Variant {
        std::string what;
        double dx, dy;
        int rows;
        int magnifierRows = 0;  // a magnifier 2 x 2 x 2 over x = 200 m to 300 m of these rows
        Unit unit = kDays;
    };
    const std::vector<Variant> variants = {
        {"cells of 10 m, three rows", 10.0, 10.0, 3},
        {"cells of 10 m x 4 m, three rows", 10.0, 4.0, 3},
        {"cells of 10 m x 4 m, three rows, hours", 10.0, 4.0, 3, 0, kHours},
        {"cells of 20 m, one row", 20.0, 20.0, 1},
        {"cells of 10 m, a magnifier 2 x 2 x 2 over 200 m to 300 m", 10.0, 10.0, 3, 3},
        {"cells of 10 m, a magnifier 2 x 2 x 2 over 200 m to 300 m of the first row", 10.0, 10.0, 3, 1},
        {"cells of 20 m x 5 m, a magnifier 2 x 2 x 2 over 200 m to 300 m of the first row", 20.0, 5.0, 3, 1},
        {"cells of 20 m x 5 m, a magnifier 2 x 2 x 2 over 200 m to 300 m of the first row, hours", 20.0, 5.0, 3,
         1, kHours}};
    const std::vector<double> days = {100.0, 200.0, 300.0, 400.0};
    for (const Variant& var : variants) {
        SCOPED_TRACE(var.what);
        const int n = static_cast<int>(std::lround(length / var.dx));
        Model m = wholerun::steadyStrip(n);
        m.rows = var.rows;
        m.dx.assign(static_cast<size_t>(n), var.dx);
        m.dy.assign(static_cast<size_t>(var.rows), var.dy);
        faceHeadsOfRows(m, 100.0, 90.0);
        if (var.magnifierRows > 0) {
            magnifier(m, "mid", 2, 2, 2, static_cast<int>(200.0 / var.dx) + 1,
                      static_cast<int>(300.0 / var.dx));
            m.tables["lupe"].rows.front()["J2"] = std::to_string(var.magnifierRows);
        }
        const Start start{50.0, 0.25 * var.dy, 7.5};
        m = inUnit(m, var.unit);
        pathLines(m, var.unit, {start}, {100.0, 200.0, 300.0, 400.0}, 1.0);
        const ModelRun r = wholerun::runModel(m, "book_paths");
        ASSERT_EQ(r.status, 0) << r.report();
        const PathLines p = SAVEDPATHLINES::read(r.folder / "save", endLabel(var.unit));
        ASSERT_EQ(p.npts, 1) << r.report();
        for (int32_t k = 2; k <= p.marks; ++k) {
            if (!p.isochrone(k)) continue;
            const double t = p.time(k), travelled = v * t;
            book.add(var.what, "x after " + wholerun::fixed(t / kDay, 0) + " d (m)", start.x + travelled,
                     p.x(1, k) - m.x0, 2e-4 * travelled + 0.01);
            book.add(var.what, "y after " + wholerun::fixed(t / kDay, 0) + " d (m)", start.y,
                     p.y(1, k) - m.y0, 0.01);
        }
        // The time over 300 m, between the marks about it.
        double arrival = std::nan("");
        for (int32_t k = 2; k <= p.marks && std::isnan(arrival); ++k) {
            const double a = p.x(1, k - 1) - m.x0 - start.x, b = p.x(1, k) - m.x0 - start.x;
            if (a < 300.0 && b >= 300.0)
                arrival = p.time(k - 1) + (300.0 - a) / (b - a) * (p.time(k) - p.time(k - 1));
        }
        const double reference = 300.0 / v / kDay;
        book.add(var.what, "the time over 300 m (d)", reference, arrival / kDay,
                 2e-4 * reference);
    }
    book.keep();
}

// ---------------------------------------------------------------------------
// The travel time to a well

// A confined aquifer of 20 m, kf 1e-4 m/s, ne 0.20, heads of 100 m given in
// the outer ring of a square grid 300 m from the well on each side, and a
// well of Q = 864 m3/d in its centre cell. In radial flow the water within
// r goes to the well at the rate Q, so that a particle goes from r0 to the
// well's cell face rw in t = pi ne b (r0^2 - rw^2) / Q: from 100 m, 145.1
// days to rw = 5 m (cells of 10 m), 145.4 days to 2.5 m (cells of 5 m).
// Particles start 100 m east, north, west and south of the well, at the
// layer's middle; the arrival where the path line first enters the well's
// cell, r^2 interpolated linearly in time from the mark before (as radial
// flow has it), marks every 0.1 day. The square cells carry more of the
// flow along the grid's axes near the well and the square boundary
// steepens the axes' gradient (Thiem's well, thiem.md): the particles
// arrive early by about 2 % on cells of 10 m (bound 3 %).
TEST_F(VerificationBook, PathLinesToAWell) {
    BookTable book("path-lines-well");
    const double Q = 864.0, ne = 0.20, b = 20.0, r0 = 100.0, reach = 300.0;
    struct Variant {
        std::string what;
        double dx;
        double bound;            // of the arrival, a share of the reference
        bool magnifier = false;  // the well in the middle of a magnifier of 3 x 3 x 1 over its cell
    };
    const std::vector<Variant> variants = {
        {"cells of 10 m", 10.0, 0.03},
        {"cells of 5 m", 5.0, 0.03},
        {"cells of 10 m, a magnifier 3 x 3 x 1 over the well", 10.0, 0.03, true}};
    for (const Variant& var : variants) {
        SCOPED_TRACE(var.what);
        const int well = static_cast<int>(std::lround(reach / var.dx)) + 1, n = 2 * well - 1;
        Model m = wholerun::steadyStrip(n);
        m.rows = n;
        m.dx.assign(static_cast<size_t>(n), var.dx);
        m.dy = m.dx;
        m.cell = [](int, int, int) {
            NamedRow c = wholerun::stripCell();
            c["HAN"] = "100.00";
            return c;
        };
        for (int jz = 1; jz <= n; ++jz)
            for (int is = 1; is <= n; ++is)
                if (is == 1 || is == n || jz == 1 || jz == n)
                    wholerun::cellBoundary(m, "rng", is, jz, 1, "1", 100.0);
        if (var.magnifier)
            wellInMagnifier(m, well, well, -Q, 1);
        else
            wholerun::cellBoundary(m, "wel", well, well, 1, "2", -Q);
        // The well's cell, or sub-cell, reaches rw from its centre.
        const double xw = m.centreX(well) - m.x0, yw = m.centreY(well) - m.y0,
                     rw = var.dx / (var.magnifier ? 6.0 : 2.0);
        const std::vector<Start> starts = {
            {xw + r0, yw, 10.0}, {xw, yw + r0, 10.0}, {xw - r0, yw, 10.0}, {xw, yw - r0, 10.0}};
        pathLines(m, kDays, starts, {150.0, 200.0}, 0.1);
        const ModelRun r = wholerun::runModel(m, "book_wellpaths");
        ASSERT_EQ(r.status, 0) << r.report();
        const PathLines p = SAVEDPATHLINES::read(r.folder / "save", "202002.01");
        ASSERT_EQ(p.npts, 4) << r.report();
        const double reference = std::numbers::pi * ne * b * (r0 * r0 - rw * rw) / Q;
        double mean = 0.0;
        for (int32_t i = 1; i <= p.npts; ++i) {
            auto radius2 = [&](int32_t k) {
                const double dx = p.x(i, k) - m.x0 - xw, dy = p.y(i, k) - m.y0 - yw;
                return dx * dx + dy * dy;
            };
            auto inside = [&](int32_t k) {
                return std::fabs(p.x(i, k) - m.x0 - xw) < rw && std::fabs(p.y(i, k) - m.y0 - yw) < rw;
            };
            int32_t k = 2;
            while (k <= p.marks && !inside(k)) ++k;
            ASSERT_LE(k, p.marks) << "the particle did not reach the well";
            const double a = radius2(k - 1), c = radius2(k);
            const double arrival =
                (p.time(k - 1) + (a - rw * rw) / (a - c) * (p.time(k) - p.time(k - 1))) / kDay;
            mean += arrival / p.npts;
            if (i <= 2)
                book.add(var.what,
                         std::string(i == 1 ? "from the east" : "from the north") + ", the time (d)",
                         reference, arrival, var.bound * reference, 2);
        }
        book.add(var.what, "the mean of the four, the time (d)", reference, mean, var.bound * reference, 2);
    }
    book.keep();
}

}  // namespace
