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
#include "foundation/formats/gangline_layout.h"
#include "foundation/register/gangdata.h"
#include "foundation/utilities/geoutil.h"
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

// The work steps refer to mask entries by their position in this vector, so it must not grow,
// shrink or be reordered while the walk is running.
const std::vector<ObservationGraphEntry>& entries() {
    return MMASKE.entries;
}

// A series of the saved run as the writers read it (empty when it was not
// loaded).
WellSeries wellSeries(GANGDATA::SavedSeries& s, int32_t components) {
    WellSeries w;
    // A series that is not loaded, or has no wells, comes back with empty values; wellGraphs tests
    // for that to leave out the graph.
    if (!s.allocated || s.extent[0] < 1) return w;
    w.values = s.values;
    w.wells = s.extent[0];
    w.components = std::max(components, 1);
    return w;
}

// The curve name of well w: its name blank-filled to 21 characters, with
// the grid suffix " MG" and the aquifer number when asked for.
std::string curveName(int32_t w, bool suffix) {
    // Well numbers count from 1, so record w - 1 belongs to well w and a caller must not pass 0,
    // the value that find returns for an unknown name.
    const MESSSTELLEN::T_PEGSTAMM& m = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)];
    std::string name = FIXEDTEXT::fit(m.name, 16);
    int32_t code = m.code;
    // The place table takes precedence over the code in the master record, provided it is loaded
    // and reaches as far as w.
    if (MESSSTELLEN::MESSORT.allocated && static_cast<size_t>(w) <= MESSSTELLEN::MESSORT.record.size())
        code = MESSSTELLEN::MESSORT.record[static_cast<size_t>(w - 1)].code;
    int32_t n = 0, magnifier = 0, further = 0;
    MESSSTELLEN::unpackPlace(code, n, magnifier, further);
    if (suffix && n >= 1) {
        // The parts add up to the 21 characters of the result: 16 of the name, 3 of " MG" and 2 of
        // the number. A well "P12" with n = 3 becomes "P12 MG 3", because the format pads a single
        // digit with a blank.
        char number[8];
        std::snprintf(number, sizeof number, "%2d", n);
        name = FIXEDTEXT::trimRight(name) + " MG" + number;
    }
    return FIXEDTEXT::fit(name, 21);
}

// The observation kind of well w: -1 or 0 heads, 1 flows, 2 both.
int32_t observationKind(int32_t w) {
    const MESSSTELLEN::MeasurementTables& t = MESSSTELLEN::PEGBEWG;
    // Without a table, or for a well beyond its end, the answer is 0, so the well is drawn with
    // the heads.
    if (!t.allocated || static_cast<size_t>(w) > t.kind.size()) return 0;
    return t.kind[static_cast<size_t>(w - 1)];
}

// The kind class of a file: the master record's status, -1, 1 and 2 as 0.
int32_t kindClass(int32_t w) {
    const int32_t status = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)].kind;
    return status == -1 || status == 1 || status == 2 ? 0 : status;
}

// Unpacks a name stored as one integer word with four characters in it, the form in which
// readNames fetches the names of the balance areas.
std::string fourCharacters(int32_t word) {
    std::string text(4, ' ');
    const std::array<int32_t, 1> w = {word};
    MOVITC(w, text, 4);
    return text;
}

// What the steps of the mask walk share: the counts, the folders, the
// well-name index, the work arrays, the names and series read, which mask
// entries are done and the graph files written.
struct MaskWalk {
    // A view only: the values lie in the chunk that GEOMESSP reserves, so the walk has to finish
    // inside that block.
    std::span<const float> times;
    // In this order: output times, boundary groups, transport pairs, wells, components and balance
    // areas. A count of 0 switches off the steps that depend on it.
    int32_t T = 0, G = 0, K = 0, W = 0, C = 0, B = 0;
    std::string graphs{}, balances{};
    // Maps the lower-case name, filled to 16 characters, to the well number. find builds its key
    // in the same way, so both places must change together. Where two wells share a name the first
    // one stays, because emplace does not replace an entry.
    std::unordered_map<std::string, int32_t> index{};
    // Scratch points lent to one graph writer after the other; nothing in them may be relied on
    // after a call.
    std::vector<double> x{}, y{};
    // G values per output time, one time after the other: group g at time t, both from 1, is
    // element G * (t - 1) + g - 1. With G = 3, group 2 at time 4 is element 10.
    std::vector<float> groupFlows{};
    // One word per balance area, but three words, that is 12 characters, per transport pair.
    std::vector<int32_t> areaNames{}, pairNames{};
    std::vector<std::string> groupNames{};
    WellSeries heads{}, flows{}, densities{};
    std::vector<double> balance{};
    // One flag per mask entry. A step that takes a later entry into its own file sets the flag of
    // that entry too, and the main loop then passes over it.
    std::vector<char> done{};
    int32_t fileClass = 0;  // the kind class of the last well file begun
    std::vector<std::string> writtenFiles{};  // each named in the protocol

