// SDL2 backend: "DSOUND.DLL" and its DirectSoundCreate, a device whose ring
// buffer the SDL audio callback plays in a loop, advancing the play cursor;
// and Sleep. The callback runs on SDL's audio thread, the ring's writer on the
// sound thread: the cursor and an unlock count carry the ordering between them.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "dsoundapi.h"
#include "ring.h"
#include "sdl_backend.h"

namespace {

constexpr int SDL_RATE = 44100;
constexpr Uint16 SDL_CALLBACK_FRAMES = 1024;

struct SdlDevice;

struct SdlBuffer final : IDirectSoundBuffer {
    SdlDevice* device = nullptr;
    bool primary = false;
    std::vector<uint8_t> data;
    std::atomic<uint32_t> cursor{0};     // written by the audio callback
    std::atomic<uint32_t> unlocks{0};    // written by the ring's writer
    std::atomic<bool> playing{false};

    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* p1, DWORD* n1, LPVOID* p2, DWORD* n2, DWORD flags) override;
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override;
    HRESULT Play(DWORD, DWORD, DWORD flags) override;
    HRESULT Restore() override { return DS_OK; }
    ULONG Release() override;
};

struct SdlDevice final : IDirectSound {
    SDL_AudioDeviceID id = 0;
    SdlBuffer* ring = nullptr;  // read by the audio callback under SDL's device lock

    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DS_OK; }
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN) override;
    ULONG Release() override;
};

void Callback(void* userdata, Uint8* stream, int len)
{
    SdlBuffer* ring = static_cast<SdlDevice*>(userdata)->ring;
    if (ring == nullptr || !ring->playing.load(std::memory_order_acquire)) {
        std::memset(stream, 0, static_cast<size_t>(len));
        return;
    }
    ring->unlocks.load(std::memory_order_acquire);  // sees every span written so far
    uint32_t size = static_cast<uint32_t>(ring->data.size());
    uint32_t at = ring->cursor.load(std::memory_order_relaxed);
    uint32_t left = static_cast<uint32_t>(len);
    while (left > 0) {
        uint32_t n = std::min(left, size - at);
        std::memcpy(stream, ring->data.data() + at, n);
        stream += n;
        left -= n;
        at = (at + n) % size;
    }
    // Released after the read, so the writer refills only bytes already played.
    ring->cursor.store(at, std::memory_order_release);
}

HRESULT SdlBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor)
{
    if (primary) return DSERR_INVALIDPARAM;
    DWORD at = cursor.load(std::memory_order_acquire);
    if (playCursor != nullptr) *playCursor = at;
    if (writeCursor != nullptr) *writeCursor = (at + 4 * SDL_CALLBACK_FRAMES) % data.size();
    return DS_OK;
}

// The device was opened at 44100 Hz, 16-bit stereo; that is the only format.
HRESULT SdlBuffer::SetFormat(LPCWAVEFORMATEX format)
{
    if (!primary) return DSERR_INVALIDPARAM;
    return PlatRingFormatIs(format, SDL_RATE) ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT SdlBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* p1, DWORD* n1, LPVOID* p2, DWORD* n2, DWORD flags)
{
    if (primary) return DSERR_INVALIDPARAM;
    return PlatRingLock(data, offset, bytes, p1, n1, p2, n2, flags);
}

HRESULT SdlBuffer::Unlock(LPVOID, DWORD, LPVOID, DWORD)
{
    unlocks.fetch_add(1, std::memory_order_release);
    return DS_OK;
}

HRESULT SdlBuffer::Play(DWORD, DWORD, DWORD)
{
    if (primary) return DS_OK;
    playing.store(true, std::memory_order_release);
    SDL_PauseAudioDevice(device->id, 0);
    return DS_OK;
}

ULONG SdlBuffer::Release()
{
    if (!primary && device->ring == this) {
        SDL_LockAudioDevice(device->id);  // the callback is not inside the ring now
        device->ring = nullptr;
        SDL_UnlockAudioDevice(device->id);
    }
    delete this;
    return 0;
}

HRESULT SdlDevice::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN)
{
    if (desc == nullptr || buffer == nullptr || desc->dwSize != sizeof(DSBUFFERDESC1)) return DSERR_INVALIDPARAM;
    SdlBuffer* b = new SdlBuffer;
    b->device = this;
    b->primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
    if (!b->primary) {
        if (!PlatRingDescriptionOk(desc) || ring != nullptr) {
            delete b;
            return DSERR_INVALIDPARAM;
        }
        b->data.assign(desc->dwBufferBytes, 0);
        SDL_LockAudioDevice(id);
        ring = b;
        SDL_UnlockAudioDevice(id);
    }
    *buffer = b;
    return DS_OK;
}

ULONG SdlDevice::Release()
{
    SDL_CloseAudioDevice(id);  // waits for the callback to finish
    if (ring != nullptr) ring->device = nullptr;
    delete this;
    return 0;
}

}  // namespace

extern "C" {

// Fails, as on a machine without a sound card, when SDL can open no device.
HRESULT WINAPI DirectSoundCreate(LPCGUID, LPDIRECTSOUND* ds, LPUNKNOWN)
{
    if (ds == nullptr) return DSERR_INVALIDPARAM;
    *ds = nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
    SdlDevice* device = new SdlDevice;
    SDL_AudioSpec want{}, have{};
    want.freq = SDL_RATE;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = SDL_CALLBACK_FRAMES;
    want.callback = Callback;
    want.userdata = device;
    device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->id == 0) {
        delete device;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return DSERR_NODRIVER;
    }
    *ds = device;
    return DS_OK;
}

void WINAPI Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // extern "C"
