/*
 * Copies a constant table of colour fractions into the shared drawing state DRAW and,
 * independently of that, sorts points held as two parallel coordinate arrays in place. The colour
 * part writes DRAW and reads nothing back, so it can be repeated at no cost but the overwritten
 * entries. The sort keeps its whole state in local variables: it splits a range around a pivot,
 * defers the larger part on a small stack and finishes short ranges by selection.
 */
#include "gracolour.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "grastate.h"

namespace TLV {

namespace {

struct Rgb {
    float r, g, b;
};

// Rows 0 to 9, units digits 0 to 9; {-1} marks a number that is never set.
constexpr Rgb kUnset{-1.0f, -1.0f, -1.0f};
// Row and column are the tens and units digit of the colour number: number 25 is row 2, column 5,
// the pure red {1, 0, 0}.
constexpr std::array<std::array<Rgb, 10>, 10> kTable{{
    {{kUnset, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, 0.6f, 0},
      {0.5f, 0.5f, 0.5f}}},
    {{{0.75f, 0.75f, 0.75f}, {0.8f, 0.8f, 0.8f}, {0.725f, 0.725f, 0.725f}, {0.65f, 0.65f, 0.65f},
      {0.575f, 0.575f, 0.575f}, {0.5f, 0.5f, 0.5f}, {0.425f, 0.425f, 0.425f}, {0.35f, 0.35f, 0.35f},
      {0.275f, 0.275f, 0.275f}, {0.2f, 0.2f, 0.2f}}},
    {{{1, 0.6f, 0.6f}, {1, 0.44f, 0}, {1, 0.33f, 0}, {1, 0.22f, 0}, {1, 0.11f, 0}, {1, 0, 0}, {1, 0, 0.11f},
      {1, 0, 0.22f}, {1, 0, 0.33f}, {1, 0, 0.44f}}},
    {{{0.75f, 1, 0.75f}, {0.44f, 1, 0}, {0.33f, 1, 0}, {0.22f, 1, 0}, {0.11f, 1, 0}, {0, 1, 0}, {0, 1, 0.11f},
      {0, 1, 0.22f}, {0, 1, 0.33f}, {0, 1, 0.44f}}},
    {{{0.75f, 0.75f, 1}, {0, 0.44f, 1}, {0, 0.33f, 1}, {0, 0.22f, 1}, {0, 0.11f, 1}, {0, 0, 1}, {0.11f, 0, 1},
      {0.22f, 0, 1}, {0.33f, 0, 1}, {0.44f, 0, 1}}},
    {{{1, 1, 0.5f}, {0.56f, 1, 0}, {0.67f, 1, 0}, {0.78f, 1, 0}, {0.89f, 1, 0}, {1, 1, 0}, {1, 0.89f, 0},
      {1, 0.78f, 0}, {1, 0.67f, 0}, {1, 0.56f, 0}}},
    {{{0.75f, 1, 1}, {0, 1, 0.56f}, {0, 1, 0.67f}, {0, 1, 0.78f}, {0, 1, 0.89f}, {0, 1, 1}, {0, 0.89f, 1},
      {0, 0.78f, 1}, {0, 0.67f, 1}, {0, 0.56f, 1}}},
    {{{1, 0.75f, 1}, {1, 0, 0.56f}, {1, 0, 0.67f}, {1, 0, 0.78f}, {1, 0, 0.89f}, {1, 0, 1}, {0.89f, 0, 1},
      {0.78f, 0, 1}, {0.67f, 0, 1}, {0.56f, 0, 1}}},
    {{{1, 0.75f, 0.25f}, {1, 0.72f, 0.16f}, {1, 0.69f, 0.12f}, {1, 0.66f, 0.08f}, {1, 0.63f, 0.04f}, {1, 0.57f, 0},
      {0.95f, 0.55f, 0}, {0.9f, 0.5f, 0}, {0.85f, 0.45f, 0}, {0.8f, 0.4f, 0}}},
    {{kUnset, {1, 1, 1}, {0.9f, 0.9f, 0.9f}, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset}},
}};

}  // namespace

