// Thread priorities on the Linux scheduler: what the Windows priorities become,
// given what the system lets this process do.
#pragma once
#include <sys/types.h>

// What the system allows a thread of this process, read when a priority is set.
struct PlatSchedLimits {
    bool mayRaise;      // CAP_SYS_NICE: any real-time priority and any nice value
    int rtPriorityMax;  // without it, the highest real-time priority (RLIMIT_RTPRIO's hard limit, 0: none)
    int niceFloor;      // without it, the lowest nice value (20 minus RLIMIT_NICE's hard limit)
    int baseNice;       // the nice value the thread was made with, which normal threads keep
};

// SCHED_FIFO at rtPriority when it is above 0 and the switch is granted;
// otherwise SCHED_OTHER at nice.
struct PlatSchedChoice {
    int rtPriority;
    int nice;
};

PlatSchedChoice PlatPickSchedule(int priority, const PlatSchedLimits& limits);

// Lets SetThreadPriority reach the scheduler (the SDL2 program turns it on);
// off, it only records the priority, as the test backend wants.
void PlatApplyThreadPriorities(bool apply);

// Gives thread tid, made at nice baseNice, what PlatPickSchedule chooses for
// the system's limits, as far as the kernel grants it; nothing while off.
void PlatSchedApply(pid_t tid, int priority, int baseNice);
