// The PEST files: the control file, templates and instruction file read by
// a small reader of PEST's own formats (sections, counts against the lines
// that follow, unique names within PEST's length limits, markers in
// pairs), a value file made from the template as PEST makes it and read
// back into the zone factors, and the model command script run in a
// folder whose name holds shell characters.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/messstellen_points.h"
#include "engine/pestlib/modPESTCMD.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "tests/support/project_fixture.h"
#include "tests/support/store_fixture.h"
#include "engine/input/zones.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// What a reader of PEST's control file takes from it.
struct Control {
    int npar = 0, nobs = 0, npargp = 0, nprior = -1, nobsgp = 0, ntpl = 0, nins = 0;
    std::vector<std::string> groups, parameters, observations, observationGroups;
    std::vector<std::string> observationValues;
    std::vector<std::pair<std::string, std::string>> io;
    std::string command;
};

// Reads a control file, failing the test on every breach of the format.
Control readControl(const fs::path& file) {
    const std::vector<std::string> l = lines(file);
    Control c;
    EXPECT_GE(l.size(), 12u);
    if (l.size() < 12) return c;
    EXPECT_EQ(l[0], "pcf");
    EXPECT_EQ(l[1], "* control data");
    EXPECT_EQ(words(l[2]), (std::vector<std::string>{"restart", "estimation"}));
    const auto counts = words(l[3]);
    EXPECT_EQ(counts.size(), 5u);
    c.npar = std::stoi(counts.at(0));
    c.nobs = std::stoi(counts.at(1));
    c.npargp = std::stoi(counts.at(2));
    c.nprior = std::stoi(counts.at(3));
    c.nobsgp = std::stoi(counts.at(4));
    const auto files = words(l[4]);
    c.ntpl = std::stoi(files.at(0));
    c.nins = std::stoi(files.at(1));
    EXPECT_EQ(files.at(2), "single");
    EXPECT_EQ(files.at(3), "point");
    EXPECT_EQ(words(l[5]).size(), 5u) << "RLAMBDA1 RLAMFAC PHIRATSUF PHIREDLAM NUMLAM";
    EXPECT_EQ(words(l[6]).size(), 3u) << "RELPARMAX FACPARMAX FACORIG";
    EXPECT_EQ(words(l[7]), (std::vector<std::string>{"0.1", "noaui"}));
    EXPECT_EQ(words(l[8]).size(), 6u) << "NOPTMAX PHIREDSTP NPHISTP NPHINORED RELPARSTP NRELPAR";
    EXPECT_EQ(words(l[9]).size(), 3u) << "ICOV ICOR IEIG";
    // The sections that follow, each with the lines up to the next "*".
    std::map<std::string, std::vector<std::string>> sections;
    std::string current;
    for (size_t i = 10; i < l.size(); ++i) {
        if (l[i].rfind("* ", 0) == 0)
            current = l[i];
        else
            sections[current].push_back(l[i]);
    }
    for (const std::string& g : sections["* parameter groups"]) {
        const auto w = words(g);
        EXPECT_EQ(w.size(), 7u) << g;
        EXPECT_LE(w.at(0).size(), 12u);
        c.groups.push_back(lower(w.at(0)));
    }
    for (const std::string& p : sections["* parameter data"]) {
        const auto w = words(p);
        EXPECT_EQ(w.size(), 10u) << p;
        EXPECT_LE(w.at(0).size(), 12u) << p;
        EXPECT_TRUE(w.at(1) == "log" || w.at(1) == "fixed") << p;
        const double v = std::stod(w.at(3)), lo = std::stod(w.at(4)), hi = std::stod(w.at(5));
        EXPECT_LE(lo, v) << p;
        EXPECT_LE(v, hi) << p;
        EXPECT_NE(std::find(c.groups.begin(), c.groups.end(), lower(w.at(6))), c.groups.end()) << p;
        c.parameters.push_back(lower(w.at(0)));
    }
    c.observationGroups = sections["* observation groups"];
    for (const std::string& o : sections["* observation data"]) {
        const auto w = words(o);
        EXPECT_EQ(w.size(), 4u) << o;
        EXPECT_LE(w.at(0).size(), 20u) << o;
        EXPECT_EQ(w.at(3), "h_obs");
        c.observations.push_back(lower(w.at(0)));
        c.observationValues.push_back(w.at(1));
    }
    const auto& command = sections["* model command line"];
    EXPECT_EQ(command.size(), 1u);
    if (!command.empty()) c.command = command[0];
    for (const std::string& f : sections["* model input/output"]) {
        const auto w = words(f);
        EXPECT_EQ(w.size(), 2u);
        if (w.size() == 2) c.io.emplace_back(w[0], w[1]);
    }
    // Counts against the lines.
    EXPECT_EQ(c.npar, static_cast<int>(c.parameters.size()));
    EXPECT_EQ(c.nobs, static_cast<int>(c.observations.size()));
    EXPECT_EQ(c.npargp, static_cast<int>(c.groups.size()));
    EXPECT_EQ(c.nobsgp, static_cast<int>(c.observationGroups.size()));
    EXPECT_EQ(c.ntpl + c.nins, static_cast<int>(c.io.size()));
    for (const auto* names : {&c.parameters, &c.observations, &c.groups})
        EXPECT_EQ(std::set<std::string>(names->begin(), names->end()).size(), names->size()) << "names unique";
    return c;
}

