// The shapefile import of 1,000,000 vertices (10,000 polylines of 100
// vertices with the fixed attribute fields) into a binary line graphics
// file, timed against GDAL's ogr2ogr converting the same file into a
// shapefile, started once per run in the same process's measurement. The
// counters show the vertices imported per second and the ratio of the
// import's time to ogr2ogr's.
#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "toolbox/tools/gis/shptolin.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/util/tlv_dbase.h"
#include "bench/support/quiet_screen.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_store.h"
#include "toolbox/launcher/tlvdata.h"

// POSIX leaves this declaration to the program; it hands the child the environment of this
// process.
extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int32_t kRecords = 10000, kVertices = 100;


// Writes the shapes and their attributes under one stem. Shape and table row belong together by
// their number alone, so both are written in the same turn of the loop.
void writeShapefile(const std::string& stem) {
    SHPHandle shp = SHPCreate(stem.c_str(), SHPT_ARC);
    DBFHandle dbf = DBFCreate(stem.c_str());
    // The order of these calls fixes the field numbers used below: 0 to 3 for the integers, then
    // text 4, layer 5, lz 6 and z 7.
    for (const char* f : {"icol", "ityp", "id", "iart"}) DBFAddField(dbf, f, FTInteger, 3, 0);
    DBFAddField(dbf, "text", FTString, 20, 0);
    DBFAddField(dbf, "layer", FTString, 20, 0);
    DBFAddField(dbf, "lz", FTString, 1, 0);
    DBFAddField(dbf, "z", FTDouble, 10, 3);
    std::vector<double> x(kVertices), y(kVertices);
    for (int32_t r = 0; r < kRecords; ++r) {
        for (int32_t k = 0; k < kVertices; ++k) {
            // Lines start 10 apart and are 49.5 long in x, so neighbours overlap; y is a sawtooth
            // from 0 to 19.5 that restarts every seven vertices.
            x[static_cast<size_t>(k)] = 4500000.0 + r * 10.0 + k * 0.5;
            y[static_cast<size_t>(k)] = 5700000.0 + (k % 7) * 3.25;
        }
        // The object holds its own copy of the coordinates, so x and y can be refilled for the
        // next record, and it must be destroyed after writing.
        SHPObject* o = SHPCreateSimpleObject(SHPT_ARC, kVertices, x.data(), y.data(), nullptr);
        SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
        for (int f = 0; f < 4; ++f) DBFWriteIntegerAttribute(dbf, r, f, 1 + f);
        DBFWriteStringAttribute(dbf, r, 4, "river");
        // Rows 0, 100, 200 and so on name a layer, 100 of the 10,000; the others hold an empty
        // text.
        DBFWriteStringAttribute(dbf, r, 5, r % 100 == 0 ? "water" : "");
        DBFWriteStringAttribute(dbf, r, 6, "F");
        DBFWriteDoubleAttribute(dbf, r, 7, 12.5);
    }
    // Closing brings the headers and record counts on disk up to date, which the import and
    // ogr2ogr need when they open the files.
    SHPClose(shp);
    DBFClose(dbf);
}

// Returns the wall-clock seconds from the start of the child to its end, so program start and file
// access are included. The result is -1.0 if it cannot be started, is ended by a signal or exits
// with a code other than 0.
double runOgr2ogr(const std::string& in, const std::string& out) {
    std::vector<std::string> args = {"ogr2ogr", "-f", "ESRI Shapefile", out, in};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the child is
    // started; the list has to end with a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ogr2ogr", nullptr, nullptr, argv.data(), environ) != 0) return -1.0;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ShapefileImport(benchmark::State& state) {
    TLV::useToolboxStore();
    TLV::useToolboxMessages();
    TLV::useToolboxTables();
    TLVDATA.windowMode = true;
    TLVDATA.progressSwitch = true;
    QuietScreen quiet;
    SCREEN::install(&quiet);
    INSTALL.language = 1;
    const fs::path folder = fs::temp_directory_path() / ("shape_import_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string stem = (folder / "rivers").string();
    writeShapefile(stem);
    TLV::LINEFILES.binary = true;
    double imported = 0.0, converted = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The extents start reversed, minimum above maximum, as an empty box, and anew in each
        // iteration so that nothing carries over from the last one.
        double x0 = 1e38, x1 = -1e38, y0 = 1e38, y1 = -1e38;
        int32_t nulls = 0, status = 0;
        SHPIMPORT::SHPTOLINU(stem + ".shp", (folder / "rivers.lin").string(), "rivers", false, x0, x1, y0, y1, nulls,
                             status);
        imported += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (status != 0) state.SkipWithError("the import failed");
        state.PauseTiming();
        // ogr2ogr does not overwrite an existing shapefile by default, so the second iteration
        // needs an empty folder; this happens before its clock starts.
        fs::remove_all(folder / "copy");
        fs::create_directories(folder / "copy");
        const double t = runOgr2ogr(stem + ".shp", (folder / "copy" / "rivers.shp").string());
        if (t < 0) state.SkipWithError("ogr2ogr could not convert the file");
        converted += t;
        state.ResumeTiming();
    }
    state.counters["vertices_per_second"] = benchmark::Counter(
        static_cast<double>(kRecords) * kVertices * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // A value below 1 means that the import was faster than ogr2ogr, whose time includes starting
    // the program.
    state.counters["ratio_to_ogr2ogr"] = imported / converted;
    TLV::LINEFILES.binary = false;
    fs::remove_all(folder);
    // Taken out while the local screen still exists, so no pointer to it outlives the function.
    SCREEN::install(nullptr);
}
BENCHMARK(BM_ShapefileImport)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
