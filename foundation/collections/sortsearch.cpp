#include "sortsearch.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>
#include <vector>

#include "foundation/base/parallel.h"

namespace SORTSEARCH {
namespace {

// Hoare partitioning around the middle element (the lower middle for an even
// count). Elements equal to the pivot stop both scans and are swapped, so
// equal values spread over both sections and leave in an order of their own;
// std::sort and std::stable_sort give other orders of equal values, which is
// why the sort is written out here. The left section is elements 0 to
// left - 1, the right one the last right elements; the two never overlap.
template <class T>
void partition(T* a, int32_t* c, int64_t n, int64_t& left, int64_t& right) {
    const T p = a[(n + 1) / 2 - 1];
    int64_t i = 0;
    int64_t j = n - 1;
    for (;;) {
        while (a[i] < p) ++i;
        while (p < a[j]) --j;
        if (i >= j) break;
        std::swap(a[i], a[j]);
        if (c) std::swap(c[i], c[j]);
        ++i;
        --j;
    }
    left = i;
    right = n - 1 - j;
}

// The smaller section is sorted by recursion and the larger one by the
// loop, which bounds the depth by log2(n) without changing the result: each
// section is sorted on its own, whichever goes first.
template <class T>
void quicksort(T* a, int32_t* c, int64_t n) {
    while (n >= 2) {
        int64_t left = 0, right = 0;
        partition(a, c, n, left, right);
        if (left <= right) {
            if (left >= 2) quicksort(a, c, left);
            a += n - right;
            if (c) c += n - right;
            n = right;
        } else {
            if (right >= 2) quicksort(a + (n - right), c ? c + (n - right) : nullptr, right);
            n = left;
        }
    }
}

// A section of the array still to be sorted: its first element and count.
struct Section {
    int64_t begin = 0, n = 0;
};

// Below this many elements an array is sorted on one thread.
constexpr int64_t kSharedElements = int64_t{1} << 17;

// The quicksort on the cores of the affinity, to the same order as on one
// thread: as every section is sorted on its own, the first partitions are
// made level by level, the sections of a level side by side, until there
// are a few sections for each core; the sections are then sorted side by
// side, the largest first, each by the next core free. The bookkeeping is
// had before any element moves, and a loop that cannot start its threads
// has moved nothing: the sections left are then sorted on this thread.
template <class T>
void quicksortShared(T* a, int32_t* c, int64_t n) {
    const size_t cores = PARALLEL::cores();
    if (n < kSharedElements || cores < 2) return quicksort(a, c, n);
    std::vector<Section> sections, next;
    try {
        sections.reserve(4 * cores);
        next.reserve(4 * cores);
    } catch (const std::bad_alloc&) {
        return quicksort(a, c, n);
    }
    sections.push_back(Section{0, n});
    try {
        while (sections.size() < 2 * cores) {
            next.assign(2 * sections.size(), Section{});
            PARALLEL::forParts(sections.size(), static_cast<int32_t>(std::min(sections.size(), cores)),
                               [&](int32_t, size_t from, size_t to) {
                                   for (size_t k = from; k < to; ++k) {
                                       const Section s = sections[k];
                                       int64_t left = 0, right = 0;
                                       partition(a + s.begin, c ? c + s.begin : nullptr, s.n, left, right);
                                       next[2 * k] = Section{s.begin, left};
                                       next[2 * k + 1] = Section{s.begin + s.n - right, right};
                                   }
                               });
            sections.clear();
            for (const Section& s : next)
                if (s.n >= 2) sections.push_back(s);
            if (sections.empty()) return;
        }
        std::sort(sections.begin(), sections.end(), [](const Section& x, const Section& y) { return x.n > y.n; });
        std::atomic<size_t> taken{0};
        PARALLEL::forParts(cores, static_cast<int32_t>(cores), [&](int32_t, size_t, size_t) {
            for (size_t k = taken.fetch_add(1); k < sections.size(); k = taken.fetch_add(1))
                quicksort(a + sections[k].begin, c ? c + sections[k].begin : nullptr, sections[k].n);
        });
    } catch (const std::bad_alloc&) {
        // The loop's bookkeeping could not be had: it moved nothing.
        for (const Section& s : sections) quicksort(a + s.begin, c ? c + s.begin : nullptr, s.n);
    }
}

template <class T>
void sortArray(std::span<T> a, std::span<int32_t> companion) {
    if (!companion.empty() && companion.size() < a.size()) return;
    quicksortShared(a.data(), companion.empty() ? nullptr : companion.data(), static_cast<int64_t>(a.size()));
}

// Probes the element after the lower half; "neither less nor greater" ends
// the search, so with several equal elements the first one probed is given
// (std::lower_bound would give the first of them).
template <class T>
int32_t search(std::span<const T> a, T v) {
    int64_t base = 0;
    int64_t n = static_cast<int64_t>(a.size());
    while (n > 0) {
        const int64_t m = n / 2;
        const T probe = a[base + m];
        if (v < probe) {
            n = m;
        } else if (!(probe < v)) {
            return static_cast<int32_t>(base + m + 1);
        } else {
            base += m + 1;
            n -= m + 1;
        }
    }
    return 0;
}

}  // namespace

void QUICKSORT_I(std::span<int32_t> a, std::span<int32_t> companion) {
    sortArray(a, companion);
}
void QUICKSORT_R(std::span<float> a, std::span<int32_t> companion) {
    sortArray(a, companion);
}

int32_t BINARYSEARCH_I(std::span<const int32_t> a, int32_t value) {
    return search(a, value);
}
int32_t BINARYSEARCH_R(std::span<const float> a, float value) {
    return search(a, value);
}

}  // namespace SORTSEARCH
