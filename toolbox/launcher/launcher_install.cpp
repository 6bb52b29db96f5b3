#include "launcher_install.h"

#include "dialog.h"
#include "filesel.h"
#include "fixedtext.h"
#include "grastate.h"
#include "routine.h"
#include "tlv_screen.h"

namespace LAUNCHER {

namespace {

// The limits dialogs of the layered line file writer, value by value: a
// value left by Cancel keeps its proposal.
void askValue(const char* english, const char* german, double& value) {
    auto v = static_cast<float>(value);
    TLV::GETVALUE(INSTALL.language == 1 ? english : german, -1.0e30f, 1.0e30f, v);
    if (v > -5.0e37f) value = v;
}

void planLimits(const double box[4], double window[4], int32_t& status) {
    status = 0;
    if (window[0] == 0.0 && window[1] == 0.0 && window[2] == 0.0 && window[3] == 0.0)
        for (int k = 0; k < 4; ++k) window[k] = box[k];
    askValue("x minimum", "x Minimum", window[0]);
    askValue("x maximum", "x Maximum", window[1]);
    askValue("y minimum", "y Minimum", window[2]);
    askValue("y maximum", "y Maximum", window[3]);
    if (window[0] == window[1] && window[2] == window[3]) status = 4;
}

void sectionLimits(const double box[4], double window[4], float factor, float& chosen, int32_t& status) {
    status = 0;
    for (int k = 0; k < 4; ++k) window[k] = box[k];
    askValue("distance minimum", "Abstand Minimum", window[0]);
    askValue("distance maximum", "Abstand Maximum", window[1]);
    askValue("height minimum", "H\xF6" "he Minimum", window[2]);
    askValue("height maximum", "H\xF6" "he Maximum", window[3]);
    float f = factor >= 1.0f && factor <= 1000.0f ? factor : 1.0f;
    TLV::GETVALUE(INSTALL.language == 1 ? "vertical exaggeration 1:n" : "\xDC" "berh\xF6hung 1:n", 1.0f, 1000.0f, f);
    chosen = f > -5.0e37f ? f : factor;
}

void diagramLimits(bool time, bool twoAxes, double& origin, std::array<float, 9>& limits,
                   const std::array<std::string, 3>& texts) {
    (void)origin;
    const bool english = INSTALL.language == 1;
    auto ask = [&](const std::string& what, float& v) {
        float value = v;
        TLV::GETVALUE(what, -1.0e30f, 1.0e30f, value);
        if (value <= -5.0e37f) return false;
        v = value;
        return true;
    };
    const std::string x = FIXEDTEXT::trimRight(texts[0]), y = FIXEDTEXT::trimRight(texts[1]),
                      z = FIXEDTEXT::trimRight(texts[2]);
    const std::string minimum = english ? " minimum" : " Minimum", maximum = english ? " maximum" : " Maximum",
                      step = english ? " step" : " Schritt";
    bool ok = ask(x + minimum, limits[0]) && ask(x + maximum, limits[1]) && (time || ask(x + step, limits[2])) &&
              ask(y + minimum, limits[3]) && ask(y + maximum, limits[4]) && ask(y + step, limits[5]);
    if (ok && twoAxes) ok = ask(z + minimum, limits[6]) && ask(z + maximum, limits[7]) && ask(z + step, limits[8]);
    // Only a minimum below its maximum and a positive step are taken.
    ok = ok && limits[0] < limits[1] && limits[3] < limits[4] && limits[5] > 0.0f &&
         (!twoAxes || (limits[6] < limits[7] && limits[8] > 0.0f));
    if (!ok) limits.fill(0.0f);
}

}  // namespace

void install() {
    TLV::dialogHooks().affirm = TLV::affirmDialog;
    TLV::graphicsServices().getText = [](std::string_view prompt, std::string& text) { TLV::GETTEXT(prompt, text); };
    TLV::graphicsServices().planLimits = planLimits;
    TLV::graphicsServices().diagramLimits = diagramLimits;
    TLV::graphicsServices().sectionLimits = sectionLimits;
    TLV::graphicsServices().saveFile = [](std::string& folder, std::string& name,
                                          std::span<const std::string> extensions, std::string& fullName,
                                          int32_t& status) {
        TLV::FILSELBX(true, folder, name, extensions, static_cast<int32_t>(extensions.size()), fullName, status);
    };
    TLV::graphicsServices().chooseFile = [](std::string& folder, std::string& name,
                                            std::span<const std::string> extensions, std::string& fullName,
                                            int32_t& status) {
        TLV::FILSELBX(false, folder, name, extensions, static_cast<int32_t>(extensions.size()), fullName, status);
    };
}

}  // namespace LAUNCHER
