// The graphs of the measuring-point mask "#mmaske": heads, flows and
// partial densities of observation wells and the flows of boundary groups
// into the folder "gangline", water and transport balances of balance
// areas into "ganglinb".
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/gangdata.h"
#include "foundation/tables/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "engine/input/graph_masks.h"
#include "hydrograph_graphics.h"
#include "hydrograph_work.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"

using namespace HYDROGRAPHWORK;

namespace {

const std::vector<ObservationGraphEntry>& entries() {
    return MMASKE.entries;
}

// A series of the saved run as the writers read it (empty when it was not
// loaded).
WellSeries wellSeries(GANGDATA::SavedSeries& s, int32_t components) {
    WellSeries w;
    if (!s.allocated || s.extent[0] < 1) return w;
    w.values = s.values;
    w.wells = s.extent[0];
    w.components = std::max(components, 1);
    return w;
}

// The curve name of well w: its name blank-filled to 21 characters, with
// the grid suffix " MG" and the aquifer number when asked for.
std::string curveName(int32_t w, bool suffix) {
    const MESSSTELLEN::T_PEGSTAMM& m = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)];
    std::string name = FIXEDTEXT::fit(m.name, 16);
    int32_t code = m.code;
    if (MESSSTELLEN::MESSORT.allocated && static_cast<size_t>(w) <= MESSSTELLEN::MESSORT.record.size())
        code = MESSSTELLEN::MESSORT.record[static_cast<size_t>(w - 1)].code;
    const int32_t n = code % 100;
    if (suffix && n >= 1) {
        char number[8];
        std::snprintf(number, sizeof number, "%2d", n);
        name = FIXEDTEXT::trimRight(name) + " MG" + number;
    }
    return FIXEDTEXT::fit(name, 21);
}

// The observation kind of well w: -1 or 0 heads, 1 flows, 2 both.
int32_t observationKind(int32_t w) {
    const MESSSTELLEN::MeasurementTables& t = MESSSTELLEN::PEGBEWG;
    if (!t.allocated || static_cast<size_t>(w) > t.kind.size()) return 0;
    return t.kind[static_cast<size_t>(w - 1)];
}

// The kind class of a file: the master record's status, -1, 1 and 2 as 0.
int32_t kindClass(int32_t w) {
    const int32_t status = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)].kind;
    return status == -1 || status == 1 || status == 2 ? 0 : status;
}

std::string fourCharacters(int32_t word) {
    std::string text(4, ' ');
    const std::array<int32_t, 1> w = {word};
    MOVITC(w, text, 4);
    return text;
}

}  // namespace

