// The plot exports at the size of a large map: a graphic block of
// 1,000,000 line vertices (1000 lines of 1000 points) exported to EPS,
// HP-GL/2 and DXF with the answers of an unattended run (scale 1:5000 on
// A0), each timed beside a plain write of as many bytes as the export
// wrote, and to shapefiles, timed beside shapelib writing the same 1000
// polylines and their table of as many rows directly. Prints the bytes
// written and the export's time over the plain write's or shapelib's
// ("ratio"), the figure the large-model goal is judged by (measure it in
// an optimised build: the sanitised test build runs many times slower).
#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "toolbox/compose/compose_install.h"
#include "toolbox/display/display_install.h"
#include "toolbox/plotexport/dxfplot.h"
#include "toolbox/plotexport/epsplot.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/gracolour.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotexport/hpgplot.h"
#include "toolbox/graphics/isoblk.h"
#include "foundation/store/memory.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/platform/plt_headless.h"
#include "toolbox/platform/plt_window.h"
#include "foundation/base/routine.h"
#include "toolbox/plotexport/shpplot.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_store.h"
#include "toolbox/launcher/tlvdata.h"
#include "foundation/base/utilit90.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kLines = 1000, kPointsPerLine = 1000;
constexpr int32_t kSlots = 2200000;  // 1000 x (6 + 2 x 1000) slots and the frame
constexpr double X0 = 4500000.0, Y0 = 5600000.0;

struct Session {
    std::unique_ptr<PLATFORM::HeadlessWindow> window;
    std::vector<double> xs, ys, px, py;
    fs::path folder;
};

