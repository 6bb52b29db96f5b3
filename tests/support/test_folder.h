// A fresh temporary folder that a test works in: created and made the
// current folder on construction, removed (and the previous current folder
// restored) on destruction. The engine's remembered current folder is
// forgotten on both changes.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/utilit90.h"
#include "file_bytes.h"

class TestFolder {
  public:
    // The folder is named from the tag, the process and a running number, so
    // that tests running side by side never share one; the name is short, so
    // that messages show the paths below it whole.
    explicit TestFolder(const std::string& tag) : old_(std::filesystem::current_path()) {
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("veldra_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        enter(path_);
    }
    // A folder of a fixed name, temp/veldra_<name>, for a test whose
    // picture shows the paths below it (a page's picture must be the same
    // in every run): tests that ask for the same name, also those of other
    // builds on the machine, take turns through a lock file beside it.
    struct Fixed {
        std::string name;
    };
    explicit TestFolder(const Fixed& fixed) : old_(std::filesystem::current_path()) {
        path_ = std::filesystem::temp_directory_path() / ("veldra_" + fixed.name);
        const std::string lock = path_.string() + ".lock";
        lock_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock_ >= 0)
            while (::flock(lock_, LOCK_EX) != 0 && errno == EINTR) {
            }
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        enter(path_);
    }
    ~TestFolder() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        resetCurrentFolder();
        std::filesystem::remove_all(path_, ec);
        if (lock_ >= 0) ::close(lock_);  // the next test's turn
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of a file in the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    // Makes the folder (relative to the current folder), creating it when
    // missing, the current folder.
    static void enter(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        resetCurrentFolder();
    }

    // The names of the entries in the folder, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::filesystem::path old_;
    std::filesystem::path path_;
    int lock_ = -1;  // the lock of a folder of a fixed name
};

// The whole content of a file, byte for byte (empty when it cannot be read).
inline std::string fileContent(const std::filesystem::path& file) {
    return FILEBYTES::read(file);
}

// Makes the bytes the whole content of the file.
inline void writeContent(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<unsigned char> fileBytes(const std::filesystem::path& file) {
    const std::string text = fileContent(file);
    return std::vector<unsigned char>(text.begin(), text.end());
}

inline void writeBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
    writeContent(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
