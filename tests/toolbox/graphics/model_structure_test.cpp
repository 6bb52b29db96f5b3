// The readers of a saved run's structure arrays, on array files written by
// the work area's own writer (MEMOUT): the magnifier record in both layouts
// and of a wrong size, the three tables, missing files and a perturbation
// array of the wrong shape.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "tests/support/test_folder.h"
#include "tests/support/toolbox_fixture.h"
#include "foundation/base/utilit90.h"

namespace {

using namespace TLV;

class ModelStructureReaders : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        openStore();
        folder_ = std::make_unique<TestFolder>("structure");
        resetModelStructure();
    }
    void TearDown() override {
        folder_.reset();
        ToolboxFixture::TearDown();
    }
    // Writes an integer array of the shape with values value(k) (k from 0,
    // column-major) as the array file name, and deletes it from the store.
    template <typename F>
    std::string dump(const char* array, int32_t type, int32_t d1, int32_t d2, const std::string& name,
                     F value) {
        int32_t index = 0, status = 0;
        MEMDEF(array, type, 4, d1, d2, 0, 0, index, status);
        EXPECT_EQ(status, 0);
        const size_t n = static_cast<size_t>(d1) * static_cast<size_t>(std::max(d2, 1));
        if (type == MEMORYMOD::kInteger) {
            std::vector<int32_t> v(n);
            for (size_t k = 0; k < n; ++k) v[k] = value(k);
            MEMWTI(index, v, status);
        } else {
            std::vector<float> v(n);
            for (size_t k = 0; k < n; ++k) v[k] = static_cast<float>(value(k));
            MEMWTR(index, v, status);
        }
        EXPECT_EQ(status, 0);
        const std::string file = folder_->file(name);
        MEMOUT(array, file, status);
        EXPECT_EQ(status, 0);
        MEMDEL(index, status);
        return file;
    }
    std::unique_ptr<TestFolder> folder_;
};

