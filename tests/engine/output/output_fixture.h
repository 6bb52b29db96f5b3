// Fixture of the result-table and hydrograph tests: the build fixture's
// small models, discretised by the build itself, with per-volume arrays put
// directly into the work area as a run leaves them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../build/build_fixture.h"
#include "geoutil.h"

class OutputFixture : public BuildFixture {
  protected:
    // The cell of volume v (1-based): magnifier, column, row, layer.
    struct Cell {
        int32_t b = 0, c = 0, r = 0, s = 0;
    };
    Cell cellOf(int32_t v) {
        const auto divizu = ints("divizu");
        Cell cell;
        int32_t key = divizu[static_cast<size_t>(v - 1)];
        INDEXPK(2, key, cell.b, cell.c, cell.r, cell.s);
        return cell;
    }

    // A per-volume real array (width values per volume) whose value at
    // volume v and place w is value(v, w).
    void volumeReals(const std::string& name, const std::function<float(int32_t, int32_t)>& value,
                     int32_t width = 1) {
        std::vector<float> values;
        for (int32_t v = 1; v <= DIVIERDATA.nvol; ++v)
            for (int32_t w = 1; w <= width; ++w) values.push_back(value(v, w));
        if (width == 1) {
            writeReals(name, values);
        } else {
            writeReals(name, values, width, DIVIERDATA.nvol);
        }
    }
    void volumeInts(const std::string& name, const std::function<int32_t(int32_t, int32_t)>& value,
                    int32_t width = 1) {
        std::vector<int32_t> values;
        for (int32_t v = 1; v <= DIVIERDATA.nvol; ++v)
            for (int32_t w = 1; w <= width; ++w) values.push_back(value(v, w));
        if (width == 1) {
            writeInts(name, values);
        } else {
            writeInts(name, values, width, DIVIERDATA.nvol);
        }
    }
    void volumeDoubles(const std::string& name, const std::function<double(int32_t, int32_t)>& value,
                       int32_t width = 1) {
        std::vector<double> values;
        for (int32_t v = 1; v <= DIVIERDATA.nvol; ++v)
            for (int32_t w = 1; w <= width; ++w) values.push_back(value(v, w));
        doubles(name, values, width == 1 ? DIVIERDATA.nvol : width, width == 1 ? 0 : DIVIERDATA.nvol);
    }
    // A double array of the given dimensions.
    void doubles(const std::string& name, const std::vector<double>& values, int32_t d1, int32_t d2 = 0,
                 int32_t d3 = 0, int32_t d4 = 0) {
        const int32_t index = define(name, kDouble, 8, d1, d2, d3, d4);
        int32_t status = 0;
        MEMWTD(index, values, status);
        ASSERT_EQ(status, 0) << name;
    }
    std::vector<double> doubleValues(const std::string& name) {
        const int32_t index = MEMNR(name);
        EXPECT_NE(index, 0) << name;
        if (index == 0) return {};
        std::vector<double> result(static_cast<size_t>(MEMORYMOD::entry(index).elementCount()));
        int32_t status = 0;
        MEMRDD(index, result, status);
        EXPECT_EQ(status, 0);
        return result;
    }
    // Dimensions of a named array.
    std::array<int32_t, 4> dims(const std::string& name) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDM(MEMNR(name), length, d1, d2, d3, d4);
        return {d1, d2, d3, d4};
    }
    // A character array of 12-character (or width-character) names.
    void names(const std::string& name, const std::vector<std::string>& texts, int32_t width) {
        std::string all;
        for (const std::string& t : texts) all += FIXEDTEXT::fit(t, static_cast<size_t>(width));
        const int32_t index = define(name, kCharacter, width, static_cast<int32_t>(texts.size()));
        int32_t status = 0;
        MEMWTC(index, all, status);
        ASSERT_EQ(status, 0) << name;
    }

    // The run's arrays of a discretised model: every per-volume value a
    // function of the volume, every coupling flow one of the coupling.
    void results(int32_t components) {
        const int32_t N = DIVIERDATA.nvol;
        RUN.control.transport.nrho = components;
        volumeReals("sovh", [&](int32_t v, int32_t) { return headOf(v); });
        volumeReals("pavkf", [](int32_t v, int32_t) { return 1.0e-4f * static_cast<float>(v); });
        volumeReals("pavleak", [](int32_t v, int32_t) { return v == 1 ? 2.5e-7f : 0.0f; });
        volumeReals("pavs0", [](int32_t, int32_t) { return 0.0001f; });
        volumeReals("pavne", [](int32_t, int32_t) { return 0.2f; });
        volumeReals("pavns", [](int32_t, int32_t) { return 0.05f; });
        volumeReals("pavgela", [](int32_t v, int32_t) { return v == 2 ? -1.0e38f : 60.0f; });
        volumeInts("pavbin", [](int32_t v, int32_t w) { return v == 1 && w == 2 ? 2 : 0; }, 3);
        writeInts("geobln", {packed("ost "), packed("west")});
        volumeReals("sovratq", [](int32_t v, int32_t r) { return r == 1 ? 1.0e-6f * static_cast<float>(v) : 0.0f; },
                    4);
        volumeReals("sovvx", [](int32_t v, int32_t) { return 1.0e-6f * static_cast<float>(v); });
        volumeReals("sovvy", [](int32_t, int32_t) { return -2.0e-6f; });
        std::vector<float> flows(static_cast<size_t>(DIVIERDATA.activeCouplings));
        for (size_t q = 0; q < flows.size(); ++q) flows[q] = 1.0e-5f * static_cast<float>(q + 1);
        writeReals("sovrat", flows);
        std::vector<float> faults(static_cast<size_t>(DIVIERDATA.forwardConnections));
        for (size_t q = 0; q < faults.size(); ++q) faults[q] = 0.5f + 0.1f * static_cast<float>(q);
        writeReals("pavsto", faults);
        if (components > 0) {
            std::vector<double> c;
            for (int32_t k = 1; k <= components; ++k)
                for (int32_t v = 1; v <= N; ++v) c.push_back(0.001 * v + k);
            doubles("traeig", c, N, components);
        }
    }

    static int32_t packed(const std::string& text) {
        std::array<int32_t, 1> word{};
        MOVCTI(text, word, 4);
        return word[0];
    }

    // The head of volume v in the run's arrays (results).
    virtual float headOf(int32_t v) { return 40.0f + 0.5f * static_cast<float>(v); }

    // The bit pattern of a real and back.
    static int32_t bits(float value) {
        int32_t word = 0;
        std::memcpy(&word, &value, sizeof word);
        return word;
    }
    static float real(int32_t word) {
        float value = 0.0f;
        std::memcpy(&value, &word, sizeof value);
        return value;
    }
};
