// Fixture of the tests of the wells, waters, rivers and observation points
// build: the boundary objects (names and records) written directly into
// "georbn" and "georbg", the time list, and readers of the control tables.
#pragma once

#include <array>
#include <bit>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "build_fixture.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_time.h"
#include "engine/modelbuild/series_context.h"
#include "engine/modelbuild/subbld.h"

class ObjectsFixture : public BuildFixture {
  public:
    void SetUp() override {
        BuildFixture::SetUp();
        resetSeriesContext();
        MODEL_TIME.tolerance = 864.0f;
    }
    void TearDown() override {
        resetSeriesContext();
        BuildFixture::TearDown();
    }

    // One boundary object: its name and its record of 15 words.
    struct Object {
        std::string name;
        std::array<int32_t, 15> rec{};
        Object& type(int32_t t) {
            rec[0] = t;
            return *this;
        }
        Object& word(int32_t w, int32_t value) {
            rec[static_cast<size_t>(w - 1)] = value;
            return *this;
        }
        Object& real(int32_t w, float value) { return word(w, std::bit_cast<int32_t>(value)); }
    };
    static int32_t bits(float value) { return std::bit_cast<int32_t>(value); }
    static float real(int32_t word) { return std::bit_cast<float>(word); }

    // Objects of the four blocks; the references stay valid until the next
    // object of the same block.
    Object& node(const std::string& name, int32_t type) { return add(nodes_, name, type); }
    Object& well(const std::string& name, int32_t kind, int32_t type = 5) {
        return add(wells_, name, type).word(2, kind).word(3, 1);
    }
    Object& water(const std::string& name, int32_t type = 6) { return add(waters_, name, type).word(2, 5); }
    Object& river(const std::string& name, int32_t type = 5) {
        return add(rivers_, name, type).word(2, 4).word(3, 1);
    }

    // Writes "georbn" and "georbg" and the counts.
    void writeObjects() {
        BOUNDARY_COUNTS.ns = static_cast<int32_t>(nodes_.size());
        BOUNDARY_COUNTS.nw = static_cast<int32_t>(wells_.size());
        BOUNDARY_COUNTS.nl = static_cast<int32_t>(waters_.size());
        BOUNDARY_COUNTS.nf = static_cast<int32_t>(rivers_.size());
        std::string names;
        std::vector<int32_t> records;
        for (const auto* block : {&nodes_, &wells_, &waters_, &rivers_}) {
            for (const Object& o : *block) {
                names += FIXEDTEXT::fit(o.name, 12);
                records.insert(records.end(), o.rec.begin(), o.rec.end());
            }
        }
        const int32_t n = static_cast<int32_t>(names.size() / 12);
        if (n == 0) return;
        int32_t status = 0;
        const int32_t georbn = define("georbn", kCharacter, 12, n);
        MEMWTC(georbn, names, status);
        ASSERT_EQ(status, 0);
        writeInts("georbg", records, 15, n);
    }
    // The series rows of all objects: time, value, row kind (and operating
    // count when wells exist).
    void series(const std::vector<float>& times, const std::vector<float>& values,
                const std::vector<int32_t>& kinds, const std::vector<float>& counts = {}) {
        writeReals("georst", times);
        writeReals("georfw", values);
        writeInts("geohq", kinds);
        if (!counts.empty()) writeReals("geornb", counts);
    }
    // The time list, in days.
    void timeList(const std::vector<float>& days) {
        std::vector<float> seconds;
        for (float d : days) seconds.push_back(d * 86400.0f);
        writeReals("contim", seconds);
        MODEL_TIME.startTime = seconds.front();
        MODEL_TIME.runLength = seconds.back();
    }
    // A record of "georbg" as it stands now.
    std::vector<int32_t> record(int32_t object) {
        const auto all = ints("georbg");
        return {all.begin() + (object - 1) * 15, all.begin() + object * 15};
    }
    // A column of the element records of a (d1, n) real array.
    std::vector<float> column(const std::string& name, int32_t d1, int32_t j) {
        const auto all = reals(name);
        return {all.begin() + (j - 1) * d1, all.begin() + j * d1};
    }

