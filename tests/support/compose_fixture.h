// Common fixture of the tests of the plot composition: the window, the
// drawing state and the launcher's dialogs as LauncherFixture leaves them,
// a memory store on a work area, a project folder with its catalogue
// (geoout = result/, which names the project folder itself), the page state and the composition's memory in their
// start state with its hooks installed; and a recording plot device that
// keeps every call of the drawing interface in world coordinates, so that
// a test reads back what was drawn exactly where it was drawn.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/compose/compose_install.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "launcher_fixture.h"
#include "foundation/store/memory.h"
#include "toolbox/compose/pagestate.h"
#include "test_folder.h"
#include "foundation/register/arrays.h"
#include "toolbox/base/tlv_files.h"
#include "file_bytes.h"

// What the recording device was asked to draw.
struct Recorded {
    enum Kind { Line, Dashed, Fill, Rectangle, Marker, Symbol, Text } kind = Line;
    std::vector<double> x, y;
    int32_t colour = 0;   // the current colour for lines, else the call's
    int32_t pattern = 0;  // fills: hatch pattern; markers: type; symbols: number
    int32_t shade = 0;
    int32_t anchor = 0;
    float size = 0.0f;    // texts: the current height; symbols: the size
    float width = 0.0f;   // texts: the character width; lines: the line width
    std::string text;
};

struct RecordingDevice {
    static std::vector<Recorded>& calls() {
        static std::vector<Recorded> c;
        return c;
    }
    static int32_t& colour() {
        static int32_t c = 0;
        return c;
    }
    static float& lineWidth() {
        static float w = 1.0f;
        return w;
    }
    static const TLV::PlotDevice& device() {
        static TLV::PlotDevice d = [] {
            TLV::PlotDevice p;
            p.open = [](int32_t, int32_t& status) {
                calls().clear();
                status = 0;
            };
            p.stop = [] {};
            p.colour = [](int32_t c) { colour() = c; };
            p.lineWidth = [](float w) { lineWidth() = w; };
            // As the ArcView device: the width 6/7 of the height.
            p.textHeight = [](float h) {
                TLV::DRAW.charHeight = h;
                TLV::DRAW.charWidth = 0.8571428f * h;
            };
            p.convertText = [](std::string_view in, std::string& out) { out = std::string(in); };
            p.polyline = [](int32_t n, std::span<const double> x, std::span<const double> y) {
                add(Recorded::Line, n, x, y);
            };
            p.dashed = [](int32_t n, std::span<const double> x, std::span<const double> y) {
                add(Recorded::Dashed, n, x, y);
            };
            p.fill = [](std::span<const double> x, std::span<const double> y, int32_t n, int32_t c, int32_t shade,
                        int32_t pattern) {
                Recorded& r = add(Recorded::Fill, n, x, y);
                r.colour = c;
                r.shade = shade;
                r.pattern = pattern;
            };
            p.rectangle = [](std::span<const double, 2> x, std::span<const double, 2> y, int32_t c, int32_t pattern) {
                Recorded& r = add(Recorded::Rectangle, 2, x, y);
                r.colour = c;
                r.pattern = pattern;
            };
            p.marker = [](double x, double y, int32_t type, int32_t c) {
                Recorded& r = add(Recorded::Marker, 1, std::span<const double>(&x, 1), std::span<const double>(&y, 1));
                r.pattern = type;
                r.colour = c;
            };
            p.symbol = [](double x, double y, int32_t number, float size, int32_t c) {
                Recorded& r = add(Recorded::Symbol, 1, std::span<const double>(&x, 1), std::span<const double>(&y, 1));
                r.pattern = number;
                r.size = size;
                r.colour = c;
            };
            p.text = [](double x, double y, float, int32_t anchor, std::string_view text, int32_t c) {
                Recorded& r = add(Recorded::Text, 1, std::span<const double>(&x, 1), std::span<const double>(&y, 1));
                r.anchor = anchor;
                r.text = std::string(text);
                r.colour = c;
                r.size = TLV::DRAW.charHeight;
                r.width = TLV::DRAW.charWidth;
            };
            return p;
        }();
        return d;
    }

  private:
    static Recorded& add(Recorded::Kind kind, int32_t n, std::span<const double> x, std::span<const double> y) {
        Recorded r;
        r.kind = kind;
        r.x.assign(x.begin(), x.begin() + n);
        r.y.assign(y.begin(), y.begin() + n);
        r.colour = colour();
        r.width = lineWidth();
        calls().push_back(r);
        return calls().back();
    }
};

class ComposeFixture : public LauncherFixture {
  protected:
    // The device number the recording device stands in for (ArcView text).
    static constexpr int32_t kRecorder = TLV::kDeviceArcView;

