// The change list of the time-dependent parameter and terrain tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Change list: the parameter changes of the time-dependent parameter table
// and the terrain changes of the time-dependent terrain table, one 80-byte
// record each, in table order (parameter records first). The build replaces
// the key (word 1) by the number of the cell's finite volume and sets word 2
// to the row of the time list at which the record applies (0 when no row
// matches); the parameter steps of the run apply it there.
struct ChangeRecord {
    float time = 0.0f;       // 0: seconds from the reference date
    int32_t key = 0;         // 1: packed cell index (INDEXPK); the finite volume after the build
    int32_t outputTime = 0;  // 2: output time of the record, set by the build
    int32_t isoth = 0;       // 3: second isotherm class
    int32_t isot = 0;        // 4: isotherm class
    float zu = 0.0f;         // 5: bottom elevation
    float thickness = 0.0f;  // 6
    float kf = 0.0f;         // 7: conductivity (-1 in a terrain record)
    float pe = 0.0f;         // 8: effective porosity
    float ps = 0.0f;         // 9: storage porosity
    float p0 = 0.0f;         // 10: specific storage
    float gwn = 0.0f;        // 11: recharge, or the recharge-function number
    float h = 0.0f;          // 12: head
    float mig = 0.0f;        // 13: partial density of the first component
    float gel = 0.0f;        // 14: terrain height
    float stx = 0.0f;        // 15, 16, 17: direction factors x, y, z
    float sty = 0.0f;
    float stz = 0.0f;
    float leak = 0.0f;         // 18: leakage
    int32_t gwl = 0x20202020;  // 19: aquifer code, 4 characters packed
};
static_assert(sizeof(ChangeRecord) == 80);
constexpr int32_t kChangeWords = 20;
// Where a record of the list comes from: the file name of its table and
// its record there, for the messages about it (none for a record that the
// build adds). Held in memory beside the records, never in a file.
struct ChangeSource {
    std::string table;
    int32_t record = 0;
};
// The list; allocated once the first table that has changes made it.
struct ChangeList {
    bool allocated = false;
    std::vector<ChangeRecord> records;
    // The source of each record, at the record's index; records beyond its
    // end have none.
    std::vector<ChangeSource> sources;
    // The file name of the time-dependent parameter table whose rows the
    // list holds, as the model's folder holds it (empty before one).
    std::string table;
};
extern ChangeList CHANGE_LIST;

// Appends a record to the list with its source (a blank table and record 0
// for none), the sources kept at the records' indexes.
void ADDCHANGE(const ChangeRecord& record, std::string_view table, int32_t row);
// The source of record j (from 0); nullptr for a record without one.
const ChangeSource* CHANGESOURCE(size_t j);

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetChangeList();