// The parameter names between the markers of a template file.
std::vector<std::string> templateParameters(const fs::path& file, char& marker) {
    const std::vector<std::string> l = lines(file);
    std::vector<std::string> names;
    EXPECT_FALSE(l.empty());
    if (l.empty()) return names;
    EXPECT_EQ(l[0].substr(0, 4), "ptf ");
    marker = l[0].at(4);
    for (size_t i = 1; i < l.size(); ++i) {
        EXPECT_EQ(std::count(l[i].begin(), l[i].end(), marker) % 2, 0) << "markers in pairs: " << l[i];
        size_t at = 0;
        while ((at = l[i].find(marker, at)) != std::string::npos) {
            const size_t end = l[i].find(marker, at + 1);
            names.push_back(lower(words(l[i].substr(at + 1, end - at - 1)).at(0)));
            at = end + 1;
        }
    }
    return names;
}

// A value file as PEST writes it from a template: every field between the
// markers replaced by the value, right-aligned in the field's width.
std::string fill(const fs::path& file, const std::map<std::string, double>& values) {
    const std::vector<std::string> l = lines(file);
    const char marker = l[0].at(4);
    std::string out;
    for (size_t i = 1; i < l.size(); ++i) {
        std::string line = l[i];
        size_t at = 0;
        while ((at = line.find(marker, at)) != std::string::npos) {
            const size_t end = line.find(marker, at + 1);
            const std::string name = lower(words(line.substr(at + 1, end - at - 1)).at(0));
            std::string number = std::to_string(values.at(name));
            number = std::string(end - at + 1 - std::min(number.size(), end - at + 1), ' ') + number;
            line.replace(at, end - at + 1, number);
            at += number.size();
        }
        out += line + "\n";
    }
    return out;
}

class PestFiles : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        const fs::path folder = tempDir();
        std::ofstream(folder / "filname") << "geodbs   ./data/\ngeoout   ./result\ngeosav   ./proj\ncatpro   ./protokol.txt\n";
        fs::create_directories(folder / "data");
        fs::create_directories(folder / "proj" / "save");
        INSTALL.projectCode = "demomodel";
        PESTCOUPLING::reset();
        // kf: zones Nord, (blank), abcdefghi; lk: Nord, with equal bounds.
        ZONES.read = true;
        ZONES.names[0] = {"Nord     ", "         ", "abcdefghi"};
        ZONES.names[1] = {"Nord     "};
        ZONES.count[0] = 3;
        ZONES.count[1] = 1;
        ZONES.largest = 3;
        ZONES.total = 4;
        const int32_t fakto = define(ARR::geofakto, kReal, 4, 3, 9, 3);
        std::vector<float> f(81, 1.0f);
        auto at = [](int z, int k, int p) { return static_cast<size_t>((z - 1) + 3 * ((k - 1) + 9 * (p - 1))); };
        f[at(1, 1, 1)] = 2.0f;
        f[at(1, 1, 2)] = 0.5f;
        f[at(1, 1, 3)] = 5.0f;
        f[at(3, 1, 2)] = 0.1f;
        f[at(3, 1, 3)] = 10.0f;
        int32_t status = 0;
        MEMWTR(fakto, f, status);
        // Output times 0, 10, 20; two wells of kind 0 with readings at 0,
        // 5, 20 and one just after the last output time.
        const int32_t tg = define(ARR::geotg, kReal, 4, 3);
        MEMWTR(tg, std::vector<float>{0.0f, 10.0f, 20.0f}, status);
        MESSSTELLEN::PEGSTAMM.allocated = true;
        MESSSTELLEN::PEGSTAMM.record.assign(3, MESSSTELLEN::T_PEGSTAMM{});
        MESSSTELLEN::PEGSTAMM.record[0].name = "B 12/3          ";
        MESSSTELLEN::PEGSTAMM.record[1].name = "Well (3):A&long ";
        MESSSTELLEN::PEGSTAMM.record[2].name = "Target          ";
        MESSSTELLEN::PEGSTAMM.record[2].kind = -2;
        auto& v = MESSSTELLEN::PEGGUELT;
        v = MESSSTELLEN::ValidReadings{};
        v.allocated = true;
        v.depth = 4;
        v.points = 3;
        v.values.assign(36, MESSSTELLEN::kNoValue);
        const float r[3][4] = {{0.0f, 5.0f, 20.0f, 20.5f}, {10.0f, -1e38f, -1e38f, -1e38f}, {5.0f, -1e38f, -1e38f, -1e38f}};
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 4; ++k) {
                v.at(k, 1, j) = r[j - 1][k - 1];
                v.at(k, 2, j) = 100.0f + static_cast<float>(k);
                v.at(k, 3, j) = 1.0f;
            }
    }
    void TearDown() override {
        MESSSTELLEN::resetPoints();
        StoreFixture::TearDown();
    }
};

