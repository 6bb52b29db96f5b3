// Loops shared among threads: every item is taken exactly once, by the part
// the blocks say, and a large copy moves every byte as a plain one does.
#include "foundation/base/parallel.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <numeric>
#include <thread>
#include <vector>

#include <csignal>
#include <mutex>
#include <set>
#include <sys/syscall.h>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "tests/support/one_cpu.h"

TEST(Parallel, EveryItemOnceInConsecutiveBlocks) {
    struct Case {
        size_t count;
        int32_t parts;
    };
    // More parts than items, one part, uneven blocks, nothing at all.
    for (const Case c : {Case{5, 8}, Case{1000, 1}, Case{1003, 7}, Case{0, 4}}) {
        std::vector<std::atomic<int32_t>> taken(c.count);
        std::vector<size_t> begins(static_cast<size_t>(c.parts), 0), ends(static_cast<size_t>(c.parts), 0);
        PARALLEL::forParts(c.count, c.parts, [&](int32_t p, size_t begin, size_t end) {
            begins[static_cast<size_t>(p)] = begin;
            ends[static_cast<size_t>(p)] = end;
            for (size_t i = begin; i < end; ++i) ++taken[i];
        });
        for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(taken[i].load(), 1) << c.count << " item " << i;
        EXPECT_EQ(begins.front(), 0u);
        EXPECT_EQ(ends.back(), c.count);
        for (size_t p = 1; p < begins.size(); ++p) {
            EXPECT_EQ(begins[p], ends[p - 1]);
            // Blocks differ in size by one item at most.
            EXPECT_LE(ends[0] - begins[0], ends[p] - begins[p] + 1);
        }
    }
}

// A part that fails its allocation: the others still run to their end, and
// the failure reaches the caller as it would from a loop on one thread.
TEST(Parallel, AFailedPartReachesTheCaller) {
    std::vector<std::atomic<int32_t>> taken(400);
    bool thrown = false;
    try {
        PARALLEL::forParts(taken.size(), 4, [&](int32_t p, size_t begin, size_t end) {
            if (p == 2) throw std::bad_alloc();
            for (size_t i = begin; i < end; ++i) ++taken[i];
        });
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i].load(), i >= 200 && i < 300 ? 0 : 1) << i;
}

namespace {

// The kernel's number of the calling thread (not reused soon, unlike the
// library's thread ids).
pid_t threadId() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// The threads of the process (its tasks).
size_t processThreads() {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        static_cast<void>(entry);
        ++count;
    }
    return count;
}

// The signals blocked by thread tid, from its status in /proc.
uint64_t blockedSignals(pid_t tid) {
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

std::atomic<pid_t> g_signalTakenBy{0};
void noteSignal(int) {
    g_signalTakenBy.store(threadId());
}

}  // namespace

