// Files the tools write where a user named them: the output chosen in a
// save dialog (Gistolin's line file) and the outputs written beside a
// chosen source (Tlvtodbf's points table, Tlvclip's results). A name
// outside the project, as an absolute path or through "..", is refused
// with FILNAM 50 before anything is written: status positive, nothing
// written outside the project, the project's files as they were. Links
// made inside the project are followed: a linked result folder and an
// output that is itself a link are written through them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/tool_project_fixture.h"
#include "toolbox/dialog/getlimits.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/gis/clipwriters.h"
#include "toolbox/tools/gis/gistolin.h"
#include "toolbox/tools/gis/tlvclip.h"
#include "toolbox/tools/gis/tlvtodbf.h"

namespace {

namespace fs = std::filesystem;

const char* kDrawing =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nroads\n10\n4500000\n20\n5700000\n11\n4500100\n21\n5700050\n0\nENDSEC\n0\nEOF\n";

const char* kLines =
    "    3   2  1.25000E+01   4   1   0                    Brook\r\n"
    " 32500010.25 5700020.75\r\n 32500020 5700030\r\n 32500030 5700040\r\n";

const char* kCutout =
    "    5   1 -1.00000E+38   0   0   0                    i\r\n"
    " 32500000 5700000\r\n 32500100 5700000\r\n 32500100 5700100\r\n 32500000 5700100\r\n 32500000 5700000\r\n";

std::map<fs::path, std::string> filesBelow(const fs::path& folder) {
    std::map<fs::path, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[e.path()] = FILEBYTES::read(e.path());
    return files;
}

class OutputsInProject : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(32);
        OPTDLG::registerLimitTemplates();
        INSTALL.rootFolder = root_.string() + "/";
        iso_ = folder_ / "isoline";
        outside_ = root_.parent_path() / "elsewhere";
        fs::create_directories(outside_);
        fs::create_symlink(outside_, iso_ / "linked");
        std::ofstream(iso_ / "plan.dxf", std::ios::binary) << kDrawing;
        std::ofstream(iso_ / "cut.clp", std::ios::binary) << kCutout;
        for (const fs::path& f : {outside_ / "plan.lin", iso_ / "plan.lin"}) std::ofstream(f, std::ios::binary) << kLines;
    }
    void TearDown() override {
        GIS::resetClipWriters();
        GIS::resetClipState();
        ToolProjectFixture::TearDown();
    }

  public:
    // The output dialog's name typed; when the output is taken, the form
    // question answered ASCII.
    int32_t gistolin(const std::string& output, bool taken = false) {
        type(1052, output);
        ok();
        if (taken) ok();
        std::string source = (iso_ / "plan.dxf").string();
        std::vector<double> a(1000), b(1000);
        int32_t status = -1;
        GIS::GISTOLIN(source, a, b, status);
        return status;
    }
    int32_t tlvtodbf(const fs::path& source) {
        std::string name = source.string();
        std::vector<double> x(100), y(100);
        int32_t status = -1;
        GIS::TLVTODBF(name, x, y, status);
        return status;
    }
    int32_t tlvclip(const fs::path& file) {
        std::string cutout = (iso_ / "cut.clp").string(), f = file.string();
        int32_t status = -1;
        GIS::TLVCLIP(cutout, f, status);
        return status;
    }
    fs::path iso_, outside_;
};

TEST_F(OutputsInProject, ANameOutsideTheProjectIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* name;
        std::function<int32_t(OutputsInProject&)> run;
    };
    const Case cases[] = {
        {"Gistolin, output by an absolute path elsewhere",
         [](OutputsInProject& t) { return t.gistolin((t.outside_ / "x").string()); }},
        {"Gistolin, output through ..",
         [](OutputsInProject& t) { return t.gistolin(fs::relative(t.outside_, t.iso_).string() + "/x"); }},
        {"Tlvtodbf, the table beside a source elsewhere",
         [](OutputsInProject& t) { return t.tlvtodbf(t.outside_ / "plan.lin"); }},
        {"Tlvclip, the results beside a file elsewhere",
         [](OutputsInProject& t) { return t.tlvclip(t.outside_ / "plan.lin"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = filesBelow(root_.parent_path());
        const int32_t status = c.run(*this);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown("A file name leaves its folder")) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(filesBelow(root_.parent_path()) == before) << "a file was written or changed";
        screen_->boxes.clear();
    }
    EXPECT_FALSE(fs::exists(outside_ / "x.lin"));
    EXPECT_FALSE(fs::exists(outside_ / "plan.dbf"));
}

// The same tools with names in the project: an absolute path below it, an
// output file that is a link to a file elsewhere and an output in a folder
// linked inside the project (written through the link, as users link
// result folders on purpose).
TEST_F(OutputsInProject, ANameInTheProjectIsWritten) {
    EXPECT_EQ(gistolin((iso_ / "chosen").string(), true), 0) << testing::PrintToString(boxTexts());
    const LineFile written = readLineFile((iso_ / "chosen.lin").string());
    ASSERT_EQ(written.elements.size(), 3u);
    EXPECT_EQ(written.elements[2].x, (std::vector<double>{4500000, 4500100}));

    std::ofstream(outside_ / "target.lin", std::ios::binary) << "old";
    fs::create_symlink(outside_ / "target.lin", iso_ / "through.lin");
    EXPECT_EQ(gistolin((iso_ / "through").string(), true), 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(fs::is_symlink(iso_ / "through.lin"));
    EXPECT_EQ(readLineFile((outside_ / "target.lin").string()).elements.size(), 3u);

    EXPECT_EQ(gistolin((iso_ / "linked" / "x").string(), true), 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(readLineFile((outside_ / "x.lin").string()).elements.size(), 3u);
    EXPECT_TRUE(fs::is_symlink(iso_ / "linked"));

    ok();  // Tlvtodbf's window: the proposed extent
    EXPECT_EQ(tlvtodbf(iso_ / "plan.lin"), 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(fs::exists(iso_ / "plan.dbf"));
    ok();
    EXPECT_EQ(tlvtodbf(iso_ / "linked" / "plan.lin"), 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(fs::exists(outside_ / "plan.dbf"));
}

}  // namespace
