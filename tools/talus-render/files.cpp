// Output files written under temporary names and renamed when complete, and
// the signals that end a capture early.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/talus-render/capture.h"

volatile sig_atomic_t g_captureSignal = 0;

namespace {

// Temporary names not yet renamed; removed on failure.
std::vector<std::string> g_temporaries;

void OnSignal(int signal)
{
    g_captureSignal = signal;
}

}  // namespace

void CaptureCatchSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write blocked on the encoder's pipe returns, and the
    // capture stops at once instead of after the next frame.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

bool CaptureCreate(const std::string& path, const char* suffix, CaptureFile& file, std::string& error)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string name = dir + "." + base + ".XXXXXX" + suffix;
    const int fd = mkstemps(name.data(), static_cast<int>(std::strlen(suffix)));
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemps makes the file private; the result gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file.path = path;
    file.temp = name;
    file.stream = fdopen(fd, "wb");
    g_temporaries.push_back(name);
    return true;
}

bool CaptureCommit(CaptureFile& file, std::string& error)
{
    if (file.stream != nullptr) {
        const bool written = std::ferror(file.stream) == 0;
        const bool closed = std::fclose(file.stream) == 0;
        file.stream = nullptr;
        if (!written || !closed) {
            error = "cannot write " + file.path + ": " + std::strerror(errno);
            return false;
        }
    }
    if (std::rename(file.temp.c_str(), file.path.c_str()) != 0) {
        error = "cannot write " + file.path + ": " + std::strerror(errno);
        return false;
    }
    std::erase(g_temporaries, file.temp);
    return true;
}

void CaptureDiscardAll()
{
    for (const std::string& name : g_temporaries) unlink(name.c_str());
    g_temporaries.clear();
}
