// Loops over large arrays shared by the cores of the machine, and buffers
// whose elements are written before they are read and so need no start
// value. The conversions of a flow system with millions of nodes run through
// these: their time is spent in touching fresh memory and in passes over it,
// both of which the cores share well.
#pragma once

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace PARALLEL {

// The processors this process may run on: those of its CPU affinity (a run
// pinned to one CPU with taskset, or given a share of the machine by its
// batch system, gets threads for that share only), else those the system
// reports online, and at least one.
inline size_t cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<size_t>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// Every signal blocked on the calling thread for the object's lifetime:
// threads started meanwhile inherit the mask, so that the signals sent to
// the process reach the threads that were there before them.
class SignalsBlocked {
  public:
    SignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

  private:
    sigset_t before_;
};

// The parts into which count items are split: one per core, but none of
// fewer than grain items, and at least one.
inline int32_t partsFor(size_t count, size_t grain) {
    const size_t cores = PARALLEL::cores();
    const size_t byGrain = grain > 0 ? count / grain : count;
    return static_cast<int32_t>(std::clamp<size_t>(byGrain, 1, cores));
}

// The first item of part p of parts over count items (consecutive blocks,
// the first count mod parts one item larger).
inline size_t partBegin(size_t count, int32_t parts, int32_t p) {
    const size_t base = count / static_cast<size_t>(parts), extra = count % static_cast<size_t>(parts);
    return static_cast<size_t>(p) * base + std::min(static_cast<size_t>(p), extra);
}

template <typename Run>
bool onKeptTeam(int32_t parts, Run& run);

// Runs body(p, begin, end) for the parts p = 0 .. parts - 1 of [0, count)
// and returns when all are done: each part is taken whole by the calling
// thread or a thread of the team kept for the loops (onKeptTeam); while
// another loop has that team, each part runs on a thread of its own, part
// 0 on the calling thread, and a part whose thread cannot be started runs
// on the calling thread, so the loop always completes. What a part throws
// (a failed allocation) is thrown again on the calling thread once all
// parts have ended, as the loop on one thread would have thrown it.
template <typename Body>
void forParts(size_t count, int32_t parts, Body&& body) {
    parts = std::max(parts, 1);
    std::vector<std::exception_ptr> thrown(static_cast<size_t>(parts));
    const auto run = [&](int32_t p) {
        try {
            body(p, partBegin(count, parts, p), partBegin(count, parts, p + 1));
        } catch (...) {
            thrown[static_cast<size_t>(p)] = std::current_exception();
        }
    };
    // The parts go to the threads kept for the loops, when no other loop
    // has them; else each to a thread of its own, started for it.
    if (parts > 1 && onKeptTeam(parts, run)) {
        for (const std::exception_ptr& e : thrown)
            if (e) std::rethrow_exception(e);
        return;
    }
    std::vector<std::thread> threads;
    std::vector<int32_t> leftOver;
    threads.reserve(static_cast<size_t>(parts));
    leftOver.reserve(static_cast<size_t>(parts));
    for (int32_t p = 1; p < parts; ++p) {
        try {
            threads.emplace_back(run, p);
        } catch (const std::system_error&) {
            leftOver.push_back(p);
        } catch (const std::bad_alloc&) {
            leftOver.push_back(p);
        }
    }
    run(0);
    for (const int32_t p : leftOver) run(p);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& e : thrown)
        if (e) std::rethrow_exception(e);
}

// Runs body(begin, end) over [0, count) in parts of at least grain items.
template <typename Body>
void forRanges(size_t count, size_t grain, Body&& body) {
    forParts(count, partsFor(count, grain), [&body](int32_t, size_t begin, size_t end) { body(begin, end); });
}

// forRanges, or body(0, count) on the calling thread alone when the loop's
// bookkeeping cannot be had (it is had before any part runs, so nothing ran).
template <typename Body>
void forRangesOrHere(size_t count, size_t grain, Body&& body) {
    try {
        forRanges(count, grain, body);
    } catch (const std::bad_alloc&) {
        body(size_t{0}, count);
    }
}

