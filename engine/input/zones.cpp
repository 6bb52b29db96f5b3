/*
 * Holds the global zone table, its reset and a name lookup by 1-based zone and kind that yields
 * nine blanks outside the table.
 */
#include "zones.h"

#include "foundation/base/subsystem.h"

ZoneTable ZONES;

std::string ZoneTable::name(int32_t zone, int32_t kind) const {
    if (kind < 1 || kind > kZoneKinds) return std::string(kZoneNameLength, ' ');
    const auto& list = names[static_cast<size_t>(kind - 1)];
    if (zone < 1 || zone > static_cast<int32_t>(list.size())) return std::string(kZoneNameLength, ' ');
    return list[static_cast<size_t>(zone - 1)];
}

void resetZones() {
    ZONES = ZoneTable{};
}

VELDRA_SUBSYSTEM(zones, resetZones)
