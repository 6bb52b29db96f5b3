// Text-line files: what the reader delivers for each kind of line end and
// file size, the line counter, the writers of both programs and the safe
// replacement of what they write. Messages are the engine's here.
#include "foundation/formats/binread.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/base/caterror.h"
#include "tests/support/console_capture.h"
#include "tests/support/failed_write.h"
#include "tests/support/test_folder.h"
#include "tests/support/traceback_names.h"
#include "foundation/base/utilit90.h"

namespace {

class TextLineFiles : public ::testing::Test {
  protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        resetTextLineFiles();
        ERRORLOGMOD::reset();
        UNITS::reset();
    }
    std::string path(const std::string& name) const { return folder_.file(name); }

    // Every line the reader delivers up to and including "#eof", read into
    // variables of the given width (0: as long as the line).
    std::vector<std::string> readAll(const std::string& file, size_t width = 0) {
        std::vector<std::string> lines;
        for (int k = 0; k < 100000; ++k) {
            std::string line(width, ' ');
            int32_t status = -1;
            BINREAD(file, line, status);
            EXPECT_EQ(status, 0);
            if (status != 0) break;
            lines.push_back(FIXEDTEXT::trimRight(line));
            if (lines.back() == "#eof") break;
        }
        return lines;
    }
    bool anyUnitConnected() const {
        for (int32_t u = 1; u <= 50; ++u)
            if (UNITS::connected(u)) return true;
        return false;
    }

    TestFolder folder_{"textline"};
    ConsoleCapture console_;
};

TEST_F(TextLineFiles, LinesAndLineEndsAsTheReaderDeliversThem) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;  // without "#eof"
        int32_t count;
    };
    const std::vector<Case> cases = {
        {"empty file", "", {}, 0},
        {"two one-character lines", "a\r\nb\r\n", {"a", "b"}, 2},
        {"CR alone", "a\rb\r\n", {"a", "b"}, 2},
        {"LF alone", "a\nb\n", {"a", "b"}, 2},
        {"mixed", "a\nb\rc\r\nd", {"a", "b", "c", "d"}, 4},
        {"last line without its end", "x\r\ny", {"x", "y"}, 2},
        {"empty lines", "\r\n\r\n\n", {"", "", ""}, 3},
        {"TAB and SUB as blanks",
         "a\tb\x1A"
         "c\r\n",
         {"a b c"},
         1},
        {"end marker inside a line", "one\r\nbefore#eofafter\r\nnext\r\n", {"one"}, 3},
        {"other bytes unchanged", "\xE4\xF6\x01\r\n", {"\xE4\xF6\x01"}, 1},
    };
    const std::string file = path("t.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeContent(file, c.bytes);
        std::vector<std::string> expected = c.lines;
        expected.push_back("#eof");
        EXPECT_EQ(readAll(file), expected);
        EXPECT_FALSE(anyUnitConnected());
        EXPECT_EQ(BINRECORD(file), c.count);
    }
}

TEST_F(TextLineFiles, LinesAcrossBlockBoundaries) {
    // Files of 4096, 4097, 8192, 8193 and 12288 bytes whose lines have
    // many lengths, so that lines cross bytes 4096 and 8192.
    for (size_t size : {4096u, 4097u, 8192u, 8193u, 12288u}) {
        SCOPED_TRACE(size);
        std::vector<std::string> lines;
        std::string bytes;
        for (int k = 0; bytes.size() < size; ++k) {
            const size_t room = size - bytes.size();
            std::string line(std::min<size_t>(k * 37 % 700 + 1, room < 2 ? 0 : room - 2), 'a' + k % 26);
            if (room == 1) {
                bytes += "z";  // the last byte: a line without its end
                lines.push_back("z");
                break;
            }
            bytes += line + "\r\n";
            lines.push_back(line);
        }
        ASSERT_EQ(bytes.size(), size);
        writeContent(path("b.txt"), bytes);
        lines.push_back("#eof");
        EXPECT_EQ(readAll(path("b.txt")), lines);
        EXPECT_EQ(BINRECORD(path("b.txt")), static_cast<int32_t>(lines.size()) - 1);
    }
    // The longest line of a text-line file, wherever it begins.
    const std::string longest(4094, 'x');
    writeContent(path("l.txt"), std::string(4000, 'y') + "\r\n" + longest + "\r\n" + longest + "\r\n");
    EXPECT_EQ(readAll(path("l.txt")),
              (std::vector<std::string>{std::string(4000, 'y'), longest, longest, "#eof"}));
}

