// Fixture of the tests of the boundary readers: a small grid whose cells
// are all active (the thickness arrays "geom" and "lu!m" ... of 1 m), an
// optional magnifier, spool entries for the tables, and writers of the
// boundary table and of the other boundary tables from rows of field texts.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "foundation/base/fixedtext.h"
#include "input_fixture.h"
#include "engine/input/input_walk.h"
#include "magnifier_record.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/input/subinp_boundary.h"
#include "engine/input/subinp_readers.h"

namespace boundarytest {

// One row of the boundary table; every field a text as the table holds it.
struct RastRow {
    std::string name = "", lupe = "", is = "", jz = "", mg = "", art = "", steu = "", zeit = "";
    std::string qmin = "", qmine = "", qmax = "", qmaxe = "", hmin = "", hmax = "", la = "";
    std::string kfk = "", kek = "", d_r = "", fl = "", sohle = "", bilg = "", x = "", y = "";
    std::string name_ext = "", com = "";
};

inline std::vector<dbtest::Field> rastFields(bool coordinates = true) {
    std::vector<dbtest::Field> f = {{"NAME", 'C', 12},    {"LUPE", 'C', 2},      {"IS", 'N', 4},
                                    {"JZ", 'N', 4},       {"MG", 'N', 3},        {"ART", 'C', 1},
                                    {"STEU", 'C', 1},     {"ZEIT", 'C', 1},      {"QMIN", 'N', 12, 4},
                                    {"QMINE", 'N', 4},    {"QMAX", 'N', 12, 4},  {"QMAXE", 'N', 4},
                                    {"HMIN", 'N', 10, 3}, {"HMAX", 'N', 10, 3},  {"LA", 'N', 10, 3},
                                    {"KFK", 'N', 10, 4},  {"KEK", 'N', 4},       {"D_R", 'N', 8, 3},
                                    {"FL", 'N', 10, 3},   {"SOHLE", 'N', 10, 3}, {"BILG", 'C', 10}};
    if (coordinates) {
        f.push_back({"X", 'N', 12, 2});
        f.push_back({"Y", 'N', 12, 2});
        f.push_back({"NAME_EXT", 'C', 16});
    }
    f.push_back({"COM", 'C', 12});
    return f;
}

inline void writeRast(const std::filesystem::path& file, const std::vector<RastRow>& rows,
                      bool coordinates = true) {
    std::vector<std::vector<std::string>> texts;
    for (const RastRow& r : rows) {
        std::vector<std::string> t = {r.name, r.lupe, r.is,    r.jz,   r.mg,    r.art,   r.steu,
                                      r.zeit, r.qmin, r.qmine, r.qmax, r.qmaxe, r.hmin,  r.hmax,
                                      r.la,   r.kfk,  r.kek,   r.d_r,  r.fl,    r.sohle, r.bilg};
        if (coordinates) {
            t.push_back(r.x);
            t.push_back(r.y);
            t.push_back(r.name_ext);
        }
        t.push_back(r.com);
        texts.push_back(t);
    }
    projecttest::writeTable(file, rastFields(coordinates), texts);
}

// One row of the boundary time series: name, lupe, is, jz, mg, time (or
// date yyyymmdd), nb, hz, value, then mantissa and exponent per component,
// and the comment last.
struct RabeRow {
    std::string name = "", lupe = "", is = "", jz = "", mg = "", time = "", nb = "", hz = "", value = "";
    std::vector<std::string> components = {};
    std::string com = "";
};

inline void writeRabe(const std::filesystem::path& file, const std::vector<RabeRow>& rows,
                      int32_t components = 0, bool calendar = false) {
    std::vector<dbtest::Field> fields = {
        {"NAME", 'C', 12}, {"LUPE", 'C', 2}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}};
    fields.push_back(calendar ? dbtest::Field{"DATUM", 'D', 8} : dbtest::Field{"ZEIT", 'N', 14, 4});
    fields.push_back({"NB", 'N', 4});
    fields.push_back({"HZ", 'C', 1});
    fields.push_back({"RANDWERT", 'N', 14, 4});
    for (int32_t c = 1; c <= components; ++c) {
        fields.push_back({"MIG" + std::to_string(c), 'N', 10, 4});
        fields.push_back({"MIG" + std::to_string(c) + "E", 'N', 4});
    }
    fields.push_back({"COM", 'C', 10});
    std::vector<std::vector<std::string>> texts;
    for (const RabeRow& r : rows) {
        std::vector<std::string> t = {r.name, r.lupe, r.is, r.jz, r.mg, r.time, r.nb, r.hz, r.value};
        for (int32_t c = 0; c < 2 * components; ++c)
            t.push_back(static_cast<size_t>(c) < r.components.size() ? r.components[static_cast<size_t>(c)]
                                                                     : "");
        t.push_back(r.com);
        texts.push_back(t);
    }
    projecttest::writeTable(file, fields, texts);
}

