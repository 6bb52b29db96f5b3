// Fixture of the wells and waters tests: the flow fixture's model with
// filter wells and lakes put directly into their boundary rows, element
// arrays, level tables, lake records and coupling elements, as the wells and
// waters build leaves them.
#pragma once

#include <cstring>

#include "foundation/register/boundary_counts.h"
#include "foundation/register/current_interval.h"
#include "flow_fixture.h"
#include "engine/flow/flow_state.h"
#include "engine/input/lakes.h"
#include "engine/flow/subrun_step.h"
#include "engine/input/water_couplings.h"
#include "engine/input/waters_list.h"
#include "engine/input/well_factors.h"

class WatersFixture : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        resetFlowStep();
    }
    void TearDown() override {
        resetFlowStep();
        LAKES.clear();
        WATER_COUPLINGS = WaterCouplingList{};
        WATERS.clear();
        WELL_FACTORS.clear();
        FlowFixture::TearDown();
    }

    // A filter well: kind 5 (rate) or 6 (level), subkind, constant value,
    // limits, elements.
    struct Well {
        int32_t kind = 5, subkind = 1, mode = 1;
        float value = 0.0f;
        float q7 = -1e38f, q8 = 1e38f, l9 = -1e38f, l10 = 1e38f, spacing = 0.0f, bottom = -1e38f;
        float level = -1e38f;  // given level ("geobgh")
        struct Element {
            int32_t volume = 0;
            float F = 5.0f;  // radius term ln(R / r)
            float L = 10.0f, kb = 0.0f, zu = 0.0f, zo = 0.0f;
        };
        std::vector<Element> elements;
        std::vector<std::array<float, 3>> series;
        std::string name = "brn";
    };
    // A lake: kind 6 (level) or 5 (rate), its table of (level, area, rate
    // per area), catchment area and runoff, coupling elements.
    struct Lake {
        int32_t kind = 6, mode = 1;
        float value = 0.0f;
        float q7 = -1e38f, q8 = 1e38f, l9 = -1e38f, l10 = 1e38f;
        float level = 0.0f;
        std::vector<std::array<float, 3>> table;
        float catchment = 0.0f, runoff = 0.0f;
        struct Element {
            int32_t volume = 0;
            float kb = 1e-5f, db = 1.0f, L = 0.0f, F = 100.0f, bed = 0.0f, Cb = 0.0f;
        };
        std::vector<Element> elements;
        std::vector<std::array<float, 3>> series;
        std::string name = "see";
    };
    std::vector<Well> wells_;
    std::vector<Lake> lakes_;

    static int32_t bits(float x) {
        int32_t w = 0;
        std::memcpy(&w, &x, 4);
        return w;
    }

    // The model with the conditions, wells and lakes given.
    void buildWaters(const std::vector<Condition>& conditions = {}) {
        if (!exists("divizu")) discretise();
        BOUNDARY_COUNTS.nw = static_cast<int32_t>(wells_.size());
        BOUNDARY_COUNTS.nl = static_cast<int32_t>(lakes_.size());
        objects_.clear();
        std::vector<int32_t> counts, volumes;
        std::vector<float> F, L, kb, efuo, levels, fst, fre, zre;
        for (const Well& w : wells_) {
            ObjectRow row;
            row.words = {w.kind, w.subkind, w.mode, 0, 0, bits(w.value), bits(w.q7), bits(w.q8), bits(w.l9),
                         bits(w.l10), bits(w.spacing), bits(w.bottom), 0, 0};
            row.name = w.name;
            row.series = w.series;
            objects_.push_back(row);
            counts.push_back(static_cast<int32_t>(w.elements.size()));
            for (const auto& e : w.elements) {
                volumes.push_back(e.volume);
                F.push_back(e.F);
                L.push_back(e.L);
                kb.push_back(e.kb);
                efuo.push_back(e.zu);
                efuo.push_back(e.zo);
            }
            levels.push_back(w.level);
        }
        WATER_COUPLINGS = WaterCouplingList{};
        LAKES.assign(lakes_.size(), LakeRecord{});
        int32_t b = 0;
        for (const Lake& l : lakes_) {
            ObjectRow row;
            const int32_t s = static_cast<int32_t>(fst.size()) + 1;
            row.words = {l.kind, 0, l.mode, 0, 0, bits(l.value), bits(l.q7), bits(l.q8), bits(l.l9), bits(l.l10),
                         static_cast<int32_t>(l.table.size()), s, 0, 0};
            row.name = l.name;
            row.series = l.series;
            objects_.push_back(row);
            counts.push_back(static_cast<int32_t>(l.elements.size()));
            ++b;
            for (const auto& e : l.elements) {
                volumes.push_back(e.volume);
                WaterCouplingList& t = WATER_COUPLINGS;
                t.code.push_back(b * 1000 + static_cast<int32_t>(t.code.size()) + 1);
                t.cell.push_back(0);
                t.kf.push_back(e.kb);
                t.thickness.push_back(e.db);
                t.length.push_back(e.L);
                t.area.push_back(e.F);
                t.bed.push_back(e.bed);
                t.conductance.push_back(e.Cb);
            }
            for (const auto& r : l.table) {
                fst.push_back(r[0]);
                fre.push_back(r[1]);
                zre.push_back(r[2]);
            }
            LakeRecord& lake = LAKES[static_cast<size_t>(b - 1)];
            lake.fixedArea = l.catchment;
            lake.fixedLoss = l.runoff;
            lake.lowestLevel = l.table.empty() ? 0.0f : l.table.front()[0];
            levels.push_back(l.level);
        }
        WATER_COUPLINGS.allocated = true;
        WATER_COUPLINGS.count = static_cast<int32_t>(WATER_COUPLINGS.code.size());
        if (!wells_.empty() || !lakes_.empty()) {
            BuildFixture::writeInts("bgvnrb", counts);
            BuildFixture::writeInts("bgvinl", volumes.empty() ? std::vector<int32_t>{0} : volumes);
            writeReals("geobgh", levels);
            if (!wells_.empty()) {
                writeReals("bgvfak", F);
                writeReals("bgvbfl", L);
                writeReals("bgvkfb", kb);
                writeReals("bgvefuo", efuo, 2, static_cast<int32_t>(F.size()));
            }
            if (!fst.empty()) {
                writeReals("geofst", fst);
                writeReals("geofre", fre);
                writeReals("geozre", zre);
            }
        }
        build(conditions);
    }

    // One row of columns of 10 m, 10 m thick (confined below a head of
    // 100 m), 1e-4 m/s, a steady step; ends() holds both ends at 100 m:
    // with 11 columns the middle one sees five connections of 1e-3 m2/s to
    // each end, 2500 s/m2 in all.
    void row(int32_t columns) {
        grid(columns, 1, 1);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geoh", 0, 100.0f);
        discretise();
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 1e10f;
        columns_ = columns;
    }
    int32_t at(int32_t column) { return volumeOf(0, column, 1, 1); }
    std::vector<Condition> ends() { return {condition(4, at(1), 100.0f), condition(4, at(columns_), 100.0f)}; }
    int32_t columns_ = 1;

    int32_t nodeState(int32_t i) { return FLOW_STATE.nodeStates[static_cast<size_t>(i - 1)]; }
    // Level and flow of well or lake node i (1-based among wells and lakes).
    float level(int32_t i) { return reals("sovhr")[static_cast<size_t>(BOUNDARY_COUNTS.ns + i - 1)]; }
    float flow(int32_t i) { return reals("sovvr")[static_cast<size_t>(BOUNDARY_COUNTS.ns + i - 1)]; }
};
