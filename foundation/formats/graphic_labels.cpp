/*
 * Reads the label and legend lines out of the array store and passes them with the slots to
 * graphicFileImage. An array whose number is 0 adds neither lines nor records. A positive store
 * status ends the work at once, and bytes is assigned only after both arrays have been read, so it
 * keeps its old content on failure.
 */
#include "graphic_labels.h"

#include <algorithm>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "graphic_block.h"

namespace GRAFBLOCK {

namespace {

// Lines 1 to count of a character array of 72-character lines.
bool arrayLines(int32_t index, int32_t count, std::vector<std::string>& out, int32_t& status) {
    for (int32_t line = 1; line <= count; ++line) {
        std::string text(72, ' ');
        MEMRC1(index, text, line, line, status);
        if (status > 0) return false;
        out.push_back(text);
    }
    return true;
}

}  // namespace

bool graphicFileOfArrays(std::span<const double> xs, std::span<const double> ys, int64_t n, std::string& bytes,
                         int32_t& status) {
    status = 0;
    const int32_t lab = MEMNR(ARR::isolab), leg = MEMNR(ARR::isoleg);
    std::vector<std::string> labelLines, legendLines;
    int32_t labels = 0, legends = 0;
    if (lab != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(lab, length, d1, d2, d3, d4, status);
        if (status > 0 || !arrayLines(lab, std::min(kLabelLines, d1), labelLines, status)) return false;
        // The count is 21 even for a shorter array: with 10 lines stored, graphicFileImage writes
        // the other 11 blank.
        labels = kLabelLines;
    }
    if (leg != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(leg, length, d1, d2, d3, d4, status);
        if (status > 0) return false;
        // A negative dimension counts as no lines, so the count in record 1 is not negative.
        legends = std::max(d1, 0);
        if (!arrayLines(leg, legends, legendLines, status)) return false;
    }
    bytes = graphicFileImage(xs, ys, std::max<int64_t>(n, 0), labelLines, labels, legendLines, legends);
    return true;
}

}  // namespace GRAFBLOCK
