// The tool box's message catalog, message boxes and error traceback.
//
// The tool box reports through the engine's routines CATMESS, CATERR, CATINI
// and CATLIN (caterror.h), shown the tool box's way once
// useToolboxMessages() has been called:
//  - CATMESS takes the text from the tool box's own two-language catalog
//    (13 sections, lines of 80 columns: the number in columns 1-4 of a
//    message's first line, continuation lines blank in columns 1-6,
//    placeholders in columns 6-72, columns 73-80 never shown), fills the
//    placeholders ("i" an integer word, "e" and "f" the bits of a
//    single-precision real, "a" W/4 words of packed text), passes columns
//    5-72 of each line through the plain-letter transcription and shows the
//    lines in one information box (a blank first line, so the box is titled
//    with the program's name), or writes them to standard output while the
//    window mode is off (TLVDATA.windowMode) and no box is open (BoxOpen). It sets the status to 1 for
//    every message, also for warnings and information, and keeps no log.
//  - The catalog's own faults add a fixed line to the box: "Error  4 in
//    CATERR: Error number is incorrect" (no such number), "Error  5 in CATERR:
//    Incorrect values found" (too few or too many value words), "Error  6 in
//    CATERR: Incorrect format found" (a "[" without "]"). A malformed field
//    shows no box: "CATDEC" and "CATMES" go onto the traceback.
//  - CATERR shows the traceback in a box titled "Traceback" when the
//    program's name arrives: the names in groups of ten a line.
//  - A section that the catalog does not hold ends the program after a box.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/base/caterror.h"
#include "foundation/base/catertxt.h"

namespace TLV {

// Shows messages and the traceback the tool box's way from now on.
void useToolboxMessages();

// The tool box's catalog: its sections in both languages.
const Catalog& toolboxCatalog();
std::span<const CatalogSectionText> englishSections();
std::span<const CatalogSectionText> germanSections();

// Fill lines 1..count with the section's lines (80 columns each) of the
// English (CATERTXTE) or German (CATERTXTG) catalog, or of the language of
// the installation (CATERTXT: English for language code 1). A name that is
// no section shows "Error in TALVERON-Error-Management. Please contact the
// veldra authors." (German "Schwerer Fehler im TALVERON-Fehler-Management.
// Wenden Sie sich bitte an das UVTZ!") and ends the program.
void CATERTXT(std::string_view sectionKey, CatalogLines& lines, int32_t& count);
void CATERTXTE(std::string_view sectionKey, CatalogLines& lines, int32_t& count);
void CATERTXTG(std::string_view sectionKey, CatalogLines& lines, int32_t& count);

// Decodes one placeholder field "[" ... "]" of width W: kind 1 i, 2 e, 3 f,
// 4 a, and the decimals. A field without a kind letter (or narrower than
// three columns) fails quietly; a width other than W or a stray character
// writes "Error  6 in CATERR: Incorrect format found" to standard output.
// A failure enters "catdec" on the traceback and sets status 1.
void CATDEC(std::string_view field, int32_t& kind, int32_t width, int32_t& decimals, int32_t& status);

// Shows lines 1..count in one information box while the window mode is on
// or a box is open; otherwise writes each, cut to 72 characters and without
// trailing blanks, as a line led by one blank to standard output.
void CATOUT(std::span<const std::string> lines, int32_t count);

// A box the user works in is open while one of these lives: a dialog while
// it runs, a box that refuses what was chosen and comes again for the whole
// of its round. What it says goes to the window as the box does, also
// after a shown graph has handed the messages back to the console.
class BoxOpen {
  public:
    BoxOpen();
    ~BoxOpen();
    BoxOpen(const BoxOpen&) = delete;
    BoxOpen& operator=(const BoxOpen&) = delete;
};
// Whether a box is open (a BoxOpen lives).
bool boxOpen();

// A message that counts things says one of them in the singular. The
// catalog gives a counting message ("[ i8 ] characters ...") its singular
// form as the message after it ("1 character ..."), which says the 1 in its
// text and takes no value for it. countedMessage returns the number of the
// message for the count (`singular` for 1, else `number`) and adds the count
// to the values where that message shows it, at the count's place among the
// message's values.
int32_t countedMessage(int32_t number, int64_t count, CatValues& values, int32_t singular);
inline int32_t countedMessage(int32_t number, int64_t count, CatValues& values) {
    return countedMessage(number, count, values, number + 1);
}

// The same rule for a text composed in the code: the count followed by the
// words for one thing or for several ("1 isoline map saved", "2 isoline maps
// saved").
std::string countedText(int64_t count, std::string_view one, std::string_view several);

// Blank the error-return stack.
void CATCLS();
void CATCLR();

}  // namespace TLV
