// The contour layer files of a points table read into the contour and
// perturbation lists, on fixtures worked by hand: vertex matching at each
// reader's distance, closing vertices dropped, additional support points
// and the one question about them, points on a side inserted in order,
// the treatment codes of the pit contours (all "*isel:" lines counted, not
// the last five), and the capacities.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "foundation/formats/linefile_layout.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/measured/isorap.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

struct Element {
    Element(std::vector<double> ex, std::vector<double> ey, int32_t k = 1, float v = 1e38f,
            std::vector<std::string> c = {})
        : x(std::move(ex)), y(std::move(ey)), kind(k), value(v), comments(std::move(c)) {}
    std::vector<double> x, y;
    int32_t kind;
    float value;
    std::vector<std::string> comments;
};

class LayerFiles : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        TLV::dialogHooks().affirm = nullptr;
        isoline_ = projectFolder("geoout") / "isoline";
        fs::create_directories(isoline_);
        number_.assign(kCapacity, 0);
        x_.assign(kCapacity, 0.0);
        y_.assign(kCapacity, 0.0);
        value_.assign(kCapacity, 1e38f);
        list_.assign(200, -99);
        work_.assign(200, 0);
        wx_.assign(100, 0.0);
        wy_.assign(100, 0.0);
    }
    void TearDown() override {
        resetLineFileWriter();
        ToolProjectFixture::TearDown();
    }
    void point(double x, double y, float v = 1e38f) {
        const size_t k = static_cast<size_t>(points_.count++);
        number_[k] = static_cast<int32_t>(k) + 1;
        x_[k] = x;
        y_[k] = y;
        value_[k] = v;
    }
    // The layer file written by the program's writer.
    void write(const std::string& extension, const std::vector<Element>& elements) {
        const std::string path = (isoline_ / ("pts" + extension)).string();
        int32_t status = 0, pen = 1;
        for (const Element& e : elements) {
            LINEFILES.comments = static_cast<int32_t>(e.comments.size());
            for (size_t k = 0; k < e.comments.size(); ++k) LINEFILES.comment[k] = e.comments[k];
            ISOBLNWT(path, static_cast<int32_t>(e.x.size()), pen, e.value, 1, 1, e.kind, " ", e.x, e.y, status);
            ASSERT_EQ(status, 0);
        }
        ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    PointArrays& points() {
        points_.number = number_;
        points_.x = x_;
        points_.y = y_;
        points_.value = value_;
        points_.capacity = kCapacity;
        return points_;
    }
    LayerLists& lists(int32_t capacity = 200) {
        lists_ = LayerLists{list_, work_, capacity, wx_, wy_};
        return lists_;
    }
    std::vector<int32_t> list(size_t n) const { return {list_.begin(), list_.begin() + static_cast<long>(n)}; }
    // A layer file in the binary form (double precision) of one area
    // element of four points and the value: the first record, the
    // element's header, its points, the end record.
    static void binaryArea(const fs::path& file, float value, const std::array<std::array<double, 2>, 4>& points) {
        using namespace LINEFILE;
        Record first = firstRecord(Form::BinaryDouble), header{}, vertices{};
        for (const auto& [at, word] : {std::pair{0, 4}, {4, 1}, {12, 1}, {16, 1}, {20, 1}, {24, 0}}) put32(header, at, word);
        putReal(header, 8, value);
        for (size_t k = 0; k < points.size(); ++k) {
            putDouble(vertices, 16 * k, points[k][0]);
            putDouble(vertices, 16 * k + 8, points[k][1]);
        }
        setEndRecordNumber(first, 4);
        std::ofstream out(file, std::ios::binary);
        for (const Record& r : {first, header, vertices, endRecord()})
            out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
    }

    static constexpr int32_t kCapacity = 40;
    fs::path isoline_;
    PointArrays points_;
    LayerLists lists_;
    std::vector<int32_t> number_, list_, work_;
    std::vector<double> x_, y_, wx_, wy_;
    std::vector<float> value_;
    bool databaseOnly_ = false;
};

