// Input the engine must refuse: each case damages one table of a copy of
// the bundled example project (or of the whole-run case "transport-column"
// for the transport settings) the way a user's mistake would (a date that
// does not exist, a value no aquifer has, a keyword given twice, a header
// that shifts every record), runs the built engine on it as `make example`
// does, and checks that the run ends by itself with the catalog message and
// a non-zero exit status, never with "Successful run", and that no file of
// the project was changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "damaged_run.h"
#include "example/example_project.h"
#include "project_damage.h"

namespace fs = std::filesystem;

namespace {

using damaged::cellRecord;
using damaged::columnTable;
using damaged::DamagedRun;
using damaged::runDamaged;
using damaged::setCell;
using damaged::setColumnRow;
using damaged::setKeywordField;
using damaged::table;

struct RefusedCase {
    const char* name;
    std::function<void(const fs::path& project)> damage;
    const char* message;  // the head line of the catalog message, "Message 3042 in INPUT"
    // Refused by the input phase (else by the run phase, before its first
    // step, once the model is built).
    bool beforeTheBuild = true;
    // The project damaged: the example, or the case "transport-column".
    const char* source = EXAMPLE_PROJECT;
    // The message is in the protocol too (a refusal before the protocol
    // opens, the run's lock, is on the console alone).
    bool inProtocol = true;
};

const char* const kColumn = TRANSPORT_COLUMN_CASE;

const RefusedCase kCases[] = {
    // Run times.
    // An end before the start is refused as soon as both are read, before
    // the lists of times; an end on the start by the run.
    {"EndBeforeBegin", [](const fs::path& p) { setKeywordField(p, "#end", "DATUM", "20181231"); },
     "Message 3042 in INPUT", true},
    {"EndOnBegin", [](const fs::path& p) { setKeywordField(p, "#end", "DATUM", "20190101"); },
     "Message 3042 in INPUT", false},
    // A run in calendar time whose start is switched off: its times count
    // from no date.
    {"CalendarRunWithoutItsStart", [](const fs::path& p) { setKeywordField(p, "#beginn", "JNR", "n"); },
     "Message 3081 in INPUT"},
    // Dates that do not exist or are blank, where an output or a value
    // hangs on them.
    {"ImpossibleDateInResultMask",
     [](const fs::path& p) { damage::setField(table(p, "examrmas.dbf"), 2, "DATUM", "20200231"); },
     "Message  400 in INPUT"},
    {"BlankDateInResultMask", [](const fs::path& p) { damage::setField(table(p, "examrmas.dbf"), 3, "DATUM", ""); },
     "Message  400 in INPUT"},
    {"ImpossibleDateInSaveMask",
     [](const fs::path& p) { damage::setField(table(p, "examsmas.dbf"), 4, "DATUM", "20201399"); },
     "Message  400 in INPUT"},
    {"ImpossibleDateInReadings",
     [](const fs::path& p) { damage::setField(table(p, "exampebe.dbf"), 2, "DATUM", "20200231"); },
     "Message  400 in INPUT"},
    {"ImpossibleDateInBoundaryValues",
     [](const fs::path& p) { damage::setField(table(p, "examrabe.dbf"), 5, "DATUM", "20190230"); },
     "Message  400 in INPUT"},
    {"BlankDateInBoundaryValues", [](const fs::path& p) { damage::setField(table(p, "examrabe.dbf"), 5, "DATUM", ""); },
     "Message  400 in INPUT"},
    // Values that no aquifer has.
    {"InitialHeadOf1e30", [](const fs::path& p) { setCell(p, 30, 30, 1, "HAN", "1.0E+30"); },
     "Message 3040 in INPUT"},
    {"NoValueMarkAsInitialHead", [](const fs::path& p) { setCell(p, 30, 30, 3, "HAN", "-1.0E38"); },
     "Message 3040 in INPUT"},
    {"RechargeOf1e30", [](const fs::path& p) { setCell(p, 10, 10, 1, "GWR", "1.E+30"); }, "Message 3040 in INPUT"},
    {"BoundaryValueOf1e38", [](const fs::path& p) { damage::setField(table(p, "examrabe.dbf"), 3, "RANDWERT", "1.0E+38"); },
     "Message 3040 in INPUT"},
    // A time of the boundary values that no time of the run can hold (1e38
    // days): its value would be interpolated to infinity.
    {"BoundaryTimeOf1e38Days",
     [](const fs::path& p) { damage::setField(columnTable(p, "demorabe.dbf"), 2, "ZEIT", "1.0E+38"); },
     "Message 3040 in INPUT", true, kColumn},
    {"PorosityAboveOne", [](const fs::path& p) { setCell(p, 5, 5, 1, "NE", "1.50"); }, "Message 3040 in INPUT"},
    {"NegativePorosity", [](const fs::path& p) { setCell(p, 5, 5, 3, "NS", "-0.1"); }, "Message 3040 in INPUT"},
    {"NegativeStorage", [](const fs::path& p) { setCell(p, 5, 5, 2, "S0", "-1.0"); }, "Message 3040 in INPUT"},
    // Run settings out of their range: a power of ten beyond single
    // precision in its own field, a value beyond the setting's range.
    {"InfiniteAccuracy", [](const fs::path& p) { setKeywordField(p, "#epsg", "EXP", "999"); },
     "Message 3040 in INPUT"},
    {"ZeroAccuracy", [](const fs::path& p) { setKeywordField(p, "#epsg", "REAL", "0"); }, "Message 3040 in INPUT"},
    {"NoIterations", [](const fs::path& p) { setKeywordField(p, "#iterat", "INTEGER", "0"); },
     "Message  525 in INPUT"},
    {"NegativeTimeStep", [](const fs::path& p) { setKeywordField(p, "#dtmax", "REAL", "-30"); },
     "Message  525 in INPUT"},
    {"UnknownSwitchLetter", [](const fs::path& p) { setKeywordField(p, "#lokale", "JNR", "x"); },
     "Message  525 in INPUT"},
    // A keyword that the control data set's class table knows and no part
    // of the engine takes: the row would change nothing.
    {"KeywordTakenByNoPart", [](const fs::path& p) { setKeywordField(p, "#couran", "KEYWORD", "#dreiec"); },
     "Message  110 in INPUT"},
    // A keyword given twice (here through its English twin) with another
    // value: the later row would win silently.
    {"KeywordTwiceWithDifferentValues", [](const fs::path& p) { setKeywordField(p, "#save", "KEYWORD", "#begin"); },
     "Message 3041 in INPUT"},
    // The grid.
    {"TwoMagnifiersWithOneCode",
     [](const fs::path& p) {
         damage::setField(table(p, "examlupe.dbf"), 2, "COM", "");
         damage::setField(table(p, "examlupe.dbf"), 2, "KZ", "1");
     },
     "Message   60 in INPUT"},
    {"OverlappingMagnifiers",
     [](const fs::path& p) {
         const fs::path t = table(p, "examlupe.dbf");
         damage::setField(t, 2, "COM", "");
         damage::setField(t, 2, "KZ", "2");
         for (const char* f : {"I1", "J1"}) damage::setField(t, 2, f, "30");
         for (const char* f : {"I2", "J2"}) damage::setField(t, 2, f, "40");
     },
     "Message 3043 in INPUT"},
    {"CellGivenTwice", [](const fs::path& p) { setCell(p, 7, 7, 2, "MG", "1"); }, "Message  532 in INPUT"},
    {"CellMissing", [](const fs::path& p) { setCell(p, 7, 7, 2, "IS", "61"); }, "Message 3045 in INPUT"},
    {"GridLinesThatDoNotIncrease", [](const fs::path& p) { setCell(p, 3, 1, 1, "X", "4590050.00"); },
     "Message  561 in INPUT"},
    {"GridCoordinateOf1e38", [](const fs::path& p) { setCell(p, 1, 1, 1, "X", "1.000E+38"); },
     "Message 3040 in INPUT"},
    // A contour job's file name that leaves the folder the maps go to:
    // above the project, absolute, or through a link out of it.
    // Masks that name nothing: a boundary graph of no name or of a column
    // beyond the grid's 60, a hydrograph table row of no name, an
    // observation graph of no name.
    {"GraphMaskWithoutAName", [](const fs::path& p) { damage::setField(table(p, "examgmas.dbf"), 5, "NAME", ""); },
     "Message  540 in INPUT"},
    {"GraphMaskColumnBeyondTheGrid", [](const fs::path& p) { damage::setField(table(p, "examgmas.dbf"), 5, "IS", "61"); },
     "Message 3040 in INPUT"},
    {"HydrographTableMaskWithoutAName",
     [](const fs::path& p) { damage::setField(table(p, "examamas.dbf"), 2, "NAME", ""); }, "Message  540 in INPUT"},
    {"HydrographTableMaskLayerBeyondTheGrid",
     [](const fs::path& p) { damage::setField(table(p, "examamas.dbf"), 2, "MG", "4"); }, "Message 3040 in INPUT"},
    {"ObservationGraphWithoutAName", [](const fs::path& p) { damage::setField(table(p, "exammmas.dbf"), 2, "NAME", ""); },
     "Message  540 in INPUT"},
    // A path-line start on a day that does not exist.
    {"ImpossibleDateOfAPathLineStart",
     [](const fs::path& p) { damage::setField(table(p, "examstro.dbf"), 2, "DATUM", "20200231"); },
     "Message  400 in INPUT"},
    // Output times out of order.
    // A date of the output times before the one before it: named by its
    // dates, as the run reads them.
    {"OutputTimesOutOfOrder", [](const fs::path& p) { damage::setField(table(p, "examzeit.dbf"), 1, "DATUM2", "20191201"); },
     "Message 3671 in INPUT"},
    // Contour jobs that draw nothing anyone could mean: a layer beyond the
    // model's three, levels upside down or a million of them, a window
    // whose minimum lies above its maximum.
    {"ContourLayerBeyondTheModel", [](const fs::path& p) { damage::setField(table(p, "examimas.dbf"), 1, "MGWL", "999"); },
     "Message 3040 in INPUT"},
    {"ContourLevelsUpsideDown",
     [](const fs::path& p) {
         damage::setField(table(p, "examimas.dbf"), 1, "HMIN", "99.90");
         damage::setField(table(p, "examimas.dbf"), 1, "HMAX", "96.10");
     },
     "Message 3040 in INPUT"},
    {"ContourStepOfMillionsOfLevels", [](const fs::path& p) { damage::setField(table(p, "examimas.dbf"), 1, "DH", "0.000001"); },
     "Message 3040 in INPUT"},
    {"ContourWindowUpsideDown",
     [](const fs::path& p) {
         damage::setField(table(p, "examimas.dbf"), 1, "XMIN", "4592000.00");
         damage::setField(table(p, "examimas.dbf"), 1, "XMAX", "4590000.00");
     },
     "Message 3040 in INPUT"},
    // A window of a centimetre: the map's window is held in single
    // precision, which has no centimetres at these coordinates; the tool
    // box's map series refuses the row alike.
    {"ContourWindowOfACentimetre",
     [](const fs::path& p) {
         damage::setField(table(p, "examimas.dbf"), 1, "XMIN", "4590000.00");
         damage::setField(table(p, "examimas.dbf"), 1, "XMAX", "4590000.01");
     },
     "Message 3040 in INPUT"},
    {"ContourFileAboveTheProject",
     [](const fs::path& p) { damage::setField(table(p, "examimas.dbf"), 1, "FNAME", "../../../escaped"); },
     "Message 3049 in INPUT"},
    {"ContourFileAbsolute",
     [](const fs::path& p) { damage::setField(table(p, "examimas.dbf"), 1, "FNAME", "/tmp/veldra_escaped"); },
     "Message 3049 in INPUT"},
    {"ContourFileThroughALinkOutOfTheProject",
     [](const fs::path& p) {
         // The maps go to the folder isoline of the output folder "."
         // (the logical name's "result" is cut).
         fs::create_directories(p / "isoline");
         fs::create_directory_symlink(p.parent_path(), p / "isoline" / "away");
         damage::setField(table(p, "examimas.dbf"), 1, "FNAME", "away/escaped");
     },
     "Message 3049 in INPUT"},
    // A file name with a control character (a tab, an escape), which no
    // map's name can hold.
    {"ContourFileWithATab",
     [](const fs::path& p) { damage::setField(table(p, "examimas.dbf"), 1, "FNAME", "head\tmap"); },
     "Message 3057 in INPUT"},
    {"ContourFileWithAnEscape",
     [](const fs::path& p) { damage::setField(table(p, "examimas.dbf"), 1, "FNAME", "\x1b[2Jmap"); },
     "Message 3057 in INPUT"},
    // Transport and random-walk settings that no model means: the tracer row
    // of the column becomes the setting.
    {"NegativeDiffusion", [](const fs::path& p) { setColumnRow(p, "#tracer", {{"KEYWORD", "#diffus"}, {"REAL", "-1.0E-09"}}); },
     "Message 3040 in INPUT", true, kColumn},
    {"DiffusionOf1e38", [](const fs::path& p) { setColumnRow(p, "#tracer", {{"KEYWORD", "#diffus"}, {"REAL", "1.0E+38"}}); },
     "Message 3040 in INPUT", true, kColumn},
    {"DispersivityOf1e38", [](const fs::path& p) { setColumnRow(p, "#disper", {{"REAL", "1.0E+38"}}); },
     "Message 3040 in INPUT", true, kColumn},
    {"NegativeRetardation", [](const fs::path& p) { setColumnRow(p, "#retard", {{"REAL", "-2"}}); },
     "Message 3040 in INPUT", true, kColumn},
    {"NegativeDecayRate", [](const fs::path& p) { setColumnRow(p, "#tracer", {{"KEYWORD", "#lambda"}, {"REAL", "-1.0E-06"}}); },
     "Message 3040 in INPUT", true, kColumn},
    {"TransportSubStepFarBelowASecond",
     [](const fs::path& p) { setColumnRow(p, "#tracer", {{"KEYWORD", "#dtimig"}, {"REAL", "1.0E-30"}}); },
     "Message 3040 in INPUT", true, kColumn},
    {"NegativeParticleCount",
     [](const fs::path& p) { setColumnRow(p, "#migrat", {{"KEYWORD", "#random"}, {"INTEGER", "-5"}}); },
     "Message 3040 in INPUT", true, kColumn},
    {"NegativeParticleMass",
     [](const fs::path& p) { setColumnRow(p, "#migrat", {{"KEYWORD", "#random"}, {"INTEGER", "1"}, {"REAL", "-1"}}); },
     "Message 3040 in INPUT", true, kColumn},
    // A concentration of the boundary values that no water carries, where
    // the value beside it is checked.
    {"BoundaryConcentrationOf1e99",
     [](const fs::path& p) {
         damage::setField(columnTable(p, "demorabe.dbf"), 1, "MIG1", "1.0");
         damage::setField(columnTable(p, "demorabe.dbf"), 1, "MIG1E", "99");
     },
     "Message 3040 in INPUT", true, kColumn},
    {"NegativeBoundaryConcentration",
     [](const fs::path& p) { damage::setField(columnTable(p, "demorabe.dbf"), 1, "MIG1", "-1.0"); },
     "Message 3040 in INPUT", true, kColumn},
    // Settings a model cannot mean: a retardation factor below 1, the
    // upwind switch given a number, a steady run whose end lies before its
    // begin.
    {"RetardationBelowOne", [](const fs::path& p) { setColumnRow(p, "#retard", {{"REAL", "1.0E-30"}}); },
     "Message 3040 in INPUT", true, kColumn},
    {"UpwindOf99",
     [](const fs::path& p) { setColumnRow(p, "#tracer", {{"KEYWORD", "#upwind"}, {"INTEGER", "99"}}); },
     "Message 3040 in INPUT", true, kColumn},
    {"SteadyRunEndingBeforeItsBegin", [](const fs::path& p) { setColumnRow(p, "#ende", {{"REAL", "-40"}}); },
     "Message 3042 in INPUT", true, kColumn},
    // An end that no time of the run can hold (1e38 days).
    {"EndOf1e38Days", [](const fs::path& p) { setColumnRow(p, "#ende", {{"REAL", "1.0E+38"}}); },
     "Message 3040 in INPUT", true, kColumn},
    // A contour job of no layer and no theme draws a map of no values.
    {"ContourLayerZeroWithThemeZero",
     [](const fs::path& p) { damage::setField(table(p, "examimas.dbf"), 1, "MGWL", "0"); },
     "Message 3040 in INPUT"},
    {"ContourLevelsOf1e30",
     [](const fs::path& p) {
         damage::setField(table(p, "examimas.dbf"), 1, "HMIN", "-1.0E+30");
         damage::setField(table(p, "examimas.dbf"), 1, "HMAX", "1.00E+30");
     },
     "Message 3040 in INPUT"},
    // Reading weights that the identification's observation lines would
    // write as 0.000 or as asterisks.
    {"ReadingWeightThatWritesAsZero",
     [](const fs::path& p) { damage::setField(table(p, "exampebe.dbf"), 1, "WICHTUNG", "1E-04"); },
     "Message 3040 in INPUT"},
    {"ReadingWeightBeyondItsColumns",
     [](const fs::path& p) { damage::setField(table(p, "exampebe.dbf"), 1, "WICHTUNG", "5000"); },
     "Message 3040 in INPUT"},
    // The run's lock hard-linked to a file of the project: its bytes would
    // become the process number.
    {"LockHardLinkedToTheControlTable",
     [](const fs::path& p) { fs::create_hard_link(table(p, "example.dbf"), p / "veldra.lock"); },
     "Message  130 in VELDRA", true, EXAMPLE_PROJECT, false},
    // The dBase layer: a header length that does not fit the field list, a
    // deletion flag that is neither blank nor "*", a missing terminator.
    {"ControlDataSetHeaderOneByteShort",
     [](const fs::path& p) {
         const fs::path t = table(p, "example.dbf");
         damage::setHeaderLength(t, damage::layoutOf(damage::readFile(t)).headerLength - 1);
     },
     "Message   25 in DBOPEN"},
    {"ParameterTableHeaderOneByteLong",
     [](const fs::path& p) {
         const fs::path t = table(p, "exampar0.dbf");
         damage::setHeaderLength(t, damage::layoutOf(damage::readFile(t)).headerLength + 1);
     },
     "Message   25 in DBOPEN"},
    {"HeaderTerminatorMissing",
     [](const fs::path& p) {
         const fs::path t = table(p, "examzeit.dbf");
         damage::setByte(t, damage::layoutOf(damage::readFile(t)).headerLength - 1, ' ');
     },
     "Message   25 in DBOPEN"},
    // Two bytes inserted into the first record of the contour jobs: every
    // record after it moves by two, which would make file names of blanks
    // and bytes of the next record.
    {"ContourJobRecordLongerThanItsHeaderSays",
     [](const fs::path& p) {
         const fs::path t = table(p, "examimas.dbf");
         std::string bytes = damage::readFile(t);
         bytes.insert(damage::layoutOf(bytes).headerLength + 5, "77");
         damage::writeFile(t, bytes);
     },
     "Message   30 in DBOPEN"},
    {"ForeignDeletionFlag", [](const fs::path& p) { damage::setDeletionFlag(table(p, "examrabe.dbf"), 7, '1'); },
     "Message   75 in DBOPEN"},
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

// Nothing was written beside the project.
void nothingBesideTheProject(const DamagedRun& r) {
    for (const auto& item : fs::directory_iterator(r.work))
        EXPECT_TRUE(item.path() == r.project || item.path() == r.console) << item.path() << " was written";
}

class RefusedInputTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedInputTest, EndsWithItsMessageAndLeavesTheProjectAsItWas) {
    const RefusedCase& c = GetParam();
    DamagedRun r;
    ASSERT_NO_THROW(r = runDamaged("refused", c.name, c.source, c.damage));
    ASSERT_GE(r.status, 0) << r.error;
    EXPECT_EQ(r.status, 1);
    const fs::path& project = r.project;
    const std::string& output = r.output;
    const size_t at = output.find(c.message);
    ASSERT_NE(at, std::string::npos) << "no \"" << c.message << "\" in the console output:\n" << output;
    EXPECT_NE(output.find("Error:", at), std::string::npos) << output;
    EXPECT_NE(output.find("Abnormal end of subprocessor VELDRA"), std::string::npos) << output;
    EXPECT_EQ(output.find("Successful run"), std::string::npos) << output;
    // Refused before the model is built, or else before the run's first
    // step.
    if (c.beforeTheBuild) {
        EXPECT_EQ(output.find(": SUBBLD "), std::string::npos) << output;
    }
    EXPECT_EQ(output.find(": GEOFIL "), std::string::npos) << output;
    if (c.inProtocol) {
        EXPECT_NE(damage::readFile(project / "protokol.txt").find(c.message), std::string::npos);
    }

