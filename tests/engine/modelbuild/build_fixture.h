// Fixture of the model build tests: a fresh store with a small model put
// directly into the shared records and the named input arrays, and readers
// of the arrays the build defines.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/modelbuild/boundary_control.h"
#include "engine/input/build_input.h"
#include "engine/modelbuild/build_services.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/utilities/geoutil.h"
#include "tests/support/magnifier_record.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "engine/modelbuild/pavier_data.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "tests/support/store_fixture.h"
#include "engine/modelbuild/subbld.h"
#include "foundation/register/subdivided_cells.h"
#include "foundation/base/utilit90.h"
#include "engine/modelbuild/wells_waters_data.h"

class BuildFixture : public StoreFixture {
  public:
    void SetUp() override {
        StoreFixture::SetUp();
        RUN.unattended = true;
        INSTALL.language = 1;
        openStore();
    }
    // The hooks are no records of the registry: a test that fills one
    // empties it here.
    void TearDown() override {
        BUILD_SERVICES = BuildServices{};
        StoreFixture::TearDown();
    }

  protected:
    // Cell arrays of one grid (the global one or a magnifier's): bottom
    // elevations and thicknesses, column fastest.
    struct CellArrays {
        int32_t nx = 0, ny = 0, nz = 0;
        std::vector<float> z, m;
        size_t at(int32_t i, int32_t j, int32_t k) const {
            return static_cast<size_t>((i - 1) + (j - 1) * nx + (k - 1) * nx * ny);
        }
    };

  public:
    // A global grid of m x n x l active cells, every column and row 10 m
    // wide and every layer 10 m thick; layer k lies from 10 (k - 1) m up
    // (layer order 1) or, with upward false, from 10 (l - k) m up.
    void grid(int32_t m, int32_t n, int32_t l, bool upward = true) {
        MODEL_SPOOL = ModelSpool{};
        MODEL_SPOOL.m = m;
        MODEL_SPOOL.n = n;
        MODEL_SPOOL.l = l;
        BUILD_INPUT.layerOrder = upward ? 1 : 2;
        global_ = layered(m, n, l, 1, 1);
        writeReals("geodx", std::vector<float>(static_cast<size_t>(m), 10.0f));
        writeReals("geody", std::vector<float>(static_cast<size_t>(n), 10.0f));
        writeCells("", global_);
    }

    // Magnifier b over global columns i1..i2, rows j1..j2, layers k1..k2 with
    // fx x fy x fz cells per global cell, all active.
    void magnifier(int32_t b, int32_t i1, int32_t i2, int32_t j1, int32_t j2, int32_t k1, int32_t k2, int32_t fx,
                   int32_t fy, int32_t fz) {
        const MagnifierRecord& r = setMagnifier(b, i1, i2, j1, j2, k1, k2, fx, fy, fz);
        CellArrays a{r.nxlu, r.nylu, r.nzlu, {}, {}};
        const size_t cells = static_cast<size_t>(r.nxlu * r.nylu * r.nzlu);
        a.z.assign(cells, 0.0f);
        a.m.assign(cells, 10.0f / static_cast<float>(fz));
        for (int32_t s = 1; s <= r.nzlu; ++s) {
            const int32_t k = (s - 1) / fz + k1;
            const int32_t part = BUILD_INPUT.layerOrder == 1 ? (s - 1) % fz : fz - 1 - (s - 1) % fz;
            for (int32_t c = 1; c <= r.nxlu; ++c)
                for (int32_t rr = 1; rr <= r.nylu; ++rr)
                    a.z[a.at(c, rr, s)] = global_.z[global_.at(1, 1, k)] + 10.0f * static_cast<float>(part) / fz;
        }
        lupes_[b] = a;
        writeCells(code_(b), a);
    }

    // Adds a subdivided cell (magnifier 0 for the global grid).
    void subdivide(int32_t b, int32_t c, int32_t r, int32_t s) {
        SUBDIVIDED_CELLS.push_back(pack(b, c, r, s));
        SUBDIVIDED_CELLS[0] = static_cast<int32_t>(SUBDIVIDED_CELLS.size()) - 1;
    }

  protected:
    // Changes a thickness or bottom elevation of a cell and writes the array
    // again (b = 0: global grid).
    void setThickness(int32_t b, int32_t i, int32_t j, int32_t k, float value) {
        CellArrays& a = b == 0 ? global_ : lupes_[b];
        a.m[a.at(i, j, k)] = value;
        writeCells(b == 0 ? "" : code_(b), a);
    }
    // Gives every cell of the global grid the thickness thickness(i, j, k)
    // returns and writes the array again once.
    template <class F>
    void setThicknesses(F thickness) {
        for (int32_t k = 1; k <= global_.nz; ++k)
            for (int32_t j = 1; j <= global_.ny; ++j)
                for (int32_t i = 1; i <= global_.nx; ++i) global_.m[global_.at(i, j, k)] = thickness(i, j, k);
        writeCells("", global_);
    }
    void setBottom(int32_t b, int32_t i, int32_t j, int32_t k, float value) {
        CellArrays& a = b == 0 ? global_ : lupes_[b];
        a.z[a.at(i, j, k)] = value;
        writeCells(b == 0 ? "" : code_(b), a);
    }