// Whether test(begin, end) holds for every part of [0, count) in parts of at
// least grain items, the parts tested side by side.
template <typename Test>
bool allOf(size_t count, size_t grain, Test&& test) {
    const int32_t parts = partsFor(count, grain);
    std::vector<char> passed(static_cast<size_t>(parts), 0);
    forParts(count, parts, [&](int32_t p, size_t begin, size_t end) {
        passed[static_cast<size_t>(p)] = test(begin, end) ? 1 : 0;
    });
    return std::find(passed.begin(), passed.end(), 0) == passed.end();
}

// A pause in a wait on another thread's progress: a hint to the processor
// that the loop spins, and after many of them the core given up for a moment,
// so that a thread of the team that waits for a core gets it.
inline void pauseWhileWaiting(uint32_t& spins) {
    if (++spins < 4096) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    } else {
        std::this_thread::yield();
    }
}

// The nanoseconds a thread has waited for a processor while it could run,
// from its scheduler statistics (/proc/thread-self/schedstat, kept open as
// fd), or -1 when the system does not give them.
inline int64_t runDelay(int fd) {
    if (fd < 0) return -1;
    char text[96];
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return -1;
    text[got] = '\0';
    char* at = text;
    std::strtoull(at, &at, 10);  // the time on a processor
    char* after = at;
    const unsigned long long delay = std::strtoull(at, &after, 10);
    return after == at ? -1 : static_cast<int64_t>(delay);
}

// How a team waits between passes and for the members of a pass: the
// pauses a member spins for the next pass before it sleeps (all at work;
// some asleep), and whether the caller, once it has spun as long, sleeps
// until the last member inside has left (else it goes on spinning, giving
// its core up now and then). The passes of an iteration follow each other
// within microseconds and want the long spin; the loops of the input and
// the build have stretches of one thread between them, through which every
// member spinning would burn a core, and a member kept from its core by
// other work may take long to leave.
// A member of a team with least spins above 0 spins for as long as its
// waits turn out to need: after a wait that ended asleep it spins half as
// long the next time (down to the least), after one that ended spinning
// twice as long (up to the spins), so that passes that follow each other
// within the spin find it awake and the stretches of one thread between
// the loops of the input and the build cost it a short spin.
struct TeamWaits {
    uint32_t spins, shortSpins;
    bool callerSleeps;
    uint32_t leastSpins = 0;
};
inline constexpr TeamWaits kIterationWaits{16384, 512, false};
// The waits of the team kept for the loops of forParts.
inline constexpr TeamWaits kLoopWaits{2048, 512, true, 128};

// Threads kept for a series of passes, such as the passes of an
// iteration. run(body) opens a pass: the calling thread calls body(0) and
// every member of the team at work that is free calls body(member) (1 ..
// active() - 1), each call taking the pass's work item by item until none
// is left (a counter of the items, which the body keeps); once the caller's
// call has returned the pass is closed, no member enters it any more, and
// run returns when the members inside have returned. A member kept from
// its core by other work on the machine thus holds up a pass only with an
// item it has taken, never with a share of the work set aside for it; a
// pass completes on the calling thread alone when no member comes. Between
// passes the members wait a short moment spinning, then asleep. A member
// whose thread cannot be started is left out. A body must not throw.
//
// On a machine whose cores are busy with other work the members lose their
// cores again and again, each time holding up a pass: the team then does
// better with fewer members, and a team down to its caller runs as one
// thread. The caller marks the rounds of its work (an iteration of a solve)
// with lap(); every few rounds (every round until it has compared two) the
// team reads how long its members at work
// waited for a processor while they could run (the scheduler's run delay).
// When they waited more than a quarter of the time, as many as the share
// of their time on a processor keeps busy stay at work (at most half of
// them, at least the caller) and the others sleep until called back (the
// threads of members never called are not started); a team with members
// asleep calls twice as many back now and then (after 8 checks, then after
// 16, 32, ... 128 while that is crowded again) and keeps them when they
// wait less. What a team settled on is where the next team of the
// same size starts. Which members work never changes the result of a body
// that takes its items whole, whoever takes them. Without the scheduler's
// statistics the team keeps all its members.
class Team {
public:
    // What the rounds of a team have learnt, for the next team of the same
    // size: the members at work it settled on, the checks between its calls
    // back of members and the checks since the last.
    struct Pace {
        int32_t members = 0, settled = 0, every = 0, since = 0;
    };

