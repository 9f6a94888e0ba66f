// The scripted sound device: DirectSound objects over a plain ring, driven and
// observed by tests. The sound thread and the test touch it in turn, never at once.
#include "scripted_sound.h"

#include <cstring>
#include <mutex>
#include <strings.h>
#include <thread>

#include "backend.h"

namespace {

// Every function here takes this mutex, except ScriptedSoundRing and ScriptedSoundGetLog, which
// hand out the storage directly.
std::mutex g_mutex;  // guards everything below between the test and the sound thread
ScriptedSoundLog g_log;
bool g_fail[SCRIPTED_STEP_COUNT];
// Losses still to report, and whether they come from thread Locks (true) or from
// GetCurrentPosition (false).
int g_lostCount;
bool g_lostOnLock;
DWORD g_cursor;
uint8_t g_ring[65536];
std::function<void(int)> g_sleepHook;
// Its address is the module handle LoadLibraryA gives for "DSOUND.DLL".
int g_dsoundHandle;

void Log(const char* call) { g_log.calls.emplace_back(call); }

struct ScriptedBuffer final : IDirectSoundBuffer {
    bool primary;
    explicit ScriptedBuffer(bool isPrimary) : primary(isPrimary) {}

    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD*) override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Log("GetCurrentPosition");
        // Losses are consumed here only when not scheduled for Lock. Each lost call leaves the
        // cursor output unwritten, and the write cursor is never written.
        if (!g_lostOnLock && g_lostCount > 0) {
            --g_lostCount;
            return DSERR_BUFFERLOST;
        }
        *playCursor = g_cursor;
        return DS_OK;
    }

    HRESULT SetFormat(LPCWAVEFORMATEX format) override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Log("SetFormat");
        // The format is recorded before any injected failure, so the log shows what was asked even
        // when the call fails.
        g_log.setFormat = *format;
        return g_fail[SCRIPTED_SET_FORMAT] ? DSERR_INVALIDPARAM : DS_OK;
    }

    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* p1, DWORD* n1, LPVOID* p2, DWORD* n2, DWORD flags) override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Log("Lock");
        // The request is logged before the failure checks, so failed and lost locks appear in the
        // log too.
        g_log.locks.push_back({offset, bytes, flags});
        bool entire = (flags & DSBLOCK_ENTIREBUFFER) != 0;
        if (g_fail[entire ? SCRIPTED_LOCK_ENTIRE : SCRIPTED_LOCK]) return DSERR_INVALIDPARAM;
        // Losses only hit thread locks (flags 0). Whole-buffer locks never report a lost buffer.
        if (!entire && g_lostOnLock && g_lostCount > 0) {
            --g_lostCount;
            return DSERR_BUFFERLOST;
        }
        if (entire) {
            offset = 0;
            bytes = sizeof g_ring;
        }
        // Regions wrap as in PlatRingLock: offset 65000 for 1000 bytes gives 536 bytes, then 464
        // from the start.
        DWORD first = std::min<DWORD>(bytes, sizeof g_ring - offset);
        *p1 = g_ring + offset;
        *n1 = first;
        *p2 = first < bytes ? g_ring : nullptr;
        *n2 = bytes - first;
        return DS_OK;
    }

    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Log("Unlock");
        return g_fail[SCRIPTED_UNLOCK_ENTIRE] ? DSERR_INVALIDPARAM : DS_OK;
    }

    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Log("Play");
        if (g_fail[SCRIPTED_PLAY]) return DSERR_GENERIC;
        g_log.playing = true;
        g_log.playFlags = flags;
        return DS_OK;
    }

    HRESULT Restore() override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Log("Restore");
        // Only counted. Restoring neither clears pending losses nor touches the ring.
        ++g_log.restores;
        return DS_OK;
    }

    ULONG Release() override
    {
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            Log(primary ? "Release primary" : "Release ring");
            ++(primary ? g_log.releasedPrimary : g_log.releasedRing);
        }
        // The log entry is made under the mutex, and the object is destroyed after it is released.
        // One Release ends the object, with 0 returned.
        delete this;
        return 0;
    }
};

