// Opening and closing the sound output, on the main thread.
#include <algorithm>
#include <new>

#include "sound/sound.h"

SoundOutput g_sound;
HMODULE g_dsoundModule = nullptr;
DirectSoundCreateFn g_directSoundCreate = nullptr;
uint32_t g_soundReady = 0;

namespace {

constexpr WAVEFORMATEX STREAM_FORMAT = {
    WAVE_FORMAT_PCM,  // wFormatTag
    2,                // nChannels
    44100,            // nSamplesPerSec
    176400,           // nAvgBytesPerSec
    4,                // nBlockAlign
    16,               // wBitsPerSample
    0,                // cbSize
};

template <typename T>
void ReleaseAndClear(T*& object)
{
    if (object != nullptr) object->Release();
    object = nullptr;
}

// Leaves nothing half-open: the objects made before the failing step are
// released, then SndClose raises the stop flag with no thread to wait for.
uint32_t OpenFailed()
{
    ReleaseAndClear(g_sound.secondaryBuffer);
    ReleaseAndClear(g_sound.primaryBuffer);
    ReleaseAndClear(g_sound.device);
    SndClose();
    return 0;
}

// The buffer description's size is that of the five-field record on this
// platform: 20 bytes on 32-bit Windows, 24 on 64-bit, where 20 is refused.
DSBUFFERDESC1 BufferDescription(DWORD flags, DWORD bytes, WAVEFORMATEX* format)
{
    DSBUFFERDESC1 desc = {};
    desc.dwSize = sizeof(DSBUFFERDESC1);
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = format;
    return desc;
}

bool SetUpDevice()
{
    g_dsoundModule = LoadLibraryA("DSOUND.DLL");
    if (g_dsoundModule == nullptr) return false;
    g_directSoundCreate = reinterpret_cast<DirectSoundCreateFn>(
        reinterpret_cast<void*>(GetProcAddress(g_dsoundModule, "DirectSoundCreate")));
    if (g_directSoundCreate == nullptr) return false;
    if (g_directSoundCreate(nullptr, &g_sound.device, nullptr) != DS_OK) {
        g_sound.device = nullptr;
        return false;
    }
    return true;
}

}  // namespace

uint32_t SndOpen(HWND window, uint8_t* module)
{
    // The whole record starts at zero, the player's state and mix buffer included.
    g_sound.~SoundOutput();
    new (&g_sound) SoundOutput{};
    g_dsoundModule = nullptr;
    g_directSoundCreate = nullptr;
    g_soundReady = 0;

    MxmLoad(module, &g_sound.player);

    if (SetUpDevice()) {
        if (g_sound.device->SetCooperativeLevel(window, DSSCL_EXCLUSIVE) != DS_OK) return OpenFailed();
        DSBUFFERDESC1 primary = BufferDescription(DSBCAPS_PRIMARYBUFFER, 0, nullptr);
        if (g_sound.device->CreateSoundBuffer(reinterpret_cast<LPCDSBUFFERDESC>(&primary), &g_sound.primaryBuffer,
                                              nullptr) != DS_OK) {
            g_sound.primaryBuffer = nullptr;
            return OpenFailed();
        }
        g_sound.format = STREAM_FORMAT;
        DSBUFFERDESC1 ring = BufferDescription(DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS, SND_RING_BYTES,
                                               &g_sound.format);
        if (g_sound.device->CreateSoundBuffer(reinterpret_cast<LPCDSBUFFERDESC>(&ring), &g_sound.secondaryBuffer,
                                              nullptr) != DS_OK) {
            g_sound.secondaryBuffer = nullptr;
            return OpenFailed();
        }
        g_sound.primaryBuffer->SetFormat(&g_sound.format);  // a refused format still plays

        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        if (g_sound.secondaryBuffer->Lock(0, SND_RING_BYTES, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER) != DS_OK)
            return OpenFailed();
        if (p1 != nullptr) std::fill_n(static_cast<uint8_t*>(p1), n1, uint8_t{0});
        if (p2 != nullptr) std::fill_n(static_cast<uint8_t*>(p2), n2, uint8_t{0});
        if (g_sound.secondaryBuffer->Unlock(p1, n1, p2, n2) != DS_OK) return OpenFailed();
        if (g_sound.secondaryBuffer->Play(0, 0, DSBPLAY_LOOPING) != DS_OK) return OpenFailed();
        g_soundReady = 1;
    }

    g_sound.threadHandle = CreateThread(nullptr, 0, SndThread, nullptr, 0, &g_sound.threadId);
    SetThreadPriority(g_sound.threadHandle, THREAD_PRIORITY_HIGHEST);
    return 0xFFFFFFFFu;
}

void SndClose()
{
    g_sound.stopFlag.fetch_add(1, std::memory_order_release);
    if (g_sound.threadHandle != nullptr) {
        // A thread still running after the wait may still touch the ring: its
        // objects are then left alone and end with the process.
        if (WaitForSingleObject(g_sound.threadHandle, SND_STOP_WAIT_MS) != WAIT_OBJECT_0) return;
    }
    if (g_soundReady == 1) {
        // Cleared as they go, so a second close releases nothing again.
        ReleaseAndClear(g_sound.secondaryBuffer);
        ReleaseAndClear(g_sound.primaryBuffer);
        ReleaseAndClear(g_sound.device);
    }
}
