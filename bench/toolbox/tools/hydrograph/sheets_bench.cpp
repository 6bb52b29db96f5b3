// The hydrograph sheets of a large sheet list: a run of 1,000 wells over
// 120 output times and a layout-1 list of one sheet per well, every sheet
// written as an EPS page by the batch driver. Prints the sheets written per
// second and the bytes of EPS per sheet.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/formats/gangline_layout.h"
#include "toolbox/tools/hydrograph/hydrograph_data.h"
#include "toolbox/tools/hydrograph/inpgang.h"
#include "toolbox/launcher/launcher_install.h"
#include "foundation/store/memory.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/platform/plt_headless.h"
#include "toolbox/platform/plt_window.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/tools/hydrograph/timegraph.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_store.h"
#include "toolbox/tools/hydrograph/tlvgangp.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWells = 1000, kTimes = 120;

template <class T>
void append(std::string& bytes, T value) {
    char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    bytes.append(b, sizeof(T));
}

// The cell key of well i: "brn", no refinement, column, row, layer 1.
std::string wellName(int32_t i) {
    char text[32];
    std::snprintf(text, sizeof text, "brn %3d%3d 1", 1 + (i - 1) % 100, 1 + (i - 1) / 100);
    return std::string(text, 12);
}

// The run's files (days as the time unit) in a project "talveron/bench".
fs::path layRun() {
    const fs::path project = fs::temp_directory_path() / ("sheets_bench_" + std::to_string(::getpid())) / "talveron" / "bench";
    fs::create_directories(project / "save");
    fs::create_directories(project / "result" / "gangline");
    std::ofstream(project / "filname") << "geosav   " << (project / "save").string() << "\r\ngeoout   "
                                       << (project / "result").string() << "\r\ngeodbs   " << project.string()
                                       << "\r\nmemory   256\r\n";
    const std::string stem = (project / "save" / "gangline.").string();
    std::string inf;
    for (const int32_t w : {kWells, 0, 0, kTimes, 4, 1, 0, kWells, 0, 0, 0, 0, 0, 0, 0, 1, -1, 16}) append(inf, w);
    std::ofstream(stem + "inf", std::ios::binary) << inf;
    std::string nam;
    for (int32_t i = 1; i <= kWells; ++i) {
        const std::string text = wellName(i);
        for (size_t at = 0; at < 12; at += 4)
            for (size_t k = 0; k < 4; ++k) nam.push_back(text[at + 3 - k]);
    }
    std::ofstream(stem + "nam", std::ios::binary) << nam;
    std::string tim;
    for (int32_t t = 1; t <= kTimes; ++t) append(tim, 86400.0f * 30.0f * static_cast<float>(t));
    std::ofstream(stem + "tim", std::ios::binary) << tim;
    std::ofstream hra(stem + "hra", std::ios::binary), qra(stem + "qra", std::ios::binary);
    for (int32_t t = 1; t <= kTimes; ++t) {
        std::string h, q;
        for (int32_t i = 1; i <= kWells; ++i) {
            append(h, 100.0f + 0.01f * static_cast<float>(i % 50) + 0.5f * static_cast<float>((t % 12) - 6) / 6.0f);
            append(q, -0.001f * static_cast<float>(1 + i % 7) * (t % 24 < 12 ? 1.0f : 3.0f));
        }
        hra << h;
        qra << q;
    }
    return project;
}

