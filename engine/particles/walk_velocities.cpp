// Path lines: the particle velocities at the faces of every finite volume,
// from the heads of the current flow solution (horizontal links) and the
// vertical flows of the links (upward links), relative to the volume's
// width or thickness.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/flow/subrun_flow.h"
#include "foundation/base/caterror.h"
#include "walk.h"

namespace PARTICLES {

namespace {

// A value that is not finite (a head or a parameter without a value in a
// volume that takes part) moves no particle.
float finite(double value) {
    return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

// kf / ne; 0 where the porosity is 0 (no flow through the pores).
double poreConductivity(float kf, float ne) {
    return ne > 0.0f ? static_cast<double>(kf) / static_cast<double>(ne) : 0.0;
}

// The state of each face along x and y: kUnlinked (the edge of the model,
// or only links that a fault factor of 0 closes), kOpen (a link that water
// may pass) or kDry (a link to or from a dry volume).
enum FaceState : uint8_t { kUnlinked = 0, kOpen = 1, kDry = 2 };

// Step 3 of WALKV: the sums of the x and y faces become the means of their
// links relative to the width. A face without a link (the edge of the
// model, a fault factor of 0) takes the opposite face's value; one towards
// a dry volume keeps 0, and so does a linked face through which no water
// passes: at a divide the water of the volume drains through its other
// faces only, and copying theirs would carry its particles away as if the
// divide passed that water too.
void horizontalMeans(std::span<const float> h, std::span<const float> zb, const VolumeGeometry& geometry,
                     FaceVelocities faces, const LinkCounts& links, const std::vector<uint8_t>& openX,
                     const std::vector<uint8_t>& openY, float sigma, size_t nvol) {
    for (size_t i = 0; i < nvol; ++i) {
        for (int32_t axis = 0; axis < 2; ++axis) {
            const std::span<float> face = axis == 0 ? faces.x : faces.y;
            const std::span<const int32_t> counts = axis == 0 ? links.x : links.y;
            const double width = axis == 0 ? geometry.dx[i] : geometry.dy[i];
            float& low = face[2 * i];
            float& high = face[2 * i + 1];
            if (!(h[i] > zb[i]) || !(width > 0.0)) {
                low = high = 0.0f;
                continue;
            }
            low = counts[2 * i] > 0 ? finite(sigma * low / (counts[2 * i] * width)) : 0.0f;
            high = counts[2 * i + 1] > 0 ? finite(sigma * high / (counts[2 * i + 1] * width)) : 0.0f;
            const std::vector<uint8_t>& open = axis == 0 ? openX : openY;
            if (open[2 * i] == kUnlinked) low = high;
            if (open[2 * i + 1] == kUnlinked) high = low;
        }
    }
}

// The mean share of a link in the face of volume x towards d (0 +x, 1 +y,
// 3 -x, 4 -y) over the face's links to wet volumes (head h above the
// bottom): each link's width across over x's (the narrower of the two),
// times the share of the face's thickness beside it (stackedShare; one
// link: 1). A face whose links divide its width (a magnifier of rows) so
// shares them by their widths, and one whose links divide its thickness
// (a magnifier of layers) by their thicknesses; the face passes the sum of
// its links' flows over x's water, and each side of a single link takes
// the flow over its own water. Shared by their count alone, the links of a
// cell beside a magnifier of two sub-layers moved its particles at half
// the flow, and a cloud crossing into it lagged 1.6 m behind the water's
// 8 m.
double linkShare(const VolumeGrid& grid, std::span<const float> h, size_t x, int32_t d) {
    const std::span<const float> across = d % 3 == 0 ? grid.geometry.dy : grid.geometry.dx;
    double covered = 0.0;
    int32_t count = 0;
    for (int32_t e : grid.neighbours(x, d)) {
        if (e < 1 || static_cast<size_t>(e) > h.size()) continue;
        const size_t j = static_cast<size_t>(e - 1);
        if (!(h[j] > grid.zb[j])) continue;
        const double width = across[x] > 0.0f ? std::min(across[x], across[j]) / across[x] : 0.0;
        covered += width * stackedShare(grid, h, x, d, j);
        ++count;
    }
    return count > 0 ? covered / count : 0.0;
}

}  // namespace

void WALKV(std::span<const float> kf, std::span<const float> ne, std::span<const float> h,
           const VolumeGrid& grid, std::span<const float> F, std::span<const float> Q,
           std::span<const float> rho, FaceVelocities velocities, LinkCounts counts, float sigma,
           int32_t& status, FacePorosity sides, std::span<const double> water) {
    const VolumeGeometry& geometry = grid.geometry;
    const std::span<const float> zb = grid.zb, m = grid.m;
    const std::span<const int32_t> divindst = grid.divindst, divindex = grid.divindex;
    const std::span<int32_t> countsX = counts.x, countsY = counts.y, countsZ = counts.z;
    status = 0;
    const size_t nvol = std::min({kf.size(), ne.size(), h.size(), zb.size(), m.size(), divindst.size() / 8,
                                  geometry.dx.size(), geometry.dy.size(), velocities.x.size() / 2,
                                  velocities.y.size() / 2, velocities.z.size() / 2, countsX.size() / 2,
                                  countsY.size() / 2, countsZ.size() / 2});
    const bool densities = rho.size() >= nvol && !rho.empty();
    std::span<float> vx = velocities.x, vy = velocities.y, vz = velocities.z;
    const auto dx = geometry.dx, dy = geometry.dy;
    auto entry = [&](int64_t position) -> int32_t {
        return position >= 1 && static_cast<size_t>(position) <= divindex.size()
                   ? divindex[static_cast<size_t>(position - 1)]
                   : 0;
    };
    auto volume = [&](int32_t n) { return n >= 1 && static_cast<size_t>(n) <= nvol; };
    const bool eachSide = sides == FacePorosity::kEachSide;
    // The factor that turns a flux through a face (m/s) into the particle
    // velocity on the side of volume i.
    auto pores = [&](size_t i) { return ne[i] > 0.0f ? 1.0 / static_cast<double>(ne[i]) : 0.0; };
    // The flow of the link at flow position q (1-based; 0: none).
    auto linkFlow = [&](int64_t q, double& flow) {
        if (q < 1 || static_cast<size_t>(q) > Q.size()) return false;
        flow = Q[static_cast<size_t>(q - 1)];
        return std::isfinite(flow);
    };
    // With the volumes' water given, a side's velocity (m/s along the axis)
    // is the flow of the link over the water of the side's volume per unit
    // of its length along the axis, through the link's width across
    // (`share`, the link's share of the face, linkShare): Q dx dy
    // / (W share) over the volume's width along the axis. 0 without water.
    auto overWater = [&](size_t j, double flow, double along, double share, double& v) {
        if (j >= water.size() || !(water[j] > 0.0) || !(share > 0.0)) return false;
        v = flow * along / (water[j] * share);
        return true;
    };

    // 1. - 2. Horizontal links, counted by t over every forward entry.
    std::fill(vx.begin(), vx.begin() + 2 * nvol, 0.0f);
    std::fill(vy.begin(), vy.begin() + 2 * nvol, 0.0f);
    std::fill(countsX.begin(), countsX.begin() + 2 * nvol, 0);
    std::fill(countsY.begin(), countsY.begin() + 2 * nvol, 0);
    std::vector<uint8_t> openX(2 * nvol, kUnlinked), openY(2 * nvol, kUnlinked);
    int64_t t = 1;
    for (size_t i = 0; i < nvol; ++i) {
        const int32_t* rec = &divindst[8 * i];
        const int32_t nxp = std::max(rec[1], 0), nyp = std::max(rec[2], 0), nup = std::max(rec[3], 0);
        const bool wet = h[i] > zb[i];
        const double ri = eachSide ? kf[i] : poreConductivity(kf[i], ne[i]);
        int64_t p = rec[0];
        // The flow position of the link, advanced over the entries that
        // name volumes as the flow step writes them.
        int64_t q = rec[7];
        for (int32_t axis = 0; axis < 2; ++axis) {
            const int32_t count = axis == 0 ? nxp : nyp;
            const std::span<const float> width = axis == 0 ? dx : dy;
            const std::span<const float> across = axis == 0 ? dy : dx;
            const std::span<float> face = axis == 0 ? vx : vy;
            const std::span<int32_t> counts = axis == 0 ? countsX : countsY;
            for (int32_t e = 0; e < count; ++e, ++p, ++t) {
                const int32_t n = entry(p);
                const int64_t link = n > 0 ? q++ : 0;
                if (!volume(n)) continue;
                const size_t nv = static_cast<size_t>(n - 1);
                // A link to or from a dry volume (its head is its bottom, no
                // level of its water) passes no water: its faces keep a
                // velocity of 0 (counted in their mean), so that a point
                // beside the dry volume moves with the flows of its own
                // volume and turns with them; the opposite face's velocity
                // carried it into the dry volume.
                if (!wet || !(h[nv] > zb[nv])) {
                    std::vector<uint8_t>& state = axis == 0 ? openX : openY;
                    for (const size_t f : {2 * i + 1, 2 * nv}) {
                        ++counts[f];
                        if (state[f] == kUnlinked) state[f] = kDry;
                    }
                    continue;
                }
                const double rn = eachSide ? kf[nv] : poreConductivity(kf[nv], ne[nv]);
                const double denominator = ri * width[nv] + rn * width[i];
                const double C = denominator > 0.0 ? 2.0 * ri * rn / denominator : 0.0;
                const double fault = static_cast<size_t>(t) <= F.size() ? F[static_cast<size_t>(t - 1)] : 1.0;
                double v = fault * (static_cast<double>(h[i]) - h[nv]) * C;
                // The density drive of the flow step: the pressure heads at
                // the centres of the two volumes' water.
                if (densities && h[nv] > zb[nv] && static_cast<double>(rho[i]) + rho[nv] != 0.0)
                    v += fault * C *
                         densityDrive(rho[i], rho[nv], static_cast<double>(h[i]) - zb[i], m[i],
                                            static_cast<double>(h[nv]) - zb[nv], m[nv]);
                double vi = eachSide ? v * pores(i) : v, vn = eachSide ? v * pores(nv) : v;
                double flow = 0.0;
                if (eachSide && !water.empty() && linkFlow(link, flow)) {
                    const double si = linkShare(grid, h.first(nvol), i, axis),
                                 sn = linkShare(grid, h.first(nvol), nv, axis + 3);
                    double a = 0.0, b = 0.0;
                    if (overWater(i, flow, width[i], si, a) && overWater(nv, flow, width[nv], sn, b)) {
                        vi = a;
                        vn = b;
                    }
                }
                face[2 * i + 1] = static_cast<float>(face[2 * i + 1] + vi);
                face[2 * nv] = static_cast<float>(face[2 * nv] + vn);
                ++counts[2 * i + 1];
                ++counts[2 * nv];
                if (fault != 0.0) {
                    std::vector<uint8_t>& open = axis == 0 ? openX : openY;
                    open[2 * i + 1] = open[2 * nv] = kOpen;
                }
            }
        }
        t += nup;
    }

    // 3. Means per face, relative to the width.
    horizontalMeans(h, zb, geometry, {vx, vy, vz}, counts, openX, openY, sigma, nvol);

    // 4. - 5. Vertical links of the fully saturated volumes, at the flow
    // positions of their upward entries that name volumes.
    std::fill(vz.begin(), vz.begin() + 2 * nvol, 0.0f);
    std::fill(countsZ.begin(), countsZ.begin() + 2 * nvol, 0);
    for (size_t i = 0; i < nvol; ++i) {
        const int32_t* rec = &divindst[8 * i];
        const int32_t nxp = std::max(rec[1], 0), nyp = std::max(rec[2], 0), nup = std::max(rec[3], 0);
        // The flow positions advance only over the entries that name
        // volumes, as the flow step writes them.
        int64_t q = rec[7];
        for (int32_t e = 0; e < nxp + nyp; ++e)
            if (entry(int64_t{rec[0]} + e) > 0) ++q;
        const bool saturated = static_cast<double>(zb[i]) + m[i] < h[i];
        for (int32_t e = 0; e < nup; ++e) {
            const int32_t n = entry(int64_t{rec[0]} + nxp + nyp + e);
            if (n <= 0) continue;
            if (saturated && volume(n) && q >= 1 && static_cast<size_t>(q) <= Q.size()) {
                const size_t nv = static_cast<size_t>(n - 1);
                const double area = std::min(static_cast<double>(dx[i]) * dy[i], static_cast<double>(dx[nv]) * dy[nv]);
                const double flow = Q[static_cast<size_t>(q - 1)];
                double below = 0.0, above = 0.0;
                if (eachSide) {
                    const double flux = area > 0.0 ? flow / area : 0.0;
                    below = flux * pores(i);
                    above = flux * pores(nv);
                    // Over the water of each side: the link's area over
                    // the volume's own is its share.
                    const double ai = static_cast<double>(dx[i]) * dy[i], an = static_cast<double>(dx[nv]) * dy[nv];
                    double a = 0.0, b = 0.0;
                    if (!water.empty() && ai > 0.0 && an > 0.0 && overWater(i, flow, m[i], area / ai, a) &&
                        overWater(nv, flow, m[nv], area / an, b)) {
                        below = a;
                        above = b;
                    }
                } else {
                    const double mean = 0.5 * (static_cast<double>(ne[i]) + ne[nv]) * area;
                    below = above = mean > 0.0 ? flow / mean : 0.0;
                }
                vz[2 * i + 1] = static_cast<float>(vz[2 * i + 1] + below);
                vz[2 * nv] = static_cast<float>(vz[2 * nv] + above);
                ++countsZ[2 * i + 1];
                ++countsZ[2 * nv];
            }
            ++q;
        }
    }
    // 6. Means per face, relative to the thickness; no copy to the opposite
    // face.
    for (size_t i = 0; i < nvol; ++i) {
        float& low = vz[2 * i];
        float& high = vz[2 * i + 1];
        if (!(h[i] > zb[i]) || !(m[i] > 0.0f)) {
            low = high = 0.0f;
            continue;
        }
        low = countsZ[2 * i] > 0 ? finite(sigma * low / (countsZ[2 * i] * static_cast<double>(m[i]))) : 0.0f;
        high = countsZ[2 * i + 1] > 0 ? finite(sigma * high / (countsZ[2 * i + 1] * static_cast<double>(m[i]))) : 0.0f;
    }
}

}  // namespace PARTICLES
