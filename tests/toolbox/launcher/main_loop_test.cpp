// The program's main loop over the headless window, in a project of a
// temporary installation: the title picture with its menus, clicks marked
// on it, redraws at another character height, the keyboard shortcuts of
// the Layer menu; the tool list and the dispatch of tools (one this program
// has, one it has not); the project dialog; the command-line runs, which end
// the program after their one tool and never fall back to the interactive
// loop; the sizes of the graphic block.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "foundation/base/filefailure.h"
#include "foundation/base/safefile.h"
#include "foundation/register/arrays.h"
#include "tests/support/console_capture.h"
#include "tests/support/picture_check.h"
#include "tests/support/launcher_fixture.h"
#include "toolbox/launcher/modsubclass.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/launcher/tlvtools.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

// What the tools of the test saw.
struct Seen {
    int32_t runs = 0;
    std::string file;
    size_t a = 0, b = 0;
    int32_t blockSize = -1;  // elements of isoxgraf while the tool ran, 0 when none
    bool skipRequest = false;
    int32_t status = 0;      // what the tool answers
    bool says = false;       // a box after its work, as a tool tells what it did
};
Seen g_seen;

void fakeTool(const ToolArguments& arguments, int32_t& status) {
    ++g_seen.runs;
    g_seen.file = FIXEDTEXT::trimRight(arguments.file);
    g_seen.a = arguments.a.size();
    g_seen.b = arguments.b.size();
    g_seen.skipRequest = LAUNCH.titleSkipRequest;
    const int32_t index = MEMNR(ARR::isoxgraf);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, s = 0;
    if (index != 0) MEMDIM(index, length, d1, d2, d3, d4, s);
    g_seen.blockSize = index == 0 ? 0 : d1;
    status = g_seen.status;
    if (status == 0 && g_seen.says) DAFFIRM("The fake tool has done its work", 1);
    if (status != 0) {
        CatValues v;
        v.a("fake", 64);
        CATMESS("TLVTOOLS", 20, v, status);
        CATERR("fake");
    }
}

class MainLoop : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        g_seen = Seen{};
        installation();
        project("proj1");
        project("proj2");
        enter(root_ / "proj1");
    }
    void TearDown() override {
        SHUTDOWN();
        LauncherFixture::TearDown();
    }
    void start(std::vector<const char*> arguments = {}) {
        arguments.insert(arguments.begin(), "talveron");
        int32_t status = -1;
        STARTUP(static_cast<int>(arguments.size()), arguments.data(), status);
        ASSERT_EQ(status, 0);
    }
    int32_t run() { return MAINLOOP(); }
};

// The launcher's own picture: the light red rectangle (colour 24) at the
// lower left, the blue and green samples and the black texts on white.
xtest::Picture launcherPicture() {
    return xtest::Picture()
        .size(1024, 768)
        .background(xtest::screenColour(90), 500000)
        .colourIn(xtest::screenColour(24), {50, 495, 175, 690}, 10000)
        .colourIn(xtest::kLineBlue, {10, 35, 1013, 730}, 3000)
        .colourIn(PLATFORM::rgb(0, 255, 0), {255, 305, 970, 690}, 2000)
        .colourIn(xtest::screenColour(1), {185, 135, 850, 470}, 500)
        .drawnIn({0, 0, 1023, 767}, 30000);
}

TEST_F(MainLoop, TheTitlePictureMarksClicksAndEndsWithExit) {
    start();
    PLATFORM::Raster picture, marked;
    std::vector<PLATFORM::MenuItem> file;
    window().action([&] {
        picture = raster();
        file = PLATFORM::menuBar()[0].items;
    });
    window().click(300, 275);
    window().action([&] { marked = raster(); });
    window().menu(kMenuFile, 4);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(window().shownTitle, "Project: proj1");
    // The launcher's own picture: its light red rectangle, the coloured
    // samples and texts on white.
    EXPECT_TRUE(xtest::pictureHolds(picture, launcherPicture()));
    // Tool..., Project... and Exit can be chosen; Save... not.
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(file[0].text, "Tool... ");
    EXPECT_FALSE(file[0].greyed);
    EXPECT_TRUE(file[1].greyed);
    EXPECT_FALSE(file[2].greyed);
    EXPECT_FALSE(file[3].greyed);
    EXPECT_EQ(marked.at(300, 275), colour(2));
    EXPECT_EQ(picture.at(300, 275), colour(90));
    // The window closes without asking; no array outlives the pass.
    EXPECT_FALSE(PLATFORM::exitQuery());
    EXPECT_TRUE(MEMORYMOD::store().closed);
}

