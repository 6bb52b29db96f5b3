// The relations of the standing waters, above all residual pit lakes
// ("#restlo", "#open-c"): READREST stores the level-area relation of every
// lake in "geofst" (levels), "geofre" (areas) and "geozre" (loss rates),
// notes it in the lake's boundary record, keeps the lake-wide values in the
// lake records and raises the lower head limit and the initial level to the
// lowest level of the relation.
#include <algorithm>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "climate_stations.h"
#include "foundation/tables/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/tables/geoutil.h"
#include "lakes.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_section.h"
#include "foundation/register/no_value.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_boundary.h"
#include "subinp_readers.h"

namespace {

constexpr std::string_view kRoutine = "readrest";
constexpr float kLossUnit = 1e-9f;   // loss rates are given in 1e-9 per second
constexpr float kLevelStep = 0.05f;  // the zero-area point lies this much below an area

enum Slot : int32_t { kName = 1, kHres, kFlaeche, kFexp, kZehr, kRla, kFevap, kIklim, kCom };

}  // namespace

void READREST(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const int32_t firstWater = bc.ns + bc.nw + 1;
    const int32_t lastWater = bc.ns + bc.nw + bc.nl;
    if (static_cast<int32_t>(LAKES.size()) < bc.nl) LAKES.resize(static_cast<size_t>(bc.nl));
    for (LakeRecord& lake : LAKES) {
        lake.fixedArea = 0.0f;
        lake.fixedLoss = 0.0f;
        lake.noLoss = false;
        lake.climateStation = 0;
    }
    BOUNDARY::NameIndex names;
    names.load(status);
    const int32_t georbg = MEMNR(ARR::georbg);
    const int32_t geobgh = MEMNR(ARR::geobgh);
    std::vector<float> levels(static_cast<size_t>(bc.nw + bc.nl), kNoValue);
    if (status <= 0 && bc.nl >= 1) MEMRDR(geobgh, levels, status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }

    InputTable table = tableOfEntry(kRoutine, entry);
    table.stream = true;
    REQUESTFIELDS(table, {{"name", kFieldText, true},
                          {"hres", kFieldReal, true},
                          {"flaeche", kFieldReal, true},
                          {"fexp", kFieldInteger, false},
                          {"zehr", kFieldReal, false},
                          {"rla", kFieldReal, false},
                          {"fevap", kFieldReal, false},
                          {"iklim", kFieldInteger, false},
                          {"com", kFieldText, false}});
    TABLEOPEN(table, status);
    if (status > 0) return;
    const bool hasRla = DBASE::DBFIELDL("rla") > 0;
    bool warned = false;
    int32_t warnStatus = 0;
    auto warn = [&](int32_t number, std::string_view text) {
        CatValues values;
        values.a(text, 4);
        INPWAR(number, values, warnStatus);
        warned = true;
    };
    auto fail = [&]() {
        TABLEABANDON();
        CATERR(kRoutine);
    };

    // The water being read.
    int32_t j = 0;
    bool skip = false;
    std::vector<float> pointLevel, pointArea, pointLoss;
    size_t evaporationStart = 0;  // its first factor in the lake's list
    float global = 1.0f;          // the factor of its global row
    std::string previous(12, ' ');
    std::vector<int32_t> record;
    // The relations of all waters, one after the other.
    std::vector<float> geofst, geofre, geozre;

    auto addPoint = [&](float h, float a, float loss) {
        pointLevel.push_back(h);
        pointArea.push_back(a);
        pointLoss.push_back(loss);
    };
    auto closeWater = [&]() {
        const int32_t n = static_cast<int32_t>(pointLevel.size());
        if (n < 1 || j < 1) return;
        const int32_t l = j - bc.ns - bc.nw;
        LakeRecord& lake = LAKES[static_cast<size_t>(l - 1)];
        const std::string stem = previous.substr(0, 3);
        if (n == 1) warn(685, stem);
        for (size_t i = 1; i < pointLevel.size(); ++i) {
            if (pointLevel[i - 1] >= pointLevel[i]) warn(695, stem);
            if (pointArea[i - 1] > pointArea[i]) warn(695, stem);
        }
        float limit = BOUNDARY::realWord(record[8]);
        if (limit > kNoValueLimit) {
            limit = std::max(limit, pointLevel[0]);
            record[8] = BOUNDARY::wordOf(limit);
            float& initial = levels[static_cast<size_t>(j - bc.ns - 1)];
            if (limit > initial) initial = limit;
        }
        const int32_t s = static_cast<int32_t>(geofst.size()) + 1;
        geofst.insert(geofst.end(), pointLevel.begin(), pointLevel.end());
        geofre.insert(geofre.end(), pointArea.begin(), pointArea.end());
        geozre.insert(geozre.end(), pointLoss.begin(), pointLoss.end());
        record[10] = n;
        record[11] = s;
        BOUNDARY::writeRecord(georbg, j, record, status);
        lake.lowestLevel = pointLevel[0];
        if (global != 1.0f) {
            // A factor per point and a global one exclude each other.
            for (size_t i = evaporationStart; i < lake.evaporation.size(); ++i) {
                if (lake.evaporation[i] != 1.0f) {
                    warn(2460, stem);
                } else {
                    lake.evaporation[i] = global;
                }
            }
        }
        pointLevel.clear();
        pointArea.clear();
        pointLoss.clear();
    };

    for (int32_t r = 1; r <= table.records; ++r) {
        const RowKind kind = TABLEROW(table, r, status);
        if (status > 0) return;
        if (kind == RowKind::Rejected) warned = true;
        if (kind != RowKind::Use) continue;
        const auto& q = DBASE::REQUEST;
        const float h = static_cast<float>(q[kHres].realValue);
        const int32_t fexp = q[kFexp].intValue;
        const float flaeche = static_cast<float>(q[kFlaeche].realValue);
        const float a = fexp == 0 ? flaeche : flaeche * std::pow(10.0f, static_cast<float>(fexp));
        const float zehr = static_cast<float>(q[kZehr].realValue);
        float rla = static_cast<float>(q[kRla].realValue);
        float fevap = static_cast<float>(q[kFevap].realValue);
        const int32_t iklim = q[kIklim].intValue;
        const std::string name4 = FIXEDTEXT::fit(q[kName].textValue, 4);
        if (rla < 0.0f || rla > 100.0f) warn(2350, name4);
        rla /= 100.0f;
        if (fevap < 0.0f || fevap > 10.0f) warn(2450, name4);
        if (fevap == 0.0f) fevap = 1.0f;
        const std::string stem = BOUNDARY::headName(q[kName].textValue);

        if (stem != previous) {
            // A new water.
            closeWater();
            if (status > 0) return fail();
            previous = stem;
            j = 0;
            skip = false;
            global = 1.0f;
            j = names.find(stem, firstWater, lastWater);
            if (j == 0 || georbg == 0) {
                skip = true;
                if (!MODEL_SECTION.subModel) {
                    INPWAR(680, CatValues(), warnStatus);
                    warned = true;
                }
                continue;
            }
            BOUNDARY::readRecord(georbg, j, record, status);
            if (status > 0) return fail();
            LakeRecord& lake = LAKES[static_cast<size_t>(j - bc.ns - bc.nw - 1)];
            evaporationStart = lake.evaporation.size();
            if (h != 0.0f) {
                // The first relation row; its zero-area point below it.
                addPoint(h, 0.0f, 0.0f);
                lake.evaporation.push_back(fevap);
                if (a != 0.0f) {
                    addPoint(h + kLevelStep, a, zehr * kLossUnit);
                    lake.evaporation.push_back(fevap);
                }
            } else {
                // The global row of the lake.
                lake.fixedArea = a;
                lake.fixedLoss = zehr * kLossUnit;
                if (zehr == 0.0f) lake.noLoss = true;
                if (hasRla && CLIMATE_STATIONS.read) {
                    if (rla != 0.0f) {
                        lake.runoff = rla;
                    } else if (RUN.control.rlLan) {
                        lake.runoff = RUN.control.rlLanFraction;
                    } else {
                        warn(2400, stem.substr(0, 3));
                    }
                } else {
                    lake.runoff = RUN.control.rlLanFraction;
                }
                global = fevap;
                lake.climateStation = iklim > 0 ? iklim : 1;
            }
            continue;
        }
        // A further row of the same water.
        if (skip) continue;
        LakeRecord& lake = LAKES[static_cast<size_t>(j - bc.ns - bc.nw - 1)];
        float level = h;
        if (pointLevel.empty() && a != 0.0f) {
            // The global row came first: a zero-area point below the area.
            addPoint(level, 0.0f, 0.0f);
            lake.evaporation.push_back(fevap);
            level += kLevelStep;
        }
        addPoint(level, a, a == 0.0f ? 0.0f : zehr * kLossUnit);
        lake.evaporation.push_back(fevap);
    }
    closeWater();
    if (status > 0) return fail();
    TABLECLOSE(table, status);
    if (status > 0) return;

    for (LakeRecord& lake : LAKES) {
        if (lake.evaporation.empty()) continue;
        lake.evaporation.push_back(lake.evaporation.back());
        lake.evaporation.shrink_to_fit();
    }
    auto define = [&](std::string_view name, const std::vector<float>& values) {
        if (!values.empty() && status <= 0) BOUNDARY::defineReals(name, values, status);
    };
    define(ARR::geofst, geofst);
    define(ARR::geofre, geofre);
    define(ARR::geozre, geozre);
    if (status <= 0 && bc.nl >= 1) MEMWTR(geobgh, levels, status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    // Lakes with too short a relation.
    for (int32_t w = firstWater; w <= lastWater; ++w) {
        BOUNDARY::readRecord(georbg, w, record, status);
        if (status > 0) {
            CATERR(kRoutine);
            return;
        }
        if (record[10] < 3) warn(685, names.name(w).substr(0, 3));
    }
    // The climate stations of the lakes.
    if (EVAPORATION_SERIES.read) {
        for (const LakeRecord& lake : LAKES) {
            const int32_t c = lake.climateStation;
            if (c < 1 || (CLIMATE_STATIONS.holds(c) && EVAPORATION_SERIES.holds(c))) continue;
            CatValues values;
            values.i(c);
            INPWAR(890, values, status);
            if (status <= 0) status = 4;
            CATERR(kRoutine);
            return;
        }
    }
    status = warned ? -1 : 0;
}
