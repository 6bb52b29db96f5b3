// The tools of the tool box started from the command line on damaged copies
// of the example's files, as a user would start them from a shell in the
// project folder without a display and with standard input closed: a file
// emptied, cut short or with bytes past its end, a coordinate or value that
// is no number or lies outside the range of map coordinates, a field of the
// wrong type. Each is refused with the exit status 1 and a message that
// names the file and what is wrong; nothing is written (so no "saved" and
// no "Written:" line names a file, and no file with a number that is no
// number appears), and the damaged input is left as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "foundation/formats/linefile_layout.h"
#include "tests/support/example_run.h"
#include "tests/support/hydrograph_tables_run.h"
#include "tests/support/launcher_fixture.h"
#include "tests/support/project_files.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

using PROJECTFILES::changed;
using PROJECTFILES::Listing;
using PROJECTFILES::listing;

// The files that a line of the output says were saved ("<file> saved") or
// written ("Written: <files>").
std::vector<std::string> claimed(const std::string& output) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        line = line.substr(first);
        if (line.ends_with(" saved")) names.push_back(line.substr(0, line.size() - 6));
        if (line.starts_with("Written: ")) names.push_back(line.substr(9, line.find(',') - 9));
    }
    return names;
}

// A damage done to the bytes of a file.
using Damage = std::function<std::string(const std::string&)>;

Damage emptied() {
    return [](const std::string&) { return std::string(); };
}
Damage halved() {
    return [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); };
}
// 1000 bytes of a fixed random sequence after the file's end.
Damage appended() {
    return [](const std::string& bytes) {
        std::mt19937 random(1543);
        std::string more(1000, '\0');
        for (char& c : more) c = static_cast<char>(random() & 0xFF);
        return bytes + more;
    };
}
Damage firstBytes(size_t count, char byte) {
    return [count, byte](std::string bytes) {
        for (size_t k = 0; k < count && k < bytes.size(); ++k) bytes[k] = byte;
        return bytes;
    };
}
// The text of line `line` (1-based) of a text file given by change.
Damage line(size_t number, const std::function<std::string(const std::string&)>& change) {
    return [number, change](const std::string& bytes) {
        std::string out;
        size_t start = 0;
        for (size_t n = 1; start < bytes.size(); ++n) {
            size_t end = bytes.find('\n', start);
            if (end == std::string::npos) end = bytes.size();
            std::string text = bytes.substr(start, end - start);
            out += n == number ? change(text) : text;
            if (end < bytes.size()) out += '\n';
            start = end + 1;
        }
        return out;
    };
}
// The word `word` (0-based) of a line replaced.
std::function<std::string(const std::string&)> word(size_t which, const std::string& by) {
    return [which, by](const std::string& text) {
        std::string out;
        size_t at = 0, k = 0;
        while (at < text.size()) {
            const size_t from = text.find_first_not_of(' ', at);
            out += text.substr(at, (from == std::string::npos ? text.size() : from) - at);
            if (from == std::string::npos) break;
            size_t to = text.find(' ', from);
            if (to == std::string::npos) to = text.size();
            out += k++ == which ? by : text.substr(from, to - from);
            at = to;
        }
        return out;
    };
}