    for (const auto& [file, bytes] : r.before) {
        if (file == "protokol.txt") continue;
        ASSERT_TRUE(fs::exists(project / file)) << file << " is gone";
        EXPECT_TRUE(damage::readFile(project / file) == bytes) << file << " was changed";
    }
    nothingBesideTheProject(r);
    EXPECT_FALSE(fs::exists("/tmp/veldra_escaped.lin"));
    fs::remove_all(r.work);
}

INSTANTIATE_TEST_SUITE_P(Example, RefusedInputTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// An end of the run refused for its date: the run has no end to hold the
// times of its tables against, and says nothing of them (not "00.01.1900").
TEST(RefusedEnd, LeavesTheBoundaryTimesUnsaid) {
    const DamagedRun r = runDamaged("refused", "EndInMonth13", EXAMPLE_PROJECT,
                                    [](const fs::path& p) { setKeywordField(p, "#end", "DATUM", "20201332"); });
    ASSERT_GE(r.status, 0) << r.error;
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Message  400 in INPUT"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Message 3065 in INPUT"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("00.01.1900"), std::string::npos) << r.output;
    if (!::testing::Test::HasFailure()) fs::remove_all(r.work);
}

// Input that the run keeps, as its description says, but that does not do
// what it says: the run ends successfully and its protocol says what was
// not taken, naming the table, the row and the range.
struct WarnedCase {
    const char* name;
    std::function<void(const fs::path& project)> damage;
    std::vector<const char*> messages;  // head lines, each in the protocol
    const char* source = EXAMPLE_PROJECT;
    // Further texts the protocol holds (the rows and times a message names),
    // from the project before the damage.
    std::function<std::vector<std::string>(const fs::path& project)> texts = {};
    std::vector<std::string> unsaid = {};  // texts the protocol must not hold
};

// The column's inflow given over time: its boundary node time-dependent,
// its values in two rows (-5 and 50 days, the head and concentration
// unchanged) before the outflow's and the concentration's rows.
void inflowOverTime(const fs::path& project) {
    damage::setField(columnTable(project, "demorast.dbf"), 1, "ZEIT", "t");
    const std::vector<EXAMPLEPROJECT::Field> fields = {
        {"NAME", 'C', 12, 0},    {"LUPE", 'C', 1, 0},  {"IS", 'N', 4, 0},    {"JZ", 'N', 4, 0},
        {"MG", 'N', 3, 0},       {"ZEIT", 'N', 10, 2}, {"NB", 'N', 3, 0},    {"HZ", 'C', 1, 0},
        {"RANDWERT", 'N', 12, 4}, {"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 4, 0}, {"COM", 'C', 20, 0}};
    if (!EXAMPLEPROJECT::writeTable(columnTable(project, "demorabe.dbf"), fields,
                                    {{"inf", "", "1", "1", "1", "-5", "", "", "50.0", "1.0", "0", ""},
                                     {"inf", "", "1", "1", "1", "50", "", "", "50.0", "1.0", "0", ""},
                                     {"out", "", "480", "1", "1", "0", "", "", "46.5278", "0.0", "0", ""},
                                     {"con", "", "1", "1", "1", "0", "", "", "0.0", "1.0", "0", "rate 0"}}))
        throw std::runtime_error("no boundary values");
}

// The row of the boundary values that holds the comment.
uint32_t boundaryRow(const fs::path& project, const std::string& comment) {
    const uint32_t r = damage::findRecord(table(project, "examrabe.dbf"), "COM", comment);
    if (r == 0) throw std::runtime_error("no boundary row " + comment);
    return r;
}

// A number as a catalog message shows it in a field of six.
std::string field6(uint32_t n) {
    std::string text = std::to_string(n);
    return std::string(text.size() < 6 ? 6 - text.size() : 0, ' ') + text;
}

const WarnedCase kWarnedCases[] = {
    // A contour window of XMAX 531 m with its XMIN left blank (0): the
    // window x 0 to 531 m lies beside the model, x 4,590,000 m to
    // 4,596,000 m (60 columns of 100 m); the map is drawn and the window
    // said, with the model's extent.
    {"ContourWindowBesideTheModel",
     [](const fs::path& p) { damage::setField(table(p, "examimas.dbf"), 1, "XMAX", "531.00"); },
     {"Message  210 in GEOISOL"},
     EXAMPLE_PROJECT,
     [](const fs::path&) {
         return std::vector<std::string>{"window x  0.00000E+00 to  5.31000E+02,", "model x  4.59000E+06 to",
                                         " 4.59600E+06, y", "h20200701_m01"};
     }},
    // Result-mask rows before the start, a time given twice, an output
    // time after the end, an observation well whose column lies beyond the
    // grid's 60: none of them makes output, and each is said.
    {"TimesAndCellsThatMakeNoOutput",
     [](const fs::path& p) {
         damage::setField(table(p, "examrmas.dbf"), 1, "DATUM", "20180601");
         damage::setField(table(p, "examrmas.dbf"), 2, "DATUM", "20201231");
         damage::setField(table(p, "examzeit.dbf"), 3, "DATUM3", "20210301");
         damage::setField(table(p, "exampest.dbf"), 1, "IS", "61");
     },
     {"Message 3061 in INPUT", "Message 3062 in INPUT", "Message 3063 in INPUT", "Message 3064 in INPUT"},
     EXAMPLE_PROJECT,
     // The times as dates, as the project gives them.
     [](const fs::path&) {
         return std::vector<std::string>{"Row      1 of the result mask: its time 01.06.2018 lies",
                                         "outside the run, 01.01.2019 to 31.12.2020: the row makes",
                                         "the first 01.03.2021, the run 01.01.2019 to", "31.12.2020: they make no output."};
     },
     // The example's own window, the whole model, is said of no map.
     {"Message  210 in GEOISOL"}},
    // A component accuracy of 0 per cent, which the run takes as 1e-5.
    {"ComponentAccuracyOfZero",
     [](const fs::path& p) { setColumnRow(p, "#iterat", {{"KEYWORD", "#epsc"}, {"INTEGER", ""}, {"REAL", "0"}}); },
     {"Message 3060 in INPUT"}, kColumn},
    // The first rate of the wells ten days before the run's start of
    // 1.1.2019 and the river's last inflow ten days after its end of
    // 31.12.2020: the run interpolates between them and the next rows, and
    // says which boundary, how many rows, the first of them and the run.
    {"BoundaryTimesOutsideTheRun",
     [](const fs::path& p) {
         damage::setField(table(p, "examrabe.dbf"), boundaryRow(p, "base rate"), "DATUM", "20181222");
         const uint32_t last = boundaryRow(p, "no lateral inflow") - 1;
         damage::setField(table(p, "examrabe.dbf"), last, "DATUM", "20210110");
     },
     {"Message 3065 in INPUT"}, EXAMPLE_PROJECT,
     [](const fs::path& p) {
         return std::vector<std::string>{"Boundary brn", "Boundary fls", "row " + field6(boundaryRow(p, "base rate")),
                                         "row " + field6(boundaryRow(p, "no lateral inflow") - 1),
                                         "22.12.2018", "10.01.2021", "01.01.2019 to 31.12.2020"};
     }},
    // The column's steady flow carries its transport over 40 days: the
    // inflow given over time by two rows, 5 days before the start and 10
    // days after the end, lies outside the transport and is said as in a
    // transient run.
    {"BoundaryTimesOutsideASteadyRunWithTransport", [](const fs::path& p) { inflowOverTime(p); },
     {"Message 3065 in INPUT"}, kColumn,
     [](const fs::path&) {
         return std::vector<std::string>{"Boundary inf", "     2 rows of its series", "row      1", "its time -5"};
     }},
    // The inflow held constant by its one row, dated 10 days before the
    // start, none after it: the run takes its value over the whole
    // transport, and the row is said as one of a series would be.
    {"OneBoundaryTimeBeforeASteadyRunWithTransport",
     [](const fs::path& p) { damage::setField(columnTable(p, "demorabe.dbf"), 1, "ZEIT", "-10"); },
     {"Message 3065 in INPUT"}, kColumn,
     [](const fs::path&) {
         return std::vector<std::string>{"Boundary inf", "     1 rows of its series", "0          to 40",
                                         "row      1", "its time -10"};
     }},
    // The same column without its transport (one output time, its end):
    // the steady flow takes the value nearest its end, and the times say
    // nothing.
    {"BoundaryTimesOutsideASteadyRunWithoutTransport",
     [](const fs::path& p) {
         inflowOverTime(p);
         for (const char* keyword : {"#migrat", "#zeit", "#rmaske"}) setColumnRow(p, keyword, {{"JNR", "n"}});
     },
     {}, kColumn, {}, {"Message 3065 in INPUT"}},
    // And that constant row in the column without its transport: nothing
    // is said.
    {"OneBoundaryTimeBeforeASteadyRunWithoutTransport",
     [](const fs::path& p) {
         damage::setField(columnTable(p, "demorabe.dbf"), 1, "ZEIT", "-10");
         for (const char* keyword : {"#migrat", "#zeit", "#rmaske"}) setColumnRow(p, keyword, {{"JNR", "n"}});
     },
     {}, kColumn, {}, {"Message 3065 in INPUT"}},
    // An observation well in row 0, which no grid has, and one whose
    // column is left empty, which gives none: only the first is said.
    {"ObservationWellInRowZero",
     [](const fs::path& p) {
         damage::setField(table(p, "exampest.dbf"), 1, "IS", "");
         damage::setField(table(p, "exampest.dbf"), 2, "JZ", "0");
     },
     {"Message 3064 in INPUT"}, EXAMPLE_PROJECT,
     [](const fs::path&) {
         return std::vector<std::string>{"Row      2 of the observation wells, well GWM 2",
                                         "its column     15 or row      0 lies outside the grid"};
     },
     {"Row      1 of the observation wells"}},
    // The example as it is: every field of its tables is read, its codes
    // are those of their lists, its masks end at the run's end.
    {"TheExampleItself", [](const fs::path&) {}, {}, EXAMPLE_PROJECT, {},
     {"Message 3452 in INPUT", "Message 3453 in INPUT", "Message 3454 in INPUT"}},
    // A field whose name no reader of its table knows: the recharge of the
    // parameter table misspelt (the run has none), the storage power with
    // a letter of the code page. Each is named with the nearest name.
    {"RechargeFieldMisspelt", [](const fs::path& p) { damage::renameField(table(p, "exampar0.dbf"), "GWR", "ZZZ"); },
     {"Message 3452 in INPUT"}, EXAMPLE_PROJECT,
     [](const fs::path&) {
         return std::vector<std::string>{"Table exampar0.dbf, field ZZZ:", "its field ZZZ",
                                         "The nearest name they know is GWR"};
     }},
    {"StorageFieldWithACodePageLetter",
     [](const fs::path& p) { damage::renameField(table(p, "exampar0.dbf"), "S0EXP", "S0\xC9XP"); },
     {"Message 3452 in INPUT"}, EXAMPLE_PROJECT,
     [](const fs::path&) { return std::vector<std::string>{"Table exampar0.dbf, field S0", "is S0EXP"}; }},
    {"StorageFieldWithALowerCaseCodePageLetter",
     [](const fs::path& p) { damage::renameField(table(p, "exampar0.dbf"), "S0EXP", "S0\xE9XP"); },
     {"Message 3452 in INPUT"}, EXAMPLE_PROJECT,
     [](const fs::path&) { return std::vector<std::string>{"Table exampar0.dbf, field S0", "is S0EXP"}; }},
    // Codes outside their lists: a graph kind of 99 and of -1, a switch of
    // the tracer's curve of -1. Each names table, record, field and code;
    // the rows draw nothing by them.
    {"GraphKindsOutsideTheirList",
     [](const fs::path& p) {
         damage::setField(table(p, "exammmas.dbf"), 1, "TYP", "99");
         damage::setField(table(p, "exammmas.dbf"), 2, "MIG1", "-1");
         damage::setField(table(p, "examgmas.dbf"), 3, "TYP", "-1");
     },
     {"Message 3453 in INPUT"}, EXAMPLE_PROJECT,
     [](const fs::path&) {
         return std::vector<std::string>{"Table exammmas.dbf, record 1, field TYP:", "the code     99",
                                         "Table exammmas.dbf, record 2, field MIG1:", "the code     -1",
                                         "Table examgmas.dbf, record 3, field TYP:", "0, 1, 2"};
     }},
    // Times of masks and start points after the run's end of 31.12.2020:
    // a save, a contour map, a path line that never happen.
    {"MaskTimesAfterTheEnd",
     [](const fs::path& p) {
         damage::setField(table(p, "examsmas.dbf"), 2, "DATUM", "20210115");
         damage::setField(table(p, "examimas.dbf"), 1, "DATUM", "20210701");
         damage::setField(table(p, "examstro.dbf"), 3, "DATUM", "20210101");
     },
     {"Message 3454 in INPUT"}, EXAMPLE_PROJECT,
     [](const fs::path&) {
         return std::vector<std::string>{"Table examsmas.dbf, record 2, field DATUM:", "the time 15.01.2021",
                                         "Table examimas.dbf, record 1, field DATUM:", "the time 01.07.2021",
                                         "Table examstro.dbf, record 3, field DATUM:", "the time 01.01.2021",
                                         "of the run, 31.12.2020"};
     }},
    // A largest kf of 0.5 m/s, above the usual 0.11 and a value a model
    // may mean (a lake's cells): a number that decodes, said as outside the
    // usual range, never as one that cannot be decoded; the run takes it.
    {"KfLimitOutsideItsUsualRange",
     [](const fs::path& p) {
         setKeywordField(p, "#couran", "KEYWORD", "#kfmax");
         setKeywordField(p, "#kfmax", "REAL", "0.5");
     },
     {"Message 3660 in INPUT"}, EXAMPLE_PROJECT,
     [](const fs::path&) {
         return std::vector<std::string>{"Keyword #kfmax: the value  5.00000E-01 lies outside the",
                                         "the run takes it."};
     },
     {"Decode real is impossible"}},
    // The example without its transport: the concentrations of the values
    // table are fields that this run does not use, said so once for the
    // table, never as misspelt.
    {"TransportSwitchedOff", [](const fs::path& p) { setKeywordField(p, "#migrat", "JNR", "n"); }, {},
     EXAMPLE_PROJECT,
     [](const fs::path&) {
         return std::vector<std::string>{"Table examrabe.dbf:", "Message 3672 in INPUT",
                                         "2 fields of the table are not read, as this run does", "MIG1, MIG1E"};
     },
     {"Message 3452 in INPUT", "No reader of the table knows its field MIG1"}},
    // A row "#contou" in place of the Courant number's: recognised and
    // taken by no part of the engine, it is passed over without a word;
    // "#dreiec" in its place, no more taken, is still warned about and
    // ends the input (KeywordTakenByNoPart).
    {"ContourKeywordPassedOver", [](const fs::path& p) { setKeywordField(p, "#couran", "KEYWORD", "#contou"); }, {},
     EXAMPLE_PROJECT, {}, {"Keyword unknown", "Message  110 in INPUT"}},
    // And at the run's end: the times are the run's, nothing is said.
    {"MaskTimesAtTheEnd",
     [](const fs::path& p) {
         damage::setField(table(p, "examimas.dbf"), 1, "DATUM", "20201231");
         damage::setField(table(p, "examstro.dbf"), 3, "DATUM", "20201231");
     },
     {}, EXAMPLE_PROJECT, {}, {"Message 3454 in INPUT"}},
};

void PrintTo(const WarnedCase& c, std::ostream* os) {
    *os << c.name;
}

class WarnedInputTest : public testing::TestWithParam<WarnedCase> {};

TEST_P(WarnedInputTest, RunsToItsEndAndSaysWhatItDidNotTake) {
    const WarnedCase& c = GetParam();
    DamagedRun r;
    std::vector<std::string> texts;
    if (c.texts) {
        const fs::path undamaged = fs::temp_directory_path() / ("veldra_texts_" + std::to_string(::getpid()));
        EXAMPLEPROJECT::copyProjectFiles(c.source, undamaged);
        ASSERT_NO_THROW(texts = c.texts(undamaged));
        fs::remove_all(undamaged);
    }
    ASSERT_NO_THROW(r = runDamaged("warned", c.name, c.source, c.damage));
    ASSERT_GE(r.status, 0) << r.error;
    const fs::path& project = r.project;
    const std::string& output = r.output;
    EXPECT_EQ(r.status, 0) << output;
    EXPECT_NE(output.find("Successful run"), std::string::npos) << output;
    const std::string protocol = damage::readFile(project / "protokol.txt");
    // Each said in the protocol and on the console.
    for (const char* message : c.messages) {
        const size_t at = protocol.find(message);
        ASSERT_NE(at, std::string::npos) << "no \"" << message << "\" in the protocol:\n" << protocol;
        EXPECT_NE(protocol.find("Warning:", at), std::string::npos) << message;
        EXPECT_NE(output.find(message), std::string::npos) << "no \"" << message << "\" on the console:\n" << output;
    }
    for (const std::string& text : texts) {
        EXPECT_NE(protocol.find(text), std::string::npos) << "no \"" << text << "\" in the protocol:\n" << protocol;
        EXPECT_NE(output.find(text), std::string::npos) << "no \"" << text << "\" on the console:\n" << output;
    }
    for (const std::string& text : c.unsaid)
        EXPECT_EQ(protocol.find(text), std::string::npos) << "\"" << text << "\" in the protocol:\n" << protocol;
    // The input tables are as they were.
    for (const auto& [file, bytes] : r.before) {
        if (file.string().find("data") == std::string::npos || file.extension() != ".dbf") continue;
        EXPECT_TRUE(damage::readFile(project / file) == bytes) << file << " was changed";
    }
    nothingBesideTheProject(r);
    fs::remove_all(r.work);
}

INSTANTIATE_TEST_SUITE_P(Example, WarnedInputTest, testing::ValuesIn(kWarnedCases),
                         [](const testing::TestParamInfo<WarnedCase>& info) { return info.param.name; });

}  // namespace
