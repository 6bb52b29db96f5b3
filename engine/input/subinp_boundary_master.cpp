// The master data of the boundary table ("#rast-d", second reading):
// READRAS writes one boundary record per boundary (a column of "georbg"),
// the filter elements of the wells ("geobrb", "geobkf", "geobfl", "geobso",
// "geopin"), the river elements ("geoflu"), the contacts of the waters (the
// water coupling list) with their balance classes ("geobilgn"), and the
// coordinates of single conditions and wells.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "foundation/register/arrays.h"
#include "boundary_coordinates.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/tables/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/tables/geoutil.h"
#include "input_walk.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_boundary.h"
#include "subinp_grid.h"
#include "subinp_readers.h"
#include "water_couplings.h"
#include "well_geometry.h"

namespace {

constexpr std::string_view kRoutine = "readras";
constexpr int32_t kSlots = 1000;  // filter element slots per well
constexpr float kBig = 1e38f;
constexpr int32_t kMaxClasses = 999;  // balance classes (the class is a code's last three digits)

// Request slots of the table's fields.
enum Slot : int32_t {
    kName = 1,
    kLupe,
    kIs,
    kJz,
    kMg,
    kArt,
    kSteu,
    kZeit,
    kQmin,
    kQmine,
    kQmax,
    kQmaxe,
    kHmin,
    kHmax,
    kLa,
    kKfk,
    kKek,
    kDr,
    kFl,
    kSohle,
    kBilg,
    kX,
    kY,
    kNameExt,
    kCom
};

const DBASE::Request& field(Slot s) {
    return DBASE::REQUEST[static_cast<size_t>(s)];
}
char letter(Slot s) {
    const std::string& t = field(s).textValue;
    return t.empty() ? ' ' : t[0];
}

// Layers of grid k.
int32_t layersOf(int32_t k) {
    int32_t m = 0, n = 0, l = 0;
    gridSize(k, m, n, l);
    return l;
}

int32_t nearest(double value) {
    return static_cast<int32_t>(std::lround(value));
}

// Two 16-bit integers in one word, the first in the low half.
float packTenths(int32_t low, int32_t high) {
    const uint32_t bits = (static_cast<uint32_t>(low) & 0xFFFFu) | (static_cast<uint32_t>(high) << 16);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Sorts the balance classes ascending by their bytes (a selection sort, the
// first of equal names winning) and renumbers the class part of every
// coupling code with the exchanges.
void INPBSOR(std::vector<std::string>& classes, int32_t count) {
    WaterCouplingList& w = WATER_COUPLINGS;
    for (int32_t i = 1; i <= count; ++i) {
        int32_t c = i;
        for (int32_t k = i + 1; k <= count; ++k)
            if (classes[static_cast<size_t>(k - 1)] < classes[static_cast<size_t>(c - 1)]) c = k;
        if (c == i) continue;
        std::swap(classes[static_cast<size_t>(i - 1)], classes[static_cast<size_t>(c - 1)]);
        for (int32_t& code : w.code) {
            const int32_t part = code % 1000;
            if (part == c) {
                code += i - c;
            } else if (part == i) {
                code += c - i;
            }
        }
    }
}

// The two count lines of a failed check, list-directed on the console and
// with the count left-adjusted in the protocol.
void countLines(std::string_view firstLabel, int32_t first, std::string_view secondLabel, int32_t second,
                std::string_view what) {
    for (const auto& [label, n] :
         {std::pair<std::string_view, int32_t>{firstLabel, first}, {secondLabel, second}}) {
        std::string number = std::to_string(n);
        CONSOLE::writeFree(" " + std::string(label) +
                           std::string(12 - std::min<size_t>(number.size(), 12), ' ') + number +
                           std::string(what));
        CATLIN(std::string(label) + number + std::string(what));
    }
}

}  // namespace

void READRAS(Folder, Folder, int32_t& entry, std::span<char> names, std::span<float> t1, std::span<float> t2,
             std::span<float> t3, std::span<float> t4, std::span<int32_t> t5, int32_t& status) {
    status = 0;
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const int32_t nbound = bc.sum();
    const int32_t words = BOUNDARY::recordWords();
    const bool window = MODEL_SECTION.subModel;
    bool warned = false;
    int32_t warnStatus = 0;
    auto warn = [&](int32_t number, const CatValues& values = CatValues()) {
        INPWAR(number, values, warnStatus);
        warned = true;
    };
    auto nameValue = [](std::string_view name) {
        CatValues values;
        values.a(name, 12);
        return values;
    };

    // 1. The boundary records with their start values, the element tables,
    //    the names.
    int32_t georbg = 0;
    if (nbound >= 1) {
        MEMDEF(ARR::georbg, 3, 4, words, nbound, 0, 0, georbg, status);
        if (status > 0) {
            CATERR(kRoutine);
            return;
        }
    }
    std::vector<int32_t> initial(static_cast<size_t>(words), 0);
    initial[0] = -1;
    initial[2] = 1;
    for (int32_t w : {6, 7, 9, 12, 13, 14}) initial[static_cast<size_t>(w - 1)] = BOUNDARY::wordOf(kNoValue);
    for (int32_t w : {8, 10}) initial[static_cast<size_t>(w - 1)] = BOUNDARY::wordOf(kBig);
    initial[10] = BOUNDARY::wordOf(0.0f);
    if (nbound >= 1) {
        std::vector<int32_t> all(static_cast<size_t>(words) * static_cast<size_t>(nbound));
        for (int32_t j = 0; j < nbound; ++j)
            std::copy(initial.begin(), initial.end(), all.begin() + static_cast<ptrdiff_t>(j) * words);
        MEMWTI(georbg, all, status);
        if (status > 0) {
            CATERR(kRoutine);
            return;
        }
    }
    const int32_t wells = bc.nw;
    const size_t slots = static_cast<size_t>(std::max(wells, 0)) * kSlots;
    if (t1.size() < slots || t2.size() < slots || t3.size() < slots || t4.size() < slots ||
        t5.size() < slots) {
        status = 4;
        CATERR(kRoutine);
        return;
    }
    for (std::span<float> t : {t1, t2, t3, t4}) std::fill_n(t.begin(), slots, 0.0f);
    // Every slot starts free, also of a well whose head row is passed over.
    std::fill_n(t5.begin(), slots, 0);
    BOUNDARY::NameIndex index;
    index.load(status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    for (int32_t j = 1; j <= std::min<int32_t>(index.size(), static_cast<int32_t>(names.size() / 12)); ++j)
        std::copy(index.name(j).begin(), index.name(j).end(),
                  names.begin() + static_cast<ptrdiff_t>(j - 1) * 12);
    const int32_t geoflu = MEMNR(ARR::geoflu);

    // The state of the reading.
    std::string head;        // the current head's name
    size_t headCompare = 3;  // how many characters of it an element must share
    float headBed = 0.0f;    // the current bed elevation of a well
    std::string reach = "   ";
    float reachBed = kBig;  // the bed elevation of the reach's last element
    float reachConductivity = 1.0f;
    int32_t elements = 0;      // river elements written
    int32_t reaches = 0;       // reach heads read
    int32_t couplings = 0;     // coupling entries filled
    int32_t elementCount = 0;  // highest filter element slot used
    bool kfWarning = false;    // warning 190 was given
    bool contactFault = false;
    bool horizontalWells = false;
    bool layered = false;  // a well screened in every layer of a magnifier column
    std::vector<uint8_t> perLayer(static_cast<size_t>(std::max(wells, 0)),
                                  0);  // head filled one element per layer
    std::vector<uint8_t> elementSeen(static_cast<size_t>(std::max(wells, 0)), 0);
    std::vector<uint8_t> merged(static_cast<size_t>(std::max(bc.nce, 0)), 0);
    std::unordered_map<int64_t, int32_t> contactOf;  // (water, cell) -> entry
    std::vector<std::string> classes;
    bool fieldsChecked = false;
    bool tooManyClasses = false;
    WaterCouplingList& wc = WATER_COUPLINGS;

    auto slotAt = [](int32_t w, int32_t k) {
        return static_cast<size_t>(w - 1) * kSlots + static_cast<size_t>(k - 1);
    };

    const std::initializer_list<FieldRequest> fields = {
        {"name", kFieldText, true},      {"lupe", kFieldText, true},    {"is", kFieldInteger, true},
        {"jz", kFieldInteger, true},     {"mg", kFieldInteger, true},   {"art", kFieldText, true},
        {"steu", kFieldText, true},      {"zeit", kFieldText, true},    {"qmin", kFieldReal, true},
        {"qmine", kFieldInteger, false}, {"qmax", kFieldReal, true},    {"qmaxe", kFieldInteger, false},
        {"hmin", kFieldReal, true},      {"hmax", kFieldReal, true},    {"la", kFieldReal, true},
        {"kfk", kFieldReal, true},       {"kek", kFieldInteger, false}, {"d_r", kFieldReal, true},
        {"fl", kFieldReal, true},        {"sohle", kFieldReal, true},   {"bilg", kFieldText, false},
        {"x", kFieldReal, false},        {"y", kFieldReal, false},      {"name_ext", kFieldText, false},
        {"com", kFieldText, false}};

    BOUNDARY::READBOUNDARYROWS(
        kRoutine, entry, fields,
        [&](RowKind kind, int32_t& rs) {
            rs = 0;
            if (!fieldsChecked) {
                fieldsChecked = true;
                if (BOUNDARY::boundaryTableHas("x") && BOUNDARY::boundaryTableHas("y") &&
                    BOUNDARY::boundaryTableHas("name_ext")) {
                    BOUNDARY_COORDINATES.allocated = true;
                    BOUNDARY_COORDINATES.records.assign(static_cast<size_t>(std::max(bc.ns + bc.nw, 0)),
                                                        BoundaryCoordinate{});
                }
            }
            if (kind == RowKind::Rejected) {
                warned = true;
                return;
            }
            // 3. Magnifier.
            int32_t k = 0;
            char code = ' ';
            switch (rowGrid(field(kLupe).textValue, k, code)) {
                case RowGrid::Known:
                    break;
                case RowGrid::Unreadable:
                    return warn(570);
                case RowGrid::BeyondCount:
                case RowGrid::Undefined:
                    return warn(575);
                case RowGrid::LeftOut:
                    return;
            }
            // 4. Values and name.
            const std::string stem = BOUNDARY::stem(field(kName).textValue);
            const int32_t is = field(kIs).intValue;
            const int32_t jz = field(kJz).intValue;
            const int32_t mg = field(kMg).intValue;
            const char art = letter(kArt);
            auto exponent = [](Slot s) {
                return field(s).intValue == 0 ? 0 : std::clamp(field(s).intValue, -25, 25);
            };
            float qmin = static_cast<float>(BOUNDARY::scaled(field(kQmin).realValue, exponent(kQmine)));
            float qmax = static_cast<float>(BOUNDARY::scaled(field(kQmax).realValue, exponent(kQmaxe)));
            float hmin = static_cast<float>(field(kHmin).realValue);
            float hmax = static_cast<float>(field(kHmax).realValue);
            const float la = static_cast<float>(field(kLa).realValue);
            float kf = static_cast<float>(BOUNDARY::scaled(field(kKfk).realValue, field(kKek).intValue));
            const float dr = static_cast<float>(field(kDr).realValue);
            const float fl = static_cast<float>(field(kFl).realValue);
            const float sohle = static_cast<float>(field(kSohle).realValue);
            std::string name;
            if (art == 'b' || art == 'r') {
                name = mg == 0 ? BOUNDARY::wellName(stem, code, is, jz)
                               : BOUNDARY::cellName(stem, code, is, jz, mg);
            } else if ((art == 'f' || art == 's' || art == 'h') && mg == 0) {
                name = BOUNDARY::headName(stem);
            } else {
                name = BOUNDARY::cellName(stem, code, is, jz, mg);
            }
            // 5. The model window.
            if (window) {
                if (is == 0 && jz == 0 && mg == 0) {
                    if (index.find(BOUNDARY::headName(stem)) == 0) return;
                } else if (!GEOPARD(k, is, jz, mg == 0 ? MODEL_SECTION.k1 : mg)) {
                    return;
                }
            }
            // 6. Class of the row.
            enum class Row { Single, Well, Horizontal, Reach, Water };
            Row cls = Row::Single;
            bool isHead = true;
            if (std::string_view("p123tomvguq").find(art) != std::string_view::npos && art != ' ') {
                cls = Row::Single;
            } else if (art == 'b' || art == 'r') {
                cls = Row::Well;
                isHead = name.compare(10, 2, "  ") == 0;
                if (isHead && is == 0 && jz == 0) name = BOUNDARY::headName(stem);
            } else if (art == 'h' || art == 'f' || art == 's') {
                cls = art == 'h' ? Row::Horizontal : art == 'f' ? Row::Reach : Row::Water;
                isHead = FIXEDTEXT::isBlank(std::string_view(name).substr(3));
                if (cls == Row::Reach && !isHead) {
                    // A river element: a single condition in its cell.
                    cls = Row::Single;
                    isHead = true;
                }
            } else {
                CatValues values;
                values.a(std::string{art, letter(kSteu), letter(kZeit), ' '}, 4);
                return warn(581, values);
            }
            if (isHead && (cls == Row::Well || cls == Row::Horizontal || cls == Row::Water)) {
                head = name;
                headCompare = cls == Row::Well && (is != 0 || jz != 0) ? 10 : 3;
                headBed = sohle;
            }
            if (isHead && cls == Row::Reach) {
                reachBed = kBig;
                reach = stem;
                ++reaches;
            }

            if (isHead) {
                // 3. The master data of a head row.
                const int32_t j = index.find(name);
                if (j == 0) return;
                std::vector<int32_t> record = initial;
                int32_t kindCode = -1;
                int32_t subKind = 0;
                const char steu = letter(kSteu);
                switch (cls) {
                    case Row::Single: {
                        switch (art) {
                            case 'q':
                                kindCode = 13;
                                break;
                            case 'u':
                                kindCode = 12;
                                break;
                            case 'g':
                                kindCode = 11;
                                break;
                            case 'v':
                                kindCode = 10;
                                break;
                            case 'f':
                                kindCode = 9;
                                break;
                            case 'o':
                                kindCode = 8;
                                break;
                            case 'm':
                                kindCode = 7;
                                break;
                            case 't':
                                kindCode = 4;
                                break;
                            case '3':
                                kindCode = 3;
                                break;
                            case '2':
                                kindCode = 2;
                                break;
                            case '1':
                                kindCode = 1;
                                break;
                            case 'p':
                                kindCode = 0;
                                break;
                            default:
                                break;
                        }
                        if (kindCode == 9 && kf > 0.001f && !kfWarning) {
                            kfWarning = true;
                            warn(190);
                        }
                        break;
                    }
                    case Row::Well:
                        subKind = art == 'b' ? 1 : 2;
                        kindCode = steu == 'h' ? 6 : steu == 'q' ? 5 : -1;
                        break;
                    case Row::Horizontal:
                        subKind = 3;
                        kindCode = steu == 'h' ? 6 : steu == 'q' ? 5 : -1;
                        if (kindCode >= 0) {
                            if (kf == 0.0f) {
                                warn(2280);
                                kf = 0.001f;
                            }
                            if (kf < 3.1e-4f) {
                                warn(2310);
                                kf = 3.1e-4f;
                            }
                            record[12] = BOUNDARY::wordOf(kf);
                        }
                        break;
                    case Row::Reach:
                        subKind = 4;
                        kindCode = steu == 'q' ? 5 : -1;
                        break;
                    case Row::Water:
                        subKind = 5;
                        kindCode = steu == 'q' ? 5 : steu == 'h' ? 6 : -1;
                        break;
                }
                auto reject581 = [&]() {
                    CatValues values;
                    values.a(std::string{art, steu, letter(kZeit), ' '}, 4);
                    warn(581, values);
                };
                if (kindCode < 0) return reject581();
                record[1] = subKind;
                // Time behaviour.
                switch (letter(kZeit)) {
                    case 's':
                        record[2] = 3;
                        break;
                    case 'p':
                    case 't':
                        record[2] = 2;
                        break;
                    case ' ':
                    case 'k':
                        record[2] = 1;
                        break;
                    default:
                        return reject581();
                }
                // Rate limits.
                if (kindCode == 7) {
                    const float f = static_cast<float>(BOUNDARY::concentrationFactor());
                    qmin *= f;
                    qmax *= f;
                } else {
                    if (qmin == 0.0f && qmax == 0.0f) {
                        qmin = kNoValue;
                        qmax = kBig;
                    }
                    if (kindCode == 4 && qmax == kBig) qmax = 0.0f;
                    const float t = static_cast<float>(timeUnitFactor(MODEL_TIME.timeUnit));
                    if (std::fabs(qmin) < 1e35f) qmin /= t;
                    if (std::fabs(qmax) < 1e35f) qmax /= t;
                    if (kindCode == 8) qmax = 0.0f;
                }
                // Head limits.
                if (hmin == 0.0f && hmax == 0.0f) {
                    if (kindCode == 10) return warn(588);
                    hmin = kNoValue;
                    hmax = kBig;
                }
                if (qmax < qmin || hmin > hmax) return warn(582);
                record[6] = BOUNDARY::wordOf(qmin);
                record[7] = BOUNDARY::wordOf(qmax);
                record[8] = BOUNDARY::wordOf(hmin);
                record[9] = BOUNDARY::wordOf(hmax);
                record[11] = BOUNDARY::wordOf(sohle);
                if (kindCode == 11) record[12] = BOUNDARY::wordOf(kf);
                if (cls == Row::Well || cls == Row::Water || cls == Row::Reach)
                    record[10] = BOUNDARY::wordOf(la);
                if (cls == Row::Reach) {
                    if (kf != 0.0f) {
                        record[10] = BOUNDARY::wordOf(kf);
                        reachConductivity = kf;
                    } else {
                        reachConductivity = 1.0f;
                    }
                }
                if (kindCode == 3 || kindCode == 9 || kindCode == 12) {
                    if (dr <= 0.0f) return warn(583);
                    const float leakage = kf * fl / dr;
                    if ((kindCode != 9 && leakage <= 0.0f) || (kindCode == 9 && leakage < 0.0f))
                        return warn(583);
                    record[10] = BOUNDARY::wordOf(leakage);
                    if (kindCode == 9) {
                        record[8] = BOUNDARY::wordOf(reachConductivity);
                        record[9] = BOUNDARY::wordOf(fl);
                        if (fl < 0.0f) return warn(586);
                    }
                }
                if (kindCode == 13) {
                    if (dr <= 0.0f) return warn(583);
                    const float leakage = kf / dr;
                    if (leakage <= 0.0f) return warn(583);
                    record[10] = BOUNDARY::wordOf(leakage);
                }
                record[0] = kindCode == 8 ? 8 : -kindCode;
                BOUNDARY::writeRecord(georbg, j, record, rs);
                if (rs > 0) return;
                // The river element's column of "geoflu".
                if (kindCode == 9) {
                    if (stem != reach) return warn(600);
                    if (geoflu == 0 || elements >= bc.nfe) {
                        ++elements;
                        return;
                    }
                    ++elements;
                    const std::array<float, 6> column = {
                        BOUNDARY::realWord(reaches), BOUNDARY::realWord(j), 0.0f, 0.0f, la, sohle};
                    MEMWR2(geoflu, column, 1, 6, elements, elements, rs);
                    if (rs > 0) return;
                    if (sohle > reachBed) {
                        warn(589);
                        reachBed = kBig;
                    } else {
                        reachBed = sohle;
                    }
                }
                // The filter elements that a well head gives.
                if (cls == Row::Well || cls == Row::Horizontal) {
                    const int32_t w = j - bc.ns;
                    if (w >= 1 && w <= wells) {
                        const float d = std::max(dr, 0.0f);
                        const float area = fl <= 0.0f ? kBig : fl;
                        perLayer[static_cast<size_t>(w - 1)] = 0;
                        elementSeen[static_cast<size_t>(w - 1)] = 0;
                        if (cls == Row::Well && is >= 1 && jz >= 1) {
                            const int32_t layers = std::clamp(layersOf(k), 0, kSlots - 1);
                            for (int32_t s = 1; s <= layers; ++s) {
                                const size_t at = slotAt(w, s);
                                t1[at] = d;
                                t2[at] = kf;
                                t3[at] = area;
                                t4[at] = sohle;
                                int32_t key = 0, kk = k, ii = is, jj = jz, ss = s;
                                INDEXPK(1, key, kk, ii, jj, ss);
                                t5[at] = key;
                            }
                            t5[slotAt(w, layers + 1)] = 0;
                            elementCount = std::max(elementCount, layers);
                            perLayer[static_cast<size_t>(w - 1)] = 1;
                            if (layers != MODEL_SPOOL.l) layered = true;
                        } else {
                            for (int32_t s = 1; s <= kSlots; ++s) {
                                const size_t at = slotAt(w, s);
                                t1[at] = d;
                                t2[at] = kf;
                                t3[at] = area;
                                t4[at] = sohle;
                                t5[at] = 0;
                            }
                        }
                    }
                    if (cls == Row::Horizontal) horizontalWells = true;
                }
                // Coordinates.
                if (BOUNDARY_COORDINATES.allocated && j <= bc.ns + bc.nw) {
                    const float x = static_cast<float>(field(kX).realValue);
                    const float y = static_cast<float>(field(kY).realValue);
                    if (x != 0.0f || y != 0.0f) {
                        BoundaryCoordinate& c = BOUNDARY_COORDINATES.records[static_cast<size_t>(j - 1)];
                        c.x = x;
                        c.y = y;
                        c.name = FIXEDTEXT::fit(field(kNameExt).textValue, 16);
                    }
                }
                return;
            }

            // 4. Element rows of wells, horizontal wells and waters.
            if (head.empty() || name.compare(0, headCompare, head, 0, headCompare) != 0) return warn(600);
            const int32_t j = index.find(head);
            if (j == 0) return;
            int32_t key = 0;
            {
                int32_t kk = k, ii = is, jj = jz, mm = mg;
                INDEXPK(1, key, kk, ii, jj, mm);
            }
            if (cls == Row::Well || cls == Row::Horizontal) {
                const float bed = sohle != 0.0f ? sohle : headBed;
                if (cls == Row::Well) {
                    if (kf != 0.0f && kf > 0.1f) warn(585);
                    if (sohle != 0.0f) headBed = sohle;
                } else {
                    if (kf == 0.0f) {
                        warn(2320);
                        kf = 1e-5f;
                    } else if (kf > 0.1f) {
                        return warn(585);
                    }
                }
                const int32_t w = j - bc.ns;
                if (w < 1 || w > wells) return;
                if (perLayer[static_cast<size_t>(w - 1)] != 0 &&
                    elementSeen[static_cast<size_t>(w - 1)] == 0) {
                    for (int32_t s = 1; s <= kSlots; ++s) t5[slotAt(w, s)] = 0;
                }
                elementSeen[static_cast<size_t>(w - 1)] = 1;
                int32_t free = 0;
                bool duplicate = false;
                for (int32_t s = 1; s <= kSlots; ++s) {
                    const int32_t other = t5[slotAt(w, s)];
                    if (other == 0) {
                        if (free == 0) free = s;
                        continue;
                    }
                    int32_t ok = 0, oi = 0, oj = 0, om = 0, ko = other;
                    INDEXPK(2, ko, ok, oi, oj, om);
                    if (cls == Row::Well ? (ok == k && om == mg)
                                         : (ok == k && oi == is && oj == jz && om == mg))
                        duplicate = true;
                }
                if (duplicate) warn(cls == Row::Well ? 2210 : 2220, nameValue(head));
                if (free == 0) return warn(590);
                const size_t at = slotAt(w, free);
                if (dr != 0.0f) t1[at] = std::max(dr, 0.0f);
                if (kf != 0.0f) t2[at] = kf;
                if (fl != 0.0f) t3[at] = std::max(fl, 0.0f);
                if (bed != 0.0f) t4[at] = bed;
                t5[at] = key;
                elementCount = std::max(elementCount, free);
                return;
            }
            // A contact of a water with a cell.
            const int32_t water = j - bc.ns - bc.nw;
            if (water < 1 || water > bc.nl) return;
            int32_t target = 0;  // the entry the row's values go to (0: a new one)
            bool store = true;
            const int64_t contact = int64_t{water} * 0x100000000LL + static_cast<uint32_t>(key);
            if (auto it = contactOf.find(contact); it != contactOf.end()) {
                const int32_t i = it->second;
                const size_t e = static_cast<size_t>(i - 1);
                if (merged[e] != 0) {
                    contactFault = true;
                    warn(2250, nameValue(name));
                    store = false;
                } else if (wc.length[e] > 0.0f) {
                    if (la != 0.0f) {
                        contactFault = true;
                        warn(2230, nameValue(name));
                        store = false;
                    } else {
                        wc.bed[e] = packTenths(nearest(wc.bed[e] * 10.0), nearest(sohle * 10.0));
                        wc.conductance[e] = kf * fl / (dr + 1e-20f);
                        merged[e] = 1;
                        store = false;
                    }
                } else {
                    if (la <= 0.0f) {
                        contactFault = true;
                        warn(2240, nameValue(name));
                        store = false;
                    } else {
                        wc.bed[e] = packTenths(nearest(sohle * 10.0), nearest(wc.bed[e] * 10.0));
                        wc.conductance[e] = wc.kf[e] * wc.area[e] / (wc.thickness[e] + 1e-20f);
                        merged[e] = 1;
                        target = i;
                    }
                }
            }
            // The balance class.
            std::string cls8 = FIXEDTEXT::fit(field(kBilg).textValue, 8);
            if (cls8 == "*       ") {
                warn(5870);
            } else if (FIXEDTEXT::isBlank(cls8)) {
                cls8 = FIXEDTEXT::fit(std::string(1, letter(kSteu)), 8);
                if (FIXEDTEXT::isBlank(cls8)) cls8 = "*       ";
            }
            int32_t classNumber = 0;
            for (size_t c = 0; c < classes.size(); ++c)
                if (classes[c] == cls8) classNumber = static_cast<int32_t>(c) + 1;
            if (classNumber == 0) {
                if (static_cast<int32_t>(classes.size()) >= kMaxClasses) {
                    // A class number above 999 would fall into the water part
                    // of the coupling code: the reading ends instead.
                    if (!tooManyClasses) warn(700);
                    tooManyClasses = true;
                    return;
                }
                classes.push_back(cls8);
                classNumber = static_cast<int32_t>(classes.size());
            }
            if (!store) return;
            if (kf > 0.1f) warn(585);
            const float d = std::max(dr, 0.0f);
            if (la <= 0.0f && d <= 0.0f) warn(584);
            int32_t i = target;
            if (i == 0) {
                i = ++couplings;
                if (i > static_cast<int32_t>(wc.code.size())) return;  // the count check below reports it
                contactOf[contact] = i;
            }
            const size_t e = static_cast<size_t>(i - 1);
            wc.code[e] = water * 1000 + classNumber;
            wc.cell[e] = key;
            wc.kf[e] = kf;
            wc.thickness[e] = d;
            wc.length[e] = la > 0.0f ? la : 0.0f;
            wc.area[e] = std::max(fl, 0.0f);
            if (target == 0) {
                wc.bed[e] = sohle;
                wc.conductance[e] = 0.0f;
            }
            wc.count = std::min<int32_t>(couplings, static_cast<int32_t>(wc.code.size()));
        },
        status);
    if (status > 0) return;

    auto fail = [&status](int32_t number) {
        CATMESS("INPUT", number, std::span<const int32_t>(), 0, status);
        if (status <= 0) status = 4;
        CATERR(kRoutine);
    };
    // 5. After the last row.
    if (contactFault) return fail(2260);
    if (tooManyClasses) return fail(45);
    if (wells >= 1 && elementCount >= 1) {
        int32_t e = elementCount;
        if (horizontalWells && layered) {
            int32_t factor = 1;
            for (int32_t k = 1; k <= MAGNIFIERS.count; ++k)
                if (magnifierInUse(k))
                    factor = std::max(factor, MAGNIFIERS.record[static_cast<size_t>(k)].kteil);
            e *= 3 * factor / 2;
        }
        MEMORYMOD::store().zeroFill = true;
        const std::array<std::pair<const char*, int32_t>, 5> arrays = {
            {{ARR::geobrb, 1}, {ARR::geobkf, 2}, {ARR::geobfl, 3}, {ARR::geobso, 4}, {ARR::geopin, 5}}};
        std::vector<float> values(static_cast<size_t>(e) * static_cast<size_t>(wells), 0.0f);
        for (const auto& [arrayName, table] : arrays) {
            int32_t at = 0;
            MEMDEF(arrayName, 4, 4, e, wells, 0, 0, at, status);
            if (status > 0) break;
            for (int32_t w = 1; w <= wells; ++w) {
                for (int32_t s = 1; s <= elementCount; ++s) {
                    const size_t from = slotAt(w, s);
                    float& to = values[static_cast<size_t>(w - 1) * static_cast<size_t>(e) +
                                       static_cast<size_t>(s - 1)];
                    switch (table) {
                        case 1:
                            to = t1[from];
                            break;
                        case 2:
                            to = t2[from];
                            break;
                        case 3:
                            to = t3[from];
                            break;
                        case 4:
                            to = t4[from];
                            break;
                        default:
                            to = BOUNDARY::realWord(t5[from]);
                            break;
                    }
                }
            }
            MEMWTR(at, values, status);
            if (status > 0) break;
        }
        MEMORYMOD::store().zeroFill = false;
        if (status > 0) {
            CATERR(kRoutine);
            return;
        }
    }
    BOUNDARY_COUNTS.balanceClasses = static_cast<int32_t>(classes.size());
    if (!classes.empty()) {
        INPBSOR(classes, static_cast<int32_t>(classes.size()));
        int32_t at = 0;
        MEMDEF(ARR::geobilgn, 1, 8, static_cast<int32_t>(classes.size()), 0, 0, 0, at, status);
        std::string text;
        for (const std::string& c : classes) text += c;
        if (status <= 0) MEMWC1(at, text, 1, static_cast<int32_t>(classes.size()), status);
        if (status > 0) {
            CATERR(kRoutine);
            return;
        }
    }
    if (couplings != bc.nce) {
        countLines("In readran ", bc.nce, "In readras ", couplings, " Gewaesserkopplungen gefunden");
        return fail(1000);
    }
    if (elements != bc.nfe) {
        countLines("In readran ", bc.nfe, "In readras ", elements, " Flusselemente gefunden");
        return fail(1000);
    }
    if (bc.nf >= 1) {
        std::unordered_set<std::string> reachStems;
        const int32_t first = bc.ns + bc.nw + bc.nl + 1;
        for (int32_t i = first; i <= std::min(index.size(), bc.sum()); ++i)
            reachStems.insert(index.name(i).substr(0, 3));
        int32_t equal = 0;
        std::vector<int32_t> record;
        for (int32_t i = 1; i <= std::min(index.size(), bc.ns + bc.nw); ++i) {
            if (reachStems.count(index.name(i).substr(0, 3)) == 0) continue;
            ++equal;
            BOUNDARY::readRecord(georbg, i, record, status);
            if (status > 0) {
                CATERR(kRoutine);
                return;
            }
            if (record[0] != -9) {
                const std::string line =
                    index.name(i) + (INSTALL.language == 1 ? " is not a reach" : " ist kein Flussabschnitt");
                CONSOLE::writeFree(line);
                CATLIN(line);
            }
        }
        if (equal != bc.nfe) {
            countLines("In readras ", bc.nfe, "Bei Namensvergleich ", equal, " Flusselemente gefunden");
            return fail(1000);
        }
    }
    if (BOUNDARY_COORDINATES.allocated && wells >= 1) {
        allocateWellGeometry(wells);
        for (int32_t w = 1; w <= wells; ++w) {
            const size_t j = static_cast<size_t>(bc.ns + w - 1);
            if (j >= BOUNDARY_COORDINATES.records.size()) break;
            const BoundaryCoordinate& c = BOUNDARY_COORDINATES.records[j];
            if (FIXEDTEXT::isBlank(c.name)) continue;
            WellGeometry& g = WELL_GEOMETRY.records[static_cast<size_t>(w - 1)];
            g.x[0] = c.x;
            g.y[0] = c.y;
            g.name = c.name;
            g.well = w;
        }
    }
    status = warned ? -1 : 0;
}
