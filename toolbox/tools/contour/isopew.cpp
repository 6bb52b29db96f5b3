#include "isopew.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isoline_state.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/util/tlv_numbers.h"

namespace GEOISOL {

GaugeTable GAUGE_TABLE;

void resetGaugeTable() {
    GAUGE_TABLE = GaugeTable{};
}

namespace {

bool english() {
    return INSTALL.language == 1;
}

float hundredths(float v) {
    return static_cast<float>(std::round(100.0 * static_cast<double>(v)) / 100.0);
}

std::string encoded(float v) {
    std::string text;
    TLV::GETENCOD(v, text);
    return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(text));
}

// A number of a text; false when the text holds none.
bool number(std::string text, float& v) {
    int32_t flag = 0;
    v = 0.0f;
    if (FIXEDTEXT::isBlank(text)) return false;
    TLV::GEOREA(text, v, flag);
    return flag == 0;
}

// The layer file of the gauges: created by its first element while nothing
// was written for the map, appended to otherwise.
struct PegFile {
    std::string path;
    bool append = false;
    bool open = false;
    bool element(int32_t np, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
                 std::string_view text, std::span<const double> x, std::span<const double> y, int32_t& status) {
        if (append)
            TLV::ISOBLNAP(path, np, pen, value, colour, style, kind, text, x, y, status);
        else
            TLV::ISOBLNWT(path, np, pen, value, colour, style, kind, text, x, y, status);
        open = true;
        return status == 0;
    }
    bool title(std::string_view name, int32_t& status) { return element(0, 0, 0.0f, 0, 0, -1, name, {}, {}, status); }
    bool close(int32_t& status) {
        if (!open) return true;
        int32_t pen = 0;
        if (append)
            TLV::ISOBLNAP(path, 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        else
            TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        open = false;
        return status == 0;
    }
};

// The gauge array's texts: element (column, gauge[, component]) of 10
// characters.
struct GaugeTexts {
    std::string text;
    int32_t columns = 0, gauges = 0;
    int32_t component = 1;
    std::string at(int32_t column, int32_t gauge) const {
        if (column < 1 || column > columns || gauge < 1 || gauge > gauges) return std::string(10, ' ');
        const size_t k = (static_cast<size_t>(component - 1) * static_cast<size_t>(gauges) + static_cast<size_t>(gauge - 1)) *
                             static_cast<size_t>(columns) +
                         static_cast<size_t>(column - 1);
        return k * 10 + 10 <= text.size() ? text.substr(k * 10, 10) : std::string(10, ' ');
    }
};

enum class Filter { Layers, Cells };

void gaugeLayer(Filter filter, const IsopewArguments& a, int32_t& elementCount,
                std::vector<ProtectionTarget>& targets, int32_t& status) {
    static const LayerTable none;
    const std::span<const float> values = a.cellValues;
    const std::span<const CellRecord> keys = a.keys;
    const LayerTable& layers = a.layerSelection != nullptr ? *a.layerSelection : none;
    const bool headMap = a.headsSwitch;
    const int32_t component = a.component;
    const std::string_view resultName = a.resultName;
    const float unitFactor = a.unitFactor, lowestLevel = a.lowestLevel;
    const std::array<int32_t, 2>& dryAreas = a.groundwaterFree;
    const bool showMeasured = a.showMeasured, database = a.database;
    const float interval = a.timeWindow, tolerance = a.tolerance;
    const bool withoutValue = a.includeUnmeasured;
    status = 0;
    const std::string_view owner = filter == Filter::Cells ? "isopewi" : "isopew";
    const MESSSTELLEN::MasterRecords& master = MESSSTELLEN::PEGSTAMM;
    const bool en = english();
    const float offset = PIPELINE.referenceHeight;
    const bool negative = TLV::DRAW.textBackground;
    auto fail = [&] {
        if (status <= 0) status = 1;
        if (TLV::lineFileOpen()) TLV::abandonLineFile();
        CATERR(owner);
    };
    // 1. Start.
    const std::string_view arrayName = component != 0 ? ARR::masci : ARR::pasci;
    const int32_t arrayIndex = MEMNR(arrayName);
    const bool draw = master.allocated && (headMap || component > 0) && arrayIndex != 0 && showMeasured;
    std::string tmp;
    if (!TLV::folderOf("geotmp", tmp, status)) return CATERR(owner);
    PegFile peg{tmp + "iso.peg", elementCount != 0};
    targets.clear();
    // 2. The database layer.
    if (database) {
        std::error_code ec;
        const bool exists = std::filesystem::exists(peg.path, ec);
        if (ec) {
            CatValues v;
            v.a(FIXEDTEXT::fit(peg.path, 64), 64);
            CATMESS("TALVERON", 20, v, status);
            return fail();
        }
        peg.append = exists && elementCount != 0;
        const int32_t index = MEMNR(ARR::isodat);
        int32_t length = 0, d1 = 0, rows = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, rows, d3, d4, status);
        if (status != 0) return fail();
        std::vector<double> d(static_cast<size_t>(std::max(d1, 0)) * static_cast<size_t>(std::max(rows, 1)));
        MEMRDD(index, d, status);
        if (status != 0) return fail();
        bool titled = false;
        for (int32_t r = 0; r < rows && d1 >= 4; ++r) {
            const double x = d[static_cast<size_t>(r * d1)], y = d[static_cast<size_t>(r * d1 + 1)];
            const double value = d[static_cast<size_t>(r * d1 + 2)], w = d[static_cast<size_t>(r * d1 + 3)];
            if (std::fabs(value) >= 1e35) continue;
            float v = static_cast<float>(value);
            if (headMap && v > 0.5f && v < 999.0f) v = hundredths(v);
            const std::string text = encoded(v);
            if (text == "0") continue;
            if (!titled && !peg.title(filter == Filter::Cells ? "database" : "Database", status)) return fail();
            titled = true;
            const double px[2] = {x - w / 2.0, x + w / 2.0}, py[2] = {y, y};
            if (!peg.element(2, negative ? -1 : 1, 1e38f, 1, 0, 3, text, px, py, status)) return fail();
        }
        if (!peg.close(status)) return fail();
        elementCount += rows;
        peg.append = elementCount != 0;
    }
    // 3.
    if (!draw) return;
    // 4. The map's date.
    const std::string date = gaugeMapDate(resultName, headMap);
    if (FIXEDTEXT::isBlank(date)) return;
    std::string mapDate = date;
    float t0 = 0.0f;
    TLV::GEODAT(mapDate, t0, 1);
    // The gauge array.
    GaugeTexts texts;
    {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(arrayIndex, length, d1, d2, d3, d4, status);
        if (status != 0) return fail();
        texts.columns = d1;
        texts.gauges = d2;
        texts.component = std::max(component, 1);
        texts.text.assign(static_cast<size_t>(std::max(d1, 0)) * static_cast<size_t>(std::max(d2, 0)) *
                              static_cast<size_t>(std::max(d3, 1)) * 10,
                          ' ');
        MEMRDC(arrayIndex, texts.text, status);
        if (status != 0) return fail();
    }
    const auto G = static_cast<int32_t>(master.record.size());
    // 5. The time window.
    const double d = 31536000.0 * static_cast<double>(interval);
    auto inWindow = [&](int32_t g, int32_t column) {
        std::string when = texts.at(column, g);
        if (FIXEDTEXT::isBlank(when)) return false;
        float t = 0.0f;
        TLV::GEODAT(when, t, 1);
        return static_cast<double>(t) >= static_cast<double>(t0) - d && static_cast<double>(t) <= static_cast<double>(t0) + d;
    };
    std::vector<int32_t> unmeasured;
    bool anyCounted = false;
    for (int32_t g = 1; g <= G; ++g) {
        if (inWindow(g, 1))
            anyCounted = true;
        else if (withoutValue)
            unmeasured.push_back(g);
    }
    if (!anyCounted && unmeasured.empty()) return;
    GAUGE_TABLE.gauges.clear();
    // 6. The layer filter.
    auto belongs = [&](const MESSSTELLEN::T_PEGSTAMM& m) {
        if (filter == Filter::Cells) {
            int32_t cell = 0;
            if (m.kind == 1 || m.kind == 2) {
                cell = static_cast<int32_t>(std::trunc(m.weights[0]));
                if (cell <= 0) return true;
            } else {
                cell = m.volumes[0];
            }
            if (cell < 1 || cell > static_cast<int32_t>(keys.size())) return true;
            return keys[static_cast<size_t>(cell - 1)].layer < 1;
        }
        const int32_t code = std::abs(m.code) % 10000;
        const int32_t layer = code % 100, refinement = code / 100;
        return layer <= 0 || layers.selected(layer, refinement);
    };
    // 7. The computed value.
    auto computed = [&](const MESSSTELLEN::T_PEGSTAMM& m) {
        const int32_t n = std::clamp(m.count, 0, 3);
        if (n == 0) return 0.0f;
        double sum = 0.0;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t cell = m.volumes[static_cast<size_t>(k)];
            if (cell < 1 || cell > static_cast<int32_t>(values.size())) return -1e38f;
            float v = values[static_cast<size_t>(cell - 1)];
            if (std::fabs(v) >= 5e37f) return -1e38f;
            if (dryAreas[0] != 0 && static_cast<size_t>(cell - 1) < keys.size()) {
                const float floor = keys[static_cast<size_t>(cell - 1)].bottom() - offset;
                if (v < floor) v = floor;
            }
            sum += static_cast<double>(m.weights[static_cast<size_t>(k)]) * static_cast<double>(v);
        }
        return static_cast<float>(sum);
    };
    int32_t written = 0;
    auto point = [&](const MESSSTELLEN::T_PEGSTAMM& m, float value, int32_t colour, int32_t symbol,
                     const std::vector<std::string>& lines) {
        TLV::LINEFILES.extraCount = static_cast<int32_t>(lines.size());
        for (size_t k = 0; k < lines.size() && k < TLV::LINEFILES.extra.size(); ++k)
            TLV::LINEFILES.extra[k] = FIXEDTEXT::fit(lines[k], 32);
        const int32_t width = 1 + static_cast<int32_t>(lines.size());
        const double x[1] = {m.x}, y[1] = {m.y};
        ++written;
        return peg.element(1, negative ? -width : width, value, colour, symbol, 2, FIXEDTEXT::fit(m.name, 16), x, y,
                           status);
    };
    bool titled = false;
    auto layerTitle = [&](std::string_view english, std::string_view german) {
        if (titled) return true;
        titled = true;
        return peg.title(en ? english : german, status);
    };
    // The measured label of a concentration: its text and value.
    auto concentration = [&](const std::string& M, std::string& label, float& measured) {
        float v = 0.0f;
        if (!number(M, v)) {
            label = FIXEDTEXT::trimRight(M);
            measured = -1e38f;
            return;
        }
        measured = v * unitFactor;
        label = measured < lowestLevel ? "<" + encoded(lowestLevel) : encoded(measured);
    };
    // 8. Protection targets.
    {
        struct Target {
            const MESSSTELLEN::T_PEGSTAMM* m;
            float value, reference;
        };
        std::vector<Target> table;
        for (int32_t g = 1; g <= G; ++g) {
            const MESSSTELLEN::T_PEGSTAMM& m = master.record[static_cast<size_t>(g - 1)];
            if (m.kind != -2 || !inWindow(g, 1) || !belongs(m)) continue;
            float value = -1e38f;
            const int32_t first = m.volumes[0];
            const bool dry = dryAreas[0] != 0 && first >= 1 && static_cast<size_t>(first) <= keys.size() &&
                             static_cast<size_t>(first) <= values.size() &&
                             !(keys[static_cast<size_t>(first - 1)].bottom() - offset < values[static_cast<size_t>(first - 1)]);
            if (!dry) value = computed(m);
            if (headMap && value > 0.5f && value < 999.0f) value = hundredths(value);
            if (!(value > -5e37f)) continue;
            float reference = 0.0f;
            number(texts.at(2, g), reference);
            table.push_back({&m, hundredths(value), hundredths(reference - offset)});
        }
        titled = false;
        for (const bool exceeding : {true, false})
            for (const Target& t : table) {
                if ((t.value > t.reference) != exceeding) continue;
                if (!layerTitle("Protection goals", "Schutzziele")) return fail();
                if (!point(*t.m, t.value, exceeding ? 2 : 1, 10, {encoded(t.reference)})) return fail();
            }
        for (const Target& t : table) targets.push_back({FIXEDTEXT::fit(t.m->name, 16), t.value, t.reference});
    }
    // 9. Observation wells in the window; 10. those without a measurement.
    auto observation = [&](int32_t g, const MESSSTELLEN::T_PEGSTAMM& m, bool measured) {
        GaugeRecord r{FIXEDTEXT::fit(m.name, 16), m.x, m.y, -1e38f, -1e38f};
        float value = computed(m);
        if (headMap && std::fabs(value) > 0.1f &&
            (filter == Filter::Cells ? std::fabs(value) < 999.0f : std::fabs(value) <= 999.0f))
            value = hundredths(value);
        r.first = value;
        const std::string D = FIXEDTEXT::trimRight(texts.at(1, g)), M = texts.at(2, g);
        std::vector<std::string> lines;
        int32_t colour = 1;
        if (headMap && !measured) {
            lines = {value > -5e37f ? (en ? "computed" : "berechnet") : "<zu"};
            colour = 15;
        } else if (headMap) {
            // The value in the first nine characters, the flag in the tenth;
            // a value that does not read is no measured value: its text is
            // shown as it stands and nothing is compared.
            float v = 0.0f;
            const bool readable = number(M.substr(0, 9), v);
            const char flagChar = M.size() >= 10 && M[9] != '\x1b' ? M[9] : ' ';
            r.second = readable ? v - offset : -1e38f;
            const std::string shown = readable ? encoded(v - offset) : FIXEDTEXT::trimRight(M);
            if (!(value > -5e37f)) {
                lines = {"<zu", D, shown};
            } else if (!readable) {
                lines = {D, shown};
            } else {
                lines = {D, encoded(v - offset) + (flagChar == ' ' ? std::string() : std::string(1, flagChar))};
                if (flagChar != ' ')
                    colour = 9;
                else if (tolerance != 0.0f && value < v - tolerance)
                    colour = 2;
                else if (tolerance != 0.0f && value > v + tolerance)
                    colour = 4;
            }
        } else {
            std::string label;
            float c = -1e38f;
            concentration(M, label, c);
            if (value >= lowestLevel) {
                lines = {D, label};
                if (c > -5e37f) r.first = c;
            } else {
                value = -1e38f;
                lines = {"<" + encoded(lowestLevel), D, label};
                r.second = c;
            }
        }
        GAUGE_TABLE.gauges.push_back(r);
        return point(m, value, colour, 10, lines);
    };
    titled = false;
    for (int32_t g = 1; g <= G; ++g) {
        const MESSSTELLEN::T_PEGSTAMM& m = master.record[static_cast<size_t>(g - 1)];
        if ((m.kind != -1 && m.kind != 0) || !inWindow(g, 1) || !belongs(m)) continue;
        if (!layerTitle("Observation wells", "Messstellen")) return fail();
        if (!observation(g, m, true)) return fail();
    }
    titled = false;
    for (const int32_t g : unmeasured) {
        const MESSSTELLEN::T_PEGSTAMM& m = master.record[static_cast<size_t>(g - 1)];
        if ((m.kind != -1 && m.kind != 0) || !belongs(m)) continue;
        if (!layerTitle("Observation wells w/o value", "Messstellen ohne Messwert")) return fail();
        if (!observation(g, m, false)) return fail();
    }
    // 11. Boundary gauges (H); 12. their flows (Q).
    std::vector<float> randpeg;
    if (const int32_t index = MEMNR(ARR::randpeg); index != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        if (status != 0) return fail();
        randpeg.assign(static_cast<size_t>(std::max(d1, 0)) * static_cast<size_t>(std::max(d2, 1)), 0.0f);
        MEMRDR(index, randpeg, status);
        if (status != 0) return fail();
    }
    const auto R = static_cast<int32_t>(randpeg.size() / 2);
    auto node = [&](int32_t r) { return static_cast<int32_t>(std::lround(randpeg[static_cast<size_t>(2 * r)])); };
    auto boundaryLabel = [&](const std::string& D, std::string M, bool withOffset, GaugeRecord& r) {
        if (M.size() >= 10 && static_cast<unsigned char>(M[9]) == 255) {
            M[9] = ' ';
            return std::vector<std::string>{D, FIXEDTEXT::trimRight(M)};
        }
        float v = 0.0f;
        number(M.substr(0, 9), v);
        const float shown = withOffset ? v - offset : v;
        r.first = shown;
        const char flagChar = M.size() >= 10 ? M[9] : ' ';
        return std::vector<std::string>{D, encoded(shown) + (flagChar == ' ' ? std::string() : std::string(1, flagChar))};
    };
    titled = false;
    for (int32_t g = 1; g <= G; ++g) {
        const MESSSTELLEN::T_PEGSTAMM& m = master.record[static_cast<size_t>(g - 1)];
        if ((m.kind != 1 && m.kind != 2) || !inWindow(g, 1) || !belongs(m)) continue;
        GaugeRecord r{FIXEDTEXT::fit(m.name, 16), m.x, m.y, -1e38f, -1e38f};
        if (!headMap) {
            GAUGE_TABLE.gauges.push_back(r);
            continue;
        }
        const int32_t n = -m.volumes[0];
        float value = -1e38f;
        for (int32_t k = 0; k < R; ++k)
            if (node(k) == n) {
                value = randpeg[static_cast<size_t>(2 * k + 1)];
                break;
            }
        if (!(value > -5e37f)) {
            GAUGE_TABLE.gauges.push_back(r);
            continue;
        }
        if (std::fabs(value) > 0.05f && std::fabs(value) <= 999.0f) value = hundredths(value);
        r.first = value;
        const auto lines = boundaryLabel(FIXEDTEXT::trimRight(texts.at(1, g)), texts.at(2, g), true, r);
        GAUGE_TABLE.gauges.push_back(r);
        if (!layerTitle("BC-Observation wells (H)", "RB-Messstellen (H)")) return fail();
        if (!point(m, value, 7, 18, lines)) return fail();
    }
    if (headMap && texts.columns >= 3) {
        titled = false;
        for (int32_t g = 1; g <= G; ++g) {
            const MESSSTELLEN::T_PEGSTAMM& m = master.record[static_cast<size_t>(g - 1)];
            if (m.kind != 2 || !inWindow(g, 3) || !belongs(m)) continue;
            GaugeRecord r{FIXEDTEXT::fit(m.name, 16), m.x, m.y, -1e38f, -1e38f};
            const int32_t n = -m.volumes[0];
            float value = -1e38f;
            for (int32_t k = 0; k + 1 < R; ++k)
                if (node(k) == n && node(k + 1) == n) {
                    value = randpeg[static_cast<size_t>(2 * (k + 1) + 1)];
                    if (filter == Filter::Layers && std::fabs(value) < 1e-6f) value = 0.0f;
                    break;
                }
            r.first = value;
            const auto lines = boundaryLabel(FIXEDTEXT::trimRight(texts.at(3, g)), texts.at(4, g), false, r);
            GAUGE_TABLE.gauges.push_back(r);
            if (!(value > -1e37f)) continue;
            if (!layerTitle("BC-Observation wells (Q)", "RB-Messstellen (Q)")) return fail();
            if (!point(m, value, 89, 11, lines)) return fail();
        }
    }
    // 13.
    if (written > 0 && !peg.close(status)) return fail();
    elementCount += written;
}

}  // namespace

