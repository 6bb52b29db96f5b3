// The path-line overlay of a contour map: the path lines as the run saves
// them at the map's time (walk_layout.h), drawn as the tool box draws them
// from the saved walk (particle_paths.h).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/contours/contour_options.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/walk_layout.h"
#include "foundation/utilities/geoutil.h"
#include "linegraphics.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "overlay_layer.h"
#include "foundation/contours/particle_paths.h"
#include "foundation/base/routine.h"
#include "foundation/register/stepresults.h"

namespace {

// The walk of the marks reached, as the run saves it.
WALKLAYOUT::Walk savedWalk(std::span<const double> points, std::span<const float> times, int32_t nv, int32_t np,
                           int32_t marks, int32_t ns) {
    const bool calendar = MODEL_TIME.timeUnit == 6;
    std::vector<double> column(static_cast<size_t>(ns));
    std::vector<double> both(2 * static_cast<size_t>(ns));
    for (int32_t s = 0; s < ns; ++s) {
        both[static_cast<size_t>(s)] = times[static_cast<size_t>(s)];
        // The source keeps its second column marks entries after the first, the packed copy only
        // ns entries after it. With marks 10 and ns 3, times[10] to times[12] land in both[3] to
        // both[5], so no gap is left for marks not reached.
        both[static_cast<size_t>(ns + s)] = times[static_cast<size_t>(marks + s)];
        column[static_cast<size_t>(s)] = both[static_cast<size_t>(s)];
    }
    const std::vector<float> copy = WALKLAYOUT::savedCopy(points, nv, np, ns, column, calendar, MODEL_REFERENCE_DATE);
    // The single-precision copy is widened back to double for walkOf, so the walk carries the
    // rounding of the saved form and not the full precision of points.
    const std::vector<double> widened(copy.begin(), copy.end());
    return WALKLAYOUT::walkOf(widened, WALKLAYOUT::kSavedColumns, np, ns, both, ns, calendar, MODEL_REFERENCE_DATE);
}

}  // namespace

void ISOWALK(ContourJobData& job, int32_t& status) {
    status = 0;
    // A step can report failure while status is still 0 or negative; 4 then makes sure the caller
    // sees a positive status.
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isowalk");
    };
    // Declared outside the binding's block because overlay.walk points to it until the drawing is
    // done, while points and times are used only inside the block.
    WALKLAYOUT::Walk walk;
    {
        MEMORYMOD::Binding bind(status);
        const auto points = bind.view<const double>(ARR::walpoint);
        const auto times = bind.view<const float>(ARR::waltim);
        const MEMORYMOD::Extents pe = bind.extents(ARR::walpoint);
        const MEMORYMOD::Extents te = bind.extents(ARR::waltim);
        if (!bind.ok()) return fail();
        const int32_t nv = std::max(pe[0], 1), np = std::max(pe[1], 0);
        const int32_t marks = std::max(te[0], 0);
        // The marks reached.
        const int32_t ns = std::clamp(PARTICLE_COUNTS.timeMark > 0 ? PARTICLE_COUNTS.timeMark : std::max(pe[2], 1), 0,
                                      std::min(std::max(pe[2], 1), marks));
        // Having nothing to draw is no failure: the routine leaves before any layer is set up. The
        // size test covers savedWalk, which reads times up to index marks + ns - 1. With timeMark
        // 0, pe[2] 12 and marks 10, ns is 10.
        if (ns < 1 || np < 1 || times.size() < 2 * static_cast<size_t>(marks)) return;
        walk = savedWalk(points, times, nv, np, marks, ns);
    }
    const ContourOptions& o = *job.options;
    PARTICLEPATHS::PathOverlay overlay;
    overlay.walk = &walk;
    overlay.shown = [&](int32_t r, int32_t layer) { return job.selection.selected(r, layer); };
    // Maps layer s of record r to a main layer by integer division; an r outside 1 to
    // kMagnifierRecords leaves s unchanged. With kteil 3 and k1 2, layers 1 to 3 give 2 and layer
    // 4 gives 3. The lower bound of 1 avoids a division by zero.
    overlay.mainLayer = [](int32_t r, int32_t s) {
        if (r < 1 || r > kMagnifierRecords) return s;
        const MagnifierRecord& g = MAGNIFIERS.record[static_cast<size_t>(r)];
        return (s - 1) / std::max(g.kteil, 1) + g.k1;
    };
    // The point spacing of the map's extent, as the tool box takes it.
    overlay.spacing = std::fabs(job.xmax - job.xmin) <= 400.0 && std::fabs(job.ymax - job.ymin) <= 400.0 ? 0.1 : 0.5;
    overlay.pathColour = o.pathColour;
    overlay.withTime = o.pathLabelTime;
    overlay.withDate = o.pathLabelDate;
    overlay.timeUnit = MODEL_TIME.timeUnit;
    overlay.dateOf = [](double t) {
        std::string d(10, ' ');
        double absolute = MODEL_REFERENCE_DATE + t + 0.5;
        GEODAD(d, absolute, 2);
        return d;
    };
    OverlayLayer layer(job.tempFolder + INSTALL.pathSeparator + "jso.wlk", false);
    const bool english = INSTALL.language == 1;
    const bool drawn = PARTICLEPATHS::drawPathLines(
        overlay, [&](int32_t count, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
                     std::string_view text, std::span<const double> x, std::span<const double> y) {
            // Requested before every element, but the layer writes the title only the first time,
            // so a map without path lines gets no title either. A failed title skips the element.
            return layer.title(FIXEDTEXT::fit(english ? "path lines" : "Bahnlinien", 24), status) &&
                   layer.element(count, pen, value, colour, style, kind, text, x.data(), y.data(), status);
        });
    if (!drawn || !layer.close(status)) return fail();
    // The layer counts a negative status as success, so one may be left here; callers get 0.
    status = 0;
}
