// Result files that a library writes by name (shapelib finds a table and
// its shapes by their file names): they are made under their final names in
// a folder of their own beside the target folder and moved into it only
// when complete, so that no reader ever finds one half-written and a
// failure leaves the files that were there before.
#pragma once

#include <string>
#include <string_view>

namespace OUTPUTFILES {

class StagingFolder {
  public:
    StagingFolder() = default;
    // Removes the folder with every file still in it.
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // Creates the folder in the folder of the file given; false (errno
    // telling why) when it cannot.
    bool create(std::string_view besideFile);
    // The path in the folder of a file name (without folder).
    std::string path(std::string_view name) const;
    // Moves the staged file of that name over the target file: the
    // permission bits of the target (when there is one) given, its data put
    // on disk and renamed (over the file a symbolic link leads to, the link
    // staying a link); in a group of files put on disk together
    // (safefile.h), it waits beside the target for the group to settle.
    // False when any step fails; the target is then as before.
    bool publish(std::string_view name, const std::string& file);

  private:
    std::string folder_;
};

// Removes the staging folders that a program ended before its files were
// in place left in the folder and in the folders directly below it (the
// result folder and those of its output times): folders named as create
// names them (a symbolic link of such a name goes itself, never what it
// leads to). Another run
// never works in the same project at the same time (the run lock), so none
// of them is still in use.
void removeLeftStaging(const std::string& folder);

// Moves the staged file of that name over the target as publish does, and
// keeps the target's previous content as the target's name followed by
// ".bak" (replacing an older one). The backup is made only once the staged
// file is complete, so that a failure before leaves the folder as it was;
// false when the backup or the move fails, the target then as before.
bool publishKeepingPrevious(StagingFolder& staging, std::string_view name, const std::string& target);

}  // namespace OUTPUTFILES
