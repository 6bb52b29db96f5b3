// Tables the tool box writes, updates and copies: each is read back by
// shapelib; failures show the tool box's messages and leave the table as it
// was.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/dbase_fixture.h"
#include "tests/support/failed_write.h"
#include "tests/support/test_folder.h"
#include "toolbox/util/tlv_dbase.h"
#include "tests/support/toolbox_tables_fixture.h"

namespace {

using dbtest::Field;

// A template header as a tool carries it: names in capitals, no records.
const std::vector<Field> kLayout = {{"LUPE", 'C', 1}, {"IS", 'N', 5}, {"KF", 'N', 12, 4}, {"NAME", 'C', 8}};

struct Row {
    std::string lupe;
    int is;
    double kf;
    std::string name;
};

std::string rowText(const Row& r, int lupeWidth = 1) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*s%5d%12.4f%-8s", lupeWidth, r.lupe.c_str(), r.is, r.kf, r.name.c_str());
    return buf;
}

class ToolboxTables : public ToolboxTablesFixture {
  protected:
    std::string path(const std::string& name) const { return folder_.file(name); }

    // Writes the rows in the modes a tool uses (0 for a single row).
    int32_t create(const std::string& file, const std::vector<Row>& rows, int32_t widening = 0) {
        const auto img = dbtest::image(kLayout);
        int32_t status = -1;
        TLV::DBOPENI(img, static_cast<int32_t>(img.size()), file, widening, status);
        for (size_t k = 0; k < rows.size() && status == 0; ++k) {
            const int32_t mode = rows.size() == 1 ? 0 : k == 0 ? 1 : k + 1 == rows.size() ? 3 : 2;
            TLV::DBWRITS(mode, rowText(rows[k], widening > 0 ? 2 : 1), status);
        }
        return status;
    }

    // What shapelib reads: the fields as name/width and every row's values.
    struct Read {
        std::vector<std::string> fields;
        std::vector<Row> rows;
    };
    static Read readWithShapelib(const std::string& file) {
        Read result;
        std::unique_ptr<DBFInfo, void (*)(DBFHandle)> dbf(DBFOpen(file.c_str(), "rb"), DBFClose);
        if (!dbf) return result;
        for (int j = 0; j < DBFGetFieldCount(dbf.get()); ++j) {
            char name[12] = {};
            int width = 0, decimals = 0;
            DBFGetFieldInfo(dbf.get(), j, name, &width, &decimals);
            result.fields.push_back(std::string(name) + "/" + std::to_string(width));
        }
        for (int i = 0; i < DBFGetRecordCount(dbf.get()); ++i) {
            if (DBFIsRecordDeleted(dbf.get(), i)) continue;
            result.rows.push_back(
                {DBFReadStringAttribute(dbf.get(), i, 0), DBFReadIntegerAttribute(dbf.get(), i, 1),
                 DBFReadDoubleAttribute(dbf.get(), i, 2), DBFReadStringAttribute(dbf.get(), i, 3)});
        }
        return result;
    }
    static void expectRows(const Read& read, const std::vector<Row>& rows) {
        ASSERT_EQ(read.rows.size(), rows.size());
        for (size_t k = 0; k < rows.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(read.rows[k].lupe, rows[k].lupe);
            EXPECT_EQ(read.rows[k].is, rows[k].is);
            EXPECT_DOUBLE_EQ(read.rows[k].kf, rows[k].kf);
            EXPECT_EQ(read.rows[k].name, rows[k].name);
        }
    }
    void clearMessages() {
        ERRORLOGMOD::reset();
        TLV::useToolboxMessages();
    }
    std::string boxLine(size_t k = 0) const {
        const auto box = lastBox();
        return k < box.size() ? FIXEDTEXT::trimRight(box[k]) : std::string();
    }

    TestFolder folder_{"tlvtables"};
};

const std::vector<Row> kRows = {{"1", 12, 0.5, "alpha"},
                                {"a", -3, 1.25e-2, "b\xE4r"},
                                {"", 40, -7.0, ""},
                                {"v", 99999, 1234.5678, "zulu"}};