    // members threads in all (the caller among them); a pace learnt by a
    // team of as many members gives those at work at the start.
    explicit Team(int32_t members) : Team(members, Pace{0, 0, 0, 0}) {}
    Team(int32_t members, Pace pace, TeamWaits waits = kIterationWaits) : size_(std::max(members, 1)), waits_(waits) {
        const int32_t size = this->members();
        delays_ = std::make_unique<std::atomic<int>[]>(static_cast<size_t>(size));
        for (int32_t member = 0; member < size; ++member) delays_[static_cast<size_t>(member)].store(-1);
        threads_.reserve(static_cast<size_t>(size - 1));
        home_ = size;
        if (pace.members == size && pace.settled > 0) {
            home_ = std::min(pace.settled, home_);
            every_ = std::clamp(pace.every, kFirstCall, kRarestCall);
            since_ = std::max(pace.since, 0);
        }
        // The members asleep are started when they are first called.
        start(home_);
        home_ = std::min(home_, this->members());
        active_.store(home_);
    }
    ~Team() {
        stop_.store(true);
        generation_.fetch_add(1);
        generation_.notify_all();
        roster_.fetch_add(1);
        roster_.notify_all();
        for (std::thread& t : threads_) t.join();
        for (int32_t member = 0; member < members(); ++member) {
            const int fd = delays_[static_cast<size_t>(member)].load();
            if (fd >= 0) ::close(fd);
        }
    }
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    // The members of the team: those asked for, less those whose threads
    // could not be started.
    int32_t members() const { return size_.load(std::memory_order_relaxed); }
    // The members that take part in the passes now.
    int32_t active() const { return active_.load(std::memory_order_relaxed); }
    // What the rounds have learnt.
    Pace pace() const { return Pace{members(), home_, every_, trying_ ? 0 : since_}; }

    template <typename Body>
    void run(Body& body) {
        if (threads_.empty() || active_.load(std::memory_order_relaxed) == 1) {
            body(0);
            return;
        }
        task_ = [](void* context, int32_t member) { (*static_cast<Body*>(context))(member); };
        context_ = &body;
        const uint32_t pass = ++passes_;
        state_.store(uint64_t{pass} << 32, std::memory_order_release);
        // (sequentially consistent, as the sleepers' count after it and the
        // members' count before their sleep: a member either sees the pass
        // or is counted.)
        generation_.store(pass, std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_seq_cst) != 0) generation_.notify_all();
        body(0);
        uint64_t state = state_.fetch_or(kClosed, std::memory_order_acq_rel);
        uint32_t spins = 0;
        while ((state & kInside) != 0) {
            if (waits_.callerSleeps && spins >= waits_.spins) {
                state_.wait(state, std::memory_order_acquire);
            } else {
                pauseWhileWaiting(spins);
            }
            state = state_.load(std::memory_order_acquire);
        }
    }

    // The end of a round of the caller's work.
    void lap() {
        // Every round until the first comparison, then every few.
        if (members() == 1 || (compared_ && ++laps_ < kLapsPerCheck)) return;
        laps_ = 0;
        if (delays_[0].load() == -1) delays_[0].store(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC));
        // The run delay of the members at work since the last check.
        const auto now = std::chrono::steady_clock::now();
        const int32_t active = active_.load(std::memory_order_relaxed);
        int64_t waited = 0;
        bool known = true;
        for (int32_t member = 0; member < active; ++member) {
            const int64_t delay = runDelay(delays_[static_cast<size_t>(member)].load(std::memory_order_acquire));
            known = known && delay >= 0;
            waited += delay;
        }
        const double wall = std::chrono::duration<double>(now - checked_).count();
        const bool comparable = known && checkedActive_ == active && waitedBefore_ >= 0 && wall > 0.0;
        const double share = comparable ? 1e-9 * static_cast<double>(waited - waitedBefore_) / (wall * active) : 0.0;
        checked_ = now;
        checkedActive_ = active;
        waitedBefore_ = known ? waited : -1;
        if (!comparable) return;
        compared_ = true;
        const bool crowded = share > kCrowded;
        if (trying_) {
            trying_ = false;
            since_ = 0;
            if (crowded) {
                setActive(home_);
                every_ = std::min(2 * every_, kRarestCall);
            } else {
                home_ = active;
                every_ = kFirstCall;
            }
            return;
        }
        if (crowded && home_ > 1) {
            // As many as the share of their time on a processor would keep
            // busy, at most half.
            home_ = std::clamp(static_cast<int32_t>(active * (1.0 - share)), 1, (home_ + 1) / 2);
            every_ = kFirstCall;
            since_ = 0;
            setActive(home_);
            return;
        }
        if (home_ < members() && ++since_ >= every_) {
            trying_ = true;
            setActive(std::min(2 * home_, members()));
        }
    }

