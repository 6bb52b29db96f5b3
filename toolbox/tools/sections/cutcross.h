// The two small routines of the vertical section that the walk along the
// section line stands on: FINDISECT, the points where one straight segment
// of the section line meets the plan rectangle of one model element, and
// SORTCUTR, which puts a table of records into ascending order of their
// first value.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace SECTIONS {

// The plan rectangle of an element: centre x, width in x, centre y, width
// in y. Its edges belong to it.
using ElementBox = std::array<double, 4>;

// The absolute tolerance (map units) below which a segment counts as
// vertical (|dx|) or horizontal (|dy|).
inline constexpr double kSegmentTolerance = 0.001;

// The crossing points of the segment (x1, y1)-(x2, y2), whose range
// xmin..xmax, ymin..ymax the caller passes, with the closed rectangle box.
// count must be 0 on entry; any other count returns at once, nothing
// changed. The edges are tried in the order right, left (only when
// |x2 - x1| > 0.001), top, bottom (only when |y2 - y1| > 0.001); a point
// is taken when it lies on its closed edge and in the segment's closed
// range; a corner, which lies on two edges, is taken once. When exactly
// one point was taken the segment ends inside the rectangle: the start
// point, and then the end point, each when it lies in the closed
// rectangle, becomes point 2 (the end point replacing the start point).
// px and py have room for 4 points.
void FINDISECT(int32_t& count, double x1, double x2, double y1, double y2, double xmin, double xmax,
               double ymin, double ymax, const ElementBox& box, std::span<double, 4> px,
               std::span<double, 4> py);

// Sorts n records of m doubles each (value k of record i at (i - 1) * m +
// k - 1) into ascending order of their first value, by selection: for each
// place in turn the smallest first value of the records left (the lowest
// record of equal ones) is exchanged into it. The sort is not stable: keys
// 2, 2, 1 give the third record, then the second, then the first. n below
// 1, or m below 1, leaves the table as it is.
void SORTCUTR(int32_t n, int32_t m, std::span<double> table);

// The order of SORTCUTR for any n records: less(p, q) compares the records
// now at places p and q by their keys, exchange(p, q) swaps them. The
// selection's result to the last exchange, found in n log n steps (a
// tournament of the places not yet filled, in which the lower place wins a
// tie), so that long record lists (the arrows of a section) sort fast.
template <class Less, class Exchange>
void selectionOrder(size_t n, Less less, Exchange exchange) {
    if (n < 2) return;
    size_t leaves = 1;
    while (leaves < n) leaves *= 2;
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<size_t> tree(2 * leaves, kNone);
    auto winner = [&](size_t a, size_t b) {
        if (a == kNone) return b;
        if (b == kNone) return a;
        if (less(b, a)) return b;
        if (less(a, b)) return a;
        return a < b ? a : b;
    };
    auto update = [&](size_t place) {
        for (size_t t = (place + leaves) / 2; t >= 1; t /= 2) tree[t] = winner(tree[2 * t], tree[2 * t + 1]);
    };
    for (size_t p = 0; p < n; ++p) tree[leaves + p] = p;
    for (size_t t = leaves - 1; t >= 1; --t) tree[t] = winner(tree[2 * t], tree[2 * t + 1]);
    for (size_t i = 0; i + 1 < n; ++i) {
        const size_t k = tree[1];
        if (k != i) exchange(i, k);
        tree[leaves + i] = kNone;  // the place is filled
        update(i);
        if (k != i) update(k);  // it holds the record that was at i
    }
}

// The same for a vector of records by a key of each.
template <class Record, class Key>
void selectionSort(std::vector<Record>& records, Key key) {
    selectionOrder(
        records.size(), [&](size_t p, size_t q) { return key(records[p]) < key(records[q]); },
        [&](size_t p, size_t q) { std::swap(records[p], records[q]); });
}

}  // namespace SECTIONS
