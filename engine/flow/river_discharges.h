// Discharges of the rivers after a flow step, section by section.
//
// Rivers are the nf river reaches of the boundary counts (boundary_counts.h); their
// S sections are the first nfe boundary conditions, consecutive from the
// head to the end of each river, the rivers in order. The section record of
// section k is column k of "bgvschl" (11 integers): word 2 its boundary
// node, word 3 on the first and on the last section of a river the number
// of sections of the river, word 10 the bed elevation (bit pattern of a
// real), word 11 the finite volume under the section.
//
// The discharges are built in four passes: the exchange of every section
// with the aquifer, the inflow at the head of each river with the overflows
// of surface waters into it, the feed-ins and abstractions at each section
// (with the inflow a coupled model hands over), and the accumulation along
// each river from the last river to the first, so that a tributary reaches
// a river of a lower number before that river is accumulated. Flows below
// 1.15741e-9 m3/s (0.0001 m3 per day) count as 0. The sums serve the gauges
// of every flow step; the river table of the waters listings (output layer)
// builds on the same passes with the labels of what enters each section.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Buffers filled here from the named arrays: brvqflu (2 x R, "brvqflu"),
// brvqfab (2 x S), vr and hr (the flows and levels of the B boundary
// conditions, "sovvr", "sovhr"), schl (11 x S, "bgvschl"), h (one head per
// finite volume, "sovh"). qab holds "sovqabfl" when that array exists (it is
// used only then). Results: qf(k), the discharge of the river at section k
// (m3/s; -1e38 on the first section of a river that takes no part in the
// step), and qe(k), the discharge entering the river there. status: a
// failed read of a named array ("outfluq" on the traceback).
void OUTFLU_Q(std::span<float> brvqflu, std::span<float> brvqfab, std::span<const float> qab, std::span<float> vr,
              std::span<float> hr, std::span<int32_t> schl, std::span<float> h, std::span<float> qf,
              std::span<float> qe, int32_t& status);

// The passes, for the river table of the listings.
namespace RIVERDISCHARGES {

constexpr float kSmallDischarge = 1.15741e-9f;
constexpr float kMissing = -1.0e38f;
inline const std::string kFeedIn = "Einspeisung ";
inline const std::string kAbstraction = "Ausspeisung ";
inline const std::string kBlankLabel = std::string(12, ' ');

inline bool defined(float v) { return v > -5.0e37f; }
// A flow below the small-discharge limit counts as 0.
inline float zeroed(float v) { return std::fabs(v) < kSmallDischarge ? 0.0f : v; }
inline bool aboveLimit(float v) { return std::fabs(v) > kSmallDischarge; }

// 12-character labels, a number of slots per section (four for the
// listings): the sources of what enters or leaves it, slot j of section k at
// slots (k - 1) + j - 1. A label goes into the first blank slot, into the
// last one when none is blank.
using Labels = std::vector<std::string>;

// The counts and the section records of the passes.
struct Rivers {
    int32_t B = 0, W = 0, G = 0, R = 0, S = 0;
    std::span<int32_t> schl;
    // First and last section of each river (1-based), in river order.
    std::vector<std::pair<int32_t, int32_t>> extent;

    int32_t word(int32_t k, int32_t w) const {
        const size_t at = 11 * static_cast<size_t>(k - 1) + static_cast<size_t>(w - 1);
        return at < schl.size() ? schl[at] : 0;
    }
    // Boundary node of section k, 0 when it is none of the B conditions.
    int32_t node(int32_t k) const {
        const int32_t n = word(k, 2);
        return n >= 1 && n <= B ? n : 0;
    }
};

// The counts of the model's boundary conditions and rivers over schl.
Rivers countsOf(std::span<int32_t> schl);
// The rivers' extents from the section counts of their first sections; a
// count that leaves the sections ends the list.
void riverExtents(Rivers& rv);
// The name of boundary node (position in "georbn") i, 12 characters.
std::string nodeName(int32_t i, int32_t& status);
// Fills the buffers from the named arrays; false after a failed read.
bool fillBuffers(std::span<float> brvqflu, std::span<float> brvqfab, std::span<float> vr, std::span<float> hr,
                 std::span<int32_t> schl, std::span<float> h, const Rivers& rv, int32_t& status);
// Passes 1 to 4. labels is null for the sums without labels; slots: the
// labels per section.
bool discharges(const Rivers& rv, std::span<const float> brvqflu, std::span<const float> brvqfab,
                std::span<const float> qab, std::span<const float> vr, std::span<float> qf, std::span<float> qe,
                Labels* labels, int32_t& status, size_t slots = 4);

}  // namespace RIVERDISCHARGES
