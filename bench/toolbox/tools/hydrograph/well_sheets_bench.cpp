// The observation-well sheets of a large layout-2 list: 1,000 wells of a
// run of 120 output times, each on a sheet of its own with its readings
// from a readings table of 1,000,000 rows (1,000 a well), results and
// measurements both shown, every sheet written as a line graphics layer by
// the batch driver. Prints the sheets written per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dlgstate.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "toolbox/tools/hydrograph/hydrograph_data.h"
#include "toolbox/tools/hydrograph/inpgang.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/platform/plt_window.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/tools/hydrograph/timegraph.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/tools/hydrograph/tlvgangp.h"
#include "bench/support/toolbox_session.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWells = 1000, kTimes = 120, kReadings = 1000;

template <class T>
void append(std::string& bytes, T value) {
    char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    bytes.append(b, sizeof(T));
}

std::string wellName(int32_t i) {
    char text[32];
    std::snprintf(text, sizeof text, "GWM %04d", i);
    return text;
}

// A run of one fixed head (the wells' series are laid into the hydrograph
// data after the load) in a project "talveron/bench".
fs::path layRun() {
    const fs::path project =
        fs::temp_directory_path() / ("well_sheets_bench_" + std::to_string(::getpid())) / "talveron" / "bench";
    fs::create_directories(project / "save" / "gangline");
    fs::create_directories(project / "result" / "gangline");
    std::ofstream(project / "filname") << "geosav   " << (project / "save").string() << "\r\ngeoout   "
                                       << (project / "result").string() << "\r\ngeodbs   " << project.string()
                                       << "\r\nmemory   256\r\n";
    const std::string stem = (project / "save" / "gangline.").string();
    std::string inf;
    for (const int32_t w : {1, 0, 0, kTimes, 4, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, -1, 16}) append(inf, w);
    std::ofstream(stem + "inf", std::ios::binary) << inf;
    std::ofstream(stem + "nam", std::ios::binary) << std::string("lps   1  1 1");
    std::string tim, hra, qra;
    for (int32_t t = 1; t <= kTimes; ++t) {
        append(tim, 86400.0f * 30.0f * static_cast<float>(t));
        append(hra, 100.0f);
        append(qra, 0.0f);
    }
    std::ofstream(stem + "tim", std::ios::binary) << tim;
    std::ofstream(stem + "hra", std::ios::binary) << hra;
    std::ofstream(stem + "qra", std::ios::binary) << qra;
    return project;
}

// A dBase III table of the given character and number fields and rows.
struct Field {
    const char* name;
    char type;
    int width, decimals;
};
void writeTable(const fs::path& file, const std::vector<Field>& fields, int32_t records,
                const std::function<void(int32_t, std::string&)>& row) {
    int length = 1;
    for (const Field& f : fields) length += f.width;
    const int header = 32 + 32 * static_cast<int>(fields.size()) + 1;
    std::string bytes(32, '\0');
    bytes[0] = 3;
    bytes[1] = 124;
    bytes[2] = 1;
    bytes[3] = 1;
    std::memcpy(&bytes[4], &records, 4);
    const int16_t h16 = static_cast<int16_t>(header), l16 = static_cast<int16_t>(length);
    std::memcpy(&bytes[8], &h16, 2);
    std::memcpy(&bytes[10], &l16, 2);
    for (const Field& f : fields) {
        std::string d(32, '\0');
        std::memcpy(d.data(), f.name, std::strlen(f.name));
        d[11] = f.type;
        d[16] = static_cast<char>(f.width);
        d[17] = static_cast<char>(f.decimals);
        bytes += d;
    }
    bytes.push_back('\x0D');
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    std::string record;
    for (int32_t r = 1; r <= records; ++r) {
        record.clear();
        row(r, record);
        record.resize(static_cast<size_t>(length), ' ');
        out << record;
    }
    out << '\x1A';
}

