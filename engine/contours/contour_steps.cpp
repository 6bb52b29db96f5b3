/*
 * Small helpers for contour steps: one swaps the ending of a file name, the other reports a
 * left-out step through CATMESS.
 */
#include "contour_steps.h"

#include <cstdint>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"

namespace CONTOUR {

std::string replaceEnd(std::string name, std::string_view end) {
    name = FIXEDTEXT::trimRight(name);
    // A name shorter than the ending is only trimmed.
    if (name.size() >= end.size()) name.replace(name.size() - end.size(), end.size(), end);
    return name;
}

void missingStep(std::string_view name) {
    CatValues v;
    v.a(name, 8);
    int32_t warning = 0;
    CATMESS("VELDRA", 30, v, warning);
}

}  // namespace CONTOUR
