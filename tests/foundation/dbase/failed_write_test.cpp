// Every writer of the utility layer replaces its file safely: a write that
// fails as on a full disk leaves the old file byte for byte and no
// temporary file beside it.
#include "tests/support/failed_write.h"

#include <functional>
#include <string>
#include <vector>

#include "tests/support/dbase_fixture.h"
#include "foundation/utilities/geoutil.h"

namespace {

using dbtest::Field;

const std::vector<Field> kTwo = {{"A", 'C', 10}, {"B", 'N', 9}};  // H = 97, L = 20

class FailedWrite : public dbtest::DbaseTest {
  protected:
    // Writes count records into the table opened for writing (status 0) and
    // ends it; the status.
    static int32_t writeRecords(int32_t count, int32_t status) {
        for (int32_t k = 1; k <= count && status == 0; ++k)
            DBASE::DBWRITS(k == 1 ? 1 : k == count ? 3 : 2, "record " + std::to_string(k), status);
        int32_t ignored = 0;
        if (status != 0) DBASE::DBCLOS(ignored);
        return status;
    }
    // Writes a table of the layout with count records; the status.
    static int32_t createTable(const std::string& file, int32_t count) {
        const auto img = dbtest::image(kTwo);
        int32_t status = 0;
        DBASE::DBOPENI(img, static_cast<int32_t>(img.size()), file, 0, status);
        return writeRecords(count, status);
    }
};

TEST_F(FailedWrite, EveryWriterLeavesTheOldFile) {
    // A source of 40000 bytes and a table of 2000 records (40098 bytes);
    // writes fail beyond 10000 bytes, while each old file holds 3.
    writeContent(path("source.bin"), std::string(40000, 's'));
    ASSERT_EQ(createTable(path("table.dbf"), 2000), 0);
    struct Case {
        const char* what;
        std::function<int32_t(const std::string& target)> write;
    };
    const Case cases[] = {
        {"GEOCOPY",
         [&](const std::string& target) {
             int32_t status = 0;
             GEOCOPY(path("source.bin"), target, status);
             return status;
         }},
        {"GEOCOPS",
         [&](const std::string& target) {
             int32_t status = 0;
             GEOCOPS(path("source.bin"), target, 30000, status);
             return status;
         }},
        {"DBCOPY",
         [&](const std::string& target) {
             int32_t status = 0;
             DBASE::DBCOPY(path("source.bin"), target, status);
             return status;
         }},
        {"DBCOPS",
         [&](const std::string& target) {
             int32_t status = 0;
             DBASE::DBCOPS(path("source.bin"), target, 30000, status);
             return status;
         }},
        {"DBOPENI and DBWRITS", [&](const std::string& target) { return createTable(target, 2000); }},
        {"DBOPENL and DBWRITS",
         [&](const std::string& target) {
             int32_t status = 0;
             DBASE::DBOPENL(path("table.dbf"), target, 0, status);
             return writeRecords(2000, status);
         }},
        {"DBOPENS",
         [&](const std::string& target) {
             int32_t status = 0;
             DBASE::DBOPENS(path("table.dbf"), target, status);
             int32_t ignored = 0;
             DBASE::DBCLOS(ignored);
             return status;
         }},
    };
    for (const Case& c : cases) {
        const std::string target = path("target");
        writeContent(target, "old");
        expectFailedWriteKeepsFile(c.what, target, 10000, [&] { return c.write(target); });
        // Nothing of the failed write is left open.
        for (int32_t unit = UNITS::kFirstUnit; unit <= UNITS::kLastUnit; ++unit)
            EXPECT_FALSE(UNITS::connected(unit)) << c.what << " unit " << unit;
    }
}

// A table updated in place keeps its old bytes when its work copy cannot be
// written.
TEST_F(FailedWrite, AnUpdateLeavesTheOldTable) {
    const std::string file = path("table.dbf");
    ASSERT_EQ(createTable(file, 2000), 0);
    expectFailedWriteKeepsFile("DBWRIT", file, 10000, [&] {
        int32_t status = 0;
        std::string text;
        DBASE::DBOPEN(file, status);
        DBASE::DBREAD(1, text, status);
        DBASE::DBWRIT(1, "CHANGED", status);
        int32_t ignored = 0;
        DBASE::DBCLOS(ignored);
        return status;
    });
}

}  // namespace
