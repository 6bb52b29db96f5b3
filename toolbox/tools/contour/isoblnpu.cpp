#include "isoblnpu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoother.h"
#include "isoline_state.h"
#include "isopeg.h"
#include "toolbox/compose/pagestate.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/utilit90.h"

namespace GEOISOL {

GaugeLabelState GAUGELABELS;

void resetGaugeLabels() {
    GAUGELABELS = GaugeLabelState{};
}

namespace {

constexpr char kBlock[] = "pegel";
constexpr double kNone = -1.0e38;
constexpr double kNoneLimit = -5.0e37;
// The plot-kind flags of a time graph with a second value axis and of a
// time graph.
constexpr size_t kTimeGraphKind = 2, kTimePlotKind = 3;

bool blank(std::string_view text) {
    return FIXEDTEXT::isBlank(text);
}

std::string layerOf(char c) {
    std::string s(32, ' ');
    s[0] = '\x1b';
    s[1] = c;
    return s;
}

// The sixteen work arrays of the placement, taken in the scratch block.
struct WorkArrays {
    std::span<double> x, y, width, height, left, top, right, bottom, anchorX, anchorY, slope, intercept;
    std::span<int32_t> number, column, row, nearFlag;
};

// Takes the work arrays; false when the work area is too small (the free
// count is negative then).
bool takeWork(WorkArrays& w) {
    std::span<double>* doubles[] = {&w.x,    &w.y,   &w.width,   &w.height,  &w.left,  &w.top,
                                    &w.right, &w.bottom, &w.anchorX, &w.anchorY, &w.slope, &w.intercept};
    for (std::span<double>* d : doubles) {
        const int64_t address = IAREA(kMaxGauges);
        if (address == 0) return false;
        *d = AREA::elementsAt<double>(address, kMaxGauges);
    }
    std::span<int32_t>* words[] = {&w.number, &w.column, &w.row, &w.nearFlag};
    for (std::span<int32_t>* d : words) {
        const int64_t address = IAREA(kMaxGauges / 2);
        if (address == 0) return false;
        *d = AREA::elementsAt<int32_t>(address, kMaxGauges);
    }
    return true;
}

// Nearest integer, halves away from zero.
int64_t nint(double v) {
    return static_cast<int64_t>(std::llround(v));
}

class Placement {
  public:
    Placement(DISPLAY::LabelPlacement& call, const WorkArrays& work, bool timeGraph)
        : c_(call), w_(work), timeGraph_(timeGraph), own_(timeGraph ? "isopegeg" : "isopegek") {}

    void run(int32_t& status);

  private:
    bool read(TLV::BlockElement& e, int32_t& status) {
        e.text.assign(32, ' ');
        TLV::ISOBLKRD(c_.xs, c_.ys, c_.position, e, c_.x, c_.y, c_.maxPoints, status);
        if (status > 0) return false;
        if (timeGraph_) noteLayer(e);
        return true;
    }
    // Time graphs: the layer selects the value axis; a layer of ESC "r"
    // holds no labelled gauges.
    void noteLayer(TLV::BlockElement& e) {
        const std::string& layer = TLV::BLOCK.layer;
        if (blank(layer)) return;
        if (layer == layerOf('y')) COMPOSE::PAGE.currentValueAxis = 1;
        else if (layer == layerOf('z')) COMPOSE::PAGE.currentValueAxis = 2;
        if (layer.size() >= 2 && layer[0] == '\x1b' && layer[1] == 'r') e.type = -1;
    }
    const COMPOSE::AxisTransform& valueAxis() const {
        return COMPOSE::PAGE.currentValueAxis == 2 ? COMPOSE::PAGE.zAxis : COMPOSE::PAGE.yAxis;
    }
    static bool gauge(const TLV::BlockElement& e) {
        return e.kind == 2 && e.np == 1 && e.type != -1 &&
               (static_cast<double>(e.value) > kNoneLimit || !blank(e.text));
    }
    // The gauge's point in drawing coordinates.
    void gaugePoint(double& x, double& y) const {
        x = c_.x[0];
        y = c_.y[0];
        if (!timeGraph_) return;
        const COMPOSE::AxisTransform& t = COMPOSE::PAGE.xAxis;
        x = t.factor * x + t.offset;
        y = valueAxis().factor * y + valueAxis().offset;
    }
    bool insideInner(double x, double y) const {
        const double rx = x - xmin_, ry = y - ymin_;
        return rx >= 0.0 && rx <= width_ && ry >= 0.0 && ry <= height_;
    }
    static std::string valueText(float value) {
        if (!(std::fabs(static_cast<double>(value)) < 5.0e37)) return std::string(32, ' ');
        std::string t(32, ' ');
        ISOENCOD(value, t);
        return FIXEDTEXT::fit(t, 32);
    }
    // Characters that a label line takes: its length, 2 less when it
    // begins with a double quote.
    static int32_t lineWidth(std::string_view line) {
        const int32_t n = static_cast<int32_t>(FIXEDTEXT::trimRight(line).size());
        return !line.empty() && line[0] == '"' ? n - 2 : n;
    }

