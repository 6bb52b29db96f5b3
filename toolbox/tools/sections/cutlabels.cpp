#include "cutlabels.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "cutmodel.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/dbtable.h"
#include "foundation/dbase/tablefolders.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/util/paranames.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/work_job.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/utilit90.h"

namespace SECTIONS {

namespace {

constexpr const char* kCodes = "0123456789abcdefghijklmnopqrstuv";

void readError(const std::string& table, const char* routine, int32_t& status) {
    CatValues v;
    v.a(table, 64);
    CATMESS("TALVERON", 20, v, status);
    status = std::max(status, 1);
    CATERR(routine);
}

std::string two(int32_t m) {
    char t[16];
    std::snprintf(t, sizeof t, "%02d", m % 100);
    return t;
}

// A text field from the start of its stored text, cut or padded to width;
// blank when the table lacks it.
std::string fieldText(const DBASE::Table& table, const std::string& record, std::string_view name,
                      size_t width) {
    std::string value;
    int32_t flag = 0;
    table.text(record, name, value, flag);
    if (flag != 0) value.clear();
    return FIXEDTEXT::fit(value, static_cast<int32_t>(width));
}

// F11.3, with the zero before the point of a value below 1; false when it
// does not fit.
bool coordinate(double v, std::string& out) {
    char t[64];
    const int n = std::snprintf(t, sizeof t, "%11.3f", v);
    if (n != 11) return false;
    out = t;
    if (out.substr(0, 7) == std::string(7, ' ')) out[6] = '0';
    return true;
}

std::string casciOf(float v, bool density) {
    if (std::abs(v) >= 1.0e35f) return std::string(10, ' ');
    std::string t;
    if (density) {
        t = v < 0.999999f ? TLV::encodeTextL(v) : TLV::encodeText(v);
    } else {
        t = std::string(32, ' ');
        ISOENCOD(v, t);
    }
    return FIXEDTEXT::fit(FIXEDTEXT::trimLeft(t), 10);
}

bool define(std::string_view name, int32_t length, int32_t n, int32_t& index, int32_t& status) {
    const int32_t old = MEMNR(name);
    if (old != 0) {
        MEMDEL(old, status);
        if (status > 0) return false;
    }
    MEMDEF(name, 1, length, n, 0, 0, 0, index, status);
    return status == 0;
}

}  // namespace

std::vector<std::string> candidateTables(std::string_view prefix, int32_t m, int32_t codeSwitch) {
    const std::string p(prefix);
    std::vector<std::string> names;
    if (codeSwitch < 2) {
        if (m >= 0 && m < 32) names = PARAFILE::oneCharacterNames(p, kCodes[m]);
    } else {
        names.push_back(p + (m == 0 ? std::string("para.dbf") : "para.d" + two(m)));
    }
    names.push_back(p + "pa" + two(m) + ".dbf");
    return names;
}

void ISORDASC(const std::string& table, std::string_view name1, std::string_view name2, int32_t ncol,
              int32_t nrow, int32_t nlay, int32_t& width, bool labelMode, CellTexts& texts, int32_t& status) {
    status = 0;
    std::error_code error;
    const bool there = std::filesystem::exists(DBASE::TABLEPATH(table, false), error);
    if (error) {
        readError(table, "isopadim", status);
        CATERR("isordasc");
        return;
    }
    if (!there) return;
    // The probe: the ranges of the last record and the "asci" width. The
    // table stays open for the reading (a table of its own, whatever the
    // module's table holds).
    DBASE::Table t;
    t.open(table, status);
    if (status > 0) {
        CATERR("isopadim");
        CATERR("isordasc");
        return;
    }
    const int32_t asciWidth = t.fieldWidth("asci");
    const std::string last = t.info().recordBuffer;
    const int32_t records = t.info().recordCount;
    int32_t ismax = 0, jzmax = 0, mgmax = 0, flag = 0;
    t.integer(last, "is", ismax, flag);
    t.integer(last, "jz", jzmax, flag);
    t.integer(last, "mg", mgmax, flag);
    --ismax;
    --jzmax;
    if (asciWidth <= 0) return t.close(status);
    width = 0;
    // A record that stops the reading ends the job with its message: the
    // bar goes as the job goes.
    WorkJob job("Read " + FIXEDTEXT::trimRight(std::string(name1)) + FIXEDTEXT::trimRight(std::string(name2)));
    const int32_t lupeWidth = t.fieldWidth("lupe");
    const bool template_ = t.fieldWidth("com") >= 6;
    bool end = false;
    int32_t count = 0;
    std::string record;
    while (!end) {
        t.readNext(record, end, status);
        if (status > 0) return CATERR("isordasc");
        ++count;
        job.step(static_cast<float>(count) * 100.0f / static_cast<float>(std::max(records, 1)) + 0.1f);
        if (template_ && fieldText(t, record, "com", 6) == "muster") continue;
        float m1 = 0.0f;
        t.real(record, "m1", m1, flag);
        if (flag != 0) {
            if (!end) t.close(status);
            return readError(table, "isordasc", status);
        }
        if (m1 == 0.0f) continue;
        double x = 0.0, y = 0.0;
        int32_t fx = 0, fy = 0, fi = 0, fj = 0, fm = 0, is = 0, jz = 0, mg = 0;
        t.real8(record, "x", x, fx);
        t.real8(record, "y", y, fy);
        t.integer(record, "is", is, fi);
        t.integer(record, "jz", jz, fj);
        t.integer(record, "mg", mg, fm);
        std::string line(81, ' '), xs, ys;
        if (fx != 0 || fy != 0 || fi != 0 || fj != 0 || fm != 0 || !coordinate(x, xs) || !coordinate(y, ys)) {
            if (!end) t.close(status);
            return readError(table, "isordasc", status);
        }
        line.replace(0, 11, xs);
        line.replace(11, 11, ys);
        std::string lupe = lupeWidth == 1 ? " " + fieldText(t, record, "lupe", 1) : fieldText(t, record, "lupe", 2);
        if (lupe == "  ") lupe = " 0";
        line.replace(22, 2, lupe);
        line.replace(24, 8, CELLKEY::cell(is, jz, mg));
        const std::string asci = fieldText(t, record, "asci", static_cast<size_t>(asciWidth));
        std::string text;
        if (labelMode) {
            struct Item {
                const char* name;
                size_t at, width;
            };
            static constexpr Item kItems[] = {{"zu", 32, 6},    {"m1", 38, 5},    {"kf1", 43, 3},
                                              {"ke1", 46, 3},   {"gwr", 49, 4},   {"bil1", 53, 4},
                                              {"bil2", 57, 4},  {"bil3", 61, 4},  {"gwl", 65, 4},
                                              {"boden", 69, 4}, {"isoth", 73, 2}, {"gel", 75, 6}};
            for (const Item& item : kItems)
                line.replace(item.at, item.width, fieldText(t, record, item.name, item.width));
            const std::string key = lupe.substr(0, 2) + CELLKEY::cell(is, jz, mg) + ":";
            text = FIXEDTEXT::fit(key + asci.substr(0, std::min<size_t>(21, asci.size())), 32);
            width = std::max({32, width, static_cast<int32_t>(FIXEDTEXT::trimRight(asci).size()) + 12});
        } else {
            text = FIXEDTEXT::fit(asci, 32);
            width = std::max({width, 32, static_cast<int32_t>(FIXEDTEXT::trimRight(asci).size())});
        }
        if (is >= 1 && is <= ismax && jz >= 1 && jz <= jzmax && mg >= 1 && mg <= mgmax && is <= ncol &&
            jz <= nrow && mg <= nlay) {
            texts.text[{is, jz, mg}] = text;
            texts.line[{is, jz, mg}] = line;
        }
    }
    job.finish();
}

void sectionLabels(int32_t choice, const LabelInput& in, int32_t& status) {
    status = 0;
    const auto n = static_cast<int32_t>(in.elements.size() / kRowWidth);
    if (choice == 7) {
        int32_t index = 0;
        if (!define("casci", 10, n, index, status)) return;
        std::string all;
        all.reserve(static_cast<size_t>(n) * 10);
        for (int32_t e = 0; e < n; ++e) {
            const auto k = static_cast<size_t>(e);
            all += casciOf(in.densitySection ? in.density[k] : in.heads[k], in.densitySection);
        }
        MEMWTC(index, all, status);
        return;
    }
    if (choice != 5 && choice != 6) return;
    const bool labelMode = choice == 6;
    std::string data, shared;
    if (!TLV::tableFolders(data, shared, status)) return;
    const std::string project = FIXEDTEXT::trimRight(FIXEDTEXT::fit(INSTALL.projectCode, 4));
    std::vector<std::string> texts(static_cast<size_t>(n), std::string(32, ' '));
    std::vector<std::string> lines(labelMode ? static_cast<size_t>(n) : 0, std::string(81, ' '));
    int32_t labelWidth = 1;
    for (int32_t m = 0; m <= in.magnifiers; ++m) {
        const std::vector<std::string> names = candidateTables(project, m, TLVDATA.lupewidth);
        std::string chosen, name;
        for (const std::string& folder : {data, shared}) {
            if (folder.empty() || !chosen.empty()) continue;
            for (const std::string& candidate : names) {
                // Each folder looked at as the engine looks at it.
                std::string path;
                int error = 0;
                const bool there = DBASE::FINDTABLE(folder, "", candidate, path, error) != ' ' && error == 0;
                if (error != 0 && m == 0 && candidate == names.front()) {
                    CatValues v;
                    v.a(path, 64);
                    CATMESS("TALVERON", 20, v, status);
                    return;
                }
                if (there) {
                    chosen = path;
                    name = candidate;
                    break;
                }
            }
        }
        if (chosen.empty()) {
            name = names.back();
            chosen = data + name;
        }
        CellTexts cells;
        int32_t width = 0;
        ISORDASC(chosen, "", name, in.gridColumns, in.gridRows, in.gridLayers, width, labelMode, cells,
                 status);
        if (status > 0) return;
        labelWidth = std::max(labelWidth, width);
        for (int32_t e = 0; e < n; ++e) {
            const auto k = static_cast<size_t>(e);
            const float magnifier = column(in.elements, k, 1);
            if (magnifier < 0.0f || nearest(magnifier) != m) continue;
            const auto key =
                std::make_tuple(nearest(column(in.elements, k, 2)), nearest(column(in.elements, k, 3)),
                                nearest(column(in.elements, k, 4)));
            const auto t = cells.text.find(key);
            if (t != cells.text.end())
                texts[k] = t->second.substr(0, static_cast<size_t>(std::max(width, 1)));
            if (labelMode) {
                const auto l = cells.line.find(key);
                if (l != cells.line.end()) lines[k] = l->second;
            }
        }
    }
    int32_t index = 0;
    if (!define("casci", labelWidth, n, index, status)) return;
    std::string all;
    for (const std::string& t : texts) all += FIXEDTEXT::fit(t, labelWidth);
    MEMWTC(index, all, status);
    if (status > 0) return;
    if (labelMode) {
        if (!define("cpara", 81, n, index, status)) return;
        std::string joined;
        for (const std::string& l : lines) joined += l;
        MEMWTC(index, joined, status);
    } else {
        const int32_t old = MEMNR("cpara");
        if (old != 0) MEMDEL(old, status);
    }
}

}  // namespace SECTIONS
