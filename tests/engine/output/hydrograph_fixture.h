// Fixture of the hydrograph tests: a project folder with its save folder, a
// model of five boundary series (two boundary-condition nodes, a well, a
// surface water and a river), two river nodes, two balance areas, one keyed
// area, two boundary groups, one balance group, two observation wells and
// one component, and a run that gives every series its values at the
// output times 2, 3 and 4 of a time list of four rows. A reader of the file
// family reads the files back through the record routines of the work area.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "foundation/register/current_interval.h"
#include "foundation/register/gangdata.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "output_fixture.h"
#include "engine/output/output_gangline.h"
#include "engine/output/output_hooks.h"

class HydrographFixture : public OutputFixture {
  protected:
    static constexpr int32_t B = 2, W = 1, L = 1, R = 1, N = 5, F = 2, C = 1, A = 2, K = 1, G = 2, P = 1, M = 2;
    static constexpr int32_t rows = 4;
    static constexpr int32_t bigRows = 7 + L + R + 2 * P;

    void SetUp() override {
        OutputFixture::SetUp();
        hydrographProject("test");
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.flowUnit = 1;
        model();
    }
    void TearDown() override {
        OUTPUT_SERVICES = OutputServices{};
        OutputFixture::TearDown();
    }

    static float none() { return GANGLINE::noValue(); }

    // The model's counts, names, groups, balance keys, observation wells and
    // hydrograph arrays, all values missing, the start values in plane 1.
    void model() {
        BOUNDARY_COUNTS = BoundaryCounts{};
        BOUNDARY_COUNTS.ns = B;
        BOUNDARY_COUNTS.nw = W;
        BOUNDARY_COUNTS.nl = L;
        BOUNDARY_COUNTS.nf = R;
        RUN.control.transport.nrho = C;
        RUN.control.transport.nrhm = 0;
        names("georbn", {"rnd  1  1 1", "rnd  2  1 1", "br1", "see", "flu"}, 12);
        // Series 4 (the surface water) is of kind 2 with source 3: its
        // unchanged discharge is flagged.
        writeInts("georbg", {0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 3, 4, 0, 0}, 3, N);
        writeInts("geobln", {1001, 1002});
        writeInts("geoblki", {1, 2}, 2, K);
        writeInts("geoblkn", {7, 8, 9}, 3, K);
        names("geogroun", {"gruppe1", "gruppe2"}, 8);
        names("geobilgn", {"bilanz01"}, 8);
        writeInts("geogroup", {1, 2, 0, 2, 0, 0, 1, 0, 0}, 3, B + W);
        const std::vector<float> times = {0.0f, 864000.0f, 1728000.0f, 2592000.0f};
        writeReals("contim", times);
        writeReals("geotg", times);
        MESSSTELLEN::nmess = M;
        int32_t status = 0;
        MESSSTELLEN::ALLOCMESSORT(M, status);
        MESSSTELLEN::MESSORT.record[0].name = "pegel eins      ";
        MESSSTELLEN::MESSORT.record[1].name = "pegel zwei      ";
        // The master records that the observation build keeps for the run.
        MESSSTELLEN::ALLOCPEGSTAMM(M, status);
        MESSSTELLEN::PEGSTAMM.record[0].name = "pegel eins      ";
        MESSSTELLEN::PEGSTAMM.record[1].name = "pegel zwei      ";
        MESSSTELLEN::ALLOCGEOPEG96(M, status);
        MESSSTELLEN::ALLOCGEOPEQ96(M, status);
        GANGDATA::STATE.wellDischarge = true;

        writeReals("geoh96", plane(N, [](int32_t i) { return i == 5 ? none() : 10.0f * i + 1; }), N, 2);
        writeReals("geoq96", plane(N, [](int32_t i) { return i == 1 ? none() : 0.1f * i; }), N, 2);
        writeReals("geoqfl", plane(F, [](int32_t j) { return 100.0f + j; }), F, 2);
        writeReals("geoeig96", plane(N, [](int32_t i) { return 0.5f * i; }), N, C, 2);
        doubles("geobil96", std::vector<double>(2 * 6 * (A + 1), 0.0), 6, A + 1, 2);
        doubles("geobib96", std::vector<double>(2 * (C + 1) * K, 0.0), C + 1, K, 2);
        doubles("geobig03", std::vector<double>(2 * bigRows * L, 0.0), bigRows, L, 2);
        writeReals("geopem96", std::vector<float>(2 * 2 * M * C, 0.0f), M, 2, C, 2);
        writeReals("tramares", std::vector<float>(4 * L * C * rows, 0.0f), 4, L, C, rows);
        writeReals("geoqgr", std::vector<float>(2 * G, 0.0f), G, 2);
        start();
    }

