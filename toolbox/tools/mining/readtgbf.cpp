// The progress table {proj}tgbf.dbf: one dated outline of a mine or dump
// per row.
#include <algorithm>
#include <cmath>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "tgbforts.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/util/tlv_coordinates.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_fields.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/work_job.h"
#include "foundation/base/utilit90.h"

namespace MINING {

namespace {
using TABLEFIELDS::kDate;
using TABLEFIELDS::kInteger;
using TABLEFIELDS::kReal;
using TABLEFIELDS::kText;
}  // namespace

void READTGBF(std::string_view path, double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status) {
    status = 0;
    MiningRun& run = miningRun();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("readtgbf");
    };
    xmin = ymin = 1.0e38;
    xmax = ymax = -1.0e38;
    run.rows.clear();
    TLV::DBOPEN(path, status);
    if (status != 0) return fail();
    run.igwf = TLV::DBFIELDL("igwf") > 0;
    // The fields: name, datum, a_ebene, kf1, ke1, gwr or igwf, isoth,
    // mgwla, mgwle, x1, y1 .. x15, y15, com; the slots by name.
    TABLEFIELDS::Fields fields(FIXEDTEXT::trimRight(path));
    fields.add(std::to_array<TABLEFIELDS::Field>({{"name", kText, true},
                                                  {"datum", kDate, true},
                                                  {"a_ebene", kReal, true},
                                                  {"kf1", kReal, true},
                                                  {"ke1", kInteger, false}}));
    const std::string_view recharge = run.igwf ? "igwf" : "gwr";
    if (run.igwf) fields.add(recharge, kInteger, true);
    else fields.add(recharge, kReal, false);
    fields.add(std::to_array<TABLEFIELDS::Field>(
        {{"isoth", kInteger, false}, {"mgwla", kInteger, false}, {"mgwle", kInteger, false}}));
    for (int32_t k = 1; k <= kOutlinePoints; ++k) {
        fields.add("x" + std::to_string(k), kReal, k <= 2);
        fields.add("y" + std::to_string(k), kReal, k <= 2);
    }
    fields.add("com", kText, false);
    struct Slots {
        int32_t name, date, level, kf, ke, recharge, isoth, first, last, com;
        std::array<int32_t, kOutlinePoints> x, y;
    } at{};
    at.name = fields.slot("name", status);
    at.date = fields.slot("datum", status);
    at.level = fields.slot("a_ebene", status);
    at.kf = fields.slot("kf1", status);
    at.ke = fields.slot("ke1", status);
    at.recharge = fields.slot(recharge, status);
    at.isoth = fields.slot("isoth", status);
    at.first = fields.slot("mgwla", status);
    at.last = fields.slot("mgwle", status);
    at.com = fields.slot("com", status);
    for (int32_t k = 1; k <= kOutlinePoints; ++k) {
        at.x[static_cast<size_t>(k - 1)] = fields.slot("x" + std::to_string(k), status);
        at.y[static_cast<size_t>(k - 1)] = fields.slot("y" + std::to_string(k), status);
    }
    if (status > 0) {
        DBASE::DBDISCARD();
        return fail();
    }
    const int32_t requested = TLV::requestFields(fields);

    const std::string file = [&] {
        const std::string p = FIXEDTEXT::trimRight(path);
        const size_t slash = p.find_last_of(INSTALL.pathSeparator);
        return (slash == std::string::npos ? p : p.substr(slash + 1)).substr(0, 12);
    }();
    // A row that stops the reading ends the job with its message: the bar
    // goes as the job goes.
    WorkJob job(FIXEDTEXT::fit("Read " + file, 32));
    const int32_t n = DBASE::TABLE.recordCount;
    run.rows.assign(static_cast<size_t>(std::max(n, 0)), ProgressRow{});
    for (int32_t i = 1; i <= n; ++i) {
        TLV::DBREADER(i, requested, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            return fail();
        }
        job.step(0.1f + 100.0f * static_cast<float>(i) / static_cast<float>(n));
        std::string com = FIXEDTEXT::fit(TLV::field(at.com).textValue, 20);
        UNCAPSLK(com);
        if (FIXEDTEXT::trimRight(com) == "muster") continue;
        ProgressRow& row = run.rows[static_cast<size_t>(i - 1)];
        row.name = FIXEDTEXT::fit(TLV::field(at.name).textValue, 12);
        row.com = com;
        std::string date = FIXEDTEXT::fit(TLV::field(at.date).textValue, 10);
        double seconds = 0.0;
        TLV::GEODAD(date, seconds, 1);
        if (seconds == 0.0) {
            DBASE::DBDISCARD();
            GRID::pathMessage("TLVTOOLS", 70, path, status);
            return fail();
        }
        row.date = FIXEDTEXT::fit(TLV::field(at.date).textValue, 10);
        row.level = static_cast<float>(TLV::field(at.level).realValue);
        const int32_t ke1 = TLV::field(at.ke).intValue;
        row.kf = ke1 == 0 ? static_cast<float>(TLV::field(at.kf).realValue)
                          : static_cast<float>(TLV::field(at.kf).realValue * std::pow(10.0, ke1));
        if (run.igwf)
            row.igwf = TLV::field(at.recharge).intValue;
        else
            row.gwr = 1.0e-9f * static_cast<float>(TLV::field(at.recharge).realValue);
        row.isoth = TLV::field(at.isoth).intValue < 100 ? TLV::field(at.isoth).intValue : 0;
        const int32_t a = TLV::field(at.first).intValue, e = TLV::field(at.last).intValue;
        if (0 < a && a < e) {
            row.firstLayer = a;
            row.lastLayer = e;
        }
        // Values a model takes: a level within the heads' range, a
        // conductivity that is a number, the outline's points within the
        // coordinates a map can hold (a row with another is refused, naming
        // the record).
        constexpr ValueRange kConductivityRange{0.0, 1.0};  // m/s
        if (!INRANGE(TLV::field(at.level).realValue, kHeadRange) || !INRANGE(row.kf, kConductivityRange)) {
            DBASE::DBDISCARD();
            if (!INRANGE(TLV::field(at.level).realValue, kHeadRange))
                TLV::valueRefused(i, "a_ebene", TLV::field(at.level).realValue, kHeadRange, path, status);
            else
                TLV::valueRefused(i, "kf1", row.kf, kConductivityRange, path, status);
            return fail();
        }
        for (int32_t k = 0; k < kOutlinePoints; ++k) {
            const double x = TLV::field(at.x[static_cast<size_t>(k)]).realValue;
            const double y = TLV::field(at.y[static_cast<size_t>(k)]).realValue;
            if (x == 0.0 && y == 0.0) continue;
            if (!TLV::coordinateUsable(x) || !TLV::coordinateUsable(y)) {
                DBASE::DBDISCARD();
                TLV::coordinateRefused(i, TLV::coordinateUsable(x) ? y : x, path, status);
                return fail();
            }
            row.x[static_cast<size_t>(k)] = x;
            row.y[static_cast<size_t>(k)] = y;
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        }
    }
    job.finish();
    int32_t closing = 0;
    if (DBASE::TABLE.state == DBASE::kStateOpen) TLV::DBCLOS(closing);
    xmin -= 10.0;
    xmax += 10.0;
    ymin -= 10.0;
    ymax += 10.0;
}

}  // namespace MINING
