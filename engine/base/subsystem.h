// The registry of the subsystems' module state.
//
// Every subsystem keeps its module data in records of its own, with a
// reset() that returns them to their start state. The subsystem registers
// that reset() here once, from the source file that defines its records, so
// that any program or test that links the records also links their reset:
//
//     VELDRA_SUBSYSTEM(transport, TRANSPORT::reset);
//
// SUBSYSTEM::resetAll() then returns every linked subsystem to its start
// state in the order of registration (tests call it between cases; a run
// that starts anew in the same process calls it before the input phase).
//
// The service hooks through which lower layers reach a subsystem are filled
// by the subsystem's install(), which the program calls explicitly at start-
// up (engine/run, installAll): an explicit call links the subsystem into the
// program, which a registration alone would not guarantee.
#pragma once

#include <span>
#include <string_view>

namespace SUBSYSTEM {

struct Entry {
    std::string_view name;
    void (*reset)() = nullptr;
};

// Adds a subsystem's reset (a second entry of the same name replaces the
// first); returns true, so that it can initialise a static flag.
bool add(std::string_view name, void (*reset)());
// Calls every registered reset, in the order of registration.
void resetAll();
// The registered subsystems, in the order of registration.
std::span<const Entry> entries();

}  // namespace SUBSYSTEM

#define VELDRA_SUBSYSTEM_CONCAT2(a, b) a##b
#define VELDRA_SUBSYSTEM_CONCAT(a, b) VELDRA_SUBSYSTEM_CONCAT2(a, b)
// Registers the reset of a subsystem from the file that defines its records.
#define VELDRA_SUBSYSTEM(name, resetFunction)                                                     \
    namespace {                                                                                   \
    [[maybe_unused]] const bool VELDRA_SUBSYSTEM_CONCAT(registeredSubsystem_, __LINE__) =         \
        ::SUBSYSTEM::add(#name, resetFunction);                                                    \
    }