TEST_F(PestFiles, ControlTemplateAndInstructionFilesFollowPestFormats) {
    int32_t status = 0;
    PESTCOUPLING::WRITEPCFILE(status);
    ASSERT_EQ(status, 0) << output();
    const fs::path pest = fs::path(PESTCOUPLING::STATE.pestdir);
    const Control c = readControl(pest / "demo.pst");
    EXPECT_EQ(c.parameters, (std::vector<std::string>{"nord_kf", "abcdefghi_kf", "nord_lk"}));
    EXPECT_EQ(c.groups, (std::vector<std::string>{"kf-i", "lk-i"}));
    // Readings at 0, 5, 20 of well 1 and 10 of well 2; not the one after the
    // last output time, not the protection target's. A name is cut to 12
    // characters before the number.
    EXPECT_EQ(c.observations, (std::vector<std::string>{"b_12/3_1", "b_12/3_2", "b_12/3_3", "well__3__a_l_4"}));
    EXPECT_EQ(c.command, "./veldra.sh");
    ASSERT_EQ(c.io.size(), 3u);
    EXPECT_EQ(c.io[0], (std::pair<std::string, std::string>{"kf-i.tpl", "kf-i.in"}));
    EXPECT_EQ(c.io[2], (std::pair<std::string, std::string>{"demo.ins", "demo_out.dat"}));
    // The equal bounds of Nord (lk) are written fixed, its lower bound a
    // tenth lower.
    const std::vector<std::string> l = lines(pest / "demo.pst");
    const auto fixed = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("Nord_lk", 0) == 0; });
    ASSERT_NE(fixed, l.end());
    EXPECT_EQ(*fixed, "Nord_lk      fixed  factor      1.000000     0.900000     1.000000 lk-i  1.0  0.0  1");

    // Every template field names a parameter of the control file; every
    // parameter has its field.
    std::set<std::string> fields;
    for (const auto& [tpl, in] : c.io) {
        if (tpl.ends_with(".ins")) continue;
        char marker = 0;
        for (const std::string& n : templateParameters(pest / tpl, marker)) fields.insert(n);
        EXPECT_EQ(marker, '#');
    }
    EXPECT_EQ(fields, std::set<std::string>(c.parameters.begin(), c.parameters.end()));
    const std::vector<std::string> kf = lines(pest / "kf-i.tpl");
    ASSERT_EQ(kf.size(), 3u) << "the header and zones 1 and 3";
    EXPECT_EQ(kf[2], "abcdefghi  #abcdefghi_kf #");
    // The instruction file reads each observation from its own line.
    const std::vector<std::string> ins = lines(pest / "demo.ins");
    ASSERT_EQ(ins.size(), 5u);
    EXPECT_EQ(ins[0], "pif #");
    for (size_t o = 0; o < 4; ++o) {
        EXPECT_EQ(ins[o + 1].substr(0, 6), "l1   [");
        const std::string name = lower(ins[o + 1].substr(6, ins[o + 1].find(']') - 6));
        EXPECT_EQ(name, c.observations[o]);
        EXPECT_TRUE(ins[o + 1].ends_with("]1:13"));
    }

    // PEST's value files, made from the templates, reach the zone factors.
    std::ofstream(pest / "kf-i.in") << fill(pest / "kf-i.tpl", {{"nord_kf", 3.25}, {"abcdefghi_kf", 0.75}});
    std::ofstream(pest / "lk-i.in") << "NORD 1.5\n";
    PESTCOUPLING::READVALFILE(status);
    ASSERT_EQ(status, 0) << output();
    std::vector<float> f(81);
    MEMRDR(MEMNR(ARR::geofakto), f, status);
    auto at = [](int z, int k, int p) { return static_cast<size_t>((z - 1) + 3 * ((k - 1) + 9 * (p - 1))); };
    for (int p = 1; p <= 3; ++p) {
        EXPECT_FLOAT_EQ(f[at(1, 1, p)], 3.25f);
        EXPECT_FLOAT_EQ(f[at(2, 1, p)], 1.0f) << "a zone the file does not name";
        EXPECT_FLOAT_EQ(f[at(3, 1, p)], 0.75f);
        EXPECT_FLOAT_EQ(f[at(1, 2, p)], 1.5f) << "names match without regard to case";
    }
    // pestchek, tempchek and inschek check the files when they are here.
    for (const char* tool : {"pestchek", "tempchek", "inschek"}) {
        const std::string which = std::string("command -v ") + tool + " >/dev/null 2>&1";
        if (std::system(which.c_str()) != 0) {
            std::printf("%s is not on the PATH: its check is skipped\n", tool);
            continue;
        }
        const std::string name = std::string(tool) == "pestchek" ? "demo.pst"
                                 : std::string(tool) == "tempchek" ? "kf-i.tpl"
                                                                    : "demo.ins";
        const std::string run = "cd '" + pest.string() + "' && " + tool + " " + name + " > /dev/null";
        EXPECT_EQ(std::system(run.c_str()), 0) << tool;
    }
}

