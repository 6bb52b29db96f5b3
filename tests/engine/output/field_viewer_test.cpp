// Field preparation and the console field viewer: per-volume arrays on the
// grids with their markers, the pages each key leads to, the cells and
// header texts, and the end of the input.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/output/diaprint.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "tests/support/store_fixture.h"
#include "foundation/base/subsystem.h"

namespace {

class FieldViewer : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        SUBSYSTEM::resetRecords();
        openStore();
        INSTALL.language = 1;
        INSTALL.keyMode = 1;
    }
    void TearDown() override {
        SUBSYSTEM::resetRecords();
        StoreFixture::TearDown();
    }

    // A model of its own: the global grid, magnifier records and the
    // volumes (packed cell index and thickness) given directly.
    struct Volume {
        int32_t b, c, r, s;
        float thickness, value;
    };
    void model(int32_t m, int32_t n, int32_t l) {
        MODEL_SPOOL.m = m;
        MODEL_SPOOL.n = n;
        MODEL_SPOOL.l = l;
    }
    void lupe(int32_t b, int32_t i1, int32_t i2, int32_t j1, int32_t j2, int32_t fx, int32_t fy) {
        MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(b)];
        r.lucode = magnifierCode(b);
        r.iteil = fx;
        r.jteil = fy;
        r.kteil = 1;
        r.i1 = i1;
        r.i2 = i2;
        r.j1 = j1;
        r.j2 = j2;
        r.k1 = r.k2 = 1;
        r.nxlu = (i2 - i1 + 1) * fx;
        r.nylu = (j2 - j1 + 1) * fy;
        r.nzlu = 1;
        MAGNIFIERS.count = std::max(MAGNIFIERS.count, b);
    }
    // Writes "divdz" and "pavtst" and prepares "pavtst" in the mode.
    int32_t prepare(const std::vector<Volume>& volumes, int32_t mode) {
        std::vector<int32_t> divizu;
        std::vector<float> dz, values;
        for (const Volume& v : volumes) {
            int32_t key = 0, b = v.b, c = v.c, r = v.r, s = v.s;
            INDEXPK(1, key, b, c, r, s);
            divizu.push_back(key);
            dz.push_back(v.thickness);
            values.push_back(v.value);
        }
        reals("divdz", dz);
        reals("pavtst", values);
        const size_t cells = static_cast<size_t>(MODEL_SPOOL.m * MODEL_SPOOL.n * MODEL_SPOOL.l);
        size_t largest = std::max(cells, volumes.size());
        for (int32_t b = 1; b <= MAGNIFIERS.count; ++b) {
            const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(b)];
            largest = std::max(largest, static_cast<size_t>(r.nxlu * r.nylu * r.nzlu));
        }
        std::vector<float> valueBuffer(volumes.size()), grid(largest);
        std::vector<int32_t> counts(cells);
        std::vector<uint8_t> marks(std::max(cells, volumes.size()));
        int32_t status = -1;
        DIPAUF("pavtst", "xxxprint", mode, divizu, valueBuffer, counts, marks, grid, status);
        return status;
    }
    void reals(const std::string& name, const std::vector<float>& values, int32_t d1 = 0, int32_t d2 = 0,
               int32_t d3 = 0) {
        const int32_t index = define(name, kReal, 4, d1 == 0 ? static_cast<int32_t>(values.size()) : d1, d2, d3);
        int32_t status = 0;
        MEMWTR(index, values, status);
        ASSERT_EQ(status, 0);
    }
    std::vector<float> array(const std::string& name) {
        const int32_t index = MEMNR(name);
        EXPECT_NE(index, 0) << name;
        if (index == 0) return {};
        std::vector<float> v(static_cast<size_t>(entry(index).elementCount()));
        int32_t status = 0;
        MEMRDR(index, v, status);
        return v;
    }

    // Runs a viewer over the named array with the answers and returns every
    // page drawn: its column labels and its row numbers in order.
    struct Page {
        std::vector<int32_t> columns, rows;
        std::string title;
    };
    std::vector<Page> browse(bool fixed, const std::string& name, const std::string& answers, float time = 0.0f) {
        console_.feed(answers);
        console_.clear();
        std::vector<float> work(100000);
        int32_t status = -1;
        if (fixed) {
            DIPRTF(name, "Test field", time, 1.0f, work, status);
        } else {
            DIPRTE(name, "Test field", time, 1.0f, work, status);
        }
        EXPECT_EQ(status, 0) << output();
        EXPECT_EQ(MEMNR("&pfeldp&"), 0);
        return pages(output());
    }
    static std::vector<Page> pages(const std::string& out) {
        std::vector<Page> result;
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end = out.find('\n'); end != std::string::npos; end = out.find('\n', start)) {
            lines.push_back(out.substr(start, end - start));
            start = end + 1;
        }
        for (size_t k = 0; k < lines.size(); ++k) {
            if (lines[k].find("Test field") == std::string::npos) continue;
            Page p;
            p.title = lines[k].substr(lines[k].find("Test field") - 1);
            std::istringstream header(lines[k + 1].substr(6, lines[k + 1].size() - 11));
            for (int32_t c; header >> c;) p.columns.push_back(c);
            for (size_t r = k + 2; r < lines.size() && lines[r] != lines[k + 1]; ++r)
                p.rows.push_back(std::stoi(lines[r].substr(1, 4)));
            result.push_back(p);
        }
        return result;
    }
    static int32_t occurrences(const std::string& text, const std::string& what) {
        int32_t count = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++count;
        return count;
    }
    static std::vector<int32_t> range(int32_t a, int32_t b) {
        std::vector<int32_t> v;
        for (int32_t k = a; a <= b ? k <= b : k >= b; k += a <= b ? 1 : -1) v.push_back(k);
        return v;
    }
};

