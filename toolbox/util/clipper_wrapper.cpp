/*
 * Clips closed paths by converting them to integers, running the library and packing the resulting
 * rings into two flat arrays. A handle must be created first; paths then collect in its object
 * until it is cleared, so several clips can run on the same set. One refused path blocks both
 * execute functions until CLEAR_CLIPPER resets the mark.
 */
#include "clipper_wrapper.h"

#include <algorithm>
#include <clipper.hpp>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>

namespace CLIPPER_WRAPPER {

struct CLIPPER::Object {
    explicit Object(int32_t options) : clipper(options) {}
    ClipperLib::Clipper clipper;
    bool refused = false;  // a path was kept out since the last clear
};

namespace {

// The handle carries this function as its deleter, so code that sees only the header can destroy a
// handle without knowing Object.
void release(CLIPPER::Object* object) {
    delete object;
}

// One map coordinate in library units, truncated toward zero; false when
// it lies beyond the library's range (the library takes magnitudes below
// 2^62) or is not a number.
bool toLibrary(double value, ClipperLib::cInt& units) {
    // For example, 12.3456789 becomes 1234567 units and comes back as 12.34567.
    const double scaled = std::trunc(100000.0 * value);
    // The negated comparison also rejects NaN, which the cast below could not convert.
    if (!(std::fabs(scaled) < 0x1p62)) return false;
    units = static_cast<ClipperLib::cInt>(scaled);
    return true;
}

// A number that is none of the named clip types runs as an intersection.
ClipperLib::ClipType clipTypeOf(int32_t clipType) {
    switch (clipType) {
        case kUnion:
            return ClipperLib::ctUnion;
        case kDifference:
            return ClipperLib::ctDifference;
        case kExclusiveOr:
            return ClipperLib::ctXor;
        default:
            return ClipperLib::ctIntersection;
    }
}

}  // namespace

void CREATE_CLIPPER(CLIPPER& c, int32_t options) {
    // Releases the former object and installs the deleter, which a fresh handle lacks; reset below
    // keeps that deleter.
    c.object = {nullptr, release};
    try {
        c.object.reset(new CLIPPER::Object(options));
    } catch (const std::bad_alloc&) {
        // No object: the operations on c do nothing and the clip fails.
    }
}

void CLEAR_CLIPPER(CLIPPER& c) {
    if (!c.object) return;
    c.object->clipper.Clear();
    c.object->refused = false;
}

void ADDPATH_CLIPPER(CLIPPER& c, int32_t type, int32_t n, std::span<const double> x,
                     std::span<const double> y) {
    if (!c.object) return;
    CLIPPER::Object& o = *c.object;
    try {
        // The shortest of n and the two spans decides, so neither is read past its end.
        const size_t count = n < 1 ? 0 : std::min({static_cast<size_t>(n), x.size(), y.size()});
        ClipperLib::Path path(count);
        for (size_t i = 0; i < count; ++i) {
            if (!toLibrary(x[i], path[i].X) || !toLibrary(y[i], path[i].Y)) {
                o.refused = true;
                return;
            }
        }
        // A path the library finds too small to form an area is simply not
        // added; that is no failure.
        o.clipper.AddPath(path, type == kClip ? ClipperLib::ptClip : ClipperLib::ptSubject, true);
    } catch (const std::exception&) {
        o.refused = true;
    }
}

bool EXECUTE_CLIPPER(CLIPPER& c, int32_t clipType, int32_t& count, std::span<double> X, std::span<double> Y,
                     int32_t* needed) {
    if (!c.object || c.object->refused) return false;
    ClipperLib::Paths rings;
    try {
        if (!c.object->clipper.Execute(clipTypeOf(clipType), rings, ClipperLib::pftEvenOdd,
                                       ClipperLib::pftEvenOdd))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    const size_t capacity = std::min(X.size(), Y.size());
    // Counted before anything is copied, so it covers the rings that do not fit as well.
    if (needed != nullptr) {
        size_t all = 0;
        for (const ClipperLib::Path& ring : rings) all += ring.size() + 1;
        *needed = static_cast<int32_t>(std::min<size_t>(all, INT32_MAX));
    }
    size_t used = 0;
    for (const ClipperLib::Path& ring : rings) {
        // Stops at the first ring that does not fit, even if a later one would. With room for 8
        // slots and rings of 4 and 3 points, the first takes 5 and the second would reach 9: count
        // is 5 and needed is 9.
        if (used + ring.size() + 1 > capacity) break;
        X[used] = Y[used] = static_cast<double>(ring.size()) + 0.5;
        for (size_t i = 0; i < ring.size(); ++i) {
            X[used + 1 + i] = static_cast<double>(ring[i].X) / 100000.0;
            Y[used + 1 + i] = static_cast<double>(ring[i].Y) / 100000.0;
        }
        used += ring.size() + 1;
    }
    count = static_cast<int32_t>(used);
    return true;
}

// Shows only whether the clip succeeds; on failure flag keeps its old value.
bool EXECUTE_CLIPPER_T(CLIPPER& c, int32_t clipType, int32_t& flag) {
    if (!c.object || c.object->refused) return false;
    try {
        ClipperLib::PolyTree tree;
        if (!c.object->clipper.Execute(clipTypeOf(clipType), tree, ClipperLib::pftEvenOdd,
                                       ClipperLib::pftEvenOdd))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    flag = 0;
    return true;
}

}  // namespace CLIPPER_WRAPPER
