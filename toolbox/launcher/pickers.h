// Pickers of the objects of a saved run whose hydrographs a tool shows:
// boundary conditions, wells, waters, rivers, lakes, groups, balances and
// observation wells. Each builds the list of names from the named arrays
// that the hydrograph readers leave in the work area (ARR::georbn,
// ARR::geogroun, ARR::geobln, ARR::geoblkn) or from their name lists
// (HYDRONAMES), hands it to a mask-filtered dialog (dialog.h) and turns the
// chosen list positions into positions of the objects.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// At most this many names are offered.
constexpr int32_t kMaxPickerNames = 200000;

// One observation well of the run, with the smallest value of its series
// in the hydrograph files with the extensions peg and peq (1e38 when it
// has none there).
struct ObservationWell {
    std::string name;  // 16 characters
    float smallestPeg = 1.0e38f;
    float smallestPeq = 1.0e38f;
};

// The name lists that the hydrograph readers fill, and the observation-well
// list that the pickers share.
struct HydrographNames {
    std::vector<ObservationWell> wells;     // the observation wells of the run
    std::vector<std::string> groupWells;    // the group observation wells (16 characters)
    std::vector<std::string> masterNames;   // the first field of the observation-well master records
    int32_t boundaryNameMode = 0;           // the display form of boundary names (GEORBNAME)
    int32_t balancePairNames = 0;           // the number of geoblkn names
    // The shared observation-well list (16 characters each) and its count:
    // DIGAUSM, DIGAUSP and DIGAUSQ rebuild it while the count is 0 and show
    // it as it is otherwise; callers set the count to 0 to have it rebuilt.
    std::vector<std::string> shared;
    int32_t sharedCount = 0;
    // The number of names of the list that DIGAUSP and DIGAUSQ built last.
    int32_t lastBuiltP = 0;
    int32_t lastBuiltQ = 0;
};

extern HydrographNames HYDRONAMES;

// Returns the lists to their start state (tests).
void resetHydrographNames();

// The names of the balance areas ("geobln": the 4 characters of each word
// as the engine packed them) and of the balance classes ("geoblkn": 12
// characters of three words each), empty without the array; false after
// a failed read (status set).
bool balanceAreaNames(std::vector<std::string>& names, int32_t& status);
bool balanceClassNames(std::vector<std::string>& names, int32_t& status);

// A range of objects (GETSELG2): kinds 1 boundary conditions, 2 filter
// wells, 3 surface waters, 5 rivers, 6 lakes (georbn names in their display
// form, elements first to last), 9 boundary and well groups (geogroun),
// 4, 7, 8 and 10 on balances (the geobln names, "over all", the geoblkn
// names). first and last: the part offered on entry, the chosen range on
// return (first -1 and last 0 after Cancel, both 0 when nothing was
// chosen or nothing fits the mask); a second name chosen above the first
// gives a range of one object. Kinds of 0 and below offer nothing (both
// 0). status positive after a failed read ("digaus").
void DIGAUS(int32_t kind, int32_t& first, int32_t& last, int32_t& status);
// The same over the observation wells (DIGAUSB) or the group observation
// wells (DIGAUSGP) first to last, at most 200000; status 0.
void DIGAUSB(int32_t& first, int32_t& last, int32_t& status);
void DIGAUSGP(int32_t& first, int32_t& last, int32_t& status);
// A set of at most 8 objects (GETSELGA) of georbn (DIGAUSG, display names)
// or geogroun (DIGAUSR, 16 characters) first to last: positions(j) the
// object of chosen name j, names(j) the name (in the length of names[0]),
// count their number (0 after Cancel or when nothing was chosen). With
// duplicate names the last one counts. status positive after a failed read
// ("digausg", "digausr").
void DIGAUSG(std::string_view title, int32_t first, int32_t last, std::span<int32_t> positions,
             std::span<std::string> names, int32_t& count, int32_t& status);
void DIGAUSR(std::string_view title, int32_t first, int32_t last, std::span<int32_t> positions,
             std::span<std::string> names, int32_t& count, int32_t& status);
// Sets of observation wells from the shared list: DIGAUSM of the master
// records (GETSELGA, at most 8; positions from first on), DIGAUSP of the
// wells whose smallest peg value is no empty mark (GETSELBA with the
// caller's limit in count, which is restored afterwards), DIGAUSQ of the
// wells with a peq value (GETSELBA, limit 4 or 6, left so). The positions
// of DIGAUSP and DIGAUSQ are those of the wells first to last. status 0.
void DIGAUSM(int32_t first, int32_t last, std::span<int32_t> positions, int32_t& count, int32_t& status);
void DIGAUSP(int32_t first, int32_t last, std::span<int32_t> positions, int32_t& count, int32_t& status);
void DIGAUSQ(int32_t first, int32_t last, std::span<int32_t> positions, int32_t& count, int32_t& status);
// At most 8 of the caller's observation-well names (GETSELBA): positions
// of the chosen names among them. status 0.
void DIGGNG(std::span<const std::string> names, int32_t n, std::span<int32_t> positions, int32_t& count,
            int32_t& status);

}  // namespace TLV