TEST_F(MainLoop, ACharHeightRedrawsTheTitleAndNoMoreInputEndsTheLoop) {
    start();
    PLATFORM::Raster small, large;
    window().action([&] { small = raster(); });
    window().menu(kMenuChar, 12);  // 20 pixels
    window().action([&] { large = raster(); });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(REQUESTS.charHeight, 20);
    EXPECT_TRUE(xtest::pictureHolds(small, launcherPicture()));
    EXPECT_TRUE(xtest::pictureHolds(large, launcherPicture()));
    EXPECT_GT(drawnPixels(large), drawnPixels(small));
    EXPECT_TRUE(REQUESTS.exit);
}

TEST_F(MainLoop, LayerShortcutsWhileTheLayerMenuIsActive) {
    SUBCLASS::SUBCLASSINIT();
    LAYERS.count = 2;
    LAYERS.names[0] = "grid";
    LAYERS.names[1] = "rivers";
    LAYERS.visible[0] = LAYERS.visible[1] = true;
    GRWOPIWF();
    const int32_t control = PLATFORM::kStateControl, shift = PLATFORM::kStateShift;
    EXPECT_FALSE(PLATFORM::keyPressed('D', control));
    EXPECT_TRUE(LAYERS.visible[1]);
    GRWSTATUS(5);
    EXPECT_FALSE(PLATFORM::keyPressed('D', control | shift));
    EXPECT_FALSE(PLATFORM::keyPressed('D', 0));
    EXPECT_TRUE(PLATFORM::keyPressed('D', control));
    EXPECT_FALSE(LAYERS.visible[0] || LAYERS.visible[1]);
    EXPECT_TRUE(PLATFORM::keyPressed('A', control));
    EXPECT_TRUE(LAYERS.visible[1]);
    EXPECT_FALSE(LAYERS.visible[0]);  // the grid keeps its state
    const int32_t redraws = REQUESTS.redrawCounter;
    EXPECT_FALSE(PLATFORM::keyPressed(PLATFORM::kKeyF1 + 4, control));
    EXPECT_TRUE(PLATFORM::keyPressed(PLATFORM::kKeyF1 + 4, 0));
    EXPECT_EQ(REQUESTS.redrawCounter, redraws + 1);
    EXPECT_TRUE(REQUESTS.menuEvent);
    EXPECT_FALSE(PLATFORM::keyPressed('X', control));
    GRWSTATUS(6);
    EXPECT_FALSE(PLATFORM::keyPressed('A', control));
}

TEST_F(MainLoop, TheToolListRunsTheChosenToolOrSaysItIsNotThere) {
    start();
    registerTool("Tlvclip", fakeTool);
    registerTool("Dedadur", fakeTool);
    // Pass 1: Cancel in the tool list; pass 2: Tlvarea, which this program
    // does not have; pass 3: Tlvclip; pass 4: Dedadur; pass 5: Exit.
    window().menu(kMenuFile, 1);
    cancel();
    window().menu(kMenuFile, 1);
    select(1082, shownPlace("Tlvarea"));
    ok();
    window().menu(kMenuFile, 1);
    select(1082, shownPlace("Tlvclip"));
    ok();
    window().action([&] { EXPECT_EQ(g_seen.runs, 1); });
    window().menu(kMenuFile, 1);
    select(1082, shownPlace("Dedadur"));
    select(1082, shownPlace("Dedadur"));  // the same entry twice confirms it
    window().menu(kMenuFile, 4);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(window().scriptDone());
    // The tool list: the shown tools with their descriptions; without the NTv2
    // grid file and without result tables Tlktrans and Vivedede are hidden.
    ASSERT_GE(window().shownDialogs.size(), 4u);
    const auto& list = window().shownDialogs[0];
    EXPECT_EQ(list.templateId, 214);
    EXPECT_EQ(list.text(1080), "Select tool to be executed");
    EXPECT_EQ(list.items(1082).size(), 42u);
    EXPECT_EQ(list.items(1082)[4], "Geopara_xs: Create view from 2D parameter files");
    EXPECT_EQ(list.items(1082)[2], "Geoisol: Create contour lines");
    // Tlvarea: one box names it, no traceback follows (nothing failed).
    size_t said = 0;
    for (const auto& t : boxTexts()) said += t.find("The tool Tlvarea is not available in this program.") != std::string::npos;
    EXPECT_EQ(said, 1u);
    EXPECT_FALSE(boxShown("TLVTOOLS TALVERON"));
    EXPECT_FALSE(boxShown("Traceback"));
    // Tlvclip ran by name with the tool work arrays, the file argument
    // blank; Dedadur with the hydrograph block size.
    EXPECT_EQ(g_seen.runs, 2);
    EXPECT_EQ(g_seen.file, "");
    EXPECT_EQ(g_seen.a, 1500000u);
    EXPECT_EQ(g_seen.b, 1500000u);
    EXPECT_EQ(g_seen.blockSize, LAUNCH.hydrographBlockSize);
}

