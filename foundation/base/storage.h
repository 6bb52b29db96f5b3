// What the containers do when storage cannot be had: there is no status to
// return, so the system's text for the failed request goes to the console
// and the program ends.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

// Writes the system's text for a failed storage request on one console line
// and ends the program with exit code 1.
[[noreturn]] void stopWithoutStorage();

// Makes the process keep what it frees for its own later allocations: large
// blocks come from its heap rather than from mappings of their own, and the
// heap is not given back to the system. An array freed after one pass and
// taken again by the next (the build's, the solves' and the output's arrays
// of a large model, the node arrays of one contour job after another) then
// costs no fresh pages, whose clearing by the kernel doubled the page faults
// of a run of a million volumes and took about a tenth of a second of it.
// The engine's processes call it first thing.
void keepFreedStorage();

// Runs an action that asks for storage; a failed request (an allocation
// failure or a size beyond what a container can hold) ends the program.
template <class Action>
decltype(auto) withStorage(Action&& action) {
    try {
        return std::forward<Action>(action)();
    } catch (const std::bad_alloc&) {
        stopWithoutStorage();
    } catch (const std::length_error&) {
        stopWithoutStorage();
    }
}

// Shows the system's text for a failed storage request on the console and in
// the protocol, adds the routine (unless blank) to the traceback and makes
// the status the system's error number for it (ENOMEM).
void storageRefused(std::string_view routine, int32_t& status);

// Runs an action that asks for storage where the caller can go on with a
// status: a failed request is reported by storageRefused and gives false.
template <class Action>
bool storageGranted(std::string_view routine, int32_t& status, Action&& action) {
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    storageRefused(routine, status);
    return false;
}