struct ScriptedDevice final : IDirectSound {
    HRESULT SetCooperativeLevel(HWND, DWORD level) override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Log("SetCooperativeLevel");
        g_log.cooperativeLevel = level;
        return g_fail[SCRIPTED_COOPERATIVE_LEVEL] ? DSERR_GENERIC : DS_OK;
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN) override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        bool primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
        Log(primary ? "CreateSoundBuffer primary" : "CreateSoundBuffer ring");
        (primary ? g_log.primaryDesc : g_log.ringDesc) = *desc;
        if (!primary && desc->lpwfxFormat != nullptr) g_log.ringFormat = *desc->lpwfxFormat;
        if (g_fail[primary ? SCRIPTED_CREATE_PRIMARY : SCRIPTED_CREATE_RING]) return DSERR_GENERIC;
        // Only the DSBUFFERDESC1 size is accepted.
        if (desc->dwSize != sizeof(DSBUFFERDESC1)) return DSERR_INVALIDPARAM;
        *buffer = new ScriptedBuffer(primary);
        return DS_OK;
    }

    ULONG Release() override
    {
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            Log("Release device");
            ++g_log.releasedDevice;
        }
        delete this;
        return 0;
    }
};

}  // namespace

void ScriptedSoundReset()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log = ScriptedSoundLog{};
    for (bool& f : g_fail) f = false;
    g_lostCount = 0;
    g_lostOnLock = false;
    g_cursor = 0;
    // Filling with 0xAA lets the test see which bytes the program never wrote.
    std::memset(g_ring, 0xAA, sizeof g_ring);
    g_sleepHook = nullptr;
}

void ScriptedSoundFail(ScriptedSoundStep step)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fail[step] = true;
}

void ScriptedSoundLoseBuffer(int count, bool onLock)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lostCount = count;
    g_lostOnLock = onLock;
}

void ScriptedSoundSetCursor(DWORD playCursor)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_cursor = playCursor;
}

uint8_t* ScriptedSoundRing() { return g_ring; }
const ScriptedSoundLog& ScriptedSoundGetLog() { return g_log; }

void ScriptedSoundSetSleepHook(std::function<void(int)> hook)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sleepHook = std::move(hook);
}

extern "C" {

HMODULE WINAPI LoadLibraryA(LPCSTR name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Log("LoadLibraryA");
    // The name must be "DSOUND.DLL", matched ignoring case. Any other name or a null name fails.
    if (g_fail[SCRIPTED_LOAD_LIBRARY] || name == nullptr || strcasecmp(name, "DSOUND.DLL") != 0) return nullptr;
    return reinterpret_cast<HMODULE>(&g_dsoundHandle);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Log("GetProcAddress");
    if (g_fail[SCRIPTED_GET_PROC_ADDRESS] || module != reinterpret_cast<HMODULE>(&g_dsoundHandle) ||
        std::strcmp(name, "DirectSoundCreate") != 0)
        return nullptr;
    // The caller gets this file's DirectSoundCreate, so creation goes through the failure flags.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&DirectSoundCreate));
}

HRESULT WINAPI DirectSoundCreate(LPCGUID, LPDIRECTSOUND* ds, LPUNKNOWN)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Log("DirectSoundCreate");
    if (g_fail[SCRIPTED_CREATE_DEVICE]) return DSERR_NODRIVER;
    *ds = new ScriptedDevice;
    return DS_OK;
}

void WINAPI Sleep(DWORD)
{
    std::function<void(int)> hook;
    int n;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Log("Sleep");
        // The count is taken before the increment, so the first sleep is 0. The requested duration
        // is ignored.
        n = g_log.sleeps++;
        hook = g_sleepHook;
    }
    // The hook is copied under the mutex and called after releasing it. This lets the hook call
    // ScriptedSound functions, which take the same mutex, without deadlock.
    if (hook)
        hook(n);
    else
        std::this_thread::yield();
}

}  // extern "C"
