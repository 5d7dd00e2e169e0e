// Crash-safe replacement of files: temporary file, flush, rename, flush of
// the folder; the in-place rewrite with its journal inside the file, for
// files that cannot be renamed over; the advisory lock; the removal of what
// killed writers left.
#include "app/file_ops.h"

#include "platform/regular_file.h"

#include <wx/string.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------
// File operations

int CPosixFileOps::Open(const std::string& path, int flags, mode_t mode)
{
    // The user's files and their copies are regular files: a named pipe put
    // in the place of one must not hold the program in its open.
    return regularfile::Open(path, flags, mode);
}

ssize_t CPosixFileOps::Read(int fd, void* buffer, size_t size)
{
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t CPosixFileOps::Write(int fd, const void* buffer, size_t size)
{
    ssize_t n;
    do {
        n = ::write(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t CPosixFileOps::ReadAt(int fd, void* buffer, size_t size, off_t offset)
{
    ssize_t n;
    do {
        n = ::pread(fd, buffer, size, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t CPosixFileOps::WriteAt(int fd, const void* buffer, size_t size, off_t offset)
{
    ssize_t n;
    do {
        n = ::pwrite(fd, buffer, size, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool CPosixFileOps::SetOwnerAndMode(int fd, uid_t owner, gid_t group, mode_t mode, bool changeOwner)
{
    if (changeOwner && ::fchown(fd, owner, group) != 0)
        return false;
    return ::fchmod(fd, mode) == 0;
}

bool CPosixFileOps::Truncate(int fd, off_t size) { return ::ftruncate(fd, size) == 0; }

bool CPosixFileOps::Sync(int fd) { return ::fsync(fd) == 0; }

bool CPosixFileOps::Close(int fd) { return ::close(fd) == 0; }

bool CPosixFileOps::Rename(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool CPosixFileOps::Link(const std::string& from, const std::string& to)
{
    return ::link(from.c_str(), to.c_str()) == 0;
}

bool CPosixFileOps::SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool CPosixFileOps::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

namespace {

IFileOps*& OpsSlot()
{
    static IFileOps* ops = nullptr;
    return ops;
}

std::string Native(const wxString& path) { return std::string(path.fn_str()); }

wxString Wx(const std::string& path) { return wxString(path.c_str(), *wxConvFileName); }

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr uint64_t kFnvStart = 1469598103934665603ull;

uint64_t Fnv1a(const char* data, size_t size, uint64_t h = kFnvStart)
{
    for (size_t i = 0; i < size; ++i) {
        h ^= (unsigned char)data[i];
        h *= 1099511628211ull;
    }
    return h;
}

// A file name within the usual limit of 255 bytes.
std::string ShortName(const std::string& name, size_t limit)
{
    return name.size() <= limit ? name : name.substr(0, limit);
}

// Creates ".<name>.<pid>.<n>.tmp" in the folder; -1 with errno on failure.
int CreateTemp(IFileOps& ops, const std::string& folder, const std::string& name, std::string& temp)
{
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder + "/." + ShortName(name, 200) +
               wxString::Format(".%ld.%u.tmp", (long)::getpid(), ++serial).ToStdString();
        const int fd = ops.Open(temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes at the file position, or at `at` when it is given.
bool WriteAll(IFileOps& ops, int fd, const char* data, size_t size, int64_t at = -1)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t put = at < 0 ? ops.Write(fd, data + done, size - done)
                                   : ops.WriteAt(fd, data + done, size - done, (off_t)(at + (int64_t)done));
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            return false;
        }
        done += (size_t)put;
    }
    return true;
}

bool ReadAll(IFileOps& ops, const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = ops.Open(path, O_RDONLY, 0);
    if (fd < 0)
        return false;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ops.Read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            const int saved = errno;
            ops.Close(fd);
            errno = saved;
            return false;
        }
        if (got == 0)
            break;
        bytes.append(buffer.data(), (size_t)got);
    }
    ops.Close(fd);
    return true;
}

// Why `path` could not be opened or written: what it names when that is not
// a file, else the reason of the failed call.
wxString OpenFailure(const std::string& path)
{
    const int saved = errno;
    const std::string problem = regularfile::Problem(path);
    errno = saved;
    return problem.empty() ? ErrnoText() : wxString::FromUTF8(problem);
}

// The target a path names: the file behind a symbolic link.
bool ResolveTarget(std::string& target, struct stat& st, bool& exists)
{
    exists = false;
    if (::lstat(target.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(target.c_str(), resolved))
            return false;
        target = resolved;
    }
    exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Journals that older versions kept in a file of their own, beside the target
// or in the writer's Tmp folder: the new bytes, then a trailer that says what
// the target held before (its size and hash) and how many bytes are new.
// Nothing writes them any more; one that a cut left is still finished.

const char kJournalMark[8] = {'R', 'K', 'R', 'W', 'J', 'N', 'L', '1'};
constexpr size_t kTrailerSize = 32;

void PutU64(std::string& out, uint64_t v)
{
    for (int i = 7; i >= 0; --i)
        out += (char)((v >> (8 * i)) & 0xFF);
}

uint64_t GetU64(const char* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | (unsigned char)p[i];
    return v;
}

struct Journal {
    uint64_t oldSize = 0, oldHash = 0, newSize = 0;
};

bool ParseJournal(const std::string& bytes, Journal& j)
{
    if (bytes.size() < kTrailerSize)
        return false;
    const char* t = bytes.data() + bytes.size() - kTrailerSize;
    if (std::memcmp(t, kJournalMark, 8) != 0)
        return false;
    j.oldSize = GetU64(t + 8);
    j.oldHash = GetU64(t + 16);
    j.newSize = GetU64(t + 24);
    return j.newSize == bytes.size() - kTrailerSize;
}

// Writes the bytes over the file and cuts it to their length. The first
// pass writes the head as zeros, so that until the second pass puts the
// head in place a cut leaves a file that reads as no storage at all, never
// as a mix of the old and the new that looks whole.
constexpr size_t kHeadSize = 8;

bool WriteContentPass(IFileOps& ops, const std::string& target, const char* data, size_t size, bool headOnly)
{
    const int fd = ops.Open(target, O_WRONLY, 0);
    if (fd < 0)
        return false;
    const size_t head = std::min(kHeadSize, size);
    bool ok;
    if (headOnly) {
        ok = WriteAll(ops, fd, data, head) && ops.Sync(fd);
    } else {
        const std::string zeros(head, '\0');
        ok = WriteAll(ops, fd, zeros.data(), head) && WriteAll(ops, fd, data + head, size - head) &&
             ops.Truncate(fd, (off_t)size) && ops.Sync(fd);
    }
    const int saved = errno;
    const bool closed = ops.Close(fd);
    errno = saved;
    return ok && closed;
}

bool RewriteContent(IFileOps& ops, const std::string& target, const char* data, size_t size)
{
    return WriteContentPass(ops, target, data, size, false) && WriteContentPass(ops, target, data, size, true);
}

// ---------------------------------------------------------------------------
// The rewrite inside the file
//
// A file that cannot be replaced by a rename (another user owns it, or its
// folder is not ours to write) is rewritten through its own end, so that
// whoever opens it next, any user, finds what a cut left:
//
//   old content (L bytes) | zeros up to P | new content (N bytes) | zeros |
//   record | mark that skips the zeros and the record | mark that leads back to L
//
// A storage file is read from its last 8 bytes: a skip mark sends the reader
// back by its distance (the storage library does the same). While the last
// mark leads back to L, every reader reads the old content, whatever lies
// after it. Cutting that mark off is the moment of the change: the file then
// ends with the mark over the record, which leads to the new content's own
// end marks, and readers find the new content at P. The new content is then
// copied to the front and the file cut to N. Until then the record (sizes
// and a checksum) lets the next opener finish the copy, or undo a rewrite
// that never reached its change. P lies past the old and the new length, so
// that the copy to the front never writes over the bytes it copies.
//
// The file ends on a multiple of kSectorSize, so that its end marks never
// cross a sector of the disk: a write cut by a power loss tears at sector
// bounds, never inside a mark. The first write, the two end marks past the
// old end, is the only one that makes the file longer; should a system tear
// it all the same, the part of it that reached the file is recognised
// (InspectRewrite) and cut off by the next opener.

constexpr size_t kMarkSize = 8;
constexpr size_t kRecordSize = 48;
// Disks write 512 or 4096 bytes at once; a multiple of both.
constexpr uint64_t kSectorSize = 4096;
const char kRecordMark[8] = {'R', 'K', 'R', 'E', 'W', 'R', 'T', '2'};
// Positions in the storage format's marks are 31-bit numbers.
constexpr uint64_t kLargestRewrite = 0x7fffffff;

struct RewriteRecord {
    uint64_t oldSize = 0, newAt = 0, newSize = 0, newHash = 0;
};

uint32_t GetU32(const unsigned char* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

std::string SkipMark(uint64_t distance)
{
    std::string mark("\x80\0\0\0", 4);
    for (int i = 3; i >= 0; --i)
        mark += (char)((distance >> (8 * i)) & 0xFF);
    return mark;
}

// The distance of one of our skip marks; 0 when it is none.
uint32_t SkipDistance(const unsigned char* m)
{
    return m[0] == 0x80 && m[1] == 0 && m[2] == 0 && m[3] == 0 ? GetU32(m + 4) : 0;
}

std::string EncodeRecord(const RewriteRecord& r)
{
    std::string out(kRecordMark, 8);
    PutU64(out, r.oldSize);
    PutU64(out, r.newAt);
    PutU64(out, r.newSize);
    PutU64(out, r.newHash);
    PutU64(out, Fnv1a(out.data(), out.size()));
    return out;
}

bool DecodeRecord(const unsigned char* p, RewriteRecord& r)
{
    const char* c = (const char*)p;
    if (std::memcmp(c, kRecordMark, 8) != 0 || GetU64(c + 40) != Fnv1a(c, 40))
        return false;
    r.oldSize = GetU64(c + 8);
    r.newAt = GetU64(c + 16);
    r.newSize = GetU64(c + 24);
    r.newHash = GetU64(c + 32);
    return true;
}

bool ReadExactlyAt(IFileOps& ops, int fd, void* buffer, size_t size, uint64_t at)
{
    return ops.ReadAt(fd, buffer, size, (off_t)at) == (ssize_t)size;
}

// The first stretch of [at, to) that the file holds data for, as
// [dataFrom, dataTo): the holes of a sparse file read as zeros without being
// read. A file system that cannot tell holds data throughout. False when
// only holes are left.
bool NextData(int fd, uint64_t at, uint64_t to, uint64_t& dataFrom, uint64_t& dataTo)
{
    if (at >= to)
        return false;
    const off_t data = ::lseek(fd, (off_t)at, SEEK_DATA);
    if (data < 0) {
        if (errno == ENXIO)
            return false;
        dataFrom = at;
        dataTo = to;
        return true;
    }
    if ((uint64_t)data >= to)
        return false;
    const off_t hole = ::lseek(fd, data, SEEK_HOLE);
    dataFrom = (uint64_t)data;
    dataTo = hole < 0 ? to : std::min<uint64_t>((uint64_t)hole, to);
    return dataTo > dataFrom;
}

// A storage's two end marks (a skip mark, then the commit mark) just before `end`.
bool IsStorageEnd(IFileOps& ops, int fd, uint64_t end)
{
    unsigned char m[16];
    if (end < 24 || !ReadExactlyAt(ops, fd, m, sizeof m, end - 16))
        return false;
    const bool skip = (m[0] & 0xe0) == 0x80 && m[1] == 0 && m[2] == 0 && m[3] == 0 && GetU32(m + 4) > 0 &&
                      GetU32(m + 4) <= end - 16;
    const bool commit = m[8] == 0x80 && (m[9] | m[10] | m[11]) != 0 && GetU32(m + 12) > 0;
    return skip && commit;
}

bool IsZeros(IFileOps& ops, int fd, uint64_t from, uint64_t to)
{
    unsigned char buffer[4096];
    uint64_t at = 0, end = 0;
    while (NextData(fd, from, to, at, end)) {
        while (at < end) {
            const size_t n = (size_t)std::min<uint64_t>(end - at, sizeof buffer);
            if (!ReadExactlyAt(ops, fd, buffer, n, at))
                return false;
            if (!std::all_of(buffer, buffer + n, [](unsigned char c) { return c == 0; }))
                return false;
            at += n;
        }
        from = end;
    }
    return true;
}

// The position just past the last byte before `to` that is not zero; 0
// when there is none. Only the stretches that hold data are read, the last
// first.
uint64_t EndOfNonZero(IFileOps& ops, int fd, uint64_t to)
{
    std::vector<std::pair<uint64_t, uint64_t>> stretches;
    uint64_t from = 0, at = 0, end = 0;
    while (NextData(fd, from, to, at, end)) {
        stretches.emplace_back(at, end);
        from = end;
    }
    std::vector<unsigned char> buffer(1 << 16);
    for (auto stretch = stretches.rbegin(); stretch != stretches.rend(); ++stretch) {
        uint64_t upTo = stretch->second;
        while (upTo > stretch->first) {
            const size_t n = (size_t)std::min<uint64_t>(upTo - stretch->first, buffer.size());
            if (!ReadExactlyAt(ops, fd, buffer.data(), n, upTo - n))
                return upTo;
            for (size_t i = n; i > 0; --i)
                if (buffer[i - 1] != 0)
                    return upTo - n + i;
            upTo -= n;
        }
    }
    return 0;
}

// A file whose rewrite was cut inside its first write, the two end marks
// that go kSectorSize - 16 bytes past a multiple of kSectorSize: the old
// content, zeros, and a part of those marks. No reader finds a storage in
// it; the old content ends at `keep`. Either the first 1 to 15 bytes of the
// marks reached the file, or only their last 0 to 7 (a write that keeps its
// tail still makes the file as long as the whole write would have; 8 and
// more are the second mark whole, which leads to the old end itself).
bool IsTornFirstWrite(IFileOps& ops, int fd, uint64_t size, uint64_t& keep)
{
    const uint64_t marksAt = kSectorSize - 2 * kMarkSize;
    const uint64_t inSector = size % kSectorSize;
    if ((inSector <= marksAt && (inSector != 0 || size < kSectorSize)) || IsStorageEnd(ops, fd, size))
        return false;
    // The marks' bytes [from, to) reached the file; those before `from` are zeros.
    unsigned char m[2 * kMarkSize] = {};
    uint64_t at;
    size_t from = 0, to = sizeof m;
    if (inSector != 0) {
        to = (size_t)(inSector - marksAt); // 1 to 15
        at = size - to;
        if (!ReadExactlyAt(ops, fd, m, to, at))
            return false;
        for (size_t i = 0; i < to; ++i)
            if (i % kMarkSize < 4 && m[i] != (i % kMarkSize == 0 ? 0x80 : 0))
                return false;
    } else {
        at = size - sizeof m;
        if (!ReadExactlyAt(ops, fd, m, sizeof m, at))
            return false;
        while (from < sizeof m && m[from] == 0)
            ++from;
        if (from <= kMarkSize)
            return false;
    }
    // Whatever of the two distances reached the file must lead to `old`.
    // With none of the marks' bytes but zeros, only a storage's end is
    // taken as the old content.
    auto fits = [&](uint64_t old) {
        if (old > at || (old == 0 ? from == to : !IsStorageEnd(ops, fd, old)) || !IsZeros(ops, fd, old, at))
            return false;
        const std::string marks = SkipMark(at - old) + SkipMark(at + kMarkSize - old);
        return std::memcmp(marks.data() + from, m + from, to - from) == 0;
    };
    if (from == 0 && to >= kMarkSize) {
        const uint64_t d = GetU32(m + 4);
        if (d == 0 || d > at || !fits(at - d))
            return false;
        keep = at - d;
        return true;
    }
    // The first distance is cut: the old content ends within the last 8
    // bytes before the zeros (the end of its commit mark may be zeros).
    const uint64_t last = EndOfNonZero(ops, fd, at);
    for (uint64_t old = last; old <= std::min(last + kMarkSize, at); ++old) {
        if (fits(old)) {
            keep = old;
            return true;
        }
        if (old == 0)
            break;
    }
    return false;
}

struct InFileRewrite {
    enum class State {
        None,       // the file is as its last writer left it
        Unfinished, // cut before the change: the first `keep` bytes are current
        Committed,  // cut after the change: the record's new content is current
    } state = State::None;
    uint64_t keep = 0;
    RewriteRecord record;
};

// What a rewrite that was cut short left at the end of the open file. Only
// reads: a file that cannot be read is left to its reader to report. No
// rewrite makes a file longer than kLargestRewrite: a longer file is looked
// at no further, whatever it holds.
InFileRewrite InspectRewrite(IFileOps& ops, int fd)
{
    InFileRewrite found;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < (off_t)kMarkSize || (uint64_t)st.st_size > kLargestRewrite)
        return found;
    const uint64_t size = (uint64_t)st.st_size;
    unsigned char tail[kRecordSize + kMarkSize];
    const size_t have = (size_t)std::min<uint64_t>(size, sizeof tail);
    if (!ReadExactlyAt(ops, fd, tail + sizeof tail - have, have, size - have))
        return found;
    const unsigned char* last = tail + sizeof tail - kMarkSize;

    RewriteRecord r;
    const uint32_t distance = SkipDistance(last);
    if (have == sizeof tail && distance >= kRecordSize && DecodeRecord(tail, r) && r.newAt >= r.newSize &&
        r.newAt + r.newSize + distance + kMarkSize == size) {
        found.state = InFileRewrite::State::Committed;
        found.record = r;
        return found;
    }
    if (distance == 0) {
        uint64_t keep = 0;
        if (IsTornFirstWrite(ops, fd, size, keep)) {
            found.state = InFileRewrite::State::Unfinished;
            found.keep = keep;
        }
        return found;
    }
    if (distance > size - kMarkSize)
        return found;
    const uint64_t keep = size - kMarkSize - distance;
    bool ours;
    if (keep == 0) {
        // An empty file being rewritten: its front is still the zeros
        // (or the hole) the rewrite put there, never a storage's header.
        unsigned char head[8];
        ours = ReadExactlyAt(ops, fd, head, sizeof head, 0) && std::all_of(head, head + 8, [](unsigned char c) { return c == 0; });
    } else {
        ours = IsStorageEnd(ops, fd, keep);
    }
    if (ours) {
        found.state = InFileRewrite::State::Unfinished;
        found.keep = keep;
    }
    return found;
}

bool WriteAllAt(IFileOps& ops, int fd, const char* data, size_t size, uint64_t at)
{
    return WriteAll(ops, fd, data, size, (int64_t)at);
}

bool WriteZerosAt(IFileOps& ops, int fd, uint64_t at, uint64_t size)
{
    static const std::vector<char> zeros(1 << 16, '\0');
    while (size > 0) {
        const size_t n = (size_t)std::min<uint64_t>(size, zeros.size());
        if (!WriteAllAt(ops, fd, zeros.data(), n, at))
            return false;
        at += n;
        size -= n;
    }
    return true;
}

// Reads a file's current content in pieces: the whole file, or, in a file
// whose rewrite was cut short, the part that readers take as the file.
class CContentReader {
public:
    CContentReader(IFileOps& ops, int fd) : m_Ops(ops), m_Fd(fd)
    {
        const InFileRewrite found = InspectRewrite(ops, fd);
        switch (found.state) {
        case InFileRewrite::State::None: break;
        case InFileRewrite::State::Unfinished:
            m_Whole = false;
            m_Left = found.keep;
            break;
        case InFileRewrite::State::Committed:
            m_Whole = false;
            m_At = found.record.newAt;
            m_Left = found.record.newSize;
            m_Checked = true;
            m_Expected = found.record.newHash;
            break;
        }
    }

    // The next bytes: 0 at the end, -1 with errno on failure.
    ssize_t Next(char* buffer, size_t size)
    {
        if (m_Whole)
            return m_Ops.Read(m_Fd, buffer, size);
        const size_t want = (size_t)std::min<uint64_t>(size, m_Left);
        if (want == 0)
            return 0;
        const ssize_t got = m_Ops.ReadAt(m_Fd, buffer, want, (off_t)m_At);
        if (got == 0)
            errno = EIO; // shorter than its record says
        if (got <= 0)
            return -1;
        if (m_Checked)
            m_Hash = Fnv1a(buffer, (size_t)got, m_Hash);
        m_At += (uint64_t)got;
        m_Left -= (uint64_t)got;
        return got;
    }

    // False when the new content of a cut rewrite is not what was written.
    bool Intact() const { return !m_Checked || m_Hash == m_Expected; }

private:
    IFileOps& m_Ops;
    int m_Fd;
    bool m_Whole = true, m_Checked = false;
    uint64_t m_At = 0, m_Left = 0, m_Expected = 0, m_Hash = kFnvStart;
};

const char* const kDamagedRewrite = "the new contents of an interrupted save are damaged";

// The current content of a file (see CContentReader); false with `why`
// naming the file and the reason.
bool ReadContent(IFileOps& ops, const std::string& path, std::string& bytes, wxString* why)
{
    bytes.clear();
    const int fd = ops.Open(path, O_RDONLY, 0);
    if (fd < 0) {
        *why = wxString::Format("%s: %s", Wx(path), ErrnoText());
        return false;
    }
    CContentReader reader(ops, fd);
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = reader.Next(buffer.data(), buffer.size());
        if (got < 0) {
            *why = wxString::Format("%s: %s", Wx(path), ErrnoText());
            ops.Close(fd);
            return false;
        }
        if (got == 0)
            break;
        bytes.append(buffer.data(), (size_t)got);
    }
    ops.Close(fd);
    if (!reader.Intact()) {
        *why = wxString::Format("%s: %s", Wx(path), kDamagedRewrite);
        return false;
    }
    return true;
}

// The last steps of a rewrite, which an opener takes too after a cut: the
// new content to the front, then the file cut to it. Readers find the new
// content all along, through the end marks or at the front.
bool MoveToFront(IFileOps& ops, int fd, const std::string& bytes)
{
    return WriteAllAt(ops, fd, bytes.data(), bytes.size(), 0) && ops.Sync(fd) &&
           ops.Truncate(fd, (off_t)bytes.size()) && ops.Sync(fd);
}

bool IsPermissionError(int e) { return e == EPERM || e == EACCES; }

// Finishes or undoes a rewrite of the file that a cut left in it.
RecoveryResult FinishRewriteInFile(IFileOps& ops, const std::string& target, const wxString& targetName,
                                   wxString* error)
{
    {
        const int fd = regularfile::Open(target, O_RDONLY);
        if (fd < 0)
            return RecoveryResult::Nothing;
        const InFileRewrite::State state = InspectRewrite(ops, fd).state;
        ::close(fd);
        if (state == InFileRewrite::State::None)
            return RecoveryResult::Nothing;
    }
    auto fail = [&](const wxString& why) {
        if (error)
            *error = why;
        return RecoveryResult::Failed;
    };
    const int fd = ops.Open(target, O_RDWR, 0);
    if (fd < 0) {
        // Another user finishes it; until then it reads as its current content.
        if (IsPermissionError(errno) || errno == EROFS)
            return RecoveryResult::Left;
        return fail(wxString::Format("%s: %s", targetName, ErrnoText()));
    }
    const InFileRewrite found = InspectRewrite(ops, fd);
    bool ok = true;
    RecoveryResult result = RecoveryResult::Nothing;
    if (found.state == InFileRewrite::State::Unfinished) {
        ok = ops.Truncate(fd, (off_t)found.keep) && ops.Sync(fd);
        result = RecoveryResult::Dropped;
    } else if (found.state == InFileRewrite::State::Committed) {
        std::string bytes;
        bytes.reserve((size_t)found.record.newSize);
        CContentReader reader(ops, fd);
        std::vector<char> buffer(1 << 16);
        ssize_t got;
        while ((got = reader.Next(buffer.data(), buffer.size())) > 0)
            bytes.append(buffer.data(), (size_t)got);
        if (got == 0 && !reader.Intact()) {
            ops.Close(fd);
            return fail(wxString::Format("%s: %s", targetName, kDamagedRewrite));
        }
        ok = got == 0 && MoveToFront(ops, fd, bytes);
        result = RecoveryResult::Finished;
    }
    const wxString why = wxString::Format("%s: %s", targetName, ErrnoText());
    ops.Close(fd);
    return ok ? result : fail(why);
}

ReplaceResult RewriteInPlace(IFileOps& ops, const std::string& source, const std::string& target, wxString* error,
                             const wxString& targetName)
{
    auto fail = [&](const wxString& what) {
        if (error)
            *error = what;
        return ReplaceResult::Failed;
    };
    wxString why;
    if (FinishRewriteInFile(ops, target, targetName, &why) == RecoveryResult::Failed)
        return fail(why);
    std::string bytes;
    if (!ReadContent(ops, source, bytes, &why))
        return fail(why);
    const int fd = ops.Open(target, O_RDWR, 0);
    if (fd < 0)
        return fail(wxString::Format("%s: %s", targetName, ErrnoText()));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = wxString::Format("%s: %s", targetName, ErrnoText());
        ops.Close(fd);
        return fail(why);
    }
    const uint64_t oldSize = (uint64_t)st.st_size;
    const uint64_t newSize = bytes.size();
    const uint64_t newAt = (std::max(oldSize, newSize) + kMarkSize + 4095) / 4096 * 4096;
    const uint64_t end =
        (newAt + newSize + kRecordSize + 2 * kMarkSize + kSectorSize - 1) / kSectorSize * kSectorSize;
    const uint64_t recordAt = end - 2 * kMarkSize - kRecordSize;
    if (end > kLargestRewrite) {
        ops.Close(fd);
        return fail(wxString::Format("%s: too large to be saved in place", targetName));
    }
    RewriteRecord record;
    record.oldSize = oldSize;
    record.newAt = newAt;
    record.newSize = newSize;
    record.newHash = Fnv1a(bytes.data(), bytes.size());
    // The two marks at the end come first, in the last 16 bytes of a sector,
    // and lead back to the old end from either place, so that the first of
    // them alone leaves the old content current, and less than that is
    // recognised as a cut (IsTornFirstWrite). The record's skip mark then
    // takes the place of the first.
    const std::string marks = SkipMark(end - 2 * kMarkSize - oldSize) + SkipMark(end - kMarkSize - oldSize);
    const std::string tail = EncodeRecord(record) + SkipMark(end - 2 * kMarkSize - (newAt + newSize));
    // The front grows into zeros written now, so that a full disk shows
    // before the change, not after it.
    const bool ready = WriteAllAt(ops, fd, marks.data(), marks.size(), end - marks.size()) && ops.Sync(fd) &&
                       WriteAllAt(ops, fd, tail.data(), tail.size(), recordAt) &&
                       (newSize <= oldSize || WriteZerosAt(ops, fd, oldSize, newSize - oldSize)) &&
                       WriteAllAt(ops, fd, bytes.data(), bytes.size(), newAt) && ops.Sync(fd);
    if (!ready || !ops.Truncate(fd, (off_t)(end - kMarkSize))) {
        why = wxString::Format("%s: %s", targetName, ErrnoText());
        // Undone here, or by the next opener when this fails too: the file
        // reads as before either way.
        if (ops.Truncate(fd, (off_t)oldSize))
            ops.Sync(fd);
        ops.Close(fd);
        return fail(why);
    }
    if (!ops.Sync(fd)) {
        if (error)
            *error = wxString::Format("%s: %s", targetName, ErrnoText());
        ops.Close(fd);
        return ReplaceResult::ReplacedNotFlushed;
    }
    // The new content is current and on the disk. Should moving it to the
    // front fail, the next opening or save of the file does it.
    MoveToFront(ops, fd, bytes);
    ops.Close(fd);
    return ReplaceResult::Replaced;
}


// The complete temporary file renamed over the target (never after deleting
// it: a cut leaves one of the two), then the folder flushed.
ReplaceResult RenameIntoPlace(IFileOps& ops, const std::string& temp, const std::string& target,
                              const wxString& targetName, wxString* error)
{
    if (!ops.Rename(temp, target)) {
        if (error)
            *error = wxString::Format("%s: %s", targetName, ErrnoText());
        const int saved = errno;
        ops.Remove(temp);
        errno = saved;
        return ReplaceResult::Failed;
    }
    const std::string folder = FolderOf(target);
    if (!ops.SyncFolder(folder)) {
        if (error)
            *error = wxString::Format("%s: %s", Wx(folder), ErrnoText());
        return ReplaceResult::ReplacedNotFlushed;
    }
    return ReplaceResult::Replaced;
}

} // namespace

wxString ErrnoText() { return wxString(std::strerror(errno)); }

IFileOps& FileOps()
{
    static CPosixFileOps system;
    IFileOps* ops = OpsSlot();
    return ops ? *ops : system;
}

void SetFileOps(IFileOps* ops) { OpsSlot() = ops; }

wxString RewriteJournalBeside(const wxString& target)
{
    const std::string t = Native(target);
    return Wx(FolderOf(t) + "/." + ShortName(BaseName(t), 200) + ".rewrite");
}

wxString RewriteJournalIn(const wxString& folder, const wxString& target)
{
    const std::string t = Native(target);
    const std::string name = ShortName(BaseName(t), 180) +
                             wxString::Format(".%016llx.rewrite", (unsigned long long)Fnv1a(t.data(), t.size()))
                                 .ToStdString();
    return Wx(Native(folder) + "/." + name);
}

ReplaceResult ReplaceFileWithCopy(const wxString& sourcePath, const wxString& targetPath, wxString* error,
                                  IFileOps& ops)
{
    const std::string source = Native(sourcePath);
    std::string target = Native(targetPath);
    auto fail = [&](const wxString& what) {
        if (error)
            *error = what;
        return ReplaceResult::Failed;
    };

    struct stat st {};
    bool exists = false;
    if (!ResolveTarget(target, st, exists))
        return fail(wxString::Format("%s: %s", targetPath, OpenFailure(target)));
    const bool changeOwner = exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid());
    // Only root gives a file away: a file of another owner is rewritten in place.
    if (exists && st.st_uid != ::geteuid() && ::geteuid() != 0)
        return RewriteInPlace(ops, source, target, error, targetPath);

    const int in = ops.Open(source, O_RDONLY, 0);
    if (in < 0)
        return fail(wxString::Format("%s: %s", sourcePath, OpenFailure(source)));

    // The copy is made beside the target, so that the rename stays within one
    // file system and is atomic.
    const std::string folder = FolderOf(target);
    std::string temp;
    const int out = CreateTemp(ops, folder, BaseName(target), temp);
    if (out < 0) {
        const int saved = errno;
        ops.Close(in);
        if (exists && IsPermissionError(saved))
            return RewriteInPlace(ops, source, target, error, targetPath);
        errno = saved;
        return fail(wxString::Format("%s: %s", Wx(folder), ErrnoText()));
    }

    auto abandon = [&](const wxString& what) {
        const int saved = errno;
        ops.Close(in);
        ops.Close(out);
        ops.Remove(temp);
        errno = saved;
        return fail(what);
    };

    CContentReader reader(ops, in);
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = reader.Next(buffer.data(), buffer.size());
        if (got < 0)
            return abandon(wxString::Format("%s: %s", sourcePath, ErrnoText()));
        if (got == 0)
            break;
        if (!WriteAll(ops, out, buffer.data(), (size_t)got))
            return abandon(wxString::Format("%s: %s", targetPath, ErrnoText()));
    }
    if (!reader.Intact())
        return abandon(wxString::Format("%s: %s", sourcePath, kDamagedRewrite));
    if (exists && !ops.SetOwnerAndMode(out, st.st_uid, st.st_gid, st.st_mode & 07777, changeOwner)) {
        if (IsPermissionError(errno)) {
            // The group cannot be kept this way (a group this user is not in).
            abandon(wxString());
            return RewriteInPlace(ops, source, target, error, targetPath);
        }
        return abandon(wxString::Format("%s: cannot keep its owner and permissions: %s", targetPath, ErrnoText()));
    }
    if (!ops.Sync(out))
        return abandon(wxString::Format("%s: %s", targetPath, ErrnoText()));
    ops.Close(in);
    if (!ops.Close(out)) {
        const wxString why = wxString::Format("%s: %s", targetPath, ErrnoText());
        ops.Remove(temp);
        return fail(why);
    }
    return RenameIntoPlace(ops, temp, target, targetPath, error);
}

ReplaceResult WriteFileAtomically(const wxString& pathText, const std::string& bytes, wxString* error, IFileOps& ops)
{
    std::string path = Native(pathText);
    auto fail = [&](const wxString& what) {
        if (error)
            *error = what;
        return ReplaceResult::Failed;
    };
    struct stat st {};
    bool exists = false;
    if (!ResolveTarget(path, st, exists))
        return fail(wxString::Format("%s: %s", pathText, OpenFailure(path)));
    const std::string folder = FolderOf(path);
    std::string temp;
    const int fd = CreateTemp(ops, folder, BaseName(path), temp);
    if (fd < 0)
        return fail(wxString::Format("%s: %s", Wx(folder), ErrnoText()));
    bool ok = WriteAll(ops, fd, bytes.data(), bytes.size());
    if (ok && exists)
        ok = ops.SetOwnerAndMode(fd, st.st_uid, st.st_gid, st.st_mode & 07777, false);
    ok = ok && ops.Sync(fd);
    const int saved = errno;
    const bool closed = ops.Close(fd);
    if (!ok || !closed) {
        errno = ok ? errno : saved;
        const wxString why = wxString::Format("%s: %s", pathText, ErrnoText());
        ops.Remove(temp);
        return fail(why);
    }
    return RenameIntoPlace(ops, temp, path, pathText, error);
}

bool CopyToNewFile(const wxString& sourcePath, const wxString& targetPath, wxString* error, IFileOps& ops)
{
    const std::string source = Native(sourcePath);
    const std::string target = Native(targetPath);
    auto fail = [&](const wxString& what) {
        const int saved = errno;
        if (error)
            *error = what;
        errno = saved;
        return false;
    };
    std::string bytes;
    wxString why;
    if (!ReadContent(ops, source, bytes, &why))
        return fail(why);
    const std::string folder = FolderOf(target);
    std::string temp;
    const int fd = CreateTemp(ops, folder, BaseName(target), temp);
    if (fd < 0)
        return fail(wxString::Format("%s: %s", Wx(folder), ErrnoText()));
    const bool ok = WriteAll(ops, fd, bytes.data(), bytes.size()) && ops.Sync(fd);
    int saved = errno;
    const bool closed = ops.Close(fd);
    if (!ok || !closed) {
        errno = ok ? errno : saved;
        const wxString why = wxString::Format("%s: %s", targetPath, ErrnoText());
        ops.Remove(temp);
        return fail(why);
    }
    // A link never replaces a file: an existing name is refused.
    const bool linked = ops.Link(temp, target);
    saved = errno;
    ops.Remove(temp);
    if (!linked) {
        errno = saved;
        return fail(wxString::Format("%s: %s", targetPath, ErrnoText()));
    }
    ops.SyncFolder(folder);
    return true;
}

RecoveryResult RecoverInterruptedRewrite(const wxString& targetPath, const wxString& journalFolder,
                                         const std::function<bool(const wxString&)>& isWhole, wxString* error,
                                         IFileOps& ops)
{
    std::string target = Native(targetPath);
    struct stat st {};
    bool exists = false;
    ResolveTarget(target, st, exists);
    RecoveryResult result = exists ? FinishRewriteInFile(ops, target, targetPath, error) : RecoveryResult::Nothing;
    if (result == RecoveryResult::Failed)
        return result;
    wxString candidates[2] = {RewriteJournalBeside(Wx(target)),
                              journalFolder.empty() ? wxString() : RewriteJournalIn(journalFolder, Wx(target))};
    for (const wxString& candidate : candidates) {
        if (candidate.empty())
            continue;
        const std::string journal = Native(candidate);
        struct stat js {};
        if (::stat(journal.c_str(), &js) != 0 && errno == ENOENT)
            continue;
        std::string bytes;
        if (!ReadAll(ops, journal, bytes)) {
            if (error)
                *error = wxString::Format("%s: %s", candidate, ErrnoText());
            return RecoveryResult::Failed;
        }
        Journal j;
        if (!ParseJournal(bytes, j)) {
            // A journal appears only whole (it is renamed into place): this
            // one was damaged afterwards and cannot be trusted.
            if (error)
                *error = wxString::Format("%s: the journal of an interrupted save is damaged", candidate);
            return RecoveryResult::Failed;
        }
        std::string now;
        const bool readable = exists && ReadAll(ops, target, now);
        const bool done = readable && now.size() == j.newSize && std::memcmp(now.data(), bytes.data(), now.size()) == 0;
        const bool untouched = readable && now.size() == j.oldSize && Fnv1a(now.data(), now.size()) == j.oldHash;
        // A journal beside the file is found by every writer, who finishes
        // it before saving: it is never older than the file. One kept in a
        // writer's own folder may be, when another user saved since.
        const bool beside = candidate == candidates[0];
        // The new bytes all in place but the head: cut in the rewrite's last step.
        const size_t head = std::min<size_t>(kHeadSize, j.newSize);
        const bool bodyIsNew = readable && now.size() == j.newSize &&
                               std::memcmp(now.data() + head, bytes.data() + head, now.size() - head) == 0;
        bool redo = !done && (beside || untouched || bodyIsNew || (readable && !isWhole(Wx(target))));
        if (!exists) {
            // The file was removed since: nothing to finish.
            redo = false;
        }
        if (redo && !RewriteContent(ops, target, bytes.data(), j.newSize)) {
            if (error)
                *error = wxString::Format("%s: %s", targetPath, ErrnoText());
            return RecoveryResult::Failed;
        }
        ops.Remove(journal);
        ops.SyncFolder(FolderOf(journal));
        result = (done || redo) ? RecoveryResult::Finished : RecoveryResult::Dropped;
    }
    return result;
}

int RemoveLeftoverTempFiles(const wxString& folderText, const wxString& nameText)
{
    const std::string folder = Native(folderText);
    const std::string prefix = "." + ShortName(Native(nameText), 200) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        // "<pid>.<n>" between the prefix and ".tmp".
        const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        const size_t dot = middle.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == middle.size() ||
            middle.find_first_not_of("0123456789.") != std::string::npos || middle.find('.', dot + 1) != std::string::npos)
            continue;
        const long pid = std::strtol(middle.substr(0, dot).c_str(), nullptr, 10);
        if (pid <= 0 || pid > INT_MAX)
            continue;
        if (::kill((pid_t)pid, 0) == 0 || errno != ESRCH)
            continue; // its writer may still be at work
        if (::unlink((folder + "/" + name).c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

CFileLock::~CFileLock() { Unlock(); }

void CFileLock::Unlock()
{
    if (m_Fd >= 0) {
        ::flock(m_Fd, LOCK_UN);
        ::close(m_Fd);
        m_Fd = -1;
    }
}

bool CFileLock::Lock(const wxString& pathText, int timeoutMs, wxString* error)
{
    Unlock();
    const std::string path = Native(pathText);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Only a regular file is locked: the open of a named pipe would wait
        // for a writer for ever.
        std::string why;
        int fd = regularfile::Open(path, O_RDONLY, 0, &why);
        if (fd < 0 && errno == ENOENT)
            fd = regularfile::Open(path, O_RDONLY | O_CREAT, 0666, &why);
        if (fd < 0) {
            if (error)
                *error = wxString::Format("%s: %s", pathText, wxString::FromUTF8(why));
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // A writer that held the lock may have renamed a new file over
            // the one locked here: then the lock is taken on that one.
            struct stat held {}, named {};
            if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino) {
                m_Fd = fd;
                return true;
            }
            ::close(fd);
            continue;
        }
        const int saved = errno;
        ::close(fd);
        if (saved != EWOULDBLOCK && saved != EINTR) {
            errno = saved;
            if (error)
                *error = wxString::Format("%s: %s", pathText, ErrnoText());
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            if (error)
                *error = wxString::Format("%s: another program is saving this file", pathText);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
