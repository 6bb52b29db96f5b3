// The comparison of run outputs with their reference: tolerances, the first
// differing value named, missing files, missing and extra records, and
// type mismatches, for each kind of file. Array files are written by the
// store itself, dBase tables by shapelib.
#include "compare.h"

#include <shapefil.h>

#include <cmath>
#include <limits>

#include "tests/support/store_fixture.h"

namespace {

using regression::compareFiles;
using regression::describe;
using regression::Difference;
using regression::FileCheck;
using regression::Kind;
using regression::Outcome;
using regression::Tolerance;

TEST(ToleranceTest, AbsoluteOrRelativeBoundAndSpecialValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double expected, got, absolute, relative;
        bool same;
    };
    const Case cases[] = {
        {1.0, 1.0, 0, 0, true},
        {1.0, 1.0 + 1e-12, 0, 0, false},  // no tolerance: exactly
        {1.0, 1.04, 0.05, 0, true},       // within the absolute bound
        {1.0, 1.06, 0.05, 0, false},
        {-1000.0, -1000.9, 0, 1e-3, true},  // relative to the reference's magnitude
        {-1000.0, -1001.1, 0, 1e-3, false},
        {1e-20, 2e-20, 1e-15, 1e-6, true},  // small values pass on the absolute bound
        {0.0, 1e-12, 0, 0.5, false},        // a relative bound alone admits nothing around zero
        {nan, nan, 0, 0, true},
        {nan, 1.0, 1e300, 1e300, false},
        {1.0, nan, 1e300, 1e300, false},
        {inf, inf, 0, 0, true},
        {inf, -inf, 0, 0, false},
        {inf, 1e308, 1e300, 1e300, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(regression::withinTolerance(c.expected, c.got, Tolerance{c.absolute, c.relative}), c.same)
            << c.expected << " " << c.got << " " << c.absolute << " " << c.relative;
    }
}

// A reference and a run folder, and the check of one file in both.
class CompareTest : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        std::filesystem::create_directories(tempDir() / "reference");
        std::filesystem::create_directories(tempDir() / "run");
    }
    std::string reference(const std::string& name) { return (tempDir() / "reference" / name).string(); }
    std::string run(const std::string& name) { return (tempDir() / "run" / name).string(); }

    Outcome compare(Kind kind, const std::string& name, Tolerance tolerance = {},
                    std::vector<std::string> masks = {}) {
        FileCheck check;
        check.kind = kind;
        check.file = name;
        check.tolerance = tolerance;
        check.masks = std::move(masks);
        return compareFiles(check, reference(name), run(name));
    }
};

void expectDifference(const Outcome& outcome, const std::string& where, const std::string& field,
                      const std::string& expected, const std::string& got) {
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->where, where) << describe(*outcome);
    EXPECT_EQ(outcome->field, field) << describe(*outcome);
    EXPECT_EQ(outcome->expected, expected) << describe(*outcome);
    EXPECT_EQ(outcome->got, got) << describe(*outcome);
    EXPECT_EQ(outcome->problem, "") << describe(*outcome);
}

void expectProblem(const Outcome& outcome, const std::string& where, const std::string& start) {
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->where, where) << describe(*outcome);
    EXPECT_EQ(outcome->problem.substr(0, start.size()), start) << describe(*outcome);
}

TEST_F(CompareTest, DescriptionNamesFilePlaceFieldAndBothValues) {
    Difference d{"result/heads.dbf", "record 3", "HEAD", "12.5", "12.7", ""};
    EXPECT_EQ(describe(d), "result/heads.dbf: record 3, HEAD: expected \"12.5\", got \"12.7\"");
    d = Difference{"save/h", "", "", "", "", "missing: the run did not write it"};
    EXPECT_EQ(describe(d), "save/h: missing: the run did not write it");
}

