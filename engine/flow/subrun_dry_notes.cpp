// The notices of cells fallen dry: a withdrawal a dry cell cannot give,
// named once per boundary condition (or once for the recharge) with its
// cell, time and rate, the conditions that fell dry anew within a step
// counted at its end, and the names of cells and conditions they show.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "flow_state.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/utilit90.h"
#include "foundation/register/arrays.h"
#include "foundation/register/current_interval.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/store/memory.h"
#include "foundation/utilities/geoutil.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/modelbuild/subbld_work.h"
#include "subrun_flow.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

std::string boundaryName(int32_t boundary) {
    int32_t status = 0;
    std::string name(12, ' ');
    if (const int32_t georbn = MEMNR(ARR::georbn); georbn != 0) MEMRC1(georbn, name, boundary, boundary, status);
    // The notices name the cell in words after the name.
    return boundaryRowName(name, MODEL_SPOOL.codeForm);
}

void noteDryWithdrawal(int32_t v, int32_t boundary, double rate) {
    FlowState& state = FLOW_STATE;
    if (state.trackSteady && state.dropped.seen.insert({v, boundary}).second && state.dropped.count++ == 0) {
        state.dropped.volume = v;
        state.dropped.boundary = boundary;
        state.dropped.rate = rate;
    }
    if (boundary == 0) {
        if (state.dryRechargeNoted) return;
        state.dryRechargeNoted = true;
    } else {
        std::vector<bool>& named = state.dryBoundaryNamed;
        const size_t b = static_cast<size_t>(boundary - 1);
        if (named.size() <= b) named.resize(b + 1, false);
        if (named[b]) return;
        named[b] = true;
        // A condition that falls dry anew within the step is counted, and
        // the step's end names the count (SOVIER 334).
        if (state.drySpells.size() <= b) {
            state.drySpells.resize(b + 1, 0);
            state.drySpellVolumes.resize(b + 1, 0);
        }
        if (state.drySpells[b]++ > 0) return;
        state.drySpellVolumes[b] = v;
    }
    CatValues values;
    volumePlace(values, v)
        .a(MODELTIMETEXT(CURRENT_INTERVAL.t1), 10)
        .r(static_cast<float>(rate * timeUnitFactor(MODEL_TIME.flowUnit)))
        .a(std::string(flowUnitText(MODEL_TIME.flowUnit)), 6);
    if (boundary != 0) values.a(boundaryName(boundary), 16);
    int32_t shown = 0;
    CATMESS("SOVIER", boundary == 0 ? 330 : 331, values, shown);
}

void noteDrySpells() {
    FlowState& state = FLOW_STATE;
    for (size_t b = 0; b < state.drySpells.size(); ++b) {
        if (state.drySpells[b] < 2) continue;
        CatValues values;
        volumePlace(values.a(boundaryName(static_cast<int32_t>(b) + 1), 16), state.drySpellVolumes[b])
            .i(state.drySpells[b] - 1)
            .a(MODELTIMETEXT(CURRENT_INTERVAL.t2), 10);
        int32_t shown = 0;
        CATMESS("SOVIER", 334, values, shown);
    }
    state.drySpells.clear();
    state.drySpellVolumes.clear();
}
