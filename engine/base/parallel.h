// Loops over large arrays shared by the cores of the machine, and buffers
// whose elements are written before they are read and so need no start
// value. The conversions of a flow system with millions of nodes run through
// these: their time is spent in touching fresh memory and in passes over it,
// both of which the cores share well.
#pragma once

#include <algorithm>
#include <atomic>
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
class Team {
public:
    explicit Team(int32_t members) {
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
    }
    ~Team() {
        stop_.store(true, std::memory_order_release);
        generation_.fetch_add(1, std::memory_order_release);
        generation_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    int32_t members() const { return static_cast<int32_t>(threads_.size()) + 1; }

    template <typename Body>
    void run(Body& body) {
        if (threads_.empty()) {
            body(0);
            return;
        }
        task_ = [](void* context, int32_t member) { (*static_cast<Body*>(context))(member); };
        context_ = &body;
        const uint32_t pass = ++passes_;
        state_.store(uint64_t{pass} << 32, std::memory_order_release);
        generation_.store(pass, std::memory_order_release);
        generation_.notify_all();
        body(0);
        uint64_t state = state_.fetch_or(kClosed, std::memory_order_acq_rel);
        uint32_t spins = 0;
        while ((state & kInside) != 0) {
            pauseWhileWaiting(spins);
            state = state_.load(std::memory_order_acquire);
        }
    }

private:
    static constexpr uint32_t kSpins = 20000;
    // The state of the pass: its number in the upper half, the closed flag
    // and the members inside it in the lower.
    static constexpr uint64_t kClosed = uint64_t{1} << 31;
    static constexpr uint64_t kInside = kClosed - 1;

    void work(int32_t member) {
        uint32_t seen = 0;
        for (;;) {
            uint32_t spins = 0;
            uint32_t now = generation_.load(std::memory_order_acquire);
            while (now == seen) {
                if (spins < kSpins) {
                    pauseWhileWaiting(spins);
                } else {
                    generation_.wait(seen, std::memory_order_acquire);
                }
                now = generation_.load(std::memory_order_acquire);
            }
            seen = now;
            if (stop_.load(std::memory_order_acquire)) return;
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
    std::atomic<uint64_t> state_{0};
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
