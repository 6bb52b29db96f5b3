// The fixture of the tests of Tlvpoint's path lines: a project with its
// store open, the model's start on 01.01.2020 (taken back at the end), and
// the path lines' output in the save folder: the text table wascii.txt, the
// positions file's path, the days as the unit of the times; the walk of
// positions made by hand at the times of times_.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/formats/walk_layout.h"

#include "foundation/utilities/geoutil.h"
#include "tests/support/tool_project_fixture.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/tools/parameters/tlvpoint.h"

class PathWalkFixture : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
        std::string start = "01.01.2020";
        GEODAD(start, TLVDATA.refdate, 1);
        save_ = folder_ / "save";
        out_.text = (save_ / "wascii.txt").string();
        out_.positions = (save_ / "wa202001.11").string();
        out_.unitFactor = 86400.0;
    }
    void TearDown() override {
        TLVDATA.refdate = 0.0;
        ToolProjectFixture::TearDown();
    }
    // The walk of the values (components per particle and time index, the
    // particles within a time index) at the times of times_, without
    // isochrones; each particle starts at its first position.
    WALKLAYOUT::Walk timedWalk(const std::vector<double>& values, int32_t components, int32_t particles) const {
        std::vector<double> both(times_);
        both.resize(2 * times_.size(), -1e38);
        const auto n = static_cast<int32_t>(times_.size());
        return WALKLAYOUT::walkOf(values, components, particles, n, both, n, false, 0.0);
    }
    std::filesystem::path save_;
    TLV::WalkOutput out_;
    std::vector<double> times_;
};
