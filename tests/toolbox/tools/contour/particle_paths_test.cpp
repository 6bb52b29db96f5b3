// The particle paths of a contour map: a particle moving at 10 m/d along x
// from (0, 0), one step a day for 9 days, with markers after 3 and 7 days:
// its path cut at the markers, the start symbol with its number, the
// markers at 30 m and 70 m labelled with the travel times that distance
// over speed gives (3 and 7 days), in the first two marker colours. The
// same particle with an elevation: one line of the whole path, the
// elevations on the symbols to hundredths. A particle without a position
// draws nothing. A particle that starts later than the run labels its
// markers with the time from its own start. The travel-time and date
// labels against the label rules.
// The particle layer is read back by the tests' own reader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/contour/isorwalk.h"
#include "toolbox/tools/contour/isowalk.h"
#include "tests/support/line_file_reader.h"
#include "foundation/contours/particle_paths.h"
#include "foundation/formats/walk_layout.h"
#include "foundation/utilities/geoutil.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

TEST(ParticlePathLabels, TravelTimesAndDates) {
    struct Case {
        double t;
        int32_t unit;
        const char* label;
    };
    const Case cases[] = {
        {3.15576e7, 4, "  1a"},          // one year of 365.25 days
        {400.0 * 86400.0, 4, "   1.1a"},  // more than 5 days from a whole year
        {363.0 * 86400.0, 4, "363d"},
        {3.0 * 86400.0, 6, "  3d"},
        {90.0, 1, "  90.0s"},
        {150.0, 2, "   2.5m"},
        {7200.0, 3, "   2.0h"},
    };
    for (const Case& c : cases) EXPECT_EQ(PARTICLEPATHS::travelTimeLabel(c.t, c.unit), c.label) << c.t;
    EXPECT_EQ(PARTICLEPATHS::dateLabel("01.01.2020"), "2020");
    EXPECT_EQ(PARTICLEPATHS::dateLabel("15.07.2020"), "15.07.2020");
    EXPECT_EQ(PARTICLEPATHS::markerMode(true, true, 3), 2);
    EXPECT_EQ(PARTICLEPATHS::markerMode(false, false, 9), 0);
    EXPECT_EQ(PARTICLEPATHS::markerMode(false, false, 3), 3);
}

class ParticlePaths : public ToolProjectFixture {
  protected:
    void TearDown() override {
        TLV::resetLineFileWriter();
        ToolProjectFixture::TearDown();
    }
    // Particle 1 at 10 m/d along x in layer 1 (elevation z, or none),
    // particle 2 without a position; 10 steps a day apart, markers after 3
    // and 7 days.
    void particles(double z) {
        const int32_t nv = 4, np = 2;
        walpoint_.assign(static_cast<size_t>(nv * np * kSteps), 0.0);
        waltim_.assign(2 * kSteps, -1e38f);
        for (int32_t s = 1; s <= kSteps; ++s) {
            const size_t at = static_cast<size_t>(nv * np * (s - 1));
            walpoint_[at] = 1.0;
            walpoint_[at + 1] = 10.0 * (s - 1);
            walpoint_[at + 2] = 0.0;
            walpoint_[at + 3] = z;
            waltim_[static_cast<size_t>(s - 1)] = static_cast<float>((s - 1) * 86400.0);
        }
        waltim_[kSteps + 3] = static_cast<float>(3 * 86400.0);
        waltim_[kSteps + 7] = static_cast<float>(7 * 86400.0);
    }
    // ISOWALK on the particles in layer 1 shown, path colour 5, labelled
    // with travel times (or dates), of nv values each; a run with dates
    // counts from reference.
    void run(int32_t& status, int32_t nv = 4, bool dates = false, double reference = 0.0, int32_t layer = 1,
             int32_t refinement = 0) {
        GEOISOL::LayerTable layers;
        layers.resize(refinement);
        layers.set(layer, refinement);
        GEOISOL::IsowalkArguments a;
        a.layerSelection = &layers;
        a.walpoint = walpoint_;
        a.waltim = waltim_;
        a.nv = nv;
        a.np = 2;
        a.nsteps = kSteps;
        a.pathColour = 5;
        a.withTime = !dates;
        a.withDate = dates;
        a.calendar = reference != 0.0;
        a.reference = reference;
        GEOISOL::ISOWALK(a, status);
    }
    std::string wlk() const { return (folder_ / "tmp" / "iso.wlk").string(); }
    static constexpr int32_t kSteps = 10;
    std::vector<double> walpoint_;
    std::vector<float> waltim_;
};

