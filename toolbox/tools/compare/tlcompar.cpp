/*
 * Runs the comparison tool either once from two file paths or as a menu loop over fields,
 * hydrographs and isolines. A field comparison finds run 2's file, loads run 1's topology and
 * magnifiers, loads both fields under separate array names and lets compareFields lend work space
 * to TLCOMPUP. COMPARESTATE.elements links these steps: it is passed to loadTopology, and the
 * later loads measure each array against it, so the topology must come first. Failures travel as a
 * false or Fail result with a positive status, while a refused length or a cancel ends the tool
 * regularly.
 */
#include "tlcompar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "compare_files.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/savedmaps/geosav.h"
#include "toolbox/tools/savedmaps/geosav_rules.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/hydrograph/hydrograph_data.h"
#include "toolbox/tools/hydrograph/inpgang.h"
#include "toolbox/tools/hydrograph/dedadur.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "toolbox/launcher/projects.h"
#include "foundation/base/routine.h"
#include "toolbox/tools/hydrograph/timegraph.h"
#include "tlcomiso.h"
#include "tlcompup.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/messagepath.h"

namespace COMPARE {

namespace {

namespace fs = std::filesystem;

bool english() {
    return INSTALL.language == 1;
}

// The box of a field of another length; the tool then ends (status 0).
void lengthBox(bool comparison) {
    // The German texts carry their umlauts as single Latin-1 bytes, so an edit must not turn them
    // into UTF-8 sequences.
    const bool en = english();
    if (comparison)
        TLV::DAFFIRM(en ? "Error: Topology and comparison field have different length"
                        : "Error: Topology und Vergleichsfeld haben unterschiedliche L\xE4nge",
                     1);
    else
        TLV::DAFFIRM(en ? "Error: Topology and field have different length"
                        : "Error: Topology und Feld haben unterschiedliche L\xE4nge",
                     1);
}


// Refused means that the user has already seen the length box and status is still not positive, so
// callers end regularly. Failed leaves the report to the traceback.
enum class Loading { Done, Refused, Failed };

// A loaded field that is a result array of the run: one real of four
// bytes per element, each a number (the no-value marker -1e38 is one). A
// file that holds no such array (a damaged header reads as a text) is
// TLVTOOLS 780, a value that is no number TLVTOOLS 3400, each with the
// file; the array is deleted then.
bool resultArray(const Loaded& a, const std::string& path, int32_t& status) {
    // Only d[0] may exceed 1, which lets the callers take d[0] alone as the element count.
    const bool shaped = a.type == MEMORYMOD::kReal && a.length == 4 && a.d[1] <= 1 && a.d[2] <= 1 && a.d[3] <= 1;
    int64_t bad = 0;
    if (shaped) {
        // A negative first dimension would become a huge size_t, so it is raised to 0 and gives an
        // empty buffer.
        std::vector<float> values(static_cast<size_t>(std::max(a.d[0], 0)));
        MEMRDR(MEMNR(a.name), values, status);
        if (status > 0) return false;
        const auto at = std::find_if(values.begin(), values.end(), [](float v) { return !std::isfinite(v); });
        // The position is counted from one because 0 stands for "none found": a NaN at index 4
        // gives bad = 5.
        if (at != values.end()) bad = at - values.begin() + 1;
    }
    if (shaped && bad == 0) return true;
    // The deletion reports into its own variable, so its result cannot mix with the status that
    // the message below sets.
    int32_t deleted = 0;
    MEMDEL(MEMNR(a.name), deleted);
    if (!shaped) {
        pathMessage("TLVTOOLS", 780, path, status);
        return false;
    }
    CatValues v;
    // The position is capped before the cast, so a 64-bit count cannot wrap when it becomes an
    // int32_t.
    v.i(static_cast<int32_t>(std::min<int64_t>(bad, 99999999))).a(shortenedPath(path), 64);
    CATMESS("TLVTOOLS", 3400, v, status);
    // Callers turn false into a failure and expect a positive status with it, whatever CATMESS
    // leaves behind.
    if (status <= 0) status = 1;
    return false;
}

// A file whose header is damaged (a header line that describes no array)
// holds no result array: TLVTOOLS 780 with the file, before the store is
// asked to load it.
bool soundHeader(const std::string& path, int32_t& status) {
    if (MEMORYMOD::arrayFileHeader(path) != MEMORYMOD::ArrayHeader::Damaged) return true;
    pathMessage("TLVTOOLS", 780, path, status);
    return false;
}

// A field of a run under its array name, of n values: a file of another
// length is refused with the box, one that holds no result array with its
// message.
Loading loadField(const std::string& path, std::string_view name, bool comparison, int32_t& status) {
    // The order of the checks matters: the header before the store touches the file, the shape
    // before the length, since d[0] is an element count only for a one-dimensional array.
    Loaded a;
    if (!soundHeader(path, status)) return Loading::Failed;
    if (!loadInto(path, name, a, status)) return Loading::Failed;
    if (!resultArray(a, path, status)) return Loading::Failed;
    if (a.d[0] != COMPARESTATE.elements) {
        MEMDEL(MEMNR(a.name), status);
        lengthBox(comparison);
        // If deleting the refused array itself goes wrong, the polite refusal becomes a failure,
        // so that the positive status is not lost.
        return status > 0 ? Loading::Failed : Loading::Refused;
    }
    return Loading::Done;
}

// The heads of a density's time: the same length, or GEOISOL 90.
bool loadHeads(const std::string& path, std::string_view name, int32_t& status) {
    // Takes the same path as loadField, but a wrong length is a failure here, because without
    // these heads the dry cells of a density cannot be marked.
    Loaded a;
    if (!soundHeader(path, status)) return false;
    if (!loadInto(path, name, a, status)) return false;
    if (!resultArray(a, path, status)) return false;
    if (a.d[0] != COMPARESTATE.elements) {
        MEMDEL(MEMNR(a.name), status);
        pathMessage("GEOISOL", 90, path, status);
        return false;
    }
    return true;
}

// The comparison of the two loaded fields in block "tlcompup".
bool compareFields(std::string_view code1, std::string_view code2, std::string_view name1, std::string_view name2,
                   bool commandLine, int32_t& status) {
    // An empty topology is stopped before any work space is requested.
    if (COMPARESTATE.elements == 0) {
        CATMESS("GEOISOL", 100, CatValues(), status);
        if (status <= 0) status = 1;
        return false;
    }
    AREABOPN("tlcompup", status);
    if (status > 0) return false;
    // The count is widened to 64 bits because 48 * n would overflow an int32_t from 44,739,243
    // elements on.
    const int64_t n = COMPARESTATE.elements;
    int64_t address = 0;
    // Sizes are in units of eight bytes, rounded up. A topology row takes 48 bytes (12 floats) and
    // a field value 4. For n = 5 the topology needs 240 bytes, or 30 units, and each field 20
    // bytes, or 3 units, which leaves one spare float at its end.
    const auto topology = AREA::chunkOf<float>((48 * n + 7) / 8, address);
    const auto field1 = AREA::chunkOf<float>((4 * n + 7) / 8, address);
    const auto field2 = AREA::chunkOf<float>((4 * n + 7) / 8, address);
    // One check after the three requests covers them together; the chunks must not be used before
    // it has passed.
    if (!AREA::enoughSpace("TALVERON", 10, status)) {
        int32_t closing = 0;
        AREABCLS("tlcompup", closing);
        return false;
    }
    TLCOMPUP(code1, code2, name1, name2, topology, field1, field2, commandLine, status);
    // The block is closed before status is looked at, so it is released after a failed comparison
    // too. A closing error counts only when the comparison itself succeeded, and so never hides
    // the first cause.
    int32_t closing = 0;
    AREABCLS("tlcompup", closing);
    if (status > 0) return false;
    if (closing > 0) {
        status = closing;
        return false;
    }
    return true;
}

// Command-line mode: two head files.
bool commandLineMode(std::string_view code1, std::string_view argument1, std::string_view argument2,
                     int32_t& status) {
    // Only run 2's code is taken from its path; run 1's code comes from the caller. The topology
    // belongs to path1 alone, and run 2's field has to match its element count.
    const fs::path path1(FIXEDTEXT::trimRight(argument1)), path2(FIXEDTEXT::trimRight(argument2));
    std::string folder2, code2;
    if (!projectOfFile(path2.string(), folder2, code2, status)) return false;
    if (!loadTopology(path1, false, COMPARESTATE.elements, status) || !loadMagnifiers(path1, status)) return false;
    const std::string name1 = commandLineName(path1.filename().string());
    const std::string name2 = comparisonName(commandLineName(path2.filename().string()));
    Loading l = loadField(path1.string(), name1, false, status);
    // A refusal returns true, which TLCOMPAR treats as a regular end with nothing compared.
    if (l != Loading::Done) return l == Loading::Refused;
    l = loadField(path2.string(), name2, true, status);
    if (l != Loading::Done) return l == Loading::Refused;
    return compareFields(code1, code2, name1, name2, true, status);
}

// Again brings the menu back, End closes the tool with a regular status, and Fail goes through the
// traceback.
enum class Pass { Again, End, Fail };

// A field comparison of the menu (entries 1 to 4).
Pass fieldComparison(std::string_view code1, std::string_view code2, const std::string& saveFolder, int32_t entry,
                     int32_t& status) {
    // The letters stand in the order of menu entries 1 to 4 and are the first letters of the saved
    // file names: entry 2, the partial densities, picks 'r'. Reordering the menu means reordering
    // this string, and an entry outside 1 to 4 must not arrive here.
    static constexpr char kKinds[] = "hrqv";
    const char kind = kKinds[entry - 1];
    fs::path path1;
    const Choice chosen = chooseSavedFile(std::string(1, kind), saveFolder, path1, status);
    // Cancelling the file choice ends the whole tool and does not return to the menu.
    if (chosen != Choice::Chosen) return chosen == Choice::Failed ? Pass::Fail : Pass::End;
    std::string path2;
    if (!comparisonPath(path1.string(), code2, path2, status)) return Pass::Fail;
    const std::string fileName = path1.filename().string();
    const std::string name1 = FIXEDTEXT::trimRight(SAVEDMAPS::timeLabel(FIXEDTEXT::fit(fileName, 32)));
    const std::string name2 = comparisonName(name1);
    if (!loadTopology(path1, false, COMPARESTATE.elements, status) || !loadMagnifiers(path1, status))
        return Pass::Fail;
    Loading l = loadField(path1.string(), name1, false, status);
    if (l != Loading::Done) return l == Loading::Refused ? Pass::End : Pass::Fail;
    l = loadField(path2, name2, true, status);
    if (l != Loading::Done) return l == Loading::Refused ? Pass::End : Pass::Fail;
    // TLCOMPUP later looks up these heads by name, built from the density's name with the prefix
    // "h_" or "hc", so they must be in the store before it runs. For r1202007.01, held as
    // r120200701, the file h_202007.01 is loaded as h_20200701 and run 2's heads as hc20200701.
    if (kind == 'r') {
        // The heads of the same time of both runs.
        const fs::path heads1 = path1.parent_path() / ("h_" + fileName.substr(std::min<size_t>(2, fileName.size())));
        std::string heads2;
        if (!comparisonPath(heads1.string(), code2, heads2, status)) return Pass::Fail;
        const std::string rest = name1.substr(std::min<size_t>(2, name1.size()));
        if (!loadHeads(heads1.string(), "h_" + rest, status) || !loadHeads(heads2, "hc" + rest, status))
            return Pass::Fail;
    }
    if (!compareFields(code1, code2, name1, name2, false, status)) return Pass::Fail;
    return Pass::Again;
}

}  // namespace

std::string commandLineName(std::string_view fileName) {
    std::string f = FIXEDTEXT::trimRight(fileName);
    // The point is removed only when exactly two characters follow it: in h_202007.01 it is third
    // from the end, whereas h_365 has a digit there. The result is then cut to 12 characters.
    if (f.size() >= 3 && f[f.size() - 3] == '.') f.erase(f.size() - 3, 1);
    return f.substr(0, std::min<size_t>(12, f.size()));
}

std::string comparisonName(std::string_view name) {
    std::string n = FIXEDTEXT::trimRight(name);
    // The changed character lets both runs' arrays stand in the store side by side: h_20200701
    // becomes hc20200701 and r120200701 becomes rc20200701. A name of fewer than two characters
    // comes back unchanged.
    if (n.size() >= 2) n[1] = 'c';
    return n;
}

bool projectOfFile(std::string_view path, std::string& folder, std::string& code, int32_t& status) {
    // A path of the command line may be relative to the folder the tool
    // works in (talveron Tlcompar save/h_202007.01 ../idle/save/...).
    std::error_code ec;
    fs::path file = fs::path(FIXEDTEXT::trimRight(path));
    if (file.is_relative()) {
        const fs::path absolute = fs::absolute(file, ec);
        if (!ec) file = absolute;
    }
    // Normalising removes the ".." parts first, so that each parent_path step below really climbs
    // one folder; base/../idle/save/h_365 is searched from idle/save upwards.
    file = file.lexically_normal();
    for (fs::path p = file.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
        // With the error code overload a folder that cannot be read counts as one without a
        // catalogue, and the climb goes on without an exception.
        if (fs::is_regular_file(p / "filname", ec)) {
            folder = p.string() + INSTALL.pathSeparator;
            code = p.filename().string();
            return true;
        }
    }
    // Without a catalogue the name of the folder decides: /runs/idle/save/h_365 gives the folder
    // /runs/idle/ and the code idle. A save folder directly below the root has no project name
    // above it and is rejected.
    const fs::path save = file.parent_path();
    if (save.filename() == "save" && save.has_parent_path() && !save.parent_path().filename().empty() &&
        save.parent_path() != save.parent_path().root_path()) {
        folder = save.parent_path().string() + INSTALL.pathSeparator;
        code = save.parent_path().filename().string();
        return true;
    }
    pathMessage("GEOISOL", 320, path, status);
    return false;
}

bool comparisonPath(std::string_view path1, std::string_view code2, std::string& path2, int32_t& status) {
    std::string project;
    TLV::GIBCWD(project);
    const fs::path root = fs::path(project).lexically_normal();
    // A path that ends with a separator has no file name part, and parent_path then only strips
    // the separator. Without this step base.parent_path() below would give the project folder
    // itself instead of the folder that holds both projects.
    const fs::path base = root.has_filename() ? root : root.parent_path();
    fs::path file(FIXEDTEXT::trimRight(path1));
    // A path of the catalogue is relative to the project folder.
    if (file.is_relative()) file = base / file;
    file = file.lexically_normal();
    // Works on the text of the paths alone and does not look whether run 2's file exists. With the
    // project /runs/base, /runs/base/save/h_365 becomes save/h_365 and, for code2 idle,
    // /runs/idle/save/h_365.
    const fs::path relative = file.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..") {
        pathMessage("GEOISOL", 330, path1, status);
        return false;
    }
    path2 = (base.parent_path() / FIXEDTEXT::trimRight(code2) / relative).string();
    return true;
}

