// The list of a program's service hooks for its hooks test: each hook with
// the routine that fills it (compared where the table takes the routine
// itself, present where install() adapts its arguments), a slot that no
// routine fills, or the work it waits for; and the check of the list after
// the program's installAll().
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace HOOKLIST {

struct Hook {
    std::string name;        // table.hook
    bool filled = false;     // installAll() left it filled
    bool expected = false;   // its routine is in the program
    bool right = false;      // filled with the routine named
    std::string routine;     // the routine that fills it, or the work it waits for and its fallback
    bool vacant = false;     // a slot that stays empty by design
};

// A hook that takes the routine itself.
template <class Fn>
Hook built(const std::string& name, Fn hook, Fn routine, const std::string& routineName) {
    return {name, hook != nullptr, true, hook == routine, routineName};
}
// A hook that install() fills with an adapter of the routine's arguments.
template <class Fn>
Hook adapted(const std::string& name, const Fn& hook, const std::string& routineName) {
    return {name, static_cast<bool>(hook), true, static_cast<bool>(hook), routineName};
}
// A slot of a table that no routine fills.
template <class Fn>
Hook vacant(const std::string& name, const Fn& hook, const std::string& reason) {
    return {name, static_cast<bool>(hook), false, !static_cast<bool>(hook), reason, true};
}
// A hook whose routine is not built yet.
template <class Fn>
Hook waiting(const std::string& name, const Fn& hook, const std::string& work) {
    return {name, static_cast<bool>(hook), false, !static_cast<bool>(hook), work};
}

// Checks every hook: the expected ones filled with their routine, the rest
// empty. Returns the list of the waiting hooks, one line each.
inline std::string check(const std::vector<Hook>& hooks) {
    std::string waitingList;
    for (const Hook& h : hooks) {
        if (h.expected) {
            EXPECT_TRUE(h.filled) << h.name << " is empty: installAll() does not install " << h.routine;
            EXPECT_TRUE(h.right) << h.name << " holds another routine than " << h.routine;
        } else {
            // A hook that got filled has its routine built: list it with
            // that routine.
            EXPECT_FALSE(h.filled) << h.name << " is filled: list it with its routine";
            if (!h.vacant) waitingList += "  " + h.name + "  waits for " + h.routine + "\n";
        }
    }
    return waitingList;
}

}  // namespace HOOKLIST
