// Conductances between finite volumes: the harmonic mean of two
// conductivities over the centre distance times saturated thickness and
// face width, the vertical series of the half-thicknesses, the dry-volume
// rule, three sub-layers, faults of zero thickness or conductivity, the
// density factor, the non-Darcy reduction, the leakage through separating
// layers and the density-driven flows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "flow_fixture.h"
#include "tests/support/one_cpu.h"
#include "engine/flow/subrun_flow.h"

namespace {

class Conductances : public FlowFixture {
  protected:
    // Two layers of 2 x 2 cells of 10 m; conductivity 1e-4 m/s except
    // column 2 (4e-4) and the upper layer (4e-4); heads 30 m.
    void SetUp() override {
        FlowFixture::SetUp();
        grid(2, 2, 2);
        cellReals("geokf", 0, [](int32_t i, int32_t, int32_t k, int32_t) { return i == 2 || k == 2 ? 4e-4f : 1e-4f; });
        cellValue("geoh", 0, 30.0f);
        build();
        a = volumeOf(0, 1, 1, 1);  // column 1, lower layer
        b = volumeOf(0, 2, 1, 1);  // its x neighbour
        up = volumeOf(0, 1, 1, 2);  // the volume above a
    }
    void run() {
        int32_t status = 0;
        runConductances(status);
        ASSERT_EQ(status, 0) << output();
    }
    void setReal(const std::string& name, int32_t v, float value) {
        std::vector<float> values = reals(name);
        values[static_cast<size_t>(v - 1)] = value;
        writeFloats(name, values);
    }
    void setHead(int32_t v, double h) {
        std::vector<double> values = doubles("solh");
        values[static_cast<size_t>(v - 1)] = h;
        writeDoubles("solh", values);
    }
    int32_t a = 0, b = 0, up = 0;
};

// Harmonic conductivity 2 K1 K2 / (K1 dx + K2 dx) = 1.6e-5 1/s.
constexpr double kHarmonic = 1.6e-5;

TEST_F(Conductances, HorizontalIsTheHarmonicMeanTimesSaturatedThicknessAndWidth) {
    struct Case {
        const char* what;
        double ha, hb;
        double expected;  // conductance a - b
    };
    const Case cases[] = {
        {"both full: S = 10 m", 30.0, 30.0, 10.0 * 10.0 * kHarmonic},
        {"both half full: S = 5 m", 5.0, 5.0, 5.0 * 10.0 * kHarmonic},
        {"one half full, one full", 5.0, 30.0, 7.5 * 10.0 * kHarmonic},
        {"saturated height below 0.01 m counts as none", 0.009, 5.0, 2.5 * 10.0 * kHarmonic},
        {"a dry volume on its floor gives nothing to a lower neighbour", 0.005, -3.0, 0.0},
        {"a dry volume on its floor receives through the neighbour's half", 0.005, 5.0, 2.5 * 10.0 * kHarmonic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setHead(a, c.ha);
        setHead(b, c.hb);
        run();
        expectClose(conductance(a, b), c.expected);
    }
}

TEST_F(Conductances, VerticalSeriesOfTheTwoVolumesOrTheLowerVolumeAlone) {
    // Contact switch on: 2 K1 K2 / (T (K1 + K2)) = 1.6e-6 1/s over 100 m2.
    run();
    expectClose(conductance(a, up), 100.0 * 2.0 * 1e-4 * 4e-4 / (10.0 * 5e-4));
    expectClose(reals("sovkfd")[static_cast<size_t>(up - 1)], 10.0 * 2.0 * 1e-4 * 4e-4 / (10.0 * 5e-4));
    // Off: the vertical conductivity of the lower volume over its thickness.
    RUN.control.advanc = false;
    run();
    expectClose(conductance(a, up), 100.0 * 1e-4 / 10.0);
}

// Touching volumes of unequal thickness: the half of each over its own
// conductivity, in series between the centres, A / (T_a / (2 K_a) + T_up /
// (2 K_up)), whichever of the two is the thicker (K_a 1e-4, K_up 4e-4 m/s,
// A 100 m2). The contact conductivity below the upper volume is that
// conductance per area times the distance between the centres, (T_a +
// T_up) / 2: the conductivity of the two halves in series, which lies
// between K_a and K_up (times the lower thickness alone it fell below both
// where the lower volume is the thinner, 1.8e-5 m/s for 1 m under 40 m, so
// that two layers at the smallest conductivity were cut apart).
TEST_F(Conductances, TouchingVolumesOfUnequalThicknessAreHalvesInSeries) {
    struct Case {
        double lower, upper;  // thicknesses, m
    };
    const Case cases[] = {{10.0, 10.0}, {20.0, 5.0}, {5.0, 20.0}, {1.0, 40.0}, {0.5, 0.02}};
    const float bottom = reals("divz")[static_cast<size_t>(a - 1)];
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lower) + " m below " + std::to_string(c.upper) + " m");
        setReal("divdz", a, static_cast<float>(c.lower));
        setReal("divz", up, static_cast<float>(bottom + c.lower));
        setReal("divdz", up, static_cast<float>(c.upper));
        setHead(a, bottom + c.lower + c.upper + 5.0);
        setHead(up, bottom + c.lower + c.upper + 5.0);
        run();
        const double perArea = 1.0 / (c.lower / (2.0 * 1e-4) + c.upper / (2.0 * 4e-4));
        expectClose(conductance(a, up), 100.0 * perArea);
        const float contact = reals("sovkfd")[static_cast<size_t>(up - 1)];
        expectClose(contact, 0.5 * (c.lower + c.upper) * perArea);
        EXPECT_GE(contact, 1e-4f * (1.0f - 1e-6f));
        EXPECT_LE(contact, 4e-4f * (1.0f + 1e-6f));
    }
}

