// Fixture of the plot export's tests: the launcher's dialogs, the option
// dialogs, the plot devices, the plot composition, the display and the
// plot export installed; a work area large enough for a map redraw's raster
// buffers; a graphic block built from a table of elements; the export
// called the way the save-as routines call it; and the folder listing with
// every file's bytes, to show that a cancelled or refused export changed
// nothing.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "toolbox/compose/compose_install.h"
#include "toolbox/display/display_install.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/gracolour.h"
#include "toolbox/graphics/gradat.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "launcher_fixture.h"
#include "toolbox/dialog/getisol.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/dialog/optdlg_state.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/plotexport/plotexport_state.h"
#include "test_folder.h"

class PlotExportFixture : public LauncherFixture {
  protected:
    struct Element {
        int32_t np, pen, colour, type, kind;
        float value;
        std::string text;
        std::vector<double> x, y;
        std::vector<std::string> comments = {};
    };

    void SetUp() override {
        LauncherFixture::SetUp();
        PLOTDEV::install();
        OPTDLG::install();
        OPTDLG::resetOptionDialogs();
        COMPOSE::install();
        DISPLAY::install();
        PLOTEXPORT::install();
        TLV::GRASETCOL();
        folder_ = std::make_unique<TestFolder>("plotexport");
        int32_t status = 0;
        TLV::GRADATSET("16.12.2026", status);
        // Two raster buffers of 5,000,000 words and the rest.
        openStore(100);
        xs_.assign(kSlots, 0.0);
        ys_.assign(kSlots, 0.0);
        px_.assign(kPoints, 0.0);
        py_.assign(kPoints, 0.0);
    }
    void TearDown() override {
        SUBSYSTEM::resetRecords();
        folder_.reset();
        LauncherFixture::TearDown();
    }