    // Returns 0 for an unknown name, which cannot be mistaken for a well because the numbers start
    // at 1.
    int32_t find(const std::string& name) const {
        auto it = index.find(FIXEDTEXT::lowerCopy(FIXEDTEXT::fit(name, 16)));
        return it == index.end() ? 0 : it->second;
    }
};

// 4. The balance folder "ganglinb" beside the graph folder, made when the
// project lacks it and the mask asks for balance graphs.
std::string balanceFolder(const std::string& graphs) {
    std::string balances = graphs;
    // The search runs on a lower-case copy while the cut is made in the original, so a folder
    // "run/Gangline/" becomes "run/ganglinb/". A folder without that word keeps its whole text and
    // gets "ganglinb" appended.
    const size_t cut = FIXEDTEXT::lowerCopy(balances).rfind("gangline");
    if (cut != std::string::npos) balances.resize(cut);
    balances += std::string("ganglinb") + INSTALL.pathSeparator;
    if (std::any_of(entries().begin(), entries().end(), [](const ObservationGraphEntry& e) { return e.kind == 2; })) {
        // With an error code the call does not throw when the folder cannot be made, and a folder
        // that exists already is no error.
        std::error_code made;
        std::filesystem::create_directories(balances, made);
    }
    return balances;
}

// 5. The group flows of the run's hydrograph files.
bool readGroupFlows(MaskWalk& m, int32_t& status) {
    if (m.G < 1) return true;
    // Every place starts at -1.0e38. If the file does not exist, the array keeps this value
    // throughout and the step still succeeds.
    m.groupFlows.assign(static_cast<size_t>(m.G) * static_cast<size_t>(m.T), -1.0e38f);
    std::string stem;
    if (!GANGLINE::familyStem(stem, status)) return false;
    const std::string file = stem + "qgr";
    std::error_code ec;
    const bool there = std::filesystem::exists(file, ec);
    // An absent file does not set ec; it is set when the existence could not be determined at all,
    // and only that ends the step here.
    if (ec) {
        CatValues v;
        v.a(file, 64);
        CATMESS("INPUT", 27, v, status);
        return false;
    }
    if (there)
        for (int32_t t = 1; t <= m.T; ++t) {
            // Record t holds the G flows of output time t and goes to the places from G * (t - 1)
            // on. With G = 3, record 2 fills elements 3 to 5.
            MEMRECRD(file,
                     std::span<float>(m.groupFlows).subspan(static_cast<size_t>(m.G) * static_cast<size_t>(t - 1)),
                     m.G, t, status);
            if (status != 0) return false;
        }
    return true;
}

// 6. The names of the balance areas, the transport pairs and the groups.
bool readNames(MaskWalk& m, int32_t& status) {
    // A negative element count is taken as 0, so that the size of the name array stays valid.
    m.B = static_cast<int32_t>(std::max<int64_t>(SUBBLDWORK::elementCount(ARR::geobln), 0));
    m.areaNames.assign(static_cast<size_t>(m.B), 0);
    if (m.B >= 1 && !MEMORYMOD::readNamed(ARR::geobln, m.areaNames, m.B, status)) return false;
    if (m.K >= 1) {
        m.pairNames.resize(static_cast<size_t>(3 * m.K));
        if (!MEMORYMOD::readNamed(ARR::geoblkn, m.pairNames, 3 * m.K, status)) return false;
    }
    if (m.G >= 1 && MEMNR(ARR::geogroun) != 0) {
        const int32_t groups = static_cast<int32_t>(SUBBLDWORK::elementCount(ARR::geogroun));
        const int32_t index8 = MEMORYMOD::required(ARR::geogroun, status);
        for (int32_t g = 1; g <= groups; ++g) {
            std::string name(8, ' ');
            // Character record g is the name of group g. Because the names are appended in this
            // order, groupNames[g - 1] belongs to column g of groupFlows; groupGraph relies on
            // that.
            MEMRC1(index8, name, g, g, status);
            if (status != 0) return false;
            m.groupNames.push_back(name);
        }
    }
    return true;
}

