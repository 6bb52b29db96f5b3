// Tables of their own: two tables written, read and updated at the same
// time through two handles, beside the module's own table, each with its
// own field table, requests and positions; read back by shapelib as well.
#include <shapefil.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/dbase/dbtable.h"
#include "tests/support/dbase_fixture.h"

namespace {

namespace fs = std::filesystem;
using dbtest::Field;

// Two layouts in which the same names lie at other places: a field looked
// up in the wrong table's field table reads the wrong bytes.
const std::vector<Field> kWells = {{"NAME", 'C', 8}, {"IS", 'N', 4}, {"RATE", 'N', 10, 3}};
const std::vector<Field> kLevels = {{"IS", 'N', 6}, {"LEVEL", 'N', 9, 2}, {"NAME", 'C', 12}};

struct Well {
    const char* name;
    int is;
    double rate;
};
const Well kWellRows[] = {{"north", 3, 12.5}, {"south", 17, -0.125}, {"east", 250, 1234.0}};

struct Level {
    int is;
    double level;
    const char* name;
};
const Level kLevelRows[] = {
    {101, 87.25, "upper lake"}, {-7, 0.5, "pit"}, {33333, 112.75, "river gauge"}, {4, -3.0, "deep well"}};

// The record text (without deletion flag) as the writer takes it.
std::string wellText(const Well& w) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-8s%4d%10.3f", w.name, w.is, w.rate);
    return buf;
}
std::string levelText(const Level& l) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%6d%9.2f%-12s", l.is, l.level, l.name);
    return buf;
}

int32_t mode(size_t k, size_t n) {
    return n == 1 ? 0 : k == 0 ? 1 : k + 1 == n ? 3 : 2;
}

// Requests 1, 2, ... of a request table: each field's name and type.
struct Asked {
    const char* name;
    int32_t type;
};
void ask(std::array<DBASE::Request, DBASE::kMaxRequests + 1>& requests, std::initializer_list<Asked> asked) {
    int32_t k = 0;
    for (const Asked& a : asked) {
        requests[++k].name = a.name;
        requests[k].type = a.type;
    }
}

class DbaseHandles : public dbtest::DbaseTest {
  protected:
    // Writes both tables at once, their records taken in turn.
    void writeBoth(const std::string& wells, const std::string& levels) {
        const auto wellImage = dbtest::image(kWells);
        const auto levelImage = dbtest::image(kLevels);
        DBASE::Table a, b;
        int32_t status = -1;
        a.create(wellImage, static_cast<int32_t>(wellImage.size()), wells, 0, status);
        ASSERT_EQ(status, 0);
        b.create(levelImage, static_cast<int32_t>(levelImage.size()), levels, 0, status);
        ASSERT_EQ(status, 0);
        const size_t nw = std::size(kWellRows), nl = std::size(kLevelRows);
        for (size_t k = 0; k < std::max(nw, nl); ++k) {
            if (k < nw) {
                a.write(mode(k, nw), wellText(kWellRows[k]), status);
                ASSERT_EQ(status, 0) << k;
            }
            if (k < nl) {
                b.write(mode(k, nl), levelText(kLevelRows[k]), status);
                ASSERT_EQ(status, 0) << k;
            }
        }
        EXPECT_FALSE(a.isOpen());
        EXPECT_FALSE(b.isOpen());
    }
};

