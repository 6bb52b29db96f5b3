#include "orvantie_points.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "geofiltr.h"
#include "geoipold.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblrg.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "toolbox/display/isopshow.h"
#include "isorap.h"
#include "measured_tools.h"
#include "points_update.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace TLV {
namespace {

constexpr std::string_view kRoutine = "orvantiu";

bool failed(int32_t& status) {
    if (status <= 0) status = 1;
    CATERR(kRoutine);
    return false;
}

bool removeFile(const std::string& path, int32_t& status) {
    int32_t s = 0;
    FILEDELETE(path, s);
    std::error_code ec;
    if (s != 0 || std::filesystem::exists(path, ec)) {
        pathMessage("ORVANTIE", 30, path, status);
        return failed(status);
    }
    return true;
}

std::string outputFolder(int32_t& status) {
    std::string geoout;
    if (!folderOf("geoout", geoout, status)) return {};
    return geoout;
}

// The frame of the plan limits.
std::array<double, 5> frameX(const MeasuredRun& r) {
    return {r.windowX0, r.windowX1, r.windowX1, r.windowX0, r.windowX0};
}
std::array<double, 5> frameY(const MeasuredRun& r) {
    return {r.windowY0, r.windowY0, r.windowY1, r.windowY1, r.windowY0};
}

// The symbol a point is drawn with: 50 (invisible) as 10, 9 as -1.
int32_t drawnSymbol(int32_t symbol) {
    return symbol == 50 ? 10 : symbol == 9 ? -1 : symbol;
}

// The points of a line graphics file that a layer of the map may hold.
constexpr int32_t kLayerPoints = 32767;

// Whether the file exists; false after ORVANTIE 20 with its path when the
// question fails.
bool fileThere(const std::string& path, bool& there, int32_t& status) {
    std::error_code ec;
    there = std::filesystem::exists(path, ec);
    if (!ec) return true;
    pathMessage("ORVANTIE", 20, path, status);
    return failed(status);
}

// Appends the line graphics file, unclipped, as a layer of the map (its
// "*file:" line naming it), when it exists.
bool appendLayer(const std::string& file, MapGraphic& map, int32_t& at, int32_t& status) {
    bool there = false;
    if (!fileThere(file, there, status)) return false;
    if (!there) return true;
    std::vector<double> x(kLayerPoints), y(kLayerPoints);
    ISOBLNRP(file, file, at, 0.0, 0.0, 0.0, 0.0, {x, y, kLayerPoints, map.blockX, map.blockY, map.blockCapacity},
             status);
    if (status > 0) return failed(status);
    return true;
}

// The map of actions 3 to 7 in the graphic block: the "*file:" line, the
// frame twice, the topography layer, the contour lines (when the user
// wants them), the pit contours, the points in table order, the edits.
bool composeMap(MeasuredRun& run, int32_t code, MapGraphic& map, int32_t& status) {
    std::string geotmp, geoout;
    if (!folderOf("geotmp", geotmp, status) || !folderOf("geoout", geoout, status)) return failed(status);
    if (!graphicBlock(map.blockX, map.blockY, map.blockCapacity, status)) return failed(status);
    const std::string lin = geotmp + run.dataSet + ".lin";
    map.name = FIXEDTEXT::fit(lin, 256);
    pushCommentLine(FIXEDTEXT::fit("*file: " + (geotmp.size() > 56 ? run.dataSet + ".lin" : lin), 72));
    const auto fx = frameX(run), fy = frameY(run);
    int32_t at = 0;
    const BlockElement frame{5, 1, -1.0e38f, 0, 0, 0, "i"};
    ISOBLKWT(map.blockX, map.blockY, at, frame, fx, fy, map.blockCapacity, status);
    if (status == 0) ISOBLKWT(map.blockX, map.blockY, at, frame, fx, fy, map.blockCapacity, status);
    if (status != 0) return failed(status);
    // The topography layer: the project's, or one the user chooses once in
    // the run.
    {
        std::vector<double> x(kLayerPoints), y(kLayerPoints);
        ISOTOPSP(lin, run.windowX0, run.windowX1, run.windowY0, run.windowY1, run.topographyDone, x, y, kLayerPoints,
                 status);
        if (status > 0) return failed(status);
        if (!appendLayer(geotmp + run.dataSet + ".top", map, at, status)) return false;
    }
    // The contour lines of the last contour action, when wanted.
    bool contours = false;
    if (!fileThere(lin, contours, status)) return false;
    const bool en = english();
    if (contours && DAFFIRM(en ? "Do you want to see contour lines" : "Wollen Sie auch Isolinien sehen", 2) &&
        !appendLayer(lin, map, at, status))
        return false;
    // The pit contours.
    if (!appendLayer(geoout + "isoline/" + run.dataSet + ".res", map, at, status)) return false;
    ISOBLKWT(map.blockX, map.blockY, at, {0, 0, 0.0f, 0, 0, -1, en ? "observation wells" : "messstellen"}, {}, {},
             map.blockCapacity, status);
    const bool plain = code >= 5 && run.np > 10000;
    for (int32_t k = 0; k < run.np && status == 0; ++k) {
        const auto i = static_cast<size_t>(k);
        std::string name = FIXEDTEXT::fit(run.name[i], 16);
        if (run.riverTables == 0 && (name[0] == '>' || name[0] == '<')) name = FIXEDTEXT::fit("dummy", 16);
        if (FIXEDTEXT::trimRight(name) == "dummy") continue;
        const double x = run.x[i], y = run.y[i];
        const BlockElement e{1, 1, plain ? -1.0e38f : run.value[i], run.colour[i], drawnSymbol(run.symbol[i]), 2,
                             plain ? std::string(" ") : name};
        ISOBLKWT(map.blockX, map.blockY, at, e, std::span(&x, 1), std::span(&y, 1), map.blockCapacity, status);
    }
    if (status != 0) return failed(status);
    // The edits of the graphic.
    if (!appendLayer(geoout + "isoline/" + run.dataSet + ".edt", map, at, status)) return false;
    BLOCK.blockLength = at;
    static std::vector<double> labels;
    labels.assign(200000, 0.0);
    map.labelX = std::span(labels).first(100000);
    map.labelY = std::span(labels).subspan(100000);
    map.labelCapacity = 100000;
    return true;
}

// The deleted points of the table (the file the loading wrote) appended to
// the open point layer file, each with the layer element of its layer
// where the layer changes; false after a failure (its message).
bool appendDeletedPoints(const std::string& ped, std::string& layer, int32_t& written, int32_t& status) {
    bool there = false;
    if (!fileThere(ped, there, status)) return false;
    if (!there) return true;
    std::vector<double> x(kLayerPoints), y(kLayerPoints);
    std::string name = ped;
    for (;;) {
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        ISOBLNRD(name, np, pen, value, first, second, kind, text, x, y, status);
        if (status > 0) return failed(status);
        if (FIXEDTEXT::isBlank(name)) return true;
        if (np <= 0) continue;
        const std::string l = FIXEDTEXT::trimRight(BLOCK.layer);
        int32_t p = 1;
        if (!l.empty() && FIXEDTEXT::fit(l, 32) != FIXEDTEXT::fit(layer, 32)) {
            layer = l;
            ISOBLNWT("", 0, p, 0.0f, 0, 0, -1, layer, {}, {}, status);
            if (status != 0) return failed(status);
        }
        p = pen;
        const auto n = static_cast<size_t>(np);
        ISOBLNWT("", np, p, value, first, second, kind, text, std::span(x).first(n), std::span(y).first(n), status);
        if (status != 0) return failed(status);
        ++written;
    }
}

// Writes the entries of the list (closed: the contour list's entries of the
// sign, their sides completed; open: the perturbation lines) into file, or
// deletes it when none is there.
bool writeList(MeasuredRun& run, std::span<const int32_t> list, int sign, const std::string& file, int32_t& status,
               size_t end = SIZE_MAX) {
    PointArrays points{run.record, run.x, run.y, run.value, run.np, run.capacity, run.added};
    std::vector<int32_t> work(100000, 0);
    int32_t written = 0;
    int32_t pen = 1;
    for (size_t p = 0; p < list.size() && p < end && list[p] != 0;) {
        const int32_t c = list[p];
        const auto m = static_cast<size_t>(std::abs(c));
        if (p + m >= list.size()) break;
        const bool take = sign == 0 || (sign > 0) == (c > 0);
        if (take) {
            std::vector<int32_t> record(list.begin() + static_cast<std::ptrdiff_t>(p),
                                        list.begin() + static_cast<std::ptrdiff_t>(p + m + 1));
            record[0] = static_cast<int32_t>(m);
            record.push_back(0);
            if (sign == 0) {
                ISORAPOS(points, record, work, static_cast<int32_t>(work.size()), status);
            } else {
                ISORAPOT(points, record, work, static_cast<int32_t>(work.size()), status);
            }
            if (status > 0) {
                abandonLineFile();
                return failed(status);
            }
            std::vector<double> x, y;
            const auto n = static_cast<size_t>(std::abs(work[0]));
            for (size_t k = 1; k <= n && k < work.size(); ++k) {
                const int32_t i = work[k];
                if (i < 1 || i > run.np) continue;
                const double px = run.x[static_cast<size_t>(i - 1)], py = run.y[static_cast<size_t>(i - 1)];
                if (!x.empty() && x.back() == px && y.back() == py) continue;
                x.push_back(px);
                y.push_back(py);
            }
            if (sign != 0 && !x.empty() && (x.back() != x.front() || y.back() != y.front())) {
                x.push_back(x.front());
                y.push_back(y.front());
            }
            if (x.size() >= 2) {
                ISOBLNWT(file, static_cast<int32_t>(x.size()), pen, 1e38f, 1, 1, 0, " ", x, y, status);
                if (status > 0) return failed(status);
                ++written;
            }
        }
        p += m + 1;
    }
    if (written == 0) return removeFile(file, status);
    ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status > 0) return failed(status);
    DAFFIRM(TLV::shownName(file) + (english() ? " saved" : " gespeichert"), 1);
    return true;
}

}  // namespace

