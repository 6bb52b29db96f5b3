// Boundary source terms: the water that enters or leaves every volume
// through the model boundary in the flow step, as the outflow rate of the
// volume ("travol": outflowing water leaves at the volume's own
// concentration) and the solute inflow rate of every component ("tramas":
// inflowing water carries the concentration of its source). The flows of
// the single boundary conditions, wells and waters of a volume are scaled
// so that they add up to the volume's terms of the flow balance.
//
// The concentrations are the partial densities of the dissolved components
// (the density of the water is 1000 plus their sum, see TRAPOS), so the water
// of an areal inflow brings its recharge concentrations alone, in a run with
// density as in a tracer run: the mass of the water itself is no component.
#include <algorithm>

#include "engine/modelbuild/edge_cells.h"
#include "foundation/base/runsettings.h"
#include "transport_kernels.h"

namespace TRANSPORT {

void TRARND(const SourceInputs& inputs, const SourceCounts& counts, int32_t components,
            std::span<double> tramas, std::span<double> travol, std::span<float> scale, int32_t& status) {
    const auto& [raveig, brveig, pavgwe, ravinr, bgvinl, bgvnrb, sovhr, sovvr, sovvrl, sovratq, recharge] =
        inputs;
    status = 0;
    const size_t n = travol.size();
    const size_t C = static_cast<size_t>(components);
    const bool chemistry = RUN.control.transport.phreeqcTable;
    auto mass = [&](size_t i, size_t k) -> double& { return tramas[k * n + i]; };
    auto term = [&, &sovratq = sovratq](size_t i, size_t t) {
        return static_cast<double>(sovratq[4 * i + t]);
    };
    // A volume number from the boundary arrays, 0-based; n when outside.
    auto volume = [&](int32_t v) { return v >= 1 && static_cast<size_t>(v) <= n ? static_cast<size_t>(v - 1) : n; };
    // 1.
    std::fill(travol.begin(), travol.end(), 0.0);
    std::fill(tramas.begin(), tramas.begin() + static_cast<std::ptrdiff_t>(n * C), 0.0);
    // 2. Areal inflow.
    for (size_t i = 0; i < n; ++i) {
        const double a = term(i, 0);
        if (a > 0.0) {
            if (pavgwe.empty()) {
                for (size_t k = 0; k < C; ++k) {
                    const double g = k < recharge.size() ? recharge[k] : 0.0;
                    mass(i, k) += a * (chemistry && k + 1 == C && g == 0.0 ? 1e-7 : g);
                }
            } else {
                const size_t rows = static_cast<size_t>(counts.gweRows);
                for (size_t k = 0; k < C; ++k) mass(i, k) = a * pavgwe[k + rows * i];
            }
        } else if (a < 0.0) {
            travol[i] = a;
        }
        scale[3 * i] = scale[3 * i + 1] = scale[3 * i + 2] = 0.0f;
    }
    // 3. - 4. Boundary conditions.
    const size_t nb = static_cast<size_t>(counts.nb);
    auto active = [&, &sovhr = sovhr, &sovvr = sovvr](size_t series) {
        return series < sovhr.size() && series < sovvr.size() && (sovhr[series] != 0.0f || sovvr[series] != 0.0f);
    };
    // A row given by a divided edge cell exchanges through its sub-cells
    // along the edge, each its share of the row's flow.
    const EdgeCellRows& edge = EDGE_CELLS;
    for (size_t b = 0; b < nb && b < ravinr.size(); ++b) {
        if (!active(b)) continue;
        edge.spread(b, ravinr[b], [&](int32_t v, double share) {
            if (const size_t i = volume(v); i < n) scale[3 * i] += static_cast<float>(sovvr[b] * share);
        });
    }
    for (size_t i = 0; i < n; ++i) {
        const float sum = scale[3 * i];
        scale[3 * i] = sum != 0.0f ? static_cast<float>(term(i, 1) / sum) : 1.0f;
    }
    const size_t ravRows = static_cast<size_t>(counts.ravRows);
    for (size_t b = 0; b < nb && b < ravinr.size(); ++b) {
        if (!active(b)) continue;
        edge.spread(b, ravinr[b], [&](int32_t v, double share) {
            const size_t i = volume(v);
            if (i == n) return;
            const double q = static_cast<double>(sovvr[b]) * share * scale[3 * i];
            if (q > 0.0) {
                for (size_t k = 0; k < C; ++k) {
                    const double c = raveig.empty() ? 0.0 : raveig[b + ravRows * k];
                    mass(i, k) += q * c;
                    if (chemistry && k + 1 == C && c == 0.0) mass(i, k) += q * 1e-7;
                }
            } else {
                travol[i] += q;
            }
        });
    }
    // 5. - 6. Wells and surface waters.
    const size_t nw = static_cast<size_t>(counts.nw), objects = nw + static_cast<size_t>(counts.ns);
    const size_t brvRows = static_cast<size_t>(counts.brvRows);
    for (int32_t pass = 0; pass < 2; ++pass) {
        size_t e = 0;
        for (size_t j = 0; j < objects; ++j) {
            const size_t elements = j < bgvnrb.size() ? static_cast<size_t>(std::max(bgvnrb[j], 0)) : 0;
            const size_t first = e;
            e += elements;
            if (!active(nb + j)) continue;
            const size_t slot = j < nw ? 1 : 2;
            for (size_t el = first; el < e && el < bgvinl.size() && el < sovvrl.size(); ++el) {
                const size_t i = volume(bgvinl[el]);
                if (i == n) continue;
                if (pass == 0) {
                    scale[3 * i + slot] += sovvrl[el];
                    continue;
                }
                const double q = static_cast<double>(sovvrl[el]) * scale[3 * i + slot];
                if (q > 0.0) {
                    for (size_t k = 0; k < C; ++k) {
                        const double c = brveig.empty() ? 0.0 : brveig[j + brvRows * k];
                        mass(i, k) += q * c;
                        if (chemistry && k + 1 == C && c == 0.0) mass(i, k) += q * 1e-7;
                    }
                } else {
                    travol[i] += q;
                }
            }
        }
        if (pass == 1) break;
        for (size_t i = 0; i < n; ++i) {
            for (size_t slot = 1; slot <= 2; ++slot) {
                const float sum = scale[3 * i + slot];
                scale[3 * i + slot] = sum != 0.0f ? static_cast<float>(term(i, 1 + slot) / sum) : 1.0f;
            }
        }
    }
}

}  // namespace TRANSPORT
