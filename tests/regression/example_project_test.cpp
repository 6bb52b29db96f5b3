// The table writer of the project generators, read back with shapelib.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "example/example_project.h"

namespace fs = std::filesystem;

namespace {

// A table without records is a valid empty table, and the writer is free
// for the next table (it used to stay open waiting for a first record, write
// nothing and report success, so that the next table failed).
TEST(ProjectTables, ATableWithoutRecordsIsWrittenAndTheNextOneToo) {
    const fs::path folder = fs::temp_directory_path() / ("veldra_project_tables_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const std::vector<EXAMPLEPROJECT::Field> fields = {{"NAME", 'C', 12, 0}, {"VALUE", 'N', 10, 3}};
    ASSERT_TRUE(EXAMPLEPROJECT::writeTable(folder / "empty.dbf", fields, std::vector<EXAMPLEPROJECT::Row>{}));
    ASSERT_TRUE(EXAMPLEPROJECT::writeTable(folder / "next.dbf", fields, {{"one", "1.5"}, {"two", "-2.25"}}));
    struct Expected {
        const char* file;
        int records;
    };
    for (const Expected& e : {Expected{"empty.dbf", 0}, Expected{"next.dbf", 2}}) {
        SCOPED_TRACE(e.file);
        DBFHandle dbf = DBFOpen((folder / e.file).string().c_str(), "rb");
        ASSERT_NE(dbf, nullptr);
        EXPECT_EQ(DBFGetRecordCount(dbf), e.records);
        ASSERT_EQ(DBFGetFieldCount(dbf), 2);
        char name[12] = {};
        int width = 0, decimals = 0;
        EXPECT_EQ(DBFGetFieldInfo(dbf, 1, name, &width, &decimals), FTDouble);
        EXPECT_STREQ(name, "VALUE");
        EXPECT_EQ(width, 10);
        EXPECT_EQ(decimals, 3);
        if (e.records == 2) {
            EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 1, 1), -2.25);
        }
        DBFClose(dbf);
    }
    fs::remove_all(folder);
}

}  // namespace
