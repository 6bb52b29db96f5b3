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
#include <shapefil.h>

#include <cmath>
#include <cstdlib>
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
// Character k (0-based) of the header line of a binary array file, which
// its header record holds after the tag "BINARY  ", four characters to
// each word of four bytes, the first in the word's last byte.
Damage headerCharacter(size_t k, char c) {
    return [k, c](std::string bytes) {
        bytes.at(8 + 4 * (k / 4) + (3 - k % 4)) = c;
        return bytes;
    };
}
Damage firstBytes(size_t count, char byte) {
    return [count, byte](std::string bytes) {
        for (size_t k = 0; k < count && k < bytes.size(); ++k) bytes[k] = byte;
        return bytes;
    };
}
// The first `count` bytes of a fixed random sequence in place of the
// file's.
Damage randomStart(size_t count) {
    return [count](std::string bytes) {
        std::mt19937 random(2718);
        for (size_t k = 0; k < count && k < bytes.size(); ++k) bytes[k] = static_cast<char>(random() & 0xFF);
        return bytes;
    };
}

// An array file of the store: a header record of 1024 bytes ("BINARY  ",
// then the 72-character header line, each held as 4-byte words of
// characters, the first in the lowest byte; its extents from column 18 in
// fields of 8 characters, of 7 in the narrow layout), then the array's
// values.
constexpr size_t kArrayRecord = 1024;
std::array<int64_t, 4> arrayExtents(const std::string& bytes) {
    std::array<int64_t, 4> extents{};
    if (bytes.size() < 8 + 72) return extents;
    std::string line;
    for (size_t w = 8; w < 8 + 72; w += 4)
        for (size_t b = 4; b-- > 0;) line += bytes[w + b];
    const size_t width = line[48] == ' ' ? 7 : 8;
    for (size_t k = 0; k < 4; ++k) extents[k] = std::atoll(line.substr(17 + k * width, width).c_str());
    return extents;
}
float arrayValue(const std::string& bytes, size_t index) {
    float v = 0.0f;
    std::memcpy(&v, bytes.data() + kArrayRecord + 4 * index, 4);
    return v;
}
// Value `index` (0-based, as `which` finds it in the file) of a
// single-precision array file set to v.
Damage arrayValueSet(const std::function<size_t(const std::string&)>& which, float v) {
    return [which, v](std::string bytes) {
        const size_t index = which(bytes);
        if (kArrayRecord + 4 * index + 4 <= bytes.size()) std::memcpy(bytes.data() + kArrayRecord + 4 * index, &v, 4);
        return bytes;
    };
}
// The value in the middle of a field of one value per element.
size_t middleValue(const std::string& bytes) {
    return static_cast<size_t>(arrayExtents(bytes)[0] / 2);
}
// The x of the first particle that has a position at the last time mark of
// a saved walk (component, particle, mark; the cell code first).
size_t lastMarkX(const std::string& bytes) {
    const auto [nv, np, ns, d4] = arrayExtents(bytes);
    for (int64_t p = 0; p < np; ++p) {
        const auto code = static_cast<size_t>(nv * (p + np * (ns - 1)));
        if (arrayValue(bytes, code) != 0.0f) return code + 1;
    }
    ADD_FAILURE() << "no particle has a position at the last mark";
    return 0;
}

