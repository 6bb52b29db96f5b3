/*
 * Loads one graphic file at a time into the shared graphic block, displays it, offers to save it
 * and asks for the next. TLVVIEWU opens the buffers and measures the block, then viewCycles
 * repeats choosing, loading and showing until a step returns something other than Step::next. A
 * ViewRun carries the name, buffers and block size between the steps, while plot kind flags,
 * title, comment lines and requests sit in global state shared with the readers and the display.
 * loadGraphic must therefore reset the flags and title before a reader sets them for the new file.
 */
#include "tlvviewu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "display_state.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/compose/isograph.h"
#include "toolbox/graphics/isoother.h"
#include "toolbox/graphics/isotitle.h"
#include "toolbox/compose/tlvtitle.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/launcher/talveron.h"
#include "foundation/register/arrays.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_steps.h"
#include "toolbox/launcher/projects.h"
#include "toolbox/launcher/tlvroutine.h"

namespace DISPLAY {

// Outlives a single call: the start folder and the order of the file kinds are taken up again by
// the next call unless startFolderPending asks for them to be rebuilt.
ViewerToolState VIEWER;

void resetViewerTool() {
    VIEWER = ViewerToolState{};
}

namespace {

using TLV::BLOCK;
using TLV::LINEFILES;
using TLV::PLOT;
using TLV::Step;

constexpr char kBlock[] = "tlvshow";
// Serves both as the size of each buffer taken from the work area and as the point count handed to
// the readers and save routines, so the two uses must stay equal.
constexpr int32_t kBufferWords = 32767;
// The values are indexes into PLOT.plotKind, so their order must match the order of the flags
// there.
enum Kind { kMap = 0, kSection = 1, kTimeGraph = 2, kTimePlot = 3, kDiagram = 4 };

bool english() {
    return INSTALL.language == 1;
}

void removeArray(const char* name) {
    const int32_t index = MEMNR(name);
    // An array that does not exist is no error. The status of the deletion is dropped too, so
    // callers can clear arrays without checking first.
    if (index <= 0) return;
    int32_t status = 0;
    MEMDEL(index, status);
}

bool arrayExists(const char* name) {
    return MEMNR(name) > 0;
}

void mapOnly() {
    // The map is the default kind. interpretComments departs from it only when a comment line
    // names another kind, so this has to run before the comments are read.
    PLOT.plotKind = {1, 0, 0, 0, 0};
}

// Reads the block's comment lines into the plot kind flags and the title;
// true when one of them named a plot kind.
bool interpretComments() {
    bool kindLine = false;
    // At most five comment lines are looked at, whatever count the reader left. Later lines act on
    // the flags set by earlier ones.
    for (int32_t k = 0; k < std::min<int32_t>(LINEFILES.comments, 5); ++k) {
        const std::string line = FIXEDTEXT::fit(LINEFILES.comment[static_cast<size_t>(k)], 72);
        auto starts = [&](const char* label) { return line.rfind(label, 0) == 0; };
        if (starts("*cut:")) {
            PLOT.plotKind[kSection] = 1;
            PLOT.plotKind[kMap] = 0;
            kindLine = true;
        } else if (starts("*tdim:")) {
            PLOT.plotKind[kTimePlot] = 1;
            PLOT.plotKind[kMap] = 0;
            kindLine = true;
        } else if (starts("*xdim:")) {
            PLOT.plotKind[kDiagram] = 1;
            PLOT.plotKind[kMap] = 0;
            kindLine = true;
        } else if (starts("*zdim:")) {
            // Unlike the other kinds, this one clears the time plot flag, which an earlier
            // "*tdim:" line may have set, and leaves the map flag as it finds it.
            PLOT.plotKind[kTimeGraph] = 1;
            PLOT.plotKind[kTimePlot] = 0;
            kindLine = true;
        } else if (starts("*title:") || starts("*titel:")) {
            // The text starts at position 8, after the seven characters of the label and one
            // blank. As the line was fitted to 72 characters, exactly 64 remain for the title.
            BLOCK.title = line.substr(8, 64);
        }
    }
    return kindLine;
}

// The base name: after the last separator, cut before the first ".".
std::string baseNameOf(const std::string& name) {
    std::string base = name;
    // With "/data/alpha/top.old.tlv" the cut after the last separator gives "top.old.tlv", and the
    // cut at the first dot gives "top".
    const size_t slash = base.rfind(INSTALL.pathSeparator);
    if (slash != std::string::npos) base = base.substr(slash + 1);
    const size_t dot = base.find('.');
    if (dot != std::string::npos) base.resize(dot);
    return base;
}

// Writes "*title: " and the title over the block's first comment line,
// when the block begins with one; ISOBLKWT put one there when it wrote it.
void storeTitleLine(std::span<double> xs, std::span<double> ys) {
    // The block must hold a whole comment element before its header is read. A block that starts
    // with another kind of element is left alone, since writing here would overwrite graphic data.
    if (xs.size() < static_cast<size_t>(GRAFBLOCK::kCommentSlots)) return;
    if (GRAFBLOCK::readHeader(xs, 0).kind != GRAFBLOCK::kCommentKind) return;
    // Eight characters of label and 64 of title fill the 72 of a comment line, the same layout
    // that interpretComments takes apart.
    GRAFBLOCK::writeComment(xs, ys, 0, FIXEDTEXT::fit("*title: " + FIXEDTEXT::fit(BLOCK.title, 64), 72));
}

}  // namespace

void followProject(const std::string& name) {
    const std::string part = FIXEDTEXT::trimRight(projectPartOf(name, INSTALL.pathSeparator));
    if (part.empty()) return;
    // A non-empty part proves that "talveron" and the separator behind it are in the name, so both
    // searches succeed. For "/opt/talveron/alpha/x.tlv" the position is 14, and adding the 5
    // letters of "alpha" gives the folder "/opt/talveron/alpha".
    const size_t at = name.find(INSTALL.pathSeparator, name.find("talveron")) + 1;
    const std::string folder = name.substr(0, at + part.size());
    std::string current;
    TLV::GIBCWD(current);
    // The current folder is compared with a separator at its end, while the new one is set without
    // it. Nothing is set when the file lies in the project already in use.
    if (current != folder + INSTALL.pathSeparator) TLV::setCatalogueFolder(folder);
    const std::string code = part.substr(0, 8);
    if (code != FIXEDTEXT::trimRight(INSTALL.projectCode)) {
        INSTALL.projectCode = code;
        TLV::GRWINPRO(code, 0, 0);
    }
}

void changeProjectAndShowTitle(std::span<double> px, std::span<double> py, int32_t bufferWords,
                               std::span<double> xWork, std::span<double> yWork, int32_t capacity, int32_t& status) {
    TLV::TLVPROJ(status);
    // On failure the request and the label arrays stay as they were; they are cleared only after
    // the selection has succeeded.
    if (status != 0) return;
    TLV::REQUESTS.project = false;
    removeArray(ARR::isolab);
    removeArray(ARR::isoleg);
    mapOnly();
    // The title graphic in the graphic block, shown without a name.
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(MEMNR(ARR::isoxgraf), length, d1, d2, d3, d4, status);
    if (status != 0) return;
    {
        auto xs = MEMORYMOD::lockView<double>(ARR::isoxgraf, status);
        auto ys = MEMORYMOD::lockView<double>(ARR::isoygraf, status);
        if (status != 0) return;
        // The usable size is the smallest of the stored dimension and the two views, so that x and
        // y can be filled to the same slot without running past either.
        int32_t slots = std::min<int32_t>(d1, static_cast<int32_t>(std::min(xs.size(), ys.size())));
        COMPOSE::ISOTITRP(xs, ys, slots, px, py, bufferWords, status);
        if (status != 0) return;
        VIEW.lastRedrawSlots = slots;
    }
    // Clears the name of the file shown before, which would otherwise still be set while the title
    // graphic is displayed.
    TLV::setGraphicFileName("");
    COMPOSE::ISOGRAPH(xWork, yWork, capacity, status);
}

std::array<std::string, 4> kindsAfter(std::string_view name) {
    const std::string n = FIXEDTEXT::trimRight(name);
    const std::string last = n.size() >= 3 ? n.substr(n.size() - 3) : n;
    std::array<std::string, 4> kinds{"tlv", "lin", "liv", "tlo"};
    const auto at = std::find(kinds.begin(), kinds.end(), last);
    // Moves the chosen kind to the front and shifts those before it back by one: "liv" gives liv,
    // tlv, lin, tlo. The list starts from the fixed order at each call, and an unknown ending
    // leaves it unchanged.
    if (at != kinds.end()) std::rotate(kinds.begin(), at, at + 1);
    return kinds;
}

// Needs a separator on both sides of the folder name, so a file lying directly in the "talveron"
// folder yields blanks. "/opt/talveron/alpha/x.tlv" yields "alpha" filled up to 32 characters.
std::string projectPartOf(std::string_view path, char separator) {
    const std::string p(path);
    const size_t at = p.find("talveron");
    if (at == std::string::npos) return std::string(32, ' ');
    const size_t start = p.find(separator, at);
    if (start == std::string::npos) return std::string(32, ' ');
    const size_t end = p.find(separator, start + 1);
    if (end == std::string::npos) return std::string(32, ' ');
    return FIXEDTEXT::fit(p.substr(start + 1, end - start - 1), 32);
}

std::string saveProposal(std::string_view file, std::string_view baseName, int32_t& status) {
    status = 0;
    const std::string name = FIXEDTEXT::trimRight(file);
    // The HP-GL/2 plot when this program can write it, else the graphic file.
    const std::vector<std::string> types = TLV::saveTypes(false);
    const std::string type =
        std::find(types.begin(), types.end(), "gl2") != types.end() ? std::string(".gl2") : std::string(".tlv");
    // Cutting four characters relies on the check in chooseFile that the name ends in a dot and
    // three letters. "/data/top.lin" becomes "/data/top.gl2" or "/data/top.tlv".
    if (!TLV::GETFILRDO(name)) return FIXEDTEXT::fit(name.substr(0, name.size() - 4) + type, 256);
    // A read-only file: into the temporary folder (an absolute path).
    auto folderOf = [](const char* variable) {
        const char* v = std::getenv(variable);
        std::string s = v == nullptr ? "" : v;
        // A value that does not begin with the path separator, or is the separator alone, counts
        // as not set, and the next variable is tried.
        return s.size() >= 2 && s[0] == INSTALL.pathSeparator ? s : std::string();
    };
    std::string folder = folderOf("TMP");
    if (folder.empty()) folder = folderOf("TEMP");
    if (folder.empty()) {
        CATMESS("FILNAM", 40, CatValues{}, status);
        // Makes sure the caller sees a failure even if the message call left no positive status,
        // because the blank name returned here cannot be used.
        if (status <= 0) status = 1;
        return std::string(256, ' ');
    }
    // Drops a trailing separator so that the join below does not double it.
    if (folder.back() == INSTALL.pathSeparator) folder.pop_back();
    return FIXEDTEXT::fit(folder + INSTALL.pathSeparator + FIXEDTEXT::trimRight(baseName) + type, 256);
}

namespace {

// What the steps of the viewer share.
struct ViewRun {
    // Refers to the caller's own string, so a choice or a blanking made in the cycles is visible
    // to the caller of TLVVIEWU.
    std::string& name;
    std::span<double> xWork, yWork;
    int32_t capacity = 0;
    // Views into the work area block opened by openBuffers; they must not be used after chooseFile
    // has closed that block.
    std::span<double> px{}, py{};
    int32_t d1 = 0;  // the slots of the graphic block
    bool firstPass = true;
    std::string file{}, base{};
};

// 1. The point buffers.
Step openBuffers(ViewRun& r, int32_t& status) {
    AREABOPN(kBlock, status);
    if (status != 0) return Step::fail;
    const int64_t first = IAREA(kBufferWords);
    const int64_t second = IAREA(kBufferWords);
    // Both checks come before the views are made, as a start index of 0 means there is no buffer
    // to look at.
    if (!AREA::enoughSpace("TALVERON", 10, status) || first == 0 || second == 0) return Step::fail;
    r.px = AREA::viewAs<double>(AREA::words(first, kBufferWords));
    r.py = AREA::viewAs<double>(AREA::words(second, kBufferWords));
    return Step::next;
}

// 2. The graphic block.
Step graphicBlock(ViewRun& r, int32_t& status) {
    int32_t length = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(MEMNR(ARR::isoxgraf), length, r.d1, d2, d3, d4, status);
    if (status != 0) return Step::fail;
    TLV::GRWSTATUS(13);
    return Step::next;
}

// 3. to 6. The file of this cycle, and its project; Step::stop when the
// user closed the file choice.
Step chooseFile(ViewRun& r, int32_t& status) {
    std::string& name = r.name;
    // 3. The top of the cycle.
    TLVDATA.windowMode = true;
    // Holds only in the first cycle of a call. A normal end sets the flag again, whereas a failure
    // after this point leaves it off, and the next call then goes on with the folder and kinds
    // last used.
    if (r.firstPass && VIEWER.startFolderPending) {
        VIEWER.startFolderPending = false;
        VIEWER.startFolder = TLV::projectFolderFor("");
        VIEWER.kinds = {"tlv", "lin", "liv", "tlo"};
        TLV::GRWSTATUS(10);
    }
    r.firstPass = false;
    // 4. A change of project asked for in the last display.
    if (TLV::REQUESTS.project) {
        // Blanking the name makes the file choice below open after the title graphic, now starting
        // in the folder of the new project.
        name.assign(256, ' ');
        changeProjectAndShowTitle(r.px, r.py, kBufferWords, r.xWork, r.yWork, r.capacity, status);
        if (status != 0) return Step::fail;
        VIEWER.startFolder = TLV::projectFolderFor("");
    }
    // 5. The file choice.
    if (FIXEDTEXT::trimRight(name).empty()) {
        std::string path = VIEWER.startFolder;
        std::string chosen(128, ' '), full(256, ' ');
        std::vector<std::string> kinds(VIEWER.kinds.begin(), VIEWER.kinds.end());
        int32_t code = 0;
        TLV::FILSELBX(false, path, chosen, kinds, 4, full, code);
        if (code == 130) {
            CATMESS("TALVERON", 130, CatValues{}, status);
            return Step::fail;
        }
        // A negative code is the normal end of the tool. The block is closed with a status of its
        // own, so a problem in closing does not turn the end into a failure.
        if (code < 0) {
            int32_t closing = 0;
            AREABCLS(kBlock, closing);
            VIEWER.startFolderPending = true;
            status = 0;
            return Step::stop;
        }
        name = FIXEDTEXT::fit(FIXEDTEXT::trimRight(full), 256);
        VIEWER.kinds = kindsAfter(name);
    }
    r.file = FIXEDTEXT::trimRight(name);
    const std::string& file = r.file;
    // A name needs room for the side-file names derived from it: one
    // character before its four-character extension at least.
    const size_t slash = file.rfind(INSTALL.pathSeparator);
    const std::string leaf = slash == std::string::npos ? file : file.substr(slash + 1);
    // The shortest name accepted is like "a.tlv": five characters with the dot at index 1. A
    // leading dot is refused, since it would leave no base name. saveProposal depends on this form
    // as well.
    if (leaf.size() < 5 || leaf[leaf.size() - 4] != '.' || leaf[0] == '.') {
        CatValues v;
        v.a(file, 64);
        CATMESS("TALVERON", 200, v, status);
        return Step::fail;
    }
    // 6. The project of the file.
    followProject(file);
    return Step::next;
}

// A map read back states the scale of the ground: its file does not say
// its unit, the project knows it by the map's window (its frame); any
// other graphic is in metres.
void takePlanUnits(const Window& frame) {
    const auto units = TLV::graphicsServices().planUnitsOfWindow;
    // The factor is never below 1, whether the service is absent or returns less. The kind flags
    // decide whether it is asked at all, so the comments must have been interpreted before.
    TLV::DRAW.planUnitsPerMetre = PLOT.plotKind[kMap] != 0 && units != nullptr ? std::max(units(frame), 1) : 1;
}

// 8. A graphic file.
Step readGraphicFile(ViewRun& r, std::span<double> xs, std::span<double> ys, int32_t slots, int32_t& status) {
    const std::string& file = r.file;
    int32_t count = slots;
    TLV::ISOBLPRD(file, xs, ys, count, r.px, r.py, kBufferWords, status);
    if (status != 0) return Step::fail;
    VIEW.lastRedrawSlots = count;
    int32_t position = 0;
    TLV::BlockElement firstElement;
    // Reset before the read, so that comment lines left by an earlier file cannot set the plot
    // kind of this one.
    LINEFILES.comments = 0;
    TLV::ISOBLKRD(xs, ys, position, firstElement, r.px, r.py, kBufferWords, status);
    if (status != 0) return Step::fail;
    interpretComments();
    // The extent is taken from five points at most, and an element without points is skipped
    // because there would be no smallest or largest value to take.
    if (firstElement.np >= 1) {
        const auto n = static_cast<std::ptrdiff_t>(std::min<int32_t>(firstElement.np, 5));
        takePlanUnits({*std::min_element(r.px.begin(), r.px.begin() + n), *std::max_element(r.px.begin(), r.px.begin() + n),
                       *std::min_element(r.py.begin(), r.py.begin() + n), *std::max_element(r.py.begin(), r.py.begin() + n)});
    }
    // loadGraphic removed both arrays, so if one exists now it came with this read, and the title
    // is then neither made nor stored.
    if (!arrayExists(ARR::isolab) && !arrayExists(ARR::isoleg)) {
        if (FIXEDTEXT::trimRight(BLOCK.title).empty()) {
            TLV::ISOTITLE(file, status);
            if (status != 0) return Step::fail;
        }
        storeTitleLine(xs, ys);
    }
    return Step::next;
}

// 9. A line graphics file: its first element is the frame.
Step readLineFile(ViewRun& r, std::span<double> xs, std::span<double> ys, int32_t slots, int32_t& status) {
    const std::string& file = r.file;
    const std::span<double> px = r.px, py = r.py;
    int32_t np = 0, pen = 0, f1 = 0, f2 = 0, kind = 0;
    float value = 0.0f;
    std::string text, reading = file;
    LINEFILES.comments = 0;
    TLV::ISOBLNRD(reading, np, pen, value, f1, f2, kind, text, px.subspan(0, 5), py.subspan(0, 5), status);
    // The close hands back an empty header of its own: the
    // frame's stays for the test below.
    std::string closing = "close", none;
    int32_t closed = 0, n0 = 0, p0 = 0, a0 = 0, b0 = 0, k0 = 0;
    float v0 = 0.0f;
    // The closing call gets points 5 to 9 of the buffers, so the frame in points 0 to 4 survives
    // it. It runs before the status of the read is tested, so a failed read is closed too.
    TLV::ISOBLNRD(closing, n0, p0, v0, a0, b0, k0, none, px.subspan(5, 5), py.subspan(5, 5), closed);
    if (status != 0) return Step::fail;
    if (!TLV::ISCOOFRAME(np, pen, value, f1, f2, kind)) {
        CatValues v;
        v.a(file, 64);
        CATMESS("GRAPHIK", 40, v, status);
        return Step::fail;
    }
    const bool kindLine = interpretComments();
    if (FIXEDTEXT::trimRight(BLOCK.title).empty()) {
        TLV::ISOTITLE(file, status);
        if (status != 0) return Step::fail;
    }
    Window frame{0.0, 0.0, 0.0, 0.0};
    if (PLOT.plotKind[kMap] != 0) {
        frame = {*std::min_element(px.begin(), px.begin() + np), *std::max_element(px.begin(), px.begin() + np),
                 *std::min_element(py.begin(), py.begin() + np), *std::max_element(py.begin(), py.begin() + np)};
        // The longer side of the frame sets the scale: 1000 by 600 gives 3.5 * 1000 = 3500, which
        // GEOSCALI then turns into the plot scale. For other kinds the frame stays all zero.
        int32_t scale =
            static_cast<int32_t>(std::lround(3.5 * std::max(frame[1] - frame[0], frame[3] - frame[2])));
        TLV::DRAW.plotScale = TLV::GEOSCALI(scale);
    }
    takePlanUnits(frame);
    VIEW.frame = frame;
    // Of the kinds offered, only "lin" ends in "n"; "liv" and "tlo" take the other reader.
    if (file.back() == 'n') {
        bool top = kindLine;
        TLV::ISOBLNSP(file, frame[0], frame[1], frame[2], frame[3], top, {px, py, kBufferWords, xs, ys, slots},
                      status);
    } else {
        TLV::ISOLIVSP(file, px, py, kBufferWords, xs, ys, slots, status);
    }
    return status != 0 ? Step::fail : Step::next;
}

// 7. Preparation, then the file read into the graphic block.
Step loadGraphic(ViewRun& r, int32_t& status) {
    const std::string& file = r.file;
    removeArray(ARR::isolab);
    removeArray(ARR::isoleg);
    // The readers ask for a title only when this is still blank after the comments, so a title
    // left from the previous file would be taken for the new one.
    BLOCK.title.assign(64, ' ');
    r.base = baseNameOf(file);
    const bool lineFile = file.find(".li") != std::string::npos || file.find(".tlo") != std::string::npos;
    BLOCK.graphicChanged = !lineFile;
    mapOnly();
    auto xs = MEMORYMOD::lockView<double>(ARR::isoxgraf, status);
    auto ys = MEMORYMOD::lockView<double>(ARR::isoygraf, status);
    if (status != 0) return Step::fail;
    const int32_t slots = std::min<int32_t>(r.d1, static_cast<int32_t>(std::min(xs.size(), ys.size())));
    return lineFile ? readLineFile(r, xs, ys, slots, status) : readGraphicFile(r, xs, ys, slots, status);
}

// 12. Saving; saved: the saves the user confirmed, saveFailed: the save
// routine has shown its message.
Step saveGraphic(ViewRun& r, int32_t& saved, bool& saveFailed, int32_t& status) {
    const std::string& file = r.file;
    const std::span<double> px = r.px, py = r.py;
    // Cleared before saving, so that another pass of the loop in showAndSave does not save again
    // without being asked.
    TLV::REQUESTS.save = false;
    std::string proposal = saveProposal(file, r.base, status);
    if (status != 0) return Step::fail;
    VIEWER.proposal = proposal;
    auto xs = MEMORYMOD::lockView<double>(ARR::isoxgraf, status);
    auto ys = MEMORYMOD::lockView<double>(ARR::isoygraf, status);
    if (status != 0) return Step::fail;
    const int32_t slots = std::min<int32_t>(r.d1, static_cast<int32_t>(std::min(xs.size(), ys.size())));
    std::string graphic = FIXEDTEXT::fit(file, 256);
    // The counter is shared with the save routines and starts at zero here, so that it covers this
    // save alone.
    TLV::SAVES.confirmedSaves = 0;
    // Kept apart from status: a failed save sends the user back to the graphic, while a positive
    // status would end the tool.
    int32_t saving = 0;
    if (PLOT.plotKind[kDiagram] != 0) {
        TLV::ISOOTHEDSAVE(false, graphic, proposal, px, py, kBufferWords, xs, ys, slots, saving);
    } else if (PLOT.plotKind[kTimeGraph] != 0 || PLOT.plotKind[kTimePlot] != 0) {
        TLV::ISOOTHEDSAVE(true, graphic, proposal, px, py, kBufferWords, xs, ys, slots, saving);
    } else {
        int32_t chosen = 0;
        TLV::ISOOTHER(r.base, file, proposal, {}, 0, chosen, {px, py, kBufferWords, xs, ys, slots}, saving);
    }
    saved = TLV::SAVES.confirmedSaves;
    // The save routine has shown its message; the graphic stays
    // in the block and is shown again.
    saveFailed = saving != 0;
    return Step::next;
}

// 10. to 13. The display, the save question and saving, as often as the
// user asks to see the graphic again.
Step showAndSave(ViewRun& r, int32_t& status) {
    for (;;) {
        // 10. The display.
        TLV::setGraphicFileName(r.file);
        TLV::GRWSTATUS(9);
        COMPOSE::ISOGRAPH(r.xWork, r.yWork, r.capacity, status);
        if (status != 0) return Step::fail;
        // 11. The save question.
        const bool asked = TLV::REQUESTS.save;
        if (!asked && BLOCK.graphicChanged) {
            const std::vector<std::string> lines =
                english() ? std::vector<std::string>{" ", "The graphic has been changed",
                                                     "Do you want to save this graphic?"}
                          : std::vector<std::string>{" ", "Die Grafik wurde redigiert aber nicht im",
                                                     "TALVERON-Grafik-Format abgespeichert",
                                                     "Wollen Sie die Grafik noch speichern?"};
            TLV::REQUESTS.save = TLV::GRWMESSG(lines, static_cast<int32_t>(lines.size()), 3);
        }
        // 12. Saving.
        int32_t saved = 0;
        bool saveFailed = false;
        if (TLV::REQUESTS.save && saveGraphic(r, saved, saveFailed, status) == Step::fail) return Step::fail;
        // 13. Show again.
        if (saveFailed) continue;
        // No offer is made when no save was confirmed; the cycle then ends and the next file is
        // chosen.
        if (asked && saved > 0 &&
            TLV::DAFFIRM(english() ? "Do you want to see the graphic once more"
                                   : "Soll die Grafik noch einmal angezeigt werden",
                         3))
            continue;
        return Step::next;
    }
}

// 3. to 13. The cycles of the viewer, one file each, until the user closes
// the file choice.
Step viewCycles(ViewRun& r, int32_t& status) {
    for (;;) {
        const Step ended = TLV::runSteps(r, status, {chooseFile, loadGraphic, showAndSave});
        // Hands on both the user's closing of the file choice and a failure; TLVVIEWU treats only
        // the latter as an error.
        if (ended != Step::next) return ended;
        r.name.assign(256, ' ');
    }
}

}  // namespace

void TLVVIEWU(std::string& name, std::span<double> xWork, std::span<double> yWork, int32_t capacity,
              int32_t& status) {
    status = 0;
    // The maps of the tool that called the viewer keep their unit.
    const int32_t units = TLV::DRAW.planUnitsPerMetre;
    ViewRun r{name, xWork, yWork, capacity};
    if (TLV::runSteps(r, status, {openBuffers, graphicBlock, viewCycles}) == Step::fail) {
        CATERR("tlvviewu");
        if (status <= 0) status = 1;
    }
    // Reached after a normal end and after a failure alike, which undoes what takePlanUnits set
    // for the files shown.
    TLV::DRAW.planUnitsPerMetre = units;
}

}  // namespace DISPLAY

VELDRA_SUBSYSTEM(viewer_tool, DISPLAY::resetViewerTool)
