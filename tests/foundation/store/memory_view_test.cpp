// Typed views of locked arrays: checked for the element type and the lock,
// covering the array's elements from the first to the last, and staying put
// while compaction moves the arrays around them.
#include <functional>
#include <numeric>

#include "tests/support/store_fixture.h"

namespace {

class ViewTest : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(10000);
    }
    bool mentions(int32_t message) const {
        const std::string n = std::to_string(message);
        return output().find("Message " + std::string(4 - n.size(), ' ') + n + " in REFOPN") !=
               std::string::npos;
    }
    static void openBlock(std::string_view name) {
        int32_t status = 0;
        AREABOPN(name, status);
        ASSERT_EQ(status, 0);
    }
    static void closeBlock(std::string_view name) {
        int32_t status = 0;
        AREABCLS(name, status);
        ASSERT_EQ(status, 0);
    }
};

// The view spans every element in storage order, first index fastest: its
// first and last elements are the array's (1, 1) and (d1, d2), and a write
// through it is what the section reads see.
TEST_F(ViewTest, TheViewCoversTheElementsFromFirstToLast) {
    const int32_t index = define("grid", kDouble, 8, 7, 3);
    std::vector<double> values(21);
    std::iota(values.begin(), values.end(), 1.0);
    int32_t status = 0;
    MEMWTD(index, values, status);
    openBlock("kernel");
    auto v = MEMORYMOD::lockView<double>("grid", status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(v.size(), 21u);
    EXPECT_EQ(v.front(), 1.0);
    EXPECT_EQ(v[(7 - 1) + 7 * (2 - 1)], 14.0);  // element (7, 2)
    EXPECT_EQ(v.back(), 21.0);
    v.front() = -1.0;
    v.back() = -21.0;
    std::vector<double> corner(1);
    MEMRD2(index, corner, 1, 1, 1, 1, status);
    EXPECT_EQ(corner[0], -1.0);
    MEMRD2(index, corner, 7, 7, 3, 3, status);
    EXPECT_EQ(corner[0], -21.0);
    // The index form sees the same elements while the lock holds.
    auto again = MEMORYMOD::view<const double>(index, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(again.data(), v.data());
    EXPECT_EQ(again.size(), v.size());
    closeBlock("kernel");
}

TEST_F(ViewTest, EveryElementTypeHasItsView) {
    int32_t status = 0;
    openBlock("kernel");
    define("i2", kInteger, 2, 5);
    define("i4", kInteger, 4, 5);
    define("r4", kReal, 4, 5);
    define("l4", kLogical, 4, 5);
    EXPECT_EQ(MEMORYMOD::lockView<int16_t>("i2", status).size(), 5u);
    EXPECT_EQ(MEMORYMOD::lockView<int32_t>("i4", status).size(), 5u);
    EXPECT_EQ(MEMORYMOD::lockView<float>("r4", status).size(), 5u);
    auto logical = MEMORYMOD::lockView<MEMORYMOD::Logical>("l4", status);
    ASSERT_EQ(logical.size(), 5u);
    logical[4] = 1;
    std::vector<MEMORYMOD::LogicalWord> back(5);
    MEMRDL(MEMNR("l4"), back, status);
    EXPECT_EQ(back[4], 1);
    // An untyped array takes the type of its first view.
    const int32_t untyped = define("raw", 0, 8, 2);
    EXPECT_EQ(MEMORYMOD::lockView<double>("raw", status).size(), 2u);
    EXPECT_EQ(entry(untyped).typeCode(), kDouble);
    closeBlock("kernel");
}

// A view of another type or element length is refused, not given: an empty
// view, a message with the name history and a positive status; no lock is
// taken for it.
TEST_F(ViewTest, ATypeMismatchIsRefused) {
    define("reals", kReal, 4, 10);
    define("ints2", kInteger, 2, 10);
    define("text", kCharacter, 8, 10);
    define("dbl", kDouble, 8, 10);
    openBlock("kernel");
    struct Case {
        const char* what;
        std::span<std::byte> (*take)(int32_t&);
    };
    const Case cases[] = {
        {"real as double",
         [](int32_t& s) { return std::as_writable_bytes(MEMORYMOD::lockView<double>("reals", s)); }},
        {"real as integer",
         [](int32_t& s) { return std::as_writable_bytes(MEMORYMOD::lockView<int32_t>("reals", s)); }},
        {"short integer as integer",
         [](int32_t& s) { return std::as_writable_bytes(MEMORYMOD::lockView<int32_t>("ints2", s)); }},
        {"text as logical",
         [](int32_t& s) {
             return std::as_writable_bytes(MEMORYMOD::lockView<MEMORYMOD::Logical>("text", s));
         }},
        {"double as real",
         [](int32_t& s) { return std::as_writable_bytes(MEMORYMOD::lockView<float>("dbl", s)); }},
    };
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();
        clearOutput();
        int32_t status = 0;
        EXPECT_TRUE(c.take(status).empty()) << c.what;
        EXPECT_EQ(status, 4) << c.what;
        EXPECT_TRUE(mentions(40)) << c.what << output();
        EXPECT_EQ(traceback(), std::vector<std::string>{"memview"}) << c.what;
    }
    EXPECT_TRUE(MEMORYMOD::store().locks.empty());
    // A name the catalogue lacks, and an index outside it.
    ERRORLOGMOD::reset();
    int32_t status = 0;
    EXPECT_TRUE(MEMORYMOD::lockView<double>("absent", status).empty());
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memadu", "memadr", "memview"}));
    ERRORLOGMOD::reset();
    status = 0;
    EXPECT_TRUE(MEMORYMOD::view<double>(2011, status).empty());
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback(), std::vector<std::string>{"memview"});
    closeBlock("kernel");
}

