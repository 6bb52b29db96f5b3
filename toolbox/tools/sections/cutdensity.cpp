/*
 * Fills a vertical section with colours and patterns by density: a walk pass delivers rectangles
 * with one value each, a class scale turns the value into a fill, and each filled rectangle
 * becomes a closed polygon in the drawing's block. The scale comes from the project's own file,
 * else from one the user picks, and falls back to a default when fewer than two classes are read.
 * The pass runs first, so a section without records asks for no file.
 */
#include "cutdensity.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/base/caterror.h"
#include "cutmodel.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isord.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"

namespace SECTIONS {

namespace {

bool english() {
    return INSTALL.language == 1;
}

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

std::vector<DensityClass> densityClasses(std::span<const float> numbers, int32_t count) {
    std::vector<DensityClass> out;
    // Four numbers make a class and an incomplete last group is dropped: a count of 10 gives two
    // classes. The clamp keeps the count within the numbers passed.
    const auto k = static_cast<size_t>(std::clamp(count, 0, static_cast<int32_t>(numbers.size())) / 4);
    for (size_t j = 0; j < std::min<size_t>(k, 100); ++j)
        out.push_back({numbers[4 * j], numbers[4 * j + 1], numbers[4 * j + 2], numbers[4 * j + 3]});
    return out;
}

std::vector<DensityClass> defaultScale(float lo, float hi) {
    // Equal limits would leave no interval to interpolate in: 5 and 5 become 5 and 6.
    if (!(hi > lo)) hi = lo + 1.0f;
    return {{lo, 1.0f, 2.0f, 40.0f}, {hi, 2.0f, 40.0f, 40.0f}};
}

bool densityFill(std::span<const DensityClass> scale, float d, int32_t& colour, int32_t& pattern) {
    const size_t k = scale.size();
    // Written as a negated range test so that a NaN density is refused too.
    if (k < 2 || !(d >= scale.front().value && d <= scale.back().value)) return false;
    // The search expects ascending values and stops short of the last class, which only closes the
    // interval before it. With values 10, 20, 30, a density of 30 therefore belongs to the class
    // at 20.
    size_t j = k - 1;  // 1-based j from k - 1 down to 1: the largest with v(j) <= d
    while (j > 1 && !(scale[j - 1].value <= d)) --j;
    const DensityClass& c = scale[j - 1];
    const float next = scale[j].value;
    colour = static_cast<int32_t>(std::lround(c.colour));
    // The pattern runs linearly from p1 to p2 across the interval while the colour stays that of
    // the class: from 10 to 20 with p1 = 1 and p2 = 5, density 15 gives pattern 3. Equal
    // neighbouring values would divide by zero, hence t = 0.
    const double t = next != c.value ? (static_cast<double>(d) - c.value) / (next - c.value) : 0.0;
    pattern = static_cast<int32_t>(std::lround(c.p1 + (c.p2 - c.p1) * t));
    return pattern >= 1;
}

void drawDensityFills(SectionDrawing& d, const WalkInput& walk, const ElementIndex& index, int32_t& status) {
    status = 0;
    PassResult pass;
    walkPass(Pass::density, walk, index, d.offset, pass, status);
    if (status > 0 || pass.records.empty()) return;
    appendGroup(d.block, "rho", status);
    if (status > 0) return;
    std::string folder;
    if (!TLV::folderOf("geoout", folder, status)) return;
    const std::string isoline = folder + "isoline" + INSTALL.pathSeparator;
    std::string file = isoline + lower(FIXEDTEXT::trimRight(INSTALL.projectCode)) + ".czs";
    // With the error code, exists does not throw, and a failed check is told apart from a file
    // that is simply absent.
    std::error_code ec;
    const bool there = std::filesystem::exists(file, ec);
    if (ec) return fileMessage(20, file, status);
    if (!there) {
        std::string path = isoline, name, full;
        const std::vector<std::string> extensions = {"czs"};
        int32_t rc = 0;
        TLV::FILSELBX(false, path, name, extensions, 1, full, rc);
        if (rc == 130) return fileMessage(130, isoline, status);
        if (rc < 0 || FIXEDTEXT::isBlank(full)) return;
        file = FIXEDTEXT::trimRight(full);
    }
    // Room for 100 classes of four numbers, the most that densityClasses keeps.
    std::vector<float> numbers(400, 0.0f);
    int32_t count = 400;
    TLV::ISORD(file, numbers, count, status);
    if (status > 0) return;
    std::vector<DensityClass> scale = densityClasses(numbers, count);
    if (scale.size() < 2) {
        // The limits are taken in float, as densityFill later gets the values, so rounding cannot
        // push the smallest or largest record off the scale.
        float lo = 1.0e38f, hi = -1.0e38f;
        for (const CutRecord& r : pass.records) {
            lo = std::min(lo, static_cast<float>(r.value));
            hi = std::max(hi, static_cast<float>(r.value));
        }
        TLV::DAFFIRM(english() ? file + ": fewer than two classes, the default colour scale is used"
                               : file + ": weniger als zwei Klassen, die Standardfarbskala wird verwendet",
                     1);
        scale = defaultScale(lo, hi);
    }
    const double f = d.exaggeration, o = d.offset;
    for (const CutRecord& r : pass.records) {
        int32_t colour = 0, pattern = 0;
        if (!densityFill(scale, static_cast<float>(r.value), colour, pattern)) continue;
        // Five points because the first corner is repeated to close the outline; the offset shifts
        // x only, the exaggeration stretches y only.
        const std::array<double, 5> x = {o + r.from, o + r.to, o + r.to, o + r.from, o + r.from};
        const std::array<double, 5> y = {f * r.low, f * r.low, f * r.high, f * r.high, f * r.low};
        appendElement(d.block, 5, -pattern, -1.0e38f, colour, 0, 1, " ", x, y, status);
        if (status > 0) return;
    }
}

}  // namespace SECTIONS
