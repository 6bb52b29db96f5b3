// The key curves of river elements ("#schlue", "#key-cu"): READKEYC stores
// every curve of discharge, depth and overbank value in "keycq", "keycw" and
// "keyca" and links it to its river element in "geoflu".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/model_spool.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_section.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_boundary.h"
#include "subinp_grid.h"
#include "subinp_readers.h"

namespace {

constexpr std::string_view kRoutine = "readkeyc";

constexpr INPUTFIELDS::List kFields{std::to_array<FieldRequest>({{"name", kFieldText, true},
                                                                {"lupe", kFieldText, true},
                                                                {"is", kFieldInteger, true},
                                                                {"jz", kFieldInteger, true},
                                                                {"mg", kFieldInteger, true},
                                                                {"q", kFieldReal, true},
                                                                {"qexp", kFieldInteger, false},
                                                                {"w", kFieldReal, true},
                                                                {"ausufer", kFieldReal, false},
                                                                {"com", kFieldText, false}})};
constexpr int32_t kName = kFields.slot("name"), kLupe = kFields.slot("lupe"), kIs = kFields.slot("is"),
                  kJz = kFields.slot("jz"), kMg = kFields.slot("mg"), kQ = kFields.slot("q"),
                  kQexp = kFields.slot("qexp"), kW = kFields.slot("w"), kAusufer = kFields.slot("ausufer"),
                  kCom = kFields.slot("com");

struct Point {
    float q = 0.0f, w = 0.0f, a = 0.0f;
    int32_t record = 0;  // the point's row, and the start of its text
    std::string text;
};

// The key of the row read last; false when its magnifier cannot be read.
bool keyOf(std::string& key) {
    const auto& q = DBASE::REQUEST;
    int32_t k = 0;
    if (!rowMagnifier(kLupe, k)) return false;
    const char code = BOUNDARY::codeOf(k);
    key = BOUNDARY::cellName(BOUNDARY::stem(q[kName].textValue), code, q[kIs].intValue, q[kJz].intValue,
                             q[kMg].intValue);
    return true;
}

// Whether the file is a dBase table of no records (its header says so).
bool emptyTable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char header[8] = {};
    if (!in.read(header, sizeof header)) return false;
    auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(header[k])); };
    const uint32_t records = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
    return byte(0) == 3 && records == 0;
}

}  // namespace

