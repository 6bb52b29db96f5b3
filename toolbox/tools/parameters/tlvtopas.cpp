#include "tlvtopas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "foundation/base/caterror.h"
#include "dbftopar.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablelock.h"
#include "toolbox/graphics/isoblk.h"
#include "isoparasw.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "parafile.h"
#include "parupdat.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/work_job.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"
#include "foundation/base/messagepath.h"

namespace TLV {

namespace {

constexpr std::array<float, 8> kSamples = {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f};

// An area as the section sees it: single-precision points, y as
// elevation, its code and text.
struct SectionArea {
    std::vector<float> x, y;
    float ymin = 0, ymax = 0, xmin = 0, xmax = 0;
    int32_t code = 0;
    float value = 0;
    std::string text;
    AreaHoles holes;  // in section units, as the outline
};

std::vector<SectionArea> sectionAreas(std::span<const GraphicElement> areas, bool xSection) {
    std::vector<SectionArea> out;
    for (const GraphicElement& e : areas) {
        if (e.kind != 1 || e.x.empty()) continue;
        if (ISCOOFRAME(static_cast<int32_t>(e.x.size()), e.pen, e.value, e.colour, e.type, e.kind)) continue;
        SectionArea a;
        const double cut = e.cut != 0.0 ? e.cut : 1.0;
        for (size_t k = 0; k < e.x.size(); ++k) {
            a.x.push_back(static_cast<float>(e.x[k]));
            a.y.push_back(static_cast<float>(e.y[k] / cut));
        }
        a.xmin = *std::min_element(a.x.begin(), a.x.end());
        a.xmax = *std::max_element(a.x.begin(), a.x.end());
        a.ymin = *std::min_element(a.y.begin(), a.y.end());
        a.ymax = *std::max_element(a.y.begin(), a.y.end());
        for (size_t h = 0; h < e.holes.x.size(); ++h) {
            std::vector<double> hy = e.holes.y[h];
            for (double& v : hy) v /= cut;
            a.holes.add(e.holes.x[h], hy);
        }
        a.code = sectionAreaCode(e.colour, e.pen, xSection);
        a.value = e.value;
        a.text = FIXEDTEXT::isBlank(e.text) ? FIXEDTEXT::fit(e.layer, 32) : FIXEDTEXT::fit(e.text, 32);
        out.push_back(std::move(a));
    }
    return out;
}

bool inArea(const SectionArea& a, float x, float y) {
    return INPOLY(x, y, a.x, a.y, static_cast<int32_t>(a.x.size())) && !a.holes.holds(x, y, 0.0);
}

// The section table of magnifier 0 in the data folder.
// The section's global parameter table where the engine finds it (the data
// folder, then the shared one): para.dbf, par0.dbf or pa00.dbf; when none
// is there, TLVTOOLS 670 names all three.
bool sectionTable(std::string& path, int32_t& status) {
    const std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    const std::string prefix = code.substr(0, std::min<size_t>(code.size(), 4));
    // A prefix of fewer than four letters: the engine's hrspara0.dbf, else
    // hrspara.dbf.
    const std::vector<std::string> names = prefix.size() < 4 ? PARAFILE::oneCharacterNames(prefix, '0')
                                                             : std::vector<std::string>{prefix + "para.dbf", prefix + "par0.dbf"};
    bool found = false;
    for (const std::string& name : names)
        if ((found = findTable(name, path, false, "tlvtopas", status))) break;
    if (!found && status != 0) return false;
    if (!found && !findTable(prefix + "pa00.dbf", path, false, "tlvtopas", status)) {
        if (status != 0) return false;
        // None of them: every name looked for, and the folder.
        PARAFILE::NOTABLES(status);
        return false;
    }
    // The table in the messages as the run's list of files written names
    // it: below the current folder relative to it, without "." steps.
    std::filesystem::path shown = std::filesystem::path(path).lexically_normal();
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (!ec && shown.is_absolute()) {
        const std::filesystem::path below = shown.lexically_relative(here);
        if (!below.empty() && *below.begin() != "..") shown = below;
    }
    path = shown.string();
    return true;
}

// Says the records of the table whose key lies outside the section's grid
// of nodes and layers (TLVTOOLS 790): how many, the first one's record
// number and key, and the table.
struct OutsideRecords {
    int32_t count = 0, record = 0, is = 0, jz = 0, mg = 0;
    void add(int32_t k, int32_t i, int32_t j, int32_t l) {
        if (count++ > 0) return;
        record = k;
        is = i;
        jz = j;
        mg = l;
    }
    void say(const std::string& path) const {
        if (count == 0) return;
        int32_t shown = 0;
        CatValues v;
        const int32_t number = TLV::countedMessage(790, count, v);
        v.i(record).i(is).i(jz).i(mg).a(shortenedPath(path), 64);
        CATMESS("TLVTOOLS", number, v, shown);
    }
};

// A grid line none of whose records lies inside the section has no
// coordinate: the elements on both sides of it are left as they are (no
// area is looked for between an unknown line and its neighbour), and
// TLVTOOLS 800 says how many lines, the first of them and the table.
void withoutPlace(SectionModel& model, const std::vector<int32_t>& lineLayer, int32_t noLine, const std::string& path) {
    const size_t cells = static_cast<size_t>(model.cells);
    int32_t count = 0, first = 0;
    for (size_t at = 0; at <= cells; ++at) {
        if (lineLayer[at] != noLine) continue;
        if (count++ == 0) first = static_cast<int32_t>(at + 1);
        for (size_t l = 0; l < static_cast<size_t>(model.layers); ++l) {
            if (at > 0) model.thickness[l * cells + at - 1] = 0.0f;
            if (at < cells) model.thickness[l * cells + at] = 0.0f;
        }
    }
    if (count == 0) return;
    int32_t shown = 0;
    CatValues v;
    const int32_t number = TLV::countedMessage(800, count, v);
    v.i(first).a(shortenedPath(path), 64);
    CATMESS("TLVTOOLS", number, v, shown);
}

// Reads the elements of the section: the records of row 1 (x-section) or
// column 1 (y-section). A record whose key lies outside the grid of nodes
// and layers holds no element of the section: it is passed over and said.
bool readSection(const std::string& path, bool xSection, SectionModel& model, std::string_view routine,
                 int32_t& status) {
    DBOPEN(path, status);
    if (status != 0) {
        CATERR(routine);
        return false;
    }
    const int32_t records = DBASE::TABLE.recordCount;
    const size_t cells = static_cast<size_t>(model.cells), layers = static_cast<size_t>(model.layers);
    model.lines.assign(cells + 1, 0.0f);
    model.bottom.assign(cells * layers, 0.0f);
    model.thickness.assign(cells * layers, 0.0f);
    model.records.assign(cells * layers, 0);
    const bool hasM2 = DBFIELDL("m2") > 0, hasM3 = DBFIELDL("m3") > 0;
    const char* const coordinateField = xSection ? "x" : "y";
    std::string text;
    bool end = false;
    // A field the table has not, or one of a record that does not read, is
    // named with the record and the table; nothing is written.
    auto refused = [&](const char* name, ValueRange range, int32_t record) {
        PARAFILE::fieldRefused(text, name, record, range, path, status);
        if (!end) DBASE::DBDISCARD();
        CATERR(routine);
        return false;
    };
    for (const char* name : {"is", "jz", "mg", coordinateField, "zu", "m1"})
        if (DBFIELDL(name) == 0) return refused(name, PARAFILE::kKeyRange, 0);
    // A value of stars (too wide for its field, or null as GIS programs
    // write it) does not read either.
    auto real = [&](const char* name, float& v) {
        v = 0.0f;
        bool e = false;
        DBREA(text, name, v, e);
        std::string shown;
        bool shownError = false;
        DBASCI(text, name, shown, shownError);
        const std::string t = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(shown));
        return !e && !(!t.empty() && t.find_first_not_of('*') == std::string::npos);
    };
    // The section's grid of nodes: the elements' lines and its closing
    // row (x-section) or column (y-section).
    const int32_t columns = xSection ? model.cells + 1 : 2, rows = xSection ? 2 : model.cells + 1;
    OutsideRecords outside;
    int64_t lastPlace = 0;
    // A grid line's coordinate: that of its record of layer 1, else of the
    // highest layer of the section it has (its layer 1 may lie outside),
    // else of its record in the closing row (column), which carries the
    // grid lines' coordinates too.
    const int32_t noLine = 2 * model.layers + 1;
    std::vector<int32_t> lineLayer(cells + 1, noLine);
    auto takeLine = [&](int32_t along, int32_t mg, float coordinate) {
        const auto at = static_cast<size_t>(along - 1);
        if (along < 1 || at > cells || mg >= lineLayer[at]) return;
        lineLayer[at] = mg;
        model.lines[at] = coordinate;
    };
    for (int32_t k = 1; !end && k <= records; ++k) {
        DBREADL(text, end, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            CATERR(routine);
            return false;
        }
        int32_t is = 0, jz = 0, mg = 0;
        bool e1 = false, e2 = false, e3 = false;
        DBINT(text, "is", is, e1);
        DBINT(text, "jz", jz, e2);
        DBINT(text, "mg", mg, e3);
        if (e1 || e2 || e3) {
            const char* name = e1 ? "is" : e2 ? "jz" : "mg";
            return refused(name, PARAFILE::keyRange(name, columns, rows, model.layers), k);
        }
        if (is < 1 || is > columns || jz < 1 || jz > rows || mg < 1 || mg > model.layers) {
            outside.add(k, is, jz, mg);
            continue;
        }
        const int64_t place = mg + (static_cast<int64_t>(jz - 1) * columns + is - 1) * model.layers;
        if (place <= lastPlace) model.ordered = false;
        lastPlace = place;
        const int32_t along = xSection ? is : jz, across = xSection ? jz : is;
        float coordinate = 0, zu = 0, m1 = 0, m2 = 0, m3 = 0;
        if (across != 1) {
            // Taken only where it holds a number: a blank is no place.
            std::string given;
            bool e = false;
            DBASCI(text, coordinateField, given, e);
            if (!e && !FIXEDTEXT::isBlank(given) && real(coordinateField, coordinate))
                takeLine(along, model.layers + mg, coordinate);
            continue;
        }
        if (!real(coordinateField, coordinate)) return refused(coordinateField, kCoordinateRange, k);
        // The records of the closing line carry its coordinate alone: their
        // zu and thicknesses may be null, as the engine reads them.
        takeLine(along, mg, coordinate);
        if (along > model.cells) continue;
        if (!real("zu", zu)) return refused("zu", kHeadRange, k);
        if (!real("m1", m1)) return refused("m1", kHeadRange, k);
        if (hasM2 && !real("m2", m2)) return refused("m2", kHeadRange, k);
        if (hasM3 && !real("m3", m3)) return refused("m3", kHeadRange, k);
        if (along >= 1 && along <= model.cells && mg >= 1 && mg <= model.layers) {
            const size_t at = static_cast<size_t>(mg - 1) * cells + static_cast<size_t>(along - 1);
            model.bottom[at] = zu;
            model.thickness[at] = m1 + m2 + m3;
            model.records[at] = k;
        }
    }
    if (!end) DBASE::DBDISCARD();
    outside.say(path);
    withoutPlace(model, lineLayer, noLine, path);
    return true;
}

// Writes the marks: the update by cell key over the elements of the
// section with a thickness.
void updateSection(const std::string& path, bool xSection, const SectionModel& model,
                   const std::vector<SectionMark>& marks, int32_t tableColumns, std::string_view routine,
                   int32_t& status) {
    status = 0;
    const bool en = english();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR(routine);
    };
    // The display fields w, wexp, colb, cola, asci, then isoth.
    static const std::string kFields[6] = {PARAMETERS::kEditFields[0], PARAMETERS::kEditFields[1],
                                           PARAMETERS::kEditFields[2], PARAMETERS::kEditFields[3],
                                           PARAMETERS::kEditFields[4], "isoth"};
    for (const SectionMark& m : marks)
        if (m.code > 99) {
            CatValues v;
            v.a(kFields[2], 10).a(shortenedPath(path), 64);
            CATMESS("TALVERON", 230, v, status);
            return fail();
        }
    DBOPEN(path, status);
    if (status != 0) return fail();
    const int32_t wWidth = DBFIELDL("w"), colbWidth = DBFIELDL(kFields[2]);
    const bool isoth = xSection && DBFIELDL("isoth") > 0;
    DBASE::DBDISCARD();
    if ((wWidth > 0 && wWidth < 7) || (colbWidth > 0 && colbWidth < 2)) {
        pathMessage("DBOPEN", 10, path, status);
        return fail();
    }
    // An x-section's codes belong in isoth too: a table without the field
    // gets them in colb alone, and is told so (TLVTOOLS 805).
    if (xSection && !isoth) {
        int32_t shownWarning = 0;
        pathMessage("TLVTOOLS", 805, path, shownWarning);
    }
    const size_t cells = static_cast<size_t>(model.cells);
    // A failure of the update ends the job with its message: the bar goes
    // as the job goes.
    WorkJob job(FIXEDTEXT::fit("Update " + path.substr(path.rfind('/') + 1), 32));
    int32_t along = 1, mg = 1;
    const int64_t total = static_cast<int64_t>(cells) * model.layers;
    int64_t handed = 0;
    auto next = [&](CellUpdate& u, int32_t&) {
        // Records in table order: jz, then is, then mg.
        while (along <= model.cells) {
            const int32_t a = along, l = mg;
            if (++mg > model.layers) {
                mg = 1;
                ++along;
            }
            ++handed;
            job.step(0.1f + 100.0f * static_cast<float>(handed) / static_cast<float>(std::max<int64_t>(total, 1)));
            const size_t at = static_cast<size_t>(l - 1) * cells + static_cast<size_t>(a - 1);
            if (!(model.thickness[at] > 0.0f)) continue;
            const SectionMark& m = marks[at];
            u.is = xSection ? a : 1;
            u.jz = xSection ? 1 : a;
            u.mg = l;
            // The element's own record: one outside the section may stand
            // before it, within its column or ahead of the first.
            // A table whose own records are out of order is refused by
            // the update (its record at the key's place is another's).
            u.record = model.ordered ? model.records[at] : 0;
            u.values.assign(6, std::string());
            if (m.code < 0) {
                u.kept = 1u << 5;  // isoth stays
                return true;
            }
            parameterValueTexts(m.value, u.values[0], u.values[1]);
            // Counted among the changed records without a value.
            if (FIXEDTEXT::isBlank(u.values[0])) u.classes = 1u;
            char code[8];
            std::snprintf(code, sizeof code, "%2d", m.code);
            u.values[2] = code;
            u.values[4] = m.text;
            u.values[5] = code;
            u.kept = (1u << 3) | (isoth ? 0u : (1u << 5));
            return true;
        }
        return false;
    };
    CellUpdateCounts updated;
    PUPDAT(path, tableColumns, model.layers, kFields, next, updated, status);
    if (status != 0) return fail();
    job.finish();
    // The records whose bytes changed: given values or blanked; a record
    // that stays as it was (a blank element left blank) is no change, and
    // a table of none is left as it was.
    if (updated.records == 0) return saidUnchanged(path);
    const int32_t withoutValue = updated.ofClass[0];
    std::string shown = TLV::changedRecords(updated.records);
    if (withoutValue > 0)
        shown += en ? ", " + std::to_string(withoutValue) + " of them without a value (w left blank)"
                    : ", davon " + std::to_string(withoutValue) + " ohne Wert (w leer gelassen)";
    DAFFIRM(shown, 1);
}

}  // namespace

