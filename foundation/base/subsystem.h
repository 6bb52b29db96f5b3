// The registry of the subsystems' module state.
//
// Every subsystem keeps its module data in records of its own, each in a
// header of its own with a reset that returns them to their start state.
// The reset is registered here once, from the source file that defines the
// records, so that any program or test that links the records also links
// their reset:
//
//     VELDRA_SUBSYSTEM(transport, TRANSPORT::reset)
//
// SUBSYSTEM::resetAll() returns every linked record to its start state: the
// tests call it between cases instead of lists of their own, and a host
// program that runs the engine again in the same process calls it between
// the runs (after the first run's VELDRAEND has closed the work area).
//
// Order. Records reset in any order (their resets touch nothing but their
// own records). The machinery below them resets after them, stage by
// stage, because each stage may still hold what a later one releases:
//   kOpenFiles  modules that hold open files (the dBase tables, the
//               protocol): they close them through the file units, so they
//               reset before the units do;
//   kStore      the named-array store and its slots, which live in the work
//               area: the store is cleared before the work area;
//   kArea       the work area;
//   kUnits      the file units (closing any file still open), the file-name
//               table, the current folder, the installation settings and
//               the clocks.
// A test that holds an open store closes it (MEMCLS) before it releases the
// work area (AREAREL), and both before resetAll(). Within a stage the
// resets run in the order of registration.
//
// resetRecords() resets the records alone and leaves the machinery as it
// is: a test that goes through several models on one open store calls it
// between them.
//
// State texts. A subsystem may describe its records as a text, field by
// field (VELDRA_SUBSYSTEM_STATE): the text taken at the program's start and
// the one taken after a run and resetAll() are equal when the reset returns
// every field to its start state; the reset test compares them for every
// entry that has one (tests/engine/run/reset_test.cpp). StateText
// (state_text.h) writes such a text.
//
// The service hooks through which lower layers reach a subsystem are filled
// by the subsystem's install(), which the program calls explicitly at start-
// up (engine/run, installAll): an explicit call links the subsystem into the
// program, which a registration alone would not guarantee.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace SUBSYSTEM {

enum class Stage : int32_t { kRecords = 0, kOpenFiles = 1, kStore = 2, kArea = 3, kUnits = 4 };

struct Entry {
    std::string_view name;
    void (*reset)() = nullptr;
    Stage stage = Stage::kRecords;
    std::string (*state)() = nullptr;  // the text of the records' state, when described
};

// Adds a subsystem's reset (a second entry of the same name replaces the
// first); returns true, so that it can initialise a static flag.
bool add(std::string_view name, void (*reset)(), Stage stage = Stage::kRecords);
// Adds the state text of the subsystem of that name (registered before or
// after); returns true.
bool describe(std::string_view name, std::string (*state)());

// Calls every registered reset: the records, then the machinery stage by
// stage (see above).
void resetAll();
// Calls the resets of the records alone.
void resetRecords();
// The registered subsystems, in the order of registration.
std::span<const Entry> entries();

}  // namespace SUBSYSTEM

#define VELDRA_SUBSYSTEM_CONCAT2(a, b) a##b
#define VELDRA_SUBSYSTEM_CONCAT(a, b) VELDRA_SUBSYSTEM_CONCAT2(a, b)
// Registers the reset of a subsystem's records from the file that defines
// them.
#define VELDRA_SUBSYSTEM(name, resetFunction)                                                     \
    namespace {                                                                                   \
    [[maybe_unused]] const bool VELDRA_SUBSYSTEM_CONCAT(registeredSubsystem_, __LINE__) =         \
        ::SUBSYSTEM::add(#name, resetFunction);                                                    \
    }
// Registers the state text of a subsystem registered under the same name.
#define VELDRA_SUBSYSTEM_STATE(name, stateFunction)                                               \
    namespace {                                                                                   \
    [[maybe_unused]] const bool VELDRA_SUBSYSTEM_CONCAT(describedSubsystem_, __LINE__) =          \
        ::SUBSYSTEM::describe(#name, stateFunction);                                               \
    }
// Registers the reset of a module of the machinery at its stage.
#define VELDRA_SUBSYSTEM_AT(name, resetFunction, stage)                                           \
    namespace {                                                                                   \
    [[maybe_unused]] const bool VELDRA_SUBSYSTEM_CONCAT(registeredSubsystem_, __LINE__) =         \
        ::SUBSYSTEM::add(#name, resetFunction, ::SUBSYSTEM::Stage::stage);                         \
    }
