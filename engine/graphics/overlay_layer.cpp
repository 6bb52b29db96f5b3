/*
 * Writes the elements of one overlay file, with titles, symbols and plain elements all passing
 * through element(). The append flag given at construction picks ISOBLNAP or ISOBLNWT for each
 * write and for the closing call. A write marks the layer as written, and close() must follow the
 * last one to finish the file. A status of 0 or below counts as success throughout.
 */
#include "overlay_layer.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/fixedtext.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/linegraphics/line_annex.h"
#include "linegraphics.h"
#include "foundation/base/utilit90.h"

OverlayLayer::OverlayLayer(std::string path, bool append) : path_(std::move(path)), append_(append) {}

bool OverlayLayer::element(int32_t np, int32_t pen, float value, int32_t colour, int32_t type, int32_t kind,
                           std::string_view text, const double* x, const double* y, int32_t& status) {
    // A null pointer gives an empty span whatever np is, as title() needs.
    const std::span<const double> xs(x, x == nullptr ? 0 : static_cast<size_t>(np));
    const std::span<const double> ys(y, y == nullptr ? 0 : static_cast<size_t>(np));
    if (append_)
        ISOBLNAP(path_, np, pen, value, colour, type, kind, text, xs, ys, status);
    else
        ISOBLNWT(path_, np, pen, value, colour, type, kind, text, xs, ys, status);
    written_ = true;
    return status <= 0;
}

bool OverlayLayer::title(std::string_view text, int32_t& status) {
    const std::string t(text);
    if (titles_.count(t) != 0) return true;
    // Recorded before the write, so a failed title is not tried again.
    titles_.insert(t);
    return element(0, 0, 0.0f, 0, 0, -1, text, nullptr, nullptr, status);
}

bool OverlayLayer::symbol(const std::vector<std::string>& lines, float value, int32_t colour, int32_t type,
                          std::string_view name, double x, double y, int32_t& status) {
    const auto n = static_cast<int32_t>(std::min<size_t>(lines.size(), 20));
    // Label lines travel through the shared LINE_ANNEX, not as arguments, so they must be set
    // before element() runs. Three lines give pen -4.
    for (int32_t k = 0; k < n; ++k) LINE_ANNEX.atttext[static_cast<size_t>(k)] = FIXEDTEXT::fit(lines[static_cast<size_t>(k)], 32);
    LINE_ANNEX.natt = n;
    return element(1, -(n + 1), value, colour, type, 2, name, &x, &y, status);
}

bool OverlayLayer::close(int32_t& status) {
    if (!written_) return true;
    if (append_)
        ISOBLNAP(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
    else
        ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
    // A second close() then does nothing.
    written_ = false;
    return status <= 0;
}

std::string labelText(float value) {
    std::string text(32, ' ');
    ISOENCOD(value, text);
    return FIXEDTEXT::fit(text, 32);
}

float hundredths(float v) {
    return std::round(100.0f * v) / 100.0f;
}
