// The analytical solution of a verification project on its concentration
// map (the hook isodemo): the concentration contours of an instantaneous
// point source of mass M in a uniform flow, ellipses that move with the
// flow and widen with the dispersion, one per contour level, appended to
// the open contour line layer under the layer "analytical solution".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace GEOISOL {

// The arguments of ISODEMO.
struct IsodemoArguments {
    std::string_view layerFile;   // the open contour line layer
    double x0 = 0.0, y0 = 0.0;    // the source (m)
    float thickness = 0.0f;       // s (m)
    float mass = 0.0f;            // M
    float vx = 0.0f, vy = 0.0f;   // the flow (m/s); vy not 0: the diagonal case
    float porosity = 0.0f;        // n
    float alphaL = 0.0f;          // the longitudinal dispersivity (m)
    float ratio = 0.0f;           // transverse over longitudinal dispersivity
    float t = 0.0f;               // the time since the release (s)
    std::span<const float> levels;
};

// Asks whether to compare (not while ISOLINE_STATE.noQuestion is set; "no"
// writes nothing), then the layer element and per level F with 1e-5 <= F
// <= 1 below the peak the closed ellipse of x^2 / (4 DL t L) + y^2 / (4 DT
// t L) = 1 around the plume's centre (L = -ln(F / B)), value F, colour 2.
// Status 0, else the writer's with "isodemo" on the traceback.
void ISODEMO(const IsodemoArguments& arguments, int32_t& status);

}  // namespace GEOISOL