// A reading keeps every digit it has in the control file, which PEST reads
// at its blanks: the text read back is the reading as a single, and a
// reading of three decimals or fewer keeps its column of ten.
TEST_F(PestFiles, ObservationsKeepEveryDigitOfTheirReadings) {
    struct Case {
        float reading;
        const char* text;
    };
    // Well 1 at 0, 5 and 20 days, well 2 at 10 days.
    const Case cases[] = {{32.01162f, "32.01162"}, {-12345.678f, "-12345.678"}, {0.1234567f, "0.1234567"}, {101.0f, "101.000"}};
    auto& v = MESSSTELLEN::PEGGUELT;
    v.at(1, 2, 1) = cases[0].reading;
    v.at(2, 2, 1) = cases[1].reading;
    v.at(3, 2, 1) = cases[2].reading;
    v.at(1, 2, 2) = cases[3].reading;
    int32_t status = 0;
    PESTCOUPLING::WRITEPCFILE(status);
    ASSERT_EQ(status, 0) << output();
    const fs::path pest = fs::path(PESTCOUPLING::STATE.pestdir);
    const Control c = readControl(pest / "demo.pst");
    ASSERT_EQ(c.observationValues.size(), 4u);
    for (size_t o = 0; o < 4; ++o) {
        EXPECT_EQ(c.observationValues[o], cases[o].text) << c.observations[o];
        EXPECT_EQ(std::stof(c.observationValues[o]), cases[o].reading) << c.observations[o];
    }
    const std::vector<std::string> l = lines(pest / "demo.pst");
    const auto row = std::find_if(l.begin(), l.end(), [](const std::string& s) { return lower(s).rfind("well__3__a_l_4", 0) == 0; });
    ASSERT_NE(row, l.end());
    EXPECT_EQ(row->substr(20, 10), "   101.000") << *row;
}

