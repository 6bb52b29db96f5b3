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
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/utilit90.h"

namespace MINING {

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
    // The template: name, datum, a_ebene, kf1, ke1, gwr or igwf, isoth,
    // mgwla, mgwle, x1, y1 .. x15, y15, com.
    auto request = [](int32_t k, const char* name, int32_t type, bool required) {
        TLV::Request& r = TLV::REQUEST[static_cast<size_t>(k)];
        r.name = FIXEDTEXT::fit(name, 32);
        r.type = type;
        r.required = required;
    };
    request(1, "name", 3, true);
    request(2, "datum", 4, true);
    request(3, "a_ebene", 2, true);
    request(4, "kf1", 2, true);
    request(5, "ke1", 1, false);
    if (run.igwf)
        request(6, "igwf", 1, true);
    else
        request(6, "gwr", 2, false);
    request(7, "isoth", 1, false);
    request(8, "mgwla", 1, false);
    request(9, "mgwle", 1, false);
    for (int32_t k = 1; k <= kOutlinePoints; ++k) {
        request(8 + 2 * k, ("x" + std::to_string(k)).c_str(), 2, k <= 2);
        request(9 + 2 * k, ("y" + std::to_string(k)).c_str(), 2, k <= 2);
    }
    request(40, "com", 3, false);

    const std::string file = [&] {
        const std::string p = FIXEDTEXT::trimRight(path);
        const size_t slash = p.find_last_of(INSTALL.pathSeparator);
        return (slash == std::string::npos ? p : p.substr(slash + 1)).substr(0, 12);
    }();
    const std::string caption = FIXEDTEXT::fit("Read " + file, 32);
    TLV::GEOWORK(caption, 0.0f);
    const int32_t n = DBASE::TABLE.recordCount;
    run.rows.assign(static_cast<size_t>(std::max(n, 0)), ProgressRow{});
    for (int32_t i = 1; i <= n; ++i) {
        TLV::DBREADER(i, 40, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            return fail();
        }
        TLV::GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(i) / static_cast<float>(n));
        const auto& R = TLV::REQUEST;
        std::string com = FIXEDTEXT::fit(R[40].textValue, 20);
        UNCAPSLK(com);
        if (FIXEDTEXT::trimRight(com) == "muster") continue;
        ProgressRow& row = run.rows[static_cast<size_t>(i - 1)];
        row.name = FIXEDTEXT::fit(R[1].textValue, 12);
        row.com = com;
        std::string date = FIXEDTEXT::fit(R[2].textValue, 10);
        double seconds = 0.0;
        TLV::GEODAD(date, seconds, 1);
        if (seconds == 0.0) {
            DBASE::DBDISCARD();
            GRID::pathMessage("TLVTOOLS", 70, path, status);
            return fail();
        }
        row.date = FIXEDTEXT::fit(R[2].textValue, 10);
        row.level = static_cast<float>(R[3].realValue);
        const int32_t ke1 = R[5].intValue;
        row.kf = ke1 == 0 ? static_cast<float>(R[4].realValue)
                          : static_cast<float>(R[4].realValue * std::pow(10.0, ke1));
        if (run.igwf)
            row.igwf = R[6].intValue;
        else
            row.gwr = 1.0e-9f * static_cast<float>(R[6].realValue);
        row.isoth = R[7].intValue < 100 ? R[7].intValue : 0;
        const int32_t a = R[8].intValue, e = R[9].intValue;
        if (0 < a && a < e) {
            row.firstLayer = a;
            row.lastLayer = e;
        }
        // Values a model takes: a level within the heads' range, a
        // conductivity that is a number, the outline's points within the
        // coordinates a map can hold (a row with another is refused, naming
        // the record).
        constexpr ValueRange kConductivityRange{0.0, 1.0};  // m/s
        if (!INRANGE(R[3].realValue, kHeadRange) || !INRANGE(row.kf, kConductivityRange)) {
            DBASE::DBDISCARD();
            if (!INRANGE(R[3].realValue, kHeadRange))
                TLV::valueRefused(i, "a_ebene", R[3].realValue, kHeadRange, path, status);
            else
                TLV::valueRefused(i, "kf1", row.kf, kConductivityRange, path, status);
            return fail();
        }
        for (int32_t k = 0; k < kOutlinePoints; ++k) {
            const double x = R[static_cast<size_t>(10 + 2 * k)].realValue;
            const double y = R[static_cast<size_t>(11 + 2 * k)].realValue;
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
    TLV::GEOWORK(caption, 100.0f);
    int32_t closing = 0;
    if (DBASE::TABLE.state == DBASE::kStateOpen) TLV::DBCLOS(closing);
    xmin -= 10.0;
    xmax += 10.0;
    ymin -= 10.0;
    ymax += 10.0;
}

}  // namespace MINING
