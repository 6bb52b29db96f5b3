#include "isohisol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "geofiltr.h"
#include "toolbox/dialog/getisyl.h"
#include "toolbox/graphics/graline.h"
#include "isoaggr.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isolin3.h"
#include "isopfeil.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/isord.h"
#include "toolbox/launcher/levels.h"
#include "toolbox/compose/mappage.h"
#include "measured_tools.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/launcher/tlvroutine.h"

namespace TLV {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRoutine = "isohisol";

bool exists(const std::string& path, int32_t& status) {
    std::error_code ec;
    const bool there = fs::exists(path, ec);
    if (ec) {
        pathMessage("ORVANTIE", 30, path, status);
        return false;
    }
    status = 0;
    return there;
}

// One writer for a file: new (ISOBLNWT) or appended (ISOBLNAP).
struct Writer {
    std::string file;
    bool append = false;
    bool wrote = false;
    void put(int32_t np, int32_t pen, float value, int32_t first, int32_t second, int32_t kind,
             std::string_view text, std::span<const double> x, std::span<const double> y, int32_t& status) {
        int32_t p = pen;
        if (append) ISOBLNAP(file, np, p, value, first, second, kind, text, x, y, status);
        else ISOBLNWT(file, np, p, value, first, second, kind, text, x, y, status);
        wrote = true;
    }
    void layer(std::string_view name, int32_t& status) {
        put(0, 0, 0.0f, 0, 0, -1, FIXEDTEXT::fit(name, 32), {}, {}, status);
    }
    void close(int32_t& status) {
        int32_t p = 0;
        if (append) ISOBLNAP(file, 0, p, 0.0f, 0, 0, 0, " ", {}, {}, status);
        else ISOBLNWT(" ", 0, p, 0.0f, 0, 0, 0, " ", {}, {}, status);
    }
};

int32_t nint(double v) {
    return static_cast<int32_t>(std::lround(v));
}

// The class layer names.
std::string className(int32_t l) {
    return "isosolid_" + std::to_string(l);
}

}  // namespace

