// The discretisation's data kept outside the work area.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/dictionary/hash_table_instruction.h"
#include "foundation/collections/modliste.h"

// Shared discretisation data, alive for the run unless stated.
struct DivierData {
    int32_t nvol = 0;        // number of finite volumes
    int32_t systemSize = 0;  // nvol + wells + surface waters
    // Leading dimension of "luigit": the largest magnifier columns x rows x
    // layers over the magnifiers with a code; maxany = max(maxcells, m n l).
    int32_t maxcells = 0;
    int32_t maxany = 0;
    int32_t neighbourEntries = 0;    // entries of the complete coupling matrix
    int32_t forwardConnections = 0;  // x+, y+ and z+ entries of the complete matrix
    int32_t activeCouplings = 0;     // pairs of "divind" after the last update

    // Subdivided cells: the index from the volume number of a centre volume
    // to its entry in the subdivided-cell list (alive while the driver runs),
    // the volume numbers of the sub-volumes (sx, sy, entry) at
    // (sx - 1) + (sy - 1) R + (entry - 1) R R, the outer sub-volumes of each
    // entry in numbering order, and the centre volume of each entry (entry e
    // at e - 1).
    HASH_TABLE_INSTRUCTION::HASH_TABLE subdividedIndex;
    bool subdividedIndexOpen = false;
    std::vector<int32_t> subVolumes;
    std::vector<TYPEDLISTMODULE::LIST_INT> outerVolumes;
    std::vector<int32_t> centreVolumes;

    // Plan geometry of the volumes: widths along x and y, centre coordinates.
    std::vector<float> dxfv, dyfv;
    std::vector<double> xfv, yfv;

    // The cell block that the block search answered last (packed cell index
    // of its global cell, 0 for none) and its extents; the block itself lies
    // in the caller's cache array.
    int32_t blockCacheKey = 0;
    int32_t blockCacheEx = 0, blockCacheEy = 0, blockCacheEz = 0;

    bool adjustmentNoticeShown = false;  // the notice of further thickness changes was shown
    int32_t couplingListings = 0;        // coupling-matrix listings written in this run
};
extern DivierData DIVIERDATA;

// Returns the discretisation data to its start state (tests).
void resetDivierData();