// A group graph of mask entry i with the later entries of its file (at
// most eight groups).
bool groupGraph(MaskWalk& m, size_t i, int32_t& status) {
    const std::vector<ObservationGraphEntry>& entries = MMASKE.entries;
    const ObservationGraphEntry& e = entries[i];
    const MESSSTELLEN::MasterRecords& masters = MESSSTELLEN::PEGSTAMM;
    m.done[i] = 1;
    std::vector<WellCurve> curves;
    std::vector<int32_t> columns;
    auto measuredWell = [&](const std::string& group) {
        int32_t well = 0;
        // The loop does not stop at a match, so of several group gauges with the same name the
        // last one counts. A result of 0 says that the group has no such well.
        for (int32_t w = 1; w <= m.W; ++w) {
            const MESSSTELLEN::T_PEGSTAMM& r = masters.record[static_cast<size_t>(w - 1)];
            if (r.kind == MESSSTELLEN::kGroupGauge && GEOEQUAL(r.name, group)) well = w;
        }
        return well;
    };
    auto add = [&](size_t g) {
        // curves and columns must grow together, since entry n of one belongs to entry n of the
        // other. The stored column counts from 1, while g counts from 0.
        curves.push_back({measuredWell(m.groupNames[g]), FIXEDTEXT::fit(m.groupNames[g], 21)});
        columns.push_back(static_cast<int32_t>(g) + 1);
    };
    for (size_t g = 0; g < m.groupNames.size(); ++g)
        if (GEOEQUAL(m.groupNames[g], e.name)) {
            add(g);
            break;
        }
    for (size_t j = i + 1; j < entries.size(); ++j) {
        const ObservationGraphEntry& later = entries[j];
        if (later.kind != 1 || FIXEDTEXT::trimRight(later.file) != FIXEDTEXT::trimRight(e.file)) continue;
        for (size_t g = 0; g < m.groupNames.size(); ++g) {
            if (!GEOEQUAL(m.groupNames[g], later.name)) continue;
            // The flag is set even when the list is already full, so a ninth group is left out and
            // does not start a graph of its own.
            m.done[j] = 1;
            if (curves.size() < 8) add(g);
        }
    }
    // If no group of the run matches, there is nothing to draw; that is no error and the walk goes
    // on.
    if (curves.empty()) return true;
    const std::string file = m.graphs + FIXEDTEXT::trimRight(e.file) + ".lin";
    bool written = false;
    GEOGRAFG(file, curves, columns, m.times, GroupFlows{m.groupFlows, m.G}, m.flows, m.T, m.x, m.y, written, status);
    if (status != 0) return false;
    if (written) m.writtenFiles.push_back(file);
    return true;
}

// A balance graph of mask entry i: a water-balance area, else a transport
// pair.
bool balanceGraph(MaskWalk& m, size_t i, int32_t& status) {
    const ObservationGraphEntry& e = MMASKE.entries[i];
    const std::string stem(FIXEDTEXT::trimRight(e.file));
    const std::string file = m.balances + stem + ".lin";
    const int32_t T = m.T;
    bool written = false;
    int32_t area = 0;
    // The total over all areas is stored behind the single areas. With B = 4 it is area 5. The
    // word must be written in lower case in the mask.
    if (e.name.compare(0, 8, "over_all") == 0) {
        area = m.B + 1;
    } else {
        // The search ends at the first match because area is then no longer 0. Only the first four
        // characters of the mask name count, as an area name has no more.
        for (int32_t k = 1; k <= m.B && area == 0; ++k)
            if (GEOEQUAL(fourCharacters(m.areaNames[static_cast<size_t>(k - 1)]), e.name.substr(0, 4))) area = k;
    }
    if (area >= 1 && MEMNR(ARR::geobir) != 0) {
        m.balance.assign(static_cast<size_t>(6) * static_cast<size_t>(T), 0.0);
        // Fetches all six values of this one area for the times 1 to T, so the result is packed
        // without gaps for other areas.
        MEMRD3(MEMORYMOD::required(ARR::geobir, status), m.balance, 1, 6, area, area, 1, T, status);
        if (status != 0) return false;
        std::vector<double> volumes(static_cast<size_t>(T)), flowsOf(static_cast<size_t>(5) * T);
        for (int32_t t = 0; t < T; ++t) {
            // Each time holds the volume first and then five flows. For t = 2 the volume is
            // element 12 and the flows are elements 13 to 17, which move to elements 10 to 14 of
            // flowsOf.
            volumes[static_cast<size_t>(t)] = m.balance[static_cast<size_t>(6 * t)];
            for (size_t k = 0; k < 5; ++k)
                flowsOf[static_cast<size_t>(5 * t) + k] = m.balance[static_cast<size_t>(6 * t) + 1 + k];
        }
        GEOGRAFB(file, stem, m.times, volumes, flowsOf, T, MODEL_TIME.timeUnit, MODEL_TIME.flowUnit, m.x, m.y,
                 written, status);
        if (status != 0) return false;
        m.done[i] = 1;
    }
    // Reached when the name is no area, and also when it is one but the run has no area balances;
    // the name is then looked up among the transport pairs.
    if (!m.done[i] && MEMNR(ARR::geobik) != 0) {
        for (int32_t k = 1; k <= m.K; ++k) {
            std::string name(12, ' ');
            // Pair k owns three words starting at 3 * (k - 1), so pair 2 is made of words 3 to 5,
            // which give its 12 characters.
            MOVITC(std::span<const int32_t>(m.pairNames).subspan(static_cast<size_t>(3 * (k - 1)), 3), name, 12);
            if (!GEOEQUAL(name, e.name)) continue;
            // Each time takes C + 1 values: the volume flow and then one mass flow per component,
            // the layout that GEOGRAFK expects.
            m.balance.assign(static_cast<size_t>(m.C + 1) * static_cast<size_t>(T), 0.0);
            MEMRD3(MEMORYMOD::required(ARR::geobik, status), m.balance, 1, m.C + 1, k, k, 1, T, status);
            if (status != 0) return false;
            GEOGRAFK(file, stem, m.times, m.balance, T, MODEL_TIME, m.C, m.x, m.y, written, status);
            if (status != 0) return false;
            m.done[i] = 1;
            break;
        }
    }
    if (written) m.writtenFiles.push_back(file);
    return true;
}

