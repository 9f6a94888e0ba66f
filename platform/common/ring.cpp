// The stream format, buffer descriptions and locks of the SDL2 and web rings.
#include "ring.h"

#include <algorithm>

bool PlatRingFormatIs(LPCWAVEFORMATEX format, DWORD rate)
{
    // Any other layout, channel count or rate is refused, and so is a null format.
    return format != nullptr && format->wFormatTag == WAVE_FORMAT_PCM && format->nChannels == 2 &&
           format->nSamplesPerSec == rate && format->wBitsPerSample == 16;
}

bool PlatRingDescriptionOk(LPCDSBUFFERDESC desc)
{
    const WAVEFORMATEX* f = desc->lpwfxFormat;
    // Frames are 4 bytes (16-bit stereo), so the ring must hold at least one whole frame.
    return f != nullptr && f->nBlockAlign == 4 && desc->dwBufferBytes >= 4 && desc->dwBufferBytes % 4 == 0;
}

HRESULT PlatRingLock(std::vector<uint8_t>& data, DWORD offset, DWORD bytes, LPVOID* p1, DWORD* n1, LPVOID* p2,
                     DWORD* n2, DWORD flags)
{
    DWORD size = static_cast<DWORD>(data.size());
    if (p1 == nullptr || n1 == nullptr) return DSERR_INVALIDPARAM;
    if ((flags & DSBLOCK_ENTIREBUFFER) != 0) {
        offset = 0;
        bytes = size;
    }
    // In a 65536-byte ring, offset 65000 with 1000 bytes gives 536 bytes at 65000 and 464 from the
    // start. The second region's outputs are optional.
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    DWORD first = std::min(bytes, size - offset);
    *p1 = data.data() + offset;
    *n1 = first;
    if (p2 != nullptr) *p2 = first < bytes ? data.data() : nullptr;
    if (n2 != nullptr) *n2 = bytes - first;
    return DS_OK;
}
