// Shared pieces of the option dialogs: the language switch, the colour and
// line-width tables, and the reading of numbers and texts from dialog
// fields.
//
// Every bilingual option dialog has a German template 1xx and an English
// twin 2xx with the same control ids; English is language code 1, every
// other code German. Numbers are read back from a field as its first 64
// characters: the first token counts, a comma is a decimal point, a blank
// field reads as 0 without error.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "foundation/contours/contour_options_file.h"
#include "toolbox/platform/plt_dialog.h"

namespace OPTDLG {

bool english();

// The colour table of the option dialogs: index 1 to 9 colours, 10 the
// "none" entry, each 7 characters blank-padded (Windows-1252 bytes).
std::string colourName(int32_t index, bool english);
// The index 1 to 10 of the colour whose name equals the text (trailing
// blanks not counting), 0 when none does.
int32_t colourIndex(std::string_view text, bool english);
// The line widths in millimetres, index 0 to 7.
inline constexpr const auto& kLineWidths = CONTOUR_OPTIONS_FILE::kLineWidths;

// A row of a template pair: a control of the German template and its twin
// in the English one (the same id, kind and place; text by language).
// Places are in pixels from the dialog's top left corner.
struct Row {
    int32_t id;
    PLATFORM::ControlKind kind;
    int32_t x, y, w, h;
    std::string_view de, en;
};
// The control kinds the rows name.
using PLATFORM::ControlKind;
inline constexpr ControlKind kEdit = ControlKind::Edit;
inline constexpr ControlKind kGroup = ControlKind::Group;
inline constexpr ControlKind kLabel = ControlKind::Label;
inline constexpr ControlKind kCheck = ControlKind::CheckBox;
inline constexpr ControlKind kList = ControlKind::List;
inline constexpr ControlKind kRadio = ControlKind::Radio;
// Registers the German template and, when englishId is not 0, its English
// twin, built from the rows (with the common dialogs' templates, so that
// the same creation serves every dialog). A template number registered
// before is left as it is.
void addTemplatePair(int32_t germanId, std::string_view captionDe, int32_t englishId, std::string_view captionEn,
                     int32_t width, int32_t height, std::span<const Row> rows);

// Registers one template from the rows, with their German or English texts.
void addTemplate(int32_t id, std::string_view caption, int32_t width, int32_t height, std::span<const Row> rows,
                 bool englishTexts);

// The dialog of the template; nullptr when it cannot be created.
std::unique_ptr<PLATFORM::Dialog> create(int32_t templateId);

// The field's text as the readers see it: its first 64 characters.
std::string fieldText(const PLATFORM::Dialog& d, int32_t id);
// Reads a number from the field; false for an unreadable text.
bool readReal(const PLATFORM::Dialog& d, int32_t id, float& value);
bool readReal8(const PLATFORM::Dialog& d, int32_t id, double& value);
bool readInt(const PLATFORM::Dialog& d, int32_t id, int32_t& value);
// Reads a number from a text (the first token; a comma a decimal point).
bool textReal(std::string text, float& value);
bool textReal8(std::string text, double& value);
bool textInt(std::string text, int32_t& value);

// The nearest whole number, halves away from zero.
int64_t nearest(double x);

// Trailing blanks removed.
std::string trimmed(std::string_view text);
// Cut or blank-padded to n characters.
std::string fitted(std::string_view text, size_t n);

// The value lines of an option file (comment lines beginning with "*"
// skipped, each cut or padded to 64 characters), numbered from 1 and handed
// to apply. existed: the file is there; false when it cannot be examined
// or read (a missing file is no fault).
bool readOptionLines(const std::string& name, bool& existed,
                     const std::function<void(int32_t number, const std::string& line)>& apply);
// True when every character is a blank.
bool blank(std::string_view text);
// Saves an option file under name: its folder made where the project has
// none yet (as the tools make their output folders), the file replaced
// whole. False after the box "<shown> cannot be saved: <the system's
// reason>" when it cannot be written.
bool saveOptionFile(std::string_view shown, const std::string& name, std::string_view text, bool english);

}  // namespace OPTDLG
