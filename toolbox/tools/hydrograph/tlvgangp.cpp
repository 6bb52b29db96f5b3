// Tool Tlvgangp: the sheet list, its layout, the saved run and the output
// types, one batch per type.
#include "tlvgangp.h"

#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "hydrograph_data.h"
#include "inpgang.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "timegraph.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_questions.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvdata.h"
#include "foundation/base/messagepath.h"

namespace HYDROGRAPH {

int32_t sheetListLayout(int32_t& nameWidth) {
    const bool density = TLV::DBFIELDL("dmig1") > 0;
    if (TLV::DBFIELDL("lupe") > 0) {
        nameWidth = 12;
        return density ? 3 : 1;
    }
    nameWidth = 16;
    if (TLV::DBFIELDL("name") == 3) return 5;
    return density ? 4 : 2;
}

bool sheetListFolder(std::string& folder, int32_t& status) {
    status = 0;
    // The project's folder as the catalogue (the folder of its filname
    // table) gives it, whatever words its path holds.
    TLV::GIBCWD(folder);
    folder = FIXEDTEXT::trimRight(folder);
    const char separator = INSTALL.pathSeparator;
    if (folder.empty() || folder.back() != separator) folder += separator;
    return true;
}

namespace {

// The output types named in a text ("eps", ".gl2 .lin" ...), in its order;
// unknown receives the first word that names none (as it was written),
// empty when every word names one.
std::string outputsOf(std::string_view text, std::string& unknown) {
    std::string out, word;
    unknown.clear();
    for (char c : std::string(FIXEDTEXT::trimRight(text)) + " ") {
        if (c != ' ' && c != ',' && c != ';') {
            word.push_back(c);
            continue;
        }
        if (word.empty()) continue;
        std::string type = FIXEDTEXT::lowerCopy(word);
        if (type.front() != '.') type.insert(type.begin(), '.');
        const bool named = type.size() == 4 && type.find('.', 1) == std::string::npos &&
                           kSheetExtensions.find(type) != std::string_view::npos;
        if (named) {
            out += type;
        } else if (unknown.empty()) {
            unknown = word;
        }
        word.clear();
    }
    return out;
}

}  // namespace

void TLVGANGP(std::string& list, int32_t& status, std::string_view outputs) {
    status = 0;
    SheetState& st = sheets();
    st.indexBuilt = false;
    const bool english = INSTALL.language == 1;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvgangp");
    };
    // The output types given (from the command line): a word that names
    // none ends the run before anything is read or written.
    std::string unknown;
    const std::string given = outputsOf(outputs, unknown);
    if (!unknown.empty()) {
        CatValues v;
        v.a(shortenedPath(unknown), 64);
        CATMESS("TLVTOOLS", 3185, v, status);
        status = 1;
        return;
    }
    // The list.
    if (FIXEDTEXT::isBlank(list)) {
        std::string folder;
        if (!sheetListFolder(folder, status)) return fail();
        std::string name = " ", full;
        const std::vector<std::string> extensions = {"dbf"};
        int32_t chosen = 0;
        TLV::FILSELBX(false, folder, name, extensions, 1, full, chosen);
        if (chosen == 130) {
            CatValues v;
            CATMESS("TALVERON", 130, v, status);
            return fail();
        }
        if (chosen < 0 || FIXEDTEXT::isBlank(full)) {
            st.indexBuilt = false;
            status = 0;
            return;
        }
        list = FIXEDTEXT::trimRight(full);
    }
    const std::string listName = FIXEDTEXT::trimRight(list);
    // The layout.
    TLV::DBOPEN(listName, status);
    if (status != 0) return fail();
    int32_t nameWidth = 12;
    const int32_t layout = sheetListLayout(nameWidth);
    TLV::DBCLOS(status);
    if (status != 0) return fail();
    // The saved run.
    std::string path;
    if (!savedRunHeader(path, status)) return fail();
    INPGANG(path, true, layout == 5, status);
    if (status != 0) return fail();
    if (!GNG.loaded) return;
    if (!graphicBlock(status)) return fail();
    // The scratch block of the batches.
    AREABOPN("tlvganup", status);
    if (status != 0) return fail();
    // The output times.
    int32_t n = 0;
    if (const int32_t tg = MEMNR(ARR::geotg); tg != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(tg, length, d1, d2, d3, d4, status);
        if (status != 0) return fail();
        n = d1;
        GNG.ganghead[GANGLINE::kTimesWritten] = n;
    }
    const int32_t flowUnit = GNG.ganghead[GANGLINE::kFlowUnit];
    const float offset = GNG.units.hnoffset;
    const int32_t densityUnit = GNG.units.rhounit;
    // The output types, asked again and again (or those given).
    // With the types given nothing is asked: the questions of the units
    // took their defaults, and a run that writes no sheet did not end at
    // them.
    if (!given.empty()) TLV::QUESTIONS::defaultsTaken();
    const std::vector<std::string> entries = {"{name}.tlv", "{name}.gl2", "{name}.eps", "{name}.lin", "{name}.tlo"};
    for (size_t round = 0;; ++round) {
        std::string ext;
        if (!given.empty()) {
            if (4 * round >= given.size()) break;
            ext = given.substr(4 * round, 4);
        } else {
            // The questions before this one (the units, the batch before)
            // took their defaults: a run that ends here ends at this one.
            TLV::QUESTIONS::defaultsTaken();
            const int32_t choice = TLV::GETSELKT(english ? "Select output type" : "W\xE4hlen Sie die Ausgabeart aus",
                                                 entries, 5, entries[0]);
            if (choice <= 0 || choice > 5) break;
            ext = std::string(kSheetExtensions.substr(4 * static_cast<size_t>(choice - 1), 4));
        }
        TLVGANUP(flowUnit, n, offset, densityUnit, listName, ext, layout, nameWidth, status);
        if (status != 0) return fail();
    }
    // The end.
    AREABCLS("tlvganup", status);
    if (status != 0) return fail();
    st.indexBuilt = false;
    status = 0;
}

void installSheets() {
    TLV::registerTool("Tlvgangp", [](const TLV::ToolArguments& a, int32_t& status) {
        // From the command line every type named after the list (the
        // second file argument alone keeps only the last).
        std::string list(FIXEDTEXT::trimRight(a.file));
        TLVGANGP(list, status, FIXEDTEXT::isBlank(a.further) ? a.secondFile : a.further);
    });
}

}  // namespace HYDROGRAPH
