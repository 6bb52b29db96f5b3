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