    bool measure(int32_t& status);
    void search(int32_t& columns, int32_t& rows, float d, float largest, bool screen);
    bool ask(int32_t& status);
    bool write(int32_t& status);
    bool put(int32_t np, int32_t pen, float value, int32_t colour, int32_t type, int32_t kind, std::string_view text,
             std::vector<double> x, std::vector<double> y, int32_t& status);
    // The label of gauge i; withLines: the element carries label lines
    // (blank or not), of which lines are the non-blank ones.
    bool drawLabel(size_t i, const TLV::BlockElement& e, std::string name, std::string value, bool withLines,
                   const std::vector<std::string>& lines, int32_t& status);
    void listLine(int32_t number, double x, double y, std::string_view name, std::string_view value);

    DISPLAY::LabelPlacement& c_;
    const WorkArrays& w_;
    bool timeGraph_;
    const char* own_;
    double xmin_ = 0, ymin_ = 0, width_ = 0, height_ = 0;
    double wmax_ = 0, hmax_ = 0;
    // The drawing coordinate origin of the map, as the call found it.
    double originX_ = TLV::BLOCK.originX, originY_ = TLV::BLOCK.originY;
    size_t n_ = 0;
    // Per gauge: its label carries label lines (a label box of the gauge
    // layers: wells, observation wells, river cells).
    std::vector<bool> boxed_;
    bool listWanted_ = false;
    std::string list_;      // the lines of the gauge label list
    bool listed_ = false;   // at least one line
    int32_t at_ = 0;        // fill count of the label block
};

bool Placement::measure(int32_t& status) {
    c_.position = 0;
    TLV::BlockElement e;
    for (;;) {
        if (!read(e, status)) return false;
        if (e.np < 1) break;
        if (!gauge(e)) continue;
        double x = 0, y = 0;
        gaugePoint(x, y);
        if (!insideInner(x, y)) continue;
        if (n_ >= static_cast<size_t>(kMaxGauges)) continue;
        const size_t i = n_++;
        const std::string name = FIXEDTEXT::fit(e.text, 32), value = valueText(e.value);
        const bool named = !blank(name), valued = !blank(value);
        int32_t lines = 0, chars = 0;
        const int32_t nameChars = static_cast<int32_t>(FIXEDTEXT::trimRight(name).size());
        const int32_t valueChars = static_cast<int32_t>(FIXEDTEXT::trimRight(value).size());
        if (!named) {
            if (valued) lines = 1, chars = valueChars;
        } else if (valued) {
            lines = 2, chars = std::max(nameChars, valueChars);
        } else {
            lines = 1, chars = nameChars;
        }
        const TLV::LineFileTables& t = TLV::LINEFILES;
        bool boxed = false;
        for (int32_t k = 0; k < t.extraCount; ++k) {
            const std::string& line = t.extra[static_cast<size_t>(k)];
            if (blank(line)) continue;
            ++lines;
            boxed = true;
            chars = std::max(chars, lineWidth(line));
        }
        boxed_.push_back(boxed);
        w_.x[i] = x - xmin_;
        w_.y[i] = y - ymin_;
        if (lines == 0) {
            w_.width[i] = 0.0;
            w_.height[i] = 0.0;
        } else {
            w_.width[i] = static_cast<double>(static_cast<float>(chars + 1) * c_.charWidth);
            w_.height[i] = static_cast<double>((static_cast<float>(lines) + 0.125f) * c_.pitch);
        }
        w_.number[i] = 0;
        w_.anchorX[i] = kNone;
        wmax_ = std::max(wmax_, w_.width[i]);
        hmax_ = std::max(hmax_, w_.height[i]);
    }
    return true;
}

// The position search (isopeg.h) over the gauges measured. The label
// boxes of the gauge layers (labels with label lines: wells, observation
// wells, river cells) are searched before the labels of plain labelled
// points (no label lines: the start and marker symbols of path lines,
// which the layers' order puts before the gauges), whose symbols keep the
// boxes off but let the boxes' leaders pass: a crowd of one-line labels
// around a well field neither takes the room of the wells' boxes nor fences
// their leaders in. Among each kind the block's order holds; number labels
// are numbered in the search's order.
void Placement::search(int32_t& columns, int32_t& rows, float d, float largest, bool screen) {
    const size_t m = n_;
    std::vector<size_t> order;
    order.reserve(m);
    for (size_t i = 0; i < m; ++i)
        if (boxed_[i]) order.push_back(i);
    for (size_t i = 0; i < m; ++i)
        if (!boxed_[i]) order.push_back(i);
    auto gather = [&](std::span<const double> from) {
        std::vector<double> v(m);
        for (size_t k = 0; k < m; ++k) v[k] = from[order[k]];
        return v;
    };
    const std::vector<double> gx = gather(w_.x), gy = gather(w_.y);
    std::vector<double> width = gather(w_.width), height = gather(w_.height), anchorX = gather(w_.anchorX);
    std::vector<double> anchorY(m), left(m), top(m), right(m), bottom(m), slope(m), intercept(m);
    std::vector<int32_t> number(m, 0);
    LabelSearch s;
    s.gaugeX = gx;
    s.gaugeY = gy;
    s.labelWidth = width;
    s.labelHeight = height;
    s.n = static_cast<int32_t>(m);
    s.step = d;
    s.largest = largest;
    s.mapWidth = width_;
    s.mapHeight = height_;
    s.q = d / 2.0f;
    s.boxLeft = left;
    s.boxTop = top;
    s.boxRight = right;
    s.boxBottom = bottom;
    s.anchorX = anchorX;
    s.anchorY = anchorY;
    s.leaderSlope = slope;
    s.leaderIntercept = intercept;
    s.charHeight = c_.pitch;
    s.charWidth = c_.charWidth;
    s.labelNumber = number;
    s.gridColumns = &columns;
    s.gridRows = &rows;
    s.progress = !screen;
    s.numberPasses = !timeGraph_ || !screen;
    std::vector<uint8_t> minor(m, 0);
    for (size_t k = 0; k < m; ++k) minor[k] = boxed_[order[k]] ? 0 : 1;
    s.minor = minor;
    ISOPEG(s);
    for (size_t k = 0; k < m; ++k) {
        const size_t i = order[k];
        w_.width[i] = width[k];
        w_.height[i] = height[k];
        w_.left[i] = left[k];
        w_.top[i] = top[k];
        w_.right[i] = right[k];
        w_.bottom[i] = bottom[k];
        w_.anchorX[i] = anchorX[k];
        w_.anchorY[i] = anchorY[k];
        w_.slope[i] = slope[k];
        w_.intercept[i] = intercept[k];
        w_.number[i] = number[k];
    }
}

// The question whether the numbers of the number labels are shown beside
// an exported map; false: they are dropped from the drawing.
bool Placement::ask(int32_t&) {
    bool numbers = false;
    for (size_t i = 0; i < n_ && !numbers; ++i) numbers = w_.number[i] > 0;
    if (!numbers) return false;
    if (GAUGELABELS.askAgain) {
        GAUGELABELS.askAgain = false;
        const std::string text = FIXEDTEXT::fit(INSTALL.language == 1
                                                    ? "Do you want to see the pof-list-number in the isoline map?"
                                                    : "Wollen Sie die Pof-Listennummer in den Isolinienplan aufnehmen?",
                                                72);
        GAUGELABELS.answer = TLV::DAFFIRM(text, 2);
    }
    return GAUGELABELS.answer;
}

void Placement::listLine(int32_t number, double x, double y, std::string_view name, std::string_view value) {
    char head[64];
    const std::string num = number > 0 ? std::to_string(number) : std::string();
    // Numbers of five digits and more take the columns they need.
    std::snprintf(head, sizeof head, "%4s%9lld%9lld  ", num.c_str(), static_cast<long long>(nint(x)),
                  static_cast<long long>(nint(y)));
    std::string line = head;
    if (timeGraph_) {
        line += FIXEDTEXT::fit(value, 12) + " " + FIXEDTEXT::fit(name, 32);
    } else {
        line += FIXEDTEXT::fit(name, 16) + " " + FIXEDTEXT::fit(value, 32);
    }
    list_ += FIXEDTEXT::trimRight(line) + "\n";
    listed_ = true;
}

bool Placement::put(int32_t np, int32_t pen, float value, int32_t colour, int32_t type, int32_t kind,
                    std::string_view text, std::vector<double> x, std::vector<double> y, int32_t& status) {
    for (size_t k = 0; k < x.size(); ++k) {
        x[k] += xmin_;
        y[k] += ymin_;
        if (timeGraph_) {
            const COMPOSE::AxisTransform& t = COMPOSE::PAGE.xAxis;
            x[k] = (x[k] - t.offset) / t.factor;
            y[k] = (y[k] - valueAxis().offset) / valueAxis().factor;
        }
    }
    TLV::BlockElement e{np, pen, value, colour, type, kind, FIXEDTEXT::fit(text, 32)};
    TLV::ISOBLKWT(c_.labelX, c_.labelY, at_, e, x, y, c_.labelCapacity, status);
    return status <= 0;
}

bool Placement::drawLabel(size_t i, const TLV::BlockElement& e, std::string name, std::string value,
                          bool withLines, const std::vector<std::string>& lines, int32_t& status) {
    const double gx = w_.x[i], gy = w_.y[i], ax = w_.anchorX[i], ay = w_.anchorY[i];
    const double L = w_.left[i], T = w_.top[i], R = w_.right[i], B = w_.bottom[i];
    const int32_t number = w_.number[i];
    const bool multi = withLines && number == 0;
    const bool two = !multi && !blank(name) && !blank(value) && number == 0;
    const float p = c_.pitch;
    const double none = -1.0e38;
    if (e.pen < 0 && TLV::DRAW.textBackground &&
        !put(5, 1, static_cast<float>(none), 0, 0, 1, "", {L, R, R, L, L}, {T, T, B, B, T}, status))
        return false;
    if (!multi && !two) {
        if (!put(2, 1, static_cast<float>(none), e.colour, 1, 0, "", {gx, ax}, {gy, ay}, status)) return false;
        if (number != 0) {
            if (listWanted_) {
                        // Map coordinates: the drawing origin and the gauge's point;
                // time graphs list the gauge's time and value.
                const double x = timeGraph_ ? c_.x[0] : originX_ + xmin_ + gx;
                const double y = timeGraph_ ? c_.y[0] : originY_ + ymin_ + gy;
                listLine(number, x, y, name, value);
            }
            value = std::string(32, ' ');
            name = FIXEDTEXT::fit(std::to_string(std::abs(number)), 32);
        }
        const std::string& line = blank(name) ? value : name;
        return put(2, 1, static_cast<float>(none), 1, 0, 3, line, {L, R}, {(T + B) / 2, (T + B) / 2}, status);
    }
    // The label outline, from the gauge to the anchor and round the box by
    // the side the anchor lies on.
    const double t = std::sqrt(static_cast<double>(c_.charWidth) * c_.charWidth + static_cast<double>(p) * p) / 4;
    const double dx = ax - gx, dy = ay - gy;
    std::vector<double> ox{gx, ax}, oy{gy, ay};
    auto corners = [&](std::initializer_list<char> cs, bool close) {
        for (char k : cs) {
            ox.push_back(k == 'a' || k == 'b' ? L : R);
            oy.push_back(k == 'a' || k == 'd' ? B : T);
        }
        if (close) ox.push_back(ax), oy.push_back(ay);
    };
    // a (L, B), b (L, T), c (R, T), d (R, B)
    if (dx < -t && dy > t) corners({'a', 'b', 'c', 'd'}, false);
    else if (dx < -t && dy < -t) corners({'d', 'a', 'b', 'c'}, false);
    else if (dx < -t) corners({'d', 'a', 'b', 'c'}, true);
    else if (dx > t && dy > t) corners({'b', 'c', 'd', 'a'}, false);
    else if (dx > t && dy < -t) corners({'c', 'd', 'a', 'b'}, false);
    else if (dx > t) corners({'b', 'c', 'd', 'a'}, true);
    else if (dy > t) corners({'a', 'b', 'c', 'd'}, true);
    else corners({'c', 'd', 'a', 'b'}, true);
    const int32_t np = static_cast<int32_t>(ox.size());
    if (!put(np, 1, static_cast<float>(none), e.colour, 1, 0, "", ox, oy, status)) return false;
    if (two) {
        if (!put(2, 1, static_cast<float>(none), 1, 0, 3, name, {L, R}, {0.7 * T + 0.3 * B, 0.7 * T + 0.3 * B},
                 status))
            return false;
        return put(2, 1, static_cast<float>(none), 1, 0, 3, value, {L, R}, {0.3 * T + 0.7 * B, 0.3 * T + 0.7 * B},
                   status);
    }
    std::vector<std::string> further;
    if (!blank(value)) further.push_back(value);
    for (const std::string& l : lines) further.push_back(l);
    const double pd = static_cast<double>(p);
    if (!blank(name)) {
        if (!further.empty()) {
            const double ys = T - 17.0 / 16.0 * pd;
            if (!put(2, 1, static_cast<float>(none), e.colour, 1, 0, "", {L, R}, {ys, ys}, status)) return false;
        }
        const double y1 = T - 13.0 / 24.0 * pd;
        if (!put(2, 1, static_cast<float>(none), e.colour, 0, 3, name, {L, R}, {y1, y1}, status)) return false;
    }
    double y = T - 19.0 / 12.0 * pd;
    for (const std::string& l : further) {
        if (!put(2, 1, static_cast<float>(none), 1, 0, 3, l, {L, R}, {y, y}, status)) return false;
        y -= pd;
    }
    return true;
}

bool Placement::write(int32_t& status) {
    c_.position = 0;
    at_ = 0;
    size_t i = 0;
    std::string current(32, ' '), written(32, ' ');
    TLV::BlockElement e;
    for (;;) {
        if (!read(e, status)) return false;
        if (e.np < 1) break;
        if (!blank(TLV::BLOCK.layer)) current = TLV::BLOCK.layer;
        if (!gauge(e)) continue;
        const TLV::BlockElement gaugeElement = e;
        const std::vector<std::string> extra(TLV::LINEFILES.extra.begin(),
                                             TLV::LINEFILES.extra.begin() + std::clamp(TLV::LINEFILES.extraCount, 0, 20));
        if (!blank(current) && current != written) {
            written = current;
            if (!put(0, 0, 0.0f, 0, 0, -1, current, {}, {}, status)) return false;
        }
        if (TLV::DRAW.device == TLV::kDeviceArcView && !timeGraph_) {
            TLV::LINEFILES.extraCount = static_cast<int32_t>(extra.size());
            std::copy(extra.begin(), extra.end(), TLV::LINEFILES.extra.begin());
            TLV::ISOBLKWT(c_.labelX, c_.labelY, at_, gaugeElement, c_.x.first(1), c_.y.first(1), c_.labelCapacity,
                          status);
            if (status > 0) return false;
        }
        double x = 0, y = 0;
        gaugePoint(x, y);
        if (!insideInner(x, y) || i >= n_) continue;
        const size_t g = i++;
        const std::string name = FIXEDTEXT::fit(e.text, 32), value = valueText(e.value);
        if (w_.anchorX[g] < kNoneLimit) {
            if (w_.number[g] != 0 && listWanted_) {
                const double lx = timeGraph_ ? xmin_ + w_.x[g] : originX_ + x;
                const double ly = timeGraph_ ? ymin_ + w_.y[g] : originY_ + y;
                listLine(0, lx, ly, name, value);
            }
            continue;
        }
        if (w_.width[g] == 0.0) continue;
        std::vector<std::string> lines;
        for (const std::string& l : extra)
            if (!blank(l)) lines.push_back(FIXEDTEXT::fit(l, 32));
        if (!drawLabel(g, gaugeElement, name, value, !extra.empty(), lines, status)) return false;
    }
    return true;
}

void Placement::run(int32_t& status) {
    const float cw = c_.charWidth, p = c_.pitch;
    xmin_ = c_.xmin + static_cast<double>(0.1f * cw);
    const double xmax = c_.xmax - static_cast<double>(0.1f * cw);
    ymin_ = c_.ymin + static_cast<double>(0.1f * p);
    const double ymax = c_.ymax - static_cast<double>(0.1f * p);
    width_ = xmax - xmin_;
    height_ = ymax - ymin_;
    c_.slots = 0;
    // Outside a series every placement of a map asks again, so each export
    // of a map that makes number labels asks; a series (Tlvisol) set the
    // question once at its start, and its answer serves all its maps.
    if (!timeGraph_ && TLV::SAVES.seriesMaps == 0 && !ISOLINE_STATE.seriesRunning) GAUGELABELS.askAgain = true;
    auto failed = [&]() {
        CATERR(own_);
    };
    if (!measure(status)) return failed();
    std::string& name = c_.listName;
    listWanted_ = !blank(name);
    const std::string file = FIXEDTEXT::trimRight(name);
    auto ioError = [&]() {
        CatValues v;
        v.a(file.substr(0, std::min<size_t>(file.size(), 64)), 64);
        CATMESS("GRAPHIK", 30, v, status);
        if (status <= 0) status = 1;
        failed();
    };
    // The list is written and an old one removed through the safe replace:
    // within an export's set of files both wait for the set.
    if (n_ == 0) {
        if (listWanted_ && !SAFEFILE::removeFile(file)) return ioError();
        for (size_t k = 0; k < 8 && k < c_.labelX.size(); ++k) c_.labelX[k] = 0.0;
        status = 0;
        return;
    }
    const int32_t n = static_cast<int32_t>(n_);
    const float d = std::sqrt(cw * cw + p * p);
    const bool screen = TLV::DRAW.device == TLV::kDeviceScreen;
    // A map or section searches as far, in as many passes, on every device:
    // the window labels the gauges its exports label, in the same places
    // (a time graph keeps its window's short search).
    const float largest = timeGraph_ && screen ? 2.5f * d : 12.5f * d;
    const double gridExtent = static_cast<double>(timeGraph_ ? 12.5f * d : largest);
    const double root = 2.0 * std::sqrt(static_cast<double>(n));
    const bool tooDense = (!timeGraph_ || !listWanted_) && (cw * root > width_ || p * root > height_);
    if (!tooDense) {
        int32_t columns = static_cast<int32_t>(std::clamp<int64_t>(nint(width_ / (gridExtent + wmax_)), 0, 1 << 20));
        int32_t rows = static_cast<int32_t>(std::clamp<int64_t>(nint(height_ / (gridExtent + hmax_)), 0, 1 << 20));
        search(columns, rows, d, largest, screen);
    }
    if (!timeGraph_) {
        const bool numbers = listWanted_ && ask(status);
        if (!numbers) {
            for (size_t k = 0; k < n_; ++k) {
                if (w_.number[k] > 0) {
                    w_.number[k] = -w_.number[k];
                    w_.anchorX[k] = kNone;
                }
            }
        }
    } else if (TLV::DRAW.device == TLV::kDeviceHpgl || TLV::DRAW.device == TLV::kDeviceEps) {
        for (size_t k = 0; k < n_; ++k) w_.number[k] = 0;
    }
    if (!write(status)) return failed();
    c_.slots = at_;
    if (listed_) {
        if (!SAFEFILE::writeFile(file, list_)) return ioError();
    } else {
        if (listWanted_ && !SAFEFILE::removeFile(file)) return ioError();
        name = std::string(256, ' ');
    }
    status = 0;
}

// Saves the block state and the line file tables that reading the drawn
// block and writing the label block move, and puts them back on every way
// out: the caller's own walk of the block finds them as it left them.
class SharedStateKept {
  public:
    SharedStateKept() : block_(TLV::BLOCK), tables_(TLV::LINEFILES), axis_(COMPOSE::PAGE.currentValueAxis) {}
    ~SharedStateKept() {
        TLV::BLOCK = block_;
        TLV::LINEFILES = tables_;
        COMPOSE::PAGE.currentValueAxis = axis_;
    }
    SharedStateKept(const SharedStateKept&) = delete;
    SharedStateKept& operator=(const SharedStateKept&) = delete;

