// The magnifier table's marks (stx, sty, stz, s0, ne, ns, leak switched
// r): each makes the run require the magnifier's own table of that
// quantity and reads nothing; whole runs of the steady strip with a
// magnifier over its middle cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Table;

class MagnifierMarks : public ::testing::Test {};

// The strip between 100 m and 96 m on its outer faces (wholerun::faceHeads),
// cell 3 divided 2 x 2, the magnifier's row marking the field.
Model markedStrip(const std::string& field) {
    Model m = wholerun::steadyStrip();
    wholerun::faceHeads(m, 100.0, 96.0);
    m.tables["lupe"] = {WHOLERUNFIELDS::with(WHOLERUNFIELDS::magnifiers(), {{field, 'C', 1}}),
                        {{{"KZ", "1"},
                          {"NAME", "m1"},
                          {"ITEIL", "2"},
                          {"JTEIL", "2"},
                          {"I1", "3"},
                          {"I2", "3"},
                          {"J1", "1"},
                          {"J2", "1"},
                          {field, "r"}}}};
    return m;
}

// A table of boxes (grid.md, per-cell value tables) giving the whole
// magnifier of 2 x 2 x 1 cells the value.
Table boxes(const std::string& value) {
    return {{{"I1", 'N', 4}, {"I2", 'N', 4}, {"J1", 'N', 4}, {"J2", 'N', 4}, {"K1", 'N', 3}, {"K2", 'N', 3},
             {"W", 'N', 12, 4}, {"WEXP", 'N', 3}},
            {{{"I1", "1"}, {"I2", "2"}, {"J1", "1"}, {"J2", "2"}, {"K1", "1"}, {"K2", "1"}, {"W", value}, {"WEXP", "0"}}}};
}

// The heads of the global cells 1, 2, 4 and 5 lie on the strip's line from
// 100 m to 96 m over its 500 m (the magnifier passes the flow unchanged).
void onTheLine(const ModelRun& run) {
    for (int is : {1, 2, 4, 5})
        EXPECT_NEAR(ModelRun::number(run.cell("202002.01", is, 1, 1), "H"), 100.0 - 4.0 * (is - 0.5) / 5.0, 2e-3)
            << "cell " << is;
}

// Without its table a mark ends the run in its input with INPUT 9991
// naming the table looked for; leak is also found under the name of the
// keyword's short base (lea).
TEST_F(MagnifierMarks, AMarkRequiresTheMagnifiersTable) {
    struct Case {
        const char* field;
        const char* missing;  // the table the message names
    };
    const Case cases[] = {{"STX", "wrunstx1.dbf"}, {"STY", "wrunsty1.dbf"}, {"STZ", "wrunstz1.dbf"},
                          {"S0", "wruns01.dbf"},   {"NE", "wrunne1.dbf"},   {"NS", "wrunns1.dbf"},
                          {"LEAK", "wrunleak1.dbf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const ModelRun run = wholerun::runModel(markedStrip(c.field), std::string("mark_") + c.field);
        EXPECT_NE(run.status, 0) << run.report();
        // The name fills the message's field of 13 characters.
        std::string name = c.missing;
        name.resize(13, ' ');
        EXPECT_NE(run.console.find("Table " + name + " of the local grid refinement was not found"), std::string::npos)
            << run.report();
    }
}

// With the table the run goes on, and the mark reads nothing: a table of
// direction factors of 1e-3 in x over the whole magnifier would make its
// cells a wall that carries a thousandth of the strip's flow (#stx takes
// no table), yet the heads keep the strip's line; the leakage table found
// as wrunlea1.dbf satisfies the mark of leak.
TEST_F(MagnifierMarks, AMarkedTableThatExistsIsOnlyLookedFor) {
    struct Case {
        const char* field;
        const char* table;  // after the prefix
    };
    const Case cases[] = {{"STX", "stx1"}, {"S0", "s01"}, {"LEAK", "lea1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Model m = markedStrip(c.field);
        m.tables[c.table] = boxes("0.0010");
        const ModelRun run = wholerun::runModel(m, std::string("marked_") + c.field);
        ASSERT_EQ(run.status, 0) << run.report();
        onTheLine(run);
    }
}

}  // namespace
