// Run settings of the control data set: their defaults and the keywords
// that change them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "input_walk.h"
#include "keyword_ranges.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "projection.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_handlers.h"
#include "subinp_readers.h"
#include "foundation/base/utilit90.h"

void setRunDefaults() {
    RUN.control = ControlSettings{};
    RUN.unattended = false;
    RUN.arcegmoSwitch = 0;
    RUN.identificationMode = false;
    RUN.identifiedKind.fill(false);
    RUN.restartRun = false;
    ERRORLOGMOD::state().colour = false;
    MODEL_SECTION = ModelSection{};
    MODEL_SECTION.i2 = MODEL_SPOOL.m;
    MODEL_SECTION.j2 = MODEL_SPOOL.n;
    MODEL_SECTION.k2 = MODEL_SPOOL.l;
    MODEL_TIME = ModelTime{};
    MODEL_REFERENCE_DATE = 0.0;
    BOUNDARY_COUNTS = BoundaryCounts{};
}

namespace HANDLERS {

const SpoolEntry& current() {
    return SPOOL_TABLE[static_cast<size_t>(std::clamp(WALK.entry, 1, kSpoolSlots))];
}

void warn(int32_t number, int32_t& status) {
    warn(number, {}, {}, status);
}

namespace {

void walkWarning(int32_t number, const CatValues& values, std::string_view field, std::string_view allowed,
                 int32_t& status) {
    INPWAR(number, values, field, allowed, status);
    if (status <= 0) {
        status = 0;
        WALK.warning = true;
    }
}

}  // namespace

void warn(int32_t number, std::string_view field, std::string_view allowed, int32_t& status) {
    walkWarning(number, CatValues(), field, allowed, status);
}

void warn(int32_t number, const CatValues& values, int32_t& status) {
    walkWarning(number, values, {}, {}, status);
}

bool settingInRange(double value, ValueRange range, int32_t& status) {
    return settingInRange({}, value, range, status);
}

namespace {

// INPUT 3040 for the current entry's value outside the range; false.
bool refuseOutside(std::string_view field, double value, ValueRange range, int32_t& status) {
    REFUSEVALUE(FIXEDTEXT::trimRight(current().keyword), field, value, range, status);
    if (status <= 0) {
        status = 0;
        WALK.warning = true;
    }
    return false;
}

}  // namespace

bool settingInRange(std::string_view field, double value, ValueRange range, int32_t& status) {
    return INRANGE(value, range) || refuseOutside(field, value, range, status);
}

namespace {

// The table's entry of the current keyword for the field; every handler
// that asks for one has its entry.
const KeywordRange& currentRange(std::string_view field) {
    static constexpr KeywordRange kNone{"", "", "", [](const RangeContext&) {
                                            return ValueRange{-kSingleLargest, kSingleLargest};
                                        }};
    const KeywordRange* range = KEYWORDRANGE(primaryKeyword(current().key7()), field);
    return range != nullptr ? *range : kNone;
}

}  // namespace

bool settingInRange(std::string_view field, double value, bool placed, int32_t& status) {
    const KeywordRange& range = currentRange(field);
    const RangeContext context = runRangeContext(current().unit);
    return RANGEHOLDS(range, context, value) ||
           refuseOutside(placed ? field : std::string_view(), value, range.bounds(context), status);
}

bool keywordHolds(std::string_view field, double value) {
    return RANGEHOLDS(currentRange(field), runRangeContext(current().unit), value);
}

std::string keywordAllowed(std::string_view field) {
    return RANGEALLOWED(currentRange(field), runRangeContext(current().unit));
}

void refuseSetting(double value, ValueRange range, int32_t& status) {
    REFUSEVALUE(FIXEDTEXT::trimRight(current().keyword), value, range, status);
    if (status <= 0) {
        status = 0;
        WALK.warning = true;
    }
}

namespace {

float realValue() {
    return static_cast<float>(current().value);
}

// A setting of the current entry's real value within its keyword's range,
// else INPUT 3040 names the keyword, the value and the range, and the
// setting keeps its value. An accuracy or a head change lies above 0 and in
// what single precision holds (an accuracy of 0, below 0 or infinite would
// never, or always, be met).
void rangedSetting(float& setting, int32_t& status) {
    const double v = current().value;
    if (!settingInRange("real", v, true, status)) return;
    setting = static_cast<float>(v);
}

std::string lowerUnit() {
    std::string unit = current().unit;
    UNCAPSLK(unit);
    return unit;
}

}  // namespace

void advanc(int32_t&) {
    RUN.control.advanc = false;
}

void altHead(int32_t& status) {
    const std::string unit = lowerUnit();
    RUN.control.alternativeHead = true;
    RUN.control.alternativeHeadField = FIXEDTEXT::fit(unit, 10);
    if (FIXEDTEXT::isBlank(unit)) {
        RUN.control.alternativeHead = false;
        warn(3015, "unit", {}, status);
        return;
    }
    CatValues values;
    values.a(unit, 10);
    int32_t ignored = 0;
    CATMESS("INPUT", 3016, values, ignored);
}

void altTb(int32_t&) {
    RUN.control.altTb = true;
}

void amgcl(int32_t&) {
    RUN.control.multigrid = true;
}

// The value is kept also outside its range (the run ends after the input).
void anisotropy(int32_t& status) {
    RUN.control.anisotropy = realValue();
    settingInRange("real", current().value, true, status);
}

void arcegmo(int32_t& status) {
    RUN.arcegmoSwitch = current().intValue;
    if (!keywordHolds("integer", RUN.arcegmoSwitch)) warn(525, "integer", keywordAllowed("integer"), status);
}

void colout(int32_t&) {
    ERRORLOGMOD::state().colour = true;
}

void courant(int32_t&) {
    RUN.control.courant = std::clamp(realValue(), 0.05f, 1.0f);
}

void darcy(int32_t&) {
    RUN.control.darcy = true;
}

void dhMax(int32_t& status) {
    rangedSetting(RUN.control.dhMax, status);
}

void dhOpt(int32_t& status) {
    rangedSetting(RUN.control.dhOpt, status);
}

void epsg(int32_t& status) {
    rangedSetting(RUN.control.epsg, status);
}

void epsgis(int32_t&) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", current().intValue);
    for (size_t k = 0; k < kProjectionEpsg.size(); ++k) {
        if (kProjectionEpsg[k] == text) {
            PROJECTION_CODE = static_cast<int32_t>(k) + 1;
            return;
        }
    }
}

