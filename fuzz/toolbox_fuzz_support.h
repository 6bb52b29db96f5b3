// What the fuzz targets of the tool box's readers share: the tool box's
// store, tables and messages in their start state over a work area of its
// own, the console silent, the window mode off (message boxes go to the
// silent console, questions take their default answers), and a check that
// a reader changed no file it read and wrote nothing outside the project.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_store.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/util/tlv_coordinates.h"
#include "toolbox/util/tlv_dbase.h"

namespace FUZZ {

// The files below a folder with their bytes.
inline std::map<std::string, std::string> filesBelow(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().string()] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

// Every module back at its start, the tool box's way, with a work area of
// the megabytes and the memory store open over it; the project folder
// current and empty. The installation folder above it holds nothing but
// the project.
inline void beginToolboxInput(int32_t megabytes = 16) {
    SUBSYSTEM::resetRecords();
    // beginInput resets every registered module, the tool box's included.
    beginInput(false);
    TLV::useToolboxStore();
    TLV::useToolboxTables();
    TLV::useToolboxMessages();
    CATINI("talveron", false);
    INSTALL.language = 1;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(installation(), ec))
        if (entry.path() != folder()) std::filesystem::remove_all(entry.path(), ec);
    for (const auto& entry : std::filesystem::directory_iterator(installation().parent_path(), ec))
        if (entry.path() != installation()) std::filesystem::remove_all(entry.path(), ec);
    int32_t words = 0, status = 0;
    AREAOD(megabytes, words, status);
    if (status == 0) MEMOPN(words, status);
    FUZZ_CHECK(status == 0);
}

// The work area given back and the engine's profiles in place again.
inline void endToolboxInput() {
    int32_t closing = 0;
    MEMCLS(closing);
    TLV::AREAOD_FREE(closing);
    MEMORYMOD::configure(MEMORYMOD::kEngineCapacities);
    AREA::configure(AREA::kEngineProfile);
    MEMALLOCMOD::configure(MEMALLOCMOD::kEngineProfile);
}

// Nothing was written beside the project: the installation folder holds
// the project folder alone.
inline bool nothingOutsideTheProject() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(installation(), ec))
        if (entry.path() != folder()) return false;
    for (const auto& entry : std::filesystem::directory_iterator(installation().parent_path(), ec))
        if (entry.path() != installation()) return false;
    return true;
}

// A dBase III table of character fields (name and width), one row of
// texts per record, each cut or blank-padded to its field.
struct TextField {
    const char* name;
    int width;
};
inline std::string dbaseTable(const std::vector<TextField>& fields, const std::vector<std::vector<std::string>>& rows) {
    int recordLength = 1;
    for (const auto& f : fields) recordLength += f.width;
    const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1;
    std::string b(32, '\0');
    b[0] = 3;
    b[1] = 126;
    b[2] = 1;
    b[3] = 1;
    const auto n = static_cast<uint32_t>(rows.size());
    for (int k = 0; k < 4; ++k) b[static_cast<size_t>(4 + k)] = static_cast<char>((n >> (8 * k)) & 0xFF);
    b[8] = static_cast<char>(headerLength & 0xFF);
    b[9] = static_cast<char>(headerLength >> 8);
    b[10] = static_cast<char>(recordLength & 0xFF);
    b[11] = static_cast<char>(recordLength >> 8);
    for (const auto& f : fields) {
        std::string d(32, '\0');
        const std::string name = f.name;
        for (size_t k = 0; k < name.size() && k < 10; ++k) d[k] = name[k];
        d[11] = 'C';
        d[16] = static_cast<char>(f.width);
        b += d;
    }
    b += '\r';
    for (const auto& row : rows) {
        b += ' ';
        for (size_t k = 0; k < fields.size(); ++k) {
            std::string t = k < row.size() ? row[k] : std::string();
            t.resize(static_cast<size_t>(fields[k].width), ' ');
            b += t;
        }
    }
    b += '\x1A';
    return b;
}

// Every point of a line graphics file that a reader wrote reads back as a
// coordinate a map can hold (elements read through the tool box's reader
// until its end; the file closed afterwards). A file that is not there
// passes.
inline bool lineFileCoordinatesUsable(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return true;
    std::string name = file.string();
    std::vector<double> x(40000), y(40000);
    bool usable = true;
    for (int32_t element = 0; element < 1000000; ++element) {
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0, status = 0;
        float value = 0.0f;
        std::string text;
        TLV::ISOBLNRD(name, np, pen, value, first, second, kind, text, x, y, status);
        if (status != 0 || np <= 0 || FIXEDTEXT::isBlank(name)) break;
        for (size_t k = 0; k < std::min<size_t>(static_cast<size_t>(np), x.size()); ++k)
            usable = usable && TLV::coordinateUsable(x[k]) && TLV::coordinateUsable(y[k]);
    }
    std::string close = "close";
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0, status = 0;
    float value = 0.0f;
    std::string text;
    TLV::ISOBLNRD(close, np, pen, value, first, second, kind, text, x, y, status);
    return usable;
}

// The files of before are all there with their bytes.
inline bool unchanged(const std::map<std::string, std::string>& before) {
    const auto after = filesBelow(folder());
    for (const auto& [file, bytes] : before)
        if (after.count(file) != 1 || after.at(file) != bytes) return false;
    return true;
}

// The properties of an import into a line graphics file: a status of 0 or
// positive (after its message), no input file changed, nothing written
// outside the project, and the line file of a success holding coordinates
// a map can hold only.
inline void checkLineImport(const std::map<std::string, std::string>& before, int32_t status,
                            const std::filesystem::path& out) {
    FUZZ_CHECK(status >= 0);
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr) std::fprintf(stderr, "status %d\n", status);
    FUZZ_CHECK(unchanged(before));
    FUZZ_CHECK(nothingOutsideTheProject());
    if (status == 0) FUZZ_CHECK(lineFileCoordinatesUsable(out));
}

}  // namespace FUZZ
