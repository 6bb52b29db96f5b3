// The numbered steps of a long tool routine, each a function over the
// routine's step record (a struct that carries what the steps share).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace TLV {

// How a step ends: the next step follows, the routine ends quietly
// (cancelled, nothing to build), or it ends after a message.
enum class Step { next, stop, fail };

// Runs the steps in order until one does not hand on to the next; what
// ended them (Step::next when all ran).
template <class Record>
Step runSteps(Record& record, int32_t& status,
              std::initializer_list<Step (*)(std::type_identity_t<Record>&, int32_t&)> steps) {
    for (const auto step : steps) {
        const Step ended = step(record, status);
        if (ended != Step::next) return ended;
    }
    return Step::next;
}

}  // namespace TLV
