// File queries and the file selector: listings of files and folders, sizes
// and stamps; the selector's name field, extension, folder moves, the
// question before a file is replaced (also of a companion file), Cancel,
// and the folder kept for the next call.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "toolbox/launcher/dlgstate.h"
#include "toolbox/launcher/dlgtemplates.h"
#include "toolbox/launcher/filesel.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoother.h"
#include "tests/support/console_capture.h"
#include "tests/support/launcher_fixture.h"
#include "toolbox/launcher/tlvroutine.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/launcher/tlvdata.h"
#include "foundation/base/utilit90.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

class Files : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("files");
        base_ = folder_->path();
    }
    void TearDown() override {
        folder_.reset();
        LauncherFixture::TearDown();
    }
    int32_t choose(bool save, std::string& path, std::string name, const std::vector<std::string>& extensions,
                   std::string& full) {
        int32_t status = -7;
        full.assign(256, ' ');
        FILSELBX(save, path, name, extensions, static_cast<int32_t>(extensions.size()), full, status);
        return status;
    }
    std::unique_ptr<TestFolder> folder_;
    fs::path base_;
};

TEST_F(Files, Listings) {
    fs::create_directories(base_ / "B2");
    fs::create_directories(base_ / "a1");
    writeContent(base_ / "x.dbf", "data");
    writeContent(base_ / "Y.DBF", "data");
    writeContent(base_ / "empty", "");
    writeContent(base_ / "z.lin", "line");
    std::vector<std::string> names(512);
    int32_t count = 512;
    GETDIRNM(base_.string() + "/*.*", names, count);
    names.resize(static_cast<size_t>(count));
    EXPECT_EQ(names, (std::vector<std::string>{"<-", "B2", "a1"}));
    struct Case {
        std::string pattern;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"/*.dbf", {"Y.DBF", "x.dbf"}},
        {"/*.*", {"Y.DBF", "x.dbf", "z.lin"}},
        {"/*", {"Y.DBF", "x.dbf", "z.lin"}},
        {"/?.lin", {"z.lin"}},
        {"/a1/*.*", {""}},
        {"/nowhere/*.*", {""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> files(8);
        count = 8;
        GETFILNM(base_.string() + c.pattern, files, count);
        files.resize(static_cast<size_t>(count));
        EXPECT_EQ(files, c.names) << c.pattern;
    }
    // Cut to the names' length, capacity respected.
    std::vector<std::string> short2(1, std::string(2, ' '));
    count = 1;
    GETFILNM(base_.string() + "/*.*", short2, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(short2[0], "Y.");
}

TEST_F(Files, SizesStampsAndMarkers) {
    writeContent(base_ / "empty", "");
    writeContent(base_ / "marker", "veldra\nrest");
    writeContent(base_ / "other", "veldra2\n");
    EXPECT_EQ(TLV::GETFILLN((base_ / "empty").string()), 0);
    EXPECT_EQ(TLV::GETFILLN((base_ / "marker").string()), 11);
    EXPECT_EQ(TLV::GETFILLN((base_ / "missing").string()), -1);
    EXPECT_TRUE(FILEXIST((base_ / "marker").string(), "veldra"));
    EXPECT_FALSE(FILEXIST((base_ / "other").string(), "veldra"));
    EXPECT_FALSE(FILEXIST((base_ / "empty").string(), "veldra"));
    int32_t a = 0, b = 0;
    GETFILLW((base_ / "marker").string(), a);
    GETFILLW((base_ / "marker").string(), b);
    EXPECT_NE(a, 0);
    EXPECT_EQ(a, b);
    GETFILLW((base_ / "missing").string(), a);
    EXPECT_EQ(a, 0);
    EXPECT_FALSE(GETFILRDO((base_ / "marker").string()));
    ::chmod((base_ / "marker").c_str(), 0444);
    EXPECT_TRUE(GETFILRDO((base_ / "marker").string()));
    ::chmod((base_ / "marker").c_str(), 0644);
}

TEST_F(Files, OpeningAFile) {
    fs::create_directories(base_ / "sub");
    writeContent(base_ / "alpha.dbf", "a");
    writeContent(base_ / "proj1_heads.dbf", "a");
    writeContent(base_ / "sub" / "deep.dbf", "d");
    INSTALL.projectCode = "proj1";
    std::string path = base_.string() + "/", full;
    // The project's file comes first in the list and in the name field.
    window().shownDialogs.clear();
    ok();
    EXPECT_EQ(choose(false, path, "", {"dbf"}, full), 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(full), base_.string() + "/proj1_heads.dbf");
    const auto& d = window().shownDialogs[0];
    EXPECT_EQ(d.templateId, 208);
    EXPECT_EQ(d.text(1051), "File open:");
    EXPECT_EQ(d.items(1053), (std::vector<std::string>{"proj1_heads.dbf", "alpha.dbf"}));
    EXPECT_EQ(d.items(1055).front(), "<-");
    // A list choice puts its name into the field; a typed name of a file
    // that is not there is said and the box comes again; a typed name
    // that is there (without "." it gets the extension) is opened; into
    // a subfolder and back.
    select(1053, 2);
    look([&] { EXPECT_EQ(FIXEDTEXT::trimRight(window().openNow->text(1052)), "alpha.dbf"); });
    type(1052, "typed");
    ok();
    type(1052, "alpha");
    ok();
    screen().boxes.clear();
    EXPECT_EQ(choose(false, path, "", {"dbf"}, full), 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(full), base_.string() + "/alpha.dbf");
    EXPECT_TRUE(boxShown("Error: The file does not exist:"));
    EXPECT_TRUE(boxShown(base_.string() + "/typed.dbf"));
    // A typed absolute path of a file elsewhere opens it.
    type(1052, (base_ / "sub" / "deep.dbf").string());
    ok();
    EXPECT_EQ(choose(false, path, "", {"dbf"}, full), 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(full), (base_ / "sub" / "deep.dbf").string());
    path = base_.string() + "/";
    select(1055, 2);  // sub
    ok();
    EXPECT_EQ(choose(false, path, "", {"dbf"}, full), 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(full), base_.string() + "/sub/deep.dbf");
    EXPECT_EQ(path, base_.string() + "/sub/deep.dbf");
    // A bare name starts in the folder of the previous call.
    std::string bare = "x";
    ok();
    EXPECT_EQ(choose(false, bare, "", {"dbf"}, full), 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(full), base_.string() + "/sub/deep.dbf");
    // Cancel: -1, a blank full name, the path unchanged.
    std::string kept = base_.string() + "/";
    cancel();
    EXPECT_EQ(choose(false, kept, "", {"dbf"}, full), -1);
    EXPECT_TRUE(FIXEDTEXT::isBlank(full));
    EXPECT_EQ(kept, base_.string() + "/");
    // A selector that cannot be shown: 130. The tool request is cleared.
    REQUESTS.tool = true;
    refuseDialogs(true);
    EXPECT_EQ(choose(false, kept, "", {"dbf"}, full), 130);
    refuseDialogs(false);
    EXPECT_FALSE(REQUESTS.tool);
}

// The box lists only files that are there: the default name comes first
// when its file exists and is not listed when it does not; a save box
// proposes it in the name field either way, an open box the first file
// that is there.
TEST_F(Files, TheDefaultNameIsListedOnlyWhereItsFileIsThere) {
    writeContent(base_ / "h202001.tlv", "a");
    writeContent(base_ / "h202002.tlv", "a");
    struct Case {
        bool save;
        std::string name;
        std::vector<std::string> listed;
        std::string field;
    };
    const Case cases[] = {
        {false, "h202002", {"h202002.tlv", "h202001.tlv"}, "h202002.tlv"},
        {false, "h202003", {"h202001.tlv", "h202002.tlv"}, "h202001.tlv"},
        {true, "h202002", {"h202002.tlv", "h202001.tlv"}, "h202002.tlv"},
        {true, "h202003", {"h202001.tlv", "h202002.tlv"}, "h202003.tlv"},
        // A section's proposal, the saved array's name with its point: the
        // name field shows the file a Return saves; opening takes the
        // name as it stands.
        {true, "h_202007.01_row31_mg1_mg2", {"h202001.tlv", "h202002.tlv"}, "h_202007.01_row31_mg1_mg2.tlv"},
        {false, "h_202007.01", {"h202001.tlv", "h202002.tlv"}, "h202001.tlv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.save ? "save " : "open ") + c.name);
        std::string path = base_.string() + "/", full;
        window().shownDialogs.clear();
        cancel();
        EXPECT_EQ(choose(c.save, path, c.name, {"tlv"}, full), -1);
        ASSERT_EQ(window().shownDialogs.size(), 1u);
        EXPECT_EQ(window().shownDialogs[0].items(1053), c.listed);
        EXPECT_EQ(FIXEDTEXT::trimRight(window().shownDialogs[0].text(1052)), c.field);
    }
}

TEST_F(Files, SavingAFile) {
    writeContent(base_ / "plan.dxf", "x");
    // The companions the exports write: the DXF layer list and the
    // shapefile listing; the HP-GL/2 joining list and the shapefile import
    // list of the same names are no concern of a save.
    writeContent(base_ / "map.dxl", "x");
    writeContent(base_ / "pts.shl", "x");
    writeContent(base_ / "old.inf", "x");
    writeContent(base_ / "old.ins", "x");
    std::string path = base_.string() + "/", full;
    struct Case {
        std::string typed;
        std::vector<std::string> extensions;
        std::vector<bool> answers;  // to the questions, in order (true yes)
        std::string result;         // "" after Cancel
        size_t questions;
    };
    const Case cases[] = {
        {"new", {"dxf"}, {}, "new.dxf", 0},
        {"new.txt", {"dxf"}, {}, "new.txt", 0},
        {"plan", {"dxf"}, {true}, "plan.dxf", 1},
        {"plan", {"dxf"}, {false}, "", 1},
        {"map", {"dxf"}, {false}, "", 1},
        {"map", {"dxf"}, {true}, "map.dxf", 1},
        {"pts", {"shp"}, {true}, "pts.shp", 1},
        {"old", {"dxf"}, {}, "old.dxf", 0},
        {"old", {"shp"}, {}, "old.shp", 0},
        {"anything", {"*"}, {}, "anything", 0},
        // The type of the name, of any case, whatever type the box shows.
        {"map.DXF", {"dxf"}, {false}, "", 1},
        {"map.Dxf", {"tlv"}, {true}, "map.Dxf", 1},
        {"pts.SHP", {"tlv"}, {true}, "pts.SHP", 1},
        {"map.dxf.bak", {"tlv"}, {}, "map.dxf.bak", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        window().shownDialogs.clear();
        type(1052, c.typed);
        ok();
        for (bool yes : c.answers) {
            if (yes) {
                ok();
            } else {
                press(2);
            }
        }
        if (c.result.empty()) cancel();
        const int32_t status = choose(true, path, "", c.extensions, full);
        if (c.result.empty()) {
            EXPECT_EQ(status, -1);
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(FIXEDTEXT::trimRight(full), base_.string() + "/" + c.result);
        }
        size_t questions = 0;
        for (const auto& d : window().shownDialogs)
            if (d.templateId == 211) ++questions;
        EXPECT_EQ(questions, c.questions);
        if (c.questions > 0) {
            const std::string stem = c.typed.substr(0, c.typed.find('.'));
            const std::string asked = stem == "map" ? "map.dxl" : stem == "pts" ? "pts.shl" : c.typed + ".dxf";
            EXPECT_EQ(window().shownDialogs[1].text(10751), base_.string() + "/" + asked + " exists, save anyway?");
            EXPECT_EQ(buttonLabels(window().shownDialogs[1]), "Yes|No|");
        }
        path = base_.string() + "/";
    }
    // In German the question and its buttons in German: "Nein" shows the
    // selector again, "Ja" takes the name.
    INSTALL.language = 2;
    window().shownDialogs.clear();
    type(1052, "plan");
    ok();
    pressLabelled("Nein");
    type(1052, "plan");
    ok();
    pressLabelled("Ja");
    EXPECT_EQ(choose(true, path, "", {"dxf"}, full), 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(full), base_.string() + "/plan.dxf");
    size_t german = 0;
    for (const auto& d : window().shownDialogs) {
        if (d.templateId != 111) continue;
        ++german;
        EXPECT_EQ(d.text(10751), base_.string() + "/plan.dxf existiert, trotzdem speichern?");
        EXPECT_EQ(buttonLabels(d), "Ja|Nein|");
    }
    EXPECT_EQ(german, 2u);
    INSTALL.language = 1;
    // Blank names and names beginning with "." show the selector again.
    type(1052, ".hidden");
    ok();
    type(1052, " ");
    ok();
    cancel();
    window().shownDialogs.clear();
    EXPECT_EQ(choose(true, path, "", {"dxf"}, full), -1);
    EXPECT_EQ(window().shownDialogs.size(), 3u);
}

// Names typed into the save box: an absolute name is taken as it is, a
// relative one (with folders, "." and "..") lies in the current folder; a
// name that ends with a separator or names a folder is refused with its
// message and the box comes back; a blank name and one whose file part
// begins with "." bring the box back silently.
TEST_F(Files, TypedNamesInTheSaveBox) {
    const fs::path start = base_ / "p1", other = base_ / "elsewhere";
    fs::create_directories(start / "sub");
    fs::create_directories(other);
    const std::string s = start.string(), o = other.string();
    enum Outcome { kFile, kRefused, kAgain };
    struct Case {
        std::string typed, extension;
        Outcome outcome;
        std::string file;  // the chosen file, or what the message names
    };
    const Case cases[] = {
        {"edited", "tlv", kFile, s + "/edited.tlv"},
        {o + "/edited.tlv", "tlv", kFile, o + "/edited.tlv"},
        {o + "/edited", "tlv", kFile, o + "/edited.tlv"},
        {o + "//deeper/..//edited", "tlv", kFile, o + "/edited.tlv"},
        {"../elsewhere/edited", "tlv", kFile, o + "/edited.tlv"},
        {"sub/../x", "tlv", kFile, s + "/x.tlv"},
        {"./sub/y", "tlv", kFile, s + "/sub/y.tlv"},
        {"sub/y.v2", "tlv", kFile, s + "/sub/y.v2"},
        // A point inside a name ends no extension: the saved array's date
        // in a map's or section's name, a number after the point, more
        // than four characters after it.
        {"h_202007.01_row31_mg1_mg2", "tlv", kFile, s + "/h_202007.01_row31_mg1_mg2.tlv"},
        {"h_202007.01", "dxf", kFile, s + "/h_202007.01.dxf"},
        {"plan.v2.1", "tlv", kFile, s + "/plan.v2.1.tlv"},
        {"plan.heads", "tlv", kFile, s + "/plan.heads.tlv"},
        {"h_202007.01.eps", "tlv", kFile, s + "/h_202007.01.eps"},
        {"plan.TLV", "tlv", kFile, s + "/plan.TLV"},
        {"sub/", "tlv", kRefused, s + "/sub/"},
        {o + "/", "tlv", kRefused, o + "/"},
        {"/", "tlv", kRefused, "/"},
        // A missing folder is the writer's to report.
        {o + "/missing/edited", "tlv", kFile, o + "/missing/edited.tlv"},
        {"sub", "*", kRefused, s + "/sub"},
        {"", "tlv", kAgain, ""},
        {".tlv", "tlv", kAgain, ""},
        {"sub/.x", "tlv", kAgain, ""},
        {"..", "tlv", kAgain, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        std::string path = s + "/", full;
        window().shownDialogs.clear();
        screen().boxes.clear();
        type(1052, c.typed);
        ok();
        if (c.outcome != kFile) cancel();
        const int32_t status = choose(true, path, "", {c.extension}, full);
        const bool message = boxShown("Error: The name is a folder, not a file:");
        if (c.outcome == kFile) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(FIXEDTEXT::trimRight(full), c.file);
            EXPECT_EQ(path, c.file);  // the next box starts there
            EXPECT_FALSE(message);
        } else {
            EXPECT_EQ(status, -1);
            EXPECT_TRUE(FIXEDTEXT::isBlank(full));
            EXPECT_EQ(window().shownDialogs.size(), 2u);  // the box came back
            EXPECT_EQ(message, c.outcome == kRefused);
            if (c.outcome == kRefused) {
                EXPECT_TRUE(boxShown(c.file.substr(0, 64)));  // the message holds 64 characters
            }
        }
    }
    // An existing file typed with its absolute name is asked about there.
    writeContent(other / "old.tlv", "x");
    std::string path = s + "/", full;
    window().shownDialogs.clear();
    type(1052, o + "/old");
    ok();
    ok();  // yes
    EXPECT_EQ(choose(true, path, "", {"tlv"}, full), 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(full), o + "/old.tlv");
    ASSERT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_EQ(window().shownDialogs[1].text(10751), o + "/old.tlv exists, save anyway?");
}

// The box after a file chosen in a folder that is not there (a plot that
// failed into it) opens in the nearest folder of that path that is: a name
// typed then lands there. A folder whose name is a file's counts as not
// there; a relative path none of whose folders is there starts in the
// current folder, the project's; a folder that is there stays.
TEST_F(Files, TheBoxAfterAMissingFolderOpensInTheNearestFolderThatIsThere) {
    const fs::path start = base_ / "p1";
    fs::create_directories(start / "sub");
    writeContent(start / "afile", "a file, no folder");
    const std::string s = start.string(), b = base_.string();
    struct Case {
        std::string path;    // the file chosen before
        std::string folder;  // where the next box opens
    };
    const Case cases[] = {
        {s + "/nodir/plan.eps", s + "/"},
        {s + "/nodir/deeper/plan.eps", s + "/"},
        {s + "/sub/nodir/plan.eps", s + "/sub/"},
        {s + "/afile/plan.dxl", s + "/"},
        {s + "/sub/plan.eps", s + "/sub/"},
        {"p1/nodir/plan.eps", "p1/"},
        {"nodir/plan.eps", b + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path, full;
        type(1052, "next");
        ok();
        EXPECT_EQ(choose(true, path, "", {"eps"}, full), 0);
        EXPECT_EQ(FIXEDTEXT::trimRight(full), c.folder + "next.eps");
    }
    EXPECT_FALSE(fs::exists(start / "nodir"));
}

// A graphic block of one rectangle, 10 by 5, in xs, ys.
void rectangleBlock(std::vector<double>& xs, std::vector<double>& ys) {
    int32_t p = 0, status = 0;
    ISOBLKWT(xs, ys, p, {5, 1, -1e38f, 0, 0, 0, ""}, std::vector<double>{0, 10, 10, 0, 0},
             std::vector<double>{0, 0, 5, 5, 0}, 500, status);
    ASSERT_EQ(status, 0);
    BLOCK.blockLength = p;
}

// The save-as dispatcher with the real box: a graphic saved under an
// absolute name lands there; a refused name and then Cancel write nothing.
TEST_F(Files, AGraphicSavedUnderATypedName) {
    const fs::path start = base_ / "p1", other = base_ / "tmp" / "out";
    fs::create_directories(start);
    fs::create_directories(other);
    std::vector<double> xs(500, 0.0), ys(500, 0.0), x(50), y(50);
    openStore();
    ASSERT_NO_FATAL_FAILURE(rectangleBlock(xs, ys));
    BLOCK.graphicChanged = false;
    auto save = [&] {
        std::string file = (start / "plan.tlv").string();
        int32_t chosen = 0, result = -1;
        const std::vector<std::string> extras{""};
        ISOOTHER("plan.tlv", "plan.tlv", file, extras, 0, chosen, {x, y, 50, xs, ys, 500}, result);
        return result;
    };
    type(1052, (other / "edited.tlv").string());
    ok();
    cancel();  // the box again after the save
    EXPECT_EQ(save(), 0);
    EXPECT_TRUE(fs::exists(other / "edited.tlv"));
    std::vector<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(start)) written.push_back(e.path().string());
    EXPECT_TRUE(written.empty());
    // A trailing separator: the message, the box again, Cancel: nothing.
    fs::remove(other / "edited.tlv");
    screen().boxes.clear();
    type(1052, other.string() + "/");
    ok();
    cancel();
    EXPECT_EQ(save(), 0);
    EXPECT_TRUE(boxShown("Error: The name is a folder, not a file:"));
    EXPECT_TRUE(fs::is_empty(other));
    EXPECT_TRUE(fs::is_empty(start));
}

// The folder a save proposes that the project does not have yet (a balance
// graph's ganglinb/, the folder below it too): the box opens in the
// nearest folder that is there, proposes the name with the missing folders
// (ganglinb/over_all.tlv), and the save makes them. A folder the user types
// that is not there is not made: the message names the folder and the
// reason, nothing is written, and the box comes again as it came first (a
// time graph's box, Dedadur's, and a map's), the tool going on.
TEST_F(Files, AProposedFolderIsMadeATypedMissingOneIsNot) {
    const fs::path start = base_ / "p2";
    fs::create_directories(start);
    std::vector<double> xs(500, 0.0), ys(500, 0.0), x(50), y(50);
    openStore();
    ASSERT_NO_FATAL_FAILURE(rectangleBlock(xs, ys));
    auto save = [&](const fs::path& proposal) {
        BLOCK.graphicChanged = false;
        std::string file = proposal.string(), graphic = proposal.stem().string();  // as the plot names it
        int32_t result = -1;
        ISOOTHEDSAVE(true, graphic, file, x, y, 50, xs, ys, 500, result);
        return result;
    };
    auto saveMap = [&](const fs::path& proposal) {
        BLOCK.graphicChanged = false;
        std::string file = proposal.string();
        const std::string graphic = proposal.filename().string();
        int32_t chosen = 0, result = -1;
        const std::vector<std::string> extras{""};
        ISOOTHER(graphic, graphic, file, extras, 0, chosen, {x, y, 50, xs, ys, 500}, result);
        return result;
    };
    struct Case {
        fs::path proposal;     // the file the tool proposes
        std::string nameField; // what the box proposes, in the folder shown
    };
    const Case cases[] = {{start / "ganglinb" / "over_all.tlv", "ganglinb/over_all.tlv"},
                          {start / "result" / "ganglinb" / "over_all.tlv", "result/ganglinb/over_all.tlv"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameField);
        window().shownDialogs.clear();
        ok();      // the proposal as it is
        cancel();  // the box again after the save
        EXPECT_EQ(save(c.proposal), 0);
        ASSERT_FALSE(window().shownDialogs.empty());
        EXPECT_EQ(FIXEDTEXT::trimRight(window().shownDialogs[0].text(1052)), c.nameField);
        EXPECT_EQ(window().shownDialogs[0].text(1051), "File save as:");
        // The box again after the save offers the saved name with one
        // point before its type (over_all.tlv, not over_all..tlv).
        ASSERT_EQ(window().shownDialogs.size(), 2u);
        EXPECT_EQ(FIXEDTEXT::trimRight(window().shownDialogs[1].text(1052)), "over_all.tlv");
        EXPECT_TRUE(fs::is_regular_file(c.proposal));
        EXPECT_GT(fs::file_size(c.proposal), 0u);
    }
    // Typed into a folder that is not there, in a box whose folder
    // (ganglinb/, made above) is, and in the box of a project without
    // ganglinb/ (fresh/), whose proposal is ganglinb/over_all.tlv; afile
    // is a file.
    const fs::path shown = start / "ganglinb", fresh = start / "fresh";
    writeContent(shown / "afile", "a file, no folder");
    fs::create_directories(fresh);
    struct Typed {
        bool map;            // the map's box, else the time graph's
        std::string typed;   // into the name field
        fs::path folder;     // the folder said, not made
        std::string reason;  // below the message
        fs::path project = {};  // the tool's folder's parent, else p2/
    };
    const Typed typed[] = {
        {false, "nodir/a.tlv", shown / "nodir", "No such file or directory"},
        {false, "ganglinb/new/over.tlv", shown / "ganglinb" / "new", "No such file or directory"},
        {false, "../nodir/a.eps", start / "nodir", "No such file or directory"},
        {false, "afile/x.lin", shown / "afile", "Not a directory"},
        {true, "nodir/plan.tlv", shown / "nodir", "No such file or directory"},
        {true, "afile/plan.eps", shown / "afile", "Not a directory"},
        {false, "ganglinb/new/over.tlv", fresh / "ganglinb" / "new", "No such file or directory", fresh},
    };
    // A box whatever the messages' way: a shown graph hands them back to
    // the console (window mode off) while its save box is open.
    for (const bool windowMode : {true, false}) {
        for (const Typed& t : typed) {
            SCOPED_TRACE(t.typed + (t.map ? " (map)" : "") + (windowMode ? "" : ", after a shown graph"));
            TLVDATA.windowMode = windowMode;
            screen().boxes.clear();
            window().shownDialogs.clear();
            type(1052, t.typed);
            ok();
            cancel();  // the box again: chosen anew, here Cancel
            const fs::path tool = t.project.empty() ? shown : t.project / "ganglinb";
            EXPECT_EQ(t.map ? saveMap(tool / "plan.tlv") : save(tool / "over_all.tlv"), 0);
            EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
            ASSERT_EQ(window().shownDialogs.size(), 2u);
            EXPECT_EQ(window().shownDialogs[1].text(1052), window().shownDialogs[0].text(1052));
            EXPECT_EQ(window().shownDialogs[1].text(1050), window().shownDialogs[0].text(1050));
            const std::vector<std::string> said = boxTexts();
            ASSERT_EQ(said.size(), 1u);
            EXPECT_NE(said[0].find("Error: The folder is not there; nothing is saved in it:"),
                      std::string::npos)
                << said[0];
            const std::string folder = t.folder.lexically_normal().string() + "/";
            EXPECT_NE(said[0].find(folder.substr(folder.size() - std::min<size_t>(folder.size(), 40))),
                      std::string::npos)
                << said[0];
            EXPECT_NE(said[0].find(t.reason), std::string::npos) << said[0];
            EXPECT_EQ(TLVDATA.windowMode, windowMode);
            EXPECT_FALSE(fs::exists(shown / "nodir"));
            EXPECT_FALSE(fs::exists(shown / "ganglinb"));
            EXPECT_FALSE(fs::exists(start / "nodir"));
            EXPECT_FALSE(fs::exists(fresh / "ganglinb"));
            EXPECT_TRUE(fs::is_regular_file(shown / "afile"));
        }
    }
}

// A refusal goes where the user looks: into a box while a box is open (the
// file selector refusing a folder as a file name, after a shown graph has
// handed the messages back to the console, too), to the console when no box
// is open and the window mode is off.
TEST_F(Files, ARefusalIsSaidInTheOpenBoxElseAsTheWindowModeSays) {
    const fs::path s = base_ / "sel";
    fs::create_directories(s / "sub");
    const std::string said = "Error: The name is a folder, not a file:";
    struct Case {
        bool boxOpen;     // the file selector shown, else the message alone
        bool windowMode;  // off: a shown graph handed the messages back
        bool inBox;       // else on the console
    };
    const Case cases[] = {
        {true, false, true},
        {true, true, true},
        {false, false, false},
        {false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.boxOpen ? "box open" : "no box") + (c.windowMode ? ", window mode" : ""));
        TLVDATA.windowMode = c.windowMode;
        screen().boxes.clear();
        window().shownDialogs.clear();
        ConsoleCapture console;
        if (c.boxOpen) {
            std::string path = s.string() + "/", full;
            type(1052, "sub/");
            ok();
            cancel();  // the box again, then Cancel
            EXPECT_EQ(choose(true, path, "", {"tlv"}, full), -1);
            EXPECT_EQ(window().shownDialogs.size(), 2u);
        } else {
            CatValues v;
            v.a(FIXEDTEXT::fit((s / "sub").string(), 64), 64);
            int32_t status = 0;
            CATMESS("TALVERON", 210, v, status);
            EXPECT_GT(status, 0);
        }
        EXPECT_FALSE(boxOpen());
        EXPECT_EQ(boxShown(said), c.inBox) << ::testing::PrintToString(boxTexts());
        EXPECT_EQ(console.output().find(said) != std::string::npos, !c.inBox) << console.output();
        EXPECT_EQ(TLVDATA.windowMode, c.windowMode);
    }
}

TEST_F(Files, PrefixedListsAndLongFolders) {
    const fs::path deep = base_ / "a_rather_long_folder_name" / "and_another_one";
    fs::create_directories(deep);
    for (const char* name : {"wlist", "w2", "other", "heads"}) writeContent(deep / name, "x");
    std::string path = deep.string() + "/", name(32, ' '), full(256, ' ');
    const std::string all[1] = {"*"};
    int32_t status = 0;
    window().shownDialogs.clear();
    cancel();
    FILSELBZ("w", path, name, all, 1, full, status);
    EXPECT_EQ(status, -1);
    const auto& d = window().shownDialogs[0];
    EXPECT_EQ(d.items(1053), (std::vector<std::string>{"w2", "wlist"}));
    const std::string folder = deep.string() + "/";
    EXPECT_EQ(d.text(1050), folder.substr(0, 3) + "..." + folder.substr(folder.size() - 23));
    EXPECT_EQ(d.text(1051), "File open:");
}

TEST_F(Files, TheWindowSystemsOpenDialog) {
    std::string name, full;
    int32_t status = 7;
    window().file((base_ / "t.dbf").string());
    WOFDIALG(base_.string(), name, std::string_view("dBase\0*.dbf\0\0", 13), full, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(name, "t.dbf");
    EXPECT_EQ(full, (base_ / "t.dbf").string());
    EXPECT_EQ(window().fileRequests.back().pattern, "*.dbf");
    // In English the chooser keeps its own words.
    EXPECT_EQ(window().fileRequests.back().nameLabel, "");
    EXPECT_EQ(window().fileRequests.back().typeLabel, "");
    WOFDIALG(base_.string(), name, std::string_view("dBase\0*.dbf\0\0", 13), full, status);
    EXPECT_EQ(status, -1);
    // In German its name field and type filter take the German file
    // selector's words, and its title is German.
    INSTALL.language = 2;
    WOFDIALG(base_.string(), name, std::string_view("dBase\0*.dbf\0\0", 13), full, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(window().fileRequests.back().title, "Datei zum \xD6" "ffnen ausw\xE4hlen");
    EXPECT_EQ(window().fileRequests.back().nameLabel, "Dateiname:");
    EXPECT_EQ(window().fileRequests.back().typeLabel, "Erweiterung:");
    INSTALL.language = 1;
}

}  // namespace