void GRASETCOL() {
    for (size_t tens = 0; tens < 10; ++tens) {
        for (size_t units = 0; units < 10; ++units) {
            const Rgb& c = kTable[tens][units];
            // The red fraction alone decides, so an unset entry needs a negative first value. Its
            // number keeps whatever DRAW held before.
            if (c.r < 0.0f) continue;
            const size_t k = tens * 10 + units;
            DRAW.red[k] = c.r;
            DRAW.green[k] = c.g;
            DRAW.blue[k] = c.b;
        }
    }
    for (size_t k = 1; k <= 92; ++k) DRAW.defined[k] = true;
    DRAW.defined[90] = false;
}

void GRASORT(std::span<double> x, std::span<double> y, int32_t n) {
    n = std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size())));
    if (n < 2) return;
    // Equal x falls back to y, so only points with both coordinates equal have no fixed order.
    auto less = [&](int32_t a, int32_t b) {  // 1-based
        return x[static_cast<size_t>(a - 1)] < x[static_cast<size_t>(b - 1)] ||
               (x[static_cast<size_t>(a - 1)] == x[static_cast<size_t>(b - 1)] &&
                y[static_cast<size_t>(a - 1)] < y[static_cast<size_t>(b - 1)]);
    };
    auto swap = [&](int32_t a, int32_t b) {
        std::swap(x[static_cast<size_t>(a - 1)], x[static_cast<size_t>(b - 1)]);
        std::swap(y[static_cast<size_t>(a - 1)], y[static_cast<size_t>(b - 1)]);
    };
    // Each deferred range takes two entries, which gives room for 25 ranges. Going on with the
    // smaller part at least halves the range at each push, so the depth grows only with the
    // logarithm of n.
    std::array<int32_t, 50> stack{};
    int32_t top = 0;
    int32_t l = 1, r = n;
    float f = 0.0f;
    for (;;) {
        if (r - l < 10) {
            for (int32_t i = l; i <= r; ++i) {
                int32_t smallest = i;
                for (int32_t j = i + 1; j <= r; ++j)
                    if (less(j, smallest)) smallest = j;
                if (smallest != i) swap(i, smallest);
            }
            if (top == 0) return;
            // The bounds come back in the reverse order of their pushing, the upper one first.
            r = stack[static_cast<size_t>(--top)];
            l = stack[static_cast<size_t>(--top)];
            continue;
        }
        // The factor in the next statement is 1/7875, which turns f into a fraction below 1. The
        // first f is 1663, so a range 1 to 100 takes 1 + 100 * 0.2112, cut to point 22, as its
        // pivot. The products stay below 2^24 and are therefore exact in single precision.
        f = std::fmod(f * 211.0f + 1663.0f, 7875.0f);
        const auto pivot =
            static_cast<int32_t>(static_cast<float>(l) + static_cast<float>(r - l + 1) * 0.00012698413f * f);
        // The pivot is copied by value because the swaps below may move its point.
        const double px = x[static_cast<size_t>(pivot - 1)], py = y[static_cast<size_t>(pivot - 1)];
        int32_t a = l, b = r;
        // Points up to and including the pivot gather in l..a-1, larger ones in a..r. The pivot
        // itself counts as not larger, so the left part is never empty.
        while (a <= b) {
            const double xa = x[static_cast<size_t>(a - 1)], ya = y[static_cast<size_t>(a - 1)];
            if (xa < px || (xa == px && ya <= py)) {
                ++a;
            } else {
                swap(a, b);
                --b;
            }
        }
        if (top + 2 > static_cast<int32_t>(stack.size())) {
            std::fputs(" Error in QCKSRT: nstack too small\n", stdout);
            std::exit(1);
        }
        if (r - a >= a - l) {
            stack[static_cast<size_t>(top++)] = a;
            stack[static_cast<size_t>(top++)] = r;
            r = a - 1;
        } else {
            if (a > r) {
                // Every point went left: the pivot (the largest) goes last.
                swap(pivot, r);
                // No swap has happened in this case, so the pivot still stood at its old index.
                // Splitting off the last point makes the range shrink by one; otherwise it could
                // come back unchanged.
                a = r;
            }
            stack[static_cast<size_t>(top++)] = l;
            stack[static_cast<size_t>(top++)] = a - 1;
            l = a;
        }
    }
}

}  // namespace TLV
