// The bridge to the polygon clipping library (Clipper 6.4), which clips
// areas on 64-bit integer coordinates.
//
// A point (x, y) of map coordinates enters the library as
// (trunc(100000 x), trunc(100000 y)), truncated toward zero, and comes back
// as integer / 100000.0: one library unit is 1e-5 map units. Every clip
// uses the even-odd fill rule for the subject and the clip paths.
//
// A clipper object is made by CREATE_CLIPPER and owned by its CLIPPER
// handle; it is released when the handle is destroyed or made anew. The
// library's exceptions never leave the bridge: an operation that the
// library refuses fails as described with the operation.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace CLIPPER_WRAPPER {

// Path types and clip types, numbered as the library numbers them.
constexpr int32_t kSubject = 0;
constexpr int32_t kClip = 1;
constexpr int32_t kIntersection = 0;
constexpr int32_t kUnion = 1;
constexpr int32_t kDifference = 2;
constexpr int32_t kExclusiveOr = 3;

// The handle of one clipper object (none until CREATE_CLIPPER).
struct CLIPPER {
    struct Object;
    std::unique_ptr<Object, void (*)(Object*)> object{nullptr, nullptr};
};

// Makes a new clipper object with the library's option bits (0: results
// in the library's orientation, not strictly simple, collinear points
// dropped); c refers to it, and an object c held before is released.
void CREATE_CLIPPER(CLIPPER& c, int32_t options);
// Discards every path of the object; the object stays usable.
void CLEAR_CLIPPER(CLIPPER& c);
// Adds points 1..n as one closed path of the given type (kSubject or
// kClip). A point whose integer coordinates would lie beyond the library's
// range (|100000 x| of 2^62 or more, or not a number) keeps the whole path
// out and makes the object's next execution fail, until it is cleared.
void ADDPATH_CLIPPER(CLIPPER& c, int32_t type, int32_t n, std::span<const double> x,
                     std::span<const double> y);
// Runs the clip of the given type into rings. On success count = 0 and
// every ring, in the library's order, is written as its header k + 0.5
// (k its number of points) into X(count + 1) and Y(count + 1) and its
// points into the next k slots, count growing by k + 1; the rings are not
// closed and no closing 0 is written. Rings are written only while they
// fit whole into X and Y; the rest are left out. Returns true on success;
// false (count, X and Y untouched) when the library's clip fails, when a
// path was refused, or when c holds no object.
// needed, when given, receives the slots that all rings would take, so
// that a caller sees rings left out for want of room.
bool EXECUTE_CLIPPER(CLIPPER& c, int32_t clipType, int32_t& count, std::span<double> X, std::span<double> Y,
                     int32_t* needed = nullptr);
// Runs the same clip into the library's polygon tree, which is discarded;
// true and flag = 0 on success.
bool EXECUTE_CLIPPER_T(CLIPPER& c, int32_t clipType, int32_t& flag);

}  // namespace CLIPPER_WRAPPER
