#include "tlv_settingsitems.h"

#include <array>
#include <cstring>

#include "foundation/utilities/geoutil.h"
#include "toolbox/base/tlv_console.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {
namespace {

// Shows a settings file's problem in a box titled with the file's name. The
// box's lines are in the DOS code page, as the window converts them.
void reportInABox(SettingsProblem problem, std::string_view file, int32_t error) {
    std::string text;
    switch (problem) {
        case SettingsProblem::cannotOpen:
            text = std::strerror(error);
            break;
        case SettingsProblem::cannotRead:
            text = "Fehler beim Lesen";
            break;
        case SettingsProblem::invalidLine:
            text = "Ung\x81ltige Zeile gelesen";
            break;
    }
    const std::array<std::string, 2> lines{"Datei " + std::string(file), text};
    GRWMESSG(lines, 2, 2);
}

}  // namespace

void READCFGITEM(std::string_view file, std::string_view item, std::string& value, int32_t& ios) {
    ::READCFGITEM(file, item, value, ios, reportInABox);
}

void GEOSELCT(std::span<const std::string> names, int32_t n, std::span<std::string> selected, int32_t& nsel) {
    int32_t status = 0;
    ::GEOSELCT(names, n, selected, nsel, status, AFFIRMW);
}

}  // namespace TLV
