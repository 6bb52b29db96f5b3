#include "sortsearch.h"

#include <utility>

namespace SORTSEARCH {
namespace {

// Hoare partitioning around the middle element (the lower middle for an even
// count). Elements equal to the pivot stop both scans and are swapped, so
// equal values spread over both sections and leave in an order of their own;
// std::sort and std::stable_sort give other orders of equal values, which is
// why the sort is written out here. The smaller section is sorted by
// recursion and the larger one by the loop, which bounds the depth by
// log2(n) without changing the result: the sections never overlap.
template <class T>
void quicksort(T* a, int32_t* c, int64_t n) {
    while (n >= 2) {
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
        // Left section: elements 0 to i - 1; right section: j + 1 to n - 1.
        const int64_t left = i;
        const int64_t right = n - 1 - j;
        if (left <= right) {
            if (left >= 2) quicksort(a, c, left);
            a += j + 1;
            if (c) c += j + 1;
            n = right;
        } else {
            if (right >= 2) quicksort(a + j + 1, c ? c + j + 1 : nullptr, right);
            n = left;
        }
    }
}

template <class T>
void sort(std::span<T> a, std::span<int32_t> companion) {
    if (!companion.empty() && companion.size() < a.size()) return;
    quicksort(a.data(), companion.empty() ? nullptr : companion.data(), static_cast<int64_t>(a.size()));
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
    sort(a, companion);
}
void QUICKSORT_R(std::span<float> a, std::span<int32_t> companion) {
    sort(a, companion);
}

int32_t BINARYSEARCH_I(std::span<const int32_t> a, int32_t value) {
    return search(a, value);
}
int32_t BINARYSEARCH_R(std::span<const float> a, float value) {
    return search(a, value);
}

}  // namespace SORTSEARCH
