/*
 * Traces one closed ellipse per usable contour level into an already open line layer. ISODEMO
 * first writes a layer element without points, then derives centre, peak and spread once and
 * builds every outline from them. Writer failures leave through one lambda, which raises a
 * negative status to 1 before the traceback entry.
 */
#include "isodemo.h"

#include <cmath>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isoline_state.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"

namespace GEOISOL {

void ISODEMO(const IsodemoArguments& a, int32_t& status) {
    status = 0;
    const bool en = INSTALL.language == 1;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isodemo");
    };
    // 1., 2.
    const double v = std::sqrt(static_cast<double>(a.vx) * a.vx + static_cast<double>(a.vy) * a.vy);
    if (!ISOLINE_STATE.noQuestion &&
        !TLV::DAFFIRM(en ? "Do you want to compare the result with the analytical solution"
                         : "Wollen Sie das Ergebnis mit der analytischen L\xF6sung vergleichen",
                      2))
        return;
    // 3.
    const std::string file(a.layerFile);
    int32_t zero = 0;
    TLV::ISOBLNWT(file, 0, zero, 0.0f, 0, 0, -1, en ? "analytical solution" : "analytische Lsg.", {}, {}, status);
    if (status != 0) return fail();
    // 4.
    const double t = a.t;
    const double DL = static_cast<double>(a.alphaL) * v, DT = static_cast<double>(a.ratio) * a.alphaL * v;
    const double xc = a.x0 + v * t, yc = a.y0;
    const double B = a.mass / (12.56636 * a.thickness * a.porosity * std::sqrt(DL * DT) * t);
    const double A = 4.0 * DL * t, Q = DT / DL;
    // Runs after the divisions by t and DL, so their infinite or NaN results go unused; the
    // negated tests also catch NaN. The layer element is already written here.
    if (!(t > 0.0) || !(DL > 0.0) || !(DT > 0.0)) return;
    // 5.
    for (const float F : a.levels) {
        if (F > 1.0f || F < 1e-5f) continue;
        const double L = -std::log(static_cast<double>(F) / B);
        if (!(L >= 1e-10)) continue;
        // J is the squared half axis along x. With H = 50 and K = 1 the upper arc runs from I =
        // -49 to 49, the loop stops at 50, and the lower arc goes from 48 back to -49.
        const double J = A * L, H = std::sqrt(J), K = H / 50.0;
        std::vector<double> x{xc - H}, y{yc};
        double I = -H + K;
        while (J - I * I > 1e-10) {
            x.push_back(xc + I);
            y.push_back(yc + std::sqrt(Q) * std::sqrt(J - I * I));
            I += K;
        }
        x.push_back(xc + H);
        y.push_back(yc);
        for (I -= 2.0 * K; J - I * I > 1e-10; I -= K) {
            x.push_back(xc + I);
            y.push_back(yc - std::sqrt(Q) * std::sqrt(J - I * I));
        }
        x.push_back(x.front());
        y.push_back(y.front());
        // The ellipse was built with the flow along +x, which this turns to about (-0.707, -0.707)
        // for any nonzero vy.
        if (a.vy != 0.0f) {
            for (size_t k = 0; k < x.size(); ++k) {
                const double px = x[k], py = y[k];
                x[k] = 2818.952392578125 - 0.7071604938271605 * px + 0.707 * py;
                y[k] = 6424.65234375 - 0.7071604938271605 * px - 0.707 * py;
            }
        }
        int32_t pen = 1;
        TLV::ISOBLNWT(file, static_cast<int32_t>(x.size()), pen, F, 2, 1, 0, " ", x, y, status);
        if (status != 0) return fail();
    }
    status = 0;
}

}  // namespace GEOISOL