// Loops one after the other share threads kept for them: hundreds of
// loops start no more threads than the cores of the affinity, every part
// of every loop runs once, and the threads that ran them are among a few.
// A loop from within a part, and loops from two threads at once, start
// threads of their own and still run every part once.
TEST(Parallel, LoopsShareThreadsKeptForThem) {
    const size_t cores = PARALLEL::cores();
    PARALLEL::forParts(16, 8, [](int32_t, size_t, size_t) {});
    const size_t before = processThreads();
    std::mutex seenLock;
    std::set<pid_t> seen;
    std::atomic<int64_t> sum{0};
    for (int32_t loop = 0; loop < 300; ++loop) {
        PARALLEL::forParts(800, 8, [&](int32_t, size_t begin, size_t end) {
            int64_t part = 0;
            for (size_t i = begin; i < end; ++i) part += static_cast<int64_t>(i);
            sum += part;
            const std::lock_guard<std::mutex> lock(seenLock);
            seen.insert(threadId());
        });
    }
    EXPECT_EQ(sum.load(), 300 * (799 * 800 / 2));
    EXPECT_EQ(processThreads(), before);
    EXPECT_LE(seen.size(), std::max<size_t>(cores, 1));

    // Within a part, and from two threads at once.
    std::vector<std::atomic<int32_t>> taken(64 * 64);
    PARALLEL::forParts(64, 8, [&](int32_t, size_t begin, size_t end) {
        for (size_t row = begin; row < end; ++row)
            PARALLEL::forParts(64, 4, [&](int32_t, size_t b, size_t e) {
                for (size_t i = b; i < e; ++i) ++taken[row * 64 + i];
            });
    });
    std::vector<std::atomic<int32_t>> twice(20000);
    auto loops = [&](size_t from) {
        for (int32_t loop = 0; loop < 50; ++loop)
            PARALLEL::forParts(10000, 6, [&](int32_t, size_t b, size_t e) {
                for (size_t i = b; i < e; ++i) ++twice[from + i];
            });
    };
    std::thread other(loops, size_t{10000});
    loops(0);
    other.join();
    for (size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i].load(), 1) << i;
    for (size_t i = 0; i < twice.size(); ++i) ASSERT_EQ(twice[i].load(), 50) << i;
}

// A loop returns once its slowest part has ended, however long that part
// takes: the calling thread, whose own parts end at once, waits for the
// members still inside (spinning a while, then asleep until the last of
// them leaves), loop after loop, and the result of every part a member
// took is there when it returns.
uint64_t slowValue(int32_t part, int64_t steps) {
    uint64_t x = static_cast<uint64_t>(part) + 1;
    for (int64_t k = 0; k < steps; ++k) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return x | 1;
}

TEST(Parallel, ALoopWaitsForItsSlowestPart) {
    constexpr int32_t kParts = 8;
    const pid_t caller = threadId();
    for (int32_t loop = 0; loop < 40; ++loop) {
        const int64_t steps = 200000 * (1 + loop % 4);
        std::vector<uint64_t> result(kParts, 0);
        std::vector<char> byMember(kParts, 0);
        PARALLEL::forParts(kParts, kParts, [&](int32_t p, size_t, size_t) {
            if (threadId() == caller) return;
            byMember[static_cast<size_t>(p)] = 1;
            result[static_cast<size_t>(p)] = slowValue(p, steps);
        });
        for (int32_t p = 0; p < kParts; ++p) {
            if (byMember[static_cast<size_t>(p)] == 0) continue;
            EXPECT_EQ(result[static_cast<size_t>(p)], slowValue(p, steps)) << "loop " << loop << ", part " << p;
        }
    }
}

#if defined(__SSE__)
// Each loop's parts compute in the caller's floating-point environment: a
// product below the smallest normal number is flushed to zero in every
// part while the caller flushes them, and kept when it does not, whatever
// the environment of the threads when they were started.
TEST(Parallel, PartsTakeTheCallersFloatingPointEnvironment) {
    PARALLEL::forParts(8, 8, [](int32_t, size_t, size_t) {});
    const unsigned int before = _mm_getcsr();
    volatile double small = 1e-300, factor = 1e-10;
    for (const bool flush : {true, false, true}) {
        SCOPED_TRACE(flush);
        _MM_SET_FLUSH_ZERO_MODE(flush ? _MM_FLUSH_ZERO_ON : _MM_FLUSH_ZERO_OFF);
        std::vector<double> products(8, -1.0);
        PARALLEL::forParts(8, 8, [&](int32_t p, size_t, size_t) {
            products[static_cast<size_t>(p)] = small * factor;
        });
        for (const double product : products) EXPECT_EQ(product == 0.0, flush) << product;
    }
    _mm_setcsr(before);
}
#endif