TEST_F(PestFiles, AMarkerInAZoneNameIsRefused) {
    ZONES.names[1] = {"No#rd    "};
    int32_t status = 0;
    PESTCOUPLING::WRITEPCFILE(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Zone names must not have the # character"), std::string::npos);
}

TEST_F(PestFiles, ZonesThatPestWouldTakeForOneAreRefusedByName) {
    // PEST takes its names without regard to case: Nord and NORD of one kind
    // would be one parameter, and the value file would reach only the
    // first. Neither the control file nor the templates are written; the
    // same names of two kinds are two parameters.
    ZONES.names[0] = {"Nord     ", "         ", "NORD     "};
    for (const bool control : {true, false}) {
        int32_t status = 0;
        clearOutput();
        if (control) PESTCOUPLING::WRITEPCFILE(status);
        else PESTCOUPLING::WRITEPTFILE(true, status);
        EXPECT_GT(status, 0) << control;
        EXPECT_NE(output().find("Zones Nord and NORD of kf-i differ only in the letter case"), std::string::npos)
            << output();
        EXPECT_FALSE(fs::exists(fs::path(PESTCOUPLING::STATE.pestdir) / "demo.pst"));
        EXPECT_FALSE(fs::exists(fs::path(PESTCOUPLING::STATE.pestdir) / "kf-i.tpl"));
        PESTCOUPLING::reset();
    }
}

TEST_F(PestFiles, AValueFileThatCannotBeReadStopsTheCall) {
    // The message names the file, the line and the text that is no value;
    // the factors keep theirs.
    fs::create_directories("proj/pest");
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"Nord 2.0\nabcdefghi notanumber\n", "kf-i.in, line 2: the value \"notanumber\" of zone abcdefghi is no number"},
        {"Nord 1.5e99\n", "kf-i.in, line 1: the value \"1.5e99\" of zone Nord is no number"},
        {"Nord 2.0\n   Nord\n", "kf-i.in, line 2: no zone name and value in \"   Nord\""},
    };
    for (const Case& c : cases) {
        std::ofstream("proj/pest/kf-i.in") << c.file;
        int32_t status = 0;
        clearOutput();
        PESTCOUPLING::READVALFILE(status);
        EXPECT_GT(status, 0) << c.file;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.file << output();
        EXPECT_NE(output().find("Canceling Veldra..."), std::string::npos) << c.file;
        std::vector<float> f(81);
        MEMRDR(MEMNR(ARR::geofakto), f, status);
        EXPECT_FLOAT_EQ(f[0], 2.0f) << c.file;  // factor of zone 1, kind 1
    }
}

TEST_F(PestFiles, AValueFileMissingBesideItsTemplateStopsTheCall) {
    // A kind that PEST was given (its template is there) needs the values
    // PEST wrote from it; a kind without a template keeps its factors.
    fs::create_directories("proj/pest");
    std::ofstream("proj/pest/kf-i.tpl") << "ptf #\nNord       #     Nord_kf #\n";
    std::ofstream("proj/pest/lk-i.in") << "NORD 1.5\n";
    int32_t status = 0;
    PESTCOUPLING::READVALFILE(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("kf-i.in: the value file of the template kf-i.tpl is missing"), std::string::npos)
        << output();
    std::vector<float> f(81);
    MEMRDR(MEMNR(ARR::geofakto), f, status);
    EXPECT_FLOAT_EQ(f[0], 2.0f);
    // With its value file the call goes on; the kinds without a template
    // or value file keep their factors.
    std::ofstream("proj/pest/kf-i.in") << "Nord 2.5\n";
    clearOutput();
    status = 0;
    PESTCOUPLING::READVALFILE(status);
    EXPECT_EQ(status, 0) << output();
    MEMRDR(MEMNR(ARR::geofakto), f, status);
    EXPECT_FLOAT_EQ(f[0], 2.5f);
    EXPECT_FLOAT_EQ(f[3], 1.5f);  // zone 1 of kind 2 from lk-i.in, which has no template
}

// A value file whose factor lies outside its zone's bounds (0.5 to 5 for
// zone 1 of kind 1) or is not above 0 belongs to no run of this model: the
// call stops, and the factors keep their values.
TEST_F(PestFiles, AValueOutsideItsBoundsStopsTheCall) {
    fs::create_directories("proj/pest");
    for (const char* line : {"Nord 7.5\n", "Nord 0.25\n", "Nord -1.0\n", "Nord 0\n"}) {
        std::ofstream("proj/pest/kf-i.in") << line;
        int32_t status = 0;
        clearOutput();
        PESTCOUPLING::READVALFILE(status);
        EXPECT_GT(status, 0) << line;
        EXPECT_NE(output().find("of zone Nord lies outside"), std::string::npos) << line << output();
        EXPECT_NE(output().find("Canceling Veldra..."), std::string::npos) << line;
        std::vector<float> f(81);
        MEMRDR(MEMNR(ARR::geofakto), f, status);
        EXPECT_FLOAT_EQ(f[0], 2.0f) << line;      // factor of zone 1, kind 1
        EXPECT_FLOAT_EQ(f[0 + 27], 0.5f) << line;  // its lower bound
    }
}

