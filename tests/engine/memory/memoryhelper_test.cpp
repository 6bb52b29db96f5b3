// Memory paths and addresses, the row an entry adds to the detailed usage
// table, and the registry list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "engine/memory/inputoutput.h"
#include "memory_test_support.h"
#include "engine/memory/memoryhelper.h"
#include "engine/memory/memorylist.h"
#include "engine/memory/memorytype.h"
#include "engine/memory/table.h"

namespace {

using namespace MEMORYHELPERMODULE;
using memtest::message;
using MEMORYTYPEMODULE::MEMORYTYPE;

// Checks the text helpers and the entry list that the registry is built on. The path tests run
// small tables of inputs through the building and splitting calls and compare both the fixed width
// of a result and its trimmed text, so padding and cutting are checked together. The tests on the
// MemoryHelper fixture begin and end with a subsystem reset, because they read the shared message
// or work with records. For the detail table, entries are filled by hand, written through
// detailRows to a captured console and compared with lines rebuilt from the same column widths.
struct PathCase {
    std::string component;
    std::optional<std::string> subcomponent;
    std::string path;
};

TEST(MemoryPath, IsBuiltFromComponentAndSubcomponent) {
    const std::string c16 = "ABCDEFGHIJKLMNOP";
    const std::string s16 = "abcdefghijklmnop";
    // A missing subcomponent gives no separator, while a blank one still gives "COMP/". The last
    // case shows that the cut applies to the joined text, not to the parts: 19 + 1 + 16 characters
    // come to 36, and the first 33 keep all of "ABCDEFGHIJKLMNOPXYZ/" plus 13 letters of the
    // subcomponent.
    const std::vector<PathCase> cases = {
        {"COMP", std::string("SUB"), "COMP/SUB"},
        {"COMP   ", std::string("SUB  "), "COMP/SUB"},
        {"COMP", std::nullopt, "COMP"},
        {"COMP", std::string("   "), "COMP/"},
        {c16, s16, c16 + "/" + s16},
        {c16 + "XYZ", s16 + "xyz", (c16 + "XYZ/" + s16).substr(0, 33)},
    };
    for (const auto& c : cases) {
        // The one-argument call is a case of its own; passing an empty text instead would test the
        // "COMP/" form.
        const std::string path = c.subcomponent ? CREATE_MEM_PATH(c.component, *c.subcomponent)
                                                : CREATE_MEM_PATH(c.component);
        EXPECT_EQ(path.size(), LENMEMPATH);
        EXPECT_EQ(FIXEDTEXT::trimRight(path), c.path) << c.component;
    }
    EXPECT_EQ(CREATE_MEM_PATH(c16, s16), c16 + "/" + s16);  // exactly 33 characters
}

TEST(MemoryPath, AddressesAreSplitAtTheLastSeparator) {
    // The blanks that pad the path must go before the name is joined on, or they would end up in
    // the middle of the address.
    const std::string address = CREATE_MEM_ADDRESS("COMP/SUB  ", "X   ");
    EXPECT_EQ(address.size(), LENMEMADDRESS);
    EXPECT_EQ(FIXEDTEXT::trimRight(address), "COMP/SUB/X");

    struct SplitCase {
        std::string address;
        std::string path;
        std::string name;
    };
    // What follows the last slash is the name, so "A/B/" has an empty name and a text without a
    // slash is all name. A name is cut to 16 characters, which turns "A_NAME_LONGER_THAN_16" into
    // "A_NAME_LONGER_TH".
    const std::vector<SplitCase> cases = {
        {"COMP/SUB/X", "COMP/SUB", "X"},
        {"X", "", "X"},
        {"/X", "", "X"},
        {"A/B/", "A/B", ""},
        {"COMP/SUB/A_NAME_LONGER_THAN_16", "COMP/SUB", "A_NAME_LONGER_TH"},
    };
    for (const auto& c : cases) {
        std::string path;
        std::string name;
        SPLIT_MEM_ADDRESS(c.address, path, name);
        EXPECT_EQ(path.size(), LENMEMPATH);
        EXPECT_EQ(name.size(), LENVARNAME);
        EXPECT_EQ(FIXEDTEXT::trimRight(path), c.path) << c.address;
        EXPECT_EQ(FIXEDTEXT::trimRight(name), c.name) << c.address;
    }
}

TEST(MemoryPath, PathsAreSplitIntoComponentAndSubcomponent) {
    struct SplitCase {
        std::string path;
        std::string component;
        std::string subcomponent;
    };
    // Here too the last slash counts: "A/B/C" gives the component "A/B". Without a slash the whole
    // text is the component, and 19 characters are cut to 16 with nothing spilling into the
    // subcomponent.
    const std::vector<SplitCase> cases = {
        {"COMP/SUB", "COMP", "SUB"},
        {"COMP", "COMP", ""},
        {"A/B/C", "A/B", "C"},
        {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOP", ""},
    };
    for (const auto& c : cases) {
        std::string component;
        std::string subcomponent;
        SPLIT_MEM_PATH(c.path, component, subcomponent);
        EXPECT_EQ(component.size(), LENCOMPONENTNAME);
        EXPECT_EQ(subcomponent.size(), LENCOMPONENTNAME);
        EXPECT_EQ(FIXEDTEXT::trimRight(component), c.component) << c.path;
        EXPECT_EQ(FIXEDTEXT::trimRight(subcomponent), c.subcomponent) << c.path;
    }
}

class MemoryHelper : public memtest::MemoryTest {};

TEST_F(MemoryHelper, ALongNameIsReportedAndKeptCut) {
    // Trailing blanks do not count towards the length: 16 characters plus three blanks pass, while
    // 17 characters without blanks are reported.
    MEM_CHECK_LENGTH("SIXTEEN_CHARS_OK   ", 16, "variable");
    EXPECT_EQ(message(), "");
    MEM_CHECK_LENGTH("SEVENTEEN_CHARS_X", 16, "variable");
    EXPECT_EQ(message(),
              "The variable 'SEVENTEEN_CHARS_X' has more than 16 characters; it is kept as 'SEVENTEEN_CHARS_'.");
}

// Adds the rows of the entries to a detail table written to the console and
// returns the data rows.
std::vector<std::string> detailRows(const std::vector<const MEMORYTYPE*>& entries) {
    ConsoleCapture console;
    std::unique_ptr<TABLEMODULE::TABLETYPE> table;
    TABLEMODULE::TABLE_CR(table, "MEM DET", "T");
    TABLEMODULE::TABLE_DF(*table, static_cast<int32_t>(entries.size()), 5, 6);
    // The widths 33, 16, 16, 20 and 50 and the right-justified count are repeated in the row
    // lambda of the test below; a change here has to be made there as well.
    TABLEMODULE::INITIALIZE_COLUMN(*table, "ORIGIN", 33, INPUTOUTPUTMODULE::kLeft);
    TABLEMODULE::INITIALIZE_COLUMN(*table, "VARIABLE NAME", 16, INPUTOUTPUTMODULE::kLeft);
    TABLEMODULE::INITIALIZE_COLUMN(*table, "DATA TYPE", 16, INPUTOUTPUTMODULE::kLeft);
    TABLEMODULE::INITIALIZE_COLUMN(*table, "NUMBER OF ITEMS", 20, INPUTOUTPUTMODULE::kRight);
    TABLEMODULE::INITIALIZE_COLUMN(*table, "ASSOCIATED VARIABLE", 50, INPUTOUTPUTMODULE::kLeft);
    for (const MEMORYTYPE* e : entries) MEMORYTYPEMODULE::TABLE_ENTRY(*e, *table);
    auto out = memtest::lines(console.take());
    // empty line, title, dashes, header, dashes, rows..., dashes, 2 empty
    return std::vector<std::string>(out.begin() + 5, out.begin() + 5 + static_cast<long>(entries.size()));
}

TEST_F(MemoryHelper, AnEntryRowShowsTheDataTypeWithoutItsExtents) {
    MEMORYTYPE owner;
    owner.name.assign("X");
    owner.path.assign("COMP/SUB");
    // Only the bracketed extents are dropped from the shown type. The length of a string type
    // stays, so "STRING LEN=20 (5)" is shown as "STRING LEN=20".
    owner.memtype.assign("DOUBLE (5,3)");
    owner.isize = 15;
    MEMORYTYPE text;
    text.name.assign("NAMES");
    text.path.assign("COMP");
    text.memtype.assign("STRING LEN=20 (5)");
    text.isize = 100;
    MEMORYTYPE shared;
    shared.name.assign("Y");
    shared.path.assign("P2");
    shared.memtype.assign("STRING LEN=20");
    shared.isize = 20;
    // An entry that is not master shows its owner's path and name joined as "Q/R/B"; the two
    // master entries show "--" in that column.
    shared.master = false;
    shared.mastername.assign("B");
    shared.masterPath.assign("Q/R");
    const auto rows = detailRows({&owner, &text, &shared});
    auto row = [](const std::string& path, const std::string& name, const std::string& type, int items,
                  const std::string& associated) {
        std::string items20 = std::to_string(items);
        // Pads on the left to the column width of 20: the count 15 gets 18 blanks in front.
        items20.insert(0, 20 - items20.size(), ' ');
        return " " + FIXEDTEXT::fit(path, 33) + " " + FIXEDTEXT::fit(name, 16) + " " + FIXEDTEXT::fit(type, 16) +
               " " + items20 + " " + FIXEDTEXT::fit(associated, 50);
    };
    EXPECT_EQ(rows[0], row("COMP/SUB", "X", "DOUBLE", 15, "--"));
    EXPECT_EQ(rows[1], row("COMP", "NAMES", "STRING LEN=20", 100, "--"));
    EXPECT_EQ(rows[2], row("P2", "Y", "STRING LEN=20", 20, "Q/R/B"));
}

TEST_F(MemoryHelper, TheRegistryListHoldsEntriesWithoutOwningThem) {
    MEMORYLISTMODULE::MEMORYLISTTYPE memorylist;
    std::vector<std::unique_ptr<MEMORYTYPE>> entries;
    for (int k = 0; k < 3; ++k) {
        entries.push_back(std::make_unique<MEMORYTYPE>());
        entries.back()->isize = k + 1;
        // The list gets the bare pointer while the vector keeps ownership. Growth of the vector
        // moves the unique_ptrs but not the records, so pointers added earlier stay valid.
        MEMORYLISTMODULE::ADD(memorylist, entries.back().get());
    }
    EXPECT_EQ(MEMORYLISTMODULE::COUNT(memorylist), 3);
    for (int32_t p = 1; p <= 3; ++p) EXPECT_EQ(MEMORYLISTMODULE::GET(memorylist, p), entries[static_cast<size_t>(p - 1)].get());
    // Positions run from 1 to the count; zero, a negative position and one past the end give null
    // instead of failing.
    for (int32_t p : {0, -1, 4}) EXPECT_EQ(MEMORYLISTMODULE::GET(memorylist, p), nullptr) << p;
    // A node that refers to another type is not an entry.
    int other = 5;
    // The list now has a fourth node, so the null below comes from the type of the object and not
    // from the position.
    LISTMODULE::ADD(memorylist.list, LISTMODULE::ObjectRef(&other));
    EXPECT_EQ(MEMORYLISTMODULE::GET(memorylist, 4), nullptr);
    // Fetched before the list is cleared, so that the record can be read afterwards through a
    // pointer that came from the list.
    MEMORYTYPE* second = MEMORYLISTMODULE::GET(memorylist, 2);
    MEMORYLISTMODULE::CLEAR(memorylist);
    EXPECT_EQ(MEMORYLISTMODULE::COUNT(memorylist), 0);
    EXPECT_EQ(second->isize, 2);  // still a valid record
}

}  // namespace
