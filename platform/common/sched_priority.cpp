// Thread priorities on the Linux scheduler: the table from the Windows
// priorities, the limits that bound it, and the switch of a thread. Runs on
// whichever thread sets a priority, or on the new thread as it starts.
#include "sched_priority.h"

#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "winapi.h"

namespace {

// Set once by the program before its threads start; read by every thread.
std::atomic<bool> g_applyPriorities{false};

// Modest real-time priorities, below those of the sound server and of the
// kernel's interrupt threads, which must run first for the ring to drain.
// The nice steps are for systems that allow no real time.
struct SchedRow {
    int priority;  // this and above
    int rtPriority;
    int niceStep;
};
constexpr SchedRow SCHED_ROWS[] = {
    {THREAD_PRIORITY_TIME_CRITICAL, 10, -10},
    {THREAD_PRIORITY_HIGHEST, 5, -5},
    {THREAD_PRIORITY_ABOVE_NORMAL, 0, -2},
};

constexpr int NICE_LOWEST = -20;
constexpr int NICE_HIGHEST = 19;

bool HasSysNice()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    return (data[CAP_SYS_NICE / 32].effective & (1u << (CAP_SYS_NICE % 32))) != 0;
}

int HardLimit(int resource, int ceiling)
{
    rlimit r{};
    if (getrlimit(resource, &r) != 0) return 0;
    return r.rlim_max == RLIM_INFINITY ? ceiling : static_cast<int>(std::min<rlim_t>(r.rlim_max, ceiling));
}

// The kernel checks the soft limit, which any process may raise to the hard one.
void RaiseSoftLimit(int resource, int wanted)
{
    rlimit r{};
    if (getrlimit(resource, &r) != 0 || r.rlim_cur >= static_cast<rlim_t>(wanted)) return;
    r.rlim_cur = std::min<rlim_t>(static_cast<rlim_t>(wanted), r.rlim_max);
    setrlimit(resource, &r);
}

}  // namespace

PlatSchedChoice PlatPickSchedule(int priority, const PlatSchedLimits& limits)
{
    for (const SchedRow& row : SCHED_ROWS) {
        if (priority < row.priority) continue;
        int rt = limits.mayRaise ? row.rtPriority : std::min(row.rtPriority, limits.rtPriorityMax);
        int floor = limits.mayRaise ? NICE_LOWEST : std::clamp(limits.niceFloor, NICE_LOWEST, NICE_HIGHEST);
        int nice = std::clamp(limits.baseNice + row.niceStep, floor, NICE_HIGHEST);
        return {std::max(rt, 0), std::min(nice, limits.baseNice)};
    }
    return {0, limits.baseNice};
}

void PlatApplyThreadPriorities(bool apply) { g_applyPriorities.store(apply, std::memory_order_relaxed); }

// Refusals are silent: the thread then runs as it was, and the ring's third
// of a second absorbs what delays it can.
void PlatSchedApply(pid_t tid, int priority, int baseNice)
{
    if (!g_applyPriorities.load(std::memory_order_relaxed)) return;
    PlatSchedLimits limits{HasSysNice(), HardLimit(RLIMIT_RTPRIO, 99), 20 - HardLimit(RLIMIT_NICE, 40), baseNice};
    PlatSchedChoice choice = PlatPickSchedule(priority, limits);
    sched_param param{};
    if (choice.rtPriority > 0) {
        if (!limits.mayRaise) RaiseSoftLimit(RLIMIT_RTPRIO, choice.rtPriority);
        param.sched_priority = choice.rtPriority;
        if (sched_setscheduler(tid, SCHED_FIFO, &param) == 0) return;
        param.sched_priority = 0;
    }
    sched_setscheduler(tid, SCHED_OTHER, &param);  // a lowered priority leaves real time
    if (!limits.mayRaise && choice.nice < baseNice) RaiseSoftLimit(RLIMIT_NICE, 20 - choice.nice);
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), choice.nice);
}
