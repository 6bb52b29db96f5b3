#include "pagefurniture.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/gradat.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/gratext.h"
#include "toolbox/graphics/isoblk.h"
#include "pagestate.h"
#include "toolbox/plotdev/plot_layers.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_encode.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/numberfit.h"

namespace COMPOSE {

namespace {

using TLV::DRAW;

// The angle factors of the logo circle, in single precision as its table
// gives them.
constexpr float c15 = 0.9659f, c30 = 0.866f, c45 = 0.7071f, c60 = 0.5f, c75 = 0.2588f;

struct Offset {
    float x, y;
};

// Offsets of the 30 logo points from the centre in units of the radius.
constexpr std::array<Offset, kLogoPoints> kLogo{{
    {c15, -c75},  {c30, -c60},  {c45, -c45}, {c60, -c30}, {c75, -c15}, {0.0f, -1.0f}, {-c75, -c15}, {-c60, -c30},
    {-c45, -c45}, {-c30, -c60}, {-c15, -c75}, {-c15, -c75}, {-c15, -c75}, {-1.0f, 0.0f}, {-c15, c75}, {-c30, c60},
    {-c45, c45},  {-c60, c30},  {-c75, c15}, {0.0f, 1.0f}, {c75, c15},   {c60, c30},   {c45, c45},   {c30, c60},
    {c15, c75},   {1.0f, 0.0f}, {c15, -c75}, {-c15, -c75}, {0.0f, -0.5f}, {0.0f, c75},
}};

constexpr float kWidthRatio = 0.8571428f;

// A number right-justified in six positions, a wider one whole (the line
// grows for it); six asterisks for one that is no number.
std::string six(double value) {
    const NUMBERFIT::Fitted f = NUMBERFIT::fixed(std::round(value) + 0.0, 6, 0);
    return f.written() ? f.text : "******";
}

}  // namespace

void UVTZLOGO(double cx, double cy, float r, std::span<double, kLogoPoints> x, std::span<double, kLogoPoints> y) {
    for (size_t k = 0; k < kLogo.size(); ++k) {
        x[k] = cx + static_cast<double>(kLogo[k].x * r);
        y[k] = cy + static_cast<double>(kLogo[k].y * r);
    }
}

void drawLogo(double cx, double cy, float t) {
    std::array<double, kLogoPoints> x{}, y{};
    UVTZLOGO(cx, cy, 0.48f * t, x, y);
    TLV::GRAPFL(std::span<const double>(x.data(), 11), std::span<const double>(y.data(), 11), 11, 6, 25, 0);
    TLV::GRACOL(1);
    TLV::GRAPL(16, std::span<const double>(x.data() + 12, 16), std::span<const double>(y.data() + 12, 16));
    TLV::GRACOL(1);
    const float small = 0.11f * t, large = 0.22f * t;
    TLV::GRATXTB(x[28], y[28], small, kWidthRatio * small, 0.0f, 1, kLogoPlace, 1, 1.0f);
    TLV::GRATXTB(x[29], y[29], large, kWidthRatio * large, 0.0f, 1, "UVTZ", 1, 1.0f);
}

std::string loginName() {
    // A source's name as the page shows it: without surrounding blanks, at
    // most 32 characters; empty (try the next source) when nothing is left
    // or a character is not printable ASCII.
    auto usable = [](std::string_view text) {
        text = FIXEDTEXT::trimmedBothView(text);
        for (const char c : text)
            if (c < ' ' || c > '~') return std::string();
        return FIXEDTEXT::trimRight(text.substr(0, std::min<size_t>(text.size(), 32)));
    };
    // The session's login name, as login, su -, ssh and cron set it.
    const char* variable = std::getenv("LOGNAME");
    std::string name = usable(variable != nullptr ? variable : "");
    if (name.empty()) {
        char buffer[256] = {};
        if (::getlogin_r(buffer, sizeof buffer) == 0) name = usable(buffer);
    }
    if (name.empty()) {
        std::vector<char> work(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::geteuid(), &entry, work.data(), work.size(), &found) == 0 && found != nullptr &&
            found->pw_name != nullptr)
            name = usable(found->pw_name);
    }
    return name;
}

std::string pageDate() {
    std::string text;
    int32_t status = 0;
    TLV::GRADAT(text, status);
    return text;
}

std::string fileLineFront() {
    std::string line = "Datei: " + loginName();
    // A map drawn from work layers on the screen names its own file.
    const bool screen = DRAW.device == TLV::kDeviceScreen;
    // The name as the boxes show it: from the project folder, normalised
    // ("user/isoline/h.tlv", not "user/./isoline/h.tlv"), in the text's code.
    const std::string name = TLV::shownName(screen ? TLV::screenFileName() : TLV::graphicFileName());
    // An absolute name brings its own separator: "user/p/map.tlv", not
    // "user//p/map.tlv".
    if (name.size() > 64 || name.empty() || name.front() != INSTALL.pathSeparator) line.push_back(INSTALL.pathSeparator);
    if (name.size() <= 64)
        line += name;
    else
        line += "..." + name.substr(name.size() - 64);
    return FIXEDTEXT::trimRight(line);
}