void epsm(int32_t& status) {
    rangedSetting(RUN.control.epsm, status);
}

void epsp(int32_t& status) {
    rangedSetting(RUN.control.epsp, status);
}

void epsst(int32_t& status) {
    rangedSetting(RUN.control.epsst, status);
}

void epsv(int32_t& status) {
    if (!settingInRange("real", current().value, true, status)) return;
    const float v = realValue();
    if (v != 0.0f) {
        RUN.control.epsv = std::max(1e-5f, v);
    } else {
        RUN.control.epsv = 1e-4f;
        RUN.control.epsvZero = true;
    }
}

void grimex(int32_t& status) {
    switch (current().intValue) {
        case 1:
            RUN.control.grimexFirst = true;
            break;
        case 2:
            RUN.control.grimexSecond = true;
            break;
        case 3:
            RUN.control.grimexFirst = true;
            RUN.control.grimexSecond = true;
            break;
        default:
            warn(510, "integer", "1, 2, 3", status);
    }
}

void iterations(int32_t& status) {
    // The limit counts the solves of an output interval, of all its
    // sub-steps together, and a sub-step takes two at least (a coarse and a
    // fine pass): one solve converges in no model. No more than a run could
    // ever wait for.
    const int32_t n = current().intValue;
    if (!keywordHolds("integer", n)) {
        warn(525, "integer", keywordAllowed("integer"), status);
        return;
    }
    RUN.control.iterationLimit = n;
}

namespace {

// A limit of the cells' kf within the range of the limits. Outside its
// usual range a model means it all the same (the cells of a lake of 1,000
// m/s need #kfmax 1000, a sealed block of 1e-30 m/s #kfmin 1e-30): a note
// names the usual range (INPUT 3660), and the run takes the value.
void kfLimit(float& limit, ValueRange usual, int32_t& status) {
    if (!settingInRange("real", current().value, true, status)) return;
    limit = realValue();
    // In single precision, as the limit is held (1e-4 is 1 x 10^-4 there).
    if (limit >= static_cast<float>(usual.low) && limit <= static_cast<float>(usual.high)) return;
    CatValues values;
    values.a(FIXEDTEXT::trimRight(current().keyword), 7).r(limit).r(static_cast<float>(usual.low))
        .r(static_cast<float>(usual.high));
    INPWARGOESON(3660, values, "real", status);
    if (status < 0) status = 0;
}

}  // namespace

void kfMax(int32_t& status) {
    kfLimit(RUN.control.kfMax, {1e-4, 0.11}, status);
}

void kfMin(int32_t& status) {
    kfLimit(RUN.control.kfMin, {1e-15, 1e-4}, status);
}

void shortRun(int32_t&) {
    RUN.control.shortRun = 1;
}

void lakeCoupling(int32_t&) {
    RUN.control.lakeCoupling = true;
}

void ldlt(int32_t&) {
    RUN.control.solverKind = 3;
    MODEL_TIME.dtInitialMax = MODEL_TIME.dtMax;
}

