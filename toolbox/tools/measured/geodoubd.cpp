#include "geodoubd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/dlgtemplates.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablelock.h"
#include "measured_tools.h"
#include "toolbox/dialog/optdlg_common.h"
#include "points.h"
#include "points_update.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvdata.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/messagepath.h"

namespace TLV {
namespace {

constexpr size_t kGroupLimit = 20;

// The dialogue's template: the header, the rows (selected: marked
// deleted), the field that takes a row number or 0, and the buttons Next
// (Enter) and Stop; Escape and the close box stop as well.
constexpr int32_t kDialogDe = 4161, kDialogEn = 4261;
constexpr int32_t kHeader = 10, kRows = 20, kPrompt = 30, kNumber = 40, kStop = 3;
constexpr std::array<OPTDLG::Row, 6> kRowsOfDialog{{
    {kHeader, PLATFORM::ControlKind::Label, 12, 10, 860, 20, "", ""},
    {kRows, PLATFORM::ControlKind::MultiList, 12, 34, 860, 330, "", ""},
    {kPrompt, PLATFORM::ControlKind::Label, 12, 372, 620, 40,
     "W\xE4hlen Sie eine Nummer aus, um den Punkt zu streichen bzw. zu aktivieren.",
     "Select a number to delete or activate."},
    {kNumber, PLATFORM::ControlKind::Edit, 640, 380, 60, 24, "", ""},
    {PLATFORM::kOk, PLATFORM::ControlKind::DefaultButton, 560, 420, 150, 28, "Fortsetzen", "Continue"},
    {kStop, PLATFORM::ControlKind::Button, 720, 420, 150, 28, "Beenden (0)", "Exit (0)"},
}};

void registerDialog() {
    OPTDLG::addTemplatePair(kDialogDe, "Doppelpunkte", kDialogEn, "Double points", 884, 460, kRowsOfDialog);
}

// A number right-aligned in width columns; a row of the dialogue grows for
// a wider one, which then stands whole after a blank so that it never runs
// into the column before it.
std::string fitted(const char* text, size_t width) {
    std::string s = text;
    if (s.size() > width) return " " + s;
    return std::string(width - s.size(), ' ') + s;
}
std::string integerText(int64_t v, size_t width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(v));
    return fitted(buffer, width);
}
std::string fixedText(double v, size_t width) {
    // A value of 1e30 or more marks a point without value; no number
    // either way.
    if (!std::isfinite(v) || std::fabs(v) >= 1e30) return std::string(width, '*');
    // Three decimals, more where three do not hold the value to six
    // significant digits (-0.0025 is no -0.002) as far as they fit; a value
    // below 0.001 that they cannot hold in its exponent form (-1.250E-07);
    // fewer decimals where the three do not fit, then whole.
    const double a = std::fabs(v);
    const double tolerance = a > 0.0 ? 0.5 * std::pow(10.0, std::floor(std::log10(a)) - 5.0) : 0.0;
    int32_t decimals = 3;
    for (char text[64]; decimals < 9; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        if (std::fabs(std::atof(text) - v) <= tolerance) break;
        std::snprintf(text, sizeof text, "%.*f", decimals + 1, v);
        if (std::strlen(text) >= width) {
            if (a < 1.0e-3) {
                std::snprintf(text, sizeof text, "%.3E", v);
                return fitted(text, width);
            }
            break;
        }
    }
    return NUMBERFIT::column(v, static_cast<int32_t>(width), decimals).text;
}
// General notation of 12 columns with 5 significant digits: the fixed
// form and four blanks from 0.1 up to below 100000, else the exponent form.
std::string generalText(double v) {
    char buffer[64];
    const double a = std::fabs(v);
    if (!std::isfinite(v)) return std::string(12, '*');
    if (a >= 0.1 && a < 100000.0) {
        // Digits before the point: 0 below 1, so that 5 remain after it.
        int32_t digits = 0;
        while (digits < 5 && a >= std::pow(10.0, digits)) ++digits;
        int32_t decimals = 5 - digits;
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
        // Rounding may carry into a further digit (99999.5): one decimal less.
        std::string s = buffer;
        if (decimals > 0 && std::fabs(std::atof(buffer)) >= std::pow(10.0, digits)) {
            std::snprintf(buffer, sizeof buffer, "%.*f", decimals - 1, v);
            s = buffer;
        }
        if (decimals == 0) s += ".";
        return fitted(s.c_str(), 8) + "    ";
    }
    if (a == 0.0) return fitted("0.0000", 8) + "    ";
    // 0.12345E+06: the mantissa between 0.1 and 1.
    int32_t e = static_cast<int32_t>(std::floor(std::log10(a))) + 1;
    double m = v / std::pow(10.0, e);
    std::snprintf(buffer, sizeof buffer, "%.5f", m);
    if (std::fabs(std::atof(buffer)) >= 1.0) {
        ++e;
        m = v / std::pow(10.0, e);
        std::snprintf(buffer, sizeof buffer, "%.5f", m);
    }
    std::string s = buffer;
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
    s += exponent;
    return fitted(s.c_str(), 12);
}

std::string rightIn16(const std::string& name) {
    return fitted(FIXEDTEXT::trimRight(name.substr(0, 16)).c_str(), 16);
}

bool patternRow(std::string_view record, int32_t comAt, int32_t comWidth) {
    return comWidth >= 6 && comAt >= 1 && record.substr(static_cast<size_t>(comAt - 1), 6) == "muster";
}

std::string textAt(const std::string& record, int32_t at, int32_t width) {
    if (at < 1 || width < 1 || static_cast<size_t>(at - 1) >= record.size()) return std::string(16, ' ');
    return FIXEDTEXT::fit(record.substr(static_cast<size_t>(at - 1), static_cast<size_t>(std::min(width, 16))), 16);
}

// The path of the table's saved triangulation: <geoout>/result/<table
// without folder and extension>.tri, as the triangulation writes it.
bool triangleFile(const std::string& path, std::string& file, int32_t& status) {
    std::string geoout;
    if (!folderOf("geoout", geoout, status)) return false;
    const size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    file = geoout + "result/" + base + ".tri";
    return true;
}

// The rows of the group for the list.
std::vector<std::string> groupRows(const DuplicatePoints& p, const std::vector<int32_t>& group) {
    std::vector<std::string> rows;
    for (size_t l = 0; l < group.size(); ++l) rows.push_back(duplicateRow(p, static_cast<int32_t>(l + 1), group[l]));
    return rows;
}

// Shows the group until the user goes on (true) or stops (false).
bool showGroup(DuplicatePoints& p, const std::vector<int32_t>& group, bool& changed, bool& shown) {
    registerDialog();
    std::unique_ptr<PLATFORM::Dialog> d = createDialog(templateForLanguage(kDialogDe));
    if (d == nullptr) return false;  // no dialog: nothing is toggled
    shown = true;
    auto fill = [&](PLATFORM::Dialog& dialog) {
        const std::vector<std::string> rows = groupRows(p, group);
        dialog.setItems(kRows, rows);
        dialog.select(kRows, 0);
        for (size_t l = 0; l < group.size(); ++l)
            if (p.deleted[static_cast<size_t>(group[l] - 1)] != 0) dialog.select(kRows, static_cast<int32_t>(l + 1));
    };
    auto toggle = [&](int32_t row) {
        auto& flag = p.deleted[static_cast<size_t>(group[static_cast<size_t>(row - 1)] - 1)];
        flag = flag != 0 ? 0 : 0xFF;
        changed = true;
    };
    // The header over the rows' columns of characters.
    d->setFixedPitch(kHeader);
    d->setFixedPitch(kRows);
    d->setText(kHeader, duplicateHeader(p));
    const bool en = english();
    d->setText(kPrompt, en ? "Select a number to delete or activate.\nPress Enter to continue or 0 to exit"
                           : "W\xE4hlen Sie eine Nummer aus, um den Punkt zu streichen bzw. zu aktivieren.\n"
                             "Fortsetzen mit Enter, Beenden mit 0");
    fill(*d);
    d->setCallback(kRows, [&](PLATFORM::Dialog& dialog, int32_t) {
        // Every row whose selection differs from its mark was toggled.
        const std::vector<int32_t> chosen = dialog.selections(kRows);
        for (size_t l = 0; l < group.size(); ++l) {
            const bool on = std::find(chosen.begin(), chosen.end(), static_cast<int32_t>(l + 1)) != chosen.end();
            const bool marked = p.deleted[static_cast<size_t>(group[l] - 1)] != 0;
            if (on != marked) toggle(static_cast<int32_t>(l + 1));
        }
        fill(dialog);
    });
    d->setCallback(kNumber, [&](PLATFORM::Dialog& dialog, int32_t) {
        // The keyboard answer: 0 stops, a row number 1..9 with an optional
        // second digit toggles that row, anything else waits for another.
        const std::string text = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(dialog.text(kNumber)));
        if (text == "0") {
            dialog.end(kStop);
            return;
        }
        if (text.empty() || text[0] < '1' || text[0] > '9') return;
        int32_t row = text[0] - '0';
        if (text.size() >= 2 && text[1] >= '0' && text[1] <= '9') row = row * 10 + (text[1] - '0');
        if (text.size() > 2) return;
        if (row < 1 || row > static_cast<int32_t>(group.size())) return;
        toggle(row);
        fill(dialog);
        dialog.setText(kNumber, "");
    });
    const int32_t result = d->run();
    return result == PLATFORM::kOk;
}

}  // namespace

