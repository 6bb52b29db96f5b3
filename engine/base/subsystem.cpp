// The registry of the subsystems' module state.
#include "subsystem.h"

#include <vector>

namespace SUBSYSTEM {
namespace {

// Built on first use, so that registrations during static initialisation
// of any file find it ready.
std::vector<Entry>& registry() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

bool add(std::string_view name, void (*reset)()) {
    for (Entry& e : registry()) {
        if (e.name == name) {
            e.reset = reset;
            return true;
        }
    }
    registry().push_back({name, reset});
    return true;
}

void resetAll() {
    for (const Entry& e : registry()) {
        if (e.reset != nullptr) e.reset();
    }
}

std::span<const Entry> entries() { return registry(); }

}  // namespace SUBSYSTEM