TEST_F(FieldViewer, GlobalGridWithoutMagnifiers) {
    model(3, 2, 1);
    ASSERT_EQ(prepare({{0, 1, 1, 1, 5.0f, 1.0f}, {0, 2, 1, 1, 0.005f, 2.0f}, {0, 3, 2, 1, 5.0f, 3.0f}}, 0), 0);
    const auto g = array("geoprint");
    ASSERT_EQ(g.size(), 6u);
    // The thin volume and the cells without a volume have no value.
    EXPECT_EQ(g, (std::vector<float>{1.0f, -1.0e38f, -1.0e38f, -1.0e38f, -1.0e38f, 3.0f}));
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDM(MEMNR("geoprint"), length, d1, d2, d3, d4);
    EXPECT_EQ((std::vector<int32_t>{d1, d2, d3, d4}), (std::vector<int32_t>{3, 2, 1, 0}));
}

// Magnifiers 1 and 3 (slot 2 empty), each 2 x 1 over one global cell.
TEST_F(FieldViewer, RefinedCellsByMode) {
    struct Case {
        int32_t mode;
        float refined;
    };
    for (const Case& k : {Case{0, 3.1e35f}, Case{1, 10.0f}, Case{2, 5.0f}}) {
        SUBSYSTEM::resetRecords();
        model(3, 1, 1);
        lupe(1, 1, 1, 1, 1, 2, 1);
        lupe(3, 3, 3, 1, 1, 2, 1);
        ASSERT_EQ(prepare({{0, 2, 1, 1, 5.0f, 7.0f},
                           {1, 1, 1, 1, 5.0f, 1.0f},
                           {1, 2, 1, 1, 5.0f, -1.0e38f},
                           {3, 1, 1, 1, 5.0f, 4.0f},
                           {3, 2, 1, 1, 5.0f, 6.0f}},
                          k.mode),
                  0)
            << output();
        const auto g = array("geoprint");
        EXPECT_FLOAT_EQ(g[2], k.refined) << k.mode;
        EXPECT_FLOAT_EQ(g[0], k.mode == 0 ? 1.1e35f : 1.0f) << k.mode;
        EXPECT_EQ(g[1], 7.0f);
        EXPECT_EQ(array("lu!print"), (std::vector<float>{1.0f, -1.0e38f}));
        EXPECT_EQ(array("lu#print"), (std::vector<float>{4.0f, 6.0f}));
        EXPECT_EQ(MEMNR("lu\"print"), 0);
    }
}

// Magnifier 2 overlaps magnifier 1: in 1's array a volume without a value
// in a global cell marked 2 shows 2's marker; 2's array gets none of 1.
TEST_F(FieldViewer, OverlappingMagnifiersMarkTheLaterOne) {
    model(2, 1, 1);
    lupe(1, 1, 2, 1, 1, 1, 1);
    lupe(2, 2, 2, 1, 1, 1, 1);
    ASSERT_EQ(prepare({{1, 1, 1, 1, 5.0f, 1.0f}, {1, 2, 1, 1, 5.0f, -1.0e38f}, {2, 1, 1, 1, 5.0f, -1.0e38f}}, 0),
              0);
    const auto one = array("lu!print");
    EXPECT_EQ(one[0], 1.0f);
    EXPECT_FLOAT_EQ(one[1], 2.1e35f);
    EXPECT_EQ(array("lu\"print"), (std::vector<float>{-1.0e38f}));
}

// A failing read of the source ends the preparation with "dipauf".
TEST_F(FieldViewer, MissingSourceFails) {
    model(1, 1, 1);
    std::vector<float> values(1), grid(1);
    std::vector<int32_t> counts(1), divizu{0};
    std::vector<uint8_t> marks(1);
    int32_t status = 0;
    DIPAUF("nothere", "xxxprint", 0, divizu, values, counts, marks, grid, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "dipauf");
}

