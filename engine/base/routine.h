// Installation settings: one record, filled once at start-up by GEOREG from
// the installation configuration talveron.cfg and the project's file-name
// table, read by every subsystem.
#pragma once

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

// Reads the installation configuration and fills INSTALL.
void GEOREG();