std::string duplicateHeader(const DuplicatePoints& p) {
    const bool en = english();
    // Each heading ends where its column's number or mark ends in the rows:
    // the row number 3, the mark after two blanks under the middle of
    // "del", the point number 7, x and y 12, the value 10 or the 8 of
    // general notation before its four blanks, the name right in 16 after
    // two blanks, symbol and colour 4, the kind after two blanks under the
    // middle of "art"; the extra texts' heading after a blank behind it.
    const auto right = [](std::string_view heading, size_t width) {
        return std::string(width > heading.size() ? width - heading.size() : 0, ' ') + std::string(heading);
    };
    std::string h = right("Num", 3) + " del" + right(en ? "point" : "Punkt", 6);
    h += right("x", 12) + right("y", 12);
    h += p.zexpUsed ? right("z", 8) + "    " : right("z", 10);
    h += "  " + right(en ? "name" : "Name", 16) + " " + right(en ? "sym" : "Sym", 4) + right(en ? "col" : "Col", 4);
    h += en ? " art" : " Art";
    if (p.extras) h += en ? " ascii" : " ASCII";
    return h;
}

std::string duplicateRow(const DuplicatePoints& p, int32_t row, int32_t k) {
    const auto i = static_cast<size_t>(k - 1);
    std::string s = integerText(row, 3) + "  ";
    s += p.deleted[i] != 0 ? "y" : " ";
    s += integerText(p.number[i], 7);
    s += fixedText(p.x[i], 12) + fixedText(p.y[i], 12);
    s += p.zexpUsed ? generalText(p.value[i]) : fixedText(p.value[i], 10);
    s += "  " + rightIn16(p.name[i]) + " ";
    const auto number = [](int32_t v) { return v == kBlankNumber ? std::string(4, ' ') : integerText(v, 4); };
    s += number(p.symbol[i]) + number(p.colour[i]) + "  ";
    s += p.kind[i] == 0 ? ' ' : p.kind[i];
    s += " ";
    s += p.extra1[i].substr(0, static_cast<size_t>(std::clamp(p.extra1Width, 0, 16))) + " " +
         FIXEDTEXT::fit(p.extra2[i], 16);
    return FIXEDTEXT::trimRight(s);
}