void GEOMESUP(std::string_view folder, std::span<const float> times, int32_t T, int32_t G, int32_t K,
              int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("geomesup"); };
    const MESSSTELLEN::MasterRecords& masters = MESSSTELLEN::PEGSTAMM;
    const int32_t W = masters.allocated ? static_cast<int32_t>(masters.record.size()) : 0;
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    // 1. The well-name index.
    std::unordered_map<std::string, int32_t> index;
    for (int32_t w = 1; w <= W; ++w)
        index.emplace(FIXEDTEXT::lowerCopy(FIXEDTEXT::fit(masters.record[static_cast<size_t>(w - 1)].name, 16)), w);
    auto find = [&](const std::string& name) {
        auto it = index.find(FIXEDTEXT::lowerCopy(FIXEDTEXT::fit(name, 16)));
        return it == index.end() ? 0 : it->second;
    };
    // 2. The work arrays.
    std::vector<double> x(static_cast<size_t>(workSize(T))), y(static_cast<size_t>(workSize(T)));
    std::vector<float> groupFlows;
    // 3.
    if (!deleteArray(ARR::isolab, status) || !deleteArray(ARR::isoleg, status)) return fail();
    // 4. The balance folder.
    std::string graphs(FIXEDTEXT::trimRight(folder));
    std::string balances = graphs;
    const size_t cut = FIXEDTEXT::lowerCopy(balances).rfind("gangline");
    if (cut != std::string::npos) balances.resize(cut);
    balances += std::string("ganglinb") + INSTALL.pathSeparator;
    // The balance folder is made when the project lacks it.
    if (std::any_of(entries().begin(), entries().end(), [](const ObservationGraphEntry& e) { return e.kind == 2; })) {
        std::error_code made;
        std::filesystem::create_directories(balances, made);
    }
    // 5. The group flows of the save folder.
    if (G >= 1) {
        groupFlows.assign(static_cast<size_t>(G) * static_cast<size_t>(T), -1.0e38f);
        std::string save;
        int32_t sp = 0, blk = 0;
        FILENAME("geosav", save, sp, blk, status);
        if (status != 0) return fail();
        save = FIXEDTEXT::trimRight(save);
        const char separator = INSTALL.pathSeparator;
        if (save.empty() || save.back() != separator) save += separator;
        const std::string file = save + "save" + separator + "gangline.qgr";
        std::error_code ec;
        const bool there = std::filesystem::exists(file, ec);
        if (ec) {
            CatValues v;
            v.a(file, 64);
            CATMESS("INPUT", 27, v, status);
            return fail();
        }
        if (there)
            for (int32_t t = 1; t <= T; ++t) {
                MEMRECRD(file, std::span<float>(groupFlows).subspan(static_cast<size_t>(G) * static_cast<size_t>(t - 1)),
                         G, t, status);
                if (status != 0) return fail();
            }
    }
    // 6. The balance areas.
    const int32_t B = static_cast<int32_t>(std::max<int64_t>(SUBBLDWORK::elementCount(ARR::geobln), 0));
    std::vector<int32_t> areaNames(static_cast<size_t>(B));
    if (B >= 1 && !MEMORYMOD::readNamed(ARR::geobln, areaNames, B, status)) return fail();
    std::vector<int32_t> pairNames;
    if (K >= 1) {
        pairNames.resize(static_cast<size_t>(3 * K));
        if (!MEMORYMOD::readNamed(ARR::geoblkn, pairNames, 3 * K, status)) return fail();
    }
    std::vector<std::string> groupNames;
    if (G >= 1 && MEMNR(ARR::geogroun) != 0) {
        const int32_t groups = static_cast<int32_t>(SUBBLDWORK::elementCount(ARR::geogroun));
        const int32_t index8 = MEMORYMOD::required(ARR::geogroun, status);
        for (int32_t g = 1; g <= groups; ++g) {
            std::string name(8, ' ');
            MEMRC1(index8, name, g, g, status);
            if (status != 0) return fail();
            groupNames.push_back(name);
        }
    }
    const WellSeries heads = wellSeries(GANGDATA::PEGSAV, 1);
    const WellSeries flows = wellSeries(GANGDATA::PEQSAV, 1);
    const WellSeries densities =
        wellSeries(GANGDATA::PEMSAV, GANGDATA::PEMSAV.allocated ? GANGDATA::PEMSAV.extent[2] : 1);
    std::vector<double> balance;
    // The graph files written, each named in the protocol.
    std::vector<std::string> writtenFiles;
    // 7. The mask walk.
    const std::vector<ObservationGraphEntry>& entries = MMASKE.entries;
    std::vector<char> done(entries.size(), 0);
    int32_t fileClass = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ObservationGraphEntry& e = entries[i];
        if (done[i]) continue;
        const std::string stem(FIXEDTEXT::trimRight(e.file));
        bool written = false;
        if (e.kind == 1) {
            // A group graph.
            done[i] = 1;
            std::vector<WellCurve> curves;
            std::vector<int32_t> columns;
            auto measuredWell = [&](const std::string& group) {
                int32_t well = 0;
                for (int32_t w = 1; w <= W; ++w) {
                    const MESSSTELLEN::T_PEGSTAMM& m = masters.record[static_cast<size_t>(w - 1)];
                    if (m.kind == MESSSTELLEN::kGroupGauge && GEOEQUAL(m.name, group)) well = w;
                }
                return well;
            };
            auto add = [&](size_t g) {
                curves.push_back({measuredWell(groupNames[g]), FIXEDTEXT::fit(groupNames[g], 21)});
                columns.push_back(static_cast<int32_t>(g) + 1);
            };
            for (size_t g = 0; g < groupNames.size(); ++g)
                if (GEOEQUAL(groupNames[g], e.name)) {
                    add(g);
                    break;
                }
            for (size_t j = i + 1; j < entries.size(); ++j) {
                const ObservationGraphEntry& later = entries[j];
                if (later.kind != 1 || FIXEDTEXT::trimRight(later.file) != FIXEDTEXT::trimRight(e.file)) continue;
                for (size_t g = 0; g < groupNames.size(); ++g) {
                    if (!GEOEQUAL(groupNames[g], later.name)) continue;
                    done[j] = 1;
                    if (curves.size() < 8) add(g);
                }
            }
            if (curves.empty()) continue;
            const std::string file = graphs + stem + ".lin";
            GEOGRAFG(file, curves, columns, times, GroupFlows{groupFlows, G}, flows, T, x, y, written, status);
            if (status != 0) return fail();
            if (written) writtenFiles.push_back(file);
        } else if (e.kind == 2) {
            // A balance graph: a water-balance area, else a transport pair.
            const std::string file = balances + stem + ".lin";
            int32_t area = 0;
            if (e.name.compare(0, 8, "over_all") == 0) {
                area = B + 1;
            } else {
                for (int32_t k = 1; k <= B && area == 0; ++k)
                    if (GEOEQUAL(fourCharacters(areaNames[static_cast<size_t>(k - 1)]), e.name.substr(0, 4))) area = k;
            }
            if (area >= 1 && MEMNR(ARR::geobir) != 0) {
                balance.assign(static_cast<size_t>(6) * static_cast<size_t>(T), 0.0);
                MEMRD3(MEMORYMOD::required(ARR::geobir, status), balance, 1, 6, area, area, 1, T, status);
                if (status != 0) return fail();
                std::vector<double> volumes(static_cast<size_t>(T)), flowsOf(static_cast<size_t>(5) * T);
                for (int32_t t = 0; t < T; ++t) {
                    volumes[static_cast<size_t>(t)] = balance[static_cast<size_t>(6 * t)];
                    for (size_t k = 0; k < 5; ++k)
                        flowsOf[static_cast<size_t>(5 * t) + k] = balance[static_cast<size_t>(6 * t) + 1 + k];
                }
                GEOGRAFB(file, stem, times, volumes, flowsOf, T, MODEL_TIME.timeUnit, MODEL_TIME.flowUnit, x, y,
                         written, status);
                if (status != 0) return fail();
                done[i] = 1;
            }
            if (!done[i] && MEMNR(ARR::geobik) != 0) {
                for (int32_t k = 1; k <= K; ++k) {
                    std::string name(12, ' ');
                    MOVITC(std::span<const int32_t>(pairNames).subspan(static_cast<size_t>(3 * (k - 1)), 3), name, 12);
                    if (!GEOEQUAL(name, e.name)) continue;
                    balance.assign(static_cast<size_t>(C + 1) * static_cast<size_t>(T), 0.0);
                    MEMRD3(MEMORYMOD::required(ARR::geobik, status), balance, 1, C + 1, k, k, 1, T, status);
                    if (status != 0) return fail();
                    GEOGRAFK(file, stem, times, balance, T, MODEL_TIME, C, x, y, written, status);
                    if (status != 0) return fail();
                    done[i] = 1;
                    break;
                }
            }
            if (written) writtenFiles.push_back(file);
        } else if (e.kind == 0 && W >= 1) {
            // Observation-well graphs of one file name.
            done[i] = 1;
            std::vector<WellCurve> headList, flowList;
            std::vector<std::vector<WellCurve>> componentLists(static_cast<size_t>(C));
            auto join = [&](int32_t w, const ObservationGraphEntry& entry, bool first) {
                const WellCurve curve{w, curveName(w, entry.mgout != 0)};
                const int32_t kind = observationKind(w);
                if ((kind == -1 || kind == 0 || kind == 2) && headList.size() < 8) headList.push_back(curve);
                if ((kind == 1 || kind == 2) && flowList.size() < 8) flowList.push_back(curve);
                for (int32_t c = 1; c <= C; ++c) {
                    const int32_t mig = entry.components[static_cast<size_t>(c - 1)];
                    auto& list = componentLists[static_cast<size_t>(c - 1)];
                    if ((first ? mig >= 1 : mig == 1) && list.size() < 8) list.push_back(curve);
                }
            };
            if (const int32_t w = find(e.name); w >= 1) {
                fileClass = kindClass(w);
                join(w, e, true);
            }
            for (size_t j = i + 1; j < entries.size(); ++j) {
                const ObservationGraphEntry& later = entries[j];
                if (later.kind != 0 || !GEOEQUAL(later.file, e.file)) continue;
                const int32_t w = find(later.name);
                if (w < 1) continue;
                done[j] = 1;
                if (kindClass(w) == fileClass) join(w, later, false);
            }
            if (!headList.empty() && !heads.values.empty()) {
                const std::string file = graphs + stem + "_h.lin";
                GEOGRAFP(file, headList, times, heads, T, x, y, written, status);
                if (status != 0) return fail();
                if (written) writtenFiles.push_back(file);
            }
            if (!flowList.empty() && !flows.values.empty()) {
                const std::string file = graphs + stem + "_q.lin";
                GEOGRAFQ(file, flowList, times, flows, T, x, y, written, status);
                if (status != 0) return fail();
                if (written) writtenFiles.push_back(file);
            }
            for (int32_t c = 1; c <= C; ++c) {
                const auto& list = componentLists[static_cast<size_t>(c - 1)];
                if (list.empty() || densities.values.empty()) continue;
                const std::string file = graphs + stem + "_m" + std::to_string(c) + ".lin";
                GEOGRAFN(file, list, times, densities, T, c, x, y, written,
                         status);
                if (status != 0) return fail();
                if (written) writtenFiles.push_back(file);
            }
        }
    }
    // 8. The messages.
    for (const std::string& file : writtenFiles) {
        noteWritten(file, status);
        if (status > 0) break;
    }
    if (status > 0) fail();
}