// With the NTv2 grid in the installation's database folder and a result
// table of observation points in the project, the tool list offers all 44
// tools, each with its whole description, in both languages (the real
// window's list shows them uncut: real_window_test).
TEST_F(MainLoop, TheToolListOffersEveryToolWithItsWholeDescription) {
    for (const int32_t language : {1, 2}) {
        SCOPED_TRACE(language);
        installation(language == 1 ? defaultConfig() : [this] {
            auto lines = defaultConfig();
            lines[14] = "german";
            return lines;
        }());
        project("proj1");
        fs::create_directories(root_ / "database");
        writeContent(root_ / "database" / "beta2007.gsb", "grid");
        writeContent(root_ / "proj1" / "result" / "projmess.dbf", "table");
        enter(root_ / "proj1");
        resetLauncherData();
        resetInstallSettings();
        window().shownDialogs.clear();
        start();
        window().menu(kMenuFile, 1);
        cancel();
        window().menu(kMenuFile, 4);
        EXPECT_EQ(run(), 0);
        SHUTDOWN();
        ASSERT_FALSE(window().shownDialogs.empty());
        const auto& list = window().shownDialogs[0];
        EXPECT_EQ(list.templateId, language == 1 ? 214 : 114);
        const std::vector<std::string> items = list.items(1082);
        ASSERT_EQ(items.size(), 44u);
        for (size_t k = 0; k < items.size(); ++k) EXPECT_EQ(items[k], FIXEDTEXT::trimRight(LAUNCH.tools[k].text));
        EXPECT_EQ(items[43], language == 1 ? "Tlktrans: Converts contour line map (lin) or lists from RD/83 to ETRS/89 "
                                             "and vice versa"
                                           : "Tlktrans: F\xFChrt eine Datumstransformation mit Isolinienpl\xE4nen und "
                                             "Listen durch: RD83/GK <-> ETRS89/UTM");
        EXPECT_EQ(items[40].substr(0, 9), "Vivedede:");
    }
}

TEST_F(MainLoop, CancelInTheToolListGoesBackToTheTitlePicture) {
    start();
    // Cancel, then a click on the picture: it is marked, and the tool list
    // does not come back until "Tool... " is chosen again; Escape in the
    // tool list is a Cancel too. The title picture drawn anew is the one
    // drawn first.
    PLATFORM::Raster first, again, marked;
    window().action([&] { first = raster(); });
    window().menu(kMenuFile, 1);
    cancel();
    window().action([&] { again = raster(); });
    window().click(300, 275);
    window().action([&] { marked = raster(); });
    window().menu(kMenuFile, 1);
    escape();
    window().menu(kMenuFile, 4);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(marked.at(300, 275), colour(2));
    EXPECT_TRUE(xtest::pictureHolds(first, launcherPicture()));
    EXPECT_TRUE(first == again);
    size_t lists = 0;
    for (const auto& d : window().shownDialogs) lists += d.templateId == 214 ? 1 : 0;
    EXPECT_EQ(lists, 2u);
    EXPECT_FALSE(REQUESTS.tool);
}