// The particle of lastMarkX walked in three dimensions (z 50 m at every
// mark) that ends in a cell code that names no cell (-50: a negative code
// holds a layer of 100 to 127).
std::string codeOfNoCell(std::string bytes) {
    const auto [nv, np, ns, d4] = arrayExtents(bytes);
    const size_t x = lastMarkX(bytes), p = (x / static_cast<size_t>(nv)) % static_cast<size_t>(np);
    const float z = 50.0f, code = -50.0f;
    for (int64_t s = 0; s < ns; ++s)
        std::memcpy(bytes.data() + kArrayRecord + 4 * (static_cast<size_t>(nv * (static_cast<int64_t>(p) + np * s)) + 3),
                    &z, 4);
    std::memcpy(bytes.data() + kArrayRecord + 4 * (x - 1), &code, 4);
    return bytes;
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

// The bytes of every file below the folder (the runner's output left
// out), relative to it.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        const std::string name = fs::relative(e.path(), folder).string();
        if (name != "program_output.txt") files[name] = fileContent(e.path());
    }
    return files;
}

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
        const std::map<std::string, std::string> bytes = contents(project_);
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
        // Every file of the project byte for byte as it was, none gone.
        const std::map<std::string, std::string> after = contents(project_);
        EXPECT_EQ(after.size(), bytes.size()) << output;
        for (const auto& [name, content] : bytes) {
            const auto at = after.find(name);
            EXPECT_TRUE(at != after.end() && at->second == content) << name << " changed or gone\n" << output;
        }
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
    // Line 153 of the contour lines is the header of a line of 148 points
    // (its count, pen, value, colour, type and kind), line 154 its first
    // point; line 2 of the cut-out its first vertex.
    std::string header;
    line(153, [&](const std::string& text) {
        header = text;
        return text;
    })(fileContent(project_ / lines));
    ASSERT_EQ(header.substr(0, 12), "  148   2  9") << header;
    const std::string coordinate = "Error: Element ";
    const std::string outside = "a coordinate outside -1.0E+09 to 1.0E+09:";
    const std::string structure = "Error: The structure of the contour line file is incorrect";
    const std::string cut = "Error: The line graphics file ends before its end record or goes on";
    const std::string notRead = "Error: I/O-error during read:";
    const std::string sizes = "Error: The array file holds";
    const std::string survey = "talveron/example/data/examsurv.dbf";
    const std::string heads = "save/h_202007.01", later = "save/h_202012.31";
    const std::string noArray = "Error: The file holds no result array of one value per";
    const std::string wells = "talveron/example/data/exampest.dbf";
    const Case cases[] = {
        // Tlvspool: a file of no form, and one that holds no element.
        {"empty", lines, emptied(), {"Tlvspool", lines}, {notRead, lines}},
        {"no element", "isoline/notes.lin", [](const std::string&) { return std::string("*title: notes\r\n"); },
         {"Tlvspool", "isoline/notes.lin"},
         {"Error: The output file was not written; it is not there:", "isoline/notes.blb"}, lines},
        // Coordinates and values of line files and cut-out areas.
        {"x 1e308", lines, line(154, word(0, "1e308")), {"Tlvlinvk", lines}, {coordinate, outside, lines}},
        {"y NaN", lines, line(154, word(1, "NaN")), {"Tlvlinvk", lines}, {notRead, lines}},
        {"x -1e10", lines, line(154, word(0, "-1e10")), {"Tlvlinvk", lines}, {coordinate, outside, "-1.00000E+10"}},
        {"value 1e308", lines, line(153, word(2, "1e308")), {"Tlvlinvk", lines}, {coordinate, lines}},
        {"pen -1e6", lines, line(153, word(1, "-1e6")), {"Tlvlinvk", lines}, {structure, lines}},
        {"kind 1e6", lines, line(153, word(5, "1e6")), {"Tlvspool", lines}, {structure, lines}},
        {"cut-out x 1e308", "isoline/middle.clp", line(2, word(0, "1e308")),
         {"Tlvclip", "isoline/middle.clp", lines}, {coordinate, outside, "isoline/middle.clp"}},
        {"clipped x 1e308", lines, line(154, word(0, "1e308")), {"Tlvclip", "isoline/middle.clp", lines},
         {coordinate, outside, lines}},
        // A binary line file without its end record, or with bytes after it.
        {"binary cut", "isoline/lines.blb", halved(), {"Tlvlinvk", "isoline/lines.blb"}, {cut, "isoline/lines.blb"}},
        {"binary longer", "isoline/lines.blb", appended(), {"Tlvspool", "isoline/lines.blb"},
         {cut, "isoline/lines.blb"}},
        // The river levels of the listing.
        {"listing cut", "result/wa202007.01", halved(), {"Tlvwator", "result/wa202007.01"},
         {"Error: The listing ends within a line (the file is cut):", "result/wa202007.01"}},
        {"listing 0xFF", "result/wa202007.01", firstBytes(16, '\xFF'), {"Tlvwator", "result/wa202007.01"},
         {"Error: Line 1 of the listing heads a table of river levels", "result/wa202007.01"}},
        // Tables: a number field of the wrong type, a value that is no number,
        // a coordinate outside the range.
        {"PUNKT NaN", survey, holding("PUNKT", 5, "NaN"), {"Tlvinter", survey},
         {"Record 5, field PUNKT of the file", "examsurv.dbf"}},
        {"PUNKT typed C", survey, typed("PUNKT", 'C'), {"Tlvinter", survey},
         {"Error: The field PUNKT is of the type C, where a number", "examsurv.dbf"}},
        {"X 1e308", survey, holding("X", 7, "1e308"), {"Tlvinter", survey},
         {"Error: A coordinate of record 7 (0: the header) is no number", "examsurv.dbf"}},
        {"MGWL typed C", "talveron/example/data/examimas.dbf", typed("MGWL", 'C'),
         {"Tlvisol", "talveron/example/data/examimas.dbf"},
         {"Error: The field MGWL is of the type C, where a number", "examimas.dbf"}},
        // The saved particle positions: bytes past the array's end, or cut.
        {"positions longer", "save/wa202012.31", appended(), {"Tlvpoint", "save/wa202012.31"},
         {sizes, "save/wa202012.31"}},
        {"positions longer", "save/wa202012.31", appended(), {"Tlvrwalk", "save/wa202012.31"},
         {sizes, "save/wa202012.31"}},
        {"positions cut", "save/wa202012.31", halved(), {"Tlvrwalk", "save/wa202012.31"},
         {sizes, "save/wa202012.31"}},
        // A particle's x that is no number: refused before anything is
        // asked, and no text table of stars is left.
        {"position NaN", "save/wa202012.31", arrayValueSet(lastMarkX, std::nanf("")), {"Tlvpoint", "save/wa202012.31"},
         {"Error: Particle ", " at time index ", "is no\n", "number or no coordinate of -1.0E+09 to 1.0E+09", "save/wa202012.31"}},
        {"position 1e30", "save/wa202012.31", arrayValueSet(lastMarkX, 1.0e30f), {"Tlvpoint", "save/wa202012.31"},
         {"Error: Particle ", "1.00000E+30", "save/wa202012.31"}},
        {"position infinity", "save/wa202012.31", arrayValueSet(lastMarkX, INFINITY), {"Tlvpoint", "save/wa202012.31"},
         {"Error: Particle ", ": Infinity is no", "save/wa202012.31"}},
        // Refused by the writer halfway through the text table: neither it
        // nor the points table is left.
        {"code of no cell", "save/wa202012.31", codeOfNoCell, {"Tlvpoint", "save/wa202012.31"},
         {"Error: Particle ", " at time index ", ": cell code -50\n", "of no cell at x ", ", y ", ", in:",
          "save/wa202012.31"}},
        // Saved heads whose header is damaged, in either argument of the
        // comparison, or that hold a value that is no number.
        {"heads zeroed", heads, firstBytes(64, '\0'), {"Tlcompar", heads, later}, {noArray, heads}},
        {"heads 0xFF", heads, firstBytes(16, '\xFF'), {"Tlcompar", later, heads}, {noArray, heads}},
        {"heads random", heads, randomStart(4096), {"Tlcompar", heads, later}, {noArray, heads}},
        // A damaged header line: a type letter that no array has, a colon
        // of its time gone.
        {"heads type letter", heads, headerCharacter(11, 'q'), {"Tlcompar", heads, later}, {noArray, heads}},
        {"heads header colon", heads, headerCharacter(63, ' '), {"Tlcompar", later, heads}, {noArray, heads}},
        {"heads NaN", heads, arrayValueSet(middleValue, std::nanf("")), {"Tlcompar", heads, later},
         {"Error: Value ", " of the saved array is no number", heads}},
        {"heads NaN second", heads, arrayValueSet(middleValue, std::nanf("")), {"Tlcompar", later, heads},
         {"Error: Value ", " of the saved array is no number", heads}},
        // An observation well at a place that is no coordinate: the table
        // is refused, not rewritten with blank keys.
        {"well X 1e308", wells, holding("X", 1, "1e308"), {"Tlvmessz", wells},
         {"Error: Record 1: the field X holds 1.00000E+308", "outside -1.00000E+09 to 1.00000E+09",
          "exampest.dbf"}},
        {"well X -1e308", wells, holding("X", 1, "-1e308"), {"Tlvmessz", wells},
         {"Error: Record 1: the field X holds -1.00000E+308", "exampest.dbf"}},
        {"well X inf", wells, holding("X", 1, "inf"), {"Tlvmessz", wells},
         {"Error: Record 1: the field X holds inf\n", "exampest.dbf"}},
        // A text that is no number is named with its field and its text;
        // a coordinate field of the type C is refused by its name, and the
        // table is said to be written by neither.
        {"well X nan", wells, holding("X", 1, "nan"), {"Tlvmessz", wells},
         {"Error: Record 1: the field X holds nan", "exampest.dbf"}},
        {"well FIUK abc", wells, holding("FIUK", 2, "abc"), {"Tlvmessz", wells},
         {"Error: Record 2: the field FIUK holds abc", "outside -1.00000E+05 to 1.00000E+05",
          "exampest.dbf"}},
        {"well X typed C", wells, typed("X", 'C'), {"Tlvmessz", wells},
         {"Error: The field X is of the type C, where a number", "exampest.dbf"}},
        {"well Y -1.5e9", wells, holding("Y", 2, "-1.5e9"), {"Tlvmessz", wells},
         {"Error: Record 2: the field Y holds -1.50000E+09", "exampest.dbf"}},
    };
    const std::vector<unsigned char> boundary = fileBytes(data() / "examrabe.dbf");
    for (const Case& c : cases) expectRefused(c);
    EXPECT_EQ(fileBytes(data() / "examrabe.dbf"), boundary);
}

