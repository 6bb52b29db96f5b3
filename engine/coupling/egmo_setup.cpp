// The input side of the ArcEGMO coupling: the set-up from the processed
// coupling table at the first coupled sub-step, and the values handed to
// ArcEGMO in every sub-step.
#include "egmo_setup.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "ae_data.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "engine/modelbuild/divier_data.h"
#include "egmo_common.h"
#include "egmo_exchange.h"
#include "engine/input/egmoinp.h"
#include "foundation/base/fixedtext.h"
#include "engine/flow/flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/runsettings.h"
#include "engine/recharge/sickv.h"
#include "foundation/base/utilit90.h"

namespace {

// Turns the records of the coupling table into Element values and from them builds the model's
// side of the exchange, then refreshes the step values on each call. The 1-based position k of an
// element in the list of accepted records keys the per-element arrays, the volume codes 1000 k + j
// and the river positions. A first sweep over the list takes the counts and a second one fills the
// arrays sized by them, so that order must stay. Results are left in the shared AE_RECORD, AE_DATA
// and FLOW_STATE. Later calls skip the table and work from the array views bound at that call and
// the base volumes found by the set-up.
constexpr std::string_view kRoutine = "egmoinp";
// Limits the distinct values of "rand", not the cells that carry them: the 101st new value ends
// the reading with an error.
constexpr int32_t kMostInflowNumbers = 100;

// One grid element of the table as the set-up reads it.
struct Element {
    // The record is the 1-based place in the table and counts skipped records too, so it can run
    // ahead of the element's position in the list.
    int32_t record = 0, gridId = 0, type = 0;
    double area = 0.0;
    int32_t magnifier = 0, column = 0, row = 0, layer = 0, volume = 0;
    // A value of 1 or more is the number of a boundary condition. A negative one counts onwards
    // behind the first ns + nw conditions, so -2 stands for condition ns + nw + 2.
    int32_t links[2] = {0, 0};
    // An fgwid of 0 means no river section. A negative one is counted as a river grid element but
    // gets no section and no links. Cells with the same rand share one boundary inflow.
    int32_t fgwid = 0, rand = 0, mgrand = 0;
    int32_t kind = 0;       // 0; 1 boundary inflow cell; 4, 5, 6 river exchange kinds
    int32_t condition = 0;  // boundary-condition number of a boundary inflow cell
};

// Views into arrays held elsewhere, bound anew at each EGMOINP call. pavboden and arcegmq are
// optional, so code that uses them tests for an empty view first.
struct Arrays {
    std::span<const int32_t> divizu, pavboden;
    std::span<const float> divz, divdz, pavs0, arcegmq;
    std::span<const double> solh;
    EGMO::Neighbours nb;
};

// The size checks at the end let the rest of the file index these views with any volume number
// from 1 to nvol without testing again. divindst needs eight entries for each volume, because the
// neighbours are looked up by volume and direction group.
bool bindArrays(Arrays& a, int32_t& status) {
    MEMORYMOD::Binding bind(status);
    a.divizu = bind.view<const int32_t>(ARR::divizu);
    a.nb.divindst = bind.view<const int32_t>(ARR::divindst);
    a.nb.divindex = bind.view<const int32_t>(ARR::divindex);
    a.pavboden = bind.optional<const int32_t>(ARR::pavboden);
    a.divz = bind.view<const float>(ARR::divz);
    a.divdz = bind.view<const float>(ARR::divdz);
    a.pavs0 = bind.view<const float>(ARR::pavs0);
    a.solh = bind.view<const double>(ARR::solh);
    a.arcegmq = bind.optional<const float>(ARR::arcegmq);
    const int32_t n = DIVIERDATA.nvol;
    if (!bind.eachHolds(n, {ARR::divizu, ARR::pavboden, ARR::divz, ARR::divdz, ARR::pavs0, ARR::solh})) return false;
    return bind.holds(ARR::divindst, a.nb.divindst, int64_t{8} * n);
}

// Whether a volume lies below the coupled layers: its layer is greater than
// their count, or its magnifier does not start at the top layer.
bool belowCoupled(const Arrays& a, int32_t v, int32_t nsch) {
    // With three coupled layers, a cell in layer 4 lies below them. A cell in layer 2 does too if
    // its magnifier has a k1 other than 1, whatever its own layer number.
    const EGMO::Cell c = EGMO::cellOf(a.divizu[static_cast<size_t>(v - 1)]);
    if (c.magnifier >= 1 && c.magnifier <= kMagnifierRecords &&
        MAGNIFIERS.record[static_cast<size_t>(c.magnifier)].k1 != 1)
        return true;
    return c.layer > nsch;
}

// The first volume below the coupled layers under a grid element's volume,
// 0 when there is none.
int32_t baseVolume(const Arrays& a, int32_t v, int32_t nsch) {
    const int32_t n = DIVIERDATA.nvol;
    // The step count bounds the walk at n + 1 rounds, so neighbour links that lead back to an
    // earlier volume cannot keep it running for ever.
    for (int32_t steps = 0; v >= 1 && v <= n && steps <= n; ++steps) {
        const auto below = a.nb.group(v, 6);
        if (below.empty()) return 0;
        // All neighbours of the group are tested before the walk goes deeper, and the first one
        // below the coupled layers wins. If none qualifies, the walk goes on from the last of the
        // group only. The links may be negative, hence the absolute value wherever one is used as
        // a volume number.
        for (int32_t w : below) {
            if (w == 0) continue;
            if (belowCoupled(a, std::abs(w), nsch)) return std::abs(w);
        }
        if (below.back() == 0) return 0;
        v = std::abs(below.back());
    }
    return 0;
}

class SetUp {
  public:
    SetUp(Arrays& a, int32_t& status) : a_(a), status_(status) {}
    bool run();

