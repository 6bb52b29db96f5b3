/*
 * Turns row tables into registered dialog templates and gives the option dialogs their shared
 * conversions between field texts, numbers, colours and option files. Templates stay in two static
 * stores and are handed to the common dialogs, from which create builds one by number, so
 * registration has to come first. Field input passes through fieldText into the text readers,
 * which change the caller's value only on success. Option files are read by the place of their
 * value lines and saved in a single write.
 */
#include "optdlg_common.h"

#include <cerrno>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <vector>

#include "toolbox/launcher/dlgtemplates.h"
#include "foundation/base/filefailure.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/safefile.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_numbers.h"

namespace OPTDLG {
namespace {

// Both tables share one order, since an index chosen in one language must mean the same colour in
// the other. Names may have at most 7 characters: colourName cuts longer ones, and colourIndex
// would then no longer find them.
constexpr std::array<std::string_view, 10> kColoursDe = {"schwarz", "rot",  "gr\xFCn", "blau", "gelb",
                                                         "zyan",    "magenta", "braun", "grau", "ohne"};
constexpr std::array<std::string_view, 10> kColoursEn = {"black", "red",     "green", "blue", "yellow",
                                                         "cyan",  "magenta", "brown", "grey", "without"};

// The registered templates; a deque keeps every element where it is.
std::deque<std::vector<PLATFORM::ControlTemplate>>& controlStore() {
    static std::deque<std::vector<PLATFORM::ControlTemplate>> store;
    return store;
}
std::deque<PLATFORM::DialogTemplate>& templateStore() {
    static std::deque<PLATFORM::DialogTemplate> store;
    return store;
}

void addOne(int32_t id, std::string_view caption, int32_t width, int32_t height, std::span<const Row> rows,
            bool englishTexts) {
    for (const auto& t : templateStore())
        if (t.id == id) return;
    // The control vector is filled before the template is built from it, because push_back can
    // move a vector's contents. Later registrations append to the deques and leave these
    // references valid.
    auto& controls = controlStore().emplace_back();
    for (const Row& r : rows) controls.push_back({r.id, r.kind, r.x, r.y, r.w, r.h, englishTexts ? r.en : r.de});
    auto& t = templateStore().emplace_back(PLATFORM::DialogTemplate{id, caption, width, height, controls});
    TLV::addDialogTemplates(std::span<const PLATFORM::DialogTemplate>(&t, 1));
}

}  // namespace

void addTemplate(int32_t id, std::string_view caption, int32_t width, int32_t height, std::span<const Row> rows,
                 bool englishTexts) {
    addOne(id, caption, width, height, rows, englishTexts);
}

void addTemplatePair(int32_t germanId, std::string_view captionDe, int32_t englishId, std::string_view captionEn,
                     int32_t width, int32_t height, std::span<const Row> rows) {
    addOne(germanId, captionDe, width, height, rows, false);
    if (englishId != 0) addOne(englishId, captionEn, width, height, rows, true);
}

bool english() {
    return INSTALL.language == 1;
}

std::string colourName(int32_t index, bool english) {
    // Indices count from 1, so 2 in German takes table entry 1 and gives "rot" with four blanks; 0
    // or 11 gives seven blanks.
    if (index < 1 || index > 10) return std::string(7, ' ');
    return fitted((english ? kColoursEn : kColoursDe)[static_cast<size_t>(index - 1)], 7);
}

int32_t colourIndex(std::string_view text, bool english) {
    const std::string t = trimmed(text);
    const auto& table = english ? kColoursEn : kColoursDe;
    for (size_t k = 0; k < table.size(); ++k)
        if (t == table[k]) return static_cast<int32_t>(k + 1);
    return 0;
}

std::unique_ptr<PLATFORM::Dialog> create(int32_t templateId) {
    return TLV::createDialog(templateId);
}

std::string fieldText(const PLATFORM::Dialog& d, int32_t id) {
    return fitted(d.text(id), 64);
}

bool textReal(std::string text, float& value) {
    int32_t flag = 0;
    float v = 0.0f;
    TLV::GEOREA(text, v, flag);
    // An infinite or NaN result is refused like an unreadable text. The value is assigned only
    // after this test, so a caller's default survives a failure.
    if (flag != 0 || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool textReal8(std::string text, double& value) {
    int32_t flag = 0;
    double v = 0.0;
    TLV::GEOREA8(text, v, flag);
    if (flag != 0 || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool textInt(std::string text, int32_t& value) {
    int32_t flag = 0, v = 0;
    TLV::GEOINT(text, v, flag);
    if (flag != 0) return false;
    value = v;
    return true;
}

bool readReal(const PLATFORM::Dialog& d, int32_t id, float& value) {
    return textReal(fieldText(d, id), value);
}

bool readReal8(const PLATFORM::Dialog& d, int32_t id, double& value) {
    return textReal8(fieldText(d, id), value);
}

bool readInt(const PLATFORM::Dialog& d, int32_t id, int32_t& value) {
    return textInt(fieldText(d, id), value);
}

int64_t nearest(double x) {
    if (!std::isfinite(x)) return 0;
    // Converting a double beyond the int64_t range is undefined, hence the limits just inside it.
    // 2.5 gives 3 and -2.5 gives -3; NaN and both infinities give 0.
    if (x > 9.0e18) return static_cast<int64_t>(9.0e18);
    if (x < -9.0e18) return static_cast<int64_t>(-9.0e18);
    return static_cast<int64_t>(x >= 0.0 ? x + 0.5 : x - 0.5);
}

std::string trimmed(std::string_view text) {
    return FIXEDTEXT::trimRight(text);
}

std::string fitted(std::string_view text, size_t n) {
    return FIXEDTEXT::fit(text, n);
}

bool blank(std::string_view text) {
    return FIXEDTEXT::isBlank(text);
}

bool readOptionLines(const std::string& name, bool& existed,
                     const std::function<void(int32_t number, const std::string& line)>& apply) {
    existed = false;
    std::error_code ec;
    const auto state = std::filesystem::status(name, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return false;
    if (!std::filesystem::exists(state)) return true;
    existed = true;
    std::ifstream in(name, std::ios::binary);
    if (!in || std::filesystem::is_directory(state)) return false;
    std::string raw;
    int32_t n = 0;
    while (std::getline(in, raw)) {
        // Binary mode leaves the CR in place, so it is removed here and files with LF or CR LF
        // endings read alike.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // Padding makes line[0] valid even for an empty line. Such a line still takes a number, as
        // a blank value line, which keeps the places of the lines after it.
        const std::string line = fitted(raw, 64);
        if (line[0] == '*') continue;
        apply(++n, line);
    }
    return true;
}

bool saveOptionFile(std::string_view shown, const std::string& name, std::string_view text, bool english) {
    if (const size_t slash = name.rfind('/'); slash != std::string::npos) TLV::makeFolder(name.substr(0, slash + 1));
    if (SAFEFILE::writeFile(name, text)) return true;
    // The reason is fetched directly after the failed write, before building the message can
    // change errno.
    const std::string why = FILEFAILURE::reason(errno);
    TLV::DAFFIRM(trimmed(shown) + (english ? " cannot be saved: " : " konnte nicht gesichert werden: ") + why, 1);
    return false;
}

}  // namespace OPTDLG
