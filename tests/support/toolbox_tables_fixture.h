// Fixture of the tool box's table tests: the common fixture of the tool box
// with its dBase tables in their start state as well (the engine's layer
// reset and opening tables the tool box's way, the request table of the
// record reader cleared); all of it reset afterwards.
#pragma once

#include "foundation/dbase/dbopen.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox_fixture.h"

class ToolboxTablesFixture : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        TLV::useToolboxTables();
    }
};
