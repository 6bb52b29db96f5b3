/*
 * Keeps the shared recharge records and the common rules for choosing table rows by time and
 * refusing bad tables. The choice takes two steps: rechargeSelectionTime moves a step's beginning
 * slightly inward, and rechargeRowAfter compares a row with that time. The other functions build
 * message texts, in English when the installed language is 1 and in German otherwise. One
 * registered reset clears all three records together.
 */
#include "recharge_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "build_input.h"
#include "subinp.h"
#include "subinp_reader.h"

RechargeFunctions RECHARGE_FUNCTIONS;
RechargeFactorSeries RECHARGE_FACTOR_SERIES;
RechargeTimeList RECHARGE_TIMES;

void resetRechargeInput() {
    RECHARGE_FUNCTIONS = RechargeFunctions{};
    RECHARGE_FACTOR_SERIES = RechargeFactorSeries{};
    RECHARGE_TIMES = RechargeTimeList{};
}

VELDRA_SUBSYSTEM(recharge_input, resetRechargeInput)

double rechargeSelectionTime(double time, double length) {
    // With a tolerance of 864 s, a step of 86400 s is looked up 864 s after its beginning, one of
    // 100 s only 50 s after; a negative length counts as 0.
    return time + std::min(static_cast<double>(MODEL_TIME.tolerance), 0.5 * std::max(length, 0.0));
}

bool rechargeRowAfter(float row, double t) {
    return meantTime(row) >= t;
}

std::string rechargeTimeText(double time) {
    if (MODEL_TIME.timeUnit == 6) {
        std::string date(10, ' ');
        GEODATD(date, time, 2);
        return date;
    }
    char text[32];
    // The width in the format is only a minimum, so fit brings longer texts to the 10 places of
    // the message.
    std::snprintf(text, sizeof text, "%10.6g", time / timeUnitFactor(MODEL_TIME.timeUnit));
    return FIXEDTEXT::fit(text, 10);
}

void rechargeClassesMissing(int32_t entry, int32_t& status) {
    // A terrain table that was refused as a whole has said why no cell has
    // a class.
    if (BUILD_INPUT.terrainRefused) return;
    const std::string table = FIXEDTEXT::trimRight(SPOOL_TABLE[static_cast<size_t>(entry)].table);
    const bool english = INSTALL.language == 1;
    // The umlaut before "ber" is an octal escape because a hex one would take the b and e after it
    // as further digits.
    INPWARAT(880, CatValues{}, table, 0, "", "IGWF",
             english ? "the recharge classes of the cells, which the model has none of: the terrain table "
                       "(#terrai) gives no cell a class (its IGWF above 0), and no class table (#gwfi) counts any"
                     : "die Neubildungsklassen der Zellen, von denen das Modell keine hat: die Gel\xE4ndetabelle "
                       "(#terrai) gibt keiner Zelle eine Klasse (ihr IGWF \374ber 0), und keine Klassentabelle "
                       "(#gwfi) z\xE4hlt eine",
             status);
}

std::string rechargeClassesAllowed(int32_t classes) {
    const bool english = INSTALL.language == 1;
    return allowedRange(1.0, classes) + (english ? ", the recharge classes of the terrain table (IGWF)"
                                                 : ", die Neubildungsklassen der Gel\xE4ndetabelle (IGWF)");
}

bool rechargeTimesOutOfOrder(int32_t number, std::span<const double> times, std::string_view table) {
    for (size_t i = 1; i < times.size(); ++i) {
        // An equal time is refused too: 0, 10, 10, 20 stops at the third. Fewer than two times
        // always pass.
        if (times[i] > times[i - 1]) continue;
        char label[24];
        std::snprintf(label, sizeof label, "%10d", number);
        // This status stays local; the caller learns of the refusal only from the return value.
        int32_t shown = 0;
        CATMESS("INPUT", 651, CatValues().a(label, 16).a(rechargeTimeText(times[i]), 10), shown);
        const bool english = INSTALL.language == 1;
        ERRORLOGMOD::OUTMESS(placeLineOf(table, 0, timeColumn().name, "."));
        ERRORLOGMOD::OUTMESS(allowedLine(english ? "times rising within a recharge class (IGWF), each record "
                                                   "of a class later than the one before"
                                                 : "innerhalb einer Klasse (IGWF) steigende Zeiten, jeder Satz "
                                                   "einer Klasse sp\xE4ter als der vor ihm"));
        return true;
    }
    return false;
}