int32_t sectionAreaCode(int32_t colour, int32_t pen, bool xSection) {
    const int32_t r = std::abs(pen);
    if (r >= 2 && r <= 99 && (!xSection || colour <= 8)) return 10 * colour + (r + 9) / 10;
    return colour;
}

void PARMARKX(const SectionModel& model, std::span<const GraphicElement> elements, std::vector<SectionMark>& marks) {
    const size_t cells = static_cast<size_t>(model.cells);
    marks.assign(cells * static_cast<size_t>(model.layers), SectionMark{});
    struct Top {
        int32_t code = -1;
        float top = -1.0e38f;
        std::string text = std::string(32, ' ');
    };
    std::vector<Top> tops(cells);
    const std::vector<SectionArea> areas = sectionAreas(elements, true);
    const auto& col = model.lines;
    for (const SectionArea& a : areas) {
        const float xa = std::min(a.xmin, col.front()), xb = std::max(a.xmax, col.back());
        if (!(xb > xa && a.ymax > a.ymin)) continue;
        for (int32_t l = 0; l < model.layers; ++l)
            for (size_t i = 0; i < cells; ++i) {
                const size_t at = static_cast<size_t>(l) * cells + i;
                const float zb = model.bottom[at], m = model.thickness[at];
                if (!(zb >= a.ymin - m && zb <= a.ymax + m && m > 0.0f)) continue;
                const float xm = col[i] + 0.5f * (col[i + 1] - col[i]);
                float z = zb;
                bool hit = false;
                for (int32_t t = 0; t < 20; ++t) {
                    z = zb + 0.05f * m * static_cast<float>(t);
                    if (inArea(a, xm, z)) {
                        hit = true;
                        break;
                    }
                }
                if (!hit) continue;
                // The highest crossing of the outline above the bottom.
                std::vector<float> crossings;
                for (size_t k = 0; k + 1 < a.x.size(); ++k) {
                    const float xk = a.x[k], xn = a.x[k + 1], yk = a.y[k], yn = a.y[k + 1];
                    if ((xk <= xm && xm < xn) || (xn < xm && xm <= xk)) {
                        const float c = yk + (yn - yk) / (xn - xk) * (xm - xk);
                        if (crossings.size() < 100)
                            crossings.push_back(c);
                        else
                            crossings.back() = c;
                    }
                }
                float o = -1.0e38f;
                for (float c : crossings)
                    if (c > zb) o = std::max(o, c);
                const float top = std::min(zb + m, o);
                const float covered = (col[i + 1] - col[i]) * (top - z);
                SectionMark& mark = marks[at];
                if (mark.code <= 0 || covered >= mark.area) {
                    mark.code = a.code;
                    mark.value = top;
                    mark.area = covered;
                    mark.text = a.text;
                }
                if (top > tops[i].top) tops[i] = Top{a.code, top, a.text};
            }
    }
    // The first marked layer of a column takes the area reaching highest.
    for (size_t i = 0; i < cells; ++i) {
        if (tops[i].top <= -1.0e38f) continue;
        for (int32_t l = 0; l < model.layers; ++l) {
            SectionMark& mark = marks[static_cast<size_t>(l) * cells + i];
            if (mark.code < 0) continue;
            mark.code = tops[i].code;
            mark.value = tops[i].top;
            mark.text = tops[i].text;
            break;
        }
    }
}

