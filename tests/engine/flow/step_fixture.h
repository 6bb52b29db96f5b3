// Fixture of the flow stepping tests: the flow equation fixture (whose
// store fixture resets every module, the stepping state and the transport
// switches among them, around every test) with the steps of the time loop.
#pragma once

#include <string>
#include <vector>

#include "foundation/register/current_interval.h"
#include "flow_fixture.h"
#include "engine/input/migdata.h"
#include "engine/flow/subrun_step.h"

class StepFixture : public FlowFixture {
  protected:
    // One flow step over [t1, t2] at the row, as the time loop runs it.
    static int32_t flowStep(float t1, float t2, int32_t row) {
        CURRENT_INTERVAL.t1 = t1;
        CURRENT_INTERVAL.t2 = t2;
        CURRENT_INTERVAL.row = row;
        FLOW_STEP.boundaryRows = true;
        int32_t status = 0;
        GEOFIL(nullptr, status);
        return status;
    }
    // A real array of n elements all holding value.
    void fill(const std::string& name, size_t n, float value) { writeReals(name, std::vector<float>(n, value)); }
    // Integer array with its extents.
    void writeIntegers(const std::string& name, const std::vector<int32_t>& values, int32_t d1 = 0, int32_t d2 = 0) {
        BuildFixture::writeInts(name, values, d1, d2);
    }
};
