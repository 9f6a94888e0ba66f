// Web backend: "DSOUND.DLL" and its DirectSoundCreate over Web Audio. The ring
// lives in the program's memory; an audio node of the page plays it in a
// loop from the play cursor and moves the cursor on by what it consumed. The
// node's callback and the sound fiber take turns on the browser's one thread.
//
// The browser can hold the page's thread longer than the ring lasts (a slow
// frame on a software rasteriser), which on a sound card would replay old ring
// contents. Here the ring knows how much written sound lies ahead of the
// cursor; the node plays only that and fills the rest of its block with
// silence, so the music waits instead of repeating itself. It leaves the last
// written frame unplayed: a cursor that caught up with the writer would stand
// where the writer last left it, a whole lap on that the writer cannot tell
// from no movement at all, and the music would wait for ever.
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "dsoundapi.h"
#include "ring.h"
#include "web_backend.h"

namespace {

constexpr DWORD WEB_RATE = 44100;
// Frames the audio node asks for at a time.
constexpr int WEB_NODE_FRAMES = 2048;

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
// ahead of the cursor but its last frame, moves the cursor on by what it read,
// and on test pages keeps every sample it played.
EM_JS(void, WebAudioPlay, (const uint8_t* ring, int bytes, uint32_t* cursor, uint32_t* ahead, int nodeFrames), {
    var context = Module.talusAudioContext;
    var node = context.createScriptProcessor(nodeFrames, 0, 2);
    node.onaudioprocess = function(event) {
        var left = event.outputBuffer.getChannelData(0);
        var right = event.outputBuffer.getChannelData(1);
        var samples = new Int16Array(HEAPU8.buffer, ring, bytes >> 1);
        var at = HEAPU32[cursor >> 2] >> 1;
        var frames = Math.max(0, Math.min(left.length, (HEAPU32[ahead >> 2] >> 2) - 1));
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
    if (writeCursor != nullptr) *writeCursor = (cursor + 4 * WEB_NODE_FRAMES) % data.size();
    return DS_OK;
}

// The context runs at 44100 Hz and the node plays 16-bit stereo: the only format.
HRESULT WebBuffer::SetFormat(LPCWAVEFORMATEX format)
{
    if (!primary) return DSERR_INVALIDPARAM;
    return PlatRingFormatIs(format, WEB_RATE) ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT WebBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* p1, DWORD* n1, LPVOID* p2, DWORD* n2, DWORD flags)
{
    if (primary) return DSERR_INVALIDPARAM;
    return PlatRingLock(data, offset, bytes, p1, n1, p2, n2, flags);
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
    WebAudioPlay(data.data(), static_cast<int>(data.size()), &cursor, &ahead, WEB_NODE_FRAMES);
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
        if (!PlatRingDescriptionOk(desc) || ring != nullptr) {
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
