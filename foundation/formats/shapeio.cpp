/*
 * Gives shapelib its file functions: hooks fills a table with the functions here, and the handle
 * shapelib holds is a pointer to a BufferedFile over a plain descriptor. Writes that follow one
 * another collect in its buffer; a read, a flush, a close, a write elsewhere or a full buffer
 * sends them out through writeOut. Seek and tell work on the position kept in memory alone. The
 * first failure, whether of a write or reported by shapelib, stays in one message shared by all
 * open files until takeError fetches it.
 */
#include "shapeio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/base/safefile.h"
#include "foundation/base/state_text.h"
#include "foundation/base/subsystem.h"

namespace SHAPEIO {

namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;

// A file written through a buffer: the bytes not yet written start at
// pendingStart; position and size are those of the file as shapelib sees
// it, pending bytes included.
struct BufferedFile {
    int fd = -1;
    // Reads and writes pass their place in the file along, so the descriptor's own offset plays no
    // part.
    int64_t position = 0;
    int64_t size = 0;
    int64_t pendingStart = 0;
    std::vector<char> pending;
    bool failed = false;
};

std::string g_error;

BufferedFile* fileOf(SAFile file) {
    return reinterpret_cast<BufferedFile*>(file);
}

bool writeOut(BufferedFile* f) {
    const int error = SAFEFILE::writeAt(f->fd, f->pending.data(), f->pending.size(), f->pendingStart);
    // A buffer of some size (not the header rewritten at the end) starts on
    // its way to the disk behind the writer.
    if (error == 0 && f->pending.size() >= kBufferBytes / 2)
        SAFEFILE::startWriteBack(f->fd, f->pendingStart, static_cast<int64_t>(f->pending.size()));
    // The buffer is emptied after a failed write too, so those bytes are not tried again. The flag
    // failed has to carry the news, since a later call finds an empty buffer and has nothing left
    // to fail on.
    f->pending.clear();
    if (error == 0) return true;
    // shapelib does not look at every result (closing a file): the failure
    // is kept for takeError as well.
    if (g_error.empty()) g_error = std::string("write failed: ") + std::strerror(error);
    f->failed = true;
    return false;
}

SAFile open(const char* name, const char* access) {
    const std::string_view a(access);
    const bool plus = a.find('+') != std::string_view::npos;
    int flags = O_CLOEXEC;
    if (a.find('w') != std::string_view::npos) {
        flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    } else if (a.find('r') != std::string_view::npos) {
        flags |= plus ? O_RDWR : O_RDONLY;
    } else {
        return nullptr;
    }
    const int fd = ::open(name, flags, 0666);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto* f = new BufferedFile;
    f->fd = fd;
    f->size = static_cast<int64_t>(st.st_size);
    f->pending.reserve(kBufferBytes);
    return reinterpret_cast<SAFile>(f);
}

SAOffset read(void* p, SAOffset size, SAOffset count, SAFile file) {
    BufferedFile* f = fileOf(file);
    // Bytes still in the buffer must reach the file first, or pread would miss them. A size of 0
    // stops here, ahead of the division at the end.
    if (!writeOut(f) || size == 0) return 0;
    const size_t want = static_cast<size_t>(size * count);
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(f->fd, static_cast<char*>(p) + got, want - got,
                                  static_cast<off_t>(f->position + static_cast<int64_t>(got)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    f->position += static_cast<int64_t>(got);
    // Counts whole items: 250 bytes read at a size of 100 give 2, while the position has moved on
    // by all 250.
    return static_cast<SAOffset>(got / size);
}

SAOffset write(void* p, SAOffset size, SAOffset count, SAFile file) {
    BufferedFile* f = fileOf(file);
    const size_t bytes = static_cast<size_t>(size * count);
    if (f->failed) return 0;
    // With pendingStart 0 and 100 bytes pending, a write at position 100 follows and is appended;
    // one at position 24 sends the 100 bytes out first and starts a new buffer at 24.
    const bool follows = f->position == f->pendingStart + static_cast<int64_t>(f->pending.size());
    if (!f->pending.empty() && (!follows || f->pending.size() + bytes > kBufferBytes) && !writeOut(f)) return 0;
    if (f->pending.empty()) f->pendingStart = f->position;
    f->pending.insert(f->pending.end(), static_cast<const char*>(p), static_cast<const char*>(p) + bytes);
    // A single write larger than the buffer lands here whole and goes out at once.
    if (f->pending.size() >= kBufferBytes && !writeOut(f)) return 0;
    f->position += static_cast<int64_t>(bytes);
    if (f->position > f->size) f->size = f->position;
    return count;
}

// Leaves the buffer alone, as the next write finds out whether it follows. A place past the end is
// accepted; size grows when something is written there.
SAOffset seek(SAFile file, SAOffset offset, int whence) {
    BufferedFile* f = fileOf(file);
    const int64_t o = static_cast<int64_t>(offset);
    int64_t to = o;
    if (whence == SEEK_CUR) to = f->position + o;
    if (whence == SEEK_END) to = f->size + o;
    if (to < 0) return static_cast<SAOffset>(-1);
    f->position = to;
    return 0;
}

SAOffset tell(SAFile file) {
    return static_cast<SAOffset>(fileOf(file)->position);
}

int flush(SAFile file) {
    BufferedFile* f = fileOf(file);
    return writeOut(f) && !f->failed ? 0 : EOF;
}

int close(SAFile file) {
    BufferedFile* f = fileOf(file);
    // The buffer goes out while the descriptor is still open. After that the descriptor is closed
    // and f freed whatever the result, so the handle is dead even when EOF comes back.
    bool ok = writeOut(f) && !f->failed;
    ok = ::close(f->fd) == 0 && ok;
    delete f;
    return ok ? 0 : EOF;
}

int remove(const char* name) {
    return ::unlink(name);
}

void error(const char* message) {
    if (g_error.empty() && message != nullptr) g_error = message;
}

double toReal(const char* text) {
    return std::atof(text);
}

}  // namespace

SAHooks hooks() {
    SAHooks h{};
    h.FOpen = open;
    h.FRead = read;
    h.FWrite = write;
    h.FSeek = seek;
    h.FTell = tell;
    h.FFlush = flush;
    h.FClose = close;
    h.Remove = remove;
    h.Error = error;
    h.Atof = toReal;
    return h;
}

std::string takeError() {
    std::string e;
    e.swap(g_error);
    return e;
}

}  // namespace SHAPEIO

namespace {

// The first failure of a shapefile write not yet taken by its writer.
void resetShapeError() {
    SHAPEIO::g_error.clear();
}

std::string shapeErrorState() {
    return SUBSYSTEM::StateText()("error", SHAPEIO::g_error).text();
}

}  // namespace

VELDRA_SUBSYSTEM(shape_error, resetShapeError)
VELDRA_SUBSYSTEM_STATE(shape_error, shapeErrorState)