private:
    static constexpr int32_t kLapsPerCheck = 4, kFirstCall = 8, kRarestCall = 128;
    static constexpr double kCrowded = 0.25;
    // The state of the pass: its number in the upper half, the closed flag
    // and the members inside it in the lower.
    static constexpr uint64_t kClosed = uint64_t{1} << 31;
    static constexpr uint64_t kInside = kClosed - 1;

    // Starts the threads of the members below count not yet started; the
    // team ends with the members before one whose thread cannot be started.
    void start(int32_t count) {
        for (int32_t member = static_cast<int32_t>(threads_.size()) + 1; member < std::min(count, members()); ++member) {
            try {
                threads_.emplace_back([this, member] { work(member); });
            } catch (const std::system_error&) {
                size_.store(member);
            } catch (const std::bad_alloc&) {
                size_.store(member);
            }
        }
    }

    void setActive(int32_t active) {
        start(active);
        active = std::min(active, members());
        home_ = std::min(home_, members());
        active_.store(active);
        roster_.fetch_add(1);
        roster_.notify_all();
    }

    void work(int32_t member) {
        delays_[static_cast<size_t>(member)].store(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC),
                                                   std::memory_order_release);
        uint32_t seen = 0;
        // How long this member spins (a team of fixed waits: the spins).
        uint32_t spinFor = waits_.spins;
        for (;;) {
            const uint32_t full =
                active_.load(std::memory_order_relaxed) == members() ? waits_.spins : waits_.shortSpins;
            const uint32_t most = std::min(full, spinFor);
            uint32_t spins = 0;
            bool slept = false;
            uint32_t now = generation_.load(std::memory_order_acquire);
            while (now == seen && !stop_.load(std::memory_order_relaxed)) {
                if (++spins < most) {
#if defined(__x86_64__) || defined(__i386__)
                    __builtin_ia32_pause();
#endif
                } else {
                    sleepers_.fetch_add(1, std::memory_order_seq_cst);
                    if (generation_.load(std::memory_order_seq_cst) == seen) generation_.wait(seen, std::memory_order_acquire);
                    sleepers_.fetch_sub(1, std::memory_order_relaxed);
                    spins = 0;
                    slept = true;
                }
                now = generation_.load(std::memory_order_acquire);
            }
            if (waits_.leastSpins > 0)
                spinFor = slept ? std::max(spinFor / 2, waits_.leastSpins) : std::min(2 * spinFor, waits_.spins);
            if (stop_.load(std::memory_order_acquire)) return;
            if (now == seen) continue;
            seen = now;
            // Out of the team for now: asleep until the roster changes.
            for (uint32_t roster = roster_.load(); member >= active_.load(); roster = roster_.load()) {
                if (stop_.load()) return;
                roster_.wait(roster);
            }
            // Enters the pass while it is the one announced and still open.
            uint64_t state = state_.load(std::memory_order_acquire);
            bool inside = false;
            while (!inside && (state >> 32) == now && (state & kClosed) == 0)
                inside = state_.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel,
                                                      std::memory_order_acquire);
            if (!inside) continue;
            task_(context_, member);
            // The last member out of a closed pass wakes a caller asleep.
            const uint64_t left = state_.fetch_sub(1, std::memory_order_acq_rel) - 1;
            if (waits_.callerSleeps && (left & kClosed) != 0 && (left & kInside) == 0) state_.notify_one();
        }
    }

    std::vector<std::thread> threads_;
    std::atomic<int32_t> size_;
    const TeamWaits waits_;
    // The members' scheduler statistics (open files, -1 none), the caller's
    // at 0.
    std::unique_ptr<std::atomic<int>[]> delays_;
    void (*task_)(void*, int32_t) = nullptr;
    void* context_ = nullptr;
    uint32_t passes_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<uint32_t> generation_{0};
    std::atomic<uint32_t> sleepers_{0};
    std::atomic<uint64_t> state_{0};
    std::atomic<int32_t> active_{1};
    std::atomic<uint32_t> roster_{0};
    // The checks of the rounds (caller only).
    std::chrono::steady_clock::time_point checked_{};
    int64_t waitedBefore_ = -1;
    int32_t laps_ = 0, checkedActive_ = 0, home_ = 1, every_ = kFirstCall, since_ = 0;
    bool trying_ = false, compared_ = false;
};