// A dBase III list of one row per well (name, lupe, is, jz, mg, namegang
// and the axis columns).
void writeList(const fs::path& file) {
    struct Field {
        const char* name;
        char type;
        int width;
    };
    const Field fields[] = {{"NAME", 'C', 12}, {"LUPE", 'C', 1}, {"IS", 'N', 4},
                            {"JZ", 'N', 4},    {"MG", 'N', 2},   {"NAMEGANG", 'C', 12},
                            {"HMIN", 'N', 8},  {"HMAX", 'N', 8}, {"DH", 'N', 8},
                            {"QMIN", 'N', 8},  {"QMAX", 'N', 8}, {"DQ", 'N', 8}};
    int length = 1;
    for (const Field& f : fields) length += f.width;
    const int header = 32 + 32 * 12 + 1;
    std::string bytes(32, '\0');
    bytes[0] = 3;
    bytes[1] = 124;
    bytes[2] = 1;
    bytes[3] = 1;
    const int32_t records = kWells;
    std::memcpy(&bytes[4], &records, 4);
    const int16_t h16 = static_cast<int16_t>(header), l16 = static_cast<int16_t>(length);
    std::memcpy(&bytes[8], &h16, 2);
    std::memcpy(&bytes[10], &l16, 2);
    for (const Field& f : fields) {
        std::string d(32, '\0');
        std::memcpy(d.data(), f.name, std::strlen(f.name));
        d[11] = f.type;
        d[16] = static_cast<char>(f.width);
        bytes += d;
    }
    bytes.push_back('\x0D');
    for (int32_t i = 1; i <= kWells; ++i) {
        // The axis columns blank: every axis scaled from the data.
        char row[128];
        std::snprintf(row, sizeof row, " %-12s %4d%4d%2d%-12s%48s", "brn", 1 + (i - 1) % 100, 1 + (i - 1) / 100, 1,
                      ("w" + std::to_string(i)).c_str(), "");
        bytes.append(row, static_cast<size_t>(length));
    }
    bytes.push_back('\x1A');
    std::ofstream(file, std::ios::binary) << bytes;
}

void BM_ThousandWellSheetsToEps(benchmark::State& state) {
    SUBSYSTEM::resetAll();
    TLV::useToolboxStore();
    TLV::useToolboxMessages();
    TLV::useToolboxTables();
    CATINI("talveron", false);
    PLATFORM::HeadlessWindow window;
    PLATFORM::install(&window);
    LAUNCHER::install();
    PLOTDEV::install();
    PLOTEXPORT::install();
    INSTALL.language = 1;
    TLVDATA.progressSwitch = true;
    const fs::path project = layRun();
    TLV::setCatalogueFolder(project.string() + "/");
    INSTALL.projectCode = "bench";
    int32_t words = 0, status = 0;
    AREAOD(256, words, status);
    MEMOPN(words, status);
    const fs::path list = project / "sheets.dbf";
    writeList(list);
    std::string header;
    HYDROGRAPH::savedRunHeader(header, status);
    HYDROGRAPH::INPGANG(header, true, false, status);
    if (status != 0 || !HYDROGRAPH::GNG.loaded) state.SkipWithError("the run was not loaded");
    if (!HYDROGRAPH::graphicBlock(status)) state.SkipWithError("no graphic block");
    int32_t sheets = 0;
    for (auto _ : state) {
        HYDROGRAPH::TLVGANUP(HYDROGRAPH::GNG.ganghead[GANGLINE::kFlowUnit], kTimes, 0.0f, 3, list.string(), ".eps", 1,
                             12, status);
        if (status != 0 || HYDROGRAPH::sheetsWritten() != kWells) state.SkipWithError("the sheets were not written");
        sheets += HYDROGRAPH::sheetsWritten();
    }
    std::string out;
    TLV::folderOf("geoout", out, status);
    const fs::path first = fs::path(out) / "gangline" / "w1.eps";
    state.counters["sheets_per_s"] = benchmark::Counter(static_cast<double>(sheets), benchmark::Counter::kIsRate);
    state.counters["eps_bytes_per_sheet"] = fs::exists(first) ? static_cast<double>(fs::file_size(first)) : 0.0;
    MEMCLS(status);
    TLV::AREAOD_FREE(status);
    PLATFORM::install(nullptr);
    std::error_code ec;
    fs::remove_all(project.parent_path().parent_path(), ec);
}

BENCHMARK(BM_ThousandWellSheetsToEps)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