// Both tables written at once through two handles while the module's own
// table is open on a third: each file holds its own records, shapelib
// reads every value the test wrote, and the module's table was never
// disturbed.
TEST_F(DbaseHandles, TwoTablesWrittenAndReadAtOnce) {
    const std::string wells = path("wells.dbf"), levels = path("levels.dbf"), third = path("third.dbf");
    const std::vector<Field> thirdFields = {{"IS", 'N', 4}, {"NAME", 'C', 6}};
    {
        const auto bytes =
            dbtest::tableBytes(dbtest::Table{thirdFields, {dbtest::record(thirdFields, {"9", "nine"})}});
        std::FILE* f = std::fopen(third.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    int32_t status = -1;
    DBASE::DBOPEN(third, status);
    ASSERT_EQ(status, 0);
    writeBoth(wells, levels);
    ASSERT_EQ(DBASE::TABLE.state, DBASE::kStateOpen);
    EXPECT_EQ(DBASE::TABLE.recordCount, 1);
    EXPECT_EQ(DBASE::DBFIELDL("name"), 6);

    // Shapelib, field by field.
    DBFHandle dw = DBFOpen(wells.c_str(), "rb");
    DBFHandle dl = DBFOpen(levels.c_str(), "rb");
    ASSERT_NE(dw, nullptr);
    ASSERT_NE(dl, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dw), static_cast<int>(std::size(kWellRows)));
    ASSERT_EQ(DBFGetRecordCount(dl), static_cast<int>(std::size(kLevelRows)));
    ASSERT_EQ(DBFGetFieldCount(dw), 3);
    ASSERT_EQ(DBFGetFieldCount(dl), 3);
    for (int i = 0; i < static_cast<int>(std::size(kWellRows)); ++i) {
        EXPECT_STREQ(DBFReadStringAttribute(dw, i, DBFGetFieldIndex(dw, "NAME")), kWellRows[i].name);
        EXPECT_EQ(DBFReadIntegerAttribute(dw, i, DBFGetFieldIndex(dw, "IS")), kWellRows[i].is);
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dw, i, DBFGetFieldIndex(dw, "RATE")), kWellRows[i].rate);
    }
    for (int i = 0; i < static_cast<int>(std::size(kLevelRows)); ++i) {
        EXPECT_STREQ(DBFReadStringAttribute(dl, i, DBFGetFieldIndex(dl, "NAME")), kLevelRows[i].name);
        EXPECT_EQ(DBFReadIntegerAttribute(dl, i, DBFGetFieldIndex(dl, "IS")), kLevelRows[i].is);
        EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dl, i, DBFGetFieldIndex(dl, "LEVEL")), kLevelRows[i].level);
    }
    DBFClose(dw);
    DBFClose(dl);

    // Both open at once: record by record in turn, each field found by
    // name in its own table.
    DBASE::Table a, b;
    a.open(wells, status);
    ASSERT_EQ(status, 0);
    b.open(levels, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(a.fieldPosition("is"), 9);
    EXPECT_EQ(b.fieldPosition("is"), 1);
    EXPECT_EQ(a.fieldWidth("name"), 8);
    EXPECT_EQ(b.fieldWidth("name"), 12);
    EXPECT_EQ(a.info().recordCount, 3);
    EXPECT_EQ(b.info().recordCount, 4);
    bool endA = false, endB = false;
    size_t ka = 0, kb = 0;
    while (!endA || !endB) {
        std::string text;
        int32_t flag = -1;
        if (!endA) {
            a.readNext(text, endA, status);
            ASSERT_EQ(status, 0);
            ASSERT_LT(ka, std::size(kWellRows));
            const Well& w = kWellRows[ka++];
            std::string name;
            int32_t is = 0;
            double rate = 0.0;
            a.text(text, "name", name, flag);
            EXPECT_EQ(flag, 0);
            EXPECT_EQ(FIXEDTEXT::trimRight(name), w.name);
            a.integer(text, "IS", is, flag);
            EXPECT_EQ(flag, 0);
            EXPECT_EQ(is, w.is);
            a.real8(text, "rate", rate, flag);
            EXPECT_EQ(flag, 0);
            EXPECT_DOUBLE_EQ(rate, w.rate);
        }
        if (!endB) {
            b.readNext(text, endB, status);
            ASSERT_EQ(status, 0);
            ASSERT_LT(kb, std::size(kLevelRows));
            const Level& l = kLevelRows[kb++];
            std::string name;
            int32_t is = 0;
            float level = 0.0f;
            b.text(text, "name", name, flag);
            EXPECT_EQ(FIXEDTEXT::trimRight(name), l.name);
            b.integer(text, "is", is, flag);
            EXPECT_EQ(is, l.is);
            b.real(text, "level", level, flag);
            EXPECT_EQ(flag, 0);
            EXPECT_FLOAT_EQ(level, static_cast<float>(l.level));
        }
    }
    EXPECT_EQ(ka, std::size(kWellRows));
    EXPECT_EQ(kb, std::size(kLevelRows));
    // The end of a pass closes its table only.
    EXPECT_FALSE(a.isOpen());
    EXPECT_FALSE(b.isOpen());
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateOpen);
    DBASE::DBCLOS(status);
    EXPECT_EQ(status, 0);
}