void PARMARKY(const SectionModel& model, std::span<const GraphicElement> elements, std::vector<SectionMark>& marks) {
    const size_t cells = static_cast<size_t>(model.cells);
    marks.assign(cells * static_cast<size_t>(model.layers), SectionMark{});
    const std::vector<SectionArea> areas = sectionAreas(elements, false);
    const auto& row = model.lines;
    for (const SectionArea& a : areas) {
        const float xa = std::min(a.xmin, row.front()), xb = std::max(a.xmax, row.back());
        if (!(xb > xa && a.ymax > a.ymin)) continue;
        for (int32_t l = 0; l < model.layers; ++l)
            for (size_t r = 0; r < cells; ++r) {
                const size_t at = static_cast<size_t>(l) * cells + r;
                const float zb = model.bottom[at], m = model.thickness[at];
                if (!(a.ymin <= zb && zb <= a.ymax && m > 0.0f)) continue;
                const float width = row[r + 1] - row[r];
                SectionMark& mark = marks[at];
                bool hit = inArea(a, row[r] + 0.5f * width, zb + 0.5f * m);
                if (!hit && mark.code < 0) {
                    for (size_t fa = 0; fa < kSamples.size() && !hit; ++fa)
                        for (size_t fb = 0; fb < kSamples.size() && !hit; ++fb)
                            hit = inArea(a, row[r] + width * kSamples[fa], zb + m * kSamples[fb]);
                }
                if (!hit) continue;
                mark.code = a.code;
                mark.value = a.value;
                mark.text = a.text;
            }
    }
}

