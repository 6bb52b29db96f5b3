// The tools on the whole run of one model of wide_grid_project.h, laid into
// an installation as the example's run is (ExampleToolFixture): the engine
// runs the suite's model once, each test works on its own copy, and the run
// is removed after the suite. The project's code is "wide".
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/example_tool_fixture.h"
#include "tests/support/wide_grid_project.h"
#include "toolbox/tools/contour/geoisol.h"

class WideGridToolFixture : public ExampleToolFixture {
  protected:
    // The model of the suite.
    virtual widegrid::GridCase gridCase() const = 0;

    void SetUp() override {
        ExampleToolFixture::SetUp();
        INSTALL.projectCode = "wide";
    }
    std::filesystem::path theRun(std::string& error) override {
        const widegrid::GridCase c = gridCase();
        Made& m = made();
        if (m.name != c.name) {
            forget();
            m.name = c.name;
            m.run = wholerun::runCase(VELDRA_PROGRAM, "talveron_wide", c.name,
                                      [&](const std::filesystem::path& f) { return widegrid::writeProject(f, c); });
            if (m.run.error.empty() &&
                (m.run.status != 0 || m.run.console.find("Successful run") == std::string::npos))
                m.run.error = "the run failed:\n" + m.run.console;
        }
        error = m.run.error;
        return error.empty() ? m.run.folder : std::filesystem::path();
    }
    static void TearDownTestSuite() { forget(); }

    // The steps of a head section ("Sections h") of the saved heads at the
    // model's end, in metres over the whole model, without labels, at the
    // exaggeration given (1 unless told), up to the choice of the layers: the piezometric
    // heads of layer first, or of first to second.
    void scriptHeadSection(int32_t first, int32_t second = 0, const std::string& exaggeration = "1",
                           int32_t labels = 0) {
        select(1082, GEOISOL::kHeadSections);
        ok();
        select(1053, position("h", "h_202001.11"));
        ok();
        ok();  // in metres
        ok();  // the whole model
        if (labels == 0) {
            cancel();  // no labels
        } else {
            select(1082, labels);  // 1 kf, 2 MG:kf
            ok();
        }
        type(1002, exaggeration);
        ok();
        select(1106, first);
        if (second != 0) select(1106, second);
        ok();
    }

  private:
    struct Made {
        std::string name;
        wholerun::CaseRun run;
    };
    static Made& made() {
        static Made m;
        return m;
    }
    static void forget() {
        std::error_code ec;
        if (!made().run.folder.empty()) std::filesystem::remove_all(made().run.folder, ec);
        made() = {};
    }
};