TEST_F(CompareTest, MissingFileOnEitherSide) {
    writeContent(reference("p.txt"), "a\n");
    expectProblem(compare(Kind::Text, "p.txt"), "", "missing");
    writeContent(run("q.txt"), "a\n");
    expectProblem(compare(Kind::Text, "q.txt"), "", "no reference");
    // A folder in place of the file is no file either.
    writeContent(reference("r.txt"), "a\n");
    std::filesystem::create_directories(run("r.txt"));
    expectProblem(compare(Kind::Text, "r.txt"), "", "missing");
}

// ---------------------------------------------------------------------------
// Record files of reals and doubles (the hydrograph files)

TEST_F(CompareTest, RecordFilesValueByValueNamedByRecord) {
    auto write = [](const std::string& path, auto values) {
        std::string bytes(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(values[0]));
        writeContent(path, bytes);
    };
    write(reference("g.hra"), std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    write(run("g.hra"), std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.5f, 6.0f});
    EXPECT_FALSE(compare(Kind::Reals, "g.hra", {0.5, 0}));
    // Without a record length the values count from the start; with one,
    // the record and the value in it.
    expectDifference(compare(Kind::Reals, "g.hra", {0.1, 0}), "value 5", "", "5", "5.5");
    FileCheck check;
    check.kind = Kind::Reals;
    check.file = "g.hra";
    check.tolerance = {0.1, 0};
    check.record = 3;
    expectDifference(compareFiles(check, reference("g.hra"), run("g.hra")), "record 2, value 2", "", "5", "5.5");
    // Doubles, and a file of another length.
    write(reference("g.bil"), std::vector<double>{1e-12, 0.25});
    write(run("g.bil"), std::vector<double>{1e-12, 0.25 + 1e-15});
    EXPECT_FALSE(compare(Kind::Doubles, "g.bil", {0, 1e-12}));
    expectDifference(compare(Kind::Doubles, "g.bil", {0, 0}), "value 2", "", "0.25", "0.250000000000001");
    write(run("g.bil"), std::vector<double>{1e-12});
    expectDifference(compare(Kind::Doubles, "g.bil"), "length", "bytes", "16", "8");
    writeContent(reference("odd"), "12345");
    writeContent(run("odd"), "12345");
    expectProblem(compare(Kind::Reals, "odd"), "", "not a file of 4-byte values");
}

// Any other file byte for byte: the first byte that differs, or the length.
TEST_F(CompareTest, OtherFilesByteForByte) {
    writeContent(reference("w.shp"), std::string("\x00\x00\x27\x0a", 4));
    writeContent(run("w.shp"), std::string("\x00\x00\x27\x0a", 4));
    EXPECT_FALSE(compare(Kind::Bytes, "w.shp"));
    writeContent(run("w.shp"), std::string("\x00\x00\x28\x0a", 4));
    expectDifference(compare(Kind::Bytes, "w.shp"), "byte 3", "", "39", "40");
    writeContent(run("w.shp"), std::string("\x00\x00\x27", 3));
    expectDifference(compare(Kind::Bytes, "w.shp"), "length", "bytes", "4", "3");
}

// ---------------------------------------------------------------------------
// Text files

TEST_F(CompareTest, TextNumbersWithinToleranceEvenWhenColumnsShift) {
    writeContent(reference("p.txt"), "head   9.99   x\r\nnext\r\n");
    writeContent(run("p.txt"), "head  10.01   x\nnext\n");
    EXPECT_FALSE(compare(Kind::Text, "p.txt", {0.05, 0}));
    expectDifference(compare(Kind::Text, "p.txt", {0.01, 0}), "line 1", "word 2", "9.99", "10.01");
}

TEST_F(CompareTest, TextWordsExactlyAndTheFirstDifferenceNamed) {
    writeContent(reference("p.txt"), "same\nInformation: run ended\nlast line\n");
    writeContent(run("p.txt"), "same\nInformation: run Ended\nlast lime\n");
    expectDifference(compare(Kind::Text, "p.txt", {1, 1}), "line 2", "word 3", "ended", "Ended");
    // A line with a word more or less.
    writeContent(run("p.txt"), "same\nInformation: run\nlast line\n");
    expectDifference(compare(Kind::Text, "p.txt"), "line 2", "word 3", "ended", "(end of line)");
}