void TLVTOPAS(std::string& file, std::span<float> /*xLines*/, std::span<float> /*yLines*/, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvtopas");
    };
    std::string graphic = FIXEDTEXT::trimRight(file);
    if (graphic.empty()) {
        const std::string extensions[4] = {"bln", "bls", "drw", "*"};
        chooseFile(false, projectFolderFor("isoline"), "", extensions, graphic, "tlvtopas", status);
        if (graphic.empty()) return;
        file = graphic;
    }
    std::string table;
    if (!sectionTable(table, status)) return fail();
    // The table's edit, from the reading of the section to its
    // replacement, under its lock.
    TABLELOCK::Lock lock;
    if (!lock.take(table, TABLELOCK::Mode::Edit, "tlvtopas", status)) return fail();
    // The section's size from its last record; its grid lines are read
    // with its records, so that a section of any length the engine takes
    // (1,000,000 columns) is carried, not only the 1,023 of a grid line
    // array.
    int32_t ni = 0, nj = 0, nl = 0, magnifier = 0;
    PARAFILE::PARDIMEN(table, ni, nj, nl, magnifier, status);
    if (status != 0) return fail();
    const bool xSection = ni >= 2 && nj == 1, ySection = ni == 1 && nj >= 2;
    if (!xSection && !ySection) {
        CATMESS("TLVTOOLS", 80, CatValues{}, status);
        return fail();
    }
    const char* markRoutine = xSection ? "parmarkx" : "parmarky";
    // The graphic whole before the table is touched.
    std::vector<GraphicElement> elements;
    const int32_t kinds[1] = {1};
    std::vector<double> x(32767), y(32767);
    if (!readGraphicElements(graphic, kinds, x, y, elements, markRoutine, status)) return fail();
    SectionModel model;
    model.cells = xSection ? ni : nj;
    model.layers = nl;
    if (!readSection(table, xSection, model, markRoutine, status)) return fail();
    std::vector<SectionMark> marks;
    if (xSection)
        PARMARKX(model, elements, marks);
    else
        PARMARKY(model, elements, marks);
    updateSection(table, xSection, model, marks, ni + 1, xSection ? "parupdax" : "parupday", status);
    if (status != 0) return fail();
}

}  // namespace TLV
