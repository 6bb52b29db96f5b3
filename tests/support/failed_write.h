// Writes that fail as on a full disk, and the check that every writer of
// the program must pass: after a failed write the file it would have
// replaced is there byte for byte and no temporary file is left.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_folder.h"

// While alive, no file may grow beyond the given size: writes past it fail
// as on a full disk (the signal such a write raises is ignored).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// The names in a folder, sorted.
inline std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a writer (which returns its status) while no file may grow beyond
// limit bytes, and checks what a failed write leaves: a positive status, the
// file as it was byte for byte (or still absent), and its folder holding
// exactly the entries it held before.
inline void expectFailedWriteKeepsFile(const std::string& what, const std::filesystem::path& file,
                                       rlim_t limit, const std::function<int32_t()>& write) {
    const std::filesystem::path folder = file.parent_path();
    const bool existed = std::filesystem::exists(file);
    const std::string before = fileContent(file);
    const std::vector<std::string> entries = folderEntries(folder);
    int32_t status = 0;
    {
        FileSizeLimit limited(limit);
        status = write();
    }
    EXPECT_GT(status, 0) << what;
    EXPECT_EQ(std::filesystem::exists(file), existed) << what;
    EXPECT_EQ(fileContent(file), before) << what;
    EXPECT_EQ(folderEntries(folder), entries) << what;
}
