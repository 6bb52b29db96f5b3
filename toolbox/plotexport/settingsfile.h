// What the export settings files (gl2.cfg, dxf.cfg) have in common: their
// place beside the output file, their creation with the defaults when
// missing, their value lines (comment lines beginning with "*" skipped,
// cut or padded to 72 characters, letters in lower case), the first number
// of a line, and their messages (GRAPHIK 20 and 30 with the file's path).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace PLOTEXPORT {

// The settings file of the name in the folder of the output file (the
// current folder when the output name has no separator).
std::string settingsPath(std::string_view output, std::string_view name);
// GRAPHIK number (20 read, 30 write) with the path; a positive status.
void settingsMessage(int32_t number, const std::string& path, int32_t& status);
// The lines, each ended by CR LF.
std::string crlfText(const std::vector<std::string>& lines);
// Writes the text in place of the file, safely; GRAPHIK 30 on failure.
void replaceSettings(const std::string& path, const std::string& text, int32_t& status);
// Creates the file with the text when it is missing and shows its path
// with " saved"; false with GRAPHIK 30 when the file cannot be looked for
// or created.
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

// The first word of a line as a number; the fallback when it is none.
int32_t firstInteger(std::string line, int32_t fallback);
float firstReal(std::string line, float fallback);

}  // namespace PLOTEXPORT
