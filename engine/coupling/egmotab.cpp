// The ArcEGMO coupling table: PREFegmo.dbf with its polygon shapefile, and
// the river-network ids of ArcEGMO's river segment table.
#include "egmotab.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ae_data.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "engine/modelbuild/divier_data.h"
#include "egmo_common.h"
#include "foundation/dbase/dbwiden.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "shape.h"
#include "foundation/base/utilit90.h"

namespace {

// Writes one table record and one rectangle for each model volume that has a ground level, then
// goes through the finished table again to enter river section ids. While writing, the searches
// link volumes to river elements or lakes and note the coupled length of each element. Those
// lengths are summed by river, used to share out the segments of a second table, and the resulting
// ids are put in by finalPass. The order is fixed, since each stage reads what the one before left
// in the members of TableWriter. Without boundary conditions the work ends after the first pass.
constexpr std::string_view kRoutine = "egmotab";
// Ground levels above this mark a volume that has one.
constexpr float kDefinedGround = -5e37f;
// Reaching either limit is reported like an unreadable segment table; nothing is cut off silently.
constexpr int32_t kMostSegments = 5000;
constexpr int32_t kMostLakes = 250;

// The fields of the coupling table, in record order.
struct Field {
    // One column of the table. The order of the entries matters twice: run() joins the record text
    // in this order, and the field numbers it passes to numbers_ are the positions in this list,
    // from 0 for GRID_ID to 16 for LAENGE.
    const char* name;
    char type;
    int32_t width;
    int32_t decimals;
};
constexpr Field kFields[] = {
    {"GRID_ID", 'N', 6, 0}, {"AREA", 'N', 10, 3},  {"LUPE", 'C', 1, 0},   {"IS", 'N', 3, 0},
    {"JZ", 'N', 3, 0},      {"MG", 'N', 2, 0},     {"INDEX", 'N', 6, 0},  {"X", 'N', 10, 2},
    {"Y", 'N', 10, 2},      {"GRID_TYPE", 'N', 2, 0}, {"GOK", 'N', 6, 2}, {"GWH", 'N', 6, 2},
    {"RBNAM1", 'C', 3, 0},  {"RBNAM2", 'C', 3, 0}, {"RBNUM1", 'N', 5, 0}, {"RBNUM2", 'N', 5, 0},
    {"LAENGE", 'N', 5, 0},  {"FGWID", 'N', 5, 0},  {"RAND", 'N', 5, 0},   {"K", 'N', 8, 2},
    {"FAKTOR", 'N', 5, 2},  {"TGID", 'N', 5, 0},   {"MGRAND", 'N', 2, 0}, {"INFO", 'C', 25, 0},
};
// A 32-byte head, 32 bytes for each of the 24 fields and one closing byte. The 24 must be changed
// together with kFields, because headerBlock writes one descriptor for each entry into a block of
// this size.
constexpr int32_t kHeaderLength = 32 + 32 * 24 + 1;  // 801

// Low byte first, as the dBASE header wants it: 801 is stored as 0x21, 0x03.
void put16(std::vector<unsigned char>& bytes, size_t at, int32_t value) {
    bytes[at] = static_cast<unsigned char>(value & 0xFF);
    bytes[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

// The fixed header block of the table (801 bytes and the end mark).
std::vector<unsigned char> headerBlock() {
    std::vector<unsigned char> h(kHeaderLength + 1, 0);
    h[0] = 0x03;
    h[1] = 0x6E;
    h[2] = 0x02;
    h[3] = 0x02;
    put16(h, 8, kHeaderLength);
    // Starts at 1 for the deletion flag in front of each record; the field widths add up to 141.
    int32_t length = 1;
    for (const Field& f : kFields) length += f.width;
    put16(h, 10, length);  // 142
    h[29] = 0x10;
    h[30] = 0x61;
    h[31] = 0x05;
    // The position is stored in a single byte. The last field, INFO, starts at 118, so the layout
    // still fits, but fields that start beyond 255 would not.
    int32_t position = 2;  // behind the deletion flag
    for (size_t i = 0; i < std::size(kFields); ++i) {
        const Field& f = kFields[i];
        const size_t d = 32 + 32 * i;
        // The name is copied without an end mark; the zeros the block was filled with close it.
        std::memcpy(&h[d], f.name, std::strlen(f.name));
        h[d + 11] = static_cast<unsigned char>(f.type);
        h[d + 12] = static_cast<unsigned char>(position);
        h[d + 13] = 0x07;
        h[d + 14] = 0xAF;
        h[d + 15] = 0x13;
        h[d + 16] = static_cast<unsigned char>(f.width);
        h[d + 17] = static_cast<unsigned char>(f.decimals);
        h[d + 20] = 0x01;
        position += f.width;
    }
    h[kHeaderLength - 1] = 0x0D;
    h[kHeaderLength] = 0x1A;
    return h;
}

// The index of a field of the layout.
constexpr int32_t fieldIndex(std::string_view name) {
    // Can be evaluated at compile time: "FGWID" gives 17. The comparison respects upper and lower
    // case, and an unknown name gives -1.
    for (size_t f = 0; f < std::size(kFields); ++f)
        if (name == kFields[f].name) return static_cast<int32_t>(f);
    return -1;
}

// The river segments ('f') and lakes ('s') of ArcEGMO's river segment table.
struct Segment {
    // Matched with the first three characters of a boundary condition's name. Rivers whose names
    // agree in these three characters therefore share their segments.
    std::string code;  // first three characters of the name
    int32_t id = 0;
    // Also serves as a mark while ids are shared out: a segment that is used up gets -2000 and is
    // no longer chosen.
    double bed = 0.0;
    double length = 0.0;
};

// The values a volume's record takes from the coupling search.
struct Links {
    // Positive for a river element and negative for a lake. The names start as three blanks
    // because they go into the record as they are and must fill their columns.
    int32_t number[2] = {0, 0};
    std::string name[2] = {"   ", "   "};
    int32_t found = 0;  // river elements found (0 to 2)
    int32_t length = 0;
};

class TableWriter {
  public:
    explicit TableWriter(int32_t& status) : status_(status) {}
    void run();

  private:
    bool bindArrays();
    std::string boundaryName(int32_t j);
    void searchSlots(int32_t volume, Links& links);
    bool searchWaters(int32_t volume, Links& links);
    bool readSegments(const std::string& path, std::vector<Segment>& rivers, std::vector<Segment>& lakes);
    void assignIds(std::vector<Segment>& rivers);
    bool finalPass(const std::string& path, const std::vector<Segment>& lakes);
    // The complete table widened for the numbers kept; false after OUTPUT 30.
    bool widened(const std::string& path);

    int32_t& status_;
    std::span<const int32_t> divizu_, rgvrkl_, georbg_, bgvnrb_, bgvinl_;
    std::span<const float> pavgelo_, pavha_, geoflu_;
    EGMO::Neighbours nb_;
    int32_t slots_ = 0, words_ = 0;
    bool conditions_ = false;
    // Set by searchSlots for each element it finds and read by run() straight afterwards. With two
    // elements found, the second one decides.
    int32_t riverType_ = 2;
    std::vector<float> elementLength_, riverLength_;
    // The numbers of the table's records that need a wider field than the
    // layout's: ArcEGMO reads the table by its header, so the field is
    // widened once the table is complete.
    DBASE::TableNumbers numbers_;
    std::vector<int32_t> fgwId_;
    // Points into the list of river segments held by run(), so that list must not grow or be
    // reordered while ids are being shared out.
    const Segment* lastChosen_ = nullptr;
};

// Only the first failure is kept in the shared status, and some text is returned in every case.
// Callers therefore have to look at status_ after their search.
std::string TableWriter::boundaryName(int32_t j) {
    std::string name(12, ' ');  // the read fills the text as long as it is
    int32_t s = 0;
    MEMRC1(MEMORYMOD::required(ARR::georbn, s), name, j, j, s);
    if (s > 0 && status_ <= 0) status_ = s;
    return FIXEDTEXT::fit(name, 12);
}

// The river elements among the boundary conditions of a volume's slots.
void TableWriter::searchSlots(int32_t volume, Links& links) {
    const int32_t ns = BOUNDARY_COUNTS.ns;
    for (int32_t s = 0; s < slots_ && links.found < 2; ++s) {
        // The slots of one volume stand together: with 3 slots, slot 1 of volume 5 is at 1 + 3 * 4
        // = 13.
        const size_t at = static_cast<size_t>(s) + static_cast<size_t>(slots_) * static_cast<size_t>(volume - 1);
        if (at >= rgvrkl_.size()) return;
        const int32_t j = rgvrkl_[at];
        if (j < 1 || j > ns) continue;
        const size_t record = static_cast<size_t>(words_) * static_cast<size_t>(j - 1);
        if (record + 3 >= georbg_.size() || georbg_[record] != 9) continue;
        links.number[links.found] = j;
        links.name[links.found] = boundaryName(j).substr(0, 3);
        riverType_ = georbg_[record + 3] == 0 ? 2 : 5;
        // Only the first element found supplies the length; run() later notes it for both.
        if (links.found == 0) {
            // The river length of the element, rounded to whole metres.
            for (size_t e = 0; 6 * e + 4 < geoflu_.size(); ++e) {
                int32_t condition = 0;
                // Each element has six words in geoflu, and some of them are integers kept in a
                // float array. Copying the bytes gets the number back, where a conversion of the
                // float value would not.
                std::memcpy(&condition, &geoflu_[6 * e + 1], sizeof condition);
                if (condition == j) {
                    // Adding a half before cutting off the decimals rounds to the nearest metre:
                    // 12.6 becomes 13.1 and then 13.
                    links.length = static_cast<int32_t>(geoflu_[6 * e + 4] + 0.5f);
                    break;
                }
            }
        }
        ++links.found;
    }
}

// The first water that has an element in the column of the volume's cell.
bool TableWriter::searchWaters(int32_t volume, Links& links) {
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    const EGMO::Cell cell = EGMO::cellOf(divizu_[static_cast<size_t>(volume - 1)]);
    // The volume lists of all waters stand one behind the other, those of the first nw conditions
    // in front. With nw = 1 and the counts 3, 2, 4, the first lake's list starts at 3 and the
    // second's at 5. Negative counts are taken as 0.
    size_t first = 0;
    for (int32_t w = 1; w <= c.nw && static_cast<size_t>(w - 1) < bgvnrb_.size(); ++w)
        first += static_cast<size_t>(std::max(bgvnrb_[static_cast<size_t>(w - 1)], 0));
    for (int32_t w = 1; w <= c.nl; ++w) {
        const size_t countAt = static_cast<size_t>(c.nw + w - 1);
        const int32_t count = countAt < bgvnrb_.size() ? std::max(bgvnrb_[countAt], 0) : 0;
        for (int32_t e = 0; e < count; ++e) {
            const size_t at = first + static_cast<size_t>(e);
            if (at >= bgvinl_.size()) break;
            const int32_t v = bgvinl_[at];
            if (v < 1 || static_cast<size_t>(v) > divizu_.size()) continue;
            const EGMO::Cell other = EGMO::cellOf(divizu_[static_cast<size_t>(v - 1)]);
            // The layer is left out on purpose of the test: a lake element at any depth in the
            // same column makes the link.
            if (other.magnifier == cell.magnifier && other.column == cell.column && other.row == cell.row) {
                // The minus sign marks a lake. run() turns it into type 3, and the set-up derives
                // the name number from it.
                links.number[0] = -w;
                links.name[0] = boundaryName(c.ns + c.nw + w).substr(0, 3);
                return true;
            }
        }
        first += static_cast<size_t>(count);
    }
    return false;
}

bool TableWriter::bindArrays() {
    MEMORYMOD::Binding bind(status_);
    divizu_ = bind.view<const int32_t>(ARR::divizu);
    nb_.divindst = bind.view<const int32_t>(ARR::divindst);
    nb_.divindex = bind.view<const int32_t>(ARR::divindex);
    pavgelo_ = bind.view<const float>(ARR::pavgelo);
    pavha_ = bind.view<const float>(ARR::pavha);
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    // If this is false the river arrays stay unbound, run() does no searches and stops before the
    // segment table is read.
    conditions_ = c.ns > 0 && MEMORYMOD::Binding::present(ARR::rgvrkl);
    if (conditions_) {
        rgvrkl_ = bind.view<const int32_t>(ARR::rgvrkl);
        georbg_ = bind.view<const int32_t>(ARR::georbg);
        slots_ = bind.extents(ARR::rgvrkl)[0];
        words_ = bind.extents(ARR::georbg)[0];
        geoflu_ = bind.optional<const float>(ARR::geoflu);
        bgvnrb_ = bind.optional<const int32_t>(ARR::bgvnrb);
        bgvinl_ = bind.optional<const int32_t>(ARR::bgvinl);
    }
    const int32_t n = DIVIERDATA.nvol;
    if (!bind.eachHolds(n, {ARR::divizu, ARR::pavgelo, ARR::pavha})) return false;
    if (!bind.holds(ARR::divindst, nb_.divindst, int64_t{8} * n)) return false;
    if (conditions_ && !bind.holds(ARR::rgvrkl, rgvrkl_, int64_t{slots_} * n)) return false;
    if (conditions_ && !bind.holdsIfBound(ARR::geoflu, geoflu_, int64_t{6} * c.nfe)) return false;
    const auto geometry = static_cast<size_t>(n);
    const DivierData& d = DIVIERDATA;
    // The geometry comes from DIVIERDATA rather than the work area, so its lengths are tested
    // separately, before the loops index it by volume.
    if (d.xfv.size() < geometry || d.yfv.size() < geometry || d.dxfv.size() < geometry || d.dyfv.size() < geometry)
        return bind.keep(1);
    return bind.ok();
}

// Collects rivers and lakes in separate lists, in table order. Opening errors are passed on as
// they are, while missing fields and bad records close the table first and then report.
bool TableWriter::readSegments(const std::string& path, std::vector<Segment>& rivers, std::vector<Segment>& lakes) {
    DBASE::DBOPEN(path, status_);
    if (status_ > 0) return false;
    auto closeTable = [] {
        int32_t s = 0;
        if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(s);
    };
    // Tested before the first record is read; the message names the first field that is missing.
    for (const char* field : {"randbed", "name", "fgwid", "sohlhoehe", "length"}) {
        if (DBASE::DBFIELDL(field) == 0) {
            closeTable();
            CatValues values;
            values.a(field, 12).a(path, 64);
            CATMESS("SOVIER", 210, values, status_);
            if (status_ <= 0) status_ = 4;
            return false;
        }
    }
    auto unreadable = [&]() {
        closeTable();
        EGMO::pathMessage("OUTPUT", 20, path, status_);
        return false;
    };
    std::string text;
    bool end = false;
    while (!end) {
        DBASE::DBREADL(text, end, status_);
        if (status_ > 0) return false;
        if (text.empty() && end) break;
        std::string kind, name;
        int32_t f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0;
        Segment s;
        DBASE::DBASCI(text, "randbed", kind, f1);
        const char k = kind.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(kind[0])));
        // Only the first letter counts, in either case. Records of other kinds are skipped before
        // their remaining fields are read, so faults there do no harm.
        if (k != 'f' && k != 's') continue;
        DBASE::DBASCI(text, "name", name, f2);
        DBASE::DBINT(text, "fgwid", s.id, f3);
        DBASE::DBREA8(text, "sohlhoehe", s.bed, f4);
        DBASE::DBREA8(text, "length", s.length, f5);
        // A river segment needs all five fields. A lake is used for its name and id alone, so a
        // bad bed level or length is accepted there.
        if (k == 'f' && (f1 | f2 | f3 | f4 | f5) != 0) return unreadable();
        if (k == 's' && (f1 | f2 | f3) != 0) return unreadable();
        s.code = FIXEDTEXT::fit(name, 3);
        std::vector<Segment>& list = k == 'f' ? rivers : lakes;
        if (static_cast<int32_t>(list.size()) >= (k == 'f' ? kMostSegments : kMostLakes)) return unreadable();
        list.push_back(s);
    }
    closeTable();
    return true;
}

// The FGW id of every river element: the segments of the river's name are
// shared out over its coupled elements, highest bed first.
void TableWriter::assignIds(std::vector<Segment>& rivers) {
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    fgwId_.assign(static_cast<size_t>(c.nfe), 0);
    auto word = [&](size_t e, size_t w) {
        int32_t value = 0;
        std::memcpy(&value, &geoflu_[6 * e + w], sizeof value);
        return value;
    };
    size_t e = 0;
    const size_t elements = std::min(static_cast<size_t>(c.nfe), geoflu_.size() / 6);
    for (int32_t u = 1; u <= c.nf && e < elements; ++u) {
        const size_t begin = e;
        while (e < elements && (u == c.nf || word(e, 0) == u)) ++e;
        if (e == begin) continue;
        const std::string code = boundaryName(word(begin, 1)).substr(0, 3);
        double total = 0.0;
        for (const Segment& s : rivers)
            if (s.code == code) total += s.length;
        // Without any segment length for this name there is nothing to share out, and the division
        // below would be by zero.
        if (total <= 0.0) continue;
        // Stretches the segments so that together they match the coupled length. Segments of 300
        // and 100 against 200 coupled metres get the factor 0.5 and become 150 and 50.
        const double scale = static_cast<double>(riverLength_[static_cast<size_t>(u - 1)]) / total;
        for (Segment& s : rivers)
            if (s.code == code) s.length *= scale;
        for (size_t k = begin; k < e; ++k) {
            const float length = elementLength_[k];
            // An element without a length was not linked to any written record and keeps id 0.
            if (length <= 0.0f) continue;
            Segment* chosen = nullptr;
            // Of the segments not yet used up, the one with the highest bed is taken; with equal
            // beds the earlier one stays.
            for (Segment& s : rivers)
                if (s.code == code && s.bed > -1000.0 && (chosen == nullptr || s.bed > chosen->bed)) chosen = &s;
            if (chosen == nullptr) chosen = const_cast<Segment*>(lastChosen_);
            if (chosen == nullptr) continue;
            lastChosen_ = chosen;
            chosen->length -= length;
            // A segment is finished once less than half an element's length is left. With 150 and
            // 50 metres and elements of 50, the first segment serves three elements and has 0
            // left, which is below 25, so the fourth element gets the second segment.
            if (chosen->length < 0.5 * length) chosen->bed = -2000.0;
            fgwId_[k] = chosen->id;
        }
    }
}

// Changes the type and id of records in place. Types 0 and 1 are left as they are, and a lake
// record also stays unchanged if no lake in the segment table has its name.
bool TableWriter::finalPass(const std::string& path, const std::vector<Segment>& lakes) {
    DBASE::DBOPEN(path, status_);
    if (status_ > 0) return false;
    // Positions count from 1, hence the subtraction of 1 wherever they index the text.
    const int32_t typeAt = DBASE::DBPOSITION("grid_type"), idAt = DBASE::DBPOSITION("fgwid");
    const int32_t nameAt = DBASE::DBPOSITION("rbnam1");
    constexpr int32_t idField = fieldIndex("FGWID");
    const int32_t idWidth = DBASE::DBFIELDL("fgwid");
    std::string text;
    bool end = false;
    int64_t record = 0;
    // This first call hands over no change and just fetches a record. In the loop each call passes
    // back the record handled, with its mark, and fetches the next.
    DBASE::DBUPDATL(text, false, end, status_);
    for (; !end && status_ == 0; ++record) {
        bool changed = false;
        const std::string type = text.substr(static_cast<size_t>(typeAt - 1), 2);
        auto putId = [&](int32_t id) {
            // The replacement covers exactly the width of the field, so the columns behind it do
            // not move. An id too wide for it is remembered under the 0-based record number for
            // the widening at the end.
            text.replace(static_cast<size_t>(idAt - 1), static_cast<size_t>(idWidth),
                         numbers_.integer(id, idWidth, record, idField));
            changed = true;
        };
        // Takes the record back to a plain area element, for one that was linked while writing but
        // has no usable id.
        auto areaOnly = [&]() {
            text.replace(static_cast<size_t>(typeAt - 1), 2, " 1");
            changed = true;
        };
        if (type == " 2" || type == " 4" || type == " 5" || type == " 6") {
            int32_t first = 0, second = 0, f1 = 0, f2 = 0;
            DBASE::DBINT(text, "rbnum1", first, f1);
            DBASE::DBINT(text, "rbnum2", second, f2);
            auto idOf = [&](int32_t element) {
                return element >= 1 && element <= static_cast<int32_t>(fgwId_.size())
                           ? fgwId_[static_cast<size_t>(element - 1)]
                           : 0;
            };
            int32_t id = 0;
            // The first element's id has priority; the second is asked only if the first has none.
            if (f1 == 0 && first >= 1) {
                id = idOf(first);
                if (id == 0 && f2 == 0 && second >= 1) id = idOf(second);
            }
            if (id >= 1)
                putId(id);
            else
                areaOnly();
        } else if (type == " 3") {
            const std::string code = text.substr(static_cast<size_t>(nameAt - 1), 3);
            // The first lake with the same three characters decides, even if its id is below 1.
            for (const Segment& lake : lakes) {
                if (lake.code != code) continue;
                if (lake.id >= 1)
                    putId(lake.id);
                else
                    areaOnly();
                break;
            }
        }
        DBASE::DBUPDATL(text, changed, end, status_);
    }
    int32_t s = 0;
    if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(s);
    // An error in closing is reported only if nothing failed before it. The widening then follows
    // on the closed table.
    if (status_ <= 0 && s > 0) status_ = s;
    return status_ <= 0 && widened(path);
}

bool TableWriter::widened(const std::string& path) {
    if (numbers_.widen(path) == 0) return true;
    EGMO::pathMessage("OUTPUT", 30, path, status_);
    return false;
}

void TableWriter::run() {
    status_ = 0;
    // Common way out for errors at any stage. It closes the table if it is still open, resets the
    // shapefile writer for a later run and makes sure that the caller sees a positive status.
    auto fail = [&]() {
        int32_t s = 0;
        if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(s);
        SHAPEFILE::resetArcWriter();
        if (status_ <= 0) status_ = 4;
        CATERR(kRoutine);
    };
    if (!bindArrays()) return fail();
    const DivierData& d = DIVIERDATA;
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    const int32_t n = d.nvol;
    const int32_t nsch = RUN.arcegmoSwitch;

    // 1. The box of the written volumes and their number.
    int32_t written = 0;
    // Starts turned inside out, so the first volume sets all four sides. The box must be complete
    // before the shapefile is opened, because it is passed with the opening call.
    std::array<double, 2> bx{1e38, -1e38}, by{1e38, -1e38};
    for (int32_t v = 0; v < n; ++v) {
        if (!(pavgelo_[static_cast<size_t>(v)] > kDefinedGround)) continue;
        ++written;
        const double hx = d.dxfv[static_cast<size_t>(v)] / 2.0, hy = d.dyfv[static_cast<size_t>(v)] / 2.0;
        bx[0] = std::min(bx[0], d.xfv[static_cast<size_t>(v)] - hx);
        bx[1] = std::max(bx[1], d.xfv[static_cast<size_t>(v)] + hx);
        by[0] = std::min(by[0], d.yfv[static_cast<size_t>(v)] - hy);
        by[1] = std::max(by[1], d.yfv[static_cast<size_t>(v)] + hy);
    }
    elementLength_.assign(static_cast<size_t>(std::max(c.nfe, 1)), 0.0f);
    riverLength_.assign(static_cast<size_t>(std::max(c.nf, 1)), 0.0f);

    // 2. Paths.
    const std::string folder = EGMO::outputFolder(status_);
    if (status_ > 0) return fail();
    const std::string sep(1, INSTALL.pathSeparator);
    const std::string prefix = EGMO::projectPrefix();
    const std::string table = folder + "input" + sep + prefix + "egmo.dbf";
    const std::string segments = folder + "input" + sep + prefix + "fgw.dbf";

    // 3. The table and the shapefile.
    const bool wide = RUN.magnifierMode == MagnifierMode::Wide;
    const std::vector<unsigned char> header = headerBlock();
    DBASE::DBOPENI(header, static_cast<int32_t>(header.size()), table, wide ? 1 : 0, status_);
    if (status_ > 0) return fail();
    const std::string shp = table.substr(0, table.size() - 3) + "shp";
    const std::string caption = "Write " + shp;
    GEOWORK(caption, 0.0f);
    SHAPEFILE::ARCWRIT(shp, 1, 5, bx, by, 0, 0, status_);
    if (status_ > 0) return fail();

    // 4. One record and one polygon per volume with a ground level.
    static constexpr std::string_view kCodes = " 123456789abcdefghijklmnopqrstuv";
    // Records are written one behind, because the last one must be handed over with its own mark,
    // 3, and the loop cannot tell which volume will be the last.
    std::string pending;
    int32_t handed = 0, gridId = 0;
    for (int32_t v = 1; v <= n; ++v) {
        const size_t i = static_cast<size_t>(v - 1);
        if (!(pavgelo_[i] > kDefinedGround)) continue;
        // Counts only volumes with a ground level, so grid ids have no gaps and agree with the
        // order of the records and polygons. The volume number itself goes into the field INDEX.
        ++gridId;
        const EGMO::Cell cell = EGMO::cellOf(divizu_[i]);
        const double x = d.xfv[i], y = d.yfv[i];
        const float dx = d.dxfv[i], dy = d.dyfv[i];
        Links links;
        int32_t type = 0;
        const int32_t inside = EGMOINNEN(x, y, dx, dy);
        if (inside == -1) {
            EGMO::pathMessage("INPUT", 20, "arcegmo.bln", status_);
            return fail();
        }
        const auto below = nb_.group(v, 6);
        if (inside == 1) {
            type = 1;
            if (conditions_) {
                // The volume's own conditions come first, then those of the volumes below it.
                // Lakes are looked for only when no river element was found, so a river always
                // wins over a lake.
                searchSlots(v, links);
                for (int32_t w : below) {
                    if (links.found >= 2) break;
                    if (w != 0) searchSlots(std::abs(w), links);
                }
                if (links.found == 0 && !searchWaters(v, links)) {
                    for (int32_t w : below)
                        if (w != 0 && searchWaters(std::abs(w), links)) break;
                }
                if (status_ > 0) return fail();
            }
        }
        // A river or lake link decides before the depth does, so a linked volume keeps its type
        // even below the coupled layers. The depth test matches the one the set-up uses for its
        // base volumes.
        if (links.number[0] > 0) {
            type = riverType_;
        } else if (links.number[0] < 0) {
            type = 3;
        } else if (cell.magnifier >= 1 && cell.magnifier <= kMagnifierRecords &&
                   MAGNIFIERS.record[static_cast<size_t>(cell.magnifier)].k1 != 1) {
            type = 0;
        } else if (cell.layer > nsch) {
            type = 0;
        }
        // The numbers by the one rule of a number in a field: fewer
        // decimals where a field is too narrow for them, and where it is
        // too narrow even without them kept for the widening of the table.
        const int64_t r = gridId - 1;
        DBASE::TableNumbers& t = numbers_;
        std::string record = t.integer(gridId, 6, r, 0) + t.fixed(static_cast<double>(dx * dy), 10, 3, r, 1);
        if (wide)
            record += t.integer(cell.magnifier, 2, r, 2);
        else
            record += cell.magnifier >= 0 && cell.magnifier < static_cast<int32_t>(kCodes.size())
                          ? kCodes[static_cast<size_t>(cell.magnifier)]
                          : '*';
        // The numbers at the end of the calls are field positions in kFields and must move with
        // it, since a number too wide for its column is remembered under its position. The text
        // ends after LAENGE; FGWID is entered by finalPass.
        record += t.integer(cell.column, 3, r, 3) + t.integer(cell.row, 3, r, 4) + t.integer(cell.layer, 2, r, 5) +
                  t.integer(v, 6, r, 6) + t.fixed(x, 10, 2, r, 7) + t.fixed(y, 10, 2, r, 8) +
                  t.integer(type, 2, r, 9) + t.fixed(pavgelo_[i], 6, 2, r, 10) + t.fixed(pavha_[i], 6, 2, r, 11) +
                  links.name[0] + links.name[1] + t.integer(links.number[0], 5, r, 14) +
                  t.integer(links.number[1], 5, r, 15) + t.integer(links.length, 5, r, 16);
        // Both linked elements take the same length. If several volumes link to one element, the
        // last one written counts.
        if (links.length > 0) {
            for (int32_t k : links.number)
                if (k >= 1 && k <= c.nfe) elementLength_[static_cast<size_t>(k - 1)] = static_cast<float>(links.length);
        }
        if (!pending.empty()) {
            DBASE::DBWRITS(handed == 0 ? 1 : 2, pending, status_);
            if (status_ > 0) return fail();
            ++handed;
        }
        pending = record;
        const double x0 = x - dx / 2.0, x1 = x + dx / 2.0, y0 = y - dy / 2.0, y1 = y + dy / 2.0;
        // Runs clockwise from the lower left corner, as shapefiles want an outer ring, and repeats
        // the first point to close it. With x = 100 and dx = 20 the sides are at 90 and 110.
        const double ringX[5] = {x0, x0, x1, x1, x0}, ringY[5] = {y0, y1, y1, y0, y0};
        GEOWORK(caption, static_cast<float>(gridId * 100.0 / std::max(written, 1) + 0.1));
        SHAPEFILE::ARCWRIT(shp, 2, 5, ringX, ringY, 5, 0, status_);
        if (status_ > 0) return fail();
    }
    if (!pending.empty()) {
        DBASE::DBWRITS(3, pending, status_);
        if (status_ > 0 || !widened(table)) return fail();
    } else {
        // No volume: the table is given up, as nothing could be coupled.
        int32_t s = 0;
        DBASE::DBCLOS(s);
    }

    // 5. The shapefile is finished.
    GEOWORK(caption, 100.0f);
    SHAPEFILE::ARCWRIT(shp, 3, 5, {}, {}, 0, written, status_);
    if (status_ > 0) return fail();
    EGMO::pathInformation("OUTPUT", 50, shp, status_);
    if (status_ > 0) return fail();
    status_ = 0;

    // 6. Without boundary conditions there are no river ids to fill.
    AE_DATA.tableCompleted = false;
    if (!conditions_) return;

    // 7. The coupled length of each river.
    {
        size_t e = 0;
        const size_t elements = std::min(static_cast<size_t>(c.nfe), geoflu_.size() / 6);
        for (int32_t u = 1; u <= c.nf; ++u) {
            float sum = 0.0f;
            // e is not reset between rivers, so each element is added to exactly one sum.
            while (e < elements) {
                int32_t river = 0;
                std::memcpy(&river, &geoflu_[6 * e], sizeof river);
                if (u != c.nf && river != u) break;
                sum += elementLength_[e];
                ++e;
            }
            riverLength_[static_cast<size_t>(u - 1)] = sum;
        }
    }

    // 8. - 10.
    std::vector<Segment> rivers, lakes;
    if (!readSegments(segments, rivers, lakes)) return fail();
    // Needs the sums from the walk above and must come before finalPass, which looks up the ids by
    // element number.
    assignIds(rivers);
    if (status_ > 0) return fail();
    if (!finalPass(table, lakes)) return fail();
    AE_DATA.tableCompleted = true;
}

}  // namespace

void EGMOTAB(int32_t& status) {
    TableWriter(status).run();
}
