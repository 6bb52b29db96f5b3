// The common construction of the hydrograph sheets and the head-and-flow
// sheet builder.
#include "tlvgraf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"
#include "foundation/formats/gangline_layout.h"
#include "foundation/formats/hydrograph_units.h"
#include "foundation/register/arrays.h"
#include "foundation/store/area.h"
#include "foundation/store/memory.h"
#include "foundation/utilities/geoutil.h"
#include "hydrograph_data.h"
#include "measured.h"
#include "timegraph.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_text.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_hydrograph.h"
#include "toolbox/util/tlv_numbers.h"

namespace HYDROGRAPH {

SheetState& sheets() {
    static SheetState state;
    return state;
}

void openAxis(float& lo, float& hi) {
    if (!(hi > lo)) {
        const float mid = lo;
        lo = mid - 0.5f;
        hi = mid + 0.5f;
    }
}

void headLimits(float lo, float hi, float offset, float& low, float& high) {
    // The whole-metre part, toward zero, through the integer tenths.
    const auto whole = [](float d) {
        const int64_t tenths = static_cast<int64_t>(10.0f * d);
        return static_cast<float>(tenths / 10);
    };
    // The lower limit of heads below 0 goes down to the whole metre below
    // them (toward zero it would lie above them, and the frame would cut
    // them off).
    const float d = lo - offset;
    low = d < 0.0f ? std::floor(d) : whole(d);
    high = whole(hi - offset + 1.01f);
    if (low == high) high = low + 1.0f;
}

void sheetBaseName(std::string& name) {
    const size_t last = name.find_last_not_of(' ');
    if (last == std::string::npos) return;
    for (size_t k = 0; k <= last; ++k) {
        const unsigned char c = static_cast<unsigned char>(name[k]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '$';
        if (!plain) name[k] = '_';
    }
}

MarkerAttributes markerAttributes(std::string_view text) {
    MarkerAttributes m;
    std::string rest = FIXEDTEXT::fit(text, 32);
    int32_t flag = 0;
    TLV::GEOINT(rest, m.pen, flag);
    if (flag != 0) {
        m = MarkerAttributes{1, -1.0e38f, 1, 1, 0, " "};
    } else {
        TLV::GEOREA(rest, m.value, flag);
        if (flag != 0) {
            m.value = -1.0e38f;
            m.colour = 1;
            m.style = 1;
            m.kind = 0;
        } else {
            TLV::GEOINT(rest, m.colour, flag);
            if (flag != 0) {
                m.colour = 0;
                m.style = 1;
                m.kind = 0;
            } else {
                TLV::GEOINT(rest, m.style, flag);
                if (flag != 0) {
                    m.style = 0;
                    m.kind = 0;
                } else {
                    TLV::GEOINT(rest, m.kind, flag);
                    if (flag != 0) m.kind = 0;
                }
            }
        }
    }
    const size_t from = rest.find_first_not_of(' ');
    m.label = from == std::string::npos ? std::string(" ") : FIXEDTEXT::trimRight(rest.substr(from));
    return m;
}

SheetGraphic::SheetGraphic(std::string_view scratch, std::string_view routine, int32_t& status)
    : scratch_(scratch), routine_(routine), status_(status) {
    ok_ = openBuilderBlock(scratch_, capacity_, xs_, ys_, open_, status_);
    if (!ok_) fail();
}

SheetGraphic::~SheetGraphic() {
    if (!open_) return;
    int32_t closed = 0;
    AREABCLS(scratch_, closed);
}

bool SheetGraphic::fail() {
    if (status_ <= 0) status_ = 1;
    CATERR(routine_);
    ok_ = false;
    return false;
}

bool SheetGraphic::fileIn(std::string folder, std::string_view subfolder, std::string_view base,
                          std::string_view ext) {
    folder = FIXEDTEXT::trimRight(folder);
    const char separator = INSTALL.pathSeparator;
    if (folder.empty() || folder.back() != separator) folder += separator;
    std::string name = FIXEDTEXT::trimRight(base);
    if (name.empty()) name = "_";
    file_ = folder + std::string(subfolder) + separator + name + std::string(FIXEDTEXT::trimRight(ext));
    return true;
}

void SheetGraphic::window(std::span<const float> times, int32_t n, std::string_view tmin, std::string_view tmax) {
    // The run's time unit; a run of calendar times (or a run that names
    // none) is drawn along dates.
    const int32_t unit = GNG.units.timekind >= 1 && GNG.units.timekind <= 5 ? GNG.units.timekind : 6;
    float first = 0.0f, last = 0.0f;
    if (FIXEDTEXT::isBlank(tmin) || n <= 0) {
        if (n > 0) {
            first = times[0];
            last = times[static_cast<size_t>(n - 1)];
        }
    } else if (unit == 6) {
        std::string a = FIXEDTEXT::fit(tmin, 10), b = FIXEDTEXT::fit(tmax, 10);
        TLV::GEODAT(a, first, 1);
        TLV::GEODAT(b, last, 1);
    } else {
        const double factor = HYDROUNITS::time(unit).factor;
        first = static_cast<float>(std::atof(std::string(tmin).c_str()) * factor);
        last = static_cast<float>(std::atof(std::string(tmax).c_str()) * factor);
    }
    const TimeAxis axis = timeAxis(first, last, unit);
    tref_ = axis.origin;
    factor_ = axis.factor;
    t1_ = axis.x0;
    t2_ = axis.x1;
    tdim_ = axis.line;
}

bool SheetGraphic::frames(const std::vector<std::string>& lines, const std::vector<SheetAxis>& axes) {
    TLV::LINEFILES.comments = static_cast<int32_t>(std::min<size_t>(lines.size(), 5));
    for (size_t k = 0; k < std::min<size_t>(lines.size(), 5); ++k) TLV::LINEFILES.comment[k] = FIXEDTEXT::fit(lines[k], 72);
    for (const SheetAxis& a : axes) {
        std::string step;
        ISOENCOD(a.step, step);
        const std::array<double, 5> x = {t1_, t2_, t2_, t1_, t1_};
        const std::array<double, 5> y = {a.lo, a.lo, a.hi, a.hi, a.lo};
        if (!tag(a.tag) || !element(1, -1.0e38f, 0, 0, 0, step, x, y)) return false;
    }
    return true;
}

bool SheetGraphic::head(const std::vector<std::string>& lines, const std::vector<SheetAxis>& axes) {
    position_ = 0;
    return frames(lines, axes) && frames(lines, axes);
}

bool SheetGraphic::tag(char letter) {
    const std::string text = std::string(1, '\x1B') + letter;
    TLV::ISOBLKWT(xs_, ys_, position_, {0, 0, 0.0f, 0, 0, -1, text}, {}, {}, capacity_, status_);
    return status_ == 0 || fail();
}

bool SheetGraphic::element(int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
                           std::string_view text, std::span<const double> x, std::span<const double> y) {
    const size_t n = std::min(x.size(), y.size());
    TLV::ISOBLKWT(xs_, ys_, position_,
                  {static_cast<int32_t>(n), pen, value, colour, style, kind, std::string(text.empty() ? " " : text)},
                  x.first(n), y.first(n), capacity_, status_);
    return status_ == 0 || fail();
}

bool SheetGraphic::Curve::add(double x, double y) {
    if (x_.size() >= static_cast<size_t>(kSheetPoints)) {
        // A full buffer is written and the curve goes on from its last
        // point, so that the line has no gap.
        const double lx = x_.back(), ly = y_.back();
        if (!g_.element(pen_, -1.0e38f, colour_, style_, 0, " ", x_, y_)) return false;
        ++segments_;
        x_.assign(1, lx);
        y_.assign(1, ly);
    }
    x_.push_back(x);
    y_.push_back(y);
    return true;
}

bool SheetGraphic::Curve::gap() {
    // A single point is carried over the gap and joins the next valid one.
    if (x_.size() < 2) return true;
    if (!g_.element(pen_, -1.0e38f, colour_, style_, 0, " ", x_, y_)) return false;
    ++segments_;
    x_.clear();
    y_.clear();
    return true;
}

bool SheetGraphic::markers(const SheetValues& v, double r) {
    for (size_t m = 0; m < 3; ++m) {
        if (v.wert[m] == 0.0f) continue;
        const MarkerAttributes a = markerAttributes(v.attr[m]);
        const double w = v.wert[m];
        const std::array<double, 2> x = {t1_ + span(864.0), t2_ - span(864.0)};
        const std::array<double, 2> y = {w, w};
        if (!element(a.pen, a.value, a.colour, a.style, a.kind, a.label, x, y)) return false;
        if (!FIXEDTEXT::isBlank(v.texo[m])) {
            const std::array<double, 2> up = {w + r, w + r};
            if (!element(-7, 1.0f, a.colour, 1, 3, FIXEDTEXT::trimRight(v.texo[m]), x, up)) return false;
        }
        if (!FIXEDTEXT::isBlank(v.texu[m])) {
            const std::array<double, 2> down = {w - r, w - r};
            if (!element(-3, 1.0f, a.colour, 1, 3, FIXEDTEXT::trimRight(v.texu[m]), x, down)) return false;
        }
    }
    return true;
}

std::string SheetGraphic::fileLine() const {
    const std::string file = FIXEDTEXT::trimRight(file_);
    const size_t cut = file.find_last_of(INSTALL.pathSeparator);
    return "*file: " + (file.size() > 64 && cut != std::string::npos ? file.substr(cut + 1) : file);
}

bool SheetGraphic::oneAxisHead(const std::vector<std::string>& lines, const SheetAxis& axis, bool stepText) {
    position_ = 0;
    TLV::LINEFILES.comments = static_cast<int32_t>(std::min<size_t>(lines.size(), 5));
    for (size_t k = 0; k < std::min<size_t>(lines.size(), 5); ++k)
        TLV::LINEFILES.comment[k] = FIXEDTEXT::fit(lines[k], 72);
    std::string step = " ";
    if (stepText) ISOENCOD(axis.step, step);
    const std::array<double, 5> x = {t1_, t2_, t2_, t1_, t1_};
    const std::array<double, 5> y = {axis.lo, axis.lo, axis.hi, axis.hi, axis.lo};
    if (!tag('y') || !element(1, -1.0e38f, 0, 0, 0, step, x, y)) return false;
    TLV::LINEFILES.comments = static_cast<int32_t>(std::min<size_t>(lines.size(), 3));
    return tag('y') && element(1, -1.0e38f, 0, 0, 0, " ", x, y);
}

bool SheetGraphic::headerTexts(const SheetValues& v, double lo, double hi) {
    if (FIXEDTEXT::isBlank(v.header1) && FIXEDTEXT::isBlank(v.header2)) return true;
    const std::array<double, 1> ax = {t1_ + span(864.0)}, ay = {lo + 0.1};
    if (!element(1, -1.0e38f, 0, 0, 0, " ", ax, ay) || !tag('t')) return false;
    const std::array<double, 2> hx = {t1_ + span(864.0), t2_ - span(864.0)}, hy = {hi - 0.1, hi - 0.1};
    for (const std::string* h : {&v.header1, &v.header2})
        if (!FIXEDTEXT::isBlank(*h) && !element(1, -1.0e38f, 1, 1, 3, FIXEDTEXT::trimRight(*h), hx, hy)) return false;
    return tag('y');
}

bool SheetGraphic::legend(int32_t pen, int32_t colour, int32_t style, int32_t kind, std::string_view text, double hi) {
    const std::array<double, 2> x = {t1_ + span(864.0), t2_ - span(864.0)}, y = {hi - 0.1, hi - 0.1};
    return tag('r') && element(pen, -1.0e38f, colour, style, kind, text, x, y) && tag('y');
}

bool SheetGraphic::computedCurve(std::span<const float> times, std::span<const float> column, double factor,
                                 int32_t colour, std::string_view name, double hi) {
    Curve curve(*this, 3, colour, 1);
    const size_t n = std::min(times.size(), column.size());
    for (size_t t = 0; t < n; ++t) {
        const float value = column[t];
        const bool ok = value > -5.0e37f ? curve.add(x(times[t]), factor * value) : curve.gap();
        if (!ok) return false;
    }
    return curve.finish() && legend(3, colour, 1, 0, FIXEDTEXT::trimRight(name), hi);
}

bool sameWell(std::string_view a, std::string_view b) {
    return TLV::GEOUTILS::GEOEQUAL(FIXEDTEXT::trimRight(a), FIXEDTEXT::trimRight(b));
}

bool sheetReadings(SheetGraphic& g, std::span<const SheetReading> points, int32_t colour, int32_t lineStyle,
                   int32_t pointStyle, int32_t legendPen, std::string_view legend, double hi) {
    std::vector<double> px, py;
    for (const SheetReading& p : points) {
        if (p.mark != ' ') {
            const std::array<double, 1> mx = {p.x}, my = {p.y};
            if (!g.element(1, -1.0e38f, colour, 15, 2, std::string(1, p.mark), mx, my)) return false;
            continue;
        }
        px.push_back(p.x);
        py.push_back(p.y);
    }
    if (px.empty()) return true;
    for (size_t from = 0; from < px.size(); from += static_cast<size_t>(kSheetPoints - 1)) {
        const size_t count = std::min(px.size() - from, static_cast<size_t>(kSheetPoints));
        const std::span<const double> sx(px.data() + from, count), sy(py.data() + from, count);
        if (lineStyle > 0 && !g.element(1, -1.0e38f, colour, lineStyle, 0, " ", sx, sy)) return false;
        if (!g.element(1, -1.0e38f, colour, pointStyle, 2, " ", sx, sy)) return false;
        if (from + count >= px.size()) break;
    }
    return g.legend(legendPen, colour, pointStyle, 2, FIXEDTEXT::fit(legend, 32), hi);
}

void curveCounts(size_t names, size_t ranges, size_t times, size_t values, size_t per, int32_t& ncurves, int32_t& n) {
    ncurves = std::clamp(ncurves, 0, static_cast<int32_t>(std::min<size_t>({8, names, ranges / 2})));
    n = std::max(0, std::min(n, static_cast<int32_t>(std::min<size_t>(times, INT32_MAX))));
    const size_t columns = per * static_cast<size_t>(ncurves);
    if (columns > 0 && static_cast<size_t>(n) * columns > values) n = static_cast<int32_t>(values / columns);
}

bool wellSheetStart(SheetGraphic& g, std::string& displayName, std::string_view routine, std::string& folder,
                    std::string& title, GaugeTables& tables, int32_t& status) {
    if (!sheetStart(g, displayName, "gangline", "Observation well ", "Messstelle ", routine, folder, title, status))
        return false;
    if (gaugeTables(tables, status)) return true;
    CATERR(routine);
    return false;
}

bool sheetStart(SheetGraphic& g, std::string& displayName, std::string_view subfolder,
                std::string_view english, std::string_view german, std::string_view routine, std::string& folder,
                std::string& title, int32_t& status) {
    sheetBaseName(displayName);
    if (!TLV::folderOf("geosav", folder, status)) {
        CATERR(routine);
        return false;
    }
    if (!g.fileIn(folder, subfolder, displayName, ".lin")) return false;
    const SheetValues& v = sheets().values;
    title = FIXEDTEXT::isBlank(v.title)
                ? FIXEDTEXT::fit(std::string(INSTALL.language == 1 ? english : german) + FIXEDTEXT::trimRight(displayName), 64)
                : FIXEDTEXT::fit(v.title, 64);
    return true;
}

bool sheetAxis(const SheetValues& v, float lo, float hi, float& low, float& high, float& step) {
    for (const float w : v.wert)
        if (w != 0.0f) {
            lo = std::min(lo, w);
            hi = std::max(hi, w);
        }
    if (!(hi > -5.0e37f) || !scaledAxis(lo, hi, low, high, step)) return false;
    openAxis(low, high);
    return true;
}

bool scaledAxis(float lo, float hi, float& low, float& high, float& step) {
    if (low == 0.0f && high == 0.0f) {
        low = lo;
        high = hi;
        TLV::GEOSCA(low, high, step);
    } else if (step == 0.0f) {
        TLV::GEOSCA(low, high, step);
    }
    return high > -5.0e37f;
}

bool filterBar(SheetGraphic& g, const std::string& master, std::string_view well, float lo, float hi,
               std::string_view routine, int32_t& status) {
    if (master.empty()) return true;
    double bottom = 0.0, top = 0.0;
    const bool found = filterRange(master, FIXEDTEXT::trimRight(well), bottom, top, status, true);
    if (status != 0) {
        CATERR(routine);
        return false;
    }
    if (!found || bottom == 0.0) return true;
    const double b = std::clamp(bottom, static_cast<double>(lo), static_cast<double>(hi));
    const double u = std::clamp(top, static_cast<double>(lo), static_cast<double>(hi));
    if (b < u) {
        const std::array<double, 3> fx = {g.t1() + g.span(864.0), g.t1() + g.span(87264.0),
                                          g.t1() + g.span(87264.0)};
        const std::array<double, 3> fy = {b, b, u};
        if (!g.tag('l') || !g.element(-1, -1.0e38f, 1, 6, 0, " ", fx, fy)) return false;
    }
    return g.tag('y');
}

bool SheetGraphic::output(bool twoAxes, std::string_view ext, int32_t& written) {
    TLV::PLOT.graphicBlockFill = position_;
    TLV::PLOT.plotKind = {0, 0, twoAxes ? 1 : 0, 0, twoAxes ? 0 : 1};
    std::string name = FIXEDTEXT::fit(file_, 256);
    // A project whose sheet folder is not made yet gets it when a sheet is
    // written; a sheet that is not written leaves no empty folder behind.
    const std::filesystem::path sheets = std::filesystem::path(FIXEDTEXT::trimRight(file_)).parent_path();
    std::error_code ec;
    const bool made = !sheets.empty() && std::filesystem::create_directories(sheets, ec);
    TLVATHEG(name, ext, written, status_);
    if (status_ != 0) {
        if (made) std::filesystem::remove(sheets, ec);  // only when it is empty
        return fail();
    }
    return close();
}

bool SheetGraphic::close() {
    if (open_) {
        open_ = false;
        AREABCLS(scratch_, status_);
        if (status_ != 0) return fail();
    }
    status_ = 0;
    return true;
}

namespace {

struct FlowUnitEntry {
    double factor;
    const char* text;
};
constexpr std::array<FlowUnitEntry, 6> kFlowUnits{{{1.0, "m{3}/s"},
                                                   {60.0, "m{3}/min"},
                                                   {3600.0, "m{3}/h"},
                                                   {86400.0, "m{3}/d"},
                                                   {31557600.0, "m{3}/a"},
                                                   {1000.0, "l/s"}}};

}  // namespace

std::string sheetFileBase(const SheetState& st) {
    const SheetValues& v = st.values;
    std::string base = FIXEDTEXT::trimRight(st.displayName);
    if (base.empty()) {
        base = FIXEDTEXT::fit(v.name, 16);
        if (GNG.ganghead[GANGLINE::kNameFormat] >= 1) {
            std::string stored = FIXEDTEXT::fit(v.name, 12);
            base = FIXEDTEXT::fit(TLV::GEORBNAME(stored, GNG.ganghead[GANGLINE::kNameFormat]), 13);
        }
    }
    base = FIXEDTEXT::trimRight(base);
    for (char& c : base)
        if (c == ' ') c = '_';
    sheetBaseName(base);
    return base;
}

std::vector<SheetAxis> modeAxes(const SheetValues& v, int32_t mode) {
    std::vector<SheetAxis> axes;
    if (mode == 2)
        axes.push_back({'y', v.qmin, v.qmax, v.dq});
    else
        axes.push_back({'y', v.hmin, v.hmax, v.dh});
    if (mode == 3) axes.push_back({'z', v.qmin, v.qmax, v.dq});
    return axes;
}

int32_t sheetAxes(SheetValues& v, float hlo, float hhi, float fmin, float fmax) {
    int32_t mode = 0;
    if (v.hmin == 0.0f && v.hmax == 0.0f && v.qmin == 0.0f && v.qmax == 0.0f) {
        v.qmin = fmin;
        v.qmax = fmax;
        // The whole metres of the heads less the offset: the curves are
        // drawn so, and taking the offset off once more would put them
        // beside the frame.
        v.hmin = hlo;
        v.hmax = hhi;
        if (!(hhi > -5.0e37f)) v.hmax = -1.0e38f;
        if (v.hmax > -5.0e37f && v.qmax > -5.0e37f) {
            mode = 3;
            openAxis(v.qmin, v.qmax);
            TLV::GEOSCAD(v.hmin, v.hmax, v.qmin, v.qmax, v.hmin, v.hmax, v.qmin, v.qmax, v.dh, v.dq);
        } else if (v.hmax > -5.0e37f) {
            mode = 1;
            TLV::GEOSCA(v.hmin, v.hmax, v.dh);
        } else {
            mode = 2;
            openAxis(v.qmin, v.qmax);
            TLV::GEOSCA(v.qmin, v.qmax, v.dq);
        }
    } else if (!(hhi > -5.0e37f) || (v.hmin == 0.0f && v.hmax == 0.0f)) {
        mode = 2;
        if (v.dq == 0.0f) TLV::GEOSCA(v.qmin, v.qmax, v.dq);
    } else if (!(fmax > -5.0e37f) || (v.qmin == 0.0f && v.qmax == 0.0f)) {
        mode = 1;
        if (v.dh == 0.0f) TLV::GEOSCA(v.hmin, v.hmax, v.dh);
    } else {
        mode = 3;
        if (v.dh == 0.0f || v.dq == 0.0f)
            TLV::GEOSCAD(v.hmin, v.hmax, v.qmin, v.qmax, v.hmin, v.hmax, v.qmin, v.qmax, v.dh, v.dq);
    }
    if (mode == 1) v.qmax = -1.0e38f;
    if (mode == 2) v.hmax = -1.0e38f;
    return mode;
}

void TLVGRAFR(std::span<const float> times, std::span<float> heads, std::span<float> flows, int32_t n,
              int32_t flowUnit, float offset, int32_t& written, int32_t& status) {
    status = 0;
    SheetState& st = sheets();
    SheetValues& v = st.values;
    n = std::max(0, std::min({n, static_cast<int32_t>(times.size()), static_cast<int32_t>(heads.size()),
                              static_cast<int32_t>(flows.size())}));
    const FlowUnitEntry unit = kFlowUnits[static_cast<size_t>(std::clamp(flowUnit, 1, 6) - 1)];
    const std::string datum = offset == 0.0f ? "m NHN" : "m HN ";
    const bool english = INSTALL.language == 1;
    // The graphic block and the scratch block.
    SheetGraphic g("geografr", "tlvgrafr", status);
    if (!g.ok()) return;
    // The header.
    const std::string header = FIXEDTEXT::isBlank(v.title) ? FIXEDTEXT::fit(v.name, 64) : FIXEDTEXT::fit(v.title, 64);
    // The sheet file.
    const std::string base = sheetFileBase(st);
    std::string output;
    if (!TLV::folderOf("geoout", output, status)) return (void)CATERR("tlvgrafr");
    if (!g.fileIn(output, "gangline", base, v.ext)) return;
    // The time window.
    g.window(times, n, v.tmin, v.tmax);
    // The ranges of the data and the axes.
    float lmin = 1.0e38f, lmax = -1.0e38f;
    for (int32_t t = 0; t < n; ++t) {
        const float h = heads[static_cast<size_t>(t)];
        if (h > -1.0e37f) {
            lmin = std::min(lmin, h);
            lmax = std::max(lmax, h);
        }
    }
    float hlo = 0.0f, hhi = -1.0e38f;
    if (lmin < 5.0e37f) headLimits(lmin, lmax, offset, hlo, hhi);
    float fmin = 1.0e38f, fmax = -1.0e38f;
    bool anyFlow = false;
    for (int32_t t = 0; t < n; ++t) {
        const float q = flows[static_cast<size_t>(t)];
        if (!(q > -5.0e37f)) continue;
        const float shown = std::fabs(q) < 1.0e-6f ? 0.0f : static_cast<float>(unit.factor * q);
        fmin = std::min(fmin, shown);
        fmax = std::max(fmax, shown);
        anyFlow = true;
    }
    if (!anyFlow || (fmin == 0.0f && fmax == 0.0f)) fmax = -1.0e38f;
    if (!anyFlow) fmin = 0.0f;
    if (!(hhi > -5.0e37f) && !(fmax > -5.0e37f)) {
        g.close();
        return;
    }
    const int32_t mode = sheetAxes(v, hlo, hhi, fmin, fmax);
    // Depths: no gaps.
    if (st.depth) {
        if (mode == 2 || mode == 3) {
            for (int32_t t = 0; t < n; ++t)
                if (flows[static_cast<size_t>(t)] < -5.0e37f) flows[static_cast<size_t>(t)] = 0.0f;
            v.qmin = std::min(v.qmin, 0.0f);
        }
        if (mode == 1 || mode == 3) {
            for (int32_t t = 0; t < n; ++t)
                if (heads[static_cast<size_t>(t)] < -5.0e37f) heads[static_cast<size_t>(t)] = 0.0f;
            v.hmin = std::min(v.hmin, 0.0f);
        }
    }
    // No value axis left: nothing to draw.
    if (!(v.hmax > -5.0e37f) && !(v.qmax > -5.0e37f)) {
        g.close();
        return;
    }
    // An axis of zero span is opened to the span 1 around its value.
    if (mode != 2) openAxis(v.hmin, v.hmax);
    if (mode != 1) openAxis(v.qmin, v.qmax);
    // The comment lines.
    const std::string file = FIXEDTEXT::trimRight(g.file());
    const size_t cut = file.find_last_of(INSTALL.pathSeparator);
    std::vector<std::string> lines;
    lines.push_back("*file: " + (file.size() >= 65 && cut != std::string::npos ? file.substr(cut + 1) : file));
    if (!FIXEDTEXT::isBlank(header)) lines.push_back("*title: " + FIXEDTEXT::trimRight(header));
    lines.push_back(g.tdim());
    const std::string flowText = std::string("q in ") + unit.text;
    if (mode == 2) {
        lines.push_back("*ydim: " + flowText);
    } else if (st.depth) {
        lines.push_back(english ? "*ydim: Depth in m" : "*ydim: Tiefe in m");
    } else {
        lines.push_back("*ydim: h in " + datum);
    }
    if (mode == 3) lines.push_back("*zdim: " + flowText);
    // The frames of the axes, twice.
    const std::vector<SheetAxis> axes = modeAxes(v, mode);
    if (!g.head(lines, axes)) return;
    const SheetAxis& first = axes.front();
    // Header texts, one-axis sheets only.
    if (mode != 3 && (!FIXEDTEXT::isBlank(v.header1) || !FIXEDTEXT::isBlank(v.header2))) {
        const double d = mode == 1 ? 0.1 : 0.001;
        const std::array<double, 1> ax = {g.t1() + g.span(864.0)}, ay = {first.lo + d};
        if (!g.element(1, -1.0e38f, 0, 0, 0, " ", ax, ay) || !g.tag('t')) return;
        const std::array<double, 2> hx = {g.t1() + g.span(864.0), g.t2() - g.span(864.0)},
                                    hy = {first.hi - d, first.hi - d};
        for (const std::string* h : {&v.header1, &v.header2})
            if (!FIXEDTEXT::isBlank(*h) && !g.element(1, -1.0e38f, 1, 1, 3, FIXEDTEXT::trimRight(*h), hx, hy)) return;
    }
    // Curves.
    if (mode == 1 || mode == 3) {
        if (!g.tag('y')) return;
        SheetGraphic::Curve c(g, 4, 4, 1);
        for (int32_t t = 0; t < n; ++t) {
            const float h = heads[static_cast<size_t>(t)];
            const bool ok = h > -5.0e37f ? c.add(g.x(times[static_cast<size_t>(t)]), static_cast<double>(h - offset))
                                         : c.gap();
            if (!ok) return;
        }
        if (!c.finish()) return;
    }
    if (mode == 2 || mode == 3) {
        if (!g.tag(mode == 3 ? 'z' : 'y')) return;
        SheetGraphic::Curve c(g, 4, 2, 2);
        // A flow whose step flag (bit 0) is set holds over the interval
        // that ends at its time: the previous time with the new value first.
        bool running = false;
        double last = 0.0;
        for (int32_t t = 0; t < n; ++t) {
            const float q = flows[static_cast<size_t>(t)];
            if (!(q > -5.0e37f)) {
                if (!c.gap()) return;
                running = c.points() > 0;
                continue;
            }
            bool step = false;
            float value = q;
            GEORFLAG(q, step, value);
            const double x = g.x(times[static_cast<size_t>(t)]), y = unit.factor * q;
            if (running && step && !c.add(last, y)) return;
            if (!c.add(x, y)) return;
            running = true;
            last = x;
        }
        if (!c.finish()) return;
    }
    // The marker lines are values of the first axis: on a sheet of
    // two axes they follow its tag again, not the flow curve's.
    if (mode == 3 && (v.wert[0] != 0.0f || v.wert[1] != 0.0f || v.wert[2] != 0.0f) && !g.tag('y')) return;
    if (!g.markers(v, (static_cast<double>(first.hi) - first.lo) / 100.0)) return;
    // The output.
    g.output(v.hmax > -5.0e37f && v.qmax > -5.0e37f, v.ext, written);
}

void StepSum::reset(size_t n) {
    all.assign(n, 1);
    any.assign(n, 0);
}

void StepSum::add(size_t t, float q) {
    if (t >= all.size()) return;
    bool step = false;
    float value = q;
    GEORFLAG(q, step, value);
    any[t] = 1;
    if (!step) all[t] = 0;
}

void StepSum::apply(std::span<float> sums) const {
    for (size_t t = 0; t < sums.size() && t < all.size(); ++t) {
        float v = sums[t];
        GEOWFLAG(sums[t], any[t] != 0 && all[t] != 0, v);
        sums[t] = v;
    }
}

}  // namespace HYDROGRAPH