// The fields of a dBase table: name, type letter, offset in the record,
// width.
struct DbField {
    std::string name;
    char type = 'C';
    size_t offset = 0, width = 0, descriptor = 0;
};
std::vector<DbField> dbFields(const std::string& bytes) {
    std::vector<DbField> fields;
    size_t offset = 1;
    for (size_t d = 32; d + 32 <= bytes.size() && bytes[d] != '\x0d'; d += 32) {
        DbField f;
        f.name = std::string(bytes.c_str() + d);
        f.type = bytes[d + 11];
        f.width = static_cast<unsigned char>(bytes[d + 16]);
        f.offset = offset;
        f.descriptor = d;
        offset += f.width;
        fields.push_back(f);
    }
    return fields;
}
DbField dbField(const std::string& bytes, const std::string& name) {
    for (const DbField& f : dbFields(bytes))
        if (f.name == name) return f;
    ADD_FAILURE() << "no field " << name;
    return {};
}
// The field typed by another letter.
Damage typed(const std::string& name, char letter) {
    return [name, letter](std::string bytes) {
        bytes[dbField(bytes, name).descriptor + 11] = letter;
        return bytes;
    };
}
// The field of record `record` (1-based) holding the text right-aligned.
Damage holding(const std::string& name, int record, const std::string& text) {
    return [name, record, text](std::string bytes) {
        const DbField f = dbField(bytes, name);
        const size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
        const size_t length = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
        const size_t at = header + length * static_cast<size_t>(record - 1) + f.offset;
        const std::string padded = std::string(f.width - std::min(f.width, text.size()), ' ') + text;
        bytes.replace(at, f.width, padded.substr(0, f.width));
        return bytes;
    };
}

// A binary line graphics file of two lines, as the writers make it.
std::string binaryLines() {
    using namespace LINEFILE;
    std::string bytes;
    auto append = [&](const Record& r) { bytes.append(reinterpret_cast<const char*>(r.data()), r.size()); };
    // Record 1, two elements of a header and two point records each, the
    // end record.
    Record first = firstRecord(Form::BinaryDouble);
    setEndRecordNumber(first, 8);
    append(first);
    const std::vector<double> x{4591000, 4591500, 4592000, 4592500, 4593000, 4593500},
        y{5712000, 5712100, 5712300, 5712200, 5712400, 5712500};
    for (int32_t k = 0; k < 2; ++k) {
        ElementHeader h;
        h.np = 6;
        h.pen = 1;
        h.value = 97.0f + static_cast<float>(k);
        h.colour = 4;
        h.kind = 0;
        append(headerRecord(Form::BinaryDouble, h, x, y));
        append(pointRecord(Form::BinaryDouble, x, y, 0, 5));
        append(pointRecord(Form::BinaryDouble, x, y, 5, 1));
    }
    append(endRecord());
    return bytes;
}

// One case: the file damaged (relative to the project; created from the
// example's file of the same name, or from `from`), the damage, the
// arguments after the program and the lines that say why, in their order.
struct Case {
    const char* what;
    std::string file;
    Damage damage;
    std::vector<std::string> arguments;
    std::vector<std::string> said;
    std::string from = "";
};

class ExampleDamagedInputs : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        installation();
        std::string error;
        project_ = EXAMPLERUN::exampleProject(VELDRA_PROGRAM, EXAMPLE_PROJECT, root_, error);
        ASSERT_FALSE(project_.empty()) << error;
        // A cut-out area, and a binary line file of the writers' form.
        writeContent(project_ / "isoline" / "middle.clp",
                     "    5   1 0.00000E+00   2   0   1\n  4595200  5712900\n  4593200  5714900\n"
                     "  4591200  5712900\n  4593200  5710900\n  4595200  5712900\n");
        writeContent(project_ / "isoline" / "lines.blb", binaryLines());
    }

    // Runs the case on a fresh damaged copy and checks every effect.
    void expectRefused(const Case& c) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.arguments[0]);
        const fs::path file = project_ / c.file;
        const fs::path source = c.from.empty() ? file : project_ / c.from;
        // The file as the run left it, before any case damaged it.
        const std::string sound = sound_.try_emplace(source.string(), fileContent(source)).first->second;
        ASSERT_FALSE(sound.empty()) << source;
        const std::string damaged = c.damage(sound);
        ASSERT_NE(damaged, sound) << "the damage changes nothing";
        writeContent(file, damaged);
        const Listing before = listing(project_);
        std::vector<std::string> run = {TALVERON_PROGRAM};
        run.insert(run.end(), c.arguments.begin(), c.arguments.end());
        std::string output;
        EXPECT_EQ(runProgramAlone(run, project_, output), 1) << output;
        size_t at = 0;
        for (const std::string& text : c.said) {
            at = output.find(text, at);
            ASSERT_NE(at, std::string::npos) << text << "\n" << output;
            at += text.size();
        }
        // Nothing is written, and nothing is said to be.
        EXPECT_EQ(changed(before, listing(project_)), std::set<std::string>{}) << output;
        for (const std::string& name : claimed(output)) ADD_FAILURE() << "claims " << name << "\n" << output;
        EXPECT_EQ(output.find("Cancelled at:"), std::string::npos) << output;
        // The input as it was.
        EXPECT_EQ(fileContent(file), damaged);
        if (c.from.empty())
            writeContent(file, sound);
        else
            fs::remove(file);
    }

    fs::path data() const { return project_ / "talveron" / "example" / "data"; }
    fs::path project_;
    std::map<std::string, std::string> sound_;
};