    static int32_t pack(int32_t b, int32_t c, int32_t r, int32_t s) {
        int32_t key = 0;
        INDEXPK(1, key, b, c, r, s);
        return key;
    }
    // The magnifier's three-character code.
    static std::string code_(int32_t b) { return std::string("lu") + static_cast<char>(32 + b); }

    template <class T>
    void writeArray(const std::string& name, const std::vector<T>& values, int32_t d1, int32_t d2, int32_t d3,
                    int32_t d4) {
        if (d1 == 0) d1 = static_cast<int32_t>(values.size());
        const bool real = std::is_same_v<T, float>;
        int32_t index = define(name, real ? kReal : kInteger, 4, d1, d2, d3, d4);
        int32_t status = 0;
        if constexpr (std::is_same_v<T, float>) {
            MEMWTR(index, values, status);
        } else {
            MEMWTI(index, values, status);
        }
        ASSERT_EQ(status, 0) << name;
    }
    void writeReals(const std::string& name, const std::vector<float>& values, int32_t d1 = 0, int32_t d2 = 0,
                    int32_t d3 = 0, int32_t d4 = 0) {
        writeArray(name, values, d1, d2, d3, d4);
    }
    void writeInts(const std::string& name, const std::vector<int32_t>& values, int32_t d1 = 0, int32_t d2 = 0,
                   int32_t d3 = 0, int32_t d4 = 0) {
        writeArray(name, values, d1, d2, d3, d4);
    }

