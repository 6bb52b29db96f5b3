// Transport section and coupling geometry: which volumes take part in the
// transport, the mean discharge through every volume and the face
// thickness of every coupling.
#include <algorithm>
#include <cmath>

#include "foundation/base/caterror.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "engine/modelbuild/subbld_work.h"
#include "transport_kernels.h"

namespace TRANSPORT {

// Checks the neighbour lists before they are used as indices. A volume has eight integers: the
// first entry in divindex (from 1), six counts by direction, and the number of its first coupling
// (from 1). For example, start 11, six counts of 1 and first coupling 5 need 16 entries in
// divindex and, if its first three neighbours are volumes, k of at least 7.
bool neighbourStructureFits(std::span<const int32_t> divindst, std::span<const int32_t> divindex, int32_t n,
                            int32_t k) {
    if (n < 0 || divindst.size() < 8 * static_cast<size_t>(n)) return false;
    const int64_t entries = static_cast<int64_t>(divindex.size());
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t* rec = divindst.data() + 8 * static_cast<size_t>(i - 1);
        int64_t count = 0;
        for (int32_t d = 1; d <= 6; ++d) {
            // A negative count is refused at once, since in the sum it could cancel out a positive
            // one.
            if (rec[d] < 0) return false;
            count += rec[d];
        }
        // A volume without neighbours passes whatever its start and coupling number hold, as
        // neither leads to an entry.
        if (count == 0) continue;
        if (rec[0] < 1 || rec[0] - 1 + count > entries) return false;
        int64_t owned = 0;
        for (int64_t p = 0; p < count; ++p) {
            const int32_t j = divindex[static_cast<size_t>(rec[0] - 1 + p)];
            // Zero and negative entries are allowed. They name no volume and take up no coupling
            // number.
            if (j > n) return false;
            // Couplings are numbered for the first three directions only, so a pair of volumes is
            // not counted from both sides.
            if (j > 0 && p < rec[1] + rec[2] + rec[3]) ++owned;
        }
        if (owned > 0 && (rec[7] < 1 || rec[7] - 1 + owned > k)) return false;
    }
    return true;
}

void TRASEC(std::span<const int32_t> divizu, std::span<Logical> traaus, std::span<const float> divdz,
            std::span<const double> sovvol, int32_t& status) {
    status = 0;
    const size_t n = traaus.size();
    const ModelSection& s = MODEL_SECTION;
    // When the section covers the whole grid, the cell test is skipped and divizu is not read.
    const bool whole = s.i1 <= 1 && s.i2 >= MODEL_SPOOL.m && s.j1 <= 1 && s.j2 >= MODEL_SPOOL.n && s.k1 <= 1 &&
                       s.k2 >= MODEL_SPOOL.l;
    for (size_t v = 0; v < n; ++v) {
        bool inside = true;
        if (!whole) {
            // The global cell that holds the volume (a magnifier's volume
            // and a sub-volume by the cell they refine).
            const SUBBLDWORK::VolumeCell c = SUBBLDWORK::unpackVolume(divizu[v]);
            inside = c.i >= s.i1 && c.i <= s.i2 && c.j >= s.j1 && c.j <= s.j2 && c.k >= s.k1 && c.k <= s.k2;
        }
        const bool thick = divdz[v] >= SUBBLDWORK::kThin;
        // sovvol holds two columns of n values, and both must be non-zero for the volume to take
        // part.
        const bool wet = sovvol[v] != 0.0 && sovvol[n + v] != 0.0;
        traaus[v] = inside && thick && wet ? 1 : 0;
    }
}

