// Fixture of the result-table and hydrograph tests: the build fixture's
// small models, discretised by the build itself, with per-volume arrays put
// directly into the work area as a run leaves them.
#pragma once

#include <gtest/gtest.h>
#include <shapefil.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/modelbuild/build_fixture.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "engine/output/output.h"

class OutputFixture : public BuildFixture {
  protected:
    // A project folder whose output and save folders are the folder itself,
    // with the project code given, and the hydrograph writer as in a new
    // process that waits 1 ms per check of the tool box's marker.
    void hydrographProject(const std::string& code) {
        projectFolder();
        const std::filesystem::path dir = tempDir();
        writeContent(dir / "filname", "geoout   " + dir.string() + "\ngeosav   " + dir.string() +
                                          "\ncatpro   " + (dir / "protokol.txt").string() + "\n");
        resetFilename();
        INSTALL.projectCode = FIXEDTEXT::fit(code, 8);
        HYDROTURN::WAIT = GANGTURN::WaitSettings{};
        HYDROTURN::WAIT.stepMilliseconds = 1;
        resetHydrographWriter();
    }

    // The cell of volume v (1-based): magnifier, column, row, layer.
    struct Cell {
        int32_t b = 0, c = 0, r = 0, s = 0;
    };
    Cell cellOf(int32_t v) {
        const auto divizu = ints("divizu");
        Cell cell;
        int32_t key = divizu[static_cast<size_t>(v - 1)];
        INDEXPK(2, key, cell.b, cell.c, cell.r, cell.s);
        return cell;
    }