  private:
    bool readTable(const std::string& path, std::vector<Element>& elements);
    bool recordError(int32_t record, const std::string& path);
    bool writeRiverSections(const std::string& path, const std::vector<Element>& elements);

    Arrays& a_;
    int32_t& status_;
};

// Returns false in every case, so a caller can leave with "return recordError(...)". The table is
// closed with a status of its own, which keeps the result of the closing out of the status that
// carries the message.
bool SetUp::recordError(int32_t record, const std::string& path) {
    CONSOLE::writeFree("Record: " + std::to_string(record));
    int32_t s = 0;
    if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(s);
    EGMO::pathMessage("DBOPEN", 10, path, status_);
    return false;
}

bool SetUp::readTable(const std::string& path, std::vector<Element>& elements) {
    const std::string caption = "Read " + EGMO::projectPrefix() + "egmo.dbf";
    GEOWORK(caption, 0.0f);
    DBASE::DBOPEN(path, status_);
    if (status_ > 0) return false;
    const int32_t records = DBASE::TABLE.recordCount;
    // The text comparison below needs six characters, so template records are looked for only if
    // the field "com" is at least that wide.
    const bool templates = DBASE::DBFIELDL("com") >= 6;
    const bool wide = RUN.magnifierMode == MagnifierMode::Wide;
    const int32_t n = DIVIERDATA.nvol, nfe = BOUNDARY_COUNTS.nfe;
    std::vector<int32_t> inflowNumbers;
    std::string text;
    bool end = false;
    int32_t record = 0, counted = 0, inflowCells = 0;
    while (!end) {
        DBASE::DBREADL(text, end, status_);
        if (status_ > 0) return false;
        if (text.empty()) break;
        ++record;
        // Template records are passed over after the record number has gone up, which keeps
        // e.record equal to the true place in the table. Records of type -1 further down are
        // treated the same way.
        if (templates && DBASE::DBTEXT(text, "com").compare(0, 6, "muster") == 0) continue;
        ++counted;
        GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(counted) / static_cast<float>(std::max(records, 1)));
        Element e;
        int32_t f = 0, bad = 0;
        DBASE::DBINT(text, "grid_type", e.type, f);
        if (f != 0) return recordError(record, path);
        if (e.type == -1) continue;
        e.record = record;
        // Failures are gathered in bad and tested once after all fields are read. A required field
        // that cannot be read therefore rejects the record, while an optional one merely becomes
        // 0.
        auto need = [&](std::string_view name, int32_t& value) {
            DBASE::DBINT(text, name, value, f);
            bad |= f;
        };
        auto optional = [&](std::string_view name, int32_t& value) {
            DBASE::DBINT(text, name, value, f);
            if (f != 0) value = 0;
        };
        need("grid_id", e.gridId);
        DBASE::DBREA8(text, "area", e.area, f);
        bad |= f;
        if (wide) {
            need("lupe", e.magnifier);
        } else {
            std::string lupe;
            DBASE::DBASCI(text, "lupe", lupe, f);
            bad |= f;
            static constexpr std::string_view kCodes = "0123456789abcdefghijklmnopqrstuv";
            // The magnifier is the position of its one-character code: '7' gives 7, 'a' or 'A'
            // gives 10 and 'v' gives 31. A blank or empty field stands for 0, which is how the
            // table writer stores magnifier 0. Any other character sets bad, and the record is
            // refused before the number is used.
            const char code = lupe.empty() || lupe[0] == ' ' ? '0' : lupe[0];
            const size_t at = kCodes.find(static_cast<char>(std::tolower(static_cast<unsigned char>(code))));
            if (at == std::string_view::npos) bad = 1;
            e.magnifier = static_cast<int32_t>(at);
        }
        need("is", e.column);
        need("jz", e.row);
        need("mg", e.layer);
        need("index", e.volume);
        need("rbnum1", e.links[0]);
        need("rbnum2", e.links[1]);
        optional("fgwid", e.fgwid);
        optional("rand", e.rand);
        optional("mgrand", e.mgrand);
        if (bad != 0) return recordError(record, path);
        // A table of more grid elements than the model has volumes cannot
        // belong to this model.
        if (static_cast<int32_t>(elements.size()) >= n) return recordError(record, path);
        // The record's cell must be the cell of its volume.
        EGMO::Cell cell;
        // The volume number must be checked before it indexes divizu. For a number outside 1 to n
        // the cell keeps its default values, and these are then printed as the expected ones.
        if (e.volume >= 1 && e.volume <= n) cell = EGMO::cellOf(a_.divizu[static_cast<size_t>(e.volume - 1)]);
        if (e.volume < 1 || e.volume > n || cell.magnifier != e.magnifier || cell.column != e.column ||
            cell.row != e.row || cell.layer != e.layer) {
            // The search serves the message alone: it shows which volume has the cell that was
            // read. If no volume has it, n + 1 is printed, a number that no volume can have.
            int32_t match = n + 1;
            for (int32_t v = 1; v <= n; ++v) {
                const EGMO::Cell o = EGMO::cellOf(a_.divizu[static_cast<size_t>(v - 1)]);
                if (o.magnifier == e.magnifier && o.column == e.column && o.row == e.row && o.layer == e.layer) {
                    match = v;
                    break;
                }
            }
            auto row3 = [](std::string_view label, int32_t x, int32_t y) {
                CONSOLE::writeFree(FIXEDTEXT::fit(std::string(10 - std::min<size_t>(10, label.size()), ' ') +
                                                      std::string(label), 10) +
                                   fortranInt(x, 10) + fortranInt(y, 10));
            };
            CONSOLE::writeFree("");
            CONSOLE::writeFree("Kopplungsdatei stimmt nicht mit Parameter-");
            CONSOLE::writeFree("dateien ueberein.");
            CONSOLE::writeFree("Element does not match.");
            CONSOLE::writeFree("      type  expected      read");
            row3("record", record, e.gridId);
            row3("Lupe", cell.magnifier, e.magnifier);
            row3("IS", cell.column, e.column);
            row3("JZ", cell.row, e.row);
            row3("MG", cell.layer, e.layer);
            row3("index", match, e.volume);
            return recordError(record, path);
        }
        // Classification.
        if (e.type == 1 && e.rand >= 1) {
            if (e.mgrand == 0) {
                CONSOLE::writeFree("");
                CONSOLE::writeFree("Missing mgrand");
                return recordError(record, path);
            }
            // mgrand names a layer in the same column as the element. The inflow can only be
            // placed if the model has a volume there, so the whole grid is searched for that cell.
            bool found = false;
            for (int32_t v = 1; v <= n && !found; ++v) {
                const EGMO::Cell o = EGMO::cellOf(a_.divizu[static_cast<size_t>(v - 1)]);
                found = o.magnifier == e.magnifier && o.column == e.column && o.row == e.row && o.layer == e.mgrand;
            }
            if (!found) {
                CONSOLE::writeFree("");
                CONSOLE::writeFree("Boundary element does not match.");
                CONSOLE::writeFree(std::string("      Lupe") + fortranInt(e.magnifier, 10));
                CONSOLE::writeFree(std::string("        IS") + fortranInt(e.column, 10));
                CONSOLE::writeFree(std::string("        JZ") + fortranInt(e.row, 10));
                CONSOLE::writeFree(std::string("        MG") + fortranInt(e.mgrand, 10));
                return recordError(record, path);
            }
            e.kind = 1;
            // Inflow cells are numbered behind the existing boundary conditions: with nfe = 40 the
            // third such cell gets condition 43. Each cell has a number of its own, even where
            // several share one rand value.
            e.condition = nfe + (++inflowCells);
            if (std::find(inflowNumbers.begin(), inflowNumbers.end(), e.rand) == inflowNumbers.end()) {
                if (static_cast<int32_t>(inflowNumbers.size()) >= kMostInflowNumbers) {
                    CONSOLE::writeFree("");
                    CONSOLE::writeFree("Too many boundary elements found");
                    return recordError(record, path);
                }
                inflowNumbers.push_back(e.rand);
            }
        }
        // From here on the element holds only what its type may use. The counts and the exchange
        // lists in run() test fgwid, kind and links without looking at the type again, so these
        // lines must come before the element is stored.
        if (e.type < 2) e.fgwid = 0;
        if (e.type == 4) e.kind = 4;
        if (e.type == 5) e.kind = 5;
        // Type 6 depends on the kind of program: with programKind 1 it is handled just like type
        // 5, otherwise it gets its own list of key points.
        if (e.type == 6) e.kind = AE_RECORD.programKind == 1 ? 5 : 6;
        if (e.type < 2 || e.type > 6) e.links[0] = e.links[1] = 0;
        elements.push_back(e);
    }
    int32_t s = 0;
    if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(s);
    GEOWORK(caption, 100.0f);
    return true;
}

