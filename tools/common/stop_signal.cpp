// The stop signals: a flag for the tool's loops and a self-pipe for its waits.
#include "tools/common/stop_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

std::atomic<int> g_stopSignal{0};
int g_pipe[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free, "the handler writes the flag");

void OnStopSignal(int signal)
{
    const int savedErrno = errno;
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, signal);
    if (g_pipe[1] >= 0) {
        const char byte = 1;
        // Non-blocking: once the pipe holds a byte, more change nothing.
        [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

void ToolCatchStopSignals()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // open takes the lowest free number: this one.
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) close(null);
    }
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait the signal interrupts returns at once.
    action.sa_flags = 0;
    // A signal ignored from the start stays ignored: nohup, or a background
    // job of a script, asked for that.
    for (int stop : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction old = {};
        if (sigaction(stop, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(stop, &action, nullptr);
    }
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

int ToolStopSignal()
{
    return g_stopSignal.load();
}

int ToolStopSignalFd()
{
    return g_pipe[0];
}
