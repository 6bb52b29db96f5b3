// The state texts of the registered modules (SUBSYSTEM::describe), taken
// when the test program starts and again after a reset, and the fields in
// which two texts differ.
#pragma once

#include <map>
#include <sstream>
#include <string>

#include "foundation/base/subsystem.h"

namespace SUBSYSTEMSTATES {

using States = std::map<std::string, std::string>;

// The state text of every module that describes one.
inline States states() {
    States s;
    for (const SUBSYSTEM::Entry& e : SUBSYSTEM::entries())
        if (e.state != nullptr) s[std::string(e.name)] = e.state();
    return s;
}

// The states at the start of the test program: taken during its static
// initialisation, before any test runs anything.
inline const States& startStates() {
    static const States s = states();
    return s;
}
namespace {
[[maybe_unused]] const States& g_takenAtStart = startStates();
}

// The names of the registered modules without a state text.
inline std::string undescribed() {
    std::string names;
    for (const SUBSYSTEM::Entry& e : SUBSYSTEM::entries())
        if (e.state == nullptr) names += " " + std::string(e.name);
    return names;
}

// The lines of two texts that differ.
inline std::string difference(const std::string& before, const std::string& after) {
    std::istringstream a(before), b(after);
    std::string la, lb, out;
    while (true) {
        const bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
        if (!ga && !gb) break;
        if (!ga) la = "(none)";
        if (!gb) lb = "(none)";
        if (la != lb) out += "    at the start: " + la + "\n    now:          " + lb + "\n";
    }
    return out;
}

// Every module's difference from its start state; empty when there is none.
inline std::string differencesFromStart() {
    const States& start = startStates();
    std::string out;
    for (const auto& [name, text] : states()) {
        const auto at = start.find(name);
        const std::string was = at == start.end() ? std::string() : at->second;
        if (text != was) out += name + ":\n" + difference(was, text);
    }
    return out;
}

}  // namespace SUBSYSTEMSTATES