    void SetUp() override {
        LauncherFixture::SetUp();
        openStore();
        COMPOSE::install();
        folder_ = std::make_unique<TestFolder>("compose");
        // The output folder's "result" is cut from geoout: the project-wide
        // folders isoline, gangline and result stand in the project folder.
        for (const char* f : {"isoline", "gangline", "result"}) std::filesystem::create_directories(path(f));
        std::ofstream(path("filname")) << "geoout   " << path("result") << "\n";
        TLV::setCatalogueFolder(folder_->file(""));
        INSTALL.projectCode = "Proj1   ";
        TLV::graphicsServices().devices[kRecorder] = &RecordingDevice::device();
    }
    void TearDown() override {
        TLV::graphicsServices().devices[kRecorder] = nullptr;
        RecordingDevice::calls().clear();
        folder_.reset();
        LauncherFixture::TearDown();
    }

    std::string path(const std::string& name) const { return folder_->file(name); }
    void write(const std::string& name, const std::string& content) {
        std::ofstream(path(name), std::ios::binary) << content;
    }
    static std::string bytes(const std::string& file) {
        return FILEBYTES::read(file);
    }

    // The lines of a named character array (trailing blanks removed); empty
    // when it does not exist.
    static std::vector<std::string> lines(const char* name) {
        std::vector<std::string> out;
        const int32_t index = MEMNR(name);
        if (index == 0) return out;
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        for (int32_t k = 1; k <= d1; ++k) {
            std::string line(72, ' ');
            MEMRC1(index, line, k, k, status);
            out.push_back(FIXEDTEXT::trimRight(line));
        }
        return out;
    }
    // Defines the named character array of 72-character lines.
    static void define(const char* name, const std::vector<std::string>& text) {
        int32_t index = 0, status = 0;
        if (MEMNR(name) != 0) MEMDEL(MEMNR(name), status);
        MEMDEF(name, MEMORYMOD::kCharacter, 72, static_cast<int32_t>(text.size()), 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        for (size_t k = 0; k < text.size(); ++k) {
            MEMWC1(index, FIXEDTEXT::fit(text[k], 72), static_cast<int32_t>(k + 1), static_cast<int32_t>(k + 1),
                   status);
            ASSERT_EQ(status, 0);
        }
    }

    // Opens the recording device on a page whose plan window is the map.
    void openRecorder(const TLV::WorldWindow& plan, const TLV::WorldWindow& page) {
        TLV::DRAW.device = kRecorder;
        TLV::DRAW.plan = plan;
        TLV::DRAW.page = page;
        int32_t status = -1;
        TLV::GRAOPIWS(0, status);
        ASSERT_EQ(status, 0);
    }
    static std::vector<Recorded> recorded(Recorded::Kind kind) {
        std::vector<Recorded> out;
        for (const auto& r : RecordingDevice::calls())
            if (r.kind == kind) out.push_back(r);
        return out;
    }
    // The first text written as t (trailing blanks not counting).
    static const Recorded* text(std::string_view t) {
        for (const auto& r : RecordingDevice::calls())
            if (r.kind == Recorded::Text && FIXEDTEXT::trimRight(r.text) == t) return &r;
        return nullptr;
    }

  private:
    std::unique_ptr<TestFolder> folder_;
};

// A label file of 21 lines that keeps every rule: a title of three rows,
// eight body rows, two rows below the second rule, the editor row and the
// right half of the bottom row.
inline std::vector<std::string> goodLabel(const std::string& editorRow = "n checked by the office              |") {
    return {
        "+--------------------------------------+",
        "f Heads of the upper aquifer           |",
        "n Example project                      |",
        "n 1 July 2020                          |",
        "+--------------------------------------+",
        "n row four                             |",
        "n row five                             |",
        "k row six                              |",
        "n row seven                            |",
        "n row eight                            |",
        "n row nine                             |",
        "n row ten                              |",
        "n row eleven                           |",
        "+--------------------------------------+",
        "n row twelve                           |",
        "n row thirteen                         |",
        "+--------------------------------------+",
        editorRow,
        "+--------------------------------------+",
        "n                  | sheet 4           |",
        "+--------------------------------------+",
    };
}

inline std::string joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string out;
    for (const auto& l : lines) out += l + end;
    return out;
}

// The folder where tests leave pictures for a person to look at: "output"
// beside the test program (kept after the run).
inline std::string testOutputFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path folder = (ec ? std::filesystem::temp_directory_path() : exe.parent_path()) / "output";
    std::filesystem::create_directories(folder, ec);
    return folder.string();
}
