// The passes over a table that the point and well tools share: the points
// of the open measured-points table decoded one by one, and the rewrite of
// a table record by record through the safe update of the dBase layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "toolbox/tools/measured/points.h"

namespace TLV {

// Reads the records of the open points table (opened by the caller, whose
// field widths are widths) with the progress caption "Read " and the name;
// each decoded record goes to take (false: stop, the table given up; the
// caller's status then tells why). A record that does not decode shows
// "Error: " and the record's text, then ORVANTIE 20 with the path. False
// after a failure (status positive, the routine on the traceback) or a
// stop; the table is closed in every case.
bool eachPoint(const std::string& path, std::string_view name, const PointFields& widths,
               const std::function<bool(const PointRecord&)>& take, std::string_view routine, int32_t& status);

// Opens the table and hands each record text (record k, 1-based) to edit,
// which changes it in place and sets changed for the records to write back
// (false: stop, the table given up unchanged). The table is replaced only
// when the pass is complete; after a failure of the table layer (its
// message, status positive, the routine on the traceback) or a stop it
// stays as it was.
bool updateEachRecord(const std::string& path, const std::function<bool(int32_t, std::string&, bool&)>& edit,
                      std::string_view routine, int32_t& status);

}  // namespace TLV