TEST_F(ModelStructureReaders, MagnifierRecordInBothLayouts) {
    int32_t status = -1;
    // No file: no magnifiers, loaded.
    STRUCTURE.magnify[0] = 7;
    MAGNIFRD(folder_->file("magnify"), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(STRUCTURE.magnify[0], 0);
    EXPECT_EQ(STRUCTURE.magnify[3489], 1);

    // The current layout, word for word (its flag included); the lines
    // beyond the record's 1000 that an earlier run's grid left are gone.
    STRUCTURE.furtherLines.fill(1010);
    std::string file = dump(ARR::geolup, MEMORYMOD::kInteger, 3490, 0, "magnify",
                            [](size_t k) { return static_cast<int32_t>(k * 3 + 1); });
    MAGNIFRD(file, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(STRUCTURE.magnify[0], 1);
    EXPECT_EQ(STRUCTURE.magnify[3489], 3489 * 3 + 1);
    EXPECT_EQ(STRUCTURE.furtherLines, decltype(STRUCTURE.furtherLines){});
    EXPECT_NE(MEMNR(ARR::geolup), 0);  // the array stays
    MEMDEL(MEMNR(ARR::geolup), status);

    // The older layout: three magnifiers, only the second with a name flag.
    std::array<int32_t, 1> before{};
    MOVCTI("abcd", before, 4);
    STRUCTURE.furtherLines.fill(1010);
    STRUCTURE.magnify[199 + 1 - 1] = before[0];
    STRUCTURE.magnify[199 + 3 - 1] = before[0];
    file = dump(ARR::geolup, MEMORYMOD::kInteger, 2469, 0, "magnify", [](size_t k) {
        const auto w = static_cast<int32_t>(k + 1);
        if (w == 1) return 3;
        if (w >= 64 && w <= 94) return w == 65 ? 1 : 0;  // name flags
        return 1000 + w;
    });
    MAGNIFRD(file, status);
    ASSERT_EQ(status, 0);
    auto word = [](int32_t k) { return STRUCTURE.magnify[static_cast<size_t>(k - 1)]; };
    EXPECT_EQ(word(1), 3);
    EXPECT_EQ(word(4), 1004);  // pair of magnifier 2
    std::array<int32_t, 1> lu{};
    MOVCTI(std::string("lu") + '\x02' + " ", lu, 4);
    EXPECT_EQ(word(201), lu[0]);
    EXPECT_EQ(word(200), before[0]);
    EXPECT_EQ(word(202), before[0]);
    EXPECT_EQ(word(296 + 6), 1000 + 92 + 6);  // first group of magnifier 2
    EXPECT_EQ(word(590 + 18 + 5), 1000 + 182 + 18 + 5);
    EXPECT_EQ(word(1187 + 9 + 2), 1000 + 371 + 9 + 2);
    EXPECT_EQ(word(1487), 1000 + 467);
    EXPECT_EQ(word(1490), 1000 + 470);
    EXPECT_EQ(word(3489), 1000 + 2469);
    EXPECT_EQ(word(3490), 1);
    EXPECT_EQ(STRUCTURE.furtherLines, decltype(STRUCTURE.furtherLines){});
    MEMDEL(MEMNR(ARR::geolup), status);

    // Any other size.
    file = dump(ARR::geolup, MEMORYMOD::kInteger, 100, 0, "magnify", [](size_t) { return 0; });
    MAGNIFRD(file, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback(), std::vector<std::string>{"magnifrd"});
    EXPECT_NE(lastBox().size(), 0u);
}

TEST_F(ModelStructureReaders, TablesAreLoadedAndTheArraysDeleted) {
    int32_t status = -1;
    std::string file = dump(ARR::divindst, MEMORYMOD::kInteger, 8, 500, "divindst",
                            [](size_t k) { return static_cast<int32_t>(k); });
    RDDIVST(file, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(STRUCTURE.divRows, 8);
    EXPECT_EQ(STRUCTURE.divColumns, 500);
    ASSERT_EQ(STRUCTURE.divindst.size(), 4000u);
    EXPECT_EQ(STRUCTURE.divindst[8 * 499 + 7], 3999);
    EXPECT_EQ(MEMNR(ARR::divindst), 0);

    file = dump(ARR::divindex, MEMORYMOD::kInteger, 37, 0, "fv20200101",
                [](size_t k) { return static_cast<int32_t>(k) - 1; });
    RDFVIND(file, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(STRUCTURE.fvindex.size(), 37u);
    EXPECT_EQ(STRUCTURE.fvindex.front(), -1);
    EXPECT_EQ(MEMNR(ARR::divindex), 0);

    // The fault factors are reals: their words are kept as they are.
    file = dump(ARR::perturb, MEMORYMOD::kReal, 4, 3, "perturbation",
                [](size_t k) { return static_cast<int32_t>(k); });
    RDPERTURB(file, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(STRUCTURE.perturbation.size(), 4u);
    EXPECT_EQ(STRUCTURE.perturbation[1][2], std::bit_cast<int32_t>(9.0f));  // row 2, column 3
    EXPECT_EQ(MEMNR(ARR::perturb), 0);

    // The wrong shape: a box, status 0, the table as it was.
    file = dump(ARR::perturb, MEMORYMOD::kReal, 250, 2, "pt2", [](size_t) { return 1; });
    RDPERTURB(file, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(STRUCTURE.perturbation.size(), 4u);
    ASSERT_FALSE(lastBox().empty());
    bool said = false;
    for (const auto& l : lastBox()) said |= l.find("Datei besitzt das falsche Format!") != std::string::npos;
    EXPECT_TRUE(said);

    // Missing files leave every table.
    RDFVIND(folder_->file("fvindex"), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(STRUCTURE.fvindex.size(), 37u);
    RDDIVST(folder_->file("none"), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(STRUCTURE.divindst.size(), 4000u);
}

TEST_F(ModelStructureReaders, AFourteenColumnTopologyBecomesTwelveColumnsAndTwoArrays) {
    // Three elements whose 14 values tell their element and column; one
    // value is a NaN pattern, which must pass bit for bit.
    const int32_t n = 3;
    std::vector<float> rows;
    for (int32_t e = 1; e <= n; ++e)
        for (int32_t c = 1; c <= 14; ++c) rows.push_back(static_cast<float>(100 * e + c));
    rows[5] = std::bit_cast<float>(0x7FC01234u);
    int32_t index = 0, status = 0;
    MEMDEF(ARR::topology, MEMORYMOD::kReal, 4, 14, n, 0, 0, index, status);
    MEMWTR(index, rows, status);
    ASSERT_EQ(status, 0);
    TOPO1412(status);
    ASSERT_EQ(status, 0);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(MEMNR(ARR::topology), length, d1, d2, d3, d4, status);
    EXPECT_EQ(std::vector<int32_t>({d1, d2}), std::vector<int32_t>({12, n}));
    std::vector<float> t(12 * n), bottom(n), terrain(n);
    MEMRDR(MEMNR(ARR::topology), t, status);
    MEMRDR(MEMNR(ARR::divzmn), bottom, status);
    MEMRDR(MEMNR(ARR::pavgel), terrain, status);
    ASSERT_EQ(status, 0);
    for (int32_t e = 0; e < n; ++e) {
        for (int32_t c = 0; c < 12; ++c)
            EXPECT_EQ(std::bit_cast<uint32_t>(t[static_cast<size_t>(12 * e + c)]),
                      std::bit_cast<uint32_t>(rows[static_cast<size_t>(14 * e + c)]))
                << e << " " << c;
        EXPECT_EQ(bottom[static_cast<size_t>(e)], static_cast<float>(100 * (e + 1) + 13));
        EXPECT_EQ(terrain[static_cast<size_t>(e)], static_cast<float>(100 * (e + 1) + 14));
    }
    EXPECT_EQ(MEMNR("&topo"), 0) << "the scratch copy is deleted";
    // A topology of 12 columns stays as it is.
    TOPO1412(status);
    EXPECT_EQ(status, 0);
    std::vector<float> again(12 * n);
    MEMRDR(MEMNR(ARR::topology), again, status);
    EXPECT_EQ(std::memcmp(again.data(), t.data(), t.size() * sizeof(float)), 0);
    // Without a topology: the store's message and the traceback.
    MEMDEL(MEMNR(ARR::topology), status);
    TOPO1412(status);
    EXPECT_GT(status, 0);
}

}  // namespace
