// The choice among the lake lines of a lake configuration file
// ("seen.cfg", "seen_isoth.cfg"), as both programs make it. The lines of one
// lake stand together, an undated line first and dated lines behind it:
//   - an undated line lists its lake with its types, unless the lake is
//     listed already (then it is passed to the caller's duplicate handler);
//   - a line whose start date is reached (not after the date the map or the
//     run shows) lists its lake, or replaces the types of the lake listed
//     last when it is the same lake and its date is not before the last
//     applied one;
//   - a line whose start date is not reached, or any dated line without a
//     date to compare with, lists a new lake with every type 4 and is
//     otherwise passed over.
// The date to compare with is each program's own: the engine's the current
// simulation date, the tool box's the date in the map's label (or none).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/caterror.h"
#include "lake_files_layout.h"

namespace LAKECONFIG {

constexpr int32_t kColumns = 99;  // columns of a lake's row of types
constexpr int32_t kIgnored = 4;   // the type of a lake left out
using Row = std::array<int32_t, kColumns>;

inline Row ignoredRow() {
    Row r;
    r.fill(kIgnored);
    return r;
}

struct Selection {
    std::vector<std::string> names;  // lake names as the caller compares them
    std::vector<Row> rows;
    double lastDate = 0.0;  // start date of the last dated line applied

    bool has(const std::string& n) const { return std::find(names.begin(), names.end(), n) != names.end(); }
    void append(const std::string& n, const Row& row) {
        names.push_back(n);
        rows.push_back(row);
    }
    // One lake line: its name, types and start date (none when !dated).
    template <typename Duplicate>
    void take(const std::string& n, const Row& row, bool dated, double start, std::optional<double> shown,
              Duplicate&& duplicate) {
        const bool sameAsLast = !names.empty() && names.back() == n;
        if (!dated) {
            if (has(n))
                duplicate(n);
            else
                append(n, row);
        } else if (shown && start <= *shown) {
            if (sameAsLast) {
                if (start >= lastDate) {
                    rows.back() = row;
                    lastDate = start;
                }
            } else {
                append(n, row);
                lastDate = start;
            }
        } else if (!sameAsLast) {
            append(n, ignoredRow());
        }
    }
};

// Reads the data lines of a configuration file (comments and empty lines
// left out, as LAKEFILES::configLine leaves them) into line(text), which
// returns false to stop; fault() reports a file that cannot be opened or
// read, and false is returned then.
template <typename Line, typename Fault>
bool readLines(const std::string& path, Line&& line, Fault&& fault) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fault();
        return false;
    }
    std::string raw, text;
    while (std::getline(in, raw)) {
        if (!LAKEFILES::configLine(raw, text)) continue;
        if (!line(text)) return false;
    }
    if (in.bad()) {
        fault();
        return false;
    }
    return true;
}

// Whether the file exists; when the question itself fails, false with the
// error's number as status (fallback when it has none) and owner on the
// traceback.
inline bool inquire(const std::string& path, bool& exists, int32_t& status, std::string_view owner,
                    int32_t fallback) {
    std::error_code ec;
    exists = std::filesystem::exists(path, ec);
    if (ec) {
        status = ec.value() > 0 ? ec.value() : fallback;
        CATERR(owner);
        return false;
    }
    return true;
}

}  // namespace LAKECONFIG
