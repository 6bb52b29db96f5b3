// The opener of parameter tables that lie in the project's data folder or in
// the shared database folder: which of the two it opens, the open table it
// leaves (read back through the layer's own reader), the list of the tables
// of the program run (each once; full at 100, with its warning and no
// overrun), a failed inquiry and a damaged table with their messages and
// traceback, and a missing pair that is no error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/base/caterror.h"
#include "tests/support/dbase_fixture.h"
#include "foundation/base/fixedtext.h"
#include "tests/support/test_folder.h"
#include "toolbox/util/tlv_dbase.h"
#include "tests/support/toolbox_tables_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

using dbtest::Field;
using dbtest::record;
using dbtest::Table;

class ParameterTables : public ToolboxTablesFixture {
  protected:
    void SetUp() override {
        ToolboxTablesFixture::SetUp();
        TLV::resetOpenedTables();
        std::filesystem::create_directories(folder_.file("data"));
        std::filesystem::create_directories(folder_.file("shared"));
    }
    // A table of one record whose field NAME holds the text.
    std::string table(const std::string& name, const std::string& text) {
        const std::vector<Field> f = {{"NAME", 'C', 12}};
        writeBytes(folder_.file(name), dbtest::tableBytes(Table{f, {record(f, {text})}}));
        return folder_.file(name);
    }
    // The NAME of the first record of the open table, which is closed then.
    static std::string firstName() {
        std::string text;
        int32_t status = 0;
        TLV::DBREAD(1, text, status);
        EXPECT_EQ(status, 0);
        std::string name;
        bool error = true;
        TLV::DBASCI(text, "name", name, error);
        EXPECT_FALSE(error);
        int32_t closing = 0;
        TLV::DBCLOS(closing);
        return FIXEDTEXT::trimRight(name);
    }
    void clearMessages() {
        screen().boxes.clear();
        ERRORLOGMOD::reset();
        TLV::useToolboxMessages();
    }
    TestFolder folder_{"dbopenp"};
};

TEST_F(ParameterTables, TheFirstExistingOfTheTwoIsOpenedAndListedOnce) {
    const std::string data = table("data/projpa00.dbf", "data"), shared = table("shared/projpa00.dbf", "shared");
    const std::string missing = folder_.file("data/projpa01.dbf");
    struct Case {
        std::string first, second;
        int32_t found, which;
        const char* name;  // of the table opened
    };
    const Case cases[] = {
        {data, shared, -1, 0, "data"},             // the first is there: the second is never looked at
        {missing, shared, -1, -1, "shared"},       // the second stands in
        {missing, "", 0, 77, nullptr},             // neither (a blank second): no error, which untouched
        {missing, folder_.file("x.dbf"), 0, 77, nullptr},
        {data, "", -1, 0, "data"},                 // opened again: listed once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " | " + c.second);
        clearMessages();
        int32_t which = 77, found = 5, status = -1;
        TLV::DBOPENP(FIXEDTEXT::fit(c.first, 256), FIXEDTEXT::fit(c.second, 256), which, found, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(which, c.which);
        EXPECT_TRUE(screen().boxes.empty());
        EXPECT_TRUE(tracebackNames().empty());
        if (c.name) {
            EXPECT_EQ(firstName(), c.name);
        }
    }
    EXPECT_EQ(TLV::openedTables().paths, (std::vector<std::string>{data, shared}));
}

TEST_F(ParameterTables, AFullListIsReportedAndNeverOverrun) {
    // The first call of the run empties a list left from before.
    TLV::openedTables().paths = {"stale"};
    for (int k = 1; k <= 101; ++k) {
        const std::string t = table("data/t" + std::to_string(k) + ".dbf", "t" + std::to_string(k));
        clearMessages();
        int32_t which = 0, found = 0, status = -1;
        TLV::DBOPENP(t, "", which, found, status);
        ASSERT_EQ(status, 0) << k;
        ASSERT_EQ(found, -1) << k;
        // The 101st is read all the same.
        EXPECT_EQ(firstName(), "t" + std::to_string(k));
        if (k <= 100) {
            EXPECT_TRUE(screen().boxes.empty()) << k;
        } else {
            ASSERT_FALSE(screen().boxes.empty());
            const std::string shown = ::testing::PrintToString(lastBox());
            EXPECT_NE(shown.find("list of opened parameter tables is full (100)"), std::string::npos) << shown;
            EXPECT_NE(shown.find("t101.dbf"), std::string::npos) << shown;
        }
    }
    ASSERT_EQ(TLV::openedTables().paths.size(), TLV::kOpenedTables);
    EXPECT_EQ(TLV::openedTables().paths.front(), folder_.file("data/t1.dbf"));
    EXPECT_EQ(TLV::openedTables().paths.back(), folder_.file("data/t100.dbf"));
}

TEST_F(ParameterTables, AFailedInquiryOrADamagedTableGivesItsMessage) {
    // A name too long for the file system: the inquiry itself fails.
    const std::string tooLong = folder_.file(std::string(5000, 'a') + ".dbf");
    const std::string damaged = folder_.file("data/damaged.dbf");
    writeBytes(damaged, std::vector<unsigned char>{'n', 'o', ' ', 'd', 'b', 'f'});
    const std::string shared = table("shared/projpa00.dbf", "shared");
    struct Case {
        std::string first, second;
        const char* section;
        int32_t message;
    };
    const Case cases[] = {
        {tooLong, shared, "TALVERON", 20},
        {folder_.file("data/none.dbf"), tooLong, "TALVERON", 20},
        {damaged, shared, "DBOPEN", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.substr(0, 80));
        clearMessages();
        TLV::resetOpenedTables();
        int32_t which = 77, found = 5, status = 0;
        TLV::DBOPENP(c.first, c.second, which, found, status);
        EXPECT_GT(status, 0);
        EXPECT_EQ(found, 0);
        EXPECT_EQ(which, 77);
        ASSERT_FALSE(screen().boxes.empty());
        const std::string shown = ::testing::PrintToString(ScreenRecorder::lines(screen().boxes.front()));
        if (c.message == 20) {
            EXPECT_NE(shown.find("I/O-error during read"), std::string::npos) << shown;
            // The first 64 characters of the path.
            const std::string path = c.first == tooLong ? tooLong : c.second;
            EXPECT_NE(shown.find(path.substr(0, 64)), std::string::npos) << shown;
        }
        const auto names = tracebackNames();
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), "dbopenp");
        EXPECT_TRUE(TLV::openedTables().paths.empty());
    }
}

}  // namespace
