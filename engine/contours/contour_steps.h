// Small pieces that several steps of the contour job use alike.
#pragma once

#include <string>
#include <string_view>

namespace CONTOUR {

// The file name with its last characters replaced by end (an extension of
// the same length), trailing blanks removed first.
std::string replaceEnd(std::string name, std::string_view end);

// Shows that a step's routine is not held by the program (VELDRA 30, a
// warning; the job goes on without the step).
void missingStep(std::string_view name);

}  // namespace CONTOUR
