#include "efl_heads.h"

#include <cmath>
#include <cstdio>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "egmo_common.h"
#include "engine/input/elementary_areas.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

EflHeads EFL_HEADS;

void resetEflHeads() {
    EFL_HEADS = EflHeads{};
}

void CREATE_EFL_NZ(std::span<const int32_t> divizu, int32_t& status) {
    status = 0;
    EflHeads& e = EFL_HEADS;
    const auto& entries = ELEMENTARY_AREAS.entries;
    const int32_t n = DIVIERDATA.nvol;
    e.eflNz.assign(static_cast<size_t>(std::max(n, 0)), 0);
    e.records.assign(entries.size(), EflHeads::Record{});
    const std::string caption = INSTALL.language == 1 ? "Processing efl-data" : "Verarbeite efl-Daten";
    GEOWORK(caption, 0.0f);
    for (int32_t j = 1; j <= n && static_cast<size_t>(j) <= divizu.size(); ++j) {
        GEOWORK(caption, 100.0f * static_cast<float>(j) / static_cast<float>(n));
        int32_t key = divizu[static_cast<size_t>(j - 1)], magnifier = 0, column = 0, row = 0, layer = 0;
        INDEXPK(2, key, magnifier, column, row, layer);
        for (const auto& entry : entries)
            if (entry[0] == magnifier && entry[1] == column && entry[2] == row)
                e.eflNz[static_cast<size_t>(j - 1)] = entry[3];
    }
    GEOWORK(caption, 100.0f);
}

void CALC_H_DATA(std::span<const float> head, std::span<const float> ground, std::span<const float>,
                 std::span<const float> thickness) {
    EflHeads& e = EFL_HEADS;
    for (auto& r : e.records) r.done = false;
    const size_t n = std::min({e.eflNz.size(), head.size(), ground.size(), thickness.size()});
    for (size_t i = n; i-- > 0;) {
        const int32_t id = e.eflNz[i];
        // An element id beyond the list has no record: it is not averaged.
        if (!(thickness[i] > 0.011f) || !(ground[i] > -5e37f) || id < 1 ||
            static_cast<size_t>(id) > e.records.size())
            continue;
        EflHeads::Record& r = e.records[static_cast<size_t>(id - 1)];
        if (r.done) continue;
        ++r.count;
        r.mean = r.count == 1 ? head[i] : r.mean + (head[i] - r.mean) / static_cast<float>(r.count);
        r.done = true;
    }
}

namespace {

// A mean head in its field of 8 places with 2 decimals (F8.2). ArcEGMO
// reads the file by the places of its fields, so a field cannot grow: a
// head that does not fit its decimals takes fewer, one that does not fit
// even without them the exponent form, which the formatted read of an F
// field takes as well. A mean that is no number is written as its name.
std::string headField(double value) {
    const NUMBERFIT::Fitted f = NUMBERFIT::fixedOrExponent(value, 8, 2);
    if (f.written()) return f.text;
    const std::string name = std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf";
    return std::string(8 - name.size(), ' ') + name;
}

// An element id in its header field of 8 places (I8); an id of more digits
// whole after a blank, so that the ids stay apart.
std::string idField(int64_t id) {
    const NUMBERFIT::Fitted f = NUMBERFIT::integer(id, 8);
    return f.fit == NUMBERFIT::Fit::Wider ? " " + f.text : f.text;
}

}  // namespace

void WRITE_H_DATA(float t, int32_t& status) {
    status = 0;
    EflHeads& e = EFL_HEADS;
    auto fail = [&]() {
        EGMO::pathMessage("OUTPUT", 30, e.path, status);
        CATERR("write_h_data");
    };
    if (e.writeFirst) {
        e.writeFirst = false;
        const std::string folder = EGMO::outputFolder(status);
        if (status > 0) return CATERR("write_h_data");
        e.path = folder + "result" + std::string(1, INSTALL.pathSeparator) + "efl_h.txt";
        // Column k holds the mean of the area of id k (the records are
        // indexed by the id), so the header names the ids 1 to the count
        // of the list's rows: the ids of the rows themselves, an area's id
        // once for each of its cells, named other columns than theirs.
        e.text = "time";
        for (size_t k = 1; k <= e.records.size(); ++k) e.text += idField(static_cast<int64_t>(k));
        e.text += "\n";
    }
    if (e.path.empty()) return fail();
    std::string date(10, ' ');
    float time = t;
    GEODAT(date, time, 2);
    date = FIXEDTEXT::fit(date, 10);
    int32_t year = 0;
    for (size_t c = 6; c < 10; ++c)
        year = 10 * year + (date[c] >= '0' && date[c] <= '9' ? date[c] - '0' : 0);
    char shifted[16];
    std::snprintf(shifted, sizeof shifted, "%4d", year - 90);
    std::string line = date.substr(3, 3) + std::string(shifted).substr(0, 4);
    for (const auto& r : e.records) line += headField(r.mean);
    const std::string before = e.text;
    e.text += line + "\n";
    if (!SAFEFILE::writeFile(e.path, e.text)) {
        e.text = before;
        return fail();
    }
    for (auto& r : e.records) r = EflHeads::Record{};
}

void ELEMENTARYAREASBUILD(int32_t& status) {
    status = 0;
    MEMORYMOD::Binding bind(status);
    auto divizu = bind.view<const int32_t>(ARR::divizu);
    auto pavha = bind.view<const float>(ARR::pavha);
    auto pavgelo = bind.view<const float>(ARR::pavgelo);
    auto divz = bind.view<const float>(ARR::divz);
    auto divdz = bind.view<const float>(ARR::divdz);
    if (!bind.eachHolds(DIVIERDATA.nvol, {ARR::divizu, ARR::pavha, ARR::pavgelo, ARR::divz, ARR::divdz})) {
        CATERR("eflnz");
        return;
    }
    CREATE_EFL_NZ(divizu, status);
    if (status > 0) return CATERR("eflnz");
    CALC_H_DATA(pavha, pavgelo, divz, divdz);
}

VELDRA_SUBSYSTEM(efl_heads, resetEflHeads)
