#include "geofiltr.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/safefile.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "measured_tools.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace TLV {

void GEOFILTR(std::string_view inputName, std::string_view outputName, int32_t& status) {
    status = 0;
    const std::string input = FIXEDTEXT::trimRight(inputName), output = FIXEDTEXT::trimRight(outputName);
    auto fail = [&](int32_t number, const std::string& file) {
        pathMessage("ORVANTIE", number, file, status);
        CATERR("geofiltr");
    };
    std::error_code ec;
    const bool exists = std::filesystem::exists(input, ec);
    if (ec) return fail(20, input);
    // Without an input the output of an earlier filter goes.
    if (!exists) {
        if (std::filesystem::exists(output, ec)) std::filesystem::remove(output, ec);
        if (ec) return fail(30, output);
        return;
    }
    std::ifstream in(input, std::ios::binary);
    if (!in) return fail(20, input);
    // Written beside the output and put in place when complete.
    SAFEFILE::Replacement out;
    if (!SAFEFILE::begin(output, false, out)) return fail(30, output);
    std::FILE* const file = UNITS::handle(out.unit);
    std::string line;
    int64_t number = 0, cut = 0;
    bool written = true;
    while (written && std::getline(in, line)) {
        ++number;
        if (line.size() > kFilterLine) {
            if (cut == 0) cut = number;
            line.resize(kFilterLine);
        }
        const size_t cr = line.find('\r');
        if (cr != std::string::npos) line[cr] = ' ';
        const std::string text = FIXEDTEXT::trimRight(line) + '\n';
        written = SAFEFILE::putBytes(file, text.data(), text.size());
    }
    if (!written || in.bad() || !SAFEFILE::commit(out)) {
        SAFEFILE::discard(out);
        return fail(30, output);
    }
    if (cut > 0)
        DAFFIRM(english() ? input + ": line " + std::to_string(cut) + " is longer than 512 characters and was cut"
                          : input + ": Zeile " + std::to_string(cut) + " ist l\xE4nger als 512 Zeichen und wurde gek\xFCrzt",
                1);
}

void ISOFIT(std::span<const double, 4> x, std::span<const double, 4> y, double h, double q, std::span<double> ox,
            std::span<double> oy, int32_t& n, int32_t& status) {
    status = 0;
    const bool p0 = x[0] > -5.0e37, p3 = x[3] > -5.0e37;
    const double l = x[2] - x[1], m = y[2] - y[1];
    const double L12 = std::hypot(l, m);
    const double L01 = p0 ? std::hypot(x[1] - x[0], y[1] - y[0]) : 1.0e38;
    const double L23 = p3 ? std::hypot(x[3] - x[2], y[3] - y[2]) : 1.0e38;
    if (std::max(h, 10.0) >= std::min({L12, L01, L23})) {
        ox[0] = x[1];
        oy[0] = y[1];
        ox[1] = x[2];
        oy[1] = y[2];
        n = 2;
        return;
    }
    const int32_t k = std::min(99, static_cast<int32_t>(std::lround(L12 / h)));
    const double a = 1.0 / k;
    double w = 0.0, e = 0.0;
    if (p0) {
        const double tx = l / L12 + (x[1] - x[0]) / L01, ty = m / L12 + (y[1] - y[0]) / L01;
        const double d = l * tx + m * ty;
        w = std::fabs(d) > 1e-25 ? (l * ty - m * tx) / d : 0.0;
    }
    if (p3) {
        const double tx = -l / L12 - (x[3] - x[2]) / L23, ty = -m / L12 - (y[3] - y[2]) / L23;
        const double b = l * tx + m * ty;
        e = std::fabs(b) > 1e-25 ? (l * ty - m * tx) / b : 0.0;
    }
    std::vector<double> f(static_cast<size_t>(k), 0.0);
    double K = 0.0;
    for (int32_t j = 1; j < k; ++j) {
        const double s = j * a;
        f[static_cast<size_t>(j)] = s * (w + s * (s * (w + e) - 2.0 * w - e));
        K = std::max(K, std::fabs(f[static_cast<size_t>(j)]));
    }
    if (q < L12 * K)
        for (double& v : f) v *= q / (L12 * K);
    ox[0] = x[1];
    oy[0] = y[1];
    for (int32_t j = 1; j < k; ++j) {
        const double s = j * a, fj = f[static_cast<size_t>(j)];
        ox[static_cast<size_t>(j)] = x[1] + s * l - m * fj;
        oy[static_cast<size_t>(j)] = y[1] + s * m + l * fj;
    }
    ox[static_cast<size_t>(k)] = x[2];
    oy[static_cast<size_t>(k)] = y[2];
    n = k + 1;
}