class BoundaryFixture : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        MODEL_SPOOL.dataFolder = (project_ / "data").string();
        MODEL_SPOOL.sharedFolder = shared("").parent_path().string();
        MODEL_SPOOL.tablePrefix = code_;
        MODEL_SPOOL.codeForm = 1;
        setGrid(10, 8, 2);
    }

    // The global grid with every cell active.
    void setGrid(int32_t m, int32_t n, int32_t l) {
        MODEL_SPOOL.m = m;
        MODEL_SPOOL.n = n;
        MODEL_SPOOL.l = l;
        thickness("geom", m * n * l, {});
    }
    // Magnifier k over global columns i1..i2 and rows j1..j2 of every layer,
    // each global cell divided fx x fy (fz in layers), every cell active.
    void addMagnifier(int32_t k, int32_t i1, int32_t i2, int32_t j1, int32_t j2, int32_t fx, int32_t fy,
                      int32_t fz = 1) {
        MagnifierRecord& r = setMagnifier(k, i1, i2, j1, j2, 1, MODEL_SPOOL.l, fx, fy, fz);
        thickness(gridArrayName("geom", k), r.nxlu * r.nylu * r.nzlu, {});
    }
    // A thickness array of 1 m, with 0 in the cells listed (0-based).
    void thickness(const std::string& name, int32_t cells, const std::vector<int32_t>& inactive) {
        std::vector<float> values(static_cast<size_t>(cells), 1.0f);
        for (int32_t c : inactive) values[static_cast<size_t>(c)] = 0.0f;
        int32_t index = 0;
        int32_t status = 0;
        MEMDEF(name, 4, 4, cells, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        MEMWTR(index, values, status);
        ASSERT_EQ(status, 0);
    }

    // Spool entry `slot` for the keyword and a table of the data folder (or
    // of the shared folder), as the walk's current entry.
    int32_t entry(const std::string& keyword, const std::string& table, bool inShared = false,
                  int32_t slot = 1) {
        SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(slot)];
        e.keyword = FIXEDTEXT::fit(keyword, 15);
        e.sw = inShared ? "p " : "r ";
        e.table = FIXEDTEXT::fit(table, 12);
        SPOOL_COUNT = std::max(SPOOL_COUNT, slot);
        WALK.entry = slot;
        WALK.keyword = e.key7();
        return slot;
    }

    // Reads the boundary table demorast.dbf of the data folder as "#rast-d"
    // does.
    int32_t readRast(const std::vector<RastRow>& rows, bool coordinates = true) {
        writeRast(data(code_ + "rast.dbf"), rows, coordinates);
        entry("#rast-d", code_ + "rast.dbf");
        int32_t status = 0;
        KEYWORDRASTD(status);
        return status;
    }

    // Reads the time series table demorabe.dbf as "#rabe-d" does.
    int32_t readRabe(const std::vector<RabeRow>& rows, int32_t components = 0) {
        writeRabe(data(code_ + "rabe.dbf"), rows, components, MODEL_TIME.timeUnit == 6);
        entry("#rabe-d", code_ + "rabe.dbf", false, 2);
        std::vector<std::byte> buffer(12 * static_cast<size_t>(BOUNDARY_COUNTS.sum()) + 1000);
        int32_t status = 0;
        int32_t slot = 2;
        READRAB(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, slot, buffer, status);
        return status;
    }

    // Starts a case of a table of cases: the console and the warning count
    // empty, a partial model or not.
    void nextCase(bool partial = false) {
        MODEL_SECTION.subModel = partial;
        console_.clear();
        resetInputWarnings();
    }
    // A reader's result on the table of a case: status -1 and the text on the
    // console, or, without a text, status 0 and no warning.
    void expectWarning(int32_t status, const std::string& text) const {
        if (text.empty()) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(inputWarningCount(), 0) << output();
        } else {
            EXPECT_EQ(status, -1);
            EXPECT_NE(output().find(text), std::string::npos) << output();
        }
    }

    // Elements of named arrays.
    static std::vector<std::string> names(const std::string& array) {
        int32_t status = 0;
        return BOUNDARY::namedTexts(array, status);
    }
    static std::vector<float> reals(const std::string& array) {
        int32_t status = 0;
        return namedReals(array, status);
    }
    static std::vector<int32_t> integers(const std::string& array) {
        const int32_t index = MEMNR(array);
        if (index == 0) return {};
        int32_t l = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
        MEMDIM(index, l, d1, d2, d3, d4, status);
        std::vector<int32_t> v(static_cast<size_t>(d1) * std::max(d2, 1));
        MEMRDI(index, v, status);
        return v;
    }
    // Word w (1-based) of boundary record j, as an integer or a real.
    static int32_t word(int32_t j, int32_t w) {
        const int32_t index = MEMNR("georbg");
        int32_t l = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
        MEMDIM(index, l, d1, d2, d3, d4, status);
        std::vector<int32_t> v(static_cast<size_t>(d1));
        MEMRI2(index, v, 1, d1, j, j, status);
        return v[static_cast<size_t>(w - 1)];
    }
    static float realWord(int32_t j, int32_t w) {
        const int32_t bits = word(j, w);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // The position of a name in "georbn", 0 when absent.
    static int32_t boundary(const std::string& name) {
        const std::vector<std::string> all = names("georbn");
        for (size_t j = 0; j < all.size(); ++j)
            if (all[j] == FIXEDTEXT::fit(name, 12)) return static_cast<int32_t>(j) + 1;
        return 0;
    }
};

}  // namespace boundarytest
