// A shapefile (".shp", ".shx", ".dbf") or a dBase table alone, written
// through shapelib as every file of both programs is replaced: made in a
// staging folder of its own beside the target (SAFEFILE::StagingFolder),
// through shapelib's I/O hooks that keep every failed write, also those
// shapelib does not look at (shapeio.h); then closed and checked by reading
// the headers back (SHPClose and DBFClose report nothing); then put on disk
// and in place as one set with the extra files of the set (a projection
// file), so that a reader finds the old set or the new one, never a mix
// (SAFEFILE::FileSet). A failure at any step leaves the old set as it was.
//
// The layouts checked: the ".shp" and ".shx" headers of 100 bytes (the
// file code 9994 and the file's length in 16-bit words big-endian at bytes
// 0 and 24, the shape type little-endian at byte 32), an index record of 8
// bytes per shape (offset and length in 16-bit words, each within the
// ".shp"); the dBase header (record count at byte 4, header length at 8,
// record length at 10, little-endian; the header ends in 0x0D) and a file
// of exactly header + records x record length bytes, with or without the
// end-of-file byte 0x1A.
#pragma once

#include <shapefil.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/safefile.h"

namespace SHAPESET {

// Reads the headers of the set of the stem (the path without extension)
// back: a table of records records and, unless shapeType is SHPT_NULL, a
// shapefile of that type with as many shapes. False with the reason (which
// file and what its header says) when they do not hold what was written.
bool check(std::string_view stem, int shapeType, int64_t records, std::string& reason);
// The same for a dBase table alone, of any name.
bool checkTable(std::string_view table, int64_t records, std::string& reason);

class Writer {
  public:
    Writer() = default;
    // A set not finished is given up: its staged files go, the old set stays.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Starts the set of the stem (the target's path without extension):
    // the table and, unless shapeType is SHPT_NULL, the shapefile of that
    // type. False with the reason (the system's) when they cannot be made.
    bool create(std::string_view stem, int shapeType, std::string& reason);
    // Starts a dBase table alone whose target is the path given (whatever
    // its extension).
    bool createTable(std::string_view table, std::string& reason);
    SHPHandle shapes() const { return shp_; }
    DBFHandle table() const { return dbf_; }
    // The staged path of an extra file of the set (the stem followed by
    // the extension, such as ".prj"), for the caller to write completely
    // and close before finish; it goes in place with the set.
    std::string extra(std::string_view extension);
    // Closes the files, checks them, and puts the set on disk and in place
    // (in a group or an outer file set, with it). False with the reason
    // when a write failed, a header does not hold what was written, or the
    // set could not be put in place; the old set is then as it was.
    // closed, when given, is called with the staged files' stem once they
    // are closed and before they are checked (to change a header shapelib
    // wrote); false from it fails the set with errno's reason.
    bool finish(std::string& reason, const std::function<bool(const std::string&)>& closed = {});
    // Gives the set up before it is finished: the old set stays.
    void discard();

  private:
    void close();

    std::string stem_, table_;
    int shapeType_ = SHPT_NULL;
    SAFEFILE::StagingFolder staging_;
    SHPHandle shp_ = nullptr;
    DBFHandle dbf_ = nullptr;
    std::vector<std::string> extras_;
};

}  // namespace SHAPESET