TEST_F(TextLineFiles, ShortVariablesCloseAndStartAgain) {
    const std::string file = path("s.txt");
    writeContent(file, "abcdefghij\r\nxy\r\n");
    // A line longer than the variable is cut; its rest is no further line.
    EXPECT_EQ(readAll(file, 4), (std::vector<std::string>{"abcd", "xy", "#eof"}));
    // After "#eof" the same name starts again; "close" ends early.
    std::string line(4, ' ');
    int32_t status = -1;
    BINREAD(file, line, status);
    EXPECT_EQ(line, "abcd");
    BINREAD("close", line, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(line, "abcd");
    EXPECT_FALSE(anyUnitConnected());
    BINREAD("close", line, status);  // nothing open: nothing happens
    EXPECT_EQ(status, 0);
    BINREAD(file, line, status);
    EXPECT_EQ(line, "abcd");
    // While a file is open the name is not looked at.
    BINREAD("another name", line, status);
    EXPECT_EQ(line, "xy  ");
}

TEST_F(TextLineFiles, FilesThatCannotBeRead) {
    struct Case {
        const char* what;
        std::string name;
    };
    std::filesystem::create_directory(path("folder"));
    const Case cases[] = {{"missing", path("absent.txt")}, {"a folder", path("folder")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ERRORLOGMOD::reset();
        console_.clear();
        std::string line(8, '#');
        int32_t status = 0;
        BINREAD(c.name, line, status);
        EXPECT_GT(status, 0);
        EXPECT_NE(console_.output().find("I/O-error during read"), std::string::npos) << console_.output();
        EXPECT_NE(console_.output().find(c.name), std::string::npos);
        EXPECT_EQ(tracebackNames(), std::vector<std::string>{"binread"});
        EXPECT_EQ(BINRECORD(c.name), -1);
        EXPECT_FALSE(anyUnitConnected());
    }
}

// ---------------------------------------------------------------------------
// Writers

TEST_F(TextLineFiles, TheToolboxWriter) {
    const std::string file = path("w.txt");
    writeContent(file, "old content\r\n");
    int32_t status = -1;
    for (const char* text : {"abc   ", "", "  x y  "}) {
        TLV::BINWRITE(file, text, status);
        ASSERT_EQ(status, 0);
    }
    // Until it is closed the old file stays as it was.
    EXPECT_EQ(fileContent(file), "old content\r\n");
    TLV::BINWRITE(file, "#eof  ", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fileContent(file), "abc\r\n\r\n  x y\r\n");
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"w.txt"});
    EXPECT_FALSE(anyUnitConnected());
    // A first call with "#eof" replaces the file by an empty one.
    TLV::BINWRITE(file, "#eof", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fileContent(file), "");
    // 1000 lines of 10 characters make 12000 bytes, read back line by line.
    std::vector<std::string> lines;
    for (int k = 0; k < 1000; ++k) {
        lines.push_back(std::string(9, 'a' + k % 26) + std::to_string(k % 10));
        TLV::BINWRITE(file, lines.back(), status);
    }
    TLV::BINWRITE(file, "#eof", status);
    EXPECT_EQ(fileContent(file).size(), 12000u);
    lines.push_back("#eof");
    EXPECT_EQ(readAll(file), lines);
    EXPECT_EQ(BINRECORD(file), 1000);

    // A different name: refused, the open file goes on.
    TLV::BINWRITE(file, "first", status);
    TLV::BINWRITE(path("other.txt"), "stray", status);
    EXPECT_GT(status, 0);
    EXPECT_NE(console_.output().find("I/O-error during write"), std::string::npos);
    EXPECT_EQ(tracebackNames(), std::vector<std::string>{"binwrite"});
    TLV::BINWRITE(file, "second", status);
    TLV::BINWRITE(file, "#eof", status);
    EXPECT_EQ(fileContent(file), "first\r\nsecond\r\n");
    EXPECT_FALSE(std::filesystem::exists(path("other.txt")));

    // A file in a folder that does not exist cannot be made.
    ERRORLOGMOD::reset();
    TLV::BINWRITE(path("none/x.txt"), "a", status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(tracebackNames(), std::vector<std::string>{"binwrite"});
}

TEST_F(TextLineFiles, TheEngineWriter) {
    const std::string file = path("flag.txt");
    int32_t status = -1;
    BINWRITE(file, "veldra", status);
    BINWRITE(file, "#eof and more", status);  // written, then the file is closed
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fileContent(file), "veldra\r\n#eof and more\r\n");
    BINWRITE(file, "one", status);
    BINWRITE(path("x"), "two", status);
    EXPECT_GT(status, 0);
    EXPECT_NE(console_.output().find("filenames are different"), std::string::npos);
    BINWRITE(file, "#eof", status);
    EXPECT_EQ(fileContent(file), "one\r\n");
    console_.clear();
    BINWRITE(path("none/x.txt"), "a", status);
    EXPECT_GT(status, 0);
    EXPECT_NE(console_.output().find("No such file or directory"), std::string::npos) << console_.output();
    EXPECT_NE(console_.output().find("file cannot be opened"), std::string::npos);
}

