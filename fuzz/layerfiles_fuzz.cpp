// The contour layer files of the measured-values tool on files of the
// input's bytes: the same bytes as the outer contours ("pts.con"), the inner
// contours (".cin"), the perturbation lines (".sto") and the pit contours
// (".res") of a points table of 12 points, read by the tool's readers in the
// order of its menu (ISORAPO, ISORAPI, ISORAPS, ISORAPR) and by the reduced
// outer contour reader (ISOHACO). Questions take their default answers.
//
// Properties: no sanitizer report and no hang; every reader ends with
// status 0 or a positive status after its message; the points, the table's
// and those the readers added, stay within their capacity, at coordinates
// a map can hold, each with a level a water can have or none (a magnitude
// above 5e37); every record of the contour and perturbation lists names
// points of the table; the files keep their bytes and nothing is written
// outside the project.
#include <array>
#include <cmath>
#include <vector>

#include "toolbox_fuzz_support.h"
#include "foundation/base/value_ranges.h"
#include "toolbox/tools/measured/isorap.h"

namespace {

constexpr int32_t kPoints = 40, kListCapacity = 400;

// The records of a list from its first position, each a header and that
// many indices of points 1 to count, ended by a header 0 within capacity.
bool listNamesPoints(const std::vector<int32_t>& list, int32_t count) {
    size_t at = 0;
    while (at < list.size() && list[at] != 0) {
        const int64_t n = std::llabs(static_cast<int64_t>(list[at]));
        if (at + 1 + static_cast<size_t>(n) > list.size()) return false;
        for (int64_t k = 1; k <= n; ++k) {
            const int32_t index = list[at + static_cast<size_t>(k)];
            if (index < 1 || index > count) return false;
        }
        at += 1 + static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginToolboxInput(16);
    const std::filesystem::path folder = FUZZ::folder() / "out";
    std::filesystem::create_directories(folder / "isoline");
    FUZZ::writeFile(FUZZ::folder() / "filname", "geoout " + folder.string() + "\n");
    for (const char* extension : {".con", ".cin", ".sto", ".res"})
        FUZZ::writeFile(folder / "isoline" / (std::string("pts") + extension), data, size);
    const auto before = FUZZ::filesBelow(FUZZ::folder());

    // A square of 100 m with points on its sides and inside it, some with
    // a level.
    std::vector<int32_t> number(kPoints, 0);
    std::vector<double> x(kPoints, 0.0), y(kPoints, 0.0);
    std::vector<float> value(kPoints, 1e38f);
    const std::array<std::array<double, 3>, 12> table = {{{0, 0, 90},
                                                          {100, 0, 1e38},
                                                          {100, 100, 1e38},
                                                          {0, 100, 80},
                                                          {50, 0, 1e38},
                                                          {50, 100, 1e38},
                                                          {30, 30, 85},
                                                          {60, 30, 1e38},
                                                          {45, 60, 1e38},
                                                          {0, 50, 1e38},
                                                          {100, 50, 95},
                                                          {75, 75, 1e38}}};
    for (size_t k = 0; k < table.size(); ++k) {
        number[k] = static_cast<int32_t>(k) + 1;
        x[k] = table[k][0];
        y[k] = table[k][1];
        value[k] = static_cast<float>(table[k][2]);
    }
    TLV::PointArrays points{number, x, y, value, static_cast<int32_t>(table.size()), kPoints, 0};
    std::vector<int32_t> contours(kListCapacity, 0), perturbations(kListCapacity, 0), work(kListCapacity, 0);
    std::vector<double> wx(2000, 0.0), wy(2000, 0.0);
    TLV::LayerLists contourLists{contours, work, kListCapacity, wx, wy};
    TLV::LayerLists perturbationLists{perturbations, work, kListCapacity, wx, wy};
    bool databaseOnly = false;

    int32_t statuses[5] = {};
    TLV::ISORAPO("pts", points, contourLists, databaseOnly, statuses[0]);
    TLV::ISORAPI("pts", points, contourLists, databaseOnly, statuses[1]);
    TLV::ISORAPS("pts", points, perturbationLists, databaseOnly, statuses[2]);
    TLV::ISORAPR("pts", points, contourLists, statuses[3]);
    std::vector<int32_t> reduced(kListCapacity, 0);
    TLV::LayerLists reducedLists{reduced, work, kListCapacity, wx, wy};
    TLV::ISOHACO("pts", points, reducedLists, statuses[4]);
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr)
        std::fprintf(stderr, "statuses %d %d %d %d %d, points %d, added %d\n", statuses[0], statuses[1], statuses[2],
                     statuses[3], statuses[4], points.count, points.added);

    for (const int32_t status : statuses) FUZZ_CHECK(status >= 0);
    FUZZ_CHECK(points.count >= static_cast<int32_t>(table.size()) && points.count <= kPoints);
    for (int32_t k = 0; k < points.count; ++k) {
        const size_t p = static_cast<size_t>(k);
        FUZZ_CHECK(INRANGE(x[p], kCoordinateRange) && INRANGE(y[p], kCoordinateRange));
        FUZZ_CHECK(std::isfinite(value[p]) && (INRANGE(value[p], kHeadRange) || std::fabs(value[p]) > 5e37f));
    }
    FUZZ_CHECK(listNamesPoints(contours, points.count));
    FUZZ_CHECK(listNamesPoints(perturbations, points.count));
    FUZZ_CHECK(listNamesPoints(reduced, points.count));
    FUZZ_CHECK(FUZZ::unchanged(before));
    FUZZ_CHECK(FUZZ::nothingOutsideTheProject());
    FUZZ::endToolboxInput();
    return 0;
}
