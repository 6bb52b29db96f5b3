// The zone table of the identification zones.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Zones and identification factors. The zone table ("#zone") groups cells
// into zones of nine kinds (1 kf, 2 leakage, 3 recharge, 4 porosity, 5
// storage, 6 boundary conditions of the second or third kind, 7
// dispersivity, 8 retardation, 9 boundary nodes) and names each zone; the
// named array "geofakto" (largest zone count x 9 x 3: factor, lower and
// upper bound per zone and kind) holds their factors, which the
// identification factor tables ("#kf-ide" ...), the identification, the
// PEST value files and the sensitivity files change.
constexpr int32_t kZoneKinds = 9;
constexpr int32_t kZoneNameLimit = 1000;  // distinct names of one kind
constexpr int32_t kZoneNameLength = 9;    // a zone name: the first 9 characters of its field
constexpr int32_t kZoneEntryWords = 15;   // words of a zone entry of "geozone"

struct ZoneTable {
    bool read = false;                        // the zone table was read: the zone-name table exists
    std::array<int32_t, kZoneKinds> count{};  // distinct names per kind (index kind - 1)
    int32_t largest = 0;                      // the largest of the counts
    int32_t total = 0;                        // the sum of the counts
    int32_t entries = 0;                      // zone entries (rows) of "geozone"
    // Zone-name table: names[kind - 1][zone - 1], 9 characters each, in the
    // order in which the zones were numbered.
    std::array<std::vector<std::string>, kZoneKinds> names;
    // The parameter increment vector: total + 1 values, element p - 1 the
    // increment that the zone factors applied to the model add to the
    // factor of identification parameter p (0 outside the sensitivity runs
    // of an identification).
    std::vector<float> values;

    // Name of zone z of kind k (both 1-based); blank beyond the kind's count.
    std::string name(int32_t zone, int32_t kind) const;
};
extern ZoneTable ZONES;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetZones();
