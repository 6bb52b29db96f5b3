// The hydrograph files of a transient run: every record of every file of
// the family read back after the run and compared with the values the run
// had at every output time; the series step's rules; models without
// series or components; calendar times; a further run in the same process;
// a continued run; failures that leave no marker behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "foundation/register/boundary_counts.h"
#include "hydrograph_fixture.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "engine/output/output.h"
#include "engine/output/output_hooks.h"

namespace {

class Hydrographs : public HydrographFixture {
  protected:
    static bool missing(float v) { return v < GANGLINE::kNoValueLimit; }
    static int32_t bitsOf(float v) {
        int32_t w = 0;
        std::memcpy(&w, &v, sizeof w);
        return w;
    }
    // A real and a real with the flag bit, compared bit for bit.
    static float flagged(float v, bool flag) {
        float r = 0.0f;
        GEOWFLAG(v, flag, r);
        return r;
    }

    // The current head and discharge written at output time k (2 to 4): a
    // head of 0 without discharge is no value, so is the discharge of a
    // series whose head and discharge are both 0.
    float writtenHead(int32_t i, int32_t k) const {
        const float h = head(i, k), q = discharge(i, k);
        if (missing(h) || (h == 0.0f && (q == 0.0f || missing(q)))) return none();
        return h;
    }
    float writtenDischarge(int32_t i, int32_t k) const {
        const float h = head(i, k), q = discharge(i, k);
        if (h == 0.0f && q == 0.0f) return none();
        if (missing(q)) return q;
        // Series 4 keeps 0.44 from time 3 to time 4.
        return flagged(q, i == 4 && k == 4);
    }
};

// Every file of the family after three output times.
TEST_F(Hydrographs, EveryRecordHoldsTheRunsValues) {
    ASSERT_EQ(run(), 0) << output();
    EXPECT_FALSE(fileExists(markerFolder() + "/veldra.inf"));
    EXPECT_FALSE(fileExists(markerFolder() + "/veldra.ini"));

    const GANGLINE::Header h = header();
    EXPECT_EQ(h, (GANGLINE::Header{N, C, 0, 4, 4, 1, A + 1, B + W, L, P, M, K, G, 0, F, 1, -1, 16}));

    // Names: series, areas, wells, keyed triples, balance group, groups.
    const GANGLINE::RecordShape nam = [&] {
        GANGLINE::Header with = h;
        with[GANGLINE::kGroupVariant] = 7;
        return GANGLINE::recordShape("nam", with, rows);
    }();
    EXPECT_EQ(nam.values, 3 * N + A + 4 * M + 3 * K + 2 * P + 2 * G);
    const auto names = words4("nam", 1, nam.values);
    std::span<const int32_t> w(names);
    EXPECT_EQ(unpack(w.subspan(0, 15)), "rnd  1  1 1 rnd  2  1 1 br1         see         flu         ");
    EXPECT_EQ(w[15], 1001);
    EXPECT_EQ(w[16], 1002);
    EXPECT_EQ(unpack(w.subspan(17, 8)), "pegel eins      pegel zwei      ");
    EXPECT_EQ((std::vector<int32_t>(w.begin() + 25, w.begin() + 28)), (std::vector<int32_t>{7, 8, 9}));
    EXPECT_EQ(unpack(w.subspan(28, 2)), "bilanz01");
    EXPECT_EQ(unpack(w.subspan(30, 4)), "gruppe1 gruppe2 ");
    EXPECT_EQ(record4("tim", 1), (std::vector<float>{0.0f, 864000.0f, 1728000.0f, 2592000.0f}));

    for (int32_t t = 1; t <= 4; ++t) {
        SCOPED_TRACE("output time " + std::to_string(t));
        const auto hra = record4("hra", t), qra = record4("qra", t), eig = record4("eig", t);
        for (int32_t i = 1; i <= N; ++i) {
            const size_t s = static_cast<size_t>(i - 1);
            // Record t was written last as the previous values at time t + 1:
            // a missing or zero head and a missing discharge then took the
            // values of time t + 1.
            float eh = t == 1 ? head(i, 1) : writtenHead(i, t);
            float eq = t == 1 ? discharge(i, 1) : writtenDischarge(i, t);
            float ec = t == 1 ? concentration(i, 1) : (missing(head(i, t)) && missing(discharge(i, t)) ? none()
                                                                                                       : concentration(i, t));
            if (t < 4) {
                if (!missing(writtenHead(i, t + 1)) && (eh == 0.0f || missing(eh))) eh = writtenHead(i, t + 1);
                if (missing(eq)) eq = writtenDischarge(i, t + 1);
                if (missing(ec)) ec = concentration(i, t + 1);
            }
            EXPECT_EQ(bitsOf(hra[s]), bitsOf(eh)) << "head " << i << " " << hra[s] << " " << eh;
            EXPECT_EQ(bitsOf(qra[s]), bitsOf(eq)) << "discharge " << i << " " << qra[s] << " " << eq;
            EXPECT_EQ(bitsOf(eig[s]), bitsOf(ec)) << "component " << i;
        }
        const auto qfl = record4("qfl", t);
        for (int32_t j = 1; j <= F; ++j) EXPECT_EQ(qfl[static_cast<size_t>(j - 1)], riverNode(j, t)) << j;
        // Group sums of the discharges of nodes and wells (group 1: series
        // 1 and 3, group 2: series 1 and 2); record 1, the start, those of
        // record 1 of the discharges.
        const auto qgr = record4("qgr", t);
        if (t == 1) {
            auto q = [&](int32_t i) { return missing(qra[static_cast<size_t>(i - 1)]) ? 0.0f : qra[static_cast<size_t>(i - 1)]; };
            EXPECT_FALSE(missing(qgr[0]));
            EXPECT_FLOAT_EQ(qgr[0], q(1) + q(3));
            EXPECT_FLOAT_EQ(qgr[1], q(1) + q(2));
        } else {
            auto q = [&](int32_t i) { return missing(writtenDischarge(i, t)) ? 0.0f : writtenDischarge(i, t); };
            EXPECT_FLOAT_EQ(qgr[0], q(1) + q(3));
            EXPECT_FLOAT_EQ(qgr[1], q(1) + q(2));
        }
        for (const std::string& e : {std::string("bil"), std::string("bib"), std::string("bgn")}) {
            const auto v = record8(e, t);
            for (size_t p = 0; p < v.size(); ++p) EXPECT_EQ(v[p], balance(p, t)) << e << " " << p;
        }
        const auto res = record4("res", t);
        for (size_t p = 0; p < res.size(); ++p) EXPECT_EQ(res[p], inflow(p, t)) << "res " << p;
        const auto peg = record4("peg", t), peq = record4("peq", t), pem = record4("pem", t);
        for (size_t p = 0; p < 2 * M; ++p) {
            EXPECT_EQ(peg[p], gauge(p, t)) << "peg " << p;
            EXPECT_EQ(peq[p], t == 1 ? gauge(p, 1) : gauge(p, t) + 7.0f) << "peq " << p;
            EXPECT_EQ(pem[p], t == 1 ? 0.0f : gauge(p, t) + 1000.0f) << "pem " << p;
        }
    }
    EXPECT_EQ(record8("bil", 4).size(), static_cast<size_t>(6 * (A + 1)));
    // After the call plane 1 holds the values just written.
    const auto geoh96 = reals("geoh96");
    for (int32_t i = 1; i <= N; ++i)
        EXPECT_EQ(bitsOf(geoh96[static_cast<size_t>(i - 1)]), bitsOf(writtenHead(i, 4))) << i;
    EXPECT_EQ(doubleValues("geobil96")[0], balance(0, 4));
    EXPECT_EQ(MESSSTELLEN::GEOPEG96.at(1, 1, 1), gauge(0, 4));
}

// The series step: gaps of the previous plane, the flag of an unchanged
// discharge, a boundary of the transport that starts to flow.
TEST_F(Hydrographs, SeriesStepRules) {
    static const std::array<TransportBoundary, 2> records = [] {
        std::array<TransportBoundary, 2> r{};
        r[0].series = 2;
        r[0].rate = -3.0;
        r[0].concentration[0] = 0.75;
        r[1].series = 3;
        r[1].rate = 5.0;  // series 3 flows already: untouched
        return r;
    }();
    OUTPUT_SERVICES.transportBoundaries = [] { return std::span<const TransportBoundary>(records); };
    std::vector<float> q = reals("geoq96"), h = reals("geoh96");
    q[1] = 0.0f;  // series 2 did not flow at the previous time
    q[N] = flagged(0.125f, true);  // plane 2 of series 1: written with its flag
    h[N + 4] = 77.0f;
    writeReals("geoq96", q, N, 2);
    writeReals("geoh96", h, N, 2);
    step(2);
    int32_t status = -1;
    OUTGNG(status);
    ASSERT_EQ(status, 0) << output();
    const auto q96 = reals("geoq96"), h96 = reals("geoh96"), e96 = reals("geoeig96");
    EXPECT_FLOAT_EQ(q96[1], -3.0e-20f);
    EXPECT_EQ(e96[1], 0.75f);
    EXPECT_FLOAT_EQ(q96[2], 0.3f);
    // Missing previous values take those of plane 2 (the discharge without
    // its flag bit).
    EXPECT_EQ(h96[4], 77.0f);
    EXPECT_EQ(bitsOf(q96[0]), bitsOf(flagged(0.125f, false)));
    EXPECT_NE(bitsOf(q96[0]), bitsOf(flagged(0.125f, true)));
    // Plane 2: the current values.
    for (int32_t i = 1; i <= N; ++i) {
        EXPECT_EQ(h96[static_cast<size_t>(N + i - 1)], head(i, 2));
        EXPECT_EQ(bitsOf(q96[static_cast<size_t>(N + i - 1)]), bitsOf(writtenDischarge(i, 2)));
    }
    EXPECT_EQ(reals("geoqfl")[2], riverNode(1, 2));
}

// Without series and without observation wells nothing is written and no
// marker made, even with balance areas.
TEST_F(Hydrographs, NoSeriesNoFiles) {
    BOUNDARY_COUNTS = BoundaryCounts{};
    MESSSTELLEN::nmess = 0;
    int32_t status = -1;
    OUTGANG(14, 6, G, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fileExists(file("inf")));
    EXPECT_FALSE(fileExists(markerFolder()));
}

// A model of observation wells and no boundary object writes the wells'
// series alone: their heads at every output time, no series of boundaries.
TEST_F(Hydrographs, ObservationWellsAloneWriteTheirSeries) {
    BOUNDARY_COUNTS = BoundaryCounts{};
    for (int32_t k = 2; k <= 4; ++k) {
        step(k);
        int32_t status = 0;
        AREABOPN("outgang", status);
        OUTGANG(14, 6, G, k, status);
        int32_t closed = 0;
        AREABCLS("outgang", closed);
        ASSERT_EQ(status, 0) << output();
    }
    EXPECT_TRUE(fileExists(file("inf")));
    EXPECT_FALSE(fileExists(file("hra")));
    EXPECT_FALSE(fileExists(file("qra")));
    // The balances the header announces: the model has them all the same.
    for (int32_t t = 2; t <= 4; ++t) {
        const auto bil = record8("bil", t);
        ASSERT_EQ(bil.size(), static_cast<size_t>(6 * (A + 1))) << "bil at " << t;
        for (size_t p = 0; p < bil.size(); ++p) EXPECT_EQ(bil[p], balance(p, t)) << "bil " << p << " at " << t;
    }
    for (int32_t t = 1; t <= 4; ++t) {
        const auto peg = record4("peg", t);
        for (size_t p = 0; p < 2 * M; ++p) EXPECT_EQ(peg[p], gauge(p, t)) << "peg " << p << " at " << t;
    }
}

// Without components there is no eig, pem or res (a leftover res of an
// earlier run goes at the first output time); bib has one value per keyed
// area.
TEST_F(Hydrographs, NoComponents) {
    RUN.control.transport.nrho = 0;
    writeContent(file("res"), "old");
    ASSERT_EQ(run(), 0) << output();
    EXPECT_FALSE(fileExists(file("res")));
    EXPECT_FALSE(fileExists(file("eig")));
    EXPECT_FALSE(fileExists(file("pem")));
    EXPECT_EQ(std::filesystem::file_size(file("bib")), 4u * 8u * K);
    EXPECT_EQ(record8("bib", 3), (std::vector<double>{balance(0, 3)}));
}

// Calendar models store each time as a date of 12 characters.
TEST_F(Hydrographs, CalendarTimes) {
    MODEL_TIME.timeUnit = 6;
    MODEL_TIME.tolerance = 864.0f;
    std::string date = "01.03.2024";
    double absolute = 0.0;
    GEODAD(date, absolute, 1);
    MODEL_REFERENCE_DATE = absolute;
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(std::filesystem::file_size(file("tim")), 4u * 3u * rows);
    EXPECT_EQ(unpack(words4("tim", 1, 3 * rows)), "01.03.2024  11.03.2024  21.03.2024  31.03.2024  ");
}

// A second run in the same process writes neither names nor times and
// initialises nothing; a run that continues the files from position 2
// keeps records 1 and 2, initialises 3 and 4 and writes on from 3.
TEST_F(Hydrographs, FurtherAndContinuedRuns) {
    ASSERT_EQ(run(), 0) << output();
    const std::string names = fileContent(file("nam"));
    std::filesystem::remove(file("tim"));
    model();
    step(2);
    ASSERT_EQ(outputTime(2), 0) << output();
    EXPECT_FALSE(fileExists(file("tim")));
    EXPECT_EQ(fileContent(file("nam")), names);
    EXPECT_EQ(record4("hra", 4)[0], writtenHead(1, 4));  // record 4 of the first run stays

    resetHydrographWriter();
    model();
    GANGDATA::STATE.storedTimes = 2;
    const auto kept = record4("hra", 1);
    // The continued run's list has three rows after the restart time.
    writeReals("contim", {864000.0f, 1728000.0f, 2592000.0f});
    step(3);
    ASSERT_EQ(outputTime(3), 0) << output();
    EXPECT_EQ(record4("hra", 1), kept);
    EXPECT_EQ(bitsOf(record4("hra", 4)[0]), bitsOf(none()));
    EXPECT_EQ(record4("hra", 3)[1], writtenHead(2, 3));
}

// A record that cannot be written ends the call with its message (the file
// and the reason) and "outgang" on the traceback, and the engine's marker
// is gone all the same.
TEST_F(Hydrographs, AFailedWriteLeavesNoMarker) {
    std::filesystem::remove_all(tempDir() / "save");
    step(2);
    const int32_t status = outputTime(2);
    EXPECT_GT(status, 0);
    // The file and the reason: its folder is gone.
    EXPECT_NE(output().find("The file cannot be written:"), std::string::npos) << output();
    EXPECT_NE(output().find("save/gangline."), std::string::npos) << output();
    EXPECT_NE(output().find(std::strerror(ENOENT)), std::string::npos) << output();
    EXPECT_EQ(traceback().back(), "outgang");
    EXPECT_TRUE(fileExists(markerFolder()));
    EXPECT_FALSE(fileExists(markerFolder() + "/veldra.inf"));
    EXPECT_FALSE(fileExists(markerFolder() + "/veldra.ini"));
}

// A marker that an earlier run left behind is taken over and removed.
TEST_F(Hydrographs, AMarkerLeftBehindIsTakenOver) {
    std::filesystem::create_directories(markerFolder());
    writeContent(markerFolder() + "/veldra.inf", "veldra\r\n");
    step(2);
    ASSERT_EQ(outputTime(2), 0) << output();
    EXPECT_FALSE(fileExists(markerFolder() + "/veldra.inf"));
}

// The record shapes of a header whose counts are damaged: a negative count
// or counts near 2^31 give no shape (-1) instead of an overflowing product;
// sound counts give the shapes reckoned by hand.
TEST(RecordShapes, DamagedCountsGiveNoShapeAndSoundOnesTheirLength) {
    constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();
    // N 10 (8 nodes and wells, 1 water, so 1 river), C 2, E 1, A + 1 4, P 0,
    // M 3, K 5, G 2, F 6, 8-byte balances, 16-character well names.
    const GANGLINE::Header sound{10, 2, 1, 3, 4, 1, 4, 8, 1, 0, 3, 5, 2, 7, 6, 1, -1, 16};
    struct Case {
        const char* extension;
        int64_t values;  // by hand from the counts above
    };
    const Case cases[] = {
        {"nam", 3 * 10 + 3 + 4 * 3 + 3 * 5 + 0 + 2 * 2}, {"tim", 3}, {"hra", 10}, {"qgr", 2}, {"qfl", 6},
        {"eig", 20}, {"bib", 15}, {"bil", 24}, {"bgn", (7 + 1 + 1 + 0) * 1}, {"res", 8}, {"peg", 6},
        {"pem", 2 * 3 * 3},
    };
    for (const Case& c : cases) EXPECT_EQ(GANGLINE::recordShape(c.extension, sound, 3).values, c.values) << c.extension;
    for (const int32_t word : {GANGLINE::kSeries, GANGLINE::kComponents, GANGLINE::kExtraValues, GANGLINE::kWaters,
                               GANGLINE::kWells, GANGLINE::kKeyedAreas, GANGLINE::kGroups, GANGLINE::kRiverNodes}) {
        for (const int32_t value : {-1, kHuge}) {
            GANGLINE::Header h = sound;
            h[static_cast<size_t>(word)] = value;
            if (word == GANGLINE::kSeries && value == kHuge) h[GANGLINE::kNodesAndWells] = kHuge - 2;
            for (const char* e : {"nam", "eig", "bib", "bgn", "res", "pem", "peg", "hra", "qgr", "qfl"}) {
                const int64_t v = GANGLINE::recordShape(e, h, 3).values;
                EXPECT_TRUE(v == -1 || (v >= 0 && v <= kHuge)) << word << " " << value << " " << e << " " << v;
            }
        }
    }
    GANGLINE::Header h = sound;
    h[GANGLINE::kComponents] = kHuge;
    h[GANGLINE::kExtraValues] = kHuge;
    h[GANGLINE::kWells] = kHuge;
    EXPECT_EQ(GANGLINE::recordShape("pem", h, 3).values, -1);
    h = sound;
    h[GANGLINE::kWaters] = -1;
    EXPECT_EQ(GANGLINE::recordShape("hra", h, 3).values, -1);
}

}  // namespace