void GEODOUBD(std::string_view table, DuplicatePoints& p, int32_t n, int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(table);
    auto fail = [&]() { CATERR("geodoubd"); };

    // Opening and the field test. The marks chosen on this reading are
    // written back only into the same table (its stamp checked then).
    const TABLELOCK::Stamp stamp = TABLELOCK::stampOf(path);
    DBOPEN(path, status);
    if (status != 0) return fail();
    const int32_t records = DBASE::TABLE.recordCount;
    const PointFields w = pointFields();
    const int32_t comAt = DBPOSITION("com"), comWidth = DBFIELDL("com");
    const int32_t a1At = DBPOSITION("asci1"), a1Width = DBFIELDL("asci1");
    const int32_t a2At = DBPOSITION("asci2"), a2Width = DBFIELDL("asci2");
    const int32_t symAt = DBPOSITION("sym"), colAt = DBPOSITION("col");
    // The dialogue's rows show the fields in columns of their widths.
    if (!narrowPointFieldsTaken(w, false, path, status)) {
        DBASE::DBDISCARD();
        return fail();
    }
    PointFields read = w;
    read.rand = 0;
    p = DuplicatePoints{};
    p.extras = a1Width > 0 || a2Width > 0;
    p.extra1Width = std::min(a1Width, 16);
    std::vector<int32_t> punkt;

    // Reading.
    std::string text;
    bool end = false;
    int32_t k = 0;
    while (!end) {
        DBREADL(text, end, status);
        if (status != 0) return fail();
        if (patternRow(text, comAt, comWidth)) continue;
        if (++k > n) {
            DBASE::DBDISCARD();
            CatValues v;
            v.i(10);
            CATMESS("ORVANTIE", 10, v, status);
            status = 1;
            return fail();
        }
        PointRecord r;
        bool error = false;
        ISOHYRD(text, read, r, error);
        if (error) {
            DBASE::DBDISCARD();
            DAFFIRM("Error: " + FIXEDTEXT::trimRight(text), 1);
            pathMessage("ORVANTIE", 20, path, status);
            return fail();
        }
        p.number.push_back(k);
        punkt.push_back(r.number);
        p.x.push_back(r.x);
        p.y.push_back(r.y);
        if (r.zexp != 0.0f) p.zexpUsed = true;
        p.value.push_back(r.value());
        p.name.push_back(FIXEDTEXT::fit(r.name, 16));
        // A number the table leaves null: blank, or starred as GDAL and
        // shapelib write a null number.
        const auto blank = [&](int32_t at, int32_t width) {
            if (width <= 0) return true;
            const std::string field = FIXEDTEXT::trimLeft(textAt(text, at, width));
            return field.empty() || field[0] == '*';
        };
        p.symbol.push_back(blank(symAt, w.sym) ? kBlankNumber : r.symbol);
        p.colour.push_back(blank(colAt, w.col) ? kBlankNumber : r.colour);
        p.kind.push_back(r.kind.empty() ? ' ' : r.kind[0]);
        std::string mark = r.deletion;
        UNCAPSLK(mark);
        p.deleted.push_back(mark == "y" || mark == "j" ? 0xFF : 0);
        p.extra1.push_back(a1Width > 0 ? textAt(text, a1At, a1Width) : std::string(16, ' '));
        p.extra2.push_back(a2Width > 0 ? textAt(text, a2At, a2Width) : std::string(16, ' '));
    }
    p.count = k;
    const int32_t count = k;

    // The radius.
    const bool en = english();
    float radius = 10.0f;
    GETVALUE(en ? "Double point distance" : "Doppelpunktabstand", 0.1f, 1000.0f, radius);
    if (radius == 0.0f) return;
    const double r = radius;

    // The search, group by group.
    bool changed = false;
    int32_t groups = 0;
    for (int32_t j = 1; j <= count; ++j) {
        const auto ji = static_cast<size_t>(j - 1);
        if (!(p.x[ji] > 0.0)) continue;
        std::vector<int32_t> group{j};
        for (int32_t m = j + 1; m <= count; ++m) {
            const auto mi = static_cast<size_t>(m - 1);
            if (!(p.x[mi] > 0.0)) continue;
            const double dx = p.x[ji] - p.x[mi], dy = p.y[ji] - p.y[mi];
            if (!(std::fabs(dx) < r && std::fabs(dy) < r && dx * dx + dy * dy <= r * r)) continue;
            if (group.size() >= kGroupLimit) {
                DAFFIRM(en ? "More than 20 points inside the search radius found"
                           : "Mehr als 20 Punkte innerhalb des Suchradius gefunden",
                        1);
                break;
            }
            group.push_back(m);
        }
        if (group.size() < 2) continue;
        ++groups;
        bool shown = false;
        if (!showGroup(p, group, changed, shown)) break;
    }
    // A search that found no group says so (a Cancel, whose radius is
    // negative, searched nothing).
    if (groups == 0 && r > 0.0) {
        CatValues v;
        v.r(radius);
        v.a(shortenedPath(TLV::shownName(path)), 64);
        int32_t information = 0;
        CATMESS("ORVANTIE", 270, v, information);
    }
    if (!changed) return;

    // Writing back: every record checked against the point it was read
    // as; nothing reaches the table unless the whole pass succeeds.
    int32_t comAt2 = 0, comWidth2 = 0;
    const char* markField = "del";
    bool hasMark = false;
    bool stale = false;
    k = 0;
    TABLELOCK::Lock lock;
    if (!lock.take(path, TABLELOCK::Mode::Edit, "geodoubd", status) ||
        !TABLELOCK::unchangedSince(path, stamp, "geodoubd", status))
        return;
    const bool written = updatePointRecords(
        path,
        [&] {
            markField = DBFIELDL("del") > 0 ? "del" : "art";
            hasMark = DBFIELDL(markField) > 0;
            comAt2 = DBPOSITION("com");
            comWidth2 = DBFIELDL("com");
            stale = DBASE::TABLE.recordCount != records;
        },
        [&](RecordUpdate& u, bool& stop) {
            if (stale) {
                // The table is no longer the one the marks were chosen on.
                pathMessage("ORVANTIE", 30, path, status);
                stop = true;
                return false;
            }
            if (patternRow(u.text, comAt2, comWidth2)) return false;
            ++k;
            if (k > count || (w.punkt > 0 && u.number != punkt[static_cast<size_t>(k - 1)])) {
                pathMessage("ORVANTIE", 30, path, status);
                stop = true;
                return false;
            }
            if (!hasMark) return false;
            if (writeMark(u.text, markField, p.deleted[static_cast<size_t>(k - 1)] != 0 ? 'y' : ' ', u.position, path,
                          status))
                return true;
            stop = true;
            return false;
        },
        "geodoubd", status);
    if (!written) return;
    DAFFIRM(TLV::shownName(path) + (en ? " saved" : " gespeichert"), 1);

    // The saved triangulation no longer fits the table.
    std::string tri;
    if (!triangleFile(path, tri, status)) return fail();
    int32_t s = 0;
    FILEDELETE(tri, s);
    std::error_code ec;
    if (s != 0 || std::filesystem::exists(tri, ec)) {
        pathMessage("ORVANTIE", 30, tri, status);
        return fail();
    }
}

}  // namespace TLV
