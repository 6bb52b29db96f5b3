// The restart check: time units, restart labels, the saved dumps in the
// saved-run folder of "geosav", and the saved hydrographs that reach beyond
// the restart time.
#include <fstream>

#include "foundation/base/fixedtext.h"
#include "tests/support/input_fixture.h"
#include "foundation/register/model_time.h"

namespace {

namespace fs = std::filesystem;

// Holds the two inputs that TESTREST works from: the spool table, filled by entries, and the files
// of the saved-run folder, written by the other helpers. A test prepares both before it calls
// TESTREST and then judges status, console output and traceback.
class RestartTest : public InputFixture {
  protected:
    // The spool table: a time-unit entry and the restart entry.
    void entries(const std::string& unit, const std::string& date, double value) {
        // The restart entry takes both a date and a value. Calendar tests pass the date with a
        // value of 0, the others an empty date and the time in the given unit.
        resetSpool();
        SpoolEntry& u = SPOOL_TABLE[1];
        u.keyword = FIXEDTEXT::fit("#zeitei", 15);
        u.unit = FIXEDTEXT::fit(unit, 10);
        SpoolEntry& r = SPOOL_TABLE[2];
        r.keyword = FIXEDTEXT::fit("#restart", 15);
        r.date = FIXEDTEXT::fit(date, 10);
        r.value = value;
        // The entries count from 1 and SPOOL_COUNT includes the closing #eof, so a further entry
        // means moving #eof down and raising the count.
        SPOOL_TABLE[3].keyword = FIXEDTEXT::fit("#eof", 15);
        SPOOL_COUNT = 3;
    }
    // One byte is enough: the check accepts such a file as a saved dump, so these tests depend on
    // its name and folder, not on an array in it.
    void dump(const std::string& name) const {
        fs::create_directories(saved(""));
        std::ofstream(saved(name)) << "x";
    }
    // Writes the bare memory of the values, without record marks or a length, so the file size is
    // exactly the number of values times their size.
    template <typename T>
    void words(const std::string& name, const std::vector<T>& values) const {
        fs::create_directories(saved(""));
        std::ofstream out(saved(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(values.data()),
                  static_cast<std::streamsize>(values.size() * sizeof(T)));
    }
    // Saved hydrographs with the given number of times.
    void hydrographHeader(int32_t times, size_t words18 = 18) const {
        // Only the fourth word is set; the others stay zero. A shorter header must therefore keep
        // at least four words.
        std::vector<int32_t> header(words18, 0);
        header[3] = times;
        words("gangline.inf", header);
    }
};

TEST(RestartLabel, FromTheRestartTime) {
    struct Case {
        int32_t unit;
        const char* date;
        double value;
        const char* label;
    };
    // Outside the calendar unit 6 the value is rounded to a whole number, halves away from zero:
    // 100.5 gives 101 and -2.5 gives -3. With unit 6 the date is turned to year, month, point, day
    // and the value is ignored, as the 7 shows; an empty date gives an empty label.
    const Case cases[] = {
        {4, "", 100.5, "101"},
        {4, "", 100.4, "100"},
        {1, "", -2.5, "-3"},
        {6, "15.03.2010", 0, "201003.15"},
        {6, "01.01.2000", 7, "200001.01"},
        {6, "", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(restartLabel(c.unit, c.date, c.value), c.label) << c.date << c.value;
}

TEST(RestartLabel, TimeUnitOfAUnitText) {
    struct Case {
        const char* text;
        int32_t unit;
    };
    // The text "hd" shows that the first letter does not simply decide: it gives days, 4, not
    // hours, 3. Blank or unknown text gives 0.
    const Case cases[] = {
        // letters
        {"s", 1}, {"min", 2}, {"h", 3}, {"d", 4}, {"a", 5}, {"k", 6}, {"c", 6}, {"", 0}, {"x", 0}, {"hd", 4},
        // unit words mean their unit, whatever letters they hold
        {"sec", 1}, {"Seconds", 1}, {"Sekunden", 1}, {"minutes", 2}, {"Minuten", 2}, {"hours", 3}, {"Stunden", 3},
        {"days", 4}, {"Tage", 4}, {" d ", 4}, {"years", 5}, {"Jahre", 5}, {"calendar", 6}, {"Kalender", 6}};
    for (const Case& c : cases) EXPECT_EQ(timeUnitOfText(c.text, 10), c.unit) << c.text;
    // Cut to the control data set's six characters, the words still count.
    EXPECT_EQ(timeUnitOfText("Sekunden", 6), 1);
    // Six characters leave "Stunde", which holds a d but must still mean hours and not days.
    EXPECT_EQ(timeUnitOfText("Stunden", 6), 3);
    EXPECT_EQ(timeUnitOfText("Kalender", 6), 6);
    // The control data set looks at the first six characters only.
    EXPECT_EQ(timeUnitOfText("      d", 6), 0);
}

TEST_F(RestartTest, SavedDumpsOfTheRestartTime) {
    struct Case {
        const char* what;
        std::vector<std::string> dumps;
        int32_t status;
        const char* missing;
    };
    // The time 100.5 gives the label 101. Heads need h_101, while the topology may come from to101
    // or from the file without a label; if neither is there, the message names to101.
    const Case cases[] = {
        {"heads and topology of the time", {"h_101", "to101"}, 0, ""},
        {"heads and the fixed topology", {"h_101", "topology"}, 0, ""},
        {"no heads", {"to101"}, 4, "h_101"},
        {"no topology", {"h_101"}, 4, "to101"},
    };
    for (const Case& c : cases) {
        // Dumps of the case before would otherwise satisfy this one; dump creates the folder
        // again.
        fs::remove_all(saved(""));
        ERRORLOGMOD::reset();
        console_.clear();
        for (const auto& d : c.dumps) dump(d);
        entries("d", "", 100.5);
        int32_t status = 0;
        TESTREST(status);
        EXPECT_EQ(status, c.status) << c.what << output();
        EXPECT_EQ(MODEL_TIME.timeUnit, 4) << c.what;
        if (c.status == 0) {
            // Without saved hydrographs the restart is incomplete but goes on.
            EXPECT_NE(output().find("Restart is incomplete: File missing or file is incorrect."),
                      std::string::npos);
        } else {
            EXPECT_NE(output().find("Restart is impossible: File with pathname"), std::string::npos)
                << c.what;
            // The blank after the name makes sure that the reported path ends there.
            EXPECT_NE(output().find("save/" + std::string(c.missing) + " "), std::string::npos)
                << c.what << output();
            EXPECT_EQ(traceback(), "TESTREST|") << c.what;
        }
    }
}

TEST_F(RestartTest, DumpsAreLookedForInTheSavedRunFolderOfGeosav) {
    // The saved run lies elsewhere than below the working folder: the check
    // finds the dumps where the restart load reads them.
    const fs::path elsewhere = root_.path() / "runs";
    {
        // Binary mode keeps the written line ends \r\n as they are on every platform.
        std::ofstream f(project_ / "filname", std::ios::binary);
        f << "geodbs   " << (project_ / "data").string() << "\r\ngeosav   " << (elsewhere / "save").string()
          << "\r\nmemory   64\r\n";
    }
    resetFilename();
    fs::create_directories(elsewhere / "save");
    std::ofstream(elsewhere / "save" / "h_5") << "x";
    std::ofstream(elsewhere / "save" / "to5") << "x";
    dump("h_7");  // a dump below the working folder does not count
    entries("h", "", 5);
    int32_t status = 0;
    TESTREST(status);
    EXPECT_EQ(status, 0) << output();
    std::string folder;
    SAVEDRUNFOLDER(folder, status);
    EXPECT_EQ(folder, (elsewhere / "save").string());

    // The only h_7 lies below the working folder, so this restart must fail although the one at 5
    // passed.
    entries("h", "", 7);
    TESTREST(status);
    EXPECT_GT(status, 0);
    // A path of up to 64 characters is compared whole, a longer one only by its start.
    EXPECT_NE(output().find((elsewhere / "save" / "h_7").string().substr(0, 64)), std::string::npos)
        << output();
}

TEST_F(RestartTest, UnknownTimeUnitWarnsAndTakesSeconds) {
    dump("h_30");
    dump("topology");
    // The unit falls back to seconds, so 30 is rounded as a plain number and the label still
    // matches h_30.
    entries("xyz", "", 30);
    int32_t status = 0;
    TESTREST(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(MODEL_TIME.timeUnit, 1);
    EXPECT_EQ(inputWarningCount(), 1);
    EXPECT_NE(output().find("Incorrect values were found."), std::string::npos);
    EXPECT_NE(output().find("Record: "), std::string::npos);
}

TEST_F(RestartTest, HydrographsBeyondTheRestartTime) {
    struct Case {
        const char* what;
        double restart;
        std::string answers;
        bool pest;
        int32_t status;
        bool asked;
        bool consent;
    };
    // The restart is in days, the stored times are in seconds. Day 1 is 86400, so the stored
    // 172800 lies beyond it and two questions follow; both need a y before truncation is allowed.
    // Day 2 equals 172800, which does not count as beyond. A PEST run neither asks nor sets the
    // truncation flag.
    const Case cases[] = {
        {"a stored time after the restart, declined", 1, "n\n", false, 4, true, false},
        {"declined at the second question", 1, "y\nn\n", false, 4, true, false},
        {"agreed twice", 1, "y\ny\n", false, 0, true, true},
        {"no stored time after the restart", 2, "", false, 0, false, false},
        {"PEST model run", 1, "", true, 0, false, false},
    };
    // Both restart times of the table need their own heads; the topology without a label serves
    // both.
    dump("h_1");
    dump("h_2");
    dump("topology");
    hydrographHeader(3);
    words("gangline.tim", std::vector<float>{0.0f, 86400.0f, 172800.0f});
    for (const Case& c : cases) {
        // Output left from an earlier case would still hold the question and break the cases that
        // must not ask.
        ERRORLOGMOD::reset();
        console_.clear();
        console_.feed(c.answers);
        RUN.pestMode = c.pest;
        // The consent of the case "agreed twice" would otherwise carry over into the later cases,
        // which expect false.
        RUN.hydrographTruncation = false;
        entries("d", "", c.restart);
        int32_t status = 0;
        TESTREST(status);
        EXPECT_EQ(status, c.status) << c.what << output();
        EXPECT_EQ(output().find("Continue (y/N) ?") != std::string::npos, c.asked) << c.what;
        EXPECT_EQ(RUN.hydrographTruncation, c.consent) << c.what;
        if (c.status > 0) {
            EXPECT_NE(output().find("User abort to secure the saved hydrographs"), std::string::npos)
                << c.what;
            EXPECT_EQ(traceback(), "TESTREST|") << c.what;
        }
    }
}

TEST_F(RestartTest, CalendarHydrographsAndDamagedFiles) {
    dump("h_200001.01");
    dump("to200001.01");
    // Stored dates 31.12.1999 and 02.01.2000, 12 characters each.
    std::vector<int32_t> packed(6, 0);
    // Twelve characters fill three words of four, so each date is padded with two blanks and the
    // second one starts at word 3.
    MOVCTI("31.12.1999  ", std::span<int32_t>(packed).first(3), 12);
    MOVCTI("02.01.2000  ", std::span<int32_t>(packed).subspan(3, 3), 12);
    hydrographHeader(2, 10);  // the shorter header of an older run
    words("gangline.tim", packed);
    // The label becomes 200001.01, matching the two dumps above. Of the stored dates only
    // 02.01.2000 lies after the restart, which is enough to raise the question.
    entries("k", "01.01.2000", 0);
    console_.feed("n\n");
    int32_t status = 0;
    TESTREST(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Continue (y/N) ?"), std::string::npos);

    // The times file is missing, or shorter than its header says.
    struct Case {
        const char* what;
        bool remove;
    };
    // Header, dumps and spool entries stay as set above; only the times file changes. The header
    // still announces two dates, six words, while the short file holds three, a single date.
    for (const Case& c : {Case{"missing", true}, Case{"short", false}}) {
        ERRORLOGMOD::reset();
        console_.clear();
        if (c.remove) {
            fs::remove(saved("gangline.tim"));
        } else {
            words("gangline.tim", std::vector<int32_t>(3, 0));
        }
        TESTREST(status);
        EXPECT_GT(status, 0) << c.what;
        EXPECT_NE(output().find("I/O-error:"), std::string::npos) << c.what;
        // The message must name the times file, since the header file beside it is intact.
        EXPECT_NE(output().find("gangline.tim"), std::string::npos) << c.what;
        EXPECT_EQ(traceback(), "TESTREST|") << c.what;
    }
}

}  // namespace
