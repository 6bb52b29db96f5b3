// The duplicate dialogue: the groups of a table answered by script in the
// modal dialog (rows toggled in the list and by number, Next, Stop, 0 and
// Escape), the marks written into del or art and read back by shapelib,
// the saved triangulation removed only after the write, the columns of the
// rows at their places, the group limit, and the failures that leave the
// table as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/base/fixedtext.h"
#include "toolbox/tools/measured/geodoubd.h"
#include "toolbox/tools/measured/orvantie.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

const std::vector<dbtest::Field> kPoints = {{"PUNKT", 'N', 5}, {"X", 'N', 11, 3}, {"Y", 'N', 11, 3},
                                             {"Z", 'N', 7, 3},  {"ZEXP", 'N', 3},   {"PNAME", 'C', 16},
                                             {"SYM", 'N', 2},   {"COL", 'N', 2},    {"ART", 'C', 1},
                                             {"DEL", 'C', 1},   {"COM", 'C', 10}};
constexpr int32_t kRows = 20, kNumber = 40, kStop = 3;

std::vector<std::string> point(int number, const std::string& x, const std::string& y, const std::string& z = "1",
                               const std::string& del = "", const std::string& com = "",
                               const std::string& zexp = "") {
    return {std::to_string(number), x, y, z, zexp, "p" + std::to_string(number), "", "", "", del, com};
}

class DuplicateDialogue : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        table_ = folder_ / "database" / "points.dbf";
        fs::create_directories(projectFolder("geoout") / "result");
        tri_ = projectFolder("geoout") / "result" / "points.tri";
        std::ofstream(tri_) << "2\n";
    }
    int32_t run(int32_t capacity = 100) {
        DuplicatePoints p;
        int32_t status = -1;
        GEODOUBD(table_.string(), p, capacity, status);
        points_ = p;
        return status;
    }
    std::string marks(const char* field = "del") const {
        std::string m;
        for (const auto& r : tooltables::readWithShapelib(table_)) m += r.at(field).empty() ? "." : r.at(field);
        return m;
    }
    // The rows of the open dialog when the script comes to this step.
    void rowsNow(std::vector<std::string>& into) {
        look([this, &into] {
            ASSERT_NE(window().openNow, nullptr);
            into = window().openNow->items(kRows);
        });
    }
    fs::path table_, tri_;
    DuplicatePoints points_;
};

// Two groups: 1 and 2 are 0.05 apart, 3, 4 and 5 within 1 of each other
// (3 the centre of 4 and 5, then 4 the centre of 5), 6 far away.
const std::vector<std::vector<std::string>> kTwoGroups = {
    point(1, "100", "100"),  point(2, "100.05", "100"), point(3, "500", "500"),
    point(4, "500.5", "500"), point(5, "500.4", "500.3"), point(6, "900", "900")};

TEST_F(DuplicateDialogue, ScriptedGroupsMarkTheChosenRecords) {
    // Point 1 with a symbol and a colour, the others with both left blank.
    std::vector<std::vector<std::string>> rows = kTwoGroups;
    rows[0][6] = "3";
    rows[0][7] = "12";
    tooltables::writeTable(table_, kPoints, rows);
    type(1002, "1");
    ok();
    std::vector<std::string> first, firstAgain, second, third;
    rowsNow(first);
    type(kNumber, "2");  // the second row of the first group: point 2
    rowsNow(firstAgain);
    ok();                 // Next
    rowsNow(second);
    select(kRows, 3);     // point 5 chosen in the list
    ok();
    rowsNow(third);       // 4 with 5 (5 shows its mark)
    ok();
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(marks(), ".y..y.");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].substr(5, 1), " ");
    // Symbol and colour in columns 67-74: point 1's, and blank where the
    // table leaves them blank (not 0 0).
    ASSERT_GE(first[0].size(), 74u);
    EXPECT_EQ(first[0].substr(66, 8), "   3  12") << first[0];
    EXPECT_EQ(FIXEDTEXT::fit(first[1], 74).substr(66, 8), std::string(8, ' ')) << first[1];
    // The mark shown is the mark the table receives.
    ASSERT_EQ(firstAgain.size(), 2u);
    EXPECT_EQ(firstAgain[1].substr(5, 1), "y");
    EXPECT_EQ(second.size(), 3u);
    ASSERT_EQ(third.size(), 2u);
    EXPECT_EQ(FIXEDTEXT::trimLeft(third[0].substr(6, 7)), "4");
    EXPECT_EQ(third[1].substr(5, 1), "y");
    EXPECT_TRUE(boxShown("points.dbf saved"));
    // The triangulation of the old marks is gone with the write.
    EXPECT_FALSE(fs::exists(tri_));
}

