// Pipe hydraulics of horizontal (HDD) wells: a long screened pipe that
// crosses several finite volumes. Water enters each pipe segment from the
// aquifer through the segment's conductance and flows inside the pipe to the
// pump end, with a free surface or, where the pipe runs full, under
// pressure.
//
// Units: lengths m, discharges m3/s, conductances m2/s. Segment 1 lies at
// the pump end. Nodes 0 .. n lie between the segments (node 0 at the pump,
// node n at the far end); a node's elevation is the pipe elevation at the
// segment ends (b0 = z1, bn = zn) or the mean of its two segments' (bj =
// (zj + zj+1) / 2). Exchanges are positive from the pipe into the aquifer:
// a pumping well draws negative exchanges. Head arrays are indexed by the
// finite volume (1-based) through the segments' volume numbers.
//
// Every quotient is guarded: a pipe without slope, a radius of 0 or an
// empty pipe never gives an infinite or undefined depth, level or
// discharge.
#pragma once

#include <cstdint>
#include <span>

namespace HORIBRUNNEN {

// Full-pipe capacity (Manning-Strickler) of a pipe of diameter d, roughness
// k and slope j: 26 / k^(1/6) pi (d/2)^2 (d/4)^(2/3) sqrt(j).
float fullCapacity(float d, float k, float j);

// Water depth of a partly filled pipe carrying q at slope j; flag 1 with a
// free surface, 2 when the pipe runs full (depth d).
float WAGE(float d, float k, float j, float q, int32_t& flag);
// Level above the pipe bottom under pressure (at least d) for q; flag 2.
float WARO(float d, float l, float k, float j, float q, int32_t& flag);
// WAGE while the pipe is not full, WARO beyond.
float WAST(float d, float l, float k, float j, float q, int32_t& flag);
// Friction head loss l J of a full pipe of length l carrying q (j0: start
// slope of the search).
float WAROHR(float d, float l, float k, float j0, float q);
// Discharge of a full pipe of length l under the head h.
float QROHR(float k, float d, float h, float l);
// Reynolds number v d / nu.
float REYNOLDS(float v, float d, float nu);
// Hydraulic radius of a circular pipe of diameter d filled to depth y;
// area receives the wetted area. A depth at or outside (0, d) is a full
// pipe (y becomes d).
float RHY(float d, float& y, float& area);

// The pipe of one well as the march reads and writes it: n segments; f the
// volume of each segment; r radii; l segment lengths; c conductances (a
// single segment above its aquifer head is dry: its conductance becomes 0);
// h heads of all volumes; z pipe elevations; k roughness. Written: depth y,
// level w, exchange e and slope s of each segment, and where given the level
// of each segment in double (levels: a level far above its pipe keeps its
// last digits there, which z + y in single precision loses).
struct WellPipe {
    int32_t n = 0;
    std::span<const int32_t> f;
    std::span<const float> r, l;
    std::span<float> c;
    std::span<const double> h;
    std::span<const float> z;
    float k = 0.0f;
    std::span<float> y, w, e, s;
    std::span<double> levels{};
};

// The pipe of one well for the pump-end level hb: the segments' depths,
// levels, exchanges and slopes and the total exchange total. A pump end at
// or above its pipe's crown, or within a pipe of several segments, takes
// the levels that give back their own flows, marched from the pump with
// the friction loss of each face (full, or part full through the water's
// section); a pump end below the pipe a single march from the far end with
// each segment's free-surface depth, unless a flow fills the pipe there.
void SOVHBR(const WellPipe& pipe, double hb, double& total);

// The pump-end level at which SOVHBR delivers the discharge target, found by
// steps from level (0.02 m, doubling with each step up to 100 m) that
// bracket it, then by false position and halving within the bracket; never
// below lowest. level becomes that level, target the discharge reached, and
// the pipe's outputs are those of SOVHBR at it. More than 65536 steps or
// 32767 steps within the bracket: BRVIER 100.
void SOVHBV(const WellPipe& pipe, double& level, double& target, float lowest, int32_t& status);

}  // namespace HORIBRUNNEN

// The pipe solution of one HDD well with n segments for the pump-end level
// hb: the water levels along the pipe by repeated passes with damping (at
// most 31), the level hm and exchange q of each segment and the total
// exchange qtot. f, c, r, z, l, k as for SOVHBR; h heads of all volumes. A
// segment whose level stays within 1 mm of its pipe while its aquifer head
// lies below the pipe is dry: its conductance becomes 0 in c.
void HORIBRUN(int32_t n, std::span<const int32_t> f, std::span<float> c, std::span<const float> r,
              std::span<const float> z, std::span<const float> l, float k, std::span<const float> h,
              std::span<float> hm, std::span<float> q, float hb, float& qtot);
