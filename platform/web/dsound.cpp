// Web backend: "DSOUND.DLL" and its DirectSoundCreate over Web Audio. The ring
// lives in the program's memory; an audio node of the page plays it in a
// loop from the play cursor and moves the cursor on by what it consumed. The
// node's callback and the sound fiber take turns on the browser's one thread.
//
// The browser can hold the page's thread longer than the ring lasts (a slow
// frame on a software rasteriser), which on a sound card would replay old ring
// contents. Here the ring knows how much written sound lies ahead of the
// cursor; the node plays only that and fills the rest of its block with
// silence, so the music waits instead of repeating itself.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "dsoundapi.h"
#include "web_backend.h"

namespace {

constexpr DWORD WEB_RATE = 44100;

struct WebBuffer final : IDirectSoundBuffer {
    bool primary = false;
    std::vector<uint8_t> data;
    uint32_t cursor = 0;  // written by the audio node's callback, in bytes
    // Bytes written behind the cursor and not yet played: raised by Unlock,
    // lowered by the audio node's callback.
    uint32_t ahead = 0;
    bool playing = false;

    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* p1, DWORD* n1, LPVOID* p2, DWORD* n2, DWORD flags) override;
    HRESULT Unlock(LPVOID, DWORD n1, LPVOID, DWORD n2) override;
    HRESULT Play(DWORD, DWORD, DWORD flags) override;
    HRESULT Restore() override { return DS_OK; }
    ULONG Release() override;
};

struct WebDevice final : IDirectSound {
    WebBuffer* ring = nullptr;

    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DS_OK; }
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN) override;
    ULONG Release() override;
};

int g_dsoundHandle;  // its address is the library handle of "DSOUND.DLL"

// The page makes the context on the starting click, where the browser lets it
// run; without one (no Web Audio, or it refused 44100 Hz) there is no device.
EM_JS(int, WebAudioOpen, (int rate), {
    if (!Module.talusAudioContext) {
        try {
            var Context = window.AudioContext || window.webkitAudioContext;
            Module.talusAudioContext = new Context({sampleRate : rate});
        } catch (e) {
            return 0;
        }
    }
    return Module.talusAudioContext.sampleRate === rate ? 1 : 0;
});

// Starts the node that plays the ring: it reads the 16-bit stereo written
// ahead of the cursor, moves the cursor on by what it read, and on test pages
// keeps every sample it played.
EM_JS(void, WebAudioPlay, (const uint8_t* ring, int bytes, uint32_t* cursor, uint32_t* ahead), {
    var context = Module.talusAudioContext;
    var node = context.createScriptProcessor(2048, 0, 2);
    node.onaudioprocess = function(event) {
        var left = event.outputBuffer.getChannelData(0);
        var right = event.outputBuffer.getChannelData(1);
        var samples = new Int16Array(HEAPU8.buffer, ring, bytes >> 1);
        var at = HEAPU32[cursor >> 2] >> 1;
        var frames = Math.min(left.length, HEAPU32[ahead >> 2] >> 2);
        var kept = Module.talusKeepAudio ? new Int16Array(2 * frames) : null;
        for (var i = 0; i < frames; i++) {
            var l = samples[at], r = samples[at + 1];
            left[i] = l / 32768;
            right[i] = r / 32768;
            if (kept) {
                kept[2 * i] = l;
                kept[2 * i + 1] = r;
            }
            at = (at + 2) % samples.length;
        }
        left.fill(0, frames);
        right.fill(0, frames);
        Module.talusStalledFrames = (Module.talusStalledFrames || 0) + left.length - frames;
        HEAPU32[cursor >> 2] = at << 1;
        HEAPU32[ahead >> 2] -= frames << 2;
        if (kept) Module.talusKeepAudio(kept);
    };
    node.connect(context.destination);
    Module.talusAudioNode = node;
    if (context.state === 'suspended') context.resume();
});

EM_JS(void, WebAudioStop, (), {
    if (Module.talusAudioNode) {
        Module.talusAudioNode.onaudioprocess = null;
        Module.talusAudioNode.disconnect();
        Module.talusAudioNode = null;
    }
});