std::string pointLayer(const MeasuredRun& run, int32_t k) {
    const bool en = english();
    const auto i = static_cast<size_t>(k);
    const std::string name = FIXEDTEXT::fit(run.name[i], 16);
    if (run.symbol[i] == 50 || FIXEDTEXT::trimRight(name) == "dummy") return en ? "well_invisible" : "mess_invisible";
    if (name[0] == '>' || name[0] == '<') return en ? "well_flow" : "mess_fliess";
    switch (run.kind[i]) {
        case 'n': return en ? "point_inside" : "punkt_innen";
        case 'r': return en ? "point_boundary" : "punkt_rand";
        case 'a': return en ? "point_outside" : "punkt_aussen";
        default: return en ? "observation wells" : "messstellen";
    }
}

bool dropTriangulation(MeasuredRun& run, int32_t& status) {
    const std::string geoout = outputFolder(status);
    if (status > 0) return failed(status);
    const std::string trn = geoout + "result/" + run.dataSet + ".trn";
    const std::string tri = geoout + "result/" + run.dataSet + ".tri";
    std::error_code ec;
    const std::string& file = std::filesystem::exists(trn, ec) ? trn : tri;
    if (!removeFile(file, status)) return false;
    run.triangleCount = 0;
    return true;
}

// The records of the run's points: by punkt where the table has the
// field, else by position.
namespace {
template <class Value>
bool writeByPoint(MeasuredRun& run, const std::vector<Value>& values,
                  const std::function<bool(RecordUpdate&, Value, bool, bool, int32_t&)>& put, int32_t& status) {
    std::map<int32_t, Value> byPosition, byNumber;
    for (int32_t k = 0; k < run.np && k < static_cast<int32_t>(values.size()); ++k) {
        const auto i = static_cast<size_t>(k);
        if (run.record[i] < 1) continue;  // added points have no record
        byPosition[run.record[i]] = values[i];
        if (run.hasPointNumbers && run.number[i] != 0) byNumber[run.number[i]] = values[i];
    }
    // Under the table's lock. Records found by their place are written back
    // only into the table the points were read from (records found by
    // their point number are found again in a table sorted meanwhile).
    TABLELOCK::Lock lock;
    if (!lock.take(run.path, TABLELOCK::Mode::Edit, kRoutine, status) ||
        (!run.hasPointNumbers && !TABLELOCK::unchangedSince(run.path, run.loaded, kRoutine, status)))
        return false;
    bool hasDel = false, hasArt = false;
    const bool ok = updatePointRecords(
        run.path,
        [&] {
            hasDel = DBFIELDL("del") > 0;
            hasArt = DBFIELDL("art") > 0;
        },
        [&](RecordUpdate& u, bool& stop) {
            Value v{0};
            if (run.hasPointNumbers) {
                const auto at = byNumber.find(u.number);
                if (u.number != 0 && at != byNumber.end()) v = at->second;
            } else {
                const auto at = byPosition.find(u.position);
                if (at != byPosition.end()) v = at->second;
            }
            stop = !put(u, v, hasDel, hasArt, status);
            return !stop;
        },
        kRoutine, status);
    if (!ok) return false;
    run.loaded = TABLELOCK::stampOf(run.path);
    DAFFIRM(TLV::shownName(run.path) + (english() ? " saved" : " gespeichert"), 1);
    return true;
}
}  // namespace