TEST_F(CompareTest, TextMasksLeaveTimesOut) {
    writeContent(reference("p.txt"), "SUBINP  Return: 14:20:02:99   Time:   0.00 s\n");
    writeContent(run("p.txt"), "SUBINP  Return: 09:01:12:03   Time:  12.50 s\n");
    ASSERT_TRUE(compare(Kind::Text, "p.txt").has_value());
    EXPECT_FALSE(compare(Kind::Text, "p.txt", {}, {"Return: [0-9:]+", "Time: +[0-9.]+ s"}));
    // What a mask does not cover still counts.
    writeContent(run("p.txt"), "SUBBLD  Return: 09:01:12:03   Time:  12.50 s\n");
    expectDifference(compare(Kind::Text, "p.txt", {}, {"Return: [0-9:]+", "Time: +[0-9.]+ s"}), "line 1",
                     "word 1", "SUBINP", "SUBBLD");
}

// A long table (lines of 200,000 characters, as a text table of a long run
// holds) is masked in one pass along each line: the masks of the cases
// (times, dates, a folder's name, a whole header line) leave out what they
// match and nothing else.
TEST_F(CompareTest, TextMasksOnLongLines) {
    const std::string digits(200'000, '7');
    const std::string header = "*file: " + std::string(200'000, 'x');
    const std::string pair = digits + ".5  " + digits + ".25";
    const std::string word(200'000, 'w');
    writeContent(reference("p.txt"), header + "\n" + "time " + pair + "\n" + "row " + word + " end\n");
    writeContent(run("p.txt"), "*file: other\n" + std::string("time 1.5  2.25\n") + "row " + word + " end\n");
    EXPECT_FALSE(compare(Kind::Text, "p.txt", {}, {"\\*file: .*", "[0-9]+\\.[0-9]+ +[0-9]+\\.[0-9]+$"}));
    // The long unmasked word still counts, to its last letter.
    writeContent(run("p.txt"), "*file: other\n" + std::string("time 1.5  2.25\n") + "row " + word + "v end\n");
    const Outcome last = compare(Kind::Text, "p.txt", {}, {"\\*file: .*", "[0-9]+\\.[0-9]+ +[0-9]+\\.[0-9]+$"});
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->where, "line 3");
    EXPECT_EQ(last->field, "word 2");
}

// The masks as the cases write them: classes, ranges and their negation,
// repeats, escapes, groups with alternatives, anchors; each leaves out the
// leftmost longest text it matches, every such text of a line.
TEST_F(CompareTest, TextMaskForms) {
    struct Case {
        const char* mask;
        const char* reference;
        const char* run;
        bool same;
    };
    const Case cases[] = {
        {"Version [0-9]+\\.[0-9.]+", "Version 2023.1.4 of", "Version 2024.10 of", true},
        {"Version [0-9]+\\.[0-9.]+", "Version 2023.1.4 of", "Version 2024.10 on", false},
        {"Return: [0-9:]+", "a Return: 14:20:02:99 b Return: 01:02:03:04", "a Return: 1:2 b Return: 5", true},
        {"[^ ]*/ganglin[eb]/[a-z0-9_]+\\.lin", "see /x/y/gangline/w_1.lin now", "see ./ganglinb/q.lin now", true},
        {"[^ ]*/ganglin[eb]/[a-z0-9_]+\\.lin", "see /x/gangline/W.lin now", "see /y/gangline/W.lin now", false},
        {"disksync +[0-9]+$", "disksync   12", "disksync 9", true},
        {"disksync +[0-9]+$", "disksync 12 s", "disksync 9 s", false},  // not at the line's end
        {"^Time", "Time 1", "Time 2", false},                       // the number is no part of it
        {"^Time [0-9]", "Time 1", "Time 2", true},
        {"^Time [0-9]", "at Time 1", "at Time 2", false},             // not at the line's start
        {"(ab|cd)+x?", "q abcdab q", "q cdx q", true},
        {"a{2,3}", "baaab", "baab", true},
        {"a{2}", "baab", "bab", false},
        {"\\d+\\s\\w+", "n 12 ab", "n 3 c", true},
        {"x.*", "keep xanything", "keep x", true},
    };
    for (const Case& c : cases) {
        writeContent(reference("p.txt"), std::string(c.reference) + "\n");
        writeContent(run("p.txt"), std::string(c.run) + "\n");
        EXPECT_EQ(!compare(Kind::Text, "p.txt", {}, {c.mask}).has_value(), c.same) << c.mask << " " << c.run;
    }
    // A mask that is no expression is named.
    for (const char* bad : {"[0-9", "(ab", "ab)", "*a", "a{3,2}", "x\\"}) {
        const Outcome o = compare(Kind::Text, "p.txt", {}, {bad});
        ASSERT_TRUE(o.has_value()) << bad;
        EXPECT_NE(o->problem.find("is not a regular expression"), std::string::npos) << bad << " " << o->problem;
    }
}

TEST_F(CompareTest, TextMissingAndExtraLines) {
    writeContent(reference("p.txt"), "a\nb\nc\n");
    writeContent(run("p.txt"), "a\nb\n");
    expectProblem(compare(Kind::Text, "p.txt"), "line 3",
                  "missing line (the reference has 3 lines, the run 2)");
    writeContent(run("p.txt"), "a\nb\nc\nd\n");
    expectProblem(compare(Kind::Text, "p.txt"), "line 4",
                  "extra line (the reference has 3 lines, the run 4)");
    writeContent(run("p.txt"), "");
    expectProblem(compare(Kind::Text, "p.txt"), "line 1", "missing line");
}

// ---------------------------------------------------------------------------
// dBase tables

struct DbfRow {
    double head;
    const char* name;
    bool deleted = false;
};

// A table of an N(12,4) field HEAD, a C(8) field NAME and, when asked, an
// N(5,0) field LAYER in place of NAME's type.
void writeTable(const std::string& path, const std::vector<DbfRow>& rows, bool nameAsNumber = false) {
    DBFHandle h = DBFCreate(path.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "HEAD", FTDouble, 12, 4);
    DBFAddField(h, "NAME", nameAsNumber ? FTInteger : FTString, 8, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int k = static_cast<int>(r);
        DBFWriteDoubleAttribute(h, k, 0, rows[r].head);
        if (nameAsNumber) {
            DBFWriteIntegerAttribute(h, k, 1, 7);
        } else {
            DBFWriteStringAttribute(h, k, 1, rows[r].name);
        }
        if (rows[r].deleted) DBFMarkRecordDeleted(h, k, 1);
    }
    DBFClose(h);
}

TEST_F(CompareTest, DbaseNumbersWithinToleranceTextsExactly) {
    writeTable(reference("t.dbf"), {{12.5, "well 1"}, {-3.25, "well 2"}, {0.0, "pit"}});
    writeTable(run("t.dbf"), {{12.5001, "well 1"}, {-3.25, "well 2"}, {0.0, "pit"}});
    EXPECT_FALSE(compare(Kind::Dbase, "t.dbf", {1e-3, 0}));
    expectDifference(compare(Kind::Dbase, "t.dbf", {1e-5, 1e-6}), "record 1", "HEAD", "12.5000", "12.5001");
    writeTable(run("t.dbf"), {{12.5, "well 1"}, {-3.25, "Well 2"}, {0.0, "pit"}});
    expectDifference(compare(Kind::Dbase, "t.dbf", {1e9, 1e9}), "record 2", "NAME", "well 2  ", "Well 2  ");
}

TEST_F(CompareTest, DbaseMissingExtraAndDeletedRecords) {
    writeTable(reference("t.dbf"), {{1, "a"}, {2, "b"}, {3, "c"}});
    writeTable(run("t.dbf"), {{1, "a"}, {2, "b"}});
    expectProblem(compare(Kind::Dbase, "t.dbf"), "record 3",
                  "missing record (the reference has 3 records, the run 2)");
    writeTable(run("t.dbf"), {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}});
    expectProblem(compare(Kind::Dbase, "t.dbf"), "record 4",
                  "extra record (the reference has 3 records, the run 4)");
    // A record in between that is missing shows as the first value that differs.
    writeTable(run("t.dbf"), {{1, "a"}, {3, "c"}});
    expectDifference(compare(Kind::Dbase, "t.dbf"), "record 2", "HEAD", "2.0000", "3.0000");
    writeTable(run("t.dbf"), {{1, "a"}, {2, "b", true}, {3, "c"}});
    expectDifference(compare(Kind::Dbase, "t.dbf"), "record 2", "deletion flag", "not deleted", "deleted");
}

TEST_F(CompareTest, DbaseFieldTypeMismatchAndUnreadableTable) {
    writeTable(reference("t.dbf"), {{1, "a"}});
    writeTable(run("t.dbf"), {{1, "a"}}, true);
    expectDifference(compare(Kind::Dbase, "t.dbf"), "field layout", "field 2", "NAME C(8)", "NAME N(8,0)");
    writeContent(run("t.dbf"), "not a table");
    expectProblem(compare(Kind::Dbase, "t.dbf"), "", "cannot be read as a dBase table");
}

// ---------------------------------------------------------------------------
// Array files, binary and text form, as the store writes them

class ArrayCompareTest : public CompareTest {
  protected:
    void SetUp() override {
        CompareTest::SetUp();
        openStore(200000);
    }
    // Writes the double array "heads" of 3 x 2 values in both forms.
    void writeHeads(const std::string& folder, std::vector<double> values, int32_t d1 = 3, int32_t d2 = 2) {
        int32_t status = 0;
        if (const int32_t old = MEMNR("heads"); old != 0) MEMDEL(old, status);
        const int32_t index = define("heads", kDouble, 8, d1, d2);
        MEMWTD(index, values, status);
        ASSERT_EQ(status, 0);
        MEMOUTB("heads", (tempDir() / folder / "heads.bin").string(), status);
        ASSERT_EQ(status, 0);
        MEMOUTA("heads", (tempDir() / folder / "heads.txt").string(), status);
        ASSERT_EQ(status, 0);
    }
};

TEST_F(ArrayCompareTest, ElementsWithinToleranceAndTheFirstDifferenceNamedByIndex) {
    writeHeads("reference", {1, 2, 3, 4, 5, 6});
    // Another opening time of the store: headers that differ only in their
    // date and time agree.
    MEMORYMOD::store().openTime = "23:59:59:99";
    MEMORYMOD::store().openDate = "31.12.1999";
    writeHeads("run", {1, 2, 3, 4, 5.001, 6.5});
    for (const Kind kind : {Kind::ArrayFile, Kind::ArrayText}) {
        const std::string name = kind == Kind::ArrayFile ? "heads.bin" : "heads.txt";
        EXPECT_FALSE(compare(kind, name, {0.6, 0})) << name;
        const Outcome d = compare(kind, name, {0.01, 0});
        ASSERT_TRUE(d.has_value()) << name;
        EXPECT_EQ(d->where, "element (3,2)") << describe(*d);
        EXPECT_EQ(std::stod(d->expected), 6.0) << describe(*d);
        EXPECT_EQ(std::stod(d->got), 6.5) << describe(*d);
    }
    writeHeads("run", {1, 2, 3, 4.5, 5, 6});
    expectDifference(compare(Kind::ArrayFile, "heads.bin", {0.01, 0}), "element (1,2)", "", "4", "4.5");
}

TEST_F(ArrayCompareTest, HeaderMismatchesNamedBeforeAnyValue) {
    writeHeads("reference", {1, 2, 3, 4, 5, 6});
    writeHeads("run", {1, 2, 3, 4, 5, 6}, 2, 3);
    for (const Kind kind : {Kind::ArrayFile, Kind::ArrayText}) {
        const std::string name = kind == Kind::ArrayFile ? "heads.bin" : "heads.txt";
        expectDifference(compare(kind, name), "header", "extent 1", "3", "2");
    }
    // The same values as reals: another type and element length.
    int32_t status = 0;
    MEMDEL(MEMNR("heads"), status);
    const int32_t index = define("heads", kReal, 4, 3, 2);
    MEMWTR(index, std::vector<float>{1, 2, 3, 4, 5, 6}, status);
    MEMOUTB("heads", run("heads.bin"), status);
    MEMOUTA("heads", run("heads.txt"), status);
    ASSERT_EQ(status, 0);
    expectDifference(compare(Kind::ArrayFile, "heads.bin"), "header", "type", "d", "r");
    expectDifference(compare(Kind::ArrayText, "heads.txt"), "header", "type", "d", "r");
}

TEST_F(ArrayCompareTest, IntegerLogicalAndCharacterElements) {
    struct Kinds {
        int32_t type, length;
    };
    for (const auto& [type, length] : {Kinds{kInteger, 4}, Kinds{kLogical, 4}}) {
        for (const char* folder : {"reference", "run"}) {
            int32_t status = 0;
            if (const int32_t old = MEMNR("codes"); old != 0) MEMDEL(old, status);
            const int32_t index = define("codes", type, length, 4);
            const bool run = std::string(folder) == "run";
            MEMWTI(index, std::vector<int32_t>{0, 5, run ? 0 : 7, -2}, status);
            MEMOUTB("codes", (tempDir() / folder / "codes.bin").string(), status);
            MEMOUTA("codes", (tempDir() / folder / "codes.txt").string(), status);
            ASSERT_EQ(status, 0);
        }
        const bool logical = type == kLogical;
        expectDifference(compare(Kind::ArrayFile, "codes.bin"), "element (3)", "", logical ? "T" : "7",
                         logical ? "F" : "0");
        expectDifference(compare(Kind::ArrayText, "codes.txt"), "element (3)", "", logical ? "T" : "7",
                         logical ? "F" : "0");
    }
    for (const char* folder : {"reference", "run"}) {
        int32_t status = 0;
        const int32_t index = MEMNR("names") != 0 ? MEMNR("names") : define("names", kCharacter, 6, 2);
        MEMWTC(index, std::string(folder) == "run" ? "well 1well 3" : "well 1well 2", status);
        MEMOUTB("names", (tempDir() / folder / "names.bin").string(), status);
        MEMOUTA("names", (tempDir() / folder / "names.txt").string(), status);
        ASSERT_EQ(status, 0);
    }
    expectDifference(compare(Kind::ArrayFile, "names.bin", {1e9, 1e9}), "element (2)", "", "well 2",
                     "well 3");
    expectDifference(compare(Kind::ArrayText, "names.txt", {1e9, 1e9}), "line 3", "", "well 2", "well 3");
}

TEST_F(ArrayCompareTest, ShortAndDamagedFilesCannotBeRead) {
    writeHeads("reference", {1, 2, 3, 4, 5, 6});
    writeHeads("run", {1, 2, 3, 4, 5, 6});
    EXPECT_FALSE(compare(Kind::ArrayFile, "heads.bin"));
    // Cut inside the data: the header names more bytes than the file holds.
    std::string bytes = fileContent(run("heads.bin"));
    writeContent(run("heads.bin"), bytes.substr(0, 1024 + 40));
    expectProblem(compare(Kind::ArrayFile, "heads.bin"), "", "holds fewer bytes than its header names");
    writeContent(run("heads.bin"), bytes.substr(0, 500));
    expectProblem(compare(Kind::ArrayFile, "heads.bin"), "", "not an array file");
    // A text array file with a value line less.
    std::string text = fileContent(run("heads.txt"));
    text = text.substr(0, text.rfind('\n', text.size() - 2) + 1);
    writeContent(run("heads.txt"), text);
    expectProblem(compare(Kind::ArrayText, "heads.txt"), "element (1,2)",
                  "missing value (the reference has 6 values, the run 3)");
    writeContent(run("heads.txt"), "no header\n");
    expectProblem(compare(Kind::ArrayText, "heads.txt"), "", "not a text array file");
}

}  // namespace
