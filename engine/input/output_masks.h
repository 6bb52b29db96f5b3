// The result mask and the save mask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Output masks and statistics spans. Times are model seconds in single
// precision. A list holds one entry per row of its table that was used
// (template rows and rows the table layer rejected leave none), in row
// order; allocated tells whether a table with records was read.
struct ResultMaskEntry {
    float time = 0.0f;
    int32_t outputTime = -1;  // 1-based output time bound to the entry, set by the run-control build
    int32_t result = 0;       // result selector
    int32_t rand = 0;         // boundary-result selector
    bool lakecon = false;
    std::string para = std::string(100, ' ');
    bool kfw = false;
    int32_t row = 0;  // the table's record that gave the entry
};
struct SaveMaskEntry {
    float time = 0.0f;
    int32_t qs = 0, qg = 0, qr = 0, qf = 0, qw = 0;  // 1 when the table's value is not 0
};
struct ResultMask {
    bool allocated = false;
    std::vector<ResultMaskEntry> entries;
    std::string keyword;  // the keyword whose table gave the entries ("#rmaske", "#pmaske")
    std::string table;    // the file name of that table ("examrmas.dbf")
};
struct SaveMask {
    bool allocated = false;
    std::vector<SaveMaskEntry> entries;
};
// "#pmaske" and "#rmaske" both fill the result mask; "#smaske" the save mask.
extern ResultMask RESULT_MASK;
extern SaveMask SAVE_MASK;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetOutputMasks();
