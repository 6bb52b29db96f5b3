// Filled iso-areas as both programs build them: a regular raster of small
// cells over a contour grid, one filled rectangle per cell whose value lies
// in the range of the fill-zone table.
//
// Fill-zone table: nz rows of four reals (bound, colour, pattern at the
// bound, pattern at the next bound), bounds ascending. Row k (1-based,
// k < nz) is the zone from bound(k) to bound(k + 1); of the last row only
// the bound is used. A value v with bound(1) <= v <= bound(nz) lies in the
// largest zone k whose bound is at most v; its pattern runs linearly from
// the pattern at the bound to the pattern at the next bound.
//
// What the two programs do differently stays in PatternRule: how the
// interpolated pattern and the colour number become integers.
#pragma once

#include <cstdint>
#include <span>

namespace CONTOURFILL {

enum class PatternRule {
    kEngine,       // pattern trunc(p + 0.5), colour trunc(c + 0.5)
    kToolNegated,  // pattern -nint(p), colour nint(c) (the tool box's map)
    kToolLayers,   // pattern trunc(0.5 + p), colour trunc(c + 0.5) (the tool box's layer stack)
};

// The zone of a value: k (1-based) and the fraction of the way from
// bound(k) to bound(k + 1) (0 when the two bounds are equal). False when
// the table has fewer than one row or the value lies outside its range.
bool zoneOf(std::span<const float> zones, int32_t nz, float value, int32_t& k, double& fraction);

// The pattern and colour of zone k at the fraction.
int32_t pattern(PatternRule rule, std::span<const float> zones, int32_t k, double fraction);
int32_t colour(PatternRule rule, std::span<const float> zones, int32_t k);

// Refuses a table whose bounds do not ascend strictly (two equal bounds
// leave a zone of no width): GEOISOL 180 with the bound and a positive
// status; rows beyond the table's size are not looked at.
void checkZones(std::span<const float> zones, int32_t nz, int32_t& status);

}  // namespace CONTOURFILL