void READKEYC(Folder, Folder, int32_t& entry, std::span<std::byte>, int32_t& status) {
    status = 0;
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    if (bc.nf == 0) return;
    // The river elements' columns: the reader works on a copy, which it
    // writes back at the end (the arrays it defines may move "geoflu").
    const int32_t geoflu = MEMNR(ARR::geoflu);
    std::vector<float> flows(6 * static_cast<size_t>(std::max(bc.nfe, 0)), 0.0f);
    MEMRDR(geoflu, flows, status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    const int32_t columns = static_cast<int32_t>(flows.size() / 6);
    BOUNDARY::NameIndex names;
    names.load(status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    const int32_t firstReach = bc.ns + bc.nw + bc.nl + 1;

    InputTable table = tableOfEntry(kRoutine, entry);
    // A table without rows gives no curve: the rivers run as without it
    // (their stage at their bed), and the input says so.
    if (emptyTable(table.path)) {
        CatValues values;
        values.a(table.name, 12);
        int32_t noteStatus = 0;
        INPWARGOESON(3487, values, noteStatus);
        return;
    }
    table.stream = true;
    INPUTFIELDS::request(table, kFields);
    TABLEOPEN(table, status);
    if (status > 0) return;
    const double rate = BOUNDARY::rateFactor();
    bool warned = false;
    int32_t warnStatus = 0;
    auto warn = [&](int32_t number, const CatValues& values = CatValues(), std::string_view field = {}) {
        INPWAR(number, values, field, warnStatus);
        warned = true;
    };
    // A warning about the point's row, naming its field.
    auto warnAt = [&](int32_t number, const Point& point, std::string_view field,
                      const CatValues& values = CatValues()) {
        PLACETABLE(INPUTPLACE().table, point.record);
        DBASE::CURRENT_RECORD = FIXEDTEXT::fit(point.text, DBASE::kMaxRecordLength);
        INPWAR(number, values, field, warnStatus);
        warned = true;
    };
    // The point of the row read last, and its discharge before the rate
    // unit is applied.
    auto pointOf = [&](double& raw) {
        const auto& q = DBASE::REQUEST;
        const int32_t e = q[kQexp].intValue;
        const float power = e == 0 ? 1.0f : std::pow(10.0f, static_cast<float>(e));
        raw = static_cast<float>(q[kQ].realValue * static_cast<double>(power));
        Point p;
        p.q = static_cast<float>(raw / rate);
        p.w = static_cast<float>(q[kW].realValue);
        p.a = q[kAusufer].realValue > 0.0 ? static_cast<float>(q[kAusufer].realValue) : 1.0f;
        p.record = INPUTPLACE().record;
        p.text = FIXEDTEXT::trimRight(std::string_view(DBASE::CURRENT_RECORD).substr(0, 100));
        return p;
    };

    std::vector<float> keycq, keycw, keyca;
    int32_t lastRiver = 0;  // the river of the curve stored last
    // The first record of the block that gave each element its curve by
    // naming it (0: none yet). A second such block is refused: the later
    // one would replace the curve without a word.
    std::vector<int32_t> namedBy(static_cast<size_t>(columns) + 1, 0);
    int32_t next = 1;
    while (next <= table.records) {
        const RowKind kind = TABLEROW(table, next++, status);
        if (status > 0) return;
        if (kind == RowKind::Rejected) warned = true;
        if (kind != RowKind::Use) continue;
        std::string key;
        if (!keyOf(key)) {
            warn(815, CatValues(), "lupe");
            continue;
        }
        double raw = 0.0;
        const Point first = pointOf(raw);
        // The boundary and the river of the curve.
        const std::string stem = key.substr(0, 3);
        int32_t x = names.find(key, 1, bc.ns);
        const bool named = x != 0;  // the block names its element itself
        const int32_t reach = names.findPrefix(stem, firstReach, bc.sum());
        bool store = true;
        bool skip = false;  // read over without any message
        if (x == 0) {
            if (MODEL_SECTION.subModel) {
                const int32_t other = names.findPrefix(stem, 1, bc.ns);
                if ((reach != 0 && reach == lastRiver) || other == 0) {
                    skip = true;
                } else {
                    // The curve goes to the first element of the river inside
                    // the model.
                    x = other;
                }
            } else {
                CatValues values;
                warn(816, boundaryPlace(values, key, MODEL_SPOOL.codeForm), "name|lupe|is|jz|mg");
                store = false;
            }
        }
        int32_t column = 0;
        if (x != 0 && !skip) {
            for (int32_t c = 1; c <= columns && column == 0; ++c)
                if (BOUNDARY::wordOf(flows[static_cast<size_t>(6 * (c - 1) + 1)]) == x) column = c;
            if (column == 0) {
                CatValues values;
                warn(814, boundaryPlace(values, key, MODEL_SPOOL.codeForm), "name|lupe|is|jz|mg");
                store = false;
            }
        }
        // The points: the rows that follow with the same key; rows that
        // cannot be used add no point.
        std::vector<Point> points;
        if (raw != 0.0) points.push_back({0.0f, 0.0f, first.a, first.record, first.text});
        points.push_back(first);
        while (next <= table.records) {
            const RowKind following = TABLEROW(table, next, status);
            if (status > 0) return;
            if (following == RowKind::Rejected) {
                warned = true;
                ++next;
                continue;
            }
            if (following == RowKind::Template) {
                ++next;
                continue;
            }
            std::string nextKey;
            if (!keyOf(nextKey)) {
                warn(815, CatValues(), "lupe");
                ++next;
                continue;
            }
            if (nextKey != key) break;
            ++next;
            double ignored = 0.0;
            points.push_back(pointOf(ignored));
        }
        if (skip) continue;
        const int32_t n = static_cast<int32_t>(points.size());
        if (n < 2) {
            CatValues values;
            values.i(n);
            warn(530, values);
            continue;
        }
        for (size_t i = 1; i < points.size(); ++i) {
            const Point& a = points[i - 1];
            const Point& b = points[i];
            if (!(b.q > a.q)) {
                warnAt(817, b, "q");
            } else if (b.w < a.w) {
                warnAt(818, b, "w");
            } else if (b.a < a.a) {
                warnAt(819, b, "ausufer");
            }
        }
        if (!store) continue;
        if (named && namedBy[static_cast<size_t>(column)] != 0) {
            warnAt(3450, first, "name", CatValues().a(key, 12).i(namedBy[static_cast<size_t>(column)]));
            continue;
        }
        if (named) namedBy[static_cast<size_t>(column)] = first.record;
        const size_t at = static_cast<size_t>(6 * (column - 1));
        flows[at + 2] = BOUNDARY::realWord(n);
        flows[at + 3] = BOUNDARY::realWord(static_cast<int32_t>(keycq.size()) + 1);
        for (const Point& p : points) {
            keycq.push_back(p.q);
            keycw.push_back(p.w);
            keyca.push_back(p.a);
        }
        lastRiver = reach;
    }
    TABLECLOSE(table, status);
    if (status > 0) return;
    for (const auto& [name, values] : {std::pair<const char*, const std::vector<float>*>{ARR::keycq, &keycq},
                                       {ARR::keycw, &keycw},
                                       {ARR::keyca, &keyca}}) {
        if (!values->empty()) BOUNDARY::defineReals(name, *values, status);
        if (status > 0) break;
    }
    if (status <= 0) MEMWTR(geoflu, flows, status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    status = warned ? -1 : 0;
}