// The observation-well graphs of the file of mask entry i: heads, flows
// and the partial density of every component, at most eight wells each,
// of the wells of the first well's kind class.
bool wellGraphs(MaskWalk& m, size_t i, int32_t& status) {
    const std::vector<ObservationGraphEntry>& entries = MMASKE.entries;
    const ObservationGraphEntry& e = entries[i];
    const std::string stem(FIXEDTEXT::trimRight(e.file));
    const int32_t C = m.C;
    m.done[i] = 1;
    std::vector<WellCurve> headList, flowList;
    std::vector<std::vector<WellCurve>> componentLists(static_cast<size_t>(C));
    // Puts one well into every list it belongs to. Each list has its own limit of eight, so a well
    // may be missing from the heads and still appear among the flows or a component. Kind 2 goes
    // into both the head and the flow list.
    auto join = [&](int32_t w, const ObservationGraphEntry& entry, bool first) {
        const WellCurve curve{w, curveName(w, entry.mgout != 0)};
        const int32_t kind = observationKind(w);
        if ((kind == -1 || kind == 0 || kind == 2) && headList.size() < 8) headList.push_back(curve);
        if ((kind == 1 || kind == 2) && flowList.size() < 8) flowList.push_back(curve);
        for (int32_t c = 1; c <= C; ++c) {
            const int32_t mig = entry.components[static_cast<size_t>(c - 1)];
            auto& list = componentLists[static_cast<size_t>(c - 1)];
            // The entry that opens the file joins with any component mark of 1 or more, a later
            // entry only with a mark of exactly 1.
            if ((first ? mig >= 1 : mig == 1) && list.size() < 8) list.push_back(curve);
        }
    };
    if (const int32_t w = m.find(e.name); w >= 1) {
        // The class has to be set before the later entries are looked at, because they are
        // compared with it.
        m.fileClass = kindClass(w);
        join(w, e, true);
    }
    for (size_t j = i + 1; j < entries.size(); ++j) {
        const ObservationGraphEntry& later = entries[j];
        if (later.kind != 0 || !GEOEQUAL(later.file, e.file)) continue;
        const int32_t w = m.find(later.name);
        if (w < 1) continue;
        m.done[j] = 1;
        // A well of another kind class has been marked as done above but is not drawn in this
        // file.
        if (kindClass(w) == m.fileClass) join(w, later, false);
    }
    bool written = false;
    // A file needs both a well in the list and a loaded series; if either is missing, it is left
    // out without an error.
    if (!headList.empty() && !m.heads.values.empty()) {
        const std::string file = m.graphs + stem + "_h.lin";
        GEOGRAFP(file, headList, m.times, m.heads, m.T, m.x, m.y, written, status);
        if (status != 0) return false;
        if (written) m.writtenFiles.push_back(file);
    }
    if (!flowList.empty() && !m.flows.values.empty()) {
        const std::string file = m.graphs + stem + "_q.lin";
        GEOGRAFQ(file, flowList, m.times, m.flows, m.T, m.x, m.y, written, status);
        if (status != 0) return false;
        if (written) m.writtenFiles.push_back(file);
    }
    for (int32_t c = 1; c <= C; ++c) {
        const auto& list = componentLists[static_cast<size_t>(c - 1)];
        if (list.empty() || m.densities.values.empty()) continue;
        // The component number becomes part of the name: stem "a" and component 2 give "a_m2.lin".
        const std::string file = m.graphs + stem + "_m" + std::to_string(c) + ".lin";
        GEOGRAFN(file, list, m.times, m.densities, m.T, c, m.x, m.y, written, status);
        if (status != 0) return false;
        if (written) m.writtenFiles.push_back(file);
    }
    return true;
}

}  // namespace

