// The particle positions of an output time, saved for the tool box.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/walk_layout.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "output.h"
#include "output_internal.h"
#include "output_savedrun.h"
#include "foundation/base/routine.h"
#include "foundation/register/stepresults.h"
#include "foundation/base/utilit90.h"

bool particleDumpFolder(std::string& folder, int32_t& status) {
    int32_t sp = 0, blk = 0;
    FILENAME("geosav", folder, sp, blk, status);
    if (status != 0) return false;
    folder = FIXEDTEXT::trimRight(folder);
    if (folder == "dummy") {
        folder.clear();
        return true;
    }
    const char separator = INSTALL.pathSeparator;
    if (folder.empty() || folder.back() != separator) folder += separator;
    folder += std::string("save") + separator;
    return true;
}

std::string particleDumpLabel(float t) {
    return SAVEDRUN::timeLabel(t);
}

void OUTWALK(int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("outwalk"); };
    // 1., 2. The path-line points and their dimensions.
    const int32_t points = MEMNR(ARR::walpoint);
    if (points == 0) return;
    int32_t length = 0, d1 = 0, NP = 0, NM = 0, d4 = 0;
    MEMDIM(points, length, d1, NP, NM, d4, status);
    if (status != 0) return fail();
    const int32_t k = PARTICLE_COUNTS.timeMark;
    // 3. The save folder; "dummy" saves nothing.
    std::string folder;
    if (!particleDumpFolder(folder, status)) return fail();
    if (folder.empty()) return;
    // 4. The label of the output time (that of the saved run's other dumps
    // of the time, under which a restart looks for them) and the two files.
    const std::string label = particleDumpLabel(static_cast<float>(currentOutputTime()));
    const std::string positions = folder + timeFileName("wa", label);
    const std::string second = folder + timeFileName(k == 0 ? "wr" : "wt", label);

    if (k == 0) {
        // 5. The random-walk particles (5 x particles): a single-precision
        // copy whose fifth value carries the four bytes of the integer
        // volume of creation, as the particle record holds it.
        std::vector<double> all(static_cast<size_t>(d1) * static_cast<size_t>(NP) * static_cast<size_t>(std::max(NM, 1)));
        MEMRDD(points, all, status);
        if (status != 0) return fail();
        all.resize(static_cast<size_t>(d1) * static_cast<size_t>(NP));
        std::vector<float> copy(all.size());
        for (size_t j = 0; j < all.size(); ++j) {
            if (d1 == 5 && j % 5 == 4) {
                const int32_t origin = static_cast<int32_t>(all[j]);
                std::memcpy(&copy[j], &origin, sizeof origin);
            } else {
                copy[j] = static_cast<float>(all[j]);
            }
        }
        int32_t index = 0;
        MEMDEF(ARR::walpoin, MEMORYMOD::kReal, 4, d1, NP, 0, 0, index, status);
        if (status == 0) MEMWTR(index, copy, status);
        if (status == 0) MEMOUTB2(index, ARR::walpoin, 1, d1, 1, NP, positions, status);
        int32_t deleted = 0;
        if (index != 0) MEMDEL(MEMORYMOD::required(ARR::walpoin, deleted), deleted);
        if (status == 0) status = deleted;
        if (status != 0) return fail();
    } else {
        // 6. The points of the time marks reached, in single precision,
        // each point's start in a run with dates as the day that holds it.
        std::vector<double> all(static_cast<size_t>(d1) * static_cast<size_t>(NP) * static_cast<size_t>(NM));
        MEMRDD(points, all, status);
        if (status != 0) return fail();
        const int32_t marks = std::min(k, NM);
        std::vector<float> column(static_cast<size_t>(marks), 0.0f);
        MEMRR2(MEMORYMOD::required(ARR::waltim, status), column, 1, marks, 1, 1, status);
        if (status != 0) return fail();
        const std::vector<double> times(column.begin(), column.end());
        const std::vector<float> reached =
            WALKLAYOUT::savedCopy(all, d1, NP, marks, times, MODEL_TIME.timeUnit == 6, MODEL_REFERENCE_DATE);
        int32_t index = 0;
        MEMDEF(ARR::walpoin, MEMORYMOD::kReal, 4, 5, NP, marks, 0, index, status);
        if (status == 0) MEMWTR(index, reached, status);
        if (status == 0) MEMOUTB3(index, ARR::walpoin, 1, 5, 1, NP, 1, marks, positions, status);
        int32_t deleted = 0;
        if (index != 0) MEMDEL(MEMORYMOD::required(ARR::walpoin, deleted), deleted);
        if (status == 0) status = deleted;
        if (status != 0) return fail();
    }
    // 7. The first file's message.
    OUTPUTWORK::pathMessage("OUTPUT", 50, positions, status);
    if (status != 0) return fail();
    // 8. The random-walk particles or the time-mark table.
    if (k == 0) {
        MEMOUTB2(MEMORYMOD::required(ARR::rwapoint, status), ARR::rwapoin, 1, 10, 1,
                 PARTICLE_COUNTS.randomWalkParticles, second, status);
    } else {
        MEMOUTB2(MEMORYMOD::required(ARR::waltim, status), ARR::waltimer, 1, k, 1, 2, second, status);
    }
    if (status != 0) return fail();
    // 9. Its message.
    OUTPUTWORK::pathMessage("OUTPUT", 50, second, status);
    if (status != 0) fail();
}
