// The tool Gistolin: the source, output and form questions in their order,
// the converter by the source's extension in any case, the binary setting
// given back, the old layer files deleted only after a conversion that
// succeeded, a session of several files ended by a cancelled source
// dialog, the list kinds without an output dialog, the tool started
// through the tool list by name, and shapefile lists converted from the
// command line without a display.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/tools/gis/gis_install.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblp.h"
#include "foundation/store/memory.h"
#include "toolbox/tools/gis/gistolin.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/plot_readers.h"
#include "toolbox/launcher/tlvtools.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using GIS::GISTOLIN;

const char* kDrawing =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nroads\n10\n4500000\n20\n5700000\n11\n4500100\n21\n5700050\n0\nENDSEC\n0\nEOF\n";

class Gistolin : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
        iso_ = folder_ / "isoline";
        INSTALL.rootFolder = root_.string() + "/";
    }
    // The output dialog: the name typed; the form question: left ASCII,
    // right binary.
    void output(const std::string& name) {
        type(1052, name);
        ok();
    }
    void form(bool binary) {
        if (binary) {
            press(2);
        } else {
            ok();
        }
    }
    int32_t run(std::string source) {
        std::vector<double> a(1000), b(1000);
        int32_t status = -1;
        GISTOLIN(source, a, b, status);
        if (status != 0)
            for (const auto& t : boxTexts()) std::cerr << "box: " << t << "\n";
        return status;
    }
    fs::path iso_;
};

TEST_F(Gistolin, UpperCaseDxfGoesToTheChosenNameInBinary) {
    std::ofstream(iso_ / "PLAN.DXF", std::ios::binary) << kDrawing;
    output("chosen");
    form(true);
    TLV::LINEFILES.binary = false;
    EXPECT_EQ(run((iso_ / "PLAN.DXF").string()), 0);
    EXPECT_FALSE(TLV::LINEFILES.binary);  // given back
    const LineFile f = readLineFile((iso_ / "chosen.lin").string());
    EXPECT_TRUE(f.binary);
    ASSERT_EQ(f.elements.size(), 3u);
    EXPECT_EQ(f.elements[2].x, (std::vector<double>{4500000, 4500100}));
    EXPECT_FALSE(fs::exists(iso_ / "PLAN.lin"));
}

TEST_F(Gistolin, OldLayerFilesGoOnlyAfterASuccess) {
    std::ofstream(iso_ / "plan.lin") << "old lin";
    std::ofstream(iso_ / "plan.top") << "old top";
    // A drawing that fails: both old files stay as they were.
    std::ofstream(iso_ / "broken.dxf", std::ios::binary) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n";
    output("plan");
    ok();  // "plan.lin exists, save anyway?"
    form(false);
    EXPECT_EQ(run((iso_ / "broken.dxf").string()), 1);
    EXPECT_EQ(traceback().back(), "gistolin");
    EXPECT_EQ(readText((iso_ / "plan.lin").string()), "old lin");
    EXPECT_EQ(readText((iso_ / "plan.top").string()), "old top");
    // One that succeeds: the new lin file, the stale top file gone.
    std::ofstream(iso_ / "good.dxf", std::ios::binary) << kDrawing;
    output("plan");
    ok();
    form(false);
    EXPECT_EQ(run((iso_ / "good.dxf").string()), 0);
    EXPECT_EQ(readLineFile((iso_ / "plan.lin").string()).elements.size(), 3u);
    EXPECT_FALSE(fs::exists(iso_ / "plan.top"));
}

TEST_F(Gistolin, ASessionOfFilesEndsWithACancelledSourceDialog) {
    std::ofstream(iso_ / "one.dxf", std::ios::binary) << kDrawing;
    std::ofstream(iso_ / "two.dxf", std::ios::binary) << kDrawing;
    // Opening takes a choice from the list: the extension dxf (second of
    // the list), then the file.
    select(1054, 2);
    select(1053, 1);
    ok();
    output("one");
    form(false);
    select(1054, 2);
    select(1053, 2);
    ok();
    cancel();  // the output dialog of the second: back to the source dialog
    cancel();  // the third source dialog
    EXPECT_EQ(run(""), 0);
    EXPECT_TRUE(fs::exists(iso_ / "one.lin"));
    EXPECT_FALSE(fs::exists(iso_ / "two.lin"));
}

TEST_F(Gistolin, AListFileHasNoOutputDialog) {
    std::ofstream(iso_ / "a.dxf", std::ios::binary) << kDrawing;
    std::ofstream(iso_ / "set.INF") << "a.dxf Blatt\r\n";
    form(false);
    EXPECT_EQ(run((iso_ / "set.INF").string()), 0);
    EXPECT_TRUE(fs::exists(iso_ / "a.lin"));
}