// The bench's folder goes when the program ends.
struct FolderRemoval {
    fs::path folder;
    ~FolderRemoval() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

// Line l of the map: a wave across the frame.
void wave(int32_t l, std::vector<double>& x, std::vector<double>& y) {
    for (int32_t k = 0; k < kPointsPerLine; ++k) {
        x[static_cast<size_t>(k)] = X0 + 5.0 * k;
        y[static_cast<size_t>(k)] = Y0 + 5.0 * l + 2.0 * std::sin(0.05 * k);
    }
}

Session& session() {
    static Session s = [] {
        Session r;
        SUBSYSTEM::resetAll();
        TLV::useToolboxStore();
        TLV::useToolboxMessages();
        CATINI("talveron", false);
        INSTALL.language = 1;
        r.window = std::make_unique<PLATFORM::HeadlessWindow>();
        PLATFORM::install(r.window.get());
        PLOTDEV::install();
        COMPOSE::install();
        DISPLAY::install();
        TLV::GRASETCOL();
        int32_t words = 0, status = 0;
        AREAOD(160, words, status);
        MEMOPN(words, status);
        // An unattended run: the questions answer themselves.
        TLV::LAUNCH.toolName = FIXEDTEXT::fit("isoline", TLV::LAUNCH.toolName.size());
        TLV::LAUNCH.firstFile = FIXEDTEXT::fit("plan.tlv", TLV::LAUNCH.firstFile.size());
        r.folder = fs::temp_directory_path() / ("veldra_plot_export_bench_" + std::to_string(::getpid()));
        fs::create_directories(r.folder / "tmp");
        // The logical folders of the shapefile export: its settings and its
        // text files.
        std::ofstream(r.folder / "filname") << "geoout   " << r.folder.string() << "\ngeotmp   "
                                            << (r.folder / "tmp").string() << "\n";
        fs::current_path(r.folder);
        resetFilename();
        static FolderRemoval removal;
        removal.folder = r.folder;
        r.xs.assign(kSlots, 0.0);
        r.ys.assign(kSlots, 0.0);
        r.px.assign(kPointsPerLine + 5, 0.0);
        r.py.assign(kPointsPerLine + 5, 0.0);
        // The frame of 5000 x 5000 m and 1000 waves across it.
        int32_t position = 0;
        const double fx[5] = {X0, X0 + 5000.0, X0 + 5000.0, X0, X0};
        const double fy[5] = {Y0, Y0, Y0 + 5000.0, Y0 + 5000.0, Y0};
        TLV::ISOBLKWT(r.xs, r.ys, position, {5, 1, -1.0e38f, 1, 0, 0, ""}, fx, fy, kSlots, status);
        std::vector<double> x(kPointsPerLine), y(kPointsPerLine);
        for (int32_t l = 0; l < kLines && status == 0; ++l) {
            wave(l, x, y);
            TLV::ISOBLKWT(r.xs, r.ys, position, {kPointsPerLine, 1, -1.0e38f, 1 + l % 8, 1, 0, ""}, x, y,
                          kSlots, status);
        }
        return r;
    }();
    return s;
}

using Export = void (*)(const PLOTEXPORT::ExportBlock&, float&, int32_t&);

// The bytes of the files the export wrote (the DXF export writes one file
// per layer and a layer list).
int64_t bytesWritten(const fs::path& folder, const std::string& stem) {
    int64_t n = 0;
    for (const auto& f : fs::directory_iterator(folder))
        if (f.path().stem().string().rfind(stem, 0) == 0) n += static_cast<int64_t>(fs::file_size(f.path()));
    return n;
}

void exportMap(benchmark::State& state, Export run, const std::string& name) {
    Session& s = session();
    const std::string output = (s.folder / name).string();
    PLOTEXPORT::ExportBlock block;
    block.graphic = "plan.tlv";
    block.file = output;
    block.xs = s.xs, block.ys = s.ys, block.capacity = kSlots;
    block.x = s.px, block.y = s.py, block.maxPoints = static_cast<int32_t>(s.px.size());
    double exportSeconds = 0.0, plainSeconds = 0.0;
    int64_t bytes = 0;
    const std::string stem = fs::path(name).stem().string();
    for (auto _ : state) {
        float exaggeration = 1.0f;
        int32_t status = 0;
        const auto t0 = std::chrono::steady_clock::now();
        run(block, exaggeration, status);
        const auto t1 = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SkipWithError("the export failed");
            return;
        }
        bytes = bytesWritten(s.folder, stem);
        // The plain write of as many bytes, in blocks of 64 KiB.
        const std::string plain = (s.folder / "plain.bin").string();
        std::vector<char> chunk(65536, 'x');
        const auto p0 = std::chrono::steady_clock::now();
        {
            std::ofstream out(plain, std::ios::binary);
            for (int64_t left = bytes; left > 0; left -= static_cast<int64_t>(chunk.size()))
                out.write(chunk.data(), static_cast<std::streamsize>(std::min<int64_t>(left, chunk.size())));
        }
        const auto p1 = std::chrono::steady_clock::now();
        fs::remove(plain);
        exportSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(p1 - p0).count();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["ratio"] = plainSeconds > 0.0 ? exportSeconds / plainSeconds : 0.0;
}

void BM_EpsExport(benchmark::State& state) {
    exportMap(state, PLOTEXPORT::EPSPLOT, "plan.eps");
}
void BM_HpglExport(benchmark::State& state) {
    exportMap(state, PLOTEXPORT::HPGPLOT, "plan.gl2");
}
void BM_DxfExport(benchmark::State& state) {
    exportMap(state, PLOTEXPORT::DXFPLOT, "plan.dxf");
}

// The shapefile export beside shapelib writing the same polylines, each
// with a row of the same nine columns.
void BM_ShapeExport(benchmark::State& state) {
    Session& s = session();
    const std::string output = (s.folder / "plan.shp").string();
    PLOTEXPORT::ExportBlock block;
    block.graphic = "plan.tlv";
    block.file = output;
    block.xs = s.xs, block.ys = s.ys, block.capacity = kSlots;
    block.x = s.px, block.y = s.py, block.maxPoints = static_cast<int32_t>(s.px.size());
    double exportSeconds = 0.0, directSeconds = 0.0;
    int64_t bytes = 0;
    for (auto _ : state) {
        float exaggeration = 1.0f;
        int32_t status = 0;
        const auto t0 = std::chrono::steady_clock::now();
        SHAPE::ARCPLOT(block, exaggeration, status);
        const auto t1 = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SkipWithError("the export failed");
            return;
        }
        bytes = bytesWritten(s.folder, "plan");
        const std::string direct = (s.folder / "direct").string();
        std::vector<double> x(kPointsPerLine), y(kPointsPerLine);
        const auto d0 = std::chrono::steady_clock::now();
        SHPHandle shp = SHPCreate(direct.c_str(), SHPT_ARC);
        DBFHandle dbf = DBFCreate((direct + ".dbf").c_str());
        DBFAddField(dbf, "RECORD", FTInteger, 8, 0);
        DBFAddField(dbf, "LAYER", FTString, 32, 0);
        DBFAddField(dbf, "Z", FTDouble, 12, 5);
        for (const char* n : {"ID", "ICOL", "ITYP", "IART"}) DBFAddField(dbf, n, FTInteger, 5, 0);
        DBFAddField(dbf, "TEXT", FTString, 32, 0);
        DBFAddField(dbf, "LZ", FTString, 1, 0);
        for (int32_t l = 0; l < kLines; ++l) {
            wave(l, x, y);
            SHPObject* o = SHPCreateSimpleObject(SHPT_ARC, kPointsPerLine, x.data(), y.data(), nullptr);
            SHPWriteObject(shp, -1, o);
            SHPDestroyObject(o);
            DBFWriteIntegerAttribute(dbf, l, 0, l + 1);
            DBFWriteStringAttribute(dbf, l, 1, "tlvself");
            DBFWriteNULLAttribute(dbf, l, 2);
            DBFWriteIntegerAttribute(dbf, l, 3, 1);
            DBFWriteIntegerAttribute(dbf, l, 4, 1 + l % 8);
            DBFWriteIntegerAttribute(dbf, l, 5, 1);
            DBFWriteIntegerAttribute(dbf, l, 6, 0);
            DBFWriteNULLAttribute(dbf, l, 7);
            DBFWriteStringAttribute(dbf, l, 8, "F");
        }
        SHPClose(shp);
        DBFClose(dbf);
        const auto d1 = std::chrono::steady_clock::now();
        for (const char* e : {".shp", ".shx", ".dbf"}) fs::remove(direct + e);
        exportSeconds += std::chrono::duration<double>(t1 - t0).count();
        directSeconds += std::chrono::duration<double>(d1 - d0).count();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["ratio"] = directSeconds > 0.0 ? exportSeconds / directSeconds : 0.0;
}

BENCHMARK(BM_EpsExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HpglExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DxfExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShapeExport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
