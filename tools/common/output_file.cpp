// Output files under a temporary name beside the final one, renamed when whole.
#include "tools/common/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/common/stop_signal.h"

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

int ToolOutputDescriptor(const std::string& path)
{
    if (path == "-" || path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const size_t n = std::strlen(prefix);
        if (path.compare(0, n, prefix) != 0 || path.size() == n || path.size() > n + 4) continue;
        int fd = 0;
        for (size_t i = n; i < path.size(); i++) {
            if (path[i] < '0' || path[i] > '9') return -1;
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return -1;
}

bool ToolOutputFile::Fail(const std::string& reason, std::string& error)
{
    error = "cannot write " + path_ + ": " + reason;
    Discard();
    return false;
}

bool ToolCheckOutputName(const std::string& path, const ToolOutputRules& rules, std::string& target, mode_t& mode,
                         std::string& reason)
{
    target = path;
    mode = 0;
    if (path.empty()) {
        reason = "no name given";
        return false;
    }
    if (path == "-") {
        if (rules.stream) return true;
        reason = "this output cannot go to standard output; name a file";
        return false;
    }
    // /dev/stdout and the like name a descriptor this process holds: written
    // in place like "-", so a file the shell opened for appending is
    // appended to, not replaced.
    if (const int fd = ToolOutputDescriptor(path); fd >= 0) {
        struct stat info;
        if (fstat(fd, &info) != 0) {
            reason = std::strerror(errno);
            return false;
        }
        if (rules.regularOnly && !S_ISREG(info.st_mode)) return ToolIsRegularFile(info.st_mode, reason);
        return true;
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
        // A device or a FIFO is written in place: a rename would put a file
        // where it was. A block device is refused, being someone's disk.
        const bool inPlace = S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode);
        if (!(inPlace && !rules.regularOnly) && !ToolIsRegularFile(info.st_mode, reason)) return false;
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

namespace {

// What makes two names one file: the device and inode of a file that is
// there, or the real folder and the name of one that is not yet.
struct FileIdentity {
    bool there = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name;
    bool operator==(const FileIdentity& o) const
    {
        return there == o.there && (there ? dev == o.dev && ino == o.ino : name == o.name);
    }
};

// False for names that may be given more than once: character devices, and
// names no check can place (the open reports those).
bool IdentityOf(const ToolNamedFile& file, FileIdentity& id)
{
    struct stat info;
    if (const int fd = file.output ? ToolOutputDescriptor(file.path) : -1; fd >= 0) {
        // What the descriptor holds: a regular file is that file; a pipe or a
        // terminal is the descriptor itself.
        if (fstat(fd, &info) == 0 && S_ISCHR(info.st_mode)) return false;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            id.there = true;
            id.dev = info.st_dev;
            id.ino = info.st_ino;
        } else {
            id.name = "fd " + std::to_string(fd);
        }
        return true;
    }
    if (stat(file.path.c_str(), &info) == 0) {
        if (S_ISCHR(info.st_mode)) return false;
        id.there = true;
        id.dev = info.st_dev;
        id.ino = info.st_ino;
        return true;
    }
    if (errno != ENOENT) return false;
    std::string dir, base;
    SplitName(file.path, dir, base);
    char* real = realpath(dir.empty() ? "." : dir.c_str(), nullptr);
    if (real == nullptr) return false;
    id.name = std::string(real) + "/" + base;
    std::free(real);
    return true;
}

}  // namespace

bool ToolCheckDistinct(const std::vector<ToolNamedFile>& files, std::string& error)
{
    std::vector<FileIdentity> ids(files.size());
    std::vector<bool> known(files.size());
    for (size_t i = 0; i < files.size(); i++) known[i] = !files[i].path.empty() && IdentityOf(files[i], ids[i]);
    for (size_t i = 0; i < files.size(); i++) {
        for (size_t j = 0; j < i; j++) {
            if (!known[i] || !known[j] || !(ids[i] == ids[j]) || (!files[i].output && !files[j].output)) continue;
            // The output is named in the message; of two outputs, the later.
            const ToolNamedFile& out = files[i].output ? files[i] : files[j];
            const ToolNamedFile& other = files[i].output ? files[j] : files[i];
            error = "cannot write " + out.path + ": it is the same file as " + other.role + " " + other.path;
            return false;
        }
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

bool ToolOutputFile::Create(const std::string& path, std::string& error, const ToolOutputRules& rules)
{
    Discard();
    inPlace_ = false;
    start_ = 0;
    path_ = path;
    // A new name, or a regular file whose permissions the result keeps.
    mode_t mode = 0;
    std::string reason;
    if (!ToolCheckOutputName(path, rules, target_, mode, reason)) return Fail(reason, error);
    const int descriptor = ToolOutputDescriptor(path);
    if (descriptor >= 0 || S_ISCHR(mode) || S_ISFIFO(mode)) {
        inPlace_ = true;
        fd_ = descriptor >= 0 ? fcntl(descriptor, F_DUPFD_CLOEXEC, 3) : open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) return Fail(std::strerror(errno), error);
        // Where this output begins in a file the shell opened: what is
        // rewritten later is counted from here.
        start_ = lseek(fd_, 0, SEEK_CUR);
        return true;
    }

    // ".NAME.XXXXXX" beside it: the same file system, so the rename is atomic.
    // A name near the longest a folder takes is shortened in the temporary.
    std::string dir, base;
    SplitName(target_, dir, base);
    const size_t room = NAME_MAX - 8 - std::strlen(rules.suffix);
    if (base.size() > room) base.resize(room);
    // A new file gets the usual permissions (0666 less the umask, applied by
    // the system), the file it replaces keeps its own.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        std::string temp = dir + "." + base + "." + RandomSuffix() + rules.suffix;
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST && attempt < 100) continue;
        if (fd < 0) return Fail(std::strerror(errno), error);
        fd_ = fd;
        temp_ = temp;
    }
    if (mode != 0 && fchmod(fd_, mode & 07777) != 0) return Fail(std::strerror(errno), error);
    return true;
}

bool ToolOutputFile::Seekable() const
{
    // A file opened for appending puts every write at its end, pwrite's too.
    return fd_ >= 0 && (!inPlace_ || (start_ >= 0 && (fcntl(fd_, F_GETFL) & O_APPEND) == 0));
}

bool ToolOutputFile::Write(const void* data, size_t size, std::string& error)
{
    if (fd_ < 0) return Fail("the file is not open for writing", error);
    const uint8_t* at = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // A pipe or a device may take nothing for as long as its reader
        // likes: the wait ends on a stop signal too, which a blocked write
        // would miss once part of it had gone.
        if (inPlace_) {
            pollfd wait[2] = {{fd_, POLLOUT, 0}, {ToolStopSignalFd(), POLLIN, 0}};
            while (ToolStopSignal() == 0 && poll(wait, wait[1].fd >= 0 ? 2 : 1, -1) < 0 && errno == EINTR) {
            }
            if (ToolStopSignal() != 0) return Fail(std::strerror(EINTR), error);
        }
        const ssize_t n = write(fd_, at, size);
        if (n < 0 && errno == EINTR && ToolStopSignal() == 0) continue;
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
        const ssize_t n = pwrite(fd_, at, size, static_cast<off_t>(start_ + offset));
        if (n < 0 && errno == EINTR && ToolStopSignal() == 0) continue;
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
    // disk, or on close: both are checked before the name is given. A device
    // or a pipe has nothing to sync.
    if (fsync(fd_) != 0 && !(inPlace_ && (errno == EINVAL || errno == EROFS || errno == ENOTSUP)))
        return Fail(std::strerror(errno), error);
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) return Fail(std::strerror(errno), error);
    finished_ = true;
    return true;
}

bool ToolOutputFile::Commit(std::string& error)
{
    if (!Finish(error)) return false;
    if (inPlace_) {
        finished_ = false;
        return true;
    }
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
