// Sorting measured points by their coordinates, and the temporary shift of
// points that lie exactly on one another before a triangulation.
#pragma once

#include <cstdint>
#include <span>

namespace TLV {

// A record of the sort: the two keys and the point's position in the point
// arrays, which travels with its keys.
struct SortRecord {
    double x = 0.0, y = 0.0;
    int64_t payload = 0;
};

// Sorts records 1..n ascending by x, records of equal x by y, records
// equal in both by their payload, so that the order is the same on every
// run and needs no stack of pending ranges. n below 2 leaves the records
// as they are.
void GEOSORT(std::span<SortRecord> records, int32_t n);

// Moves every point that lies exactly (equal doubles) on an earlier one in
// the sorted order by 0.01 to the first free place of east, north, west
// and south (a place is free when no point, moved ones included, lies
// there), in the working coordinates x and y only. The first move shows
// the notice "Duplicates are temporary deleted through a little shift"
// once. A point for which no place is free (a sixth point at one place)
// gives ORVANTIE 90 with the place's coordinates cut to integers; the
// points moved so far keep their places; status 1 ("geoipols").
void GEOIPOLS(std::span<double> x, std::span<double> y, std::span<SortRecord> work, int32_t n, int32_t& status);

}  // namespace TLV