TEST_F(ParticlePaths, TheMarkersCarryTheTravelTimesOfDistanceOverSpeed) {
    particles(-1e38);
    int32_t status = -1;
    run(status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(wlk());
    ASSERT_EQ(f.elements.size(), 7u) << "layer, three pieces, start and two markers";
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "Path lines");
    const std::vector<std::vector<double>> pieces = {{0, 10, 20, 30}, {30, 40, 50, 60, 70}, {70, 80, 90}};
    for (size_t p = 0; p < pieces.size(); ++p) {
        const LineElement& e = f.elements[1 + p];
        EXPECT_EQ(e.x, pieces[p]) << p;
        EXPECT_EQ(e.colour, 5);
        EXPECT_EQ(e.style, 9);
        EXPECT_EQ(e.kind, 0);
    }
    const LineElement& start = f.elements[4];
    EXPECT_EQ(start.kind, 2);
    EXPECT_EQ(start.x[0], 0.0);
    EXPECT_EQ(FIXEDTEXT::trimRight(start.text), "   1");
    EXPECT_LT(start.value, -1e37f);
    // Speed 10 m/d: 30 m in 3 days, 70 m in 7.
    const double speed = 10.0;
    for (size_t m = 0; m < 2; ++m) {
        const LineElement& marker = f.elements[5 + m];
        const double days = marker.x[0] / speed;
        char label[16];
        std::snprintf(label, sizeof label, "%3dd", static_cast<int>(std::lround(days)));
        EXPECT_EQ(FIXEDTEXT::trimRight(marker.text), label);
        EXPECT_EQ(marker.colour, PARTICLEPATHS::kMarkerColours[m]);
        EXPECT_EQ(marker.style, 10);
    }
    EXPECT_EQ(f.elements[5].x[0], 30.0);
    EXPECT_EQ(f.elements[6].x[0], 70.0);
}