TEST_F(ExampleDamagedInputs, EveryToolRefusesADamagedFileAndSaysWhy) {
    const std::string lines = "isoline/h20200701_m01.lin";
    // Line 100 of the contour lines is the header of a line of 149 points
    // (its count, pen, value, colour, type and kind), line 101 its first
    // point; line 2 of the cut-out its first vertex.
    std::string header;
    line(100, [&](const std::string& text) {
        header = text;
        return text;
    })(fileContent(project_ / lines));
    ASSERT_EQ(header.substr(0, 12), "  149   2  9") << header;
    const std::string coordinate = "Error: Element ";
    const std::string outside = "a coordinate outside -1.0E+09 to 1.0E+09:";
    const std::string structure = "Error: The structure of the contour line file is incorrect";
    const std::string cut = "Error: The line graphics file ends before its end record or goes on";
    const std::string notRead = "Error: I/O-error during read:";
    const std::string sizes = "Error: The array file holds";
    const std::string survey = "talveron/example/data/examsurv.dbf";
    const Case cases[] = {
        // Tlvspool: a file of no form, and one that holds no element.
        {"empty", lines, emptied(), {"Tlvspool", lines}, {notRead, lines}},
        {"no element", "isoline/notes.lin", [](const std::string&) { return std::string("*title: notes\r\n"); },
         {"Tlvspool", "isoline/notes.lin"},
         {"Error: The output file was not written; it is not there:", "isoline/notes.blb"}, lines},
        // Coordinates and values of line files and cut-out areas.
        {"x 1e308", lines, line(101, word(0, "1e308")), {"Tlvlinvk", lines}, {coordinate, outside, lines}},
        {"y NaN", lines, line(101, word(1, "NaN")), {"Tlvlinvk", lines}, {notRead, lines}},
        {"x -1e10", lines, line(101, word(0, "-1e10")), {"Tlvlinvk", lines}, {coordinate, outside, "-1.00000E+10"}},
        {"value 1e308", lines, line(100, word(2, "1e308")), {"Tlvlinvk", lines}, {coordinate, lines}},
        {"pen -1e6", lines, line(100, word(1, "-1e6")), {"Tlvlinvk", lines}, {structure, lines}},
        {"kind 1e6", lines, line(100, word(5, "1e6")), {"Tlvspool", lines}, {structure, lines}},
        {"cut-out x 1e308", "isoline/middle.clp", line(2, word(0, "1e308")),
         {"Tlvclip", "isoline/middle.clp", lines}, {coordinate, outside, "isoline/middle.clp"}},
        {"clipped x 1e308", lines, line(101, word(0, "1e308")), {"Tlvclip", "isoline/middle.clp", lines},
         {coordinate, outside, lines}},
        // A binary line file without its end record, or with bytes after it.
        {"binary cut", "isoline/lines.blb", halved(), {"Tlvlinvk", "isoline/lines.blb"}, {cut, "isoline/lines.blb"}},
        {"binary longer", "isoline/lines.blb", appended(), {"Tlvspool", "isoline/lines.blb"},
         {cut, "isoline/lines.blb"}},
        // The river levels of the listing.
        {"listing cut", "result/wa202007.01", halved(), {"Tlvwator", "result/wa202007.01"},
         {"Error: The listing ends within a line (the file is cut):", "result/wa202007.01"}},
        {"listing 0xFF", "result/wa202007.01", firstBytes(16, '\xFF'), {"Tlvwator", "result/wa202007.01"},
         {"Error: Line      1 of the listing heads a table of river levels", "result/wa202007.01"}},
        // Tables: a number field of the wrong type, a value that is no number,
        // a coordinate outside the range.
        {"PUNKT NaN", survey, holding("PUNKT", 5, "NaN"), {"Tlvinter", survey},
         {"Record      5, field PUNKT      of the file", "examsurv.dbf"}},
        {"PUNKT typed C", survey, typed("PUNKT", 'C'), {"Tlvinter", survey},
         {"Error: The field PUNKT      is of the type C   , where a number", "examsurv.dbf"}},
        {"X 1e308", survey, holding("X", 7, "1e308"), {"Tlvinter", survey},
         {"Error: A coordinate of record        7 (0: the header) is no number", "examsurv.dbf"}},
        {"MGWL typed C", "talveron/example/data/examimas.dbf", typed("MGWL", 'C'),
         {"Tlvisol", "talveron/example/data/examimas.dbf"},
         {"Error: The field MGWL       is of the type C   , where a number", "examimas.dbf"}},
        // The saved particle positions: bytes past the array's end, or cut.
        {"positions longer", "save/wa202012.31", appended(), {"Tlvpoint", "save/wa202012.31"},
         {sizes, "save/wa202012.31"}},
        {"positions longer", "save/wa202012.31", appended(), {"Tlvrwalk", "save/wa202012.31"},
         {sizes, "save/wa202012.31"}},
        {"positions cut", "save/wa202012.31", halved(), {"Tlvrwalk", "save/wa202012.31"},
         {sizes, "save/wa202012.31"}},
    };
    const std::vector<unsigned char> boundary = fileBytes(data() / "examrabe.dbf");
    for (const Case& c : cases) expectRefused(c);
    EXPECT_EQ(fileBytes(data() / "examrabe.dbf"), boundary);
}