// Needs fgwIds and fgwPosition already filled, so run() calls it last. The output path is the
// table's with the eight characters of "egmo.dbf" replaced, which keeps the folder and the project
// prefix.
bool SetUp::writeRiverSections(const std::string& table, const std::vector<Element>& elements) {
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    const size_t cut = table.size() >= 8 ? table.size() - 8 : 0;  // "egmo.dbf"
    const std::string path = table.substr(0, cut) + "gewa.txt";
    std::string text = " RBNAME  FGWID  ABSCHNITT  GRID_ID  RANDBED\n";
    const AeData& d = AE_DATA;
    // Each id with the grid elements that carry it, in table order, also
    // when they do not stand together in the table; the river's name is
    // that of the first one's boundary condition.
    for (const int32_t id : d.fgwIds) {
        std::vector<const Element*> carriers;
        for (const int32_t k : d.fgwPosition) {
            // The positions are 1-based places in the element list, hence the subtraction.
            const Element& e = elements[static_cast<size_t>(k - 1)];
            if (e.fgwid == id) carriers.push_back(&e);
        }
        if (carriers.empty()) continue;
        const int32_t link = carriers.front()->links[0];
        // A lake link of -2 with ns = 50 and nw = 4 gives name number 50 + 4 + 2 = 56. The table
        // writer builds its lake names from the same sum.
        const int32_t nameNumber = link < 1 ? c.ns + c.nw - link : link;
        std::string name(12, ' ');  // the read fills the text as long as it is
        int32_t s = 0;
        MEMRC1(MEMORYMOD::required(ARR::georbn, s), name, nameNumber, nameNumber, s);
        if (s > 0) {
            status_ = s;
            return false;
        }
        text += "   " + FIXEDTEXT::fit(name, 3) + fortranInt(id, 7) + "\n";
        // Sections are numbered from 1 again for each river id.
        int32_t r = 0;
        for (const Element* e : carriers)
            text += std::string(16, ' ') + fortranInt(++r, 6) + fortranInt(e->gridId, 11) +
                    fortranInt(e->links[0], 8) + fortranInt(e->links[1], 8) + "\n";
    }
    if (!SAFEFILE::writeFile(path, text)) {
        EGMO::pathMessage("OUTPUT", 30, path, status_);
        return false;
    }
    EGMO::pathInformation("OUTPUT", 50, path, status_);
    if (status_ > 0) return false;
    // The information message may leave a status other than 0 that is not an error, so it is
    // cleared before returning.
    status_ = 0;
    return true;
}

