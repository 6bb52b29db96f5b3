// What every fuzz target shares: a private folder that the target works in,
// the console kept silent, and the engine's module state returned to its
// start before each input, so that one input never leans on another.
//
// A target defines LLVMFuzzerTestOneInput. Built with clang and libFuzzer
// (make fuzz) it is fed generated inputs; built into a plain program with
// replay_main.cpp (make test) it replays its seed corpus and every input
// that once found a fault.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memalloc.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace FUZZ {

// Console output goes nowhere; console input is empty, so every question
// takes its default answer.
class Silence : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct Folder {
    std::filesystem::path path;
    ~Folder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// The folder of this process: <tmp>/veldra_fuzz_<pid>/talveron/project, an
// installation folder with a project folder, made the current folder. It is
// removed when the process ends.
inline const std::filesystem::path& folder() {
    static Folder f = [] {
        Folder made;
        made.path = std::filesystem::temp_directory_path() / ("veldra_fuzz_" + std::to_string(::getpid()));
        std::filesystem::remove_all(made.path);
        std::filesystem::create_directories(made.path / "talveron" / "project");
        return made;
    }();
    static const std::filesystem::path project = f.path / "talveron" / "project";
    return project;
}

// The installation folder above the project folder.
inline std::filesystem::path installation() {
    return folder().parent_path();
}

inline void writeFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void writeFile(const std::filesystem::path& file, std::string_view text) {
    writeFile(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Every module back at its start, the project folder current and emptied,
// the console silent. With store, a work area of 8 MB with the memory store
// open over it.
inline void beginInput(bool store) {
    static Silence silence;
    static std::ostream sink(&silence);
    static std::istringstream input;
    input.clear();
    input.str("");
    CONSOLE::redirect(&input, &sink);
    CONSOLE::setTerminalOutput(0);

    int32_t status = 0;
    if (MEMORYMOD::store().closed == false) MEMCLS(status);
    AREAREL(status);
    SUBSYSTEM::resetAll();
    MEMORYMOD::configure(MEMORYMOD::kEngineCapacities);

    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
    std::filesystem::current_path(folder());
    resetCurrentFolder();

    if (store) {
        int32_t words = 0;
        AREAOD(8, words, status);
        if (status == 0) MEMOPN(words, status);
        if (status != 0) std::abort();  // the harness itself failed
    }
}

// Reads a little-endian integer of n bytes from the front of the input and
// moves past it (zeros when the input is shorter).
inline uint32_t take(const uint8_t*& data, size_t& size, size_t n) {
    uint32_t v = 0;
    for (size_t k = 0; k < n; ++k) {
        if (size > 0) {
            v |= static_cast<uint32_t>(*data) << (8 * k);
            ++data;
            --size;
        }
    }
    return v;
}

// Stops the run with a message when a property of the readers does not
// hold; libFuzzer and the replay both report it as a failure.
#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

}  // namespace FUZZ
