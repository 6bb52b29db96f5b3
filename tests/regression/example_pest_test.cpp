// The example and PEST, through the built engine as a user calls it.
//
// The example itself has no zones: its PEST calls must say so, write no
// file and leave the protocol of the real run where it is. Its variant with
// zones (example-pest/zones, written by the example's generator: kf zones
// channel, upper, clay and lower, storage zones upper and lower, a factor
// table of the kf zones, plain observation wells) gets its control,
// template and instruction files, checked line by line against their
// layouts with every value taken from the variant's tables (read with
// shapelib). A model call as PEST makes it (the value file filled from the
// template, the model command started in the PEST folder) writes the
// computed head of every observation: the heads of the run's hydrograph
// file interpolated in time to each reading, by hand here.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "example/example_project.h"
#include "project_damage.h"
#include "foundation/store/memory.h"
#include "engine/output/output_gangline.h"
#include "example/runprogram.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path("talveron") / "example" / "data";

using damage::readFile;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string rightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    size_t first = 0;
    while (first < text.size() && text[first] == ' ') ++first;
    return text.substr(first);
}

// The records of a dBase table as field texts (trimmed), by field name.
using Record = std::map<std::string, std::string>;
std::vector<Record> table(const fs::path& file) {
    std::vector<Record> records;
    DBFHandle dbf = DBFOpen(file.string().c_str(), "rb");
    EXPECT_NE(dbf, nullptr) << file;
    if (dbf == nullptr) return records;
    const int fields = DBFGetFieldCount(dbf);
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        Record record;
        for (int f = 0; f < fields; ++f) {
            char name[12] = {};
            DBFGetFieldInfo(dbf, f, name, nullptr, nullptr);
            record[name] = trimmed(DBFReadStringAttribute(dbf, r, f));
        }
        records.push_back(record);
    }
    DBFClose(dbf);
    return records;
}

// Days since 1 January 2019 of a dBase date (yyyymmdd).
int daysSince2019(const std::string& date) {
    const int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(4, 2)), d = std::stoi(date.substr(6, 2));
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int days = 0;
    for (int year = 2019; year < y; ++year) days += year % 4 == 0 ? 366 : 365;
    return days + before[m - 1] + (m > 2 && y % 4 == 0 ? 1 : 0) + d - 1;
}

// A PEST observation: the reading's well, time (days since the start of
// the run), measured head and weight.
struct Observation {
    std::string name;
    size_t well;
    int day;
    double head, weight;
};

// What the variant's tables say PEST gets: the parameters (name, factor,
// lower and upper bound, group) in kind order and, within a kind, in the
// order in which the zone table first names each zone; the observations
// from the readings of the observation wells inside the run.
struct Expected {
    struct Parameter {
        std::string name, group;
        double factor, lower, upper;
    };
    std::vector<Parameter> parameters;
    std::vector<std::string> groups;
    std::map<std::string, std::vector<std::string>> zones;  // per group: the zone names
    std::vector<Observation> observations;
};