// The team kept for the loops of forParts: started with the first loop
// that has parts for other threads, one member for each core of the
// affinity (the caller among them), and kept to the end of the process, so
// that a loop costs no thread starts (on a virtual machine some 75 us a
// thread, and the fresh pages of its stack). One loop at a time has it; a
// loop started while another has it (from another thread, or from within
// a part) starts threads of its own as before. The members start with
// every signal blocked, so that the signals sent to the process reach the
// threads that were there before them, and take the caller's floating-point
// environment (the flushing of denormal values) for each loop.
struct KeptTeam {
    std::atomic<bool> busy{false};
    Team* team = nullptr;
    int32_t asked = 0;
    pid_t process = 0;
};

inline KeptTeam& keptTeam() {
    // Never destroyed: its members wait to the end of the process.
    static KeptTeam* kept = new KeptTeam;
    return *kept;
}

// The kept team for a loop, started or grown to the cores of the affinity
// (the caller has the team to itself); null when it cannot be had.
inline Team* keptTeamForLoop(KeptTeam& kept) {
    const pid_t process = ::getpid();
    const int32_t wanted = static_cast<int32_t>(std::min<size_t>(cores(), 1024));
    if (kept.team != nullptr && kept.process == process && kept.asked >= wanted) return kept.team;
    // A smaller team makes way for the larger one; in a process forked from
    // the one that started it, the team has no threads and is left alone.
    if (kept.team != nullptr && kept.process == process) delete kept.team;
    kept.team = nullptr;
    kept.asked = wanted;
    kept.process = process;
    const SignalsBlocked blocked;
    try {
        kept.team = new Team(wanted, Team::Pace{}, kLoopWaits);
    } catch (const std::bad_alloc&) {
        kept.team = nullptr;
    }
    return kept.team;
}

// Runs run(0) .. run(parts - 1) on the kept team, each part taken whole by
// the caller or a member: false, with nothing run, when another loop has
// the team or it cannot be had.
template <typename Run>
bool onKeptTeam(int32_t parts, Run& run) {
    KeptTeam& kept = keptTeam();
    if (kept.busy.exchange(true, std::memory_order_acquire)) return false;
    Team* team = keptTeamForLoop(kept);
    if (team == nullptr) {
        kept.busy.store(false, std::memory_order_release);
        return false;
    }
    std::fenv_t environment;
    const bool known = std::fegetenv(&environment) == 0;
    std::atomic<int32_t> next{0};
    auto body = [&](int32_t member) {
        if (member != 0 && known) std::fesetenv(&environment);
        for (int32_t p = next.fetch_add(1); p < parts; p = next.fetch_add(1)) run(p);
    };
    team->run(body);
    kept.busy.store(false, std::memory_order_release);
    return true;
}

