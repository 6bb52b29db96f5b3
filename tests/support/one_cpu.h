// Runs a piece of work pinned to one CPU, as a user with one core runs it,
// or to a few CPUs: the calling thread's affinity is narrowed to the first
// CPUs it may run on for the call and given back afterwards. The passes of
// the engine take their threads from that affinity, so the work then runs
// on as many threads; its results on one are what the passes shared over
// the cores must give.
#pragma once

#include <sched.h>

namespace ONECPU {

// The CPUs of the calling thread's affinity (0 when it cannot be read).
inline int cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// Calls work() on the first count CPUs of the calling thread's affinity
// (all of them when it has fewer); false when the affinity could not be
// narrowed (work is then not called) or given back.
template <class Work>
bool onCpus(int count, Work&& work) {
    cpu_set_t before;
    CPU_ZERO(&before);
    if (sched_getaffinity(0, sizeof before, &before) != 0) return false;
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
        if (!CPU_ISSET(cpu, &before)) continue;
        CPU_SET(cpu, &some);
        ++taken;
    }
    if (CPU_COUNT(&some) == 0 || sched_setaffinity(0, sizeof some, &some) != 0) return false;
    work();
    return sched_setaffinity(0, sizeof before, &before) == 0;
}

// Calls work() pinned to one CPU; false when the affinity could not be
// narrowed (work is then not called) or given back.
template <class Work>
bool pinned(Work&& work) {
    return onCpus(1, work);
}

}  // namespace ONECPU