// The steps build on one another: the path, the elements, the volume codes, the counts, the arrays
// sized by the counts, the soil values found through the codes, and last the river sections. A
// false return leaves the later ones undone.
bool SetUp::run() {
    AeRecord& r = AE_RECORD;
    AeData& d = AE_DATA;
    const int32_t n = DIVIERDATA.nvol;
    const int32_t nsch = RUN.arcegmoSwitch;
    // 1. The table's path: the one the boundary input found, or the same rule.
    std::string path = FIXEDTEXT::trimRight(r.arcegmoDir);
    if (path.empty()) {
        ARCEGMOTABLE(path, status_);
        if (status_ > 0) return false;
        r.arcegmoDir = path;
    }
    // 2. - 4.
    std::vector<Element> elements;
    if (!readTable(path, elements)) return false;
    const auto ngrid = static_cast<int32_t>(elements.size());

    // 5. The volumes of each grid element, downwards through the coupled
    // layers.
    std::vector<int32_t> egmogr(static_cast<size_t>(n), 0);
    // Grid element 12 gives its own volume the code 12001, the next one down 12002 and the third
    // 12003. Volumes outside the coupled columns keep 0. The way down takes the first neighbour
    // that is not 0 and ends early where there is none. If two elements reach the same volume, the
    // later one overwrites the code.
    for (int32_t k = 1; k <= ngrid; ++k) {
        int32_t v = elements[static_cast<size_t>(k - 1)].volume;
        if (v < 1 || v > n) continue;
        egmogr[static_cast<size_t>(v - 1)] = 1000 * k + 1;
        for (int32_t j = 2; j <= nsch; ++j) {
            int32_t next = 0;
            for (int32_t w : a_.nb.group(v, 6))
                if (w != 0) {
                    next = std::abs(w);
                    break;
                }
            if (next < 1 || next > n) break;
            egmogr[static_cast<size_t>(next - 1)] = 1000 * k + j;
            v = next;
        }
    }
    int32_t index = 0;
    // The array must be defined first, as MEMWTI writes through the index that MEMDEF returns. The
    // size is at least 1 even for a model without volumes.
    MEMDEF(ARR::egmogr, MEMORYMOD::kInteger, 4, std::max(n, 1), 0, 0, 0, index, status_);
    if (status_ > 0) return false;
    MEMWTI(index, egmogr, status_);
    if (status_ > 0) return false;

    // 6. Counts.
    r.ngrid = ngrid;
    r.nsch = nsch;
    r.ngridFgw = r.nfgw = r.nQflAeToTlv = r.nQflTlvToAe = r.nQflTlv4Ae = r.nRand = r.nEgz = 0;
    d.fgwIds.clear();
    std::vector<int32_t> inflowNumbers;
    for (const Element& e : elements) {
        // Negative ids raise ngridFgw but do not enter fgwIds. For the ids 7, 7, -1 and 9 the
        // element count is 4 and the river count nfgw is 2.
        if (e.fgwid != 0) ++r.ngridFgw;
        if (e.fgwid > 0 && std::find(d.fgwIds.begin(), d.fgwIds.end(), e.fgwid) == d.fgwIds.end())
            d.fgwIds.push_back(e.fgwid);
        if (e.kind == 1) {
            ++r.nEgz;
            // Numbers are kept in the order of their first appearance. Their position in this
            // list, not the rand value itself, indexes cellsPerInflow and boundaryInflow.
            if (std::find(inflowNumbers.begin(), inflowNumbers.end(), e.rand) == inflowNumbers.end())
                inflowNumbers.push_back(e.rand);
        }
        if (e.kind == 4) ++r.nQflAeToTlv;
        if (e.kind == 5) ++r.nQflTlvToAe;
        if (e.kind == 6) ++r.nQflTlv4Ae;
    }
    r.nfgw = static_cast<int32_t>(d.fgwIds.size());
    r.nRand = static_cast<int32_t>(inflowNumbers.size());

    // 7. - 8. The exchange arrays.
    const auto G = static_cast<size_t>(ngrid);
    // Four soil values for each coupled layer of each grid element; a negative layer count is
    // taken as none.
    d.soil.assign(4 * static_cast<size_t>(std::max(nsch, 0)) * G, 0.0);
    d.level.assign(G, 0.0);
    d.baseflow.assign(static_cast<size_t>(r.ngridFgw), 0.0);
    d.percolation.assign(G, 0.0);
    d.interflow.assign(static_cast<size_t>(r.ngridFgw), 0.0);
    d.area.assign(G, 0.0);
    d.baseVolume.assign(G, 0);
    d.levelVolume.assign(G, 0);
    d.recordNumbers.assign(G, 0);
    d.riverInflow.assign(static_cast<size_t>(r.nQflAeToTlv), 0.0);
    // The lists that grow by push_back are emptied here, while the arrays of fixed size were set
    // by assign. Both must start fresh, or entries from an earlier set-up would shift the pairing
    // by position.
    d.riverInflowLinks.clear();
    d.cellsPerInflow.assign(inflowNumbers.size(), 0);
    d.boundaryInflow.assign(inflowNumbers.size(), 0.0);
    d.inflowCells.clear();
    d.fgwGridId.clear();
    d.fgwPosition.clear();
    d.perFgwId.assign(d.fgwIds.size(), 0);
    FlowState::RiverExchangeSums& sums = FLOW_STATE.riverExchange;
    sums = FlowState::RiverExchangeSums{};
    FLOW_STATE.arcegmoEntries.clear();
    for (int32_t k = 1; k <= ngrid; ++k) {
        const Element& e = elements[static_cast<size_t>(k - 1)];
        const size_t i = static_cast<size_t>(k - 1);
        d.area[i] = e.area;
        d.recordNumbers[i] = e.record;
        d.baseVolume[i] = e.volume >= 1 && e.volume <= n ? baseVolume(a_, e.volume, nsch) : 0;
        const std::array<int32_t, 2> links{e.links[0], e.links[1]};
        if (e.kind == 1) {
            const auto at = std::find(inflowNumbers.begin(), inflowNumbers.end(), e.rand) - inflowNumbers.begin();
            ++d.cellsPerInflow[static_cast<size_t>(at)];
            // The inflow number is stored 1-based. With rand values first seen in the order 30,
            // 10, a cell with rand 10 is stored as inflow 2.
            d.inflowCells.push_back({static_cast<int32_t>(at) + 1, e.condition});
        }
        // Each kind goes into its own list in table order. The n-th entry of riverInflowLinks thus
        // belongs to the n-th value of riverInflow, and the n-th key point to the n-th sum below.
        if (e.kind == 4) d.riverInflowLinks.push_back(links);
        if (e.kind == 5) sums.keyPoints[0].push_back(links);
        if (e.kind == 6) sums.keyPoints[1].push_back(links);
        if (e.fgwid > 0) {
            // These lists are filled together, so equal positions in them describe the same grid
            // element. Only positive ids enter here; the blank links added after the loop bring
            // arcegmoEntries up to ngridFgw entries.
            d.fgwGridId.push_back(e.gridId);
            d.fgwPosition.push_back(k);
            FLOW_STATE.arcegmoEntries.push_back(links);
            const auto at = std::find(d.fgwIds.begin(), d.fgwIds.end(), e.fgwid) - d.fgwIds.begin();
            ++d.perFgwId[static_cast<size_t>(at)];
        }
    }
    // Grid elements of a negative FGW id still count among the river grid
    // elements: they keep their place in the exchange files, unlinked.
    for (const Element& e : elements)
        if (e.fgwid < 0) FLOW_STATE.arcegmoEntries.push_back({0, 0});
    sums.sums[0].assign(sums.keyPoints[0].size(), 0.0);
    sums.sums[1].assign(sums.keyPoints[1].size(), 0.0);
    sums.active = !sums.keyPoints[0].empty() || !sums.keyPoints[1].empty();
    // Soil values per coupled layer.
    for (int32_t v = 1; v <= n; ++v) {
        const int32_t code = egmogr[static_cast<size_t>(v - 1)];
        if (code < 1000 || a_.pavboden.empty()) continue;
        const int32_t soil = std::abs(a_.pavboden[static_cast<size_t>(v - 1)]);
        // Takes the code apart again: 12003 gives grid element 12 and coupled layer 3. The
        // division by 1000 leaves room for layers up to 999.
        const int32_t k = code / 1000, j = code % 1000;
        // Volumes without a soil number, or with one above 99, keep the zeros the array was filled
        // with. The sign of the soil number is ignored.
        if (soil == 0 || soil > 99 || j < 1 || j > nsch || k > ngrid) continue;
        d.soil[d.soilIndex(1, j, k)] = GIBRW(soil);
        d.soil[d.soilIndex(2, j, k)] = GIBFK(soil);
        d.soil[d.soilIndex(3, j, k)] = GIBPHI(soil);
        d.soil[d.soilIndex(4, j, k)] = a_.divdz[static_cast<size_t>(v - 1)];
    }
    // 9. The river sections, when the table was completed in this run.
    if (d.tableCompleted && !writeRiverSections(path, elements)) return false;
    return true;
}

}  // namespace