TEST_F(Conductances, AGapCarriesNothingWithContactAndTheSeparatingLayerWithout) {
    // The upper volume's bottom 0.5 m above the lower one's top.
    setReal("divz", up, 10.5f);
    setReal("pavleak", up, 1e-8f);
    run();
    EXPECT_EQ(conductance(a, up), 0.0);
    EXPECT_EQ(reals("divzmn")[static_cast<size_t>(up - 1)], 10.5f) << "the upper volume rests on its bottom";
    // Without the contact switch: the lower volume over its thickness in
    // series with the separating layer over the gap.
    RUN.control.advanc = false;
    setReal("divzmn", up, 0.0f);
    run();
    const double P = 1e-4, lambda = 1e-8;
    expectClose(conductance(a, up), 100.0 * lambda * P / (10.0 * lambda + 0.5 * P));
    // A head of the lower volume below the gap: only the upper water above it drives.
    setHead(a, 5.0);
    run();
    expectClose(conductance(a, up), 100.0 * lambda * P / (10.0 * lambda + 0.5 * P) * (30.0 - 10.5) / (30.0 - 5.0));
}

TEST_F(Conductances, ZeroThicknessOrConductivityGivesZeroNeverInfinity) {
    struct Case {
        const char* what;
        const char* array;
        int32_t volume;
        float value;
        bool advanc;
    };
    const Case cases[] = {
        {"no thickness below an upper volume", "divdz", a, 0.0f, true},
        {"no thickness, contact switch off", "divdz", a, 0.0f, false},
        {"no conductivity", "pavkf", a, 0.0f, true},
        {"no conductivity, contact switch off", "pavkf", a, 0.0f, false},
        {"conductivity not a number", "pavkf", a, std::nanf(""), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> saved = reals(c.array), floors = reals("divzmn");
        RUN.control.advanc = c.advanc;
        setReal(c.array, c.volume, c.value);
        run();
        for (double g : doubles("solad")) EXPECT_TRUE(std::isfinite(g));
        EXPECT_EQ(conductance(a, up), 0.0);
        if (std::string(c.array) == "pavkf") {
            EXPECT_EQ(conductance(a, b), 0.0);
        }
        writeFloats(c.array, saved);
        writeFloats("divzmn", floors);
    }
}

TEST_F(Conductances, ThreeSubLayersWeightTheSaturatedPart) {
    // Sub-layers of 2, 3 and 5 m with 1e-5, 1e-4 and 1e-3 m/s.
    const int32_t N = counts().ngrid;
    std::vector<float> dzm, kfs;
    for (int32_t v = 0; v < N; ++v) {
        dzm.insert(dzm.end(), {2.0f, 3.0f, 5.0f});
        kfs.insert(kfs.end(), {1e-5f, 1e-4f, 1e-3f});
    }
    writeReals("divdzm", dzm, 3, N);
    writeReals("pavkfs", kfs, 3, N);
    writeReals("pavkfv", std::vector<float>(static_cast<size_t>(N), 1e-5f));
    define("sovkf", kReal, 4, N);
    define("sovne", kReal, 4, N);
    writeFloats("sovne", reals("pavne"));
    struct Case {
        double head;
        float kf;
    };
    const Case cases[] = {
        {-1.0, 1e-5f},                                     // dry: the lowest sub-layer
        {1.0, 1e-5f},                                      // in sub-layer 1
        {4.0, static_cast<float>((1e-5 * 2 + 1e-4 * 2) / 4)},  // in sub-layer 2
        {30.0, static_cast<float>((1e-5 * 2 + 1e-4 * 3 + 1e-3 * 5) / 10)},  // full
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        setHead(a, c.head);
        run();
        EXPECT_NEAR(reals("sovkf")[static_cast<size_t>(a - 1)], c.kf, 1e-10f);
    }
    // Vertical contact: the highest sub-layer of the lower volume (1e-3)
    // against the lowest of the upper one (1e-5), each over its volume's
    // half-thickness: 10 m each, then the upper volume 4 m thick.
    expectClose(conductance(a, up), 100.0 * 2.0 * 1e-3 * 1e-5 / (10.0 * (1e-3 + 1e-5)));
    dzm[3 * static_cast<size_t>(up - 1) + 2] = 0.0f;
    dzm[3 * static_cast<size_t>(up - 1) + 1] = 2.0f;
    writeReals("divdzm", dzm, 3, N);
    run();
    expectClose(conductance(a, up), 100.0 / (10.0 / (2.0 * 1e-3) + 4.0 / (2.0 * 1e-5)));
}

TEST_F(Conductances, DensityScalesByTheMeanDensity) {
    define("trarho8", kDouble, 8, counts().ngrid);
    writeDoubles("trarho8", std::vector<double>(static_cast<size_t>(counts().ngrid), 1000.0));
    run();
    const double plain = conductance(a, b);
    writeDoubles("trarho8", std::vector<double>(static_cast<size_t>(counts().ngrid), 1025.0));
    run();
    expectClose(conductance(a, b), plain * 1.025);
}

TEST_F(Conductances, NonDarcyFlowReducesTheConductance) {
    RUN.control.darcy = true;
    define("sovkfed", kReal, 4, static_cast<int32_t>(reals("pavsto").size()));
    run();
    const double plain = conductance(a, b);
    expectClose(plain, 10.0 * 10.0 * kHarmonic);  // no head difference, no reduction
    setHead(a, 31.0);
    run();
    const double ne = (reals("pavne")[static_cast<size_t>(a - 1)] + reals("pavne")[static_cast<size_t>(b - 1)]) / 2.0;
    const double F = 1.0 + 0.3 * 1.0 * kHarmonic * std::sqrt(kHarmonic / 1.2160246e-5) / (ne * ne);
    expectClose(conductance(a, b), plain / F);
}

TEST_F(Conductances, DensityFlowsRunFromTheDenserVolumeOverThePressureHeadsAtTheCentres) {
    define("sovrho", kReal, 4, counts().m);
    define("trarho8", kDouble, 8, counts().ngrid);
    std::vector<double> rho(static_cast<size_t>(counts().ngrid), 1000.0);
    rho[static_cast<size_t>(a - 1)] = 1010.0;
    writeDoubles("trarho8", rho);
    run();
    int32_t status = 0;
    runDensityFlows(status);
    ASSERT_EQ(status, 0);
    const std::vector<int32_t> pairs = ints("divind");
    const std::vector<float> flows = reals("sovrho"), z = reals("divz"), T = reals("divdz");
    // The pressure heads at the centres of the saturated parts: the water
    // stands 30 m - z above a volume's bottom, the centre lies half its
    // thickness (or half its water, where that is less) above it.
    auto centre = [&](int32_t v) {
        const double a = 30.0 - z[static_cast<size_t>(v - 1)], t = T[static_cast<size_t>(v - 1)];
        return a - std::min(a, t) / 2.0;
    };
    for (size_t k = 0; k < flows.size(); ++k) {
        const int32_t i = pairs[2 * k], j = pairs[2 * k + 1];
        const double C = conductance(i, j);
        const double wet = centre(i) + centre(j);
        const double expected = i == a ? 10.0 * C * wet / 2010.0 : 0.0;
        expectClose(flows[k], expected);
    }
    // A dry volume on one side, or densities within 0.001: no flow.
    setHead(a, -1.0);
    runDensityFlows(status);
    for (float f : reals("sovrho")) EXPECT_EQ(f, 0.0f);
}

TEST(Leakage, HalfTheDrainableWaterAtMostAndFreeDrainageOntoAnUnsaturatedVolume) {
    // Volume 1 above volume 2, a separating layer of 2 m between them.
    const std::vector<int32_t> indst = {1, 0, 0, 0, 0, 0, 1, 1, 2, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<int32_t> index = {2, 1};
    const std::vector<float> bottom = {12.0f, 0.0f}, thickness = {10.0f, 10.0f}, area = {100.0f, 100.0f};
    const std::vector<float> ne = {0.2f, 0.2f};
    struct Case {
        const char* what;
        double upper, lower;
        double dt;
        double expected;  // flow from volume 1 to volume 2
    };
    const double lambda = 1e-6;
    const Case cases[] = {
        {"both saturated: the head difference", 20.0, 15.0, 1.0, 100.0 * lambda * 5.0 / 2.0},
        {"lower head below its top: the upper head above that top", 20.0, 5.0, 1.0, 100.0 * lambda * 10.0 / 2.0},
        {"upward into a drained upper volume", 12.05, 14.0, 1.0, 100.0 * lambda * (12.0 - 14.0) / 2.0},
        {"limited to half the drainable water of the upper volume", 20.0, 5.0, 1e6,
         0.5 * 0.2 * 100.0 * 8.0 / 1e6},
        {"both low: nothing", 12.05, 5.0, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> flow = {0.0f, 0.0f};
        const std::vector<double> head = {c.upper, c.lower};
        int32_t status = 0;
        SOVTKL(std::vector<float>{lambda, 0.0f}, indst, index, head, bottom, thickness, area, ne, flow, c.dt,
               status);
        expectClose(flow[1], c.expected);
        expectClose(flow[0], -c.expected);
    }
}

}  // namespace

namespace {

// An array of the step shorter than the model's counts is a failure that
// names it, never a read or write past its end (the test build checks
// every access): the heads, a parameter, the connections' conductances
// and the neighbour entries, each cut to half its length in turn.
TEST_F(Conductances, AnArrayShorterThanTheModelEndsTheStepWithItsName) {
    for (const char* name : {"solh", "pavkf", "solad", "divindex"}) {
        SCOPED_TRACE(name);
        const int32_t index = MEMNR(name);
        ASSERT_NE(index, 0);
        const MEMORYMOD::CatalogueEntry saved = MEMORYMOD::entry(index);
        // The same array with its first extent cut to a half.
        MEMORYMOD::entry(index).d1 = saved.d1 / 2;
        clearOutput();
        int32_t status = 0;
        runConductances(status);
        MEMORYMOD::entry(index) = saved;
        EXPECT_GT(status, 0);
        std::string field = name;
        field.resize(8, ' ');
        EXPECT_NE(output().find("Message  150 in REFOPN"), std::string::npos) << output();
        EXPECT_NE(output().find("Field " + field + " holds"), std::string::npos) << output();
    }
    run();  // the arrays as they were: the step succeeds again
}

// The conductances of a model of 24,576 volumes are formed in parts side by
// side on the cores of the process: every conductance, contact
// conductivity, non-Darcy factor, head floor and conductivity of the sub-
// layers, and the density factor left in the state, is the same to the
// last bit as on one CPU. Heads that leave some volumes dry, conductivities
// and thicknesses that vary from volume to volume, entries without a
// neighbour at the model's edges; with and without contact conductivities,
// the non-Darcy reduction and three sub-layers, and with volumes above two
// volumes of neighbouring layers (whose contact conductivity is that of the
// later of them).
TEST_F(Conductances, SharedOverTheCoresAsOnOneCpu) {
    constexpr int32_t nx = 64, ny = 32, nz = 12;
    constexpr int32_t N = nx * ny * nz;
    struct Case {
        const char* what;
        bool contact, darcy, three, sharedAbove;
    };
    const Case cases[] = {
        {"plain", false, false, false, false},
        {"contact", true, false, false, false},
        {"non-Darcy", false, true, false, false},
        {"three sub-layers with contact", true, false, true, false},
        {"volumes above two", false, false, false, true},
        {"volumes above two with contact and non-Darcy", true, true, false, true},
    };
    auto volume = [&](int32_t x, int32_t y, int32_t z) { return 1 + x + nx * (y + ny * z); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each volume's entries: its x and y neighbours ahead and the
        // volume above (0 at the model's edges); with sharedAbove the last
        // row of a layer lies (at even columns) below the volume above the
        // first row of the next layer too: of its two volumes below, the
        // later one in order comes first in its part where the parts
        // begin with a layer.
        std::vector<int32_t> indst(8 * static_cast<size_t>(N)), index;
        for (int32_t z = 0; z < nz; ++z)
            for (int32_t y = 0; y < ny; ++y)
                for (int32_t x = 0; x < nx; ++x) {
                    int32_t* r = &indst[8 * static_cast<size_t>(volume(x, y, z) - 1)];
                    r[0] = static_cast<int32_t>(index.size()) + 1;
                    r[1] = r[2] = r[3] = 1;
                    index.push_back(x + 1 < nx ? volume(x + 1, y, z) : 0);
                    index.push_back(y + 1 < ny ? volume(x, y + 1, z) : 0);
                    const bool twice = c.sharedAbove && y == ny - 1 && x % 2 == 0 && z + 2 < nz;
                    index.push_back(twice ? volume(x, 0, z + 2) : z + 1 < nz ? volume(x, y, z + 1) : 0);
                }
        const size_t connections = static_cast<size_t>(std::count_if(index.begin(), index.end(), [](int32_t v) { return v > 0; }));
        const size_t n = static_cast<size_t>(N), layers = c.three ? 3 : 1;
        std::vector<double> head(n), rho(n);
        std::vector<float> bottom(n), thickness(layers * n), floor0(n), kf0(n), kfs(3 * n), kfv(n), leak(n), fault(index.size()),
            ne(n), ns(n);
        for (size_t v = 0; v < n; ++v) {
            const double s = std::sin(0.37 * static_cast<double>(v));
            const int32_t z = static_cast<int32_t>(v / (nx * ny));
            bottom[v] = 2.0f * static_cast<float>(z) + (v % 11 == 0 ? 0.5f : 0.0f);
            for (size_t t = 0; t < layers; ++t) thickness[layers * v + t] = (2.0f - (v % 13 == 0 ? 0.6f : 0.0f)) / static_cast<float>(layers);
            // The water table about the seventh layer, some volumes just wet.
            head[v] = 14.0 + 3.0 * s;
            floor0[v] = v % 7 == 0 ? bottom[v] : bottom[v] - 1.0f;
            kf0[v] = static_cast<float>(1e-4 * std::exp(2.0 * s));
            for (size_t t = 0; t < 3; ++t) kfs[3 * v + t] = static_cast<float>((1.0 + t) * 1e-5 * std::exp(s));
            kfv[v] = 0.3f * kf0[v];
            leak[v] = v % 5 == 0 ? 1e-6f : 0.0f;
            ne[v] = 0.2f + 0.05f * static_cast<float>(s);
            ns[v] = 0.1f;
            rho[v] = 1000.0 + 5.0 * s;
        }
        for (size_t e = 0; e < fault.size(); ++e) fault[e] = e % 17 == 0 ? 0.25f : 1.0f;
        DIVIERDATA.nvol = N;
        DIVIERDATA.dxfv.assign(n, 10.0f);
        DIVIERDATA.dyfv.assign(n, 12.5f);
        for (size_t v = 0; v < n; v += 3) DIVIERDATA.dxfv[v] = 7.5f;
        RUN.control.advanc = c.contact;
        RUN.control.darcy = c.darcy;
        struct Result {
            std::vector<double> conductance;
            std::vector<float> floor, kf, kfd, kfed;
            double densityFactor = 0.0;
        };
        auto form = [&](const ConductanceSettings& settings) {
            Result r;
            r.conductance.assign(connections, -1.0);
            r.floor = floor0;
            r.kf = kf0;
            r.kfd.assign(n, -1.0f);
            r.kfed.assign(c.darcy ? index.size() : 0, -1.0f);
            int32_t status = -1;
            ConductanceResults results;
            SOVCRB({.head = head,
                    .conductance = r.conductance,
                    .bottom = bottom,
                    .thickness = thickness,
                    .floor = r.floor,
                    .kf = r.kf,
                    .kfs = kfs,
                    .kfv = kfv,
                    .leak = leak,
                    .fault = fault,
                    .kfd = r.kfd,
                    .kfed = r.kfed,
                    .ne = ne,
                    .ns = ns,
                    .indst = indst,
                    .index = index,
                    .rho = rho},
                   settings, results, status);
            EXPECT_EQ(status, 0);
            r.densityFactor = results.densityFactor.value_or(-1.0);
            return r;
        };
        const ConductanceSettings settings = conductanceSettings(c.three ? 3 : 1);
        Result alone;
        ASSERT_TRUE(ONECPU::pinned([&] { alone = form(settings); }));
        const Result shared = form(settings);
        // The step takes the model's state from its settings alone: with the
        // widths and switches of the model changed after the settings were
        // taken, it gives the same.
        const std::vector<float> dx = DIVIERDATA.dxfv, dy = DIVIERDATA.dyfv;
        ConductanceSettings kept = settings;
        kept.dx = dx;
        kept.dy = dy;
        DIVIERDATA.dxfv.assign(n, 1.0f);
        DIVIERDATA.dyfv.assign(n, 1.0f);
        RUN.control.advanc = !c.contact;
        RUN.control.darcy = !c.darcy;
        const Result taken = form(kept);
        EXPECT_EQ(taken.conductance, alone.conductance);
        EXPECT_EQ(taken.floor, alone.floor);
        EXPECT_EQ(taken.kfd, alone.kfd);
        EXPECT_EQ(taken.kfed, alone.kfed);
        EXPECT_EQ(taken.densityFactor, alone.densityFactor);
        // Every connection got a value, some volumes fell to their floor.
        EXPECT_EQ(std::count(alone.conductance.begin(), alone.conductance.end(), -1.0), 0);
        EXPECT_NE(alone.floor, floor0);
        EXPECT_EQ(shared.conductance, alone.conductance);
        EXPECT_EQ(shared.floor, alone.floor);
        EXPECT_EQ(shared.kf, alone.kf);
        EXPECT_EQ(shared.kfd, alone.kfd);
        EXPECT_EQ(shared.kfed, alone.kfed);
        EXPECT_EQ(shared.densityFactor, alone.densityFactor);
    }
    if (ONECPU::cpus() < 2) GTEST_SKIP() << "one CPU: the parts ran one after the other";
}

}  // namespace
