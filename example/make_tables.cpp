// Writes the dBase tables of the example project with the engine's own table
// writer: a layered aquifer of 60 x 60 cells of 100 m in 3 layers with one
// magnifier around a well field of three wells, a river with its rating
// curve, recharge, fixed heads on the western and eastern edges, two
// observation wells with their readings, and a steady start: the heads
// begin at the recharge mound between the fixed-head edges and settle over
// the year 2019 of constant stresses, before the transient year 2020 with
// monthly output times; and a survey of the terrain around an open pit
// for the measured-values tool.
//
//   make_example_tables [example folder]     (default: the current folder)
//   make_example_tables --idle-wells <folder>  the values table of the
//                                              example without pumping
//   make_example_tables --pest-zones <folder>  the control data set, zone
//                                              and factor tables of the
//                                              example's variant for PEST
//
// The tables are committed; run this (make example-tables) after changing
// them here.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "example_project.h"

namespace {

using namespace EXAMPLEPROJECT;

// The global grid and the magnifier around the well field.
constexpr int kColumns = 60;
constexpr int kRows = 60;
constexpr int kLayers = 3;
constexpr double kWidth = 100.0;
constexpr double kX0 = 4590000.0;
constexpr double kY0 = 5710000.0;
constexpr int kLupeFirst = 26;  // global columns and rows 26 to 35
constexpr int kLupeLast = 35;
constexpr int kFactor = 3;
constexpr int kLupeCells = (kLupeLast - kLupeFirst + 1) * kFactor;
constexpr double kLupeWidth = kWidth / kFactor;
constexpr double kLupeX0 = kX0 + kWidth * (kLupeFirst - 1);
constexpr double kLupeY0 = kY0 + kWidth * (kLupeFirst - 1);
constexpr int kRiverRow = 45;
// The cell of the tracer's spill: upper aquifer, one cell east of GWM 1,
// whose water flows west towards the well.
constexpr struct {
    int is, jz;
} kSpill = {21, 41};

// Fixed heads of the western and eastern edges.
constexpr double kWestHead = 100.0;
constexpr double kEastHead = 96.0;

std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The layers: an upper sand aquifer with recharge (a coarser channel runs
// from south to north through columns 20 to 40), a clay layer, and a lower
// aquifer with a gravel lens below the well field. x is the distance from
// the western edge, y from the southern edge (m).
Cell layerCell(int mg, double x, double y) {
    Cell c;
    // The initial head: the steady head between the fixed-head edges under
    // the recharge, carried by both aquifers (transmissivity 0.0186 m2/s).
    const double length = kColumns * kWidth;
    c.head = kWestHead - (kWestHead - kEastHead) * x / length + 5e-9 * x * (length - x) / (2.0 * 0.0186);
    c.s0 = 1.0;
    c.s0Exponent = -4;
    if (mg == 1) {
        const bool channel = x >= 1900.0 && x <= 4000.0;
        c.bottom = 70.0;
        c.thickness = 30.0;
        c.kf = channel ? 5.0 : 2.0;
        c.kfExponent = -4;
        c.recharge = 5.0;  // 5e-9 m/s, about 160 mm a year
        c.balance = "top";
        c.ne = 0.2;
        c.ns = 0.15;
        c.comment = channel ? "sand channel" : "upper aquifer";
    } else if (mg == 2) {
        c.bottom = 62.0;
        c.thickness = 8.0;
        c.kf = 5.0;
        c.kfExponent = -8;
        c.balance = "clay";
        c.ne = 0.05;
        c.ns = 0.05;
        c.comment = "clay";
    } else {
        const double dx = x - 3000.0;
        const double dy = y - 3000.0;
        const bool lens = std::sqrt(dx * dx + dy * dy) < 300.0;
        c.bottom = 20.0;
        c.thickness = 42.0;
        c.kf = lens ? 8.0 : 3.0;
        c.kfExponent = -4;
        c.balance = "low";
        c.ne = 0.15;
        c.ns = 0.1;
        c.comment = lens ? "gravel lens" : "lower aquifer";
    }
    return c;
}

// The three wells of the field: magnifier cells, screened in the lower
// aquifer.
struct Well {
    int is;
    int jz;
    const char* name;
};
constexpr Well kWells[] = {{10, 12, "Well 1"}, {20, 12, "Well 2"}, {15, 20, "Well 3"}};

// The path lines of the transient year 2020: the start points of "#pathli"
// and the isochrone dates of "#isochr". The points start on 1 January 2020
// (they wait through the year to the steady state): a ring of twelve points
// 250 m around the middle of the wells in the lower aquifer (moving in
// that layer), whose paths show which of them the wells draw in within the
// year, and two points on the river at the water table. The isochrones are
// the first day of every month and the end of the year.
bool pathLineTables(const fs::path& data) {
    double centreX = 0.0, centreY = 0.0;
    for (const Well& w : kWells) {
        centreX += (kLupeX0 + kLupeWidth * (w.is - 0.5)) / std::size(kWells);
        centreY += (kLupeY0 + kLupeWidth * (w.jz - 0.5)) / std::size(kWells);
    }
    std::vector<Row> points;
    for (int k = 0; k < 12; ++k) {
        const double angle = 2.0 * 3.14159265358979 * k / 12.0;
        points.push_back({fixed(centreX + 250.0 * std::cos(angle), 2), fixed(centreY + 250.0 * std::sin(angle), 2),
                          "3", "", "20200101",
                          k == 0 ? "ring around the wells" : ""});
    }
    for (int is : {20, 40})
        points.push_back({fixed(kX0 + kWidth * (is - 0.5), 2), fixed(kY0 + kWidth * (kRiverRow - 0.5), 2), "0", "0",
                          "20200101", "on the river"});
    bool ok = writeTable(data / "examstro.dbf",
                         {{"X", 'N', 12, 2},
                          {"Y", 'N', 12, 2},
                          {"MG", 'N', 3, 0},
                          {"Z", 'N', 8, 2},
                          {"DATUM", 'D', 8, 0},
                          {"COM", 'C', 24, 0}},
                         points);
    std::vector<std::string> dates;
    for (int month = 1; month <= 12; ++month) dates.push_back(fixed(20200001 + 100 * month, 0));
    dates.push_back("20201231");
    std::vector<Row> rows;
    for (size_t k = 0; k < dates.size(); k += 5) {
        Row r;
        for (size_t j = k; j < k + 5; ++j) r.push_back(j < dates.size() ? dates[j] : "");
        r.push_back(k == 0 ? "isochrones" : "");
        rows.push_back(r);
    }
    ok &= writeTable(data / "examisoc.dbf",
                     {{"DATUM1", 'D', 8, 0},
                      {"DATUM2", 'D', 8, 0},
                      {"DATUM3", 'D', 8, 0},
                      {"DATUM4", 'D', 8, 0},
                      {"DATUM5", 'D', 8, 0},
                      {"COM", 'C', 20, 0}},
                     rows);
    return ok;
}

// The values table of the boundary nodes, the wells' rows with the
// operating count given (text of the field NB).
bool writeValues(const fs::path& data, const char* count) {
    // Their values: the fixed heads for the whole run; the river's initial
    // head and its inflow, high in spring and low in late summer; no lateral
    // inflow on the elements; the wells at a base rate, at full rate from
    // April to September 2020. The river's inflow and the wells' rates are
    // series of steps ("s"): each value holds from its date to the next.
    std::vector<Row> values;
    for (int jz = 1; jz <= kRows; ++jz) {
        for (const char* mg : {"1", "3"}) {
            values.push_back({"wst", "", "1", std::to_string(jz), mg, "20190101", "", "", fixed(kWestHead, 1),
                              "west"});
            values.push_back({"ost", "", std::to_string(kColumns), std::to_string(jz), mg, "20190101", "", "",
                              fixed(kEastHead, 1), "east"});
        }
    }
    values.push_back({"fls", "", "", "", "", "20190101", "", "a", "98.5", "initial head of the river"});
    const char* inflow[] = {"86400",  "103680", "120960", "112320", "86400", "69120",
                            "51840",  "43200",  "51840",  "69120",  "77760", "86400"};
    values.push_back({"fls", "", "", "", "", "20190101", "", "q", "86400", "mean inflow 1 m3/s"});
    for (int month = 1; month <= 12; ++month)
        values.push_back({"fls", "", "", "", "", fixed(20200001 + 100 * month, 0), "", "q", inflow[month - 1],
                          month == 1 ? "inflow of the month" : ""});
    values.push_back({"fls", "", "", "", "", "20201231", "", "q", "86400", ""});
    for (int is = 2; is < kColumns; ++is)
        values.push_back({"fls", "", std::to_string(is), std::to_string(kRiverRow), "1", "20190101", "", "", "0",
                          "no lateral inflow"});
    // Every row of a well gives its operating count NB: one well here (0
    // switches the wells off, the variant of the example without pumping). The
    // full rate keeps the flow of a well's cell within the result tables'
    // flow fields (11 characters with 6 decimals: above -1000 m3/d).
    for (const Well& w : kWells) {
        const std::string is = std::to_string(w.is);
        const std::string jz = std::to_string(w.jz);
        values.push_back({"brn", "1", is, jz, "", "20190101", count, "q", "-300", "base rate"});
        values.push_back({"brn", "1", is, jz, "", "20200401", count, "q", "-900", "full rate"});
        values.push_back({"brn", "1", is, jz, "", "20201001", count, "q", "-300", "base rate"});
        values.push_back({"brn", "1", is, jz, "", "20201231", count, "q", "-300", ""});
    }
    // The tracer: a spill in the upper aquifer one cell east of GWM 1 holds
    // its cell at 1 kg/m3 from the start (a migration boundary that adds no
    // water: MIG1 with MIG1E its exponent 0); every other boundary brings
    // none.
    values.push_back({"spl", "", std::to_string(kSpill.is), std::to_string(kSpill.jz), "1", "20190101", "", "", "0",
                      "a spill, held at 1 kg/m3"});
    std::vector<Field> fields = boundaryValueFields();
    fields.insert(fields.end() - 1, {{"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 4, 0}});
    for (Row& row : values) row.insert(row.end() - 1, {row[0] == "spl" ? "1.0000" : "0.0000", "0"});
    return writeTable(data / "examrabe.dbf", fields, values);
}

// The control data set: keyword, switch (blank or "j" active, "n" off,
// "r" read the keyword's table), date, unit, integer, real, exponent,
// comment. German and English keywords may be mixed; the input sorts the
// rows into their processing order and closes them with "#eof".
std::vector<Row> controlRows() {
    return {
        {"#kf", "r", "", "", "", "", "", "muster"},
        {"#run", "", "", "", "", "", "", "answer every question"},
        {"#time-unit", "", "", "calendar", "", "", "", "times as dates"},
        {"#beginn", "j", "20190101", "", "", "", "", "a year to the steady state"},
        {"#end", "", "20201231", "", "", "", "", "end of the transient year"},
        {"#dtmax", "", "", "", "", "30", "", "largest step: 30 days"},
        {"#zeit", "r", "", "", "", "", "", "examzeit.dbf: monthly"},
        {"#save", "", "20201231", "", "", "", "", "save time"},
        {"#rmaske", "r", "", "", "", "", "", "examrmas.dbf: result tables"},
        {"#smaske", "r", "", "", "", "", "", "examsmas.dbf: saved results"},
        {"#imaske", "r", "", "", "", "", "", "examimas.dbf: contour map"},
        {"#amaske", "r", "", "", "", "", "", "examamas.dbf: boundary.txt"},
        {"#gmaske", "r", "", "", "", "", "", "examgmas.dbf: boundary graphs"},
        {"#mmaske", "r", "", "", "", "", "", "exammmas.dbf: well graphs"},
        {"#gangli", "", "", "m", "", "", "", "monthly hydrographs"},
        {"#q-unit", "", "", "m3/d", "", "", "", "flows in m3 per day"},
        {"#rho-mass", "", "", "kg/m3", "", "", "", "densities in kg/m3"},
        {"#iterat", "", "", "", "500", "", "", "iteration limit"},
        {"#epsg", "", "", "", "", "1", "-2", "accuracy 0.01"},
        {"#couran", "", "", "", "", "0.5", "", "Courant number"},
        {"#nemin", "", "", "", "", "0.01", "", "smallest porosity"},
        {"#lokale", "n", "", "", "3", "", "", "switched off"},
        {"#parame", "r", "", "", "", "", "", "exampar0.dbf, exampar1.dbf"},
        {"#dimens", "", "", "", "", "", "", "spacing from exampar0.dbf"},
        {"#lupe", "r", "", "", "", "", "", "examlupe.dbf"},
        {"#pest-d", "r", "", "", "", "", "", "observation wells"},
        {"#pebe-d", "r", "", "", "", "", "", "their readings"},
        {"#rast-d", "r", "", "", "", "", "", "examrast.dbf: boundary nodes"},
        {"#rabe-d", "r", "", "", "", "", "", "examrabe.dbf: their values"},
        {"#schlue", "r", "", "", "", "", "", "examschl.dbf: rating curves"},
        {"#brunne", "r", "", "", "", "", "", "exambrun.dbf: the wells"},
        // Path lines of 2020 (pathLineTables above).
        {"#pathli", "r", "", "", "", "", "", "examstro.dbf: start points"},
        {"#isochr", "r", "", "", "", "", "", "examisoc.dbf: monthly"},
        // A tracer from a spill beside GWM 1
        // (examrast.dbf, examrabe.dbf: MIG1): one
        // component without density, dispersivities of
        // 50 m (transverse and vertical a tenth of it)
        // and linear sorption that halves its speed.
        {"#migrat", "", "", "", "1", "", "", "one dissolved component"},
        {"#tracer", "", "", "", "", "", "", "no density coupling"},
        {"#disper", "", "", "", "", "50", "", "dispersivity 50 m"},
        {"#retard", "", "", "", "", "2", "", "retardation 2"},
    };
}

// Two observation wells: one in the upper aquifer between the channel and
// the river, one in the lower aquifer amid the well field. Their internal
// names (NAME_INT) are blank: they are plain observation wells, whose
// readings count in the statistics of the run's end and become PEST's
// observations ("irrelevant" would leave them out).
bool writeObservationWells(const fs::path& data) {
    const double gwm2x = kLupeX0 + kLupeWidth * 14.5;
    const double gwm2y = kLupeY0 + kLupeWidth * 14.5;
    return writeTable(data / "exampest.dbf", observationWellFields(),
                      {{"GWM 1", "", fixed(kX0 + kWidth * 19.5, 2), fixed(kY0 + kWidth * 40.5, 2), "0", "20",
                        "41", "1", "70.0", "100.0", "85.0", "95.0", "upper aquifer", "1", "north",
                        "south of the river"},
                       {"GWM 2", "", fixed(gwm2x, 2), fixed(gwm2y, 2), "1", "15", "15", "3", "20.0", "62.0",
                        "35.0", "45.0", "lower aquifer", "1", "wells", "amid the well field"}});
}

// The variant of the example for PEST: the control data set with the zone
// table ("#zone") and the factor table of the conductivities ("#kf-ide"),
// both read as tables. kf zones: the sand channel of the upper aquifer
// (columns 20 to 40), the rest of the upper aquifer, the clay and the lower
// aquifer; storage zones "upper" and "lower" of the two aquifers (the same
// names as two kf zones: PEST tells them apart by the kind). The cells of
// the magnifier take the zones of their layer (its upper aquifer lies in
// the channel); the global cells it divides take none. Every factor is 1,
// so a model call with the factors PEST starts from computes the example
// itself; the clay's bounds are equal (a fixed parameter), the storage
// zones have no factor table (their factors and bounds are all 1, fixed as
// well).
bool writePestZones(const fs::path& data) {
    std::vector<Row> control = controlRows();
    control.push_back({"#zone", "r", "", "", "", "", "", "examzone.dbf: zones"});
    control.push_back({"#kf-ide", "r", "", "", "", "", "", "examkf-i.dbf: factors"});
    bool ok = writeTable(data / "example.dbf", controlFields(), control);
    const std::vector<Field> fields = {{"LUPE", 'C', 2, 0},   {"IS", 'N', 4, 0},     {"JZ", 'N', 4, 0},
                                       {"MG", 'N', 3, 0},     {"NAMKF", 'C', 12, 0}, {"NAMLK", 'C', 12, 0},
                                       {"NAMGW", 'C', 12, 0}, {"NAMNE", 'C', 12, 0}, {"NAMS0", 'C', 12, 0},
                                       {"NAMRA", 'C', 12, 0}, {"NAMDI", 'C', 12, 0}, {"NAMRE", 'C', 12, 0},
                                       {"NAMRM", 'C', 12, 0}, {"COM", 'C', 10, 0}};
    auto zoneRow = [](const std::string& lupe, int is, int jz, int mg, bool channel) -> Row {
        const std::string kf = mg == 1 ? (channel ? "channel" : "upper") : mg == 2 ? "clay" : "lower";
        const std::string s0 = mg == 1 ? "upper" : mg == 3 ? "lower" : "";
        return {lupe, std::to_string(is), std::to_string(jz), std::to_string(mg), kf, "", "", "", s0};
    };
    std::vector<Row> zones;
    for (int mg = 1; mg <= kLayers; ++mg)
        for (int jz = 1; jz <= kRows; ++jz)
            for (int is = 1; is <= kColumns; ++is) {
                const bool divided = is >= kLupeFirst && is <= kLupeLast && jz >= kLupeFirst && jz <= kLupeLast;
                if (!divided) zones.push_back(zoneRow("", is, jz, mg, is >= 20 && is <= 40));
            }
    for (int mg = 1; mg <= kLayers; ++mg)
        for (int jz = 1; jz <= kLupeCells; ++jz)
            for (int is = 1; is <= kLupeCells; ++is) zones.push_back(zoneRow("1", is, jz, mg, true));
    ok &= writeTable(data / "examzone.dbf", fields, zones);
    ok &= writeTable(data / "examkf-i.dbf",
                     {{"NAME", 'C', 10, 0}, {"F", 'N', 10, 4}, {"FMIN", 'N', 10, 4}, {"FMAX", 'N', 10, 4},
                      {"COM", 'C', 20, 0}},
                     {{"channel", "1.0000", "0.5000", "2.0000", "sand channel"},
                      {"upper", "1.0000", "0.2500", "4.0000", "upper aquifer"},
                      {"clay", "1.0000", "1.0000", "1.0000", "fixed"},
                      {"lower", "1.0000", "0.2000", "5.0000", "lower aquifer"}});
    return ok;
}

// A survey of the terrain for the measured-values tool (examsurv.dbf): a
// square of 1 km with points every 100 m on a plain that falls 2 m per km
// to the east and 1 m per km to the north (110 m at its south-west
// corner), its 40 rim points numbered clockwise as the outer contour
// (field rand), and an open pit in the middle, a cone of 300 m radius and
// 30 m depth below the plain, surveyed on its rim and on rings of 200 and
// 100 m (turned by half a step against the grid) and at its floor. The
// grid points inside the rim are not surveyed.
constexpr double kSurveyX0 = kX0 + 1000.0, kSurveyY0 = kY0 + 1000.0;
constexpr double kSurveySide = 1000.0, kSurveyStep = 100.0;
constexpr double kPitRadius = 300.0, kPitDepth = 30.0;

double surveyLevel(double x, double y) {
    const double plain = 110.0 - 0.002 * (x - kSurveyX0) - 0.001 * (y - kSurveyY0);
    const double r = std::hypot(x - (kSurveyX0 + kSurveySide / 2), y - (kSurveyY0 + kSurveySide / 2));
    return r < kPitRadius ? plain - kPitDepth * (1.0 - r / kPitRadius) : plain;
}

bool writeSurvey(const fs::path& data) {
    const int side = static_cast<int>(kSurveySide / kSurveyStep);
    // The rim's positions, clockwise from the south-west corner: up the
    // western side, along the northern, down the eastern, back along the
    // southern.
    auto rimPosition = [&](int i, int j) {
        if (i == 0 && j < side) return 1 + j;
        if (j == side && i < side) return 1 + side + i;
        if (i == side && j > 0) return 1 + 2 * side + (side - j);
        if (j == 0 && i > 0) return 1 + 3 * side + (side - i);
        return 0;
    };
    std::vector<Row> rows;
    auto add = [&](double x, double y, const std::string& name, int rand, const std::string& com) {
        const std::string number = std::to_string(rows.size() + 1);
        rows.push_back({number, fixed(x, 2), fixed(y, 2), fixed(surveyLevel(x, y), 2), name, "", "", "", "",
                        rand > 0 ? std::to_string(rand) : "", com});
    };
    const double cx = kSurveyX0 + kSurveySide / 2, cy = kSurveyY0 + kSurveySide / 2;
    for (int j = 0; j <= side; ++j)
        for (int i = 0; i <= side; ++i) {
            const double x = kSurveyX0 + kSurveyStep * i, y = kSurveyY0 + kSurveyStep * j;
            if (std::hypot(x - cx, y - cy) <= kPitRadius) continue;
            add(x, y, "s" + std::to_string(rows.size() + 1), rimPosition(i, j), "terrain");
        }
    const double pi = std::acos(-1.0);
    for (const auto& [radius, count] : std::vector<std::pair<double, int>>{{300.0, 16}, {200.0, 12}, {100.0, 8}})
        for (int k = 0; k < count; ++k) {
            const double a = 2.0 * pi * (k + 0.5) / count;
            add(cx + radius * std::cos(a), cy + radius * std::sin(a), "pit" + std::to_string(rows.size() + 1), 0,
                radius == kPitRadius ? "pit rim" : "pit slope");
        }
    add(cx, cy, "pit floor", 0, "pit floor");
    // Z 7 wide, as the tools of points tables take it.
    return writeTable(data / "examsurv.dbf",
                      {{"PUNKT", 'N', 5, 0},
                       {"X", 'N', 12, 2},
                       {"Y", 'N', 12, 2},
                       {"Z", 'N', 7, 2},
                       {"PNAME", 'C', 16, 0},
                       {"SYM", 'N', 2, 0},
                       {"COL", 'N', 2, 0},
                       {"ART", 'C', 1, 0},
                       {"DEL", 'C', 1, 0},
                       {"RAND", 'N', 4, 0},
                       {"COM", 'C', 20, 0}},
                      rows);
}

}  // namespace

int main(int argc, char** argv) {
    // The variant without pumping: only its values table, in the folder
    // given (the overlay of the whole-run case that compares with it).
    if (argc > 2 && std::string(argv[1]) == "--idle-wells")
        return writeValues(fs::path(argv[2]) / "talveron" / "example" / "data", "0") ? 0 : 1;
    // The variant with zones for PEST: its control data set, zone table and
    // factor table, in the folder given.
    if (argc > 2 && std::string(argv[1]) == "--pest-zones")
        return writePestZones(fs::path(argv[2]) / "talveron" / "example" / "data") ? 0 : 1;
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::current_path();
    const fs::path data = root / "talveron" / "example" / "data";
    const fs::path shared = root / "talveron" / "database";
    bool ok = true;

    ok &= writeTable(data / "example.dbf", controlFields(), controlRows());

    // The output times: the end of the year to the steady state, then
    // the first day of every month of 2020 (the run's end, 31 December, is
    // the last output time by itself).
    std::vector<std::string> months;
    for (int month = 1; month <= 12; ++month) months.push_back(fixed(20200001 + 100 * month, 0));
    ok &= writeTable(data / "examzeit.dbf",
                     {{"DATUM1", 'D', 8, 0},
                      {"DATUM2", 'D', 8, 0},
                      {"DATUM3", 'D', 8, 0},
                      {"DATUM4", 'D', 8, 0},
                      {"DATUM5", 'D', 8, 0},
                      {"COM", 'C', 20, 0}},
                     {{months[0], months[1], months[2], months[3], months[4], "January to May"},
                      {months[5], months[6], months[7], months[8], months[9], "June to October"},
                      {months[10], months[11], "", "", "", "November, December"}});

    // The result tables at the steady start, in midsummer and at the end;
    // the result arrays saved at every output time of 2020.
    ok &= writeTable(data / "examrmas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     {{"20200101", "1", "1", "steady start"},
                      {"20200701", "1", "1", "midsummer"},
                      {"20201231", "1", "1", "end of the year"}});
    std::vector<Row> saves;
    for (const std::string& month : months) saves.push_back({month, "1", "1", "1", "1", "1", ""});
    saves.push_back({"20201231", "1", "1", "1", "1", "1", "end of the year"});
    ok &= writeTable(data / "examsmas.dbf",
                     {{"DATUM", 'D', 8, 0},
                      {"QS", 'N', 1, 0},
                      {"QG", 'N', 1, 0},
                      {"QR", 'N', 1, 0},
                      {"QF", 'N', 1, 0},
                      {"QW", 'N', 1, 0},
                      {"COM", 'C', 20, 0}},
                     saves);

    // A contour map of the heads of the upper aquifer (layer 1) on 1 July
    // 2020, every 0.2 m from 96.1 m: the contour lines kept as the layer file
    // isoline/h20200701_m01.lin of the project with its overlay layers (the
    // observation well and the river, ".peg"; the path lines, ".wlk", as the
    // options file isoline/isoline.cfg asks), the graphic file
    // h20200701_m01.tlv and the contour grid exported as h20200701_m01.grd.
    ok &= writeTable(data / "examimas.dbf",
                     {{"DATUM", 'D', 8, 0},
                      {"MGWL", 'N', 3, 0},
                      {"ISOTHEMA", 'N', 3, 0},
                      {"XMIN", 'N', 12, 2},
                      {"XMAX", 'N', 12, 2},
                      {"YMIN", 'N', 12, 2},
                      {"YMAX", 'N', 12, 2},
                      {"HMIN", 'N', 8, 2},
                      {"HMAX", 'N', 8, 2},
                      {"DH", 'N', 8, 2},
                      {"GRD", 'N', 1, 0},
                      {"LIN", 'N', 1, 0},
                      {"TLV", 'N', 1, 0},
                      {"SHP", 'N', 1, 0},
                      {"CAPTION", 'N', 1, 0},
                      {"RESULT", 'N', 1, 0},
                      {"FNAME", 'C', 32, 0},
                      {"COM", 'C', 20, 0}},
                     {{"20200701", "1", "0", "", "", "", "", "96.10", "99.90", "0.20", "1", "1", "1", "0", "0", "0", "",
                       "heads, upper aquifer"}});

    // The hydrographs as text at the end of the run (gangline/boundary.txt
    // of the installation folder): the three wells (every magnifier, any
    // cell) and the fixed head of the western edge in row 46 of the lower
    // aquifer.
    const std::vector<Field> boundaryKey = {
        {"NAME", 'C', 12, 0}, {"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0}, {"JZ", 'N', 4, 0}, {"MG", 'N', 3, 0}};
    std::vector<Field> fields = boundaryKey;
    fields.push_back({"COM", 'C', 20, 0});
    ok &= writeTable(data / "examamas.dbf", fields,
                     {{"brn", "", "0", "0", "0", "the three wells"}, {"wst", "", "1", "46", "3", "fixed head, west"}});
    // The graph files of boundary elements (folder gangline of the
    // project): the heads of two wells in one graph (wellsh.lin), the
    // flows of the third (wellsq.lin), the inflow of the river (flsq.lin)
    // and heads and flows of the fixed head (wst___1_46_3.lin).
    fields = boundaryKey;
    fields.push_back({"DATEINAME", 'C', 16, 0});
    fields.push_back({"TYP", 'N', 2, 0});
    fields.push_back({"COM", 'C', 20, 0});
    ok &= writeTable(data / "examgmas.dbf", fields,
                     {{"brn", "1", "10", "12", "0", "wells", "0", "heads of two wells"},
                      {"brn", "1", "20", "12", "0", "wells", "0", ""},
                      {"brn", "1", "15", "20", "0", "wells", "1", "flow of a well"},
                      {"fls", "", "0", "0", "0", "", "1", "inflow of the river"},
                      {"wst", "", "1", "46", "3", "", "2", "fixed head, west"}});
    // The graphs of the observation wells with their readings and the
    // tracer's concentration there (gwm_h.lin, gwm_m1.lin), and the water
    // balance of the whole model (folder ganglinb, over_all.lin).
    ok &= writeTable(data / "exammmas.dbf",
                     {{"NAME", 'C', 16, 0},
                      {"DATEINAME", 'C', 32, 0},
                      {"TYP", 'N', 2, 0},
                      {"MIG1", 'N', 2, 0},
                      {"MGOUT", 'N', 2, 0},
                      {"COM", 'C', 20, 0}},
                     {{"GWM 1", "gwm", "0", "1", "1", "upper aquifer"},
                      {"GWM 2", "gwm", "0", "1", "1", "lower aquifer"},
                      {"over_all", "over_all", "2", "0", "0", "whole model"}});

    // The global grid and its layers.
    ok &= writeParameterTable(data / "exampar0.dbf", "0", kColumns, kRows, kLayers, kX0, kY0, kWidth,
                              [](int is, int jz, int mg) {
                                  return layerCell(mg, kWidth * (is - 0.5), kWidth * (jz - 0.5));
                              });
    // One magnifier: global columns and rows 26 to 35 divided 3 x 3, all
    // layers.
    ok &= writeTable(data / "examlupe.dbf",
                     magnifierFields(),
                     {{"1", "wellfield", std::to_string(kFactor), std::to_string(kFactor), "",
                       std::to_string(kLupeFirst), std::to_string(kLupeLast), std::to_string(kLupeFirst),
                       std::to_string(kLupeLast), "", "", "around the wells"},
                      {"2", "template", "2", "2", "", "1", "1", "1", "1", "", "", "muster"}});
    // The magnifier's own table, kept in the shared database folder: its
    // 30 x 30 cells of 33.3 m with the layers of the global grid.
    ok &= writeParameterTable(shared / "exampar1.dbf", "1", kLupeCells, kLupeCells, kLayers, kLupeX0, kLupeY0,
                              kLupeWidth, [](int is, int jz, int mg) {
                                  return layerCell(mg, kLupeX0 - kX0 + kLupeWidth * (is - 0.5),
                                                   kLupeY0 - kY0 + kLupeWidth * (jz - 0.5));
                              });

    ok &= writeObservationWells(data);
    // Their readings in 2020: heads in m.
    ok &= writeTable(data / "exampebe.dbf",
                     readingFields(),
                     {{"GWM 1", "20200115", "99.10", "", "1", ""},
                      {"GWM 1", "20200315", "99.05", "", "1", ""},
                      {"GWM 1", "20200515", "98.90", "", "1", ""},
                      {"GWM 1", "20200715", "98.70", "", "1", ""},
                      {"GWM 1", "20200915", "98.65", "", "1", ""},
                      {"GWM 1", "20201115", "98.80", "", "1", ""},
                      {"GWM 2", "20200201", "97.60", "", "1", ""},
                      {"GWM 2", "20200501", "96.40", "", "1", "wells at full rate"},
                      {"GWM 2", "20200801", "96.10", "", "1", ""},
                      {"GWM 2", "20201101", "97.30", "", "2", "after the summer"}});

    // The boundary nodes: fixed heads along the western and the eastern
    // edge in both aquifers, a river of 58 elements along row 45 whose bed
    // falls towards the east, and the three wells in the magnifier.
    std::vector<Row> nodes;
    for (int jz = 1; jz <= kRows; ++jz) {
        for (const char* mg : {"1", "3"}) {
            nodes.push_back({"wst", "", "1", std::to_string(jz), mg, "1", "h", "k", "", "", "", "", "", "", "", "",
                             "", "", "west: fixed head"});
            nodes.push_back({"ost", "", std::to_string(kColumns), std::to_string(jz), mg, "1", "h", "k", "", "",
                             "", "", "", "", "", "", "", "", "east: fixed head"});
        }
    }
    nodes.push_back({"fls", "", "0", "0", "0", "f", "q", "s", "", "", "", "", "", "", "", "", "", "",
                     "the river, its inflow"});
    auto bed = [](int is) { return 98.0 - 0.05 * (is - 2); };
    for (int is = 2; is < kColumns; ++is)
        nodes.push_back({"fls", "", std::to_string(is), std::to_string(kRiverRow), "1", "f", "", "k", "", "", "",
                         "", "100", "1", "-5", "1", "800", fixed(bed(is), 2), "river element"});
    // Each well: its head row (rate-controlled, a series of steps, radius
    // 0.15 m) and one screen of 30 m in the lower aquifer, from 25 m to
    // 55 m; the filter's own conductivity is not given, so the aquifer's
    // counts.
    for (const Well& w : kWells) {
        nodes.push_back({"brn", "1", std::to_string(w.is), std::to_string(w.jz), "0", "b", "q", "s", "", "", "",
                         "", "", "", "", "0.15", "", "", "well of the field"});
        nodes.push_back({"brn", "1", std::to_string(w.is), std::to_string(w.jz), "3", "b", "", "", "", "", "", "",
                         "", "", "", "0.15", "30", "25", "screen, lower aquifer"});
    }
    // The spill of the tracer (a migration boundary, writeValues).
    nodes.push_back({"spl", "", std::to_string(kSpill.is), std::to_string(kSpill.jz), "1", "m", "h", "k", "", "", "",
                     "", "", "", "", "", "", "", "spill of a tracer"});
    ok &= writeTable(data / "examrast.dbf",
                     boundaryNodeFields(),
                     nodes);

    ok &= writeValues(data, "1");

    // The river's rating curve on every element: depth over discharge
    // (m3/d), from a dry bed to bank-full.
    const char* discharge[] = {"0", "43200", "86400", "259200", "864000"};
    const char* depth[] = {"0", "0.4", "0.6", "1.1", "2.0"};
    std::vector<Row> curves;
    for (int is = 2; is < kColumns; ++is)
        for (int p = 0; p < 5; ++p)
            curves.push_back({"fls", "", std::to_string(is), std::to_string(kRiverRow), "1", discharge[p], "",
                              depth[p], "", p == 0 ? "dry bed" : ""});
    ok &= writeTable(data / "examschl.dbf",
                     {{"NAME", 'C', 12, 0},
                      {"LUPE", 'C', 1, 0},
                      {"IS", 'N', 4, 0},
                      {"JZ", 'N', 4, 0},
                      {"MG", 'N', 3, 0},
                      {"Q", 'N', 12, 3},
                      {"QEXP", 'N', 3, 0},
                      {"W", 'N', 8, 3},
                      {"AUSUFER", 'N', 8, 3},
                      {"COM", 'C', 20, 0}},
                     curves);

    // The wells' head points and long names.
    std::vector<Row> wells;
    for (const Well& w : kWells)
        wells.push_back({"brn", "1", std::to_string(w.is), std::to_string(w.jz),
                         fixed(kLupeX0 + kLupeWidth * (w.is - 0.5), 2), fixed(kLupeY0 + kLupeWidth * (w.jz - 0.5), 2),
                         w.name, "lower aquifer"});
    ok &= writeTable(data / "exambrun.dbf",
                     {{"NAME", 'C', 12, 0},
                      {"LUPE", 'C', 1, 0},
                      {"IS", 'N', 4, 0},
                      {"JZ", 'N', 4, 0},
                      {"X", 'N', 12, 2},
                      {"Y", 'N', 12, 2},
                      {"NAME_EXT", 'C', 16, 0},
                      {"COM", 'C', 20, 0}},
                     wells);
    ok &= pathLineTables(data);
    ok &= writeSurvey(data);
    return ok ? 0 : 1;
}
