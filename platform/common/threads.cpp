// Threads, priorities and bounded waits over the system's threads, for the
// SDL2 and headless backends.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "backend.h"
#include "sched_priority.h"

namespace {

// A thread handle. Like a Windows handle that is never closed, it lives for
// the rest of the process, so a thread still running after a timed-out wait
// is never joined or destroyed under its own feet.
struct PlatThread {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int priority = THREAD_PRIORITY_NORMAL;
    int baseNice = 0;  // the creator's nice value, which the thread starts with
    pid_t tid = 0;     // 0 until the thread runs; names it until done
    std::thread thread;
};

}  // namespace

extern "C" {

HANDLE WINAPI CreateThread(LPVOID, size_t, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD, DWORD* threadId)
{
    static DWORD nextId = 1;
    PlatThread* t = new PlatThread;
    t->baseNice = getpriority(PRIO_PROCESS, 0);  // this thread's own, which the new one inherits
    t->thread = std::thread([t, start, param] {
        {
            std::lock_guard<std::mutex> lock(t->mutex);
            t->tid = gettid();
            if (t->priority != THREAD_PRIORITY_NORMAL) PlatSchedApply(t->tid, t->priority, t->baseNice);
        }
        start(param);
        std::lock_guard<std::mutex> lock(t->mutex);
        t->done = true;
        t->ended.notify_all();
    });
    t->thread.detach();
    if (threadId != nullptr) *threadId = nextId++;
    PlatTrace("CreateThread");
    return t;
}

BOOL WINAPI SetThreadPriority(HANDLE thread, int priority)
{
    if (thread == nullptr) return FALSE;
    PlatThread* t = static_cast<PlatThread*>(thread);
    {
        std::lock_guard<std::mutex> lock(t->mutex);
        t->priority = priority;
        // A thread that has not run yet applies it itself as it starts; one
        // that is done may soon give its id to another.
        if (t->tid != 0 && !t->done) PlatSchedApply(t->tid, priority, t->baseNice);
    }
    PlatTrace("SetThreadPriority");
    return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD ms)
{
    if (handle == nullptr) return WAIT_FAILED;
    PlatThread* t = static_cast<PlatThread*>(handle);
    std::unique_lock<std::mutex> lock(t->mutex);
    auto isDone = [t] { return t->done; };
    if (ms == INFINITE)
        t->ended.wait(lock, isDone);
    else if (!t->ended.wait_for(lock, std::chrono::milliseconds(ms), isDone))
        return WAIT_TIMEOUT;
    return WAIT_OBJECT_0;
}

}  // extern "C"

int PlatThreadPriority(HANDLE thread)
{
    if (thread == nullptr) return 0;
    PlatThread* t = static_cast<PlatThread*>(thread);
    std::lock_guard<std::mutex> lock(t->mutex);
    return t->priority;
}
