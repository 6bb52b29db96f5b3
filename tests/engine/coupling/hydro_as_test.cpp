// The coupling with Hydro_AS-2D: the set-up from the command line, the
// mesh nodes (node table, mesh and volume files, the datum transformation
// checked against PROJ), the exchange files, the mesh nodes' share of the
// coupled elements, and the turns with a stand-in partner over several
// steps.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/base/caterror.h"
#include "engine/coupling/cback.h"
#include "tests/support/console_capture.h"
#include "foundation/register/current_interval.h"
#include "engine/flow/flow_state.h"
#include "engine/coupling/hydro_as.h"
#include "foundation/numerics/kootrans.h"
#include "foundation/register/model_time.h"
#include "tests/support/ntv2_file.h"
#include "tests/support/proj_cs2cs.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/subsystem.h"
#include "tests/support/test_folder.h"
#include "tests/support/traceback_names.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}
std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}

// The grid of the tests: 50 N to 54 N, 9 E to 16 E, with shifts of a few
// seconds that vary over the grid.
NTV2FILE::SubFile shiftGrid() {
    NTV2FILE::SubFile s;
    s.south = 50.0 * 3600.0;
    s.north = 54.0 * 3600.0;
    s.eastPositiveWest = -16.0 * 3600.0;
    s.westPositiveWest = -9.0 * 3600.0;
    s.latInc = 1800.0;
    s.lonInc = 3600.0;
    s.latShift = [](int r, int c) { return static_cast<float>(1.0 + 0.3 * r * r + 0.2 * c); };
    s.lonShift = [](int r, int c) { return static_cast<float>(2.0 + 0.1 * c * c - 0.05 * r); };
    return s;
}

class HydroAsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SUBSYSTEM::resetAll();
        INSTALL.pathSeparator = '/';
        INSTALL.rootFolder = folder_.path().string() + "/";
        // The stand-in answers when its thread comes to it: the limit ends
        // only a wait that went wrong, never one on a loaded machine.
        RUN.partnerWaitLimit = 120.0f;
        fs::create_directories(x());
        fs::create_directories(m() / "data-out");
    }
    void TearDown() override {
        stop();
        SUBSYSTEM::resetAll();
    }
    fs::path x() const { return folder_.path() / "xchg"; }
    fs::path m() const { return folder_.path() / "model"; }
    fs::path grid() const { return folder_.path() / "database" / "beta2007.gsb"; }

    void init(const std::string& in = "", const std::string& out = "", bool noseep = false, bool keep = false,
              int32_t expected = 0) {
        int32_t status = -1;
        HYDRO_AS::INITHYDROCOUPLING(x().string(), m().string(), 3600.0f, noseep, keep, in, out, status);
        ASSERT_EQ(status, expected) << console_.output();
    }

    // The stand-in for Hydro_AS: in each of its turns it writes the water
    // levels and its flag, then waits for the engine's flag, takes the
    // discharges and removes the engine's flag.
    void start(std::vector<std::vector<double>> levels) {
        running_ = true;
        partner_ = std::thread([this, levels]() {
            for (size_t turn = 0; turn < levels.size() && running_; ++turn) {
                std::ostringstream w;
                w << "DATASET\nOBJTYPE \"mesh2d\"\nBEGSCL\nND " << levels[turn].size() << "\nNC 4\n"
                  << "NAME \"wspl\"\nTIMEUNIT seconds\nTS 0 " << 3600 * (turn + 1) << "\n";
                for (double v : levels[turn]) w << v << "\n";
                w << "ENDDS\n";
                write(x() / "wspl.part", w.str());
                fs::rename(x() / "wspl.part", x() / "wspl.dat");
                write(x() / "flag.part", "");
                fs::rename(x() / "flag.part", x() / "hydro_as.finished");
                while (running_ && !fs::exists(x() / "veldra.finished"))
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (!running_) return;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    answers_.push_back(lines(x() / "veldra.finished"));
                    discharges_.push_back(lines(x() / "feflow-in.dat"));
                }
                fs::remove(x() / "veldra.finished");
            }
        });
    }
    void stop() {
        running_ = false;
        if (partner_.joinable()) partner_.join();
    }

    TestFolder folder_{"hydroas"};
    ConsoleCapture console_;
    std::thread partner_;
    std::atomic<bool> running_{false};
    std::mutex mutex_;
    std::vector<std::vector<std::string>> answers_, discharges_;
};

