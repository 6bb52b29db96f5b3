// The layer switches of a shown map or section. The graphic block keeps
// its drawing in named layers; the Layer menu shows one ticked entry per
// layer, and the choice travels with the graphic as a string of letters in
// the text of its frame element ("v" shown, "i" hidden, "o" in the first
// place: no coordinate grid at all).
//
// ISOLAYRD builds the layer table of the shown graphic and applies the
// stored choice; ISOLAYWT writes the choice back into the frame element
// when the user changed it; ISOLAYSET restores the layer table from its
// stored copy (the layered exports clear the table's count so that the
// block reader passes every layer).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace TLV {

// The name of the layer entry that stands for every layer from the 32nd on.
inline constexpr const char* kAllLaterLayers = "all layers >= 32";
// The entry of the graphic's object file.
inline constexpr const char* kObjectLayer = "TLV-Object";

// Builds the layer table from the block (x, y and capacity are the block
// reader's work arrays); status positive when the block reader fails.
void ISOLAYRD(std::span<double> xs, std::span<double> ys, int32_t blockSize, std::span<double> x,
              std::span<double> y, int32_t capacity, int32_t& status);
// Writes the switches into the frame element when they changed.
void ISOLAYWT(std::span<double> xs, std::span<double> ys, int32_t blockSize, std::span<double> x,
              std::span<double> y, int32_t capacity, int32_t& status);
// The layer table from its stored copy.
void ISOLAYSET();

// The coordinate-grid style that the first letter of a frame element's
// text gives, in either case: 3 (no grid) for "o", 2 (ticks at the edges
// and crosses at the nodes: the grid hidden in the window that saved the
// graphic) for "i", else 1 (the grid's lines).
int32_t frameGridState(std::string_view frameText);

}  // namespace TLV
