// Fixture of the boundary node tests: a discretised model, boundary objects
// with their records and series put directly into the named arrays, the
// element parameters the control reads, and a time list in days.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/modelbuild/boundary_control.h"
#include "foundation/register/boundary_counts.h"
#include "build_fixture.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/register/hydro_as_data.h"
#include "foundation/register/model_time.h"
#include "engine/modelbuild/run_control_data.h"
#include "engine/modelbuild/series_context.h"
#include "engine/modelbuild/subbld.h"

namespace boundarytest {

constexpr float kDay = 86400.0f;
constexpr float kNone = -1e38f;

// One boundary object: its name, its record words and its series (days,
// value).
struct Object {
    std::string name;
    int32_t type = 1;
    float constant = 0.0f;                        // word 6; without series rows the constant value
    std::vector<std::pair<float, float>> series;  // with rows: word 3 is kind
    // Word 3 with series rows (2 linear, else steps); without rows 1
    // (constant) unless it is 2.
    int32_t kind = 3;
    float w8 = 0.0f, w9 = -1e38f, w10 = 1e38f, w12 = -1e38f;
};

// An object of a constant value, and one of a series (kind 2 linear, else
// steps); the further words as given.
inline Object constant(const std::string& name, int32_t type, float value) {
    Object o;
    o.name = name;
    o.type = type;
    o.constant = value;
    return o;
}
inline Object series(const std::string& name, int32_t type, int32_t kind,
                     const std::vector<std::pair<float, float>>& rows) {
    Object o;
    o.name = name;
    o.type = type;
    o.kind = kind;
    o.series = rows;
    return o;
}
inline Object with(Object o, float w8, float w9, float w10, float w12) {
    o.w8 = w8;
    o.w9 = w9;
    o.w10 = w10;
    o.w12 = w12;
    return o;
}

// The name of a boundary node: a code of three characters, the magnifier
// character (blank: the global grid), column, row and layer.
inline std::string nodeName(const std::string& code, int32_t c, int32_t r, int32_t s, char magnifier = ' ') {
    char text[16];
    std::snprintf(text, sizeof text, "%-3.3s%c%3d%3d%2d", code.c_str(), magnifier, c, r, s);
    return std::string(text, 12);
}

class BoundaryFixture : public BuildFixture {
  protected:
    void SetUp() override {
        BuildFixture::SetUp();
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.tolerance = 864.0f;
    }

    // A discretised grid with the element parameters the control reads:
    // initial heads 100 m, conductivity 1e-4 m/s, fault factors 1.
    void model(int32_t m, int32_t n, int32_t l) {
        grid(m, n, l);
        discretise();
        parameters();
    }
    void parameters(float kf = 1e-4f) {
        const size_t N = static_cast<size_t>(DIVIERDATA.nvol);
        writeReals("pavha", std::vector<float>(N, 100.0f));
        writeReals("pavkf", std::vector<float>(N, kf));
        writeReals("pavsto", std::vector<float>(std::max<size_t>(entries_.size(), 1), 1.0f));
    }
    // The time list (days), with start and end of the run.
    void times(const std::vector<float>& days) {
        std::vector<float> seconds;
        for (float t : days) seconds.push_back(t * kDay);
        writeReals("contim", seconds);
        MODEL_TIME.startTime = seconds.front();
        MODEL_TIME.runLength = seconds.back();
    }
    // The boundary nodes (the first nbn objects) and the objects after them
    // (wells, waters, rivers by the counts), with their series rows.
    void objects(const std::vector<Object>& nodes, const std::vector<Object>& rivers = {}) {
        std::vector<Object> all = nodes;
        all.insert(all.end(), rivers.begin(), rivers.end());
        BOUNDARY_COUNTS.ns = static_cast<int32_t>(nodes.size());
        BOUNDARY_COUNTS.nf = static_cast<int32_t>(rivers.size());
        std::map<std::string, int32_t> perCell;
        int32_t most = 0;
        for (const Object& o : nodes) most = std::max(most, ++perCell[o.name.substr(3)]);
        BOUNDARY_COUNTS.maxbc = most;
        std::string names;
        std::vector<int32_t> words;
        std::vector<float> t, v;
        for (const Object& o : all) {
            names += o.name;
            std::vector<int32_t> w(14, 0);
            w[0] = o.type;
            if (o.series.empty()) {
                w[2] = o.kind == 2 ? 2 : 1;
            } else {
                w[2] = o.kind;
                w[3] = static_cast<int32_t>(o.series.size());
                w[4] = static_cast<int32_t>(t.size()) + 1;
                for (const auto& [day, value] : o.series) {
                    t.push_back(day * kDay);
                    v.push_back(value);
                }
            }
            const float reals[] = {o.constant, 0.0f, o.w8, o.w9, o.w10, 0.0f, o.w12};
            std::memcpy(&w[5], reals, sizeof reals);
            words.insert(words.end(), w.begin(), w.end());
        }
        const int32_t count = static_cast<int32_t>(all.size());
        const int32_t index = define("georbn", kCharacter, 12, count);
        int32_t status = 0;
        MEMWTC(index, names, status);
        writeInts("georbg", words, 14, count);
        if (!t.empty()) {
            writeReals("georst", t);
            writeReals("georfw", v);
        }
    }

    int32_t rgvier() {
        int32_t status = 0;
        RGVIER(status);
        return status;
    }

    // Column n of "rgvrkl".
    std::vector<int32_t> slots(int32_t v) {
        const std::vector<int32_t> table = ints("rgvrkl");
        const size_t maxper = static_cast<size_t>(std::max(BOUNDARY_COUNTS.maxbc, 1));
        return std::vector<int32_t>(table.begin() + static_cast<ptrdiff_t>((v - 1) * maxper),
                                    table.begin() + static_cast<ptrdiff_t>(v * maxper));
    }
    // Word w of the record of object n, as an integer or a real.
    int32_t word(int32_t n, int32_t w) { return ints("georbg")[static_cast<size_t>((n - 1) * 14 + w - 1)]; }
    float realWord(int32_t n, int32_t w) {
        const int32_t i = word(n, w);
        float f = 0.0f;
        std::memcpy(&f, &i, sizeof f);
        return f;
    }
    // The control levels, flows and mine flags of object n over the rows.
    static std::vector<float> levels(int32_t n) {
        return row(CONTROL_TABLES.levels, n, CONTROL_TABLES.objects);
    }
    static std::vector<float> flows(int32_t n) {
        return row(CONTROL_TABLES.flows, n, CONTROL_TABLES.objects);
    }
    static std::vector<int32_t> mineFlags(int32_t n) {
        return row(CONTROL_TABLES.mineFlags, n, CONTROL_TABLES.nodes);
    }

  private:
    template <class T>
    static std::vector<T> row(const std::vector<T>& table, int32_t n, int32_t first) {
        std::vector<T> r;
        for (int32_t j = 1; j <= CONTROL_TABLES.rows; ++j)
            r.push_back(
                table[static_cast<size_t>(n - 1) + static_cast<size_t>(j - 1) * static_cast<size_t>(first)]);
        return r;
    }
};

}  // namespace boundarytest
