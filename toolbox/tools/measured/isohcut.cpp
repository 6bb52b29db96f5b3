#include "isohcut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "caterror.h"
#include "filesel.h"
#include "fixedtext.h"
#include "isoblk.h"
#include "measured_tools.h"
#include "smalldialogs.h"
#include "tlv_files.h"
#include "tlv_isoblnrd.h"
#include "tlv_screen.h"

namespace TLV {

namespace {

constexpr double kEndMarker = -1.0e38;

// Closes whatever the line file reader holds open.
void closeReader() {
    std::string close = "close";
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0, ignored = 0;
    float value = 0.0f;
    std::string text;
    std::array<double, 1> x{}, y{};
    ISOBLNRD(close, np, pen, value, first, second, kind, text, x, y, ignored);
}

}  // namespace

void ISOCONMX(std::span<const double> x, std::span<const double> y, std::span<const float> z, int32_t np,
              std::span<const int32_t> triangles, int32_t ntri, double& xmin, double& xmax, double& ymin,
              double& ymax, float& zmin, float& zmax, int32_t& status) {
    status = 0;
    xmin = ymin = 1.0e38;
    xmax = ymax = -1.0e38;
    zmin = 1.0e38f;
    zmax = -1.0e38f;
    const size_t points = std::min({x.size(), y.size(), z.size(), static_cast<size_t>(std::max(np, 0))});
    const size_t corners = std::min(triangles.size(), 3 * static_cast<size_t>(std::max(ntri, 0)));
    for (size_t c = 0; c < corners; ++c) {
        const int32_t k = triangles[c];
        if (k < 1 || static_cast<size_t>(k) > points) continue;
        const size_t p = static_cast<size_t>(k - 1);
        xmin = std::min(xmin, x[p]);
        xmax = std::max(xmax, x[p]);
        ymin = std::min(ymin, y[p]);
        ymax = std::max(ymax, y[p]);
        if (std::fabs(z[p]) < 1.0e35f) {
            zmin = std::min(zmin, z[p]);
            zmax = std::max(zmax, z[p]);
        }
    }
}

void ISOPCUT(double xmin, double xmax, double ymin, double ymax, std::span<double> traceX, std::span<double> traceY,
             int32_t& count, std::string& name, int32_t& status) {
    status = 0;
    // Room for the points and the entry behind the last one.
    const size_t room = std::min(traceX.size(), traceY.size());
    const int32_t capacity =
        static_cast<int32_t>(std::min<int64_t>(std::max(count, 0), room > 0 ? static_cast<int64_t>(room) - 1 : 0));
    count = 0;
    if (capacity < 2) return;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isopcut");
    };
    std::string folder;
    if (!folderOf("geoout", folder, status)) return fail();
    folder += "isoline/";

    std::string path = folder, chosenName = FIXEDTEXT::fit("", 64), full;
    const std::array<std::string, 1> extensions{"cut"};
    int32_t selector = 0;
    FILSELBX(false, path, chosenName, extensions, 1, full, selector);
    if (selector == 130) {
        CATMESS("TALVERON", 130, CatValues{}, status);
        return fail();
    }
    const std::string chosen = FIXEDTEXT::trimRight(full);
    if (chosen.empty()) name = FIXEDTEXT::fit("", name.size());
    if (!chosen.empty() && selector >= 0) {
        std::string file = chosen;
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        ISOBLNRD(file, np, pen, value, first, second, kind, text, traceX.first(static_cast<size_t>(capacity)),
                 traceY.first(static_cast<size_t>(capacity)), status);
        if (status > 0) {
            closeReader();
            return fail();
        }
        const bool line = !FIXEDTEXT::isBlank(file) && np >= 2 && kind == 0;
        if (!line) {
            DAFFIRM(chosen + " beschreibt keine Schnittspur", 1);
        } else {
            count = np;
            // The extra point behind the trace, or the end marker.
            std::vector<double> wx(32767), wy(32767);
            int32_t np2 = 0, kind2 = 0;
            ISOBLNRD(file, np2, pen, value, first, second, kind2, text, wx, wy, status);
            if (status > 0) {
                closeReader();
                count = 0;
                return fail();
            }
            const bool extra = !FIXEDTEXT::isBlank(file) && np2 == 1 && kind2 == 2 && count < capacity;
            const size_t behind = static_cast<size_t>(count);
            traceX[behind] = extra ? wx[0] : kEndMarker;
            traceY[behind] = extra ? wy[0] : kEndMarker;
            if (BLOCK.centimetreSwitch == 2) {
                for (size_t k = 0; k < behind + (extra ? 1 : 0); ++k) {
                    traceX[k] *= 100.0;
                    traceY[k] *= 100.0;
                }
            }
        }
        closeReader();
        const std::string chosenText = FIXEDTEXT::trimRight(chosenName);
        if (!chosenText.empty()) {
            const size_t at = chosenText.find(".cut");
            const std::string base = at == std::string::npos || at == 0 ? std::string() : chosenText.substr(0, at);
            name = name.empty() ? base : FIXEDTEXT::fit(base, name.size());
        }
        if (line) return;
    }
    // The two end points, proposed through the middle of the extent along
    // its longer side.
    double x1 = xmin, y1 = 0.0, x2 = xmax, y2 = 0.0;
    if (xmax - xmin > ymax - ymin) {
        y1 = y2 = 0.5 * (ymin + ymax);
    } else {
        x1 = x2 = 0.5 * (xmin + xmax);
        y1 = ymin;
        y2 = ymax;
    }
    OPTDLG::GETP1P2(x1, y1, x2, y2);
    // Cancel gives four zeros: no trace.
    if (x1 == x2 && y1 == y2) return;
    traceX[0] = x1;
    traceY[0] = y1;
    traceX[1] = x2;
    traceY[1] = y2;
    traceX[2] = kEndMarker;
    traceY[2] = kEndMarker;
    count = 2;
}

}  // namespace TLV
