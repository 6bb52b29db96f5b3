// Turn-taking of the engine and the tool box on the hydrograph files, each
// side in a process of its own: the writer waits while the tool box holds
// its marker and writes once it is gone, the tool box's reader waits while
// the engine holds its marker; a marker of another content does not stop
// either; a marker that nobody removes stops a side only up to the limit of
// the wait; a marker that cannot be put in place is an error that leaves
// nothing behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/formats/binread.h"
#include "foundation/formats/gangturn.h"
#include "hydrograph_fixture.h"
#include "engine/output/output.h"

namespace {

class Turns : public HydrographFixture {
  protected:
    // A tool box marker with the given first line.
    static bool toolboxMarker(const std::string& folder, const char* firstLine) {
        writeContent(folder + "/talveron.inf", std::string(firstLine) + "\r\n");
        return fileExists(folder + "/talveron.inf");
    }
    // Runs side in a second process: side(ready) takes its turn, calls
    // ready() while it holds it, and returns the exit code of the process.
    // Returns the process once it holds its turn (-1 when it failed first).
    static pid_t secondProcess(const std::function<int(const std::function<void()>&)>& side) {
        int ready[2];
        if (::pipe(ready) != 0) return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            const int code = side([&] {
                const char byte = 1;
                if (::write(ready[1], &byte, 1) != 1) ::_exit(10);
                ::close(ready[1]);
            });
            ::_exit(code);
        }
        ::close(ready[1]);
        char byte = 0;
        const bool held = child > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        if (child > 0 && !held) ::waitpid(child, nullptr, 0);
        return held ? child : -1;
    }
    // The exit code of the second process (-1 when it did not exit).
    static int exitCode(pid_t child) {
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    static void sleepFor(double seconds) {
        timespec t{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
        while (::nanosleep(&t, &t) != 0) {
        }
    }
    static double since(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // A notice that records what the waiting side is told.
    static GANGTURN::Notice recording(std::vector<std::pair<bool, int32_t>>& told) {
        return [&told](bool leftBehind, int32_t seconds, int32_t& status) {
            told.emplace_back(leftBehind, seconds);
            status = 0;
        };
    }
    // A notice that tells nothing (a process without a console).
    static void quiet(bool, int32_t, int32_t& status) { status = 0; }
};

// A second process holds the tool box's marker for 1.2 s: the writer waits
// (telling so once after 26 checks), writes nothing meanwhile, and writes
// the files once the marker is gone.
TEST_F(Turns, TheWriterWaitsWhileAnotherProcessHoldsTheFiles) {
    HYDROTURN::WAIT.stepMilliseconds = 20;
    const std::string folder = markerFolder();
    std::filesystem::create_directories(folder);
    const std::string header = file("inf"), engineMarker = folder + "/veldra.inf";
    const pid_t child = secondProcess([&](const std::function<void()>& ready) {
        // The tool box's reader: takes its turn, holds it, and checks that
        // the engine neither wrote nor took its marker meanwhile.
        GANGTURN::Turn reader(GANGTURN::kToolbox, GANGTURN::kEngine, TLV::BINWRITE);
        int32_t status = 0;
        if (!reader.take(folder + "/", GANGTURN::WaitSettings{}, quiet, status)) return 2;
        ready();
        sleepFor(1.2);
        const bool untouched = ::access(header.c_str(), F_OK) != 0 && ::access(engineMarker.c_str(), F_OK) != 0;
        if (!reader.giveBack(status) || ::access((folder + "/talveron.inf").c_str(), F_OK) == 0) return 4;
        return untouched ? 0 : 1;
    });
    ASSERT_GT(child, 0);

    step(2);
    const auto start = std::chrono::steady_clock::now();
    const int32_t status = outputTime(2);
    const double waited = since(start);
    EXPECT_EQ(exitCode(child), 0) << "the engine wrote while the tool box held the files";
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

// The engine looks for the tool box's marker before it pauses: with none
// there its turn costs no pause, with one there it pauses a step of 100 ms
// per look that found it until the marker is gone (here the tool box ends
// its turn in the given pause), telling of the wait once, at the 26th look
// that found it. The pauses are counted by a stand-in for the sleep.
TEST_F(Turns, TheEnginePausesOnlyWhileTheToolBoxMarkerIsThere) {
    struct Case {
        const char* name;
        int32_t goneInPause;  // 0: no marker
        int32_t told;         // how often OUTPUT 130 is shown
    };
    const Case cases[] = {
        {"no marker", 0, 0},
        {"marker gone in the first pause", 1, 0},
        {"marker gone after 25 looks", 25, 0},
        {"marker gone after 26 looks", 26, 1},
        {"marker gone after 300 looks", 300, 1},
    };
    const std::string folder = markerFolder() + "/", theirs = folder + "talveron.inf";
    std::filesystem::create_directories(folder);
    HYDROTURN::WAIT = GANGTURN::WaitSettings{};  // the engine's own step
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearOutput();
        if (c.goneInPause > 0) {
            ASSERT_TRUE(toolboxMarker(markerFolder(), "talveron"));
        }
        int32_t pauses = 0;
        bool engineMarkerMeanwhile = false;
        HYDROTURN::WAIT.pause = [&](int32_t milliseconds) {
            EXPECT_EQ(milliseconds, 100);
            engineMarkerMeanwhile = engineMarkerMeanwhile || fileExists(folder + "veldra.inf");
            // From its pause on the marker stays gone (a wait that went on
            // would fail the count below, not hang).
            if (++pauses >= c.goneInPause) std::filesystem::remove(theirs);
        };
        HYDROTURN::EngineTurn turn;
        int32_t status = 0;
        ASSERT_TRUE(turn.take(status)) << output();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(pauses, c.goneInPause);
        EXPECT_FALSE(engineMarkerMeanwhile) << "the engine took its turn while the tool box held the files";
        EXPECT_TRUE(fileExists(folder + "veldra.inf"));
        EXPECT_EQ(occurrences(output(), "Wait until TALVERON has finished hydrograph views."), c.told) << output();
        ASSERT_TRUE(turn.giveBack(status));
    }
    HYDROTURN::WAIT = GANGTURN::WaitSettings{};
}

// The writer with no tool box at work writes its output time without a
// pause of the wait.
TEST_F(Turns, TheWriterWithoutAToolBoxDoesNotPause) {
    int32_t pauses = 0;
    HYDROTURN::WAIT.pause = [&](int32_t) { ++pauses; };
    step(2);
    ASSERT_EQ(outputTime(2), 0) << output();
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(this->header()[GANGLINE::kTimesWritten], 2);
    EXPECT_FALSE(fileExists(markerFolder() + "/veldra.inf"));
    HYDROTURN::WAIT = GANGTURN::WaitSettings{};
}

// A marker that nobody removes (a tool box that ended without giving its
// turn back) holds the writer up to the limit of the wait only: then a
// warning, and the files are written.
TEST_F(Turns, AMarkerLeftBehindStopsTheWriterOnlyUpToTheLimit) {
    HYDROTURN::WAIT.stepMilliseconds = 1;
    HYDROTURN::WAIT.limitSeconds = 0.4;
    std::filesystem::create_directories(markerFolder());
    ASSERT_TRUE(toolboxMarker(markerFolder(), "talveron"));
    step(2);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(outputTime(2), 0) << output();
    EXPECT_GE(since(start), 0.4);
    EXPECT_EQ(occurrences(output(), "is taken as left behind and removed:"), 1) << output();
    EXPECT_EQ(occurrences(output(), "Wait until TALVERON has finished hydrograph views."), 1);
    // Both messages name the marker by its path, with the separator of
    // the system.
    std::string marker = markerFolder() + "/talveron.inf";
    marker = std::filesystem::path(marker).lexically_normal().string();
    if (marker.size() > 64) marker = marker.substr(marker.size() - 64);
    EXPECT_EQ(occurrences(output(), marker), 2) << output();
    EXPECT_EQ(output().find('\\'), std::string::npos) << output();
    EXPECT_EQ(this->header()[GANGLINE::kTimesWritten], 2);
    EXPECT_FALSE(fileExists(markerFolder() + "/veldra.inf"));
    // The marker taken as left behind is gone: the next output time waits
    // for nothing and says nothing of it.
    EXPECT_FALSE(fileExists(markerFolder() + "/talveron.inf"));
    step(3);
    const auto again = std::chrono::steady_clock::now();
    ASSERT_EQ(outputTime(3), 0) << output();
    EXPECT_LT(since(again), 0.4);
    EXPECT_EQ(occurrences(output(), "is taken as left behind and removed:"), 1) << output();
    EXPECT_EQ(occurrences(output(), "Wait until TALVERON has finished hydrograph views."), 1);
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
    EXPECT_EQ(exitCode(child), 0);
    EXPECT_TRUE(fileExists(markerFolder()));
    EXPECT_FALSE(fileExists(marker));
    EXPECT_FALSE(fileExists(markerFolder() + "/veldra.lck"));
}

// The tool box's reader finds the engine's turn held by a second process
// for 1.5 s: it waits (told so once after 26 checks), then takes its own turn
// with a complete marker, which giving the turn back removes.
TEST_F(Turns, TheReaderWaitsWhileTheEngineWrites) {
    const std::string folder = markerFolder() + "/";
    const std::string engineMarker = folder + "veldra.inf", readerMarker = folder + "talveron.inf";
    const pid_t child = secondProcess([&](const std::function<void()>& ready) {
        // The engine: holds its turn for 1.5 s.
        HYDROTURN::EngineTurn turn;
        int32_t status = 0;
        if (!turn.take(status)) return 2;
        ready();
        sleepFor(1.5);
        const bool alone = ::access(readerMarker.c_str(), F_OK) != 0;
        if (!turn.giveBack(status)) return 4;
        return alone ? 0 : 1;
    });
    ASSERT_GT(child, 0);
    ASSERT_TRUE(fileExists(engineMarker));
    // A live holder's lock file is no leftover of a killed program.
    EXPECT_EQ(GANGTURN::removeAbandonedLocks(folder), 0);
    EXPECT_TRUE(fileExists(folder + "veldra.lck"));

    std::vector<std::pair<bool, int32_t>> told;
    const GANGTURN::Notice notice = recording(told);
    GANGTURN::Turn reader(GANGTURN::kToolbox, GANGTURN::kEngine, TLV::BINWRITE);
    const auto start = std::chrono::steady_clock::now();
    int32_t status = 0;
    ASSERT_TRUE(reader.take(folder, GANGTURN::WaitSettings{20, 30.0}, notice, status));
    const double waited = since(start);
    EXPECT_EQ(exitCode(child), 0) << "the reader took its turn while the engine held the files";
    EXPECT_GE(waited, 1.3);
    EXPECT_EQ(told, (std::vector<std::pair<bool, int32_t>>{{false, 0}}));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(reader.held());
    EXPECT_EQ(reader.marker(), readerMarker);
    EXPECT_EQ(fileContent(readerMarker), "talveron\r\n");  // the tool box's writer ends with "#eof" unwritten
    EXPECT_FALSE(fileExists(folder + "talveron.ini"));
    EXPECT_FALSE(fileExists(engineMarker));
    // The lock files: the reader's while its turn is held, the engine's
    // gone with its turn, and none once the reader's turn ends.
    EXPECT_TRUE(fileExists(folder + "talveron.lck"));
    EXPECT_FALSE(fileExists(folder + "veldra.lck"));
    ASSERT_TRUE(reader.giveBack(status));
    EXPECT_FALSE(fileExists(readerMarker));
    EXPECT_FALSE(fileExists(folder + "talveron.lck"));
    EXPECT_FALSE(reader.held());
}

// The reader facing an engine marker that nobody removes waits up to the
// limit, is told so, and takes its turn; an engine marker of another
// content does not stop it; a turn not given back goes with the object.
TEST_F(Turns, TheReaderWaitsOnlyUpToTheLimit) {
    const std::string folder = markerFolder() + "/";
    std::filesystem::create_directories(folder);
    writeContent(folder + "veldra.inf", "veldra\r\n#eof\r\n");
    std::vector<std::pair<bool, int32_t>> told;
    const GANGTURN::Notice notice = recording(told);
    int32_t status = 0;
    {
        GANGTURN::Turn reader(GANGTURN::kToolbox, GANGTURN::kEngine, TLV::BINWRITE);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(reader.take(folder, GANGTURN::WaitSettings{1, 0.4}, notice, status));
        EXPECT_GE(since(start), 0.4);
        EXPECT_EQ(told, (std::vector<std::pair<bool, int32_t>>{{false, 0}, {true, 0}}));
        EXPECT_TRUE(fileExists(folder + "talveron.inf"));
    }
    EXPECT_FALSE(fileExists(folder + "talveron.inf"));
    EXPECT_TRUE(fileExists(folder + "veldra.inf"));  // the engine's, not the reader's to remove

    // A positive status from the notice ends the wait without a turn.
    told.clear();
    GANGTURN::Turn stopped(GANGTURN::kToolbox, GANGTURN::kEngine, TLV::BINWRITE);
    auto refuse = [&](bool, int32_t, int32_t& shown) { shown = 7; };
    EXPECT_FALSE(stopped.take(folder, GANGTURN::WaitSettings{1, 0.4}, refuse, status));
    EXPECT_EQ(status, 7);
    EXPECT_FALSE(stopped.held());
    EXPECT_FALSE(fileExists(folder + "talveron.inf"));

    writeContent(folder + "veldra.inf", "talveron\r\n#eof\r\n");
    GANGTURN::Turn reader(GANGTURN::kToolbox, GANGTURN::kEngine, TLV::BINWRITE);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(reader.take(folder, GANGTURN::WaitSettings{1, 0.4}, notice, status));
    EXPECT_LT(since(start), 0.3);
    EXPECT_TRUE(told.empty());
}

// The engine's marker is made under the draft name and renamed. A draft
// that cannot be made (its name taken by a folder) is an error: the writer stops before it writes anything and leaves no
// marker; the files of the output time are written at the next try once
// the name is free. A link at the marker's name that leads nowhere but to
// itself is replaced by the marker in one step.
TEST_F(Turns, AMarkerThatCannotBeMadeStopsTheWriter) {
    HYDROTURN::WAIT.stepMilliseconds = 1;
    const std::string folder = markerFolder() + "/";
    std::filesystem::create_directories(folder + "veldra.ini/taken");
    step(2);
    EXPECT_GT(outputTime(2), 0);
    EXPECT_NE(output().find("Message   10 in BINWRITE"), std::string::npos) << output();
    // The line after the message names the file and the system's reason.
    EXPECT_NE(output().find("\n  " + folder + "veldra.ini: ", output().find("Message   10 in BINWRITE")),
              std::string::npos)
        << output();
    EXPECT_EQ(traceback().back(), "outgang");
    EXPECT_FALSE(fileExists(folder + "veldra.inf"));
    EXPECT_FALSE(fileExists(file("inf")));
    EXPECT_FALSE(fileExists(file("hra")));

    std::filesystem::remove_all(folder + "veldra.ini");
    std::filesystem::create_symlink("veldra.inf", folder + "veldra.inf");
    clearOutput();
    ASSERT_EQ(outputTime(2), 0) << output();
    EXPECT_EQ(header()[GANGLINE::kTimesWritten], 2);
    EXPECT_FALSE(std::filesystem::is_symlink(folder + "veldra.inf"));
    EXPECT_FALSE(fileExists(folder + "veldra.inf"));
}

// An engine killed while it holds its turn leaves its marker behind, but
// the kernel frees its lock: the reader takes its turn at once, told that
// the marker was left behind, not after the limit of the wait.
TEST_F(Turns, AKilledWriterFreesTheReaderAtOnce) {
    const std::string folder = markerFolder() + "/";
    const pid_t child = secondProcess([&](const std::function<void()>& ready) {
        GANGTURN::Turn writer(GANGTURN::kEngine, GANGTURN::kToolbox, TLV::BINWRITE);
        int32_t status = 0;
        if (!writer.take(folder, GANGTURN::WaitSettings{}, quiet, status)) return 2;
        ready();
        while (true) ::pause();
    });
    ASSERT_GT(child, 0);
    ASSERT_TRUE(fileExists(folder + "veldra.inf"));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int wstatus = 0;
    ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
    ASSERT_TRUE(WIFSIGNALED(wstatus));
    ASSERT_TRUE(fileExists(folder + "veldra.inf"));  // no way out ran

    std::vector<std::pair<bool, int32_t>> told;
    const GANGTURN::Notice notice = recording(told);
    GANGTURN::Turn reader(GANGTURN::kToolbox, GANGTURN::kEngine, TLV::BINWRITE);
    const auto start = std::chrono::steady_clock::now();
    int32_t status = 0;
    ASSERT_TRUE(reader.take(folder, GANGTURN::WaitSettings{20, 600.0}, notice, status));
    EXPECT_LT(since(start), 5.0);
    EXPECT_EQ(told, (std::vector<std::pair<bool, int32_t>>{{true, 0}}));
    EXPECT_TRUE(fileExists(folder + "talveron.inf"));
    ASSERT_TRUE(reader.giveBack(status));
    // The killed writer's lock file, its marker gone, is a leftover that
    // the next start's tidying removes; the reader's went with its turn.
    EXPECT_TRUE(fileExists(folder + "veldra.lck"));
    EXPECT_FALSE(fileExists(folder + "talveron.lck"));
    EXPECT_EQ(GANGTURN::removeAbandonedLocks(folder), 1);
    EXPECT_FALSE(fileExists(folder + "veldra.lck"));

    // The engine, in turn, is not held up by a tool box that was killed.
    const pid_t toolbox = secondProcess([&](const std::function<void()>& ready) {
        GANGTURN::Turn held(GANGTURN::kToolbox, GANGTURN::kEngine, TLV::BINWRITE);
        int32_t taken = 0;
        if (!held.take(folder, GANGTURN::WaitSettings{}, quiet, taken)) return 2;
        ready();
        while (true) ::pause();
    });
    ASSERT_GT(toolbox, 0);
    ASSERT_EQ(::kill(toolbox, SIGKILL), 0);
    ASSERT_EQ(::waitpid(toolbox, &wstatus, 0), toolbox);
    ASSERT_TRUE(fileExists(folder + "talveron.inf"));
    ASSERT_TRUE(fileExists(folder + "talveron.lck"));
    HYDROTURN::WAIT = GANGTURN::WaitSettings{20, 600.0};
    step(2);
    const auto written = std::chrono::steady_clock::now();
    ASSERT_EQ(outputTime(2), 0) << output();
    EXPECT_LT(since(written), 5.0);
    EXPECT_EQ(occurrences(output(), "is taken as left behind and removed:"), 1) << output();
    EXPECT_EQ(this->header()[GANGLINE::kTimesWritten], 2);
    EXPECT_FALSE(fileExists(folder + "talveron.inf"));

    // A tool box killed during its turn once more: the next start's tidying
    // removes its marker and its lock file (two files); a marker without a
    // lock file, as a program without locks holds its turn, stays.
    const pid_t again = secondProcess([&](const std::function<void()>& ready) {
        GANGTURN::Turn held(GANGTURN::kToolbox, GANGTURN::kEngine, TLV::BINWRITE);
        int32_t taken = 0;
        if (!held.take(folder, GANGTURN::WaitSettings{}, quiet, taken)) return 2;
        ready();
        while (true) ::pause();
    });
    ASSERT_GT(again, 0);
    ASSERT_EQ(::kill(again, SIGKILL), 0);
    ASSERT_EQ(::waitpid(again, &wstatus, 0), again);
    for (const char* name : {"veldra.lck", "veldra.inf"}) ::unlink((folder + name).c_str());
    EXPECT_EQ(GANGTURN::removeAbandonedLocks(folder), 2);
    EXPECT_FALSE(fileExists(folder + "talveron.inf"));
    EXPECT_FALSE(fileExists(folder + "talveron.lck"));
    writeContent(folder + "talveron.inf", "talveron\r\n");
    EXPECT_EQ(GANGTURN::removeAbandonedLocks(folder), 0);
    EXPECT_TRUE(fileExists(folder + "talveron.inf"));
}

// While the other side lives and holds its turn, its lock keeps the
// waiting side waiting (a live holder is never taken as left behind).
TEST_F(Turns, ALiveHolderIsNeverTakenAsLeftBehind) {
    const std::string folder = markerFolder() + "/";
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = secondProcess([&](const std::function<void()>& ready) {
        ::close(release[1]);
        GANGTURN::Turn writer(GANGTURN::kEngine, GANGTURN::kToolbox, TLV::BINWRITE);
        int32_t status = 0;
        if (!writer.take(folder, GANGTURN::WaitSettings{}, quiet, status)) return 2;
        ready();
        char byte = 0;
        if (::read(release[0], &byte, 1) != 1) return 3;
        return writer.giveBack(status) ? 0 : 4;
    });
    ::close(release[0]);
    ASSERT_GT(child, 0);
    std::vector<std::pair<bool, int32_t>> told;
    bool released = false;
    auto notice = [&](bool leftBehind, int32_t seconds, int32_t& status) {
        told.emplace_back(leftBehind, seconds);
        status = 0;
        // After the first notice (26 checks that found the marker and its
        // held lock) the writer gives its turn back.
        if (!released) {
            const char byte = 1;
            released = ::write(release[1], &byte, 1) == 1;
        }
    };
    GANGTURN::Turn reader(GANGTURN::kToolbox, GANGTURN::kEngine, TLV::BINWRITE);
    int32_t status = 0;
    ASSERT_TRUE(reader.take(folder, GANGTURN::WaitSettings{5, 600.0}, notice, status));
    ::close(release[1]);
    EXPECT_EQ(exitCode(child), 0);
    EXPECT_EQ(told, (std::vector<std::pair<bool, int32_t>>{{false, 0}}));
    ASSERT_TRUE(reader.giveBack(status));
    // Both turns ended: neither marker nor lock file is left.
    for (const char* name : {"veldra.inf", "veldra.lck", "talveron.inf", "talveron.lck"})
        EXPECT_FALSE(fileExists(folder + name)) << name;
}

// The marker folder: the folder "gangline" of the output folder that the
// project's catalogue gives; without one, the working folder's.
TEST_F(Turns, MarkerFolder) {
    EXPECT_EQ(GANGTURN::markerFolder(), tempDir().string() + "/gangline/");
    const auto inside = tempDir() / "Talveron" / "projekte";
    std::filesystem::create_directories(inside);
    writeContent(tempDir() / "filname", "geoout   " + inside.string() + "/result\n");
    resetFilename();
    EXPECT_EQ(GANGTURN::markerFolder(), inside.string() + "/gangline/");
    std::filesystem::remove(tempDir() / "filname");
    resetFilename();
    resetCurrentFolder();
    EXPECT_EQ(GANGTURN::markerFolder(), tempDir().string() + "/gangline/");
}

// Both programs find their marker folder through the one routine: the
// output folder keeps its path and case whatever the folders above it are
// named, so that a variant of a project copied beside it into a folder of
// another name (the variant "idle" of the project "example" in an
// installation "talveron") keeps its files in its own folder.
TEST(MarkerFolderOfAProject, IsTheOutputFoldersGangline) {
    struct Case {
        const char* output;
        const char* folder;
    };
    const Case cases[] = {
        {"/Data/Projekte/Elbe", "/Data/Projekte/Elbe/gangline/"},
        {"/Data/Projekte/Elbe/", "/Data/Projekte/Elbe/gangline/"},
        {"/home/u/talveron/idle", "/home/u/talveron/idle/gangline/"},
        {"/Data/TALVERON/Projekte/Elbe", "/Data/TALVERON/Projekte/Elbe/gangline/"},
        {".", "./gangline/"},
        {"", "./gangline/"},
        {"/", "/gangline/"},
    };
    for (const Case& c : cases) EXPECT_EQ(GANGTURN::markerFolder(c.output, '/'), c.folder) << c.output;
}

}  // namespace
