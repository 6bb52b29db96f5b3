// The language of a run: the example run in English and in German (the
// installation configuration's language line), its console and protocol
// scanned.
//
// Every catalog message the run shows is in the run's language: the
// message's text after its head line holds the longest worded piece of the
// catalog line in that language (the text between its placeholders), for
// every message whose two catalog lines differ there. The lines the engine
// writes outside the catalog hold no word of the other language: an English
// run neither the German words of the listings nor a German letter, a
// German run the German mass listing per layer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/catertxt.h"
#include "example/example_project.h"
#include "project_damage.h"
#include "example/runprogram.h"

namespace fs = std::filesystem;

namespace {

using damage::readFile;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The longest piece of a message's first catalog line between its
// placeholders that holds a letter beyond the kind ("Information:"), or "".
std::string wordedPiece(std::string_view section, int32_t number, bool english) {
    CatalogLines catalog;
    int32_t count = 0;
    if (english) {
        CATERTXTE(section, catalog, count);
    } else {
        CATERTXTG(section, catalog, count);
    }
    for (int32_t k = 0; k < count; ++k) {
        const std::string& line = catalog[static_cast<size_t>(k)];
        if (line.size() < 5 || trimmed(line.substr(0, 4)).empty()) continue;
        const std::string head = trimmed(line.substr(0, 4));
        if (!std::all_of(head.begin(), head.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        if (std::stoi(head) != number) continue;
        std::string text = line.substr(4);
        for (const char* kind : {"Information:", "Warning:", "Error:"}) {
            const size_t at = text.find(kind);
            if (at != std::string::npos) text.replace(at, std::string(kind).size(), std::string(std::string(kind).size(), '['));
        }
        std::string best;
        std::string piece;
        bool inside = false;
        for (const char c : text + "[") {
            if (c == '[') {
                inside = true;
                const std::string t = trimmed(piece);
                const bool worded = std::count_if(t.begin(), t.end(), [](char ch) {
                                        return std::isalpha(static_cast<unsigned char>(ch));
                                    }) >= 3;
                if (worded && t.size() > best.size()) best = t;
                piece.clear();
            } else if (c == ']') {
                inside = false;
            } else if (!inside) {
                piece += c;
            }
        }
        return best;
    }
    return "";
}

struct RunOutput {
    std::string console, protocol;
};

class ExampleLanguage : public testing::Test {
  protected:
    // The example run in the language of the installation configuration
    // ("english" or "german", its 15th line).
    RunOutput run(const std::string& language) {
        const fs::path work =
            fs::temp_directory_path() / ("veldra_language_" + language + "_" + std::to_string(::getpid()));
        fs::remove_all(work);
        const fs::path project = work / "project";
        EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, project);
        std::vector<std::string> cfg = lines(readFile(project / "talveron.cfg"));
        EXPECT_GE(cfg.size(), 15u);
        if (cfg.size() >= 15) cfg[14] = language;
        std::ofstream out(project / "talveron.cfg", std::ios::binary);
        for (const std::string& l : cfg) out << l << "\n";
        out.close();
        std::string error;
        const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project, work / "console.txt", error);
        EXPECT_EQ(status, 0) << error;
        RunOutput r{readFile(work / "console.txt"), readFile(project / "protokol.txt")};
        if (!HasFailure()) fs::remove_all(work);
        return r;
    }

    // Every message of the protocol in the run's language; the number of
    // messages checked.
    static int checkMessages(const std::string& protocol, bool english) {
        const std::regex header("^ ?Message +([0-9]+) in ([A-Z0-9_]+) *:");
        const std::vector<std::string> all = lines(protocol);
        int checked = 0;
        for (size_t i = 0; i + 1 < all.size(); ++i) {
            std::smatch m;
            if (!std::regex_search(all[i], m, header)) continue;
            const std::string section = m[2];
            const int32_t number = std::stoi(m[1]);
            const std::string own = wordedPiece(section, number, english);
            const std::string other = wordedPiece(section, number, !english);
            if (own.empty() || own == other) continue;
            // The message's text runs to the next blank line or header.
            std::string text;
            for (size_t j = i + 1; j < all.size() && !trimmed(all[j]).empty() && !std::regex_search(all[j], header);
                 ++j)
                text += all[j] + "\n";
            EXPECT_NE(text.find(own), std::string::npos)
                << section << " " << number << " not in " << (english ? "English" : "German") << ": " << text
                << "(expected \"" << own << "\")";
            ++checked;
        }
        return checked;
    }
};

// Words of the German listings that an English run never writes.
// ("MGWL", the model layer, is a term of both catalogs.)
const std::vector<std::string> kGermanWords = {"Massenbilanz", "Massebilanz", "Masse in", "Fortschrittsanzeige",
                                               "Wenden Sie", "Einspeisung", "Zeitschritt"};

TEST_F(ExampleLanguage, EachRunSpeaksItsLanguage) {
    {
        SCOPED_TRACE("English");
        const RunOutput r = run("english");
        EXPECT_GT(checkMessages(r.protocol, true), 0);
        for (const std::string* text : {&r.console, &r.protocol}) {
            for (const std::string& word : kGermanWords) EXPECT_EQ(text->find(word), std::string::npos) << word;
            // No German letter: neither as the console's UTF-8 nor as the
            // protocol's Windows-1252.
            for (const char* letter : {"\xC3\xA4", "\xC3\xB6", "\xC3\xBC", "\xC3\x9F", "\xC3\x84", "\xC3\x96", "\xC3\x9C"})
                EXPECT_EQ(text->find(letter), std::string::npos) << "a German letter";
        }
        for (const char letter : std::string("\xE4\xF6\xFC\xDF\xC4\xD6\xDC"))
            EXPECT_EQ(r.protocol.find(letter), std::string::npos) << "a German letter in the protocol";
        // The mass per layer at the end, in English.
        EXPECT_NE(r.protocol.find("Mass balance\nMGWL  mass in kg\n"), std::string::npos);
    }
    {
        SCOPED_TRACE("German");
        const RunOutput r = run("german");
        EXPECT_GT(checkMessages(r.protocol, false), 0);
        EXPECT_NE(r.protocol.find("Massenbilanz\nMGWL  Masse in kg\n"), std::string::npos);
        for (const std::string* text : {&r.console, &r.protocol})
            for (const char* english : {"Mass balance", "mass in kg", "Total mass in aquifer", "successfully written"})
                EXPECT_EQ(text->find(english), std::string::npos) << english;
    }
}

}  // namespace