void magnifierKind(int32_t& status) {
    RUN.control.magnifierKind = current().intValue;
    const int32_t k = RUN.control.magnifierKind;
    if (k == 3 || k == 5 || k == 7 || k == 9) return;
    // A factor written in the field REAL is not read: the warning names the
    // field it belongs in rather than blaming the value.
    if (k == 0 && current().value != 0.0)
        warn(578, "real", {}, status);
    else
        warn(577, "integer", {}, status);
}

void neMin(int32_t& status) {
    RUN.control.neMin = realValue();
    settingInRange("real", current().value, true, status);
}

void noParameterCheck(int32_t&) {
    RUN.control.parameterCheck = false;
}

void oldStatistics(int32_t&) {
    RUN.control.statistics = false;
}

void pbcg(int32_t&) {
    RUN.control.solverKind = 3;
    RUN.control.textDump = lowerUnit().find("asci") != std::string::npos;
    MODEL_TIME.dtInitialMax = MODEL_TIME.dtMax;
}

// The outside multigrid solver of "#p-samg" is not part of the engine: the
// run solves with its own multigrid instead, and says so.
void samg(int32_t& status) {
    chooseSolverKind(4, status);
    MODEL_TIME.dtInitialMax = MODEL_TIME.dtMax;
}

void rlLan(int32_t& status) {
    const int32_t n = current().intValue;
    if (!keywordHolds("integer", n)) warn(525, "integer", keywordAllowed("integer"), status);
    RUN.control.rlLanFraction = static_cast<float>(n) / 100.0f;
    RUN.control.rlLan = true;
}

void run(int32_t&) {
    RUN.unattended = true;
}

void sensitivity(int32_t&) {
    RUN.identificationMode = true;
}

void siwapro(int32_t&) {
    RUN.control.siwapro = 1;
}

void steady(int32_t&) {
    RUN.control.flowRegime = 1;
}

// The SiWaPro limits count only in a SiWaPro coupling; these lines exist in
// German only.
void swxMax(int32_t&) {
    if (RUN.control.siwapro == 1) {
        RUN.control.swxMax = realValue();
        return;
    }
    RUN.control.swxMax = 0.0f;
    CONSOLE::writeFree(INSTALL.language == 1 ? "The value of #swxmax is ignored" : "Vorgabe f\xFCr #swxmax wird ignoriert");
}

void swxMin(int32_t&) {
    if (RUN.control.siwapro == 1) {
        RUN.control.swxMin = realValue();
        return;
    }
    RUN.control.swxMin = 0.0f;
    CONSOLE::writeFree(INSTALL.language == 1 ? "The value of #swxmin is ignored" : "Vorgabe f\xFCr #swxmin wird ignoriert");
}

void partialModel(int32_t& status) {
    int32_t entry = WALK.entry;
    READAUSS(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, status);
    if (readerFailed(status)) return;
    MODEL_SECTION.subModel = true;
    // The extent from the column and row widths.
    auto extent = [](const std::vector<float>& widths, double origin, int32_t first, int32_t last, double& low,
                     double& high) {
        auto sum = [&widths](int32_t count) {
            double s = 0.0;
            for (int32_t i = 0; i < count && i < static_cast<int32_t>(widths.size()); ++i)
                s += widths[static_cast<size_t>(i)];
            return s;
        };
        low = origin + sum(first - 1);
        high = last < 1 ? origin : origin + sum(last);
    };
    const std::vector<float> dx = namedReals(ARR::geodx, status);
    const std::vector<float> dy = namedReals(ARR::geody, status);
    if (status > 0) return;
    extent(dx, MODEL_SPOOL.x0, MODEL_SECTION.i1, MODEL_SECTION.i2, MODEL_SECTION.xLow, MODEL_SECTION.xHigh);
    extent(dy, MODEL_SPOOL.y0, MODEL_SECTION.j1, MODEL_SECTION.j2, MODEL_SECTION.yLow, MODEL_SECTION.yHigh);
}

void wasim(int32_t&) {
    RUN.control.wasim = 1;
    const std::string unit = std::string(FIXEDTEXT::trimmedView(current().unit));
    if (unit == "m") RUN.control.wasim = 30;
    if (unit == "d") RUN.control.wasim = 1;
}

void identification(int32_t kind, int32_t& status) {
    const size_t slot = static_cast<size_t>(kind - 1);
    if (RUN.identificationMode) {
        RUN.identifiedKind[slot] = true;
        return;
    }
    const std::string unit = std::string(FIXEDTEXT::trimmedView(current().unit));
    const bool contains = kind == 1 || kind == 7;
    if (contains ? unit.find("do") != std::string::npos : unit == "do")
        RUN.control.identificationDo[slot] = true;
    int32_t entry = WALK.entry;
    READIDF(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, kind, status);
    readerFailed(status);
}

}  // namespace HANDLERS
