// Loops over large arrays shared by the cores of the machine, and buffers
// whose elements are written before they are read and so need no start
// value. The conversions of a flow system with millions of nodes run through
// these: their time is spent in touching fresh memory and in passes over it,
// both of which the cores share well.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <sched.h>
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

// Runs body(p, begin, end) for the parts p = 0 .. parts - 1 of [0, count),
// each on a thread of its own, part 0 on the calling thread, and returns
// when all are done. A part whose thread cannot be started runs on the
// calling thread, so the loop always completes. What a part throws (a
// failed allocation) is thrown again on the calling thread once all parts
// have ended, as the loop on one thread would have thrown it.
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

// Threads kept for a series of passes, such as the passes of an
// iteration. run(body) opens a pass: the calling thread calls body(0) and
// every member of the team that is free calls body(member) (1 ..
// members() - 1), each call taking the pass's work item by item until none
// is left (a counter of the items, which the body keeps); once the caller's
// call has returned the pass is closed, no member enters it any more, and
// run returns when the members inside have returned. A member kept from
// its core by other work on the machine thus holds up a pass only with an
// item it has taken, never with a share of the work set aside for it; a
// pass completes on the calling thread alone when no member comes. Between
// passes the members wait a short moment spinning, then asleep. A member
// whose thread cannot be started is left out. A body must not throw.
//
// On a machine whose cores are busy with other work every member holds up
// the passes whenever it loses its core, and spinning members take time
// from the team's own threads: the team then does better with fewer
// members. The caller marks the rounds of its work (an iteration of a solve)
// with lap(); the team takes part of its members out (they sleep until
// called back) when rounds with fewer members are faster. It tries now and
// then one step down (half the members, or from all of them the caller
// alone) or one step up (twice as many, at most all), two rounds at a time, and stays there when those rounds took
// less than 0.85 times the rounds before; the tries become rarer (every 2
// to 256 rounds) while they lose, and frequent again once a round takes 1.5
// times the shortest round at the number settled on. What a team learnt is
// where the next team of the same size starts. Which members work never changes a result
// of a body that takes its items whole, whoever takes them.
class Team {
public:
    // What the rounds of a team have learnt, for the next team of the same
    // size: the members it settled on and how often it tries another number.
    struct Pace {
        int32_t members = 0, settled = 0, every = 0, since = 0;
        double best = 0.0;  // the shortest round at the members settled on
    };

    // members threads in all (the caller among them); a pace learnt by a
    // team of as many members gives the members to start with and how often
    // to try another number (else all, and a first try after 2 rounds).
    explicit Team(int32_t members) : Team(members, Pace{0, 0, 0, 0, 0.0}) {}
    Team(int32_t members, Pace pace) {
        threads_.reserve(static_cast<size_t>(std::max(members - 1, 0)));
        for (int32_t member = 1; member < members; ++member) {
            try {
                threads_.emplace_back([this, member] { work(member); });
            } catch (const std::system_error&) {
                break;
            } catch (const std::bad_alloc&) {
                break;
            }
        }
        home_ = this->members();
        if (pace.members == this->members() && pace.settled > 0) {
            home_ = std::min(pace.settled, home_);
            every_ = std::clamp(pace.every, kFirstTry, kRarestTry);
            sinceTry_ = std::max(pace.since, 0);
            best_ = pace.best > 0.0 ? pace.best : kNever;
        }
        active_.store(home_);
    }
    ~Team() {
        stop_.store(true);
        generation_.fetch_add(1);
        generation_.notify_all();
        roster_.fetch_add(1);
        roster_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    int32_t members() const { return static_cast<int32_t>(threads_.size()) + 1; }
    // The members that take part in the passes now.
    int32_t active() const { return active_.load(std::memory_order_relaxed); }
    // What the rounds have learnt: the number of members they settled on
    // (that of the tries aside) and how often they try another.
    Pace pace() const { return Pace{members(), home_, every_, trying_ ? 0 : sinceTry_, best_ < kNever ? best_ : 0.0}; }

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
            pauseWhileWaiting(spins);
            state = state_.load(std::memory_order_acquire);
        }
    }

    // The end of a round of the caller's work (and the start of the next).
    void lap() {
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - lapStart_).count();
        lapStart_ = now;
        if (laps_++ == 0 || threads_.empty()) return;
        if (trying_) {
            tried_ = std::min(tried_, seconds);
            if (++triedLaps_ < kTryLaps) return;
            trying_ = false;
            sinceTry_ = 0;
            recent_ = kNever;
            if (tried_ < kBetter * before_) {
                home_ = active_.load(std::memory_order_relaxed);
                every_ = kFirstTry;
                best_ = tried_;
            } else {
                setActive(home_);
                every_ = std::min(2 * every_, kRarestTry);
            }
            return;
        }
        // The rounds at home: the lesser of the last two stands for them. A
        // round much slower than the best there (other work has come) calls
        // for a try soon.
        before_ = std::min(recent_, seconds);
        recent_ = seconds;
        if (seconds > kSlower * best_) every_ = std::min(every_, kFirstTry);
        best_ = std::min(best_, seconds);
        if (++sinceTry_ < every_) return;
        // From all members the step down alternates between half of them
        // and the caller alone, which walks as one thread does.
        int32_t down = (home_ + 1) / 2;
        const int32_t up = std::min(2 * home_, members());
        if (home_ == members() && (downOne_ = !downOne_)) down = 1;
        bool goDown = up == home_ && down != home_;
        if (up != home_ && down != home_) {
            downNext_ = !downNext_;
            goDown = downNext_;
        }
        const int32_t to = goDown ? down : up;
        if (to == home_) return;
        trying_ = true;
        triedLaps_ = 0;
        tried_ = kNever;
        setActive(to);
    }

