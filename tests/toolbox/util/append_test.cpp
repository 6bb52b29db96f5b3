// Reopening a text file for appending: the file's bytes kept as they are
// (trailing blanks, long lines, its line ends), the unit behind its last
// line, failures that leave the file as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "tests/support/failed_write.h"
#include "tests/support/test_folder.h"
#include "toolbox/util/tlv_append.h"
#include "tests/support/toolbox_fixture.h"

namespace {

class AppendTest : public ToolboxFixture {
  protected:
    std::string path(const std::string& name) const { return folder_.file(name); }
    // Appends through the unit APPEND returns; the status.
    int32_t appendLine(const std::string& file, const std::string& text) {
        int32_t unit = 0, status = -1;
        int64_t kept = 0;
        TLV::APPEND(unit, file, kept, status);
        if (status != 0) return status;
        // A line that cannot be written (or flushed at closing) is the
        // caller's failure: it cuts the file back.
        const bool written = std::fputs(text.c_str(), UNITS::handle(unit)) >= 0 && std::fflush(UNITS::handle(unit)) == 0;
        if (!written) {
            TLV::abandonAppend(unit, file, kept);
            return 4;
        }
        return UNITS::close(unit) ? status : 4;
    }
    TestFolder folder_{"tlvappend"};
};

TEST_F(AppendTest, LinesComeBackAndTheNextLineFollowsThem) {
    struct Case {
        const char* what;
        std::optional<std::string> before;  // none: no file
        std::string after;                  // after the line "new" was appended
    };
    const std::string longLine(1500, 'l');
    const std::vector<Case> cases = {
        {"no file", std::nullopt, "new\n"},
        {"empty file", "", "new\n"},
        {"trailing blanks", "one\ntwo   \nthree\n", "one\ntwo   \nthree\nnew\n"},
        {"CR LF lines", "one  \r\ntwo\r\n", "one  \r\ntwo\r\nnew\n"},
        {"last line without its end", "one\ntwo", "one\ntwo\nnew\n"},
        {"CR LF, last line without its end", "one\r\ntwo", "one\r\ntwo\r\nnew\n"},
        {"a long line", longLine + "\nz\n", longLine + "\nz\nnew\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("t.txt");
        std::filesystem::remove(file);
        if (c.before) writeContent(file, *c.before);
        EXPECT_EQ(appendLine(file, "new\n"), 0);
        EXPECT_EQ(fileContent(file), c.after);
        EXPECT_EQ(folder_.entries(), std::vector<std::string>{"t.txt"});  // no temporary file left
        for (int32_t u = 1; u <= 50; ++u) EXPECT_FALSE(UNITS::connected(u)) << u;
    }
    EXPECT_TRUE(lastBox().empty());
}

TEST_F(AppendTest, FailuresKeepTheFile) {
    std::filesystem::create_directory(path("folder"));
    int32_t unit = 0, status = 0;
    TLV::APPEND(unit, path("folder"), status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(unit, 0);
    EXPECT_TRUE(screen().boxes.empty());
    const std::string file = path("keep.txt");
    std::string content;
    for (int k = 0; k < 100; ++k) content += "line " + std::to_string(k) + "   \n";
    writeContent(file, content);
    expectFailedWriteKeepsFile("append", file, 300, [&] { return appendLine(file, "new\n"); });
}

}  // namespace