void ISOHISOL(ScatteredContourRun& run, int32_t& status) {
    status = 0;
    const bool en = english();
    const auto fail = [&](const char* also = nullptr) {
        if (status <= 0) status = 1;
        if (also) CATERR(also);
        CATERR(kRoutine);
    };
    std::string tmp, out;
    if (!folderOf("geotmp", tmp, status) || !folderOf("geoout", out, status)) return fail();
    const std::string iso = out + "isoline/";
    std::error_code ec;
    fs::create_directories(iso, ec);
    std::string name = FIXEDTEXT::trimRight(run.dataSet);
    const std::string lin = tmp + name + ".lin";
    const size_t np = std::min({run.x.size(), run.y.size(), run.value.size(), static_cast<size_t>(std::max(run.np, 0))});
    const size_t ntri = std::min(run.triangles.size() / 3, static_cast<size_t>(std::max(run.ntri, 0)));
    int32_t maxAggregations = 8;
    bool append = false;
    const auto deleteLayers = [&] {
        int32_t ierr = 0;
        GEOUTILS::ISOTMPDL_FNAME(name, false, true, true, ierr);
        if (ierr != 0) status = 1;
    };

    // 1, 2. A new graphic, or the line file to append to.
    if (run.menuCode == 17) {
        const bool there = exists(lin, status);
        if (status > 0) return fail();
        if (LINEFILES.binary && there) {
            append = true;
        } else {
            // The line files of the contour folder are offered whatever the
            // system (the list once depended on its code).
            std::vector<std::string> names(99, std::string(16, ' '));
            int32_t count = 99;
            GETFILNM(iso + "*.lin", names, count);
            if (count >= 1 && !FIXEDTEXT::isBlank(names[0])) {
                const int32_t chosen = GETSELKT(en ? "Append contour lines on" : "Anf\xFCgen der Isolinien an", names,
                                                count, names[0]);
                if (chosen >= 1) {
                    // The chosen name keeps its case (the folders too).
                    const std::string file = iso + FIXEDTEXT::trimRight(names[static_cast<size_t>(chosen - 1)]);
                    ISOBLNRW(file, lin, 0.0, 0.0, 0.0, 0.0, run.workX, run.workY, status);
                    if (status > 0) return fail();
                    const std::string peg = file.substr(0, file.size() - 3) + "peg";
                    if (exists(peg, status)) {
                        ISOBLNRW(peg, tmp + name + ".peg", 0.0, 0.0, 0.0, 0.0, run.workX, run.workY, status);
                        if (status > 0) return fail();
                    }
                    if (status > 0) return fail();
                    append = true;
                }
            }
        }
        if (!append) run.menuCode = 16;
    }
    if (run.menuCode == 16) {
        deleteLayers();
        if (status > 0) return fail();
    }

    // 3. The options.
    int32_t extent = nint(std::max(run.xmax - run.xmin, run.ymax - run.ymin));
    GEOSCALI(extent);
    OPTDLG::MeasuredContourOptions options;
    options.arrowLength = 0.015f * static_cast<float>(extent);
    options.arrowSpacing = 2.0f * options.arrowLength;
    const bool areasAllowed = run.menuCode == 16 && run.tracing;
    int32_t result = 0;
    OPTDLG::GETISYL(iso + "orvantie.cfg", options, areasAllowed, areasAllowed, result);
    if (result < 0) return;
    if (!areasAllowed) options.isoAreas = false;
    LINEFILES.comments = 0;

    // 4. The measuring points.
    if (options.database) {
        Writer peg{tmp + name + ".peg", exists(tmp + name + ".peg", status)};
        if (status > 0) return fail();
        std::vector<uint8_t> written(np, 0);
        std::string current;
        LINEFILES.extraCount = 0;
        for (size_t t = 0; t < ntri; ++t)
            for (size_t k = 0; k < 3; ++k) {
                const int32_t r = run.triangles[3 * t + k];
                if (r < 1 || static_cast<size_t>(r) > np || written[static_cast<size_t>(r - 1)]) continue;
                const auto p = static_cast<size_t>(r - 1);
                const std::string pname = FIXEDTEXT::fit(p < run.names.size() ? run.names[p] : "", 16);
                const bool dummy = pname.find("dummy") != std::string::npos;
                const int8_t sym = p < run.symbol.size() ? run.symbol[p] : 0;
                const int8_t col = p < run.colour.size() ? run.colour[p] : 0;
                const bool flow = pname[0] == '>' || pname[0] == '<';
                const char* layer = dummy || sym == 50 ? (en ? "well_invisible" : "mess_invisible")
                                    : flow               ? (en ? "well_flow" : "mess_fliess")
                                                         : (en ? "observation wells" : "messstellen");
                const int32_t number = p < run.numbers.size() ? run.numbers[p] : 0;
                if (dummy && number < -run.riverPoints) continue;
                if (current != layer) {
                    current = layer;
                    peg.layer(layer, status);
                    if (status > 0) return fail();
                }
                const int32_t symbol = dummy ? 10 : sym == 9 ? -1 : sym;
                const int32_t colour = dummy ? 1 : col;
                const std::array<double, 1> px{run.x[p]}, py{run.y[p]};
                peg.put(1, -1, run.value[p], colour, symbol, 2, pname, px, py, status);
                if (status > 0) return fail();
                written[p] = 1;
            }
        if (peg.wrote) {
            peg.close(status);
            if (status > 0) return fail();
        }
    }

    // 5. The stored edits.
    {
        const std::string edt = iso + name + ".edt";
        if (exists(edt, status)) {
            ISOBLNRW(edt, tmp + name + ".edt", 0.0, 0.0, 0.0, 0.0, run.workX, run.workY, status);
            if (status > 0) return fail();
        }
        if (status > 0) return fail();
    }

    // 6. The class file of iso-areas and iso-solids.
    std::string classFile;
    if (options.isoAreas || options.isoSolids) {
        std::string folder = iso, chosenName = " ", full;
        const std::vector<std::string> extensions{"czs"};
        FILSELBX(false, folder, chosenName, extensions, 1, full, status);
        if (status == 130) {
            CatValues none;
            CATMESS("ORVANTIE", 190, none, status);
            return fail();
        }
        if (status < 0 || FIXEDTEXT::isBlank(full)) {
            options.isoAreas = options.isoSolids = false;
        } else {
            classFile = FIXEDTEXT::trimRight(full);
        }
        status = 0;
    }

    // 7. What is built.
    int32_t mode = 0;
    if (options.contourLines) mode = options.isoAreas || options.isoSolids ? 3 : 1;
    else if (options.isoAreas || options.isoSolids) mode = 2;
    else return;

    // 8. The levels.
    LevelTables tables;
    if (mode != 2) {
        float lowest = 1.0e38f, highest = -1.0e38f;
        for (size_t p = 0; p < np; ++p)
            if (std::abs(run.value[p]) < 1.0e25f) {
                lowest = std::min(lowest, run.value[p]);
                highest = std::max(highest, run.value[p]);
            }
        float step = 0.0f;
        GETWERT(name, lowest, highest, step, " ", options.lineColour, options.lineColour, tables, status);
        if (status > 0) return fail();
        if (tables.levels.empty()) return;
    }

    // 9. Label and legend.
    if (options.labelLegend) {
        GEOFILTR(iso + name + ".lab", tmp + name + ".lab", status);
        if (status > 0) return fail();
        GEOFILTR(iso + name + ".leg", tmp + name + ".leg", status);
        if (status > 0) return fail();
    }

    // 10. The frame and the contour lines.
    const auto workCapacity = static_cast<int32_t>(std::min(run.workX.size(), run.workY.size()));
    if (run.menuCode == 17) {
        std::string file = lin;
        int32_t n = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        // The first drawn element (a copied file may begin with layer
        // and pen-scale controls).
        do {
            ISOBLNRD(file, n, pen, value, first, second, kind, text, run.workX, run.workY, status);
        } while (status == 0 && n == 0 && kind == -1 && !FIXEDTEXT::isBlank(file));
        const bool frame = n == 5 && pen == 1 && value < -5.0e37f;
        std::string closing = "close";
        int32_t ignored = 0, cn = 0, cp = 0, cf = 0, cs = 0, ck = 0;
        float cv = 0.0f;
        std::array<double, 5> fx{}, fy{};
        for (size_t k = 0; k < 5 && frame; ++k) {
            fx[k] = run.workX[k];
            fy[k] = run.workY[k];
        }
        ISOBLNRD(closing, cn, cp, cv, cf, cs, ck, text, run.workX, run.workY, ignored);
        if (status > 0) return fail();
        if (!frame) {
            pathMessage("ORVANTIE", 20, lin, status);
            return fail();
        }
        for (size_t k = 0; k < 5; ++k) {
            run.xmin = std::min(run.xmin, fx[k]);
            run.xmax = std::max(run.xmax, fx[k]);
            run.ymin = std::min(run.ymin, fy[k]);
            run.ymax = std::max(run.ymax, fy[k]);
        }
    }
    ISOSPL3(name, run.workX, run.workY, workCapacity, status);
    if (status > 0) return fail();
    Writer lines{lin, append};
    {
        const std::array<double, 5> fx{run.xmin, run.xmax, run.xmax, run.xmin, run.xmin};
        const std::array<double, 5> fy{run.ymin, run.ymin, run.ymax, run.ymax, run.ymin};
        if (!append) {
            if (run.cut != 0.0f) {
                char t[40];
                std::snprintf(t, sizeof t, "*cut: %.1f", static_cast<double>(run.cut));
                LINEFILES.comments = 1;
                LINEFILES.comment[0] = FIXEDTEXT::fit(t, 72);
            }
            lines.put(5, 1, -1.0e38f, 0, 0, 0, "i", fx, fy, status);
            if (status > 0) return fail();
        }
    }
    // The points relative to the smallest x and y of all points.
    double ox = 0.0, oy = 0.0;
    if (np > 0) {
        ox = *std::min_element(run.x.begin(), run.x.begin() + static_cast<std::ptrdiff_t>(np));
        oy = *std::min_element(run.y.begin(), run.y.begin() + static_cast<std::ptrdiff_t>(np));
    }
    std::vector<double> rx(np), ry(np);
    for (size_t p = 0; p < np; ++p) {
        rx[p] = run.x[p] - ox;
        ry[p] = run.y[p] - oy;
    }
    const std::span<const float> values = run.value.first(np);
    if (mode != 2) {
        const std::string caption = en ? "Contour line construction" : "Isolinienkonstruktion";
        GEOWORK(caption, 0.0f);
        bool first = true;
        const auto count = static_cast<int32_t>(tables.levels.size());
        for (int32_t k = 0; k < count; ++k) {
            const float level = tables.levels[static_cast<size_t>(k)];
            int32_t colour = options.lineColour;
            for (size_t z = tables.zones.size(); z-- > 0;)
                if (tables.zones[z].first <= level) {
                    colour = nint(tables.zones[z].second);
                    break;
                }
            // A level without a line-type row is drawn with line type 1.
            int32_t code = 1;
            for (const auto& [at, c] : tables.lineTypes)
                if (std::abs(at - level) <= 1.0e-4f * std::abs(level)) {
                    code = nint(c);
                    break;
                }
            if (first) {
                lines.layer(en ? "contour line" : "isolinien", status);
                if (status > 0) return fail();
            }
            TriangleContour c;
            c.file = lin;
            c.value = values;
            c.np = static_cast<int32_t>(np);
            c.triangles = run.triangles.first(3 * ntri);
            c.neighbours = run.neighbours;
            c.usable = run.usable;
            c.ntri = static_cast<int32_t>(ntri);
            c.level = level;
            c.colour = colour;
            c.lineCode = code;
            c.capacity = workCapacity;
            c.firstLevel = first;
            c.levels = tables.levels;
            c.append = append;
            c.maxDeviation = options.maxDeviation;
            c.interpolated = options.dashInterpolated;
            c.originX = ox;
            c.originY = oy;
            const bool tracing = !options.roundLines && run.tracing && run.neighbours.size() >= 3 * ntri;
            const char* block = tracing ? "isolin3n" : "isolin3";
            AREABOPN(block, status);
            if (status > 0) return fail();
            if (tracing) {
                c.x = rx;
                c.y = ry;
                ISOLIN3N(c, status);
            } else {
                c.x = run.x.first(np);
                c.y = run.y.first(np);
                c.smoothing = options.roundLines;
                ISOLIN3(c, status);
            }
            int32_t closing = 0;
            AREABCLS(block, closing);
            if (status > 0) {
                for (int32_t& e : run.neighbours) e = std::abs(e);
                return fail();
            }
            first = false;
            GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(k + 1) / static_cast<float>(count));
        }
        GEOWORK(caption, 100.0f);
    }
    lines.close(status);
    if (status > 0) return fail();
    for (int32_t& e : run.neighbours) e = std::abs(e);

    // 11. Iso-areas and iso-solids.
    if (mode != 1) {
        const std::string bls = tmp + name + ".bls";
        bool areasAppend = append;
        if (!exists(bls, status)) areasAppend = false;
        if (status > 0) return fail();
        std::vector<float> numbers(400);
        int32_t read = static_cast<int32_t>(numbers.size());
        ISORD(classFile, numbers, read, status);
        if (status > 0) return fail();
        const int32_t n = read / 4;
        const auto num = [&](int32_t l, int32_t j) { return numbers[static_cast<size_t>(4 * (l - 1) + j)]; };
        struct Class {
            int32_t f = 1, t = 1, colour = 0;
            float level = 0.0f, step = 0.0f;
        };
        std::vector<Class> classes;
        int32_t total = 0;
        for (int32_t l = 1; l < n; ++l) {
            Class c;
            c.f = static_cast<int32_t>((5.0f + num(l, 2)) / 10.0f);
            if (c.f < 2) c.f = 1;
            c.f = std::min(c.f, 9);
            c.t = std::min(std::max(static_cast<int32_t>((5.0f + num(l, 3)) / 10.0f), c.f), 9);
            c.level = num(l, 0);
            c.step = (num(l + 1, 0) - num(l, 0)) / static_cast<float>(c.t - c.f + 1);
            c.colour = nint(num(l, 1));
            classes.push_back(c);
            total += c.t - c.f + 1;
        }
        Writer areas{bls, areasAppend};
        const bool classLayers = n >= 3 && n <= 20;
        if (!classLayers) {
            areas.layer(options.isoAreas ? (en ? "isoareas" : "isoflaechen") : "isosolids", status);
            if (status > 0) return fail();
        }
        const BandInput in{run.triangles.first(3 * ntri), static_cast<int32_t>(ntri), rx, ry, values,
                           static_cast<int32_t>(np), ox, oy};
        const std::string caption = options.isoAreas ? (en ? "Isoarea construction" : "Isofl\xE4" "chenkonstruktion")
                                                     : (en ? "Isosolid construction" : "Isosolidkonstruktion");
        if (options.isoAreas) {
            COMPOSE::GRAOPIS(run.xmin, run.xmax, run.ymin, run.ymax, 1.0f, status);
            if (status > 0) return fail();
            GRALEG(caption);
            float answer = 8.0f;
            GETVALUE(en ? "Maximum of aggregations" : "Maximalzahl Aggregationen", 3.0f, 30.0f, answer);
            maxAggregations = static_cast<int32_t>(answer);
            if (maxAggregations < 1) maxAggregations = 3;
            maxAggregations = std::min(maxAggregations, 30);
        } else {
            GEOWORK(caption, 0.0f);
        }
        int32_t done = 0;
        for (size_t l = 0; l < classes.size(); ++l) {
            const Class& c = classes[l];
            float level = c.level;
            int32_t pattern = -10 * c.f;
            for (int32_t s = c.f; s <= c.t; ++s) {
                if (classLayers) {
                    areas.layer(className(static_cast<int32_t>(l + 1)), status);
                    if (status > 0) return fail();
                }
                if (options.isoAreas) {
                    ISOAGGR(bls, in, level, c.step, c.colour, pattern, areasAppend, maxAggregations, status);
                } else {
                    ISOFAD(bls, in, level, c.step, c.colour, pattern, areasAppend, status);
                }
                if (status > 0) return fail();
                areas.wrote = true;
                level += c.step;
                pattern -= 10;
                ++done;
                const float percent = 100.0f * static_cast<float>(done) / static_cast<float>(std::max(total, 1));
                if (options.isoAreas) {
                    char t[40];
                    std::snprintf(t, sizeof t, ":%5.0f %%", static_cast<double>(percent));
                    GRALEG(FIXEDTEXT::fit(caption + t, 72));
                } else {
                    GEOWORK(caption, 0.1f + percent);
                }
            }
        }
        if (!options.isoAreas) GEOWORK(caption, 100.0f);
        areas.close(status);
        if (status > 0) return fail();
    }

    // 12. Gradient arrows.
    if (mode == 1 && options.arrowColour != 0) {
        ISOPFEIL(tmp + name + ".arr", run.triangles.first(3 * ntri), static_cast<int32_t>(ntri), run.x.first(np),
                 run.y.first(np), values, static_cast<int32_t>(np), append, options.arrowLength,
                 options.arrowSpacing, options.arrowColour, status);
        if (status > 0) return fail();
    }

    // 14. The display.
    std::span<double> xs, ys;
    int32_t size = 0;
    if (!DISPLAY::graphicBlock(xs, ys, size, status)) return fail();
    BLOCK.topography = options.topography;
    bool topDone = !options.topography;
    ISOBLNSP(lin, run.xmin, run.xmax, run.ymin, run.ymax, topDone,
             {run.workX, run.workY, workCapacity, xs, ys, size}, status);
    if (status > 0) {
        BLOCK.topography = true;
        return fail();
    }
    BLOCK.section = false;
    BLOCK.mapView = true;
    BLOCK.diagram = false;
    // A contour map: the second of the graphic kinds.
    PLOT.plotKind = {0, 1, 0, 0, 0};
    DISPLAY::ISOPSHOW_CONT(FIXEDTEXT::fit(lin, 256), FIXEDTEXT::fit(iso + name + ".gl2", 256), run.labelX,
                           run.labelY, static_cast<int32_t>(std::min(run.labelX.size(), run.labelY.size())), true,
                           status);
    BLOCK.topography = true;
    if (status > 0) return fail();

    // 15. Names beginning with "hi".
    if (name.size() >= 2 && name[0] == 'h' && name[1] == 'i' && exists(iso + name + ".lin", status)) {
        name[1] = '_';
        run.dataSet[1] = '_';
        if (exists(iso + name + ".lin", status)) {
            const std::string target = iso + name + ".bln";
            const std::string question = en ? "Saving the Lin-file as " + target : "Lin-File als " + target + " speichern";
            if (DAFFIRM(question.substr(0, 72), 2)) {
                int32_t ierr = 0;
                GEOCOPY(iso + "hi" + name.substr(2) + ".lin", target, ierr);
                if (ierr != 0) return fail();
                bool top = true;
                DISPLAY::ISOPSHOW(FIXEDTEXT::fit(iso + name + ".lin", 256), " ", run.labelX, run.labelY,
                                  static_cast<int32_t>(std::min(run.labelX.size(), run.labelY.size())), top, true,
                                  status);
                if (status > 0) return fail();
            }
        }
    }
    status = 0;
}

}  // namespace TLV
