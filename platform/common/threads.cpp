// Threads, priorities and bounded waits over the system's threads, for the
// SDL2 and headless backends.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "backend.h"

namespace {

// A thread handle. Like a Windows handle that is never closed, it lives for
// the rest of the process, so a thread still running after a timed-out wait
// is never joined or destroyed under its own feet.
struct PlatThread {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int priority = THREAD_PRIORITY_NORMAL;
    std::thread thread;
};

}  // namespace

extern "C" {

HANDLE WINAPI CreateThread(LPVOID, size_t, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD, DWORD* threadId)
{
    static DWORD nextId = 1;
    PlatThread* t = new PlatThread;
    t->thread = std::thread([t, start, param] {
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

// Raised priorities need privileges on Linux; the thread keeps the default
// one, and the ring's third of a second absorbs the scheduler's delays.
BOOL WINAPI SetThreadPriority(HANDLE thread, int priority)
{
    if (thread == nullptr) return FALSE;
    static_cast<PlatThread*>(thread)->priority = priority;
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

int PlatThreadPriority(HANDLE thread) { return thread != nullptr ? static_cast<PlatThread*>(thread)->priority : 0; }