void ISOSPL3(std::string_view tableName, std::span<double> x, std::span<double> y, int32_t capacity, int32_t& status) {
    status = 0;
    const std::string name = FIXEDTEXT::trimRight(tableName);
    std::string geoout, geotmp;
    if (!folderOf("geoout", geoout, status) || !folderOf("geotmp", geotmp, status)) {
        CATERR("isospl3");
        return;
    }
    const std::string boundary = geotmp + name + ".bln";
    std::error_code ec;
    const bool append = std::filesystem::exists(boundary, ec);
    if (ec) {
        pathMessage("ORVANTIE", 30, boundary, status);
        CATERR("isospl3");
        return;
    }
    struct Source {
        const char* ext;
        const char* target;
        bool boundaryLayer;
    };
    const Source sources[] = {{".bln", ".bln", true}, {".con", ".bln", true}, {".cin", ".bln", true},
                              {".res", ".res", false}, {".wlk", ".wlk", false}, {".top", ".top", false}};
    std::string written;  // the layer written last
    int32_t elements = 0;
    const std::span<double> px = x.first(static_cast<size_t>(std::min<int64_t>(capacity, static_cast<int64_t>(x.size()))));
    const std::span<double> py = y.first(static_cast<size_t>(std::min<int64_t>(capacity, static_cast<int64_t>(y.size()))));
    auto put = [&](const std::string& target, bool appendIt, int32_t np, int32_t pen, float value, int32_t first,
                   int32_t second, int32_t kind, std::string_view text, std::span<const double> ex,
                   std::span<const double> ey) {
        if (appendIt) {
            ISOBLNAP(target, np, pen, value, first, second, kind, text, ex, ey, status);
        } else {
            ISOBLNWT(target, np, pen, value, first, second, kind, text, ex, ey, status);
        }
        return status == 0;
    };
    for (const Source& s : sources) {
        const std::string source = geoout + "isoline/" + name + s.ext, target = geotmp + name + s.target;
        const bool appendIt = s.boundaryLayer && append;
        if (!s.boundaryLayer) elements = 0;
        std::string file = source;
        for (;;) {
            int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
            float value = 0.0f;
            std::string text;
            ISOBLNRD(file, np, pen, value, first, second, kind, text, px, py, status);
            if (status > 0) {
                CATERR("isospl3");
                return;
            }
            if (FIXEDTEXT::isBlank(file)) break;
            const std::string layer = std::string(s.ext) == ".con" ? (english() ? "Contour" : "Kontur")
                                                                   : FIXEDTEXT::trimRight(BLOCK.layer);
            if (!layer.empty() && layer != written) {
                int32_t p0 = 0;
                if (!put(target, appendIt, 0, p0, 0.0f, 0, 0, -1, layer, {}, {})) break;
                written = layer;
            }
            if (np <= 0) continue;
            if (!put(target, appendIt, np, pen, value, first, second, kind, text,
                     std::span<const double>(px.data(), static_cast<size_t>(np)),
                     std::span<const double>(py.data(), static_cast<size_t>(np))))
                break;
            ++elements;
        }
        if (status > 0) {
            CATERR("isospl3");
            return;
        }
        const bool closeNow = !s.boundaryLayer || std::string(s.ext) == ".cin";
        if (closeNow && elements > 0) {
            int32_t p0 = 0;
            if (!put(target, s.boundaryLayer && append, 0, p0, 0.0f, 0, 0, 0, " ", {}, {})) {
                CATERR("isospl3");
                return;
            }
        }
        if (closeNow) elements = 0;
    }
}

}  // namespace TLV
