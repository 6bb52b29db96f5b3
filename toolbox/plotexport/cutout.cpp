#include "cutout.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "foundation/base/caterror.h"
#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "foundation/store/memory_internal.h"
#include "foundation/base/filefailure.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "foundation/base/messagepath.h"

namespace PLOTEXPORT {

namespace {

namespace fs = std::filesystem;

// Message 20 of the section with the path (its last 64 characters), and
// below it why, when a reason is given.
void readFailure(std::string_view section, const std::string& path, int32_t& status, std::string_view why = {}) {
    if (!why.empty()) {
        FILEFAILURE::show(section, 20, path, why, status);
    } else {
        CatValues v;
        v.a(shortenedPath(path), 64);
        CATMESS(section, 20, v, status);
    }
    if (status <= 0) status = 1;
}

bool english() {
    return INSTALL.language == 1;
}

// A line of two whole numbers in fields of eight, as older versions wrote
// it: numbers of eight digits touch ("3259230032593700"), so such a line is
// read by its fields.
bool twoFieldsOfEight(const std::string& line, std::array<double, 2>& numbers) {
    if (line.size() != 16) return false;
    for (size_t f = 0; f < 2; ++f) {
        const std::string field = line.substr(8 * f, 8);
        const size_t first = field.find_first_not_of(' ');
        if (first == std::string::npos) return false;
        size_t k = first;
        if (field[k] == '-' || field[k] == '+') ++k;
        if (k == field.size()) return false;
        for (; k < field.size(); ++k)
            if (field[k] < '0' || field[k] > '9') return false;
        numbers[f] = std::stod(field.substr(first));
    }
    return true;
}

struct LimitsNote {
    std::array<double, 4> limits{};
    bool centimetres = false;
    bool noted = false;
};
LimitsNote gNote;

}  // namespace

void noteLimits(const std::array<double, 4>& limits, bool centimetres) {
    gNote = {limits, centimetres, true};
}

bool writeLimits(const std::array<double, 4>& limits, bool centimetres, int32_t& status) {
    int32_t index = MEMNR(ARR::limits);
    if (index == 0) {
        MEMDEF(ARR::limits, MEMORYMOD::kDouble, 8, 4, 0, 0, 0, index, status);
        if (status > 0) return false;
    }
    MEMWTD(index, limits, status);
    if (status > 0) return false;
    noteLimits(limits, centimetres);
    return true;
}

std::array<double, 4> limitsInUnit(const std::array<double, 4>& limits, bool centimetres, bool inMetres) {
    if (!inMetres && (!gNote.noted || gNote.limits != limits)) return limits;
    const bool givenInCentimetres = !inMetres && gNote.centimetres;
    if (givenInCentimetres == centimetres) return limits;
    std::array<double, 4> v = limits;
    for (double& e : v) e = centimetres ? e * 100.0 : e / 100.0;
    return v;
}

int32_t planUnitsOfWindow(const std::array<double, 4>& window) {
    if (gNote.noted && gNote.limits == window) return gNote.centimetres ? 100 : 1;
    std::string path;
    int32_t status = 0;
    std::error_code ec;
    std::array<double, 4> kept{};
    if (!cutOutPath(path, status) || !fs::is_regular_file(path, ec) ||
        !readCutOut(path, kept, status, "TALVERON", true, true))
        return 1;
    // The file keeps metres to three decimals: half a thousandth of a metre
    // either way.
    const auto near = [&](double scale, double tolerance) {
        for (size_t k = 0; k < 4; ++k)
            if (!(std::fabs(window[k] - scale * kept[k]) <= tolerance)) return false;
        return true;
    };
    return !near(1.0, 0.00051) && near(100.0, 0.051) ? 100 : 1;
}

void resetLimitsNote() {
    gNote = LimitsNote{};
}

std::string oldCutOutPath(const std::string& cutOutPath) {
    constexpr std::string_view kText = ".dat";
    return cutOutPath.ends_with(kText) ? cutOutPath.substr(0, cutOutPath.size() - kText.size()) : cutOutPath;
}

bool readOldCutOut(const std::string& path, bool centimetres, std::array<double, 4>& limits, int32_t& status,
                   std::string_view section) {
    // A file that opens but holds no array header (a raw dump of four
    // numbers, say) is no cut-out file of this layout.
    if (std::FILE* f = std::fopen(path.c_str(), "rb"); f != nullptr) {
        std::string header;
        const bool arrayFile = MEMORYMOD::readArrayFileHeader(f, header);
        std::fclose(f);
        if (!arrayFile) {
            CatValues v;
            v.a(shortenedPath(path), 64);
            CATMESS(section, 25, v, status);
            if (status <= 0) status = 1;
            return false;
        }
    }
    std::string name(8, ' ');
    MEMINB(name, path, status);
    if (status > 0) return false;
    const int32_t index = MEMNR(name);
    int32_t type = 0, length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMTYP(index, type, status);
    if (status > 0) return false;
    MEMDM(index, length, d1, d2, d3, d4);
    const bool fourNumbers = (type == MEMORYMOD::kReal && length == 4) || (type == MEMORYMOD::kDouble && length == 8);
    if (!fourNumbers || d1 != 4 || d2 > 1 || d3 > 1 || d4 > 1) {
        MEMDEL(index, status);
        readFailure(section, path, status);
        return false;
    }
    std::array<double, 4> read{};
    if (type == MEMORYMOD::kReal) {
        std::array<float, 4> reals{};
        MEMRDR(index, reals, status);
        std::copy(reals.begin(), reals.end(), read.begin());
    } else {
        MEMRDD(index, read, status);
    }
    if (status > 0) return false;
    MEMDEL(index, status);
    if (status > 0) return false;
    limits = limitsInUnit(read, centimetres, true);
    return true;
}

bool readAnyCutOut(const std::string& path, bool centimetres, std::array<double, 4>& limits, CutOutFrom& from,
                   int32_t& status, std::string_view section, bool strict) {
    from = CutOutFrom::None;
    const auto there = [&](const std::string& file, bool& found) {
        std::error_code ec;
        found = fs::exists(file, ec);
        if (ec) readFailure(section, file, status);
        return !ec;
    };
    bool found = false;
    if (!there(path, found)) return false;
    if (found) {
        // Numbers that do not read (not strict) leave the marks in place.
        std::array<double, 4> read;
        read.fill(std::numeric_limits<double>::quiet_NaN());
        if (!readCutOut(path, read, status, section, strict)) return false;
        if (std::isnan(read[0])) return true;
        limits = limitsInUnit(read, centimetres, true);
        from = CutOutFrom::CutOutFile;
        return true;
    }
    const std::string old = oldCutOutPath(path);
    if (!there(old, found)) return false;
    if (!found) return true;
    if (!readOldCutOut(old, centimetres, limits, status, section)) return false;
    from = CutOutFrom::OldFile;
    return true;
}

bool cutOutPath(std::string& path, int32_t& status) {
    std::string out;
    if (!TLV::folderOf("geoout", out, status)) return false;
    out = FIXEDTEXT::trimRight(out);
    while (!out.empty() && out.back() == INSTALL.pathSeparator) out.pop_back();
    path = out + INSTALL.pathSeparator + "save" + INSTALL.pathSeparator + "clipsave.dat";
    return true;
}

bool readCutOut(const std::string& path, std::array<double, 4>& limits, int32_t& status, std::string_view section,
                bool strict, bool quiet) {
    const auto readFailure = [quiet](std::string_view sec, const std::string& p, int32_t& st,
                                     std::string_view why = {}) {
        if (quiet)
            st = 1;
        else
            PLOTEXPORT::readFailure(sec, p, st, why);
    };
    std::ifstream in(path, std::ios::binary);
    std::string lines[4];
    for (size_t n = 0; n < 4; ++n) {
        std::string& l = lines[n];
        if (!in || !std::getline(in, l)) {
            // A file of fewer lines says how many it has.
            std::string why;
            if (in.is_open()) {
                why = (english() ? "it has " : "sie hat ") + std::to_string(n) +
                      (english() ? " of its 4 lines" : " ihrer 4 Zeilen") + " (*, xmin xmax, *, ymin ymax)";
            }
            readFailure(section, path, status, why);
            return false;
        }
        if (!l.empty() && l.back() == '\r') l.pop_back();
    }
    std::array<double, 4> v{};
    for (int k = 0; k < 2; ++k) {
        std::array<double, 2> fields{};
        if (twoFieldsOfEight(lines[1 + 2 * k], fields)) {
            v[static_cast<size_t>(2 * k)] = fields[0];
            v[static_cast<size_t>(2 * k + 1)] = fields[1];
            continue;
        }
        std::string text = FIXEDTEXT::fit(lines[1 + 2 * k], 72);
        for (int m = 0; m < 2; ++m) {
            int32_t flag = 0;
            double number = 0.0;
            TLV::GEOREA8(text, number, flag);
            if (flag != 0) {
                if (!strict) return true;  // keeps the limits as they were
                readFailure(section, path, status);
                return false;
            }
            v[static_cast<size_t>(2 * k + m)] = number;
        }
    }
    limits = v;
    return true;
}

bool writeCutOut(const std::string& path, const std::array<double, 4>& limits, int32_t& status,
                 std::string_view section) {
    char text[256];
    std::snprintf(text, sizeof text, "*   xmin    xmax\n%.3f %.3f\n*   ymin    ymax\n%.3f %.3f\n", limits[0], limits[1],
                  limits[2], limits[3]);
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (!SAFEFILE::writeFile(path, text)) {
        FILEFAILURE::show(section, 30, path, errno, status);
        return false;
    }
    return true;
}

}  // namespace PLOTEXPORT

VELDRA_SUBSYSTEM(toolbox_limits_note, PLOTEXPORT::resetLimitsNote)