    // Plane 1 from the values, plane 2 missing.
    template <class Value>
    static std::vector<float> plane(int32_t n, Value value) {
        std::vector<float> v(2 * static_cast<size_t>(n), none());
        for (int32_t i = 1; i <= n; ++i) v[static_cast<size_t>(i - 1)] = value(i);
        return v;
    }

    // The values of the run at output time k (1 the start).
    float head(int32_t i, int32_t k) const {
        if (i == 2 && k == 4) return 0.0f;  // no head and no discharge
        if (i == 3 && k == 4) return 0.0f;  // a head of 0 with a discharge
        if (i == 5 && k == 3) return none();
        if (k == 1) return i == 5 ? none() : 10.0f * i + 1;
        return 10.0f * i + k;
    }
    float discharge(int32_t i, int32_t k) const {
        if (i == 2 && k == 4) return 0.0f;
        if (i == 5 && k == 3) return none();
        if (k == 1) return i == 1 ? none() : 0.1f * i;
        if (i == 4) return k == 2 ? 0.4f : 0.44f;
        return 0.1f * i + 0.01f * k;
    }
    float concentration(int32_t i, int32_t k) const { return k == 1 ? 0.5f * i : 0.5f * i + 0.001f * k; }
    float riverNode(int32_t j, int32_t k) const { return 100.0f + j + (k == 1 ? 0.0f : 0.1f * k); }
    double balance(size_t place, int32_t k) const { return k == 1 ? 0.0 : 1000.0 * k + place; }
    float inflow(size_t place, int32_t row) const { return 0.25f * row + static_cast<float>(place); }
    float gauge(size_t place, int32_t k) const { return k == 1 ? -1.0e38f : 50.0f + k + 0.1f * place; }

    // The start values of the gauges and balances (plane 1).
    void start() {
        for (auto* p : {&MESSSTELLEN::GEOPEG96, &MESSSTELLEN::GEOPEQ96})
            for (size_t v = 0; v < 2 * M; ++v) p->values[v] = gauge(v, 1);
    }

