// The register of named arrays.
#include "arrays.h"

#include <array>

namespace ARR {
namespace {

#define VELDRA_ARRAY(n, e, x, m) Entry{#n, Element::e, x, kOwner, m},
constexpr std::string_view kInput = "input", kModelbuild = "modelbuild", kFlow = "flow", kOutput = "output",
                           kTransport = "transport", kParticles = "particles", kRecharge = "recharge",
                           kContours = "contours", kIdentification = "identification", kOther = "other";
const Entry kEntries[] = {
#define kOwner kInput
#include "arrays_input.inc"
#undef kOwner
#define kOwner kModelbuild
#include "arrays_modelbuild.inc"
#undef kOwner
#define kOwner kFlow
#include "arrays_flow.inc"
#undef kOwner
#define kOwner kOutput
#include "arrays_output.inc"
#undef kOwner
#define kOwner kTransport
#include "arrays_transport.inc"
#undef kOwner
#define kOwner kParticles
#include "arrays_particles.inc"
#undef kOwner
#define kOwner kRecharge
#include "arrays_recharge.inc"
#undef kOwner
#define kOwner kContours
#include "arrays_contours.inc"
#undef kOwner
#define kOwner kIdentification
#include "arrays_identification.inc"
#undef kOwner
#define kOwner kOther
#include "arrays_other.inc"
#undef kOwner
};
#undef VELDRA_ARRAY

}  // namespace

std::span<const Entry> entries() { return kEntries; }

const Entry* find(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    for (const Entry& e : kEntries)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace ARR
