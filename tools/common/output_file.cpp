// Output files under a temporary name beside the final one, renamed when whole.
#include "tools/common/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* ToolFileKind(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a folder";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFIFO: return "a FIFO";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    default: return "not a file";
    }
}

bool ToolIsRegularFile(mode_t mode, std::string& reason)
{
    if (S_ISREG(mode)) return true;
    reason = std::string("it is ") + ToolFileKind(mode) + ", not a regular file";
    return false;
}

namespace {

// The folder part of a name, with its slash ("" for none), and the rest.
void SplitName(const std::string& path, std::string& dir, std::string& base)
{
    const size_t slash = path.rfind('/');
    dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    base = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Six letters or digits for a temporary's name.
std::string RandomSuffix()
{
    static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    uint8_t bytes[6];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        static uint64_t counter = 0;
        uint64_t v = static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15ull ^
                     static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^ ++counter;
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(v >>= 8);
    }
    std::string suffix;
    for (uint8_t b : bytes) suffix += LETTERS[b % (sizeof LETTERS - 1)];
    return suffix;
}

}  // namespace

bool ToolOutputFile::Fail(const std::string& reason, std::string& error)
{
    error = "cannot write " + path_ + ": " + reason;
    Discard();
    return false;
}

bool ToolCheckOutputName(const std::string& path, std::string& target, mode_t& mode, std::string& reason)
{
    target = path;
    mode = 0;
    if (path.empty()) {
        reason = "no name given";
        return false;
    }
    // A link is resolved first so that the rename replaces the file it names
    // and not the link.
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            char* resolved = realpath(path.c_str(), nullptr);
            if (resolved == nullptr) {
                reason = errno == ENOENT ? "it is a symbolic link to a missing file" : std::strerror(errno);
                return false;
            }
            target = resolved;
            std::free(resolved);
            if (stat(target.c_str(), &info) != 0) {
                reason = std::strerror(errno);
                return false;
            }
        }
        if (!ToolIsRegularFile(info.st_mode, reason)) return false;
        mode = info.st_mode;
    } else if (errno != ENOENT) {
        reason = std::strerror(errno);
        return false;
    }
    std::string dir, base;
    SplitName(target, dir, base);
    if (base.empty()) {
        reason = "it names a folder";
        return false;
    }
    return true;
}

bool ToolCheckInputName(const std::string& path, std::string& reason)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return ToolIsRegularFile(info.st_mode, reason);
}

bool ToolOutputFile::Create(const std::string& path, std::string& error)
{
    Discard();
    path_ = path;
    // A new name, or a regular file whose permissions the result keeps.
    mode_t mode = 0;
    std::string reason;
    if (!ToolCheckOutputName(path, target_, mode, reason)) return Fail(reason, error);

    // ".NAME.XXXXXX" beside it: the same file system, so the rename is atomic.
    std::string dir, base;
    SplitName(target_, dir, base);
    // A new file gets the usual permissions (0666 less the umask, applied by
    // the system), the file it replaces keeps its own.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        std::string temp = dir + "." + base + "." + RandomSuffix();
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST && attempt < 100) continue;
        if (fd < 0) return Fail(std::strerror(errno), error);
        fd_ = fd;
        temp_ = temp;
    }
    if (mode != 0 && fchmod(fd_, mode & 07777) != 0) return Fail(std::strerror(errno), error);
    return true;
}

bool ToolOutputFile::Write(const void* data, size_t size, std::string& error)
{
    if (fd_ < 0) return Fail("the file is not open for writing", error);
    const uint8_t* at = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = write(fd_, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(std::strerror(errno), error);
        if (n == 0) return Fail("the system wrote nothing", error);
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ToolOutputFile::WriteAt(uint64_t offset, const void* data, size_t size, std::string& error)
{
    if (fd_ < 0) return Fail("the file is not open for writing", error);
    const uint8_t* at = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = pwrite(fd_, at, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(std::strerror(errno), error);
        if (n == 0) return Fail("the system wrote nothing", error);
        at += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ToolOutputFile::Finish(std::string& error)
{
    if (finished_) return true;
    if (fd_ < 0) return Fail("the file is not open", error);
    // A file system may report a lack of space only when the data reach the
    // disk, or on close: both are checked before the name is given.
    if (fsync(fd_) != 0) return Fail(std::strerror(errno), error);
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) return Fail(std::strerror(errno), error);
    finished_ = true;
    return true;
}

bool ToolOutputFile::Commit(std::string& error)
{
    if (!Finish(error)) return false;
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(std::strerror(errno), error);
    temp_.clear();
    finished_ = false;
    // The rename itself, on disk: worth trying, not worth failing for.
    std::string dir, base;
    SplitName(target_, dir, base);
    const int dirFd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

void ToolOutputFile::Discard()
{
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    finished_ = false;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}