TEST_F(MainLoop, AFailedToolShowsTheTracebackAndTheLoopGoesOn) {
    start();
    registerTool("Tlvclip", fakeTool);
    g_seen.status = 1;
    window().menu(kMenuFile, 1);
    select(1082, shownPlace("Tlvclip"));
    ok();
    // The exit request of the failed pass is kept: Exit ends the loop.
    window().menu(kMenuFile, 4);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(g_seen.runs, 1);
    EXPECT_TRUE(boxShown("FAKE TLVTOOLS TALVERON"));
    EXPECT_TRUE(window().scriptDone());
}

TEST_F(MainLoop, TheProjectDialogMakesAnotherProjectCurrent) {
    start();
    window().menu(kMenuFile, 3);
    select(1004, 2);  // proj2
    ok();
    window().action([&] { EXPECT_EQ(PLATFORM::title(), "Project: proj2"); });
    window().menu(kMenuFile, 4);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(INSTALL.projectCode, "proj2");
    EXPECT_EQ(fileContent(root_ / "filname"), fileContent(root_ / "proj2" / "filname"));
    // The tools now find the new project's catalogue.
    std::string value;
    int32_t sp = 0, blk = 0, ierr = 0;
    TLV::FILENAME("geodbs", value, sp, blk, ierr);
    EXPECT_EQ(value, (root_ / "proj2" / "database").string());
}

