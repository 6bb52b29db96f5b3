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
