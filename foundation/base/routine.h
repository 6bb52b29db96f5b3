// Installation settings: one record, filled once at start-up by GEOREG from
// the installation configuration talveron.cfg and the project's file-name
// table, read by every subsystem.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct InstallSettings {
    char pathSeparator = '/';                 // character with which all paths are built
    std::string projectCode;                  // 8 characters, lower case; blank when not found
    std::string rootFolder = "/";             // always ends with the path separator
    bool largeScreen = false;                 // 130 x 42 console layout instead of 78 x 23
    bool binaryArrayFiles = false;            // array files in binary instead of text form
    int32_t platformCode = 2;                 // 2 and below: native byte order
    int32_t language = 1;                     // 1 English, every other value German
    bool umlautConsole = true;                // false: umlauts written as "ae", "oe", ...
    // Console key mode of the console listings: 0 or 2 cursor-key prompts, 1
    // letter prompts, 3 cursor keys with Enter on a black-on-white console,
    // 4 and above function-key prompts, negative no prompt.
    int32_t keyMode = 2;
    int32_t memoryMB = 8;                     // work-area size, 8 to 16000
    std::string versionLabel = "2023/64Bit";  // 10 characters
    std::string releaseText;                  // 12 characters, shown in banners
};

// The process-wide installation settings.
extern InstallSettings INSTALL;

// Returns the installation settings to their start values (tests).
void resetInstallSettings();

// The default platform code.
int32_t GEOPORT();

// Reads the installation configuration and fills INSTALL. A current folder
// without a logical-name table of its own, where the installation's would
// be found (a project below the installation that lost its table, a folder
// elsewhere), ends the run before anything is written (FILNAM 3 names both
// tables): the installation's table names the folders of its current
// project from the installation's folder.
void GEOREG();
// The console lines of an installation without its configuration file
// (both programs, before the language is known): "Message 10 in GEOREG:",
// "Error: File TALVERON.CFG missing", then where it was looked for and how
// an installation gets one.
void CONFIGURATIONMISSING();

// ---------------------------------------------------------------------------
// The files of the installation as both programs read them.

// talveron.cfg: 16 lines read by position, each line on its own (a trailing
// CR removed, cut to 300 characters). An empty line is an empty value: it
// never moves the later lines.
struct ConfigurationLines {
    std::array<std::string, 16> lines;  // lines 1 to 16 at 0 to 15
    int32_t count = 0;                  // lines read; those after them are missing
    int32_t error = 0;                  // the system's error number of a read that failed, 0 when none
};
// Reads the file; false, with error set, when it cannot be opened.
bool readConfigurationLines(const std::string& path, ConfigurationLines& config);
// The installation root of line 2: a path that begins with a letter, "$",
// "_" or "/", cut at its first blank, ending with the path separator (the
// separator alone for any other line). A path on the drive "l:" is moved to
// the drive of the current folder, or to the root of the file system where
// there are no drive letters. The letter case is kept.
std::string configuredRootFolder(const std::string& line, const std::string& currentFolder);
// The project code of a project folder catalogue (filname): the folder that
// follows the installation folder "talveron" (else "senvik") in the value
// of the first "geodbs" line that names one (also "geols " lines when
// withGeols), text after "path(" not looked at, at most 8 characters. The
// code is blank when no line names one. keepCase keeps the letters as the
// line writes them; otherwise they are lower-cased. False, with error set
// to the system's error number, when the table cannot be opened or read.
bool catalogueProjectCode(const std::string& table, bool withGeols, bool keepCase, std::string& code,
                          int32_t& error);
