// Fixture of the transport input tests: the input fixture with the model
// folders set, an output folder in the file-name table, and one spool entry
// that names a table.
#pragma once

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/input_fixture.h"
#include "engine/input/input_walk.h"
#include "engine/input/migdata.h"
#include "foundation/register/model_spool.h"
#include "engine/input/subinp_handlers.h"
#include "engine/input/subinp_readers.h"

class TransportFixture : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        MODEL_SPOOL.dataFolder = (project_ / "data").string();
        MODEL_SPOOL.sharedFolder = (root_.path() / "talveron" / "database").string();
        std::ofstream(project_ / "filname", std::ios::app) << "geoout   " << project_.string() << "\r\n";
        resetFilename();
    }
    // Makes spool entry 1 the current entry of the walk: the keyword with its
    // switch ("r " a table of the data folder, "p " of the shared folder,
    // "  " a value in the row) and table name. The density unit of the
    // spool stays. Returns its index.
    int32_t entry(const std::string& keyword, const std::string& sw = "r ", const std::string& table = "",
                  double value = 0.0, int32_t integer = 0, const std::string& unit = "") {
        const int32_t densityUnit = SPOOL_DENSITY_UNIT;
        resetSpool();
        SPOOL_DENSITY_UNIT = densityUnit;
        SpoolEntry& e = SPOOL_TABLE[1];
        e.keyword = FIXEDTEXT::fit(keyword, 15);
        e.sw = sw;
        e.table = FIXEDTEXT::fit(table, 12);
        e.value = value;
        e.intValue = integer;
        e.unit = FIXEDTEXT::fit(unit, 10);
        e.record = FIXEDTEXT::fit(keyword, 64);
        SPOOL_TABLE[2].keyword = FIXEDTEXT::fit("#eof", 15);
        SPOOL_COUNT = 2;
        WALK = InputWalk{};
        WALK.entry = 1;
        WALK.keyword = e.key7();
        DBASE::CURRENT_RECORD = FIXEDTEXT::fit(e.record, DBASE::kMaxRecordLength);
        return 1;
    }
    // Runs a reader of the common four arguments on the table of a keyword's
    // entry in the data folder, with the component count; the console and
    // the traceback start empty.
    int32_t read(void (*reader)(Folder, Folder, int32_t&, int32_t&), const std::string& keyword,
                 const std::string& table, int32_t components) {
        transport().nrho = components;
        int32_t e = entry(keyword, "r ", table);
        ERRORLOGMOD::reset();
        console_.clear();
        int32_t status = 0;
        reader(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, status);
        return status;
    }
    // Runs the handlers of the current entry, with the console and the
    // traceback emptied first.
    int32_t handle() {
        ERRORLOGMOD::reset();
        console_.clear();
        int32_t status = 0;
        HANDLEKEYWORD(status);
        return status;
    }
    // Number of times message `number` of section INPUT was shown.
    size_t shown(int32_t number) const {
        const std::string digits = std::to_string(number);
        return occurrences(" Message " + std::string(4 - std::min<size_t>(digits.size(), 4), ' ') + digits +
                           " in INPUT");
    }
    // The elements of a real named array, empty when there is none.
    static std::vector<float> reals(const std::string& name) {
        int32_t status = 0;
        return namedReals(name, status);
    }
    TransportSettings& transport() { return RUN.control.transport; }
};
