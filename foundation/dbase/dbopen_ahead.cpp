// The dBase layer: the records of a stream table read ahead of its typed
// reader on other CPUs, and decoded by a caller on threads of its own
// (RecordDecoder).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dbopen_state.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/parallel.h"
#include "foundation/base/utilit90.h"
#include "foundation/register/model_time.h"
#include "foundation/utilities/geoutil.h"

namespace DBASE {
namespace testing {
void (*chunkWriting)(int32_t chunk, int32_t slot) = nullptr;
void (*chunkTaken)(int32_t chunk) = nullptr;
}  // namespace testing
}  // namespace DBASE

namespace DBASE::detail {

// --- reading ahead ------------------------------------------------------------
//
// A typed reader that takes the records of a table opened with
// DBOPENR_STREAM one after the other (the parameter table of a large grid)
// has the records ahead of it read and their number fields converted on
// two other CPUs of the process's affinity: each of their threads takes the next
// chunk of records not yet taken, at most a ring of chunks ahead of the
// reader, and marks it done. A record is handed out from its chunk only when

namespace {

// Whether a record (its deletion flag and fields) is live and every number
// field of the requests reads; the numbers into out.
bool convertRecord(const ReadAhead& a, const char* record, Converted* out) {
    return record[0] == ' ' && convertFields(a.plan, record + 1, out);
}

}  // namespace

// A live record of length l (its deletion flag and fields) as the current
// record text of its typed read.
void keepRecord(TableState& t, const char* record, size_t l) {
    std::memcpy(t.current.data(), record + 1, l - 1);
    t.current[l - 1] = ' ';
}

// Reads wanted bytes from offset on; false when the file gives fewer.
bool readAll(int fd, char* bytes, size_t wanted, int64_t offset) {
    size_t got = 0;
    while (got < wanted) {
        const ssize_t r =
            ::pread(fd, bytes + got, wanted - got, static_cast<off_t>(offset + static_cast<int64_t>(got)));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

namespace {

// Reads chunk c into its slot; a chunk that cannot be read, or whose slot
// a thread still writes, leaves its records to the reads one by one.
void readChunk(ReadAhead& a, int32_t c) {
    const size_t slot = static_cast<size_t>(c % kRing), l = static_cast<size_t>(a.length),
                 fields = a.plan.numbers;
    int32_t idle = -1;
    if (!a.writing[slot].compare_exchange_strong(idle, c, std::memory_order_acquire)) return;
    // A thread kept from its CPU between taking the chunk and claiming its
    // slot may find the reader past the chunk, and the slot holding a later
    // chunk whose records the reader takes: the chunk is then left alone.
    // (A later chunk in the slot was written by a thread that saw the reader
    // past this one, and released the slot to this claim.)
    if (c < a.reading.load(std::memory_order_acquire)) {
        a.writing[slot].store(-1, std::memory_order_release);
        return;
    }
    if (testing::chunkWriting != nullptr) testing::chunkWriting(c, static_cast<int32_t>(slot));
    const int32_t first = a.first + c * kChunk;
    const auto count = static_cast<size_t>(std::min(kChunk, a.last - first + 1));
    const size_t at = slot * static_cast<size_t>(kChunk);
    char* bytes = a.bytes.data() + at * l;
    const size_t wanted = count * l;
    const int64_t offset = a.header + (static_cast<int64_t>(first) - 1) * static_cast<int64_t>(l);
    const bool read = readAll(a.fd, bytes, wanted, offset);
    for (size_t r = 0; r < count; ++r)
        a.clean[at + r] =
            read && convertRecord(a, bytes + r * l, a.converted.data() + (at + r) * fields) ? 1 : 0;
    a.done[slot].store(c, std::memory_order_release);
    a.writing[slot].store(-1, std::memory_order_release);
}

// A thread of the reading: takes the next chunk not yet taken, behind the
// reader's chunk none, at most the ring ahead of it.
void readChunks(ReadAhead& a) {
    while (!a.stop.load(std::memory_order_relaxed)) {
        const int32_t reading = a.reading.load(std::memory_order_acquire);
        int32_t c = a.next.load(std::memory_order_relaxed);
        if (c < reading) {
            a.next.compare_exchange_weak(c, reading, std::memory_order_relaxed);
            continue;
        }
        if (c >= a.chunks) return;
        if (c >= reading + kRing) {
            // The ring is full: asleep until the reader wakes the threads.
            a.reading.wait(reading, std::memory_order_acquire);
            continue;
        }
        if (a.next.compare_exchange_weak(c, c + 1, std::memory_order_relaxed)) {
            if (testing::chunkTaken != nullptr) testing::chunkTaken(c);
            readChunk(a, c);
        }
    }
}

}  // namespace

void stopReadingAhead(TableState& t) {
    ReadAhead& a = t.ahead;
    a.end();
    // The ring's memory goes back with the table.
    std::vector<char>().swap(a.bytes);
    std::vector<Converted>().swap(a.converted);
    std::vector<uint8_t>().swap(a.clean);
    if (a.fd >= 0) ::close(a.fd);
    a.fd = -1;
    a.on = false;
    a.previous = 0;
    a.declined = false;
}

// After record i was read one by one through requests 1 to n: the reading
// ahead starts when the record followed the one read before and the table
// has records enough beyond it, on a process of more than one CPU.
void followReads(TableState& t, int32_t i, int32_t n) {
    ReadAhead& a = t.ahead;
    if (a.on || a.declined) return;
    const bool inOrder = i == a.previous + 1;
    a.previous = i;
    if (!inOrder || t.table.firstRead || t.table.recordCount < kAheadLeast || t.table.recordCount - i < 2)
        return;
    // (The processors are asked once for the table.)
    const size_t cores = PARALLEL::cores();
    a.declined = cores < 2;
    if (a.declined) return;
    a.first = i + 1;
    a.last = t.table.recordCount - 1;
    a.chunks = (a.last - a.first + kChunk) / kChunk;
    a.length = t.table.recordLength;
    a.header = t.table.headerLength;
    try {
        buildPlan(a.plan, t, n);
        const size_t records = static_cast<size_t>(kRing) * kChunk;
        a.bytes.resize(records * static_cast<size_t>(a.length));
        a.converted.resize(records * a.plan.numbers);
        a.clean.resize(records);
        a.done = std::make_unique<std::atomic<int32_t>[]>(kRing);
        a.writing = std::make_unique<std::atomic<int32_t>[]>(kRing);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int32_t slot = 0; slot < kRing; ++slot) {
        a.done[static_cast<size_t>(slot)].store(-1);
        a.writing[static_cast<size_t>(slot)].store(-1);
    }
    a.fd = ::dup(t.file.fd);
    if (a.fd < 0) return;
    a.next.store(0);
    a.reading.store(0);
    a.stop.store(false);
    a.on = true;
    // Two threads keep well ahead of the reader, whose own work on each
    // record is several times that of its conversion; more only compete
    // with it for the machine (the 1,020,100 records of a large parameter
    // table on 8 CPUs: 0.20 to 0.48 s with two, 0.46 to 0.69 s with seven).
    const size_t threads = std::min<size_t>({cores - 1, kAheadThreads, static_cast<size_t>(a.chunks)});
    for (size_t t = 0; t < threads; ++t) {
        try {
            a.threads.emplace_back([&a] { readChunks(a); });
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    if (a.threads.empty()) stopReadingAhead(t);
}

// Record i through requests 1 to n from the chunks read ahead: false when
// it is to be read one by one.
bool takeAhead(TableState& t, int32_t i, int32_t n) {
    ReadAhead& a = t.ahead;
    if (n != a.plan.n || t.table.firstRead || i < a.first || i > a.last) {
        stopReadingAhead(t);
        return false;
    }
    const int32_t c = (i - a.first) / kChunk;
    const int32_t reading = a.reading.load(std::memory_order_relaxed);
    if (c != reading) {
        if (c != reading + 1 || i != a.first + c * kChunk) {
            // Not the next record: read one by one from here on.
            stopReadingAhead(t);
            return false;
        }
        a.reading.store(c, std::memory_order_release);
        // The threads, asleep with the ring full, are woken once the reader
        // has moved on by a quarter of the ring: a wake-up for each chunk
        // cost the reader a tenth of its time, and the ring stays at least
        // three quarters full for it.
        if (c % kWakeChunks == 0) a.reading.notify_all();
    }
    const size_t slot = static_cast<size_t>(c % kRing);
    if (a.done[slot].load(std::memory_order_acquire) != c) return false;
    const size_t r = slot * static_cast<size_t>(kChunk) + static_cast<size_t>(i - a.first - c * kChunk);
    if (a.clean[r] == 0) return false;
    const size_t l = static_cast<size_t>(a.length);
    keepRecord(t, a.bytes.data() + r * l, l);
    const char* text = t.current.data();
    if (!assignRecord(a.plan, a.converted.data() + r * a.plan.numbers, text, t.requests, false)) {
        // The requests changed since the chunk was read: the record is read
        // one by one, and so is the rest of the table.
        stopReadingAhead(t);
        return false;
    }
    return true;
}

}  // namespace DBASE::detail

namespace DBASE {

using namespace detail;

bool RecordDecoder::prepare(int32_t n) {
    TableState& t = moduleTable();
    plan_ = RecordPlan{};
    fd_ = -1;
    if (t.table.state != kStateOpen || !t.table.stream || t.file.access != Access::Read || t.table.firstRead)
        return false;
    n = std::clamp(n, 0, kMaxRequests);
    stopReadingAhead(t);
    try {
        buildPlan(plan_, t, n);
    } catch (const std::bad_alloc&) {
        plan_ = RecordPlan{};
        return false;
    }
    length_ = t.table.recordLength;
    header_ = t.table.headerLength;
    count_ = t.table.recordCount;
    fd_ = t.file.fd;
    return true;
}

bool RecordDecoder::read(int32_t first, int32_t count, char* bytes) const {
    if (fd_ < 0 || first < 1 || count < 0 || int64_t{first} + count - 1 > count_) return false;
    const auto l = static_cast<int64_t>(length_);
    return readAll(fd_, bytes, static_cast<size_t>(count) * static_cast<size_t>(l),
                   header_ + (static_cast<int64_t>(first) - 1) * l);
}

bool RecordDecoder::decode(const char* record, std::span<Request> out, bool again) const {
    if (record[0] != ' ' || plan_.n < 0 || out.size() <= static_cast<size_t>(plan_.n)) return false;
    return assignRecord(plan_, nullptr, record + 1, out, true, again);
}

void RecordDecoder::keepAsCurrent(const char* record) const {
    keepRecord(moduleTable(), record, static_cast<size_t>(length_));
    moduleTable().badRecord = 0;
}

}  // namespace DBASE
