#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "engine/input/identification_state.h"
#include "foundation/store/memory.h"
#include "pident.h"
#include "pident_data.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "sensit.h"
#include "engine/input/subinp_reader.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "engine/input/zones.h"

namespace SENSIT {

State STATE;

void reset() {
    STATE = State{};
}

}  // namespace SENSIT

VELDRA_SUBSYSTEM(sensit, SENSIT::reset)

namespace {

constexpr std::array<std::string_view, kZoneKinds> kFileNames = {"kf-s.txt", "lk-s.txt", "gw-s.txt",
                                                                  "ne-s.txt", "s0-s.txt", "ra-s.txt",
                                                                  "di-s.txt", "re-s.txt", "rm-s.txt"};

// The run time's number of an end of file, and of a value that cannot be
// read, as the " iostat: " line shows them.
constexpr int32_t kEndOfFile = -1;
constexpr int32_t kBadValue = 5010;

void iostat(int32_t number) {
    CONSOLE::writeLine(" iostat: " + std::to_string(number));
}

// The folder of "geosav" with a closing separator.
bool saveFolder(std::string& folder, int32_t& status) {
    int32_t sp = 0, blk = 0;
    FILENAME("geosav", folder, sp, blk, status);
    if (status != 0) return false;
    folder = FIXEDTEXT::trimRight(folder);
    if (folder.empty() || folder.back() != INSTALL.pathSeparator) folder += INSTALL.pathSeparator;
    return true;
}

// One record of a factor file in free format: a zone name (in quotes, or
// ended by a blank or a comma), then a real number, separated by blanks or
// one comma. False when the record holds no such pair.
bool readRecord(std::string_view line, std::string& name, float& value) {
    size_t i = 0;
    auto skipBlanks = [&]() {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipBlanks();
    if (i >= line.size()) return false;
    if (line[i] == '\'' || line[i] == '"') {
        const char quote = line[i++];
        const size_t end = line.find(quote, i);
        if (end == std::string_view::npos) return false;
        name = std::string(line.substr(i, end - i));
        i = end + 1;
    } else {
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != ',' && line[i] != '\t' && line[i] != '\r') ++i;
        name = std::string(line.substr(start, i - start));
    }
    skipBlanks();
    if (i < line.size() && line[i] == ',') ++i;
    skipBlanks();
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != ',' && line[end] != '\t' && line[end] != '\r') ++end;
    std::string number(line.substr(i, end - i));
    // The exponent letter D of double-precision numbers reads as E.
    for (char& ch : number)
        if (ch == 'd' || ch == 'D') ch = 'E';
    if (number.empty()) return false;
    char* stop = nullptr;
    errno = 0;
    const double v = std::strtod(number.c_str(), &stop);
    if (stop != number.c_str() + number.size() || errno == ERANGE) return false;
    value = static_cast<float>(v);
    return true;
}

}  // namespace

namespace SENSIT {

void READSENZF(int32_t kind, int32_t& status) {
    status = 0;
    if (kind < 1 || kind > kZoneKinds) return;
    // 1. The names of the zones of the kind.
    if (!ZONES.read) {
        INPWAR(950, CatValues{}, status);
        status = 1;
        return;
    }
    const size_t slot = static_cast<size_t>(kind - 1);
    const int32_t n = ZONES.count[slot];
    const int32_t nz = std::max(ZONES.largest, 1);

    // 2. - 3. The folder and the file.
    std::string folder;
    if (!saveFolder(folder, status)) return CATERR("readsenzf");
    STATE.folder = folder;
    const std::string path = folder + "sensit" + INSTALL.pathSeparator + std::string(kFileNames[slot]);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        iostat(errno);
        status = 1;
        return;
    }

    // 4. - 5. Factor and bounds of every zone named; 1 for the others.
    std::vector<float> planes(3 * static_cast<size_t>(nz), 1.0f);
    std::string line, name;
    for (int32_t r = 1; r <= ZONES.largest; ++r) {
        if (!UNITS::readLine(file, line)) {
            iostat(kEndOfFile);
            std::fclose(file);
            status = 1;
            return;
        }
        float value = 0.0f;
        if (!readRecord(line, name, value)) {
            iostat(kBadValue);
            std::fclose(file);
            status = 1;
            return;
        }
        const std::string key = FIXEDTEXT::fit(name, kZoneNameLength);
        int32_t zone = 0;
        for (int32_t z = 1; z <= n && zone == 0; ++z)
            if (ZONES.name(z, kind) == key) zone = z;
        if (zone == 0) {
            CatValues v;
            v.a("", 4).a(FIXEDTEXT::trimRight(key), 10);
            INPWAR(952, v, status);
            std::fclose(file);
            status = 1;
            return;
        }
        for (size_t plane = 0; plane < 3; ++plane) planes[plane * static_cast<size_t>(nz) + static_cast<size_t>(zone - 1)] = value;
    }
    if (std::fclose(file) != 0) {
        iostat(errno);
        status = 1;
        return;
    }

    // 6. Rows 1..n of the kind's factors and bounds.
    const int32_t fakto = MEMNR(ARR::geofakto);
    for (int32_t plane = 1; plane <= 3 && n > 0 && status == 0; ++plane)
        MEMWR3(fakto, std::span<const float>(planes).subspan(static_cast<size_t>(plane - 1) * static_cast<size_t>(nz),
                                                             static_cast<size_t>(n)),
               1, n, kind, kind, plane, plane, status);
    if (status != 0) return CATERR("readsenzf");
    // The factors read are applied to the model like those of an
    // identification factor table.
    IDENTIFICATION.factorTable[slot] = true;
}

void WRTEOBFUNC(int32_t& status) {
    status = 0;
    // 1. - 3. The objective function of the run; without observation
    // points there is no deviation and the result is 0.
    float g = 0.0f;
    int32_t n = 0;
    if (MEMNR(ARR::piddh) != 0) {
        PIDGUETE(1, g, status);
        if (status != 0) return CATERR("wrteobfunc");
        n = IDENTIFICATION_RUN.measuredValues;
    }
    // 4. - 6. The result file, replaced as a whole. A run that read no
    // factor file finds the folder itself.
    std::string folder = STATE.folder;
    if (folder.empty() && !saveFolder(folder, status)) return CATERR("wrteobfunc");
    const std::string path = folder + "sensit" + INSTALL.pathSeparator + "result.txt";
    char text[48];
    std::snprintf(text, sizeof text, " %.6E\n", static_cast<double>(PIDENTDATA::sumOfSquares(g, n)));
    if (!SAFEFILE::writeFile(path, text)) {
        CONSOLE::writeLine("Beim \xD6" "ffnen der Ergebnisdatei ist ein Fehler aufgetreten!");
        status = 1;
        return CATERR("wrteobfunc");
    }
}

}  // namespace SENSIT