    // A per-volume array (width values per volume) whose value at volume v
    // and place w is value(v, w).
    template <class T>
    void volumeArray(const std::string& name, const std::function<T(int32_t, int32_t)>& value, int32_t width) {
        std::vector<T> values;
        for (int32_t v = 1; v <= DIVIERDATA.nvol; ++v)
            for (int32_t w = 1; w <= width; ++w) values.push_back(value(v, w));
        const int32_t d1 = width == 1 ? 0 : width, d2 = width == 1 ? 0 : DIVIERDATA.nvol;
        if constexpr (std::is_same_v<T, float>) {
            writeReals(name, values, d1, d2);
        } else {
            writeInts(name, values, d1, d2);
        }
    }
    void volumeReals(const std::string& name, const std::function<float(int32_t, int32_t)>& value,
                     int32_t width = 1) {
        volumeArray<float>(name, value, width);
    }
    void volumeInts(const std::string& name, const std::function<int32_t(int32_t, int32_t)>& value,
                    int32_t width = 1) {
        volumeArray<int32_t>(name, value, width);
    }
    void volumeDoubles(const std::string& name, const std::function<double(int32_t, int32_t)>& value,
                       int32_t width = 1) {
        std::vector<double> values;
        for (int32_t v = 1; v <= DIVIERDATA.nvol; ++v)
            for (int32_t w = 1; w <= width; ++w) values.push_back(value(v, w));
        doubles(name, values, width == 1 ? DIVIERDATA.nvol : width, width == 1 ? 0 : DIVIERDATA.nvol);
    }
    // A double array of the given dimensions.
    void doubles(const std::string& name, const std::vector<double>& values, int32_t d1, int32_t d2 = 0,
                 int32_t d3 = 0, int32_t d4 = 0) {
        const int32_t index = define(name, kDouble, 8, d1, d2, d3, d4);
        int32_t status = 0;
        MEMWTD(index, values, status);
        ASSERT_EQ(status, 0) << name;
    }
    std::vector<double> doubleValues(const std::string& name) {
        const int32_t index = MEMNR(name);
        EXPECT_NE(index, 0) << name;
        if (index == 0) return {};
        std::vector<double> result(static_cast<size_t>(MEMORYMOD::entry(index).elementCount()));
        int32_t status = 0;
        MEMRDD(index, result, status);
        EXPECT_EQ(status, 0);
        return result;
    }
    // Dimensions of a named array.
    std::array<int32_t, 4> dims(const std::string& name) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDM(MEMNR(name), length, d1, d2, d3, d4);
        return {d1, d2, d3, d4};
    }
    // A character array of 12-character (or width-character) names.
    void names(const std::string& name, const std::vector<std::string>& texts, int32_t width) {
        std::string all;
        for (const std::string& t : texts) all += FIXEDTEXT::fit(t, static_cast<size_t>(width));
        const int32_t index = define(name, kCharacter, width, static_cast<int32_t>(texts.size()));
        int32_t status = 0;
        MEMWTC(index, all, status);
        ASSERT_EQ(status, 0) << name;
    }

    // The run's arrays of a discretised model: every per-volume value a
    // function of the volume, every coupling flow one of the coupling.
    void results(int32_t components) {
        const int32_t N = DIVIERDATA.nvol;
        RUN.control.transport.nrho = components;
        volumeReals("sovh", [&](int32_t v, int32_t) { return headOf(v); });
        volumeReals("pavkf", [](int32_t v, int32_t) { return 1.0e-4f * static_cast<float>(v); });
        volumeReals("pavleak", [](int32_t v, int32_t) { return v == 1 ? 2.5e-7f : 0.0f; });
        volumeReals("pavs0", [](int32_t, int32_t) { return 0.0001f; });
        volumeReals("pavne", [](int32_t, int32_t) { return 0.2f; });
        volumeReals("pavns", [](int32_t, int32_t) { return 0.05f; });
        volumeReals("pavgela", [](int32_t v, int32_t) { return v == 2 ? -1.0e38f : 60.0f; });
        volumeInts("pavbin", [](int32_t v, int32_t w) { return v == 1 && w == 2 ? 2 : 0; }, 3);
        writeInts("geobln", {packed("ost "), packed("west")});
        volumeReals("sovratq", [](int32_t v, int32_t r) { return r == 1 ? 1.0e-6f * static_cast<float>(v) : 0.0f; },
                    4);
        volumeReals("sovvx", [](int32_t v, int32_t) { return 1.0e-6f * static_cast<float>(v); });
        volumeReals("sovvy", [](int32_t, int32_t) { return -2.0e-6f; });
        std::vector<float> flows(static_cast<size_t>(DIVIERDATA.activeCouplings));
        for (size_t q = 0; q < flows.size(); ++q) flows[q] = 1.0e-5f * static_cast<float>(q + 1);
        writeReals("sovrat", flows);
        std::vector<float> faults(static_cast<size_t>(DIVIERDATA.forwardConnections));
        for (size_t q = 0; q < faults.size(); ++q) faults[q] = 0.5f + 0.1f * static_cast<float>(q);
        writeReals("pavsto", faults);
        if (components > 0) {
            std::vector<double> c;
            for (int32_t k = 1; k <= components; ++k)
                for (int32_t v = 1; v <= N; ++v) c.push_back(0.001 * v + k);
            doubles("traeig", c, N, components);
        }
    }

    static int32_t packed(const std::string& text) {
        std::array<int32_t, 1> word{};
        MOVCTI(text, word, 4);
        return word[0];
    }

    // The head of volume v in the run's arrays (results).
    virtual float headOf(int32_t v) { return 40.0f + 0.5f * static_cast<float>(v); }

    // Every field of every record of a dBase table as shapelib reads it:
    // the fields' names, native types, widths and decimals, and per record
    // each field's text without surrounding blanks ("" when empty).
    struct DbfTable {
        std::vector<std::string> names;
        std::vector<char> types;
        std::vector<int> widths, decimals;
        std::vector<std::map<std::string, std::string>> rows;
    };
    static DbfTable readDbf(const std::string& file) {
        DbfTable t;
        DBFHandle dbf = DBFOpen(file.c_str(), "rb");
        EXPECT_NE(dbf, nullptr) << file;
        if (dbf == nullptr) return t;
        for (int f = 0; f < DBFGetFieldCount(dbf); ++f) {
            char name[12];
            int width = 0, decimals = 0;
            DBFGetFieldInfo(dbf, f, name, &width, &decimals);
            t.names.push_back(name);
            t.types.push_back(DBFGetNativeFieldType(dbf, f));
            t.widths.push_back(width);
            t.decimals.push_back(decimals);
        }
        for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
            std::map<std::string, std::string> row;
            for (int f = 0; f < DBFGetFieldCount(dbf); ++f) {
                std::string v = DBFIsAttributeNULL(dbf, r, f) ? "" : DBFReadStringAttribute(dbf, r, f);
                while (!v.empty() && v.back() == ' ') v.pop_back();
                while (!v.empty() && v.front() == ' ') v.erase(v.begin());
                row[t.names[static_cast<size_t>(f)]] = v;
            }
            t.rows.push_back(row);
        }
        DBFClose(dbf);
        return t;
    }
};
