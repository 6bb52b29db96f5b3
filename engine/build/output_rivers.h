// Discharges of the rivers after a flow step, section by section, and the
// river table of the waters listings.
//
// Rivers are the nf river reaches of the boundary counts (geodata.h); their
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
// of every flow step, which is why they lie below the flow layer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The volume-flow unit of the listings (MODEL_TIME.flowUnit, 1 to 5): its
// four-character name ("m3/s", "m3/m", "m3/h", "m3/d", "m3/a") and the
// factor that turns a flow in m3/s into it.
struct FlowUnit {
    std::string name;
    double factor = 1.0;
};
FlowUnit listingFlowUnit();

// The model time of the current output (s): the start of the output
// interval while the initial state is written, else its end.
float outputModelTime();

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

// The same discharges, with what enters or leaves each section, written as
// the river table to the open listing file on unit: a blank line, the
// header, and per river that takes part a blank line and one line per
// section (number, name, head under the section, water level raised to the
// backwater levels below it, exchange, depth above the bed and discharge in
// the volume-flow unit), with the sources of its inflow and the place where
// the river ends. hr keeps the raised levels. file names the listing in
// messages. "outflu" on the traceback.
void OUTFLU(std::span<float> brvqflu, std::span<float> brvqfab, std::span<const float> qab, std::span<float> vr,
            std::span<float> hr, std::span<int32_t> schl, std::span<float> h, std::span<float> qf,
            std::span<float> qe, int32_t unit, std::string_view file, int32_t& status);
