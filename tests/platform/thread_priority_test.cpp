// Thread priorities on the Linux scheduler: the choice from the system's limits
// as a table, and the choice applied to real threads in child processes whose
// limits and capability each case sets.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "backend.h"
#include "sched_priority.h"

namespace {

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// ---- The choice ----

struct PickCase {
    const char* name;
    int priority;
    PlatSchedLimits limits;  // mayRaise, rtPriorityMax, niceFloor, baseNice
    int rtPriority, nice;
};

class SchedPick : public ::testing::TestWithParam<PickCase> {};

TEST_P(SchedPick, ChoosesWhatTheLimitsAllow)
{
    const PickCase& c = GetParam();
    PlatSchedChoice choice = PlatPickSchedule(c.priority, c.limits);
    EXPECT_EQ(choice.rtPriority, c.rtPriority);
    EXPECT_EQ(choice.nice, c.nice);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SchedPick,
    ::testing::Values(
        // CAP_SYS_NICE: real time, and the nice step in case the switch is refused.
        PickCase{"CriticalWithCapability", THREAD_PRIORITY_TIME_CRITICAL, {true, 0, 20, 0}, 10, -10},
        PickCase{"HighestWithCapability", THREAD_PRIORITY_HIGHEST, {true, 0, 20, 0}, 5, -5},
        PickCase{"AboveNormalIsNeverRealTime", THREAD_PRIORITY_ABOVE_NORMAL, {true, 0, 20, 0}, 0, -2},
        PickCase{"NiceStepsStopAtMinus20", THREAD_PRIORITY_TIME_CRITICAL, {true, 0, 20, -15}, 10, -20},
        // RLIMIT_RTPRIO caps the real-time priority; RLIMIT_NICE the nice value.
        PickCase{"HighestUnderRtLimit", THREAD_PRIORITY_HIGHEST, {false, 99, 20, 0}, 5, 0},
        PickCase{"HighestCappedByRtLimit", THREAD_PRIORITY_HIGHEST, {false, 2, 20, 0}, 2, 0},
        PickCase{"CriticalCappedByRtLimit", THREAD_PRIORITY_TIME_CRITICAL, {false, 7, 20, 0}, 7, 0},
        PickCase{"HighestUnderNiceLimit", THREAD_PRIORITY_HIGHEST, {false, 0, -10, 0}, 0, -5},
        PickCase{"HighestCappedByNiceLimit", THREAD_PRIORITY_HIGHEST, {false, 0, -2, 0}, 0, -2},
        PickCase{"BothLimits", THREAD_PRIORITY_HIGHEST, {false, 1, -20, 0}, 1, -5},
        // Nothing allowed: the thread keeps what it was made with.
        PickCase{"NothingAllowed", THREAD_PRIORITY_HIGHEST, {false, 0, 20, 0}, 0, 0},
        PickCase{"NothingAllowedAtNice10", THREAD_PRIORITY_HIGHEST, {false, 0, 20, 10}, 0, 10},
        PickCase{"NiceFloorAboveTheThreads", THREAD_PRIORITY_HIGHEST, {false, 0, 15, 10}, 0, 10},
        // A process started with nice is raised from where it stands.
        PickCase{"RaisedFromNice10", THREAD_PRIORITY_HIGHEST, {false, 0, 0, 10}, 0, 5},
        PickCase{"RaisedFromNice10ToTheFloor", THREAD_PRIORITY_TIME_CRITICAL, {false, 0, 3, 10}, 0, 3},
        // Normal and lower go back to the thread's own, out of real time.
        PickCase{"NormalAfterARaise", THREAD_PRIORITY_NORMAL, {true, 99, -20, 3}, 0, 3},
        PickCase{"BelowNormalIsLeftAsMade", -1, {true, 99, -20, 0}, 0, 0},
        PickCase{"IdleIsLeftAsMade", -15, {true, 99, -20, 0}, 0, 0}),
    CaseName<PickCase>);

// ---- Applied to threads ----

// What a thread saw of its own scheduling once its priority was set.
struct Seen {
    int policy = -1;
    int rtPriority = -1;
    int nice = 99;
    int recorded = -1;
    BOOL setResult = FALSE;
};

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_go = false;
bool g_started = false;
Seen g_seen;

DWORD WINAPI Observe(LPVOID)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    g_started = true;
    g_changed.notify_all();
    g_changed.wait(lock, [] { return g_go; });
    sched_param param{};
    g_seen.policy = sched_getscheduler(0);
    sched_getparam(0, &param);
    g_seen.rtPriority = param.sched_priority;
    g_seen.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return 0;
}

bool DropSysNice()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    data[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
    data[CAP_SYS_NICE / 32].permitted &= ~(1u << (CAP_SYS_NICE % 32));
    return syscall(SYS_capset, &header, data) == 0;  // this thread's, which new threads inherit
}

bool HasSysNice()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    return syscall(SYS_capget, &header, data) == 0 &&
           (data[CAP_SYS_NICE / 32].effective & (1u << (CAP_SYS_NICE % 32))) != 0;
}

