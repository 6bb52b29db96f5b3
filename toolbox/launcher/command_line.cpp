#include "command_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/dbase/dbtable.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "tlvdata.h"
#include "tlvroutine.h"
#include "foundation/base/messagepath.h"

namespace TLV {
namespace {

namespace fs = std::filesystem;

// What a tool takes after its name on the command line: a file of its
// own kind, a graphic or walk file of which a dBase table is none, a dBase
// table, any path.
enum class Takes { File, NoTable, Table, AnyPath };

// The tools that read a graphic file (lines, areas, a cut-out) or a walk
// file of a saved run from the command line, never a dBase table.
bool readsNoTable(std::string_view tool) {
    static const std::set<std::string, std::less<>> tools = {"Tlvarea",  "Tlvclip",  "Tlvdicht", "Tlvlift",
                                                             "Tlvlinvk", "Tlvpoint", "Tlvrwalk", "Tlvspool",
                                                             "Tlvtodbf", "Tlvtogis"};
    return tools.count(tool) > 0;
}

// Whether the first bytes are a dBase table's header: a version byte of a
// dBase table, a month and a day, a header of whole field descriptors
// closed by its mark and records of at least one byte.
bool dbaseHeader(const unsigned char* b, size_t n, uint64_t size) {
    if (n < 32) return false;
    static constexpr unsigned char kVersions[] = {0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x43,
                                                  0x63, 0x83, 0x8B, 0x8E, 0xCB, 0xF5, 0xFB};
    if (std::find(std::begin(kVersions), std::end(kVersions), b[0]) == std::end(kVersions)) return false;
    if (b[2] < 1 || b[2] > 12 || b[3] < 1 || b[3] > 31) return false;
    const unsigned header = b[8] | (b[9] << 8), record = b[10] | (b[11] << 8);
    return header >= 33 && record >= 1 && header <= size;
}

// The tools whose file is a dBase table, and the one that reads no file
// (any path that is there lets it run without a window).
Takes firstTaken(std::string_view tool) {
    static const std::set<std::string, std::less<>> tables = {
        "Dbftopar", "Tgb_fort", "Tlvdelet", "Tlvdoubl", "Tlvgangp", "Tlvinter",
        "Tlvisol",  "Tlvmessz", "Tlvschl",  "Vivedede", "Ztopara"};
    if (tool == "Co31to99") return Takes::AnyPath;
    if (readsNoTable(tool)) return Takes::NoTable;
    return tables.count(tool) > 0 ? Takes::Table : Takes::File;
}

// The tools whose argument after the file is a file as well (the file to
// clip, run 2's file); the others take words there (Tlvgangp's types).
bool secondIsFile(std::string_view tool) {
    return tool == "Tlvclip" || tool == "Tlcompar";
}

bool refuse(int32_t number, const std::string& path, const std::string& reason, int32_t& status) {
    CatValues v;
    v.a(shortenedPath(path), 64);
    if (!reason.empty()) v.a(reason, 64);
    CATMESS("TLVTOOLS", number, v, status);
    status = 1;
    return false;
}

// Whether one file of the command line can be read as what the tool takes.
bool usable(const std::string& path, Takes takes, int32_t& status) {
    std::error_code ec;
    const fs::file_status found = fs::status(path, ec);
    if (!fs::exists(found)) {
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            return refuse(710, path, ec.message(), status);
        return refuse(700, path, "", status);
    }
    if (takes == Takes::AnyPath) return true;
    if (fs::is_directory(found)) return refuse(720, path, "", status);
    // Readable: opened and its first byte read (permission bits alone say
    // nothing for the superuser).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return refuse(710, path, std::strerror(errno), status);
    unsigned char head[32] = {};
    ssize_t got = 0;
    do {
        got = ::read(fd, head, sizeof head);
    } while (got < 0 && errno == EINTR);
    const int error = got < 0 ? errno : 0;
    ::close(fd);
    if (error != 0) return refuse(710, path, std::strerror(error), status);
    if (takes == Takes::NoTable) {
        const uint64_t size = fs::file_size(path, ec);
        if (!ec && dbaseHeader(head, static_cast<size_t>(got), size)) return refuse(3186, path, "", status);
        return true;
    }
    if (takes != Takes::Table) return true;
    // A table: its header as the dBase layer reads it, which names the
    // file and what it found wrong.
    DBASE::Table table;
    table.open(path, status);
    if (status != 0) {
        status = 1;
        return false;
    }
    table.close(status);
    status = 0;
    return true;
}

}  // namespace

bool commandLineInputsUsable(std::string_view tool, std::string_view file, std::string_view secondFile,
                             int32_t& status) {
    status = 0;
    const std::string name = FIXEDTEXT::trimRight(tool);
    const std::string first = FIXEDTEXT::trimRight(file), second = FIXEDTEXT::trimRight(secondFile);
    if (first.empty()) return true;
    if (name.empty() || name == "Tlvview") return usable(first, Takes::File, status);
    if (!usable(first, firstTaken(name), status)) return false;
    if (secondIsFile(name) && !second.empty() && !usable(second, firstTaken(name), status)) return false;
    return true;
}

void toolNeedsFileOrWindow(std::string_view tool, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::trimRight(tool), 10);
    CATMESS("TLVTOOLS", toolNumber(tool) >= kFirstNamedTool ? 730 : 740, v, status);
    status = 1;
}

void fileOpensNothing(std::string_view file, int32_t& status) {
    refuse(750, FIXEDTEXT::trimRight(file), "", status);
}

std::vector<std::string> filesLeft(int64_t mark) {
    std::error_code ec;
    const fs::path here = LAUNCH.startFolder.empty() ? fs::current_path(ec) : fs::path(LAUNCH.startFolder);
    // The project's temporary folder, where tools keep their scratch files.
    fs::path scratch;
    if (catalogueHasKey("geotmp")) {
        std::string folder;
        int32_t status = 0;
        if (folderOf("geotmp", folder, status)) scratch = fs::weakly_canonical(fs::absolute(folder, ec), ec);
        if (status != 0) CATCLS();
    }
    std::vector<std::string> results, scratchFiles;
    std::set<fs::path> seen;
    for (const std::string& target : SAFEFILE::placedSince(mark)) {
        const fs::path full = fs::weakly_canonical(fs::absolute(FIXEDTEXT::trimRight(target), ec), ec);
        if (ec || !seen.insert(full).second || !fs::is_regular_file(full, ec)) continue;
        fs::path shown = full.lexically_relative(here);
        if (shown.empty()) shown = full;
        const fs::path below = scratch.empty() ? fs::path() : full.lexically_relative(scratch);
        const bool inScratch = !below.empty() && *below.begin() != "..";
        (inScratch ? scratchFiles : results).push_back(shown.string());
    }
    results.insert(results.end(), scratchFiles.begin(), scratchFiles.end());
    return results;
}

std::string writtenLine(const std::vector<std::string>& files) {
    const bool english = INSTALL.language == 1;
    std::string line = english ? "Written: " : "Geschrieben: ";
    constexpr size_t kNamed = 4;
    // The names as the file system gives them, in UTF-8, are shown in the
    // tool box's code page, which the console converts once.
    for (size_t k = 0; k < files.size() && k < kNamed; ++k)
        line += (k > 0 ? ", " : "") + CONSOLE::utf8ToCp1252(files[k]);
    if (files.size() > kNamed) {
        const std::string more = std::to_string(files.size() - kNamed);
        line += english ? " and " + more + " more files" : " und " + more + " weitere Dateien";
    }
    return line;
}

}  // namespace TLV
