// The module data of the parameter identification: the values that the
// identification loop, the deviations at the observation points, the
// objective function, the Gauss-Newton step and the sensitivity files share
// while a run goes on, and the counts they are sized by.
//
// What lives elsewhere, because the input phase fills it: the zone counts,
// the zone-name table and the parameter increment vector (ZONES, zones.h),
// the factor-table flags, the iteration counter and the iteration history
// (IDENTIFICATION, identification_state.h); the zone factors are the named
// array "geofakto" (zone, kind, plane: 1 factor, 2 lower bound, 3 upper
// bound).
//
// Numbering. The identification parameters p = 1..NP run kind by kind in the
// order kf, lk, gw, ne, s0, ra, di, re, rm and within a kind by zone:
// parameter p of kind k and zone z has p = n(1) + ... + n(k - 1) + z. An
// iteration makes NP + 1 runs of the model: run p = 1..NP perturbs
// parameter p by column p of "piddf", run NP + 1 (the base run) uses the
// factors as they are. "piddh" (NG, NT, NP + 1) holds the deviation of
// every observation point at every observation time of every run; 0 stands
// for no measured value.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/zones.h"

// The values shared while an identification or a sensitivity run goes on.
struct IdentificationRun {
    int32_t runIndex = 0;         // the run of "piddh" being stored (1..NP + 1)
    int32_t observationTime = 0;  // t of "piddh": observation times passed in the run
    int32_t measuredValues = 0;   // N: deviations that entered the last objective function
    float predictedChange = 0.0f;  // change of the summed squares the last step predicts
    int32_t stop = 0;             // -1: stop iterating, 0: go on
    int32_t iterationsDone = 0;   // Gauss-Newton steps made in this program run
    // Largest iteration counter the loop reaches: the iteration history
    // holds records 0 to 250 and the step of iteration h writes record
    // h + 1, so the loop stops after the step of iteration 249.
    int32_t iterationLimit = 250;
    // The rule by which a Gauss-Newton step is judged (a switch of the
    // tests, never of a run): false, the change of the summed squares that
    // the linearisation of the step predicts (the program's rule); true,
    // the secants of the sensitivity runs, sum of (SS(p) - SS(B)) / incr(p)
    // x(p). The two-zone identification of the tests shows why the program
    // takes the first.
    bool secantPrediction = false;
    // Which free parameters the Gauss-Newton system holds (a switch of the
    // tests, never of a run): false, every one (the program's rule); true,
    // only those whose sensitivity reaches a quarter of the largest, as a
    // step that left the weak ones out did, which stopped a three-zone fit
    // far from its optimum.
    bool leaveOutWeak = false;
    // Per parameter, from the last Gauss-Newton step: 1 where the factor
    // sits on a bound and the summed squares fall inward from it (the bound
    // does not hold it), 0 elsewhere.
    std::vector<int8_t> freeOnBound{};
};
extern IdentificationRun IDENTIFICATION_RUN;

// Returns the record to its start state (registered with the subsystem
// registry).
void resetIdentificationRun();

namespace PIDENTDATA {

// The kind prefixes, kinds 1 to 9 at 0 to 8.
inline constexpr std::array<std::string_view, kZoneKinds> kPrefix = {"kf-", "lk-", "gw-", "ne-", "s0-",
                                                                     "ra-", "di-", "re-", "rm-"};

// The counts of the identification.
struct Counts {
    int32_t ng = 0;  // observation points
    int32_t nt = 0;  // observation times (true entries of "pivltim")
    int32_t nr = 0;  // rows of the time list "contim"
    int32_t nz = 0;  // zone rows: the largest zone count of a kind
    int32_t np = 0;  // identification parameters
    int32_t nc = 0;  // concentration components (both component counts of the transport input)
    int32_t nv = 0;  // finite volumes
    std::array<int32_t, kZoneKinds> n{};  // zones per kind
};
Counts counts();

// Kind k and zone z (both from 1) of parameter p (1..NP); false for a p
// outside 1..NP.
bool kindAndZone(int32_t p, int32_t& kind, int32_t& zone);
// The parameter number of zone z of kind k.
int32_t parameterOf(int32_t kind, int32_t zone);

// The label of a parameter: the kind prefix and the 9-character zone name,
// 12 characters; trimmed, with the leading blanks of the name removed (and
// blank-padded again to 12).
std::string label(int32_t kind, int32_t zone);
std::string trimmedLabel(int32_t kind, int32_t zone);

// Element (z, k, plane) of the zone factors as read whole into a buffer
// (NZ, 9, 3).
inline size_t factorAt(int32_t nz, int32_t zone, int32_t kind, int32_t plane) {
    return static_cast<size_t>(zone - 1) + static_cast<size_t>(nz) * (static_cast<size_t>(kind - 1) +
                                                                      9 * static_cast<size_t>(plane - 1));
}

// Element (i, t, r) of a whole "piddh" (NG, NT, NP + 1).
inline size_t deviationAt(const Counts& c, int32_t i, int32_t t, int32_t r) {
    return static_cast<size_t>(i - 1) +
           static_cast<size_t>(c.ng) * (static_cast<size_t>(t - 1) + static_cast<size_t>(c.nt) * static_cast<size_t>(r - 1));
}

// Whether run r (a sensitivity run) changed no deviation of the base run
// (run NP + 1) of a whole "piddh" by more than the solver's head tolerance
// (#epsm): the heads of two runs that differ by nothing a reading sees
// still differ by what their iterations leave, and a zone whose sensitivity
// lies below that is seen by no reading.
bool unseenRun(const Counts& c, std::span<const float> piddh, int32_t r);

// The shortage of a block's chunks (the free space of the work area is
// negative after they were taken): message PIDENT 10 with the missing
// kilobytes. False after the message.
bool enoughSpace(int32_t& status);

// The objective function is the standard deviation of the n deviations
// that enter it, sqrt(S / (n - 1)) for the sum S of their squares. For
// fewer than two measured values the divisor is 1 (no division by 0): the
// objective of a single deviation is its magnitude, and of none 0.
inline double divisorOf(int32_t n) {
    return n > 1 ? static_cast<double>(n - 1) : 1.0;
}
float objectiveOf(double sum, int32_t n);
// The sum of squares S that an objective function of n values stands for:
// objective squared times the divisor (single precision, as the messages
// and the result file show it).
float sumOfSquares(float objective, int32_t n);

// An array of the identification whose size does not fit the counts of the
// model: REFOPN 20, a positive status.
void wrongShape(int32_t& status);

// The calculation kind's unit variant of a message pair: the first number
// for kind 2 (metres), the second for every other kind.
int32_t unitVariant(int32_t metres, int32_t other);

}  // namespace PIDENTDATA