// Two nodes in a cell of the coupled element 1 of boundary node 1.
void twoNodes(std::vector<double> z, std::vector<double> volume) {
    HYDRO_AS::MESH.x = {1.0, 2.0};
    HYDRO_AS::MESH.y = {1.0, 2.0};
    HYDRO_AS::MESH.z = z;
    HYDRO_AS::MESH.volume = volume;
    HYDRO_AS::MESH.waterLevel.assign(2, HYDRO_AS::kDryNode);
    HYDRO_AS::MESH.discharge.assign(2, 0.0);
    HYDRO_AS::ELEMENTS.elementOfNode = {1};
    HYDRO_AS::ELEMENTS.count = 1;
    HYDRO_AS::ELEMENTS.meshNodes = {{1, 2}};
    HYDRO_AS::ELEMENTS.wetVolume = {0.0f};
}

}  // namespace

TEST_F(HydroAsTest, SetUpChecksFoldersAndSystems) {
    // Folders get one separator at their end; the time step shows with two
    // decimals; the seepage switch as a logical field.
    init();
    EXPECT_TRUE(HYDRO_AS::COUPLING);
    EXPECT_EQ(HYDRO_AS::SETTINGS.exchangeFolder, x().string() + "/");
    EXPECT_EQ(HYDRO_AS::SETTINGS.modelFolder, m().string() + "/");
    std::string out = console_.take();
    EXPECT_NE(out.find("Exchange time step:    3600.00 s"), std::string::npos) << out;
    EXPECT_NE(out.find("Use upward seepage: T"), std::string::npos);
    EXPECT_EQ(out.find("File feflow-in.dat is backed up"), std::string::npos);
    HYDRO_AS::reset();
    int32_t status = 0;
    HYDRO_AS::INITHYDROCOUPLING(x().string() + "/", m().string() + "/", 30.0f, true, true, "", "", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(HYDRO_AS::SETTINGS.exchangeFolder, x().string() + "/");
    out = console_.take();
    EXPECT_NE(out.find("Use upward seepage: F"), std::string::npos);
    EXPECT_NE(out.find("File feflow-in.dat is backed up"), std::string::npos);

    // A folder of one character.
    HYDRO_AS::reset();
    HYDRO_AS::INITHYDROCOUPLING(".", m().string(), 30.0f, false, false, "", "", status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(HYDRO_AS::COUPLING);
    EXPECT_NE(console_.take().find("Please specify a path for the Hydro_AS exchange directory"), std::string::npos);
    HYDRO_AS::INITHYDROCOUPLING(x().string(), "m", 30.0f, false, false, "", "", status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(console_.take().find("Please specify a path to the Hydro_AS model (contains file hydro_as-2d.2dm)"),
              std::string::npos);

    // Systems: the same twice, or one missing, is no transformation and
    // needs no grid; between two zones of one datum no grid either; between
    // the datums the grid must be there, reported before the folders.
    struct Case {
        std::string in, out;
        bool transformation, shift;
    } cases[] = {{"gk4", "gk4", false, false}, {"gk4", "", false, false}, {"", "utm33", false, false},
                 {"gk4", "gk5", true, false},  {"utm32", "utm33", true, false}};
    for (const Case& c : cases) {
        HYDRO_AS::reset();
        init(c.in, c.out);
        EXPECT_EQ(HYDRO_AS::SETTINGS.transformation, c.transformation) << c.in << " " << c.out;
        EXPECT_EQ(HYDRO_AS::SETTINGS.datumShift, c.shift) << c.in << " " << c.out;
    }
    HYDRO_AS::reset();
    console_.take();
    HYDRO_AS::INITHYDROCOUPLING(".", m().string(), 30.0f, false, false, "gk4", "utm32", status);
    EXPECT_EQ(status, 1);
    out = console_.take();
    EXPECT_NE(out.find("File " + grid().string() + " not found!"), std::string::npos) << out;
    EXPECT_EQ(out.find("Please specify"), std::string::npos);
    NTV2FILE::write((fs::create_directories(grid().parent_path()), grid()), {shiftGrid()});
    init("gk4", "utm32");
    EXPECT_TRUE(HYDRO_AS::SETTINGS.datumShift);
    EXPECT_TRUE(HYDRO_AS::SETTINGS.forwardShift);
    EXPECT_NE(console_.take().find("Using coordinate transformation for nodal points in 2dm file"),
              std::string::npos);
    init("utm33", "gk5");
    EXPECT_FALSE(HYDRO_AS::SETTINGS.forwardShift);
}

TEST_F(HydroAsTest, NodesFromTheNodeTableAreTakenUnchanged) {
    NTV2FILE::write((fs::create_directories(grid().parent_path()), grid()), {shiftGrid()});
    init("gk4", "utm33");
    write(x() / "id_xyz_volume.txt", "id x y z volume\n1 4500000.5 5700000.25 10 2.5\n2,4500001,5700001,11,3\n");
    // The mesh and volume files are not opened: they would not even read.
    write(m() / "hydro_as-2d.2dm", "garbage\n");
    int32_t status = -1;
    HYDRO_AS::READHYDRONODES(status);
    ASSERT_EQ(status, 0) << console_.output();
    EXPECT_EQ(HYDRO_AS::MESH.x, (std::vector<double>{4500000.5, 4500001}));
    EXPECT_EQ(HYDRO_AS::MESH.y, (std::vector<double>{5700000.25, 5700001}));
    EXPECT_EQ(HYDRO_AS::MESH.z, (std::vector<double>{10, 11}));
    EXPECT_EQ(HYDRO_AS::MESH.volume, (std::vector<double>{2.5, 3}));
    EXPECT_EQ(HYDRO_AS::MESH.waterLevel.size(), 2u);
    EXPECT_NE(console_.output().find("File id_xyz_volume.txt successfully read in"), std::string::npos);
    // A line that is not five numbers fails the reading.
    write(x() / "id_xyz_volume.txt", "id x y z volume\n1 2 3 4 5\n2 x 3 4 5\n");
    HYDRO_AS::READHYDRONODES(status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(console_.output().find("Nodal information not available!"), std::string::npos);
}

TEST_F(HydroAsTest, NodesFromTheMeshAndTheVolumeFile) {
    init();
    // "ND " lines among element lines; one in the first three lines is
    // skipped with them.
    write(m() / "hydro_as-2d.2dm",
          "MESH2D\nND 99 9 9 9\nMESHNAME x\nE3T 1 1 2 3 1\nND 1 10.5 20.5 1.5\nNS 1 2\nND 2 11 21 2\nE3T 2 1 2 3 1\n"
          "ND 3 12,22,3\n");
    write(m() / "data-out" / "volume.dat", "SCALAR\nND 3\nST 0\nTS 0 0\n7\n8\n9\n");
    write(m() / "data-out" / "volumen.dat", "DATASET\nOBJTYPE mesh2d\nBEGSCL\nND 3\nNC 4\nNAME v\nTU s\nTS 0 0\n1\n2\n3\n");
    int32_t status = -1;
    HYDRO_AS::READHYDRONODES(status);
    ASSERT_EQ(status, 0) << console_.output();
    EXPECT_EQ(HYDRO_AS::MESH.x, (std::vector<double>{10.5, 11, 12}));
    EXPECT_EQ(HYDRO_AS::MESH.y, (std::vector<double>{20.5, 21, 22}));
    EXPECT_EQ(HYDRO_AS::MESH.z, (std::vector<double>{1.5, 2, 3}));
    // "volumen.dat" before "volume.dat".
    EXPECT_EQ(HYDRO_AS::MESH.volume, (std::vector<double>{1, 2, 3}));
    fs::remove(m() / "data-out" / "volumen.dat");
    HYDRO_AS::READHYDRONODES(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(HYDRO_AS::MESH.volume, (std::vector<double>{7, 8, 9}));

    // Counts that differ, in both layouts, and more or fewer values than
    // the scalar layout announces.
    struct Case {
        std::string volume;
        std::string message;
    } cases[] = {
        {"DATASET\nx\nND 2\na\nb\nc\nd\n1\n2\n", "Number of ND entries in hydro_as-2d.2dm (3) and volume(n).dat (2) are different"},
        {"SCALAR\nND 4\na\nb\n1\n2\n3\n4\n", "Number of ND entries in hydro_as-2d.2dm (3) and volume(n).dat (4) are different"},
        {"SCALAR\nND 3\na\nb\n1\n2\n3\n4\n", "Number of ND entries in hydro_as-2d.2dm (3) and volume(n).dat (4) are different"},
        {"SCALAR\nND 3\na\nb\n1\n2\n", "Number of ND entries in hydro_as-2d.2dm (3) and volume(n).dat (2) are different"},
        {"DATASET\nno count here\n", "Unknown format of file volume(n).dat"},
        {"VALUES\nND 3\n", "Unknown format of file volume(n).dat"},
        {"SCALAR\nND 3\na\nb\n1\nx\n3\n", "Read error"},
    };
    for (const Case& c : cases) {
        write(m() / "data-out" / "volume.dat", c.volume);
        console_.take();
        HYDRO_AS::READHYDRONODES(status);
        EXPECT_EQ(status, 1) << c.volume;
        const std::string out = console_.take();
        EXPECT_NE(out.find(c.message), std::string::npos) << c.volume << out;
        EXPECT_NE(out.find("Nodal information not available!"), std::string::npos);
    }
    // 1200 nodes against 1199 values.
    std::string mesh = "a\nb\nc\n", volume = "SCALAR\nND 1199\na\nb\n";
    for (int i = 1; i <= 1200; ++i) mesh += "ND " + std::to_string(i) + " 1 2 3\n";
    for (int i = 1; i <= 1199; ++i) volume += "1\n";
    write(m() / "hydro_as-2d.2dm", mesh);
    write(m() / "data-out" / "volume.dat", volume);
    HYDRO_AS::READHYDRONODES(status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(console_.take().find("(1200) and volume(n).dat (1199) are different"), std::string::npos);

    // Without a mesh in the model folder, the exchange folder's, never
    // transformed.
    fs::remove(m() / "hydro_as-2d.2dm");
    write(x() / "hydro_as-2d_GK4.2dm", "a\nb\nc\nND 1 5 6 7\n");
    write(m() / "data-out" / "volume.dat", "SCALAR\nND 1\na\nb\n4\n");
    HYDRO_AS::READHYDRONODES(status);
    ASSERT_EQ(status, 0) << console_.output();
    EXPECT_EQ(HYDRO_AS::MESH.x, (std::vector<double>{5}));
    const std::string out = console_.take();
    EXPECT_NE(out.find("File " + m().string() + "/hydro_as-2d.2dm not found!"), std::string::npos) << out;
    EXPECT_NE(out.find("Trying to open file " + x().string() + "/hydro_as-2d_GK4.2dm"), std::string::npos);
    fs::remove(x() / "hydro_as-2d_GK4.2dm");
    HYDRO_AS::READHYDRONODES(status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(console_.take().find("hydro_as-2d_GK4.2dm could not be found!"), std::string::npos);
}

// Mesh nodes in Gauss-Krueger zone 4 become UTM zone 33 through the grid
// shift: as PROJ computes them with the same grid (within 1 mm). A node
// outside the grid fails the reading with a message that names it.
TEST_F(HydroAsTest, MeshNodesAreTransformedThroughTheGridShift) {
    fs::create_directories(grid().parent_path());
    NTV2FILE::write(grid(), {shiftGrid()});
    init("gk4", "utm33");
    const std::vector<std::pair<double, double>> gk = {{4520000.0, 5680000.0}, {4431234.5, 5790000.25}};
    std::string mesh = "MESH2D\na\nb\n";
    for (size_t i = 0; i < gk.size(); ++i)
        mesh += "ND " + std::to_string(i + 1) + " " + std::to_string(gk[i].first) + " " +
                std::to_string(gk[i].second) + " 100\n";
    write(m() / "hydro_as-2d.2dm", mesh);
    write(m() / "data-out" / "volume.dat", "SCALAR\nND 2\na\nb\n1\n1\n");
    int32_t status = -1;
    HYDRO_AS::READHYDRONODES(status);
    ASSERT_EQ(status, 0) << console_.output();
    ASSERT_EQ(HYDRO_AS::MESH.x.size(), 2u);
    // By the transformation's own steps.
    for (size_t i = 0; i < gk.size(); ++i) {
        double b = 0, l = 0, h = 0, r = 0;
        KOOTRANS::HR2BL(gk[i].second, gk[i].first, KOOTRANS::bessel, KOOTRANS::gk4, b, l);
        KOOTRANS::GK2UTM(b, l, status);
        KOOTRANS::BL2HR(b, l, KOOTRANS::grs80, KOOTRANS::utm33, h, r);
        EXPECT_DOUBLE_EQ(HYDRO_AS::MESH.x[i], r);
        EXPECT_DOUBLE_EQ(HYDRO_AS::MESH.y[i], h);
        EXPECT_GT(std::fabs(r - 3000000.0 - gk[i].first), 1000.0);  // another zone indeed
    }
    if (CS2CS::available()) {
        const auto proj = CS2CS::transform(
            {"+proj=tmerc", "+lat_0=0", "+lon_0=12", "+k=1", "+x_0=4500000", "+y_0=0", "+ellps=bessel",
             "+nadgrids=" + grid().string(), "+units=m", "+no_defs"},
            {"+proj=tmerc", "+lat_0=0", "+lon_0=15", "+k=0.9996", "+x_0=3500000", "+y_0=0", "+ellps=GRS80",
             "+towgs84=0,0,0", "+units=m", "+no_defs"},
            gk, folder_.path());
        ASSERT_EQ(proj.size(), gk.size());
        for (size_t i = 0; i < gk.size(); ++i) {
            EXPECT_NEAR(HYDRO_AS::MESH.x[i], proj[i][0], 1e-3);
            EXPECT_NEAR(HYDRO_AS::MESH.y[i], proj[i][1], 1e-3);
        }
    }
    // Zone 4 to zone 5 of the same datum: projected anew, not shifted.
    HYDRO_AS::reset();
    fs::remove(grid());
    init("gk4", "gk5");
    HYDRO_AS::READHYDRONODES(status);
    ASSERT_EQ(status, 0) << console_.output();
    double b = 0, l = 0, h = 0, r = 0;
    KOOTRANS::HR2BL(gk[0].second, gk[0].first, KOOTRANS::bessel, KOOTRANS::gk4, b, l);
    KOOTRANS::BL2HR(b, l, KOOTRANS::bessel, KOOTRANS::gk5, h, r);
    EXPECT_NEAR(HYDRO_AS::MESH.x[0], r, 1e-6);
    EXPECT_NEAR(HYDRO_AS::MESH.y[0], h, 1e-6);

    // A node south of the grid (47 N) fails with its number.
    NTV2FILE::write(grid(), {shiftGrid()});
    HYDRO_AS::reset();
    init("gk4", "utm33");
    write(m() / "hydro_as-2d.2dm", "a\nb\nc\nND 1 4520000 5680000 1\nND 17 4520000 5210000 1\n");
    console_.take();
    HYDRO_AS::READHYDRONODES(status);
    EXPECT_EQ(status, 1);
    const std::string out = console_.take();
    EXPECT_NE(out.find("Nodal point 17 (x = 4520000.000, y = 5210000.000) lies outside the grid of file " +
                       grid().string()),
              std::string::npos)
        << out;
    EXPECT_TRUE(HYDRO_AS::MESH.x.empty());
}

TEST_F(HydroAsTest, WaterLevelsAreReadPerNode) {
    init();
    MODEL_TIME.timeUnit = 3;
    HYDRO_AS::MESH.z = {10.0, 10.0, 10.0, 10.0};
    HYDRO_AS::MESH.volume.assign(4, 1.0);
    HYDRO_AS::MESH.waterLevel.assign(4, 5.0);
    HYDRO_AS::MESH.discharge.assign(4, 0.0);
    // 0, at most 0.01 above the elevation, 0.02 above; a value line that is
    // no number is reported and marks no node, and so is a level of stars
    // (too wide for the partner's field), no dry node of 0.
    write(x() / "wspl.dat",
          "DATASET\nOBJTYPE \"mesh2d\"\nBEGSCL\nND 4\nNC 4\nNAME \"wspl\"\nTIMEUNIT seconds\nTS 0 7200.5\n0\n"
          "10.01\nnot a number\n**********\n10.02\n12.5\nENDDS\n");
    int32_t status = -1;
    HYDRO_AS::READWSPL(status);
    ASSERT_EQ(status, 0) << console_.output();
    EXPECT_EQ(HYDRO_AS::MESH.waterLevel, (std::vector<double>{-1e38, -1e38, 10.02, 12.5}));
    EXPECT_EQ(HYDRO_AS::EXCHANGE.timeStamp, 7200);
    EXPECT_EQ(HYDRO_AS::EXCHANGE.countLine, "NC 4");
    EXPECT_EQ(HYDRO_AS::EXCHANGE.nameLine, "NAME \"feflow_in\"");
    EXPECT_EQ(HYDRO_AS::EXCHANGE.timeUnit, "seconds");
    std::string out = console_.take();
    EXPECT_NE(out.find("Could not convert wspl value of node 2\n Could not convert wspl value of node 2"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("4 lines read from file " + x().string() + "/wspl.dat"), std::string::npos);
    EXPECT_NE(out.find("Time step in wspl.dat: 7200 s (2.0h)"), std::string::npos) << out;
    EXPECT_NE(out.find("Time step difference:  7200 s"), std::string::npos);
    // The next one: the difference of the two time stamps; an unreadable
    // TS line is reported.
    write(x() / "wspl.dat", "TS 0 10800\n1\n2\n3\n4\n");
    HYDRO_AS::READWSPL(status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(console_.take().find("Time step difference:  3600 s"), std::string::npos);
    // The same time stamp again (the levels of the turn before left in
    // place) is no new answer; one of no time stamp of its own, or of one
    // that is no number, says nothing of its time and is read.
    write(x() / "wspl.dat", "TS 0 10800\n1\n2\n3\n4\n");
    HYDRO_AS::READWSPL(status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(console_.take().find("Message  322 in SOVIER"), std::string::npos);
    write(x() / "wspl.dat", "1\n2\n3\n4\n");
    HYDRO_AS::READWSPL(status);
    EXPECT_EQ(status, 0);
    console_.take();
    for (const char* ts : {"TS 0 abc", "TS 0 *****"}) {
        write(x() / "wspl.dat", std::string(ts) + "\n1\n2\n3\n4\n");
        HYDRO_AS::READWSPL(status);
        EXPECT_EQ(status, 0) << ts;
        EXPECT_EQ(HYDRO_AS::EXCHANGE.timeStamp, -1) << ts;
        EXPECT_NE(console_.take().find("Could not convert time step (TS) in wspl.dat"), std::string::npos) << ts;
    }
    // One value more than nodes, and a missing file.
    write(x() / "wspl.dat", "1\n2\n3\n4\n5\n");
    HYDRO_AS::READWSPL(status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(console_.take().find("Number of lines in wspl.dat and id_xyz_volume.txt are different!"),
              std::string::npos);
    fs::remove(x() / "wspl.dat");
    HYDRO_AS::READWSPL(status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(console_.take().find("File " + x().string() + "/wspl.dat not found!"), std::string::npos);
    EXPECT_EQ(tracebackNames().back(), "readwspl");
}

TEST_F(HydroAsTest, DischargesAreWrittenAndKept) {
    init("", "", false, true);
    HYDRO_AS::MESH.discharge = {12.3456, 2.0, -3.0, 0.0};
    HYDRO_AS::EXCHANGE.timeStamp = 3600;
    int32_t status = -1;
    // Without NC and NAME lines so far, lines 5 and 6 are empty.
    HYDRO_AS::WRITEQ4HYDRO(status);
    ASSERT_EQ(status, 0) << console_.output();
    EXPECT_EQ(lines(x() / "feflow-in.dat"),
              (std::vector<std::string>{"DATASET", "OBJTYPE \"mesh2d\"", "BEGSCL", "ND 4", "", "", "TIMEUNITS ",
                                        "TS 0 1", "    1.234560E+01", "    2.000000E+00", "   -3.000000E+00",
                                        "    0.000000E+00", "ENDDS"}));
    const std::string out = console_.take();
    EXPECT_NE(out.find("Lines in file feflow-in.dat: 4"), std::string::npos);
    EXPECT_NE(out.find("Total inflow per timestep:   14.346 m3/d"), std::string::npos) << out;
    EXPECT_NE(out.find("Total outflow per timestep:  -3.000 m3/d"), std::string::npos);
    EXPECT_EQ(slurp(x() / "feflow-in_3600.dat"), slurp(x() / "feflow-in.dat"));
    // The log names the copy by its own name.
    EXPECT_NE(out.find("copied to feflow-in_3600.dat"), std::string::npos) << out;
    // The flag: the time reached, to the nearest second, and the time stamp;
    // one left over is replaced.
    write(x() / "veldra.finished", "left over\n");
    CURRENT_INTERVAL.t2 = 86399.5f;
    HYDRO_AS::CONTINUEHYDRO_AS(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines(x() / "veldra.finished"), (std::vector<std::string>{"86400", "3600"}));
    EXPECT_FALSE(fs::exists(x() / "veldra.hydro"));
}

TEST_F(HydroAsTest, EffectiveLevelsAndNodeDischarges) {
    init();
    // Two wet nodes: the volume-weighted level; the flow by volumes, m3/d.
    twoNodes({0.0, 0.0}, {1.0, 3.0});
    HYDRO_AS::MESH.waterLevel = {10.0, 12.0};
    float sum = 0, level = 0;
    HYDRO_AS::CALCEFFECTVALS(1, 0.0f, sum, level);
    EXPECT_FLOAT_EQ(sum, 4.0f);
    EXPECT_FLOAT_EQ(level, 11.5f);
    const std::vector<float> flows = {0.001f};
    HYDRO_AS::ASSIGNQ2HYDRONODES(1, flows);
    EXPECT_NEAR(HYDRO_AS::MESH.discharge[0], 21.6, 1e-5);
    EXPECT_NEAR(HYDRO_AS::MESH.discharge[1], 64.8, 1e-5);
    // All dry, upward seepage on: the nodes at or below the head.
    twoNodes({49.0, 51.0}, {2.0, 2.0});
    HYDRO_AS::CALCEFFECTVALS(1, 50.0f, sum, level);
    EXPECT_FLOAT_EQ(sum, 2.0f);
    EXPECT_FLOAT_EQ(level, 49.0f);
    EXPECT_EQ(HYDRO_AS::MESH.waterLevel[0], HYDRO_AS::kSeepageNode);
    HYDRO_AS::ASSIGNQ2HYDRONODES(1, flows);
    EXPECT_NEAR(HYDRO_AS::MESH.discharge[0], 86.4, 1e-5);
    EXPECT_EQ(HYDRO_AS::MESH.discharge[1], 0.0);
    // The same without upward seepage.
    HYDRO_AS::SETTINGS.upwardSeepage = false;
    twoNodes({49.0, 51.0}, {2.0, 2.0});
    HYDRO_AS::CALCEFFECTVALS(1, 50.0f, sum, level);
    EXPECT_EQ(sum, 0.0f);
    EXPECT_EQ(level, 0.0f);
    HYDRO_AS::ASSIGNQ2HYDRONODES(1, flows);
    EXPECT_EQ(HYDRO_AS::MESH.discharge, (std::vector<double>{0.0, 0.0}));
    // An element without nodes.
    HYDRO_AS::ELEMENTS.meshNodes = {{}};
    HYDRO_AS::CALCEFFECTVALS(1, 50.0f, sum, level);
    EXPECT_EQ(sum, 0.0f);
}

// Three turns with the stand-in partner through the callback: the engine
// waits, reads the levels, and hands back its discharges and its flag. A
// "veldra.finished" left by an earlier run is gone once the coupling is set
// up, before the partner's first turn.
TEST_F(HydroAsTest, TurnsWithAPartnerOverSeveralSteps) {
    write(x() / "veldra.finished", "old\n");
    init();
    EXPECT_FALSE(fs::exists(x() / "veldra.finished"));
    twoNodes({0.0, 0.0}, {1.0, 3.0});
    start({{10.0, 12.0}, {11.0, 13.0}, {0.0, 14.0}});
    const std::vector<float> flows = {0.001f};
    for (int step = 1; step <= 3; ++step) {
        FLOW_STATE.callbackAction = "wait_hydro_as";
        FLOW_STATE.callbackAction.resize(30, ' ');
        ASSERT_EQ(CBACK(), 0) << console_.output();
        EXPECT_FALSE(fs::exists(x() / "hydro_as.finished"));
        float sum = 0, level = 0;
        HYDRO_AS::CALCEFFECTVALS(1, 0.0f, sum, level);
        HYDRO_AS::ASSIGNQ2HYDRONODES(1, flows);
        CURRENT_INTERVAL.t2 = 3600.0f * step;
        FLOW_STATE.callbackAction = "write_hydro_as";
        FLOW_STATE.callbackAction.resize(30, ' ');
        ASSERT_EQ(CBACK(), 0) << console_.output();
        // The partner's answer to the step, awaited.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        bool answered = false;
        while (!answered && std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                answered = answers_.size() >= static_cast<size_t>(step);
            }
            if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(answered) << "the partner did not answer step " << step;
    }
    stop();
    ASSERT_EQ(answers_.size(), 3u);
    for (int step = 1; step <= 3; ++step) {
        EXPECT_EQ(answers_[step - 1], (std::vector<std::string>{std::to_string(3600 * step), std::to_string(3600 * step)}));
        EXPECT_EQ(discharges_[step - 1][5], "NAME \"feflow_in\"");
    }
    // Step 1: levels 10 and 12 by volumes 1 and 3; step 3: the first node
    // dry, the whole flow on the second.
    EXPECT_EQ(discharges_[0][8], "    2.160000E+01");
    EXPECT_EQ(discharges_[0][9], "    6.480000E+01");
    EXPECT_EQ(discharges_[2][8], "    0.000000E+00");
    EXPECT_EQ(discharges_[2][9], "    8.640000E+01");
    const std::string out = console_.output();
    EXPECT_NE(out.find("Waiting for Hydro_AS"), std::string::npos);
    EXPECT_NE(out.find("Continue with Veldra after"), std::string::npos);
}

// A partner that never answers ends the wait at the limit with its message,
// and the callback fails the step; a flag without water levels stays.
TEST_F(HydroAsTest, AWaitWithoutAnswerFailsTheStep) {
    init();
    twoNodes({0.0, 0.0}, {1.0, 3.0});
    RUN.partnerWaitLimit = 0.5f;
    FLOW_STATE.callbackAction = "wait_hydro_as";
    FLOW_STATE.callbackAction.resize(30, ' ');
    EXPECT_EQ(CBACK(), 1);
    EXPECT_NE(console_.take().find("The coupled model gave no answer within"), std::string::npos);
    EXPECT_EQ(tracebackNames(), (std::vector<std::string>{"waitforh", "cback"}));  // names of 8 characters
    write(x() / "hydro_as.finished", "");
    EXPECT_NE(CBACK(), 0);
    EXPECT_TRUE(fs::exists(x() / "hydro_as.finished"));
    EXPECT_NE(console_.take().find("wspl.dat not found!"), std::string::npos);
}