// Typed reads through each handle's own requests, the records taken in
// opposite orders; the module's requests stay as the test left them.
TEST_F(DbaseHandles, TypedReadsOfTwoTablesKeepTheirOwnRequests) {
    const std::string wells = path("wells.dbf"), levels = path("levels.dbf");
    writeBoth(wells, levels);
    DBASE::REQUEST[1].name = "untouched";
    DBASE::REQUEST[1].type = 3;
    DBASE::Table a, b;
    int32_t status = -1;
    a.open(wells, status);
    ASSERT_EQ(status, 0);
    b.open(levels, status);
    ASSERT_EQ(status, 0);
    auto& qa = a.requests();
    ask(qa, {{"rate", 2}, {"name", 3}, {"is", 1}});
    auto& qb = b.requests();
    ask(qb, {{"is", 1}, {"level", 2}, {"absent", 2}});
    const int32_t nw = static_cast<int32_t>(std::size(kWellRows));
    const int32_t nl = static_cast<int32_t>(std::size(kLevelRows));
    for (int32_t i = 1; i <= std::max(nw, nl); ++i) {
        if (i <= nw) {
            a.readTyped(i, 3, status);
            ASSERT_EQ(status, 0);
            const Well& w = kWellRows[i - 1];
            EXPECT_DOUBLE_EQ(qa[1].realValue, w.rate);
            EXPECT_EQ(FIXEDTEXT::trimRight(qa[2].textValue), w.name);
            EXPECT_EQ(qa[3].intValue, w.is);
            EXPECT_EQ(a.currentRecord().substr(0, 22), wellText(w));
        }
        const int32_t j = nl + 1 - i;
        if (j >= 1) {
            b.readTyped(j, 3, status);
            ASSERT_EQ(status, 0);
            const Level& l = kLevelRows[j - 1];
            EXPECT_EQ(qb[1].intValue, l.is);
            EXPECT_DOUBLE_EQ(qb[2].realValue, l.level);
            EXPECT_DOUBLE_EQ(qb[3].realValue, 0.0);
            EXPECT_EQ(b.badRecord(), 0);
        }
    }
    EXPECT_EQ(DBASE::REQUEST[1].name, "untouched");
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    a.close(status);
    EXPECT_EQ(status, 0);
    b.close(status);
    EXPECT_EQ(status, 0);
    // A second close is refused as DBCLOS refuses it.
    b.close(status);
    EXPECT_GT(status, 0);
}

// One table updated through a handle while another is read through the
// module's calls; a handle that goes with its update unsaved, or its table
// half written, leaves the file as it was.
TEST_F(DbaseHandles, UpdatesAndTablesGivenUpStayApart) {
    const std::string wells = path("wells.dbf"), levels = path("levels.dbf");
    writeBoth(wells, levels);
    const auto before = fileBytes(levels);
    int32_t status = -1;
    DBASE::DBOPEN(wells, status);
    ASSERT_EQ(status, 0);
    {
        DBASE::Table b;
        b.open(levels, status);
        ASSERT_EQ(status, 0);
        std::string text;
        DBASE::DBREAD(2, text, status);
        ASSERT_EQ(status, 0);
        // The well's name becomes the name of the level's second record.
        std::string name;
        int32_t flag = -1;
        DBASE::DBASCI(text, "name", name, flag);
        ASSERT_EQ(flag, 0);
        b.update(2, levelText({-7, 0.5, FIXEDTEXT::trimRight(name).c_str()}), status);
        ASSERT_EQ(status, 0);
        b.close(status);
        ASSERT_EQ(status, 0);
    }
    DBFHandle dl = DBFOpen(levels.c_str(), "rb");
    ASSERT_NE(dl, nullptr);
    EXPECT_STREQ(DBFReadStringAttribute(dl, 1, DBFGetFieldIndex(dl, "NAME")), "south");
    EXPECT_STREQ(DBFReadStringAttribute(dl, 0, DBFGetFieldIndex(dl, "NAME")), "upper lake");
    DBFClose(dl);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateOpen);
    DBASE::DBCLOS(status);
    ASSERT_EQ(status, 0);

    // Given up: an update not saved, a table half written.
    const auto updated = fileBytes(levels);
    EXPECT_NE(updated, before);
    {
        DBASE::Table b;
        b.open(levels, status);
        ASSERT_EQ(status, 0);
        b.update(1, levelText({1, 1.0, "changed"}), status);
        ASSERT_EQ(status, 0);
        DBASE::Table c;
        const auto image = dbtest::image(kWells);
        c.create(image, static_cast<int32_t>(image.size()), wells, 0, status);
        ASSERT_EQ(status, 0);
        c.write(1, wellText(kWellRows[0]), status);
        ASSERT_EQ(status, 0);
    }
    EXPECT_EQ(fileBytes(levels), updated);
    DBFHandle dw = DBFOpen(wells.c_str(), "rb");
    ASSERT_NE(dw, nullptr);
    EXPECT_EQ(DBFGetRecordCount(dw), static_cast<int>(std::size(kWellRows)));
    DBFClose(dw);
    EXPECT_EQ(files(), (std::vector<std::string>{"levels.dbf", "wells.dbf"}));
}