bool storeDeletions(MeasuredRun& run, const std::vector<uint8_t>& deleted, bool clearRand, int32_t& status) {
    const bool clear = clearRand || !run.hasPointNumbers;
    if (!writeByPoint<uint8_t>(
            run, deleted,
            [&](RecordUpdate& u, uint8_t flag, bool hasDel, bool hasArt, int32_t& st) {
                if (clear && !writeField(u.text, "rand", "", u.position, run.path, st)) return false;
                if (flag == 0) return true;
                if (hasDel) return writeMark(u.text, "del", 'y', u.position, run.path, st);
                return !hasArt || writeMark(u.text, "art", 'd', u.position, run.path, st);
            },
            status))
        return false;
    // The triangulation of the points as they were no longer fits.
    return dropTriangulation(run, status);
}

bool storeMarks(MeasuredRun& run, const std::vector<int16_t>& marks, int32_t& status) {
    return writeByPoint<int16_t>(
        run, marks,
        [&](RecordUpdate& u, int16_t code, bool, bool, int32_t& st) {
            return code == 0 ? writeField(u.text, "rand", "", u.position, run.path, st)
                             : writeField(u.text, "rand", code, u.position, run.path, st);
        },
        status);
}

bool storeContours(MeasuredRun& run, int32_t& status) {
    const std::string geoout = outputFolder(status);
    if (status > 0) return failed(status);
    std::error_code ec;
    std::filesystem::create_directories(geoout + "isoline", ec);
    // The pit contours at the end of the list have a file of their own.
    const size_t end = run.pitPosition > 0 ? static_cast<size_t>(run.pitPosition - 1) : SIZE_MAX;
    return writeList(run, run.contour, 1, geoout + "isoline/" + run.dataSet + ".con", status, end) &&
           writeList(run, run.contour, -1, geoout + "isoline/" + run.dataSet + ".cin", status, end);
}

