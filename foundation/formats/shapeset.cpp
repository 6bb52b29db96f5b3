// Shapefile sets written through shapelib, checked and placed as a set.
#include "shapeset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/routine.h"
#include "shapeio.h"

namespace SHAPESET {

namespace {

// Language 1 gives English messages, every other value German ones, whose umlauts stand as single
// bytes such as \xE4.
bool english() {
    return INSTALL.language == 1;
}

std::string nameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The whole file, false when it cannot be read.
bool readAll(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (ok && got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 bytes means the file is shorter than fstat said. That sets no errno, which
        // is why the callers fall back to EIO when errno is 0.
        if (n <= 0) ok = false;
        else got += static_cast<size_t>(n);
    }
    ::close(fd);
    return ok;
}

uint32_t byteAt(const std::string& b, size_t at) {
    // Without the cast a byte from 0x80 up could turn negative where char is signed, and its sign
    // bits would spoil the values put together from it.
    return static_cast<unsigned char>(b[at]);
}

// The bytes 00 00 27 0A give 0x270A, which is 9994. The caller makes sure that at + 3 lies within
// b.
uint32_t bigAt(const std::string& b, size_t at) {
    return (byteAt(b, at) << 24) | (byteAt(b, at + 1) << 16) | (byteAt(b, at + 2) << 8) | byteAt(b, at + 3);
}

// Goes from the last byte to the first, so that the highest one is shifted furthest: the two bytes
// 61 01 give 1, then 1 x 256 + 97 = 353.
uint32_t littleAt(const std::string& b, size_t at, size_t bytes) {
    uint32_t v = 0;
    for (size_t k = bytes; k-- > 0;) v = (v << 8) | byteAt(b, at + k);
    return v;
}

// The reason of a header that does not hold what was written.
std::string headerReason(const std::string& path, const std::string& what) {
    return nameOf(path) + (english() ? ": its header " : ": sein Kopf ") + what;
}

std::string countText(int64_t found, int64_t written) {
    return english() ? "holds " + std::to_string(found) + " records, " + std::to_string(written) + " were written"
                     : "nennt " + std::to_string(found) + " Datens\xE4tze, " + std::to_string(written) +
                           " wurden geschrieben";
}

// The ".shp" or ".shx" header: code, length and type; bytes is its content.
bool shapeHeader(const std::string& path, const std::string& bytes, int shapeType, std::string& reason) {
    if (bytes.size() < 100 || bigAt(bytes, 0) != 9994) {
        // The German word is split after \xE4 because a hex escape takes in every hex digit behind
        // it, and the d that follows is one.
        reason = headerReason(path, english() ? "is missing or damaged (" + std::to_string(bytes.size()) + " bytes)"
                                              : "fehlt oder ist besch\xE4" "digt (" + std::to_string(bytes.size()) +
                                                    " Bytes)");
        return false;
    }
    // The header counts 16-bit words, so a file of 100 bytes, a header without shapes, must give
    // 50. The value is widened before it is doubled, since a large count would overflow 32 bits.
    if (int64_t{bigAt(bytes, 24)} * 2 != static_cast<int64_t>(bytes.size())) {
        reason = headerReason(path, (english() ? "gives a length of " : "nennt eine L\xE4nge von ") +
                                        std::to_string(int64_t{bigAt(bytes, 24)} * 2) +
                                        (english() ? " bytes, the file has " : " Bytes, die Datei hat ") +
                                        std::to_string(bytes.size()));
        return false;
    }
    if (static_cast<int>(littleAt(bytes, 32, 4)) != shapeType) {
        reason = headerReason(path, (english() ? "gives the shape type " : "nennt den Shape-Typ ") +
                                        std::to_string(littleAt(bytes, 32, 4)));
        return false;
    }
    return true;
}

bool checkShapes(const std::string& stem, int shapeType, int64_t records, std::string& reason) {
    const std::string shpPath = stem + ".shp", shxPath = stem + ".shx";
    std::string shp, shx;
    if (!readAll(shpPath, shp) || !readAll(shxPath, shx)) {
        reason = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    // Has to come before the sums below: it makes sure that both files have at least 100 bytes, so
    // that taking 100 from the unsigned size cannot wrap round.
    if (!shapeHeader(shpPath, shp, shapeType, reason) || !shapeHeader(shxPath, shx, shapeType, reason)) return false;
    // An index of 124 bytes holds (124 - 100) / 8 = 3 shapes. One of 126 bytes gives 3 as well,
    // and only the remainder shows that it ends within a record.
    const int64_t shapes = (static_cast<int64_t>(shx.size()) - 100) / 8;
    if ((shx.size() - 100) % 8 != 0 || shapes != records) {
        reason = headerReason(shxPath, countText(shapes, records));
        return false;
    }
    // Every shape the index names lies within the shapefile.
    for (int64_t k = 0; k < shapes; ++k) {
        const size_t at = 100 + static_cast<size_t>(k) * 8;
        // Both values count 16-bit words, and the 8 added below is the record header in the
        // ".shp", which the length leaves out. Offset 50 and length 10 mean a record from byte 100
        // to 100 + 8 + 20 = 128, so the shapefile needs at least 128 bytes.
        const int64_t offset = int64_t{bigAt(shx, at)} * 2, length = int64_t{bigAt(shx, at + 4)} * 2;
        if (offset < 100 || offset + 8 + length > static_cast<int64_t>(shp.size())) {
            reason = headerReason(shxPath, (english() ? "places shape " : "legt Shape ") + std::to_string(k + 1) +
                                               (english() ? " outside the shapefile" : " au\xDF" "erhalb der Datei"));
            return false;
        }
    }
    return true;
}

bool tableHolds(const std::string& path, int64_t records, std::string& reason) {
    std::string dbf;
    if (!readAll(path, dbf)) {
        reason = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    // A file too short to hold the fixed part gets header length 0, and the next test turns it
    // down before any further byte is looked at.
    const int64_t header = dbf.size() >= 32 ? littleAt(dbf, 8, 2) : 0;
    // The least header is 33 bytes, the fixed 32 and the closing 0x0D. The length is compared with
    // the file size before it serves as an index.
    if (dbf.size() < 32 || header < 33 || static_cast<size_t>(header) > dbf.size() ||
        dbf[static_cast<size_t>(header) - 1] != '\x0D') {
        reason = headerReason(path, english() ? "is missing or damaged (" + std::to_string(dbf.size()) + " bytes)"
                                              : "fehlt oder ist besch\xE4" "digt (" + std::to_string(dbf.size()) +
                                                    " Bytes)");
        return false;
    }
    const int64_t found = littleAt(dbf, 4, 4), length = littleAt(dbf, 10, 2);
    if (found != records) {
        reason = headerReason(path, countText(found, records));
        return false;
    }
    // A header of 65 bytes and 3 records of 11 give 65 + 33 = 98 bytes. A file of 99 passes only
    // if its last byte is 0x1A.
    const int64_t expected = header + found * length, size = static_cast<int64_t>(dbf.size());
    if (size != expected && !(size == expected + 1 && dbf.back() == '\x1A')) {
        reason = headerReason(path, (english() ? "gives " : "ergibt ") + std::to_string(expected) +
                                        (english() ? " bytes, the file has " : " Bytes, die Datei hat ") +
                                        std::to_string(size));
        return false;
    }
    return true;
}

}  // namespace

bool check(std::string_view stem, int shapeType, int64_t records, std::string& reason) {
    const std::string s(stem);
    // Cleared so that a failed read reports its own error and not one left over from an earlier
    // call.
    errno = 0;
    if (!tableHolds(s + ".dbf", records, reason)) return false;
    return shapeType == SHPT_NULL || checkShapes(s, shapeType, records, reason);
}

bool checkTable(std::string_view table, int64_t records, std::string& reason) {
    errno = 0;
    return tableHolds(std::string(table), records, reason);
}

Writer::~Writer() {
    discard();
}

// Gives up whatever set the writer still holds, so one writer can make several sets in turn. The
// files are made under the stem "t" in the staging folder; the target names come in at finish.
bool Writer::create(std::string_view stem, int shapeType, std::string& reason) {
    discard();
    stem_ = std::string(stem);
    table_ = stem_ + ".dbf";
    shapeType_ = shapeType;
    // Messages of a set before it are not this one's.
    SHAPEIO::takeError();
    SAHooks hooks = SHAPEIO::hooks();
    errno = 0;
    if (staging_.create(stem_)) {
        if (shapeType_ != SHPT_NULL) shp_ = SHPCreateLL(staging_.path("t").c_str(), shapeType_, &hooks);
        // The table is made last and only when the shapefile was made, so a dbf_ that is not null
        // stands for the whole set. With the "LDID/" form shapelib puts the number in the table's
        // header and writes no ".cpg" file, which the set would not carry along.
        if (shapeType_ == SHPT_NULL || shp_ != nullptr) dbf_ = DBFCreateLL(staging_.path("t").c_str(), "LDID/87", &hooks);
    }
    if (dbf_ != nullptr) return true;
    // errno is saved before further calls can change it, and the message is taken before discard,
    // which would throw it away. A message from the hooks goes before the errno text.
    const int error = errno != 0 ? errno : EIO;
    const std::string said = SHAPEIO::takeError();
    reason = said.empty() ? std::strerror(error) : said;
    discard();
    return false;
}

bool Writer::createTable(std::string_view table, std::string& reason) {
    const bool made = create(table, SHPT_NULL, reason);
    // Must follow create, which sets table_ to the stem with ".dbf" added. For a target "x.tab"
    // the staged "t.dbf" then goes to "x.tab" and not to "x.tab.dbf".
    table_ = std::string(table);
    return made;
}

// Asking twice for the same extension gives the same path and lists it once, so finish publishes
// it once. Call it after create, which empties the list.
std::string Writer::extra(std::string_view extension) {
    const std::string name = "t" + std::string(extension);
    for (const std::string& e : extras_)
        if (e == extension) return staging_.path(name);
    extras_.emplace_back(extension);
    return staging_.path(name);
}

// The handles are set to null because discard and the destructor come through here again, and
// shapelib must not close a handle twice.
void Writer::close() {
    if (shp_ != nullptr) SHPClose(shp_);
    if (dbf_ != nullptr) DBFClose(dbf_);
    shp_ = nullptr;
    dbf_ = nullptr;
}

// Works once for each create: the handles are gone afterwards, and a second call fails with EBADF.
// Every failure past that first test ends in discard, which removes the staged files.
bool Writer::finish(std::string& reason, const std::function<bool(const std::string&)>& closed) {
    if (dbf_ == nullptr) {
        reason = std::strerror(EBADF);
        return false;
    }
    // Both counts are read now because the handles are no longer valid after close.
    const int64_t records = DBFGetRecordCount(dbf_);
    int shapes = 0;
    if (shp_ != nullptr) SHPGetInfo(shp_, &shapes, nullptr, nullptr, nullptr);
    close();
    // The first failure shapelib met or gave, also a write it did not look
    // at (the last record, the headers rewritten at the close).
    const std::string said = SHAPEIO::takeError();
    bool ok = said.empty();
    if (!ok) reason = said;
    errno = 0;
    // Runs ahead of check, so that a header changed by the caller is checked in its final form.
    if (ok && closed && !closed(staging_.path("t"))) {
        reason = std::strerror(errno != 0 ? errno : EIO);
        ok = false;
    }
    // The record count is the measure for both files: 5 shapes beside 4 records fail here, before
    // any file is read back.
    if (ok && shapeType_ != SHPT_NULL && shapes != records) {
        reason = english() ? std::to_string(shapes) + " shapes for " + std::to_string(records) + " records"
                           : std::to_string(shapes) + " Shapes f\xFCr " + std::to_string(records) + " Datens\xE4tze";
        ok = false;
    }
    if (ok) ok = check(staging_.path("t"), shapeType_, records, reason);
    if (!ok) {
        discard();
        return false;
    }
    // Stands before the first publish and is placed after the last one, so that no target changes
    // until every staged file has been published.
    SAFEFILE::FileSet set;
    std::vector<std::string> ends = {".dbf"};
    if (shapeType_ != SHPT_NULL) ends = {".shp", ".shx", ".dbf"};
    for (const std::string& e : extras_) ends.push_back(e);
    for (const std::string& e : ends) {
        // The table goes to table_, which createTable may have given another extension; the other
        // files go to the stem with their own extension.
        if (!staging_.publish("t" + e, e == ".dbf" ? table_ : stem_ + e)) {
            reason = std::strerror(errno != 0 ? errno : EIO);
            discard();
            return false;
        }
    }
    std::string failed;
    if (!set.place(&failed)) {
        reason = nameOf(failed) + ": " + std::strerror(errno != 0 ? errno : EIO);
        discard();
        return false;
    }
    discard();
    return true;
}

// The order matters: closing can still write buffered bytes and fail, and the message of that
// failure must be dropped before it passes for one of the next set. The staging folder goes last,
// once no file in it is open.
void Writer::discard() {
    close();
    SHAPEIO::takeError();
    extras_.clear();
    staging_.remove();
}

}  // namespace SHAPESET
