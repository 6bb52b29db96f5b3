// The options dialog of the pit-lake coupling on the headless window: its
// defaults, what OK stores, the field checks with their messages in both
// languages, and the driver's note on points without values.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "toolbox/launcher/dlgtemplates.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/measured/measured_services.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/pit_coupling_model.h"

namespace {

namespace fs = std::filesystem;
using PITCOUPLING::PitElement;
using PITMODEL::Block;
using PITMODEL::Surface;

class PitCoupling : public PitCouplingFixture {};

// The options dialog on the headless window.
TEST_F(PitCoupling, TheDialogShowsTheDefaultsAndStoresWhatIsEntered) {
    PITCOUPLING::Options& o = PITCOUPLING::data().options;
    o = PITCOUPLING::Options{};
    o.prefix = "ab  ";
    o.zlakemax = 108.5;
    o.zpmin = 78.5;
    o.enteredLevel = 108.5;
    look([this] {
        PLATFORM::Dialog* d = window().openNow;
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->caption(), "Coupling of open pit lake ab");
        EXPECT_EQ(FIXEDTEXT::trimRight(d->text(15021)), "108.5");
        EXPECT_EQ(FIXEDTEXT::trimRight(d->text(15018)), "0.5");
        EXPECT_EQ(FIXEDTEXT::trimRight(d->text(15024)), " 1.0E-04");
        EXPECT_EQ(FIXEDTEXT::trimRight(d->text(15017)), "0.25");
        EXPECT_EQ(FIXEDTEXT::trimRight(d->text(15026)), "0.3");
        EXPECT_EQ(d->text(10903), "Output abPARA.SHP");
        EXPECT_TRUE(d->checked(10892));
        EXPECT_TRUE(d->checked(10903) && d->checked(15015) && d->checked(15016));
        EXPECT_FALSE(d->checked(15029) || d->checked(15031));
    });
    check(15012, true);
    check(15015, false);
    check(15029, true);
    type(15021, "100,5");
    leave(15021);
    type(15026, "0");
    leave(15026);
    type(15017, "0.05");
    leave(15017);
    type(15024, "5.0E-05");
    leave(15024);
    ok();
    int32_t status = 0;
    PITCOUPLING::SHOWOPTIONDIALOG(status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(boxTexts().empty()) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(o.zmethod, 4);
    EXPECT_FALSE(o.wrrast);
    EXPECT_TRUE(o.wrpara && o.wrcheck);
    EXPECT_TRUE(o.alwayshor);
    EXPECT_DOUBLE_EQ(o.zlakemax, 100.5);
    EXPECT_DOUBLE_EQ(o.enteredLevel, 100.5);
    EXPECT_FLOAT_EQ(o.dcolm, 0.0f);
    EXPECT_FLOAT_EQ(o.minthick, 0.05f);
    EXPECT_FLOAT_EQ(o.kfcolm, 5.0e-5f);
}

TEST_F(PitCoupling, TheFieldChecksGiveTheirMessagesAndRestoreTheValue) {
    const struct {
        int32_t field;
        const char* typed;
        const char* message;  // empty: accepted
        const char* restored;
        bool german;
    } cases[] = {
        {15017, "0.049", "Please enter a value > 0.05!", "0.25", false},
        {15017, "0.05", "", "0.05", false},
        {15017, "", "Please enter a value > 0.05!", "0.25", false},
        {15018, "0.01", "Please enter a value > 0.05!", "0.5", false},
        {15018, "abc", "Please enter a valid value!", "0.5", false},
        {15024, "0", "Please enter a value > 0!", "1.0E-04", false},
        {15024, "x", "Please enter a valid value !", "1.0E-04", false},
        {15026, "-0.1", "Please enter a positive value!", "0.3", false},
        {15026, "", "", "", false},
        {15021, "120", "The entered value is beyond a valid range!", "108.5", false},
        {15021, "78.5", "", "78.5", false},
        {15021, "70", "Der eingegebene Wert ist au\xDF" "erhalb des g\xFCltigen Bereichs!", "108.5", true},
        {15017, "0,01", "Bitte einen Wert > 0.05 eingeben!", "0.25", true},
        {15024, "-1", "Bitte einen Wert > 0 eingeben!", "1.0E-04", true},
    };
    for (const auto& c : cases) {
        INSTALL.language = c.german ? 0 : 1;
        PITCOUPLING::Options& o = PITCOUPLING::data().options;
        o = PITCOUPLING::Options{};
        o.zlakemax = 108.5;
        o.zpmin = 78.5;
        screen_->boxes.clear();
        type(c.field, c.typed);
        leave(c.field);
        std::string shown;
        look([&] { shown = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(window().openNow->text(c.field))); });
        cancel();
        int32_t status = 0;
        PITCOUPLING::SHOWOPTIONDIALOG(status);
        EXPECT_EQ(status, -1);
        if (*c.message == 0) {
            EXPECT_TRUE(boxTexts().empty()) << c.typed;
        } else {
            EXPECT_TRUE(boxShown(c.message)) << c.typed << ::testing::PrintToString(boxTexts());
        }
        EXPECT_EQ(shown, c.restored) << c.field << " " << c.typed;
        // Cancel changes no option.
        EXPECT_FLOAT_EQ(o.minthick, 0.25f);
        EXPECT_FLOAT_EQ(o.overlap, 0.5f);
    }
}

TEST_F(PitCoupling, OkWithAFailingFieldThatWasNeverLeftKeepsTheDialogOpen) {
    PITCOUPLING::Options& o = PITCOUPLING::data().options;
    o.zlakemax = 108.5;
    o.zpmin = 78.5;
    type(15018, "0.01");
    ok();
    ok();
    int32_t status = 0;
    PITCOUPLING::SHOWOPTIONDIALOG(status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("Please enter a value > 0.05!"));
    EXPECT_FLOAT_EQ(o.overlap, 0.5f);
    // Without points (the highest value below the lowest) the level has
    // no range, and OK is taken.
    o.zlakemax = -3.4028235e38;
    o.zpmin = 3.4028235e38;
    ok();
    PITCOUPLING::SHOWOPTIONDIALOG(status);
    EXPECT_EQ(status, 0);
    // A dialog that cannot be created.
    TLV::refuseDialogs(true);
    PITCOUPLING::SHOWOPTIONDIALOG(status);
    TLV::refuseDialogs(false);
    EXPECT_EQ(status, 1);
}

// The note in the installation's language.
TEST_F(PitCoupling, PointsWithoutValuesGetTheNoteAndNothingElse) {
    struct Case {
        int32_t language;
        const char* note;
        const char* notShown;
    };
    const Case cases[] = {{1, "Please interpolate the measuring points first!", "Bitte"},
                          {2, "Bitte f\xFChren Sie zun\xE4" "chst Interpolation der Messstellen aus!", "Please"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        INSTALL.language = c.language;
        screen_->boxes.clear();
        std::vector<double> x = {0.0, 1.0, 0.0};
        std::vector<double> y = {0.0, 0.0, 1.0};
        std::vector<float> z = {1.0f, 6e37f, 2.0f};
        std::vector<int32_t> t = {1, 2, 3};
        int32_t status = 5;
        TLV::measuredServices().createCoupling("proj1", "pit1", x, y, z, 3, t, 1, status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(boxSays(c.note));
        EXPECT_FALSE(boxShown(c.notShown));
    }
    INSTALL.language = 1;
}

}  // namespace