bool storePerturbations(MeasuredRun& run, int32_t& status) {
    const std::string geoout = outputFolder(status);
    if (status > 0) return failed(status);
    std::error_code ec;
    std::filesystem::create_directories(geoout + "isoline", ec);
    return writeList(run, run.perturbation, 0, geoout + "isoline/" + run.dataSet + ".sto", status);
}

void pointAction(MeasuredRun& run, int32_t code, ActionEnd& end, int32_t& status) {
    status = 0;
    end = ActionEnd::Menu;
    if (code == 2) {
        // The map of the points: the layer file of the points, the frame,
        // the display.
        std::string geotmp, geoout;
        if (!folderOf("geotmp", geotmp, status) || !folderOf("geoout", geoout, status)) {
            failed(status);
            return;
        }
        GEOUTILS::ISOTMPDL_FNAME(run.dataSet, true, true, true, status);
        if (status != 0) {
            failed(status);
            return;
        }
        const std::string peg = geotmp + run.dataSet + ".peg", lin = geotmp + run.dataSet + ".lin";
        // The pit contours and the edits of the graphic go with it.
        for (const char* ext : {".res", ".edt"}) {
            const std::string from = geoout + "isoline/" + run.dataSet + ext;
            bool there = false;
            if (!fileThere(from, there, status)) return;
            if (!there) continue;
            std::vector<double> x(kLayerPoints), y(kLayerPoints);
            ISOBLNRW(from, geotmp + run.dataSet + ext, 0.0, 0.0, 0.0, 0.0, x, y, status);
            if (status > 0) {
                failed(status);
                return;
            }
        }
        std::string layer;
        int32_t pen = 1, written = 0;
        for (int32_t k = 0; k < run.np - run.added && status == 0; ++k) {
            const auto i = static_cast<size_t>(k);
            const std::string l = pointLayer(run, k);
            if (FIXEDTEXT::fit(l, 32) != FIXEDTEXT::fit(layer, 32)) {
                layer = l;
                ISOBLNWT(peg, 0, pen, 0.0f, 0, 0, -1, layer, {}, {}, status);
                if (status != 0) break;
            }
            const bool dummy = FIXEDTEXT::trimRight(run.name[i]) == "dummy";
            const double x = run.x[i], y = run.y[i];
            pen = 1;
            ISOBLNWT(peg, 1, pen, run.value[i], dummy ? 1 : run.colour[i],
                     dummy ? 10 : (run.symbol[i] == 9 ? -1 : run.symbol[i]), 2, run.name[i], std::span(&x, 1),
                     std::span(&y, 1), status);
            ++written;
        }
        // The deleted points of the table after them.
        if (status == 0 && written > 0 && !appendDeletedPoints(geotmp + run.dataSet + ".ped", layer, written, status)) {
            abandonLineFile();
            return;
        }
        if (status == 0 && written > 0) ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        const auto fx = frameX(run), fy = frameY(run);
        if (status == 0) ISOBLNWT(lin, 5, pen, -1.0e38f, 0, 0, 0, "i", fx, fy, status);
        if (status == 0) ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status != 0) {
            abandonLineFile();
            failed(status);
            return;
        }
        // The labels and the legend of the plan go with it.
        for (const char* ext : {".lab", ".leg"}) {
            GEOFILTR(geoout + "isoline/" + run.dataSet + ext, geotmp + run.dataSet + ext, status);
            if (status > 0) {
                failed(status);
                return;
            }
        }
        std::span<double> bx, by;
        int32_t slots = 0;
        if (!graphicBlock(bx, by, slots, status)) {
            failed(status);
            return;
        }
        std::vector<double> labels(200000, 0.0);
        bool topography = false;
        DISPLAY::ISOPSHOW(FIXEDTEXT::fit(lin, 256), FIXEDTEXT::fit(geoout + "isoline/" + run.dataSet + ".gl2", 256),
                          std::span(labels).first(100000), std::span(labels).subspan(100000), 100000, topography,
                          true, status);
        if (status > 0) {
            failed(status);
            return;
        }
        if (REQUESTS.tool || REQUESTS.project || REQUESTS.exit) {
            end = ActionEnd::Leave;
            return;
        }
        GEOUTILS::ISOTMPDL_FNAME(run.dataSet, true, true, true, status);
        if (status != 0) failed(status);
        return;
    }
    if (code < 3 || code > 7) return;

    // The contour list, for the contour modes cut after its last complete
    // entry, put back when nothing new is stored.
    const std::vector<int32_t> contourBefore = run.contour, perturbationBefore = run.perturbation;
    const int32_t npBefore = run.np, pitBefore = run.pitPosition;
    if (code == 5 && run.pitPosition > 0) {
        // The pit contours at the end of the list are not the user's to
        // draw: the mode works on the list before them, which the contour
        // files take.
        std::fill(run.contour.begin() + (run.pitPosition - 1), run.contour.end(), 0);
        run.pitPosition = 0;
    }
    MapGraphic map;
    if (!composeMap(run, code, map, status)) return;
    MapModeResult result;
    GEOIPOLD(code, map, run, result, status);
    if (status > 0) {
        failed(status);
        return;
    }
    if (windowCommand()) end = ActionEnd::Leave;
    switch (code) {
        case 3:
        case 4: {
            if (std::none_of(result.deleted.begin(), result.deleted.end(), [](uint8_t f) { return f != 0; })) return;
            const bool noPolygon = code == 3 || run.contour.empty() || run.contour[0] == 0;
            if (noPolygon) {
                // The boundary no longer holds: its files go with the points.
                const std::string geoout = outputFolder(status);
                if (status > 0) {
                    failed(status);
                    return;
                }
                std::string base = run.path.substr(0, run.path.size() >= 3 ? run.path.size() - 3 : 0);
                for (const std::string& f : {base + "con", base + "01", geoout + "isoline/" + run.dataSet + ".con",
                                             geoout + "isoline/" + run.dataSet + ".cin"})
                    if (!removeFile(f, status)) return;
            }
            if (!storeDeletions(run, result.deleted, noPolygon, status)) return;
            end = ActionEnd::Restart;
            return;
        }
        case 7:
            if (std::none_of(result.marks.begin(), result.marks.end(), [](int16_t m) { return m != 0; })) return;
            if (!storeMarks(run, result.marks, status)) return;
            end = ActionEnd::Restart;
            return;
        case 5:
        case 6:
            if (!result.saved) {
                run.contour = contourBefore;
                run.perturbation = perturbationBefore;
                run.np = npBefore;
                run.pitPosition = pitBefore;
                return;
            }
            if (!(code == 5 ? storeContours(run, status) : storePerturbations(run, status))) return;
            // The triangulation of the old lines goes once the new ones are written.
            if (!dropTriangulation(run, status)) return;
            end = ActionEnd::Restart;
            return;
        default:
            return;
    }
}

}  // namespace TLV
