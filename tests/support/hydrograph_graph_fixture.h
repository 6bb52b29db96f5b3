// The fixture of the tests of the hydrograph builders: a project with its
// catalogue, a work area of 32 megabytes, the graphic block, the services
// around the time-graph display (time_graph_services.h) and the graph
// names given so far forgotten; the output subfolders of the graphs made.
#pragma once

#include <filesystem>
#include <string>

#include "time_graph_services.h"
#include "toolbox/tools/hydrograph/timegraph.h"
#include "tool_project_fixture.h"

class HydrographGraphFixture : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(32);
        int32_t status = 0;
        timegraphs::graphicBlock(200000, status);
        ASSERT_EQ(status, 0);
        timegraphs::install();
        HYDROGRAPH::forgetGraphNames();
        for (const char* sub : {"gangline", "ganglinb", "ganglinr"})
            std::filesystem::create_directories(folder_ / "result" / sub);
    }
    void TearDown() override {
        timegraphs::remove();
        ToolProjectFixture::TearDown();
    }
    // The save folder apart from the output folder (the catalogue's geosav
    // at run/save, geoout at result), so that a graph's folder tells under
    // which of the two it lies: folder_/run/... or folder_/...
    void saveFolderApart() {
        const std::string pf = folder_.string() + "/";
        std::filesystem::create_directories(folder_ / "run" / "save");
        writeContent(folder_ / "filname", "geodbs   " + pf + "database\r\ngeoout   " + pf + "result\r\ngeosav   " +
                                              pf + "run/save\r\ngeotmp   " + pf + "tmp\r\nmemory   64\r\n");
        enter(folder_);
    }
};