TEST_F(Gistolin, AGraphicFileBecomesLineGraphics) {
    int32_t index = 0, status = 0;
    MEMDEF(ARR::isoxgraf, MEMORYMOD::kDouble, 8, 2000, 0, 0, 0, index, status);
    MEMDEF(ARR::isoygraf, MEMORYMOD::kDouble, 8, 2000, 0, 0, 0, index, status);
    ASSERT_EQ(status, 0);
    std::vector<double> xs(2000, 0.0), ys(2000, 0.0);
    int32_t position = 0;
    const std::vector<double> fx{0, 100, 100, 0, 0}, fy{0, 0, 50, 50, 0}, lx{10.25, 50.5, 90.75}, ly{10, 25.5, 40};
    TLV::ISOBLKWT(xs, ys, position, {5, 1, -1.0e38f, 1, 0, 0, ""}, fx, fy, 2000, status);
    TLV::ISOBLKWT(xs, ys, position, {3, 1, 7.5f, 3, 1, 0, "brook"}, lx, ly, 2000, status);
    TLV::ISOBLPWT((iso_ / "map.tlv").string(), xs, ys, position + 4, status);
    ASSERT_EQ(status, 0);
    output("map");
    form(true);
    EXPECT_EQ(run((iso_ / "map.tlv").string()), 0);
    const LineFile f = readLineFile((iso_ / "map.lin").string());
    bool found = false;
    for (const auto& e : f.elements)
        if (e.np == 3) {
            found = true;
            EXPECT_EQ(e.x, lx);
            EXPECT_EQ(e.y, ly);
            EXPECT_FLOAT_EQ(e.value, 7.5f);
        }
    EXPECT_TRUE(found);
}

TEST_F(Gistolin, StartedThroughTheToolList) {
    GIS::install();
    std::ofstream(iso_ / "plan.dxf", std::ios::binary) << kDrawing;
    output("plan");
    form(false);
    TLV::ToolArguments args;
    const std::string file = (iso_ / "plan.dxf").string();
    args.file = file;
    const int32_t n = TLV::toolNumber("Gistolin");
    ASSERT_GT(n, 0);
    int32_t status = -1;
    TLV::LAUNCH.routines[static_cast<size_t>(n - 1)](args, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(iso_ / "plan.lin"));
}

// A DXF list (".inf", names against its own folder) or a shapefile list
// (".ins", names against the project) that names a file outside the
// project, through ".." or as an absolute path: the line file would be
// written beside that file. The list is refused with its line before any
// of it is converted: status positive, the files outside as they were,
// nothing written there or in the project.
std::map<fs::path, std::string> filesBelow(const fs::path& folder) {
    std::map<fs::path, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[e.path()] = FILEBYTES::read(e.path());
    return files;
}

// A file of no kind the import reads (a text, a line graphics file, a
// plot, a name without extension or of two letters after its point) is
// refused before any question, naming the file by its path from the
// project: nothing converted, nothing written, nothing said saved, the
// answer to the form question left unused; status 1 with the tool on the
// traceback.
TEST_F(Gistolin, AFileOfNoKindTheImportReadsIsRefused) {
    form(false);  // never asked
    for (const std::string name : {"junk.txt", "plan.lin", "map.gl2", "noext", "a.dx"}) {
        SCOPED_TRACE(name);
        std::ofstream(iso_ / name, std::ios::binary) << "some bytes\r\n";
        const auto before = filesBelow(root_);
        const size_t seen = boxTexts().size();
        EXPECT_EQ(run((iso_ / name).string()), 1);
        std::vector<std::string> boxes = boxTexts();
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(seen));
        ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0].rfind("Error: The import reads no file of this kind (dgn, dxf, inf, tlv,", 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find("shp, ins, tif or tiff as its extension): nothing converted:"), std::string::npos)
            << boxes[0];
        EXPECT_NE(boxes[0].find("isoline/" + name), std::string::npos) << boxes[0];
        EXPECT_EQ(traceback().back(), "gistolin");
        EXPECT_FALSE(window().scriptDone());
        EXPECT_TRUE(filesBelow(root_) == before);
    }
}

