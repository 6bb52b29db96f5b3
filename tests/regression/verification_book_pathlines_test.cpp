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
// and at least every dtpath days; backward, the points of a protection
// area (`#schutz`) in place of path lines.
void pathLines(Model& m, const Unit& u, const std::vector<Start>& starts,
               const std::vector<double>& isochrones, double dtpath, bool backward = false) {
    // The saved points are single reals: near the origin, so that they
    // hold a millimetre (at 4,500 km they would hold half a metre).
    m.x0 = 1000.0;
    m.y0 = 2000.0;
    const bool calendar = std::string(u.word).empty();
    m.control.push_back({"#epsm", "", "", "", "", "1", "-10"});
    m.control.push_back({"#epsst", "", "", "", "", "1", "-6"});
    m.control.push_back({backward ? "#schutz" : "#stroml", "r"});
    m.control.push_back({"#isochr", "r"});
    m.control.push_back({"#dtpath", "", "", "", "", wholerun::fixed(dtpath * u.perDay, 4)});
    m.control.push_back({"#retten", "r"});
    const std::string points = backward ? "schu" : "stro";
    m.tables[points] = {{{"X", 'N', 14, 3}, {"Y", 'N', 14, 3}, {"MG", 'N', 3}, {"Z", 'N', 10, 3}}, {}};
    if (!backward) m.tables[points].fields.push_back({"DATUM", 'D', 8});
    m.tables[points].fields.push_back({"COM", 'C', 10});
    for (const Start& s : starts)
        m.tables[points].rows.push_back({{"X", wholerun::fixed(m.x0 + s.x, 3)},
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

// A square grid of cells of dx whose centre cell (column and row well)
// holds a well of the rate Q (m3/d, taken out), or the middle sub-cell of
// a magnifier of 3 x 3 x 1 over it: one confined layer of 20 m (stripCell,
// initial heads of 100 m), the heads of its outer ring given, 100 m at the
// well's column and falling east by J.
Model wellInARing(double dx, int well, double Q, double J, bool magnifier) {
    const int n = 2 * well - 1;
    Model m = wholerun::steadyStrip(n);
    m.rows = n;
    m.dx.assign(static_cast<size_t>(n), dx);
    m.dy = m.dx;
    m.cell = [](int, int, int) {
        NamedRow c = wholerun::stripCell();
        c["HAN"] = "100.00";
        return c;
    };
    for (int jz = 1; jz <= n; ++jz)
        for (int is = 1; is <= n; ++is)
            if (is == 1 || is == n || jz == 1 || jz == n)
                wholerun::cellBoundary(m, "rng", is, jz, 1, "1", 100.0 - J * (is - well) * dx);
    if (magnifier)
        wellInMagnifier(m, well, well, -Q, 1);
    else
        wholerun::cellBoundary(m, "wel", well, well, 1, "2", -Q);
    return m;
}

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
        const int well = static_cast<int>(std::lround(reach / var.dx)) + 1;
        Model m = wellInARing(var.dx, well, Q, 0.0, var.magnifier);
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

// ---------------------------------------------------------------------------
// Pollock's exponential in two layers

// Two confined layers of one row: the upper one (z 6 m to 14 m) active from
// the western end to the elbow cell at x = 40 m (to 50 m, or 60 m on cells
// of 20 m), the lower one (z 0 to 6 m) from the elbow cell to the eastern
// end at 140 m, the other cells of no thickness; a well gives Q in the
// western cell of the upper layer, a head of 100 m is given on the eastern
// face of the lower one. Whatever the layers' kf, the water of the well
// flows east in the upper layer at v1 = Q / (ne b1 dy), down through the
// floor of the upper elbow cell and east in the lower layer at
// v2 = Q / (ne b2 dy). In the elbow cells the velocities vary linearly
// between their faces (Pollock 1988, Semianalytical computation of path
// lines for finite-difference models, Ground Water 26(6)): in the upper one
// vx = v1 (xb - x) / dx and vz = -v1 (ztop - z) / dx, so that
// xb - x = (xb - xa) exp(-A1 t) and ztop - z = (ztop - z0) exp(A1 t), A1 =
// v1 / dx; the particle leaves it through its floor after
// ln(b1 / (ztop - z0)) / A1 at xb - dx (ztop - z0) / b1. In the lower
// elbow cell vx = v2 (x - xa) / dx and vz = -v2 z / dx: x - xa and 1 / z
// grow as exp(A2 t), A2 = v2 / dx, so that it leaves through the eastern
// face after ln(b1 / (z0 - 6)) / A2 at z = b2 (z0 - 6) / b1, and goes on
// at v2. A particle starts at x = 25 m, z0 = 12 m.
struct TwoLayers {
    double dx, dy, b1 = 8.0, b2 = 6.0, ne = 0.20, v1 = 0.54, z0 = 12.0, xs = 25.0;
    double xa() const { return 40.0; }
    double xb() const { return 40.0 + dx; }
    double v2() const { return v1 * b1 / b2; }
    double Q() const { return v1 * ne * b1 * dy; }
    double A1() const { return v1 / dx; }
    double A2() const { return v2() / dx; }
    // The times of the three events from the start: at the elbow, through
    // its floor, out of the lower elbow cell.
    double tElbow() const { return (xa() - xs) / v1; }
    double tFloor() const { return tElbow() + std::log(b1 / (14.0 - z0)) / A1(); }
    double tOut() const { return tFloor() + std::log(b1 / (z0 - 6.0)) / A2(); }
    double xFloor() const { return xb() - dx * (14.0 - z0) / b1; }
    double zOut() const { return b2 * (z0 - 6.0) / b1; }
    // The position at a time by hand.
    std::pair<double, double> at(double t) const {
        if (t <= tElbow()) return {xs + v1 * t, z0};
        if (t <= tFloor()) {
            const double e = std::exp(A1() * (t - tElbow()));
            return {xb() - dx / e, 14.0 - (14.0 - z0) * e};
        }
        if (t <= tOut()) {
            const double e = std::exp(A2() * (t - tFloor()));
            return {xa() + (xFloor() - xa()) * e, 6.0 / e};
        }
        return {xb() + v2() * (t - tOut()), zOut()};
    }
    // The position at a time where, as the walk's velocities have it, a
    // face that passes no water beside one that does takes that one's
    // velocity (the elbow cells' faces towards the cells of no thickness):
    // the particle runs on at v1 to the upper elbow cell's eastern face,
    // stops there, sinks as by hand to the floor and goes on at v2 in the
    // cell beyond the lower elbow cell at the floor's level.
    std::pair<double, double> rule(double t) const {
        if (t <= tElbow()) return {xs + v1 * t, z0};
        if (t <= tFloor())
            return {std::min(xs + v1 * t, xb()), 14.0 - (14.0 - z0) * std::exp(A1() * (t - tElbow()))};
        return {xb() + v2() * (t - tFloor()), 6.0};
    }
};

TEST_F(VerificationBook, PollockInTwoLayers) {
    BookTable book("path-lines-pollock");
    struct Variant {
        std::string what;
        double dx, dy;
        const char* kfUpper = "1.00";
        const char* kfLower = "1.00";
        int keUpper = -4, keLower = -3;
        Unit unit = kDays;
    };
    const std::vector<Variant> variants = {
        {"cells of 10 m, kf 1e-4 above 1e-3 m/s", 10.0, 10.0},
        {"cells of 10 m, kf 1e-3 above 1e-4 m/s", 10.0, 10.0, "1.00", "1.00", -3, -4},
        {"cells of 10 m x 4 m", 10.0, 4.0},
        {"cells of 10 m x 4 m, hours", 10.0, 4.0, "1.00", "1.00", -4, -3, kHours},
        {"cells of 20 m", 20.0, 10.0}};
    for (const Variant& var : variants) {
        SCOPED_TRACE(var.what);
        const TwoLayers hand{var.dx, var.dy};
        const int n = static_cast<int>(std::lround(140.0 / var.dx)),
                  elbow = static_cast<int>(std::lround(hand.xa() / var.dx)) + 1;
        Model m = wholerun::steadyStrip(n);
        m.layers = 2;
        m.dx.assign(static_cast<size_t>(n), var.dx);
        m.dy = {var.dy};
        m.cell = [&](int is, int, int mg) {
            NamedRow c = wholerun::stripCell();
            const bool upper = mg == 1, active = upper ? is <= elbow : is >= elbow;
            c["ZU"] = upper ? "6.00" : "0.00";
            c["M1"] = active ? (upper ? "8.00" : "6.00") : "0.00";
            c["KF1"] = upper ? var.kfUpper : var.kfLower;
            c["KE1"] = std::to_string(upper ? var.keUpper : var.keLower);
            c["HAN"] = "100.00";
            return c;
        };
        wholerun::cellBoundary(m, "wel", 1, 1, 1, "2", hand.Q());
        wholerun::cellBoundary(m, "spr", n, 1, 2, "1", 100.0);
        const std::vector<double> isochrones = {20.0, 40.0, 56.0, 80.0, 120.0};
        m = inUnit(m, var.unit);
        pathLines(m, var.unit, {{hand.xs, 0.5 * var.dy, hand.z0}}, isochrones, 0.1);
        const ModelRun r = wholerun::runModel(m, "book_pollock");
        ASSERT_EQ(r.status, 0) << r.report();
        const PathLines p = SAVEDPATHLINES::read(r.folder / "save", endLabel(var.unit));
        ASSERT_EQ(p.npts, 1) << r.report();
        auto x = [&](int32_t k) { return p.x(1, k) - m.x0; };
        auto z = [&](int32_t k) { return p.z(1, k); };
        // The marks: the isochrones at the list's times, between them no
        // more than #dtpath's 0.1 day apart (the times single reals of
        // seconds: to 2 s).
        std::vector<double> marked;
        for (int32_t k = 2; k <= p.marks; ++k) {
            EXPECT_LE(p.time(k) - p.time(k - 1), 0.1 * kDay + 2.0) << "mark " << k;
            if (p.isochrone(k) && p.time(k) > 0.0) marked.push_back(p.time(k) / kDay);
        }
        ASSERT_EQ(marked.size(), isochrones.size());
        for (size_t k = 0; k < marked.size(); ++k) EXPECT_NEAR(marked[k], isochrones[k], 2.0 / kDay);
        for (int32_t k = 2; k <= p.marks; ++k) {
            if (!p.isochrone(k)) continue;
            const double t = p.time(k) / kDay;
            const auto [xh, zh] = hand.at(t);
            const std::string after = " after " + wholerun::fixed(t, 0) + " d (m)";
            const auto [xr, zr] = hand.rule(t);
            book.add(var.what, "x" + after, xh, x(k), 0.05 + std::fabs(xr - xh));
            book.add(var.what, "z" + after, zh, z(k), 0.05 + std::fabs(zr - zh));
            if (t > isochrones.back() - 1.0)
                book.add(var.what, "y" + after, 0.5 * var.dy, p.y(1, k) - m.y0, 0.01);
        }
        // The mark at which an event is first passed, and the time and the
        // other coordinate there, interpolated linearly from the mark
        // before.
        auto passing = [&](auto past, auto along, auto other, double level) {
            for (int32_t k = 2; k <= p.marks; ++k)
                if (past(k)) {
                    const double f = (level - along(k - 1)) / (along(k) - along(k - 1));
                    return std::pair{(p.time(k - 1) + f * (p.time(k) - p.time(k - 1))) / kDay,
                                     other(k - 1) + f * (other(k) - other(k - 1))};
                }
            ADD_FAILURE() << "the particle never passed " << level;
            return std::pair{std::nan(""), std::nan("")};
        };
        const auto [tFloor, xFloor] = passing([&](int32_t k) { return z(k) < 6.0; }, z, x, 6.0);
        book.add(var.what, "the time to the lower layer (d)", hand.tFloor(), tFloor, 0.002 * hand.tFloor(),
                 2);
        book.add(var.what, "x entering the lower layer (m)", hand.xFloor(), xFloor,
                 0.05 + hand.xb() - hand.xFloor());
        const auto [tOut, zOut] =
            passing([&](int32_t k) { return z(k) < 6.0 && x(k) >= hand.xb(); }, x, z, hand.xb());
        book.add(var.what, "the time out of the lower elbow cell (d)", hand.tOut(), tOut,
                 0.002 * hand.tOut() + hand.tOut() - hand.tFloor(), 2);
        book.add(var.what, "z leaving the lower elbow cell (m)", hand.zOut(), zOut, 0.05 + 6.0 - hand.zOut());
    }
    book.keep();
}

// ---------------------------------------------------------------------------
// Backward isochrones of a well

// The well of the travel time to a well (a confined layer of 20 m, kf
// 1e-4 m/s, ne 0.20, the outer ring of a square grid 300 m from the well
// on each side given), tracked backwards from points 15 m from it by a
// protection area (`#schutz`).
//
// In a still aquifer (heads of 100 m on the ring, Q = 864 m3/d) the water
// within r reaches the well in t = pi ne b (r^2 - r0^2) / Q from r0, so
// that the isochrone of t lies at r = sqrt(r0^2 + Q t / (pi b ne)): 60.5,
// 84.3 and 102.7 m after 50, 100 and 150 days, from points east, north
// and north-east of the well.
//
// In uniform flow (the ring's heads falling eastward by J = 0.001, q = K J
// = 8.64e-3 m/d, Q = 43.2 m3/d) the water stands still on the axis
// downstream at the stagnation point x_s = Q / (2 pi b q) = 39.79 m east of
// the well, where the well's pull Q / (2 pi b x) meets q. On the axis
// upstream (x the distance from the well) the water goes at
// (q / ne) (1 + x_s / x), so that from x0 the backward point lies after t
// where t = (ne / q) (x - x0 - x_s ln((x + x_s) / (x0 + x_s))); on the axis
// downstream at (q / ne) (x_s / x - 1), t = (ne / q) (x0 - x + x_s
// ln((x_s - x0) / (x_s - x))). Backwards, a point on the axis downstream
// goes to x_s from either side: one from 15 m and one from 80 m end there.
TEST_F(VerificationBook, BackwardIsochronesOfAWell) {
    BookTable book("path-lines-isochrones");
    const double K = 1e-4 * kDay, ne = 0.20, b = 20.0, r0 = 15.0, reach = 300.0;
    struct Variant {
        std::string what;
        double dx;
        bool uniform;            // the well in uniform flow, else in a still aquifer
        double bound;            // of a distance, a share of the reference (of x_s downstream)
        bool magnifier = false;  // the well in the middle of a magnifier of 3 x 3 x 1 over its cell
    };
    const std::vector<Variant> variants = {
        {"a still aquifer, cells of 10 m", 10.0, false, 0.03},
        {"a still aquifer, cells of 5 m", 5.0, false, 0.03},
        {"a still aquifer, cells of 10 m, a magnifier 3 x 3 x 1 over the well", 10.0, false, 0.03, true},
        {"uniform flow, cells of 10 m", 10.0, true, 0.06},
        {"uniform flow, cells of 5 m", 5.0, true, 0.03},
        {"uniform flow, cells of 10 m, a magnifier 3 x 3 x 1 over the well", 10.0, true, 0.06, true}};
    for (const Variant& var : variants) {
        SCOPED_TRACE(var.what);
        const double J = var.uniform ? 1e-3 : 0.0, q = K * J, Q = var.uniform ? 43.2 : 864.0;
        const int well = static_cast<int>(std::lround(reach / var.dx)) + 1;
        Model m = wellInARing(var.dx, well, Q, J, var.magnifier);
        const double xw = m.centreX(well) - m.x0, yw = m.centreY(well) - m.y0;
        std::vector<Start> starts;
        std::vector<double> days;
        if (var.uniform) {
            starts = {{xw - r0, yw, 10.0}, {xw + r0, yw, 10.0}, {xw + 80.0, yw, 10.0}};
            days = {365.0, 1000.0, 3000.0, 10000.0};
        } else {
            starts = {{xw + r0, yw, 10.0},
                      {xw, yw + r0, 10.0},
                      {xw + r0 / std::sqrt(2.0), yw + r0 / std::sqrt(2.0), 10.0}};
            days = {50.0, 100.0, 150.0};
        }
        pathLines(m, kDays, starts, days, var.uniform ? 5.0 : 0.5, true);
        const ModelRun r = wholerun::runModel(m, "book_isochrones");
        ASSERT_EQ(r.status, 0) << r.report();
        const PathLines p = SAVEDPATHLINES::read(r.folder / "save", "202002.01");
        ASSERT_EQ(p.npts, static_cast<int32_t>(starts.size())) << r.report();
        const double xs = var.uniform ? Q / (2.0 * std::numbers::pi * b * q) : 0.0;
        // The distance x from the well after t on the axis upstream (side
        // -1) or downstream (+1) by the closed form, by bisection.
        auto onAxis = [&](int side, double t) {
            auto time = [&](double x) {
                return side < 0 ? ne / q * (x - r0 - xs * std::log((x + xs) / (r0 + xs)))
                                : ne / q * (r0 - x + xs * std::log((xs - r0) / (xs - x)));
            };
            double lo = r0, hi = side < 0 ? reach : xs;
            for (int k = 0; k < 200; ++k) {
                const double mid = 0.5 * (lo + hi);
                (time(mid) < t ? lo : hi) = mid;
            }
            return 0.5 * (lo + hi);
        };
        const char* names[] = {"east", "north", "north-east"};
        for (int32_t k = 2; k <= p.marks; ++k) {
            if (!p.isochrone(k) || p.time(k) <= 0.0) continue;
            const double t = p.time(k) / kDay;
            const std::string after = " after " + wholerun::fixed(t, 0) + " d (m)";
            auto dx = [&](int32_t i) { return p.x(i, k) - m.x0 - xw; };
            auto dy = [&](int32_t i) { return p.y(i, k) - m.y0 - yw; };
            if (!var.uniform) {
                const double reference = std::sqrt(r0 * r0 + Q * t / (std::numbers::pi * b * ne));
                for (int32_t i = 1; i <= 3; ++i) {
                    const double engine = std::hypot(dx(i), dy(i));
                    // The north's is the east's turned by a right angle.
                    if (i == 2)
                        EXPECT_NEAR(engine, std::hypot(dx(1), dy(1)), 0.01);
                    else
                        book.add(var.what, std::string("r from the ") + names[i - 1] + after, reference,
                                 engine, var.bound * reference);
                }
                continue;
            }
            if (t < 9000.0) {
                const double up = onAxis(-1, t), down = onAxis(1, t);
                book.add(var.what, "upstream, x" + after, -up, dx(1), 0.03 * up);
                book.add(var.what, "downstream from 15 m, x" + after, down, dx(2), var.bound * xs);
                continue;
            }
            book.add(var.what, "downstream from 15 m, x" + after, xs, dx(2), var.bound * xs);
            book.add(var.what, "downstream from 80 m, x" + after, xs, dx(3), var.bound * xs);
            // On the axis by symmetry.
            for (int32_t i = 1; i <= 3; ++i) EXPECT_NEAR(dy(i), 0.0, 0.01) << "point " << i << after;
        }
    }
    book.keep();
}

}  // namespace