  private:
    Object& add(std::vector<Object>& block, const std::string& name, int32_t type) {
        block.push_back(Object{name, {}});
        return block.back().type(type);
    }
    std::vector<Object> nodes_, wells_, waters_, rivers_;
};

// Observation points: their location records, their readings (times in
// "geopst" and the measurement records) and the build.
class PointsFixture : public ObjectsFixture {
  protected:
    // Three columns, three rows and two layers of 10 m cells; magnifier 1
    // splits the middle cell of both layers into 2 x 2 cells.
    void model() {
        grid(3, 3, 2);
        magnifier(1, 2, 2, 2, 2, 1, 2, 2, 2, 1);
        discretise();
    }
    // A point at the centre of a volume (offset by dx, dy) of layer and
    // magnifier as its position code.
    MESSSTELLEN::T_MESSORT& point(const std::string& name, const std::string& namkop, int32_t volume,
                                  int32_t layer, int32_t magnifier = 0, float dx = 0.0f, float dy = 0.0f) {
        MESSSTELLEN::T_MESSORT p;
        p.name = FIXEDTEXT::fit(name, 16);
        p.namkop = FIXEDTEXT::fit(namkop, 12);
        if (volume > 0) {
            p.x = static_cast<float>(DIVIERDATA.xfv[static_cast<size_t>(volume - 1)]) + dx;
            p.y = static_cast<float>(DIVIERDATA.yfv[static_cast<size_t>(volume - 1)]) + dy;
        } else {
            p.x = p.y = -1000.0f;
        }
        p.code = layer + 100 * magnifier;
        points_.push_back(p);
        measurements_.emplace_back();
        return points_.back();
    }
    // Readings of the last point: times in days, heads and head ratings.
    MESSSTELLEN::T_PEGBEW& readings(const std::vector<float>& days, const std::vector<float>& heads,
                                    const std::string& ratings = "") {
        MESSSTELLEN::T_MESSORT& p = points_.back();
        p.first = static_cast<int32_t>(times_.size()) + 1;
        p.count = static_cast<int32_t>(days.size());
        for (float d : days) times_.push_back(d * 86400.0f);
        MESSSTELLEN::T_PEGBEW& r = measurements_.back();
        r.heads = heads;
        r.weights = std::vector<float>(heads.size(), 1.0f);
        r.headValuations = ratings.empty() ? std::string(heads.size(), ' ') : ratings;
        return r;
    }
    // Puts the points into the observation-well records.
    void commit() {
        int32_t status = 0;
        const int32_t n = static_cast<int32_t>(points_.size());
        MESSSTELLEN::ALLOCMESSORT(n, status);
        MESSSTELLEN::MESSORT.record = points_;
        MESSSTELLEN::nmess = n;
        MESSSTELLEN::ALLOCPEGBEW(n, status);
        MESSSTELLEN::PEGBEW.record = measurements_;
        if (!times_.empty()) writeReals("geopst", times_);
    }
    int32_t pivier() {
        commit();
        int32_t status = 0;
        PIVIER(status);
        return status;
    }
    // Element (j, t) of a (P, T) real array.
    float at(const std::string& name, int32_t j, int32_t t) {
        const auto all = reals(name);
        return all[static_cast<size_t>(j - 1) + points_.size() * static_cast<size_t>(t - 1)];
    }
    const MESSSTELLEN::T_PEGSTAMM& master(int32_t j) {
        return MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(j - 1)];
    }

    std::vector<MESSSTELLEN::T_MESSORT> points_;
    std::vector<MESSSTELLEN::T_PEGBEW> measurements_;
    std::vector<float> times_;
};
