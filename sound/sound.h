// Sound output: the DirectSound ring, the sound thread that renders the song
// into it, and the no-device mode. Opened and closed on the main thread.
#pragma once
#include <atomic>
#include <cstdint>

#include "dsoundapi.h"
#include "player/player.h"

constexpr uint32_t SND_RING_BYTES = 65536;  // 16384 frames, about 371.5 ms
constexpr uint32_t SND_PERIOD_MS = 25;
constexpr uint32_t SND_IDLE_BYTES = 8192;  // 2048 frames a cycle without a device
constexpr int32_t SND_CLAMP = 32500;
constexpr uint32_t SND_BLOCK_BYTES = 32;  // fills happen in whole 8-frame blocks
constexpr uint32_t SND_STOP_WAIT_MS = 1000;
constexpr uint32_t SND_MIX_FRAMES = 65536;
// A ring that stays lost is restored at most this often in one cycle; the
// cycle then gives up and renders nothing, so the song waits for the device.
constexpr int SND_RESTORE_TRIES = 8;

struct SoundOutput {
    IDirectSoundBuffer* secondaryBuffer;  // the looping ring
    IDirectSoundBuffer* primaryBuffer;    // only takes the output format
    IDirectSound* device;
    // Raised by SndClose on the main thread, read by the sound thread once a cycle.
    std::atomic<uint32_t> stopFlag;
    HANDLE threadHandle;
    // The rest is the sound thread's once it runs.
    void* lockPtr1;
    DWORD lockLen1;
    void* lockPtr2;
    DWORD lockLen2;
    DWORD playCursor;
    uint32_t writePos;  // the ring is filled up to here; a multiple of 32
    DWORD threadId;
    WAVEFORMATEX format;
    PlayerState player;
    int32_t mixBuffer[2 * SND_MIX_FRAMES];
};

extern SoundOutput g_sound;
extern HMODULE g_dsoundModule;
typedef HRESULT(WINAPI* DirectSoundCreateFn)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);
extern DirectSoundCreateFn g_directSoundCreate;
// 1 once the ring plays; written only before the sound thread starts.
extern uint32_t g_soundReady;

// Loads the module into the player and starts the sound thread. All bits set
// when the thread runs (with or without a device); 0 when device set-up failed.
uint32_t SndOpen(HWND window, uint8_t* module);
// Stops and joins the sound thread, then releases the sound objects.
void SndClose();
DWORD WINAPI SndThread(LPVOID unused);
// One fill of the sound thread, after its sleep: renders what the ring has
// played since the last fill and writes it behind the play cursor.
void SndFillCycle();
// Clamps mix values to -32500..32500 into a region of 16-bit samples.
void SndConvert(const int32_t* mix, void* region, DWORD bytes);