    // The name of a global array ("geo...") for grid b: the array itself for
    // b = 0, else the magnifier's variant.
    static std::string gridName(const std::string& name, int32_t b) {
        return b == 0 ? name : code_(b) + name.substr(3);
    }
    // Extents (columns, rows, layers) of grid b.
    static std::array<int32_t, 3> extents(int32_t b) {
        if (b == 0) return {MODEL_SPOOL.m, MODEL_SPOOL.n, MODEL_SPOOL.l};
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(b)];
        return {r.nxlu, r.nylu, r.nzlu};
    }
    // A cell array of grid b (reals or integers), width values per cell,
    // each cell's values from value(column, row, layer, component)
    // (component 1 to width).
    template <class T, class F>
    void cellArray(const std::string& name, int32_t b, F value, int32_t width) {
        const auto [nx, ny, nz] = extents(b);
        std::vector<T> values;
        for (int32_t k = 1; k <= nz; ++k)
            for (int32_t j = 1; j <= ny; ++j)
                for (int32_t i = 1; i <= nx; ++i)
                    for (int32_t w = 1; w <= width; ++w) values.push_back(static_cast<T>(value(i, j, k, w)));
        const std::array<int32_t, 4> dims =
            width == 1 ? std::array<int32_t, 4>{nx, ny, nz, 0} : std::array<int32_t, 4>{width, nx, ny, nz};
        if constexpr (std::is_same_v<T, float>) {
            writeReals(gridName(name, b), values, dims[0], dims[1], dims[2], dims[3]);
        } else {
            writeInts(gridName(name, b), values, dims[0], dims[1], dims[2], dims[3]);
        }
    }
    template <class F>
    void cellReals(const std::string& name, int32_t b, F value, int32_t width = 1) {
        cellArray<float>(name, b, value, width);
    }
    template <class F>
    void cellInts(const std::string& name, int32_t b, F value, int32_t width = 1) {
        cellArray<int32_t>(name, b, value, width);
    }
    // A real cell array of grid b with one value in every cell.
    void cellValue(const std::string& name, int32_t b, float value) {
        cellReals(name, b, [&](int32_t, int32_t, int32_t, int32_t) { return value; });
    }

    // The volume of cell (c, r, s) of grid b (0 when none), and sub-volume
    // (u, w) of subdivided-cell entry e.
    int32_t volumeOf(int32_t b, int32_t c, int32_t r, int32_t s) {
        const auto divizu = ints("divizu");
        const int32_t key = pack(b, c, r, s);
        for (size_t v = 0; v < divizu.size(); ++v)
            if (divizu[v] == key) return static_cast<int32_t>(v + 1);
        return 0;
    }
    static int32_t subVolumeOf(int32_t e, int32_t u, int32_t w) {
        const int32_t R = RUN.control.magnifierKind;
        return DIVIERDATA.subVolumes[static_cast<size_t>((u - 1) + (w - 1) * R + (e - 1) * R * R)];
    }

    // Runs the element parameter assembly.
    int32_t pavier() {
        int32_t status = 0;
        PAVIER(status);
        return status;
    }

    // The elements of a named array of 4-byte integers or reals.
    template <class T>
    std::vector<T> values(const std::string& name) {
        const int32_t index = MEMNR(name);
        EXPECT_NE(index, 0) << name;
        if (index == 0) return {};
        std::vector<T> result(static_cast<size_t>(MEMORYMOD::entry(index).elementCount()));
        int32_t status = 0;
        if constexpr (std::is_same_v<T, float>) {
            MEMRDR(index, result, status);
        } else {
            MEMRDI(index, result, status);
        }
        EXPECT_EQ(status, 0);
        return result;
    }
    std::vector<int32_t> ints(const std::string& name) { return values<int32_t>(name); }
    std::vector<float> reals(const std::string& name) { return values<float>(name); }
    // A 1-byte logical array.
    std::vector<bool> logicals(const std::string& name) {
        const int32_t index = MEMNR(name);
        EXPECT_NE(index, 0) << name;
        if (index == 0) return {};
        const auto& e = MEMORYMOD::entry(index);
        std::vector<std::byte> bytes(static_cast<size_t>(e.byteCount()));
        int32_t status = 0;
        MEMRW(MEMORYMOD::pool(), bytes, index, 1, kLogical, status);
        std::vector<bool> values;
        for (std::byte b : bytes) values.push_back(b != std::byte{0});
        return values;
    }
    bool exists(const std::string& name) { return MEMNR(name) != 0; }

    // A project folder as the current folder: the output folder (with its
    // folders "input" and "save") is the folder itself, and the protocol
    // file "protokol.txt" is open.
    void projectFolder() {
        const std::filesystem::path dir = tempDir();
        std::filesystem::create_directories(dir / "input");
        std::filesystem::create_directories(dir / "save");
        writeContent(dir / "filname", "geoout   " + dir.string() + "\ncatpro   " + (dir / "protokol.txt").string() + "\n");
        resetFilename();
        CATINI("veldra", true);
    }
    std::string protocolText() { return fileContent(tempDir() / "protokol.txt"); }
    // Occurrences of a text in a text.
    static int32_t occurrences(const std::string& text, const std::string& what) {
        int32_t count = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++count;
        return count;
    }

    // A store of a small pool (1000 words) with a global grid of 40 x 40 x 1
    // cells; after prepare() its array slots refuse every request, so that
    // the next scratch chunk of a step gets no room.
    template <class F>
    void storeWithoutRoom(F prepare) {
        int32_t status = 0;
        MEMCLS(status);
        AREAREL(status);
        openStore(1000);
        grid(40, 40, 1);
        prepare();
        MEMALLOCMOD::state().forcedStatus = MEMALLOCMOD::kStatusNoMemory;
    }
    void storeWithoutRoom() {
        storeWithoutRoom([] {});
    }

    // Runs the discretisation and expects it to succeed.
    void discretise() {
        int32_t status = 0;
        DIVIER(status);
        ASSERT_EQ(status, 0) << output();
        records_ = ints("divindst");
        entries_ = ints("divindex");
    }

    // Neighbours of volume v in direction group g (0 x+, 1 y+, 2 z+, 3 x-,
    // 4 y-, 5 z-), as the coupling matrix lists them.
    std::vector<int32_t> neighbours(int32_t v, int32_t g) const {
        const int32_t* rec = &records_[static_cast<size_t>(v - 1) * 8];
        int32_t start = rec[0];
        for (int32_t k = 0; k < g; ++k) start += rec[1 + k];
        return std::vector<int32_t>(entries_.begin() + start - 1, entries_.begin() + start - 1 + rec[1 + g]);
    }
    int32_t volumes() const { return static_cast<int32_t>(records_.size() / 8); }

    std::vector<int32_t> records_, entries_;

  private:
    CellArrays layered(int32_t nx, int32_t ny, int32_t nz, int32_t, int32_t) {
        CellArrays a{nx, ny, nz, {}, {}};
        a.z.assign(static_cast<size_t>(nx * ny * nz), 0.0f);
        a.m.assign(static_cast<size_t>(nx * ny * nz), 10.0f);
        for (int32_t k = 1; k <= nz; ++k)
            for (int32_t j = 1; j <= ny; ++j)
                for (int32_t i = 1; i <= nx; ++i)
                    a.z[a.at(i, j, k)] = BUILD_INPUT.layerOrder == 1 ? 10.0f * (k - 1) : 10.0f * (nz - k);
        return a;
    }
    void writeCells(const std::string& code, const CellArrays& a) {
        writeReals(code.empty() ? "geoz" : code + "z", a.z, a.nx, a.ny, a.nz);
        writeReals(code.empty() ? "geom" : code + "m", a.m, a.nx, a.ny, a.nz);
    }

    CellArrays global_;
    std::map<int32_t, CellArrays> lupes_;
};
