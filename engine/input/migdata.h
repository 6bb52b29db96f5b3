// The shared transport data that the input phase fills and the transport
// steps (solute transport and random walk) read: two switches of the
// transport input and the concentration-dependent decay table.
//
// The decay table lambdac holds, per decay class n = 1 to classes and
// component i = 1 to components, the relation of the decay rate to the
// concentration of the component: element k of konzlist (a concentration in
// the engine's density unit) belongs to element k of lambdalist (the rate at
// that concentration). The decay-table reader ("#lamc") creates it; after a
// clean read every relation has at least two points with strictly
// increasing concentrations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/collections/modliste.h"

namespace MIGDATA {

// The longest growth limit of the finite-volume transport's sub-steps, s
// (100 days); a restart continues a saved limit only up to it.
constexpr double kLongestSubStepGrowth = 8640000.0;

struct T_LAMBDAC {
    TYPEDLISTMODULE::LIST_REAL<4> konzlist;
    TYPEDLISTMODULE::LIST_REAL<4> lambdalist;
};

// A table of classes x components records; absent until created.
struct LambdaTable {
    bool allocated = false;
    int32_t classes = 0;     // first extent: decay classes 1 to classes
    int32_t components = 0;  // second extent: components 1 to components
    std::vector<T_LAMBDAC> records;

    // Record of class n and component i (both 1-based, inside the extents).
    T_LAMBDAC& at(int32_t n, int32_t i) {
        return records[static_cast<size_t>(n - 1) + static_cast<size_t>(classes) * static_cast<size_t>(i - 1)];
    }
    const T_LAMBDAC& at(int32_t n, int32_t i) const {
        return records[static_cast<size_t>(n - 1) + static_cast<size_t>(classes) * static_cast<size_t>(i - 1)];
    }
};

// The logarithmic input switch: a "#lambda", "#lamc" or "#isothe" entry
// whose unit text contains "log" turns on the decay-rate log of the
// transport step.
extern bool decayRateLog;
// "#ntrans": the transport porosity of each volume replaces the effective
// plus the second porosity.
extern bool transportPorosity;
extern LambdaTable lambdac;

// Creates lambdac anew with the extents, every record holding two empty
// lists (an existing table is released first). Returns false, with the
// table absent, when the storage cannot be had; text then says why.
bool createLambdac(int32_t classes, int32_t components, std::string& text);
// Releases lambdac with all its lists.
void releaseLambdac();
// Returns the module to its start state (tests).
void reset();

}  // namespace MIGDATA
