// The whole content of a file as bytes, read through the library's own
// stream copy rather than character by character: the tests read the
// result files of whole runs many times over.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace FILEBYTES {

// The bytes of the file into bytes; false when it cannot be opened.
inline bool read(const std::filesystem::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream copy;
    copy << in.rdbuf();
    bytes = std::move(copy).str();
    return true;
}

// The bytes of the file ("" when it cannot be opened or is empty).
inline std::string read(const std::filesystem::path& file) {
    std::string bytes;
    read(file, bytes);
    return bytes;
}

}  // namespace FILEBYTES