TEST_F(ToolboxTables, WrittenTablesReadInShapelib) {
    // One, two and four records; a single record is mode 0, two are modes 1
    // and 3.
    for (size_t n : {1u, 2u, 4u}) {
        SCOPED_TRACE(n);
        std::string name = "t";
        name += std::to_string(n);
        const std::string file = path(name + ".dbf");
        const std::vector<Row> rows(kRows.begin(), kRows.begin() + static_cast<long>(n));
        ASSERT_EQ(create(file, rows), 0);
        const Read read = readWithShapelib(file);
        EXPECT_EQ(read.fields, (std::vector<std::string>{"LUPE/1", "IS/5", "KF/12", "NAME/8"}));
        expectRows(read, rows);
        EXPECT_EQ(fileBytes(file).size(), 161u + 27 * n + 1);
    }
    EXPECT_EQ(folder_.entries(), (std::vector<std::string>{"t1.dbf", "t2.dbf", "t4.dbf"}));
    // Mode 4 does nothing; the table stays open for the next record.
    const auto img = dbtest::image(kLayout);
    int32_t status = -1;
    TLV::DBOPENI(img, static_cast<int32_t>(img.size()), path("t1.dbf"), 0, status);
    TLV::DBWRITS(4, "ignored", status);
    EXPECT_EQ(status, 0);
    TLV::DBWRITS(0, rowText(kRows[3]), status);
    EXPECT_EQ(status, 0);
    expectRows(readWithShapelib(path("t1.dbf")), {kRows[3]});
}

TEST_F(ToolboxTables, WidenedTablesReadInShapelib) {
    // Mode 1 widens the one-character lupe to 2; mode 2 would widen namkop.
    const std::string file = path("wide.dbf");
    const std::vector<Row> rows = {{"12", 1, 1.0, "a"}, {"7", 2, 2.0, "b"}};
    ASSERT_EQ(create(file, rows, 1), 0);
    const Read read = readWithShapelib(file);
    EXPECT_EQ(read.fields, (std::vector<std::string>{"LUPE/2", "IS/5", "KF/12", "NAME/8"}));
    expectRows(read, rows);

    // The converter: a new table with the old one's header, widened, and
    // the converted records.
    ASSERT_EQ(create(path("old.dbf"), {kRows[0], kRows[1]}), 0);
    int32_t status = -1;
    TLV::DBOPENL(path("old.dbf"), path("new.dbf"), 1, status);
    ASSERT_EQ(status, 0);
    TLV::DBWRITS(1, rowText(rows[0], 2), status);
    TLV::DBWRITS(3, rowText(rows[1], 2), status);
    ASSERT_EQ(status, 0);
    expectRows(readWithShapelib(path("new.dbf")), rows);
    expectRows(readWithShapelib(path("old.dbf")), {kRows[0], kRows[1]});
}

TEST_F(ToolboxTables, UpdatedAndCopiedTablesReadInShapelib) {
    const std::string file = path("u.dbf");
    ASSERT_EQ(create(file, kRows), 0);
    // A sequential pass that changes records 2 and 4 (the last).
    int32_t status = -1;
    TLV::DBOPEN(file, status);
    std::string text;
    bool end = false;
    bool changed = false;
    std::vector<Row> expected = kRows;
    for (int k = 1; !end; ++k) {
        TLV::DBUPDATL(text, changed, end, status);
        ASSERT_EQ(status, 0);
        changed = k == 2 || k == 4;
        if (changed) {
            expected[k - 1].name = "new" + std::to_string(k);
            text.replace(0, 26, rowText(expected[k - 1]));
        }
    }
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    expectRows(readWithShapelib(file), expected);

    // One record by number after reading it.
    TLV::DBOPEN(file, status);
    TLV::DBREAD(3, text, status);
    expected[2].is = 77;
    text.replace(0, 26, rowText(expected[2]));
    TLV::DBWRIT(3, text, status);
    ASSERT_EQ(status, 0);
    TLV::DBCLOS(status);
    expectRows(readWithShapelib(file), expected);

    // A copy opened for rewriting keeps the records written to it.
    TLV::DBOPENS(file, path("copy.dbf"), status);
    ASSERT_EQ(status, 0);
    TLV::DBWRITS(1, rowText(kRows[1]), status);
    TLV::DBWRITS(3, rowText(kRows[0]), status);
    expectRows(readWithShapelib(path("copy.dbf")), {kRows[1], kRows[0]});
    expectRows(readWithShapelib(file), expected);

    // A whole copy is the file byte for byte (1000 bytes go as blocks of
    // 512, 256, 128, 64, 32 and 8).
    std::vector<unsigned char> bytes(1000);
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<unsigned char>(k * 7);
    writeBytes(path("raw"), bytes);
    TLV::DBCOPY(path("raw"), path("raw.copy"), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fileBytes(path("raw.copy")), bytes);
}