private:
    static constexpr uint32_t kSpins = 16384;    // a member's spins before it sleeps: some 1 ms
    static constexpr uint32_t kShortSpins = 512;  // the same once the team has fewer members
    static constexpr int32_t kTryLaps = 2, kFirstTry = 2, kRarestTry = 256;
    static constexpr double kBetter = 0.85, kSlower = 1.5, kNever = 1e30;
    // The state of the pass: its number in the upper half, the closed flag
    // and the members inside it in the lower.
    static constexpr uint64_t kClosed = uint64_t{1} << 31;
    static constexpr uint64_t kInside = kClosed - 1;

    void setActive(int32_t active) {
        active_.store(active);
        roster_.fetch_add(1);
        roster_.notify_all();
    }

    void work(int32_t member) {
        uint32_t seen = 0;
        for (;;) {
            // Out of the team for now: asleep until the roster changes.
            const uint32_t roster = roster_.load();
            if (member >= active_.load()) {
                if (stop_.load()) return;
                roster_.wait(roster);
                continue;
            }
            const uint32_t most = active_.load(std::memory_order_relaxed) == members() ? kSpins : kShortSpins;
            uint32_t spins = 0;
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
                }
                now = generation_.load(std::memory_order_acquire);
            }
            if (stop_.load(std::memory_order_acquire)) return;
            if (now == seen) continue;
            seen = now;
            // Enters the pass while it is the one announced and still open.
            uint64_t state = state_.load(std::memory_order_acquire);
            bool inside = false;
            while (!inside && (state >> 32) == now && (state & kClosed) == 0)
                inside = state_.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel,
                                                      std::memory_order_acquire);
            if (!inside) continue;
            task_(context_, member);
            state_.fetch_sub(1, std::memory_order_release);
        }
    }

    std::vector<std::thread> threads_;
    void (*task_)(void*, int32_t) = nullptr;
    void* context_ = nullptr;
    uint32_t passes_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<uint32_t> generation_{0};
    std::atomic<uint32_t> sleepers_{0};
    std::atomic<uint64_t> state_{0};
    std::atomic<int32_t> active_{1};
    std::atomic<uint32_t> roster_{0};
    // The rounds (caller only).
    std::chrono::steady_clock::time_point lapStart_{};
    int64_t laps_ = 0;
    int32_t home_ = 1, every_ = kFirstTry, sinceTry_ = 0, triedLaps_ = 0;
    bool trying_ = false, downNext_ = false, downOne_ = false;
    double recent_ = kNever, before_ = kNever, tried_ = kNever, best_ = kNever;
};

// Copies bytes from one array to another; large arrays that do not overlap
// are copied in parts side by side. It never fails: without the memory for
// the threads' bookkeeping the copy is made on the calling thread.
inline void copy(const void* from, void* to, size_t bytes) {
    // A part of a megabyte takes a core some 0.1 ms, several times the
    // start of its thread: an array of a model of 1,000,000 volumes (4 or
    // 8 MB) goes in parts.
    constexpr size_t kGrainBytes = size_t{1} << 20;
    const auto* source = static_cast<const std::byte*>(from);
    auto* target = static_cast<std::byte*>(to);
    const bool apart = source + bytes <= target || target + bytes <= source;
    if (bytes >= 4 * kGrainBytes && apart) {
        try {
            forRanges(bytes, kGrainBytes,
                      [&](size_t begin, size_t end) { std::memcpy(target + begin, source + begin, end - begin); });
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    std::memmove(target, source, bytes);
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
