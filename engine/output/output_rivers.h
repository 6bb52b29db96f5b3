// The river table of the waters listings, built on the discharges of the
// flow step (river_discharges.h), and the units and time of the listings.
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
