// Common fixture of the contour line tests: a work area with an open store
// in a project folder of its own (the logical names "geoout" and "geotmp"),
// a model of one layer of cells on a regular grid whose heads a function
// gives, the contour job data over it, and an independent reader of the
// line graphics files the job writes (text form, read free-form).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "engine/input/contour_jobs.h"
#include "contour_layer.h"
#include "engine/contours/contour_options.h"
#include "engine/contours/contour_state.h"
#include "engine/input/grid_outline.h"
#include "engine/contours/isolines.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/routine.h"
#include "store_fixture.h"

// One element of a line graphics file in text form.
struct ContourElement {
    int32_t np = 0, pen = 0, colour = 0, type = 0, kind = 0;
    double value = 0.0;
    std::string text;
    std::vector<double> x, y;
};

// Reads a text-form line graphics file: a header line (np, pen, value,
// colour, type, kind in its first 40 columns, the text after), then np
// lines of x and y.
inline std::vector<ContourElement> readContourElements(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<ContourElement> elements;
    for (size_t k = 0; k < lines.size();) {
        const std::string& l = lines[k++];
        if (l.empty() || l[0] == '*') continue;
        ContourElement e;
        std::istringstream h(l.substr(0, std::min<size_t>(l.size(), 40)));
        h >> e.np >> e.pen >> e.value >> e.colour >> e.type >> e.kind;
        if (l.size() > 40) e.text = l.substr(40);
        for (int32_t p = 0; p < e.np && k < lines.size(); ++p, ++k) {
            std::istringstream pt(lines[k]);
            double x = 0.0, y = 0.0;
            pt >> x >> y;
            e.x.push_back(x);
            e.y.push_back(y);
        }
        elements.push_back(std::move(e));
    }
    return elements;
}

// The contour lines of a file: its line elements after the layer element
// "contour lines".
inline std::vector<ContourElement> contourLines(const std::vector<ContourElement>& elements) {
    std::vector<ContourElement> lines;
    bool inLayer = false;
    for (const ContourElement& e : elements) {
        if (e.kind == -1) inLayer = e.text.rfind("contour lines", 0) == 0;
        if (inLayer && e.kind == 0 && e.np > 0) lines.push_back(e);
    }
    return lines;
}

// The level of a line: the place of the first of the levels within 1e-5 of
// the value the file holds (six digits), counted in count; -1 for none.
inline int32_t countLineLevel(const std::vector<float>& levels, const ContourElement& line,
                              std::vector<int32_t>& count) {
    const auto level =
        std::find_if(levels.begin(), levels.end(), [&](float L) { return std::fabs(L - line.value) < 1e-5; });
    if (level == levels.end() || count.size() < levels.size()) return -1;
    const auto k = static_cast<int32_t>(level - levels.begin());
    ++count[static_cast<size_t>(k)];
    return k;
}

