/*
 * Turns a value range and a wanted step into a linear page transform, evenly spaced tick positions
 * and fixed-width labels. GNGSCA sets the transform first, then refuses ranges it cannot divide,
 * then fills the caller's arrays and trims shared zeros. equalDecimals works on labels that are
 * already filled, so it has to follow a successful GNGSCA. The frames keep the results in the
 * shared TICKS, which resetAxisTicks puts back to empty tables.
 */
#include "axisscale.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/caterror.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_encode.h"

namespace COMPOSE {

AxisTicks TICKS;

namespace {

// The nearest integer, halves away from zero; values beyond the 32-bit
// range are held at its ends.
int64_t nearest(float value) {
    // The range test comes before lround, whose result is unspecified when the rounded value does
    // not fit its return type.
    if (value >= 2.0e9f) return 2000000000;
    if (value <= -2.0e9f) return -2000000000;
    return std::lround(value);
}

// Status is set to 1 after CATMESS has had it as an argument, so the caller sees 1 whatever the
// message call leaves there.
void refuse(int32_t number, const CatValues& values, int32_t& n, int32_t& status) {
    n = -1;
    CATMESS("GRAPHIK", number, values, status);
    status = 1;
    CATERR("gngsca");
}

std::string label(float value, bool small) {
    std::string text(kTickLabel, ' ');
    if (small) {
        TLV::GETENCODL(value, text);
    } else {
        TLV::GETENCOD(value, text);
    }
    return text;
}

// Whether a label is a number in exponent form (2.500E-10), whose digits
// after its point are no decimals of it.
bool exponentForm(const std::string& text) {
    return text.find('E') != std::string::npos;
}

}  // namespace

void GNGSCA(double a, double b, float p, float q, float step, double& offset, double& factor,
            std::span<double> positions, std::span<std::string> labels, int32_t& n, int32_t& status) {
    status = 0;
    const float d = q - p;
    int64_t count = 5;
    if (d != 0.0f) {
        factor = (b - a) / static_cast<double>(d);
        const float ratio = d / step;
        // On entry n is the cap on the intervals. A range of 10 with step 3 gives 3.33 and so 3
        // intervals; step 4 gives 2.5 and also 3. A zero step makes the ratio infinite, which
        // becomes count 0 and is refused below.
        count = std::isfinite(ratio) ? std::min<int64_t>(n, nearest(ratio)) : 0;
    } else {
        factor = 1.0;
    }
    offset = a - factor * static_cast<double>(p);
    // Written as a negation so that a NaN page coordinate is refused too.
    if (!(b > a)) {
        CatValues values;
        values.r(static_cast<float>(a)).r(static_cast<float>(b));
        return refuse(540, values, n, status);
    }
    if (count <= 0) {
        CatValues values;
        values.r(p).r(q).r(step);
        return refuse(530, values, n, status);
    }
    if (static_cast<size_t>(count) + 1 > std::min(positions.size(), labels.size())) {
        CatValues values;
        values.i(static_cast<int32_t>(std::min(positions.size(), labels.size())) - 1);
        return refuse(550, values, n, status);
    }
    n = static_cast<int32_t>(count);

    // The value step is taken from the final count, not from the wanted step, so that the last
    // tick falls on q: 0 to 10 in 3 intervals steps by 3.333.
    const float v = d / static_cast<float>(n);
    const double pageStep = (b - a) / n;
    const bool small = std::max(std::fabs(p), std::fabs(p + static_cast<float>(n) * v)) < 0.99999f;
    // Repeated adding can leave a tiny remainder where the axis crosses zero. For -1 to 1 anything
    // below 0.000001 in magnitude is labelled as a plain 0.
    const double zero = 1.0e-6 * std::max(std::fabs(static_cast<double>(p)), std::fabs(static_cast<double>(q)));
    double value = p;
    double position = a;
    for (int32_t i = 0; i <= n; ++i) {
        const auto k = static_cast<size_t>(i);
        const float shown = std::fabs(value) < zero ? 0.0f : static_cast<float>(value);
        labels[k] = label(shown, small);
        positions[k] = position;
        value += static_cast<double>(v);
        position += pageStep;
    }
    if (!small) return;
    // Trailing zeros that every label of six decimals has: cut at positions
    // 9, 8 and 7. A label in exponent form ends in its exponent's digits,
    // which stay whole (2.500E-10).
    for (size_t at : {8u, 7u, 6u}) {
        bool all = true;
        for (int32_t i = 0; i <= n && all; ++i) {
            const std::string& text = labels[static_cast<size_t>(i)];
            all = exponentForm(text) || text[at] == '0';
        }
        if (!all) continue;
        for (int32_t i = 0; i <= n; ++i) {
            std::string& text = labels[static_cast<size_t>(i)];
            // The tail is overwritten with blanks, not erased, so the label keeps its length.
            if (!exponentForm(text)) text.replace(at, text.size() - at, text.size() - at, ' ');
        }
    }
}

void equalDecimals(std::span<std::string> labels, int32_t n) {
    const auto last = static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(labels.size()) - 1));
    // A refused axis has n = -1, which turns last into a huge index; leaving here keeps it from
    // being used.
    if (n < 0) return;
    auto decimals = [](const std::string& text, size_t point) {
        const size_t end = text.find_last_not_of(' ');
        return end == std::string::npos || end < point ? size_t{0} : end - point;
    };
    size_t most = 0;
    for (size_t i = 0; i <= last; ++i) {
        const size_t point = labels[i].find('.');
        if (point != std::string::npos && !exponentForm(labels[i])) most = std::max(most, decimals(labels[i], point));
    }
    // Without a decimal in any label the texts stay as they are, and whole numbers get no bare
    // point.
    if (most == 0) return;
    for (size_t i = 0; i <= last; ++i) {
        std::string& text = labels[i];
        if (exponentForm(text)) continue;  // its own digits, an exponent last
        const size_t end = text.find_last_not_of(' ');
        std::string body = end == std::string::npos ? std::string() : text.substr(0, end + 1);
        const size_t point = body.find('.');
        size_t zeros = 0;
        if (point == std::string::npos) {
            body += '.';
            zeros = most;
        } else {
            zeros = most - std::min(most, decimals(text, point));
        }
        body.append(std::min<size_t>(zeros, 5), '0');
        // Pads or cuts to the label width: with three decimals as the most, 2.5 becomes 2.500 and
        // then blanks up to 11 characters.
        body.resize(kTickLabel, ' ');
        text = body;
    }
}

void resetAxisTicks() {
    TICKS = AxisTicks{};
}

}  // namespace COMPOSE

VELDRA_SUBSYSTEM(axis_ticks, COMPOSE::resetAxisTicks)