TEST_F(PestFiles, ModelCommandRunsTheEngineInAFolderWithShellCharacters) {
    // A project folder whose name holds a blank, &, ;, $ and a quote, and a
    // stand-in engine that notes its folder and arguments.
    const fs::path base = fs::absolute(tempDir());
    const fs::path project = base / "a b&c;d$e'f";
    fs::create_directories(project);
    std::ofstream(project / "old.mes") << "x";
    std::ofstream(base / "outside.mes") << "x";
    const fs::path engine = base / "engine";
    std::ofstream(engine) << "#!/bin/sh\npwd > \"" << (base / "called").string() << "\"\necho \"$@\" >> \""
                          << (base / "called").string() << "\"\n";
    fs::permissions(engine, fs::perms::owner_all);
    const fs::path script = base / "veldra.sh";
    std::ofstream(script) << PESTCOUPLING::modelCommand(project.string(), engine.string());
    fs::permissions(script, fs::perms::owner_all);
    // Run it from another folder, as PEST would.
    const std::string run = "cd / && '" + script.string() + "'";
    ASSERT_EQ(std::system(run.c_str()), 0);
    const std::vector<std::string> called = lines(base / "called");
    ASSERT_EQ(called.size(), 2u);
    EXPECT_EQ(fs::path(called[0]), project);
    EXPECT_EQ(called[1], "-pest read-val");
    EXPECT_FALSE(fs::exists(project / "old.mes"));
    EXPECT_TRUE(fs::exists(base / "outside.mes")) << "nothing outside the project folder is removed";
    // A project folder that is not there: the script stops before removing
    // or running anything.
    fs::remove(base / "called");
    std::ofstream(script) << PESTCOUPLING::modelCommand((base / "missing").string(), engine.string());
    EXPECT_NE(std::system(run.c_str()), 0);
    EXPECT_FALSE(fs::exists(base / "called"));
    EXPECT_TRUE(fs::exists(base / "outside.mes"));
}

// The PEST files are written from the control data set as a run reads it:
// a row refused there (a #dhmax of 3.5e38, which no single holds, 510)
// ends the reading with INPUT 45 and writes nothing, where the run would
// go on to the end of its input without the row; the largest value a
// single holds, 3.4e38, is read.
TEST_F(PestFiles, ARefusedRowOfTheControlDataSetWritesNoFile) {
    for (const char* mantissa : {"3.4", "3.5"}) {
        SCOPED_TRACE(mantissa);
        PESTCOUPLING::reset();
        clearOutput();
        projecttest::writeControl(fs::path("data") / "demomode.dbf",
                                  {{"#run"}, {"#dhmax", "", "", "", "", mantissa, "38"}});
        const bool refused = std::string(mantissa) == "3.5";
        EXPECT_EQ(PESTCOUPLING::INITVELDRA(true), !refused) << output();
        EXPECT_EQ(output().find("Message  510 in INPUT") != std::string::npos, refused) << output();
        EXPECT_EQ(output().find("Message   45 in INPUT") != std::string::npos, refused) << output();
    }
}

TEST_F(PestFiles, TheWrittenModelCommandIsExecutableAndNamesTheProjectFolder) {
    int32_t status = 0;
    PESTCOUPLING::STATE.program = "/bin/true";
    ASSERT_TRUE(PESTCOUPLING::INITVELDRA(false));
    PESTCOUPLING::WRITEMODBATCH(status);
    ASSERT_EQ(status, 0) << output();
    const fs::path script = fs::path(PESTCOUPLING::STATE.pestdir) / "veldra.sh";
    EXPECT_TRUE((fs::status(script).permissions() & fs::perms::owner_exec) != fs::perms::none);
    const std::vector<std::string> l = lines(script);
    ASSERT_EQ(l.size(), 4u);
    // The project folder as an absolute path: PEST starts the command in a
    // folder of its own choice.
    EXPECT_EQ(l[1], "cd -- '" + fs::absolute("proj").lexically_normal().string() + "/' || exit 1");
    EXPECT_EQ(l[3], "exec '/bin/true' -pest read-val");
}

}  // namespace