void TLCOMGNG(std::string_view code2, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlcomgng");
    };
    using namespace HYDROGRAPH;
    std::string path, other;
    if (!savedRunHeader(path, status)) return fail();
    // Run 2's header file (the loader uses the path as its work text).
    if (!comparisonPath(path, code2, other, status)) return fail();
    INPGANG(path, false, false, status);
    if (status != 0) return fail();
    // No loaded hydrographs together with status 0 is a regular end, and the menu is skipped.
    if (!GNG.loaded) return;
    loadedRunMenu(other, code2, status);
    if (status != 0) return fail();
}

void TLCOMPAR(std::string_view argument1, std::string_view argument2, std::span<double> buffer1,
              std::span<double> buffer2, int32_t& status) {
    status = 0;
    bool open = false;
    // Closes "graphik" only if it was opened, and into a separate variable, so the status that
    // caused the failure survives. On the regular way out, close() below lets a closing error
    // become the tool's result.
    auto fail = [&] {
        if (status <= 0) status = 1;
        if (open) {
            int32_t closing = 0;
            AREABCLS("graphik", closing);
        }
        CATERR("tlcompar");
    };
    auto close = [&] {
        AREABCLS("graphik", status);
        if (status > 0) CATERR("tlcompar");
    };
    AREABOPN("graphik", status);
    if (status > 0) return fail();
    open = true;
    // Both arrays must already be in the store; the first one missing is named in the message and
    // ends the tool.
    for (const char* name : {ARR::isoxgraf, ARR::isoygraf}) {
        if (MEMNR(name) == 0) {
            CatValues v;
            v.a(name, 64);
            CATMESS("GEOISOL", 20, v, status);
            return fail();
        }
    }
    TLV::GRWSTATUS(13);
    const std::string code1 = FIXEDTEXT::fit(FIXEDTEXT::trimRight(INSTALL.projectCode), 8);
    SAVEDMAPS::savedMapChoices().flowUnit = 0;
    // Only the element count is cleared here. The units remembered in COMPARESTATE stay from an
    // earlier call and are then not asked again.
    COMPARESTATE.elements = 0;

    // Both paths are needed for command-line mode; a single one is ignored and the menu appears.
    if (!FIXEDTEXT::isBlank(argument1) && !FIXEDTEXT::isBlank(argument2)) {
        if (!commandLineMode(code1, argument1, argument2, status)) return fail();
        return close();
    }
    std::string saveFolder;
    if (!GEOISOL::resultSaveFolder(saveFolder, status)) return fail();

    std::string code2;
    TLV::TLVVPROJ(code2, status);
    if (status > 0) return fail();
    code2 = FIXEDTEXT::trimRight(code2);
    // A blank code after a regular status means that no comparison project was chosen, which is a
    // regular end.
    if (code2.empty()) return close();
    const bool en = english();
    static constexpr std::array<const char*, 6> kEnglish = {"Piezometric heads", "Partial densities", "Volume flows",
                                                            "Velocities",        "Hydrographs",       "Isolines"};
    static constexpr std::array<const char*, 6> kGerman = {"Spiegelh\xF6hen",      "Partialdichten", "Volumenstr\xF6me",
                                                           "Geschwindigkeiten", "Ganglinien",     "Isolinien"};
    std::vector<std::string> menu;
    for (size_t k = 0; k < 6; ++k) menu.push_back(FIXEDTEXT::fit(en ? kEnglish[k] : kGerman[k], 24));
    for (;;) {
        // Each pass starts without a count, so a field cannot be measured against the topology of
        // the pass before.
        COMPARESTATE.elements = 0;
        const int32_t entry =
            TLV::GETSELKT(en ? "What do you want to see?" : "Was soll angezeigt werden?", menu, 6, menu[0]);
        if (entry < 1 || entry > 6) break;
        if (entry <= 4) {
            const Pass p = fieldComparison(code1, code2, saveFolder, entry, status);
            if (p == Pass::Fail) return fail();
            if (p == Pass::End) break;
        } else if (entry == 5) {
            TLCOMGNG(code2, status);
            if (status > 0) return fail();
        } else {
            // saveFolder is handed over to be changed: the passes that follow use whatever folder
            // the contour maps leave in it.
            TLCOMISO(buffer1, buffer2, saveFolder, code2, status);
            if (status > 0) return fail();
        }
        // The window's Exit in a graphic ends the tool as well.
        if (TLV::REQUESTS.exit) break;
    }
    close();
}

}  // namespace COMPARE
