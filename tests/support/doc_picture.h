// The pictures of the documentation are made by the tests that follow the
// pages' steps: such a test hands the picture it made to expectShown with
// the picture's path in the source tree (example/<name>.png), and the test
// fails when the two differ in a pixel, so that a page cannot show what its
// steps no longer give. With VELDRA_UPDATE_PICTURES set in the environment
// the made picture replaces the shown one instead (look at it before it is
// committed). A test that makes a picture knows the source tree from
// VELDRA_SOURCES or EXAMPLE_PROJECT. docs_pictures_test checks that every picture a page shows has
// its test.
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace DOCPICTURE {

namespace fs = std::filesystem;

// The pictures carry the date they were drawn on (a plot's frame, a sheet's
// footer): a test that makes one draws it on one fixed day, 1 January 2021,
// and so does every program it starts (unless the environment gives
// another day).
inline const bool kFixedDay = [] {
    setenv("SOURCE_DATE_EPOCH", "1609459200", 0);
    return true;
}();

// The file line of a plot page names the login name of whoever draws it: a
// test that makes a picture draws it under one fixed name, whatever the
// runner's login, and so does every program it starts.
inline constexpr const char* kLoginName = "modeller";
inline const bool kFixedLogin = [] {
    setenv("LOGNAME", kLoginName, 1);
    return true;
}();

struct Pixels {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top down, four bytes a pixel
};

// The pixels of a PNG file; false when it cannot be read.
inline bool read(const fs::path& file, Pixels& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    pixels.width = image.width;
    pixels.height = image.height;
    pixels.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// The number of pixels in which two pictures of one size differ.
inline uint64_t differing(const Pixels& a, const Pixels& b) {
    uint64_t n = 0;
    for (size_t k = 0; k + 3 < a.rgba.size() && k + 3 < b.rgba.size(); k += 4)
        if (a.rgba[k] != b.rgba[k] || a.rgba[k + 1] != b.rgba[k + 1] || a.rgba[k + 2] != b.rgba[k + 2] ||
            a.rgba[k + 3] != b.rgba[k + 3])
            ++n;
    return n;
}

// The number of colours of a picture (a blank or one-colour picture shows nothing).
inline size_t colours(const Pixels& p) {
    std::vector<uint32_t> seen;
    for (size_t k = 0; k + 3 < p.rgba.size() && seen.size() < 3; k += 4) {
        const uint32_t c = uint32_t(p.rgba[k]) << 24 | uint32_t(p.rgba[k + 1]) << 16 | uint32_t(p.rgba[k + 2]) << 8 |
                           p.rgba[k + 3];
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
    return seen.size();
}

// Whether more than half of a picture is black: a window whose drawing the
// X server has not shown yet (the system draws on white paper).
inline bool blackWindow(const Pixels& p) {
    uint64_t black = 0;
    for (size_t k = 0; k + 3 < p.rgba.size(); k += 4)
        if (p.rgba[k] == 0 && p.rgba[k + 1] == 0 && p.rgba[k + 2] == 0) ++black;
    return 2 * black > p.rgba.size() / 4;
}

// Why the picture made is not the one the page shows (page: its file in the
// source tree); empty when they are the same, pixel for pixel. With
// VELDRA_UPDATE_PICTURES set the made picture replaces the page's.
inline std::string difference(const fs::path& made, const fs::path& page) {
    const std::string shown = page.filename().string();
    const std::string anew = " (run with VELDRA_UPDATE_PICTURES=1 to make it anew)";
    Pixels a, b;
    if (!read(made, a)) return "the picture " + made.string() + " for " + shown + " cannot be read";
    if (colours(a) < 2) return "the picture " + made.string() + " for " + shown + " shows nothing (one colour)";
    if (blackWindow(a))
        return "the picture " + made.string() + " for " + shown + " is a black window (nothing drawn on it)";
    if (std::getenv("VELDRA_UPDATE_PICTURES") != nullptr) {
        std::error_code ec;
        fs::copy_file(made, page, fs::copy_options::overwrite_existing, ec);
        if (ec) return "the picture " + page.string() + " cannot be replaced: " + ec.message();
        std::printf("The picture %s is made anew from %s\n", page.string().c_str(), made.string().c_str());
        return "";
    }
    if (!read(page, b)) return "the page's picture " + page.string() + " cannot be read";
    const std::string stale = shown + " is no longer the picture the steps give (" + made.string() + "): ";
    if (a.width != b.width || a.height != b.height)
        return stale + std::to_string(a.width) + " x " + std::to_string(a.height) + " pixels, the page's " +
               std::to_string(b.width) + " x " + std::to_string(b.height) + anew;
    const uint64_t n = differing(a, b);
    if (n != 0)
        return stale + std::to_string(n) + " of " + std::to_string(uint64_t(a.width) * a.height) +
               " pixels differ" + anew;
    return "";
}

// The page's picture in the source tree (shown: example/<name>.png).
inline fs::path pagePicture(const std::string& shown) {
#if defined(VELDRA_SOURCES)
    return fs::path(VELDRA_SOURCES) / shown;
#else
    return fs::path(EXAMPLE_PROJECT).parent_path() / shown;
#endif
}

// The picture that the test made is the one the page shows (its path in the
// source tree, example/<name>.png), pixel for pixel.
inline void expectShown(const fs::path& made, const std::string& shown) {
    const std::string why = difference(made, pagePicture(shown));
    EXPECT_TRUE(why.empty()) << why;
}

// How many pixels of a picture that a second window drew differ from the
// page's picture, which is compared here and never made anew: -1 when
// either cannot be read or the one made shows a single colour, all of its
// pixels when the sizes differ.
inline int64_t differsFromThePage(const fs::path& made, const std::string& shown) {
    Pixels a, b;
    if (!read(made, a) || !read(pagePicture(shown), b)) return -1;
    if (colours(a) < 2) return -1;
    if (a.width != b.width || a.height != b.height) return static_cast<int64_t>(a.width) * a.height;
    return static_cast<int64_t>(differing(a, b));
}

}  // namespace DOCPICTURE
