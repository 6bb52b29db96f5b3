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

void resetStage(Stage stage) {
    for (const Entry& e : registry()) {
        if (e.stage == stage && e.reset != nullptr) e.reset();
    }
}

}  // namespace

bool add(std::string_view name, void (*reset)(), Stage stage) {
    for (Entry& e : registry()) {
        if (e.name == name) {
            e.reset = reset;
            e.stage = stage;
            return true;
        }
    }
    registry().push_back({name, reset, stage});
    return true;
}

bool describe(std::string_view name, std::string (*state)()) {
    for (Entry& e : registry()) {
        if (e.name == name) {
            e.state = state;
            return true;
        }
    }
    // Described before its reset is registered: the registration fills the
    // reset in.
    registry().push_back({name, nullptr, Stage::kRecords, state});
    return true;
}

void resetAll() {
    for (Stage s : {Stage::kRecords, Stage::kOpenFiles, Stage::kStore, Stage::kArea, Stage::kUnits}) resetStage(s);
}

void resetRecords() {
    resetStage(Stage::kRecords);
}

std::span<const Entry> entries() {
    return registry();
}

}  // namespace SUBSYSTEM
