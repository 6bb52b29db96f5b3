// Fixture of the tests of the tools on a project's grid: the tool fixture's
// project, the option dialogs installed in their start state, and the grid
// description and the plan extent's remembered state cleared.
#pragma once

#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/dialog/optdlg_state.h"
#include "toolbox/tools/grid/planextent.h"
#include "tool_project_fixture.h"

class GridToolFixture : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        OPTDLG::install();
        OPTDLG::resetOptionDialogs();
        GRID::resetGridDescription();
        GRID::resetPlanExtent();
    }
};