// A table GDAL writes: its null symbols and colours are starred, shown
// blank like blank ones, and stay null when the marks are written back.
TEST_F(DuplicateDialogue, GdalsNullNumbersShowBlankAndStayNull) {
    const fs::path csv = folder_ / "tmp" / "nulls.csv";
    fs::create_directories(csv.parent_path());
    std::ofstream(csv) << "PUNKT,X,Y,Z,PNAME,SYM,COL,DEL\n"
                          "1,100,100,1,p1,3,12,\n"
                          "2,100.05,100,2,p2,,,\n"
                          "3,900,900,3,p3,,,\n";
    std::ofstream(folder_ / "tmp" / "nulls.csvt")
        << "Integer(5),Real(11.3),Real(11.3),Real(7.3),String(16),Integer(2),Integer(2),String(1)\n";
    fs::remove(table_);
    const std::string gdal[] = {"ogr2ogr", "-f", "ESRI Shapefile", table_.string(), csv.string()};
    int32_t code = -1;
    ASSERT_EQ(runAndWait(gdal, code), 0);
    ASSERT_EQ(code, 0);
    // GDAL stars the null numbers: point 2's SYM and COL are "****".
    ASSERT_NE(fileContent(table_).find("p2              ****"), std::string::npos);

    type(1002, "1");
    ok();
    std::vector<std::string> first;
    rowsNow(first);
    type(kNumber, "2");  // point 2 marked
    ok();
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(window().scriptDone());
    ASSERT_EQ(first.size(), 2u);
    ASSERT_GE(first[0].size(), 74u);
    EXPECT_EQ(first[0].substr(66, 8), "   3  12") << first[0];
    EXPECT_EQ(FIXEDTEXT::fit(first[1], 74).substr(66, 8), std::string(8, ' ')) << first[1];
    EXPECT_TRUE(boxShown("points.dbf saved"));

    // Read back by GDAL: the mark written, the nulls still null, point 1's
    // numbers kept.
    const auto rows = tooltables::readWithGdal(table_, folder_ / "tmp");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("sym"), "3");
    EXPECT_EQ(rows[0].at("col"), "12");
    EXPECT_EQ(rows[0].at("del"), "");
    for (size_t k : {1u, 2u}) {
        EXPECT_EQ(rows[k].at("sym"), "") << k;
        EXPECT_EQ(rows[k].at("col"), "") << k;
    }
    EXPECT_EQ(rows[1].at("del"), "y");
    EXPECT_EQ(rows[2].at("del"), "");
}