void GEOMESSP(int32_t& status) {
    status = 0;
    GraphForm form;
    const std::string folder = graphFolder();
    // The output times that the loaded series hold.
    const int32_t T = GANGDATA::HRASAV.allocated   ? GANGDATA::HRASAV.extent[1]
                      : GANGDATA::PEGSAV.allocated ? GANGDATA::PEGSAV.extent[2]
                                                   : 0;
    if (T < 1 || MEMNR(ARR::geotg) == 0) return;
    const int32_t G = MEMNR(ARR::geogroun) != 0 ? static_cast<int32_t>(SUBBLDWORK::elementCount(ARR::geogroun)) : 0;
    const int32_t K = SUBBLDWORK::dimension(ARR::geoblkn, 2);
    const bool ok = SUBBLDWORK::inBlock("geomesup", status, [&]() {
        auto times = SUBBLDWORK::chunk<float>(T);
        if (!SUBBLDWORK::enoughSpace("GEOISOL", status) || times.empty()) {
            if (status == 0) status = 4;
            return false;
        }
        MEMRR1(MEMORYMOD::required(ARR::geotg, status), times, 1, T, status);
        if (status != 0) return false;
        GEOMESUP(folder, times, T, G, K, status);
        return status == 0;
    });
    if (!ok) CATERR("geomessp");
}
