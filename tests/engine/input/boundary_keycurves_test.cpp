// Key curves of river elements: the points of each curve with their origin
// point and units, the links in "geoflu", curves of elements that occur
// twice, partial models, and every message.
#include "tests/support/boundary_fixture.h"
#include "tests/support/cell_place.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"

namespace {

using boundarytest::RastRow;

// River elements ra1 (1, 2) and ra2 (3), a fixed head (4), the reaches.
std::vector<RastRow> boundaries() {
    return {
        {.name = "ra1", .mg = "0", .art = "f", .steu = "q"},
        {.name = "ra1", .is = "1", .jz = "1", .mg = "1", .art = "f", .d_r = "1", .fl = "1"},
        {.name = "ra1", .is = "2", .jz = "1", .mg = "1", .art = "f", .d_r = "1", .fl = "1"},
        {.name = "ra2", .mg = "0", .art = "f", .steu = "q"},
        {.name = "ra2", .is = "3", .jz = "1", .mg = "1", .art = "f", .d_r = "1", .fl = "1"},
        {.name = "lft", .is = "1", .jz = "4", .mg = "1", .art = "1"},
    };
}

// A row: name, lupe, is, jz, mg, q, qexp, w, ausufer, com.
using CurveRow = std::vector<std::string>;

class KeyCurvesTest : public boundarytest::BoundaryFixture {
  protected:
    void SetUp() override {
        BoundaryFixture::SetUp();
        ASSERT_EQ(readRast(boundaries(), false), 0) << output();
        console_.clear();
    }
    int32_t readKeyc(const std::vector<CurveRow>& rows) {
        projecttest::writeTable(data("demokeyc.dbf"),
                                {{"NAME", 'C', 12},
                                 {"LUPE", 'C', 2},
                                 {"IS", 'N', 4},
                                 {"JZ", 'N', 4},
                                 {"MG", 'N', 3},
                                 {"Q", 'N', 12, 4},
                                 {"QEXP", 'N', 4},
                                 {"W", 'N', 10, 3},
                                 {"AUSUFER", 'N', 8, 2},
                                 {"COM", 'C', 10}},
                                rows);
        int32_t slot = entry("#schlue", "demokeyc.dbf", false, 2);
        int64_t placeholder = 0;
        int32_t status = 0;
        READKEYC(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, slot,
                 std::span<std::byte>(reinterpret_cast<std::byte*>(&placeholder), 8), status);
        return status;
    }
    // Points and first position of the curve of river element e.
    static std::pair<int32_t, int32_t> curveOf(int32_t e) {
        const std::vector<float> flu = reals("geoflu");
        int32_t n = 0, p = 0;
        std::memcpy(&n, &flu[static_cast<size_t>(6 * (e - 1) + 2)], 4);
        std::memcpy(&p, &flu[static_cast<size_t>(6 * (e - 1) + 3)], 4);
        return {n, p};
    }
};

TEST_F(KeyCurvesTest, CurvesOfTheRiverElements) {
    MODEL_TIME.flowUnit = 4;
    ASSERT_EQ(readKeyc({{"ra1", "", "1", "1", "1", "432000", "", "0.5", "", ""},
                        {"ra1", "", "2", "1", "1", "2", "3", "1", "1.5", ""},
                        {"ra1", "", "2", "1", "1", "3", "3", "2", "2", ""},
                        {"ra1", "", "2", "1", "1", "9", "9", "9", "9", "muster"},
                        {"ra2", "", "3", "1", "1", "0", "", "0", "", ""},
                        {"ra2", "", "3", "1", "1", "86400", "", "0.4", "", ""}}),
              0)
        << output();
    EXPECT_EQ(curveOf(1), std::make_pair(2, 1));
    EXPECT_EQ(curveOf(2), std::make_pair(3, 3));
    // A curve that starts at discharge 0 gets no origin point.
    EXPECT_EQ(curveOf(3), std::make_pair(2, 6));
    const std::vector<float> q = reals("keycq"), w = reals("keycw"), a = reals("keyca");
    ASSERT_EQ(q.size(), 7u);
    EXPECT_EQ(w.size(), 7u);
    EXPECT_FLOAT_EQ(q[0], 0.0f);
    EXPECT_FLOAT_EQ(q[1], 5.0f);
    EXPECT_FLOAT_EQ(w[1], 0.5f);
    EXPECT_FLOAT_EQ(a[1], 1.0f);  // no overbank value: 1
    EXPECT_FLOAT_EQ(q[3], 2000.0f / 86400.0f);
    EXPECT_FLOAT_EQ(a[2], 1.5f);  // the origin takes the first row's overbank value
    EXPECT_FLOAT_EQ(q[6], 1.0f);
}

TEST_F(KeyCurvesTest, AnElementGivenTwiceIsRefused) {
    // A second block of an element would replace its curve without a word:
    // it is refused, naming its first record, the element and the block
    // that gave the curve. The element keeps its first curve.
    EXPECT_EQ(readKeyc({{"ra1", "", "1", "1", "1", "1", "", "1", "", ""},
                        {"ra1", "", "2", "1", "1", "1", "", "1", "", ""},
                        {"ra1", "", "1", "1", "1", "2", "", "1", "", ""},
                        {"ra1", "", "1", "1", "1", "3", "", "2", "", ""}}),
              -1);
    EXPECT_EQ(curveOf(1), std::make_pair(2, 1));
    EXPECT_EQ(curveOf(2), std::make_pair(2, 3));
    EXPECT_EQ(reals("keycq").size(), 4u);
    EXPECT_EQ(occurrences("has a key curve already"), 1u) << output();
    EXPECT_NE(output().find("Table demokeyc.dbf, record 3, field NAME:"), std::string::npos) << output();
    EXPECT_NE(output().find("The river element ra1   1  1 1 has a key curve already"), std::string::npos);
    EXPECT_NE(output().find("the block of record      1"), std::string::npos);
}

TEST_F(KeyCurvesTest, PartialModelTakesAnElementsOwnBlockAfterAMovedOne) {
    // The curve of ra2 7 1 1, outside the section, goes to ra2's element
    // 3 1 1; the element's own block later replaces it, as it always has:
    // only blocks that name their element count as given twice.
    MODEL_SECTION.subModel = true;
    ASSERT_EQ(readKeyc({{"ra2", "", "7", "1", "1", "1", "", "1", "", ""},
                        {"ra1", "", "2", "1", "1", "1", "", "1", "", ""},
                        {"ra2", "", "3", "1", "1", "2", "", "1", "", ""}}),
              0)
        << output();
    EXPECT_EQ(curveOf(3), std::make_pair(2, 5));
    EXPECT_EQ(occurrences("has a key curve already"), 0u);
}

TEST_F(KeyCurvesTest, CurvesOfAnyLengthAreKeptWhole) {
    // Three curves of 150 points: the arrays hold all 453 points (with the
    // origin points), far beyond a first size of 100 doubled once.
    std::vector<CurveRow> rows;
    for (const char* is : {"1", "2"})
        for (int p = 1; p <= 150; ++p)
            rows.push_back({"ra1", "", is, "1", "1", std::to_string(p), "", std::to_string(p), "", ""});
    for (int p = 1; p <= 150; ++p)
        rows.push_back({"ra2", "", "3", "1", "1", std::to_string(p), "", std::to_string(p), "", ""});
    ASSERT_EQ(readKeyc(rows), 0) << output();
    const std::vector<float> q = reals("keycq");
    ASSERT_EQ(q.size(), 453u);
    EXPECT_EQ(curveOf(3), std::make_pair(151, 303));
    EXPECT_FLOAT_EQ(q[302], 0.0f);
    EXPECT_FLOAT_EQ(q.back(), 150.0f);
}

TEST_F(KeyCurvesTest, RowsThatCannotBeUsedAddNoPoint) {
    // Within a curve a row with an unknown magnifier code is left out; the
    // curve goes on.
    EXPECT_EQ(readKeyc({{"ra1", "", "1", "1", "1", "1", "", "1", "", ""},
                        {"ra1", "?", "1", "1", "1", "5", "", "5", "", ""},
                        {"ra1", "", "1", "1", "1", "2", "", "2", "", ""}}),
              -1);
    EXPECT_EQ(occurrences("Line in relationship key curve is incorrect."), 1u);
    EXPECT_EQ(occurrences("Q-sequence is not increasing"), 0u);
    EXPECT_EQ(reals("keycq"), (std::vector<float>{0.0f, 1.0f, 2.0f}));
}

TEST_F(KeyCurvesTest, PartialModelMovesACurveToTheRiverInside) {
    MODEL_SECTION.subModel = true;
    ASSERT_EQ(readKeyc({{"ra2", "", "7", "1", "1", "1", "", "1", "", ""},
                        {"ra1", "", "2", "1", "1", "1", "", "1", "", ""},
                        {"ra1", "", "9", "1", "1", "2", "", "1", "", ""},
                        {"xyz", "", "9", "1", "1", "2", "", "1", "", ""}}),
              0)
        << output();
    // ra2 7 1 1 lies outside: its curve goes to ra2's element 3; the curve of
    // ra1 9 1 1 follows one of its own river and is passed over.
    EXPECT_EQ(curveOf(3), std::make_pair(2, 1));
    EXPECT_EQ(curveOf(2), std::make_pair(2, 3));
    EXPECT_EQ(curveOf(1), std::make_pair(0, 0));
    EXPECT_EQ(reals("keycq").size(), 4u);
}

TEST_F(KeyCurvesTest, Messages) {
    struct Case {
        const char* what;
        std::vector<CurveRow> rows;
        const char* text;
    };
    const Case cases[] = {
        {"unknown name",
         {{"zzz", "", "1", "1", "1", "1", "", "1", "", ""}},
         "was not found."},
        {"no river element",
         {{"lft", "", "1", "4", "1", "1", "", "1", "", ""}},
         "not a river section."},
        {"unknown magnifier code",
         {{"ra1", "?", "1", "1", "1", "1", "", "1", "", ""}},
         "Line in relationship key curve is incorrect."},
        {"one point", {{"ra1", "", "1", "1", "1", "0", "", "1", "", ""}}, "     1 values were found."},
        {"equal discharges",
         {{"ra1", "", "1", "1", "1", "1", "", "1", "", ""}, {"ra1", "", "1", "1", "1", "1", "", "2", "", ""}},
         "Q-sequence is not increasing monotonously."},
        {"negative first discharge",
         {{"ra1", "", "1", "1", "1", "-1", "", "1", "", ""}},
         "Q-sequence is not increasing monotonously."},
        {"falling depth",
         {{"ra1", "", "1", "1", "1", "1", "", "2", "", ""}, {"ra1", "", "1", "1", "1", "2", "", "1", "", ""}},
         "Depth sequence is not increasing monotonously."},
        {"falling overbank values",
         {{"ra1", "", "1", "1", "1", "1", "", "1", "3", ""},
          {"ra1", "", "1", "1", "1", "2", "", "1", "2", ""}},
         "Data sequence for riverstages bursting there banks is not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        EXPECT_EQ(readKeyc(c.rows), -1);
        EXPECT_NE(output().find(c.text), std::string::npos) << output();
        // The boundary that is no river element is named by its row's name
        // and its cell in words: column 1, row 4, layer 1.
        if (std::string(c.what) == "no river element")
            expectPlace(output(), R"(The boundary condition lft\s+in)", {1, 4, 1}, false);
        if (std::string(c.what) == "unknown name") expectPlace(output(), R"(Name zzz\s+in)", {1, 1, 1}, false);
    }
}

TEST_F(KeyCurvesTest, WithoutRiversTheTableIsNotRead) {
    TearDown();
    InputFixture::SetUp();
    MODEL_SPOOL.dataFolder = (project_ / "data").string();
    MODEL_SPOOL.codeForm = 1;
    setGrid(10, 8, 2);
    ASSERT_EQ(readRast({{.name = "lft", .is = "1", .jz = "4", .mg = "1", .art = "1"}}, false), 0);
    entry("#schlue", "missing.dbf", false, 2);
    int32_t slot = 2;
    int64_t placeholder = 0;
    int32_t status = 0;
    READKEYC(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, slot,
             std::span<std::byte>(reinterpret_cast<std::byte*>(&placeholder), 8), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(MEMNR("keycq"), 0);
}

}  // namespace
