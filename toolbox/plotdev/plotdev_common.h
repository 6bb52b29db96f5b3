// Small helpers that the plot file devices share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolbox/graphics/gratext.h"

namespace PLOTDEV {

// True when the installation's language is English.
bool english();
// The name with the last three characters of its trimmed text replaced by
// the extension (plan.tlv with "eps" gives plan.eps); empty for a name of
// fewer than four characters.
std::string withExtension(std::string_view name, std::string_view extension);
// Asks for a number in the range through the input dialog of the tool box
// (value in: the proposal; out: the answer, -1e38 after Cancel). Without a
// dialog the proposal stays.
void askValue(std::string_view prompt, float low, float high, float& value);
// A drawn text as the devices write it: the stroke font's rule (gratext.h).
using TLV::unquoted;
// Shows the information once per program run: the flag remembers it.
void informOnce(bool& shown, std::string_view englishText, std::string_view germanText);

}  // namespace PLOTDEV
