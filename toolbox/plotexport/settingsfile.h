// What the export settings files (gl2.cfg, dxf.cfg) have in common: their
// place beside the output file, their creation with the defaults when
// missing, their value lines (comment lines beginning with "*" skipped,
// cut or padded to 72 characters, letters in lower case), the first number
// of a line, and their messages (GRAPHIK 20 and 30 with the file's path).
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "plotexport_state.h"
#include "toolbox/graphics/grastate.h"

namespace PLOTEXPORT {

// The settings file of the name in the folder of the output file (the
// current folder when the output name has no separator).
std::string settingsPath(std::string_view output, std::string_view name);
// GRAPHIK number (20 read, 30 write) with the path; a positive status.
void settingsMessage(int32_t number, const std::string& path, int32_t& status);
// GRAPHIK 30 with the path and, below it, the system's reason for error
// (none when error is 0); a positive status.
void sayNotWritten(const std::string& path, int error, int32_t& status);
// The lines, each ended by CR LF.
std::string crlfText(const std::vector<std::string>& lines);
// Writes the text in place of the file, safely; GRAPHIK 30 with the
// reason on failure. plot: the plot file the settings are saved beside
// (empty for none); where the folder takes no file (not there, not a
// folder, write-protected) the plot cannot be written there either, and
// the message names the plot file in place of the settings file.
void replaceSettings(const std::string& path, const std::string& text, std::string_view plot, int32_t& status);
// Creates the file with the text when it is missing and shows its path
// with " saved"; false with GRAPHIK 30 when the file cannot be looked for,
// false with status 0 when it cannot be created.
bool createSettingsIfMissing(const std::string& path, const std::string& text, int32_t& status);

// The value lines of a settings file.
class ValueLines {
  public:
    explicit ValueLines(const std::string& path) : in_(path, std::ios::binary) {}
    bool open() const { return static_cast<bool>(in_); }
    // The next value line; false at the end of the file.
    bool next(std::string& line);

  private:
    std::ifstream in_;
};

// Reads the value lines of the file in order, each by its reader: first
// the required lines (the file or a line missing: GRAPHIK 20, and no later
// line is read), then the optional ones (the reading ends quietly at the
// end of the file). Status 0 or positive.
using LineReader = std::function<void(const std::string& line)>;
void readValueLines(const std::string& path, std::initializer_list<LineReader> required,
                    std::initializer_list<LineReader> optional, int32_t& status);

// The letter height of a settings file (mm on paper) in drawing units at
// the scale, and back: height / (scale x 10) x 10000 in single precision
// (1.75 when the scale is 0).
float drawingUnits(float millimetres, int32_t scale);
float paperMillimetres(float height, int32_t scale);

// The first word of a line as a number; the fallback when it is none.
int32_t firstInteger(std::string line, int32_t fallback);
float firstReal(std::string line, float fallback);

// The settings file of an export: created with the defaults when missing,
// then read afresh by read; the export's scale and letter height are its.
// A missing file that its folder does not take leaves the defaults
// (Settings{}, the values of the default file) unsaved: the plot file
// goes to the same folder, and its opening says the file and the reason.
// False after a message.
template <class Settings>
bool loadSettings(const std::string& path, const std::string& defaults,
                  void (*read)(const std::string&, Settings&, int32_t&), Settings& settings, int32_t& status) {
    settings = Settings{};
    if (createSettingsIfMissing(path, defaults, status))
        read(path, settings, status);
    if (status > 0) return false;
    // The file holds the scale of the ground; the export's is in plan units.
    EXPORT.scale = TLV::planScale(settings.scale);
    EXPORT.letterHeight = drawingUnits(settings.letterMm, EXPORT.scale);
    return true;
}

// The settings an export saves: its scale and letter height, the rest as
// the caller fills them in.
template <class Settings>
Settings exportSettings() {
    Settings settings;
    settings.scale = TLV::groundScale(EXPORT.scale);
    settings.letterMm = paperMillimetres(EXPORT.letterHeight, EXPORT.scale);
    return settings;
}

}  // namespace PLOTEXPORT
