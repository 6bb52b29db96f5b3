// The links of boundary groups to river elements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Group-to-river links: the discharge of a group goes into a river element
// while the middle of a step lies between tbeg and tend (always when both
// are 0).
struct GroupRiverLink {
    std::string grname = std::string(8, ' ');
    int32_t grnr = 0;  // position in "geogroun"
    std::string rbname = std::string(12, ' ');
    int32_t rbnr = 0;  // position of the river element in "georbn"
    float tbeg = 0.0f, tend = 0.0f;
};
extern std::vector<GroupRiverLink> GRUFLU;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetGroupRiverLinks();
