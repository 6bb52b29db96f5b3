// Turn-taking with the tool box on the hydrograph files, with a second
// process in the tool box's place: the writer waits while that process
// holds its marker and writes once it is gone; a marker of another content
// does not stop it; a marker that nobody removes stops it only up to the
// limit of the wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "hydrograph_fixture.h"

namespace {

class Turns : public HydrographFixture {
  protected:
    // Writes the tool box's marker as the tool box does: "talveron.ini"
    // complete, then renamed.
    static bool toolboxMarker(const std::string& folder, const char* firstLine) {
        const std::string draft = folder + "/talveron.ini", marker = folder + "/talveron.inf";
        const int fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        const std::string text = std::string(firstLine) + "\r\n";
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        return ::close(fd) == 0 && written && ::rename(draft.c_str(), marker.c_str()) == 0;
    }
    static void sleepFor(double seconds) {
        timespec t{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
        while (::nanosleep(&t, &t) != 0) {
        }
    }
    static double since(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    static int32_t occurrences(const std::string& text, const std::string& what) {
        int32_t n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }
};

// A second process holds the tool box's marker for 1.2 s: the writer waits
// (telling so once after 26 checks), writes nothing meanwhile, and writes
// the files once the marker is gone.
TEST_F(Turns, TheWriterWaitsWhileAnotherProcessHoldsTheFiles) {
    HYDROTURN::WAIT.stepMilliseconds = 20;
    const std::string folder = markerFolder();
    std::filesystem::create_directories(folder);
    const std::string header = file("inf"), engineMarker = folder + "/veldra.inf";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The tool box: takes its turn, holds it, and checks that the
        // engine neither wrote nor took its marker meanwhile.
        ::close(ready[0]);
        if (!toolboxMarker(folder, "talveron")) ::_exit(2);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
        ::close(ready[1]);
        sleepFor(1.2);
        const bool untouched = ::access(header.c_str(), F_OK) != 0 && ::access(engineMarker.c_str(), F_OK) != 0;
        ::unlink((folder + "/talveron.inf").c_str());
        ::_exit(untouched ? 0 : 1);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    step(2);
    const auto start = std::chrono::steady_clock::now();
    const int32_t status = outputTime(2);
    const double waited = since(start);
    int childStatus = 0;
    ASSERT_EQ(::waitpid(child, &childStatus, 0), child);
    ASSERT_TRUE(WIFEXITED(childStatus));
    EXPECT_EQ(WEXITSTATUS(childStatus), 0) << "the engine wrote while the tool box held the files";
    ASSERT_EQ(status, 0) << output();
    EXPECT_GE(waited, 1.0);
    EXPECT_EQ(occurrences(output(), "Wait until TALVERON has finished hydrograph views."), 1) << output();
    EXPECT_EQ(this->header()[GANGLINE::kTimesWritten], 2);
    EXPECT_FALSE(fileExists(engineMarker));
}

// A tool box marker that does not begin with "talveron" is no turn.
TEST_F(Turns, AMarkerOfAnotherContentDoesNotStopTheWriter) {
    HYDROTURN::WAIT.stepMilliseconds = 20;
    std::filesystem::create_directories(markerFolder());
    ASSERT_TRUE(toolboxMarker(markerFolder(), "veldra"));
    step(2);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(outputTime(2), 0) << output();
    EXPECT_LT(since(start), 0.5);
    EXPECT_EQ(output().find("Wait until TALVERON"), std::string::npos);
}

// A marker that nobody removes (a tool box that ended without giving its
// turn back) holds the writer up to the limit of the wait only: then a
// warning, and the files are written.
TEST_F(Turns, AMarkerLeftBehindStopsTheWriterOnlyUpToTheLimit) {
    HYDROTURN::WAIT.stepMilliseconds = 10;
    HYDROTURN::WAIT.limitSeconds = 0.4;
    std::filesystem::create_directories(markerFolder());
    ASSERT_TRUE(toolboxMarker(markerFolder(), "talveron"));
    step(2);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(outputTime(2), 0) << output();
    EXPECT_GE(since(start), 0.4);
    EXPECT_EQ(occurrences(output(), "is taken as left behind."), 1) << output();
    EXPECT_EQ(occurrences(output(), "Wait until TALVERON has finished hydrograph views."), 1);
    EXPECT_EQ(this->header()[GANGLINE::kTimesWritten], 2);
    EXPECT_FALSE(fileExists(markerFolder() + "/veldra.inf"));
}

// A process that ends while it holds the engine's turn (an error end that
// leaves the program at once) takes its marker with it.
TEST_F(Turns, AProgramThatEndsWhileHoldingTheTurnGivesItBack) {
    const std::string marker = markerFolder() + "/veldra.inf";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HYDROTURN::EngineTurn turn;  // never destroyed: exit leaves its scope
        int32_t status = 0;
        if (!turn.take(status) || ::access(marker.c_str(), F_OK) != 0) ::_exit(1);
        std::exit(0);
    }
    int childStatus = 0;
    ASSERT_EQ(::waitpid(child, &childStatus, 0), child);
    EXPECT_TRUE(fileExists(markerFolder()));
    EXPECT_FALSE(fileExists(marker));
}

// The marker folder: the working folder, the project code and "gangline";
// inside the installation folder the part after "talveron" is left out.
TEST_F(Turns, MarkerFolder) {
    resetCurrentFolder();
    EXPECT_EQ(HYDROTURN::markerFolder(), tempDir().string() + "/test/gangline/");
    const auto inside = tempDir() / "Talveron" / "projekte";
    std::filesystem::create_directories(inside);
    std::filesystem::current_path(inside);
    resetCurrentFolder();
    EXPECT_EQ(HYDROTURN::markerFolder(), (tempDir() / "Talveron").string() + "/test/gangline/");
    std::filesystem::current_path(tempDir());
    resetCurrentFolder();
}

}  // namespace