// The kept threads block every signal, so that a signal sent to the
// process is taken by a thread that was there before them (here the test's
// own), as it was before they were kept.
TEST(Parallel, KeptThreadsLeaveTheSignalsToTheProcess) {
    std::mutex lock;
    std::set<pid_t> members;
    for (int32_t loop = 0; loop < 20; ++loop)
        PARALLEL::forParts(64, 8, [&](int32_t, size_t, size_t) {
            const std::lock_guard<std::mutex> guard(lock);
            members.insert(threadId());
        });
    members.erase(threadId());
    for (const pid_t member : members) {
        const uint64_t blocked = blockedSignals(member);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR2})
            EXPECT_NE(blocked & (uint64_t{1} << (signal - 1)), 0u) << member << " " << signal;
    }
    struct sigaction action {}, before {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR2, &action, &before), 0);
    g_signalTakenBy.store(0);
    ASSERT_EQ(::kill(::getpid(), SIGUSR2), 0);
    for (int k = 0; k < 5000 && g_signalTakenBy.load() == 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::sigaction(SIGUSR2, &before, nullptr);
    EXPECT_EQ(g_signalTakenBy.load(), threadId());
}

TEST(Parallel, PartsFollowTheGrainAndTheCores) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const int32_t cores = CPU_COUNT(&allowed);
    EXPECT_EQ(PARALLEL::partsFor(0, 100), 1);
    EXPECT_EQ(PARALLEL::partsFor(99, 100), 1);
    EXPECT_EQ(PARALLEL::partsFor(250, 100), std::min(2, cores));
    EXPECT_EQ(PARALLEL::partsFor(size_t{1} << 40, 100), cores);
}

// A process pinned to some CPUs (taskset, a batch system's share) splits its
// loops among those, not among all the machine's cores.
TEST(Parallel, PartsFollowTheAffinityNotTheMachine) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &before)) ++first;
    ASSERT_LT(first, CPU_SETSIZE);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const size_t pinned = PARALLEL::cores();
    const int32_t parts = PARALLEL::partsFor(1000000, 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(pinned, 1u);
    EXPECT_EQ(parts, 1);
    EXPECT_EQ(PARALLEL::cores(), static_cast<size_t>(CPU_COUNT(&before)));
}

TEST(Parallel, CopiesLargeArraysAndOverlappingOnes) {
    // 40 MB, copied in parts.
    std::vector<uint64_t> from(5000000), to(from.size(), 0);
    std::iota(from.begin(), from.end(), uint64_t{11});
    PARALLEL::copy(from.data(), to.data(), from.size() * sizeof(uint64_t));
    EXPECT_EQ(to, from);
    // Overlapping ranges move as a plain memmove does.
    std::vector<uint64_t> both = from, expected(from.size());
    const size_t shift = 1000;
    std::copy(both.begin(), both.end() - shift, expected.begin() + shift);
    std::copy(both.begin(), both.begin() + shift, expected.begin());
    PARALLEL::copy(both.data(), both.data() + shift, (both.size() - shift) * sizeof(uint64_t));
    EXPECT_EQ(both, expected);
}

