// The drawn size of a point element's symbol in the redraws: symbol 10 (a
// dot) by the character diagonal alone, every other symbol also by the pen
// scale of the line graphics files.
#pragma once

#include <cmath>
#include <cstdint>

#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"

namespace DISPLAY {

inline float symbolSize(int32_t symbol) {
    const float w = TLV::DRAW.charWidth, h = TLV::DRAW.charHeight;
    const float d = std::sqrt(w * w + h * h);
    return symbol == 10 ? 0.2305f * d : 0.4709f * TLV::LINEFILES.penScale * d;
}

}  // namespace DISPLAY
