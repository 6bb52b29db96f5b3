// Yearly sums of WaSiM's results: the monthly sum grids added into yearly
// sum grids, and the data lines of WaSiM's statistics tables appended to
// sum tables. The year and month of the file names come from the model
// time.
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/base/safefile.h"
#include "wasim.h"

namespace WASIM {

namespace {

void pathMessage(int32_t number, std::string_view path, int32_t& status) {
    CatValues values;
    values.a(FIXEDTEXT::trimRight(path).substr(0, 64), 64);
    CATMESS("TALVERON", number, values, status);
    if (status == 0) status = 4;
}

// dd.mm.yyyy of the model time.
std::string dateOf(float time) {
    std::string date(10, ' ');
    GEODAT(date, time, 2);
    date.resize(10, ' ');
    return date;
}

// Reads a sum grid into the buffer (through the named array "wasimsum");
// false after the reader's message.
bool readSum(const std::string& path, std::span<float> buffer, int32_t& status) {
    Geometry& g = GRID;
    WASGRDRD(path, ARR::wasimsum, g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
    if (status != 0) return false;
    const int64_t cells = int64_t{g.ncols} * g.nrows;
    if (static_cast<int64_t>(buffer.size()) < cells) {
        pathMessage(20, path, status);
        return false;
    }
    return MEMORYMOD::readNamed(ARR::wasimsum, buffer, cells, status);
}

}  // namespace

void WASSAVGRD(std::string_view source, std::string_view target, float time, std::span<float> month,
               std::span<float> year, std::span<float> buffer, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("wassavgr"); };
    const std::string from = FIXEDTEXT::trimRight(source), to = FIXEDTEXT::trimRight(target);
    const std::string date = dateOf(time);
    const std::string yyyy = date.substr(6, 4), yy = date.substr(8, 2), mm = date.substr(3, 2);
    for (const char* prefix : {"etr_", "ei__", "gwn_", "etp_"}) {
        const std::string monthly = from + prefix + yy + mm + ".sum";
        const std::string yearly = to + prefix + yyyy + ".sum";
        if (mm == "01") {
            GEOCOPY(monthly, yearly, status);
            if (status != 0) return fail();
            continue;
        }
        if (!readSum(monthly, month, status)) return fail();
        const Geometry monthGrid = GRID;
        if (!readSum(yearly, year, status)) return fail();
        const Geometry& g = GRID;
        if (g.ncols != monthGrid.ncols || g.nrows != monthGrid.nrows) {
            // Cells of grids of other extents do not lie over each other.
            pathMessage(20, yearly, status);
            return fail();
        }
        const size_t cells = static_cast<size_t>(g.ncols) * static_cast<size_t>(g.nrows);
        for (size_t k = 0; k < cells; ++k) {
            float a = month[k];
            const float b = year[k];
            if (a == -9999.0f) continue;
            if (std::fabs(a) > 100000.0f) a = 0.0f;
            year[k] = std::fabs(b) >= 100000.0f ? a : a + b;
        }
        // The yearly grid is written in the binary form.
        (void)buffer;
        writeGrid(yearly, g, year.first(cells), status);
        if (status != 0) return fail();
    }
}

void WASSAVTAB(std::string_view source, std::string_view target, float time, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("wassavta"); };
    const std::string from = FIXEDTEXT::trimRight(source), to = FIXEDTEXT::trimRight(target);
    const std::string yyyy = dateOf(time).substr(6, 4);
    static constexpr const char* kStems[] = {"qgkor125.s", "qdirr125.s", "qiflr125.s", "qbasr125.s",
                                             "ei__r125.s", "etp_r125.s", "etr_r125.s", "gwn_r125.s",
                                             "gwstr125.s", "humir125.s", "precr125.s", "tempr125.s",
                                             "ssd_r125.s", "windr125.s", "sb05r125.s", "sb1_r125.s"};
    for (const char* stem : kStems) {
        const std::string table = from + stem + yyyy;
        const std::string sum = to + stem + "umme";
        if (CURRENT_INTERVAL.row == 1) {
            GEOCOPY(table, sum, status);
            if (status != 0) return fail();
            continue;
        }
        std::ifstream in(table, std::ios::binary);
        if (!in) {
            pathMessage(20, table, status);
            return fail();
        }
        // The data lines are collected first: the sum table grows only by
        // whole tables.
        std::string lines, line;
        for (int32_t n = 0; std::getline(in, line); ++n) {
            if (n < 3) continue;
            line = line.substr(0, 4096);
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
            lines += line + "\n";
        }
        if (in.bad()) {
            pathMessage(20, table, status);
            return fail();
        }
        std::ofstream out(sum, std::ios::binary | std::ios::app);
        out << lines;
        out.close();
        if (!out) {
            pathMessage(30, sum, status);
            return fail();
        }
    }
}

}  // namespace WASIM