TEST_F(FieldViewer, PagesOfTheFixedViewer) {
    std::vector<float> values(25 * 30, 1.0f);
    reals("field", values, 25, 30);
    const auto p = browse(true, "field", "r\nr\nu\nb\nt\n\n");
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0].columns, range(1, 10));
    EXPECT_EQ(p[0].rows, range(20, 1));
    EXPECT_EQ(p[1].columns, range(11, 20));
    EXPECT_EQ(p[2].columns, range(16, 25));
    EXPECT_EQ(p[3].rows, range(30, 11));
    EXPECT_EQ(p[4].columns, range(16, 25));
    EXPECT_EQ(p[4].rows, range(30, 11));
    EXPECT_EQ(p[5].columns, range(1, 10));
    EXPECT_EQ(p[5].rows, range(20, 1));
    // A further "r" at the right end changes nothing; "l" stops at 1.
    const auto q = browse(true, "field", "b\nr\nl\nl\nl\nd\nd\n");
    ASSERT_EQ(q.size(), 8u);
    EXPECT_EQ(q[2].columns, range(16, 25));
    EXPECT_EQ(q[3].columns, range(6, 15));
    EXPECT_EQ(q[5].columns, range(1, 10));
    EXPECT_EQ(q[6].rows, range(20, 1));
}

TEST_F(FieldViewer, PagesOfTheExponentViewer) {
    reals("field", std::vector<float>(25 * 30, 1.0f), 25, 30);
    const auto p = browse(false, "field", "r\nr\nr\nr\n\n");
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].columns, range(1, 6));
    EXPECT_EQ(p[1].columns, range(7, 12));
    EXPECT_EQ(p[4].columns, range(20, 25));
}

// A one-dimensional array (kind 3, one row): no layer is offered, a digit
// is asked again, and "b" shows columns 6 to 15.
TEST_F(FieldViewer, OneDimensionalArray) {
    reals("line", std::vector<float>(15, 2.0f));
    const auto p = browse(true, "line", "3\nb\n\n");
    ASSERT_EQ(p.size(), 2u) << output();
    EXPECT_EQ(p[1].columns, range(6, 15));
    EXPECT_EQ(p[1].rows, (std::vector<int32_t>{1}));
    EXPECT_NE(output().find(" k/i"), std::string::npos);
    EXPECT_EQ(output().find("layer"), std::string::npos);
    EXPECT_EQ(occurrences(output(), "r, l, u, d, t, b: "), 3);
}

TEST_F(FieldViewer, LayerChoiceAndTitle) {
    reals("cube", std::vector<float>(4 * 3 * 3, 1.0f), 4, 3, 3);
    const auto p = browse(true, "cube", "3\n4\n0\n\n");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].title, " Test field , layer:  3");
    EXPECT_EQ(occurrences(output(), "r, l, u, d, t, b, layer: "), 4);
    INSTALL.language = 2;
    const auto g = browse(true, "cube", "2\n\n", 86400.0f * 2);
    MODEL_TIME.timeUnit = 4;
    const auto d = browse(true, "cube", "\n", 86400.0f);
    EXPECT_EQ(g[1].title, " Test field, 172800.0 s, GWL:  2");
    EXPECT_EQ(d[0].title, " Test field, 1.0 d, GWL:  1");
}

// Cells of both viewers, one row: values, markers, zero and overflow.
TEST_F(FieldViewer, CellTexts) {
    reals("row", {1.5f, 123.45f, 1234.5f, 12345678.0f, 0.0f, -1.0e38f, 12.1e35f, 123456.7f}, 1, 8);
    auto line = [&](bool fixed, const std::string& answers = "\n") {
        browse(fixed, "row", answers);
        const std::string out = output();
        const size_t at = out.rfind("\n    1 ");
        return out.substr(at + 2, out.find('\n', at + 1) - at - 2);
    };
    // Kind 2 (first extent 1): columns are the second extent.
    // A value too wide for its cell takes fewer decimals, and the exponent
    // form where not even that fits: the page keeps its columns.
    EXPECT_EQ(line(true), "   1   1.50 123.45 1234.51.2E+07   0.00        [  c ] 123457   1");
    EXPECT_EQ(line(false).substr(0, 4 + 11 * 3), "   1 1.5000E+00 1.2345E+02 1.2345E+03");
    EXPECT_EQ(line(false).substr(4 + 11 * 4, 22), std::string(22, ' '));
    MODEL_SPOOL.codeForm = 2;
    EXPECT_NE(line(true).find(" [ 12 ]"), std::string::npos);
    EXPECT_NE(line(false, "r\n\n").find(" [   12   ]"), std::string::npos);
}

// The end of the input leaves the viewer, whatever it was showing.
TEST_F(FieldViewer, EndOfInputLeaves) {
    reals("cube", std::vector<float>(4 * 3 * 3, 1.0f), 4, 3, 3);
    const auto p = browse(true, "cube", "r\n7");
    EXPECT_EQ(p.size(), 2u);
}

TEST_F(FieldViewer, UnknownArrayFails) {
    std::vector<float> work(10);
    int32_t status = 0;
    DIPRTF("nothere", "x", 0.0f, 1.0f, work, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "diprtf");
}

}  // namespace