// Two large tables read as streams at once, each with records enough for
// its typed reads to be read ahead on other CPUs: every value is the one
// its record was written with, the reading ahead of one table never
// handing out the other's records.
TEST_F(DbaseHandles, TwoStreamsReadAheadAtOnce) {
    const std::vector<Field> fa = {{"IS", 'N', 6}, {"KF", 'N', 12, 4}};
    const std::vector<Field> fb = {{"NAME", 'C', 7}, {"JZ", 'N', 8}, {"H", 'N', 10, 2}};
    constexpr int32_t kRecords = 5000;
    const std::string a = path("kf.dbf"), b = path("heads.dbf");
    {
        DBASE::Table wa, wb;
        const auto ia = dbtest::image(fa), ib = dbtest::image(fb);
        int32_t status = -1;
        wa.create(ia, static_cast<int32_t>(ia.size()), a, 0, status);
        ASSERT_EQ(status, 0);
        wb.create(ib, static_cast<int32_t>(ib.size()), b, 0, status);
        ASSERT_EQ(status, 0);
        for (int32_t k = 1; k <= kRecords; ++k) {
            char ta[32], tb[32];
            std::snprintf(ta, sizeof ta, "%6d%12.4f", k, 0.25 * k);
            std::snprintf(tb, sizeof tb, "n%-6d%8d%10.2f", k % 1000, 2 * k, 100.0 - 0.5 * k);
            const int32_t m = k == 1 ? 1 : k == kRecords ? 3 : 2;
            wa.write(m, ta, status);
            ASSERT_EQ(status, 0);
            wb.write(m, tb, status);
            ASSERT_EQ(status, 0);
        }
    }
    DBASE::Table ra, rb;
    int32_t status = -1;
    ra.openStream(a, status);
    ASSERT_EQ(status, 0);
    rb.openStream(b, status);
    ASSERT_EQ(status, 0);
    auto& qa = ra.requests();
    ask(qa, {{"kf", 2}, {"is", 1}});
    auto& qb = rb.requests();
    ask(qb, {{"jz", 1}, {"h", 2}});
    int32_t wrong = 0;
    for (int32_t k = 1; k <= kRecords; ++k) {
        ra.readTypedStream(k, 2, status);
        ASSERT_EQ(status, 0) << k;
        rb.readTypedStream(k, 2, status);
        ASSERT_EQ(status, 0) << k;
        if (qa[2].intValue != k || qa[1].realValue != 0.25 * k || qb[1].intValue != 2 * k ||
            qb[2].realValue != 100.0 - 0.5 * k) {
            if (wrong++ < 3)
                ADD_FAILURE() << k << ": " << qa[2].intValue << " " << qa[1].realValue << " "
                              << qb[1].intValue << " " << qb[2].realValue;
        }
    }
    EXPECT_EQ(wrong, 0);
    ra.close(status);
    EXPECT_EQ(status, 0);
    rb.close(status);
    EXPECT_EQ(status, 0);
}

}  // namespace
