// The triangle files of a triangulated survey on a file of the input's
// bytes ("lake.tr1"): the reader that both programs share
// (LAKEFILES::readTriangulation) and the section's lake-bed reader, which
// takes it with the lake's points table (a fixed one of 12 points).
//
// Properties: no sanitizer report and no hang; a file read has a count of
// triangles from 0 to its lines and as many corner and neighbour triples;
// the lake bed read holds only triangles whose corners name points of the
// table (1 to the point count); the files keep their bytes and nothing is
// written outside the project.
#include "toolbox_fuzz_support.h"
#include "foundation/formats/lake_files_layout.h"
#include "toolbox/tools/sections/cutnotes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginToolboxInput(16);
    const std::filesystem::path triangles = FUZZ::folder() / "lake.tr1", points = FUZZ::folder() / "lake.dbf";
    FUZZ::writeFile(triangles, data, size);
    std::vector<std::vector<std::string>> rows;
    for (int p = 1; p <= 12; ++p)
        rows.push_back({std::to_string(p), std::to_string(4590000 + 10 * (p % 4)), std::to_string(5710000 + 10 * (p / 4)),
                        std::to_string(90 + p % 3), ""});
    FUZZ::writeFile(points, FUZZ::dbaseTable({{"punkt", 4}, {"x", 12}, {"y", 12}, {"z", 7}, {"del", 1}}, rows));
    const auto before = FUZZ::filesBelow(FUZZ::folder());

    LAKEFILES::Triangulation t;
    const LAKEFILES::TriangulationRead read = LAKEFILES::readTriangulation(triangles.string(), t);
    if (read == LAKEFILES::TriangulationRead::kRead) {
        FUZZ_CHECK(t.head[0] >= 0);
        FUZZ_CHECK(t.corners.size() == static_cast<size_t>(t.head[0]) && t.neighbours.size() == t.corners.size());
        FUZZ_CHECK(t.corners.size() <= size + 1);
    }
    SECTIONS::LakeBed bed;
    int32_t status = 0;
    SECTIONS::readLakeBed(points.string(), triangles.string(), 1000, bed, status);
    FUZZ_CHECK(status >= 0);
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr)
        std::fprintf(stderr, "read %d, status %d\n", static_cast<int>(read), status);
    if (status == 0) {
        FUZZ_CHECK(bed.triangles.size() % 3 == 0);
        for (const int32_t corner : bed.triangles)
            FUZZ_CHECK(corner >= 1 && corner <= static_cast<int32_t>(bed.x.size()));
    }
    FUZZ_CHECK(FUZZ::unchanged(before));
    FUZZ_CHECK(FUZZ::nothingOutsideTheProject());
    FUZZ::endToolboxInput();
    return 0;
}
