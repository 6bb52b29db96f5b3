// Common fixture of the tests of the tool box's launcher and its tools: the
// window and drawing as GraphicsFixture leaves them, the launcher's records
// in their start state with its dialogs installed, tables opened the tool
// box's way, and helpers that script the user's actions on the modal
// dialogs of the headless window. An installation can be laid out in a
// temporary folder: talveron/ with talveron.cfg and project folders with
// their catalogue filname.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/launcher/dlgstate.h"
#include "toolbox/launcher/dlgtemplates.h"
#include "graphics_fixture.h"
#include "toolbox/launcher/launcher_install.h"
#include "foundation/store/memory.h"
#include "toolbox/launcher/pickers.h"
#include "toolbox/launcher/talveron.h"
#include "foundation/base/subsystem.h"
#include "test_folder.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/launcher/tlvdata.h"

class LauncherFixture : public GraphicsFixture {
  protected:
    void SetUp() override {
        SUBSYSTEM::resetRecords();
        GraphicsFixture::SetUp();
        TLV::useToolboxTables();
        LAUNCHER::install();
        INSTALL.language = 1;
    }
    void TearDown() override {
        DBASE::reset();
        installation_.reset();
        GraphicsFixture::TearDown();
        SUBSYSTEM::resetRecords();
    }


    // The user's actions on the next dialog.
    void press(int32_t button) {
        PLATFORM::Dialog::Action a;
        a.kind = PLATFORM::Dialog::Action::Press;
        a.control = button;
        window().dialog(a);
    }
    void ok() { press(PLATFORM::kOk); }
    void cancel() { press(PLATFORM::kCancel); }
    // Presses the button of the next dialog that carries the label, as the
    // user reads it ("Yes", "No", "Ja", "Nein"): which button id that is
    // differs between the question dialogs. A dialog without such a button
    // fails the test and is closed.
    void pressLabelled(const std::string& label) {
        window().action([this, label] {
            PLATFORM::Dialog* d = window().openNow;
            if (d == nullptr) {
                ADD_FAILURE() << "no dialog open to answer \"" << label << "\"";
                return;
            }
            for (const auto& c : d->controls()) {
                const auto kind = c.layout.kind;
                if ((kind == PLATFORM::ControlKind::Button || kind == PLATFORM::ControlKind::DefaultButton) &&
                    c.text == label) {
                    PLATFORM::Dialog::Action a;
                    a.kind = PLATFORM::Dialog::Action::Press;
                    a.control = c.layout.id;
                    d->userAction(a);
                    return;
                }
            }
            ADD_FAILURE() << "no button \"" << label << "\" in the dialog " << d->templateId();
            PLATFORM::Dialog::Action close;
            close.kind = PLATFORM::Dialog::Action::Close;
            d->userAction(close);
        });
    }
    // The labels of a shown dialog's buttons from left to right, as the
    // user reads them ("Yes|No|" for a yes/no question in English).
    static std::string buttonLabels(const PLATFORM::HeadlessWindow::ShownDialog& d) {
        std::vector<const PLATFORM::Dialog::Control*> buttons;
        for (const auto& c : d.controls)
            if (c.layout.kind == PLATFORM::ControlKind::Button || c.layout.kind == PLATFORM::ControlKind::DefaultButton)
                buttons.push_back(&c);
        std::sort(buttons.begin(), buttons.end(), [](const auto* a, const auto* b) { return a->layout.x < b->layout.x; });
        std::string labels;
        for (const auto* c : buttons) labels += c->text + "|";
        return labels;
    }
    // Escape or the close box.
    void escape() {
        PLATFORM::Dialog::Action a;
        a.kind = PLATFORM::Dialog::Action::Close;
        window().dialog(a);
    }
    void select(int32_t list, int32_t item) {
        PLATFORM::Dialog::Action a;
        a.kind = PLATFORM::Dialog::Action::Select;
        a.control = list;
        a.selection = {item};
        window().dialog(a);
    }
    void type(int32_t field, const std::string& text) {
        PLATFORM::Dialog::Action a;
        a.kind = PLATFORM::Dialog::Action::Text;
        a.control = field;
        a.text = text;
        window().dialog(a);
    }
    void check(int32_t box, bool on) {
        PLATFORM::Dialog::Action a;
        a.kind = PLATFORM::Dialog::Action::Check;
        a.control = box;
        a.checked = on;
        window().dialog(a);
    }
    // Looks at the open dialog when the script comes to it.
    void look(std::function<void()> f) { window().action(std::move(f)); }

