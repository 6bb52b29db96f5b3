/*
 * Looks for a table in the data folder, and in the shared folder only when the first look ends
 * with neither a table nor an error.
 */
#include "tablefolders.h"

#include <filesystem>
#include <system_error>

#include "dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"

namespace DBASE {

std::string inFolder(std::string_view folder, std::string_view name) {
    std::string path = FIXEDTEXT::trimRight(folder);
    const char sep = INSTALL.pathSeparator;
    // A blank folder gets no separator, which leaves the name relative to the working directory.
    if (!path.empty() && path.back() != sep && path.back() != '/') path.push_back(sep);
    return path + FIXEDTEXT::trimRight(name);
}

namespace {

// Whether the table is there, also under another case of its name; error
// set when the inquiry fails for another reason than a missing file.
bool there(const std::string& path, int& error) {
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    // A missing file can set ec too, so the type tells it from a real failure such as a denied
    // folder.
    if (ec && st.type() != std::filesystem::file_type::not_found) {
        error = ec.value();
        return false;
    }
    if (std::filesystem::exists(st)) return true;
    return TABLEPATH(path, false) != path;
}

}  // namespace

char FINDTABLE(std::string_view dataFolder, std::string_view sharedFolder, std::string_view name, std::string& path,
               int& error) {
    error = 0;
    path = inFolder(dataFolder, name);
    if (there(path, error)) return 'r';
    // Going on here could pass off the shared table for one that could not be inquired; the letter
    // is that of a found table, so callers test error first.
    if (error != 0) return 'r';
    if (FIXEDTEXT::isBlank(sharedFolder)) return ' ';
    const std::string shared = inFolder(sharedFolder, name);
    if (there(shared, error)) {
        path = shared;
        return 'p';
    }
    if (error != 0) {
        path = shared;
        return 'p';
    }
    return ' ';
}

}  // namespace DBASE
