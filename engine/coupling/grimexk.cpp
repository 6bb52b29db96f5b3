/*
 * Runs one exchange of heads against channel discharges with a host program through the shared
 * GRIMEX_DATA. Array sizes are checked first, because the later loops index without testing
 * bounds. The first call then allocates the exchange arrays and builds the box corners, and later
 * calls reuse them. Each call publishes heads, time and request flags before raising the callback,
 * since the host can see only what is stored by then. The discharges it leaves in qkanal are
 * screened, narrowed to float and added to the right-hand side.
 */
#include "grimexk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "engine/flow/flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/utilit90.h"
#include "engine/flow/grimex_data.h"

namespace {

// The corners of every finite volume (x and y from the centre and the
// widths, z the bottom and the top).
void buildCorners(GrimexData& g, std::span<const float> z, std::span<const float> dz) {
    const DivierData& d = DIVIERDATA;
    for (int32_t i = 1; i <= g.elements; ++i) {
        const size_t v = static_cast<size_t>(i - 1);
        const double xc = d.xfv[v], yc = d.yfv[v];
        const double hx = static_cast<double>(d.dxfv[v]) / 2.0, hy = static_cast<double>(d.dyfv[v]) / 2.0;
        // The top is summed in float and only then widened, so it carries single precision like
        // the inputs.
        const double z0 = z[v], z1 = static_cast<double>(z[v] + dz[v]);
        // Corners 1 to 4 go round the face at the lower y, 5 to 8 repeat that circuit at the upper
        // y. With centre (10, 20), widths 4 and 2, bottom 0 and top 5, corner 3 is (12, 19, 5) and
        // corner 7 is (12, 21, 5).
        const double xs[8] = {xc - hx, xc + hx, xc + hx, xc - hx, xc - hx, xc + hx, xc + hx, xc - hx};
        const double ys[8] = {yc - hy, yc - hy, yc - hy, yc - hy, yc + hy, yc + hy, yc + hy, yc + hy};
        const double zs[8] = {z0, z0, z1, z1, z0, z0, z1, z1};
        for (int32_t c = 1; c <= 8; ++c) {
            g.corner(i, c, 1) = xs[c - 1];
            g.corner(i, c, 2) = ys[c - 1];
            g.corner(i, c, 3) = zs[c - 1];
        }
    }
}

}  // namespace

void GRIMEXK(std::span<const float> z, std::span<const float> dz, std::span<const float> heads,
             std::span<float> channel, std::span<double> sovrs, double tNow, double dt, int32_t offset,
             CallbackFn callback, int32_t& status) {
    status = 0;
    GrimexData& g = GRIMEX_DATA;
    const int32_t n = DIVIERDATA.nvol;
    const size_t count = static_cast<size_t>(std::max(n, 0));
    // The arrays must cover every volume (the binding of the caller checks
    // the named ones against the same count): a short one is REFOPN 150.
    const size_t rhs = 2 * count + 2 * static_cast<size_t>(std::max(offset, 0));
    const struct {
        std::string_view name;
        size_t size, needed;
    } arrays[] = {{ARR::divz, z.size(), count},     {ARR::divdz, dz.size(), count},
                  {ARR::sovh, heads.size(), count}, {ARR::sovqk, channel.size(), count},
                  {ARR::sovrs, sovrs.size(), rhs},  {"geometry", DIVIERDATA.xfv.size(), count},
                  {"geometry", DIVIERDATA.dxfv.size(), count}};
    for (const auto& a : arrays) {
        if (a.size >= a.needed) continue;
        CatValues values;
        values.a(a.name, 8).i(static_cast<int32_t>(a.size)).i(static_cast<int32_t>(a.needed));
        CATMESS("REFOPN", 150, values, status);
        // The caller sees failure only through a positive status, so one is forced if the message
        // left none.
        if (status <= 0) status = 4;
        return CATERR("grimexk");
    }
    if (g.firstChannelCall) {
        g.elements = n;
        g.firstChannelCall = false;
        g.channelRequest = true;
        try {
            g.corners.assign(count * 24, 0.0);
            g.heads.assign(count, 0.0);
            g.qkanal.assign(count, 0.0);
        } catch (const std::bad_alloc&) {
            g.corners.clear();
            g.heads.clear();
            g.qkanal.clear();
            CatValues values;
            // Each volume takes 24 corner values, one head and one discharge, 26 doubles or 208
            // bytes. The sum is done in 64 bits and rounded up to KiB: 1000 volumes give 204.
            values.i(static_cast<int32_t>((int64_t{n} * 208 + 1023) / 1024));
            CATMESS("SOVIER", 10, values, status);
            if (status <= 0) status = 4;
            return CATERR("grimexk");
        }
        buildCorners(g, z, dz);
    }
    // A model whose volumes changed since the first call keeps the first
    // geometry; the heads and discharges follow the volumes of the call.
    const size_t m = std::min(count, g.heads.size());
    for (size_t j = 0; j < m; ++j) g.heads[j] = heads[j];
    float time = static_cast<float>(tNow);
    GEODAT(g.date, time, 2);
    g.date = FIXEDTEXT::fit(g.date, 10);
    g.stepTime = tNow;
    g.stepLength = dt;
    FLOW_STATE.callbackAction = FIXEDTEXT::fit("kanal", 30);
    g.channelRequest = true;
    g.overflowRequest = false;
    // Only the first call zeroes qkanal here, so a host returning 0 must have written every entry,
    // or older discharges are added again.
    if (callback == nullptr || callback() != 0) return;

    // g + offset + j, 1-based: the system's size is the volumes and the
    // offset (wells and lakes).
    const size_t base = count + 2 * static_cast<size_t>(offset);
    bool undefined = false;
    for (size_t j = 0; j < m && j < g.qkanal.size(); ++j) {
        const double q = g.qkanal[j];
        // NaN needs its own test because it compares false with any limit; infinities fail the
        // magnitude test.
        if (std::isnan(q) || std::fabs(q) > 1e10) {
            CONSOLE::writeFree("Nicht definierter Wert fuer qkanal");
            char text[96];
            std::snprintf(text, sizeof text, "Index: %zu qkanal: %g", j + 1, q);
            CONSOLE::writeFree(text);
            undefined = true;
            continue;
        }
        channel[j] = static_cast<float>(q);
        // The rounded float is added, so the equations and the channel array hold the same
        // discharge. With 100 volumes and offset 3, base is 106, and the last volume lands at
        // index 205 of the 206 entries required above.
        sovrs[base + j] += static_cast<double>(channel[j]);
    }
    if (undefined) {
        REPORTPAUSE("Error in grimexk: NaN gefunden");
        status = 4;
        CATERR("grimexk");
    }
}