  private:
    TLV::GraphicBlockState block_;
    TLV::LineFileTables tables_;
    int32_t axis_;
};

// Closes the scratch block on every way out.
class ScratchBlock {
  public:
    explicit ScratchBlock(int32_t& status) { AREABOPN(kBlock, status); open_ = status == 0; }
    ~ScratchBlock() {
        if (!open_) return;
        int32_t s = 0;
        AREABCLS(kBlock, s);
    }
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;
    bool open() const { return open_; }

  private:
    bool open_ = false;
};

}  // namespace

void ISOBLNPU(DISPLAY::LabelPlacement& call, int32_t& status) {
    status = 0;
    call.slots = 0;
    ScratchBlock block(status);
    if (!block.open()) {
        if (status <= 0) status = 1;
        return CATERR("isoblnpu");
    }
    WorkArrays work;
    const bool taken = takeWork(work);
    int64_t freeWords = 0;
    AREAFR(freeWords);
    if (!taken || freeWords < 0) {
        CATMESS("GRAPHIK", 10, CatValues().i(AREA::missingKilobytes(std::min<int64_t>(freeWords, -1))), status);
        if (status <= 0) status = 1;
        return CATERR("isoblnpu");
    }
    const bool timeGraph = TLV::PLOT.plotKind[kTimeGraphKind] != 0 || TLV::PLOT.plotKind[kTimePlotKind] != 0;
    {
        SharedStateKept kept;
        Placement(call, work, timeGraph).run(status);
    }
    if (status > 0) return CATERR("isoblnpu");
}

}  // namespace GEOISOL

VELDRA_SUBSYSTEM(gauge_labels, GEOISOL::resetGaugeLabels)
