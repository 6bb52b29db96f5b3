// The contour output driver: one contour map for one topic of the
// contour-output mask at the current output time.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/input/contour_jobs.h"
#include "contour_state.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "isolines.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "engine/output/output_topology.h"
#include "foundation/base/routine.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"

void GEOISOLIN(ContourJob& topic, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("geoisoli");
    };
    // 1. The output folder isoline; it is made when missing, so that the
    // options file and the maps of the first job have their folder.
    std::string folder;
    if (!SUBBLDWORK::listingFolder("isoline", folder, status)) return fail();
    {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    // 2-3. The output file name.
    const std::string name = contourMapName(topic, static_cast<float>(currentOutputTime()));
    ContourJobData job;
    job.topic = &topic;
    // A name of the mask that leaves the folder isoline writes nothing.
    std::string inside;
    if (!PATHINFOLDER(folder, name + ".lin", inside, status)) return fail();
    job.outputName = folder + name + ".lin";

    // 4. The topology table: built when missing, anew when parameters change
    // in time.
    buildTopologyTable(MEMNR(ARR::pavstp) != 0, status);
    if (status > 0) return fail();
    // 5. The model extent and the window.
    AREABOPN("isomax", status);
    if (status > 0) return fail();
    {
        MEMORYMOD::Binding bind(status);
        const auto topology = bind.view<const float>(ARR::topology);
        int32_t maxLayer = 0;
        if (bind.ok())
            ISOMAX(topology, job.maxRefinement, job.maxColumn, job.maxRow, maxLayer, job.xmin, job.xmax, job.ymin,
                   job.ymax, status);
        if (status <= 0) {
            if (topic.xMin == topic.xMax) {
                topic.xMin = static_cast<float>(job.xmin);
                topic.xMax = static_cast<float>(job.xmax);
            }
            if (topic.yMin == topic.yMax) {
                topic.yMin = static_cast<float>(job.ymin);
                topic.yMax = static_cast<float>(job.ymax);
            }
            // A window beside the model (a maximum given with its minimum
            // left blank, which takes 0) draws nothing of it: said, and the
            // map is written as asked.
            if (topic.xMax < job.xmin || topic.xMin > job.xmax || topic.yMax < job.ymin || topic.yMin > job.ymax) {
                CatValues v;
                v.r(topic.xMin).r(topic.xMax).r(topic.yMin).r(topic.yMax);
                v.r(static_cast<float>(job.xmin)).r(static_cast<float>(job.xmax));
                v.r(static_cast<float>(job.ymin)).r(static_cast<float>(job.ymax));
                v.a(FIXEDTEXT::fit(name, 64), 64);
                int32_t warning = 0;
                CATMESS("GEOISOL", 210, v, warning);
            }
            // Doubles, as the tool box keeps the window (the reals widen
            // exactly).
            const std::array<double, 4> limits = {topic.xMin, topic.xMax, topic.yMin, topic.yMax};
            int32_t index = 0;
            MEMDEF(ARR::limits, MEMORYMOD::kDouble, 8, 4, 0, 0, 0, index, status);
            if (status <= 0) MEMWTD(index, limits, status);
        }
        int32_t closing = 0;
        AREABCLS("isomax", closing);
        if (status > 0) return fail();
    }
    // 6-8. The work arrays of the job.
    CONTOUR_STATE.overlaysNewJob = true;
    AREABOPN("geoisol", status);
    if (status > 0) return fail();
    auto closeJob = [&] {
        int32_t closing = 0;
        AREABCLS("geoisol", closing);
    };
    {
        const std::span<float> topology = MEMORYMOD::lockView<float>(ARR::topology, status);
        if (status > 0) {
            closeJob();
            return fail();
        }
        const int64_t n = static_cast<int64_t>(topology.size() / 14);
        job.topology = topology;
        job.gridX = SUBBLDWORK::chunk<double>(CONTOUR::kGridLineCapacity);
        job.gridY = SUBBLDWORK::chunk<double>(CONTOUR::kGridLineCapacity);
        job.cellValues = SUBBLDWORK::chunk<float>(n);
        job.cellBottoms = SUBBLDWORK::chunk<float>(n);
        const int64_t tableEntries =
            (4 * static_cast<int64_t>(job.maxRefinement + 1) * job.maxColumn * job.maxRow + 28) / 4;
        job.cellTable = SUBBLDWORK::chunk<float>(tableEntries);
        job.cells = SUBBLDWORK::chunk<CellRecord>(n);
        job.geometry = SUBBLDWORK::chunk<CellGeometry>(n);
        // The graphic block (10,000,000 slots in x and y) holds the map only
        // for its graphic file: it is taken when the topic asks for that.
        if (topic.graphic == 1) {
            job.blockX = SUBBLDWORK::chunk<double>(CONTOUR::kGraphicSlots);
            job.blockY = SUBBLDWORK::chunk<double>(CONTOUR::kGraphicSlots);
        }
        if (!AREA::enoughSpace("GEOISOL", 10, status)) {
            closeJob();
            return fail();
        }
        // 9. The contour job.
        CONTOUR_STATE.tracingNewJob = true;
        ISOIPR(job, status);
    }
    if (status > 0) {
        closeJob();
        return fail();
    }
    AREABCLS("geoisol", status);
    if (status > 0) return fail();
}