// Only a locked array has a view: before its lock and after the block that
// took it closes, the index form refuses.
TEST_F(ViewTest, AnUnlockedArrayHasNoView) {
    const int32_t index = define("heads", kDouble, 8, 4);
    int32_t status = 0;
    EXPECT_TRUE(MEMORYMOD::view<double>(index, status).empty());
    EXPECT_EQ(status, 4);
    EXPECT_TRUE(mentions(98));
    EXPECT_EQ(traceback(), std::vector<std::string>{"memview"});

    openBlock("kernel");
    status = 0;
    EXPECT_EQ(MEMORYMOD::lockView<double>("heads", status).size(), 4u);
    EXPECT_EQ(MEMORYMOD::view<double>(index, status).size(), 4u);
    closeBlock("kernel");
    ERRORLOGMOD::reset();
    EXPECT_TRUE(MEMORYMOD::view<double>(index, status).empty());
    EXPECT_EQ(status, 4);
    EXPECT_EQ(traceback(), std::vector<std::string>{"memview"});
}

// While the lock holds, compaction moves the arrays around the viewed one
// but never that one: its view keeps pointing at its elements.
TEST_F(ViewTest, TheViewStaysValidAcrossCompaction) {
    int32_t status = 0;
    const int32_t below = define("below", kDouble, 8, 100);
    define("viewed", kDouble, 8, 50);
    const int32_t gap = define("gap", kDouble, 8, 100);
    const int32_t above = define("above", kDouble, 8, 100);
    std::vector<double> marks(100, 7.0);
    MEMWTD(above, marks, status);

    openBlock("kernel");
    auto v = MEMORYMOD::lockView<double>("viewed", status);
    ASSERT_EQ(status, 0);
    std::iota(v.begin(), v.end(), 0.0);
    double* const where = v.data();
    MEMDEL(below, status);
    MEMDEL(gap, status);
    const int32_t aboveStart = entry(above).start;
    // A definition that fits only once the gap is closed compacts the pool;
    // so does MEMROI.
    const int32_t filler = define("filler", kDouble, 8, 9700);
    EXPECT_EQ(entry(filler).state, 0);                // in the pool, not in a slot
    EXPECT_EQ(entry(above).start, aboveStart - 100);  // the array above moved down
    MEMROI(MEMORYMOD::pool(), status);
    EXPECT_EQ(v.data(), where);
    EXPECT_EQ(MEMORYMOD::view<double>(MEMNR("viewed"), status).data(), where);
    for (size_t k = 0; k < v.size(); ++k) ASSERT_EQ(v[k], static_cast<double>(k));
    v[49] = 4.5;
    std::vector<double> back(50);
    MEMRDD(MEMNR("viewed"), back, status);
    EXPECT_EQ(back[0], 0.0);
    EXPECT_EQ(back[49], 4.5);
    MEMRDD(above, marks, status);
    EXPECT_EQ(marks, std::vector<double>(100, 7.0));
    closeBlock("kernel");
}

}  // namespace