// Whether the kernel grants real time here at all: a container's control
// group may have no real-time budget even for a privileged process.
bool RealTimeGranted()
{
    bool granted = false;
    std::thread probe([&] {
        sched_param param{};
        param.sched_priority = 1;
        granted = sched_setscheduler(0, SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return granted;
}

constexpr int ONLY = -99;  // no second priority
constexpr int HIGHEST = THREAD_PRIORITY_HIGHEST;
constexpr int CRITICAL = THREAD_PRIORITY_TIME_CRITICAL;
constexpr int NORMAL = THREAD_PRIORITY_NORMAL;

struct ApplyCase {
    const char* name;
    bool keepCapability;
    int rtLimit, niceLimit;  // the hard limits set, soft at 0; -1: left as they are
    bool raiseAfterStart;    // the priority set after the thread runs, or before
    int first, second;       // the priorities set, in order
    int policy, rtPriority, nice;
};

class SchedApply : public ::testing::TestWithParam<ApplyCase> {};

// Runs in the child: sets the case's limits, makes the thread, sets its
// priority, and writes what the thread saw into the pipe.
[[noreturn]] void RunChild(const ApplyCase& c, int out)
{
    if (setpriority(PRIO_PROCESS, 0, 0) != 0) _exit(2);  // the nice values expected are from 0
    if (c.rtLimit >= 0) {
        rlimit r{0, static_cast<rlim_t>(c.rtLimit)};
        if (setrlimit(RLIMIT_RTPRIO, &r) != 0) _exit(2);
    }
    if (c.niceLimit >= 0) {
        rlimit r{0, static_cast<rlim_t>(c.niceLimit)};
        if (setrlimit(RLIMIT_NICE, &r) != 0) _exit(2);
    }
    if (!c.keepCapability && !DropSysNice()) _exit(2);
    PlatApplyThreadPriorities(true);
    HANDLE t = CreateThread(nullptr, 0, Observe, nullptr, 0, nullptr);
    if (c.raiseAfterStart) {
        std::unique_lock<std::mutex> lock(g_mutex);
        g_changed.wait(lock, [] { return g_started; });
    }
    Seen seen;
    seen.setResult = SetThreadPriority(t, c.first);
    if (c.second != ONLY) seen.setResult &= SetThreadPriority(t, c.second);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_go = true;
        g_changed.notify_all();
    }
    WaitForSingleObject(t, INFINITE);
    seen.policy = g_seen.policy;
    seen.rtPriority = g_seen.rtPriority;
    seen.nice = g_seen.nice;
    seen.recorded = PlatThreadPriority(t);
    _exit(write(out, &seen, sizeof seen) == sizeof seen ? 0 : 3);
}

TEST_P(SchedApply, TheThreadRunsAsChosen)
{
    const ApplyCase& c = GetParam();
    // Setting the limits above the current ones and keeping the capability
    // both need a privileged runner; real time needs a kernel that grants it.
    if (!HasSysNice() || !RealTimeGranted()) GTEST_SKIP() << "needs CAP_SYS_NICE and a kernel that grants real time";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        RunChild(c, fds[1]);
    }
    close(fds[1]);
    Seen seen;
    ssize_t got = read(fds[0], &seen, sizeof seen);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "the case's limits could not be set here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof seen));
    EXPECT_TRUE(seen.setResult);  // never refused, whatever the system allowed
    EXPECT_EQ(seen.recorded, c.second != ONLY ? c.second : c.first);
    EXPECT_EQ(seen.policy, c.policy);
    EXPECT_EQ(seen.rtPriority, c.rtPriority);
    EXPECT_EQ(seen.nice, c.nice);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, SchedApply,
    ::testing::Values(
        // CAP_SYS_NICE: real time, set before the thread runs or while it waits.
        ApplyCase{"CapabilityBeforeStart", true, -1, -1, false, HIGHEST, ONLY, SCHED_FIFO, 5, 0},
        ApplyCase{"CapabilityAfterStart", true, -1, -1, true, HIGHEST, ONLY, SCHED_FIFO, 5, 0},
        ApplyCase{"CriticalWithCapability", true, -1, -1, true, CRITICAL, ONLY, SCHED_FIFO, 10, 0},
        ApplyCase{"BackToNormal", true, -1, -1, true, CRITICAL, NORMAL, SCHED_OTHER, 0, 0},
        // Without it: RLIMIT_RTPRIO's hard limit, the soft one raised to it.
        ApplyCase{"RtLimitOnly", false, 3, 0, true, HIGHEST, ONLY, SCHED_FIFO, 3, 0},
        ApplyCase{"RtLimitBeforeStart", false, 3, 0, false, HIGHEST, ONLY, SCHED_FIFO, 3, 0},
        // No real time: RLIMIT_NICE's floor (20 - 23 = -3), then nothing at all.
        ApplyCase{"NiceLimitOnly", false, 0, 23, true, HIGHEST, ONLY, SCHED_OTHER, 0, -3},
        ApplyCase{"NiceBackToNormal", false, 0, 23, true, HIGHEST, NORMAL, SCHED_OTHER, 0, 0},
        ApplyCase{"NothingAllowed", false, 0, 0, true, HIGHEST, ONLY, SCHED_OTHER, 0, 0}),
    CaseName<ApplyCase>);

}  // namespace