// Arrays are bound before the set-up, as that already checks the table against divizu. The set-up
// must in turn precede the step values, because the levels start from the base volumes it finds.
void EGMOINP(double t, double dt, int32_t& status) {
    status = 0;
    Arrays a;
    if (!bindArrays(a, status)) return CATERR(kRoutine);
    AeData& d = AE_DATA;
    AeRecord& r = AE_RECORD;
    const int32_t n = DIVIERDATA.nvol;
    if (d.setUpFirst) {
        // Cleared first: a set-up that failed is not tried again.
        d.setUpFirst = false;
        SetUp setUp(a, status);
        if (!setUp.run()) {
            // A set-up can fail without leaving a positive status, and callers judge by the sign,
            // so a failure is given 4 in that case.
            if (status <= 0) status = 4;
            return CATERR(kRoutine);
        }
    }
    // Step values: the time of the exchange and its date a little after it.
    float shifted = static_cast<float>(t + 864.0);
    std::string date(10, ' ');
    GEODAT(date, shifted, 2);
    r.datumakt = FIXEDTEXT::fit(date, 10);
    r.t = t;
    r.dt = dt;
    // The groundwater level under each grid element: from its base volume
    // up to the first volume whose head lies within it.
    for (int32_t k = 0; k < r.ngrid && static_cast<size_t>(k) < d.baseVolume.size(); ++k) {
        const size_t i = static_cast<size_t>(k);
        int32_t v = d.baseVolume[i];
        // No base volume was found for this element, so there is no column to search. Level and
        // volume are both set to 0.
        if (v < 1 || v > n) {
            d.level[i] = 0.0;
            d.levelVolume[i] = 0;
            continue;
        }
        for (int32_t steps = 0; steps <= n; ++steps) {
            const size_t at = static_cast<size_t>(v - 1);
            const double head = a.solh[at];
            const double bottom = a.divz[at];
            const double top = static_cast<double>(a.divz[at] + a.divdz[at]);
            // Written as a negation so that a head that is not a number also ends the walk here. A
            // head below the bottom is raised to it: with a volume from 10 to 12, head 9 gives
            // level 10 and head 11.5 gives 11.5, while head 13 moves on to the volume above.
            if (!(head > top)) {
                d.level[i] = std::max(head, bottom);
                d.levelVolume[i] = v;
                break;
            }
            int32_t above = 0;
            // Only positive links are followed upwards, unlike the way down, where the sign is
            // dropped.
            for (int32_t w : a.nb.group(v, 3))
                if (w > 0) {
                    above = w;
                    break;
                }
            if (above < 1 || above > n) {
                // At the top of the column the excess head counts only through pavs0 times the
                // thickness. With top 12, head 13, thickness 2 and pavs0 0.001 the level is 12 + 1
                // * 0.001 * 2 = 12.002.
                d.level[i] = top + (head - top) * a.pavs0[at] * a.divdz[at];
                d.levelVolume[i] = v;
                break;
            }
            v = above;
        }
    }
    // The base flows of the river grid elements.
    if (!a.arcegmq.empty() && r.ngridFgw >= 1)
        for (size_t i = 0; i < static_cast<size_t>(r.ngridFgw) && i < a.arcegmq.size() && i < d.baseflow.size(); ++i)
            d.baseflow[i] = a.arcegmq[i];
    // The river flow array is created if nothing else has done so, because EGMOOUT puts the
    // interflow there after the exchange. It gets one value for each of the nfe conditions, and at
    // least one.
    if (!MEMORYMOD::Binding::present(ARR::sovqabfl)) {
        int32_t index = 0;
        MEMDEF(ARR::sovqabfl, MEMORYMOD::kReal, 4, std::max(BOUNDARY_COUNTS.nfe, 1), 0, 0, 0, index, status);
        if (status > 0) return CATERR(kRoutine);
    }
}