Expected expected(const fs::path& project) {
    Expected e;
    const fs::path data = project / kData;
    std::map<std::string, Record> factors;
    for (const Record& r : table(data / "examkf-i.dbf")) factors[r.at("NAME")] = r;
    const std::vector<Record> zones = table(data / "examzone.dbf");
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"NAMKF", "kf-i"}, {"NAMLK", "lk-i"}, {"NAMGW", "gw-i"}, {"NAMNE", "ne-i"}, {"NAMS0", "s0-i"},
        {"NAMRA", "ra-i"}, {"NAMDI", "di-i"}, {"NAMRE", "re-i"}, {"NAMRM", "rm-i"}};
    for (const auto& [field, group] : kinds) {
        std::vector<std::string> names;
        for (const Record& r : zones) {
            const std::string name = r.at(field);
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        if (names.empty()) continue;
        e.groups.push_back(group);
        e.zones[group] = names;
        for (const std::string& name : names) {
            Expected::Parameter p{name + "_" + group.substr(0, 2), group, 1.0, 1.0, 1.0};
            // Only the kf zones have a factor table; the others keep 1.
            if (group == "kf-i" && factors.count(name) != 0) {
                p.factor = std::stod(factors[name].at("F"));
                p.lower = std::stod(factors[name].at("FMIN"));
                p.upper = std::stod(factors[name].at("FMAX"));
            }
            e.parameters.push_back(p);
        }
    }
    // The run: "#beginn" to "#end" of the control data set.
    int begin = -1, end = -1;
    for (const Record& r : table(data / "example.dbf")) {
        if (r.at("KEYWORD").rfind("#beginn", 0) == 0) begin = daysSince2019(r.at("DATUM"));
        if (r.at("KEYWORD").rfind("#end", 0) == 0) end = daysSince2019(r.at("DATUM"));
    }
    EXPECT_EQ(begin, 0);
    const std::vector<Record> wells = table(data / "exampest.dbf");
    const std::vector<Record> readings = table(data / "exampebe.dbf");
    for (size_t w = 0; w < wells.size(); ++w) {
        EXPECT_EQ(wells[w].at("NAME_INT"), "") << "a plain observation well";
        for (const Record& r : readings) {
            if (r.at("NAME_EXT") != wells[w].at("NAME_EXT") || !r.at("BEW").empty()) continue;
            const int day = daysSince2019(r.at("DATUM"));
            if (day < begin || day > end) continue;
            std::string name = wells[w].at("NAME_EXT").substr(0, 12);
            std::replace(name.begin(), name.end(), ' ', '_');
            e.observations.push_back({name + "_" + std::to_string(e.observations.size() + 1), w, day,
                                      std::stod(r.at("H")), std::stod(r.at("WICHTUNG"))});
        }
    }
    return e;
}

// The control file as its layout gives it for these parameters and
// observations.
std::vector<std::string> controlFile(const Expected& e) {
    auto i8 = [](long v) { return rightAligned(std::to_string(v), 8); };
    std::vector<std::string> l = {"pcf", "* control data", "restart      estimation"};
    const long npar = static_cast<long>(e.parameters.size()), nobs = static_cast<long>(e.observations.size());
    const long groups = static_cast<long>(e.groups.size());
    l.push_back(i8(npar) + i8(nobs) + i8(groups) + i8(0) + i8(1));
    l.push_back(i8(groups) + i8(1) + "   single   point  1    0    0");
    l.push_back("   10.00    2.00    0.30    0.03" + i8(10));
    l.push_back("     5.0     5.0   0.001");
    l.push_back("     0.1       noaui");
    l.push_back(i8(40) + "   0.005" + i8(4) + i8(3) + "   0.005" + i8(3));
    l.push_back(i8(0) + i8(0) + i8(0));
    l.push_back("* parameter groups");
    for (const std::string& g : e.groups) l.push_back(g + " relative  0.01  0.01 switch  2.0  parabolic");
    l.push_back("* parameter data");
    for (const Expected::Parameter& p : e.parameters) {
        std::string line = p.name + std::string(12 - p.name.size(), ' ');
        if (p.lower != p.upper) {
            line += " log  factor   " + format("%13.6f", p.factor) + format("%13.6f", p.lower) +
                    format("%13.6f", p.upper);
        } else {
            const float lower = static_cast<float>(p.lower);
            line += " fixed  factor " + format("%13.6f", p.factor) +
                    format("%13.6f", static_cast<double>(lower - 0.1f * lower)) + format("%13.6f", p.upper);
        }
        l.push_back(line + " " + p.group + "  1.0  0.0  1");
    }
    l.push_back("* observation groups");
    l.push_back("h_obs");
    l.push_back("* observation data");
    for (const Observation& o : e.observations)
        l.push_back(o.name + std::string(20 - o.name.size(), ' ') + format("%10.3f", o.head) +
                    format("%7.3f", o.weight) + "  h_obs");
    l.push_back("* model command line");
    l.push_back("./veldra.sh");
    l.push_back("* model input/output");
    for (const std::string& g : e.groups) l.push_back(g + ".tpl  " + g + ".in");
    l.push_back("exam.ins  exam_out.dat");
    return l;
}

void expectLines(const fs::path& file, const std::vector<std::string>& want) {
    const std::vector<std::string> got = lines(readFile(file));
    EXPECT_EQ(got.size(), want.size()) << file;
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        EXPECT_EQ(got[i], want[i]) << file << ", line " << i + 1;
}

