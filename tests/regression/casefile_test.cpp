// The case file: every statement read, file tolerances falling back on the
// case's, and each mistake refused with its line.
#include "casefile.h"

#include <gtest/gtest.h>

namespace {

using regression::Case;
using regression::Kind;
using regression::parseCase;

// The text mixes the forms the parser must bear: a CRLF line end, two blanks in a row, an empty
// line, and the case's relative tolerance after the files that fall back on it.
TEST(CaseFileTest, EveryStatementRead) {
    const std::string text =
        "# a model with a closed-form solution\n"
        "project ../../../example\r\n"
        "overlay idle\n"
        "run veldra run  -batch\n"
        "status 1\n"
        "\n"
        "absolute 1e-6\n"
        "text protokol.txt\n"
        "dbf result/heads.dbf relative=1e-3\n"
        "array save/heads.bin absolute=0.5 relative=0\n"
        "arraytext save/heads.txt\n"
        "reals save/gangline.hra record=302 absolute=1e-3\n"
        "doubles save/gangline.bil\n"
        "mask protokol.txt Time: +[0-9.]+ s\n"
        "relative 1e-4\n";
    Case c;
    std::string error;
    ASSERT_TRUE(parseCase(text, c, error)) << error;
    // The two blanks before -batch leave no empty argument.
    EXPECT_EQ(c.command, (std::vector<std::string>{"veldra", "run", "-batch"}));
    EXPECT_EQ(c.expectedStatus, 1);
    EXPECT_EQ(c.project, "../../../example");
    EXPECT_EQ(c.overlay, "idle");
    // Fatal, since the loop below indexes six files.
    ASSERT_EQ(c.files.size(), 6u);
    struct Expected {
        Kind kind;
        const char* file;
        double absolute, relative;
    };
    // In the order of the statements. The first file states no tolerance and takes both from the
    // case, the second takes only the absolute one, and the third keeps its own 0 for the relative
    // one.
    const Expected expected[] = {{Kind::Text, "protokol.txt", 1e-6, 1e-4},
                                 {Kind::Dbase, "result/heads.dbf", 1e-6, 1e-3},
                                 {Kind::ArrayFile, "save/heads.bin", 0.5, 0},
                                 {Kind::ArrayText, "save/heads.txt", 1e-6, 1e-4},
                                 {Kind::Reals, "save/gangline.hra", 1e-3, 1e-4},
                                 {Kind::Doubles, "save/gangline.bil", 1e-6, 1e-4}};
    for (size_t k = 0; k < 6; ++k) {
        // Compared exactly: the tolerances are read from the same decimals and pass through no
        // arithmetic.
        EXPECT_EQ(c.files[k].kind, expected[k].kind) << k;
        EXPECT_EQ(c.files[k].file, expected[k].file) << k;
        EXPECT_EQ(c.files[k].tolerance.absolute, expected[k].absolute) << k;
        EXPECT_EQ(c.files[k].tolerance.relative, expected[k].relative) << k;
    }
    // The expression keeps its inner blanks, and reaches the one file it names.
    EXPECT_EQ(c.files[0].masks, (std::vector<std::string>{"Time: +[0-9.]+ s"}));
    EXPECT_TRUE(c.files[1].masks.empty());
    EXPECT_EQ(c.files[4].record, 302);
    // The parser refuses record=0, so a 0 here means that the statement gave no record.
    EXPECT_EQ(c.files[5].record, 0);
}

// Each text holds one mistake, and the whole message is compared, so that a change of wording in
// the parser must be made here too.
TEST(CaseFileTest, MistakesRefusedWithTheirLine) {
    const std::string good = "run veldra run\nabsolute 0\nrelative 0\n";
    struct Bad {
        std::string text;
        std::string error;
    };
    const Bad cases[] = {
        {"absolute 0\nrelative 0\n", "no run statement"},
        {"run veldra run\nabsolute 0\n", "the case states no absolute or no relative tolerance"},
        {good + "run\n", "line 4: run names no program"},
        {good + "status -1\n", "line 4: status takes one exit status 0 to 255"},
        {good + "status one\n", "line 4: status takes one exit status 0 to 255"},
        {good + "absolute -1e-6\n", "line 4: absolute takes one number 0 or more"},
        {good + "relative nan\n", "line 4: relative takes one number 0 or more"},
        {good + "project /tmp\n", "line 4: project takes one folder relative to the case folder"},
        {good + "overlay ../other\n", "line 4: overlay takes one folder inside the case folder"},
        {good + "text ../outside.txt\n", "line 4: text takes a file name inside the project folder"},
        {good + "dbf /etc/passwd\n", "line 4: dbf takes a file name inside the project folder"},
        {good + "text a.txt\ntext a.txt\n", "line 5: a.txt is compared twice"},
        {good + "array a.bin tolerance=1\n", "line 4: \"tolerance=1\" is not absolute=x or relative=y"},
        {good + "array a.bin absolute=x\n", "line 4: \"absolute=x\" is not absolute=x or relative=y"},
        {good + "mask a.txt\n", "line 4: mask takes a file name and an expression"},
        {good + "reals a.hra record=0\n", "line 4: record takes the number of values of a record, 1 or more"},
        {good + "array a.bin record=3\n", "line 4: \"record=3\" is not absolute=x or relative=y"},
        {good + "doubles a.bil rows=3\n", "line 4: \"rows=3\" is not absolute=x or relative=y or record=n"},
        {good + "text a.txt\nmask a.txt [0-9\n", "line 5: \"[0-9\" is not a regular expression"},
        {good + "dbf a.dbf\nmask a.dbf x\n", "mask names a.dbf, which is no text file of the case"},
        {good + "compare a.txt\n", "line 4: unknown statement \"compare\""},
    };
    for (const auto& bad : cases) {
        Case c;
        std::string error;
        // Not fatal, so that one wrong message does not hide the cases after it; the text printed
        // tells which one failed.
        EXPECT_FALSE(parseCase(bad.text, c, error)) << bad.text;
        EXPECT_EQ(error, bad.error) << bad.text;
    }
}

}  // namespace
