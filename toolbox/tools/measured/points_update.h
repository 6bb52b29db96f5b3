// The one way the measured-values tool writes changes into a points table:
// every record handed to an edit in table order, the table written in one
// pass through its safe replacement (a copy renamed into place when the
// pass is complete), so that a failure leaves the table as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace TLV {

// One record of the pass: its text (the edit may change it), its position
// in the table (1-based, every record counted) and its point number (the
// punkt field read from the record, 0 when the table has none or the
// field is blank).
struct RecordUpdate {
    std::string& text;
    int32_t position = 0;
    int32_t number = 0;
};

// Hands every record to edit, which returns whether it changed the text;
// false from edit.stop (set by the edit) gives the pass up with nothing
// written. The table's positions of fields come from DBPOSITION after the
// table is opened, which prepare (called once, before the first record)
// may look up. False after the dBase layer's message or a stop, with the
// routine on the traceback.
bool updatePointRecords(const std::string& path, const std::function<void()>& prepare,
                        const std::function<bool(RecordUpdate&, bool& stop)>& edit, std::string_view routine,
                        int32_t& status);

}  // namespace TLV