TEST_F(MainLoop, ACommandLineRunEndsTheProgramAfterItsTool) {
    struct Case {
        std::vector<const char*> arguments;
        int32_t toolStatus;
        int32_t exitCode;
        bool titleDrawn;
    };
    const Case cases[] = {
        {{"TLVCLIP", "/x/section.lin"}, 0, 0, true},
        {{"tlvclip", "/x/section.lin"}, 1, 1, true},
        {{"Tlcompar", "/x/a", "/x/b"}, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        resetLauncherData();
        g_seen = Seen{};
        g_seen.status = c.toolStatus;
        g_seen.says = true;
        start(c.arguments);
        registerTool("Tlvclip", fakeTool);
        registerTool("Tlcompar", fakeTool);
        PLATFORM::clearScreen(0);
        const int32_t waits = window().waits;
        EXPECT_EQ(run(), c.exitCode);
        EXPECT_EQ(g_seen.runs, 1);
        EXPECT_EQ(g_seen.file, c.arguments[1]);
        EXPECT_EQ(g_seen.skipRequest, !c.titleDrawn);
        EXPECT_EQ(raster().count(colour(24)) > 10000, c.titleDrawn);
        // Never the interactive loop: no wait for the user.
        EXPECT_EQ(window().waits, waits);
        EXPECT_TRUE(MEMORYMOD::store().closed);
        SHUTDOWN();
    }
}

// What a command-line tool did, as the run tells it: the files written
// that are there when it ends named in one line, each once, relative to the
// folder the program started in, its results before its scratch files in
// the project's temporary folder, unless the tool named one itself; a tool
// that ended at a file box or a dialog without an answer and wrote nothing
// is cancelled there (said once, exit code 3, or the tool's own status),
// also when it wrote files that it removed again; an error message that
// ended the tool with nothing written is a failure even without a status;
// a tool that said and wrote nothing says so, and that is no success. A
// warning that names the file the tool then writes (the table whose records
// it passed over) does not say what was written: the line names it; a
// warning of a run that writes nothing names nothing as written.
enum class Does { WritesOne, WritesSix, WritesAndNamesIt, CancelsAFileBox, CancelsWithItsStatus,
                  ErrorWithoutStatus, Nothing, AsksAtTheConsoleThenWrites, WritesScratchFirst,
                  WritesAndRemovesThenCancels, WritesTwiceAndElsewhere, WarnsNamingItThenWrites,
                  WarnsAndWritesNothing };
Does g_does = Does::Nothing;
std::string g_folder;

void scriptedTool(const ToolArguments&, int32_t& status) {
    status = 0;
    auto write = [](const std::string& name) { EXPECT_TRUE(SAFEFILE::writeFile(g_folder + name, "x\n")); };
    switch (g_does) {
        case Does::WritesOne:
            write("clipped.lin");
            break;
        case Does::WritesSix:
            for (const char* n : {"a.shp", "a.shx", "a.dbf", "a.prj", "b.shp", "b.shx"}) write(n);
            break;
        case Does::WritesAndNamesIt:
            write("clipped.lin");
            DAFFIRM(g_folder + "clipped.lin saved", 1);
            break;
        case Does::CancelsAFileBox:
        case Does::CancelsWithItsStatus: {
            PLATFORM::FileRequest request;
            request.title = "Output file of the clip";
            std::string path;
            EXPECT_FALSE(PLATFORM::chooseFile(request, path));
            // A question after it takes its default and is not where the
            // run ended.
            DAFFIRM("Clip another file?", 3);
            if (g_does == Does::CancelsWithItsStatus) status = 5;
            break;
        }
        case Does::ErrorWithoutStatus: {
            CatValues v;
            v.a("/x/section.lin", 64);
            int32_t shown = 0;
            CATMESS("TLVTOOLS", 20, v, shown);
            break;
        }
        case Does::Nothing:
            break;
        case Does::WarnsNamingItThenWrites:
        case Does::WarnsAndWritesNothing: {
            CatValues v;
            v.i(1).i(4).i(2).i(1).i(9).a(g_folder + "clipped.lin", 64);
            int32_t shown = 0;
            CATMESS("TLVTOOLS", 790, v, shown);
            if (g_does == Does::WarnsNamingItThenWrites) write("clipped.lin");
            break;
        }
        case Does::AsksAtTheConsoleThenWrites:
            AFFIRM("Output: ascii", true);
            write("clipped.lin");
            break;
        case Does::WritesScratchFirst:
            // Scratch files of the project's temporary folder, a result,
            // a scratch file that the tool removes again.
            fs::create_directories(g_folder + "tmp");
            write("tmp/iso.lin");
            write("tmp/iso.bln");
            write("clipped.lin");
            write("tmp/gone.tmp");
            fs::remove(g_folder + "tmp/gone.tmp");
            break;
        case Does::WritesAndRemovesThenCancels: {
            write("tmp.part");
            fs::remove(g_folder + "tmp.part");
            PLATFORM::FileRequest request;
            request.title = "Output file of the clip";
            std::string path;
            EXPECT_FALSE(PLATFORM::chooseFile(request, path));
            break;
        }
        case Does::WritesTwiceAndElsewhere:
            // The same file twice and one in the folder above the project.
            write("clipped.lin");
            write("../elsewhere.lin");
            write("clipped.lin");
            break;
    }
}

TEST_F(MainLoop, ACommandLineToolSaysWhatItWroteOrWhereItWasCancelled) {
    g_folder = (root_ / "proj1").string() + "/";
    struct Case {
        Does does;
        int32_t language;
        int32_t exitCode;
        std::string said;     // a whole line of the console, as written ("" none)
        std::string notSaid;  // a text the console does not hold
    };
    const Case cases[] = {
        {Does::WritesOne, 1, 0, "Written: clipped.lin", "Cancelled"},
        {Does::WritesOne, 2, 0, "Geschrieben: clipped.lin", "Written"},
        {Does::WritesSix, 1, 0, "Written: a.shp, a.shx, a.dbf, a.prj and 2 more files", "b.shp"},
        {Does::WritesAndNamesIt, 1, 0, "", "Written"},
        {Does::CancelsAFileBox, 1, 3, "Cancelled at: Output file of the clip", "Clip another"},
        {Does::CancelsAFileBox, 2, 3, "Abgebrochen bei: Output file of the clip", "Cancelled"},
        {Does::CancelsWithItsStatus, 1, 5, "Cancelled at: Output file of the clip", "Traceback"},
        {Does::ErrorWithoutStatus, 1, 1, "", "Cancelled"},
        {Does::Nothing, 1, 1, "Nothing was written.", "Written"},
        {Does::Nothing, 2, 1, "Es wurde nichts geschrieben.", "Written"},
        {Does::AsksAtTheConsoleThenWrites, 1, 0, "Written: clipped.lin", "Cancelled"},
        {Does::WritesScratchFirst, 1, 0, "Written: clipped.lin, tmp/iso.lin, tmp/iso.bln", "gone"},
        {Does::WritesAndRemovesThenCancels, 1, 3, "Cancelled at: Output file of the clip", "tmp.part"},
        {Does::WritesTwiceAndElsewhere, 1, 0, "Written: clipped.lin, ../elsewhere.lin", "Cancelled"},
        {Does::WarnsNamingItThenWrites, 1, 0, "Written: clipped.lin", "Nothing was written"},
        {Does::WarnsNamingItThenWrites, 2, 0, "Geschrieben: clipped.lin", "Es wurde nichts"},
        {Does::WarnsAndWritesNothing, 1, 0, "", "Cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.does)) + " language " + std::to_string(c.language));
        for (const char* n : {"clipped.lin", "a.shp", "a.shx", "a.dbf", "a.prj", "b.shp", "b.shx", "tmp/iso.lin",
                              "tmp/iso.bln", "../elsewhere.lin"})
            fs::remove(g_folder + n);
        resetLauncherData();
        g_does = c.does;
        start({"Tlvclip", "/x/section.lin"});
        INSTALL.language = c.language;
        registerTool("Tlvclip", scriptedTool);
        console_.take();
        EXPECT_EQ(run(), c.exitCode);
        const std::string out = console_.take();
        if (!c.said.empty()) {
            EXPECT_TRUE(holdsLine(out, c.said)) << out;
            // Said once.
            EXPECT_EQ(out.find(c.said), out.rfind(c.said)) << out;
        } else {
            EXPECT_EQ(out.find("Written"), std::string::npos) << out;
            EXPECT_EQ(out.find("Nothing was written"), std::string::npos) << out;
        }
        EXPECT_EQ(out.find(c.notSaid), std::string::npos) << out;
        SHUTDOWN();
    }
    EXPECT_TRUE(boxShown("I/O-error during read:"));
    EXPECT_TRUE(boxShown("records outside the section were passed over"));
}

// A tool started from the tool list says what it wrote as on the command
// line, in a box: the files it left named in one box after it returns
// unless one of its own messages that is no warning named one; nothing is
// said of a run that wrote nothing.
TEST_F(MainLoop, AToolOfTheToolListSaysWhatItWroteInABox) {
    g_folder = (root_ / "proj1").string() + "/";
    struct Case {
        Does does;
        int32_t language;
        std::string box;  // the box after the tool ("" none that names a file as written)
    };
    const Case cases[] = {
        {Does::WritesOne, 1, "Written: clipped.lin"},
        {Does::WritesOne, 2, "Geschrieben: clipped.lin"},
        {Does::WritesSix, 1, "Written: a.shp, a.shx, a.dbf, a.prj and 2 more files"},
        {Does::WritesAndNamesIt, 1, ""},
        {Does::WarnsNamingItThenWrites, 1, "Written: clipped.lin"},
        {Does::WarnsAndWritesNothing, 1, ""},
        {Does::WritesAndRemovesThenCancels, 1, ""},
        {Does::Nothing, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.does)) + " language " + std::to_string(c.language));
        for (const char* n : {"clipped.lin", "a.shp", "a.shx", "a.dbf", "a.prj", "b.shp", "b.shx", "tmp.part"})
            fs::remove(g_folder + n);
        resetLauncherData();
        g_does = c.does;
        start();
        INSTALL.language = c.language;
        registerTool("Tlvclip", scriptedTool);
        window().menu(kMenuFile, 1);
        select(1082, shownPlace("Tlvclip"));
        ok();
        window().menu(kMenuFile, 4);
        const size_t before = boxTexts().size();
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(window().scriptDone());
        std::vector<std::string> written;
        const auto& texts = boxTexts();
        for (size_t k = before; k < texts.size(); ++k)
            if (texts[k].find("Written") != std::string::npos || texts[k].find("Geschrieben") != std::string::npos)
                written.push_back(texts[k]);
        if (c.box.empty()) {
            EXPECT_TRUE(written.empty()) << (written.empty() ? "" : written.front());
        } else {
            ASSERT_EQ(written.size(), 1u);
            EXPECT_EQ(written.front(), c.box);
        }
        SHUTDOWN();
    }
}