namespace {

// A chain of look-ups on one status ends with the first failure: the views
// after it are empty, their arrays are not locked, and the status is the
// failure's, whatever succeeds later. The binding keeps it the same way and
// gives the extents of what it bound.
TEST_F(ViewTest, AFailureStaysThroughTheLookUpsAfterIt) {
    define("first", kReal, 4, 6);
    define("third", kDouble, 8, 4, 2);
    openBlock("kernel");
    struct Case {
        const char* label;
        std::vector<std::string> names;
    };
    for (const Case& c : {Case{"missing first", {"absent", "first", "third"}},
                          Case{"missing middle", {"first", "absent", "third"}},
                          Case{"missing last", {"first", "third", "absent"}}}) {
        SCOPED_TRACE(c.label);
        int32_t status = 0;
        bool failed = false;
        for (const std::string& name : c.names) {
            const size_t size = name == "third" ? MEMORYMOD::lockView<const double>(name, status).size()
                                                : MEMORYMOD::lockView<const float>(name, status).size();
            if (name == "absent") failed = true;
            EXPECT_EQ(size == 0, failed) << name;
            EXPECT_EQ(status > 0, failed) << name;
        }
        EXPECT_GT(status, 0);
    }
    closeBlock("kernel");

    openBlock("bound");
    int32_t status = 0;
    MEMORYMOD::Binding bind(status);
    auto a = bind.view<float>("first");
    auto none = bind.optional<const float>("absent");
    EXPECT_TRUE(bind.ok());
    EXPECT_EQ(a.size(), 6u);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(bind.extents("third")[0], 4);
    EXPECT_EQ(bind.extents("third")[1], 2);
    auto wrong = bind.view<int32_t>("third");  // a double array seen as integers
    EXPECT_TRUE(wrong.empty());
    EXPECT_FALSE(bind.ok());
    const int32_t failure = status;
    EXPECT_TRUE(bind.view<const double>("third").empty());
    EXPECT_EQ(bind.extents("first"), (MEMORYMOD::Extents{}));
    EXPECT_EQ(status, failure);
    closeBlock("bound");

    int32_t missing = 0;
    MEMORYMOD::Binding other(missing);
    EXPECT_EQ(other.extents("absent"), (MEMORYMOD::Extents{}));
    EXPECT_GT(missing, 0);
    EXPECT_TRUE(mentions(96));
}

}  // namespace

