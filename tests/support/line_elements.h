// Line graphics files for the tests of the line tools: elements given as
// plain data, written through the program's writer (which the tests of the
// writer check against the independent reader, line_file_reader.h), and
// the lengths and areas of elements read back, by hand.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "toolbox/graphics/isoblnwt.h"
#include "line_file_reader.h"

struct El {
    int32_t kind = 0;
    std::vector<double> x, y;
    std::string text;
    int32_t colour = 1, style = 0, pen = 1;
    float value = 0.0f;
};

// Writes the elements into a new file (binary or text form) and closes it.
inline void writeLineElements(const std::string& path, const std::vector<El>& elements, bool binary = true) {
    TLV::LINEFILES.binary = binary;
    int32_t status = 0;
    for (const El& e : elements) {
        int32_t pen = e.pen;
        TLV::ISOBLNWT(path, static_cast<int32_t>(e.x.size()), pen, e.value, e.colour, e.style, e.kind, e.text, e.x, e.y,
                      status);
        ASSERT_EQ(status, 0);
    }
    int32_t pen = 0;
    TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    ASSERT_EQ(status, 0);
}

// Half the absolute shoelace sum of a closed ring, and the length of a
// polyline.
inline double ringArea(const LineElement& e) {
    double s = 0;
    for (size_t k = 0; k + 1 < e.x.size(); ++k) s += e.x[k] * e.y[k + 1] - e.x[k + 1] * e.y[k];
    return 0.5 * std::fabs(s);
}
inline double lineLength(const LineElement& e) {
    double s = 0;
    for (size_t k = 0; k + 1 < e.x.size(); ++k) s += std::hypot(e.x[k + 1] - e.x[k], e.y[k + 1] - e.y[k]);
    return s;
}