std::string gaugeMapDate(std::string_view resultName, bool headMap) {
    const std::string name = FIXEDTEXT::fit(resultName, 8);
    std::string date(10, ' ');
    const bool prefix = headMap ? name.compare(0, 2, "h_") == 0 : name[0] == 'r';
    if (!prefix) return date;
    auto digits = [](std::string_view s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
    if (!digits(name.substr(2, 4))) return date;
    const int32_t Y = std::stoi(name.substr(2, 4));
    if (Y <= 8000) {
        if (!digits(name.substr(6, 2))) return date;
        char b[16];
        std::snprintf(b, sizeof b, "%04d", Y);
        return "01." + name.substr(6, 2) + "." + b;
    }
    const int32_t year = std::stoi(name.substr(2, 2)) + 1900;
    return "01." + name.substr(4, 2) + "." + std::to_string(year);
}

void ISOPEW(const IsopewArguments& arguments, int32_t& elementCount, std::vector<ProtectionTarget>& targets,
            int32_t& status) {
    gaugeLayer(Filter::Layers, arguments, elementCount, targets, status);
}

void ISOPEWI(const IsopewArguments& arguments, int32_t& elementCount, std::vector<ProtectionTarget>& targets,
             int32_t& status) {
    gaugeLayer(Filter::Cells, arguments, elementCount, targets, status);
}

}  // namespace GEOISOL

VELDRA_SUBSYSTEM(gauge_table, GEOISOL::resetGaugeTable)