    // The flow step and the transport of the interval that ends at output
    // time k: the boundary results, the balances and gauges of plane 2.
    void step(int32_t k) {
        std::vector<float> h, q, eig(static_cast<size_t>(N * C));
        for (int32_t i = 1; i <= N; ++i) {
            h.push_back(head(i, k));
            q.push_back(discharge(i, k));
        }
        writeReals("sovhr", h);
        writeReals("sovvr", q);
        std::vector<float> rav, brv;
        for (int32_t i = 1; i <= N; ++i) (i <= B ? rav : brv).push_back(concentration(i, k));
        writeReals("raveig", rav, B, C);
        writeReals("brveig", brv, N - B, C);
        writeReals("sovqflt", {riverNode(1, k), riverNode(2, k)});
        setPlane2("geobil96", 6 * (A + 1), k);
        setPlane2("geobib96", (C + 1) * K, k);
        setPlane2("geobig03", bigRows * L, k);
        std::vector<float> pem = reals("geopem96");
        for (size_t v = 0; v < 2 * M * C; ++v) pem[2 * M * C + v] = gauge(v, k) + 1000.0f;
        writeReals("geopem96", pem, M, 2, C, 2);
        for (auto* p : {&MESSSTELLEN::GEOPEG96, &MESSSTELLEN::GEOPEQ96})
            for (size_t v = 0; v < 2 * M; ++v) p->values[2 * M + v] = gauge(v, k) + (p == &MESSSTELLEN::GEOPEQ96 ? 7.0f : 0.0f);
        std::vector<float> mares(4 * L * C * rows);
        for (int32_t row = 1; row <= rows; ++row)
            for (size_t v = 0; v < 4 * L * C; ++v) mares[v + 4 * L * C * static_cast<size_t>(row - 1)] = inflow(v, row);
        writeReals("tramares", mares, 4, L, C, rows);
        CURRENT_INTERVAL.row = k - 1;
    }
    void setPlane2(const std::string& name, int32_t n, int32_t k) {
        std::vector<double> v = doubleValues(name);
        for (size_t p = 0; p < static_cast<size_t>(n); ++p) v[static_cast<size_t>(n) + p] = balance(p, k);
        MEMWTD(MEMNR(name), v, status_);
    }

    // One output time: the series step and the writer, as the output driver
    // calls them.
    int32_t outputTime(int32_t k) {
        int32_t status = 0;
        OUTGNG(status);
        if (status != 0) return status;
        AREABOPN("outgang", status);
        OUTGANG(14, 6, G, k, status);
        int32_t closed = 0;
        AREABCLS("outgang", closed);
        return status;
    }
    int32_t run() {
        for (int32_t k = 2; k <= 4; ++k) {
            step(k);
            if (const int32_t status = outputTime(k); status != 0) return status;
        }
        return 0;
    }

    // The reader: the header and the records of the files.
    std::string file(const std::string& extension) { return (tempDir() / "save" / ("gangline." + extension)).string(); }
    GANGLINE::Header header() {
        GANGLINE::Header h{};
        int32_t words = 0, status = 0;
        EXPECT_TRUE(GANGLINE::readHeader(file("inf"), h, words, status));
        EXPECT_EQ(words, GANGLINE::kHeaderWords);
        return h;
    }
    std::vector<float> record4(const std::string& extension, int32_t t) {
        const GANGLINE::Header h = header();
        const GANGLINE::RecordShape s = GANGLINE::recordShape(extension, h, rows);
        std::vector<float> values(static_cast<size_t>(s.values));
        int32_t status = 0;
        MEMRECRD(file(extension), values, static_cast<int32_t>(s.values), t, status);
        EXPECT_EQ(status, 0) << extension << " " << t;
        return values;
    }
    std::vector<int32_t> words4(const std::string& extension, int32_t t, int64_t n) {
        std::vector<int32_t> values(static_cast<size_t>(n));
        int32_t status = 0;
        MEMRECRD(file(extension), values, static_cast<int32_t>(n), t, status);
        EXPECT_EQ(status, 0) << extension << " " << t;
        return values;
    }
    std::vector<double> record8(const std::string& extension, int32_t t) {
        GANGLINE::Header h = header();
        h[GANGLINE::kGroupVariant] = 7;
        const GANGLINE::RecordShape s = GANGLINE::recordShape(extension, h, rows);
        EXPECT_EQ(s.width, 8);
        std::vector<double> values(static_cast<size_t>(s.values));
        int32_t status = 0;
        MEMRECR8(file(extension), values, static_cast<int32_t>(s.values), t, status);
        EXPECT_EQ(status, 0) << extension << " " << t;
        return values;
    }
    static std::string unpack(std::span<const int32_t> words) {
        std::string text;
        MOVITC(words, text, static_cast<int32_t>(4 * words.size()));
        return text;
    }
    static bool fileExists(const std::string& path) { return std::filesystem::exists(path); }
    std::string markerFolder() { return (tempDir() / "gangline").string(); }

    int32_t status_ = 0;
};
