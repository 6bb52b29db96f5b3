// What the containers do when storage cannot be had: there is no status to
// return, so the system's text for the failed request goes to the console
// and the program ends.
#pragma once

#include <new>
#include <stdexcept>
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