TEST_F(ParticlePaths, AParticleWithAnElevationDrawsItsWholePath) {
    particles(12.346);
    int32_t status = -1;
    run(status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(wlk());
    ASSERT_EQ(f.elements.size(), 5u);
    const LineElement& whole = f.elements[1];
    EXPECT_EQ(whole.np, kSteps);
    EXPECT_EQ(whole.colour, 9);
    EXPECT_EQ(whole.style, 1);
    EXPECT_FLOAT_EQ(f.elements[2].value, 12.35f);
    EXPECT_FLOAT_EQ(f.elements[3].value, 12.35f);
}

// Two particles of a run with dates that counts from 1 January 2019: the
// first starts with the run and moves 10 m a day; the second rests at 100
// m until its own start on 5 January (its day as the run saves it) and
// then moves 10 m a day too. Steps a day apart, markers after 3 and 7
// days. The second's only marker past its start, on 8 January, lies 30 m
// from its start and is labelled with the 3 days it took, not with the 7
// days since the run's start; with date labels it carries its date.
TEST_F(ParticlePaths, TravelTimesCountFromEachParticlesOwnStart) {
    std::string first = "01.01.2019";
    double reference = 0.0;
    GEODAD(first, reference, 1);
    const int32_t nv = 5, np = 2;
    walpoint_.assign(static_cast<size_t>(nv * np * kSteps), 0.0);
    waltim_.assign(2 * kSteps, -1e38f);
    const double starts[2] = {0.0, 4.0 * 86400.0};
    for (int32_t s = 1; s <= kSteps; ++s) {
        const double day = s - 1;
        waltim_[static_cast<size_t>(s - 1)] = static_cast<float>(day * 86400.0);
        for (int32_t p = 0; p < np; ++p) {
            double* r = walpoint_.data() + static_cast<size_t>(nv) * (static_cast<size_t>(p) + np * (s - 1));
            const double moved = std::max(0.0, day - starts[p] / 86400.0);
            r[0] = 1.0;
            r[1] = 100.0 * p + 10.0 * moved;
            r[2] = 50.0 * p;
            r[3] = -1e38;
            r[4] = static_cast<float>(WALKLAYOUT::savedStart(starts[p], true, reference));
        }
    }
    waltim_[kSteps + 3] = static_cast<float>(3 * 86400.0);
    waltim_[kSteps + 7] = static_cast<float>(7 * 86400.0);
    for (const bool dates : {false, true}) {
        SCOPED_TRACE(dates ? "date labels" : "travel-time labels");
        int32_t status = -1;
        run(status, nv, dates, reference);
        ASSERT_EQ(status, 0);
        const LineFile f = readLineFile(wlk());
        std::vector<const LineElement*> second;
        for (const LineElement& e : f.elements)
            if (e.kind == 2 && e.y[0] == 50.0) second.push_back(&e);
        // Its start symbol at its start position, one marker past it.
        ASSERT_EQ(second.size(), 2u);
        EXPECT_EQ(FIXEDTEXT::trimRight(second[0]->text), "   2");
        EXPECT_EQ(second[0]->x[0], 100.0);
        EXPECT_EQ(second[1]->x[0], 130.0);
        const double days = (second[1]->x[0] - second[0]->x[0]) / 10.0;  // distance over speed
        char label[16];
        std::snprintf(label, sizeof label, "%3dd", static_cast<int>(std::lround(days)));
        EXPECT_EQ(FIXEDTEXT::trimRight(second[1]->text), dates ? "08.01.2019" : label);
        // The first particle's markers count from the run's start, its own.
        std::vector<std::string> firstLabels;
        for (const LineElement& e : f.elements)
            if (e.kind == 2 && e.y[0] == 0.0) firstLabels.push_back(FIXEDTEXT::trimRight(e.text));
        EXPECT_EQ(firstLabels, dates ? (std::vector<std::string>{"   1", "04.01.2019", "08.01.2019"})
                                     : (std::vector<std::string>{"   1", "  3d", "  7d"}));
        fs::remove(wlk());
    }
}

TEST_F(ParticlePaths, NoPositionDrawsNothing) {
    particles(-1e38);
    for (size_t k = 0; k < walpoint_.size(); k += 4) walpoint_[k] = 0.0;
    int32_t status = -1;
    run(status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(wlk()));
    EXPECT_TRUE(tracebackNames().empty());
}

// A random-walk cloud of 12001 particles in layer 1 and one with a code of
// 10000 or more: three groups of 5000, 5000 and 2001 points under one
// layer "random-walk", every shown particle's coordinates in order.
TEST_F(ParticlePaths, RandomWalkParticlesGoInGroupsOf5000) {
    std::vector<double> cloud;
    for (int32_t p = 0; p < 12001; ++p) cloud.insert(cloud.end(), {1.0, 4590000.25 + p, 5710000.5});
    cloud.insert(cloud.end(), {10001.0, 1.0, 1.0});
    GEOISOL::LayerTable layers;
    layers.resize(0);
    layers.set(1, 0);
    GEOISOL::IsorwalkArguments a;
    a.layerSelection = &layers;
    a.walpoint = cloud;
    a.nv = 3;
    a.np = 12002;
    a.colour = 6;
    int32_t status = -1;
    GEOISOL::ISORWALK(a, status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(wlk());
    ASSERT_EQ(f.elements.size(), 4u);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "random-walk");
    const size_t sizes[] = {5000, 5000, 2001};
    double next = 4590000.25;
    for (size_t g = 0; g < 3; ++g) {
        const LineElement& e = f.elements[1 + g];
        ASSERT_EQ(e.x.size(), sizes[g]);
        EXPECT_EQ(e.kind, 2);
        EXPECT_EQ(e.colour, 6);
        for (const double x : e.x) {
            EXPECT_EQ(x, next);
            next += 1.0;
        }
    }
}

// Position codes of layers from 100 on: the particles' own form (-120 for
// layer 120 of the main grid, -(127 + 1000 x 127) for layer 127 of
// magnifier 127) beside the code of layer 20 of magnifier 1 (120), which
// a layer of 100 or more never shares. Each map draws the particles of its
// own layer and grid: the path lines of two particles in those two
// layers, and a random-walk cloud with one particle in each (99, 100 and
// 120 of the main grid, 20 of magnifier 1, 127 of magnifier 127, and 99 of
// magnifier 100, whose code of 10000 or more is never drawn).
TEST_F(ParticlePaths, DeepLayersAreTheirOwn) {
    particles(-1e38);
    for (int32_t s = 1; s <= kSteps; ++s) {
        const size_t at = static_cast<size_t>(4 * 2 * (s - 1));
        walpoint_[at] = -120.0;
        walpoint_[at + 4] = 120.0;
        walpoint_[at + 5] = 500.0 + 10.0 * (s - 1);
        walpoint_[at + 7] = -1e38;
    }
    for (const auto& [layer, grid, x] : {std::tuple{120, 0, 0.0}, {20, 1, 500.0}}) {
        SCOPED_TRACE(layer);
        fs::remove(wlk());
        int32_t status = -1;
        run(status, 4, false, 0.0, layer, grid);
        ASSERT_EQ(status, 0);
        const LineFile f = readLineFile(wlk());
        // The three pieces of the layer's particle, none of the other's.
        std::vector<double> starts;
        for (const LineElement& e : f.elements)
            if (e.kind == 0) starts.push_back(e.x.front());
        EXPECT_EQ(starts, (std::vector<double>{x, x + 30.0, x + 70.0}));
    }
    fs::remove(wlk());

    const std::vector<double> cloud = {99.0, 1.0, 0.0,   -100.0, 2.0, 0.0, -120.0,   3.0, 0.0,
                                       120.0, 4.0, 0.0, -127127.0, 5.0, 0.0, 10099.0, 6.0, 0.0,
                                       -50.0,  7.0, 0.0};  // a negative code of a shallow layer: no cell
    const struct {
        int32_t layer, grid;
        double x;  // the one particle drawn, 0 for none
    } maps[] = {{99, 0, 1.0}, {100, 0, 2.0}, {120, 0, 3.0}, {20, 1, 4.0}, {127, 127, 5.0}, {99, 100, 0.0}, {50, 0, 0.0}};
    for (const auto& m : maps) {
        SCOPED_TRACE(m.layer);
        GEOISOL::LayerTable layers;
        layers.resize(127);
        layers.set(m.layer, m.grid);
        GEOISOL::IsorwalkArguments a;
        a.layerSelection = &layers;
        a.walpoint = cloud;
        a.nv = 3;
        a.np = 7;
        int32_t status = -1;
        GEOISOL::ISORWALK(a, status);
        ASSERT_EQ(status, 0);
        if (m.x == 0.0) {
            EXPECT_FALSE(fs::exists(wlk()));
            continue;
        }
        const LineFile f = readLineFile(wlk());
        ASSERT_EQ(f.elements.size(), 2u);
        EXPECT_EQ(f.elements[1].x, std::vector<double>{m.x});
        fs::remove(wlk());
    }
}

}  // namespace