TEST_F(DuplicateDialogue, StoppingWaysAndAnswersReadAgain) {
    struct Case {
        const char* what;
        std::function<void()> script;
        const char* marks;
        bool written;
    };
    const Case cases[] = {
        {"two toggles cancel out, the table is written all the same",
         [this] {
             type(kNumber, "2");
             type(kNumber, "2");
             ok();
             ok();
             ok();
         },
         "......", true},
        {"0 stops and keeps the marks made so far",
         [this] {
             type(kNumber, "1");
             type(kNumber, "0");
         },
         "y.....", true},
        {"Stop stops", [this] {
             select(kRows, 2);
             press(kStop);
         },
         ".y....", true},
        {"Escape stops and keeps the marks", [this] {
             type(kNumber, "2");
             escape();
         },
         ".y....", true},
        {"05, a letter and a row beyond the group are read again", [this] {
             type(kNumber, "05");
             type(kNumber, "x");
             type(kNumber, "3");
             type(kNumber, "12");
             press(kStop);
         },
         "......", false},
        {"Next through every group without a toggle", [this] {
             ok();
             ok();
             ok();
         },
         "......", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen().boxes.clear();
        std::ofstream(tri_) << "2\n";
        tooltables::writeTable(table_, kPoints, kTwoGroups);
        const std::string before = fileContent(table_);
        type(1002, "1");
        ok();
        c.script();
        ASSERT_EQ(run(), 0);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(fs::exists(tri_), !c.written);
        if (!c.written) {
            EXPECT_EQ(fileContent(table_), before);
        }
    }
}

TEST_F(DuplicateDialogue, WhoJoinsAGroup) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        const char* radius;
        size_t groups;  // dialogs shown
    };
    const Case cases[] = {
        {"exactly r along the x axis does not join", {point(1, "100", "0"), point(2, "101", "0")}, "1", 0},
        {"just inside joins", {point(1, "100", "0"), point(2, "100.999", "0")}, "1", 1},
        {"inside the square, outside the circle", {point(1, "100", "0"), point(2, "100.8", "0.8")}, "1", 0},
        {"x = 0 and negative x are never shown", {point(1, "0", "0"), point(2, "0", "0.1"), point(3, "-1", "0")},
         "1", 0},
        {"deleted points take part", {point(1, "100", "0", "1", "y"), point(2, "100.5", "0")}, "1", 1},
        {"pattern rows are passed over",
         {point(1, "100", "0", "1", "", "muster"), point(2, "100.5", "0"), point(3, "300", "0")}, "1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tooltables::writeTable(table_, kPoints, c.rows);
        const size_t shownBefore = window().shownDialogs.size();
        const size_t boxesBefore = boxTexts().size();
        type(1002, c.radius);
        ok();
        for (size_t g = 0; g < c.groups; ++g) ok();
        ASSERT_EQ(run(), 0);
        EXPECT_TRUE(window().scriptDone());
        // The value dialog and one dialog per group.
        EXPECT_EQ(window().shownDialogs.size() - shownBefore, 1 + c.groups);
        // A search without a group says so, naming the radius and the table.
        const auto boxes = boxTexts();
        const size_t none = static_cast<size_t>(std::count_if(boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore),
                                                              boxes.end(), [](const std::string& b) {
                                                                  return b.find("No points lie closer together than") !=
                                                                             std::string::npos &&
                                                                         b.find(" 1.0") != std::string::npos &&
                                                                         b.find("points.dbf") != std::string::npos;
                                                              }));
        EXPECT_EQ(none, c.groups == 0 ? 1u : 0u) << ::testing::PrintToString(boxes);
    }
    // Cancel at the radius: no group, nothing written, nothing said.
    tooltables::writeTable(table_, kPoints, kTwoGroups);
    const std::string before = fileContent(table_);
    const size_t boxesBefore = boxTexts().size();
    cancel();
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(fileContent(table_), before);
    EXPECT_TRUE(fs::exists(tri_));
    EXPECT_EQ(boxTexts().size(), boxesBefore);
}

TEST_F(DuplicateDialogue, MoreThanTwentyPointsShowTheFirstTwenty) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 25; ++i) rows.push_back(point(i, std::to_string(100 + 0.01 * i), "0"));
    tooltables::writeTable(table_, kPoints, rows);
    type(1002, "1");
    ok();
    std::vector<std::string> shown;
    rowsNow(shown);
    press(kStop);
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(boxShown("More than 20 points inside the search radius found"));
    ASSERT_EQ(shown.size(), 20u);
    EXPECT_EQ(FIXEDTEXT::trimLeft(shown[19].substr(6, 7)), "20");
}