    // A tool's place among the entries the tool list shows (the hidden
    // ones passed over), 0 when the list does not show it.
    static int32_t shownPlace(std::string_view shortName) {
        int32_t place = 0;
        for (const TLV::ToolEntry& e : TLV::LAUNCH.tools) {
            if (e.hidden) continue;
            ++place;
            if (FIXEDTEXT::trimRight(e.shortName) == shortName) return place;
        }
        return 0;
    }
    // The texts of the boxes shown so far, lines joined by blanks.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : screen_->boxes) {
            std::string t;
            for (const auto& l : ScreenRecorder::lines(b)) t += (t.empty() ? "" : " ") + FIXEDTEXT::trimRight(l);
            texts.push_back(FIXEDTEXT::trimLeft(t));
        }
        return texts;
    }
    // A box whose whole text is the text given.
    bool boxSays(const std::string& text) const {
        for (const auto& t : boxTexts())
            if (t == text) return true;
        return false;
    }
    bool boxShown(const std::string& part) const {
        for (const auto& t : boxTexts())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    // Whether a box holds the words, each run of blanks and line ends of
    // its text taken as one blank (a catalog message over its lines).
    bool boxSaid(const std::string& words) const {
        for (const auto& t : boxTexts()) {
            std::string said;
            for (const char c : t) {
                const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
                if (blank && (said.empty() || said.back() == ' ')) continue;
                said.push_back(blank ? ' ' : c);
            }
            if (said.find(words) != std::string::npos) return true;
        }
        return false;
    }

    // An installation folder talveron in a fresh temporary folder, with
    // talveron.cfg (its lines as given; the root is the folder itself).
    std::filesystem::path installation(const std::vector<std::string>& config = {}) {
        // An earlier installation of the test goes first, taking the process
        // back to the folder it was started in: the new one would otherwise
        // come back at its end to a folder of the old one, deleted by then.
        installation_.reset();
        installation_ = fixedFolder_.empty() ? std::make_unique<TestFolder>("tlv")
                                             : std::make_unique<TestFolder>(TestFolder::Fixed{fixedFolder_});
        root_ = installation_->path() / "talveron";
        std::filesystem::create_directories(root_);
        std::vector<std::string> lines = config;
        if (lines.empty()) lines = defaultConfig();
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        writeContent(root_ / "talveron.cfg", text);
        return root_;
    }
    std::vector<std::string> defaultConfig() const {
        return {"talveron", root_.string(), "64", "no", "x", "no", "", "", "no", "", "no", "no", "12", "3",
                "english", "yes"};
    }
    // A project folder with its catalogue: geodbs, geoout, geosav and the
    // memory key, and the folders database, result, save and isoline.
    std::filesystem::path project(const std::string& code, int32_t memory = 64) {
        const auto folder = root_ / code;
        for (const char* sub : {"database", "result", "save", "isoline", "tmp"})
            std::filesystem::create_directories(folder / sub);
        const std::string pf = folder.string() + "/";
        writeContent(folder / "filname", "geodbs   " + pf + "database\r\ngeoout   " + pf + "result\r\ngeosav   " +
                                             pf + "save\r\ngeotmp   " + pf + "tmp\r\nmemory   " +
                                             std::to_string(memory) + "\r\n");
        return folder;
    }
    // Makes the project folder the current folder and runs the start-up
    // registration as the program does.
    void enter(const std::filesystem::path& folder) {
        TestFolder::enter(folder);
        TLV::resetFiles();
        resetFilename();
    }
    // The program started in the folder as a user starts it there, the
    // command talveron alone: the start-up's status.
    int32_t startedIn(const std::filesystem::path& folder) {
        enter(folder);
        int32_t status = -1;
        const char* argv[] = {"talveron"};
        TLV::STARTUP(1, argv, status);
        return status;
    }

    std::unique_ptr<TestFolder> installation_;
    // Set before installation(): the installation lies in a folder of this
    // fixed name (TestFolder::Fixed), for a test whose picture shows its paths.
    std::string fixedFolder_;
    std::filesystem::path root_;
};