TEST_F(ToolboxTables, OneRecordUpdatePass) {
    const std::string file = path("one.dbf");
    ASSERT_EQ(create(file, {kRows[0]}), 0);
    int32_t status = -1;
    TLV::DBOPEN(file, status);
    std::string text;
    bool end = false;
    TLV::DBUPDATL(text, false, end, status);
    EXPECT_FALSE(end);
    EXPECT_EQ(text.substr(0, 26), rowText(kRows[0]));
    text.replace(0, 26, rowText(kRows[3]));
    TLV::DBUPDATL(text, true, end, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(end);
    EXPECT_EQ(text, std::string(27, ' '));
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    expectRows(readWithShapelib(file), {kRows[3]});
}

TEST_F(ToolboxTables, FailuresShowTheToolboxMessagesAndKeepTheTable) {
    const std::string file = path("keep.dbf");
    ASSERT_EQ(create(file, kRows), 0);
    const auto before = fileBytes(file);
    // A template without its end-of-file byte.
    auto img = dbtest::image(kLayout);
    img.pop_back();
    int32_t status = 0;
    TLV::DBOPENI(img, static_cast<int32_t>(img.size()), file, 0, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(boxLine(0), " Error: I/O-error:");
    EXPECT_EQ(boxLine(1), "  " + file);
    EXPECT_EQ(traceback(), std::vector<std::string>{"dbopeni"});
    EXPECT_EQ(fileBytes(file), before);

    // A full disk while a new table is written or an old one updated. A
    // failed write gives the new table up at once, whichever record it
    // failed at (a further one or the last), and the next table is written.
    for (const rlim_t limit : {rlim_t{200}, static_cast<rlim_t>(before.size() - 1)}) {
        clearMessages();
        expectFailedWriteKeepsFile("new table up to " + std::to_string(limit), file, limit, [&] {
            const int32_t failed = create(file, kRows);
            EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
            return failed;
        });
        // The table and the reason: a file larger than the system lets it
        // grow.
        EXPECT_EQ(boxLine(0), " Error: The dBase file cannot be written; it stays as it was:");
        EXPECT_EQ(boxLine(1), "  " + file);
        EXPECT_EQ(boxLine(2), "  File too large");
        EXPECT_EQ(traceback(), std::vector<std::string>{"dbwrits"});
        ASSERT_EQ(create(path("next.dbf"), kRows), 0);
        expectRows(readWithShapelib(path("next.dbf")), kRows);
    }
    expectFailedWriteKeepsFile("update", file, 200, [&] {
        int32_t s = 0, worst = 0;
        TLV::DBOPEN(file, s);
        std::string text;
        TLV::DBREAD(1, text, s);
        TLV::DBWRIT(1, text, s);
        worst = std::max(worst, s);
        TLV::DBCLOS(s);
        return std::max(worst, s);
    });
    EXPECT_EQ(boxLine(0), " Error: The dBase file cannot be written; it stays as it was:");
    EXPECT_EQ(boxLine(2), "  File too large");
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);

    // Copies: the read side and the write side.
    int32_t s = 0;
    clearMessages();
    TLV::DBCOPY(path("absent"), path("c.dbf"), s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(boxLine(0), " Error: I/O-error during read:");
    EXPECT_EQ(boxLine(1), "  " + path("absent"));
    EXPECT_EQ(traceback(), std::vector<std::string>{"dbcopy"});
    clearMessages();
    TLV::DBCOPS(file, path("nofolder/c.dbf"), 32, s);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(boxLine(0), " Error: I/O-error during write:");
    EXPECT_EQ(traceback(), std::vector<std::string>{"dbcops"});
    EXPECT_EQ(fileBytes(file), before);
    expectRows(readWithShapelib(file), kRows);
}

}  // namespace