TEST_F(DuplicateDialogue, RowsHoldTheirColumns) {
    DuplicatePoints p;
    p.number = {7, 12345678};
    p.x = {100.0, 2500000.125};
    p.y = {0.0, 5600000.5};
    p.value = {10.5f, 1.0e38f};
    p.name = {FIXEDTEXT::fit("p1", 16), FIXEDTEXT::fit("Brunnen 3", 16)};
    p.deleted = {0, 0xFF};
    p.symbol = {10, 3};
    p.colour = {1, 12};
    p.kind = {' ', 'i'};
    p.extra1 = {FIXEDTEXT::fit("abc", 16), FIXEDTEXT::fit("0123456789abcdefXYZ", 16)};
    p.extra2 = {FIXEDTEXT::fit("zz", 16), std::string(16, ' ')};
    p.extra1Width = 5;
    // Columns 1-3 row, 6 mark, 7-13 number, 14-25 x, 26-37 y, 38-47
    // value, 50-65 name, 67-70 symbol, 71-74 colour, 77 kind, 79 on the
    // extra texts.
    const std::string a = duplicateRow(p, 1, 1);
    EXPECT_EQ(a.substr(0, 3), "  1");
    EXPECT_EQ(a.substr(3, 3), "   ");
    EXPECT_EQ(a.substr(6, 7), "      7");
    EXPECT_EQ(a.substr(13, 12), "     100.000");
    EXPECT_EQ(a.substr(25, 12), "       0.000");
    EXPECT_EQ(a.substr(37, 10), "    10.500");
    // A value three decimals do not hold to six significant digits takes
    // as many more as it needs, as far as they fit its 10 columns; a value
    // below 0.001 beyond them its exponent form.
    {
        DuplicatePoints q = p;
        struct Value {
            float v;
            const char* text;
        };
        const Value values[] = {{-2.5e-3f, "   -0.0025"}, {0.001f, "     0.001"}, {1.0f / 3.0f, "  0.333333"},
                                {-1.25e-7f, "-1.250E-07"}, {4.0e-6f, "  0.000004"}, {97.125f, "    97.125"}, {12345.5f, " 12345.500"}};
        for (const Value& v : values) {
            q.value[0] = v.v;
            EXPECT_EQ(duplicateRow(q, 1, 1).substr(37, 10), v.text) << v.v;
        }
    }
    EXPECT_EQ(a.substr(47, 2), "  ");
    EXPECT_EQ(a.substr(49, 16), "              p1");
    EXPECT_EQ(a.substr(66, 4), "  10");
    EXPECT_EQ(a.substr(70, 4), "   1");
    EXPECT_EQ(a.substr(76, 1), " ");
    EXPECT_EQ(a.substr(78), "abc   zz");  // asci1 shown 5 wide, a blank, asci2
    const std::string b = duplicateRow(p, 12, 2);
    EXPECT_EQ(b.substr(0, 3), " 12");
    EXPECT_EQ(b.substr(5, 1), "y");
    // 8 digits of the point number: whole after a blank, the row grows by
    // two columns.
    EXPECT_EQ(b.substr(6, 9), " 12345678");
    EXPECT_EQ(b.substr(15, 12), " 2500000.125");
    EXPECT_EQ(b.substr(27, 12), " 5600000.500");
    EXPECT_EQ(b.substr(39, 10), "**********");  // the missing value
    EXPECT_EQ(b.substr(51, 16), "       Brunnen 3");
    EXPECT_EQ(b.substr(68, 8), "   3  12");
    EXPECT_EQ(b.substr(78, 1), "i");
    EXPECT_EQ(b.substr(80), "01234");
    // With zexp in use the value takes 12 columns in general notation and
    // what follows moves right by 2.
    p.zexpUsed = true;
    struct Value {
        float v;
        const char* text;
    };
    const Value values[] = {{10.5f, "  10.500    "}, {0.12345f, " 0.12345    "}, {12345.0f, "  12345.    "},
                            {123456.0f, " 0.12346E+06"}, {0.05f, " 0.50000E-01"}, {-2.5f, " -2.5000    "}};
    for (const auto& v : values) {
        SCOPED_TRACE(v.text);
        p.value[0] = v.v;
        const std::string g = duplicateRow(p, 1, 1);
        EXPECT_EQ(g.substr(37, 12), v.text);
        EXPECT_EQ(g.substr(51, 16), "              p1");
        EXPECT_EQ(g.substr(79, 1), " ");
    }
    // The header: each heading ends in the column where its column ends in
    // the rows (1-based, as above; with zexp in use the value's fixed form
    // ends in 45 and what follows moves right by 2), "del" and "art"
    // centred over the marks in 6 and 77, the extra texts' heading after a
    // blank behind it, one column right of their first; the words those of
    // the language.
    struct Heading {
        const char* english;
        const char* german;
        size_t last, lastWithZexp;
    };
    const Heading headings[] = {{"Num", "Num", 3, 3},       {"del", "del", 7, 7},     {"point", "Punkt", 13, 13},
                                {"x", "x", 25, 25},         {"y", "y", 37, 37},       {"z", "z", 47, 45},
                                {"name", "Name", 65, 67},   {"sym", "Sym", 70, 72},   {"col", "Col", 74, 76},
                                {"art", "Art", 78, 80},     {"ascii", "ASCII", 84, 86}};
    p.value[0] = 10.5f;
    for (const int32_t language : {1, 0}) {
        INSTALL.language = language;
        for (const bool zexp : {false, true}) {
            p.zexpUsed = zexp;
            const std::string row = duplicateRow(p, 1, 1);
            for (const bool extras : {false, true}) {
                p.extras = extras;
                const std::string h = duplicateHeader(p);
                SCOPED_TRACE(h + " / " + row);
                size_t from = 0;
                for (const Heading& e : headings) {
                    const std::string word = language == 1 ? e.english : e.german;
                    const size_t at = h.find(word, from);
                    if (!extras && word == (language == 1 ? "ascii" : "ASCII")) {
                        EXPECT_EQ(at, std::string::npos);
                        continue;
                    }
                    ASSERT_NE(at, std::string::npos) << word;
                    EXPECT_EQ(at + word.size(), zexp ? e.lastWithZexp : e.last) << word;
                    EXPECT_EQ(at == 0 ? ' ' : h[at - 1], ' ') << word;
                    from = at + word.size();
                }
                // Under the last characters of the number columns stand the
                // row's digits: 1, 7, 100.000, 0.000, 10.500, p1, 10, 1.
                for (const size_t c : {size_t{3}, size_t{13}, size_t{25}, size_t{37}, zexp ? size_t{45} : size_t{47},
                                       zexp ? size_t{67} : size_t{65}, zexp ? size_t{72} : size_t{70},
                                       zexp ? size_t{76} : size_t{74}})
                    EXPECT_NE(row[c - 1], ' ') << c;
                // The extra text begins one column before its heading.
                if (extras) {
                    EXPECT_EQ(row.substr((zexp ? 81 : 79) - 1, 4), "abc ");
                }
            }
        }
    }
    INSTALL.language = 1;
}