// Moves an array over a part of itself by a distance shorter than a shared
// stripe (an array moved down or up by a small gap in the work area), in
// parts side by side. Each part's move overwrites the bytes next to it that
// its neighbour still has to read (down: the last distance bytes of the
// part before; up: the first distance bytes of the part after), so every
// part first puts its bytes that a neighbour overwrites aside, and once all
// have, moves the rest of itself and then puts those bytes in their place.
// False, with nothing moved, when the parts or their bookkeeping cannot be
// had; the caller then moves the array on its own thread.
inline bool moveNear(const std::byte* source, std::byte* target, size_t bytes, size_t distance, size_t grain) {
    const int32_t parts = partsFor(bytes, std::max(grain, 2 * distance));
    if (parts < 2) return false;
    const bool down = target < source;
    std::unique_ptr<std::byte[]> aside(new (std::nothrow) std::byte[static_cast<size_t>(parts - 1) * distance]);
    if (!aside) return false;
    // Down, part p keeps its last bytes in slot p; up, its first in slot p - 1.
    const auto slot = [&](int32_t p) { return aside.get() + static_cast<size_t>(down ? p : p - 1) * distance; };
    const auto move = [&](int32_t p, size_t begin, size_t end) {
        if (down) {
            const bool last = p == parts - 1;
            std::memmove(target + begin, source + begin, end - begin - (last ? 0 : distance));
            if (!last) std::memcpy(target + end - distance, slot(p), distance);
        } else {
            const size_t skip = p == 0 ? 0 : distance;
            std::memmove(target + begin + skip, source + begin + skip, end - begin - skip);
            if (p != 0) std::memcpy(target + begin, slot(p), distance);
        }
    };
    try {
        forParts(bytes, parts, [&](int32_t p, size_t begin, size_t end) {
            if (down ? p == parts - 1 : p == 0) return;
            std::memcpy(slot(p), source + (down ? end - distance : begin), distance);
        });
        forParts(bytes, parts, move);
    } catch (const std::bad_alloc&) {
        // The loops' bookkeeping is had before any part runs: nothing has
        // moved yet.
        return false;
    }
    return true;
}

// Copies bytes from one array to another, as memmove does; large arrays
// are copied in parts side by side. Arrays that overlap (an array moved
// down or up in the work area) go in stripes of the distance between them,
// one stripe after the other in the direction of the move, so that no
// stripe overwrites bytes still to be read; a stripe of several megabytes
// is copied in parts. It never fails: without the memory for the threads'
// bookkeeping the copy is made on the calling thread.
inline void copy(const void* from, void* to, size_t bytes) {
    // A part of a megabyte takes a core some 0.1 ms, several times the
    // start of its thread: an array of two megabytes and more goes in
    // parts, so that the arrays of a model of 1,000,000 volumes (4,000,000
    // bytes of reals, 8,000,000 of doubles) do.
    constexpr size_t kGrainBytes = size_t{1} << 20;
    constexpr size_t kShared = 2 * kGrainBytes;
    // Arrays that overlap by less than this distance move in parts that
    // each put aside what the part before overwrites; further apart, they
    // go in stripes of the distance.
    constexpr size_t kNear = 4 * kGrainBytes;
    const auto* source = static_cast<const std::byte*>(from);
    auto* target = static_cast<std::byte*>(to);
    const auto apart = [&](const std::byte* s, std::byte* t, size_t count) {
        forRangesOrHere(count, kGrainBytes,
                        [&](size_t begin, size_t end) { std::memcpy(t + begin, s + begin, end - begin); });
    };
    if (bytes < kShared || source == target) {
        std::memmove(target, source, bytes);
        return;
    }
    const size_t distance = source < target ? static_cast<size_t>(target - source) : static_cast<size_t>(source - target);
    if (distance >= bytes) {
        apart(source, target, bytes);
    } else if (distance < kNear) {
        if (!moveNear(source, target, bytes, distance, kGrainBytes)) std::memmove(target, source, bytes);
    } else if (target < source) {
        // Down: the stripes from the first on; each lands on the stripe
        // before it, already copied.
        for (size_t begin = 0; begin < bytes; begin += distance)
            apart(source + begin, target + begin, std::min(distance, bytes - begin));
    } else {
        // Up: the stripes from the last on.
        for (size_t end = bytes; end > 0;) {
            const size_t begin = end > distance ? end - distance : 0;
            apart(source + begin, target + begin, end - begin);
            end = begin;
        }
    }
}

// An allocator that leaves new elements of a trivial type without a value:
// a buffer of it is written by the loop that fills it, on the cores that
// fill it, instead of being set to zero first by one of them.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T>
using Buffer = std::vector<T, UninitialisedAllocator<T>>;

}  // namespace PARALLEL
