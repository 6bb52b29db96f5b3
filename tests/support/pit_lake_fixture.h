// Common fixture of the pit lake tests: the contour fixture's project
// folder with a shared database entry, lake-level tables built from
// per-layer levels, and the writing and reading of line graphics files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contour_fixture.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/linegraphics/line_annex.h"
#include "engine/graphics/linegraphics.h"
#include "engine/graphics/pit_lakes.h"

// A lake of a test: its name and its level in each model layer.
struct TestLake {
    std::string name;
    std::vector<float> levels;
};

// An element read back through the engine's reader.
struct ReadElement {
    LineElementHeader h;
    std::vector<double> x, y;
};

class PitLakeFixture : public ContourFixture {
  protected:
    void SetUp() override {
        ContourFixture::SetUp();
        shared("");
    }

    // The logical-name table, with the shared database entry and its path()
    // item (none when blank).
    void shared(const std::string& pathItem) {
        std::ofstream f(path("filname"));
        f << "geoout   ./out\n"
          << "geotmp   ./tmp\n"
          << "geosav   ./save\n"
          << "geodbs   ./data/" << (pathItem.empty() ? "" : "   path(" + pathItem + ")") << "\n";
        resetFilename();
        PIT_LAKES.sharedFolder.reset();
    }

    static LakeLevels levelsOf(const std::vector<TestLake>& lakes) {
        LakeLevels t;
        t.lakes = static_cast<int32_t>(lakes.size());
        t.layers = lakes.empty() ? 0 : static_cast<int32_t>(lakes.front().levels.size());
        t.table.resize(static_cast<size_t>(t.lakes) * static_cast<size_t>(t.layers));
        for (int32_t L = 1; L <= t.layers; ++L)
            for (int32_t i = 1; i <= t.lakes; ++i) {
                LakeLevel& e = t.table[static_cast<size_t>(L - 1) * static_cast<size_t>(t.lakes) + static_cast<size_t>(i - 1)];
                e.name = FIXEDTEXT::fit(lakes[static_cast<size_t>(i - 1)].name, 4);
                e.level = lakes[static_cast<size_t>(i - 1)].levels[static_cast<size_t>(L - 1)];
            }
        return t;
    }

    std::filesystem::path folderOf(const std::string& sub) {
        const std::filesystem::path p = tempDir() / "out" / sub;
        std::filesystem::create_directories(p);
        return p;
    }

    static void writeText(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream f(file, std::ios::binary);
        f << text;
    }
    static std::string readText(const std::filesystem::path& file) {
        std::ifstream f(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    // Writes elements through the engine's writer (text form).
    static void writeLines(const std::string& file, const std::vector<ReadElement>& elements) {
        int32_t status = 0;
        for (const ReadElement& e : elements) {
            ISOBLNWT(file, e.h.np, e.h.pen, e.h.value, e.h.colour, e.h.type, e.h.kind, e.h.text, e.x, e.y, status);
            ASSERT_EQ(status, 0);
        }
        ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
    }
    static ReadElement element(int32_t kind, float value, std::vector<double> x, std::vector<double> y,
                               int32_t pen = 1, int32_t colour = 1, std::string text = " ") {
        ReadElement e;
        e.h.np = static_cast<int32_t>(x.size());
        e.h.pen = pen;
        e.h.value = value;
        e.h.colour = colour;
        e.h.kind = kind;
        e.h.text = text;
        e.x = std::move(x);
        e.y = std::move(y);
        return e;
    }
    // Every element of a line graphics file through the engine's reader
    // (layer elements come back as their object name only).
    std::vector<ReadElement> readLines(const std::string& file) {
        std::vector<ReadElement> out;
        std::string name = file;
        std::vector<double> x(40000), y(40000);
        for (;;) {
            ReadElement e;
            int32_t status = 0;
            ISOBLNRD(name, e.h, x, y, status);
            EXPECT_EQ(status, 0) << output();
            if (status != 0 || FIXEDTEXT::isBlank(name)) break;
            e.x.assign(x.begin(), x.begin() + e.h.np);
            e.y.assign(y.begin(), y.begin() + e.h.np);
            out.push_back(std::move(e));
        }
        return out;
    }
};
