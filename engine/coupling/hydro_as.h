// Coupling with the surface-water model Hydro_AS-2D: the set-up from the
// command line, the mesh nodes, the turns through the exchange folder and
// the mesh nodes' share of the coupled boundary elements. Its switch,
// settings and node data, which the build and run phases read, are in
// hydro_as_data.h; the join of the mesh nodes to the coupled elements
// (ASSIGNHYDRONODE2TLVELEMENT) is part of the river build (subbld.h).
//
// Files of the exchange folder: "hydro_as.finished" (Hydro_AS has computed
// its interval) and "wspl.dat" (its water level per mesh node) from
// Hydro_AS; "feflow-in.dat" (the engine's discharge per mesh node, m3/d)
// and "veldra.finished" (the engine has computed its step) from the engine.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/register/hydro_as_data.h"

namespace HYDRO_AS {

// Prepares the coupling: the folders (each ending in the path separator),
// the exchange time step, the seepage and keep switches and, with two
// different systems of "gk3", "gk4", "gk5", "utm32", "utm33", the
// transformation of the mesh coordinates (with the grid shift of
// "<root>database/beta2007.gsb" between a Gauss-Krueger and a UTM system).
// A "veldra.finished" left in the exchange folder by an earlier run is
// removed. Status 1 after its message for a missing grid file, a missing
// folder or a leftover flag that cannot be removed.
void INITHYDROCOUPLING(std::string_view exchangeFolder, std::string_view modelFolder, float timeStep,
                       bool noSeepage, bool keepDat, std::string_view inputSystem,
                       std::string_view outputSystem, int32_t& status);
// Reads the mesh nodes: the table "id_xyz_volume.txt" of the exchange
// folder when it is there (taken unchanged), else READ2DMFILE.
void READHYDRONODES(int32_t& status);
// Reads the node coordinates from "hydro_as-2d.2dm" of the model folder
// (transformed when asked; else "hydro_as-2d_GK4.2dm" of the exchange
// folder, untransformed) and the node volumes from "data-out/volumen.dat"
// or "data-out/volume.dat". A node outside the grid-shift file fails with a
// message that names it.
void READ2DMFILE(int32_t& status);
// Whether the coupling was prepared (the flow step's hook asks it).
bool coupled();

// The turns that the callback runs. WAITFORHYDRO_AS waits for
// "hydro_as.finished" (it ends at once when the flag is there, else looks
// for it every 20 ms; a run without anybody at the console gives up after
// RUN.partnerWaitLimit seconds, somebody at the console with Escape, both
// with SOVIER 320) and removes it once "wspl.dat" is there; false, with
// "waitforhydro_as" on the traceback, when the wait ended so or the flag
// cannot be removed.
bool WAITFORHYDRO_AS();
// Reads the water levels of "wspl.dat" into the mesh nodes.
void READWSPL(int32_t& status);
// Writes the node discharges to "feflow-in.dat" (and, with "-keepdat", a
// copy "feflow-in_<time stamp>.dat").
void WRITEQ4HYDRO(int32_t& status);
// Lets "veldra.finished" appear, complete, by a rename.
void CONTINUEHYDRO_AS(int32_t& status);

// The effective water level of boundary node (entry) e at the head of its
// cell: the volume-weighted mean of its wet mesh nodes; with none and
// upward seepage on, of the nodes at or below the head (marked as seepage
// nodes). volumeSum is the sum of the weights (0: no level).
void CALCEFFECTVALS(int32_t entry, float head, float& volumeSum, float& level);
// Spreads the exchange flow of every coupled entry (m3/s, one per boundary
// node) over its wet and seepage nodes by their volumes, in m3/d.
void ASSIGNQ2HYDRONODES(int32_t count, std::span<const float> flows);

}  // namespace HYDRO_AS