void GEOMESUP(std::string_view folder, std::span<const float> times, int32_t T, int32_t G, int32_t K,
              int32_t& status) {
    status = 0;
    // Adds the name of this routine to the error report; status keeps the code that the failing
    // step set.
    auto fail = [&] { CATERR("geomesup"); };
    const MESSSTELLEN::MasterRecords& masters = MESSSTELLEN::PEGSTAMM;
    MaskWalk m;
    m.times = times;
    m.T = T, m.G = G, m.K = K;
    m.W = masters.allocated ? static_cast<int32_t>(masters.record.size()) : 0;
    // The limit matters because wellGraphs indexes the component marks of a mask entry up to C.
    m.C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    // 1. The well-name index.
    for (int32_t w = 1; w <= m.W; ++w)
        m.index.emplace(FIXEDTEXT::lowerCopy(FIXEDTEXT::fit(masters.record[static_cast<size_t>(w - 1)].name, 16)), w);
    // 2. The work arrays.
    m.x.assign(static_cast<size_t>(workSize(T)), 0.0);
    m.y.assign(static_cast<size_t>(workSize(T)), 0.0);
    // 3.
    if (!deleteArray(ARR::isolab, status) || !deleteArray(ARR::isoleg, status)) return fail();
    // File names are appended to this text directly, so the folder must be passed with its closing
    // separator.
    m.graphs = FIXEDTEXT::trimRight(folder);
    m.balances = balanceFolder(m.graphs);
    // The names and flows must be complete before the walk, since groupGraph and balanceGraph look
    // everything up in them.
    if (!readGroupFlows(m, status) || !readNames(m, status)) return fail();
    m.heads = wellSeries(GANGDATA::PEGSAV, 1);
    m.flows = wellSeries(GANGDATA::PEQSAV, 1);
    m.densities = wellSeries(GANGDATA::PEMSAV, GANGDATA::PEMSAV.allocated ? GANGDATA::PEMSAV.extent[2] : 1);
    // 7. The mask walk.
    const std::vector<ObservationGraphEntry>& entries = MMASKE.entries;
    m.done.assign(entries.size(), 0);
    // The order of the mask decides which entry opens a file. Entries of an unknown kind, and well
    // entries when there are no wells, are passed over without an error.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (m.done[i]) continue;
        const int32_t kind = entries[i].kind;
        const bool ok = kind == 1 ? groupGraph(m, i, status)
                        : kind == 2 ? balanceGraph(m, i, status)
                        : kind == 0 && m.W >= 1 ? wellGraphs(m, i, status)
                                                : true;
        // The first failure ends the walk before the messages, so files finished up to then are
        // not named in the protocol.
        if (!ok) return fail();
    }
    // 8. The messages.
    for (const std::string& file : m.writtenFiles) {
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
    // Without output times there is nothing to draw: the routine returns quietly with status 0.
    if (T < 1 || MEMNR(ARR::geotg) == 0) return;
    const int32_t G = MEMNR(ARR::geogroun) != 0 ? static_cast<int32_t>(SUBBLDWORK::elementCount(ARR::geogroun)) : 0;
    // The pair names form an array of three words by K pairs, so the second dimension is the
    // number of pairs.
    const int32_t K = SUBBLDWORK::dimension(ARR::geoblkn, 2);
    const bool ok = SUBBLDWORK::inBlock("geomesup", status, [&]() {
        auto times = SUBBLDWORK::chunk<float>(T);
        if (!SUBBLDWORK::enoughSpace("GEOISOL", status) || times.empty()) {
            // Getting no room for the times must count as a failure even if no code was set;
            // otherwise the block would end with status 0.
            if (status == 0) status = 4;
            return false;
        }
        MEMRR1(MEMORYMOD::required(ARR::geotg, status), times, 1, T, status);
        if (status != 0) return false;
        GEOMESUP(folder, times, T, G, K, status);
        return status == 0;
    });
    // A failure inside GEOMESUP has already been reported under its own name, so the report then
    // shows both routines.
    if (!ok) CATERR("geomessp");
}