// A viewer session on the command line, which the user ends: the plots
// that failed (each said by its error message, the save box then left) and
// wrote nothing make the session a failure, "Nothing was written." and exit
// code 1; a plot written beside a failed one is named alone, exit code 0;
// a session that only looked at the graphic is done, exit code 0.
enum class Session { EveryPlotFails, OneGoodOneFailing, OnlyLooks };
Session g_session = Session::OnlyLooks;

void scriptedViewer(const ToolArguments&, int32_t& status) {
    status = 0;
    const auto plotFails = [](const std::string& name) {
        int32_t shown = 0;
        FILEFAILURE::show("GRAPHIK", 30, g_folder + "nodir/" + name, ENOENT, shown);
        PLATFORM::FileRequest request;
        request.title = "File save as:";
        std::string path;
        EXPECT_FALSE(PLATFORM::chooseFile(request, path));
    };
    if (g_session == Session::OneGoodOneFailing) {
        EXPECT_TRUE(SAFEFILE::writeFile(g_folder + "good.eps", "x\n"));
    }
    if (g_session != Session::OnlyLooks)
        for (const char* name : {"plan.eps", "plan.dxl", "plan.gl2", "plan.ind", "plan.shp"}) {
            plotFails(name);
            if (g_session == Session::OneGoodOneFailing) break;
        }
    // The file selector that follows the picture, left: the session ends.
    PLATFORM::FileRequest request;
    request.title = "File open:";
    std::string path;
    EXPECT_FALSE(PLATFORM::chooseFile(request, path));
}

