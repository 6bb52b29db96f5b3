// Candidate time lists of the run: an in-place sort that drops near-equal
// times, and the bounded append that keeps only times inside the run and
// compacts a full list before it gives up.
#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "subbld.h"

namespace {

// The sort's own stack of pending ranges: 25 pairs of bounds. The larger
// part of every partition is the one pushed, so about 2 log2(n) integers
// are ever held.
constexpr int32_t kStackLimit = 50;

// Sorts x(1..n) ascending: ranges of 11 or more elements are partitioned
// around a pivot chosen by a small pseudo-random sequence that restarts on
// every call (so equal input always sorts through the same exchanges),
// shorter ranges are finished by selection. R is the precision of the
// pseudo-random sequence.
template <class T>
void quickSort(std::span<T> x, int32_t n) {
    int32_t stack[kStackLimit];
    int32_t top = 0;
    auto push = [&](int32_t a, int32_t b) {
        if (top + 2 > kStackLimit) {
            CONSOLE::writeLine(" Error in QCKSRT: nstack too small");
            CONSOLE::stopProgram(1);
        }
        stack[top++] = a;
        stack[top++] = b;
    };
    auto at = [&](int32_t k) -> T& { return x[static_cast<size_t>(k - 1)]; };
    int32_t l = 1;
    int32_t r = n;
    T fx = 0;
    const T fm = static_cast<T>(0.00012698413);
    for (;;) {
        if (r - l >= 10) {
            fx = static_cast<T>(
                std::fmod(static_cast<T>(211) * fx + static_cast<T>(1663), static_cast<T>(7875)));
            const int32_t q = static_cast<int32_t>(static_cast<T>(l) + static_cast<T>(r - l + 1) * fm * fx);
            const T a = at(q);
            int32_t i = l;
            int32_t j = r;
            while (i <= j) {
                if (at(i) <= a) {
                    ++i;
                } else {
                    std::swap(at(i), at(j));
                    --j;
                }
            }
            if (r - i < i - l) {
                if (i > r) {
                    // Nothing lies above the pivot: the pivot, a largest
                    // element, closes the range on its own.
                    std::swap(at(q), at(r));
                    i = r;
                }
                push(l, i - 1);
                l = i;
            } else {
                push(i, r);
                r = i - 1;
            }
            continue;
        }
        for (int32_t k = l; k < r; ++k) {
            int32_t smallest = k;
            for (int32_t m = k + 1; m <= r; ++m) {
                if (at(m) < at(smallest)) smallest = m;
            }
            if (smallest != k) std::swap(at(k), at(smallest));
        }
        if (top == 0) return;
        r = stack[--top];
        l = stack[--top];
    }
}

// Sorts x(1..n) and keeps of every run of near-equal times the first: a
// time is kept when it differs from the last kept one by more than a
// millionth of their magnitudes.
template <class T>
void sortUnique(std::span<T> x, int32_t& n) {
    n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(x.size()));
    quickSort(x, n);
    if (n < 2) return;
    int32_t kept = 1;
    for (int32_t k = 2; k <= n; ++k) {
        const T v = x[static_cast<size_t>(k - 1)];
        const T last = x[static_cast<size_t>(kept - 1)];
        if (std::fabs(last - v) > static_cast<T>(1e-6) * (std::fabs(last) + std::fabs(v))) {
            x[static_cast<size_t>(kept)] = v;
            ++kept;
        }
    }
    n = kept;
}

// Appends the values inside the run (more than margin after the start and
// before the end) to the list x(1..n), sorting and thinning a full list
// first. A list that stays full ends with CONTRL 80.
template <class T>
void boundedAppend(std::span<T> x, int32_t& n, std::span<const T> v, double start, double end, double margin,
                   int32_t& status) {
    const int32_t limit = std::min<int32_t>(kTimeListLimit, static_cast<int32_t>(x.size()));
    for (const T t : v) {
        const double time = static_cast<double>(t);
        if (!(time - start > margin && end - time > margin)) continue;
        if (n >= limit) {
            sortUnique(x, n);
            if (n >= limit) {
                CATMESS("CONTRL", 80, std::span<const int32_t>(), 0, status);
                if (status == 0) status = 4;
                CATERR("consto");
                return;
            }
        }
        ++n;
        x[static_cast<size_t>(n - 1)] = t;
    }
    status = 0;
}

}  // namespace

void CONSOR(std::span<float> x, int32_t& n) {
    sortUnique(x, n);
}

void CONSORD(std::span<double> x, int32_t& n) {
    sortUnique(x, n);
}

void CONSTO(std::span<float> x, int32_t& n, std::span<const float> v, double start, double end,
            int32_t& status) {
    boundedAppend(x, n, v, start, end, 1e-4, status);
}

void CONSTOD(std::span<double> x, int32_t& n, std::span<const double> v, double start, double end,
             int32_t& status) {
    boundedAppend(x, n, v, start, end, 0.0, status);
}
