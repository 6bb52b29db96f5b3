// The check that the picture tests make of their rasters: it takes a
// picture that holds its colours and its drawing in their place, and fails
// on a blank raster, on a raster of one colour (black, say, as a window
// that was never drawn), on the page's frame alone and on a picture whose
// drawing lies elsewhere or lacks a colour; an expectation that a
// one-colour raster or a page of frame lines alone would meet is itself
// reported.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/picture_check.h"
#include "toolbox/platform/plt_raster.h"

namespace {

using PLATFORM::rgb;

const PLATFORM::Pixel kWhite = rgb(255, 255, 255), kBlack = rgb(0, 0, 0), kBlue = rgb(0, 0, 200),
                      kRed = rgb(220, 0, 0);

// A map of 200 x 100: white, a black frame inside from (20, 10) to (180,
// 90), blue lines across it and a red mark.
PLATFORM::Raster map() {
    PLATFORM::Raster r(200, 100, kWhite);
    r.line(20, 10, 180, 10, kBlack);
    r.line(20, 90, 180, 90, kBlack);
    r.line(20, 10, 20, 90, kBlack);
    r.line(180, 10, 180, 90, kBlack);
    for (int32_t x = 40; x <= 160; x += 20) r.line(x, 12, x, 88, kBlue);
    r.fillRect(95, 45, 105, 55, kRed);
    return r;
}

xtest::Picture expected() {
    xtest::Picture p;
    p.size(200, 100)
        .background(kWhite)
        .colour(kBlack, 300)
        .colourIn(kBlue, {30, 10, 170, 90}, 300)
        .colour(kRed, 100)
        .drawnIn({20, 10, 180, 90}, 900)
        .nothingOutside();
    return p;
}

TEST(PictureCheck, TakesThePictureAndFailsOnBlankAndOneColourRasters) {
    EXPECT_TRUE(xtest::pictureHolds(map(), expected()));
    const struct {
        const char* what;
        PLATFORM::Raster raster;
    } wrong[] = {
        {"blank (white)", PLATFORM::Raster(200, 100, kWhite)},
        {"black", PLATFORM::Raster(200, 100, kBlack)},
        {"all blue", PLATFORM::Raster(200, 100, kBlue)},
        {"all red", PLATFORM::Raster(200, 100, kRed)},
        {"no raster", PLATFORM::Raster()},
        {"another size", PLATFORM::Raster(100, 100, kWhite)},
        {"the frame alone", [] {
             PLATFORM::Raster r(200, 100, kWhite);
             r.line(20, 10, 180, 10, kBlack);
             r.line(20, 90, 180, 90, kBlack);
             r.line(20, 10, 20, 90, kBlack);
             r.line(180, 10, 180, 90, kBlack);
             return r;
         }()},
    };
    for (const auto& w : wrong) EXPECT_FALSE(xtest::pictureHolds(w.raster, expected())) << w.what;
}

TEST(PictureCheck, FailsOnAMissingColourOrADrawingOutOfPlace) {
    // Without the red mark.
    PLATFORM::Raster noMark = map();
    noMark.fillRect(95, 45, 105, 55, kWhite);
    EXPECT_FALSE(xtest::pictureHolds(noMark, expected()));
    // The drawing moved: something drawn beyond its place.
    PLATFORM::Raster moved = map();
    moved.line(0, 95, 199, 95, kBlack);
    EXPECT_FALSE(xtest::pictureHolds(moved, expected()));
    // The blue lines where they do not belong.
    PLATFORM::Raster r(200, 100, kWhite);
    r.line(20, 10, 180, 10, kBlack);
    r.line(20, 90, 180, 90, kBlack);
    r.line(20, 10, 20, 90, kBlack);
    r.line(180, 10, 180, 90, kBlack);
    r.fillRect(21, 11, 29, 89, kBlue);
    r.fillRect(95, 45, 105, 55, kRed);
    EXPECT_FALSE(xtest::pictureHolds(r, expected()));
}

// An expectation that a blank raster or a page of its frame alone would
// meet is reported as a fault of the test rather than passed: asking only
// for the background and something drawn, or for no more black ink than a
// frame gives, takes a frame page; the map's own expectation, with its
// drawing's colours, does not.
TEST(PictureCheck, AnExpectationThatCannotFailIsReported) {
    const struct {
        const char* what;
        xtest::Picture picture;
    } weak[] = {
        {"something drawn", xtest::Picture().background(kWhite, 0).drawnIn({0, 0, 199, 99}, 0)},
        {"a frame's ink", xtest::Picture().background(kWhite).colour(kBlack, 300).drawnIn({20, 10, 180, 90}, 300)},
        {"black in a box", xtest::Picture().background(kWhite).colourIn(kBlack, {30, 10, 170, 90}, 200)},
    };
    for (const auto& w : weak) {
        SCOPED_TRACE(w.what);
        // One colour alone fails each of them: the background must be
        // there and something else drawn ...
        EXPECT_TRUE(w.picture.oneColourPasses(200, 100).empty());
        // ... but lines where a frame stands pass it, and so the check
        // reports it, on the picture itself too.
        EXPECT_FALSE(w.picture.framePasses(200, 100).empty());
        const testing::AssertionResult r = xtest::pictureHolds(map(), w.picture);
        EXPECT_FALSE(r);
        EXPECT_NE(std::string(r.message()).find("frame lines alone"), std::string::npos) << r.message();
    }
    EXPECT_TRUE(expected().framePasses(200, 100).empty());
    EXPECT_TRUE(xtest::pictureHolds(map(), expected()));
}

}  // namespace