HRESULT WebBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor)
{
    if (primary) return DSERR_INVALIDPARAM;
    if (playCursor != nullptr) *playCursor = cursor;
    if (writeCursor != nullptr) *writeCursor = (cursor + 4 * 2048) % data.size();
    return DS_OK;
}

// The context runs at 44100 Hz and the node plays 16-bit stereo: the only format.
HRESULT WebBuffer::SetFormat(LPCWAVEFORMATEX format)
{
    if (!primary || format == nullptr) return DSERR_INVALIDPARAM;
    bool ours = format->wFormatTag == WAVE_FORMAT_PCM && format->nChannels == 2 &&
                format->nSamplesPerSec == WEB_RATE && format->wBitsPerSample == 16;
    return ours ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT WebBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* p1, DWORD* n1, LPVOID* p2, DWORD* n2, DWORD flags)
{
    DWORD size = static_cast<DWORD>(data.size());
    if (primary || p1 == nullptr || n1 == nullptr) return DSERR_INVALIDPARAM;
    if ((flags & DSBLOCK_ENTIREBUFFER) != 0) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    DWORD first = std::min(bytes, size - offset);
    *p1 = data.data() + offset;
    *n1 = first;
    if (p2 != nullptr) *p2 = first < bytes ? data.data() : nullptr;
    if (n2 != nullptr) *n2 = bytes - first;
    return DS_OK;
}

HRESULT WebBuffer::Unlock(LPVOID, DWORD n1, LPVOID, DWORD n2)
{
    ahead = std::min<uint32_t>(static_cast<uint32_t>(data.size()), ahead + n1 + n2);
    return DS_OK;
}

HRESULT WebBuffer::Play(DWORD, DWORD, DWORD)
{
    if (primary || playing) return DS_OK;
    playing = true;
    WebAudioPlay(data.data(), static_cast<int>(data.size()), &cursor, &ahead);
    return DS_OK;
}

ULONG WebBuffer::Release()
{
    if (playing) WebAudioStop();
    delete this;
    return 0;
}

HRESULT WebDevice::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN)
{
    if (desc == nullptr || buffer == nullptr || desc->dwSize != sizeof(DSBUFFERDESC1)) return DSERR_INVALIDPARAM;
    WebBuffer* b = new WebBuffer;
    b->primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
    if (!b->primary) {
        const WAVEFORMATEX* f = desc->lpwfxFormat;
        if (f == nullptr || f->nBlockAlign != 4 || desc->dwBufferBytes < 4 || desc->dwBufferBytes % 4 != 0 ||
            ring != nullptr) {
            delete b;
            return DSERR_INVALIDPARAM;
        }
        b->data.assign(desc->dwBufferBytes, 0);
        ring = b;
    }
    *buffer = b;
    return DS_OK;
}

ULONG WebDevice::Release()
{
    delete this;
    return 0;
}

}  // namespace

extern "C" {

HMODULE WINAPI LoadLibraryA(LPCSTR name)
{
    if (name == nullptr || strcasecmp(name, "DSOUND.DLL") != 0) return nullptr;
    return reinterpret_cast<HMODULE>(&g_dsoundHandle);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name)
{
    if (module != reinterpret_cast<HMODULE>(&g_dsoundHandle) || name == nullptr) return nullptr;
    if (std::strcmp(name, "DirectSoundCreate") != 0) return nullptr;
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&DirectSoundCreate));
}

// Without Web Audio (or at another rate) there is no device, and the demo
// runs silent, as on a machine without a sound card.
HRESULT WINAPI DirectSoundCreate(LPCGUID, LPDIRECTSOUND* ds, LPUNKNOWN)
{
    if (ds == nullptr) return DSERR_INVALIDPARAM;
    *ds = nullptr;
    if (WebAudioOpen(static_cast<int>(WEB_RATE)) == 0) return DSERR_NODRIVER;
    *ds = new WebDevice;
    return DS_OK;
}

}  // extern "C"
