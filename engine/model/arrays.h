// The register of named arrays: every array of the work area that the
// engine's layers pass to each other, listed once with its element type,
// its extents, the layer that owns it and what it holds.
//
// The lists are one file per owning layer (arrays_<owner>.inc), each line
//     VELDRA_ARRAY(name, element, "extents", "meaning")
// Code names an array by its constant, ARR::name, never by a string
// literal; a test of the whole tree fails on a literal array name outside
// the register. A new subsystem lists its arrays here first.
#pragma once

#include <span>
#include <string_view>

namespace ARR {

// Element type of an array as the store holds it.
enum class Element { Integer, Integer2, Real, Double, Logical, Character, Unknown };

struct Entry {
    std::string_view name;
    Element element;
    std::string_view extents;  // the rule of its extents, in the counts of the model
    std::string_view owner;    // the layer that defines it
    std::string_view meaning;
};

#define VELDRA_ARRAY(n, e, x, m) inline constexpr char n[] = #n;
#include "arrays_input.inc"
#include "arrays_modelbuild.inc"
#include "arrays_flow.inc"
#include "arrays_output.inc"
#include "arrays_transport.inc"
#include "arrays_particles.inc"
#include "arrays_recharge.inc"
#include "arrays_contours.inc"
#include "arrays_identification.inc"
#include "arrays_other.inc"
#undef VELDRA_ARRAY

// Every registered array, in the order of the lists.
std::span<const Entry> entries();
// The entry of a name (compared without trailing blanks), null for a name
// the register does not hold.
const Entry* find(std::string_view name);

}  // namespace ARR