// The three result arrays first collect the flow through the negative faces and the work arrays
// that through the positive ones. Step 3 then overwrites the results with the mean. All six need
// one value per volume, and trahmz one per coupling.
void TRAQ(const DischargeInputs& inputs, std::span<float> traqx, std::span<float> traqy,
          std::span<float> traqz, std::span<float> workX, std::span<float> workY, std::span<float> workZ,
          std::span<float> trahmz, int32_t& status) {
    const auto& [divindst, divindex, sovrat, divdz, sovh, divz] = inputs;
    status = 0;
    const int32_t n = static_cast<int32_t>(traqx.size());
    std::array<std::span<float>, 3> negative{traqx, traqy, traqz}, positive{workX, workY, workZ};
    for (int32_t d = 0; d < 3; ++d) {
        // Flows are added up below, so both sets must start from zero.
        std::fill(negative[d].begin(), negative[d].end(), 0.0f);
        std::fill(positive[d].begin(), positive[d].end(), 0.0f);
    }
    // 2. Flow through the positive face of i and the negative face of j.
    for (int32_t i = 1; i <= n; ++i) {
        forwardCouplings(divindst, divindex, i, [&, &sovrat = sovrat](int32_t d, int32_t j, int32_t L) {
            // One coupling flow counts for both volumes. Several couplings on a face add up: flows
            // of 2 and 3 to two neighbours give 5 on the positive face of i, and 2 and 3 on the
            // neighbours' negative faces.
            const float q = sovrat[static_cast<size_t>(L - 1)];
            positive[d][static_cast<size_t>(i - 1)] += q;
            negative[d][static_cast<size_t>(j - 1)] += q;
        });
    }
    // 3. The mean of both faces, or the face that carries flow.
    for (int32_t d = 0; d < 3; ++d) {
        for (size_t v = 0; v < static_cast<size_t>(n); ++v) {
            const float a = negative[d][v], b = positive[d][v];
            // A face without flow is left out of the mean, so a volume at the edge keeps its full
            // discharge: 4 and 2 give 3, 0 and 2 give 2, and two zeros stay zero.
            negative[d][v] = a != 0.0f && b != 0.0f ? 0.5f * (a + b) : (a != 0.0f ? a : b);
        }
    }
    // 4. Face thickness of the horizontal couplings, contact code of the
    // vertical ones.
    auto saturated = [&, &divdz = divdz, &divz = divz, &sovh = sovh](int32_t v) {
        const size_t k = static_cast<size_t>(v - 1);
        // The filled height lies between zero and the thickness. With base 10 and thickness 5, a
        // level of 12 gives 2, a level of 20 gives 5 and a level of 8 gives 0.
        return std::min(divdz[k], std::max(sovh[k] - divz[k], 0.0f));
    };
    for (int32_t j = 1; j <= n; ++j) {
        const size_t jj = static_cast<size_t>(j - 1);
        forwardCouplings(divindst, divindex, j,
                         [&, &divdz = divdz, &divz = divz, &sovh = sovh](int32_t d, int32_t m, int32_t L) {
                             float& t = trahmz[static_cast<size_t>(L - 1)];
                             if (d < 2) {
                                 // Horizontal couplings take the mean of the filled heights on
                                 // both sides: 2 and 4 give 3.
                                 t = 0.5f * (saturated(j) + saturated(m));
                                 return;
                             }
                             const float top = divz[jj] + divdz[jj];
                             // A gap of more than 0.1 between the top of j and the base of m means
                             // no contact. Smaller gaps count as touching.
                             if (top < divz[static_cast<size_t>(m - 1)] - 0.1f) {
                                 t = 0.0f;
                             } else if (top < sovh[jj]) {
                                 // The level stands above the top, so the full thickness is stored
                                 // as a positive value: base 4, thickness 6 and level 12 give 6.
                                 t = divdz[jj];
                             } else if (divz[jj] < sovh[jj]) {
                                 // The minus sign marks a volume that is not filled beyond its
                                 // top, and the amount is its filled height. With base 4 and
                                 // thickness 6, a level of 7 gives -3, and a level exactly at the
                                 // top gives -6.
                                 t = -(sovh[jj] - divz[jj]);
                             } else {
                                 t = 0.0f;
                             }
                         });
    }
}

}  // namespace TRANSPORT
