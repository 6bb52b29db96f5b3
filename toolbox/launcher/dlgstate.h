// The state that the common dialogs keep between their calls: the shared
// selection state of the selection lists and the mask-filtered dialogs,
// the file selector's folder, extensions and names, and what the level
// dialogs take from the contour tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TLV {

// Entries of one page of the available list of a mask-filtered dialog: the
// names of the page and, when more names fit, the entry "...".
constexpr int32_t kPageNames = 5998;

struct SelectionState {
    // The name selected last (256 characters), the second name of a
    // two-name dialog (blank when none) and whether the next selection of a
    // two-name dialog sets the first name.
    std::string lastSelection = std::string(256, ' ');
    std::string secondSelection = std::string(256, ' ');
    bool firstNameToggle = true;
    // The second name of a two-name dialog is the caller's preset: a first
    // name selected keeps it, until a second name is selected.
    bool secondPreset = false;
    // The mask that GETNAMES applies (32 characters) and the masks saved
    // from one call to the next: one per dialog, GETSELGA's shared with the
    // pickers DIGAUSG and DIGAUSR.
    std::string workingMask = "*";
    std::string maskRange = "*";     // GETSELG2
    std::string maskChoice = "*";    // GETSELGA, DIGAUSG, DIGAUSR
    std::string maskLimited = "*";   // GETSELBA
    std::string maskFields = "*";    // GETSELDB
    // The available list of the open mask-filtered dialog (32 characters
    // each): the names of the current page and "..." when more fit; its
    // number of entries (0 none, -1 after a read error) and the number of
    // fitting names before the page.
    std::vector<std::string> available;
    int32_t availableCount = 0;
    int32_t pageStart = 0;
    // The names chosen in a multiple-choice dialog (64 characters each).
    std::vector<std::string> chosen;
    // The limit of GETSELBA (4, 6 or 8), set by its callers.
    int32_t limit = 8;
};

struct FileSelectorState {
    // The current folder (with its trailing separator), the extension
    // offered first ("*" for all files) and the caller's extensions.
    std::string folder;
    std::string extension;
    std::vector<std::string> extensions;
    // The caller's default name (128 characters) and the name last put into
    // the name field; the prefix of FILSELBZ (blank in FILSELBX).
    std::string defaultName;
    std::string storedName;
    std::string prefix;
    bool saveMode = false;
    // The file names that the last FILSELBZ listed when it ended (256
    // characters each; the folder and extension then current, the prefix
    // applied): its caller may read and compact them, as the contour map
    // tool does to offer the second file of a difference.
    std::vector<std::string> offered;
};

struct LevelDialogState {
    // The first model aquifer of the contour job (from the main-grid
    // selection, else the local-refinement selection): GETWERTN looks for
    // the level file of the project prefix and this number first. Set by the
    // contour tools; 0 when none.
    int32_t contourAquifer = 0;
};

extern SelectionState SELECTION;
extern FileSelectorState FILESELECTOR;
extern LevelDialogState LEVELDIALOG;

// The three records to their start state, and dialogs allowed again (tests).
void resetDialogState();

}  // namespace TLV
