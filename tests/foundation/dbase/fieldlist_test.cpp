// A table's fields written once: the slots a list gives by name, the list
// built while running with its check of a name it does not hold, and reads
// of a real table through the slots a list gave.
#include <array>
#include <string>
#include <vector>

#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/fieldlist.h"
#include "tests/support/dbase_fixture.h"

namespace {

using TABLEFIELDS::Field;
using TABLEFIELDS::kInteger;
using TABLEFIELDS::kReal;
using TABLEFIELDS::kText;

constexpr TABLEFIELDS::List kWell{std::to_array<Field>(
    {{"name", kText, true}, {"is", kInteger, true}, {"q", kReal, true}, {"com", kText, false}})};
static_assert(kWell.slot("name") == 1 && kWell.slot("is") == 2 && kWell.slot("q") == 3 && kWell.slot("com") == 4);

// The same table with a field put into the middle of its list: the fields
// after it move with it.
constexpr TABLEFIELDS::List kWellWithLayer{std::to_array<Field>(
    {{"name", kText, true}, {"is", kInteger, true}, {"mg", kInteger, false}, {"q", kReal, true}, {"com", kText, false}})};
static_assert(kWellWithLayer.slot("mg") == 3 && kWellWithLayer.slot("q") == 4 && kWellWithLayer.slot("com") == 5);

// A shared part joined to the parts of a table keeps the order of its parts.
constexpr auto kCell = std::to_array<Field>({{"is", kInteger, true}, {"jz", kInteger, true}});
constexpr TABLEFIELDS::List kJoined{TABLEFIELDS::join(
    TABLEFIELDS::join(std::to_array<Field>({{"lupe", kText, true}}), kCell), std::to_array<Field>({{"com", kText, false}}))};
static_assert(kJoined.slot("lupe") == 1 && kJoined.slot("is") == 2 && kJoined.slot("jz") == 3 &&
              kJoined.slot("com") == 4);

using dbtest::record;
using dbtest::Table;

class FieldList : public dbtest::DbaseTest {
  protected:
    // The request entries filled from the fields in their order, as the
    // programs' requests fill them; gives their number.
    static int32_t request(const std::vector<Field>& fields) {
        int32_t k = 0;
        for (const Field& f : fields) {
            DBASE::Request& r = DBASE::REQUEST[static_cast<size_t>(++k)];
            r.name = std::string(f.name);
            r.type = f.type;
            r.required = f.required;
        }
        return k;
    }
    // A well table whose columns stand in another order than the lists'.
    std::string wellTable() {
        const std::vector<dbtest::Field> columns = {
            {"Q", 'N', 10, 3}, {"COM", 'C', 8}, {"MG", 'N', 3}, {"IS", 'N', 4}, {"NAME", 'C', 8}};
        Table t{columns, {record(columns, {"-12.5", "west", "3", "17", "B1"}),
                          record(columns, {"0.25", "", "1", "4", "B2"})}};
        const std::string file = path("wells.dbf");
        writeBytes(file, dbtest::tableBytes(t));
        return file;
    }
};

TEST_F(FieldList, BuiltWhileRunningGivesEachFieldItsSlotByName) {
    TABLEFIELDS::Fields f("anfang.dbf");
    EXPECT_EQ(f.add("lupe", kText, true), 1);
    f.add(kCell);
    for (int c = 1; c <= 3; ++c) {
        f.add("mig" + std::to_string(c), kReal, c == 1);
        f.add("mig" + std::to_string(c) + "e", kInteger, false);
    }
    EXPECT_EQ(f.add("com", kText, false), 10);
    EXPECT_EQ(f.size(), 10);
    int32_t status = 0;
    // (name, slot): the fixed part, each component's pair, the last field.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"lupe", 1}, {"is", 2}, {"jz", 3}, {"mig1", 4}, {"mig1e", 5}, {"mig2", 6}, {"mig3e", 9}, {"com", 10}};
    for (const auto& [name, slot] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(f.slot(name, status), slot);
        EXPECT_TRUE(f.holds(name));
    }
    EXPECT_EQ(status, 0);
    // The fields it gives name the list's own names, in slot order, with
    // their types and whether the table must have them.
    const std::vector<Field> fields = f.fields();
    ASSERT_EQ(fields.size(), 10u);
    EXPECT_EQ(fields[3].name, "mig1");
    EXPECT_EQ(fields[3].type, kReal);
    EXPECT_TRUE(fields[3].required);
    EXPECT_EQ(fields[5].name, "mig2");
    EXPECT_FALSE(fields[5].required);
    EXPECT_EQ(fields[8].type, kInteger);
    EXPECT_EQ(console(), "");
}

TEST_F(FieldList, ANameTheListDoesNotHoldIsAFaultNotASlot) {
    TABLEFIELDS::Fields f("gwfunc.dbf");
    f.add("igwf", kInteger, true);
    f.add("zeit", kReal, true);
    // A misspelling and a name of another layout of the table.
    for (const std::string name : {"igfw", "datum", ""}) {
        SCOPED_TRACE(name);
        int32_t status = 0;
        EXPECT_EQ(f.slot(name, status), 0);
        EXPECT_EQ(status, 4);
        EXPECT_FALSE(f.holds(name));
        EXPECT_NE(console().find("Error in the field list of gwfunc.dbf: no field " + name), std::string::npos)
            << console();
    }
    // A fault seen before is not cleared by a name that is found.
    int32_t status = 0;
    f.slot("nope", status);
    EXPECT_EQ(f.slot("zeit", status), 2);
    EXPECT_EQ(status, 4);
}

TEST_F(FieldList, ReadsThroughTheSlotsOfAListFindEveryFieldByName) {
    const std::string file = wellTable();
    // The same reads with both lists: a field put into the list does not
    // shift the values the later fields read.
    struct Case {
        const char* what;
        std::vector<Field> fields;
        int32_t name, is, q, com;
    };
    const std::vector<Case> cases = {
        {"list", {kWell.fields().begin(), kWell.fields().end()}, kWell.slot("name"), kWell.slot("is"),
         kWell.slot("q"), kWell.slot("com")},
        {"list with a field put in",
         {kWellWithLayer.fields().begin(), kWellWithLayer.fields().end()},
         kWellWithLayer.slot("name"),
         kWellWithLayer.slot("is"),
         kWellWithLayer.slot("q"),
         kWellWithLayer.slot("com")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t status = -1;
        DBASE::DBOPEN(file, status);
        ASSERT_EQ(status, 0);
        const int32_t n = request(c.fields);
        DBASE::DBREADER(1, n, status);
        ASSERT_EQ(status, 0) << console();
        EXPECT_EQ(DBASE::REQUEST[static_cast<size_t>(c.name)].textValue.substr(0, 2), "B1");
        EXPECT_EQ(DBASE::REQUEST[static_cast<size_t>(c.is)].intValue, 17);
        EXPECT_DOUBLE_EQ(DBASE::REQUEST[static_cast<size_t>(c.q)].realValue, -12.5);
        EXPECT_EQ(DBASE::REQUEST[static_cast<size_t>(c.com)].textValue.substr(0, 4), "west");
        DBASE::DBREADER(2, n, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(DBASE::REQUEST[static_cast<size_t>(c.is)].intValue, 4);
        EXPECT_DOUBLE_EQ(DBASE::REQUEST[static_cast<size_t>(c.q)].realValue, 0.25);
        DBASE::DBCLOS(status);
        ASSERT_EQ(status, 0);
    }
}

}  // namespace