std::string fileLineText(bool scale, int32_t planScale, float exaggeration) {
    const int32_t pageScale = TLV::groundScale(planScale);
    std::string line = fileLineFront();
    const std::string date = pageDate();
    const size_t length = line.size();
    const bool plain = exaggeration == 1.0f;
    if (scale && length + (plain ? 22 : 36) <= 122) {
        if (plain) {
            line += " (" + date + ") 1:" + six(pageScale);
        } else {
            line += " (" + date + ") L 1:" + six(pageScale) + ", H 1:" +
                    six(static_cast<double>(pageScale) / static_cast<double>(exaggeration));
        }
    } else {
        line += " (" + date + ")";
    }
    return FIXEDTEXT::fit(line, 128);
}

bool drawFileLine(std::string_view line, double x, double y, double xmin, double xmax) {
    const float base = DRAW.labelLetterSize;
    TLV::GRATXTH(0.66f * base);
    const auto length = static_cast<double>(FIXEDTEXT::trimRight(line).size());
    const bool fits = xmin + length * static_cast<double>(TLV::fitWidth()) < xmax;
    if (fits) TLV::GRATXTP(x, y, 0.0f, 2, FIXEDTEXT::fit(line, 128), 1);
    TLV::GRATXTH(base);
    return fits;
}

bool elementFile() {
    const int32_t device = DRAW.device;
    return device == TLV::kDeviceDxf || device == TLV::kDeviceDgn || device == TLV::kDeviceArcView;
}

void selectCoordinatesLayer() {
    const std::string name = FIXEDTEXT::fit(PLOTDEV::coordinatesLayerName(), 32);
    TLV::PlotLayers& t = DRAW.plotLayers;
    for (int32_t k = 0; k < std::min(t.count, TLV::PlotLayers::kLayers); ++k)
        if (t.names[static_cast<size_t>(k)] == name) {
            t.current = k + 1;
            return;
        }
}

std::string graphicTitle() {
    return FIXEDTEXT::fit(TLV::BLOCK.title, std::max<size_t>(64, TLV::BLOCK.title.size()));
}

void setGraphicTitle(std::string_view title) {
    TLV::BLOCK.title = FIXEDTEXT::fit(title, std::clamp<size_t>(title.size(), 64, TLV::kCaptionWidth));
}

void takeSectionHeading(std::string_view headingLine) {
    const std::string heading =
        FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(headingLine.substr(std::min<size_t>(1, headingLine.size()))));
    if (heading.empty()) return;
    if (FIXEDTEXT::trimRight(TLV::BLOCK.title).empty() || titleIsCaptionCut(TLV::BLOCK.title, heading))
        setGraphicTitle(heading);
}

void GRATITLE() {
    const std::string title = graphicTitle();
    if (FIXEDTEXT::isBlank(title)) return;
    const int32_t device = DRAW.device;
    if (device == TLV::kDeviceArcView || device == TLV::kDeviceDxf) selectCoordinatesLayer();
    const TLV::WorldWindow& plan = DRAW.plan;
    const double t = DRAW.frameMargin;
    const float base = DRAW.labelLetterSize;
    const auto length = static_cast<double>(FIXEDTEXT::trimRight(title).size());
    if (device == TLV::kDeviceObject) {
        TLV::GRATXTH(base);
        const double w = DRAW.charWidth;
        const double x = (DRAW.diagramPage ? plan.xmin - 3.0 * t : plan.xmin - t) + w;
        TLV::GRATXTP(x, plan.ymax + 4.8 * static_cast<double>(base), 0.0f, 8, title, 1);
        return;
    }
    TLV::GRATXTH(device == TLV::kDeviceScreen ? base : 0.00175f * static_cast<float>(PAGE.screenPageScale));
    // Written where the window's letters fit the window's plan window.
    const double h = DRAW.charHeight, fit = TLV::fitWidth();
    const double room = DRAW.fitLetterWidth > 0.0f && DRAW.fitPlanWidth > 0.0 ? DRAW.fitPlanWidth : plan.xmax - plan.xmin;
    const double y = plan.ymin - t + 0.1 * h;
    if (length * fit < room) {
        // A file of elements ends at its outer frame: a caption longer at
        // the file's letters than the plan window is written at the height
        // that fits it there.
        const double across = plan.xmax - plan.xmin;
        const double written = length * static_cast<double>(DRAW.charWidth);
        if (elementFile() && written > across && across > 0.0)
            TLV::GRATXTH(static_cast<float>(static_cast<double>(DRAW.charHeight) * across / written));
        if (PAGE.bottomTitle)
            TLV::GRATXTP(0.5 * (plan.xmin + plan.xmax), y, 0.0f, 7, title, 1);
        else
            TLV::GRATXTP(plan.xmax, y, 0.0f, 6, title, 1);
    }
    TLV::GRATXTH(base);
}

}  // namespace COMPOSE