// A disk that fills while the engine's writer writes: the message names no
// file, so the line after it names the file and the reason; the file it
// would have replaced stays as it was.
TEST_F(TextLineFiles, TheEngineWriterNamesTheFileThatCouldNotBeWritten) {
    const std::string file = path("listing.txt");
    int32_t written = -1;
    BINWRITE(file, "old", written);
    BINWRITE(file, "#eof", written);
    ASSERT_EQ(written, 0);
    const std::string line(300, 'x');
    expectFailedWriteKeepsFile("engine writer", file, 1000, [&] {
        int32_t status = 0;
        for (int k = 0; k < 40 && status == 0; ++k) BINWRITE(file, line, status);
        if (status == 0) BINWRITE(file, "#eof", status);
        return status;
    });
    const std::string out = console_.output();
    EXPECT_TRUE(out.find("file cannot be written") != std::string::npos ||
                out.find("file cannot be closed") != std::string::npos)
        << out;
    EXPECT_NE(out.find(file + ": File too large"), std::string::npos) << out;
}

TEST_F(TextLineFiles, ManyFilesAtOnce) {
    int32_t a = 0, b = 0, status = -1;
    BINWRITM(path("a.txt"), a, "", status);  // a blank first text only opens
    BINWRITM(path("b.txt"), b, "b1", status);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    BINWRITM("", a, "a1", status);
    BINWRITM("", b, "b2  ", status);
    BINWRITM("", a, "#eof", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fileContent(path("a.txt")), "a1\r\n");
    EXPECT_FALSE(std::filesystem::exists(path("b.txt")));
    BINWRITM("", b, "#eof", status);
    EXPECT_EQ(fileContent(path("b.txt")), "b1\r\nb2\r\n");
    int32_t c = 0;
    BINWRITM(path("c.txt"), c, "", status);
    BINWRITM("", c, "#eof", status);
    EXPECT_EQ(fileContent(path("c.txt")), "");
    // A closed unit takes no more lines; the caller's unit stays.
    BINWRITM(path("c.txt"), c, "late", status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(tracebackNames(), std::vector<std::string>{"binwritm"});
    EXPECT_NE(c, 0);
    EXPECT_FALSE(anyUnitConnected());
}

TEST_F(TextLineFiles, AFullDiskKeepsTheOldFile) {
    const std::string file = path("keep.txt");
    writeContent(file, "the old lines\r\n");
    const std::string line(100, 'x');
    expectFailedWriteKeepsFile("tool box writer", file, 1000, [&] {
        int32_t status = 0;
        for (int k = 0; k < 50 && status == 0; ++k) TLV::BINWRITE(file, line, status);
        if (status == 0) TLV::BINWRITE(file, "#eof", status);
        return status;
    });
    expectFailedWriteKeepsFile("many-file writer", file, 1000, [&] {
        int32_t status = 0, unit = 0;
        BINWRITM(file, unit, "", status);
        for (int k = 0; k < 50 && status == 0; ++k) BINWRITM(file, unit, line, status);
        if (status == 0) BINWRITM(file, unit, "#eof", status);
        return status;
    });
}

}  // namespace