TEST_F(DuplicateDialogue, ArtTakesTheMarksWithoutDel) {
    std::vector<dbtest::Field> noDel = kPoints;
    noDel.erase(noDel.begin() + 9);
    std::vector<std::vector<std::string>> rows;
    for (auto r : kTwoGroups) {
        r.erase(r.begin() + 9);
        rows.push_back(r);
    }
    rows[0][8] = "i";
    tooltables::writeTable(table_, noDel, rows);
    type(1002, "1");
    ok();
    type(kNumber, "2");
    press(kStop);
    ASSERT_EQ(run(), 0);
    // The first record's kind letter becomes a blank: the mark field.
    EXPECT_EQ(marks("art"), ".y....");
}

TEST_F(DuplicateDialogue, FailuresLeaveTheTable) {
    struct Case {
        const char* what;
        int32_t field;  // index in kPoints whose width changes, -1 none
        int width;
        std::vector<std::vector<std::string>> rows;
        int32_t capacity;
        const char* message;
    };
    const Case cases[] = {
        // The message names the field, its width and the widths taken.
        {"z 8 wide", 3, 8, kTwoGroups, 100, "The field Z is 8 characters wide, where this"},
        {"zexp 2 wide", 4, 2, kTwoGroups, 100, "The field ZEXP is 2 characters wide, where this"},
        {"sym 3 wide", 6, 3, kTwoGroups, 100, "The field SYM is 3 characters wide, where this"},
        {"more points than the capacity", -1, 0, kTwoGroups, 5, "Insufficient memory"},
        {"a record that cannot be decoded", -1, 0, {point(1, "1x0", "0")}, 100, "I/O-error during read:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<dbtest::Field> fields = kPoints;
        if (c.field >= 0) fields[static_cast<size_t>(c.field)].width = c.width;
        tooltables::writeTable(table_, fields, c.rows);
        const std::string before = fileContent(table_);
        screen().boxes.clear();
        TLV::CATCLS();
        EXPECT_EQ(run(c.capacity), 1);
        EXPECT_TRUE(boxShown(c.message)) << ::testing::PrintToString(boxTexts());
        EXPECT_EQ(traceback(), std::vector<std::string>{"geodoubd"});
        EXPECT_EQ(fileContent(table_), before);
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
        EXPECT_TRUE(fs::exists(tri_));
    }
    // zexp 3 wide beside a z 6 wide.
    std::vector<dbtest::Field> fields = kPoints;
    fields[3].width = 6;
    tooltables::writeTable(table_, fields, kTwoGroups);
    TLV::CATCLS();
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxShown("The field ZEXP is 3 characters wide, where this"))
        << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("action takes 3 (with Z of 7)")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("points.dbf"));
    // The same in German, the widths taken in German words.
    INSTALL.language = 2;
    screen().boxes.clear();
    TLV::CATCLS();
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxShown("Das Feld ZEXP ist 3 Zeichen breit, diese Aktion")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("nimmt 3 (bei Z-Breite 7) Zeichen:")) << ::testing::PrintToString(boxTexts());
    INSTALL.language = 1;
}

