// Fixture of the flow step tests: the build fixture's small discretised
// models, with the flow-step state reset and helpers for the double and
// logical arrays of the flow solution.
#pragma once

#include <string>
#include <vector>

#include "../build/build_fixture.h"
#include "migdata.h"
#include "subrun_step.h"

class FlowFixture : public BuildFixture {
  public:
    void SetUp() override {
        BuildFixture::SetUp();
        resetFlowStep();
        MIGDATA::reset();
    }
    void TearDown() override {
        resetFlowStep();
        MIGDATA::reset();
        BuildFixture::TearDown();
    }

  protected:
    void writeDoubles(const std::string& name, const std::vector<double>& values) {
        int32_t index = define(name, kDouble, 8, static_cast<int32_t>(values.size()));
        int32_t status = 0;
        MEMWTD(index, values, status);
        ASSERT_EQ(status, 0) << name;
    }
    std::vector<double> doubles(const std::string& name) {
        const int32_t index = MEMNR(name);
        EXPECT_NE(index, 0) << name;
        if (index == 0) return {};
        std::vector<double> result(static_cast<size_t>(MEMORYMOD::entry(index).elementCount()));
        int32_t status = 0;
        MEMRDD(index, result, status);
        EXPECT_EQ(status, 0);
        return result;
    }
    // A real array of n elements all holding value.
    void fill(const std::string& name, size_t n, float value) { writeReals(name, std::vector<float>(n, value)); }
};
