// The outline of a residual pit lake at its current level, from the lake's
// outline file "<name>.blh" in the folder "isoline" of the output folder
// (a line graphics file of area elements, the value of the first element
// that has one being the level it belongs to), rebuilt first from the
// lake's triangulation when it belongs to another level.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "hydrograph_graphics.h"
#include "linegraphics.h"
#include "engine/output/output_hooks.h"
#include "pit_lakes_internal.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

namespace {

constexpr int kMaxParts = 1000;
constexpr size_t kMaxVertices = 3276700;
constexpr size_t kElementPoints = 32767;

}  // namespace

void LAKEOUTLINE(std::string_view name, float level, LakeOutline& outline, int32_t& status) {
    status = 0;
    outline = LakeOutline{};
    // An outline of another level (or of none) is rebuilt for this level
    // from the lake's triangulation, with a tolerance of 0.05, then 20 and
    // 50 m; without a triangulation the file stays as it is.
    PITLAKES::OutlineRules rules;
    rules.owner = "outrsee";
    rules.retry = true;
    rules.reportMissingTri = false;
    rules.keepLevelless = false;
    rules.sayIncorrect = false;
    rules.keepWithoutTriangulation = true;
    PITLAKES::keepOutlineCurrent(name, level, rules, status);
    if (status != 0) return;
    std::string folder;
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status != 0) return CATERR("outrsee");
    folder = FIXEDTEXT::trimRight(folder);
    const char separator = INSTALL.pathSeparator;
    if (!folder.empty() && folder.back() == separator) folder.pop_back();
    const std::string path =
        folder + separator + "isoline" + separator + FIXEDTEXT::trimRight(name) + ".blh";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    // Every area element with points becomes a ring, clockwise for an outer
    // ring (first attribute 1 or more), else counter-clockwise.
    std::vector<double> x(kElementPoints), y(kElementPoints);
    LineElementHeader e;
    std::string file = path;
    bool levelSeen = false;
    float outlineLevel = 0.0f;
    bool overflowShown = false;
    for (;;) {
        ISOBLNRD(file, e, x, y, status);
        if (status != 0) return CATERR("outrsee");
        if (FIXEDTEXT::isBlank(file)) break;
        if (!levelSeen && e.value > -5.0e37f) {
            levelSeen = true;
            outlineLevel = e.value;
        }
        const size_t np = std::min(static_cast<size_t>(std::max(e.np, 0)), x.size());
        if (np == 0 || e.kind != 1) continue;
        if (static_cast<int>(outline.starts.size()) >= kMaxParts) {
            outline.tooManyParts = true;
            continue;
        }
        if (outline.x.size() + np > kMaxVertices) {
            if (!overflowShown) {
                const std::string line = std::string(INSTALL.language == 1 ? "Too much vertices for"
                                                                           : "Zu viele Vertices fuer") +
                                         " " + FIXEDTEXT::trimRight(name);
                CONSOLE::writeFree(line);
                CATLIN(line);
                overflowShown = true;
            }
            continue;
        }
        const double area = GEOAREA(static_cast<int32_t>(np), x, y);
        const bool clockwise = e.colour >= 1;
        const bool keep = (area >= 0.0) == clockwise;
        outline.starts.push_back(static_cast<int>(outline.x.size()));
        for (size_t i = 0; i < np; ++i) {
            const size_t at = keep ? i : np - 1 - i;
            outline.x.push_back(x[at]);
            outline.y.push_back(y[at]);
        }
    }
    // An outline of another level (or of none) that could not be rebuilt
    // is not this lake's now.
    outline.found = levelSeen && std::fabs(outlineLevel - level) < 0.1f;
    if (!outline.found) {
        outline.starts.clear();
        outline.x.clear();
        outline.y.clear();
        outline.tooManyParts = false;
    }
}