// Vivedede on a table that is no result table of observation points (the
// statistics table of the run, with no series of heads, flows or
// densities): refused with the table's name, exit status 1.
TEST_F(ExampleDamagedInputs, VivededeRefusesATableOfAnotherKind) {
    const Listing before = listing(project_);
    std::string output;
    EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Vivedede", "result/error.dbf"}, project_, output), 1) << output;
    EXPECT_NE(output.find("Error: The table is no result table of observation points (fields"), std::string::npos)
        << output;
    EXPECT_NE(output.find("result/error.dbf"), std::string::npos) << output;
    EXPECT_EQ(output.find("Cancelled at:"), std::string::npos) << output;
    EXPECT_EQ(changed(before, listing(project_)), std::set<std::string>{}) << output;
}

// Vivedede on the result table of the observation wells of the run with
// hydrograph tables: the head offset and the density unit take their
// defaults (no offset, mg/l), and the run goes on to the choice of the
// kind, where it ends without an answer.
TEST_F(ExampleDamagedInputs, VivededeTakesTheDefaultOffsetWithoutAnAnswer) {
    std::string error;
    const fs::path run = EXAMPLERUN::variantRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, "example_run_tables",
                                                EXAMPLERUN::allHydrographTables, error);
    ASSERT_FALSE(run.empty()) << error;
    const fs::path tables = root_ / "tables";
    fs::copy(run, tables, fs::copy_options::recursive);
    ASSERT_TRUE(fs::exists(tables / "result" / "exammess.dbf"));
    std::string output;
    EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Vivedede", "result/exammess.dbf"}, tables, output), 3) << output;
    EXPECT_NE(output.find("Cancelled at: Output\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("Cancelled at: Output in m HN"), std::string::npos) << output;
}

}  // namespace