TEST_F(DuplicateDialogue, ATableChangedDuringTheDialogueIsNotOverwritten) {
    tooltables::writeTable(table_, kPoints, kTwoGroups);
    type(1002, "1");
    ok();
    type(kNumber, "2");
    // Another program renumbers the table's records meanwhile.
    std::vector<std::vector<std::string>> other = kTwoGroups;
    other[3][0] = "44";
    look([&] { tooltables::writeTable(table_, kPoints, other); });
    press(kStop);
    const std::string rewritten = [&] {
        tooltables::writeTable(fs::path(table_).replace_extension("tmp"), kPoints, other);
        return fileContent(fs::path(table_).replace_extension("tmp"));
    }();
    TLV::CATCLS();
    EXPECT_EQ(run(), 1);
    // Said as such, with the table.
    EXPECT_TRUE(boxShown("Error: Another program has changed the table since it was read;")) << boxTexts().back();
    EXPECT_TRUE(boxShown(fs::path(table_).filename().string())) << boxTexts().back();
    EXPECT_EQ(traceback(), std::vector<std::string>{"geodoubd"});
    EXPECT_EQ(fileContent(table_), rewritten);
    // The triangulation stays: nothing was written.
    EXPECT_TRUE(fs::exists(tri_));
}

}  // namespace

// Check duplicates from Orvantie's menu, the dialogue chosen: the marks
// reach the table and the menu comes back on the table read anew.
TEST_F(DuplicateDialogue, OrvantieOffersTheDialogue) {
    TLV::dialogHooks().affirm = nullptr;
    tooltables::writeTable(table_, kPoints, kTwoGroups);
    openStore(32);
    select(1079, 1);         // Check duplicates
    ok();
    screen().answer(true);   // in the dialogue
    type(1002, "1");
    ok();
    type(kNumber, "2");      // point 2 of the first group
    press(kStop);
    cancel();                // the menu again: leave
    std::vector<int64_t> a(100), b(100);
    const std::string file = table_.string();
    ToolArguments args{file, "", a, b, {}, {}, {}};
    int32_t status = -1;
    ORVANTIE(args, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    ASSERT_FALSE(screen().dialogs.empty());
    EXPECT_EQ(screen().dialogs[0].question, "Do you want to delete doublets in dialogue");
    EXPECT_EQ(marks(), ".y....");
}
