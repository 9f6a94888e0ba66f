// Output files written under temporary names and renamed when complete, and
// the signals that end a capture early.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "tools/common/output_file.h"
#include "tools/common/stop_signal.h"
#include "tools/talus-render/capture.h"

namespace {

// Temporary names not yet renamed; removed on failure.
std::vector<std::string> g_temporaries;

}  // namespace

void CaptureCatchSignals()
{
    ToolCatchStopSignals();
    signal(SIGPIPE, SIG_IGN);
}

bool CaptureCreate(const std::string& path, const char* suffix, CaptureFile& file, std::string& error)
{
    // The same rule as every tool's output: a rename onto a device, a FIFO or
    // a folder would put the capture in its place, so only a regular file or
    // a new name is taken.
    std::string target, reason;
    mode_t mode = 0;
    if (!ToolCheckOutputName(path, ToolOutputRules{.regularOnly = true}, target, mode, reason)) {
        error = "cannot write " + path + ": " + reason;
        return false;
    }
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string name = dir + "." + base + ".XXXXXX" + suffix;
    const int fd = mkstemps(name.data(), static_cast<int>(std::strlen(suffix)));
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemps makes the file private; the result gets the usual permissions,
    // or those of the file it replaces.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, mode != 0 ? mode & 07777 : 0666 & ~mask);
    file.path = path;
    file.target = target;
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
    if (std::rename(file.temp.c_str(), file.target.c_str()) != 0) {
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
