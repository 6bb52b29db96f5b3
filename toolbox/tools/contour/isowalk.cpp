/*
 * Draws the path lines of a random-walk run into a line file for the contour map. The function
 * paths checks the arrays, chooses the point spacing and the scale, and describes the run to
 * PARTICLEPATHS::drawPathLines through an overlay of values and callbacks. The line elements come
 * back through one more callback, which writes them with ISOBLNWT and puts the title before the
 * first. Without any element no file is started.
 */
#include "isowalk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "geoisol.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isomax.h"
#include "foundation/store/memory.h"
#include "foundation/contours/particle_paths.h"
#include "foundation/base/routine.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/formats/walk_layout.h"
#include "toolbox/base/tlv_files.h"

namespace GEOISOL {

namespace {

void paths(const IsowalkArguments& a, int32_t& status) {
    status = 0;
    static const LayerTable none;
    const LayerTable& layers = a.layerSelection != nullptr ? *a.layerSelection : none;
    const int32_t nv = a.nv, np = a.np, ns = a.nsteps;
    if (nv < 3 || np < 1 || ns < 1) return;
    // The walk needs nv values for each particle at each step and two time values per step.
    // Shorter arrays end the call with status 0 and nothing drawn.
    if (a.walpoint.size() < static_cast<size_t>(nv) * static_cast<size_t>(np) * static_cast<size_t>(ns) ||
        a.waltim.size() < 2 * static_cast<size_t>(ns))
        return;
    // Ensures a positive status, abandons a line file left open and adds the name to the
    // traceback. The other returns before it count as nothing to draw, not as errors.
    auto fail = [&] {
        if (status <= 0) status = 1;
        if (TLV::lineFileOpen()) TLV::abandonLineFile();
        CATERR("isowalk");
    };
    // 2. The layer and the map extent.
    std::string tmp;
    if (!TLV::folderOf("geotmp", tmp, status)) return fail();
    const std::string name = tmp + "iso.wlk";
    double h = 0.1;
    if (const int32_t limits = MEMNR(ARR::limits); limits != 0) {
        std::vector<double> window(4, 0.0);
        MEMRDD(limits, window, status);
        if (status > 0) return fail();
        // The finer spacing needs both extents within 400: a window of 300 by 500 gets 0.5.
        // Without stored limits it stays at 0.1.
        h = std::fabs(window[0] - window[1]) <= 400.0 && std::fabs(window[2] - window[3]) <= 400.0 ? 0.1 : 0.5;
    }
    // 3. The map in centimetres.
    const double scale = EXTENT.cmOutput == 2 ? 100.0 : 1.0;
    // Placed after the window rule because it overrides it: a map in centimetres gets 0.1 whatever
    // its extent.
    if (scale != 1.0) h = 0.1;
    // The walk with each particle's own start.
    const std::vector<double> times(a.waltim.begin(), a.waltim.begin() + 2 * static_cast<std::ptrdiff_t>(ns));
    const WALKLAYOUT::Walk walk = WALKLAYOUT::walkOf(a.walpoint, nv, np, ns, times, ns, a.calendar, a.reference);
    PARTICLEPATHS::PathOverlay overlay;
    // The overlay keeps a pointer to walk, and its callbacks refer to locals of this function, so
    // it must not outlive this call.
    overlay.walk = &walk;
    // The callback receives the refinement first, but selected takes the layer first.
    overlay.shown = [&](int32_t r, int32_t layer) { return layers.selected(layer, r); };
    overlay.mainLayer = [](int32_t r, int32_t s) {
        const Refinement g = refinement(r);
        // Maps a layer of a refined grid to its main layer. With a factor of 2 and mg1 = 3, s = 1
        // and 2 give 3, and s = 3 and 4 give 4. The max avoids a division by zero.
        return (s - 1) / std::max(g.layerFactor, 1) + g.mg1;
    };
    overlay.spacing = h;
    overlay.scale = scale;
    overlay.pathColour = a.pathColour;
    overlay.withTime = a.withTime;
    overlay.withDate = a.withDate;
    overlay.timeUnit = TOOLSTATE.timeUnit;
    overlay.dateOf = [&](double t) {
        std::string d(10, ' ');
        double absolute = a.reference + t + 0.5;
        GEODAD(d, absolute, 2);
        return d;
    };
    bool titled = false;
    const bool drawn = PARTICLEPATHS::drawPathLines(
        overlay, [&](int32_t count, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
                     std::string_view text, std::span<const double> x, std::span<const double> y) {
            int32_t zero = 0;
            if (!titled) {
                TLV::ISOBLNWT(name, 0, zero, 0.0f, 0, 0, -1,
                              FIXEDTEXT::fit(INSTALL.language == 1 ? "Path lines" : "Bahnlinien", 24), {}, {}, status);
                // False reports the failed write to drawPathLines, while the writer's code stays
                // in status, captured by reference, for fail to keep.
                if (status != 0) return false;
                titled = true;
            }
            int32_t p = pen;
            TLV::ISOBLNWT(name, count, p, value, colour, style, kind, text, x, y, status);
            return status == 0;
        });
    if (!drawn) return fail();
    // 10.
    if (titled) {
        int32_t zero = 0;
        // A blank name with no points and kind 0 ends the file; it is skipped when no title was
        // written, as then none was begun.
        TLV::ISOBLNWT(" ", 0, zero, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status != 0) return fail();
    }
    status = 0;
}

}  // namespace

void ISOWALK(const IsowalkArguments& arguments, int32_t& status) {
    paths(arguments, status);
}

}  // namespace GEOISOL