namespace {

// The binding refuses a view shorter than the count its step needs, with
// the name and both counts, and keeps that failure like any other.
TEST_F(ViewTest, AViewShorterThanTheStepNeedsIsAFailure) {
    define("heads", kDouble, 8, 4);
    openBlock("bound");
    int32_t status = 0;
    MEMORYMOD::Binding bind(status);
    auto heads = bind.view<const double>("heads");
    EXPECT_TRUE(bind.holds("heads", heads, 4));
    auto none = bind.optional<const float>("absent");
    EXPECT_TRUE(bind.holdsIfBound("absent", none, 100));
    EXPECT_FALSE(bind.holds("heads", heads, 5));
    EXPECT_GT(status, 0);
    EXPECT_TRUE(mentions(150));
    EXPECT_NE(output().find("Field heads    holds        4 elements,        5 are needed."), std::string::npos)
        << output();
    EXPECT_EQ(traceback(), std::vector<std::string>{"memview"});
    const int32_t failure = status;
    EXPECT_FALSE(bind.holds("heads", heads, 1));
    EXPECT_EQ(status, failure);
    closeBlock("bound");
}

// The look-up switch of the tests: a recorded look-up names each array
// once, whether found or not; a hidden name is absent to every look-up
// (MEMNR, MEMADR, views, bindings) but not to a definition, which still
// finds the array it would replace.
TEST_F(ViewTest, TheLookUpSwitchRecordsNamesAndHidesOne) {
    define("first", kReal, 4, 6);
    define("second", kInteger, 4, 2);
    auto& probe = MEMORYMOD::lookupProbe();
    probe.recording = true;
    EXPECT_NE(MEMNR("first"), 0);
    EXPECT_EQ(MEMNR("absent"), 0);
    EXPECT_NE(MEMNR("first"), 0);
    openBlock("kernel");
    int32_t status = 0;
    MEMORYMOD::Binding bind(status);
    EXPECT_EQ(bind.view<const int32_t>("second").size(), 2u);
    closeBlock("kernel");
    EXPECT_EQ(probe.names, (std::vector<std::string>{"first", "absent", "second"}));
    EXPECT_EQ(probe.found, (std::vector<std::string>{"first", "second"}));

    MEMORYMOD::clearLookupProbe();
    MEMORYMOD::lookupProbe().hidden = "first";
    EXPECT_EQ(MEMNR("first"), 0);
    EXPECT_FALSE(MEMORYMOD::Binding::present("first"));
    openBlock("kernel");
    int64_t address = 0;
    MEMADR("first", address, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(mentions(96));
    status = 0;
    EXPECT_TRUE(MEMORYMOD::lockView<float>("first", status).empty());
    EXPECT_GT(status, 0);
    status = 0;
    MEMORYMOD::Binding hidden(status);
    EXPECT_TRUE(hidden.optional<float>("first").empty());
    EXPECT_TRUE(hidden.ok());
    EXPECT_TRUE(hidden.view<float>("first").empty());
    EXPECT_FALSE(hidden.ok());
    closeBlock("kernel");
    int32_t index = 0;
    status = 0;
    MEMDEF("first", kReal, 4, 6, 0, 0, 0, index, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(index, 1);  // the array defined first, not a second one
    MEMORYMOD::clearLookupProbe();
    EXPECT_EQ(MEMNR("first"), 1);
}

}  // namespace

namespace {

// Whole-array copies by name keep a failure like a binding: a missing array
// is its name's message, a short one names both counts, and a chain of
// them on one status ends with the first failure and its one message (the
// store's operations take the index 0 of a failed look-up quietly).
TEST_F(ViewTest, NamedCopiesKeepTheFirstFailure) {
    const int32_t first = define("first", kReal, 4, 3);
    define("second", kInteger, 4, 2);
    std::vector<float> values{1.0f, 2.0f, 3.0f};
    int32_t status = 0;
    EXPECT_TRUE(MEMORYMOD::writeNamed("first", std::span<const float>(values), status));
    std::vector<float> back(3);
    EXPECT_TRUE(MEMORYMOD::readNamed("first", std::span<float>(back), 3, status));
    EXPECT_EQ(back, values);

    struct Case {
        const char* label;
        std::function<void(int32_t&)> chain;
        int32_t message;
        const char* text;
    };
    std::vector<int32_t> ints(4);
    const std::vector<Case> cases = {
        {"missing, then a success",
         [&](int32_t& s) {
             MEMORYMOD::readNamed("absent", std::span<float>(back), 1, s);
             MEMORYMOD::readNamed("first", std::span<float>(back), 3, s);
         },
         96, "Field absent   is missing."},
        {"short, then a success",
         [&](int32_t& s) {
             MEMORYMOD::readNamed("second", std::span<int32_t>(ints), 4, s);
             MEMORYMOD::readNamed("first", std::span<float>(back), 3, s);
         },
         150, "Field second   holds        2 elements,        4 are needed."},
        {"missing index, then store operations by index",
         [&](int32_t& s) {
             MEMRDR(MEMORYMOD::required("absent", s), back, s);
             MEMRDR(MEMORYMOD::required("first", s), back, s);
             MEMCOP(MEMORYMOD::required("first", s), MEMORYMOD::required("absent", s), s);
             MEMDEL(MEMORYMOD::required("absent", s), s);
         },
         96, "Field absent   is missing."},
        {"copy into a missing target",
         [&](int32_t& s) {
             MEMORYMOD::copyNamed("first", "absent", s);
             MEMORYMOD::writeNamed("first", std::span<const float>(values), s);
         },
         96, "Field absent   is missing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clearOutput();
        ERRORLOGMOD::reset();
        int32_t s = 0;
        c.chain(s);
        EXPECT_GT(s, 0);
        EXPECT_TRUE(mentions(c.message)) << output();
        EXPECT_NE(output().find(c.text), std::string::npos) << output();
        EXPECT_EQ(output().find("Message", output().find("Message") + 1), std::string::npos)
            << "one message only: " << output();
    }
    EXPECT_EQ(MEMNR("first"), first);  // nothing deleted after the failure
}

}  // namespace
