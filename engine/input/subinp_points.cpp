// Point lists: start points of path lines ("#stroml") and points of
// protection zones ("#schutz"), each placed in a model layer or at an
// elevation, into the named array "geoxyz".
#include <algorithm>
#include <string>

#include "foundation/register/arrays.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_readers.h"
#include "foundation/base/utilit90.h"

namespace {

constexpr float kNoElevation = -1.0e38f;

// Slots of the point table.
// The fields: the point, its layer and height, the time of a path line's
// point (a date in a run in calendar dates, else a time), com.
// (A table without mg places its points at their elevations, and then needs
// z; with mg, z may be left out.)
constexpr auto kPointFields = std::to_array<FieldRequest>({{"x", kFieldReal, true},
                                                           {"y", kFieldReal, true},
                                                           {"mg", kFieldInteger, false},
                                                           {"z", kFieldReal, false}});
constexpr auto kComField = std::to_array<FieldRequest>({{"com", kFieldText, false}});
constexpr INPUTFIELDS::List kPlainFields{TABLEFIELDS::join(kPointFields, kComField)};
constexpr auto kPathFields = INPUTFIELDS::timedList(kPointFields, kComField, false);
constexpr int32_t kX = kPlainFields.slot("x"), kY = kPlainFields.slot("y"), kLayer = kPlainFields.slot("mg"),
                  kZ = kPlainFields.slot("z"), kTime = kPathFields.timeSlot();

// A magnifier that refines the layers, where a point given by its layer may
// land in the wrong one.
bool verticalMagnifiers() {
    for (int32_t k = 1; k <= std::min(MAGNIFIERS.count, kMagnifierRecords); ++k) {
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
        if (r.lucode != 0 && r.nzlu != MODEL_SPOOL.l) return true;
    }
    return false;
}

}  // namespace

void READXYZ(Folder, Folder, int32_t& entry, std::span<float> points, int32_t capacity, int32_t width,
             int32_t& status) {
    status = 0;
    if (verticalMagnifiers()) {
        const bool english = INSTALL.language == 1;
        if (!AFFIRM(english ? "MG > 0 and 3D magnifying glass can lead to errors, continue"
                            : "MG-Vorgabe bei vertikalen Lupen kann zu Fehlern fuehren, fortsetzen",
                    true)) {
            CATMESS("INPUT", 1640, std::span<const int32_t>(), 0, status);
            if (status == 0) status = 4;
            CATERR("readxyz");
            return;
        }
    }
    const bool pathLines = width == 5;
    width = pathLines ? 5 : 4;
    const bool calendar = MODEL_TIME.timeUnit == 6;
    // No point is written beyond the buffer or the capacity.
    const int32_t room = static_cast<int32_t>(
        std::min<int64_t>(std::max(capacity, 0), static_cast<int64_t>(points.size()) / width));
    InputTable t = tableOfEntry("readxyz", entry);
    t.stream = true;
    if (!pathLines) INPUTFIELDS::request(t, kPlainFields);
    else INPUTFIELDS::request(t, kPathFields);
    const float start = static_cast<float>(MODEL_TIME.startTime);
    const float factor = static_cast<float>(timeUnitFactor(MODEL_TIME.timeUnit));
    int32_t count = 0;
    bool warned = false;
    // The rows of points beyond the capacity are counted, not taken; the
    // first of them is the record the warning shows.
    int32_t beyond = 0;
    std::string firstBeyond;
    READTABLEUNTIL(
        t,
        [&](int32_t&) {
            REQUESTFIELD(t, kZ, {"z", kFieldReal, DBASE::DBFIELDL("mg") == 0});
        },
        [&](int32_t, int32_t& s) {
            if (count == room) {
                if (beyond++ == 0) firstBeyond = DBASE::CURRENT_RECORD;
                return true;
            }
            const auto& r = DBASE::REQUEST;
            // A place that no map has is refused, as the tool box refuses
            // it in its tables of points.
            for (const int32_t slot : {kX, kY}) {
                if (COORDINATEINRANGE(r[slot].realValue)) continue;
                REFUSEVALUE(r[slot].name, r[slot].realValue, kCoordinateRange, s);
                warned = true;
                return true;
            }
            const int32_t layer = r[kLayer].intValue;
            // A layer the model does not have places the point nowhere.
            const int32_t layers = MODEL_SPOOL.l;
            if (layer < 0 || (layers > 0 && layer > layers)) {
                REFUSEVALUE(r[kLayer].name, layer, ValueRange{0.0, static_cast<double>(std::max(layers, 0))}, s);
                warned = true;
                return true;
            }
            float* p = points.data() + static_cast<size_t>(count) * static_cast<size_t>(width);
            p[0] = static_cast<float>(layer);
            p[1] = static_cast<float>(r[kX].realValue);
            p[2] = static_cast<float>(r[kY].realValue);
            p[3] = static_cast<float>(r[kZ].realValue);
            if (pathLines) {
                float given = 0.0f;
                if (calendar) {
                    std::string date = r[kTime].textValue.substr(0, 10);
                    // A blank date starts at the run's start; a date that
                    // does not exist (31.02.2020) is refused with INPUT 400,
                    // as the contour jobs and readings refuse it.
                    if (!FIXEDTEXT::isBlank(date)) {
                        std::string checked = FIXEDTEXT::fit(date, 10);
                        double absolute = 0.0;
                        GEODAD(checked, absolute, 1);
                        if (absolute == 0.0) {
                            INPWAR(400, CatValues(), "datum", allowedDates(), s);
                            warned = true;
                            return true;
                        }
                    }
                    GEODAT(date, given, 1);
                } else {
                    if (!VALUEINRANGE(r[kTime].name, r[kTime].realValue, tableTimeRange(), s)) {
                        warned = true;
                        return true;
                    }
                    given = static_cast<float>(r[kTime].realValue) * factor;
                }
                // A path line that would start after the end of a transient
                // run is never drawn; the point stays.
                if (RUN.control.flowRegime != 1 && !TIMEINTHERUN(r[kTime].name, given, s) && s > 0)
                    return false;
                p[4] = RUN.control.flowRegime == 1 ? start : std::max(given, start);
            }
            if (layer != 0 && p[3] != 0.0f) {
                INPWAR(870, CatValues(), s);
                warned = true;
            }
            if (layer != 0) p[3] = kNoElevation;
            // A sub-model keeps the points of its section.
            const ModelSection& m = MODEL_SECTION;
            if (!m.subModel || (p[1] >= m.xLow && p[1] <= m.xHigh && p[2] >= m.yLow && p[2] <= m.yHigh))
                ++count;
            return true;
        },
        status);
    if (status > 0) return;
    if (beyond > 0) {
        DBASE::CURRENT_RECORD = firstBeyond;
        INPWAR(860, CatValues().i(count + beyond).i(room), status);
        if (status > 0) {
            CATERR("readxyz");
            return;
        }
        warned = true;
    }
    if (count == 0) {
        INPWAR(865, CatValues(), status);
        if (status > 0) {
            CATERR("readxyz");
            return;
        }
        status = -1;
        return;
    }
    int32_t index = 0;
    MEMDEF(ARR::geoxyz, 4, 4, width, count, 0, 0, index, status);
    if (status == 0)
        MEMWTR(index, points.first(static_cast<size_t>(count) * static_cast<size_t>(width)), status);
    if (status > 0) {
        CATERR("readxyz");
        return;
    }
    status = warned || t.rejected > 0 ? -1 : 0;
}