TEST_F(MainLoop, AViewerSessionWhosePlotsFailedIsNoSuccess) {
    g_folder = (root_ / "proj1").string() + "/";
    struct Case {
        Session session;
        int32_t exitCode;
        std::string said;     // a whole line of the console, as written
        std::string notSaid;  // a text the console does not hold
    };
    const Case cases[] = {
        {Session::EveryPlotFails, 1, "Nothing was written.", "Written"},
        {Session::OneGoodOneFailing, 0, "Written: good.eps", "nodir"},
        {Session::OnlyLooks, 0, "Nothing was written.", "Written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.session));
        fs::remove(g_folder + "good.eps");
        resetLauncherData();
        g_session = c.session;
        start({"/x/plan.lin"});
        registerTool("Tlvview", scriptedViewer);
        console_.take();
        EXPECT_EQ(run(), c.exitCode);
        const std::string out = console_.take();
        EXPECT_TRUE(holdsLine(out, c.said)) << out;
        EXPECT_EQ(out.find(c.said), out.rfind(c.said)) << out;
        EXPECT_EQ(out.find(c.notSaid), std::string::npos) << out;
        EXPECT_EQ(out.find("Cancelled"), std::string::npos) << out;
        SHUTDOWN();
    }
}

TEST_F(MainLoop, AViewerOrMeasuredValuesFileOnTheCommandLine) {
    // The viewer and the measured-values tool are not in this program: the
    // run says so and ends with exit code 2.
    for (const char* file : {"/x/My Maps/Plan.LIN", "/x/points.dbf"}) {
        resetLauncherData();
        start({file});
        EXPECT_EQ(run(), 2);
        SHUTDOWN();
    }
    EXPECT_TRUE(boxShown("The tool Tlvview"));
    EXPECT_TRUE(boxShown("The tool Orvantie"));
}

TEST_F(MainLoop, TheCommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        const char* tool;
        const char* first;
        const char* second;
        bool runs;
        const char* hintFolder;
        const char* hintCode;
    };
    const std::string inst = "/data/talveron";
    const Case cases[] = {
        {{"Tlvarea"}, "Tlvarea", "", "", false, "", ""},
        {{"TLVAREA", "/P/Area.LIN"}, "Tlvarea", "/P/Area.LIN", "", true, "", ""},
        {{"tlcompar", "/a", "/b", "/c", "/d"}, "Tlcompar", "/a", "/d", true, "", ""},
        {{"/x/My", "Maps/Plan.LIN"}, "", "/x/My Maps/Plan.LIN", "", true, "", ""},
        {{"/x/notes.txt"}, "", "/x/notes.txt", "", false, "", ""},
        {{"/x/points.DBF"}, "", "/x/points.DBF", "", true, "", ""},
        {{"/data/talveron/proj2/database/t.dbf"}, "", "/data/talveron/proj2/database/t.dbf", "", true,
         "/data/talveron/proj2", "proj2"},
        {{"/data/TALVERON/averylongname/x.lin"}, "", "/data/TALVERON/averylongname/x.lin", "", true,
         "/data/TALVERON/averylongname", "averylon"},
        {{}, "", "", "", false, "", ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args(5, std::string(256, ' '));
        for (size_t k = 0; k < c.arguments.size(); ++k) args[k] = FIXEDTEXT::fit(c.arguments[k], 256);
        COMMANDLINE(args);
        const std::string trace = c.arguments.empty() ? "none" : c.arguments[0];
        EXPECT_EQ(FIXEDTEXT::trimRight(LAUNCH.toolName), c.tool) << trace;
        EXPECT_EQ(FIXEDTEXT::trimRight(LAUNCH.firstFile), c.first) << trace;
        EXPECT_EQ(FIXEDTEXT::trimRight(LAUNCH.secondFile), c.second) << trace;
        EXPECT_EQ(commandLineRun(), c.runs) << trace;
        EXPECT_EQ(LAUNCH.hintFolder, c.hintFolder) << trace;
        EXPECT_EQ(LAUNCH.hintCode, c.hintCode) << trace;
    }
    // A tool that takes several further arguments finds them all, blank
    // between them, beside the last one as the second file argument.
    std::vector<std::string> args(5, std::string(256, ' '));
    const std::vector<std::string> given = {"tlvgangp", "/p/sheets.dbf", "eps", "lin"};
    for (size_t k = 0; k < given.size(); ++k) args[k] = FIXEDTEXT::fit(given[k], 256);
    COMMANDLINE(args);
    EXPECT_EQ(FIXEDTEXT::trimRight(LAUNCH.secondFile), "lin");
    EXPECT_EQ(LAUNCH.furtherArguments, "eps lin");
    COMMANDLINE(std::vector<std::string>(5, std::string(256, ' ')));
    EXPECT_EQ(LAUNCH.furtherArguments, "");
}

TEST_F(MainLoop, GraphicBlockSizesFollowTheWorkArea) {
    struct Case {
        int32_t memory;
        int32_t normal, hydrograph, viewer;
    };
    // 64 MB: W = 8388608 words; 160 MB: W = 20971520 words.
    const Case cases[] = {{64, 1398101, 838860, 1677721}, {160, 3495253, 1500000, 4194304}};
    for (const auto& c : cases) {
        project("proj1", c.memory);
        enter(root_ / "proj1");
        resetLauncherData();
        start();
        EXPECT_EQ(LAUNCH.normalBlockSize, c.normal);
        EXPECT_EQ(LAUNCH.hydrographBlockSize, c.hydrograph);
        EXPECT_EQ(LAUNCH.viewerBlockSize, c.viewer);
        SHUTDOWN();
    }
}

// What a tool found of the graphic before it when it started: the
// graphic's title and the comment lines waiting for the next element.
struct GraphicAtStart {
    std::string title;
    int32_t comments = 0;
};
std::vector<GraphicAtStart> g_starts;

// A tool that leaves its graph's title behind, and the comment line of a
// layer it did not draw, as a time graph of a balance sets them.
void titledTool(const ToolArguments&, int32_t& status) {
    g_starts.push_back({FIXEDTEXT::trimRight(BLOCK.title), LINEFILES.comments});
    BLOCK.title = FIXEDTEXT::fit("Balance over all", 64);
    LINEFILES.comment[0] = FIXEDTEXT::fit("*file: ganglinb/over_all.lin", 72);
    LINEFILES.comments = 1;
    status = 0;
}

// Every tool starts from a graphic of its own: neither the title nor a
// comment line of the tool before it in the same run reaches it, whether
// it is started by its number (Dedadur) or by its name (Tlvclip), nor the
// title graphic between them.
TEST_F(MainLoop, NoToolStartsWithTheTitleOfTheToolBefore) {
    g_starts.clear();
    start();
    registerTool("Tlvclip", titledTool);
    registerTool("Dedadur", titledTool);
    std::vector<std::string> titlesBetween;
    for (const char* tool : {"Dedadur", "Tlvclip", "Dedadur"}) {
        window().menu(kMenuFile, 1);
        select(1082, shownPlace(tool));
        ok();
        window().action([&] { titlesBetween.push_back(FIXEDTEXT::trimRight(BLOCK.title)); });
    }
    window().menu(kMenuFile, 4);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(window().scriptDone());
    ASSERT_EQ(g_starts.size(), 3u);
    for (const GraphicAtStart& s : g_starts) {
        EXPECT_EQ(s.title, "");
        EXPECT_EQ(s.comments, 0);
    }
    // The title graphic of each next pass: no title either.
    for (const std::string& t : titlesBetween) EXPECT_EQ(t, "");
}

}  // namespace