// The valid extremes beside the refusals above are taken (exit status 0):
// heads with the no-value marker where the refused ones hold a NaN are
// compared and their table written; a well at a real coordinate outside
// the grid (an eight-digit UTM coordinate with its zone, the edges of the
// range of coordinates) gets blank keys, as the tool's page says, and the
// other well keeps its; a particle at an eight-digit x is written into the
// text table and into the points table, whose X is widened to hold it,
// read back by shapelib.
TEST_F(ExampleDamagedInputs, TheValidExtremesBesideTheRefusalsAreTaken) {
    struct Taken {
        const char* what;
        std::string file;
        Damage change;
        std::vector<std::string> arguments;
        std::vector<std::string> said;
        std::function<void()> check;
    };
    const std::string heads = "save/h_202007.01", wells = "talveron/example/data/exampest.dbf";
    const fs::path table = project_ / "result" / "h_20200701.cmp";
    auto keys = [&](int record) {
        std::vector<std::string> k;
        DBFHandle h = DBFOpen((project_ / wells).string().c_str(), "rb");
        if (h == nullptr) return k;
        for (const char* name : {"LUPE", "IS", "JZ", "MG"}) {
            std::string v = DBFReadStringAttribute(h, record, DBFGetFieldIndex(h, name));
            v.erase(0, v.find_first_not_of(' '));
            k.push_back(v);
        }
        DBFClose(h);
        return k;
    };
    const std::vector<std::string> blank = {"", "", "", ""}, magnifier = {"1", "15", "15", "3"};
    auto blanked = [&] {
        EXPECT_EQ(keys(0), blank);
        EXPECT_EQ(keys(1), magnifier);
    };
    const std::string outside = "1 outside the model grid, their keys blanked: GWM 1";
    const Taken cases[] = {
        {"heads no value", heads, arrayValueSet(middleValue, -1.0e38f), {"Tlcompar", heads, "save/h_202012.31"},
         {}, [&] { EXPECT_TRUE(fs::exists(table)); }},
        {"well X UTM", wells, holding("X", 1, "33391234.50"), {"Tlvmessz", wells}, {outside}, blanked},
        {"well X 1e9", wells, holding("X", 1, "1e9"), {"Tlvmessz", wells}, {outside}, blanked},
        {"well Y -1e9", wells, holding("Y", 1, "-1e9"), {"Tlvmessz", wells}, {outside}, blanked},
        {"position eight digits", "save/wa202012.31", arrayValueSet(lastMarkX, 12345678.0f),
         {"Tlvpoint", "save/wa202012.31"}, {"save/wascii.txt (and *.dbf) saved"}, [&] {
             EXPECT_NE(fileContent(project_ / "save" / "wascii.txt").find(" 12345678.00"), std::string::npos);
             DBFHandle h = DBFOpen((project_ / "save" / "wascii.dbf").string().c_str(), "rb");
             ASSERT_NE(h, nullptr);
             const int x = DBFGetFieldIndex(h, "X");
             int found = 0;
             for (int r = 0; r < DBFGetRecordCount(h); ++r) found += DBFReadDoubleAttribute(h, r, x) == 12345678.0;
             DBFClose(h);
             EXPECT_EQ(found, 1);
         }},
    };
    for (const Taken& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = project_ / c.file;
        const std::string sound = fileContent(file);
        ASSERT_FALSE(sound.empty()) << file;
        const std::string changed = c.change(sound);
        ASSERT_NE(changed, sound);
        writeContent(file, changed);
        fs::remove(table);
        std::vector<std::string> run = {TALVERON_PROGRAM};
        run.insert(run.end(), c.arguments.begin(), c.arguments.end());
        std::string output;
        EXPECT_EQ(runProgramAlone(run, project_, output), 0) << output;
        for (const std::string& text : c.said) EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
        c.check();
        writeContent(file, sound);
    }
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
