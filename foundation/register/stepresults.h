// Results of the run's steps that the result output reads beside the named
// arrays: the state of the surface waters and rivers after a flow step, the
// head extremes of the waters per time window, the observation wells that
// could not be placed, and the counts of the particle steps. The steps that
// produce them fill them; resetStepResults returns them to their start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Surface waters and rivers after the current flow step. Waters are the nl
// surface waters of the boundary counts (boundary_counts.h), rivers its nf river
// reaches. A table that is not allocated is absent.
struct WatersStepState {
    // Kind of every well and water, element node - ns - 1 (wells first): a
    // water of kind 1 or less has no level and discharge of its own.
    std::vector<int32_t> kind;
    // Water depth of every water (m).
    std::vector<float> depth;
    // Overflow discharges (m3/s): entry (a, b) at (a - 1) + nl (b - 1) is
    // the flow from water a into water b (b <= nl) or into river b - nl.
    bool overflowAllocated = false;
    std::vector<double> overflow;
    // Where each river ends: a river section (above 0), a water w (-w) or
    // nowhere (0).
    bool mouthAllocated = false;
    std::vector<int32_t> mouth;

    // Kind of node - ns (1-based: wells 1..nw, then the waters); 0 when the
    // table does not hold it.
    int32_t kindOf(int32_t position) const {
        return position >= 1 && static_cast<size_t>(position) <= kind.size() ? kind[static_cast<size_t>(position - 1)] : 0;
    }
    // Overflow entry (a, b), both 1-based, for nl waters.
    double overflowAt(int32_t a, int32_t b, int32_t nl) const {
        const size_t at = static_cast<size_t>(a - 1) + static_cast<size_t>(nl) * static_cast<size_t>(b - 1);
        return at < overflow.size() ? overflow[at] : 0.0;
    }
};
extern WatersStepState WATERS_STEP;

// ---------------------------------------------------------------------------
// Head extremes of the waters per time window ("#hextr"). The reader of the
// time-window table makes the windows and a table of kWatersPerWindow
// records per window; every flow step that lies wholly inside a window
// folds the heads of the waters into that window's records.
constexpr int32_t kWatersPerWindow = 250;

struct HeadExtremeWindow {
    float start = -1.0e38f;  // model seconds; -1e38: the window is not used
    float end = 0.0f;
    std::string startLabel = std::string(10, ' ');  // texts of start and end in file names
    std::string endLabel = std::string(10, ' ');
};
struct HeadExtremeRecord {
    std::string name = std::string(3, ' ');  // first three characters of the water's name
    float minimum = 1.0e38f;                 // m; 1e38 until a value came
    float maximum = -1.0e38f;                // m; -1e38 until a value came
    float timeOfMaximum = 0.0f;              // model seconds
    float timeOfMinimum = 0.0f;
};
struct HeadExtremes {
    bool allocated = false;  // the time-window table was read
    std::vector<HeadExtremeWindow> windows;
    std::vector<HeadExtremeRecord> records;  // kWatersPerWindow per window, window after window

    // Record of water i in window l (both 1-based).
    HeadExtremeRecord& at(int32_t water, int32_t window) {
        return records[static_cast<size_t>(water - 1) +
                       static_cast<size_t>(kWatersPerWindow) * static_cast<size_t>(window - 1)];
    }
    // Makes the table for the windows, every record in its start state.
    void allocate(std::vector<HeadExtremeWindow> w) {
        windows = std::move(w);
        records.assign(windows.size() * kWatersPerWindow, HeadExtremeRecord{});
        allocated = true;
    }
};
extern HeadExtremes HEAD_EXTREMES;

// ---------------------------------------------------------------------------
// Observation wells that the gauge values of a flow step could not place in
// a model cell: one flag per well (1 = unassigned), empty while the wells
// have no flags.
extern std::vector<uint8_t> UNASSIGNED_WELLS;

// ---------------------------------------------------------------------------
// Particle steps: the number of the last time mark of the path lines reached
// at the current output time (0 when none is; the path lines' current time
// index, which their step sets and advances, engine/particles/walk.h), and
// the random-walk particles in use.
struct ParticleCounts {
    int32_t timeMark = 0;
    int32_t randomWalkParticles = 0;
};
extern ParticleCounts PARTICLE_COUNTS;

// Returns every record of this file to its start state.
void resetStepResults();