class ContourFixture : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        int32_t words = 0, status = 0;
        AREAOD(96, words, status);
        ASSERT_EQ(status, 0);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
        project("out", "tmp");
        INSTALL.language = 1;
        INSTALL.projectCode = "tagebau1";
        MODEL_SPOOL.modelName = "plane";
    }

    // The logical-name table of the test folder.
    void project(const std::string& out, const std::string& tmp) {
        std::ofstream f(path("filname"));
        f << "geoout   ./" << out << "\n"
          << "geotmp   ./" << tmp << "\n"
          << "geosav   ./save\n";
    }

    // A model of one layer of m x n cells of the given width from (x0, y0),
    // the head of each cell from its centre (contourlayer::build), in the
    // work area and in topology.
    void model(int32_t m, int32_t n, double x0, double y0, double width, const std::function<double(double, double)>& head,
               const std::vector<std::array<float, 2>>& faults = {}) {
        m_ = m;
        n_ = n;
        int32_t status = 0;
        contourlayer::build(m, n, x0, y0, width, head, faults, topology, status);
        ASSERT_EQ(status, 0);
    }

    // The job over the model for the topic (window defaulted to the model).
    ContourJobData& job(ContourJob& topic) {
        const size_t N = topology.size() / 14;
        values.assign(N, 0.0f);
        bottoms.assign(N, 0.0f);
        cells.assign(N, CellRecord{});
        geometry.assign(N, CellGeometry{});
        gx.assign(CONTOUR::kGridLineCapacity, 0.0);
        gy.assign(CONTOUR::kGridLineCapacity, 0.0);
        job_ = ContourJobData{};
        job_.topic = &topic;
        job_.topology = topology;
        job_.cellValues = values;
        job_.cellBottoms = bottoms;
        job_.cells = cells;
        job_.geometry = geometry;
        job_.gridX = gx;
        job_.gridY = gy;
        int32_t layer = 0, status = 0;
        ISOMAX(topology, job_.maxRefinement, job_.maxColumn, job_.maxRow, layer, job_.xmin, job_.xmax, job_.ymin,
               job_.ymax, status);
        if (topic.xMin == topic.xMax) {
            topic.xMin = static_cast<float>(job_.xmin);
            topic.xMax = static_cast<float>(job_.xmax);
        }
        if (topic.yMin == topic.yMax) {
            topic.yMin = static_cast<float>(job_.ymin);
            topic.yMax = static_cast<float>(job_.ymax);
        }
        job_.outputName = (tempDir() / "out" / "isoline" / (FIXEDTEXT::trimRight(topic.file) + ".lin")).string();
        std::filesystem::create_directories(tempDir() / "out" / "isoline");
        return job_;
    }

    // A topic of layer 1 that keeps its layer files and exports its grid.
    static ContourJob topicOfLayer(const std::string& name, float lowest, float highest, float step) {
        ContourJob t;
        t.layers = {1};
        t.themes = {0};
        t.file = FIXEDTEXT::fit(name, 64);
        t.lowest = lowest;
        t.highest = highest;
        t.step = step;
        t.line = 1;
        t.grid = 1;
        return t;
    }

    // The options file of the test project, with the value lines changed
    // from the defaults (1-based line numbers and their whole text).
    void options(const std::vector<std::pair<int32_t, std::string>>& changes) {
        std::filesystem::create_directories(tempDir() / "out" / "isoline");
        std::vector<std::string> lines = {
            "yes     Output contour lines", "no      Output Isoareas", "m NHN   Outputdimension",
            "4       Color contour lines", "0.25    Linewidth in mm", "0       Backgroundcolor",
            "0       Color flow arrows", "250     Length of flow arrows in m", "500     Distance of flow arrows in m",
            "yes     Migration velocity (m/d)", "0       Color pathlines", "yes     Inscription pathlines with time",
            "no      Inscription pathlines with date", "0       Color particle tracking",
            "1       Observation well intervall in a", "0.5     Observation well tolerance in m",
            "yes     show measured values", "no      show GW-free areas", "no      Consideration of filter wells",
            "no      Extrapolation of boundary values", "no      show database", "no      show selected rivers",
            "no      show all rivers", "no      show topography", "no      show label and legend",
            "yes     print-out with scale", "0       Color perturbations", "0.1     Threshold perturbations",
            "no      Interrupt contour lines", "no      show obs. without values"};
        for (const auto& [line, text] : changes) lines[static_cast<size_t>(line - 1)] = text;
        std::ofstream f(tempDir() / "out" / "isoline" / "isoline.cfg");
        f << "*\n* test options\n*\n";
        for (const std::string& l : lines) f << l << "\n";
        CONTOUR_STATE.optionsPending = true;
    }

    std::string isolineFile(const std::string& name) { return (tempDir() / "out" / "isoline" / name).string(); }

    int32_t m_ = 0, n_ = 0;
    std::vector<float> topology, values, bottoms;
    std::vector<CellRecord> cells;
    std::vector<CellGeometry> geometry;
    std::vector<double> gx, gy;
    ContourJobData job_;
};
