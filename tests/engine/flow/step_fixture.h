// Fixture of the flow stepping tests: the flow equation fixture with the
// stepping state and the transport switches reset around every test.
#pragma once

#include <string>
#include <vector>

#include "flow_fixture.h"
#include "migdata.h"
#include "subrun_step.h"

class StepFixture : public FlowFixture {
  public:
    void SetUp() override {
        FlowFixture::SetUp();
        resetFlowStep();
        MIGDATA::reset();
    }
    void TearDown() override {
        resetFlowStep();
        MIGDATA::reset();
        FlowFixture::TearDown();
    }

  protected:
    // A real array of n elements all holding value.
    void fill(const std::string& name, size_t n, float value) { writeReals(name, std::vector<float>(n, value)); }
    // Integer array with its extents.
    void writeIntegers(const std::string& name, const std::vector<int32_t>& values, int32_t d1 = 0, int32_t d2 = 0) {
        BuildFixture::writeInts(name, values, d1, d2);
    }
};
