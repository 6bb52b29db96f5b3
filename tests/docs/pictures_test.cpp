// The pictures of the documentation are made by the suite: every picture
// that a page shows lies in the source tree, and either a test hands the
// picture it makes by the page's steps to DOCPICTURE::expectShown with its
// path or the page's own commands make it (the picture= option of a ```sh
// block, which docs_commands_test compares); the test or the commands then
// fail where the two differ. Every picture of example/ is shown by a page. Checked first on a planted page whose picture no test
// makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/doc_pages.h"
#include "tests/support/doc_picture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSources = VELDRA_SOURCES;

// The pictures that the tests make, by their path in the source tree, with
// the test source that makes each: a source that hands pictures to
// DOCPICTURE::expectShown names the pages' pictures it makes as literals
// "example/<name>.png" (in the call, or in the calls of its helper).
std::map<std::string, std::string> madePictures(const fs::path& tests) {
    static const std::regex shown(R"re("(example/[^"/]+\.png)")re");
    std::map<std::string, std::string> made;
    for (const auto& e : fs::recursive_directory_iterator(tests)) {
        if (!e.is_regular_file() || e.path().extension() != ".cpp") continue;
        const std::string text = FILEBYTES::read(e.path());
        if (text.find("DOCPICTURE::expectShown(") == std::string::npos) continue;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), shown); it != std::sregex_iterator(); ++it)
            made[(*it)[1].str()] = fs::relative(e.path(), kSources).generic_string();
    }
    return made;
}

// The pictures that the pages' commands make (the picture= option of their
// ```sh blocks, made:shown), which the commands test compares.
void pagePictures(const std::vector<DOCPAGES::Page>& pages, std::map<std::string, std::string>& made) {
    for (const auto& page : pages)
        for (const auto& b : page.blocks) {
            if (b.kind != "sh") continue;
            std::istringstream list(b.option("picture"));
            for (std::string p; std::getline(list, p, ',');)
                if (const size_t colon = p.find(':'); colon != std::string::npos)
                    made[p.substr(colon + 1)] = page.name;
        }
}

std::vector<std::string> pictureFindings(const std::vector<DOCPAGES::Page>& pages,
                                         const std::map<std::string, std::string>& made, const fs::path& root) {
    std::vector<std::string> findings;
    std::set<std::string> shown;
    for (const auto& page : pages) {
        for (const auto& p : page.pictures) {
            const std::string where = page.name + ":" + std::to_string(p.line) + ": ";
            std::error_code ec;
            const fs::path rel = fs::relative(p.file, root, ec);
            const std::string name = rel.generic_string();
            shown.insert(name);
            if (!fs::exists(p.file)) findings.push_back(where + p.target + " does not exist");
            if (!made.count(name)) findings.push_back(where + "no test makes the picture " + name);
        }
    }
    if (fs::is_directory(root / "example"))
        for (const auto& e : fs::directory_iterator(root / "example"))
            if (e.path().extension() == ".png" && !shown.count("example/" + e.path().filename().string()))
                findings.push_back("example/" + e.path().filename().string() + " is shown by no page");
    return findings;
}

TEST(DocPictures, FindsAPlantedPictureThatNoTestMakes) {
    TestFolder folder("docpictures");
    fs::create_directories(folder.path() / "docs" / "tools");
    fs::create_directories(folder.path() / "example");
    writeContent(folder.path() / "example" / "planted.png", "not a picture");
    writeContent(folder.path() / "example" / "orphan.png", "not a picture");
    writeContent(folder.path() / "docs" / "tools" / "Planted.md",
                 "# Planted\n\n![A picture](../../example/planted.png)\n\n![Gone](../../example/gone.png)\n");
    const std::vector<DOCPAGES::Page> pages = {
        DOCPAGES::readPage(folder.path(), folder.path() / "docs" / "tools" / "Planted.md")};
    const auto findings = pictureFindings(pages, madePictures(kSources / "tests"), folder.path());
    const std::vector<std::string> expected = {
        "docs/tools/Planted.md:3: no test makes the picture example/planted.png",
        "docs/tools/Planted.md:5: ../../example/gone.png does not exist",
        "docs/tools/Planted.md:5: no test makes the picture example/gone.png",
        "example/orphan.png is shown by no page"};
    EXPECT_EQ(findings, expected);
}

// A picture made for a page that shows nothing is refused, also one whose
// menu bar stands above a black window (the X server had not drawn it yet).
TEST(DocPictures, ABlankOrBlackPictureIsRefused) {
    TestFolder folder("docpictures_black");
    auto write = [&](const std::string& name, bool black, bool blank) {
        const uint32_t w = 64, h = 48;
        std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
                if (blank) continue;
                if (y < 4) p[0] = p[1] = p[2] = 192;  // the menu bar
                else if (black) p[0] = p[1] = p[2] = 0;  // the undrawn window
                else if (x == y) p[0] = p[1] = 0;  // a blue line on white
            }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = w;
        image.height = h;
        image.format = PNG_FORMAT_RGBA;
        EXPECT_TRUE(png_image_write_to_file(&image, (folder.path() / name).c_str(), 0, rgba.data(), 0, nullptr));
    };
    write("blank.png", false, true);
    write("black.png", true, false);
    write("drawn.png", false, false);
    EXPECT_NE(DOCPICTURE::difference(folder.path() / "blank.png", folder.path() / "drawn.png").find("shows nothing"),
              std::string::npos);
    EXPECT_NE(DOCPICTURE::difference(folder.path() / "black.png", folder.path() / "drawn.png").find("a black window"),
              std::string::npos);
    EXPECT_NE(DOCPICTURE::difference(folder.path() / "black.png", folder.path() / "black.png").find("a black window"),
              std::string::npos)
        << "also where the page shows the black window";
    EXPECT_EQ(DOCPICTURE::difference(folder.path() / "drawn.png", folder.path() / "drawn.png"), "");
    EXPECT_NE(DOCPICTURE::difference(folder.path() / "drawn.png", folder.path() / "black.png").find("pixels differ"),
              std::string::npos);
}

TEST(DocPictures, EveryPictureOfThePagesIsMadeByATest) {
    std::vector<DOCPAGES::Page> pages;
    for (const auto& f : DOCPAGES::pageFiles(kSources)) pages.push_back(DOCPAGES::readPage(kSources, f));
    auto made = madePictures(kSources / "tests");
    pagePictures(pages, made);
    size_t pictures = 0;
    for (const auto& p : pages) pictures += p.pictures.size();
    ASSERT_GT(pictures, 30u);
    for (const auto& f : pictureFindings(pages, made, kSources)) ADD_FAILURE() << f;
}

}  // namespace
