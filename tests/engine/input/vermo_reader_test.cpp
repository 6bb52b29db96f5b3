// The parameter table of the soil-water-balance recharge method: the rows
// of each recharge class in "gwverm" and the pointers of "gwvert", the
// times, codes and factors of a row, and the rows and tables that are
// warned about or refused (each warning naming what it refuses).
#include <cstring>
#include <string>
#include <vector>

#include "engine/input/build_input.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "transport_fixture.h"
#include "foundation/base/utilit90.h"

namespace {

using projecttest::writeTable;

constexpr float kDay = 86400.0f;

const std::vector<dbtest::Field> kFields = {{"IGWF", 'N', 4},   {"ZEIT", 'N', 8, 1}, {"BART1", 'C', 6},
                                            {"BART2", 'C', 6},  {"NART", 'N', 3},    {"RDF", 'N', 6, 1},
                                            {"GWQUER", 'N', 8, 1}, {"COM", 'C', 10}};

std::vector<std::string> row(int igwf, const std::string& zeit, const std::string& bart1 = "Sl2",
                             const std::string& bart2 = "mS", const std::string& nart = "2",
                             const std::string& rdf = "0", const std::string& gwquer = "150",
                             const std::string& com = "") {
    return {std::to_string(igwf), zeit, bart1, bart2, nart, rdf, gwquer, com};
}

class VermoTable : public TransportFixture {
  protected:
    void SetUp() override {
        TransportFixture::SetUp();
        MODEL_TIME.timeUnit = 4;  // days
        MODEL_TIME.startTime = 10.0 * kDay;
        RUN.control.groundwaterFunctions = 2;
    }
    int32_t readTable(const std::vector<std::vector<std::string>>& rows,
                      const std::vector<dbtest::Field>& fields = kFields) {
        writeTable(data("demoverm.dbf"), fields, rows);
        return read(READVERM, "#vermo", "demoverm.dbf", 0);
    }
    // Row r (1-based) of "gwverm" as its six words.
    static std::vector<int32_t> words(int32_t r) {
        const std::vector<float> all = reals("gwverm");
        std::vector<int32_t> w(6);
        std::memcpy(w.data(), &all[6 * static_cast<size_t>(r - 1)], 24);
        return w;
    }
    static float real(int32_t word) {
        float v = 0.0f;
        std::memcpy(&v, &word, 4);
        return v;
    }
    static int32_t code(const std::string& text) {
        std::array<int32_t, 1> w{};
        MOVCTI(FIXEDTEXT::fit(text, 4), w, 4);
        return w[0];
    }
};

TEST_F(VermoTable, RowsOfEachClassInTimeOrder) {
    ASSERT_EQ(readTable({row(1, "12", "Sl2", "mS", "2", "25", "150"), row(1, "40", "Ss", "", "99", "0", "80"),
                         row(9, "0", "Ss", "", "1", "0", "1", "MUSTER"), row(2, "0", "Hnz5", "fS", "0", "100", "0"),
                         row(2, "20"), row(2, "30", "Sl2", "mS", "2", "99.5", "150")}),
              0)
        << output();
    EXPECT_EQ(integers("gwvert"), (std::vector<int32_t>{1, 2, 3, 3}));
    ASSERT_EQ(reals("gwverm").size(), 5u * 6);
    // The first row of a class starts no later than the simulation start.
    EXPECT_EQ(real(words(1)[0]), 10.0f * kDay);
    EXPECT_EQ(words(1)[1], code("Sl2"));
    EXPECT_EQ(words(1)[2], code("mS"));
    EXPECT_EQ(words(1)[3], 2);
    EXPECT_EQ(real(words(1)[4]), 0.75f);
    EXPECT_EQ(real(words(1)[5]), 150.0f);
    // A blank lower soil is the upper one; rdf 0 leaves the factor 1.
    EXPECT_EQ(real(words(2)[0]), 40.0f * kDay);
    EXPECT_EQ(words(2)[2], code("Ss"));
    EXPECT_EQ(words(2)[3], 99);
    EXPECT_EQ(real(words(2)[4]), 1.0f);
    EXPECT_EQ(real(words(3)[0]), 0.0f);  // before the start: its own time
    EXPECT_EQ(words(3)[1], code("Hnz5"));
    // rdf 100 and 99.5 leave a factor below 0.01: 0.
    EXPECT_EQ(real(words(3)[4]), 0.0f);
    EXPECT_EQ(real(words(5)[4]), 0.0f);
    EXPECT_EQ(inputWarningCount(), 0);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
}

TEST_F(VermoTable, ARowEarlierThanTheOneBeforeIsSkipped) {
    ASSERT_EQ(readTable({row(1, "20", "Ss"), row(1, "15", "mS"), row(1, "25", "fS")}), 0) << output();
    EXPECT_EQ(integers("gwvert"), (std::vector<int32_t>{1, 2, 0, 0}));
    EXPECT_EQ(words(2)[1], code("fS"));
}

TEST_F(VermoTable, AClassThatComesBackFormsASecondGroup) {
    ASSERT_EQ(readTable({row(1, "0"), row(2, "0"), row(1, "50", "Ss")}), 0) << output();
    EXPECT_EQ(integers("gwvert"), (std::vector<int32_t>{3, 1, 2, 1}));
    EXPECT_EQ(reals("gwverm").size(), 3u * 6);
    EXPECT_EQ(words(3)[1], code("Ss"));
}

TEST_F(VermoTable, RowsThatAreWarnedAbout) {
    struct Case {
        const char* what;
        std::vector<std::string> bad;
        const char* message;
        size_t rows;  // rows of "gwverm" afterwards (the good row and the bad one when kept)
        const char* field;    // named with the record
        const char* allowed;  // what it allows
    };
    const Case cases[] = {
        {"unknown upper soil", row(1, "5", "Xx"), "Soil type Xx   is unknown.", 2, "field BART1:",
         "Allowed: a code of the soil class table (Ss, fS, mS, Sl2, Ls2, Lu, Tu3, Hhz1, ...)."},
        {"unknown lower soil", row(1, "5", "Ss", "mss"), "Soil type mss  is unknown.", 2, "field BART2:",
         "Allowed: a code of the soil class table"},
        {"unknown land use", row(1, "5", "Ss", "", "7"), "Land use    7 is unknown.", 2, "field NART:",
         "Allowed: 0 to 6, 98 or 99."},
        {"class 0", row(0, "5"), "IGWF class     0 is unknown.", 1, "field IGWF:", "Allowed: 1 to 2."},
        {"class beyond the classes", row(3, "5"), "IGWF class     3 is unknown.", 1, "field IGWF:", "Allowed: 1 to 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetInputWarnings();
        EXPECT_EQ(readTable({row(2, "0"), c.bad}), -1) << output();
        EXPECT_EQ(occurrences(c.message), 1u) << output();
        EXPECT_EQ(occurrences("Record:"), 1u);
        EXPECT_EQ(occurrences(c.field), 1u) << output();
        EXPECT_EQ(occurrences(c.allowed), 1u) << output();
        EXPECT_EQ(reals("gwverm").size(), c.rows * 6);
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
        int32_t status = 0;
        MEMDEL(MEMNR("gwverm"), status);
    }
    // A blank lower soil takes the upper one: an unknown upper soil is
    // warned about once, in the field that holds it.
    console_.clear();
    EXPECT_EQ(readTable({row(1, "0", "Qq", "")}), -1);
    EXPECT_EQ(occurrences("Soil type Qq   is unknown."), 1u) << output();
    EXPECT_EQ(occurrences("field BART1:"), 1u) << output();
    EXPECT_EQ(occurrences("field BART2"), 0u) << output();
}

TEST_F(VermoTable, ManyRowsOfOneClass) {
    std::vector<std::vector<std::string>> rows;
    for (int k = 0; k < 251; ++k) rows.push_back(row(1, std::to_string(k), k == 250 ? "Ss" : "Sl2"));
    EXPECT_EQ(readTable(rows), -1);
    EXPECT_EQ(occurrences("Too many time-dependent values were found."), 1u) << output();
    // The 251st row starts the group again.
    EXPECT_EQ(integers("gwvert"), (std::vector<int32_t>{1, 1, 0, 0}));
    EXPECT_EQ(words(1)[1], code("Ss"));
}

TEST_F(VermoTable, TablesWithoutRows) {
    EXPECT_EQ(readTable({row(1, "0", "Sl2", "", "2", "0", "150", "Muster")}), -1);
    EXPECT_EQ(occurrences("Line in the groundwater function is incorrect."), 1u) << output();
    EXPECT_EQ(integers("gwvert"), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_TRUE(reals("gwverm").empty());
    // A class count outside 1 to 999: nothing is defined.
    for (int32_t n : {0, 1000}) {
        SCOPED_TRACE(n);
        int32_t status = 0;
        MEMDEL(MEMNR("gwvert"), status);
        RUN.control.groundwaterFunctions = n;
        EXPECT_EQ(readTable({row(1, "0")}), -1);
        EXPECT_EQ(occurrences("The number of Vermo data is incorrect."), 1u) << output();
        EXPECT_EQ(traceback(), "READVERM|");
        EXPECT_EQ(MEMNR("gwvert"), 0);
    }
}

// Without a recharge class table ("#gwfi") the classes are those of the
// terrain table: its highest class (2 here) bounds the rows read.
TEST_F(VermoTable, TheClassesOfTheTerrainTableWithoutAClassTable) {
    RUN.control.groundwaterFunctions = 0;
    BUILD_INPUT.highestRechargeFunction = 2;
    ASSERT_EQ(readTable({row(1, "0"), row(2, "0", "Ss", "Ss")}), 0) << output();
    EXPECT_EQ(occurrences("The number of Vermo data is incorrect."), 0u) << output();
    EXPECT_EQ(integers("gwvert"), (std::vector<int32_t>{1, 1, 2, 1}));
    EXPECT_EQ(words(2)[1], code("Ss"));
    // Neither table: no classes.
    int32_t status = 0;
    MEMDEL(MEMNR("gwvert"), status);
    MEMDEL(MEMNR("gwverm"), status);
    BUILD_INPUT.highestRechargeFunction = 0;
    EXPECT_EQ(readTable({row(1, "0")}), -1);
    EXPECT_EQ(occurrences("The number of Vermo data is incorrect."), 1u) << output();
    // A terrain table whose rows were all refused has told why no cell has
    // a class: nothing more is said, and nothing is defined.
    console_.clear();
    BUILD_INPUT.terrainRefused = true;
    EXPECT_EQ(readTable({row(1, "0")}), -1);
    EXPECT_EQ(output().find("Message  902"), std::string::npos) << output();
    EXPECT_EQ(MEMNR("gwvert"), 0);
}

TEST_F(VermoTable, CalendarDates) {
    MODEL_TIME.timeUnit = 6;
    MODEL_TIME.startTime = 0.0;
    std::string reference = "01.01.2021";
    GEODAD(reference, MODEL_REFERENCE_DATE, 1);
    const std::vector<dbtest::Field> fields = {{"IGWF", 'N', 4}, {"DATUM", 'D', 8},  {"BART1", 'C', 6},
                                               {"BART2", 'C', 6}, {"NART", 'N', 3},   {"RDF", 'N', 6, 1},
                                               {"GWQUER", 'N', 8, 1}, {"COM", 'C', 10}};
    ASSERT_EQ(readTable({row(1, ""), row(1, "20210301")}, fields), 0) << output();
    EXPECT_EQ(real(words(1)[0]), 0.0f);  // blank: the simulation start
    EXPECT_EQ(real(words(2)[0]), 59.0f * kDay);
}

TEST_F(VermoTable, AMissingFieldEndsTheReader) {
    std::vector<dbtest::Field> fields = kFields;
    fields.erase(fields.begin() + 6);  // no "gwquer"
    std::vector<std::string> r = row(1, "0");
    r.erase(r.begin() + 6);
    EXPECT_GT(readTable({r}, fields), 0);
    EXPECT_EQ(traceback().substr(traceback().size() - 9), "READVERM|");
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
}

}  // namespace