    std::string file(const std::string& name) const { return folder_->file(name); }
    // The folders into which a plot cannot be written, by name, with the
    // system's reason: one that is not there, and a write-protected one,
    // made as a path under a regular file ("afile"): the tests run as root,
    // for whom a folder of mode 0555 takes files.
    std::vector<std::pair<std::string, std::string>> foldersThatTakeNoFile() {
        std::ofstream(file("afile"), std::ios::binary) << "a file, no folder\n";
        return {{"absent", "No such file or directory"}, {"afile", "Not a directory"}};
    }
    // The boxes shown since the first before of them: one says the write's
    // failure ("I/O-error during write:") with the file's name and the
    // reason, and no box names a settings file (".cfg") or says anything
    // saved; the folders are as they were.
    void expectOnlyTheFileSaid(size_t before, const std::string& name, const std::string& reason) {
        std::vector<std::string> boxes = boxTexts();
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(std::min(before, boxes.size())));
        const auto failed = [](const std::string& t) { return t.find("I/O-error") != std::string::npos; };
        EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), failed), 1) << ::testing::PrintToString(boxes);
        const auto said = std::find_if(boxes.begin(), boxes.end(), failed);
        ASSERT_NE(said, boxes.end()) << ::testing::PrintToString(boxes);
        EXPECT_NE(said->find("I/O-error during write:"), std::string::npos) << *said;
        EXPECT_NE(said->find(name), std::string::npos) << *said;
        EXPECT_NE(said->find(reason), std::string::npos) << *said;
        for (const std::string& t : boxes) {
            EXPECT_EQ(t.find(".cfg"), std::string::npos) << t;
            EXPECT_EQ(t.find("saved"), std::string::npos) << t;
        }
        EXPECT_FALSE(std::filesystem::exists(file("absent")));
        EXPECT_TRUE(std::filesystem::is_regular_file(file("afile")));
    }
    // A catalogue filname in the test folder whose results (geoout) lie in
    // the folder and whose temporary files (geotmp) in its tmp folder,
    // read anew.
    void resultAndTmpCatalogue() {
        std::filesystem::create_directories(folder() / "tmp");
        std::ofstream(file("filname")) << "geoout   " << folder().string() << "\ngeotmp   " << (folder() / "tmp").string()
                                       << "\n";
        resetFilename();
    }
    std::filesystem::path folder() const { return folder_->path(); }

    // The block's frame: a plot frame of five points around x0..x1, y0..y1.
    static Element frame(double x0, double x1, double y0, double y1, const std::string& text = "",
                         std::vector<std::string> comments = {}) {
        return Element{5, 1, 1, 0, 0, -1.0e38f, text, {x0, x1, x1, x0, x0}, {y0, y0, y1, y1, y0}, comments};
    }
    // A map of two layers in the frame x0 .. x0 + 2500, y0 .. y0 + 1800:
    // a line of colour 4 across it in "heads", one of colour 2 up it in
    // "wells".
    void headsAndWells(double x0, double y0) {
        const float none = -1.0e38f;
        build({frame(x0, x0 + 2500.0, y0, y0 + 1800.0),
               {0, 0, 0, 0, -1, none, "heads", {}, {}},
               {2, 1, 4, 1, 0, none, "", {x0 + 250.0, x0 + 2250.0}, {y0 + 900.0, y0 + 900.0}},
               {0, 0, 0, 0, -1, none, "wells", {}, {}},
               {2, 1, 2, 1, 0, none, "", {x0 + 500.0, x0 + 500.0}, {y0 + 200.0, y0 + 1600.0}}});
    }
    void build(const std::vector<Element>& elements) {
        int32_t position = 0, status = 0;
        for (const Element& e : elements) {
            TLV::LINEFILES.comments = static_cast<int32_t>(e.comments.size());
            for (size_t k = 0; k < e.comments.size(); ++k)
                TLV::LINEFILES.comment[k] = FIXEDTEXT::fit(e.comments[k], 72);
            TLV::ISOBLKWT(xs_, ys_, position, {e.np, e.pen, e.value, e.colour, e.type, e.kind, e.text}, e.x,
                          e.y, kSlots, status);
            ASSERT_EQ(status, 0);
        }
    }
    TLV::PlotExportCall call(int32_t device, const std::string& output, bool time = false) {
        output_ = output;
        TLV::PlotExportCall c;
        c.device = device;
        c.time = time;
        c.graphic = "plan.tlv";
        c.file = output_;
        c.xs = xs_;
        c.ys = ys_;
        c.capacity = kSlots;
        c.x = px_;
        c.y = py_;
        c.maxPoints = kPoints;
        return c;
    }
    int32_t exportMap(int32_t device, const std::string& output, float exaggeration = 1.0f) {
        int32_t status = -1;
        TLV::graphicsServices().mapExport(call(device, output), exaggeration, status);
        return status;
    }
    int32_t exportDiagram(int32_t device, const std::string& output, bool time) {
        int32_t status = -1;
        TLV::graphicsServices().diagramExport(call(device, output, time), status);
        return status;
    }

    // Every file of the folder with its bytes.
    std::map<std::string, std::string> listing() const {
        std::map<std::string, std::string> files;
        for (const auto& f : std::filesystem::recursive_directory_iterator(folder_->path())) {
            if (!f.is_regular_file()) continue;
            std::ifstream in(f.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            files[f.path().string()] = s.str();
        }
        return files;
    }

    // Cancel of the limits, then of the settings: each export ends with
    // status 0 and leaves the folder (listing and bytes) and the plot scale
    // as they were, and says nothing was saved.
    void expectCancelChangesNothing(int32_t device, const std::string& output) {
        TLV::DRAW.plotScale = 777;
        const auto before = listing();
        for (int step = 0; step < 2; ++step) {
            SCOPED_TRACE(step == 0 ? "limits" : "settings");
            if (step == 1) ok();
            cancel();
            EXPECT_EQ(exportMap(device, output), 0);
            EXPECT_TRUE(window().scriptDone());
            EXPECT_EQ(listing(), before);
            EXPECT_FALSE(boxShown(" saved"));
            if (device != TLV::kDeviceEps) {
                EXPECT_EQ(TLV::DRAW.plotScale, 777);
            }
        }
    }

    // A settings dialog driven for each case: the paper chosen from its
    // list (1 A0 .. 5 A4), the scale typed, OK; run(questions) calls the
    // dialog and returns its result. It ends with 0, takes the scale and the
    // paper, and shows the box said (empty: no box).
    struct PaperCase {
        int32_t paper;
        std::string scale, said;
    };
    void expectPaperMessages(const std::vector<PaperCase>& cases,
                             const std::function<int32_t(OPTDLG::PlotQuestions&)>& run) {
        for (const PaperCase& c : cases) {
            SCOPED_TRACE(c.scale + " on " + std::to_string(c.paper));
            const size_t before = boxTexts().size();
            select(1117, c.paper);
            type(1115, c.scale);
            ok();
            OPTDLG::PlotQuestions q;
            EXPECT_EQ(run(q), 0);
            EXPECT_EQ(q.scale, std::stoi(c.scale));
            EXPECT_EQ(q.paper, c.paper - 1);
            const std::vector<std::string> boxes = boxTexts();
            ASSERT_EQ(boxes.size(), before + (c.said.empty() ? 0u : 1u)) << ::testing::PrintToString(boxes);
            if (!c.said.empty()) {
                EXPECT_TRUE(boxSaid(c.said)) << boxes.back();
            }
        }
    }

    static constexpr int32_t kSlots = 20000;
    static constexpr int32_t kPoints = 20000;
    std::vector<double> xs_, ys_, px_, py_;

  private:
    std::unique_ptr<TestFolder> folder_;
    std::string output_;
};
