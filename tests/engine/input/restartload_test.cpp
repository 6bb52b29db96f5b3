// The end of the input phase for a restart or a fresh run, and the file copy
// of the input phase.
#include <fstream>

#include "fixedtext.h"
#include "input_fixture.h"

namespace {

namespace fs = std::filesystem;

class RestartLoadTest : public InputFixture {};

std::string bytes(size_t n, char seed) {
    std::string s(n, ' ');
    for (size_t k = 0; k < n; ++k) s[k] = static_cast<char>(seed + k % 23);
    return s;
}

TEST_F(RestartLoadTest, FileCopyReplacesTheTargetWhole) {
    struct Case {
        const char* what;
        size_t source;
        size_t oldTarget;  // 0: no target before
    };
    const Case cases[] = {
        {"empty source", 0, 0},
        {"one record of 512 bytes", 512, 0},
        {"1000 bytes in six records", 1000, 0},
        {"onto a longer target", 300, 5000},
        {"onto a shorter target", 3000, 10},
    };
    for (const Case& c : cases) {
        const std::string content = bytes(c.source, 'a');
        writeContent(data("source.bin"), content);
        fs::remove(data("target.bin"));
        if (c.oldTarget > 0) writeContent(data("target.bin"), bytes(c.oldTarget, 'A'));
        int32_t status = 0;
        INPCOPY(data("source.bin").string(), data("target.bin").string(), status);
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(fileContent(data("target.bin")), content) << c.what;
        EXPECT_EQ(fileContent(data("source.bin")), content) << c.what;
    }
}

TEST_F(RestartLoadTest, FileCopyFailures) {
    writeContent(data("target.bin"), "old");
    int32_t status = 0;
    INPCOPY(data("none.bin").string(), data("target.bin").string(), status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("I/O-error during read:"), std::string::npos) << output();
    EXPECT_EQ(traceback(), "GEOCOPY|INPCOPY|");
    EXPECT_EQ(fileContent(data("target.bin")), "old");

    ERRORLOGMOD::reset();
    console_.clear();
    writeContent(data("source.bin"), "new");
    INPCOPY(data("source.bin").string(), (project_ / "nofolder" / "target.bin").string(), status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("I/O-error during write:"), std::string::npos) << output();
    EXPECT_EQ(traceback(), "GEOCOPY|INPCOPY|");
}

}  // namespace