void BM_ThousandObservationWellSheetsWithReadings(benchmark::State& state) {
    SUBSYSTEM::resetAll();
    ToolboxSession session(256);
    CATINI("talveron", false);
    PLOTDEV::install();
    PLOTEXPORT::install();
    const fs::path project = layRun();
    TLV::setCatalogueFolder(project.string() + "/");
    INSTALL.projectCode = "bench";
    int32_t status = 0;
    // The list: one row of each well, its axis from the data.
    const fs::path list = project / "wells.dbf";
    writeTable(list, {{"NAME", 'C', 16, 0}, {"NAMEGANG", 'C', 12, 0}}, kWells, [](int32_t r, std::string& text) {
        char row[64];
        std::snprintf(row, sizeof row, " %-16s%-12s", wellName(r).c_str(), "");
        text = row;
    });
    // The readings: 1,000 dates of every well, one head each.
    writeTable(project / "bencpebe.dbf", {{"NAME_EXT", 'C', 16, 0}, {"DATUM", 'D', 8, 0}, {"H", 'N', 8, 2}},
               kWells * kReadings, [](int32_t r, std::string& text) {
                   const int32_t well = 1 + (r - 1) / kReadings, k = (r - 1) % kReadings;
                   char row[64];
                   std::snprintf(row, sizeof row, " %-16s%04d%02d%02d%8.2f", wellName(well).c_str(), 2000 + k / 100,
                                 1 + (k / 8) % 12, 1 + k % 28, 99.0 + 0.001 * static_cast<double>(k));
                   text = row;
               });
    std::string header;
    HYDROGRAPH::savedRunHeader(header, status);
    HYDROGRAPH::INPGANG(header, true, false, status);
    if (status != 0 || !HYDROGRAPH::GNG.loaded) state.SkipWithError("the run was not loaded");
    if (!HYDROGRAPH::graphicBlock(status)) state.SkipWithError("no graphic block");
    // The wells' series.
    HYDROGRAPH::GNG.gngpnam.clear();
    for (int32_t i = 1; i <= kWells; ++i) HYDROGRAPH::GNG.gngpnam.push_back(FIXEDTEXT::fit(wellName(i), 16));
    HYDROGRAPH::Series<float>& peg = HYDROGRAPH::GNG.gngpeg;
    peg.extent = {kWells, 2, kTimes, 1};
    peg.values.assign(static_cast<size_t>(kWells) * 2 * kTimes, -1.0e38f);
    peg.allocated = true;
    for (int32_t i = 1; i <= kWells; ++i)
        for (int32_t t = 1; t <= kTimes; ++t) peg.at(i, 1, t) = 99.0f + 0.01f * static_cast<float>(t % 12);
    int32_t sheets = 0;
    for (auto _ : state) {
        // Results and measurements.
        PLATFORM::Dialog::Action select;
        select.kind = PLATFORM::Dialog::Action::Select;
        select.control = 1082;
        select.selection = {3};
        session.window().dialog(select);
        PLATFORM::Dialog::Action ok;
        ok.kind = PLATFORM::Dialog::Action::Press;
        ok.control = PLATFORM::kOk;
        session.window().dialog(ok);
        HYDROGRAPH::TLVGANUP(HYDROGRAPH::GNG.ganghead[GANGLINE::kFlowUnit], kTimes, 0.0f, 3, list.string(), ".lin",
                             2, 16, status);
        if (status != 0 || HYDROGRAPH::sheetsWritten() != kWells) state.SkipWithError("the sheets were not written");
        sheets += HYDROGRAPH::sheetsWritten();
    }
    state.counters["sheets_per_s"] = benchmark::Counter(static_cast<double>(sheets), benchmark::Counter::kIsRate);
    std::error_code ec;
    fs::remove_all(project.parent_path().parent_path(), ec);
}

BENCHMARK(BM_ThousandObservationWellSheetsWithReadings)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
