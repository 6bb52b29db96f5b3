// The coupling with Hydro_AS-2D: the set-up from the command line and the
// reading of the mesh nodes (node table, or mesh and volume file, with the
// datum transformation of the mesh coordinates).
#include "hydro_as.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/numerics/kootrans.h"
#include "foundation/numerics/ntv2_methods.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

namespace HYDRO_AS {

namespace {

using namespace std::string_literals;

// The moment the engine's program was loaded: a file of the exchange
// folder written before it is no answer of this run's partner.
const std::filesystem::file_time_type kLoaded = std::filesystem::file_time_type::clock::now();

// Removes a flag left by an earlier run; false with status 1 (after OUTPUT
// 30 where the removal said nothing) when it stays.
bool removeLeftover(const std::string& path, int32_t& status);

bool olderThanThisRun(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(path, ec);
    return !ec && written < kLoaded;
}

std::string sep() {
    return std::string(1, INSTALL.pathSeparator);
}

// The records of a system name of "-coord"; None for another name.
CoordinateSystem systemOf(const std::string& name) {
    if (name == "gk3") return CoordinateSystem::Gk3;
    if (name == "gk4") return CoordinateSystem::Gk4;
    if (name == "gk5") return CoordinateSystem::Gk5;
    if (name == "utm32") return CoordinateSystem::Utm32;
    if (name == "utm33") return CoordinateSystem::Utm33;
    return CoordinateSystem::None;
}
bool isUtm(CoordinateSystem s) {
    return s == CoordinateSystem::Utm32 || s == CoordinateSystem::Utm33;
}
const KOOTRANS::ZONE& zoneOf(CoordinateSystem s) {
    switch (s) {
        case CoordinateSystem::Gk3:
            return KOOTRANS::gk3;
        case CoordinateSystem::Gk4:
            return KOOTRANS::gk4;
        case CoordinateSystem::Gk5:
            return KOOTRANS::gk5;
        case CoordinateSystem::Utm32:
            return KOOTRANS::utm32;
        default:
            return KOOTRANS::utm33;
    }
}
const KOOTRANS::ELLIPSOID& ellipsoidOf(CoordinateSystem s) {
    return isUtm(s) ? KOOTRANS::grs80 : KOOTRANS::bessel;
}

void appendSeparator(std::string& folder) {
    if (folder.empty() || folder.back() != INSTALL.pathSeparator) folder += INSTALL.pathSeparator;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The numbers of a line read in free format (separated by blanks or
// commas): false when fewer than count of them are numbers.
bool freeNumbers(const std::string& line, size_t count, std::vector<double>& values, size_t skipWords = 0) {
    values.clear();
    size_t i = 0, words = 0;
    while (values.size() < count) {
        while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) return false;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != ',' && line[j] != '\t' && line[j] != '\r') ++j;
        const std::string word = line.substr(i, j - i);
        i = j;
        if (words++ < skipWords) continue;
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0' || !std::isfinite(v)) return false;
        values.push_back(v);
    }
    return true;
}

bool removeLeftover(const std::string& path, int32_t& status) {
    FILEDELETE(path, status);
    if (status == 0 && !fileExists(path)) return true;
    if (status == 0) {
        CatValues values;
        values.a(path.substr(0, 64), 64);
        CATMESS("OUTPUT", 30, values, status);
    }
    status = 1;
    return false;
}

bool blankLine(const std::string& line) {
    return line.find_first_not_of(" \t\r,") == std::string::npos;
}

// The run time's text for a failed file operation on path.
void runTimeMessage(const std::string& what, const std::string& path, int error) {
    ERRORLOGMOD::OUTMESS(what + " " + path + ": " + (error != 0 ? std::strerror(error) : "read error"));
}

// The node arrays of a new reading, with the water levels dry and no
// discharge.
void takeNodes(std::vector<double>& x, std::vector<double>& y, std::vector<double>& z,
               std::vector<double>& volume) {
    MESH = Mesh{};
    MESH.x = std::move(x);
    MESH.y = std::move(y);
    MESH.z = std::move(z);
    MESH.volume = std::move(volume);
    MESH.waterLevel.assign(MESH.x.size(), kDryNode);
    MESH.discharge.assign(MESH.x.size(), 0.0);
}

std::string integerText(int64_t v) {
    return std::to_string(v);
}

}  // namespace

void INITHYDROCOUPLING(std::string_view exchangeFolder, std::string_view modelFolder, float timeStep,
                       bool noSeepage, bool keepDat, std::string_view inputSystem,
                       std::string_view outputSystem, int32_t& status) {
    status = 0;
    COUPLING = false;
    Settings s;
    // 1.
    s.timeStep = timeStep;
    s.keepDat = keepDat;
    s.upwardSeepage = !noSeepage;
    s.exchangeFolder = FIXEDTEXT::trimRight(exchangeFolder);
    // 2. The coordinate systems, only with both names given.
    s.inputSystem = FIXEDTEXT::trimRight(inputSystem);
    s.outputSystem = FIXEDTEXT::trimRight(outputSystem);
    if (!s.inputSystem.empty() && !s.outputSystem.empty()) {
        s.input = systemOf(s.inputSystem);
        s.output = systemOf(s.outputSystem);
        if (s.input != CoordinateSystem::None && s.output != CoordinateSystem::None && s.input != s.output) {
            s.transformation = true;
            // The grid shift lies only between the two datums: between two
            // zones of one datum the points are only projected anew.
            s.datumShift = isUtm(s.input) != isUtm(s.output);
            s.forwardShift = isUtm(s.output);
            if (s.datumShift) {
                s.gridShiftFile = INSTALL.rootFolder + "database" + sep() + "beta2007.gsb";
                std::error_code ec;
                const bool exists = std::filesystem::is_regular_file(s.gridShiftFile, ec);
                if (ec && ec != std::errc::no_such_file_or_directory) {
                    runTimeMessage("Cannot test", s.gridShiftFile, ec.value());
                    status = 1;
                    return;
                }
                if (!exists) {
                    ERRORLOGMOD::OUTMESS("File " + s.gridShiftFile + " not found!");
                    status = 1;
                    return;
                }
            }
        }
    }
    // 3.
    CONSOLE::writeLine("");
    // 4.
    if (s.exchangeFolder.size() < 2) {
        ERRORLOGMOD::OUTMESS("Please specify a path for the Hydro_AS exchange directory");
        status = 1;
        return;
    }
    appendSeparator(s.exchangeFolder);
    // 5.
    s.modelFolder = FIXEDTEXT::trimRight(modelFolder);
    const size_t given = s.modelFolder.size();
    appendSeparator(s.modelFolder);
    if (given < 2) {
        ERRORLOGMOD::OUTMESS("Please specify a path to the Hydro_AS model (contains file hydro_as-2d.2dm)");
        status = 1;
        return;
    }
    // 6.
    char step[32];
    std::snprintf(step, sizeof step, "%.2f", static_cast<double>(timeStep));
    ERRORLOGMOD::OUTMESS("Coupling of Veldra and Hydro_AS activated");
    ERRORLOGMOD::OUTMESS("Exchange folder:       " + s.exchangeFolder);
    ERRORLOGMOD::OUTMESS("Hydro_AS model folder: " + s.modelFolder);
    ERRORLOGMOD::OUTMESS("Exchange time step:    " + std::string(step) + " s");
    ERRORLOGMOD::OUTMESS("Use upward seepage:"s + (s.upwardSeepage ? " T" : " F"));
    if (s.keepDat) ERRORLOGMOD::OUTMESS("File feflow-in.dat is backed up");
    if (s.transformation) ERRORLOGMOD::OUTMESS("Using coordinate transformation for nodal points in 2dm file");
    // A "veldra.finished" left by an earlier run would answer Hydro_AS's
    // first interval before the engine has computed anything.
    const std::string leftover = s.exchangeFolder + "veldra.finished";
    if (fileExists(leftover) && !removeLeftover(leftover, status)) return;
    // An answer flag "hydro_as.finished" older than this run is an earlier
    // run's last answer: taken, its levels would answer the first turn and
    // keep the run a turn out of step with its partner. It goes, with a
    // note; the levels beside it are read only once the partner has
    // written them anew and put its flag there again.
    const std::string answer = s.exchangeFolder + "hydro_as.finished";
    if (olderThanThisRun(answer)) {
        if (!removeLeftover(answer, status)) return;
        CatValues values;
        values.a(answer.substr(0, 64), 64);
        int32_t shown = 0;
        CATMESS("SOVIER", 321, values, shown);
    }
    // 7.
    CONSOLE::writeLine("");
    SETTINGS = s;
    EXCHANGE = Exchange{};
    COUPLING = true;
}

void READHYDRONODES(int32_t& status) {
    status = 0;
    const std::string table = SETTINGS.exchangeFolder + "id_xyz_volume.txt";
    if (!fileExists(table)) {
        READ2DMFILE(status);
        if (status > 0) {
            ERRORLOGMOD::OUTMESS("Information of Hydro_AS nodal information could not be read in!");
            ERRORLOGMOD::OUTMESS("Nodal information not available!");
            CATERR("readhydronodes");
        }
        return;
    }
    // The ready node table: a heading, then identifier, x, y, z, volume per
    // line, taken unchanged.
    std::ifstream in(table);
    std::vector<double> x, y, z, volume;
    bool failed = !in;
    int error = failed ? errno : 0;
    std::string line;
    if (!failed) std::getline(in, line);
    int64_t lineNumber = 1;
    while (!failed && std::getline(in, line)) {
        ++lineNumber;
        if (blankLine(line)) continue;
        std::vector<double> v;
        if (!freeNumbers(line, 5, v)) {
            failed = true;
            break;
        }
        x.push_back(v[1]);
        y.push_back(v[2]);
        z.push_back(v[3]);
        volume.push_back(v[4]);
    }
    if (failed) {
        if (error != 0)
            runTimeMessage("Cannot open", table, error);
        else
            ERRORLOGMOD::OUTMESS("Read error in line " + integerText(lineNumber) + " of file " + table);
        ERRORLOGMOD::OUTMESS("Nodal information not available!");
        status = 1;
        CATERR("readhydronodes");
        return;
    }
    takeNodes(x, y, z, volume);
    ERRORLOGMOD::OUTMESS("File id_xyz_volume.txt successfully read in");
}

namespace {

// The datum transformation of one mesh node; false after its message when
// the grid-shift file holds no shift for it.
bool transformNode(int64_t node, double& x, double& y) {
    const Settings& s = SETTINGS;
    double b = 0.0, l = 0.0;
    KOOTRANS::HR2BL(y, x, ellipsoidOf(s.input), zoneOf(s.input), b, l);
    if (s.datumShift) {
        int32_t cls = 6;
        NTV2_METHODS::FIND_REC(b, l, cls);
        int32_t shift = 0;
        if (cls != 6) {
            if (s.forwardShift)
                KOOTRANS::GK2UTM(b, l, shift);
            else
                KOOTRANS::UTM2GK(b, l, shift);
            // The inverse shift reports a zero shift at the point as 1; the
            // point lies in the grid then and keeps its coordinates rightly.
            if (!s.forwardShift && shift == 1) shift = 0;
        }
        if (cls == 6 || shift != 0) {
            char text[160];
            std::snprintf(text, sizeof text, "Nodal point %lld (x = %.3f, y = %.3f) lies outside the grid of file ",
                          static_cast<long long>(node), x, y);
            ERRORLOGMOD::OUTMESS(text + s.gridShiftFile);
            return false;
        }
    }
    KOOTRANS::BL2HR(b, l, ellipsoidOf(s.output), zoneOf(s.output), y, x);
    return true;
}

}  // namespace

void READ2DMFILE(int32_t& status) {
    status = 0;
    // 1.
    if (FIXEDTEXT::trimRight(SETTINGS.modelFolder).empty()) {
        ERRORLOGMOD::OUTMESS("Path to the Hydro_AS-model (2dm file) is not defined!");
        status = 1;
        CATERR("read2dmfile");
        return;
    }
    // 2.
    bool transform = SETTINGS.transformation;
    std::string mesh = SETTINGS.modelFolder + "hydro_as-2d.2dm";
    if (!fileExists(mesh)) {
        ERRORLOGMOD::OUTMESS("File " + mesh + " not found!");
        ERRORLOGMOD::OUTMESS("Trying to open file " + SETTINGS.exchangeFolder + "hydro_as-2d_GK4.2dm");
        mesh = SETTINGS.exchangeFolder + "hydro_as-2d_GK4.2dm";
        transform = false;
        if (!fileExists(mesh)) {
            ERRORLOGMOD::OUTMESS("File " + mesh + " could not be found!");
            status = 1;
            CATERR("read2dmfile");
            return;
        }
    }
    // 3.
    if (transform) {
        if (SETTINGS.datumShift)
            KOOTRANS::INIT_VARS(SETTINGS.gridShiftFile, status);
        else
            KOOTRANS::INIT_RECORDS(status);
        if (status > 0) {
            ERRORLOGMOD::OUTMESS("File " + SETTINGS.gridShiftFile + " could not be read!");
            CATERR("read2dmfile");
            return;
        }
    }
    // 4. - 7. The "ND " lines after the first three lines.
    std::vector<double> x, y, z, volume;
    {
        std::ifstream in(mesh);
        if (!in) {
            // A mesh that cannot be opened yields no node; the count
            // comparison below reports it.
            runTimeMessage("Cannot open", mesh, errno);
        }
        std::string line;
        int64_t lineNumber = 0;
        while (in && std::getline(in, line)) {
            ++lineNumber;
            if (lineNumber <= 3 || line.compare(0, 3, "ND ") != 0) continue;
            std::vector<double> v;
            if (!freeNumbers(line, 4, v, 1)) {
                ERRORLOGMOD::OUTMESS("Read error in line " + integerText(lineNumber) + " of file " + mesh);
                status = 1;
                CATERR("read2dmfile");
                return;
            }
            double nx = v[1], ny = v[2];
            if (transform && !transformNode(static_cast<int64_t>(v[0]), nx, ny)) {
                status = 1;
                CATERR("read2dmfile");
                return;
            }
            x.push_back(nx);
            y.push_back(ny);
            z.push_back(v[3]);
        }
        if (in.bad()) {
            runTimeMessage("Cannot read", mesh, errno);
            status = 1;
            CATERR("read2dmfile");
            return;
        }
    }
    // 8.
    const std::string dataOut = SETTINGS.modelFolder + "data-out" + sep();
    std::string volumeFile = dataOut + "volumen.dat";
    if (!fileExists(volumeFile)) {
        volumeFile = dataOut + "volume.dat";
        if (!fileExists(volumeFile)) {
            ERRORLOGMOD::OUTMESS("File " + volumeFile + " could not be found!");
            status = 1;
            CATERR("read2dmfile");
            return;
        }
    }
    // 9. - 11.
    std::ifstream in(volumeFile);
    std::string line;
    if (!in || !std::getline(in, line)) {
        runTimeMessage("Cannot read", volumeFile, errno);
        status = 1;
        CATERR("read2dmfile");
        return;
    }
    std::string first = line;
    UNCAPSLK(first);
    const bool scalar = first.find("scalar") != std::string::npos;
    const bool dataset = !scalar && first.find("dataset") != std::string::npos;
    auto unknown = [&]() {
        ERRORLOGMOD::OUTMESS("Unknown format of file volume(n).dat");
        status = 1;
        CATERR("read2dmfile");
    };
    if (!scalar && !dataset) return unknown();
    // The line with the keyword and the number of values n.
    bool found = false;
    if (scalar) {
        found = static_cast<bool>(std::getline(in, line));
    } else {
        while (std::getline(in, line)) {
            std::string lower = line;
            UNCAPSLK(lower);
            if (lower.find("nd") != std::string::npos) {
                found = true;
                break;
            }
        }
    }
    std::vector<double> nv;
    if (!found || !freeNumbers(line, 1, nv, 1) || nv[0] < 0.0 || nv[0] != std::trunc(nv[0])) return unknown();
    const int64_t n = static_cast<int64_t>(nv[0]);
    const int64_t nodes = static_cast<int64_t>(x.size());
    auto different = [&](int64_t count) {
        ERRORLOGMOD::OUTMESS("Number of ND entries in hydro_as-2d.2dm (" + integerText(nodes) +
                             ") and volume(n).dat (" + integerText(count) + ") are different");
        status = 1;
        CATERR("read2dmfile");
    };
    if (n != nodes) return different(n);
    for (int skip = 0; skip < (scalar ? 2 : 4); ++skip) std::getline(in, line);
    int64_t lineNumber = 0;
    while ((scalar || static_cast<int64_t>(volume.size()) < n) && std::getline(in, line)) {
        ++lineNumber;
        if (scalar && blankLine(line)) continue;
        std::vector<double> v;
        if (!freeNumbers(line, 1, v)) {
            ERRORLOGMOD::OUTMESS("Read error in value " + integerText(lineNumber) + " of file " + volumeFile);
            status = 1;
            CATERR("read2dmfile");
            return;
        }
        volume.push_back(v[0]);
    }
    // One volume per node, no more and no fewer.
    if (static_cast<int64_t>(volume.size()) != nodes) return different(static_cast<int64_t>(volume.size()));
    takeNodes(x, y, z, volume);
}

}  // namespace HYDRO_AS

bool HYDRO_AS::coupled() {
    return COUPLING;
}