// An array moved over a part of itself (down or up in the work area) ends
// as a plain memmove leaves it, on one CPU, on 3 and on 8: distances below
// the size of a shared stripe (moved in parts, each putting aside what its
// neighbour overwrites) and above it, stripes that end short of the
// array's end, arrays just apart and arrays that touch.
TEST(Parallel, MovesOverlappingArraysAsMemmoveDoes) {
    constexpr size_t MB = size_t{1} << 20;
    struct Case {
        const char* what;
        size_t bytes, distance;
        bool up;
    };
    const Case cases[] = {
        {"down by one word", 24 * MB, 8, false},
        {"up by one word", 24 * MB, 8, true},
        {"down by less than a shared stripe", 24 * MB, 4 * MB - 8, false},
        {"up by less than a shared stripe", 24 * MB + 40, 3 * MB + 8, true},
        {"down by a few words, parts of unequal length", 40 * MB + 8, 24, false},
        {"up by a few words, parts of unequal length", 40 * MB + 8, 24, true},
        {"down by a shared stripe", 24 * MB, 4 * MB, false},
        {"down, the last stripe short", 24 * MB + 40, 5 * MB + 24, false},
        {"up, the first stripe short", 24 * MB + 40, 5 * MB + 24, true},
        {"down by all but a word", 12 * MB, 12 * MB - 8, false},
        {"up by all but a word", 12 * MB, 12 * MB - 8, true},
        {"touching", 12 * MB, 12 * MB, false},
        {"small", 3 * MB, MB, true},
        // The arrays of a model of a million volumes: 4,000,000 bytes of
        // reals, moved down by a few words, up by a third, and apart; the
        // smallest array shared out, and one a word shorter.
        {"a million reals down by a few words", 4000000, 24, false},
        {"a million reals up by a third", 4000000, 1333336, true},
        {"a million reals apart", 4000000, 4000000, false},
        {"a million doubles down by a real", 8000000, 4, false},
        {"the smallest shared array", 2 * MB, 16, true},
        {"one word below it", 2 * MB - 8, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t words = (c.bytes + c.distance) / 8 + 1;
        std::vector<uint64_t> start(words);
        for (size_t k = 0; k < words; ++k) start[k] = k * 0x9E3779B97F4A7C15ull;
        const size_t from = c.up ? 0 : c.distance, to = c.up ? c.distance : 0;
        std::vector<uint64_t> expected = start;
        auto* plain = reinterpret_cast<std::byte*>(expected.data());
        std::memmove(plain + to, plain + from, c.bytes);
        for (const int team : {1, 3, 8}) {
            SCOPED_TRACE(team);
            std::vector<uint64_t> moved = start;
            auto* bytes = reinterpret_cast<std::byte*>(moved.data());
            if (!ONECPU::onCpus(team, [&] { PARALLEL::copy(bytes + from, bytes + to, c.bytes); })) continue;
            EXPECT_EQ(moved, expected);
        }
    }
}

// A buffer's elements are left to the loop that writes them; values given
// at its making are kept.
TEST(Parallel, BuffersKeepGivenValues) {
    const std::vector<int32_t> source = {3, 1, 4, 1, 5};
    PARALLEL::Buffer<int32_t> copy(source.begin(), source.end());
    EXPECT_EQ(std::vector<int32_t>(copy.begin(), copy.end()), source);
    PARALLEL::Buffer<double> filled(4, 2.5);
    EXPECT_EQ(filled[3], 2.5);
}

// A team kept over many passes, its members taking the items of each pass
// one by one: every item is taken exactly once a pass, every member enters
// a pass at most once and the caller exactly once, and a pass sees all that
// the pass before wrote (each item is the sum of its neighbours of the pass
// before), with more members than the machine may have cores, with one
// member alone and with a caller that takes every item before the others
// come.
TEST(Parallel, ATeamTakesEveryItemOncePerPass) {
    constexpr int32_t kItems = 997, kPasses = 300;
    for (const int32_t members : {1, 3, 8}) {
        for (const bool callerFirst : {false, true}) {
            PARALLEL::Team team(members);
            ASSERT_EQ(team.members(), members);
            std::vector<int64_t> value(kItems), before(kItems), expected(kItems);
            for (int32_t e = 0; e < kItems; ++e) value[static_cast<size_t>(e)] = e;
            std::vector<int32_t> taken(kItems);
            for (int32_t pass = 0; pass < kPasses; ++pass) {
                before = value;
                for (int32_t e = 0; e < kItems; ++e)
                    expected[static_cast<size_t>(e)] =
                        (before[static_cast<size_t>((e + kItems - 1) % kItems)] + before[static_cast<size_t>((e + 1) % kItems)]) % 1000003;
                std::atomic<int32_t> next{0};
                std::vector<std::atomic<int32_t>> entered(static_cast<size_t>(members));
                std::fill(taken.begin(), taken.end(), 0);
                auto body = [&](int32_t member) {
                    ++entered[static_cast<size_t>(member)];
                    if (callerFirst && member != 0) return;
                    for (int32_t e = next.fetch_add(1); e < kItems; e = next.fetch_add(1)) {
                        ++taken[static_cast<size_t>(e)];
                        value[static_cast<size_t>(e)] =
                            (before[static_cast<size_t>((e + kItems - 1) % kItems)] + before[static_cast<size_t>((e + 1) % kItems)]) % 1000003;
                    }
                };
                team.run(body);
                ASSERT_EQ(entered[0].load(), 1) << members << " pass " << pass;
                for (const auto& count : entered) ASSERT_LE(count.load(), 1) << members << " pass " << pass;
                ASSERT_EQ(taken, std::vector<int32_t>(kItems, 1)) << members << " pass " << pass;
                ASSERT_EQ(value, expected) << members << " pass " << pass;
            }
        }
    }
}

// A team started from what an earlier team learnt works with that many
// members only: the others never enter a pass, the items are all taken
// once a pass, and a team down to its caller runs the body there alone.
TEST(Parallel, ATeamWorksWithTheMembersItSettledOn) {
    constexpr int32_t kItems = 499, kPasses = 50;
    struct Case {
        int32_t members, settled;
    };
    for (const Case c : {Case{8, 2}, Case{8, 5}, Case{3, 1}, Case{4, 9}}) {
        PARALLEL::Team team(c.members, PARALLEL::Team::Pace{c.members, c.settled, 64, 0});
        const int32_t working = std::min(c.settled, c.members);
        ASSERT_EQ(team.members(), c.members);
        ASSERT_EQ(team.active(), working);
        std::vector<std::atomic<int32_t>> entered(static_cast<size_t>(c.members));
        std::vector<int32_t> taken(kItems);
        for (int32_t pass = 0; pass < kPasses; ++pass) {
            std::fill(taken.begin(), taken.end(), 0);
            std::atomic<int32_t> next{0};
            auto body = [&](int32_t member) {
                ++entered[static_cast<size_t>(member)];
                for (int32_t e = next.fetch_add(1); e < kItems; e = next.fetch_add(1)) ++taken[static_cast<size_t>(e)];
            };
            team.run(body);
            ASSERT_EQ(taken, std::vector<int32_t>(kItems, 1)) << c.members << " " << c.settled << " pass " << pass;
        }
        EXPECT_EQ(entered[0].load(), kPasses);
        for (int32_t member = working; member < c.members; ++member)
            EXPECT_EQ(entered[static_cast<size_t>(member)].load(), 0) << c.members << " " << c.settled << " " << member;
        EXPECT_EQ(team.pace().settled, working);
    }
}

// The run delay is the second number of a thread's scheduler statistics;
// a file without it, or none, gives -1, and this thread's own statistics
// give a count.
TEST(Parallel, RunDelayIsReadFromTheSchedulerStatistics) {
    struct Case {
        const char* text;
        int64_t delay;
    };
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "parallel_schedstat_test";
    for (const Case& c : {Case{"162473490 403555483 4607\n", 403555483}, Case{"5 0 1\n", 0}, Case{"17\n", -1},
                          Case{"", -1}, Case{"cpu delay\n", -1}}) {
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << c.text;
        }
        const int fd = ::open(file.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(PARALLEL::runDelay(fd), c.delay) << c.text;
        // Read again from its start, as the team reads it at every check.
        EXPECT_EQ(PARALLEL::runDelay(fd), c.delay) << c.text;
        ::close(fd);
    }
    std::filesystem::remove(file);
    EXPECT_EQ(PARALLEL::runDelay(-1), -1);
    const int own = ::open("/proc/thread-self/schedstat", O_RDONLY);
    if (own >= 0) {
        EXPECT_GE(PARALLEL::runDelay(own), 0);
        ::close(own);
    }
}