TEST_F(LayerFiles, OuterAndInnerContoursWithSidePoints) {
    // A square 0..100 of points 1-4, point 5 on its lower side at 60,
    // point 6 at 30 on it, point 7 on the lower side's extension, point 8
    // inside (the inner triangle's corner), 9 and 10 too.
    point(0, 0);
    point(100, 0);
    point(100, 100);
    point(0, 100);
    point(60, 0.005);
    point(30, 0);
    point(130, 0);
    point(40, 40);
    point(60, 40);
    point(50, 60);
    // The outer contour 0.3 off its points (0.09 <= 0.1 matches) and
    // closed by a repeated first vertex; the inner triangle.
    write(".con", {{{0.3, 100, 100, 0, 0.3}, {0, 0, 100, 100, 0}}});
    write(".cin", {{{40, 60, 50.5, 40}, {40, 40, 60.5, 40}}});
    int32_t status = -1;
    ISORAPO("pts", points(), lists(), databaseOnly_, status);
    ASSERT_EQ(status, 0);
    // Side 1-2 takes 6 (t 0.3) before 5 (t 0.6); 7 lies beyond the end.
    EXPECT_EQ(list(8), (std::vector<int32_t>{6, 1, 6, 5, 2, 3, 4, 0}));
    ISORAPI("pts", points(), lists(), databaseOnly_, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(list(12), (std::vector<int32_t>{6, 1, 6, 5, 2, 3, 4, -3, 8, 9, 10, 0}));
    EXPECT_TRUE(screen_->dialogs.empty());
    EXPECT_EQ(points_.count, 10);
    // ISORAPI again replaces the inner contours; without a file they stay.
    ISORAPI("pts", points(), lists(), databaseOnly_, status);
    EXPECT_EQ(list(12), (std::vector<int32_t>{6, 1, 6, 5, 2, 3, 4, -3, 8, 9, 10, 0}));
    fs::remove(isoline_ / "pts.cin");
    ISORAPI("pts", points(), lists(), databaseOnly_, status);
    EXPECT_EQ(list(12), (std::vector<int32_t>{6, 1, 6, 5, 2, 3, 4, -3, 8, 9, 10, 0}));
    // No outer contour file: an empty list; the inner contours then come
    // first.
    fs::remove(isoline_ / "pts.con");
    write(".cin", {{{40, 60, 50.5, 40}, {40, 40, 60.5, 40}}});
    ISORAPO("pts", points(), lists(), databaseOnly_, status);
    EXPECT_EQ(list(1), (std::vector<int32_t>{0}));
    ISORAPI("pts", points(), lists(), databaseOnly_, status);
    EXPECT_EQ(list(5), (std::vector<int32_t>{-3, 8, 9, 10, 0}));
}

TEST_F(LayerFiles, AdditionalSupportPointsAreAskedForOnce) {
    point(0, 0);
    point(10, 0);
    point(10, 10);
    // Two vertices without points; the element's value goes to them.
    write(".con", {{{0, 10, 10, 0}, {0, 0, 10, 10}, 1, 7.5f}});
    screen_->answer(true);
    int32_t status = -1;
    ISORAPO("pts", points(), lists(), databaseOnly_, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(screen_->dialogs.size(), 1u);
    EXPECT_NE(screen_->dialogs[0].question.find("Use them?"), std::string::npos);
    EXPECT_EQ(points_.count, 4);
    EXPECT_EQ(points_.added, 1);
    EXPECT_EQ(number_[3], -1);
    EXPECT_EQ(value_[3], 7.5f);
    EXPECT_FALSE(databaseOnly_);
    // The 0.3 vertex: matched by the outer contour reader, not by the
    // perturbation reader (0.09 > 0.01), which adds it without asking.
    write(".sto", {{{0.3, 10}, {0, 0}, 0}});
    ISORAPS("pts", points(), lists(), databaseOnly_, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(screen_->dialogs.size(), 1u);
    EXPECT_EQ(points_.added, 2);
    EXPECT_EQ(list(4), (std::vector<int32_t>{2, 5, 2, 0}));
}

TEST_F(LayerFiles, DecliningSnapsEveryVertexToItsNearestPoint) {
    point(0, 0);
    point(10, 0);
    point(10, 10);
    write(".con", {{{0, 10, 10, 0}, {0, 0, 10, 10}}});
    write(".sto", {{{0.3, 9.5}, {0, 0.2}, 0}, {{5, 5}, {5, 5}, 0}});
    screen_->answer(false);
    int32_t status = -1;
    ISORAPO("pts", points(), lists(), databaseOnly_, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(databaseOnly_);
    // (0, 10) snaps to point 1 or 3 at equal distance: the lower index.
    EXPECT_EQ(list(5), (std::vector<int32_t>{3, 1, 2, 3, 0}));
    ISORAPS("pts", points(), lists(), databaseOnly_, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(screen_->dialogs.size(), 1u);
    EXPECT_EQ(points_.count, 3);
    // Two equal points keep one vertex: a one-index record.
    EXPECT_EQ(list(6), (std::vector<int32_t>{2, 1, 2, 1, 1, 0}));
}

TEST_F(LayerFiles, PitContoursFollowTheirTreatmentCodes) {
    point(0, 0, 90.0f);
    point(100, 0);
    point(100, 100);
    point(0, 100, 80.0f);
    const std::vector<double> sx{1, 101, 101, 1}, sy{1, 1, 101, 101};
    const std::vector<std::string> many{"*isel: 1, h=   95.50", "*remarks"};
    write(".res", {{sx, sy, 1, 1e38f, {"*isel: 2"}},                      // code 2: skipped
                   {sx, sy, 1, 1e38f, many},                              // code 1, six remarks after it
                   {{300, 420, 420, 300}, {0, 0, 150, 0}, 0, 1e38f, {}},  // a line ending 0 from its start
                   {{500, 740, 740}, {0, 0, 10}, 0, 1e38f, {}},           // ends 241 apart: skipped
                   {{900, 950, 950}, {0, 0, 50}, 1, 1e38f, {"*isel: 3"}}});
    // Six remarks between the code-1 line and its element: more than the
    // comment table of the line file reader holds.
    {
        const fs::path res = isoline_ / "pts.res";
        std::ifstream in(res, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find("*remarks");
        ASSERT_NE(at, std::string::npos);
        const size_t end = text.find("\r\n", at);
        std::string six;
        for (int k = 0; k < 6; ++k) six += std::string("* a remark") + (k < 5 ? "\r\n" : "");
        text.replace(at, end - at, six);
        std::ofstream(res, std::ios::binary) << text;
    }
    list_[0] = 0;
    int32_t status = -1;
    ISORAPR("pts", points(), lists(), status);
    ASSERT_EQ(status, 0);
    // The square: matched within |dx| + |dy| < 5; the points without value
    // take the level, the others keep theirs.
    EXPECT_EQ(list(5), (std::vector<int32_t>{-4, 1, 2, 3, 4}));
    EXPECT_EQ(value_[0], 90.0f);
    EXPECT_EQ(value_[1], 95.5f);
    EXPECT_EQ(value_[3], 80.0f);
    // The closed line: three points added with the level (its closing
    // vertex dropped).
    EXPECT_EQ(list(10), (std::vector<int32_t>{-4, 1, 2, 3, 4, -3, 5, 6, 7, 0}));
    EXPECT_EQ(points_.added, 3);
    EXPECT_EQ(value_[4], 95.5f);
    EXPECT_EQ(number_[6], -3);
}

TEST_F(LayerFiles, FullListsAndPointArraysGiveMessage10) {
    point(0, 0);
    point(10, 0);
    point(10, 10);
    write(".con", {{{0, 10, 10, 0}, {0, 0, 10, 10}}});
    int32_t status = -1;
    screen_->answer(true);
    ISORAPO("pts", points(), lists(4), databaseOnly_, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("Insufficient memory"));
    points_.capacity = 3;
    points_.number = number_;
    points_.x = x_;
    points_.y = y_;
    points_.value = value_;
    lists_ = LayerLists{list_, work_, 200, wx_, wy_};
    ISORAPO("pts", points_, lists_, databaseOnly_, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(points_.count, 3);
}

// Levels that no water has and vertices that no map has, as a layer file
// may hold them: a pit level of 1e308 (infinite in single precision) or of
// -200,000 m on its code-1 line, an element value that is infinite or of
// 2e5 m, which would go to the support points added, a vertex that is no
// number. Each reader refuses the file with the element (1-based), the
// field and the value (TLVTOOLS 660: the range of heads) or the coordinate
// (TLVTOOLS 610) and the file's path; no point takes the level and none is
// added.
TEST_F(LayerFiles, LevelsAndVerticesThatNoWaterHasAreRefused) {
    struct Case {
        const char* what;
        const char* extension;
        const char* text;   // the file; nullptr: the binary area below
        float value;        // the binary area's value
        double x;           // the binary area's second vertex
        const char* shown;  // what the message says
    };
    const char* square = "    4   1  1.0E+38   1   1   1\r\n 0.0 0.0\r\n 200.0 0.0\r\n 200.0 200.0\r\n 0.0 200.0\r\n";
    const std::string pit1e308 = std::string("*isel: 1, h=   1e308\r\n") + square;
    const std::string pitDeep = std::string("*isel: 1, h=-200000.\r\n") + square;
    const std::string second = std::string(square) + "*isel: 1, h=9.99E+99\r\n" + square;
    const float infinite = std::numeric_limits<float>::infinity(), none = 1e38f;
    const Case cases[] = {
        {"a pit level of 1e308", ".res", pit1e308.c_str(), 0, 0,
         "Record 1: the field H holds 1.00000E+308"},
        {"a pit level of -200,000 m", ".res", pitDeep.c_str(), 0, 0, "the field H holds -2.00000E+05"},
        {"the pit level of the second element", ".res", second.c_str(), 0, 0, "Record 2: the field H"},
        // A value or a coordinate that no line file holds: the reader of
        // line files refuses the element.
        {"an outer contour of the value infinity", ".con", nullptr, infinite, 200.0,
         "Element 1: a coordinate or value that is no number,"},
        {"an inner contour of the value 2e5", ".cin",
         "    3   1  2.0E+05   1   1   1\r\n 20.0 20.0\r\n 80.0 20.0\r\n 50.0 80.0\r\n", 0, 0,
         "the field VALUE holds 2.00000E+05"},
        {"a vertex that is no number", ".sto", nullptr, none, std::nan(""),
         "a coordinate outside -1.0E+09 to 1.0E+09: NaN"},
        {"a vertex of 1e300 in the pit contours", ".res", nullptr, none, 1e300,
         "a coordinate outside -1.0E+09 to 1.0E+09: 1.00000E+300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        points_ = PointArrays{};
        value_.assign(kCapacity, 1e38f);
        point(0, 0);
        point(100, 0);
        point(100, 100);
        for (const char* e : {".con", ".cin", ".sto", ".res"}) fs::remove(isoline_ / (std::string("pts") + e));
        const fs::path file = isoline_ / (std::string("pts") + c.extension);
        if (c.text != nullptr) {
            std::ofstream(file, std::ios::binary) << c.text;
        } else {
            binaryArea(file, c.value, {{{0, 0}, {c.x, 0}, {200, 200}, {0, 200}}});
            if (std::string(c.extension) == ".res") {
                // The code-1 line before the area: a comment record.
                std::string bytes = fileContent(file);
                LINEFILE::Record comment{};
                LINEFILE::put32(comment, 0, LINEFILE::kCommentKind);
                LINEFILE::putText(comment, 4, FIXEDTEXT::fit("*isel: 1, h=   95.50", 72));
                bytes.insert(80, reinterpret_cast<const char*>(comment.data()), comment.size());
                LINEFILE::Record first{};
                std::copy_n(bytes.begin(), 80, first.begin());
                LINEFILE::setEndRecordNumber(first, 5);
                std::copy_n(first.begin(), 80, bytes.begin());
                writeContent(file, bytes);
            }
        }
        screen_->answer(true);
        screen_->boxes.clear();
        list_.assign(200, 0);
        int32_t status = -1;
        const std::string ext = c.extension;
        if (ext == ".res") {
            ISORAPR("pts", points(), lists(), status);
        } else if (ext == ".con") {
            ISORAPO("pts", points(), lists(), databaseOnly_, status);
        } else if (ext == ".cin") {
            ISORAPI("pts", points(), lists(), databaseOnly_, status);
        } else {
            ISORAPS("pts", points(), lists(), databaseOnly_, status);
        }
        EXPECT_EQ(status, 1);
        std::string shown;
        for (const std::string& t : boxTexts()) shown += t + "\n";
        EXPECT_TRUE(boxShown(c.shown)) << shown;
        EXPECT_TRUE(boxShown("pts" + ext)) << shown;
        EXPECT_EQ(points_.count, 3);
        EXPECT_EQ(points_.added, 0);
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(value_[static_cast<size_t>(k)], 1e38f) << k;
    }
}

TEST_F(LayerFiles, TheReducedReaderKeepsOnlyMatchedVertices) {
    point(0, 0);
    point(10, 0);
    point(10, 10);
    write(".con", {{{0.05, 10, 10, 0, 0.05}, {0, 0, 10, 10, 0}}, {{50, 60, 60}, {50, 50, 60}}});
    int32_t status = -1;
    ISOHACO("pts", points(), lists(), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(list(6), (std::vector<int32_t>{3, 1, 2, 3, 0, 0}));
    EXPECT_EQ(points_.count, 3);
}

}  // namespace