class ExamplePest : public testing::Test {
  protected:
    void SetUp() override {
        work_ = fs::temp_directory_path() / ("veldra_example_pest_" + std::to_string(::getpid()));
        fs::remove_all(work_);
        project_ = work_ / "project";
        EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, project_);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(work_);
    }
    // The variant with zones: its tables laid over the copy.
    void withZones() const {
        fs::copy(EXAMPLE_PEST_ZONES, project_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // Runs the engine with the arguments in the folder (the project's by
    // default); its exit status, the console output in console.
    int veldra(const std::vector<std::string>& args, std::string& console, const fs::path& folder = {}) const {
        std::vector<std::string> argv = {VELDRA_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string error;
        const fs::path output = work_ / "console.txt";
        const int status = regression::runProgram(argv, folder.empty() ? project_ : folder, output, error);
        EXPECT_GE(status, 0) << error;
        console = readFile(output);
        return status;
    }
    fs::path pest() const { return project_ / "pest"; }

    fs::path work_, project_;
};

// The protocol of the real run stays after every PEST call, failed or not:
// each call appends its lines, none makes it the backup.
void expectProtocolKept(const fs::path& project, const std::string& marker, int calls) {
    const std::string protocol = readFile(project / "protokol.txt");
    EXPECT_EQ(protocol.rfind(marker, 0), 0u) << "the protocol of the real run is gone";
    EXPECT_FALSE(fs::exists(project / "protokol.txm"));
    size_t banners = 0;
    for (size_t at = protocol.find("Veldra Version"); at != std::string::npos;
         at = protocol.find("Veldra Version", at + 1))
        ++banners;
    EXPECT_EQ(banners, static_cast<size_t>(calls)) << "one banner for each call appended";
}

TEST_F(ExamplePest, CallsWithoutZonesSayWhyWriteNothingAndKeepTheProtocol) {
    const std::string marker = "The protocol of the real run\n";
    std::ofstream(project_ / "protokol.txt", std::ios::binary) << marker;
    struct Call {
        const char* word;
        const char* file;  // the file the call would write
    } calls[] = {{"write-pst", "exam.pst"}, {"write-ptf", "kf-i.tpl"}};
    for (const Call& c : calls) {
        std::string console;
        EXPECT_NE(veldra({"-pest", c.word}, console), 0) << c.word << ":\n" << console;
        EXPECT_NE(console.find("No zones were defined!"), std::string::npos) << c.word << ":\n" << console;
        EXPECT_FALSE(fs::exists(pest() / c.file)) << c.word;
    }
    if (fs::exists(pest()))
        for (const auto& item : fs::directory_iterator(pest())) ADD_FAILURE() << "left behind: " << item.path();
    // The model command needs no zones.
    std::string console;
    EXPECT_EQ(veldra({"-pest", "write-bat"}, console), 0) << console;
    EXPECT_TRUE(fs::exists(pest() / "veldra.sh"));
    expectProtocolKept(project_, marker, 3);
}

TEST_F(ExamplePest, FilesOfTheExampleWithZonesFollowTheirLayoutsAndAModelCallAnswersPest) {
    withZones();
    const Expected e = expected(project_);
    ASSERT_EQ(e.groups, (std::vector<std::string>{"kf-i", "s0-i"}));
    ASSERT_EQ(e.parameters.size(), 6u);
    ASSERT_EQ(e.observations.size(), 10u) << "both wells' readings of 2020";

    const std::string marker = "The protocol of the real run\n";
    std::ofstream(project_ / "protokol.txt", std::ios::binary) << marker;
    std::string console;
    ASSERT_EQ(veldra({"-pest", "write-pst"}, console), 0) << console;
    // Written again, the files are the same and the protocol is still kept.
    ASSERT_EQ(veldra({"-pest", "write-ptf"}, console), 0) << console;
    expectProtocolKept(project_, marker, 2);

    expectLines(pest() / "exam.pst", controlFile(e));
    std::vector<std::string> instructions = {"pif #"};
    for (const Observation& o : e.observations) instructions.push_back("l1   [" + o.name + "]1:13");
    expectLines(pest() / "exam.ins", instructions);
    for (const std::string& g : e.groups) {
        std::vector<std::string> want = {"ptf #"};
        for (const std::string& zone : e.zones.at(g)) {
            const std::string parameter = zone + "_" + g.substr(0, 2);
            want.push_back(zone + std::string(9 - zone.size(), ' ') + "  #" + rightAligned(parameter, 12) + " #");
        }
        expectLines(pest() / (g + ".tpl"), want);
    }
    // The model command changes into the project folder, wherever PEST
    // starts it.
    const std::vector<std::string> command = lines(readFile(pest() / "veldra.sh"));
    ASSERT_EQ(command.size(), 4u);
    EXPECT_EQ(command[1], "cd -- '" + fs::canonical(project_).string() + "/' || exit 1");
    EXPECT_EQ(command[3], std::string("exec '") + VELDRA_PROGRAM + "' -pest read-val");

    // PEST's own check of the files, where PEST is installed.
    if (std::system("command -v pestchek >/dev/null 2>&1") == 0) {
        std::string error;
        const fs::path check = work_ / "pestchek.txt";
        EXPECT_EQ(regression::runProgram({"pestchek", "exam"}, pest(), check, error), 0) << error;
        EXPECT_NE(readFile(check).find("No errors encountered"), std::string::npos) << readFile(check);
    }

    // A model call: PEST fills the templates with the values it chose (here
    // the start values, right-aligned in the field between the markers),
    // then starts the model command in the PEST folder.
    for (const std::string& g : e.groups) {
        std::string values;
        for (const std::string& line : lines(readFile(pest() / (g + ".tpl")))) {
            const size_t first = line.find('#'), last = line.rfind('#');
            if (line == "ptf #" || first == last) continue;
            values += line.substr(0, first) + rightAligned("1.000000", last - first + 1) + "\n";
        }
        std::ofstream(pest() / (g.substr(0, 4) + ".in"), std::ios::binary) << values;
    }
    std::string error;
    ASSERT_EQ(regression::runProgram({(pest() / "veldra.sh").string()}, pest(), work_ / "call.txt", error), 0)
        << error << readFile(work_ / "call.txt");

    // The heads of the observation wells at the hydrograph times (the start
    // of the run, the first day of every month, the end), read from the
    // run's hydrograph file, and each reading's head interpolated in time.
    std::vector<int> times = {0};
    for (int month = 2; month <= 24; ++month) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d%02d01", 2019 + (month - 1) / 12, (month - 1) % 12 + 1);
        times.push_back(daysSince2019(date));
    }
    times.push_back(daysSince2019("20201231"));
    SUBSYSTEM::resetAll();
    int32_t words = 0, st = 0;
    AREAOD(16, words, st);
    MEMOPN(words, st);
    ASSERT_EQ(st, 0);
    const std::string stem = (project_ / "save" / "gangline.").string();
    GANGLINE::Header header{};
    ASSERT_TRUE(GANGLINE::readHeader(stem + "inf", header, words, st));
    ASSERT_EQ(header[GANGLINE::kTimesWritten], static_cast<int32_t>(times.size()));
    const int32_t wells = header[GANGLINE::kWells];
    const int64_t values = GANGLINE::recordShape("peg", header, header[GANGLINE::kTimesWritten]).values;
    std::vector<std::vector<float>> heads;
    for (size_t q = 1; q <= times.size(); ++q) {
        std::vector<float> record(static_cast<size_t>(values));
        MEMRECRD(stem + "peg", record, static_cast<int32_t>(values), static_cast<int32_t>(q), st);
        ASSERT_EQ(st, 0) << "record " << q;
        heads.push_back(record);
    }
    MEMCLS(st);
    AREAREL(st);
    SUBSYSTEM::resetAll();

    const std::vector<std::string> result = lines(readFile(pest() / "exam_out.dat"));
    ASSERT_EQ(result.size(), e.observations.size()) << "one line per observation";
    for (size_t o = 0; o < e.observations.size(); ++o) {
        const Observation& obs = e.observations[o];
        ASSERT_LT(obs.well, static_cast<size_t>(wells));
        size_t j = 1;
        while (j + 1 < times.size() && times[j] < obs.day) ++j;
        const double h0 = heads[j - 1][obs.well], h1 = heads[j][obs.well];
        const double want = h0 + (h1 - h0) * (obs.day - times[j - 1]) / (times[j] - times[j - 1]);
        EXPECT_EQ(result[o].size(), 11u) << "F11.4: " << result[o];
        EXPECT_NEAR(std::stod(result[o]), want, 2e-4) << obs.name;
        // A computed head, not the reading given back.
        EXPECT_GT(std::fabs(std::stod(result[o]) - obs.head), 1e-3) << obs.name;
    }
}

}  // namespace