TEST_F(Gistolin, AListNamingAFileOutsideTheProjectWritesNothing) {
    const fs::path outside = root_.parent_path() / "elsewhere";
    fs::create_directories(outside);
    std::ofstream(outside / "x.dxf", std::ios::binary) << kDrawing;
    std::ofstream(outside / "x.shp", std::ios::binary) << "not read";
    std::ofstream(outside / "x.lin", std::ios::binary) << "keep";
    std::ofstream(iso_ / "a.dxf", std::ios::binary) << kDrawing;
    struct Case {
        const char* name;
        fs::path list;
        std::string line;  // the line naming the file outside
    };
    const Case cases[] = {
        {"DXF list, ..", iso_ / "set.inf", fs::relative(outside / "x.dxf", iso_).string() + " Blatt"},
        {"DXF list, absolute", iso_ / "set.inf", (outside / "x.dxf").string() + " Blatt"},
        {"shapefile list, ..", iso_ / "set.ins", fs::relative(outside / "x.shp", folder_).string() + " x Oder"},
        {"shapefile list, absolute", iso_ / "set.ins", (outside / "x.shp").string() + " x Oder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = c.list.extension() == ".inf" ? "a.dxf Blatt" : "isoline/a.shp a";
        std::ofstream(c.list, std::ios::binary) << first << "\r\n" << c.line << "\r\n";
        const auto before = filesBelow(root_.parent_path());
        form(false);
        std::string source = c.list.string();
        std::vector<double> a(1000), b(1000);
        int32_t status = -1;
        GISTOLIN(source, a, b, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown("Line 2 of the list names a file outside its folder")) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(filesBelow(root_.parent_path()) == before);
        fs::remove(c.list);
    }
    EXPECT_EQ(FILEBYTES::read(outside / "x.lin"), "keep");
    EXPECT_FALSE(fs::exists(iso_ / "a.lin"));
}

// Three polylines as a GIS digitises them, in every shapefile of the
// command-line lists below.
const std::vector<std::vector<std::pair<double, double>>> kRivers = {
    {{4591000, 5711000}, {4592000, 5711500}, {4593000, 5711000}},
    {{4591000, 5713000}, {4593000, 5713000}},
    {{4591000, 5714000}, {4593000, 5714500}}};

// A polyline shapefile of kRivers, with the seven property fields (colours
// 1 to 3, a UTF-8 table whose first text holds a letter Windows-1252 has
// not) or with a name field alone.
void writeRivers(const fs::path& stem, bool properties) {
    SHPHandle shp = SHPCreate(stem.c_str(), SHPT_ARC);
    DBFHandle dbf = DBFCreate(stem.c_str());
    ASSERT_NE(shp, nullptr);
    ASSERT_NE(dbf, nullptr);
    const std::vector<const char*> fields = properties
                                                ? std::vector<const char*>{"icol", "ityp", "id", "iart", "text", "layer", "lz"}
                                                : std::vector<const char*>{"name"};
    for (const char* f : fields) DBFAddField(dbf, f, std::string(f).size() > 2 ? FTString : FTInteger, 12, 0);
    for (size_t i = 0; i < kRivers.size(); ++i) {
        std::vector<double> x, y;
        for (const auto& [px, py] : kRivers[i]) {
            x.push_back(px);
            y.push_back(py);
        }
        SHPObject* o = SHPCreateSimpleObject(SHPT_ARC, static_cast<int>(x.size()), x.data(), y.data(), nullptr);
        SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
        const int k = static_cast<int>(i);
        if (properties) {
            DBFWriteStringAttribute(dbf, k, 0, std::to_string(i + 1).c_str());
            for (int f = 1; f < 4; ++f) DBFWriteStringAttribute(dbf, k, f, "0");
            DBFWriteStringAttribute(dbf, k, 4, i == 0 ? "\xC5\x81\x6F\x64\x7A" : "B");  // "Lodz" with its L stroke
            DBFWriteStringAttribute(dbf, k, 5, "water");
            DBFWriteStringAttribute(dbf, k, 6, "F");
        } else {
            DBFWriteStringAttribute(dbf, k, 0, "B");
        }
    }
    SHPClose(shp);
    DBFClose(dbf);
    std::ofstream(stem.string() + ".cpg") << "UTF-8";
}

// The vertices of a shapefile as shapelib reads them, one line a record.
std::vector<std::vector<std::pair<double, double>>> shapelibLines(const fs::path& shp) {
    std::vector<std::vector<std::pair<double, double>>> lines;
    SHPHandle h = SHPOpen(shp.c_str(), "rb");
    if (h == nullptr) return lines;
    int count = 0, type = 0;
    SHPGetInfo(h, &count, &type, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        SHPObject* o = SHPReadObject(h, i);
        std::vector<std::pair<double, double>> line;
        for (int v = 0; v < o->nVertices; ++v) line.emplace_back(o->padfX[v], o->padfY[v]);
        lines.push_back(line);
        SHPDestroyObject(o);
    }
    SHPClose(h);
    return lines;
}

// Shapefile lists converted from the command line, without a display and
// with standard input closed: every shapefile of the list is converted in
// the default form, ASCII, and said saved by its name (also after the
// warning of its table's texts); a shapefile without the property fields,
// whose classifying field and properties get no answer there, is not
// written and is named: a list of it alone ends cancelled at its first
// question (exit 3, no file), a list that converted the others ends with
// the error that names it (exit 1), never with a file missing and exit 0.
TEST_F(Gistolin, ShapefileListsFromTheCommandLine) {
    writeRivers(iso_ / "u", true);
    writeRivers(iso_ / "a", false);
    writeRivers(iso_ / "l", true);
    const auto expected = shapelibLines(iso_ / "u.shp");
    ASSERT_EQ(expected, kRivers);  // as written, read by shapelib
    ASSERT_EQ(shapelibLines(iso_ / "a.shp"), kRivers);
    const std::string warning = "Warning: 1 character of the table's texts has no place";
    struct Case {
        const char* name;
        std::vector<std::string> listed;  // shapefiles of the list
        int exitCode;
        std::vector<std::string> said;  // in their order
        std::vector<std::string> written, notWritten;
    };
    const Case cases[] = {
        {"fields, none, fields", {"u", "a", "l"}, 1,
         {warning, "isoline/u.lin saved", "isoline/l.lin saved",
          "Error: 1 shapefile of the list got no answer to the", "isoline/a.shp", "SHPTOLIN GISTOLIN TLVTOOLS"},
         {"u", "l"}, {"a"}},
        {"none, fields, none", {"a", "u", "a"}, 1,
         {warning, "isoline/u.lin saved", "Error: 2 shapefiles of the list got no answer to the", "isoline/a.shp",
          "SHPTOLIN GISTOLIN TLVTOOLS"},
         {"u"}, {"a", "l"}},
        {"none alone", {"a"}, 3, {"Cancelled at: Classifying field"}, {}, {"a"}},
        {"fields, fields", {"u", "l"}, 0, {warning, "isoline/u.lin saved", "isoline/l.lin saved"}, {"u", "l"}, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* stem : {"u", "a", "l"}) fs::remove(iso_ / (std::string(stem) + ".lin"));
        std::string list;
        for (const std::string& l : c.listed) list += "isoline/" + l + ".shp rivers" + l + "\r\n";
        std::ofstream(iso_ / "set.ins", std::ios::binary | std::ios::trunc) << list;
        std::string output;
        EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Gistolin", "isoline/set.ins"}, folder_, output), c.exitCode)
            << output;
        size_t at = 0;
        for (const std::string& words : c.said) {
            at = output.find(words, at);
            ASSERT_NE(at, std::string::npos) << words << " in\n" << output;
        }
        EXPECT_EQ(output.find("Output ASCII or Binary"), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(iso_ / "set.liv"));
        for (const std::string& stem : c.notWritten) EXPECT_FALSE(fs::exists(iso_ / (stem + ".lin"))) << stem;
        for (const std::string& stem : c.written) {
            SCOPED_TRACE(stem);
            const LineFile f = readLineFile((iso_ / (stem + ".lin")).string());
            EXPECT_FALSE(f.binary);  // the default form
            // The frame of the header's box, then one line per record with
            // its vertices and its colour.
            ASSERT_FALSE(f.elements.empty());
            EXPECT_EQ(f.elements[0].x, (std::vector<double>{4591000, 4593000, 4593000, 4591000, 4591000}));
            EXPECT_EQ(f.elements[0].y, (std::vector<double>{5711000, 5711000, 5714500, 5714500, 5711000}));
            std::vector<std::vector<std::pair<double, double>>> lines;
            std::vector<int32_t> colours;
            for (size_t k = 1; k < f.elements.size(); ++k) {
                const LineElement& e = f.elements[k];
                if (e.kind != 0 || e.np <= 0) continue;
                std::vector<std::pair<double, double>> line;
                for (size_t v = 0; v < e.x.size(); ++v) line.emplace_back(e.x[v], e.y[v]);
                lines.push_back(line);
                colours.push_back(e.colour);
            }
            EXPECT_EQ(lines, expected);
            EXPECT_EQ(colours, (std::vector<int32_t>{1, 2, 3}));
        }
    }
}

}  // namespace
